/*
 * Counts each exception its notifier is told of and, while the log is enabled, writes it through
 * the LogException of the base class, which calls back into WriteExceptionDetails for the call
 * stack. NotifyProc turns the plain procedure and data pointer of a notifier into a method call.
 * One log is held in an atomic pointer from the unit's initialisation to its finalisation.
 */
#include "base/lib/Core/frame/logs/uExceptionHookLog.h"

#include "nx/zud/runtime/iProfiler.h"
#include "platform/os/DebugOutput.h"

namespace {

std::atomic<TNxExceptionHookLog*> gHookLog{nullptr};

// Set while this thread runs the notifier: an exception raised by the logging inside
// it is not notified again.
thread_local bool tInNotifier = false;

const char16_t* const kNotifierMethod = u"ExceptNotifyProc";

void NotifyProc(void* AData, TObject* AExceptObj, void* AExceptAddr, bool AOSException) {
  static_cast<TNxExceptionHookLog*>(AData)->ExceptNotifyProc(AExceptObj, AExceptAddr, AOSException);
}

}  // namespace

TNxExceptionHookLog::TNxExceptionHookLog(const String& AName, bool ACanReadConfiguration)
    : TNxErrorLog(AName, ACanReadConfiguration) {
  fCallStack.store(true);
}

// Reading and clearing are one atomic step, so an exception counted by another thread meanwhile
// falls into this count or the next and is not lost.
void TNxExceptionHookLog::AtomicGetAndClear(UInt64& AExceptionCount) { AExceptionCount = fExceptionCount.exchange(0); }

// Gives the same procedure and object at each call for one log, so finalisation can name the
// registered notifier by building it again. The notifier holds a plain pointer to the log.
TNxExceptNotifyMethod TNxExceptionHookLog::GetExceptNotifier() {
  TNxExceptNotifyMethod m;
  m.Proc = &NotifyProc;
  m.Data = this;
  return m;
}

void TNxExceptionHookLog::ExceptNotifyProc(TObject* ExceptObj, void* ExceptAddr, bool OSException) {
  (void)ExceptAddr;
  (void)OSException;
  // Counting comes before the re-entry test, so exceptions raised by the logging itself are
  // counted although they are not written.
  fExceptionCount.fetch_add(1);
  if (tInNotifier) return;
  tInNotifier = true;
  // The notification is one call of the profiler's exception area while it has one.
  const TIntfPtr<INxProfiler> profiler = ExceptionProfiler();
  const String className = ClassName();
  try {
    if (profiler) profiler->EnterProc(className, kNotifierMethod, nullptr);
    try {
      if (GetEnabled()) LogException(ExceptObj);
    } catch (...) {
      if (profiler) profiler->ExitProc(className, kNotifierMethod, nullptr);
      throw;
    }
    if (profiler) profiler->ExitProc(className, kNotifierMethod, nullptr);
  } catch (...) {
    // The flag is cleared on this path too; left set, it would keep this thread from logging any
    // later exception.
    tInNotifier = false;
    throw;
  }
  tInNotifier = false;
}

void TNxExceptionHookLog::ReadConfiguration(const TMemIniFile& AIni) {
  TNxErrorLog::ReadConfiguration(AIni);
  bool callStack = true;
  // Each value read is the default of the next read, so the last section that has the key wins.
  for (const String& section : LogSections()) callStack = AIni.ReadBool(section, u"CallStack", callStack);
  fCallStack.store(callStack);
}

void TNxExceptionHookLog::WriteExceptionDetails(const TObject* E) {
  TNxErrorLog::WriteExceptionDetails(E);
  auto* exception = dynamic_cast<const Exception*>(E);
  if (!exception) return;
  String text = exception->StackTrace();
  if (!text.empty()) WriteEvent(logError, u"CallStack:\r\n" + text);
}

TNxExceptionHookLog* ExceptionHookLog() { return gHookLog.load(); }

void ExceptionHookLogUnitInitialization() {
  if (!gHookLog.load()) gHookLog.store(NxCreate<TNxExceptionHookLog>(u"ExceptionHook", true));
}

void ExceptionHookLogUnitFinalization() {
  TNxExceptionHookLog* log = gHookLog.exchange(nullptr);
  if (!log) return;
  // A notifier still registered goes before its log.
  nx_os::RemoveExceptionNotifier(log->GetExceptNotifier());
  TObject::Free(log);
}

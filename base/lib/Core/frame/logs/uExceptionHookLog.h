// TNxExceptionHookLog: the log "ExceptionHook" and its exception notifier. Every
// notified exception is counted; while the log is enabled its block is written (unless
// the class or code is excluded), ending with the call stack recorded when it was
// raised. The key "CallStack" is read from the log's own sections.
#pragma once

#include "base/lib/Core/frame/logs/iExceptionProvider.h"
#include "base/lib/Core/frame/logs/uLogs.h"

#include <atomic>

class TNxExceptionHookLog : public TNxErrorLog {
 public:
  TNxExceptionHookLog(const String& AName, bool ACanReadConfiguration);

  // The count of notified exceptions since the last call; the count becomes 0.
  void AtomicGetAndClear(UInt64& AExceptionCount);
  TNxExceptNotifyMethod GetExceptNotifier();
  void ExceptNotifyProc(TObject* ExceptObj, void* ExceptAddr, bool OSException);

  void ReadConfiguration(const TMemIniFile& AIni) override;
  TNxLogLevel GetDefaultLevel() override { return logError; }
  void WriteExceptionDetails(const TObject* E) override;
  bool CallStack() const { return fCallStack.load(); }

 private:
  std::atomic<UInt64> fExceptionCount{0};
  std::atomic<bool> fCallStack{true};
};

// The module's hook log (nil outside the unit's lifetime).
TNxExceptionHookLog* ExceptionHookLog();
void ExceptionHookLogUnitInitialization();
void ExceptionHookLogUnitFinalization();

/*
 * Captures the code addresses of another thread's stack and turns them into text. Requests through
 * ZUDSystem reach GetThreadCallStackText, where NewStack first takes the raw addresses and Lines
 * then looks up the names on the calling thread. WalkThreadStack and GetThreadStackTop ask nx_os
 * directly, without a list object. Both routes pass the handle through ThreadIdOf first.
 */
#include "nx/zud/threads/uNxStackWalk.h"

#include "nx/zud/system/iZUDSystem.h"
#include "platform/os/StackWalk.h"

#include <cerrno>

namespace {
// Thread ids are 32-bit: a handle beyond them names no thread (its low half would name
// another one).
bool ThreadIdOf(NativeUInt AHandle, Cardinal& AId) {
  if (AHandle > NativeUInt(0xFFFFFFFFu)) return false;
  AId = Cardinal(AHandle);
  return true;
}
}  // namespace

Word WalkThreadStack(NativeUInt AThread, Cardinal AFramesToSkip, Cardinal AFramesToCapture, void** ABackTrace,
                     void* ABackTraceHash) {
  (void)ABackTraceHash;
  // The comparison has to precede the unsigned subtraction: skipping 5 of 3 would wrap to
  // 4294967294 frames.
  if (AFramesToCapture <= AFramesToSkip || !ABackTrace) return 0;
  std::vector<void*> frames;
  // Capped because the count is returned as a Word; skipping 2 of 10 asks for 8.
  Cardinal wanted = std::min<Cardinal>(AFramesToCapture - AFramesToSkip, 0xFFFF);
  Cardinal id = 0;
  if (!ThreadIdOf(AThread, id) || !nx_os::CaptureThreadStack(id, frames, wanted)) return 0;
  for (size_t i = 0; i < frames.size(); ++i) ABackTrace[i] = frames[i];
  return Word(frames.size());
}

void* GetThreadStackTop(NativeUInt AThreadHandle) {
  void* top = nullptr;
  Cardinal id = 0;
  // No system call has failed at this point, so the error code is given explicitly.
  if (!ThreadIdOf(AThreadHandle, id)) RaiseLastOSError(ESRCH);
  if (!nx_os::ThreadStackTop(id, top)) RaiseLastOSError();
  return top;
}

TNxJclStackInfoList::TNxJclStackInfoList(NativeUInt AThreadHandle, std::vector<void*> AFrames, bool AFirstIsExact)
    : fThreadHandle(AThreadHandle), fFrames(std::move(AFrames)), fFirstIsExact(AFirstIsExact) {}

std::unique_ptr<TNxJclStackInfoList> TNxJclStackInfoList::NewStack(NativeUInt AThreadHandle) {
  std::vector<void*> frames;
  Cardinal id = 0;
  if (!ThreadIdOf(AThreadHandle, id) || !nx_os::CaptureThreadStack(id, frames)) return nullptr;
  return std::make_unique<TNxJclStackInfoList>(AThreadHandle, std::move(frames), true);
}

std::vector<String> TNxJclStackInfoList::Lines(bool AIncludeModuleName, bool AIncludeAddressOffset) const {
  std::vector<String> lines;
  for (size_t i = 0; i < fFrames.size(); ++i) {
    // The flag is true for return addresses, which lie just past their call and may already belong
    // to the next procedure.
    nx_os::TCodeAddressInfo info = nx_os::DescribeCodeAddress(fFrames[i], !(i == 0 && fFirstIsExact));
    String line = Format(u"[%p]", {static_cast<const void*>(fFrames[i])});
    if (AIncludeModuleName && !info.ModuleName.empty()) line += u" " + info.ModuleName;
    if (!info.ProcName.empty()) {
      line += u" " + info.ProcName;
      if (AIncludeAddressOffset) line += Format(u" + $%x", {Int64(info.ProcOffset)});
    } else if (AIncludeAddressOffset && !info.ModuleName.empty()) {
      line += Format(u" + $%x", {Int64(info.ModuleOffset)});
    }
    lines.push_back(line);
  }
  return lines;
}

String JoinStackLines(const std::vector<String>& ALines) {
  String text;
  for (const String& line : ALines) text += line + u"\r\n";
  return text;
}

String GetThreadCallStackText(NativeUInt AThreadHandle) {
  std::vector<String> lines;
  // lines is assigned only once Lines has finished, so a failure halfway leaves just the exception
  // line.
  try {
    if (auto stack = TNxJclStackInfoList::NewStack(AThreadHandle))
      lines = stack->Lines(true, true);
    else
      lines.push_back(u"no callstack returned");
  } catch (const Exception& E) {
    lines.push_back(Exception::SafeFormat(u"Exception when try to get callstack %0:s: %1:s", {E.ClassName(), E.Message()}));
  }
  return JoinStackLines(lines);
}

void NxStackWalkUnitInitialization() { ZUDSystem::SetRetrieveCallstack(&GetThreadCallStackText); }

void NxStackWalkUnitFinalization() {
  // Cleared first, so that no new request through ZUDSystem starts a walk while the walker shuts
  // down.
  ZUDSystem::SetRetrieveCallstack(nullptr);
  nx_os::StackWalkFinalization();
}

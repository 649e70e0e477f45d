// Call stacks of other threads. A thread is named by its kernel thread id (what
// nx_os::CurrentThreadId gives that thread). Its stack is taken by the thread itself
// in a signal handler (platform/os/StackWalk) and named afterwards; the unit registers
// GetThreadCallStackText as the runtime's call-stack provider (ZUDSystem::GetCallstack).
#pragma once

#include "platform/runtime/SysUtils.h"

#include <memory>
#include <vector>

// Failures of the unwinding functions (none of this platform's unwinding needs a library
// loaded by name; the messages are the framework's).
NX_DECLARE_EXCEPTION(ENxStackWalkException, Exception);

// The code addresses of the thread's stack into ABackTrace: the instruction the thread
// is at, then the return addresses of its callers, at most AFramesToCapture minus
// AFramesToSkip of them (none when that is not positive); AFramesToSkip only shortens
// the walk. 0 when the thread cannot be reached. ABackTraceHash is not used.
Word WalkThreadStack(NativeUInt AThread, Cardinal AFramesToSkip, Cardinal AFramesToCapture, void** ABackTrace,
                     void* ABackTraceHash);

// The upper end of the thread's stack (the stack grows down from it). Raises EOSError
// with the system's error when the thread cannot be reached.
void* GetThreadStackTop(NativeUInt AThreadHandle);

// A stack: its code addresses and their lines.
class TNxJclStackInfoList : public TObject {
 public:
  // AFirstIsExact: the first address is the instruction a thread was at (the others
  // are return addresses).
  TNxJclStackInfoList(NativeUInt AThreadHandle, std::vector<void*> AFrames, bool AFirstIsExact);
  // The stack of another thread; nil when it cannot be read.
  static std::unique_ptr<TNxJclStackInfoList> NewStack(NativeUInt AThreadHandle);
  // One line per frame: "[address] module procedure + $offset"; the module name and the
  // offset only when asked for.
  std::vector<String> Lines(bool AIncludeModuleName, bool AIncludeAddressOffset) const;
  const std::vector<void*>& Frames() const { return fFrames; }
  NativeUInt ThreadHandle() const { return fThreadHandle; }

 private:
  NativeUInt fThreadHandle;
  std::vector<void*> fFrames;
  bool fFirstIsExact;
};

// The lines joined, each followed by CR LF.
String JoinStackLines(const std::vector<String>& ALines);

// The call stack of the thread as text, each line followed by CR LF: "no callstack
// returned" when it cannot be read; a failure becomes the line "Exception when try to
// get callstack <class>: <message>". Raises nothing derived from Exception.
String GetThreadCallStackText(NativeUInt AThreadHandle);

// Registers GetThreadCallStackText with ZUDSystem::SetRetrieveCallstack; the
// finalisation clears it and puts back the walk signal's previous handler.
void NxStackWalkUnitInitialization();
void NxStackWalkUnitFinalization();

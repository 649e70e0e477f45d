// The scripting context: for one thread, where script execution currently is. It keeps
// a stack of execution frames (one per running script program or script procedure) and
// a stack of call-stack entries (one per call the interpreter makes for a script, with
// a description built only when a text is asked for). The frame stack is bounded:
// pushing past the limit raises EScriptingStackOverflow, which stops runaway recursion.
//
// Each thread has its own context, made on first use and freed by the per-thread
// clean-up (FreeScriptingContext); a context is never used from another thread.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <functional>
#include <vector>

NX_DECLARE_EXCEPTION(EScriptingStackOverflow, Exception);
NX_DECLARE_EXCEPTION(EScriptingStepLimit, Exception);

class TScriptingContext : public TObject {
 public:
  struct TFrame {
    String Source;  // the script id or source unit
    String Pos;     // line, a colon, column
    String Func;    // the procedure or program name
    static TFrame New(const String& ASource, const String& APos, const String& AFunc) {
      return TFrame{ASource, APos, AFunc};
    }
  };
  struct TCallstack {
    std::function<String()> CallstackInfo;  // evaluated only when a text is built
    Integer FrameIndex = -1;                // the frame on top when pushed; -1 for none
    static TCallstack New(const std::function<String()>& ACallstackInfo, Integer AFrameIndex) {
      return TCallstack{ACallstackInfo, AFrameIndex};
    }
    static TCallstack Empty() { return TCallstack{}; }
  };

  // The limit is fixed here: at most AScriptingStackCount + 1 frames.
  explicit TScriptingContext(Integer AScriptingStackCount);

  // Raises EScriptingStackOverflow "Scripting callstack overflow(max N)" past the limit,
  // or when the thread's own stack is nearly used up (a thread with a small stack runs out
  // of it before the limit), leaving the stack as it was.
  void PushFrame(const String& ASource, const String& APos, const String& AFunc);
  // EScriptingStackOverflow with the limit's message (the thread's stack is nearly used up).
  [[noreturn]] void RaiseStackOverflow() const;
  void PopFrame();
  void PushCallstack(const std::function<String()>& AInfo);
  void PopCallstack();
  // The call-stack text: one line per entry, newest first, each line after a line break.
  String Callstack() const;

  Integer ScriptingStackCount() const { return fScriptingStackCount; }
  Integer FrameStackTop() const { return fFrameStackTop; }
  Integer CallstackTop() const { return fCallstackTop; }
  Integer FrameStackCapacity() const { return static_cast<Integer>(fFrameStack.size()); }
  const TFrame& Frame(Integer AIndex) const { return fFrameStack.at(static_cast<size_t>(AIndex)); }
  // The script type name of the class whose host method a script on this thread called last.
  const String& LastNewType() const { return fLastNewType; }
  // A bound on the work of the scripts on this thread, for hosts that run untrusted
  // scripts: every statement started and every loop iteration is a step; past ALimit
  // steps (counted from this call) each further step raises EScriptingStepLimit, so a
  // run ends however its loops are written. 0 (the default) means no bound.
  void SetStepLimit(Int64 ALimit) {
    fStepLimit = ALimit;
    fSteps = 0;
  }
  void CountStep() {
    if (fStepLimit > 0 && ++fSteps > fStepLimit) RaiseStepLimit();
  }
  void SetLastNewType(const String& AValue) { fLastNewType = AValue; }

 private:
  Integer fScriptingStackCount;
  Integer fCallstackTop = -1;
  std::vector<TCallstack> fCallstack;
  std::vector<TFrame> fFrameStack;
  Integer fFrameStackTop = -1;
  String fLastNewType;
  Int64 fStepLimit = 0;
  Int64 fSteps = 0;
  [[noreturn]] void RaiseStepLimit() const;
};

// The frame limit used when the root application context serves no client settings.
constexpr Integer kDefaultScriptingStackCount = 1000;

// The calling thread's context, made on first use with the limit of the root context's
// client settings (INxUlvexClientACe.ScriptingStackCount).
namespace scripting_detail {
extern thread_local constinit TScriptingContext* tContext;
TScriptingContext* NewScriptingContext();
}  // namespace scripting_detail
inline TScriptingContext* GetScriptingContext() {
  if (TScriptingContext* context = scripting_detail::tContext) return context;
  return scripting_detail::NewScriptingContext();
}
// Whether the calling thread still has its reserve of stack below the caller: what the
// engine's recursive walks (frames, expression trees) ask before going deeper, so that a
// thread with a small stack ends a deep script with an error instead of running out of
// stack. Always true where the thread library cannot tell where the stack ends.
namespace scripting_detail {
extern thread_local constinit uintptr_t tStackFloor;
uintptr_t FindStackFloor();
}  // namespace scripting_detail
inline bool HasScriptStackRoom() {
  uintptr_t floor = scripting_detail::tStackFloor;
  if (floor == 0) floor = scripting_detail::FindStackFloor();
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) >= floor;
}
// The per-thread clean-up: frees the calling thread's context (the next use makes a new one).
void FreeScriptingContext();

// Unit start: registers the per-thread clean-up and gives the object references in
// variants the call stack and script type of the creating thread, and its native call
// stack when the root context's client settings ask for it
// (GetScriptingARCELogCallstackWhenCreated). Unit end undoes these (and frees the
// calling thread's context).
void ScriptingContextUnitInitialization();
void ScriptingContextUnitFinalization();

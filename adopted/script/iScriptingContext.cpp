/*
 * Tracks, per thread, which script frames and interpreter calls are active, and turns them into
 * text for errors and object references. Frames and call entries sit in two vectors, each with its
 * own top index; a call entry records the frame on top when it was pushed, which lets Callstack
 * name the routine behind it. Pushes and pops have to pair up in last-in, first-out order, since a
 * pop takes whatever is on top. The context hangs on a thread-local pointer that
 * NewScriptingContext fills and FreeScriptingContext empties.
 */
#include "adopted/script/iScriptingContext.h"

#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/threads/uNxStackWalk.h"
#include "nx/zud/text/uVariantARC.h"
#include "platform/os/StackWalk.h"

namespace {

constexpr size_t kInitialCapacity = 100;
constexpr size_t kGrowStep = 9;
// Stack kept free below the last check: one script call level with its statements, or a
// few expression levels, and the raising and reporting of the error.
constexpr size_t kStackReserve = 96 * 1024;

void ScriptingInfoForARC(String& ACallstack, String& AType) {
  TScriptingContext* context = GetScriptingContext();
  ACallstack = context->Callstack();
  AType = context->LastNewType();
}

// The native call stack of the thread making a reference, when the client setting
// "ScriptingARCELogCallstackWhenCreated" asks for it (it is costly); empty otherwise.
String NativeCallstackForARC() {
  auto client = TryGetExtension<INxUlvexClientACe>(RootAppContext());
  if (!client || !client->GetScriptingARCELogCallstackWhenCreated()) return String();
  return JoinStackLines(TNxJclStackInfoList(0, nx_os::CaptureCurrentStack(), false).Lines(true, true));
}

}  // namespace

TScriptingContext::TScriptingContext(Integer AScriptingStackCount)
    : fScriptingStackCount(AScriptingStackCount), fCallstack(kInitialCapacity), fFrameStack(kInitialCapacity) {}

void TScriptingContext::RaiseStackOverflow() const {
  throw EScriptingStackOverflow(Format(u"Scripting callstack overflow(max %0:d)", {fScriptingStackCount}));
}

void TScriptingContext::PushFrame(const String& ASource, const String& APos, const String& AFunc) {
  Integer top = fFrameStackTop + 1;
  // Both checks come before any change, so a refused push needs no PopFrame. With a limit of 1000,
  // top may reach 1000, which makes 1001 frames.
  if (fScriptingStackCount < top || !HasScriptStackRoom()) RaiseStackOverflow();
  // With 100 slots, the push to index 100 finds 99 < 100 and grows the vector to 109.
  if (static_cast<Integer>(fFrameStack.size()) - 1 < top) fFrameStack.resize(fFrameStack.size() + kGrowStep);
  fFrameStack[static_cast<size_t>(top)] = TFrame::New(ASource, APos, AFunc);
  fFrameStackTop = top;
}

void TScriptingContext::RaiseStepLimit() const {
  throw EScriptingStepLimit(Format(u"Scripting step limit exceeded (max %d)", {fStepLimit}));
}

void TScriptingContext::PopFrame() {
  // Only the index moves; the old strings stay in the slot until a later push overwrites them.
  if (fFrameStackTop >= 0) --fFrameStackTop;
}

void TScriptingContext::PushCallstack(const std::function<String()>& AInfo) {
  Integer top = fCallstackTop + 1;
  if (static_cast<Integer>(fCallstack.size()) - 1 < top) fCallstack.resize(fCallstack.size() + kGrowStep);
  fCallstack[static_cast<size_t>(top)] = TCallstack::New(AInfo, fFrameStackTop);
  fCallstackTop = top;
}

void TScriptingContext::PopCallstack() {
  if (fCallstackTop < 0) return;
  // Emptying the slot drops the stored function and whatever it captured, which may not outlive
  // the call.
  fCallstack[static_cast<size_t>(fCallstackTop)] = TCallstack::Empty();
  --fCallstackTop;
}

String TScriptingContext::Callstack() const {
  String text;
  for (Integer i = 0; i <= fCallstackTop; ++i) {
    const TCallstack& entry = fCallstack[static_cast<size_t>(i)];
    try {
      String frame;
      if (entry.FrameIndex >= 0) {
        const TFrame& f = fFrameStack[static_cast<size_t>(entry.FrameIndex)];
        frame = Format(u"%s (%s): ", {f.Func, f.Source});
      }
      String info = entry.CallstackInfo ? entry.CallstackInfo() : String();
      text.insert(0, u"\r\n" + frame + u" " + info);
    } catch (const Exception& e) {
      // A description that fails becomes a line of its own, so the remaining entries are still
      // reported.
      text.insert(0, u"\r\n" + Format(u"Exception: %s", {e.Message()}));
    }
  }
  return text;
}

thread_local constinit TScriptingContext* scripting_detail::tContext = nullptr;
thread_local constinit uintptr_t scripting_detail::tStackFloor = 0;

// The lowest frame address a recursion of the engine may reach on this thread: the low end
// of its stack plus the reserve; 1 (no bound) when the thread library cannot tell.
uintptr_t scripting_detail::FindStackFloor() {
  // HasScriptStackRoom takes 0 as not yet computed, so storing 1 also keeps the search from being
  // repeated on each check.
  tStackFloor = 1;
  // With 1024 KB of room left, the floor lies 1024 - 96 = 928 KB below this frame.
  if (size_t room = 0; nx_os::CurrentStackRoom(room) && room > kStackReserve)
    tStackFloor = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - room + kStackReserve;
  return tStackFloor;
}

TScriptingContext* scripting_detail::NewScriptingContext() {
  if (!tContext) {
    Integer limit = kDefaultScriptingStackCount;
    // The setting is read only here, so a later change does not reach a context that already
    // exists.
    if (auto client = TryGetExtension<INxUlvexClientACe>(RootAppContext())) limit = client->ScriptingStackCount();
    tContext = new TScriptingContext(limit);
  }
  return tContext;
}

void FreeScriptingContext() {
  TScriptingContext* context = scripting_detail::tContext;
  // The pointer is cleared first so that nothing run by the destructor can pick up the dying
  // context.
  scripting_detail::tContext = nullptr;
  delete context;
}

void ScriptingContextUnitInitialization() {
  RegisterThreadFinalizeProc(&FreeScriptingContext);
  SetARCScriptingInfoSource(&ScriptingInfoForARC);
  SetARCNativeCallstackSource(&NativeCallstackForARC);
}

void ScriptingContextUnitFinalization() {
  SetARCNativeCallstackSource(nullptr);
  SetARCScriptingInfoSource(nullptr);
  UnregisterThreadFinalizeProc(&FreeScriptingContext);
}

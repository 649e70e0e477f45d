/*
 * Tests the per-thread scripting context, which holds two stacks: frames (unit, position,
 * function) with a depth limit, and callstack entries given as functions that produce their text
 * on demand. The text joins both, naming the frame an entry belongs to. New object references copy
 * that text and the last script type from the context of their thread, and can add the native call
 * stack when the client settings ask for it. Tests that use the thread's context or the root
 * application context set these up and tear them down themselves.
 */
#include "adopted/script/iScriptingContext.h"

#include <gtest/gtest.h>

#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/text/uVariantARC.h"
#include "tests/support/ExceptionMessage.h"

#include <thread>

namespace {

TEST(ScriptingContext, TheDefaultLimitAllowsFrames0To1000) {
  TScriptingContext c(kDefaultScriptingStackCount);
  // The limit is the highest frame index, not a count: indexes 0 to 1000 make 1001 pushes, and the
  // 1002nd is refused.
  for (Integer i = 0; i <= 1000; ++i) c.PushFrame(u"unit", u"1:1", u"f");
  EXPECT_EQ(c.FrameStackTop(), 1000);
  EXPECT_EQ(nx_test::MessageOf<EScriptingStackOverflow>([&] { c.PushFrame(u"unit", u"1:1", u"f"); }),
            u"Scripting callstack overflow(max 1000)");
  // A refused push leaves the top where it was, so callers must pop only for pushes that
  // succeeded.
  EXPECT_EQ(c.FrameStackTop(), 1000);
  // Unwound by the callers' finally steps, the next run gets the full depth again.
  for (Integer i = 0; i <= 1000; ++i) c.PopFrame();
  EXPECT_EQ(c.FrameStackTop(), -1);
  for (Integer i = 0; i <= 1000; ++i) c.PushFrame(u"unit", u"1:1", u"g");
  EXPECT_THROW(c.PushFrame(u"unit", u"1:1", u"g"), EScriptingStackOverflow);
}

TEST(ScriptingContext, LimitsAndGrowth) {
  // With limit 0 there is still room for one frame, at index 0.
  TScriptingContext zero(0);
  zero.PushFrame(u"u", u"1:1", u"main");
  EXPECT_THROW(zero.PushFrame(u"u", u"1:1", u"main"), EScriptingStackOverflow);
  zero.PopFrame();
  zero.PopFrame();  // popping an empty stack does nothing
  zero.PopCallstack();
  EXPECT_EQ(zero.FrameStackTop(), -1);
  EXPECT_EQ(zero.CallstackTop(), -1);

  TScriptingContext c(1000);
  EXPECT_EQ(c.FrameStackCapacity(), 100);
  for (int i = 0; i < 100; ++i) c.PushFrame(u"u", u"1:1", u"f");
  EXPECT_EQ(c.FrameStackCapacity(), 100);
  // The 101st frame outgrows the initial 100 slots; capacity rises to 109, well short of the limit
  // of 1000.
  c.PushFrame(u"u", u"9:2", u"last");
  EXPECT_EQ(c.FrameStackCapacity(), 109);
  EXPECT_EQ(c.Frame(100).Func, u"last");
  EXPECT_EQ(c.Frame(100).Pos, u"9:2");
  for (int i = 0; i < 120; ++i) c.PushCallstack([] { return String(u"x"); });
  EXPECT_EQ(c.CallstackTop(), 119);
}

TEST(ScriptingContext, TheCallstackTextIsNewestFirst) {
  TScriptingContext c(10);
  EXPECT_EQ(c.Callstack(), u"");
  c.PushCallstack([] { return String(u"A"); });  // no frame yet
  c.PushFrame(u"Unit1", u"3:4", u"Proc1");
  c.PushCallstack([] { return String(u"B"); });
  c.PushCallstack([]() -> String { throw Exception(u"broken"); });
  // Each entry starts a new line. A was pushed before any frame, so no function or unit precedes
  // it. A text function that throws yields its exception's class and message instead of breaking
  // the whole text.
  EXPECT_EQ(c.Callstack(), u"\r\nException: broken\r\nProc1 (Unit1):  B\r\n A");
  c.PopCallstack();
  EXPECT_EQ(c.Callstack(), u"\r\nProc1 (Unit1):  B\r\n A");
  c.PopCallstack();
  c.PopCallstack();
  EXPECT_EQ(c.Callstack(), u"");
}

TEST(ScriptingContext, OneContextPerThreadFreedByTheThreadCleanUp) {
  ScriptingContextUnitInitialization();
  TScriptingContext* mine = GetScriptingContext();
  EXPECT_EQ(GetScriptingContext(), mine);
  EXPECT_EQ(mine->ScriptingStackCount(), kDefaultScriptingStackCount);
  TScriptingContext* other = nullptr;
  std::thread t([&] {
    // This context is gone once the clean-up has run, so afterwards its pointer is only compared,
    // never followed.
    other = GetScriptingContext();
    other->PushFrame(u"u", u"1:1", u"f");
    RunThreadFinalizeProcs();  // as every thread of the framework does when it ends
  });
  t.join();
  EXPECT_NE(other, mine);
  EXPECT_EQ(GetScriptingContext(), mine);

  // Object references made on this thread record its call stack and last script type.
  mine->SetLastNewType(u"TStrings");
  mine->PushFrame(u"Unit1", u"1:1", u"main");
  mine->PushCallstack([] { return String(u"List.Add (2:3)"); });
  {
    Variant v = TARCData::New(nullptr);
    EXPECT_EQ(TARCData::InfoOf(v)->fScriptingType, u"TStrings");
    EXPECT_EQ(TARCData::InfoOf(v)->fScriptingCallstack, u"\r\nmain (Unit1):  List.Add (2:3)");
  }
  ScriptingContextUnitFinalization();  // also frees this thread's context
  // The finalization freed the context behind `mine`, which still had a frame on it; top -1 shows
  // that this one is new. It is made after the finalization, so the test frees it itself.
  TScriptingContext* fresh = GetScriptingContext();
  EXPECT_EQ(fresh->FrameStackTop(), -1);
  FreeScriptingContext();
}

// Client settings that ask for the native call stack of each new object reference.
class TCallstackWhenCreatedACe : public TNxUlvexClientACE {
 public:
  explicit TCallstackWhenCreatedACe(bool AOn) : fOn(AOn) {}
  bool GetScriptingARCELogCallstackWhenCreated() override { return fOn; }
  Integer ScriptingStackCount() override { return kDefaultScriptingStackCount; }

 private:
  bool fOn;
};

// Kept out of line so that the function has a name of its own to be found in the recorded native
// stack.
[[gnu::noinline]] Variant MakeReferenceHere() { return TARCData::New(nullptr); }

TEST(ScriptingContext, ANewReferenceRecordsTheNativeCallStackWhenTheSettingsAskForIt) {
  // Only a root context made here is finalized here; one that already existed is left in place.
  const bool madeRoot = !RootAppContext();
  if (madeRoot) AppContextUnitInitialization();
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  ScriptingContextUnitInitialization();
  String debugInfo[2];
  for (bool on : {false, true}) {
    internals->RegisterExtension(INxUlvexClientACe::IID, TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(
                                                             NxCreate<TCallstackWhenCreatedACe>(on))));
    // Catching here lets the loop reach the unregistering below, so the settings of one pass don't
    // stay registered for the next.
    try {
      Variant v = MakeReferenceHere();
      debugInfo[on] = TARCData::InfoOf(v)->DebugInfo();
    } catch (const Exception& e) {
      ADD_FAILURE() << StringToUtf8(e.Message());
    }
    internals->UnregisterExtension(INxUlvexClientACe::IID, true);
  }
  ScriptingContextUnitFinalization();
  // Drops the reference into the root context before that context may be finalized.
  internals = nullptr;
  if (madeRoot) AppContextUnitFinalization();
  EXPECT_EQ(debugInfo[0], u"ARC: class: , rc: 1, owned: -1");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the varying stack lines after it open.
  EXPECT_EQ(debugInfo[1].rfind(u"ARC: class: , rc: 1, owned: -1\r\ncallstack when created:\r\n", 0), 0u)
      << StringToUtf8(debugInfo[1]);
  EXPECT_NE(debugInfo[1].find(u"MakeReferenceHere"), String::npos) << StringToUtf8(debugInfo[1]);
}

}  // namespace

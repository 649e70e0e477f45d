/*
 * Checks the backend's commands and messages from their serialized form up to the operations built
 * on them. A command or message is first written to a recorder that lists its items, then to real
 * wire bytes that are read back through the class registry and written again. Later tests run
 * commands against a test context and look at the answer message and at the counters and lock
 * table the context's session keeps. The last ones cover the names a message offers to a nested
 * child, the operations that pair a command with a handler for its answer, and two plain records.
 * Reading by name needs the class registered first, so tests that read the test commands back
 * register them at their start.
 */
#include "base/lib/Core/backend/commands/Backend.Types.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/base/lib/Core/BackendTestSupport.h"
#include "tests/support/ExceptionMessage.h"

using namespace nx_backend_test;

namespace {

using TItems = std::vector<std::string>;

// Expected assertion texts end at an opening bracket because the real text goes on after it, so
// they are matched by prefix. A text shorter than the prefix compares unequal and gives false.
bool StartsWith(const String& AText, const String& APrefix) { return AText.compare(0, APrefix.size(), APrefix) == 0; }

// The interface pointer holds the recorder, while the raw pointer gives access to fItems, which
// the writer interface does not offer. The items are copied into the result before the interface
// pointer goes out of scope.
TItems Recorded(const TCmdPtr& ACmd) {
  auto* w = new TRecordingWriter;
  TIntfPtr<INxTCPWriter> writer(w);
  TCmd::SerializeTo(writer, ACmd);
  return w->fItems;
}

TItems Recorded(const TMsgPtr& AMsg) {
  auto* w = new TRecordingWriter;
  TIntfPtr<INxTCPWriter> writer(w);
  TMsg::SerializeTo(writer, AMsg);
  return w->fItems;
}

// fMake is a factory, so each command is built when its row is checked. fItems lists the expected
// writes as "kind value", in order.
struct TCmdCase {
  const char* fName;
  std::function<TCmdPtr()> fMake;
  TItems fItems;
};

// A command writes its class name, then its own fields, then its children in full. The batch of
// two gives its name, the count 2 and then the two child names, with no closing mark, so a reader
// depends on the count to know where the batch ends.
TEST(BackendCommands, StructuralCommandsWriteTheirItemsInOrder) {
  const std::vector<TCmdCase> cases = {
      {"empty", [] { return TCmdPtr(TEmptyCmd::New()); }, {"string TEmptyCmd"}},
      {"nope", [] { return TCmdPtr(TNopeCmd::New()); }, {"string TNopeCmd"}},
      {"release session", [] { return TCmdPtr(TReleaseSessionCmd::New()); }, {"string TReleaseSessionCmd"}},
      {"batch of none", [] { return TCmdPtr(TBatchCmd::New(TArray<TCmdPtr>{})); }, {"string TBatchCmd", "integer 0"}},
      {"batch of two",
       [] {
         return TCmdPtr(TBatchCmd::New({TCmdPtr(TEmptyCmd::New()), TCmdPtr(TNopeCmd::New())}));
       },
       {"string TBatchCmd", "integer 2", "string TEmptyCmd", "string TNopeCmd"}},
      {"nested",
       [] { return TCmdPtr(TNestedCmd::New(u"X", TTestValueCmd::New(42), TTestLookupCmd::New(u"X.Value"))); },
       {"string TNestedCmd", "string X", "string TTestValueCmd", "variant 42", "string TTestLookupCmd",
        "string X.Value"}},
      {"with lock",
       [] { return TCmdPtr(TWithLockCmd::New(u"L1", TCmdPtr(TEmptyCmd::New()))); },
       {"string TWithLockCmd", "string L1", "string TEmptyCmd"}},
  };
  // The row name is added to a failure because the two lists alone do not tell which case was
  // running.
  for (const auto& c : cases) EXPECT_EQ(Recorded(c.fMake()), c.fItems) << c.fName;
}

struct TMsgCase {
  const char* fName;
  std::function<TMsgPtr()> fMake;
  TItems fItems;
};

// A nested message writes parent and child with nothing between them, as both must be there. An
// optional message may lack its content, so a boolean comes first: false ends it, true is followed
// by the content's own items.
TEST(BackendMessages, StructuralMessagesWriteTheirItemsInOrder) {
  const std::vector<TMsgCase> cases = {
      {"empty", [] { return TMsgPtr(TEmptyMsg::New()); }, {"string TEmptyMsg"}},
      {"batch of none", [] { return TMsgPtr(TBatchMsg::New({})); }, {"string TBatchMsg", "integer 0"}},
      {"batch of two",
       [] {
         return TMsgPtr(TBatchMsg::New({TMsgPtr(TEmptyMsg::New()), TMsgPtr(TCachedMsg::New(u"k"))}));
       },
       {"string TBatchMsg", "integer 2", "string TEmptyMsg", "string TCachedMsg", "string k"}},
      {"nested",
       [] { return TMsgPtr(TNestedMsg::New(TMsgPtr(TValueMsg::New(1)), TMsgPtr(TEmptyMsg::New()))); },
       {"string TNestedMsg", "string TValueMsg", "variant 1", "string TEmptyMsg"}},
      {"optional without content",
       [] { return TMsgPtr(TOptionalMsg::New(nullptr)); },
       {"string TOptionalMsg", "boolean false"}},
      {"optional with content",
       [] { return TMsgPtr(TOptionalMsg::New(TMsgPtr(TEmptyMsg::New()))); },
       {"string TOptionalMsg", "boolean true", "string TEmptyMsg"}},
      {"cached", [] { return TMsgPtr(TCachedMsg::New(u"key 1")); }, {"string TCachedMsg", "string key 1"}},
      {"value", [] { return TMsgPtr(TValueMsg::New(u"text")); }, {"string TValueMsg", "variant text"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Recorded(c.fMake()), c.fItems) << c.fName;
}

// Through the real bytes: written, read back, written again to the same bytes.
TBytes CmdBytes(const TCmdPtr& ACmd) {
  // The sending callback does nothing, because the bytes are taken straight from Frame() and Send
  // is not called.
  auto* w = new TNxWireWriter([](const TBytes&) {});
  TIntfPtr<INxTCPWriter> writer(w);
  TCmd::SerializeTo(writer, ACmd);
  return w->Frame();
}
TBytes MsgBytes(const TMsgPtr& AMsg) {
  auto* w = new TNxWireWriter([](const TBytes&) {});
  TIntfPtr<INxTCPWriter> writer(w);
  TMsg::SerializeTo(writer, AMsg);
  return w->Frame();
}
// Takes the frame by value because it is extended here. BeginRead is already done on the returned
// reader, so a caller goes straight to the first item.
TIntfPtr<INxTCPReader> FrameReaderOver(TBytes AFrame) {
  // The frames passed in come from writers on which EndWrite was not called, so the end tag is
  // added by hand. Without it the ReadEndTag calls in the round trips would find the frame at its
  // end.
  AFrame.push_back(nx_wire::EndTag);
  // The interface pointer is made from the raw pointer while the temporary from OverFrame still
  // holds the reader, so the object stays alive across the change of pointer type.
  TIntfPtr<INxTCPReader> r(TNxWireReader::OverFrame(std::move(AFrame)).get());
  r->BeginRead();
  return r;
}

TEST(BackendCommands, EveryStructuralCommandRoundTripsThroughTheBytes) {
  // Reading creates each object from its written class name, so the test commands inside the batch
  // and nested cases must be known to the registry before the first DeserializeFrom.
  RegisterTestCommands();
  // The cases include a batch without items, text outside ASCII, a nested command inside another
  // one, and an empty parent name.
  const std::vector<TCmdPtr> cmds = {
      TEmptyCmd::New(),
      TNopeCmd::New(),
      TReleaseSessionCmd::New(),
      TBatchCmd::New(TArray<TCmdPtr>{}),
      TBatchCmd::New({TCmdPtr(TEmptyCmd::New()), TTestValueCmd::New(u"ľščťž")}),
      TNestedCmd::New(u"Var", TTestValueCmd::New(7), TNestedCmd::New(u"", TEmptyCmd::New(), TNopeCmd::New())),
      TWithLockCmd::New(u"lock-ü", TBatchCmd::New({TCmdPtr(TReleaseSessionCmd::New())})),
  };
  for (const TCmdPtr& cmd : cmds) {
    const TBytes bytes = CmdBytes(cmd);
    TIntfPtr<INxTCPReader> r = FrameReaderOver(bytes);
    TCmdPtr back = TCmd::DeserializeFrom(r);
    // Finding the end tag right here shows that the object read exactly the bytes it had written,
    // with none left over.
    r->ReadEndTag();
    EXPECT_EQ(back->GetClassName(), cmd->GetClassName());
    // Writing the copy again compares all serialized fields and children at once, without an
    // equality test for each class.
    EXPECT_EQ(CmdBytes(back), bytes) << Utf8Of(cmd->GetClassName());
  }
}

TEST(BackendMessages, EveryStructuralMessageRoundTripsThroughTheBytes) {
  // The values cover the neighbours that are easy to mix up: a null variant and an unassigned one,
  // missing content and content holding null, and 2 to the power of 40, which does not fit in 32
  // bits.
  const std::vector<TMsgPtr> msgs = {
      TEmptyMsg::New(),
      TBatchMsg::New({}),
      TBatchMsg::New({TMsgPtr(TValueMsg::New(3.5)), TMsgPtr(TEmptyMsg::New())}),
      TNestedMsg::New(TMsgPtr(TCachedMsg::New(u"c")), TMsgPtr(TOptionalMsg::New(nullptr))),
      TOptionalMsg::New(nullptr),
      TOptionalMsg::New(TMsgPtr(TValueMsg::New(Variant::Null()))),
      TCachedMsg::New(u""),
      TValueMsg::New(OleVariant()),
      TValueMsg::New(int64_t(1) << 40),
  };
  for (const TMsgPtr& msg : msgs) {
    const TBytes bytes = MsgBytes(msg);
    TIntfPtr<INxTCPReader> r = FrameReaderOver(bytes);
    TMsgPtr back = TMsg::DeserializeFrom(r);
    r->ReadEndTag();
    EXPECT_EQ(MsgBytes(back), bytes);
  }
}

TEST(BackendRegistry, NamesIgnoreCaseAndTheFirstRegistrationWins) {
  // A second class under the name of a registered one is ignored.
  class TEmptyCmdImpostor : public TCmd {
   public:
    TMsgPtr Run(const TIntfPtr<IContext>&) override { return TCachedMsg::New(u"impostor"); }
  };
  // Registering a name that is already taken raises nothing; the new factory is just not used. The
  // registry outlives this test, so a duplicate that won would also change what later tests read.
  TCmd::Register({TCmdClass{u"TEmptyCmd", [] { return TCmdPtr(static_cast<ICmd*>(NxCreate<TEmptyCmdImpostor>())); }}});
  for (const char16_t* name : {u"TBatchCmd", u"tbatchcmd", u"TBATCHCMD"}) {
    TCmdClass cls = TCmd::FindClass(name);
    ASSERT_TRUE(cls.fCreate) << Utf8Of(name);
    // Whatever case was asked for, the entry found carries the spelling it was registered with.
    EXPECT_EQ(cls.fName, u"TBatchCmd");
  }
  // Creating an object shows which factory was kept, since the impostor derives from TCmd alone
  // and does not offer IEmptyCmd.
  TCmdPtr made = TCmd::FindClass(u"TEmptyCmd").fCreate();
  EXPECT_TRUE(Supports<IEmptyCmd>(made));

  auto* w = new TNxWireWriter([](const TBytes&) {});
  TIntfPtr<INxTCPWriter> writer(w);
  // The same rule must hold for names that arrive in the bytes: a lower-case name followed by the
  // count 0 reads as an empty batch.
  writer->WriteString(u"tbatchcmd");
  writer->WriteInteger(0);
  TIntfPtr<INxTCPReader> r = FrameReaderOver(w->Frame());
  EXPECT_TRUE(Supports<IBatchCmd>(TCmd::DeserializeFrom(r)));
}

TEST(BackendRegistry, AnUnknownClassNameFailsAndReadsNoFurther) {
  auto* w = new TNxWireWriter([](const TBytes&) {});
  TIntfPtr<INxTCPWriter> writer(w);
  writer->WriteString(u"TNoSuchCmd");
  // This number stands where the object's fields would begin. If the failed read had taken
  // anything beyond the name, ReadInteger below would not return 99.
  writer->WriteInteger(99);
  {
    TIntfPtr<INxTCPReader> r = FrameReaderOver(w->Frame());
    EXPECT_TRUE(StartsWith(nx_test::MessageOf<EAssertionFailed>([&] { TCmd::DeserializeFrom(r); }),
                           u"Backend class name TNoSuchCmd not registered. ("));
    EXPECT_EQ(r->ReadInteger(), 99);  // nothing more of the object was read
  }
  // A fresh reader starts again at the name, this time for messages, which have their own lookup
  // and their own error text.
  TIntfPtr<INxTCPReader> r = FrameReaderOver(w->Frame());
  EXPECT_TRUE(StartsWith(nx_test::MessageOf<EAssertionFailed>([&] { TMsg::DeserializeFrom(r); }),
                         u"\"TNoSuchCmd\" not register on backend messages. ("));
}

TEST(BackendRegistry, NestingDeeperThanTheLimitIsRefused) {
  auto* w = new TNxWireWriter([](const TBytes&) {});
  TIntfPtr<INxTCPWriter> writer(w);
  // The loop includes the limit itself, so it writes one batch more than cBackendMaxNesting, each
  // holding one item. The innermost item is the empty command, which makes the data complete and
  // leaves the depth as the reason for the error.
  for (Integer i = 0; i <= cBackendMaxNesting; ++i) {
    writer->WriteString(u"TBatchCmd");
    writer->WriteInteger(1);
  }
  writer->WriteString(u"TEmptyCmd");
  TIntfPtr<INxTCPReader> r = FrameReaderOver(w->Frame());
  EXPECT_THROW(TCmd::DeserializeFrom(r), ETCPError);
  // The depth is counted per reading, so the next reading starts from the top again.
  TIntfPtr<INxTCPReader> ok = FrameReaderOver(CmdBytes(TBatchCmd::New({TCmdPtr(TEmptyCmd::New())})));
  // A depth left over from the refused reading would make even this batch with one child fail.
  EXPECT_TRUE(Supports<IBatchCmd>(TCmd::DeserializeFrom(ok)));
}

TEST(BackendRegistry, AHugeArrayCountRunsOutOfBytesInsteadOfAllocating) {
  auto* w = new TNxWireWriter([](const TBytes&) {});
  TIntfPtr<INxTCPWriter> writer(w);
  writer->WriteString(u"TBatchCmd");
  // The largest positive 32-bit count is followed by a single item. Reading the second item meets
  // the end of the data and raises the transport error, which works as long as no space is
  // reserved from the count beforehand.
  writer->WriteInteger(0x7FFFFFFF);
  writer->WriteString(u"TEmptyCmd");
  TIntfPtr<INxTCPReader> r = FrameReaderOver(w->Frame());
  EXPECT_THROW(TCmd::DeserializeFrom(r), ETCPError);

  auto* w2 = new TNxWireWriter([](const TBytes&) {});
  TIntfPtr<INxTCPWriter> writer2(w2);
  writer2->WriteString(u"TBatchMsg");
  // A negative count is refused with the transport error as well, and not taken for an empty
  // batch.
  writer2->WriteInteger(-1);
  TIntfPtr<INxTCPReader> r2 = FrameReaderOver(w2->Frame());
  EXPECT_THROW(TMsg::DeserializeFrom(r2), ETCPError);
}

// ---------------------------------------------------------------------------
// Running

TEST(BackendRun, BatchAnswersOneMessagePerCommandInOrder) {
  auto ctx = TTestContext::Make();
  for (int n : {0, 1, 3}) {
    TArray<TCmdPtr> items;
    for (int i = 0; i < n; ++i) items.push_back(TTestValueCmd::New(i * 10));
    TIntfPtr<IBatchMsg> answer = IntfCast<IBatchMsg>(TBatchCmd::New(items)->Run(AsContext(ctx)));
    ASSERT_EQ(answer->Items().GetCount(), n);
    // Multiples of ten tell the positions apart: for three commands the answers must be 0, 10 and
    // 20 in that order. A batch of none still answers a batch message, with no items.
    for (int i = 0; i < n; ++i) EXPECT_EQ(IntfCast<IValueMsg>(answer->Items().GetItem(i))->Value().AsInteger(), i * 10);
  }
}

TEST(BackendRun, BatchFailsOnANilAnswerAndStopsAtAnError) {
  RegisterTestCommands();
  auto ctx = TTestContext::Make();
  // The first command answers properly, so the text must name the class of the second one, whose
  // answer was nil.
  EXPECT_TRUE(StartsWith(nx_test::MessageOf<EAssertionFailed>([&] {
                           TBatchCmd::New({TCmdPtr(TEmptyCmd::New()), TTestNilCmd::New()})->Run(AsContext(ctx));
                         }),
                         u"The return value of class \"TTestNilCmd\" is Nil, it must be a child of IMsg. ("));
  // The error of a command leaves the batch with its text unchanged, and no partial answer comes
  // back. The nope stands second because running it would leave a trace, one transaction call on
  // the session.
  EXPECT_EQ(nx_test::MessageOf<TError>([&] {
              TBatchCmd::New({TTestFailCmd::New(u"first"), TNopeCmd::New()})->Run(AsContext(ctx));
            }),
            u"first");
  EXPECT_EQ(ctx->fSession->fTransactionCalls, 0);  // the nope after the failure never ran
}

// The child looks names up in an environment made of the parent's answer, where each name is
// prefixed with the nested command's name and a dot. With the name X and a parent answering 42,
// the child finds 42 under X.Value.
TEST(BackendRun, NestedRunsTheChildUnderTheParentsNames) {
  auto ctx = TTestContext::Make();
  struct TCase {
    const char16_t* fName;
    bool fBound;
  };
  // Each unbound row breaks one part of the name: the case of the prefix, the case of the member,
  // a missing member, a longer prefix. An unknown name gives an empty variant and raises nothing.
  for (const TCase& c : {TCase{u"X.Value", true}, TCase{u"x.Value", false}, TCase{u"X.value", false},
                         TCase{u"X", false}, TCase{u"XX.Value", false}}) {
    TMsgPtr m = TNestedCmd::New(u"X", TTestValueCmd::New(42), TTestLookupCmd::New(c.fName))->Run(AsContext(ctx));
    TIntfPtr<INestedMsg> nested = IntfCast<INestedMsg>(m);
    EXPECT_EQ(IntfCast<IValueMsg>(nested->Parent())->Value().AsInteger(), 42);
    OleVariant v = IntfCast<IValueMsg>(nested->Child())->Value();
    if (c.fBound)
      EXPECT_EQ(v.AsInteger(), 42) << Utf8Of(c.fName);
    else
      EXPECT_TRUE(v.IsEmpty()) << Utf8Of(c.fName);
  }
}

TEST(BackendRun, NestedAnswersACachedOrEmptyParentWithoutRunningTheChild) {
  auto ctx = TTestContext::Make();
  // The parent's answer is handed back itself, not wrapped in a nested message, so callers must
  // expect any of the three kinds.
  TMsgPtr cached = TNestedCmd::New(u"X", TTestCachedCmd::New(u"k7"), TNopeCmd::New())->Run(AsContext(ctx));
  EXPECT_EQ(IntfCast<ICachedMsg>(cached)->Key(), u"k7");
  TMsgPtr empty = TNestedCmd::New(u"X", TEmptyCmd::New(), TNopeCmd::New())->Run(AsContext(ctx));
  EXPECT_TRUE(Supports<IEmptyMsg>(empty));
  // The child in both calls is a nope, which would have raised this counter had it run.
  EXPECT_EQ(ctx->fSession->fTransactionCalls, 0);
}

TEST(BackendRun, NopeAsksForTheTransactionAndReleaseSessionReleasesIt) {
  auto ctx = TTestContext::Make();
  // Both commands answer the same empty message, so their effect can be seen only in the session's
  // counters.
  EXPECT_TRUE(Supports<IEmptyMsg>(TNopeCmd::New()->Run(AsContext(ctx))));
  EXPECT_EQ(ctx->fSession->fTransactionCalls, 1);
  EXPECT_TRUE(Supports<IEmptyMsg>(TReleaseSessionCmd::New()->Run(AsContext(ctx))));
  EXPECT_EQ(*ctx->fReleases, 1);
}

TEST(BackendRun, WithLockRunsOnlyWhileNoOneElseHoldsTheId) {
  auto ctx = TTestContext::Make();
  // The lock entry takes its user and machine data from the session's client, so one is set before
  // a with-lock command runs.
  ctx->fSession->fClient = TIntfPtr<ISessionClient>(new TTestClient);
  auto table = ctx->fSession->fLockHost->fLocks;

  // The inner with-lock arrives while the outer one runs: it answers no content.
  TCmdPtr second = TWithLockCmd::New(u"L", TTestValueCmd::New(2));
  // The outer command takes L and runs the inner one, which asks for L again while it is held. The
  // second command's optional answer without content then comes back as the content of the first
  // answer.
  TMsgPtr first = TWithLockCmd::New(u"L", TTestInnerRunCmd::New(second))->Run(AsContext(ctx));
  TMsgPtr inner = IntfCast<IOptionalMsg>(first)->Msg();
  ASSERT_TRUE(inner);  // the first ran
  EXPECT_FALSE(IntfCast<IOptionalMsg>(inner)->Msg());

  // Another id is free meanwhile, and after the first finished the id is free again.
  TMsgPtr third = TWithLockCmd::New(u"L", TTestValueCmd::New(3))->Run(AsContext(ctx));
  EXPECT_EQ(IntfCast<IValueMsg>(IntfCast<IOptionalMsg>(third)->Msg())->Value().AsInteger(), 3);
  // LockList keeps the table locked until UnlockList. EXPECT_EQ goes on after a mismatch, so the
  // unlocking below is still reached.
  EXPECT_EQ(table->LockList()->GetCount(), 0);
  table->UnlockList();
}

TEST(BackendRun, WithLockKeepsTheClientInTheLockEntryAndReleasesItWhenTheCommandRaises) {
  auto ctx = TTestContext::Make();
  ctx->fSession->fClient = TIntfPtr<ISessionClient>(new TTestClient);
  auto table = ctx->fSession->fLockHost->fLocks;
  // An entry of another holder under another id stays.
  table->AddData(u"other", TIntfPtr<INxServerLockParameters>(new TNxServerLockParameters(TNxLockInfo(), nullptr)));

  class TSpyCmd : public TCmd {
   public:
    // Runs while the with-lock command holds L, the one time when its entry can be seen. The table
    // is unlocked before the throw because nothing after it would do so.
    TMsgPtr Run(const TIntfPtr<IContext>&) override {
      auto list = fTable->LockList();
      const Integer i = list->IndexOf(u"L");
      fInfo = list->GetDataValue(i)->GetLockInfo();
      fTable->UnlockList();
      throw TError(u"inner failure");
    }
    TIntfPtr<TLockTable> fTable;
    // A copy, since the entry itself is gone by the time the test compares the values.
    TNxLockInfo fInfo;
  };
  auto* spy = NxCreate<TSpyCmd>();
  // The command pointer holds the spy beyond the run, so that fInfo can still be read through the
  // raw pointer.
  TCmdPtr spyCmd(static_cast<ICmd*>(spy));
  spy->fTable = table;
  EXPECT_EQ(nx_test::MessageOf<TError>([&] { TWithLockCmd::New(u"L", spyCmd)->Run(AsContext(ctx)); }),
            u"inner failure");
  EXPECT_EQ(spy->fInfo.UserName, u"jana");
  EXPECT_EQ(spy->fInfo.MachineName, u"PC-7");
  EXPECT_EQ(spy->fInfo.WexoLoginUserName, u"jana.k");
  EXPECT_EQ(spy->fInfo.ClientPID, 4242u);
  // The identifier is checked just for being set, as no fixed value is expected.
  EXPECT_FALSE(spy->fInfo.GUID.IsEmpty());
  EXPECT_EQ(spy->fInfo.TimeOut, 0);
  EXPECT_FALSE(spy->fInfo.IsOwnLock);

  auto list = table->LockList();
  EXPECT_EQ(list->GetCount(), 1);
  // IndexOf gives -1 for a missing id, so the one remaining entry is the other holder's.
  EXPECT_EQ(list->IndexOf(u"L"), -1);
  table->UnlockList();
}

TEST(BackendRun, WithLockWithoutALockRegistryRaisesTheCastError) {
  class TNoLockSession : public TTestSession {
   public:
    // Returns an object that does not offer the lock registry's interface. The with-lock command
    // must then raise and not run its child without a lock.
    TIntfPtr<IInterface> LockHost() override { return TIntfPtr<IInterface>(new TEmptyEnv); }
  };
  auto ctx = TTestContext::Make(TIntfPtr<TTestSession>(new TNoLockSession));
  EXPECT_THROW(TWithLockCmd::New(u"L", TEmptyCmd::New())->Run(AsContext(ctx)), EIntfCastError);
}

// ---------------------------------------------------------------------------
// Message environments

TEST(BackendMessages, EnvironmentsOfferedToANestedChild) {
  TMsgPtr v1 = TValueMsg::New(1), v2 = TValueMsg::New(2);
  EXPECT_EQ(v1->NewEnv()->Apply(u"Value").AsInteger(), 1);
  // Member names are matched by case, and an unknown one gives an empty variant.
  EXPECT_TRUE(v1->NewEnv()->Apply(u"value").IsEmpty());
  // A later batch item hides the same name of an earlier one.
  EXPECT_EQ(TBatchMsg::New({v1, v2})->NewEnv()->Apply(u"Value").AsInteger(), 2);
  EXPECT_TRUE(TBatchMsg::New({})->NewEnv()->Apply(u"Value").IsEmpty());
  // A nested message offers its parent's names only.
  EXPECT_EQ(TNestedMsg::New(v1, v2)->NewEnv()->Apply(u"Value").AsInteger(), 1);
  // There is no falling back to the child: its value 2 stays hidden even when the parent offers
  // nothing.
  EXPECT_TRUE(TNestedMsg::New(TMsgPtr(TEmptyMsg::New()), v2)->NewEnv()->Apply(u"Value").IsEmpty());
  EXPECT_EQ(TOptionalMsg::New(v2)->NewEnv()->Apply(u"Value").AsInteger(), 2);
  EXPECT_TRUE(TOptionalMsg::New(nullptr)->NewEnv()->Apply(u"Value").IsEmpty());
  // The key of a cached message is data and not a name, so a key spelled Value binds nothing.
  EXPECT_TRUE(TCachedMsg::New(u"Value")->NewEnv()->Apply(u"Value").IsEmpty());
  EXPECT_TRUE(TEmptyMsg::New()->NewEnv()->Apply(u"Value").IsEmpty());
}

// ---------------------------------------------------------------------------
// Operations

TFuncRef<TMsgPtr, Integer> IntOfValue() {
  // The cast raises for an answer that is not a value message, so a handler given the wrong kind
  // fails and returns no default.
  return [](const TMsgPtr& m) { return IntfCast<IValueMsg>(m)->Value().AsInteger(); };
}

TEST(BackendOps, MapVoidAndFromCmdKeepTheCommand) {
  TCmdPtr cmd = TTestValueCmd::New(5);
  TOp<Integer> op(cmd, IntOfValue());
  // Adding the number to the character 0 works for one digit, which is enough for the 5 used here.
  TOp<String> mapped = Op::Map<Integer, String>(op, [](const Integer& i) { return String(u"n") + char16_t(u'0' + i); });
  // Map keeps the same command object and wraps the handler alone: the message 5 becomes the
  // number 5 and then the text n5.
  EXPECT_EQ(mapped.fCmd, cmd);
  EXPECT_EQ(mapped.fHandle(TValueMsg::New(5)), u"n5");
  int ran = 0;
  TOp<Integer> counting(cmd, [&](const TMsgPtr&) { return ++ran; });
  TOp<TVoid> voided = Op::Void(counting);
  EXPECT_EQ(voided.fCmd, cmd);
  voided.fHandle(TEmptyMsg::New());
  // The void operation drops the answer without calling the wrapped handler, so side effects in
  // that handler do not happen.
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(Op::FromCmd(cmd).fCmd, cmd);
}

TEST(BackendOps, ZipAndJoinMapTheBatchItemsInOrder) {
  auto ctx = TTestContext::Make();
  TOp<Integer> a(TTestValueCmd::New(1), IntOfValue()), b(TTestValueCmd::New(2), IntOfValue());
  auto zipped = Op::Zip(a, b);
  EXPECT_EQ(IntfCast<IBatchCmd>(zipped.fCmd)->Items().GetCount(), 2);
  // The handler expects the answer of the combined command: a batch whose first item goes to the
  // first operation's handler and second item to the second's.
  auto pair = zipped.fHandle(zipped.fCmd->Run(AsContext(ctx)));
  EXPECT_EQ(pair.fFirst, 1);
  EXPECT_EQ(pair.fSecond, 2);
  EXPECT_THROW(zipped.fHandle(TEmptyMsg::New()), EAssertionFailed);

  for (int n : {0, 1, 3}) {
    TArray<TOp<Integer>> ops;
    for (int i = 0; i < n; ++i) ops.push_back(TOp<Integer>(TTestValueCmd::New(i + 1), IntOfValue()));
    auto joined = Op::Join(TVec<TOp<Integer>>(ops));
    EXPECT_EQ(IntfCast<IBatchCmd>(joined.fCmd)->Items().GetCount(), n);  // also for none or one
    TVec<Integer> results = joined.fHandle(joined.fCmd->Run(AsContext(ctx)));
    ASSERT_EQ(results.GetCount(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(results.GetItem(i), i + 1);
    // One item more than there are commands must fail the handler's assertion, also for n = 0,
    // where a batch of one arrives. Otherwise answers could be given to the wrong handlers
    // unnoticed.
    EXPECT_THROW(joined.fHandle(TBatchMsg::New(TArray<TMsgPtr>(size_t(n + 1), TMsgPtr(TValueMsg::New(0))))),
                 EAssertionFailed);
  }
}

TEST(BackendOps, NestedResultByTheAnswersKind) {
  auto ctx = TTestContext::Make();
  // The child looks up the parent's value under the name P, so 8 in both parts shows that the
  // operation passed that name on to the nested command.
  TOp<Integer> parent(TTestValueCmd::New(8), IntOfValue()), child(TTestLookupCmd::New(u"P.Value"), IntOfValue());
  auto nested = Op::Nested(u"P", parent, child);
  auto full = nested.fHandle(nested.fCmd->Run(AsContext(ctx)));
  EXPECT_TRUE(full.fKey.GetIsNothing());
  EXPECT_EQ(full.fParent.fValue, 8);
  EXPECT_EQ(full.fChild.fValue, 8);

  // The handler is called directly with the other answers a nested command can give when its
  // parent is cached or empty. A cached answer fills the key alone, an empty one leaves all three
  // parts as nothing.
  auto cached = nested.fHandle(TCachedMsg::New(u"ck"));
  EXPECT_EQ(cached.fKey.fValue, u"ck");
  EXPECT_TRUE(cached.fParent.GetIsNothing() && cached.fChild.GetIsNothing());
  auto empty = nested.fHandle(TEmptyMsg::New());
  EXPECT_TRUE(empty.fKey.GetIsNothing() && empty.fParent.GetIsNothing() && empty.fChild.GetIsNothing());
  EXPECT_THROW(nested.fHandle(TValueMsg::New(1)), EAssertionFailed);
}

// ---------------------------------------------------------------------------
// Records

TEST(BackendRecords, RecordsRoundTripThroughTheBytes) {
  TSessionConnectionItem a = TSessionConnectionItem::Create(CreateGUID(), true, u"heslo", u"klient", true);
  // Takes the same arguments as the first record, even its ID, so that the session id is the one
  // thing expected to differ.
  TSessionConnectionItem b = TSessionConnectionItem::Create(a.ID, true, u"heslo", u"klient", true);
  EXPECT_FALSE(a.SessionID == b.SessionID);  // every record gets its own session id

  TReposKeyItem key(u"\\SECURITY",
                    TVec<TReposValueItem>::FromArray({TReposValueItem(u"A", 1), TReposValueItem(u"B", u"x")}));
  auto* w = new TNxWireWriter([](const TBytes&) {});
  TIntfPtr<INxTCPWriter> writer(w);
  // Both records go into one frame with nothing between them, so they must be read in the same
  // order, and each must stop exactly where its data ends.
  TSessionConnectionItem::SerializeTo(writer, a);
  TReposKeyItem::SerializeTo(writer, key);
  TIntfPtr<INxTCPReader> r = FrameReaderOver(w->Frame());
  TSessionConnectionItem a2 = TSessionConnectionItem::DeserializeFrom(r);
  TReposKeyItem key2 = TReposKeyItem::DeserializeFrom(r);
  r->ReadEndTag();
  EXPECT_TRUE(a2.SessionID == a.SessionID && a2.ID == a.ID);
  EXPECT_TRUE(a2.ServiceMode && a2.IsSupporting);
  EXPECT_EQ(a2.Passphrase, u"heslo");
  EXPECT_EQ(a2.ClientIdentifier, u"klient");
  EXPECT_EQ(key2.Key, u"\\SECURITY");
  ASSERT_EQ(key2.Values.GetCount(), 2);
  // The second value is checked because it can be right only if the first, an integer and not a
  // text, was read to its end.
  EXPECT_EQ(key2.Values.GetItem(1).Name, u"B");
  EXPECT_EQ(key2.Values.GetItem(1).Value.AsString(), u"x");
}

}  // namespace

/*
 * Drives the Run::Cmd, Run::Op and Run::Ops calls against a loopback application context and
 * checks what was sent, which services were borrowed and returned, and what the profiler recorded.
 * Each thread keeps its own pool reference and backend profiler once found, so nearly all tests
 * run their commands inside OnFreshThread and start without leftovers from earlier tests. The
 * counters on the context and its services are read afterwards, when the thread's work is over.
 */
#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/backend/commands/Backend.Svc.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nx/zud/runtime/Thread.Vars.h"
#include "tests/base/lib/Core/BackendTestSupport.h"
#include "tests/support/RecordingProfiler.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestContext.h"

using namespace nx_backend_test;

namespace {

// The profiler extension of the test: its backend area records the sections.
class TTestProfilerACe : public nx_test::TRecordingProfilerACe {
 public:
  // fProfiler has its initializer, so it is already set when this body runs. Both pointers name
  // one object: what is recorded through fBackend can be read back through fProfiler.
  TTestProfilerACe() { fBackend = TIntfPtr<INxProfiler>(fProfiler.get()); }
  TIntfPtr<nx_test::TRecordingProfiler> fProfiler{new nx_test::TRecordingProfiler};
};

// A service that answers every command with the same message, without any bytes.
class TFixedService : public TInterfaced<TInterfacedObject, IService> {
 public:
  explicit TFixedService(TMsgPtr AAnswer) : fAnswer(std::move(AAnswer)) {}
  // Ignores the command, so even a batch gets the fixed answer; the cast error test depends on
  // that.
  TMsgPtr Execute(const TCmdPtr&, const TMaybe<TSessionConnectionItem>&) override { return fAnswer; }
  TMsgPtr fAnswer;
};

// The application context of the tests, with a backend profiler when one is set.
class TTestAppContext : public TLoopbackAppContext {
 public:
  // Looks at fProfilerACe on every call, so a test can set or clear it between two commands. Any
  // other interface id is refused with a null result.
  bool TryGetExtension(const TGUID& aIID, void** aObj) override {
    *aObj = nullptr;
    if (aIID == INxProfilerACe::IID && fProfilerACe) {
      // The caller receives a counted reference through an untyped pointer. Without this count,
      // the caller's release would use up the one fProfilerACe holds. The cast matters too, as the
      // void pointer must hold the address of the interface part.
      fProfilerACe->_AddRef();
      *aObj = static_cast<INxProfilerACe*>(fProfilerACe.get());
    }
    return *aObj != nullptr;
  }
  TIntfPtr<TTestProfilerACe> fProfilerACe;
};

using TAppContextPtr = TIntfPtr<TTestAppContext>;

TIntfPtr<INxApplicationContext> AsApp(const TAppContextPtr& c) {
  return TIntfPtr<INxApplicationContext>(static_cast<INxApplicationContext*>(c.get()));
}

// The mapping half of an operation: it turns the answer to one command into the integer the caller
// gets.
TFuncRef<TMsgPtr, Integer> SvcIntOfValue() {
  return [](const TMsgPtr& m) { return IntfCast<IValueMsg>(m)->Value().AsInteger(); };
}

TEST(BackendSvc, OpsOfNoneOneAndThreeOperationsMakeNoneOneAndOneExchange) {
  // Called in the tests that send TTestValueCmd or TTestFailCmd; those using only TEmptyCmd and
  // TNopeCmd go without it.
  RegisterTestCommands();
  struct TCase {
    int fOps;
    int fExchanges;
    std::vector<std::string> fSent;
  };
  // With three operations the values 100, 101 and 102 travel in a single TBatchCmd and come back
  // in the same order. A single operation is sent bare, and an empty list sends nothing.
  for (const TCase& c : {TCase{0, 0, {}}, TCase{1, 1, {"TTestValueCmd"}}, TCase{3, 1, {"TBatchCmd"}}}) {
    // A new context per case makes the counters start from zero.
    TAppContextPtr app(new TTestAppContext);
    OnFreshThread([&] {
      TArray<TOp<Integer>> ops;
      for (int i = 0; i < c.fOps; ++i) ops.push_back(TOp<Integer>(TTestValueCmd::New(100 + i), SvcIntOfValue()));
      TVec<Integer> results = Run::Ops<Integer>(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(), ops);
      // A failed assert leaves only this lambda, which keeps the loop below from reading past the
      // results; the checks after the thread still run.
      ASSERT_EQ(results.GetCount(), c.fOps);
      for (int i = 0; i < c.fOps; ++i) EXPECT_EQ(results.GetItem(i), 100 + i);
    });
    EXPECT_EQ(app->Exchanges(), c.fExchanges) << c.fOps;
    std::vector<std::string> sent;
    for (auto& s : app->fMade) sent.insert(sent.end(), s->fSentClasses.begin(), s->fSentClasses.end());
    EXPECT_EQ(sent, c.fSent) << c.fOps;
    EXPECT_EQ(app->fReleases, c.fExchanges);  // every borrowed service went back
  }
}

TEST(BackendSvc, APooledServiceIsReusedAndTheConnectionTravels) {
  TAppContextPtr app(new TTestAppContext);
  const TSessionConnectionItem conn = TSessionConnectionItem::Create(CreateGUID(), false, u"p", u"c", false);
  OnFreshThread([&] {
    Run::Op(AsApp(app), Maybe::Just(conn), Op::FromCmd(TEmptyCmd::New()));
    Run::Op(AsApp(app), Maybe::Just(conn), Op::FromCmd(TEmptyCmd::New()));
  });
  // Two commands but one service made: the second command got the first one's service back from
  // the pool. The assert also guards the indexing below.
  ASSERT_EQ(app->fMade.size(), 1u);
  EXPECT_EQ(app->fMade[0]->fExecutions, 2);
  EXPECT_EQ(app->fThreadPoolCalls, 1);  // the pool is asked once per thread
  ASSERT_TRUE(app->fMade[0]->fLastConnection.GetIsJust());
  EXPECT_TRUE(app->fMade[0]->fLastConnection.fValue.SessionID == conn.SessionID);
  EXPECT_EQ(app->fMade[0]->fLastConnection.fValue.Passphrase, u"p");
}

TEST(BackendSvc, ANilCommandTouchesNeitherPoolNorProfiler) {
  TAppContextPtr app(new TTestAppContext);
  app->fProfilerACe = TIntfPtr<TTestProfilerACe>(new TTestProfilerACe);
  // A null command yields a null answer instead of an exception.
  OnFreshThread([&] { EXPECT_FALSE(Run::Cmd(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(), nullptr)); });
  EXPECT_EQ(app->fThreadPoolCalls, 0);
  EXPECT_TRUE(app->fProfilerACe->fProfiler->fCalls.empty());
}

TEST(BackendSvc, AServerFailureComesBackAndTheServiceGoesBackToThePool) {
  RegisterTestCommands();
  TAppContextPtr app(new TTestAppContext);
  app->fProfilerACe = TIntfPtr<TTestProfilerACe>(new TTestProfilerACe);
  OnFreshThread([&] {
    EXPECT_EQ(nx_test::MessageOf<TError>([&] {
                Run::Cmd(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(),
                         TTestFailCmd::New(u"Záznam je zamknutý."));
              }),
              u"Záznam je zamknutý.");
  });
  // A failing command does not spoil its service, which is released and stays pooled, unlike after
  // a disconnect.
  EXPECT_EQ(app->fReleases, 1);
  EXPECT_EQ(app->fPooled.size(), 1u);
  // The exit entry shows that the section is closed even when the command raises.
  EXPECT_EQ(app->fProfilerACe->fProfiler->fCalls,
            (std::vector<std::string>{"enter Run TTestFailCmd", "exit Run TTestFailCmd"}));
}

TEST(BackendSvc, ADisconnectedServiceIsGivenBackAndTheNextCommandGetsANewOne) {
  TAppContextPtr app(new TTestAppContext);
  app->fNextDisconnects = true;
  OnFreshThread([&] {
    EXPECT_THROW(Run::Cmd(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(), TEmptyCmd::New()), ETCPDisconnected);
    EXPECT_TRUE(Supports<IEmptyMsg>(Run::Cmd(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(), TEmptyCmd::New())));
  });
  // Both services are released, the broken one included, yet two made and one pooled means the
  // context dropped the disconnected one.
  EXPECT_EQ(app->fReleases, 2);
  EXPECT_EQ(app->fMade.size(), 2u);
  EXPECT_EQ(app->fPooled.size(), 1u);  // only the working one stays pooled
}

TEST(BackendSvc, ABatchAnswerThatIsNoBatchRaisesTheCastError) {
  TAppContextPtr app(new TTestAppContext);
  // Filling the pool beforehand makes the run borrow this service. Two operations are needed,
  // since a single one is sent without a batch and an empty message would then be no mismatch.
  app->fPooled.push_back(TIntfPtr<IService>(new TFixedService(TEmptyMsg::New())));
  OnFreshThread([&] {
    EXPECT_THROW(Run::Ops(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(),
                          TArray<TOp<TVoid>>{Op::FromCmd(TEmptyCmd::New()), Op::FromCmd(TEmptyCmd::New())}),
                 EIntfCastError);
  });
  // The service is returned although its answer could not be used.
  EXPECT_EQ(app->fReleases, 1);
}

TEST(BackendSvc, AHandlerThatRaisesStopsTheMapping) {
  RegisterTestCommands();
  TAppContextPtr app(new TTestAppContext);
  // The second handler would raise this to 1, so zero afterwards proves that mapping goes in order
  // and ends at the first exception.
  int mapped = 0;
  OnFreshThread([&] {
    TArray<TOp<Integer>> ops = {
        TOp<Integer>(TTestValueCmd::New(1), [&](const TMsgPtr&) -> Integer { throw TError(u"no"); }),
        TOp<Integer>(TTestValueCmd::New(2), [&](const TMsgPtr&) { return ++mapped; })};
    EXPECT_THROW(Run::Ops<Integer>(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(), ops), TError);
  });
  EXPECT_EQ(mapped, 0);
}

TEST(BackendSvc, TwoThreadsEachAskTheirOwnPoolReference) {
  RegisterTestCommands();
  TAppContextPtr app(new TTestAppContext);
  auto work = [&] {
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Run::Op<Integer>(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(),
                                 TOp<Integer>(TTestValueCmd::New(i), SvcIntOfValue())),
                i);
    // Has to run on the worker itself, as the state it finalizes belongs to that thread. These are
    // plain threads, started without OnFreshThread.
    RunThreadFinalizeProcs();
  };
  std::thread a(work), b(work);
  // Both joins must come before the counters are read, because the workers use app by reference.
  a.join();
  b.join();
  // Two threads with three commands each: one pool request per thread, but one release per
  // command, 2 * 3 = 6.
  EXPECT_EQ(app->fThreadPoolCalls, 2);
  EXPECT_EQ(app->fReleases, 6);
}

// The backend profiler is asked for again while a thread has none, and once found it is
// kept for the thread's life.
TEST(BackendSvc, TheProfilerIsLookedForUntilFoundAndThenKept) {
  TAppContextPtr app(new TTestAppContext);
  // Held separately so that the recorded calls can still be read after the context's pointer is
  // cleared.
  TIntfPtr<TTestProfilerACe> ace(new TTestProfilerACe);
  OnFreshThread([&] {
    // Runs while no profiler is offered, so this command is missing from the expected list.
    Run::Cmd(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(), TEmptyCmd::New());
    app->fProfilerACe = ace;
    Run::Cmd(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(), TEmptyCmd::New());
    // From here the context offers none, so the TNopeCmd entries can only come from the profiler
    // the thread kept.
    app->fProfilerACe = nullptr;
    Run::Cmd(AsApp(app), Maybe::Nothing<TSessionConnectionItem>(), TNopeCmd::New());
  });
  EXPECT_EQ(ace->fProfiler->fCalls, (std::vector<std::string>{"enter Run TEmptyCmd", "exit Run TEmptyCmd",
                                                               "enter Run TNopeCmd", "exit Run TNopeCmd"}));
}

TEST(BackendSvc, TheObjectSpaceFormsSendUnderTheObjectSpacesConnection) {
  class TConnection : public TInterfaced<TInterfacedObject, IConnectionItem> {
   public:
    TSessionConnectionItem GetItem() override { return fItem; }
    TSessionConnectionItem fItem = TSessionConnectionItem::Create(CreateGUID(), true, u"", u"os", false);
  };
  class TObjectSpace : public nx_test::TTestObjectSpaceBase<TInterfacedObject> {
   public:
    TIntfPtr<INxApplicationContext> GetAppContext() override { return fApp; }
    TIntfPtr<IConnectionItem> GetConnection() override { return TIntfPtr<IConnectionItem>(fConnection.get()); }
    TIntfPtr<INxApplicationContext> fApp;
    TIntfPtr<TConnection> fConnection{new TConnection};
  };
  TAppContextPtr app(new TTestAppContext);
  TIntfPtr<TObjectSpace> os(new TObjectSpace);
  os->fApp = AsApp(app);
  OnFreshThread([&] {
    TIntfPtr<INxObjectSpace> space(os.get());
    // Neither context nor connection is passed; both are taken from the object space.
    Run::Ops(space, TArray<TOp<TVoid>>{Op::FromCmd(TEmptyCmd::New()), Op::FromCmd(TNopeCmd::New())});
  });
  os->fApp = nullptr;
  // Two operations share one exchange, hence one service, whose last connection must carry the
  // session id of the object space.
  ASSERT_EQ(app->fMade.size(), 1u);
  ASSERT_TRUE(app->fMade[0]->fLastConnection.GetIsJust());
  EXPECT_TRUE(app->fMade[0]->fLastConnection.fValue.SessionID == os->fConnection->fItem.SessionID);
  EXPECT_EQ(app->fServer->fSession->fTransactionCalls, 1);  // the nope ran on the server
}

}  // namespace

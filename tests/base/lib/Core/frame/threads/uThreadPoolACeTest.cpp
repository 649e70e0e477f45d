// The thread-pool extension: pools per context and type sized from the settings, task
// counting and cancelling, and the shut-down.
#include "base/lib/Core/frame/threads/uThreadPoolACe.h"

#include "base/lib/Core/frame/threads/iThreadPoolConfigACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <random>

namespace {

class TFakeThreadPoolConfig : public TInterfaced<TNxApplicationContextExtension, INxThreadPoolConfigACe> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  Cardinal GetThreadMaxAge() override { return 300; }
  Integer GetThreadExecutingCount() override { return fExecuting; }
  Integer GetThreadMainCount() override { return fMain; }
  Integer fMain = 1;
  Integer fExecuting = 3;
};

class TFakeTask
    : public TInterfaced<TInterfacedObject, ITask, INxThreadPoolTaskIdentification, INxThreadPoolTaskType> {
 public:
  TFakeTask(String AContext, String ATask, TNxThreadPoolType AType, Integer AStatus)
      : fContext(std::move(AContext)), fTask(std::move(ATask)), fType(AType), fStatus(AStatus) {}
  void Start() override { ++fStarts; }
  void Cancel() override { ++fCancels; }
  Integer GetStatus() override { return fStatus; }
  String GetContextIdentification() override { return fContext; }
  String GetTaskIdentification() override { return fTask; }
  TNxThreadPoolType GetThreadPoolType() override { return fType; }

  String fContext, fTask;
  TNxThreadPoolType fType;
  Integer fStatus;
  int fStarts = 0, fCancels = 0;
};

class ThreadPoolACeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fContext = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
    auto internals = IntfCast<INxApplicationContextInternals>(fContext);
    fConfig = NxCreate<TFakeThreadPoolConfig>();
    internals->RegisterExtension(INxThreadPoolConfigACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxThreadPoolConfigACe*>(fConfig)));
    internals->RegisterExtension(INxThreadPoolACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxThreadPoolACe*>(NxCreate<TNxThreadPoolACe>())));
    fAce = GetExtension<INxThreadPoolACe>(fContext);
  }
  void TearDown() override {
    fAce = nullptr;
    IntfCast<INxDisposable>(fContext)->Dispose();
  }
  TIntfPtr<TFakeTask> Task(const String& AContext, const String& ATask, TNxThreadPoolType AType, Integer AStatus) {
    auto* t = NxCreate<TFakeTask>(AContext, ATask, AType, AStatus);
    fTasks.push_back(TIntfPtr<ITask>(static_cast<ITask*>(t)));
    fAce->AddAndStart(fTasks.back());
    return TIntfPtr<TFakeTask>(t);
  }

  TIntfPtr<INxApplicationContext> fContext;
  TFakeThreadPoolConfig* fConfig = nullptr;
  TIntfPtr<INxThreadPoolACe> fAce;
  std::vector<TIntfPtr<ITask>> fTasks;
};

TEST_F(ThreadPoolACeTest, PoolsAreKeptPerContextAndTypeAndSizedFromTheSettings) {
  TThreadPool* a = fAce->GetThreadPool(u"A", ptMain);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(fAce->GetThreadPool(u"A", ptMain), a);
  TThreadPool* b = fAce->GetThreadPool(u"B", ptMain);
  EXPECT_NE(b, a);
  TThreadPool* ax = fAce->GetThreadPool(u"A", ptExecuting);
  EXPECT_NE(ax, a);
  EXPECT_EQ(a->MinWorkerThreads(), 1);
  EXPECT_EQ(a->MaxWorkerThreads(), 1);
  EXPECT_EQ(ax->MinWorkerThreads(), 3);
  EXPECT_EQ(ax->MaxWorkerThreads(), 3);
  // A count of 0 gives a minimum of 0 and leaves the pool's maximum.
  fConfig->fMain = 0;
  TThreadPool* c = fAce->GetThreadPool(u"C", ptMain);
  EXPECT_EQ(c->MinWorkerThreads(), 0);
  EXPECT_GT(c->MaxWorkerThreads(), 0);
  // The pools run work; the shut-down runs what is queued and joins the workers.
  std::atomic<int> ran{0};
  for (int i = 0; i < 20; ++i) ax->QueueWorkItem([&] { ++ran; });
  fAce->ShutDown();
  EXPECT_EQ(ran.load(), 20);
  EXPECT_EQ(fAce->GetThreadPool(u"A", ptMain), nullptr);
}

TEST_F(ThreadPoolACeTest, UnknownPoolTypeFailsAndMissingSettingsRaise) {
  EXPECT_THROW(fAce->GetThreadPool(u"A", TNxThreadPoolType(7)), EAssertionFailed);
  // A context without the settings service.
  TIntfPtr<INxApplicationContext> bare(NxCreate<TNxApplicationContext>());
  IntfCast<INxApplicationContextInternals>(bare)->RegisterExtension(
      INxThreadPoolACe::IID, TIntfPtr<IInterface>(static_cast<INxThreadPoolACe*>(NxCreate<TNxThreadPoolACe>())));
  auto ace = GetExtension<INxThreadPoolACe>(bare);
  EXPECT_EQ(nx_test::MessageOf<EThreadPool>([&] { ace->GetThreadPool(u"A", ptMain); }),
            u"Aplikačný kontext neimplementuje interface INxThreadPoolConfigACe");
  ace = nullptr;
  IntfCast<INxDisposable>(bare)->Dispose();
}

TEST_F(ThreadPoolACeTest, CountsTasksThatStillCount) {
  Task(u"A", u"t", ptMain, 1);
  Task(u"A", u"t", ptExecuting, 2);
  Task(u"A", u"t", ptMain, 5);
  Task(u"A", u"t", ptMain, 6);
  Task(u"A", u"", ptMain, 3);
  Task(u"B", u"t", ptMain, 1);
  struct TCase {
    const char16_t* context;
    const char16_t* task;
    TNxThreadPoolTypes types;
    Integer expected;
  } const cases[] = {
      {u"A", u"t", {}, 2},
      {u"A", u"t", {ptMain}, 1},
      {u"A", u"t", {ptExecuting}, 1},
      {u"A", u"t", {ptMain, ptExecuting}, 2},
      {u"A", u"", {}, 1},  // an empty identification matches only empty ones
      {u"A", u"T", {}, 0},
      {u"B", u"t", {}, 1},
      {u"unknown", u"t", {}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.context, c.context + std::char_traits<char16_t>::length(c.context)));
    EXPECT_EQ(fAce->GetNotCanceledTasksCount(c.context, c.task, c.types), c.expected);
  }
  for (auto& t : fTasks) EXPECT_EQ(dynamic_cast<TFakeTask*>(t.get())->fStarts, 1);
  fAce->Remove(fTasks[0]);
  EXPECT_EQ(fAce->GetNotCanceledTasksCount(u"A", u"t", {}), 1);
}

TEST_F(ThreadPoolACeTest, ClearTasksCancelsMatchingCancellableTasks) {
  auto a1 = Task(u"A", u"x", ptMain, 1);
  auto a2 = Task(u"A", u"y", ptExecuting, 2);
  auto a3 = Task(u"A", u"x", ptMain, 3);
  auto b1 = Task(u"B", u"y", ptMain, 1);
  fAce->ClearTasks(u"A", u"x", {});
  EXPECT_EQ(a1->fCancels, 1);
  EXPECT_EQ(a2->fCancels, 0);
  EXPECT_EQ(a3->fCancels, 0);  // status 3 cannot be cancelled
  EXPECT_EQ(b1->fCancels, 0);
  // A blank context ignores the task identification and cancels in every context.
  fAce->ClearTasks(u"  ", u"nothing", {ptMain});
  EXPECT_EQ(a1->fCancels, 2);
  EXPECT_EQ(a2->fCancels, 0);
  EXPECT_EQ(b1->fCancels, 1);
  // The shut-down cancels every cancellable task once; a second one does nothing.
  fAce->ShutDown();
  EXPECT_EQ(a1->fCancels, 3);
  EXPECT_EQ(a2->fCancels, 1);
  EXPECT_EQ(b1->fCancels, 2);
  fAce->ShutDown();
  fAce->ClearTasks(u"", u"", {});
  EXPECT_EQ(a1->fCancels, 3);
  EXPECT_EQ(fAce->GetNotCanceledTasksCount(u"A", u"x", {}), 0);
}

// Random tasks, removals, counts and cancellations compared with a model of the task lists
// per context: a count takes the tasks of the context whose type is in the set (any type
// for an empty set), whose identification is exactly the one asked and whose status is
// neither 5 nor 6; a cancellation reaches tasks of status 1 or 2 whose identification
// matches (any for an empty one); a blank context (empty or white space only) cancels in
// every context with an empty identification. Removed tasks no longer count.
TEST_F(ThreadPoolACeTest, RandomTasksFollowTheListModel) {
  const String contexts[] = {u"A", u"a", u"", u" ", u"\t", u"Ú"};
  const String ids[] = {u"", u"x", u"X", u"y"};
  const TNxThreadPoolTypes typeSets[] = {{}, {ptMain}, {ptExecuting}, {ptMain, ptExecuting}};
  auto isBlank = [](const String& s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t'; });
  };
  std::mt19937 rnd(4122);
  std::vector<TIntfPtr<TFakeTask>> live;
  std::vector<int> cancels;  // expected cancellations, by task
  std::vector<TIntfPtr<TFakeTask>> all;
  for (int step = 0; step < 2000; ++step) {
    const String& context = contexts[rnd() % std::size(contexts)];
    const String& id = ids[rnd() % std::size(ids)];
    const TNxThreadPoolTypes types = typeSets[rnd() % std::size(typeSets)];
    switch (rnd() % 5) {
      case 0:
        if (live.size() < 60) {
          live.push_back(Task(context, id, rnd() % 2 ? ptMain : ptExecuting, Integer(rnd() % 8)));
          all.push_back(live.back());
          cancels.push_back(0);
        }
        break;
      case 1:
        if (!live.empty()) {
          const size_t k = rnd() % live.size();
          fAce->Remove(TIntfPtr<ITask>(static_cast<ITask*>(live[k].get())));
          live.erase(live.begin() + std::ptrdiff_t(k));
        }
        break;
      case 2: {
        Integer want = 0;
        for (const auto& t : live)
          if (t->fContext == context && (types.Empty() || types.Contains(t->fType)) && t->fTask == id &&
              t->fStatus != 5 && t->fStatus != 6)
            ++want;
        ASSERT_EQ(fAce->GetNotCanceledTasksCount(context, id, types), want) << step;
        break;
      }
      default: {
        fAce->ClearTasks(context, id, types);
        for (size_t i = 0; i < all.size(); ++i) {
          const auto& t = all[i];
          if (std::find(live.begin(), live.end(), t) == live.end()) continue;
          const bool inContext = isBlank(context) || t->fContext == context;
          const String& asked = isBlank(context) ? String() : id;
          if (inContext && (types.Empty() || types.Contains(t->fType)) && (asked.empty() || asked == t->fTask) &&
              (t->fStatus == 1 || t->fStatus == 2))
            ++cancels[i];
        }
        for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i]->fCancels, cancels[i]) << step << " task " << i;
        break;
      }
    }
  }
}

}  // namespace

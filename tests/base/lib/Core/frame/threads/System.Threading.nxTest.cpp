// The thread pool, its work-stealing queues, the queue registry and the work-item cache.
// No test waits on a clock: the pool's idle and retirement waits run on a pinned tick
// counter, and the tests wait for states the pool reaches (with a generous safety limit
// that only a broken pool ever meets).
#include "base/lib/Core/frame/threads/System.Threading.nx.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/PinnedClock.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/threads/iThreadPoolConfigACe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

// Waits until APredicate holds; False when it still does not after the safety limit.
template <class P>
bool Eventually(P APredicate) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!APredicate()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A gate work items wait at until the test opens it.
class TGate {
 public:
  void Open() {
    std::lock_guard<std::mutex> g(fLock);
    fOpen = true;
    fCond.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> g(fLock);
    fCond.wait(g, [this] { return fOpen; });
  }
  // Opens the gate when it goes out of scope. Declared after the pool (the gate before it),
  // it lets a waiting item through before the pool joins its workers, also when an
  // assertion ends the test early; the gate itself outlives every item.
  struct TOpenAtExit {
    TGate& Gate;
    ~TOpenAtExit() { Gate.Open(); }
  };

 private:
  std::mutex fLock;
  std::condition_variable fCond;
  bool fOpen = false;
};

// Items of the queue tests: counted references to numbered objects.
class TNumber : public TInterfacedObject {
 public:
  explicit TNumber(int AValue) : Value(AValue) {}
  int Value;
};
using TNumberPtr = TIntfPtr<IInterface>;
TNumberPtr Num(int AValue) { return TNumberPtr(static_cast<IInterface*>(NxCreate<TNumber>(AValue))); }
int ValueOf(const TNumberPtr& AItem) { return dynamic_cast<TNumber*>(AItem.get())->Value; }

std::vector<int> DrainBySteal(TWorkStealingQueue<TNumberPtr>& AQueue) {
  std::vector<int> r;
  TNumberPtr item;
  while (AQueue.TrySteal(item, 0)) r.push_back(ValueOf(item));
  return r;
}

// --- work-stealing queue

TEST(WorkStealingQueueTest, ThirtyOneItemsFillANewQueueAndTheNextDoublesItKeepingTheOrder) {
  TWorkStealingQueue<TNumberPtr> q;
  for (int i = 1; i <= 31; ++i) q.LocalPush(Num(i));
  EXPECT_EQ(q.Capacity(), 32);
  q.LocalPush(Num(32));
  EXPECT_EQ(q.Capacity(), 64);
  EXPECT_EQ(q.Count(), 32);
  std::vector<int> expected;
  for (int i = 1; i <= 32; ++i) expected.push_back(i);
  EXPECT_EQ(DrainBySteal(q), expected);
}

TEST(WorkStealingQueueTest, OwnerTakesNewestAndStealersOldest) {
  TWorkStealingQueue<TNumberPtr> q;
  for (int i = 1; i <= 4; ++i) q.LocalPush(Num(i));
  TNumberPtr item;
  ASSERT_TRUE(q.LocalPop(item));
  EXPECT_EQ(ValueOf(item), 4);
  ASSERT_TRUE(q.TrySteal(item, 0));
  EXPECT_EQ(ValueOf(item), 1);
  EXPECT_EQ(q.Count(), 2);
}

TEST(WorkStealingQueueTest, RemovalLeavesAHoleThatPopAndStealSkip) {
  struct TCase {
    const char* name;
    int removed;           // value removed (of 1..5)
    bool findAndRemove;    // LocalFindAndRemove instead of Remove
    int countAfter;        // Count right after the removal (holes count)
    std::vector<int> pops; // what LocalPop gives afterwards, newest first
  };
  const TCase cases[] = {
      {"middle", 3, false, 5, {5, 4, 2, 1}},
      {"middle by owner", 2, true, 5, {5, 4, 3, 1}},
      {"newest", 5, false, 4, {4, 3, 2, 1}},
      {"newest by owner", 5, true, 4, {4, 3, 2, 1}},
      {"oldest", 1, false, 4, {5, 4, 3, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWorkStealingQueue<TNumberPtr> q;
    std::vector<TNumberPtr> items;
    for (int i = 1; i <= 5; ++i) {
      items.push_back(Num(i));
      q.LocalPush(items.back());
    }
    const TNumberPtr& victim = items[size_t(c.removed - 1)];
    EXPECT_TRUE(c.findAndRemove ? q.LocalFindAndRemove(victim) : q.Remove(victim));
    EXPECT_EQ(q.Count(), c.countAfter);
    EXPECT_FALSE(q.Remove(victim));
    std::vector<int> pops;
    TNumberPtr item;
    while (q.LocalPop(item)) pops.push_back(ValueOf(item));
    EXPECT_EQ(pops, c.pops);
    EXPECT_EQ(q.Count(), 0);
  }
}

TEST(WorkStealingQueueTest, StealSkipsAHoleAndAnEmptyQueueStaysIntact) {
  TWorkStealingQueue<TNumberPtr> q;
  TNumberPtr item;
  EXPECT_FALSE(q.TrySteal(item, 0));
  EXPECT_FALSE(q.LocalPop(item));
  EXPECT_EQ(q.Count(), 0);
  std::vector<TNumberPtr> items = {Num(1), Num(2), Num(3)};
  for (auto& i : items) q.LocalPush(i);
  ASSERT_TRUE(q.Remove(items[1]));
  EXPECT_EQ(DrainBySteal(q), (std::vector<int>{1, 3}));
  EXPECT_FALSE(q.TrySteal(item, 0));
  EXPECT_EQ(q.Count(), 0);
  q.LocalPush(Num(9));
  EXPECT_EQ(DrainBySteal(q), (std::vector<int>{9}));
}

// --- sparse array

// Random owner pushes and pops, steals and removals compared with a model of the queue's
// slots from head to tail (a removed middle item leaves a hole that Count still counts and
// that pops and steals skip; a removal at either end moves that end). The ring doubles when
// a push finds capacity - 1 items; items are compared as references, so two equal numbers
// are different items.
TEST(WorkStealingQueueTest, RandomOperationsFollowTheSlotModel) {
  std::mt19937 rnd(4121);
  for (int round = 0; round < 150; ++round) {
    TWorkStealingQueue<TNumberPtr> q;
    std::vector<TNumberPtr> pool;
    for (int i = 0; i < 12; ++i) pool.push_back(Num(i % 6));  // pairs of equal numbers
    std::deque<int> slots;  // pool index, -1 for a hole
    Integer capacity = 32;
    auto removeFrom = [&](Integer from, int item) {
      for (Integer i = from; i >= 0; --i) {
        if (slots[size_t(i)] != item) continue;
        if (i == Integer(slots.size()) - 1)
          slots.pop_back();
        else if (i == 0)
          slots.pop_front();
        else
          slots[size_t(i)] = -1;
        return true;
      }
      return false;
    };
    const int steps = round % 10 == 0 ? 400 : 80;
    for (int step = 0; step < steps; ++step) {
      const unsigned op = rnd() % 10;
      const int pick = int(rnd() % pool.size());
      TNumberPtr got;
      if (op < 4 || (round % 10 == 0 && op < 7)) {
        if (Integer(slots.size()) >= capacity - 1) capacity *= 2;
        slots.push_back(pick);
        q.LocalPush(pool[size_t(pick)]);
      } else if (op < 6) {
        int want = -1;
        while (!slots.empty() && want < 0) {
          want = slots.back();
          slots.pop_back();
        }
        const bool took = q.LocalPop(got);
        ASSERT_EQ(took, want >= 0) << round << "/" << step;
        if (took) ASSERT_EQ(got.get(), pool[size_t(want)].get()) << round << "/" << step;
      } else if (op < 8) {
        int want = -1;
        while (!slots.empty() && want < 0) {
          want = slots.front();
          slots.pop_front();
        }
        const bool took = q.TrySteal(got, 0);
        ASSERT_EQ(took, want >= 0) << round << "/" << step;
        if (took) ASSERT_EQ(got.get(), pool[size_t(want)].get()) << round << "/" << step;
      } else if (op == 8) {
        const bool want = removeFrom(Integer(slots.size()) - 1, pick);
        ASSERT_EQ(q.Remove(pool[size_t(pick)]), want) << round << "/" << step;
      } else {
        bool want = false;
        if (!slots.empty() && slots.back() == pick) {
          slots.pop_back();
          want = true;
        } else if (!slots.empty()) {
          want = removeFrom(Integer(slots.size()) - 2, pick);
        }
        ASSERT_EQ(q.LocalFindAndRemove(pool[size_t(pick)]), want) << round << "/" << step;
      }
      ASSERT_EQ(q.Count(), Integer(slots.size())) << round << "/" << step;
      ASSERT_EQ(q.Capacity(), capacity) << round << "/" << step;
    }
  }
}

// Random additions and removals compared with a model array: an addition takes the first
// empty slot, or doubles the array and takes the old length; a removal empties the first
// slot holding the item.
TEST(SparseArrayTest, RandomAdditionsAndRemovalsFollowTheArrayModel) {
  std::mt19937 rnd(41211);
  int items[16];
  for (Integer initial : {INT_MIN, -1, 0, 1, 3}) {
    TSparseArray<int> a(initial);
    std::vector<int*> model(size_t(initial < 1 ? 1 : initial), nullptr);
    for (int step = 0; step < 400; ++step) {
      int* item = &items[rnd() % std::size(items)];
      if (rnd() % 3) {
        auto empty = std::find(model.begin(), model.end(), nullptr);
        Integer want;
        if (empty != model.end()) {
          want = Integer(empty - model.begin());
          *empty = item;
        } else {
          want = Integer(model.size());
          model.resize(model.size() * 2, nullptr);
          model[size_t(want)] = item;
        }
        ASSERT_EQ(a.Add(item), want) << initial << "/" << step;
      } else {
        auto held = std::find(model.begin(), model.end(), item);
        if (held != model.end()) *held = nullptr;
        a.Remove(item);
      }
      a.Lock();
      const std::vector<int*> seen = a.Items();
      a.Unlock();
      ASSERT_EQ(seen, model) << initial << "/" << step;
    }
  }
}

TEST(SparseArrayTest, GrowsByDoublingAndReusesEmptySlots) {
  TSparseArray<int> a(0);
  EXPECT_EQ(a.Length(), 1u);
  int x = 1, y = 2, z = 3, w = 4;
  EXPECT_EQ(a.Add(&x), 0);
  EXPECT_EQ(a.Add(&y), 1);
  EXPECT_EQ(a.Length(), 2u);
  EXPECT_EQ(a.Add(&z), 2);
  EXPECT_EQ(a.Length(), 4u);
  a.Remove(&y);
  EXPECT_EQ(a.Add(&w), 1);
  EXPECT_EQ(a.Length(), 4u);
}

// --- object cache

struct TCachedThing {
  int Payload[4];
};
struct TOtherThing {
  int Payload[4];
};

TEST(ObjectCacheTest, KeepsAtMostFiftyOneBlocksOfItsOwnClass) {
  TObjectCache cache(typeid(TCachedThing), sizeof(TCachedThing));
  EXPECT_EQ(cache.Remove(), nullptr);
  void* foreign = TObjectCache::AllocateBlock(sizeof(TOtherThing));
  EXPECT_FALSE(cache.Insert(foreign, typeid(TOtherThing)));
  TObjectCache::FreeBlock(foreign);
  std::vector<void*> blocks;
  for (int i = 0; i < 52; ++i) blocks.push_back(TObjectCache::AllocateBlock(sizeof(TCachedThing)));
  for (int i = 0; i < 51; ++i) EXPECT_TRUE(cache.Insert(blocks[size_t(i)], typeid(TCachedThing))) << i;
  EXPECT_FALSE(cache.Insert(blocks[51], typeid(TCachedThing)));  // the 52nd is released by its owner
  TObjectCache::FreeBlock(blocks[51]);
  EXPECT_EQ(cache.Count(), 51);
  // Last in, first out; every block comes back once.
  EXPECT_EQ(cache.Remove(), blocks[50]);
  EXPECT_TRUE(cache.Insert(blocks[50], typeid(TCachedThing)));
  std::vector<void*> out;
  while (void* b = cache.Remove()) out.push_back(b);
  EXPECT_EQ(out.size(), 51u);
  std::sort(out.begin(), out.end());
  std::vector<void*> in(blocks.begin(), blocks.begin() + 51);
  std::sort(in.begin(), in.end());
  EXPECT_EQ(out, in);
  for (void* b : out) TObjectCache::FreeBlock(b);
}

TEST(ObjectCacheTest, ConcurrentInsertsAndRemovesLoseNoBlock) {
  TObjectCache cache(typeid(TCachedThing), sizeof(TCachedThing));
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        void* b = cache.Remove();
        if (!b) b = TObjectCache::AllocateBlock(sizeof(TCachedThing));
        static_cast<TCachedThing*>(b)->Payload[0] = i;  // the block is ours alone now
        if (!cache.Insert(b, typeid(TCachedThing))) TObjectCache::FreeBlock(b);
      }
    });
  for (auto& t : threads) t.join();
  int n = 0;
  while (void* b = cache.Remove()) {
    TObjectCache::FreeBlock(b);
    ++n;
  }
  EXPECT_LE(n, 51 + 4);
  EXPECT_EQ(failures.load(), 0);
}

// --- the pool

class TProcessorCountGuard {
 public:
  explicit TProcessorCountGuard(Integer ACount) { TThreadPool::SetProcessorCountForLimits(ACount); }
  ~TProcessorCountGuard() { TThreadPool::SetProcessorCountForLimits(0); }
};

TEST(ThreadPoolTest, LimitsFollowTheProcessorCount) {
  struct TCase {
    Integer processors, min, max;
  } const cases[] = {{1, 2, 2}, {4, 2, 8}, {7, 2, 14}, {8, 2, 16}, {16, 4, 32}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.processors);
    TProcessorCountGuard guard(c.processors);
    TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
    EXPECT_EQ(pool->MinWorkerThreads(), c.min);
    EXPECT_EQ(pool->MaxWorkerThreads(), c.max);
    EXPECT_EQ(pool->WorkerThreadCount(), 0);
    EXPECT_FALSE(pool->MonitorThreadCreated());
  }
}

TEST(ThreadPoolTest, SettersRefuseValuesOutOfRange) {
  TProcessorCountGuard guard(4);
  TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
  for (Integer refused : {-1, INT_MIN}) {
    EXPECT_FALSE(pool->SetMinWorkerThreads(refused));
    EXPECT_FALSE(pool->SetMaxWorkerThreads(refused));
  }
  EXPECT_FALSE(pool->SetMaxWorkerThreads(0));
  EXPECT_EQ(pool->MinWorkerThreads(), 2);
  EXPECT_EQ(pool->MaxWorkerThreads(), 8);
  EXPECT_TRUE(pool->SetMaxWorkerThreads(INT_MAX));
  EXPECT_EQ(pool->MaxWorkerThreads(), INT_MAX);
  EXPECT_TRUE(pool->SetMinWorkerThreads(0));
  EXPECT_TRUE(pool->SetMaxWorkerThreads(1));
  EXPECT_EQ(pool->MinWorkerThreads(), 0);
  EXPECT_EQ(pool->MaxWorkerThreads(), 1);
  // Without a minimum the first item still gets its one worker.
  std::atomic<int> ran{0};
  pool->QueueWorkItem([&] { ++ran; });
  EXPECT_EQ(pool->WorkerThreadCount(), 1);
  ASSERT_TRUE(Eventually([&] { return ran.load() == 1; }));
}

TEST(ThreadPoolTest, FirstItemStartsTheMinimumOfWorkersAndTheMonitor) {
  TProcessorCountGuard guard(4);
  TGate gate;
  std::atomic<int> ran{0};
  TObject* seen = nullptr;
  TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
  TGate::TOpenAtExit openAtExit{gate};
  pool->QueueWorkItem([&] {
    gate.Pass();
    ++ran;
  });
  EXPECT_EQ(pool->WorkerThreadCount(), 2);
  EXPECT_TRUE(pool->MonitorThreadCreated());
  TObject* sender = pool.get();
  pool->QueueWorkItem(sender, [&](TObject* ASender) {
    seen = ASender;
    ++ran;
  });
  gate.Open();
  ASSERT_TRUE(Eventually([&] { return ran.load() == 2; }));
  EXPECT_EQ(seen, sender);
}

TEST(ThreadPoolTest, ItemsSharingAControlFlagRunOnlyOnce) {
  TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
  auto flag = TThreadPool::NewControlFlag();
  EXPECT_EQ(flag->GetFlagValue(), -1);
  std::atomic<int> ran{0};
  for (int i = 0; i < 5; ++i) pool->QueueWorkItem([&] { ++ran; }, flag);
  ASSERT_TRUE(Eventually([&] { return flag->GetFlagValue() == 4; }));
  ASSERT_TRUE(Eventually([&] { return pool->QueuedRequestCount() == 0; }));
  EXPECT_EQ(ran.load(), 1);
}

TEST(ThreadPoolTest, FreeingThePoolRunsEveryQueuedItemFirst) {
  TProcessorCountGuard guard(4);
  std::atomic<int> ran{0};
  TGate gate;
  {
    TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
    pool->SetMinWorkerThreads(1);
    pool->SetMaxWorkerThreads(1);
    pool->QueueWorkItem([&] { gate.Pass(); });
    for (int i = 0; i < 100; ++i) pool->QueueWorkItem([&] { ++ran; });
    EXPECT_TRUE(Eventually([&] { return pool->QueuedRequestCount() == 100; }));
    gate.Open();
  }
  EXPECT_EQ(ran.load(), 100);
}

TEST(ThreadPoolTest, AFailingItemIsReportedAndTheWorkerGoesOn) {
  TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
  pool->SetMinWorkerThreads(1);
  pool->SetMaxWorkerThreads(1);
  std::atomic<int> ran{0};
  pool->QueueWorkItem([] { throw Exception(u"work item failed"); });
  pool->QueueWorkItem([] { throw 42; });
  pool->QueueWorkItem([&] { ++ran; });
  ASSERT_TRUE(Eventually([&] { return ran.load() == 1; }));
  EXPECT_EQ(pool->WorkerThreadCount(), 1);
}

TEST(ThreadPoolTest, ItemsQueuedByAWorkerGoToItsLocalQueueAndRun) {
  TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
  std::atomic<int> ran{0};
  pool->QueueWorkItem([&] {
    for (int i = 0; i < 50; ++i) pool->QueueWorkItem([&] { ++ran; });
  });
  ASSERT_TRUE(Eventually([&] { return ran.load() == 50; }));
  ASSERT_TRUE(Eventually([&] { return pool->QueuedRequestCount() == 0; }));
}

// Eight producers, each a work item of the pool, queue 10,000 items onto their local
// queues; the other workers steal. Every item runs exactly once.
TEST(ThreadPoolTest, StressEightProducersTenThousandItemsEachRunExactlyOnce) {
  constexpr int kProducers = 8, kItems = 10000;
  std::vector<std::atomic<int>> runs(size_t(kProducers * kItems));
  std::atomic<int> done{0};
  TGate gate;
  {
    TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
    pool->SetMinWorkerThreads(12);
    pool->SetMaxWorkerThreads(12);
    TGate::TOpenAtExit openAtExit{gate};
    for (int p = 0; p < kProducers; ++p)
      pool->QueueWorkItem([&, p] {
        gate.Pass();
        for (int i = 0; i < kItems; ++i) {
          size_t slot = size_t(p * kItems + i);
          pool->QueueWorkItem([&, slot] {
            runs[slot].fetch_add(1);
            done.fetch_add(1);
          });
        }
      });
    gate.Open();
    ASSERT_TRUE(Eventually([&] { return done.load() == kProducers * kItems; }));
    EXPECT_GT(pool->StealCount(), 0u);
    ASSERT_TRUE(Eventually([&] { return pool->QueuedRequestCount() == 0; }));
  }
  int wrong = 0;
  for (auto& r : runs) wrong += r.load() != 1;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(done.load(), kProducers * kItems);
}

// Retirement on a pinned tick counter: a worker idle for 40 s waits again while it is
// younger than the maximum age (300 s without settings), then retires; a retired
// worker is woken by new work, and one that is not woken within its retirement wait
// leaves.
TEST(ThreadPoolTest, IdleWorkersRetireAndLeaveOnTheTickCounter) {
  TPinnedTicks ticks(10'000'000);
  TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
  ASSERT_EQ(pool->ThreadMaxAgeMs(), 300000u);
  pool->SetMinWorkerThreads(1);
  pool->SetMaxWorkerThreads(1);
  std::atomic<int> ran{0};
  pool->QueueWorkItem([&] { ++ran; });
  ASSERT_TRUE(Eventually([&] { return ran.load() == 1 && pool->IdleWorkerThreadCount() == 1; }));
  // Young: several idle waits pass, the worker stays.
  for (int i = 0; i < 7; ++i) {
    ticks.Advance(40'001);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(pool->WorkerThreadCount(), 1);
  EXPECT_EQ(pool->RetiredWorkerThreadCount(), 0);
  // Past the maximum age it retires at the end of an idle wait.
  ASSERT_TRUE(Eventually([&] {
    if (pool->RetiredWorkerThreadCount() == 1) return true;
    ticks.Advance(1'000);
    return false;
  }));
  // New work wakes the retired worker instead of starting another.
  pool->QueueWorkItem([&] { ++ran; });
  ASSERT_TRUE(Eventually([&] { return ran.load() == 2; }));
  EXPECT_EQ(pool->WorkerThreadCount(), 1);
  // The wake was taken: its next retirement ends in leaving.
  ASSERT_TRUE(Eventually([&] {
    if (pool->WorkerThreadCount() == 0) return true;
    ticks.Advance(1'000);
    return false;
  }));
  EXPECT_EQ(pool->IdleWorkerThreadCount(), 0);
  EXPECT_EQ(pool->RetiredWorkerThreadCount(), 0);
  // A pool without workers starts one again.
  pool->QueueWorkItem([&] { ++ran; });
  ASSERT_TRUE(Eventually([&] { return ran.load() == 3; }));
}

TEST(ThreadPoolTest, ANeverUsedWorkerRetiresAtItsFirstIdleTimeout) {
  TPinnedTicks ticks(10'000'000);
  TGate gate;
  TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
  TGate::TOpenAtExit openAtExit{gate};
  pool->SetMinWorkerThreads(2);
  pool->SetMaxWorkerThreads(2);
  pool->QueueWorkItem([&] { gate.Pass(); });
  ASSERT_EQ(pool->WorkerThreadCount(), 2);
  // One worker blocks at the gate; the other has never run an item.
  ASSERT_TRUE(Eventually([&] { return pool->IdleWorkerThreadCount() == 1; }));
  const UInt64 start = ticks.Now();
  EXPECT_TRUE(Eventually([&] {
    if (pool->RetiredWorkerThreadCount() == 1) return true;
    ticks.Advance(500);
    return false;
  }));
  // One idle wait of 40 s, not the maximum age of 300 s.
  EXPECT_LT(ticks.Now() - start, 80'000u);
}



// The settings of the root context give a worker its maximum age at each idle check,
// also when they come after the pool was made (the default pool is made when the unit
// starts, before any context).
class TSettableThreadPoolConfig : public TInterfaced<TNxApplicationContextExtension, INxThreadPoolConfigACe> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  Cardinal GetThreadMaxAge() override { return fMaxAge.load(); }
  Integer GetThreadExecutingCount() override { return 1; }
  Integer GetThreadMainCount() override { return 1; }
  std::atomic<Cardinal> fMaxAge{300};
};

TEST(ThreadPoolTest, TheMaximumAgeIsReadFromTheRootContextAtEachCheck) {
  TPinnedTicks ticks(10'000'000);
  TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
  ASSERT_EQ(pool->ThreadMaxAgeMs(), 300000u);
  auto root = IntfCast<INxApplicationContextInternals>(RootAppContext());
  ASSERT_FALSE(TryGetExtension<INxThreadPoolConfigACe>(RootAppContext()));
  auto* config = NxCreate<TSettableThreadPoolConfig>();
  root->RegisterExtension(INxThreadPoolConfigACe::IID, TIntfPtr<IInterface>(static_cast<INxThreadPoolConfigACe*>(config)));
  struct TUnregister {
    TIntfPtr<INxApplicationContextInternals> fRoot;
    ~TUnregister() { fRoot->UnregisterExtension(INxThreadPoolConfigACe::IID, false); }
  } unregister{root};
  config->fMaxAge = 50;
  EXPECT_EQ(pool->ThreadMaxAgeMs(), 50000u);
  pool->SetMinWorkerThreads(1);
  pool->SetMaxWorkerThreads(1);
  std::atomic<int> ran{0};
  pool->QueueWorkItem([&] { ++ran; });
  ASSERT_TRUE(Eventually([&] { return ran.load() == 1 && pool->IdleWorkerThreadCount() == 1; }));
  // Two idle waits of 40 s pass 50 s: the worker retires (and, not woken, leaves) long
  // before 300 s.
  const UInt64 start = ticks.Now();
  auto retired = [&] { return pool->RetiredWorkerThreadCount() == 1 || pool->WorkerThreadCount() == 0; };
  EXPECT_TRUE(Eventually([&] {
    if (retired() || ticks.Now() - start > 250'000) return true;
    ticks.Advance(500);
    return false;
  }));
  EXPECT_TRUE(retired());
  EXPECT_LT(ticks.Now() - start, 250'000u);
}

// Growing starts workers up to the minimum (the limits are not compared, so a minimum
// above the maximum wins) and, past the minimum, never beyond the maximum.
TEST(ThreadPoolTest, GrowthFillsTheMinimumAndStopsAtTheMaximum) {
  TProcessorCountGuard guard(4);
  struct TCase {
    Integer min, max, workers;
  } const cases[] = {{3, 8, 3}, {5, 2, 5}, {0, 1, 1}, {1, 1, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "min " << c.min << " max " << c.max);
    TGate gate;
    std::atomic<int> ran{0};
    TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
    TGate::TOpenAtExit openAtExit{gate};
    ASSERT_TRUE(pool->SetMaxWorkerThreads(c.max));
    ASSERT_TRUE(pool->SetMinWorkerThreads(c.min));
    pool->QueueWorkItem([&] {
      gate.Pass();
      ++ran;
    });
    EXPECT_EQ(pool->WorkerThreadCount(), c.workers);
    if (c.workers == c.max) {
      // Every worker busy or waiting and the pool full: new work waits in the queue.
      ASSERT_TRUE(Eventually([&] { return pool->QueuedRequestCount() == 0; }));
      pool->QueueWorkItem([&] { ++ran; });
      pool->QueueWorkItem([&] { ++ran; });
      EXPECT_EQ(pool->WorkerThreadCount(), c.workers);
    }
    gate.Open();
    ASSERT_TRUE(Eventually([&] { return ran.load() == (c.workers == c.max ? 3 : 1); }));
  }
}

// Only a worker of the same pool queues onto its local queue: an item a worker of another
// pool queues goes to this pool's global queue and runs while that worker is still busy.
TEST(ThreadPoolTest, AWorkerOfAnotherPoolQueuesIntoTheGlobalQueue) {
  TProcessorCountGuard guard(4);
  TGate gate;
  std::atomic<int> ranInB{0};
  TOwnedPtr<TThreadPool> b(NxCreate<TThreadPool>());
  TOwnedPtr<TThreadPool> a(NxCreate<TThreadPool>());
  TGate::TOpenAtExit openAtExit{gate};
  for (TThreadPool* pool : {a.get(), b.get()}) {
    pool->SetMinWorkerThreads(1);
    pool->SetMaxWorkerThreads(1);
  }
  a->QueueWorkItem([&] {
    b->QueueWorkItem([&] { ++ranInB; });
    gate.Pass();
  });
  EXPECT_TRUE(Eventually([&] { return ranInB.load() == 1; }));
  gate.Open();
}

TEST(ThreadPoolTest, DefaultPoolIsOneObject) {
  TThreadPool* pool = TThreadPool::Default();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(TThreadPool::Default(), pool);
  std::atomic<int> ran{0};
  pool->QueueWorkItem([&] { ++ran; });
  ASSERT_TRUE(Eventually([&] { return ran.load() == 1; }));
}

}  // namespace

// The thread pool: throughput of small work items queued from one thread, against a
// plain queue served by one std::thread per processor (a mutex, a condition variable
// and a deque of std::function). Both pools are made once with as many workers as
// processors; each iteration queues the same items and waits until all have run. The
// "ratio" counter is our wall time over the plain queue's, over all measured
// iterations (after the warm-up).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/lib/Core/frame/threads/System.Threading.nx.h"
#include "bench/BenchSupport.h"
#include "platform/runtime/OwnedPtr.h"

namespace {

constexpr int kItems = 100000;

// A little work per item, the same on both sides.
void Work(std::atomic<int>& ADone) {
  unsigned x = 1;
  for (int i = 0; i < 50; ++i) x = x * 1103515245u + 12345u;
  benchmark::DoNotOptimize(x);
  ADone.fetch_add(1, std::memory_order_release);
}

void WaitFor(std::atomic<int>& ADone, int ACount) {
  while (ADone.load(std::memory_order_acquire) < ACount) std::this_thread::yield();
}

class TPlainQueue {
 public:
  explicit TPlainQueue(unsigned AThreads) {
    for (unsigned i = 0; i < AThreads; ++i)
      fThreads.emplace_back([this] {
        for (;;) {
          std::function<void()> item;
          {
            std::unique_lock<std::mutex> g(fLock);
            fCond.wait(g, [this] { return fStop || !fItems.empty(); });
            if (fItems.empty()) return;
            item = std::move(fItems.front());
            fItems.pop_front();
          }
          item();
        }
      });
  }
  ~TPlainQueue() {
    {
      std::lock_guard<std::mutex> g(fLock);
      fStop = true;
    }
    fCond.notify_all();
    for (auto& t : fThreads) t.join();
  }
  void Queue(std::function<void()> AItem) {
    {
      std::lock_guard<std::mutex> g(fLock);
      fItems.push_back(std::move(AItem));
    }
    fCond.notify_one();
  }

 private:
  std::mutex fLock;
  std::condition_variable fCond;
  std::deque<std::function<void()>> fItems;
  bool fStop = false;
  std::vector<std::thread> fThreads;
};

void RunOurs(TThreadPool& APool, std::atomic<int>& ADone) {
  ADone.store(0);
  for (int i = 0; i < kItems; ++i) APool.QueueWorkItem([&ADone] { Work(ADone); });
  WaitFor(ADone, kItems);
}

void RunPlain(TPlainQueue& AQueue, std::atomic<int>& ADone) {
  ADone.store(0);
  for (int i = 0; i < kItems; ++i) AQueue.Queue([&ADone] { Work(ADone); });
  WaitFor(ADone, kItems);
}

void BM_ThreadPoolThroughput(benchmark::State& state) {
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  ThreadPoolUnitInitialization();  // the work-item cache
  TOwnedPtr<TThreadPool> pool(NxCreate<TThreadPool>());
  pool->SetMaxWorkerThreads(Integer(cores));
  pool->SetMinWorkerThreads(Integer(cores));
  TPlainQueue plain(cores);
  std::atomic<int> done{0};
  RunOurs(*pool, done);
  RunPlain(plain, done);
  using Clock = std::chrono::steady_clock;
  double ours = 0, theirs = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double tOurs = 0, tPlain = 0;
    for (int side = 0; side < 2; ++side) {
      const bool runOurs = (side == 0) == oursFirst;
      const auto t0 = Clock::now();
      if (runOurs)
        RunOurs(*pool, done);
      else
        RunPlain(plain, done);
      (runOurs ? tOurs : tPlain) = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    oursFirst = !oursFirst;
    ours += tOurs;
    theirs += tPlain;
    state.SetIterationTime(tOurs);
  }
  state.counters["plain_s"] = theirs;
  state.counters["ours_s"] = ours;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.SetItemsProcessed(state.iterations() * kItems);
}

BENCHMARK(BM_ThreadPoolThroughput)->UseManualTime()->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);

int Register() {
  nx_bench::AddRatio({"thread pool", "100,000 small items / one std::thread per processor on a plain queue",
                      nx_bench::TRatioRow::kValue, "BM_ThreadPoolThroughput/min_warmup_time:0.200/manual_time", "",
                      "ratio", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Thread pool")

/*
 * Runs queued work items on threads that the pool starts, idles, retires and joins by itself.
 * QueueItem stores an item and counts it under fQueueLock, then pulses a waiting worker or grows
 * the pool. WorkerExecute takes items from its own queue, the global queue or another worker's
 * queue, and runs them. The idle, retired and queued counts change under that lock, so decisions
 * about starting, waking and leaving see matching figures. A monitor thread samples the processor
 * usage for the throttle and the starvation check. Unit initialisation adds the cache that
 * recycles item memory; finalisation frees the default pool before the caches.
 */
#include "base/lib/Core/frame/threads/System.Threading.nx.h"

#include "base/lib/Core/frame/threads/iThreadPoolConfigACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/zud/runtime/Thread.Vars.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/Threads.h"

#include <cstdlib>
#include <new>

// The link of the cache's stack.
struct alignas(std::max_align_t) TObjectCache::TBlock {
  // Set by Insert and read by Remove, both under the cache's lock; it has no meaning while the
  // instance is in use.
  TBlock* Next = nullptr;
};

namespace {

// Milliseconds of one wait for a pulse; the age is checked only when it ends without one. With an
// age of 300 s and no pulses, a worker that last ran an item retires after the eighth wait, at
// about 320 s.
constexpr Cardinal kIdleWait = 40000;
// The first retirement wait in milliseconds. WaitInRetirement doubles it only while the worker's
// local queue still holds items, up to kRetirementWaitMax.
constexpr Cardinal kRetirementWait = 5000;
constexpr Cardinal kRetirementWaitMax = 300000;
constexpr Cardinal kDefaultThreadMaxAge = 300;
constexpr Integer kMaxCachedInstances = 50;  // a cache refuses once it holds more: 51 at most

// ---------------------------------------------------------------------------
// Object caches

using TBlockHeader = TObjectCache::TBlock;
// A multiple of the strictest fundamental alignment, because the header is aligned to it; an
// instance placed right behind the header is therefore aligned as well.
constexpr size_t kHeaderSize = sizeof(TBlockHeader);

// Valid only for addresses that came from AllocateBlock; other memory has no header in front of
// it.
TBlockHeader* HeaderOfInstance(void* AInstance) {
  return reinterpret_cast<TBlockHeader*>(static_cast<char*>(AInstance) - kHeaderSize);
}
void* InstanceOf(TBlockHeader* AHeader) { return reinterpret_cast<char*>(AHeader) + kHeaderSize; }

// The registry: a few classes, added at unit initialisation and read without a lock
// (an entry is complete before the count that shows it is published).
constexpr int kMaxCachedClasses = 8;
// Class points to a type_info, which lives as long as the program; Cache is owned by the entry and
// deleted in FreeAll.
struct TCacheEntry {
  const std::type_info* Class = nullptr;
  TObjectCache* Cache = nullptr;
};
TCacheEntry gCaches[kMaxCachedClasses];
std::atomic<int> gCacheCount{0};
std::mutex gCachesLock;  // serialises adding and freeing

// ---------------------------------------------------------------------------
// Limits and the default pool

std::atomic<Integer> gProcessorCountForLimits{0};
// Shared by all pools and used only in thread names, so the numbers run on across pools, starting
// at 1.
std::atomic<UInt64> gWorkerSequence{0};
std::mutex gDefaultPoolLock;
TThreadPool* gDefaultPool = nullptr;
// Stops Default from making a new pool once finalisation has taken the old one.
bool gDefaultPoolFinalized = false;

// A count of zero or less means that none was set, and the machine's own count applies.
Integer ProcessorsForLimits() {
  Integer n = gProcessorCountForLimits.load();
  return n > 0 ? n : nx_os::ProcessorCount();
}

// The maximum age of an idle worker in milliseconds, from the root context's
// thread-pool settings; without them (or when they fail) the settings' default, so the
// workers' age checks never raise.
Cardinal ReadThreadMaxAgeMs() {
  Cardinal seconds = kDefaultThreadMaxAge;
  try {
    if (auto config = TryGetExtension<INxThreadPoolConfigACe>(RootAppContext())) seconds = config->GetThreadMaxAge();
  } catch (...) {
    ReportUnraisedFailure(u"Thread pool: reading the maximum age of a worker failed", std::current_exception());
  }
  return Cardinal(UInt64(seconds) * 1000u);
}

}  // namespace

// ---------------------------------------------------------------------------
// TObjectCache

TObjectCache::TObjectCache(const std::type_info& AClass, size_t AInstanceSize)
    : fClassType(AClass), fInstanceSize(AInstanceSize) {}

// The cached blocks are bare memory whose objects were destroyed before Insert, so only the blocks
// are released here.
TObjectCache::~TObjectCache() {
  while (void* instance = Remove()) FreeBlock(instance);
}

void* TObjectCache::AllocateBlock(size_t ASize) {
  void* raw = ::operator new(kHeaderSize + ASize);
  auto* header = new (raw) TBlockHeader;
  return InstanceOf(header);
}

void TObjectCache::FreeBlock(void* AInstance) {
  TBlockHeader* header = HeaderOfInstance(AInstance);
  header->~TBlockHeader();
  ::operator delete(header);
}

namespace {
// Yields while another thread holds the flag. It is not recursive: a thread taking the same flag
// twice would spin forever.
class TSpinGuard {
 public:
  explicit TSpinGuard(std::atomic_flag& AFlag) : fFlag(AFlag) {
    while (fFlag.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  ~TSpinGuard() { fFlag.clear(std::memory_order_release); }

 private:
  std::atomic_flag& fFlag;
};
}  // namespace

bool TObjectCache::Insert(void* AInstance, const std::type_info& AClass) {
  if (AClass != fClassType) return false;
  TBlockHeader* header = HeaderOfInstance(AInstance);
  TSpinGuard g(fLock);
  // Tested before the new block is counted: with 50 kept the block still goes in and makes 51,
  // with 51 it is refused. Relaxed order is enough because the spin lock orders the changes.
  if (fCount.load(std::memory_order_relaxed) > kMaxCachedInstances) return false;
  header->Next = fTop;
  fTop = header;
  fCount.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// Hands out the block inserted last. The caller gets raw memory and must construct an object in
// it.
void* TObjectCache::Remove() {
  TSpinGuard g(fLock);
  TBlockHeader* header = fTop;
  if (!header) return nullptr;
  fTop = header->Next;
  fCount.fetch_sub(1, std::memory_order_relaxed);
  return InstanceOf(header);
}

void TObjectCaches::AddObjectCache(const std::type_info& AClass, size_t AInstanceSize) {
  std::lock_guard<std::mutex> g(gCachesLock);
  int count = gCacheCount.load();
  // A class that is already registered keeps its cache, so a repeated initialisation adds nothing.
  for (int i = 0; i < count; ++i)
    if (*gCaches[i].Class == AClass) return;
  NX_ASSERT(count < kMaxCachedClasses, u"Too many object caches");
  gCaches[count].Class = &AClass;
  gCaches[count].Cache = new TObjectCache(AClass, AInstanceSize);
  // Pairs with the acquire load in Find: a reader that sees the new count also sees the two fields
  // written above.
  gCacheCount.store(count + 1, std::memory_order_release);
}

TObjectCache* TObjectCaches::Find(const std::type_info& AClass) {
  int count = gCacheCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i)
    if (*gCaches[i].Class == AClass) return gCaches[i].Cache;
  return nullptr;
}

void TObjectCaches::FreeAll() {
  std::lock_guard<std::mutex> g(gCachesLock);
  // The count drops to 0 first, so later calls of Find return nullptr and item memory goes
  // straight to the heap. A cache pointer obtained earlier is dangling afterwards, so threads that
  // create or free items must have stopped.
  int count = gCacheCount.exchange(0);
  for (int i = 0; i < count; ++i) {
    delete gCaches[i].Cache;
    gCaches[i] = TCacheEntry();
  }
}

// ---------------------------------------------------------------------------
// Work items

void TThreadPool::TWorkerData::ExecuteWork() {
  // The event wins when both are set; with neither, the item does nothing.
  if (fWorkerEvent)
    fWorkerEvent(fSender);
  else if (fProc)
    fProc();
}

void* TThreadPool::TWorkerData::operator new(size_t ASize) {
  // The size test keeps a larger derived class away from blocks of the wrong size. Without a
  // usable cached block the memory comes from AllocateBlock, so the header is there in either case
  // and operator delete need not know the source.
  if (TObjectCache* cache = TObjectCaches::Find(typeid(TWorkerData)); cache && cache->InstanceSize() == ASize)
    if (void* instance = cache->Remove()) return instance;
  return TObjectCache::AllocateBlock(ASize);
}

void TThreadPool::TWorkerData::operator delete(void* AInstance, size_t ASize) {
  if (!AInstance) return;
  // A full or absent cache leaves the block to FreeBlock, which steps back to the header, the
  // address that was really allocated.
  if (TObjectCache* cache = TObjectCaches::Find(typeid(TWorkerData)); cache && cache->InstanceSize() == ASize)
    if (cache->Insert(AInstance, typeid(TWorkerData))) return;
  TObjectCache::FreeBlock(AInstance);
}

// ---------------------------------------------------------------------------
// TThreadPool

struct TThreadPool::TQueueWorkerThread {
  // Its address is listed in fQueues while the worker runs, so that others can steal from it; it
  // must leave that list before this record is freed.
  TWorkStealingQueue<TItemPtr> WorkQueue;
  std::thread Thread;
  // Set as the worker's last action, so a join after seeing it waits only for the thread to
  // return.
  std::atomic<bool> Finished{false};
};

namespace {
thread_local void* tCurrentWorker = nullptr;
// Checked together with tCurrentWorker: a worker that queues onto a different pool must use that
// pool's global queue, not its own local one.
thread_local TThreadPool* tCurrentWorkerPool = nullptr;
}  // namespace

Cardinal TThreadPool::ThreadMaxAgeMs() { return ReadThreadMaxAgeMs(); }

void TThreadPool::SetProcessorCountForLimits(Integer ACount) { gProcessorCountForLimits.store(ACount); }

TThreadPool::TThreadPool() {
  Integer processors = ProcessorsForLimits();
  // With 7 processors the limits are 2 and 14, with 8 they are 2 and 16, and with 32 they are 8
  // and 64.
  fMinLimitWorkerThreadCount.store(processors > 7 ? processors / 4 : 2);
  fMaxLimitWorkerThreadCount.store(processors * 2);
}

TThreadPool::~TThreadPool() {
  {
    // The flag is set under the lock so that no worker can test it, find it clear and then begin
    // its wait after the wake has passed.
    std::lock_guard<std::mutex> g(fQueueLock);
    fShutdown.store(true);
    PulseAllLocked();
    fRetireCond.notify_all();
  }
  fMonitorWait.Cancel();
  fThrottleWait.Cancel();
  {
    // The monitor goes before the workers because it can create new ones. CreateMonitorThread
    // tests fShutdown again under this lock, so a monitor is either joined here or not started.
    std::lock_guard<std::mutex> g(fMonitorLock);
    if (fMonitorThread.joinable()) fMonitorThread.join();
  }
  // Workers keep taking items while requests are queued, then leave; each is joined.
  for (;;) {
    std::unique_ptr<TQueueWorkerThread> worker;
    {
      // The record is taken out under the lock but joined outside it: a leaving worker may start a
      // replacement, which needs fThreadsLock. The replacement lands in fThreads and a later round
      // finds it.
      std::lock_guard<std::mutex> g(fThreadsLock);
      if (fThreads.empty()) break;
      worker = std::move(fThreads.back());
      fThreads.pop_back();
    }
    if (worker->Thread.joinable()) worker->Thread.join();
  }
  if (fWorkerThreadCount.load() != 0)
    ReportUnraisedFailure(u"Thread pool", std::make_exception_ptr(EThreadPool(u"Worker threads left after the pool ended")));
}

bool TThreadPool::SetMinWorkerThreads(Integer AValue) {
  // Zero is a valid minimum, while the maximum must be at least 1. A refused value leaves the
  // limit as it was, and a new limit starts no thread until work is queued or the monitor looks.
  if (AValue < 0) return false;
  fMinLimitWorkerThreadCount.exchange(AValue);
  return true;
}

bool TThreadPool::SetMaxWorkerThreads(Integer AValue) {
  if (AValue <= 0) return false;
  fMaxLimitWorkerThreadCount.exchange(AValue);
  return true;
}

TIntfPtr<TThreadPool::IControlFlag> TThreadPool::NewControlFlag() {
  return TIntfPtr<IControlFlag>(static_cast<IControlFlag*>(NxCreate<TControlFlag>()));
}

// The item keeps ASender as a plain pointer, so the sender must stay alive until the item has run.
void TThreadPool::QueueWorkItem(TObject* ASender, const TNotifyEvent& AWorkerEvent,
                                const TIntfPtr<IControlFlag>& AControlFlag) {
  QueueItem(TItemPtr(static_cast<IThreadPoolWorkItem*>(NxCreate<TWorkerData>(AControlFlag, ASender, AWorkerEvent, nullptr))),
            true);
}

void TThreadPool::QueueWorkItem(const std::function<void()>& AWorkerEvent, const TIntfPtr<IControlFlag>& AControlFlag) {
  QueueItem(TItemPtr(static_cast<IThreadPoolWorkItem*>(NxCreate<TWorkerData>(AControlFlag, nullptr, nullptr, AWorkerEvent))),
            true);
}

void TThreadPool::QueueItem(const TItemPtr& AItem, bool AAllowLocal) {
  {
    auto* worker = static_cast<TQueueWorkerThread*>(tCurrentWorker);
    bool local = AAllowLocal && worker && tCurrentWorkerPool == this;
    // The push comes before the count is raised. A thief may take and count the item first, so
    // fQueuedRequestCount can be one too low for a moment.
    if (local) worker->WorkQueue.LocalPush(AItem);
    std::lock_guard<std::mutex> g(fQueueLock);
    if (!local) fQueue.push_back(AItem);
    // The count includes the new item in the test below. With 3 idle workers, 1 of them retired, a
    // count of 2 gives a pulse, while a count of 3 calls GrowLocked.
    fQueuedRequestCount.fetch_add(1);
    // Retired workers count as idle but wait for a wake, not for a pulse.
    if (fIdleWorkerThreadCount.load() - fRetiredWorkerThreadCount.load() < fQueuedRequestCount.load())
      GrowLocked();
    else
      PulseLocked();
  }
  // Done after fQueueLock is released, because starting a monitor may have to join the previous
  // one, and queueing should not stand still meanwhile.
  if (fMonitorThreadStatus.load() == 0) CreateMonitorThread();
}

void TThreadPool::GrowLocked() {
  // Work that no waiting worker can take wakes a retired worker first.
  Integer retired = fRetiredWorkerThreadCount.load();
  // Waking takes the place of creating: one call does one or the other.
  if (retired > 0 && fIdleWorkerThreadCount.load() - retired < fQueuedRequestCount.load()) {
    WakeRetiredLocked();
    return;
  }
  Integer workers = fWorkerThreadCount.load();
  // Below the minimum a worker is created even when others are idle; from the minimum up to the
  // maximum only when requests outnumber the idle workers.
  if (!(workers < fMinLimitWorkerThreadCount.load() ||
        (fIdleWorkerThreadCount.load() < fQueuedRequestCount.load() && workers < fMaxLimitWorkerThreadCount.load())))
    return;
  while (fWorkerThreadCount.load() < fMinLimitWorkerThreadCount.load() - 1) CreateWorkerLocked();
  // The loop stops one short of the minimum and this call adds the last. With a minimum of 2, the
  // first request on an empty pool starts two workers; once the minimum is reached, each call adds
  // one.
  CreateWorkerLocked();
}

void TThreadPool::WakeRetiredLocked() {
  // One wake for one retired worker: a wake is taken by the worker it wakes.
  if (fRetireWakes < fRetiredWorkerThreadCount.load()) {
    ++fRetireWakes;
    fRetireCond.notify_one();
  }
}

void TThreadPool::PulseLocked() {
  // Pulses are capped at the number of waiters. One without a waiter can be dropped, since a busy
  // worker looks at the queues again before it waits.
  if (fPulses < fWaiters) {
    ++fPulses;
    fQueueCond.notify_one();
  }
}

void TThreadPool::PulseAllLocked() {
  fPulses = fWaiters;
  fQueueCond.notify_all();
}

bool TThreadPool::WaitForPulse(std::unique_lock<std::mutex>& ALock, Cardinal ATimeout) {
  const UInt64 deadline = GetTickCount64() + ATimeout;
  ++fWaiters;
  bool pulsed = false;
  for (;;) {
    // Counting pulses makes a spurious wake harmless: without a pulse to take, the worker waits on
    // until the deadline.
    if (fPulses > 0) {
      --fPulses;
      pulsed = true;
      break;
    }
    if (!WaitForTickStep(fQueueCond, ALock, deadline)) break;
  }
  --fWaiters;
  // A pulse may arrive just as its waiter times out. With one waiter and one pulse, the waiter
  // leaves 0 waiters, and the pulse is dropped so that it cannot wake a later waiter for nothing.
  if (fPulses > fWaiters) fPulses = fWaiters;
  return pulsed;
}

void TThreadPool::JoinFinishedWorkers() {
  std::vector<std::unique_ptr<TQueueWorkerThread>> finished;
  {
    // Finished records are moved out first, so fThreadsLock is not held during the joins.
    std::lock_guard<std::mutex> g(fThreadsLock);
    for (auto it = fThreads.begin(); it != fThreads.end();) {
      if ((*it)->Finished.load()) {
        finished.push_back(std::move(*it));
        it = fThreads.erase(it);
      } else {
        ++it;
      }
    }
  }
  // A finished worker has nothing left to do but return.
  for (auto& w : finished)
    if (w->Thread.joinable()) w->Thread.join();
}

void TThreadPool::CreateWorkerLocked() {
  // The caller holds fQueueLock during these joins, which cannot block on it: a worker marks
  // itself finished only after its last use of that lock.
  JoinFinishedWorkers();
  auto worker = std::make_unique<TQueueWorkerThread>();
  TQueueWorkerThread* w = worker.get();
  // Counted before the thread runs, so the loop in GrowLocked and the new worker's own leaving
  // test already include it.
  fWorkerThreadCount.fetch_add(1);
  try {
    // Held until Thread is assigned, so nobody can take the record out of fThreads and find a
    // thread that is not joinable yet.
    std::lock_guard<std::mutex> g(fThreadsLock);
    fThreads.push_back(std::move(worker));
    w->Thread = std::thread([this, w] { WorkerExecute(w); });
  } catch (...) {
    fWorkerThreadCount.fetch_sub(1);
    std::lock_guard<std::mutex> g(fThreadsLock);
    // The record is at the back only if push_back succeeded. No other creation can slip in
    // between, because the caller holds fQueueLock.
    if (!fThreads.empty() && fThreads.back().get() == w) fThreads.pop_back();
    throw;
  }
  fLastThreadCreationTick.store(GetTickCount64());
}

bool TThreadPool::TrySteal(TQueueWorkerThread* AWorker, TItemPtr& AItem) {
  // Holding the registry's lock for the whole scan keeps each listed queue alive: a worker must
  // remove its queue under the same lock before it ends.
  fQueues.Lock();
  bool stolen = false;
  try {
    // A timeout of 0 passes over a queue that is busy at this moment, so False does not prove that
    // all queues are empty.
    for (TWorkStealingQueue<TItemPtr>* q : fQueues.Items())
      if (q && q != &AWorker->WorkQueue && q->TrySteal(AItem, 0)) {
        stolen = true;
        break;
      }
  } catch (...) {
    fQueues.Unlock();
    throw;
  }
  fQueues.Unlock();
  if (stolen) fStealCount.fetch_add(1);
  return stolen;
}

bool TThreadPool::ThrottleTest() {
  Integer noted = fCurrentCPUUsage.load();
  fThrottleWait.WaitUntil(GetTickCount64() + 600);
  // True, meaning retire, unless the usage fell by more than 4 points while this worker paused.
  // From 97, a new value of 93 gives True and 92 gives False. The pause of 600 ms outlasts the
  // monitor's 500 ms step, to let a new sample arrive.
  return !(fCurrentCPUUsage.load() < noted - 4);
}

bool TThreadPool::WaitInRetirement(TQueueWorkerThread* AWorker) {
  std::unique_lock<std::mutex> lk(fQueueLock);
  // The caller has counted the worker as idle already, so the retired workers are a part of the
  // idle ones.
  fRetiredWorkerThreadCount.fetch_add(1);
  Cardinal timeout = kRetirementWait;
  bool stay = false;
  for (;;) {
    const UInt64 deadline = GetTickCount64() + timeout;
    bool woken = false;
    for (;;) {
      if (fRetireWakes > 0) {
        --fRetireWakes;
        woken = true;
        break;
      }
      // At shutdown the worker goes back to take what is still queued, then leaves.
      if (fShutdown.load()) {
        woken = true;
        break;
      }
      if (!WaitForTickStep(fRetireCond, lk, deadline)) break;
    }
    if (woken) {
      stay = true;
      break;
    }
    // Without local items the worker may leave. With some it waits longer, since others can still
    // steal them: 5, 10, 20, 40, 80, 160 and 300 s, after which it stays and runs them itself.
    if (AWorker->WorkQueue.Count() == 0) break;
    if (timeout >= kRetirementWaitMax) {
      stay = true;
      break;
    }
    timeout = std::min(timeout * 2, kRetirementWaitMax);
  }
  fRetiredWorkerThreadCount.fetch_sub(1);
  // Drops a wake meant for a worker that timed out in the same moment, so that wakes do not
  // outnumber the retired workers.
  if (fRetireWakes > fRetiredWorkerThreadCount.load()) fRetireWakes = fRetiredWorkerThreadCount.load();
  return stay;
}

void TThreadPool::TakeLocked(bool& ACountedIdle) {
  // The flag matches each rise of the idle count with one fall, however many waits the worker went
  // through before it got an item.
  if (ACountedIdle) {
    fIdleWorkerThreadCount.fetch_sub(1);
    ACountedIdle = false;
  }
  fQueuedRequestCount.fetch_sub(1);
  // Waiting workers look again: at shutdown they leave once nothing is queued.
  if (fShutdown.load()) PulseAllLocked();
}

// A loop over three steps: Take finds and runs an item, Retire waits for a wake, Leave ends the
// thread. Only Retire leads to Leave, so the last tests and the handing over of local items happen
// in one place.
void TThreadPool::WorkerExecute(TQueueWorkerThread* AWorker) {
  tCurrentWorker = AWorker;
  tCurrentWorkerPool = this;
  nx_os::NameCurrentThread(Format(u"Worker Thread - %s #%d ThreadPool - %p",
                                  {String(u"TQueueWorkerThread"), Int64(gWorkerSequence.fetch_add(1) + 1),
                                   static_cast<const void*>(this)}));
  fQueues.Add(&AWorker->WorkQueue);
  fLastSuspendTick.store(GetTickCount64());
  bool retireRequested = false;
  bool countedIdle = false;
  UInt64 lastWorkTick = 0;

  enum class TStep { Take, Retire, Leave };
  TStep step = TStep::Take;
  while (step != TStep::Leave) {
    if (step == TStep::Take) {
      TItemPtr item;
      bool accounted = false;  // the item's take is counted already
      // The worker's own queue comes first and needs no pool lock; the item is counted as taken
      // further down, under fQueueLock.
      bool found = AWorker->WorkQueue.LocalPop(item);
      bool stealTried = false;
      while (!found) {
        enum { rNothing, rTrySteal } result = rNothing;
        {
          std::unique_lock<std::mutex> lk(fQueueLock);
          // At shutdown the worker goes on while requests are counted; with none left, the result
          // stays rNothing and it retires.
          if (!fShutdown.load() || fQueuedRequestCount.load() > 0) {
            if (!fQueue.empty()) {
              item = std::move(fQueue.front());
              fQueue.pop_front();
              TakeLocked(countedIdle);
              accounted = true;
              found = true;
              break;
            }
            // Waiting is allowed only after a failed round of stealing. Stealing runs without
            // fQueueLock, so the global queue is tested once more above before the wait, in case
            // an item arrived meanwhile.
            if (stealTried) {
              if (!countedIdle) {
                fIdleWorkerThreadCount.fetch_add(1);
                countedIdle = true;
              }
              bool pulsed = WaitForPulse(lk, kIdleWait);
              // A new round must try to steal again, because a pulse may stand for an item in
              // another worker's local queue.
              stealTried = false;
              if (pulsed && !fShutdown.load()) continue;
              result = rNothing;
            } else {
              result = rTrySteal;
            }
          }
        }
        if (result == rNothing) {
          if (fShutdown.load() || GetTickCount64() - lastWorkTick >= ThreadMaxAgeMs()) {
            retireRequested = true;
            break;
          }
          continue;
        }
        if (TrySteal(AWorker, item)) {
          found = true;
          break;
        }
        stealTried = true;
      }
      if (!found) {
        step = TStep::Retire;
        continue;
      }
      // Run the item.
      if (!accounted) {
        std::lock_guard<std::mutex> g(fQueueLock);
        TakeLocked(countedIdle);
      }
      bool skip = false;
      try {
        // ShouldSkip raises the shared flag, so it may be called only once per item: of two items
        // sharing a flag, the first raises it to 0 and runs, the second to 1 and is skipped.
        skip = item->ShouldSkip();
        if (!skip) item->ExecuteWork();
      } catch (...) {
        ReportUnraisedFailure(u"A work item of the thread pool failed", std::current_exception());
      }
      try {
        // Released inside its own try because freeing the item may run code that throws, and an
        // exception leaving the thread function would end the process.
        item = nullptr;
      } catch (...) {
        ReportUnraisedFailure(u"Freeing a work item of the thread pool failed", std::current_exception());
      }
      if (skip) continue;
      // Throttle: one worker at a time, when the processors are saturated.
      if (fThreadSuspended.load() == 0 &&
          fMinLimitWorkerThreadCount.load() * 2 < fWorkerThreadCount.load() - fIdleWorkerThreadCount.load() &&
          fAverageCPUUsage.load() > 94 && GetTickCount64() - fLastSuspendTick.load() > 5500) {
        Integer expected = 0;
        // The exchange lets a single worker through when several pass the tests above. With a
        // minimum of 2 it takes at least 5 busy workers, an average above 94 and more than 5.5 s
        // since the last throttle.
        if (fThreadSuspended.compare_exchange_strong(expected, 1)) {
          retireRequested = ThrottleTest();
          fLastSuspendTick.store(GetTickCount64());
          fThreadSuspended.store(0);
        }
      }
      if (!retireRequested) {
        lastWorkTick = GetTickCount64();
        continue;
      }
      step = TStep::Retire;
      continue;
    }

    // Retire.
    {
      std::lock_guard<std::mutex> g(fQueueLock);
      // A worker that retires straight after running an item is not counted as idle yet, but
      // QueueItem and CheckStarvation rely on the idle count including the retired.
      if (!countedIdle) {
        fIdleWorkerThreadCount.fetch_add(1);
        countedIdle = true;
      }
    }
    if (!fShutdown.load() && WaitInRetirement(AWorker)) {
      step = TStep::Take;
      continue;
    }
    // Held to the end of the step, so the decision to leave, the moving of items and the counts
    // are one change for QueueItem.
    std::lock_guard<std::mutex> g(fQueueLock);
    // The last worker does not leave while requests are counted, or they would have nobody to run
    // them.
    if (fWorkerThreadCount.load() <= 1 && fQueuedRequestCount.load() > 0) {
      step = TStep::Take;
      continue;
    }
    if (fWorkerThreadCount.load() <= 1) {
      Integer status = fMonitorThreadStatus.load();
      // A failed exchange reloads status, so the flag is added to the current value, 1 becoming 3,
      // and the loop gives up if the monitor has ended.
      while (status != 0 && !fMonitorThreadStatus.compare_exchange_weak(status, status | kMonitorWorkersGone)) {
      }
    }
    // Leave: what is still in the local queue goes to the global queue (it is counted
    // as queued already).
    TItemPtr rest;
    bool moved = false;
    while (AWorker->WorkQueue.LocalPop(rest)) {
      fQueue.push_back(std::move(rest));
      moved = true;
    }
    // Lowered before GrowLocked, which must see this worker as gone to judge whether the moved
    // items need a new one.
    fWorkerThreadCount.fetch_sub(1);
    if (countedIdle) fIdleWorkerThreadCount.fetch_sub(1);
    if (moved) {
      try {
        GrowLocked();
      } catch (...) {
        ReportUnraisedFailure(u"Thread pool: a worker could not be started", std::current_exception());
      }
      PulseLocked();
    }
    step = TStep::Leave;
  }
  // Must precede the end of the thread: once it is joined, the record with the queue is freed, and
  // a thief would read freed memory.
  fQueues.Remove(&AWorker->WorkQueue);
  tCurrentWorker = nullptr;
  tCurrentWorkerPool = nullptr;
  RunThreadFinalizeProcs();
  AWorker->Finished.store(true);
}

// ---------------------------------------------------------------------------
// The monitor

void TThreadPool::CreateMonitorThread() {
  // A pool that is stopping starts no monitor: its destruction has joined the last one.
  if (fShutdown.load()) return;
  for (;;) {
    Integer status = fMonitorThreadStatus.load();
    if (status != 0) {
      if (status & kMonitorWorkersGone) fMonitorThreadStatus.compare_exchange_strong(status, status & ~kMonitorWorkersGone);
      return;
    }
    // Only the thread that changes 0 to kMonitorCreated starts the monitor; the others read the
    // status again and return.
    if (!fMonitorThreadStatus.compare_exchange_strong(status, kMonitorCreated)) continue;
    try {
      std::lock_guard<std::mutex> g(fMonitorLock);
      if (fShutdown.load()) {
        fMonitorThreadStatus.store(0);
        return;
      }
      if (fMonitorThread.joinable()) fMonitorThread.join();  // the previous one has ended
      fMonitorThread = std::thread([this] { MonitorExecute(); });
    } catch (...) {
      // Back to 0, so that the next queued item tries again to start a monitor.
      fMonitorThreadStatus.store(0);
      throw;
    }
    return;
  }
}

void TThreadPool::MonitorExecute() {
  nx_os::NameCurrentThread(Format(u"Thread Pool Monitor Thread - %s ThreadPool - %p",
                                  {String(u"TThreadPoolMonitor"), static_cast<const void*>(this)}));
  auto usage = [](const nx_os::TCpuTimes& AFrom, const nx_os::TCpuTimes& ATo) {
    // The busy share in whole percent: 850 of 1000 units give 85. Equal totals give 0 instead of a
    // division by zero.
    UInt64 total = ATo.Total - AFrom.Total, busy = ATo.Busy - AFrom.Busy;
    return total == 0 ? 0 : Integer(std::min<UInt64>(100, busy * 100 / total));
  };
  fMonitorWait.WaitUntil(GetTickCount64() + 500);
  nx_os::TCpuTimes previous = nx_os::MachineCpuTimes();
  // The last ten samples, about 5 s. The slots start at 0, so after nine samples of 100 the
  // average is only 90, still too low for the throttle.
  Integer ring[10] = {};
  size_t ringPos = 0;
  Integer countdown = 60;
  for (;;) {
    Integer status = fMonitorThreadStatus.load();
    if (fShutdown.load()) {
      countdown = -1;
    } else {
      fMonitorWait.WaitUntil(GetTickCount64() + 500);
      nx_os::TCpuTimes now = nx_os::MachineCpuTimes();
      Integer current = usage(previous, now);
      previous = now;
      fCurrentCPUUsage.store(current);
      ring[ringPos] = current;
      ringPos = (ringPos + 1) % 10;
      Integer sum = 0;
      for (Integer v : ring) sum += v;
      fAverageCPUUsage.store(sum / 10);
      // Starvation is tested only with processor time to spare; on busy processors another worker
      // would add little.
      if (current < 80) {
        try {
          CheckStarvation();
        } catch (...) {
          ReportUnraisedFailure(u"Thread pool monitor", std::current_exception());
        }
      }
      if (fShutdown.load())
        countdown = -1;
      else if (fMonitorThreadStatus.load() & kMonitorWorkersGone)
        countdown = 60;
      else
        --countdown;
    }
    if (countdown > 0) continue;
    if (countdown < 0) {
      fMonitorThreadStatus.store(0);
      break;
    }
    if (fMonitorThreadStatus.compare_exchange_strong(status, 0)) break;
    countdown = 60;
  }
  RunThreadFinalizeProcs();
}

void TThreadPool::CheckStarvation() {
  Integer queued = fQueuedRequestCount.load();
  if (queued <= 0 || fWorkerThreadCount.load() >= fMaxLimitWorkerThreadCount.load()) return;
  Integer previous = fLastQueuedRequestCount;
  fLastQueuedRequestCount = queued;
  // A queue that shrank since the last look is moving, and a worker created within the last
  // millisecond has had no time to help.
  if (queued < previous || GetTickCount64() - fLastThreadCreationTick.load() <= 1) return;
  std::lock_guard<std::mutex> g(fQueueLock);
  if (fShutdown.load()) return;
  // The figures above were read without the lock, so they are tested again. Idle equal to retired
  // means that no worker is waiting for a pulse. At most one worker is added or woken per call.
  if (fQueuedRequestCount.load() >= previous && fWorkerThreadCount.load() < fMaxLimitWorkerThreadCount.load() &&
      fIdleWorkerThreadCount.load() == fRetiredWorkerThreadCount.load()) {
    if (fRetiredWorkerThreadCount.load() == 0)
      CreateWorkerLocked();
    else
      WakeRetiredLocked();
  }
}

// ---------------------------------------------------------------------------
// The default pool and the unit

TThreadPool* TThreadPool::Default() {
  std::lock_guard<std::mutex> g(gDefaultPoolLock);
  // The pool stays owned by this unit, so callers must not free it.
  if (!gDefaultPool && !gDefaultPoolFinalized) gDefaultPool = NxCreate<TThreadPool>();
  return gDefaultPool;
}

void ThreadPoolUnitInitialization() {
  {
    std::lock_guard<std::mutex> g(gDefaultPoolLock);
    gDefaultPoolFinalized = false;
  }
  TObjectCaches::AddObjectCache(typeid(TThreadPool::TWorkerData), sizeof(TThreadPool::TWorkerData));
}

void ThreadPoolUnitFinalization() {
  TThreadPool* pool;
  {
    std::lock_guard<std::mutex> g(gDefaultPoolLock);
    pool = gDefaultPool;
    // Detached under the lock but freed outside it: the pool's destructor runs the queued items,
    // and one that calls Default would otherwise block on gDefaultPoolLock.
    gDefaultPool = nullptr;
    gDefaultPoolFinalized = true;
  }
  TObject::Free(pool);
  // Comes last because the items freed while the pool stops put their memory into the cache.
  TObjectCaches::FreeAll();
}

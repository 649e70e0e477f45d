// The thread pool: work items run on a self-managing set of worker threads.
//
// Work arrives through QueueWorkItem (an event with its sender, or a procedure, and an
// optional control flag shared by items of which only the first to start may run). The
// pool keeps a global first-in first-out queue and, per worker, a local work-stealing
// queue: a worker that queues work puts it on its own queue (newest first), idle
// workers take the global queue's oldest item and otherwise steal the oldest item of
// another worker's queue. Workers are created when requests wait and no worker is
// idle; a worker idle for at least the pool's maximum age (the root context's
// thread-pool settings, read once per pool, 300 s when there are none) retires, and a
// retired worker that is not woken within its retirement wait leaves. A monitor
// thread samples the processor usage every 500 ms, adds a worker when requests starve
// and lets one worker throttle when the processors are saturated.
//
// Waits are measured on the tick counter (platform/os/Ticks), so tests can drive the
// idle, retirement and monitor waits with a counter of their own.
//
// Freeing a pool stops it: every item still queued runs, then every worker and the
// monitor are joined. No thread is ever terminated by force, and no thread of a pool
// outlives the pool.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"
#include "platform/os/Ticks.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <vector>

// ---------------------------------------------------------------------------
// A worker's local queue: the owner pushes and pops at the tail (newest first), other
// workers steal at the head (oldest first). T is a nullable reference; an empty slot
// between head and tail (left by Remove) is a hole that pops and steals skip and that
// Count still counts. The ring's capacity is a power of two, 32 at first; it holds at
// most capacity - 1 items before it doubles. Every operation takes the queue's own
// lock; a steal only tries it.
template <class T>
class TWorkStealingQueue {
 public:
  TWorkStealingQueue() : fArray(32) {}

  void LocalPush(T AItem) {
    std::lock_guard<std::timed_mutex> g(fLock);
    Integer head = fHeadIndex.load(), tail = fTailIndex.load();
    if (tail >= head + fMask && tail - head >= fMask) {
      std::vector<T> grown(fArray.size() * 2);
      for (Integer i = 0; i < tail - head; ++i) grown[size_t(i)] = std::move(fArray[size_t((head + i) & fMask)]);
      fArray.swap(grown);
      fHeadIndex.store(0);
      tail -= head;
      fMask = fMask * 2 + 1;
    }
    fArray[size_t(tail & fMask)] = std::move(AItem);
    fTailIndex.store(tail + 1);
  }

  bool LocalPop(T& AItem) {
    std::lock_guard<std::timed_mutex> g(fLock);
    for (;;) {
      Integer head = fHeadIndex.load(), tail = fTailIndex.load();
      if (head >= tail) return false;
      --tail;
      fTailIndex.store(tail);
      T& slot = fArray[size_t(tail & fMask)];
      if (slot) {
        AItem = std::move(slot);
        slot = T();
        RestartWhenEmpty();
        return true;
      }
    }
  }

  // ATimeout: milliseconds to wait for the queue's lock (0: take it only when free).
  bool TrySteal(T& AItem, Cardinal ATimeout) {
    std::unique_lock<std::timed_mutex> g(fLock, std::defer_lock);
    if (ATimeout == 0 ? !g.try_lock() : !g.try_lock_for(std::chrono::milliseconds(ATimeout))) return false;
    for (;;) {
      Integer head = fHeadIndex.load();
      if (head >= fTailIndex.load()) return false;
      fHeadIndex.store(head + 1);
      T& slot = fArray[size_t(head & fMask)];
      if (slot) {
        AItem = std::move(slot);
        slot = T();
        RestartWhenEmpty();
        return true;
      }
    }
  }

  // Removes one item equal to AItem, looking from the newest; at either end the end
  // moves, in the middle the slot becomes a hole.
  bool Remove(const T& AItem) {
    std::lock_guard<std::timed_mutex> g(fLock);
    return RemoveFrom(fTailIndex.load() - 1, AItem);
  }
  // The same, trying the newest item first.
  bool LocalFindAndRemove(const T& AItem) {
    std::lock_guard<std::timed_mutex> g(fLock);
    Integer tail = fTailIndex.load();
    if (tail <= fHeadIndex.load()) return false;
    if (fArray[size_t((tail - 1) & fMask)] == AItem) {
      fArray[size_t((tail - 1) & fMask)] = T();
      fTailIndex.store(tail - 1);
      RestartWhenEmpty();
      return true;
    }
    return RemoveFrom(tail - 2, AItem);
  }

  // Items between head and tail, holes included.
  Integer Count() const { return fTailIndex.load() - fHeadIndex.load(); }
  Integer Capacity() const {
    std::lock_guard<std::timed_mutex> g(fLock);
    return fMask + 1;
  }

 private:
  bool RemoveFrom(Integer AFrom, const T& AItem) {
    Integer head = fHeadIndex.load(), tail = fTailIndex.load();
    for (Integer i = AFrom; i >= head; --i) {
      T& slot = fArray[size_t(i & fMask)];
      if (!slot || !(slot == AItem)) continue;
      slot = T();
      if (i == tail - 1)
        fTailIndex.store(tail - 1);
      else if (i == head)
        fHeadIndex.store(head + 1);
      RestartWhenEmpty();
      return true;
    }
    return false;
  }
  // An empty queue starts again at index 0, so the indices never run over.
  void RestartWhenEmpty() {
    if (fHeadIndex.load() < fTailIndex.load()) return;
    fHeadIndex.store(0);
    fTailIndex.store(0);
  }

  mutable std::timed_mutex fLock;
  std::vector<T> fArray;
  Integer fMask = 31;
  std::atomic<Integer> fHeadIndex{0};
  std::atomic<Integer> fTailIndex{0};
};

// The registry of the workers' local queues: an array with empty slots, grown to
// twice its length when full. Scans run under Lock.
template <class T>
class TSparseArray {
 public:
  explicit TSparseArray(Integer AInitialSize) : fArray(size_t(AInitialSize < 1 ? 1 : AInitialSize), nullptr) {}

  Integer Add(T* AItem) {
    std::lock_guard<std::mutex> g(fLock);
    for (size_t i = 0; i < fArray.size(); ++i)
      if (!fArray[i]) {
        fArray[i] = AItem;
        return Integer(i);
      }
    size_t index = fArray.size();
    fArray.resize(index * 2, nullptr);
    fArray[index] = AItem;
    return Integer(index);
  }
  void Remove(T* AItem) {
    std::lock_guard<std::mutex> g(fLock);
    for (T*& slot : fArray)
      if (slot == AItem) {
        slot = nullptr;
        return;
      }
  }
  void Lock() { fLock.lock(); }
  void Unlock() { fLock.unlock(); }
  // The slots; read them only between Lock and Unlock.
  const std::vector<T*>& Items() const { return fArray; }
  size_t Length() {
    std::lock_guard<std::mutex> g(fLock);
    return fArray.size();
  }

 private:
  std::mutex fLock;
  std::vector<T*> fArray;
};

// ---------------------------------------------------------------------------
// Caches of freed work-item memory, one per class, so queueing work does not allocate
// in the steady state. A cache is a stack of at most 51 blocks. The link of a block
// lives in a header in front of the object. The stack is guarded by a spin lock held
// for a few instructions: a lock-free pop would read the link of a block that another
// thread may already have taken, used and freed.
class TObjectCache {
 public:
  // The header in front of a block's instance.
  struct TBlock;

  TObjectCache(const std::type_info& AClass, size_t AInstanceSize);
  // Frees every cached block.
  ~TObjectCache();
  TObjectCache(const TObjectCache&) = delete;
  TObjectCache& operator=(const TObjectCache&) = delete;

  // Takes the freed memory of an instance of AClass; False (the caller frees it) when
  // the class is another one or 51 blocks are kept already.
  bool Insert(void* AInstance, const std::type_info& AClass);
  // A cached block or nullptr.
  void* Remove();
  Integer Count() const { return fCount.load(); }
  const std::type_info& ClassType() const { return fClassType; }
  size_t InstanceSize() const { return fInstanceSize; }

  // Memory for an instance with room for the cache's link in front of it; the
  // counterpart of FreeBlock.
  static void* AllocateBlock(size_t ASize);
  static void FreeBlock(void* AInstance);

 private:
  std::atomic_flag fLock = ATOMIC_FLAG_INIT;  // held for a few instructions only
  TBlock* fTop = nullptr;
  std::atomic<Integer> fCount{0};
  const std::type_info& fClassType;
  size_t fInstanceSize;
};

// The caches by class; made on first use and freed with the default pool.
class TObjectCaches {
 public:
  // Adds a cache for the class unless it has one.
  static void AddObjectCache(const std::type_info& AClass, size_t AInstanceSize);
  // The class's cache; nullptr when it has none or the registry is gone.
  static TObjectCache* Find(const std::type_info& AClass);
  static void FreeAll();
};

// ---------------------------------------------------------------------------

NX_DECLARE_EXCEPTION(EThreadPool, Exception);

class TThreadPool : public TObject {
 public:
  class IThreadPoolWorkItem : public virtual IInterface {
   public:
    NX_INTERFACE_GUID("{74400B88-69BD-4609-9723-0F90768A3843}");
    virtual bool ShouldSkip() = 0;
    virtual void ExecuteWork() = 0;
  };
  class IControlFlag : public virtual IInterface {
   public:
    NX_INTERFACE_GUID("{4955F4FD-7A88-4A6C-B527-787513CA0783}");
    // Adds one; the new value.
    virtual Integer IncrementFlag() = 0;
    virtual Integer GetFlagValue() = 0;
  };
  // Starts at -1: the first item that starts makes it 0 and runs, later ones are skipped.
  class TControlFlag : public TInterfaced<TInterfacedObject, IControlFlag> {
   public:
    Integer IncrementFlag() override { return fControlFlag.fetch_add(1) + 1; }
    Integer GetFlagValue() override { return fControlFlag.load(); }

   private:
    std::atomic<Integer> fControlFlag{-1};
  };
  class TAbstractWorkerData : public TInterfaced<TInterfacedObject, IThreadPoolWorkItem> {
   public:
    // Without a flag the item behaves as with a fresh one of its own: it runs.
    explicit TAbstractWorkerData(const TIntfPtr<IControlFlag>& AControlFlag) : fControlFlag(AControlFlag) {}
    bool ShouldSkip() override { return fControlFlag && fControlFlag->IncrementFlag() > 0; }

   protected:
    TIntfPtr<IControlFlag> fControlFlag;
  };
  // An event with its sender, or a procedure. Its memory comes from, and goes back to,
  // the class's cache when there is one.
  class TWorkerData : public TAbstractWorkerData {
   public:
    TWorkerData(const TIntfPtr<IControlFlag>& AControlFlag, TObject* ASender, TNotifyEvent AWorkerEvent,
                std::function<void()> AProc)
        : TAbstractWorkerData(AControlFlag),
          fSender(ASender),
          fWorkerEvent(std::move(AWorkerEvent)),
          fProc(std::move(AProc)) {}
    void ExecuteWork() override;
    static void* operator new(size_t ASize);
    static void operator delete(void* AInstance, size_t ASize);

   private:
    TObject* fSender;
    TNotifyEvent fWorkerEvent;
    std::function<void()> fProc;
  };

  // Minimum workers: a quarter of the processors when there are more than 7, else 2;
  // maximum: twice the processors. No thread starts yet.
  TThreadPool();
  // Stops the pool: every queued item runs, then the workers and the monitor are joined.
  ~TThreadPool() override;

  // The processor count the limits of new pools come from (tests put their own).
  static void SetProcessorCountForLimits(Integer ACount);

  bool SetMinWorkerThreads(Integer AValue);
  bool SetMaxWorkerThreads(Integer AValue);
  Integer MinWorkerThreads() const { return fMinLimitWorkerThreadCount.load(); }
  Integer MaxWorkerThreads() const { return fMaxLimitWorkerThreadCount.load(); }

  // Queues the event (with its sender) or the procedure; without a control flag the
  // item runs as with a fresh flag of its own. A worker of this pool queues onto its own local queue.
  void QueueWorkItem(TObject* ASender, const TNotifyEvent& AWorkerEvent,
                     const TIntfPtr<IControlFlag>& AControlFlag = nullptr);
  void QueueWorkItem(const std::function<void()>& AWorkerEvent, const TIntfPtr<IControlFlag>& AControlFlag = nullptr);
  static TIntfPtr<IControlFlag> NewControlFlag();

  // The age after which an idle worker retires, in milliseconds: the root context's
  // thread-pool settings as they are now (each idle worker asks at each check).
  static Cardinal ThreadMaxAgeMs();

  // Figures (read without a lock; each is exact only while the pool is still).
  Integer WorkerThreadCount() const { return fWorkerThreadCount.load(); }
  Integer IdleWorkerThreadCount() const { return fIdleWorkerThreadCount.load(); }
  Integer QueuedRequestCount() const { return fQueuedRequestCount.load(); }
  Integer RetiredWorkerThreadCount() const { return fRetiredWorkerThreadCount.load(); }
  bool MonitorThreadCreated() const { return (fMonitorThreadStatus.load() & kMonitorCreated) != 0; }
  // Items taken from other workers' queues so far.
  UInt64 StealCount() const { return fStealCount.load(); }

  // The process's default pool, made on first use (nil after the unit's finalisation).
  static TThreadPool* Default();

 private:
  struct TQueueWorkerThread;
  using TItemPtr = TIntfPtr<IThreadPoolWorkItem>;
  static constexpr Integer kMonitorCreated = 1;
  static constexpr Integer kMonitorWorkersGone = 2;

  void QueueItem(const TItemPtr& AItem, bool AAllowLocal);
  // Under fQueueLock.
  void GrowLocked();
  void CreateWorkerLocked();
  void WakeRetiredLocked();
  void PulseLocked();
  void PulseAllLocked();
  // Waits for a pulse for at most ATimeout ms; True when a pulse ended the wait.
  bool WaitForPulse(std::unique_lock<std::mutex>& ALock, Cardinal ATimeout);
  void CreateMonitorThread();
  void MonitorExecute();
  void CheckStarvation();
  void WorkerExecute(TQueueWorkerThread* AWorker);
  // Under fQueueLock: a worker took an item (no longer idle, one request less).
  void TakeLocked(bool& ACountedIdle);
  bool TrySteal(TQueueWorkerThread* AWorker, TItemPtr& AItem);
  bool ThrottleTest();
  // The retirement wait: True to stay, False to leave.
  bool WaitInRetirement(TQueueWorkerThread* AWorker);
  void JoinFinishedWorkers();

  std::mutex fQueueLock;  // the pool's main lock: the global queue and the compound tests
  std::condition_variable fQueueCond;
  std::deque<TItemPtr> fQueue;
  Integer fWaiters = 0;  // workers waiting for a pulse
  Integer fPulses = 0;   // pulses given and not yet taken
  std::condition_variable fRetireCond;
  Integer fRetireWakes = 0;  // wakes given to retired workers and not yet taken

  TSparseArray<TWorkStealingQueue<TItemPtr>> fQueues{16};
  std::mutex fThreadsLock;
  std::vector<std::unique_ptr<TQueueWorkerThread>> fThreads;

  std::atomic<Integer> fWorkerThreadCount{0};
  std::atomic<Integer> fMinLimitWorkerThreadCount;
  std::atomic<Integer> fMaxLimitWorkerThreadCount;
  std::atomic<Integer> fIdleWorkerThreadCount{0};
  std::atomic<Integer> fQueuedRequestCount{0};
  std::atomic<Integer> fRetiredWorkerThreadCount{0};
  std::atomic<Integer> fMonitorThreadStatus{0};
  std::atomic<Integer> fAverageCPUUsage{0};
  std::atomic<Integer> fCurrentCPUUsage{0};
  std::atomic<Integer> fThreadSuspended{0};
  std::atomic<UInt64> fLastSuspendTick{0};
  std::atomic<UInt64> fLastThreadCreationTick{0};
  Integer fLastQueuedRequestCount = 0;  // the monitor's own
  std::atomic<bool> fShutdown{false};
  std::atomic<UInt64> fStealCount{0};

  std::mutex fMonitorLock;  // guards fMonitorThread
  std::thread fMonitorThread;
  TTickWait fMonitorWait;   // the monitor's sleeps; cancelled by the shutdown
  TTickWait fThrottleWait;  // the throttle's sleep; cancelled by the shutdown
};

// Unit initialisation (the cache of TWorkerData) and finalisation (the default pool,
// then the caches).
void ThreadPoolUnitInitialization();
void ThreadPoolUnitFinalization();

/*
 * Runs functions on POSIX threads behind integer handles and lets other threads hand calls to the
 * main thread. StartThread creates a shared record, ThreadTrampoline works through it on the new
 * thread, and resuming, waiting and reading the exit code find that same record through the handle
 * table; its lock and condition carry the changes of state. A separate queue serves Synchronize,
 * which blocks until the main thread has run the call in CheckSynchronize. The main thread must
 * therefore keep calling CheckSynchronize, or the callers stay blocked.
 */
#include "platform/os/Threads.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/Module.h"
#include "platform/runtime/SysUtils.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace nx_os {

namespace {

// Recorded when this library is initialised, which happens on the loading thread.
const Cardinal gMainThreadId = static_cast<Cardinal>(::syscall(SYS_gettid));

// Owned jointly by the handle table and the running thread, so it lives until both have let go.
// One condition serves three events, threadId set, resumed set and finished set, which is why the
// waits test a predicate and the signals use notify_all.
struct TThreadRecord {
  std::mutex lock;
  std::condition_variable changed;
  bool resumed = false;
  bool finished = false;
  Integer exitCode = 0;
  Cardinal threadId = 0;
  TThreadFunc func = nullptr;
  void* parameter = nullptr;
  pthread_t thread{};
};

std::mutex& HandlesLock() {
  static std::mutex* m = NeverDestroyed(new std::mutex);  // lives as long as the process: threads may outlive statics
  return *m;
}
std::map<Cardinal, std::shared_ptr<TThreadRecord>>& Handles() {
  static auto* m = NeverDestroyed(new std::map<Cardinal, std::shared_ptr<TThreadRecord>>);
  return *m;
}
Cardinal gNextHandle = 1;

// Set on threads of StartThread and null elsewhere; ExitCurrentThread uses it to tell whether its
// throw has a handler at the thread's start.
thread_local TThreadRecord* tCurrentRecord = nullptr;

// Thrown by ExitCurrentThread on a thread of StartThread: unwinds to the thread's start.
struct TThreadExit {
  Integer code;
};

// Hands out a shared owner, so a caller can go on using the record while CloseThread removes it
// from the table.
std::shared_ptr<TThreadRecord> FindRecord(Cardinal handle) {
  std::lock_guard<std::mutex> g(HandlesLock());
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second;
}

// Marks the record finished however the thread function is left (return, exception or
// ExitCurrentThread's unwinding).
struct TFinishGuard {
  TThreadRecord* rec;
  ~TFinishGuard() {
    std::lock_guard<std::mutex> g(rec->lock);
    rec->finished = true;
    rec->changed.notify_all();
  }
};

void* ThreadTrampoline(void* arg) {
  auto* holder = static_cast<std::shared_ptr<TThreadRecord>*>(arg);
  std::shared_ptr<TThreadRecord> rec = std::move(*holder);
  delete holder;
  {
    std::unique_lock<std::mutex> g(rec->lock);
    // The id is published before the wait for resumed, because StartThread blocks on it even when
    // the thread is created suspended.
    rec->threadId = CurrentThreadId();
    rec->changed.notify_all();
    rec->changed.wait(g, [&] { return rec->resumed; });
  }
  tCurrentRecord = rec.get();
  TFinishGuard guard{rec.get()};
  Integer code = 0;
  try {
    code = rec->func(rec->parameter);
  } catch (const TThreadExit& e) {
    code = e.code;
  } catch (...) {
    code = 1;  // an exception must not end the process; the thread just ends
    ReportUnraisedFailure(u"A thread ended by an exception", std::current_exception());
  }
  // The guard declared above is destroyed after this lock, so the exit code is stored before
  // finished is set and the guard can take the same lock again.
  std::lock_guard<std::mutex> g(rec->lock);
  rec->exitCode = code;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Main-thread queue

struct TSyncRequest {
  std::function<void()> proc;
  std::exception_ptr error;
  bool done = false;
};

struct TSyncQueue {
  std::mutex lock;
  std::condition_variable arrived;
  std::condition_variable finished;
  std::deque<std::shared_ptr<TSyncRequest>> items;
};

TSyncQueue& SyncQueue() {
  static auto* q = NeverDestroyed(new TSyncQueue);
  return *q;
}

std::atomic<void (*)()> gMainThreadWaker{nullptr};

}  // namespace

namespace {

// The kernel's id of a thread stays while the thread lives, so each thread asks once. The one
// thread of a child made by fork has an id of its own: the child forgets the inherited answer.
thread_local Cardinal tThreadId = 0;

void ForgetThreadIdInChild() { tThreadId = 0; }

}  // namespace

Cardinal CurrentThreadId() {
  if (tThreadId == 0) {
    static std::once_flag forkHandler;
    std::call_once(forkHandler, [] { ::pthread_atfork(nullptr, nullptr, ForgetThreadIdInChild); });
    tThreadId = static_cast<Cardinal>(::syscall(SYS_gettid));
  }
  return tThreadId;
}
Cardinal CurrentProcessId() { return static_cast<Cardinal>(::getpid()); }
Cardinal MainThreadId() { return gMainThreadId; }
bool IsMainThread() { return CurrentThreadId() == gMainThreadId; }

void NameCurrentThread(const String& name) {
  std::string text = StringToUtf8(name);
  // The system refuses a name longer than 15 bytes plus the terminator instead of shortening it,
  // so the text is cut here.
  if (text.size() > 15) text.resize(15);
  pthread_setname_np(pthread_self(), text.c_str());
}

void SleepMs(Cardinal ms) {
  if (ms == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Cardinal StartThread(size_t stackSize, TThreadFunc func, void* parameter, Cardinal flags, Cardinal& threadId) {
  threadId = 0;
  if (!func) {
    errno = EINVAL;
    return 0;
  }
  auto rec = std::make_shared<TThreadRecord>();
  rec->func = func;
  rec->parameter = parameter;
  rec->resumed = (flags & CREATE_SUSPENDED_FLAG) == 0;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stackSize > 0) {
    if (stackSize < size_t(PTHREAD_STACK_MIN)) stackSize = size_t(PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(&attr, stackSize);
  }
  // A heap copy of the shared pointer carries ownership through the void* argument: the trampoline
  // deletes it, or the failure branch below when no thread was made.
  auto* holder = new std::shared_ptr<TThreadRecord>(rec);
  pthread_t th;
  int err = pthread_create(&th, &attr, ThreadTrampoline, holder);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    delete holder;
    errno = err;
    return 0;
  }
  {
    std::unique_lock<std::mutex> g(rec->lock);
    rec->thread = th;
    rec->changed.wait(g, [&] { return rec->threadId != 0; });
    threadId = rec->threadId;
  }
  std::lock_guard<std::mutex> g(HandlesLock());
  Cardinal handle = gNextHandle++;
  // After the counter wraps, 0 is skipped, since it means failure.
  if (gNextHandle == 0) gNextHandle = 1;
  Handles()[handle] = rec;
  return handle;
}

Integer ResumeThread(Cardinal handle) {
  auto rec = FindRecord(handle);
  if (!rec) return -1;
  std::lock_guard<std::mutex> g(rec->lock);
  // Suspension is a flag and not a count, so one call releases the thread and a second returns 0.
  Integer previous = rec->resumed ? 0 : 1;
  rec->resumed = true;
  rec->changed.notify_all();
  return previous;
}

Cardinal WaitForThread(Cardinal handle, Cardinal timeoutMs) {
  auto rec = FindRecord(handle);
  if (!rec) return WAIT_FAILED_RESULT;
  std::unique_lock<std::mutex> g(rec->lock);
  if (timeoutMs == INFINITE_WAIT) {
    rec->changed.wait(g, [&] { return rec->finished; });
    return WAIT_OBJECT_0;
  }
  return rec->changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return rec->finished; })
             ? WAIT_OBJECT_0
             : WAIT_TIMEOUT_RESULT;
}

bool GetThreadExitCode(Cardinal handle, Integer& exitCode) {
  auto rec = FindRecord(handle);
  if (!rec) return false;
  std::lock_guard<std::mutex> g(rec->lock);
  if (!rec->finished) return false;
  exitCode = rec->exitCode;
  return true;
}

bool CloseThread(Cardinal handle) {
  std::shared_ptr<TThreadRecord> rec;
  {
    std::lock_guard<std::mutex> g(HandlesLock());
    auto it = Handles().find(handle);
    if (it == Handles().end()) return false;
    // The entry leaves the table under its lock, so of two concurrent closers one gets the record
    // and the other False. Joining happens later with no lock held, as the ending thread may still
    // be releasing the record's lock.
    rec = std::move(it->second);
    Handles().erase(it);
  }
  bool finished;
  {
    std::lock_guard<std::mutex> g(rec->lock);
    finished = rec->finished;
  }
  // A thread that has finished its function is joined: only its last steps of leaving
  // remain, and afterwards none of its code runs any more (the module may be unloaded).
  // A thread that still runs is let go.
  if (finished)
    pthread_join(rec->thread, nullptr);
  else
    pthread_detach(rec->thread);
  return true;
}

void ExitCurrentThread(Integer exitCode) {
  if (tCurrentRecord) throw TThreadExit{exitCode};
  pthread_exit(nullptr);
}

void Synchronize(const std::function<void()>& proc) {
  if (IsMainThread()) {
    proc();
    return;
  }
  auto req = std::make_shared<TSyncRequest>();
  req->proc = proc;
  TSyncQueue& q = SyncQueue();
  std::unique_lock<std::mutex> g(q.lock);
  q.items.push_back(req);
  q.arrived.notify_all();
  // The waker runs with the queue's lock held, so it must not call Synchronize or CheckSynchronize
  // itself; the wait that follows releases the lock.
  if (auto waker = gMainThreadWaker.load()) waker();
  q.finished.wait(g, [&] { return req->done; });
  if (req->error) std::rethrow_exception(req->error);
}

void SetMainThreadWaker(void (*waker)()) { gMainThreadWaker.store(waker); }

bool CheckSynchronize(Cardinal timeoutMs) {
  if (!IsMainThread()) return false;
  TSyncQueue& q = SyncQueue();
  std::deque<std::shared_ptr<TSyncRequest>> batch;
  {
    std::unique_lock<std::mutex> g(q.lock);
    if (q.items.empty() && timeoutMs > 0) {
      if (timeoutMs == INFINITE_WAIT)
        q.arrived.wait(g, [&] { return !q.items.empty(); });
      else
        q.arrived.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return !q.items.empty(); });
    }
    // Taking the whole queue at once lets the calls run without the lock; a call queued meanwhile
    // stays for the next CheckSynchronize.
    batch.swap(q.items);
  }
  for (auto& req : batch) {
    try {
      req->proc();
    } catch (...) {
      req->error = std::current_exception();
    }
    // Setting done under the lock keeps the waiting thread from missing the signal between its
    // test and its sleep, and makes the stored error visible to it.
    std::lock_guard<std::mutex> g(q.lock);
    req->done = true;
    q.finished.notify_all();
  }
  return !batch.empty();
}

}  // namespace nx_os

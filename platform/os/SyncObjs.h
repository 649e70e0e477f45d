// Synchronisation objects of the runtime.
#pragma once

#include "platform/runtime/Interfaces.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>

// A re-entrant mutual-exclusion lock: the thread that holds it may enter it again
// and must leave it as often as it entered. Leaving it from a thread that does not
// hold it raises EInvalidOperation instead of corrupting the lock.
class TCriticalSection : public TObject {
 public:
  TCriticalSection() = default;
  // A lock still entered by the destroying thread is left first.
  ~TCriticalSection() override;
  void Enter();
  void Leave();
  // Enters without waiting; false when another thread holds the lock.
  bool TryEnter();
  void Acquire() { Enter(); }
  void Release() { Leave(); }

 private:
  std::recursive_mutex fMutex;
  std::atomic<std::thread::id> fOwner{};
  int fDepth = 0;  // touched only by the owner
};

// Holds a critical section for the lifetime of the scope: entered on construction,
// left on destruction (also when an exception leaves the scope).
class TScopedLock {
 public:
  explicit TScopedLock(TCriticalSection& aLock) : fLock(aLock) { fLock.Enter(); }
  ~TScopedLock() { fLock.Leave(); }
  TScopedLock(const TScopedLock&) = delete;
  TScopedLock& operator=(const TScopedLock&) = delete;

 private:
  TCriticalSection& fLock;
};

// A light multi-reader, exclusive-writer lock: many threads may read at once, a writer
// waits for them and excludes everyone. Not re-entrant: a thread that holds it in either
// mode must not enter it again, and a reader cannot turn itself into a writer.
class TLightweightMREW {
 public:
  void BeginRead() { fLock.lock_shared(); }
  void EndRead() { fLock.unlock_shared(); }
  void BeginWrite() { fLock.lock(); }
  void EndWrite() { fLock.unlock(); }

 private:
  std::shared_mutex fLock;
};

// Holds a light lock for reading (or, with TScopedWrite, for writing) for the scope.
class TScopedRead {
 public:
  explicit TScopedRead(TLightweightMREW& aLock) : fLock(aLock) { fLock.BeginRead(); }
  ~TScopedRead() { fLock.EndRead(); }
  TScopedRead(const TScopedRead&) = delete;
  TScopedRead& operator=(const TScopedRead&) = delete;

 private:
  TLightweightMREW& fLock;
};

class TScopedWrite {
 public:
  explicit TScopedWrite(TLightweightMREW& aLock) : fLock(aLock) { fLock.BeginWrite(); }
  ~TScopedWrite() { fLock.EndWrite(); }
  TScopedWrite(const TScopedWrite&) = delete;
  TScopedWrite& operator=(const TScopedWrite&) = delete;

 private:
  TLightweightMREW& fLock;
};

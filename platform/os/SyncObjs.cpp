/*
 * Pairs a recursive mutex with an owner id and a depth, so that Leave can refuse a foreign thread
 * before it touches the mutex.
 */
#include "platform/os/SyncObjs.h"

#include "platform/runtime/SysUtils.h"

void TCriticalSection::Enter() {
  fMutex.lock();
  fOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  ++fDepth;
}

bool TCriticalSection::TryEnter() {
  if (!fMutex.try_lock()) return false;
  fOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  ++fDepth;
  return true;
}

void TCriticalSection::Leave() {
  if (fOwner.load(std::memory_order_relaxed) != std::this_thread::get_id() || fDepth == 0)
    throw EInvalidOperation(u"Critical section left by a thread that does not hold it");
  // Cleared while the mutex is still held; after the unlock this store could overwrite the next
  // owner's id.
  if (--fDepth == 0) fOwner.store(std::thread::id(), std::memory_order_relaxed);
  fMutex.unlock();
}

TCriticalSection::~TCriticalSection() {
  if (fOwner.load(std::memory_order_relaxed) == std::this_thread::get_id())
    while (fDepth > 0) {
      --fDepth;
      fMutex.unlock();
    }
}

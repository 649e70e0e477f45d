/*
 * Checks that a scoped lock holds its critical section until the scope ends, whether normally, by
 * an exception or after nested locks on one thread. A second thread does the probing, because the
 * holder itself may enter again.
 */
#include "platform/os/SyncObjs.h"

#include "platform/runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace {

bool HeldByAnotherThread(TCriticalSection& aLock) {
  // The async policy forces a real second thread, and get waits for its answer. A successful try
  // is undone at once, so probing leaves the section as it was.
  return !std::async(std::launch::async, [&] {
            bool entered = aLock.TryEnter();
            if (entered) aLock.Leave();
            return entered;
          }).get();
}

TEST(ScopedLock, HoldsTheSectionForTheScope) {
  struct Case {
    const char* name;
    bool raise;
    int depth;  // nested scoped locks on the same thread
  };
  const Case cases[] = {{"normal end", false, 1}, {"an exception leaves the scope", true, 1}, {"nested", false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCriticalSection lock;
    try {
      std::function<void(int)> enter = [&](int level) {
        TScopedLock g(lock);
        EXPECT_TRUE(HeldByAnotherThread(lock));
        // Depth 3 takes the lock three times before the first release.
        if (level < c.depth) enter(level + 1);
        else if (c.raise) throw std::runtime_error("leave");
      };
      enter(1);
    } catch (const std::runtime_error&) {
      EXPECT_TRUE(c.raise);
    }
    EXPECT_FALSE(HeldByAnotherThread(lock));
    // The section is free: leaving it once more is an error of the caller.
    EXPECT_THROW(lock.Leave(), EInvalidOperation);
  }
}

}  // namespace

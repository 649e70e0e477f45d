// The system's millisecond tick counter: milliseconds since the machine started
// (time spent suspended included). The 32-bit count is the low half of the 64-bit one
// and wraps after about 49.7 days.
#pragma once

#include "platform/runtime/Types.h"

#include <condition_variable>
#include <functional>
#include <mutex>

UInt64 GetTickCount64();
Cardinal GetTickCount();

// Tests may put a tick source of their own in place of the system counter; an empty
// function restores the system counter.
void SetTickCountSource(std::function<UInt64()> source);

// One step of a wait on the tick counter: waits on ACond (with ALock held) until it is
// notified or the counter reaches ADeadline; on a source a test put in place the step
// lasts at most one millisecond, so moving the test's counter ends the wait. Returns
// False when the deadline had already been reached (nothing was waited for). Callers
// loop, testing their own condition after every step.
bool WaitForTickStep(std::condition_variable& ACond, std::unique_lock<std::mutex>& ALock, UInt64 ADeadline);

// A wait on the tick counter that another thread can cut short. WaitUntil returns True
// when the counter has reached the deadline and False when Cancel came first (a
// cancelled wait stays cancelled until Reset). On the system counter the thread sleeps
// until the deadline; on a source a test put in place it looks at the counter again
// every millisecond, so moving a test's counter ends the wait.
class TTickWait {
 public:
  bool WaitUntil(UInt64 ADeadline);
  void Cancel();
  void Reset();
  bool Cancelled() const;

 private:
  mutable std::mutex fLock;
  std::condition_variable fChanged;
  bool fCancelled = false;
};

/*
 * Reads the millisecond counter from a replaceable source and builds waits on it. Both the tick
 * functions and the waits go through GetTickCount64, so a source set by SetTickCountSource governs
 * deadlines too. TTickWait loops over WaitForTickStep, testing its cancel flag under its own lock
 * before every step.
 */
#include "platform/os/Ticks.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace {

std::mutex gTickLock;

std::function<UInt64()>& TickSource() {
  static std::function<UInt64()> source;
  return source;
}

UInt64 SystemTicks() {
  timespec ts{};
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
  return UInt64(ts.tv_sec) * 1000u + UInt64(ts.tv_nsec) / 1000000u;
}

}  // namespace

// The source is copied under the lock and called outside it, so it may itself call functions that
// take that lock.
UInt64 GetTickCount64() {
  std::function<UInt64()> source;
  {
    std::lock_guard<std::mutex> lock(gTickLock);
    source = TickSource();
  }
  return source ? source() : SystemTicks();
}

Cardinal GetTickCount() { return Cardinal(GetTickCount64() & 0xFFFFFFFFu); }

void SetTickCountSource(std::function<UInt64()> source) {
  std::lock_guard<std::mutex> lock(gTickLock);
  TickSource() = std::move(source);
}

namespace {
bool TickSourcePinned() {
  std::lock_guard<std::mutex> lock(gTickLock);
  return static_cast<bool>(TickSource());
}
}  // namespace

bool WaitForTickStep(std::condition_variable& ACond, std::unique_lock<std::mutex>& ALock, UInt64 ADeadline) {
  const UInt64 now = GetTickCount64();
  if (now >= ADeadline) return false;
  // A replaced counter need not advance with real time, so it is polled each millisecond.
  const UInt64 step = TickSourcePinned() ? 1 : ADeadline - now;
  ACond.wait_for(ALock, std::chrono::milliseconds(step));
  return true;
}

bool TTickWait::WaitUntil(UInt64 ADeadline) {
  std::unique_lock<std::mutex> g(fLock);
  for (;;) {
    if (fCancelled) return false;
    if (!WaitForTickStep(fChanged, g, ADeadline)) return true;
  }
}

void TTickWait::Cancel() {
  std::lock_guard<std::mutex> g(fLock);
  fCancelled = true;
  fChanged.notify_all();
}

void TTickWait::Reset() {
  std::lock_guard<std::mutex> g(fLock);
  fCancelled = false;
}

bool TTickWait::Cancelled() const {
  std::lock_guard<std::mutex> g(fLock);
  return fCancelled;
}

/*
 * Serves a millisecond count from a replaceable source, or from the kernel clock when none is set.
 * The lock covers only the copying of the source, so the source itself runs unlocked and may call
 * SetTickCountSource without deadlock.
 */
#include "platform/Ticks.h"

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
  // CLOCK_MONOTONIC stands in where the boot clock is refused, but it stops during suspend.
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
  return UInt64(ts.tv_sec) * 1000u + UInt64(ts.tv_nsec) / 1000000u;
}

}  // namespace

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

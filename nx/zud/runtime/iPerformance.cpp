/*
 * Tests intervals by their elapsed ticks, not by comparing absolute counts, so a wrapped counter
 * does not upset them. The argument type selects the 32-bit or 64-bit path.
 */
#include "nx/zud/runtime/iPerformance.h"

#include "platform/runtime/SysUtils.h"
#include "platform/os/Ticks.h"

namespace {

template <typename T>
T ElapsedTicks(T start, T end) {
  return end >= start ? T(end - start) : T(T(~T(0)) - T(start - end));
}

}  // namespace

// The leading :: reaches the platform function; without it the method would call itself.
Cardinal CFxPerformance::GetTickCount() { return ::GetTickCount(); }
UInt64 CFxPerformance::GetTickCount64() { return ::GetTickCount64(); }

Cardinal CFxPerformance::Elapsed(Cardinal start, Cardinal end) { return ElapsedTicks(start, end); }
UInt64 CFxPerformance::Elapsed(UInt64 start, UInt64 end) { return ElapsedTicks(start, end); }

// The limit is exclusive: with of = 50, 49 elapsed ticks give true and 50 give false.
bool CFxPerformance::isLess(Cardinal tick, Cardinal of) { return Elapsed(tick, GetTickCount()) < of; }
bool CFxPerformance::isLess(UInt64 tick, UInt64 of) { return Elapsed(tick, GetTickCount64()) < of; }
bool CFxPerformance::isLess(UInt64 tick, UInt64 endTick, UInt64 of) { return Elapsed(tick, endTick) < of; }

bool CFxPerformance::CheckInterval(Cardinal, Cardinal) {
  NX_ASSERT(false, u"CFxPerformance.CheckInterval is not implemented");
  return false;
}

/*
 * Raises the errors for unassigned callables and bad indexes, supplies a 32-bit millisecond clock,
 * and wraps procedures so that calls following too closely are dropped.
 */
#include "nx/zud/Core.Types.h"

#include <chrono>

namespace nx_detail {

void RaiseUnassignedCallable() { throw EInvalidOperation(u"Call of an unassigned callable reference"); }

void RaiseVecIndex() { throw EArgumentOutOfRangeException(u"Argument out of range"); }

Cardinal TickCount32() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  // The cast wraps to 0 after about 49.7 days.
  return static_cast<Cardinal>(ms.count());
}

TProcRef<> DebounceWith(TProcRef<> AProc, Cardinal AInterval, TTickSource ATick) {
  // Copies of the returned reference share the callable, and so share Last.
  return [AProc = std::move(AProc), AInterval, ATick, Last = ATick()]() mutable {
    Cardinal tick = ATick();
    // With an interval of 500 and Last at 1000, a call at 1400 is dropped and one at 1500 runs. A
    // tick below Last, as after a wrap, lets the call through.
    if (tick >= Last && tick - Last < AInterval) return;  // dropped
    AProc();
    // Read again so that the interval counts from the end of AProc.
    Last = ATick();
  };
}

}  // namespace nx_detail

bool Vec::All(const TVec<bool>& AVec) {
  return All<bool>(AVec, [](const bool& b) { return b; });
}

bool Vec::Any(const TVec<bool>& AVec) {
  return Any<bool>(AVec, [](const bool& b) { return b; });
}

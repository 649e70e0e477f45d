/*
 * Backs the header's templates with out-of-line raise functions, the bool forms of All and Any,
 * and a time-based call filter.
 */
#include "nx/zud/runtime/Core.Types.h"

#include "platform/os/Ticks.h"

namespace nx_detail {

void RaiseUnassignedCallable() { throw EInvalidOperation(u"Call of an unassigned callable reference"); }

void RaiseVecIndex() { throw EArgumentOutOfRangeException(u"Argument out of range"); }

}  // namespace nx_detail

TProcRef<> Func::Debounce(TProcRef<> AProc, Cardinal AInterval) {
  // Copies of the returned reference share the callable, and so share Last.
  return [AProc = std::move(AProc), AInterval, Last = GetTickCount()]() mutable {
    Cardinal tick = GetTickCount();
    // With Last 1000 and AInterval 100, tick 1099 is dropped and 1100 runs; a tick below Last,
    // after the counter wraps, runs at once.
    if (tick >= Last && tick - Last < AInterval) return;  // dropped
    AProc();
    // Skipped when AProc raises, so a retry is not held back.
    Last = GetTickCount();
  };
}

bool Vec::All(const TVec<bool>& AVec) {
  // An empty vector gives true.
  return All<bool>(AVec, [](const bool& b) { return b; });
}

bool Vec::Any(const TVec<bool>& AVec) {
  // An empty vector gives false.
  return Any<bool>(AVec, [](const bool& b) { return b; });
}

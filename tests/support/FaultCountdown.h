// The countdown over the file-system seam: the operation runs again and again with its
// 1st, 2nd, 3rd, ... counted call failing, until a run goes through without a failure.
#pragma once

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <functional>

namespace nx_test {

struct TCountdownResult {
  unsigned Points = 0;        // failure points tried (runs in which a call failed)
  unsigned CleanCalls = 0;    // counted calls of the run that went through
  bool Completed = false;     // a run without a failure was reached
};

// Runs aOperation with the Nth counted call failing with aErrno (every call from the Nth
// when aEveryAfter), for N = 1, 1 + aStride, ... up to aMaxPoints failure points; after
// every failing run aCheck(N) tells what was left. Stops at the first run in which no
// call failed.
inline TCountdownResult CountdownFaults(int aErrno, const std::function<void()>& aOperation,
                                        const std::function<void(unsigned)>& aCheck, bool aEveryAfter = false,
                                        unsigned aStride = 1, unsigned aMaxPoints = 400) {
  TCountdownResult result;
  for (unsigned n = 1; result.Points < aMaxPoints; n += aStride) {
    unsigned failures = 0, calls = 0;
    {
      TFileFaultInjector fault(n, aErrno, aEveryAfter);
      aOperation();
      failures = fault.Failures();
      calls = fault.Calls();
    }
    if (failures == 0) {
      result.CleanCalls = calls;
      result.Completed = true;
      break;
    }
    ++result.Points;
    SCOPED_TRACE(testing::Message() << "call " << n << " failing");
    aCheck(n);
  }
  EXPECT_TRUE(result.Completed) << "no run went through within " << aMaxPoints << " failure points";
  return result;
}

}  // namespace nx_test

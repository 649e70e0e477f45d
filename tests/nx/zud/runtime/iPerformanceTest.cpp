#include <gtest/gtest.h>

#include <random>

#include "nx/zud/runtime/iPerformance.h"
#include "platform/runtime/SysUtils.h"
#include "platform/os/Ticks.h"
#include "tests/PinnedClock.h"

namespace {

class CFxPerformanceTest : public testing::Test {
 protected:
  void TickIs(UInt64 now) { fTicks.Set(now); }
  TPinnedTicks fTicks;
};

TEST_F(CFxPerformanceTest, ThirtyTwoBitTestsAcrossTheWrap) {
  struct Case {
    Cardinal start, now, of;
    bool expected;
  } cases[] = {
      {1000, 1000, 0, false},              // nothing is less than 0 ticks
      {1000, 1000, 1, true},
      {1000, 1049, 50, true},
      {1000, 1050, 50, false},
      {4294967290u, 5, 11, true},          // wrapped: 10 ticks have passed
      {4294967290u, 5, 10, false},
      {4294967295u, 0, 1, true},           // wrapped by one tick: counted as 0
      {5, 4294967290u, 4294967295u, true}, // no wrap: 4294967285 ticks
  };
  for (const auto& c : cases) {
    TickIs(0xABCD00000000ull | c.now);  // only the low half counts
    EXPECT_EQ(CFxPerformance::isLess(c.start, c.of), c.expected) << c.start << " -> " << c.now << " of " << c.of;
  }
  EXPECT_EQ(CFxPerformance::Elapsed(Cardinal(4294967290u), Cardinal(5)), 10u);
}

TEST_F(CFxPerformanceTest, SixtyFourBitTests) {
  const UInt64 top = ~UInt64(0);
  struct Case {
    UInt64 start, end, of;
    bool expected;
  } cases[] = {
      {100, 150, 50, false},  // exactly 50 ticks have passed
      {100, 150, 51, true},
      {100, 100, 0, false},
      {100, 100, 1, true},
      {top - 5, 4, 9, false},  // wrapped: 9 ticks
      {top - 5, 4, 10, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CFxPerformance::isLess(c.start, c.end, c.of), c.expected) << c.start << " -> " << c.end;
    TickIs(c.end);
    EXPECT_EQ(CFxPerformance::isLess(c.start, c.of), c.expected) << c.start << " -> now " << c.end;
  }
  TickIs(123456789012ull);
  EXPECT_EQ(CFxPerformance::GetTickCount64(), 123456789012ull);
  EXPECT_EQ(CFxPerformance::GetTickCount(), Cardinal(123456789012ull & 0xFFFFFFFFu));
}

TEST_F(CFxPerformanceTest, CheckIntervalIsNotOffered) {
  EXPECT_THROW(CFxPerformance::CheckInterval(1, 2), EAssertionFailed);
}

// Random start, end and limit (near zero and near the top of each width as often as
// in between) against the elapsed rule: E - S without a wrap, (2^W - 1) - (S - E)
// after one.
TEST_F(CFxPerformanceTest, RandomTicksAgainstTheElapsedRule) {
  std::mt19937_64 rng(1135);
  auto pick = [&](UInt64 top) -> UInt64 {
    switch (rng() % 3) {
      case 0: return rng() % 16;
      case 1: return top - rng() % 16;
      default: return rng() & top;
    }
  };
  for (int round = 0; round < 20000; ++round) {
    UInt64 s = pick(~UInt64(0)), e = pick(~UInt64(0)), of = pick(~UInt64(0));
    UInt64 elapsed = e >= s ? e - s : ~UInt64(0) - (s - e);
    ASSERT_EQ(CFxPerformance::isLess(s, e, of), elapsed < of) << s << " " << e << " " << of;
    TickIs(e);
    ASSERT_EQ(CFxPerformance::isLess(s, of), elapsed < of) << s << " " << e << " " << of;

    Cardinal s32 = Cardinal(pick(0xFFFFFFFFu)), e32 = Cardinal(pick(0xFFFFFFFFu)), of32 = Cardinal(pick(0xFFFFFFFFu));
    UInt64 elapsed32 = e32 >= s32 ? UInt64(e32) - s32 : 0xFFFFFFFFull - (UInt64(s32) - e32);
    TickIs((rng() << 32) | e32);
    ASSERT_EQ(CFxPerformance::isLess(s32, of32), elapsed32 < of32) << s32 << " " << e32 << " " << of32;
  }
}

}  // namespace

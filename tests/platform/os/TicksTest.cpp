/*
 * Puts a fixed tick source in place, so that 0x100000005 must read as 5 in 32 bits, then returns
 * to the default.
 */
#include <gtest/gtest.h>

#include "platform/os/Ticks.h"

namespace {

TEST(Ticks, SourceIsInjectableAndTheLowHalfWraps) {
  SetTickCountSource([] { return UInt64(0x100000005ull); });
  EXPECT_EQ(GetTickCount64(), 0x100000005ull);
  EXPECT_EQ(GetTickCount(), 5u);
  SetTickCountSource(nullptr);
  UInt64 a = GetTickCount64(), b = GetTickCount64();
  EXPECT_GT(a, 0u);
  EXPECT_GE(b, a);
}

}  // namespace

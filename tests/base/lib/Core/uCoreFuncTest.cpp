/*
 * Checks the CFxFloat members that carry a precision in their names against the general members
 * given that precision. The first test compares the two forms over a table of values, so a wrong
 * digit in a forwarding member shows as a mismatch. The literal results in all three tests pin
 * behaviour that such a comparison could not catch.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/uCoreFunc.h"

namespace {

TEST(CFxFloat, NumberedMembersWorkAtTheirPrecision) {
  const double values[] = {1.004, 1.0, 0.0004, 0.00049, 1.23456789, -2.345, 12.3456499};
  for (double a : values) {
    for (double b : values) {
      EXPECT_EQ(CFxFloat::Equal2(a, b), CFxFloat::Equal(a, b, 2));
      EXPECT_EQ(CFxFloat::Compare3(a, b), CFxFloat::Compare(a, b, 3));
      EXPECT_EQ(CFxFloat::GreaterThan4(a, b), CFxFloat::GreaterThan(a, b, 4));
      EXPECT_EQ(CFxFloat::GreaterOrEqual5(a, b), CFxFloat::GreaterOrEqual(a, b, 5));
      EXPECT_EQ(CFxFloat::LessThan6(a, b), CFxFloat::LessThan(a, b, 6));
      EXPECT_EQ(CFxFloat::LessOrEqual2(a, b), CFxFloat::LessOrEqual(a, b, 2));
      EXPECT_EQ(CFxFloat::Max3(a, b), CFxFloat::Max(a, b, 3));
      EXPECT_EQ(CFxFloat::Min4(a, b), CFxFloat::Min(a, b, 4));
    }
    EXPECT_EQ(CFxFloat::IsZero3(a), CFxFloat::Equal(a, 0, 3));
    EXPECT_EQ(CFxFloat::RoundDown(a, 2), CFxFloat::Round(a, ctDown, 2));
    EXPECT_EQ(CFxFloat::RoundUp(a, 2), CFxFloat::Round(a, ctUp, 2));
    EXPECT_EQ(CFxFloat::RoundArithmetic(a, 2), CFxFloat::Round(a, ctArithmetic, 2));
  }
  EXPECT_TRUE(CFxFloat::IsZero3(0.0004));
  EXPECT_EQ(CFxFloat::Equal2(1.004, 1.0), CFxFloat::Equal(1.004, 1.0, 2));
  // 1.0000004 differs from 1.0 by less than half a unit in the sixth decimal, so it counts as
  // equal to both other arguments.
  EXPECT_TRUE(CFxFloat::Between6(1.0, 1.0000004, 1.0));
}

TEST(CFxFloat, DivideDefPassesItsDefaultThrough) {
  // At two decimals 0.004 is zero, so the default 42 comes back instead of the quotient 1250.
  EXPECT_EQ(CFxFloat::DivideDef2(5, 0.004, 42), 42);
  EXPECT_EQ(CFxFloat::DivideDef3(5, 0.0004, -7), -7);
  EXPECT_DOUBLE_EQ(CFxFloat::DivideDef2(1, 3, 42), 0.33);
}

TEST(CFxFloat, TextsForwardToTheFloatHelpers) {
  EXPECT_EQ(CFxFloat::FloatToStr(0.1 + 0.2, u"."), u"0.3");
  EXPECT_EQ(CFxFloat::FormatFloat(u"#,##0.00", 1234.5, u"."), u"1\u00A0234.50");
  double v = 0;
  EXPECT_TRUE(CFxFloat::TryStrToFloat(u"1.25", v, u"."));
  EXPECT_EQ(v, 1.25);
  EXPECT_EQ(CFxFloat::DecimalPlacesCount(0.125), 3);
  // 12.37 / 0.05 is 247.4, which rounds to 247 steps, and 247 * 0.05 is 12.35.
  EXPECT_DOUBLE_EQ(CFxFloat::RoundByValue(12.37, ctArithmetic, 0.05), 12.35);
}

}  // namespace

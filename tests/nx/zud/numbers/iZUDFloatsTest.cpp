/*
 * Pins down the results of the static ZUDFloat functions: rounding to places or to a step,
 * comparing at a number of places, dividing, splitting a value into base and exponent, and
 * converting to and from text. Tables run through one loop, and the streamed values tell which row
 * failed. Each test calls the functions directly and keeps no state for the next one. The text
 * tests also read the thread's format settings, which they expect to be in place already.
 */
#include <gtest/gtest.h>

#include "nx/zud/numbers/iZUDFloats.h"

#include <cmath>
#include <limits>

namespace {

// Precision counts places after the point, and a negative one rounds before it: 1250 at -2 gives
// 1300. ctUp moves away from zero, ctDown towards it. A tiny remainder counts as noise in both:
// 2.3400000001 up stays 2.34 and 2.999999999 down gives 3, while 2.9999 down gives 2.
// ctArithmeticSK lifts a small non-zero value to one unit of the last place, so 0.003 gives 0.01,
// but 0.0000004 still gives 0.
TEST(ZUDFloat, RoundingTable) {
  struct Case {
    double value;
    TNxRoundTypes type;
    Integer precision;
    double expected;
  } cases[] = {
      {2.345, ctArithmetic, 2, 2.35},     // stored slightly below 2.345
      {-2.345, ctArithmetic, 2, -2.35},
      {2.344999, ctArithmetic, 2, 2.34},
      {1.005, ctArithmetic, 2, 1.01},
      {2.5, ctArithmetic, 0, 3},
      {-2.5, ctArithmetic, 0, -3},
      {1234.5, ctArithmetic, -2, 1200},
      {1250, ctArithmetic, -2, 1300},
      {2.341, ctUp, 2, 2.35},
      {-2.341, ctUp, 2, -2.35},
      {2.3400000001, ctUp, 2, 2.34},
      {2.9999, ctDown, 0, 2},
      {2.999999999, ctDown, 0, 3},
      {-2.9999, ctDown, 0, -2},
      {0.003, ctArithmeticSK, 2, 0.01},
      {0.003, ctArithmetic, 2, 0},
      {-0.003, ctArithmeticSK, 2, -0.01},
      {0.0000004, ctArithmeticSK, 2, 0},
      {0.126, ctArithmeticSK, 2, 0.13},
      {1.23456, ctNone, 2, 1.23456},
      {0, ctUp, 2, 0},
  };
  for (const auto& c : cases) {
    double r = ZUDFloat::Round(c.value, c.type, c.precision);
    EXPECT_DOUBLE_EQ(r, c.expected) << c.value << " mode " << int(c.type) << " at " << c.precision;
    // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign of a zero result needs a check of
    // its own.
    EXPECT_FALSE(std::signbit(r) && c.expected == 0) << "negative zero from " << c.value;
  }
  EXPECT_DOUBLE_EQ(ZUDFloat::RoundArithmetic(2.345, 2), 2.35);
  EXPECT_DOUBLE_EQ(ZUDFloat::RoundUp(2.341, 2), 2.35);
  EXPECT_DOUBLE_EQ(ZUDFloat::RoundDown(2.349, 2), 2.34);
}

// The result is a multiple of the step: 12.37 / 0.05 is 247.4, rounded to 247, which gives 12.35,
// while 12.38 gives 247.6, so 248 and 12.4. A step of 0 or the mode ctNone returns the value
// unchanged.
TEST(ZUDFloat, RoundingBySteps) {
  struct Case {
    double value;
    TNxRoundTypes type;
    double step;
    double expected;
  } cases[] = {
      {12.37, ctArithmetic, 0.05, 12.35},
      {12.38, ctArithmetic, 0.05, 12.4},
      {12.31, ctUp, 0.05, 12.35},
      {-12.39, ctDown, 0.05, -12.35},
      {149, ctArithmetic, 100, 100},
      {150, ctArithmetic, 100, 200},
      {101, ctUp, 100, 200},
      {7.3, ctArithmetic, 0, 7.3},
      {7.3, ctNone, 0.5, 7.3},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ZUDFloat::RoundByValue(c.value, c.type, c.step), c.expected)
        << c.value << " step " << c.step << " mode " << int(c.type);
  // 0.5 / 1e-320 would be about 5e319, beyond the largest double of about 1.8e308. Infinity is
  // reported as the same overflow, NaN as an invalid operation.
  EXPECT_THROW(ZUDFloat::RoundByValue(0.5, ctArithmetic, 1e-320), EOverflow);
  EXPECT_THROW(ZUDFloat::RoundByValue(std::numeric_limits<double>::infinity(), ctArithmetic, 5), EOverflow);
  EXPECT_THROW(ZUDFloat::RoundByValue(std::nan(""), ctArithmetic, 5), EInvalidOp);
}

TEST(ZUDFloat, ComparisonAtPlaces) {
  struct Case {
    double a, b;
    Integer precision;
    Integer expected;
  } cases[] = {
      {1.005, 1.004, 2, 1}, {1.0, 1.0049, 2, 0},  {1.0, 1.005, 2, -1}, {0.004, 0, 2, 0},
      {0.005, 0, 2, 1},     {-0.005, 0, 2, -1},   {1249, 1201, -2, 0}, {1250, 1201, -2, 1},
      {1.0000004, 1, 6, 0}, {1.0000005, 1, 6, 1}, {2, 3, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZUDFloat::Compare(c.a, c.b, c.precision), c.expected) << c.a << " vs " << c.b << " at " << c.precision;
  // The digit in the name is the number of places. At 3 places 1.0015 becomes 1.002 and exceeds
  // 1.001, and at 4 places 1.00001 and 1.00002 are equal.
  EXPECT_TRUE(ZUDFloat::IsZero2(0.004));
  EXPECT_FALSE(ZUDFloat::IsZero2(0.005));
  EXPECT_TRUE(ZUDFloat::Equal2(1.004, 1.0));
  EXPECT_TRUE(ZUDFloat::GreaterThan3(1.0015, 1.001));
  EXPECT_TRUE(ZUDFloat::GreaterOrEqual4(1.00001, 1.00002));
  EXPECT_TRUE(ZUDFloat::LessThan5(1.00001, 1.00002));
  EXPECT_TRUE(ZUDFloat::LessOrEqual6(1.0000001, 1.0));
  // The comparison is made at 2 places, but the chosen argument comes back unrounded, hence the
  // exact EXPECT_EQ.
  EXPECT_EQ(ZUDFloat::Max2(1.001, 1.002), 1.002);  // equal at 2 places: the second value
  EXPECT_EQ(ZUDFloat::Max2(1.02, 1.002), 1.02);
  EXPECT_EQ(ZUDFloat::Min2(1.002, 1.001), 1.001);
  EXPECT_EQ(ZUDFloat::Min2(0.5, 1.001), 0.5);
  // The arguments are lower bound, value, upper bound. 0.996 rounds to 1.00 and is inside, 1.506
  // rounds to 1.51 and is outside. A lower bound above the upper one is an assertion failure.
  EXPECT_TRUE(ZUDFloat::Between2(1.0, 1.004, 1.5));
  EXPECT_TRUE(ZUDFloat::Between2(1.0, 0.996, 1.5));
  EXPECT_FALSE(ZUDFloat::Between2(1.0, 1.506, 1.5));
  EXPECT_THROW(ZUDFloat::Between2(2, 1, 1), EAssertionFailed);
}

TEST(ZUDFloat, Division) {
  EXPECT_DOUBLE_EQ(ZUDFloat::DivideDef2(1, 3, 0), 0.33);
  // The divisor is judged at 2 places, where 0.001 is zero, so the default is returned instead of
  // 1000.
  EXPECT_DOUBLE_EQ(ZUDFloat::DivideDef2(1, 0.001, 0), 0);
  EXPECT_DOUBLE_EQ(ZUDFloat::DivideDef2(1, 0.001, -1), -1);  // the default passes through
  EXPECT_DOUBLE_EQ(ZUDFloat::DivideDef(2, 3, 9, 4), 0.6667);
  EXPECT_DOUBLE_EQ(ZUDFloat::Divide(1, 8), 0.125);
  EXPECT_THROW(ZUDFloat::Divide(1, 0), EZeroDivide);
  EXPECT_THROW(ZUDFloat::Divide(0, 0), EInvalidOp);
  EXPECT_THROW(ZUDFloat::Divide(1e308, 1e-308), EOverflow);
  // The default stands in for a zero divisor only; a quotient that overflows still throws.
  EXPECT_THROW(ZUDFloat::DivideDef(1e308, 0.5, 0, 0), EOverflow);
  // The exception's type is asserted above, so this block only reads its message.
  try {
    ZUDFloat::Divide(1, 0);
  } catch (const EZeroDivide& e) {
    EXPECT_EQ(e.Message(), u"Floating point division by zero");
  }
}

TEST(ZUDFloat, NumberParts) {
  // Halves go to the even neighbour here, 2.5 to 2 and 3.5 to 4, unlike ctArithmetic, which takes
  // 2.5 to 3.
  EXPECT_EQ(ZUDFloat::RoundToInt(2.5), 2);
  EXPECT_EQ(ZUDFloat::RoundToInt(3.5), 4);
  EXPECT_EQ(ZUDFloat::RoundToInt(-2.5), -2);
  EXPECT_EQ(ZUDFloat::IntPower(10, 3), 1000);
  EXPECT_DOUBLE_EQ(ZUDFloat::IntPower(10, -2), 0.01);
  EXPECT_EQ(ZUDFloat::IntPower(2, 0), 1);
  EXPECT_DOUBLE_EQ(ZUDFloat::Frac(-2.25), -0.25);
  // The base is the leading digit alone and the rest is dropped: 999 gives 9 and 2, meaning 9 *
  // 10^2. Zero has the fixed pair 0 and 1.
  struct Case {
    double value;
    SmallInt base;
    ShortInt exponent;
  } cases[] = {{0.05, 5, -2}, {0, 0, 1}, {1000, 1, 3}, {999, 9, 2}, {0.001, 1, -3}, {7, 7, 0}, {0.3, 3, -1}};
  for (const auto& c : cases) {
    // No row expects the base -1, so a base left unwritten shows up.
    SmallInt b = -1;
    ShortInt e = -1;
    ZUDFloat::ValueToBaseAndExponent(c.value, b, e);
    EXPECT_EQ(b, c.base) << c.value;
    EXPECT_EQ(e, c.exponent) << c.value;
    if (c.value != 0) {
      // The way back gives the value cut to its leading digit: 999 becomes 900, the same as
      // RoundDown at precision -2. The exponent is negated because precision counts to the right
      // of the point.
      EXPECT_DOUBLE_EQ(ZUDFloat::BaseAndExponentToValue(b, e), ZUDFloat::RoundDown(c.value, -e));
    }
  }
  SmallInt b;
  ShortInt e;
  EXPECT_THROW(ZUDFloat::ValueToBaseAndExponent(-1, b, e), EAssertionFailed);
}

// Counted on the general text with ".": the digits after the point without trailing
// zeros, or minus the zeros that end the text. An exponent form is counted as text
// like any other (its exponent digits count), so the count stays small.
TEST(ZUDFloat, DecimalPlacesCountOfTheGeneralText) {
  // In 1.5E20 the text after the point is "5E20"; without its last zero "5E2" remains, so the
  // count is 3. The letter E and the minus count too: "25E-7" gives 5. 1E-20 has no point and ends
  // in one zero, hence -1.
  struct Places {
    double value;
    const char16_t* text;  // the general text the count is read from
    Integer expected;
  } places[] = {
      {1200, u"1200", -2},        {7, u"7", 0},           {0.25, u"0.25", 2},        {-0.125, u"-0.125", 3},
      {1.1, u"1.1", 1},           {-500, u"-500", -2},    {0.1 + 0.2, u"0.3", 1},    {0, u"0", -1},
      {1e14, u"100000000000000", -14},                     {1e15, u"1E15", 0},        {1e-20, u"1E-20", -1},
      {1.5e20, u"1.5E20", 3},     {1.25e-7, u"1.25E-7", 5}, {2.5e-10, u"2.5E-10", 4}, {-1e21, u"-1E21", 0},
  };
  for (const auto& p : places) {
    // The text is checked before the count, so a changed number format can be told from a wrong
    // count.
    EXPECT_EQ(ZUDFloat::FloatToStr(p.value, u"."), p.text);
    EXPECT_EQ(ZUDFloat::DecimalPlacesCount(p.value), p.expected) << StringToUtf8(p.text);
  }
}

TEST(ZUDFloat, TextsWithAChosenSeparator) {
  // The thread's settings are Slovak: decimal comma, no-break space between thousands.
  EXPECT_EQ(ZUDFloat::FloatToStr(1.5, u"."), u"1.5");
  EXPECT_EQ(ZUDFloat::FloatToStr(1.5), u"1,5");
  // Only the first character of the separator argument is used.
  EXPECT_EQ(ZUDFloat::FloatToStr(1.5, u"#x"), u"1#5");
  // The argument replaces the decimal separator alone; the thousands separator still comes from
  // the thread's settings.
  EXPECT_EQ(ZUDFloat::FloatToStrF(1234.5, TFloatFormat::ffNumber, 15, 2, u"."), u"1\u00A0234.50");
  EXPECT_EQ(ZUDFloat::FormatFloat(u"0.00", 2.5, u"."), u"2.50");
  EXPECT_EQ(ZUDFloat::Format(u"%.1f", {2.25}, u"."), u"2.3");
  double v = 0;
  EXPECT_TRUE(ZUDFloat::TryStrToFloat(u"2.5", v, u"."));
  EXPECT_EQ(v, 2.5);
  // Without the argument the point is no decimal separator under these settings, so the text is
  // refused.
  EXPECT_FALSE(ZUDFloat::TryStrToFloat(u"2.5", v));
  EXPECT_EQ(ZUDFloat::StrToFloat(u"2,5"), 2.5);
  EXPECT_THROW(ZUDFloat::StrToFloat(u"x", u"."), EConvertError);
  EXPECT_EQ(ZUDFloat::StrToFloatDef(u"x", 9, u"."), 9);
  EXPECT_TRUE(ZUDFloat::TextToFloat(u"3.25", v, TFloatValue::fvExtended, u"."));
  EXPECT_EQ(v, 3.25);
  EXPECT_EQ(NxRoundTypeCaption(ctArithmeticSK), u"Aritm. s minimom");
  EXPECT_EQ(NxRoundTypeCaption(ctNone), u"Žiadne");
}

}  // namespace

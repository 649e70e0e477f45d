// Floating-point helpers for amounts, quantities and rates: comparison and rounding
// at a number of decimal places (negative places mean tens, hundreds, ...), checked
// division, and texts with a decimal separator chosen by the caller.
#pragma once

#include "platform/runtime/FormatFloat.h"

// Rounding modes; every mode rounds the magnitude and keeps the sign.
enum TNxRoundTypes : Byte {
  ctNone = 0,          // no rounding
  ctArithmetic = 1,    // away from zero from 0.4999999 of a step
  ctUp = 2,            // away from zero when more than 1e-7 of a step is left
  ctDown = 3,          // toward zero unless 0.9999999 of a step is reached
  ctArithmeticSK = 4,  // arithmetic, but a non-zero magnitude below one step becomes one step
};

// The caption of a rounding mode for lists ("Žiadne", "Aritmeticky", ...).
String NxRoundTypeCaption(TNxRoundTypes type);

// Members with the digit N (2 to 6) at the end of their name are the member without it
// at N decimal places.
#define ZUD_FLOAT_AT_PRECISION(N)                                                                          \
  static Integer Compare##N(double a, double b) { return Compare(a, b, N); }                               \
  static bool Equal##N(double a, double b) { return Equal(a, b, N); }                                      \
  static bool GreaterThan##N(double a, double b) { return GreaterThan(a, b, N); }                          \
  static bool GreaterOrEqual##N(double a, double b) { return GreaterOrEqual(a, b, N); }                    \
  static bool LessThan##N(double a, double b) { return LessThan(a, b, N); }                                \
  static bool LessOrEqual##N(double a, double b) { return LessOrEqual(a, b, N); }                          \
  static bool IsZero##N(double v) { return IsZero(v, N); }                                                 \
  static double Max##N(double a, double b) { return Max(a, b, N); }                                        \
  static double Min##N(double a, double b) { return Min(a, b, N); }                                        \
  static bool Between##N(double low, double v, double high) { return Between(low, v, high, N); }           \
  static double DivideDef##N(double dividend, double divisor, double def) {                                \
    return DivideDef(dividend, divisor, def, N);                                                           \
  }

class ZUDFloat {
 public:
  ZUDFloat() = delete;

  static constexpr double cHalf = 0.4999999;
  static constexpr double cUp = 1e-7;
  static constexpr double cDown = 0.9999999;
  static constexpr Integer cMinimumPrecision = 6;  // precision of ctArithmeticSK's test

  // Comparison at `precision` places: equal when both round (ctArithmetic) to the same
  // value; otherwise -1 or 1 by the unrounded values.
  static Integer Compare(double a, double b, Integer precision);
  static bool Equal(double a, double b, Integer precision) { return Compare(a, b, precision) == 0; }
  static bool GreaterThan(double a, double b, Integer precision) { return Compare(a, b, precision) > 0; }
  static bool GreaterOrEqual(double a, double b, Integer precision) { return Compare(a, b, precision) >= 0; }
  static bool LessThan(double a, double b, Integer precision) { return Compare(a, b, precision) < 0; }
  static bool LessOrEqual(double a, double b, Integer precision) { return Compare(a, b, precision) <= 0; }
  static bool IsZero(double v, Integer precision) { return Equal(v, 0, precision); }
  // The value itself, not rounded: `a` when greater (smaller), otherwise `b`.
  static double Max(double a, double b, Integer precision) { return GreaterThan(a, b, precision) ? a : b; }
  static double Min(double a, double b, Integer precision) { return LessThan(a, b, precision) ? a : b; }
  // `low` must not be above `high` at the precision (an assertion).
  static bool Between(double low, double v, double high, Integer precision);
  // The quotient rounded (ctArithmetic) to `precision` places; `def` when the divisor
  // is zero at that precision.
  static double DivideDef(double dividend, double divisor, double def, Integer precision);

  ZUD_FLOAT_AT_PRECISION(2)
  ZUD_FLOAT_AT_PRECISION(3)
  ZUD_FLOAT_AT_PRECISION(4)
  ZUD_FLOAT_AT_PRECISION(5)
  ZUD_FLOAT_AT_PRECISION(6)

  // Rounding to `precision` places (step 10^-precision) or to a multiple of `factor`.
  // EOverflow / EInvalidOp when the value divided by the step is infinite / no number.
  static double Round(double v, TNxRoundTypes type, Integer precision);
  static double RoundByValue(double v, TNxRoundTypes type, double factor);
  static double RoundArithmetic(double v, Integer precision) { return Round(v, ctArithmetic, precision); }
  static double RoundUp(double v, Integer precision) { return Round(v, ctUp, precision); }
  static double RoundDown(double v, Integer precision) { return Round(v, ctDown, precision); }
  // Nearest integer, ties to even.
  static Integer RoundToInt(double v);

  // Checked quotient: EZeroDivide for x/0, EOverflow for another infinite quotient,
  // EInvalidOp for 0/0.
  static double Divide(double dividend, double divisor);
  static double IntPower(double base, Integer exponent);
  static double Frac(double v);  // with the sign of v
  // Leading digit and power of ten of a positive value (0.05 gives 5 and -2; 0 gives
  // 0 and 1).
  static void ValueToBaseAndExponent(double v, SmallInt& base, ShortInt& exponent);
  static double BaseAndExponentToValue(SmallInt base, ShortInt exponent);
  // Decimal places of the general text: 0.25 gives 2, 7 gives 0, 1200 gives -2, 0 gives
  // -1; an exponent form is counted as text: 1.5E20 gives 3 ("5E2"), 1E-20 gives -1.
  static Integer DecimalPlacesCount(double v);

  // Texts by the calling thread's settings; a non-empty `decimalSeparator` puts its
  // first character in place of the settings' decimal separator.
  static String FloatToStr(double v, StringView decimalSeparator = {});
  static String FloatToStrF(double v, TFloatFormat format, Integer precision, Integer digits,
                            StringView decimalSeparator = {});
  static String FormatFloat(StringView format, double v, StringView decimalSeparator = {});
  static bool TryStrToFloat(StringView s, double& value, StringView decimalSeparator = {});
  static double StrToFloat(StringView s, StringView decimalSeparator = {});
  static double StrToFloatDef(StringView s, double def, StringView decimalSeparator = {});
  // ZUDSystem::TextToFloat with these settings: a separator alone reads as zero.
  static bool TextToFloat(const char16_t* buffer, double& value, TFloatValue valueType,
                          StringView decimalSeparator = {});
  static String Format(StringView format, TVarRecs args, StringView decimalSeparator = {});

 private:
  // The thread's settings with the decimal separator chosen by the caller.
  static TFormatSettings Settings(StringView decimalSeparator);
};

/*
 * Compares, rounds and divides doubles at a number of decimal places and converts them to and from
 * text. The comparisons rest on Compare, which rounds both sides with Round; Round turns the
 * places into a step and leaves the work to RoundByValue. Quotients taken for rounding and
 * division pass through CheckedQuotient, so an infinite or undefined one raises an exception
 * instead of spreading. The text methods take the thread's settings from Settings and pass them on
 * to the conversion routines.
 */
#include "nx/zud/numbers/iZUDFloats.h"

#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/system/iZUDSystem.h"

#include <cmath>
#include <limits>

String NxRoundTypeCaption(TNxRoundTypes type) {
  switch (type) {
    case ctNone: return u"Žiadne";
    case ctArithmetic: return u"Aritmeticky";
    case ctUp: return u"Nahor";
    case ctDown: return u"Dole";
    case ctArithmeticSK: return u"Aritm. s minimom";
  }
  return String();
}

namespace {

// The quotient of a rounding or division step, checked for overflow and no-number.
double CheckedQuotient(double dividend, double divisor) {
  double q = dividend / divisor;
  // 0/0 ends here as no number, so a zero divisor in the infinite case below belongs to a non-zero
  // dividend.
  if (std::isnan(q)) throw EInvalidOp(u"Invalid floating point operation");
  if (std::isinf(q)) {
    if (divisor == 0) throw EZeroDivide(u"Floating point division by zero");
    throw EOverflow(u"Floating point overflow");
  }
  return q;
}

}  // namespace

Integer ZUDFloat::Compare(double a, double b, Integer precision) {
  double epsilon = 1 / IntPower(10, precision);
  double r1 = Round(a, ctArithmetic, precision), r2 = Round(b, ctArithmetic, precision);
  // The difference is rounded once more because subtracting two rounded values can miss the step
  // by a hair: 0.03 - 0.02 comes out just below 0.01 and would pass for equal at 2 places.
  double delta = Round(std::fabs(r1 - r2), ctArithmetic, precision);
  if (epsilon > delta) return 0;
  return a < b ? -1 : 1;
}

bool ZUDFloat::Between(double low, double v, double high, Integer precision) {
  NX_ASSERT(LessOrEqual(low, high, precision), u"ZUDFloat.Between: low bound above high bound");
  return GreaterOrEqual(v, low, precision) && LessOrEqual(v, high, precision);
}

double ZUDFloat::DivideDef(double dividend, double divisor, double def, Integer precision) {
  // A divisor that rounds to zero counts as zero: at 2 places 0.004 gives def.
  if (Equal(divisor, 0, precision)) return def;
  return Round(CheckedQuotient(dividend, divisor), ctArithmetic, precision);
}

double ZUDFloat::Round(double v, TNxRoundTypes type, Integer precision) {
  if (type == ctNone) return v;
  if (precision < -128 || precision > 127) throw ERangeError(u"Range check error");
  // The sign turns places into a power of ten: 2 places give the step 0.01, -2 places the step
  // 100.
  return RoundByValue(v, type, BaseAndExponentToValue(1, ShortInt(-precision)));
}

// Works on the magnitude and puts the sign back at the end. The value is divided by the step, the
// quotient split into its whole part t and the rest d, and the mode decides by d whether t or t +
// 1 steps are taken. A zero step leaves the value as it is.
double ZUDFloat::RoundByValue(double v, TNxRoundTypes type, double factor) {
  if (factor == 0) return v;
  const double sign = v < 0 ? -1 : 1;
  double x = std::fabs(v);
  // The test of the type has to come first: LessThan and IsZero round with ctArithmetic and so
  // come back into this method, where that test stops the recursion. With a step of 0.01 the value
  // 0.002 gives 0.01 under this rule, not 0.
  const bool minimumRule = type == ctArithmeticSK && LessThan(x, factor, cMinimumPrecision) &&
                           !IsZero(x, cMinimumPrecision);
  double whole = 0;
  // For steps below 1 only the fraction is divided, which keeps the quotient small and its digits
  // exact enough for the limits below. 1234.565 by 0.01 sets 1234 aside, rounds 56.5 steps to 57
  // and adds 0.57 to 1234.
  if (factor < 1) {
    whole = std::trunc(x);
    x -= whole;
  }
  const double q = CheckedQuotient(x, factor);
  const double t = std::trunc(q), d = q - t;
  double r;
  switch (type) {
    // The limits leave room for binary representation: 1.005 is stored slightly too small, yet its
    // 0.49999999999999 of a step still goes up to 1.01. In the same way ctUp ignores a tiny
    // surplus and ctDown accepts a tiny shortfall.
    case ctArithmetic: r = d >= cHalf ? t + 1 : t; break;
    case ctUp: r = d > cUp ? t + 1 : t; break;
    case ctDown: r = d >= cDown ? t + 1 : t; break;
    case ctArithmeticSK:
      r = minimumRule ? (d > cUp ? t + 1 : t) : (d >= cHalf ? t + 1 : t);
      break;
    default: r = q; break;
  }
  double result = r * factor * sign;
  if (factor < 1) result += whole * sign;
  return result;
}

Integer ZUDFloat::RoundToInt(double v) {
  double r = std::nearbyint(v);
  // Written as a negated test so that NaN, for which both comparisons are false, raises too. The
  // cast below is defined only for a value in range.
  if (!(r >= std::numeric_limits<Integer>::min() && r <= std::numeric_limits<Integer>::max()))
    throw EInvalidOp(u"Invalid floating point operation");
  return Integer(r);
}

double ZUDFloat::Divide(double dividend, double divisor) { return CheckedQuotient(dividend, divisor); }

// Squares the base once per bit of the exponent and multiplies in the powers whose bit is set:
// exponent 5 takes base and base^4. The magnitude is formed in 64 unsigned bits, so negating the
// smallest Integer does not overflow.
double ZUDFloat::IntPower(double base, Integer exponent) {
  unsigned long long n = exponent < 0 ? 0ull - (unsigned long long)(long long)exponent : (unsigned long long)exponent;
  double result = 1, b = base;
  while (n) {
    if (n & 1) result *= b;
    b *= b;
    n >>= 1;
  }
  return exponent < 0 ? 1 / result : result;
}

double ZUDFloat::Frac(double v) { return v - std::trunc(v); }

void ZUDFloat::ValueToBaseAndExponent(double v, SmallInt& base, ShortInt& exponent) {
  NX_ASSERT(v >= 0 && std::isfinite(v), u"ZUDFloat.ValueToBaseAndExponent: the value must be positive");
  if (v == 0) {
    base = 0, exponent = 1;
    return;
  }
  int e = int(std::floor(std::log10(v)));
  // Scale by an exact power of ten; mend a logarithm that missed by one.
  auto leading = [&](int ex) { return std::floor(ex >= 0 ? v / IntPower(10, ex) : v * IntPower(10, -ex)); };
  double b = leading(e);
  // Should the logarithm of 1000 come out just below 3, e = 2 gives 10, and the step to e = 3
  // gives the digit 1.
  if (b >= 10) b = leading(++e);
  else if (b < 1) b = leading(--e);
  // A double reaches far beyond a ShortInt's exponents, so 1E200 raises here.
  if (e < -128 || e > 127) throw ERangeError(u"Range check error");
  base = SmallInt(b), exponent = ShortInt(e);
}

double ZUDFloat::BaseAndExponentToValue(SmallInt base, ShortInt exponent) { return base * IntPower(10, exponent); }

Integer ZUDFloat::DecimalPlacesCount(double v) {
  // Counted on the general text with ".": the places after the point without trailing
  // zeros, or minus the zeros the text ends with. An exponent form counts as text too
  // ("1.5E20" has the places "5E2"), which keeps the count small for the callers that
  // take it from a precision.
  const String text = FloatToStr(v, u".");
  const size_t point = text.find(u'.');
  // Without a point npos makes this the entire text: "1200" has no fraction, and its two closing
  // zeros give -2.
  const StringView whole = StringView(text).substr(0, point);
  StringView fraction = point == String::npos ? StringView() : StringView(text).substr(point + 1);
  while (!fraction.empty() && fraction.back() == u'0') fraction.remove_suffix(1);
  if (!fraction.empty()) return Integer(fraction.size());
  Integer zeros = 0;
  for (size_t i = whole.size(); i > 0 && whole[i - 1] == u'0'; --i) ++zeros;
  return -zeros;
}

TFormatSettings ZUDFloat::Settings(StringView decimalSeparator) {
  // New returns a copy, so the caller's separator does not reach the thread's cache.
  TFormatSettings fs = ZUDFormatSettings::New();
  if (!decimalSeparator.empty()) fs.DecimalSeparator = decimalSeparator[0];
  return fs;
}

String ZUDFloat::FloatToStr(double v, StringView decimalSeparator) {
  return ::FloatToStr(v, Settings(decimalSeparator));
}

String ZUDFloat::FloatToStrF(double v, TFloatFormat format, Integer precision, Integer digits,
                             StringView decimalSeparator) {
  return ::FloatToStrF(v, format, precision, digits, Settings(decimalSeparator));
}

String ZUDFloat::FormatFloat(StringView format, double v, StringView decimalSeparator) {
  return ::FormatFloat(format, v, Settings(decimalSeparator));
}

bool ZUDFloat::TryStrToFloat(StringView s, double& value, StringView decimalSeparator) {
  return ::TryStrToFloat(s, value, Settings(decimalSeparator));
}

double ZUDFloat::StrToFloat(StringView s, StringView decimalSeparator) {
  return ::StrToFloat(s, Settings(decimalSeparator));
}

double ZUDFloat::StrToFloatDef(StringView s, double def, StringView decimalSeparator) {
  double v;
  return TryStrToFloat(s, v, decimalSeparator) ? v : def;
}

bool ZUDFloat::TextToFloat(const char16_t* buffer, double& value, TFloatValue valueType,
                           StringView decimalSeparator) {
  return ZUDSystem::TextToFloat(buffer, value, valueType, Settings(decimalSeparator));
}

String ZUDFloat::Format(StringView format, TVarRecs args, StringView decimalSeparator) {
  return ::Format(format, args, Settings(decimalSeparator));
}

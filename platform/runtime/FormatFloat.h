// Float texts in both directions, as the runtime offers them to the framework: the
// general, fixed, number, exponent and currency texts (FloatToStr, FloatToStrF), pattern
// formatting (FormatFloat), and reading text as a float (StrToFloat and its kin,
// TextToFloat). Every float text of the tree is made and read here.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <string>

// ---------------------------------------------------------------------------
// Float to text

// Decimal digits of a float: value = 0.d1d2...dn x 10^exponent, n at most `significant`
// digits (trailing zeros dropped; no digits for zero). Rounding keeps `keep` digits,
// half away from zero. The float texts and the pattern formatting use these.
struct TFloatDecimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};
TFloatDecimal FloatToDecimal(double v, int significant = 15);
void RoundFloatDecimal(TFloatDecimal& d, int keep);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
String FloatToStrF(double v, TFloatFormat format, int precision, int digits);
String FloatToStrF(double v, TFloatFormat format, int precision, int digits, const TFormatSettings& fs);

// The general form with 15 significant digits.
String FloatToStr(double v);
String FloatToStr(double v, const TFormatSettings& fs);

// Formats `value` by a pattern of up to three sections separated by ";" (positive;
// negative; zero). In a section: "0" a digit that is always written, "#" a digit
// written only when significant, "." the decimal separator, "," thousands grouping of
// the whole part, "E+"/"E-" (or "e+"/"e-") followed by up to four "0" the scientific
// form (the sign of the exponent always, or only when negative), text in '...' or
// "..." and every other character written as it is. An empty negative section (or none)
// writes the positive section after "-"; a value that rounds to zero uses the zero
// section when there is one, without a sign. A section without digit placeholders
// writes only its text. An empty pattern gives FloatToStr.
// Whole parts beyond 18 digits fall back to the general text, like FloatToStr.
String FormatFloat(StringView pattern, double value);
String FormatFloat(StringView pattern, double value, const TFormatSettings& fs);

// ---------------------------------------------------------------------------
// Text to float
//
// A number text is: blanks (control characters and spaces) around, an optional sign,
// digits with at most one decimal separator (that of the settings), and an optional
// exponent "e"/"E" with an optional sign and at least one digit; at least one digit in
// all. No thousands separators. A value beyond the range of a double is no number.

double StrToFloat(StringView s);                        // EConvertError "'%s' is not a valid floating point value"
double StrToFloat(StringView s, const TFormatSettings& fs);
double StrToFloatDef(StringView s, double def);
bool TryStrToFloat(StringView s, double& out);
bool TryStrToFloat(StringView s, double& out, const TFormatSettings& fs);

// The kind of number a text is scanned for: a double, or a currency value (four
// decimal places, within the range of a 64-bit count of ten-thousandths).
enum class TFloatValue { fvExtended, fvCurrency };

// Reads the zero-terminated text `buffer` as a number text with the decimal separator of
// `fs`. A currency is rounded to four decimal places, half to even ("0,00025" gives
// 0.0002, "0,00035" gives 0.0004); one outside the currency range is no number. False,
// `value` untouched, for text that is no number (a separator alone, "," or "-,", is none).
bool TextToFloat(const char16_t* buffer, double& value, TFloatValue valueType, const TFormatSettings& fs);

// Pattern formatting of numbers and the text-to-number scan of a character buffer, as
// the runtime offers them to the framework.
#pragma once

#include "platform/SysUtils.h"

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

// The kind of number a text is scanned for: a double, or a currency value (four
// decimal places, within the range of a 64-bit count of ten-thousandths).
enum class TFloatValue { fvExtended, fvCurrency };

// Reads the zero-terminated text `buffer` as a number with the decimal separator of
// `fs` (blanks around it allowed). False, `value` untouched, for text that is no number.
bool TextToFloat(const char16_t* buffer, double& value, TFloatValue valueType, const TFormatSettings& fs);

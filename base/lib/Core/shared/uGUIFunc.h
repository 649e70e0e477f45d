// Small helpers of the GUI side that the business-object and backend units use without
// the controls: whether a field name names an object id, number texts with the locale's
// grouping and decimal separator (the calling thread's settings), and small text tests.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/runtime/SysUtils.h"

#include <vector>

// True when the name is longer than two characters and ends in "_ID" (any case), or is
// "OBJID" (any case).
bool IsIdFieldName(StringView AName);

// The value with the thousands separator of the process's format settings and ADigits
// decimals when the settings have a thousands separator, else in fixed notation with
// ADigits decimals.
String FloatToNumberStr(double AValue, Integer APrecision, Integer ADigits);

// AText without the locale's thousand separator.
String StripThousandSeparators(const String& AText);
// AText with the locale's thousand separator between groups of three digits of its integer
// part (the part before the decimal mark — "." when the text has one, else "," when it has
// one, else the locale's — or before an exponent "E"/"e"), the sign kept in front and the rest
// unchanged; with AInsert false AText unchanged.
String InsertThousandSeparators(const String& AText, bool AInsert);
// Reads AText as a number with ADecimalSeparator (nil: the locale's): only signs, digits,
// "E"/"e" and the separator may occur (no blanks, no thousand separators) and the text may
// not be longer than 127 characters; False leaves AValue untouched.
bool TextToFloatWithSeparator(const String& AText, double& AValue, const WideChar* ADecimalSeparator);
// No character outside "0123456789" (the empty text too).
bool IsNumeric(StringView AText);
// Equal with the ASCII letters' case ignored.
bool IsSameText(StringView A, StringView B);
// AText without the parts in double quotes, quotes included; an unclosed quote removes the
// rest.
String RemoveQuotedText(const String& AText);
// "Áno" for True, "Nie" for False.
String BoolToYesNoText(bool AValue);
// 1 shifted left by N (the count taken modulo 32) for N > 0, else 1.
Integer BitValue(Integer N);
// Clears the lists given (nil ones are left out), then adds every item to AStrings and its
// index as decimal text to AValues.
void FillStringsWithIndexes(const std::vector<String>& AItems, TStrings* AStrings, TStrings* AValues);

// Small helpers of the GUI side that the business-object and backend units use without
// the controls: whether a field name names an object id, and a number with the
// locale's grouping.
#pragma once

#include "platform/SysUtils.h"

// True when the name is longer than two characters and ends in "_ID" (any case), or is
// "OBJID" (any case).
bool IsIdFieldName(StringView AName);

// The value with the thousands separator of the process's format settings and ADigits
// decimals when the settings have a thousands separator, else in fixed notation with
// ADigits decimals.
String FloatToNumberStr(double AValue, Integer APrecision, Integer ADigits);

// Typed-key corrections for number editors and the plain string helpers they use to
// normalise a number's text.
#pragma once

#include "platform/runtime/SysUtils.h"

class CFxNumEditKeyFunc {
 public:
  CFxNumEditKeyFunc() = delete;

  // The unshifted top row of a Czech keyboard ("é+ěščřžýáí") becomes the digits 0..9;
  // any other key stays (case-sensitive: "É" stays).
  static void CorrectCzechCharAsNumber(WideChar& AKey);
  // A typed "." or "," becomes the settings' decimal separator.
  static void CorrectDecimalSeparator(WideChar& AKey, const TFormatSettings& AFrmtSettings);
};

// AText with every non-overlapping ASubStr replaced, left to right; the replacement put
// in is not searched again. An empty ASubStr leaves the text as it is.
String ReplaceAllOccurrences(const String& AText, const String& ASubStr, const String& AReplacement);
// AText without any AChar.
String DeleteAllChars(const String& AText, WideChar AChar);

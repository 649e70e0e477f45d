/*
 * Adjusts typed keys for number editors and replaces or removes characters in a text. The key
 * methods change the key in place, the text functions build a new string.
 */
#include "nx/zud/numbers/uNumEditFunc.h"

namespace {
// The index is the digit: "é" at 0 gives 0, "í" at 9 gives 9.
constexpr char16_t cCzechDigitKeys[] = u"é+ěščřžýáí";
}

void CFxNumEditKeyFunc::CorrectCzechCharAsNumber(WideChar& AKey) {
  for (int i = 0; i < 10; ++i)
    if (cCzechDigitKeys[i] == AKey) {
      AKey = static_cast<WideChar>(u'0' + i);
      return;
    }
}

void CFxNumEditKeyFunc::CorrectDecimalSeparator(WideChar& AKey, const TFormatSettings& AFrmtSettings) {
  if ((AKey == u'.' || AKey == u',') && AKey != AFrmtSettings.DecimalSeparator) AKey = AFrmtSettings.DecimalSeparator;
}

String ReplaceAllOccurrences(const String& AText, const String& ASubStr, const String& AReplacement) {
  // An empty search text would be found at every position without moving from, and the loop would
  // not end.
  if (ASubStr.empty()) return AText;
  String result;
  result.reserve(AText.size());
  size_t from = 0;
  for (;;) {
    const size_t at = AText.find(ASubStr, from);
    if (at == String::npos) break;
    result.append(AText, from, at - from);
    result += AReplacement;
    from = at + ASubStr.size();
  }
  result.append(AText, from, String::npos);
  return result;
}

String DeleteAllChars(const String& AText, WideChar AChar) {
  String result;
  result.reserve(AText.size());
  for (WideChar c : AText)
    if (c != AChar) result += c;
  return result;
}

/*
 * Turns text into SQL literals; one function keeps quotes already doubled, the other doubles each
 * quote it meets.
 */
#include "base/lib/Core/uSQLValues.h"

#include "base/lib/Core/iDBTypes.h"

String SQLLiteralBody(StringView AText) {
  String result;
  result.reserve(AText.size() + 2);
  for (size_t i = 0; i < AText.size(); ++i) {
    result += AText[i];
    if (AText[i] != u'\'') continue;
    // Skipping the pair's second quote keeps a''b unchanged, while a'b becomes a''b and three
    // quotes become four.
    if (i + 1 < AText.size() && AText[i + 1] == u'\'') ++i;  // a doubled quote stays doubled
    result += u'\'';
  }
  return result;
}

String SQLStringLiteral(StringView AText, const String& APrefix) {
  String result = APrefix + u"'";
  for (char16_t c : AText) {
    result += c;
    if (c == u'\'') result += u'\'';
  }
  return result + u"'";
}

String NationalStringLiteralPrefix() {
  constexpr Byte cNationalCharColumnType = 11;
  return GetStringLiteralPrefix(cNationalCharColumnType);
}

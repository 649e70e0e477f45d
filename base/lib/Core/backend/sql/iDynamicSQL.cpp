/*
 * Holds the display texts of the date filters, each paired with its filter code, and turns a
 * user's search text into a LIKE pattern.
 */
#include "base/lib/Core/backend/sql/iDynamicSQL.h"

#include "nx/zud/text/iZUDStrings.h"

// The rows stand in display order, not in enum order, so a row is matched by its Code and not by
// its index: the row at index 1 has the enum value 12.
const TNxDateFromToFilterDescription NxDateFromToFilterDescriptions[15] = {
    {u"Podľa zadaných dátumov", dftftSpecifiedDates},
    {u"Aktuálny fiškálny rok", dftftActualFiscalYear},
    {u"Minulý fiškálny rok", dftftLastFiscalYear},
    {u"Aktuálny kalendárny rok", dftftActualYear},
    {u"Minulý kalendárny rok", dftftLastYear},
    {u"Aktuálny mesiac", dftftActualMonth},
    {u"Minulý mesiac", dftftLastMonth},
    {u"Aktuálny týždeň", dftftActualWeek},
    {u"Minulý týždeň", dftftLastWeek},
    {u"Aktuálny štvrťrok", dftftActualQuarter},
    {u"Minulý štvrťrok", dftftLastQuarter},
    {u"Len dnes", dftftToday},
    {u"Včera", dftftYesterday},
    {u"Za posledný rok", dftftInLastYear},
    {u"Vlastné nastavenie", dftftOwnSetting},
};

const TNxDateFilterDescription NxDateFilterDescriptions[4] = {
    {u"Podľa zadaného dátumu", dftSpecifiedDates},
    {u"Dnes", dftToday},
    {u"Včera", dftYesterday},
    {u"Vlastné nastavenie", dftOwnSetting},
};

String WildCharsToLikePattern(const String& AValue) {
  String value = AValue;
  const bool quoted = !Trim(value).empty() && value.front() == u'\'' && value.back() == u'\'';
  // A lone quote is both front and back, so it becomes an empty text and the result is two quotes.
  if (quoted) value = value.size() >= 2 ? value.substr(1, value.size() - 2) : String();
  String result;
  result.reserve(value.size() + 8);
  for (char16_t c : value) {
    switch (c) {
      case u'\'': result += u"''"; break;
      // The tilde is the escape character of the result, so a typed one may not get through:
      // a*b_c~ gives a%b~_c.
      case u'~': break;
      case u'_': result += u"~_"; break;
      case u'%': result += u"~%"; break;
      case u'*': result += u'%'; break;
      case u'?': result += u'_'; break;
      default: result += c;
    }
  }
  return quoted ? u"'" + result + u"'" : result;
}

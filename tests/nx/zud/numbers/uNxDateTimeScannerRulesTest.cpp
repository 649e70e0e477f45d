// Rules of the date-time scanner as a table: separators, the two modes, invalid dates,
// the ends of the date range, times and Slovak month names.
#include "nx/zud/numbers/uNxDateTimeScanner.h"

#include "nx/zud/text/aConsts.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Locale.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace dt_scanner_rules_test {

struct TCase {
  const char16_t* format;
  const char16_t* text;
  TNxDateTimeScannerOption option;
  TDateTime expected;
};

constexpr TNxDateTimeScannerOption kExact = TNxDateTimeScannerOption::dtsoExact;
constexpr TNxDateTimeScannerOption kOrder = TNxDateTimeScannerOption::dtsoOrder;

TEST(TNxDateTimeScannerRules, TableOfTextsAndFormats) {
  const TDateTime feb1 = EncodeDate(2024, 2, 1);
  const TDateTime none = cNullDate;
  const std::vector<TCase> cases = {
      // Invalid days, months and times give the null date.
      {u"d.M.yyyy", u"29.2.2023", kExact, none},
      {u"d.M.yyyy", u"29.2.2024", kExact, EncodeDate(2024, 2, 29)},
      {u"d.M.yyyy", u"31.4.2024", kOrder, none},
      {u"d.M.yyyy", u"0.1.2024", kExact, none},
      {u"d.M.yyyy", u"1.0.2024", kExact, none},
      // The ends of the date range; leading zeros of a year are no century.
      {u"d.M.yyyy", u"1.1.1", kExact, EncodeDate(1, 1, 1)},
      {u"d.M.yyyy", u"31.12.9999", kOrder, EncodeDate(9999, 12, 31)},
      // Order: anything that is no digit separates the numbers.
      {u"d.M.yyyy", u"x1y2z2024", kOrder, feb1},
      {u"d.M.yyyy", u"x1y2z2024", kExact, none},
      {u"d.M.yyyy", u"abc", kOrder, none},
      {u"d.M.yyyy", u"1.2.0024", kOrder, EncodeDate(24, 2, 1)},
      // The format letters are case-insensitive.
      {u"D.M.YYYY", u"1.2.2024", kExact, feb1},
      // An hour without minutes adds nothing to the date.
      {u"d.M.yyyy h:n:s", u"1.2.2024 10", kOrder, feb1},
      {u"d.M.yyyy h:n:s", u"1.2.2024 23:59:59", kExact, feb1 + EncodeTime(23, 59, 59, 0)},
      // Before 30.12.1899 the value is negative: the time of day counts away from zero.
      {u"d.M.yyyy h:n", u"1.1.1800 12:00", kExact, EncodeDate(1800, 1, 1) - 0.5},
      {u"d.M.yyyy h:n", u"1.2.2024 23:60", kOrder, none},
      // A time alone, with a format that has only a time.
      {u"h:n", u"0:00", kOrder, EncodeTime(0, 0, 0, 0)},
      {u"h:n", u"10", kOrder, none},
      // Slovak long month names, matched with case and diacritics.
      {u"d. mmmm yyyy", u"1. február 2024", kExact, feb1},
      {u"d. mmmm yyyy", u"1. február 2024", kOrder, feb1},
      {u"d. mmmm yyyy", u"1. Február 2024", kExact, none},
      {u"d. mmmm yyyy", u"1. februar 2024", kOrder, none},
      {u"d. mmmm yyyy", u"24. december 2024", kExact, EncodeDate(2024, 12, 24)},
      {u"d. mmmm yyyy", u"5. máj 2024", kExact, EncodeDate(2024, 5, 5)},
  };
  std::vector<std::string> failures;
  std::thread([&] {
    SetThreadLocaleFormatSettings(SlovakLocaleFormatSettings());
    for (const TCase& c : cases) {
      const TDateTime got = TNxDateTimeScanner::ConvertDateTimeFormat(c.text, c.format, c.option);
      if (got != c.expected)
        failures.push_back(StringToUtf8(String(c.format)) + " | " + StringToUtf8(String(c.text)) +
                           (c.option == kExact ? " exact" : " order") + ": got " + std::to_string(got) +
                           ", expected " + std::to_string(c.expected));
    }
  }).join();
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace dt_scanner_rules_test

// Amounts, integers and dates of a payment order compared with small readers
// of the host's forms, over seeded random texts loaded as UTF-8 and as UTF-16.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>

#include "base/lib/Core/data/uXML.h"
#include "base/lib/vur/uVURObj.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/SysUtils.h"

namespace vur_values_ref {

using TDoc = TIntfPtr<INxXMLDOMDocument>;

// Gives 1 to most digits, leading zeros included. The limit must be positive, since it is used as
// a divisor.
std::string Digits(std::mt19937& rng, int most) {
  std::string s;
  for (int n = 1 + static_cast<int>(rng() % most); n > 0; --n) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// An amount text and the value the host means by it (0 when it is no number).
std::pair<std::string, double> RandomAmount(std::mt19937& rng) {
  // Texts that are no amount and must read as 0, among them doubled signs and points, trailing
  // letters, commas and a number too large for a double.
  static const char* kJunk[] = {"", "abc", "1..2", "1.2.3", "--1", "1-", "12a", "0x10", "1,2,3", ".", "-",
                                "\xD9\xA1\xD9\xA2", "1" "000000000000000000000000000000000000000000000000000000000"
                                "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
                                "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
                                "00000000000000000000000000000000000000000000000000000000000000000000000000000000"
                                "0000000000000000000000000000000000000000000000000000000000000000000000000000000"};
  if (rng() % 4 == 0) return {kJunk[rng() % std::size(kJunk)], 0.0};
  std::string s = rng() % 3 == 0 ? "-" : "";
  s += Digits(rng, 12);
  if (rng() % 2) s += "." + Digits(rng, 6);
  // The expected value comes from the C library and is later compared for equality, so the reader
  // under test has to round to the very same double.
  return {s, std::strtod(s.c_str(), nullptr)};
}

std::pair<std::string, int32_t> RandomInteger(std::mt19937& rng) {
  // Values at and just past both ends of the 32-bit range, and texts that merely begin like a
  // number.
  static const char* kEdge[] = {"2147483647", "-2147483648", "2147483648", "-2147483649", "9223372036854775808",
                                "-0", "", "x", "1.5", "12 3", "\xD9\xA1"};
  if (rng() % 3 == 0) {
    std::string s = kEdge[rng() % std::size(kEdge)];
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // A number must use up the whole text and fit 32 bits: "12 3" stops at the blank and "1.5" at
    // the point, so both count as 0. Without the test for an empty text, "" would pass as fully
    // read.
    bool number = !s.empty() && *end == 0 && v >= INT32_MIN && v <= INT32_MAX && s.size() < 19;
    return {s, number ? static_cast<int32_t>(v) : 0};
  }
  // Eleven digits fit a long long, so stoll cannot throw here, but they often exceed 32 bits:
  // 99999999999 is expected to read as 0.
  std::string s = (rng() % 2 ? "-" : "") + Digits(rng, 11);
  long long v = std::stoll(s);
  return {s, v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : 0};
}

std::pair<std::string, double> RandomDate(std::mt19937& rng) {
  // The ranges go one step past both ends, with months 0 to 13, days 0 to 32 and a year 0.
  int y = static_cast<int>(rng() % 10000), m = static_cast<int>(rng() % 14), d = static_cast<int>(rng() % 33);
  // A third of the dates is drawn again from plausible ranges so that enough valid days occur; 31
  // April and the like can still come up.
  if (rng() % 3 == 0) {
    y = 1900 + static_cast<int>(rng() % 200);
    m = 1 + static_cast<int>(rng() % 12);
    d = 1 + static_cast<int>(rng() % 31);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
  std::string s = text;
  // Half of the draws break the form with dashes, seven digits or nine digits. These must give no
  // date, even when the day itself exists.
  switch (rng() % 6) {
    case 0: s = s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6); return {s, 0.0};
    case 1: return {s.substr(0, 7), 0.0};
    case 2: return {s + "0", 0.0};
    default: break;
  }
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The Gregorian rule: 2000 is a leap year, 1900 is not.
  bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  // The month is checked before it indexes the table, so months 0 and 13 never read outside it.
  // EncodeDate is called for real days alone.
  bool valid = y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  return {s, valid ? static_cast<double>(EncodeDate(y, m, d)) : 0.0};
}

TBytes Utf16Bytes(const std::string& utf8) {
  std::u16string text = Utf8ToString(utf8);
  // The byte order mark for little-endian UTF-16; the loop then writes the low byte of each unit
  // first, so "P" becomes 50 00.
  TBytes bytes = {0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

TEST(VURPaymentOrderValues, AmountsIntegersAndDatesOnBothRoads) {
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937 rng(7103);
  for (int round = 0; round < 300; ++round) {
    auto [amountText, amount] = RandomAmount(rng);
    auto [positionText, position] = RandomInteger(rng);
    auto [ordText, ord] = RandomInteger(rng);
    auto [dueText, due] = RandomDate(rng);
    auto [rowDueText, rowDue] = RandomDate(rng);
    // The values go in unescaped, which works because the generators produce neither "<" nor "&".
    // The lower-case "amount" also relies on names matching in any case.
    std::string xml = "<P><OrdNumber>" + ordText + "</OrdNumber><DueDate>" + dueText + "</DueDate><Rows><R><amount>" +
                      amountText + "</amount><Position>" + positionText + "</Position><DueDate>" + rowDueText +
                      "</DueDate></R></Rows></P>";
    // The same document is loaded in both encodings against one expectation, so a difference
    // between the two ways of reading shows as well.
    for (bool utf16 : {false, true}) {
      TDoc doc = NewXMLDOMDocument();
      ASSERT_TRUE(doc->LoadFromBytes(utf16 ? Utf16Bytes(xml) : TBytes(xml.begin(), xml.end()), true)) << xml;
      TNxVURPaymentOrder order;
      order.LoadFromXML(doc);
      ASSERT_EQ(order.RowCount(), 1) << xml;
      const std::string where = xml + (utf16 ? " (UTF-16)" : " (UTF-8)");
      EXPECT_EQ(order.OrdNumber(), ord) << where;
      EXPECT_EQ(order.DueDate(), due) << where;
      EXPECT_EQ(order.Rows(0)->Amount(), amount) << where;
      EXPECT_EQ(order.Rows(0)->Position(), position) << where;
      EXPECT_EQ(order.Rows(0)->DueDate(), rowDue) << where;
      // Stops at the first document that fails, as hundreds of further reports would hide it.
      if (HasFailure()) return;
    }
  }
}

}  // namespace vur_values_ref

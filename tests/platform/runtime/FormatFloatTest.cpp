/*
 * Pins the text that FormatFloat and FloatToStrF give for doubles and the values that TextToFloat
 * reads back, as tables of inputs and expected results. Pattern rows go through ExpectPatterns,
 * which formats a value and compares the text; the FloatToStrF and TextToFloat tables have loops
 * of their own. Settings are passed explicitly, Invariant for a decimal point and Slovak for a
 * decimal comma, so a row names the separators it depends on. The tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include "platform/runtime/FormatFloat.h"

#include <cmath>
#include <limits>

namespace {

// The pointers are not owned; the rows use string literals, which live as long as the program.
struct PatternCase {
  const char16_t* pattern;
  double value;
  const char16_t* expected;
};

// Both sides are turned into UTF-8 so that a mismatch prints as readable text. The pattern and
// value are added to the message because all rows fail on the same source line, and EXPECT lets
// the remaining rows run after a failure.
void ExpectPatterns(const TFormatSettings& fs, std::initializer_list<PatternCase> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(FormatFloat(c.pattern, c.value, fs)), StringToUtf8(c.expected))
        << StringToUtf8(c.pattern) << " of " << c.value;
}

// Ties go away from zero as seen in decimal: the double 2.675 lies slightly below that number, yet
// two places must give 2.68, so rounding the raw binary value would break the row. A "0" forces a
// digit and a "#" shows one only when needed, but in "#0#" the position after the "0" is forced
// too, so 5 gives "05". A value that rounds to zero loses its minus, as -0.04 does with one place.
TEST(FormatFloat, DigitPlaceholdersAndRounding) {
  ExpectPatterns(TFormatSettings::Invariant(),
                 {
                     {u"0", 1234.5, u"1235"},
                     {u"0", -1234.5, u"-1235"},
                     {u"0.00", 2.675, u"2.68"},
                     {u"0.000", 1.0005, u"1.001"},
                     {u"000", 7, u"007"},
                     {u"#0#", 5, u"05"},
                     {u"0.##", 1, u"1"},
                     {u"0.##", 1.5, u"1.5"},
                     {u"0.##", 1.256, u"1.26"},
                     {u"0.0#", 2, u"2.0"},
                     {u"#.##", 0.5, u".5"},
                     {u"0.00", 0.5, u"0.50"},
                     {u".00", 1.5, u"1.50"},
                     {u"#", 0, u""},
                     {u"0", 0, u"0"},
                     {u"0.0", -0.04, u"0.0"},
                     {u"0.00", 123456789.125, u"123456789.13"},
                     {u"x", 5, u"x"},
                 });
}

// A comma between placeholders groups the whole integer part, wherever it stands, so "#,0" gives
// 1234567 two separators. Grouping works on the rounded and padded digits: 999999.5 becomes
// 1,000,000, and 5 under "0,000" becomes 0,005.
TEST(FormatFloat, ThousandsGrouping) {
  ExpectPatterns(TFormatSettings::Invariant(), {
                                                   {u"#,##0.00", 1234567.891, u"1,234,567.89"},
                                                   {u"#,##0.00", -1234.5, u"-1,234.50"},
                                                   {u"#,##0", 999999.5, u"1,000,000"},
                                                   {u"#,##0", 12, u"12"},
                                                   {u"0,000", 5, u"0,005"},
                                                   {u"#,0", 1234567, u"1,234,567"},
                                               });
  // The comma and point in a pattern are fixed symbols; the settings choose the characters
  // written, here a no-break space and a comma.
  ExpectPatterns(TFormatSettings::Slovak(), {{u"#,##0.00", 1234.5, u"1\u00A0234,50"}});
}

TEST(FormatFloat, ScientificForm) {
  ExpectPatterns(TFormatSettings::Invariant(), {
                                                   {u"0.00E+00", 1234.5, u"1.23E+03"},
                                                   {u"0.00E+00", 0.00012345, u"1.23E-04"},
                                                   {u"0.00E-00", 1234.5, u"1.23E03"},
                                                   {u"0.00e-0", 0.05, u"5.00e-2"},
                                                   {u"00.0E+0", 1234.5, u"12.3E+2"},
                                                   {u"0.00E+00", -1234.5, u"-1.23E+03"},
                                                   {u"0.00E+00", 0, u"0.00E+00"},
                                                   {u"0.0E+0", 9.96, u"1.0E+1"},
                                               });
}

// Sections stand for positive, negative and zero values. The zero section is chosen after
// rounding, so -0.4 under "0" gives "zero" and not "(0)". A negative section supplies its own sign
// marks, while an empty one falls back to the first section with a minus. Inside quotes, ";" does
// not split sections and "#0" is plain text.
TEST(FormatFloat, SectionsAndLiterals) {
  ExpectPatterns(TFormatSettings::Invariant(), {
                                                   {u"0;(0);zero", 5, u"5"},
                                                   {u"0;(0);zero", -5, u"(5)"},
                                                   {u"0;(0);zero", 0, u"zero"},
                                                   {u"0;(0);zero", -0.4, u"zero"},
                                                   {u"0;(0)", 0, u"0"},
                                                   {u"0.00;;zero", -1.5, u"-1.50"},
                                                   {u"0.00;;zero", 0.001, u"zero"},
                                                   {u"'a;b' 0", 3, u"a;b 3"},
                                                   {u"\"#0\" 0.00", 5, u"#0 5.00"},
                                                   {u"0.00 'EUR'", 5, u"5.00 EUR"},
                                                   {u"0 %", 5, u"5 %"},
                                               });
}

// An empty pattern, a value as large as 1e20, an infinity and a NaN ignore the pattern's layout
// and come out as general text.
TEST(FormatFloat, FallsBackToGeneralText) {
  TFormatSettings fs = TFormatSettings::Invariant();
  EXPECT_EQ(FormatFloat(u"", 1.5, fs), u"1.5");
  EXPECT_EQ(FormatFloat(u"0", 1e20, fs), u"1E20");
  EXPECT_EQ(FormatFloat(u"0.00", std::numeric_limits<double>::infinity(), fs), u"INF");
  EXPECT_EQ(FormatFloat(u"0.00", std::nan(""), fs), u"NAN");
  // Only 15 significant digits are kept, so the last three of the 18 are rounded away and written
  // as zeros.
  EXPECT_EQ(FormatFloat(u"0", 123456789012345678.0, fs), u"123456789012346000");
}

// The fixed and number texts keep the precision they are given: the value is first
// rounded to that many significant digits, and a whole part with more digits than that
// is written as the general text (so a huge value is a short exponent form, not three
// hundred digits of which only the first fifteen mean anything).
TEST(FloatToStrF, FixedAndNumberTextsKeepThePrecision) {
  TFormatSettings fs = TFormatSettings::Invariant();
  // With precision 3, 1234.5 has four whole digits and turns into 1.23E3; with precision 4,
  // 123.456 is first cut to 123.5 and then padded to 123.50. The limit is exact: 1e17 has 18
  // digits and stays fixed at precision 18, 1e18 has 19 and does not. A precision above 15 brings
  // no more digits, as the 123456789012346000 row shows.
  struct {
    double value;
    TFloatFormat format;
    int precision, digits;
    const char16_t* expected;
  } cases[] = {
      {1e300, TFloatFormat::ffFixed, 18, 0, u"1E300"},
      {-1e20, TFloatFormat::ffNumber, 18, 2, u"-1E20"},
      {1e18, TFloatFormat::ffFixed, 18, 2, u"1E18"},
      {1e17, TFloatFormat::ffFixed, 18, 2, u"100000000000000000.00"},
      {123456789012345678.0, TFloatFormat::ffFixed, 18, 0, u"123456789012346000"},
      {1234.5, TFloatFormat::ffFixed, 3, 1, u"1.23E3"},
      {123.456, TFloatFormat::ffFixed, 4, 2, u"123.50"},
      {123456.75, TFloatFormat::ffNumber, 7, 2, u"123,456.80"},
      {-0.0001234, TFloatFormat::ffFixed, 2, 6, u"-0.000120"},
      {0.5, TFloatFormat::ffFixed, 15, 0, u"1"},
      {1234.5, TFloatFormat::ffNumber, 15, 2, u"1,234.50"},
      {-std::numeric_limits<double>::max(), TFloatFormat::ffNumber, 15, 2, u"-1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), TFloatFormat::ffFixed, 15, 2, u"0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(FloatToStrF(c.value, c.format, c.precision, c.digits, fs)), StringToUtf8(c.expected))
        << c.value << " at precision " << c.precision << ", " << c.digits << " places";
}

// Blanks around the number are accepted, and the currency kind rounds to four decimal places while
// reading.
TEST(TextToFloat, ReadsNumbersAndCurrency) {
  TFormatSettings fs = TFormatSettings::Slovak();
  double v = -1;
  EXPECT_TRUE(TextToFloat(u" 12,5 ", v, TFloatValue::fvExtended, fs));
  EXPECT_DOUBLE_EQ(v, 12.5);
  EXPECT_TRUE(TextToFloat(u"1,234567", v, TFloatValue::fvCurrency, fs));
  EXPECT_DOUBLE_EQ(v, 1.2346);
  // A refused text must leave the target alone; 7 is a value that none of the three readings below
  // could produce.
  v = 7;
  EXPECT_FALSE(TextToFloat(u"12.5", v, TFloatValue::fvExtended, fs));
  EXPECT_FALSE(TextToFloat(u"1e300", v, TFloatValue::fvCurrency, fs));
  EXPECT_FALSE(TextToFloat(nullptr, v, TFloatValue::fvExtended, fs));
  EXPECT_EQ(v, 7);
}

// The one text-to-float reading of the tree, with a decimal comma: a currency is rounded
// half to even from the exact decimal text and must fit a 64-bit count of
// ten-thousandths; a separator alone is no number here.
TEST(TextToFloat, Table) {
  const TFormatSettings fs = TFormatSettings::Slovak();
  constexpr auto X = TFloatValue::fvExtended;
  constexpr auto C = TFloatValue::fvCurrency;
  // The value of a row with ok false is not read. For a currency, count ten-thousandths: 0,00025
  // is 2.5 and goes to 2, 0,00035 is 3.5 and goes to 4, and 0,000250001 is just above the tie and
  // goes to 3. The largest count is 9223372036854775807; one more is accepted only with a minus.
  struct Case {
    const char16_t* text;
    TFloatValue kind;
    bool ok;
    double value;
  } cases[] = {
      {u"1,5", X, true, 1.5},
      {u" -2,25 ", X, true, -2.25},
      {u"+,5", X, true, 0.5},
      {u"5,", X, true, 5},
      {u"1e+5", X, true, 1e5},
      {u"1E-3", X, true, 0.001},
      {u"1e300", X, true, 1e300},
      {u"0,00025", X, true, 0.00025},
      {u"0,00025", C, true, 0.0002},  // a tie goes to the even count
      {u"0,00035", C, true, 0.0004},
      {u"0,00015", C, true, 0.0002},
      {u"-0,00025", C, true, -0.0002},
      {u"1,00005", C, true, 1.0},
      {u"0,000250001", C, true, 0.0003},
      {u"1,234567", C, true, 1.2346},
      {u"2,5e-4", C, true, 0.0002},
      {u"25e-5", C, true, 0.0002},
      {u"-0,00004", C, true, 0.0},
      {u"922337203685477,5807", C, true, 922337203685477.5807},
      {u"-922337203685477,5808", C, true, -922337203685477.5808},
      {u"922337203685477,5808", C, false, 0},
      {u"1e300", C, false, 0},
      {u"1e999", X, false, 0},
      {u"1e999", C, false, 0},
      {u",", X, false, 0},
      {u"-,", X, false, 0},
      {u",", C, false, 0},
      {u"", X, false, 0},
      {u"   ", X, false, 0},
      {u"x", X, false, 0},
      {u"1.5", X, false, 0},
      {u"1\u00A0000", X, false, 0},
      {u"1 000", X, false, 0},
      {u"1e", X, false, 0},
      {u"1e+", C, false, 0},
      {u"e5", X, false, 0},
      {u"1,5,", X, false, 0},
      {u"--1", X, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text) + (c.kind == C ? " as currency" : ""));
    double v = 7;
    EXPECT_EQ(TextToFloat(c.text, v, c.kind, fs), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
      // Needed besides the comparison above, which takes -0.0 and 0.0 as equal; the row "-0,00004"
      // would otherwise pass with either sign.
      EXPECT_FALSE(std::signbit(v) && v == 0);  // a currency has no negative zero
    } else {
      EXPECT_EQ(v, 7);
    }
    if (c.kind == X) {  // StrToFloat reads the same numbers
      double w = 0;
      EXPECT_EQ(TryStrToFloat(c.text, w, fs), c.ok);
      if (c.ok) {
        // Exact equality, not nearly equal, because both functions must give the same double for
        // the same text.
        EXPECT_EQ(w, v);
      }
    }
  }
}

}  // namespace

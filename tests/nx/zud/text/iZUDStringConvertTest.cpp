/*
 * Checks the string helpers: classification and counting of characters, number, Boolean, currency
 * and variant conversions, and the passage between strings and bytes. Most tests run a table of
 * texts with hand-written answers. One test instead builds thousands of random texts and compares
 * several helpers with short reference versions of their rules, so a rule that changes on purpose
 * has to be changed in both the table and the reference. Several conversions read the process-wide
 * format settings, and the tests expect a decimal comma there.
 */
#include "nx/zud/text/iZUDStrings.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <random>

#include "nx/zud/text/iAnsiStrings.h"
#include "nx/zud/numbers/iZUDBools.h"

#include "platform/runtime/SysUtils.h"

namespace {

using Z = ZUDString;

// Makes a String of a table entry, so that a failure message prints the text itself.
String Show(const char16_t* s) { return s; }

// Empty text passes every check except IsInteger, which needs at least one digit. A wide hex
// string is made of groups of four digits whose last two are 00, the high byte in low-byte-first
// order: "4100e900" holds "Aé", while "4142" fails because its high byte is 42.
TEST(ZUDStringConvertTest, ClassificationTable) {
  struct {
    const char16_t* text;
    bool blank, blankEx, numeric, integer, hex, wideHex;
  } cases[] = {
      // text               blank  blankEx numeric integer hex    wideHex
      {u"", true, true, true, false, true, true},
      {u"-", false, false, false, false, false, false},
      {u"+", false, false, false, false, false, false},
      {u"--5", false, false, false, false, false, false},
      {u"+5", false, false, false, true, false, false},
      {u"-12", false, false, false, true, false, false},
      {u"0042", false, false, true, true, true, false},
      {u"5-", false, false, false, false, false, false},
      {u"\t\f  ", true, false, false, false, false, false},
      {u" \r\n\t", true, true, false, false, false, false},
      {u" x ", false, false, false, false, false, false},
      {u"\u00A0", false, false, false, false, false, false},  // no-break space is no blank
      {u"\u0663", false, false, false, false, false, false},  // Arabic-Indic three: not 0-9
      {u"00FFab", false, false, false, false, true, false},
      {u"0x1F", false, false, false, false, false, false},
      {u"4100e900", false, false, false, false, true, true},
      {u"4100E900", false, false, false, false, true, true},
      {u"4142", false, false, true, true, true, false},
      {u"410", false, false, true, true, true, false},
      {u"41004", false, false, true, true, true, false},
      {u"ff\uFF41", false, false, false, false, false, false},  // full-width a is no hex digit
  };
  for (const auto& c : cases) {
    String t = Show(c.text);
    EXPECT_EQ(Z::IsBlank(t), c.blank) << ::testing::PrintToString(t);
    EXPECT_EQ(Z::IsBlankEx(t), c.blankEx) << ::testing::PrintToString(t);
    EXPECT_EQ(Z::IsNumeric(t), c.numeric) << ::testing::PrintToString(t);
    EXPECT_EQ(Z::IsInteger(t), c.integer) << ::testing::PrintToString(t);
    EXPECT_EQ(Z::IsHexString(t), c.hex) << ::testing::PrintToString(t);
    EXPECT_EQ(Z::IsWideHexString(t), c.wideHex) << ::testing::PrintToString(t);
  }
}

// Digits and letters are counted by Unicode category, not by ASCII range: "Abc1Ž2ý" has the
// capitals A and Ž and the small letters b, c and ý.
TEST(ZUDStringConvertTest, CharacterCounts) {
  struct {
    const char16_t* text;
    Integer digits, caps, low, spec;
  } cases[] = {
      {u"", 0, 0, 0, 0},
      {u"Abc1Ž2ý", 2, 2, 3, 0},
      {u"x!y", 0, 0, 2, 1},
      {u"a\"b'c", 0, 0, 3, 0},             // ASCII quotes are not special
      {u"a\u201Db\u2019c", 0, 0, 3, 2},    // typographic right quotes are
      {u" #$%&()*+,-./:;<=>?@[\\]^_`{|!}~", 0, 0, 0, 31},
      {u"\u0663\u00B2", 1, 0, 0, 0},        // Arabic-Indic digit counts, superscript two not
      {u"ÁČĎÉ", 0, 4, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Z::DigitCount(c.text), c.digits) << ::testing::PrintToString(Show(c.text));
    EXPECT_EQ(Z::CapsLetterCount(c.text), c.caps) << ::testing::PrintToString(Show(c.text));
    EXPECT_EQ(Z::LowLetterCount(c.text), c.low) << ::testing::PrintToString(Show(c.text));
    EXPECT_EQ(Z::SpecCharCount(c.text), c.spec) << ::testing::PrintToString(Show(c.text));
  }
}

TEST(ZUDStringConvertTest, ValidateThruPattern) {
  // A pattern holds one bit for each character from 0 to 255, and a text passes when the bit of
  // each of its characters is set.
  TNxCharPattern digits;
  for (char c = '0'; c <= '9'; ++c) digits.set(static_cast<unsigned char>(c));
  TNxCharPattern all;
  all.set();
  TNxCharPattern latin1;
  latin1.set(0xE9);
  EXPECT_TRUE(Z::ValidateThruPattern(u"", digits));
  EXPECT_TRUE(Z::ValidateThruPattern(u"0123", digits));
  EXPECT_FALSE(Z::ValidateThruPattern(u"01a3", digits));
  EXPECT_TRUE(Z::ValidateThruPattern(u"é", latin1));
  EXPECT_FALSE(Z::ValidateThruPattern(u"\u0169", latin1));  // 0x169 must not alias 0x69
  EXPECT_FALSE(Z::ValidateThruPattern(u"a\u017D", all));     // above U+00FF: false whatever the pattern
}

// Characters from U+0080 up become the prefix and four capital hex digits; U+007F is the last one
// left as it is.
TEST(ZUDStringConvertTest, EncodeNotAsciiAsHex) {
  EXPECT_EQ(Z::EncodeNotAsciiAsHex(u"Žlté", u"\\u"), u"\\u017Dlt\\u00E9");
  EXPECT_EQ(Z::EncodeNotAsciiAsHex(u"abc\x7F", u"%"), u"abc\x7F");
  EXPECT_EQ(Z::EncodeNotAsciiAsHex(u"\u0080\uFFFF", u""), u"0080FFFF");
}

TEST(ZUDStringConvertTest, RandomUsesDigitsAndCapitals) {
  EXPECT_EQ(Z::Random(0), u"");
  EXPECT_EQ(Z::Random(-3), u"");
  // Each of the 36 characters is expected about 111 times in 4000 even draws, so one that is
  // missing points to a wrong range and not to chance.
  String r = Z::Random(4000);
  ASSERT_EQ(r.size(), 4000u);
  bool seen[36] = {};
  for (char16_t c : r) {
    ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) << int(c);
    // Digits take the slots 0 to 9 and letters follow: 'A' goes to 10 and 'Z' to 35.
    seen[c <= u'9' ? c - u'0' : c - u'A' + 10] = true;
  }
  for (int i = 0; i < 36; ++i) EXPECT_TRUE(seen[i]) << i;
  EXPECT_NE(Z::Random(16), Z::Random(16));
}

// The classifications, the counts, the hex escape, the byte forms and the text Booleans
// compared with readings written from their rules, over random texts full of characters
// that sit next to the ones each rule accepts.
TEST(ZUDStringConvertTest, ClassificationAgainstReferenceReadings) {
  // The typographic quotes U+201D and U+2019 stand where ASCII has its own quotes. The ASCII ones
  // are added to the pool separately, as characters that must not be counted.
  const String specials = u" \u201D#$%&\u2019()*+,-./:;<=>?@[\\]^_`{|!}~";
  const String pool = specials + u"\"'0123456789abcdefABCDEFgzGZ\t\r\n\f\v\u0001\u001F\u0085\u00A0\u00B2\u00BD"
                                 u"\u0660\uFF10\uFF21\u017D\u017E\u00E9\u00C9\u0130\u01C5\u0100\u00FF\uFFFF" +
                      String{char16_t(0xD800), char16_t(0xDC00), u'\0'};
  auto all = [](const String& s, auto pred) { return std::all_of(s.begin(), s.end(), pred); };
  auto count = [](const String& s, auto pred) { return Integer(std::count_if(s.begin(), s.end(), pred)); };
  // This digit is ASCII only, for the numeric and hex rules; the counts use the Unicode category
  // below instead. U+0660 is a digit for DigitCount but not for IsNumeric.
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  auto hexDigit = [&](char16_t c) { return digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
  auto category = [](char16_t c, int8_t kind) { return u_charType(c) == kind; };
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 rnd(1117);
  for (int round = 0; round < 5000; ++round) {
    String s;
    // Texts are mostly 0 to 8 characters long, which lets the "all characters" rules come out true
    // often enough. Every hundredth round may reach 4999 to cover long input.
    for (size_t n = rnd() % (round % 100 == 0 ? 5000 : 9); n > 0; --n) s += pool[rnd() % pool.size()];
    // A quarter of the texts get a sign in front, which random picking alone would seldom put
    // before digits.
    if (rnd() % 4 == 0) s = String(rnd() % 2 ? u"-" : u"+") + s;
    const std::string shown = StringToUtf8(s);

    EXPECT_EQ(Z::IsBlank(s), all(s, [](char16_t c) { return c <= 0x20; })) << shown;
    EXPECT_EQ(Z::IsBlankEx(s), all(s, [](char16_t c) { return c == u'\r' || c == u'\n' || c == u'\t' || c == u' '; }))
        << shown;
    EXPECT_EQ(Z::IsNumeric(s), all(s, digit)) << shown;
    // A sign is cut off only when something follows it. A lone "+" stays whole and fails the digit
    // test, as it should.
    const bool signed_ = s.size() >= 2 && (s[0] == u'+' || s[0] == u'-');
    EXPECT_EQ(Z::IsInteger(s), !s.empty() && all(signed_ ? s.substr(1) : s, digit)) << shown;
    const bool hex = all(s, hexDigit);
    EXPECT_EQ(Z::IsHexString(s), hex) << shown;
    bool wide = hex && s.size() % 4 == 0;
    // Each group of four digits is two bytes, low byte first, so positions 2 and 3 are the high
    // byte and have to be 00.
    for (size_t i = 0; wide && i < s.size(); i += 4) wide = s[i + 2] == u'0' && s[i + 3] == u'0';
    EXPECT_EQ(Z::IsWideHexString(s), wide) << shown;
    EXPECT_EQ(Z::DigitCount(s), count(s, [&](char16_t c) { return category(c, U_DECIMAL_DIGIT_NUMBER); })) << shown;
    EXPECT_EQ(Z::CapsLetterCount(s), count(s, [&](char16_t c) { return category(c, U_UPPERCASE_LETTER); })) << shown;
    EXPECT_EQ(Z::LowLetterCount(s), count(s, [&](char16_t c) { return category(c, U_LOWERCASE_LETTER); })) << shown;
    EXPECT_EQ(Z::SpecCharCount(s), count(s, [&](char16_t c) { return specials.find(c) != String::npos; })) << shown;

    TNxCharPattern pattern;
    // Seven bits of eight are set on average, so short texts both pass and fail often.
    for (int i = 0; i < 256; ++i) pattern[i] = rnd() % 8 != 0;
    EXPECT_EQ(Z::ValidateThruPattern(s, pattern), all(s, [&](char16_t c) { return c <= 0xFF && pattern[c]; }))
        << shown;

    // One of the prefixes holds a non-ASCII letter itself; it has to be inserted as it is and not
    // escaped again.
    const String prefix = rnd() % 2 ? u"\\u" : u"\u017D%";
    String escaped;
    for (char16_t c : s) escaped += c >= 128 ? prefix + IntToHex(c, 4) : String(1, c);
    EXPECT_EQ(Z::EncodeNotAsciiAsHex(s, prefix), escaped) << shown;

    const TBytes bytes = Z::BytesOf(s);
    // Stops the test on a wrong size, because the loop below indexes two bytes for each character.
    ASSERT_EQ(bytes.size(), s.size() * 2) << shown;
    for (size_t i = 0; i < s.size(); ++i)
      ASSERT_TRUE(bytes[2 * i] == (s[i] & 0xFF) && bytes[2 * i + 1] == (s[i] >> 8)) << shown;
    EXPECT_EQ(Z::UnicodeStringOf(bytes), s) << shown;
    EXPECT_EQ(Z::ByteLength(s), Integer(2 * s.size())) << shown;

    EXPECT_EQ(ZUDBool::ToBool(s), s == u"A" || s == u"a") << shown;

    AnsiString ansi;
    // Keeping only the low byte gives 8-bit strings with bytes over the whole range, so U+017D
    // becomes 7D.
    for (char16_t c : s) ansi += char(c & 0xFF);
    AnsiString lowered = ansi;
    for (char& b : lowered)
      if (b >= 'A' && b <= 'Z') b = char(b + 32);
    EXPECT_EQ(ZUDAnsiString::LowerCase(ansi), lowered) << shown;
  }
  EXPECT_TRUE(ZUDBool::ToBool(u"a"));
  EXPECT_FALSE(ZUDBool::ToBool(u"\u00C1"));
}

// The limits are tried from both sides: 2147483648 is one more than an Integer holds and has to
// throw, while the largest and smallest Int64 have to pass.
TEST(ZUDStringConvertTest, IntegerConversions) {
  EXPECT_EQ(Z::IntToStr(Integer(-42)), u"-42");
  EXPECT_EQ(Z::IntToStr(Int64(-9223372036854775807LL - 1)), u"-9223372036854775808");
  EXPECT_EQ(Z::StrToInt(u"-12"), -12);
  EXPECT_EQ(Z::StrToInt64(u"9223372036854775807"), 9223372036854775807LL);
  EXPECT_THROW(Z::StrToInt(u"12a"), EConvertError);
  EXPECT_THROW(Z::StrToInt(u"2147483648"), EConvertError);
  EXPECT_THROW(Z::StrToInt64(u""), EConvertError);
  EXPECT_EQ(Z::StrToIntDef(u"x", 7), 7);
  EXPECT_EQ(Z::StrToInt64Def(u"99999999999", 7), 99999999999LL);
  // The smallest value also in hexadecimal with a sign in front.
  EXPECT_EQ(Z::StrToInt64(u"-$8000000000000000"), INT64_MIN);
  EXPECT_EQ(Z::StrToInt64Def(u"-0x8000000000000000", 7), INT64_MIN);
  // The same text fits Int64 but not Integer, so here the default comes back.
  EXPECT_EQ(Z::StrToIntDef(u"-$8000000000000000", 7), 7);
  Integer v = 5;
  EXPECT_FALSE(Z::TryStrToInt(u"1.5", v));
  EXPECT_TRUE(Z::TryStrToInt(u"+8", v));
  EXPECT_EQ(v, 8);
}

// Text that is not True or False in any tested case is read as a number, and any tested number
// other than zero is true. The number uses the decimal comma, so "2,5" is accepted and "1.5" is
// not.
TEST(ZUDStringConvertTest, StrToBool) {
  struct {
    const char16_t* text;
    bool expected;
  } cases[] = {{u"True", true}, {u"true", true}, {u"FALSE", false}, {u"0", false}, {u"1", true}, {u"-3", true},
               {u"0,0", false}, {u"2,5", true}};
  for (const auto& c : cases) EXPECT_EQ(Z::StrToBool(c.text), c.expected) << ::testing::PrintToString(Show(c.text));
  for (const char16_t* bad : {u"", u"yes", u"A", u"1.5"})
    EXPECT_THROW(Z::StrToBool(bad), EConvertError) << ::testing::PrintToString(Show(bad));
}

TEST(ZUDStringConvertTest, CurrencyUsesProcessWideSettings) {
  struct {
    // A currency is a whole number of ten-thousandths: 12345000 stands for 1234,5 and -1 for
    // -0,0001.
    int64_t scaled;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},          {12345000, u"1234,5"},  {-1, u"-0,0001"}, {10000, u"1"},
      {-25000, u"-2,5"},  {9223372036854775807LL, u"922337203685477,5807"},
      {-9223372036854775807LL - 1, u"-922337203685477,5808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Z::CurrToStr(Currency::FromScaled(c.scaled)), c.text);
    // The printed text is read back and has to give the same scaled value, the extremes of the
    // range included.
    EXPECT_EQ(Z::StrToCurr(c.text).Scaled, c.scaled) << ::testing::PrintToString(Show(c.text));
  }
  EXPECT_EQ(Z::StrToCurr(u" +1,23456 ").Scaled, 12346);  // rounded half away from zero
  // In ten-thousandths this is -12345.5, and the half goes away from zero to -12346.
  EXPECT_EQ(Z::StrToCurr(u"-1,23455").Scaled, -12346);
  EXPECT_EQ(Z::StrToCurr(u"1,23454").Scaled, 12345);
  EXPECT_EQ(Z::StrToCurr(u",5").Scaled, 5000);
  for (const char16_t* bad : {u"", u"-", u",", u"1.5", u"1,2,3", u"12a", u"922337203685478"})
    EXPECT_THROW(Z::StrToCurr(bad), EConvertError) << ::testing::PrintToString(Show(bad));
  EXPECT_EQ(Z::StrToCurrDef(u"abc", Currency::FromScaled(7)).Scaled, 7);
  // Rounding at the extremes: a value rounded past the range is no currency.
  EXPECT_EQ(Z::StrToCurr(u"922337203685477,58074").Scaled, INT64_MAX);
  // The fifth decimal 4 rounds towards zero and lands exactly on the smallest value. With 5 there,
  // as in the next list, the result would be one step outside the range.
  EXPECT_EQ(Z::StrToCurr(u"-922337203685477,58084").Scaled, INT64_MIN);
  for (const char16_t* bad : {u"922337203685477,58075", u"-922337203685477,58085", u"99999999999999999999999"})
    EXPECT_EQ(Z::StrToCurrDef(bad, Currency::FromScaled(7)).Scaled, 7) << ::testing::PrintToString(Show(bad));
  // The carry runs through all the nines and gives 2,0000. Neither the long fraction here nor the
  // leading zeros below may count as an overflow.
  EXPECT_EQ(Z::StrToCurr(u"1," + String(100000, u'9')).Scaled, 20000);
  EXPECT_EQ(Z::StrToCurr(String(100000, u'0') + u"1").Scaled, 10000);

  // The settings are shared by the whole process, so they are saved here and put back at the end;
  // otherwise later tests would meet the decimal point.
  TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = u'.';
  EXPECT_EQ(Z::CurrToStr(Currency::FromScaled(15000)), u"1.5");
  EXPECT_EQ(Z::StrToCurr(u"1.5").Scaled, 15000);
  FormatSettings() = saved;
}

// Null and an unassigned variant both give empty text.
TEST(ZUDStringConvertTest, VarToStr) {
  EXPECT_EQ(Z::VarToStr(Variant::Null()), u"");
  EXPECT_EQ(Z::VarToStr(Variant()), u"");
  EXPECT_EQ(Z::VarToStr(Variant(42)), u"42");
  EXPECT_EQ(Z::VarToStr(Variant(u"Žaba")), u"Žaba");
  EXPECT_EQ(Z::VarToStr(Variant(true)), u"True");
}

TEST(ZUDStringConvertTest, BytesAndAnsiStrings) {
  // Two bytes for each character, low byte first: ž is U+017E and gives 7E 01.
  EXPECT_EQ(Z::BytesOf(u"Až"), (TBytes{0x41, 0x00, 0x7E, 0x01}));
  EXPECT_EQ(Z::BytesOf(u""), TBytes());
  EXPECT_EQ(Z::UnicodeStringOf({0x41, 0x00, 0x7E, 0x01}), u"Až");
  EXPECT_EQ(Z::StringOf({0x41, 0x00, 0x42}), u"A");  // a last odd byte is dropped
  EXPECT_EQ(Z::StringOf({}), u"");
  EXPECT_EQ(Z::AnsiBytesOf("a\xE8\x81"), (TBytes{0x61, 0xE8, 0x81}));
  // the bytes pass through code page 1250 and back unchanged
  EXPECT_EQ(Z::AnsiStringOf({0x61, 0xE8, 0x81}), "a\xE8\x81");
  EXPECT_EQ(Z::NxAnsiStringOf({0x8E, 0xE8, 0x9A}), "\x8E\xE8\x9A");
  EXPECT_EQ(Z::ByteLength(u"Až"), 4);
  EXPECT_EQ(Z::ByteLength(u""), 0);
  EXPECT_EQ(Z::ByteLength(AnsiString("a\xE8")), 2);
  // The cast chooses the 8-bit overload; a null pointer counts as length 0.
  EXPECT_EQ(Z::StrLen(static_cast<const char*>(nullptr)), 0u);
  EXPECT_EQ(Z::StrLen("abc"), 3u);
  EXPECT_EQ(Z::StrLen(u"ab"), 2u);
  String s = u"abc";
  Z::SetLength(s, 2);
  EXPECT_EQ(s, u"ab");
  Z::SetLength(s, 3);
  // The added character is NUL and not the "c" cut off before. The explicit length 3 is needed
  // because a plain literal would end at the NUL.
  EXPECT_EQ(s, String(u"ab\0", 3));
  AnsiString a = "x";
  Z::SetLength(a, 0);
  EXPECT_EQ(a, "");
  // A negative length is refused with an exception and not treated as zero.
  EXPECT_THROW(Z::SetLength(a, -1), ERangeError);
}

}  // namespace

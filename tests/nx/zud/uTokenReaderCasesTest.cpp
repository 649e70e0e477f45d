// The token reader and the date-time scanner on hostile input: texts outside ASCII and the
// BMP, lone surrogates, very long texts, numbers at the ends of 32 and 64 bits, a time
// found alone by the exact mode, an hour without minutes and month names a locale leaves
// empty.
#include "nx/zud/uNxDateTimeScanner.h"

#include "nx/zud/aConsts.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Locale.h"

#include <gtest/gtest.h>

#include <thread>

namespace token_reader_cases_test {

enum : Integer { tkEof, tkWord, tkNumber, tkBlank, tkOther };

class TWordTokenizer : public TNxCustomTokenizer {
 public:
  explicit TWordTokenizer(const String& AText) : TNxCustomTokenizer(AText) {
    fTokens = {{u"Eof", u"$"}, {u"Word", u"čaj|[a-z]+"}, {u"Number", u"[0-9]+"}, {u"Blank", u" +"}, {u"Other", u"."}};
  }

 protected:
  bool IsIgnoredToken(Integer AToken) override { return AToken == tkBlank; }
};

std::vector<std::pair<Integer, String>> ReadAll(TNxCustomTokenizer& AReader, int AGuard = 100) {
  std::vector<std::pair<Integer, String>> out;
  for (int i = 0; i < AGuard; ++i) {
    String v;
    const Integer k = AReader.Next(v);
    out.emplace_back(k, v);
    if (k == tkEof) break;
  }
  return out;
}

TEST(TNxCustomTokenizerCases, TextsOutsideAscii) {
  using Tokens = std::vector<std::pair<Integer, String>>;
  struct TCase {
    const char* Name;
    String Text;
    Tokens Expected;
  } cases[] = {
      // Case-insensitive also beyond ASCII.
      {"Slovak capitals", u"ČAJ Čaj", {{tkWord, u"ČAJ"}, {tkWord, u"Čaj"}, {tkEof, u""}}},
      // The text is read by 16-bit units: a character beyond the BMP is two of them.
      {"beyond the BMP", u"a\U0001F600b",
       {{tkWord, u"a"}, {tkOther, u"\xD83D"}, {tkOther, u"\xDE00"}, {tkWord, u"b"}, {tkEof, u""}}},
      // A lone surrogate is read as an unknown character, not an error.
      {"lone high surrogate", u"a\xD800" u"b", {{tkWord, u"a"}, {tkOther, u"\xD800"}, {tkWord, u"b"}, {tkEof, u""}}},
      {"lone low surrogate at the end", u"1\xDC00", {{tkNumber, u"1"}, {tkOther, u"\xDC00"}, {tkEof, u""}}},
      {"NUL", String(u"a\0" u"1", 3), {{tkWord, u"a"}, {tkOther, String(u"\0", 1)}, {tkNumber, u"1"}, {tkEof, u""}}},
  };
  for (const TCase& c : cases) {
    TWordTokenizer t(c.Text);
    EXPECT_EQ(ReadAll(t), c.Expected) << c.Name;
  }
}

TEST(TNxCustomTokenizerCases, AVeryLongTextIsReadInLinearTime) {
  String text;
  for (int i = 0; i < 100000; ++i) text += u"ab 12 ";
  TWordTokenizer t(text);
  int count = 0;
  String v;
  for (Integer k = t.Next(v); k != tkEof; k = t.Next(v)) ++count;
  EXPECT_EQ(count, 200000);
  const String word(1000000, u'x');
  TWordTokenizer w(word);
  EXPECT_EQ(w.Next(v), tkWord);
  EXPECT_EQ(v.size(), word.size());
  EXPECT_EQ(w.Next(v), tkEof);
}

TEST(TNxCustomTokenizerCases, AnErrorForAKindOutsideTheTableStillSaysWhere) {
  TWordTokenizer t(u"x");
  String v;
  t.Next(v);
  try {
    t.CheckNext(99, v);
    FAIL() << "no error";
  } catch (const ENxTokenError& e) {
    EXPECT_NE(e.Message().find(u"riadok 1, stĺpec 2."), String::npos) << StringToUtf8(e.Message());
  }
}

// A table as a descendant may write it: a pattern that does not compile, one that could
// match nothing, or no entries at all.
class TTableTokenizer : public TNxCustomTokenizer {
 public:
  TTableTokenizer(const String& AText, std::vector<TNxTokenRec> ATable) : TNxCustomTokenizer(AText) {
    fTokens = std::move(ATable);
  }
};

TEST(TNxCustomTokenizerCases, TablesThatCouldStopTheReading) {
  using Tokens = std::vector<std::pair<Integer, String>>;
  {
    // A pattern that does not compile is the expression engine's clear error.
    TTableTokenizer t(u"a(1", {{u"Eof", u"$"}, {u"Broken", u"("}, {u"Other", u"."}});
    String v;
    try {
      t.Next(v);
      FAIL() << "no error";
    } catch (const ENxRegex& e) {
      EXPECT_EQ(e.Message(), u"Chyba pri uskutočňovaní regulárneho výrazu (Required value is null)");
    }
  }
  {
    // A pattern that may match the empty text is not taken where it would: no endless read.
    TTableTokenizer t(u"a12", {{u"Eof", u"$"}, {u"Digits", u"[0-9]*"}, {u"Other", u"."}});
    EXPECT_EQ(ReadAll(t), (Tokens{{2, u"a"}, {1, u"12"}, {0, u""}}));
  }
  {
    TTableTokenizer t(u"abc", {});
    String v = u"x";
    EXPECT_EQ(t.Next(v), 0);
    EXPECT_EQ(v, u"");
  }
}

TEST(TNxCustomTokenizerCases, PercentSignsInTheValueAndTheTextAreShownAsTyped) {
  const String text = u"%d%s %n";
  TTableTokenizer t(text, {{u"Eof", u"$"}, {u"Word", u"%[a-z]"}, {u"Blank", u" "}, {u"Other", u"."}});
  String v;
  ASSERT_EQ(t.Next(v), 1);
  EXPECT_EQ(v, u"%d");
  try {
    t.UnknownToken();
    FAIL() << "no error";
  } catch (const ENxTokenError& e) {
    EXPECT_EQ(e.Message(), u"Neznámy symbol \"%d\" - riadok 1, stĺpec 3\r\n\r\n" + text);
  }
}

using Opt = TNxDateTimeScannerOption;

std::string Show(const String& s) { return StringToUtf8(s); }

TEST(TNxDateTimeScannerCases, NumbersAtTheEndsAndTimesFoundAlone) {
  const TDateTime feb1 = EncodeDate(2024, 2, 1);
  struct Case {
    String text, format;
    TDateTime exact, order;
  } cases[] = {
      // A day that a 32- or 64-bit wrap would turn into 1.
      {u"4294967297.2.2024", u"d.M.yyyy", cNullDate, cNullDate},
      {u"18446744073709551617.2.2024", u"d.M.yyyy", cNullDate, cNullDate},
      {u"2147483647.2.2024", u"d.M.yyyy", cNullDate, cNullDate},
      {u"2147483648.2.2024", u"d.M.yyyy", cNullDate, cNullDate},
      {u"1.2.4294969320", u"d.M.yyyy", cNullDate, cNullDate},  // 2^32 + 2024
      // Leading zeros are only zeros.
      {u"0001.0002.0000002024", u"d.M.yyyy", feb1, feb1},
      // Upper-case letters in the format read the same parts.
      {u"1.2.2024", u"D.M.YYYY", feb1, feb1},
      // An hour without minutes is no time: the date alone.
      {u"1.2.2024 10", u"d.M.yyyy H:nn", feb1, feb1},
      // The exact mode finds a time where the date's numbers are missing.
      {u".. 10:30", u"d.M.yyyy H:nn", EncodeTime(10, 30, 0, 0), cNullDate},
      {u"10:30:15", u"H:nn:ss", EncodeTime(10, 30, 15, 0), EncodeTime(10, 30, 15, 0)},
      // A day name longer than the rest of the text.
      {u"Po", u"dddd d.M.yyyy", cNullDate, cNullDate},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(c.text, c.format, Opt::dtsoExact), c.exact)
        << Show(c.text) << " / " << Show(c.format);
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(c.text, c.format, Opt::dtsoOrder), c.order)
        << Show(c.text) << " / " << Show(c.format);
  }
}

TEST(TNxDateTimeScannerCases, VeryLongTextsAndFormats) {
  const String dots(200000, u'.');
  const String digits(200000, u'7');
  for (Opt o : {Opt::dtsoExact, Opt::dtsoOrder}) {
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(dots, u"d.M.yyyy", o), cNullDate);
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(digits, u"d.M.yyyy", o), cNullDate);
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1.2.2024", String(200000, u'd'), o), cNullDate);
  }
  // A long separator run in the format skips as many characters in the exact mode.
  EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1" + dots + u"2.2024", u"d" + dots + u"M.yyyy", Opt::dtsoExact),
            EncodeDate(2024, 2, 1));
}

TEST(TNxDateTimeScannerCases, FormatsWithCharactersOutsideTheBmpOrLoneSurrogates) {
  const TDateTime feb1 = EncodeDate(2024, 2, 1);
  EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1\xD800" u"2.2024", u"d\xD800" u"M.yyyy", Opt::dtsoExact), feb1);
  EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1x2.2024", u"d\xDC00" u"M.yyyy", Opt::dtsoOrder), feb1);
  EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1/2.2024", u"d\U0001F600M.yyyy", Opt::dtsoOrder), feb1);
}

TEST(TNxDateTimeScannerCases, AnEmptyMonthNameOfTheLocaleMatchesNothing) {
  TFormatSettings fs = SlovakLocaleFormatSettings();
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = String(u"M") + static_cast<char16_t>(u'a' + i) + u"x";
    fs.LongMonthNames[i] = String(u"Month") + static_cast<char16_t>(u'a' + i);
  }
  fs.ShortMonthNames[0].clear();
  fs.LongMonthNames[1].clear();
  std::thread([&] {
    SetThreadLocaleFormatSettings(fs);
    for (Opt o : {Opt::dtsoExact, Opt::dtsoOrder}) {
      EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 Mcx 2024", u"d mmm yyyy", o), EncodeDate(2024, 3, 1));
      EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 Monthc 2024", u"d mmmm yyyy", o), EncodeDate(2024, 3, 1));
      EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 x 2024", u"d mmmm yyyy", o), cNullDate);
    }
  }).join();
}

}  // namespace token_reader_cases_test

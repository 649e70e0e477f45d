#include "nx/zud/numbers/uNxDateTimeScanner.h"

#include "nx/zud/text/aConsts.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Locale.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using ScanOpt = TNxDateTimeScannerOption;

std::string Show(const String& s) { return StringToUtf8(s); }

// Runs AProc in a thread of its own with the Slovak locale (format settings are per
// thread).
template <class F>
void WithSlovakLocale(F&& AProc, TFormatSettings fs = SlovakLocaleFormatSettings()) {
  std::thread([&] {
    SetThreadLocaleFormatSettings(fs);
    AProc();
  }).join();
}

// The Slovak settings with month names made up for the test: short "Max", "Mbx", ...,
// long "Montha", "Monthb", ...
TFormatSettings MadeUpMonthNames() {
  TFormatSettings fs = SlovakLocaleFormatSettings();
  for (int i = 0; i < 12; ++i) {
    fs.ShortMonthNames[i] = String(u"M") + static_cast<char16_t>(u'a' + i) + u"x";
    fs.LongMonthNames[i] = String(u"Month") + static_cast<char16_t>(u'a' + i);
  }
  return fs;
}

}  // namespace

TEST(TNxDTFormatTokenizer, EveryCharacterOfAFormatIsAToken) {
  TNxDTFormatTokenizer t(u"dd.MMMM yyyy H:nn:ss\r\nx");
  const std::vector<std::pair<TNxDTFormatToken, String>> expected = {
      {dttD, u"dd"},          {dttUnImportant, u"."}, {dttM, u"MMMM"},        {dttUnImportant, u" "},
      {dttY, u"yyyy"},        {dttUnImportant, u" "}, {dttH, u"H"},           {dttUnImportant, u":"},
      {dttN, u"nn"},          {dttUnImportant, u":"}, {dttS, u"ss"},          {dttUnImportant, u"\r"},
      {dttUnImportant, u"\n"}, {dttUnImportant, u"x"}, {dttEof, u""}};
  std::vector<std::pair<TNxDTFormatToken, String>> got;
  for (int guard = 0; guard < 40; ++guard) {
    String v;
    const TNxDTFormatToken k = t.Next(v);
    got.emplace_back(k, v);
    if (k == dttEof) break;
  }
  EXPECT_EQ(got, expected);
}

TEST(TNxDateTimeScanner, ConvertsByTheFormatInBothModes) {
  const TDateTime feb1 = EncodeDate(2024, 2, 1);
  struct Case {
    String text;
    TDateTime exact, order;
  } cases[] = {
      {u"1.2.2024", feb1, feb1},
      {u"01/02/2024", feb1, feb1},
      {u"1. 2. 2024", cNullDate, feb1},  // the exact mode skips one character per separator
      {u"31.2.2024", cNullDate, cNullDate},
      {u"1.13.2024", cNullDate, cNullDate},
      {u"1.2.24", EncodeDate(24, 2, 1), EncodeDate(24, 2, 1)},  // a year of the first century
      {u"", cNullDate, cNullDate},
      {u"1.2", cNullDate, cNullDate},
      {u"x1.2.2024", cNullDate, feb1},
      {u"1.2.0", cNullDate, cNullDate},
      {u"1.2.99999999999999999999", cNullDate, cNullDate},
      {u"65537.2.2024", cNullDate, cNullDate},  // not cut to a 16-bit 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(c.text, u"d.M.yyyy", ScanOpt::dtsoExact), c.exact)
        << Show(c.text);
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(c.text, u"d.M.yyyy", ScanOpt::dtsoOrder), c.order)
        << Show(c.text);
  }
}

TEST(TNxDateTimeScanner, DateAndTimeParts) {
  const String fmt = u"d.M.yyyy H:nn:ss";
  struct Case {
    String text;
    ScanOpt option;
    TDateTime expected;
  } cases[] = {
      {u"1.2.2024 10:30:15", ScanOpt::dtsoExact, EncodeDateTime(2024, 2, 1, 10, 30, 15, 0)},
      {u"1.2.2024", ScanOpt::dtsoExact, EncodeDate(2024, 2, 1)},  // no time: midnight
      {u"1.2.2024 10:30", ScanOpt::dtsoOrder, EncodeDateTime(2024, 2, 1, 10, 30, 0, 0)},
      {u"1.2.2024 24:00", ScanOpt::dtsoOrder, cNullDate},
      {u"1.2.2024 10:60", ScanOpt::dtsoOrder, cNullDate},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(c.text, fmt, c.option), c.expected) << Show(c.text);
  // A time alone.
  EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"7:05", u"H:nn", ScanOpt::dtsoExact), EncodeTime(7, 5, 0, 0));
  // A day name is skipped by its length in the exact mode.
  EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"Mon 1.2.2024", u"ddd d.M.yyyy", ScanOpt::dtsoExact),
            EncodeDate(2024, 2, 1));
}

TEST(TNxDateTimeScanner, ConvertDateTimeReadsTheThreadFormatWithMinutes) {
  WithSlovakLocale([] {
    // "d/M/yyyy H:mm" of the settings is read as "d/M/yyyy H:nn".
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTime(u"15.3.2024 10:30", ScanOpt::dtsoOrder),
              EncodeDateTime(2024, 3, 15, 10, 30, 0, 0));
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTime(u"15.3.2024 10:30", ScanOpt::dtsoExact),
              EncodeDateTime(2024, 3, 15, 10, 30, 0, 0));
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTime(u"15.3.2024", ScanOpt::dtsoExact), EncodeDate(2024, 3, 15));
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTime(u"nothing", ScanOpt::dtsoOrder), cNullDate);
  });
}

TEST(TNxDateTimeScanner, MonthNames) {
  TFormatSettings fs = MadeUpMonthNames();
  WithSlovakLocale(
      [] {
        EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 Mcx 2024", u"d mmm yyyy", ScanOpt::dtsoExact),
                  EncodeDate(2024, 3, 1));
        EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 of Monthd, 2024", u"d mmmm yyyy", ScanOpt::dtsoOrder),
                  EncodeDate(2024, 4, 1));
        // The exact mode takes a name only where the text stands.
        EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 of Monthd, 2024", u"d mmmm yyyy", ScanOpt::dtsoExact),
                  cNullDate);
        // Names are compared case-sensitively.
        EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 mcx 2024", u"d mmm yyyy", ScanOpt::dtsoOrder), cNullDate);
      },
      fs);
}

TEST(TNxDateTimeScanner, WhatEachModeSkipsAndWhereItStops) {
  const TDateTime feb1 = EncodeDate(2024, 2, 1);
  struct Case {
    String text, format;
    TDateTime exact, order;
  } cases[] = {
      // After the last token of the format the rest of the text is not read.
      {u"1.2.2024xyz", u"d.M.yyyy", feb1, feb1},
      // A separator of the format skips exactly one character in the exact mode.
      {u"1..2.2024", u"d.M.yyyy", cNullDate, feb1},
      // The order mode reads no number once the text has run out.
      {u"1.2.", u"d.M.yyyy", cNullDate, cNullDate},
      {u"-1.2.2024", u"d.M.yyyy", cNullDate, feb1},
      // A day name: skipped by its length in the exact mode, left alone in the order mode.
      {u"Mon 1.2.2024", u"dddd d.M.yyyy", cNullDate, feb1},
      {u"Mond 1.2.2024", u"dddd d.M.yyyy", feb1, feb1},
      // No hour where the exact mode looks for it: the date alone; the order mode reads
      // 30 as the hour, and a date with no valid time is no value.
      {u"1.2.2024 :30:15", u"d.M.yyyy H:nn:ss", feb1, cNullDate},
      // Hours, minutes and seconds beyond their ranges, and a year beyond 9999.
      {u"1.2.2024 10:30:60", u"d.M.yyyy H:nn:ss", cNullDate, cNullDate},
      {u"1.2.10000", u"d.M.yyyy", cNullDate, cNullDate},
      {u"1.2.2024 99999999999999999999:00", u"d.M.yyyy H:nn", cNullDate, cNullDate},
      // A format with no date or time in it, and the empty format.
      {u"1.2.2024", u"...", cNullDate, cNullDate},
      {u"1.2.2024", u"", cNullDate, cNullDate},
      // Characters no date has: NUL, a lone surrogate, a letter beyond the BMP.
      {String(u"1\0" u"2.2024", 8), u"d.M.yyyy", feb1, feb1},
      {u"1.\xD800" u"2.2024", u"d.M.yyyy", cNullDate, feb1},
      {u"1.\U0001F600" u"2.2024", u"d.M.yyyy", cNullDate, feb1},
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
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(c.text, c.format, ScanOpt::dtsoExact), c.exact)
        << Show(c.text) << " / " << Show(c.format);
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(c.text, c.format, ScanOpt::dtsoOrder), c.order)
        << Show(c.text) << " / " << Show(c.format);
  }
}

TEST(TNxDateTimeScanner, ThreeLetterMonthsAndTheFirstNameFound) {
  TFormatSettings fs = MadeUpMonthNames();
  WithSlovakLocale(
      [] {
        // The order mode takes the first month, in calendar order, whose name occurs
        // anywhere further on.
        EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 Monthd Mbx 2024", u"d mmmm yyyy", ScanOpt::dtsoOrder),
                  EncodeDate(2024, 2, 1));
        // A short name is tried before the long one of the same month.
        EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 Monthc 2024", u"d mmmm yyyy", ScanOpt::dtsoExact),
                  EncodeDate(2024, 3, 1));
        EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 Mcx 2024", u"d mmmmm yyyy", ScanOpt::dtsoExact),
                  EncodeDate(2024, 3, 1));
        // One or two letters read a number, never a name.
        EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 Mcx 2024", u"d mm yyyy", ScanOpt::dtsoOrder), cNullDate);
      },
      fs);
  // Three letters read a number when the first short name is the first long one.
  fs.ShortMonthNames[0] = fs.LongMonthNames[0];
  WithSlovakLocale(
      [] {
        EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 3 2024", u"d mmm yyyy", ScanOpt::dtsoExact),
                  EncodeDate(2024, 3, 1));
        EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 Mcx 2024", u"d mmm yyyy", ScanOpt::dtsoOrder), cNullDate);
      },
      fs);
}

TEST(TNxDateTimeScanner, VeryLongTextsAndFormats) {
  const String dots(200000, u'.');
  const String digits(200000, u'7');
  for (ScanOpt o : {ScanOpt::dtsoExact, ScanOpt::dtsoOrder}) {
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(dots, u"d.M.yyyy", o), cNullDate);
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(digits, u"d.M.yyyy", o), cNullDate);
    EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1.2.2024", String(200000, u'd'), o), cNullDate);
  }
  // A long separator run in the format skips as many characters in the exact mode.
  EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1" + dots + u"2.2024", u"d" + dots + u"M.yyyy", ScanOpt::dtsoExact),
            EncodeDate(2024, 2, 1));
}

TEST(TNxDateTimeScanner, FormatsWithCharactersOutsideTheBmpOrLoneSurrogates) {
  const TDateTime feb1 = EncodeDate(2024, 2, 1);
  EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1\xD800" u"2.2024", u"d\xD800" u"M.yyyy", ScanOpt::dtsoExact), feb1);
  EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1x2.2024", u"d\xDC00" u"M.yyyy", ScanOpt::dtsoOrder), feb1);
  EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1/2.2024", u"d\U0001F600M.yyyy", ScanOpt::dtsoOrder), feb1);
}

TEST(TNxDateTimeScanner, AnEmptyMonthNameOfTheLocaleMatchesNothing) {
  TFormatSettings fs = MadeUpMonthNames();
  fs.ShortMonthNames[0].clear();
  fs.LongMonthNames[1].clear();
  WithSlovakLocale(
      [] {
    for (ScanOpt o : {ScanOpt::dtsoExact, ScanOpt::dtsoOrder}) {
      EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 Mcx 2024", u"d mmm yyyy", o), EncodeDate(2024, 3, 1));
      EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 Monthc 2024", u"d mmmm yyyy", o), EncodeDate(2024, 3, 1));
      EXPECT_EQ(TNxDateTimeScanner::ConvertDateTimeFormat(u"1 x 2024", u"d mmmm yyyy", o), cNullDate);
    }
      },
      fs);
}


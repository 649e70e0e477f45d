/*
 * Checks date and time conversions under a pinned clock and zone: parsing by a format, ISO 8601
 * and JSON dates, durations, month arithmetic and texts by the thread's settings. Results that
 * depend on today or on the zone are therefore fixed values in the tables. Where a test needs
 * other locale settings, it sets them on a thread of its own, which leaves the test thread's
 * settings alone.
 */
#include <gtest/gtest.h>

#include "nx/zud/iDateTime.h"
#include "platform/runtime/Locale.h"
#include "tests/PinnedClock.h"

#include <cmath>
#include <thread>

namespace {

// Now is 15 June 2024 09:30 and the zone is Bratislava's for every test here.
class CFxDateTimeTest : public testing::Test {
 protected:
  // Renders a value to the millisecond with invariant settings. Comparing these texts ignores
  // floating-point differences too small to show, does not depend on the thread's locale, and
  // gives readable failures.
  static std::string Text(TDateTime v) {
    return StringToUtf8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v, TFormatSettings::Invariant()));
  }
  static TDateTime At(Word y, Word m, Word d, Word h = 0, Word n = 0, Word s = 0, Word ms = 0) {
    return EncodeDateTime(y, m, d, h, n, s, ms);
  }

  // gtest builds a new fixture for each test, so the clock is pinned again before a test body
  // starts and let go after it.
  TPinnedClock clock_{EncodeDateTime(2024, 6, 15, 9, 30, 0, 0), "Europe/Bratislava"};
};

TEST_F(CFxDateTimeTest, DefaultFormatAndMask) {
  EXPECT_EQ(CFxDateTime::DefDateFormat(), u"DD.MM.YYYY");
  EXPECT_EQ(CFxDateTime::DefDateMask(u' '), u"!99/99/9999;1; ");
  std::thread([] {
    TFormatSettings fs = SlovakLocaleFormatSettings();
    fs.ShortDateFormat = u"yyyy-MM-dd";
    SetThreadLocaleFormatSettings(fs);
    EXPECT_EQ(CFxDateTime::DefDateFormat(), u"YYYY-MM-DD");
    // The digit groups follow the order of the format, so a year-first format puts the four digits
    // in front. The character passed in becomes the last part of the mask.
    EXPECT_EQ(CFxDateTime::DefDateMask(u'_'), u"!9999/99/99;1;_");
  }).join();
  std::thread([] {
    TFormatSettings fs = SlovakLocaleFormatSettings();
    fs.ShortDateFormat = u"M/d/yyyy";
    fs.DateSeparator = u'/';
    SetThreadLocaleFormatSettings(fs);
    // One-letter day and month fields are widened to two, so "M/d/yyyy" still gives a mask with
    // two digits for each.
    EXPECT_EQ(CFxDateTime::DefDateFormat(), u"MM/DD/YYYY");
    EXPECT_EQ(CFxDateTime::DefDateMask(u'_'), u"!99/99/9999;1;_");
  }).join();
}

TEST_F(CFxDateTimeTest, MaskParsingSuccessesAndFailures) {
  struct Case {
    const char16_t* format;
    const char16_t* text;
    bool ok;
    // Two-digit years turn between 63 and 64: 63 gives 2063 and 64 gives 1964. Missing or blank
    // month and year fields are filled from the pinned date, June 2024, but a blank day is
    // refused.
    TDateTime expected;
  } cases[] = {
      {u"DD.MM.YYYY", u"15.05.2024", true, At(2024, 5, 15)},
      {u"DD.MM.YYYY", u"15.05.24", true, At(2024, 5, 15)},     // shorter: the year field reads 24
      {u"DD.MM.YYYY", u"15.05.63", true, At(2063, 5, 15)},
      {u"DD.MM.YYYY", u"15.05.64", true, At(1964, 5, 15)},
      {u"DD.MM.YYYY", u"15.05.0024", true, At(2024, 5, 15)},
      {u"DD.MM.YYYY", u"1.5", true, At(2024, 5, 1)},           // separator scanning, this year
      {u"DD.MM.YYYY", u"15.5.2024", true, At(2024, 5, 15)},
      {u"DD.MM.YYYY", u"15.  .2024", true, At(2024, 6, 15)},   // blank month: this month
      {u"DD.MM.YYYY", u"15.05.    ", true, At(2024, 5, 15)},   // blank year: this year
      {u"DD.MM.YYYY", u"1.5.", false, 0},                      // a third number must follow
      {u"DD.MM.YYYY", u"31.02.2024", false, 0},
      {u"DD.MM.YYYY", u"15.05.20245", false, 0},               // four digits read, the rest fails
      {u"DD.MM.YYYY", u"  .05.2024", false, 0},
      {u"DD.MM.YYYY", u"ab.cd.efgh", false, 0},
      {u"MM/DD/YYYY", u"05/15/2024", true, At(2024, 5, 15)},
      {u"DD.MMM.YYYY", u"15.máj.2024", true, At(2024, 5, 15)},
      {u"DD.MMM.YYYY", u"15.MÁJ.2024", true, At(2024, 5, 15)},
      {u"DD.MMM.YYYY", u"15.jú .2024", true, At(2024, 6, 15)},  // first name that begins so
      {u"DD.MMM.YYYY", u"15.xyz.2024", false, 0},
      {u"YYYYMMDD", u"20240229", true, At(2024, 2, 29)},
  };
  for (const auto& c : cases) {
    // A failed parse must leave the variable alone, so the failing rows expect the text of -7
    // afterwards.
    TDateTime v = -7;
    EXPECT_EQ(CFxDateTime::TryStrToDateFmt(c.format, c.text, v), c.ok)
        << StringToUtf8(c.format) << " / " << StringToUtf8(c.text);
    EXPECT_EQ(Text(v), Text(c.ok ? c.expected : -7)) << StringToUtf8(c.text);
  }
  TDateTime v = 5;
  // Empty text succeeds and stores 0, so a true result does not by itself mean that a date was
  // entered.
  EXPECT_TRUE(CFxDateTime::TryStrToDateFmt(u"DD.MM.YYYY", u"", v));
  EXPECT_EQ(v, 0);
  EXPECT_EQ(CFxDateTime::StrToDateFmt(u"15.05.2024"), At(2024, 5, 15));  // the thread's d/M/yyyy
  try {
    CFxDateTime::StrToDateFmt(u"DD.MM.YYYY", u"31.02.2024");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'31.02.2024' is not a valid date and time");
  }
  // The fallback loses its time of day: 13:00 goes in and midnight comes out.
  EXPECT_EQ(CFxDateTime::StrToDateFmtDef(u"DD.MM.YYYY", u"bad", At(2024, 1, 2, 13, 0)), At(2024, 1, 2));
  EXPECT_TRUE(CFxDateTime::ValidDate(0));
  // The last valid day counts up to its late hours, so the upper limit is not midnight at its
  // start.
  EXPECT_TRUE(CFxDateTime::ValidDate(At(9999, 12, 31, 23)));
  EXPECT_FALSE(CFxDateTime::ValidDate(2958466));
  EXPECT_FALSE(CFxDateTime::ValidDate(-700000));
}

TEST_F(CFxDateTimeTest, ISO8601ToLocalTime) {
  struct Case {
    const char16_t* text;
    // Text with Z or an offset is converted to the pinned zone; text without one is taken as
    // local. For 10:00-02:00 the UTC time is 12:00, and two hours of summer time make it 14:00,
    // while in January 10:00Z becomes 11:00.
    TDateTime local;
  } cases[] = {
      {u"2024-05-15T10:00:00.000Z", At(2024, 5, 15, 12)},
      {u"2024-05-15T10:00:00-02:00", At(2024, 5, 15, 14)},
      {u"2024-05-15T10:00:00+0130", At(2024, 5, 15, 10, 30)},
      {u"2024-01-15T10:00:00Z", At(2024, 1, 15, 11)},
      {u"20240515T100000", At(2024, 5, 15, 10)},
      {u"20240515T100000Z", At(2024, 5, 15, 12)},
      {u"2024-05-15", At(2024, 5, 15)},
      {u"2024-05-15T10:20:30.5", At(2024, 5, 15, 10, 20, 30, 500)},  // half a second
      {u"2024-05-15T10:20:30.123456", At(2024, 5, 15, 10, 20, 30, 123)},
      {u"2024-05-15T10:20", At(2024, 5, 15, 10, 20)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(CFxDateTime::ISO8601ToDateTime(c.text)), Text(c.local)) << StringToUtf8(c.text);
    EXPECT_TRUE(CFxDateTime::IsISO8601DateTime(c.text)) << StringToUtf8(c.text);
  }
  const char16_t* bad[] = {u"2024-13-15T10:00:00Z", u"2024-05-1xT10:00", u"2024-05-15T25:00:00",
                           u"2024-02-30", u"abcdefgh"};
  for (const char16_t* b : bad) {
    // The converter and the checker are run on the same texts so that they stay in step: where one
    // raises, the other answers false.
    EXPECT_THROW(CFxDateTime::ISO8601ToDateTime(b), EConvertError) << StringToUtf8(b);
    EXPECT_FALSE(CFxDateTime::IsISO8601DateTime(b)) << StringToUtf8(b);
  }
  EXPECT_FALSE(CFxDateTime::IsISO8601DateTime(u"2024-05"));
  EXPECT_FALSE(CFxDateTime::IsISO8601DateTime(u"T10:00:00Z"));
}

TEST_F(CFxDateTimeTest, ISO8601AndJsonRoundTrips) {
  EXPECT_EQ(CFxDateTime::DateTimeToISO8601(At(2024, 5, 15, 12)), u"2024-05-15T10:00:00.000Z");
  // Going to UTC can cross a year: half past midnight on 1 January is 23:30 on 31 December, one
  // hour back.
  EXPECT_EQ(CFxDateTime::DateTimeToISO8601(At(2024, 1, 1, 0, 30)), u"2023-12-31T23:30:00.000Z");
  EXPECT_EQ(CFxDateTime::DateTimeToJsonDate(At(2024, 5, 15, 12)), u"/Date(1715767200000)/");
  EXPECT_EQ(CFxDateTime::DateTimeToJsonDate(At(1970, 1, 1, 1)), u"/Date(0)/");
  // The March and October values lie just after the clock changes, outside the skipped and the
  // repeated hour; a local time within the repeated hour stands for two moments and could not be
  // sure to round-trip. The 1960 value gives a negative JSON number.
  const TDateTime values[] = {At(2024, 5, 15, 12, 0, 0, 1), At(2024, 3, 31, 3, 0, 0, 0), At(2024, 10, 27, 4, 15),
                              At(1999, 12, 31, 23, 59, 59, 999), At(1960, 7, 1, 8)};
  for (TDateTime v : values) {
    EXPECT_EQ(Text(CFxDateTime::ISO8601ToDateTime(CFxDateTime::DateTimeToISO8601(v))), Text(v));
    EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(CFxDateTime::DateTimeToJsonDate(v))), Text(v));
  }
  EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(u"/Date(0)/")), Text(At(1970, 1, 1, 1)));
  EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(u" /Date(1715767200000)/\t")), Text(At(2024, 5, 15, 12)));
  EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(u"/Date(-86400000)/")), Text(At(1969, 12, 31, 1)));
  // Text without the full frame of "/Date(" and ")/" gives 0 and no error. With the frame in
  // place, a number that is missing, too large or followed by an offset raises.
  EXPECT_EQ(CFxDateTime::JsonDateToDateTime(u"Date(0)"), 0);
  EXPECT_EQ(CFxDateTime::JsonDateToDateTime(u"/Date(0)"), 0);
  EXPECT_THROW(CFxDateTime::JsonDateToDateTime(u"/Date(0+0100)/"), EConvertError);
  EXPECT_THROW(CFxDateTime::JsonDateToDateTime(u"/Date()/"), EConvertError);
  EXPECT_THROW(CFxDateTime::JsonDateToDateTime(u"/Date(1e300)/"), EConvertError);
  // Zero passes through both ways without a zone shift.
  EXPECT_EQ(CFxDateTime::DateTimeLocal2UTC(0), 0);
  EXPECT_EQ(CFxDateTime::DateTimeUTC2Local(0), 0);
  EXPECT_EQ(Text(CFxDateTime::DateTimeLocal2UTC(At(2024, 7, 1, 12))), Text(At(2024, 7, 1, 10)));
  EXPECT_EQ(Text(CFxDateTime::DateTimeUTC2Local(At(2024, 12, 1, 12))), Text(At(2024, 12, 1, 13)));
}

TEST_F(CFxDateTimeTest, DurationTexts) {
  struct Case {
    double seconds;
    // Decimals of the seconds: 3723.456 at 2 is 1 h, 2 min and 3.456 s, shown as 1:02:03,46. A
    // request for 9 yields four digits. Hours do not wrap at a day, so 90000 s is 25:00:00.
    Integer precision;
    bool doubleDigitHour;
    const char16_t* expected;
  } cases[] = {
      {3723.456, 2, false, u"1:02:03,46"},
      {3723, 0, false, u"1:02:03"},
      {3723, 0, true, u"01:02:03"},
      {-3723, 0, true, u"-01:02:03"},
      {90000, 0, false, u"25:00:00"},
      {2.5, 0, false, u"0:00:02"},   // ties go to the even second
      {3.5, 0, false, u"0:00:04"},
      {2.999, 2, false, u"0:00:03,00"},
      {59.5, 1, true, u"00:00:59,5"},
      {1.23456, 9, false, u"0:00:01,2346"},
      {0.05, 3, false, u"0:00:00,050"},
      {360000, 0, false, u"100:00:00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(CFxDateTime::FormatDurationInS(c.seconds, c.precision, c.doubleDigitHour)),
              StringToUtf8(c.expected))
        << c.seconds << " at " << c.precision;
  // The argument is in days, so 1.5 / 24 is an hour and a half.
  EXPECT_EQ(CFxDateTime::FormatDurationInDateTime(1.5 / 24, 0), u"1:30:00");
  // A value that is not a number, or is far too large, raises instead of giving a text.
  EXPECT_THROW(CFxDateTime::FormatDurationInS(std::nan(""), 0, false), EInvalidOp);
  EXPECT_THROW(CFxDateTime::FormatDurationInS(-1e300, 2, false), EInvalidOp);
}

TEST_F(CFxDateTimeTest, MonthArithmeticAtMonthEnds) {
  struct Case {
    TDateTime from;
    Integer months;
    // Supplies the day that an earlier short month cut off. From 28 February, one month on, a
    // template of 31 January gives 31 March, while one of 15 January leaves 28 March. The time of
    // day comes from the starting value.
    TDateTime templ;
    TDateTime expected;
  } cases[] = {
      {At(2023, 2, 28), 1, At(2023, 1, 31), At(2023, 3, 31)},
      {At(2023, 2, 28), 1, At(2023, 1, 15), At(2023, 3, 28)},
      {At(2023, 2, 28), 2, At(2023, 1, 31), At(2023, 4, 30)},  // never past the month's end
      {At(2024, 1, 31, 8, 15), 1, At(2024, 1, 31), At(2024, 2, 29, 8, 15)},
      {At(2024, 2, 29, 8, 15), 1, At(2024, 1, 31), At(2024, 3, 31, 8, 15)},
      {At(2024, 3, 31), -1, At(2024, 3, 31), At(2024, 2, 29)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(CFxDateTime::IncMonthWithCorrectLastDay(c.from, c.months, c.templ)), Text(c.expected))
        << Text(c.from);
  EXPECT_EQ(Text(CFxDateTime::IncMonth(At(2024, 1, 31), 1)), Text(At(2024, 2, 29)));
  EXPECT_EQ(Text(CFxDateTime::FindNextDate(At(2024, 1, 31), 1, At(2024, 4, 15))), Text(At(2024, 4, 30)));
  // The result must lie strictly after the limit, so a limit equal to 30 April moves on to 31 May.
  // Passing through the shorter months does not wear the day 31 down.
  EXPECT_EQ(Text(CFxDateTime::FindNextDate(At(2024, 1, 31), 1, At(2024, 4, 30))), Text(At(2024, 5, 31)));
  EXPECT_EQ(Text(CFxDateTime::FindNextDate(At(2024, 1, 31), 1, 0)), Text(At(2024, 6, 30)));  // after now
  // Steps of three months from 30 November pass 30 May, which is still before the limit, and stop
  // at 30 August.
  EXPECT_EQ(Text(CFxDateTime::FindNextDate(At(2023, 11, 30), 3, At(2024, 6, 1))), Text(At(2024, 8, 30)));
  // A start already past the limit is returned as it is.
  EXPECT_EQ(Text(CFxDateTime::FindNextDate(At(2025, 1, 1), 1, At(2024, 6, 1))), Text(At(2025, 1, 1)));
  // A step of 0 would never get past the limit, so it is refused by an assertion.
  EXPECT_THROW(CFxDateTime::FindNextDate(At(2024, 1, 1), 0, At(2024, 6, 1)), EAssertionFailed);
}

TEST_F(CFxDateTimeTest, TextsByTheThreadSettings) {
  TDateTime v = At(2024, 5, 15, 10, 0, 0);
  EXPECT_EQ(CFxDateTime::ToStr(v), u"15.5.2024 10:00:00");
  EXPECT_EQ(CFxDateTime::FormatDateTime(u"ddddd", v), u"15.5.2024");
  // At midnight the time is left out; the next line, at 10:00, prints it in full.
  EXPECT_EQ(CFxDateTime::DateTimeToStr(At(2024, 5, 15)), u"15.5.2024");
  EXPECT_EQ(CFxDateTime::DateTimeToStr(v), u"15.5.2024 10:00:00");
  EXPECT_EQ(CFxDateTime::StrToDateTime(u"15.5.2024 10:00"), v);
  TDateTime out = 0;
  EXPECT_TRUE(CFxDateTime::TryStrToDateTime(u"15.5.2024", out));
  EXPECT_EQ(out, At(2024, 5, 15));
  EXPECT_FALSE(CFxDateTime::TryStrToDateTime(u"2024-05-15", out));
  EXPECT_EQ(CFxDateTime::StrToDateTimeDef(u"x", 3), 3);
  EXPECT_THROW(CFxDateTime::StrToDateTime(u"x"), EConvertError);
}

}  // namespace

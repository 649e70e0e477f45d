/*
 * Checks date and time values stored as a count of days with the time of day as a fraction:
 * encoding, decoding, arithmetic, formatting, parsing and conversion between zones. The fixture
 * pins the clock and the zone, so results that depend on the current year or on local time are the
 * same on any day and machine. Results are mostly compared as text at millisecond resolution,
 * which hides the rounding of floating-point fractions. Many checks fill the output with a marker
 * first, to see whether a failed call leaves it alone.
 */
#include <gtest/gtest.h>

#include "platform/runtime/DateUtils.h"
#include "tests/PinnedClock.h"

#include <cmath>

namespace {

class DateUtilsTest : public testing::Test {
 protected:
  static void UseZone(const char* zone) { TPinnedClock::UseZone(zone); }
  static std::string Ymdhnsz(TDateTime v) {
    return StringToUtf8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v, TFormatSettings::Invariant()));
  }

  // The test framework builds a new fixture for each test, so a test that switches the zone or
  // drops the clock source does not rely on the state left by another. Parsing a date without a
  // year depends on the 2024 given here.
  TPinnedClock clock_{EncodeDateTime(2024, 6, 15, 9, 30, 0, 0), "UTC"};
};

TEST_F(DateUtilsTest, EncodeDecodeTable) {
  struct Case {
    Word y, m, d;
    // Whole days counted from 1899-12-30, which is 0: 1900-01-01 is 2 and the day before the start
    // is -1.
    double serial;
  } cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 29, -1},   {1900, 1, 1, 2},         {1970, 1, 1, 25569},
      {2024, 2, 29, 45351},  {2024, 5, 7, 45419},  {1, 1, 1, -693593},      {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    TDateTime v = -99;
    ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(v, c.serial);
    Word y, m, d;
    // A time of day must not move the date, not even before day 0, where the fraction is written
    // away from zero: day -1 at 18:00 is -1.75.
    DecodeDate(ComposeDateTime(v, 0.75), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  struct Bad {
    Word y, m, d;
  } bad[] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {2024, 4, 31}, {2024, 1, 0}};
  for (const auto& b : bad) {
    // The 7 must survive, since a refused date leaves the output untouched. The table has both
    // ends of the allowed years (0 and 10000 are out) and 1900, which is no leap year because it
    // divides by 100 but not by 400.
    TDateTime v = 7;
    EXPECT_FALSE(TryEncodeDate(b.y, b.m, b.d, v)) << b.y << "-" << b.m << "-" << b.d;
    EXPECT_EQ(v, 7);
  }
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  // A month that does not exist has 0 days and raises nothing.
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
}

TEST_F(DateUtilsTest, TimesAndDaysBeforeTheEpoch) {
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  TDateTime t;
  EXPECT_FALSE(TryEncodeTime(1, 60, 0, 0, t));
  EXPECT_FALSE(TryEncodeTime(1, 0, 0, 1000, t));
  // Before 1899-12-30 the fraction is still the positive time of day.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(Ymdhnsz(-1.25), "1899-12-29 06:00:00.000");
  // The whole part -2 gives 28 December, and .75 counts forward from its midnight to 18:00.
  EXPECT_EQ(Ymdhnsz(-2.75), "1899-12-28 18:00:00.000");
  EXPECT_EQ(Ymdhnsz(EncodeDateTime(2024, 5, 7, 23, 59, 59, 999)), "2024-05-07 23:59:59.999");
  // A value a hair below midnight rounds to the next day at millisecond resolution.
  EXPECT_EQ(Ymdhnsz(45419.9999999999), "2024-05-08 00:00:00.000");
  EXPECT_EQ(DayOfWeek(0), 7);                         // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 5, 7)), 3);    // Tuesday
  EXPECT_EQ(DateOf(-1.25), -1);
  EXPECT_EQ(TimeOf(-1.25), 0.25);
  // 06:00 on day 0 less twelve hours is 18:00 the day before. Plain subtraction would give -0.25,
  // which in this notation is 06:00 on day 0 again.
  EXPECT_EQ(Ymdhnsz(IncMilliSecond(0.25, -MSecsPerDay / 2)), "1899-12-29 18:00:00.000");
  // 29 December 06:00 plus two days is 31 December 06:00, so 1.25; adding 2 to the number would
  // give 0.75.
  EXPECT_EQ(IncDay(-1.25, 2), 1.25);
  // Values outside the calendar decode to zeros instead of failing.
  for (double v : {std::nan(""), 1e300, -1e300, 3e6, -7e5}) {
    // Starting from 1 shows that the zeros were really written.
    Word y = 1, m = 1, d = 1;
    DecodeDate(v, y, m, d);
    EXPECT_EQ(y + m + d, 0) << v;
    EXPECT_EQ(FormatDateTime(u"yyyy", v, TFormatSettings::Invariant()), u"0000") << v;
  }
}

TEST_F(DateUtilsTest, IncMonthCutsTheDay) {
  struct Case {
    // The day is cut to the last one of the target month and the time of day is kept: 31 January
    // plus one month is 29 February in 2024 but 28 in 2023. Going back 13 months from January 2024
    // crosses two year ends and lands in December 2022.
    TDateTime from;
    Integer months;
    TDateTime expected;
  } cases[] = {
      {EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
      {EncodeDate(2023, 1, 31), 1, EncodeDate(2023, 2, 28)},
      {EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 2, 29)},
      {EncodeDate(2024, 1, 15), 12, EncodeDate(2025, 1, 15)},
      {EncodeDate(2024, 1, 15), -13, EncodeDate(2022, 12, 15)},
      {EncodeDate(2024, 12, 31), 2, EncodeDate(2025, 2, 28)},
      {EncodeDateTime(2024, 8, 31, 18, 0, 0, 0), 1, EncodeDateTime(2024, 9, 30, 18, 0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(Ymdhnsz(IncMonth(c.from, c.months)), Ymdhnsz(c.expected));
  // January 10000 lies past the last year allowed, so the step raises.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST_F(DateUtilsTest, FormatDateTimePatterns) {
  TFormatSettings fs = TFormatSettings::Slovak();
  TDateTime v = EncodeDateTime(2024, 5, 7, 14, 3, 9, 45);
  struct Case {
    // An m means minutes right after an hour field and the month elsewhere: "hh:mm" gives 14:03,
    // but in "hh dd mm" the day comes between and mm gives 05. A slash stands for the date
    // separator of the settings, here a dot.
    const char16_t* pattern;
    TDateTime value;
    // An am/pm marker turns the hours before it to the twelve-hour clock, where 0:30 and 12:30
    // both show 12. Inside quotes the letters are plain text, and an unclosed quote runs to the
    // end. The pattern c, like an empty one, adds the time only if the value has one.
    const char16_t* expected;
  } cases[] = {
      {u"d.m.yyyy", v, u"7.5.2024"},
      {u"dd/mm/yy", v, u"07.05.24"},
      {u"DD.MM.YYYY", v, u"07.05.2024"},
      {u"hh:nn:ss.zzz", v, u"14:03:09.045"},
      {u"h:m", v, u"14:3"},
      {u"hh:mm", v, u"14:03"},
      {u"yyyy-mm", v, u"2024-05"},
      {u"hh dd mm", v, u"14 07 05"},
      {u"ddd dddd", v, u"ut utorok"},
      {u"mmm mmmm", v, u"V máj"},
      {u"h:nn am/pm", v, u"2:03 pm"},
      {u"h:nn AM/PM", v, u"2:03 PM"},
      {u"h a/p", v, u"2 p"},
      {u"hh ampm", v, u"02 PM"},
      {u"h am/pm", EncodeTime(0, 30, 0, 0), u"12 am"},
      {u"h am/pm", EncodeTime(12, 30, 0, 0), u"12 pm"},
      {u"ddddd", v, u"7.5.2024"},
      {u"dddddd", v, u"7. máj 2024"},
      {u"'day' d \"of\" m, 'am/pm' h", v, u"day 7 of 5, am/pm 14"},
      {u"c", v, u"7.5.2024 14:03:09"},
      {u"c", EncodeDate(2024, 5, 7), u"7.5.2024"},
      {u"", v, u"7.5.2024 14:03:09"},
      {u"t|tt", v, u"14:03|14:03:09"},
      {u"z", v, u"45"},
      {u"yyyy-mm-dd hh:nn", -1.25, u"1899-12-29 06:00"},
      {u"x 'unclosed", v, u"x unclosed"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(FormatDateTime(c.pattern, c.value, fs)), StringToUtf8(c.expected))
        << StringToUtf8(c.pattern);
  // A short date format that names itself does not loop.
  fs.ShortDateFormat = u"ddddd";
  // The inner ddddd expands to nothing, hence the empty result.
  EXPECT_EQ(FormatDateTime(u"ddddd", v, fs), u"");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 5, 7), TFormatSettings::Slovak()), u"7.5.2024");
  EXPECT_EQ(TimeToStr(v, TFormatSettings::Slovak()), u"14:03:09");
}

TEST_F(DateUtilsTest, DateOrderAndYearWindow) {
  EXPECT_EQ(GetDateOrder(u"d.M.yyyy"), TDateOrder::doDMY);
  EXPECT_EQ(GetDateOrder(u"MM/dd/yyyy"), TDateOrder::doMDY);
  EXPECT_EQ(GetDateOrder(u"yyyy-MM-dd"), TDateOrder::doYMD);
  // A pattern with e for the year counts as year first; one without a date letter falls back to
  // day first.
  EXPECT_EQ(GetDateOrder(u"ee"), TDateOrder::doYMD);
  EXPECT_EQ(GetDateOrder(u"..."), TDateOrder::doDMY);
  // The last argument says how many years back the window of a hundred years begins: 2024 - 50 =
  // 1974, so 73 becomes 2073 and 74 becomes 1974. With 60 the window starts at 1964.
  EXPECT_EQ(ExpandTwoDigitYear(24, 2024, 50), 2024);
  EXPECT_EQ(ExpandTwoDigitYear(73, 2024, 50), 2073);
  EXPECT_EQ(ExpandTwoDigitYear(74, 2024, 50), 1974);
  EXPECT_EQ(ExpandTwoDigitYear(63, 2024, 60), 2063);
  EXPECT_EQ(ExpandTwoDigitYear(64, 2024, 60), 1964);
}

TEST_F(DateUtilsTest, ParsingDatesAndTimes) {
  TFormatSettings fs = TFormatSettings::Slovak();  // d.M.yyyy, ".", ":", decimal ","
  // A missing year comes from the pinned clock, so "15.5" is in 2024. Two digits go through the
  // year window, while "0080" has four and means the year 80. Spaces around the numbers are
  // accepted, but text left over, a foreign separator or a fifth digit in the year refuses the
  // whole input.
  struct Case {
    const char16_t* text;
    bool ok;
    TDateTime expected;
  } dates[] = {
      {u"15.5.2024", true, EncodeDate(2024, 5, 15)},
      {u"15. 5. 2024", true, EncodeDate(2024, 5, 15)},
      {u" 15.5.2024 ", true, EncodeDate(2024, 5, 15)},
      {u"15.5.", false, 0},  // a separator after two numbers asks for a third
      {u"15.5", true, EncodeDate(2024, 5, 15)},
      {u"15.5.24", true, EncodeDate(2024, 5, 15)},
      {u"15.5.80", true, EncodeDate(1980, 5, 15)},
      {u"15.5.0080", true, EncodeDate(80, 5, 15)},
      {u"31.2.2024", false, 0},
      {u"15.5.2024x", false, 0},
      {u"15/5/2024", false, 0},
      {u"15.5.20245", false, 0},
      {u"", false, 0},
      {u"15", false, 0},
  };
  for (const auto& c : dates) {
    // The -5 must still be there after a refused text.
    TDateTime v = -5;
    EXPECT_EQ(TryStrToDate(c.text, v, fs), c.ok) << StringToUtf8(c.text);
    EXPECT_EQ(v, c.ok ? c.expected : -5) << StringToUtf8(c.text);
  }
  // A time alone gives only the fraction, on day 0. The AM or PM marker may stand before or after
  // the time; 12:15 AM is a quarter past midnight, and 13:00 does not exist on a twelve-hour
  // clock.
  Case dateTimes[] = {
      {u"15.5.2024 10:30", true, EncodeDateTime(2024, 5, 15, 10, 30, 0, 0)},
      {u"15.5.2024 10:30:15,250", true, EncodeDateTime(2024, 5, 15, 10, 30, 15, 250)},
      {u"15.5.2024", true, EncodeDate(2024, 5, 15)},
      {u"10:30", true, EncodeTime(10, 30, 0, 0)},
      {u"2:30 PM", true, EncodeTime(14, 30, 0, 0)},
      {u"AM 12:15", true, EncodeTime(0, 15, 0, 0)},
      {u"13:00 PM", false, 0},
      {u"15.5.2024 25:00", false, 0},
      {u"15.5.2024 10:30 x", false, 0},
      {u"10:", false, 0},
  };
  for (const auto& c : dateTimes) {
    TDateTime v = -5;
    EXPECT_EQ(TryStrToDateTime(c.text, v, fs), c.ok) << StringToUtf8(c.text);
    EXPECT_EQ(v, c.ok ? c.expected : -5) << StringToUtf8(c.text);
  }
  // Caught by hand because the message is checked as well; FAIL reports the case in which nothing
  // is raised.
  try {
    StrToDate(u"abc", fs);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'abc' is not a valid date");
  }
  try {
    StrToDateTime(u"x", fs);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'x' is not a valid date and time");
  }
  EXPECT_THROW(StrToTime(u"25:00", fs), EConvertError);
  EXPECT_EQ(StrToDateTimeDef(u"bad", 3.5, fs), 3.5);
}

TEST_F(DateUtilsTest, ClockIsInjectable) {
  EXPECT_EQ(Now(), EncodeDateTime(2024, 6, 15, 9, 30, 0, 0));
  EXPECT_EQ(Date(), EncodeDate(2024, 6, 15));
  EXPECT_EQ(Time(), EncodeTime(9, 30, 0, 0));
  // Null gives up the pinned source for the real clock, so only a wide range can be asked for from
  // here on.
  SetNowSource(nullptr);
  TDateTime real = Now();
  EXPECT_GT(real, EncodeDate(2020, 1, 1));
  EXPECT_LT(real, EncodeDate(2200, 1, 1));
}

TEST_F(DateUtilsTest, TimeZonesFromTheSystemDatabase) {
  UseZone("Europe/Bratislava");
  struct Case {
    // Bratislava is one hour ahead of UTC in winter and two in summer. The change of 2024 came at
    // 01:00 UTC on 31 March, so the local clock goes from 01:59:59.999 straight to 03:00. Both
    // sides of it must also convert back to the moment they came from.
    TDateTime utc;
    const char* local;
  } cases[] = {
      {EncodeDateTime(2024, 7, 1, 10, 0, 0, 0), "2024-07-01 12:00:00.000"},
      {EncodeDateTime(2024, 1, 15, 10, 0, 0, 0), "2024-01-15 11:00:00.000"},
      {EncodeDateTime(2024, 3, 31, 0, 59, 59, 999), "2024-03-31 01:59:59.999"},
      {EncodeDateTime(2024, 3, 31, 1, 0, 0, 0), "2024-03-31 03:00:00.000"},
      {EncodeDateTime(2024, 12, 31, 23, 30, 0, 0), "2025-01-01 00:30:00.000"},
  };
  for (const auto& c : cases) {
    TDateTime local = UniversalTimeToLocal(c.utc);
    EXPECT_EQ(Ymdhnsz(local), c.local);
    EXPECT_EQ(Ymdhnsz(LocalTimeToUniversal(local)), Ymdhnsz(c.utc));
  }
  EXPECT_EQ(UtcOffsetSecondsAt(EncodeDate(2024, 7, 1)), 7200);
  // A local time skipped by the change to summer time still gives a moment that maps
  // back into the same hour of change.
  TDateTime skipped = LocalTimeToUniversal(EncodeDateTime(2024, 3, 31, 2, 30, 0, 0));
  // 02:30 did not exist that night. Read with the winter offset it is 01:30 UTC, with the summer
  // offset 00:30; both are accepted, so only the date is compared.
  EXPECT_EQ(YearOf(skipped), 2024);
  EXPECT_EQ(Ymdhnsz(skipped).substr(0, 11), "2024-03-31 ");
  // In 1960 there was no summer time there, so July has the winter offset of one hour. The date
  // also lies before 1970, where Unix time is negative.
  EXPECT_EQ(Ymdhnsz(LocalTimeToUniversal(EncodeDateTime(1960, 7, 1, 12, 0, 0, 0))), "1960-07-01 11:00:00.000");
  UseZone("America/New_York");
  // New York is four hours behind UTC in July and five in January.
  EXPECT_EQ(Ymdhnsz(UniversalTimeToLocal(EncodeDateTime(2024, 7, 1, 10, 0, 0, 0))), "2024-07-01 06:00:00.000");
  EXPECT_EQ(Ymdhnsz(LocalTimeToUniversal(EncodeDateTime(2024, 1, 1, 0, 0, 0, 0))), "2024-01-01 05:00:00.000");
  UseZone("UTC");
  // With no offset the value has to come back exactly, so the numbers are compared directly and
  // not as text.
  EXPECT_EQ(UniversalTimeToLocal(45419.5), 45419.5);
}

}  // namespace

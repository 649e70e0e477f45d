/*
 * Pins down the date functions of CFxDate: calendar bounds, week numbers, Easter, holidays, texts,
 * durations and interval lists. A date here is a TDateTime, a double whose whole part is the day
 * and whose fraction is the time of day, so adding 0.5 to a midnight gives noon. Many cases are
 * table rows run through one loop, with the row's input printed on a failure. The last test sets
 * the same functions against short lambdas written from the calendar rules, over a long run of
 * days and seeded random input.
 */
#include "base/lib/Core/shared/uCoreFunc.h"

#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "platform/runtime/DateUtils.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Gives midnight of the day, a whole number, so adding a fraction below 1 stays on that day for
// the dates used here.
TDateTime D(Word y, Word m, Word d) { return EncodeDate(y, m, d); }

// Drops the time of day, so a comparison through it sees the calendar day alone. Where the time
// matters it needs a check of its own, as PartsAndBounds does for EndOfMonth.
String Ymd(TDateTime t) { return FormatDateTime(u"yyyy-mm-dd", t); }

}  // namespace

TEST(CFxDate, NullDateAndComparison) {
  EXPECT_EQ(CFxDate::NullDate(), 0.0);
  EXPECT_TRUE(CFxDate::IsNullDate(0));
  EXPECT_TRUE(CFxDate::IsNullDate(0.1 / MSecsPerDay));  // within the same millisecond
  EXPECT_FALSE(CFxDate::IsNullDate(1.0 / MSecsPerDay));
  EXPECT_FALSE(CFxDate::IsNullDate(-1));
  EXPECT_EQ(CFxDate::CompareDateTime(D(2024, 1, 1), D(2024, 1, 2)), -1);
  EXPECT_EQ(CFxDate::CompareDateTime(D(2024, 1, 2) + 0.5, D(2024, 1, 2)), 1);
  // Before day zero the whole part counts backwards while the fraction still runs forward from
  // midnight: -1.25 is day -1 plus a quarter of a day. A plain comparison of the doubles would
  // give -1 here.
  EXPECT_EQ(CFxDate::CompareDateTime(-1.25, -1.0), 1);  // 29 Dec 1899 06:00 is after its midnight
  EXPECT_TRUE(CFxDate::Equal(D(2024, 5, 5), D(2024, 5, 5)));
  // Year and month decide, not the distance: 31 January and 1 February are one day apart and
  // count, 1 and 29 February are 28 days apart and do not.
  EXPECT_TRUE(CFxDate::DateIsInPreviousMonths(D(2024, 1, 31), D(2024, 2, 1)));
  EXPECT_FALSE(CFxDate::DateIsInPreviousMonths(D(2024, 2, 1), D(2024, 2, 29)));
  EXPECT_FALSE(CFxDate::DateIsInPreviousMonths(D(2024, 3, 1), D(2024, 2, 1)));
}

TEST(CFxDate, PartsAndBounds) {
  EXPECT_EQ(CFxDate::DecodeDate(D(2024, 7, 9), 0), 2024);
  EXPECT_EQ(CFxDate::DecodeDate(D(2024, 7, 9), 1), 7);
  EXPECT_EQ(CFxDate::DecodeDate(D(2024, 7, 9), 2), 9);
  // A part index past year, month and day (0, 1, 2) gives 0 instead of an error.
  EXPECT_EQ(CFxDate::DecodeDate(D(2024, 7, 9), 3), 0);
  EXPECT_EQ(CFxDate::DayOfTheWeek(D(2024, 1, 1)), 1);  // Monday
  EXPECT_EQ(CFxDate::DayOfTheWeek(D(2024, 1, 7)), 7);  // Sunday

  struct Quarter {
    Integer month, quarter, half;
  };
  // Months 0 and 13 pin what happens outside 1 to 12: both land in quarter 4, but 0 falls in the
  // first half-year and 13 in the second.
  for (const Quarter& q : {Quarter{0, 4, 1}, Quarter{1, 1, 1}, Quarter{3, 1, 1}, Quarter{4, 2, 1}, Quarter{6, 2, 1},
                           Quarter{7, 3, 2}, Quarter{9, 3, 2}, Quarter{10, 4, 2}, Quarter{12, 4, 2},
                           Quarter{13, 4, 2}}) {
    EXPECT_EQ(CFxDate::QuarterForMonth(q.month), q.quarter) << q.month;
    EXPECT_EQ(CFxDate::HalfYearForMonth(q.month), q.half) << q.month;
  }

  struct Bounds {
    TDateTime date;
    const char16_t *month0, *month1, *quarter0, *quarter1, *half0, *half1;
  };
  // The rows cover a leap February with a time of day, a plain February, a 31-day month inside a
  // quarter that ends on the 30th, and a day that is itself the end of its month, quarter and
  // half-year.
  for (const Bounds& b : {
           Bounds{D(2024, 2, 15) + 0.75, u"2024-02-01", u"2024-02-29", u"2024-01-01", u"2024-03-31", u"2024-01-01",
                  u"2024-06-30"},
           Bounds{D(2023, 2, 1), u"2023-02-01", u"2023-02-28", u"2023-01-01", u"2023-03-31", u"2023-01-01",
                  u"2023-06-30"},
           Bounds{D(2024, 8, 31), u"2024-08-01", u"2024-08-31", u"2024-07-01", u"2024-09-30", u"2024-07-01",
                  u"2024-12-31"},
           Bounds{D(2024, 12, 31), u"2024-12-01", u"2024-12-31", u"2024-10-01", u"2024-12-31", u"2024-07-01",
                  u"2024-12-31"},
       }) {
    const String at = Ymd(b.date);
    EXPECT_EQ(Ymd(CFxDate::StartOfMonth(b.date)), b.month0) << StringToUtf8(at);
    EXPECT_EQ(Ymd(CFxDate::EndOfMonth(b.date)), b.month1) << StringToUtf8(at);
    EXPECT_EQ(Ymd(CFxDate::StartOfQuarter(b.date)), b.quarter0) << StringToUtf8(at);
    EXPECT_EQ(Ymd(CFxDate::EndOfQuarter(b.date)), b.quarter1) << StringToUtf8(at);
    EXPECT_EQ(Ymd(CFxDate::StartOfHalfYear(b.date)), b.half0) << StringToUtf8(at);
    EXPECT_EQ(Ymd(CFxDate::EndOfHalfYear(b.date)), b.half1) << StringToUtf8(at);
    EXPECT_EQ(CFxDate::EndOfMonth(b.date) - std::floor(CFxDate::EndOfMonth(b.date)), 0.0);  // at midnight
  }
  EXPECT_EQ(Ymd(CFxDate::EndOfMonth(2024, 2)), u"2024-02-29");
  EXPECT_THROW(CFxDate::StartOfMonth(2024, 13), EConvertError);

  struct Months {
    TDateTime from, to;
    Integer count;
  };
  // A month counts when it is covered whole, from midnight of its first day to its last day.
  // Starting on 2 January, or at noon on the 1st, loses January, and ending on 30 March loses
  // March. A reversed pair gives 0, not a negative count.
  for (const Months& m : {Months{D(2024, 1, 1), D(2024, 3, 31), 3}, Months{D(2024, 1, 2), D(2024, 3, 31), 2},
                          Months{D(2024, 1, 1), D(2024, 3, 30), 2}, Months{D(2024, 1, 1) + 0.5, D(2024, 3, 31), 2},
                          Months{D(2024, 3, 1), D(2024, 1, 1), 0}})
    EXPECT_EQ(CFxDate::CountOfCalendarMonths(m.from, m.to), m.count) << StringToUtf8(Ymd(m.from) + u" " + Ymd(m.to));
}

TEST(CFxDate, WeekNumbersAcrossYearEnds) {
  struct Week {
    TDateTime date;
    Integer week;
  };
  for (const Week& w : {
           Week{D(2024, 1, 1), 1},    // Monday
           Week{D(2024, 1, 7), 1},    Week{D(2024, 1, 8), 2},
           Week{D(2024, 12, 29), 52}, Week{D(2024, 12, 30), 53},  // never week 1 of the next year
           Week{D(2021, 1, 1), 53},   // Friday: the days before the first Monday
           Week{D(2021, 1, 4), 1},    Week{D(2022, 1, 1), 53},  // Saturday
           Week{D(2023, 1, 1), 53},   // Sunday
           Week{D(2023, 1, 2), 1},    Week{D(2020, 12, 31), 53},
           Week{D(2026, 1, 1), 1},    // Thursday: the week holding 1 January is week 1
           Week{D(2026, 1, 5), 2},
       })
    EXPECT_EQ(CFxDate::WeekNumber(w.date), w.week) << StringToUtf8(Ymd(w.date));

  // The weekday of 1 January sets where week 1 starts, and the turning point differs from
  // WeekNumber's. In 2026, with a Thursday start, 5 January begins week 1 here while WeekNumber
  // calls that day week 2.
  EXPECT_EQ(Ymd(CFxDate::BeginOfWeekDate(2024, 1)), u"2024-01-01");
  EXPECT_EQ(Ymd(CFxDate::BeginOfWeekDate(2024, 2)), u"2024-01-08");
  EXPECT_EQ(Ymd(CFxDate::BeginOfWeekDate(2026, 1)), u"2026-01-05");  // Thursday start: the following Monday
  EXPECT_EQ(Ymd(CFxDate::BeginOfWeekDate(2025, 1)), u"2024-12-30");  // Wednesday start: the Monday before
}

TEST(CFxDate, EasterMatchesTheKnownTable) {
  struct Easter {
    Word year, month, day;
  };
  // The rows 1954, 1981 and 2049 reach the exceptions of the Easter rule, where the plain sum
  // would give a Sunday one week later. 2008 has the earliest date in the table, 23 March.
  const Easter table[] = {
      {1954, 4, 18}, {1981, 4, 19}, {1990, 4, 15}, {1991, 3, 31}, {1992, 4, 19}, {1993, 4, 11}, {1994, 4, 3},
      {1995, 4, 16}, {1996, 4, 7},  {1997, 3, 30}, {1998, 4, 12}, {1999, 4, 4},  {2000, 4, 23}, {2001, 4, 15},
      {2002, 3, 31}, {2003, 4, 20}, {2004, 4, 11}, {2005, 3, 27}, {2006, 4, 16}, {2007, 4, 8},  {2008, 3, 23},
      {2009, 4, 12}, {2010, 4, 4},  {2011, 4, 24}, {2012, 4, 8},  {2013, 3, 31}, {2014, 4, 20}, {2015, 4, 5},
      {2016, 3, 27}, {2017, 4, 16}, {2018, 4, 1},  {2019, 4, 21}, {2020, 4, 12}, {2021, 4, 4},  {2022, 4, 17},
      {2023, 4, 9},  {2024, 3, 31}, {2025, 4, 20}, {2026, 4, 5},  {2027, 3, 28}, {2028, 4, 16}, {2029, 4, 1},
      {2030, 4, 21}, {2049, 4, 18},
  };
  for (const Easter& e : table) EXPECT_EQ(CFxDate::EasterDate(e.year), D(e.year, e.month, e.day)) << e.year;
}

TEST(CFxDate, Holidays) {
  struct Holiday {
    CFxLocalization::TKind kind;
    TDateTime date;
    bool holiday;
  };
  const auto sk = CFxLocalization::lkSlovak, cz = CFxLocalization::lkCzech, ch = CFxLocalization::lkSwitzer;
  // The date has to be midnight exactly: 29 August with half a day added is no holiday. The
  // Easter-bound days follow EasterDate's Sunday, so for 2024, with Easter on 31 March, they fall
  // on 29 March and 1 April.
  for (const Holiday& h : {
           Holiday{sk, D(2024, 1, 1), true},        Holiday{sk, D(2024, 1, 6), true},
           Holiday{sk, D(2024, 3, 29), true},        // Good Friday
           Holiday{sk, D(2024, 4, 1), true},         // Easter Monday
           Holiday{sk, D(2024, 3, 31), false},       // Easter Sunday itself is no day of the list
           Holiday{sk, D(2024, 8, 29), true},        Holiday{sk, D(2024, 8, 29) + 0.5, false},
           Holiday{sk, D(2024, 9, 1), true},         Holiday{sk, D(2024, 9, 15), true},
           Holiday{sk, D(2024, 10, 28), false},      Holiday{sk, D(2024, 11, 1), true},
           Holiday{sk, D(2024, 11, 17), true},       Holiday{sk, D(2024, 12, 26), true},
           Holiday{sk, D(2024, 12, 27), false},      Holiday{sk, D(2015, 4, 3), true},
           Holiday{cz, D(2015, 4, 3), false},        // Good Friday only after 2015
           Holiday{cz, D(2016, 3, 25), true},        Holiday{cz, D(2016, 3, 28), true},
           Holiday{cz, D(2024, 7, 6), true},         Holiday{cz, D(2024, 9, 28), true},
           Holiday{cz, D(2024, 10, 28), true},       Holiday{cz, D(2024, 1, 6), false},
           Holiday{cz, D(2024, 8, 29), false},       Holiday{ch, D(2024, 10, 28), true},
       })
    EXPECT_EQ(CFxDate::DateIsHoliday(h.date, h.kind), h.holiday) << h.kind << " " << StringToUtf8(Ymd(h.date));
  // The build's own localization is Slovak.
  EXPECT_TRUE(CFxDate::DateIsHoliday(D(2024, 8, 29)));
  // 29 August is a holiday in the Slovak rows and not in the Czech ones, 28 October the other way
  // round, so this pair shows which list the one-argument form uses.
  EXPECT_FALSE(CFxDate::DateIsHoliday(D(2024, 10, 28)));
  // An unknown localization fails with the build's own message.
  EXPECT_TRUE(nx_test::RaisesWithPart<EAssertionFailed>(
      [] { CFxDate::DateIsHoliday(D(2024, 1, 1), static_cast<CFxLocalization::TKind>(7)); },
      "Unknown national localization SK ("));
}

TEST(CFxDate, TextsAndParsing) {
  const TDateTime t = D(2024, 3, 5) + 0.5;
  // Date zero stands for "no date" in the display texts and gives an empty one, while
  // DateToYYYYMMDD below writes it out as 18991230.
  EXPECT_EQ(CFxDate::ShortDateStr(0), u"");
  EXPECT_EQ(CFxDate::ShortDateStr(t), CFxDateTime::FormatDateTime(u"ddddd", t));
  EXPECT_EQ(CFxDate::LongDateStr(0), u"");
  const TFormatSettings fs = ZUDFormatSettings::New();
  EXPECT_EQ(CFxDate::ShortDateTimeFormat(), fs.ShortDateFormat + u" " + fs.ShortTimeFormat);
  // A slash in the format marks the place of the separator, which the third argument supplies.
  // With an empty format the result falls back to the short date, as the next line shows.
  EXPECT_EQ(CFxDate::DateToStr(t, u"yyyy/mm/dd", u"-"), u"2024-03-05");
  EXPECT_EQ(CFxDate::DateToStr(t, u"", u""), CFxDateTime::FormatDateTime(u"ddddd", t));
  EXPECT_EQ(CFxDate::DateToYYYYMMDD(t), u"20240305");
  EXPECT_EQ(CFxDate::DateToYYYYMMDD(0), u"18991230");

  EXPECT_EQ(CFxDate::YYYYMMDDToDate(u"20240229"), D(2024, 2, 29));
  // An impossible day, letters, a short text and an empty one all raise. The free function of the
  // same name, tested in uCoreFuncTest.cpp, returns 0 for such texts.
  for (const char16_t* bad : {u"20240230", u"2024AB01", u"2024", u""})
    EXPECT_THROW(CFxDate::YYYYMMDDToDate(bad), EConvertError) << StringToUtf8(bad);

  // Starts at a value that is not the expected date, so a success that left the variable unwritten
  // would show.
  TDateTime parsed = -1;
  // The text is made by ShortDateStr rather than spelled out, so the round trip holds whatever
  // short format is in force.
  const String text = CFxDate::ShortDateStr(D(2024, 3, 5));
  EXPECT_TRUE(CFxDate::TryStrToDate(text, parsed));
  EXPECT_EQ(parsed, D(2024, 3, 5));
  EXPECT_FALSE(CFxDate::TryStrToDate(u"no date", parsed));
  try {
    CFxDate::StrToDate(u"no date");
    FAIL() << "no error for a text that is no date";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'no date' is not a valid date");
  }
  EXPECT_THROW(CFxDate::StrToDateTime(u"xx"), EConvertError);
  // The tolerant parser reads the date fields from the places of the format's letters.
  const String withTime = CFxDate::ShortDateTimeStr(D(2024, 3, 5) + 0.375);
  // Fields are read by position, so the text must be as long as its format or the digits would not
  // line up with the letters. ASSERT ends the test here because the next check rests on it.
  ASSERT_EQ(withTime.size(), CFxDate::ShortDateTimeFormat().size()) << StringToUtf8(withTime);
  EXPECT_EQ(std::floor(CFxDate::StrToDateTime(withTime)), D(2024, 3, 5));
  EXPECT_EQ(CFxDate::StrToDateEx(u"2024-03-05", u"yyyy/mm/dd", u"-"), D(2024, 3, 5));
  EXPECT_THROW(CFxDate::StrToDateEx(u"2024-13-05", u"yyyy/mm/dd", u"-"), EConvertError);
}

TEST(CFxDate, CountWords) {
  struct Words {
    Integer n;
    const char16_t* code;
    const char16_t *day, *month, *year;
  };
  // With code CZ there are three forms: 1, then 3, then 0 and 5 together. With EN there are two,
  // so 5 takes the same word as 3 does under CZ. The SK row expects empty texts.
  for (const Words& w : {Words{1, u"CZ", u"deň", u"mesiac", u"rok"}, Words{3, u"CZ", u"dni", u"mesiace", u"roky"},
                         Words{0, u"CZ", u"dní", u"mesiacov", u"let"}, Words{5, u"CZ", u"dní", u"mesiacov", u"let"},
                         Words{1, u"EN", u"deň", u"mesiac", u"rok"}, Words{5, u"EN", u"dni", u"mesiace", u"roky"},
                         Words{1, u"SK", u"", u"", u""}}) {
    EXPECT_EQ(CFxDate::DayDescription(w.n, w.code), w.day) << w.n;
    EXPECT_EQ(CFxDate::MonthDescription(w.n, w.code), w.month) << w.n;
    EXPECT_EQ(CFxDate::YearDescription(w.n, w.code), w.year) << w.n;
  }
}

TEST(CFxDate, DurationsAndHours) {
  // The words "days" and "time" in the pattern are replaced by the whole days and the clock time,
  // each followed by its unit: 2.375 is 2 days and 0.375 * 24 = 9 hours. With "null days" a count
  // of zero leaves nothing.
  EXPECT_EQ(CFxDate::DateToDayAndHours(u"days time", 2.375, u"d.", u"h"), u"2 d. 09:00 h");
  EXPECT_EQ(CFxDate::DateToDayAndHours(u"null days", 0, u"d.", u"h"), u"");
  EXPECT_EQ(CFxDate::DateToDayAndHours(u"days", 0, u"d.", u"h"), u"0 d.");
  // Without "days" in the pattern the whole days are dropped, not turned into hours: 1.5 gives
  // 12:00, not 36:00.
  EXPECT_EQ(CFxDate::DateToDayAndHours(u"time", 1.5, u"", u""), u"12:00");
  EXPECT_EQ(CFxDate::DateToDayAndHours(u"time", 1.5, u"d.", u""), u"d. 12:00");
  EXPECT_EQ(CFxDate::DateToDayAndHours(u"yyyy", D(2024, 1, 1), u"", u""), u"2024");

  const TDateTime base = D(2024, 1, 1);
  // 25.5 hours split into 1 day, 1 hour and 30 minutes.
  EXPECT_DOUBLE_EQ(CFxDate::AddHours(base, 25.5), base + 1 + EncodeTime(1, 30, 0, 0));
  EXPECT_DOUBLE_EQ(CFxDate::AddHours(base, 0.75), base + EncodeTime(0, 45, 0, 0));
  EXPECT_DOUBLE_EQ(CFxDate::AddHours(base, 1.0 + 59.99 / 60), base + EncodeTime(1, 59, 0, 0));  // seconds dropped
  EXPECT_THROW(CFxDate::AddHours(base, -1), EConvertError);
  // Whole days are not cut to 16 bits: 65536 days later is not the same day.
  EXPECT_DOUBLE_EQ(CFxDate::AddHours(base, 65536.0 * 24 + 2), base + 65536 + EncodeTime(2, 0, 0, 0));
}

TEST(CFxDate, IntervalStates) {
  struct Intervals {
    std::vector<const char16_t*> items;
    TnxIntervalsStates expected;
  };
  // Two intervals are continuous when the next starts on the day after the last one ends, as 31
  // January and 1 February do. The last row has a gap in February and an interval lying inside
  // March, so it collects two states at once. An empty list gives an empty set.
  for (const Intervals& c : {
           Intervals{{u"20240101|20240131", u"20240201|20240229"}, {tistContinuous}},
           Intervals{{u"20240201|20240229", u"20240101|20240131"}, {tistContinuous}},  // sorted first
           Intervals{{u"20240101|20240131", u"20240301|20240331"}, {tistDiscontinuous}},
           Intervals{{u"20240101|20240215", u"20240201|20240229"}, {tistOverlapped}},
           Intervals{{u"20240201|20240101"}, {tistReverted}},
           Intervals{{u"20240101|20240131"}, {tistContinuous}},
           Intervals{{}, {}},
           Intervals{{u"20240101|20240131", u"20240301|20240331", u"20240315|20240320"},
                     {tistDiscontinuous, tistOverlapped}},
       }) {
    TStringList list;
    for (const char16_t* item : c.items) list.Add(item);
    EXPECT_EQ(CFxDate::CheckIntervalsState(&list), c.expected) << c.items.size();
  }
  TStringList bad;
  bad.Add(u"20240101|20241301");
  EXPECT_THROW(CFxDate::CheckIntervalsState(&bad), EConvertError);
}

// Week numbers, week starts, Easter, whole calendar months and added hours over every
// day of four centuries and random times of day, against readings written from their
// rules.
TEST(CFxDate, CalendarRulesAgainstReferenceReadings) {
  // DayOfWeek counts from Sunday as 1, so Monday's 2 becomes 1 and Sunday's 1 becomes 7.
  auto isoDay = [](TDateTime d) {  // 1 = Monday ... 7 = Sunday
    const Integer w = DayOfWeek(d);
    return w == 1 ? 7 : w - 1;
  };
  // Counts the weeks begun since the first Monday after 1 January, which lies 8 - d days on. For 8
  // January 2024, d is 1 and the day offset 7, so ceil((7 - 7 + 1) / 7) = 1. As that year starts
  // by Thursday, its opening week is counted too, which makes 2.
  auto week = [&](TDateTime date) {
    const TDateTime j = EncodeDate(YearOf(date), 1, 1);
    const Integer d = isoDay(j);
    const Integer w = Integer(std::ceil((date - (8 - d) - j + 1) / 7));
    if (d <= 4) return w + 1;
    return w == 0 ? 53 : w;
  };
  // 2025 starts on a Wednesday (d = 3), so week 1 begins at j - 2, 30 December. 2026 starts on a
  // Thursday (d = 4), so it begins at j + 4, 5 January. The week number is not limited, so 0 or 54
  // runs on in steps of seven days.
  auto weekStart = [&](Integer year, Integer nr) {
    const TDateTime j = EncodeDate(Word(year), 1, 1);
    const Integer d = isoDay(j);
    return (d < 4 ? j - d + 1 : j - d + 8) + 7.0 * (nr - 1);
  };
  // Gauss's Easter rule. For 2024, a = 10, c = 4 and d = 5, so e = 0 and the last line gives 4 + 5
  // + 22 = 31 March.
  auto easter = [](Integer year) {
    const Integer a = year % 19, c = (19 * a + 24) % 30, d = (2 * (year % 4) + 4 * (year % 7) + 6 * c + 5) % 7;
    const Integer e = c + d - 9;
    // The exception for years such as 1954, where a = 16, c = 28 and d = 6 give e = 25: Easter
    // moves back from 25 to 18 April. The line for e above 25 does the same for 26, as in 1981.
    if (e == 25 && c == 28 && d == 6 && a > 10) return EncodeDate(Word(year), 4, 18);
    if (e >= 1 && e <= 25) return EncodeDate(Word(year), 4, Word(e));
    if (e > 25) return EncodeDate(Word(year), 4, Word(e - 7));
    return EncodeDate(Word(year), 3, Word(c + d + 22));
  };
  // A start later than midnight on the 1st moves to the next month, since its own month is no
  // longer whole. The loop then counts on while the end reaches the last day of the month at d.
  auto months = [](TDateTime from, TDateTime to) {
    TDateTime d = EncodeDate(YearOf(from), MonthOf(from), 1);
    if (from > d) d = IncMonth(d, 1);
    Integer n = 0;
    while (!(to < IncMonth(d, 1) - 1)) ++n, d = IncMonth(d, 1);
    return n;
  };
  const unsigned seed = 1164;
  std::mt19937 rnd(seed);
  for (TDateTime day = EncodeDate(1900, 1, 1); day <= EncodeDate(2300, 12, 31); day += 1) {
    // One time in four is midnight. The others are a whole number of milliseconds below a full
    // day, so the date cannot slip to the next one.
    const TDateTime at = day + (rnd() % 4 == 0 ? 0 : double(rnd() % 86400000) / 86400000);
    ASSERT_EQ(CFxDate::WeekNumber(at), week(at)) << "seed " << seed << ", " << StringToUtf8(Ymd(at)) << " " << at;
  }
  // The constants 24 and 5 in the Easter lambda hold for 1900 to 2099, which bounds this loop.
  for (Integer year = 1900; year <= 2099; ++year) {
    ASSERT_EQ(CFxDate::EasterDate(Word(year)), easter(year)) << year;
    for (Integer nr : {-1, 0, 1, 2, 52, 53, 54})
      ASSERT_EQ(CFxDate::BeginOfWeekDate(year, nr), weekStart(year, nr)) << year << " week " << nr;
  }
  for (int round = 0; round < 3000; ++round) {
    const TDateTime from = EncodeDate(Word(1990 + rnd() % 60), Word(1 + rnd() % 12), Word(1 + rnd() % 28)) +
                           (rnd() % 3 == 0 ? 0.5 : 0);
    // The end lies from 100 days before the start to 699 days after it, so reversed pairs are
    // tried as well.
    const TDateTime to = from + double(rnd() % 800) - 100 + (rnd() % 2 ? 0.25 : 0);
    ASSERT_EQ(CFxDate::CountOfCalendarMonths(from, to), months(from, to))
        << "seed " << seed << ", " << StringToUtf8(Ymd(from) + u" " + Ymd(to));
    const double hours = double(rnd() % 100000) / (rnd() % 2 ? 7 : 100);
    const Integer h = Integer(std::floor(hours)), days = h / 24, hour = h % 24;
    // The cast cuts off the part of a minute, matching the dropped seconds in the AddHours cases
    // above.
    const Integer minutes = Integer((hours - 24.0 * days - hour) * 60);
    ASSERT_DOUBLE_EQ(CFxDate::AddHours(from, hours), from + days + EncodeTime(Word(hour), Word(minutes), 0, 0))
        << "seed " << seed << ", " << hours << " hours";
  }
}

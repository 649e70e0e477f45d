/*
 * Checks date parsing, ISO 8601 and JSON texts, duration texts and month arithmetic, mostly
 * through tables of input and expected result. The fixture pins the clock and the zone, so results
 * that depend on today or on the UTC offset are fixed numbers. Locale settings are cached per
 * thread at first use, so a test that changes them does so in a thread of its own, before the
 * first date call unless the cache itself is under test. The tolerant parser is also compared with
 * a second implementation of its rules on random formats and texts.
 */
#include <gtest/gtest.h>

#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "platform/runtime/Locale.h"
#include "platform/text/Collation.h"
#include "tests/PinnedClock.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <thread>

namespace {

// Now is 15 June 2024 09:30 and the zone is Bratislava's for every test here.
class CFxDateTimeTest : public testing::Test {
 protected:
  // Goes through invariant settings, so a comparison does not depend on the thread's locale, and
  // stops at milliseconds, so tiny rounding differences between two doubles do not count. In the
  // format nn is the minutes.
  static std::string Text(TDateTime v) {
    return StringToUtf8(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v, TFormatSettings::Invariant()));
  }
  static TDateTime At(Word y, Word m, Word d, Word h = 0, Word n = 0, Word s = 0, Word ms = 0) {
    return EncodeDateTime(y, m, d, h, n, s, ms);
  }

  // A fresh fixture is built for each test, so the pinned clock covers the whole test body.
  // Bratislava is two hours ahead of UTC in summer and one in winter, which is where the hour
  // shifts in the expected values come from.
  TPinnedClock clock_{EncodeDateTime(2024, 6, 15, 9, 30, 0, 0), "Europe/Bratislava"};
};

TEST_F(CFxDateTimeTest, DefaultFormatAndMask) {
  EXPECT_EQ(CFxDateTime::DefDateFormat(), u"DD.MM.YYYY");
  EXPECT_EQ(CFxDateTime::DefDateMask(u' '), u"!99/99/9999;1; ");
  // The calls above have already cached this thread's settings, so another locale can only be seen
  // from a new thread. In the mask each letter becomes a 9 and the separator a slash, even where
  // the format uses a dash.
  std::thread([] {
    TFormatSettings fs = SlovakLocaleFormatSettings();
    fs.ShortDateFormat = u"yyyy-MM-dd";
    SetThreadLocaleFormatSettings(fs);
    EXPECT_EQ(CFxDateTime::DefDateFormat(), u"YYYY-MM-DD");
    EXPECT_EQ(CFxDateTime::DefDateMask(u'_'), u"!9999/99/99;1;_");
  }).join();
  std::thread([] {
    TFormatSettings fs = SlovakLocaleFormatSettings();
    fs.ShortDateFormat = u"M/d/yyyy";
    // A slash in a short date format is only a placeholder and names no separator, so
    // DateSeparator has to supply it. In the thread above the dash came from the format itself,
    // although the Slovak settings have a dot.
    fs.DateSeparator = u'/';
    SetThreadLocaleFormatSettings(fs);
    EXPECT_EQ(CFxDateTime::DefDateFormat(), u"MM/DD/YYYY");
    EXPECT_EQ(CFxDateTime::DefDateMask(u'_'), u"!99/99/9999;1;_");
  }).join();
}

// The thread keeps its date settings until it ends; the per-thread finalizers that a
// framework thread runs as its last step release them with the format settings.
TEST_F(CFxDateTimeTest, DateSettingsLastUntilTheThreadsFinalizers) {
  std::thread([] {
    // This first call fills the cache. That is why the mask below still has the day first after
    // the locale has changed, and why the year moves to the front only once the finalizers have
    // dropped the cache.
    EXPECT_EQ(CFxDateTime::DefDateFormat(), u"DD.MM.YYYY");
    TFormatSettings fs = SlovakLocaleFormatSettings();
    fs.ShortDateFormat = u"yyyy-MM-dd";
    SetThreadLocaleFormatSettings(fs);
    EXPECT_EQ(CFxDateTime::DefDateMask(u'_'), u"!99/99/9999;1;_");
    RunThreadFinalizeProcs();
    EXPECT_EQ(CFxDateTime::DefDateFormat(), u"YYYY-MM-DD");
    EXPECT_EQ(CFxDateTime::DefDateMask(u'_'), u"!9999/99/99;1;_");
  }).join();
}

// Two-digit years fall into the hundred years that start 60 years before the current one, here
// 1964 to 2063, so 63 gives 2063 and 64 gives 1964. The value counts and not the digits typed:
// 0024 is expanded as well. Texts that do not fit the format's places get a second chance as
// numbers between separators, which is how 1.5 is read.
TEST_F(CFxDateTimeTest, MaskParsingSuccessesAndFailures) {
  struct Case {
    const char16_t* format;
    const char16_t* text;
    bool ok;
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
    // A marker that no case expects as a parsed date. On failure the output must still hold it, so
    // a refused text may not touch the caller's variable.
    TDateTime v = -7;
    EXPECT_EQ(CFxDateTime::TryStrToDateFmt(c.format, c.text, v), c.ok)
        << StringToUtf8(c.format) << " / " << StringToUtf8(c.text);
    EXPECT_EQ(Text(v), Text(c.ok ? c.expected : -7)) << StringToUtf8(c.text);
  }
  // An empty text is a success and yields 0, so a caller cannot tell it from a real date by the
  // return value alone. The 5 shows that the output is really overwritten.
  TDateTime v = 5;
  EXPECT_TRUE(CFxDateTime::TryStrToDateFmt(u"DD.MM.YYYY", u"", v));
  EXPECT_EQ(v, 0);
  EXPECT_EQ(CFxDateTime::StrToDateFmt(u"15.05.2024"), At(2024, 5, 15));  // the thread's d/M/yyyy
  try {
    CFxDateTime::StrToDateFmt(u"DD.MM.YYYY", u"31.02.2024");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'31.02.2024' is not a valid date and time");
  }
  // The fallback loses its time part too: 13:00 goes in and midnight comes out.
  EXPECT_EQ(CFxDateTime::StrToDateFmtDef(u"DD.MM.YYYY", u"bad", At(2024, 1, 2, 13, 0)), At(2024, 1, 2));
  EXPECT_TRUE(CFxDateTime::ValidDate(0));
  EXPECT_TRUE(CFxDateTime::ValidDate(At(9999, 12, 31, 23)));
  // Day 2958465 is 31 December 9999, so this is the first whole day past the range; 23:00 on that
  // last day is still valid.
  EXPECT_FALSE(CFxDateTime::ValidDate(2958466));
  EXPECT_FALSE(CFxDateTime::ValidDate(-700000));
}

// The tolerant parser against a reference written from its rules: fields read from the
// places of the format's letters, then numbers between date separators. Random formats
// (field orders, run lengths, separators) and random texts (digits, blanks, separators,
// beginnings of month names, texts longer and shorter than the format).
namespace tolerant {

// Keeps a reference to the settings, which must therefore outlive it, and takes today's year and
// month as plain numbers, so it never asks the clock.
struct TRef {
  const TFormatSettings& fs;
  Integer year, month;  // today

  enum { kAbsent = -100 };
  // A field's text: kAbsent when there is no field, "" for an empty one.
  bool Field(StringView format, StringView s, char16_t letter, size_t run, String& text) const {
    text.clear();
    // A text longer than its format has no fields by place at all. 15.05.20245 has 11 characters
    // against 10 and is left to the scan.
    if (s.size() > format.size()) return false;
    const String upper = AnsiUpperCase(format);
    size_t start = String::npos;
    for (size_t i = 0; i + run <= upper.size(); ++i) {
      bool all = true;
      for (size_t k = 0; k < run; ++k) all = all && upper[i + k] == letter;
      if (all) {
        start = i;
        break;
      }
    }
    if (start == String::npos) return false;
    // Reads on past run for as long as the format repeats the letter, and stops early when the
    // text ends, so 15.05.24 under DD.MM.YYYY gives the year 24. Blanks are dropped, which makes
    // an all-blank field empty rather than absent.
    for (size_t i = start; i < s.size() && upper[i] == letter; ++i)
      if (s[i] != u' ') text += s[i];
    return true;
  }
  // The runtime's reading of a whole number (its hexadecimal forms included).
  Integer Number(const String& text) const {
    Integer v;
    return TryStrToInt(text, v) ? v : -1;
  }
  Integer MonthName(const String& text) const {
    // The first name in calendar order that begins with the text wins, whatever its case: "jú"
    // fits both June and July and gives 6. An empty text would match the first non-empty name, so
    // Parse tests for that before calling.
    for (Integer m = 0; m < 12; ++m) {
      const String& name = fs.LongMonthNames[m];
      if (name.empty() || name.size() < text.size()) continue;
      if (AnsiUpperCase(name.substr(0, text.size())) == AnsiUpperCase(text)) return m + 1;
    }
    return 0;
  }
  Integer Expand(Integer y) const {
    // Here -1 stands for a blank year field and also for one that is no number; both become the
    // current year.
    if (y == -1) return year;
    if (y >= 100) return y;
    // With 2024 the window starts at 1964 and the century base is 1900. 24 gives 1924, which lies
    // below the window and moves to 2024; 64 gives 1964 and stays.
    Integer r = y + ((year - 60) / 100) * 100;
    return r < year - 60 ? r + 100 : r;
  }
  static bool Valid(Integer y, Integer m, Integer d) {
    // The order matters: year and month are checked before DaysInAMonth sees them, so the casts to
    // Word cannot wrap and the month is a real one.
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInAMonth(Word(y), Word(m));
  }
  bool Scan(StringView s, Integer& y, Integer& m, Integer& d) const {
    size_t p = 0;
    auto blanks = [&] {
      while (p < s.size() && s[p] == u' ') ++p;
    };
    // Stops once the value reaches 1000, so 20245 reads as 2024 and leaves a 5 that the end check
    // refuses. Leading zeros do not use up digits. A call that finds no digit fails.
    auto number = [&](Integer& v) {
      blanks();
      v = 0;
      size_t digits = 0;
      while (p < s.size() && s[p] >= u'0' && s[p] <= u'9' && v < 1000) v = v * 10 + (s[p++] - u'0'), ++digits;
      return digits > 0;
    };
    auto separator = [&] {
      blanks();
      if (p < s.size() && s[p] == fs.DateSeparator) return ++p, true;
      return false;
    };
    Integer n1, n2, n3;
    if (!number(n1) || !separator() || !number(n2)) return false;
    if (separator()) {
      // A separator after the second number commits the text to a third one, so "1.5." fails while
      // "1.5" means this year.
      if (!number(n3)) return false;
      d = n1, m = n2, y = Expand(n3);  // the day-month-year order of the Slovak settings
    } else {
      y = year, d = n1, m = n2;
    }
    // One closing separator is tolerated, as in "1.5.2024.".
    separator();
    blanks();
    return p == s.size() && Valid(y, m, d);
  }
  // Places come first and the scan runs only when they give no valid date. The date is written
  // only on success, so a refused text leaves the caller's value alone.
  bool Parse(StringView format, StringView s, TDateTime& date) const {
    if (s.empty()) return date = 0, true;
    String t;
    Integer m = 0;
    // 0 means that no month name was looked for, -1 that the name was blank or unknown; only 0
    // lets the next line try a number. When the text is longer than the format, m stays 0, which
    // is no valid month, and so the text reaches the scan.
    if (Field(format, s, u'M', 3, t)) m = t.empty() ? -1 : (MonthName(t) == 0 ? -1 : MonthName(t));
    if (m == 0 && Field(format, s, u'M', 1, t)) m = t.empty() ? month : Number(t);
    // A format without a day means the 1st, but a day field left blank is an error, unlike a blank
    // numeric month or year, which take today's.
    Integer d = Field(format, s, u'D', 1, t) ? (t.empty() ? -1 : Number(t)) : 1;
    Integer y = Field(format, s, u'Y', 1, t) ? (t.empty() ? -1 : Number(t)) : year;
    y = Expand(y);
    if (!Valid(y, m, d) && !Scan(s, y, m, d)) return false;
    date = EncodeDate(Word(y), Word(m), Word(d));
    return true;
  }
};

}  // namespace tolerant

TEST_F(CFxDateTimeTest, TolerantParserAgreesWithItsRulesOnRandomTexts) {
  TFormatSettings fs = ZUDFormatSettings::New();
  // The year and month must match the pinned clock, since the parser under test fills gaps from
  // the clock and the reference from these numbers.
  const tolerant::TRef ref{fs, 2024, 6};
  std::mt19937 rnd(20240615);
  // Taking the remainder of the raw generator output gives the same picks with every standard
  // library; the results of the library's distributions may differ. With the fixed seed, a failing
  // round can be repeated.
  auto pick = [&](size_t n) { return size_t(rnd() % n); };
  const char16_t* days[] = {u"d", u"dd", u"DD"};
  const char16_t* months[] = {u"m", u"mm", u"MM", u"mmm", u"MMMM"};
  const char16_t* years[] = {u"yy", u"yyyy", u"YYYY", u"y"};
  const char16_t* seps[] = {u".", u"/", u"-", u" ", u". ", u""};
  const char16_t* pieces[] = {u"0", u"1", u"2", u"3", u"5", u"9", u"12", u"31", u"29", u"2024", u"24",
                              u"99", u".", u". ", u" ", u"  ", u"-", u"/", u"máj", u"jú", u"MAR", u"x",
                              u"00", u"13", u"20245", u"februára", u"dec"};
  size_t parsed = 0;
  for (int n = 0; n < 20000; ++n) {
    String format;
    std::vector<String> fields = {days[pick(3)], months[pick(5)], years[pick(4)]};
    // One time in four the month or the year changes places with the day, giving month-day-year or
    // year-month-day.
    if (pick(4) == 0) std::swap(fields[0], fields[1 + pick(2)]);
    const String sep = seps[pick(6)];
    for (size_t i = 0; i < fields.size(); ++i) format += (i ? sep : String()) + fields[i];
    if (pick(8) == 0) format.erase(format.begin() + pick(format.size()));
    String text;
    if (pick(2) == 0) {
      // The shape of the format with the letters' places filled.
      for (char16_t c : format) {
        const char16_t up = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        text += (up == u'D' || up == u'M' || up == u'Y') ? (pick(6) ? char16_t(u'0' + pick(10)) : u' ') : c;
      }
      // The cut can reach length 0, which also covers the empty text that must parse as 0.
      if (pick(5) == 0) text.resize(pick(text.size() + 1));
      if (pick(9) == 0) text += pieces[pick(std::size(pieces))];
    } else {
      for (size_t k = 1 + pick(6); k > 0; --k) text += pieces[pick(std::size(pieces))];
    }
    TDateTime got = -7, want = -7;
    const bool ok = CFxDateTime::TryStrToDateFmt(format, text, got);
    ASSERT_EQ(ok, ref.Parse(format, text, want)) << StringToUtf8(format) << " / '" << StringToUtf8(text) << "'";
    if (ok) {
      ASSERT_EQ(got, want) << StringToUtf8(format) << " / '" << StringToUtf8(text) << "'";
      ++parsed;
    }
  }
  // Without this floor the loop could pass with both sides refusing nearly everything. More than
  // one text in ten has to parse.
  EXPECT_GT(parsed, 2000u);
}

// A text with a zone is converted to local time, one without is taken as local already.
// 10:00-02:00 is 12:00 UTC and so 14:00 in May; 10:00Z is 12:00 in May but 11:00 in January.
TEST_F(CFxDateTimeTest, ISO8601ToLocalTime) {
  struct Case {
    const char16_t* text;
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
    EXPECT_THROW(CFxDateTime::ISO8601ToDateTime(b), EConvertError) << StringToUtf8(b);
    EXPECT_FALSE(CFxDateTime::IsISO8601DateTime(b)) << StringToUtf8(b);
  }
  EXPECT_FALSE(CFxDateTime::IsISO8601DateTime(u"2024-05"));
  EXPECT_FALSE(CFxDateTime::IsISO8601DateTime(u"T10:00:00Z"));
}

TEST_F(CFxDateTimeTest, ISO8601AndJsonRoundTrips) {
  EXPECT_EQ(CFxDateTime::DateTimeToISO8601(At(2024, 5, 15, 12)), u"2024-05-15T10:00:00.000Z");
  EXPECT_EQ(CFxDateTime::DateTimeToISO8601(At(2024, 1, 1, 0, 30)), u"2023-12-31T23:30:00.000Z");
  EXPECT_EQ(CFxDateTime::DateTimeToJsonDate(At(2024, 5, 15, 12)), u"/Date(1715767200000)/");
  EXPECT_EQ(CFxDateTime::DateTimeToJsonDate(At(1970, 1, 1, 1)), u"/Date(0)/");
  // Whole milliseconds, never a decimal separator of the locale inside the JSON number.
  EXPECT_EQ(CFxDateTime::DateTimeToJsonDate(At(2024, 5, 15, 12) + 0.25 / MSecsPerDay), u"/Date(1715767200000)/");
  // The spring value is the first moment after the clocks jump from 2:00 to 3:00, and the October
  // one lies after the repeated hour. Times inside the skipped or repeated hour would not have a
  // unique way back. The 1960 value makes the JSON number negative.
  const TDateTime values[] = {At(2024, 5, 15, 12, 0, 0, 1), At(2024, 3, 31, 3, 0, 0, 0), At(2024, 10, 27, 4, 15),
                              At(1999, 12, 31, 23, 59, 59, 999), At(1960, 7, 1, 8)};
  for (TDateTime v : values) {
    EXPECT_EQ(Text(CFxDateTime::ISO8601ToDateTime(CFxDateTime::DateTimeToISO8601(v))), Text(v));
    EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(CFxDateTime::DateTimeToJsonDate(v))), Text(v));
  }
  EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(u"/Date(0)/")), Text(At(1970, 1, 1, 1)));
  EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(u" /Date(1715767200000)/\t")), Text(At(2024, 5, 15, 12)));
  EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(u"/Date(-86400000)/")), Text(At(1969, 12, 31, 1)));
  // Two kinds of failure: a text without the complete /Date(...)/ frame quietly gives 0, while a
  // frame whose content is not a plain whole number throws.
  EXPECT_EQ(CFxDateTime::JsonDateToDateTime(u"Date(0)"), 0);
  EXPECT_EQ(CFxDateTime::JsonDateToDateTime(u"/Date(0)"), 0);
  EXPECT_THROW(CFxDateTime::JsonDateToDateTime(u"/Date(0+0100)/"), EConvertError);
  EXPECT_THROW(CFxDateTime::JsonDateToDateTime(u"/Date()/"), EConvertError);
  EXPECT_THROW(CFxDateTime::JsonDateToDateTime(u"/Date(1e300)/"), EConvertError);
  // 0 is not shifted by the zone offset in either direction, so the value that an empty date text
  // parses to stays recognizable.
  EXPECT_EQ(CFxDateTime::DateTimeLocal2UTC(0), 0);
  EXPECT_EQ(CFxDateTime::DateTimeUTC2Local(0), 0);
  EXPECT_EQ(Text(CFxDateTime::DateTimeLocal2UTC(At(2024, 7, 1, 12))), Text(At(2024, 7, 1, 10)));
  EXPECT_EQ(Text(CFxDateTime::DateTimeUTC2Local(At(2024, 12, 1, 12))), Text(At(2024, 12, 1, 13)));
}

// A value that is no date of the years 1 to 9999 has no ISO or JSON text: a text written
// for it could never be read back.
TEST_F(CFxDateTimeTest, ValuesThatAreNoDateHaveNoText) {
  // Covers NaN, both infinities, magnitudes beyond a signed 64-bit integer (about 9.22e18) and
  // values just outside the calendar. All have to end in the exception and never in a wrapped
  // number.
  const double noDates[] = {std::nan(""),
                            INFINITY,
                            -INFINITY,
                            1e300,
                            -1e300,
                            9.3e18,
                            At(9999, 12, 31) + 2,  // 1 January 10000 and beyond
                            At(1, 1, 1) - 2,       // before the first day of year 1
                            -1e7};
  for (double v : noDates) {
    EXPECT_THROW(CFxDateTime::DateTimeToISO8601(v), EConvertError) << v;
    EXPECT_THROW(CFxDateTime::DateTimeToJsonDate(v), EConvertError) << v;
  }
  // the first and last whole days still have their texts, read back unchanged
  for (TDateTime v : {At(1, 1, 2, 12), At(9999, 12, 30, 12)}) {
    EXPECT_EQ(Text(CFxDateTime::ISO8601ToDateTime(CFxDateTime::DateTimeToISO8601(v))), Text(v));
    EXPECT_EQ(Text(CFxDateTime::JsonDateToDateTime(CFxDateTime::DateTimeToJsonDate(v))), Text(v));
  }
  EXPECT_EQ(CFxDateTime::DateTimeToISO8601(At(9999, 12, 30, 12)), u"9999-12-30T11:00:00.000Z");
}

TEST_F(CFxDateTimeTest, DurationTexts) {
  struct Case {
    double seconds;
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
  EXPECT_EQ(CFxDateTime::FormatDurationInDateTime(1.5 / 24, 0), u"1:30:00");
  EXPECT_THROW(CFxDateTime::FormatDurationInS(std::nan(""), 0, false), EInvalidOp);
  EXPECT_THROW(CFxDateTime::FormatDurationInS(-1e300, 2, false), EInvalidOp);
}

// The template supplies the day that a short month cut off: 28 February plus one month gives 31
// March with a template of 31 January, but stays on the 28th with one of 15 January. The time of
// day comes from the starting value.
TEST_F(CFxDateTimeTest, MonthArithmeticAtMonthEnds) {
  struct Case {
    TDateTime from;
    Integer months;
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
  // The result must be strictly later than the limit, so a limit of 30 April itself moves on to 31
  // May.
  EXPECT_EQ(Text(CFxDateTime::FindNextDate(At(2024, 1, 31), 1, At(2024, 4, 30))), Text(At(2024, 5, 31)));
  EXPECT_EQ(Text(CFxDateTime::FindNextDate(At(2024, 1, 31), 1, 0)), Text(At(2024, 6, 30)));  // after now
  // Steps through 29 February and 30 May to 30 August. The start's day number is what is kept, not
  // its being the last of its month, or August would give the 31st.
  EXPECT_EQ(Text(CFxDateTime::FindNextDate(At(2023, 11, 30), 3, At(2024, 6, 1))), Text(At(2024, 8, 30)));
  EXPECT_EQ(Text(CFxDateTime::FindNextDate(At(2025, 1, 1), 1, At(2024, 6, 1))), Text(At(2025, 1, 1)));
  // A step of 0 months would never get past the limit, so it is refused by an assertion.
  EXPECT_THROW(CFxDateTime::FindNextDate(At(2024, 1, 1), 0, At(2024, 6, 1)), EAssertionFailed);
}

TEST_F(CFxDateTimeTest, TextsByTheThreadSettings) {
  TDateTime v = At(2024, 5, 15, 10, 0, 0);
  EXPECT_EQ(CFxDateTime::ToStr(v), u"15.5.2024 10:00:00");
  EXPECT_EQ(CFxDateTime::FormatDateTime(u"ddddd", v), u"15.5.2024");
  // A time of exactly midnight is left out of the text, while 10:00:00 in the next line is written
  // in full.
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

// Rules the Slovak settings and the other tables do not reach:
// - the order comes from the cached short date format (the first of D, E, Y or M in any
//   case, an era letter passed over); a short date format that begins with an era
//   (lower-case g) lets the scan skip to the first digit;
// - ISO texts are read field by field from fixed places: the zone only in the time part,
//   an offset of hours alone, a lower-case t that splits nothing, extreme offsets;
// - a duration's precision below 0 counts as 0 (the seconds rounded, ties to even), and
//   hours beyond a 32-bit number are written whole.
TEST_F(CFxDateTimeTest, SettingsOrderEraIsoPlacesAndDurationLimits) {
  {
    struct Case {
      const char16_t* shortDate;
      const char16_t* format;
      const char16_t* mask;
    } cases[] = {
        {u"gg yyyy.M.d", u"YYYY.MM.DD", u"!9999/99/99;1;_"},  // the era letter decides nothing
        {u"--", u"DD-MM-YYYY", u"!99/99/9999;1;_"},  // none of the letters
    };
    for (const Case& c : cases) {
      // Capturing the case by reference is fine because the thread is joined before the loop moves
      // on.
      std::thread([&] {
        TFormatSettings fs = SlovakLocaleFormatSettings();
        fs.ShortDateFormat = c.shortDate;
        SetThreadLocaleFormatSettings(fs);
        EXPECT_EQ(CFxDateTime::DefDateFormat(), c.format) << StringToUtf8(c.shortDate);
        EXPECT_EQ(CFxDateTime::DefDateMask(u'_'), c.mask) << StringToUtf8(c.shortDate);
      }).join();
    }
    std::thread([] {
      TFormatSettings fs = SlovakLocaleFormatSettings();
      fs.ShortDateFormat = u"gg d.M.yyyy";
      SetThreadLocaleFormatSettings(fs);
      TDateTime v = -7;
      // The text has 14 characters against the format's 10, so no field is read by place. The scan
      // then skips "n. l. " up to the first digit, which it does only because the short date
      // format begins with an era.
      EXPECT_TRUE(CFxDateTime::TryStrToDateFmt(u"DD.MM.YYYY", u"n. l. 1.5.2024", v));
      EXPECT_EQ(v, EncodeDate(2024, 5, 1));
    }).join();
    std::thread([] {
      TFormatSettings fs = SlovakLocaleFormatSettings();
      fs.ShortDateFormat = u"GG d.M.yyyy";  // only the lower-case g is an era
      SetThreadLocaleFormatSettings(fs);
      TDateTime v = -7;
      EXPECT_FALSE(CFxDateTime::TryStrToDateFmt(u"DD.MM.YYYY", u"n. l. 1.5.2024", v));
    }).join();
  }
  {
    struct Case {
      const char16_t* text;
      TDateTime local;
    } cases[] = {
        {u"2024-05-15T10:00:00+01", At(2024, 5, 15, 11)},           // 09:00 UTC
        {u"2024-05-15T10:00:00-0230", At(2024, 5, 15, 14, 30)},     // 12:30 UTC
        {u"2024-05-15T10:00:00.250+00:00", At(2024, 5, 15, 12, 0, 0, 250)},
        {u"2024-05-15T10:00:00+99:99", At(2024, 5, 11, 7, 21)},     // 100 h 39 min ahead of UTC
        {u"2024-05-15Z", At(2024, 5, 15)},                           // no time part: local
        {u"2024-05-15t10:00:00", At(2024, 5, 15)},                   // no T: the date part only
        {u"2024-05-15T10", At(2024, 5, 15, 10)},
        {u"2024-05-15T1020", At(2024, 5, 15, 10, 20)},
        {u"20240515", At(2024, 5, 15)},
    };
    for (const auto& c : cases) {
      TDateTime v = -7;
      EXPECT_NO_THROW(v = CFxDateTime::ISO8601ToDateTime(c.text)) << StringToUtf8(c.text);
      EXPECT_EQ(Text(v), Text(c.local)) << StringToUtf8(c.text);
    }
    // Eight digits alone are not enough: 12345678 would be month 56, and 00000000 has neither a
    // valid year nor month. 2024-5-15 fails because the month has to fill two places.
    for (const char16_t* bad : {u"2024-05-15T10:00:00+xx", u"12345678", u"00000000", u"2024-5-15"}) {
      EXPECT_THROW(CFxDateTime::ISO8601ToDateTime(bad), EConvertError) << StringToUtf8(bad);
      EXPECT_FALSE(CFxDateTime::IsISO8601DateTime(bad)) << StringToUtf8(bad);
    }
  }
  EXPECT_EQ(CFxDateTime::FormatDurationInS(2.5, -1, false), u"0:00:02");
  EXPECT_EQ(CFxDateTime::FormatDurationInS(3.7, INT32_MIN, true), u"00:00:04");
  // The largest precision is cut to four decimals just as 9 is, so 3.25 gets two padding zeros.
  EXPECT_EQ(CFxDateTime::FormatDurationInS(3.25, INT32_MAX, false), u"0:00:03,2500");
  // 1e13 seconds are 2777777777 hours with 2800 seconds left over, which make 46:40; the hours
  // exceed 2147483647 and must not wrap.
  EXPECT_EQ(CFxDateTime::FormatDurationInS(1e13, 0, false), u"2777777777:46:40");  // hours past 2^31
}

}  // namespace

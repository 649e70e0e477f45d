#include <gtest/gtest.h>

#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "platform/runtime/Locale.h"

#include <random>
#include <thread>

namespace {

TEST(ZUDFormatSettings, CorrectsShortDateFormats) {
  struct Case {
    const char16_t* format;
    char16_t localeSeparator;
    const char16_t* corrected;
    char16_t separator;
  } cases[] = {
      {u"d. M. yyyy", u'.', u"d/M/yyyy", u'.'},
      {u"dd.MM.yyyy", u'.', u"dd/MM/yyyy", u'.'},
      {u"yyyy-MM-dd", u'/', u"yyyy/MM/dd", u'-'},
      {u"M/d/yyyy", u'/', u"M/d/yyyy", u'/'},
      {u"d M yyyy", u'-', u"dMyyyy", u'-'},
      {u"d\u00A0M\u00A0yyyy", u'.', u"dMyyyy", u'.'},
      {u"gg y.M.d", u'/', u"ggy/M/d", u'.'},
  };
  for (const auto& c : cases) {
    TFormatSettings fs;
    fs.ShortDateFormat = c.format;
    fs.DateSeparator = c.localeSeparator;
    ZUDFormatSettings::Correct(fs);
    EXPECT_EQ(StringToUtf8(fs.ShortDateFormat), StringToUtf8(c.corrected)) << StringToUtf8(c.format);
    EXPECT_EQ(fs.DateSeparator, c.separator) << StringToUtf8(c.format);
  }
}

// Random short date formats of letters, blanks, no-break spaces, separators, quotes
// and characters beyond the BMP, corrected by the rule: the separator is the first
// character that is none of the skipped ones; blanks and no-break spaces go; the
// separator becomes "/".
TEST(ZUDFormatSettings, CorrectionAgainstReference) {
  const String pool = String(u"dDmMyYgG  \u00A0\u00A0/.-,'\"\u017E\U0001F600") + String(1, char16_t(0xDC00));
  const unsigned seed = 1134;
  std::mt19937 rnd(seed);
  for (int round = 0; round < 5000; ++round) {
    String format;
    for (size_t n = rnd() % 12; n > 0; --n) format += pool[rnd() % pool.size()];
    const char16_t localeSeparator = pool[rnd() % pool.size()];
    char16_t separator = localeSeparator;
    for (char16_t c : format)
      if (String(u" /DGMYdgmy\u00A0").find(c) == String::npos) {
        separator = c;
        break;
      }
    String corrected;
    for (char16_t c : format)
      if (c != u' ' && c != u'\u00A0') corrected += c == separator ? u'/' : c;
    TFormatSettings fs;
    fs.ShortDateFormat = format;
    fs.DateSeparator = localeSeparator;
    ZUDFormatSettings::Correct(fs);
    ASSERT_EQ(fs.ShortDateFormat, corrected) << "seed " << seed << ", round " << round << ": " << StringToUtf8(format);
    ASSERT_EQ(fs.DateSeparator, separator) << "seed " << seed << ", round " << round << ": " << StringToUtf8(format);
  }
}

TEST(ZUDFormatSettings, NewReadsTheThreadLocaleOncePerThread) {
  std::thread([] {
    TFormatSettings first = ZUDFormatSettings::New();
    EXPECT_EQ(first.ShortDateFormat, u"d/M/yyyy");  // the Slovak locale "d. M. yyyy", corrected
    EXPECT_EQ(first.DateSeparator, u'.');
    EXPECT_EQ(first.DecimalSeparator, u',');
    // A copy may be changed freely; a later locale change is not seen in this thread.
    first.DecimalSeparator = u'#';
    TFormatSettings other = SlovakLocaleFormatSettings();
    other.ShortDateFormat = u"yyyy-MM-dd";
    SetThreadLocaleFormatSettings(other);
    EXPECT_EQ(ZUDFormatSettings::New().DecimalSeparator, u',');
    EXPECT_EQ(ZUDFormatSettings::New().ShortDateFormat, u"d/M/yyyy");
    // The per-thread finalizers a framework thread runs as its last step release the
    // cache: the next call reads the locale again.
    RunThreadFinalizeProcs();
    EXPECT_EQ(ZUDFormatSettings::New().ShortDateFormat, u"yyyy/MM/dd");
  }).join();
}

TEST(ZUDFormatSettings, ThreadsWithDifferentLocalesKeepTheirOwn) {
  auto run = [](const char16_t* format, String& seen, char16_t& separator) {
    TFormatSettings fs = SlovakLocaleFormatSettings();
    fs.ShortDateFormat = format;
    SetThreadLocaleFormatSettings(fs);
    seen = ZUDFormatSettings::New().ShortDateFormat;
    separator = ZUDFormatSettings::New().DateSeparator;
  };
  String a, b;
  char16_t sa = 0, sb = 0;
  std::thread ta(run, u"dd.MM.yyyy", std::ref(a), std::ref(sa));
  std::thread tb(run, u"yyyy-MM-dd", std::ref(b), std::ref(sb));
  ta.join();
  tb.join();
  EXPECT_EQ(a, u"dd/MM/yyyy");
  EXPECT_EQ(sa, u'.');
  EXPECT_EQ(b, u"yyyy/MM/dd");
  EXPECT_EQ(sb, u'-');
  // A new thread builds its settings afresh from its own (default) locale.
  std::thread([] { EXPECT_EQ(ZUDFormatSettings::New().ShortDateFormat, u"d/M/yyyy"); }).join();
}

TEST(ZUDFormatSettings, CorrectFormatSettingsFixesTheGlobalsAndThisThread) {
  TFormatSettings saved = FormatSettings();
  std::thread([] {
    FormatSettings().ShortDateFormat = u"dd. MM. yyyy";
    FormatSettings().DateSeparator = u'/';
    TFormatSettings fs = SlovakLocaleFormatSettings();
    fs.ShortDateFormat = u"yyyy-MM-dd";
    SetThreadLocaleFormatSettings(fs);
    ZUDFormatSettings::CorrectFormatSettings();
    EXPECT_EQ(FormatSettings().ShortDateFormat, u"dd/MM/yyyy");
    EXPECT_EQ(FormatSettings().DateSeparator, u'.');
    EXPECT_EQ(ZUDFormatSettings::New().ShortDateFormat, u"dd/MM/yyyy");
    EXPECT_EQ(ZUDFormatSettings::New().DateSeparator, u'.');
  }).join();
  FormatSettings() = saved;
}

}  // namespace

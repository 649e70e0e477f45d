/*
 * Checks how a short date format is reduced to slashes plus a separately kept separator, and how
 * each thread keeps its corrected result. The input arrives through a settings record, the thread
 * locale or the global settings. Tests that touch the thread locale run in a std::thread of their
 * own, so neither the locale nor the cache leaks into other tests. Within a thread the locale has
 * to be set before the first New, because later calls answer from the cache.
 */
#include <gtest/gtest.h>

#include "nx/zud/Thread.Vars.h"
#include "nx/zud/iFormatSettings.h"
#include "platform/runtime/Locale.h"

#include <thread>

namespace {

// The separator comes from the format itself, and the locale's is kept only when the format has
// none. So "gg y.M.d" with '/' becomes "ggy/M/d" with '.', while "d M yyyy" merely loses its
// spaces and keeps '-'.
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
  // std::thread copies its arguments, so the outputs go in by std::ref and may be read only after
  // the joins.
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
    // The slash differs from the dots in the format, so the '.' expected below can only have come
    // from the format.
    FormatSettings().DateSeparator = u'/';
    TFormatSettings fs = SlovakLocaleFormatSettings();
    fs.ShortDateFormat = u"yyyy-MM-dd";
    SetThreadLocaleFormatSettings(fs);
    ZUDFormatSettings::CorrectFormatSettings();
    EXPECT_EQ(FormatSettings().ShortDateFormat, u"dd/MM/yyyy");
    EXPECT_EQ(FormatSettings().DateSeparator, u'.');
    // New now answers from the corrected globals, not from the thread locale's yyyy-MM-dd.
    EXPECT_EQ(ZUDFormatSettings::New().ShortDateFormat, u"dd/MM/yyyy");
    EXPECT_EQ(ZUDFormatSettings::New().DateSeparator, u'.');
  }).join();
  // The globals outlive this test, so they are put back once the thread that changed them has
  // ended.
  FormatSettings() = saved;
}

}  // namespace

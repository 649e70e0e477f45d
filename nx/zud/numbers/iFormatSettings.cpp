/*
 * Keeps one corrected copy of the locale's format settings for each thread. ThreadSettings builds
 * the record when a thread first asks for it, runs it through Correct and leaves it in the
 * thread's slot. New hands out copies, so a caller can change its own without touching the cache.
 * CorrectFormatSettings treats the process-wide record the same way and carries the date fields
 * over into the slot.
 */
#include "nx/zud/numbers/iFormatSettings.h"

#include "nx/zud/runtime/Thread.Vars.h"
#include "platform/runtime/Locale.h"

#include <algorithm>
#include <memory>

namespace {

struct TFormatSettingsTag;
using TThreadSettings = TThreadObject<TFormatSettings, TFormatSettingsTag>;

TThreadFinalizeRegistration gFormatSettingsUnit(&ZUDFormatSettings::FinalizeThread);

bool IsDateFormatFiller(char16_t c) {
  switch (c) {
    case u' ':
    case u'/':
    case u'\u00A0':
    case u'D':
    case u'G':
    case u'M':
    case u'Y':
    case u'd':
    case u'g':
    case u'm':
    case u'y': return true;
    default: return false;
  }
}

}  // namespace

void ZUDFormatSettings::Correct(TFormatSettings& fs) {
  String& format = fs.ShortDateFormat;
  // "dd. mm. yyyy" finds ".", loses its blanks and ends as "dd/mm/yyyy". A format made only of
  // filler characters keeps the separator the record came with.
  auto sep = std::find_if(format.begin(), format.end(), [](char16_t c) { return !IsDateFormatFiller(c); });
  if (sep != format.end()) fs.DateSeparator = *sep;
  std::erase(format, u' ');
  std::erase(format, u'\u00A0');
  if (fs.DateSeparator != u'/') std::replace(format.begin(), format.end(), fs.DateSeparator, u'/');
}

namespace {

// The calling thread's corrected settings, read from its locale on first use.
TFormatSettings& ThreadSettings() {
  return TThreadSettings::Get([] {
    auto settings = std::make_unique<TFormatSettings>(ThreadLocaleFormatSettings());
    ZUDFormatSettings::Correct(*settings);
    return settings.release();
  });
}

}  // namespace

TFormatSettings ZUDFormatSettings::New() { return ThreadSettings(); }

void ZUDFormatSettings::CorrectFormatSettings() {
  TFormatSettings copy = New();
  TFormatSettings& global = FormatSettings();
  Correct(global);
  copy.DateSeparator = global.DateSeparator;
  copy.ShortDateFormat = global.ShortDateFormat;
  ThreadSettings() = copy;
}

void ZUDFormatSettings::FinalizeThread() { TThreadSettings::Release(); }

/*
 * Supplies each thread with format settings whose short date format is normalised to '/' as the
 * separator placeholder. New fills the thread's cache on first use and returns copies of it;
 * CorrectFormatSettings also normalises the global settings.
 */
#include "nx/zud/iFormatSettings.h"

#include "platform/runtime/Locale.h"

#include <algorithm>

namespace {

struct TThreadSettings {
  TFormatSettings settings;
  bool filled = false;
};

thread_local TThreadSettings tCache;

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
  auto sep = std::find_if(format.begin(), format.end(), [](char16_t c) { return !IsDateFormatFiller(c); });
  // The first character that is no filler is the separator: "dd. mm. yyyy" gives '.', and the
  // steps below turn the format into "dd/mm/yyyy".
  if (sep != format.end()) fs.DateSeparator = *sep;
  std::erase(format, u' ');
  std::erase(format, u'\u00A0');
  if (fs.DateSeparator != u'/') std::replace(format.begin(), format.end(), fs.DateSeparator, u'/');
}

TFormatSettings ZUDFormatSettings::New() {
  if (!tCache.filled) {
    tCache.settings = ThreadLocaleFormatSettings();
    Correct(tCache.settings);
    tCache.filled = true;
  }
  return tCache.settings;
}

void ZUDFormatSettings::CorrectFormatSettings() {
  // New has filled the cache by now, so the overwrite below is not undone by a later first use.
  TFormatSettings copy = New();
  TFormatSettings& global = FormatSettings();
  Correct(global);
  copy.DateSeparator = global.DateSeparator;
  copy.ShortDateFormat = global.ShortDateFormat;
  tCache.settings = copy;
}

void ZUDFormatSettings::FinalizeThread() { tCache = TThreadSettings(); }

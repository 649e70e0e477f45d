/*
 * Keeps an optional format-settings override per thread and one process-wide atomic flag; a thread
 * without an override gets freshly built Slovak settings on each call.
 */
#include "platform/runtime/Locale.h"

#include <atomic>
#include <memory>

namespace {

thread_local std::unique_ptr<TFormatSettings> tThreadLocale;
std::atomic<bool> gMiddleEast{false};

}  // namespace

TFormatSettings SlovakLocaleFormatSettings() {
  TFormatSettings fs = TFormatSettings::Slovak();
  // TFormatSettings::Slovak() leaves this as "d.M.yyyy", without blanks.
  fs.ShortDateFormat = u"d. M. yyyy";
  return fs;
}

TFormatSettings ThreadLocaleFormatSettings() {
  return tThreadLocale ? *tThreadLocale : SlovakLocaleFormatSettings();
}

void SetThreadLocaleFormatSettings(const TFormatSettings& fs) {
  tThreadLocale = std::make_unique<TFormatSettings>(fs);
}

bool SysLocaleMiddleEast() { return gMiddleEast.load(); }

void SetSysLocaleMiddleEast(bool AValue) { gMiddleEast.store(AValue); }

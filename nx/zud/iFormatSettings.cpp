#include "nx/zud/iFormatSettings.h"

#include "nx/zud/Thread.Vars.h"
#include "platform/Locale.h"

#include <algorithm>
#include <memory>

namespace {

// The calling thread's settings: a plain pointer, so that the finalizer can still run
// after the thread's objects are destroyed (the process's last finalizers run then).
thread_local TFormatSettings* tCache = nullptr;

void ReleaseThreadSettings() {
  delete tCache;
  tCache = nullptr;
}

// Frees the settings when a thread ends that does not run the finalizers.
struct TThreadSettingsReleaser {
  ~TThreadSettingsReleaser() { ReleaseThreadSettings(); }
};
thread_local TThreadSettingsReleaser tReleaser;

// The unit registers its per-thread finalizer while it is loaded; unregistering runs it
// once for the thread that unloads it.
struct TFormatSettingsUnit {
  TFormatSettingsUnit() { RegisterThreadFinalizeProc(&ZUDFormatSettings::FinalizeThread); }
  ~TFormatSettingsUnit() { UnregisterThreadFinalizeProc(&ZUDFormatSettings::FinalizeThread); }
} gFormatSettingsUnit;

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
  if (sep != format.end()) fs.DateSeparator = *sep;
  std::erase(format, u' ');
  std::erase(format, u'\u00A0');
  if (fs.DateSeparator != u'/') std::replace(format.begin(), format.end(), fs.DateSeparator, u'/');
}

TFormatSettings ZUDFormatSettings::New() {
  if (!tCache) {
    (void)&tReleaser;  // the releaser of this thread
    auto settings = std::make_unique<TFormatSettings>(ThreadLocaleFormatSettings());
    Correct(*settings);
    tCache = settings.release();
  }
  return *tCache;
}

void ZUDFormatSettings::CorrectFormatSettings() {
  TFormatSettings copy = New();
  TFormatSettings& global = FormatSettings();
  Correct(global);
  copy.DateSeparator = global.DateSeparator;
  copy.ShortDateFormat = global.ShortDateFormat;
  *tCache = copy;
}

void ZUDFormatSettings::FinalizeThread() { ReleaseThreadSettings(); }

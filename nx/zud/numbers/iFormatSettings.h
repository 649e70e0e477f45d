// Per-thread format settings: the calling thread's locale settings, read once per
// thread and corrected so that the short date format has no blanks and uses "/" as
// the date separator placeholder.
#pragma once

#include "platform/runtime/SysUtils.h"

class ZUDFormatSettings {
 public:
  ZUDFormatSettings() = delete;

  // A copy of the calling thread's corrected settings; the first call in a thread
  // reads the thread's locale.
  static TFormatSettings New();
  // Corrects the process-wide settings the same way and puts the corrected date
  // separator and short date format into the calling thread's cache too.
  static void CorrectFormatSettings();
  // Forgets the calling thread's cached settings; the next New reads the locale again.
  // The unit's per-thread finalizer (run by the threads the framework starts, as their
  // last step).
  static void FinalizeThread();

  // The correction of one record: the date separator becomes the first character of
  // the short date format that is no blank, "/", no-break space or one of the letters
  // D G M Y (any case); blanks and no-break spaces leave the short date format and
  // that separator becomes "/" in it.
  static void Correct(TFormatSettings& fs);
};

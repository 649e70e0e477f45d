// The calling thread's locale, as far as number and date texts go: the format
// settings the system reports for it, before the framework corrects anything. Every
// thread starts with the Slovak locale of this build; the process locale is never read.
#pragma once

#include "platform/runtime/SysUtils.h"

// The Slovak locale as the system reports it (its short date format has blanks:
// "d. M. yyyy").
TFormatSettings SlovakLocaleFormatSettings();
// Settings of the calling thread's locale.
TFormatSettings ThreadLocaleFormatSettings();
// Changes the calling thread's locale (other threads keep theirs).
void SetThreadLocaleFormatSettings(const TFormatSettings& fs);

// Whether the system supports the Middle-East (right-to-left) languages; controls mirror
// their alignment only then. False for this build's Slovak system; the setter stands for a
// system that has them (tests).
bool SysLocaleMiddleEast();
void SetSysLocaleMiddleEast(bool AValue);

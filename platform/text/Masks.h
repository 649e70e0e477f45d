// File-name masks: "*" any run of characters, "?" one character, "[...]" one character of
// a set ("a-z" ranges, "!" first negates). Letters match without regard to case.
#pragma once

#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(EMaskException, Exception);

// Raises EMaskException "'%s' is an invalid mask at (%d)" for an unclosed set.
bool MatchesMask(StringView FileName, StringView Mask);

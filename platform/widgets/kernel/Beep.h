// The platform's beep: headless it is only counted (BeepCount) and its sound type kept
// (LastBeepType: 0 the plain beep, 16 hand, 48 exclamation, 64 asterisk).
#pragma once

#include "platform/runtime/Types.h"

namespace nx_widgets {

void MessageBeep(Cardinal AType);
int BeepCount();
Cardinal LastBeepType();

}  // namespace nx_widgets

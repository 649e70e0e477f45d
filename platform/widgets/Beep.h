// The platform's beep: headless it is only counted (BeepCount).
#pragma once

#include "platform/Types.h"

namespace nx_widgets {

void MessageBeep(Cardinal AType);
int BeepCount();

}  // namespace nx_widgets

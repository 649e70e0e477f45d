/*
 * Records each beep in two separate atomics, so another thread may see the new type before the new
 * count.
 */
#include "platform/widgets/kernel/Beep.h"

#include <atomic>

namespace nx_widgets {

namespace {
std::atomic<int> gBeeps{0};
std::atomic<Cardinal> gLastBeepType{0};
}  // namespace

void MessageBeep(Cardinal AType) {
  gLastBeepType = AType;
  ++gBeeps;
}
int BeepCount() { return gBeeps.load(); }
Cardinal LastBeepType() { return gLastBeepType.load(); }

}  // namespace nx_widgets

/*
 * Counts beeps in an atomic, so threads can beep and read concurrently.
 */
#include "platform/widgets/Beep.h"

#include <atomic>

namespace nx_widgets {

namespace {
std::atomic<int> gBeeps{0};
}

void MessageBeep(Cardinal) { ++gBeeps; }
int BeepCount() { return gBeeps.load(); }

}  // namespace nx_widgets

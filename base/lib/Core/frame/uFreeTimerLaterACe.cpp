/*
 * Takes over timers and frees them together when the context extension is finalised, since the
 * list owns its items.
 */
#include "base/lib/Core/frame/uFreeTimerLaterACe.h"

#include "nx/zud/uTimer.h"

namespace {
const char16_t* const kTimerNotAssigned = u"Timer nie je priradený!";
}

TNxFreeTimerLaterACe::~TNxFreeTimerLaterACe() = default;

void TNxFreeTimerLaterACe::DoInit() {
  TNxApplicationContextExtension::DoInit();
  if (!fTimers) fTimers.reset(new TObjectList(true));
}

void TNxFreeTimerLaterACe::DoFinalize() {
  fTimers.reset();
  TNxApplicationContextExtension::DoFinalize();
}

// A nil timer raises an exception; without a list, the timer stays with the caller.
void TNxFreeTimerLaterACe::Add(TNxTimer* ATimer) {
  if (!ATimer) throw ETimerNotAssigned(kTimerNotAssigned);
  if (fTimers) fTimers->Add(ATimer);
}

#include "base/lib/Core/frame/context/uFreeTimerLaterACe.h"

#include "nx/zud/threads/uTimer.h"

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

void TNxFreeTimerLaterACe::Add(TNxTimer* ATimer) {
  if (!ATimer) throw ETimerNotAssigned(kTimerNotAssigned);
  // A timer handed over again is already owned: kept once, so it is freed once.
  if (fTimers && fTimers->IndexOf(ATimer) < 0) fTimers->Add(ATimer);
}

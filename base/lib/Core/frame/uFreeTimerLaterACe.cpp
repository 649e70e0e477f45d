#include "base/lib/Core/frame/uFreeTimerLaterACe.h"

#include "nx/zud/uTimer.h"

namespace {
const char16_t* const kTimerNotAssigned = u"Timer nie je priradený!";
}

TNxFreeTimerLaterACe::~TNxFreeTimerLaterACe() { TObject::Free(fTimers); }

void TNxFreeTimerLaterACe::DoInit() {
  TNxApplicationContextExtension::DoInit();
  if (!fTimers) fTimers = new TObjectList(true);
}

void TNxFreeTimerLaterACe::DoFinalize() {
  TObjectList* timers = fTimers;
  fTimers = nullptr;
  TObject::Free(timers);
  TNxApplicationContextExtension::DoFinalize();
}

void TNxFreeTimerLaterACe::Add(TNxTimer* ATimer) {
  if (!ATimer) throw ETimerNotAssigned(kTimerNotAssigned);
  if (fTimers) fTimers->Add(ATimer);
}

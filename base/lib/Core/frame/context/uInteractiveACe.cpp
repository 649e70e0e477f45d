/*
 * Switches the interactive flag on at initialisation and, while it is off, answers a request to
 * show a window with ECannotShowWindow, using the form's own message when a form is given.
 */
#include "base/lib/Core/frame/context/uInteractiveACe.h"

namespace {
const char16_t* const kCannotShowWindow = u"Okno %s nie je možné modálne zobraziť";
}

void TNxInteractiveACe::DoInit() {
  TNxApplicationContextExtension::DoInit();
  fIsInteractive.store(true);
}

void TNxInteractiveACe::CheckCanShowWindow(const String& AWindowInfo, INxCannotShowFormErrorMessage* AForm) {
  if (fIsInteractive.load()) return;
  if (AForm) throw ECannotShowWindow(AForm->GetErrorMessage());
  throw ECannotShowWindow(Exception::SafeFormat(kCannotShowWindow, {AWindowInfo}));
}

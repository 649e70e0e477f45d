/*
 * Stands in front of an inner dialog service. Message boxes and file selection run CheckCanShow
 * first, and an exception from it keeps the inner call from happening. Wait windows are counted
 * instead of refused: fWaitDepth holds the starts passed on, fSkippedWaits the starts dropped.
 */
#include "base/lib/Core/frame/context/uInteractiveDialogServices.h"

#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"

TIntfPtr<INxApplicationContext> TNxInteractiveDialogServices::Context() const {
  return fContext ? fContext : RootAppContext();
}

void TNxInteractiveDialogServices::CheckCanShow(const String& AWindowInfo) {
  // A context without the extension forbids nothing, which agrees with IsInteractive returning
  // true in that case.
  if (auto interactive = TryGetExtension<INxInteractiveACe>(Context())) interactive->CheckCanShowWindow(AWindowInfo, nullptr);
}

bool TNxInteractiveDialogServices::IsInteractive() {
  auto interactive = TryGetExtension<INxInteractiveACe>(Context());
  return !interactive || interactive->GetIsInteractive();
}

void TNxInteractiveDialogServices::ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) {
  CheckCanShow(aCaption + u" " + aText);
  fInner->ShowMessageBoxOk(aCaption, aText, aType);
}

int32_t TNxInteractiveDialogServices::ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType,
                                                     TNxMsgDlgButtons aButtons, int32_t aDefaultButton) {
  CheckCanShow(aCaption + u" " + aText);
  return fInner->ShowMessageBox(aCaption, aText, aType, aButtons, aDefaultButton);
}

String TNxInteractiveDialogServices::ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder,
                                                             const String& aMask,
                                                             const TNxFileDescriptionFunc& aDescription,
                                                             TNxParameters* aSettings) {
  CheckCanShow(aCaption);
  return fInner->ShowFileSelectionDialog(aCaption, aRootFolder, aMask, aDescription, aSettings);
}

// Every start has one stop: a start that was not passed on has its stop dropped too.
void TNxInteractiveDialogServices::WaitWinStart(const String& aCaption, const String& aText, int32_t aTimeOut) {
  // Once a start is skipped, those nested in it are skipped too, even if the context is
  // interactive again, because stops are matched last in, first out. Start A passed on and start B
  // skipped give depth 1 and skipped 1; the first stop then only lowers skipped to 0, and the
  // second closes A.
  if (fSkippedWaits > 0 || !IsInteractive()) {
    ++fSkippedWaits;
    return;
  }
  fInner->WaitWinStart(aCaption, aText, aTimeOut);
  ++fWaitDepth;
}

void TNxInteractiveDialogServices::WaitWinSetText(const String& aText) {
  // The text of a skipped wait must not replace the text of an outer window that is still showing.
  if (fSkippedWaits == 0 && fWaitDepth > 0) fInner->WaitWinSetText(aText);
}

void TNxInteractiveDialogServices::WaitWinStop(int32_t aTimeOut) {
  if (fSkippedWaits > 0) {
    --fSkippedWaits;
    return;
  }
  // A stop with no start behind it is dropped, so it cannot close a wait opened directly on the
  // inner services.
  if (fWaitDepth == 0) return;
  --fWaitDepth;
  fInner->WaitWinStop(aTimeOut);
}

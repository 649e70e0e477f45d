/*
 * Shows the wait state in the title of an existing form and puts the stored title back on hiding.
 */
#include "nx/nvcl/dialogs/uDialogWaitWinBoard.h"

#include "platform/runtime/Format.h"

namespace nx_nvcl {

void TNxDialogWaitWinBoard::DoShow(TNxWaitWinItem* AItem) {
  if (!fForm) return;
  if (!fCaptionStored) {
    fCaption = fForm->Text();
    fCaptionStored = true;
  }
  // Starting from the stored title keeps repeated shows from piling up: "Orders", "Export" and
  // "Row 5" give "Orders - Export - Row 5".
  String title = fCaption;
  if (!AItem->Caption.empty()) title = Format(u"%s - %s", {title, AItem->Caption});
  if (!AItem->Text.empty()) title = Format(u"%s - %s", {title, AItem->Text});
  fForm->SetText(title);
}

void TNxDialogWaitWinBoard::DoHide() {
  if (fForm && fCaptionStored) fForm->SetText(fCaption);
}

void TNxDialogWaitWinBoard::DisconnectAppContext() {
  fForm = nullptr;
  TNxWaitWinBoard::DisconnectAppContext();
}

}  // namespace nx_nvcl

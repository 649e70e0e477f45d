// The dialog board: shows the innermost wait item in the title of a dialog ("title - caption
// - text"); hiding puts back the title the dialog had before its first item.
#pragma once

#include "nx/nvcl/dialogs/uWaitWin.h"

namespace nx_nvcl {

class TNxDialogWaitWinBoard : public TNxWaitWinManager::TNxWaitWinBoard {
 public:
  // AForm is borrowed.
  explicit TNxDialogWaitWinBoard(nx_widgets::TCustomForm* AForm) : fForm(AForm) {}

 protected:
  void DoShow(TNxWaitWinItem* AItem) override;
  void DoHide() override;
  void DisconnectAppContext() override;

 private:
  nx_widgets::TCustomForm* fForm;
  String fCaption;
  bool fCaptionStored = false;
};

}  // namespace nx_nvcl

// The system dialogs' shared step: the owner window of a dialog record.
#pragma once

#include "platform/widgets/dialogs/FileDialogs.h"

namespace nx_nvcl {

class NCLSystemDialogs {
 public:
  NCLSystemDialogs() = delete;
  // A parent window other than 0 becomes the record's owner; 0 leaves it.
  static void SetDialogDataParentWnd(HWND AParentWnd, nx_widgets::TOpenFileNameData& ADialogData) {
    if (AParentWnd != 0) ADialogData.hwndOwner = AParentWnd;
  }
};

}  // namespace nx_nvcl

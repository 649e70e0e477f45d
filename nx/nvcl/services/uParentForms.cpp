#include "nx/nvcl/services/uParentForms.h"

#include "nx/nvcl/base/CFxShowWindows.h"

namespace nx_nvcl {

// The dialog belongs to the parent form while it is shown; the wait windows pause around
// it.
int TNxParentForm::ShowModalOnMe(nx_widgets::TCustomForm* ADialog) {
  nx_widgets::TCustomForm* before = ADialog->PopupParent();
  const HWND popup = fParentForm ? fParentForm->Handle() : 0;
  ADialog->SetPopupParent(fParentForm);
  CFxShowWindows::ModalDialogHandler(popup, true);
  try {
    const int result = ADialog->ShowModal();
    CFxShowWindows::ModalDialogHandler(popup, false);
    ADialog->SetPopupParent(before);
    return result;
  } catch (...) {
    CFxShowWindows::ModalDialogHandler(popup, false);
    ADialog->SetPopupParent(before);
    throw;
  }
}

}  // namespace nx_nvcl

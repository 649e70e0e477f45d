// TNxDialogServices: hands out parent-form objects.
// TNxFrameworkDialogServices: the module's message boxes (platform/os/DialogServices) shown as
// the framework's own message box and its file selections as the framework's file-selection
// dialog; wait windows go on to the services it wraps.
#pragma once

#include "nx/nvcl/modal/fSelectionDialog.h"
#include "nx/nvcl/services/iGUIServicesACe.h"
#include "platform/os/DialogServices.h"

namespace nx_nvcl {

class TNxDialogServices : public TInterfaced<TInterfacedObject, INxDialogServices> {
 public:
  TIntfPtr<INxParentForm> NewParentForm(nx_widgets::TCustomForm* AParentForm) override;
};

class TNxFrameworkDialogServices : public TNxFileSelectionDialogServices {
 public:
  using TNxFileSelectionDialogServices::TNxFileSelectionDialogServices;
  // An OK box with the beep of its type, over the active form.
  void ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) override;
  // aDefaultButton is the 1-based position of the default button.
  int32_t ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType, TNxMsgDlgButtons aButtons,
                         int32_t aDefaultButton) override;
};

}  // namespace nx_nvcl

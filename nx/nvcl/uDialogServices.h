// TNxDialogServices: hands out parent-form objects.
// TNxFrameworkDialogServices: the module's message boxes (platform/DialogServices) shown as
// the framework's own message box; file selections and wait windows go on to the services it
// wraps.
#pragma once

#include "nx/nvcl/iGUIServicesACe.h"
#include "platform/DialogServices.h"

namespace nx_nvcl {

class TNxDialogServices : public TInterfaced<TInterfacedObject, INxDialogServices> {
 public:
  TIntfPtr<INxParentForm> NewParentForm(nx_widgets::TCustomForm* AParentForm) override;
};

class TNxFrameworkDialogServices : public TInterfaced<TInterfacedObject, ::INxDialogServices> {
 public:
  explicit TNxFrameworkDialogServices(const TIntfPtr<::INxDialogServices>& AInner) : fInner(AInner) {}
  // An OK box with the beep of its type, over the active form.
  void ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) override;
  // aDefaultButton is the 1-based position of the default button.
  int32_t ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType, TNxMsgDlgButtons aButtons,
                         int32_t aDefaultButton) override;
  String ShowFileSelectionDialog(const String& aCaption, const String& aRootFolder, const String& aMask,
                                 const TNxFileDescriptionFunc& aDescription) override {
    return fInner->ShowFileSelectionDialog(aCaption, aRootFolder, aMask, aDescription);
  }
  void WaitWinStart(const String& aCaption, const String& aText, int32_t aTimeOut) override {
    fInner->WaitWinStart(aCaption, aText, aTimeOut);
  }
  void WaitWinSetText(const String& aText) override { fInner->WaitWinSetText(aText); }
  void WaitWinStop(int32_t aTimeOut) override { fInner->WaitWinStop(aTimeOut); }
  const TIntfPtr<::INxDialogServices>& Inner() const { return fInner; }

 private:
  TIntfPtr<::INxDialogServices> fInner;
};

}  // namespace nx_nvcl

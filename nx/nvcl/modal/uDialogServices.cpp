/*
 * Creates parent-form objects and passes message boxes on to the framework's free functions of the
 * same names, filling in the arguments that the service interface lacks.
 */
#include "nx/nvcl/modal/uDialogServices.h"

#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/services/uParentForms.h"

namespace nx_nvcl {

TIntfPtr<INxParentForm> TNxDialogServices::NewParentForm(nx_widgets::TCustomForm* AParentForm) {
  return TIntfPtr<INxParentForm>(new TNxParentForm(AParentForm));
}

// The nx_nvcl qualifier is needed: inside the method the bare name would find the method itself,
// not the free function.
void TNxFrameworkDialogServices::ShowMessageBoxOk(const String& aCaption, const String& aText, TNxMsgDlgType aType) {
  nx_nvcl::ShowMessageBoxOk(aCaption, aText, aType, nullptr, false, 0);
}

int32_t TNxFrameworkDialogServices::ShowMessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType,
                                                   TNxMsgDlgButtons aButtons, int32_t aDefaultButton) {
  return nx_nvcl::ShowMessageBox(aCaption, aText, aType, aButtons, aDefaultButton, 0, nullptr, false, 0);
}

}  // namespace nx_nvcl

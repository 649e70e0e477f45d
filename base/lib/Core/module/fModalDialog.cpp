/*
 * Carries out the button and display logic of the modal dialogs, with the modal result as the
 * state that tells how a dialog ended.
 */
#include "base/lib/Core/module/fModalDialog.h"

using namespace std::string_literals;

void TNxCustomModalDialog::SavingProperties(TNxParameters& aParams) {
  aParams.GetOrCreateParam(dtList, u"RollComboEdits");
}

int32_t TNxCustomModalDialog::MessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType,
                                         TNxMsgDlgButtons aButtons, int32_t aDefaultButton) {
  return DialogServices()->ShowMessageBox(aCaption, aText, aType, aButtons, aDefaultButton);
}

TModalDialog::TModalDialog() : btnOK(u"btnOK"s), btnCancel(u"btnCancel"s), btnHelp(u"btnHelp"s) {
  btnHelp.SetVisible(false);
}

bool TModalDialog::ClickOK() {
  // If the focus cannot move to OK, Validate is not run and the modal result keeps its old value.
  if (!Focus().FocusControl(btnOK)) return false;
  SetModalResult(mrOk);
  // Validate already sees mrOk as the modal result.
  if (Validate()) return true;
  SetModalResult(mrNone);
  return false;
}

int32_t TModalDialog::ShowModal() {
  DialogServices()->ShowMessageBoxOk(Caption(), StandInText(), mdInformation);
  ClickCancel();
  return ModalResult();
}

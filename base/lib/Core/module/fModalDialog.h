// The application's modal dialogs as models without widgets: the base with the
// remembered-settings hooks and the dialog's message box, and the OK/Cancel dialog
// with its close check. Until the widget layer stands, showing a dialog is a console
// stand-in that prints the dialog's state and closes it with Cancel.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "nx/ncl/uNxControls.h"
#include "platform/os/DialogServices.h"

class TNxCustomModalDialog : public TObject {
 public:
  // Whether the dialog remembers its own settings in the application context.
  virtual bool CanStoreProperties() { return true; }
  // Run after the dialog's settings were loaded.
  virtual void AfterLoadingProperties() {}
  // The dialog's own settings. None of the model's dialogs is sizeable or has roll
  // combo edits or a frame controller, so loading reads nothing and saving writes the
  // empty list "RollComboEdits".
  virtual void LoadingProperties(TNxParameters& aParams) {}
  virtual void SavingProperties(TNxParameters& aParams);
  // Shows the dialog modally; the modal result (1 OK).
  virtual int32_t ShowModal() = 0;

  // The application's message box, with this dialog as parent.
  int32_t MessageBox(const String& aCaption, const String& aText, TNxMsgDlgType aType, TNxMsgDlgButtons aButtons,
                     int32_t aDefaultButton);

  const String& Caption() const { return fCaption; }
  void SetCaption(const String& aValue) { fCaption = aValue; }
  TNxFocusState& Focus() { return fFocus; }
  int32_t ModalResult() const { return fModalResult; }
  void SetModalResult(int32_t aValue) { fModalResult = aValue; }

 private:
  String fCaption;
  TNxFocusState fFocus;
  int32_t fModalResult = mrNone;
};

// The modal dialog with the buttons OK ("&OK", default), Cancel ("Storno") and Help
// ("Nápoveda", hidden: these dialogs have no help context).
class TModalDialog : public TNxCustomModalDialog {
 public:
  TModalDialog();
  // True when the dialog may close with OK.
  virtual bool Validate() { return true; }
  // The OK button: makes itself the active control, sets the modal result OK and closes
  // when Validate agrees; otherwise the dialog stays open with no modal result. True
  // when the dialog closed.
  bool ClickOK();
  void ClickCancel() { SetModalResult(mrCancel); }
  // The console stand-in: a message box with the caption and StandInText, closed with
  // Cancel, so nothing is saved.
  int32_t ShowModal() override;
  // The dialog's state as the console stand-in shows it.
  virtual String StandInText() { return String(); }

  TNxControl btnOK;
  TNxControl btnCancel;
  TNxControl btnHelp;
};

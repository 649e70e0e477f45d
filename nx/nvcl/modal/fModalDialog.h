// The modal dialogs of the framework as forms. TNxCustomModalDialog ties a dialog to a context
// (a company-level clone of the one it is given) and an application context, owns a frame
// controller for the frames placed on it, and keeps its size (sizeable dialogs only) and the
// extra settings of its roll combo edits in the host's per-user property storage (the company
// cache of its context, under "CustModalDlg\<name>\"), loaded once before it is first shown and
// written when it closes, only when they differ from what was loaded. TModalDialog adds the
// client area and the bottom bar with OK, Cancel and Help, validation before it closes with
// OK, and hooks that can keep it open.
//
// The window layer's modal run ends as soon as a modal result is set. These forms close
// through CloseModal: the close query (properties saved, validation) and the close hooks run
// first, and a refused close takes the modal result back, so the run goes on.
//
// The models without widgets of base/lib/Core/module/fModalDialog (the driver's console road)
// stay as they are; a form of this unit that shows a model's dialog forwards the model's hooks
// from its own overrides.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "nx/nvcl/hosting/iNxFrame.h"
#include "nx/nvcl/dialogs/uNCLDialog.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/controls/uNxButton.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/nvcl/controls/uNxPanel.h"

#include <memory>

namespace nx_nvcl {

extern const char16_t* const SModalDialogLoadFailed;  // "Nepodarilo sa načítať parametre nastavenia."
extern const char16_t* const SModalDialogSaveFailed;  // "Nepodarilo sa uložiť parametre nastavenia."
extern const char16_t* const SNoApplicationContext;   // "Aplikačný kontext nie je k dispozícii!"
constexpr Integer cNoApplicationContext = 1553;

class TNCLCustComboBox;

class TNxCustomModalDialog
    : public TNxIntfControl<TNCLForm, INxModalDialogLook, INxCutomModalDialog, INxContextualObject2, INxAppContext2,
                            INxAppContext, INxContextualObject> {
 public:
  // Create with NxCreate (AfterCreate runs in AfterConstruction).
  explicit TNxCustomModalDialog(TComponent* AOwner);
  ~TNxCustomModalDialog() override;
  void AfterConstruction() override;

  // INxContextualObject2, INxAppContext2, INxAppContext, INxContextualObject
  void InitContext(const TIntfPtr<INxContext>& AContext) override;
  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) override;
  // Without one (and without a context to take it from) raises NxError 1553.
  TIntfPtr<INxApplicationContext> GetAppContext() override;
  TIntfPtr<INxContext> GetContext() override { return fContext; }
  TIntfPtr<INxObjectSpace> GetObjectSpace();
  // INxCutomModalDialog: the stored properties, once.
  void DialogLoadProperties() override { LoadPropertiesOnce(); }

  // A message box over the dialog's message parent, help context 0.
  int MessageBox(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                 int ADefault, TMsgDlgParams AParams, bool AWithBeep);
  void ShowMessage(const String& ACaption, const String& AText, TMsgDlgType AType, bool AWithBeep);
  // The dialog when visible, else ParentForm, else the form the owner redirects to, else nil.
  TCustomForm* MessageParent();

  TCustomForm* ParentForm() const { return fParentForm; }
  void SetParentForm(TCustomForm* AValue) { fParentForm = AValue; }
  const TIntfPtr<INxFrameController>& FrameController() const { return fFrameController; }
  bool PropertyLoaded() const { return fPropertyLoaded; }

  // Closes the modal run with AResult unless the close query or a close hook refuses (one
  // that raises refuses too, and its exception goes on). True when the dialog closes.
  bool CloseModal(int AResult);

  virtual String GetPropertiesKey();
  virtual String GetPropertiesName();
  virtual bool CanStoreSize();
  virtual bool UseStoredProperties() { return true; }
  virtual void LoadStoredProperties();
  virtual void SaveStoredProperties();
  virtual void AfterInitContext() {}
  virtual void AfterCreate() {}
  virtual void AfterLoadingProperties() {}
  virtual void LoadingProperties(TNxParameters& AParams);
  virtual void SavingProperties(TNxParameters& AParams);

 protected:
  // The show: the stored properties (once), then the frames.
  virtual void FormShow();
  // Saves the stored properties; True lets the dialog close.
  virtual bool FormCloseQuery();
  // The close itself; False keeps the dialog open.
  virtual bool FormClose() { return true; }
  void CreateParams(nx_widgets::TWindowParams& AParams) override;
  void WndProc(TMessage& AMessage) override;

 private:
  void LoadPropertiesOnce();
  // Shows a storage failure; transport errors and foreign objects propagate.
  void StorageFailed(const char16_t* AText);

  TIntfPtr<INxApplicationContext> fAppContext;
  TIntfPtr<INxContext> fContext;
  bool fPropertyLoaded = false;
  std::unique_ptr<TNxParameters, void (*)(TNxParameters*)> fLoadPars{nullptr, [](TNxParameters* P) { TObject::Free(P); }};
  TCustomForm* fParentForm = nullptr;
  TIntfPtr<INxFrameController> fFrameController;
  bool fClosing = false;
};

class TModalDialog : public TNxCustomModalDialog {
 public:
  explicit TModalDialog(TComponent* AOwner);
  void AfterConstruction() override;

  TNxPanel* pnClient = nullptr;
  TNxPanel* pnBottom = nullptr;
  TNxPanel* pnButtons = nullptr;
  TNxButton* btnOK = nullptr;
  TNxButton* btnCancel = nullptr;
  TNxButton* btnHelp = nullptr;

  int HelpContext() const { return fHelpContext; }
  // Help is shown exactly for a context >= 0.
  void SetHelpContext(int AValue);
  // Validate with any exception taken as False.
  bool DoValidate();
  void ActualizeButtonsPanel();
  void HideCancel();

  virtual void BeforeCancelClose(bool& AKeepOpen) {}
  virtual void BeforeOKClose(bool& AKeepOpen) {}
  virtual bool Validate() { return true; }
  // AItems into the combo box with AItemIndex selected.
  virtual void FillComboBox(TNCLCustComboBox* ACombo, const std::vector<String>& AItems, int AItemIndex);

 protected:
  bool FormCloseQuery() override;
  bool FormClose() override;
  void KeyUp(Word& AKey, nx_widgets::TShiftState AShift) override;
  // The OK button becomes the active control (the focused control may refuse to leave); only
  // then the dialog closes with OK.
  void btnOKClick();

 private:
  int fHelpContext = 0;
};

}  // namespace nx_nvcl

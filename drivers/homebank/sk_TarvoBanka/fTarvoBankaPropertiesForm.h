// The properties dialogs on the screen: forms of the framework's modal dialog over the
// dialogs' models (base/lib/vur/fHBPropertiesDialog, fHBPropertiesDialogSK and the bank's
// fTarvoBankaProperties). The model stays what loads, checks and saves the keys; the form
// shows its controls, takes the model's state when it is made and after the defaults button,
// hands what the user typed back before the model checks it on OK, and puts the focus where
// the model's check asks for it.
//
// TNxCustomHBPropertiesForm: the page control with the payment-order, statement and
// signature tabs, the encoding, default-file and after-processing rows, the defaults button
// at the left of the bottom bar. TNxCustomHBPropertiesFormSK: the payment-order tab first.
// TNxTarvoBankaPropertiesForm: the bank's rows, client 389 x 397.
//
// The window layer shows no hint windows: the hints stay with the model's controls
// (ControlHint answers them for a control of the form).
#pragma once

#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaProperties.h"
#include "nx/nvcl/modal/fModalDialog.h"

#include <functional>
#include <type_traits>
#include <vector>

namespace nx_nvcl {
class TNCLLabel;
class TNxEdit;
class TNxDirectoryEdit;
class TNxComboBox;
class TNxCheckBox;
class TNxPageControl;
class TNxTabSheet;
}  // namespace nx_nvcl

class TNxCustomHBPropertiesForm : public nx_nvcl::TModalDialog {
 public:
  // Create with NxCreate; the form's controls take the model's state in AfterConstruction.
  TNxCustomHBPropertiesForm(TComponent* AOwner, TNxCustomHBPropertiesDialog& AModel);
  void AfterConstruction() override;

  bool UseStoredProperties() override { return false; }
  // The controls' state into the model, then the model's checks; the control the model
  // focused gets the focus (its tab shown first).
  bool Validate() override;

  // The model's state into the controls (names, texts, items, selections, visibility,
  // read-only states, the tabs shown, the active page).
  void ModelToForm();
  // What the user set into the model.
  void FormToModel();
  // The model's hint of a control of the form ("" for a control without a model).
  String ControlHint(const nx_widgets::TControl* AControl) const;
  // The form's control of a model control (nil when it has none).
  nx_widgets::TControl* ControlOf(const ::TNxControl* AModel) const;
  TNxCustomHBPropertiesDialog& Model() const { return fModel; }

  nx_nvcl::TNxPageControl* pgcMain = nullptr;
  nx_nvcl::TNxTabSheet* tabExport = nullptr;
  nx_nvcl::TNxTabSheet* tabImport = nullptr;
  nx_nvcl::TNxTabSheet* tabSignature = nullptr;
  nx_nvcl::TNxPanel* pnExport = nullptr;
  nx_nvcl::TNxPanel* pnImport = nullptr;
  nx_nvcl::TNxPageControl* pgcSignature = nullptr;
  nx_nvcl::TNxTabSheet* tabExportSignature = nullptr;
  nx_nvcl::TNxPanel* pnExportSignature = nullptr;

  nx_nvcl::TNCLLabel* lblExportEncoding = nullptr;
  nx_nvcl::TNxComboBox* cbExportEncoding = nullptr;
  nx_nvcl::TNCLLabel* lblImportEncoding = nullptr;
  nx_nvcl::TNxComboBox* cbImportEncoding = nullptr;
  nx_nvcl::TNCLLabel* lblDefaultImportFileName = nullptr;
  nx_nvcl::TNxEdit* edDefaultImportFileName = nullptr;
  nx_nvcl::TNCLLabel* lblFileAfterProcess = nullptr;
  nx_nvcl::TNxComboBox* cbStatementFileAfterProcess = nullptr;
  nx_nvcl::TNCLLabel* lblStatementFileMoveToDirectory = nullptr;
  nx_nvcl::TNxDirectoryEdit* edStatementFileMoveToDirectory = nullptr;
  nx_nvcl::TNxPanel* pnButtonsLeft = nullptr;
  nx_nvcl::TNxButton* btnDefault = nullptr;

 protected:
  // How a row places its label.
  enum class TRowKind { rkLabelAbove, rkLabelLeft, rkCheck };
  struct TRow {
    nx_nvcl::TNxPanel* Panel;
    int Order;  // place in the panel's tab order
    TRowKind Kind;
    nx_nvcl::TNCLLabel* Label;
    nx_widgets::TControl* Control;
    int Width;  // 0: to the panel's right margin
  };
  void AddRow(nx_nvcl::TNxPanel* APanel, int AOrder, TRowKind AKind, nx_nvcl::TNCLLabel* ALabel,
              nx_widgets::TControl* AControl, int AWidth);
  // Places the shown rows of each tab one below the other, in tab order.
  void LayoutRows();

  // The form's controls, each bound to its model control.
  nx_nvcl::TNCLLabel* NewLabel(nx_nvcl::TNxPanel* APanel, const ::TNxLabel& AModel);
  nx_nvcl::TNxEdit* NewEdit(nx_nvcl::TNxPanel* APanel, ::TNxEdit& AModel);
  nx_nvcl::TNxDirectoryEdit* NewDirectoryEdit(nx_nvcl::TNxPanel* APanel, ::TNxDirectoryEdit& AModel);
  nx_nvcl::TNxComboBox* NewComboBox(nx_nvcl::TNxPanel* APanel, ::TNxComboBox& AModel);
  nx_nvcl::TNxCheckBox* NewCheckBox(nx_nvcl::TNxPanel* APanel, ::TNxCheckBox& AModel);
  void SetFormClientSize(int AWidth, int AHeight);

 private:
  struct TBinding {
    ::TNxControl* Model;
    nx_widgets::TControl* Control;
  };
  nx_nvcl::TNxTabSheet* NewSheet(nx_nvcl::TNxPageControl* APages, const ::TNxTabSheet& AModel);
  void Bind(::TNxControl* AModel, nx_widgets::TControl* AControl);
  // A control of the form on APanel with the model control's state, bound to it.
  template <class TWidget, class TModel>
  TWidget* NewBound(nx_nvcl::TNxPanel* APanel, TModel& AModel, const std::function<void(TWidget&)>& ABefore = {}) {
    // Made with its after-construction step, so that the control's own overrides (a
    // directory edit's button colours) run.
    auto* control = NxCreate<TWidget>(this);
    control->SetParent(APanel);
    if (ABefore) ABefore(*control);
    control->AssignModel(AModel);
    Bind(const_cast<std::remove_const_t<TModel>*>(&AModel), control);
    return control;
  }
  void FocusModelsChoice();

  TNxCustomHBPropertiesDialog& fModel;
  std::vector<TBinding> fBindings;
  std::vector<TRow> fRows;
  bool fSyncing = false;
};

class TNxCustomHBPropertiesFormSK : public TNxCustomHBPropertiesForm {
 public:
  TNxCustomHBPropertiesFormSK(TComponent* AOwner, TNxCustomHBPropertiesDialogSK& AModel);
  void AfterConstruction() override;
};

class TNxTarvoBankaPropertiesForm : public TNxCustomHBPropertiesFormSK {
 public:
  TNxTarvoBankaPropertiesForm(TComponent* AOwner, TNxTarvoBankaPropertiesDialog& AModel);

  nx_nvcl::TNCLLabel* lblExportPath = nullptr;
  nx_nvcl::TNxDirectoryEdit* edExportPath = nullptr;
  nx_nvcl::TNCLLabel* lblRunAfterExport = nullptr;
  nx_nvcl::TNxEdit* edRunAfterExport = nullptr;
  nx_nvcl::TNCLLabel* lblExportFileNaming = nullptr;
  nx_nvcl::TNxEdit* edExportFileNaming = nullptr;
  nx_nvcl::TNCLLabel* lblImportPath = nullptr;
  nx_nvcl::TNxDirectoryEdit* edImportPath = nullptr;
  nx_nvcl::TNCLLabel* lblRunBeforeImport = nullptr;
  nx_nvcl::TNxEdit* edRunBeforeImport = nullptr;
  nx_nvcl::TNCLLabel* lblImportFileNaming = nullptr;
  nx_nvcl::TNxEdit* edImportFileNaming = nullptr;
  nx_nvcl::TNxCheckBox* chkTrimZeros = nullptr;
  nx_nvcl::TNxCheckBox* chkRecogniseBankAccount = nullptr;
};

// Shows the bank's dialog over its model on the screen; the modal result (1 OK: the model
// holds what the user set).
int ShowTarvoBankaPropertiesForm(TNxTarvoBankaPropertiesDialog& AModel);

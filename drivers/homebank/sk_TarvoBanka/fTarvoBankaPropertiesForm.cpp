/*
 * Shows the properties dialog's model in real controls and carries the user's input back. The
 * constructors, base class first, create the controls, tie them to model fields in fBindings and
 * note their places in fRows. AfterConstruction then fills the controls from the model and lays
 * the rows out. ModelToForm and FormToModel walk the bindings in either direction, and Validate
 * lets the model judge the input. The form keeps references into the model, so the model must
 * outlive it.
 */
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaPropertiesForm.h"

#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/dialogs/uNCLDialogParts.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNxDirectoryEdit.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/style/iDPIScaling.h"

#include <algorithm>
#include <map>

namespace nvcl = nx_nvcl;
using nx_widgets::TAlign;
using nx_widgets::TControl;

namespace {

// The rows of a tab: the left margin, the right margin's place, the heights.
constexpr int kPropRowLeft = 8;
constexpr int kPropRowTop = 8;
// Together with the left margin of 8 this puts the right edge of a full-width row at 361.
constexpr int kPropFullWidth = 353;
constexpr int kPropLabelHeight = 16;
constexpr int kPropEditHeight = 21;
constexpr int kPropCheckHeight = 17;
constexpr int kPropRowGap = 8;

// A size of the design (96 dpi) on the screen.
int Scaled(int AValue) { return CFxDPIScaling::Scale(AValue); }

}  // namespace

// ---------------------------------------------------------------------------
// TNxCustomHBPropertiesForm

TNxCustomHBPropertiesForm::TNxCustomHBPropertiesForm(TComponent* AOwner, TNxCustomHBPropertiesDialog& AModel)
    : nvcl::TModalDialog(AOwner), fModel(AModel) {
  SetName(u"NxHBPropertiesDialog");
  // The form shows hints: its controls show their models' hints.
  SetShowHint(true);
  pnClient->SetCaption(String());

  pgcMain = new nvcl::TNxPageControl(this);
  pgcMain->SetName(fModel.pgcMain.Name());
  pgcMain->SetParent(pnClient);
  pgcMain->SetAlign(TAlign::alClient);
  tabExport = NewSheet(pgcMain, fModel.tabExport);
  tabImport = NewSheet(pgcMain, fModel.tabImport);
  tabSignature = NewSheet(pgcMain, fModel.tabSignature);

  // Makes the transparent panel that fills a tab. Rows are grouped by these panels when they are
  // laid out.
  auto panel = [this](const char16_t* AName, nx_widgets::TWinControl* AParent) {
    auto* p = new nvcl::TNxPanel(this);
    p->SetName(AName);
    p->SetCaption(String());
    p->SetParent(AParent);
    p->SetAlign(TAlign::alClient);
    p->SetBevelOuter(nx_widgets::TBevelCut::bvNone);
    p->SetPanelColor(nvcl::TNCLCustPanel::TNCLPanelColor::pcTransparent);
    return p;
  };
  pnExport = panel(u"pnExport", tabExport);
  pnImport = panel(u"pnImport", tabImport);
  pgcSignature = new nvcl::TNxPageControl(this);
  pgcSignature->SetName(fModel.pgcSignature.Name());
  pgcSignature->SetParent(tabSignature);
  pgcSignature->SetAlign(TAlign::alClient);
  tabExportSignature = NewSheet(pgcSignature, fModel.tabExportSignature);
  pnExportSignature = panel(u"pnExportSignature", tabExportSignature);

  lblExportEncoding = NewLabel(pnExport, fModel.lblExportEncoding);
  cbExportEncoding = NewComboBox(pnExport, fModel.cbExportEncoding);
  // Orders 1 to 3 are left for the bank's own rows, which the derived constructor adds later.
  // LayoutRows sorts by order, so the sequence of the AddRow calls does not matter.
  AddRow(pnExport, 4, TRowKind::rkLabelLeft, lblExportEncoding, cbExportEncoding, 0);

  lblImportEncoding = NewLabel(pnImport, fModel.lblImportEncoding);
  cbImportEncoding = NewComboBox(pnImport, fModel.cbImportEncoding);
  AddRow(pnImport, 5, TRowKind::rkLabelLeft, lblImportEncoding, cbImportEncoding, 0);
  lblDefaultImportFileName = NewLabel(pnImport, fModel.lblDefaultImportFileName);
  edDefaultImportFileName = NewEdit(pnImport, fModel.edDefaultImportFileName);
  AddRow(pnImport, 6, TRowKind::rkLabelLeft, lblDefaultImportFileName, edDefaultImportFileName, 0);
  lblFileAfterProcess = NewLabel(pnImport, fModel.lblFileAfterProcess);
  cbStatementFileAfterProcess = NewComboBox(pnImport, fModel.cbStatementFileAfterProcess);
  AddRow(pnImport, 8, TRowKind::rkLabelLeft, lblFileAfterProcess, cbStatementFileAfterProcess, 0);
  lblStatementFileMoveToDirectory = NewLabel(pnImport, fModel.lblStatementFileMoveToDirectory);
  edStatementFileMoveToDirectory = NewDirectoryEdit(pnImport, fModel.edStatementFileMoveToDirectory);
  AddRow(pnImport, 9, TRowKind::rkLabelAbove, lblStatementFileMoveToDirectory, edStatementFileMoveToDirectory, 352);

  // Passes the new choice to the model, lets the model apply its rule, and takes back whether the
  // target folder may be edited. While ModelToForm is filling the controls the handler does
  // nothing, or a half-filled form would be written into the model.
  cbStatementFileAfterProcess->OnChange = [this](TObject*) {
    if (fSyncing) return;
    fModel.cbStatementFileAfterProcess.SetItemIndex(cbStatementFileAfterProcess->ItemIndex());
    fModel.cbStatementFileAfterProcessChange();
    edStatementFileMoveToDirectory->SetReadOnly(fModel.edStatementFileMoveToDirectory.ReadOnly());
  };

  pnButtonsLeft = new nvcl::TNxPanel(this);
  pnButtonsLeft->SetName(u"pnButtonsLeft");
  pnButtonsLeft->SetCaption(String());
  pnButtonsLeft->SetParent(pnBottom);
  pnButtonsLeft->SetBounds(0, 0, 89, 33);
  pnButtonsLeft->SetAlign(TAlign::alLeft);
  btnDefault = new nvcl::TNxButton(this);
  btnDefault->SetName(u"btnDefault");
  btnDefault->SetParent(pnButtonsLeft);
  btnDefault->SetBounds(8, 5, 81, 23);
  btnDefault->SetCaption(u"&Východiskové");
  // The defaults are set in the model alone, so the controls must be filled from it again to show
  // them.
  btnDefault->OnClick = [this](TObject*) {
    fModel.btnDefaultClick();
    ModelToForm();
  };
}

void TNxCustomHBPropertiesForm::AfterConstruction() {
  nvcl::TModalDialog::AfterConstruction();
  SetText(fModel.Caption());
  // Comes before LayoutRows, which reads the labels' widths and the controls' visibility.
  ModelToForm();
  LayoutRows();
  ActualizeButtonsPanel();
}

void TNxCustomHBPropertiesForm::SetFormClientSize(int AWidth, int AHeight) {
  nvcl::SetDialogClientSize(this, AWidth, AHeight);
}

nvcl::TNxTabSheet* TNxCustomHBPropertiesForm::NewSheet(nvcl::TNxPageControl* APages, const ::TNxTabSheet& AModel) {
  auto* sheet = new nvcl::TNxTabSheet(this);
  sheet->SetName(AModel.Name());
  sheet->SetText(AModel.Caption());
  sheet->SetPageControl(APages);
  return sheet;
}

void TNxCustomHBPropertiesForm::Bind(::TNxControl* AModel, TControl* AControl) {
  fBindings.push_back({AModel, AControl});
}

// A label's model is const because FormToModel takes nothing back from labels; the models of
// edits, combo boxes and check boxes are written too.
nvcl::TNCLLabel* TNxCustomHBPropertiesForm::NewLabel(nvcl::TNxPanel* APanel, const ::TNxLabel& AModel) {
  return NewBound<nvcl::TNCLLabel>(APanel, AModel);
}

nvcl::TNxEdit* TNxCustomHBPropertiesForm::NewEdit(nvcl::TNxPanel* APanel, ::TNxEdit& AModel) {
  return NewBound<nvcl::TNxEdit>(APanel, AModel);
}

nvcl::TNxDirectoryEdit* TNxCustomHBPropertiesForm::NewDirectoryEdit(nvcl::TNxPanel* APanel, ::TNxDirectoryEdit& AModel) {
  return NewBound<nvcl::TNxDirectoryEdit>(APanel, AModel);
}

nvcl::TNxComboBox* TNxCustomHBPropertiesForm::NewComboBox(nvcl::TNxPanel* APanel, ::TNxComboBox& AModel) {
  return NewBound<nvcl::TNxComboBox>(APanel, AModel, [](nvcl::TNxComboBox& ACombo) {
    // The user can only pick from the list, so the item index is all that FormToModel has to carry
    // back.
    ACombo.SetStyle(nx_widgets::TComboBoxStyle::csDropDownList);
  });
}

nvcl::TNxCheckBox* TNxCustomHBPropertiesForm::NewCheckBox(nvcl::TNxPanel* APanel, ::TNxCheckBox& AModel) {
  return NewBound<nvcl::TNxCheckBox>(APanel, AModel);
}

// Only records the row; nothing is placed until LayoutRows. AWidth is in design pixels, and 0
// means up to the right margin. ALabel may be null only for rkCheck, as the other kinds use it
// unchecked.
void TNxCustomHBPropertiesForm::AddRow(nvcl::TNxPanel* APanel, int AOrder, TRowKind AKind, nvcl::TNCLLabel* ALabel,
                                       TControl* AControl, int AWidth) {
  fRows.push_back({APanel, AOrder, AKind, ALabel, AControl, AWidth});
}

void TNxCustomHBPropertiesForm::LayoutRows() {
  // Laid out once the form is made, so for the screen: the design's sizes scaled.
  const int rowLeft = Scaled(kPropRowLeft), rowTop = Scaled(kPropRowTop), fullWidth = Scaled(kPropFullWidth),
            labelHeight = Scaled(kPropLabelHeight), editHeight = Scaled(kPropEditHeight),
            checkHeight = Scaled(kPropCheckHeight), rowGap = Scaled(kPropRowGap);
  // Sorting a copy keeps fRows in the sequence of its making. Comparing panel pointers merely
  // brings the rows of one panel together; the order numbers decide within it.
  std::vector<TRow> rows = fRows;
  std::stable_sort(rows.begin(), rows.end(), [](const TRow& A, const TRow& B) {
    return A.Panel != B.Panel ? A.Panel < B.Panel : A.Order < B.Order;
  });
  // A control of fixed width stands right after its label on the left; the others of a tab
  // share one column past the widest of their labels and reach the right margin.
  std::map<nvcl::TNxPanel*, int> column;
  // Hidden rows count here too. With labels 100 and 140 wide at 96 dpi the column starts at 8 +
  // 140 + 8 = 156, and its controls are 8 + 353 - 156 = 205 wide, ending at 361.
  for (const TRow& row : rows)
    if (row.Kind == TRowKind::rkLabelLeft && row.Label && row.Width == 0)
      column[row.Panel] = std::max(column[row.Panel], rowLeft + row.Label->Width() + rowGap);
  std::map<nvcl::TNxPanel*, int> top, order;
  // Each panel has its own running height and tab counter. With all four rows visible at 96 dpi,
  // those of the export tab start at 8, 53, 98 and 127.
  for (const TRow& row : rows) {
    // Inserts the top margin only for a panel's first row; later rows get the height reached so
    // far.
    int& y = top.try_emplace(row.Panel, rowTop).first->second;
    int& tab = order[row.Panel];
    // Done before the visibility test, so hidden controls also take a number and the tab sequence
    // follows the row order.
    if (auto* win = dynamic_cast<nx_widgets::TWinControl*>(row.Control)) win->SetTabOrder(tab++);
    // A hidden row takes up no height, and the rows after it move up.
    if (!row.Control->Visible()) continue;
    switch (row.Kind) {
      case TRowKind::rkLabelAbove:
        // For y = 8 the label stands at 8 and the control at 24, and the next row begins at 24 +
        // 21 + 8 = 53.
        row.Label->SetBounds(rowLeft, y, row.Label->Width(), row.Label->Height());
        y += labelHeight;
        row.Control->SetBounds(rowLeft, y, row.Width ? Scaled(row.Width) : fullWidth, editHeight);
        y += editHeight + rowGap;
        break;
      case TRowKind::rkLabelLeft: {
        // A fixed-width control follows its own label: with a label 150 wide it starts at 166,
        // whatever the shared column is.
        const int left = row.Width ? rowLeft + row.Label->Width() + rowGap : column[row.Panel];
        // The label is 16 high against 21 for the edit, so it is lowered to stand nearer the
        // edit's middle.
        row.Label->SetBounds(rowLeft, y + Scaled(3), row.Label->Width(), row.Label->Height());
        row.Control->SetBounds(left, y, row.Width ? Scaled(row.Width) : rowLeft + fullWidth - left,
                               editHeight);
        y += editHeight + rowGap;
        break;
      }
      case TRowKind::rkCheck:
        row.Control->SetBounds(rowLeft, y, row.Width ? Scaled(row.Width) : fullWidth, checkHeight);
        y += checkHeight + rowGap;
        break;
    }
  }
}

void TNxCustomHBPropertiesForm::ModelToForm() {
  fSyncing = true;
  // Clears the flag even when an assignment throws; left set, it would silence the combo box's
  // change handler for good.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{fSyncing};
  for (const TBinding& b : fBindings) {
    b.Control->SetHint(b.Model->Hint());
    // Directory edits have to be tested first: their model derives from TNxEdit, so the next
    // branch would take them and cast the control to the wrong class. The casts rely on each
    // binding pairing a model with its matching control.
    if (auto* model = dynamic_cast<::TNxDirectoryEdit*>(b.Model))
      static_cast<nvcl::TNxDirectoryEdit*>(b.Control)->AssignModel(*model);
    else if (auto* edit = dynamic_cast<::TNxEdit*>(b.Model))
      static_cast<nvcl::TNxEdit*>(b.Control)->AssignModel(*edit);
    else if (auto* combo = dynamic_cast<::TNxComboBox*>(b.Model))
      static_cast<nvcl::TNxComboBox*>(b.Control)->AssignModel(*combo);
    else if (auto* check = dynamic_cast<::TNxCheckBox*>(b.Model))
      static_cast<nvcl::TNxCheckBox*>(b.Control)->AssignModel(*check);
    else if (auto* label = dynamic_cast<::TNxLabel*>(b.Model))
      static_cast<nvcl::TNCLLabel*>(b.Control)->AssignModel(*label);
  }
  // The page controls are not among the bindings, so they are assigned separately.
  pgcMain->AssignModel(fModel.pgcMain);
  pgcSignature->AssignModel(fModel.pgcSignature);
}

void TNxCustomHBPropertiesForm::FormToModel() {
  for (const TBinding& b : fBindings) {
    // One branch serves plain and directory edits alike, since the control is read through
    // TNCLCustEdit, the base of both. Labels match no branch.
    if (auto* edit = dynamic_cast<::TNxEdit*>(b.Model))
      edit->SetText(static_cast<nvcl::TNCLCustEdit*>(b.Control)->Text());
    else if (auto* combo = dynamic_cast<::TNxComboBox*>(b.Model))
      combo->SetItemIndex(static_cast<nvcl::TNxComboBox*>(b.Control)->ItemIndex());
    else if (auto* check = dynamic_cast<::TNxCheckBox*>(b.Model))
      check->SetChecked(static_cast<nvcl::TNxCheckBox*>(b.Control)->Checked());
  }
}

String TNxCustomHBPropertiesForm::ControlHint(const TControl* AControl) const {
  for (const TBinding& b : fBindings)
    if (b.Control == AControl) return b.Model->Hint();
  return String();
}

// Finds the control by the model's address; null when the model, for instance a null active
// control, has no binding.
TControl* TNxCustomHBPropertiesForm::ControlOf(const ::TNxControl* AModel) const {
  for (const TBinding& b : fBindings)
    if (b.Model == AModel) return b.Control;
  return nullptr;
}

// Carries the model's choice of active control over to the screen. Without a matching windowed
// control the focus stays where it is.
void TNxCustomHBPropertiesForm::FocusModelsChoice() {
  auto* control = dynamic_cast<nx_widgets::TWinControl*>(ControlOf(fModel.Focus().ActiveControl()));
  if (!control) return;
  // A control on a page that is not showing cannot take the focus, so its tab is brought up first.
  for (nx_widgets::TWinControl* p = control->Parent(); p; p = p->Parent())
    if (auto* sheet = dynamic_cast<nvcl::TNxTabSheet*>(p)) pgcMain->SetActivePage(sheet);
  SetActiveControl(control);
  // Before the form has a window or is visible, only the active control set above is kept.
  if (HandleAllocated() && Visible() && control->CanFocus()) FocusControl(control);
}

// The model checks its own fields, so the input must be copied into it first.
bool TNxCustomHBPropertiesForm::Validate() {
  FormToModel();
  // Forgets the choice of an earlier check, so a failure now cannot send the user to an old field.
  fModel.Focus().SetActiveControl(nullptr);
  const bool valid = fModel.Validate();
  if (!valid) FocusModelsChoice();
  return valid;
}

// ---------------------------------------------------------------------------
// TNxCustomHBPropertiesFormSK

TNxCustomHBPropertiesFormSK::TNxCustomHBPropertiesFormSK(TComponent* AOwner, TNxCustomHBPropertiesDialogSK& AModel)
    : TNxCustomHBPropertiesForm(AOwner, AModel) {
  SetFormClientSize(387, ClientHeight());
  pgcMain->SetActivePage(tabExport);
}

void TNxCustomHBPropertiesFormSK::AfterConstruction() {
  TNxCustomHBPropertiesForm::AfterConstruction();
  // The base step assigns the page controls from the model, which can change the page, so the
  // export tab is chosen again afterwards.
  pgcMain->SetActivePage(tabExport);
}

// ---------------------------------------------------------------------------
// TNxTarvoBankaPropertiesForm

TNxTarvoBankaPropertiesForm::TNxTarvoBankaPropertiesForm(TComponent* AOwner, TNxTarvoBankaPropertiesDialog& AModel)
    : TNxCustomHBPropertiesFormSK(AOwner, AModel) {
  SetName(u"NxTarvoBankaPropertiesDialog");
  // Replaces the size that the base constructor set.
  SetFormClientSize(389, 397);

  lblExportPath = NewLabel(pnExport, AModel.lblExportPath);
  edExportPath = NewDirectoryEdit(pnExport, AModel.edExportPath);
  AddRow(pnExport, 1, TRowKind::rkLabelAbove, lblExportPath, edExportPath, 353);
  lblRunAfterExport = NewLabel(pnExport, AModel.lblRunAfterExport);
  edRunAfterExport = NewEdit(pnExport, AModel.edRunAfterExport);
  AddRow(pnExport, 2, TRowKind::rkLabelAbove, lblRunAfterExport, edRunAfterExport, 353);
  lblExportFileNaming = NewLabel(pnExport, AModel.lblExportFileNaming);
  edExportFileNaming = NewEdit(pnExport, AModel.edExportFileNaming);
  // The fixed 41 is enough for an extension, which the model limits to 4 characters here and 3 for
  // import.
  AddRow(pnExport, 3, TRowKind::rkLabelLeft, lblExportFileNaming, edExportFileNaming, 41);

  lblImportPath = NewLabel(pnImport, AModel.lblImportPath);
  edImportPath = NewDirectoryEdit(pnImport, AModel.edImportPath);
  AddRow(pnImport, 1, TRowKind::rkLabelAbove, lblImportPath, edImportPath, 354);
  lblRunBeforeImport = NewLabel(pnImport, AModel.lblRunBeforeImport);
  edRunBeforeImport = NewEdit(pnImport, AModel.edRunBeforeImport);
  AddRow(pnImport, 2, TRowKind::rkLabelAbove, lblRunBeforeImport, edRunBeforeImport, 354);
  lblImportFileNaming = NewLabel(pnImport, AModel.lblImportFileNaming);
  edImportFileNaming = NewEdit(pnImport, AModel.edImportFileNaming);
  AddRow(pnImport, 3, TRowKind::rkLabelLeft, lblImportFileNaming, edImportFileNaming, 41);
  chkTrimZeros = NewCheckBox(pnImport, AModel.chkTrimZeros);
  AddRow(pnImport, 4, TRowKind::rkCheck, nullptr, chkTrimZeros, 354);
  chkRecogniseBankAccount = NewCheckBox(pnImport, AModel.chkRecogniseBankAccount);
  chkRecogniseBankAccount->SetAnchors(nx_widgets::akLeft | nx_widgets::akTop | nx_widgets::akRight);
  // Order 7 puts this box between the shared rows 6 and 8.
  AddRow(pnImport, 7, TRowKind::rkCheck, nullptr, chkRecogniseBankAccount, 354);
}

// Runs the form modally and answers its result. The model stays the caller's; the form is freed on
// the way out, also when showing it throws.
int ShowTarvoBankaPropertiesForm(TNxTarvoBankaPropertiesDialog& AModel) {
  auto* form = NxCreate<TNxTarvoBankaPropertiesForm>(nullptr, AModel);
  struct TFree {
    TNxTarvoBankaPropertiesForm* Form;
    ~TFree() { TObject::Free(Form); }
  } freeForm{form};
  const int result = nvcl::ShowModalDialog(form, static_cast<nx_widgets::TCustomForm*>(nullptr));
  // After any other result the input is not copied. The model may still have changed through
  // Validate or the combo box, but EditProperties saves it only for mrOk.
  if (result == mrOk) form->FormToModel();
  return result;
}

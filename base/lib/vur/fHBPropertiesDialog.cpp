/*
 * Builds the dialog's rows, fills its controls, moves their values to and from a parameter set and
 * checks them before closing. The constructor registers the rows, and AfterConstruction then runs
 * FormCreate, which fills the lists and hides what the bank does not support. LoadingProperties
 * and SavingProperties work on the same keys, with the combo boxes stored as item positions. The
 * selected statement-file action governs the folder edit, whose state is refreshed after loading
 * and on each change of the action. StandInText renders the visible rows as plain text.
 */
#include "base/lib/vur/fHBPropertiesDialog.h"

#include "base/lib/Core/model/uMixFunc.h"
#include "nx/zud/text/aConsts.h"
#include "platform/classes/Classes.h"

#include <algorithm>

const char16_t* const SHBNoDefaultFileExtension =
    u"Meno defaultného importného súboru neobsahuje príponu. Želáte si napriek tomu parametre uložiť?";
const char16_t* const SHBNoMoveFolder = u"Nie je vyplnená zložka na presunutie súboru výpisu po spracovaní. ";
const char16_t* const SHBWarningCaption = u"Upozornenie";

namespace {
// The action whose folder edit is editable.
constexpr Integer cMoveActionIndex = 1;
}  // namespace

TNxCustomHBPropertiesDialog::TNxCustomHBPropertiesDialog() {
  lblExportEncoding.SetHint(u"Kódovanie výstupného súboru:");
  lblImportEncoding.SetHint(u"Kódovanie vstupného súboru:");
  lblDefaultImportFileName.SetHint(
      u"Meno súboru vrátane prípony, z ktorého sa prednostne vykoná import bankových výpisov.");
  lblFileAfterProcess.SetHint(u"Akcia po spracovaní súboru výpisu");
  lblStatementFileMoveToDirectory.SetHint(u"Do akej zložky súbor výpisu presunúť");
  cbStatementFileAfterProcess.OnChange = [this] { cbStatementFileAfterProcessChange(); };
  // The numbers are places within a sheet and may have gaps. StandInText sorts by them, so the
  // order of these calls matters only between rows of one sheet with equal numbers.
  AddRow(tabExport, 4, &lblExportEncoding, cbExportEncoding);
  AddRow(tabImport, 5, &lblImportEncoding, cbImportEncoding);
  AddRow(tabImport, 6, &lblDefaultImportFileName, edDefaultImportFileName);
  AddRow(tabImport, 8, &lblFileAfterProcess, cbStatementFileAfterProcess);
  AddRow(tabImport, 9, &lblStatementFileMoveToDirectory, edStatementFileMoveToDirectory);
}

// FormCreate cannot run from the constructor: virtual calls made there would not reach the Support
// overrides of a bank's dialog.
void TNxCustomHBPropertiesDialog::AfterConstruction() {
  TNxVURPropertiesDialog::AfterConstruction();
  FormCreate();
}

void TNxCustomHBPropertiesDialog::AddRow(TNxTabSheet& ASheet, int AOrder, const TNxLabel* ALabel,
                                         TNxControl& AControl) {
  fRows.push_back({&ASheet, AOrder, ALabel, &AControl});
}

void TNxCustomHBPropertiesDialog::FormCreate() {
  // Both boxes get the same list in the same order. Loading and saving use the position in it, so
  // a changed order in FillList would give stored settings another meaning.
  for (TNxComboBox* combo : {&cbImportEncoding, &cbExportEncoding}) {
    TStringList names;
    CFxVUREncoding::FillList(&names);
    combo->Items().clear();
    for (Integer i = 0; i < names.Count(); ++i) combo->Items().push_back(names.Get(i));
  }
  SetControlsVisible({&lblExportEncoding, &cbExportEncoding, &lblImportEncoding, &cbImportEncoding}, SupportEncoding());
  SetControlsVisible({&lblDefaultImportFileName, &edDefaultImportFileName}, SupportDefaultImportFileName());
  edDefaultImportFileName.SetHint(lblDefaultImportFileName.Hint());
  tabSignature.SetTabVisible(SupportExportSignature());
  tabExportSignature.SetTabVisible(SupportExportSignature());
  // The stores stay null for a bank without signatures, so users of CertSystemStores must expect
  // null.
  if (SupportExportSignature())
    fCertSystemStores = TNxCrypt::GetCertSystemStores(csslCurrentUser);
  else
    fCertSystemStores = nullptr;
  FillStatementFileActions(cbStatementFileAfterProcess);
}

// Items and Values are filled in step, so position i carries the value i as text. Clearing both
// first lets the method run again on a filled box without doubling the entries.
void TNxCustomHBPropertiesDialog::FillStatementFileActions(TNxComboBox& AComboBox) {
  AComboBox.Items().clear();
  AComboBox.Values().clear();
  for (size_t i = 0; i < StatementFileActionNames.size(); ++i) {
    AComboBox.Items().emplace_back(StatementFileActionNames[i]);
    AComboBox.Values().push_back(IntToStr(static_cast<Integer>(i)));
  }
  // Starts with no action selected; LoadingProperties sets the real choice later.
  AComboBox.SetItemIndex(-1);
}

void TNxCustomHBPropertiesDialog::UpdateMoveToDirectoryState() {
  // The item's text decides, not its index.
  SetControlsReadOnly({&edStatementFileMoveToDirectory},
                      cbStatementFileAfterProcess.Text() != StatementFileActionNames[cMoveActionIndex]);
}

void TNxCustomHBPropertiesDialog::AfterLoadingProperties() {
  TNxVURPropertiesDialog::AfterLoadingProperties();
  UpdateMoveToDirectoryState();
}

void TNxCustomHBPropertiesDialog::LoadingProperties(TNxParameters& AParams) {
  TNxVURPropertiesDialog::LoadingProperties(AParams);
  // An absent encoding falls back to 0, the first entry of the list.
  cbImportEncoding.SetItemIndex(AParams.ParamAsInteger(vur_keys::ImportEncoding, 0));
  cbExportEncoding.SetItemIndex(AParams.ParamAsInteger(vur_keys::ExportEncoding, 0));
  edDefaultImportFileName.SetText(AParams.ParamAsString(vur_keys::DefaultImportFileName, u""));
  // GetOrCreateParam adds an absent parameter, so loading can extend the set it is given.
  cbStatementFileAfterProcess.SetItemIndex(
      AParams.GetOrCreateParam(dtInteger, vur_keys::StatementFileAfterProcess)->GetAsInteger());
  edStatementFileMoveToDirectory.SetText(
      Trim(AParams.GetOrCreateParam(dtString, vur_keys::StatementFileMoveToDirectory)->GetAsString()));
  // Must follow the setting of the action above, since the state is worked out from the text the
  // combo box shows now.
  UpdateMoveToDirectoryState();
}

void TNxCustomHBPropertiesDialog::SavingProperties(TNxParameters& AParams) {
  TNxVURPropertiesDialog::SavingProperties(AParams);
  // The Support answers are stored beside the values because code without the dialog needs them:
  // CFxVURUtil::ExistsDefaultImportFileName finds no file unless its flag is present and true.
  AParams.GetOrCreateParam(dtBoolean, vur_keys::SupportEncoding)->SetAsBoolean(SupportEncoding());
  AParams.GetOrCreateParam(dtInteger, vur_keys::ImportEncoding)->SetAsInteger(cbImportEncoding.ItemIndex());
  AParams.GetOrCreateParam(dtInteger, vur_keys::ExportEncoding)->SetAsInteger(cbExportEncoding.ItemIndex());
  AParams.GetOrCreateParam(dtBoolean, vur_keys::SupportDefaultImportFileName)
      ->SetAsBoolean(SupportDefaultImportFileName());
  AParams.GetOrCreateParam(dtString, vur_keys::DefaultImportFileName)->SetAsString(Trim(edDefaultImportFileName.Text()));
  AParams.GetOrCreateParam(dtBoolean, vur_keys::SupportExportSignature)->SetAsBoolean(SupportExportSignature());
  // With nothing selected this stores -1, a value that ManageStatementFileAfterProcesing rejects
  // as an action.
  AParams.GetOrCreateParam(dtInteger, vur_keys::StatementFileAfterProcess)
      ->SetAsInteger(cbStatementFileAfterProcess.ItemIndex());
  AParams.GetOrCreateParam(dtString, vur_keys::StatementFileMoveToDirectory)
      ->SetAsString(Trim(edStatementFileMoveToDirectory.Text()));
}

bool TNxCustomHBPropertiesDialog::Validate() {
  bool result = TNxVURPropertiesDialog::Validate();
  if (SupportDefaultImportFileName()) {
    const String& name = edDefaultImportFileName.Text();
    // A dot anywhere in the name is enough: "vypis.txt" passes, "vypis" brings up the question,
    // and a blank name passes because the default file is optional.
    if (!Trim(name).empty() && name.find(u'.') == String::npos) {
      result = MessageBox(SHBWarningCaption, SHBNoDefaultFileExtension, mdWarning, mdbYesNo, 2) == mrYes;
      // Answering no keeps the dialog open, with the cursor in the edit to correct.
      if (!result) Focus().FocusControl(edDefaultImportFileName);
    }
  }
  // Runs only while the result is still true, so a user who has just declined the first question
  // does not get a second message. A folder of blanks counts as missing, in line with the trimming
  // done on saving.
  if (result && cbStatementFileAfterProcess.ItemIndex() >= 0 &&
      cbStatementFileAfterProcess.Text() == StatementFileActionNames[cMoveActionIndex] &&
      Trim(edStatementFileMoveToDirectory.Text()).empty()) {
    result = false;
    MessageBox(SHBWarningCaption, SHBNoMoveFolder, mdWarning, mdbOk, 0);
    Focus().FocusControl(edStatementFileMoveToDirectory);
  }
  return result;
}

// Loads from an empty parameter set, so each control takes its fallback, such as encoding 0 and an
// empty file name. Only the controls change; stored settings stay as they are until
// SavingProperties runs. The temporary set is freed on return.
void TNxCustomHBPropertiesDialog::btnDefaultClick() {
  TOwnedPtr<TNxParameters> defaults = NxCreateOwned<TNxParameters>();
  LoadingProperties(*defaults);
}

String TNxCustomHBPropertiesDialog::StandInText() {
  // Sorts a copy, which leaves fRows in the order of registration.
  std::vector<TRow> rows = fRows;
  // A sheet that is not among the pages gets the page count as its index and so sorts last.
  auto sheetIndex = [this](const TNxTabSheet* ASheet) {
    const auto& pages = pgcMain.Pages();
    return std::find(pages.begin(), pages.end(), ASheet) - pages.begin();
  };
  // The page is compared first and the place within the sheet second: (0, 12) comes before (1, 5).
  std::stable_sort(rows.begin(), rows.end(), [&](const TRow& ALeft, const TRow& ARight) {
    return std::pair(sheetIndex(ALeft.Sheet), ALeft.Order) < std::pair(sheetIndex(ARight.Sheet), ARight.Order);
  });
  String text;
  const TNxTabSheet* sheet = nullptr;
  for (const TRow& row : rows) {
    // Skipping comes before the heading is written, so a sheet without visible rows gets no
    // heading.
    if (!row.Control->Visible() || !row.Sheet->TabVisible()) continue;
    if (row.Sheet != sheet) {
      sheet = row.Sheet;
      String caption = sheet->Caption();
      // The ampersand marks the shortcut letter and is not part of the text: "&Podpis" becomes
      // "Podpis".
      caption.erase(std::remove(caption.begin(), caption.end(), u'&'), caption.end());
      text += (text.empty() ? u"" : u"\r\n") + caption + u":";
    }
    String value;
    // A control of none of these three types leaves the value empty, and only its label is
    // printed.
    if (auto* edit = dynamic_cast<TNxEdit*>(row.Control))
      value = edit->Text();
    else if (auto* combo = dynamic_cast<TNxComboBox*>(row.Control))
      value = combo->Text();
    else if (auto* check = dynamic_cast<TNxCheckBox*>(row.Control))
      value = String(check->Checked() ? u"[x] " : u"[ ] ") + check->Caption();
    text += u"\r\n  " + (row.Label ? row.Label->Caption() + u" " : String()) + value;
  }
  return text;
}

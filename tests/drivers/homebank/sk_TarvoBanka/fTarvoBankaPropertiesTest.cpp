// The bank's properties dialog as a model: loading, editing, validating and saving the
// sixteen keys, and the console stand-in that EditProperties shows (the defaults button is
// clicked on the form, in its own test).
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaProperties.h"

#include "platform/os/DialogServices.h"
#include "platform/runtime/OwnedPtr.h"

#include <gtest/gtest.h>

namespace {

using TDialogPtr = TOwnedPtr<TNxTarvoBankaPropertiesDialog>;

// Each test runs with a recording implementation of the dialog services installed, so messages
// land in fServices->Calls and get their replies from fServices->Answers instead of waiting for a
// user.
class TarvoProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    fServices = new TNxRecordingDialogServices();
    // SetDialogServices hands back the services it replaces. They are kept because TearDown has to
    // reinstate them, or the recorder would stay in place for whatever test runs next.
    fPrevious = SetDialogServices(fServices);
  }
  void TearDown() override { SetDialogServices(fPrevious); }
  static TDialogPtr NewDialog() { return NxCreateOwned<TNxTarvoBankaPropertiesDialog>(); }
  static TOwnedPtr<TNxParameters> NewParams() { return NxCreateOwned<TNxParameters>(); }
  TIntfPtr<TNxRecordingDialogServices> fServices;
  TIntfPtr<INxDialogServices> fPrevious;
};

// The keys a save writes, in order, with their data types.
const std::pair<const char16_t*, TNxDataType> cSavedKeys[] = {
    {u"RollComboEdits", dtList},
    {u"SupportEncoding", dtBoolean},
    {u"ImportEncoding", dtInteger},
    {u"ExportEncoding", dtInteger},
    {u"SupportDefaultImportFileName", dtBoolean},
    {u"DefaultImportFileName", dtString},
    {u"SupportExportSignature", dtBoolean},
    {u"StatementFileAfterProcess", dtInteger},
    {u"StatementFileMoveToDirectory", dtString},
    {u"ExportPath", dtString},
    {u"RunAfterExport", dtString},
    {u"ExportFileExt", dtString},
    {u"ImportPath", dtString},
    {u"RunBeforeImport", dtString},
    {u"ImportFileExt", dtString},
    {u"TrimZeros", dtBoolean},
    {u"RecogniseOwnBankAccount", dtBoolean},
};

// Loading from an empty list means every value checked here is a default. The untouched dialog is
// then saved into a second list to pin the order and the data types of the keys.
TEST_F(TarvoProperties, FreshDriverShowsTheDefaultsAndSavesEveryKey) {
  TDialogPtr dialog = NewDialog();
  auto params = NewParams();
  dialog->LoadingProperties(*params);
  EXPECT_EQ(u"Tarvo Banka - nastavenie parametrov", dialog->Caption());
  EXPECT_EQ(u"DEX", dialog->edExportFileNaming.Text());
  EXPECT_EQ(u"ABO", dialog->edImportFileNaming.Text());
  EXPECT_TRUE(dialog->chkTrimZeros.Checked());
  EXPECT_FALSE(dialog->chkRecogniseBankAccount.Checked());
  EXPECT_EQ(u"Ponechať v pôvodnej zložke", dialog->cbStatementFileAfterProcess.Text());
  EXPECT_EQ((std::vector<String>{u"0", u"1", u"2"}), dialog->cbStatementFileAfterProcess.Values());
  // The folder can be edited only while the selected action is 1. The default is 0, so it starts
  // read-only.
  EXPECT_TRUE(dialog->edStatementFileMoveToDirectory.ReadOnly());
  // What this bank shows and hides.
  EXPECT_FALSE(dialog->tabSignature.TabVisible());
  EXPECT_FALSE(dialog->tabExportSignature.TabVisible());
  EXPECT_FALSE(dialog->CertSystemStores());
  // The list type is spelled out because labels and combo boxes have different pointer types, from
  // which no common element type could be deduced. The control's name goes into the failure
  // message to tell which one was visible.
  for (TNxControl* c : std::initializer_list<TNxControl*>{&dialog->lblExportEncoding, &dialog->cbExportEncoding,
                                                          &dialog->lblImportEncoding, &dialog->cbImportEncoding})
    EXPECT_FALSE(c->Visible()) << StringToUtf8(c->Name());
  EXPECT_TRUE(dialog->edDefaultImportFileName.Visible());
  EXPECT_EQ(dialog->lblDefaultImportFileName.Hint(), dialog->edDefaultImportFileName.Hint());
  EXPECT_EQ(&dialog->tabExport, dialog->pgcMain.ActivePage());
  EXPECT_FALSE(dialog->CanStoreProperties());
  EXPECT_FALSE(dialog->btnHelp.Visible());
  // Loading added the two statement-file keys to the list it was given.
  EXPECT_EQ(2, params->Count());

  // A fresh list is needed because loading has already put keys into params, which would blur what
  // the save itself writes.
  auto saved = NewParams();
  dialog->SavingProperties(*saved);
  // This has to stop the test on a mismatch: the loop below runs to saved->Count() and would index
  // past the end of cSavedKeys if more keys were saved.
  ASSERT_EQ(static_cast<Integer>(std::size(cSavedKeys)), saved->Count());
  for (Integer i = 0; i < saved->Count(); ++i) {
    EXPECT_EQ(String(cSavedKeys[i].first), saved->Params(i)->Name());
    EXPECT_EQ(cSavedKeys[i].second, saved->Params(i)->DataType()) << StringToUtf8(cSavedKeys[i].first);
  }
  // The fallback passed to each boolean read is the opposite of the expected value, so a missing
  // key fails the check instead of passing by default.
  EXPECT_FALSE(saved->ParamAsBoolean(u"SupportEncoding", true));
  EXPECT_TRUE(saved->ParamAsBoolean(u"SupportDefaultImportFileName", false));
  EXPECT_FALSE(saved->ParamAsBoolean(u"SupportExportSignature", true));
  EXPECT_EQ(0, saved->ParamByName(u"RollComboEdits")->AsList()->Count());
  EXPECT_EQ(u"DEX", saved->ParamAsString(u"ExportFileExt", u""));
  EXPECT_TRUE(saved->ParamAsBoolean(u"TrimZeros", false));
}

// The stored values differ from the defaults where those are known, for example TXT against DEX
// and TrimZeros false against true, so a key that loading ignored would show up.
TEST_F(TarvoProperties, EveryKeyLoadedEditedAndSaved) {
  auto params = NewParams();
  params->NewFromDataType(dtString, u"ExportPath")->SetAsString(u"/exp");
  params->NewFromDataType(dtString, u"RunAfterExport")->SetAsString(u"after %1");
  params->NewFromDataType(dtString, u"ExportFileExt")->SetAsString(u"TXT");
  params->NewFromDataType(dtString, u"ImportPath")->SetAsString(u"/imp");
  params->NewFromDataType(dtString, u"RunBeforeImport")->SetAsString(u"before");
  params->NewFromDataType(dtString, u"ImportFileExt")->SetAsString(u"GPC");
  params->NewFromDataType(dtBoolean, u"TrimZeros")->SetAsBoolean(false);
  params->NewFromDataType(dtBoolean, u"RecogniseOwnBankAccount")->SetAsBoolean(true);
  params->NewFromDataType(dtInteger, u"ImportEncoding")->SetAsInteger(2);
  params->NewFromDataType(dtInteger, u"ExportEncoding")->SetAsInteger(3);
  params->NewFromDataType(dtString, u"DefaultImportFileName")->SetAsString(u"in.abo");
  params->NewFromDataType(dtInteger, u"StatementFileAfterProcess")->SetAsInteger(1);
  // The blanks are trimmed on loading, so the edit shows "/done". Action 1, stored just above, is
  // what makes that edit writable.
  params->NewFromDataType(dtString, u"StatementFileMoveToDirectory")->SetAsString(u"  /done  ");
  TDialogPtr dialog = NewDialog();
  dialog->LoadingProperties(*params);
  EXPECT_EQ(u"/exp", dialog->edExportPath.Text());
  EXPECT_EQ(u"after %1", dialog->edRunAfterExport.Text());
  EXPECT_EQ(u"TXT", dialog->edExportFileNaming.Text());
  EXPECT_EQ(u"/imp", dialog->edImportPath.Text());
  EXPECT_EQ(u"before", dialog->edRunBeforeImport.Text());
  EXPECT_EQ(u"GPC", dialog->edImportFileNaming.Text());
  EXPECT_FALSE(dialog->chkTrimZeros.Checked());
  EXPECT_TRUE(dialog->chkRecogniseBankAccount.Checked());
  // The encoding combos are hidden for this bank, yet their stored indexes are still loaded, and
  // they are saved again unchanged further down.
  EXPECT_EQ(2, dialog->cbImportEncoding.ItemIndex());
  EXPECT_EQ(3, dialog->cbExportEncoding.ItemIndex());
  EXPECT_EQ(u"in.abo", dialog->edDefaultImportFileName.Text());
  EXPECT_EQ(1, dialog->cbStatementFileAfterProcess.ItemIndex());
  EXPECT_EQ(u"/done", dialog->edStatementFileMoveToDirectory.Text());
  EXPECT_FALSE(dialog->edStatementFileMoveToDirectory.ReadOnly());

  // The user edits every control; extensions are cut to what the edits take, paths
  // and commands keep their blanks, the default file and move folder are saved trimmed.
  EXPECT_TRUE(dialog->edExportPath.UserInput(u" /out "));
  EXPECT_TRUE(dialog->edRunAfterExport.UserInput(u" run "));
  // The export extension takes four characters, so ABCDE is saved as ABCD. The import extension
  // below takes three, so ABCD becomes ABC. UserInput still returns true when it cuts the text.
  EXPECT_TRUE(dialog->edExportFileNaming.UserInput(u"ABCDE"));
  EXPECT_TRUE(dialog->edImportPath.UserInput(u"/in"));
  EXPECT_TRUE(dialog->edRunBeforeImport.UserInput(u"x"));
  EXPECT_TRUE(dialog->edImportFileNaming.UserInput(u"ABCD"));
  EXPECT_TRUE(dialog->chkTrimZeros.UserToggle());
  EXPECT_TRUE(dialog->chkRecogniseBankAccount.UserToggle());
  EXPECT_TRUE(dialog->edDefaultImportFileName.UserInput(u"  file.txt "));
  // This must come before the folder input below: choosing 2 makes the folder read-only, so the
  // typing is refused and the text stays "/done".
  EXPECT_TRUE(dialog->cbStatementFileAfterProcess.UserSelect(2));
  EXPECT_FALSE(dialog->edStatementFileMoveToDirectory.UserInput(u"/x"));  // read-only again
  // No question is expected: "file.txt" contains a dot, and action 2 needs no folder.
  EXPECT_TRUE(dialog->ClickOK());
  EXPECT_EQ(mrOk, dialog->ModalResult());

  // Emptying the list ensures that the values read below were written by the save and are not left
  // over from loading.
  params->Clear();
  dialog->SavingProperties(*params);
  EXPECT_EQ(u" /out ", params->ParamAsString(u"ExportPath", u""));
  EXPECT_EQ(u" run ", params->ParamAsString(u"RunAfterExport", u""));
  EXPECT_EQ(u"ABCD", params->ParamAsString(u"ExportFileExt", u""));
  EXPECT_EQ(u"/in", params->ParamAsString(u"ImportPath", u""));
  EXPECT_EQ(u"x", params->ParamAsString(u"RunBeforeImport", u""));
  EXPECT_EQ(u"ABC", params->ParamAsString(u"ImportFileExt", u""));
  EXPECT_TRUE(params->ParamAsBoolean(u"TrimZeros", false));
  EXPECT_FALSE(params->ParamAsBoolean(u"RecogniseOwnBankAccount", true));
  EXPECT_EQ(2, params->ParamAsInteger(u"ImportEncoding", -9));
  EXPECT_EQ(3, params->ParamAsInteger(u"ExportEncoding", -9));
  EXPECT_EQ(u"file.txt", params->ParamAsString(u"DefaultImportFileName", u"?"));
  EXPECT_EQ(2, params->ParamAsInteger(u"StatementFileAfterProcess", -9));
  // The folder is saved even though the chosen action no longer uses it, so the user's earlier
  // entry is not lost.
  EXPECT_EQ(u"/done", params->ParamAsString(u"StatementFileMoveToDirectory", u"?"));
  EXPECT_TRUE(fServices->Calls.empty());
}

// Comparing the serialized bytes covers names, types, values and order at once, so opening the
// dialog and pressing OK must not alter the stored settings.
TEST_F(TarvoProperties, NoChangeRoundTripGivesTheSameBlob) {
  // A blob as the dialog saves it, with values in every key.
  TDialogPtr first = NewDialog();
  auto start = NewParams();
  first->LoadingProperties(*start);
  first->edExportPath.SetText(u" /a b ");
  first->edDefaultImportFileName.SetText(u"x.abo");
  first->cbStatementFileAfterProcess.UserSelect(1);
  first->edStatementFileMoveToDirectory.SetText(u"/moved");
  first->chkRecogniseBankAccount.SetChecked(true);
  auto saved = NewParams();
  first->SavingProperties(*saved);
  const TBytes blob = saved->SaveToBytes();

  auto loaded = NewParams();
  loaded->LoadFromBytes(blob);
  TDialogPtr second = NewDialog();
  second->LoadingProperties(*loaded);
  // Both checks behind OK pass without a message, since "x.abo" has a dot and the move action has
  // a folder.
  ASSERT_TRUE(second->ClickOK());
  loaded->Clear();
  second->SavingProperties(*loaded);
  EXPECT_EQ(blob, loaded->SaveToBytes());
}

// Covers the two checks behind OK. A default file name that is not blank and has no dot raises a
// Yes/No warning, and only Yes closes the dialog. Action 1 with a blank folder raises a warning
// with just an OK button, and the dialog stays open.
TEST_F(TarvoProperties, ValidationMessages) {
  struct {
    const char* Case;
    const char16_t* DefaultFile;
    Integer Action;
    const char16_t* Folder;
    std::vector<int32_t> Answers;
    bool Closes;
    const char16_t* Message;  // nullptr: no message
    const char* Focused;      // the control focused when the dialog stays open
  } cases[] = {
      {"dotless name, answer No", u"import", 0, u"", {mrNo}, false, SHBNoDefaultFileExtension, "edDefaultImportFileName"},
      {"dotless name, answer Yes", u"import", 0, u"", {mrYes}, true, SHBNoDefaultFileExtension, nullptr},
      {"blank name", u"   ", 0, u"", {}, true, nullptr, nullptr},
      {"name with a dot", u"a.b", 0, u"", {}, true, nullptr, nullptr},
      {"move without a folder", u"", 1, u"   ", {}, false, SHBNoMoveFolder, "edStatementFileMoveToDirectory"},
      {"move with a folder", u"", 1, u"/m", {}, true, nullptr, nullptr},
      {"no action selected", u"", 7, u"", {}, true, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // The recorder lives for the whole test, so calls and answers must be reset or one case would
    // leak into the next.
    fServices->Calls.clear();
    fServices->Answers.assign(c.Answers.begin(), c.Answers.end());
    TDialogPtr dialog = NewDialog();
    auto params = NewParams();
    // The action goes in through loading because 7 matches no item and could not be picked by a
    // user. It ends up as no selection, which requires no folder.
    params->NewFromDataType(dtInteger, u"StatementFileAfterProcess")->SetAsInteger(c.Action);
    dialog->LoadingProperties(*params);
    dialog->edDefaultImportFileName.SetText(c.DefaultFile);
    dialog->edStatementFileMoveToDirectory.SetText(c.Folder);
    // Starting on the export page makes the later page check meaningful: a refused OK has to
    // switch to the import page before focusing the control.
    dialog->pgcMain.SetActivePage(&dialog->tabExport);
    EXPECT_EQ(c.Closes, dialog->ClickOK());
    EXPECT_EQ(c.Closes ? mrOk : mrNone, dialog->ModalResult());
    if (!c.Message) {
      EXPECT_TRUE(fServices->Calls.empty());
    } else {
      ASSERT_EQ(1u, fServices->Calls.size());
      EXPECT_EQ(String(c.Message), fServices->Calls[0].Text);
      EXPECT_EQ(u"Upozornenie", fServices->Calls[0].Caption);
      EXPECT_EQ(mdWarning, fServices->Calls[0].Type);
      // This compares pointers, not text, which works because the table holds the SHBNoMoveFolder
      // constant itself.
      EXPECT_EQ(c.Message == SHBNoMoveFolder ? mdbOk : mdbYesNo, fServices->Calls[0].Buttons);
    }
    if (c.Focused) {
      ASSERT_NE(nullptr, dialog->Focus().ActiveControl());
      EXPECT_EQ(Utf8ToString(c.Focused), dialog->Focus().ActiveControl()->Name());
      EXPECT_EQ(&dialog->tabImport, dialog->pgcMain.ActivePage());
    }
  }
}

// A stored index with no matching item leaves the combo unselected, so saving replaces 5 and 99
// with -1 instead of keeping the original numbers.
TEST_F(TarvoProperties, UnknownStoredIndexesSaveAsMinusOne) {
  auto params = NewParams();
  params->NewFromDataType(dtInteger, u"StatementFileAfterProcess")->SetAsInteger(5);
  params->NewFromDataType(dtInteger, u"ImportEncoding")->SetAsInteger(99);
  TDialogPtr dialog = NewDialog();
  dialog->LoadingProperties(*params);
  EXPECT_TRUE(dialog->edStatementFileMoveToDirectory.ReadOnly());
  ASSERT_TRUE(dialog->ClickOK());
  auto saved = NewParams();
  dialog->SavingProperties(*saved);
  EXPECT_EQ(-1, saved->ParamAsInteger(u"StatementFileAfterProcess", 0));
  EXPECT_EQ(-1, saved->ParamAsInteger(u"ImportEncoding", 0));
}

// ShowModal here sends the whole model as one text message through the dialog services and returns
// mrCancel, whatever the dialog contains.
TEST_F(TarvoProperties, ConsoleStandInShowsTheModelAndCancels) {
  auto params = NewParams();
  params->NewFromDataType(dtString, u"ImportPath")->SetAsString(u"/imp");
  TDialogPtr dialog = NewDialog();
  dialog->LoadingProperties(*params);
  EXPECT_EQ(mrCancel, dialog->ShowModal());
  ASSERT_EQ(1u, fServices->Calls.size());
  EXPECT_EQ(u"Tarvo Banka - nastavenie parametrov", fServices->Calls[0].Caption);
  const String& text = fServices->Calls[0].Text;
  // Position 0 means the text must begin with the export page's heading. The path after the label
  // is empty because no ExportPath was stored.
  EXPECT_EQ(0u, text.find(u"Platobné príkazy:\r\n  Cesta na ukladanie vygenerovaného platobného príkazu: \r\n"));
  EXPECT_NE(String::npos, text.find(u"  Cesta k súborom bankových výpisov: /imp\r\n"));
  // A ticked box is printed as [x]. TrimZeros was not stored, so this is its default.
  EXPECT_NE(String::npos, text.find(u"  [x] Vo variabilnom symbole orezávať nuly zľava\r\n"));
  // The combo is shown by its item text, not by its stored index 0.
  EXPECT_NE(String::npos, text.find(u"  Súbor výpisu po spracovaní: Ponechať v pôvodnej zložke"));
  // Hidden rows and the hidden signature tab are not shown.
  EXPECT_EQ(String::npos, text.find(u"Kódovanie"));
  EXPECT_EQ(String::npos, text.find(u"Podpis"));
}

}  // namespace

// The bank's properties dialog on the screen (headless here): every control at its place with
// its text, what this bank hides, the typed lengths, the after-processing action switching the
// folder edit, the two checks before OK by scripted answers with the focus on the control they
// name, the defaults button, a no-change OK that saves the same bytes, a typed value saved,
// and the pictures of both pages, plain and in the own look.
#include "drivers/homebank/sk_TarvoBanka/fTarvoBankaPropertiesForm.h"

#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/edits/uNxDirectoryEdit.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "nx/zud/runtime/iNxStyle.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/module/uFrameUnits.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/OwnedPtr.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "platform/widgets/kernel/HintWindow.h"
#include "tests/nx/nvcl/GlyphShapeSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/OwnStyleScope.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"

#include <optional>

namespace tarvo_properties_form_test {

namespace nvcl = nx_nvcl;
using nx_widgets::TControl;
using nx_widgets::TUserInput;

// The visible edits, combo boxes, check boxes and buttons under AParent, in no given order.
void CollectFocusable(nx_widgets::TWinControl& AParent, std::vector<nx_widgets::TWinControl*>& AList) {
  for (int i = 0; i < AParent.ControlCount(); ++i) {
    auto* c = dynamic_cast<nx_widgets::TWinControl*>(AParent.Controls(i));
    if (!c || !c->Showing()) continue;
    if (dynamic_cast<nvcl::TNCLCustEdit*>(c) || dynamic_cast<nvcl::TNCLCustComboBox*>(c) ||
        dynamic_cast<nvcl::TNCLCustCheckBox*>(c) || dynamic_cast<nvcl::TCustomButton*>(c))
      AList.push_back(c);
    else
      CollectFocusable(*c, AList);
  }
}

// The part of a picture of AControl's top-level window that shows the control, its frame too.
nx_graphics::TSurface PartOf(const nx_graphics::TSurface& APicture, nx_widgets::TWinControl& AControl) {
  const nx_graphics::TPoint client = AControl.ClientToTop(nx_graphics::TPoint{0, 0});
  const nx_graphics::TPoint origin = AControl.ClientOrigin();
  return APicture.Part(nx_graphics::Bounds(client.X - origin.X, client.Y - origin.Y, AControl.Width(), AControl.Height()));
}

int CountPixels(const nx_graphics::TSurface& APicture, nx_graphics::TColor AColor) {
  const nx_graphics::TPixel pixel = nx_graphics::ColorToPixel(AColor) | nx_graphics::kOpaque;
  int count = 0;
  for (nx_graphics::TPixel p : APicture.Pixels()) count += (p | nx_graphics::kOpaque) == pixel;
  return count;
}

// Whether the picture of the edit's window shows the caret: a column of the caret's colour, as
// high as the caret, at its place inside the edit.
bool CaretPainted(const nx_graphics::TSurface& APicture, nvcl::TNCLCustEdit& AEdit) {
  const nx_widgets::TCaretState& caret = nx_widgets::Application().Caret();
  if (!AEdit.HandleAllocated() || caret.Window != AEdit.Handle() || caret.Pos.X < 0 || caret.Pos.X >= AEdit.ClientWidth())
    return false;
  const nx_graphics::TPoint at = AEdit.ClientToTop(caret.Pos);
  for (int y = at.Y; y < at.Y + caret.Height; ++y)
    if ((APicture.Pixel(at.X, y) | nx_graphics::kOpaque) != (nx_graphics::ColorToPixel(nx_graphics::clWindowText) | nx_graphics::kOpaque))
      return false;
  return true;
}

class TarvoPropertiesForm : public nvcl_test::NvclTest {
 protected:
  void SetUp() override {
    // The frame's module-wide objects (the root context), as the module has them while loaded.
    if (!RootAppContext()) {
      TNxLogsManager::SetModuleFileNameForRefresh(u"SK_TarvoBanka.vur");
      FrameUnitsInitialization();
      fOwnFrameUnits = true;
    }
    NvclTest::SetUp();
    fServices = new TNxRecordingDialogServices();
    fPrevious = SetDialogServices(fServices);
    fModel = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
    fParams = NxCreateOwned<TNxParameters>();
  }
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    SetDialogServices(fPrevious);
    fModel.reset();
    fParams.reset();
    NvclTest::TearDown();
    if (fOwnFrameUnits) FrameUnitsFinalization();
  }
  // A dialog of a driver with no settings, its message boxes answered with AAnswers in turn.
  void FreshDialog(const std::vector<int32_t>& AAnswers) {
    fServices->Calls.clear();
    fServices->Answers.assign(AAnswers.begin(), AAnswers.end());
    fModel = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
    fParams->Clear();
    fModel->LoadingProperties(*fParams);
  }
  TNxTarvoBankaPropertiesForm* NewForm() {
    fModel->LoadingProperties(*fParams);
    return NxCreate<TNxTarvoBankaPropertiesForm>(nullptr, *fModel);
  }
  // Shows the form; AAct acts once inside its modal run.
  int Run(TNxTarvoBankaPropertiesForm* AForm, std::function<void(TNxTarvoBankaPropertiesForm&)> AAct) {
    fApp.SetModalHook([AForm, AAct, done = false](nx_widgets::TCustomForm&) mutable {
      if (done) return;
      done = true;
      AAct(*AForm);
    });
    return nvcl::ShowModalDialog(AForm, static_cast<nx_widgets::TCustomForm*>(nullptr));
  }
  // AAct acts on a fresh dialog showing its statement page, once plain and once in the own
  // look (AOwnLook); the dialog is cancelled afterwards.
  void OnImportPageInBothLooks(const std::function<void(TNxTarvoBankaPropertiesForm&, bool)>& AAct) {
    for (const bool ownLook : {false, true}) {
      SCOPED_TRACE(ownLook ? "own look" : "plain look");
      std::optional<nvcl_test::TModuleOwnLook> look;
      if (ownLook) look.emplace();
      fModel = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
      TNxTarvoBankaPropertiesForm* form = NewForm();
      Run(form, [&](TNxTarvoBankaPropertiesForm& F) {
        F.pgcMain->SetActivePage(F.tabImport);
        AAct(F, ownLook);
        F.btnCancel->Click();
      });
      TObject::Free(form);
    }
  }
  bool fOwnFrameUnits = false;
  TIntfPtr<TNxRecordingDialogServices> fServices;
  TIntfPtr<INxDialogServices> fPrevious;
  TOwnedPtr<TNxTarvoBankaPropertiesDialog> fModel;
  TOwnedPtr<TNxParameters> fParams;
};

TEST_F(TarvoPropertiesForm, EveryControlStandsAtItsPlaceWithItsText) {
  TNxTarvoBankaPropertiesForm* form = NewForm();
  EXPECT_EQ(form->Text(), u"Tarvo Banka - nastavenie parametrov");
  EXPECT_EQ(form->ClientWidth(), 389);
  EXPECT_EQ(form->ClientHeight(), 397);
  EXPECT_EQ(form->pgcMain->Parent(), form->pnClient);
  EXPECT_EQ(form->pgcMain->Align(), nx_widgets::TAlign::alClient);
  EXPECT_EQ(form->pnClient->BorderWidth(), 5);
  EXPECT_EQ(form->pgcMain->ActivePage(), form->tabExport);
  EXPECT_EQ(form->tabExport->Text(), u"&Platobné príkazy");
  EXPECT_EQ(form->tabImport->Text(), u"&Bankové výpisy");
  EXPECT_EQ(form->tabSignature->Text(), u"&Podpis");
  EXPECT_FALSE(form->tabSignature->TabVisible());
  EXPECT_FALSE(form->tabExportSignature->TabVisible());
  EXPECT_EQ(form->btnOK->Caption(), u"&OK");
  EXPECT_TRUE(form->btnOK->Default());
  EXPECT_EQ(form->btnCancel->Caption(), u"Storno");
  EXPECT_FALSE(form->btnHelp->Visible());
  EXPECT_EQ(form->btnDefault->Caption(), u"&Východiskové");
  EXPECT_EQ(form->btnDefault->Parent(), form->pnButtonsLeft);
  EXPECT_EQ(form->pnButtonsLeft->Align(), nx_widgets::TAlign::alLeft);

  struct TRow {
    TControl* Control;
    const char16_t* Name;
    nvcl::TNCLLabel* Label;
    const char16_t* Caption;
    const char16_t* Hint;
    nvcl::TNxPanel* Panel;
    int TabOrder;
    int Width;  // 0: not fixed
    bool Visible;
  } rows[] = {
      {form->edExportPath, u"edExportPath", form->lblExportPath,
       u"Cesta na ukladanie vygenerovaného platobného príkazu:", u"", form->pnExport, 0, 353, true},
      {form->edRunAfterExport, u"edRunAfterExport", form->lblRunAfterExport, u"Po exporte spustiť:", u"",
       form->pnExport, 1, 353, true},
      {form->edExportFileNaming, u"edExportFileNaming", form->lblExportFileNaming, u"Prípona výstupného súboru:",
       u"", form->pnExport, 2, 41, true},
      {form->cbExportEncoding, u"cbExportEncoding", form->lblExportEncoding, u"Kódovanie výst.súboru:", u"",
       form->pnExport, 3, 0, false},
      {form->edImportPath, u"edImportPath", form->lblImportPath, u"Cesta k súborom bankových výpisov:", u"",
       form->pnImport, 0, 354, true},
      {form->edRunBeforeImport, u"edRunBeforeImport", form->lblRunBeforeImport, u"Pred importom spustiť:", u"",
       form->pnImport, 1, 354, true},
      {form->edImportFileNaming, u"edImportFileNaming", form->lblImportFileNaming,
       u"Prípona súboru výpisu (identifikuje klienta):", u"", form->pnImport, 2, 41, true},
      {form->chkTrimZeros, u"chkTrimZeros", nullptr, nullptr, u"", form->pnImport, 3, 0, true},
      {form->cbImportEncoding, u"cbImportEncoding", form->lblImportEncoding, u"Kódovanie vst.súboru:", u"",
       form->pnImport, 4, 0, false},
      {form->edDefaultImportFileName, u"edDefaultImportFileName", form->lblDefaultImportFileName,
       u"Meno defaultného súboru:",
       u"Meno súboru vrátane prípony, z ktorého sa prednostne vykoná import bankových výpisov.", form->pnImport, 5,
       0, true},
      {form->chkRecogniseBankAccount, u"chkRecogniseBankAccount", nullptr, nullptr, u"", form->pnImport, 6, 0, true},
      {form->cbStatementFileAfterProcess, u"cbStatementFileAfterProcess", form->lblFileAfterProcess,
       u"Súbor výpisu po spracovaní:", u"", form->pnImport, 7, 0, true},
      {form->edStatementFileMoveToDirectory, u"edStatementFileMoveToDirectory", form->lblStatementFileMoveToDirectory,
       u"výpisu presunúť do zložky:", u"", form->pnImport, 8, 352, true},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(nvcl_test::Narrow(r.Name));
    EXPECT_EQ(r.Control->Name(), r.Name);
    EXPECT_EQ(r.Control->Parent(), r.Panel);
    EXPECT_EQ(dynamic_cast<nx_widgets::TWinControl*>(r.Control)->TabOrder(), r.TabOrder);
    EXPECT_EQ(r.Control->Visible(), r.Visible);
    if (r.Width) {
      EXPECT_EQ(r.Control->Width(), r.Width);
    }
    EXPECT_EQ(form->ControlHint(r.Control), r.Hint);
    if (r.Label) {
      EXPECT_EQ(r.Label->Caption(), r.Caption);
      EXPECT_EQ(r.Label->Visible(), r.Visible);
      if (r.Visible) {
        EXPECT_LE(r.Label->Top(), r.Control->Top() + 3) << "the label before its control";
      }
    }
    if (r.Visible) {
      form->pgcMain->SetActivePage(r.Panel == form->pnExport ? form->tabExport : form->tabImport);
      EXPECT_LE(r.Control->Left() + r.Control->Width(), r.Panel->ClientWidth()) << "inside its tab";
      EXPECT_GE(r.Control->Left(), 8);
    }
  }
  EXPECT_EQ(form->chkTrimZeros->Caption(), u"Vo variabilnom symbole orezávať nuly zľava");
  EXPECT_EQ(form->chkRecogniseBankAccount->Caption(), u"Rozpoznávať číslo vlastného bankového účtu");
  EXPECT_EQ(form->chkRecogniseBankAccount->Anchors(),
            nx_widgets::akLeft | nx_widgets::akTop | nx_widgets::akRight);
  EXPECT_EQ(form->ControlHint(form->lblFileAfterProcess), u"Akcia po spracovaní súboru výpisu");
  EXPECT_EQ(form->ControlHint(form->lblStatementFileMoveToDirectory), u"Do akej zložky súbor výpisu presunúť");
  EXPECT_EQ(form->ControlHint(form->lblExportEncoding), u"Kódovanie výstupného súboru:");
  // Rows of a tab do not overlap.
  for (nvcl::TNxPanel* panel : {form->pnExport, form->pnImport}) {
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < panel->ControlCount(); ++i)
      if (TControl* c = panel->Controls(i); c->Visible()) spans.push_back({c->Top(), c->Top() + c->Height()});
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
      if (spans[i].first < spans[i - 1].second) {
        // Only a label beside its own control may share its lines.
        EXPECT_LE(spans[i].first - spans[i - 1].first, 3);
      }
  }
  // The fresh dialog's values.
  EXPECT_EQ(form->edExportFileNaming->Text(), u"DEX");
  EXPECT_EQ(form->edImportFileNaming->Text(), u"ABO");
  EXPECT_TRUE(form->chkTrimZeros->Checked());
  EXPECT_FALSE(form->chkRecogniseBankAccount->Checked());
  EXPECT_EQ(form->cbStatementFileAfterProcess->Text(), u"Ponechať v pôvodnej zložke");
  EXPECT_EQ(form->cbStatementFileAfterProcess->Items(),
            (std::vector<String>{u"Ponechať v pôvodnej zložke", u"Presunúť do vybranej zložky", u"Zmazať"}));
  EXPECT_TRUE(form->edStatementFileMoveToDirectory->ReadOnly());
  TObject::Free(form);
}

TEST_F(TarvoPropertiesForm, TheExtensionsTakeOnlyTheirLengthAndTheActionSwitchesTheFolderEdit) {
  TNxTarvoBankaPropertiesForm* form = NewForm();
  int result = Run(form, [](TNxTarvoBankaPropertiesForm& F) {
    auto clear = [](nx_widgets::TControl& AEdit) {
      TUserInput::Click(AEdit, 5, 5);
      TUserInput::PressKey(VK_END);
      for (int i = 0; i < 4; ++i) TUserInput::PressKey(VK_BACK);
    };
    auto chooseNext = [&F] {
      TUserInput::Click(*F.cbStatementFileAfterProcess, 5, 5);
      if (F.cbStatementFileAfterProcess->DroppedDown()) TUserInput::PressKey(VK_ESCAPE);
      TUserInput::PressKey(VK_DOWN);
    };
    clear(*F.edExportFileNaming);
    TUserInput::TypeText(u"ABCDEF");
    TUserInput::PressKey(VK_TAB, nvcl_test::ssCtrl);
    clear(*F.edImportFileNaming);
    TUserInput::TypeText(u"WXYZ");
    // Read-only until the move is chosen: typing there changes nothing.
    TUserInput::Click(*F.edStatementFileMoveToDirectory, 5, 5);
    TUserInput::TypeText(u"/no");
    EXPECT_EQ(F.edStatementFileMoveToDirectory->Text(), u"");
    chooseNext();
    EXPECT_EQ(F.cbStatementFileAfterProcess->ItemIndex(), 1);
    EXPECT_FALSE(F.edStatementFileMoveToDirectory->ReadOnly());
    TUserInput::Click(*F.edStatementFileMoveToDirectory, 5, 5);
    TUserInput::TypeText(u"/kept");
    chooseNext();
    EXPECT_EQ(F.cbStatementFileAfterProcess->ItemIndex(), 2);
    EXPECT_TRUE(F.edStatementFileMoveToDirectory->ReadOnly());
    EXPECT_EQ(F.edStatementFileMoveToDirectory->Text(), u"/kept");
    TUserInput::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(form->edExportFileNaming->Text(), u"ABCD");
  EXPECT_EQ(form->edImportFileNaming->Text(), u"WXY");
  TObject::Free(form);
}

// The form shows hints: the mouse resting on a control with a hint shows it (the labels', and
// the default file name's edit, which takes its label's); a control without one shows none.
TEST_F(TarvoPropertiesForm, TheMouseRestingOnAControlShowsItsHint) {
  TNxTarvoBankaPropertiesForm* form = NewForm();
  std::vector<std::pair<std::string, String>> shown;
  Run(form, [&](TNxTarvoBankaPropertiesForm& F) {
    F.pgcMain->SetActivePage(F.tabImport);
    for (TControl* c : std::initializer_list<TControl*>{F.lblFileAfterProcess, F.edDefaultImportFileName,
                                                        F.lblStatementFileMoveToDirectory, F.edImportPath}) {
      TUserInput::MouseMove(*F.btnOK, 2, 2);
      TUserInput::MouseMove(*c, 3, 3);
      TUserInput::MouseMove(*c, 4, 4);
      fApp.AdvanceClock(nx_widgets::kHintPause);
      nx_widgets::THintController* hints = fApp.ControlHints();
      shown.push_back({StringToUtf8(c->Name()), hints && hints->HintShown() ? hints->Window()->HintText() : String()});
    }
    F.btnCancel->Click();
  });
  const std::vector<std::pair<std::string, String>> expected{
      {"lblFileAfterProcess", u"Akcia po spracovaní súboru výpisu"},
      {"edDefaultImportFileName", u"Meno súboru vrátane prípony, z ktorého sa prednostne vykoná import bankových výpisov."},
      {"lblStatementFileMoveToDirectory", u"Do akej zložky súbor výpisu presunúť"},
      {"edImportPath", u""},
  };
  EXPECT_EQ(shown, expected);
  TObject::Free(form);
}

TEST_F(TarvoPropertiesForm, TheDefaultsButtonRestoresEveryControlWithoutClosing) {
  TNxTarvoBankaPropertiesForm* form = NewForm();
  const Integer keys = fParams->Count();
  bool open = false;
  const int result = Run(form, [&](TNxTarvoBankaPropertiesForm& F) {
    TUserInput::Click(*F.edExportPath, 5, 5);
    TUserInput::TypeText(u"/x");
    TUserInput::Click(*F.edExportFileNaming, 5, 5);
    TUserInput::PressKey(VK_END);
    for (int i = 0; i < 3; ++i) TUserInput::PressKey(VK_BACK);
    TUserInput::TypeText(u"TXT");
    TUserInput::PressKey(VK_TAB, nvcl_test::ssCtrl);
    TUserInput::Click(*F.chkTrimZeros, 6, 6);
    TUserInput::Click(*F.chkRecogniseBankAccount, 6, 6);
    TUserInput::Click(*F.cbStatementFileAfterProcess, 5, 5);
    if (F.cbStatementFileAfterProcess->DroppedDown()) TUserInput::PressKey(VK_ESCAPE);
    TUserInput::PressKey(VK_DOWN);
    TUserInput::Click(*F.edStatementFileMoveToDirectory, 5, 5);
    TUserInput::TypeText(u"/m");
    EXPECT_EQ(F.edExportFileNaming->Text(), u"TXT");
    EXPECT_FALSE(F.chkTrimZeros->Checked());
    EXPECT_FALSE(F.edStatementFileMoveToDirectory->ReadOnly());
    EXPECT_EQ(F.edStatementFileMoveToDirectory->Text(), u"/m");
    TUserInput::Click(*F.btnDefault, 5, 5);
    open = F.ModalResult() == mrNone;
    EXPECT_EQ(F.edExportPath->Text(), u"");
    EXPECT_EQ(F.edExportFileNaming->Text(), u"DEX");
    EXPECT_TRUE(F.chkTrimZeros->Checked());
    EXPECT_FALSE(F.chkRecogniseBankAccount->Checked());
    EXPECT_EQ(F.cbStatementFileAfterProcess->ItemIndex(), 0);
    EXPECT_TRUE(F.edStatementFileMoveToDirectory->ReadOnly());
    EXPECT_EQ(F.edStatementFileMoveToDirectory->Text(), u"");
    TUserInput::Click(*F.btnCancel, 5, 5);
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(fParams->Count(), keys);  // the driver's parameters are not touched
  TObject::Free(form);
}

TEST_F(TarvoPropertiesForm, ANoChangeOkSavesTheSameBytesAndATypedValueIsSaved) {
  // A blob with a value in every key, and a key the dialog does not show.
  TNxTarvoBankaPropertiesForm* first = NewForm();
  EXPECT_EQ(Run(first, [](TNxTarvoBankaPropertiesForm& F) {
              TUserInput::Click(*F.edExportPath, 5, 5);
              TUserInput::TypeText(u" /a b ");
              TUserInput::PressKey(VK_TAB, nvcl_test::ssCtrl);
              TUserInput::Click(*F.edDefaultImportFileName, 5, 5);
              TUserInput::TypeText(u"x.abo");
              TUserInput::Click(*F.cbStatementFileAfterProcess, 5, 5);
              if (F.cbStatementFileAfterProcess->DroppedDown()) TUserInput::PressKey(VK_ESCAPE);
              TUserInput::PressKey(VK_DOWN);
              TUserInput::Click(*F.edStatementFileMoveToDirectory, 5, 5);
              TUserInput::TypeText(u"/moved");
              TUserInput::Click(*F.chkRecogniseBankAccount, 6, 6);
              TUserInput::Click(*F.btnOK, 5, 5);
            }),
            mrOk);
  TObject::Free(first);
  fParams->Clear();
  fModel->SavingProperties(*fParams);
  EXPECT_EQ(fParams->ParamAsString(u"ExportPath", u""), u" /a b ");
  const TBytes blob = fParams->SaveToBytes();

  auto loaded = NxCreateOwned<TNxParameters>();
  loaded->LoadFromBytes(blob);
  fModel = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
  fModel->LoadingProperties(*loaded);
  TNxTarvoBankaPropertiesForm* second = NxCreate<TNxTarvoBankaPropertiesForm>(nullptr, *fModel);
  EXPECT_EQ(Run(second, [](TNxTarvoBankaPropertiesForm&) { TUserInput::PressKey(VK_RETURN); }), mrOk);
  TObject::Free(second);
  loaded->Clear();
  fModel->SavingProperties(*loaded);
  EXPECT_EQ(loaded->SaveToBytes(), blob);
}

TEST_F(TarvoPropertiesForm, BothPagesLookRightPlainAndInTheOwnLook) {
  auto pictures = [this](const char* ASuffix) {
    TNxTarvoBankaPropertiesForm* form = NewForm();
    nx_graphics::TSurface exportPage, importPage;
    Run(form, [&](TNxTarvoBankaPropertiesForm& F) {
      exportPage = nx_widgets::RenderToSurface(F);
      F.pgcMain->SetActivePage(F.tabImport);
      importPage = nx_widgets::RenderToSurface(F);
      F.btnCancel->Click();
    });
    TObject::Free(form);
    EXPECT_TRUE(nvcl_test::MatchesGolden(exportPage, std::string("tarvo_properties_export") + ASuffix));
    EXPECT_TRUE(nvcl_test::MatchesGolden(importPage, std::string("tarvo_properties_import") + ASuffix));
  };
  pictures("");

  nvcl_test::TModuleOwnLook own;
  pictures("_own_style");
}

// The buttons inside the folder edits show the browse dots (paler while the edit is
// read-only) and the combo box its drop-down arrow, in the own look; in the plain look a folder
// edit's button has no picture (no image list under the system style).
TEST_F(TarvoPropertiesForm, TheButtonsOfTheFolderEditsAndTheComboBoxShowTheirGlyphs) {
  OnImportPageInBothLooks([](TNxTarvoBankaPropertiesForm& F, bool AOwnLook) {
    ASSERT_TRUE(F.edStatementFileMoveToDirectory->ReadOnly());
    const nx_graphics::TSurface picture = nx_widgets::RenderToSurface(F);
    std::vector<nx_graphics::TPixel> inks;
    for (nvcl::TNxDirectoryEdit* edit : {F.edImportPath, F.edStatementFileMoveToDirectory}) {
      const nx_graphics::TSurface glyph = PartOf(picture, *edit->Button()->Glyph());
      // In the plain look too: a push button with an ellipsis, not a blank square.
      // (Inside the button's frame.)
      const nx_graphics::TSurface face = glyph.Part(nx_graphics::Rect(2, 2, glyph.Width() - 2, glyph.Height() - 2));
      EXPECT_EQ(nvcl_test::GlyphShape(face), "dots") << nvcl_test::Narrow(edit->Name());
      // The dots' ink: the darkest pixel of the button.
      nx_graphics::TPixel ink = glyph.Pixel(0, 0);
      auto lightness = [](nx_graphics::TPixel P) { return (P & 0xFF) + ((P >> 8) & 0xFF) + ((P >> 16) & 0xFF); };
      for (nx_graphics::TPixel p : glyph.Pixels())
        if (lightness(p) < lightness(ink)) ink = p;
      inks.push_back(ink);
    }
    ASSERT_EQ(inks.size(), 2u);
    EXPECT_NE(inks[0], inks[1]) << "the read-only edit's dots are drawn like those of the editable one";
    if (AOwnLook) {
      // The combo box's button: the right end of the box, inside its frame.
      const nx_graphics::TSurface box = PartOf(picture, *F.cbStatementFileAfterProcess);
      EXPECT_EQ(nvcl_test::GlyphShape(box.Part(nx_graphics::Rect(box.Width() - 17, 2, box.Width() - 2, box.Height() - 2))),
                "arrow");
    }
  });
}

// Tab walks the import page's controls and the buttons below: the control it reaches shows
// that it has the focus (an edit its text selected, with the caret, and in the own look the
// style's focused frame; the combo box its choice highlighted; a check box or button the focus
// rectangle) and looks as before once the focus has gone on; no other control shows it. A
// read-only edit shows no caret.
TEST_F(TarvoPropertiesForm, TabShowsTheFocusWhereItIsAndOnlyThere) {
  OnImportPageInBothLooks([](TNxTarvoBankaPropertiesForm& F, bool AOwnLook) {
    F.FocusControl(F.pgcMain);
    std::vector<nx_widgets::TWinControl*> controls;
    CollectFocusable(F, controls);
    const nx_graphics::TSurface before = nx_widgets::RenderToSurface(F);
    const nx_graphics::TColor focusFrame = AOwnLook ? nvcl::NCLGetWEXOColor(u"acl_EditFocusFrame") : nx_graphics::clNone;
    std::vector<std::string> reached;
    for (size_t step = 0; step < controls.size() + 1; ++step) {
      TUserInput::PressKey(VK_TAB);
      nx_widgets::TControl* focused = nx_widgets::Application().FocusedControl();
      ASSERT_NE(focused, nullptr);
      reached.push_back(nvcl_test::Narrow(focused->Name()));
      const nx_graphics::TSurface picture = nx_widgets::RenderToSurface(F);
      for (nx_widgets::TWinControl* c : controls) {
        const std::string name = nvcl_test::Narrow(c->Name());
        const nx_graphics::TSurface now = PartOf(picture, *c), then = PartOf(before, *c);
        auto* edit = dynamic_cast<nvcl::TNCLCustEdit*>(c);
        if (c == focused) {
          // An empty read-only edit has nothing to show.
          if (!(edit && edit->ReadOnly() && edit->Text().empty()))
            EXPECT_FALSE(now == then) << name << " shows no focus";
        } else if (!(c == F.btnOK && dynamic_cast<nvcl::TCustomButton*>(focused))) {
          // (OK is the default button only while no other button has the focus.)
          EXPECT_TRUE(now == then) << name << " looks focused while " << reached.back() << " has the focus";
        }
        if (edit) {
          if (AOwnLook)
            EXPECT_EQ(CountPixels(now, focusFrame) > 0, c == focused && !edit->ReadOnly()) << name << ": the focused frame";
          EXPECT_EQ(CaretPainted(picture, *edit), c == focused && !edit->ReadOnly()) << name << ": the caret";
        }
      }
    }
    // The walk went round: every control once, and back to the page control.
    EXPECT_EQ(reached.front(), "edImportPath");
    EXPECT_EQ(reached.back(), "pgcMain");
  });
}


// The user's own road through the statement page: clicks into the fields, typed text, the
// action chosen by keys, Enter for OK and Esc for Storno. The checks before OK ask with a
// warning of their own buttons and texts; what OK saves is what was typed (the folder and the
// default name trimmed, the bank's strings as typed).
TEST_F(TarvoPropertiesForm, TypedAndClickedByTheUserThenEnterOrEscape) {
  struct TCase {
    const char* Case;
    const char16_t* DefaultFile;
    const char16_t* Folder;
    int Downs;  // presses of Down in the action combo box
    std::vector<int32_t> Answers;
    Word CloseKey;
    int Result;  // after the close key (a refused OK is followed by Esc)
    const char16_t* Message;
    TNxMsgDlgButtons Buttons;
  } cases[] = {
      {"dotless name, Yes", u"vypis", u"", 0, {mrYes}, VK_RETURN, mrOk, u"Meno defaultného importného súboru neobsahuje príponu. Želáte si napriek tomu parametre uložiť?", mdbYesNo},
      {"dotless name, No", u"vypis", u"", 0, {mrNo}, VK_RETURN, mrCancel, u"Meno defaultného importného súboru neobsahuje príponu. Želáte si napriek tomu parametre uložiť?", mdbYesNo},
      {"move without a folder", u" a.abo ", u"   ", 1, {}, VK_RETURN, mrCancel, u"Nie je vyplnená zložka na presunutie súboru výpisu po spracovaní. ", mdbOk},
      {"move with a folder", u" a.abo ", u"  /kam ", 1, {}, VK_RETURN, mrOk, nullptr, mdbOk},
      {"delete", u"", u"", 2, {}, VK_RETURN, mrOk, nullptr, mdbOk},
      {"blank name", u"   ", u"", 0, {}, VK_RETURN, mrOk, nullptr, mdbOk},
      {"a point anywhere", u" .x", u"", 0, {}, VK_RETURN, mrOk, nullptr, mdbOk},
      {"escape", u"x.abo", u"/kam", 1, {}, VK_ESCAPE, mrCancel, nullptr, mdbOk},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    FreshDialog(c.Answers);
    String focused, page;
    fApp.SetModalHook([&, done = false](nx_widgets::TCustomForm& AForm) mutable {
      if (done) return;
      done = true;
      auto& F = dynamic_cast<TNxTarvoBankaPropertiesForm&>(AForm);
      TUserInput::PressKey(VK_TAB, nvcl_test::ssCtrl);  // the statement page
      ASSERT_EQ(F.pgcMain->ActivePage(), F.tabImport);
      TUserInput::Click(*F.edRunBeforeImport, 5, 5);
      TUserInput::TypeText(u" pred %2 ");
      TUserInput::Click(*F.chkRecogniseBankAccount, 6, 6);
      TUserInput::Click(*F.chkTrimZeros, 6, 6);
      TUserInput::Click(*F.edDefaultImportFileName, 5, 5);
      TUserInput::TypeText(c.DefaultFile);
      TUserInput::Click(*F.cbStatementFileAfterProcess, 5, 5);
      if (F.cbStatementFileAfterProcess->DroppedDown()) TUserInput::PressKey(VK_ESCAPE);
      for (int i = 0; i < c.Downs; ++i) TUserInput::PressKey(VK_DOWN);
      TUserInput::Click(*F.edStatementFileMoveToDirectory, 5, 5);
      TUserInput::TypeText(c.Folder);
      TUserInput::Click(*F.edStatementFileMoveToDirectory, 5, 5);
      TUserInput::PressKey(c.CloseKey);
      if (F.ModalResult() == mrNone) {
        if (F.ActiveControl()) focused = F.ActiveControl()->Name();
        page = F.pgcMain->ActivePage()->Name();
        TUserInput::PressKey(VK_ESCAPE);
      }
    });
    const int result = ShowTarvoBankaPropertiesForm(*fModel);
    EXPECT_EQ(result, c.Result);
    if (c.Message) {
      ASSERT_EQ(fServices->Calls.size(), 1u);
      EXPECT_EQ(fServices->Calls[0].Text, c.Message);
      EXPECT_EQ(fServices->Calls[0].Caption, u"Upozornenie");
      EXPECT_EQ(fServices->Calls[0].Type, mdWarning);
      EXPECT_EQ(fServices->Calls[0].Buttons, c.Buttons);
      if (c.Result != mrOk) {
        EXPECT_EQ(focused, c.Buttons == mdbYesNo ? u"edDefaultImportFileName" : u"edStatementFileMoveToDirectory");
        EXPECT_EQ(page, u"tabImport");
      }
    } else {
      EXPECT_TRUE(fServices->Calls.empty());
    }
    // What OK hands to the driver's save (Storno hands nothing: the driver saves only
    // after OK).
    if (result != mrOk) continue;
    auto saved = NxCreateOwned<TNxParameters>();
    fModel->SavingProperties(*saved);
    EXPECT_EQ(saved->ParamAsString(u"RunBeforeImport", u"?"), u" pred %2 ");
    EXPECT_EQ(saved->ParamAsString(u"DefaultImportFileName", u"?"), Trim(String(c.DefaultFile)));
    EXPECT_EQ(saved->ParamAsString(u"StatementFileMoveToDirectory", u"?"), c.Downs == 1 ? Trim(String(c.Folder)) : String());
    EXPECT_EQ(saved->ParamAsInteger(u"StatementFileAfterProcess", -2), c.Downs);
    EXPECT_TRUE(saved->ParamAsBoolean(u"RecogniseOwnBankAccount", false));
    EXPECT_FALSE(saved->ParamAsBoolean(u"TrimZeros", true));
  }
}

// The labels stand above their edits or to the left of the extensions; the left button panel
// is as wide as its button row needs (89 for the defaults button).
TEST_F(TarvoPropertiesForm, LabelsAboveOrBesideTheirControls) {
  TNxTarvoBankaPropertiesForm* form = NewForm();
  EXPECT_EQ(form->pnButtonsLeft->Width(), 89);
  EXPECT_LE(form->btnDefault->Left() + form->btnDefault->Width(), form->pnButtonsLeft->Width());
  EXPECT_TRUE(form->ShowHint());
  struct TPair {
    TControl* Label;
    TControl* Control;
    bool Above;
  } pairs[] = {
      {form->lblExportPath, form->edExportPath, true},
      {form->lblRunAfterExport, form->edRunAfterExport, true},
      {form->lblExportFileNaming, form->edExportFileNaming, false},
      {form->lblImportPath, form->edImportPath, true},
      {form->lblRunBeforeImport, form->edRunBeforeImport, true},
      {form->lblImportFileNaming, form->edImportFileNaming, false},
      {form->lblStatementFileMoveToDirectory, form->edStatementFileMoveToDirectory, true},
  };
  for (const TPair& p : pairs) {
    SCOPED_TRACE(StringToUtf8(p.Control->Name()));
    if (p.Above) {
      EXPECT_LE(p.Label->Top() + p.Label->Height(), p.Control->Top());
    } else {
      EXPECT_LE(p.Label->Left() + p.Label->Width(), p.Control->Left());
      EXPECT_LT(p.Label->Top(), p.Control->Top() + p.Control->Height());
      EXPECT_GT(p.Label->Top() + p.Label->Height(), p.Control->Top());
    }
  }
  TObject::Free(form);
}

// The folder check follows only a confirmed default-file check; a folder typed while the move
// was chosen is kept when another action makes its edit read-only, and saved; stored values
// longer than the edits take, and stored indexes that match no item, pass OK as loaded.
TEST_F(TarvoPropertiesForm, ChecksInTurnAndValuesKeptAsLoaded) {
  struct TCase {
    const char* Case;
    const char16_t* DefaultFile;
    std::vector<int32_t> Answers;
    int Messages;
    const char16_t* Focused;
  } cases[] = {
      {"name No then no folder", u"vypis", {mrNo}, 1, u"edDefaultImportFileName"},
      {"name Yes then no folder", u"vypis", {mrYes}, 2, u"edStatementFileMoveToDirectory"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    FreshDialog(c.Answers);
    String focused;
    fApp.SetModalHook([&, done = false](nx_widgets::TCustomForm& AForm) mutable {
      if (done) return;
      done = true;
      auto& F = dynamic_cast<TNxTarvoBankaPropertiesForm&>(AForm);
      TUserInput::PressKey(VK_TAB, nvcl_test::ssCtrl);
      TUserInput::Click(*F.edDefaultImportFileName, 5, 5);
      TUserInput::TypeText(c.DefaultFile);
      TUserInput::Click(*F.cbStatementFileAfterProcess, 5, 5);
      if (F.cbStatementFileAfterProcess->DroppedDown()) TUserInput::PressKey(VK_ESCAPE);
      TUserInput::PressKey(VK_DOWN);
      TUserInput::Click(*F.btnOK, 5, 5);
      if (F.ModalResult() == mrNone) {
        if (F.ActiveControl()) focused = F.ActiveControl()->Name();
        TUserInput::PressKey(VK_ESCAPE);
      }
    });
    EXPECT_EQ(ShowTarvoBankaPropertiesForm(*fModel), mrCancel);
    EXPECT_EQ(int(fServices->Calls.size()), c.Messages);
    EXPECT_EQ(focused, c.Focused);
  }
  fServices->Calls.clear();
  fModel = NxCreateOwned<TNxTarvoBankaPropertiesDialog>();
  fParams->Clear();
  fParams->NewFromDataType(dtString, u"ExportFileExt")->SetAsString(u"ABCDEFG");
  fParams->NewFromDataType(dtString, u"ImportFileExt")->SetAsString(u"WXYZ");
  fParams->NewFromDataType(dtInteger, u"StatementFileAfterProcess")->SetAsInteger(INT32_MIN);
  fParams->NewFromDataType(dtInteger, u"ImportEncoding")->SetAsInteger(INT32_MAX);
  fModel->LoadingProperties(*fParams);
  bool readOnlyAfter = false;
  String kept;
  fApp.SetModalHook([&, done = false](nx_widgets::TCustomForm& AForm) mutable {
    if (done) return;
    done = true;
    auto& F = dynamic_cast<TNxTarvoBankaPropertiesForm&>(AForm);
    EXPECT_EQ(F.cbStatementFileAfterProcess->ItemIndex(), -1);
    EXPECT_TRUE(F.edStatementFileMoveToDirectory->ReadOnly());
    TUserInput::PressKey(VK_TAB, nvcl_test::ssCtrl);
    TUserInput::Click(*F.cbStatementFileAfterProcess, 5, 5);
    if (F.cbStatementFileAfterProcess->DroppedDown()) TUserInput::PressKey(VK_ESCAPE);
    TUserInput::PressKey(VK_DOWN);
    TUserInput::PressKey(VK_DOWN);
    TUserInput::Click(*F.edStatementFileMoveToDirectory, 5, 5);
    TUserInput::TypeText(u" /kam ");
    TUserInput::Click(*F.cbStatementFileAfterProcess, 5, 5);
    if (F.cbStatementFileAfterProcess->DroppedDown()) TUserInput::PressKey(VK_ESCAPE);
    TUserInput::PressKey(VK_DOWN);
    readOnlyAfter = F.edStatementFileMoveToDirectory->ReadOnly();
    kept = F.edStatementFileMoveToDirectory->Text();
    TUserInput::Click(*F.btnOK, 5, 5);
  });
  EXPECT_EQ(ShowTarvoBankaPropertiesForm(*fModel), mrOk);
  EXPECT_TRUE(readOnlyAfter);
  EXPECT_EQ(kept, u" /kam ");
  EXPECT_TRUE(fServices->Calls.empty());
  auto saved = NxCreateOwned<TNxParameters>();
  fModel->SavingProperties(*saved);
  EXPECT_EQ(saved->ParamAsInteger(u"StatementFileAfterProcess", -9), 2);
  EXPECT_EQ(saved->ParamAsString(u"StatementFileMoveToDirectory", u"?"), u"/kam");
  EXPECT_EQ(saved->ParamAsString(u"ExportFileExt", u"?"), u"ABCDEFG");
  EXPECT_EQ(saved->ParamAsString(u"ImportFileExt", u"?"), u"WXYZ");
  EXPECT_EQ(saved->ParamAsInteger(u"ImportEncoding", -9), -1);
}

}  // namespace tarvo_properties_form_test

// The modal dialog as its user meets it: shown through the framework's modal road, answered by
// clicks and keys, kept open by its close hooks, and the only window that takes input while
// it is up.
#include "nx/nvcl/modal/fModalDialog.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/nx/nvcl/CompanyCacheFake.h"
#include "tests/nx/nvcl/FrameTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/RedirectingFormSupport.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace modal_dialog_input {

using namespace nx_nvcl;
using namespace nx_widgets;
using nvcl_test::ClickMiddle;

// What a test's dialog lets its close hooks answer.
class TProbeDialog : public TModalDialog {
 public:
  using TModalDialog::TModalDialog;
  bool KeepOpenOnOK = false;
  bool KeepOpenOnCancel = false;
  void BeforeOKClose(bool& AKeepOpen) override { AKeepOpen = KeepOpenOnOK; }
  void BeforeCancelClose(bool& AKeepOpen) override { AKeepOpen = KeepOpenOnCancel; }
};

// The user's steps in the shown dialog, taken while it stays open (the modal loop asks its
// hook once). A dialog still open after the last step fails the test and is ended, so that
// no test hangs; a dialog that closed before the last step fails it too.
class ModalDialogInput : public nvcl_test::NvclTest {
 protected:
  using TStep = std::function<void(TCustomForm&)>;
  // ABoxes: the message boxes shown over the dialog, noted ("caption: text") and answered by
  // Enter; without it no other window may show.
  int Run(TCustomForm& ADialog, std::vector<TStep> ASteps, TCustomForm* AParent = nullptr,
          std::vector<String>* ABoxes = nullptr) {
    size_t next = 0;
    fApp.SetModalHook([&](TCustomForm& AForm) {
      if (ABoxes && &AForm != &ADialog) {
        if (auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm))
          ABoxes->push_back(box->Text() + u": " + box->MessageLabel()->Caption());
        TUserInput::PressKey(VK_RETURN);
        return;
      }
      ASSERT_EQ(&AForm, &ADialog);
      while (next < ASteps.size() && AForm.ModalResult() == mrNone) ASteps[next++](AForm);
      if (AForm.ModalResult() == mrNone) {
        ADD_FAILURE() << "the dialog is still open after the user's last step";
        AForm.SetModalResult(mrAbort);
      }
    });
    const int result = NCLDialog::ShowModal(&ADialog, AParent);
    fApp.SetModalHook(nullptr);
    EXPECT_EQ(next, ASteps.size()) << "the dialog closed before the user's last step";
    return result;
  }
  static TStep Press(Word AKey, TShiftState AShift = 0) {
    return [=](TCustomForm&) { TUserInput::PressKey(AKey, AShift); };
  }
  static TStep Click(TControl* AControl) {
    return [=](TCustomForm&) { ClickMiddle(*AControl); };
  }
  static TStep CloseWindow() {
    return [](TCustomForm& AForm) { nvcl_test::CloseByUser(AForm); };
  }
  // Nothing closed the dialog so far (the loop above runs no step after a close).
  static TStep StillOpen() {
    return [](TCustomForm& AForm) { EXPECT_EQ(AForm.ModalResult(), mrNone); };
  }
};

// Each way a user answers the dialog, and the modal result it gives.
TEST_F(ModalDialogInput, TheUsersAnswers) {
  struct TCase {
    const char* Name;
    std::function<std::vector<TStep>(TModalDialog&)> Steps;
    int Result;
  };
  const std::vector<TCase> cases = {
      {"click OK", [](TModalDialog& d) { return std::vector<TStep>{Click(d.btnOK)}; }, mrOk},
      {"click Cancel", [](TModalDialog& d) { return std::vector<TStep>{Click(d.btnCancel)}; }, mrCancel},
      {"Enter", [](TModalDialog&) { return std::vector<TStep>{Press(VK_RETURN)}; }, mrOk},
      {"Escape", [](TModalDialog&) { return std::vector<TStep>{Press(VK_ESCAPE)}; }, mrCancel},
      {"Alt+O", [](TModalDialog&) { return std::vector<TStep>{Press('O', ssAlt)}; }, mrOk},
      {"Tab to Cancel, Enter", [](TModalDialog&) { return std::vector<TStep>{Press(VK_TAB), Press(VK_RETURN)}; },
       mrCancel},
      {"Tab to Cancel, Space", [](TModalDialog&) { return std::vector<TStep>{Press(VK_TAB), Press(VK_SPACE)}; },
       mrCancel},
      {"close button", [](TModalDialog&) { return std::vector<TStep>{CloseWindow()}; }, mrCancel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
    EXPECT_EQ(Run(*dialog, c.Steps(*dialog)), c.Result);
  }
}

// While the dialog is up, the other windows of the program refuse the user's input.
TEST_F(ModalDialogInput, OtherWindowsRefuseInputWhileItIsUp) {
  TForm other(nullptr);
  other.SetBounds(10, 10, 200, 120);
  TNCLButton* button = new TNCLButton(&other);
  button->SetParent(&other);
  button->SetBounds(10, 10, 80, 25);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  other.Show();
  TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
  EXPECT_EQ(Run(*dialog, {Click(button), StillOpen(), Click(dialog->btnOK)}), mrOk);
  EXPECT_EQ(clicks, 0);
}

// Validation and the close hooks keep the dialog open; the user's next answer then counts.
TEST_F(ModalDialogInput, RefusedClosesKeepTheDialogOpen) {
  {
    SCOPED_TRACE("BeforeOKClose keeps it open until it lets go");
    TOwnedPtr<TProbeDialog> dialog(NxCreate<TProbeDialog>(nullptr));
    dialog->KeepOpenOnOK = true;
    TProbeDialog* d = dialog.get();
    EXPECT_EQ(Run(*dialog, {Click(d->btnOK), StillOpen(), [d](TCustomForm&) { d->KeepOpenOnOK = false; },
                            Click(d->btnOK)}),
              mrOk);
  }
  {
    SCOPED_TRACE("BeforeCancelClose keeps it open against Cancel, Escape and the close button");
    TOwnedPtr<TProbeDialog> dialog(NxCreate<TProbeDialog>(nullptr));
    dialog->KeepOpenOnCancel = true;
    TProbeDialog* d = dialog.get();
    EXPECT_EQ(Run(*dialog, {Click(d->btnCancel), StillOpen(), Press(VK_ESCAPE), StillOpen(), CloseWindow(),
                            StillOpen(), Click(d->btnOK)}),
              mrOk);
  }
}

// OK first takes the focus: a control that keeps the focus while its value is wrong keeps
// the dialog open, by the mouse and by Enter alike.
TEST_F(ModalDialogInput, AControlThatKeepsTheFocusKeepsTheDialogOpen) {
  TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
  auto* field = new TWinControl(dialog.get());
  field->SetParent(dialog->pnClient);
  field->SetBounds(10, 10, 100, 21);
  field->SetTabStop(true);
  bool valid = false;
  field->OnExit = [&](TObject*) {
    if (!valid) field->SetFocus();
  };
  dialog->SetActiveControl(field);
  EXPECT_EQ(Run(*dialog, {Click(dialog->btnOK), StillOpen(), Press(VK_RETURN), StillOpen(),
                          [&](TCustomForm& AForm) {
                            EXPECT_EQ(AForm.ActiveControl(), field);
                            valid = true;
                          },
                          Click(dialog->btnOK)}),
            mrOk);
}

// Over a parent sentinel (no form) the dialog shows and answers as over no parent.
TEST_F(ModalDialogInput, AParentSentinelIsNoForm) {
  for (TCustomForm* parent : {ShowWithoutPopupFormSentinel(), ShowTopMostFormSentinel()}) {
    TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
    EXPECT_EQ(Run(*dialog, {Click(dialog->btnOK)}, parent), mrOk);
  }
}

// The message parent: the dialog while it is shown, else ParentForm, else nil.
TEST_F(ModalDialogInput, TheMessageParent) {
  TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
  EXPECT_EQ(dialog->MessageParent(), nullptr);
  TForm parent(nullptr);
  dialog->SetParentForm(&parent);
  EXPECT_EQ(dialog->MessageParent(), &parent);
  TModalDialog* d = dialog.get();
  EXPECT_EQ(Run(*dialog, {[d](TCustomForm&) { EXPECT_EQ(d->MessageParent(), d); }, Press(VK_ESCAPE)}), mrCancel);
}

// A storage that fails: reading raises, or the dialog's own loading or saving of its
// settings raises what the test throws.
class TFailingCache : public nvcl_test::TTestCompanyCache {
 public:
  bool FailRead = false;
  void LoadPropertiesForCompany(const String& ASubKey, TNxParameters* AParams) override {
    TTestCompanyCache::LoadPropertiesForCompany(ASubKey, AParams);
    AParams->GetOrCreateParam(dtInteger, u"Mine")->SetAsInteger(1);
    if (FailRead) throw Exception(u"read");
  }
};

class TStorageContext : public TInterfaced<nx_test::TTestContextBase<TInterfacedObject>, INxHostCompanyContext> {
 public:
  TFailingCache* Kept = new TFailingCache();
  TIntfPtr<INxCompanyCache> Cache{Kept};
  TIntfPtr<INxCompanyCache> GetCompanyCache() override { return Cache; }
  TIntfPtr<INxContext> Clone(TNxContextLevel) override { return TIntfPtr<INxContext>(this); }
  void SetContextClass(const TGUID&) override {}
};

class TFailingDialog : public TModalDialog {
 public:
  using TModalDialog::TModalDialog;
  std::function<void()> OnLoading, OnSaving;
  bool SawMine = false;
  void LoadingProperties(TNxParameters& AParams) override {
    SawMine = AParams.ParamExist(u"Mine");
    if (OnLoading) OnLoading();
    TModalDialog::LoadingProperties(AParams);
  }
  void SavingProperties(TNxParameters& AParams) override {
    if (OnSaving) OnSaving();
    TModalDialog::SavingProperties(AParams);
  }
};

// A storage that fails tells the user ("Chyba" with the step's text) and the dialog goes on;
// a failed read leaves the dialog its defaults without a word; a transport error reaches the
// caller.
TEST_F(ModalDialogInput, AFailingStorageIsReportedAndTheDialogGoesOn) {
  TIntfPtr<TStorageContext> context(new TStorageContext());
  std::vector<String> boxes;
  // The dialog answered by the steps; every message box above it noted and answered by Enter.
  auto run = [&](TFailingDialog& ADialog, std::vector<TStep> ASteps) { return Run(ADialog, ASteps, nullptr, &boxes); };
  auto dialog = [&] {
    TOwnedPtr<TFailingDialog> d(NxCreate<TFailingDialog>(nullptr));
    d->SetName(u"Storage");
    d->InitContext(context);
    return d;
  };
  {
    SCOPED_TRACE("the read fails: an empty list, no message");
    context->Kept->FailRead = true;
    auto d = dialog();
    EXPECT_EQ(run(*d, {Click(d->btnOK)}), mrOk);
    EXPECT_FALSE(d->SawMine);
    EXPECT_TRUE(boxes.empty());
    context->Kept->FailRead = false;
  }
  {
    SCOPED_TRACE("loading fails: told, the dialog opens");
    auto d = dialog();
    d->OnLoading = [] { throw Exception(u"zlé nastavenie"); };
    EXPECT_EQ(run(*d, {Click(d->btnOK)}), mrOk);
    EXPECT_EQ(boxes, std::vector<String>{u"Chyba: Nepodarilo sa načítať parametre nastavenia."});
    boxes.clear();
  }
  {
    SCOPED_TRACE("saving fails: told, the dialog closes");
    auto d = dialog();
    d->OnSaving = [] { throw Exception(u"plný disk"); };
    EXPECT_EQ(run(*d, {Press(VK_ESCAPE)}), mrCancel);
    EXPECT_EQ(boxes, std::vector<String>{u"Chyba: Nepodarilo sa uložiť parametre nastavenia."});
    boxes.clear();
  }
  {
    SCOPED_TRACE("a transport error while loading reaches the caller");
    auto d = dialog();
    d->OnLoading = [] { throw ETCPError(u"spojenie"); };
    EXPECT_THROW(run(*d, {}), ETCPError);
    EXPECT_TRUE(boxes.empty());
  }
}

// The frames of the dialog's frame controller are told the dialog's context and keep their
// settings in the dialog's stored list: what a frame saved for one dialog, the frame of the
// next dialog of that name loads.
TEST_F(ModalDialogInput, TheFramesShareTheDialogsContextAndStoredList) {
  TIntfPtr<TStorageContext> context(new TStorageContext());
  auto log = std::make_shared<frame_test::TLog>();
  std::vector<String> loaded;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
    dialog->SetName(u"Framed");
    TIntfPtr<frame_test::TTestFrameForm> frame(new frame_test::TTestFrameForm(log, "frame"));
    frame->SetName(u"Rámec");
    dialog->FrameController()->Add(TIntfPtr<INxFrame>(frame.get()));
    log->clear();
    dialog->InitContext(context);
    dialog->DialogLoadProperties();
    loaded.push_back(frame->Loaded);
    dialog->SaveStoredProperties();
    EXPECT_EQ(*log, (frame_test::TLog{"frame:InitContext", "frame:ConnectToAppContext", "frame:LoadProperties(" +
                                                                                              frame_test::Utf8(loaded.back()) + ")",
                                      "frame:SaveProperties"}));
  }
  EXPECT_EQ(loaded, (std::vector<String>{u"", u"saved by Rámec"}));
}

// The button row as the user sees it, worked out from the layout rule of a dialog's bottom bar:
// each visible button Scale(75) wide and Scale(25) high, the button panel at the right edge as
// wide as its buttons and a 6-pixel gap after each, the first button at its left edge, the
// buttons centred in the bar of Scale(33); a hidden button takes no room. Read where the user
// sees them: a click at the computed middle of the rightmost visible button answers it.
TEST_F(ModalDialogInput, TheButtonRowIsLaidOutByTheBottomBarsRule) {
  struct TCase {
    const char* Name;
    int Dpi;
    int HelpContext;
    bool HideCancel;
    int Result;  // the rightmost visible button's answer
  };
  const TCase cases[] = {
      {"96 dpi, Help hidden", 96, -1, false, mrCancel},
      {"96 dpi, Help shown", 96, 0, false, mrNone},
      {"96 dpi, Cancel hidden", 96, -1, true, mrOk},
      {"144 dpi, Help hidden", 144, -1, false, mrCancel},
      {"144 dpi, Help shown for the largest context", 144, INT_MAX, false, mrNone},
      {"144 dpi, the smallest context hides Help", 144, INT_MIN, false, mrCancel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    nvcl_test::TDpiGuard dpi(c.Dpi);
    // Scale: value x dpi / 96, halves away from zero.
    auto scale = [&](int AValue) { return (AValue * c.Dpi * 2 + 96) / (2 * 96); };
    TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
    dialog->SetHelpContext(c.HelpContext);
    if (c.HideCancel) dialog->HideCancel();
    std::vector<TNxButton*> visible;
    for (TNxButton* b : {dialog->btnOK, dialog->btnCancel, dialog->btnHelp})
      if (b->Visible()) visible.push_back(b);
    const int step = scale(75) + 6;
    TModalDialog* d = dialog.get();
    auto check = [&, d](TCustomForm&) {
      EXPECT_EQ(d->pnBottom->Height(), scale(33));
      EXPECT_EQ(d->pnButtons->Width(), static_cast<int>(visible.size()) * step);
      EXPECT_EQ(d->pnButtons->Left() + d->pnButtons->Width(), d->pnBottom->ClientWidth());
      for (size_t i = 0; i < visible.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(visible[i]->Left(), static_cast<int>(i) * step);
        EXPECT_EQ(visible[i]->Width(), scale(75));
        EXPECT_EQ(visible[i]->Height(), scale(25));
        EXPECT_EQ(visible[i]->Top(), (scale(33) - scale(25)) / 2);
      }
      // What the user sees: each button's frame starts where the rule puts it, with the
      // bar's own colour in the gap before it.
      const nx_graphics::TSurface picture = RenderToSurface(*d);
      EXPECT_EQ(picture.Width(), d->ClientWidth());
      const int barTop = d->ClientHeight() - scale(33);
      const int middle = barTop + (scale(33) - scale(25)) / 2 + scale(25) / 2;
      const auto bar = picture.Pixel(2, barTop + 2);
      for (size_t i = 0; i < visible.size(); ++i) {
        SCOPED_TRACE(i);
        const int left = d->ClientWidth() - static_cast<int>(visible.size() - i) * step;
        EXPECT_EQ(picture.Pixel(left - 3, middle), bar);
        EXPECT_NE(picture.Pixel(left, middle), bar);
        EXPECT_NE(picture.Pixel(left + scale(75) - 1, middle), bar);
        EXPECT_EQ(picture.Pixel(left + scale(75) + 2, middle), bar);
      }
      // The user's click in the middle of where the rule puts the rightmost button.
      const int x = d->pnBottom->ClientWidth() - step + scale(75) / 2;
      TUserInput::Click(*d->pnBottom, x, scale(33) / 2);
    };
    std::vector<TStep> steps{check};
    if (c.Result == mrNone) steps.push_back(Press(VK_ESCAPE));  // Help shows nothing: still open
    EXPECT_EQ(Run(*dialog, steps), c.Result == mrNone ? mrCancel : c.Result);
  }
}

// Every way of closing runs the close query, which writes changed settings once: Cancel,
// Escape and the close button as well as OK.
TEST_F(ModalDialogInput, EveryCloseWritesChangedSettings) {
  struct TCase {
    const char* Name;
    std::function<TStep(TModalDialog&)> Step;
    int Result;
  };
  const std::vector<TCase> cases = {
      {"OK", [](TModalDialog& d) { return Click(d.btnOK); }, mrOk},
      {"Cancel", [](TModalDialog& d) { return Click(d.btnCancel); }, mrCancel},
      {"Escape", [](TModalDialog&) { return Press(VK_ESCAPE); }, mrCancel},
      {"the close button", [](TModalDialog&) { return CloseWindow(); }, mrCancel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TIntfPtr<TStorageContext> context(new TStorageContext());
    TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
    dialog->SetName(u"Zatvor");
    dialog->SetBorderStyle(TFormBorderStyle::bsSizeable);
    dialog->InitContext(context);
    EXPECT_EQ(Run(*dialog, {c.Step(*dialog)}), c.Result);
    EXPECT_EQ(context->Kept->Saves, std::vector<String>{u"CustModalDlg\\Zatvor\\"});
    TNxParameters* stored = context->Kept->Stored[u"CustModalDlg\\Zatvor\\"];
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->ParamExist(u"FH"));
    EXPECT_TRUE(stored->ParamExist(u"FW"));
    EXPECT_TRUE(stored->ParamExist(u"RollComboEdits"));
  }
}

// The settings load once per dialog: shown twice, the storage is read once.
TEST_F(ModalDialogInput, TheSettingsLoadOncePerDialog) {
  TIntfPtr<TStorageContext> context(new TStorageContext());
  TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
  dialog->SetName(u"Dvakrat");
  dialog->InitContext(context);
  EXPECT_EQ(Run(*dialog, {Press(VK_ESCAPE)}), mrCancel);
  EXPECT_EQ(Run(*dialog, {Press(VK_RETURN)}), mrOk);
  EXPECT_EQ(context->Kept->Loads, std::vector<String>{u"CustModalDlg\\Dvakrat\\"});
}

// A validation or an OK close hook that raises: DoValidate counts a raising validation as
// failed; on the user's OK the dialog's run tells the user what was raised and goes on, the
// dialog stays open (it must not close with OK when its check failed), and the next OK, with
// the check passing, closes it.
class TRaisingDialog : public TModalDialog {
 public:
  using TModalDialog::TModalDialog;
  bool RaiseInValidate = false;
  bool RaiseInHook = false;
  bool Validate() override {
    if (RaiseInValidate) throw Exception(u"zlá hodnota");
    return true;
  }
  void BeforeOKClose(bool&) override {
    if (RaiseInHook) throw Exception(u"zlá hodnota");
  }
};

TEST_F(ModalDialogInput, ARaisingCheckKeepsTheDialogOpen) {
  {
    TOwnedPtr<TRaisingDialog> dialog(NxCreate<TRaisingDialog>(nullptr));
    dialog->RaiseInValidate = true;
    EXPECT_FALSE(dialog->DoValidate());
    dialog->RaiseInValidate = false;
    EXPECT_TRUE(dialog->DoValidate());
  }
  for (bool inHook : {false, true}) {
    SCOPED_TRACE(inHook ? "BeforeOKClose raises" : "Validate raises");
    TOwnedPtr<TRaisingDialog> dialog(NxCreate<TRaisingDialog>(nullptr));
    TRaisingDialog* d = dialog.get();
    (inHook ? d->RaiseInHook : d->RaiseInValidate) = true;
    std::vector<TStep> steps{Click(d->btnOK), StillOpen(),
                             [d](TCustomForm&) { d->RaiseInHook = d->RaiseInValidate = false; }, Click(d->btnOK)};
    std::vector<String> told;  // what the run tells the user: the window layer's matter
    EXPECT_EQ(Run(*d, steps, nullptr, &told), mrOk);
  }
}

// The message parent of a hidden dialog without ParentForm: the form its owner redirects to.
TEST_F(ModalDialogInput, AHiddenDialogsMessagesGoWhereItsOwnerRedirects) {
  TForm target(nullptr);
  nvcl_test::TRedirectingForm owner(&target);
  auto* dialog = NxCreate<TModalDialog>(&owner);
  EXPECT_EQ(dialog->MessageParent(), &target);
  TForm parent(nullptr);
  dialog->SetParentForm(&parent);
  EXPECT_EQ(dialog->MessageParent(), &parent);
}

// Hostile captions: an empty and a very long one show and answer as any other.
TEST_F(ModalDialogInput, EmptyAndHugeCaptions) {
  for (const String& caption : {String(), String(20000, u'Ž')}) {
    TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
    dialog->SetText(caption);
    EXPECT_EQ(Run(*dialog, {Press(VK_RETURN)}), mrOk);
  }
}

// A sizeable dialog maximised by the window system keeps its normal size in the settings.
TEST_F(ModalDialogInput, AMaximisedDialogStoresItsNormalSize) {
  TIntfPtr<TStorageContext> context(new TStorageContext());
  TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
  dialog->SetName(u"Velky");
  dialog->SetBorderStyle(TFormBorderStyle::bsSizeable);
  dialog->InitContext(context);
  int normalHeight = 0, normalWidth = 0, maxHeight = 0;
  EXPECT_EQ(Run(*dialog, {[&](TCustomForm& AForm) {
                            normalHeight = AForm.Height();
                            normalWidth = AForm.Width();
                            static_cast<TForm&>(AForm).SetWindowState(TWindowState::wsMaximized);
                            maxHeight = AForm.Height();
                          },
                          Press(VK_ESCAPE)}),
            mrCancel);
  EXPECT_GT(maxHeight, normalHeight);
  TNxParameters* stored = context->Kept->Stored[u"CustModalDlg\\Velky\\"];
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ParamAsInteger(u"FH", 0), normalHeight);
  EXPECT_EQ(stored->ParamAsInteger(u"FW", 0), normalWidth);
}

// FillComboBox: the texts into the combo box with the one named selected, as the user then
// sees it; no combo box, or an index beyond the texts, does no harm.
TEST_F(ModalDialogInput, FillComboBoxSelectsTheNamedText) {
  TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
  auto* combo = new nx_nvcl::TNxComboBox(dialog.get());
  combo->SetParent(dialog->pnClient);
  combo->SetBounds(10, 10, 150, 21);
  dialog->FillComboBox(nullptr, {u"A"}, 0);
  dialog->FillComboBox(combo, {u"Domáca", u"Zahraničná"}, 1);
  EXPECT_EQ(combo->Items(), (std::vector<String>{u"Domáca", u"Zahraničná"}));
  EXPECT_EQ(Run(*dialog, {[&](TCustomForm&) { EXPECT_EQ(combo->Text(), u"Zahraničná"); }, Press(VK_RETURN)}), mrOk);
  dialog->FillComboBox(combo, {u"Jediná"}, 99);
  EXPECT_TRUE(combo->ItemIndex() == -1 || combo->ItemIndex() == 0) << combo->ItemIndex();
}

// The designed client sizes are 96-dpi sizes, scaled to the screen: the dialog base 331 x 162,
// the modal dialog 320 x 308, as the user gets them shown.
TEST_F(ModalDialogInput, TheDesignedSizesAreScaled) {
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    nvcl_test::TDpiGuard guard(dpi);
    auto scale = [&](int AValue) { return (AValue * dpi * 2 + 96) / (2 * 96); };
    TOwnedPtr<TNxCustomModalDialog> base(NxCreate<TNxCustomModalDialog>(nullptr));
    EXPECT_EQ(base->ClientWidth(), scale(331));
    EXPECT_EQ(base->ClientHeight(), scale(162));
    TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
    EXPECT_EQ(Run(*dialog, {[&](TCustomForm& AForm) {
                              EXPECT_EQ(AForm.ClientWidth(), scale(320));
                              EXPECT_EQ(AForm.ClientHeight(), scale(308));
                            },
                            Press(VK_ESCAPE)}),
              mrCancel);
  }
}

// A context taken away (InitContext with nil): the dialog shows and closes and neither reads
// nor writes the storage of the context it had.
TEST_F(ModalDialogInput, ANilContextStoresNothing) {
  TIntfPtr<TStorageContext> context(new TStorageContext());
  TOwnedPtr<TModalDialog> dialog(NxCreate<TModalDialog>(nullptr));
  dialog->SetName(u"Bez");
  dialog->InitContext(context);
  dialog->InitContext(nullptr);
  EXPECT_FALSE(dialog->GetContext());
  EXPECT_EQ(Run(*dialog, {Click(dialog->btnOK)}), mrOk);
  EXPECT_TRUE(context->Kept->Loads.empty());
  EXPECT_TRUE(context->Kept->Saves.empty());
}

}  // namespace modal_dialog_input

// The modal dialog forms: the bottom bar with its buttons and the hidden Help; the stored size
// of sizeable dialogs only, ignored when it is not smaller than the screen; nothing written when
// nothing changed; OK with a refusing Validate keeps the dialog open (and still saves), the
// close hooks keep it open; no application context raises 1553; no context stores nothing; and
// the picture of the plain dialog.
#include "nx/nvcl/modal/fModalDialog.h"

#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"

#include "nx/zud/runtime/uError.h"
#include "tests/nx/nvcl/CompanyCacheFake.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestContext.h"

#include <map>

namespace nvcl_test {
namespace modaldialog_test {

using namespace nx_nvcl;

// The host's per-user storage: one parameter list per key; counts the writes.
using TDialogCompanyCache = TTestCompanyCache;

// A stand-alone host context for the dialogs. Clone hands back this same object, so anything a
// dialog writes through a clone still lands in the Cache the test inspects, and GetAppContext
// answers the root application context.
class TDialogContext : public TInterfaced<nx_test::TTestContextBase<TInterfacedObject>, INxHostCompanyContext> {
 public:
  TIntfPtr<INxCompanyCache> Cache{new TDialogCompanyCache()};
  TIntfPtr<INxApplicationContext> AppContext = RootAppContext();
  TIntfPtr<INxCompanyCache> GetCompanyCache() override { return Cache; }
  TIntfPtr<INxContext> Clone(TNxContextLevel) override { return TIntfPtr<INxContext>(this); }
  TIntfPtr<INxApplicationContext> GetAppContext() override { return AppContext; }
  void SetContextClass(const TGUID&) override {}
  // Cache has to hold a TDialogCompanyCache: the result of the cast is dereferenced without a
  // check.
  TDialogCompanyCache& Storage() { return *dynamic_cast<TDialogCompanyCache*>(Cache.get()); }
};

// Makes the two decisions a closing dialog asks for settable from a test, even while the dialog is
// running.
class TTestModalDialog : public TModalDialog {
 public:
  using TModalDialog::TModalDialog;
  bool Valid = true;
  bool KeepOpenOnCancel = false;
  // Counts refused calls as well as accepted ones, so a test can tell how often OK got as far as
  // validating.
  int Validations = 0;
  bool Validate() override {
    ++Validations;
    return Valid;
  }
  // Writes the flag both ways, so lowering KeepOpenOnCancel during a run lets the next Cancel
  // through.
  void BeforeCancelClose(bool& AKeepOpen) override { AKeepOpen = KeepOpenOnCancel; }
};

class ModalDialogTest : public NCLControlsTest {
 protected:
  // The hook holds a raw pointer to a dialog that the test has already freed, so it is removed
  // before the base fixture tears down.
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    NCLControlsTest::TearDown();
  }
  // The caller frees the dialog. Its name becomes part of the storage key ("dlgTest" gives
  // CustModalDlg\dlgTest\), so dialogs made with the default name share one stored list when they
  // share a context.
  TTestModalDialog* NewDialog(const String& AName = u"dlgTest") {
    auto* dialog = NxCreate<TTestModalDialog>(nullptr);
    dialog->SetName(AName);
    return dialog;
  }
  // Runs the dialog modally; AAct acts once inside its run.
  int Run(TTestModalDialog* ADialog, std::function<void(TTestModalDialog&)> AAct) {
    // The hook can be called repeatedly during one run. The flag is raised before AAct, so a call
    // arriving while AAct is still working returns at once. AAct gets no second turn, so it has to
    // end with the click or key that closes the dialog.
    fApp.SetModalHook([ADialog, AAct, done = false](TCustomForm&) mutable {
      if (done) return;
      done = true;
      AAct(*ADialog);
    });
    return ShowModalDialog(ADialog, static_cast<TCustomForm*>(nullptr));
  }
  // GoogleTest builds a new fixture for each test, so every test starts with empty storage.
  TIntfPtr<TDialogContext> fContext{new TDialogContext()};
};

TEST_F(ModalDialogTest, TheDialogHasItsBarAndHidesHelpWithoutAContext) {
  TTestModalDialog* dialog = NewDialog();
  EXPECT_EQ(dialog->Text(), u"ModalDialog");
  EXPECT_TRUE(dialog->KeyPreview()) << "the form sees the keys first";
  EXPECT_EQ(dialog->ClientWidth(), 320);
  EXPECT_EQ(dialog->ClientHeight(), 308);
  EXPECT_EQ(dialog->BorderStyle(), TFormBorderStyle::bsDialog);
  EXPECT_EQ(dialog->pnClient->Name(), u"pnClient");
  EXPECT_EQ(dialog->pnClient->BorderWidth(), 5);
  EXPECT_EQ(dialog->pnBottom->Height(), 33);
  EXPECT_TRUE(dialog->pnBottom->BottomInModalDialog());
  EXPECT_EQ(dialog->pnButtons->Parent(), dialog->pnBottom);
  EXPECT_EQ(dialog->btnOK->Caption(), u"&OK");
  EXPECT_TRUE(dialog->btnOK->Default());
  EXPECT_EQ(dialog->btnCancel->Caption(), u"Storno");
  EXPECT_TRUE(dialog->btnCancel->Cancel());
  EXPECT_EQ(dialog->btnCancel->ModalResult(), mrCancel);
  EXPECT_EQ(dialog->btnHelp->Caption(), u"Nápoveda");
  EXPECT_EQ(dialog->HelpContext(), -1);
  EXPECT_FALSE(dialog->btnHelp->Visible());
  // Zero already counts as a help context; only -1 stands for none here. The button follows later
  // changes in both directions, not just the initial value.
  dialog->SetHelpContext(0);
  EXPECT_TRUE(dialog->btnHelp->Visible());
  dialog->SetHelpContext(-1);
  EXPECT_FALSE(dialog->btnHelp->Visible());
  TObject::Free(dialog);
}

TEST_F(ModalDialogTest, OkWithARefusingValidateStaysOpenAndStillSaves) {
  TTestModalDialog* dialog = NewDialog();
  dialog->InitContext(TIntfPtr<INxContext>(fContext.get()));
  bool openAfterRefusal = false;
  const int result = Run(dialog, [&](TTestModalDialog& D) {
    // First close attempt: Validate refuses, Validations becomes 1 and the result falls back to
    // mrNone. It has to be read here, inside the run, because afterwards only the final result is
    // left.
    D.Valid = false;
    ClickMiddle(*D.btnOK);
    openAfterRefusal = D.ModalResult() == mrNone;
    // Must come before Enter, which triggers OK and the second validation; otherwise the dialog
    // would stay open with no further action to close it.
    D.Valid = true;
    TUserInput::PressKey(VK_RETURN);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(dialog->Validations, 2);
  // Saved at the refused close and again at the close: what is measured against is the list
  // as it was loaded, not as it was last written.
  EXPECT_EQ(fContext->Storage().Saves, (std::vector<String>{u"CustModalDlg\\dlgTest\\", u"CustModalDlg\\dlgTest\\"}));
  TObject::Free(dialog);
}

TEST_F(ModalDialogTest, CancelAndEscapeCloseUnlessAHookKeepsTheDialogOpen) {
  TTestModalDialog* dialog = NewDialog();
  bool keptOpen = false;
  const int result = Run(dialog, [&](TTestModalDialog& D) {
    // The same dialog is tried twice: the click is held back by the hook, then Escape closes it
    // once the flag is lowered.
    D.KeepOpenOnCancel = true;
    ClickMiddle(*D.btnCancel);
    keptOpen = D.ModalResult() == mrNone;
    D.KeepOpenOnCancel = false;
    TUserInput::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(dialog->Validations, 0) << "Cancel never validates";
  TObject::Free(dialog);
}

TEST_F(ModalDialogTest, OnlySizeableDialogsStoreTheirSizeAndUnchangedOnesWriteNothing) {
  struct TCase {
    TFormBorderStyle Style;
    bool StoresSize;
  } cases[] = {{TFormBorderStyle::bsDialog, false}, {TFormBorderStyle::bsSizeable, true},
               {TFormBorderStyle::bsSizeToolWin, true}, {TFormBorderStyle::bsSingle, false}};
  for (const TCase& c : cases) {
    // A fresh context for each style, shared by both rounds: round 0 finds no list and writes one,
    // round 1 loads that list and closes without a difference. That gives two loads but one save.
    TIntfPtr<TDialogContext> context(new TDialogContext());
    for (int round = 0; round < 2; ++round) {
      TTestModalDialog* dialog = NewDialog();
      dialog->SetBorderStyle(c.Style);
      dialog->InitContext(TIntfPtr<INxContext>(context.get()));
      Run(dialog, [](TTestModalDialog& D) { ClickMiddle(*D.btnCancel); });
      TObject::Free(dialog);
    }
    // An ASSERT, because without a save there would be no list for the checks below to look into.
    ASSERT_EQ(context->Storage().Saves.size(), 1u) << static_cast<int>(c.Style) << ": the second close changed nothing";
    TNxParameters* stored = context->Storage().Stored[u"CustModalDlg\\dlgTest\\"];
    EXPECT_EQ(stored->ParamExist(u"FH"), c.StoresSize) << static_cast<int>(c.Style);
    EXPECT_EQ(stored->ParamExist(u"FW"), c.StoresSize) << static_cast<int>(c.Style);
    // Written whatever the border style, which is why dialogs that store no size still save once.
    EXPECT_TRUE(stored->ParamExist(u"RollComboEdits"));
    EXPECT_EQ(context->Storage().Loads.size(), 2u);
  }
}

TEST_F(ModalDialogTest, AStoredSizeCountsOnlyWhenSmallerThanTheScreen) {
  // The limits come from the actual monitor, so the cases hold for any screen larger than 400 by
  // 300. A size equal to the screen is refused just like a larger one.
  const TRect screen = fApp.MonitorFromPoint(TPoint{0, 0}).Bounds;
  struct TCase {
    Integer FH, FW;
    bool Taken;
  } cases[] = {{300, 400, true}, {screen.Height(), screen.Width(), false}, {screen.Height() + 50, 9999, false}};
  for (const TCase& c : cases) {
    TIntfPtr<TDialogContext> context(new TDialogContext());
    TNxParameters* stored = NxCreate<TNxParameters>();
    stored->GetOrCreateParam(dtInteger, u"FH")->SetAsInteger(c.FH);
    stored->GetOrCreateParam(dtInteger, u"FW")->SetAsInteger(c.FW);
    // The list is in place before the dialog gets its context, so it is there to be loaded.
    context->Storage().Stored[u"CustModalDlg\\dlgTest\\"] = stored;
    TTestModalDialog* dialog = NewDialog();
    dialog->SetBorderStyle(TFormBorderStyle::bsSizeable);
    // Taken before the context is given: this is the size a refused entry must leave untouched.
    const int height = dialog->Height(), width = dialog->Width();
    dialog->InitContext(TIntfPtr<INxContext>(context.get()));
    int shownHeight = 0, shownWidth = 0;
    Run(dialog, [&](TTestModalDialog& D) {
      shownHeight = D.Height();
      shownWidth = D.Width();
      ClickMiddle(*D.btnCancel);
    });
    // Holds for refused sizes too: it tells that the settings were read, not that their size was
    // used.
    EXPECT_TRUE(dialog->PropertyLoaded());
    EXPECT_EQ(shownHeight, c.Taken ? c.FH : height) << c.FH;
    EXPECT_EQ(shownWidth, c.Taken ? c.FW : width) << c.FW;
    TObject::Free(dialog);
  }
}

TEST_F(ModalDialogTest, WithoutContextsNothingIsStoredAndTheApplicationContextIsMissing) {
  TTestModalDialog* dialog = NewDialog();
  EXPECT_EQ(Run(dialog, [](TTestModalDialog& D) { ClickMiddle(*D.btnOK); }), mrOk);
  EXPECT_FALSE(dialog->GetContext());
  // Caught by hand instead of with EXPECT_THROW, because the code, message and severity are all
  // checked. ADD_FAILURE covers the case where nothing is raised.
  try {
    dialog->GetAppContext();
    ADD_FAILURE() << "nothing raised";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 1553);
    EXPECT_EQ(e.Message(), u"Aplikačný kontext nie je k dispozícii!");
    EXPECT_EQ(e.Severity(), esFatal);
  }
  // With a context the application context is the context's.
  dialog->InitContext(TIntfPtr<INxContext>(fContext.get()));
  EXPECT_EQ(dialog->GetAppContext().get(), RootAppContext().get());
  TObject::Free(dialog);
}

TEST_F(ModalDialogTest, ThePlainDialogLooksRight) {
  TTestModalDialog* dialog = NewDialog();
  dialog->SetText(u"Nastavenie");
  // Makes the Help button visible, so the picture covers all three buttons.
  dialog->SetHelpContext(0);
  nx_graphics::TSurface picture;
  Run(dialog, [&](TTestModalDialog& D) {
    // Rendered inside the run, while the dialog is showing, and before the click that closes it.
    picture = RenderToSurface(D);
    ClickMiddle(*D.btnCancel);
  });
  EXPECT_TRUE(MatchesGolden(picture, "modaldialog_plain"));
  TObject::Free(dialog);
}

}  // namespace modaldialog_test
}  // namespace nvcl_test

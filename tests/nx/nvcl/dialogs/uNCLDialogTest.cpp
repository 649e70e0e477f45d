// The modal road: the veil over the parent only inside the modal run and only with the client
// setting on; a single border turned into a dialog frame and put back; the parent sentinels
// giving top-most and owner-less dialogs without a parent; a screen-centre dialog placed in the
// work area of its parent's monitor; the wait windows paused around the run; the profiler's
// section; a call from a worker thread answered on the main thread; the non-interactive refusal
// with the form's caption and class, before anything is touched; the parent form of a control.
#include "nx/nvcl/dialogs/uNCLDialog.h"

#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/os/Threads.h"
#include "tests/nx/nvcl/LinesLogTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/RedirectingFormSupport.h"
#include "tests/nx/nvcl/VeilTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/RecordingProfiler.h"

#include <atomic>
#include <thread>

namespace nvcl_test {
namespace ncldialog_test {

using namespace nx_nvcl;

// The log is a public list so that a test's modal hook can push its own entry between "break" and
// "unbreak". One vector then shows the order of the pause, the modal run and the resume.
class TDialogPauseLog : public TInterfaced<TInterfacedObject, INxWaitWinPause> {
 public:
  void Break() override { Log.push_back("break"); }
  void UnBreak() override { Log.push_back("unbreak"); }
  std::vector<std::string> Log;
};

// A dialog that takes the sentinels' flags.
class TfrmX : public TNxIntfControl<TNCLForm, INxShowTopMostForm, INxShowWithoutPopupForm> {
 public:
  // Caption and class name both appear in the refusal text that the non-interactive test compares
  // letter by letter, so a change to either must be made there too.
  TfrmX() : TNxIntfControl(nullptr) { SetText(u"Vlastnosti"); }
  bool GetTopMostForm() override { return TopMost; }
  void SetTopMostForm(bool AValue) override { TopMost = AValue; }
  bool GetWithoutPopupForm() override { return WithoutPopup; }
  void SetWithoutPopupForm(bool AValue) override { WithoutPopup = AValue; }
  // Public, so that a test can preset each flag to the opposite of what it expects and thereby
  // prove that the modal run wrote it.
  bool TopMost = false, WithoutPopup = false;
};

// Where the dialog stands during its modal run, shown over AParent with its position mode.
TRect PlaceDuringTheRun(TApplication& AApp, TCustomForm& ADialog, TCustomForm* AParent, const TRect& ABounds,
                        TPosition APosition) {
  ADialog.SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
  ADialog.SetPosition(APosition);
  TRect during;
  // The bounds are read inside the hook because only there is the dialog placed and still open.
  // The hook refers to a local of this function and stays installed afterwards, so a later modal
  // run needs a hook of its own, and the fixtures clear it in TearDown.
  AApp.SetModalHook([&](TCustomForm& AForm) {
    during = AForm.BoundsRect();
    AForm.SetModalResult(mrOk);
  });
  NCLDialog::ShowModal(&ADialog, AParent);
  return during;
}

class ModalRoadTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    // The corner (10, 20) is the point the work-area test uses to find this form's monitor. Move
    // the form and that test's point must move with it.
    fParent.SetBounds(10, 20, 400, 300);
    fParent.ShowForm();
  }
  void VeilSetting(bool AOn) {
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    // The old registration goes first, so the method can be called repeatedly in one test: on
    // replaces the former extension, and off leaves none at all, which the dialog must read as no
    // veil.
    internals->UnregisterExtension(INxUlvexClientACe::IID, true);
    if (AOn)
      internals->RegisterExtension(INxUlvexClientACe::IID,
                                   TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(NxCreate<TVeilClientACe>())));
  }
  void TearDown() override {
    // The root context is shared and outlives the fixture, so the extension is taken out here even
    // for tests that never asked for it; otherwise the veil setting would carry over into the next
    // test.
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxUlvexClientACe::IID, true);
    // The last hook still refers to locals of a test body that has already returned, so it is
    // removed before the base class winds the application down.
    fApp.SetModalHook(nullptr);
    NvclTest::TearDown();
  }
  TForm fParent{nullptr};
};

TEST_F(ModalRoadTest, TheVeilLiesOverTheParentOnlyWhileTheDialogRunsAndOnlyWithTheSetting) {
  for (bool setting : {true, false}) {
    VeilSetting(setting);
    TfrmX dialog;
    dialog.SetBorderStyle(TFormBorderStyle::bsSingle);
    // The three observed values start at something the hook would change: bsNone is neither the
    // dialog's own bsSingle nor the expected bsDialog, so a hook that never runs is noticed.
    bool veiled = false;
    TFormBorderStyle during = TFormBorderStyle::bsNone;
    TCustomForm* popup = nullptr;
    fApp.SetModalHook([&](TCustomForm& AForm) {
      // State is sampled inside the hook because the veil, the dialog border and the popup parent
      // exist only for the length of the run; after ShowModal returns they have been undone.
      veiled = HasVeil(fParent);
      during = dialog.BorderStyle();
      popup = AForm.PopupParent();
      AForm.SetModalResult(mrOk);
    });
    EXPECT_EQ(NCLDialog::ShowModal(&dialog, &fParent), mrOk);
    EXPECT_EQ(veiled, setting);
    EXPECT_FALSE(HasVeil(fParent)) << "the veil goes with the dialog";
    EXPECT_EQ(during, TFormBorderStyle::bsDialog);
    EXPECT_EQ(dialog.BorderStyle(), TFormBorderStyle::bsSingle);
    EXPECT_EQ(popup, &fParent);
    // The popup parent is lent for the run only: it was &fParent in the hook and has to be null
    // again here.
    EXPECT_EQ(dialog.PopupParent(), nullptr);
  }
}

TEST_F(ModalRoadTest, BorderStylesBecomeADialogsForTheRunAndComeBack) {
  // Both narrow borders without sizing become bsDialog, while the sizeable tool window keeps its
  // sizing as bsSizeable. The last two rows show that a sizeable or borderless form is passed
  // through unchanged.
  struct TCase {
    TFormBorderStyle Before, During;
  } cases[] = {
      {TFormBorderStyle::bsSingle, TFormBorderStyle::bsDialog},
      {TFormBorderStyle::bsToolWindow, TFormBorderStyle::bsDialog},
      {TFormBorderStyle::bsSizeToolWin, TFormBorderStyle::bsSizeable},
      {TFormBorderStyle::bsSizeable, TFormBorderStyle::bsSizeable},
      {TFormBorderStyle::bsNone, TFormBorderStyle::bsNone},
  };
  for (const TCase& c : cases) {
    TfrmX dialog;
    dialog.SetBorderStyle(c.Before);
    TFormBorderStyle during = c.Before;
    fApp.SetModalHook([&](TCustomForm& AForm) {
      during = dialog.BorderStyle();
      AForm.SetModalResult(mrCancel);
    });
    // The cast chooses the overload that takes a form. ShowModal also accepts a TControl, so a
    // bare nullptr would not say which one is meant.
    EXPECT_EQ(NCLDialog::ShowModal(&dialog, static_cast<TCustomForm*>(nullptr)), mrCancel);
    EXPECT_EQ(during, c.During) << static_cast<int>(c.Before);
    EXPECT_EQ(dialog.BorderStyle(), c.Before);
  }
}

TEST_F(ModalRoadTest, SentinelsGiveTopMostOrOwnerlessDialogsWithoutAParent) {
  VeilSetting(true);
  // Each sentinel must set its own flag and clear the other, and a real parent must clear both.
  // The sentinels stand for a mode only and never become the popup parent.
  struct TCase {
    TCustomForm* Parent;
    bool TopMost, WithoutPopup;
  } cases[] = {
      {ShowTopMostFormSentinel(), true, false},
      {ShowWithoutPopupFormSentinel(), false, true},
      {&fParent, false, false},
  };
  for (const TCase& c : cases) {
    TfrmX dialog;
    // Both flags start inverted, so the road has to write them in each case. For &fParent they
    // start true and must come back false, which a road that only ever sets flags would miss.
    dialog.TopMost = !c.TopMost;
    dialog.WithoutPopup = !c.WithoutPopup;
    // Starts at the dialog itself, which is neither of the two expected results, so a null popup
    // parent cannot come from a hook that did not run.
    TCustomForm* popup = &dialog;
    bool veiled = false;
    fApp.SetModalHook([&](TCustomForm& AForm) {
      popup = AForm.PopupParent();
      veiled = HasVeil(fParent);
      AForm.SetModalResult(mrOk);
    });
    NCLDialog::ShowModal(&dialog, c.Parent);
    EXPECT_EQ(dialog.TopMost, c.TopMost);
    EXPECT_EQ(dialog.WithoutPopup, c.WithoutPopup);
    const bool real = c.Parent == &fParent;
    EXPECT_EQ(popup, real ? &fParent : nullptr);
    EXPECT_EQ(veiled, real) << "a sentinel is never veiled";
  }
}

TEST_F(ModalRoadTest, AScreenCentreDialogIsCentredInItsParentsWorkAreaAndKeepsItsPlaceAfterwards) {
  TfrmX dialog;
  TRect during = PlaceDuringTheRun(fApp, dialog, &fParent, TRect{0, 0, 200, 100}, TPosition::poDefaultPosOnly);
  // The point is fParent's top left corner from SetUp, so the expected area is that of the
  // parent's monitor and not of wherever the dialog was created.
  const TRect area = fApp.MonitorFromPoint(TPoint{10, 20}).WorkArea;
  EXPECT_EQ(during.Left, (area.Width() - 200) / 2 + area.Left);
  EXPECT_EQ(during.Top, (area.Height() - 100) / 2 + area.Top);
  // The position mode is switched to poDesigned and left so, since a centring mode still in force
  // could move the dialog again.
  EXPECT_EQ(dialog.Position(), TPosition::poDesigned);
  // A designed dialog stays where it is.
  during = PlaceDuringTheRun(fApp, dialog, &fParent, TRect{5, 6, 205, 106}, TPosition::poDesigned);
  EXPECT_EQ(during.Left, 5);
  EXPECT_EQ(during.Top, 6);
}

TEST_F(ModalRoadTest, TheWaitWindowsPauseAroundTheRunAndTheProfilerSeesIt) {
  // NCLDialog keeps the profiler it found first. Dropping it here makes the next show look it up
  // again and find the one registered below, not one left by an earlier test.
  NCLDialog::ReleaseProfiler();
  TIntfPtr<nx_test::TRecordingProfilerACe> ace(new nx_test::TRecordingProfilerACe);
  TIntfPtr<nx_test::TRecordingProfiler> profiler(new nx_test::TRecordingProfiler);
  ace->fUserInteraction = TIntfPtr<INxProfiler>(profiler.get());
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxProfilerACe::IID, TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(ace.get())));
  TIntfPtr<TDialogPauseLog> pause(new TDialogPauseLog());
  // The previous pause object is kept and put back before the third show, which is why that show
  // leaves nothing in the pause log.
  auto before = CFxShowWindows::SetThreadWaitWinPause(TIntfPtr<INxWaitWinPause>(pause.get()));
  TfrmX dialog;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    pause->Log.push_back("modal");
    AForm.SetModalResult(mrYes);
  });
  EXPECT_EQ(NCLDialog::ShowModal(&dialog, &fParent), mrYes);
  // A run that fails still resumes the wait windows and closes the profiler's section.
  fApp.SetModalHook([&](TCustomForm&) { throw EInvalidOperation(u"boom"); });
  // This hook throws before it logs anything, so the failed run adds "break" and "unbreak" with no
  // "modal" between them.
  EXPECT_THROW(NCLDialog::ShowModal(&dialog, &fParent), EInvalidOperation);
  CFxShowWindows::SetThreadWaitWinPause(before);
  // With the extension gone, a fresh lookup would find no profiler. The third enter and exit pair
  // below can therefore come only from the instance NCLDialog still holds.
  internals->UnregisterExtension(INxProfilerACe::IID, true);
  // The profiler found at the first show stays in use when the context lets it go.
  fApp.SetModalHook([](TCustomForm& AForm) { CloseByUser(AForm); });
  EXPECT_EQ(NCLDialog::ShowModal(&dialog, &fParent), mrCancel);
  // Releases the recording profiler so that it does not stay in use for the tests that follow.
  NCLDialog::ReleaseProfiler();
  // Three entries come from the first run, two from the failing one and none from the third, which
  // ran after the pause object had been replaced. The profiler below sees all three runs, hence
  // six entries.
  EXPECT_EQ(pause->Log, (std::vector<std::string>{"break", "modal", "unbreak", "break", "unbreak"}));
  EXPECT_EQ(profiler->fCalls, (std::vector<std::string>{"enter NCLDialog NxShowModal", "exit NCLDialog NxShowModal",
                                                        "enter NCLDialog NxShowModal", "exit NCLDialog NxShowModal",
                                                        "enter NCLDialog NxShowModal", "exit NCLDialog NxShowModal"}));
}

TEST_F(ModalRoadTest, TheModalWindowsLogNamesTheFormAndItsParentInItsSection) {
  TModuleLogInMemory log(u"ModalWindows");
  ASSERT_TRUE(log.Exists());
  TfrmX dialog;
  fApp.SetModalHook([](TCustomForm& AForm) { AForm.SetModalResult(mrOk); });
  NCLDialog::ShowModal(&dialog, &fParent);
  const String text = log.Text();
  size_t at = 0;
  // Each search starts where the last match ended, so the pieces must come in this order. The
  // first and last are equal on purpose: they are the entry and the exit of one section, and must
  // be two separate occurrences around the class names.
  for (const String& piece : {String(u"NxShowModal"), u"FormClass: " + dialog.ClassName(),
                              u"ParentFormClass: " + fParent.ClassName(), String(u"NxShowModal")}) {
    at = text.find(piece, at);
    ASSERT_NE(at, String::npos) << StringToUtf8(piece) << " in " << StringToUtf8(text);
    at += piece.size();
  }
}

TEST_F(ModalRoadTest, AWorkerThreadsCallRunsOnTheMainThreadAndGetsTheResult) {
  TfrmX dialog;
  bool onMain = false;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    onMain = ZUDSystem::IsMainThread();
    AForm.SetModalResult(mrNo);
  });
  int result = 0;
  // The dialog is created on the main thread and only the ShowModal call comes from the worker.
  // The result is read after RunOnWorker has reported success, so the worker has already written
  // it.
  ASSERT_TRUE(RunOnWorker(fApp, [&] { result = NCLDialog::ShowModal(&dialog, &fParent); }));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(result, mrNo);
}

TEST_F(ModalRoadTest, ANonInteractiveApplicationRefusesBeforeAnythingIsTouched) {
  VeilSetting(true);
  fInteractive->SetToNonInteractive();
  TfrmX dialog;
  // Border and position are given values a real run would change, to bsDialog and poDesigned, and
  // the top-most sentinel would set TopMost. Finding the three untouched proves that the refusal
  // comes before the preparations.
  dialog.SetBorderStyle(TFormBorderStyle::bsSingle);
  dialog.SetPosition(TPosition::poScreenCenter);
  bool shown = false;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    shown = true;
    AForm.SetModalResult(mrOk);
  });
  const String message =
      nx_test::MessageOf<ECannotShowWindow>([&] { NCLDialog::ShowModal(&dialog, ShowTopMostFormSentinel()); });
  EXPECT_EQ(message, u"Okno Vlastnosti (TfrmX) nie je možné modálne zobraziť");
  EXPECT_FALSE(shown);
  EXPECT_FALSE(dialog.TopMost);
  EXPECT_EQ(dialog.Position(), TPosition::poScreenCenter);
  EXPECT_EQ(dialog.BorderStyle(), TFormBorderStyle::bsSingle);
}

TEST_F(ModalRoadTest, TheParentFormOfAControlIsTheFormItLiesOn) {
  // Two levels of nesting, inner on panel on the form, so the search has to climb more than one
  // parent to succeed. A form given to it is its own answer.
  TWinControl panel(&fParent);
  panel.SetParent(&fParent);
  TWinControl inner(&fParent);
  inner.SetParent(&panel);
  EXPECT_EQ(NCLDialog::GetParentForm(&inner), &fParent);
  EXPECT_EQ(NCLDialog::GetParentForm(&fParent), &fParent);
  // Over a control the dialog is shown over its form.
  TfrmX dialog;
  TCustomForm* popup = nullptr;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    popup = AForm.PopupParent();
    AForm.SetModalResult(mrOk);
  });
  NCLDialog::ShowModal(&dialog, static_cast<TControl*>(&inner));
  EXPECT_EQ(popup, &fParent);
}

// The parent as the road resolves it, the dialog's own asks, the place of a centred dialog
// without a parent, and a run that fails or nests.
class TVeillessDialog : public TNxIntfControl<TNCLForm, INxShowWithoutVeil> {
 public:
  // The interface has no method to implement here: merely supporting it is the dialog's request
  // for no veil.
  TVeillessDialog() : TNxIntfControl(nullptr) {}
};

class TLoadingDialog : public TNxIntfControl<TNCLForm, INxCutomModalDialog> {
 public:
  TLoadingDialog() : TNxIntfControl(nullptr) {}
  // Writes into the same list as the test's modal hook, so the list shows whether loading came
  // before the run.
  void DialogLoadProperties() override { Log.push_back("load"); }
  std::vector<std::string> Log;
};

TEST_F(ModalRoadTest, TheParentIsTheRedirectedFormOrTheFormAHiddenOwnersFirstControlLiesOn) {
  VeilSetting(true);
  TForm other(nullptr);
  other.SetBounds(500, 20, 200, 100);
  other.ShowForm();
  TRedirectingForm redirecting(&other);
  // A hidden form whose first owned control lies on fParent.
  TForm hiddenOwner(nullptr);
  // Owned first but not a control, so the search for the hidden form's first owned control must
  // step over it and reach the one placed on fParent.
  TComponent plain(&hiddenOwner);
  TWinControl placed(&hiddenOwner);
  placed.SetParent(&fParent);
  // A hidden form whose first owned control lies on no form: only that one is looked at.
  TForm hiddenOwner2(nullptr);
  // This control has no parent, so it leads to no form, and the search ends with it. The second
  // control would lead to fParent but must not be consulted, which leaves the hidden form itself
  // as the parent.
  TWinControl loose(&hiddenOwner2);
  TWinControl placed2(&hiddenOwner2);
  placed2.SetParent(&fParent);
  struct TCase {
    TCustomForm* Given;
    TCustomForm* Parent;
  } cases[] = {
      {&redirecting, &other},
      {&hiddenOwner, &fParent},
      {&hiddenOwner2, &hiddenOwner2},
  };
  for (const TCase& c : cases) {
    TfrmX dialog;
    TCustomForm* popup = nullptr;
    bool veiled = false;
    fApp.SetModalHook([&](TCustomForm& AForm) {
      popup = AForm.PopupParent();
      // The form that stays its own parent is hidden, and the veil is not examined for it; there
      // the case checks the popup parent alone.
      veiled = c.Parent != &hiddenOwner2 && HasVeil(*static_cast<TWinControl*>(c.Parent));
      AForm.SetModalResult(mrOk);
    });
    EXPECT_EQ(NCLDialog::ShowModal(&dialog, c.Given), mrOk);
    // The pointer difference prints the index of the failing row, since the forms themselves have
    // no readable name in the message.
    EXPECT_EQ(popup, c.Parent) << (&c - cases);
    if (c.Parent != &hiddenOwner2) {
      EXPECT_TRUE(veiled) << (&c - cases);
    }
    EXPECT_FALSE(HasVeil(other));
    EXPECT_FALSE(HasVeil(fParent));
  }
}

TEST_F(ModalRoadTest, TheDialogsOwnAsksLoadingBeforeTheRunAndNoVeil) {
  VeilSetting(true);
  TLoadingDialog loading;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    loading.Log.push_back("modal");
    AForm.SetModalResult(mrOk);
  });
  NCLDialog::ShowModal(&loading, &fParent);
  EXPECT_EQ(loading.Log, (std::vector<std::string>{"load", "modal"}));
  TVeillessDialog veilless;
  // Starts true, so the final check fails unless the hook really looked and found no veil.
  bool veiled = true;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    veiled = HasVeil(fParent);
    AForm.SetModalResult(mrOk);
  });
  NCLDialog::ShowModal(&veilless, &fParent);
  EXPECT_FALSE(veiled);
}

TEST_F(ModalRoadTest, WithoutAParentACentredDialogTakesTheWorkAreaOfItsOwnMonitor) {
  const TRect area = fApp.MonitorFromPoint(TPoint{0, 0}).WorkArea;
  // The odd size checks the rounding of the halves, and the oversized one checks a negative
  // remainder: the width gives (W - (W + 301)) / 2 = -150, so the dialog starts 150 to the left of
  // the work area instead of being pushed inside or shrunk.
  struct TCase {
    TPosition Position;
    int Width, Height;
    bool Centred;
  } cases[] = {
      {TPosition::poScreenCenter, 200, 100, true},
      {TPosition::poDefaultPosOnly, 201, 101, true},
      {TPosition::poScreenCenter, area.Width() + 301, area.Height() + 51, true},
      {TPosition::poDesigned, 200, 100, false},
  };
  for (const TCase& c : cases) {
    TfrmX dialog;
    // The start (3, 4) puts the dialog on the monitor that holds (0, 0), and it is also the place
    // where the poDesigned row must still be found.
    const TRect during = PlaceDuringTheRun(fApp, dialog, nullptr, TRect{3, 4, 3 + c.Width, 4 + c.Height}, c.Position);
    const int left = c.Centred ? (area.Width() - c.Width) / 2 + area.Left : 3;
    const int top = c.Centred ? (area.Height() - c.Height) / 2 + area.Top : 4;
    EXPECT_EQ(during.Left, left) << static_cast<int>(c.Position);
    EXPECT_EQ(during.Top, top) << static_cast<int>(c.Position);
    EXPECT_EQ(during.Width(), c.Width);
    EXPECT_EQ(dialog.Position(), c.Centred ? TPosition::poDesigned : c.Position);
  }
}

TEST_F(ModalRoadTest, ARunThatFailsOrNestsLeavesNoVeilAndTheBorderBack) {
  VeilSetting(true);
  TfrmX outer, inner;
  outer.SetBorderStyle(TFormBorderStyle::bsToolWindow);
  bool parentVeiled = false, outerVeiled = false;
  // One hook serves both dialogs. For the outer one it opens the inner dialog and throws once that
  // has closed; the nested call comes back into the same hook with the inner form and takes the
  // lower part.
  fApp.SetModalHook([&](TCustomForm& AForm) {
    if (&AForm == &outer) {
      NCLDialog::ShowModal(&inner, &outer);
      throw EInvalidOperation(u"boom");
    }
    parentVeiled = HasVeil(fParent);
    // Sampled while both dialogs are open: each parent carries its own veil, the inner dialog's
    // parent being the outer dialog.
    outerVeiled = HasVeil(outer);
    AForm.SetModalResult(mrOk);
  });
  EXPECT_THROW(NCLDialog::ShowModal(&outer, &fParent), EInvalidOperation);
  EXPECT_TRUE(parentVeiled);
  EXPECT_TRUE(outerVeiled);
  EXPECT_FALSE(HasVeil(fParent));
  EXPECT_FALSE(HasVeil(outer));
  EXPECT_EQ(outer.BorderStyle(), TFormBorderStyle::bsToolWindow);
}

TEST_F(ModalRoadTest, TheVeilCoversTheParentsClientAreaInWhiteAt180) {
  VeilSetting(true);
  TfrmX dialog;
  TRect bounds;
  int blend = 0;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    // The veil is looked for among the parent's child controls. If there is none, the blend value
    // stays 0 and the check for 180 fails.
    for (int i = 0; i < fParent.ControlCount(); ++i)
      if (auto* veil = dynamic_cast<TBluringForm*>(fParent.Controls(i))) {
        bounds = veil->BoundsRect();
        blend = veil->BlendValue();
      }
    AForm.SetModalResult(mrOk);
  });
  NCLDialog::ShowModal(&dialog, &fParent);
  EXPECT_EQ(bounds, fParent.ClientRect());
  EXPECT_EQ(blend, 180);
}

TEST_F(ModalRoadTest, NoFormOrTheParentItselfIsRefused) {
  TfrmX dialog;
  bool shown = false;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    shown = true;
    AForm.SetModalResult(mrOk);
  });
  EXPECT_ANY_THROW(NCLDialog::ShowModal(static_cast<TCustomForm*>(nullptr), &fParent));
  // A dialog cannot lie over itself. Both refusals have to come before the modal hook and before a
  // veil is laid, which the two checks below confirm.
  EXPECT_ANY_THROW(NCLDialog::ShowModal(&dialog, &dialog));
  EXPECT_FALSE(shown);
  EXPECT_FALSE(HasVeil(fParent));
}

// Builds its own application on a backend with two monitors instead of deriving from NvclTest, and
// therefore registers and removes the interactive extension by itself.
class ModalRoadTwoMonitors : public ::testing::Test {
 protected:
  void SetUp() override {
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxInteractiveACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxInteractiveACe*>(NxCreate<TNxInteractiveACe>())));
  }
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxInteractiveACe::IID, true);
  }
  TApplication fApp{std::make_unique<TTwoMonitorsBackend>()};
};

TEST_F(ModalRoadTwoMonitors, ACentredDialogOpensOnItsParentsMonitor) {
  TForm parent(nullptr);
  // The left edge 2000 lies beyond 1920, where the second monitor's work area begins, while the
  // dialog below starts at (0, 0). Only the parent can bring the dialog over there.
  parent.SetBounds(2000, 100, 400, 300);
  parent.ShowForm();
  TfrmX dialog;
  const TRect during = PlaceDuringTheRun(fApp, dialog, &parent, TRect{0, 0, 200, 100}, TPosition::poScreenCenter);
  // Worked out, the left edge is 540 + 1920 = 2460 and the top is 447 + 30 = 477. The offset of
  // the work area has to be added, or the dialog would open on the first monitor.
  EXPECT_EQ(during.Left, (1280 - 200) / 2 + 1920);
  EXPECT_EQ(during.Top, (994 - 100) / 2 + 30);
}

}  // namespace ncldialog_test
}  // namespace nvcl_test

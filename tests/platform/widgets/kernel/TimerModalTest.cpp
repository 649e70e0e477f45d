// The virtual clock and its timers, the modal runner with its test hook, and calls from a
// worker thread run by the main thread's pump.
#include "nx/zud/threads/iThreads.h"
#include "platform/os/DialogServices.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

#include <atomic>
#include <thread>

namespace widgets_test {
namespace {

using TimerModalTest = WidgetTest;

TEST_F(TimerModalTest, TimerFiresEvery60MillisecondsOfVirtualTime) {
  std::vector<UInt64> fired;
  TTimer timer(nullptr);
  timer.SetInterval(60);
  timer.SetOnTimer([&](TObject*) { fired.push_back(fApp.Now()); });
  fApp.AdvanceClock(59);
  EXPECT_TRUE(fired.empty());
  fApp.AdvanceClock(1);
  EXPECT_EQ(fired, std::vector<UInt64>({60}));
  fApp.AdvanceClock(200);
  EXPECT_EQ(fired, std::vector<UInt64>({60, 120, 180, 240}));
  EXPECT_EQ(fApp.Now(), 260u);

  // Disabled: no firing; enabled again: counted from then.
  timer.SetEnabled(false);
  fApp.AdvanceClock(100);
  timer.SetEnabled(true);
  fApp.AdvanceClock(60);
  EXPECT_EQ(fired.back(), 420u);
  timer.SetInterval(25);
  fApp.AdvanceClock(50);
  EXPECT_EQ(fired, std::vector<UInt64>({60, 120, 180, 240, 420, 445, 470}));
}

TEST_F(TimerModalTest, WindowTimersQueueOneFiringAtATime) {
  std::vector<std::string> log;
  TLogPanel panel(nullptr, nullptr, log, u"P");
  fApp.SetTimer(panel.Handle(), 7, 10);
  // A handler that is slow to come: the firings of the time it missed become one.
  TWindowMsg m;
  fApp.AdvanceClock(0);
  fApp.PostMessage(panel.Handle(), WM_TIMER, 7);
  EXPECT_EQ(fApp.QueueLength(), 1);
  EXPECT_TRUE(fApp.KillTimer(panel.Handle(), 7));
  EXPECT_EQ(fApp.QueueLength(), 0);  // a queued firing goes with its timer
  EXPECT_FALSE(fApp.KillTimer(panel.Handle(), 7));
  fApp.SetTimer(panel.Handle(), 8, 10);
  fApp.AdvanceClock(30);
  EXPECT_EQ(std::count(panel.Received.begin(), panel.Received.end(), WM_TIMER), 3);
  // A destroyed window's timers end with it.
  panel.RecreateWnd();
  fApp.AdvanceClock(30);
  EXPECT_EQ(std::count(panel.Received.begin(), panel.Received.end(), WM_TIMER), 3);
  EXPECT_FALSE(fApp.PeekMessage(m, 0, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

// A button of the tests: a click sets its form's modal result.
class TResultButton : public TWinControl {
 public:
  TResultButton(TComponent* AOwner, TWinControl* AParent, int AResult) : TWinControl(AOwner), fResult(AResult) {
    SetParent(AParent);
    SetTabStop(true);
  }
  void Click() override {
    TWinControl::Click();
    if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(fResult);
  }

 private:
  int fResult;
};

TEST_F(TimerModalTest, ModalFormReturnsTheResultTheHookSets) {
  TForm owner(nullptr);
  TWinControl ownerEdit(&owner);
  ownerEdit.SetParent(&owner);
  ownerEdit.SetTabStop(true);
  owner.ShowForm();
  ASSERT_TRUE(ownerEdit.Focused());

  TForm dialog(nullptr);
  dialog.SetName(u"Dialog");
  dialog.SetBounds(0, 0, 200, 100);
  TResultButton cancel(&dialog, &dialog, mrCancel);
  cancel.SetBounds(0, 0, 50, 20);
  TResultButton ok(&dialog, &dialog, mrOk);
  ok.SetBounds(60, 0, 50, 20);

  int rounds = 0;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    ++rounds;
    EXPECT_EQ(&AForm, &dialog);
    EXPECT_TRUE(dialog.Visible());
    EXPECT_FALSE(owner.Enabled());  // the other forms wait
    EXPECT_EQ(fApp.ActiveForm(), &dialog);
    if (rounds == 1) {
      // First the user moves to OK with Tab and the clock runs on; then clicks OK.
      TUserInput::PressKey(VK_TAB);
      EXPECT_TRUE(ok.Focused());
      fApp.AdvanceClock(100);
      return;
    }
    TUserInput::Click(ok, 5, 5);
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(rounds, 2);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(dialog.Modal());
  EXPECT_TRUE(owner.Enabled());
  EXPECT_EQ(fApp.ActiveForm(), &owner);
  EXPECT_TRUE(ownerEdit.Focused());

  // Shown again it starts without a result; Close answers cancel.
  fApp.SetModalHook([&](TCustomForm& AForm) { AForm.Close(); });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  // A visible form cannot be made modal.
  dialog.ShowForm();
  EXPECT_THROW(dialog.ShowModal(), EInvalidOperation);
}

// A button of the tests whose click fails as its handler says.
class TFailingButton : public TWinControl {
 public:
  TFailingButton(TComponent* AOwner, TWinControl* AParent, std::function<void()> AFail)
      : TWinControl(AOwner), fFail(std::move(AFail)) {
    SetParent(AParent);
  }
  void Click() override {
    TWinControl::Click();
    fFail();
  }

 private:
  std::function<void()> fFail;
};

// An error raised by an event handler while a modal form is shown is the application's to
// handle: it is shown in the error box (a silent abort is not), the form stays up and the
// user goes on; ShowModal answers as the form ends, not with the error.
TEST_F(TimerModalTest, AnErrorOfAShownModalFormsHandlerIsShownAndTheFormStays) {
  TIntfPtr<TNxRecordingDialogServices> recorder(new TNxRecordingDialogServices());
  const TIntfPtr<INxDialogServices> before = SetDialogServices(TIntfPtr<INxDialogServices>(recorder.get()));
  TForm dialog(nullptr);
  dialog.SetBounds(0, 0, 200, 100);
  TFailingButton fails(&dialog, &dialog, [] { throw EConvertError(u"'x' is not a valid integer value"); });
  fails.SetBounds(0, 0, 50, 20);
  TFailingButton aborts(&dialog, &dialog, [] { throw EAbort(u"quiet"); });
  aborts.SetBounds(60, 0, 50, 20);
  TResultButton ok(&dialog, &dialog, mrOk);
  ok.SetBounds(120, 0, 50, 20);
  std::vector<bool> shownAfter;
  int rounds = 0;
  fApp.SetModalHook([&](TCustomForm&) {
    switch (rounds++) {
      case 0: TUserInput::Click(fails, 5, 5); break;
      case 1: TUserInput::Click(aborts, 5, 5); break;
      default: TUserInput::Click(ok, 5, 5); return;
    }
    shownAfter.push_back(dialog.Visible() && dialog.Modal());
    fApp.AdvanceClock(10);  // a moment passes before the next step
  });
  int result = mrNone;
  EXPECT_NO_THROW(result = dialog.ShowModal());
  SetDialogServices(before);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(shownAfter, std::vector<bool>({true, true}));
  ASSERT_EQ(recorder->Calls.size(), 1u);
  EXPECT_EQ(recorder->Calls[0].Kind, TNxRecordedDialog::rdMessageOk);
  EXPECT_EQ(recorder->Calls[0].Caption, u"Chyba");
  EXPECT_EQ(recorder->Calls[0].Text, u"'x' is not a valid integer value");
  EXPECT_EQ(recorder->Calls[0].Type, mdError);

}

// A form that the user does not close.
class TUnclosableForm : public TForm {
 public:
  using TForm::TForm;
  bool Closable() const override { return false; }
};

// A modal form's window is a dialog of the window manager (no minimise, no maximise) while
// it is modal; a form shown alone is a normal window; a form the user does not close has no
// close button.
TEST_F(TimerModalTest, AModalFormsWindowIsADialogOfTheWindowManager) {
  auto& backend = dynamic_cast<THeadlessBackend&>(fApp.Backend());
  TForm dialog(nullptr);
  dialog.SetBounds(0, 0, 200, 100);
  bool wasDialog = false, hadClose = false;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    wasDialog = backend.WindowParams(AForm.Handle()).Dialog;
    hadClose = !backend.WindowParams(AForm.Handle()).NoCloseButton;
    AForm.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_TRUE(wasDialog);
  EXPECT_TRUE(hadClose);
  dialog.ShowForm();
  EXPECT_FALSE(backend.WindowParams(dialog.Handle()).Dialog);
  TUnclosableForm waiting(nullptr);
  waiting.ShowForm();
  EXPECT_TRUE(backend.WindowParams(waiting.Handle()).NoCloseButton);
}

// A hook that does nothing would leave the loop waiting for ever: the loop says so.
TEST_F(TimerModalTest, HookWithoutAnAnswerEndsTheModalLoopWithAnError) {
  TForm dialog(nullptr);
  dialog.SetName(u"Stuck");
  fApp.SetModalHook([](TCustomForm&) {});
  try {
    dialog.ShowModal();
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_NE(e.Message().find(u"Stuck"), String::npos);
  }
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(dialog.Modal());
}

// A worker thread hands a call to the main thread; the modal loop, waiting for input, runs
// it on the main thread, and the call's answer reaches the worker.
TEST_F(TimerModalTest, CallFromAWorkerThreadRunsOnTheMainThread) {
  TForm dialog(nullptr);
  std::thread::id ranOn;
  int answer = 0;
  std::thread worker([&] {
    answer = ZUDThreadHelper::CallOnMainThread<int>([&] {
      ranOn = std::this_thread::get_id();
      dialog.SetModalResult(mrYes);
      return 17;
    });
  });
  const int result = dialog.ShowModal();  // no hook: the loop waits for the worker's call
  worker.join();
  EXPECT_EQ(result, mrYes);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(answer, 17);
}

// A pump round that ran a call from another thread reports work done, so a modal loop
// looks at its result again instead of waiting for an event that never comes (the call
// may arrive just before the round, while nothing else is queued).
TEST_F(TimerModalTest, ARoundThatRanAWorkersCallCountsAsWork) {
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    ZUDThreadHelper::CallOnMainThread<int>([&] {
      ran = true;
      return 0;
    });
  });
  bool reported = false;
  for (int i = 0; i < 200000 && !reported; ++i) {
    reported = Application().ProcessMessage();
    if (!reported) std::this_thread::yield();
  }
  while (!ran) nx_os::CheckSynchronize(10);  // never leave the worker waiting
  worker.join();
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace widgets_test

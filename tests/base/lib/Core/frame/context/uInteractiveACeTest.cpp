// Interactive mode, timers freed with the context and the project's shut-down flag;
// the dialog services behind the interactive mode.
#include "base/lib/Core/frame/context/uInteractiveACe.h"

#include "base/lib/Core/frame/context/uFreeTimerLaterACe.h"
#include "base/lib/Core/frame/context/uInteractiveDialogServices.h"
#include "base/lib/Core/frame/projects/uProjectShutdownACe.h"
#include "nx/zud/threads/uTimer.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

namespace {

using nx_test::MessageOf;

// Puts a new T into the context under the IID of I, then returns what the context's own lookup
// gives back. The tests therefore use the registered extension, not the object they made. T has to
// implement I, as the cast to I* selects the base through which it becomes an IInterface.
template <class I, class T>
TIntfPtr<I> RegisterIn(const TIntfPtr<INxApplicationContext>& AContext) {
  IntfCast<INxApplicationContextInternals>(AContext)->RegisterExtension(
      I::IID, TIntfPtr<IInterface>(static_cast<I*>(NxCreate<T>())));
  return GetExtension<I>(AContext);
}

// A form with a fixed text of its own. The text differs from the default one, so the message
// caught shows which of the two was used.
class TFormWithText : public TInterfaced<TInterfacedObject, INxCannotShowFormErrorMessage> {
 public:
  String GetErrorMessage() override { return u"Formulár sa nedá zobraziť"; }
};

TEST(InteractiveACe, RefusesWindowsOnceNonInteractive) {
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  auto interactive = RegisterIn<INxInteractiveACe, TNxInteractiveACe>(context);
  EXPECT_TRUE(interactive->GetIsInteractive());
  // The null form means there is no text to ask for, so a refusal can only be worded from the
  // window's name.
  EXPECT_NO_THROW(interactive->CheckCanShowWindow(u"Dialóg", nullptr));
  EXPECT_FALSE(interactive->GetSuppressMessages());
  interactive->SetSuppressMessages(true);
  EXPECT_TRUE(interactive->GetSuppressMessages());
  interactive->SetToNonInteractive();
  EXPECT_FALSE(interactive->GetIsInteractive());
  try {
    interactive->CheckCanShowWindow(u"Dialóg", nullptr);
    // FAIL leaves the test by a return, not by an exception, so the catch below cannot swallow it.
    FAIL();
  } catch (const ECannotShowWindow& e) {
    EXPECT_EQ(e.Message(), u"Okno Dialóg nie je možné modálne zobraziť");
  }
  TIntfPtr<INxCannotShowFormErrorMessage> form(new TFormWithText());
  try {
    interactive->CheckCanShowWindow(u"Dialóg", form.get());
    FAIL();
  } catch (const ECannotShowWindow& e) {
    EXPECT_EQ(e.Message(), u"Formulár sa nedá zobraziť");
  }
  IntfCast<INxDisposable>(context)->Dispose();
}

// A timer that counts its frees.
class TCountedTimer : public TNxTimer {
 public:
  // The counter is held by reference and written in the destructor, so it has to outlive the
  // timer.
  explicit TCountedTimer(int& AFreed) : TNxTimer(u"Counted"), fFreed(AFreed) {}
  ~TCountedTimer() override { ++fFreed; }

 private:
  int& fFreed;
};

TEST(FreeTimerLaterACe, TimersGoWithTheContext) {
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  auto later = RegisterIn<INxFreeTimerLaterACe, TNxFreeTimerLaterACe>(context);
  // A null timer is refused when it is added and does not wait in the list until the context ends.
  EXPECT_THROW(later->Add(nullptr), ETimerNotAssigned);
  int freed = 0;
  later->Add(new TCountedTimer(freed));
  later->Add(new TCountedTimer(freed));
  EXPECT_EQ(freed, 0);
  // Disposed explicitly while the counter still exists: freed is declared after context, so at the
  // end of the scope it goes first.
  IntfCast<INxDisposable>(context)->Dispose();
  EXPECT_EQ(freed, 2);
  TCountedTimer* late = new TCountedTimer(freed);
  later->Add(late);  // after the end: left to its caller
  EXPECT_EQ(freed, 2);
  TObject::Free(late);
  EXPECT_EQ(freed, 3);
}

TEST(ProjectShutdownACe, TerminatedStaysSet) {
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  auto shutdown = RegisterIn<INxProjectShutdownACe, TNxProjectShutdownACe>(context);
  EXPECT_FALSE(shutdown->Terminated());
  shutdown->Terminate();
  EXPECT_TRUE(shutdown->Terminated());
  // The second call shows that Terminate sets the flag and does not toggle it.
  shutdown->Terminate();
  EXPECT_TRUE(shutdown->Terminated());
  IntfCast<INxDisposable>(context)->Dispose();
}

TEST(InteractiveDialogServices, BoxesAndWaitWindowsFollowTheMode) {
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  // The test keeps its own typed pointer to the recorder, so it can script answers and read calls
  // while the wrapper forwards to the same object.
  TIntfPtr<TNxRecordingDialogServices> recording(new TNxRecordingDialogServices());
  TIntfPtr<INxDialogServices> services(
      new TNxInteractiveDialogServices(TIntfPtr<INxDialogServices>(recording.get()), context));
  // Without the interactive service everything is shown.
  services->ShowMessageBoxOk(u"C", u"T", mdError);
  // Registered after the wrapper was built and still obeyed below, so the wrapper has to look the
  // service up when it is called, not when it is constructed.
  auto interactive = RegisterIn<INxInteractiveACe, TNxInteractiveACe>(context);
  // The scripted mrYes differs from the mrNo passed in the call, so the result must come from the
  // recorder.
  recording->Answers = {mrYes};
  EXPECT_EQ(services->ShowMessageBox(u"C", u"Q", mdConfirm, mdbYesNo, mrNo), mrYes);
  // Starts and stops pair like brackets, and each stop follows the fate of its own start, not the
  // current mode. Start 1 is shown, start 2 is not; the first stop closes 2 and is dropped, the
  // second closes 1 and is forwarded although the mode is now non-interactive. Otherwise window 1
  // would stay open.
  services->WaitWinStart(u"W", u"1", 0);
  interactive->SetToNonInteractive();
  services->WaitWinStart(u"W", u"2", 0);  // not shown, nor its stop
  services->WaitWinSetText(u"x");
  services->WaitWinStop(0);
  services->WaitWinStop(0);  // the stop of the first one
  EXPECT_EQ(recording->WaitWinDepth, 0);
  EXPECT_THROW(services->ShowMessageBoxOk(u"C", u"T", mdError), ECannotShowWindow);
  EXPECT_THROW(services->ShowMessageBox(u"C", u"Q", mdConfirm, mdbYesNo, mrNo), ECannotShowWindow);
  EXPECT_THROW(services->ShowFileSelectionDialog(u"C", u"/", u"*", nullptr), ECannotShowWindow);
  // An assertion, because the next line reads index 2. The text set under the hidden window and
  // the three refused dialogs add no entries.
  ASSERT_EQ(recording->Calls.size(), 4u);  // two boxes, one start and its stop
  EXPECT_EQ(recording->Calls[2].Text, u"1");
  IntfCast<INxDisposable>(context)->Dispose();
}

// Percent signs in what the window tells about itself stay text; the form's own message is
// taken as it is.
TEST(InteractiveACe, WindowTextsWithPercentSignsStayText) {
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  auto interactive = RegisterIn<INxInteractiveACe, TNxInteractiveACe>(context);
  interactive->SetToNonInteractive();
  class TPercentForm : public TInterfaced<TInterfacedObject, INxCannotShowFormErrorMessage> {
   public:
    String GetErrorMessage() override { return u"100% %s %d"; }
  };
  // Each row pairs a window name with the whole message expected. An empty name leaves two spaces.
  // The last row gives its lengths because a plain literal would end at the NUL: 5 characters
  // before the name, 3 in it and 30 after it make 38.
  const std::pair<String, String> infos[] = {
      {u"50% %s %d %0:s", u"Okno 50% %s %d %0:s nie je možné modálne zobraziť"},
      {u"", u"Okno  nie je možné modálne zobraziť"},
      {String(u"a\0b", 3), String(u"Okno a\0b nie je možné modálne zobraziť", 38)},
  };
  for (const auto& row : infos)
    EXPECT_EQ(MessageOf<ECannotShowWindow>([&] { interactive->CheckCanShowWindow(row.first, nullptr); }), row.second);
  TIntfPtr<INxCannotShowFormErrorMessage> form(new TPercentForm());
  EXPECT_EQ(MessageOf<ECannotShowWindow>([&] { interactive->CheckCanShowWindow(u"x", form.get()); }), u"100% %s %d");
  IntfCast<INxDisposable>(context)->Dispose();
}

// A timer handed over twice is still one timer: the context frees it once.
TEST(FreeTimerLaterACe, ATimerAddedTwiceIsFreedOnce) {
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  auto later = RegisterIn<INxFreeTimerLaterACe, TNxFreeTimerLaterACe>(context);
  int freed = 0;
  // Both calls get the same pointer, so freeing once per call would destroy an object already
  // gone.
  auto* timer = new TCountedTimer(freed);
  later->Add(timer);
  later->Add(timer);
  IntfCast<INxDisposable>(context)->Dispose();
  EXPECT_EQ(freed, 1);
}

}  // namespace

namespace {

// A form's own text is not asked for while windows may be shown; the timers go with the
// first end of the context only.
TEST(InteractiveACe, AFormIsNotAskedWhileInteractiveAndTimersGoOnce) {
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  auto interactive = RegisterIn<INxInteractiveACe, TNxInteractiveACe>(context);
  auto later = RegisterIn<INxFreeTimerLaterACe, TNxFreeTimerLaterACe>(context);
  class TCountingForm : public TInterfaced<TInterfacedObject, INxCannotShowFormErrorMessage> {
   public:
    int asked = 0;
    String GetErrorMessage() override {
      ++asked;
      return u"vlastný text";
    }
  };
  // Typed as the concrete class so that the counter can be read, while the service sees only the
  // interface.
  TIntfPtr<TCountingForm> form(new TCountingForm());
  // Suppressed messages alone do not forbid windows: the check below still passes.
  interactive->SetSuppressMessages(true);
  EXPECT_NO_THROW(interactive->CheckCanShowWindow(u"Okno", form.get()));
  EXPECT_EQ(form->asked, 0);
  interactive->SetToNonInteractive();
  EXPECT_EQ(MessageOf<ECannotShowWindow>([&] { interactive->CheckCanShowWindow(u"Okno", form.get()); }),
            u"vlastný text");
  EXPECT_EQ(form->asked, 1);
  EXPECT_TRUE(interactive->GetSuppressMessages());  // the mode does not touch it

  int freed = 0;
  later->Add(new TCountedTimer(freed));
  IntfCast<INxDisposable>(context)->Dispose();
  EXPECT_EQ(freed, 1);
  // The list must be empty after the first end, or this call would free the same timer again.
  IntfCast<INxDisposable>(context)->Dispose();
  EXPECT_EQ(freed, 1);
  // The test's own pointer keeps the service alive past the context's end, and its mode is
  // unchanged.
  EXPECT_FALSE(interactive->GetIsInteractive());
}

}  // namespace

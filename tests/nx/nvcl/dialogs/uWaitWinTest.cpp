#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/dialogs/fWaitWin.h"
#include "nx/nvcl/dialogs/uDialogWaitWinBoard.h"
#include "nx/nvcl/dialogs/uWaitWin.h"
#include "nx/nvcl/services/uWinTaskBarACe.h"
#include "nx/zud/threads/uTimer.h"
#include "platform/os/Threads.h"
#include "platform/os/Ticks.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace nvcl_test {
namespace wait_win_test {

using namespace nx_nvcl;

// Records what the manager asks of a board.
class TRecordingBoard : public TNxWaitWinManager::TNxWaitWinBoard {
 public:
  std::vector<std::string> Calls;

 protected:
  void DoShow(TNxWaitWinItem* AItem) override {
    Calls.push_back("show " + Narrow(AItem->Caption) + "/" + Narrow(AItem->Text) + " " + std::to_string(AItem->Position) +
                    "/" + std::to_string(AItem->Max));
  }
  void DoHide() override { Calls.push_back("hide"); }
};

// Records the task-bar states the manager sets.
class TRecordingTaskBar : public TNxWinTaskBarACe {
 public:
  std::vector<std::string> Calls;
  void SetProgressStateAll(TNxTaskBarProgressState AValue) override {
    Calls.push_back(AValue == tbpsNone ? "none" : AValue == tbpsIndeterminate ? "indeterminate" : "other");
  }
  void SetProgressValueAll(UInt64 ACurrent, UInt64 AMax) override {
    Calls.push_back(std::to_string(ACurrent) + " of " + std::to_string(AMax));
  }
};

class WaitWinTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    // The tick counter follows the application's virtual clock.
    SetTickCountSource([this] { return fApp.Now() + 1000000; });
    fBoardObj = NxCreate<TRecordingBoard>();
    fBoard = TIntfPtr<INxWaitWinBoard>(static_cast<INxWaitWinBoard*>(fBoardObj));
    fManager = std::make_unique<TNxWaitWinManager>(fBoard);
  }
  void TearDown() override {
    fManager.reset();
    FinalizeWaitWinThread();
    SetTickCountSource(nullptr);
    NvclTest::TearDown();
  }
  std::vector<std::string> TakeCalls() { return std::exchange(fBoardObj->Calls, {}); }

  TRecordingBoard* fBoardObj = nullptr;
  TIntfPtr<INxWaitWinBoard> fBoard;
  std::unique_ptr<TNxWaitWinManager> fManager;
};

using Calls = std::vector<std::string>;

TEST_F(WaitWinTest, ADelayedStartStoppedEarlyNeverShowsAndADueOneShowsOnTheClock) {
  TRecordingTaskBar* bar = NxCreate<TRecordingTaskBar>();
  TIntfPtr<INxWinTaskBarACe> barRef(static_cast<INxWinTaskBarACe*>(bar));
  fManager->SetWinTaskBarACe(barRef);

  fManager->Start(u"C", u"T", -1, 500);
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwShowing);
  fApp.AdvanceClock(100);
  EXPECT_EQ(fApp.ScreenCursor(), nx_widgets::crDefault);
  fManager->Stop(0);
  fApp.AdvanceClock(1000);
  EXPECT_EQ(TakeCalls(), Calls{"hide"});  // the hide still reaches the board ...
  EXPECT_EQ(bar->Calls, Calls{"none"});  // ... and clears the task bar
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwHidden);
  EXPECT_EQ(fApp.ScreenCursor(), nx_widgets::crDefault);

  // Left to run, the show comes when the delay is over and the hide after Stop's delay.
  bar->Calls.clear();
  fManager->Start(u"C", u"T", 0, 500);
  fApp.AdvanceClock(499);
  EXPECT_TRUE(TakeCalls().empty());
  fApp.AdvanceClock(1);
  EXPECT_EQ(TakeCalls(), Calls{"show C/T 0/0"});
  EXPECT_EQ(fApp.ScreenCursor(), nx_widgets::crHourGlass);
  EXPECT_EQ(bar->Calls, Calls{"indeterminate"});
  fManager->Stop(300);
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwHiding);
  fApp.AdvanceClock(299);
  EXPECT_TRUE(TakeCalls().empty());
  fApp.AdvanceClock(1);
  EXPECT_EQ(TakeCalls(), Calls{"hide"});
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwHidden);
  EXPECT_EQ(fApp.ScreenCursor(), nx_widgets::crDefault);

  // A Start while a hide is pending shows at once when already shown.
  fManager->Start(u"A", u"", -1, 0);
  fManager->Stop(300);
  fManager->Start(u"B", u"", 10, 5000);
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwShowing);
  fManager->SetWinTaskBarACe(nullptr);
}

TEST_F(WaitWinTest, NestedStartsShowTheInnermostAndTheOuterComesBack) {
  fManager->Start(u"Outer", u"one", -1, 0);
  fManager->Start(u"Inner", u"two", -1, 0);
  fManager->Stop(0);
  EXPECT_EQ(TakeCalls(), (Calls{"show Outer/one 0/-1", "show Inner/two 0/-1", "show Outer/one 0/-1"}));
  EXPECT_EQ(fManager->Count(), 1);
  fManager->Stop(0);
  EXPECT_EQ(TakeCalls(), Calls{"hide"});
  // Operations on an empty stack are harmless.
  fManager->Stop(0);
  fManager->SetText(u"x");
  fManager->SetMax(3);
  fManager->Reset();
  fManager->UnBreak();
  EXPECT_FALSE(fManager->StepIt());
  EXPECT_TRUE(TakeCalls().empty());
  // Stop with a delay of the last item while hidden starts no timer.
  fManager->Start(u"X", u"", -1, 0);
  fManager->Break();
  fManager->Stop(200);
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwHidden);
  EXPECT_FALSE(fManager->TimerEnabled());
}

TEST_F(WaitWinTest, ProgressStepsStopAtMaxAndRedrawAtMostOncePerSecond) {
  fManager->Start(u"P", u"", 3, 0);
  TakeCalls();
  fApp.AdvanceClock(1000);
  std::vector<bool> steps;
  for (int i = 0; i < 4; ++i) steps.push_back(fManager->StepIt());
  EXPECT_EQ(steps, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(fManager->Peek()->Position, 3);
  EXPECT_EQ(TakeCalls(), Calls{"show P/ 1/3"});  // one redraw let through, the rest dropped
  fApp.AdvanceClock(1000);
  EXPECT_FALSE(fManager->StepIt());
  EXPECT_EQ(TakeCalls(), Calls{"show P/ 3/3"});

  fManager->SetMax(10);
  fManager->SetMax(2);
  EXPECT_EQ(fManager->Peek()->Position, 2);
  fManager->Reset();
  EXPECT_EQ(fManager->Peek()->Position, 0);

  fManager->Start(u"N", u"", -1, 0);  // no bar: no steps
  EXPECT_FALSE(fManager->StepIt());
  fManager->Reset();
  EXPECT_EQ(fManager->Peek()->Position, 0);
}

TEST_F(WaitWinTest, TheTaskBarFollowsTheProgress) {
  TRecordingTaskBar* bar = NxCreate<TRecordingTaskBar>();
  TIntfPtr<INxWinTaskBarACe> barRef(static_cast<INxWinTaskBarACe*>(bar));
  fManager->SetWinTaskBarACe(barRef);
  auto copy = fManager->New(nullptr);
  EXPECT_EQ(copy->WinTaskBarACe().get(), barRef.get());
  fManager->Start(u"A", u"", 0, 0);
  fManager->Start(u"B", u"", 10, 0);
  for (int i = 0; i < 4; ++i) fManager->StepIt();
  fManager->Update();
  fManager->StopAll();
  EXPECT_EQ(bar->Calls, (Calls{"indeterminate", "0 of 10", "4 of 10", "none"}));
  EXPECT_EQ(fManager->Count(), 0);
  fManager->SetWinTaskBarACe(nullptr);
  copy.reset();
}

TEST_F(WaitWinTest, BreaksSuspendTheDisplayUntilAsManyUnBreaks) {
  fManager->Start(u"C", u"T", -1, 0);
  TakeCalls();
  fManager->Break();
  fManager->Break();
  fManager->UnBreak();
  EXPECT_EQ(TakeCalls(), (Calls{"hide", "hide"}));
  fManager->SetText(u"still hidden");
  EXPECT_EQ(TakeCalls(), Calls{"hide"});
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwHidden);
  fManager->UnBreak();
  EXPECT_EQ(TakeCalls(), Calls{"show C/still hidden 0/-1"});
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwShown);

  // With an empty stack a Break cancels a pending hide.
  fManager->Stop(500);
  EXPECT_TRUE(fManager->TimerEnabled());
  fManager->Break();
  EXPECT_FALSE(fManager->TimerEnabled());
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwHidden);
}

// The stack at its edges: every operation on an empty stack, an UnBreak without a Break, a
// delayed Stop while nothing is shown, a second delayed Start keeping the first timer, and
// extreme maxima and delays.
TEST_F(WaitWinTest, TheStackAtItsEdges) {
  // Empty stack: harmless, nothing reaches the board; Stop only puts the cursor back.
  fApp.SetScreenCursor(nx_widgets::crHourGlass);
  fManager->Stop(0);
  EXPECT_EQ(fApp.ScreenCursor(), nx_widgets::crDefault);
  fManager->SetText(u"x");
  fManager->SetMax(5);
  fManager->Reset();
  fManager->UnBreak();
  fManager->Break();
  EXPECT_FALSE(fManager->StepIt());
  EXPECT_EQ(TakeCalls(), Calls{});
  EXPECT_EQ(fManager->Count(), 0);

  // An UnBreak without a Break: the item counts as not broken and shows.
  fManager->Start(u"C", u"T", -1, 0);
  fManager->UnBreak();
  EXPECT_EQ(fManager->Peek()->BreakCount, -1);
  fManager->SetText(u"U");
  EXPECT_EQ(TakeCalls(), (Calls{"show C/T 0/-1", "show C/T 0/-1", "show C/U 0/-1"}));
  fManager->StopAll();
  TakeCalls();

  // A delayed Stop while hidden stays hidden and starts no timer.
  fManager->Start(u"B", u"", -1, 0);
  fManager->Break();
  fManager->Stop(500);
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwHidden);
  EXPECT_FALSE(fManager->TimerEnabled());
  TakeCalls();

  // A second delayed Start keeps the first one's time.
  fManager->Start(u"A", u"", -1, 500);
  fApp.AdvanceClock(300);
  fManager->Start(u"B", u"", -1, 1000);
  EXPECT_EQ(TakeCalls(), Calls{});
  fApp.AdvanceClock(250);
  EXPECT_EQ(TakeCalls(), Calls{"show B/ 0/-1"});
  fManager->StopAll();
  TakeCalls();

  // Extremes: the smallest maximum pulls the position down with it and ends the steps;
  // the largest delay waits; a negative delay does no harm.
  fManager->Start(u"M", u"", 3, 0);
  fManager->StepIt();
  fManager->SetMax(INT32_MIN);
  EXPECT_EQ(fManager->Peek()->Position, INT32_MIN);
  EXPECT_FALSE(fManager->StepIt());
  fManager->SetMax(INT32_MAX);
  EXPECT_TRUE(fManager->StepIt());
  fManager->StopAll();
  TakeCalls();
  fManager->Start(u"L", u"", -1, INT32_MAX);
  fApp.AdvanceClock(10000);
  EXPECT_EQ(TakeCalls(), Calls{});
  fManager->StopAll();
  fManager->Start(u"N", u"", -1, -1);
  fManager->Stop(-1);
  fManager->StopAll();
  EXPECT_EQ(fManager->Count(), 0);
}

TEST_F(WaitWinTest, AnotherBoardHidesTheActiveOneUnlessAskedNotTo) {
  TRecordingBoard* otherObj = NxCreate<TRecordingBoard>();
  TIntfPtr<INxWaitWinBoard> other(static_cast<INxWaitWinBoard*>(otherObj));
  fManager->Start(u"C", u"", -1, 0);
  TakeCalls();
  fManager->SetBoard(other, false);
  EXPECT_EQ(TakeCalls(), Calls{"hide"});
  EXPECT_EQ(otherObj->Calls, Calls{"show C/ 0/-1"});
  fManager->SetBoard(nullptr, true);
  EXPECT_EQ(otherObj->Calls.size(), 1u);
  EXPECT_EQ(TakeCalls(), Calls{"show C/ 0/-1"});  // back on the default board
}

TEST_F(WaitWinTest, TheDialogBoardWritesTheTitleAndPutsTheFirstOneBack) {
  nx_widgets::TForm form(nullptr);
  form.SetText(u"Vlastnosti");
  TIntfPtr<INxWaitWinBoard> board(static_cast<INxWaitWinBoard*>(NxCreate<TNxDialogWaitWinBoard>(&form)));
  fManager->SetBoard(board, false);
  fManager->Start(u"Načítanie dát", u"Prebieha…", -1, 0);
  EXPECT_EQ(form.Text(), u"Vlastnosti - Načítanie dát - Prebieha…");
  fManager->Start(u"", u"Prebieha…", -1, 0);
  EXPECT_EQ(form.Text(), u"Vlastnosti - Prebieha…");
  fManager->Stop(0);
  fManager->Stop(0);
  EXPECT_EQ(form.Text(), u"Vlastnosti");
  fManager->SetBoard(nullptr, true);
  Dispose<INxWaitWinBoard>::Now(board);
}

// The dialog board's title for each kind of item, and the first caption put back even after
// the program changed the caption meanwhile.
TEST_F(WaitWinTest, TheDialogBoardsTitlePerItemAndTheFirstCaptionForEver) {
  nx_widgets::TForm form(nullptr);
  form.SetText(u"Vlastnosti");
  TIntfPtr<INxWaitWinBoard> board(static_cast<INxWaitWinBoard*>(NxCreate<TNxDialogWaitWinBoard>(&form)));
  fManager->SetBoard(board, false);
  const struct {
    const char16_t *Caption, *Text, *Title;
  } cases[] = {
      {u"Export", u"", u"Vlastnosti - Export"},
      {u"", u"", u"Vlastnosti"},
      {u"Č", u"Ž", u"Vlastnosti - Č - Ž"},
  };
  for (const auto& c : cases) {
    fManager->Start(c.Caption, c.Text, -1, 0);
    EXPECT_EQ(form.Text(), c.Title);
    fManager->Stop(0);
    EXPECT_EQ(form.Text(), u"Vlastnosti");
  }
  form.SetText(u"Iný");
  fManager->Start(u"A", u"B", -1, 0);
  EXPECT_EQ(form.Text(), u"Vlastnosti - A - B");
  fManager->Stop(0);
  EXPECT_EQ(form.Text(), u"Vlastnosti");
  fManager->SetBoard(nullptr, true);
  Dispose<INxWaitWinBoard>::Now(board);
}

TEST_F(WaitWinTest, TheWaitFormIsCentredInTheWorkArea) {
  TWaitWinForm* form = NxCreate<TWaitWinForm>(nullptr);
  const TRect area = fApp.MonitorFromPoint(TPoint{0, 0}).WorkArea;
  EXPECT_EQ(form->Left(), area.Left + (area.Width() - form->Width()) / 2);
  EXPECT_EQ(form->Top(), area.Top + (area.Height() - form->Height()) / 2);
  EXPECT_EQ(form->ClientWidth(), 337);
  TObject::Free(form);
}

TEST_F(WaitWinTest, TheEmbeddedBoardFillsItsLabelAndBar) {
  nx_widgets::TForm form(nullptr);
  auto* label = new TNCLLabel(&form);
  label->SetParent(&form);
  auto* bar = new TNCLProgressBar(&form);
  bar->SetParent(&form);
  auto manager = fManager->NewEmbedded(label, bar, nullptr);
  manager->Start(u"hidden caption", u"Ukladám", 8, 0);
  for (int i = 0; i < 3; ++i) manager->StepIt();
  manager->Update();
  EXPECT_EQ(label->Caption(), u"Ukladám");
  EXPECT_EQ(bar->Max(), 8);
  EXPECT_EQ(bar->Position(), 3);
  manager->Stop(0);
  EXPECT_EQ(label->Caption(), u"");
  EXPECT_EQ(bar->Position(), 0);
}

TEST_F(WaitWinTest, TheFormBoardShowsTheFormAndGrowsItForTheBar) {
  TIntfPtr<INxWaitWinBoard> board(static_cast<INxWaitWinBoard*>(NxCreate<TNxFormWaitWinBoard>()));
  auto* formBoard = dynamic_cast<TNxFormWaitWinBoard*>(board.get());
  fManager->SetBoard(board, true);
  fManager->Start(u"Export", u"Zapisujem súbor", -1, 0);
  TWaitWinForm* form = formBoard->Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->Text(), u"Export");
  EXPECT_EQ(form->lblText->Caption(), u"Zapisujem súbor");
  EXPECT_FALSE(form->barProgress->Visible());
  const int low = form->Height();
  fManager->Start(u"Export", u"Riadok 4", 10, 0);
  EXPECT_TRUE(form->barProgress->Visible());
  EXPECT_EQ(form->Height(), low + 24);
  // The form's bar keeps the form's size, not the 17 pixels of a bar made in code.
  EXPECT_EQ(form->barProgress->Width(), 273);
  EXPECT_EQ(form->barProgress->Height(), 16);
  fManager->Stop(0);
  EXPECT_EQ(form->Height(), low);

  // A form closed by its message goes; the next Show makes a new one.
  fApp.PostMessage(form->Handle(), WM_WAITWINCLOSE);
  fApp.ProcessMessages();
  EXPECT_EQ(formBoard->Form(), nullptr);
  fManager->SetText(u"znova");
  ASSERT_NE(formBoard->Form(), nullptr);
  EXPECT_EQ(formBoard->Form()->lblText->Caption(), u"znova");

  // The user closes it with the window's close button: it goes the same way.
  CloseByUser(*formBoard->Form());
  EXPECT_EQ(formBoard->Form(), nullptr);
  fManager->SetText(u"ešte raz");
  ASSERT_NE(formBoard->Form(), nullptr);
  EXPECT_EQ(formBoard->Form()->lblText->Caption(), u"ešte raz");

  fManager->StopAll();
  EXPECT_EQ(formBoard->Form(), nullptr);  // hiding frees the form
  fManager->SetBoard(nullptr, true);
  Dispose<INxWaitWinBoard>::Now(board);
}

TEST_F(WaitWinTest, TheWaitFormPaintsButKeepsOtherMessagesQueued) {
  TWaitWinForm* form = NxCreate<TWaitWinForm>(nullptr);
  form->ShowWaitForm();
  fApp.ProcessMessages();
  form->lblText->SetCaption(u"Prebieha…");
  form->lblText->Invalidate();
  fApp.PostMessage(form->Handle(), WM_WAITWINCLOSE);
  const int queued = fApp.QueueLength();
  form->ProcessMessages();
  TWindowMsg msg;
  EXPECT_FALSE(fApp.PeekMessage(msg, form->Handle(), WM_PAINT, WM_PAINT, 0));
  EXPECT_EQ(fApp.QueueLength(), queued);  // the close request is still there
  fApp.ProcessMessages();
  EXPECT_FALSE(form->Visible());
  TObject::Free(form);
}

TEST_F(WaitWinTest, TheWaitFormLooksAsDesigned) {
  TWaitWinForm* form = NxCreate<TWaitWinForm>(nullptr);
  form->SetText(u"Export");
  form->lblText->SetCaption(u"Zapisujem výpis do súboru, počkajte prosím…");
  form->barProgress->SetMax(10);
  form->barProgress->SetPosition(4);
  form->ShowWaitForm();
  EXPECT_EQ(form->ClientWidth(), 337);
  EXPECT_EQ(form->ClientHeight(), 97);
  EXPECT_TRUE(MatchesGolden(nx_widgets::RenderToSurface(*form), "wait_win_form"));
  TObject::Free(form);
}

TEST_F(WaitWinTest, EachThreadHasItsOwnManagerAndMessageBoxesPauseIt) {
  TNxWaitWinManager* mine = &WaitWinManager();
  EXPECT_EQ(mine, &WaitWinManager());
  TNxWaitWinManager* theirs = nullptr;
  std::thread worker([&] {
    theirs = &WaitWinManager();
    nx_nvcl::WaitWinStart(u"worker", u"", 0);  // no board on a worker: nothing drawn
    FinalizeWaitWinThread();
  });
  worker.join();
  EXPECT_NE(theirs, mine);

  nx_nvcl::WaitWinSetBoard(fBoard);
  nx_nvcl::WaitWinStart(u"C", u"", 0);
  TakeCalls();
  auto pause = CFxShowWindows::ThreadWaitWinPause();
  ASSERT_TRUE(pause);
  pause->Break();
  pause->UnBreak();
  EXPECT_EQ(TakeCalls(), (Calls{"hide", "show C/ 0/-1"}));
  nx_nvcl::WaitWinStop(0);
  nx_nvcl::WaitWinSetBoard(nullptr);
}

// A delayed show whose timer never ran because the thread was busy (the tick counter moved,
// no messages were dispatched): the next Start or refresh after the due tick shows at once;
// up to the due tick itself it keeps waiting, and the timer brings no second show later.
TEST_F(WaitWinTest, AnOverdueShowComesWithTheNextStartOrRefresh) {
  UInt64 busy = 0;  // time spent without dispatching messages
  SetTickCountSource([this, &busy] { return fApp.Now() + 1000000 + busy; });

  // A refresh: not at the due tick, one millisecond later yes.
  fManager->Start(u"A", u"T", -1, 500);
  busy += 500;
  fManager->SetText(u"x");
  EXPECT_EQ(TakeCalls(), Calls{});
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwShowing);
  busy += 1;
  fManager->SetText(u"y");
  EXPECT_EQ(TakeCalls(), Calls{"show A/y 0/-1"});
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwShown);
  EXPECT_FALSE(fManager->TimerEnabled());
  fApp.AdvanceClock(1000);
  EXPECT_EQ(TakeCalls(), Calls{});
  fManager->StopAll();
  TakeCalls();

  // A nested Start with a long delay of its own shows the new item at once.
  fManager->Start(u"A", u"", -1, 500);
  busy += 600;
  fManager->Start(u"B", u"", 10, 5000);
  EXPECT_EQ(TakeCalls(), Calls{"show B/ 0/10"});
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwShown);
  EXPECT_FALSE(fManager->TimerEnabled());
  fManager->StopAll();
  TakeCalls();

  // A step of the progress is a refresh too (the debounce lets it through after a second).
  fManager->Start(u"P", u"", 5, 500);
  busy += 1000;
  EXPECT_TRUE(fManager->StepIt());
  EXPECT_EQ(TakeCalls(), Calls{"show P/ 1/5"});
  fManager->StopAll();
  TakeCalls();

  // A show still pending when the last item went with a delay: a Start after its due tick
  // shows at once although the display is on its way down.
  fManager->Start(u"A", u"", -1, 500);
  fManager->Stop(300);
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwHiding);
  busy += 600;
  fManager->Start(u"C", u"", -1, 5000);
  EXPECT_EQ(TakeCalls(), Calls{"show C/ 0/-1"});
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwShown);
  fManager->StopAll();
  SetTickCountSource([this] { return fApp.Now() + 1000000; });
}

// A refresh paints the wait forms of the calling thread, and only when the manager is asked
// to let forms paint; another thread leaves them alone.
TEST_F(WaitWinTest, ARefreshPaintsTheWaitFormsOfItsOwnThread) {
  TWaitWinForm* form = NxCreate<TWaitWinForm>(nullptr);
  form->ShowWaitForm();
  fApp.ProcessMessages();
  auto paintPending = [&] {
    TWindowMsg msg;
    return fApp.PeekMessage(msg, form->Handle(), WM_PAINT, WM_PAINT, 0);
  };
  auto dirty = [&] {
    form->lblText->SetCaption(form->lblText->Caption() + u".");
    form->lblText->Invalidate();
    ASSERT_TRUE(paintPending());
  };
  fManager->Start(u"C", u"T", -1, 0);

  dirty();
  fManager->SetText(u"off");  // ProcessFormsMessages is off at creation
  EXPECT_TRUE(paintPending());

  fManager->SetProcessFormsMessages(true);
  std::thread other([] { TNxWaitWinManager::TNxProcessMessages::ProcessMessages(); });
  other.join();
  EXPECT_TRUE(paintPending()) << "another thread's wait form was painted";
  fManager->SetText(u"on");
  EXPECT_FALSE(paintPending());

  fManager->StopAll();
  TObject::Free(form);
}

// A thread of the module ends: its manager goes (what it showed is hidden) and so does its
// null board (a leak otherwise).
TEST_F(WaitWinTest, AModuleThreadsManagerAndNullBoardGoWhenTheThreadEnds) {
  std::atomic<UInt64> ticks{5000000};
  SetTickCountSource([&ticks] { return ticks.load(); });
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
  Cardinal workerId = 0;
  auto timer = NxCreateOwned<TNxTimer>(u"WaitWinWorker");
  timer->SetInterval(1);
  timer->StartTimer([&](TObject*) {
    std::lock_guard<std::mutex> g(lock);
    if (done) return;
    workerId = nx_os::CurrentThreadId();
    (void)nx_nvcl::NullWaitWinBoard();
    nx_nvcl::WaitWinSetBoard(fBoard);
    nx_nvcl::WaitWinStart(u"W", u"", 0);
    done = true;
    changed.notify_all();
  });
  {
    std::unique_lock<std::mutex> g(lock);
    for (int i = 0; i < 1000 && !done; ++i) {
      ticks += 10;
      changed.wait_for(g, std::chrono::milliseconds(10), [&] { return done; });
    }
    ASSERT_TRUE(done);
  }
  EXPECT_EQ(TakeCalls(), (Calls{"show W/ 0/-1"}));
  timer->StopTimer(false);
  EXPECT_NE(workerId, nx_os::CurrentThreadId());
  EXPECT_EQ(TakeCalls(), (Calls{"hide"})) << "the worker's manager outlived its thread";
  SetTickCountSource([this] { return fApp.Now() + 1000000; });
}

// New managers take ProcessFormsMessages from their maker; the embedded board comes before
// the default board and after a board set; a manager that goes hides its embedded board.
TEST_F(WaitWinTest, NewManagersCopyTheirMakersSettingsAndHideTheirEmbeddedBoardWhenTheyGo) {
  fManager->SetProcessFormsMessages(true);
  EXPECT_TRUE(fManager->New(nullptr)->ProcessFormsMessages());
  nx_widgets::TForm form(nullptr);
  auto* label = new TNCLLabel(&form);
  label->SetParent(&form);
  auto embedded = fManager->NewEmbedded(label, nullptr, fBoard);
  EXPECT_TRUE(embedded->ProcessFormsMessages());
  EXPECT_EQ(embedded->ActiveBoard().get(), embedded->EmbeddedBoard().get());
  embedded->Start(u"c", u"Načítavam", -1, 0);
  EXPECT_EQ(label->Caption(), u"Načítavam");
  EXPECT_EQ(TakeCalls(), Calls{});  // the default board stays idle
  embedded.reset();
  EXPECT_EQ(label->Caption(), u"");

  embedded = TNxWaitWinManager::CreateEmbedded(label, nullptr, nullptr);
  embedded->SetBoard(fBoard, true);
  EXPECT_EQ(embedded->ActiveBoard().get(), fBoard.get());
  fManager->SetProcessFormsMessages(false);
}

// A pending show met by a delayed Stop hides at the stop's delay and never shows; an
// immediate inner item shows at once and turns the timer off; the stop of a pending inner
// waits for the first time; SetMax below the position pulls it down, Reset leaves an item
// without a bar alone.
TEST_F(WaitWinTest, PendingShowsMeetDelayedStopsAndImmediateInnerItems) {
  // Start pending, Stop with a delay: the hide comes at the stop's delay, no show ever.
  fManager->Start(u"C", u"T", -1, 500);
  fManager->Stop(100);
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwHiding);
  fApp.AdvanceClock(99);
  EXPECT_EQ(TakeCalls(), Calls{});
  fApp.AdvanceClock(1);
  EXPECT_EQ(TakeCalls(), Calls{"hide"});
  fApp.AdvanceClock(1000);
  EXPECT_EQ(TakeCalls(), Calls{});
  EXPECT_EQ(fManager->State(), TNxWaitWinManager::wwHidden);
  // A pending outer, an immediate inner: shown at once, the timer off; the outer comes back
  // at the inner's stop and nothing more at the outer's old time.
  fManager->Start(u"A", u"", -1, 500);
  fManager->Start(u"B", u"", -1, 0);
  EXPECT_EQ(TakeCalls(), Calls{"show B/ 0/-1"});
  EXPECT_FALSE(fManager->TimerEnabled());
  fManager->Stop(0);
  EXPECT_EQ(TakeCalls(), Calls{"show A/ 0/-1"});
  fApp.AdvanceClock(600);
  EXPECT_EQ(TakeCalls(), Calls{});
  // Two pending: the inner's stop does not show before time; the outer shows at the first time.
  fManager->StopAll();
  TakeCalls();
  fManager->Start(u"P", u"", -1, 500);
  fManager->Start(u"Q", u"", -1, 800);
  fManager->Stop(0);
  EXPECT_EQ(TakeCalls(), Calls{});
  fApp.AdvanceClock(500);
  EXPECT_EQ(TakeCalls(), Calls{"show P/ 0/-1"});
  // SetMax on a shown item with a bar below the position; Reset of a negative maximum.
  fManager->SetMax(-1);
  EXPECT_EQ(fManager->Peek()->Position, -1);
  fManager->Reset();
  EXPECT_EQ(fManager->Peek()->Position, -1);
  fManager->StopAll();
}

// The embedded board keeps its bar as it was for an item without one, and runs without
// label or bar.
TEST_F(WaitWinTest, TheEmbeddedBoardKeepsItsBarForAnItemWithoutOneAndWorksWithoutControls) {
  nx_widgets::TForm form(nullptr);
  auto* label = new TNCLLabel(&form);
  label->SetParent(&form);
  auto* bar = new TNCLProgressBar(&form);
  bar->SetParent(&form);
  auto manager = fManager->NewEmbedded(label, bar, nullptr);
  manager->Start(u"A", u"Ukladám", 8, 0);
  for (int i = 0; i < 3; ++i) manager->StepIt();
  manager->Update();
  manager->Start(u"B", u"Čítam", -1, 0);
  EXPECT_EQ(label->Caption(), u"Čítam");
  EXPECT_EQ(bar->Max(), 8);
  EXPECT_EQ(bar->Position(), 3);
  manager->StopAll();
  EXPECT_EQ(label->Caption(), u"");
  EXPECT_EQ(bar->Position(), 0);
  auto bare = fManager->NewEmbedded(nullptr, nullptr, nullptr);
  bare->Start(u"C", u"T", 5, 0);
  bare->StepIt();
  bare->Update();
  bare->Stop(0);
  EXPECT_EQ(bare->Count(), 0);
}

}  // namespace wait_win_test
}  // namespace nvcl_test

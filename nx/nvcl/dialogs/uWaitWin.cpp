/*
 * Keeps a stack of wait items for a thread and runs a small state machine that decides when a
 * board draws the top one. Start pushes and Stop pops, and either may set a delay on the single
 * timer they share; fState tells TimerStep whether that delay ends in a show or a hide. Text and
 * position changes go to the top item and reach the board through UpdateBoard. The free functions
 * at the end forward to a manager made once per thread, which FinalizeWaitWinThread releases.
 */
#include "nx/nvcl/dialogs/uWaitWin.h"

#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/runtime/iDisposable.h"
#include "nx/zud/runtime/iPerformance.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Threads.h"
#include "platform/widgets/controls/ExtControls.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_widgets;

namespace {

Cardinal WaitWinTick() { return CFxPerformance::GetTickCount(); }

void SetWaitWinScreenCursor(TCursor ACursor) {
  // Only the thread that runs the window layer owns the screen cursor.
  if (nx_os::CurrentThreadId() == nx_os::MainThreadId()) Application().SetScreenCursor(ACursor);
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxWaitWinManager

TNxWaitWinManager::TNxWaitWinManager(const TIntfPtr<INxWaitWinBoard>& ABoard) : fDefaultWaitWinBoard(ABoard) {
  fDebouncedUpdateBoard = Func::Debounce([this] { UpdateBoard(); }, 1000);
}

std::unique_ptr<TNxWaitWinManager> TNxWaitWinManager::CreateEmbedded(TCustomLabel* ALabel, TProgressBar* AProgress,
                                                                     const TIntfPtr<INxWaitWinBoard>& ABoard) {
  auto manager = std::make_unique<TNxWaitWinManager>(ABoard);
  // ABoard is only the default here; the embedded board outranks it until SetBoard names another.
  manager->fEmbeddedBoard = TIntfPtr<INxWaitWinBoard>(NxCreate<TNxEmbeddedWaitWinBoard>(ALabel, AProgress));
  return manager;
}

TNxWaitWinManager::~TNxWaitWinManager() {
  try {
    // Runs while the boards are still held, because hiding needs the active board to clear its
    // display.
    StopAll();
  } catch (...) {
    // A destructor cannot raise: the failure is reported and the boards are let go below.
    ReportUnraisedFailure(u"TNxWaitWinManager: stopping the wait windows failed", std::current_exception());
  }
  fTimer.reset();
  if (fEmbeddedBoard) Dispose<INxWaitWinBoard>::Now(fEmbeddedBoard);
  fBoard = nullptr;
  fDefaultWaitWinBoard = nullptr;
}

std::unique_ptr<TNxWaitWinManager> TNxWaitWinManager::New(const TIntfPtr<INxWaitWinBoard>& ABoard) const {
  auto manager = std::make_unique<TNxWaitWinManager>(ABoard);
  manager->fProcessFormsMessages = fProcessFormsMessages;
  manager->fWinTaskBarACe = fWinTaskBarACe;
  return manager;
}

std::unique_ptr<TNxWaitWinManager> TNxWaitWinManager::NewEmbedded(TCustomLabel* ALabel, TProgressBar* AProgress,
                                                                  const TIntfPtr<INxWaitWinBoard>& ABoard) const {
  auto manager = CreateEmbedded(ALabel, AProgress, ABoard);
  manager->fProcessFormsMessages = fProcessFormsMessages;
  manager->fWinTaskBarACe = fWinTaskBarACe;
  return manager;
}

void TNxWaitWinManager::StartTimer(Integer AInterval) {
  if (!fTimer) {
    fTimer = std::make_unique<TTimer>(nullptr);
    fTimer->SetEnabled(false);
    fTimer->SetOnTimer([this](TObject*) { TimerStep(); });
  }
  fTimer->SetEnabled(false);
  // An interval of 0 would leave the timer silent, so 0 or less becomes 1 ms. Disabling first
  // makes the countdown start afresh.
  fTimer->SetInterval(static_cast<Cardinal>(AInterval > 0 ? AInterval : 1));
  fTimer->SetEnabled(true);
}

void TNxWaitWinManager::StopTimer() {
  if (fTimer) fTimer->SetEnabled(false);
}

// Zero means that no show is pending. The comparison is strict: a delay of 500 set at tick 1000
// gives 1500 and is due from 1501.
bool TNxWaitWinManager::ShowIsDue() const { return fTimeToShow != 0 && WaitWinTick() > fTimeToShow; }

TIntfPtr<INxWaitWinBoard> TNxWaitWinManager::GetActiveBoard() const {
  if (fBoard) return fBoard;
  if (fEmbeddedBoard) return fEmbeddedBoard;
  return fDefaultWaitWinBoard;
}

void TNxWaitWinManager::SetBoard(const TIntfPtr<INxWaitWinBoard>& ABoard, bool ADontHide) {
  if (ABoard.get() != fBoard.get()) {
    if (!ADontHide) {
      // Must come before fBoard changes, since GetActiveBoard would then answer the new board and
      // the old one would stay up.
      if (auto active = GetActiveBoard()) active->Hide();
    }
    fBoard = ABoard;
  }
  UpdateBoard();
}

void TNxWaitWinManager::Start(const String& ACaption, const String& AText, Integer AMax, Integer ATimeOut) {
  auto item = std::make_unique<TNxWaitWinItem>();
  item->Caption = ACaption;
  item->Text = AText;
  item->Max = AMax;
  fItems.push_back(std::move(item));
  // The clock is checked here as well as by the timer, because a busy thread may not get round to
  // its timer messages. While a show is already pending its deadline stands: starts at ticks 1000
  // and 1300, both with 500, are still due after 1500.
  if (ATimeOut == 0 || fState == wwShown || ShowIsDue()) {
    ShowBoard();
  } else if (fState == wwHiding || fState == wwHidden) {
    // From wwHiding this also cancels the pending hide, as the timer is reused; what the board
    // shows stays until the new delay ends or a refresh draws the new item.
    fState = wwShowing;
    StartTimer(ATimeOut);
    fTimeToShow = WaitWinTick() + static_cast<Cardinal>(ATimeOut);
  }
}

void TNxWaitWinManager::Stop(Integer ATimeOut) {
  if (fItems.empty()) {
    SetWaitWinScreenCursor(crDefault);
    return;
  }
  fItems.pop_back();
  if (!fItems.empty()) {
    UpdateBoard();
    return;
  }
  if (ATimeOut == 0) {
    HideBoard();
  } else if (fState != wwHidden) {
    // A show still pending turns into a hide, so an operation shorter than its delay never
    // appears. When already hidden there is nothing to delay.
    fState = wwHiding;
    StartTimer(ATimeOut);
  }
}

void TNxWaitWinManager::TimerStep() {
  // Makes the timer one-shot; the next delay has to start it again.
  StopTimer();
  if (fState == wwShowing)
    ShowBoard();
  else if (fState == wwHiding)
    HideBoard();
  fTimeToShow = 0;
}

void TNxWaitWinManager::ShowBoard() {
  if (fItems.empty()) return;
  StopTimer();
  TNxWaitWinItem* top = Peek();
  // Only the top item's breaks count, so an item started on top of a suspended one, for instance
  // from inside a dialog, is displayed.
  if (top->BreakCount > 0) return;
  SetWaitWinScreenCursor(crHourGlass);
  UpdateTaskBar();
  if (auto board = GetActiveBoard()) board->Show(top);
  fState = wwShown;
  fTimeToShow = 0;
}

void TNxWaitWinManager::HideBoard() {
  StopTimer();
  ClearTaskBar();
  SetWaitWinScreenCursor(crDefault);
  if (auto board = GetActiveBoard()) board->Hide();
  fState = wwHidden;
  fTimeToShow = 0;
}

void TNxWaitWinManager::UpdateBoard() {
  if (fItems.empty()) return;
  if (Peek()->BreakCount > 0) {
    HideBoard();
    return;
  }
  // Forms get to paint even while the item is still waiting for its delay. The state is read
  // afterwards, and ShowBoard checks the stack again.
  if (fProcessFormsMessages) TNxProcessMessages::ProcessMessages();
  if (fState == wwShowing && !ShowIsDue()) return;
  ShowBoard();
}

void TNxWaitWinManager::UpdateTaskBar() {
  if (!fWinTaskBarACe) return;
  const TNxWaitWinItem* top = Peek();
  // A Max of 0 also counts as indeterminate, which keeps a zero total away from the task bar.
  if (top->Max <= 0)
    fWinTaskBarACe->SetProgressStateAll(tbpsIndeterminate);
  else
    fWinTaskBarACe->SetProgressValueAll(static_cast<UInt64>(top->Position), static_cast<UInt64>(top->Max));
}

void TNxWaitWinManager::ClearTaskBar() {
  if (fWinTaskBarACe) fWinTaskBarACe->SetProgressStateAll(tbpsNone);
}

void TNxWaitWinManager::StopAll() {
  HideBoard();
  fItems.clear();
}

void TNxWaitWinManager::Break() {
  if (!fItems.empty()) {
    ++Peek()->BreakCount;
    HideBoard();
  } else if (TimerEnabled()) {
    StopAll();
  }
}

void TNxWaitWinManager::UnBreak() {
  if (fItems.empty()) return;
  // Acts on the item on top now, so items started since the Break must be stopped first for the
  // pair to match. After two breaks the first call leaves 1 and ShowBoard still refuses; the
  // second shows at once, without the rest of any start delay.
  --Peek()->BreakCount;
  ShowBoard();
}

void TNxWaitWinManager::SetText(const String& AText) {
  if (fItems.empty()) return;
  Peek()->Text = AText;
  UpdateBoard();
}

void TNxWaitWinManager::SetMax(Integer AMax) {
  if (fItems.empty()) return;
  TNxWaitWinItem* top = Peek();
  top->Max = AMax;
  // Keeps Position within Max: at position 8, a new maximum of 5 moves it to 5.
  if (AMax < top->Position) top->Position = AMax;
  UpdateBoard();
}

void TNxWaitWinManager::Reset() {
  if (fItems.empty() || Peek()->Max < 0) return;
  Peek()->Position = 0;
  UpdateBoard();
}

bool TNxWaitWinManager::StepIt() {
  if (fItems.empty() || Peek()->Max < 0) return false;
  TNxWaitWinItem* top = Peek();
  bool result = false;
  if (top->Position < top->Max) {
    ++top->Position;
    result = true;
  }
  // Requested even when the position did not move. With Max 3, three calls answer true and the
  // fourth false.
  fDebouncedUpdateBoard();
  return result;
}

void TNxWaitWinManager::TNxProcessMessages::ProcessMessages() {
  // The window layer's windows all belong to the thread that runs it.
  if (nx_os::CurrentThreadId() != nx_os::MainThreadId()) return;
  const std::vector<TCustomForm*> forms = Application().Forms();  // a copy: painting may change the list
  for (TCustomForm* form : forms) {
    const auto& now = Application().Forms();
    // Painting one form may destroy another, so a pointer from the copy is used only while the
    // application still lists it.
    if (std::find(now.begin(), now.end(), form) == now.end()) continue;
    if (!form->HandleAllocated() || !form->Visible()) continue;
    if (auto* painter = dynamic_cast<INxWaitWinProcessMessages*>(form)) painter->ProcessMessages();
  }
}

// ---------------------------------------------------------------------------
// TNxEmbeddedWaitWinBoard

void TNxEmbeddedWaitWinBoard::DoShow(TNxWaitWinItem* AItem) {
  // Setting the caption only when it differs avoids needless repaints; Update then paints at once,
  // without waiting for the message loop.
  if (fLabel && fLabel->Caption() != AItem->Text) {
    fLabel->SetCaption(AItem->Text);
    fLabel->Update();
  }
  if (fProgress && AItem->Max >= 0) {
    // The maximum goes first so that the position is measured against the new range.
    fProgress->SetMax(AItem->Max);
    fProgress->SetPosition(AItem->Position);
    fProgress->Update();
  }
}

// The controls belong to the form and stay visible; only their content is cleared.
void TNxEmbeddedWaitWinBoard::DoHide() {
  if (fLabel) {
    fLabel->SetCaption(String());
    fLabel->Update();
  }
  if (fProgress) {
    fProgress->SetPosition(0);
    fProgress->Update();
  }
}

void TNxEmbeddedWaitWinBoard::DisconnectAppContext() {
  // The controls are borrowed and may go before the board; from here on showing and hiding do
  // nothing.
  fLabel = nullptr;
  fProgress = nullptr;
  TNxWaitWinBoard::DisconnectAppContext();
}

// ---------------------------------------------------------------------------
// The calling thread's manager

namespace {

// Raw references, as every thread variable a thread's clean-up releases: the C++ end of a
// thread (at the process's end the main thread's, before the clean-up runs) leaves them alone,
// and FinalizeWaitWinThread frees them.
thread_local TNxWaitWinManager* tWaitWinManager = nullptr;
thread_local INxWaitWinBoard* tNullWaitWinBoard = nullptr;

// The thread's pause of wait windows around message boxes and modal dialogs.
class TNxWaitWinManagerPause : public TInterfaced<TInterfacedObject, INxWaitWinPause> {
 public:
  void Break() override {
    // Reads the thread variable directly, so that a message box on a thread without wait windows
    // does not create a manager.
    if (tWaitWinManager) tWaitWinManager->Break();
  }
  void UnBreak() override {
    if (tWaitWinManager) tWaitWinManager->UnBreak();
  }
};

struct TWaitWinThreadRegistration {
  TWaitWinThreadRegistration() { RegisterThreadFinalizeProc(&FinalizeWaitWinThread); }
};

}  // namespace

TNxWaitWinManager& WaitWinManager() {
  // Being static, it registers the clean-up once for the process, on the first call from whichever
  // thread.
  static TWaitWinThreadRegistration registration;
  if (!tWaitWinManager) {
    tWaitWinManager = new TNxWaitWinManager(nullptr);
    // A pause already set for the thread is kept.
    if (!CFxShowWindows::ThreadWaitWinPause())
      CFxShowWindows::SetThreadWaitWinPause(TIntfPtr<INxWaitWinPause>(new TNxWaitWinManagerPause()));
  }
  return *tWaitWinManager;
}

TIntfPtr<INxWaitWinBoard> NullWaitWinBoard() {
  // Detach leaves one reference with the thread variable; FinalizeWaitWinThread takes it back with
  // Attach.
  if (!tNullWaitWinBoard) tNullWaitWinBoard = TIntfPtr<INxWaitWinBoard>(NxCreate<TNxNullWaitWinBoard>()).Detach();
  return TIntfPtr<INxWaitWinBoard>(tNullWaitWinBoard);
}

void FinalizeWaitWinThread() {
  // The variable is emptied first, so a pause call during the teardown finds no manager.
  std::unique_ptr<TNxWaitWinManager> manager(std::exchange(tWaitWinManager, nullptr));
  if (manager && dynamic_cast<TNxWaitWinManagerPause*>(CFxShowWindows::ThreadWaitWinPause().get()))
    CFxShowWindows::SetThreadWaitWinPause(nullptr);
  // Goes before the null board is disposed, because the manager may hold that board and hides its
  // active board while stopping.
  manager.reset();
  if (tNullWaitWinBoard) {
    TIntfPtr<INxWaitWinBoard> board = TIntfPtr<INxWaitWinBoard>::Attach(std::exchange(tNullWaitWinBoard, nullptr));
    Dispose<INxWaitWinBoard>::Now(board);
  }
}

void WaitWinSetBoard(const TIntfPtr<INxWaitWinBoard>& ABoard) { WaitWinManager().SetBoard(ABoard, false); }
void WaitWinStart(const String& ACaption, const String& AText, Integer ATimeOut) {
  // The -1 means an item without a progress bar, on which StepIt answers false.
  WaitWinManager().Start(ACaption, AText, -1, ATimeOut);
}
void WaitWinStartProgress(const String& ACaption, const String& AText, Integer AMax, Integer ATimeOut) {
  WaitWinManager().Start(ACaption, AText, AMax, ATimeOut);
}
void WaitWinStop(Integer ATimeOut) { WaitWinManager().Stop(ATimeOut); }
void WaitWinBreak() { WaitWinManager().Break(); }
void WaitWinUnBreak() { WaitWinManager().UnBreak(); }
void WaitWinSetText(const String& AText) { WaitWinManager().SetText(AText); }
bool WaitWinStepIt() { return WaitWinManager().StepIt(); }
void WaitWinUpdate() { WaitWinManager().Update(); }

}  // namespace nx_nvcl

// Wait windows: a long operation announces itself with a caption, a line of text and, when it
// can count its steps, a progress bar. Each thread has its own manager holding a stack of
// items; every Start pushes one and every Stop pops one, and the innermost item is the one on
// display. The manager decides when the display goes up (at once or after a delay) and when
// it goes, and hands the item to a board that draws it: the form board (fWaitWin), the dialog
// board (uDialogWaitWinBoard), the embedded board (a label and a bar inside some form) or the
// null board. Message boxes and modal dialogs suspend the display (Break / UnBreak).
// Delays run on the window layer's timers and the tick counter, so they move with the
// application's clock.
#pragma once

#include "nx/nvcl/services/iWinTaskBarACe.h"
#include "nx/zud/runtime/Core.Types.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/os/DialogServices.h"
#include "platform/widgets/kernel/Forms.h"

#include <memory>
#include <vector>

namespace nx_widgets {
class TProgressBar;
}

namespace nx_nvcl {

class TCustomLabel;

// A form that can paint while its thread is busy.
class INxWaitWinProcessMessages : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B2CE539B-DA5F-4ED6-A978-0E950199E66A}");
  virtual void ProcessMessages() = 0;
};

class TNxWaitWinManager {
 public:
  // One Start.
  class TNxWaitWinItem {
   public:
    String Caption;
    String Text;
    // Breaks not yet undone; only a positive count suppresses the display.
    Integer BreakCount = 0;
    // Negative: no progress bar.
    Integer Max = -1;
    // Never above Max.
    Integer Position = 0;
  };

  enum TNxWaitWinState { wwShowing, wwShown, wwHiding, wwHidden };

  class INxWaitWinBoard : public virtual IInterface {
   public:
    NX_INTERFACE_GUID("{BCB8132A-EA3C-488A-82CA-E459BA98F31D}");
    // Displays the item; called again for every refresh.
    virtual void Show(TNxWaitWinItem* AItem) = 0;
    virtual void Hide() = 0;
  };

  // The base of the boards: both operations do nothing.
  class TNxWaitWinBoard : public TInterfaced<TNRLInterfacedObject2, INxWaitWinBoard> {
   public:
    void Show(TNxWaitWinItem* AItem) final { DoShow(AItem); }
    void Hide() final { DoHide(); }

   protected:
    virtual void DoShow(TNxWaitWinItem* /*AItem*/) {}
    virtual void DoHide() {}
  };

  // Lets the visible wait forms of the calling thread paint.
  class TNxProcessMessages {
   public:
    TNxProcessMessages() = delete;
    static void ProcessMessages();
  };

  explicit TNxWaitWinManager(const TIntfPtr<INxWaitWinBoard>& ABoard);
  static std::unique_ptr<TNxWaitWinManager> CreateEmbedded(TCustomLabel* ALabel, nx_widgets::TProgressBar* AProgress,
                                                           const TIntfPtr<INxWaitWinBoard>& ABoard);
  ~TNxWaitWinManager();
  TNxWaitWinManager(const TNxWaitWinManager&) = delete;
  TNxWaitWinManager& operator=(const TNxWaitWinManager&) = delete;

  // New managers that take ProcessFormsMessages and WinTaskBarACe from this one.
  std::unique_ptr<TNxWaitWinManager> New(const TIntfPtr<INxWaitWinBoard>& ABoard) const;
  std::unique_ptr<TNxWaitWinManager> NewEmbedded(TCustomLabel* ALabel, nx_widgets::TProgressBar* AProgress,
                                                 const TIntfPtr<INxWaitWinBoard>& ABoard) const;

  // Unless ADontHide, the board active now is hidden when the board changes; a refresh
  // follows in every case.
  void SetBoard(const TIntfPtr<INxWaitWinBoard>& ABoard, bool ADontHide);
  // Stored only; nothing is redrawn.
  void SetDefaultWaitWinBoard(const TIntfPtr<INxWaitWinBoard>& ABoard) { fDefaultWaitWinBoard = ABoard; }

  // Pushes an item; shows it now (ATimeOut 0) or after ATimeOut ms. AMax negative: no bar.
  void Start(const String& ACaption, const String& AText, Integer AMax, Integer ATimeOut);
  // Pops the innermost item; the display goes now (0) or ATimeOut ms after the last one.
  void Stop(Integer ATimeOut);
  void StopAll();
  void Break();
  void UnBreak();
  void SetText(const String& AText);
  void SetMax(Integer AMax);
  void Reset();
  // Advances the innermost item's progress; False at its end, without items or without bar.
  // Redraws at most once per 1000 ms.
  bool StepIt();
  void Update() { UpdateBoard(); }

  const TIntfPtr<INxWaitWinBoard>& Board() const { return fBoard; }
  TIntfPtr<INxWaitWinBoard> ActiveBoard() const { return GetActiveBoard(); }
  TIntfPtr<INxWaitWinBoard> DefaultWaitWinBoard() const { return fDefaultWaitWinBoard; }
  TIntfPtr<INxWaitWinBoard> EmbeddedBoard() const { return fEmbeddedBoard; }
  bool ProcessFormsMessages() const { return fProcessFormsMessages; }
  void SetProcessFormsMessages(bool AValue) { fProcessFormsMessages = AValue; }
  const TIntfPtr<INxWinTaskBarACe>& WinTaskBarACe() const { return fWinTaskBarACe; }
  void SetWinTaskBarACe(const TIntfPtr<INxWinTaskBarACe>& AValue) { fWinTaskBarACe = AValue; }

  TNxWaitWinState State() const { return fState; }
  // The stack: Count items, Peek the innermost (nil when empty).
  int Count() const { return static_cast<int>(fItems.size()); }
  TNxWaitWinItem* Peek() const { return fItems.empty() ? nullptr : fItems.back().get(); }
  // Whether a delayed show or hide is pending.
  bool TimerEnabled() const { return fTimer && fTimer->Enabled(); }

 private:
  void TimerStep();
  void ShowBoard();
  void HideBoard();
  void UpdateBoard();
  void UpdateTaskBar();
  void ClearTaskBar();
  void StartTimer(Integer AInterval);
  void StopTimer();
  bool ShowIsDue() const;
  TIntfPtr<INxWaitWinBoard> GetActiveBoard() const;

  std::vector<std::unique_ptr<TNxWaitWinItem>> fItems;
  TIntfPtr<INxWaitWinBoard> fBoard;
  TNxWaitWinState fState = wwHidden;
  // Made on the first delayed show or hide, on the application current then.
  std::unique_ptr<nx_widgets::TTimer> fTimer;
  TIntfPtr<INxWaitWinBoard> fEmbeddedBoard;
  TIntfPtr<INxWaitWinBoard> fDefaultWaitWinBoard;
  bool fProcessFormsMessages = false;
  Cardinal fTimeToShow = 0;
  TIntfPtr<INxWinTaskBarACe> fWinTaskBarACe;
  TProcRef<> fDebouncedUpdateBoard;
};

using INxWaitWinBoard = TNxWaitWinManager::INxWaitWinBoard;
using TNxWaitWinItem = TNxWaitWinManager::TNxWaitWinItem;

// Shows nothing.
class TNxNullWaitWinBoard : public TNxWaitWinManager::TNxWaitWinBoard {};

// A label and a progress bar of some form (both borrowed, either may be nil); the caption is
// not shown.
class TNxEmbeddedWaitWinBoard : public TNxWaitWinManager::TNxWaitWinBoard {
 public:
  TNxEmbeddedWaitWinBoard(TCustomLabel* ALabel, nx_widgets::TProgressBar* AProgress)
      : fLabel(ALabel), fProgress(AProgress) {}

 protected:
  void DoShow(TNxWaitWinItem* AItem) override;
  void DoHide() override;
  void DisconnectAppContext() override;

 private:
  TCustomLabel* fLabel;
  nx_widgets::TProgressBar* fProgress;
};

// The calling thread's manager (made on first use, without a default board; it also becomes
// the thread's pause of wait windows around message boxes) and null board.
TNxWaitWinManager& WaitWinManager();
TIntfPtr<INxWaitWinBoard> NullWaitWinBoard();
// Frees the calling thread's manager and disposes its null board (run when a thread ends).
void FinalizeWaitWinThread();

void WaitWinSetBoard(const TIntfPtr<INxWaitWinBoard>& ABoard);
void WaitWinStart(const String& ACaption, const String& AText, Integer ATimeOut);
void WaitWinStartProgress(const String& ACaption, const String& AText, Integer AMax, Integer ATimeOut);
void WaitWinStop(Integer ATimeOut);
void WaitWinBreak();
void WaitWinUnBreak();
void WaitWinSetText(const String& AText);
bool WaitWinStepIt();
void WaitWinUpdate();

// The module's dialog services with their wait-window routines on the calling thread's
// manager; message boxes and file selections go on to the services it wraps.
class TNxWaitWinDialogServices : public ::TNxDialogServicesDecorator {
 public:
  using ::TNxDialogServicesDecorator::TNxDialogServicesDecorator;
  void WaitWinStart(const String& aCaption, const String& aText, int32_t aTimeOut) override {
    nx_nvcl::WaitWinStart(aCaption, aText, aTimeOut);
  }
  void WaitWinSetText(const String& aText) override { nx_nvcl::WaitWinSetText(aText); }
  void WaitWinStop(int32_t aTimeOut) override { nx_nvcl::WaitWinStop(aTimeOut); }
};

}  // namespace nx_nvcl

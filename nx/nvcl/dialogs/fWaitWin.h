// The wait form: a small tool window with the application's icon, the line of text and a
// progress bar shown only for items that count their steps; and the form board that puts it
// up for the manager. The form board is the default board of the thread that runs the window
// layer once InitFormWaitWinBoard has run.
#pragma once

#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNCLImage.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLProgressBar.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/nvcl/dialogs/uWaitWin.h"

namespace nx_nvcl {

// What the form tells its board.
class INxFormWaitWinBoard : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3280750E-93D2-4D0E-9369-D099A99E9F6C}");
  // The form calls it with nil when it goes.
  virtual void SetForm(class TWaitWinForm* AForm) = 0;
};

// The window message that closes the wait form.
constexpr Cardinal WM_WAITWINCLOSE = 0x0401;

class TWaitWinForm : public TNxIntfControl<TNCLForm, INxWaitWinProcessMessages> {
 public:
  explicit TWaitWinForm(TComponent* AOwner);
  ~TWaitWinForm() override;

  TNCLLabel* lblText;
  TNCLImage* img;
  TNCLProgressBar* barProgress;

  const TIntfPtr<INxWaitWinBoard>& Board() const { return fBoard; }
  void SetBoard(const TIntfPtr<INxWaitWinBoard>& ABoard) { fBoard = ABoard; }
  // Whether the form is in the middle of being shown.
  bool Showing() const { return fShowing; }
  // Shows the form without making it modal.
  void ShowWaitForm();

  // Paints what is pending for the form's windows; every other message stays queued.
  void ProcessMessages() override;

 protected:
  void WndProc(TMessage& AMessage) override;

 private:
  TIntfPtr<INxWaitWinBoard> fBoard;
  bool fShowing = false;
};

class TNxFormWaitWinBoard : public TInterfaced<TNxWaitWinManager::TNxWaitWinBoard, INxFormWaitWinBoard> {
 public:
  ~TNxFormWaitWinBoard() override;
  void SetForm(TWaitWinForm* AForm) override;
  TWaitWinForm* Form() const { return fForm; }

 protected:
  void DoShow(TNxWaitWinItem* AItem) override;
  void DoHide() override;
  void DisconnectAppContext() override;

 private:
  void FreeClosedForm();
  TWaitWinForm* fForm = nullptr;
  // A form closed by its message: hidden at once, freed outside its own window procedure.
  TWaitWinForm* fClosedForm = nullptr;
};

// The global form board (nil before InitFormWaitWinBoard and after DoneFormWaitWinBoard).
TIntfPtr<INxWaitWinBoard> FormWaitWinBoard();
// Makes the form board and sets it as the default board of the calling thread's manager.
void InitFormWaitWinBoard();
// Hides what the calling thread's manager shows, clears its default board and disposes the
// form board with its form.
void DoneFormWaitWinBoard();

}  // namespace nx_nvcl

/*
 * Shows a modeless progress form that can be repainted while its thread is busy, and manages its
 * life through a board. DoShow makes the form when there is none, copies the item's caption, text
 * and progress into it and has ProcessMessages paint what changed. The board holds a plain pointer
 * to the form and the form an interface reference back, so that reference is cut before the board
 * frees the form. A form closed by a message outside its showing is parked in fClosedForm and
 * freed on a later call.
 */
#include "nx/nvcl/dialogs/fWaitWin.h"

#include "nx/nvcl/style/iDPIScaling.h"
#include "platform/os/DebugOutput.h"
#include "platform/runtime/Format.h"
#include "platform/graphics/FrameControls.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_widgets;

namespace {

constexpr int kWaitFormClientWidth = 337;
constexpr int kWaitFormClientHeight = 97;
// Without the bar an unscaled client area is 97 - 24 = 73 high, which still holds the text label
// ending at 13 + 56 = 69.
constexpr int kWaitFormBarHeight = 24;  // what the bar adds to the form's height

// SetBounds takes outer sizes, so the frame is added: with side frames of 3 each, a client width
// of 337 becomes 343. The position is kept.
void SetWaitFormClientSize(TWaitWinForm& AForm, int AWidth, int AHeight) {
  const TSpacing frame = AForm.NonClientWidths();
  AForm.SetBounds(AForm.Left(), AForm.Top(), AWidth + frame.Left + frame.Right, AHeight + frame.Top + frame.Bottom);
}

// Centred on the work area of the primary monitor (the first one without a primary).
void CentreOnWorkArea(TWaitWinForm& AForm) {
  const std::vector<TMonitorInfo> monitors = Application().Monitors();
  if (monitors.empty()) return;
  auto primary = std::find_if(monitors.begin(), monitors.end(), [](const TMonitorInfo& m) { return m.Primary; });
  const TRect area = (primary != monitors.end() ? *primary : monitors.front()).WorkArea;
  // The area's own origin is added because a work area need not start at 0. In an area 1920 wide
  // from 0, a form 343 wide gets the left edge (1920 - 343) / 2 = 788.
  AForm.SetBounds(area.Left + (area.Width() - AForm.Width()) / 2, area.Top + (area.Height() - AForm.Height()) / 2,
                  AForm.Width(), AForm.Height());
}

// Frees a wait form after cutting it from its board; a failure while freeing is reported.
void FreeWaitForm(TWaitWinForm* AForm) {
  if (!AForm) return;
  // With no board left, the form's destructor skips its SetForm(nullptr) call and does not reach
  // back into the board that is freeing it.
  AForm->SetBoard(nullptr);
  try {
    TObject::Free(AForm);
  } catch (...) {
    // Best-effort clean-up of a form no longer shown: the board goes on without it.
    ReportUnraisedFailure(u"TWaitWinForm: freeing the wait form failed", std::current_exception());
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TWaitWinForm

TWaitWinForm::TWaitWinForm(TComponent* AOwner) : TNxIntfControl<TNCLForm, INxWaitWinProcessMessages>(AOwner) {
  SetName(u"WaitWinForm");
  SetText(u"WaitWinForm");
  SetBorderStyle(TFormBorderStyle::bsToolWindow);
  SetColor(nx_graphics::clBtnFace);
  TFont font = Font();
  font.Name = u"MS Shell Dlg 2";
  font.Height = -11;
  SetFont(font);
  SetWaitFormClientSize(*this, kWaitFormClientWidth, kWaitFormClientHeight);

  lblText = new TNCLLabel(this);
  lblText->SetName(u"lblText");
  lblText->SetParent(this);
  lblText->SetAutoSize(false);
  lblText->SetWordWrap(true);
  lblText->SetColor(nx_graphics::clBtnFace);
  lblText->SetBounds(56, 13, 273, 56);
  lblText->SetCaption(String());

  img = new TNCLImage(this);
  img->SetName(u"img");
  img->SetParent(this);
  img->SetBounds(11, 12, 32, 32);
  img->SetAutoSize(true);
  img->Picture().Bitmap().Surface() = nx_graphics::SystemApplicationIcon(32);
  // The icon was written straight into the bitmap's surface, so the image is told of the change
  // here.
  img->PictureChanged();

  barProgress = new TNCLProgressBar(this);
  barProgress->SetName(u"barProgress");
  barProgress->SetParent(this);
  barProgress->SetBounds(56, 74, 273, 16);

  // Centring uses the form's width and height, so it comes after the client size is set.
  CentreOnWorkArea(*this);
  OutputDebugString(Format(u"WaitWinForm.FormCreate: %d", {static_cast<Integer>(Handle())}));
}

TWaitWinForm::~TWaitWinForm() {
  OutputDebugString(u"WaitWinForm.FormDestroy");
  if (fBoard) {
    // The reference is moved into a local, so the form no longer holds the board while the board
    // is being told.
    TIntfPtr<INxWaitWinBoard> board = std::move(fBoard);
    TIntfPtr<INxFormWaitWinBoard> owner;
    if (Supports(board, owner)) owner->SetForm(nullptr);
  }
}

// fShowing is true only while SetVisible runs. DoHide reads it and leaves the form alone then, so
// the form is not freed in the middle of its own showing; an exception clears it too.
void TWaitWinForm::ShowWaitForm() {
  fShowing = true;
  try {
    SetVisible(true);
  } catch (...) {
    fShowing = false;
    throw;
  }
  fShowing = false;
  OutputDebugString(Format(u"WaitWinForm.Show: %d", {static_cast<Integer>(Handle())}));
}

// Gathers the handles of the form and its direct child windows first, then takes just the two
// paint messages for each. With one child window that is at most 2 * 2 * 8 = 32 dispatches.
// IsWindow is asked before each one, because a dispatched message may destroy a window.
void TWaitWinForm::ProcessMessages() {
  if (!HandleAllocated()) return;
  std::vector<HWND> windows{Handle()};
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(Controls(i)); child && child->HandleAllocated())
      windows.push_back(child->Handle());
  TApplication& app = Application();
  for (HWND window : windows) {
    TWindowMsg msg;
    for (Cardinal paint : {WM_NCPAINT, WM_PAINT}) {
      // A bounded loop: a window whose painting marks itself again must not keep us here.
      for (int guard = 0; guard < 8 && app.IsWindow(window) && app.PeekMessage(msg, window, paint, paint, PM_REMOVE);
           ++guard)
        app.DispatchMessage(msg);
    }
  }
}

void TWaitWinForm::WndProc(TMessage& AMessage) {
  // Closed by its message or by the user's close button: it goes and tells its board.
  if (AMessage.Msg == WM_WAITWINCLOSE || AMessage.Msg == WM_CLOSE) {
    SetVisible(false);
    if (fBoard) {
      // Moving the reference out means a second close message finds no board and only hides the
      // form. The return below keeps the close message from the base class.
      TIntfPtr<INxWaitWinBoard> board = std::move(fBoard);
      if (auto* owner = dynamic_cast<TNxFormWaitWinBoard*>(board.get())) owner->SetForm(nullptr);
    }
    return;
  }
  TNxIntfControl<TNCLForm, INxWaitWinProcessMessages>::WndProc(AMessage);
}

// ---------------------------------------------------------------------------
// TNxFormWaitWinBoard

TNxFormWaitWinBoard::~TNxFormWaitWinBoard() {
  // Frees the current form first, then one still parked after closing itself. A virtual call in a
  // destructor runs this class's own version.
  DisconnectAppContext();
  FreeClosedForm();
}

void TNxFormWaitWinBoard::SetForm(TWaitWinForm* AForm) {
  // A form that closes itself is only hidden; it is freed the next time the board acts.
  if (!AForm && fForm && !fClosedForm && fForm->Visible() == false && !fForm->Showing()) fClosedForm = fForm;
  fForm = AForm;
}

// The pointer is cleared before the form is freed, so the same form cannot be freed twice. With
// nothing parked, FreeWaitForm gets null and returns.
void TNxFormWaitWinBoard::FreeClosedForm() {
  TWaitWinForm* closed = fClosedForm;
  fClosedForm = nullptr;
  FreeWaitForm(closed);
}

// Reuses the existing form and notes each difference before overwriting it, since those flags
// decide what is redrawn at the end. A negative Max means an item without a bar.
void TNxFormWaitWinBoard::DoShow(TNxWaitWinItem* AItem) {
  FreeClosedForm();
  if (!fForm) {
    fForm = NxCreate<TWaitWinForm>(nullptr);
    fForm->SetBoard(TIntfPtr<INxWaitWinBoard>(static_cast<INxWaitWinBoard*>(this)));
  }
  TWaitWinForm& form = *fForm;
  const bool captionChanged = form.Text() != AItem->Caption;
  if (captionChanged) form.SetText(AItem->Caption);
  const bool textChanged = form.lblText->Caption() != AItem->Text;
  if (textChanged) form.lblText->SetCaption(AItem->Text);
  const bool barVisible = AItem->Max >= 0;
  const bool barChanged = form.barProgress->Visible() != barVisible;
  if (barChanged) {
    form.barProgress->SetVisible(barVisible);
    // The height moves only when the bar appears or goes: unscaled, an item with Max -1 after one
    // with Max 10 takes 24 off, and the next counted item adds it back.
    const int bar = CFxDPIScaling::Scale(kWaitFormBarHeight);
    form.SetHeight(form.Height() + (barVisible ? bar : -bar));
  }
  const bool progressChanged = form.barProgress->Position() != AItem->Position || barChanged;
  if (barVisible) {
    // The maximum goes first, so that the position is set against the new range.
    form.barProgress->SetMax(AItem->Max);
    form.barProgress->SetPosition(AItem->Position);
  }
  form.ShowWaitForm();
  if (!fForm) return;  // showing closed it
  bool redrawn = false;
  // The caption lies in the window's frame, so a new one redraws the frame and the whole form;
  // otherwise just the label or the bar that changed is redrawn.
  if (captionChanged) {
    form.Invalidate();
    form.InvalidateFrame();
    redrawn = true;
  } else {
    if (textChanged) {
      form.lblText->Invalidate();
      redrawn = true;
    }
    if (progressChanged) {
      form.barProgress->Invalidate();
      redrawn = true;
    }
  }
  // Paints at once instead of waiting for the thread's message loop to get its turn.
  if (redrawn) form.ProcessMessages();
}

// A form that is being shown stays as it is. Otherwise it is freed, not just hidden, and the next
// DoShow makes a new one.
void TNxFormWaitWinBoard::DoHide() {
  FreeClosedForm();
  if (!fForm || fForm->Showing()) return;
  TWaitWinForm* form = fForm;
  fForm = nullptr;
  FreeWaitForm(form);
}

// fForm is cleared before the free, so a second run, such as the one from the destructor, has no
// form to free.
void TNxFormWaitWinBoard::DisconnectAppContext() {
  TWaitWinForm* form = fForm;
  fForm = nullptr;
  FreeWaitForm(form);
  TNxWaitWinBoard::DisconnectAppContext();
}

// ---------------------------------------------------------------------------
// The global form board

namespace {
TIntfPtr<INxWaitWinBoard> gFormWaitWinBoard;
}

TIntfPtr<INxWaitWinBoard> FormWaitWinBoard() { return gFormWaitWinBoard; }

// A repeated call keeps the existing board and only sets it again as the manager's default.
void InitFormWaitWinBoard() {
  if (!gFormWaitWinBoard)
    gFormWaitWinBoard = TIntfPtr<INxWaitWinBoard>(static_cast<INxWaitWinBoard*>(NxCreate<TNxFormWaitWinBoard>()));
  WaitWinManager().SetDefaultWaitWinBoard(gFormWaitWinBoard);
}

// The manager lets go of the board before it is disposed, so its default does not point to a
// disposed board.
void DoneFormWaitWinBoard() {
  TNxWaitWinManager& manager = WaitWinManager();
  manager.SetBoard(nullptr, false);
  manager.SetDefaultWaitWinBoard(nullptr);
  if (gFormWaitWinBoard) Dispose<INxWaitWinBoard>::Now(gFormWaitWinBoard);
}

}  // namespace nx_nvcl

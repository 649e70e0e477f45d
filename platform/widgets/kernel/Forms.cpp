#include "platform/widgets/kernel/Forms.h"

#include "platform/widgets/kernel/Docking.h"

#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/kernel/HintWindow.h"

#include "platform/os/DialogServices.h"
#include "platform/os/Module.h"
#include "platform/os/Threads.h"
#include "platform/runtime/Scope.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/RasterCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace nx_widgets {

namespace {

TApplication* gCurrent = nullptr;

}  // namespace

TApplication& Application() {
  if (!gCurrent) {
    // The process's own application, for programs that never make one; it lives until the
    // process ends.
    static TApplication* fallback = NeverDestroyed(new TApplication());
    gCurrent = fallback;
  }
  return *gCurrent;
}

// ---------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  TControl::SetVisible(false);
  Application().AddForm(this);
}

TCustomForm::~TCustomForm() { TCustomForm::BeforeDestruction(); }

void TCustomForm::BeforeDestruction() {
  fActiveControl = nullptr;
  TWinControl::BeforeDestruction();
}

void TCustomForm::Forget() {
  TWinControl::Forget();
  Application().RemoveForm(this);
}

void TCustomForm::ControlGone(TControl* AControl) {
  if (fActiveControl && IsWithin(fActiveControl, AControl)) fActiveControl = nullptr;
  TApplication& app = Application();
  if (app.FocusedControl() && IsWithin(app.FocusedControl(), AControl))
    app.ChangeFocus(HandleAllocated() && Visible() ? this : nullptr);
}

void TCustomForm::SetActiveControl(TWinControl* AControl) {
  if (AControl == fActiveControl) return;
  if (AControl && (GetParentForm(AControl) != this || AControl == this))
    throw EInvalidOperation(u"The active control must lie on its form");
  if (AControl && Active()) {
    FocusControl(AControl);
    return;
  }
  fActiveControl = AControl;
}

void TCustomForm::FocusControl(TWinControl* AControl) {
  if (!AControl->CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  AControl = AControl->FocusTarget();
  fActiveControl = AControl;
  if (Active()) Application().ChangeFocus(AControl);
}

bool TCustomForm::Active() const { return Application().ActiveForm() == this; }

void TCustomForm::PlaceByPosition() {
  if (Parent() || fWindowState != TWindowState::wsNormal) return;
  TApplication& app = Application();
  const TCustomForm* over = nullptr;
  switch (fPosition) {
    case TPosition::poOwnerFormCenter:
      // The form that owns this one, else the one it belongs to on the screen.
      over = dynamic_cast<const TCustomForm*>(Owner());
      if (!over) over = fPopupParent ? fPopupParent : fModalOwner;
      [[fallthrough]];
    case TPosition::poMainFormCenter:
      if (!over) over = app.MainForm();
      break;
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter: break;
    default: return;
  }
  if (over && (over == this || !over->Visible())) over = nullptr;
  const TRect around = over ? over->BoundsRect() : app.MonitorFromRect(BoundsRect()).WorkArea;
  const TRect area = app.MonitorFromRect(around).WorkArea;
  int left = (around.Left + around.Right - Width()) / 2, top = (around.Top + around.Bottom - Height()) / 2;
  // Kept on the monitor: the title bar stays within reach.
  left = std::max(area.Left, std::min(left, area.Right - Width()));
  top = std::max(area.Top, std::min(top, area.Bottom - Height()));
  SetBounds(left, top, Width(), Height());
}

void TCustomForm::SendCancelMode(TControl* ASender) {
  if (Active() && fActiveControl) fActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(ASender));
}

void TCustomForm::SetVisible(bool AValue) {
  if (Visible() == AValue) return;
  if (AValue) PlaceByPosition();
  TWinControl::SetVisible(AValue);
  TApplication& app = Application();
  if (AValue) {
    HandleNeeded();
    if (OnShow) OnShow(this);
    // A window made never to take activation is shown without it.
    if (!NoActivateWindow()) Activate();
  } else {
    if (OnHide) OnHide(this);
    if (app.fActiveForm == this) {
      if (app.FocusedControl() && IsWithin(app.FocusedControl(), this)) app.ChangeFocus(nullptr);
      app.fActiveForm = nullptr;
      Perform(NXM_FORMACTIVITY, 0);
    }
  }
}

void TCustomForm::ShowForm() {
  if (Visible()) {
    Activate();
    return;
  }
  SetVisible(true);
}

void TCustomForm::Activate() {
  TApplication& app = Application();
  if (app.fActiveForm != this) {
    if (TCustomForm* old = app.fActiveForm) old->Perform(NXM_FORMACTIVITY, 0);
    app.fActiveForm = this;
    if (HandleAllocated()) app.Backend().ActivateWindow(Handle());
    Perform(NXM_FORMACTIVITY, 1);
  }
  if (!fActiveControl || !fActiveControl->CanFocus()) fActiveControl = FindNextControl(nullptr, true, true, false);
  if (fActiveControl) fActiveControl = fActiveControl->FocusTarget();
  app.ChangeFocus(fActiveControl ? fActiveControl : this);
}

namespace {
// The top-left corner of the primary monitor's work area: the origin of workspace
// coordinates.
TPoint WorkspaceOrigin() {
  for (const TMonitorInfo& m : Application().Monitors())
    if (m.Primary) return TPoint{m.WorkArea.Left, m.WorkArea.Top};
  return TPoint{};
}
}  // namespace

void TCustomForm::SetWindowState(TWindowState AValue) {
  if (AValue == fWindowState) return;
  const TRect normal = fWindowState == TWindowState::wsNormal ? BoundsRect() : fNormalBounds;
  fRestoreToMaximized = AValue == TWindowState::wsMinimized && fWindowState == TWindowState::wsMaximized;
  fWindowState = AValue;
  fNormalBounds = normal;
  {
    fChangingState = true;
    TFinally done([this] { fChangingState = false; });
    if (AValue == TWindowState::wsMaximized) {
      const TRect area = Application().MonitorFromRect(normal).WorkArea;
      SetBounds(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top);
    } else {
      SetBounds(normal.Left, normal.Top, normal.Right - normal.Left, normal.Bottom - normal.Top);
    }
  }
  SendSizeMessage();
}

void TCustomForm::BoundsChanged(bool AResized) {
  TWinControl::BoundsChanged(AResized);
  if (AResized && !fChangingState) SendSizeMessage();
}

void TCustomForm::SendSizeMessage() {
  WPARAM kind = SIZE_RESTORED;
  LPARAM size = 0;
  if (fWindowState == TWindowState::wsMinimized) {
    kind = SIZE_MINIMIZED;
  } else {
    if (fWindowState == TWindowState::wsMaximized) kind = SIZE_MAXIMIZED;
    const TRect client = ClientRect();
    size = static_cast<LPARAM>((client.Width() & 0xFFFF) | ((client.Height() & 0xFFFF) << 16));
  }
  Perform(WM_SIZE, kind, size);
}

TWindowPlacement TCustomForm::GetWindowPlacement() const {
  TWindowPlacement p;
  switch (fWindowState) {
    case TWindowState::wsNormal: p.ShowCmd = SW_SHOWNORMAL; break;
    case TWindowState::wsMinimized: p.ShowCmd = SW_SHOWMINIMIZED; break;
    case TWindowState::wsMaximized: p.ShowCmd = SW_SHOWMAXIMIZED; break;
  }
  if (fRestoreToMaximized) p.Flags |= WPF_RESTORETOMAXIMIZED;
  TRect r = fWindowState == TWindowState::wsNormal ? BoundsRect() : fNormalBounds;
  const TPoint origin = WorkspaceOrigin();
  p.NormalPosition = TRect{r.Left - origin.X, r.Top - origin.Y, r.Right - origin.X, r.Bottom - origin.Y};
  return p;
}

void TCustomForm::SetWindowPlacement(const TWindowPlacement& APlacement) {
  const TPoint origin = WorkspaceOrigin();
  const TRect& n = APlacement.NormalPosition;
  const TRect normal{n.Left + origin.X, n.Top + origin.Y, n.Right + origin.X, n.Bottom + origin.Y};
  TWindowState state = fWindowState;
  if (APlacement.ShowCmd == SW_SHOWNORMAL) state = TWindowState::wsNormal;
  if (APlacement.ShowCmd == SW_SHOWMINIMIZED) state = TWindowState::wsMinimized;
  if (APlacement.ShowCmd == SW_SHOWMAXIMIZED) state = TWindowState::wsMaximized;
  // Through the normal state, so that a maximised form covers the monitor of its new
  // normal rectangle.
  SetWindowState(TWindowState::wsNormal);
  SetBounds(normal.Left, normal.Top, normal.Right - normal.Left, normal.Bottom - normal.Top);
  if (state == TWindowState::wsMinimized && (APlacement.Flags & WPF_RESTORETOMAXIMIZED))
    SetWindowState(TWindowState::wsMaximized);
  SetWindowState(state);
  if (APlacement.ShowCmd == SW_HIDE)
    SetVisible(false);
  else
    ShowForm();
}

std::vector<TCustomForm*> TCustomForm::PopupChildren() const {
  std::vector<TCustomForm*> children;
  for (TCustomForm* f : Application().Forms())
    if (f->PopupParent() == this) children.push_back(f);
  return children;
}

void TCustomForm::SetPopupParent(TCustomForm* AForm) {
  if (AForm == this) throw EInvalidOperation(u"A form cannot belong to itself");
  fPopupParent = AForm;
  UpdateOwner();
}

HWND TCustomForm::OwnerWindow() const {
  TCustomForm* owner = fPopupParent ? fPopupParent : fModalOwner;
  return owner && owner->HandleAllocated() ? owner->Handle() : 0;
}

void TCustomForm::UpdateOwner() {
  if (HandleAllocated()) Application().Backend().SetWindowOwner(Handle(), OwnerWindow());
}

void TCustomForm::CreateParams(TWindowParams& AParams) {
  TWinControl::CreateParams(AParams);
  if (!AParams.Parent) {
    AParams.Owner = OwnerWindow();
    AParams.Sizeable = Sizeable();
    AParams.Dialog = DialogWindow();
    AParams.NoCloseButton = !Closable();
    AParams.MinWidth = fMinClientSize.cx;
    AParams.MinHeight = fMinClientSize.cy;
  }
}

void TCustomForm::SetMinClientSize(int AWidth, int AHeight) {
  fMinClientSize = nx_graphics::TSize{std::max(0, AWidth), std::max(0, AHeight)};
  if (HandleAllocated() && !Parent())
    Application().Backend().SetWindowMinimumSize(Handle(), fMinClientSize.cx, fMinClientSize.cy);
  SetBounds(Left(), Top(), Width(), Height());
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TSpacing frame = NonClientWidths();
  if (fMinClientSize.cx > 0) AWidth = std::max(AWidth, fMinClientSize.cx + frame.Left + frame.Right);
  if (fMinClientSize.cy > 0) AHeight = std::max(AHeight, fMinClientSize.cy + frame.Top + frame.Bottom);
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomForm::UpdateWindowKind() {
  if (HandleAllocated() && !Parent()) Application().Backend().SetWindowDialog(Handle(), DialogWindow(), !Closable());
}

void TCustomForm::UpdateSizeable() {
  if (HandleAllocated() && !Parent()) Application().Backend().SetWindowSizeable(Handle(), Sizeable());
}

void TCustomForm::Close() {
  if (fModal)
    fModalResult = mrCancel;
  else
    HideForm();
}

int TCustomForm::ShowModal() {
  TApplication& app = Application();
  if (Visible() || fModal || !Enabled()) throw EInvalidOperation(u"Cannot make a visible window modal");
  app.ReleaseCapture();
  TCustomForm* previousForm = app.ActiveForm();
  TWinControl* previousFocus = app.FocusedControl();
  std::vector<TCustomForm*> disabled;
  for (TCustomForm* f : app.Forms())
    if (f != this && f->Visible() && f->Enabled()) {
      f->SetEnabled(false);
      disabled.push_back(f);
    }
  fModalResult = mrNone;
  fModal = true;
  UpdateWindowKind();
  // The modal form belongs to the form that was active: kept above it on the screen.
  fModalOwner = previousForm;
  UpdateOwner();
  auto restore = [&] {
    fModal = false;
    UpdateWindowKind();
    // Forms freed meanwhile are no longer in the list and are left alone.
    for (TCustomForm* f : disabled)
      if (std::find(app.Forms().begin(), app.Forms().end(), f) != app.Forms().end()) f->SetEnabled(true);
    HideForm();
    fModalOwner = nullptr;
    UpdateOwner();
    if (previousForm && std::find(app.Forms().begin(), app.Forms().end(), previousForm) != app.Forms().end() &&
        previousForm->Visible()) {
      previousForm->Activate();
      if (previousFocus && app.FocusedControl() != previousFocus && previousFocus->HandleAllocated() &&
          GetParentForm(previousFocus) == previousForm && previousFocus->CanFocus())
        previousForm->FocusControl(previousFocus);
    }
  };
  try {
    ShowForm();
    app.RunModalLoop(*this);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return fModalResult;
}

namespace {
// CM_DIALOGKEY to every windowed control under AParent, depth first, until one answers it.
bool BroadcastDialogKey(TWinControl& AParent, TMessage& AMessage) {
  for (int i = 0; i < AParent.ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(AParent.Controls(i));
    if (!child) continue;
    AMessage.Result = child->Perform(AMessage.Msg, AMessage.WParam, AMessage.LParam);
    if (AMessage.Result != 0 || BroadcastDialogKey(*child, AMessage)) return true;
  }
  return false;
}
}  // namespace

void TCustomForm::SetMenu(TComponent* AValue) {
  if (fMenu == AValue) return;
  if (fMenu) fMenu->RemoveFreeNotification(this);
  fMenu = AValue;
  if (fMenu) fMenu->FreeNotification(this);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation AOperation) {
  TWinControl::Notification(AComponent, AOperation);
  if (AOperation == TOperation::opRemove && AComponent && AComponent == fMenu) fMenu = nullptr;
}

bool TCustomForm::DialogKey(Word AKey, TShiftState AShift) {
  if (AKey == VK_TAB && !(AShift & (ssCtrl | ssAlt))) {
    SelectNext(fActiveControl, !(AShift & ssShift), true);
    return true;
  }
  return false;
}

void TCustomForm::WndProc(TMessage& AMessage) {
  if (AMessage.Msg == WM_CLOSE) {
    Close();
    return;
  }
  if (AMessage.Msg == CM_DIALOGKEY) {
    // The form's controls may take the key first (a page control takes Ctrl+Tab).
    if (BroadcastDialogKey(*this, AMessage)) return;
    AMessage.Result = DialogKey(static_cast<Word>(AMessage.WParam), Application().ShiftState()) ? 1 : 0;
    return;
  }
  TWinControl::WndProc(AMessage);
}

// ---------------------------------------------------------------------------
// TApplication

TApplication::TApplication(std::unique_ptr<TWindowBackend> ABackend)
    : fBackend(ABackend ? std::move(ABackend) : std::make_unique<THeadlessBackend>()), fPrevious(gCurrent) {
  if (fBackend->HasOwnClock()) fClockBase = fBackend->BackendClock();
  gCurrent = this;
}

TApplication::~TApplication() {
  // Forms still alive are freed while this application is current, so their windows go
  // through its backend.
  TApplication* saved = gCurrent;
  gCurrent = this;
  delete fHints;
  fHints = nullptr;
  while (!fForms.empty()) TObject::Free(fForms.back());
  gCurrent = saved == this ? fPrevious : saved;
}

void TApplication::CheckMainThread() const {
  if (!nx_os::IsMainThread())
    throw EInvalidOperation(
        u"Window messages are sent and posted on the main thread; other threads use CallOnMainThread");
}

void TApplication::RegisterWindow(HWND AWindow, TWinControl* AControl) { fWindows[AWindow].Control = AControl; }

void TApplication::UnregisterWindow(HWND AWindow) {
  fWindows.erase(AWindow);
  fTimers.erase(
      std::remove_if(fTimers.begin(), fTimers.end(), [&](const TTimerEntry& t) { return t.Window == AWindow; }),
      fTimers.end());
  if (fCaret.Window == AWindow) fCaret = TCaretState{};
}

HWND TApplication::AllocateHWnd(TWndMethod AMethod) {
  TWindowParams p;
  p.MessageOnly = true;
  const HWND h = fBackend->CreateWindow(p);
  fWindows[h].Method = std::move(AMethod);
  return h;
}

void TApplication::DeallocateHWnd(HWND AWindow) {
  if (!fWindows.count(AWindow)) return;
  UnregisterWindow(AWindow);
  fBackend->DestroyWindow(AWindow);
}

TWinControl* TApplication::FindControl(HWND AWindow) const {
  auto it = fWindows.find(AWindow);
  return it == fWindows.end() ? nullptr : it->second.Control;
}

LRESULT TApplication::SendMessage(HWND AWindow, Cardinal AMsg, WPARAM AWParam, LPARAM ALParam) {
  CheckMainThread();
  auto it = fWindows.find(AWindow);
  if (it == fWindows.end()) return 0;
  if (it->second.Control) return it->second.Control->Perform(AMsg, AWParam, ALParam);
  TWndMethod method = it->second.Method;  // the procedure may free its window
  TMessage m{AMsg, AWParam, ALParam, 0};
  method(m);
  return m.Result;
}

bool TApplication::ExecuteAction(TBasicAction* AAction) {
  bool handled = false;
  if (const auto handler = OnActionExecute) handler(AAction, handled);
  return handled;
}

bool TApplication::PostMessage(HWND AWindow, Cardinal AMsg, WPARAM AWParam, LPARAM ALParam) {
  CheckMainThread();
  if (AWindow != 0 && !fWindows.count(AWindow)) return false;
  fQueue.push_back(TWindowMsg{AWindow, AMsg, AWParam, ALParam, fNow});
  return true;
}

bool TApplication::HasPaintPending(HWND AWindow) const {
  auto it = fWindows.find(AWindow);
  if (it == fWindows.end() || !it->second.Control || !it->second.Control->Showing() ||
      it->second.Control->RedrawSuspended())
    return false;
  return !fBackend->UpdateRegion(AWindow).IsEmpty();
}

bool TApplication::PeekMessage(TWindowMsg& AMsg, HWND AWindow, Cardinal AMin, Cardinal AMax, Cardinal ARemove) {
  const bool anyNumber = AMin == 0 && AMax == 0;
  for (auto it = fQueue.begin(); it != fQueue.end(); ++it) {
    if (AWindow != 0 && it->Hwnd != AWindow) continue;
    if (!anyNumber && (it->Message < AMin || it->Message > AMax)) continue;
    AMsg = *it;
    if (ARemove & PM_REMOVE) fQueue.erase(it);
    return true;
  }
  if (anyNumber || (WM_PAINT >= AMin && WM_PAINT <= AMax)) {
    for (const auto& [h, entry] : fWindows) {
      if (AWindow != 0 && h != AWindow) continue;
      if (HasPaintPending(h)) {
        AMsg = TWindowMsg{h, WM_PAINT, 0, 0, fNow};
        return true;
      }
    }
  }
  return false;
}

void TApplication::HandleException(TObject* ASender) { ::ApplicationHandleException(ASender); }

void TApplication::DispatchMessage(const TWindowMsg& AMsg) {
  if (fModalLoops == 0) {
    DispatchMessageRaising(AMsg);
    return;
  }
  // A shown dialog is the user's to go on with: what its handlers raise is told, as a
  // window procedure's caller tells it, and does not end the dialog (nor whoever showed it).
  try {
    DispatchMessageRaising(AMsg);
  } catch (...) {
    HandleException(FindControl(AMsg.Hwnd));
  }
}

void TApplication::DispatchMessageRaising(const TWindowMsg& AMsg) {
  TWindowMsg msg = AMsg;
  bool handled = false;
  if (OnMessage) OnMessage(msg, handled);
  if (handled || msg.Hwnd == 0) return;
  if (msg.Message == WM_KEYDOWN) {
    TranslateKeyDown(msg);
    return;
  }
  SendMessage(msg.Hwnd, msg.Message, msg.WParam, msg.LParam);
  // A window that painted nothing is still painted as far as the pump is concerned.
  if (msg.Message == WM_PAINT && fWindows.count(msg.Hwnd))
    fBackend->ValidateRegion(msg.Hwnd, fBackend->UpdateRegion(msg.Hwnd));
}

// The character a key makes that comes as no text of the keyboard: Enter (Ctrl+Enter a line
// feed), Esc, Backspace and Tab; 0 for the other keys, for Ctrl+Backspace and Ctrl+Tab (no
// DEL or tab typed into a text) and for any key with Alt.
static WideChar CharOfKeyDown(Word AKey, TShiftState AShift) {
  if (AShift & ssAlt) return 0;
  const bool ctrl = (AShift & ssCtrl) != 0;
  switch (AKey) {
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return ctrl ? 0 : 8;
    case VK_TAB: return ctrl ? 0 : 9;
    default: return 0;
  }
}

// The character of a letter or digit key pressed with Alt (and without Ctrl, which makes
// Ctrl+Alt the keyboard's third level): the key's letter (a capital one with Shift) or digit;
// 0 for other keys.
static WideChar SysCharOfKeyDown(Word AKey, TShiftState AShift) {
  if (!(AShift & ssAlt) || (AShift & ssCtrl)) return 0;
  if (AKey >= '0' && AKey <= '9') return static_cast<WideChar>(AKey);
  if (AKey >= 'A' && AKey <= 'Z') return static_cast<WideChar>((AShift & ssShift) ? AKey : AKey - 'A' + 'a');
  return 0;
}

void TApplication::TranslateKeyDown(const TWindowMsg& AMsg) {
  const Word key = static_cast<Word>(AMsg.WParam);
  const WideChar sysChar = SysCharOfKeyDown(key, ShiftState());
  const WideChar ch = sysChar ? sysChar : CharOfKeyDown(key, ShiftState());
  TWinControl* control = FindControl(AMsg.Hwnd);
  if (!control || ch == 0) {
    SendMessage(AMsg.Hwnd, AMsg.Message, AMsg.WParam, AMsg.LParam);
    return;
  }
  // As a message loop's key translation: the character is queued as if before the key-down
  // was handled (ahead of what the handling posts), to the same window, unless the key was
  // used up on the way (the control's key-down set it to 0, or the form took it as a dialog
  // key) or the window is gone.
  const size_t queued = fQueue.size();
  TMessage m{AMsg.Message, AMsg.WParam, AMsg.LParam, 0};
  control->PerformMessage(m);
  if ((m.WParam & 0xFFFF) == 0 || !fWindows.count(AMsg.Hwnd)) return;
  // With Alt the character is a system character: the form's accelerators take it.
  const TWindowMsg charMsg = sysChar ? TWindowMsg{AMsg.Hwnd, WM_SYSCHAR, static_cast<WPARAM>(ch),
                                                  AMsg.LParam | KEYDATA_ALTDOWN, fNow}
                                     : TWindowMsg{AMsg.Hwnd, WM_CHAR, static_cast<WPARAM>(ch), AMsg.LParam, fNow};
  fQueue.insert(fQueue.begin() + static_cast<std::ptrdiff_t>(std::min(queued, fQueue.size())), charMsg);
}

bool TApplication::ProcessMessage() {
  CheckMainThread();
  // A call from another thread counts as work done: it may have ended a modal loop, which
  // must look again before it waits for the next event.
  const bool synchronized = nx_os::CheckSynchronize(0);
  PumpBackend();
  TWindowMsg msg;
  if (!PeekMessage(msg, 0, 0, 0, PM_REMOVE)) return synchronized;
  DispatchMessage(msg);
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

void TApplication::HandleMessage() {
  if (!ProcessMessage()) fBackend->WaitForEvents(IdleWait());
}

Cardinal TApplication::IdleWait() const {
  if (!fBackend->HasOwnClock() || fTimers.empty()) return nx_os::INFINITE_WAIT;
  UInt64 due = fTimers.front().Due;
  for (const TTimerEntry& t : fTimers) due = std::min(due, t.Due);
  const UInt64 now = fBackend->BackendClock() - fClockBase;
  return due <= now ? 0 : static_cast<Cardinal>(std::min<UInt64>(due - now, 0x7FFFFFFF));
}

void TApplication::PumpBackend() {
  if (fPumping) return;
  fPumping = true;
  try {
    const bool ownClock = fBackend->HasOwnClock();
    // One event at a time, and only once the queue is empty: a key read together with the
    // ones before it counts with the keyboard as those left it (Ctrl released after Ctrl+A
    // is not yet released for the A), and goes to the control that has the focus once they
    // were handled (a letter typed after Tab goes where Tab went).
    TInputEvent e;
    while (fQueue.empty() && fBackend->NextInput(e)) {
      if (ownClock) SyncClock(e.Time);
      DeliverInput(e);
    }
    if (ownClock) SyncClock(fBackend->BackendClock());
  } catch (...) {
    fPumping = false;
    throw;
  }
  fPumping = false;
}

void TApplication::SyncClock(UInt64 ABackendTime) {
  if (ABackendTime < fClockBase) return;
  const UInt64 target = ABackendTime - fClockBase;
  if (target > fNow) PostDueTimers(target);
}

void TApplication::PostDueTimers(UInt64 ATarget) {
  for (TTimerEntry& t : fTimers) {
    if (t.Due > ATarget) continue;
    const HWND h = t.Window;
    const NativeUInt id = t.Id;
    const bool queued = std::any_of(fQueue.begin(), fQueue.end(), [&](const TWindowMsg& m) {
      return m.Hwnd == h && m.Message == WM_TIMER && m.WParam == id;
    });
    if (!queued) fQueue.push_back(TWindowMsg{h, WM_TIMER, id, 0, t.Due});
    while (t.Due <= ATarget) t.Due += t.Interval;
  }
  fNow = std::max(fNow, ATarget);
}

void TApplication::RunModalLoop(TCustomForm& AForm) {
  const TValueScope<int> loop(fModalLoops, fModalLoops + 1);
  while (AForm.ModalResult() == mrNone) {
    if (ProcessMessage()) continue;
    if (!fModalHook) {
      fBackend->WaitForEvents(IdleWait());
      continue;
    }
    // Idle: the hook acts as the user would. A hook that neither answered, queued, moved
    // the clock nor left something to paint would leave the loop waiting for ever.
    const UInt64 before = fNow;
    TModalHook hook = fModalHook;
    hook(AForm);
    if (AForm.ModalResult() != mrNone || fNow != before || !fQueue.empty()) continue;
    TWindowMsg pending;
    if (PeekMessage(pending, 0, 0, 0, PM_NOREMOVE) || nx_os::CheckSynchronize(0)) continue;
    AForm.SetModalResult(mrCancel);
    throw EInvalidOperation(u"The modal form \"" + AForm.Name() + u"\" got no modal result from the modal hook");
  }
}

void TApplication::AdvanceClock(UInt64 AMilliseconds) {
  CheckMainThread();
  const UInt64 target = fNow + AMilliseconds;
  for (;;) {
    TTimerEntry* next = nullptr;
    for (TTimerEntry& t : fTimers)
      if (t.Due <= target && (!next || t.Due < next->Due)) next = &t;
    if (!next) break;
    fNow = std::max(fNow, next->Due);
    next->Due += next->Interval;
    const HWND h = next->Window;
    const NativeUInt id = next->Id;
    const bool queued = std::any_of(fQueue.begin(), fQueue.end(), [&](const TWindowMsg& m) {
      return m.Hwnd == h && m.Message == WM_TIMER && m.WParam == id;
    });
    if (!queued) PostMessage(h, WM_TIMER, id);
    ProcessMessages();
  }
  fNow = target;
  ProcessMessages();
}

NativeUInt TApplication::SetTimer(HWND AWindow, NativeUInt AId, Cardinal AInterval) {
  const Cardinal interval = std::max<Cardinal>(1, AInterval);
  for (TTimerEntry& t : fTimers)
    if (t.Window == AWindow && t.Id == AId) {
      t.Interval = interval;
      t.Due = fNow + interval;
      return AId;
    }
  fTimers.push_back(TTimerEntry{AWindow, AId, interval, fNow + interval});
  return AId;
}

bool TApplication::KillTimer(HWND AWindow, NativeUInt AId) {
  auto it = std::find_if(fTimers.begin(), fTimers.end(),
                         [&](const TTimerEntry& t) { return t.Window == AWindow && t.Id == AId; });
  if (it == fTimers.end()) return false;
  fTimers.erase(it);
  // A firing already queued is dropped as well.
  fQueue.erase(
      std::remove_if(fQueue.begin(), fQueue.end(),
                     [&](const TWindowMsg& m) { return m.Hwnd == AWindow && m.Message == WM_TIMER && m.WParam == AId; }),
      fQueue.end());
  return true;
}

HWND TApplication::Focus() const { return fFocus ? fFocus->fHandle : 0; }

void TApplication::ChangeFocus(TWinControl* AControl) {
  TWinControl* old = fFocus;
  if (old == AControl) return;
  if (AControl) AControl->HandleNeeded();
  fFocus = AControl;
  const HWND newHandle = AControl ? AControl->fHandle : 0;
  if (old) old->Perform(WM_KILLFOCUS, newHandle);
  if (AControl && fFocus == AControl) AControl->Perform(WM_SETFOCUS, old ? old->fHandle : 0);
  // The controls of the form hear where the focus is now (buttons move the default look).
  if (AControl && fFocus == AControl)
    if (TCustomForm* form = GetParentForm(AControl))
      PerformInWindowTree(*form, CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(AControl));
  if (old && !old->fGone) old->Perform(CM_EXIT);
  if (AControl && fFocus == AControl) AControl->Perform(CM_ENTER);
}

void TApplication::ControlGone(TControl* AControl) {
  if (fFocus == AControl) fFocus = nullptr;
  if (fCapture == AControl) fCapture = nullptr;
  if (fMouseControl == AControl) fMouseControl = nullptr;
  if (fHints) {
    if (fHintControl == AControl) {
      fHints->CancelHint();
      fHintControl = nullptr;
    }
    if (auto* window = dynamic_cast<TWinControl*>(AControl)) fHints->ControlGone(*window);
  }
}

void TApplication::SetCapture(TControl* AControl) {
  if (fCapture == AControl) return;
  TControl* old = fCapture;
  fCapture = AControl;
  // The window system keeps the mouse with the top-level window while a control has it.
  auto* top = AControl ? dynamic_cast<TWinControl*>(TopLevelOf(AControl)) : nullptr;
  fBackend->SetCapture(top && top->HandleAllocated() ? top->Handle() : 0);
  if (old) old->Perform(WM_CAPTURECHANGED);
}

void TApplication::SetScreenCursor(TCursor AValue) {
  fScreenCursor = AValue;
  UpdateCursor();
}

void TApplication::UpdateCursor() {
  const TCursor c = CurrentCursor();
  if (c == fShownCursor) return;
  fShownCursor = c;
  fBackend->SetCursor(c);
}

void TApplication::SetMouseControl(TControl* AControl) {
  TControl* old = fMouseControl;
  if (old == AControl) return;
  fMouseControl = AControl;
  CancelControlHint(false);
  fHintEnded = false;
  if (old) old->Perform(CM_MOUSELEAVE);
  if (AControl && fMouseControl == AControl) AControl->Perform(CM_MOUSEENTER);
  UpdateCursor();
}

void TApplication::ControlHintMove(TWinControl& AWindow, TPoint AClient) {
  TControl* control = fMouseControl;
  if (!control || fHintEnded) return;
  // The short hint: the text before the first "|" (the rest is the long hint).
  const String& hint = control->Hint();
  const String shortHint = hint.substr(0, hint.find(u'|'));
  if (!control->ShowHint() || Trim(shortHint).empty()) {
    CancelControlHint(false);
    return;
  }
  if (!fHints) {
    fHints = new THintController(nullptr);
    // When the pause is over, the control's action link has its say on the text.
    fHints->OnShowHint = [this](String& AText) {
      TControl* c = fHintControl;
      if (!c) return false;
      if (TControlActionLink* link = c->ActionLink()) return link->DoShowHint(AText);
      return true;
    };
  }
  fHintControl = control;
  fHints->HintMouseMessage(AWindow, AClient, shortHint);
}

void TApplication::CancelControlHint(bool AUntilLeft) {
  if (AUntilLeft && fMouseControl) fHintEnded = true;
  fHintControl = nullptr;
  if (fHints) fHints->CancelHint();
}

namespace {

// The squared distance between a point and a rectangle (0 inside).
long long DistanceSquared(const TRect& ARect, TPoint APoint) {
  const long long dx = APoint.X < ARect.Left ? ARect.Left - APoint.X : APoint.X >= ARect.Right ? APoint.X - ARect.Right + 1 : 0;
  const long long dy = APoint.Y < ARect.Top ? ARect.Top - APoint.Y : APoint.Y >= ARect.Bottom ? APoint.Y - ARect.Bottom + 1 : 0;
  return dx * dx + dy * dy;
}

// A mouse button's virtual key and its press and release messages, in the order of TMouseButton.
struct TMouseButtonCodes {
  Word Key;
  Cardinal Down, Up;
};
constexpr TMouseButtonCodes kMouseButtonCodes[] = {{VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP},
                                                   {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP},
                                                   {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP}};
const TMouseButtonCodes& MouseButtonCodes(TMouseButton AButton) { return kMouseButtonCodes[static_cast<int>(AButton)]; }
// The backend's buttons come in the same order.
const TMouseButtonCodes& MouseButtonCodes(TInputButton AButton) { return kMouseButtonCodes[static_cast<int>(AButton)]; }

}  // namespace

TMonitorInfo TApplication::MonitorFromRect(const TRect& ARect) const {
  const std::vector<TMonitorInfo> monitors = Monitors();
  if (monitors.empty()) return TMonitorInfo{};
  const TMonitorInfo* best = nullptr;
  for (const TMonitorInfo& m : monitors)
    if (m.Primary) best = &m;
  if (!best) best = &monitors.front();
  if (ARect.IsEmpty()) return *best;
  long long bestArea = 0;
  for (const TMonitorInfo& m : monitors) {
    const TRect r = nx_graphics::IntersectRect(m.Bounds, ARect);
    const long long area = static_cast<long long>(r.Width()) * r.Height();
    if (!r.IsEmpty() && area > bestArea) bestArea = area, best = &m;
  }
  if (bestArea > 0) return *best;
  return MonitorFromPoint(TPoint{ARect.Left + ARect.Width() / 2, ARect.Top + ARect.Height() / 2});
}

TMonitorInfo TApplication::MonitorFromPoint(TPoint APoint) const {
  const std::vector<TMonitorInfo> monitors = Monitors();
  if (monitors.empty()) return TMonitorInfo{};
  const TMonitorInfo* best = &monitors.front();
  for (const TMonitorInfo& m : monitors)
    if (DistanceSquared(m.Bounds, APoint) < DistanceSquared(best->Bounds, APoint)) best = &m;
  return *best;
}

void TApplication::CreateCaret(HWND AWindow, int AWidth, int AHeight) {
  fCaret = TCaretState{AWindow, AWidth, AHeight, TPoint{}, 0};
}

void TApplication::DestroyCaret() { fCaret = TCaretState{}; }

void TApplication::ShowCaret(HWND AWindow) {
  if (fCaret.Window == AWindow && AWindow != 0) ++fCaret.ShowCount;
}

void TApplication::HideCaret(HWND AWindow) {
  if (fCaret.Window == AWindow && AWindow != 0) --fCaret.ShowCount;
}

TCursor TApplication::CurrentCursor() const {
  if (fScreenCursor != crDefault) return fScreenCursor;
  return fMouseControl ? fMouseControl->Cursor() : crDefault;
}

TShiftState TApplication::ShiftState() const {
  TShiftState s = 0;
  if (KeyPressed(VK_SHIFT)) s |= ssShift;
  if (KeyPressed(VK_CONTROL)) s |= ssCtrl;
  if (KeyPressed(VK_MENU)) s |= ssAlt;
  if (KeyPressed(VK_LBUTTON)) s |= ssLeft;
  if (KeyPressed(VK_RBUTTON)) s |= ssRight;
  if (KeyPressed(VK_MBUTTON)) s |= ssMiddle;
  return s;
}

void TApplication::AddForm(TCustomForm* AForm) { fForms.push_back(AForm); }

void TApplication::RemoveForm(TCustomForm* AForm) {
  fForms.erase(std::remove(fForms.begin(), fForms.end(), AForm), fForms.end());
  if (fActiveForm == AForm) fActiveForm = nullptr;
  if (fMainForm == AForm) fMainForm = nullptr;
  for (TCustomForm* f : fForms) {
    if (f->fPopupParent == AForm) f->fPopupParent = nullptr;
    if (f->fModalOwner == AForm) f->fModalOwner = nullptr;
  }
}

// ---------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  fWindow = Application().AllocateHWnd([this](TMessage& AMessage) {
    if (AMessage.Msg == WM_TIMER && fOnTimer) {
      TNotifyEvent event = fOnTimer;  // the handler may change or free the timer
      event(this);
    }
  });
}

TTimer::~TTimer() { Application().DeallocateHWnd(fWindow); }

void TTimer::UpdateTimer() {
  TApplication& app = Application();
  app.KillTimer(fWindow, 1);
  if (fEnabled && fInterval > 0 && fOnTimer) app.SetTimer(fWindow, 1, fInterval);
}

void TTimer::SetEnabled(bool AValue) {
  if (fEnabled == AValue) return;
  fEnabled = AValue;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal AValue) {
  if (fInterval == AValue) return;
  fInterval = AValue;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent AEvent) {
  fOnTimer = std::move(AEvent);
  UpdateTimer();
}

// ---------------------------------------------------------------------------
// Input: the roads that TUserInput and the screen share

void TApplication::DeliverInput(const TInputEvent& AEvent) {
  auto control = [&]() { return FindControl(AEvent.Window); };
  switch (AEvent.Kind) {
    case TInputKind::ikKeyDown: KeyInput(AEvent.Key, true, AEvent.Repeat); break;
    case TInputKind::ikKeyUp: KeyInput(AEvent.Key, false, false); break;
    case TInputKind::ikText: TextInput(AEvent.Text); break;
    case TInputKind::ikMouseMove:
    case TInputKind::ikMouseDown:
    case TInputKind::ikMouseUp:
    case TInputKind::ikWheel: {
      TWinControl* top = control();
      if (!top) return;
      Cardinal msg = WM_MOUSEMOVE;
      if (AEvent.Kind == TInputKind::ikMouseDown) {
        SetKey(MouseButtonCodes(AEvent.Button).Key, true);
        msg = MouseButtonCodes(AEvent.Button).Down;
      } else if (AEvent.Kind == TInputKind::ikMouseUp) {
        SetKey(MouseButtonCodes(AEvent.Button).Key, false);
        msg = MouseButtonCodes(AEvent.Button).Up;
      } else if (AEvent.Kind == TInputKind::ikWheel) {
        msg = WM_MOUSEWHEEL;
      }
      MouseInput(top, AEvent.Point, msg, 0, AEvent.WheelDelta);
      break;
    }
    case TInputKind::ikMouseLeave:
      if (fMouseControl && TopLevelOf(fMouseControl) == control()) SetMouseControl(nullptr);
      break;
    case TInputKind::ikActivate: {
      auto* form = dynamic_cast<TCustomForm*>(control());
      if (!form || !form->Visible() || form->NoActivateWindow()) return;
      if (form->Enabled()) {
        form->Activate();
      } else if (fActiveForm && fActiveForm->HandleAllocated()) {
        // A disabled form (under a modal one) gives the activation back.
        fBackend->ActivateWindow(fActiveForm->Handle());
      }
      break;
    }
    case TInputKind::ikClose:
      if (TWinControl* c = control()) PostMessage(c->Handle(), WM_CLOSE);
      break;
    case TInputKind::ikMoved:
      if (TWinControl* c = control(); c && !c->Parent()) {
        // The window system placed the window: the control follows without moving it.
        c->fLeft = AEvent.Point.X;
        c->fTop = AEvent.Point.Y;
      }
      break;
    case TInputKind::ikResized:
      if (TWinControl* c = control(); c && (c->Width() != AEvent.Point.X || c->Height() != AEvent.Point.Y))
        c->SetBounds(c->Left(), c->Top(), AEvent.Point.X, AEvent.Point.Y);
      break;
    case TInputKind::ikExposed: break;
  }
}

void TApplication::KeyInput(Word AKey, bool ADown, bool ARepeat) {
  SetKey(AKey, ADown);
  // Esc ends a dock drag under way and goes no further.
  if (ADown && DockDragKey(AKey)) return;
  if (ADown) CancelControlHint(true);
  const HWND h = Focus();
  if (!h) return;
  if (ADown)
    PostMessage(h, WM_KEYDOWN, AKey, ARepeat ? 0x40000001 : 1);
  else
    PostMessage(h, WM_KEYUP, AKey, static_cast<LPARAM>(0xC0000001u));
}

void TApplication::TextInput(const String& AText) {
  for (char16_t ch : AText)
    if (HWND h = Focus()) PostMessage(h, WM_CHAR, ch, 1);
}

void TApplication::MouseInput(TControl* ATopLevel, TPoint ATop, Cardinal AMsg, TShiftState AShift, int AWheelDelta) {
  // The point on the top-level window, then down to the deepest window under it; a
  // control that has the capture gets the message whatever lies under the mouse.
  TWinControl* target = dynamic_cast<TWinControl*>(ATopLevel);
  if (!target) throw EInvalidOperation(u"The control lies on no window");
  // A dock drag under way takes the mouse.
  if (DockDragMouse(*target, ATop, AMsg)) return;
  // Points are taken through each window's frame into its client area.
  TPoint p = ATop;
  target = DeepestWindowAt(*target, p);
  // Over a window's frame (its hit test answers other than HTCLIENT) the press or move is
  // the frame's: its non-client message goes with the point in window coordinates.
  if (!Capture() && AMsg != WM_MOUSEWHEEL && !(target->NonClientWidths() == TSpacing{})) {
    const TPoint w{p.X + target->ClientOrigin().X, p.Y + target->ClientOrigin().Y};
    if (target->Perform(WM_NCHITTEST, 0, PointToLParam(w.X, w.Y)) != HTCLIENT) {
      for (TControl* c = target; c; c = c->Parent())
        if (!c->Enabled()) return;
      // The mouse over the frame is over the window: it enters and leaves it there too.
      if (AMsg == WM_MOUSEMOVE || AMsg == WM_LBUTTONDOWN || AMsg == WM_RBUTTONDOWN || AMsg == WM_MBUTTONDOWN)
        SetMouseControl(target);
      PostMessage(target->Handle(), AMsg - WM_NCMOUSEOFFSET, 0, PointToLParam(w.X, w.Y));
      return;
    }
  }
  TControl* receiver = target;
  if (TControl* c = Capture()) receiver = c;
  TWinControl* window = dynamic_cast<TWinControl*>(receiver);
  if (!window) window = receiver->Parent();
  if (!window) return;
  // The capture may lie on another top-level window: the point goes over the screen.
  TPoint top = ATop;
  if (TControl* windowTop = TopLevelOf(window); windowTop != ATopLevel)
    top = TPoint{ATop.X + ATopLevel->Left() - windowTop->Left(), ATop.Y + ATopLevel->Top() - windowTop->Top()};
  const TPoint local = window->TopToClient(top);
  const bool press = AMsg == WM_LBUTTONDOWN || AMsg == WM_RBUTTONDOWN || AMsg == WM_MBUTTONDOWN;
  if (AMsg == WM_MOUSEMOVE || press) {
    TControl* under = target->ControlAtPos(p, true);
    SetMouseControl(under ? under : target);
  }
  if (press)
    CancelControlHint(true);
  else if (AMsg == WM_MOUSEMOVE && !Capture())
    ControlHintMove(*target, p);
  // Disabled windows (and windows of disabled forms) get no input.
  for (TControl* c = window; c; c = c->Parent())
    if (!c->Enabled()) return;
  WPARAM keys = 0;
  const TShiftState s = ShiftState() | AShift;
  if (s & ssShift) keys |= MK_SHIFT;
  if (s & ssCtrl) keys |= MK_CONTROL;
  if (s & ssLeft) keys |= MK_LBUTTON;
  if (s & ssRight) keys |= MK_RBUTTON;
  if (s & ssMiddle) keys |= MK_MBUTTON;
  Cardinal msg = AMsg;
  const HWND h = window->Handle();
  if (press) {
    // The second press of the same button on the same window, near the first and soon
    // after it, is a double-click; the press after that starts again.
    const TPoint screen{top.X + TopLevelOf(window)->Left(), top.Y + TopLevelOf(window)->Top()};
    const bool twice = fLastPress.Window == h && fLastPress.Msg == AMsg && fNow - fLastPress.Time <= fDoubleClickTime &&
                       std::abs(screen.X - fLastPress.Point.X) <= 2 && std::abs(screen.Y - fLastPress.Point.Y) <= 2;
    if (twice) {
      msg = AMsg + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
      fLastPress = TLastPress{};
    } else {
      fLastPress = TLastPress{h, AMsg, screen, fNow};
    }
  }
  if (msg == WM_MOUSEWHEEL) keys |= static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(AWheelDelta))) << 16;
  PostMessage(h, msg, keys, PointToLParam(local.X, local.Y));
}

// ---------------------------------------------------------------------------
// TUserInput

void TUserInput::KeyDown(Word AKey) {
  TApplication& app = Application();
  app.KeyInput(AKey, true, false);
  app.ProcessMessages();
}

void TUserInput::KeyUp(Word AKey) {
  TApplication& app = Application();
  app.KeyInput(AKey, false, false);
  app.ProcessMessages();
}

void TUserInput::PressKey(Word AKey, TShiftState AShift) {
  std::vector<Word> modifiers;
  if (AShift & ssShift) modifiers.push_back(VK_SHIFT);
  if (AShift & ssCtrl) modifiers.push_back(VK_CONTROL);
  if (AShift & ssAlt) modifiers.push_back(VK_MENU);
  // The keys pressed so far, released in reverse order.
  std::vector<Word> down;
  try {
    for (Word m : modifiers) {
      down.push_back(m);
      KeyDown(m);
    }
    down.push_back(AKey);
    KeyDown(AKey);
    down.pop_back();
    KeyUp(AKey);
    while (!down.empty()) {
      const Word m = down.back();
      down.pop_back();
      KeyUp(m);
    }
  } catch (...) {
    // What the keys made raised: the hand still lets them go. The releases wait in the
    // queue for the pump that runs next, as a window system's would.
    TApplication& app = Application();
    for (auto it = down.rbegin(); it != down.rend(); ++it) app.KeyInput(*it, false, false);
    throw;
  }
}

void TUserInput::TypeText(const String& AText) {
  TApplication& app = Application();
  app.TextInput(AText);
  app.ProcessMessages();
}

void TUserInput::Mouse(TControl& AControl, int AX, int AY, Cardinal AMsg, TShiftState AShift, int AWheelDelta) {
  TApplication& app = Application();
  app.MouseInput(TopLevelOf(&AControl), AControl.ClientToTop(TPoint{AX, AY}), AMsg, AShift, AWheelDelta);
  app.ProcessMessages();
}

void TUserInput::MouseMove(TControl& AControl, int AX, int AY) { Mouse(AControl, AX, AY, WM_MOUSEMOVE, 0); }

void TUserInput::MouseDown(TControl& AControl, int AX, int AY, TMouseButton AButton, TShiftState AShift) {
  Application().SetKey(MouseButtonCodes(AButton).Key, true);
  Mouse(AControl, AX, AY, MouseButtonCodes(AButton).Down, AShift);
}

void TUserInput::MouseUp(TControl& AControl, int AX, int AY, TMouseButton AButton, TShiftState AShift) {
  Application().SetKey(MouseButtonCodes(AButton).Key, false);
  Mouse(AControl, AX, AY, MouseButtonCodes(AButton).Up, AShift);
}

void TUserInput::Click(TControl& AControl, int AX, int AY) {
  MouseDown(AControl, AX, AY);
  MouseUp(AControl, AX, AY);
}

void TUserInput::MouseWheel(TControl& AControl, int AX, int AY, int ADelta, TShiftState AShift) {
  Mouse(AControl, AX, AY, WM_MOUSEWHEEL, AShift, ADelta);
}

// ---------------------------------------------------------------------------
// Rendering

namespace {

void PaintPending(TWinControl& AControl) {
  if (!AControl.Visible()) return;
  AControl.Update();
  for (int i = 0; i < AControl.ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(AControl.Controls(i))) PaintPending(*w);
}

TSurface Compose(TWinControl& AControl) {
  TSurface result = Application().Backend().Surface(AControl.Handle());
  nx_graphics::TRasterCanvas canvas(result);
  for (int i = 0; i < AControl.ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(AControl.Controls(i));
    if (!w || !w->Visible() || w->PopupWindow()) continue;
    const TRect b = w->WindowBoundsInParent();
    canvas.Draw(b.Left, b.Top, Compose(*w));
  }
  return result;
}

}  // namespace

TSurface RenderToSurface(TControl& AControl) {
  auto* win = dynamic_cast<TWinControl*>(&AControl);
  if (!win) {
    if (!AControl.Parent()) throw EInvalidOperation(u"A graphic control without a parent has no picture");
    const TSurface parent = RenderToSurface(*AControl.Parent());
    const TRect r = AControl.BoundsRect();
    const TPoint o = AControl.Parent()->ClientOrigin();
    return parent.Part(nx_graphics::Bounds(o.X + r.Left, o.Y + r.Top, AControl.Width(), AControl.Height()));
  }
  win->HandleNeeded();
  // The control itself is painted even while hidden; its hidden children are left out.
  win->Update();
  for (int i = 0; i < win->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(win->Controls(i))) PaintPending(*w);
  return Compose(*win);
}

void RenderToPng(TControl& AControl, const String& AFileName) {
  nx_graphics::WritePngFile(AFileName, RenderToSurface(AControl));
}

}  // namespace nx_widgets

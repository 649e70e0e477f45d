// Forms and the application of the window layer: the message queue with send, post, peek
// and the pump; the virtual clock with its timers (tests advance it, nothing sleeps); the
// focus, capture, caret and cursor state; the modal runner with a hook for tests; the calls
// that other threads hand to the main thread (nx_os::Synchronize, as ZUDThreadHelper's
// CallOnMainThread does), which the pump runs; keyboard and mouse input as a user gives it;
// and the rendering of a control into a picture.
//
// Messages are sent and posted on the main thread; other threads hand their work over with
// CallOnMainThread. WM_PAINT is made by the pump, after the posted messages, for each shown
// window that has something to paint.
#pragma once

#include "platform/os/DialogServices.h"
#include "platform/widgets/kernel/Controls.h"
#include "platform/widgets/backends/WindowBackend.h"

#include <deque>
#include <map>
#include <memory>

namespace nx_widgets {

// Modal results (the first ones are the dialog services' own).
using ::mrNone;
using ::mrOk;
using ::mrCancel;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
using ::mrYes;
using ::mrNo;
constexpr int mrClose = 8;
constexpr int mrAll = 12;
constexpr int mrNoToAll = 13;
constexpr int mrYesToAll = 14;

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

// Where a form asks to be placed. The layer places every form by its bounds; the
// placement helpers of the framework read it.
enum class TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};

// The show commands of a window placement (the platform's numbers).
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
// The placement flag of a minimised window that comes back maximised.
constexpr int WPF_RESTORETOMAXIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

// A form's placement: its show command and its normal (not maximised, not minimised)
// rectangle in workspace coordinates, which start at the top-left corner of the primary
// monitor's work area.
struct TWindowPlacement {
  int ShowCmd = SW_SHOWNORMAL;
  TRect NormalPosition;
  int Flags = 0;
};

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  TComponentRootKind RootKind() const override { return TComponentRootKind::rkForm; }
  void BeforeDestruction() override;

  // The control that has (or will get, when the form becomes active) the focus.
  TWinControl* ActiveControl() const { return fActiveControl; }
  void SetActiveControl(TWinControl* AControl);
  // Focuses AControl (which must be able to take the focus) when the form is active.
  void FocusControl(TWinControl* AControl);

  // Shows the form and makes it the active one; without an active control the first
  // control of the tab order gets the focus.
  void ShowForm();
  void HideForm() { SetVisible(false); }
  // Modal: sets the modal result mrCancel; else hides the form.
  void Close();
  bool Active() const;
  // A press on ASender (a control on this form, or in a window of its own that belongs to
  // one): the active form's active control hears CM_CANCELMODE with ASender in LParam.
  void SendCancelMode(TControl* ASender);

  // The form this one belongs to on the screen (its window is transient for that form's,
  // kept above it); nil: none, except that a modal form belongs to the form that was
  // active when ShowModal began.
  TCustomForm* PopupParent() const { return fPopupParent; }
  void SetPopupParent(TCustomForm* AForm);

  int ModalResult() const { return fModalResult; }
  void SetModalResult(int AValue) { fModalResult = AValue; }
  bool Modal() const { return fModal; }
  // Shows the form modally: the other forms are disabled and a nested pump runs until the
  // modal result is set; then the form is hidden, the other forms enabled again, and the
  // previously active form and focus come back. Answers the modal result.
  int ShowModal();

  void SetVisible(bool AValue) override;

  // Maximised, the form covers the work area of the monitor that holds its normal
  // rectangle; back to normal it takes that rectangle again.
  // Every change of the size or the window state sends WM_SIZE (SIZE_RESTORED,
  // SIZE_MINIMIZED with no client size, SIZE_MAXIMIZED) to the form.
  TWindowState WindowState() const { return fWindowState; }
  void SetWindowState(TWindowState AValue);
  // Minimised from the maximised state: restoring makes it maximised again
  // (WPF_RESTORETOMAXIMIZED of its placement).
  bool RestoreToMaximized() const { return fRestoreToMaximized; }
  // Where the form goes each time it is shown: the centre modes put it over the form that
  // owns it (poOwnerFormCenter; else the one it belongs to on the screen), the main form
  // (poMainFormCenter) or the work area of its monitor (poScreenCenter, poDesktopCenter;
  // also when there is no such form), kept on that monitor; the other modes leave it.
  TPosition Position() const { return fPosition; }
  void SetPosition(TPosition AValue) { fPosition = AValue; }
  // The show command answers the window state (SW_SHOWNORMAL, SW_SHOWMINIMIZED,
  // SW_SHOWMAXIMIZED), also for a hidden form.
  TWindowPlacement GetWindowPlacement() const;
  // The normal rectangle becomes the form's; SW_HIDE hides the form and keeps its window
  // state, SW_SHOWNORMAL and SW_SHOWMAXIMIZED (SW_SHOWMINIMIZED) set that state and show it;
  // WPF_RESTORETOMAXIMIZED counts for a minimised placement.
  void SetWindowPlacement(const TWindowPlacement& APlacement);
  // The least client size the form is held to (0: free), by the program's sizing as by the
  // user's on the screen; a bounds below it are raised to it.
  nx_graphics::TSize MinClientSize() const { return fMinClientSize; }
  void SetMinClientSize(int AWidth, int AHeight);
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // The forms that belong to this one on the screen (their PopupParent), in the order of
  // the application's forms.
  std::vector<TCustomForm*> PopupChildren() const;

  // The form sees the keys of the controls on it before they do: its KeyDown, KeyPress and
  // KeyUp run first, and a key the form sets to 0 goes no further.
  bool KeyPreview() const { return fKeyPreview; }
  void SetKeyPreview(bool AValue) { fKeyPreview = AValue; }

  // The form's main menu (not owned; nil once it is freed): the short cuts of its items
  // answer the keys the form's controls leave.
  TComponent* Menu() const { return fMenu; }
  void SetMenu(TComponent* AValue);

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

 protected:
  void WndProc(TMessage& AMessage) override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  // The owner: PopupParent's window, else (while modal) the form active before.
  void CreateParams(TWindowParams& AParams) override;
  // Whether the user may size the form's window on the screen (no unless a form says so);
  // a form whose answer changes calls UpdateSizeable.
  virtual bool Sizeable() const { return false; }
  void UpdateSizeable();
  // Whether the form's window is a dialog of the window manager (transient for its owner,
  // no minimise and maximise): a modal form is, and a form may say so of itself; whether
  // the user may close it (no close button otherwise). A form whose answers change calls
  // UpdateWindowKind.
  virtual bool DialogWindow() const { return fModal; }
  virtual bool Closable() const { return true; }
  void UpdateWindowKind();
  // A key the focused control left: Tab and Shift+Tab move the focus in the tab order.
  // Answers whether the form used it.
  virtual bool DialogKey(Word AKey, TShiftState AShift);
  void Forget() override;
  // A resize sends WM_SIZE (not while the window state changes: that sends its own).
  void BoundsChanged(bool AResized) override;

 private:
  friend class TApplication;
  friend class TWinControl;
  void SendSizeMessage();
  void Activate();
  void ControlGone(TControl* AControl);

  HWND OwnerWindow() const;
  void UpdateOwner();
  void PlaceByPosition();

  TWinControl* fActiveControl = nullptr;
  TComponent* fMenu = nullptr;
  TCustomForm* fPopupParent = nullptr;
  TCustomForm* fModalOwner = nullptr;
  int fModalResult = mrNone;
  bool fModal = false;
  TWindowState fWindowState = TWindowState::wsNormal;
  bool fRestoreToMaximized = false;
  bool fChangingState = false;
  bool fKeyPreview = false;
  TPosition fPosition = TPosition::poDesigned;
  // The normal rectangle (screen) while the form is maximised or minimised.
  TRect fNormalBounds;
  nx_graphics::TSize fMinClientSize;
};

// The form that tests and programs place; forms start hidden.
class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// A designed group of controls placed on forms like one control.
class TFrame : public TWinControl {
 public:
  using TWinControl::TWinControl;
  TComponentRootKind RootKind() const override { return TComponentRootKind::rkFrame; }
};

// The caret of the focused window: one for the application, as the platform has it.
struct TCaretState {
  HWND Window = 0;
  int Width = 0, Height = 0;
  TPoint Pos;
  // ShowCaret and HideCaret count: shown when above 0.
  int ShowCount = 0;
  bool Visible() const { return Window != 0 && ShowCount > 0; }
};

using TWndMethod = std::function<void(TMessage&)>;
// Acts inside the modal loop of a form when the loop has nothing left to do (as a user
// would: input, a modal result, a click).
using TModalHook = std::function<void(TCustomForm& AForm)>;

class TBasicAction;
class THintController;

class TApplication {
 public:
  // Becomes the current application (Application()) until it is freed; the one before
  // becomes current again then. Without a backend it is headless.
  explicit TApplication(std::unique_ptr<TWindowBackend> ABackend = nullptr);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  TWindowBackend& Backend() { return *fBackend; }
  // The application's title (the caption of its own message boxes).
  const String& Title() const { return fTitle; }
  void SetTitle(const String& AValue) { fTitle = AValue; }
  // The time within which a second press of the same button at the same place makes a
  // double-click (milliseconds of the clock); 500 unless set.
  UInt64 DoubleClickTime() const { return fDoubleClickTime; }
  void SetDoubleClickTime(UInt64 AValue) { fDoubleClickTime = AValue; }
  // Whether hints of controls driven by actions name the action's short cut; True unless
  // set.
  bool HintShortCuts() const { return fHintShortCuts; }
  void SetHintShortCuts(bool AValue) { fHintShortCuts = AValue; }
  // What shows the hint of the control under the mouse (HintWindow): a control with ShowHint
  // whose hint has a short part (the text before the first "|") that is not blank shows it
  // once the mouse has rested on it, after its action link's hint step; nil before the first
  // such control. The hint goes when the mouse leaves the control, on a press or a key, and
  // comes again only over another control.
  THintController* ControlHints() const { return fHints; }

  // ---- windows
  // The window procedure of a window the layer does not make from a control (timers,
  // utility windows); freed with DeallocateHWnd.
  HWND AllocateHWnd(TWndMethod AMethod);
  void DeallocateHWnd(HWND AWindow);
  // The control of a window; nil for other or destroyed windows.
  TWinControl* FindControl(HWND AWindow) const;
  bool IsWindow(HWND AWindow) const { return fWindows.count(AWindow) != 0; }

  // ---- messages
  // Runs the window's procedure now and answers its Result (0 for an unknown window).
  LRESULT SendMessage(HWND AWindow, Cardinal AMsg, WPARAM AWParam = 0, LPARAM ALParam = 0);
  // Queues the message; it is handled by the pump. False for an unknown window; window 0
  // is a message to the application (OnMessage).
  bool PostMessage(HWND AWindow, Cardinal AMsg, WPARAM AWParam = 0, LPARAM ALParam = 0);
  // The first queued message for AWindow (0: any) with a number in [AMin, AMax] (both 0:
  // any); WM_PAINT when none is queued and a window has something to paint. PM_REMOVE
  // takes it out of the queue.
  bool PeekMessage(TWindowMsg& AMsg, HWND AWindow, Cardinal AMin, Cardinal AMax, Cardinal ARemove);
  // Sends the message to its window. A WM_KEYDOWN of Enter, Esc, Backspace or Tab that the
  // window does not use up is followed by its character (WM_CHAR), as the keyboard gives
  // none for these keys; a letter or digit with Alt (no Ctrl) by WM_SYSCHAR, which a
  // control passes to its form as CM_DIALOGCHAR.
  void DispatchMessage(const TWindowMsg& AMsg);
  // Runs the calls of other threads, then handles one message. False when there was none.
  bool ProcessMessage();
  // Handles messages until none is left (timers do not fire: the clock does not move).
  void ProcessMessages();
  // Handles one message; with none, waits for the backend (input of the window system,
  // another thread's call, or on a screen the next timer that falls due).
  void HandleMessage();
  int QueueLength() const { return static_cast<int>(fQueue.size()); }
  // Messages to window 0 (and any message before it is dispatched): set AHandled to skip
  // the window's procedure.
  std::function<void(TWindowMsg& AMsg, bool& AHandled)> OnMessage;

  // ---- actions
  // The application's step in running an action: OnActionExecute may handle it (AHandled);
  // answers whether it did. Without a handler nothing is handled.
  bool ExecuteAction(TBasicAction* AAction);
  std::function<void(TBasicAction* AAction, bool& AHandled)> OnActionExecute;

  // ---- the clock and timers
  // Milliseconds of the window layer's clock. Headless it moves only by AdvanceClock (a
  // virtual clock); on a screen it follows the backend's clock from 0 at the start, and
  // AdvanceClock only moves it further.
  UInt64 Now() const { return fNow; }
  // Moves the clock by AMilliseconds; each timer that falls due on the way fires at its
  // time (WM_TIMER, at most one queued per timer) and the queue is handled there.
  void AdvanceClock(UInt64 AMilliseconds);
  // WM_TIMER with WParam AId to AWindow every AInterval milliseconds (at least 1); a timer
  // of the same window and id is replaced. Answers AId.
  NativeUInt SetTimer(HWND AWindow, NativeUInt AId, Cardinal AInterval);
  bool KillTimer(HWND AWindow, NativeUInt AId);

  // ---- focus, capture, caret, cursor, keyboard state
  TWinControl* FocusedControl() const { return fFocus; }
  HWND Focus() const;
  TControl* Capture() const { return fCapture; }
  void SetCapture(TControl* AControl);
  void ReleaseCapture() { SetCapture(nullptr); }
  void CreateCaret(HWND AWindow, int AWidth, int AHeight);
  void DestroyCaret();
  void SetCaretPos(int AX, int AY) { fCaret.Pos = TPoint{AX, AY}; }
  void ShowCaret(HWND AWindow);
  void HideCaret(HWND AWindow);
  const TCaretState& Caret() const { return fCaret; }
  // The screen cursor: crDefault lets the control under the mouse choose.
  TCursor ScreenCursor() const { return fScreenCursor; }
  void SetScreenCursor(TCursor AValue);
  // The cursor shown: the screen cursor unless crDefault, else that of the control under
  // the mouse (crDefault when none).
  TCursor CurrentCursor() const;
  TControl* MouseControl() const { return fMouseControl; }
  bool KeyPressed(Word AKey) const { return fKeys[AKey & 0xFF]; }
  TShiftState ShiftState() const;

  // ---- the screen
  std::vector<TMonitorInfo> Monitors() const { return fBackend->Monitors(); }
  // The monitor that holds the largest part of ARect; for a rectangle on none of them
  // the nearest; the primary monitor for an empty rectangle.
  TMonitorInfo MonitorFromRect(const TRect& ARect) const;
  TMonitorInfo MonitorFromPoint(TPoint APoint) const;

  // ---- input
  // Turns one event of the window system into the layer's messages (queued, not handled):
  // keys and characters to the focused control, mouse input to the window under the
  // point (or the capture), activation, closing and the moving of top-level windows.
  void DeliverInput(const TInputEvent& AEvent);

  // ---- forms and the modal runner
  const std::vector<TCustomForm*>& Forms() const { return fForms; }
  TCustomForm* ActiveForm() const { return fActiveForm; }
  // The program's main form; nil in a host that loads the module (the default). Cleared when
  // that form is freed.
  TCustomForm* MainForm() const { return fMainForm; }
  void SetMainForm(TCustomForm* AForm) { fMainForm = AForm; }
  TModalHook ModalHook() const { return fModalHook; }
  void SetModalHook(TModalHook AHook) { fModalHook = std::move(AHook); }
  // Whether a modal form's loop runs.
  bool InModalLoop() const { return fModalLoops > 0; }
  // The application's handling of the error being handled (call it inside a catch block):
  // shown to the user in the error box of the module's dialog services, a silent abort
  // dropped. An error that a window's handling of a message raises while a modal form is
  // shown comes here and goes no further: the form stays and the user goes on.
  void HandleException(TObject* ASender);

 private:
  friend class TControl;
  friend class TWinControl;
  friend class TCustomForm;
  friend class TUserInput;
  struct TWindowEntry {
    TWinControl* Control = nullptr;
    TWndMethod Method;
  };
  struct TTimerEntry {
    HWND Window;
    NativeUInt Id;
    Cardinal Interval;
    UInt64 Due;
  };
  void RegisterWindow(HWND AWindow, TWinControl* AControl);
  void UnregisterWindow(HWND AWindow);
  void ChangeFocus(TWinControl* AControl);
  void ControlGone(TControl* AControl);
  void AddForm(TCustomForm* AForm);
  void RemoveForm(TCustomForm* AForm);
  void RunModalLoop(TCustomForm& AForm);
  void DispatchMessageRaising(const TWindowMsg& AMsg);
  bool HasPaintPending(HWND AWindow) const;
  void SetKey(Word AKey, bool ADown) { fKeys[AKey & 0xFF] = ADown; }
  void CheckMainThread() const;
  // The input of the window system, and the clock brought up to its time.
  void PumpBackend();
  void SyncClock(UInt64 ABackendTime);
  // Posts WM_TIMER for the timers due up to ATarget (at most one queued per timer) and
  // moves the clock there.
  void PostDueTimers(UInt64 ATarget);
  // How long the idle pump may wait for the window system: until the next timer on a
  // screen, else without limit.
  Cardinal IdleWait() const;
  // The shared roads of user input (TUserInput and the screen).
  void KeyInput(Word AKey, bool ADown, bool ARepeat);
  void TranslateKeyDown(const TWindowMsg& AMsg);
  void TextInput(const String& AText);
  // AMsg one of WM_MOUSEMOVE, WM_xBUTTONDOWN, WM_xBUTTONUP, WM_MOUSEWHEEL; ATop in the
  // client area of ATopLevel's window.
  void MouseInput(TControl* ATopLevel, TPoint ATop, Cardinal AMsg, TShiftState AShift, int AWheelDelta);
  void SetMouseControl(TControl* AControl);
  void UpdateCursor();
  // The mouse moved to AClient of AWindow over the control under the mouse: its hint waits
  // for the pause (or stays shown).
  void ControlHintMove(TWinControl& AWindow, TPoint AClient);
  // Hides the hint of the control under the mouse; with AUntilLeft it comes again only over
  // another control.
  void CancelControlHint(bool AUntilLeft);

  std::unique_ptr<TWindowBackend> fBackend;
  String fTitle;
  TApplication* fPrevious = nullptr;
  std::map<HWND, TWindowEntry> fWindows;
  std::deque<TWindowMsg> fQueue;
  std::vector<TTimerEntry> fTimers;
  UInt64 fNow = 0;
  TWinControl* fFocus = nullptr;
  TControl* fCapture = nullptr;
  TControl* fMouseControl = nullptr;
  // The hints of controls: the controller, the control whose hint waits or shows, and
  // whether a press or key ended it over the control under the mouse.
  THintController* fHints = nullptr;
  TControl* fHintControl = nullptr;
  bool fHintEnded = false;
  TCaretState fCaret;
  TCursor fScreenCursor = crDefault;
  TCursor fShownCursor = crDefault;
  bool fKeys[256] = {};
  UInt64 fDoubleClickTime = 500;
  bool fHintShortCuts = true;
  UInt64 fClockBase = 0;
  bool fPumping = false;
  // The last press that may start a double-click.
  struct TLastPress {
    HWND Window = 0;
    Cardinal Msg = 0;
    TPoint Point;
    UInt64 Time = 0;
  } fLastPress;
  std::vector<TCustomForm*> fForms;
  TCustomForm* fActiveForm = nullptr;
  TCustomForm* fMainForm = nullptr;
  TModalHook fModalHook;
  int fModalLoops = 0;
};

// The current application; a headless one is made on first use when none was created.
TApplication& Application();

// A component that fires OnTimer every Interval milliseconds of the application's clock
// while Enabled (and OnTimer is set).
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool AValue);
  Cardinal Interval() const { return fInterval; }
  void SetInterval(Cardinal AValue);
  void SetOnTimer(TNotifyEvent AEvent);

 private:
  void UpdateTimer();
  HWND fWindow = 0;
  bool fEnabled = true;
  Cardinal fInterval = 1000;
  TNotifyEvent fOnTimer;
};

// What a user does, for tests: keys and characters go to the focused control, mouse input
// to the window under the point (or the control that has the capture); each call queues the
// messages and runs the pump. The input of a screen takes the same roads, so both give the
// same messages: a press of the button pressed last, on the same window within 2 pixels and
// the double-click time, is a double-click (WM_xBUTTONDBLCLK); WM_MOUSEWHEEL carries the
// delta in the high word of WParam and the point in client coordinates; the control under
// the mouse gets CM_MOUSEENTER and CM_MOUSELEAVE as it changes.
class TUserInput {
 public:
  TUserInput() = delete;
  static void KeyDown(Word AKey);
  static void KeyUp(Word AKey);
  // The modifier keys of AShift down, the key down and up, the modifiers up.
  static void PressKey(Word AKey, TShiftState AShift = 0);
  // A WM_CHAR for each character.
  static void TypeText(const String& AText);
  // AX, AY in AControl's client coordinates.
  static void MouseMove(TControl& AControl, int AX, int AY);
  static void MouseDown(TControl& AControl, int AX, int AY, TMouseButton AButton = TMouseButton::mbLeft,
                        TShiftState AShift = 0);
  static void MouseUp(TControl& AControl, int AX, int AY, TMouseButton AButton = TMouseButton::mbLeft,
                      TShiftState AShift = 0);
  static void Click(TControl& AControl, int AX, int AY);
  // The wheel turned by ADelta (120 a notch, positive away from the user) over the point.
  static void MouseWheel(TControl& AControl, int AX, int AY, int ADelta, TShiftState AShift = 0);

 private:
  static void Mouse(TControl& AControl, int AX, int AY, Cardinal AMsg, TShiftState AShift, int AWheelDelta = 0);
};

// Paints what is pending in AControl's windows and answers its picture with its visible
// windowed children drawn over it (a graphic control: its part of the parent's picture).
TSurface RenderToSurface(TControl& AControl);
// RenderToSurface written as a PNG file (all or nothing).
void RenderToPng(TControl& AControl, const String& AFileName);

}  // namespace nx_widgets

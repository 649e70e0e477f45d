// The one place where a window system attaches: the window layer (Controls, Forms) asks its
// backend for windows and their pixels through this interface and keeps everything else
// (messages, focus, timers, alignment, double-clicks) itself. Two implementations:
// THeadlessBackend keeps windows in memory (each window's client area is a surface of its
// own, painting happens when the layer's pump asks for it, nothing is shown), and
// TSdlBackend (SdlBackend.h) shows the top-level windows on an X display.
//
// Besides windows and pixels the backend carries what the screen gives: user input as
// TInputEvent records that the layer turns into its messages, the clipboard's text, the
// monitors, the mouse cursor's shape and the system's own message box.
#pragma once

#include "platform/os/Messages.h"
#include "platform/graphics/Surface.h"

#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace nx_widgets {

using nx_graphics::TPoint;
using nx_graphics::TRect;
using nx_graphics::TRegion;
using nx_graphics::TSurface;

// The cursor shapes (TCursor in Controls.h).
using TCursor = int;

struct TWindowParams {
  // The parent window (0: a top-level window); Bounds are in the parent's client area (for
  // a top-level window on the screen, its client area's place).
  HWND Parent = 0;
  TRect Bounds;
  String Text;
  bool Visible = false;
  bool Enabled = true;
  // A window that only receives messages (timers, utility windows): no pixels, never shown.
  bool MessageOnly = false;

  // The kinds of a top-level window (ignored for child windows):
  // the window it belongs to (transient for it: kept above it, no task-bar button of its own);
  HWND Owner = 0;
  // kept above every window that is not top-most itself;
  bool TopMost = false;
  // a small tool window (the wait window): a utility window without a task-bar button;
  bool ToolWindow = false;
  // shown without a task-bar button although it has no owner;
  bool NoTaskBarButton = false;
  // never activated and never given the keyboard focus, not even by a click (drop-down
  // windows, the completion list, hints): an override-redirect window on X, which the
  // window manager leaves alone.
  bool NoActivate = false;
  // sized by the user through the window manager's frame (otherwise kept at its size).
  bool Sizeable = false;
  // a dialog (a modal form, a message box, the wait window): a dialog window of the window
  // manager, transient for its owner, without minimise and maximise buttons;
  bool Dialog = false;
  // a window the user does not close: no close button either.
  bool NoCloseButton = false;
  // the least size of the client area the user may size a sizeable window to (0: free).
  int MinWidth = 0;
  int MinHeight = 0;
};

// A monitor of the screen: its bounds and its work area (less the task bars and docks), in
// screen coordinates.
struct TMonitorInfo {
  TRect Bounds;
  TRect WorkArea;
  bool Primary = false;
};

// User input and window changes as the backend reports them, in the order they happened.
// Window is the top-level window the event belongs to; points are in its client area.
enum class TInputKind {
  ikKeyDown,      // Key: virtual key; Repeat: held down (auto-repeat)
  ikKeyUp,        // Key
  ikText,         // Text: the characters the keys produced (dead keys and compose resolved)
  ikMouseMove,    // Point
  ikMouseDown,    // Point, Button
  ikMouseUp,      // Point, Button
  ikWheel,        // Point, WheelDelta (120 a notch, positive away from the user)
  ikMouseLeave,   // the mouse left Window
  ikActivate,     // the window system made Window the active one
  ikClose,        // the user asked to close Window
  ikMoved,        // Point: the client area's new place on the screen
  ikResized,      // Point: the client area's new size (X width, Y height)
  ikExposed,      // the window's pixels must be shown again (the backend does it itself)
};

enum class TInputButton { ibLeft, ibRight, ibMiddle };

struct TInputEvent {
  TInputKind Kind = TInputKind::ikMouseMove;
  HWND Window = 0;
  // Milliseconds of the backend's clock (BackendClock) when it happened.
  UInt64 Time = 0;
  Word Key = 0;
  bool Repeat = false;
  String Text;
  TPoint Point;
  TInputButton Button = TInputButton::ibLeft;
  int WheelDelta = 0;
};

// The system's own message box (a box of the window system, not a form of the layer).
enum class TMessageBoxIcon { mbiNone, mbiStop, mbiQuestion, mbiExclamation, mbiInformation };

struct TMessageBoxButton {
  int Id = 0;        // what MessageBox answers when it is pressed
  String Text;
};

struct TMessageBoxParams {
  // The owner window (0: none); the box is transient for its top-level window.
  HWND Owner = 0;
  bool TopMost = false;
  String Caption;
  String Text;
  TMessageBoxIcon Icon = TMessageBoxIcon::mbiNone;
  // Left to right; Enter presses DefaultButton (an index), Escape presses the button of
  // CancelId (when one has it).
  std::vector<TMessageBoxButton> Buttons;
  int DefaultButton = 0;
  int CancelId = 0;
};

class TWindowBackend {
 public:
  virtual ~TWindowBackend() = default;

  // A new window; handles are never 0 and never reused while the backend lives.
  virtual HWND CreateWindow(const TWindowParams& AParams) = 0;
  virtual void DestroyWindow(HWND AWindow) = 0;
  virtual void SetWindowBounds(HWND AWindow, const TRect& ABounds) = 0;
  virtual void ShowWindow(HWND AWindow, bool AVisible) = 0;
  virtual void EnableWindow(HWND AWindow, bool AEnabled) = 0;
  // The window's own text (what an edit window holds while it exists; a top-level
  // window's title).
  virtual void SetWindowText(HWND AWindow, const String& AText) = 0;
  virtual String GetWindowText(HWND AWindow) = 0;
  // A top-level window's owner (0: none), as TWindowParams::Owner.
  virtual void SetWindowOwner(HWND AWindow, HWND AOwner) {}
  // Whether the user may size a top-level window, as TWindowParams::Sizeable.
  virtual void SetWindowSizeable(HWND AWindow, bool ASizeable) {}
  // A top-level window's kind of dialog, as TWindowParams::Dialog and NoCloseButton.
  virtual void SetWindowDialog(HWND AWindow, bool ADialog, bool ANoCloseButton) {}
  // The least client size of a top-level window, as TWindowParams::MinWidth and MinHeight.
  virtual void SetWindowMinimumSize(HWND AWindow, int AWidth, int AHeight) {}
  // Puts a child window below its sibling ABelow (0: above all its siblings).
  virtual void SetWindowOrder(HWND AWindow, HWND ABelow) {}
  // The layer made the top-level window active: the window system's focus goes to it.
  virtual void ActivateWindow(HWND AWindow) {}

  // Painting: the part of the client area that needs painting, the pixels of the client
  // area (the size of the window), and the moving of pixels inside it.
  virtual void InvalidateRegion(HWND AWindow, const TRegion& ARegion) = 0;
  virtual void ValidateRegion(HWND AWindow, const TRegion& ARegion) = 0;
  virtual TRegion UpdateRegion(HWND AWindow) = 0;
  virtual TSurface& Surface(HWND AWindow) = 0;
  // Moves the pixels of AScroll by (ADX, ADY), changing only pixels inside AClip (both in
  // client coordinates, cut to the client area). The part of AScroll inside AClip that no
  // moved pixel covers is invalidated, and the update region inside that area moves with the
  // pixels. Answers the invalidated part.
  virtual TRegion ScrollWindowRect(HWND AWindow, int ADX, int ADY, const TRect& AScroll, const TRect& AClip) = 0;
  // APainted (client coordinates) of the window's surface was painted and may be shown.
  virtual void Present(HWND AWindow, const TRegion& APainted) {}

  // ---- input and time
  // The next event of the window system, without waiting; false when none is left.
  virtual bool NextInput(TInputEvent& AEvent) { return false; }
  // Blocks until something may have arrived for the main thread (input of the window
  // system, or a call another thread hands over with nx_os::Synchronize), at most
  // ATimeoutMs milliseconds (INFINITE_WAIT: no limit).
  virtual void WaitForEvents(Cardinal ATimeoutMs) = 0;
  // True when the window system's time runs on its own (a screen): the layer's clock then
  // follows BackendClock, and timers fire as real time passes. False: the layer's clock
  // moves only when told (TApplication::AdvanceClock).
  virtual bool HasOwnClock() const { return false; }
  // Milliseconds of the backend's clock (the time of its input events).
  virtual UInt64 BackendClock() { return 0; }
  // True when the window system gives every top-level window its frame (title bar, border,
  // close button) outside the window: a form's own painted frame is then left out, the
  // window being its client area. False headless, where a picture of a form shows the frame
  // the form paints.
  virtual bool FramesTopLevelWindows() const { return false; }
  // The mouse stays with the window system's window of AWindow while a button is held
  // (0: released).
  virtual void SetCapture(HWND AWindow) {}
  // The shape of the mouse cursor.
  virtual void SetCursor(TCursor ACursor) {}

  // ---- the clipboard (Unicode text); the text is given and taken as the window system
  // has it, the layer checks it (Clipboard.h)
  virtual bool ClipboardHasText() = 0;
  virtual String GetClipboardText() = 0;
  // The clipboard's text in one read (empty when it holds none). False when the text could
  // not be had; AError then says why (the program holding it stopped answering).
  virtual bool ReadClipboardText(String& AText, String& AError) {
    AText = ClipboardHasText() ? GetClipboardText() : String();
    return true;
  }
  // False when the clipboard could not be set (another program holds it).
  virtual bool SetClipboardText(const String& AText) = 0;
  // Who owns the clipboard's content: AOwner the window system's id of the owning window (0:
  // nobody) and AProcessId that window's process (0: the window does not tell). False when
  // the window system could not be asked; AError then says why. Nobody headless.
  virtual bool ClipboardOwner(UInt64& AOwner, Int64& AProcessId, String& AError) {
    AOwner = 0;
    AProcessId = 0;
    return true;
  }

  // ---- the screen
  virtual std::vector<TMonitorInfo> Monitors() = 0;

  // The system's message box, modal to its owner; answers the Id of the button pressed
  // (the CancelId when the box was closed without one).
  virtual int MessageBox(const TMessageBoxParams& AParams) = 0;
  // A tone of AFrequency hertz for ADuration milliseconds (none where the screen has no
  // sound).
  virtual void Tone(Cardinal AFrequency, Cardinal ADuration) {}
};

// A headless window keeps the pixels of its top-left part: at most kMaxSurfaceSide columns
// and rows and kMaxHeadlessWindowPixels in all (fewer rows for a very wide window). A window
// as large as the layer's plane is painted and rendered there; the rest is never seen.
constexpr int kMaxHeadlessWindowPixels = 1 << 24;

class THeadlessBackend : public TWindowBackend {
 public:
  HWND CreateWindow(const TWindowParams& AParams) override;
  void DestroyWindow(HWND AWindow) override;
  void SetWindowBounds(HWND AWindow, const TRect& ABounds) override;
  void ShowWindow(HWND AWindow, bool AVisible) override;
  void EnableWindow(HWND AWindow, bool AEnabled) override;
  void SetWindowText(HWND AWindow, const String& AText) override;
  String GetWindowText(HWND AWindow) override;
  void SetWindowOwner(HWND AWindow, HWND AOwner) override;
  void SetWindowSizeable(HWND AWindow, bool ASizeable) override;
  void SetWindowDialog(HWND AWindow, bool ADialog, bool ANoCloseButton) override;
  void SetWindowMinimumSize(HWND AWindow, int AWidth, int AHeight) override;
  void SetWindowOrder(HWND AWindow, HWND ABelow) override;
  void ActivateWindow(HWND AWindow) override { fActiveWindow = AWindow; }
  void InvalidateRegion(HWND AWindow, const TRegion& ARegion) override;
  void ValidateRegion(HWND AWindow, const TRegion& ARegion) override;
  TRegion UpdateRegion(HWND AWindow) override;
  TSurface& Surface(HWND AWindow) override;
  TRegion ScrollWindowRect(HWND AWindow, int ADX, int ADY, const TRect& AScroll, const TRect& AClip) override;
  // Waits for a call of another thread (there is no user input without a screen).
  void WaitForEvents(Cardinal ATimeoutMs) override;
  void SetCapture(HWND AWindow) override { fCaptureWindow = AWindow; }
  void SetCursor(TCursor ACursor) override { fCursor = ACursor; }
  // The clipboard of the process.
  bool ClipboardHasText() override { return fHasClipboardText; }
  String GetClipboardText() override { return fClipboardText; }
  bool SetClipboardText(const String& AText) override;
  // One monitor of the size SetScreenSize gave (1920 x 1080 unless set); its work area is
  // the whole monitor.
  std::vector<TMonitorInfo> Monitors() override;
  // Answered by OnMessageBox, as a user would; without it EInvalidOperation (a headless box
  // that nobody answers would wait for ever).
  int MessageBox(const TMessageBoxParams& AParams) override;
  // Tones are recorded, not played.
  struct TTone {
    Cardinal Frequency = 0;
    Cardinal Duration = 0;
  };
  void Tone(Cardinal AFrequency, Cardinal ADuration) override { Tones.push_back(TTone{AFrequency, ADuration}); }
  std::vector<TTone> Tones;

  // What the backend knows of a window (for tests of the layer).
  bool IsWindow(HWND AWindow) const { return fWindows.count(AWindow) != 0; }
  TRect WindowBounds(HWND AWindow);
  bool WindowVisible(HWND AWindow);
  bool WindowEnabled(HWND AWindow);
  const TWindowParams& WindowParams(HWND AWindow);
  // The child windows in z-order (first is lowest).
  const std::vector<HWND>& ChildWindows(HWND AWindow) { return Get(AWindow).Children; }
  int WindowCount() const { return static_cast<int>(fWindows.size()); }
  HWND ActiveWindow() const { return fActiveWindow; }
  HWND CaptureWindow() const { return fCaptureWindow; }
  TCursor Cursor() const { return fCursor; }
  void SetScreenSize(int AWidth, int AHeight) { fScreenWidth = AWidth, fScreenHeight = AHeight; }
  std::function<int(const TMessageBoxParams&)> OnMessageBox;

 protected:
  struct TWindow {
    TWindowParams Params;
    TSurface Pixels;
    TRegion Update;
    std::vector<HWND> Children;
  };
  TWindow& Get(HWND AWindow);

 private:
  std::map<HWND, TWindow> fWindows;
  HWND fNext = 0x100;
  HWND fActiveWindow = 0;
  HWND fCaptureWindow = 0;
  TCursor fCursor = 0;
  bool fHasClipboardText = false;
  String fClipboardText;
  int fScreenWidth = 1920;
  int fScreenHeight = 1080;
};

}  // namespace nx_widgets

// The window layer on an X display through SDL2 (its X11 video driver). SDL is loaded at
// run time by its Debian soname libSDL2-2.0.so.0 (platform/os/Module) when a screen is first
// opened, so nothing that stays headless loads it; its header is compiled in for the types
// only.
//
// The backend keeps every window as the headless backend does (the surface, the update
// region and the child windows in z-order are the same), and adds the screen: each shown
// top-level window (a form, a pop-up) is a native window of the client area's size, whose
// pixels are the window's surface with its visible child windows over it, pushed in the
// rectangles the layer painted. The window kinds become the window manager's hints (owner:
// transient for; tool window: utility; top-most: above; no activation: override-redirect).
// Native input arrives as TInputEvent records in the order it happened; key codes become
// virtual keys, text comes from the text-input events (dead keys and compose resolved).
// Windows and the event pump live on the thread that opened the screen, the layer's main
// thread.
#pragma once

#include "platform/widgets/backends/WindowBackend.h"

#include <deque>
#include <map>
#include <memory>

namespace nx_widgets {

struct TSdlApi;

class TSdlBackend : public THeadlessBackend {
 public:
  // Opens the screen: loads the library and starts its X11 driver on $DISPLAY. nullptr,
  // with the reason in AReason, when the library cannot be loaded or no display opens.
  static std::unique_ptr<TSdlBackend> Open(String& AReason);
  ~TSdlBackend() override;
  TSdlBackend(const TSdlBackend&) = delete;
  TSdlBackend& operator=(const TSdlBackend&) = delete;

  HWND CreateWindow(const TWindowParams& AParams) override;
  void DestroyWindow(HWND AWindow) override;
  void SetWindowBounds(HWND AWindow, const TRect& ABounds) override;
  void ShowWindow(HWND AWindow, bool AVisible) override;
  void SetWindowText(HWND AWindow, const String& AText) override;
  void SetWindowOwner(HWND AWindow, HWND AOwner) override;
  void SetWindowSizeable(HWND AWindow, bool ASizeable) override;
  void SetWindowDialog(HWND AWindow, bool ADialog, bool ANoCloseButton) override;
  void SetWindowMinimumSize(HWND AWindow, int AWidth, int AHeight) override;
  void SetWindowOrder(HWND AWindow, HWND ABelow) override;
  void ActivateWindow(HWND AWindow) override;
  TRegion ScrollWindowRect(HWND AWindow, int ADX, int ADY, const TRect& AScroll, const TRect& AClip) override;
  void Present(HWND AWindow, const TRegion& APainted) override;
  bool NextInput(TInputEvent& AEvent) override;
  void WaitForEvents(Cardinal ATimeoutMs) override;
  bool HasOwnClock() const override { return true; }
  // The window manager frames the windows; without one the X server draws a frame of one
  // pixel round each (SetOwnFrame): there is no frame to drag, but an edge to see.
  bool FramesTopLevelWindows() const override { return true; }
  UInt64 BackendClock() override;
  void SetCapture(HWND AWindow) override;
  void SetCursor(TCursor ACursor) override;
  bool ClipboardHasText() override;
  String GetClipboardText() override;
  bool ReadClipboardText(String& AText, String& AError) override;
  bool SetClipboardText(const String& AText) override;
  // On X: the owner of the CLIPBOARD selection and the process its _NET_WM_PID names.
  bool ClipboardOwner(UInt64& AOwner, Int64& AProcessId, String& AError) override;
  std::vector<TMonitorInfo> Monitors() override;
  // SDL's message box (its own window, transient for the owner's top-level window). It
  // has no top-most kind: a top-most box is shown owner-less like any other.
  int MessageBox(const TMessageBoxParams& AParams) override;

  // What the screen is, for the log: library version, driver, display, pixels per inch.
  String Description() const;
  // The screen's pixels per inch as the backend found it (also given to
  // SetScreenPixelsPerInch while the backend lives).
  int PixelsPerInch() const { return fPixelsPerInch; }
  // The X window of a top-level window (0 for child windows and unknown handles).
  uint64_t NativeWindowId(HWND AWindow);
  // The top-level window that has the window system's keyboard focus (0: none of ours).
  HWND KeyboardFocusWindow();
  // How many events the window system has sent so far (of any kind): a count that moves
  // while the screen is busy with the program, for whoever waits on it.
  UInt64 EventsReceived() const { return fEventsReceived; }

 private:
  struct TNative;
  TSdlBackend();
  // Puts back the X error handler that was there before the backend opened, and lets go of Xlib.
  void ReleaseXlib();
  // The top-level window of AWindow and AWindow's offset in its client area.
  HWND TopOf(HWND AWindow, TPoint& AOffset);
  // Composes ARegion (client coordinates of the top-level window ATop) from the surfaces of
  // the window and its visible children, and pushes it to the screen.
  void PushRegion(HWND ATop, const TRegion& ARegion);
  void PushChildArea(HWND AWindow, const TRect& ARect);
  void ComposeInto(HWND AWindow, int AX, int AY, const TRect& AClip, void* ASurface);
  // Takes the window system's events off its queue into fPending.
  void Translate(const void* AEvent);
  HWND WindowOfId(uint32_t AId) const;
  void RestoreFocus(void* APrevious);
  // Another program's clipboard text into AText (empty when it has none; the clipboard stays
  // its own). A transfer that keeps moving is read to its end however long it takes; when
  // the owner does not answer, or stops handing over parts, for kClipboardStallMs, AError says
  // so and AText is empty. False: the clipboard is nobody's or this program's, or the backend
  // has no connection of its own to ask over — SDL answers then.
  bool ReadOtherProgramsClipboard(String& AText, String& AError);
  // The window's place is its client area's, whatever frame a window manager puts round it
  // (static gravity in its size hints; set before the window is mapped).
  void SetStaticGravity(TNative& ANative);
  // Moves the window's client area to (ALeft, ATop) on the screen.
  void MoveNativeWindow(TNative& ANative, int ALeft, int ATop);
  // A window manager runs on the screen (it names itself on the root window).
  bool WindowManagerRuns();
  // The frame of one pixel the X server draws round a top-level window that no window manager
  // frames (set as the window is shown, off when a window manager runs).
  void SetOwnFrame(HWND AWindow, TNative& ANative);
  // The window's WM_NAME in the encoding the X conventions give it.
  void SetXWindowName(TNative& ANative, const String& AText);
  // The window manager's kind of the window (TWindowParams::Dialog, NoCloseButton, Sizeable):
  // its type and the functions and decorations it offers.
  void SetWindowManagerKind(HWND AWindow, TNative& ANative);

  std::unique_ptr<TSdlApi> fApi;
  std::map<HWND, std::unique_ptr<TNative>> fNatives;
  std::deque<TInputEvent> fPending;
  // The last key pressed was a letter or other key with the left Alt (and without Ctrl): the
  // text the keyboard makes of it is no typed character.
  bool fAltKeyText = false;
  UInt64 fEventsReceived = 0;
  void* fAppWindow = nullptr;
  std::map<TCursor, void*> fCursors;
  int fPixelsPerInch = 96;
  int fPreviousPixelsPerInch = 96;
  String fDisplayName;
  String fVersion;
};

}  // namespace nx_widgets

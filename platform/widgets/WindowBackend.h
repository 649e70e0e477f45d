// The one place where a window system attaches: the window layer (Controls, Forms) asks its
// backend for windows and their pixels through this interface and keeps everything else
// (messages, focus, timers, alignment) itself. THeadlessBackend keeps windows in memory:
// each window's client area is a surface of its own, painting happens when the layer's pump
// asks for it, and nothing is shown on a screen.
#pragma once

#include "platform/Messages.h"
#include "platform/graphics/Surface.h"

#include <map>

namespace nx_widgets {

using nx_graphics::TRect;
using nx_graphics::TRegion;
using nx_graphics::TSurface;

struct TWindowParams {
  // The parent window (0: a top-level window); Bounds are in the parent's client area (for
  // a top-level window on the screen).
  HWND Parent = 0;
  TRect Bounds;
  String Text;
  bool Visible = false;
  bool Enabled = true;
  // A window that only receives messages (timers, utility windows): no pixels, never shown.
  bool MessageOnly = false;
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
  // The window's own text (what an edit window holds while it exists).
  virtual void SetWindowText(HWND AWindow, const String& AText) = 0;
  virtual String GetWindowText(HWND AWindow) = 0;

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
  // The window's pixels are painted and may be shown.
  virtual void Present(HWND AWindow) {}

  // Blocks until something may have arrived for the main thread: input of a window system,
  // or a call another thread hands over (nx_os::Synchronize).
  virtual void WaitForEvents() = 0;
};

class THeadlessBackend : public TWindowBackend {
 public:
  HWND CreateWindow(const TWindowParams& AParams) override;
  void DestroyWindow(HWND AWindow) override;
  void SetWindowBounds(HWND AWindow, const TRect& ABounds) override;
  void ShowWindow(HWND AWindow, bool AVisible) override;
  void EnableWindow(HWND AWindow, bool AEnabled) override;
  void SetWindowText(HWND AWindow, const String& AText) override;
  String GetWindowText(HWND AWindow) override;
  void InvalidateRegion(HWND AWindow, const TRegion& ARegion) override;
  void ValidateRegion(HWND AWindow, const TRegion& ARegion) override;
  TRegion UpdateRegion(HWND AWindow) override;
  TSurface& Surface(HWND AWindow) override;
  TRegion ScrollWindowRect(HWND AWindow, int ADX, int ADY, const TRect& AScroll, const TRect& AClip) override;
  // Waits for a call of another thread (there is no user input without a screen).
  void WaitForEvents() override;

  // What the backend knows of a window (for tests of the layer).
  bool IsWindow(HWND AWindow) const { return fWindows.count(AWindow) != 0; }
  TRect WindowBounds(HWND AWindow);
  bool WindowVisible(HWND AWindow);
  bool WindowEnabled(HWND AWindow);
  int WindowCount() const { return static_cast<int>(fWindows.size()); }

 private:
  struct TWindow {
    TWindowParams Params;
    TSurface Pixels;
    TRegion Update;
  };
  TWindow& Get(HWND AWindow);

  std::map<HWND, TWindow> fWindows;
  HWND fNext = 0x100;
};

}  // namespace nx_widgets

// The hint of a control: a small non-activating window with a text beside the mouse pointer.
// THintWindow is the window (the system's hint colours, one line per line break, a one-pixel
// frame); THintController is what shows it: a control hands it its mouse moves with the text
// to show, the window comes once the mouse has rested for HintPause on the application's
// clock, 20 pixels below the pointer, and goes after HintHidePause, on CancelHint, or when a
// move brings another text.
#pragma once

#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/PopupWindow.h"

#include <functional>

namespace nx_widgets {

// How long the mouse rests before a hint shows, and how long the hint stays (milliseconds of
// the application's clock).
constexpr Cardinal kHintPause = 500;
constexpr Cardinal kHintHidePause = 2500;

class THintWindow : public TNoActivatePopup {
 public:
  explicit THintWindow(TComponent* AOwner);

  // The size the text needs: the widest line and the lines' height, with a margin.
  TRect CalcHintRect(const String& AText);
  // Shows AText with the window's top-left corner at AOrigin (screen coordinates), moved left
  // and up where it would pass the screen's edge.
  void ActivateHint(TPoint AOrigin, const String& AText);
  void ReleaseHint() { HideWindow(); }
  const String& HintText() const { return fText; }

  void Paint(TCanvas& ACanvas) override;

 private:
  String fText;
};

class THintController : public TComponent {
 public:
  explicit THintController(TComponent* AOwner);
  ~THintController() override;

  // Milliseconds of rest before the hint shows, and of showing before it goes by itself.
  Cardinal HintPause() const { return fHintPause; }
  void SetHintPause(Cardinal AValue) { fHintPause = AValue; }
  Cardinal HintHidePause() const { return fHintHidePause; }
  void SetHintHidePause(Cardinal AValue) { fHintHidePause = AValue; }

  // The mouse moved over AControl to AClientPoint, where AText is the hint: the pause starts
  // again (a shown hint of the same control and text stays). A blank text cancels the hint.
  void HintMouseMessage(TWinControl& AControl, TPoint AClientPoint, const String& AText);
  // Hides the hint and stops the pause.
  void CancelHint();
  // Asked when the pause is over with the text about to show: it may change the text; False
  // or a blank text shows nothing.
  std::function<bool(String& AText)> OnShowHint;
  // The control a hint is waiting for or shown for is going.
  void ControlGone(TWinControl& AControl);

  bool HintShown() const { return fWindow && fWindow->Visible(); }
  // The window, made at the first showing; nil before.
  THintWindow* Window() const { return fWindow; }

 protected:
  // The window is a child of the control it shows for: when that control frees its children,
  // the controller lets go of the freed window.
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  void PauseOver();
  void HideTimeOver();

  Cardinal fHintPause = kHintPause;
  Cardinal fHintHidePause = kHintHidePause;
  TWinControl* fControl = nullptr;
  TPoint fPoint{};
  String fText;
  THintWindow* fWindow = nullptr;
  TTimer* fPauseTimer = nullptr;
  TTimer* fHideTimer = nullptr;
};

}  // namespace nx_widgets

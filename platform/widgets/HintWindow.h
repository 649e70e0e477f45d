// The hint window: a small non-activating pop-up with a text in the information colours
// (clInfoBk, clInfoText), shown where the mouse rests on something that has a hint. It never
// takes the focus or activation. The tool bar shows its buttons' hints in one.
#pragma once

#include "platform/widgets/PopupWindow.h"

namespace nx_widgets {

// How long the mouse rests before a hint shows, and how long the hint stays (milliseconds
// of the application's clock).
constexpr Cardinal kHintPause = 500;
constexpr Cardinal kHintHidePause = 2500;

class THintWindow : public TNoActivatePopup {
 public:
  explicit THintWindow(TComponent* AOwner);

  // The size the text needs: one line a row, 3 pixels of room round it inside the border.
  TRect CalcHintRect(const String& AHint) const;
  // Shows AHint with its top-left corner at AOrigin (screen), sized to the text; moved left
  // and up so that it stays on the screen.
  void ActivateHint(TPoint AOrigin, const String& AHint);
  void ReleaseHint() { HideWindow(); }
  const String& HintText() const { return fHint; }

  void Paint(TCanvas& ACanvas) override;

 private:
  String fHint;
};

}  // namespace nx_widgets

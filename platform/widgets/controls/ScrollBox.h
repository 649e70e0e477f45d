// A box that scrolls its children: its client area shows a part of what lies in it, and a
// vertical bar (in the non-client area, as the scroll bars of a windowed control are) moves
// the children up and down. The range is the bottom of the lowest child plus the distance
// scrolled; the bar shows only while the children reach beyond the client area. The wheel
// scrolls by three lines of 16 pixels. No border and no horizontal bar: what the framework's
// boxes need.
#pragma once

#include "platform/widgets/stylehooks/ScrollBars.h"

namespace nx_widgets {

class TScrollBox : public TScrollingWinControl {
 public:
  explicit TScrollBox(TComponent* AOwner);

  // How far the children are scrolled up (pixels).
  int VertScrollPosition() const { return fScrolled; }
  // Scrolls to APos (kept within the range) and moves the children by the difference.
  void SetVertScrollPosition(int APos);
  // The bar and its range again after the children moved or were resized.
  void UpdateScrollRange();

  void WndProc(TMessage& AMessage) override;

 protected:
  void Resize() override;

 private:
  int fScrolled = 0;
  bool fUpdating = false;
};

}  // namespace nx_widgets

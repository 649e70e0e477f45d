// The hint window.
#include "platform/widgets/HintWindow.h"

#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/Forms.h"

#include <algorithm>

namespace nx_widgets {

THintWindow::THintWindow(TComponent* AOwner) : TNoActivatePopup(AOwner) { SetColor(nx_graphics::clInfoBk); }

TRect THintWindow::CalcHintRect(const String& AHint) const {
  // Measuring needs a canvas but no pixels: DT_CALCRECT only sizes r, so a 1 x 1 surface will do.
  TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas c(scratch);
  c.Font = Font();
  TRect r{0, 0, 0, 0};
  // An empty hint leaves r at zero and gives an 8 x 8 window; a text of 50 x 13 gives 58 x 21.
  if (!AHint.empty()) c.DrawText(AHint, r, nx_graphics::DT_CALCRECT | nx_graphics::DT_NOPREFIX);
  // The text, 3 pixels round it and the border.
  return TRect{0, 0, r.Width() + 8, r.Height() + 8};
}

void THintWindow::ActivateHint(TPoint AOrigin, const String& AHint) {
  fHint = AHint;
  const TRect size = CalcHintRect(AHint);
  const TRect screen = Application().MonitorFromPoint(AOrigin).Bounds;
  // The outer max wins when the hint is wider than the monitor, so its left edge stays visible. On
  // a monitor from 0 to 1920, a hint 200 wide asked for at 1800 goes to 1720.
  const int x = std::max(screen.Left, std::min(AOrigin.X, screen.Right - size.Width()));
  const int y = std::max(screen.Top, std::min(AOrigin.Y, screen.Bottom - size.Height()));
  SetBounds(x, y, size.Width(), size.Height());
  ShowAt(TPoint{x, y});
  // A new text can need the same bounds as the old one, so the repaint is requested explicitly.
  Invalidate();
}

void THintWindow::Paint(TCanvas& ACanvas) {
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = nx_graphics::clInfoBk;
  ACanvas.FillRect(ClientRect());
  ACanvas.Font = Font();
  ACanvas.Font.Color = nx_graphics::clInfoText;
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  TRect text = ClientRect();
  text.Left += 3;
  text.Top += 3;
  ACanvas.DrawText(fHint, text, nx_graphics::DT_NOPREFIX);
}

}  // namespace nx_widgets

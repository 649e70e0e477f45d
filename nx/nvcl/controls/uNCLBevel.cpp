/*
 * Paints a bevel's lines, outline or frame in a single colour taken from the visual style, the
 * raised or lowered look and the style in force. Paint sets up the pen, asks LineColor for the
 * colour and then draws by Shape. LineColor reads the style services afresh on each call, so a
 * style change shows at the next painting.
 */
#include "nx/nvcl/controls/uNCLBevel.h"

#include "nx/nvcl/style/uNCLPaintHelpers.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "platform/widgets/kernel/Themes.h"

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;
using nx_graphics::TPenMode;
using nx_graphics::TPenStyle;

TColor TNCLBevel::LineColor() const {
  const bool raised = Style() == bsRaised;
  if (FVisualStyle == TNxBevelVisualStyle::bvsVisibleInAllStyles)
    return raised ? NCLGetWEXOColorOr(u"acl_BevelPosColorRaised", nx_graphics::clBtnShadow)
                  : NCLGetWEXOColorOr(u"acl_BevelPosColorLowered", nx_graphics::clBtnHighlight);
  // With no custom style in force the plain system colours are returned, and the style services
  // below are not consulted.
  if (!NCLStylesEnabled() || NCLSystemStyleActive()) return raised ? nx_graphics::clBtnShadow : nx_graphics::clBtnHighlight;
  TCustomStyleServices& style = StyleServices();
  return raised ? style.GetSystemColor(nx_graphics::clBtnShadow) : style.GetStyleColor(scButtonNormal);
}

void TNCLBevel::Paint(TCanvas& ACanvas) {
  const int w = Width(), h = Height();
  if (ComponentState() & csDesigning) {
    if (Shape() == bsSpacer) {
      NCLDrawDesignFrame(ACanvas, ClientRect());
      return;
    }
    ACanvas.Pen.Style = TPenStyle::psSolid;
    ACanvas.Pen.Mode = TPenMode::pmCopy;
    ACanvas.Pen.Color = nx_graphics::clBlack;
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
  }
  ACanvas.Pen.Width = 1;
  ACanvas.Pen.Color = LineColor();
  // An outline: the closed polyline through the four corners.
  auto outline = [&](int AL, int AT, int AR, int AB) {
    ACanvas.Polyline({{AL, AT}, {AR, AT}, {AR, AB}, {AL, AB}, {AL, AT}});
  };
  auto line = [&](int AX1, int AY1, int AX2, int AY2) {
    ACanvas.MoveTo(AX1, AY1);
    ACanvas.LineTo(AX2, AY2);
  };
  switch (Shape()) {
    // The corners are pixels inside the control, hence the minus one: a 10 by 5 bevel has its last
    // corner at (9, 4).
    case bsBox: outline(0, 0, w - 1, h - 1); break;
    case bsFrame:
      outline(1, 1, w - 1, h - 1);
      outline(0, 0, w - 2, h - 2);
      break;
    case bsTopLine:
      // The end is w, one past the last column, because LineTo leaves out its end point.
      line(0, 0, w, 0);
      line(0, 1, w, 1);
      break;
    case bsBottomLine:
      line(0, h - 2, w, h - 2);
      line(0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(0, 0, 0, h);
      line(1, 0, 1, h);
      break;
    case bsRightLine:
      line(w - 2, 0, w - 2, h);
      line(w - 1, 0, w - 1, h);
      break;
    case bsSpacer: break;
  }
}

}  // namespace nx_nvcl

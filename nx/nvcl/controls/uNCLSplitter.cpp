/*
 * Paints a splitter as a filled strip with a centred line. WndProc keeps the hover flag from the
 * mouse enter and leave messages and repaints; Paint then uses that flag twice, to choose between
 * the two line colours and, through LineRect, to set the thickness. The colour getters turn the
 * splitter's colour kind into style names and pass Color as the fallback.
 */
#include "nx/nvcl/controls/uNCLSplitter.h"

#include "nx/nvcl/style/uNCLPaintHelpers.h"
#include "nx/nvcl/style/uNCLStyleColors.h"

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;

namespace {

// The named colour when a style manager serves the module, else AFallback.
TColor SplitterNamedColor(const char16_t* AName, TColor AFallback) {
  return NCLGetWEXOColorOr(AName, AFallback);
}

}  // namespace

TNCLCustSplitter::TNCLCustSplitter(TComponent* AOwner) : TSplitter(AOwner) {
  SetAutoSnap(false);
  SetMinSize(30);
  SetColor(nx_graphics::clBtnFace);
  fSplitterColor = TNCLSplitterColor::scPaper;
  SetHeight(3);
}

TColor TNCLCustSplitter::GetBackColor() {
  switch (fSplitterColor) {
    case TNCLSplitterColor::scDivider: return SplitterNamedColor(u"acl_SplitterBackColor", Color());
    case TNCLSplitterColor::scColor: return Color();
    default: return SplitterNamedColor(u"acl_SplitterPaperBackColor", Color());
  }
}

TColor TNCLCustSplitter::GetLineColor() {
  switch (fSplitterColor) {
    case TNCLSplitterColor::scDivider: return SplitterNamedColor(u"acl_SplitterLineColor", Color());
    // The idle line already uses the hover name here, so for this kind the mouse changes only the
    // thickness.
    case TNCLSplitterColor::scPaper: return SplitterNamedColor(u"acl_SplitterPaperLineColorOver", Color());
    case TNCLSplitterColor::scColor: return Color();
    case TNCLSplitterColor::scInvisible: return SplitterNamedColor(u"acl_SplitterPaperLineColor", Color());
  }
  return Color();
}

TColor TNCLCustSplitter::GetLineColorOver() {
  switch (fSplitterColor) {
    case TNCLSplitterColor::scDivider: return SplitterNamedColor(u"acl_SplitterLineColorOver", Color());
    case TNCLSplitterColor::scColor: return Color();
    default: return SplitterNamedColor(u"acl_SplitterPaperLineColorOver", Color());
  }
}

TRect TNCLCustSplitter::LineRect() const {
  const TRect r = ClientRect();
  const int thickness = FMouseOn && ResizeStyle() != TResizeStyle::rsNone ? 3 : 1;
  if (Align() == TAlign::alTop || Align() == TAlign::alBottom) {
    // With a height of 5 the idle line gets (5 - 1) / 2 = row 2, and the hovered one starts at (5
    // - 3) / 2 = row 1 and covers rows 1 to 3, so it grows evenly both ways.
    const int top = (r.Top + r.Bottom - thickness) / 2;
    return TRect{r.Left, top, r.Right, top + thickness};
  }
  const int left = (r.Left + r.Right - thickness) / 2;
  return TRect{left, r.Top, left + thickness, r.Bottom};
}

void TNCLCustSplitter::Paint(TCanvas& ACanvas) {
  const TRect r = ClientRect();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = GetBackColor();
  ACanvas.FillRect(r);
  const TColor line = FMouseOn ? GetLineColorOver() : GetLineColor();
  ACanvas.Pen.Color = line;
  ACanvas.Brush.Color = line;
  ACanvas.FillRect(LineRect());
  // Drawn after the line so that the design frame stays visible over it.
  if (ComponentState() & csDesigning) NCLDrawDesignFrame(ACanvas, r);
  if (OnPaint) OnPaint(this);
}

void TNCLCustSplitter::WndProc(TMessage& AMessage) {
  TSplitter::WndProc(AMessage);
  if (AMessage.Msg == CM_MOUSEENTER || AMessage.Msg == CM_MOUSELEAVE) {
    // Set before Repaint, because Paint and LineRect read the flag.
    FMouseOn = AMessage.Msg == CM_MOUSEENTER;
    Repaint();
  }
}

TNCLSplitter::TNCLSplitter(TComponent* AOwner) : TNCLCustSplitter(AOwner) {
  SetHeight(5);
  SetWidth(5);
}

}  // namespace nx_nvcl

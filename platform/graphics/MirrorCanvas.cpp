/*
 * Passes drawing on to a target canvas with the x coordinates mirrored. Callers set pen, brush,
 * font and copy mode here, and Synced hands them to the target before the calls that draw with
 * them. The pen position is kept in the caller's coordinates, while the clip lives in the target
 * alone. Both mappings are their own inverse, so they also turn the target's answers back into the
 * caller's coordinates.
 */
#include "platform/graphics/MirrorCanvas.h"

#include <utility>

namespace nx_graphics {

TMirrorCanvas::TMirrorCanvas(TCanvas& ATarget, int AWidth) : fTarget(ATarget), fWidth(AWidth) {
  Pen = ATarget.Pen;
  Brush = ATarget.Brush;
  Font = ATarget.Font;
  CopyMode = ATarget.CopyMode;
  SetFontEngine(ATarget.FontEngine());
  // The target's position is turned into the caller's: with a width of 100, its x of 10 becomes
  // 100 - 1 - 10 = 89.
  fPenPos = TPoint{MapX(ATarget.PenPos().X), ATarget.PenPos().Y};
}

TMirrorCanvas::~TMirrorCanvas() { Synced(); }

// Pen, Brush, Font and CopyMode can be changed directly at any moment, so they are handed over at
// each use. The font engine and pen position are not part of this.
TCanvas& TMirrorCanvas::Synced() {
  fTarget.Pen = Pen;
  fTarget.Brush = Brush;
  fTarget.Font = Font;
  fTarget.CopyMode = CopyMode;
  return fTarget;
}

TRect TMirrorCanvas::MapRect(const TRect& ARect) const {
  if (!fMirrored) return ARect;
  // Right is exclusive, so no 1 is subtracted as in MapX: within 100, [10, 30) becomes [70, 90).
  // Swapping the sides keeps Left below Right.
  return TRect{fWidth - ARect.Right, ARect.Top, fWidth - ARect.Left, ARect.Bottom};
}

TRegion TMirrorCanvas::MapRegion(const TRegion& ARegion) const {
  if (!fMirrored) return ARegion;
  TRegion result;
  for (const TRect& r : ARegion.Rects()) result = result.Combine(TRegion(MapRect(r)), TRegionCombine::rcOr);
  return result;
}

void TMirrorCanvas::MoveTo(int AX, int AY) {
  TCanvas::MoveTo(AX, AY);
  fTarget.MoveTo(MapX(AX), AY);
}

void TMirrorCanvas::LineTo(int AX, int AY) {
  TCanvas& t = Synced();
  // The target's own pen may be elsewhere, for instance after TextOut, which sets fPenPos without
  // a MoveTo on the target.
  t.MoveTo(MapX(fPenPos.X), fPenPos.Y);
  t.LineTo(MapX(AX), AY);
  fPenPos = TPoint{AX, AY};
}

void TMirrorCanvas::Polyline(const std::vector<TPoint>& APoints) {
  std::vector<TPoint> points;
  points.reserve(APoints.size());
  for (TPoint p : APoints) points.push_back(MapPoint(p));
  Synced().Polyline(points);
}

void TMirrorCanvas::Polygon(const std::vector<TPoint>& APoints) {
  std::vector<TPoint> points;
  points.reserve(APoints.size());
  for (TPoint p : APoints) points.push_back(MapPoint(p));
  Synced().Polygon(points);
}

void TMirrorCanvas::Rectangle(const TRect& ARect) { Synced().Rectangle(MapRect(ARect)); }
void TMirrorCanvas::RoundRect(const TRect& ARect, int AEllipseWidth, int AEllipseHeight) {
  Synced().RoundRect(MapRect(ARect), AEllipseWidth, AEllipseHeight);
}
void TMirrorCanvas::Ellipse(const TRect& ARect) { Synced().Ellipse(MapRect(ARect)); }
void TMirrorCanvas::FillRect(const TRect& ARect) { Synced().FillRect(MapRect(ARect)); }
void TMirrorCanvas::FrameRect(const TRect& ARect) { Synced().FrameRect(MapRect(ARect)); }
void TMirrorCanvas::FillRegion(const TRegion& ARegion) { Synced().FillRegion(MapRegion(ARegion)); }

void TMirrorCanvas::GradientFill(const TRect& ARect, TColor AStart, TColor AEnd, TGradientDirection ADirection) {
  if (fMirrored && ADirection == TGradientDirection::gdHorizontal) std::swap(AStart, AEnd);
  Synced().GradientFill(MapRect(ARect), AStart, AEnd, ADirection);
}

void TMirrorCanvas::DrawEdge(TRect& ARect, unsigned AEdge, unsigned AFlags) {
  if (fMirrored) {
    // Both sides are read before either is cleared, so a lone left becomes right and a pair stays
    // a pair.
    const unsigned left = AFlags & BF_LEFT, right = AFlags & BF_RIGHT;
    AFlags &= ~(BF_LEFT | BF_RIGHT);
    if (left) AFlags |= BF_RIGHT;
    if (right) AFlags |= BF_LEFT;
  }
  TRect r = MapRect(ARect);
  Synced().DrawEdge(r, AEdge, AFlags);
  // The adjusted rectangle goes back in the caller's coordinates: within 100, [10, 30) is drawn as
  // [70, 90); if a 2-pixel edge cuts that to [70, 88), the caller gets [12, 30).
  if (AFlags & BF_ADJUST) ARect = MapRect(r);
}

void TMirrorCanvas::DrawFocusRect(const TRect& ARect) { Synced().DrawFocusRect(MapRect(ARect)); }
// Reading and setting single pixels skip Synced, as the colour comes with the call or from the
// target.
TColor TMirrorCanvas::GetPixel(int AX, int AY) { return fTarget.GetPixel(MapX(AX), AY); }
void TMirrorCanvas::SetPixel(int AX, int AY, TColor AColor) { fTarget.SetPixel(MapX(AX), AY, AColor); }
void TMirrorCanvas::FloodFill(int AX, int AY, TColor AColor, TFillStyle AStyle) {
  Synced().FloodFill(MapX(AX), AY, AColor, AStyle);
}

void TMirrorCanvas::IntersectClipRect(const TRect& ARect) { fTarget.IntersectClipRect(MapRect(ARect)); }
void TMirrorCanvas::ExcludeClipRect(const TRect& ARect) { fTarget.ExcludeClipRect(MapRect(ARect)); }
void TMirrorCanvas::IntersectClipRegion(const TRegion& ARegion) { fTarget.IntersectClipRegion(MapRegion(ARegion)); }
void TMirrorCanvas::SaveClip() { fTarget.SaveClip(); }
void TMirrorCanvas::RestoreClip() { fTarget.RestoreClip(); }
TRect TMirrorCanvas::ClipBounds() { return MapRect(fTarget.ClipBounds()); }

void TMirrorCanvas::Draw(int AX, int AY, const TSurface& ASource) {
  Synced().Draw(fMirrored ? fWidth - AX - ASource.Width() : AX, AY, ASource);
}
void TMirrorCanvas::StretchDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect) {
  // Only the destination is mapped; a mapped source rectangle would pick another part of the
  // picture.
  Synced().StretchDraw(MapRect(ADest), ASource, ASourceRect);
}
void TMirrorCanvas::TransparentDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect,
                                    TColor ATransparent) {
  Synced().TransparentDraw(MapRect(ADest), ASource, ASourceRect, ATransparent);
}
void TMirrorCanvas::AlphaDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect,
                              int AConstantAlpha, bool APerPixelAlpha) {
  Synced().AlphaDraw(MapRect(ADest), ASource, ASourceRect, AConstantAlpha, APerPixelAlpha);
}

void TMirrorCanvas::TextOut(int AX, int AY, const String& AText) {
  // Needed without mirroring too, since the pen ends behind the text. Within 100, a text 30 wide
  // at 10 is drawn at 60 and leaves fPenPos at 40.
  const int width = TextWidth(AText);
  Synced().TextOut(fMirrored ? fWidth - AX - width : AX, AY, AText);
  fPenPos = TPoint{AX + width, AY};
}

void TMirrorCanvas::TextRect(const TRect& ARect, int AX, int AY, const String& AText) {
  const int x = fMirrored ? fWidth - AX - TextWidth(AText) : AX;
  Synced().TextRect(MapRect(ARect), x, AY, AText);
}

int TMirrorCanvas::DrawText(const String& AText, TRect& ARect, unsigned AFlags) {
  // DT_CALCRECT only measures into ARect, so the caller's rectangle goes in unmapped and comes
  // back in its own coordinates.
  if (!fMirrored || (AFlags & DT_CALCRECT)) return Synced().DrawText(AText, ARect, AFlags);
  // DT_LEFT is 0, so flipping DT_RIGHT swaps the two alignments in both directions.
  if (!(AFlags & DT_CENTER)) AFlags ^= DT_RIGHT;
  TRect r = MapRect(ARect);
  return Synced().DrawText(AText, r, AFlags);
}

}  // namespace nx_graphics

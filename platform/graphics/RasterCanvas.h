// The canvas over a TSurface: our own integer rasteriser following the rules of Canvas.h.
// FillRect, FrameRect, FillRegion, GradientFill, DrawEdge and SetPixel copy their colours;
// lines, outlines and the fills of Rectangle, RoundRect, Ellipse and Polygon combine with the
// pixels by the pen mode. RoundRect and Ellipse take the pixels whose centres lie inside the
// shape; their outlines are solid whatever the pen style. Text is blended by the coverage of
// its grey glyphs; drawing sets a pixel's alpha toward opaque by the same weight.
#pragma once

#include "platform/graphics/Canvas.h"

namespace nx_graphics {

class TRasterCanvas : public TCanvas {
 public:
  // Draws on ASurface, which must outlive the canvas.
  explicit TRasterCanvas(TSurface& ASurface);

  TSurface& Surface() { return fSurface; }
  const TRegion& ClipRegion() const { return fClip; }

  void LineTo(int AX, int AY) override;
  void Polyline(const std::vector<TPoint>& APoints) override;
  void Polygon(const std::vector<TPoint>& APoints) override;
  void Rectangle(const TRect& ARect) override;
  void RoundRect(const TRect& ARect, int AEllipseWidth, int AEllipseHeight) override;
  void Ellipse(const TRect& ARect) override;
  void FillRect(const TRect& ARect) override;
  void FrameRect(const TRect& ARect) override;
  void FillRegion(const TRegion& ARegion) override;
  void GradientFill(const TRect& ARect, TColor AStart, TColor AEnd, TGradientDirection ADirection) override;
  void DrawEdge(TRect& ARect, unsigned AEdge, unsigned AFlags) override;
  void DrawFocusRect(const TRect& ARect) override;
  // clNone outside the surface.
  TColor GetPixel(int AX, int AY) override;
  void SetPixel(int AX, int AY, TColor AColor) override;
  // The surface's own pixels.
  TSurface GetPixels(const TRect& ARect) override { return fSurface.Part(ARect); }
  void FloodFill(int AX, int AY, TColor AColor, TFillStyle AStyle) override;
  void IntersectClipRect(const TRect& ARect) override;
  void ExcludeClipRect(const TRect& ARect) override;
  void IntersectClipRegion(const TRegion& ARegion) override;
  void SaveClip() override;
  void RestoreClip() override;
  TRect ClipBounds() override { return fClip.Bounds(); }
  void Draw(int AX, int AY, const TSurface& ASource) override;
  void StretchDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect) override;
  void TransparentDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect,
                       TColor ATransparent) override;
  void AlphaDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect, int AConstantAlpha,
                 bool APerPixelAlpha) override;
  void TextOut(int AX, int AY, const String& AText) override;
  void TextRect(const TRect& ARect, int AX, int AY, const String& AText) override;
  int DrawText(const String& AText, TRect& ARect, unsigned AFlags) override;

 private:
  enum class TBlit { bCopy, bInvert, bAnd, bPaint, bTransparent, bAlpha };

  bool InClip(int AX, int AY) const;
  template <class F>
  void ForClipped(const TRect& ARect, F AFunc) const;
  // ARect filled with APixel: copied, or combined by AMode.
  void FillArea(const TRect& ARect, TPixel APixel);
  void CombineArea(const TRect& ARect, TPixel APixel, TPenMode AMode);
  void CombineSpans(const std::vector<TRowSpan>& ASpans, TPixel APixel, TPenMode AMode);
  // The pen's line from A to B (B itself only when AWithEnd), the dash pattern going on
  // from APatternPos.
  void PenLine(TPoint A, TPoint B, bool AWithEnd, int& APatternPos);
  void PenPath(const std::vector<TPoint>& APoints, bool AClose);
  void RoundShape(const TRect& ARect, int AEllipseWidth, int AEllipseHeight);
  void Blit(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect, TBlit AKind, TPixel AKey,
            int AAlpha, bool APerPixelAlpha);
  // A line of text at (AX, AY) (its cell's top-left), clipped also to AExtraClip when given;
  // APrefixIndex underlines that character.
  int DrawTextLine(int AX, int AY, StringView AText, const TRect* AExtraClip, int APrefixIndex,
                   bool AUnderlineOnly = false);
  // TextOut of a turned font: the text drawn flat into a strip, turned by AQuarters
  // quarter turns counter-clockwise and blended in; answers the pen's end.
  TPoint TurnedTextOut(int AX, int AY, const String& AText, int AQuarters);

  TSurface& fSurface;
  TRegion fClip;
  std::vector<TRegion> fClipStack;
  std::vector<TShapedGlyph> fGlyphs;
};

}  // namespace nx_graphics

// A canvas that draws on another one mirrored left to right within a width: what a
// right-to-left control paints at x lands at width - x. Rectangles map exactly ([L, R) to
// [W - R, W - L)), single pixels and the points of lines and polygons to W - 1 - x. Texts
// and pictures are placed at the mirrored position but not turned over: a text drawn at
// x starting there ends at width - x, readable; DrawText's left and right alignments swap.
// Edges keep their light on the top and left (their left and right sides swap), horizontal
// gradients swap their colours.
//
// Mirroring can be switched off and on while painting (SetMirrored): a control hands a
// part of its paint to code that works in screen coordinates.
#pragma once

#include "platform/graphics/Canvas.h"

namespace nx_graphics {

class TMirrorCanvas : public TCanvas {
 public:
  // Draws on ATarget (which must outlive this) mirrored within AWidth pixels; takes its pen,
  // brush, font, copy mode and font engine.
  TMirrorCanvas(TCanvas& ATarget, int AWidth);
  // Gives the pen, brush and font back to the target.
  ~TMirrorCanvas() override;

  bool Mirrored() const { return fMirrored; }
  void SetMirrored(bool AValue) { fMirrored = AValue; }
  int MirrorWidth() const { return fWidth; }
  TCanvas& Target() { return fTarget; }

  // The mappings (identity while mirroring is off).
  TRect MapRect(const TRect& ARect) const;
  int MapX(int AX) const { return fMirrored ? fWidth - 1 - AX : AX; }
  TPoint MapPoint(TPoint APoint) const { return TPoint{MapX(APoint.X), APoint.Y}; }

  void MoveTo(int AX, int AY) override;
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
  TColor GetPixel(int AX, int AY) override;
  void SetPixel(int AX, int AY, TColor AColor) override;
  // The target's pixels of the mirrored rectangle, not turned over (as Draw places them).
  TSurface GetPixels(const TRect& ARect) override { return fTarget.GetPixels(MapRect(ARect)); }
  void FloodFill(int AX, int AY, TColor AColor, TFillStyle AStyle) override;
  void IntersectClipRect(const TRect& ARect) override;
  void ExcludeClipRect(const TRect& ARect) override;
  void IntersectClipRegion(const TRegion& ARegion) override;
  void SaveClip() override;
  void RestoreClip() override;
  TRect ClipBounds() override;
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
  // The target takes this canvas's pen, brush, font and copy mode.
  TCanvas& Synced();
  TRegion MapRegion(const TRegion& ARegion) const;

  TCanvas& fTarget;
  int fWidth;
  bool fMirrored = true;
};

}  // namespace nx_graphics

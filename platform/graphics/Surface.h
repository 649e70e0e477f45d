// A 32-bit RGBA picture in memory (rows top to bottom, no padding) and the regions that
// clip drawing on it: sets of pixels kept as y-x banded rectangles.
#pragma once

#include "platform/graphics/Graphics.h"

#include <climits>
#include <vector>

namespace nx_graphics {

class TSurface {
 public:
  TSurface() = default;
  // A surface of AWidth x AHeight pixels of AFill; sizes up to 32768 on a side.
  TSurface(int AWidth, int AHeight, TPixel AFill = 0);

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  TRect BoundsRect() const { return TRect{0, 0, fWidth, fHeight}; }
  bool IsEmpty() const { return fWidth == 0 || fHeight == 0; }

  TPixel* Row(int AY) { return fPixels.data() + static_cast<size_t>(AY) * fWidth; }
  const TPixel* Row(int AY) const { return fPixels.data() + static_cast<size_t>(AY) * fWidth; }
  // The pixel at (AX, AY); outside the surface 0 (and setting does nothing).
  TPixel Pixel(int AX, int AY) const;
  void SetPixel(int AX, int AY, TPixel AValue);
  void Fill(TPixel AValue);
  // The pixels of ARect as a picture of its size; those outside this surface are 0.
  TSurface Part(const TRect& ARect) const;
  std::vector<TPixel>& Pixels() { return fPixels; }
  const std::vector<TPixel>& Pixels() const { return fPixels; }

  friend bool operator==(const TSurface&, const TSurface&) = default;

 private:
  int fWidth = 0;
  int fHeight = 0;
  std::vector<TPixel> fPixels;
};

// Whether this processor moves 32 bytes a step (AVX2); the pixel rows below take that road
// where it has it, and 16 bytes a step (the least any 64-bit x86 has) elsewhere or where
// AWide is false.
bool WidePixelSteps();

// ACount pixels from ADst on set to AValue.
void FillPixels(TPixel* ADst, size_t ACount, TPixel AValue, bool AWide = true);

// ACount pixels as opaque pixels with red and blue in each other's place (blue in the low
// byte, as an X screen of 24 bits keeps them). The copy is stored past the processor's
// cache: it is for another program (the X server) to read, and a frame is megabytes.
void CopyPixelsRedBlueSwapped(const TPixel* ASrc, TPixel* ADst, size_t ACount, bool AWide = true);

enum class TRegionCombine { rcAnd, rcOr, rcDiff, rcXor };

// A run of pixels [L, R) of row Y.
struct TRowSpan {
  int Y, L, R;
};
// The rows of a rounded rectangle: the pixels whose centres lie inside its shape (the rule
// of the canvas's RoundRect and Ellipse); ellipse sizes larger than the rectangle are cut
// to it, 0 gives square corners. Only the rows from AFromRow to before AToRow are made (a
// canvas asks for the rows it can show, however tall the rectangle is).
std::vector<TRowSpan> RoundRectSpans(const TRect& ARect, int AEllipseWidth, int AEllipseHeight,
                                     int AFromRow = INT_MIN, int AToRow = INT_MAX);

class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& ARect);
  // The pixels of ASurface placed at (AX, AY) that are not ATransparent; with clNone the
  // pixels whose alpha is 255.
  static TRegion FromMask(const TSurface& ASurface, TColor ATransparent = clNone, int AX = 0, int AY = 0);
  // The pixels of ASurface placed at (AX, AY) whose whole value, alpha included, is not AKey.
  static TRegion FromPixelKey(const TSurface& ASurface, TPixel AKey, int AX = 0, int AY = 0);
  // The pixels of a rounded rectangle (RoundRectSpans).
  static TRegion RoundRect(const TRect& ARect, int AEllipseWidth, int AEllipseHeight);

  // This region combined with AOther: common part, union, this without AOther, either but
  // not both.
  TRegion Combine(const TRegion& AOther, TRegionCombine AMode) const;
  bool Contains(int AX, int AY) const;
  bool IsEmpty() const { return fRects.empty(); }
  // The smallest rectangle around every pixel; empty (0, 0, 0, 0) for an empty region.
  TRect Bounds() const;
  void Offset(int ADX, int ADY);
  // The rectangles, top to bottom and left to right, none overlapping.
  const std::vector<TRect>& Rects() const { return fRects; }

  friend bool operator==(const TRegion&, const TRegion&) = default;

 private:
  struct TSpan {
    int L, R;
    friend bool operator==(const TSpan&, const TSpan&) = default;
  };
  using TSpans = std::vector<TSpan>;
  // Appends the band [ATop, ABottom) with its spans, joining it to the band above when that
  // band touches it and has the same spans.
  void AddBand(int ATop, int ABottom, const TSpans& ASpans);
  // The region of the pixels of ASurface at (AX, AY) for which AInside holds.
  template <class F>
  static TRegion FromPixels(const TSurface& ASurface, int AX, int AY, F AInside);
  // The spans of the band holding row AY (from the rectangle index AFrom on).
  TSpans SpansAt(int AY, size_t& AFrom) const;

  std::vector<TRect> fRects;
};

}  // namespace nx_graphics

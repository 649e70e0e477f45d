#include "platform/graphics/RasterCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace nx_graphics {

namespace {

constexpr TPixel kRgbMask = 0xFFFFFFu;
constexpr TPixel kAlphaMask = 0xFF000000u;

TPixel Combine(TPixel D, TPixel P, TPenMode AMode) {
  const TPixel a = D & kAlphaMask;
  switch (AMode) {
    case TPenMode::pmCopy: return (P & kRgbMask) | kOpaque;
    case TPenMode::pmNot: return (~D & kRgbMask) | a;
    case TPenMode::pmXor: return ((D ^ P) & kRgbMask) | a;
    case TPenMode::pmNotXor: return (~(D ^ P) & kRgbMask) | a;
    case TPenMode::pmMask: return (D & P & kRgbMask) | a;
    case TPenMode::pmMerge: return ((D | P) & kRgbMask) | a;
    case TPenMode::pmNop: return D;
  }
  return D;
}

// ASource over ADest with weight AWeight (0..255): colours moved toward the source, alpha
// toward opaque.
TPixel Over(TPixel ADest, TPixel ASource, int AWeight) {
  if (AWeight <= 0) return ADest;
  // The full weight gives the source's colour, opaque (the blend below comes to that too).
  if (AWeight >= 255) return (ASource & kRgbMask) | kAlphaMask;
  const TPixel colour = BlendPixel(ADest, ASource, AWeight) & kRgbMask;
  const unsigned da = ADest >> 24;
  const unsigned a = da + ((255 - da) * static_cast<unsigned>(std::min(AWeight, 255)) + 127) / 255;
  return colour | (a << 24);
}

// Dash patterns: lengths of on and off runs, starting with on.
const std::vector<int>& Pattern(TPenStyle AStyle) {
  static const std::vector<int> solid;
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  static const std::vector<int> alternate{1, 1};
  switch (AStyle) {
    case TPenStyle::psDash: return dash;
    case TPenStyle::psDot: return dot;
    case TPenStyle::psDashDot: return dashDot;
    case TPenStyle::psDashDotDot: return dashDotDot;
    case TPenStyle::psAlternate: return alternate;
    default: return solid;
  }
}

bool PatternOn(const std::vector<int>& APattern, int APos) {
  if (APattern.empty()) return true;
  int total = 0;
  for (int v : APattern) total += v;
  int p = APos % total;
  for (size_t i = 0; i < APattern.size(); ++i) {
    if (p < APattern[i]) return i % 2 == 0;
    p -= APattern[i];
  }
  return true;
}

// The source index under the centre of destination pixel i when ACount destination pixels
// share AShare source pixels: (2i + 1) AShare / 2ACount, for i = AFirst, AFirst + 1, ...,
// counted on step by step (a division only where one step passes more than one source
// pixel, as a reduction does).
class TMiddleStepper {
 public:
  TMiddleStepper(int ACount, int AShare, int AFirst)
      : fDen(2 * static_cast<int64_t>(ACount)), fStep(2 * static_cast<int64_t>(AShare)) {
    const int64_t n = (2 * static_cast<int64_t>(AFirst) + 1) * AShare;
    fQ = n / fDen;
    fR = n % fDen;
  }
  int Value() const { return static_cast<int>(fQ); }
  void Next() {
    fR += fStep;
    if (fR < fDen) return;
    fR -= fDen;
    ++fQ;
    if (fR >= fDen) {
      fQ += fR / fDen;
      fR %= fDen;
    }
  }

 private:
  int64_t fDen, fStep, fQ, fR;
};

// A few values kept on the stack, more on the heap: a drawing's column tables are mostly
// small, and a heap block for each would cost more than filling them.
template <typename T, size_t N>
class TSmallBuffer {
 public:
  void Push(const T& AValue) {
    if (fSize < N) {
      fLocal[fSize++] = AValue;
      return;
    }
    PushOnHeap(AValue);
  }
  size_t Size() const { return fSize; }
  T* Data() { return fSize > N ? fHeap.data() : fLocal; }
  T& operator[](size_t AIndex) { return Data()[AIndex]; }
  T& Back() { return Data()[fSize - 1]; }

 private:
  [[gnu::noinline]] void PushOnHeap(const T& AValue) {
    if (fSize == N) fHeap.assign(fLocal, fLocal + N);
    fHeap.push_back(AValue);
    ++fSize;
  }

  T fLocal[N];
  std::vector<T> fHeap;
  size_t fSize = 0;
};

// Destination columns [From, To) that take one source column.
struct TColumnRun {
  int From, To, Column;
};

// Ceiling of ANum / ADen for a positive ADen.
int64_t CeilDiv(int64_t ANum, int64_t ADen) { return ANum >= 0 ? (ANum + ADen - 1) / ADen : -((-ANum) / ADen); }


}  // namespace

namespace {
// The quarter turns (0 to 3, counter-clockwise) nearest to an angle in tenths of a degree.
int QuarterTurns(int AAngle) {
  int a = AAngle % 3600;
  if (a < 0) a += 3600;
  return ((a + 450) / 900) % 4;
}
}  // namespace

TRasterCanvas::TRasterCanvas(TSurface& ASurface) : fSurface(ASurface), fClip(ASurface.BoundsRect()) {}

bool TRasterCanvas::InClip(int AX, int AY) const {
  const std::vector<TRect>& rects = fClip.Rects();
  if (rects.size() == 1) return rects.front().Contains(AX, AY);
  return fClip.Contains(AX, AY);
}

template <class F>
void TRasterCanvas::ForClipped(const TRect& ARect, F AFunc) const {
  if (ARect.IsEmpty()) return;
  for (const TRect& c : fClip.Rects()) {
    if (c.Top >= ARect.Bottom) break;
    const TRect part = IntersectRect(c, ARect);
    if (!part.IsEmpty()) AFunc(part);
  }
}

void TRasterCanvas::FillArea(const TRect& ARect, TPixel APixel) {
  ForClipped(ARect, [&](const TRect& R) {
    for (int y = R.Top; y < R.Bottom; ++y) FillPixels(fSurface.Row(y) + R.Left, static_cast<size_t>(R.Width()), APixel);
  });
}

void TRasterCanvas::CombineArea(const TRect& ARect, TPixel APixel, TPenMode AMode) {
  if (AMode == TPenMode::pmCopy) return FillArea(ARect, APixel | kOpaque);
  ForClipped(ARect, [&](const TRect& R) {
    for (int y = R.Top; y < R.Bottom; ++y) {
      TPixel* row = fSurface.Row(y);
      for (int x = R.Left; x < R.Right; ++x) row[x] = Combine(row[x], APixel, AMode);
    }
  });
}

void TRasterCanvas::CombineSpans(const std::vector<TRowSpan>& ASpans, TPixel APixel, TPenMode AMode) {
  for (const TRowSpan& s : ASpans) CombineArea(TRect{s.L, s.Y, s.R, s.Y + 1}, APixel, AMode);
}

// ---- lines

void TRasterCanvas::PenLine(TPoint A, TPoint B, bool AWithEnd, int& APatternPos) {
  if (Pen.Style == TPenStyle::psClear) return;
  const TPixel colour = ColorToPixel(Pen.Color);
  const int width = std::max(1, Pen.Width);
  const std::vector<int>& pattern = width == 1 ? Pattern(Pen.Style) : Pattern(TPenStyle::psSolid);
  const TRect bounds = fClip.Bounds();
  // The ends may lie anywhere in the 32-bit plane: the sums below are taken in 64 bits, and
  // the pattern position is kept within one cycle of every pattern (all their lengths divide 24).
  constexpr int64_t kPatternCycle = 24;
  auto advance = [&](int64_t ASteps) {
    APatternPos = static_cast<int>((APatternPos % kPatternCycle + ASteps % kPatternCycle) % kPatternCycle);
  };
  auto clamped = [](int64_t AValue, int64_t ALow, int64_t AHigh) { return std::min(std::max(AValue, ALow), AHigh); };

  // A solid one-pixel line along a row or a column takes a one-pixel-wide rectangle: the same
  // pixels (from A up to B, B only with AWithEnd), each combined once, without the walk.
  if (width == 1 && pattern.empty() && (A.X == B.X || A.Y == B.Y)) {
    const bool row = A.Y == B.Y;
    const int64_t from = row ? A.X : A.Y, to = row ? B.X : B.Y;
    int64_t low = std::min(from, to), high = std::max(from, to) + 1;
    if (!AWithEnd) {
      if (from == to) return;
      if (to > from)
        --high;
      else
        ++low;
    }
    advance(high - low);
    // Only the part within the clip's bounds can show; cut there, so the rectangle's edges fit.
    const int64_t first = row ? bounds.Left : bounds.Top, last = row ? bounds.Right : bounds.Bottom;
    low = clamped(low, first, last);
    high = clamped(high, first, last);
    if (low >= high) return;
    const int l = static_cast<int>(low), h = static_cast<int>(high);
    if ((row ? A.Y : A.X) < (row ? bounds.Top : bounds.Left) || (row ? A.Y : A.X) >= (row ? bounds.Bottom : bounds.Right))
      return;
    CombineArea(row ? TRect{l, A.Y, h, A.Y + 1} : TRect{A.X, l, A.X + 1, h}, colour, Pen.Mode);
    return;
  }

  // Wide pens: squares of the width on each point, gathered in a mask first so that a
  // pixel is combined once.
  const int before = (width - 1) / 2;
  TRect box{};
  std::vector<uint8_t> mask;
  if (width > 1) {
    const int64_t l = std::max<int64_t>(int64_t{std::min(A.X, B.X)} - before, bounds.Left);
    const int64_t t = std::max<int64_t>(int64_t{std::min(A.Y, B.Y)} - before, bounds.Top);
    const int64_t r = std::min<int64_t>(int64_t{std::max(A.X, B.X)} - before + width, bounds.Right);
    const int64_t b = std::min<int64_t>(int64_t{std::max(A.Y, B.Y)} - before + width, bounds.Bottom);
    if (l >= r || t >= b) return;
    box = TRect{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)};
    mask.assign(static_cast<size_t>(box.Width()) * box.Height(), 0);
  }
  auto plot = [&](int x, int y) {
    if (width == 1) {
      if (PatternOn(pattern, APatternPos) && InClip(x, y))
        fSurface.Row(y)[x] = Combine(fSurface.Row(y)[x], colour, Pen.Mode);
      advance(1);
      return;
    }
    const int64_t sl = std::max<int64_t>(int64_t{x} - before, box.Left), st = std::max<int64_t>(int64_t{y} - before, box.Top);
    const int64_t sr = std::min<int64_t>(int64_t{x} - before + width, box.Right);
    const int64_t sb = std::min<int64_t>(int64_t{y} - before + width, box.Bottom);
    for (int64_t yy = st; yy < sb; ++yy)
      for (int64_t xx = sl; xx < sr; ++xx) mask[static_cast<size_t>(yy - box.Top) * box.Width() + (xx - box.Left)] = 1;
  };

  // The midpoint walk from A to B, one step a point along the longer axis: after i steps the
  // shorter axis has moved (2 * short * i + long) div (2 * long) (half-way rounds up, as the
  // step-by-step walk does). Only the steps whose point can reach the clip's bounds are walked.
  const int64_t dx = std::abs(int64_t{B.X} - A.X), dy = std::abs(int64_t{B.Y} - A.Y);
  const int64_t sx = A.X < B.X ? 1 : -1, sy = A.Y < B.Y ? 1 : -1;
  const bool alongX = dx >= dy;
  const int64_t steps = std::max(dx, dy), lastStep = AWithEnd ? steps : steps - 1;
  if (lastStep < 0) return;
  const int64_t reachLow = (alongX ? (width == 1 ? bounds.Left : box.Left) : (width == 1 ? bounds.Top : box.Top)) -
                           (width == 1 ? 0 : width - before - 1);
  const int64_t reachHigh = (alongX ? (width == 1 ? bounds.Right : box.Right) : (width == 1 ? bounds.Bottom : box.Bottom)) - 1 +
                            (width == 1 ? 0 : before);
  const int64_t start = alongX ? A.X : A.Y, sign = alongX ? sx : sy;
  int64_t first = sign > 0 ? reachLow - start : start - reachHigh;
  int64_t last = sign > 0 ? reachHigh - start : start - reachLow;
  first = std::max<int64_t>(first, 0);
  last = std::min(last, lastStep);
  const int patternStart = APatternPos;
  if (first <= last) {
    advance(first);
    const int64_t longSide = alongX ? dx : dy, shortSide = alongX ? dy : dx;
    for (int64_t i = first; i <= last; ++i) {
      const int64_t moved =
          longSide == 0 ? 0
                        : static_cast<int64_t>((static_cast<__int128>(2) * shortSide * i + longSide) / (static_cast<__int128>(2) * longSide));
      const int64_t x = alongX ? A.X + sx * i : A.X + sx * moved;
      const int64_t y = alongX ? A.Y + sy * moved : A.Y + sy * i;
      plot(static_cast<int>(x), static_cast<int>(y));
    }
  }
  APatternPos = patternStart;
  advance(lastStep + 1);
  if (width > 1)
    for (int yy = box.Top; yy < box.Bottom; ++yy)
      for (int xx = box.Left; xx < box.Right; ++xx)
        if (mask[static_cast<size_t>(yy - box.Top) * box.Width() + (xx - box.Left)] && InClip(xx, yy))
          fSurface.Row(yy)[xx] = Combine(fSurface.Row(yy)[xx], colour, Pen.Mode);
}

void TRasterCanvas::LineTo(int AX, int AY) {
  int pos = 0;
  PenLine(fPenPos, TPoint{AX, AY}, false, pos);
  fPenPos = TPoint{AX, AY};
}

void TRasterCanvas::PenPath(const std::vector<TPoint>& APoints, bool AClose) {
  int pos = 0;
  for (size_t i = 0; i + 1 < APoints.size(); ++i) PenLine(APoints[i], APoints[i + 1], false, pos);
  if (AClose && APoints.size() > 1) PenLine(APoints.back(), APoints.front(), false, pos);
  if (AClose && APoints.size() == 1) PenLine(APoints[0], APoints[0], true, pos);
}

void TRasterCanvas::Polyline(const std::vector<TPoint>& APoints) {
  PenPath(APoints, false);
  if (!APoints.empty()) fPenPos = APoints.back();
}

void TRasterCanvas::Polygon(const std::vector<TPoint>& APoints) {
  if (APoints.empty()) return;
  if (Brush.Style != TBrushStyle::bsClear && APoints.size() > 2) {
    int minY = APoints[0].Y, maxY = APoints[0].Y;
    for (const TPoint& p : APoints) {
      minY = std::min(minY, p.Y);
      maxY = std::max(maxY, p.Y);
    }
    const TRect bounds = fClip.Bounds();
    minY = std::max(minY, bounds.Top);
    maxY = std::min(maxY, bounds.Bottom);
    const TPixel colour = ColorToPixel(Brush.Color);
    std::vector<int64_t> xs;
    for (int y = minY; y < maxY; ++y) {
      xs.clear();
      for (size_t i = 0; i < APoints.size(); ++i) {
        const TPoint& p = APoints[i];
        const TPoint& q = APoints[(i + 1) % APoints.size()];
        if (p.Y == q.Y) continue;
        const TPoint& lo = p.Y < q.Y ? p : q;
        const TPoint& hi = p.Y < q.Y ? q : p;
        if (y < lo.Y || y >= hi.Y) continue;
        xs.push_back(lo.X + CeilDiv(static_cast<int64_t>(y - lo.Y) * (hi.X - lo.X), hi.Y - lo.Y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2)
        CombineArea(TRect{static_cast<int>(xs[i]), y, static_cast<int>(xs[i + 1]), y + 1}, colour, Pen.Mode);
    }
  }
  PenPath(APoints, true);
}

// ---- shapes

void TRasterCanvas::Rectangle(const TRect& ARect) {
  if (ARect.IsEmpty()) return;
  const int w = Pen.Style == TPenStyle::psClear ? 0 : std::max(1, Pen.Width);
  const TRect inner{ARect.Left + w, ARect.Top + w, ARect.Right - w, ARect.Bottom - w};
  if (Brush.Style != TBrushStyle::bsClear && !inner.IsEmpty()) CombineArea(inner, ColorToPixel(Brush.Color), Pen.Mode);
  if (w == 0) return;
  if (w == 1 && !Pattern(Pen.Style).empty()) {
    PenPath({{ARect.Left, ARect.Top},
             {ARect.Right - 1, ARect.Top},
             {ARect.Right - 1, ARect.Bottom - 1},
             {ARect.Left, ARect.Bottom - 1}},
            true);
    return;
  }
  const TPixel colour = ColorToPixel(Pen.Color);
  TRegion frame = TRegion(ARect).Combine(TRegion(inner), TRegionCombine::rcDiff);
  for (const TRect& r : frame.Rects()) CombineArea(r, colour, Pen.Mode);
}

void TRasterCanvas::RoundShape(const TRect& ARect, int AEllipseWidth, int AEllipseHeight) {
  const int w = Pen.Style == TPenStyle::psClear ? 0 : std::max(1, Pen.Width);
  // Only the rows the clip lets through are made: a rectangle may be far taller than the canvas.
  const TRect clip = fClip.Bounds();
  const std::vector<TRowSpan> outer = RoundRectSpans(ARect, AEllipseWidth, AEllipseHeight, clip.Top, clip.Bottom);
  const TRect innerRect{ARect.Left + w, ARect.Top + w, ARect.Right - w, ARect.Bottom - w};
  const std::vector<TRowSpan> inner = RoundRectSpans(innerRect, std::max(0, AEllipseWidth - 2 * w),
                                                     std::max(0, AEllipseHeight - 2 * w), clip.Top, clip.Bottom);
  if (Brush.Style != TBrushStyle::bsClear) CombineSpans(inner, ColorToPixel(Brush.Color), Pen.Mode);
  if (w == 0) return;
  // The outline: each outer row without its inner row.
  std::vector<TRowSpan> outline;
  size_t j = 0;
  for (const TRowSpan& o : outer) {
    while (j < inner.size() && inner[j].Y < o.Y) ++j;
    if (j < inner.size() && inner[j].Y == o.Y) {
      outline.push_back({o.Y, o.L, inner[j].L});
      outline.push_back({o.Y, inner[j].R, o.R});
    } else {
      outline.push_back(o);
    }
  }
  CombineSpans(outline, ColorToPixel(Pen.Color), Pen.Mode);
}

void TRasterCanvas::RoundRect(const TRect& ARect, int AEllipseWidth, int AEllipseHeight) {
  RoundShape(ARect, std::max(0, AEllipseWidth), std::max(0, AEllipseHeight));
}

void TRasterCanvas::Ellipse(const TRect& ARect) { RoundShape(ARect, ARect.Width(), ARect.Height()); }

void TRasterCanvas::FillRect(const TRect& ARect) {
  if (Brush.Style == TBrushStyle::bsClear) return;
  FillArea(ARect, ColorToPixel(Brush.Color));
}

void TRasterCanvas::FrameRect(const TRect& ARect) {
  if (ARect.IsEmpty() || Brush.Style == TBrushStyle::bsClear) return;
  const TRegion frame = TRegion(ARect).Combine(
      TRegion(TRect{ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1}), TRegionCombine::rcDiff);
  FillRegion(frame);
}

void TRasterCanvas::FillRegion(const TRegion& ARegion) {
  if (Brush.Style == TBrushStyle::bsClear) return;
  const TPixel colour = ColorToPixel(Brush.Color);
  for (const TRect& r : ARegion.Rects()) FillArea(r, colour);
}

void TRasterCanvas::GradientFill(const TRect& ARect, TColor AStart, TColor AEnd, TGradientDirection ADirection) {
  if (ARect.IsEmpty()) return;
  const TColor s = ColorToRGB(AStart), e = ColorToRGB(AEnd);
  const bool horizontal = ADirection == TGradientDirection::gdHorizontal;
  const int n = horizontal ? ARect.Width() : ARect.Height();
  for (int i = 0; i < n; ++i) {
    auto channel = [&](int AFrom, int ATo) { return n == 1 ? AFrom : AFrom + (ATo - AFrom) * i / (n - 1); };
    const TPixel p = MakePixel(channel(GetRValue(s), GetRValue(e)), channel(GetGValue(s), GetGValue(e)),
                               channel(GetBValue(s), GetBValue(e)));
    FillArea(horizontal ? TRect{ARect.Left + i, ARect.Top, ARect.Left + i + 1, ARect.Bottom}
                        : TRect{ARect.Left, ARect.Top + i, ARect.Right, ARect.Top + i + 1},
             p);
  }
}

void TRasterCanvas::DrawEdge(TRect& ARect, unsigned AEdge, unsigned AFlags) {
  TRect r = ARect;
  auto border = [&](TColor ATopLeft, TColor ABottomRight) {
    if (r.IsEmpty()) return;
    const TPixel tl = ColorToPixel(ATopLeft), br = ColorToPixel(ABottomRight);
    if (AFlags & BF_TOP) FillArea(TRect{r.Left, r.Top, r.Right - 1, r.Top + 1}, tl);
    if (AFlags & BF_LEFT) FillArea(TRect{r.Left, r.Top, r.Left + 1, r.Bottom - 1}, tl);
    if (AFlags & BF_BOTTOM) FillArea(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, br);
    if (AFlags & BF_RIGHT) FillArea(TRect{r.Right - 1, r.Top, r.Right, r.Bottom - 1}, br);
    if (AFlags & BF_LEFT) ++r.Left;
    if (AFlags & BF_TOP) ++r.Top;
    if (AFlags & BF_RIGHT) --r.Right;
    if (AFlags & BF_BOTTOM) --r.Bottom;
  };
  const bool mono = AFlags & BF_MONO, flat = AFlags & BF_FLAT;
  // Outer border, then inner.
  if (AEdge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    if (mono)
      border(clWindowFrame, clWindowFrame);
    else if (flat)
      border(clBtnShadow, clBtnShadow);
    else if (AEdge & BDR_RAISEDOUTER)
      border(cl3DLight, cl3DDkShadow);
    else
      border(clBtnShadow, clBtnHighlight);
  }
  if (AEdge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    if (mono)
      border(clWindow, clWindow);
    else if (flat)
      border(clBtnFace, clBtnFace);
    else if (AEdge & BDR_RAISEDINNER)
      border(clBtnHighlight, clBtnShadow);
    else
      border(cl3DDkShadow, cl3DLight);
  }
  if ((AFlags & BF_MIDDLE) && !r.IsEmpty()) FillArea(r, ColorToPixel(mono ? clWindow : clBtnFace));
  if (AFlags & BF_ADJUST) ARect = r;
}

void TRasterCanvas::DrawFocusRect(const TRect& ARect) {
  if (ARect.IsEmpty()) return;
  auto flip = [&](int x, int y) {
    if (((x + y) & 1) == 0 && InClip(x, y)) fSurface.Row(y)[x] ^= kRgbMask;
  };
  for (int x = ARect.Left; x < ARect.Right; ++x) {
    flip(x, ARect.Top);
    if (ARect.Bottom - 1 > ARect.Top) flip(x, ARect.Bottom - 1);
  }
  for (int y = ARect.Top + 1; y < ARect.Bottom - 1; ++y) {
    flip(ARect.Left, y);
    if (ARect.Right - 1 > ARect.Left) flip(ARect.Right - 1, y);
  }
}

TColor TRasterCanvas::GetPixel(int AX, int AY) {
  if (!fSurface.BoundsRect().Contains(AX, AY)) return clNone;
  return PixelToColor(fSurface.Row(AY)[AX]);
}

void TRasterCanvas::SetPixel(int AX, int AY, TColor AColor) {
  if (InClip(AX, AY)) fSurface.Row(AY)[AX] = ColorToPixel(AColor);
}

void TRasterCanvas::FloodFill(int AX, int AY, TColor AColor, TFillStyle AStyle) {
  const TColor key = ColorToRGB(AColor) & 0xFFFFFF;
  const TPixel fill = ColorToPixel(Brush.Color);
  const int w = fSurface.Width();
  auto inside = [&](int x, int y) {
    if (!fSurface.BoundsRect().Contains(x, y) || !InClip(x, y)) return false;
    const bool same = PixelToColor(fSurface.Row(y)[x]) == key;
    return AStyle == TFillStyle::fsBorder ? !same : same;
  };
  if (!inside(AX, AY)) return;
  // Rows are filled span by span; a pixel once filled is not visited again.
  std::vector<bool> done(static_cast<size_t>(w) * fSurface.Height(), false);
  std::vector<TPoint> stack{TPoint{AX, AY}};
  while (!stack.empty()) {
    const TPoint p = stack.back();
    stack.pop_back();
    if (done[static_cast<size_t>(p.Y) * w + p.X] || !inside(p.X, p.Y)) continue;
    int l = p.X, r = p.X;
    while (l > 0 && !done[static_cast<size_t>(p.Y) * w + l - 1] && inside(l - 1, p.Y)) --l;
    while (r + 1 < w && !done[static_cast<size_t>(p.Y) * w + r + 1] && inside(r + 1, p.Y)) ++r;
    for (int x = l; x <= r; ++x) {
      done[static_cast<size_t>(p.Y) * w + x] = true;
      for (int dy : {-1, 1})
        if (inside(x, p.Y + dy) && !done[static_cast<size_t>(p.Y + dy) * w + x]) stack.push_back(TPoint{x, p.Y + dy});
    }
    for (int x = l; x <= r; ++x) fSurface.Row(p.Y)[x] = fill;
  }
}

// ---- clipping

void TRasterCanvas::IntersectClipRect(const TRect& ARect) {
  fClip = fClip.Combine(TRegion(ARect), TRegionCombine::rcAnd);
}

void TRasterCanvas::ExcludeClipRect(const TRect& ARect) {
  fClip = fClip.Combine(TRegion(ARect), TRegionCombine::rcDiff);
}

void TRasterCanvas::IntersectClipRegion(const TRegion& ARegion) {
  fClip = fClip.Combine(ARegion, TRegionCombine::rcAnd);
}

void TRasterCanvas::SaveClip() { fClipStack.push_back(fClip); }

void TRasterCanvas::RestoreClip() {
  if (fClipStack.empty()) return;
  fClip = std::move(fClipStack.back());
  fClipStack.pop_back();
}

// ---- pictures

void TRasterCanvas::Blit(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect, TBlit AKind,
                         TPixel AKey, int AAlpha, bool APerPixelAlpha) {
  const int dw = ADest.Width(), dh = ADest.Height();
  const int sw = ASourceRect.Width(), sh = ASourceRect.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  if (AKind == TBlit::bCopy && dw == sw && dh == sh) {
    // One to one: the rows of the source inside both surfaces are copied as they are.
    const TRect source = IntersectRect(ASourceRect, ASource.BoundsRect());
    const TRect dest{source.Left - ASourceRect.Left + ADest.Left, source.Top - ASourceRect.Top + ADest.Top,
                     source.Right - ASourceRect.Left + ADest.Left, source.Bottom - ASourceRect.Top + ADest.Top};
    const int dx = ASourceRect.Left - ADest.Left, dy = ASourceRect.Top - ADest.Top;
    ForClipped(dest, [&](const TRect& R) {
      for (int y = R.Top; y < R.Bottom; ++y)
        std::copy(ASource.Row(y + dy) + R.Left + dx, ASource.Row(y + dy) + R.Right + dx, fSurface.Row(y) + R.Left);
    });
    return;
  }
  const int width = ASource.Width();
  // Only the columns inside the clip are worked out, so a place far larger than the surface
  // costs no more than the surface.
  const TRect visible = IntersectRect(ADest, fClip.Bounds());
  if (visible.IsEmpty()) return;
  if ((AKind == TBlit::bCopy || AKind == TBlit::bTransparent) && &ASource != &fSurface) {
    // A stretched copy, keyed or not: a row that takes the same source row as the row above
    // is that row again when the row above was drawn whole (no pixel of the key colour left
    // out), and a run of columns that take one source column is one colour (a source as wide
    // as its place is copied row by row).
    const bool keyed = AKind == TBlit::bTransparent;
    const bool oneToOne = sw == dw;
    TSmallBuffer<TColumnRun, 64> runs;
    if (!oneToOne) {
      // Column i takes source column (2i + 1) sw / 2dw, the middle of its share.
      TMiddleStepper column(dw, sw, visible.Left - ADest.Left);
      int from = visible.Left, current = column.Value();
      for (int x = visible.Left + 1; x < visible.Right; ++x) {
        column.Next();
        if (column.Value() == current) continue;
        runs.Push(TColumnRun{from, x, ASourceRect.Left + current});
        from = x;
        current = column.Value();
      }
      runs.Push(TColumnRun{from, visible.Right, ASourceRect.Left + current});
    }
    // The destination columns whose source column lies in the picture (one to one).
    const int firstInside = ADest.Left + std::max(0, -ASourceRect.Left);
    const int endInside = ADest.Left + std::min(dw, width - ASourceRect.Left);
    // Only a row with every column drawn can stand for the next one.
    const bool whole = ASourceRect.Left >= 0 && ASourceRect.Right <= width;
    ForClipped(ADest, [&](const TRect& R) {
      int above = -1;  // the source row of the row above, in this rectangle
      // The runs are in column order: the rows start at the first that reaches into R.
      const TColumnRun* const begin = runs.Data();
      const TColumnRun* const last = begin + runs.Size();
      const TColumnRun* const first =
          std::partition_point(begin, last, [&](const TColumnRun& ARun) { return ARun.To <= R.Left; });
      TMiddleStepper row(dh, sh, R.Top - ADest.Top);
      for (int y = R.Top; y < R.Bottom; ++y, row.Next()) {
        const int sy = ASourceRect.Top + row.Value();
        if (sy < 0 || sy >= ASource.Height()) {
          above = -1;
          continue;
        }
        TPixel* dst = fSurface.Row(y);
        if (whole && sy == above) {
          std::memcpy(dst + R.Left, fSurface.Row(y - 1) + R.Left, static_cast<size_t>(R.Width()) * sizeof(TPixel));
          continue;
        }
        bool drawnWhole = true;
        const TPixel* src = ASource.Row(sy);
        if (oneToOne) {
          const int from = std::max(R.Left, firstInside), to = std::min(R.Right, endInside);
          const TPixel* s = src + (from - ADest.Left + ASourceRect.Left);
          if (!keyed) {
            if (from < to) std::copy(s, s + (to - from), dst + from);
          } else {
            for (int x = from; x < to; ++x, ++s)
              if ((*s & kRgbMask) != AKey)
                dst[x] = *s;
              else
                drawnWhole = false;
          }
        } else {
          for (const TColumnRun* r = first; r != last; ++r) {
            const TColumnRun& run = *r;
            if (run.From >= R.Right) break;
            if (run.Column < 0 || run.Column >= width) continue;
            const TPixel pixel = src[run.Column];
            if (keyed && (pixel & kRgbMask) == AKey) {
              drawnWhole = false;
              continue;
            }
            const int from = std::max(run.From, R.Left), to = std::min(run.To, R.Right);
            FillPixels(dst + from, static_cast<size_t>(to - from), pixel);
          }
        }
        above = drawnWhole ? sy : -1;
      }
    });
    return;
  }
  // Column i takes source column (2i + 1) sw / 2dw, the middle of its share (the columns
  // inside the clip).
  TSmallBuffer<int, 256> columns;
  {
    TMiddleStepper column(dw, sw, visible.Left - ADest.Left);
    for (int i = visible.Left; i < visible.Right; ++i, column.Next()) columns.Push(ASourceRect.Left + column.Value());
  }
  const int alpha = std::clamp(AAlpha, 0, 255);
  // The rows with the pixel rule AOp; each kind has a loop of its own, so the rule is not
  // chosen again for every pixel.
  auto rows = [&](auto AOp) {
    ForClipped(ADest, [&](const TRect& R) {
      TMiddleStepper row(dh, sh, R.Top - ADest.Top);
      for (int y = R.Top; y < R.Bottom; ++y, row.Next()) {
        const int sy = ASourceRect.Top + row.Value();
        if (sy < 0 || sy >= ASource.Height()) continue;
        const TPixel* src = ASource.Row(sy);
        TPixel* dst = fSurface.Row(y);
        const int* column = columns.Data();
        for (int x = R.Left; x < R.Right; ++x) {
          const int sx = column[x - visible.Left];
          if (sx < 0 || sx >= width) continue;
          AOp(dst[x], src[sx]);
        }
      }
    });
  };
  switch (AKind) {
    case TBlit::bCopy: rows([](TPixel& d, TPixel s) { d = s; }); break;
    case TBlit::bInvert: rows([](TPixel& d, TPixel s) { d = ((d ^ s) & kRgbMask) | (d & kAlphaMask); }); break;
    case TBlit::bAnd: rows([](TPixel& d, TPixel s) { d = (d & s & kRgbMask) | (d & kAlphaMask); }); break;
    case TBlit::bPaint: rows([](TPixel& d, TPixel s) { d = ((d | s) & kRgbMask) | (d & kAlphaMask); }); break;
    case TBlit::bTransparent:
      rows([AKey](TPixel& d, TPixel s) {
        if ((s & kRgbMask) != AKey) d = s;
      });
      break;
    case TBlit::bAlpha:
      if (APerPixelAlpha)
        rows([alpha](TPixel& d, TPixel s) { d = Over(d, s, (alpha * PixelAlpha(s) + 127) / 255); });
      else
        rows([alpha](TPixel& d, TPixel s) { d = Over(d, s, alpha); });
      break;
  }
}

void TRasterCanvas::Draw(int AX, int AY, const TSurface& ASource) {
  StretchDraw(Bounds(AX, AY, ASource.Width(), ASource.Height()), ASource, ASource.BoundsRect());
}

void TRasterCanvas::StretchDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect) {
  static constexpr TBlit kinds[] = {TBlit::bCopy, TBlit::bInvert, TBlit::bAnd, TBlit::bPaint};
  Blit(ADest, ASource, ASourceRect, kinds[static_cast<int>(CopyMode)], 0, 255, false);
}

void TRasterCanvas::TransparentDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect,
                                    TColor ATransparent) {
  Blit(ADest, ASource, ASourceRect, TBlit::bTransparent, ColorToPixel(ATransparent) & kRgbMask, 255, false);
}

void TRasterCanvas::AlphaDraw(const TRect& ADest, const TSurface& ASource, const TRect& ASourceRect,
                              int AConstantAlpha, bool APerPixelAlpha) {
  Blit(ADest, ASource, ASourceRect, TBlit::bAlpha, 0, AConstantAlpha, APerPixelAlpha);
}

// ---- text

int TRasterCanvas::DrawTextLine(int AX, int AY, StringView AText, const TRect* AExtraClip, int APrefixIndex,
                                bool AUnderlineOnly) {
  const int ascent = fEngine->Ascent(Font);
  const int height = ascent + fEngine->Descent(Font);
  const int width = Round64(fEngine->Shape(Font, AText, fGlyphs));
  // A line placed anywhere in the 32-bit plane: one whose box, widened by a line height on
  // every side for the glyphs that reach past it, misses the clip draws nothing, so the
  // positions below, near the clip, fit in 32 bits.
  {
    const TRect clip = AExtraClip ? IntersectRect(fClip.Bounds(), *AExtraClip) : fClip.Bounds();
    const int64_t margin = int64_t{height} + 1;
    if (clip.IsEmpty() || int64_t{AX} + width + margin <= clip.Left || int64_t{AX} - margin >= clip.Right ||
        int64_t{AY} + height + margin <= clip.Top || int64_t{AY} - margin >= clip.Bottom)
      return width;
  }
  auto area = [&](const TRect& R) { return AExtraClip ? IntersectRect(R, *AExtraClip) : R; };
  const TPixel colour = ColorToPixel(Font.Color);
  const int baseline = AY + ascent;
  const int thickness = std::max(1, height / 16);
  auto underlinePrefix = [&] {
    if (APrefixIndex < 0 || APrefixIndex >= static_cast<int>(AText.size())) return;
    const int from = fEngine->TextWidth(Font, AText.substr(0, APrefixIndex));
    const int to = fEngine->TextWidth(Font, AText.substr(0, APrefixIndex + 1));
    FillArea(area(TRect{AX + from, baseline + 1, AX + to, baseline + 1 + thickness}), colour);
  };
  if (AUnderlineOnly) {
    underlinePrefix();
    return width;
  }
  if (Brush.Style != TBrushStyle::bsClear) FillArea(area(TRect{AX, AY, AX + width, AY + height}), ColorToPixel(Brush.Color));
  const std::vector<TShapedGlyph> glyphs = fGlyphs;
  for (const TShapedGlyph& g : glyphs) {
    const TGlyphImage& image = fEngine->Glyph(Font, g.GlyphId);
    if (image.Width == 0 || image.Height == 0) continue;
    const int gx = AX + Round64(g.X64) + image.Left;
    const int gy = baseline - Round64(g.Y64) - image.Top;
    ForClipped(area(Bounds(gx, gy, image.Width, image.Height)), [&](const TRect& R) {
      for (int y = R.Top; y < R.Bottom; ++y) {
        const uint8_t* cov = image.Coverage.data() + static_cast<size_t>(y - gy) * image.Width - gx;
        TPixel* row = fSurface.Row(y);
        for (int x = R.Left; x < R.Right; ++x)
          if (cov[x]) row[x] = Over(row[x], colour, cov[x]);
      }
    });
  }
  // Lines under or through the text, and under the prefix character.
  if (Font.Style & fsUnderline) FillArea(area(TRect{AX, baseline + 1, AX + width, baseline + 1 + thickness}), colour);
  if (Font.Style & fsStrikeOut) {
    const int y = baseline - ascent / 3;
    FillArea(area(TRect{AX, y, AX + width, y + thickness}), colour);
  }
  underlinePrefix();
  return width;
}

void TRasterCanvas::TextOut(int AX, int AY, const String& AText) {
  const int quarters = QuarterTurns(Font.Orientation);
  if (quarters != 0) {
    fPenPos = TurnedTextOut(AX, AY, AText, quarters);
    return;
  }
  const int width = DrawTextLine(AX, AY, AText, nullptr, -1);
  fPenPos = TPoint{HeldWithinPlane(int64_t{AX} + width), AY};
}

TPoint TRasterCanvas::TurnedTextOut(int AX, int AY, const String& AText, int AQuarters) {
  TFont flat = Font;
  flat.Orientation = 0;
  const int width = fEngine->TextWidth(flat, AText);
  const int height = fEngine->LineHeight(flat);
  // Text turned at the ends of the plane: its box and the pen stop there.
  auto at = [](int A, int ADelta) { return HeldWithinPlane(int64_t{A} + ADelta); };
  TRect dest;
  TPoint pen;
  switch (AQuarters) {
    case 1: dest = TRect{AX, at(AY, -width), at(AX, height), AY}, pen = TPoint{AX, at(AY, -width)}; break;
    case 2: dest = TRect{at(AX, -width), at(AY, -height), AX, AY}, pen = TPoint{at(AX, -width), AY}; break;
    default: dest = TRect{at(AX, -height), AY, AX, at(AY, width)}, pen = TPoint{AX, at(AY, width)}; break;
  }
  // A box cut at the plane's end lies far off every surface: nothing to draw.
  const bool cut = AQuarters == 2 ? dest.Width() != width || dest.Height() != height
                                  : dest.Width() != height || dest.Height() != width;
  if (width <= 0 || height <= 0 || cut) return pen;
  if (Brush.Style != TBrushStyle::bsClear) FillArea(dest, ColorToPixel(Brush.Color));
  // The glyphs in the font colour over a clear strip: the alpha carries their coverage.
  TSurface strip(width, height, ColorToPixel(Font.Color) & 0x00FFFFFFu);
  {
    TRasterCanvas flatCanvas(strip);
    flatCanvas.SetFontEngine(*fEngine);
    flatCanvas.Font = flat;
    flatCanvas.Brush.Style = TBrushStyle::bsClear;
    flatCanvas.DrawTextLine(0, 0, AText, nullptr, -1);
  }
  TSurface turned(dest.Width(), dest.Height());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TPixel p = strip.Pixel(x, y);
      switch (AQuarters) {
        case 1: turned.SetPixel(y, width - 1 - x, p); break;
        case 2: turned.SetPixel(width - 1 - x, height - 1 - y, p); break;
        default: turned.SetPixel(height - 1 - y, x, p); break;
      }
    }
  AlphaDraw(dest, turned, turned.BoundsRect(), 255, true);
  return pen;
}

void TRasterCanvas::TextRect(const TRect& ARect, int AX, int AY, const String& AText) {
  if (Brush.Style != TBrushStyle::bsClear) FillArea(ARect, ColorToPixel(Brush.Color));
  const TBrushStyle style = Brush.Style;
  Brush.Style = TBrushStyle::bsClear;
  DrawTextLine(AX, AY, AText, &ARect, -1);
  Brush.Style = style;
}

int TRasterCanvas::DrawText(const String& AText, TRect& ARect, unsigned AFlags) {
  const TTextLayout layout = LayoutText(*fEngine, Font, AText, ARect, AFlags);
  if (AFlags & DT_CALCRECT) {
    ARect = layout.CalcRect;
    return layout.Result;
  }
  const TRect* clip = (AFlags & DT_NOCLIP) ? nullptr : &ARect;
  const bool underlineOnly = AFlags & DT_PREFIXONLY;
  for (const TTextLine& line : layout.Lines)
    DrawTextLine(line.X, line.Y, line.Text, clip, (AFlags & DT_HIDEPREFIX) ? -1 : line.PrefixIndex, underlineOnly);
  return layout.Result;
}

}  // namespace nx_graphics

/*
 * Holds the pixel storage, the bulk row fills and copies, and the region arithmetic used for
 * clipping. The row routines choose between a 16-byte and a 32-byte version at run time and finish
 * odd pixels one by one. Regions are built band by band from the top down: pixel scans, rounded
 * shapes and combinations all hand sorted spans to AddBand, which merges equal neighbouring bands.
 * Lookups, bounds and further combinations rely on that sorted, banded order.
 */
#include "platform/graphics/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace nx_graphics {

namespace {
// At this limit a surface has 2^30 pixels, a count that still fits an int.
constexpr int kMaxSide = 32768;
}

TSurface::TSurface(int AWidth, int AHeight, TPixel AFill) {
  // Checked before any member is set, since a negative side cast to size_t would ask for an
  // enormous buffer.
  if (AWidth < 0 || AHeight < 0 || AWidth > kMaxSide || AHeight > kMaxSide)
    throw EInvalidGraphic(u"A surface must be 0 to 32768 pixels on each side.");
  fWidth = AWidth;
  fHeight = AHeight;
  fPixels.assign(static_cast<size_t>(AWidth) * AHeight, AFill);
}

TPixel TSurface::Pixel(int AX, int AY) const {
  // Since 0 is also a legal pixel value, a caller cannot tell from the result alone that the
  // position was outside.
  if (AX < 0 || AY < 0 || AX >= fWidth || AY >= fHeight) return 0;
  return Row(AY)[AX];
}

void TSurface::SetPixel(int AX, int AY, TPixel AValue) {
  if (AX < 0 || AY < 0 || AX >= fWidth || AY >= fHeight) return;
  Row(AY)[AX] = AValue;
}

namespace {

// The source alpha is dropped and the result made opaque: 0x80112233 becomes 0xFF332211.
TPixel RedBlueSwapped(TPixel APixel) {
  return 0xFF000000u | ((APixel & 0xFFu) << 16) | (APixel & 0xFF00u) | ((APixel >> 16) & 0xFFu);
}

void FillPixelsNarrow(TPixel* ADst, size_t ACount, TPixel AValue) {
  const __m128i four = _mm_set1_epi32(static_cast<int>(AValue));
  size_t i = 0;
  // The unaligned store accepts any pixel address; at most three pixels are left for the loop
  // after it.
  for (; i + 4 <= ACount; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(ADst + i), four);
  for (; i < ACount; ++i) ADst[i] = AValue;
}

// The attribute lets this one function use AVX2 whatever the rest of the file is built for, so it
// may be called only after WidePixelSteps has answered true.
__attribute__((target("avx2"))) void FillPixelsWide(TPixel* ADst, size_t ACount, TPixel AValue) {
  const __m256i eight = _mm256_set1_epi32(static_cast<int>(AValue));
  size_t i = 0;
  for (; i + 8 <= ACount; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(ADst + i), eight);
  for (; i < ACount; ++i) ADst[i] = AValue;
}

// Streaming stores want their address on a whole step: the pixels before it go one by one.
size_t PixelsToStep(const TPixel* ADst, size_t ACount, size_t AStepBytes) {
  // The mask gives the remainder only because AStepBytes is a power of two.
  const size_t misplaced = reinterpret_cast<uintptr_t>(ADst) & (AStepBytes - 1);
  if (misplaced % sizeof(TPixel) != 0) return ACount;  // never on a step: all one by one
  // With 32-byte steps and an address 8 bytes past a step, (32 - 8) / 4 = 6 pixels go first; a
  // short row is cut to ACount.
  return std::min(ACount, misplaced ? (AStepBytes - misplaced) / sizeof(TPixel) : 0);
}

void CopyRedBlueSwappedNarrow(const TPixel* ASrc, TPixel* ADst, size_t ACount) {
  size_t i = PixelsToStep(ADst, ACount, 16);
  for (size_t k = 0; k < i; ++k) ADst[k] = RedBlueSwapped(ASrc[k]);
  const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
  const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= ACount; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ASrc + i));
    const __m128i rb = _mm_and_si128(p, redBlue);
    // Each shift also pushes the other colour out of its 32-bit lane, so red and blue change
    // places without further masking; the OR with alpha makes the pixel opaque.
    const __m128i q = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16)),
                                   _mm_or_si128(_mm_and_si128(p, greenAlpha), alpha));
    _mm_stream_si128(reinterpret_cast<__m128i*>(ADst + i), q);
  }
  for (; i < ACount; ++i) ADst[i] = RedBlueSwapped(ASrc[i]);
  // Streaming stores are weakly ordered; the fence puts them ahead of any later store, such as one
  // announcing that the pixels are ready.
  _mm_sfence();
}

__attribute__((target("avx2"))) void CopyRedBlueSwappedWide(const TPixel* ASrc, TPixel* ADst, size_t ACount) {
  size_t i = PixelsToStep(ADst, ACount, 32);
  for (size_t k = 0; k < i; ++k) ADst[k] = RedBlueSwapped(ASrc[k]);
  // One byte shuffle puts red and blue of eight pixels in place.
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15,  //
                                         2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 8 <= ACount; i += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ASrc + i));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(ADst + i), _mm256_or_si256(_mm256_shuffle_epi8(p, order), alpha));
  }
  for (; i < ACount; ++i) ADst[i] = RedBlueSwapped(ASrc[i]);
  _mm_sfence();
}

}  // namespace

bool WidePixelSteps() {
  // The processor is asked once, on the first call, and the answer kept.
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}

void FillPixels(TPixel* ADst, size_t ACount, TPixel AValue, bool AWide) {
  // AWide can only turn the wide version off; asking for it on a processor without AVX2 still
  // takes the narrow one.
  if (AWide && WidePixelSteps()) FillPixelsWide(ADst, ACount, AValue);
  else FillPixelsNarrow(ADst, ACount, AValue);
}

void CopyPixelsRedBlueSwapped(const TPixel* ASrc, TPixel* ADst, size_t ACount, bool AWide) {
  if (AWide && WidePixelSteps()) CopyRedBlueSwappedWide(ASrc, ADst, ACount);
  else CopyRedBlueSwappedNarrow(ASrc, ADst, ACount);
}

void TSurface::Fill(TPixel AValue) { FillPixels(fPixels.data(), fPixels.size(), AValue); }

TSurface TSurface::Part(const TRect& ARect) const {
  const TRect inside = IntersectRect(ARect, BoundsRect());
  // An empty or inverted rectangle must not come this way, as its negative size would break the
  // reserve below.
  if (!ARect.IsEmpty() && inside == ARect) {
    // Every pixel comes from this surface: the rows are copied without a fill first (a
    // framed window paints its client on such a part every time).
    TSurface part;
    part.fWidth = ARect.Width();
    part.fHeight = ARect.Height();
    part.fPixels.reserve(static_cast<size_t>(part.fWidth) * part.fHeight);
    for (int y = ARect.Top; y < ARect.Bottom; ++y)
      part.fPixels.insert(part.fPixels.end(), Row(y) + ARect.Left, Row(y) + ARect.Right);
    return part;
  }
  // The part starts as zeros, which is what pixels outside this surface keep. This constructor
  // also applies the size limit, so a rectangle over 32768 on a side throws here.
  TSurface part(std::max(0, ARect.Width()), std::max(0, ARect.Height()));
  // Only the shared pixels are copied, shifted to their place in the part: with ARect.Left = -2,
  // source column 0 lands in column 2.
  for (int y = inside.Top; y < inside.Bottom; ++y)
    std::copy(Row(y) + inside.Left, Row(y) + inside.Right, part.Row(y - ARect.Top) + (inside.Left - ARect.Left));
  return part;
}

// ---- TRegion

TRegion::TRegion(const TRect& ARect) {
  if (!ARect.IsEmpty()) fRects.push_back(ARect);
}

// Cuts each row into its longest runs of accepted pixels. A row without any adds no band, and the
// gap it leaves keeps the rows above and below from being joined.
template <class F>
TRegion TRegion::FromPixels(const TSurface& ASurface, int AX, int AY, F AInside) {
  TRegion result;
  TSpans spans;
  const int w = ASurface.Width();
  for (int y = 0; y < ASurface.Height(); ++y) {
    spans.clear();
    const TPixel* row = ASurface.Row(y);
    int x = 0;
    while (x < w) {
      while (x < w && !AInside(row[x])) ++x;
      if (x >= w) break;
      const int start = x;
      while (x < w && AInside(row[x])) ++x;
      spans.push_back({start + AX, x + AX});
    }
    result.AddBand(y + AY, y + AY + 1, spans);
  }
  return result;
}

TRegion TRegion::FromMask(const TSurface& ASurface, TColor ATransparent, int AX, int AY) {
  if (ATransparent == clNone) return FromPixels(ASurface, AX, AY, [](TPixel p) { return PixelAlpha(p) == 255; });
  // The key is compared on the low 24 bits only, so a pixel's alpha plays no part in this mode.
  const TPixel key = ColorToPixel(ATransparent) & 0xFFFFFFu;
  return FromPixels(ASurface, AX, AY, [key](TPixel p) { return (p & 0xFFFFFFu) != key; });
}

TRegion TRegion::FromPixelKey(const TSurface& ASurface, TPixel AKey, int AX, int AY) {
  return FromPixels(ASurface, AX, AY, [AKey](TPixel p) { return p != AKey; });
}

std::vector<TRowSpan> RoundRectSpans(const TRect& ARect, int AEllipseWidth, int AEllipseHeight, int AFromRow,
                                     int AToRow) {
  std::vector<TRowSpan> spans;
  if (ARect.IsEmpty()) return spans;
  const int ew = std::min(AEllipseWidth, ARect.Width());
  const int eh = std::min(AEllipseHeight, ARect.Height());
  const double a = ew / 2.0, b = eh / 2.0;
  // Rows are limited before any arithmetic, so the cost follows the rows asked for and not the
  // height of the rectangle.
  for (int y = std::max(ARect.Top, AFromRow), last = std::min(ARect.Bottom, AToRow); y < last; ++y) {
    int left = ARect.Left;
    if (ew > 0 && eh > 0) {
      const double yc = y + 0.5;
      double dy = 0;
      if (yc < ARect.Top + b)
        dy = ARect.Top + b - yc;
      else if (yc > ARect.Bottom - b)
        dy = yc - (ARect.Bottom - b);
      if (dy > 0) {
        const double t = dy / b;
        // The inset is the ellipse's distance from the left side at this row's centre; max keeps
        // rounding from giving the root a negative argument. For a 10 x 10 rectangle with a 4 x 4
        // ellipse, row 0 has t = 1.5 / 2 = 0.75 and inset 0.68.
        const double inset = a - a * std::sqrt(std::max(0.0, 1.0 - t * t));
        // Rounds to the first column whose centre (x + 0.5) is not left of the curve: inset 0.68
        // gives ceil(0.18) = 1, so that row runs from 1 to 9.
        left = ARect.Left + static_cast<int>(std::ceil(inset - 0.5));
      }
    }
    const int right = ARect.Right - (left - ARect.Left);
    // A row may hold no pixel centre at all: the top row of an ellipse 2 wide and 20 high gets
    // left = right = 1 and is left out.
    if (left < right) spans.push_back({y, left, right});
  }
  return spans;
}

TRegion TRegion::RoundRect(const TRect& ARect, int AEllipseWidth, int AEllipseHeight) {
  TRegion result;
  for (const TRowSpan& s : RoundRectSpans(ARect, std::max(0, AEllipseWidth), std::max(0, AEllipseHeight)))
    result.AddBand(s.Y, s.Y + 1, TSpans{{s.L, s.R}});
  return result;
}

// Bands must arrive top to bottom without overlap, each with its spans sorted and apart. Joining
// equal touching bands gives a set of pixels one single list of rectangles, which the defaulted
// comparison of regions depends on.
void TRegion::AddBand(int ATop, int ABottom, const TSpans& ASpans) {
  if (ASpans.empty() || ATop >= ABottom) return;
  // Is the last band directly above with the same spans?
  if (!fRects.empty() && fRects.back().Bottom == ATop) {
    const int lastTop = fRects.back().Top;
    size_t first = fRects.size();
    while (first > 0 && fRects[first - 1].Top == lastTop) --first;
    if (fRects.size() - first == ASpans.size()) {
      bool same = true;
      for (size_t i = 0; i < ASpans.size() && same; ++i)
        same = fRects[first + i].Left == ASpans[i].L && fRects[first + i].Right == ASpans[i].R;
      if (same) {
        // The whole band grows together, so its rectangles keep a common top and bottom.
        for (size_t i = first; i < fRects.size(); ++i) fRects[i].Bottom = ABottom;
        return;
      }
    }
  }
  for (const TSpan& s : ASpans) fRects.push_back(TRect{s.L, ATop, s.R, ABottom});
}

// AFrom is a cursor that only moves forward, past bands ending at or above AY; a caller reusing it
// must ask for rows in ascending order.
TRegion::TSpans TRegion::SpansAt(int AY, size_t& AFrom) const {
  TSpans spans;
  while (AFrom < fRects.size() && fRects[AFrom].Bottom <= AY) ++AFrom;
  for (size_t i = AFrom; i < fRects.size() && fRects[i].Top <= AY; ++i)
    if (fRects[i].Bottom > AY) spans.push_back({fRects[i].Left, fRects[i].Right});
  return spans;
}

// Between two neighbouring edges, of rows or of columns, membership in either region cannot
// change, so one test decides each cell of the grid the edges form. For one row with [0, 10) and
// [5, 15) the columns are 0, 5, 10, 15: rcDiff gives [0, 5), rcXor gives [0, 5) and [10, 15).
TRegion TRegion::Combine(const TRegion& AOther, TRegionCombine AMode) const {
  std::vector<int> ys;
  for (const TRect& r : fRects) ys.insert(ys.end(), {r.Top, r.Bottom});
  for (const TRect& r : AOther.fRects) ys.insert(ys.end(), {r.Top, r.Bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  TRegion result;
  size_t fromA = 0, fromB = 0;
  std::vector<int> xs;
  TSpans spans;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int y = ys[i];
    const TSpans a = SpansAt(y, fromA);
    const TSpans b = AOther.SpansAt(y, fromB);
    xs.clear();
    for (const TSpan& s : a) xs.insert(xs.end(), {s.L, s.R});
    for (const TSpan& s : b) xs.insert(xs.end(), {s.L, s.R});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    spans.clear();
    // Both span lists and xs are sorted, so these indexes only advance and each row band takes a
    // single sweep.
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      const int x = xs[k];
      while (ia < a.size() && a[ia].R <= x) ++ia;
      while (ib < b.size() && b[ib].R <= x) ++ib;
      const bool inA = ia < a.size() && a[ia].L <= x;
      const bool inB = ib < b.size() && b[ib].L <= x;
      bool in = false;
      switch (AMode) {
        case TRegionCombine::rcAnd: in = inA && inB; break;
        case TRegionCombine::rcOr: in = inA || inB; break;
        case TRegionCombine::rcDiff: in = inA && !inB; break;
        case TRegionCombine::rcXor: in = inA != inB; break;
      }
      if (!in) continue;
      // Accepted cells that touch are joined, so rcOr in the example yields one span [0, 15) and
      // not three; AddBand needs such whole spans to recognise equal bands.
      if (!spans.empty() && spans.back().R == x)
        spans.back().R = xs[k + 1];
      else
        spans.push_back({x, xs[k + 1]});
    }
    result.AddBand(y, ys[i + 1], spans);
  }
  return result;
}

bool TRegion::Contains(int AX, int AY) const {
  for (const TRect& r : fRects) {
    // Tops never decrease along the list, so no later rectangle can hold the row.
    if (r.Top > AY) break;
    if (r.Contains(AX, AY)) return true;
  }
  return false;
}

TRect TRegion::Bounds() const {
  if (fRects.empty()) return TRect{};
  // The first rectangle already has the smallest top; the other three sides have to be searched
  // for.
  TRect b = fRects.front();
  for (const TRect& r : fRects) {
    b.Left = std::min(b.Left, r.Left);
    b.Right = std::max(b.Right, r.Right);
    b.Bottom = std::max(b.Bottom, r.Bottom);
  }
  return b;
}

void TRegion::Offset(int ADX, int ADY) {
  // One shift for every rectangle keeps their order and banding, so nothing is rebuilt.
  for (TRect& r : fRects) r = TRect{r.Left + ADX, r.Top + ADY, r.Right + ADX, r.Bottom + ADY};
}

}  // namespace nx_graphics

#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace nx_graphics {

TDefaultFontData& DefaultFontData() {
  static TDefaultFontData data;
  return data;
}

namespace {

// The classic light scheme, as TColor values ($00BBGGRR).
constexpr TColor kSysColors[COLOR_ENDCOLORS + 1] = {
    0xC8C8C8,  // scroll bar
    0x000000,  // background
    0xD1B499,  // active caption
    0xDBCDBF,  // inactive caption
    0xF0F0F0,  // menu
    0xFFFFFF,  // window
    0x646464,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0x000000,  // caption text
    0xB4B4B4,  // active border
    0xFCF7F4,  // inactive border
    0xABABAB,  // application work space
    0xD77800,  // highlight
    0xFFFFFF,  // highlight text
    0xF0F0F0,  // button face
    0xA0A0A0,  // button shadow
    0x6D6D6D,  // grey text
    0x000000,  // button text
    0x000000,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x696969,  // 3-D dark shadow
    0xE3E3E3,  // 3-D light
    0x000000,  // info text
    0xE1FFFF,  // info background
    0x000000,  // (no colour 25)
    0xCC6600,  // hot light
    0xEAD1B9,  // gradient active caption
    0xF2E4D7,  // gradient inactive caption
    0xFF9933,  // menu highlight
    0xF0F0F0,  // menu bar
};

std::atomic<int> gPixelsPerInch{kDesignPixelsPerInch};

}  // namespace

TColor GetSysColor(int AIndex) {
  if (AIndex < 0 || AIndex > COLOR_ENDCOLORS) return clBlack;
  return kSysColors[AIndex];
}

TColor ColorToRGB(TColor AColor) { return AColor < 0 ? GetSysColor(AColor & 0xFF) : AColor; }

TPixel ColorToPixel(TColor AColor) {
  return (static_cast<TPixel>(ColorToRGB(AColor)) & 0xFFFFFFu) | kOpaque;
}

TPixel BlendPixel(TPixel ADest, TPixel ASource, int AWeight) {
  if (AWeight <= 0) return ADest;
  const unsigned w = static_cast<unsigned>(std::min(AWeight, 255));
  const unsigned iw = 255 - w;
  TPixel result = ADest & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned s = (ASource >> shift) & 0xFF;
    const unsigned d = (ADest >> shift) & 0xFF;
    result |= ((s * w + d * iw + 127) / 255) << shift;
  }
  return result;
}

TRect IntersectRect(const TRect& A, const TRect& B) {
  TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
  if (r.IsEmpty()) return TRect{};
  return r;
}

int MulDiv(int A, int B, int C) {
  if (C == 0) return -1;
  const int64_t product = static_cast<int64_t>(A) * B;
  int64_t q = product / C;
  const int64_t rem = product % C;
  // Halves round away from zero.
  if (rem != 0 && 2 * std::llabs(rem) >= std::llabs(static_cast<int64_t>(C))) q += ((product < 0) != (C < 0)) ? -1 : 1;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}

int ScreenPixelsPerInch() { return gPixelsPerInch.load(std::memory_order_relaxed); }

void SetScreenPixelsPerInch(int APixelsPerInch) {
  if (APixelsPerInch <= 0) throw EArgumentOutOfRangeException(u"The screen resolution must be positive.");
  gPixelsPerInch.store(APixelsPerInch, std::memory_order_relaxed);
}

int ScaleForPixelsPerInch(int AValue, int APixelsPerInch) {
  return MulDiv(AValue, APixelsPerInch, kDesignPixelsPerInch);
}

int FontHeightFromSize(int ASize, int APixelsPerInch) { return -MulDiv(ASize, APixelsPerInch, 72); }

}  // namespace nx_graphics

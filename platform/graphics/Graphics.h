// The basic types of the widget platform's drawing: colours (TColor, $00BBGGRR, with the
// system-colour table), points, sizes and rectangles (right and bottom edges exclusive),
// pen, brush and font descriptions, the screen's resolution and the graphics exception.
#pragma once

#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <limits>
#include <cstdint>

namespace nx_graphics {

// ---- colours

// $00BBGGRR; a negative value ($FF0000nn) names system colour nn.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colour indexes (the classic table) and the colours that name them.
enum TSysColorIndex : int {
  COLOR_SCROLLBAR = 0, COLOR_BACKGROUND, COLOR_ACTIVECAPTION, COLOR_INACTIVECAPTION, COLOR_MENU,
  COLOR_WINDOW, COLOR_WINDOWFRAME, COLOR_MENUTEXT, COLOR_WINDOWTEXT, COLOR_CAPTIONTEXT,
  COLOR_ACTIVEBORDER, COLOR_INACTIVEBORDER, COLOR_APPWORKSPACE, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT,
  COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_GRAYTEXT, COLOR_BTNTEXT, COLOR_INACTIVECAPTIONTEXT,
  COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_INFOTEXT, COLOR_INFOBK,
  COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION, COLOR_MENUHILIGHT,
  COLOR_MENUBAR, COLOR_ENDCOLORS = COLOR_MENUBAR
};

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor SysColor(int AIndex) { return clSystemColor | AIndex; }
constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysColor(COLOR_MENU);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysColor(COLOR_INFOBK);
constexpr TColor clHotLight = SysColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SysColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SysColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SysColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SysColor(COLOR_MENUBAR);

// The colour of a system-colour index from the fixed table (the classic light scheme);
// an index outside the table gives black.
TColor GetSysColor(int AIndex);
// A system colour resolved through the table; any other value as it is.
TColor ColorToRGB(TColor AColor);

constexpr TColor RGB(int ARed, int AGreen, int ABlue) {
  return (ARed & 0xFF) | ((AGreen & 0xFF) << 8) | ((ABlue & 0xFF) << 16);
}
constexpr int GetRValue(TColor AColor) { return AColor & 0xFF; }
constexpr int GetGValue(TColor AColor) { return (AColor >> 8) & 0xFF; }
constexpr int GetBValue(TColor AColor) { return (AColor >> 16) & 0xFF; }

// A pixel of a surface: 32-bit RGBA, red in the lowest byte (bytes R, G, B, A in memory on
// this little-endian platform), alpha not premultiplied.
using TPixel = uint32_t;
constexpr TPixel kOpaque = 0xFF000000u;
// The pixel of a colour (resolved), fully opaque.
TPixel ColorToPixel(TColor AColor);
// The colour of a pixel; the alpha is dropped.
constexpr TColor PixelToColor(TPixel APixel) { return static_cast<TColor>(APixel & 0xFFFFFFu); }
constexpr int PixelAlpha(TPixel APixel) { return static_cast<int>(APixel >> 24); }
constexpr TPixel MakePixel(int ARed, int AGreen, int ABlue, int AAlpha = 255) {
  return static_cast<TPixel>((ARed & 0xFF) | ((AGreen & 0xFF) << 8) | ((ABlue & 0xFF) << 16)) |
         (static_cast<TPixel>(AAlpha & 0xFF) << 24);
}
// ADest moved AWeight/255 of the way toward ASource in each colour channel, rounded to
// the nearest; the alpha of ADest is kept. Weight 0 gives ADest, 255 gives ASource's colour.
TPixel BlendPixel(TPixel ADest, TPixel ASource, int AWeight);

// ---- geometry

struct TPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0, cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Geometry summed from values a program or a stored file may set (margins, gaps, row heights,
// counts times sizes) is worked out in 64 bits and held within a range before it goes back into
// the 32-bit plane: places within +-kMaxPlace, running sums along an axis within +-kMaxPixelSum,
// a window's or a surface's side within kMaxSurfaceSide.
constexpr int kMaxPlace = 1 << 24;
constexpr int kMaxPixelSum = 1 << 30;
constexpr int kMaxSurfaceSide = 32768;
constexpr int HeldWithin(int64_t AValue, int ALow, int AHigh) {
  return static_cast<int>(std::clamp<int64_t>(AValue, ALow, AHigh));
}
constexpr int HeldWithin(int64_t AValue, int ALimit) { return HeldWithin(AValue, -ALimit, ALimit); }
// A place of a rectangle that may span the whole 32-bit plane: beyond the plane it stops at its end.
constexpr int HeldWithinPlane(int64_t AValue) {
  return HeldWithin(AValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// Left and Top inclusive, Right and Bottom exclusive.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int AX, int AY) const { return AX >= Left && AX < Right && AY >= Top && AY < Bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int ALeft, int ATop, int ARight, int ABottom) { return TRect{ALeft, ATop, ARight, ABottom}; }
inline TRect Bounds(int ALeft, int ATop, int AWidth, int AHeight) {
  return TRect{ALeft, ATop, ALeft + AWidth, ATop + AHeight};
}
// The common part; an empty rectangle (0, 0, 0, 0) when there is none.
TRect IntersectRect(const TRect& A, const TRect& B);

// ---- resolution

// The resolution designs are made at.
constexpr int kDesignPixelsPerInch = 96;
// A x B / C rounded half away from zero, computed in 64 bits; -1 when C is 0 or the result
// does not fit 32 bits (the platform's MulDiv).
int MulDiv(int A, int B, int C);
// The headless screen's pixels per inch: 96 unless set (tests and the sample program set it).
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int APixelsPerInch);
// A design size (at 96 dpi) at APixelsPerInch, with MulDiv's rounding.
int ScaleForPixelsPerInch(int AValue, int APixelsPerInch);
// A font's pixel height from its point size: -MulDiv(size, dpi, 72) (negative: character
// height without the internal leading).
int FontHeightFromSize(int ASize, int APixelsPerInch);

// ---- pens, brushes, fonts

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psAlternate };
// The result of a pen or brush pixel from the pen colour P and the pixel D.
enum class TPenMode { pmCopy, pmNot, pmXor, pmNotXor, pmMask, pmMerge, pmNop };
enum class TBrushStyle { bsSolid, bsClear };
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  TPenMode Mode = TPenMode::pmCopy;
  friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

// The name and height every font starts with: the pinned face's name and -11 until a
// module sets its own at its load. Fonts made before the change keep what they have.
struct TDefaultFontData {
  String Name = u"DejaVu Sans";
  int Height = -11;
};
TDefaultFontData& DefaultFontData();

// The one face is the pinned DejaVu Sans (bold and oblique from its family); Name is kept
// for callers that show it. Height in pixels: negative for the character height (the
// framework's usual form), positive for the cell height.
struct TFont {
  String Name = DefaultFontData().Name;
  int Height = DefaultFontData().Height;
  TColor Color = clWindowText;
  unsigned Style = 0;  // TFontStyle bits
  // The turn of the text in tenths of a degree, counter-clockwise (900: the text runs
  // upward). Text is drawn in quarter turns: other angles take the nearest one.
  int Orientation = 0;
  friend bool operator==(const TFont&, const TFont&) = default;
};

// ---- errors

// A picture that cannot be read or written, a font that cannot be loaded, a surface of a
// size that cannot be made.
NX_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

}  // namespace nx_graphics

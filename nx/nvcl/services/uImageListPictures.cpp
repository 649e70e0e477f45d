#include "nx/nvcl/services/uImageListPictures.h"

#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "nx/nvcl/services/uImageListACe.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/RasterCanvas.h"

using namespace nx_graphics;

namespace {

constexpr TColor kGround = clFuchsia;

// A plain palette: blue, green, orange, red, purple, teal, slate, gold.
const TColor kColors[8] = {RGB(0x2B, 0x6C, 0xB0), RGB(0x2F, 0x85, 0x5A), RGB(0xDD, 0x6B, 0x20), RGB(0xC5, 0x30, 0x30),
                           RGB(0x6B, 0x46, 0xC1), RGB(0x2C, 0x7A, 0x7B), RGB(0x4A, 0x55, 0x68), RGB(0xB7, 0x79, 0x1F)};

enum TShape {
  shCircle, shSquare, shTriangle, shDiamond, shPlus, shCross, shArrowRight, shArrowLeft, shArrowUp, shArrowDown,
  shCheck, shPage, shFolder, shStar, shRing, shBars, shMinus, shMagnifier, shCount
};

struct TBox {
  int X, Y, W, H;
  int Cx() const { return X + W / 2; }
  int Cy() const { return Y + H / 2; }
};

void Solid(TCanvas& C, TColor AColor) {
  C.Pen.Color = AColor;
  C.Pen.Width = 1;
  C.Pen.Style = TPenStyle::psSolid;
  C.Brush.Color = AColor;
  C.Brush.Style = TBrushStyle::bsSolid;
}

// A square area of side S centred in the box.
TBox Inner(const TBox& B, int AMargin) {
  const int s = std::max(std::min(B.W, B.H) - 2 * AMargin, 3);
  return TBox{B.X + (B.W - s) / 2, B.Y + (B.H - s) / 2, s, s};
}

void Line(TCanvas& C, int AX1, int AY1, int AX2, int AY2, int AWidth) {
  C.Pen.Width = AWidth;
  C.MoveTo(AX1, AY1);
  C.LineTo(AX2, AY2);
  C.Pen.Width = 1;
}

void DrawShape(TCanvas& C, TShape AShape, const TBox& ABox, TColor AColor) {
  const TBox b = Inner(ABox, std::max(1, std::min(ABox.W, ABox.H) / 8));
  const int r = b.X + b.W, d = b.Y + b.H, cx = b.Cx(), cy = b.Cy();
  const int t = std::max(1, b.W / 6);  // stroke
  Solid(C, AColor);
  switch (AShape) {
    case shCircle: C.Ellipse(Rect(b.X, b.Y, r, d)); break;
    case shSquare: C.Rectangle(Rect(b.X + 1, b.Y + 1, r - 1, d - 1)); break;
    case shTriangle: C.Polygon({{cx, b.Y}, {r - 1, d - 1}, {b.X, d - 1}}); break;
    case shDiamond: C.Polygon({{cx, b.Y}, {r - 1, cy}, {cx, d - 1}, {b.X, cy}}); break;
    case shPlus:
      C.FillRect(Rect(cx - t / 2 - 1, b.Y, cx + (t + 1) / 2 + 1, d));
      C.FillRect(Rect(b.X, cy - t / 2 - 1, r, cy + (t + 1) / 2 + 1));
      break;
    case shMinus: C.FillRect(Rect(b.X, cy - t / 2 - 1, r, cy + (t + 1) / 2 + 1)); break;
    case shCross:
      Line(C, b.X + 1, b.Y + 1, r - 1, d - 1, t + 1);
      Line(C, r - 1, b.Y + 1, b.X + 1, d - 1, t + 1);
      break;
    case shArrowRight: C.Polygon({{b.X, b.Y + b.H / 4}, {cx, b.Y + b.H / 4}, {cx, b.Y}, {r - 1, cy}, {cx, d - 1}, {cx, d - 1 - b.H / 4}, {b.X, d - 1 - b.H / 4}}); break;
    case shArrowLeft: C.Polygon({{r - 1, b.Y + b.H / 4}, {cx, b.Y + b.H / 4}, {cx, b.Y}, {b.X, cy}, {cx, d - 1}, {cx, d - 1 - b.H / 4}, {r - 1, d - 1 - b.H / 4}}); break;
    case shArrowUp: C.Polygon({{b.X + b.W / 4, d - 1}, {b.X + b.W / 4, cy}, {b.X, cy}, {cx, b.Y}, {r - 1, cy}, {r - 1 - b.W / 4, cy}, {r - 1 - b.W / 4, d - 1}}); break;
    case shArrowDown: C.Polygon({{b.X + b.W / 4, b.Y}, {b.X + b.W / 4, cy}, {b.X, cy}, {cx, d - 1}, {r - 1, cy}, {r - 1 - b.W / 4, cy}, {r - 1 - b.W / 4, b.Y}}); break;
    case shCheck:
      Line(C, b.X + 1, cy, b.X + b.W / 3, d - 2, t + 1);
      Line(C, b.X + b.W / 3, d - 2, r - 1, b.Y + 1, t + 1);
      break;
    case shPage: {
      const int fold = std::max(2, b.W / 3);
      Solid(C, clWhite);
      C.Pen.Color = AColor;
      C.Polygon({{b.X + 1, b.Y}, {r - 1 - fold, b.Y}, {r - 1, b.Y + fold}, {r - 1, d - 1}, {b.X + 1, d - 1}});
      for (int y = b.Y + fold + 1; y < d - 2; y += std::max(2, b.H / 5)) {
        C.Brush.Color = AColor;
        C.FillRect(Rect(b.X + 3, y, r - 3, y + 1));
      }
      break;
    }
    case shFolder:
      C.Rectangle(Rect(b.X, b.Y + b.H / 5, cx, b.Y + b.H / 5 + 3));
      C.Rectangle(Rect(b.X, b.Y + b.H / 5 + 2, r, d - 1));
      break;
    case shStar: {
      std::vector<TPoint> p;
      const double R = b.W / 2.0, r2 = R * 0.45;
      for (int i = 0; i < 10; ++i) {
        const double a = -3.14159265 / 2 + i * 3.14159265 / 5, rr = i % 2 ? r2 : R;
        p.push_back({cx + static_cast<int>(rr * std::cos(a)), cy + static_cast<int>(rr * std::sin(a))});
      }
      C.Polygon(p);
      break;
    }
    case shRing:
      C.Ellipse(Rect(b.X, b.Y, r, d));
      Solid(C, kGround);
      C.Ellipse(Rect(b.X + t + 1, b.Y + t + 1, r - t - 1, d - t - 1));
      break;
    case shBars:
      for (int i = 0; i < 3; ++i) {
        const int y = b.Y + 1 + i * b.H / 3;
        C.FillRect(Rect(b.X, y, r, y + std::max(1, b.H / 6)));
      }
      break;
    case shMagnifier: {
      const int s = b.W * 2 / 3;
      C.Ellipse(Rect(b.X, b.Y, b.X + s, b.Y + s));
      Solid(C, kGround);
      C.Ellipse(Rect(b.X + t + 1, b.Y + t + 1, b.X + s - t - 1, b.Y + s - t - 1));
      Solid(C, AColor);
      Line(C, b.X + s - 1, b.Y + s - 1, r - 1, d - 1, t + 1);
      break;
    }
    default: break;
  }
}

// Text centred in the box, in the colour given (bold).
void CentredText(TCanvas& C, const TBox& B, const String& AText, TColor AColor, int AHeight) {
  C.Font.Height = -AHeight;
  C.Font.Style = fsBold;
  C.Font.Color = AColor;
  C.Brush.Style = TBrushStyle::bsClear;
  const TSize size = C.TextExtent(AText);
  C.TextOut(B.X + (B.W - size.cx) / 2, B.Y + (B.H - size.cy) / 2, AText);
  C.Brush.Style = TBrushStyle::bsSolid;
}

// The six message-box images: error, warning, question, information, exclamation, stop.
void DrawMessageIcon(TCanvas& C, int AType, const TBox& ABox) {
  const TBox b = Inner(ABox, 1);
  const int r = b.X + b.W, d = b.Y + b.H, cx = b.Cx();
  const int text = b.H * 2 / 3;
  switch (AType) {
    case 0:  // error: a red disc with a white cross
      Solid(C, RGB(0xD0, 0x2A, 0x2A));
      C.Ellipse(Rect(b.X, b.Y, r, d));
      Solid(C, clWhite);
      Line(C, b.X + b.W * 3 / 10, b.Y + b.H * 3 / 10, r - 1 - b.W * 3 / 10, d - 1 - b.H * 3 / 10, std::max(2, b.W / 9));
      Line(C, r - 1 - b.W * 3 / 10, b.Y + b.H * 3 / 10, b.X + b.W * 3 / 10, d - 1 - b.H * 3 / 10, std::max(2, b.W / 9));
      break;
    case 1:  // warning: a yellow triangle with a black exclamation mark
    case 4: {  // exclamation: the same mark on an amber disc
      if (AType == 1) {
        Solid(C, RGB(0x70, 0x55, 0x00));
        C.Polygon({{cx, b.Y}, {r - 1, d - 1}, {b.X, d - 1}});
        Solid(C, RGB(0xF6, 0xC3, 0x2B));
        C.Polygon({{cx, b.Y + 2}, {r - 3, d - 2}, {b.X + 2, d - 2}});
        CentredText(C, TBox{b.X, b.Y + b.H / 5, b.W, b.H * 4 / 5}, u"!", clBlack, text);
      } else {
        Solid(C, RGB(0xE8, 0x8B, 0x00));
        C.Ellipse(Rect(b.X, b.Y, r, d));
        CentredText(C, b, u"!", clWhite, text);
      }
      break;
    }
    case 2:  // question: a blue disc with a white question mark
    case 3:  // information: a blue disc with a white i
      Solid(C, AType == 2 ? RGB(0x1E, 0x64, 0xC8) : RGB(0x1A, 0x7F, 0xB5));
      C.Ellipse(Rect(b.X, b.Y, r, d));
      CentredText(C, b, AType == 2 ? u"?" : u"i", clWhite, text);
      break;
    default: {  // stop: a red octagon with a white bar
      const int e = b.W * 3 / 10;
      Solid(C, RGB(0xB0, 0x1E, 0x1E));
      C.Polygon({{b.X + e, b.Y}, {r - 1 - e, b.Y}, {r - 1, b.Y + e}, {r - 1, d - 1 - e}, {r - 1 - e, d - 1},
                 {b.X + e, d - 1}, {b.X, d - 1 - e}, {b.X, b.Y + e}});
      Solid(C, clWhite);
      C.FillRect(Rect(b.X + b.W / 5, b.Cy() - std::max(1, b.H / 10), r - b.W / 5, b.Cy() + std::max(2, b.H / 10)));
      break;
    }
  }
}

// The data navigator's pictures ("DBNavigatorImages2020"), each the image of the button that
// shows it: 0 previous (a triangle to the left), 1 next (to the right), 2 first (a bar and a
// triangle to the left), 3 last (a triangle to the right and a bar), 4 find (a magnifier),
// 5 up and 6 down (arrows).
void DrawNavigatorGlyph(TCanvas& C, int AIndex, const TBox& ABox, TColor AColor) {
  if (AIndex == 4) {
    DrawShape(C, shMagnifier, ABox, AColor);
    return;
  }
  if (AIndex >= 5) {
    DrawShape(C, AIndex == 5 ? shArrowUp : shArrowDown, ABox, AColor);
    return;
  }
  const TBox b = Inner(ABox, std::max(2, std::min(ABox.W, ABox.H) / 5));
  const int r = b.X + b.W - 1, d = b.Y + b.H - 1, cy = b.Cy();
  const int bar = std::max(2, b.W / 6);
  const bool left = AIndex == 0 || AIndex == 2;
  const bool edge = AIndex >= 2;
  // The triangle takes the box less the bar and a gap beside it.
  const int tx1 = edge && left ? b.X + bar + 1 : b.X, tx2 = edge && !left ? r - bar - 1 : r;
  Solid(C, AColor);
  if (left)
    C.Polygon({{tx1, cy}, {tx2, b.Y}, {tx2, d}});
  else
    C.Polygon({{tx2, cy}, {tx1, b.Y}, {tx1, d}});
  if (edge) C.FillRect(left ? Rect(b.X, b.Y, b.X + bar, d + 1) : Rect(r - bar + 1, b.Y, r + 1, d + 1));
}

// Two overlapping sheets: the copy glyph.
void DrawCopyGlyph(TCanvas& C, const TBox& ABox, TColor AColor) {
  const TBox b = Inner(ABox, 2);
  const int w = b.W * 2 / 3, h = b.H * 3 / 4;
  for (int i = 0; i < 2; ++i) {
    const int x = b.X + (i ? b.W - w : 0), y = b.Y + (i ? b.H - h : 0);
    Solid(C, clWhite);
    C.Pen.Color = AColor;
    C.Rectangle(Rect(x, y, x + w, y + h));
    C.Brush.Color = AColor;
    for (int ly = y + 3; ly < y + h - 2; ly += 3) C.FillRect(Rect(x + 2, ly, x + w - 2, ly + 1));
  }
}

// Every non-ground pixel of the area turned to a light grey of its brightness.
void Grey(TSurface& S, const TBox& B) {
  for (int y = B.Y; y < B.Y + B.H && y < S.Height(); ++y)
    for (int x = B.X; x < B.X + B.W && x < S.Width(); ++x) {
      const TPixel p = S.Row(y)[x];
      if ((p & 0xFFFFFFu) == (ColorToPixel(kGround) & 0xFFFFFFu)) continue;
      const int lum = (GetRValue(PixelToColor(p)) * 30 + GetGValue(PixelToColor(p)) * 59 +
                       GetBValue(PixelToColor(p)) * 11) / 100;
      const int g = 150 + lum * 80 / 255;
      S.Row(y)[x] = MakePixel(g, g, g);
    }
}

// The pictures of the buttons inside edits and combo boxes ("ComponentImages"): images 0 to
// 5 the drop-down arrow, a downward triangle seven pixels wide, and 30 to 35 the browse
// button's three dots; each pair in the state's colour (0/1 and 30/31 disabled, 2/3 and
// 32/33 normal, 4/5 and 34/35 hot), both images of a pair alike.
bool IsEditButtonImage(const String& AList, int AIndex) {
  return SameText(AList, u"ComponentImages") && (AIndex < 6 || (AIndex >= 30 && AIndex < 36));
}

void DrawEditButtonImage(TCanvas& C, int AIndex, const TBox& ABox) {
  static const TColor kState[3] = {RGB(0xA0, 0xA8, 0xB4), RGB(0x4A, 0x55, 0x68), RGB(0x2B, 0x6C, 0xB0)};
  Solid(C, kState[(AIndex % 6) / 2]);
  const int cx = ABox.X + ABox.W / 2;
  if (AIndex < 6) {
    const int top = ABox.Y + (ABox.H - 4) / 2;
    for (int k = 0; k < 4; ++k) C.FillRect(Rect(cx - 3 + k, top + k, cx + 4 - k, top + k + 1));
    return;
  }
  const int left = cx - 5, top = ABox.Y + ABox.H * 2 / 3 - 1;
  for (int k = 0; k < 3; ++k) C.FillRect(Rect(left + 4 * k, top, left + 4 * k + 2, top + 2));
}

// The glyphs of the themed pop-up menu items ("PopupMenuImages", 25 x 25 each, one glyph an
// image): 0 to 3 the sub-menu arrow, 4 to 7 the check mark, 8 to 11 the radio mark; within
// each four the normal (0), disabled (1), selected (2) and selected disabled (3) look.
bool IsPopupMenuImage(const String& AList) { return SameText(AList, u"PopupMenuImages"); }

void DrawPopupMenuImage(TCanvas& C, int AIndex, const TBox& ABox) {
  static const TColor kLook[4] = {RGB(0x2D, 0x37, 0x48), RGB(0xA0, 0xA8, 0xB4), RGB(0x1A, 0x4F, 0x8B),
                                  RGB(0x8C, 0x9A, 0xAE)};
  Solid(C, kLook[AIndex % 4]);
  const int cx = ABox.Cx(), cy = ABox.Cy();
  switch ((AIndex / 4) % 3) {
    case 0:  // a triangle pointing right, four pixels deep and seven high
      for (int k = 0; k < 4; ++k) C.FillRect(Rect(cx - 2 + k, cy - 3 + k, cx - 1 + k, cy + 4 - k));
      break;
    case 1:  // a tick: a short stroke down to the right, a long one up to the right
      for (int k = 0; k < 3; ++k) C.FillRect(Rect(cx - 4 + k, cy + k - 1, cx - 3 + k, cy + k + 1));
      for (int k = 0; k < 6; ++k) C.FillRect(Rect(cx - 1 + k, cy + 1 - k, cx + k, cy + 3 - k));
      break;
    default:  // a dot
      C.Ellipse(Rect(cx - 3, cy - 3, cx + 4, cy + 4));
      break;
  }
}

unsigned NameHash(const String& AName) {
  unsigned h = 0;
  for (char16_t c : AName) h = h * 31 + static_cast<unsigned>(c | 0x20);
  return h;
}

TColor Shade(TColor AColor, int APercent) {
  return RGB(GetRValue(AColor) * APercent / 100, GetGValue(AColor) * APercent / 100, GetBValue(AColor) * APercent / 100);
}

bool SameName(const String& A, const char16_t* B) { return SameText(A, B); }

// One image (all its glyphs) of list ARow.
void DrawImage(TSurface& S, TCanvas& C, const TNxImageListTableRow& ARow, int AIndex, int AColorSet) {
  const String name = ARow.Name;
  const int glyphW = ARow.Width / ARow.Glyphs;
  const int top = 0, h = std::min(ARow.Height, ARow.BitmapHeight);
  const bool colours = SameName(name, u"ConnectionColors") || SameName(name, u"AgendaTileColors") ||
                       SameName(name, u"AgendaPopupColors") || SameName(name, u"AgendaPopupSelColors");
  static const TColor kSwatches[11] = {RGB(0x2B, 0x6C, 0xB0), RGB(0x2F, 0x85, 0x5A), RGB(0xDD, 0x6B, 0x20),
                                       RGB(0xC5, 0x30, 0x30), RGB(0x6B, 0x46, 0xC1), RGB(0x2C, 0x7A, 0x7B),
                                       RGB(0x71, 0x80, 0x96), RGB(0xD6, 0x9E, 0x2E), RGB(0xD5, 0x3F, 0x8C),
                                       RGB(0x38, 0xA1, 0x69), RGB(0x1A, 0x20, 0x2C)};
  const unsigned hash = NameHash(name);
  const TColor colour = kColors[(hash + static_cast<unsigned>(AIndex) / shCount) % 8];
  const TShape shape = static_cast<TShape>((hash / 8 + static_cast<unsigned>(AIndex)) % shCount);
  if (IsPopupMenuImage(name)) {
    DrawPopupMenuImage(C, AIndex, TBox{AIndex * ARow.Width, top, ARow.Width, h});
    return;
  }
  for (int g = 0; g < ARow.Glyphs; ++g) {
    const TBox box{AIndex * ARow.Width + g * glyphW, top, glyphW, h};
    if (g == 3) {  // down: a light plate behind the glyph
      Solid(C, RGB(0xDD, 0xE6, 0xF0));
      C.Pen.Color = RGB(0x9A, 0xAC, 0xC0);
      C.Rectangle(Rect(box.X, box.Y, box.X + box.W, box.Y + box.H));
    }
    const TBox at = g == 2 ? TBox{box.X + 1, box.Y + 1, box.W - 1, box.H - 1} : box;
    const TColor c = g == 2 ? Shade(colour, 70) : colour;
    if (SameName(name, u"MessageBoxTypeImages") || SameName(name, u"MessageBoxTypeImagesSmall")) {
      DrawMessageIcon(C, AIndex, at);
    } else if (SameName(name, u"ExclamationTriangle")) {
      DrawMessageIcon(C, 1, at);
    } else if (IsEditButtonImage(name, AIndex)) {
      DrawEditButtonImage(C, AIndex, at);
    } else if (SameName(name, u"ButtonImages") && AIndex == 27) {
      DrawCopyGlyph(C, at, c);
    } else if (SameName(name, u"DBNavigatorImages2020") && AIndex <= 6) {
      // One colour for the navigator's moves (the blue of the palette).
      DrawNavigatorGlyph(C, AIndex, at, g == 2 ? Shade(kColors[0], 70) : kColors[0]);
    } else if (colours) {
      const int m = std::max(2, std::min(at.W, at.H) / 6);
      Solid(C, kSwatches[AIndex % 11]);
      C.RoundRect(Rect(at.X + m, at.Y + m, at.X + at.W - m, at.Y + at.H - m), 4, 4);
      if (SameName(name, u"AgendaPopupSelColors")) {
        C.Brush.Color = clBlack;
        C.FrameRect(Rect(at.X + 1, at.Y + 1, at.X + at.W - 1, at.Y + at.H - 1));
      }
    } else if (SameName(name, u"GridIndicators")) {
      // The row indicators: a plain mark in the colour set's colour.
      DrawShape(C, static_cast<TShape>(AIndex % shCount), at, AColorSet == 1 ? RGB(0xF0, 0x8C, 0x1A) : RGB(0x20, 0x20, 0x20));
    } else {
      DrawShape(C, shape, at, c);
    }
    if (g == 1) Grey(S, box);
  }
}

TSurface PaintStrip(const TNxImageListTableRow& ARow, int AColorSet) {
  TSurface strip(ARow.BitmapWidth, ARow.BitmapHeight, ColorToPixel(kGround));
  TRasterCanvas canvas(strip);
  const int images = ARow.BitmapWidth / ARow.Width;
  for (int i = 0; i < images; ++i) {
    canvas.SaveClip();
    canvas.IntersectClipRect(Rect(i * ARow.Width, 0, (i + 1) * ARow.Width, ARow.BitmapHeight));
    DrawImage(strip, canvas, ARow, i, AColorSet);
    canvas.RestoreClip();
  }
  return strip;
}

// The sixteen colours of a 4-bit palette; with a 6 x 6 x 6 cube after them, the colours of
// an 8-bit one.
std::vector<TColor> FixedPalette(int ABits) {
  std::vector<TColor> palette = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                                 clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};
  if (ABits == 8)
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) palette.push_back(RGB(r * 51, g * 51, b * 51));
  return palette;
}

// A strip of a palette bitmap keeps at most 2^ABits colours: when it has more, each pixel
// takes the nearest colour of the fixed palette.
void ReduceToPalette(TSurface& AStrip, int ABits) {
  std::set<TPixel> colours(AStrip.Pixels().begin(), AStrip.Pixels().end());
  if (colours.size() <= (size_t{1} << ABits)) return;
  const std::vector<TColor> palette = FixedPalette(ABits);
  std::map<TPixel, TPixel> nearest;
  for (TPixel& p : AStrip.Pixels()) {
    auto [it, added] = nearest.try_emplace(p, p);
    if (added) {
      const TColor c = PixelToColor(p);
      int best = INT_MAX;
      for (TColor q : palette) {
        const int dr = GetRValue(c) - GetRValue(q), dg = GetGValue(c) - GetGValue(q), db = GetBValue(c) - GetBValue(q);
        const int d = dr * dr + dg * dg + db * db;
        if (d < best) best = d, it->second = ColorToPixel(q);
      }
    }
    p = it->second;
  }
}

const TNxImageListTableRow* FindRow(const String& AResourceName, int& AColorSet) {
  AColorSet = 0;
  for (const TNxImageListTableRow& row : ImageListTable()) {
    if (SameText(row.ResourceName, AResourceName)) return &row;
    if (SameText(String(row.ResourceName) + u"_1", AResourceName) && SameText(row.Name, u"GridIndicators")) {
      AColorSet = 1;
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

TSurface PaintImageListStrip(const String& AResourceName) {
  int colorSet = 0;
  const TNxImageListTableRow* row = FindRow(AResourceName, colorSet);
  if (!row) throw EResNotFound(Exception::SafeFormat(u"Resource %s not found", {AResourceName}));
  TSurface strip = PaintStrip(*row, colorSet);
  if (row->BitsPerPixel <= 8) ReduceToPalette(strip, row->BitsPerPixel);
  return strip;
}

void RegisterImageListPictures() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TNxImageListTableRow& row : ImageListTable()) {
      const String name = row.ResourceName;
      RegisterBitmapResource(name, [name] { return PaintImageListStrip(name); });
    }
    RegisterBitmapResource(u"GRIDINDICATORS_1", [] { return PaintImageListStrip(u"GRIDINDICATORS_1"); });
  });
}

uintptr_t ImageListPicturesInstance() {
  static const int anchor = 0;
  return reinterpret_cast<uintptr_t>(&anchor);
}

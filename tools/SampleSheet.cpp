/*
 * Draws a fixed sheet of drawing samples, four columns by three rows, that exercises the canvas:
 * shapes and pens, gradients, edges, XOR, clipping, text, image lists and alpha. Each sample takes
 * its area from Cell, draws within it and ends with Caption. The canvas state carries over from
 * one sample to the next: Caption leaves a default font and a solid brush, which the next sample
 * counts on, while pen and brush colour stay as last set.
 */
#include "tools/SampleSheet.h"

#include "platform/graphics/ImageList.h"

namespace nx_graphics {

namespace {

constexpr int kCell = kSampleSheetWidth / 4;

// A caption under each sample.
void Caption(TCanvas& C, int ACol, int ARow, const String& AText) {
  // A clear brush keeps the text from painting its own background; the solid style is put back at
  // the end because the fills of the next sample need it.
  C.Brush.Style = TBrushStyle::bsClear;
  C.Font = TFont{};
  TRect r = Bounds(ACol * kCell, ARow * kCell + 128, kCell, 24);
  C.DrawText(AText, r, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  C.Brush.Style = TBrushStyle::bsSolid;
}

// The sample covers y from 12 to 124 of its cell, which leaves 4 pixels above the caption at 128.
TRect Cell(int ACol, int ARow) { return Bounds(ACol * kCell + 16, ARow * kCell + 12, kCell - 32, 112); }

}  // namespace

void DrawSampleSheet(TCanvas& C) {
  C.Brush.Color = clBtnFace;
  C.FillRect(Rect(0, 0, 4 * kCell, 3 * kCell));

  // Row 0: rectangles, round rectangles and ellipses, lines and pens, polygons.
  TRect r = Cell(0, 0);
  C.Pen = TPen{clNavy, 1};
  C.Brush.Color = clWhite;
  C.Rectangle(r);
  // Changes the width alone; the navy colour of the first rectangle stays.
  C.Pen.Width = 3;
  C.Brush.Color = clYellow;
  C.Rectangle(Rect(r.Left + 20, r.Top + 20, r.Right - 20, r.Bottom - 20));
  Caption(C, 0, 0, u"Rectangle, pero 1 a 3");

  r = Cell(1, 0);
  C.Pen = TPen{clMaroon, 2};
  C.Brush.Color = clAqua;
  C.RoundRect(r, 24, 24);
  C.Pen = TPen{clGreen, 1};
  C.Brush.Color = clLime;
  C.Ellipse(Rect(r.Left + 24, r.Top + 16, r.Right - 24, r.Bottom - 16));
  Caption(C, 1, 0, u"RoundRect, Ellipse");

  r = Cell(2, 0);
  const TPenStyle styles[] = {TPenStyle::psSolid, TPenStyle::psDash, TPenStyle::psDot, TPenStyle::psDashDot,
                              TPenStyle::psDashDotDot, TPenStyle::psAlternate};
  // The six lines lie at 4 to 54 below the top, clear of the wide red line, which climbs from 108
  // to 66.
  for (int i = 0; i < 6; ++i) {
    C.Pen = TPen{clBlack, 1, styles[i]};
    C.MoveTo(r.Left, r.Top + 4 + i * 10);
    C.LineTo(r.Right, r.Top + 4 + i * 10);
  }
  C.Pen = TPen{clRed, 4};
  C.MoveTo(r.Left + 4, r.Bottom - 4);
  C.LineTo(r.Right - 4, r.Top + 66);
  Caption(C, 2, 0, u"Pens: dash, dot, wide");

  r = Cell(3, 0);
  C.Pen = TPen{clPurple, 1};
  C.Brush.Color = clFuchsia;
  const int cx = (r.Left + r.Right) / 2;
  // The five points are visited in star order, so the edges cross. The middle is enclosed twice
  // and stays unfilled under the even-odd rule.
  C.Polygon({{cx, r.Top}, {r.Right, r.Top + 80}, {r.Left, r.Top + 30}, {r.Right, r.Top + 30}, {r.Left, r.Top + 80}});
  Caption(C, 3, 0, u"Polygon (even-odd)");

  // Row 1: gradient, edges and focus, XOR, clip with a region.
  r = Cell(0, 1);
  C.GradientFill(Rect(r.Left, r.Top, r.Right, r.Top + 50), clNavy, clAqua, TGradientDirection::gdHorizontal);
  C.GradientFill(Rect(r.Left, r.Top + 60, r.Right, r.Bottom), clWhite, clMaroon, TGradientDirection::gdVertical);
  Caption(C, 0, 1, u"GradientFill");

  r = Cell(1, 1);
  TRect e = Rect(r.Left, r.Top, r.Left + 56, r.Top + 40);
  C.DrawEdge(e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  e = Rect(r.Left + 64, r.Top, r.Right, r.Top + 40);
  C.DrawEdge(e, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  e = Rect(r.Left, r.Top + 50, r.Right, r.Top + 80);
  C.DrawEdge(e, EDGE_ETCHED, BF_RECT);
  C.DrawFocusRect(Rect(r.Left + 4, r.Top + 54, r.Right - 4, r.Top + 76));
  Caption(C, 1, 1, u"DrawEdge, DrawFocusRect");

  r = Cell(2, 1);
  C.Brush.Color = clBlue;
  C.FillRect(Rect(r.Left, r.Top, r.Left + 64, r.Bottom));
  // Half of the overlap test lies on blue: white XOR blue gives yellow. This pen stays selected
  // until the last sample sets its own, so a pen-drawn shape added in between must set a pen
  // first.
  C.Pen = TPen{clWhite, 1, TPenStyle::psSolid, TPenMode::pmXor};
  C.Brush.Color = clWhite;
  C.Rectangle(Rect(r.Left + 32, r.Top + 16, r.Right, r.Bottom - 16));
  Caption(C, 2, 1, u"XOR");

  r = Cell(3, 1);
  C.SaveClip();
  // The sample's area less an inner rectangle: a frame 32 pixels wide at the sides and 28 at top
  // and bottom.
  TRegion clip = TRegion(r).Combine(TRegion(Rect(r.Left + 32, r.Top + 28, r.Right - 32, r.Bottom - 28)),
                                    TRegionCombine::rcDiff);
  C.IntersectClipRegion(clip);
  C.GradientFill(r, clRed, clYellow, TGradientDirection::gdVertical);
  // Must come before the caption, which lies outside the region and would be clipped away together
  // with the samples after it.
  C.RestoreClip();
  Caption(C, 3, 1, u"Clip region");

  // Row 2: text, pictures.
  r = Cell(0, 2);
  C.Brush.Color = clWindow;
  C.FillRect(r);
  C.Font = TFont{};
  C.Font.Color = clWindowText;
  C.Brush.Style = TBrushStyle::bsClear;
  TRect t = r;
  C.DrawText(u"Príkaz na úhradu: zalomenie riadkov podľa šírky obdĺžnika.", t, DT_WORDBREAK);
  C.Brush.Style = TBrushStyle::bsSolid;
  Caption(C, 0, 2, u"DrawText WORDBREAK");

  r = Cell(1, 2);
  C.Font = TFont{};
  C.Font.Style = fsBold;
  C.Font.Height = -16;
  C.Font.Color = clNavy;
  // The brush is still solid here, so the two TextOut calls run with clInfoBk as background; it is
  // cleared further down for the DrawText calls.
  C.Brush.Color = clInfoBk;
  C.TextOut(r.Left, r.Top, u"Tučné 16");
  C.Font = TFont{};
  C.Font.Style = fsItalic | fsUnderline;
  C.TextOut(r.Left, r.Top + 30, u"Šikmé, podčiarknuté");
  C.Font = TFont{};
  C.Brush.Style = TBrushStyle::bsClear;
  t = Rect(r.Left, r.Top + 60, r.Right, r.Top + 80);
  C.DrawText(u"Veľmi dlhý text, ktorý sa nezmestí", t, DT_SINGLELINE | DT_END_ELLIPSIS);
  t = Rect(r.Left, r.Top + 84, r.Right, r.Bottom);
  // Without DT_NOPREFIX the "&" is not shown but underlines the letter after it.
  C.DrawText(u"&Súbor", t, DT_SINGLELINE);
  C.Brush.Style = TBrushStyle::bsSolid;
  Caption(C, 1, 2, u"Fonts, ellipsis, prefix");

  r = Cell(2, 2);
  TSurface strip(32, 16, ColorToPixel(clFuchsia));
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 14; ++x) {
      // The left half gets diagonal bands two pixels wide, the right half a red cross from its two
      // diagonals. Both leave a margin of 2 pixels in fuchsia.
      strip.SetPixel(x, y, ColorToPixel((x + y) % 4 < 2 ? clGreen : clLime));
      strip.SetPixel(16 + x, y, ColorToPixel(x == y || x + y == 15 ? clRed : clFuchsia));
    }
  TImageList images(16, 16);
  // The strip is 32 pixels wide and the images are 16, hence the indexes 0 and 1 below.
  images.AddMasked(strip);
  C.Brush.Color = clGray;
  C.FillRect(Rect(r.Left, r.Top, r.Right, r.Top + 40));
  images.Draw(C, r.Left + 8, r.Top + 12, 0);
  images.Draw(C, r.Left + 32, r.Top + 12, 1);
  // Enlarges 16 by 16 to 64 by 40, so the factors differ: 4 across and 2.5 down.
  C.StretchDraw(Rect(r.Left + 56, r.Top, r.Left + 120, r.Top + 40), images.Image(0), Rect(0, 0, 16, 16));
  TSurface glass(16, 16, MakePixel(255, 255, 255, 255));
  C.Brush.Color = clNavy;
  C.FillRect(Rect(r.Left, r.Top + 56, r.Right, r.Bottom));
  // Four white squares, 24 wide and 4 apart, with alpha 63, 127, 191 and 255, so the last one is
  // opaque.
  for (int i = 0; i < 4; ++i)
    C.AlphaDraw(Rect(r.Left + 8 + i * 28, r.Top + 64, r.Left + 32 + i * 28, r.Top + 96), glass, glass.BoundsRect(),
                64 * i + 63, false);
  Caption(C, 2, 2, u"Image list, stretch, alpha");

  r = Cell(3, 2);
  C.Brush.Color = clWhite;
  C.FillRect(r);
  for (int i = 0; i <= 10; ++i) {
    C.Pen = TPen{RGB(i * 25, 0, 255 - i * 25), 1};
    C.MoveTo(r.Left, r.Bottom - 1);
    // Multiplying before dividing keeps rounding errors from adding up, and the last line ends
    // exactly at r.Right. The colour runs from pure blue at i = 0 to (250, 0, 5) at i = 10.
    C.LineTo(r.Left + i * r.Width() / 10, r.Top);
  }
  Caption(C, 3, 2, u"LineTo fan");
}

}  // namespace nx_graphics

// The mirroring canvas: a drawing made through it equals the same drawing made directly and
// flipped, except that texts and pictures keep their reading direction.
#include "platform/graphics/FrameControls.h"
#include "platform/graphics/MirrorCanvas.h"
#include "tests/platform/graphics/GraphicsTestHelpers.h"

namespace mirror_canvas_test {

using namespace graphics_test;

// Shapes without text: lines (a slope of 1, whose pixels do not depend on the drawing
// direction), rectangles, a region, a gradient.
void Shapes(TCanvas& C) {
  // Each shape sits off the centre line of the 32-pixel width, so a shape drawn without mirroring
  // would show up as differing pixels.
  C.Brush = TBrush{clRed, TBrushStyle::bsSolid};
  C.FillRect(Rect(2, 3, 9, 8));
  C.Pen = TPen{clBlue, 1, TPenStyle::psSolid};
  C.MoveTo(1, 10);
  C.LineTo(9, 18);
  C.Polyline({TPoint{3, 20}, TPoint{12, 20}, TPoint{12, 28}});
  // Only the brush changes: the rectangle is filled with lime and keeps the blue outline of the
  // pen set above.
  C.Brush.Color = clLime;
  C.Rectangle(Rect(14, 2, 25, 9));
  // The two parts leave column 19 empty and have different heights, so the region also shows
  // whether its parts are mirrored as one whole.
  C.FillRegion(TRegion(Rect(16, 22, 19, 30)).Combine(TRegion(Rect(20, 24, 28, 26)), TRegionCombine::rcOr));
  C.GradientFill(Rect(1, 30, 31, 33), clBlack, clWhite, TGradientDirection::gdHorizontal);
  C.SetPixel(30, 0, clNavy);
}

// The same shapes are drawn directly on one surface and through the mirror on another; column x of
// the first has to equal column 31 - x of the second.
TEST(MirrorCanvas, ShapesLandOnTheMirroredPixels) {
  TSurface direct = Filled(32, 34, clWhite), mirrored = Filled(32, 34, clWhite);
  TRasterCanvas plain(direct), target(mirrored);
  Shapes(plain);
  {
    TMirrorCanvas mirror(target, 32);
    Shapes(mirror);
    // Reading goes through the same mapping as writing: 30 stands for column 1 of the target in
    // both directions, so the pixel set by Shapes is found again.
    EXPECT_EQ(mirror.GetPixel(30, 0), clNavy);
    EXPECT_EQ(mirror.ClipBounds(), Rect(0, 0, 32, 34));
  }
  // In the gradient's rows 30 to 32 only columns 0, 1, 30 and 31 are compared. Everywhere else
  // each pixel counts: the red one at (2, 3), for example, has to appear at (29, 3).
  int differing = 0;
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 32; ++x) {
      // The gradient's rounding runs the other way; its ends match.
      if (y >= 30 && y < 33 && x > 1 && x < 30) continue;
      if (direct.Pixel(x, y) != mirrored.Pixel(31 - x, y)) ++differing;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(PixelToColor(mirrored.Pixel(30, 31)), clBlack) << "the gradient starts on the right";
}

// Positions are mirrored but the light is not: the left side in mirrored space ends up on the
// right of the screen and so takes the shadow colour, and the right side takes the highlight.
TEST(MirrorCanvas, EdgesKeepTheirLightOnTheLeft) {
  TSurface s = Filled(20, 10, clWhite);
  TRasterCanvas target(s);
  TMirrorCanvas mirror(target, 20);
  TRect r = Rect(0, 0, 8, 10);
  mirror.DrawEdge(r, BDR_RAISEDINNER, BF_LEFT);  // the left side in mirrored space: x 19
  EXPECT_EQ(target.GetPixel(19, 5), ColorToRGB(clBtnShadow));
  // DrawEdge can change the rectangle it is given, so the second call starts from a fresh one.
  r = Rect(0, 0, 8, 10);
  mirror.DrawEdge(r, BDR_RAISEDINNER, BF_RIGHT | BF_ADJUST);
  // The right side's column 7 in mirrored space is 19 - 7 = 12 on the target.
  EXPECT_EQ(target.GetPixel(12, 5), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(r, Rect(0, 0, 7, 10)) << "the adjusted rectangle in mirrored space";
}

TEST(MirrorCanvas, TextsKeepTheirDirectionAtTheMirroredPlace) {
  TSurface a = Filled(80, 20, clWhite), b = Filled(80, 20, clWhite);
  TRasterCanvas plain(a), target(b);
  // Text that starts at 10 in mirrored space has to end 10 pixels before the right edge. With a
  // width of 20 it would start at 80 - 10 - 20 = 50.
  plain.TextOut(80 - 10 - plain.TextWidth(u"Áno"), 2, u"Áno");
  TMirrorCanvas mirror(target, 80);
  mirror.TextOut(10, 2, u"Áno");
  EXPECT_TRUE(a == b) << "drawn at x 10 from the right edge, left to right";
  // The pen advances in mirrored coordinates, so it grows by the text's width although the place
  // on the target moves left.
  EXPECT_EQ(mirror.PenPos().X, 10 + mirror.TextWidth(u"Áno"));

  // DrawText's left alignment lands on the right.
  TSurface c = Filled(80, 20, clWhite), d = Filled(80, 20, clWhite);
  TRasterCanvas plain2(c), target2(d);
  TRect r = Rect(0, 0, 80, 20);
  plain2.DrawText(u"Nie", r, DT_RIGHT | DT_SINGLELINE);
  TMirrorCanvas mirror2(target2, 80);
  r = Rect(0, 0, 80, 20);
  mirror2.DrawText(u"Nie", r, DT_LEFT | DT_SINGLELINE);
  EXPECT_TRUE(c == d);
}

TEST(MirrorCanvas, SwitchedOffItPassesThrough) {
  TSurface a = Filled(20, 10, clWhite);
  TRasterCanvas target(a);
  TMirrorCanvas mirror(target, 20);
  // Switching works on a live canvas: while it is off, coordinates reach the target unchanged, and
  // once it is on again the same object mirrors them.
  mirror.SetMirrored(false);
  mirror.Brush = TBrush{clRed, TBrushStyle::bsSolid};
  mirror.FillRect(Rect(0, 0, 3, 3));
  EXPECT_EQ(target.GetPixel(0, 0), clRed);
  EXPECT_EQ(mirror.MapRect(Rect(1, 1, 4, 4)), Rect(1, 1, 4, 4));
  mirror.SetMirrored(true);
  // Columns 0 to 2 become 19 to 17, so column 16 is the first one left white.
  mirror.FillRect(Rect(0, 5, 3, 8));
  EXPECT_EQ(target.GetPixel(19, 5), clRed);
  EXPECT_EQ(target.GetPixel(16, 5), clWhite);
}

TEST(FrameControls, ComboButtonArrowByState) {
  struct TCase {
    unsigned State;
    TColor Arrow;
    int Shift;
  };
  // The inactive state changes only the arrow's colour; the pushed flat one moves the whole arrow
  // by one pixel to the right and down.
  for (const TCase& c : {TCase{DFCS_SCROLLCOMBOBOX, clBlack, 0},
                         TCase{DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE, clBtnShadow, 0},
                         TCase{DFCS_SCROLLCOMBOBOX | DFCS_PUSHED | DFCS_FLAT, clBlack, 1}}) {
    TSurface s = Filled(17, 20, clWhite);
    TRasterCanvas canvas(s);
    ASSERT_TRUE(DrawFrameControl(canvas, Rect(0, 0, 17, 20), DFC_SCROLL, c.State));
    // The arrow's top row of 7 pixels centred at x 8, its point 3 rows lower.
    const int top = 8 + c.Shift;
    EXPECT_EQ(canvas.GetPixel(5 + c.Shift, top), ColorToRGB(c.Arrow)) << c.State;
    EXPECT_EQ(canvas.GetPixel(11 + c.Shift, top), ColorToRGB(c.Arrow)) << c.State;
    EXPECT_EQ(canvas.GetPixel(8 + c.Shift, top + 3), ColorToRGB(c.Arrow)) << c.State;
    // The arrow loses a pixel on each side per row, 7, 5, 3, 1, so beside its point the button's
    // face has to show.
    EXPECT_EQ(canvas.GetPixel(7 + c.Shift, top + 3), ColorToRGB(clBtnFace)) << c.State;
  }
  TSurface s = Filled(4, 4, clWhite);
  TRasterCanvas canvas(s);
  EXPECT_FALSE(DrawFrameControl(canvas, Rect(0, 0, 4, 4), DFC_SCROLL, 0)) << "other scroll parts are not drawn";
}

// The left and right scroll buttons: the arrow's base of 7 pixels, its point 3 columns away.
TEST(FrameControls, ScrollButtonArrowsLeftAndRight) {
  struct TCase {
    unsigned State;
    int BaseX, PointX;
  };
  // Left and right swap the base and point columns, 6 and 9; pushed adds 1 to both, giving 7 and
  // 10.
  for (const TCase& c : {TCase{DFCS_SCROLLRIGHT, 6, 9}, TCase{DFCS_SCROLLLEFT, 9, 6},
                         TCase{DFCS_SCROLLRIGHT | DFCS_PUSHED | DFCS_FLAT, 7, 10}}) {
    TSurface s = Filled(17, 17, clWhite);
    TRasterCanvas canvas(s);
    ASSERT_TRUE(DrawFrameControl(canvas, Rect(0, 0, 17, 17), DFC_SCROLL, c.State));
    // The middle row of a 17-pixel button is 8, or 9 when pushed, so the base runs from row 5 to
    // 11, or from 6 to 12.
    const int cy = 8 + (c.State & DFCS_PUSHED ? 1 : 0);
    EXPECT_EQ(canvas.GetPixel(c.BaseX, cy - 3), ColorToRGB(clBlack)) << c.State;
    EXPECT_EQ(canvas.GetPixel(c.BaseX, cy + 3), ColorToRGB(clBlack)) << c.State;
    EXPECT_EQ(canvas.GetPixel(c.PointX, cy), ColorToRGB(clBlack)) << c.State;
    EXPECT_EQ(canvas.GetPixel(c.PointX, cy - 1), ColorToRGB(clBtnFace)) << c.State;
  }
}

}  // namespace mirror_canvas_test

// Turned text: a font's orientation turns TextOut about its reference point by quarter turns.
#include "tests/platform/graphics/GraphicsTestHelpers.h"

namespace {

using namespace nx_graphics;

TEST(TurnedText, CellLiesBesideTheReferencePoint) {
  for (int angle : {900, 2700, 1800}) {
    TSurface s(200, 200, ColorToPixel(clWhite));
    TRasterCanvas c(s);
    c.Font.Orientation = angle;
    c.Brush.Color = clRed;  // the cell is filled
    c.TextOut(100, 100, u"Text");
    // The expected box is built from measures taken with orientation 0, so w and h are the plain
    // width and line height whatever the angle under test.
    TFont flat = c.Font;
    flat.Orientation = 0;
    const int w = c.FontEngine().TextWidth(flat, u"Text"), h = c.FontEngine().LineHeight(flat);
    TRect expected = angle == 900    ? TRect{100, 100 - w, 100 + h, 100}
                     : angle == 2700 ? TRect{100 - h, 100, 100, 100 + w}
                                     : TRect{100 - w, 100 - h, 100, 100};
    // Starts inside out, so the first painted pixel sets all four sides; if nothing is painted it
    // stays that way and cannot match. Right and bottom are exclusive, hence the x + 1 and y + 1.
    TRect found{1000, 1000, -1, -1};
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if (PixelToColor(s.Pixel(x, y)) != clWhite)
          found = TRect{std::min(found.Left, x), std::min(found.Top, y), std::max(found.Right, x + 1),
                        std::max(found.Bottom, y + 1)};
    EXPECT_EQ(expected, found) << angle;
  }
}

TEST(TurnedText, AnglesTakeTheNearestQuarterTurn) {
  TSurface a(120, 120, ColorToPixel(clWhite)), b(120, 120, ColorToPixel(clWhite));
  TRasterCanvas ca(a), cb(b);
  ca.Font.Orientation = 900;
  // 800 - 3600 is -2800, a full turn away from 800, which lies 100 from 900 but 800 from 0.
  cb.Font.Orientation = 800 - 3600;  // nearest: a quarter turn counter-clockwise
  ca.TextOut(60, 100, u"Ab");
  cb.TextOut(60, 100, u"Ab");
  EXPECT_EQ(a, b);
  EXPECT_EQ((TPoint{60, 100 - ca.FontEngine().TextWidth(TFont{}, u"Ab")}), ca.PenPos());
}

}  // namespace

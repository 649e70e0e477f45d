// The raster canvas's pixel rules, checked at exact pixels.
#include <functional>
#include <limits>
#include <map>

#include "tests/platform/graphics/GraphicsTestHelpers.h"

namespace {

using namespace graphics_test;

constexpr TColor kBack = clWhite;

struct TPixelCase {
  const char* name;
  std::function<void(TCanvas&)> draw;
  std::vector<std::pair<TPoint, TColor>> expect;  // pixels and their colours afterwards
};

void PrintTo(const TPixelCase& ACase, std::ostream* AOut) { *AOut << ACase.name; }

class PrimitivePixels : public ::testing::TestWithParam<TPixelCase> {};

TEST_P(PrimitivePixels, LandOnTheExpectedPixels) {
  TSurface surface = Filled(24, 24, kBack);
  TRasterCanvas canvas(surface);
  GetParam().draw(canvas);
  for (const auto& [point, colour] : GetParam().expect)
    EXPECT_EQ(canvas.GetPixel(point.X, point.Y), colour) << GetParam().name << " at (" << point.X << ", " << point.Y << ")";
}

TPen PenOf(TColor AColor, int AWidth = 1, TPenStyle AStyle = TPenStyle::psSolid) { return TPen{AColor, AWidth, AStyle}; }

INSTANTIATE_TEST_SUITE_P(
    Table, PrimitivePixels,
    ::testing::Values(
        TPixelCase{"FillRect excludes right and bottom",
                   [](TCanvas& C) {
                     C.Brush.Color = clRed;
                     C.FillRect(Rect(2, 3, 6, 8));
                   },
                   {{{2, 3}, clRed}, {{5, 7}, clRed}, {{6, 7}, kBack}, {{5, 8}, kBack}, {{1, 3}, kBack}, {{2, 2}, kBack}}},
        TPixelCase{"FillRect with a clear brush draws nothing",
                   [](TCanvas& C) {
                     C.Brush = TBrush{clRed, TBrushStyle::bsClear};
                     C.FillRect(Rect(0, 0, 10, 10));
                   },
                   {{{0, 0}, kBack}, {{5, 5}, kBack}}},
        TPixelCase{"LineTo leaves out its end point",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clBlue);
                     C.MoveTo(1, 1);
                     C.LineTo(6, 1);
                   },
                   {{{1, 1}, clBlue}, {{5, 1}, clBlue}, {{6, 1}, kBack}, {{0, 1}, kBack}}},
        TPixelCase{"diagonal LineTo",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clBlue);
                     C.MoveTo(0, 0);
                     C.LineTo(4, 4);
                   },
                   {{{0, 0}, clBlue}, {{3, 3}, clBlue}, {{4, 4}, kBack}, {{1, 0}, kBack}}},
        TPixelCase{"Polyline leaves out only its last point",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clGreen);
                     C.Polyline({{1, 1}, {5, 1}, {5, 5}});
                   },
                   {{{5, 1}, clGreen}, {{5, 4}, clGreen}, {{5, 5}, kBack}}},
        TPixelCase{"Rectangle: pen outline on the inside edges, brush inside",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clBlack);
                     C.Brush.Color = clYellow;
                     C.Rectangle(Rect(2, 2, 8, 8));
                   },
                   {{{2, 2}, clBlack}, {{7, 7}, clBlack}, {{7, 2}, clBlack}, {{3, 3}, clYellow}, {{6, 6}, clYellow},
                    {{8, 8}, kBack}, {{8, 2}, kBack}}},
        TPixelCase{"Rectangle with a pen of width 2",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clBlack, 2);
                     C.Brush.Color = clYellow;
                     C.Rectangle(Rect(0, 0, 10, 10));
                   },
                   {{{1, 1}, clBlack}, {{8, 5}, clBlack}, {{2, 2}, clYellow}, {{7, 7}, clYellow}, {{10, 10}, kBack}}},
        TPixelCase{"dotted pen: three on, three off",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clBlack, 1, TPenStyle::psDot);
                     C.MoveTo(0, 0);
                     C.LineTo(12, 0);
                   },
                   {{{0, 0}, clBlack}, {{2, 0}, clBlack}, {{3, 0}, kBack}, {{5, 0}, kBack}, {{6, 0}, clBlack}}},
        TPixelCase{"wide pen: a square of the width on each point",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clRed, 3);
                     C.MoveTo(5, 5);
                     C.LineTo(10, 5);
                   },
                   {{{4, 4}, clRed}, {{10, 6}, clRed}, {{4, 7}, kBack}, {{11, 5}, kBack}, {{3, 5}, kBack}}},
        TPixelCase{"clear pen draws no outline",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clBlack, 1, TPenStyle::psClear);
                     C.Brush.Color = clLime;
                     C.Rectangle(Rect(2, 2, 6, 6));
                   },
                   {{{2, 2}, clLime}, {{5, 5}, clLime}, {{6, 6}, kBack}}},
        TPixelCase{"Polygon: fill excludes right and bottom, outline includes them",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clBlack, 1, TPenStyle::psClear);
                     C.Brush.Color = clRed;
                     C.Polygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
                   },
                   {{{2, 2}, clRed}, {{7, 7}, clRed}, {{8, 7}, kBack}, {{7, 8}, kBack}}},
        TPixelCase{"Polygon outline closes on the first point",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clBlack);
                     C.Brush.Color = clRed;
                     C.Polygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
                   },
                   {{{8, 8}, clBlack}, {{2, 5}, clBlack}, {{8, 2}, clBlack}, {{5, 5}, clRed}}},
        TPixelCase{"Ellipse: centre filled, corners not",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clBlack);
                     C.Brush.Color = clAqua;
                     C.Ellipse(Rect(0, 0, 20, 10));
                   },
                   {{{0, 0}, kBack}, {{19, 9}, kBack}, {{10, 5}, clAqua}, {{0, 5}, clBlack}, {{19, 4}, clBlack},
                    {{10, 0}, clBlack}, {{10, 9}, clBlack}}},
        TPixelCase{"RoundRect: straight edges, rounded corners",
                   [](TCanvas& C) {
                     C.Pen = PenOf(clBlack);
                     C.Brush.Color = clAqua;
                     C.RoundRect(Rect(0, 0, 20, 20), 8, 8);
                   },
                   {{{0, 0}, kBack}, {{10, 0}, clBlack}, {{0, 10}, clBlack}, {{19, 10}, clBlack}, {{10, 10}, clAqua}}},
        TPixelCase{"FrameRect: one pixel of the brush",
                   [](TCanvas& C) {
                     C.Brush.Color = clNavy;
                     C.FrameRect(Rect(1, 1, 5, 5));
                   },
                   {{{1, 1}, clNavy}, {{4, 4}, clNavy}, {{2, 2}, kBack}, {{5, 5}, kBack}}},
        TPixelCase{"horizontal gradient: first, middle and last column",
                   [](TCanvas& C) { C.GradientFill(Rect(0, 0, 11, 2), clBlack, RGB(100, 200, 250), TGradientDirection::gdHorizontal); },
                   {{{0, 0}, clBlack}, {{5, 1}, RGB(50, 100, 125)}, {{10, 0}, RGB(100, 200, 250)}, {{11, 0}, kBack}}},
        TPixelCase{"vertical gradient truncates toward zero",
                   [](TCanvas& C) { C.GradientFill(Rect(0, 0, 1, 4), RGB(0, 0, 0), RGB(10, 0, 0), TGradientDirection::gdVertical); },
                   {{{0, 1}, RGB(3, 0, 0)}, {{0, 2}, RGB(6, 0, 0)}, {{0, 3}, RGB(10, 0, 0)}}},
        TPixelCase{"DrawEdge raised: light top-left, dark bottom-right (corners to the dark side)",
                   [](TCanvas& C) {
                     TRect r = Rect(0, 0, 10, 10);
                     C.DrawEdge(r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
                   },
                   {{{0, 0}, ColorToRGB(cl3DLight)}, {{9, 0}, ColorToRGB(cl3DDkShadow)}, {{0, 9}, ColorToRGB(cl3DDkShadow)},
                    {{1, 1}, ColorToRGB(clBtnHighlight)}, {{8, 8}, ColorToRGB(clBtnShadow)}, {{5, 5}, ColorToRGB(clBtnFace)}}},
        TPixelCase{"system colours resolve through the table",
                   [](TCanvas& C) {
                     C.Brush.Color = clHighlight;
                     C.FillRect(Rect(0, 0, 1, 1));
                   },
                   {{{0, 0}, RGB(0, 120, 215)}}}),
    [](const ::testing::TestParamInfo<TPixelCase>& AInfo) { return "Case" + std::to_string(AInfo.index); });

TEST(RasterCanvas, XorTwiceGivesTheOriginal) {
  TSurface surface = Filled(32, 32, clTeal);
  TRasterCanvas canvas(surface);
  canvas.Brush.Color = clMaroon;
  canvas.FillRect(Rect(4, 4, 20, 20));
  const TSurface original = surface;
  auto drawAll = [&] {
    canvas.Pen = TPen{clYellow, 1, TPenStyle::psDot, TPenMode::pmXor};
    canvas.Brush.Color = clBlue;
    canvas.Rectangle(Rect(2, 2, 30, 30));
    canvas.Pen.Width = 3;
    canvas.MoveTo(0, 31);
    canvas.LineTo(31, 0);
    canvas.DrawFocusRect(Rect(1, 1, 25, 17));
    canvas.Pen = TPen{clWhite, 1, TPenStyle::psSolid, TPenMode::pmNot};
    canvas.Brush.Color = clBlack;
    canvas.Ellipse(Rect(6, 6, 26, 22));
  };
  drawAll();
  EXPECT_NE(surface, original);
  drawAll();
  EXPECT_EQ(surface, original);
}

// Lines along a row or a column, drawn one way and the other, through a clip with a hole
// and past the surface's edge: each pixel from the start up to the end (the end itself
// only where the rule takes it) changes once, in copy and in xor mode; none else does.
TEST(RasterCanvas, StraightLinesTakeEachPixelFromStartToEndOnce) {
  struct TLine {
    TPoint From, To;
  };
  const TLine lines[] = {
      {{2, 5}, {15, 5}},  {{15, 7}, {2, 7}},   {{4, 1}, {4, 18}},   {{6, 18}, {6, 1}},  {{1, 12}, {19, 12}},
      {{9, 3}, {9, 16}},  {{-5, 14}, {40, 14}}, {{12, 30}, {12, -3}}, {{3, 3}, {3, 3}},
  };
  const TPenMode modes[] = {TPenMode::pmCopy, TPenMode::pmXor};
  auto inClip = [](int X, int Y) { return X >= 0 && Y >= 0 && X < 20 && Y < 20 && !(X >= 8 && X < 10); };
  for (const TPenMode mode : modes)
    for (const TLine& line : lines)
      for (int way = 0; way < 3; ++way) {  // LineTo, a one-segment Polyline, a closed two-point Polygon outline
        TSurface surface = Filled(24, 24, clWhite);
        TRasterCanvas canvas(surface);
        canvas.IntersectClipRect(Rect(0, 0, 20, 20));
        canvas.ExcludeClipRect(Rect(8, 0, 10, 24));
        canvas.Pen = TPen{clBlue, 1, TPenStyle::psSolid, mode};
        canvas.Brush.Style = TBrushStyle::bsClear;
        if (way == 0) {
          canvas.MoveTo(line.From.X, line.From.Y);
          canvas.LineTo(line.To.X, line.To.Y);
        } else if (way == 1) {
          canvas.Polyline({line.From, line.To});
        } else {
          canvas.Polygon({line.From, line.To});
        }
        // The pixels the line takes: from the start toward the end, the end left out (a line
        // to its own start takes none); the closed outline also runs back, so its pixels
        // are taken twice, save the two ends (once each).
        std::map<std::pair<int, int>, int> times;
        auto walk = [&](TPoint A, TPoint B) {
          const int sx = (B.X > A.X) - (B.X < A.X), sy = (B.Y > A.Y) - (B.Y < A.Y);
          for (TPoint p = A; !(p.X == B.X && p.Y == B.Y); p.X += sx, p.Y += sy) ++times[{p.X, p.Y}];
        };
        walk(line.From, line.To);
        if (way == 2) walk(line.To, line.From);
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 24; ++x) {
            auto found = times.find({x, y});
            const int n = found != times.end() && inClip(x, y) ? found->second : 0;
            TColor expected = clWhite;
            if (n > 0 && mode == TPenMode::pmCopy) expected = clBlue;
            if (n % 2 == 1 && mode == TPenMode::pmXor) expected = clWhite ^ clBlue;
            ASSERT_EQ(canvas.GetPixel(x, y), expected)
                << "line (" << line.From.X << ", " << line.From.Y << ")-(" << line.To.X << ", " << line.To.Y
                << ") way " << way << " mode " << static_cast<int>(mode) << " at (" << x << ", " << y << ")";
          }
      }
}

// Lines whose ends lie at the extremes of the coordinates: the pixels inside the surface are
// those of the whole line (its middle rounds half up, as everywhere else), computed by hand
// from the line's slope; nothing overflows and the far-off part costs nothing.
TEST(RasterCanvas, LinesToTheExtremesOfTheCoordinatesDrawTheirVisiblePart) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  struct TFarLine {
    const char* name;
    std::vector<TPoint> points;
    int width;
    TPenStyle style;
    std::function<bool(int, int)> taken;  // the pixels of the surface the line takes
  };
  const TFarLine lines[] = {
      {"along a row to the largest x", {{2, 5}, {kMax, 5}}, 1, TPenStyle::psSolid,
       [](int X, int Y) { return Y == 5 && X >= 2; }},
      {"along a column from the smallest y", {{7, kMin}, {7, 9}}, 1, TPenStyle::psSolid,
       [](int X, int Y) { return X == 7 && Y < 9; }},
      {"along a row back from the largest x", {{kMax, 3}, {kMin, 3}}, 1, TPenStyle::psSolid,
       [](int, int Y) { return Y == 3; }},
      {"the whole diagonal", {{kMin, kMin}, {kMax, kMax}}, 1, TPenStyle::psSolid,
       [](int X, int Y) { return X == Y; }},
      // From x = -2^31 to 2^31 - 1 the line climbs one row; at x = 0 it has passed the half.
      {"one row over the whole width", {{kMin, 0}, {kMax, 1}}, 1, TPenStyle::psSolid,
       [](int, int Y) { return Y == 1; }},
      // Down from y = 2^31 - 1 to -2^31 it moves one column left only past the half, y = -1/2.
      {"one column over the whole height", {{4, kMax}, {3, kMin}}, 1, TPenStyle::psSolid,
       [](int X, int) { return X == 4; }},
      // A dotted line (three on, three off) from x = -2^31: 2^31 leaves 2 over whole periods
      // of six, so x = 0 is the last of a run of three.
      {"dotted from the smallest x", {{kMin, 6}, {30, 6}}, 1, TPenStyle::psDot,
       [](int X, int Y) { return Y == 6 && (X + 2) % 6 < 3; }},
      {"wide pen to the largest corner", {{10, 10}, {kMax, kMax}}, 3, TPenStyle::psSolid,
       [](int X, int Y) { return std::min(X, Y) >= 9 && std::abs(X - Y) <= 2; }},
  };
  for (const TFarLine& line : lines) {
    TSurface surface = Filled(24, 24, clWhite);
    TRasterCanvas canvas(surface);
    canvas.Pen = TPen{clBlue, line.width, line.style};
    canvas.Polyline(line.points);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        ASSERT_EQ(canvas.GetPixel(x, y), line.taken(x, y) ? clBlue : clWhite) << line.name << " at (" << x << ", " << y << ")";
  }
}

// Filling a row and handing it to the screen: both roads (16 and, where the processor has
// it, 32 bytes a step) from every place within a step, at lengths around the steps, touch
// exactly the pixels asked for, each with the right value.
TEST(PixelRows, FillAndRedBlueCopyTakeEachPixelOnceOnEveryRoad) {
  std::vector<bool> roads{false};
  if (WidePixelSteps()) roads.push_back(true);
  const size_t counts[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 1921};
  constexpr TPixel kGuard = 0x5A5A5A5Au;
  constexpr size_t kRoom = 2000 + 24;
  alignas(64) static TPixel src[kRoom];
  alignas(64) static TPixel dst[kRoom];
  for (size_t i = 0; i < kRoom; ++i) src[i] = 0x01000000u * (i % 251) + 0x00030507u * static_cast<TPixel>(i);
  for (const bool wide : roads)
    for (size_t start = 0; start < 9; ++start)
      for (const size_t count : counts) {
        std::fill(std::begin(dst), std::end(dst), kGuard);
        FillPixels(dst + start, count, 0x00C0FFEEu, wide);
        for (size_t i = 0; i < kRoom; ++i)
          ASSERT_EQ(dst[i], i >= start && i < start + count ? 0x00C0FFEEu : kGuard)
              << "fill, wide " << wide << ", from " << start << ", " << count << " pixels: pixel " << i;

        std::fill(std::begin(dst), std::end(dst), kGuard);
        CopyPixelsRedBlueSwapped(src + 3, dst + start, count, wide);
        for (size_t i = 0; i < kRoom; ++i) {
          TPixel expected = kGuard;
          if (i >= start && i < start + count) {
            const TPixel p = src[3 + i - start];
            expected = 0xFF000000u | (GetRValue(p) << 16) | (GetGValue(p) << 8) | GetBValue(p);
          }
          ASSERT_EQ(dst[i], expected) << "copy, wide " << wide << ", from " << start << ", " << count
                                      << " pixels: pixel " << i;
        }
      }
}

TEST(RasterCanvas, FocusRectInvertsEveryOtherFramePixel) {
  TSurface surface = Filled(8, 8, clBlack);
  TRasterCanvas canvas(surface);
  canvas.DrawFocusRect(Rect(0, 0, 6, 4));
  EXPECT_EQ(canvas.GetPixel(0, 0), clWhite);
  EXPECT_EQ(canvas.GetPixel(1, 0), clBlack);
  EXPECT_EQ(canvas.GetPixel(2, 0), clWhite);
  EXPECT_EQ(canvas.GetPixel(5, 3), clWhite);  // x + y even
  EXPECT_EQ(canvas.GetPixel(0, 1), clBlack);
  EXPECT_EQ(canvas.GetPixel(2, 2), clBlack);  // inside untouched
}

TEST(RasterCanvas, ClipExclusionIntersectionAndTheStack) {
  TSurface surface = Filled(20, 20, kBack);
  TRasterCanvas canvas(surface);
  canvas.SaveClip();
  canvas.IntersectClipRect(Rect(2, 2, 18, 18));
  canvas.ExcludeClipRect(Rect(5, 5, 10, 10));
  canvas.Brush.Color = clRed;
  canvas.FillRect(Rect(0, 0, 20, 20));
  canvas.Pen = TPen{clBlue};
  canvas.MoveTo(0, 7);
  canvas.LineTo(20, 7);
  EXPECT_EQ(canvas.GetPixel(1, 1), kBack);
  EXPECT_EQ(canvas.GetPixel(2, 2), clRed);
  EXPECT_EQ(canvas.GetPixel(17, 17), clRed);
  EXPECT_EQ(canvas.GetPixel(18, 18), kBack);
  EXPECT_EQ(canvas.GetPixel(7, 6), kBack);  // excluded
  EXPECT_EQ(canvas.GetPixel(7, 7), kBack);  // line in the hole left out
  EXPECT_EQ(canvas.GetPixel(12, 7), clBlue);
  EXPECT_EQ(canvas.GetPixel(1, 7), kBack);
  EXPECT_EQ(canvas.ClipBounds(), Rect(2, 2, 18, 18));
  canvas.RestoreClip();
  EXPECT_EQ(canvas.ClipBounds(), Rect(0, 0, 20, 20));
  canvas.RestoreClip();  // nothing saved: no change
  canvas.FillRect(Rect(7, 7, 8, 8));
  EXPECT_EQ(canvas.GetPixel(7, 7), clRed);
}

TEST(RasterCanvas, DrawingOutsideTheSurfaceIsClipped) {
  TSurface surface = Filled(4, 4, kBack);
  TRasterCanvas canvas(surface);
  canvas.Brush.Color = clRed;
  canvas.FillRect(Rect(-100, -100, 100, 2));
  canvas.Pen = TPen{clBlack, 5};
  canvas.MoveTo(-50, -50);
  canvas.LineTo(50, 50);
  canvas.Ellipse(Rect(-1000, -1000, 1000, 1000));
  canvas.TextOut(-5, -5, u"Mimo plochy");
  canvas.SetPixel(4, 0, clBlue);
  EXPECT_EQ(canvas.GetPixel(4, 0), clNone);
  EXPECT_EQ(surface.Width(), 4);
  EXPECT_EQ(surface.Pixels().size(), 16u);
}

// A rounded rectangle, a focus frame or an ellipse far taller than the canvas (a grid's
// focus frame grown by a huge line width) is made only of the rows the canvas shows: its
// straight edges and its inside there, and no memory for the rows it cannot show (each row
// was made first, tens of millions of them).
TEST(RasterCanvas, ARoundedShapeFarTallerThanTheCanvasDrawsTheRowsItShows) {
  TSurface surface = Filled(20, 6, kBack);
  TRasterCanvas canvas(surface);
  canvas.Brush.Color = clRed;
  canvas.Pen = TPen{clBlack, 1};
  canvas.RoundRect(Rect(2, -(1 << 25), 18, 1 << 25), 4, 4);
  for (int y = 0; y < 6; ++y) {
    EXPECT_EQ(canvas.GetPixel(1, y), kBack) << y;
    EXPECT_EQ(canvas.GetPixel(2, y), clBlack) << y;
    EXPECT_EQ(canvas.GetPixel(10, y), clRed) << y;
    EXPECT_EQ(canvas.GetPixel(17, y), clBlack) << y;
    EXPECT_EQ(canvas.GetPixel(18, y), kBack) << y;
  }
  canvas.Ellipse(Rect(-(1 << 26), -(1 << 26), 1 << 26, 1 << 26));
  EXPECT_EQ(canvas.GetPixel(10, 3), clRed) << "the middle of a huge ellipse";
}

TEST(RasterCanvas, OneToOneDrawCopiesOnlyWhatLiesInsideSourceAndClip) {
  // A 3x3 source of distinct pixels drawn at (1, 1) from the rectangle (-1, 0)-(2, 3): its
  // first column has no source pixels and keeps the background; the clip cuts row 3 off.
  TSurface source(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) source.SetPixel(x, y, ColorToPixel(RGB(10 * x, 10 * y, 1)));
  TSurface surface = Filled(5, 5, kBack);
  TRasterCanvas canvas(surface);
  canvas.IntersectClipRect(Rect(0, 0, 5, 3));
  canvas.StretchDraw(Rect(1, 1, 4, 4), source, Rect(-1, 0, 2, 3));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool drawn = x >= 2 && x <= 3 && y >= 1 && y <= 2;
      EXPECT_EQ(surface.Pixel(x, y), drawn ? source.Pixel(x - 2, y - 1) : ColorToPixel(kBack)) << x << "," << y;
    }
  // The same source part as a surface of its own: outside the source 0.
  const TSurface part = source.Part(Rect(-1, 1, 2, 4));
  ASSERT_EQ(part.Width(), 3);
  ASSERT_EQ(part.Height(), 3);
  EXPECT_EQ(part.Pixel(0, 0), 0u);
  EXPECT_EQ(part.Pixel(1, 0), source.Pixel(0, 1));
  EXPECT_EQ(part.Pixel(2, 1), source.Pixel(1, 2));
  EXPECT_EQ(part.Pixel(1, 2), 0u);
  // A part wholly inside: every pixel its own, row by row; an empty one has no pixels.
  const TSurface inner = source.Part(Rect(1, 0, 3, 3));
  ASSERT_EQ(inner.Width(), 2);
  ASSERT_EQ(inner.Height(), 3);
  ASSERT_EQ(inner.Pixels().size(), 6u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(inner.Pixel(x, y), source.Pixel(x + 1, y)) << x << "," << y;
  EXPECT_TRUE(source.Part(Rect(1, 1, 1, 3)).Pixels().empty());
}

TEST(RasterCanvas, RegionsFromRectanglesAndMasks) {
  TRegion a(Rect(0, 0, 10, 10));
  const TRegion b(Rect(5, 5, 15, 15));
  EXPECT_EQ(a.Combine(b, TRegionCombine::rcAnd).Rects(), (std::vector<TRect>{Rect(5, 5, 10, 10)}));
  EXPECT_EQ(a.Combine(b, TRegionCombine::rcOr).Rects(),
            (std::vector<TRect>{Rect(0, 0, 10, 5), Rect(0, 5, 15, 10), Rect(5, 10, 15, 15)}));
  const TRegion diff = a.Combine(b, TRegionCombine::rcDiff);
  EXPECT_TRUE(diff.Contains(4, 9));
  EXPECT_FALSE(diff.Contains(5, 5));
  const TRegion x = a.Combine(b, TRegionCombine::rcXor);
  EXPECT_TRUE(x.Contains(12, 12));
  EXPECT_FALSE(x.Contains(7, 7));
  EXPECT_EQ(x.Bounds(), Rect(0, 0, 15, 15));
  EXPECT_TRUE(a.Combine(TRegion(Rect(20, 20, 30, 30)), TRegionCombine::rcAnd).IsEmpty());
  EXPECT_TRUE(TRegion(Rect(5, 5, 5, 9)).IsEmpty());

  // A mask: a 4x3 picture with a fuchsia key; identical rows join into one band.
  TSurface mask = Filled(4, 3, clFuchsia);
  for (int y = 0; y < 2; ++y) mask.SetPixel(1, y, ColorToPixel(clBlack));
  mask.SetPixel(3, 2, ColorToPixel(clBlack));
  const TRegion m = TRegion::FromMask(mask, clFuchsia, 10, 20);
  EXPECT_EQ(m.Rects(), (std::vector<TRect>{Rect(11, 20, 12, 22), Rect(13, 22, 14, 23)}));
  // Without a key the opaque pixels count.
  TSurface alpha(2, 1, 0);
  alpha.SetPixel(1, 0, MakePixel(1, 2, 3, 255));
  EXPECT_EQ(TRegion::FromMask(alpha).Rects(), (std::vector<TRect>{Rect(1, 0, 2, 1)}));

  // Clipping to a mask region paints only its pixels.
  TSurface surface = Filled(20, 30, kBack);
  TRasterCanvas canvas(surface);
  canvas.IntersectClipRegion(m);
  canvas.Brush.Color = clRed;
  canvas.FillRect(Rect(0, 0, 20, 30));
  EXPECT_EQ(canvas.GetPixel(11, 21), clRed);
  EXPECT_EQ(canvas.GetPixel(12, 21), kBack);
  EXPECT_EQ(canvas.GetPixel(13, 22), clRed);
}

// A strip of five columns coloured 0..4 (red channel 10 x column), one row.
TSurface Columns(int ACount) {
  TSurface s(ACount, 1, 0);
  for (int x = 0; x < ACount; ++x) s.SetPixel(x, 0, MakePixel(10 * x, 0, 0));
  return s;
}

TEST(RasterCanvas, StretchSamplesTheColumnUnderEachCentre) {
  struct TCase {
    int from, to;
    std::vector<int> sourceColumns;
  };
  for (const TCase& c : {TCase{5, 2, {1, 3}}, TCase{2, 5, {0, 0, 1, 1, 1}}, TCase{3, 3, {0, 1, 2}}}) {
    TSurface surface = Filled(8, 1, kBack);
    TRasterCanvas canvas(surface);
    canvas.StretchDraw(Rect(1, 0, 1 + c.to, 1), Columns(c.from), Rect(0, 0, c.from, 1));
    for (int i = 0; i < c.to; ++i)
      EXPECT_EQ(canvas.GetPixel(1 + i, 0), RGB(10 * c.sourceColumns[i], 0, 0)) << c.from << "->" << c.to << " column " << i;
    EXPECT_EQ(canvas.GetPixel(0, 0), kBack);
    EXPECT_EQ(canvas.GetPixel(1 + c.to, 0), kBack);
  }
}

// An enlarged copy: each pixel takes the source pixel under its centre, in both directions,
// inside a clip with a hole (ExcludeClipRect splits the rows into bands and runs); a source
// rectangle reaching past the picture's right edge leaves those columns as they were, on
// every row.
TEST(RasterCanvas, EnlargedCopyRepeatsRowsAndColumnsOnlyWhereTheClipLets) {
  TSurface source(3, 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) source.SetPixel(x, y, MakePixel(10 * x + 1, 10 * y + 1, 7));
  const std::vector<int> columns{0, 0, 1, 1, 1, 2, 2};  // 3 -> 7
  const std::vector<int> rows{0, 0, 1, 1, 2, 2};        // 3 -> 6
  const TRect hole = Rect(3, 2, 5, 4);
  struct TCase {
    const char* name;
    TRect sourceRect;
  };
  for (const TCase& c : {TCase{"inside", Rect(0, 0, 3, 3)}, TCase{"past the right edge", Rect(1, 0, 4, 3)}}) {
    TSurface surface = Filled(9, 8, kBack);
    TRasterCanvas canvas(surface);
    canvas.ExcludeClipRect(hole);
    canvas.StretchDraw(Rect(1, 1, 8, 7), source, c.sourceRect);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 9; ++x) {
        TColor expect = kBack;
        const bool drawn = x >= 1 && x < 8 && y >= 1 && y < 7 && !hole.Contains(x, y);
        if (drawn) {
          const int sx = c.sourceRect.Left + columns[x - 1];
          if (sx < 3)
            expect = PixelToColor(MakePixel(10 * sx + 1, 10 * rows[y - 1] + 1, 7));
        }
        EXPECT_EQ(canvas.GetPixel(x, y), expect) << c.name << " at " << x << "," << y;
      }
  }
}

// Every stretched draw, whatever its sizes, takes for each pixel the source pixel under its
// centre: column (2i + 1) sw / 2dw and row (2j + 1) sh / 2dh of the source rectangle, and a
// pixel whose source lies outside the picture, or outside the clip, stays as it was. Copies
// and keyed copies, enlarged, reduced, one to one in one direction, reaching past each edge
// of the picture, in a clip with a hole. The canvas under the draw differs from pixel to
// pixel, so a pixel left as it was is told from one copied from its neighbour.
TEST(RasterCanvas, StretchedDrawsTakeThePixelUnderEachCentre) {
  TSurface source(5, 4, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) source.SetPixel(x, y, MakePixel(40 * x + 3, 50 * y + 5, 9));
  const TPixel key = source.Pixel(2, 1) & 0xFFFFFFu;
  struct TCase {
    const char* name;
    TRect dest, sourceRect;
  };
  const std::vector<TCase> cases = {
      {"enlarged", Rect(1, 1, 12, 10), Rect(0, 0, 5, 4)},
      {"reduced", Rect(2, 1, 5, 3), Rect(0, 0, 5, 4)},
      {"taller only", Rect(0, 0, 5, 11), Rect(0, 0, 5, 4)},
      {"wider only", Rect(0, 2, 13, 6), Rect(0, 0, 5, 4)},
      {"past the left and top", Rect(1, 1, 9, 10), Rect(-2, -1, 3, 3)},
      {"past the right and bottom", Rect(0, 0, 13, 11), Rect(2, 1, 7, 6)},
      {"one to one across, past the left", Rect(3, 0, 8, 11), Rect(-2, 0, 3, 4)},
      {"one to one across, past the right", Rect(3, 0, 8, 11), Rect(2, 0, 7, 4)},
      {"long", Rect(0, 4, 13, 5), Rect(1, 2, 3, 3)},
      {"past the surface on every side", Rect(-20, -30, 40, 50), Rect(0, 0, 5, 4)},
      // A place far larger than the surface costs what shows of it.
      {"far past the surface", Rect(-(1 << 29), -(1 << 29), 1 << 29, 1 << 29), Rect(0, 0, 5, 4)},
      {"a source far wider than the picture", Rect(-(1 << 28), 0, 1 << 28, 11), Rect(-(1 << 24), 0, 1 << 24, 4)},
  };
  const TRect hole = Rect(4, 3, 6, 5);
  for (bool keyed : {false, true})
    for (const TCase& c : cases) {
      TSurface surface(13, 11, 0);
      auto under = [](int x, int y) { return MakePixel(7 * x + 100, 11 * y + 90, 201); };
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) surface.SetPixel(x, y, under(x, y));
      TRasterCanvas canvas(surface);
      canvas.ExcludeClipRect(hole);
      if (keyed)
        canvas.TransparentDraw(c.dest, source, c.sourceRect, PixelToColor(key));
      else
        canvas.StretchDraw(c.dest, source, c.sourceRect);
      const int dw = c.dest.Width(), dh = c.dest.Height();
      const int sw = c.sourceRect.Width(), sh = c.sourceRect.Height();
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
          TPixel expect = under(x, y);
          if (c.dest.Contains(x, y) && !hole.Contains(x, y)) {
            const int sx = c.sourceRect.Left + int((2 * int64_t(x - c.dest.Left) + 1) * sw / (2 * int64_t(dw)));
            const int sy = c.sourceRect.Top + int((2 * int64_t(y - c.dest.Top) + 1) * sh / (2 * int64_t(dh)));
            if (sx >= 0 && sx < 5 && sy >= 0 && sy < 4 && !(keyed && (source.Pixel(sx, sy) & 0xFFFFFFu) == key))
              expect = source.Pixel(sx, sy);
          }
          ASSERT_EQ(surface.Pixel(x, y), expect) << c.name << (keyed ? ", keyed" : "") << " at " << x << "," << y;
        }
    }
}

TEST(RasterCanvas, CopyModesTransparentColourAndAlpha) {
  const TSurface source = Filled(2, 1, RGB(200, 100, 0));
  struct TCase {
    const char* name;
    std::function<void(TRasterCanvas&)> draw;
    TColor expect;
  };
  const TColor back = RGB(100, 50, 255);
  const std::vector<TCase> cases = {
      {"copy", [&](TRasterCanvas& C) { C.Draw(0, 0, source); }, RGB(200, 100, 0)},
      {"invert", [&](TRasterCanvas& C) { C.CopyMode = TCopyMode::cmSrcInvert; C.Draw(0, 0, source); },
       RGB(200 ^ 100, 100 ^ 50, 255)},
      {"and", [&](TRasterCanvas& C) { C.CopyMode = TCopyMode::cmSrcAnd; C.Draw(0, 0, source); }, RGB(200 & 100, 100 & 50, 0)},
      {"or", [&](TRasterCanvas& C) { C.CopyMode = TCopyMode::cmSrcPaint; C.Draw(0, 0, source); },
       RGB(200 | 100, 100 | 50, 255)},
      {"transparent key left out", [&](TRasterCanvas& C) { C.TransparentDraw(Rect(0, 0, 2, 1), source, Rect(0, 0, 2, 1), RGB(200, 100, 0)); }, back},
      {"transparent other colour drawn", [&](TRasterCanvas& C) { C.TransparentDraw(Rect(0, 0, 2, 1), source, Rect(0, 0, 2, 1), clFuchsia); }, RGB(200, 100, 0)},
      {"alpha 0", [&](TRasterCanvas& C) { C.AlphaDraw(Rect(0, 0, 2, 1), source, Rect(0, 0, 2, 1), 0, false); }, back},
      // (s x 128 + d x 127 + 127) / 255 per channel
      {"alpha 128", [&](TRasterCanvas& C) { C.AlphaDraw(Rect(0, 0, 2, 1), source, Rect(0, 0, 2, 1), 128, false); },
       RGB((200 * 128 + 100 * 127 + 127) / 255, (100 * 128 + 50 * 127 + 127) / 255, (0 * 128 + 255 * 127 + 127) / 255)},
      {"alpha 255", [&](TRasterCanvas& C) { C.AlphaDraw(Rect(0, 0, 2, 1), source, Rect(0, 0, 2, 1), 255, false); }, RGB(200, 100, 0)},
  };
  for (const TCase& c : cases) {
    TSurface surface = Filled(3, 1, back);
    TRasterCanvas canvas(surface);
    c.draw(canvas);
    EXPECT_EQ(canvas.GetPixel(1, 0), c.expect) << c.name;
    EXPECT_EQ(canvas.GetPixel(2, 0), back) << c.name;
  }
}

TEST(RasterCanvas, PerPixelAlphaWeighsTheConstantBySourceAlpha) {
  TSurface source(3, 1, 0);
  source.SetPixel(0, 0, MakePixel(255, 255, 255, 0));
  source.SetPixel(1, 0, MakePixel(255, 255, 255, 128));
  source.SetPixel(2, 0, MakePixel(255, 255, 255, 255));
  TSurface surface = Filled(3, 1, clBlack);
  TRasterCanvas canvas(surface);
  canvas.AlphaDraw(Rect(0, 0, 3, 1), source, source.BoundsRect(), 255, true);
  EXPECT_EQ(canvas.GetPixel(0, 0), clBlack);
  EXPECT_EQ(canvas.GetPixel(1, 0), RGB(128, 128, 128));
  EXPECT_EQ(canvas.GetPixel(2, 0), clWhite);
  canvas.AlphaDraw(Rect(0, 0, 3, 1), source, source.BoundsRect(), 128, true);
  EXPECT_EQ(canvas.GetPixel(0, 0), clBlack);
  EXPECT_EQ(canvas.GetPixel(1, 0), RGB(128 + (127 * 64 + 127) / 255, 128 + (127 * 64 + 127) / 255, 128 + (127 * 64 + 127) / 255));
  // Onto translucent pixels, stretched: a whole-weight source pixel leaves its colour and
  // makes the pixel opaque, a weightless one leaves the pixel as it was, alpha included.
  TSurface glass(6, 1, MakePixel(10, 20, 30, 40));
  TRasterCanvas onGlass(glass);
  onGlass.AlphaDraw(Rect(0, 0, 6, 1), source, source.BoundsRect(), 255, true);
  EXPECT_EQ(glass.Pixel(0, 0), MakePixel(10, 20, 30, 40));
  EXPECT_EQ(glass.Pixel(1, 0), MakePixel(10, 20, 30, 40));
  EXPECT_EQ(glass.Pixel(4, 0), MakePixel(255, 255, 255, 255));
  EXPECT_EQ(glass.Pixel(5, 0), MakePixel(255, 255, 255, 255));
}

TEST(RasterCanvas, SourceRectanglesOutsideThePictureDrawNothingThere) {
  const TSurface source = Filled(2, 2, clRed);
  TSurface surface = Filled(4, 4, kBack);
  TRasterCanvas canvas(surface);
  canvas.StretchDraw(Rect(0, 0, 4, 4), source, Rect(-2, -2, 2, 2));
  EXPECT_EQ(canvas.GetPixel(0, 0), kBack);
  EXPECT_EQ(canvas.GetPixel(3, 3), clRed);
  canvas.StretchDraw(Rect(0, 0, 4, 4), source, Rect(0, 0, 0, 2));  // empty source: nothing
  canvas.StretchDraw(Rect(4, 0, 0, 4), source, Rect(0, 0, 2, 2));  // reversed destination: nothing
  EXPECT_EQ(canvas.GetPixel(0, 0), kBack);
}

TEST(RasterCanvas, ShapesComposeToTheSamePicture) {
  // The same picture drawn two ways: RoundRect with no rounding is Rectangle; a region of two
  // rectangles filled is the two FillRects.
  nx_test::TTempFolder folder("nxgraphics");
  TSurface a = Filled(30, 20, kBack), b = Filled(30, 20, kBack);
  TRasterCanvas ca(a), cb(b);
  for (TRasterCanvas* c : {&ca, &cb}) {
    c->Pen = TPen{clNavy, 2};
    c->Brush.Color = clYellow;
  }
  ca.RoundRect(Rect(1, 1, 20, 15), 0, 0);
  cb.Rectangle(Rect(1, 1, 20, 15));
  ca.Brush.Color = cb.Brush.Color = clGreen;
  ca.FillRegion(TRegion(Rect(22, 2, 26, 6)).Combine(TRegion(Rect(24, 4, 29, 18)), TRegionCombine::rcOr));
  cb.FillRect(Rect(22, 2, 26, 6));
  cb.FillRect(Rect(24, 4, 29, 18));
  EXPECT_TRUE(SameImage(a, b, folder, "compose"));
}

}  // namespace

// Geometry, colour and canvas helpers: rectangle rules, the popup placement over a model of
// two monitors, colour blending, contrast and HSL, style-colour names, condensed and turned
// text (golden picture), the tab-sheet colour and caption spacing, and delayed clicks.
#include "nx/nvcl/style/iNCLFunc.h"

#include "tests/nx/nvcl/NvclTestSupport.h"

#include "platform/graphics/RasterCanvas.h"

#include <cstdint>
#include <limits>

namespace {

using namespace nvcl_test;
using namespace nx_nvcl;
using namespace nx_graphics;

// ---- rectangles

TEST(NCLRectTest, RectangleRules) {
  const TRect r{10, 20, 110, 70};
  EXPECT_EQ(100, NCLRect::Width(r));
  EXPECT_EQ(50, NCLRect::Height(r));
  EXPECT_FALSE(NCLRect::Point(r, TPoint{10, 40}));  // on the edge
  EXPECT_TRUE(NCLRect::Point(r, TPoint{11, 21}));
  EXPECT_TRUE(NCLRect::Include(r, r));
  EXPECT_FALSE(NCLRect::Include(TRect{9, 20, 110, 70}, r));
  EXPECT_TRUE(NCLRect::sAreValid({}));
  EXPECT_FALSE(NCLRect::sAreValid({r, TRect{5, 5, 4, 5}}));
  EXPECT_EQ(NCLRect::Null(), NCLRect::Intersection(r, TRect{200, 200, 300, 300}));
  EXPECT_FALSE(NCLRect::IsIntersection(r, TRect{200, 200, 300, 300}));
  EXPECT_EQ((TRect{50, 20, 110, 40}), NCLRect::Intersection(r, TRect{50, 0, 300, 40}));
  EXPECT_EQ((TPoint{60, 45}), NCLRect::CentralPoint(r));
  EXPECT_EQ((TPoint{5, -5}), NCLRect::Shift(TPoint{1, 10}, TPoint{6, 5}));
  TRect m = r;
  NCLRect::Grow(m, 2);
  EXPECT_EQ((TRect{8, 18, 112, 72}), m);
  NCLRect::MoveTo(m, 0, 0);
  EXPECT_EQ((TRect{0, 0, 104, 54}), m);
  NCLRect::MoveBy(m, TPoint{3, 4});
  EXPECT_EQ((TRect{3, 4, 107, 58}), m);
  EXPECT_TRUE(NCLRect::IsNullSize(TRect{5, 5, 5, 5}));
  EXPECT_FALSE(NCLRect::IsNull(TRect{5, 5, 5, 5}));
  EXPECT_TRUE(NCLRect::IsSquare(TRect{0, 0, 7, 7}));
}

// Rectangles and points at the ends of the 32-bit plane: sums beyond it stop at its end.
TEST(NCLRectTest, SumsAtTheEndsOfThePlane) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  const TRect whole{kMin, kMin, kMax, kMax};
  EXPECT_EQ(kMax, NCLRect::Width(whole));
  EXPECT_EQ(kMax, NCLRect::Height(whole));
  EXPECT_EQ(kMin, NCLRect::Width(TRect{kMax, 0, kMin, 0}));
  EXPECT_FALSE(NCLRect::IsSquare(TRect{kMin, 0, kMax, 5}));
  EXPECT_EQ((TPoint{-1, -1}), NCLRect::CentralPoint(whole));
  EXPECT_EQ((TPoint{kMax, kMin}), NCLRect::Shift(TPoint{kMin, kMax}, TPoint{kMax, kMin}));
  TRect r = whole;
  NCLRect::Grow(r, 5);
  EXPECT_EQ(whole, r);
  r = TRect{};
  NCLRect::Grow(r, kMin);
  EXPECT_EQ((TRect{kMax, kMax, kMin, kMin}), r);
  r = TRect{0, 0, 10, 10};
  NCLRect::MoveBy(r, kMax, kMin);
  EXPECT_EQ((TRect{kMax, kMin, kMax, kMin + 10}), r);
  NCLRect::MoveTo(r, kMax, kMin);
  EXPECT_EQ((TRect{kMax, kMin, kMax, kMin + 10}), r);
  EXPECT_EQ((TRect{kMax, kMin, kMax, kMin}), NCLRect::Bounds(kMax, kMin, kMax, kMin));
  TPoint p{kMax, kMin};
  NCLRect::MoveBy(p, 1, -1);
  NCLRect::MoveByHorz(p, kMax);
  NCLRect::MoveByVert(p, kMin);
  EXPECT_EQ((TPoint{kMax, kMin}), p);
}

// Two monitors side by side; the primary one's work area leaves a bar of 40 at the top.
class TTwoMonitors : public THeadlessBackend {
 public:
  std::vector<TMonitorInfo> Monitors() override {
    return {TMonitorInfo{TRect{0, 0, 1920, 1080}, TRect{0, 40, 1920, 1080}, true},
            TMonitorInfo{TRect{1920, 0, 3200, 1024}, TRect{1920, 0, 3200, 1024}, false}};
  }
};

class HappyPosition : public ::testing::Test {
 protected:
  TApplication fApp{std::make_unique<TTwoMonitors>()};
};

TEST_F(HappyPosition, PicksTheFirstPlaceWithinAMonitor) {
  // Near the bottom edge: below does not fit, right of it with tops aligned does.
  EXPECT_EQ((TPoint{300, 700}), NCLRect::GetHappyPosition(TRect{100, 700, 300, 900}, 300, 200, false));
  // Plenty of room: below, left edges aligned.
  EXPECT_EQ((TPoint{100, 330}), NCLRect::GetHappyPosition(TRect{100, 300, 300, 330}, 300, 200, false));
  // At the right edge of the primary monitor the first two places straddle both monitors.
  EXPECT_EQ((TPoint{1600, 130}), NCLRect::GetHappyPosition(TRect{1700, 100, 1900, 130}, 300, 200, false));
  // On the second monitor's left edge: left of it falls on the primary monitor.
  EXPECT_EQ((TPoint{1920, 800}), NCLRect::GetHappyPosition(TRect{1920, 1000, 2100, 1020}, 300, 200, false));
  // A null control rectangle, or a popup that fits nowhere: the centre of the work area.
  EXPECT_EQ((TPoint{810, 460}), NCLRect::GetHappyPosition(TRect{}, 300, 200, false));
  EXPECT_EQ((TPoint{-40, 60}), NCLRect::GetHappyPosition(TRect{10, 10, 20, 20}, 2000, 1000, false));
}

TEST_F(HappyPosition, ShiftedByTheWorkAreaOffsetOfTheActiveFormsMonitor) {
  TForm form(nullptr);
  form.SetBounds(100, 100, 400, 300);
  form.ShowForm();
  EXPECT_EQ((TRect{0, 40, 1920, 1080}), NCLRect::GetScreenBounds());
  EXPECT_EQ((TPoint{0, 0}), NCLRect::GetMonitorLeftTopPoint());
  EXPECT_EQ((TPoint{0, 40}), NCLRect::GetPrimaryMonitorZeroPoint());
  EXPECT_EQ((TRect{1920, 0, 3200, 1024}), NCLRect::GetScreenBounds(1));
  EXPECT_EQ((TPoint{300, 660}), NCLRect::GetHappyPosition(TRect{100, 700, 300, 900}, 300, 200, true));
  // The default is never shifted.
  EXPECT_EQ((TPoint{810, 460}), NCLRect::GetHappyPosition(TRect{}, 300, 200, true));
  EXPECT_TRUE(NCLRect::IsRectInAnyMonitor(TRect{2000, 10, 2100, 20}));
  EXPECT_FALSE(NCLRect::IsRectInAnyMonitor(TRect{1900, 10, 2000, 20}));
}

// ---- colours

// The four centred places (8 to 11) are centred on the work area's width or height without
// its offset: here place 10 would fit only with the work area's 40 added, so none fits and
// the centre of the work area is the answer; place 8 centres a wide popup at 10.
TEST_F(HappyPosition, CentredPlacesTakeNoWorkAreaOffset) {
  EXPECT_EQ((TPoint{910, 60}), NCLRect::GetHappyPosition(TRect{500, 20, 600, 1030}, 100, 1000, false));
  EXPECT_EQ((TPoint{10, 520}), NCLRect::GetHappyPosition(TRect{100, 500, 1950, 520}, 1900, 200, false));
}

TEST(CFxColorTest, BlendEncodeAndContrast) {
  EXPECT_EQ(0x595959, CFxColor::BlendColors(clWhite, clBlack, 35));
  EXPECT_EQ(0x7F7F7F, CFxColor::BlendColors(clWhite, clBlack, 50));
  EXPECT_EQ(0xFFFFFF, CFxColor::BlendColors(clWhite, clBlack, 100));
  EXPECT_EQ(0x000000, CFxColor::BlendColors(clWhite, clBlack, 0));
  EXPECT_EQ(0xFFFFFF, CFxColor::BlendColors(clWhite, clBlack, 150));  // limited
  EXPECT_EQ(0x000000, CFxColor::BlendColors(clWhite, clBlack, -20));
  EXPECT_EQ(0xFFFFFF, CFxColor::BlendColors(clWindow, clBlack, 100));  // system colours resolved
  EXPECT_EQ(0x0000FF, CFxColor::EncodeColor(300, 0, 0));
  EXPECT_EQ(0x00FF00, CFxColor::EncodeColor(0, 0, 256));
  // Below 255 a channel keeps its low 8 bits: -5 is $FB, -300 is $D4, -1 is $FF.
  EXPECT_EQ(0xD4FFFB, CFxColor::EncodeColor(-5, -300, -1));
  EXPECT_EQ(0x0000FF, CFxColor::EncodeColor(INT32_MAX, INT32_MIN, 0));
  EXPECT_EQ(0x123456, CFxColor::EncodeColor(0x56, 0x12, 0x34));
  int r, b, g;
  CFxColor::DecodeColor(0x123456, r, b, g);
  EXPECT_EQ((std::vector<int>{0x56, 0x12, 0x34}), (std::vector<int>{r, b, g}));
  EXPECT_EQ(clBlack, CFxColor::GetVisibleContrastColor(clWhite));
  EXPECT_EQ(clWhite, CFxColor::GetVisibleContrastColor(0x800000));
  EXPECT_EQ(clBlack, CFxColor::GetVisibleContrastColor(clDefault));
  EXPECT_EQ(clBlack, CFxColor::GetVisibleContrastColor(clWindow));
  EXPECT_EQ(0xFFFFFF, CFxColor::FontColorForBackColor(clNavy));
  EXPECT_EQ(0, CFxColor::FontColorForBackColor(clSilver));
  // 85 + 0 + 0 -> 28: white; (85 + 85 + 85 x 1.5) / 3 = 99: black.
  EXPECT_EQ(0xFFFFFF, CFxColor::FontColorForBackColor(0x000055));
  EXPECT_EQ(0, CFxColor::FontColorForBackColor(0x555555));
  // At the thresholds: 0.3 r + 0.59 g + 0.11 b against 127.5, (r + b + 1.5 g) / 3 against 86.
  const struct {
    TColor Colour, Contrast, Font;
  } edges[] = {{RGB(127, 128, 127), clBlack, 0},     // 127.59; 148.67
               {RGB(128, 127, 128), clWhite, 0},     // 127.41; 148.83
               {RGB(0, 171, 0), clWhite, 0xFFFFFF},  // 100.89; 85.5
               {RGB(1, 171, 0), clWhite, 0xFFFFFF},  // 101.19; 85.83
               {RGB(0, 172, 0), clWhite, 0},         // 101.48; 86
               {clRed, clWhite, 0xFFFFFF},           // 76.5; 85
               {clLime, clBlack, 0}};                // 150.45; 127.5
  for (const auto& e : edges) {
    EXPECT_EQ(e.Contrast, CFxColor::GetVisibleContrastColor(e.Colour)) << std::hex << e.Colour;
    EXPECT_EQ(e.Font, CFxColor::FontColorForBackColor(e.Colour)) << std::hex << e.Colour;
  }
}

// Percentages and sizes at the ends of the 32-bit range: the limits of the blend hold, the
// placement falls back to the centre, and nothing overflows on the way.
TEST(CFxColorTest, BlendAtTheEndsOfThePercentRange) {
  const struct {
    TColor A, B;
    int Percent;
    TColor Blend;
  } cases[] = {
      {clWhite, clBlack, INT32_MAX, 0xFFFFFF}, {clWhite, clBlack, INT32_MIN, 0x000000},
      {clBlack, clWhite, INT32_MAX, 0x000000}, {clBlack, clWhite, INT32_MIN, 0xFFFFFF},
      {clBlack, clWhite, 35, 0xA5A5A5},  // 255 + floor(-89.25)
      {0x0A141E, 0x0A141E, INT32_MAX, 0x0A141E},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Blend, CFxColor::BlendColors(c.A, c.B, c.Percent)) << c.Percent;
}

TEST_F(HappyPosition, HugeAndNegativeSizesFallBackToTheCentre) {
  const TRect control{100, 300, 300, 330};
  // A popup larger than any screen: its centred place lies beyond the plane of places and is
  // held at its edge.
  EXPECT_EQ((TPoint{-kMaxPlace, -kMaxPlace}), NCLRect::GetHappyPosition(control, INT32_MAX, INT32_MAX, false));
  EXPECT_EQ((TPoint{(1920 - 40000) / 2, 40 + (1040 - 30000) / 2}), NCLRect::GetHappyPosition(control, 40000, 30000, false));
  const TPoint far = NCLRect::GetHappyPosition(TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 300, 200, true);
  EXPECT_EQ((TPoint{810, 40 + 420}), far);
  // A negative size is centred by the same rule; whatever place it gets, no overflow.
  NCLRect::GetHappyPosition(control, INT32_MIN, INT32_MIN, true);
  NCLRect::GetHappyPosition(TRect{INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MIN + 1}, INT32_MAX, 10, false);
}

TEST(CFxColorTest, HslValuesAndRoundTrips) {
  double h, s, l;
  CFxColor::ConvertRGB2HSL(255, 0, 0, h, s, l);
  EXPECT_DOUBLE_EQ(0, h);
  EXPECT_DOUBLE_EQ(1, s);
  EXPECT_DOUBLE_EQ(0.5, l);
  CFxColor::ConvertRGB2HSL(0, 0, 255, h, s, l);
  EXPECT_NEAR(240.0 / 360, h, 1e-12);
  CFxColor::ConvertRGB2HSL(255, 0, 128, h, s, l);  // green below blue: hue past 300 degrees
  EXPECT_NEAR((360 - 128.0 / 255 * 60) / 360, h, 1e-12);
  const Byte colours[][3] = {{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {200, 150, 100}, {17, 34, 51}, {250, 240, 10}};
  for (const auto& c : colours) {
    CFxColor::ConvertRGB2HSL(c[0], c[1], c[2], h, s, l);
    Byte r, g, b;
    CFxColor::ConvertHSL2RGB(h, s, l, r, g, b);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2]}), (std::vector<int>{r, g, b}));
  }
  // No saturation: the grey of the luminance.
  Byte r, g, b;
  CFxColor::ConvertHSL2RGB(0.3, 0, 0.5, r, g, b);
  EXPECT_EQ((std::vector<int>{128, 128, 128}), (std::vector<int>{r, g, b}));
}

// Edges of the rectangle and colour rules: touching rectangles, inverted ones, system
// colours read unresolved, hues outside 0..1 and the greys of RGB.
TEST(CFxColorTest, EdgesOfTheRectangleAndColourRules) {
  EXPECT_EQ((TRect{10, 0, 10, 10}), NCLRect::Intersection(TRect{0, 0, 10, 10}, TRect{10, 0, 20, 10}));
  EXPECT_TRUE(NCLRect::IsIntersection(TRect{0, 0, 10, 10}, TRect{10, 0, 20, 10}));
  EXPECT_EQ((TPoint{-2, -2}), NCLRect::CentralPoint(TRect{0, 0, -5, -5}));
  EXPECT_FALSE(NCLRect::IsValid(TRect{0, 0, -5, 5}));
  // clWindow unresolved is red 5, green and blue 0: a dark back colour, a white font.
  EXPECT_EQ(0xFFFFFF, CFxColor::FontColorForBackColor(clWindow));
  EXPECT_EQ(scEdit, CFxColor::StringToStyleColor(u"ButtonHot "));
  EXPECT_EQ(scButtonHot, CFxColor::StringToStyleColor(u"BUTTONHOT"));
  double h, sat, l;
  for (Byte grey : {Byte(0), Byte(255), Byte(77)}) {
    CFxColor::ConvertRGB2HSL(grey, grey, grey, h, sat, l);
    EXPECT_EQ(0.0, h);
    EXPECT_EQ(0.0, sat);
    EXPECT_DOUBLE_EQ(grey / 255.0, l);
  }
  const struct {
    double Hue;
    int Red, Green, Blue;
  } hues[] = {{1.0, 255, 0, 0}, {-0.5, 0, 255, 255}, {0.5, 0, 255, 255}};
  for (const auto& c : hues) {
    Byte r, g, b;
    CFxColor::ConvertHSL2RGB(c.Hue, 1, 0.5, r, g, b);
    EXPECT_EQ((std::vector<int>{c.Red, c.Green, c.Blue}), (std::vector<int>{r, g, b})) << c.Hue;
  }
  Byte r, g, b;
  CFxColor::ConvertHSL2RGB(7.25, 1, 0.5, r, g, b);  // far outside: any colour, no fault
  CFxColor::ConvertHSL2RGB(0.2, 1e300, -1e300, r, g, b);
}

TEST(CFxColorTest, StyleColourNames) {
  EXPECT_EQ(scWindow, CFxColor::StringToStyleColor(u"Window"));
  EXPECT_EQ(scWindow, CFxColor::StringToStyleColor(u"WINDOW"));
  EXPECT_EQ(scBorder, CFxColor::StringToStyleColor(u"border"));
  EXPECT_EQ(scToolBarGradientEnd, CFxColor::StringToStyleColor(u"ToolBarGradientEnd"));
  EXPECT_EQ(scEdit, CFxColor::StringToStyleColor(u"nonsense"));
  EXPECT_EQ(scEdit, CFxColor::StringToStyleColor(u""));
}

// ---- condensed and turned text

// The TextOut calls of a recording (the canvas also logs reading the pixel).
std::vector<TCanvasCall> TextOuts(const TRecordingCanvas& ACanvas) {
  std::vector<TCanvasCall> r;
  for (const TCanvasCall& call : ACanvas.Calls())
    if (call.Name == "TextOut") r.push_back(call);
  return r;
}

TEST(CondensedText, ShadeThenTextAndStateRestored) {
  TRecordingCanvas c(200, 100);
  c.Font.Color = clNavy;
  c.Brush.Color = clWhite;
  CFxCanvas::TextOutCondens(c, 10, 20, u"Ab");
  ASSERT_EQ(2u, TextOuts(c).size());
  EXPECT_EQ((std::vector<int>{11, 20}), TextOuts(c)[0].Args);
  // 35 % from white toward navy: red and green 255 + Floor(-255 x 0.35) = 165, blue
  // 255 + Floor(-127 x 0.35) = 210.
  EXPECT_EQ(0xD2A5A5, CFxColor::BlendColors(clNavy, clWhite, 35));
  EXPECT_NE(std::string::npos, TextOuts(c)[0].State.find("D2A5A5"));
  EXPECT_EQ((std::vector<int>{10, 20}), TextOuts(c)[1].Args);
  EXPECT_NE(std::string::npos, TextOuts(c)[1].ToString().find("800000"));
  EXPECT_EQ(clNavy, c.Font.Color);
  EXPECT_EQ(TBrushStyle::bsSolid, c.Brush.Style);
  // Bold text has no shade pass; the turned text always has one, bold removed, and the main
  // pass after it is not bold either: the font style comes back only at the end.
  c.Clear();
  c.Font.Style = fsBold;
  CFxCanvas::TextOutCondens(c, 10, 20, u"Ab");
  EXPECT_EQ(1u, TextOuts(c).size());
  c.Clear();
  CFxCanvas::AngleTextOutCondens(c, 900, 10, 50, u"Ab");
  ASSERT_EQ(2u, TextOuts(c).size());
  EXPECT_EQ((std::vector<int>{10, 51}), TextOuts(c)[0].Args);
  EXPECT_NE(std::string::npos, TextOuts(c)[0].State.find("font=$D2A5A5/"));
  EXPECT_NE(std::string::npos, TextOuts(c)[0].State.find("/0/o900"));
  EXPECT_EQ((std::vector<int>{10, 50}), TextOuts(c)[1].Args);
  EXPECT_NE(std::string::npos, TextOuts(c)[1].State.find("font=$800000/"));
  EXPECT_NE(std::string::npos, TextOuts(c)[1].State.find("/0/o900"));
  EXPECT_EQ(unsigned(fsBold), c.Font.Style);
  EXPECT_EQ(900, c.Font.Orientation);  // the font keeps its turn
  struct TCase {
    int Angle, DX, DY;
  } cases[] = {{900, 0, 1}, {450, 1, 1}, {0, 1, 0}, {-450, 1, -1}, {-900, 0, -1}, {1800, 0, 0}, {1125, 0, 1},
               {1126, 0, 0},  {675, 1, 1},   {676, 0, 1},   {225, 1, 0},   {226, 1, 1},   {-225, 1, -1},
               {-224, 1, 0},  {-675, 0, -1}, {-674, 1, -1}, {-1125, 0, 0}, {-1124, 0, -1}, {3600, 0, 0},
               {std::numeric_limits<int>::max(), 0, 0}, {std::numeric_limits<int>::min(), 0, 0}};
  for (const TCase& k : cases) {
    c.Clear();
    CFxCanvas::AngleTextOutCondens(c, k.Angle, 100, 100, u"x");
    EXPECT_EQ((std::vector<int>{100 + k.DX, 100 + k.DY}), TextOuts(c)[0].Args) << k.Angle;
  }
  // RotatedFontTextOut leaves the canvas font as it was.
  c.Font.Orientation = 0;
  TCanvasHelper::RotatedFontTextOut(c, 5, 5, 2700, u"x");
  EXPECT_EQ(0, c.Font.Orientation);
}

// Text at the ends of the plane: the shade one pixel beside it stops at the plane's end,
// and nothing of it lands on the surface.
TEST(CondensedText, AtTheEndsOfThePlane) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  TSurface s(20, 20, ColorToPixel(clWhite));
  TRasterCanvas c(s);
  c.Font.Color = clBlack;
  CFxCanvas::TextOutCondens(c, kMax, kMin, u"Ab");
  CFxCanvas::AngleTextOutCondens(c, -450, kMax, kMin, u"Ab");
  CFxCanvas::AngleTextOutCondens(c, 900, kMin, kMax, u"Ab");
  TRect box{kMin, kMin, kMax, kMax};
  CFxCanvas::TextRectCondens(c, box, u"", tfCenter);
  EXPECT_EQ((TRect{kMin, kMin, kMax, kMax}), box);
  TRect inverted{50, 50, 10, 10};
  CFxCanvas::TextRectCondens(c, inverted, u"Ab", tfCenter);
  EXPECT_EQ((TRect{50, 50, 10, 10}), inverted);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(ColorToPixel(clWhite), s.Pixel(x, y)) << x << "," << y;
}

// The shade is blended onto the pixel at the text's origin (the rectangle's top-left for
// TextRectCondens), not onto the brush; the rectangle's shade pass is one pixel to the right
// with the same format, and bold text has none.
TEST(CondensedText, ShadeOfThePixelAtTheOriginAndTheRectanglesPasses) {
  TRecordingCanvas c(200, 100);
  c.Font.Color = clNavy;
  c.Brush.Color = clWhite;
  c.SetPixel(10, 20, clRed);
  // 35 % from red toward navy: red 255 + Floor(-89.25) = 165, blue Floor(44.8) = 44.
  EXPECT_EQ(0x2C00A5, CFxColor::BlendColors(clNavy, clRed, 35));
  CFxCanvas::TextOutCondens(c, 10, 20, u"Ab");
  ASSERT_EQ(2u, TextOuts(c).size());
  EXPECT_NE(std::string::npos, TextOuts(c)[0].State.find("font=$2C00A5/"));
  c.Clear();
  TRect r{10, 20, 110, 50};
  CFxCanvas::TextRectCondens(c, r, u"Ab", tfCenter | tfSingleLine);
  std::vector<TCanvasCall> texts;
  for (const TCanvasCall& call : c.Calls())
    if (call.Name == "DrawText") texts.push_back(call);
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(11, texts[0].Args[0]);
  EXPECT_EQ(111, texts[0].Args[2]);
  EXPECT_EQ(texts[0].Args[4], texts[1].Args[4]);  // the same format
  EXPECT_NE(std::string::npos, texts[0].State.find("font=$2C00A5/"));
  EXPECT_EQ((std::vector<int>{10, 20, 110, 50}), std::vector<int>(texts[1].Args.begin(), texts[1].Args.begin() + 4));
  EXPECT_NE(std::string::npos, texts[1].State.find("font=$800000/"));
  EXPECT_EQ(TBrushStyle::bsSolid, c.Brush.Style);
  EXPECT_EQ(clNavy, c.Font.Color);
  c.Clear();
  c.Font.Style = fsBold;
  CFxCanvas::TextRectCondens(c, r, u"Ab", tfCenter | tfSingleLine);
  int draws = 0;
  for (const TCanvasCall& call : c.Calls()) draws += call.Name == "DrawText";
  EXPECT_EQ(1, draws);
  EXPECT_EQ(unsigned(fsBold), c.Font.Style);
}

TEST(CondensedText, GoldenCondensedAndTurnedText) {
  TSurface s(360, 170, ColorToPixel(clWhite));
  TRasterCanvas c(s);
  c.Font.Height = -15;
  c.Font.Color = RGB(20, 40, 110);
  c.TextOut(10, 8, u"Obyčajný text");
  CFxCanvas::TextOutCondens(c, 10, 30, u"Zhustený text");
  c.Font.Style = fsBold;
  CFxCanvas::TextOutCondens(c, 10, 52, u"Tučný bez tieňa");
  c.Font.Style = 0;
  c.Brush.Color = RGB(255, 240, 200);
  c.FillRect(TRect{10, 80, 200, 110});
  TRect box{10, 80, 200, 110};
  CFxCanvas::TextRectCondens(c, box, u"V obdĺžniku", tfCenter | tfVerticalCenter | tfSingleLine);
  c.Brush.Style = TBrushStyle::bsClear;
  CFxCanvas::AngleTextOutCondens(c, 900, 230, 160, u"Hore 90°");
  CFxCanvas::AngleTextOutCondens(c, 2700, 330, 10, u"Dolu 270°");
  c.Font.Orientation = 0;
  EXPECT_TRUE(MatchesGolden(s, "condensed_and_turned_text"));
}

// ---- theme helpers

class ThemeHelpers : public NvclTest {};

TEST_F(ThemeHelpers, TabSheetParentAndCaptionSpacing) {
  TForm form(nullptr);
  auto* pages = new TNVclPageControl(&form);
  pages->SetParent(&form);
  auto* a = new TNvclTabSheet(&form);
  a->SetText(u"Prvá");
  a->SetPageControl(pages);
  auto* b = new TNvclTabSheet(&form);
  b->SetText(u"Druhá");
  b->SetPageControl(pages);
  auto* inA = new TWinControl(&form);
  inA->SetParent(a);
  auto* inB = new TWinControl(&form);
  inB->SetParent(b);
  EXPECT_TRUE(CFxTheme::CheckTabSheetParent(inA));
  b->SetTabVisible(false);
  EXPECT_FALSE(CFxTheme::CheckTabSheetParent(inB));
  EXPECT_FALSE(CFxTheme::CheckTabSheetParent(pages));
  EXPECT_THROW(CFxTheme::CheckTabSheetParent(nullptr), EAssertionFailed);
  CFxTheme::ApplyTabsCaptionSpacing(pages, true);
  EXPECT_EQ(u"Prvá\u00A0\u00A0", a->Text());
  EXPECT_EQ(u"Prvá\u00A0\u00A0", pages->Tabs()[0]);
  CFxTheme::ApplyTabsCaptionSpacing(pages, true);  // added once
  EXPECT_EQ(u"Druhá\u00A0\u00A0", b->Text());
  // This system reports no Windows version: no spacing wanted, so it is taken away.
  EXPECT_FALSE(CFxTheme::TabCaptionSpacingWanted(nullptr));
  CFxTheme::UpdateTabsCaption(nullptr, pages);
  EXPECT_EQ(u"Prvá", a->Text());
  EXPECT_EQ(u"Druhá", b->Text());
  EXPECT_THROW(CFxTheme::UpdateTabsCaption(nullptr, nullptr), EAssertionFailed);
}

// A sheet with a hidden tab is passed over on the way up to one whose tab shows; captions of
// no-break spaces alone lose what they have, empty ones gain the spacing.
TEST_F(ThemeHelpers, HiddenTabsPassedOverAndCaptionsOfSpacesAlone) {
  TForm form(nullptr);
  auto* outer = new TNVclPageControl(&form);
  outer->SetParent(&form);
  auto* shown = new TNvclTabSheet(&form);
  shown->SetPageControl(outer);
  auto* inner = new TNVclPageControl(&form);
  inner->SetParent(shown);
  auto* hidden = new TNvclTabSheet(&form);
  hidden->SetPageControl(inner);
  hidden->SetTabVisible(false);
  auto* deep = new TWinControl(&form);
  deep->SetParent(hidden);
  EXPECT_TRUE(CFxTheme::CheckTabSheetParent(deep));
  shown->SetTabVisible(false);
  EXPECT_FALSE(CFxTheme::CheckTabSheetParent(deep));

  auto* pages = new TNVclPageControl(&form);
  pages->SetParent(&form);
  const char16_t* captions[] = {u"\u00A0", u"", u"A\u00A0"};
  std::vector<TNvclTabSheet*> sheets;
  for (const char16_t* caption : captions) {
    sheets.push_back(new TNvclTabSheet(&form));
    sheets.back()->SetText(caption);
    sheets.back()->SetPageControl(pages);
  }
  CFxTheme::UpdateTabsCaption(nullptr, pages);  // no spacing wanted here
  EXPECT_EQ(u"", sheets[0]->Text());
  EXPECT_EQ(u"", sheets[1]->Text());
  EXPECT_EQ(u"", sheets[2]->Text());
  CFxTheme::ApplyTabsCaptionSpacing(pages, true);
  EXPECT_EQ(u"\u00A0\u00A0", sheets[1]->Text());
}

TEST_F(ThemeHelpers, TabSheetColourIsCachedUntilReset) {
  CFxTheme::ResetTabSheetColor();
  const TColor first = CFxTheme::GetTabSheetColor();
  EXPECT_NE(clNone, first);
  EXPECT_EQ(first, CFxTheme::GetTabSheetColor());
  CFxTheme::ResetTabSheetColor();
  EXPECT_EQ(first, CFxTheme::GetTabSheetColor());
  TSurface s(40, 40);
  TRasterCanvas c(s);
  EXPECT_GT(CFxTheme::TextHeight(c, StyleServices().GetElementDetails(ttBody)), 0);
}

// ---- delayed clicks

// A button: the second press of a double click clicks again, as a push button does.
class TActionButton : public TWinControl {
 public:
  using TWinControl::TWinControl;
  void DblClick() override { Click(); }
};

class DelayedClick : public NvclTest {};

TEST_F(DelayedClick, DoubleClickRunsTheActionOnce) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* button = new TActionButton(&form);
  button->SetParent(&form);
  button->SetBounds(10, 10, 80, 25);
  form.ShowForm();
  int ident = 0;
  std::vector<TObject*> runs;
  std::function<void(TObject*)> click;
  click = [&](TObject* ASender) {
    TObject* sender = ASender;
    if (DelayNotifyEvent(click, sender, &ident)) return;
    try {
      runs.push_back(sender);
      Application().ProcessMessages();  // the action's own work lets messages through
    } catch (...) {
      StopDelayedNotifyEvent(&ident);
      throw;
    }
    StopDelayedNotifyEvent(&ident);
  };
  button->OnClick = click;
  // Both clicks of a double click arrive before the queued run.
  QueueClick(fApp, *button, 20, 15);
  QueueClick(fApp, *button, 20, 15);
  Application().ProcessMessages();
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ(button, runs[0]);  // the first caller's sender
  EXPECT_EQ(0, DelayedEventCount());
  // A later click runs it again.
  TUserInput::Click(*button, 20, 15);
  EXPECT_EQ(2u, runs.size());
  StopDelayedNotifyEvent(&ident);  // nothing pending: ignored
}

}  // namespace

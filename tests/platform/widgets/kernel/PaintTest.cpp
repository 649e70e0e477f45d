// Painting: invalidated parts are painted by the pump (WM_PAINT after the posted messages)
// into each window's surface through the canvas; graphic controls paint on their parent;
// scrolling moves pixels and invalidates exactly the uncovered strip; a control renders to
// a PNG file.
#include "platform/graphics/Png.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TempFolder.h"

namespace widgets_test {
namespace {

using nx_graphics::Bounds;
using nx_graphics::ColorToPixel;
using nx_graphics::TRegion;
using PaintTest = WidgetTest;

// Paints horizontal bands: row y gets the colour RGB(y, 0, 0); counts its paints and keeps
// the clip of the last one.
class TBands : public TWinControl {
 public:
  using TWinControl::TWinControl;
  int Paints = 0;
  TRect LastClip;
  void Paint(TCanvas& ACanvas) override {
    ++Paints;
    LastClip = ACanvas.ClipBounds();
    for (int y = 0; y < Height(); ++y) {
      ACanvas.Brush.Color = nx_graphics::RGB(y, 0, 0);
      ACanvas.FillRect(Bounds(0, y, Width(), 1));
    }
  }
};

class TDot : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  void Paint(TCanvas& ACanvas) override {
    ACanvas.Brush.Color = nx_graphics::clBlue;
    ACanvas.FillRect(Bounds(1, 1, Width() - 2, Height() - 2));
  }
};

TEST_F(PaintTest, InvalidatedPartsArePaintedByThePump) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 40, 30);
  form.SetColor(nx_graphics::clWhite);
  TBands bands(&form);
  bands.SetBounds(10, 5, 20, 20);
  bands.SetParent(&form);
  TDot dot(&form);
  dot.SetBounds(2, 2, 6, 6);
  dot.SetParent(&form);
  form.ShowForm();
  EXPECT_EQ(bands.Paints, 0);
  fApp.ProcessMessages();
  EXPECT_EQ(bands.Paints, 1);
  EXPECT_TRUE(Headless().UpdateRegion(bands.Handle()).IsEmpty());
  const TSurface& own = Headless().Surface(bands.Handle());
  EXPECT_EQ(own.Pixel(3, 7), ColorToPixel(nx_graphics::RGB(7, 0, 0)));
  // The graphic control is on the form's surface; around it the form's colour.
  const TSurface& formPixels = Headless().Surface(form.Handle());
  EXPECT_EQ(formPixels.Pixel(2, 2), ColorToPixel(nx_graphics::clWhite));
  EXPECT_EQ(formPixels.Pixel(3, 3), ColorToPixel(nx_graphics::clBlue));
  EXPECT_EQ(formPixels.Pixel(7, 7), ColorToPixel(nx_graphics::clWhite));

  // Only what was invalidated is painted, after the posted messages.
  std::vector<std::string> log;
  TLogPanel other(nullptr, nullptr, log, u"Other");
  fApp.ProcessMessages();
  fApp.PostMessage(other.Handle(), WM_USER + 1, 1);
  bands.InvalidateRect(Bounds(0, 4, 20, 3));
  TWindowMsg m;
  ASSERT_TRUE(fApp.PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.Message, WM_USER + 1);
  fApp.DispatchMessage(m);
  ASSERT_TRUE(fApp.PeekMessage(m, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.Message, WM_PAINT);
  EXPECT_EQ(m.Hwnd, bands.Handle());
  fApp.ProcessMessages();
  EXPECT_EQ(bands.Paints, 2);
  EXPECT_EQ(bands.LastClip, Bounds(0, 4, 20, 3));
  // Hidden windows wait with their painting.
  bands.SetVisible(false);
  bands.Invalidate();
  fApp.ProcessMessages();
  EXPECT_EQ(bands.Paints, 2);
}

TEST_F(PaintTest, ScrollRectMovesPixelsAndInvalidatesTheUncoveredStrip) {
  TBands bands(nullptr);
  bands.SetBounds(0, 0, 20, 40);
  bands.HandleNeeded();
  bands.Update();
  ASSERT_TRUE(Headless().UpdateRegion(bands.Handle()).IsEmpty());

  // Up by 10 inside rows 5 to 34: rows 5..24 show what rows 15..34 had, rows 25..34 are
  // uncovered; nothing outside the rectangle changes.
  const TRegion uncovered = bands.ScrollRect(0, -10, Bounds(0, 5, 20, 30), bands.ClientRect());
  EXPECT_EQ(uncovered, TRegion(Bounds(0, 25, 20, 10)));
  EXPECT_EQ(Headless().UpdateRegion(bands.Handle()), TRegion(Bounds(0, 25, 20, 10)));
  const TSurface& s = Headless().Surface(bands.Handle());
  for (int y : {0, 4, 5, 24, 25, 35, 39}) {
    const int expected = y >= 5 && y < 25 ? y + 10 : y;
    EXPECT_EQ(s.Pixel(7, y), ColorToPixel(nx_graphics::RGB(expected, 0, 0))) << "row " << y;
  }

  // Inside a clip only the clip's pixels change; every one of them got a moved pixel.
  bands.Update();
  const TSurface before = Headless().Surface(bands.Handle());
  EXPECT_TRUE(bands.ScrollRect(0, -10, bands.ClientRect(), Bounds(0, 0, 20, 20)).IsEmpty());
  for (int y : {0, 19, 20, 39}) EXPECT_EQ(s.Pixel(7, y), before.Pixel(7, y < 20 ? y + 10 : y)) << "row " << y;
  // Left by 3 inside the left half: the half's right edge is uncovered.
  EXPECT_EQ(bands.ScrollRect(-3, 0, Bounds(0, 0, 10, 40), bands.ClientRect()), TRegion(Bounds(7, 0, 3, 40)));

  // Down and right, the rows overlapping their sources: each pixel comes from 4 rows above
  // and 2 columns to the left as they were before the move.
  bands.Invalidate();
  bands.Update();
  const TSurface unmoved = Headless().Surface(bands.Handle());
  EXPECT_EQ(bands.ScrollRect(2, 4, bands.ClientRect(), bands.ClientRect()),
            TRegion(Bounds(0, 0, 20, 4)).Combine(TRegion(Bounds(0, 4, 2, 36)), nx_graphics::TRegionCombine::rcOr));
  for (int y : {4, 5, 20, 39})
    for (int x : {2, 7, 19}) EXPECT_EQ(s.Pixel(x, y), unmoved.Pixel(x - 2, y - 4)) << x << "," << y;

  // A pending update region moves with the pixels.
  bands.Update();
  bands.InvalidateRect(Bounds(0, 30, 20, 2));
  bands.ScrollRect(0, -10, bands.ClientRect(), bands.ClientRect());
  EXPECT_EQ(Headless().UpdateRegion(bands.Handle()),
            TRegion(Bounds(0, 20, 20, 2)).Combine(TRegion(Bounds(0, 30, 20, 10)), nx_graphics::TRegionCombine::rcOr));
}

TEST_F(PaintTest, ScrollByMovesTheChildren) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 50, 50);
  TBands child(&form);
  child.SetBounds(10, 10, 5, 5);
  child.SetParent(&form);
  form.ShowForm();
  fApp.ProcessMessages();
  form.ScrollBy(0, 20);
  EXPECT_EQ(child.BoundsRect(), Bounds(10, 30, 5, 5));
  EXPECT_EQ(Headless().WindowBounds(child.Handle()), Bounds(10, 30, 5, 5));
  EXPECT_EQ(Headless().UpdateRegion(form.Handle()), TRegion(Bounds(0, 0, 50, 20)));
}

TEST_F(PaintTest, RenderToPngDrawsTheChildWindowsOverTheirParent) {
  nx_test::TTempFolder folder("widgets");
  TForm form(nullptr);
  form.SetBounds(0, 0, 30, 20);
  form.SetColor(nx_graphics::clWhite);
  TWinControl red(&form);
  red.SetColor(nx_graphics::clRed);
  red.SetBounds(20, 10, 20, 20);  // partly outside the form: cut off
  red.SetParent(&form);
  TWinControl hidden(&form);
  hidden.SetColor(nx_graphics::clBlack);
  hidden.SetBounds(0, 0, 5, 5);
  hidden.SetParent(&form);
  hidden.SetVisible(false);
  TDot dot(&form);
  dot.SetBounds(0, 10, 4, 4);
  dot.SetParent(&form);

  const String file = folder.PathOf("form.png");
  RenderToPng(form, file);
  const TSurface picture = nx_graphics::ReadPngFile(file);
  TSurface expected(30, 20, ColorToPixel(nx_graphics::clWhite));
  for (int y = 10; y < 20; ++y)
    for (int x = 20; x < 30; ++x) expected.SetPixel(x, y, ColorToPixel(nx_graphics::clRed));
  for (int y = 11; y < 13; ++y)
    for (int x = 1; x < 3; ++x) expected.SetPixel(x, y, ColorToPixel(nx_graphics::clBlue));
  EXPECT_EQ(picture, expected);
  // A graphic control renders as its part of the parent.
  EXPECT_EQ(RenderToSurface(dot).Pixel(1, 1), ColorToPixel(nx_graphics::clBlue));
  EXPECT_EQ(RenderToSurface(dot).Width(), 4);
}

// A windowed control whose frame is a border line, painting its client's top-left corner.
class TBordered : public TWinControl {
 public:
  using TWinControl::TWinControl;
  uint32_t WindowStyle() const override { return WS_BORDER; }
  void Paint(TCanvas& ACanvas) override {
    ACanvas.Brush.Color = nx_graphics::clBlue;
    ACanvas.FillRect(TRect{0, 0, 2, 2});
  }
};

// Places and sizes at the ends of 32 bits, as a program or a form file may give them: a
// control holds its place within +-kMaxPlace and its size within 0 to kMaxPlace, so its
// edges are a place plus a size; a window larger than its headless pixels keeps their
// top-left part, a framed one paints its client there and a graphic control larger than any
// picture paints what lies on its parent's pixels. Nothing raises out of painting.
TEST_F(PaintTest, PlacesAndSizesAtTheEndsOfTheIntegersAreHeldAndPaint) {
  constexpr int kMax = nx_graphics::kMaxPlace;
  const struct {
    int Left, Top, Width, Height;
    TRect Held;
  } cases[] = {
      {20, 0, INT32_MAX, 10, TRect{20, 0, 20 + kMax, 10}},
      {0, 0, 40000, 300, TRect{0, 0, 40000, 300}},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, TRect{-kMax, -kMax, 0, 0}},
      {INT32_MAX, 5, INT32_MAX, 1, TRect{kMax, 5, 2 * kMax, 6}},
      {-1, -1, INT32_MIN, 65535, TRect{-1, -1, -1, 65534}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Left) + ", " + std::to_string(c.Top) + ", " + std::to_string(c.Width) + ", " +
                 std::to_string(c.Height));
    TForm form(nullptr);
    form.SetBounds(0, 0, 60, 40);
    form.SetColor(nx_graphics::clWhite);
    TBordered framed(&form);
    framed.SetParent(&form);
    TDot dot(&form);
    dot.SetParent(&form);
    form.ShowForm();
    for (TControl* control : std::initializer_list<TControl*>{&framed, &dot, &form}) {
      control->SetBounds(c.Left, c.Top, c.Width, c.Height);
      EXPECT_EQ(control->BoundsRect(), c.Held);
      EXPECT_NO_THROW(fApp.ProcessMessages());
      EXPECT_NO_THROW((void)RenderToSurface(form));
    }
  }
  // The pixels of a window 40000 wide and of what lies on it.
  TForm form(nullptr);
  form.SetColor(nx_graphics::clWhite);
  form.SetBounds(0, 0, 40000, 300);
  TBordered framed(&form);
  framed.SetParent(&form);
  framed.SetBounds(0, 0, 40000, 100);
  TDot dot(&form);
  dot.SetParent(&form);
  dot.SetBounds(0, 120, 40000, 50);
  form.ShowForm();
  const TSurface picture = RenderToSurface(form);
  EXPECT_EQ(picture.Width(), nx_graphics::kMaxSurfaceSide);
  EXPECT_EQ(picture.Height(), 300);
  EXPECT_EQ(picture.Pixel(1, 1), ColorToPixel(nx_graphics::clBlue)) << "the framed window's client, inside its border";
  EXPECT_EQ(picture.Pixel(5, 125), ColorToPixel(nx_graphics::clBlue)) << "the graphic control";
  EXPECT_EQ(picture.Pixel(5, 200), ColorToPixel(nx_graphics::clWhite));
}

// WM_SETREDRAW 0 on a parent holds back the painting of it and its children (what is
// invalid waits); WM_SETREDRAW 1 lets it go, and RedrawWindow with RDW_ALLCHILDREN marks
// the whole tree again.
TEST_F(PaintTest, RedrawOffHoldsThePaintingOfTheTree) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 40, 30);
  TBands outer(&form);
  outer.SetBounds(0, 0, 30, 30);
  outer.SetParent(&form);
  TBands inner(&form);
  inner.SetBounds(2, 2, 10, 10);
  inner.SetParent(&outer);
  form.ShowForm();
  fApp.ProcessMessages();
  ASSERT_EQ(outer.Paints, 1);
  ASSERT_EQ(inner.Paints, 1);

  EXPECT_EQ(outer.Perform(WM_SETREDRAW, 0), 0);
  EXPECT_TRUE(inner.RedrawSuspended());
  inner.Invalidate();
  outer.Invalidate();
  fApp.ProcessMessages();
  outer.Update();
  EXPECT_EQ(outer.Paints, 1);
  EXPECT_EQ(inner.Paints, 1);
  EXPECT_FALSE(Headless().UpdateRegion(inner.Handle()).IsEmpty());

  EXPECT_EQ(outer.Perform(WM_SETREDRAW, 1), 0);
  EXPECT_FALSE(inner.RedrawSuspended());
  fApp.ProcessMessages();
  EXPECT_EQ(outer.Paints, 2);
  EXPECT_EQ(inner.Paints, 2);

  outer.RedrawWindow(RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(outer.Paints, 3);
  EXPECT_EQ(inner.Paints, 3);
}

}  // namespace
}  // namespace widgets_test

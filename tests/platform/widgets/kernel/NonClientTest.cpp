// The non-client area: a window with a frame (a border line or a sunken client edge) has its
// client area inside the frame; its children, its painting, its alignment and the mouse are
// taken through the frame; the frame is painted by WM_NCPAINT and answered by the hit test;
// a press on the frame is the frame's (a non-client message), not the client's.
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "platform/widgets/kernel/Themes.h"

namespace widgets_test {
namespace {

using nx_graphics::ColorToPixel;
using NonClientTest = WidgetTest;

// A panel whose frame follows its style bits; it logs its frame paintings and the presses
// it receives.
class TFramed : public TWinControl {
 public:
  using TWinControl::TWinControl;
  uint32_t Style = 0, ExStyle = 0;
  int FramePaints = 0;
  std::vector<std::pair<Cardinal, TPoint>> Presses;
  uint32_t WindowStyle() const override { return Style; }
  uint32_t WindowExStyle() const override { return ExStyle; }
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == WM_NCPAINT) ++FramePaints;
    if (AMessage.Msg == WM_LBUTTONDOWN || AMessage.Msg == WM_NCLBUTTONDOWN) {
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      Presses.push_back({AMessage.Msg, TPoint{m.XPos(), m.YPos()}});
    }
    TWinControl::WndProc(AMessage);
  }
  void Paint(TCanvas& ACanvas) override {
    ACanvas.Brush.Color = nx_graphics::clBlue;
    ACanvas.FillRect(TRect{0, 0, 2, 2});  // the client's top-left corner
  }
};

TEST_F(NonClientTest, TheClientAreaLiesInsideTheFrameOfTheStyleBits) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 60, 40);
  TFramed panel(&form);
  panel.SetBounds(5, 5, 30, 20);
  panel.SetParent(&form);
  struct TCase {
    uint32_t Style, ExStyle;
    int Width;
  } cases[] = {{0, 0, 0}, {WS_BORDER, 0, 1}, {0, WS_EX_CLIENTEDGE, 2}, {WS_BORDER, WS_EX_CLIENTEDGE, 2}};
  for (const TCase& c : cases) {
    panel.Style = c.Style;
    panel.ExStyle = c.ExStyle;
    panel.FrameChanged();
    EXPECT_EQ(panel.ClientRect(), (TRect{0, 0, 30 - 2 * c.Width, 20 - 2 * c.Width})) << c.Width;
    EXPECT_EQ(panel.ClientOrigin(), (TPoint{c.Width, c.Width}));
    EXPECT_EQ(panel.ClientToTop(TPoint{0, 0}), (TPoint{5 + c.Width, 5 + c.Width}));
  }
}

TEST_F(NonClientTest, ChildrenPaintingAndTheHitTestGoThroughTheFrame) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 60, 40);
  form.SetColor(nx_graphics::clWhite);
  TFramed panel(&form);
  panel.ExStyle = WS_EX_CLIENTEDGE;
  panel.SetColor(nx_graphics::clYellow);
  panel.SetBounds(10, 10, 30, 20);
  panel.SetParent(&form);
  TWinControl child(&form);
  child.SetColor(nx_graphics::clRed);
  child.SetAlign(TAlign::alRight);
  child.SetWidth(4);
  child.SetParent(&panel);
  // Aligned inside the client area: 26 x 16 at (2, 2) of the window.
  EXPECT_EQ(child.BoundsRect(), (TRect{22, 0, 26, 16}));

  const TSurface picture = RenderToSurface(form);
  EXPECT_GT(panel.FramePaints, 0);
  // The sunken edge: shadow outside at the top-left, the client's own pixels inside.
  EXPECT_EQ(picture.Pixel(10, 10), ColorToPixel(nx_graphics::ColorToRGB(nx_graphics::clBtnShadow)));
  EXPECT_EQ(picture.Pixel(12, 12), ColorToPixel(nx_graphics::clBlue));       // client (0, 0)
  EXPECT_EQ(picture.Pixel(14, 14), ColorToPixel(nx_graphics::clYellow));     // client background
  EXPECT_EQ(picture.Pixel(12 + 22, 12), ColorToPixel(nx_graphics::clRed));   // the child, through the frame
  EXPECT_EQ(picture.Pixel(39, 20), ColorToPixel(nx_graphics::ColorToRGB(nx_graphics::clBtnHighlight)));

  EXPECT_EQ(panel.Perform(WM_NCHITTEST, 0, PointToLParam(5, 5)), HTCLIENT);
  EXPECT_EQ(panel.Perform(WM_NCHITTEST, 0, PointToLParam(1, 5)), HTBORDER);
  EXPECT_EQ(panel.Perform(WM_NCHITTEST, 0, PointToLParam(30, 5)), HTNOWHERE);

  // Invalidating the client leaves the frame alone; InvalidateFrame marks only the frame.
  const int before = panel.FramePaints;
  panel.Invalidate();
  panel.Update();
  EXPECT_EQ(panel.FramePaints, before);
  panel.InvalidateFrame();
  panel.Update();
  EXPECT_EQ(panel.FramePaints, before + 1);
}

TEST_F(NonClientTest, APressOnTheFrameIsTheFramesAndOneInsideIsTheClients) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 60, 40);
  form.Show();
  TFramed panel(&form);
  panel.Style = WS_BORDER;
  panel.SetBounds(10, 10, 30, 20);
  panel.SetParent(&form);
  TUserInput::MouseDown(form, 10, 15);  // on the border line
  TUserInput::MouseUp(form, 10, 15);
  TUserInput::MouseDown(form, 13, 15);  // client (2, 4)
  TUserInput::MouseUp(form, 13, 15);
  ASSERT_EQ(panel.Presses.size(), 2u);
  EXPECT_EQ(panel.Presses[0].first, WM_NCLBUTTONDOWN);
  EXPECT_EQ(panel.Presses[0].second, (TPoint{0, 5}));  // window coordinates
  EXPECT_EQ(panel.Presses[1].first, WM_LBUTTONDOWN);
  EXPECT_EQ(panel.Presses[1].second, (TPoint{2, 4}));  // client coordinates
}

}  // namespace
}  // namespace widgets_test

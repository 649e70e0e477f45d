// The hint of a control: the window comes after the pause on the application's clock, below
// the pointer, keeps showing while the same text is asked for, goes for another text, on
// CancelHint, after the hide pause and with its control; its picture has the hint colours
// and one row per line.
#include "platform/widgets/menus/HintWindow.h"
#include "platform/widgets/menus/Menus.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

#include <cstdlib>

namespace widgets_test {
namespace {

class HintWindowTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(100, 80, 300, 200);
    fPanel = new TLogPanel(&fForm, &fForm, fLog, u"Panel");
    fPanel->SetBounds(10, 10, 200, 100);
    fForm.ShowForm();
  }
  std::vector<std::string> fLog;
  TForm fForm{nullptr};
  TLogPanel* fPanel = nullptr;
};

TEST_F(HintWindowTest, ShowsAfterThePauseBelowThePointerAndGoesAgain) {
  THintController hints(nullptr);
  EXPECT_EQ(hints.HintPause(), 500u);
  hints.HintMouseMessage(*fPanel, TPoint{30, 40}, u"Názov súboru");
  fApp.AdvanceClock(499);
  EXPECT_FALSE(hints.HintShown());
  EXPECT_EQ(hints.Window(), nullptr);
  fApp.AdvanceClock(1);
  ASSERT_TRUE(hints.HintShown());
  const TPoint below = ClientToScreen(*fPanel, TPoint{30, 60});
  EXPECT_EQ(hints.Window()->Left(), below.X);
  EXPECT_EQ(hints.Window()->Top(), below.Y);
  EXPECT_EQ(hints.Window()->HintText(), u"Názov súboru");
  EXPECT_TRUE(Headless().WindowParams(hints.Window()->Handle()).NoActivate);

  // The same text asked again leaves the shown hint alone; another text hides it and waits.
  hints.HintMouseMessage(*fPanel, TPoint{35, 40}, u"Názov súboru");
  EXPECT_TRUE(hints.HintShown());
  EXPECT_EQ(hints.Window()->Left(), below.X);
  hints.HintMouseMessage(*fPanel, TPoint{120, 40}, u"Popis");
  EXPECT_FALSE(hints.HintShown());
  fApp.AdvanceClock(500);
  ASSERT_TRUE(hints.HintShown());
  EXPECT_EQ(hints.Window()->HintText(), u"Popis");
  EXPECT_EQ(hints.Window()->Left(), ClientToScreen(*fPanel, TPoint{120, 60}).X);

  // It goes by itself after the hide pause.
  fApp.AdvanceClock(hints.HintHidePause());
  EXPECT_FALSE(hints.HintShown());

  // CancelHint stops a waiting hint; a blank text cancels as well.
  hints.HintMouseMessage(*fPanel, TPoint{30, 40}, u"Popis");
  hints.CancelHint();
  fApp.AdvanceClock(1000);
  EXPECT_FALSE(hints.HintShown());
  hints.HintMouseMessage(*fPanel, TPoint{30, 40}, u"Popis");
  hints.HintMouseMessage(*fPanel, TPoint{30, 40}, u"  ");
  fApp.AdvanceClock(1000);
  EXPECT_FALSE(hints.HintShown());

  // The control going takes the window with it; a pause running for it shows nothing.
  hints.HintMouseMessage(*fPanel, TPoint{30, 40}, u"Popis");
  fApp.AdvanceClock(500);
  ASSERT_NE(hints.Window(), nullptr);
  hints.ControlGone(*fPanel);
  EXPECT_EQ(hints.Window(), nullptr);
  fApp.AdvanceClock(1000);
  EXPECT_EQ(hints.Window(), nullptr);
}

TEST_F(HintWindowTest, ThePictureHasTheHintColoursAndOneRowPerLine) {
  THintWindow window(nullptr);
  window.SetParent(fPanel);
  const TRect one = window.CalcHintRect(u"Názov súboru");
  const TRect two = window.CalcHintRect(u"Názov súboru\r\nPopis");
  EXPECT_EQ(two.Right, one.Right);
  EXPECT_GT(two.Bottom, one.Bottom + 8);
  window.ActivateHint(TPoint{150, 150}, u"Názov súboru\r\nPopis");
  EXPECT_EQ(window.Width(), two.Right);
  EXPECT_EQ(window.Height(), two.Bottom);
  const TSurface shown = RenderToSurface(window);
  int background = 0, ink = 0;
  const nx_graphics::TPixel infoBk = nx_graphics::ColorToPixel(nx_graphics::clInfoBk) & 0xFFFFFF;
  const nx_graphics::TPixel infoText = nx_graphics::ColorToPixel(nx_graphics::clInfoText) & 0xFFFFFF;
  // Ink: pixels near the text colour (the glyphs' edges are blended).
  auto near = [](nx_graphics::TPixel A, nx_graphics::TPixel B) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)) > 60) return false;
    return true;
  };
  for (int y = 1; y < shown.Height() - 1; ++y)
    for (int x = 1; x < shown.Width() - 1; ++x) {
      const nx_graphics::TPixel c = shown.Pixel(x, y) & 0xFFFFFF;
      if (c == infoBk) ++background;
      else if (near(c, infoText)) ++ink;
    }
  EXPECT_GT(background, ink);
  EXPECT_GT(ink, 20);
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(window, Utf8ToString(std::string(keep) + "/hint_window.png"));
  window.SetParent(nullptr);
}

}  // namespace
}  // namespace widgets_test

// The scroll box: the vertical bar only while the children reach below the client area, the
// range up to the lowest child, lines, pages, the thumb and the wheel moving the children by
// the distance scrolled (kept within the range), and its picture with the bar.
#include "platform/widgets/controls/ScrollBox.h"

#include "platform/graphics/Png.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>

namespace widgets_test {
namespace scrollbox_test {

class ScrollBoxTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(0, 0, 200, 150);
    fBox.SetParent(&fForm);
    fBox.SetBounds(10, 10, 120, 100);
    fChild.SetParent(&fBox);
    fChild.SetColor(nx_graphics::clRed);
    fForm.ShowForm();
  }
  TForm fForm{nullptr};
  TScrollBox fBox{&fForm};
  TWinControl fChild{&fForm};
};

TEST_F(ScrollBoxTest, TheBarShowsOnlyWhileTheChildrenReachBelow) {
  fChild.SetBounds(0, 0, 50, 80);
  fBox.UpdateScrollRange();
  EXPECT_FALSE(fBox.HasScrollBar(SB_VERT));
  fChild.SetBounds(0, 0, 50, 400);
  fBox.UpdateScrollRange();
  ASSERT_TRUE(fBox.HasScrollBar(SB_VERT));
  EXPECT_FALSE(fBox.HasScrollBar(SB_HORZ));
  EXPECT_EQ(fBox.ScrollInfo(SB_VERT).Max, 399);
  EXPECT_EQ(fBox.ScrollInfo(SB_VERT).Page, fBox.ClientHeight());
  EXPECT_EQ(fBox.ClientWidth(), 120 - ScrollBarSize());
}

TEST_F(ScrollBoxTest, ScrollingMovesTheChildrenWithinTheRange) {
  fChild.SetBounds(0, 0, 50, 400);
  fBox.UpdateScrollRange();
  struct TCase {
    WPARAM WParam;
    int Position;
  } cases[] = {
      {MakeScrollWParam(SB_LINEDOWN, 0), 16},
      {MakeScrollWParam(SB_PAGEDOWN, 0), 116},
      {MakeScrollWParam(SB_THUMBTRACK, 250), 250},
      {MakeScrollWParam(SB_BOTTOM, 0), 300},  // 400 - the page of 100
      {MakeScrollWParam(SB_LINEDOWN, 0), 300},
      {MakeScrollWParam(SB_PAGEUP, 0), 200},
      {MakeScrollWParam(SB_TOP, 0), 0},
      {MakeScrollWParam(SB_LINEUP, 0), 0},
  };
  for (const TCase& c : cases) {
    fBox.Perform(WM_VSCROLL, c.WParam, 0);
    EXPECT_EQ(fBox.VertScrollPosition(), c.Position) << (c.WParam & 0xFFFF);
    EXPECT_EQ(fBox.ScrollPos(SB_VERT), c.Position);
    EXPECT_EQ(fChild.Top(), -c.Position);
  }
  TUserInput::MouseWheel(fBox, 80, 20, -120);  // beside the child
  EXPECT_EQ(fBox.VertScrollPosition(), 48);
  // The range again after the child shrank: the position comes back inside it.
  fChild.SetHeight(120);
  fBox.UpdateScrollRange();
  EXPECT_EQ(fBox.VertScrollPosition(), 20);
  EXPECT_EQ(fChild.Top(), -20);
}

TEST_F(ScrollBoxTest, ItsPictureShowsTheScrolledChildAndTheBar) {
  fChild.SetBounds(0, 0, 60, 400);
  fBox.UpdateScrollRange();
  fBox.Perform(WM_VSCROLL, MakeScrollWParam(SB_LINEDOWN, 0), 0);
  const nx_graphics::TSurface s = RenderToSurface(fForm);
  nx_test::TTempFolder folder("scrollbox");
  RenderToPng(fForm, folder.PathOf("scrollbox.png"));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/scrollbox.png"));
  EXPECT_EQ(s.Pixel(10 + 5, 10 + 5), nx_graphics::ColorToPixel(nx_graphics::clRed));
  EXPECT_NE(s.Pixel(10 + 120 - 8, 10 + 50), nx_graphics::ColorToPixel(nx_graphics::clRed)) << "the bar";
}

}  // namespace scrollbox_test
}  // namespace widgets_test

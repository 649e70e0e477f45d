// The grid on a real X server: Tab, Ctrl+End and a divider drag typed and dragged through
// the server by xdotool move the current cell and size the column as the injected events
// of the headless tests do; the screenshot of the form equals its headless rendering.
#include "nx/nvcl/grids/uVclGrids.h"
#include "platform/widgets/menus/Menus.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

namespace screen_test {
namespace {

using ScreenGridTest = ScreenTest;


TEST_F(ScreenGridTest, KeysAndDividerDragAsOnTheHeadlessGrid) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TForm form(nullptr);
  form.SetBounds(40, 40, 340, 140);
  nx_nvcl::TNVclStringGrid grid(&form);
  grid.SetParent(&form);
  grid.SetBounds(0, 0, 340, 140);
  grid.SetRowCount(12);
  grid.SetOptions(grid.Options() | nx_nvcl::GridOpts(nx_nvcl::goTabs, nx_nvcl::goColSizing));
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 5; ++c) grid.SetCells(c, r, IntToStr(r * 10 + c));
  form.SetActiveControl(&grid);
  form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(form)) && fX->InputFocus() == XWindow(form); }))
      << "the form did not get the keyboard focus";
  XDoTool({"key", "--delay", "20", "Tab", "Tab"});
  PumpUntil([&] { return grid.Col() == 3; });
  EXPECT_EQ(grid.Col(), 3);
  XDoTool({"key", "--delay", "20", "ctrl+End"});
  PumpUntil([&] { return grid.Row() == 11; });
  EXPECT_EQ(grid.Col(), 4);
  EXPECT_EQ(grid.Row(), 11);
  // The divider after the first scrolled column, dragged 30 pixels to the left.
  const int sized = grid.LeftCol();
  const nx_graphics::TRect title = grid.CellRect(sized, 0);
  const nx_graphics::TPoint at = ClientToScreen(grid, nx_graphics::TPoint{title.Right - 1, title.Top + 5});
  const int x = at.X, y = at.Y;
  XDoTool({"mousemove", std::to_string(x), std::to_string(y)});
  Settle();
  XDoTool({"mousedown", "1"});
  PumpUntil([&] { return grid.GridState() == nx_nvcl::TGridState::gsColSizing; });
  EXPECT_EQ(grid.GridState(), nx_nvcl::TGridState::gsColSizing) << "pressed at " << x << "," << y;
  XDoTool({"mousemove", std::to_string(x - 30), std::to_string(y)});
  Settle();
  XDoTool({"mouseup", "1"});
  PumpUntil([&] { return grid.GetColWidths(sized) != 64; });
  EXPECT_EQ(grid.GetColWidths(sized), 64 - 30);
  // The screen shows what the headless rendering draws.
  EXPECT_TRUE(ScreenShowsRendering(form, "grid-keys"));
}

}  // namespace
}  // namespace screen_test

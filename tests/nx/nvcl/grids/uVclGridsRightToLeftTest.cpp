// A right-to-left grid: painted as the mirror of its left-to-right self, texts readable at
// the mirrored places, the owner drawing handed screen coordinates.
#include "tests/nx/nvcl/GridTestSupport.h"

#include <map>

namespace grid_rtl_test {

using namespace grid_test;

class VclGridRightToLeftTest : public GridTest {
 protected:
  // A borderless grid on the shown form (not focused), widths that make the mirror plain:
  // a narrow, a hidden and a zero-width column.
  void GridSetup(TNVclCustomGrid& AGrid, bool ARightToLeft) {
    AGrid.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
    AGrid.SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
    AGrid.SetScrollBars(TGridScrollBars::ssNone);
    AGrid.SetColCount(6);
    AGrid.SetColWidths(1, 30);
    AGrid.SetColWidths(3, -1);
    AGrid.SetColWidths(4, 0);
    AGrid.SetRightToLeft(ARightToLeft);
    AGrid.SetParent(&fForm);
    AGrid.SetBounds(0, 0, 301, 130);
  }
};

TEST_F(VclGridRightToLeftTest, PaintedAsTheMirrorOfTheLeftToRightGridWithUprightFrames) {
  TNVclDrawGrid ltr(nullptr), rtl(nullptr);
  GridSetup(ltr, false);
  GridSetup(rtl, true);
  fForm.Show();
  for (TNVclDrawGrid* g : {&ltr, &rtl}) g->SetSelection(TGridRect(1, 1, 2, 3));
  // Each painted with the focus: the current cell's focus rectangle is mirrored too (an
  // odd width keeps the dots of the rectangle on the mirrored pixels).
  ltr.SetFocus();
  const TSurface a = nx_widgets::RenderToSurface(ltr);
  rtl.SetFocus();
  const TSurface b = nx_widgets::RenderToSurface(rtl);
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  // The body (right of and below the fixed cells) is the exact mirror.
  int differing = 0;
  for (int y = 25; y < a.Height(); ++y)
    for (int x = 65; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(a.Width() - 1 - x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  // The fixed cells' raised frames keep their light on the left and top.
  for (const TSurface* s : {&a, &b}) {
    const int left = s == &a ? 0 : a.Width() - 64;
    EXPECT_EQ(PixelAt(*s, left, 40), nx_graphics::ColorToRGB(nx_graphics::clBtnHighlight));
    EXPECT_EQ(PixelAt(*s, left + 63, 40), nx_graphics::ColorToRGB(nx_graphics::clBtnShadow));
  }
  // The fixed column sits on the right: its fill right of the body's first cell.
  EXPECT_EQ(PixelAt(b, b.Width() - 10, 40), nx_graphics::ColorToRGB(nx_graphics::clBtnFace));
  EXPECT_EQ(PixelAt(b, 10, 40), nx_graphics::ColorToRGB(nx_graphics::clWindow)) << "empty area on the left";
  // Rectangles outside the paint are in screen coordinates.
  EXPECT_EQ(rtl.CellRect(0, 1), (TRect{301 - 64, 25, 301, 49}));
  EXPECT_EQ(rtl.CellRect(1, 1), (TRect{301 - 64 - 1 - 30, 25, 301 - 65, 49}));
}

TEST_F(VclGridRightToLeftTest, OwnerDrawingGetsScreenRectanglesAndAPlainCanvas) {
  TNumberGrid g(nullptr);
  GridSetup(g, true);
  std::map<std::pair<int, int>, TRect> given;
  const auto numbers = g.OnDrawCell;
  g.OnDrawCell = [&](TObject* ASender, int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    given[{ACol, ARow}] = ARect;
    numbers(ASender, ACol, ARow, ARect, AState);
  };
  fForm.Show();
  const TSurface picture = nx_widgets::RenderToSurface(g);
  ASSERT_FALSE(given.empty());
  for (const auto& [cell, rect] : given) EXPECT_EQ(rect, g.CellRect(cell.first, cell.second)) << cell.first;
  // The handler's number "12" of cell (2, 1) is drawn left to right at its rectangle's
  // left + 3: dark pixels begin there, none in the cell's right part.
  const TRect c21 = g.CellRect(2, 1);
  bool inkLeft = false, inkRight = false;
  for (int y = c21.Top; y < c21.Bottom; ++y) {
    for (int x = c21.Left + 3; x < c21.Left + 20; ++x) inkLeft |= PixelAt(picture, x, y) == 0;
    for (int x = c21.Right - 20; x < c21.Right; ++x) inkRight |= PixelAt(picture, x, y) == 0;
  }
  EXPECT_TRUE(inkLeft);
  EXPECT_FALSE(inkRight);
}

TEST_F(VclGridRightToLeftTest, StringGridGolden) {
  TNVclStringGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  g.SetScrollBars(TGridScrollBars::ssNone);
  g.SetRightToLeft(true);
  for (int c = 0; c < 5; ++c) g.SetCells(c, 0, Format(u"Stĺpec %d", {c}));
  for (int r = 1; r < 5; ++r) {
    g.SetCells(0, r, Format(u"Riadok %d", {r}));
    for (int c = 1; c < 5; ++c) g.SetCells(c, r, Format(u"%d", {r * 10 + c}));
  }
  g.SetColAlignments(2, TGridAlignment::taRightJustify);
  Place(g, 330, 130);
  g.MoveCurrentCell(2, 2, true, true);
  const TSurface picture = nx_widgets::RenderToSurface(g);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "grid_right_to_left"));
  // A left-aligned text starts 5 pixels inside the cell's right edge, reading order kept: its
  // ink lies in the right half of the cell.
  const nx_graphics::TPoint o = g.ClientOrigin();
  const TRect c11 = g.CellRect(1, 1);
  int first = -1, last = -1;
  for (int x = c11.Left; x < c11.Right; ++x)
    for (int y = c11.Top; y < c11.Bottom; ++y)
      if (PixelAt(picture, o.X + x, o.Y + y) == 0) {
        if (first < 0) first = x;
        last = x;
      }
  ASSERT_GE(first, 0);
  EXPECT_GT(first, c11.Left + c11.Width() / 2);
  EXPECT_LE(last, c11.Right - 1 - 5);
}

}  // namespace grid_rtl_test

// The grid base under a user's hands at its edges: keys at the first and last cells and on a
// one-row grid, dividers dragged to their limits, fixed cells dragged to move columns and rows,
// the wheel at the ends, and presses on the fixed bands.
#include "tests/nx/nvcl/GridTestSupport.h"

#include "platform/widgets/controls/ExtControls.h"

#include <cmath>

namespace grid_test {
namespace {

using nx_widgets::TUserInput;

class VclGridUserMovesTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    fGrid.SetScrollBars(TGridScrollBars::ssNone);
  }
  TGridCoord Current() const { return {fGrid.Col(), fGrid.Row()}; }
  TGridDrawInfo DrawInfo() {
    TGridDrawInfo d;
    fGrid.CalcDrawInfo(d);
    return d;
  }
  TNumberGrid fGrid{nullptr};
};

// Each key from a known cell and top-left; the expected cell and top-left worked out from the
// visible page of the grid before the key.
TEST_F(VclGridUserMovesTest, KeysMoveTheCurrentCellAndTheTopLeft) {
  fGrid.SetRowCount(40);
  fGrid.SetColCount(12);
  Place(fGrid, 330, 130);
  using nx_widgets::ssCtrl;
  using nx_widgets::ssShift;
  struct TCase {
    const char* Name;
    TGridCoord From;
    TGridCoord TopLeft;
    Word Key;
    nx_widgets::TShiftState Shift;
    // Expected, as functions of the page sizes before the key.
    std::function<TGridCoord(int, int, const TGridDrawInfo&)> To;
    std::function<TGridCoord(int, int, const TGridDrawInfo&)> NewTopLeft;
  };
  auto same = [](TGridCoord c) { return [c](int, int, const TGridDrawInfo&) { return c; }; };
  const TCase cases[] = {
      {"Page Down: row and top row by a page", {2, 3}, {1, 3}, VK_NEXT, 0,
       [](int, int ph, const TGridDrawInfo&) { return TGridCoord{2, 3 + ph}; },
       [](int, int ph, const TGridDrawInfo&) { return TGridCoord{1, 3 + ph}; }},
      {"Page Up at the top stays", {2, 1}, {1, 1}, VK_PRIOR, 0, same({2, 1}), same({1, 1})},
      {"Ctrl+Page Up: the top row", {2, 8}, {1, 5}, VK_PRIOR, ssCtrl, same({2, 5}), same({1, 5})},
      {"Ctrl+Page Down: the last fully visible row", {2, 5}, {1, 5}, VK_NEXT, ssCtrl,
       [](int, int, const TGridDrawInfo& d) { return TGridCoord{2, d.Vert.LastFullVisibleCell}; }, same({1, 5})},
      {"Ctrl+Home: the first scrollable cell", {7, 20}, {5, 18}, VK_HOME, ssCtrl, same({1, 1}), same({1, 1})},
      {"Home: the first scrollable column", {7, 20}, {5, 18}, VK_HOME, 0, same({1, 20}), same({1, 18})},
      {"End: the last column", {2, 3}, {1, 1}, VK_END, 0,
       same({11, 3}), [](int, int, const TGridDrawInfo&) { return TGridCoord{-1, 1}; }},
      {"Ctrl+Down: the top row on, the cell stays", {2, 5}, {1, 2}, VK_DOWN, ssCtrl, same({2, 5}), same({1, 3})},
      {"Ctrl+Up at the first row: nothing", {2, 1}, {1, 1}, VK_UP, ssCtrl, same({2, 1}), same({1, 1})},
      {"Ctrl+Right: column and left column by a page", {2, 3}, {1, 1}, VK_RIGHT, ssCtrl,
       [](int pw, int, const TGridDrawInfo&) { return TGridCoord{2 + pw, 3}; },
       [](int pw, int, const TGridDrawInfo&) { return TGridCoord{1 + pw, 1}; }},
      {"Ctrl+Left at the left: held at the fixed columns", {2, 3}, {1, 1}, VK_LEFT, ssCtrl, same({1, 3}), same({1, 1})},
      {"Up at the first scrollable row stays", {3, 1}, {1, 1}, VK_UP, 0, same({3, 1}), same({1, 1})},
      {"Left at the first scrollable column stays", {1, 3}, {1, 1}, VK_LEFT, 0, same({1, 3}), same({1, 1})},
      {"Down at the last row stays", {3, 39}, {1, 36}, VK_DOWN, 0, same({3, 39}), same({-1, -1})},
      {"Right at the last column stays", {11, 3}, {8, 1}, VK_RIGHT, 0, same({11, 3}), same({-1, -1})},
      {"Page Down near the end: held at the last row", {3, 38}, {1, 36}, VK_NEXT, 0, same({3, 39}), same({-1, -1})},
      {"Shift+Down moves the cell, not the anchor", {3, 3}, {1, 1}, VK_DOWN, ssShift, same({3, 4}), same({1, 1})},
  };
  for (const TCase& c : cases) {
    fGrid.MoveCurrentCell(c.From.X, c.From.Y, true, true);
    fGrid.SetLeftCol(c.TopLeft.X);
    fGrid.SetTopRow(c.TopLeft.Y);
    fGrid.MoveCurrentCell(c.From.X, c.From.Y, true, false);
    const TGridCoord topLeft{fGrid.LeftCol(), fGrid.TopRow()};
    const TGridDrawInfo d = DrawInfo();
    const int pw = std::max(1, d.Horz.LastFullVisibleCell - fGrid.LeftCol());
    const int ph = std::max(1, d.Vert.LastFullVisibleCell - fGrid.TopRow());
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ(Current(), c.To(pw, ph, d)) << c.Name;
    const TGridCoord tl = c.NewTopLeft(pw, ph, d);
    if (tl.X >= 0) {
      EXPECT_EQ((TGridCoord{fGrid.LeftCol(), fGrid.TopRow()}), tl) << c.Name << " from " << topLeft.X << "," << topLeft.Y;
    }
    // The current cell is always in view after a key.
    const TGridDrawInfo after = DrawInfo();
    EXPECT_LE(fGrid.Row(), after.Vert.LastFullVisibleCell) << c.Name;
    EXPECT_GE(fGrid.Row(), fGrid.TopRow()) << c.Name;
    if (c.Shift == ssShift) {
      EXPECT_EQ(fGrid.Selection(), (TGridRect(3, 3, 3, 4))) << c.Name;
    }
  }
}

TEST_F(VclGridUserMovesTest, OneRowGridHoldsItsRowUnderEveryKey) {
  fGrid.SetRowCount(2);
  Place(fGrid, 330, 130);
  fGrid.MoveCurrentCell(2, 1, true, true);
  for (Word key : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR}) {
    TUserInput::PressKey(key);
    EXPECT_EQ(Current(), (TGridCoord{2, 1})) << key;
    TUserInput::PressKey(key, nx_widgets::ssCtrl);
    EXPECT_EQ(fGrid.Row(), 1) << key;
    EXPECT_EQ(fGrid.TopRow(), 1) << key;
  }
  TUserInput::PressKey(VK_END, nx_widgets::ssCtrl);
  EXPECT_EQ(Current(), (TGridCoord{4, 1}));
  TUserInput::MouseWheel(fGrid, 100, 40, -120);
  EXPECT_EQ(fGrid.Row(), 1);
  TUserInput::MouseWheel(fGrid, 100, 40, 120);
  EXPECT_EQ(fGrid.Row(), 1);
}

TEST_F(VclGridUserMovesTest, WheelMovesTheCurrentRowAndStopsAtTheEnds) {
  fGrid.SetRowCount(8);
  Place(fGrid, 330, 130);
  fGrid.MoveCurrentCell(2, 6, true, true);
  TUserInput::MouseWheel(fGrid, 100, 40, -120);
  EXPECT_EQ(fGrid.Row(), 7);
  TUserInput::MouseWheel(fGrid, 100, 40, -120);
  EXPECT_EQ(fGrid.Row(), 7);
  fGrid.MoveCurrentCell(2, 2, true, true);
  TUserInput::MouseWheel(fGrid, 100, 40, 120);
  EXPECT_EQ(fGrid.Row(), 1);
  TUserInput::MouseWheel(fGrid, 100, 40, 120);
  EXPECT_EQ(fGrid.Row(), 1);
  EXPECT_EQ(fGrid.Col(), 2);
}

// The program's wheel handler is asked first; a wheel it takes moves nothing.
TEST_F(VclGridUserMovesTest, AWheelHandlerIsAskedFirst) {
  fGrid.SetRowCount(8);
  bool take = true;
  std::vector<std::pair<char, nx_widgets::TShiftState>> asked;
  fGrid.OnMouseWheelDown = [&](nx_widgets::TShiftState AShift, nx_graphics::TPoint) {
    asked.push_back({'d', AShift});
    return take;
  };
  fGrid.OnMouseWheelUp = [&](nx_widgets::TShiftState AShift, nx_graphics::TPoint) {
    asked.push_back({'u', AShift});
    return take;
  };
  Place(fGrid, 330, 130);
  fGrid.MoveCurrentCell(2, 3, true, true);
  TUserInput::MouseWheel(fGrid, 100, 40, -120);
  TUserInput::MouseWheel(fGrid, 100, 40, 120, nx_widgets::ssCtrl);
  EXPECT_EQ(fGrid.Row(), 3);
  take = false;
  TUserInput::MouseWheel(fGrid, 100, 40, -120);
  EXPECT_EQ(fGrid.Row(), 4);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].first, 'd');
  EXPECT_EQ(asked[1].first, 'u');
  EXPECT_TRUE(asked[1].second & nx_widgets::ssCtrl);
  EXPECT_EQ(asked[2].first, 'd');
}

// Dividers are dragged on the fixed band: a column by its right edge in the title row, a row by
// its bottom edge in the fixed column. The new extent is the release point less the cell's start.
TEST_F(VclGridUserMovesTest, DividerDragsSizeColumnsAndRows) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goColSizing) | GridOpt(goRowSizing));
  Place(fGrid, 330, 130);
  // Column 1 starts at 65 (fixed 64 + line 1) and ends at 129; row 1 starts at 25, ends at 49.
  struct TCase {
    const char* Name;
    bool Rows;
    int Press;  // along the axis
    int Release;
    int Extent;  // expected extent of cell 1
  };
  const TCase cases[] = {
      {"column wider", false, 129, 159, 94},
      {"column narrower", false, 129, 100, 35},
      {"grabbed 3 before the line", false, 126, 156, 94},
      {"grabbed 4 after the line", false, 133, 163, 94},
      {"column of two pixels", false, 129, 67, 2},
      {"column of one pixel refused", false, 129, 66, 64},
      {"dragged before the cell: refused", false, 129, 20, 64},
      {"row taller", true, 49, 69, 44},
      {"row of one pixel refused", true, 49, 26, 24},
  };
  for (const TCase& c : cases) {
    fGrid.SetColWidths(1, 64);
    fGrid.SetRowHeights(1, 24);
    fApp.ProcessMessages();
    if (c.Rows) {
      TUserInput::MouseDown(fGrid, 10, c.Press);
      TUserInput::MouseMove(fGrid, 10, c.Release);
      TUserInput::MouseUp(fGrid, 10, c.Release);
      EXPECT_EQ(fGrid.GetRowHeights(1), c.Extent) << c.Name;
    } else {
      TUserInput::MouseDown(fGrid, c.Press, 10);
      TUserInput::MouseMove(fGrid, c.Release, 10);
      TUserInput::MouseUp(fGrid, c.Release, 10);
      EXPECT_EQ(fGrid.GetColWidths(1), c.Extent) << c.Name;
    }
    fApp.AdvanceClock(1000);
  }
  // Outside the grab zone a press in the title row sizes nothing.
  TUserInput::MouseDown(fGrid, 125, 10);
  TUserInput::MouseMove(fGrid, 160, 10);
  TUserInput::MouseUp(fGrid, 160, 10);
  EXPECT_EQ(fGrid.GetColWidths(1), 64);
  EXPECT_EQ(fGrid.GetColWidths(0), 64);
}

// A drag along the fixed band follows the pointer at the timer's pace.
TEST_F(VclGridUserMovesTest, FixedCellsDraggedMoveColumnsAndRows) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goColMoving) | GridOpt(goRowMoving));
  Place(fGrid, 330, 130);
  fGrid.SetColWidths(1, 50);
  fGrid.SetRowHeights(1, 20);
  fApp.ProcessMessages();
  auto drag = [this](std::vector<nx_graphics::TPoint> APath) {
    TUserInput::MouseDown(fGrid, APath[0].X, APath[0].Y);
    for (size_t i = 1; i < APath.size(); ++i) {
      TUserInput::MouseMove(fGrid, APath[i].X, APath[i].Y);
      fApp.AdvanceClock(60);
    }
    TUserInput::MouseUp(fGrid, APath.back().X, APath.back().Y);
    fApp.AdvanceClock(1000);
  };
  // Columns: 0 [0,64), 1 [65,115), 2 [116,180), 3 [181,245).
  drag({{90, 10}, {150, 10}, {210, 10}});
  EXPECT_EQ(fGrid.GetColWidths(3), 50);
  EXPECT_EQ(fGrid.GetColWidths(1), 64);
  // Rows: 0 [0,24), 1 [25,45), 2 [46,70), 3 [71,95).
  drag({{10, 35}, {10, 60}, {10, 85}});
  EXPECT_EQ(fGrid.GetRowHeights(3), 20);
  EXPECT_EQ(fGrid.GetRowHeights(1), 24);
  // Dragged away and back onto itself: nothing moves.
  drag({{10, 85}, {10, 60}, {10, 85}});
  EXPECT_EQ(fGrid.GetRowHeights(3), 20);
  // A press on the fixed cell whose drag the grid refuses starts nothing.
  fGrid.StartColDragHook = [](int&, int&) { return false; };
  drag({{210, 10}, {150, 10}, {90, 10}});
  EXPECT_EQ(fGrid.GetColWidths(3), 50);
  EXPECT_EQ(fGrid.GetColWidths(1), 64);
}

TEST_F(VclGridUserMovesTest, MouseSelectsCellsAndRanges) {
  Place(fGrid, 330, 130);
  TUserInput::Click(fGrid, 150, 60);  // cell (2, 2)
  EXPECT_EQ(Current(), (TGridCoord{2, 2}));
  fApp.AdvanceClock(1000);
  TUserInput::MouseDown(fGrid, 90, 35);  // (1, 1)
  TUserInput::MouseMove(fGrid, 150, 60);
  TUserInput::MouseMove(fGrid, 220, 85);  // (3, 3)
  TUserInput::MouseUp(fGrid, 220, 85);
  EXPECT_EQ(fGrid.Selection(), (TGridRect(1, 1, 3, 3)));
  EXPECT_EQ(Current(), (TGridCoord{1, 1}));
  fApp.AdvanceClock(1000);
  TUserInput::MouseDown(fGrid, 150, 60, TMouseButton::mbLeft, nx_widgets::ssShift);
  TUserInput::MouseUp(fGrid, 150, 60, TMouseButton::mbLeft, nx_widgets::ssShift);
  EXPECT_EQ(fGrid.Selection(), (TGridRect(1, 1, 2, 2)));
  fApp.AdvanceClock(1000);
  // A press on a fixed cell without moving or clicking options changes nothing.
  TUserInput::Click(fGrid, 10, 60);
  TUserInput::Click(fGrid, 150, 10);
  EXPECT_EQ(Current(), (TGridCoord{1, 1}));
}

TEST_F(VclGridUserMovesTest, FixedCellClickNeedsPressAndReleaseOnTheBand) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goFixedRowClick) | GridOpt(goFixedColClick));
  std::vector<TGridCoord> clicks;
  fGrid.OnFixedCellClick = [&](TObject*, int ACol, int ARow) { clicks.push_back({ACol, ARow}); };
  Place(fGrid, 330, 130);
  TUserInput::MouseMove(fGrid, 150, 10);
  TUserInput::Click(fGrid, 150, 10);
  fApp.AdvanceClock(1000);
  TUserInput::MouseMove(fGrid, 10, 60);
  TUserInput::Click(fGrid, 10, 60);
  fApp.AdvanceClock(1000);
  // Pressed on the title, left the band, came back and released: no click.
  TUserInput::MouseMove(fGrid, 150, 10);
  TUserInput::MouseDown(fGrid, 150, 10);
  TUserInput::MouseMove(fGrid, 150, 60);
  TUserInput::MouseMove(fGrid, 150, 10);
  TUserInput::MouseUp(fGrid, 150, 10);
  fApp.AdvanceClock(1000);
  // The right button never clicks.
  TUserInput::MouseDown(fGrid, 150, 10, TMouseButton::mbRight);
  TUserInput::MouseUp(fGrid, 150, 10, TMouseButton::mbRight);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0], (TGridCoord{2, 0}));
  EXPECT_EQ(clicks[1], (TGridCoord{0, 2}));
}

TEST_F(VclGridUserMovesTest, EditingClicksAndF2ShowTheEditor) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  Place(fGrid, 330, 130);
  fGrid.MoveCurrentCell(2, 2, true, true);
  TUserInput::PressKey(VK_F2);
  EXPECT_TRUE(fGrid.EditorMode());
  TUserInput::PressKey(VK_ESCAPE);
  fGrid.SetEditorMode(false);
  fApp.AdvanceClock(1000);
  TUserInput::Click(fGrid, 220, 85);  // another cell: moves, no editor
  EXPECT_EQ(Current(), (TGridCoord{3, 3}));
  EXPECT_FALSE(fGrid.EditorMode());
  fApp.AdvanceClock(1000);
  TUserInput::Click(fGrid, 220, 85);  // the current cell: the editor
  EXPECT_TRUE(fGrid.EditorMode());
}

TEST_F(VclGridUserMovesTest, ASelectionDraggedPastTheBottomGrowsARowATick) {
  fGrid.SetRowCount(30);
  Place(fGrid, 330, 130);
  TUserInput::MouseDown(fGrid, 90, 35);  // (1, 1)
  TUserInput::MouseMove(fGrid, 90, 60);  // (1, 2)
  EXPECT_EQ(fGrid.Selection(), (TGridRect(1, 1, 1, 2)));
  TUserInput::MouseMove(fGrid, 90, 160);  // below the grid
  const int before = fGrid.Selection().Bottom;
  for (int i = 0; i < 3; ++i) fApp.AdvanceClock(60);
  EXPECT_EQ(fGrid.Selection().Bottom, before + 3);
  EXPECT_EQ(fGrid.Selection().Top, 1);
  TGridDrawInfo d = DrawInfo();
  EXPECT_LE(fGrid.Selection().Bottom, d.Vert.LastFullVisibleCell);
  TUserInput::MouseUp(fGrid, 90, 160);
  const TGridRect released = fGrid.Selection();
  for (int i = 0; i < 3; ++i) fApp.AdvanceClock(60);
  EXPECT_EQ(fGrid.Selection(), released) << "the timer stops at the release";
}

TEST_F(VclGridUserMovesTest, EnterTogglesTheEditorAndAltTabIsIgnored) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing) | GridOpt(goTabs));
  Place(fGrid, 330, 130);
  fGrid.MoveCurrentCell(2, 2, true, true);
  TUserInput::PressKey(VK_RETURN);
  EXPECT_TRUE(fGrid.EditorMode());
  TUserInput::PressKey(VK_RETURN);
  EXPECT_FALSE(fGrid.EditorMode());
  TUserInput::PressKey(VK_TAB, nx_widgets::ssAlt);
  EXPECT_EQ(Current(), (TGridCoord{2, 2}));
}

TEST_F(VclGridUserMovesTest, RightToLeftReversesLeftAndRight) {
  fGrid.SetRightToLeft(true);
  Place(fGrid, 330, 130);
  fGrid.MoveCurrentCell(2, 2, true, true);
  TUserInput::PressKey(VK_LEFT);
  EXPECT_EQ(Current(), (TGridCoord{3, 2}));
  TUserInput::PressKey(VK_RIGHT);
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(Current(), (TGridCoord{1, 2}));
}

TEST_F(VclGridUserMovesTest, SizingZonesFollowTheLineWidthAndTheScrolledColumns) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goColSizing));
  fGrid.SetColCount(12);
  Place(fGrid, 330, 130);
  struct TCase {
    const char* Name;
    int LineWidth;
    int LeftCol;
    int Press;
    int Sized;  // the column whose width changes, -1 for none
  };
  // Line width 3: the first scrollable column runs from 67 to 131, its divider zone from
  // 129 (2 before) to 136 (7 on). Line width 9: no zone before the end at 73 + 64 = 137,
  // 9 pixels after it. The fixed column's own divider is never grabbed.
  const TCase cases[] = {
      {"width 3: 2 before the end", 3, 1, 129, 1},
      {"width 3: 3 before the end: none", 3, 1, 128, -1},
      {"width 3: 5 after", 3, 1, 136, 1},
      {"width 3: 6 after: none", 3, 1, 137, -1},
      {"width 9: at the end", 9, 1, 137, 1},
      {"width 9: 1 before: none", 9, 1, 136, -1},
      {"width 9: 9 after", 9, 1, 146, 1},
      {"width 1: the fixed column's divider", 1, 1, 64, -1},
      {"width 1: scrolled, the first column shown", 1, 4, 129, 4},
  };
  for (const TCase& c : cases) {
    fGrid.SetGridLineWidth(c.LineWidth);
    for (int col = 0; col < 12; ++col) fGrid.SetColWidths(col, 64);
    fGrid.SetLeftCol(c.LeftCol);
    fApp.ProcessMessages();
    TUserInput::MouseDown(fGrid, c.Press, 10);
    TUserInput::MouseMove(fGrid, c.Press + 20, 10);
    TUserInput::MouseUp(fGrid, c.Press + 20, 10);
    fApp.AdvanceClock(1000);
    for (int col = 0; col < 12; ++col) {
      EXPECT_EQ(fGrid.GetColWidths(col) != 64, col == c.Sized) << c.Name << ": column " << col;
    }
    if (c.Sized >= 0) {
      // The divider follows the pointer: the width grows by the drag.
      EXPECT_EQ(fGrid.GetColWidths(c.Sized), 84) << c.Name;
    }
  }
}

TEST_F(VclGridUserMovesTest, ADoubleClickOnADividerSizesNothingAndIsTold) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goColSizing));
  int doubles = 0;
  fGrid.OnDblClick = [&](TObject*) { ++doubles; };
  Place(fGrid, 330, 130);
  TUserInput::Click(fGrid, 129, 10);
  TUserInput::MouseDown(fGrid, 129, 10);
  TUserInput::MouseMove(fGrid, 170, 10);
  TUserInput::MouseUp(fGrid, 170, 10);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(fGrid.GetColWidths(1), 64);
  // A double click on a cell moves nothing either.
  fApp.AdvanceClock(1000);
  fGrid.MoveCurrentCell(1, 1, true, true);
  TUserInput::Click(fGrid, 150, 60);
  fApp.AdvanceClock(100);
  TUserInput::Click(fGrid, 150, 60);
  EXPECT_EQ(doubles, 2);
  EXPECT_EQ(Current(), (TGridCoord{2, 2}));
}

TEST_F(VclGridUserMovesTest, HandlersThatTakeTheKeyOrTheWheelStopTheGrid) {
  fGrid.SetRowCount(10);
  fGrid.OnKeyDown = [](TObject*, Word& AKey, nx_widgets::TShiftState) {
    if (AKey == VK_DOWN) AKey = 0;
  };
  Place(fGrid, 330, 130);
  fGrid.MoveCurrentCell(2, 2, true, true);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fGrid.Row(), 2);
  TUserInput::PressKey(VK_UP);
  EXPECT_EQ(fGrid.Row(), 1);
}

TEST_F(VclGridUserMovesTest, APressOnTheGridTakesTheFocus) {
  TNumberGrid other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(0, 150, 100, 24);
  Place(fGrid, 330, 130);
  other.SetFocus();
  fApp.ProcessMessages();
  ASSERT_FALSE(fGrid.Focused());
  TUserInput::Click(fGrid, 150, 60);
  EXPECT_TRUE(fGrid.Focused());
  EXPECT_EQ(Current(), (TGridCoord{2, 2}));
  other.SetParent(nullptr);
}

// Over a divider the pointer shows the split cursor; elsewhere the grid's own cursor, also one
// the program chose.
TEST_F(VclGridUserMovesTest, SplitCursorsOverDividersAndTheGridsOwnCursorElsewhere) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goColSizing) | GridOpt(goRowSizing));
  fGrid.SetCursor(nx_widgets::crHandPoint);
  Place(fGrid, 330, 130);
  struct TCase {
    const char* Name;
    int X, Y;
    nx_widgets::TCursor Shown;
  };
  const TCase cases[] = {
      {"a cell", 150, 60, nx_widgets::crHandPoint},
      {"a column divider in the title row", 129, 10, nx_widgets::crHSplit},
      {"back on a cell", 150, 60, nx_widgets::crHandPoint},
      {"a row divider in the fixed column", 10, 49, nx_widgets::crVSplit},
      {"a title cell", 150, 10, nx_widgets::crHandPoint},
      {"the fixed column's own divider", 64, 10, nx_widgets::crHandPoint},
  };
  for (const TCase& c : cases) {
    TUserInput::MouseMove(fGrid, c.X, c.Y);
    EXPECT_EQ(fApp.CurrentCursor(), c.Shown) << c.Name;
  }
  EXPECT_EQ(fGrid.Cursor(), nx_widgets::crHandPoint);
}

// ---- the scroll bars under the mouse

class VclGridScrollBarsTest : public VclGridUserMovesTest {
 protected:
  void SetUp() override {
    VclGridUserMovesTest::SetUp();
    fGrid.SetScrollBars(TGridScrollBars::ssBoth);
  }
  int MaxTop() {
    TGridDrawInfo d;
    fGrid.CalcDrawInfo(d);
    // The last top row: rows from the end that fit the body below the fixed rows.
    int room = d.Vert.GridExtent - d.Vert.FixedBoundary;
    int top = fGrid.RowCount() - 1;
    room -= fGrid.GetRowHeights(top) + 1;
    while (top > fGrid.FixedRows() && room - (fGrid.GetRowHeights(top - 1) + 1) >= 0) {
      --top;
      room -= fGrid.GetRowHeights(top) + 1;
    }
    return top;
  }
};

TEST_F(VclGridScrollBarsTest, RowsThatFitGiveNoRangeAndPositionsFollowTheTopRow) {
  Place(fGrid, 330, 180);
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Min, 0);
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Max, 0);
  fGrid.SetRowCount(50);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Max, 127);
  const int m = MaxTop();
  for (int top : {1, 2, 10, m / 2, m - 1, m}) {
    fGrid.SetTopRow(top);
    const int expected = static_cast<int>(std::lround((top - 1) * 127.0 / (m - 1)));
    EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), expected) << top;
  }
}

TEST_F(VclGridScrollBarsTest, ArrowsTrackAndThumbMoveTheTopRow) {
  fGrid.SetRowCount(50);
  Place(fGrid, 330, 180);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_VERT};
  const int m = MaxTop();
  bar.LineDown();
  EXPECT_EQ(fGrid.TopRow(), 2);
  bar.LineUp();
  bar.LineUp();
  EXPECT_EQ(fGrid.TopRow(), 1);
  TGridDrawInfo d;
  fGrid.CalcDrawInfo(d);
  const int page = std::max(1, d.Vert.LastFullVisibleCell - fGrid.TopRow());
  bar.PageDown();
  EXPECT_EQ(fGrid.TopRow(), 1 + page);
  // Without thumb tracking a drag moves nothing until the release.
  bar.DragThumb(20, false);
  EXPECT_EQ(fGrid.TopRow(), 1 + page);
  const int track = fGrid.ScrollInfo(nx_widgets::SB_VERT).TrackPos;
  const nx_graphics::TPoint at = bar.Middle(bar.Parts().Thumb);
  nx_widgets::TUserInput::MouseUp(fGrid, at.X, at.Y);
  EXPECT_EQ(fGrid.TopRow(), 1 + static_cast<int>(std::lround(track * (m - 1) / 127.0))) << track;
  bar.DragThumbTo(127);
  EXPECT_EQ(fGrid.TopRow(), m);
  bar.LineDown();
  EXPECT_EQ(fGrid.TopRow(), m);
  EXPECT_TRUE(fGrid.Focused());
}

TEST_F(VclGridScrollBarsTest, LineScrollPassesOverHiddenRows) {
  fGrid.SetRowCount(50);
  fGrid.SetRowHeights(2, 0);
  fGrid.SetRowHeights(3, 0);
  Place(fGrid, 330, 180);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_VERT};
  bar.LineDown();
  EXPECT_EQ(fGrid.TopRow(), 4);
  bar.LineUp();
  EXPECT_EQ(fGrid.TopRow(), 1) << "stops at the fixed rows";
}

TEST_F(VclGridScrollBarsTest, HugeRowCountsScrollToTheirEnds) {
  for (int rows : {1000000, 20000000, 100000000}) {
    fGrid.SetRowCount(rows);
    Place(fGrid, 330, 180);
    const TScrollBarUser bar{fGrid, nx_widgets::SB_VERT};
    const int m = MaxTop();
    bar.DragThumbTo(127);
    EXPECT_EQ(fGrid.TopRow(), m) << rows;
    EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), 127) << rows;
    bar.DragThumbTo(64);
    const int expected = 1 + static_cast<int>(std::llround(64.0 * (m - 1) / 127.0));
    EXPECT_EQ(fGrid.TopRow(), expected) << rows;
    EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), 64) << rows;
    fGrid.MoveCurrentCell(1, rows - 1, true, true);
    EXPECT_EQ(fGrid.TopRow(), m) << rows;
    TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl);
    EXPECT_EQ(fGrid.TopRow(), 1) << rows;
    EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), 0) << rows;
  }
}

TEST_F(VclGridScrollBarsTest, PageUpShowsThePageEndingAtTheOldTopRow) {
  fGrid.SetRowCount(50);
  fGrid.SetRowHeights(15, 40);
  Place(fGrid, 330, 180);
  fGrid.SetTopRow(20);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_VERT};
  // The rows before 20 that fit the body with row 20 last.
  TGridDrawInfo d;
  fGrid.CalcDrawInfo(d);
  int room = d.Vert.GridExtent - d.Vert.FixedBoundary - (fGrid.GetRowHeights(20) + 1);
  int top = 20;
  while (room - (fGrid.GetRowHeights(top - 1) + 1) >= 0) room -= fGrid.GetRowHeights(--top) + 1;
  const nx_widgets::TScrollBarParts p = bar.Parts();
  TRect before = p.Track;
  before.Bottom = p.Thumb.Top;
  bar.ClickAt(before);
  EXPECT_EQ(fGrid.TopRow(), top);
}

TEST_F(VclGridScrollBarsTest, ThumbTrackingMovesWhileDragging) {
  fGrid.SetRowCount(50);
  fGrid.SetOptions(fGrid.Options() | GridOpt(goThumbTracking));
  Place(fGrid, 330, 180);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_VERT};
  bar.DragThumb(30, false);
  EXPECT_GT(fGrid.TopRow(), 1);
  const nx_graphics::TPoint at = bar.Middle(bar.Parts().Thumb);
  nx_widgets::TUserInput::MouseUp(fGrid, at.X, at.Y);
}

TEST_F(VclGridScrollBarsTest, HiddenColumnsGiveNoRangeAndArePassedOver) {
  fGrid.SetColCount(2);
  fGrid.SetColWidths(1, 0);
  Place(fGrid, 330, 180);
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_HORZ).Max, 0);
  fGrid.SetColCount(20);
  fGrid.SetColWidths(2, 0);
  fGrid.SetColWidths(3, 0);
  fApp.ProcessMessages();
  const TScrollBarUser bar{fGrid, nx_widgets::SB_HORZ};
  bar.LineDown();
  EXPECT_EQ(fGrid.LeftCol(), 4);
  bar.LineUp();
  EXPECT_EQ(fGrid.LeftCol(), 1);
}

TEST_F(VclGridScrollBarsTest, HugeColumnCountsScrollToTheirEnds) {
  fGrid.SetColCount(30000000);
  Place(fGrid, 330, 180);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_HORZ};
  bar.DragThumbTo(127);
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_HORZ), 127);
  TGridDrawInfo d;
  fGrid.CalcDrawInfo(d);
  EXPECT_EQ(d.Horz.LastFullVisibleCell, 30000000 - 1);
  TUserInput::PressKey(VK_END, nx_widgets::ssCtrl);
  EXPECT_EQ(fGrid.Col(), 30000000 - 1);
  TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl);
  EXPECT_EQ(fGrid.LeftCol(), 1);
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_HORZ), 0);
}

TEST_F(VclGridScrollBarsTest, ShrinkingBelowTheTopRowMovesItToTheNewMaximum) {
  fGrid.SetRowCount(50);
  Place(fGrid, 330, 180);
  fGrid.SetTopRow(40);
  fGrid.SetRowCount(20);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.TopRow(), MaxTop());
}

TEST_F(VclGridScrollBarsTest, RowSelectHorizontalScrollMovesTheCurrentColumn) {
  fGrid.SetColCount(20);
  fGrid.SetRowCount(20);
  fGrid.SetOptions(fGrid.Options() | GridOpt(goRowSelect));
  Place(fGrid, 330, 180);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_HORZ};
  bar.LineDown();
  EXPECT_EQ(fGrid.LeftCol(), 2);
  EXPECT_EQ(fGrid.Col(), 2);
}

TEST_F(VclGridScrollBarsTest, OneColumnScrollsByPixels) {
  fGrid.SetColCount(1);
  fGrid.SetFixedCols(0);
  fGrid.SetColWidths(0, 900);
  Place(fGrid, 330, 180);
  const int client = fGrid.ClientWidth();
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_HORZ).Max, 900 - client);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_HORZ};
  bar.LineDown();
  TSurface surface(10, 10);
  nx_graphics::TRasterCanvas canvas(surface);
  canvas.Font = fGrid.Font();
  const int zero = canvas.TextWidth(u"0");
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_HORZ), zero);
  bar.PageDown();
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_HORZ), zero + client);
  bar.DragThumbTo(fGrid.ScrollInfo(nx_widgets::SB_HORZ).Max);
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_HORZ), 900 - client);
  bar.LineDown();
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_HORZ), 900 - client);
}

}  // namespace
}  // namespace grid_test

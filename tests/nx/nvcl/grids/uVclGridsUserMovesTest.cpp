// The grid base under a user's hands at its edges: keys from a scrolled view and at the far
// ends, the wheel and its handlers, dividers at every line width, fixed cells dragged to move
// columns and rows, the cursor over dividers, focus and the editor's text, and the scroll bars
// of huge grids.
#include "tests/nx/nvcl/GridTestSupport.h"

#include "platform/widgets/controls/ExtControls.h"

#include <cmath>
#include <limits>

namespace grid_test {
namespace {

using nx_widgets::TUserInput;

// Fixture for the tests that press fixed pixels. With columns 64 wide, rows 24 high and lines of 1
// pixel, column c starts at x = 65 * c and row r at y = 25 * r as long as nothing is resized or
// scrolled. So (150, 60) lies in cell (2, 2) and (220, 85) in cell (3, 3); changing the default
// sizes would break these coordinates.
class VclGridUserMovesTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // No bars here, so they take no pixels from the cells and the view sizes the tests count on
    // hold.
    fGrid.SetScrollBars(TGridScrollBars::ssNone);
  }
  TGridCoord Current() const { return Current(fGrid); }
  // Static and with the grid as a parameter, because one test drives a string grid of its own
  // instead of fGrid.
  static TGridCoord Current(const TNVclCustomGrid& AGrid) { return {AGrid.Col(), AGrid.Row()}; }
  // Calculated afresh on each call: the result describes the view at that moment and is stale
  // after a scroll or a resize.
  TGridDrawInfo DrawInfo() {
    TGridDrawInfo d;
    fGrid.CalcDrawInfo(d);
    return d;
  }
  TNumberGrid fGrid{nullptr};
};

// Keys from a scrolled view and at the far ends of a 12 x 40 grid; every move leaves the
// current cell in view.
TEST_F(VclGridUserMovesTest, KeysFromAScrolledViewAndAtTheFarEnds) {
  fGrid.SetRowCount(40);
  fGrid.SetColCount(12);
  // Beside the fixed cells this leaves 265 by 105 pixels, room for 4 full columns of 65 and 4 full
  // rows of 25. The start views below are built on that: top row 5 shows rows 5 to 8, and left
  // column 8 with top row 36 is the view that ends at the last cell (11, 39).
  Place(fGrid, 330, 130);
  using nx_widgets::ssCtrl;
  // One key press: the cell and view it starts from, the cell it must end on, and whether the view
  // must be unchanged afterwards. ViewStays = false leaves the view unchecked; it does not demand
  // a scroll.
  struct TCase {
    const char* Name;
    TGridCoord From;
    TGridCoord TopLeft;
    Word Key;
    nx_widgets::TShiftState Shift;
    TGridCoord To;
    bool ViewStays;
  };
  const TCase cases[] = {
      {"Ctrl+Home: the first scrollable cell", {7, 20}, {5, 18}, VK_HOME, ssCtrl, {1, 1}, false},
      {"Home: the first column, the rows stay", {7, 20}, {5, 18}, VK_HOME, 0, {1, 20}, false},
      {"Ctrl+Page Up: the top row of a scrolled view", {2, 8}, {1, 5}, VK_PRIOR, ssCtrl, {2, 5}, true},
      {"Down at the last row stays", {3, 39}, {1, 36}, VK_DOWN, 0, {3, 39}, true},
      {"Right at the last column stays", {11, 3}, {8, 1}, VK_RIGHT, 0, {11, 3}, true},
      {"Page Down near the end: held at the last row", {3, 38}, {1, 36}, VK_NEXT, 0, {3, 39}, true},
      {"Ctrl+End: the last cell", {2, 3}, {1, 1}, VK_END, ssCtrl, {11, 39}, false},
  };
  for (const TCase& c : cases) {
    // The view is set before the cell, and each From lies inside its TopLeft view, so placing the
    // cell has no need to scroll.
    fGrid.SetLeftCol(c.TopLeft.X);
    fGrid.SetTopRow(c.TopLeft.Y);
    fGrid.MoveCurrentCell(c.From.X, c.From.Y, true, false);
    // Read back from the grid rather than taken from the table, so ViewStays compares with the
    // view the key really started from.
    const TGridCoord topLeft{fGrid.LeftCol(), fGrid.TopRow()};
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ(Current(), c.To) << c.Name;
    if (c.ViewStays) EXPECT_EQ((TGridCoord{fGrid.LeftCol(), fGrid.TopRow()}), topLeft) << c.Name;
    // Taken after the key, since the last full cells depend on where the view now stands. A cell
    // that is cut off at the edge does not count as in view.
    const TGridDrawInfo d = DrawInfo();
    EXPECT_TRUE(fGrid.Row() >= fGrid.TopRow() && fGrid.Row() <= d.Vert.LastFullVisibleCell) << c.Name;
    EXPECT_TRUE(fGrid.Col() >= fGrid.LeftCol() && fGrid.Col() <= d.Horz.LastFullVisibleCell) << c.Name;
  }
}

TEST_F(VclGridUserMovesTest, WheelMovesTheCurrentRowAndStopsAtTheEnds) {
  fGrid.SetRowCount(8);
  Place(fGrid, 330, 130);
  // Row 6 of 8 is one short of the last row, 7: the first notch down moves there and the second
  // has nowhere to go. Upwards the stop is row 1, because row 0 is fixed.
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
  // Captured by reference, so changing it further down switches both handlers from taking the
  // wheel to passing it on.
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
  // From here the handler is still asked but declines, so the grid does its own step from row 3 to
  // 4. That makes three calls in all, two of them taken.
  take = false;
  TUserInput::MouseWheel(fGrid, 100, 40, -120);
  EXPECT_EQ(fGrid.Row(), 4);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].first, 'd');
  EXPECT_EQ(asked[1].first, 'u');
  EXPECT_TRUE(asked[1].second & nx_widgets::ssCtrl);
  EXPECT_EQ(asked[2].first, 'd');
}

// A drag along the fixed band follows the pointer at the timer's pace.
TEST_F(VclGridUserMovesTest, FixedCellsDraggedMoveColumnsAndRows) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goColMoving) | GridOpt(goRowMoving));
  Place(fGrid, 330, 130);
  // The odd width and height serve as name tags: the size travels with the moved column or row, so
  // finding 50 or 20 at another index shows where it went.
  fGrid.SetColWidths(1, 50);
  fGrid.SetRowHeights(1, 20);
  fApp.ProcessMessages();
  // Presses at the first point, visits the others and releases at the last. The 60 ms after each
  // move let the drag timer tick; the long pause at the end keeps the next press from counting as
  // a double click.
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
  // The narrow column now stands at 3, on [195, 245), so the press at x = 210 hits it. Had the
  // drag gone ahead, the width 50 would have ended up at column 1.
  drag({{210, 10}, {150, 10}, {90, 10}});
  EXPECT_EQ(fGrid.GetColWidths(3), 50);
  EXPECT_EQ(fGrid.GetColWidths(1), 64);
}

TEST_F(VclGridUserMovesTest, ShiftClickStretchesTheSelectionPressesOnFixedCellsMoveNothing) {
  Place(fGrid, 330, 130);
  TUserInput::Click(fGrid, 90, 35);  // (1, 1)
  fApp.AdvanceClock(1000);
  TUserInput::MouseDown(fGrid, 220, 85, TMouseButton::mbLeft, nx_widgets::ssShift);  // (3, 3)
  TUserInput::MouseUp(fGrid, 220, 85, TMouseButton::mbLeft, nx_widgets::ssShift);
  // The shift press moves the far corner of the selection to (3, 3), while the current cell stays
  // at the anchor (1, 1).
  EXPECT_EQ(fGrid.Selection(), (TGridRect(1, 1, 3, 3)));
  EXPECT_EQ(Current(), (TGridCoord{1, 1}));
  fApp.AdvanceClock(1000);
  // A cell of the fixed column, (0, 2), and then one of the title row, (2, 0). Neither may touch
  // the current cell or the stretched selection.
  TUserInput::Click(fGrid, 10, 60);
  fApp.AdvanceClock(1000);
  TUserInput::Click(fGrid, 150, 10);
  EXPECT_EQ(Current(), (TGridCoord{1, 1}));
  EXPECT_EQ(fGrid.Selection(), (TGridRect(1, 1, 3, 3)));
}

TEST_F(VclGridUserMovesTest, FixedColumnClicksWithTheLeftButtonOnly) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goFixedColClick));
  std::vector<TGridCoord> clicks;
  fGrid.OnFixedCellClick = [&](TObject*, int ACol, int ARow) { clicks.push_back({ACol, ARow}); };
  Place(fGrid, 330, 130);
  TUserInput::MouseMove(fGrid, 10, 60);
  TUserInput::MouseDown(fGrid, 10, 60, TMouseButton::mbRight);
  TUserInput::MouseUp(fGrid, 10, 60, TMouseButton::mbRight);
  EXPECT_TRUE(clicks.empty());
  fApp.AdvanceClock(1000);
  TUserInput::Click(fGrid, 10, 60);
  fApp.AdvanceClock(1000);
  TUserInput::MouseMove(fGrid, 150, 10);  // a title: not clickable without goFixedRowClick
  TUserInput::Click(fGrid, 150, 10);
  // The whole list is compared, so this also proves that the right button and the title click
  // added nothing.
  EXPECT_EQ(clicks, (std::vector<TGridCoord>{{0, 2}}));
}

TEST_F(VclGridUserMovesTest, EditingClicksAndF2ShowTheEditor) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  Place(fGrid, 330, 130);
  fGrid.MoveCurrentCell(2, 2, true, true);
  TUserInput::PressKey(VK_F2);
  EXPECT_TRUE(fGrid.EditorMode());
  TUserInput::PressKey(VK_ESCAPE);
  fGrid.SetEditorMode(false);
  // Both pauses matter: without them two clicks on the same cell would come as a double click, and
  // the test is about two single ones.
  fApp.AdvanceClock(1000);
  TUserInput::Click(fGrid, 220, 85);  // another cell: moves, no editor
  EXPECT_EQ(Current(), (TGridCoord{3, 3}));
  EXPECT_FALSE(fGrid.EditorMode());
  fApp.AdvanceClock(1000);
  TUserInput::Click(fGrid, 220, 85);  // the current cell: the editor
  EXPECT_TRUE(fGrid.EditorMode());
}

TEST_F(VclGridUserMovesTest, EnterTogglesTheEditorAndAltTabIsIgnored) {
  // goTabs is on, so the grid does handle a plain Tab; that the cell stays put below is due to Alt
  // alone.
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
  // Two presses: the first undoes the step to column 3, the second goes on from 2 to 1.
  TUserInput::PressKey(VK_RIGHT);
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(Current(), (TGridCoord{1, 2}));
}

TEST_F(VclGridUserMovesTest, SizingZonesFollowTheLineWidthAndTheScrolledColumns) {
  fGrid.SetOptions(fGrid.Options() | GridOpt(goColSizing));
  fGrid.SetColCount(12);
  Place(fGrid, 330, 130);
  // A drag of 20 pixels in the title row, started at x = Press with the given line width and first
  // scrollable column shown.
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
    // Each case sets everything again, because a case that hits a zone leaves its column 84 wide
    // and would shift the dividers of the next one.
    fGrid.SetGridLineWidth(c.LineWidth);
    for (int col = 0; col < 12; ++col) fGrid.SetColWidths(col, 64);
    fGrid.SetLeftCol(c.LeftCol);
    fApp.ProcessMessages();
    TUserInput::MouseDown(fGrid, c.Press, 10);
    TUserInput::MouseMove(fGrid, c.Press + 20, 10);
    TUserInput::MouseUp(fGrid, c.Press + 20, 10);
    fApp.AdvanceClock(1000);
    for (int col = 0; col < 12; ++col) {
      // Checks all twelve columns: the one named by Sized must have changed and the others must
      // not. With Sized = -1 no column matches, so any change fails.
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
  // No time passes after the click, so this press is the second of a double click. The move of 41
  // pixels that follows would widen column 1 to 105 if the press had started sizing.
  TUserInput::MouseDown(fGrid, 129, 10);
  TUserInput::MouseMove(fGrid, 170, 10);
  TUserInput::MouseUp(fGrid, 170, 10);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(fGrid.GetColWidths(1), 64);
  // A double click on a cell moves nothing either.
  fApp.AdvanceClock(1000);
  fGrid.MoveCurrentCell(1, 1, true, true);
  // The first click moves from (1, 1) to (2, 2). The second comes 100 ms later on the same spot,
  // which makes it a double click that must leave the cell there.
  TUserInput::Click(fGrid, 150, 60);
  fApp.AdvanceClock(100);
  TUserInput::Click(fGrid, 150, 60);
  EXPECT_EQ(doubles, 2);
  EXPECT_EQ(Current(), (TGridCoord{2, 2}));
}

TEST_F(VclGridUserMovesTest, HandlersThatTakeTheKeyOrTheWheelStopTheGrid) {
  fGrid.SetRowCount(10);
  fGrid.OnKeyDown = [](TObject*, Word& AKey, nx_widgets::TShiftState) {
    // Setting the key to 0 tells the grid that it is used up. Up passes through unchanged, which
    // shows that the handler stops one key and not the keyboard.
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
  // Placed below the grid, which ends at y = 130, so that the two never overlap.
  other.SetBounds(0, 150, 100, 24);
  Place(fGrid, 330, 130);
  other.SetFocus();
  fApp.ProcessMessages();
  ASSERT_FALSE(fGrid.Focused());
  TUserInput::Click(fGrid, 150, 60);
  EXPECT_TRUE(fGrid.Focused());
  EXPECT_EQ(Current(), (TGridCoord{2, 2}));
  // A grid that hands the focus on as it gets it takes no press.
  other.SetFocus();
  fApp.ProcessMessages();
  // The click now gives the grid the focus for a moment and loses it again before the press is
  // worked on, so cell (3, 3) under the pointer must not become current.
  fGrid.OnEnter = [&](TObject*) { other.SetFocus(); };
  fApp.AdvanceClock(1000);
  TUserInput::Click(fGrid, 220, 85);
  EXPECT_TRUE(other.Focused());
  EXPECT_EQ(Current(), (TGridCoord{2, 2}));
  fGrid.OnEnter = nullptr;
  // The local grid is destroyed at the end of the test, before the fixture's form, so it leaves
  // the form first. The handler above refers to it and is cleared for the same reason.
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
  // The order counts: the cell after the column divider and the title cell after the row divider
  // check that the split cursor is taken back. Column 1 ends at x = 129 and row 1 at y = 49.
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
  // The property is checked apart from the cursor on screen: showing a split cursor must not leave
  // it stored as the grid's own choice.
  EXPECT_EQ(fGrid.Cursor(), nx_widgets::crHandPoint);
  // Leaving the grid from a divider gives the grid its own cursor back.
  TNumberGrid other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(0, 150, 100, 40);
  // The pointer goes straight from the divider to the other control, with no stop on a cell that
  // would restore the cursor on the way.
  TUserInput::MouseMove(fGrid, 129, 10);
  TUserInput::MouseMove(other, 10, 10);
  EXPECT_EQ(fGrid.Cursor(), nx_widgets::crHandPoint);
  other.SetParent(nullptr);
}

// Text typed into the editor is kept when the user clicks elsewhere in the grid or leaves it.
TEST_F(VclGridUserMovesTest, APressOrAFocusMoveCommitsTheEditorsText) {
  TNVclStringGrid grid(nullptr);
  grid.SetOptions(grid.Options() | GridOpt(goEditing));
  TNumberGrid other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(0, 150, 100, 40);
  Place(grid, 330, 130);
  grid.MoveCurrentCell(1, 1, true, true);
  TUserInput::PressKey(VK_F2);
  TUserInput::TypeText(u"xy");
  // The click does two things in turn: the open editor's text goes to the cell being edited, (1,
  // 1), and then (2, 2) becomes current. A commit after the move would put "xy" into the wrong
  // cell.
  TUserInput::Click(grid, 150, 60);  // (2, 2)
  EXPECT_EQ(grid.GetCells(1, 1), u"xy");
  EXPECT_EQ(Current(grid), (TGridCoord{2, 2}));
  fApp.AdvanceClock(1000);
  TUserInput::PressKey(VK_F2);
  TUserInput::TypeText(u"z");
  TUserInput::Click(other, 10, 10);
  EXPECT_EQ(grid.GetCells(2, 2), u"z");
  EXPECT_TRUE(other.Focused());
  ASSERT_NE(grid.InplaceEditor(), nullptr);
  // Losing the focus hides the editor but does not destroy it, hence the null check before this
  // line.
  EXPECT_FALSE(grid.InplaceEditor()->Visible());
  grid.SetParent(nullptr);
  other.SetParent(nullptr);
}

// The largest counts a grid takes: every key at the last cell stays on it.
TEST_F(VclGridUserMovesTest, KeysAtTheLastCellOfTheLargestGrid) {
  // The last index is then 2147483646. Adding a page, or even 2, to it overflows an int, so this
  // is where a careless limit check in the key handling would show.
  const int most = std::numeric_limits<int>::max();
  fGrid.SetRowCount(most);
  fGrid.SetColCount(most);
  fGrid.SetOptions(fGrid.Options() | GridOpt(goTabs));
  Place(fGrid, 330, 130);
  using nx_widgets::ssCtrl;
  for (const nx_widgets::TShiftState state : {nx_widgets::TShiftState(0), nx_widgets::TShiftState(ssCtrl)})
    for (const Word key : {VK_NEXT, VK_END, VK_RIGHT, VK_DOWN}) {
      // Every pass goes back to the last cell first, so a key that strays fails in its own pass
      // and does not spoil the next.
      TUserInput::PressKey(VK_END, ssCtrl);
      ASSERT_EQ(Current(), (TGridCoord{most - 1, most - 1}));
      TUserInput::PressKey(key, state);
      EXPECT_EQ(Current(), (TGridCoord{most - 1, most - 1})) << key << " with " << state;
    }
  TUserInput::PressKey(VK_TAB);
  // The wrap leads to the first scrollable cell, (1, 1), since column 0 and row 0 are fixed. A
  // wheel notch up from there finds no row to go to.
  EXPECT_EQ(Current(), (TGridCoord{1, 1})) << "Tab wraps from the last cell";
  TUserInput::MouseWheel(fGrid, 100, 60, 120);
  EXPECT_EQ(Current(), (TGridCoord{1, 1}));
}

// ---- the scroll bars under the mouse

class VclGridScrollBarsTest : public VclGridUserMovesTest {
 protected:
  void SetUp() override {
    // The base class turns the bars off, so this call has to come first and the bars are turned on
    // after it.
    VclGridUserMovesTest::SetUp();
    fGrid.SetScrollBars(TGridScrollBars::ssBoth);
  }
  // Works out, without asking the grid for its own limit, the top row at which the last row is
  // just fully shown. With rows of 24 plus 1 for the line and a body of 130 pixels, 50 rows give
  // 45: row 49 leaves 105, rows 48 to 45 leave 5, and row 44 no longer fits. Call it after Place,
  // because the extent comes from the placed window. It visits just the rows that fit, so huge
  // counts cost nothing.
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

// The position is the top row's share of the scrollable rows on the 127 scale, rounded to
// the nearest step.
TEST_F(VclGridScrollBarsTest, PositionsAreRoundedToTheNearestStep) {
  fGrid.SetRowCount(50);
  Place(fGrid, 330, 180);
  const int m = MaxTop();
  // Both ends, their neighbours and two places between. If m were 45, top row 10 would give 9 *
  // 127 / 44 = 25.98 and so position 26, where cutting off the fraction would give 25.
  for (int top : {1, 2, 10, m / 2, m - 1, m}) {
    fGrid.SetTopRow(top);
    const int expected = static_cast<int>(std::lround((top - 1) * 127.0 / (m - 1)));
    EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), expected) << top;
  }
}

TEST_F(VclGridScrollBarsTest, HugeRowCountsScrollToTheirEnds) {
  // 1000000 * 127 still fits an int, 20000000 * 127 = 2540000000 does not, and the last is the
  // largest count there is. The scaling between rows and positions has to hold for all three.
  for (int rows : {1000000, 20000000, std::numeric_limits<int>::max()}) {
    fGrid.SetRowCount(rows);
    Place(fGrid, 330, 180);
    const TScrollBarUser bar{fGrid, nx_widgets::SB_VERT};
    const int m = MaxTop();
    bar.DragThumbTo(127);
    EXPECT_EQ(fGrid.TopRow(), m) << rows;
    EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), 127) << rows;
    bar.DragThumbTo(64);
    // The reverse of the position formula, counted from row 1. If m were 999995, 64 * 999994 / 127
    // = 503933.98 rounds to 503934, so the top row is 503935. The factor 64.0 keeps the product in
    // floating point, where the largest count does not overflow.
    const int expected = 1 + static_cast<int>(std::llround(64.0 * (m - 1) / 127.0));
    EXPECT_EQ(fGrid.TopRow(), expected) << rows;
    EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), 64) << rows;
    // Going to the last row must scroll no further than dragging the thumb to the end does.
    // Ctrl+Home then returns to the start, which also resets the view for the next count.
    fGrid.MoveCurrentCell(1, rows - 1, true, true);
    EXPECT_EQ(fGrid.TopRow(), m) << rows;
    TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl);
    EXPECT_EQ(fGrid.TopRow(), 1) << rows;
    EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), 0) << rows;
  }
}

TEST_F(VclGridScrollBarsTest, PageUpShowsThePageEndingAtTheOldTopRow) {
  fGrid.SetRowCount(50);
  // One tall row among those before 20 tells a page measured in pixels from a page of a fixed
  // number of rows. With a body of 155, row 20 leaves 130 and rows 19 to 16 leave 30, too little
  // for the 41 of row 15, so the top is 16; with equal rows it would be 15.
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
  // The part of the track above the thumb, where a click asks for a page up.
  TRect before = p.Track;
  before.Bottom = p.Thumb.Top;
  bar.ClickAt(before);
  EXPECT_EQ(fGrid.TopRow(), top);
}

TEST_F(VclGridScrollBarsTest, LineStepsPassHiddenColumns) {
  fGrid.SetColCount(20);
  fGrid.SetColWidths(2, 0);
  fGrid.SetColWidths(3, 0);
  Place(fGrid, 330, 180);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_HORZ};
  bar.LineDown();
  // Column 1 was first; 2 and 3 have no width, so a step that stopped on them would change nothing
  // on screen. One step therefore lands on 4, and one step back returns to 1.
  EXPECT_EQ(fGrid.LeftCol(), 4);
  bar.LineUp();
  EXPECT_EQ(fGrid.LeftCol(), 1);
}

TEST_F(VclGridScrollBarsTest, HugeColumnCountsScrollToTheirEnds) {
  fGrid.SetColCount(std::numeric_limits<int>::max());
  Place(fGrid, 330, 180);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_HORZ};
  bar.DragThumbTo(127);
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_HORZ), 127);
  TGridDrawInfo d;
  fGrid.CalcDrawInfo(d);
  // The last index of the largest count. The thumb at its end must show this column whole, not
  // just come near it.
  EXPECT_EQ(d.Horz.LastFullVisibleCell, std::numeric_limits<int>::max() - 1);
  TUserInput::PressKey(VK_END, nx_widgets::ssCtrl);
  EXPECT_EQ(fGrid.Col(), std::numeric_limits<int>::max() - 1);
  TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl);
  EXPECT_EQ(fGrid.LeftCol(), 1);
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_HORZ), 0);
}

TEST_F(VclGridScrollBarsTest, RowSelectHorizontalScrollMovesTheCurrentColumn) {
  fGrid.SetColCount(20);
  fGrid.SetRowCount(20);
  fGrid.SetOptions(fGrid.Options() | GridOpt(goRowSelect));
  Place(fGrid, 330, 180);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_HORZ};
  bar.LineDown();
  EXPECT_EQ(fGrid.LeftCol(), 2);
  // With whole rows selected, the current column goes along with the scrolled view instead of
  // staying at 1.
  EXPECT_EQ(fGrid.Col(), 2);
}

// The ranges follow the grid when an update ends and when the window is resized.
TEST_F(VclGridScrollBarsTest, RangesFollowTheEndOfAnUpdateAndAResize) {
  Place(fGrid, 330, 180);
  fGrid.BeginUpdate();
  fGrid.SetRowCount(50);
  fGrid.SetColCount(20);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Max, 0) << "not while the update is open";
  fGrid.EndUpdate();
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Max, 127);
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_HORZ).Max, 127);
  // Scrolls away from the start on purpose, so that the enlarged window has a view to bring back.
  fGrid.SetTopRow(40);
  fGrid.SetLeftCol(15);
  // At 1400 pixels both directions fit: 50 rows of 25 need 1250 and 20 columns of 65 need 1300.
  // The form grows as well so that it can hold the grid.
  fGrid.SetBounds(0, 0, 1400, 1400);
  fForm.SetBounds(0, 0, 1500, 1500);
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Max, 0);
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_HORZ).Max, 0);
  EXPECT_EQ(fGrid.TopRow(), 1) << "every row fits: the view goes back to the first";
  EXPECT_EQ(fGrid.LeftCol(), 1);
}

// Right to left the horizontal bar runs the other way: the first column is at its far end.
TEST_F(VclGridScrollBarsTest, RightToLeftMirrorsTheHorizontalPosition) {
  fGrid.SetColCount(20);
  fGrid.SetRightToLeft(true);
  Place(fGrid, 330, 180);
  // The grid still shows its first column, which left to right would be position 0; mirrored on
  // the scale of 127 it is 127.
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_HORZ), 127);
  const TScrollBarUser bar{fGrid, nx_widgets::SB_HORZ};
  bar.DragThumbTo(0);
  TGridDrawInfo d;
  fGrid.CalcDrawInfo(d);
  EXPECT_EQ(d.Horz.LastFullVisibleCell, 19) << "the thumb at the near end shows the last column";
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_HORZ), 0);
}

}  // namespace
}  // namespace grid_test

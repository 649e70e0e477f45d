// More rules of the grid base, the string grid, the data-grid base and its selected rows:
// the click told by the keys and the Col and Row setters, equal fixed counts, the largest
// top-left by hand, a partly visible last column, extents resized from an index on, an anchor
// outside a shrinking grid, the sparse lists' counts and errors, the views' Add, the
// selection bracket's notice, the scroll bar's line steps and the thumb's time.
#include "tests/nx/nvcl/DBGridTestSupport.h"

#include <limits>

namespace grid_test {
namespace more_rules_test {

// Returns the message of an Exception thrown by the call, or "(none)" when nothing is thrown, so
// one comparison checks both that a call fails and with which text. Other exception types pass
// through and fail the test.
String ErrorText(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(none)";
}

TEST(GridMoreRules, FixedCountsEqualDoNothing) {
  TNVclDrawGrid g(nullptr);
  g.MoveCurrentCell(3, 3, true, false);
  g.SetFixedCols(1);
  g.SetFixedRows(1);
  // Setting a fixed count to the value it already has must leave the current cell at 3, 3 instead
  // of moving it.
  EXPECT_EQ(g.Col(), 3);
  EXPECT_EQ(g.Row(), 3);
}

TEST(GridMoreRules, ColAndRowSettersTellTheClick) {
  TNVclDrawGrid g(nullptr);
  int clicks = 0;
  g.OnClick = [&](TObject*) { ++clicks; };
  g.SetCol(3);
  EXPECT_EQ(clicks, 1);
  // The column is already 3, so nothing moves and no second click is told.
  g.SetCol(3);
  EXPECT_EQ(clicks, 1);
  g.SetRow(2);
  EXPECT_EQ(clicks, 2);
  // These setters do not extend the selection: the anchor follows the current cell.
  EXPECT_EQ(g.Anchor(), (TGridCoord{3, 2}));
}

TEST(GridMoreRules, MaxTopLeftByHand) {
  TNVclDrawGrid g(nullptr);
  TGridDrawInfo d;
  g.CalcDrawInfoFor(d, 200, 100);
  // A default column takes 64 pixels plus a 1 pixel line, a row 24 plus 1. After the fixed column
  // 135 pixels are left, enough for columns 3 and 4 (130); after the fixed row 75 are left,
  // exactly rows 2 to 4.
  EXPECT_EQ(g.MaxTopLeftFor({4, 4}, d), (TGridCoord{3, 2}));
  // A width of -1 hides the column, so it takes no room and column 2 fits in beside column 4.
  g.SetColWidths(3, -1);
  g.CalcDrawInfoFor(d, 200, 100);
  EXPECT_EQ(g.MaxTopLeftFor({4, 4}, d).X, 2);
  // Column 4 alone is now wider than the area; the result stops at the target cell itself.
  g.SetColWidths(4, 300);
  g.CalcDrawInfoFor(d, 200, 100);
  EXPECT_EQ(g.MaxTopLeftFor({4, 4}, d).X, 4);
}

TEST(GridMoreRules, PartlyVisibleLastColumn) {
  TNVclDrawGrid g(nullptr);
  g.SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
  g.SetScrollBars(TGridScrollBars::ssNone);
  g.SetBounds(0, 0, 200, 120);
  EXPECT_EQ(g.ClientWidth(), 200);
  // Columns 0 to 2 fill 195 of the 200 pixels, so column 3 is clipped to its first 5. Column 4
  // lies wholly outside and gives an empty rectangle, and the visible count takes in only the
  // whole columns 1 and 2.
  EXPECT_EQ(g.CellRect(3, 1), (TRect{195, 25, 200, 49}));
  EXPECT_EQ(g.CellRect(4, 1), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(g.CellRangeRect(1, 1, 4, 1), (TRect{65, 25, 200, 49}));
  EXPECT_EQ(g.VisibleColCount(), 2);
}

TEST(GridMoreRules, ExtentsResizeFromTheIndexOn) {
  TGridExtents e{3, 10, 20, 30};
  // Element 0 holds the count and the sizes follow. Every size from the index on is reset to the
  // default, not just the added ones: 20 and 30 are lost here, and 20 becomes 5 in the shrinking
  // case below.
  ModifyExtents(e, 1, 2, 5);
  EXPECT_EQ(e, (TGridExtents{5, 10, 5, 5, 5, 5}));
  TGridExtents f{3, 10, 20, 30};
  ModifyExtents(f, 1, -1, 5);
  EXPECT_EQ(f, (TGridExtents{2, 10, 5}));
  TGridExtents h{3, 10, 20, 30};
  EXPECT_EQ(ErrorText([&] { ModifyExtents(h, 4, 1, 5); }), u"Grid index out of range");
  EXPECT_EQ(ErrorText([&] { ModifyExtents(h, 3, -4, 5); }), u"Too many rows or columns deleted");
  // 3 + (MaxGridExtents - 3) is exactly MaxGridExtents, which is already refused.
  EXPECT_EQ(ErrorText([&] { ModifyExtents(h, 3, MaxGridExtents - 3, 5); }), u"Grid too large for operation");
  // Each failing call leaves the extents as they were.
  EXPECT_EQ(h, (TGridExtents{3, 10, 20, 30}));
}

TEST(GridMoreRules, StringGridNegativeColumns) {
  TNVclStringGrid g(nullptr);
  // Row 3 holds nothing yet, so a negative column reads as empty; once a cell of the row is
  // stored, the same read throws.
  EXPECT_EQ(ErrorText([&] { EXPECT_EQ(g.GetCells(-1, 3), u""); }), u"(none)");
  g.SetCells(0, 3, u"x");
  EXPECT_EQ(ErrorText([&] { (void)g.GetCells(-1, 3); }), u"List index out of bounds (-1)");
  EXPECT_EQ(ErrorText([&] { g.SetCells(-2, 3, u"y"); }), u"List index out of bounds (-2)");
}

TEST(GridMoreRules, SparseListCounts) {
  TSparseList l(TSPAQuantum::SPASmall);
  int a = 0, b = 0;
  l.Put(5, &a);
  EXPECT_EQ(l.Count(), 6);
  // The count is the last used index plus one, so clearing the only item drops it from 6 to 0.
  l.Put(5, nullptr);
  EXPECT_EQ(l.Count(), 0);
  l.Insert(10, &a);
  EXPECT_EQ(l.Count(), 11);
  // Inserting at 2 shifts the item at 10 up to 11.
  l.Insert(2, &b);
  EXPECT_EQ(l.Count(), 12);
  EXPECT_EQ(l.Get(11), &a);
  EXPECT_EQ(l.Get(2), &b);
  // Deleting outside the list is ignored, even at a negative index, whereas Get throws on one.
  l.Delete(20);
  l.Delete(-1);
  EXPECT_EQ(l.Count(), 12);
  l.Delete(0);
  EXPECT_EQ(l.Count(), 11);
  EXPECT_EQ(l.Get(1), &b);
  EXPECT_EQ(l.Get(10), &a);
  EXPECT_EQ(l.Get(1000), nullptr);
  EXPECT_EQ(ErrorText([&] { l.Get(-3); }), u"List index out of bounds (-3)");
  // The moved item is taken out first, so the one at 10 slides down to 9 and the moved one lands
  // at 10.
  l.Move(1, 10);
  EXPECT_EQ(l.Get(10), &b);
  EXPECT_EQ(l.Get(9), &a);
}

TEST(GridMoreRules, StringSparseListItems) {
  TStringSparseList l(TSPAQuantum::SPASmall);
  TObject o;
  int changes = 0;
  l.OnChange = [&](TObject*) { ++changes; };
  l.Put(2, u"a");
  l.PutObject(2, &o);
  // Empty text does not remove an existing item, and its object stays.
  l.Put(2, u"");
  EXPECT_TRUE(l.HasItem(2));
  EXPECT_EQ(l.GetObject(2), &o);
  l.PutObject(2, nullptr);
  EXPECT_TRUE(l.HasItem(2)) << "an existing item takes the object";
  l.PutObject(4, nullptr);
  EXPECT_FALSE(l.HasItem(4));
  // Insert makes an item even for empty text, and pushes the item at 2 to 3.
  l.Insert(1, u"");
  EXPECT_TRUE(l.HasItem(1));
  EXPECT_TRUE(l.HasItem(3));
  l.Exchange(1, 3);
  // Seven calls have written or moved items, yet six notices are counted: do not rely on one
  // notice per call.
  EXPECT_EQ(changes, 6);
  EXPECT_EQ(ErrorText([&] { l.Delete(-1); }), u"List index out of bounds (-1)");
  EXPECT_EQ(ErrorText([&] { l.Put(-2, u"x"); }), u"List index out of bounds (-2)");
  EXPECT_EQ(ErrorText([&] { (void)l.Get(-3); }), u"List index out of bounds (-3)");
  l.Delete(100);
  EXPECT_EQ(changes, 7);
}

TEST(GridMoreRules, ViewsAddAndCounts) {
  TNVclStringGrid g(nullptr);
  g.SetColCount(4);
  g.SetRowCount(6);
  EXPECT_EQ(g.GetRows(1).Count(), 4);
  EXPECT_EQ(g.GetCols(1).Count(), 6);
  g.SetCells(0, 1, u"a");
  g.SetCells(1, 1, u"b");
  // Add fills the first cell without text. Empty text is stored as a space, so that the cell
  // counts as taken and the next Add goes on to column 3; a full row gives -1.
  EXPECT_EQ(g.GetRows(1).Add(u""), 2);
  EXPECT_EQ(g.GetCells(2, 1), u" ");
  EXPECT_EQ(g.GetRows(1).Add(u"d"), 3);
  EXPECT_EQ(g.GetRows(1).Add(u"e"), -1);
  TObject o;
  g.SetObjects(0, 2, &o);
  EXPECT_EQ(g.GetRows(2).Add(u"x"), 0) << "an item with an object but no text is empty";
}


TEST(GridMoreRules, ShrinkingClampsAnAnchorOutside) {
  TNVclDrawGrid g(nullptr);
  g.MoveCurrentCell(1, 1, true, false);
  g.MoveAnchorTo({4, 4});
  ASSERT_EQ(g.Selection(), TGridRect(1, 1, 4, 4));
  // The last column is now 2, so the anchor's column drops from 4 to 2 while the current cell
  // stays.
  g.SetColCount(3);
  EXPECT_EQ(g.Selection(), TGridRect(1, 1, 2, 4));
  g.SetRowCount(3);
  EXPECT_EQ(g.Selection(), TGridRect(1, 1, 2, 2));
  EXPECT_EQ(g.Col(), 1);
}

class GridMoreRulesScreen : public GridTest {};

// The user's arrow keys move the current cell through MoveFocusTo, which tells OnClick; a
// click on a cell tells it once.
TEST_F(GridMoreRulesScreen, ArrowKeysTellTheClick) {
  TNVclDrawGrid g(nullptr);
  g.SetScrollBars(TGridScrollBars::ssNone);
  Place(g, 330, 130);
  int clicks = 0;
  g.OnClick = [&](TObject*) { ++clicks; };
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(clicks, 1);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(clicks, 2);
  TUserInput::PressKey(VK_LEFT);
  TUserInput::PressKey(VK_LEFT);  // at the first scrollable column: no move
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(clicks, 3);
  fApp.AdvanceClock(1000);
  const TRect cell = g.CellRect(3, 3);
  TUserInput::Click(g, cell.Left + 5, cell.Top + 5);
  EXPECT_EQ((TGridCoord{g.Col(), g.Row()}), (TGridCoord{3, 3}));
  EXPECT_EQ(clicks, 4);
}

class GridMoreRulesDB : public dbgrid_test::DBGridTest {};

TEST_F(GridMoreRulesDB, BracketEndsWithANoticeEvenWithoutChange) {
  Open(5);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
  int changes = 0;
  fGrid.SelectedRows().OnChange = [&](TObject*) { ++changes; };
  fGrid.SelectedRows().BeginUpdate();
  fGrid.SelectedRows().EndUpdate();
  EXPECT_EQ(changes, 1);
  Table().First();
  const TBytes b = Table().GetBookmark();
  fGrid.SelectedRows().AddItem(b);
  fGrid.SelectedRows().AddItem(b);
  // The second Add of the same bookmark stores nothing, yet the two calls bring two notices.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 1);
  int index = -5;
  Table().Next();
  EXPECT_FALSE(fGrid.SelectedRows().FindInArray(Table().GetBookmark(), index));
  // A miss still writes the index, and it is not the place after the last entry, which would be 1.
  EXPECT_EQ(index, 0) << "the last position tried";
  EXPECT_TRUE(fGrid.SelectedRows().FindInArray(b, index));
  EXPECT_EQ(index, 0);
  // The handler refers to a local counter, and the fixture's grid outlives this body.
  fGrid.SelectedRows().OnChange = nullptr;
}


TEST_F(GridMoreRulesDB, LineStepsLeaveTheWindow) {
  Open(50, 300, 200);
  const int visible = fGrid.VisibleRowCount();
  grid_test::TScrollBarUser bar{fGrid, nx_widgets::SB_VERT};
  // The window now shows records 4 to visible + 3 with the last one active. A line up goes to the
  // record just above the window, not to the neighbour: with 7 rows, from 10 to 3. The line down
  // then leaves the window 3 to 9 for 10.
  Table().MoveBy(visible + 2);
  ASSERT_EQ(CurrentId(), visible + 3);
  ASSERT_EQ(fGrid.DataLink().ActiveRecord(), visible - 1);
  bar.LineUp();
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(fGrid.DataLink().ActiveRecord(), 0);
  bar.LineDown();
  EXPECT_EQ(CurrentId(), visible + 3);
}

TEST_F(GridMoreRulesDB, ASequencedThumbKeepsNoTime) {
  Open(50, 300, 200);
  fApp.AdvanceClock(2 * fApp.DoubleClickTime() + 1);
  grid_test::TScrollBarUser{fGrid, nx_widgets::SB_VERT}.DragThumbTo(30, false);
  EXPECT_EQ(CurrentId(), 30);
  // The filter accepts every record; it is there only to make the table unsequenced.
  fTable->SetOnFilterRecord([](TDataSet*, bool& AAccept) { AAccept = true; });
  fTable->SetFiltered(true);
  ASSERT_FALSE(Table().IsSequenced());
  // The clock stands still between the drags, so a time kept by the first would show here. Without
  // sequence numbers, position 4 means the end of the table, not record 4.
  grid_test::TScrollBarUser{fGrid, nx_widgets::SB_VERT}.DragThumbTo(4, false);
  EXPECT_EQ(CurrentId(), 50);
}

}  // namespace more_rules_test
}  // namespace grid_test

// The grid base at rules its other tests leave alone: the pick list's row limit and the row it
// shows chosen, a value chosen again that is not stored again; a pressed title cell handed to
// the owner's drawing one pixel in; the vertical bar's position over two fixed rows; the row
// and column views of the string grid at the ends of the index range, filled from a longer
// list, and kept by their index when rows move.
#include "tests/nx/nvcl/GridTestSupport.h"

#include <climits>

namespace grid_test {
namespace {

using nx_widgets::TUserInput;

class VclGridEdgeRulesTest : public GridTest {};

// The pick list drops down DropDownRows rows high while there are at least that many items,
// else as high as its items; it opens on the row of the editor's text (none for a text it
// does not hold); Enter on the row already shown stores nothing, on another row stores it.
TEST_F(VclGridEdgeRulesTest, PickListRowsChosenRowAndStoring) {
  TNumberGrid grid(nullptr);
  grid.SetScrollBars(TGridScrollBars::ssNone);
  grid.SetOptions(grid.Options() | GridOpt(goEditing));
  grid.EditStyle = TEditStyle::esPickList;
  grid.PickItems = {u"one", u"two", u"three"};
  std::vector<String> stored;
  grid.OnGetEditText = [](TObject*, int, int, String& AValue) { AValue = u"two"; };
  grid.OnSetEditText = [&](TObject*, int, int, const String& AValue) { stored.push_back(AValue); };
  Place(grid, 330, 130);
  TUserInput::PressKey(VK_F2);
  auto* editor = dynamic_cast<TNVclInplaceEditList*>(grid.InplaceEditor());
  ASSERT_NE(editor, nullptr);
  auto height = [&] { return editor->PickList()->Parent()->BoundsRect().Height(); };

  struct TCase {
    int Rows;
    int Height;
  };
  for (const TCase& c : {TCase{2, 2 * 11 + 4}, TCase{3, 3 * 11 + 4}, TCase{5, 3 * 11 + 4}, TCase{0, 3 * 11 + 4}}) {
    editor->SetDropDownRows(c.Rows);
    TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
    ASSERT_TRUE(editor->ListVisible()) << c.Rows;
    EXPECT_EQ(height(), c.Height) << c.Rows;
    EXPECT_EQ(editor->PickList()->ItemIndex(), 1) << "the editor's text is chosen";
    TUserInput::PressKey(VK_ESCAPE);
    EXPECT_FALSE(editor->ListVisible());
  }
  stored.clear();
  // Enter on the row of the editor's own text: nothing new to store.
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  TUserInput::PressKey(VK_RETURN);
  EXPECT_FALSE(editor->ListVisible());
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(editor->Text(), u"two");
  // Another row: the editor shows it and the cell is told.
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(editor->Text(), u"three");
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.back(), u"three");
  // A text the list does not hold opens it on no row.
  TUserInput::TypeText(u"x");
  const String typed = editor->Text();
  ASSERT_NE(typed, u"three");
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);
  ASSERT_TRUE(editor->ListVisible());
  EXPECT_EQ(editor->PickList()->ItemIndex(), -1);
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_EQ(editor->Text(), typed) << "Escape chooses nothing";
}

// A title cell held down is handed to the owner's drawing with its left and top one pixel in;
// released, it gets its whole rectangle again.
TEST_F(VclGridEdgeRulesTest, APressedTitleCellIsDrawnOnePixelIn) {
  TNumberGrid grid(nullptr);
  grid.SetScrollBars(TGridScrollBars::ssNone);
  grid.SetOptions(grid.Options() | GridOpts(goFixedColClick, goFixedRowClick));
  std::vector<std::pair<TGridDrawState, TRect>> drawn;
  grid.OnDrawCell = [&](TObject*, int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    if (ACol == 2 && ARow == 0) drawn.push_back({AState, ARect});
  };
  Place(grid, 330, 130);
  const TRect cell = grid.CellRect(2, 0);
  const int x = (cell.Left + cell.Right) / 2, y = (cell.Top + cell.Bottom) / 2;
  TUserInput::MouseMove(grid, x, y);
  drawn.clear();
  TUserInput::MouseDown(grid, x, y);
  nx_widgets::RenderToSurface(fForm);
  ASSERT_FALSE(drawn.empty());
  EXPECT_TRUE(drawn.back().first & gdPressed);
  EXPECT_TRUE(drawn.back().first & gdFixed);
  EXPECT_FALSE(drawn.back().first & gdHotTrack) << "hot only with goFixedHotTrack";
  EXPECT_EQ(drawn.back().second, (TRect{cell.Left + 1, cell.Top + 1, cell.Right, cell.Bottom}));
  drawn.clear();
  TUserInput::MouseUp(grid, x, y);
  nx_widgets::RenderToSurface(fForm);
  ASSERT_FALSE(drawn.empty());
  EXPECT_FALSE(drawn.back().first & gdPressed);
  EXPECT_EQ(drawn.back().second, cell);
}

// With two fixed rows the vertical position is (TopRow - 2) * 127 / (last top row - 2),
// rounded to the nearest step, as the user moves the view a row at a time.
TEST_F(VclGridEdgeRulesTest, VerticalPositionOverTwoFixedRows) {
  TNumberGrid grid(nullptr);
  grid.SetRowCount(40);
  grid.SetFixedRows(2);
  Place(grid, 360, 150);
  TGridDrawInfo d;
  grid.CalcDrawInfo(d);
  const int last = grid.MaxTopLeftFor({grid.ColCount() - 1, grid.RowCount() - 1}, d).Y;
  ASSERT_GT(last, 4);
  for (int top = 2; top <= last; ++top) {
    ASSERT_EQ(grid.TopRow(), top);
    const int expected = ((top - 2) * 127 * 2 + (last - 2)) / (2 * (last - 2));
    EXPECT_EQ(grid.GridScrollPos(nx_widgets::SB_VERT), expected) << top;
    TUserInput::PressKey(VK_DOWN, nx_widgets::ssCtrl);
  }
  EXPECT_EQ(grid.TopRow(), last) << "no row beyond the last top row";
}

// The views of the string grid: an index at either end of the range is the list's error, not
// a view; a column view takes from a longer list only as many texts as the grid has rows; a
// row view keeps its index when rows move, showing the row that now stands there.
TEST_F(VclGridEdgeRulesTest, StringGridViewsAtTheirLimits) {
  TNVclStringGrid grid(nullptr);
  for (int index : {INT_MIN, -1}) EXPECT_THROW(grid.GetCols(index), EListError) << index;
  for (int index : {INT_MAX, -1}) EXPECT_THROW(grid.GetRows(index), EListError) << index;
  try {
    grid.GetRows(INT_MAX);
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (2147483647)");
  }

  grid.SetRowCount(3);
  TStringList source;
  for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e"}) source.Add(s);
  grid.GetCols(1).Assign(source);
  EXPECT_EQ(grid.GetCells(1, 0), u"a");
  EXPECT_EQ(grid.GetCells(1, 2), u"c");
  EXPECT_EQ(grid.GetCells(1, 3), u"") << "beyond the rows nothing is written";
  EXPECT_EQ(grid.GetCells(1, 4), u"");

  TStrings& row1 = grid.GetRows(1);
  grid.MoveRowTo(1, 2);
  EXPECT_EQ(&grid.GetRows(1), &row1);
  EXPECT_EQ(row1.Get(1), u"c") << "row 1 now holds what was row 2";
  EXPECT_EQ(grid.GetRows(2).Get(1), u"b");
}

}  // namespace
}  // namespace grid_test

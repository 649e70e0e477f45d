// Rules of the grid base, the in-place editor and the string grid that no other test pins:
// a column move without per-column widths, a row move onto itself, the alignments of fixed
// cells, the string grid's row and column views beyond the grid's counts, and F2 in the
// editor.
#include "tests/nx/nvcl/GridTestSupport.h"

#include <algorithm>
#include <limits>

namespace grid_test {
namespace {

using nx_widgets::TUserInput;

template <class F>
String ErrorOf(F&& ACall) {
  try {
    ACall();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(none)";
}

TEST(VclGridRulesTable, ModelRules) {
  {  // Without per-column widths a column move leaves the alignments and tab stops in place.
    TNVclDrawGrid g(nullptr);
    g.SetColAlignments(1, TGridAlignment::taRightJustify);
    g.SetTabStops(1, false);
    g.MoveColumnTo(1, 3);
    EXPECT_EQ(g.GetColAlignments(1), TGridAlignment::taRightJustify);
    EXPECT_EQ(g.GetColAlignments(3), TGridAlignment::taLeftJustify);
    EXPECT_FALSE(g.GetTabStops(1));
    EXPECT_TRUE(g.GetTabStops(3));
  }
  {  // A row moved onto itself is still reported; a column moved onto itself is not.
    TNVclDrawGrid g(nullptr);
    std::vector<std::pair<int, int>> rows, cols;
    g.OnRowMoved = [&](TObject*, int AFrom, int ATo) { rows.push_back({AFrom, ATo}); };
    g.OnColumnMoved = [&](TObject*, int AFrom, int ATo) { cols.push_back({AFrom, ATo}); };
    g.MoveRowTo(2, 2);
    g.MoveColumnTo(2, 2);
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_TRUE(cols.empty());
  }
  {  // Row select takes goAlwaysShowEditor away.
    TNVclDrawGrid g(nullptr);
    g.SetOptions(g.Options() | GridOpt(goAlwaysShowEditor));
    g.SetOptions(g.Options() | GridOpt(goRowSelect));
    EXPECT_FALSE(g.HasOption(goAlwaysShowEditor));
  }
  {  // Alignments: a new array is filled with the default; fixed cells take the default by option.
    TNVclDrawGrid g(nullptr);
    g.SetDefaultColAlignment(TGridAlignment::taRightJustify);
    g.SetColAlignments(0, TGridAlignment::taCenter);
    g.SetColAlignments(2, TGridAlignment::taCenter);
    EXPECT_EQ(g.GetColAlignments(1), TGridAlignment::taRightJustify);
    EXPECT_EQ(g.GetCellAlignments(2, 0), TGridAlignment::taRightJustify) << "fixed row, goFixedRowDefAlign";
    EXPECT_EQ(g.GetCellAlignments(2, 2), TGridAlignment::taCenter);
    EXPECT_EQ(g.GetCellAlignments(0, 2), TGridAlignment::taCenter) << "fixed column without goFixedColDefAlign";
    g.SetOptions(g.Options() | GridOpt(goFixedColDefAlign));
    EXPECT_EQ(g.GetCellAlignments(0, 2), TGridAlignment::taRightJustify);
    g.SetDefaultColAlignment(TGridAlignment::taLeftJustify);
    EXPECT_EQ(g.GetColAlignments(2), TGridAlignment::taLeftJustify) << "the new default drops the array";
  }
  {  // An equal default width still drops the widths; an equal default height keeps the heights.
    TNVclDrawGrid g(nullptr);
    g.SetColWidths(1, 30);
    g.SetRowHeights(1, 30);
    g.SetDefaultColWidth(g.DefaultColWidth());
    g.SetDefaultRowHeight(g.DefaultRowHeight());
    EXPECT_EQ(g.GetColWidths(1), 64);
    EXPECT_EQ(g.GetRowHeights(1), 30);
  }
  {  // Tab stops past the count: read True, write raises.
    TNVclDrawGrid g(nullptr);
    EXPECT_TRUE(g.GetTabStops(7));
    EXPECT_EQ(ErrorOf([&] { g.SetTabStops(7, false); }), u"Grid index out of range");
    EXPECT_EQ(ErrorOf([&] { g.SetFixedRows(5); }), u"Fixed row count must be less than row count");
  }
}

// A column width for a text length: n x (width of "0" - average width) + average + 4, and
// for the largest counts the nearest width an integer holds, not an overflow.
TEST(VclGridRulesTable, ColumnWidthForATextLength) {
  TNVclDrawGrid g(nullptr);
  nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
  const long long zero = engine.TextWidth(g.Font(), u"0"), average = engine.AverageCharWidth(g.Font());
  for (int chars : {0, 1, 20, std::numeric_limits<int>::max()}) {
    const long long exact = chars * (zero - average) + average + 4;
    const long long held = std::clamp<long long>(exact, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_EQ(g.TextWidthToColWidth(chars, String(), nullptr), held) << chars;
  }
}

class VclGridRulesScreen : public GridTest {};

TEST_F(VclGridRulesScreen, PointsOutsideTheCellsAndRowSelectHomeEnd) {
  TNumberGrid g(nullptr);
  g.SetScrollBars(TGridScrollBars::ssNone);
  Place(g, 330, 130);
  // Left of the grid the walk still ends in cell 0; below the last row there is no cell, and
  // then no column either.
  EXPECT_EQ(g.MouseCoord(-5, 10), (TGridCoord{0, 0}));
  EXPECT_EQ(g.MouseCoord(10, 5000), (TGridCoord{-1, -1}));
  g.SetOptions(g.Options() | GridOpt(goRowSelect));
  g.MoveCurrentCell(1, 2, true, true);
  TUserInput::PressKey(VK_END);
  EXPECT_EQ(g.Row(), 4);
  TUserInput::PressKey(VK_HOME);
  EXPECT_EQ(g.Row(), 1);
  // Alt+Tab is no step.
  g.SetOptions((g.Options() & ~GridOpt(goRowSelect)) | GridOpt(goTabs));
  g.MoveCurrentCell(2, 2, true, true);
  TUserInput::PressKey(VK_TAB, nx_widgets::ssAlt);
  EXPECT_EQ((TGridCoord{g.Col(), g.Row()}), (TGridCoord{2, 2}));
  // Shift+click extends the range from the current cell.
  g.SetOptions(g.Options() | GridOpt(goRangeSelect));
  const TRect target = g.CellRect(3, 3);
  fApp.AdvanceClock(1000);
  TUserInput::MouseDown(g, target.Left + 5, target.Top + 5, nx_widgets::TMouseButton::mbLeft, nx_widgets::ssShift);
  TUserInput::MouseUp(g, target.Left + 5, target.Top + 5, nx_widgets::TMouseButton::mbLeft, nx_widgets::ssShift);
  EXPECT_EQ(g.Selection(), TGridRect(2, 2, 3, 3));
}

TEST_F(VclGridRulesScreen, F2InTheEditorPutsTheCaretAtTheEnd) {
  TNumberGrid g(nullptr);
  g.SetOptions(g.Options() | GridOpts(goEditing, goAlwaysShowEditor));
  g.OnGetEditText = [](TObject*, int, int, String& AValue) { AValue = u"hello"; };
  Place(g, 330, 130);
  TNVclInplaceEdit* editor = g.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  editor->SetFocus();
  ASSERT_EQ(editor->SelLength(), 5);
  TUserInput::PressKey(VK_F2);
  EXPECT_EQ(editor->SelLength(), 0);
  EXPECT_EQ(editor->SelStart(), 5);
}

TEST(VclStringGridRulesTable, ViewsAndCellsBeyondTheCounts) {
  {  // A row view's Clear clears every existing cell of the row, also past ColCount.
    TNVclStringGrid g(nullptr);
    g.SetCells(1, 2, u"a");
    g.SetCells(10, 2, u"b");
    g.GetRows(2).Clear();
    EXPECT_EQ(g.GetCells(1, 2), u"");
    EXPECT_EQ(g.GetCells(10, 2), u"");
  }
  {  // A column view's Clear runs from RowCount - 1 to 0: a cell further down stays.
    TNVclStringGrid g(nullptr);
    g.SetCells(0, 1, u"a");
    g.SetCells(0, 7, u"b");
    g.GetCols(0).Clear();
    EXPECT_EQ(g.GetCells(0, 1), u"");
    EXPECT_EQ(g.GetCells(0, 7), u"b");
  }
  {  // A column move carries the texts of every existing row, also below RowCount.
    TNVclStringGrid g(nullptr);
    g.SetCells(1, 7, u"x");
    g.SetCells(1, 1, u"y");
    g.MoveColumnTo(1, 3);
    EXPECT_EQ(g.GetCells(3, 7), u"x");
    EXPECT_EQ(g.GetCells(3, 1), u"y");
    EXPECT_EQ(g.GetCells(1, 7), u"");
  }
  {  // Assign writes the first min(counts) items and leaves the rest.
    TNVclStringGrid g(nullptr);
    for (int c = 0; c < 5; ++c) g.SetCells(c, 1, u"old");
    TStringList two;
    two.Add(u"n0");
    two.Add(u"n1");
    g.GetRows(1).Assign(two);
    EXPECT_EQ(g.GetCells(0, 1), u"n0");
    EXPECT_EQ(g.GetCells(1, 1), u"n1");
    EXPECT_EQ(g.GetCells(2, 1), u"old");
    TStringList seven;
    for (int i = 0; i < 7; ++i) seven.Add(u"s" + IntToStr(i));
    g.GetCols(4).Assign(seven);
    EXPECT_EQ(g.GetCells(4, 4), u"s4");
    EXPECT_EQ(g.GetCells(4, 5), u"") << "only RowCount items are written";
  }
  {  // A negative row is a list error naming the index; views refuse insert and delete.
    TNVclStringGrid g(nullptr);
    EXPECT_EQ(ErrorOf([&] { (void)g.GetCells(0, -1); }), u"List index out of bounds (-1)");
    EXPECT_EQ(ErrorOf([&] { g.SetCells(0, -2, u"x"); }), u"List index out of bounds (-2)");
    EXPECT_EQ(ErrorOf([&] { g.GetRows(0).Insert(0, u"x"); }), u"Cannot insert or delete rows from grid");
    EXPECT_EQ(ErrorOf([&] { g.GetCols(0).Delete(0); }), u"Cannot insert or delete rows from grid");
  }
}

}  // namespace
}  // namespace grid_test

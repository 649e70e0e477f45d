// The grid base's model, geometry and streamed extents; its scrolling and scroll bars.
#include "tests/nx/nvcl/GridTestSupport.h"

#include "platform/classes/ComponentStreams.h"

#include <cmath>
#include <limits>

namespace grid_test {
namespace {

using nx_widgets::SB_HORZ;
using nx_widgets::SB_VERT;

std::string StreamBytes(TMemoryStream& AStream) {
  return std::string(static_cast<const char*>(AStream.Memory()), size_t(AStream.Size()));
}

std::string WrittenExtents(TNVclCustomGrid& AGrid, const TNVclCustomGrid* AAncestor) {
  TMemoryStream m;
  TComponentWriter w(m);
  AGrid.DefinePropertiesAgainst(w, AAncestor);
  return StreamBytes(m);
}

// ---- model

TEST(VclGridModel, EdgeCasesOfCountsExtentsAndRanges) {
  {  // A column count of 0 becomes 1 and first lowers FixedCols to 0.
    TNVclDrawGrid g(nullptr);
    g.SetColCount(0);
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.FixedCols(), 0);
    g.SetRowCount(-3);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
  }
  {  // Width -1 hides the column: no pixels, no line; a fixed width of -2 counts -2 + line.
    TNVclDrawGrid g(nullptr);
    g.SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
    g.SetColWidths(2, -1);
    EXPECT_EQ(g.CellRect(3, 1).Left, 65 + 65) << "column 3 follows column 1 directly";
    TGridDrawInfo d;
    g.SetColWidths(0, -2);
    g.CalcDrawInfo(d);
    EXPECT_EQ(d.Horz.FixedBoundary, -2 + 1);
  }
  {  // Inserting 3 rows at 2 gives rows 2 onward the default height.
    TNVclDrawGrid g(nullptr);
    g.SetRowHeights(1, 30);
    g.SetRowHeights(3, 40);
    g.AdjustCellCount(2, 3, true);
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(g.GetRowHeights(1), 30);
    for (int r = 2; r < 8; ++r) EXPECT_EQ(g.GetRowHeights(r), 24) << r;
  }
  {  // A failing size change puts the old counts and extents back.
    TNVclDrawGrid g(nullptr);
    g.SetColWidths(1, 10);
    try {
      g.SetColCount(MaxGridExtents + 5);
      FAIL() << "no error";
    } catch (const EInvalidGridOperation& e) {
      EXPECT_EQ(e.Message(), u"Grid too large for operation");
    }
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.GetColWidths(1), 10);
    EXPECT_EQ(g.ColWidthsArray()[0], 5);
  }
  EXPECT_EQ(TGridRect(1, 2, 3, 4).ToString(), u"(1, 2)(3, 4)");
}

TEST(VclGridModel, ErrorsKeepTheState) {
  TNVclDrawGrid g(nullptr);
  struct TCase {
    const char* Name;
    std::function<void()> Call;
    const char16_t* Message;
  };
  const TCase cases[] = {
      {"FixedCols = ColCount", [&] { g.SetFixedCols(5); }, u"Fixed column count must be less than column count"},
      {"FixedRows = RowCount", [&] { g.SetFixedRows(5); }, u"Fixed row count must be less than row count"},
      {"FixedCols = -1", [&] { g.SetFixedCols(-1); }, u"Grid index out of range"},
      {"ColWidths[ColCount]", [&] { g.SetColWidths(5, 10); }, u"Grid index out of range"},
      {"RowHeights[-1]", [&] { g.SetRowHeights(-1, 10); }, u"Grid index out of range"},
      {"TabStops[ColCount]", [&] { g.SetTabStops(5, false); }, u"Grid index out of range"},
      {"current cell outside", [&] { g.MoveCurrentCell(5, 1, true, false); }, u"Grid index out of range"},
      {"delete below 0", [&] { g.AdjustCellCount(9, -3, true); }, u"Too many rows or columns deleted"},
  };
  for (const TCase& c : cases) {
    try {
      c.Call();
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EInvalidGridOperation& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    }
  }
  EXPECT_EQ(g.FixedCols(), 1);
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.GetColWidths(5), 64) << "a read past the count gives the default";
  EXPECT_EQ(g.Col(), 1);
  g.EndUpdate();  // without BeginUpdate: nothing
  EXPECT_FALSE(g.IsUpdating());
}

TEST(VclGridModel, CurrentCellAnchorAndRowSelect) {
  TNVclDrawGrid g(nullptr);
  bool allow = false;
  g.OnSelectCell = [&](TObject*, int, int, bool& ACan) { ACan = allow; };
  g.MoveCurrentCell(3, 3, true, false);
  EXPECT_EQ(g.Selection(), TGridRect(1, 1, 1, 1)) << "a refused cell changes nothing";
  allow = true;
  g.MoveCurrentCell(3, 2, true, false);
  g.MoveAnchorTo({1, 4});
  EXPECT_EQ(g.Selection(), TGridRect(1, 2, 3, 4));
  // The selection setter stores what it gets; reads past the counts stay guarded.
  g.SetSelection(TGridRect(2, 2, 40, 40));
  EXPECT_EQ(g.Anchor(), (TGridCoord{2, 2}));
  EXPECT_EQ(g.Col(), 40);
  EXPECT_EQ(g.CellRect(40, 40), (TRect{0, 0, 0, 0}));

  g.SetOptions(g.Options() | GridOpt(goRowSelect));
  g.MoveCurrentCell(3, 2, true, false);
  EXPECT_EQ(g.Col(), g.LeftCol());
  EXPECT_EQ(g.Selection(), TGridRect(1, 2, 4, 2));
}

TEST(VclGridModel, MovingColumnsCarriesWidthsAndCurrentCell) {
  TNVclDrawGrid g(nullptr);
  std::vector<std::pair<int, int>> moved;
  g.OnColumnMoved = [&](TObject*, int AFrom, int ATo) { moved.push_back({AFrom, ATo}); };
  g.SetColWidths(1, 11);
  g.SetColWidths(2, 22);
  g.MoveCurrentCell(2, 1, true, false);
  g.MoveColumnTo(1, 3);
  EXPECT_EQ(g.GetColWidths(3), 11);
  EXPECT_EQ(g.GetColWidths(1), 22);
  EXPECT_EQ(g.Col(), 1) << "a column between moves one step toward the start";
  EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{1, 3}}));
  g.DeleteColumn(0);
  EXPECT_EQ(g.ColCount(), 4);
  EXPECT_EQ(g.GetColWidths(0), 22);
}

// Setter and operation rules of the model, one case each, on a fresh 5 x 5 grid.
TEST(VclGridModel, SetterAndOperationRules) {
  struct TCase {
    const char* Name;
    std::function<void(TNVclDrawGrid&)> Check;
  };
  const TCase cases[] = {
      {"row select removes always-show-editor",
       [](TNVclDrawGrid& g) {
         g.SetOptions(g.Options() | GridOpts(goEditing, goAlwaysShowEditor, goRowSelect));
         EXPECT_FALSE(g.HasOption(goAlwaysShowEditor));
         EXPECT_TRUE(g.HasOption(goEditing));
       }},
      {"an equal default width still drops the per-column widths",
       [](TNVclDrawGrid& g) {
         g.SetColWidths(2, 10);
         g.SetDefaultColWidth(64);
         EXPECT_EQ(g.GetColWidths(2), 64);
         EXPECT_TRUE(g.ColWidthsArray().empty());
       }},
      {"an equal default height keeps the per-row heights",
       [](TNVclDrawGrid& g) {
         g.SetRowHeights(2, 10);
         g.SetDefaultRowHeight(24);
         EXPECT_EQ(g.GetRowHeights(2), 10);
         g.SetDefaultRowHeight(30);
         EXPECT_EQ(g.GetRowHeights(2), 30);
       }},
      {"alignments: defaults for fixed rows and columns by option",
       [](TNVclDrawGrid& g) {
         g.SetColAlignments(0, TGridAlignment::taRightJustify);
         g.SetColAlignments(2, TGridAlignment::taCenter);
         EXPECT_EQ(g.GetCellAlignments(2, 0), TGridAlignment::taLeftJustify) << "fixed row, row default on";
         EXPECT_EQ(g.GetCellAlignments(2, 1), TGridAlignment::taCenter);
         EXPECT_EQ(g.GetCellAlignments(0, 2), TGridAlignment::taRightJustify) << "fixed column, no column default";
         g.SetOptions((g.Options() | GridOpt(goFixedColDefAlign)) & ~GridOpt(goFixedRowDefAlign));
         EXPECT_EQ(g.GetCellAlignments(0, 2), TGridAlignment::taLeftJustify);
         EXPECT_EQ(g.GetCellAlignments(2, 0), TGridAlignment::taCenter);
         g.SetDefaultColAlignment(TGridAlignment::taRightJustify);
         EXPECT_EQ(g.GetColAlignments(2), TGridAlignment::taRightJustify) << "the default drops the array";
         EXPECT_EQ(g.GetColAlignments(9), TGridAlignment::taRightJustify);
         EXPECT_THROW(g.SetColAlignments(5, TGridAlignment::taCenter), EInvalidGridOperation);
       }},
      {"tab stops read True without an array",
       [](TNVclDrawGrid& g) {
         EXPECT_TRUE(g.GetTabStops(3));
         EXPECT_TRUE(g.GetTabStops(99));
         g.SetTabStops(3, false);
         EXPECT_FALSE(g.GetTabStops(3));
         EXPECT_TRUE(g.GetTabStops(2));
       }},
      {"column count in row select puts the anchor on the last column",
       [](TNVclDrawGrid& g) {
         g.SetOptions(g.Options() | GridOpt(goRowSelect));
         g.SetColCount(8);
         EXPECT_EQ(g.Anchor().X, 7);
         EXPECT_EQ(g.Selection(), TGridRect(1, 1, 7, 1));
       }},
      {"anchor move with range select and editing moves the current cell",
       [](TNVclDrawGrid& g) {
         g.SetOptions(g.Options() | GridOpt(goEditing));
         g.MoveAnchorTo({3, 3});
         EXPECT_EQ(g.Selection(), TGridRect(3, 3, 3, 3));
         EXPECT_EQ(g.Col(), 3);
       }},
      {"anchor move without range select moves the current cell",
       [](TNVclDrawGrid& g) {
         g.SetOptions(g.Options() & ~GridOpt(goRangeSelect));
         g.MoveAnchorTo({2, 4});
         EXPECT_EQ((TGridCoord{g.Col(), g.Row()}), (TGridCoord{2, 4}));
       }},
      {"moving a column carries current and anchor",
       [](TNVclDrawGrid& g) {
         g.MoveCurrentCell(1, 1, true, false);
         g.MoveAnchorTo({3, 2});
         g.MoveColumnTo(3, 1);
         EXPECT_EQ(g.Anchor().X, 1) << "equal to from becomes to";
         EXPECT_EQ(g.Col(), 2) << "between: one step toward from's side";
         g.MoveColumnTo(2, 2);
         EXPECT_EQ(g.Col(), 2);
       }},
      {"moving a row carries current row and heights",
       [](TNVclDrawGrid& g) {
         std::vector<std::pair<int, int>> moved;
         g.OnRowMoved = [&](TObject*, int AFrom, int ATo) { moved.push_back({AFrom, ATo}); };
         g.SetRowHeights(4, 40);
         g.MoveCurrentCell(1, 4, true, false);
         g.MoveRowTo(4, 2);
         EXPECT_EQ(g.Row(), 2);
         EXPECT_EQ(g.GetRowHeights(2), 40);
         EXPECT_EQ(g.GetRowHeights(4), 24);
         EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{4, 2}}));
       }},
      {"moving a row onto itself still tells the handler; a column does not",
       [](TNVclDrawGrid& g) {
         std::vector<std::pair<int, int>> rows, cols;
         g.OnRowMoved = [&](TObject*, int AFrom, int ATo) { rows.push_back({AFrom, ATo}); };
         g.OnColumnMoved = [&](TObject*, int AFrom, int ATo) { cols.push_back({AFrom, ATo}); };
         g.MoveRowTo(2, 2);
         g.MoveColumnTo(2, 2);
         EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{2, 2}}));
         EXPECT_TRUE(cols.empty());
       }},
      {"a moved column takes its alignment and tab stop along only with per-column widths",
       [](TNVclDrawGrid& g) {
         g.SetColAlignments(1, TGridAlignment::taRightJustify);
         g.SetTabStops(1, false);
         g.MoveColumnTo(1, 3);
         EXPECT_EQ(g.GetColAlignments(1), TGridAlignment::taRightJustify) << "no widths: the entries stay";
         EXPECT_EQ(g.GetColAlignments(3), TGridAlignment::taLeftJustify);
         EXPECT_FALSE(g.GetTabStops(1));
         g.SetColWidths(0, 64);
         g.MoveColumnTo(1, 3);
         EXPECT_EQ(g.GetColAlignments(3), TGridAlignment::taRightJustify);
         EXPECT_EQ(g.GetColAlignments(1), TGridAlignment::taLeftJustify);
         EXPECT_FALSE(g.GetTabStops(3));
         EXPECT_TRUE(g.GetTabStops(1));
       }},
      {"shrinking clamps the current cell and the anchor",
       [](TNVclDrawGrid& g) {
         g.MoveCurrentCell(4, 4, true, false);
         g.SetColCount(3);
         g.SetRowCount(2);
         EXPECT_EQ((TGridCoord{g.Col(), g.Row()}), (TGridCoord{2, 1}));
         EXPECT_EQ(g.Selection(), TGridRect(2, 1, 2, 1));
       }},
      {"extents arrays: resize errors and comparison",
       [](TNVclDrawGrid&) {
         TGridExtents e;
         EXPECT_THROW(ModifyExtents(e, 1, 2, 5), EInvalidGridOperation) << "index past the size";
         EXPECT_THROW(ModifyExtents(e, -1, 2, 5), EInvalidGridOperation) << "negative index";
         ModifyExtents(e, 0, 3, 5);
         EXPECT_EQ(e, (TGridExtents{3, 5, 5, 5}));
         EXPECT_THROW(ModifyExtents(e, 0, -4, 5), EInvalidGridOperation);
         ModifyExtents(e, 0, 0, 9);
         EXPECT_EQ(e, (TGridExtents{3, 5, 5, 5})) << "amount 0: nothing";
         EXPECT_TRUE(CompareExtents(TGridExtents{-1}, TGridExtents{3, 1, 2, 3}));
         EXPECT_FALSE(CompareExtents(TGridExtents{}, TGridExtents{1, 1}));
         ModifyExtents(e, 3, -3, 5);
         EXPECT_TRUE(e.empty()) << "freed at 0";
       }},
      {"the title width of a column comes from the characters",
       [](TNVclDrawGrid& g) {
         nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
         const int zero = engine.TextWidth(g.Font(), u"0"), average = engine.AverageCharWidth(g.Font());
         EXPECT_EQ(g.CharsToColWidth(10, u"", nullptr), 10 * (zero - average) + average + 4);
         const String wide(40, u'W');
         EXPECT_EQ(g.CharsToColWidth(1, wide, nullptr), engine.TextWidth(g.Font(), wide) + 4);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNVclDrawGrid g(nullptr);
    c.Check(g);
  }
}

// ---- streamed extents

TEST(VclGridModel, ExtentsStreamBytesAndRoundTrip) {
  TNVclDrawGrid g(nullptr);
  g.SetColCount(4);
  for (int i : {0, 1, 2, 3}) g.SetColWidths(i, std::vector<int>{64, 200, -1, 40000}[size_t(i)]);
  const std::string bytes = WrittenExtents(g, nullptr);
  const std::string expected = std::string("\x09" "ColWidths") +
                               std::string("\x01\x02\x40\x03\xC8\x00\x02\xFF\x04\x40\x9C\x00\x00\x00", 14);
  EXPECT_EQ(bytes, expected) << "only the widths exist";

  TMemoryStream m;
  TComponentWriter(m).WriteRootComponent(g, u"Grid1", nullptr);
  const std::string all = StreamBytes(m);
  TBytesStream in(TBytes(all.begin(), all.end()));
  in.SetPosition(0);
  TNVclDrawGrid back(nullptr);
  TComponentReader(in).ReadRootComponent(back);
  EXPECT_EQ(back.ColCount(), 4);
  for (int i : {0, 1, 2, 3}) EXPECT_EQ(back.GetColWidths(i), g.GetColWidths(i)) << i;

  // Against an ancestor with the same widths nothing is written; without widths neither.
  EXPECT_EQ(WrittenExtents(g, &back), "");
  TNVclDrawGrid plain(nullptr);
  EXPECT_EQ(WrittenExtents(plain, nullptr), "");
  // An ancestor with other alignments: only they are written, as their ordinals.
  back.SetColAlignments(2, TGridAlignment::taCenter);
  EXPECT_EQ(WrittenExtents(back, &g),
            std::string("\x0c" "ColAligments") +
                std::string("\x01\x02\x00\x02\x00\x02\x02\x02\x00\x00", 10));
  g.SetSaveCellExtents(false);
  EXPECT_EQ(WrittenExtents(g, nullptr), "");
}

// Each width in the smallest of the writer's three forms, at both edges of each form.
TEST(VclGridModel, ExtentsStreamFormsAtTheirEdges) {
  TNVclDrawGrid g(nullptr);
  const std::vector<int> widths = {127, 128, -128, -129, 32767, 32768, -32768, -32769};
  g.SetColCount(int(widths.size()));
  for (size_t i = 0; i < widths.size(); ++i) g.SetColWidths(int(i), widths[i]);
  const std::string expected = std::string("\x09" "ColWidths") +
                               std::string("\x01"
                                           "\x02\x7F"
                                           "\x03\x80\x00"
                                           "\x02\x80"
                                           "\x03\x7F\xFF"
                                           "\x03\xFF\x7F"
                                           "\x04\x00\x80\x00\x00"
                                           "\x03\x00\x80"
                                           "\x04\xFF\x7F\xFF\xFF"
                                           "\x00",
                                           28);
  EXPECT_EQ(WrittenExtents(g, nullptr), expected);
}

// A width or height written with its own value changes nothing and tells nobody; a default
// width always drops the per-column widths and tells, an equal default height does neither.
TEST(VclGridModel, ExtentChangesAreToldOnlyWhenSomethingChanged) {
  class TWatchedGrid : public TNVclDrawGrid {
   public:
    using TNVclDrawGrid::TNVclDrawGrid;
    int Widths = 0, Heights = 0;

   protected:
    void ColWidthsChanged() override {
      ++Widths;
      TNVclDrawGrid::ColWidthsChanged();
    }
    void RowHeightsChanged() override {
      ++Heights;
      TNVclDrawGrid::RowHeightsChanged();
    }
  };
  TWatchedGrid g(nullptr);
  g.SetColWidths(2, 30);
  g.SetRowHeights(1, 30);
  EXPECT_EQ(g.Widths, 1);
  EXPECT_EQ(g.Heights, 1);
  g.SetColWidths(2, 30);
  g.SetRowHeights(1, 30);
  EXPECT_EQ(g.Widths, 1);
  EXPECT_EQ(g.Heights, 1);
  g.SetDefaultColWidth(64);
  EXPECT_EQ(g.Widths, 2);
  g.SetDefaultRowHeight(24);
  EXPECT_EQ(g.Heights, 1);
  EXPECT_EQ(g.GetRowHeights(1), 30);
}

TEST(VclGridModel, BadExtentsStreamsFailAndLeaveTheGrid) {
  struct TCase {
    const char* Name;
    std::string Value;
  };
  const TCase cases[] = {
      {"fewer integers than columns", std::string("\x01\x02\x10\x02\x10\x00", 6)},
      {"more integers than columns", std::string("\x01\x02\x10\x02\x10\x02\x10\x02\x10\x02\x10\x02\x10\x00", 14)},
      {"a string among them", std::string("\x01\x02\x10\x06\x01" "a" "\x02\x10\x02\x10\x02\x10\x00", 13)},
      {"no list", std::string("\x02\x10", 2)},
      {"cut short", std::string("\x01\x04\x10", 3)},
  };
  for (const TCase& c : cases) {
    TNVclDrawGrid g(nullptr);
    std::string stream = "TPF0\x0dTNVclDrawGrid\x01G" + std::string("\x09" "ColWidths") + c.Value + std::string(2, '\0');
    TBytesStream in(TBytes(stream.begin(), stream.end()));
    in.SetPosition(0);
    EXPECT_THROW(TComponentReader(in).ReadRootComponent(g), EReadError) << c.Name;
    EXPECT_TRUE(g.ColWidthsArray().empty()) << c.Name;
  }
  // Alignments outside 0..2 are refused too.
  TNVclDrawGrid g(nullptr);
  std::string stream = "TPF0\x0dTNVclDrawGrid\x01G" + std::string("\x0c" "ColAligments") +
                       std::string("\x01\x02\x00\x02\x01\x02\x02\x02\x07\x02\x00\x00", 12) + std::string(2, '\0');
  TBytesStream in(TBytes(stream.begin(), stream.end()));
  in.SetPosition(0);
  EXPECT_THROW(TComponentReader(in).ReadRootComponent(g), EReadError);
  EXPECT_EQ(g.GetColAlignments(3), TGridAlignment::taLeftJustify);
}

// ---- geometry

TEST(VclGridGeometry, BorderlessDefaultGrid) {
  TNVclDrawGrid g(nullptr);
  g.SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
  EXPECT_EQ(g.Width(), 320);
  EXPECT_EQ(g.Height(), 120);
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  EXPECT_EQ(d.Horz.FixedBoundary, 65);
  EXPECT_EQ(d.Vert.FixedBoundary, 25);
  EXPECT_EQ(d.Horz.LastFullVisibleCell, 3);
  EXPECT_EQ(d.Vert.LastFullVisibleCell, 3);
  EXPECT_EQ(g.VisibleColCount(), 3);
  EXPECT_EQ(g.VisibleRowCount(), 3);
  EXPECT_EQ(g.PointToCell(70, 30, d), (TGridCoord{1, 1}));
  EXPECT_EQ(g.CellRect(1, 1), (TRect{65, 25, 129, 49}));
  EXPECT_EQ(g.MouseCoord(10, 119), (TGridCoord{0, 4}));
  EXPECT_EQ(g.MouseCoord(10, 130), (TGridCoord{-1, -1})) << "row -1 makes the column -1";
  EXPECT_EQ(g.MaxTopLeftFor({4, 4}, d), (TGridCoord{2, 2}));
}

// Scrolled to column 2 and row 3 of 8 x 8: cells left of the top-left are not shown, the
// partly shown last column and row are clipped at the client edge, and a point maps to the
// cell whose running end passes it.
TEST(VclGridGeometry, ScrolledGridRectanglesAndPoints) {
  TNVclDrawGrid g(nullptr);
  g.SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
  g.SetColCount(8);
  g.SetRowCount(8);
  g.SetLeftCol(2);
  g.SetTopRow(3);
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  ASSERT_EQ(d.Horz.LastFullVisibleCell, 4);
  ASSERT_EQ(d.Vert.LastFullVisibleCell, 5);
  struct TRectCase {
    const char* Name;
    TGridRect Range;
    TRect Expected;
  };
  const TRectCase rects[] = {
      {"top-left cell", {2, 3, 2, 3}, {65, 25, 129, 49}},
      {"scrolled out", {1, 3, 1, 3}, {0, 0, 0, 0}},
      {"range starting before the top-left", {1, 3, 3, 3}, {65, 25, 194, 49}},
      {"partly shown column", {5, 3, 5, 3}, {260, 25, 320, 49}},
      {"past the partly shown column", {6, 3, 6, 3}, {0, 0, 0, 0}},
      {"fixed column, partly shown row", {0, 6, 0, 6}, {0, 100, 64, 120}},
      {"everything", {0, 0, 7, 7}, {0, 0, 320, 120}},
      {"reversed range", {3, 3, 2, 3}, {0, 0, 0, 0}},
  };
  for (const TRectCase& c : rects)
    EXPECT_EQ(g.CellRangeRect(c.Range.Left, c.Range.Top, c.Range.Right, c.Range.Bottom), c.Expected) << c.Name;
  struct TPointCase {
    int X, Y;
    TGridCoord Expected;
  };
  const TPointCase points[] = {
      {10, 10, {0, 0}}, {64, 24, {0, 0}}, {65, 25, {2, 3}}, {70, 30, {2, 3}}, {300, 110, {5, 6}},
  };
  for (const TPointCase& c : points) EXPECT_EQ(g.MouseCoord(c.X, c.Y), c.Expected) << c.X << "," << c.Y;

  // A hidden column in the scrolled part takes no room: the next one moves up to its place.
  g.SetColWidths(3, -1);
  g.CalcDrawInfo(d);
  EXPECT_EQ(d.Horz.LastFullVisibleCell, 5);
  EXPECT_EQ(g.CellRect(4, 3), (TRect{130, 25, 194, 49}));
  EXPECT_EQ(g.MouseCoord(130, 30), (TGridCoord{4, 3}));
}

// Rows inserted before the current one push it on, rows deleted under it put it at the
// index, and a current row deleted at the end lands on the new last row.
TEST(VclGridModel, InsertingAndDeletingCellsMovesTheCurrentCell) {
  TNVclDrawGrid g(nullptr);
  g.MoveCurrentCell(2, 3, true, false);
  g.AdjustCellCount(2, 2, true);
  EXPECT_EQ(g.RowCount(), 7);
  EXPECT_EQ(g.Row(), 5);
  g.AdjustCellCount(4, -2, true);
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.Row(), 4) << "deleted under it: the index";
  g.AdjustCellCount(3, -2, true);
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Row(), 2) << "deleted at the end: the last row";
  EXPECT_EQ(g.Selection(), TGridRect(2, 2, 2, 2));
  g.AdjustCellCount(1, -1, false);
  EXPECT_EQ(g.ColCount(), 4);
  EXPECT_EQ(g.Col(), 1);
  g.AdjustCellCount(1, 0, false);
  EXPECT_EQ(g.ColCount(), 4);
}

// ---- scrolling

TEST(VclGridScroll, DiffRectsTable) {
  struct TCase {
    TRect R1, R2;
    TRect Expected[4];
  };
  // Rectangles of no area may come out (they invalidate nothing); the ones with area cover
  // exactly what only one of the two covers.
  const TCase cases[] = {
      // Apart: both as they are.
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {{0, 0, 10, 10}, {20, 20, 30, 30}, {}, {}}},
      // The same rectangle: nothing with an area.
      {{0, 0, 10, 10}, {0, 0, 10, 10}, {{0, 0, 0, 10}, {0, 0, 10, 0}, {10, 0, 10, 10}, {0, 10, 10, 10}}},
      // Grown to the right and down: the right part and the part below.
      {{0, 0, 10, 10}, {0, 0, 20, 30}, {{0, 0, 0, 10}, {0, 0, 20, 0}, {10, 0, 20, 30}, {0, 10, 10, 30}}},
      // Moved down by 5: the top strip and the bottom strip.
      {{0, 0, 10, 10}, {0, 5, 10, 15}, {{0, 0, 0, 10}, {0, 0, 10, 5}, {10, 5, 10, 15}, {0, 10, 10, 15}}},
  };
  for (const TCase& c : cases) {
    TRect result[4];
    DiffRects(c.R1, c.R2, result);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(result[i], c.Expected[i]) << i << " of (" << c.R1.Left << "," << c.R1.Top << ") vs (" << c.R2.Left
                                          << "," << c.R2.Top << ")";
  }
}

class VclGridScrollTest : public GridTest {};

// ---- hostile values from a form stream

std::string Int32Value(int AValue) {
  std::string s("\x04", 1);
  for (int i = 0; i < 4; ++i) s += char((unsigned(AValue) >> (8 * i)) & 0xFF);
  return s;
}

std::string Prop(const std::string& AName, const std::string& AValue) { return char(AName.size()) + AName + AValue; }

std::string IntList(int ACount, int AValue) {
  std::string s("\x01", 1);
  for (int i = 0; i < ACount; ++i) s += Int32Value(AValue);
  return s + std::string(1, '\0');
}

// Line widths and extents at the ends of the 32-bit range come from the stream as they are:
// the stored values stay, and the layout, the painting, clicks, keys and the scroll bars
// still work on a geometry that stays inside the control.
TEST_F(VclGridScrollTest, ExtremeLineWidthsAndExtentsFromAStreamKeepTheGeometrySane) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct TCase {
    const char* Name;
    std::string Props;
  };
  const TCase cases[] = {
      {"largest line width", Prop("GridLineWidth", Int32Value(kMax))},
      {"smallest line width", Prop("GridLineWidth", Int32Value(kMin))},
      {"largest line width, many fixed cells",
       Prop("ColCount", Int32Value(40)) + Prop("RowCount", Int32Value(40)) + Prop("FixedCols", Int32Value(30)) +
           Prop("FixedRows", Int32Value(30)) + Prop("GridLineWidth", Int32Value(kMax))},
      {"largest widths and heights", Prop("ColWidths", IntList(5, kMax)) + Prop("RowHeights", IntList(5, kMax))},
      {"smallest widths and heights", Prop("ColWidths", IntList(5, kMin)) + Prop("RowHeights", IntList(5, kMin))},
      {"largest default extents and line width", Prop("DefaultColWidth", Int32Value(kMax)) +
                                                     Prop("DefaultRowHeight", Int32Value(kMax)) +
                                                     Prop("GridLineWidth", Int32Value(kMax))},
      {"largest widths with the largest line width",
       Prop("GridLineWidth", Int32Value(kMax)) + Prop("ColWidths", IntList(5, kMax))},
      // Two billion cells that move nothing forward are passed at once, never walked.
      {"two billion rows and columns without a size or a line",
       Prop("ColCount", Int32Value(kMax)) + Prop("RowCount", Int32Value(kMax)) + Prop("DefaultColWidth", Int32Value(0)) +
           Prop("DefaultRowHeight", Int32Value(0)) + Prop("GridLineWidth", Int32Value(0))},
      {"two billion hidden columns and rows with lines",
       Prop("ColCount", Int32Value(kMax)) + Prop("RowCount", Int32Value(kMax)) + Prop("DefaultColWidth", Int32Value(-1)) +
           Prop("DefaultRowHeight", Int32Value(-1)) + Prop("GridLineWidth", Int32Value(2))},
      {"two billion cells going back",
       Prop("ColCount", Int32Value(kMax)) + Prop("RowCount", Int32Value(kMax)) + Prop("DefaultColWidth", Int32Value(-7)) +
           Prop("DefaultRowHeight", Int32Value(kMin)) + Prop("GridLineWidth", Int32Value(1))},
      {"two billion fixed cells without a size",
       Prop("ColCount", Int32Value(kMax)) + Prop("RowCount", Int32Value(kMax)) + Prop("DefaultColWidth", Int32Value(0)) +
           Prop("DefaultRowHeight", Int32Value(0)) + Prop("GridLineWidth", Int32Value(0)) +
           Prop("FixedCols", Int32Value(kMax - 1)) + Prop("FixedRows", Int32Value(kMax - 1))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNumberGrid g(nullptr);
    const std::string stream = "TPF0\x0dTNVclDrawGrid\x01G" + c.Props + std::string(2, '\0');
    TBytesStream in(TBytes(stream.begin(), stream.end()));
    in.SetPosition(0);
    TComponentReader(in).ReadRootComponent(g);
    Place(g, 300, 150);
    if (c.Props.find("GridLineWidth") != std::string::npos && c.Props.find(Int32Value(kMax)) != std::string::npos &&
        c.Props.find("Default") == std::string::npos)
      EXPECT_EQ(g.GridLineWidth(), kMax) << "the stored value stays";

    TGridDrawInfo d;
    g.CalcDrawInfo(d);
    for (const TGridAxisDrawInfo* axis : {&d.Horz, &d.Vert}) {
      const int client = axis == &d.Horz ? g.ClientWidth() : g.ClientHeight();
      EXPECT_GE(axis->EffectiveLineWidth, 0);
      EXPECT_LE(axis->GridBoundary, client);
      EXPECT_GE(axis->LastFullVisibleCell, axis->FirstGridCell - 1);
      EXPECT_LT(axis->LastFullVisibleCell, axis->GridCellCount);
    }
    EXPECT_GE(g.VisibleColCount(), 0);
    EXPECT_GE(g.VisibleRowCount(), 0);
    // A cell behind a fixed part wider than the client starts past its end, one behind a
    // fixed part of negative width before the client; nothing reaches beyond the client's
    // right or bottom edge.
    for (const TRect& r : {g.CellRect(g.Col(), g.Row()), g.CellRect(0, 0), g.CellRangeRect(0, 0, 4, 4)}) {
      EXPECT_LE(r.Right, g.ClientWidth());
      EXPECT_LE(r.Bottom, g.ClientHeight());
    }

    nx_widgets::RenderToSurface(g);
    for (const nx_graphics::TPoint p : {nx_graphics::TPoint{2, 2}, nx_graphics::TPoint{150, 70},
                                        nx_graphics::TPoint{290, 140}}) {
      const TGridCoord cell = g.MouseCoord(p.X, p.Y);
      EXPECT_GE(cell.X, -1);
      EXPECT_LT(cell.X, g.ColCount());
      nx_widgets::TUserInput::Click(g, p.X, p.Y);
    }
    for (Word key : {VK_RIGHT, VK_DOWN, VK_NEXT, VK_END, VK_PRIOR, VK_HOME})
      nx_widgets::TUserInput::PressKey(key);
    nx_widgets::TUserInput::PressKey(VK_END, nx_widgets::ssCtrl);
    nx_widgets::TUserInput::MouseWheel(g, 100, 70, -120);
    g.SetLeftCol(std::min(g.ColCount() - 1, g.FixedCols() + 1));
    g.SetTopRow(std::min(g.RowCount() - 1, g.FixedRows() + 1));
    EXPECT_GE(g.Col(), 0);
    EXPECT_LT(g.Col(), g.ColCount());
    EXPECT_GE(g.Row(), 0);
    EXPECT_LT(g.Row(), g.RowCount());
    nx_widgets::RenderToSurface(g);
  }
}

TEST_F(VclGridScrollTest, PositionsOnThe127Scale) {
  TNumberGrid g(nullptr);
  g.SetRowCount(1001);
  Place(g, 360, 150);
  EXPECT_EQ(g.ScrollInfo(SB_VERT).Max, 127);
  EXPECT_EQ(g.GridScrollPos(SB_VERT), 0);
  const TScrollBarUser bar{g, SB_VERT};
  bar.DragThumbTo(127);
  EXPECT_EQ(g.GridScrollPos(SB_VERT), 127);
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  EXPECT_EQ(d.Vert.LastFullVisibleCell, 1000);
  bar.DragThumbTo(64);
  const int top = g.TopRow();
  EXPECT_NEAR(top, 1 + 64 * (1000 - 5) / 127, 1);
  EXPECT_EQ(g.GridScrollPos(SB_VERT), 64);
  // A thumb dragged without goThumbTracking moves nothing until it is released; with it the
  // rows follow the thumb.
  bar.DragThumb(-30, false);
  EXPECT_EQ(g.TopRow(), top);
  nx_widgets::TUserInput::MouseUp(g, bar.Middle(bar.Parts().Thumb).X, bar.Middle(bar.Parts().Thumb).Y);
  const int released = g.TopRow();
  EXPECT_LT(released, top);
  g.SetOptions(g.Options() | GridOpt(goThumbTracking));
  bar.DragThumb(30, false);
  EXPECT_GT(g.TopRow(), released);
  nx_widgets::TUserInput::MouseUp(g, bar.Middle(bar.Parts().Thumb).X, bar.Middle(bar.Parts().Thumb).Y);
  // A click beside the thumb scrolls a page: the rows in full view less one.
  g.SetTopRow(10);
  TGridDrawInfo page;
  g.CalcDrawInfo(page);
  bar.PageDown();
  EXPECT_EQ(g.TopRow(), 10 + page.Vert.LastFullVisibleCell - 10);
  // Nothing to scroll sideways: the horizontal range is 0..0 and its position 0.
  EXPECT_EQ(g.ScrollInfo(SB_HORZ).Max, 0);
  EXPECT_EQ(g.GridScrollPos(SB_HORZ), 0);
}

// Bars come only with something to scroll: rows that all fit give a vertical range of 0..0,
// and a hidden only scrollable column gives no horizontal range however many rows there are.
TEST_F(VclGridScrollTest, RangesOnlyForWhatCanScroll) {
  TNumberGrid g(nullptr);
  g.SetColCount(2);
  g.SetRowCount(3);
  Place(g, 300, 150);
  EXPECT_EQ(g.ScrollInfo(SB_VERT).Max, 0);
  EXPECT_EQ(g.ScrollInfo(SB_HORZ).Max, 0);
  g.SetColWidths(1, -1);
  g.SetColCount(3);
  g.SetColWidths(2, -1);
  g.SetRowCount(200);
  EXPECT_EQ(g.ScrollInfo(SB_HORZ).Max, 0);
  EXPECT_EQ(g.ScrollInfo(SB_VERT).Max, 127);
}

// A grid that first shows with its parent (a panel the user opens) gets its ranges then: the
// ranges wait for the grid to be seen, and becoming seen syncs them.
TEST_F(VclGridScrollTest, RangesComeWhenTheGridIsShownWithItsParent) {
  nx_widgets::TWinControl panel(nullptr);
  panel.SetVisible(false);
  panel.SetParent(&fForm);
  panel.SetBounds(0, 0, 360, 150);
  TNumberGrid g(nullptr);
  g.SetRowCount(1001);
  g.SetColCount(12);
  g.SetParent(&panel);
  g.SetBounds(0, 0, 360, 150);
  fForm.Show();
  fApp.ProcessMessages();
  EXPECT_EQ(g.ScrollInfo(SB_VERT).Max, 0) << "no ranges while the grid is not seen";
  panel.SetVisible(true);
  fApp.ProcessMessages();
  EXPECT_EQ(g.ScrollInfo(SB_VERT).Max, 127);
  EXPECT_GT(g.ScrollInfo(SB_HORZ).Max, 0);
}

TEST_F(VclGridScrollTest, LineStepsPassHiddenRowsAndStopAtTheLimits) {
  TNumberGrid g(nullptr);
  g.SetRowCount(20);
  g.SetRowHeights(2, -1);
  g.SetRowHeights(3, 0);
  Place(g, 300, 150);
  const TScrollBarUser bar{g, SB_VERT};
  bar.LineDown();
  EXPECT_EQ(g.TopRow(), 4) << "rows 2 and 3 take no pixels";
  bar.LineUp();
  bar.LineUp();
  EXPECT_EQ(g.TopRow(), 1) << "stops at the fixed count";
  bar.DragThumbTo(127);
  const int bottom = g.TopRow();
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  EXPECT_EQ(bottom, g.MaxTopLeftFor({4, 19}, d).Y);
  bar.LineDown();
  EXPECT_EQ(g.TopRow(), bottom) << "stops at the maximum top-left";
}

TEST_F(VclGridScrollTest, ShrinkingMovesTheTopRowToTheMaximum) {
  TNumberGrid g(nullptr);
  g.SetRowCount(50);
  Place(g, 300, 150);
  g.SetTopRow(40);
  g.SetRowCount(10);
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  EXPECT_EQ(g.TopRow(), g.MaxTopLeftFor({4, 9}, d).Y);
  EXPECT_EQ(d.Vert.LastFullVisibleCell, 9);
}

TEST_F(VclGridScrollTest, SingleColumnScrollsByPixelsWithinItsWidth) {
  TNumberGrid g(nullptr);
  g.SetFixedCols(0);
  g.SetColCount(1);
  g.SetDefaultColWidth(600);
  Place(g, 300, 150);
  const int room = g.ClientWidth();
  EXPECT_EQ(g.ScrollInfo(SB_HORZ).Max, 600 - room);
  const int zero = nx_graphics::TFontEngine::Pinned().TextWidth(g.Font(), u"0");
  const TScrollBarUser bar{g, SB_HORZ};
  bar.LineDown();
  EXPECT_EQ(g.ColOffset(), zero);
  bar.PageDown();
  EXPECT_EQ(g.ColOffset(), std::min(zero + room, 600 - room));
  bar.DragThumb(1000);
  EXPECT_EQ(g.ColOffset(), 600 - room);
  bar.DragThumb(-1000);
  EXPECT_EQ(g.ColOffset(), 0);
  // A column narrower than the room never gets a negative offset.
  g.SetDefaultColWidth(50);
  g.ScrollBarAction(SB_HORZ, nx_widgets::SB_BOTTOM, 0, true);
  EXPECT_EQ(g.ColOffset(), 0);
  EXPECT_EQ(g.ScrollInfo(SB_HORZ).Max, 0);
}

TEST_F(VclGridScrollTest, OneRowScrollMovesPixelsAndPaintsOnlyTheUncoveredRow) {
  TNumberGrid g(nullptr);
  g.SetRowCount(100);
  Place(g, 330, 200);
  nx_widgets::RenderToSurface(fForm);
  g.Painted = 0;
  g.PaintedCells.clear();
  TScrollBarUser{g, SB_VERT}.LineDown();
  const TSurface scrolled = nx_widgets::RenderToSurface(g);
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  // The cells painted anew are those of the rows the scroll uncovered at the bottom.
  ASSERT_GT(g.Painted, 0);
  for (const TGridCoord& c : g.PaintedCells) EXPECT_GE(c.Y, d.Vert.LastFullVisibleCell) << c.X << "," << c.Y;
  EXPECT_LE(g.Painted, 2 * g.ColCount());

  // The picture equals a grid painted whole at the same top row.
  TNumberGrid fresh(nullptr);
  fresh.SetRowCount(100);
  fresh.SetParent(&fForm);
  fresh.SetBounds(0, 0, 330, 200);
  fresh.SetTopRow(2);
  fresh.Invalidate();
  g.SetVisible(false);
  fresh.SetFocus();
  fApp.ProcessMessages();
  nx_test::TTempFolder folder("grid");
  EXPECT_TRUE(graphics_test::SameImage(scrolled, nx_widgets::RenderToSurface(fresh), folder, "one_row_scroll"));
}

TEST_F(VclGridScrollTest, ColumnScrollMovesBodyAndTitlesAndPaintsTheTrailingColumns) {
  TNumberGrid g(nullptr);
  g.SetColCount(20);
  g.SetOptions(g.Options() | GridOpt(goRowSelect));
  Place(g, 330, 200);
  nx_widgets::RenderToSurface(fForm);
  g.PaintedCells.clear();
  TScrollBarUser{g, SB_HORZ}.LineDown();
  EXPECT_EQ(g.LeftCol(), 2);
  EXPECT_EQ(g.Col(), 2) << "row select keeps the current column on the left column";
  const TSurface scrolled = nx_widgets::RenderToSurface(g);
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  ASSERT_FALSE(g.PaintedCells.empty());
  for (const TGridCoord& c : g.PaintedCells)
    EXPECT_TRUE(c.X >= d.Horz.LastFullVisibleCell || c.Y == g.Row()) << c.X << "," << c.Y;

  TNumberGrid fresh(nullptr);
  fresh.SetColCount(20);
  fresh.SetOptions(fresh.Options() | GridOpt(goRowSelect));
  fresh.SetParent(&fForm);
  fresh.SetBounds(0, 0, 330, 200);
  fresh.SetLeftCol(2);
  g.SetVisible(false);
  fresh.SetFocus();
  fApp.ProcessMessages();
  nx_test::TTempFolder folder("grid");
  EXPECT_TRUE(graphics_test::SameImage(scrolled, nx_widgets::RenderToSurface(fresh), folder, "one_column_scroll"));
}

// The horizontal bar's position on the 127 scale by the left column, a page back by the rows
// that fit less one, and a click on a bar takes the focus to the grid.
TEST_F(VclGridScrollTest, HorizontalPositionPageBackAndTheFocus) {
  TNumberGrid g(nullptr);
  g.SetColCount(12);
  g.SetRowCount(40);
  Place(g, 300, 150);
  nx_widgets::TWinControl other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(320, 0, 50, 20);
  other.SetTabStop(true);
  other.SetFocus();
  fApp.ProcessMessages();
  ASSERT_FALSE(g.Focused());
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  const int maxLeft = g.MaxTopLeftFor({11, 39}, d).X;
  ASSERT_GT(maxLeft, 3);
  for (int left : {2, 3, maxLeft}) {
    g.SetLeftCol(left);
    EXPECT_EQ(g.GridScrollPos(SB_HORZ), int(std::lround((left - 1) * 127.0 / (maxLeft - 1)))) << left;
  }
  g.SetTopRow(30);
  g.CalcDrawInfo(d);
  const int fullTop = g.MaxTopLeftFor({1, 30}, d).Y;
  const TScrollBarUser bar{g, SB_VERT};
  const nx_widgets::TScrollBarParts p = bar.Parts();
  TRect before = p.Track;
  before.Bottom = p.Thumb.Top;
  bar.ClickAt(before);
  EXPECT_EQ(g.TopRow(), 30 - std::max(1, 30 - fullTop));
  EXPECT_TRUE(g.Focused());
}

// Right to left the horizontal position is mirrored, the line steps run the other way and a
// thumb position counts from the last left column.
TEST_F(VclGridScrollTest, RightToLeftPositionsAndSteps) {
  TNumberGrid g(nullptr);
  g.SetColCount(12);
  g.SetRightToLeft(true);
  Place(g, 300, 150);
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  const int maxLeft = g.MaxTopLeftFor({11, 4}, d).X;
  ASSERT_GT(maxLeft, 3);
  EXPECT_EQ(g.GridScrollPos(SB_HORZ), 127);
  g.SetLeftCol(3);
  EXPECT_EQ(g.GridScrollPos(SB_HORZ), 127 - int(std::lround(2 * 127.0 / (maxLeft - 1))));
  TScrollBarUser{g, SB_HORZ}.LineDown();
  EXPECT_EQ(g.LeftCol(), 2);
  struct TCase {
    int Pos;
    int Left;
  };
  const TScrollBarUser bar{g, SB_HORZ};
  for (const TCase& c : {TCase{127, 1}, TCase{0, maxLeft}, TCase{64, maxLeft - int(std::lround(64.0 * (maxLeft - 1) / 127))}}) {
    bar.DragThumbTo(c.Pos);
    EXPECT_EQ(g.LeftCol(), c.Left) << c.Pos;
  }
}

// Tab moves between cells with goTabs; in row-select mode it leaves the grid.
TEST_F(VclGridScrollTest, TabStaysInTheGridUnlessRowsAreSelected) {
  TNumberGrid g(nullptr);
  g.SetOptions(g.Options() | GridOpt(goTabs));
  Place(g, 300, 150);
  nx_widgets::TWinControl other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(320, 0, 50, 20);
  other.SetTabStop(true);
  g.SetFocus();
  fApp.ProcessMessages();
  nx_widgets::TUserInput::PressKey(VK_TAB);
  EXPECT_TRUE(g.Focused());
  EXPECT_EQ(g.Col(), 2);
  g.SetOptions(g.Options() | GridOpt(goRowSelect));
  nx_widgets::TUserInput::PressKey(VK_TAB);
  EXPECT_TRUE(other.Focused());
}

std::vector<int> Widths(const TNVclCustomGrid& AGrid) {
  std::vector<int> w;
  for (int i = 0; i < AGrid.ColCount(); ++i) w.push_back(AGrid.GetColWidths(i));
  return w;
}

std::vector<int> Heights(const TNVclCustomGrid& AGrid) {
  std::vector<int> h;
  for (int i = 0; i < AGrid.RowCount(); ++i) h.push_back(AGrid.GetRowHeights(i));
  return h;
}

template <class F>
String GridError(F&& ACall) {
  try {
    ACall();
  } catch (const EInvalidGridOperation& e) {
    return e.Message();
  }
  return u"(none)";
}

// Indices at the ends of the integer range: errors for writes, the default for reads.
TEST(VclGridModel, HostileIndicesOfTheExtents) {
  TNVclDrawGrid g(nullptr);
  // The gradient runs from white to $F0F0F0 25 steps darker on the 240-step scale:
  // luminance 226 - 25 = 201, grey (201 * 255 + 120) div 240 = 214.
  EXPECT_EQ(g.GradientStartColor(), nx_graphics::RGB(255, 255, 255));
  EXPECT_EQ(g.GradientEndColor(), nx_graphics::RGB(214, 214, 214));
  EXPECT_EQ(g.DrawingStyle(), TGridDrawingStyle::gdsThemed);
  for (int bad : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    EXPECT_EQ(GridError([&] { g.SetColWidths(bad, 3); }), u"Grid index out of range") << bad;
    EXPECT_EQ(GridError([&] { g.SetRowHeights(bad, 3); }), u"Grid index out of range") << bad;
    EXPECT_EQ(GridError([&] { g.SetTabStops(bad, true); }), u"Grid index out of range") << bad;
    EXPECT_EQ(GridError([&] { g.SetColAlignments(bad, TGridAlignment::taCenter); }), u"Grid index out of range")
        << bad;
    EXPECT_EQ(GridError([&] { g.MoveCurrentCell(bad, 1, true, true); }), u"Grid index out of range") << bad;
    EXPECT_EQ(g.GetColWidths(bad), 64) << bad;
    EXPECT_EQ(g.GetRowHeights(bad), 24) << bad;
  }
  EXPECT_EQ(Widths(g), (std::vector<int>{64, 64, 64, 64, 64}));
}

TEST(VclGridModel, SelectionWrittenRowSelectCountAndFixedCounts) {
  {  // Selection written: anchor from the top-left, current from the bottom-right, unchecked.
    TNVclDrawGrid g(nullptr);
    g.SetSelection(TGridRect(3, 1, 2, 4));
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Anchor().X, 3);
    EXPECT_EQ(g.Selection(), TGridRect(2, 1, 3, 4));
  }
  {  // In row-select mode a new column count takes the selection to the last column.
    TNVclDrawGrid g(nullptr);
    g.SetOptions(g.Options() | GridOpt(goRowSelect));
    g.MoveCurrentCell(3, 2, true, false);
    g.SetColCount(8);
    EXPECT_EQ(g.Selection(), TGridRect(1, 2, 7, 2));
  }
  {  // New fixed counts reset the position; a shrinking count clamps the current cell.
    TNVclDrawGrid g(nullptr);
    g.MoveCurrentCell(3, 3, true, false);
    g.SetFixedCols(2);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.LeftCol(), 2);
    g.MoveCurrentCell(4, 4, true, false);
    g.SetRowCount(3);
    EXPECT_EQ(g.Selection(), TGridRect(4, 2, 4, 2));
  }
}

TEST(VclGridModel, MovingDeletingAndInsertingCells) {
  {  // Moving a column carries its width; the current column follows.
    struct TCase {
      int From, To, Current, NewCurrent;
      std::vector<int> Widths;
    };
    const TCase cases[] = {
        {1, 3, 1, 3, {10, 30, 40, 20, 50}},
        {1, 3, 2, 1, {10, 30, 40, 20, 50}},
        {1, 3, 4, 4, {10, 30, 40, 20, 50}},
        {3, 1, 3, 1, {10, 40, 20, 30, 50}},
        {3, 1, 1, 2, {10, 40, 20, 30, 50}},
    };
    for (const TCase& c : cases) {
      TNVclDrawGrid g(nullptr);
      for (int i = 0; i < 5; ++i) g.SetColWidths(i, 10 * (i + 1));
      g.MoveCurrentCell(c.Current, 1, true, false);
      g.MoveColumnTo(c.From, c.To);
      EXPECT_EQ(Widths(g), c.Widths) << c.From << "->" << c.To;
      EXPECT_EQ(g.Col(), c.NewCurrent) << c.From << "->" << c.To << " from " << c.Current;
      EXPECT_EQ(g.Anchor().X, c.NewCurrent);
    }
  }
  {  // Rows likewise; deleting a row takes its height with it.
    TNVclDrawGrid g(nullptr);
    for (int i = 0; i < 5; ++i) g.SetRowHeights(i, 10 * (i + 1));
    g.MoveCurrentCell(1, 1, true, false);
    g.MoveRowTo(1, 3);
    EXPECT_EQ(Heights(g), (std::vector<int>{10, 30, 40, 20, 50}));
    EXPECT_EQ(g.Row(), 3);
    g.DeleteRow(1);
    EXPECT_EQ(Heights(g), (std::vector<int>{10, 40, 20, 50}));
    EXPECT_EQ(g.Row(), 2);
  }
  {  // Out-of-range moves raise, keep the matrix and do not crash.
    TNVclDrawGrid g(nullptr);
    g.SetColWidths(1, 10);
    for (int bad : {5, -1, std::numeric_limits<int>::max()}) {
      EXPECT_NE(GridError([&] { g.MoveColumnTo(1, bad); }), u"(none)") << bad;
      EXPECT_NE(GridError([&] { g.MoveRowTo(bad, 1); }), u"(none)") << bad;
      EXPECT_NE(GridError([&] { g.DeleteColumn(bad); }), u"(none)") << bad;
    }
    EXPECT_EQ(Widths(g), (std::vector<int>{64, 10, 64, 64, 64}));
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.Selection(), TGridRect(1, 1, 1, 1)) << "the current cell stays in the matrix";
  }
  {  // Inserting and deleting: the current row moves with its row, a deleted one goes to the index.
    struct TCase {
      int Current, Index, Amount, NewCurrent, NewCount;
    };
    const TCase cases[] = {
        {3, 1, 2, 5, 7}, {3, 2, -2, 2, 3}, {4, 2, -2, 2, 3}, {1, 2, -2, 1, 3}, {3, 4, 1, 3, 6},
    };
    for (const TCase& c : cases) {
      TNVclDrawGrid g(nullptr);
      g.MoveCurrentCell(1, c.Current, true, false);
      g.AdjustCellCount(c.Index, c.Amount, true);
      EXPECT_EQ(g.RowCount(), c.NewCount) << c.Index << " " << c.Amount;
      EXPECT_EQ(g.Row(), c.NewCurrent) << c.Current << " at " << c.Index << " by " << c.Amount;
    }
  }
  {  // Deleting past the end or growing beyond any size raises and keeps the grid.
    struct TCase {
      int Index, Amount;
      const char16_t* Message;
    };
    const TCase cases[] = {
        {7, -1, u"Too many rows or columns deleted"},
        {5, -6, u"Too many rows or columns deleted"},
        {2, std::numeric_limits<int>::min(), u"Too many rows or columns deleted"},
        {5, std::numeric_limits<int>::max(), u"Grid too large for operation"},
    };
    for (bool heights : {false, true}) {
      for (const TCase& c : cases) {
        TNVclDrawGrid g(nullptr);
        if (heights) g.SetRowHeights(1, 30);
        EXPECT_EQ(GridError([&] { g.AdjustCellCount(c.Index, c.Amount, true); }), c.Message)
            << c.Index << " " << c.Amount << " heights " << heights;
        EXPECT_EQ(g.RowCount(), 5);
        EXPECT_EQ(g.GetRowHeights(1), heights ? 30 : 24);
      }
    }
  }
}

class VclGridGeometryCases : public GridTest {};

TEST_F(VclGridGeometryCases, CellsPointsAndScrollingIntoView) {
  TNVclDrawGrid g(&fForm);
  g.SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
  g.SetScrollBars(TGridScrollBars::ssNone);
  Place(g, 320, 120);
  EXPECT_EQ(g.CellRect(0, 0), nx_graphics::Rect(0, 0, 64, 24));
  EXPECT_EQ(g.CellRect(1, 1), nx_graphics::Rect(65, 25, 129, 49));
  struct TPointCase {
    int X, Y, Col, Row;
  };
  const TPointCase points[] = {
      // Before the first cell the walk's first cell already ends past the point.
      {64, 24, 0, 0}, {65, 25, 1, 1}, {-1, 10, 0, 0}, {10, -1, 0, 0},
      {std::numeric_limits<int>::max(), 5, -1, -1}, {std::numeric_limits<int>::min(), 5, 0, 0},
  };
  for (const TPointCase& p : points) {
    const TGridCoord c = g.MouseCoord(p.X, p.Y);
    EXPECT_EQ(c.X, p.Col) << p.X << "," << p.Y;
    EXPECT_EQ(c.Y, p.Row) << p.X << "," << p.Y;
  }
  EXPECT_EQ(g.VisibleColCount(), 3);
  EXPECT_EQ(g.VisibleRowCount(), 3);
  EXPECT_EQ(g.CellRect(1, 9), nx_graphics::Rect(0, 0, 0, 0)) << "a row that is not there";
  EXPECT_EQ(g.CellRangeRect(3, 1, 1, 2), nx_graphics::Rect(0, 0, 0, 0)) << "inverted range";

  // Row 4 below the last fully visible row: the smallest top row that shows it fully.
  g.SetRow(4);
  EXPECT_EQ(g.TopRow(), 2);
  g.SetRow(1);
  EXPECT_EQ(g.TopRow(), 1);

  // Without lines the cells touch.
  g.SetGridLineWidth(0);
  EXPECT_EQ(g.CellRect(1, 1), nx_graphics::Rect(64, 24, 128, 48));
}


// The largest counts a grid can have: the user goes to the far corner and back, the
// grid paints, and the current cell stays in the matrix.
TEST_F(VclGridGeometryCases, LargestCountsReachTheirLastCell) {
  constexpr int kMax = std::numeric_limits<int>::max();
  TNumberGrid g(&fForm);
  g.SetColCount(kMax);
  g.SetRowCount(kMax);
  Place(g, 300, 150);
  nx_widgets::TUserInput::PressKey(VK_END, nx_widgets::ssCtrl);
  EXPECT_EQ(g.Col(), kMax - 1);
  EXPECT_EQ(g.Row(), kMax - 1);
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  EXPECT_EQ(d.Horz.LastFullVisibleCell, kMax - 1);
  EXPECT_EQ(d.Vert.LastFullVisibleCell, kMax - 1);
  EXPECT_FALSE(g.CellRect(kMax - 1, kMax - 1).IsEmpty());
  nx_widgets::RenderToSurface(g);
  nx_widgets::TUserInput::MouseWheel(g, 100, 70, 120);
  for (Word key : {VK_DOWN, VK_RIGHT, VK_NEXT, VK_PRIOR, VK_UP}) nx_widgets::TUserInput::PressKey(key);
  nx_widgets::TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl);
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.Row(), 1);
  g.AdjustCellCount(3, -1, true);
  EXPECT_EQ(g.RowCount(), kMax - 1);
  EXPECT_EQ(GridError([&] { g.AdjustCellCount(3, 2, true); }), u"Grid too large for operation");
  nx_widgets::RenderToSurface(g);
}


// The form's scaling reaches the grid: default and per-cell extents scale by m/d; extents at
// the end of the integer range scale without overflowing.
TEST_F(VclGridGeometryCases, ScalingWithTheForm) {
  TNVclDrawGrid g(&fForm);
  Place(g, 300, 150);
  g.SetColWidths(2, 10);
  g.SetRowHeights(2, 30);
  fForm.ChangeScale(3, 2);
  EXPECT_EQ(g.DefaultColWidth(), 96);
  EXPECT_EQ(g.DefaultRowHeight(), 36);
  EXPECT_EQ(g.GetColWidths(2), 15);
  EXPECT_EQ(g.GetColWidths(1), 96);
  EXPECT_EQ(g.GetRowHeights(2), 45);
  g.SetColWidths(3, std::numeric_limits<int>::max());
  g.SetRowHeights(3, std::numeric_limits<int>::min());
  fForm.ChangeScale(2, 1);
  EXPECT_EQ(g.GetColWidths(2), 30);
  EXPECT_EQ(g.GetColWidths(3), std::numeric_limits<int>::max());
  EXPECT_EQ(g.GetRowHeights(3), std::numeric_limits<int>::min());
  nx_widgets::RenderToSurface(g);
}


// An index before the first cell: refused with per-cell extents, and without them the grid
// still paints a matrix that holds its current cell.
TEST_F(VclGridGeometryCases, InsertingBeforeTheFirstCell) {
  TNumberGrid g(&fForm);
  Place(g, 300, 150);
  g.SetRowHeights(1, 30);
  EXPECT_EQ(GridError([&] { g.AdjustCellCount(-3, 2, true); }), u"Grid index out of range");
  EXPECT_EQ(g.RowCount(), 5);
  TNumberGrid plain(&fForm);
  Place(plain, 300, 150);
  plain.AdjustCellCount(std::numeric_limits<int>::min() + 10, 2, false);
  EXPECT_GE(plain.Col(), 0);
  EXPECT_LT(plain.Col(), plain.ColCount());
  nx_widgets::RenderToSurface(plain);
}

// Points and ranges far outside the cells, and scroll actions with positions and codes no
// scroll bar sends: a point before the first cell is in the first cell (its running end is
// past it), one past every cell is in none; a range over everything is clipped to the
// client; a thumb position beyond the scale stops at the last top row, one before it at the
// first, and an unknown code does nothing.
TEST_F(VclGridScrollTest, PointsRangesAndScrollActionsAtTheExtremes) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  TNVclDrawGrid g(nullptr);
  g.SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
  EXPECT_EQ(g.MouseCoord(-1, 10), (TGridCoord{0, 0}));
  EXPECT_EQ(g.MouseCoord(kMin, kMin), (TGridCoord{0, 0}));
  EXPECT_EQ(g.MouseCoord(kMax, 10), (TGridCoord{-1, -1}));
  EXPECT_EQ(g.MouseCoord(10, kMax), (TGridCoord{-1, -1}));
  EXPECT_EQ(g.CellRangeRect(kMin, kMin, kMax, kMax), (TRect{0, 0, 320, 120}));
  EXPECT_EQ(g.CellRangeRect(kMax, 0, kMax, 0), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(g.CellRangeRect(0, kMax, 0, kMin), (TRect{0, 0, 0, 0}));

  TNumberGrid n(nullptr);
  n.SetRowCount(40);
  Place(n, 300, 150);
  TGridDrawInfo d;
  n.CalcDrawInfo(d);
  const int last = n.MaxTopLeftFor({4, 39}, d).Y;
  ASSERT_GT(last, 2);
  struct TCase {
    int Code, Pos, Top;
  };
  const TCase cases[] = {
      {nx_widgets::SB_THUMBPOSITION, kMax, last}, {nx_widgets::SB_THUMBPOSITION, kMin, 1},
      {nx_widgets::SB_THUMBPOSITION, 127, last},  {nx_widgets::SB_THUMBPOSITION, -1, 1},
      {99, 50, 5},                                {-1, 50, 5},
  };
  for (const TCase& c : cases) {
    n.SetTopRow(5);
    n.ScrollBarAction(nx_widgets::SB_VERT, c.Code, c.Pos, true);
    EXPECT_EQ(n.TopRow(), c.Top) << c.Code << " " << c.Pos;
  }
}

// A single column scrolled to its end, then the grid made wider: the offset comes back so
// that the column still ends at the client's right edge, and the bar's position follows.
TEST_F(VclGridScrollTest, AWiderSingleColumnGridPullsItsOffsetBack) {
  TNumberGrid g(nullptr);
  g.SetFixedCols(0);
  g.SetColCount(1);
  g.SetDefaultColWidth(600);
  Place(g, 300, 150);
  TScrollBarUser{g, SB_HORZ}.DragThumb(1000);
  ASSERT_EQ(g.ColOffset(), 600 - g.ClientWidth());
  g.SetBounds(0, 0, 400, 150);
  fApp.ProcessMessages();
  EXPECT_EQ(g.ColOffset(), 600 - g.ClientWidth());
  EXPECT_EQ(g.GridScrollPos(SB_HORZ), 600 - g.ClientWidth());
  EXPECT_EQ(g.ScrollInfo(SB_HORZ).Max, 600 - g.ClientWidth());
}

// A grid scrolled down keeps its top row across a change of the screen's scale: its rows
// grow with the grid, so as many fit as before, and no row that fitted is scrolled back.
TEST_F(VclGridGeometryCases, ScalingKeepsTheTopRow) {
  TNumberGrid g(&fForm);
  g.SetRowCount(40);
  Place(g, 300, 150);
  TGridDrawInfo d;
  g.CalcDrawInfo(d);
  const int last = g.MaxTopLeftFor({4, 39}, d).Y;
  ASSERT_GT(last, 10);
  g.SetTopRow(last - 2);
  fForm.ChangeScale(2, 1);
  fApp.ProcessMessages();
  EXPECT_EQ(g.DefaultRowHeight(), 48);
  EXPECT_EQ(g.TopRow(), last - 2);
}

}  // namespace
}  // namespace grid_test

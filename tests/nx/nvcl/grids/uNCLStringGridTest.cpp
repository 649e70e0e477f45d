// The framework string grid: sorting by a header click (type detection, direction flips,
// the only key, the current row following its record, a multi-line cell staying one cell),
// proportional column resizing, row insertion and deletion, captions, the default heights
// of the forms' grid, the cursor and the hover strip, and pictures in both looks.
#include "nx/nvcl/grids/uNCLStringGrid.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"
#include "nx/nvcl/style/uNxDisplaySettings.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "platform/runtime/DateUtils.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <algorithm>

namespace nvcl_test {
namespace uNCLStringGridTest {

constexpr nx_graphics::TColor kSgActiveBack = RGB(20, 90, 200);
constexpr nx_graphics::TColor kSgActiveFont = RGB(255, 255, 240);
constexpr nx_graphics::TColor kSgInactiveBack = RGB(235, 240, 250);
constexpr nx_graphics::TColor kSgHeaderBack = RGB(230, 232, 236);
constexpr nx_graphics::TColor kSgSortBack = RGB(250, 220, 150);

String Thousands(const String& AHigh, const String& ALow) {
  return AHigh + String(1, ZUDFormatSettings::New().ThousandSeparator) + ALow;
}

class NCLStringGridTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fManager->Colors[u"acl_ActiveRecordHavingFocusBack"] = kSgActiveBack;
    fManager->Colors[u"acl_ActiveRecordHavingFocusFont"] = kSgActiveFont;
    fManager->Colors[u"acl_InactiveRecordHavingFocusBack"] = kSgInactiveBack;
    fManager->Colors[u"acl_InactiveRecordWithoutFocusBack"] = kSgInactiveBack;
    fManager->Colors[u"acl_BlankColor"] = kSgHeaderBack;
    fManager->Colors[u"acl_SortingColumnTitleBack"] = kSgSortBack;
    fManager->Colors[u"acl_StyleFontColor"] = nx_graphics::clBlack;
    fManager->Colors[u"acl_SortingColumnTitleFont"] = nx_graphics::clBlack;
    fManager->Colors[u"acl_GridBackgroundColor"] = nx_graphics::clWhite;
    fManager->Colors[u"acl_GridLineColor"] = RGB(210, 215, 225);
    fManager->Colors[u"acl_GridFixedColor"] = kSgHeaderBack;
    fManager->Colors[u"acl_ActiveFrameAroundRecordHavingFocus"] = RGB(10, 60, 150);
    fForm.SetBounds(0, 0, 320, 200);
    fGrid.SetParent(&fForm);
    fGrid.SetBounds(8, 8, 300, 180);
    fGrid.SetColCount(3);
    fGrid.SetRowCount(2);
    fGrid.SetFixedCols(1);
    fGrid.SetFixedRows(1);
    fGrid.SetClickSort(true);
    const char16_t* captions[] = {u"", u"Názov", u"Suma"};
    for (int c = 0; c < 3; ++c) {
      TNCLColumnOptions* options = fGrid.ColumnsOptions().GetColumnOptions(c);
      options->SetCaption(captions[c]);
      options->SetEnableSort(c > 0);
    }
    fForm.Show();
  }
  // Rows of (name, amount) below the header; column 0 holds the row's mark.
  void Fill(const std::vector<std::pair<String, String>>& ARows) {
    fGrid.SetRowCount(static_cast<int>(ARows.size()) + 1);
    for (size_t i = 0; i < ARows.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      fGrid.SetCells(0, row, IntToStr(row));
      fGrid.SetCells(1, row, ARows[i].first);
      fGrid.SetCells(2, row, ARows[i].second);
    }
  }
  std::vector<String> Column(int ACol) {
    std::vector<String> out;
    for (int row = 1; row < fGrid.RowCount(); ++row) out.push_back(fGrid.GetCells(ACol, row));
    return out;
  }
  void ClickHeader(int ACol) {
    const TRect r = fGrid.CellRect(ACol, 0);
    TUserInput::Click(fGrid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  TForm fForm{nullptr};
  TNCLStringGrid fGrid{&fForm};
};

TEST_F(NCLStringGridTest, TypeDetectionDecidesTheOrder) {
  const TDateTime d1 = EncodeDate(2023, 12, 1), d2 = EncodeDate(2024, 1, 2), d3 = EncodeDate(2024, 3, 15);
  struct TCase {
    const char* Name;
    std::vector<String> Cells;
    TNCLStringGridSortType Type;
    std::vector<String> Sorted;
  };
  const TCase cases[] = {
      {"numbers", {Thousands(u"1", u"200"), u"35", u"7"}, TNCLStringGridSortType::gsNumeric,
       {u"7", u"35", Thousands(u"1", u"200")}},
      {"an empty cell makes text", {Thousands(u"1", u"200"), u"35", u"", u"7"}, TNCLStringGridSortType::gsString,
       {u"", Thousands(u"1", u"200"), u"35", u"7"}},
      {"dates",
       {CFxDateTime::DateTimeToStr(d3), CFxDateTime::DateTimeToStr(d1), CFxDateTime::DateTimeToStr(d2)},
       TNCLStringGridSortType::gsDateTime,
       {CFxDateTime::DateTimeToStr(d1), CFxDateTime::DateTimeToStr(d2), CFxDateTime::DateTimeToStr(d3)}},
      {"text", {u"Žilina", u"Banská", u"12 ks"}, TNCLStringGridSortType::gsString, {u"12 ks", u"Banská", u"Žilina"}},
      {"accented letters without case", {u"čaj", u"Čaj", u"Cesta"}, TNCLStringGridSortType::gsString,
       {u"Cesta", u"čaj", u"Čaj"}},
  };
  for (const TCase& c : cases) {
    std::vector<std::pair<String, String>> rows;
    for (const String& cell : c.Cells) rows.emplace_back(u"x", cell);
    Fill(rows);
    TNCLColumnOptions* options = fGrid.ColumnsOptions().GetColumnOptions(2);
    options->SetSortType(TNCLStringGridSortType::gsAutomatic);
    options->SetSortDirection(TNCLSortDirection::sdAscending);
    fGrid.ColumnsOptions().ClearOrderSort();
    options->SetOrderSorted(0);
    fGrid.SortByOptions();
    EXPECT_EQ(options->SortType(), c.Type) << c.Name;
    EXPECT_EQ(Column(2), c.Sorted) << c.Name;
  }
}

TEST_F(NCLStringGridTest, HeaderClicksSortFlipAndMakeTheOnlyKey) {
  Fill({{u"b", u"35"}, {u"A", Thousands(u"1", u"200")}, {u"a", u"7"}});
  fGrid.SetFocus();
  int clicks = 0;
  fGrid.OnClickSort = [&](TObject*, int ACol, int ARow) {
    EXPECT_EQ(ARow, 0);
    ++clicks;
  };
  ClickHeader(2);
  EXPECT_EQ(Column(2), (std::vector<String>{u"7", u"35", Thousands(u"1", u"200")}));
  EXPECT_EQ(fGrid.SortMarkerOf(2), TNCLCustStringGrid::TSortMarker::smUp);
  ClickHeader(2);
  EXPECT_EQ(Column(2), (std::vector<String>{Thousands(u"1", u"200"), u"35", u"7"}));
  EXPECT_EQ(fGrid.SortMarkerOf(2), TNCLCustStringGrid::TSortMarker::smDown);
  // Another column becomes the only key, in its own stored direction; case is ignored.
  ClickHeader(1);
  EXPECT_EQ(fGrid.SortMarkerOf(2), TNCLCustStringGrid::TSortMarker::smNone);
  const std::vector<String> names = Column(1);
  EXPECT_EQ(names[2], u"b");
  EXPECT_EQ(UpperCase(names[0]), u"A");
  EXPECT_EQ(UpperCase(names[1]), u"A");
  EXPECT_EQ(clicks, 3);
  // A column without sorting ignores the click.
  ClickHeader(0);
  EXPECT_EQ(clicks, 3);
}

TEST_F(NCLStringGridTest, OneDataRowDoesNotSortButTheClickStillSetsTheOrder) {
  Fill({{u"b", u"35"}});
  fGrid.SetFocus();
  ClickHeader(2);
  EXPECT_EQ(fGrid.ColumnsOptions().GetColumnOptions(2)->OrderSorted(), 0);
  EXPECT_EQ(fGrid.ColumnsOptions().GetColumnOptions(2)->SortType(), TNCLStringGridSortType::gsAutomatic)
      << "not detected: nothing was sorted";
  ClickHeader(2);
  EXPECT_EQ(fGrid.SortMarkerOf(2), TNCLCustStringGrid::TSortMarker::smDown);
}

// A grid whose sorting fails.
class TFailingSortGrid : public TNCLStringGrid {
 public:
  using TNCLStringGrid::TNCLStringGrid;
  nx_widgets::TCursor CursorWhileSorting = nx_widgets::crDefault;

 protected:
  void Sort() override {
    CursorWhileSorting = nx_widgets::Application().ScreenCursor();
    throw EConvertError(u"sorting failed");
  }
};

TEST_F(NCLStringGridTest, AFailedSortRestoresTheCursorAndPassesTheError) {
  TFailingSortGrid grid(&fForm);
  grid.SetParent(&fForm);
  grid.SetBounds(8, 8, 300, 180);
  grid.SetColCount(2);
  grid.SetRowCount(3);
  grid.SetClickSort(true);
  grid.ColumnsOptions().GetColumnOptions(1)->SetEnableSort(true);
  grid.SetCells(1, 1, u"b");
  grid.SetCells(1, 2, u"a");
  grid.SetFocus();
  const TRect r = grid.CellRect(1, 0);
  const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  nx_widgets::TUserInput::MouseDown(grid, x, y);
  EXPECT_THROW(nx_widgets::TUserInput::MouseUp(grid, x, y), EConvertError);
  EXPECT_EQ(grid.CursorWhileSorting, nx_widgets::crHourGlass);
  EXPECT_EQ(nx_widgets::Application().ScreenCursor(), nx_widgets::crDefault);
}

TEST_F(NCLStringGridTest, TheCurrentRowFollowsItsRecordAndAMultiLineCellStaysOneCell) {
  Fill({{u"Prvý\r\nriadok", u"30"}, {u"Druhý", u"10"}, {u"Tretí", u"20"}});
  fGrid.MoveTo(1, 1);
  ASSERT_EQ(fGrid.Row(), 1);
  fGrid.SetFocus();
  ClickHeader(2);
  EXPECT_EQ(Column(2), (std::vector<String>{u"10", u"20", u"30"}));
  EXPECT_EQ(Column(1), (std::vector<String>{u"Druhý", u"Tretí", u"Prvý\r\nriadok"}));
  EXPECT_EQ(Column(0), (std::vector<String>{u"2", u"3", u"1"}));
  EXPECT_EQ(fGrid.Row(), 3) << "the record with the line break";
  EXPECT_EQ(fGrid.Col(), 1);
}

TEST_F(NCLStringGridTest, ProportionalResizeOfTheResizableColumns) {
  fGrid.SetColWidths(0, 100);
  fGrid.SetColWidths(1, 100);
  fGrid.SetColWidths(2, 50);
  fGrid.ColumnsOptions().GetColumnOptions(0)->SetEnableResize(true);
  fGrid.ColumnsOptions().GetColumnOptions(1)->SetEnableResize(true);
  fGrid.SetResizeCol(true);
  fGrid.SetBounds(8, 8, 410, 180);
  ASSERT_EQ(fGrid.ClientWidth(), 410);
  // 410 - 3 lines - 50 = 357 over 200: round(353 / 200 * 100) = round(176.5) = 176.
  EXPECT_EQ(fGrid.GetColWidths(0), 176);
  EXPECT_EQ(fGrid.GetColWidths(1), 176);
  EXPECT_EQ(fGrid.GetColWidths(2), 50);
  // The least width given by resizing.
  fGrid.ColumnsOptions().GetColumnOptions(1)->SetMinResize(200);
  fGrid.SetBounds(8, 8, 300, 180);
  EXPECT_EQ(fGrid.GetColWidths(1), 200);
  EXPECT_LT(fGrid.GetColWidths(0), 176);
}

TEST_F(NCLStringGridTest, RowsAreInsertedAndDeleted) {
  Fill({{u"a", u"1"}, {u"b", u"2"}});
  fGrid.InsertRow(-1, nullptr);
  EXPECT_EQ(fGrid.RowCount(), 4);
  EXPECT_EQ(Column(1), (std::vector<String>{u"a", u"b", u""}));
  TStringList values;
  values.Add(u"0");
  values.Add(u"nový");
  values.Add(u"9");
  fGrid.InsertRow(1, &values);
  EXPECT_EQ(Column(1), (std::vector<String>{u"nový", u"a", u"b", u""}));
  EXPECT_EQ(Column(2), (std::vector<String>{u"9", u"1", u"2", u""}));
  fGrid.DeleteRow(fGrid.RowCount());
  EXPECT_EQ(fGrid.RowCount(), 5);
  fGrid.DeleteRow(2);
  EXPECT_EQ(Column(1), (std::vector<String>{u"nový", u"b", u""}));
  fGrid.MoveTo(1, 2);
  EXPECT_EQ(fGrid.SelRow().Get(1), u"b");
}

TEST_F(NCLStringGridTest, CaptionsGoToTheHeaderRow) {
  EXPECT_EQ(fGrid.GetCells(1, 0), u"Názov");
  fGrid.SetCells(1, 0, u"");
  fGrid.UpdateOptions();
  EXPECT_EQ(fGrid.GetCells(1, 0), u"Názov");
  // Options are made by the lookup and found by their place in the sort order.
  const int count = fGrid.ColumnsOptions().Count();
  EXPECT_EQ(fGrid.ColumnsOptions().GetColumnOptionsSort(0), nullptr);
  fGrid.ColumnsOptions().GetColumnOptions(4)->SetOrderSorted(0);
  EXPECT_EQ(fGrid.ColumnsOptions().Count(), count + 1);
  EXPECT_EQ(fGrid.ColumnsOptions().GetColumnOptionsSort(0)->Column(), 4);
  fGrid.ColumnsOptions().DeleteColumnOptions(4);
  EXPECT_EQ(fGrid.ColumnsOptions().GetColumnOptionsSort(0), nullptr);
}

TEST_F(NCLStringGridTest, TheFormsGridTakesTheDisplaySettings) {
  struct TCase {
    int Mode;
    int FormRowHeight;
    int Row, Header;
  };
  for (const TCase& c : {TCase{0, 25, 25, 30}, TCase{1, 25, 20, 25}, TCase{0, 20, 20, 30}, TCase{1, 20, 20, 25}}) {
    TNxDisplaySettingsOverride mode(c.Mode, false);
    TNxStringGrid grid(nullptr);
    grid.SetDefaultRowHeight(c.FormRowHeight);
    grid.Loaded();
    EXPECT_EQ(grid.DefaultRowHeight(), c.Row) << c.Mode << " " << c.FormRowHeight;
    EXPECT_EQ(grid.DefaultHeaderHeight(), c.Header) << c.Mode;
    EXPECT_EQ(grid.GetRowHeights(0), c.Header) << c.Mode;
  }
}

TEST_F(NCLStringGridTest, TheHoverStripFollowsTheMouseOverHeaders) {
  Fill({{u"a", u"1"}, {u"b", u"2"}});
  const TRect h1 = fGrid.CellRect(1, 0), h2 = fGrid.CellRect(2, 0), d = fGrid.CellRect(2, 1);
  TUserInput::MouseMove(fGrid, h1.Left + 5, h1.Top + 5);
  EXPECT_EQ(fGrid.MouseCell(), (TGridCoord{1, 0}));
  EXPECT_TRUE(fGrid.MouseCellPainted());
  TUserInput::MouseMove(fGrid, h2.Left + 5, h2.Top + 5);
  EXPECT_EQ(fGrid.MouseCell(), (TGridCoord{2, 0}));
  TUserInput::MouseMove(fGrid, d.Left + 5, d.Top + 5);
  EXPECT_FALSE(fGrid.MouseCellPainted());
  EXPECT_EQ(fGrid.MouseCell(), (TGridCoord{2, 1}));
  TUserInput::MouseMove(fGrid, h1.Left + 5, h1.Top + 5);
  TUserInput::MouseMove(fForm, 314, 194);  // off the grid
  EXPECT_EQ(fGrid.MouseCell(), (TGridCoord{-1, -1}));
  EXPECT_FALSE(fGrid.MouseCellPainted());
}

TEST_F(NCLStringGridTest, TheCursorTriangleAndTheRecordColoursUnderAStyle) {
  Fill({{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}});
  fGrid.SetColWidths(0, 24);
  fGrid.SetVisibleCursor(true);
  fGrid.MoveTo(1, 2);
  fGrid.SetFocus();
  TKitStyleScope kit;
  fGrid.RecreateWnd();
  fGrid.SetColWidths(0, 24);
  const TSurface s = RenderToSurface(fForm);
  const TRect cell = fGrid.CellRect(0, 2);
  const int cx = (cell.Left + cell.Right) / 2, my = (cell.Top + cell.Bottom) / 2;
  // The triangle's first line from middle - 4 to middle + 4, its tip one pixel at x + 4.
  EXPECT_EQ(s.Pixel(8 + cx - 1, 8 + my - 4), nx_graphics::ColorToPixel(kSgActiveFont));
  EXPECT_EQ(s.Pixel(8 + cx - 1, 8 + my + 4), nx_graphics::ColorToPixel(kSgActiveFont));
  EXPECT_EQ(s.Pixel(8 + cx + 3, 8 + my), nx_graphics::ColorToPixel(kSgActiveFont));
  EXPECT_EQ(s.Pixel(8 + cx + 3, 8 + my - 1), nx_graphics::ColorToPixel(kSgActiveBack));
  EXPECT_EQ(s.Pixel(8 + cell.Left + 2, 8 + cell.Top + 2), nx_graphics::ColorToPixel(kSgActiveBack));
  // The edge strip of another row in the inactive record colour.
  const TRect other = fGrid.CellRect(1, 1);
  EXPECT_EQ(s.Pixel(8 + 3, 8 + (other.Top + other.Bottom) / 2), nx_graphics::ColorToPixel(kSgInactiveBack));
}

TEST_F(NCLStringGridTest, TheScrollingHookServesBothGridClasses) {
  auto registered = [](nx_widgets::TClass AClass) {
    const auto* hooks = nx_widgets::TCustomStyleEngine::RegisteredHooks(AClass);
    return hooks && std::any_of(hooks->begin(), hooks->end(), [](const nx_widgets::TStyleHookClass& AHook) {
             return *AHook.Class == typeid(TNCLScrollingStyleHook);
           });
  };
  EXPECT_TRUE(registered(&typeid(TNCLStringGrid)));
  EXPECT_TRUE(registered(&typeid(TNxStringGrid)));
  EXPECT_FALSE(registered(&typeid(TNCLCustStringGrid)));
  UnregisterNCLStringGridStyleHooks();
  EXPECT_FALSE(registered(&typeid(TNxStringGrid)));
  RegisterNCLStringGridStyleHooks();
}

TEST_F(NCLStringGridTest, PicturesInBothLooks) {
  Fill({{u"Tatra banka", Thousands(u"1", u"200")}, {u"Prima banka", u"35"}, {u"Fio banka", u"7"}});
  fGrid.SetColWidths(0, 30);
  fGrid.SetColWidths(1, 140);
  fGrid.SetColWidths(2, 90);
  fGrid.SetOptions(fGrid.Options() | GridOpts(goRowSelect));
  fGrid.SetVisibleCursor(true);
  fGrid.SetFocus();
  ClickHeader(2);
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "string_grid_system"));
  TKitStyleScope kit;
  fGrid.RecreateWnd();
  fForm.RedrawWindow(RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "string_grid_kit"));
}


// A header click sorts only when nothing else is held and the click lands on a sortable
// header; a click anywhere else or with a modifier leaves rows and order alone.
TEST_F(NCLStringGridTest, OnlyAPlainClickOnASortableHeaderSorts) {
  struct TCase {
    const char* Name;
    int Col, Row;
    TShiftState Shift;
    bool ClickSort;
    bool Sorts;
  };
  const TCase cases[] = {
      {"plain click on a sortable header", 1, 0, 0, true, true},
      {"shift held", 1, 0, nx_widgets::ssShift, true, false},
      {"ctrl held", 1, 0, nx_widgets::ssCtrl, true, false},
      {"a data cell of a sortable column", 1, 2, 0, true, false},
      {"the header of a column that does not sort", 0, 0, 0, true, false},
      {"click-to-sort off", 1, 0, 0, false, false},
  };
  for (const TCase& c : cases) {
    Fill({{u"c", u"1"}, {u"a", u"2"}, {u"b", u"3"}});
    fGrid.ColumnsOptions().ClearOrderSort();
    fGrid.SetClickSort(c.ClickSort);
    fGrid.SetFocus();
    int fired = 0;
    fGrid.OnClickSort = [&](TObject*, int, int) { ++fired; };
    const TRect r = fGrid.CellRect(c.Col, c.Row);
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    TUserInput::MouseDown(fGrid, x, y, TMouseButton::mbLeft, c.Shift);
    TUserInput::MouseUp(fGrid, x, y, TMouseButton::mbLeft, c.Shift);
    EXPECT_EQ(Column(1), c.Sorts ? (std::vector<String>{u"a", u"b", u"c"}) : (std::vector<String>{u"c", u"a", u"b"}))
        << c.Name;
    EXPECT_EQ(fGrid.ColumnsOptions().GetColumnOptions(1)->OrderSorted(), c.Sorts ? 0 : -1) << c.Name;
    EXPECT_EQ(fired, c.Sorts ? 1 : 0) << c.Name;
  }
}

// Typed values take part in the next sort, the keyboard moves the current row, and the
// sort keeps the current row on its record.
TEST_F(NCLStringGridTest, TypedCellsSortAndTheCurrentRowFollows) {
  Fill({{u"m", u"20"}, {u"b", u"10"}, {u"k", u"30"}});
  fGrid.SetOptions(fGrid.Options() | GridOpt(goEditing));
  const TRect cell = fGrid.CellRect(2, 3);
  TUserInput::Click(fGrid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  ASSERT_EQ(fGrid.Row(), 3);
  TUserInput::TypeText(u"5");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(fGrid.GetCells(2, 3), u"5");
  TUserInput::PressKey(VK_UP);
  ASSERT_EQ(fGrid.Row(), 2);  // the row of "b"
  ClickHeader(2);
  EXPECT_EQ(Column(1), (std::vector<String>{u"k", u"b", u"m"}));
  EXPECT_EQ(Column(2), (std::vector<String>{u"5", u"10", u"20"}));
  EXPECT_EQ(fGrid.GetCells(1, fGrid.Row()), u"b");
}

// Several keys: the first decides, the next breaks its ties, each in its own direction.
TEST_F(NCLStringGridTest, ASecondKeyBreaksTiesInItsOwnDirection) {
  Fill({{u"b", u"2"}, {u"a", u"3"}, {u"b", u"10"}, {u"a", u"1"}});
  fGrid.ColumnsOptions().GetColumnOptions(1)->SetOrderSorted(0);
  TNCLColumnOptions* amount = fGrid.ColumnsOptions().GetColumnOptions(2);
  amount->SetOrderSorted(1);
  amount->SetSortDirection(TNCLSortDirection::sdDescending);
  fGrid.SortByOptions();
  EXPECT_EQ(Column(1), (std::vector<String>{u"a", u"a", u"b", u"b"}));
  EXPECT_EQ(Column(2), (std::vector<String>{u"3", u"1", u"10", u"2"}));
}

// Row operations at the extremes of the index: outside the rows an insertion appends and a
// deletion does nothing.
TEST_F(NCLStringGridTest, RowOperationsAtExtremeIndexes) {
  TStringList line;
  line.Add(u"n0");
  line.Add(u"n1");
  struct TCase {
    const char* Name;
    bool Insert;
    int Index;
    std::vector<String> Names;  // column 1 of the data rows afterwards
  };
  const TCase cases[] = {
      {"insert at -1", true, -1, {u"a", u"b", u"n1"}},
      {"insert at the smallest index", true, INT_MIN, {u"a", u"b", u"n1"}},
      {"insert at the largest index", true, INT_MAX, {u"a", u"b", u"n1"}},
      {"insert at the new last row", true, 3, {u"a", u"b", u"n1"}},
      {"insert between", true, 2, {u"a", u"n1", u"b"}},
      {"delete the row count", false, 3, {u"a", u"b"}},
      {"delete the largest index", false, INT_MAX, {u"a", u"b"}},
      {"delete -1", false, -1, {u"a", u"b"}},
      {"delete the smallest index", false, INT_MIN, {u"a", u"b"}},
      {"delete the last row", false, 2, {u"a"}},
  };
  for (const TCase& c : cases) {
    Fill({{u"a", u"1"}, {u"b", u"2"}});
    if (c.Insert)
      fGrid.InsertRow(c.Index, &line);
    else
      fGrid.DeleteRow(c.Index);
    EXPECT_EQ(Column(1), c.Names) << c.Name;
    EXPECT_EQ(fGrid.GetCells(1, 0), u"Názov") << c.Name;
  }
}

// MoveTo keeps the current cell out of the fixed cells and inside the grid.
TEST_F(NCLStringGridTest, MoveToAtExtremeCells) {
  Fill({{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}});
  struct TCase {
    int Col, Row;
    TGridCoord Current;
  };
  const TCase cases[] = {{-5, -5, {1, 1}}, {INT_MIN, INT_MIN, {1, 1}}, {2, 3, {2, 3}}, {0, 2, {1, 2}}};
  for (const TCase& c : cases) {
    fGrid.MoveTo(c.Col, c.Row);
    EXPECT_EQ((TGridCoord{fGrid.Col(), fGrid.Row()}), c.Current) << c.Col << "," << c.Row;
  }
  // Past the last cell: a clear error, the current cell stays.
  EXPECT_THROW(fGrid.MoveTo(INT_MAX, INT_MAX), EInvalidGridOperation);
  EXPECT_EQ((TGridCoord{fGrid.Col(), fGrid.Row()}), (TGridCoord{1, 2}));
}

// Resizing never gives a column less than its smallest width, also when the space kept
// free is larger than the client.
TEST_F(NCLStringGridTest, ResizingHoldsTheSmallestWidth) {
  fGrid.SetColWidths(0, 50);
  fGrid.SetColWidths(1, 100);
  fGrid.SetColWidths(2, 100);
  fGrid.ColumnsOptions().GetColumnOptions(1)->SetEnableResize(true);
  TNCLColumnOptions* second = fGrid.ColumnsOptions().GetColumnOptions(2);
  second->SetEnableResize(true);
  second->SetMinResize(200);
  fGrid.SetResizeCol(true);
  fGrid.SetBounds(8, 8, 410, 180);
  // available 410 - 3 - 50 = 357, sum 200: round(353 / 200 * 100) = 176 and the smallest 200.
  ASSERT_EQ(fGrid.ClientWidth(), 410);
  EXPECT_EQ(fGrid.GetColWidths(1), 176);
  EXPECT_EQ(fGrid.GetColWidths(2), 200);
  fGrid.SetResizeSpace(5000);
  fGrid.SetBounds(8, 8, 400, 180);
  EXPECT_EQ(fGrid.GetColWidths(1), 0);
  EXPECT_EQ(fGrid.GetColWidths(2), 200);
}

// Row 0 keeps the header height whenever the rows change; under a custom style the cursor
// column has no width while the cursor is shown.
TEST_F(NCLStringGridTest, SizeChangesKeepTheHeaderHeightAndHideTheCursorColumn) {
  fGrid.SetDefaultHeaderHeight(40);
  fGrid.SetRowCount(5);
  EXPECT_EQ(fGrid.GetRowHeights(0), 40);
  fGrid.SetRowCount(0);
  fGrid.SetRowCount(3);
  EXPECT_EQ(fGrid.GetRowHeights(0), 40);
  TKitStyleScope kit;
  fGrid.SetVisibleCursor(true);
  fGrid.SetColCount(4);
  EXPECT_EQ(fGrid.GetColWidths(0), 0);
  fGrid.SetColCount(0);
  fGrid.SetColCount(2);
  EXPECT_EQ(fGrid.GetColWidths(0), 0);
}



// Dragging a header to move its column, or its edge to size it, is no sort click.
TEST_F(NCLStringGridTest, MovingOrSizingAColumnDoesNotSort) {
  Fill({{u"c", u"1"}, {u"a", u"3"}, {u"b", u"2"}});
  fGrid.SetOptions(fGrid.Options() | GridOpts(goColMoving, goColSizing));
  fGrid.SetFocus();
  int fired = 0;
  fGrid.OnClickSort = [&](TObject*, int, int) { ++fired; };
  const TRect h1 = fGrid.CellRect(1, 0);
  const int y = (h1.Top + h1.Bottom) / 2;
  TUserInput::MouseDown(fGrid, (h1.Left + h1.Right) / 2, y);
  const TRect d2 = fGrid.CellRect(2, 1);
  TUserInput::MouseMove(fGrid, (d2.Left + d2.Right) / 2, (d2.Top + d2.Bottom) / 2);
  TUserInput::MouseUp(fGrid, (d2.Left + d2.Right) / 2, (d2.Top + d2.Bottom) / 2);
  EXPECT_EQ(fGrid.GetCells(2, 0), u"Názov");  // the column moved
  EXPECT_EQ(Column(2), (std::vector<String>{u"c", u"a", u"b"}));
  const int width = fGrid.GetColWidths(1);
  const TRect edge = fGrid.CellRect(1, 0);
  TUserInput::MouseDown(fGrid, edge.Right - 1, y);
  TUserInput::MouseMove(fGrid, edge.Right + 20, y);
  TUserInput::MouseUp(fGrid, edge.Right + 20, y);
  EXPECT_GT(fGrid.GetColWidths(1), width);
  EXPECT_EQ(Column(2), (std::vector<String>{u"c", u"a", u"b"}));
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(fGrid.ColumnsOptions().GetColumnOptions(1)->OrderSorted(), -1);
  EXPECT_EQ(fGrid.ColumnsOptions().GetColumnOptions(2)->OrderSorted(), -1);
}


// The hover strip lives only while style services are on and there is a header row.
TEST_F(NCLStringGridTest, NoHoverStripWithoutStyleServicesOrHeaderRow) {
  Fill({{u"a", u"1"}, {u"b", u"2"}});
  const TRect h1 = fGrid.CellRect(1, 0);
  {
    TOffStyleScope off;
    TUserInput::MouseMove(fGrid, h1.Left + 5, h1.Top + 5);
    EXPECT_FALSE(fGrid.MouseCellPainted());
    TUserInput::MouseMove(fForm, 314, 194);
  }
  fGrid.SetFixedRows(0);
  TUserInput::MouseMove(fGrid, h1.Left + 5, h1.Top + 5);
  EXPECT_FALSE(fGrid.MouseCellPainted());
}

// Without a fixed column the header still sorts on a click (only its marker is not drawn);
// deleting the current last row leaves a current row inside the grid.
TEST_F(NCLStringGridTest, ClickSortWithoutFixedColumnsAndDeletingTheCurrentRow) {
  Fill({{u"c", u"1"}, {u"a", u"3"}, {u"b", u"2"}});
  fGrid.SetFixedCols(0);
  fGrid.SetFocus();
  ClickHeader(1);
  EXPECT_EQ(Column(1), (std::vector<String>{u"a", u"b", u"c"}));
  fGrid.MoveTo(1, 3);
  ASSERT_EQ(fGrid.Row(), 3);
  fGrid.DeleteRow(3);
  EXPECT_EQ(fGrid.RowCount(), 3);
  EXPECT_LT(fGrid.Row(), fGrid.RowCount());
  EXPECT_EQ(Column(1), (std::vector<String>{u"a", u"b"}));
}


// Where the default painters put the texts under a custom style: a header text 4 pixels in
// from the left, or right-aligned inside the cell less its 10-pixel strip; a data text 2
// pixels in, further by the column's level; a header font colour of clNone becomes black.
TEST_F(NCLStringGridTest, TheDefaultPaintersPlaceTheirTexts) {
  fManager->Colors[u"acl_StyleFontColor"] = nx_graphics::clNone;
  Fill({{u"Hlavná", u"1"}, {u"Vedľajšia", u"2"}});
  fGrid.ColumnsOptions().GetColumnOptions(1)->ColOptions().Level = 20;
  fGrid.OnAlignHoriz = [](TObject*, int ACol, int) {
    return ACol == 2 ? TNVclAlignHoriz::ahRight : TNVclAlignHoriz::ahLeft;
  };
  TKitStyleScope kit;
  fGrid.RecreateWnd();
  const TSurface s = RenderToSurface(fForm);
  // The ink of a cell: its leftmost and rightmost dark columns and its darkest channel sum.
  struct TInk {
    int Left = INT_MAX, Right = INT_MIN, Darkest = 3 * 255;
  };
  auto ink = [&](int ACol, int ARow) {
    const TRect r = fGrid.CellRect(ACol, ARow);
    TInk out;
    for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const TColor c = nx_graphics::PixelToColor(s.Pixel(8 + x, 8 + y));
        const int sum = nx_graphics::GetRValue(c) + nx_graphics::GetGValue(c) + nx_graphics::GetBValue(c);
        if (sum >= 300) continue;
        out.Left = std::min(out.Left, x - r.Left);
        out.Right = std::max(out.Right, x - r.Left);
        out.Darkest = std::min(out.Darkest, sum);
      }
    return out;
  };
  const TInk header = ink(1, 0);
  EXPECT_GE(header.Left, 4);
  EXPECT_LE(header.Left, 6);
  EXPECT_LT(header.Darkest, 120) << "the header text in black";
  const int width2 = fGrid.GetColWidths(2);
  const TInk right = ink(2, 0);
  EXPECT_LT(right.Right, width2 - 10);
  EXPECT_GE(right.Right, width2 - 14);
  const TInk data = ink(1, 2);  // not the current row, which carries the focus frame
  EXPECT_GE(data.Left, 22);
  EXPECT_LE(data.Left, 24);
}


// A click on the header of the second key makes it the only key without flipping it, and
// the click's event comes before the rows move.
TEST_F(NCLStringGridTest, TheSecondKeyClickedBecomesTheOnlyKeyUnflipped) {
  Fill({{u"a", u"1"}, {u"b", u"3"}, {u"c", u"2"}});
  fGrid.ColumnsOptions().GetColumnOptions(1)->SetOrderSorted(0);
  TNCLColumnOptions* amount = fGrid.ColumnsOptions().GetColumnOptions(2);
  amount->SetOrderSorted(1);
  amount->SetSortDirection(TNCLSortDirection::sdDescending);
  fGrid.SetFocus();
  std::vector<String> seen;
  fGrid.OnClickSort = [&](TObject*, int ACol, int) {
    EXPECT_EQ(ACol, 2);
    EXPECT_EQ(amount->OrderSorted(), 0);
    seen = Column(2);
  };
  ClickHeader(2);
  EXPECT_EQ(seen, (std::vector<String>{u"1", u"3", u"2"}));
  EXPECT_EQ(amount->SortDirection(), TNCLSortDirection::sdDescending);
  EXPECT_EQ(fGrid.ColumnsOptions().GetColumnOptions(1)->OrderSorted(), -1);
  EXPECT_EQ(Column(2), (std::vector<String>{u"3", u"2", u"1"}));
}

// Moving the current row with the keyboard under a custom style repaints both rows' edge
// strips in their record colours.
TEST_F(NCLStringGridTest, TheKeyboardMovesTheRecordColoursAlong) {
  Fill({{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}});
  TKitStyleScope kit;
  fGrid.RecreateWnd();
  fGrid.SetFocus();
  fGrid.MoveTo(1, 1);
  RenderToSurface(fForm);
  TUserInput::PressKey(VK_DOWN);
  ASSERT_EQ(fGrid.Row(), 2);
  const TSurface s = RenderToSurface(fForm);
  auto strip = [&](int ARow) {
    const TRect r = fGrid.CellRect(1, ARow);
    return s.Pixel(8 + 3, 8 + (r.Top + r.Bottom) / 2);
  };
  EXPECT_EQ(strip(2), nx_graphics::ColorToPixel(kSgActiveBack));
  EXPECT_EQ(strip(1), nx_graphics::ColorToPixel(kSgInactiveBack));
}


// Numbers with decimals and signs sort by value, not by their texts.
TEST_F(NCLStringGridTest, DecimalsAndSignsSortByValue) {
  const String dec(1, ZUDFormatSettings::New().DecimalSeparator);
  Fill({{u"x", u"9"}, {u"x", u"1" + dec + u"5"}, {u"x", u"-10"}, {u"x", u"10"}, {u"x", u"-2" + dec + u"25"}});
  TNCLColumnOptions* amount = fGrid.ColumnsOptions().GetColumnOptions(2);
  amount->SetOrderSorted(0);
  fGrid.SortByOptions();
  EXPECT_EQ(amount->SortType(), TNCLStringGridSortType::gsNumeric);
  EXPECT_EQ(Column(2), (std::vector<String>{u"-10", u"-2" + dec + u"25", u"1" + dec + u"5", u"9", u"10"}));
}


// Options of a column the grid does not have: the caption is kept without a header cell,
// and a sort by that column loses no row.
TEST_F(NCLStringGridTest, OptionsOfAMissingColumn) {
  Fill({{u"c", u"1"}, {u"a", u"3"}, {u"b", u"2"}});
  for (int col : {10, INT_MAX, -5}) {
    TNCLColumnOptions* far = fGrid.ColumnsOptions().GetColumnOptions(col);
    EXPECT_NO_THROW(far->SetCaption(u"Ďaleko")) << col;
    EXPECT_EQ(far->Caption(), u"Ďaleko");
  }
  EXPECT_NO_THROW(fGrid.UpdateOptions());
  EXPECT_EQ(fGrid.ColCount(), 3);
  EXPECT_EQ(fGrid.GetCells(1, 0), u"Názov");
  fGrid.ColumnsOptions().GetColumnOptions(10)->SetOrderSorted(0);
  try {
    fGrid.SortByOptions();
  } catch (const Exception&) {
  }
  std::vector<String> names = Column(1);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<String>{u"a", u"b", u"c"}));
  EXPECT_EQ(fGrid.RowCount(), 4);
}


// Extreme sizes: the largest row count the grid takes still lets a row be inserted or
// refuses it clearly, and the most negative free space gives no overflow in resizing.
TEST_F(NCLStringGridTest, ExtremeCountsAndSpaces) {
  try {
    fGrid.SetRowCount(INT_MAX);
  } catch (const Exception&) {
  }
  const int rows = fGrid.RowCount();
  try {
    fGrid.InsertRow(-1, nullptr);
    EXPECT_EQ(fGrid.RowCount(), rows + 1);
  } catch (const Exception&) {
    EXPECT_EQ(fGrid.RowCount(), rows);
  }
  fGrid.SetRowCount(3);
  fGrid.ColumnsOptions().GetColumnOptions(1)->SetEnableResize(true);
  fGrid.SetResizeCol(true);
  for (int space : {INT_MIN, INT_MAX}) {
    fGrid.SetResizeSpace(space);
    fGrid.SetBounds(8, 8, 300 + (space < 0 ? 1 : 2), 180);
    EXPECT_GE(fGrid.GetColWidths(1), 0) << space;
  }
}


// Extreme indents and smallest widths paint without overflow.
TEST_F(NCLStringGridTest, ExtremeLevelsAndSmallestWidthsPaint) {
  Fill({{u"a", u"1"}, {u"b", u"2"}});
  for (int level : {INT_MAX, INT_MIN}) {
    fGrid.ColumnsOptions().GetColumnOptions(1)->ColOptions().Level = level;
    fGrid.Invalidate();
    RenderToSurface(fForm);
  }
  fGrid.ColumnsOptions().GetColumnOptions(1)->ColOptions().Level = 0;
  TNCLColumnOptions* amount = fGrid.ColumnsOptions().GetColumnOptions(2);
  amount->SetEnableResize(true);
  amount->SetMinResize(INT_MAX);
  fGrid.SetResizeCol(true);
  fGrid.SetBounds(8, 8, 301, 180);
  fGrid.Invalidate();
  RenderToSurface(fForm);
  EXPECT_GT(fGrid.GetColWidths(2), 300);
}


// The sort marker of a sortable header is the data grid's 7 x 7 picture: a square outline
// while the column does not sort, a triangle pointing up for an ascending sort and down for a
// descending one. It stands 3 to 13 pixels right of the header text's end (less a pixel on
// every side), vertically centred; nothing else is drawn beside the text.
TEST_F(NCLStringGridTest, TheSortMarkersAreTheDataGridsPictures) {
  Fill({{u"b", u"1"}, {u"a", u"2"}});
  fGrid.SetFocus();
  TKitStyleScope kit;
  fGrid.RecreateWnd();
  fGrid.SetColWidths(1, 120);
  fGrid.SetColWidths(2, 120);
  enum TKind { kSquare, kUp, kDown };
  // The ink of the 7 x 7 picture of each kind.
  auto ink = [](TKind AKind, int AX, int AY) {
    switch (AKind) {
      case kSquare: return AX == 0 || AX == 6 || AY == 0 || AY == 6;
      case kUp: return AY >= 1 && AY <= 4 && AX >= 4 - AY && AX <= 2 + AY;
      case kDown: return AY >= 1 && AY <= 4 && AX >= AY - 1 && AX <= 7 - AY;
    }
    return false;
  };
  // Column 2 sorts after one click, and the other way after a second; column 1 does not.
  struct TCase {
    const char* Name;
    int Clicks, Col;
    const char16_t* Caption;
    TKind Kind;
    nx_graphics::TColor Back;
  } cases[] = {
      {"unsorted", 1, 1, u"Názov", kSquare, kSgHeaderBack},
      {"ascending", 1, 2, u"Suma", kUp, kSgSortBack},
      {"descending", 2, 2, u"Suma", kDown, kSgSortBack},
  };
  int clicks = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    while (clicks < c.Clicks) {
      ClickHeader(2);
      ++clicks;
    }
    const TSurface s = RenderToSurface(fForm);
    const TRect r = fGrid.CellRect(c.Col, 0);
    nx_graphics::TRecordingCanvas measure;
    measure.Font = fGrid.Font();
    const int textEnd = std::min(r.Left + 3 + measure.TextWidth(c.Caption), r.Right - 3);
    const int x0 = textEnd + 3 + 1, y0 = r.Top + 1 + (r.Height() - 2 - 7) / 2;
    const nx_graphics::TPixel back = nx_graphics::ColorToPixel(c.Back);
    std::string picture, expected;
    for (int y = r.Top + 2; y < r.Bottom - 2; ++y) {
      for (int x = textEnd + 3; x < r.Right - 10; ++x) {
        const bool inPicture = x >= x0 && x < x0 + 7 && y >= y0 && y < y0 + 7;
        expected += inPicture && ink(c.Kind, x - x0, y - y0) ? '#' : '.';
        picture += s.Pixel(8 + x, 8 + y) != back ? '#' : '.';
      }
      expected += '\n';
      picture += '\n';
    }
    EXPECT_EQ(picture, expected);
  }
}


// Switching click-sorting or the cursor on shows at once: the header row and the current
// row are painted again.
TEST_F(NCLStringGridTest, SwitchingClickSortAndTheCursorRepaints) {
  Fill({{u"b", u"1"}, {u"a", u"2"}});
  fGrid.SetClickSort(false);
  fGrid.SetColWidths(0, 24);
  fGrid.ColumnsOptions().GetColumnOptions(1)->SetOrderSorted(0);
  TKitStyleScope kit;
  fGrid.RecreateWnd();
  fGrid.SetColWidths(0, 24);
  fGrid.SetFocus();
  const TRect h = fGrid.CellRect(1, 0);
  const TRect c = fGrid.CellRect(0, 1);
  const int cx = (c.Left + c.Right) / 2, my = (c.Top + c.Bottom) / 2;
  TSurface s = RenderToSurface(fForm);
  EXPECT_EQ(s.Pixel(8 + h.Left + 2, 8 + h.Top + 2), nx_graphics::ColorToPixel(kSgHeaderBack));
  EXPECT_NE(s.Pixel(8 + cx + 3, 8 + my), nx_graphics::ColorToPixel(kSgActiveFont));
  fGrid.SetClickSort(true);
  fGrid.SetVisibleCursor(true);
  s = RenderToSurface(fForm);
  EXPECT_EQ(s.Pixel(8 + h.Left + 2, 8 + h.Top + 2), nx_graphics::ColorToPixel(kSgSortBack));
  EXPECT_EQ(s.Pixel(8 + cx + 3, 8 + my), nx_graphics::ColorToPixel(kSgActiveFont));
}

}  // namespace uNCLStringGridTest
}  // namespace nvcl_test

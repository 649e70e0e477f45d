// The data grid: the sort-marker pictures pixel by pixel, construction, the paint lock and
// the stop after a lost server connection, the minimum heights by the display setting, the
// title separators and where the markers sit, the indicator kinds, the image column,
// two-field cells, display texts and fields hidden from the user, the column
// operations, title-click sorting with its refusal box, the companions (typed string list,
// data link, utility images), the services without an object space, and pictures in the
// plain and the program's own look.
#include <climits>
#include "nx/nvcl/dbgrid/uNxDBGrid.h"

#include "adopted/nal/mt/uNxMemoryData.h"
#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/dialogs/iOrderByDialog.h"
#include "nx/nvcl/style/uNxDisplaySettings.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/menus/MenuSession.h"
#include "tests/nx/nvcl/GridTestSupport.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"

#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace nvcl_test {
namespace uNxDBGridTest {

using grid_test::PixelAt;
using nx_graphics::TSurface;

// The in-memory table of the tests; its sorter can be told to refuse.
class TNxDBGridTestTable : public TNxMemoryDataset {
 public:
  using TNxMemoryDataset::TNxMemoryDataset;
  bool Refuse = false;
  bool SortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override {
    return Refuse ? false : TNxMemoryDataset::SortData(ADataCrate);
  }
};

// ID, NAME, IMG (image number), QTY and the date D; rows given as (name, image).
TOwnedPtr<TNxDBGridTestTable> NxDBGridTable(const std::vector<std::pair<String, int>>& ARows) {
  TOwnedPtr<TNxDBGridTestTable> t(NxCreate<TNxDBGridTestTable>(nullptr));
  t->FieldDefs().Add(u"ID", ftInteger);
  t->FieldDefs().Add(u"NAME", ftWideString, 20);
  t->FieldDefs().Add(u"IMG", ftInteger);
  t->FieldDefs().Add(u"QTY", ftInteger);
  t->FieldDefs().Add(u"D", ftDateTime);
  t->Open();
  int id = 0;
  for (const auto& row : ARows) {
    ++id;
    t->AppendRecord({Variant(id), Variant(row.first), Variant(row.second), Variant(id * 7), Variant(45000.0 + id)});
  }
  t->First();
  return t;
}

// The grid with its protected hooks open to the tests.
class TProbeNxDBGrid : public TNxDBGrid {
 public:
  using TNxDBGrid::TNxDBGrid;
  using TNxDBGrid::GetMinRowHeight;
  using TNxDBGrid::GetMinTitleRowHeight;
  using TNxDBGrid::GetIndicatorKind;
  int Paints = 0;
  // A columns manager of the test's own, when set.
  TIntfPtr<INxGridManager> Manager;
  TIntfPtr<INxGridManager> GetColumnsMgr() override { return Manager ? Manager : TNxDBGrid::GetColumnsMgr(); }
  void Paint(TCanvas& ACanvas) override {
    ++Paints;
    TNxDBGrid::Paint(ACanvas);
  }
  // Where each title cell's caption went when it was last painted with its marker.
  std::map<int, TRect> TitleTexts;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override {
    TNxDBGrid::DrawCell(ACol, ARow, ARect, AState);
    if (ARow == 0 && ACol >= IndicatorOffset())
      TitleTexts[ACol] = GetTitleTextRect(ACol - IndicatorOffset(), ARect, AState | gdSortMarker);
  }
};

constexpr TColor kLine = RGB(210, 215, 225);
constexpr TColor kSortFont = RGB(120, 40, 0);
constexpr TColor kBlankBack = RGB(236, 240, 246);

class NxDBGridTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fManager->Colors[u"acl_BlankColor"] = kBlankBack;
    fManager->Colors[u"acl_GridBackgroundColor"] = RGB(255, 255, 255);
    fManager->Colors[u"acl_GridLineColor"] = kLine;
    fManager->Colors[u"acl_GridFixedColor"] = RGB(228, 232, 238);
    fManager->Colors[u"acl_StyleFontColor"] = nx_graphics::clBlack;
    fManager->Colors[u"acl_SortingColumnTitleBack"] = RGB(250, 220, 150);
    fManager->Colors[u"acl_SortingColumnTitleFont"] = kSortFont;
    // The record colours: current, selected and plain rows apart.
    const struct {
      const char16_t* Name;
      TColor Back, Font;
    } records[] = {{u"ActiveSelectedRecordHavingFocus", RGB(200, 20, 20), RGB(255, 250, 250)},
                   {u"InactiveSelectedRecordHavingFocus", RGB(20, 160, 40), RGB(250, 255, 250)},
                   {u"ActiveRecordHavingFocus", RGB(20, 60, 200), RGB(250, 250, 255)},
                   {u"InactiveSelectedRecordWithoutFocus", RGB(180, 180, 40), RGB(10, 10, 60)},
                   {u"InactiveRecordHavingFocus", RGB(250, 250, 250), RGB(30, 30, 30)},
                   {u"ActiveSelectedRecordWithoutFocus", RGB(160, 40, 160), RGB(240, 240, 200)},
                   {u"ActiveRecordWithoutFocus", RGB(40, 160, 160), RGB(60, 0, 0)}};
    for (const auto& c : records) {
      fManager->Colors[String(u"acl_") + c.Name + u"Back"] = c.Back;
      fManager->Colors[String(u"acl_") + c.Name + u"Font"] = c.Font;
    }
    fForm.SetBounds(0, 0, 360, 240);
    fTable = NxDBGridTable({{u"Gama", 1}, {u"Alfa", 2}, {u"Delta", 0}, {u"Beta", 9}, {u"Epsilon", 1}});
    fSource.SetDataSet(fTable.get());
  }
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    if (fGrid) {
      fGrid->AfterSelectionChanged = nullptr;
      fGrid->OnChangeColumnsDefinition = nullptr;
      fGrid->OnTitleClick = nullptr;
      fGrid->SetDataSource(nullptr);
    }
    fSource.SetDataSet(nullptr);
    NCLControlsTest::TearDown();
  }
  // A grid with the columns NAME and QTY (and more when named) on the shown form.
  TProbeNxDBGrid& Open(std::vector<String> AFields = {u"NAME", u"QTY"}, int AWidth = 340, int AHeight = 220) {
    fGrid = new TProbeNxDBGrid(&fForm);
    fGrid->SetName(u"grdTest");
    for (const String& f : AFields) {
      TColumn* c = fGrid->Columns().Add();
      c->SetFieldName(f);
      c->SetWidth(100);
    }
    fGrid->SetParent(&fForm);
    fGrid->SetBounds(0, 0, AWidth, AHeight);
    fGrid->SetDataSource(&fSource);
    fForm.Show();
    fGrid->SetFocus();
    fApp.ProcessMessages();
    return *fGrid;
  }
  std::vector<String> Names() {
    std::vector<String> r;
    const TBookmark here = fTable->GetBookmark();
    for (fTable->First(); !fTable->Eof(); fTable->Next()) r.push_back(fTable->FieldByName(u"NAME")->AsString());
    fTable->GotoBookmark(here);
    return r;
  }
  // A click on the title of raw column ACol.
  void ClickTitle(int ACol) {
    const TRect r = fGrid->CellRect(ACol, 0);
    TUserInput::MouseDown(*fGrid, r.Left + 5, r.Top + 5, TMouseButton::mbLeft, 0);
    TUserInput::MouseUp(*fGrid, r.Left + 5, r.Top + 5, TMouseButton::mbLeft, 0);
    fApp.ProcessMessages();
  }

  TImageListRegistry fRegistry;
  TForm fForm{nullptr};
  TOwnedPtr<TNxDBGridTestTable> fTable;
  TDataSource fSource{nullptr};
  TProbeNxDBGrid* fGrid = nullptr;
};

// ---- sort markers

TEST_F(NxDBGridTest, SortMarkerPicturesFollowTheirMasks) {
  // Rows top to bottom, 'x' ink, '.' transparent.
  struct TCase {
    TSortMarker Marker;
    const char* Rows[7];
  };
  const TCase cases[] = {
      {TSortMarker::smNone, {"xxxxxxx", "x.....x", "x.....x", "x.....x", "x.....x", "x.....x", "xxxxxxx"}},
      {TSortMarker::smDown, {".......", "xxxxxxx", ".xxxxx.", "..xxx..", "...x...", ".......", "......."}},
      {TSortMarker::smUp, {".......", "...x...", "..xxx..", ".xxxxx.", "xxxxxxx", ".......", "......."}},
      {TSortMarker::smNA, {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
  };
  TNxDBGridPainter painter;
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Marker));
    const nx_graphics::TBitmap& b = painter.SortMarkerBitmap(c.Marker);
    ASSERT_EQ(b.Width(), 7);
    ASSERT_EQ(b.Height(), 7);
    EXPECT_EQ(b.TransparentColor(), TColor(0x0000FF));
    const TColor ink = (c.Marker == TSortMarker::smDown || c.Marker == TSortMarker::smUp)
                           ? kSortFont
                           : nx_graphics::ColorToRGB(
                                 nx_widgets::StyleServices().GetStyleFontColor(nx_widgets::sfHeaderSectionTextNormal));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(PixelAt(b.Surface(), x, y), c.Rows[y][x] == 'x' ? ink : TColor(0x0000FF));
      }
    // Made once: the same picture again.
    EXPECT_EQ(&painter.SortMarkerBitmap(c.Marker), &b);
  }
}

TEST_F(NxDBGridTest, SortMarkerIsCentredAtTheRectanglesLeft) {
  // The top is Top + (height - 7) div 2, the division truncating toward zero, also for
  // rectangles lower than the marker, flat or inverted.
  struct TCase {
    int Top, Bottom, MarkerTop;
  };
  const TCase cases[] = {{4, 16, 6}, {10, 17, 10}, {10, 14, 9}, {10, 10, 7}, {10, 8, 6}};
  TNxDBGridPainter painter;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Top << ".." << c.Bottom);
    TSurface surface(20, 30, nx_graphics::ColorToPixel(nx_graphics::clWhite));
    nx_graphics::TRasterCanvas canvas(surface);
    painter.DrawSortMarker(TSortMarker::smUp, TRect{3, c.Top, 13, c.Bottom}, canvas);
    EXPECT_EQ(PixelAt(surface, 3 + 3, c.MarkerTop + 1), kSortFont);         // the tip
    EXPECT_EQ(PixelAt(surface, 3 + 3, c.MarkerTop), nx_graphics::clWhite);  // above the tip
    EXPECT_EQ(PixelAt(surface, 3, c.MarkerTop + 4), kSortFont);             // the base's left end
    EXPECT_EQ(PixelAt(surface, 3, c.MarkerTop + 3), nx_graphics::clWhite);  // transparent stays
    EXPECT_EQ(PixelAt(surface, 2, c.MarkerTop + 4), nx_graphics::clWhite);
  }
}

// ---- construction and painting control

TEST_F(NxDBGridTest, ConstructionDefaults) {
  TNxDBGrid grid(nullptr);
  EXPECT_EQ(grid.NxOptions(), NxDBGridOpt(ngoAllowDelete));
  EXPECT_TRUE(grid.ShowMemorySortingMenu());
  EXPECT_FALSE(grid.NoAutoColumnRestore());
  EXPECT_FALSE(grid.DisconnectedFromAppServer());
  EXPECT_EQ(grid.PaintCounter(), 0);
  EXPECT_NE(dynamic_cast<TNxDBGrid::TNxCell*>(&grid.Cell()), nullptr);
  EXPECT_NE(dynamic_cast<TNxDBGridDataLink*>(&grid.DataLink()), nullptr);
  EXPECT_NE(dynamic_cast<TNxDBGridColumns*>(&grid.TNCLDBGrid::Columns()), nullptr);
  EXPECT_NE(dynamic_cast<TNxColumn*>(grid.Columns().Add()), nullptr);
  EXPECT_EQ(grid.EdgeVertical(), 4);
  // The grid answers the interfaces its columns and managers ask for.
  EXPECT_TRUE(SupportsObject<INxGridToColumnConnector>(&grid));
  EXPECT_TRUE(SupportsObject<INxGrid>(&grid));
  EXPECT_TRUE(SupportsObject<INxAppContext>(&grid));
}

TEST_F(NxDBGridTest, PaintLockNestsAndEnableNeverGoesBelowZero) {
  auto& grid = Open();
  grid.DisablePaint();
  grid.DisablePaint();
  grid.Paints = 0;
  grid.Invalidate();
  fApp.ProcessMessages();
  const TSurface locked = nx_widgets::RenderToSurface(grid);
  grid.EnablePaint();
  EXPECT_EQ(grid.PaintCounter(), 1);
  grid.EnablePaint();
  EXPECT_EQ(grid.PaintCounter(), 0);
  EXPECT_GT(grid.Paints, 0);  // painted at once
  // While locked no cell was drawn: the picture is the plain background.
  const TRect title = grid.CellRect(1, 0);
  EXPECT_EQ(PixelAt(locked, title.Left + 2, title.Top + 2), PixelAt(locked, title.Left + 3, title.Top + 3));
  const TSurface open = nx_widgets::RenderToSurface(grid);
  EXPECT_NE(PixelAt(open, title.Left + 2, title.Top + 2), PixelAt(locked, title.Left + 2, title.Top + 2));
  // Without a matching DisablePaint: stays 0 and paints.
  grid.EnablePaint();
  EXPECT_EQ(grid.PaintCounter(), 0);
}

TEST_F(NxDBGridTest, LostServerConnectionStopsPaintingForGood) {
  auto& grid = Open();
  bool fail = true;
  grid.OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumn*, TGridDrawState) {
    if (fail) throw ETCPDisconnected(u"Spojenie so serverom bolo prerušené");
  };
  TSurface surface(grid.Width(), grid.Height());
  nx_graphics::TRasterCanvas canvas(surface);
  EXPECT_THROW(grid.Paint(canvas), ETCPDisconnected);
  EXPECT_TRUE(grid.DisconnectedFromAppServer());
  fail = false;
  grid.Paints = 0;
  EXPECT_NO_THROW(grid.Paint(canvas));
  EXPECT_TRUE(grid.DisconnectedFromAppServer());
  grid.OnDrawColumnCell = nullptr;
}

TEST_F(NxDBGridTest, OtherPaintingErrorsPassWithoutStopping) {
  auto& grid = Open();
  bool fail = true;
  grid.OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumn*, TGridDrawState) {
    if (fail) throw Exception(u"broken");
  };
  TSurface surface(grid.Width(), grid.Height());
  nx_graphics::TRasterCanvas canvas(surface);
  EXPECT_THROW(grid.Paint(canvas), Exception);
  EXPECT_FALSE(grid.DisconnectedFromAppServer());
  grid.OnDrawColumnCell = nullptr;
}

TEST_F(NxDBGridTest, MinimumHeightsFollowTheRowHeightMode) {
  struct TCase {
    int Mode, Title, Row;
  };
  const TCase cases[] = {{0, 30, 25}, {1, 25, 20}, {2, 30, 25}, {-1, 30, 25}};
  TProbeNxDBGrid grid(nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    TNxDisplaySettingsOverride settings(c.Mode, false);
    EXPECT_EQ(grid.GetMinTitleRowHeight(), c.Title);
    EXPECT_EQ(grid.GetMinRowHeight(), c.Row);
  }
  // Laid out: the data rows are at least that high.
  TNxDisplaySettingsOverride compact(1, false);
  auto& shown = Open();
  EXPECT_GE(shown.DefaultRowHeight(), 20);
}

// A grid made on a form under the compact row setting and shown before it is bound: its
// title row and data rows take this grid's minimum heights, not its bases'.
TEST_F(NxDBGridTest, AGridShownUnboundTakesItsOwnMinimumHeights) {
  TNxDisplaySettingsOverride compact(1, false);
  auto* grid = new TNxDBGrid(&fForm);
  grid->SetParent(&fForm);
  grid->SetBounds(0, 0, 340, 220);
  fForm.Show();
  fApp.ProcessMessages();
  // The title row: the title font's line with the row padding and one pixel, at least 25;
  // a data row: the grid font's line with the padding and the grid line, at least 20.
  nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
  const int title = engine.LineHeight(grid->TitleFont()) + grid->VerticalRowPadding() + 1;
  const int row = engine.LineHeight(grid->Font()) + grid->VerticalRowPadding() + grid->GridLineWidth();
  ASSERT_LT(title, 30);
  ASSERT_LT(row, 25);
  EXPECT_EQ(grid->GetRowHeights(0), std::max(title, 25));
  EXPECT_EQ(grid->DefaultRowHeight(), std::max(row, 20));
}

// ---- titles

TEST_F(NxDBGridTest, SortedTitlesHaveNoSeparator) {
  auto& grid = Open({u"NAME", u"QTY", u"ID"});
  grid.SetTitleButtons(true);
  TIntfPtr<INRLDataSetSort> sorter = SupportsObject<INRLDataSetSort>(fTable.get());
  ASSERT_TRUE(sorter->SortByField(u"QTY", dssAscending));
  auto separatorAt = [&](const TSurface& APicture, int ACol) {
    const TRect r = grid.CellRect(ACol, 0);
    const nx_graphics::TPoint o = grid.ClientOrigin();
    return PixelAt(APicture, o.X + r.Right - 2, o.Y + (r.Top + r.Bottom) / 2) == kLine;
  };
  grid.Invalidate();
  TSurface picture = nx_widgets::RenderToSurface(grid);
  EXPECT_TRUE(separatorAt(picture, 1));   // NAME: sortable, not sorted
  EXPECT_FALSE(separatorAt(picture, 2));  // QTY: sorted
  EXPECT_TRUE(separatorAt(picture, 3));
  grid.SetSuppressTitleColumnsSeparators(true);
  grid.Invalidate();
  picture = nx_widgets::RenderToSurface(grid);
  EXPECT_FALSE(separatorAt(picture, 1));
  EXPECT_FALSE(separatorAt(picture, 3));
}

// The marker sits 3 pixels right of the caption, in the title cell shrunk by the lines and
// by one pixel, above the grid line; a title with a separator (not sorted) starts from the
// separator's span, 3 pixels in from the cell's top and bottom.
TEST_F(NxDBGridTest, SortMarkersSitRightOfTheCaptions) {
  auto& grid = Open({u"NAME", u"QTY"});
  grid.SetTitleButtons(true);
  TIntfPtr<INRLDataSetSort> sorter = SupportsObject<INRLDataSetSort>(fTable.get());
  ASSERT_TRUE(sorter->SortByField(u"QTY", dssAscending));
  grid.Invalidate();
  const TSurface picture = nx_widgets::RenderToSurface(grid);
  const nx_graphics::TPoint o = grid.ClientOrigin();
  const int shrink = (grid.HasDBOption(dgColLines) && grid.HasDBOption(dgRowLines)) ? 2 : 1;
  const TColor headerInk =
      nx_graphics::ColorToRGB(nx_widgets::StyleServices().GetStyleFontColor(nx_widgets::sfHeaderSectionTextNormal));
  struct TCase {
    int Col;
    bool Sorted;
  };
  for (const TCase c : {TCase{1, false}, TCase{2, true}}) {
    SCOPED_TRACE(c.Col);
    const TRect cell = grid.CellRect(c.Col, 0);
    ASSERT_EQ(grid.TitleTexts.count(c.Col), 1u);
    const TRect caption = grid.TitleTexts[c.Col];
    ASSERT_LT(caption.Right, cell.Right - 20);  // the caption's own width, not the cell's
    const int left = caption.Right + 3 + shrink;
    const int top = (c.Sorted ? cell.Top : cell.Top + 3) + shrink;
    const int bottom = (c.Sorted ? cell.Bottom + 1 : cell.Bottom - 3) - shrink - grid.GridLineWidth();
    const int y = top + (bottom - top - 7) / 2;
    auto at = [&](int dx, int dy) { return PixelAt(picture, o.X + left + dx, o.Y + y + dy); };
    if (c.Sorted) {  // ascending: the triangle pointing up
      EXPECT_EQ(at(3, 1), kSortFont);
      EXPECT_EQ(at(0, 4), kSortFont);
      EXPECT_EQ(at(6, 4), kSortFont);
      EXPECT_NE(at(-1, 4), kSortFont);
      EXPECT_NE(at(3, 5), kSortFont);
    } else {  // sortable, not sorted: the square outline
      EXPECT_EQ(at(0, 0), headerInk);
      EXPECT_EQ(at(6, 0), headerInk);
      EXPECT_EQ(at(0, 6), headerInk);
      EXPECT_EQ(at(6, 6), headerInk);
      EXPECT_NE(at(3, 3), headerInk);
      EXPECT_NE(at(3, -1), headerInk);
      EXPECT_NE(at(3, 7), headerInk);
    }
  }
}

TEST_F(NxDBGridTest, TitleCellsAskTheirMarkerFromTheSorter) {
  auto& grid = Open({u"NAME", u"QTY", u""});
  grid.SetTitleButtons(true);
  TIntfPtr<INRLDataSetSort> sorter = SupportsObject<INRLDataSetSort>(fTable.get());
  ASSERT_TRUE(sorter->SortByField(u"NAME", dssDescending));
  struct TCase {
    int Col;
    TGridDrawState State;
    bool Shown;
    TSortMarker Marker;
    TNxSortState SortState;
  };
  const TCase cases[] = {
      {1, gdFixed, true, TSortMarker::smDown, sstNxDown},   // sorted descending
      {2, gdFixed, true, TSortMarker::smNone, sstNxNone},   // sortable, not sorted
      {3, gdFixed, false, TSortMarker::smNA, sstNxNone},    // no field: nothing to sort
      {1, 0, false, TSortMarker::smNA, sstNxNone},          // not a title cell
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Col);
    bool shown = !c.Shown;
    TNxSortState state = 0;
    TSortMarker marker = TSortMarker::smUp;
    TGridDrawState drawState = c.State;
    TColumn* column = grid.Columns().Items(c.Col - 1);
    grid.NxCell().GetSortProperties(column, false, shown, state, marker, column->Field(), drawState, c.Col,
                                    (c.State & gdFixed) ? 0 : 1);
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(marker, c.Marker);
    EXPECT_EQ(state, c.SortState);
    EXPECT_EQ((drawState & gdSortMarker) != 0, c.Shown);
  }
  // Title buttons off: no marker at all.
  grid.SetTitleButtons(false);
  bool shown = true;
  TNxSortState state = 0;
  TSortMarker marker = TSortMarker::smUp;
  TGridDrawState drawState = gdFixed;
  grid.NxCell().GetSortProperties(grid.Columns().Items(0), false, shown, state, marker, nullptr, drawState, 1, 0);
  EXPECT_FALSE(shown);
  EXPECT_EQ(marker, TSortMarker::smNA);
}

// The marker of a title cell at the edges of the rule: the indicator's title, sorting switched
// off and a cell without a column show none.
TEST_F(NxDBGridTest, SortMarkerAtTheEdgesOfTheTitleRow) {
  auto& grid = Open({u"NAME", u"QTY", u""});
  grid.SetTitleButtons(true);
  ASSERT_TRUE(SupportsObject<INRLDataSetSort>(fTable.get())->SortByField(u"NAME", dssAscending));
  TColumn* name = grid.Columns().Items(0);
  struct TCase {
    const char* Label;
    TColumn* Column;
    int Col;
    bool DisableSorting;
    bool Shown;
    TSortMarker Marker;
    TNxSortState SortState;
  };
  const TCase cases[] = {
      {"sorted ascending", name, 1, false, true, TSortMarker::smUp, sstNxUp},
      {"the indicator's title", name, 0, false, false, TSortMarker::smNA, sstNxNone},
      {"sorting switched off", name, 1, true, false, TSortMarker::smNA, sstNxNone},
      {"no column", nullptr, 1, false, false, TSortMarker::smNA, sstNxNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    grid.SetOptions(c.DisableSorting ? grid.Options() | DBGridOpt(dgDisableSorting)
                                     : grid.Options() & ~DBGridOpt(dgDisableSorting));
    bool shown = !c.Shown;
    TNxSortState state = 0;
    TSortMarker marker = TSortMarker::smDown;
    TGridDrawState drawState = gdFixed;
    grid.NxCell().GetSortProperties(c.Column, false, shown, state, marker, c.Column ? c.Column->Field() : nullptr,
                                    drawState, c.Col, 0);
    EXPECT_EQ(shown, c.Shown);
    EXPECT_EQ(marker, c.Marker);
    EXPECT_EQ(state, c.SortState);
    EXPECT_EQ((drawState & gdSortMarker) != 0, c.Shown);
  }
  grid.SetOptions(grid.Options() & ~DBGridOpt(dgDisableSorting));
}

// The indicator of each row: the current row by the dataset's state (0 browse, 1 edit,
// 2 insert); a selected row 3, the current selected row 4 while browsing; -1 otherwise.
TEST_F(NxDBGridTest, IndicatorKindsFollowTheStateAndTheSelection) {
  auto& grid = Open();
  grid.SetMultiSelect(true);
  fApp.ProcessMessages();
  auto kinds = [&] {
    std::vector<int> r;
    for (int row = 1; row <= 5; ++row) {
      int kind = 99;
      grid.GetIndicatorKind(row, grid.CellRect(0, row), kind);
      r.push_back(kind);
    }
    return r;
  };
  auto ctrlClick = [&](int ARow) {
    const TRect r = grid.CellRect(1, ARow);
    TUserInput::MouseDown(grid, r.Left + 5, r.Top + 3, TMouseButton::mbLeft, nx_widgets::ssCtrl);
    TUserInput::MouseUp(grid, r.Left + 5, r.Top + 3, TMouseButton::mbLeft, nx_widgets::ssCtrl);
    fApp.ProcessMessages();
  };
  EXPECT_EQ(kinds(), (std::vector<int>{0, -1, -1, -1, -1}));
  ctrlClick(2);
  ASSERT_EQ(fTable->RecNo(), 2);
  EXPECT_EQ(kinds(), (std::vector<int>{-1, 4, -1, -1, -1}));
  ctrlClick(4);
  EXPECT_EQ(kinds(), (std::vector<int>{-1, 3, -1, 4, -1}));
  fTable->Edit();
  EXPECT_EQ(kinds(), (std::vector<int>{-1, 3, -1, 1, -1}));
  fTable->Cancel();
  ctrlClick(4);  // the current row deselected
  EXPECT_EQ(kinds(), (std::vector<int>{-1, 3, -1, 0, -1}));
  // The active record is what it was before the question.
  EXPECT_EQ(fTable->RecNo(), 4);
}

// While the titles are painted the grid's own event is asked for the marker of every data
// column's title; not while sorting is switched off or without title buttons.
TEST_F(NxDBGridTest, TitlePaintingAsksTheEventForTheMarker) {
  auto& grid = Open();
  std::vector<String> asked;
  grid.OnGetBtnParams = [&](TObject*, TField* AField, TFont&, TColor&, TSortMarker& AMarker, bool) {
    asked.push_back(AField->FieldName());
    AMarker = TSortMarker::smUp;
  };
  struct TCase {
    bool TitleButtons, DisableSorting;
    std::vector<String> Asked;
  } cases[] = {{true, false, {u"NAME", u"QTY"}}, {true, true, {}}, {false, false, {}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.TitleButtons) + std::to_string(c.DisableSorting));
    grid.SetTitleButtons(c.TitleButtons);
    grid.SetOptions(c.DisableSorting ? grid.Options() | DBGridOpt(dgDisableSorting)
                                     : grid.Options() & ~DBGridOpt(dgDisableSorting));
    asked.clear();
    nx_widgets::RenderToSurface(grid);
    std::set<String> distinct(asked.begin(), asked.end());
    EXPECT_EQ(std::vector<String>(distinct.begin(), distinct.end()), c.Asked);
  }
  grid.OnGetBtnParams = nullptr;
}

// ---- the image column

class TNxDBGridTestImages {
 public:
  TNxDBGridTestImages() : List(std::make_unique<nx_graphics::TImageList>(16, 16)) {
    for (TColor c : {nx_graphics::clRed, nx_graphics::clLime, nx_graphics::clBlue}) {
      TSurface s(16, 16, nx_graphics::ColorToPixel(c));
      List->Add(s);
    }
  }
  std::unique_ptr<nx_graphics::TImageList> List;
};

TEST_F(NxDBGridTest, ImageColumnShowsTheImageOfTheFieldsNumber) {
  auto& grid = Open();
  TNxDBGridTestImages images;
  grid.SetImageFieldName(u"IMG");
  EXPECT_EQ(grid.ImageColumn(), nullptr);  // no list yet
  grid.SetImages(images.List.get());
  ASSERT_NE(grid.ImageColumn(), nullptr);
  EXPECT_EQ(grid.ImageColumn()->Index(), 0);
  EXPECT_EQ(grid.ImageColumn()->RealWidth(), 16 + 2);
  fApp.ProcessMessages();
  EXPECT_EQ(grid.FixedCols(), 2);  // the indicator and the image column
  grid.Invalidate();
  const TSurface picture = nx_widgets::RenderToSurface(grid);
  const nx_graphics::TPoint o = grid.ClientOrigin();
  // Rows: IMG 1, 2, 0, 9, 1 -> first image, second image, background, last image, first.
  const TColor expected[] = {nx_graphics::clRed, nx_graphics::clLime, TColor(-1), nx_graphics::clBlue,
                             nx_graphics::clRed};
  for (int row = 1; row <= 5; ++row) {
    SCOPED_TRACE(row);
    const TRect r = grid.CellRect(1, row);
    const TColor middle = PixelAt(picture, o.X + (r.Left + r.Right) / 2, o.Y + (r.Top + r.Bottom) / 2);
    if (expected[row - 1] == TColor(-1)) {
      // No image: the cell filled with the fixed colour, or the style's grid colour.
      ASSERT_FALSE(nx_widgets::TStyleManager::IsCustomStyleActive());
      EXPECT_EQ(middle, nx_graphics::ColorToRGB(nx_widgets::StyleServices().Enabled()
                                                    ? nx_widgets::StyleServices().GetStyleColor(nx_widgets::scGrid)
                                                    : grid.FixedColor()));
      EXPECT_NE(middle, nx_graphics::clRed);
      EXPECT_NE(middle, nx_graphics::clLime);
      EXPECT_NE(middle, nx_graphics::clBlue);
    } else {
      EXPECT_EQ(middle, expected[row - 1]);
    }
  }
  // The list emptied of its images elsewhere, then freed: the column goes.
  images.List.reset();
  EXPECT_EQ(grid.Images(), nullptr);
  EXPECT_EQ(grid.ImageColumn(), nullptr);
  EXPECT_EQ(grid.Columns().Count(), 2);
}

// Image numbers at the ends of the field's range: the smallest shows only the background,
// the largest the last image.
TEST_F(NxDBGridTest, ImageColumnWithExtremeImageNumbers) {
  fTable = NxDBGridTable({{u"Min", std::numeric_limits<int>::min()}, {u"Max", std::numeric_limits<int>::max()}});
  fSource.SetDataSet(fTable.get());
  auto& grid = Open();
  TNxDBGridTestImages images;
  grid.SetImageFieldName(u"IMG");
  grid.SetImages(images.List.get());
  fApp.ProcessMessages();
  grid.Invalidate();
  const TSurface picture = nx_widgets::RenderToSurface(grid);
  const nx_graphics::TPoint o = grid.ClientOrigin();
  auto middle = [&](int ARow) {
    const TRect r = grid.CellRect(1, ARow);
    return PixelAt(picture, o.X + (r.Left + r.Right) / 2, o.Y + (r.Top + r.Bottom) / 2);
  };
  for (TColor c : {nx_graphics::clRed, nx_graphics::clLime, nx_graphics::clBlue}) EXPECT_NE(middle(1), c);
  EXPECT_EQ(middle(2), nx_graphics::clBlue);
}

TEST_F(NxDBGridTest, ImageColumnWithoutItsFieldPaintsOnlyTheBackground) {
  auto& grid = Open();
  TNxDBGridTestImages images;
  grid.SetImages(images.List.get());
  grid.SetImageFieldName(u"MISSING");
  ASSERT_NE(grid.ImageColumn(), nullptr);
  grid.Invalidate();
  TSurface picture;
  ASSERT_NO_THROW(picture = nx_widgets::RenderToSurface(grid));
  const TRect r = grid.CellRect(1, 1);
  const nx_graphics::TPoint o = grid.ClientOrigin();
  EXPECT_NE(PixelAt(picture, o.X + (r.Left + r.Right) / 2, o.Y + (r.Top + r.Bottom) / 2), nx_graphics::clRed);
  // Images nil removes the column.
  grid.SetImages(nullptr);
  EXPECT_EQ(grid.ImageColumn(), nullptr);
  grid.SetImages(images.List.get());
  grid.SetImageFieldName(String());
  EXPECT_EQ(grid.ImageColumn(), nullptr);
  // Without row lines the column is as wide as an image.
  grid.SetOptions(grid.Options() & ~DBGridOpt(dgRowLines));
  grid.SetImageFieldName(u"IMG");
  ASSERT_NE(grid.ImageColumn(), nullptr);
  EXPECT_EQ(grid.ImageColumn()->RealWidth(), 16);
}

// ---- two-field cells and display texts

TEST_F(NxDBGridTest, TwoFieldCellDrawsBothFieldsRightAligned) {
  auto& grid = Open({u"$QTY$NAME", u"ID"}, 340, 220);
  grid.Columns().Items(0)->SetWidth(200);
  EXPECT_EQ(grid.ColumnAlignment(0), taRightJustify);
  EXPECT_EQ(grid.ColumnAlignment(1), grid.Columns().Items(1)->Alignment());
  fTable->FieldByName(u"NAME")->SetDisplayWidth(6);
  fTable->Last();
  grid.Invalidate();
  const TSurface picture = nx_widgets::RenderToSurface(grid);
  EXPECT_TRUE(MatchesGolden(picture, "nx_dbgrid_two_fields"));
}

// A second field as wide as the integers paints: its part takes the cell, nothing overflows.
TEST_F(NxDBGridTest, TwoFieldCellOfTheLargestDisplayWidthPaints) {
  auto& grid = Open({u"$QTY$NAME", u"ID"}, 340, 220);
  for (int width : {INT_MAX, INT_MAX / 2, 1 << 30}) {
    fTable->FieldByName(u"NAME")->SetDisplayWidth(width);
    grid.Invalidate();
    EXPECT_NO_THROW(nx_widgets::RenderToSurface(grid)) << width;
  }
}

// The names after "$" are split at the next "$", doubled "$" counting as one; a name the
// dataset does not have leaves the cell as the base drew it (blank).
TEST_F(NxDBGridTest, TwoFieldCellNamesAndMissingFields) {
  auto& grid = Open({u"$QTY$NAME", u"$$QTY$$NAME", u"$QTY$NOPE"}, 340, 220);
  fTable->FieldByName(u"NAME")->SetDisplayWidth(6);
  grid.Invalidate();
  const TSurface picture = nx_widgets::RenderToSurface(grid);
  const nx_graphics::TPoint o = grid.ClientOrigin();
  const TRect a = grid.CellRect(1, 2), b = grid.CellRect(2, 2), c = grid.CellRect(3, 2);
  ASSERT_EQ(a.Right - a.Left, b.Right - b.Left);
  int inkA = 0;
  for (int y = a.Top + 1; y < a.Bottom - 1; ++y)
    for (int x = 1; x < a.Right - a.Left - 1; ++x) {
      const TColor pa = PixelAt(picture, o.X + a.Left + x, o.Y + y);
      EXPECT_EQ(PixelAt(picture, o.X + b.Left + x, o.Y + y), pa) << x << "," << y;
      if (pa != PixelAt(picture, o.X + a.Left + 1, o.Y + a.Top + 1)) ++inkA;
      if (x < c.Right - c.Left - 1)
        EXPECT_EQ(PixelAt(picture, o.X + c.Left + x, o.Y + y), PixelAt(picture, o.X + c.Left + 1, o.Y + c.Top + 1))
            << x << "," << y;
    }
  EXPECT_GT(inkA, 0);
}

TEST_F(NxDBGridTest, DisplayTexts) {
  auto& grid = Open();
  TField* d = fTable->FieldByName(u"D");
  fTable->Edit();
  d->SetAsDateTime(0.0);  // the framework's null date
  fTable->Post();
  EXPECT_EQ(grid.GetFieldDisplayText(d), String());
  EXPECT_EQ(grid.GetFieldDisplayText(fTable->FieldByName(u"NAME")), u"Gama");
  EXPECT_EQ(grid.GetFieldDisplayText(fTable->FieldByName(u"QTY")), u"7");
}

// A field the user may not see shows stars and never opens the editor, by F2 or by typing.
TEST_F(NxDBGridTest, HiddenFieldsShowStarsAndOpenNoEditor) {
  TOwnedPtr<TProtectedDataSet> data(NxCreate<TProtectedDataSet>(nullptr));
  data->FieldDefs().Add(u"NAME", ftWideString, 20);
  data->FieldDefs().Add(u"NOTE", ftWideString, 20);
  data->Open();
  data->AppendRecord({Variant(String(u"Alfa")), Variant(String(u"tajné"))});
  data->First();
  fSource.SetDataSet(data.get());
  auto& grid = Open({u"NAME", u"NOTE"});
  grid.SetOptions((grid.Options() & ~DBGridOpt(dgRowSelect)) | DBGridOpt(dgEditing));
  EXPECT_EQ(grid.GetFieldDisplayText(data->FieldByName(u"NOTE")), u"*****");
  EXPECT_EQ(grid.GetFieldDisplayText(data->FieldByName(u"NAME")), u"Alfa");
  auto editorShown = [&] { return grid.InplaceEditor() && grid.InplaceEditor()->Visible(); };
  auto clickCell = [&](int ACol) {
    const TRect r = grid.CellRect(ACol, 1);
    TUserInput::Click(grid, r.Left + 5, r.Top + 3);
    fApp.ProcessMessages();
  };
  clickCell(1);
  TUserInput::PressKey(VK_F2);
  fApp.ProcessMessages();
  EXPECT_TRUE(editorShown());
  TUserInput::PressKey(VK_ESCAPE);
  fApp.ProcessMessages();
  clickCell(2);
  ASSERT_EQ(grid.SelectedIndex(), 1);
  TUserInput::PressKey(VK_F2);
  fApp.ProcessMessages();
  EXPECT_FALSE(editorShown());
  TUserInput::TypeText(u"x");
  fApp.ProcessMessages();
  EXPECT_FALSE(editorShown());
  EXPECT_EQ(data->FieldByName(u"NOTE")->AsString(), u"tajné");
  EXPECT_EQ(data->State(), dsBrowse);
  grid.SetDataSource(nullptr);
  fSource.SetDataSet(fTable.get());
}

// ---- columns

TEST_F(NxDBGridTest, ColumnOperationsByFieldName) {
  auto& grid = Open({u"NAME", u"QTY", u"ID"});
  EXPECT_EQ(grid.GetColumnByFieldName(u"qty"), grid.Columns().Items(1));
  try {
    grid.GetColumnByFieldName(u"NONE");
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& E) {
    EXPECT_NE(String(E.Message()).find(u"Column NONE not found in grid grdTest"), String::npos);
  }
  // Case-sensitive: "id" and "qty" name no column, "ID" does.
  grid.DeleteColumnsByFieldNames({u"id", u"qty"});
  ASSERT_EQ(grid.Columns().Count(), 3);
  grid.DeleteColumnsByFieldNames({u"ID", u"qty"});
  ASSERT_EQ(grid.Columns().Count(), 2);
  EXPECT_EQ(grid.Columns().Items(0)->FieldName(), u"NAME");
  EXPECT_EQ(grid.Columns().Items(1)->FieldName(), u"QTY");
  grid.HideColumnsByFieldNames({u"qty"});
  EXPECT_TRUE(grid.Columns().Items(1)->Visible());
  grid.HideColumnsByFieldNames({u"QTY"});
  EXPECT_FALSE(grid.Columns().Items(1)->Visible());
  // An extender's field name counts as well, case-sensitively.
  grid.Columns().GetColumn(0)->ColExtender().SetFieldName(u"EXT");
  grid.HideColumnsByFieldNames({u"ext"});
  EXPECT_TRUE(grid.Columns().Items(0)->Visible());
  grid.HideColumnsByFieldNames({u"EXT"});
  EXPECT_FALSE(grid.Columns().Items(0)->Visible());
  grid.Columns().Add()->SetFieldName(u"ID");
  grid.Columns().GetColumn(2)->ColExtender().SetFieldName(u"LINK");
  grid.DeleteColumnsByFieldNames({u"link"});
  ASSERT_EQ(grid.Columns().Count(), 3);
  grid.DeleteColumnsByFieldNames({u"LINK"});
  ASSERT_EQ(grid.Columns().Count(), 2);
  EXPECT_EQ(grid.Columns().Items(1)->FieldName(), u"QTY");
  // Case ignored.
  grid.DeleteColumnByFieldName(u"qty");
  EXPECT_EQ(grid.Columns().Count(), 1);
  grid.Columns().Add()->SetFieldName(u"ID");
  grid.DropColumn(u"name");
  ASSERT_EQ(grid.Columns().Count(), 1);
  EXPECT_EQ(grid.Columns().Items(0)->FieldName(), u"ID");
  grid.DropColumn(u"name");  // no such column: nothing happens
  EXPECT_EQ(grid.Columns().Count(), 1);
  // Dropping compares as the locale does: letters outside ASCII match ignoring case too.
  grid.Columns().Add()->SetFieldName(u"ŽIADOSŤ");
  grid.DropColumn(u"žiadosť");
  ASSERT_EQ(grid.Columns().Count(), 1);
  EXPECT_EQ(grid.Columns().Items(0)->FieldName(), u"ID");
}

TEST_F(NxDBGridTest, ColumnDefinitionChangesAreReportedOutsideTheBracket) {
  auto& grid = Open();
  int changes = 0;
  grid.OnChangeColumnsDefinition = [&](TObject*) { ++changes; };
  grid.Columns().Items(0)->SetWidth(120);
  fApp.ProcessMessages();
  const int afterWidth = changes;
  EXPECT_GT(afterWidth, 0);
  grid.DisableCheckColumnsDefinition();
  grid.Columns().Items(0)->SetWidth(130);
  fApp.ProcessMessages();
  EXPECT_EQ(changes, afterWidth);
  grid.EnableCheckColumnsDefinition();
  EXPECT_THROW(grid.EnableCheckColumnsDefinition(), EAssertionFailed);
  EXPECT_TRUE(grid.CanVisibleColumn(nullptr));
  grid.OnCanVisibleColumn = [](TColumn*) { return false; };
  EXPECT_FALSE(grid.CanVisibleColumn(grid.Columns().Items(0)));
}

// ---- title-click sorting

TEST_F(NxDBGridTest, TitleClicksSortAscendingThenDescending) {
  auto& grid = Open();
  grid.SetTitleButtons(true);
  int clicks = 0;
  grid.OnTitleClick = [&](TColumn*) { ++clicks; };
  ClickTitle(1);
  EXPECT_EQ(Names(), (std::vector<String>{u"Alfa", u"Beta", u"Delta", u"Epsilon", u"Gama"}));
  ClickTitle(1);
  EXPECT_EQ(Names(), (std::vector<String>{u"Gama", u"Epsilon", u"Delta", u"Beta", u"Alfa"}));
  EXPECT_EQ(clicks, 2);
  // The marker follows.
  TFont font;
  TColor back = 0;
  TSortMarker marker = TSortMarker::smNA;
  grid.GetBtnParams(grid.Columns().Items(0), font, back, marker, false);
  EXPECT_EQ(marker, TSortMarker::smDown);
  marker = TSortMarker::smNA;
  grid.GetBtnParams(grid.Columns().Items(1), font, back, marker, false);
  EXPECT_EQ(marker, TSortMarker::smNone);
}

// A title click posts an edited record first; a press on one title released on another, or
// sorting switched off, only reports the click.
TEST_F(NxDBGridTest, TitleClicksThatPostOrOnlyReport) {
  auto& grid = Open();
  grid.SetTitleButtons(true);
  std::vector<TColumn*> clicked;
  grid.OnTitleClick = [&](TColumn* AColumn) { clicked.push_back(AColumn); };
  const std::vector<String> before = Names();
  // Pressed on NAME, released on QTY.
  const TRect name = grid.CellRect(1, 0), qty = grid.CellRect(2, 0);
  TUserInput::MouseDown(grid, name.Left + 5, name.Top + 5);
  TUserInput::MouseMove(grid, qty.Left + 5, qty.Top + 5);
  TUserInput::MouseUp(grid, qty.Left + 5, qty.Top + 5);
  fApp.ProcessMessages();
  EXPECT_EQ(Names(), before);
  // Sorting switched off.
  grid.SetOptions(grid.Options() | DBGridOpt(dgDisableSorting));
  fApp.AdvanceClock(1000);
  ClickTitle(1);
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(clicked.size(), 2u);
  if (clicked.size() == 2u) EXPECT_EQ(clicked[1], grid.Columns().Items(0));
  // An edited record is posted, then sorted with the others.
  grid.SetOptions(grid.Options() & ~DBGridOpt(dgDisableSorting));
  fTable->First();
  fTable->Edit();
  fTable->FieldByName(u"NAME")->SetAsString(u"Zeta");
  fApp.AdvanceClock(1000);
  ClickTitle(1);
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(Names(), (std::vector<String>{u"Alfa", u"Beta", u"Delta", u"Epsilon", u"Zeta"}));
  EXPECT_EQ(clicked.size(), 3u);
}

TEST_F(NxDBGridTest, TitleWithoutSortableFieldDoesNothing) {
  auto& grid = Open({u"NAME", u""});
  int clicks = 0;
  grid.OnTitleClick = [&](TColumn*) { ++clicks; };
  const std::vector<String> before = Names();
  ClickTitle(2);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(Names(), before);
}

TEST_F(NxDBGridTest, RefusedSortShowsTheInformationBox) {
  auto& grid = Open();
  String seen;
  int boxes = 0;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    if (auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm)) {
      ++boxes;
      seen = box->Text() + u"|" + box->MessageLabel()->Caption();
      box->SetModalResult(mrOk);
    }
  });
  grid.Columns().Items(0)->Title().SetCaption(u"Názov");
  ClickTitle(1);
  EXPECT_EQ(boxes, 0);
  fTable->Refuse = true;
  ClickTitle(1);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(seen, u"Informačný oznam|Za \"Názov\" nie je momentálne triediť.");
  EXPECT_EQ(grid.PaintCounter(), 0);
}

TEST_F(NxDBGridTest, TitleClickMessageSortsTheColumnOfItsIndex) {
  auto& grid = Open();
  grid.Perform(NXM_DBGRIDTITLECLICK, 0, 0);
  EXPECT_EQ(Names().front(), u"Alfa");
  EXPECT_EQ(grid.CurrentGridCol(), grid.Columns().Items(0));
  EXPECT_EQ(grid.SelectedIndex(), 0);
}

// A right click on a title opens the title menu of that column (title buttons on, no shift
// key); a right click elsewhere, with Shift or without title buttons does not.
TEST_F(NxDBGridTest, RightClickOnATitleOpensTheTitleMenuOfItsColumn) {
  auto& grid = Open();
  std::vector<TColumn*> shown;
  grid.AfterRebuildTitleMenu = [&](TNxPopupMenu*, TColumn* AColumn) { shown.push_back(AColumn); };
  auto rightClick = [&](int ACol, int ARow, TShiftState AShift = 0) {
    fApp.AdvanceClock(1000);
    const TRect r = grid.CellRect(ACol, ARow);
    TUserInput::MouseDown(grid, r.Left + 5, r.Top + 5, TMouseButton::mbRight, AShift);
    TUserInput::MouseUp(grid, r.Left + 5, r.Top + 5, TMouseButton::mbRight, AShift);
    fApp.ProcessMessages();
  };
  rightClick(2, 0);
  EXPECT_TRUE(shown.empty()) << "title buttons off";
  grid.SetTitleButtons(true);
  rightClick(2, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], grid.Columns().Items(1));
  rightClick(2, 0, nx_widgets::ssShift);
  rightClick(2, 2);
  EXPECT_EQ(shown.size(), 1u);
  rightClick(0, 0);  // the indicator's title: the menu without a column
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], nullptr);
  grid.AfterRebuildTitleMenu = nullptr;
}

// With row select Left and Right scroll the columns, a column or (with Ctrl) a page; a key that
// cannot scroll any further goes on to the base grid, which moves the row.
TEST_F(NxDBGridTest, LeftAndRightScrollTheColumnsUntilTheyCannot) {
  auto& grid = Open({u"ID", u"NAME", u"IMG", u"QTY", u"D"});
  ASSERT_TRUE(grid.HasDBOption(dgRowSelect));
  fTable->First();
  auto id = [&] { return fTable->FieldByName(u"ID")->AsInteger(); };
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(grid.LeftCol(), 2);
  EXPECT_EQ(id(), 1);
  TUserInput::PressKey(VK_LEFT);
  EXPECT_EQ(grid.LeftCol(), 1);
  TUserInput::PressKey(VK_RIGHT, nx_widgets::ssCtrl);
  const int last = grid.LeftCol();
  EXPECT_GT(last, 2) << "a page";
  EXPECT_EQ(id(), 1);
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(grid.LeftCol(), last);
  EXPECT_EQ(id(), 2) << "no more columns: the next row";
  TUserInput::PressKey(VK_LEFT, nx_widgets::ssCtrl);
  EXPECT_EQ(grid.LeftCol(), 1);
  EXPECT_EQ(id(), 2);
}

// Down on the last record appends one when the grid edits; Up leaves the untouched record.
TEST_F(NxDBGridTest, DownOnTheLastRecordAppendsOnlyWhenTheGridEdits) {
  auto& grid = Open();
  fTable->Last();
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fTable->State(), dsBrowse) << "row select: no editing";
  grid.SetOptions((grid.Options() & ~DBGridOpt(dgRowSelect)) | DBGridOpt(dgEditing));
  grid.SetReadOnly(true);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fTable->State(), dsBrowse) << "read only";
  grid.SetReadOnly(false);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fTable->State(), dsInsert);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fTable->State(), dsInsert) << "Down on the untouched record does nothing";
  TUserInput::PressKey(VK_UP);
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(fTable->RecordCount(), 5);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 5);
}

// ---- the title menu

class TNxDBGridTestLayout : public TNxDummyGridColumnsManager::TNxDummyGridLayout {
 public:
  TNxDBGridTestLayout(String AName, bool AGlobal, bool ADefault) : fName(AName), fGlobal(AGlobal), fDefault(ADefault) {}
  String GetName() override { return fName; }
  bool GetGlobal() override { return fGlobal; }
  bool GetIsDefault() override { return fDefault; }
  void Use() override { ++Uses; }
  int Uses = 0;

 private:
  String fName;
  bool fGlobal, fDefault;
};

class TNxDBGridTestLayouts : public TNxDummyGridColumnsManager::TNxDummyGridLayouts {
 public:
  std::vector<TIntfPtr<TNxDBGridTestLayout>> Items;
  Integer GetCount() override { return static_cast<Integer>(Items.size()); }
  TIntfPtr<INxGridLayout> GetItem(Integer AIndex) override { return TIntfPtr<INxGridLayout>(Items[AIndex].get()); }
  Integer IndexOf(const String& AName, bool AGlobal) override {
    for (size_t i = 0; i < Items.size(); ++i)
      if (Items[i]->GetName() == AName && Items[i]->GetGlobal() == AGlobal) return static_cast<Integer>(i);
    return -1;
  }
};

class TNxDBGridTestManager : public TNxDummyGridColumnsManager {
 public:
  TIntfPtr<TNxDBGridTestLayouts> Layouts{NxCreate<TNxDBGridTestLayouts>()};
  TIntfPtr<INxGridLayout> Active;
  bool GetSupportsEdit() override { return true; }
  bool IsDummy() override { return false; }
  TIntfPtr<INxGridLayouts> GetLayouts() override { return TIntfPtr<INxGridLayouts>(Layouts.get()); }
  TIntfPtr<INxGridLayout> GetActiveLayout() override { return Active; }
  TIntfPtr<INxGridLayout> GetCloseLayout() override { return nullptr; }
  TIntfPtr<INxGridLayout> GetFactoryLayout() override { return nullptr; }
  TIntfPtr<INxGridLayout> GetUnsavedColumnsLayout() override { return nullptr; }
};

// The captions (and tags of layout items) of the menu, sub-items in brackets.
String NxDBGridMenuText(nx_widgets::TMenuItem* AItem) {
  String r;
  for (int i = 0; i < AItem->Count(); ++i) {
    nx_widgets::TMenuItem* item = AItem->Items(i);
    if (!r.empty()) r += u"|";
    r += item->Caption();
    if (item->Tag() != 0) r += Format(u"#%d", {static_cast<int>(item->Tag())});
    if (item->Checked()) r += u"*";
    if (item->Count() > 0) r += u"[" + NxDBGridMenuText(item) + u"]";
  }
  return r;
}

// The user's steps while a menu is open, one per idle turn of the menu.
void PlayMenuSteps(std::deque<std::function<void()>> ASteps) {
  auto steps = std::make_shared<std::deque<std::function<void()>>>(std::move(ASteps));
  nx_widgets::SetMenuSessionHook([steps](nx_widgets::TMenuSession&) {
    if (steps->empty()) return false;
    auto step = std::move(steps->front());
    steps->pop_front();
    step();
    return true;
  });
}

void PressKeys(std::initializer_list<Word> AKeys) {
  for (Word key : AKeys) TUserInput::PressKey(key);
}

// A right click on the title of raw column ACol, with ASteps played in the title menu.
void ChooseFromTitleMenu(TApplication& AApp, TNxDBGrid& AGrid, int ACol, std::deque<std::function<void()>> ASteps) {
  PlayMenuSteps(std::move(ASteps));
  AApp.AdvanceClock(1000);
  const TRect r = AGrid.CellRect(ACol, 0);
  TUserInput::MouseDown(AGrid, r.Left + 5, r.Top + 5, TMouseButton::mbRight, 0);
  TUserInput::MouseUp(AGrid, r.Left + 5, r.Top + 5, TMouseButton::mbRight, 0);
  AApp.ProcessMessages();
  nx_widgets::SetMenuSessionHook(nullptr);
}

TEST_F(NxDBGridTest, TitleMenuItems) {
  auto& grid = Open();
  auto& menu = grid.TitleMenu();
  // The null manager: the separator and the sort items only.
  menu.SetCurrentCol(grid.Columns().GetColumn(0));
  menu.RebuildMenus(false);
  EXPECT_EQ(NxDBGridMenuText(menu.Items()),
            u"-|Triediť vzostupne|Triediť zostupne|-|Nastaviť triedenie");
  grid.SetShowMemorySortingMenu(false);
  menu.RebuildMenus(false);
  EXPECT_EQ(NxDBGridMenuText(menu.Items()), u"-|Triediť vzostupne|Triediť zostupne");
  // The indicator column: nothing to hide or sort.
  menu.RebuildMenus(true);
  EXPECT_EQ(NxDBGridMenuText(menu.Items()), u"-");
  // A manager with layouts: the first private, the second global and default and active.
  TIntfPtr<TNxDBGridTestManager> manager(NxCreate<TNxDBGridTestManager>());
  manager->Layouts->Items.push_back(TIntfPtr<TNxDBGridTestLayout>(NxCreate<TNxDBGridTestLayout>(u"Moja", false, false)));
  manager->Layouts->Items.push_back(TIntfPtr<TNxDBGridTestLayout>(NxCreate<TNxDBGridTestLayout>(u"Firma", true, true)));
  manager->Active = TIntfPtr<INxGridLayout>(manager->Layouts->Items[1].get());
  grid.Manager = TIntfPtr<INxGridManager>(static_cast<INxGridManager*>(manager.get()));
  menu.RebuildMenus(false);
  EXPECT_EQ(NxDBGridMenuText(menu.Items()),
            u"Skryť tento stĺpec|Zobrazenie stĺpcov[Moja ..|Firma (globálna) (východiskové) ..#1*|-|Editor stĺpcov]|-|"
            u"Triediť vzostupne|Triediť zostupne");
  menu.RebuildMenus(true);
  EXPECT_EQ(NxDBGridMenuText(menu.Items()),
            u"Zobrazenie stĺpcov[Moja ..|Firma (globálna) (východiskové) ..#1*|-|Editor stĺpcov]|-");
  // The user chooses the global default layout from the column views of NAME's title.
  grid.SetTitleButtons(true);
  ChooseFromTitleMenu(fApp, grid, 1, {[] { PressKeys({VK_DOWN, VK_DOWN}); }, [] { PressKeys({VK_RIGHT}); },
                                      [] { PressKeys({VK_DOWN, VK_RETURN}); }});
  EXPECT_EQ(manager->Layouts->Items[1]->Uses, 1);
  EXPECT_EQ(manager->Layouts->Items[0]->Uses, 0);
  // The column views copied into another menu.
  nx_widgets::TMenuItem other(nullptr);
  other.Add(new nx_widgets::TMenuItem(nullptr));
  grid.AddTitleMenuColumnItems(&other);
  EXPECT_EQ(NxDBGridMenuText(&other), u"Moja ..|Firma (globálna) (východiskové) ..*|-|Editor stĺpcov");
  grid.AddTitleMenuColumnItems(nullptr);
  // A copy in a menu of the host chooses its layout as the original would.
  auto* host = new TNxPopupMenu(&fForm);
  grid.AddTitleMenuColumnItems(host->Items());
  PlayMenuSteps({[] { PressKeys({VK_DOWN, VK_RETURN}); }});
  host->Popup(10, 10);
  fApp.ProcessMessages();
  nx_widgets::SetMenuSessionHook(nullptr);
  EXPECT_EQ(manager->Layouts->Items[0]->Uses, 1);
  // The user hides NAME; with one visible column left the hide item goes.
  ChooseFromTitleMenu(fApp, grid, 1, {[] { PressKeys({VK_DOWN, VK_RETURN}); }});
  EXPECT_FALSE(grid.Columns().Items(0)->Visible());
  menu.SetCurrentCol(grid.Columns().GetColumn(1));
  menu.RebuildMenus(false);
  EXPECT_EQ(menu.Items()->Items(0)->Caption(), u"Zobrazenie stĺpcov");
  // The user sorts descending by QTY from its title.
  ChooseFromTitleMenu(fApp, grid, 2, {[] { PressKeys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}); }});
  fTable->First();
  EXPECT_EQ(fTable->FieldByName(u"QTY")->AsInteger(), 35);
  grid.Manager = nullptr;
}

// The user right-clicks a column title and chooses a saved layout from the column views: the
// layout of the chosen item is used, whatever its name holds (the global or default mark, an
// ampersand), never another layout of a similar name.
// The order dialog of the in-memory table, as the object-creation service makes it: it keeps
// what it was given and answers the order it was told.
class TNxDBGridOrderDialog : public TInterfaced<TInterfacedObject, INxOrderByDialogService> {
 public:
  static inline String Given, AllGiven, Answer;
  static inline bool GivenDescending = false, AnswerDescending = false;
  static inline nx_widgets::TWinControl* Parent = nullptr;
  bool Execute(const TIntfPtr<INxDynamicSQL>&, nx_widgets::TCustomForm*, nx_widgets::TWinControl*, TStrings*,
               const String&) override {
    return false;
  }
  bool Execute(const TIntfPtr<INxDatasetProvider>&, const TIntfPtr<INxObjectSpace>&, nx_widgets::TCustomForm*,
               nx_widgets::TWinControl*, TStrings*, const String&) override {
    return false;
  }
  bool ExecuteMemoryDialog(const TIntfPtr<INxContext>&, String& ASortedColumns, bool& ADescending,
                           TStringList* AllColumns, nx_widgets::TWinControl* WParent) override {
    Given = ASortedColumns;
    GivenDescending = ADescending;
    AllGiven = AllColumns->Text();
    Parent = WParent;
    ASortedColumns = Answer;
    ADescending = AnswerDescending;
    return true;
  }
};

class TNxDBGridOrderFactory : public TInterfaced<TNxApplicationContextExtension, INxObjectFactory> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  void CreateByCLSID(TIntfPtr<IInterface>& AObject, const TGUID& ACLSID) override {
    AObject = ACLSID == kOrderByDialogCLSID
                  ? TIntfPtr<IInterface>(static_cast<INxOrderByDialogService*>(NxCreate<TNxDBGridOrderDialog>()))
                  : nullptr;
  }
};

// "Nastaviť triedenie" of an in-memory table, chosen with the keyboard in the title menu:
// the dialog gets the sortable columns as "field=caption" lines, the current order and the
// grid; the order it answers ("IMG; ;NAME", blank parts skipped, descending) is sorted by.
// Asked again, it is given that order back.
TEST_F(NxDBGridTest, TitleMenuOrdersTheMemoryTableThroughTheOrderDialog) {
  auto& grid = Open();
  grid.SetTitleButtons(true);
  grid.Columns().GetColumn(0)->Title().SetCaption(u"Názov");
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxObjectFactory::IID,
                               TIntfPtr<IInterface>(static_cast<INxObjectFactory*>(NxCreate<TNxDBGridOrderFactory>())));
  TNxDBGridOrderDialog::Given = TNxDBGridOrderDialog::AllGiven = u"-";
  TNxDBGridOrderDialog::Parent = nullptr;
  TNxDBGridOrderDialog::Answer = u"IMG; ;NAME";
  TNxDBGridOrderDialog::AnswerDescending = true;
  auto chooseOrder = [&] {
    ChooseFromTitleMenu(fApp, grid, 1, {[] { PressKeys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}); }});
  };
  chooseOrder();
  EXPECT_EQ(TNxDBGridOrderDialog::Given, u"");
  EXPECT_FALSE(TNxDBGridOrderDialog::GivenDescending);
  EXPECT_EQ(TNxDBGridOrderDialog::AllGiven, u"NAME=Názov\r\nQTY=QTY\r\n");
  EXPECT_EQ(TNxDBGridOrderDialog::Parent, &grid);
  EXPECT_EQ(Names(), (std::vector<String>{u"Beta", u"Alfa", u"Gama", u"Epsilon", u"Delta"}));
  chooseOrder();
  EXPECT_EQ(TNxDBGridOrderDialog::Given, u"IMG;NAME");
  EXPECT_TRUE(TNxDBGridOrderDialog::GivenDescending);
  internals->UnregisterExtension(INxObjectFactory::IID, false);
}

TEST_F(NxDBGridTest, TitleMenuUsesTheLayoutOfTheChosenItem) {
  auto& grid = Open();
  grid.SetTitleButtons(true);
  TIntfPtr<TNxDBGridTestManager> manager(NxCreate<TNxDBGridTestManager>());
  for (auto [name, global] : std::vector<std::pair<String, bool>>{
           {u"Moja (globálna)", false}, {u"Moja", true}, {u"Q&A", false}, {u"Zoznam (východiskové)", false}})
    manager->Layouts->Items.push_back(TIntfPtr<TNxDBGridTestLayout>(NxCreate<TNxDBGridTestLayout>(name, global, false)));
  grid.Manager = TIntfPtr<INxGridManager>(static_cast<INxGridManager*>(manager.get()));
  for (int chosen : {0, 1, 2, 3}) {
    SCOPED_TRACE(chosen);
    for (auto& layout : manager->Layouts->Items) layout->Uses = 0;
    // Down twice to the column views, Right into them, Down to the layout, Enter.
    ChooseFromTitleMenu(fApp, grid, 2,
                        {[] { PressKeys({VK_DOWN, VK_DOWN}); }, [] { PressKeys({VK_RIGHT}); },
                         [chosen] {
                           for (int i = 0; i < chosen; ++i) TUserInput::PressKey(VK_DOWN);
                           TUserInput::PressKey(VK_RETURN);
                         }});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->Layouts->Items[size_t(i)]->Uses, i == chosen ? 1 : 0) << i;
  }
  grid.Manager = nullptr;
}

// A manager with every kind of layout: saved ones, the close, unsaved-columns and factory
// layouts, and volatile ones.
class TNxDBGridFullManager : public TNxDBGridTestManager {
 public:
  TIntfPtr<TNxDBGridTestLayouts> Volatile{NxCreate<TNxDBGridTestLayouts>()};
  TIntfPtr<INxGridLayout> Close, Unsaved, Factory;
  TIntfPtr<INxGridLayouts> GetVolatileLayouts() override { return TIntfPtr<INxGridLayouts>(Volatile.get()); }
  TIntfPtr<INxGridLayout> GetCloseLayout() override { return Close; }
  TIntfPtr<INxGridLayout> GetFactoryLayout() override { return Factory; }
  TIntfPtr<INxGridLayout> GetUnsavedColumnsLayout() override { return Unsaved; }
};

// The column views in full: a layout is checked only where both its name and its scope match
// the active one, the fixed layouts carry the tag 255, the unsaved columns without columns
// cannot be chosen, a volatile layout is checked only against a private active layout; with
// column editing switched off only the close and factory layouts are left; a column without
// width does not count as a visible one.
TEST_F(NxDBGridTest, TitleMenuLayoutsInFull) {
  auto& grid = Open();
  auto& menu = grid.TitleMenu();
  grid.SetShowMemorySortingMenu(false);
  TIntfPtr<TNxDBGridFullManager> manager(NxCreate<TNxDBGridFullManager>());
  auto layout = [](const String& AName, bool AGlobal) {
    return TIntfPtr<TNxDBGridTestLayout>(NxCreate<TNxDBGridTestLayout>(AName, AGlobal, false));
  };
  manager->Layouts->Items = {layout(u"Moja", false), layout(u"Moja", true)};
  manager->Volatile->Items = {layout(u"Dočasné", false)};
  manager->Close = TIntfPtr<INxGridLayout>(layout(u"Zatvorené", false).get());
  manager->Unsaved = TIntfPtr<INxGridLayout>(layout(u"Neuložené", false).get());
  manager->Factory = TIntfPtr<INxGridLayout>(layout(u"Výrobné", false).get());
  grid.Manager = TIntfPtr<INxGridManager>(static_cast<INxGridManager*>(manager.get()));
  menu.SetCurrentCol(grid.Columns().GetColumn(0));
  const String sorting = u"|-|Triediť vzostupne|Triediť zostupne";
  struct TCase {
    TIntfPtr<INxGridLayout> active;
    const char16_t* views;
  } cases[] = {
      {TIntfPtr<INxGridLayout>(manager->Layouts->Items[1].get()),
       u"Moja ..|Moja (globálna) ..#1*|Zatvorené ..#255|Neuložené ..#255|Výrobné ..#255|-|Editor stĺpcov|-|Dočasné ..#255"},
      {TIntfPtr<INxGridLayout>(layout(u"Dočasné", false).get()),
       u"Moja ..|Moja (globálna) ..#1|Zatvorené ..#255|Neuložené ..#255|Výrobné ..#255|-|Editor stĺpcov|-|Dočasné ..#255*"},
      {TIntfPtr<INxGridLayout>(layout(u"Dočasné", true).get()),
       u"Moja ..|Moja (globálna) ..#1|Zatvorené ..#255|Neuložené ..#255|Výrobné ..#255|-|Editor stĺpcov|-|Dočasné ..#255"},
      {TIntfPtr<INxGridLayout>(layout(u"Zatvorené", false).get()),
       u"Moja ..|Moja (globálna) ..#1|Zatvorené ..#255*|Neuložené ..#255|Výrobné ..#255|-|Editor stĺpcov|-|Dočasné ..#255"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(String(c.views)));
    manager->Active = c.active;
    menu.RebuildMenus(false);
    EXPECT_EQ(NxDBGridMenuText(menu.Items()),
              u"Skryť tento stĺpec|Zobrazenie stĺpcov[" + String(c.views) + u"]" + sorting);
  }
  nx_widgets::TMenuItem* views = menu.Items()->Items(1);
  EXPECT_TRUE(views->Items(2)->Enabled());
  EXPECT_FALSE(views->Items(3)->Enabled());  // the unsaved columns: none
  // No column editing: the close and factory layouts at the top, then the sorting.
  grid.SetOptions(grid.Options() | DBGridOpt(dgDisableColumnEditing));
  manager->Active = nullptr;
  menu.RebuildMenus(false);
  EXPECT_EQ(NxDBGridMenuText(menu.Items()), u"Zatvorené ..#255|Výrobné ..#255" + sorting);
  grid.SetOptions(grid.Options() & ~DBGridOpt(dgDisableColumnEditing));
  // QTY without width: NAME is the only visible column and cannot be hidden.
  grid.Columns().GetColumn(1)->SetWidth(0);
  menu.RebuildMenus(false);
  EXPECT_EQ(menu.Items()->Items(0)->Caption(), u"Zobrazenie stĺpcov");
  grid.Manager = nullptr;
}

// Through the user's right clicks: the indicator's title offers the column views only; a
// layout that left the list while the menu was open does nothing when chosen.
TEST_F(NxDBGridTest, TitleMenuOfTheIndicatorAndALayoutGoneMeanwhile) {
  auto& grid = Open();
  grid.SetTitleButtons(true);
  TIntfPtr<TNxDBGridFullManager> manager(NxCreate<TNxDBGridFullManager>());
  manager->Layouts->Items = {TIntfPtr<TNxDBGridTestLayout>(NxCreate<TNxDBGridTestLayout>(u"Moja", false, false))};
  grid.Manager = TIntfPtr<INxGridManager>(static_cast<INxGridManager*>(manager.get()));
  String shown;
  grid.AfterRebuildTitleMenu = [&](TNxPopupMenu* AMenu, TColumn*) { shown = NxDBGridMenuText(AMenu->Items()); };
  ChooseFromTitleMenu(fApp, grid, 0, {[] { PressKeys({VK_ESCAPE}); }});
  EXPECT_EQ(shown, u"Zobrazenie stĺpcov[Moja ..|-|Editor stĺpcov]|-");
  TIntfPtr<TNxDBGridTestLayout> gone = manager->Layouts->Items[0];
  ChooseFromTitleMenu(fApp, grid, 1,
                      {[] { PressKeys({VK_DOWN, VK_DOWN}); }, [] { PressKeys({VK_RIGHT}); },
                       [&] {
                         manager->Layouts->Items.clear();
                         TUserInput::PressKey(VK_RETURN);
                       }});
  EXPECT_EQ(gone->Uses, 0);
  EXPECT_EQ(grid.TitleMenu().CurrentCol(), grid.Columns().GetColumn(0));
  grid.AfterRebuildTitleMenu = nullptr;
  grid.Manager = nullptr;
}

// A field asking for the focus moves the grid to its column only while the user has changed
// the row in the grid; otherwise the column the user is in stays.
TEST_F(NxDBGridTest, FieldFocusMovesTheColumnOnlyAfterTheUsersChange) {
  auto& grid = Open();
  grid.SetOptions((grid.Options() & ~DBGridOpt(dgRowSelect)) | DBGridOpt(dgEditing));
  grid.SetSelectedIndex(0);
  fTable->FieldByName(u"QTY")->FocusControl();
  EXPECT_EQ(grid.SelectedIndex(), 0);
  TUserInput::TypeText(u"X");
  fApp.ProcessMessages();
  ASSERT_EQ(fTable->State(), dsEdit);
  fTable->FieldByName(u"QTY")->FocusControl();
  EXPECT_EQ(grid.SelectedIndex(), 1);
  TUserInput::PressKey(VK_ESCAPE);
  TUserInput::PressKey(VK_ESCAPE);
}

// A user-defined column in the painted grid: its back colour fills its cells in the rows
// the user is not on, while the current row of the focused grid keeps the grid's own drawing.
TEST_F(NxDBGridTest, UserDefinedColumnColoursOnlyTheOtherRows) {
  const TColor yellow = nx_graphics::RGB(255, 255, 120);
  auto& grid = Open();
  auto* column = static_cast<TNxColumn*>(grid.Columns().GetColumn(1));
  TNxColExtender& x = column->ColExtender();
  x.SetActive(true);
  x.SetFieldName(u"QTY");
  x.SetIsBackColor(true);
  x.SetBackColor(static_cast<Integer>(yellow));
  ASSERT_TRUE(grid.Focused());
  const TSurface picture = nx_widgets::RenderToSurface(grid);
  auto corner = [&](int ARow) {
    const TRect r = grid.CellRect(2, ARow);
    return nx_graphics::PixelToColor(picture.Pixel(r.Left + 2, r.Top + 2));
  };
  EXPECT_NE(corner(1), yellow);
  EXPECT_EQ(corner(2), yellow);
  EXPECT_EQ(corner(3), yellow);
  // Another control holds the focus: the current row still keeps the grid's colours.
  auto* other = new TNxDBGrid(&fForm);
  other->SetParent(&fForm);
  other->SetBounds(0, 225, 50, 10);
  other->SetFocus();
  fApp.ProcessMessages();
  ASSERT_FALSE(grid.Focused());
  const TSurface unfocused = nx_widgets::RenderToSurface(grid);
  for (int row = 1; row <= 3; ++row) {
    const TRect r = grid.CellRect(2, row);
    EXPECT_EQ(nx_graphics::PixelToColor(unfocused.Pixel(r.Left + 2, r.Top + 2)) == yellow, row != 1) << row;
  }
}

// A percentage column without colours of its own takes the style's signal colours: green up
// to 100 %, red beyond; no bar at 0 %.
TEST_F(NxDBGridTest, PercentageColumnInTheStylesSignalColours) {
  const TColor green = nx_graphics::RGB(10, 170, 20), red = nx_graphics::RGB(210, 10, 10);
  fManager->Colors[u"acl_SignalColor_Green"] = green;
  fManager->Colors[u"acl_SignalColor_Red"] = red;
  auto& grid = Open();
  TNxColExtender& x = static_cast<TNxColumn*>(grid.Columns().GetColumn(1))->ColExtender();
  x.SetActive(true);
  x.SetFieldName(u"QTY");
  x.SetDisplayType(TNxUserDefColDisplayType::uddtPercent);
  x.SetDisplayPercent(false);
  const int quantities[] = {1, 2, 0};
  fTable->First();
  for (int q : quantities) {
    fTable->Edit();
    fTable->FieldByName(u"QTY")->SetAsInteger(q);
    fTable->Post();
    fTable->Next();
  }
  fTable->First();
  const TSurface picture = nx_widgets::RenderToSurface(grid);
  auto inside = [&](int ARow) {
    const TRect r = grid.CellRect(2, ARow);
    return nx_graphics::PixelToColor(picture.Pixel(r.Left + 3, r.Top + r.Height() / 2));
  };
  EXPECT_EQ(inside(1), green);  // 1: exactly 100 %
  EXPECT_EQ(inside(2), red);    // 2: 200 %
  EXPECT_NE(inside(3), green);  // 0
  EXPECT_NE(inside(3), red);
}

// ---- companions

TEST_F(NxDBGridTest, TypedStringListSortsByKeyType) {
  TNxDBGrid::TNxTypedStringList list;
  EXPECT_EQ(list.DataType(), ktString);
  for (const char16_t* s : {u"10", u"9", u"100"}) list.Add(s);
  list.SetDataType(ktInteger);
  list.Sort();
  EXPECT_EQ(list.CommaText(), u"9,10,100");
  list.SetDataType(ktString);
  list.Sort();
  EXPECT_EQ(list.CommaText(), u"10,100,9");
}

TEST_F(NxDBGridTest, UtilityImagesComeFromTheStripOfNineArrows) {
  const TSurface strip = NxDBGridSortArrowsStrip();
  EXPECT_EQ(strip.Width(), 144);
  EXPECT_EQ(strip.Height(), 16);
  nx_graphics::TImageList* images = CFxUtilityImages::Images();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->Count(), 9);
  EXPECT_EQ(images->Width(), 16);
  EXPECT_EQ(images->Height(), 16);
  CFxUtilityImages::ReloadImages();
  EXPECT_EQ(CFxUtilityImages::Images()->Count(), 9);
  // The background is transparent, the ink is the button text colour.
  const TSurface& up = images->Image(0);
  EXPECT_EQ(up.Pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(nx_graphics::PixelToColor(up.Pixel(7, 5)), nx_graphics::ColorToRGB(nx_graphics::clBtnText));
  // A change of the system colours has a grid draw them again.
  TProbeNxDBGrid& grid = Open();
  images->Clear();
  grid.Perform(CM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(CFxUtilityImages::Images()->Count(), 9);
}

// ---- services

TEST_F(NxDBGridTest, ServicesWithoutAnObjectSpace) {
  auto& grid = Open();
  auto manager = grid.ColumnsMgr();
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->IsDummy());
  EXPECT_EQ(grid.ColumnsMgr().get(), manager.get());  // kept
  EXPECT_EQ(grid.GetAppContext().get(), RootAppContext().get());
  // A memory dataset gets the field-list evaluator, made once.
  TNxRptEvaluator* evaluator = grid.Evaluator();
  EXPECT_NE(dynamic_cast<TNxFieldListEvaluator*>(evaluator), nullptr);
  EXPECT_EQ(grid.Evaluator(), evaluator);
  grid.CreateChannel();  // no object space: no channel
  EXPECT_TRUE(evaluator->ReportChannel().empty());
}

TEST_F(NxDBGridTest, GridIdentificationChangesOnlyWithAnotherGridID) {
  TNxDBGrid grid(nullptr);
  TNxGridIdentification id{};
  id.GridID = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  id.Name = u"first";
  grid.SetGridIdentification(id);
  EXPECT_EQ(grid.GridID(), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(grid.GridIDPacked().size(), 26u);
  TNxGridIdentification same = id;
  same.Name = u"second";
  grid.SetGridIdentification(same);
  EXPECT_EQ(String(grid.GridIdentification().Name), u"first");
}

TEST_F(NxDBGridTest, InformationPanelIsFedByTheGrid) {
  auto& grid = Open();
  auto* panel = new TNxInfoGridPanel(&fForm);
  panel->SetParent(&fForm);
  grid.SetMultiSelect(true);
  grid.SetInfoGridPanel(panel);
  EXPECT_TRUE(panel->MultiSelect());
  // The user moves two rows down and marks the row with a Ctrl+click.
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_DOWN);
  fApp.ProcessMessages();
  EXPECT_EQ(panel->AllCount(), 5);
  EXPECT_EQ(panel->Actual(), 3);
  EXPECT_FALSE(panel->OnIsPagingDataSet());
  EXPECT_EQ(panel->OnRecordCount(), 5);
  EXPECT_EQ(panel->OnRecordPosition(), 3);
  const TRect third = grid.CellRect(1, 3);
  auto ctrlClick = [&] {
    TUserInput::MouseDown(grid, third.Left + 4, third.Top + 4, TMouseButton::mbLeft, nx_widgets::ssCtrl);
    TUserInput::MouseUp(grid, third.Left + 4, third.Top + 4, TMouseButton::mbLeft, nx_widgets::ssCtrl);
    fApp.ProcessMessages();
  };
  ctrlClick();
  EXPECT_EQ(panel->SelectedCount(), 1);
  grid.SetSuppressSelectedCountRefresh(true);
  ctrlClick();
  ASSERT_EQ(grid.SelectedRows().Count(), 0);
  EXPECT_EQ(panel->SelectedCount(), 1);
  // A filtered table counts nothing; a closed one shows no counts.
  grid.SetSuppressSelectedCountRefresh(false);
  fTable->SetOnFilterRecord([](TDataSet*, bool& AAccept) { AAccept = true; });
  grid.Invalidate();
  EXPECT_TRUE(panel->Filtered());
  EXPECT_EQ(panel->AllCount(), 0);
  fTable->SetOnFilterRecord(nullptr);
  grid.Invalidate();
  EXPECT_FALSE(panel->Filtered());
  EXPECT_EQ(panel->AllCount(), 5);
  fTable->Close();
  grid.Invalidate();
  EXPECT_EQ(panel->AllCount(), 0);
  EXPECT_EQ(panel->Actual(), 0);
  EXPECT_EQ(panel->SelectedCount(), 0);
  // Freed elsewhere: the grid lets go of it.
  delete panel;
  EXPECT_EQ(grid.InfoGridPanel(), nullptr);
  grid.Invalidate();
}

TEST_F(NxDBGridTest, TitleHintsShowTheColumnsHintOrCaption) {
  auto& grid = Open();
  grid.Columns().GetColumn(0)->SetHint(u"Názov položky");
  grid.Columns().Items(1)->Title().SetCaption(u"Množstvo");
  auto move = [&](int ACol, int ARow) {
    const TRect r = grid.CellRect(ACol, ARow);
    TUserInput::MouseMove(grid, r.Left + 4, r.Top + 4);
  };
  move(1, 0);
  EXPECT_TRUE(grid.HintActive());
  EXPECT_EQ(grid.CurrentHint(), u"Názov položky");
  move(2, 0);
  EXPECT_EQ(grid.CurrentHint(), u"Množstvo");
  // Data cells: only with ShowCellHint, through the event.
  move(2, 2);
  EXPECT_FALSE(grid.HintActive());
  grid.SetShowCellHint(true);
  grid.OnShowCellHint = [](String& AText, int AX, int AY) { AText += Format(u" %d:%d", {AX, AY}); };
  move(2, 2);
  EXPECT_TRUE(grid.HintActive());
  EXPECT_EQ(grid.CurrentHint(), u"Množstvo 1:2");
}

TEST_F(NxDBGridTest, HintWindowShowsAfterThePauseAndGoesWithTheMouse) {
  auto& grid = Open();
  grid.Columns().GetColumn(0)->SetHint(u"Názov položky");
  auto move = [&](int ACol, int ARow, int ADX = 4) {
    const TRect r = grid.CellRect(ACol, ARow);
    TUserInput::MouseMove(grid, r.Left + ADX, r.Top + 4);
  };
  nx_widgets::THintController& hints = grid.HintController();
  move(1, 0);
  fApp.AdvanceClock(hints.HintPause() - 1);
  EXPECT_FALSE(hints.HintShown());
  // Moving within the same title does not start the pause again.
  move(1, 0, 30);
  fApp.AdvanceClock(1);
  ASSERT_TRUE(hints.HintShown());
  EXPECT_EQ(hints.Window()->HintText(), u"Názov položky");
  const TPoint below = nx_widgets::ClientToScreen(grid, TPoint{grid.CellRect(1, 0).Left + 4, grid.CellRect(1, 0).Top + 24});
  EXPECT_EQ(hints.Window()->Left(), below.X);
  EXPECT_EQ(hints.Window()->Top(), below.Y);
  // Another title: the shown hint goes, the next comes after the pause.
  move(2, 0);
  EXPECT_FALSE(hints.HintShown());
  fApp.AdvanceClock(hints.HintPause());
  ASSERT_TRUE(hints.HintShown());
  EXPECT_EQ(hints.Window()->HintText(), u"QTY");
  // A data row without cell hints cancels it; so does leaving the grid.
  move(2, 2);
  EXPECT_FALSE(hints.HintShown());
  move(1, 0);
  fApp.AdvanceClock(hints.HintPause());
  EXPECT_TRUE(hints.HintShown());
  ASSERT_GT(fForm.ClientWidth(), grid.Width() + 4);
  TUserInput::MouseMove(fForm, grid.Width() + 4, 10);  // off the grid
  EXPECT_FALSE(hints.HintShown());
  // With cell hints a data cell shows its column's text as the event makes it.
  grid.SetShowCellHint(true);
  grid.OnShowCellHint = [](String& AText, int, int AY) { AText += Format(u" (%d)", {AY}); };
  move(2, 3);
  fApp.AdvanceClock(hints.HintPause());
  ASSERT_TRUE(hints.HintShown());
  EXPECT_EQ(hints.Window()->HintText(), u"QTY (3)");
}

TEST_F(NxDBGridTest, ASequencedDatasetGetsTheVerticalBarWhenItsRowsDoNotFit) {
  auto& grid = Open({u"NAME", u"QTY"}, 340, 70);
  ASSERT_LT(grid.VisibleRowCount(), fTable->RecordCount());
  for (const TGridScrollBars bars : {TGridScrollBars::ssNone, TGridScrollBars::ssHorizontal}) {
    SCOPED_TRACE(static_cast<int>(bars));
    grid.SetScrollBars(bars);
    fApp.ProcessMessages();
    EXPECT_TRUE(grid.ScrollBarVerticalIsVisible());
  }
  // The form made taller, room for every row: no bar; shorter again: the bar is back.
  grid.SetBounds(0, 0, 340, 220);
  fApp.ProcessMessages();
  ASSERT_GE(grid.VisibleRowCount(), fTable->RecordCount());
  EXPECT_FALSE(grid.ScrollBarVerticalIsVisible());
  grid.SetBounds(0, 0, 340, 70);
  fApp.ProcessMessages();
  EXPECT_TRUE(grid.ScrollBarVerticalIsVisible());
  grid.SetBounds(0, 0, 340, 220);
  fApp.ProcessMessages();
  EXPECT_FALSE(grid.ScrollBarVerticalIsVisible());
  // More records than rows again: the bar comes with the data, and goes with it.
  for (int i = 0; i < 10; ++i)
    fTable->AppendRecord({Variant(100 + i), Variant(String(u"Nový")), Variant(0), Variant(1), Variant(45000.0)});
  fApp.ProcessMessages();
  EXPECT_TRUE(grid.ScrollBarVerticalIsVisible());
  while (fTable->RecordCount() > 5) {
    fTable->Last();
    fTable->Delete();
  }
  fApp.ProcessMessages();
  EXPECT_FALSE(grid.ScrollBarVerticalIsVisible());
}

// ---- pictures

TEST_F(NxDBGridTest, PictureWithMarkersImagesAndSelection) {
  auto& grid = Open({u"NAME", u"QTY", u"ID"});
  TNxDBGridTestImages images;
  grid.SetTitleButtons(true);
  grid.SetMultiSelect(true);
  grid.SetImages(images.List.get());
  grid.SetImageFieldName(u"IMG");
  ClickTitle(2);  // NAME, ascending
  fTable->Locate(u"NAME", Variant(String(u"Beta")));
  grid.SelectedRows().SetCurrentRowSelected(true);
  fTable->Locate(u"NAME", Variant(String(u"Delta")));
  grid.Invalidate();
  const TSurface picture = nx_widgets::RenderToSurface(fForm);
  EXPECT_TRUE(MatchesGolden(picture, "nx_dbgrid_plain"));
}

}  // namespace uNxDBGridTest
}  // namespace nvcl_test

// The same grid in the program's own look.
namespace nxdbgrid_own_style_test {

using namespace nx_nvcl;

class TNxDBGridOwnStyleManager : public TNxWexoStyleManagerACe {
 public:
  String GetStylesFolder() override { return Utf8ToString(NX_OWN_STYLES_DIR) + u"/"; }
};

class NxDBGridOwnStyle : public nvcl_test::NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxImageListACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
    internals->RegisterExtension(
        INxWexoStyleManagerACe::IID,
        TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(NxCreate<TNxDBGridOwnStyleManager>())));
    GetExtension<INxWexoStyleManagerACe>(RootAppContext())->SetWexoStyle();
    fBefore = GlobalAppContext();
    SetGlobalAppContext(RootAppContext());
  }
  void TearDown() override {
    SetGlobalAppContext(fBefore);
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
    internals->UnregisterExtension(INxImageListACe::IID, true);
    NvclTest::TearDown();
  }
  TIntfPtr<INxApplicationContext> fBefore;
};

TEST_F(NxDBGridOwnStyle, PictureWithMarkersImagesAndSelection) {
  auto table = nvcl_test::uNxDBGridTest::NxDBGridTable(
      {{u"Gama", 1}, {u"Alfa", 2}, {u"Delta", 0}, {u"Beta", 9}, {u"Epsilon", 1}});
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  nx_widgets::TForm form(nullptr);
  form.SetBounds(0, 0, 360, 240);
  nvcl_test::uNxDBGridTest::TNxDBGridTestImages images;
  auto* grid = new TNxDBGrid(&form);
  for (const char16_t* f : {u"NAME", u"QTY", u"ID"}) {
    TColumn* c = grid->Columns().Add();
    c->SetFieldName(f);
    c->SetWidth(100);
  }
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 340, 220);
  grid->SetDataSource(&source);
  grid->SetTitleButtons(true);
  grid->SetMultiSelect(true);
  grid->SetImages(images.List.get());
  grid->SetImageFieldName(u"IMG");
  form.ShowForm();
  grid->SetFocus();
  fApp.ProcessMessages();
  grid->Perform(NXM_DBGRIDTITLECLICK, 1, 0);  // NAME (after the image column), ascending
  table->Locate(u"NAME", Variant(String(u"Beta")));
  grid->SelectedRows().SetCurrentRowSelected(true);
  table->Locate(u"NAME", Variant(String(u"Delta")));
  grid->Invalidate();
  EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(form), "nx_dbgrid_own_style"));
  grid->SetDataSource(nullptr);
}

}  // namespace nxdbgrid_own_style_test

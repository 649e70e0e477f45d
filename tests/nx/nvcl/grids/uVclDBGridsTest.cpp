// The data grid over an in-memory table: rows from the link's buffer, row heights, scrolling
// that moves pixels, the vertical bar, options and the deferred layout.
#include "nx/nvcl/grids/iNxGridComponents.h"
#include "platform/graphics/TextRender.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"

#include <limits>

namespace dbgrid_test {
namespace base_test {

// Counts the data cells it paints, by data row.
class TCountingDBGrid : public TNVclDBGrid {
 public:
  using TNVclDBGrid::TNVclDBGrid;
  std::vector<int> PaintedRows;

 protected:
  void DrawColumnCell(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState) override {
    PaintedRows.push_back(Row());
    TNVclDBGrid::DrawColumnCell(ARect, ADataCol, AColumn, AState);
  }
};

class DBGridBaseTest : public DBGridTest {};

TEST_F(DBGridBaseTest, RowsAreTheBufferedRecords) {
  Open(50, 300, 200);
  const int lineHeight = nx_graphics::TFontEngine::Pinned().LineHeight(fGrid.Font());
  EXPECT_EQ(fGrid.DefaultRowHeight(), lineHeight + 7 + 1) << "\"Wg\" + the padding + the line";
  EXPECT_EQ(fGrid.GetRowHeights(0), lineHeight + 7 + 1) << "the title: + 1";
  const int visible = fGrid.VisibleRowCount();
  EXPECT_GT(visible, 3);
  EXPECT_LT(visible, 50);
  EXPECT_EQ(fGrid.DataLink().BufferCount(), visible);
  EXPECT_EQ(fGrid.RowCount(), 1 + visible);
  EXPECT_EQ(fGrid.FixedRows(), 1);
  EXPECT_EQ(fGrid.ColCount(), 3) << "indicator + ID + NAME";
  EXPECT_EQ(fGrid.GetColWidths(0), 17);
  EXPECT_EQ(fGrid.Options(), DefaultDBGridOptions);
  EXPECT_EQ(DefaultDBGridOptions, 0x6CFDu);
  // The current row follows the dataset.
  Table().MoveBy(2);
  EXPECT_EQ(fGrid.Row(), 3);
  // A smaller table: rows for its records only.
  Table().Close();
  EXPECT_FALSE(fGrid.DataLink().Active());
  EXPECT_EQ(fGrid.RowCount(), 2);
  Table().Open();  // the in-memory table comes back empty
  EXPECT_EQ(fGrid.RowCount(), 2);
  Table().AppendRecord({Variant(1), Variant(u"x")});
  Table().AppendRecord({Variant(2), Variant(u"y")});
  EXPECT_EQ(fGrid.RowCount(), 3);
  fGrid.SetVerticalRowPadding(1);
  EXPECT_EQ(fGrid.VerticalRowPadding(), 3);
  EXPECT_EQ(fGrid.DefaultRowHeight(), lineHeight + 3 + 1);
  // The largest padding is stored as given; the rows it makes stay inside the layout's range.
  fGrid.SetVerticalRowPadding(std::numeric_limits<int>::max());
  EXPECT_EQ(fGrid.VerticalRowPadding(), std::numeric_limits<int>::max());
  EXPECT_GT(fGrid.DefaultRowHeight(), 0);
  nx_widgets::RenderToSurface(fGrid);
  nx_widgets::TUserInput::PressKey(VK_DOWN);
}

// Scrolling the dataset by three records moves the painted rows and paints only the three
// uncovered ones (and the current row's cells); the picture equals a grid painted whole.
TEST_F(DBGridBaseTest, ScrollRowsMovesPixels) {
  fTable = NumberedTable(50);
  fSource.SetDataSet(fTable.get());
  TCountingDBGrid g(nullptr);
  g.SetDataSource(&fSource);
  Place(g, 300, 200);
  nx_widgets::RenderToSurface(fForm);
  const int visible = g.VisibleRowCount();
  // To the last buffered row, then three beyond it: the window scrolls by 3.
  Table().MoveBy(visible - 1);
  nx_widgets::RenderToSurface(g);
  g.PaintedRows.clear();
  Table().MoveBy(3);
  EXPECT_EQ(CurrentId(), visible + 3);
  const nx_graphics::TSurface scrolled = nx_widgets::RenderToSurface(g);
  ASSERT_FALSE(g.PaintedRows.empty());
  for (int row : g.PaintedRows) EXPECT_GE(row, visible - 3) << "only the uncovered rows and the current row";
  EXPECT_LE(static_cast<int>(g.PaintedRows.size()), 2 * (3 + 1));

  TNVclDBGrid fresh(nullptr);
  fresh.SetDataSource(&fSource);
  g.SetVisible(false);
  fresh.SetParent(&fForm);
  fresh.SetBounds(0, 0, 300, 200);
  fresh.SetFocus();
  fApp.ProcessMessages();
  fresh.UpdateVertScrollBar();
  nx_test::TTempFolder folder("dbgrid");
  // The fresh grid's window starts at the current record; both show the same rows.
  EXPECT_EQ(fresh.Row(), g.Row());
  EXPECT_TRUE(graphics_test::SameImage(scrolled, nx_widgets::RenderToSurface(fresh), folder, "scroll_rows"));
  fresh.SetDataSource(nullptr);
  g.SetDataSource(nullptr);
}

TEST_F(DBGridBaseTest, SequencedBarFollowsTheRecordNumber) {
  Open(50, 300, 200);
  ASSERT_TRUE(fGrid.HasScrollBar(nx_widgets::SB_VERT));
  const int visible = fGrid.VisibleRowCount();
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Min, 1);
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Page, visible);
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Max, 50 + visible - 1);
  Table().MoveBy(9);
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), 10);
  // Thumb to 30.
  grid_test::TScrollBarUser{fGrid, nx_widgets::SB_VERT}.DragThumbTo(30);
  EXPECT_EQ(CurrentId(), 30);
}

TEST_F(DBGridBaseTest, NonSequencedBarHasFivePositions) {
  Open(50, 300, 200);
  fTable->SetOnFilterRecord([](TDataSet*, bool& AAccept) { AAccept = true; });
  fTable->SetFiltered(true);
  ASSERT_FALSE(Table().IsSequenced());
  Table().First();
  EXPECT_EQ(fGrid.ScrollInfo(nx_widgets::SB_VERT).Max, 4);
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), 0) << "at the start";
  Table().MoveBy(10);
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), 2) << "in between";
  Table().Last();
  EXPECT_EQ(fGrid.ScrollPos(nx_widgets::SB_VERT), 4) << "at the end";

  // The thumb's positions act as moves; a second thumb message within twice the
  // double-click time is dropped.
  auto thumb = [&](int APos) { grid_test::TScrollBarUser{fGrid, nx_widgets::SB_VERT}.DragThumbTo(APos, false); };
  thumb(0);
  EXPECT_EQ(CurrentId(), 1);
  thumb(4);
  EXPECT_EQ(CurrentId(), 1) << "too soon after the last thumb move";
  fApp.AdvanceClock(2 * fApp.DoubleClickTime() + 1);
  thumb(4);
  EXPECT_EQ(CurrentId(), 50);
  fApp.AdvanceClock(2 * fApp.DoubleClickTime() + 1);
  thumb(3);
  EXPECT_EQ(CurrentId(), 50 - fGrid.VisibleRowCount()) << "3 at the end is a page up";
}

TEST_F(DBGridBaseTest, RowSelectStripsEditingAndMultiSelectOffClears) {
  Open(5);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgRowSelect) | DBGridOpt(dgAlwaysShowEditor));
  EXPECT_FALSE(fGrid.HasDBOption(dgEditing));
  EXPECT_FALSE(fGrid.HasDBOption(dgAlwaysShowEditor));
  EXPECT_TRUE(fGrid.HasOption(goRowSelect));
  EXPECT_FALSE(fGrid.HasOption(goEditing));

  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgTabs));
  EXPECT_EQ(fGrid.SelectedRows().Count(), 1) << "adding an option keeps the selection";
  fGrid.SetOptions(fGrid.Options() & ~DBGridOpt(dgMultiSelect));
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
}

// Two layout requests during a lock post one deferred layout, which runs once.
TEST_F(DBGridBaseTest, DeferredLayoutIsPostedOnce) {
  Open(5);
  const int before = fGrid.DeferredLayoutPosts();
  fGrid.BeginLayout();
  fGrid.BeginLayout();
  fGrid.DeferLayout();
  fGrid.DeferLayout();
  EXPECT_EQ(fGrid.LayoutLock(), 0);
  EXPECT_EQ(fGrid.DeferredLayoutPosts(), before + 1);
  EXPECT_TRUE(fGrid.DeferredLayoutQueued());
  // While locked the message waits its turn without touching the lock.
  fGrid.BeginUpdate();
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.UpdateLock(), 1);
  fGrid.EndUpdate();
  EXPECT_TRUE(fGrid.DeferredLayoutQueued()) << "posted again once the lock ends";
  fGrid.Columns().Add()->SetFieldName(u"ID");  // a change the layout picks up
  fApp.ProcessMessages();
  EXPECT_FALSE(fGrid.DeferredLayoutQueued());
  EXPECT_EQ(fGrid.ColCount(), 2);
}

TEST_F(DBGridBaseTest, DatasetWithoutVisibleFieldsShowsOneEmptyColumn) {
  fTable = NumberedTable(3);
  for (TField* f : fTable->Fields()) f->SetVisible(false);
  fSource.SetDataSet(fTable.get());
  fGrid.SetDataSource(&fSource);
  Place(fGrid, 300, 200);
  EXPECT_EQ(fGrid.Columns().Count(), 1);
  EXPECT_EQ(fGrid.Columns()[0]->Field(), nullptr);
  EXPECT_EQ(fGrid.ColCount(), 2);
}

TEST_F(DBGridBaseTest, FieldMapAndFieldsReplacement) {
  Open(3);
  EXPECT_EQ(fGrid.FieldCount(), 2);
  EXPECT_TRUE(fGrid.ValidFieldIndex(1));
  EXPECT_FALSE(fGrid.ValidFieldIndex(2));
  EXPECT_EQ(fGrid.GetFields(1), Table().FieldByName(u"NAME"));
  // Customised columns map by name; a missing name maps to no field.
  fGrid.Columns().Clear();
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  fGrid.Columns().Add()->SetFieldName(u"NONE");
  EXPECT_TRUE(fGrid.DataLink().SparseMap());
  EXPECT_EQ(fGrid.GetFields(0), Table().FieldByName(u"NAME"));
  EXPECT_FALSE(fGrid.ValidFieldIndex(1));
  EXPECT_FALSE(fGrid.DataLink().DefaultFields());
}

TEST_F(DBGridBaseTest, SelectedRowsNeedAnOpenLink) {
  TNVclDBGrid g(nullptr);
  EXPECT_THROW(g.SelectedRows().CurrentBookmark(), EInvalidGridOperation);
  try {
    g.SelectedRows().CurrentBookmark();
  } catch (const EInvalidGridOperation& e) {
    EXPECT_EQ(e.Message(), u"Cannot perform this operation on a closed dataset");
  }
}

// Each data-grid option switches its grid options, both ways.
TEST_F(DBGridBaseTest, OptionsDriveTheGridOptions) {
  Open(3);
  const struct {
    TDBGridOption Option;
    std::vector<TGridOption> Grid;
  } cases[] = {
      {dgColLines, {goFixedVertLine, goVertLine}}, {dgRowLines, {goFixedHorzLine, goHorzLine}},
      {dgColumnResize, {goColSizing, goColMoving}}, {dgTabs, {goTabs}},
      {dgEditing, {goEditing}},                     {dgAlwaysShowEditor, {goAlwaysShowEditor}},
      {dgTitleClick, {goFixedRowClick}},            {dgTitleHotTrack, {goFixedHotTrack}},
      {dgRowSelect, {goRowSelect}},
  };
  for (const auto& c : cases) {
    fGrid.SetOptions(DefaultDBGridOptions | DBGridOpt(c.Option));
    for (TGridOption o : c.Grid) EXPECT_TRUE(fGrid.HasOption(o)) << c.Option << " on: " << o;
    fGrid.SetOptions(DefaultDBGridOptions & ~DBGridOpt(c.Option));
    for (TGridOption o : c.Grid) EXPECT_FALSE(fGrid.HasOption(o)) << c.Option << " off: " << o;
  }
}

// Without titles, indicator and row lines: data rows start at row 0, data columns at column 0,
// and the row is "Wg" + the padding high.
TEST_F(DBGridBaseTest, NoTitlesNoIndicatorNoRowLines) {
  Open(3);
  fGrid.SetOptions(DefaultDBGridOptions & ~(DBGridOpt(dgTitles) | DBGridOpt(dgIndicator) | DBGridOpt(dgRowLines)));
  const int lineHeight = nx_graphics::TFontEngine::Pinned().LineHeight(fGrid.Font());
  EXPECT_EQ(fGrid.DefaultRowHeight(), lineHeight + 7);
  EXPECT_EQ(fGrid.FixedRows(), 0);
  EXPECT_EQ(fGrid.FixedCols(), 0);
  EXPECT_EQ(fGrid.ColCount(), 2);
  EXPECT_EQ(fGrid.RowCount(), 3);
  EXPECT_EQ(fGrid.GetColWidths(0), fGrid.Columns()[0]->Width());
  Table().MoveBy(1);
  EXPECT_EQ(fGrid.Row(), 1);
  EXPECT_EQ(fGrid.SelectedField(), Table().FieldByName(u"ID"));
  fGrid.SetOptions(DefaultDBGridOptions);
  EXPECT_EQ(fGrid.Row(), 2);
  EXPECT_EQ(fGrid.ColCount(), 3);
}

// Indices from anywhere in the integer range answer "no field" and "not fixed".
TEST_F(DBGridBaseTest, HostileColumnIndices) {
  Open(3);
  for (int i : {-1, 2, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    EXPECT_EQ(fGrid.GetFields(i), nullptr) << i;
    EXPECT_FALSE(fGrid.ValidFieldIndex(i)) << i;
  }
  EXPECT_FALSE(fGrid.GetIsColumnFixed(0));
  EXPECT_TRUE(fGrid.GetIsColumnFixed(-1)) << "the indicator";
  EXPECT_FALSE(fGrid.GetIsColumnFixed(std::numeric_limits<int>::max()));
  EXPECT_TRUE(fGrid.GetIsColumnFixed(std::numeric_limits<int>::min()));
  fGrid.SetSelectedIndex(1);
  for (int i : {-1, 2, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    try {
      fGrid.SetSelectedIndex(i);
    } catch (const Exception&) {
    }
    EXPECT_GE(fGrid.SelectedIndex(), 0) << i;
    EXPECT_LE(fGrid.SelectedIndex(), 1) << i;
  }
}

// Tab stops: only an editable field's column; a hidden column has no width; an empty table
// still has its one data row.
TEST_F(DBGridBaseTest, TabStopsWidthsAndAnEmptyTable) {
  Open(3);
  Table().FieldByName(u"ID")->SetReadOnly(true);
  fGrid.Columns().BeginUpdate();
  fGrid.Columns().Clear();
  fGrid.Columns().Add()->SetFieldName(u"ID");
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  fGrid.Columns().Add()->SetFieldName(u"NAME");
  fGrid.Columns()[2]->SetVisible(false);
  fGrid.Columns()[3]->SetReadOnly(true);
  fGrid.Columns().EndUpdate();
  EXPECT_FALSE(fGrid.GetTabStops(1)) << "read-only field";
  EXPECT_TRUE(fGrid.GetTabStops(2));
  EXPECT_FALSE(fGrid.GetTabStops(3)) << "hidden column";
  EXPECT_EQ(fGrid.GetColWidths(3), -1);
  EXPECT_FALSE(fGrid.GetTabStops(4)) << "read-only column";
  EXPECT_EQ(fGrid.GetColWidths(0), 17);
  fGrid.EndUpdate();
  fGrid.EndUpdate();
  EXPECT_EQ(fGrid.UpdateLock(), 0);
  while (!Table().IsEmpty()) Table().Delete();
  EXPECT_EQ(fGrid.RowCount(), 2);
}

// A title font of its own sizes the title row; a default column is as wide as its title.
TEST_F(DBGridBaseTest, TitleFontSizesTheTitleRowAndColumns) {
  fTable = NumberedTable(3);
  fTable->FieldByName(u"ID")->SetDisplayWidth(1);
  fTable->FieldByName(u"ID")->SetDisplayLabel(u"Poradové číslo záznamu");
  fSource.SetDataSet(fTable.get());
  fGrid.SetDataSource(&fSource);
  Place(fGrid, 300, 200);
  TFont big = fGrid.TitleFont();
  big.Height *= 2;
  fGrid.SetTitleFont(big);
  auto& engine = nx_graphics::TFontEngine::Pinned();
  EXPECT_EQ(fGrid.GetRowHeights(0), engine.LineHeight(fGrid.TitleFont()) + 7 + 1);
  EXPECT_GT(fGrid.GetRowHeights(0), fGrid.DefaultRowHeight());
  EXPECT_GE(fGrid.Columns()[0]->Width(),
            engine.TextWidth(fGrid.TitleFont(), u"Poradové číslo záznamu") + 4);
}

// The arrows of the bar: a line down from the first record goes one past the window, a line
// up from the window's last row one before it; the thumb at either end goes to the ends.
TEST_F(DBGridBaseTest, BarArrowsAndThumbEnds) {
  Open(50, 300, 200);
  const int visible = fGrid.VisibleRowCount();
  grid_test::TScrollBarUser bar{fGrid, nx_widgets::SB_VERT};
  bar.LineDown();
  EXPECT_EQ(CurrentId(), visible + 1);
  EXPECT_EQ(fGrid.Row(), visible) << "the window moved by one";
  bar.LineUp();
  EXPECT_EQ(CurrentId(), 1);
  bar.DragThumbTo(fGrid.ScrollInfo(nx_widgets::SB_VERT).Max);
  EXPECT_EQ(CurrentId(), 50);
  bar.DragThumbTo(1);
  EXPECT_EQ(CurrentId(), 1);
  // A taller grid buffers more rows.
  fGrid.SetBounds(0, 0, 300, 400);
  fApp.ProcessMessages();
  EXPECT_GT(fGrid.VisibleRowCount(), visible);
  EXPECT_EQ(fGrid.RowCount(), 1 + fGrid.VisibleRowCount());
}

// A new data source clears the selection; a data source freed under the grid is let go.
TEST_F(DBGridBaseTest, DataSourceChangesAndGoes) {
  Open(5);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  {
    TDataSource other(nullptr);
    other.SetDataSet(fTable.get());
    fGrid.SetDataSource(&other);
    EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
  }
  EXPECT_EQ(fGrid.DataSource(), nullptr);
  EXPECT_FALSE(fGrid.DataLink().Active());
  nx_widgets::RenderToSurface(fGrid);
}

// A field asking for the focus: the grid takes it, on that field's column, with the editor.
TEST_F(DBGridBaseTest, FieldFocusRequestSelectsItsColumn) {
  Open(3);
  nx_widgets::TCustomEdit other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(0, 205, 50, 20);
  nx_widgets::TUserInput::Click(other, 5, 5);
  ASSERT_FALSE(fGrid.Focused());
  Table().FieldByName(u"NAME")->FocusControl();
  ASSERT_NE(fGrid.InplaceEditor(), nullptr);
  EXPECT_EQ(fApp.FocusedControl(), fGrid.InplaceEditor()) << "the editor of the grid has the focus";
  EXPECT_EQ(fGrid.SelectedIndex(), 1);
  EXPECT_TRUE(fGrid.EditorMode());
  other.SetParent(nullptr);
}

// A new grid font reaches the columns and the row heights.
TEST_F(DBGridBaseTest, GridFontReachesColumnsAndRows) {
  Open(3);
  TFont big = fGrid.Font();
  big.Height *= 2;
  fGrid.SetFont(big);
  auto& engine = nx_graphics::TFontEngine::Pinned();
  EXPECT_EQ(fGrid.Columns()[1]->Font().Height, big.Height);
  EXPECT_EQ(fGrid.DefaultRowHeight(), engine.LineHeight(big) + 7 + 1);
}

// The dataset moving under an open editor closes it, unless the editor always shows; then it
// shows the new record's text.
TEST_F(DBGridBaseTest, DatasetMoveClosesTheEditorUnlessAlwaysShown) {
  Open(5);
  const auto editorShown = [&] { return fGrid.InplaceEditor() && fGrid.InplaceEditor()->Visible(); };
  nx_widgets::TUserInput::PressKey(VK_F2);
  ASSERT_TRUE(editorShown());
  Table().MoveBy(2);
  EXPECT_EQ(fGrid.Row(), 3);
  EXPECT_FALSE(editorShown());
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgAlwaysShowEditor));
  ASSERT_TRUE(editorShown());
  Table().MoveBy(1);
  EXPECT_EQ(fGrid.Row(), 4);
  EXPECT_TRUE(editorShown());
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.InplaceEditor()->Text(), u"4") << "the new record's text";
}

// The null columns manager answers nothing and keeps its lists and special layouts.
TEST(NxDummyGridColumnsManagerTest, AnswersNothingAndKeepsItsLayouts) {
  TIntfPtr<INxGridManager> m(static_cast<INxGridManager*>(NxCreate<TNxDummyGridColumnsManager>()));
  EXPECT_TRUE(m->IsDummy());
  EXPECT_FALSE(m->GetSupportsEdit());
  EXPECT_FALSE(m->GetDisableActiveLayoutChange());
  EXPECT_EQ(m->GetSiteCLSID(), TGUID{});
  EXPECT_EQ(m->GetGridID(), TGUID{});
  EXPECT_EQ(m->GetLayoutStorage(), nullptr);
  EXPECT_EQ(m->GetActiveLayout(), nullptr);
  EXPECT_EQ(m->GetProcessingLayout(), nullptr);
  EXPECT_EQ(m->GetColumn(0), nullptr);
  EXPECT_EQ(m->GetColumnCount(), 0);
  EXPECT_EQ(m->IndexOfColumn(u"^x"), -1);
  m->Init(nullptr);
  m->DeleteColumn(0);
  m->Reset();

  EXPECT_EQ(m->GetLayouts().get(), m->GetLayouts().get()) << "the same list each time";
  EXPECT_NE(m->GetLayouts().get(), m->GetVolatileLayouts().get());
  EXPECT_EQ(m->GetLayouts()->IndexOf(u"any", true), -1);
  EXPECT_EQ(m->GetLayouts()->GetCount(), 0);
  EXPECT_EQ(m->GetLayouts()->GetDefaultLayout(), nullptr);
  EXPECT_NE(m->GetLayouts()->New().get(), m->GetLayouts()->New().get()) << "a fresh layout each time";

  TIntfPtr<INxGridLayout> factory = m->GetFactoryLayout();
  EXPECT_EQ(factory.get(), m->GetFactoryLayout().get());
  EXPECT_NE(factory.get(), m->GetCloseLayout().get());
  EXPECT_NE(m->GetCloseLayout().get(), m->GetUnsavedColumnsLayout().get());
  factory->SetName(u"X");
  EXPECT_EQ(factory->GetName(), u"");
  EXPECT_FALSE(factory->GetGlobal());
  EXPECT_EQ(factory->IndexOf(u"x"), -1);
  EXPECT_EQ(factory->Add(nullptr), -1);
  EXPECT_EQ(factory->SaveToPackedColumns(), u"");
  EXPECT_EQ(INxGridManager::IID, TGUID::Parse("{DE03856D-670B-4B62-B21C-55557262369C}"));
  IntfCast<INxDisposable>(m)->Dispose();
}

// The identifiers the columns manager and the extenders are reached by, and the stored
// values of the column kinds: one byte each.
TEST(NxDummyGridColumnsManagerTest, InterfaceIdentifiersAndColumnKinds) {
  const std::pair<TGUID, const char*> ids[] = {
      {INxGrid::IID, "{F775D3DD-A0A6-433B-AD2C-613C7B7A8957}"},
      {INxGridColumn::IID, "{5CD8BB0A-20EF-4BF8-83D5-93843CFAD391}"},
      {INxGridToColumnConnector::IID, "{40459338-D64C-4B58-A6DD-2C57E05C35F5}"},
      {INxColExtender::IID, "{5C883AB4-AD47-4665-A85E-759537D014DA}"},
      {INxColumnToColExtenderConnector::IID, "{433F2F92-A198-4998-B23B-04901495FCE7}"},
      {INxColExtenderExt::IID, "{8544715E-9B6E-415D-8AAC-BFE7D2939580}"},
      {INxGridLayoutItem::IID, "{BD1BC82E-1FC4-462A-9EE8-72B3E13C4651}"},
      {INxGridLayout::IID, "{AA5931D3-C625-4275-B463-D66282751F51}"},
      {INxGridLayouts::IID, "{759899A6-9BBF-45B1-ADDA-54C8501B35DC}"},
      {INxGridLayoutsStorage::IID, "{1A0CA7F9-B285-43AA-B8C7-68B3EA7F1712}"},
      {INxGridManager::IID, "{DE03856D-670B-4B62-B21C-55557262369C}"},
  };
  for (const auto& [iid, text] : ids) EXPECT_EQ(iid, TGUID::Parse(text)) << text;
  static_assert(sizeof(TNxUserDefColType) == 1 && sizeof(TNxUserDefColDisplayType) == 1);
  EXPECT_EQ(static_cast<int>(TNxUserDefColType::udtExpression), 2);
  EXPECT_EQ(static_cast<int>(TNxUserDefColDisplayType::uddtDateTime), 4);
  EXPECT_EQ(static_cast<int>(TNxUserDefColDisplayType::uddtDifferenceInQuantity), 5);
}

// Every null layout, whichever way it was had, stays empty whatever it is told; the lists
// take nothing in; the manager answers the same after Dispose.
TEST(NxDummyGridColumnsManagerTest, NullLayoutsStayEmpty) {
  TIntfPtr<INxGridManager> m(static_cast<INxGridManager*>(NxCreate<TNxDummyGridColumnsManager>()));
  TIntfPtr<INxGridLayouts> lists[] = {m->GetLayouts(), m->GetVolatileLayouts()};
  for (const auto& list : lists) {
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Add(list->New()), -1);
    list->UnsetDefault();
    list->Delete(0);
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetItem(0), nullptr);
    EXPECT_EQ(list->GetItem(-1), nullptr);
    EXPECT_EQ(list->IndexOf(String(), false), -1);
  }
  EXPECT_EQ(m->GetVolatileLayouts().get(), lists[1].get());
  TIntfPtr<INxGridLayout> layouts[] = {m->GetFactoryLayout(), m->GetCloseLayout(), m->GetUnsavedColumnsLayout(),
                                       m->GetLayouts()->New()};
  for (const auto& layout : layouts) {
    ASSERT_TRUE(layout);
    layout->SetName(u"Moja");
    layout->SetGlobal(true);
    layout->SetIsDefault(true);
    layout->SetTag(u"t");
    layout->LoadFromPackedColumns(u"A;B;");
    layout->Assign(layouts[0]);
    layout->AssignColumns(layouts[0]);
    layout->Use();
    layout->Delete(0);
    layout->Clear();
    EXPECT_EQ(layout->GetName(), u"");
    EXPECT_FALSE(layout->GetGlobal());
    EXPECT_FALSE(layout->GetIsDefault());
    EXPECT_EQ(layout->GetTag(), u"");
    EXPECT_EQ(layout->GetCount(), 0);
    EXPECT_EQ(layout->GetItem(0), nullptr);
    EXPECT_EQ(layout->New(), nullptr);
    EXPECT_EQ(layout->SaveToPackedColumns(), u"");
  }
  EXPECT_EQ(m->GetUnsavedColumnsLayout().get(), layouts[2].get());
  EXPECT_NE(layouts[3].get(), layouts[0].get());
  IntfCast<INxDisposable>(m)->Dispose();
  EXPECT_TRUE(m->IsDummy());
  EXPECT_EQ(m->GetFactoryLayout().get(), layouts[0].get());
  EXPECT_EQ(m->GetLayouts().get(), lists[0].get());
}

}  // namespace base_test
}  // namespace dbgrid_test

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

}  // namespace base_test
}  // namespace dbgrid_test

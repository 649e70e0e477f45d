// The selection helpers on a real data grid's selected rows: select, unselect and toggle one
// row's bookmark with one report per change and none for an empty bookmark or no change,
// taking over the selection of another grid and of the data layer's list, and the rows as
// the grid paints them; the grid's own select, unselect and invert going through them.
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/cmpl/DataDataSet.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"

#include <cstdlib>

namespace nvcl_test {
namespace uNxDBGridBookmarkHelperTest {

using nx_test::TTestDataDataSet;

class NxDBGridBookmarkHelper : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 360, 240);
    for (int i = 1; i <= 6; ++i) fData->AddRow(Format(u"R%d", {i}), IntToStr(i));
    fData->Open();
    fData->First();
    fSource.SetDataSet(fData);
    fGrid = new TNxDBGrid(&fForm);
    fGrid->SetParent(&fForm);
    fGrid->SetBounds(0, 0, 340, 220);
    fGrid->SetDataSource(&fSource);
    fGrid->SetMultiSelect(true);
    fGrid->AfterSelectionChanged = [this](TObject*, TStrings*) { ++fReports; };
    fForm.Show();
    fApp.ProcessMessages();
  }
  void TearDown() override {
    fGrid->AfterSelectionChanged = nullptr;
    fGrid->SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    NCLControlsTest::TearDown();
  }
  TBytes BookmarkOf(int ARow) {
    const TBookmark here = fData->GetBookmark();
    fData->SetDataBookmark(fData->Row(ARow - 1));
    TBytes b = fData->GetBookmark();
    fData->GotoBookmark(here);
    return b;
  }
  // The names of the selected rows, in dataset order.
  String Selected() {
    String r;
    for (int i = 1; i <= 6; ++i)
      if (fGrid->SelectedRows().Contains(BookmarkOf(i))) r += (r.empty() ? u"" : u",") + Format(u"R%d", {i});
    return r;
  }

  TImageListRegistry fRegistry;
  TForm fForm{nullptr};
  nx_test::TDataSetScope fDataScope;
  TTestDataDataSet* fData = fDataScope.d;
  TDataSource fSource{nullptr};
  TNxDBGrid* fGrid = nullptr;
  int fReports = 0;
};

TEST_F(NxDBGridBookmarkHelper, SelectUnselectAndToggleOneRow) {
  nx_nvcl::TBookmarkList& rows = fGrid->SelectedRows();
  struct TStep {
    void (nx_nvcl::TBookmarkList::*Op)(const TBytes&);
    int Row;  // 0: the empty bookmark
    const char16_t* Selected;
    int Reports;
  };
  const TStep steps[] = {
      {&nx_nvcl::TBookmarkList::SelectBookmark, 2, u"R2", 1},        //
      {&nx_nvcl::TBookmarkList::SelectBookmark, 2, u"R2", 1},        // held: nothing, no report
      {&nx_nvcl::TBookmarkList::UnselectBookmark, 4, u"R2", 1},      // not held: nothing, no list error
      {&nx_nvcl::TBookmarkList::ToggleBookmark, 5, u"R2,R5", 2},     //
      {&nx_nvcl::TBookmarkList::ToggleBookmark, 5, u"R2", 3},        // twice: as it was
      {&nx_nvcl::TBookmarkList::SelectBookmark, 0, u"R2", 3},        // empty bookmarks change nothing
      {&nx_nvcl::TBookmarkList::UnselectBookmark, 0, u"R2", 3},      //
      {&nx_nvcl::TBookmarkList::ToggleBookmark, 0, u"R2", 3},        //
      {&nx_nvcl::TBookmarkList::UnselectBookmark, 2, u"", 4},        //
  };
  for (const TStep& step : steps) {
    (rows.*step.Op)(step.Row ? BookmarkOf(step.Row) : TBytes());
    EXPECT_EQ(Selected(), step.Selected) << step.Row;
    EXPECT_EQ(fReports, step.Reports) << step.Row;
  }
}

TEST_F(NxDBGridBookmarkHelper, TakingOverAnotherSelection) {
  // Another grid's selection, in that list's order; one report for each row added.
  TForm other{nullptr};
  auto* otherGrid = new TNxDBGrid(&other);
  otherGrid->SetParent(&other);
  otherGrid->SetDataSource(&fSource);
  otherGrid->SetMultiSelect(true);
  otherGrid->SelectedRows().SelectBookmark(BookmarkOf(1));
  otherGrid->SelectedRows().SelectBookmark(BookmarkOf(3));
  fGrid->SelectedRows().SelectBookmark(BookmarkOf(3));
  fReports = 0;
  fGrid->SelectedRows().AddBookmarks(otherGrid->SelectedRows());
  EXPECT_EQ(Selected(), u"R1,R3");
  EXPECT_EQ(fReports, 1);
  // Its own selection adds nothing.
  fGrid->SelectedRows().AddBookmarks(fGrid->SelectedRows());
  EXPECT_EQ(fReports, 1);
  // The data layer's list of bookmarks, empty ones skipped.
  ::TBookmarkList layer;
  layer.Add(BookmarkOf(6));
  layer.Add(BookmarkOf(2));
  fGrid->SelectedRows().AddBookmarks(layer);
  EXPECT_EQ(Selected(), u"R1,R2,R3,R6");
  EXPECT_EQ(fReports, 3);
  otherGrid->SetDataSource(nullptr);
}

TEST_F(NxDBGridBookmarkHelper, TheGridsOwnSelectionGoesThroughTheHelpers) {
  // Inverting toggles every row; selecting by ids leaves the selected ones alone.
  fGrid->SelectedRows().SelectBookmark(BookmarkOf(2));
  EXPECT_EQ(fGrid->InvertSelectedRows(), 5);
  EXPECT_EQ(Selected(), u"R1,R3,R4,R5,R6");
  TStringList ids;
  ids.Add(u"0000000002");
  ids.Add(u"0000000003");
  EXPECT_EQ(fGrid->SelectRows(&ids), 6);
  EXPECT_EQ(fGrid->UnselectAll(), 0);
  EXPECT_EQ(Selected(), u"");
}

TEST_F(NxDBGridBookmarkHelper, SelectedRowsAreShownAndGoneAgain) {
  const nx_graphics::TSurface plain = RenderToSurface(*fGrid);
  fGrid->SelectedRows().ToggleBookmark(BookmarkOf(3));
  fApp.ProcessMessages();
  const nx_graphics::TSurface marked = RenderToSurface(*fGrid);
  EXPECT_FALSE(marked == plain);
  nx_test::TTempFolder folder("dbgrid_helpers");
  RenderToPng(*fGrid, folder.PathOf("dbgrid_bookmark_helpers.png"));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(*fGrid, Utf8ToString(std::string(keep) + "/dbgrid_bookmark_helpers.png"));
  fGrid->SelectedRows().ToggleBookmark(BookmarkOf(3));
  fApp.ProcessMessages();
  EXPECT_TRUE(RenderToSurface(*fGrid) == plain);
}

}  // namespace uNxDBGridBookmarkHelperTest
}  // namespace nvcl_test

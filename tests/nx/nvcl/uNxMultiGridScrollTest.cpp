// The multi-line grid's row images across scrolling: a one-row scroll draws the row that came
// in and the row that stopped being the current one (with the header, which is always drawn);
// every other image moves with its record, and what the grid shows then equals a paint of all
// rows afresh. A real change of the dataset still draws every row again.
#include "tests/nx/nvcl/MultiGridTestSupport.h"

#include <functional>

namespace multigrid_test {
namespace scroll_test {

using nx_graphics::TSurface;

class MultiGridScrollTest : public MultiGridTest {
 protected:
  void Build() {
    Open(40);
    AddColumn(u"ID", 0, 0, 0, 50);
    AddColumn(u"NAME", 0, 0, 1, 90);
    AddColumn(u"AMOUNT", 0, 1, 0, 60);
    AddColumn(u"DAY", 0, 1, 1, 120);
    Place(360, 220);
    fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect));
    fTable->Locate(u"ID", Variant(4));
    fGrid.SelectedRows().AddItem(fTable->GetBookmark());
    fTable->First();
    fGrid.Update();
    fRows = fGrid.DataRowCount();
  }
  // The row images a step draws until the grid has painted.
  int Renders(const std::function<void()>& AStep) {
    const int before = fGrid.RenderCount();
    AStep();
    fGrid.Update();
    return fGrid.RenderCount() - before;
  }
  // What the grid shows from its images equals what it shows with every row drawn afresh.
  void ExpectImagesUpToDate() {
    const TSurface cached = nx_widgets::RenderToSurface(fGrid);
    fGrid.RepaintGrid();
    const TSurface fresh = nx_widgets::RenderToSurface(fGrid);
    ASSERT_EQ(cached.Width(), fresh.Width());
    ASSERT_EQ(cached.Height(), fresh.Height());
    int differing = 0;
    for (int y = 0; y < cached.Height(); ++y)
      for (int x = 0; x < cached.Width(); ++x) differing += cached.Pixel(x, y) != fresh.Pixel(x, y);
    EXPECT_EQ(differing, 0) << "at record " << fTable->RecNo();
  }

  int fRows = 0;
};

TEST_F(MultiGridScrollTest, AOneRowScrollDrawsTheRowThatCameInAndTheOneThatWasCurrent) {
  Build();
  ASSERT_GE(fRows, 3);
  ASSERT_EQ(fTable->RecordCount(), 40);
  // The current record on the last row: each further step scrolls by one row.
  EXPECT_EQ(Renders([&] { fTable->MoveBy(fRows - 1); }), 3);  // a move within the rows
  ASSERT_EQ(fGrid.RowIndex(), fRows - 1);
  for (int i = 0; i < 5; ++i) {
    const int top = fTable->RecNo() - fRows + 1;
    EXPECT_EQ(Renders([&] { fTable->Next(); }), 3) << i;  // the new row, the old current one, the header
    EXPECT_EQ(fGrid.RowIndex(), fRows - 1);
    EXPECT_EQ(fTable->RecNo() - fRows + 1, top + 1);
  }
  // Upwards from the first row.
  fTable->MoveBy(-(fRows - 1));
  fGrid.Update();
  ASSERT_EQ(fGrid.RowIndex(), 0);
  EXPECT_EQ(Renders([&] { fTable->Prior(); }), 3);
  EXPECT_EQ(fGrid.RowIndex(), 0);
  // A page: every row is new.
  EXPECT_EQ(Renders([&] { fTable->MoveBy(3 * fRows); }), fRows + 1);
  // A change of the whole dataset draws everything again.
  EXPECT_EQ(Renders([&] { fTable->First(); }), fRows + 1);
}

TEST_F(MultiGridScrollTest, ImagesMovedByScrollingShowWhatAFreshPaintShows) {
  Build();
  // Down past the selected record 4 one row at a time, then back up.
  fTable->MoveBy(fRows - 1);
  fGrid.Update();
  for (int i = 0; i < fRows + 3; ++i) {
    fTable->Next();
    fGrid.Update();
    ExpectImagesUpToDate();
  }
  for (int i = 0; i < 2 * fRows; ++i) {
    fTable->Prior();
    fGrid.Update();
    ExpectImagesUpToDate();
  }
}

}  // namespace scroll_test
}  // namespace multigrid_test

// The multi-line grid's row images across scrolling: a scroll moves the row objects with their
// records and keeps their images, but every row is drawn again (with the header, which is
// always drawn); a move of the current record within the rows and a real change of the
// dataset reload the rows. What the grid shows then equals a paint of all rows afresh. A drag
// of the bar's thumb lands on the tracked record.
#include "tests/nx/nvcl/MultiGridTestSupport.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/widgets/stylehooks/ScrollingStyleHook.h"

#include <cmath>

#include <functional>
#include <vector>

namespace multigrid_test {
namespace scroll_test {

using nx_graphics::TSurface;
using nx_widgets::TUserInput;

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

TEST_F(MultiGridScrollTest, AOneRowScrollMovesTheImagesAndDrawsEveryRowAgain) {
  Build();
  ASSERT_GE(fRows, 3);
  ASSERT_EQ(fTable->RecordCount(), 40);
  TNxActiveRows& rows = fGrid.ActiveRows();
  // The current record on the last row: each further step scrolls by one row.
  EXPECT_EQ(Renders([&] { fTable->MoveBy(fRows - 1); }), fRows + 1);  // a move within the rows
  ASSERT_EQ(fGrid.RowIndex(), fRows - 1);
  for (int i = 0; i < 5; ++i) {
    const int top = fTable->RecNo() - fRows + 1;
    std::vector<TNxActiveRow*> before;
    std::vector<const TSurface*> images;
    for (int r = 0; r < fRows; ++r) {
      before.push_back(rows.Rows(r));
      ASSERT_TRUE(rows.Rows(r)->HasBitmap()) << r;
      images.push_back(&rows.Rows(r)->Bitmap());
    }
    // Every row shows another record: all are drawn, plus the header.
    EXPECT_EQ(Renders([&] { fTable->Next(); }), fRows + 1) << i;
    EXPECT_EQ(fGrid.RowIndex(), fRows - 1);
    EXPECT_EQ(fTable->RecNo() - fRows + 1, top + 1);
    // The rows that stayed on screen moved up one place with their images.
    for (int r = 0; r + 1 < fRows; ++r) {
      EXPECT_EQ(rows.Rows(r), before[static_cast<size_t>(r) + 1]) << r;
      EXPECT_EQ(&rows.Rows(r)->Bitmap(), images[static_cast<size_t>(r) + 1]) << r;
    }
  }
  // Upwards from the first row: the rows move down one place.
  fTable->MoveBy(-(fRows - 1));
  fGrid.Update();
  ASSERT_EQ(fGrid.RowIndex(), 0);
  TNxActiveRow* first = rows.Rows(0);
  EXPECT_EQ(Renders([&] { fTable->Prior(); }), fRows + 1);
  EXPECT_EQ(fGrid.RowIndex(), 0);
  EXPECT_EQ(rows.Rows(1), first);
  // Further than a page and a change of the whole dataset: every row again.
  EXPECT_EQ(Renders([&] { fTable->MoveBy(3 * fRows); }), fRows + 1);
  EXPECT_EQ(Renders([&] { fTable->First(); }), fRows + 1);
  // A paint without any change draws only the current row and the header.
  EXPECT_EQ(Renders([&] { fGrid.Invalidate(); }), 2);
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

// The thumb of a sequenced dataset's bar dragged by the mouse: the record number becomes the
// tracked position, also past the 16 bits of the scroll message's position word; at the end
// of the track the last record.
TEST_F(MultiGridScrollTest, AThumbDragLandsOnTheTrackedRecordBeyondSixteenBits) {
  Open(70000);
  AddColumn(u"ID", 0, 0, 0, 80);
  Place(360, 220);
  fGrid.SetFocus();
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.HasScrollBar(nx_widgets::SB_VERT));
  const nx_widgets::TScrollBarParts parts = fGrid.ScrollBarParts(nx_widgets::SB_VERT);
  ASSERT_FALSE(parts.Thumb.IsEmpty());
  const int x = fGrid.Left() + (parts.Thumb.Left + parts.Thumb.Right) / 2;
  const int grab = parts.Thumb.Top + 2;
  const int free = parts.Track.Height() - parts.Thumb.Height();
  auto drag = [&](int ATo) {
    const nx_widgets::TScrollBarParts now = fGrid.ScrollBarParts(nx_widgets::SB_VERT);
    const int from = fGrid.Top() + now.Thumb.Top + 2;
    TUserInput::MouseDown(fForm, x, from);
    TUserInput::MouseMove(fForm, x, fGrid.Top() + ATo);
    const int tracked = fGrid.ScrollInfo(nx_widgets::SB_VERT).TrackPos;
    TUserInput::MouseUp(fForm, x, fGrid.Top() + ATo);
    fApp.ProcessMessages();
    return tracked;
  };
  // Two pixels short of the end of the track.
  const int p = drag(grab + free - 2);
  ASSERT_GT(p, 65535);
  ASSERT_LT(p, 70000);
  EXPECT_EQ(fTable->RecNo(), p);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), p);
  // To the end of the track.
  EXPECT_GE(drag(parts.Track.Bottom + 5), 70000);
  EXPECT_EQ(fTable->RecNo(), 70000);
}

// Under a style the framework's hook drags the thumb: the thumb is seen where the mouse puts
// it while the grid stays, and on the release the grid goes to the record the thumb stands
// for, also past the 16 bits of the scroll message's position word.
TEST_F(MultiGridScrollTest, AStyledThumbDragLandsOnTheTrackedRecordBeyondSixteenBits) {
  Open(70000);
  AddColumn(u"ID", 0, 0, 0, 80);
  Place(360, 220);
  nvcl_test::TKitStyleScope kit;
  fGrid.RecreateWnd();
  fGrid.SetFocus();
  fApp.ProcessMessages();
  nx_widgets::RenderToSurface(fForm);
  auto* hook = dynamic_cast<nx_widgets::TScrollingStyleHook*>(nx_styles::TStyleEngine::HookOf(&fGrid));
  ASSERT_NE(hook, nullptr);
  const nx_widgets::TScrollBarParts parts = fGrid.ScrollBarParts(nx_widgets::SB_VERT);
  ASSERT_FALSE(parts.Thumb.IsEmpty());
  const int free = parts.Track.Height() - parts.Thumb.Height();
  const nx_widgets::TScrollInfo& info = fGrid.ScrollInfo(nx_widgets::SB_VERT);
  const int maxPos = fGrid.MaxScrollPos(nx_widgets::SB_VERT);
  const int x = fGrid.Left() + (parts.Thumb.Left + parts.Thumb.Right) / 2;
  const int grab = parts.Thumb.Top + 2;
  const int start = free - 2;
  const int expected =
      info.Min + static_cast<int>(std::lround(static_cast<double>(start) * (maxPos - info.Min) / free));
  ASSERT_GT(expected, 65535);
  ASSERT_LT(expected, 70000);
  TUserInput::MouseDown(fForm, x, fGrid.Top() + grab);
  TUserInput::MouseMove(fForm, x, fGrid.Top() + grab + start);
  fApp.ProcessMessages();
  // The thumb stands where the mouse put it (within the pixel the whole position rounds to).
  EXPECT_NEAR(hook->VertSliderRect().Top, parts.Track.Top + start, 1);
  EXPECT_EQ(fTable->RecNo(), 1);
  TUserInput::MouseUp(fForm, x, fGrid.Top() + grab + start);
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->RecNo(), expected);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), expected);
}

// Without record numbers (a filtered table) the bar has five places: the thumb dragged to the
// top is the first record, to the bottom the last, to the middle no move.
TEST_F(MultiGridScrollTest, AThumbDragOnAnUnsequencedDatasetHasFivePlaces) {
  Open(60);
  fTable->SetOnFilterRecord([](TDataSet*, bool& AAccept) { AAccept = true; });
  fTable->SetFiltered(true);
  ASSERT_FALSE(fTable->IsSequenced());
  AddColumn(u"ID", 0, 0, 0, 80);
  Place(360, 220);
  fGrid.SetFocus();
  fTable->First();
  fTable->MoveBy(20);
  fApp.ProcessMessages();
  auto drag = [&](int AToY) {
    const nx_widgets::TScrollBarParts now = fGrid.ScrollBarParts(nx_widgets::SB_VERT);
    const int x = fGrid.Left() + (now.Thumb.Left + now.Thumb.Right) / 2;
    const int from = fGrid.Top() + (now.Thumb.Top + now.Thumb.Bottom) / 2;
    TUserInput::MouseDown(fForm, x, from);
    TUserInput::MouseMove(fForm, x, fGrid.Top() + AToY);
    TUserInput::MouseUp(fForm, x, fGrid.Top() + AToY);
    fApp.ProcessMessages();
    return fTable->FieldByName(u"ID")->AsInteger();
  };
  const nx_widgets::TScrollBarParts parts = fGrid.ScrollBarParts(nx_widgets::SB_VERT);
  ASSERT_FALSE(parts.Thumb.IsEmpty());
  const int middle = (parts.Track.Top + parts.Track.Bottom) / 2;
  EXPECT_EQ(drag(middle), 21);
  EXPECT_EQ(drag(parts.Track.Bottom + 5), 60);
  EXPECT_EQ(drag(parts.Track.Top - 5), 1);
}

}  // namespace scroll_test
}  // namespace multigrid_test

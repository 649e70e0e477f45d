// The row image cache (count, scrolling, the work image and its error 6, sizes, layout and
// image index through the data link), the selected-rows list (binary search with its
// one-entry cache, inserts and deletes, the current row, deleting and refreshing), the colour
// rules, the column comparer and the exchange board of the wait window.
#include "nx/nvcl/base/iNxHostInterfaces.h"
#include "nx/zud/runtime/uError.h"
#include "tests/support/TestContext.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"

#include <functional>
#include <limits>

namespace multigrid_test {
namespace rows_test {

class MultiGridRowsTest : public MultiGridTest {
 protected:
  TNxActiveRows& Rows() { return fGrid.ActiveRows(); }
};

TEST_F(MultiGridRowsTest, CountTrimsAndScrollMovesRowObjects) {
  TNxActiveRows& rows = Rows();
  rows.SetCount(6);
  for (int i = 0; i < 5; ++i) rows.Rows(i)->Bitmap();
  ASSERT_EQ(rows.RowObjectCount(), 5);
  for (int i = 0; i < 5; ++i) rows.Rows(i)->SetDirty(false);
  TNxActiveRow* third = rows.Rows(2);

  rows.Scroll(2);
  EXPECT_EQ(rows.RowObjectCount(), 3);
  EXPECT_EQ(rows.Rows(0), third);
  // Every row is dirty; the rows that stay keep their images for reuse.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(rows.Rows(i)->Dirty()) << i;
  EXPECT_TRUE(third->HasBitmap());
  for (int i = 0; i < 3; ++i) rows.Rows(i)->SetDirty(false);

  rows.Scroll(-2);
  EXPECT_EQ(rows.RowObjectCount(), 5);
  EXPECT_FALSE(rows.Rows(0)->HasBitmap());
  EXPECT_FALSE(rows.Rows(1)->HasBitmap());
  EXPECT_EQ(rows.Rows(2), third);
  EXPECT_TRUE(third->HasBitmap());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(rows.Rows(i)->Dirty()) << i;

  rows.SetCount(4);
  EXPECT_EQ(rows.RowObjectCount(), 4);
  rows.Scroll(-3);
  EXPECT_EQ(rows.RowObjectCount(), 4);
  EXPECT_EQ(rows.Rows(3), rows.List().GetItem(3));

  rows.SetCount(-3);
  EXPECT_EQ(rows.Count(), 0);
  EXPECT_EQ(rows.RowObjectCount(), 0);

  // Distances far beyond the rows kept: every row goes, or every row is a new one.
  rows.SetCount(4);
  for (int i = 0; i < 4; ++i) rows.Rows(i)->Bitmap();
  for (const int distance : {std::numeric_limits<int>::min(), -1000000000, std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(distance);
    rows.Scroll(distance);
    if (distance < 0) {
      EXPECT_EQ(rows.RowObjectCount(), 4);
      for (int i = 0; i < rows.RowObjectCount(); ++i) EXPECT_FALSE(rows.Rows(i)->HasBitmap()) << i;
    } else {
      EXPECT_EQ(rows.RowObjectCount(), 0);
    }
  }
}

TEST_F(MultiGridRowsTest, TheWorkImageAndItsErrors) {
  TNxActiveRows& rows = Rows();
  rows.SetCount(3);
  rows.SetWidth(100);
  rows.SetHeight(20);
  try {
    rows.SetWorkBitmapIndex(3);
    FAIL() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 6);
    EXPECT_EQ(e.Message(), u"Nesprávna hodnota parametra");
  }
  EXPECT_EQ(rows.WorkBitmapIndex(), -2);
  EXPECT_THROW(rows.Rows(-1), NxError);

  rows.SetWorkBitmapIndex(-1);
  ASSERT_NE(rows.HeaderBitmap(), nullptr);
  EXPECT_EQ(rows.HeaderBitmap()->Width(), 100);
  EXPECT_EQ(rows.HeaderBitmap()->Height(), 20);
  rows.Canvas()->Brush.Color = nx_graphics::clRed;
  rows.Canvas()->FillRect(nx_graphics::Rect(0, 0, 100, 20));
  rows.SetWorkBitmapIndex(1);
  EXPECT_EQ(rows.WorkBitmapIndex(), 1);
  EXPECT_EQ(rows.WorkSurface(), &rows.Rows(1)->Bitmap());
  rows.SetWorkBitmapIndex(-1);  // made afresh: the red is gone
  EXPECT_EQ(rows.HeaderBitmap()->Pixel(5, 5), 0u);
  // A failed selection keeps the image selected before.
  EXPECT_THROW(rows.SetWorkBitmapIndex(7), NxError);
  EXPECT_EQ(rows.WorkBitmapIndex(), -1);

  // A new height drops every row; the next row is new, dirty and as high as the cache.
  rows.SetWorkBitmapIndex(0);
  TNxActiveRow* before = rows.Rows(0);
  (void)before;
  rows.SetHeight(22);
  EXPECT_EQ(rows.RowObjectCount(), 0);
  EXPECT_EQ(rows.WorkBitmapIndex(), -2);
  EXPECT_TRUE(rows.Rows(0)->Dirty());
  EXPECT_EQ(rows.Rows(0)->Bitmap().Height(), 22);
}

// The work row's image made anew or dropped while the work canvas draws on it: the canvas does
// not go on drawing on the old image (freed, or handed to another row); the next selection of
// the row draws on the row's own image, and no other row's image changes.
TEST_F(MultiGridRowsTest, TheWorkRowsImageDroppedOrMadeAnewLeavesNoCanvasOnIt) {
  TNxActiveRows& rows = Rows();
  rows.SetCount(4);
  rows.SetWidth(100);
  rows.SetHeight(20);
  const nx_graphics::TColor red = nx_graphics::clRed;
  struct Case {
    const char* name;
    std::function<void(TNxActiveRow*)> step;
  } cases[] = {
      {"made anew at another size", [](TNxActiveRow* ARow) { ARow->CreateBitmap(10, 50); }},
      {"made anew at the same size", [](TNxActiveRow* ARow) { ARow->CreateBitmap(20, 100); }},
      {"layout reset", [](TNxActiveRow* ARow) { ARow->ResetLayout(); }},
      {"dropped", [](TNxActiveRow* ARow) { ARow->DropBitmap(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rows.Clear();
    rows.SetWorkBitmapIndex(1);  // row 0 is made too, without an image
    rows.Canvas()->Brush.Color = nx_graphics::clBlue;
    rows.Canvas()->FillRect(nx_graphics::Rect(0, 0, 100, 20));
    c.step(rows.Rows(1));
    // Row 0 takes an image; it must not be the one the work canvas drew on.
    const nx_graphics::TSurface& other = rows.Rows(0)->Bitmap();
    EXPECT_TRUE(rows.WorkSurface() == nullptr || rows.WorkSurface() == &rows.Rows(1)->Bitmap());
    // What the painting does with a row: select it, draw on the canvas.
    rows.SetWorkBitmapIndex(1);
    ASSERT_NE(rows.Canvas(), nullptr);
    rows.Canvas()->Brush.Color = red;
    rows.Canvas()->FillRect(nx_graphics::Rect(0, 0, 100, 20));
    EXPECT_EQ(rows.WorkSurface(), &rows.Rows(1)->Bitmap());
    EXPECT_EQ(rows.Rows(1)->Bitmap().Pixel(2, 2), nx_graphics::ColorToPixel(red));
    EXPECT_EQ(other.Pixel(2, 2), 0u);
  }
}

TEST_F(MultiGridRowsTest, LayoutAndImageIndexAreAskedThroughTheRowsRecord) {
  TNxActiveRows& rows = Rows();
  rows.SetCount(4);
  // No layouts built and no handler: -1, asked again on the next read.
  int asked = 0;
  EXPECT_EQ(rows.Rows(0)->Layout(), fGrid.LayoutCount() > 0 ? 0 : -1);
  AddColumn(u"ID", 0, 0, 0);
  AddColumn(u"NAME", 1, 0, 0);
  Open(3);
  Place(300, 200);
  fGrid.OnLayoutIndexNeeded = [&](TObject*, int& L) {
    ++asked;
    L = fTable->FieldByName(u"ID")->AsInteger() == 2 ? 1 : 0;
  };
  rows.Refresh();
  EXPECT_EQ(fGrid.RowLayout(0), 0);
  EXPECT_EQ(fGrid.RowLayout(1), 1);
  EXPECT_EQ(fGrid.RowLayout(1), 1);
  EXPECT_EQ(asked, 2);  // once per image lifetime
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);  // the link is back

  fGrid.OnLayoutIndexNeeded = [](TObject*, int&) { throw Exception(u"no layout"); };
  rows.Rows(2)->SetDirty(true);
  EXPECT_THROW(rows.Rows(2)->Layout(), Exception);
  EXPECT_EQ(rows.Rows(2)->KnownLayout(), 0);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);

  fGrid.SetImageFieldName(u"ID");
  EXPECT_EQ(rows.Rows(1)->ImageIndex(), 2);
  fGrid.SetImageFieldName(u"NOSUCH");
  rows.Rows(1)->SetDirty(true);
  EXPECT_THROW(rows.Rows(1)->ImageIndex(), Exception);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
}

TEST_F(MultiGridRowsTest, WithoutAnActiveLinkTheImageIndexIsNoneAndTheLayoutTheDefault) {
  AddColumn(u"ID", 0, 0, 0);
  AddColumn(u"NAME", 1, 0, 0);
  fGrid.SetDefaultLayout(1);
  fGrid.SetImageFieldName(u"ID");
  EXPECT_EQ(Rows().Rows(0)->ImageIndex(), -1);
  EXPECT_EQ(Rows().Rows(0)->Layout(), 1);
}

// ---- selected rows

// A table whose records can be taken away behind the grid's back: their bookmarks are no
// longer valid.
class TGoneRowsTable : public TMtMemoryData {
 public:
  using TMtMemoryData::TMtMemoryData;
  std::vector<TBookmark> Gone;
  bool BookmarkValid(const TBookmark& ABookmark) override {
    return TMtMemoryData::BookmarkValid(ABookmark) &&
           std::find(Gone.begin(), Gone.end(), ABookmark) == Gone.end();
  }
};

class MultiGridBookmarksTest : public MultiGridTest {
 protected:
  void SetUp() override {
    MultiGridTest::SetUp();
    Open<TGoneRowsTable>(6);
    Place(300, 200);
    fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect));
  }
  TBookmark At(int AId) {
    fTable->Locate(u"ID", Variant(AId));
    return fTable->GetBookmark();
  }
  TNxMultiGrid::TNxBookmarkList& List() { return fGrid.SelectedRows(); }
};

TEST_F(MultiGridBookmarksTest, TheListStaysSortedAndSearchesWithItsCache) {
  int index = -5;
  EXPECT_FALSE(List().Find(At(3), index));
  EXPECT_EQ(index, 0);
  for (int id : {5, 2, 4, 2}) List().AddItem(At(id));
  ASSERT_EQ(List().Count(), 3);
  EXPECT_EQ(List().GetItem(0), At(2));
  EXPECT_EQ(List().GetItem(2), At(5));
  EXPECT_FALSE(List().Find(At(3), index));
  EXPECT_EQ(index, 1);  // where it would go
  EXPECT_FALSE(List().LastFindFromCache());
  EXPECT_FALSE(List().Find(At(3), index));
  EXPECT_TRUE(List().LastFindFromCache());
  EXPECT_EQ(List().IndexOf(At(4)), 1);
  EXPECT_EQ(List().IndexOf(At(1)), -1);

  const int before = List().Count();
  List().InvertItem(At(1));
  List().InvertItem(At(1));
  EXPECT_EQ(List().Count(), before);
  List().AddItem(TBookmark{});
  List().DeleteItem(TBookmark{});
  List().InvertItem(TBookmark{});
  EXPECT_EQ(List().Count(), before);
  EXPECT_THROW(List().GetItem(3), EListError);

  // Clear forgets the cache of the last search.
  EXPECT_TRUE(List().Find(At(4), index));
  List().Clear();
  EXPECT_FALSE(List().Find(At(4), index));
}

TEST_F(MultiGridBookmarksTest, TheCurrentRowSelection) {
  fTable->Locate(u"ID", Variant(2));
  EXPECT_FALSE(List().CurrentRowSelected());
  List().SetCurrentRowSelected(true);
  EXPECT_TRUE(List().CurrentRowSelected());
  List().SetCurrentRowSelected(true);
  EXPECT_EQ(List().Count(), 1);
  List().SetCurrentRowSelected(false);
  EXPECT_EQ(List().Count(), 0);
  // A closed link: 5401.
  fGrid.SetDataSource(nullptr);
  try {
    (void)List().CurrentRowSelected();
    FAIL() << "no error";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 5401);
    EXPECT_EQ(e.Message(), u"Dataset is closed");
  }
}

TEST_F(MultiGridBookmarksTest, DeleteRemovesTheSelectedRecordsAndRefreshDropsTheGoneOnes) {
  for (int id : {1, 3, 5}) List().AddItem(At(id));
  List().Delete();
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(fTable->RecordCount(), 3);
  for (int id : {2, 4, 6}) EXPECT_TRUE(fTable->Locate(u"ID", Variant(id))) << id;

  for (int id : {2, 4, 6}) List().AddItem(At(id));
  // Someone else deletes two of them.
  static_cast<TGoneRowsTable&>(*fTable).Gone = {At(2), At(6)};
  EXPECT_TRUE(List().Refresh());
  EXPECT_EQ(List().Count(), 1);
  EXPECT_FALSE(List().Refresh());
}

// A selected record that the host deleted meanwhile: the in-memory table stays where it is
// when asked to go there, so the list's delete fails at that record and deletes no other in
// its place; the bookmarks not yet handled stay in the list.
TEST_F(MultiGridBookmarksTest, DeleteFailsAtARecordGoneAndTouchesNoOther) {
  for (int id : {2, 4}) List().AddItem(At(id));
  At(4);
  fTable->Delete();
  EXPECT_THROW(List().Delete(), EDatabaseError);
  std::vector<int> left;
  for (fTable->First(); !fTable->Eof(); fTable->Next()) left.push_back(fTable->FieldByName(u"ID")->AsInteger());
  EXPECT_EQ(left, (std::vector<int>{1, 2, 3, 5, 6}));
  EXPECT_EQ(List().Count(), 2);
}

// ---- colours and the comparer

class MultiGridColorsTest : public MultiGridTest {};

TEST_F(MultiGridColorsTest, CustomStyleKeyTableWithTheGapRowAndTheReadOnlyCell) {
  nvcl_test::TKitStyleScope style;
  using C = TNxMultiGrid::TNxMultiGridColors;
  // Every key answers a colour of its own: the colour tells the key.
  int n = 1;
  for (const char16_t* key :
       {u"ActiveSelectedRecordHavingFocus", u"ActiveRecordHavingFocus", u"ActiveSelectedRecordWithoutFocus",
        u"ActiveRecordWithoutFocus", u"InactiveRecordWithoutFocus", u"InactiveSelectedRecordHavingFocus",
        u"InactiveSelectedRecordWithoutFocus", u"ActiveRecordEditReadOnlyHavingFocus",
        u"ActiveRecordEditReadOnlyWithoutFocus"}) {
    fManager->Colors[String(u"acl_") + key + u"Back"] = RGB(n, 0, 0);
    fManager->Colors[String(u"acl_") + key + u"Font"] = RGB(0, n, 0);
    ++n;
  }
  struct TCase {
    bool ReadOnly, Focused, Active, Select, ForcedRO, Gap;
    int Key;
  } cases[] = {
      {true, true, true, true, false, true, 1},    {true, true, true, false, false, false, 2},
      {true, false, true, true, false, false, 3},  {true, false, true, false, false, false, 4},
      {false, true, true, true, false, false, 1},  {false, true, true, true, false, true, 2},
      {false, true, true, false, false, false, 2}, {false, false, true, true, false, false, 3},
      {false, false, true, false, false, false, 4}, {false, true, false, false, false, false, 5},
      {true, true, false, true, false, false, 6},  {false, false, false, true, false, false, 7},
      {false, true, true, true, true, false, 8},   {false, false, true, false, true, false, 9},
      {true, true, true, false, true, false, 2},  // read-only grid: the cell's state changes nothing
  };
  for (const TCase& c : cases) {
    nx_graphics::TColor brush = 0, pen = 0, font = 0;
    C::GetColorsForRow(c.ReadOnly, c.Focused, c.Active, c.Select, c.ForcedRO, c.Gap, brush, pen, font);
    EXPECT_EQ(brush, RGB(c.Key, 0, 0)) << c.ReadOnly << c.Focused << c.Active << c.Select << c.ForcedRO << c.Gap;
    EXPECT_EQ(font, RGB(0, c.Key, 0));
    // The pen: the read-only cell's back of an unfocused grid when read-only, else the
    // selected row's back without focus.
    EXPECT_EQ(pen, RGB(c.ReadOnly ? 9 : 3, 0, 0));
  }
  fManager->Colors[u"acl_MultiGridExtLineColor"] = RGB(1, 2, 3);
  fManager->Colors[u"acl_GridLineColor"] = RGB(4, 5, 6);
  EXPECT_EQ(C::GetColorForHorizontalLineRow(true), RGB(1, 2, 3));
  EXPECT_EQ(C::GetColorForHorizontalLineRow(false), RGB(4, 5, 6));
}

TEST_F(MultiGridColorsTest, SystemColoursWithoutACustomStyle) {
  using C = TNxMultiGrid::TNxMultiGridColors;
  nx_graphics::TColor brush = 0, pen = 0, font = 0;
  C::GetColorsForRow(false, true, true, false, true, false, brush, pen, font);
  EXPECT_EQ(brush, nx_graphics::cl3DLight);
  EXPECT_EQ(pen, nx_graphics::cl3DLight);
  C::GetColorsForRow(false, true, false, true, false, false, brush, pen, font);
  EXPECT_EQ(brush, nx_graphics::clInactiveCaption);
  EXPECT_EQ(font, nx_graphics::clInactiveCaptionText);
  C::GetColorsForRow(true, false, false, false, false, false, brush, pen, font);
  EXPECT_EQ(brush, nx_graphics::cl3DLight);
  EXPECT_EQ(pen, nx_graphics::clBtnFace);
  for (bool line : {true, false}) EXPECT_EQ(C::GetColorForHorizontalLineRow(line), nx_graphics::clBtnShadow);
  {
    nvcl_test::TOffStyleScope off;  // style services off: the plain system colours
    C::GetColorsForRow(true, true, true, false, false, false, brush, pen, font);
    EXPECT_EQ(brush, nx_graphics::clHighlight);
    EXPECT_EQ(font, nx_graphics::clHighlightText);
  }
}

TEST_F(MultiGridColorsTest, TheComparerOrdersByLayoutLineAndOrder) {
  TNxMultiGridColumn a(nullptr), b(nullptr), c(nullptr), d(nullptr);
  a.SetLine(1);
  a.SetOrder(5);
  b.SetLine(1);
  b.SetOrder(2);
  c.SetLayout(1);
  d.SetLine(9);
  d.SetOrder(9);
  auto cmp = TNxMultiGrid::TNxColumnComparer::New();
  TNxMultiGridCustomColumn *pa = &a, *pb = &b, *pc = &c, *pd = &d;
  EXPECT_EQ(cmp->Compare(pa, pb), 3);
  EXPECT_EQ(cmp->Compare(pc, pd), 1);
  EXPECT_EQ(cmp->Compare(pb, pa), -3);
  EXPECT_EQ(cmp->Compare(pa, pa), 0);
  // Orders take any 32-bit value and lines any up to 1000: the extremes still sort ascending
  // (a difference past 32 bits keeps its sign).
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const std::pair<int, int> extremes[] = {{hi, lo}, {hi, -1}, {0, lo}, {1, lo}, {hi, 0}, {1000, lo}};
  for (const auto& [big, small] : extremes) {
    for (bool line : {true, false}) {
      if (line && big > 1000) continue;
      TNxMultiGridColumn x(nullptr), y(nullptr);
      if (line) {
        x.SetLine(big);
        y.SetLine(small);
      } else {
        x.SetOrder(big);
        y.SetOrder(small);
      }
      TNxMultiGridCustomColumn *px = &x, *py = &y;
      EXPECT_GT(cmp->Compare(px, py), 0) << big << " " << small << " line " << line;
      EXPECT_LT(cmp->Compare(py, px), 0) << big << " " << small << " line " << line;
    }
  }
}

// ---- the exchange board

class TBoardContext : public TInterfaced<nx_test::TTestContextBase<TInterfacedObject>, INxContextServiceLookup> {
 public:
  bool HasContainer = false;
  TIntfPtr<IInterface> GetService(const TGUID& AServiceID) override {
    if (HasContainer && AServiceID == kSiteContainerProviderService) return TIntfPtr<IInterface>(static_cast<INxContext*>(this));
    return nullptr;
  }
};

TEST_F(MultiGridColorsTest, TheBoardOverridesAndRestoresNested) {
  TNxWaitWinManager& manager = WaitWinManager();
  const TIntfPtr<INxWaitWinBoard> original = manager.ActiveBoard();
  TIntfPtr<INxWaitWinBoard> first = NxCreate<TNxNullWaitWinBoard>(), second = NxCreate<TNxNullWaitWinBoard>();
  TNxExchangeWaitWinBoard board;
  board.OverrideBoard(first);  // fmsNone: nothing
  EXPECT_EQ(board.StackCount(), 0);
  EXPECT_EQ(manager.ActiveBoard(), original);

  auto context = NxCreate<TBoardContext>();
  board.Init(TIntfPtr<INxContext>(static_cast<INxContext*>(context)), TNxExchangeWaitWinBoard::fmsAny);
  board.OverrideBoard(first);
  EXPECT_EQ(manager.ActiveBoard(), first);
  board.SetForModalStatus(TNxExchangeWaitWinBoard::fmsModeless);
  board.OverrideBoard(second);  // no container: does not apply
  EXPECT_EQ(board.StackCount(), 1);
  EXPECT_EQ(manager.ActiveBoard(), first);
  board.SetForModalStatus(TNxExchangeWaitWinBoard::fmsModal);
  board.OverrideBoard(second);
  EXPECT_EQ(manager.ActiveBoard(), second);
  board.RestoreBoard();
  EXPECT_EQ(manager.ActiveBoard(), first);
  board.RestoreBoard();
  EXPECT_EQ(manager.ActiveBoard(), original);
  board.RestoreBoard();  // empty: nothing
  EXPECT_EQ(manager.ActiveBoard(), original);

  context->HasContainer = true;
  board.OverrideBoard(second);  // modal asked, a container is there: does not apply
  EXPECT_EQ(board.StackCount(), 0);
}

TEST_F(MultiGridColorsTest, SystemColoursOfEveryStateWithoutACustomStyle) {
  using C = TNxMultiGrid::TNxMultiGridColors;
  struct TCase {
    bool RO, Foc, Act, Sel, FRO;
    nx_graphics::TColor Brush, Pen, Font;
  } cases[] = {
      {false, false, true, true, false, nx_graphics::clInactiveCaption, nx_graphics::cl3DLight, nx_graphics::clWindowText},
      {false, true, true, false, false, nx_graphics::clWindow, nx_graphics::cl3DLight, nx_graphics::clWindowText},
      {true, false, true, false, false, nx_graphics::cl3DLight, nx_graphics::clBtnFace, nx_graphics::clWindowText},
      {true, false, true, true, false, nx_graphics::cl3DLight, nx_graphics::clBtnFace, nx_graphics::clWindowText},
      {true, true, false, true, false, nx_graphics::clInactiveCaption, nx_graphics::clBtnFace, nx_graphics::clInactiveCaptionText},
      {false, false, false, false, true, nx_graphics::clWindow, nx_graphics::cl3DLight, nx_graphics::clWindowText},
      {false, true, false, true, true, nx_graphics::clInactiveCaption, nx_graphics::cl3DLight, nx_graphics::clInactiveCaptionText},
  };
  for (auto& c : cases) {
    nx_graphics::TColor b = 1, p = 1, f = 1;
    C::GetColorsForRow(c.RO, c.Foc, c.Act, c.Sel, c.FRO, false, b, p, f);
    EXPECT_EQ(b, c.Brush) << c.RO << c.Foc << c.Act << c.Sel << c.FRO;
    EXPECT_EQ(p, c.Pen) << c.RO << c.Foc << c.Act << c.Sel << c.FRO;
    EXPECT_EQ(f, c.Font) << c.RO << c.Foc << c.Act << c.Sel << c.FRO;
  }
}

TEST_F(MultiGridColorsTest, BackgroundFrameAndHeaderColoursByName) {
  nvcl_test::TKitStyleScope style;
  using C = TNxMultiGrid::TNxMultiGridColors;
  fManager->Colors[u"acl_GridBackgroundColor"] = RGB(1, 1, 1);
  fManager->Colors[u"acl_ActiveFrameAroundRecordHavingFocus"] = RGB(2, 2, 2);
  fManager->Colors[u"acl_InactiveFrameAroundRecordHavingFocus"] = RGB(3, 3, 3);
  fManager->Colors[u"acl_MultigridHotHeaderFont"] = RGB(4, 4, 4);
  fManager->Colors[u"acl_MultigridStandardHeaderFont"] = RGB(5, 5, 5);
  EXPECT_EQ(C::GetBackgroundColor(), RGB(1, 1, 1));
  EXPECT_EQ(C::GetFocusedRowFrameColor(true), RGB(2, 2, 2));
  EXPECT_EQ(C::GetFocusedRowFrameColor(false), RGB(3, 3, 3));
  EXPECT_EQ(C::GetHeaderFontColor(true, true), RGB(4, 4, 4));
  EXPECT_EQ(C::GetHeaderFontColor(false, true), RGB(5, 5, 5));
  EXPECT_EQ(C::GetHeaderFontColor(true, false), RGB(5, 5, 5));
}

TEST_F(MultiGridColorsTest, TheBackgroundIsNamedWhateverTheStyle) {
  fManager->Colors[u"acl_GridBackgroundColor"] = RGB(1, 1, 1);
  EXPECT_EQ(TNxMultiGrid::TNxMultiGridColors::GetBackgroundColor(), RGB(1, 1, 1));
}

// A context without the service look-up.
class TLookuplessContext : public nx_test::TTestContextBase<TInterfacedObject> {};

TEST_F(MultiGridColorsTest, AContextWithoutTheLookupRefusesAModalOverride) {
  TNxExchangeWaitWinBoard board;
  auto context = NxCreate<TLookuplessContext>();
  board.Init(TIntfPtr<INxContext>(static_cast<INxContext*>(context)), TNxExchangeWaitWinBoard::fmsModal);
  TIntfPtr<INxWaitWinBoard> first = NxCreate<TNxNullWaitWinBoard>();
  EXPECT_ANY_THROW(board.OverrideBoard(first));
  EXPECT_EQ(board.StackCount(), 0);
  board.SetForModalStatus(TNxExchangeWaitWinBoard::fmsAny);
  board.OverrideWithNullBoard();
  EXPECT_EQ(board.StackCount(), 1);
  board.RestoreBoard();
  EXPECT_EQ(board.StackCount(), 0);
}

}  // namespace rows_test
}  // namespace multigrid_test

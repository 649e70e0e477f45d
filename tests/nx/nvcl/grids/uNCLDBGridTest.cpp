// The styled data grid: its options and multi-select switch, the minimum heights, the record
// colours over focus, selection and current row (table and pixels, plain and under a style),
// the cell colour events' restore rule, the edge strip, the wheel and Ctrl+click, the
// indicator images under a custom style, and pictures in both looks.
#include "nx/nvcl/grids/uNCLDBGrid.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"
#include "tests/nx/nvcl/LinesLogTestSupport.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <algorithm>
#include <climits>

namespace nvcl_test {
namespace uNCLDBGridTest {

using dbgrid_test::NumberedTable;
using grid_test::PixelAt;

// One colour for every record name, font and background apart.
struct TNCLDBGridTestColor {
  const char16_t* Name;
  nx_graphics::TColor Back;
  nx_graphics::TColor Font;
};
const TNCLDBGridTestColor kRecordColors[] = {
    {u"ActiveSelectedRecordHavingFocus", RGB(200, 20, 20), RGB(255, 250, 250)},
    {u"InactiveSelectedRecordHavingFocus", RGB(20, 160, 40), RGB(250, 255, 250)},
    {u"ActiveRecordHavingFocus", RGB(20, 60, 200), RGB(250, 250, 255)},
    {u"InactiveSelectedRecordWithoutFocus", RGB(180, 180, 40), RGB(10, 10, 60)},
    {u"InactiveRecordHavingFocus", RGB(250, 250, 250), RGB(30, 30, 30)},
    {u"ActiveSelectedRecordWithoutFocus", RGB(160, 40, 160), RGB(240, 240, 200)},
    {u"ActiveRecordWithoutFocus", RGB(40, 160, 160), RGB(60, 0, 0)},
};
nx_graphics::TColor BackOf(const String& AName) {
  for (const auto& c : kRecordColors)
    if (AName == c.Name) return c.Back;
  return 0;
}
nx_graphics::TColor FontOf(const String& AName) {
  for (const auto& c : kRecordColors)
    if (AName == c.Name) return c.Font;
  return 0;
}
constexpr nx_graphics::TColor kDbBlank = RGB(236, 240, 246);
constexpr nx_graphics::TColor kDbGridBack = RGB(255, 255, 255);

class NCLDBGridTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    for (const auto& c : kRecordColors) {
      fManager->Colors[String(u"acl_") + c.Name + u"Back"] = c.Back;
      fManager->Colors[String(u"acl_") + c.Name + u"Font"] = c.Font;
    }
    fManager->Colors[u"acl_BlankColor"] = kDbBlank;
    fManager->Colors[u"acl_GridBackgroundColor"] = kDbGridBack;
    fManager->Colors[u"acl_GridLineColor"] = RGB(210, 215, 225);
    fManager->Colors[u"acl_GridFixedColor"] = RGB(228, 232, 238);
    fManager->Colors[u"acl_GridFixedBorderColor"] = RGB(190, 195, 205);
    fManager->Colors[u"acl_StyleFontColor"] = nx_graphics::clBlack;
    fManager->Colors[u"acl_SortingColumnTitleBack"] = RGB(250, 220, 150);
    fManager->Colors[u"acl_SortingColumnTitleFont"] = RGB(120, 40, 0);
    fManager->Colors[u"acl_ActiveFrameAroundRecordHavingFocus"] = RGB(10, 60, 150);
    fTable = NumberedTable(8);
    fSource.SetDataSet(fTable.get());
    fForm.SetBounds(0, 0, 320, 220);
    fOther.SetBounds(400, 0, 100, 100);
    fGrid.SetParent(&fForm);
    fGrid.SetBounds(0, 0, 300, 200);
    fGrid.SetDataSource(&fSource);
    fForm.Show();
    fGrid.SetFocus();
    fApp.ProcessMessages();
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    NCLControlsTest::TearDown();
  }
  // Selects the records of the ids (the current record is kept).
  void SelectIds(std::initializer_list<int> AIds) {
    const TBookmark here = fTable->GetBookmark();
    for (int id : AIds) {
      fTable->Locate(u"ID", Variant(id));
      fGrid.SelectedRows().SetCurrentRowSelected(true);
    }
    fTable->GotoBookmark(here);
  }
  // The grid's form active with the grid focused, or the other form active.
  void FocusGrid(bool AFocused) {
    if (AFocused) {
      fForm.ShowForm();
      fGrid.SetFocus();
    } else {
      fOther.ShowForm();
    }
    fApp.ProcessMessages();
  }
  // The colour at the middle right of a data cell of raw row ARow, in the grid's picture.
  nx_graphics::TColor CellBack(const TSurface& APicture, int ARow) {
    const TRect r = fGrid.CellRect(2, ARow);
    const nx_graphics::TPoint o = fGrid.ClientOrigin();
    return PixelAt(APicture, o.X + r.Right - 4, o.Y + (r.Top + r.Bottom) / 2);
  }

  TOwnedPtr<TMtMemoryData> fTable;
  TDataSource fSource{nullptr};
  TForm fForm{nullptr};
  TForm fOther{nullptr};
  TNCLDBGrid fGrid{nullptr};
};

TEST_F(NCLDBGridTest, OptionsSplitMultiSelectOffTheBase) {
  TNCLDBGrid fresh(nullptr);
  EXPECT_EQ(fresh.Options(), 0x6FFCu);
  EXPECT_FALSE(fresh.MultiSelect());
  EXPECT_FALSE(fresh.HasDBOption(dgEditing));
  EXPECT_FALSE(fresh.HasDBOption(dgAlwaysShowEditor));
  EXPECT_EQ(fresh.BorderStyle(), TBorderStyle::bsNone);

  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
  EXPECT_TRUE(fGrid.MultiSelect());
  EXPECT_FALSE(fGrid.HasDBOption(dgMultiSelect));
  EXPECT_TRUE(fGrid.Options() & DBGridOpt(dgMultiSelect));
  SelectIds({2, 3});
  EXPECT_EQ(fGrid.SelCount(), 2);
  // Unselected rows only after the switch goes off.
  fGrid.SetMultiSelect(false);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0);
  EXPECT_FALSE(fGrid.Options() & DBGridOpt(dgMultiSelect));
}

TEST_F(NCLDBGridTest, SelCountAndActiveRowNeedAnActiveLinkAndTheSwitch) {
  fGrid.SetMultiSelect(true);
  SelectIds({1});
  EXPECT_TRUE(fGrid.ActiveRowSelected());
  fTable->Close();
  EXPECT_EQ(fGrid.SelCount(), 0);
  EXPECT_FALSE(fGrid.ActiveRowSelected());
}

TEST_F(NCLDBGridTest, MinimumRowAndTitleHeights) {
  TFont small = fGrid.Font();
  small.Height = -8;
  fGrid.SetFont(small);
  fGrid.SetTitleFont(small);
  fGrid.LayoutChanged();
  EXPECT_GE(fGrid.DefaultRowHeight(), 25);
  EXPECT_GE(fGrid.GetRowHeights(0), 30);
  fGrid.SetRowsHeight(40);
  EXPECT_EQ(fGrid.RowsHeight(), 40);
  EXPECT_EQ(fGrid.GetRowHeights(0), 42);
}

// The record colours of every combination; the plain look and a custom style differ only for
// a focused, selected row that is not current.
TEST_F(NCLDBGridTest, RecordColourTable) {
  struct TCase {
    bool Focused, Selected, Current;
    const char16_t* Back;
    const char16_t* BackStyled;
    const char16_t* Font;
  };
  const TCase cases[] = {
      {true, true, true, u"ActiveSelectedRecordHavingFocus", u"ActiveSelectedRecordHavingFocus",
       u"ActiveSelectedRecordHavingFocus"},
      {true, true, false, u"InactiveSelectedRecordWithoutFocus", u"InactiveSelectedRecordHavingFocus",
       u"InactiveSelectedRecordHavingFocus"},
      {true, false, true, u"ActiveRecordHavingFocus", u"ActiveRecordHavingFocus", u"ActiveRecordHavingFocus"},
      {true, false, false, u"InactiveRecordHavingFocus", u"InactiveRecordHavingFocus", u"InactiveRecordHavingFocus"},
      {false, true, true, u"ActiveSelectedRecordWithoutFocus", u"ActiveSelectedRecordWithoutFocus",
       u"ActiveSelectedRecordWithoutFocus"},
      {false, true, false, u"InactiveSelectedRecordWithoutFocus", u"InactiveSelectedRecordWithoutFocus",
       u"InactiveSelectedRecordWithoutFocus"},
      {false, false, true, u"ActiveRecordWithoutFocus", u"ActiveRecordWithoutFocus", u"ActiveRecordWithoutFocus"},
      {false, false, false, u"InactiveRecordHavingFocus", u"InactiveRecordHavingFocus", u"InactiveRecordHavingFocus"},
  };
  fOther.Show();
  for (bool styled : {false, true}) {
    std::unique_ptr<TKitStyleScope> kit;
    if (styled) kit = std::make_unique<TKitStyleScope>();
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << styled << c.Focused << c.Selected << c.Current);
      FocusGrid(c.Focused);
      ASSERT_EQ(fGrid.Focused(), c.Focused);
      TNCLDBGrid::TNCLCell& cell = fGrid.Cell();
      EXPECT_EQ(cell.GetHighlightBackgroundColor(c.Current, c.Selected), BackOf(styled ? c.BackStyled : c.Back));
      EXPECT_EQ(cell.GetHighlightFontColor(c.Current, c.Selected), FontOf(c.Font));
    }
  }
  // A read-only grid that greys its content shows its other rows greyed in the plain look.
  FocusGrid(true);
  fGrid.SetGreyIfReadOnly(true);
  fGrid.SetReadOnly(true);
  EXPECT_EQ(fGrid.Cell().GetHighlightBackgroundColor(false, false), BackOf(u"InactiveSelectedRecordWithoutFocus"));
  // The font colours follow the same table, greyed rows included, focused or not.
  EXPECT_EQ(fGrid.Cell().GetHighlightFontColor(false, false), FontOf(u"InactiveSelectedRecordWithoutFocus"));
  FocusGrid(false);
  EXPECT_EQ(fGrid.Cell().GetHighlightFontColor(false, false), FontOf(u"InactiveSelectedRecordWithoutFocus"));
  TKitStyleScope kit;
  EXPECT_EQ(fGrid.Cell().GetHighlightBackgroundColor(false, false), BackOf(u"InactiveRecordHavingFocus"));
  EXPECT_EQ(fGrid.Cell().GetHighlightFontColor(false, false), FontOf(u"InactiveRecordHavingFocus"));
}

// The painted rows under a style made by the style builder: each of the eight combinations in
// its own colour, across the data cells and the row's edge; the outer 5 pixels blank.
TEST_F(NCLDBGridTest, PaintedRowsOfEveryCombinationUnderAStyle) {
  TKitStyleScope kit;
  fGrid.RecreateWnd();
  fGrid.SetMultiSelect(true);
  SelectIds({2, 3});
  fOther.Show();
  struct TStep {
    bool Focused;
    int CurrentId;
    // Expected names of raw rows 1..4 (ids 1..4).
    const char16_t* Rows[4];
  };
  const TStep steps[] = {
      {true, 2,
       {u"InactiveRecordHavingFocus", u"ActiveSelectedRecordHavingFocus", u"InactiveSelectedRecordHavingFocus",
        u"InactiveRecordHavingFocus"}},
      {true, 4,
       {u"InactiveRecordHavingFocus", u"InactiveSelectedRecordHavingFocus", u"InactiveSelectedRecordHavingFocus",
        u"ActiveRecordHavingFocus"}},
      {false, 2,
       {u"InactiveRecordHavingFocus", u"ActiveSelectedRecordWithoutFocus", u"InactiveSelectedRecordWithoutFocus",
        u"InactiveRecordHavingFocus"}},
      {false, 4,
       {u"InactiveRecordHavingFocus", u"InactiveSelectedRecordWithoutFocus", u"InactiveSelectedRecordWithoutFocus",
        u"ActiveRecordWithoutFocus"}},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(testing::Message() << s.Focused << s.CurrentId);
    fTable->Locate(u"ID", Variant(s.CurrentId));
    FocusGrid(s.Focused);
    fGrid.Invalidate();
    const TSurface picture = RenderToSurface(fGrid);
    const nx_graphics::TPoint o = fGrid.ClientOrigin();
    for (int row = 1; row <= 4; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(CellBack(picture, row), BackOf(s.Rows[row - 1]));
      const TRect r = fGrid.CellRect(2, row);
      const int y = o.Y + (r.Top + r.Bottom) / 2;
      EXPECT_EQ(PixelAt(picture, o.X + 2, y), kDbBlank);
    }
    if (s.Focused && s.CurrentId == 2) {
      EXPECT_TRUE(MatchesGolden(picture, "ncl_dbgrid_styled_focused"));
    }
    if (!s.Focused && s.CurrentId == 4) {
      EXPECT_TRUE(MatchesGolden(picture, "ncl_dbgrid_styled_unfocused"));
    }
  }
}

TEST_F(NCLDBGridTest, PlainLookPicture) {
  fGrid.SetMultiSelect(true);
  SelectIds({3});
  fTable->Locate(u"ID", Variant(2));
  fGrid.Invalidate();
  const TSurface picture = RenderToSurface(fGrid);
  EXPECT_TRUE(MatchesGolden(picture, "ncl_dbgrid_plain"));
  EXPECT_EQ(CellBack(picture, 2), BackOf(u"ActiveRecordHavingFocus"));
  EXPECT_EQ(CellBack(picture, 3), BackOf(u"InactiveSelectedRecordWithoutFocus"));
}

// A handler's colours stay on ordinary rows and are undone on highlighted rows, unless the
// grid is told to keep them.
TEST_F(NCLDBGridTest, CellColourHandlersAndTheRestoreRule) {
  struct TCase {
    bool Highlight, Ignore, Params;
    bool Kept;
  };
  const TCase cases[] = {{false, false, true, true},  {true, false, true, false}, {true, true, true, true},
                         {false, false, false, true}, {true, false, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Highlight << c.Ignore << c.Params);
    fGrid.OnGetCellParams = nullptr;
    fGrid.OnGetCellProps = nullptr;
    bool highlightSeen = !c.Highlight;
    if (c.Params)
      fGrid.OnGetCellParams = [&](TObject*, TField*, TFont& AFont, TColor& ABack, bool AHighlight) {
        highlightSeen = AHighlight;
        AFont.Color = nx_graphics::clRed;
        ABack = nx_graphics::clYellow;
      };
    else
      fGrid.OnGetCellProps = [&](TObject*, TField*, TFont& AFont, TColor& ABack) {
        highlightSeen = c.Highlight;
        AFont.Color = nx_graphics::clRed;
        ABack = nx_graphics::clYellow;
      };
    fGrid.SetIgnoreRestoreHighlightColor(c.Ignore);
    TFont font;
    font.Color = nx_graphics::clBlack;
    TColor back = nx_graphics::clWhite;
    fGrid.DoGetCellParams(nullptr, font, back, c.Highlight);
    EXPECT_EQ(highlightSeen, c.Highlight);
    EXPECT_EQ(back, c.Kept ? nx_graphics::clYellow : nx_graphics::clWhite);
    EXPECT_EQ(font.Color, c.Kept ? nx_graphics::clRed : nx_graphics::clBlack);
  }
  // In a painted grid: the handler's background shows on an ordinary row only.
  fGrid.SetIgnoreRestoreHighlightColor(false);
  fGrid.OnGetCellProps = [](TObject*, TField*, TFont&, TColor& ABack) { ABack = nx_graphics::clYellow; };
  fGrid.OnGetCellParams = nullptr;
  fGrid.Invalidate();
  const TSurface picture = RenderToSurface(fGrid);
  EXPECT_EQ(CellBack(picture, 1), BackOf(u"ActiveRecordHavingFocus"));
  EXPECT_EQ(CellBack(picture, 2), nx_graphics::clYellow);
}

// A data cell handler finds each cell as the default drawing left it, its text drawn; the
// grid's picture is the same with the handler as without it, plain and under a style, on
// ordinary, selected and current rows.
TEST_F(NCLDBGridTest, ADataCellHandlerSeesTheTextAndThePictureStaysTheSame) {
  ASSERT_EQ(fGrid.Columns().State(), TDBGridColumnsState::csDefault);
  fGrid.SetMultiSelect(true);
  SelectIds({3});
  fTable->Locate(u"ID", Variant(2));
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled);
    std::unique_ptr<TKitStyleScope> kit;
    if (styled) kit = std::make_unique<TKitStyleScope>();
    fGrid.OnDrawDataCell = nullptr;
    fGrid.Invalidate();
    const TSurface without = RenderToSurface(fGrid);
    int cells = 0, withText = 0;
    fGrid.OnDrawDataCell = [&](TObject*, const TRect& ARect, TField*, TGridDrawState) {
      TCanvas& canvas = *fGrid.PaintCanvas();
      const TColor back = canvas.GetPixel(ARect.Left + 1, ARect.Top + 1);
      bool ink = false;
      for (int y = ARect.Top; y < ARect.Bottom && !ink; ++y)
        for (int x = ARect.Left; x < ARect.Right && !ink; ++x) ink = canvas.GetPixel(x, y) != back;
      ++cells;
      if (ink) ++withText;
    };
    fGrid.Invalidate();
    const TSurface with = RenderToSurface(fGrid);
    EXPECT_GE(cells, 8);  // ids 1..4 in both columns at least
    EXPECT_EQ(withText, cells);
    EXPECT_TRUE(with == without);
  }
  fGrid.OnDrawDataCell = nullptr;
}

// Without row select only the current cell is selected, yet every cell of the current row is
// highlighted for a cell colour handler (and only those): the grid always shows its selection.
TEST_F(NCLDBGridTest, WithoutRowSelectTheWholeCurrentRowIsHighlightedForTheHandler) {
  fGrid.SetOptions(fGrid.Options() & ~DBGridOpt(dgRowSelect));
  fTable->Locate(u"ID", Variant(2));
  std::vector<std::pair<int, bool>> seen;
  fGrid.OnGetCellParams = [&](TObject*, TField*, TFont&, TColor&, bool AHighlight) {
    seen.push_back({fTable->FieldByName(u"ID")->AsInteger(), AHighlight});
  };
  fGrid.Invalidate();
  RenderToSurface(fGrid);
  int current = 0;
  for (const auto& [id, highlight] : seen) {
    EXPECT_EQ(highlight, id == 2) << id;
    current += id == 2;
  }
  EXPECT_GE(current, 2) << "both columns of the current row";
  fGrid.OnGetCellParams = nullptr;
}

TEST_F(NCLDBGridTest, WheelMovesRowsOnlyInTheActiveWindow) {
  const TRect r = fGrid.CellRect(2, 2);
  TUserInput::MouseWheel(fGrid, r.Left + 4, r.Top + 4, -120);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 2);
  TUserInput::MouseWheel(fGrid, r.Left + 4, r.Top + 4, 120);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
  // Ctrl: by columns, never left of the first scrollable column.
  const int left = fGrid.LeftCol();
  ASSERT_EQ(left, fGrid.FixedCols());
  TUserInput::MouseWheel(fGrid, r.Left + 4, r.Top + 4, 120, ssCtrl);
  EXPECT_EQ(fGrid.LeftCol(), left);
  // Another window active: nothing.
  fOther.Show();
  fOther.SetFocus();
  fApp.ProcessMessages();
  TUserInput::MouseWheel(fGrid, r.Left + 4, r.Top + 4, -120);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1);
}

// Ctrl with the wheel turned down scrolls one column right while the left column is before
// the last one, and turned up back to the first scrollable column, never past either end.
TEST_F(NCLDBGridTest, CtrlWheelScrollsColumnsBetweenTheEnds) {
  for (int i = 0; i < fGrid.Columns().Count(); ++i) fGrid.Columns().Items(i)->SetWidth(200);
  fApp.ProcessMessages();
  const TRect r = fGrid.CellRect(1, 2);
  const int last = fGrid.ColCount() - 1;
  ASSERT_GT(last, fGrid.FixedCols());
  for (int expected = fGrid.FixedCols() + 1; expected <= last + 1; ++expected) {
    TUserInput::MouseWheel(fGrid, r.Left + 4, r.Top + 4, -120, ssCtrl);
    EXPECT_EQ(fGrid.LeftCol(), std::min(expected, last));
  }
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 1) << "no row moved";
  for (int i = 0; i <= last; ++i) TUserInput::MouseWheel(fGrid, r.Left + 4, r.Top + 4, 120, ssCtrl);
  EXPECT_EQ(fGrid.LeftCol(), fGrid.FixedCols());
}

TEST_F(NCLDBGridTest, CtrlClickTogglesTheRowWithMultiSelect) {
  fGrid.SetMultiSelect(true);
  const TRect r = fGrid.CellRect(2, 3);
  TUserInput::MouseDown(fGrid, r.Left + 4, r.Top + 4, TMouseButton::mbLeft, ssCtrl);
  TUserInput::MouseUp(fGrid, r.Left + 4, r.Top + 4, TMouseButton::mbLeft, ssCtrl);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 3);
  EXPECT_EQ(fGrid.SelCount(), 1);
  EXPECT_EQ(fGrid.PressedColumn(), fGrid.Columns().Items(1));
  fApp.AdvanceClock(1000);
  TUserInput::MouseDown(fGrid, r.Left + 4, r.Top + 4, TMouseButton::mbLeft, ssCtrl);
  TUserInput::MouseUp(fGrid, r.Left + 4, r.Top + 4, TMouseButton::mbLeft, ssCtrl);
  EXPECT_EQ(fGrid.SelCount(), 0);
}

// Ctrl+click on a title row toggles the current row only without column sizing; with it the
// title row is the columns' handle, and without the switch nothing is selected at all.
TEST_F(NCLDBGridTest, CtrlClickOnATitleAndWithoutTheSwitch) {
  const auto ctrlClick = [&](int ARow) {
    const TRect r = fGrid.CellRect(2, ARow);
    fApp.AdvanceClock(1000);
    TUserInput::MouseDown(fGrid, r.Left + 4, r.Top + 4, TMouseButton::mbLeft, ssCtrl);
    TUserInput::MouseUp(fGrid, r.Left + 4, r.Top + 4, TMouseButton::mbLeft, ssCtrl);
  };
  ctrlClick(3);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 3);
  EXPECT_EQ(fGrid.SelectedRows().Count(), 0) << "no multi-select";
  fGrid.SetMultiSelect(true);
  ctrlClick(0);
  EXPECT_EQ(fGrid.SelCount(), 0) << "the title row with column sizing";
  fGrid.SetOptions(fGrid.Options() & ~DBGridOpt(dgColumnResize));
  ctrlClick(0);
  EXPECT_EQ(fGrid.SelCount(), 1) << "the title row without column sizing";
}

// The row height set by the user of the grid: the data rows take it, the title two pixels
// more, and the rows are counted again; the extremes of the range are taken without harm.
TEST_F(NCLDBGridTest, RowsHeightSizesTheRows) {
  const int before = fGrid.VisibleRowCount();
  fGrid.SetRowsHeight(40);
  EXPECT_EQ(fGrid.RowsHeight(), 40);
  EXPECT_EQ(fGrid.DefaultRowHeight(), 40);
  EXPECT_EQ(fGrid.GetRowHeights(0), 42);
  EXPECT_LT(fGrid.VisibleRowCount(), before);
  EXPECT_EQ(fGrid.RowCount(), 1 + std::min(8, fGrid.VisibleRowCount()));
  EXPECT_GE(fGrid.FixedRowsHeight(), 42);
  EXPECT_LE(fGrid.FixedRowsHeight(), 42 + fGrid.GridLineWidth());
  for (int h : {0, -5, INT_MAX, INT_MIN, 25}) {
    fGrid.SetRowsHeight(h);
    nx_widgets::RenderToSurface(fGrid);
  }
  EXPECT_EQ(fGrid.RowsHeight(), 25);
  EXPECT_EQ(fGrid.GetRowHeights(0), 27);
}

// Over the title buttons no context menu opens; over the data it does; the top-left event
// follows a scroll.
TEST_F(NCLDBGridTest, NoContextMenuOverTitleButtons) {
  nx_widgets::TPopupMenu menu(nullptr);
  int popups = 0;
  menu.OnPopup = [&](TObject*) { ++popups; };
  fGrid.SetPopupMenu(&menu);
  fGrid.SetTitleButtons(true);
  const auto rightClick = [&](int ARow) {
    const TRect r = fGrid.CellRect(2, ARow);
    TUserInput::MouseDown(fGrid, r.Left + 4, r.Top + 4, TMouseButton::mbRight);
    TUserInput::MouseUp(fGrid, r.Left + 4, r.Top + 4, TMouseButton::mbRight);
    fApp.ProcessMessages();
  };
  rightClick(0);
  EXPECT_EQ(popups, 0) << "over the title buttons";
  rightClick(2);
  EXPECT_EQ(popups, 1) << "over the data";
  fGrid.SetTitleButtons(false);
  rightClick(0);
  EXPECT_EQ(popups, 2) << "titles without buttons";
  fGrid.SetPopupMenu(nullptr);

  int topLeft = 0;
  fGrid.OnTopLeftChanged = [&](TObject*) { ++topLeft; };
  for (int i = 0; i < fGrid.Columns().Count(); ++i) fGrid.Columns().Items(i)->SetWidth(200);
  const TRect r = fGrid.CellRect(1, 2);
  TUserInput::MouseWheel(fGrid, r.Left + 4, r.Top + 4, -120, ssCtrl);
  EXPECT_EQ(topLeft, 1);
}

// A read-only grid opens no editor, whatever its options; a wheel turn of no delta is a
// turn down.
TEST_F(NCLDBGridTest, ReadOnlyOpensNoEditorAndAZeroWheelMovesDown) {
  fGrid.SetOptions((fGrid.Options() & ~DBGridOpt(dgRowSelect)) | DBGridOpt(dgEditing));
  const auto editorShown = [&] { return fGrid.InplaceEditor() && fGrid.InplaceEditor()->Visible(); };
  fGrid.SetReadOnly(true);
  TUserInput::PressKey(VK_F2);
  EXPECT_FALSE(editorShown());
  TUserInput::TypeText(u"x");
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Row 1");
  EXPECT_EQ(fTable->State(), dsBrowse);
  fGrid.SetReadOnly(false);
  TUserInput::PressKey(VK_F2);
  EXPECT_TRUE(editorShown());
  TUserInput::PressKey(VK_ESCAPE);
  fGrid.SetFocus();
  const TRect r = fGrid.CellRect(2, 2);
  TUserInput::MouseWheel(fGrid, r.Left + 4, r.Top + 4, 0);
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 2);
}

// Codes 33 ... 37 by focus: the arrow of the current record, the plain glyphs for edit and
// insert (no picture in the list), the selection pictures.
TEST_F(NCLDBGridTest, IndicatorImagesUnderACustomStyle) {
  struct TCase {
    int Code;
    int Focused, Unfocused;
  };
  const TCase cases[] = {{33, 5, 7}, {34, -1, -1}, {35, -1, -1}, {36, 1, 3}, {37, 0, 2}, {38, -1, -1}};
  for (const TCase& c : cases) {
    EXPECT_EQ(NCLDBGridIndicatorImage(c.Code, true), c.Focused) << c.Code;
    EXPECT_EQ(NCLDBGridIndicatorImage(c.Code, false), c.Unfocused) << c.Code;
  }
}

// Under a custom style the indicator takes the row's colours: the pencil of the record being
// edited is drawn in the current row's font colour on its background.
TEST_F(NCLDBGridTest, EditedRecordGlyphInTheRowFontColourUnderAStyle) {
  TKitStyleScope kit;
  fGrid.RecreateWnd();
  fTable->Locate(u"ID", Variant(2));
  fTable->Edit();
  FocusGrid(true);
  fGrid.Invalidate();
  const TSurface picture = RenderToSurface(fGrid);
  const nx_graphics::TPoint o = fGrid.ClientOrigin();
  const TRect cell = fGrid.CellRect(0, 2);
  const TColor font = FontOf(u"ActiveRecordHavingFocus"), back = BackOf(u"ActiveRecordHavingFocus");
  int inFont = 0, inBack = 0;
  for (int y = cell.Top; y < cell.Bottom; ++y)
    for (int x = cell.Left; x < cell.Right; ++x) {
      const TColor c = PixelAt(picture, o.X + x, o.Y + y);
      inFont += c == font;
      inBack += c == back;
    }
  EXPECT_GT(inFont, 8) << "the pencil in the row's font colour";
  EXPECT_GT(inBack, cell.Width() * cell.Height() / 2) << "on the row's background";
  fTable->Cancel();
}

TEST_F(NCLDBGridTest, ColumnAtAndTitleColoursBySortMarker) {
  class TMarkedGrid : public TNCLDBGrid {
   public:
    using TNCLDBGrid::TNCLDBGrid;
    using TNCLDBGrid::GetTitleBackColor;
    using TNCLDBGrid::GetTitleFontColor;
    TColumn* Sorted = nullptr;
    void GetBtnParams(TColumn* AColumn, TFont&, TColor&, TSortMarker& AMarker, bool) override {
      if (AColumn == Sorted) AMarker = TSortMarker::smUp;
    }
  };
  TMarkedGrid g(nullptr);
  g.SetDataSource(&fSource);
  g.SetParent(&fForm);
  EXPECT_EQ(g.ColumnAt(0), nullptr);
  EXPECT_EQ(g.ColumnAt(1), g.Columns().Items(0));
  EXPECT_EQ(g.ColumnAt(3), nullptr);
  // Raw columns no grid has, to the ends of the integer range, with and without the
  // indicator.
  for (bool indicator : {true, false}) {
    SCOPED_TRACE(indicator);
    g.SetOptions(indicator ? g.Options() | DBGridOpt(dgIndicator) : g.Options() & ~DBGridOpt(dgIndicator));
    for (int raw : {INT_MIN, INT_MIN + 1, -1, INT_MAX - 1, INT_MAX}) EXPECT_EQ(g.ColumnAt(raw), nullptr) << raw;
  }
  EXPECT_EQ(g.ColumnAt(0), g.Columns().Items(0));
  g.SetOptions(g.Options() | DBGridOpt(dgIndicator));
  g.Sorted = g.Columns().Items(1);
  EXPECT_EQ(g.GetTitleBackColor(g.Columns().Items(1)), RGB(250, 220, 150));
  EXPECT_EQ(g.GetTitleFontColor(g.Columns().Items(1)), RGB(120, 40, 0));
  EXPECT_EQ(g.GetTitleBackColor(g.Columns().Items(0)), kDbBlank);
  EXPECT_EQ(g.GetTitleFontColor(g.Columns().Items(0)), nx_graphics::clBlack);
  g.SetDataSource(nullptr);
}

TEST_F(NCLDBGridTest, SuppressIndicatorColumnAtLoad) {
  TNCLDBGrid g(nullptr);
  g.SetSuppressIndicatorColumn(true);
  g.Loaded();
  EXPECT_FALSE(g.Options() & DBGridOpt(dgIndicator));
  g.SetSuppressIndicatorColumn(false);
  g.Loaded();
  EXPECT_TRUE(g.Options() & DBGridOpt(dgIndicator));
}

TEST_F(NCLDBGridTest, LocateKeepsRowsVisibleAfterTheFoundRecord) {
  fTable->Last();
  EXPECT_TRUE(fGrid.Locate(u"ID", Variant(3), 2));
  EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 3);
  EXPECT_FALSE(fGrid.Locate(u"ID", Variant(99), 2));
}

// The move after the found record is as long as the position asks, to the ends of the range;
// whatever it reaches, the way back ends on the found record.
TEST_F(NCLDBGridTest, LocateWithAPositionAtTheEndsOfTheRangeKeepsTheFoundRecord) {
  for (const int position : {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX}) {
    SCOPED_TRACE(position);
    fTable->Last();
    EXPECT_TRUE(fGrid.Locate(u"ID", Variant(3), position));
    EXPECT_EQ(fTable->FieldByName(u"ID")->AsInteger(), 3);
  }
}

TEST_F(NCLDBGridTest, TheScrollingHookServesTheGrid) {
  const auto* hooks = nx_widgets::TCustomStyleEngine::RegisteredHooks(&typeid(TNCLDBGrid));
  ASSERT_TRUE(hooks);
  EXPECT_TRUE(std::any_of(hooks->begin(), hooks->end(), [](const nx_widgets::TStyleHookClass& AHook) {
    return *AHook.Class == typeid(TNCLScrollingStyleHook);
  }));
}

// With the trace log on, each handled message is bracketed by its entries with the grid's
// name and the counter, which rises by one a message; with the log off nothing is written.
TEST_F(NCLDBGridTest, TheTraceOfHandledMessages) {
  class TTracedGrid : public TNCLDBGrid {
   public:
    using TNCLDBGrid::TNCLDBGrid;
    TLinesLog Log;
    bool On = false;

   protected:
    TNxMonitorLog* TraceLog() override { return On ? &Log : nullptr; }
  };
  TTracedGrid g(nullptr);
  g.Log.On = true;
  g.SetName(u"G");
  const int start = g.NumberMessage();
  g.On = true;
  g.Perform(WM_USER + 7, 0, 0);
  g.Perform(WM_USER + 7, 0, 0);
  ASSERT_EQ(g.Log.Lines.size(), 4u);
  EXPECT_EQ(g.Log.Lines[0], u"TNCLDBGrid.WndProc_Before:G_" + IntToStr(start + 100001));
  EXPECT_EQ(g.Log.Lines[1], u"TNCLDBGrid.WndProc_After :G_" + IntToStr(start + 100001));
  EXPECT_EQ(g.Log.Lines[2], u"TNCLDBGrid.WndProc_Before:G_" + IntToStr(start + 100002));
  EXPECT_EQ(g.NumberMessage(), start + 2);
  g.On = false;
  g.Log.Lines.clear();
  g.Perform(WM_USER + 7, 0, 0);
  EXPECT_TRUE(g.Log.Lines.empty());
}

// The edge strip's row colour reaches a line width above and below the row, so the line
// between two rows takes the colour of the row below; the strip itself is the blank colour.
TEST_F(NCLDBGridTest, EdgeStripsCoverTheRowLinesInTheColourOfTheRowBelow) {
  fGrid.SetMultiSelect(true);
  SelectIds({2, 3});
  fTable->Locate(u"ID", Variant(2));
  FocusGrid(true);
  fGrid.Invalidate();
  const TSurface picture = RenderToSurface(fGrid);
  const nx_graphics::TPoint o = fGrid.ClientOrigin();
  // The plain look: a focused, selected row that is not current takes the colour without focus.
  const char16_t* below[] = {u"ActiveSelectedRecordHavingFocus", u"InactiveSelectedRecordWithoutFocus",
                             u"InactiveRecordHavingFocus"};
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    const TRect r = fGrid.CellRect(2, row);
    EXPECT_EQ(PixelAt(picture, o.X + 2, o.Y + (r.Top + r.Bottom) / 2), kDbBlank);
    EXPECT_EQ(PixelAt(picture, o.X + 2, o.Y + r.Bottom), BackOf(below[row - 1]));
  }
}

}  // namespace uNCLDBGridTest
}  // namespace nvcl_test

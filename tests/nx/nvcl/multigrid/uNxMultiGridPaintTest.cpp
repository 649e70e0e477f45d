// The multi-line grid's painting: a two-line layout of three records with the header, a
// selected row, the current row being inserted and a cell whose text fails ("Chyba!"), in the
// classic drawing and in a custom style (golden pictures); only dirty rows and the current row
// are rendered again; the empty area takes its named colour; the header follows the current
// row's layout.
#include "nx/nvcl/style/uNxDisplaySettings.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"

#include <limits>

namespace multigrid_test {
namespace paint_test {

using nx_graphics::TSurface;

class MultiGridPaintTest : public MultiGridTest {
 protected:
  void Build() {
    Open(3);
    TNxMultiGridColumn* id = AddColumn(u"ID", 0, 0, 0, 50);
    TNxMultiGridColumn* name = AddColumn(u"NAME", 0, 0, 1, 80);
    TNxMultiGridColumn* amount = AddColumn(u"AMOUNT", 0, 1, 0, 90);
    TNxMultiGridColumn* day = AddColumn(u"DAY", 0, 1, 1, 120);
    id->SetCaption(u"Číslo");
    name->SetCaption(u"Názov");
    name->SetElastic(true);
    amount->SetCaption(u"Suma");
    day->SetCaption(u"Dátum");
    name->OnGetTextEvent = [this](TNxMultiGridCustomColumn*, String& T) {
      if (fTable->FieldByName(u"ID")->AsInteger() == 3) throw Exception(u"broken");
      (void)T;
    };
    Place(340, 240);
    fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goMultiSelect));
    fTable->Locate(u"ID", Variant(3));
    fGrid.SelectedRows().AddItem(fTable->GetBookmark());
    fTable->Locate(u"ID", Variant(2));
    fTable->Insert();
    fTable->FieldByName(u"ID")->SetAsInteger(9);
    fTable->FieldByName(u"NAME")->SetAsString(u"Nový");
    fApp.ProcessMessages();
  }
};

TEST_F(MultiGridPaintTest, ClassicDrawingOfTwoLineRows) {
  Build();
  const TSurface picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "multigrid_classic"));
  fTable->Cancel();
}

TEST_F(MultiGridPaintTest, CustomStyleDrawingOfTwoLineRows) {
  nvcl_test::TKitStyleScope style;
  fManager->Colors[u"acl_GridBackgroundColor"] = RGB(236, 240, 245);
  fManager->Colors[u"acl_MultiGridExtLineColor"] = RGB(180, 190, 205);
  fManager->Colors[u"acl_GridLineColor"] = RGB(200, 208, 220);
  fManager->Colors[u"acl_InactiveRecordWithoutFocusBack"] = RGB(255, 255, 255);
  fManager->Colors[u"acl_InactiveRecordWithoutFocusFont"] = RGB(30, 30, 30);
  fManager->Colors[u"acl_InactiveSelectedRecordWithoutFocusBack"] = RGB(205, 225, 250);
  fManager->Colors[u"acl_InactiveSelectedRecordWithoutFocusFont"] = RGB(20, 40, 90);
  fManager->Colors[u"acl_ActiveRecordWithoutFocusBack"] = RGB(255, 240, 200);
  fManager->Colors[u"acl_ActiveRecordWithoutFocusFont"] = RGB(0, 0, 0);
  fManager->Colors[u"acl_ActiveSelectedRecordWithoutFocusBack"] = RGB(170, 200, 240);
  fManager->Colors[u"acl_InactiveFrameAroundRecordHavingFocus"] = RGB(230, 140, 0);
  fManager->Colors[u"acl_MultigridStandardHeaderFont"] = RGB(40, 60, 100);
  fManager->Colors[u"acl_MultigridHotHeaderFont"] = RGB(0, 90, 200);
  fManager->Colors[u"acl_ActiveRecordHavingFocusBack"] = RGB(255, 225, 160);
  fManager->Colors[u"acl_ActiveRecordHavingFocusFont"] = RGB(0, 0, 0);
  fManager->Colors[u"acl_InactiveSelectedRecordHavingFocusBack"] = RGB(190, 215, 250);
  fManager->Colors[u"acl_InactiveSelectedRecordHavingFocusFont"] = RGB(20, 40, 90);
  fManager->Colors[u"acl_ActiveFrameAroundRecordHavingFocus"] = RGB(230, 120, 0);
  nvcl_test::TImageListRegistry images;  // the indicator and button pictures
  Build();
  const TSurface picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "multigrid_ownstyle"));
  // The empty area below the last row takes its named colour.
  const int below = fGrid.RowRect(fGrid.ScreenRow(fGrid.DataRowCount())).Top + 3;
  EXPECT_EQ(nx_graphics::PixelToColor(picture.Pixel(200, below)), RGB(255, 255, 255));
  fTable->Cancel();
}

TEST_F(MultiGridPaintTest, OnlyDirtyRowsAndTheCurrentRowAreRenderedAgain) {
  Open(5);
  AddColumn(u"ID", 0, 0, 0, 50);
  AddColumn(u"NAME", 0, 1, 0, 80);
  Place(300, 200);
  fGrid.Repaint();
  const int rows = fGrid.DataRowCount();
  ASSERT_GE(rows, 3);
  int before = fGrid.RenderCount();
  fGrid.Invalidate();
  fGrid.Update();
  EXPECT_EQ(fGrid.RenderCount() - before, 2);  // the current row and the header
  before = fGrid.RenderCount();
  fGrid.RepaintRow(2);
  fGrid.Update();
  EXPECT_EQ(fGrid.RenderCount() - before, 3);
  before = fGrid.RenderCount();
  fTable->Next();  // a move within the window: the old and the new current row
  fGrid.Update();
  EXPECT_LE(fGrid.RenderCount() - before, rows + 1);
  before = fGrid.RenderCount();
  fGrid.RepaintGrid();
  fGrid.Update();
  EXPECT_EQ(fGrid.RenderCount() - before, rows + 1);
}

// Paged down and back one row at a time, the rows show their new records exactly as every
// row drawn again shows them.
TEST_F(MultiGridPaintTest, ScrolledRowsLookAsRowsDrawnAgain) {
  Open(60);
  AddColumn(u"ID", 0, 0, 0, 50);
  AddColumn(u"NAME", 0, 0, 1, 80);
  AddColumn(u"AMOUNT", 0, 1, 0, 90);
  Place(300, 200);
  fGrid.Update();
  const int page = fGrid.DataRowCount();
  ASSERT_GE(page, 3);
  for (const int step : {page, page, -1, page, 1}) {
    SCOPED_TRACE(step);
    fTable->MoveBy(step);
    fGrid.Update();
    const TSurface scrolled = nx_widgets::RenderToSurface(fGrid);
    fGrid.RepaintGrid();
    const TSurface drawnAgain = nx_widgets::RenderToSurface(fGrid);
    EXPECT_TRUE(scrolled == drawnAgain);
  }
}

// A field whose reading fails (its text handler raises) paints that cell as the text "Chyba!",
// exactly as a cell that holds "Chyba!"; the rest of its row and the rows below are painted.
TEST_F(MultiGridPaintTest, AFailingCellShowsTheErrorTextAndThePaintGoesOn) {
  Open(3);
  TNxMultiGridColumn* name = AddColumn(u"NAME", 0, 0, 0, 120);
  TNxMultiGridColumn* id = AddColumn(u"ID", 0, 0, 1, 60);
  Place(300, 120);
  // Row 3 holds the text the failing cell must show; the user stands on row 2.
  fTable->Last();
  fTable->Edit();
  fTable->FieldByName(u"NAME")->SetAsString(u"Chyba!");
  fTable->Post();
  fTable->First();
  fTable->Next();
  fTable->FieldByName(u"NAME")->OnGetText = [this](TField* AField, String& AText, bool) {
    if (fTable->FieldByName(u"ID")->AsInteger() == 1) throw Exception(u"Hodnotu nemožno prečítať");
    AText = AField->AsString();
  };
  fGrid.RepaintGrid();
  nx_graphics::TSurface s;
  ASSERT_NO_THROW(s = nx_widgets::RenderToSurface(fGrid));
  // The pixels of AColumn's cell in data row ARow.
  auto cell = [&](int ARow, TNxMultiGridColumn* AColumn) {
    const TRect cells = fGrid.CellsRect(fGrid.ScreenRow(ARow));
    std::vector<nx_graphics::TPixel> result;
    for (int y = cells.Top + AColumn->Top(); y < cells.Top + AColumn->Top() + AColumn->Height(); ++y)
      for (int x = cells.Left + AColumn->Left(); x < cells.Left + AColumn->Left() + AColumn->Width(); ++x)
        result.push_back(s.Pixel(x, y));
    return result;
  };
  EXPECT_EQ(cell(0, name), cell(2, name)) << "the failing cell reads \"Chyba!\"";
  EXPECT_NE(cell(0, name), cell(1, name));
  // The ID cells of the first and the last row carry their own numbers.
  EXPECT_NE(cell(0, id), cell(2, id));
  fTable->FieldByName(u"NAME")->OnGetText = nullptr;
}

// A record whose layout index names no layout (a hostile answer of the event) paints its
// background and margins only: no cell text, no failure.
TEST_F(MultiGridPaintTest, ARecordWithoutALayoutPaintsItsBackgroundOnly) {
  Open(3);
  AddColumn(u"NAME", 0, 0, 0, 120);
  Place(300, 140);
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  for (int layout : {-1, 1, hi, lo}) {
    fGrid.OnLayoutIndexNeeded = [this, layout](TObject*, int& ALayout) {
      if (fTable->FieldByName(u"ID")->AsInteger() == 2) ALayout = layout;
    };
    fGrid.RepaintGrid();
    TSurface s;
    ASSERT_NO_THROW(s = nx_widgets::RenderToSurface(fGrid)) << layout;
    const TRect cells = fGrid.CellsRect(fGrid.ScreenRow(1));
    const nx_graphics::TPixel back = s.Pixel(cells.Left + 3, cells.Top + 3);
    int other = 0;
    for (int y = cells.Top + 1; y < cells.Bottom - 1; ++y)
      for (int x = cells.Left + 1; x < std::min(cells.Right, s.Width()) - 1; ++x) other += s.Pixel(x, y) != back;
    EXPECT_EQ(other, 0) << layout;
    // The other records keep their text.
    const TRect first = fGrid.CellsRect(fGrid.ScreenRow(2));
    int ink = 0;
    for (int y = first.Top + 1; y < first.Bottom - 1; ++y)
      for (int x = first.Left + 1; x < first.Left + 60; ++x) ink += s.Pixel(x, y) != s.Pixel(first.Left + 100, first.Top + 3);
    EXPECT_GT(ink, 0) << layout;
  }
}

TEST_F(MultiGridPaintTest, TheHeaderFollowsTheCurrentRowsLayout) {
  Open(3);
  TNxMultiGridColumn* a = AddColumn(u"ID", 0, 0, 0, 200);
  TNxMultiGridColumn* b = AddColumn(u"NAME", 1, 0, 0, 60);
  a->SetCaption(u"AAAA");
  b->SetCaption(u"BBBB");
  fGrid.OnLayoutIndexNeeded = [this](TObject*, int& L) { L = fTable->FieldByName(u"ID")->AsInteger() == 2 ? 1 : 0; };
  Place(300, 150);
  const TSurface first = nx_widgets::RenderToSurface(fGrid);
  fTable->Next();
  fApp.ProcessMessages();
  const TSurface second = nx_widgets::RenderToSurface(fGrid);
  const nx_graphics::TRect header = fGrid.CellsRect(0);
  const nx_graphics::TRect body = fGrid.CellsRect(fGrid.ScreenRow(2));
  // The header strip changes (the caption and the cell's edge); the last row stays as it was.
  bool differs = false, bodyDiffers = false;
  for (int y = header.Top; y < header.Bottom; ++y)
    for (int x = header.Left; x < header.Right; ++x) differs = differs || first.Pixel(x, y) != second.Pixel(x, y);
  for (int y = body.Top + 2; y < body.Bottom - 2; ++y)
    for (int x = body.Left; x < body.Right; ++x) bodyDiffers = bodyDiffers || first.Pixel(x, y) != second.Pixel(x, y);
  EXPECT_FALSE(bodyDiffers);
  EXPECT_TRUE(differs);
  EXPECT_EQ(fGrid.RowLayout(fGrid.RowIndex()), 1);
}

// The colour of the text background is its own: the cell keeps the row's fill and only the
// strip behind the text takes the colour the event gives.
TEST_F(MultiGridPaintTest, TheTextBackgroundColourPaintsBehindTheTextOnly) {
  Open(3);
  AddColumn(u"NAME", 0, 0, 0, 150);
  fGrid.OnGetBackgroundColor = [](TObject*, TNxMultiGridCustomColumn*, int, bool, bool, nx_graphics::TColor& AColor) {
    AColor = RGB(255, 0, 0);
  };
  Place(300, 150);
  const TSurface picture = nx_widgets::RenderToSurface(fGrid);
  const nx_graphics::TRect cells = fGrid.CellsRect(fGrid.ScreenRow(1));  // not the current row
  int red = 0;
  for (int y = cells.Top; y < cells.Bottom; ++y)
    for (int x = cells.Left; x < cells.Left + 150; ++x)
      red += nx_graphics::PixelToColor(picture.Pixel(x, y)) == RGB(255, 0, 0) ? 1 : 0;
  EXPECT_GT(red, 0);
  // Beyond the text the cell keeps the row's colour.
  const nx_graphics::TColor tail = nx_graphics::PixelToColor(picture.Pixel(cells.Left + 140, cells.Top + cells.Height() / 2));
  EXPECT_NE(tail, RGB(255, 0, 0));
  EXPECT_LT(red, 150 * cells.Height() / 2);
}

// A text taller and wider than its cell: the strip behind it covers the cell's own lines (in
// its own colour and in the cell's), and neither the strip nor the glyphs reach the cells drawn
// before it (above and to the left).
TEST_F(MultiGridPaintTest, ATextTallerAndWiderThanItsCellStaysInsideIt) {
  Open(3);
  AddColumn(u"DAY", 0, 0, 0, 120);
  TNxMultiGridColumn* id = AddColumn(u"ID", 0, 1, 0, 60);
  TNxMultiGridColumn* name = AddColumn(u"NAME", 0, 1, 1, 50);
  fTable->FieldByName(u"NAME")->SetAlignment(taRightJustify);
  fTable->FieldByName(u"ID")->SetAlignment(taLeftJustify);
  fGrid.OnGetCellFontProps = [](TObject*, TNxMultiGridCustomColumn*& C, nx_graphics::TFont& F) {
    if (C->FieldName() == u"NAME") F.Height = -30;
  };
  fGrid.OnGetBackgroundColor = [](TObject*, TNxMultiGridCustomColumn* C, int, bool, bool, nx_graphics::TColor& AColor) {
    if (C->FieldName() == u"NAME") AColor = RGB(255, 0, 0);
  };
  Place(300, 150);
  const TSurface picture = nx_widgets::RenderToSurface(fGrid);
  const nx_graphics::TRect cells = fGrid.CellsRect(fGrid.ScreenRow(1));  // not the current row
  const nx_graphics::TRect cell{cells.Left + name->Left(), cells.Top + name->Top(),
                                cells.Left + name->Left() + name->Width(), cells.Top + name->Top() + name->Height()};
  ASSERT_GT(cell.Height(), 4);
  auto red = [&](int X, int Y) { return nx_graphics::PixelToColor(picture.Pixel(X, Y)) == RGB(255, 0, 0); };
  int outside = 0;
  for (int y = cells.Top; y < cells.Bottom; ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (red(x, y) && !cell.Contains(x, y)) ++outside;
  EXPECT_EQ(outside, 0) << "the strip stays inside the cell";
  // The strip (or a glyph over it: black on red) runs over the cell's whole height from its
  // left edge and over its bottom line: no pixel there keeps the row's or the line's colour.
  auto covered = [&](int X, int Y) {
    const nx_graphics::TColor c = nx_graphics::PixelToColor(picture.Pixel(X, Y));
    return nx_graphics::GetGValue(c) < 50 && nx_graphics::GetBValue(c) < 50;
  };
  for (int y = cell.Top; y < cell.Bottom; ++y) EXPECT_TRUE(covered(cell.Left, y)) << "left edge, y " << y - cell.Top;
  for (int x = cell.Left; x < cell.Left + cell.Width() / 2; ++x)
    EXPECT_TRUE(covered(x, cell.Bottom - 1)) << "bottom line, x " << x - cell.Left;
  // The glyphs cut at the cell's left edge: the right end of the cell before it (whose own
  // text stands left) holds no text colour.
  int dark = 0;
  for (int y = cell.Top; y < cell.Bottom; ++y)
    for (int x = cell.Left - 10; x < cell.Left; ++x) {
      const nx_graphics::TColor c = nx_graphics::PixelToColor(picture.Pixel(x, y));
      if (nx_graphics::GetRValue(c) < 100 && nx_graphics::GetGValue(c) < 100 && nx_graphics::GetBValue(c) < 100) ++dark;
    }
  EXPECT_EQ(dark, 0) << "no glyph beside the cell";

  // In the cell's own colour the strip still runs over the cell's bottom line (drawn where the
  // settings show the grids' lines).
  const TNxDisplaySettingsOverride lines(0, true);
  fGrid.OnGetBackgroundColor = nullptr;
  fGrid.RepaintGrid();
  const TSurface plain = nx_widgets::RenderToSurface(fGrid);
  const int idLeft = cells.Left + id->Left();
  const nx_graphics::TColor line = nx_graphics::PixelToColor(plain.Pixel(idLeft + 5, cell.Bottom - 1));
  const nx_graphics::TColor back = nx_graphics::PixelToColor(plain.Pixel(idLeft + 1, cell.Top + 1));
  ASSERT_NE(line, back) << "the cell before has its bottom line";
  for (int x = cell.Left; x < cell.Left + cell.Width() / 2; ++x)
    EXPECT_NE(nx_graphics::PixelToColor(plain.Pixel(x, cell.Bottom - 1)), line) << "bottom line, x " << x - cell.Left;
}

// Under a custom style the header cell is the style's header item: normal, or hot over the
// selected column while the grid is in edit mode.
TEST_F(MultiGridPaintTest, CustomStyleHeaderCellIsTheStylesHeaderItem) {
  nvcl_test::TKitStyleScope style;
  fManager->Colors[u"acl_GridBackgroundColor"] = RGB(236, 240, 245);
  Open(2);
  TNxMultiGridColumn* id = AddColumn(u"ID", 0, 0, 0, 100);
  AddColumn(u"NAME", 0, 0, 1, 100);
  id->SetCaption(u"Č");
  Place(300, 120);
  const nx_graphics::TRect header = fGrid.CellsRect(0);
  auto faceOf = [&](const TSurface& APicture, int AColumnLeft) {
    return nx_graphics::PixelToColor(APicture.Pixel(header.Left + AColumnLeft + 80, header.Top + header.Height() / 2));
  };
  const nx_graphics::TColor normal = RGB(235, 238, 244), hot = RGB(250, 235, 190);  // the kit's section faces
  TSurface picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_EQ(faceOf(picture, 0), normal);
  EXPECT_EQ(faceOf(picture, 100), normal);
  fGrid.SetFocus();
  fApp.ProcessMessages();
  nx_widgets::TUserInput::PressKey(VK_F1 + 1);  // F2: edit mode
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.EditMode());
  ASSERT_EQ(fGrid.SelectedColumn(), id);
  picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_EQ(faceOf(picture, 0), hot);
  EXPECT_EQ(faceOf(picture, 100), normal);
}

// Where each cell's text stands: left, centred and right by the field's alignment, each in
// the font the cell event gives (a bold larger font in one column, a smaller one in
// another), over rows drawn one after another with the same measures.
TEST_F(MultiGridPaintTest, TextsStandByAlignmentInTheFontOfTheirCell) {
  Open(4);
  AddColumn(u"ID", 0, 0, 0, 60);
  AddColumn(u"NAME", 0, 0, 1, 140);
  AddColumn(u"AMOUNT", 0, 1, 0, 110);
  AddColumn(u"DAY", 0, 1, 1, 90);
  fTable->FieldByName(u"NAME")->SetAlignment(taCenter);
  fTable->FieldByName(u"AMOUNT")->SetAlignment(taRightJustify);
  fTable->FieldByName(u"ID")->SetAlignment(taRightJustify);
  fTable->FieldByName(u"DAY")->SetAlignment(taLeftJustify);
  fGrid.OnGetCellFontProps = [](TObject*, TNxMultiGridCustomColumn*& C, nx_graphics::TFont& F) {
    if (C->FieldName() == u"NAME") {
      F.Style |= nx_graphics::fsBold;
      F.Height = -15;
    } else if (C->FieldName() == u"AMOUNT") {
      F.Height = -9;
    }
  };
  Place(380, 200);
  EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(fGrid), "multigrid_aligned_fonts"));
}

}  // namespace paint_test
}  // namespace multigrid_test

// What the data grid paints: the indicator glyph per record state, the titles' text room
// with and without a sort marker, the title font colour, and the whole grid.
#include "platform/graphics/RasterCanvas.h"
#include "platform/graphics/TextRender.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <climits>
#include <optional>
#include <vector>

namespace dbgrid_test {
namespace paint_test {

using nx_graphics::TRasterCanvas;
using nx_graphics::TSurface;

// A grid whose current record shows the indicator kind the test chooses.
class TKindGrid : public TNVclDBGrid {
 public:
  using TNVclDBGrid::TNVclDBGrid;
  int Kind = 0;

 protected:
  void GetIndicatorKind(int ARow, const TRect& ARect, int& AKind) override {
    (void)ARect;
    if (ARow - TitleOffset() == DataLink().ActiveRecord()) AKind = Kind;
  }
};

class DBGridPaintTest : public DBGridTest {};

// Each kind paints its glyph (image = code - 33) at the right edge of the indicator cell,
// centred vertically: the pixels of the glyph, drawn by the test on its own, are the font
// colour in the grid, the others are not.
TEST_F(DBGridPaintTest, IndicatorGlyphPerKind) {
  fTable = NumberedTable(5);
  fSource.SetDataSet(fTable.get());
  TKindGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  g.SetDataSource(&fSource);
  Place(g, 300, 200);
  Table().MoveBy(1);
  for (int kind = 0; kind <= 4; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(IndicatorCode(kind), 33 + kind);
    g.Kind = kind;
    g.Invalidate();
    const TSurface picture = nx_widgets::RenderToSurface(g);
    // The cell is framed in the classic look: the glyph stands inside the frame.
    const TRect cell = g.CellRect(0, 2);
    const int x0 = cell.Right - 1 - IndicatorImageSize;
    const int y0 = (cell.Top + cell.Bottom - IndicatorImageSize) / 2;
    TSurface own(IndicatorImageSize, IndicatorImageSize, 0xFFFFFFFF);
    TRasterCanvas canvas(own);
    DrawIndicatorGlyph(canvas, kind, 0, 0, nx_graphics::clRed);
    const nx_graphics::TPoint o = g.ClientOrigin();
    int inked = 0;
    for (int y = 0; y < IndicatorImageSize; ++y)
      for (int x = 0; x < IndicatorImageSize; ++x) {
        const bool ink = nx_graphics::PixelToColor(own.Pixel(x, y)) == nx_graphics::clRed;
        const TColor got = grid_test::PixelAt(picture, o.X + x0 + x, o.Y + y0 + y);
        if (ink) {
          ++inked;
          EXPECT_EQ(got, nx_graphics::clBlack) << x << "," << y;
        } else {
          EXPECT_NE(got, nx_graphics::clBlack) << x << "," << y;
        }
      }
    EXPECT_GT(inked, 8);
    // Other rows show nothing: neither current nor selected.
    const TRect other = g.CellRect(0, 4);
    for (int y = other.Top; y < other.Bottom; ++y)
      for (int x = other.Left + 2; x < other.Right - 1; ++x)
        ASSERT_NE(grid_test::PixelAt(picture, o.X + x, o.Y + y), nx_graphics::clBlack) << x << "," << y;
  }
  g.SetDataSource(nullptr);
}

// A grid whose titles have a background of their own.
class TTitleBackGrid : public TNVclDBGrid {
 public:
  using TNVclDBGrid::TNVclDBGrid;
  static constexpr TColor Back = 0x50C8F0;

 protected:
  TColor GetTitleBackColor(TColumn*) override { return Back; }
};

// In the classic look with row and column lines every fixed cell is framed like a button:
// the indicator cells of the rows and of the title row, and the titles. A title stops a line
// short of the line below it, its frame included; the title colour fills the pixel row under
// the frame. Without both lines there is no frame.
TEST_F(DBGridPaintTest, FixedCellsFramedInTheClassicLookWithBothLines) {
  fTable = NumberedTable(5);
  fSource.SetDataSet(fTable.get());
  const TColor light = nx_graphics::ColorToRGB(nx_graphics::clBtnHighlight);
  const TColor shadow = nx_graphics::ColorToRGB(nx_graphics::clBtnShadow);
  const TColor face = nx_graphics::ColorToRGB(nx_graphics::clBtnFace);
  struct TCase {
    const char* Name;
    bool RowLines, ColLines;
    bool Framed;
  };
  const TCase cases[] = {
      {"both lines", true, true, true},
      {"row lines only", true, false, false},
      {"column lines only", false, true, false},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TTitleBackGrid g(nullptr);
    g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
    TDBGridOptions options = g.Options() | DBGridOpts(dgRowLines, dgColLines);
    if (!k.RowLines) options &= ~DBGridOpt(dgRowLines);
    if (!k.ColLines) options &= ~DBGridOpt(dgColLines);
    g.SetOptions(options);
    g.SetDataSource(&fSource);
    Place(g, 300, 200);
    const TSurface picture = nx_widgets::RenderToSurface(g);
    const nx_graphics::TPoint o = g.ClientOrigin();
    auto at = [&](int x, int y) { return grid_test::PixelAt(picture, o.X + x, o.Y + y); };
    // The indicator of a row that is neither current nor selected, and of the title row.
    for (const int row : {0, 3}) {
      SCOPED_TRACE(row);
      const TRect c = g.CellRect(0, row);
      const int mx = (c.Left + c.Right) / 2, my = (c.Top + c.Bottom) / 2;
      EXPECT_EQ(at(mx, my), face);
      EXPECT_EQ(at(c.Left, my), k.Framed ? light : face);
      // (Without column lines the title beside the corner cell fills a pixel into it.)
      if (k.Framed || row > 0) EXPECT_EQ(at(c.Right - 1, my), k.Framed ? shadow : face);
      if (k.Framed) {
        EXPECT_EQ(at(mx, c.Top), light);
        EXPECT_EQ(at(mx, c.Bottom - 1), shadow);
      }
    }
    // A title: its frame ends a pixel above the cell's bottom, and the title colour is below.
    const TRect t = g.CellRect(2, 0);
    const int tx = (t.Left + t.Right) / 2;
    EXPECT_EQ(at(tx, t.Bottom - 1), TTitleBackGrid::Back);
    EXPECT_EQ(at(t.Right - 1, t.Top + 3), k.Framed ? shadow : TTitleBackGrid::Back);
    if (k.Framed) {
      EXPECT_EQ(at(t.Left, t.Top + 3), light);
      EXPECT_EQ(at(tx, t.Top), light);
      EXPECT_EQ(at(tx, t.Bottom - 2), shadow);
    }
    g.SetDataSource(nullptr);
  }
}

// A title's rectangle is its cell less the line below it, for every line width.
TEST_F(DBGridPaintTest, TitleCellRectStopsAboveTheLine) {
  Open(2);
  struct TCase {
    const char* Name;
    bool RowLines;
    int LineWidth;
    int Less;
  };
  const TCase cases[] = {{"row lines", true, 1, 1}, {"wide row lines", true, 3, 3}, {"no row lines", false, 1, 0}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TDBGridOptions options = fGrid.Options() | DBGridOpt(dgRowLines);
    if (!k.RowLines) options &= ~DBGridOpt(dgRowLines);
    fGrid.SetOptions(options);
    fGrid.SetGridLineWidth(k.LineWidth);
    TColumn* master = nullptr;
    const TRect r = fGrid.CalcTitleCellRect(fGrid.Columns().Items(1), 0, master);
    EXPECT_EQ(master, fGrid.Columns().Items(1));
    const TRect cell = fGrid.CellRect(2, 0);
    EXPECT_EQ(r.Left, cell.Left);
    EXPECT_EQ(r.Right, cell.Right);
    EXPECT_EQ(r.Top, cell.Top);
    EXPECT_EQ(r.Bottom, cell.Bottom - k.Less);
  }
}

// A pressed title: under the style services its caption stays where it is (the sunken cell
// shows the press); without them the caption moves one pixel right.
TEST_F(DBGridPaintTest, PressedTitleCaption) {
  Open(3, 300, 120);
  // Without column moving: a press on a title shows no move marker.
  fGrid.SetOptions((fGrid.Options() | DBGridOpts(dgTitleClick, dgTitleHotTrack)) & ~DBGridOpt(dgColumnResize));
  const TRect t = fGrid.CellRect(2, 0);
  // The leftmost dark pixel of the caption (inside the cell's edges).
  auto captionLeft = [&] {
    fGrid.Invalidate();
    const TSurface picture = nx_widgets::RenderToSurface(fGrid);
    const nx_graphics::TPoint o = fGrid.ClientOrigin();
    for (int x = t.Left + 2; x < t.Right - 2; ++x)
      for (int y = t.Top + 2; y < t.Bottom - 2; ++y) {
        const TColor c = grid_test::PixelAt(picture, o.X + x, o.Y + y);
        if ((c & 0xFF) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && ((c >> 16) & 0xFF) < 0x50) return x;
      }
    return -1;
  };
  for (const bool services : {true, false}) {
    SCOPED_TRACE(services ? "style services" : "no style services");
    std::optional<nvcl_test::TOffStyleScope> off;
    if (!services) off.emplace();
    // A press of its own, not the second half of a double-click.
    fApp.AdvanceClock(1000);
    nx_widgets::TUserInput::MouseMove(fGrid, t.Left + 40, t.Top + 5);
    const int normal = captionLeft();
    ASSERT_GT(normal, t.Left);
    nx_widgets::TUserInput::MouseDown(fGrid, t.Left + 40, t.Top + 5);
    EXPECT_EQ(captionLeft(), normal + (services ? 0 : 1));
    nx_widgets::TUserInput::MouseUp(fGrid, t.Left + 40, t.Top + 5);
  }
}

// The title of a collapsed object column keeps a button at its right with an arrow pointing
// right. Other titles have no button.
TEST_F(DBGridPaintTest, CollapsedObjectColumnTitleShowsItsExpandButton) {
  TOwnedPtr<TMtMemoryData> table(NxCreate<TMtMemoryData>(nullptr));
  auto* id = new TIntegerField;
  id->SetFieldName(u"ID");
  id->SetDataSet(table.get());
  auto* object = new TADTField;
  object->SetFieldName(u"ADDRESS");
  object->SetDataSet(table.get());
  table->Open();
  fSource.SetDataSet(table.get());
  fGrid.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  fGrid.SetDataSource(&fSource);
  Place(fGrid, 300, 120);
  TColumn* column = fGrid.Columns().Items(1);
  ASSERT_TRUE(column->Expandable());
  column->SetExpanded(false);
  ASSERT_TRUE(column->Showing());
  const TSurface picture = nx_widgets::RenderToSurface(fGrid);
  const nx_graphics::TPoint o = fGrid.ClientOrigin();
  const int button = nx_widgets::ScrollBarSize();
  // Black pixels per column of the rightmost button width of a title.
  auto arrowColumns = [&](int ARawCol) {
    const TRect t = fGrid.CellRect(ARawCol, 0);
    std::vector<int> counts;
    for (int x = t.Right - button; x < t.Right; ++x) {
      int n = 0;
      for (int y = t.Top; y < t.Bottom; ++y) n += grid_test::PixelAt(picture, o.X + x, o.Y + y) == nx_graphics::clBlack;
      counts.push_back(n);
    }
    return counts;
  };
  const std::vector<int> arrow = arrowColumns(2);
  std::vector<int> inked;
  for (int n : arrow)
    if (n > 0) inked.push_back(n);
  EXPECT_EQ(inked, (std::vector<int>{7, 5, 3, 1})) << "an arrow pointing right";
  for (int n : arrowColumns(1)) EXPECT_EQ(n, 0) << "no button on an ordinary title";
  fGrid.SetDataSource(nullptr);
  fSource.SetDataSet(nullptr);
}

// A selected record that is not current shows the dot, the selected current one the arrow
// with the dot, an unselected other row nothing.
TEST_F(DBGridPaintTest, MultiSelectGolden) {
  Open(8, 300, 200);
  fGrid.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  fGrid.SetOptions(fGrid.Options() | DBGridOpt(dgMultiSelect));
  Table().MoveBy(2);
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  Table().MoveBy(2);
  fGrid.SelectedRows().SetCurrentRowSelected(true);
  Table().MoveBy(-4);
  const TSurface picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "dbgrid_multiselect"));
  // The selected rows are highlighted across their data cells.
  const nx_graphics::TPoint o = fGrid.ClientOrigin();
  const TRect sel = fGrid.CellRect(2, 3);
  const TRect plain = fGrid.CellRect(2, 2);
  EXPECT_NE(grid_test::PixelAt(picture, o.X + sel.Right - 3, o.Y + sel.Top + 2),
            grid_test::PixelAt(picture, o.X + plain.Right - 3, o.Y + plain.Top + 2));
}

// Which data cells show the selection colour, the grid put in each state by the user's clicks:
// a row of the multi-selection always; otherwise the current cell while the grid has the focus
// or always shows its selection.
TEST_F(DBGridPaintTest, HighlightedCellsByRealClicks) {
  using nx_widgets::ssCtrl;
  struct TCase {
    const char* Name;
    bool MultiSelect, AlwaysShow;
    std::vector<std::pair<int, TShiftState>> Clicks;  // raw rows clicked in data column 2 (or 1 with Ctrl)
    bool Focused;
    int Col, Row;  // the raw cell looked at
    bool Highlighted;
  };
  const TCase cases[] = {
      {"current cell, focused", false, false, {{3, 0}}, true, 2, 3, true},
      {"current cell, focus elsewhere", false, false, {{3, 0}}, false, 2, 3, false},
      {"current cell, focus elsewhere, selection always shown", false, true, {{3, 0}}, false, 2, 3, true},
      {"another row, focused", false, false, {{3, 0}}, true, 2, 2, false},
      {"row of the multi-selection, focused", true, false, {{2, 0}, {4, ssCtrl}}, true, 2, 2, true},
      {"row of the multi-selection, focus elsewhere", true, false, {{2, 0}, {4, ssCtrl}}, false, 2, 2, true},
      {"current cell out of the multi-selection, focused", true, false, {{3, 0}, {3, ssCtrl}}, true, 1, 3, true},
      {"current cell out of the multi-selection, elsewhere", true, false, {{3, 0}, {3, ssCtrl}}, false, 1, 3, false},
  };
  Open(6, 300, 200);
  fGrid.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  nx_widgets::TCustomEdit other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(0, 205, 50, 20);
  const TColor highlight = nx_graphics::ColorToRGB(nx_graphics::clHighlight);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDBGridOptions options = DefaultDBGridOptions & ~DBGridOpt(dgEditing);
    if (c.MultiSelect) options |= DBGridOpt(dgMultiSelect);
    if (c.AlwaysShow) options |= DBGridOpt(dgAlwaysShowSelection);
    fGrid.SetOptions(options);
    fGrid.SelectedRows().Clear();
    fGrid.SetFocus();
    for (const auto& [row, shift] : c.Clicks) {
      fApp.AdvanceClock(1000);
      // A Ctrl click goes to the first data column, so that it is never a second click of the
      // same cell.
      const TRect r = fGrid.CellRect(shift ? 1 : 2, row);
      const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
      nx_widgets::TUserInput::MouseDown(fGrid, x, y, TMouseButton::mbLeft, shift);
      nx_widgets::TUserInput::MouseUp(fGrid, x, y, TMouseButton::mbLeft, shift);
    }
    if (!c.Focused) nx_widgets::TUserInput::Click(other, 5, 5);
    ASSERT_EQ(fGrid.Focused(), c.Focused);
    const TSurface picture = nx_widgets::RenderToSurface(fGrid);
    const nx_graphics::TPoint o = fGrid.ClientOrigin();
    const TRect cell = fGrid.CellRect(c.Col, c.Row);
    EXPECT_EQ(grid_test::PixelAt(picture, o.X + cell.Right - 3, o.Y + cell.Top + 2) == highlight, c.Highlighted);
  }
  other.SetParent(nullptr);
}

// The focus frame of the current cell, with the selection always shown: drawn while the grid
// is the active control of its form, also while another window is the active one; not drawn
// once another control of the form took the focus.
TEST_F(DBGridPaintTest, FocusFrameWhileTheGridIsItsFormsActiveControl) {
  Open(6, 300, 200);
  fGrid.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  fGrid.SetOptions((DefaultDBGridOptions & ~DBGridOpt(dgEditing)) | DBGridOpt(dgAlwaysShowSelection));
  nx_widgets::TCustomEdit other(nullptr);
  other.SetParent(&fForm);
  other.SetBounds(0, 205, 50, 20);
  const TRect cell = fGrid.CellRect(2, 3);
  auto clickCell = [&] {
    fApp.AdvanceClock(1000);
    nx_widgets::TUserInput::Click(fGrid, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    fApp.ProcessMessages();
  };
  fGrid.SetFocus();
  clickCell();
  ASSERT_EQ(fGrid.Row(), 3);
  // The frame inverts every other pixel of the cell's outline; the cell is filled with the
  // highlight colour.
  const TColor inverted = nx_graphics::ColorToRGB(nx_graphics::clHighlight) ^ 0xFFFFFF;
  auto framePixels = [&](const char* AName) {
    const TSurface picture = nx_widgets::RenderToSurface(fGrid);
    if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
      RenderToPng(fGrid, Utf8ToString(std::string(keep) + "/focus_frame_" + AName + ".png"));
    const nx_graphics::TPoint o = fGrid.ClientOrigin();
    int n = 0;
    for (int x = cell.Left; x < cell.Right; ++x) n += grid_test::PixelAt(picture, o.X + x, o.Y + cell.Top) == inverted;
    return n;
  };
  EXPECT_GT(framePixels("focused"), 10);

  fApp.AdvanceClock(1000);
  nx_widgets::TUserInput::Click(other, 5, 5);
  fApp.ProcessMessages();
  ASSERT_FALSE(fGrid.Focused());
  ASSERT_EQ(fForm.ActiveControl(), &other);
  EXPECT_EQ(framePixels("other_control"), 0) << "another control of the form focused";

  clickCell();
  ASSERT_TRUE(fGrid.Focused());
  TForm elsewhere(nullptr);
  elsewhere.SetBounds(400, 0, 200, 100);
  nx_widgets::TCustomEdit field(nullptr);
  field.SetParent(&elsewhere);
  field.SetBounds(10, 10, 100, 20);
  elsewhere.Show();
  fApp.AdvanceClock(1000);
  nx_widgets::TUserInput::Click(field, 5, 5);
  fApp.ProcessMessages();
  ASSERT_FALSE(fGrid.Focused());
  ASSERT_EQ(fForm.ActiveControl(), &fGrid);
  EXPECT_GT(framePixels("other_window"), 10) << "another window active";
  field.SetParent(nullptr);
  other.SetParent(nullptr);
}

// Counts the pixels of AColour inside ARect (client coordinates of AGrid) of its picture.
static int CountColour(const TSurface& APicture, TNVclCustomGrid& AGrid, const TRect& ARect, TColor AColour) {
  const nx_graphics::TPoint o = AGrid.ClientOrigin();
  int n = 0;
  for (int y = ARect.Top; y < ARect.Bottom; ++y)
    for (int x = ARect.Left; x < ARect.Right; ++x) n += grid_test::PixelAt(APicture, o.X + x, o.Y + y) == AColour;
  return n;
}

// A field whose text fails shows the failure's message in its cell; the grid paints on. A
// disabled grid writes its data in the grey text colour; without default drawing the data
// cells hold no text; a hidden column paints nothing.
TEST_F(DBGridPaintTest, DataCellTextFailureDisabledAndNoDefaultDrawing) {
  Open(3, 300, 200);
  fGrid.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  TField* name = Table().FieldByName(u"NAME");
  name->OnGetText = [](TField* AField, String& AText, bool) {
    if (AField->DataSet()->FieldByName(u"ID")->AsInteger() == 2) throw Exception(u"Chyba textu");
    AText = u"ok";
  };
  EXPECT_EQ(fGrid.GetCellText(1, 1), u"ok") << "the active record";
  Table().MoveBy(1);
  EXPECT_EQ(fGrid.GetCellText(2, 1), u"Chyba textu") << "the failing record";
  EXPECT_EQ(fGrid.GetCellText(0, 1), u"NAME") << "the title";
  TSurface picture;
  ASSERT_NO_THROW(picture = nx_widgets::RenderToSurface(fGrid));
  const TColor text = nx_graphics::ColorToRGB(nx_graphics::clWindowText);
  const TColor grey = nx_graphics::ColorToRGB(nx_graphics::clGrayText);
  const TRect cell = fGrid.CellRect(2, 2);
  EXPECT_GT(CountColour(picture, fGrid, cell, text), 0) << "the message is written";
  name->OnGetText = nullptr;

  fGrid.SetEnabled(false);
  picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_EQ(CountColour(picture, fGrid, fGrid.CellRect(2, 3), text), 0);
  EXPECT_GT(CountColour(picture, fGrid, fGrid.CellRect(2, 3), grey), 0) << "grey on a disabled grid";
  fGrid.SetEnabled(true);

  fGrid.SetDefaultDrawing(false);
  picture = nx_widgets::RenderToSurface(fGrid);
  EXPECT_EQ(CountColour(picture, fGrid, fGrid.CellRect(2, 3), text), 0) << "no text without default drawing";
  fGrid.SetDefaultDrawing(true);
}

// The first and last columns of a cell holding ink of the smoothed glyphs (every channel at
// most half); INT_MAX and INT_MIN when the cell has none.
std::pair<int, int> InkColumns(const TSurface& APicture, TControl& AGrid, const TRect& ACell) {
  const auto dark = [](TColor AColour) {
    return (AColour & 0xFF) <= 0x80 && ((AColour >> 8) & 0xFF) <= 0x80 && ((AColour >> 16) & 0xFF) <= 0x80;
  };
  const nx_graphics::TPoint o = AGrid.ClientOrigin();
  int first = INT_MAX, last = INT_MIN;
  for (int y = ACell.Top; y < ACell.Bottom; ++y)
    for (int x = ACell.Left; x < ACell.Right; ++x)
      if (dark(grid_test::PixelAt(APicture, o.X + x, o.Y + y))) first = std::min(first, x), last = std::max(last, x);
  return {first, last};
}

// The data text stands a space and two pixels in from its side of the cell: the number at
// the right, the text at the left.
TEST_F(DBGridPaintTest, DataTextInsets) {
  fTable = NumberedTable(4);
  fTable->FieldByName(u"ID")->SetAlignment(taRightJustify);
  fSource.SetDataSet(fTable.get());
  fGrid.SetDataSource(&fSource);
  Place(fGrid, 300, 200);
  fGrid.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  const TSurface picture = nx_widgets::RenderToSurface(fGrid);
  const int dx = nx_graphics::TFontEngine::Pinned().TextWidth(fGrid.Font(), u" ") + 2;
  const TRect id = fGrid.CellRect(1, 3), name = fGrid.CellRect(2, 3);
  const auto [idFirst, idLast] = InkColumns(picture, fGrid, id);
  const auto [nameFirst, nameLast] = InkColumns(picture, fGrid, name);
  ASSERT_NE(idFirst, INT_MAX);
  ASSERT_NE(nameFirst, INT_MAX);
  EXPECT_GE(nameFirst, name.Left + dx);
  EXPECT_LE(nameFirst, name.Left + dx + 2);
  EXPECT_LE(idLast, id.Right - dx - 3 - 1);
  EXPECT_GE(idLast, id.Right - dx - 3 - 3);
}

// A centred data text stands in the middle of the cell less its inset: its left edge at
// left + ((right - inset) - left) div 2 - width div 2.
TEST_F(DBGridPaintTest, CentredDataText) {
  fTable = NumberedTable(4);
  fTable->FieldByName(u"NAME")->SetAlignment(taCenter);
  fSource.SetDataSet(fTable.get());
  fGrid.SetDataSource(&fSource);
  Place(fGrid, 300, 200);
  fGrid.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  const TSurface picture = nx_widgets::RenderToSurface(fGrid);
  nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
  const int dx = engine.TextWidth(fGrid.Font(), u" ") + 2;
  const TRect cell = fGrid.CellRect(2, 3);
  const int first = InkColumns(picture, fGrid, cell).first;
  Table().First();
  Table().MoveBy(2);
  const int w = engine.TextWidth(fGrid.Font(), Table().FieldByName(u"NAME")->DisplayText());
  const int x = cell.Left + ((cell.Right - dx) - cell.Left) / 2 - w / 2;
  ASSERT_NE(first, INT_MAX);
  EXPECT_GE(first, x);
  EXPECT_LE(first, x + 2);
}

// The text room of a title: 3 pixels in from the edges, the sort marker's 13 kept free. A cell
// spanning the whole 32-bit range gets the same rules; an inverted one gets them held within
// that range.
TEST_F(DBGridPaintTest, TitleTextRect) {
  Open(1);
  TSurface s(200, 40);
  TRasterCanvas canvas(s);
  canvas.Font = fGrid.TitleFont();
  const TRect cell{100, 0, 200, 20};
  const TRect whole{INT_MIN, 0, INT_MAX, 20};
  const TRect inverted{INT_MAX, 0, INT_MIN, 20};
  const int w = canvas.TextWidth(u"Suma");
  const String wide(60, u'W');
  // The centre of the whole range: its width is 2^32 - 1.
  const int wholeCentre = static_cast<int>(INT_MIN + (int64_t{0xFFFFFFFF} - w) / 2);
  const int wholeCentreSorted = static_cast<int>(INT_MIN + (int64_t{0xFFFFFFFF} - w - 13) / 2);
  struct TCase {
    const char* Name;
    TRect Cell;
    String Text;
    TAlignment Alignment;
    TGridDrawState State;
    int Left, Right;
  };
  const TCase cases[] = {
      {"left", cell, u"Suma", taLeftJustify, 0, 103, 103 + w},
      {"right", cell, u"Suma", taRightJustify, 0, 197 - w, 197},
      {"right, sorted: ends 16 before the edge", cell, u"Suma", taRightJustify, gdSortMarker, 184 - w, 184},
      {"centre", cell, u"Suma", taCenter, 0, 100 + (100 - w) / 2, 100 + (100 - w) / 2 + w},
      {"centre, too wide", cell, wide, taCenter, 0, 103, 197},
      {"centre, too wide, sorted", cell, wide, taCenter, gdSortMarker, 103, 103 + 81},
      {"left, too wide, sorted", cell, wide, taLeftJustify, gdSortMarker, 103, 184},
      {"whole range, left", whole, u"Suma", taLeftJustify, 0, INT_MIN + 3, INT_MIN + 3 + w},
      {"whole range, right", whole, u"Suma", taRightJustify, 0, INT_MAX - 3 - w, INT_MAX - 3},
      {"whole range, right, sorted", whole, u"Suma", taRightJustify, gdSortMarker, INT_MAX - 16 - w, INT_MAX - 16},
      {"whole range, centre", whole, u"Suma", taCenter, 0, wholeCentre, wholeCentre + w},
      {"whole range, centre, sorted", whole, u"Suma", taCenter, gdSortMarker, wholeCentreSorted, wholeCentreSorted + w},
      {"inverted, left", inverted, u"Suma", taLeftJustify, 0, INT_MAX, INT_MIN},
      {"inverted, right", inverted, u"Suma", taRightJustify, 0, INT_MAX, INT_MIN},
      {"inverted, centre", inverted, u"Suma", taCenter, 0, INT_MAX, INT_MIN},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    const TRect r = fGrid.CalcTitleTextRect(canvas, k.Cell, k.State, k.Text, k.Alignment);
    EXPECT_EQ(r.Left, k.Left);
    EXPECT_EQ(r.Right, k.Right);
    EXPECT_EQ(r.Top, k.Cell.Top);
    EXPECT_EQ(r.Bottom, k.Cell.Bottom);
  }
}

// Under the style services the title text takes GetTitleFontColor, and clNone is black.
TEST_F(DBGridPaintTest, TitleFontColourNoneIsBlack) {
  Open(2, 300, 120);
  TFont red = fGrid.TitleFont();
  red.Color = nx_graphics::clRed;
  fGrid.SetTitleFont(red);
  const TSurface picture = nx_widgets::RenderToSurface(fGrid);
  const nx_graphics::TPoint o = fGrid.ClientOrigin();
  const TRect title = fGrid.CellRect(2, 0);
  int black = 0, redPixels = 0;
  for (int y = title.Top; y < title.Bottom; ++y)
    for (int x = title.Left; x < title.Right; ++x) {
      const TColor c = grid_test::PixelAt(picture, o.X + x, o.Y + y);
      const int r = c & 0xFF, gr = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      black += r < 0x50 && gr < 0x50 && b < 0x50;
      redPixels += r > 0x90 && gr < 0x60 && b < 0x60;
    }
  EXPECT_GT(black, 5) << "the caption is painted in black";
  EXPECT_EQ(redPixels, 0);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "dbgrid_titles"));
}

// A grid whose titles take a system colour, as a styled grid gives its default title font.
class TSystemTitleGrid : public TNVclDBGrid {
 public:
  using TNVclDBGrid::TNVclDBGrid;

 protected:
  TColor GetTitleFontColor(TColumn*) override { return nx_graphics::clHighlightText; }
  TColor GetTitleBackColor(TColumn*) override { return nx_graphics::clHighlight; }
};

// Only "no colour" turns black: a system colour is painted as that colour.
TEST_F(DBGridPaintTest, TitleFontOfASystemColourKeepsIt) {
  fTable = NumberedTable(2);
  fSource.SetDataSet(fTable.get());
  TSystemTitleGrid g(nullptr);
  g.SetDataSource(&fSource);
  Place(g, 300, 120);
  const TSurface picture = nx_widgets::RenderToSurface(g);
  const nx_graphics::TPoint o = g.ClientOrigin();
  const TRect title = g.CellRect(2, 0);
  const TColor text = nx_graphics::ColorToRGB(nx_graphics::clHighlightText);
  int inText = 0, dark = 0;
  for (int y = title.Top; y < title.Bottom; ++y)
    for (int x = title.Left; x < title.Right; ++x) {
      const TColor c = grid_test::PixelAt(picture, o.X + x, o.Y + y);
      const int r = c & 0xFF, gr = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      inText += c == text;
      dark += r < 0x50 && gr < 0x50 && b < 0x50;
    }
  EXPECT_GT(inText, 5) << "the caption in the highlight text colour";
  EXPECT_EQ(dark, 0) << "no caption painted black";
  g.SetDataSource(nullptr);
}

}  // namespace paint_test
}  // namespace dbgrid_test

// What the data grid paints: the indicator glyph per record state, the titles' text room
// with and without a sort marker, the title font colour, and the whole grid.
#include "platform/graphics/RasterCanvas.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"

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
    const TRect cell = g.CellRect(0, 2);
    const int x0 = cell.Right - IndicatorImageSize;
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

// The text room of a title: 3 pixels in from the edges, the sort marker's 13 kept free.
TEST_F(DBGridPaintTest, TitleTextRect) {
  Open(1);
  TSurface s(200, 40);
  TRasterCanvas canvas(s);
  canvas.Font = fGrid.TitleFont();
  const TRect cell{100, 0, 200, 20};
  const int w = canvas.TextWidth(u"Suma");
  const String wide(60, u'W');
  struct TCase {
    const char* Name;
    String Text;
    TAlignment Alignment;
    TGridDrawState State;
    int Left, Right;
  };
  const TCase cases[] = {
      {"left", u"Suma", taLeftJustify, 0, 103, 103 + w},
      {"right", u"Suma", taRightJustify, 0, 197 - w, 197},
      {"right, sorted: ends 16 before the edge", u"Suma", taRightJustify, gdSortMarker, 184 - w, 184},
      {"centre", u"Suma", taCenter, 0, 100 + (100 - w) / 2, 100 + (100 - w) / 2 + w},
      {"centre, too wide", wide, taCenter, 0, 103, 197},
      {"centre, too wide, sorted", wide, taCenter, gdSortMarker, 103, 103 + 81},
      {"left, too wide, sorted", wide, taLeftJustify, gdSortMarker, 103, 184},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    const TRect r = fGrid.CalcTitleTextRect(canvas, cell, k.State, k.Text, k.Alignment);
    EXPECT_EQ(r.Left, k.Left);
    EXPECT_EQ(r.Right, k.Right);
    EXPECT_EQ(r.Top, cell.Top);
    EXPECT_EQ(r.Bottom, cell.Bottom);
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

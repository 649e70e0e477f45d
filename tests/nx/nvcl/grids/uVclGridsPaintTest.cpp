// What the grid base paints: the classic look and the builder style's, line and body
// colours, hidden and zero-width columns, the cell under the editor, the row-select focus.
#include "tests/nx/nvcl/GridTestSupport.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <map>

namespace grid_test {
namespace {

using nvcl_test::TUserInput;

// A descendant with edge margins, row edge strips and a frame around the focused row.
class TEdgeGrid : public TNVclStringGrid {
 public:
  using TNVclStringGrid::TNVclStringGrid;
  int Edge = 0;
  bool Frame = false;
  std::vector<std::pair<int, bool>> Edges;

 protected:
  int GetHorzEdgeWidth() const override { return Edge; }
  void DrawRowEdge(const TRect& ARect, int ARow, bool AIsLeft, int) override {
    Edges.push_back({ARow, AIsLeft});
    PaintCanvas()->Brush.Color = nx_graphics::clRed;
    PaintCanvas()->Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    PaintCanvas()->FillRect(ARect);
  }
  bool HasFocusFrame() const override { return Frame; }
  TColor GetFocusFrameColor() const override { return nx_graphics::clLime; }
};

class VclGridPaintTest : public GridTest {
 protected:
  void Fill(TNVclStringGrid& AGrid) {
    for (int c = 0; c < 5; ++c) AGrid.SetCells(c, 0, Format(u"Col %d", {c}));
    for (int r = 1; r < 5; ++r) {
      AGrid.SetCells(0, r, Format(u"Row %d", {r}));
      for (int c = 1; c < 5; ++c) AGrid.SetCells(c, r, Format(u"%d", {r * 10 + c}));
    }
  }
  // A 5 x 5 string grid on the form, 330 x 130 so that every cell shows.
  void PlaceFilled(TNVclStringGrid& AGrid) {
    Fill(AGrid);
    AGrid.SetScrollBars(TGridScrollBars::ssNone);
    Place(AGrid, 330, 130);
  }
};

TEST_F(VclGridPaintTest, ClassicFiveByFive) {
  TNVclStringGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  g.SetColAlignments(2, TGridAlignment::taRightJustify);
  g.SetColAlignments(3, TGridAlignment::taCenter);
  PlaceFilled(g);
  g.MoveCurrentCell(2, 2, true, true);
  const TSurface picture = nx_widgets::RenderToSurface(g);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "grid_classic"));
  // Lines: silver in the body, black between fixed cells; the body window-white.
  const TRect c11 = g.CellRect(1, 1);
  const nx_graphics::TPoint o = g.ClientOrigin();
  EXPECT_EQ(PixelAt(picture, o.X + c11.Right, o.Y + c11.Top + 5), nx_graphics::clSilver);
  EXPECT_EQ(PixelAt(picture, o.X + c11.Left + 2, o.Y + c11.Bottom), nx_graphics::clSilver);
  EXPECT_EQ(PixelAt(picture, o.X + c11.Left + 40, o.Y + c11.Top + 2), nx_graphics::clWhite);
  EXPECT_EQ(PixelAt(picture, o.X + 64, o.Y + 5), nx_graphics::clBlack) << "fixed corner's line";
}

TEST_F(VclGridPaintTest, SilverBodyGetsGreyLinesAndHiddenColumnsNoLine) {
  TNVclStringGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  g.SetColor(nx_graphics::clSilver);
  g.SetColWidths(2, -1);
  g.SetColWidths(3, 0);
  PlaceFilled(g);
  const TSurface picture = nx_widgets::RenderToSurface(g);
  const nx_graphics::TPoint o = g.ClientOrigin();
  const int y = o.Y + g.CellRect(1, 1).Top + 5;
  // Column 1 ends at 129; its line at 129, then column 3 of width 0 draws only its line at
  // 130, then column 4 begins at 131 and ends at 195.
  EXPECT_EQ(PixelAt(picture, o.X + 129, y), nx_graphics::clGray);
  EXPECT_EQ(PixelAt(picture, o.X + 130, y), nx_graphics::clGray) << "zero width: a line without a cell";
  EXPECT_EQ(PixelAt(picture, o.X + 131, y), nx_graphics::clSilver);
  EXPECT_EQ(g.CellRect(4, 1).Left, 131) << "the hidden column takes no pixels and no line";
  EXPECT_EQ(PixelAt(picture, o.X + 195, y), nx_graphics::clGray);
}

TEST_F(VclGridPaintTest, BuilderStyle) {
  nvcl_test::TKitStyleScope kit;
  TNVclStringGrid g(nullptr);
  PlaceFilled(g);
  g.MoveCurrentCell(3, 2, true, true);
  const TSurface picture = nx_widgets::RenderToSurface(g);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "grid_kit"));
  EXPECT_EQ(g.InternalDrawingStyle(), TGridDrawingStyle::gdsThemed);
  // The body takes the style's grid colour.
  TColor grid = nx_graphics::clNone;
  ASSERT_TRUE(nx_widgets::StyleServices().GetElementColor(
      nx_widgets::StyleServices().GetElementDetails(nx_widgets::tgCellNormal), nx_widgets::ecFillColor, grid));
  const nx_graphics::TPoint o = g.ClientOrigin();
  const TRect c = g.CellRect(1, 3);
  EXPECT_EQ(PixelAt(picture, o.X + c.Left + 50, o.Y + c.Top + 2), nx_graphics::ColorToRGB(grid));
}

TEST_F(VclGridPaintTest, FocusedCellIsNotPaintedUnderTheEditor) {
  TNumberGrid g(nullptr);
  g.SetOptions(g.Options() | GridOpt(goEditing));
  g.OnGetEditText = [](TObject*, int, int, String& AValue) { AValue = u"edit me"; };
  g.SetScrollBars(TGridScrollBars::ssNone);
  Place(g, 330, 130);
  g.MoveCurrentCell(2, 2, true, true);
  g.SetEditorMode(true);
  ASSERT_NE(g.InplaceEditor(), nullptr);
  EXPECT_TRUE(g.InplaceEditor()->EditorVisible());
  EXPECT_EQ(g.InplaceEditor()->BoundsRect(), g.CellRect(2, 2));
  g.Painted = 0;
  g.PaintedCells.clear();
  g.Invalidate();
  const TSurface picture = nx_widgets::RenderToSurface(fForm);
  EXPECT_EQ(g.Painted, 24) << "every cell but the focused one";
  for (const TGridCoord& c : g.PaintedCells) EXPECT_FALSE(c.X == 2 && c.Y == 2);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "grid_editor"));
}

TEST_F(VclGridPaintTest, RowSelectFocusFramesTheRow) {
  TNVclStringGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  g.SetOptions(g.Options() | GridOpt(goRowSelect));
  PlaceFilled(g);
  g.MoveCurrentCell(2, 3, true, true);
  const TSurface picture = nx_widgets::RenderToSurface(g);
  EXPECT_TRUE(nvcl_test::MatchesGolden(picture, "grid_row_select"));
  const nx_graphics::TPoint o = g.ClientOrigin();
  const TRect row = g.CellRangeRect(1, 3, 4, 3);
  // The row is highlighted across the body, and its dotted frame runs along the whole row.
  EXPECT_EQ(PixelAt(picture, o.X + row.Left + 40, o.Y + row.Top + 3),
            nx_graphics::ColorToRGB(nx_graphics::clHighlight));
  EXPECT_EQ(PixelAt(picture, o.X + row.Right - 20, o.Y + row.Top + 3),
            nx_graphics::ColorToRGB(nx_graphics::clHighlight));
  int inverted = 0;
  for (int x = row.Left; x < row.Right; ++x)
    if (PixelAt(picture, o.X + x, o.Y + row.Top) != nx_graphics::ColorToRGB(nx_graphics::clHighlight)) ++inverted;
  EXPECT_GT(inverted, (row.Right - row.Left) / 3) << "the focus rectangle's dots along the top edge";
}

TEST_F(VclGridPaintTest, EdgeStripsAndFocusFrameOfDescendants) {
  TEdgeGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  PlaceFilled(g);
  nx_widgets::RenderToSurface(g);
  EXPECT_TRUE(g.Edges.empty()) << "no margin, no strips";

  g.Edge = 5;
  g.Frame = true;
  g.MoveCurrentCell(2, 2, true, true);
  g.Invalidate();
  const TSurface picture = nx_widgets::RenderToSurface(g);
  // Each body row gets its left and right strip.
  EXPECT_EQ(g.Edges.size(), 8u);
  const nx_graphics::TPoint o = g.ClientOrigin();
  const TRect row2 = g.CellRect(1, 2);
  EXPECT_EQ(row2.Left, 5 + 65) << "the cells start after the margin";
  EXPECT_EQ(PixelAt(picture, o.X + 2, o.Y + row2.Top + 5), nx_graphics::clRed);
  // The frame runs round the focused row from the left edge of the control.
  EXPECT_EQ(PixelAt(picture, o.X + 40, o.Y + row2.Top - 1), nx_graphics::clLime);
  EXPECT_EQ(PixelAt(picture, o.X + 40, o.Y + row2.Bottom), nx_graphics::clLime);
}

// With the body's vertical lines off but the fixed ones on, the body keeps its column gaps
// and paints them in the body colour; the title row keeps its lines.
TEST_F(VclGridPaintTest, BodyGapsWithoutVerticalLinesTakeTheBodyColour) {
  TNVclStringGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  g.SetColor(nx_graphics::clYellow);
  g.SetOptions((g.Options() & ~GridOpt(goVertLine)) | GridOpt(goFixedVertLine));
  PlaceFilled(g);
  const TSurface picture = nx_widgets::RenderToSurface(g);
  const nx_graphics::TPoint o = g.ClientOrigin();
  const TRect c11 = g.CellRect(1, 1);
  EXPECT_EQ(g.CellRect(2, 1).Left, c11.Right + 1) << "the gap keeps the line width";
  EXPECT_EQ(PixelAt(picture, o.X + c11.Right, o.Y + c11.Top + 5), nx_graphics::clYellow) << "body gap";
  EXPECT_EQ(PixelAt(picture, o.X + c11.Left + 2, o.Y + c11.Bottom), nx_graphics::clSilver) << "row line";
  const TRect title = g.CellRect(1, 0);
  EXPECT_EQ(PixelAt(picture, o.X + title.Right, o.Y + title.Top + 5), nx_graphics::clSilver)
      << "the title row's vertical line";
}

// A line of any width fills exactly the gap between two cells: a column of 64 pixels is
// followed by its line's W pixels, a row of 24 by W; no background shows beside a line and
// no line reaches into a cell. Right to left, the same gaps counted from the right edge.
TEST_F(VclGridPaintTest, LinesOfEveryWidthFillExactlyTheirGap) {
  for (int width : {1, 2, 3, 4})
    for (bool rightToLeft : {false, true}) {
      SCOPED_TRACE(testing::Message() << "line width " << width << (rightToLeft ? ", right to left" : ""));
      TNVclStringGrid g(nullptr);
      g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
      g.SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
      g.SetScrollBars(TGridScrollBars::ssNone);
      g.SetGridLineWidth(width);
      g.SetRightToLeft(rightToLeft);
      Place(g, 330, 130);
      const TSurface picture = nx_widgets::RenderToSurface(g);
      const int clientWidth = g.ClientWidth();
      auto at = [&](int AX, int AY) { return PixelAt(picture, rightToLeft ? clientWidth - 1 - AX : AX, AY); };
      const TColor body = nx_graphics::ColorToRGB(nx_graphics::clWindow);
      const int colStep = 64 + width, rowStep = 24 + width;
      // Inside body row 2 (away from the focused cell 1, 1): the line after the fixed column
      // (black), after columns 1 and 2 (silver).
      const int y = 2 * rowStep + 5;
      for (int col = 0; col < 3; ++col) {
        const int gap = col * colStep + 64;
        const TColor line = col == 0 ? nx_graphics::clBlack : nx_graphics::clSilver;
        for (int x = gap; x < gap + width; ++x) EXPECT_EQ(at(x, y), line) << "vertical line at x " << x;
        if (col > 0) EXPECT_EQ(at(gap - 1, y), body) << "the last pixel of column " << col;
        EXPECT_EQ(at(gap + width, y), body) << "the first pixel of column " << col + 1;
      }
      // Inside column 2 the lines under the fixed row and under rows 1 and 2, all silver (the
      // fixed row's lines right of the fixed column take the body's line colour).
      const int x = 2 * colStep + 30;
      for (int row = 0; row < 3; ++row) {
        const int gap = row * rowStep + 24;
        for (int yy = gap; yy < gap + width; ++yy)
          EXPECT_EQ(at(x, yy), nx_graphics::clSilver) << "horizontal line at y " << yy;
        if (row > 0) EXPECT_EQ(at(x, gap - 1), body) << "the last pixel of row " << row;
        EXPECT_EQ(at(x, gap + width), body) << "the first pixel of row " << row + 1;
      }
    }
}

// A borderless 400 x 200 grid without scroll bars: five columns of 64 and rows of 24, each
// followed by a line of 1, so the cells end at 325 and 125 and the rest is empty area.
class VclGridAreaTest : public VclGridPaintTest {
 protected:
  void PlaceBare(TNVclCustomGrid& AGrid) {
    AGrid.SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
    AGrid.SetScrollBars(TGridScrollBars::ssNone);
    Place(AGrid, 400, 200);
  }
};

// Switched-off lines still paint their gap, in the background of their group: the fixed
// column's in the fixed colour, the title row's right of it in the body colour. The area
// right of and below the cells takes the body colour.
TEST_F(VclGridAreaTest, OffLinesPaintTheirGapAndTheEmptyAreaTakesTheBodyColour) {
  TNVclStringGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  g.SetColor(nx_graphics::clYellow);
  g.SetOptions(g.Options() & ~GridOpt(goFixedVertLine));
  PlaceBare(g);
  const TSurface picture = nx_widgets::RenderToSurface(g);
  const TColor yellow = nx_graphics::clYellow;
  struct TCase {
    int X, Y;
    TColor Expected;
    const char* What;
  } cases[] = {
      {64, 2 * 25 + 5, nx_graphics::ColorToRGB(nx_graphics::clBtnFace), "the fixed column's gap"},
      {64, 5, nx_graphics::ColorToRGB(nx_graphics::clBtnFace), "the fixed corner's gap"},
      {129, 5, yellow, "the title row's gap right of the fixed column"},
      {129, 2 * 25 + 5, nx_graphics::clSilver, "a body line"},
      {100, 24, nx_graphics::clSilver, "the line under the title row"},
      {325, 60, yellow, "right of the cells"},
      {399, 199, yellow, "the bottom right corner"},
      {200, 125, yellow, "below the cells"},
      {324, 60, nx_graphics::clSilver, "the last column's line"},
  };
  for (const TCase& c : cases) EXPECT_EQ(PixelAt(picture, c.X, c.Y), c.Expected) << c.What;
}

// The gradient look's line colours: $F0F0F0 in the body (darkened by 45 luminance steps, to
// $C0C0C0, when the grid itself is $F0F0F0), and $F0F0F0 darkened by 45 between fixed cells.
TEST_F(VclGridAreaTest, GradientLinesAreF0F0F0DarkenedWhereTheyWouldVanish) {
  const TColor f0 = nx_graphics::RGB(0xF0, 0xF0, 0xF0), darkened = nx_graphics::RGB(0xC0, 0xC0, 0xC0);
  for (bool greyGrid : {false, true}) {
    SCOPED_TRACE(greyGrid ? "grid colour $F0F0F0" : "grid colour window");
    TNVclStringGrid g(nullptr);
    g.SetDrawingStyle(TGridDrawingStyle::gdsGradient);
    if (greyGrid) g.SetColor(f0);
    PlaceBare(g);
    const TSurface picture = nx_widgets::RenderToSurface(g);
    EXPECT_EQ(PixelAt(picture, 194, 2 * 25 + 5), greyGrid ? darkened : f0) << "a body line";
    EXPECT_EQ(PixelAt(picture, 100, 2 * 25 - 1), greyGrid ? darkened : f0) << "a body row's line";
    EXPECT_EQ(PixelAt(picture, 64, 2 * 25 + 5), darkened) << "the fixed column's line";
  }
}

// What each cell is told: fixed cells gdFixed, the selection gdSelected, the current cell
// gdFocused only while the grid has the focus.
TEST_F(VclGridAreaTest, DrawStatesFollowFixedSelectionAndFocus) {
  TNVclDrawGrid g(nullptr);
  std::map<std::pair<int, int>, TGridDrawState> states;
  g.OnDrawCell = [&](TObject*, int ACol, int ARow, const TRect&, TGridDrawState AState) {
    states[{ACol, ARow}] = AState;
  };
  g.SetOptions(g.Options() | GridOpt(goRangeSelect));
  PlaceBare(g);
  g.SetSelection(TGridRect(1, 1, 2, 2));
  ASSERT_EQ(g.Col(), 2);
  states.clear();
  g.Invalidate();
  nx_widgets::RenderToSurface(g);
  const std::pair<std::pair<int, int>, TGridDrawState> focused[] = {
      {{0, 0}, gdFixed}, {{1, 0}, gdFixed}, {{0, 2}, gdFixed}, {{1, 1}, gdSelected},
      {{2, 1}, gdSelected}, {{2, 2}, gdSelected | gdFocused}, {{3, 3}, 0}};
  for (const auto& [cell, state] : focused)
    EXPECT_EQ(states[cell], state) << "focused grid, cell " << cell.first << ", " << cell.second;

  auto* edit = new nx_widgets::TWinControl(&fForm);
  edit->SetTabStop(true);
  edit->SetParent(&fForm);
  edit->SetBounds(0, 0, 10, 10);
  edit->SetFocus();
  fApp.ProcessMessages();
  ASSERT_FALSE(g.Focused());
  states.clear();
  g.Invalidate();
  nx_widgets::RenderToSurface(g);
  EXPECT_EQ(states[std::make_pair(2, 2)], gdSelected) << "no focus, no gdFocused";
}

// The focused cell is highlighted only with goDrawFocusSelected; otherwise it keeps the body
// colour inside its dotted focus rectangle. A fixed cell pressed by the mouse is drawn with
// gdPressed and its rectangle moved in by 1 at the left and top.
TEST_F(VclGridAreaTest, FocusSelectedHighlightAndThePressedFixedCell) {
  for (bool drawFocusSelected : {false, true}) {
    SCOPED_TRACE(drawFocusSelected ? "goDrawFocusSelected" : "plain");
    TNVclStringGrid g(nullptr);
    g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
    if (drawFocusSelected) g.SetOptions(g.Options() | GridOpt(goDrawFocusSelected));
    PlaceBare(g);
    g.MoveCurrentCell(2, 2, true, true);
    const TSurface picture = nx_widgets::RenderToSurface(g);
    const TRect c = g.CellRect(2, 2);
    EXPECT_EQ(PixelAt(picture, c.Left + 30, c.Top + 10),
              nx_graphics::ColorToRGB(drawFocusSelected ? nx_graphics::clHighlight : nx_graphics::clWindow));
  }

  TNVclDrawGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  g.SetOptions(g.Options() | GridOpts(goFixedColClick, goFixedRowClick, goFixedHotTrack));
  TRect drawn;
  TGridDrawState state = 0;
  g.OnDrawCell = [&](TObject*, int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    if (ACol == 2 && ARow == 0) drawn = ARect, state = AState;
  };
  PlaceBare(g);
  const TRect title = g.CellRect(2, 0);
  TUserInput::MouseMove(g, title.Left + 10, title.Top + 5);
  TUserInput::MouseDown(g, title.Left + 10, title.Top + 5);
  g.Invalidate();
  nx_widgets::RenderToSurface(g);
  EXPECT_TRUE(state & gdPressed);
  EXPECT_TRUE(state & gdFixed);
  EXPECT_EQ(drawn, (TRect{title.Left + 1, title.Top + 1, title.Right, title.Bottom}));
  TUserInput::MouseUp(g, title.Left + 10, title.Top + 5);
}

// The gradient look's highlight of a selected cell: a frame in the highlight colour round
// the cell, inside it a vertical gradient from the highlight lightened by 45 at the top to the
// highlight lightened by 10 at the bottom.
TEST_F(VclGridAreaTest, GradientHighlightIsAFrameRoundALighterGradient) {
  TNVclStringGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsGradient);
  PlaceBare(g);
  g.SetSelection(TGridRect(1, 1, 2, 2));
  g.Invalidate();
  const TSurface picture = nx_widgets::RenderToSurface(g);
  const TRect c = g.CellRect(1, 1);
  const TColor highlight = nx_graphics::ColorToRGB(nx_graphics::clHighlight);
  auto lightness = [](TColor AColor) {
    return nx_graphics::GetRValue(AColor) + nx_graphics::GetGValue(AColor) + nx_graphics::GetBValue(AColor);
  };
  EXPECT_EQ(PixelAt(picture, c.Left, c.Top + 10), highlight) << "the frame's left side";
  EXPECT_EQ(PixelAt(picture, c.Left + 30, c.Top), highlight) << "the frame's top";
  EXPECT_EQ(PixelAt(picture, c.Right - 1, c.Top + 10), highlight) << "the frame's right side";
  const TColor top = PixelAt(picture, c.Right - 5, c.Top + 1), bottom = PixelAt(picture, c.Right - 5, c.Bottom - 2);
  EXPECT_GT(lightness(top), lightness(bottom));
  EXPECT_GT(lightness(bottom), lightness(highlight));
}

// No lines at width 0: the cells touch, nothing is drawn between them.
TEST_F(VclGridAreaTest, WidthZeroDrawsNoLines) {
  TNVclStringGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  g.SetGridLineWidth(0);
  PlaceBare(g);
  EXPECT_EQ(g.CellRect(2, 2).Left, 2 * 64);
  const TSurface picture = nx_widgets::RenderToSurface(g);
  const TColor body = nx_graphics::ColorToRGB(nx_graphics::clWindow);
  for (int x = 64; x < 5 * 64; ++x) ASSERT_EQ(PixelAt(picture, x, 3 * 24 + 5), body) << x;
  for (int y = 24; y < 5 * 24; ++y) ASSERT_EQ(PixelAt(picture, 3 * 64 + 5, y), body) << y;
}

TEST(VclGridMeasure, CharsToColWidth) {
  TNVclDrawGrid g(nullptr);
  nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
  const int zero = engine.TextWidth(g.Font(), u"0"), average = engine.AverageCharWidth(g.Font());
  EXPECT_EQ(g.CharsToColWidth(10, u"", nullptr), 10 * (zero - average) + average + 4);
  const String caption = u"A caption far wider than two characters";
  EXPECT_EQ(g.CharsToColWidth(2, caption, nullptr), engine.TextWidth(g.Font(), caption) + 4);
  EXPECT_EQ(g.TextWidthToColWidth(10, u"", nullptr), g.CharsToColWidth(10, u"", nullptr));
}

TEST_F(VclGridPaintTest, GradientFixedCellsRunFromStartToEndColour) {
  TNVclStringGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsGradient);
  g.SetGradientStartColor(nx_graphics::RGB(255, 255, 255));
  g.SetGradientEndColor(nx_graphics::RGB(0, 0, 200));
  PlaceFilled(g);
  const TSurface picture = nx_widgets::RenderToSurface(g);
  const nx_graphics::TPoint o = g.ClientOrigin();
  const TRect title = g.CellRect(4, 0);
  // The vertical gradient: white at the top of the title cell, near the end colour below.
  EXPECT_EQ(PixelAt(picture, o.X + title.Right - 3, o.Y + title.Top), nx_graphics::RGB(255, 255, 255));
  const TColor bottom = PixelAt(picture, o.X + title.Right - 3, o.Y + title.Bottom - 1);
  EXPECT_LT(nx_graphics::GetRValue(bottom), 40);
  EXPECT_GT(nx_graphics::GetBValue(bottom), 190);
}

// A pressed title runs its gradient from the end colour; a hot one from both colours made
// lighter, so its bottom is a lighter blue than a title that is neither.
TEST_F(VclGridPaintTest, GradientTitlesRunReversedWhilePressedAndLighterWhileHot) {
  TNVclStringGrid g(nullptr);
  g.SetDrawingStyle(TGridDrawingStyle::gdsGradient);
  g.SetGradientStartColor(nx_graphics::RGB(255, 255, 255));
  g.SetGradientEndColor(nx_graphics::RGB(0, 0, 200));
  g.SetOptions(g.Options() | GridOpts(goFixedRowClick, goFixedHotTrack));
  PlaceFilled(g);
  const nx_graphics::TPoint o = g.ClientOrigin();
  const TRect title = g.CellRect(3, 0);
  const TRect other = g.CellRect(4, 0);
  auto at = [&](const TSurface& APicture, const TRect& ACell, bool ATop) {
    return PixelAt(APicture, o.X + ACell.Right - 3, o.Y + (ATop ? ACell.Top : ACell.Bottom - 1));
  };
  const int x = (title.Left + title.Right) / 2, y = (title.Top + title.Bottom) / 2;
  TUserInput::MouseMove(g, x, y);
  TUserInput::MouseDown(g, x, y);
  const TSurface pressed = nx_widgets::RenderToSurface(g);
  EXPECT_EQ(at(pressed, title, true), nx_graphics::RGB(0, 0, 200)) << "reversed";
  EXPECT_EQ(at(pressed, other, true), nx_graphics::RGB(255, 255, 255));
  TUserInput::MouseUp(g, x, y);
  const TSurface hot = nx_widgets::RenderToSurface(g);
  EXPECT_EQ(at(hot, title, true), nx_graphics::RGB(255, 255, 255));
  EXPECT_GT(nx_graphics::GetBValue(at(hot, title, false)), nx_graphics::GetBValue(at(hot, other, false)));
}

}  // namespace
}  // namespace grid_test

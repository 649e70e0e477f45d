// The painting of the multi-line grid: rows rendered into their cached images and copied,
// the header after the current row's layout, gap and image cells, lines, the focused-row
// frame and the empty area. The custom-style and the classic drawing are built; where the
// platform would draw with the operating system's theme, the classic drawing stands in.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/services/uNCLImageList.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/style/uNxDisplaySettings.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace nx_nvcl {

using nx_graphics::TCanvas;
using nx_graphics::TColor;

namespace {

// Null when the application context has no image registry; the callers then leave the picture out.
nx_graphics::TImageList* MultiGridNamedImages(const char16_t* AName) {
  if (auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext())) return registry->GetImageList(AName);
  return nullptr;
}

void MultiGridLine(TCanvas& C, int X1, int Y1, int X2, int Y2) {
  C.MoveTo(X1, Y1);
  C.LineTo(X2, Y2);
}

// Right and bottom edges lie outside a rectangle, so two that only touch do not meet: one ending
// at 20 and one starting at 20 give false.
bool MultiGridIntersects(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Fills ARect with the brush except under the rectangles of ACovered: in bands between their
// top and bottom edges, the stretches no covering rectangle spans.
void MultiGridFillAround(TCanvas& C, const TRect& ARect, const std::vector<TRect>& ACovered) {
  if (ARect.IsEmpty()) return;
  // The top and bottom edges cut the area into horizontal bands. For an area 100 wide and 20 high
  // with a cell from 10 to 40 over its full height there is one band, filled from 0 to 10 and from
  // 40 to 100.
  std::vector<int> edges{ARect.Top, ARect.Bottom};
  for (const TRect& r : ACovered) {
    if (r.IsEmpty()) continue;
    // Clamping keeps the bands inside the area; a rectangle wholly above or below it adds only an
    // edge that is already there, which the removal of duplicates takes out.
    edges.push_back(std::clamp(r.Top, ARect.Top, ARect.Bottom));
    edges.push_back(std::clamp(r.Bottom, ARect.Top, ARect.Bottom));
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<std::pair<int, int>> spans;
  for (size_t b = 0; b + 1 < edges.size(); ++b) {
    const int top = edges[b], bottom = edges[b + 1];
    spans.clear();
    // Each covering rectangle's edges are band limits, so it either spans a band completely or
    // misses it, and this test needs no partial case.
    for (const TRect& r : ACovered)
      if (!r.IsEmpty() && r.Top <= top && r.Bottom >= bottom) {
        const int left = std::max(r.Left, ARect.Left), right = std::min(r.Right, ARect.Right);
        if (left < right) spans.emplace_back(left, right);
      }
    std::sort(spans.begin(), spans.end());
    // Here x is how far the band is dealt with from the left. Taking the maximum handles
    // overlapping spans: after 10 to 40 a nested span 20 to 30 leaves x at 40, and nothing is
    // filled twice.
    int x = ARect.Left;
    for (const auto& [left, right] : spans) {
      if (left > x) C.FillRect(TRect{x, top, left, bottom});
      x = std::max(x, right);
    }
    if (x < ARect.Right) C.FillRect(TRect{x, top, ARect.Right, bottom});
  }
}

}  // namespace

// Decides between the two drawings: with a custom style the gap is part of the row image and
// header cells come from the style services, otherwise both are drawn the classic way.
bool TNxMultiGrid::CustomStyle() const { return NCLStylesEnabled() && !NCLSystemStyleActive(); }

bool TNxMultiGrid::IsRowSelected(int ADataRow) {
  if (!MultiSelect() || !FGridLink->Active() || FBookmarks->Count() == 0) return false;
  TDataSet* ds = FGridLink->DataSet();
  if (ds->IsEmpty()) return false;
  const int saved = FGridLink->ActiveRecord();
  // The bookmark can be read only from the active record, so the link is moved to the asked row
  // for a moment. It must be put back on both ways out, or the grid would go on reading from the
  // wrong record.
  FGridLink->SetActiveRecord(ADataRow);
  int index = 0;
  bool result = false;
  try {
    result = FBookmarks->Find(ds->GetBookmark(), index);
  } catch (...) {
    FGridLink->SetActiveRecord(saved);
    throw;
  }
  FGridLink->SetActiveRecord(saved);
  return result;
}

void TNxMultiGrid::GetRowColors(int ADataRow, bool AForceBackground, bool AForcedRO, bool AIsGap, TColor& ABrush,
                                TColor& APen, TColor& AFont) {
  const bool selected = IsRowSelected(ADataRow);
  TNxMultiGridColors::GetColorsForRow(FReadOnly, IsGridFocused(), ADataRow == FRowIndex, selected, AForcedRO, AIsGap,
                                      ABrush, APen, AFont);
  // Only the brush is replaced; pen and font keep the colours of the row. The header is rendered
  // this way.
  if (AForceBackground) ABrush = TNxMultiGridColors::GetBackgroundColor();
}

// ---- invalidation

void TNxMultiGrid::Invalidate() {
  TScrollingWinControl::Invalidate();
  UpdateInfoPanel();
}

void TNxMultiGrid::InvalidateRow(int AScreenRow) {
  if (!HandleAllocated()) return;
  InvalidateRect(RowInvalidRect(AScreenRow));
  // The header follows the layout of the current row and highlights the edited column, so a change
  // in a row can alter it as well.
  if (HasOption(TNxMultiGridOption::goHeaders)) InvalidateRect(RowRect(0));
}

void TNxMultiGrid::RepaintGrid() {
  // Invalidating alone would copy the cached images of the rows again, so the cache has to be
  // refreshed first.
  if (FActiveRows) FActiveRows->Refresh();
  Invalidate();
}

void TNxMultiGrid::RepaintRow(int ARow) {
  // Without the dirty mark a row other than the current one would only be copied from its old
  // image. A negative or unknown row is not marked, though its place is still invalidated.
  if (ARow >= 0 && FActiveRows->Exists(ARow)) FActiveRows->Rows(ARow)->SetDirty(true);
  InvalidateRow(ScreenRow(ARow));
}

void TNxMultiGrid::RepaintSelectedRows() {
  if (!MultiSelect() || !FGridLink->Active() || FGridLink->DataSet()->IsEmpty()) return;
  // Goes through the rows on display only; selected records scrolled out of view need no
  // repainting.
  for (int i = 0; i < FDataRowCount; ++i)
    if (IsRowSelected(i)) RepaintRow(i);
}

bool TNxMultiGrid::VisibleLineButtonShown() { return HasOption(TNxMultiGridOption::goHeaders) && MaxLine() > 0 && !Designing(); }

// ---- the paint

void TNxMultiGrid::PaintWindow() { TScrollingWinControl::PaintWindow(); }

void TNxMultiGrid::Paint(TCanvas& ACanvas) { DoPaint(ACanvas, ACanvas.ClipBounds()); }

// Painting runs in layers, and the order matters: row images and header first, then the gap and
// image cells over them, then the lines, the frame of the current row and the empty area. The rows
// read their values through the link's active record, which is moved along and restored before the
// later layers.
void TNxMultiGrid::DoPaint(TCanvas& ACanvas, const TRect& APaintRect) {
  FPaintRect = APaintRect;
  const TRect client = ClientRect();
  const bool custom = CustomStyle();
  const bool active = FGridLink->Active();
  const int saved = active ? FGridLink->ActiveRecord() : 0;
  try {
    for (int i = 0; i < FDataRowCount; ++i) {
      // Moved for every row with a record, even one outside the paint rectangle; a row past the
      // records leaves it where it is.
      if (active && i < FGridLink->RecordCount()) FGridLink->SetActiveRecord(i);
      if (MultiGridIntersects(RowStripRect(ScreenRow(i)), FPaintRect)) PaintDataRow(ACanvas, i);
    }
  } catch (...) {
    // A failing row must not leave the data link on the wrong record, so the position is restored
    // before the error goes on.
    if (active) FGridLink->SetActiveRecord(saved);
    throw;
  }
  if (active) FGridLink->SetActiveRecord(saved);
  // Needs the active record restored above, as the header is laid out after the current row.
  if (HasOption(TNxMultiGridOption::goHeaders)) PaintHeaderRow(ACanvas, FRowIndex);
  // Gap and image cells go over the copied row strips (which span the whole width).
  if (HasOption(TNxMultiGridOption::goGap) && !custom) {
    if (HasOption(TNxMultiGridOption::goHeaders)) PaintGapCell(ACanvas, 0);
    for (int i = 0; i < FDataRowCount; ++i) PaintGapCell(ACanvas, ScreenRow(i));
  }
  if (RowImagesOn()) {
    if (HasOption(TNxMultiGridOption::goHeaders)) PaintImageCell(ACanvas, 0);
    for (int i = 0; i < FDataRowCount; ++i) PaintImageCell(ACanvas, ScreenRow(i));
  }

  const TColor lineColor = TNxMultiGridColors::GetColorForHorizontalLineRow(true);
  ACanvas.Pen.Width = 1;
  ACanvas.Pen.Mode = nx_graphics::TPenMode::pmCopy;
  if (HasOption(TNxMultiGridOption::goHeaders) && (HasOption(TNxMultiGridOption::goRowLines) || HasOption(TNxMultiGridOption::goFixRowLines))) {
    TRect r = CellsRect(0);
    r.Left -= GapSize() + ImageCellWidth();
    // With row lines the header's line lies just below its cells, otherwise on their last pixel
    // row: for a bottom edge of 20 that is 20 or 19.
    const int y = HasOption(TNxMultiGridOption::goRowLines) ? r.Bottom : r.Bottom - 1;
    ACanvas.Pen.Color = lineColor;
    MultiGridLine(ACanvas, r.Left, y, r.Right, y);
    DrawRowEdgeLines(ACanvas, TRect{r.Left, r.Top, r.Right, y}, -1, true);
  }
  if (HasOption(TNxMultiGridOption::goRowLines)) {
    for (int j = 0; j < FDataRowCount; ++j) {
      TRect r = CellsRect(ScreenRow(j));
      // With styles enabled the line also runs under the gap and image places; without them it
      // starts at the first cell.
      if (NCLStylesEnabled()) r.Left -= GapSize() + ImageCellWidth();
      ACanvas.Pen.Color = lineColor;
      MultiGridLine(ACanvas, r.Left, r.Bottom, r.Right, r.Bottom);
      DrawRowEdgeLines(ACanvas, TRect{r.Left, r.Top - 1, r.Right, r.Bottom}, j, false);
    }
  }
  if (HasOption(TNxMultiGridOption::goHeaders) && HasOption(TNxMultiGridOption::goFixRowLines) && !fCtl3D) {
    const TRect r = RowRect(0);
    ACanvas.Pen.Color = custom ? (FReadOnly ? nx_graphics::cl3DLight : nx_graphics::clWindow) : lineColor;
    MultiGridLine(ACanvas, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
  }
  // The frame around the current row, as far as the client area shows it: the edges of a row
  // taller than the grid stay beyond the client area.
  TRect frame = RowInvalidRect(ScreenRow(FRowIndex));
  // With a client height of 300 and a row ending at 500, the frame is cut to 302. Its lower edge
  // thus stays out of sight instead of being drawn across the visible part of the row.
  frame.Top = std::max(frame.Top, client.Top - 2);
  frame.Bottom = std::min(frame.Bottom, client.Bottom + 2);
  // The clear brush keeps the frame from painting over the row inside it; the solid one is put
  // back for the fill that follows.
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  ACanvas.Pen.Color = TNxMultiGridColors::GetFocusedRowFrameColor(IsGridFocused());
  ACanvas.RoundRect(frame, 2, 2);
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  // The empty area below the last row.
  TRect empty{0, RowRect(ScreenRow(FDataRowCount)).Top, client.Right, client.Bottom + (HasOption(TNxMultiGridOption::goRowLines) ? 1 : 0)};
  if (MultiGridIntersects(empty, FPaintRect)) {
    ACanvas.Brush.Color = NCLGetWEXOColorOr(u"acl_InactiveRecordWithoutFocusBack", nx_graphics::clWindow);
    ACanvas.FillRect(empty);
  }
  UpdateScrollBar();
  ApplyAutoSizeWidths();
}

// Paints over the pieces of a line that stick out beyond the row on both sides. With EdgeLeft 2, a
// row width of 300 and a client width of 320 these are 0 to 2 and 302 to 320. Data row -1 means
// the header and takes the background colour.
void TNxMultiGrid::DrawRowEdgeLines(TCanvas& ACanvas, const TRect& ARect, int ADataRow, bool ABottomOnly) {
  TColor brush, pen, font;
  if (ADataRow < 0) {
    brush = TNxMultiGridColors::GetBackgroundColor();
  } else {
    GetRowColors(ADataRow, false, false, false, brush, pen, font);
  }
  ACanvas.Pen.Color = brush;
  const int clientWidth = GetParentForm(this) ? ClientWidth() : Width();
  auto lines = [&](int y) {
    MultiGridLine(ACanvas, 0, y, EdgeLeft, y);
    MultiGridLine(ACanvas, EdgeLeft + RowWidth(), y, clientWidth, y);
  };
  if (!ABottomOnly) lines(ARect.Top);
  lines(ARect.Bottom);
}

void TNxMultiGrid::PaintDataRow(TCanvas& ACanvas, int I) {
  // Chooses the image that Canvas and WorkSurface refer to, so it must come before both the
  // rendering and the copying.
  FActiveRows->SetWorkBitmapIndex(I);
  TNxActiveRow* row = FActiveRows->Rows(I);
  // Other rows are rendered only when dirty. The current row is rendered on every paint, so
  // changes of focus or editing show without a mark.
  if (I == FRowIndex || row->Dirty()) RenderRow(I, false, I == FRowIndex);
  ACanvas.Draw(0, RowStripRect(ScreenRow(I)).Top, *FActiveRows->WorkSurface());
}

void TNxMultiGrid::PaintHeaderRow(TCanvas& ACanvas, int ARowIndex) {
  // Index -1 picks an image that belongs to no data row. The header is rendered on each paint and
  // keeps no dirty state.
  FActiveRows->SetWorkBitmapIndex(-1);
  RenderRow(ARowIndex, true, false);
  ACanvas.Draw(0, RowStripRect(0).Top, *FActiveRows->WorkSurface());
}

// Draws one row or the header into the image chosen by SetWorkBitmapIndex, which must have been
// called before. Coordinates start at 0 at the top of the row; the caller copies the result to its
// place on the screen. The cells come first, then the margins and finally the indicator or the
// header button.
void TNxMultiGrid::RenderRow(int I, bool AHeader, bool ACurrent) {
  (void)ACurrent;
  ++fRenderCount;
  TCanvas& c = *FActiveRows->Canvas();
  c.Font = Font();
  const bool custom = CustomStyle();
  // RowWidth includes the gap and the image cell: with EdgeLeft 2, a gap of 12, no image cell and
  // a row width of 300, the cells run from 14 to 302.
  const TRect cells{EdgeLeft + GapSize() + ImageCellWidth(), 0, EdgeLeft + RowWidth(), FRowHeight};
  TColor brush, pen, font;
  // The header passes itself as the forced background, so its brush does not depend on the state
  // of the current row.
  GetRowColors(I, AHeader, false, false, brush, pen, font);
  c.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  c.Brush.Color = brush;
  c.Pen.Color = pen;
  c.Font.Color = font;
  const TRect area = AHeader ? CellsRect(0) : CellsRect(ScreenRow(I));
  // Each row may have its own layout. A null layout leaves no cells, and the row is then just
  // filled with its colour.
  TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(I));
  // The cells drawn in this paint: those of the visible columns that meet the paint rectangle.
  struct TDrawnCell {
    TNxMultiGridCustomColumn* Column;
    TRect Cell;
    bool First;
  };
  std::vector<TDrawnCell> drawn;
  if (layout) {
    drawn.reserve(static_cast<size_t>(layout->GetCount()));
    bool first = true;
    for (int k = 0; k < layout->GetCount(); ++k) {
      TNxMultiGridCustomColumn* col = layout->GetItem(k);
      if (!col->Visible()) continue;
      const TRect cell = ColumnCell(col, cells.Left, 0);
      // The same cell is worked out twice: from 0 for drawing into the row image, and from the
      // row's top on the screen for the comparison with the paint rectangle. In a row at 40 a cell
      // from 0 to 20 is tested as 40 to 60.
      const TRect onScreen = ColumnCell(col, cells.Left, area.Top);
      if (MultiGridIntersects(onScreen, FPaintRect)) drawn.push_back(TDrawnCell{col, cell, first});
      // The mark goes to the first visible column of the layout even if that one lies outside the
      // paint rectangle and is not collected.
      first = false;
    }
  }
  if (AHeader) {
    c.FillRect(cells);
  } else {
    // A data cell fills its whole place first (one pixel wider without vertical lines), so
    // the row's colour goes only where no drawn cell lies.
    const int widen = GridVerticalLinesVisible() ? 0 : 1;
    std::vector<TRect> covered;
    covered.reserve(drawn.size());
    for (const TDrawnCell& d : drawn) covered.push_back(TRect{d.Cell.Left, d.Cell.Top, d.Cell.Right + widen, d.Cell.Bottom});
    MultiGridFillAround(c, cells, covered);
  }
  if (!drawn.empty()) {
    // Asked once for the row rather than for each cell, since every call moves the active record
    // and searches the bookmarks.
    const bool selected = IsRowSelected(I);
    for (const TDrawnCell& d : drawn) {
      if (AHeader)
        DrawHeaderCell(c, d.Column, d.First, cells, d.Cell);
      else
        DrawDataCell(c, d.Column, I, d.Cell, MultiSelect(), selected);
    }
  }
  // Drawing the cells has changed the brush, so it is set again. The margins come after the cells
  // because a last cell widened by one pixel reaches into the right margin, and this fill covers
  // it.
  c.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  c.Brush.Color = AHeader ? TNxMultiGridColors::GetBackgroundColor() : brush;
  c.FillRect(TRect{EdgeLeft, 0, cells.Left, FRowHeight});
  c.FillRect(TRect{0, 0, EdgeLeft, FRowHeight});
  c.FillRect(TRect{cells.Right, 0, cells.Right + EdgeRight, FRowHeight});
  if (custom && !AHeader && HasOption(TNxMultiGridOption::goGap)) {
    const bool inserting = FGridLink->Active() && FGridLink->DataSet()->State() == dsInsert;
    const bool current = I == FRowIndex, selected = IsRowSelected(I), focused = IsGridFocused();
    // A negative index means no picture. During an insert only the current row gets one, 5 with
    // focus and 7 without, and the selection is not shown. Otherwise a selected row gets 0 or 2
    // when it is current and 1 or 3 when it is not, the lower number with focus.
    int index = -1;
    if (inserting) {
      if (current) index = focused ? 5 : 7;
    } else if (selected) {
      index = current ? (focused ? 0 : 2) : (focused ? 1 : 3);
    }
    nx_graphics::TImageList* images = index >= 0 ? MultiGridNamedImages(u"GridIndicators") : nullptr;
    if (images && index < images->Count()) {
      // Centres the picture in the gap: a gap of 12 and a picture 8 wide leave 2 pixels on each
      // side.
      const int x = EdgeLeft + (GapSize() - images->Width()) / 2;
      const int y = (FRowHeight - images->Height()) / 2;
      const nx_graphics::TSurface& img = images->Image(index);
      // Pixels in magenta are treated as transparent, so the row's colour shows through them.
      c.TransparentDraw(TRect{x, y, x + img.Width(), y + img.Height()}, img, img.BoundsRect(),
                        nx_graphics::RGB(255, 0, 255));
    }
  }
  if (custom && AHeader && VisibleLineButtonShown()) {
    const int span = EdgeLeft + GapSize() + ImageCellWidth();
    // A square of 16 pixels centred over the left margin, gap and image cell: with a span of 20
    // and a row height of 20 it runs from 2 to 18 both ways.
    const TRect button{(span - 16) / 2, (FRowHeight - 16) / 2, (span - 16) / 2 + 16, (FRowHeight - 16) / 2 + 16};
    c.Brush.Color = TNxMultiGridColors::GetBackgroundColor();
    c.FillRect(button);
    // Both pictures must be there, as the index is 0 while fVisibleLine is -1 and 1 otherwise;
    // with fewer the button stays blank.
    if (nx_graphics::TImageList* images = MultiGridNamedImages(u"GridsImages2020"))
      if (images->Count() > 1) images->Draw(c, button.Left, button.Top, fVisibleLine == -1 ? 0 : 1);
  }
  if (!AHeader && FActiveRows->Exists(I)) FActiveRows->Rows(I)->SetDirty(false);
}

// Has two separate drawings: the custom style one returns early, the classic one follows. The cell
// comes by value because the classic part enlarges it.
void TNxMultiGrid::DrawHeaderCell(TCanvas& ACanvas, TNxMultiGridCustomColumn* AColumn, bool AFirst,
                                  const TRect& ACells, TRect ACell) {
  assert(AColumn && "uNxMultiGrid: header cell without column");
  // Only the column being edited is highlighted; selecting a column without edit mode is not
  // enough.
  const bool hot = FEditMode && SelectedColumn() == AColumn;
  const TColor lines = TNxMultiGridColors::GetColorForHorizontalLineRow(false);
  if (CustomStyle()) {
    TColor fontColor = TNxMultiGridColors::GetHeaderFontColor(IsGridFocused(), hot);
    // A value in the top byte marks a symbolic system colour rather than plain red, green and
    // blue, so the style's own font colour is used in its place.
    if ((fontColor & 0xFF000000u) != 0) fontColor = NCLGetWEXOColorOr(u"acl_StyleFontColor", nx_graphics::clWindowText);
    // The style's header item, hot over the column being edited.
    TRect grown{ACell.Left, ACell.Top, ACell.Right + 1, ACell.Bottom + 1};
    nx_widgets::TCustomStyleServices& services = nx_widgets::StyleServices();
    const nx_widgets::TThemedElementDetails details =
        services.GetElementDetails(hot ? nx_widgets::thHeaderItemHot : nx_widgets::thHeaderItemNormal);
    services.DrawElement(ACanvas, details, grown);
    TRect content = grown;
    // If the style gives no content rectangle the whole item is used, and the margins below still
    // keep the text off its edges.
    if (!services.GetElementContentRect(ACanvas, details, grown, content)) content = grown;
    content.Left += 5;
    content.Right -= 5;
    const int blank = ACanvas.TextWidth(u" ");
    nx_widgets::TTextFormat format = nx_widgets::tfEndEllipsis | nx_widgets::tfSingleLine | nx_widgets::tfVerticalCenter;
    switch (AColumn->Alignment()) {
      case taLeftJustify: content.Left += blank; format |= nx_widgets::tfLeft; break;
      case taRightJustify: content.Right -= blank; format |= nx_widgets::tfRight; break;
      case taCenter: content.Left += blank / 2; content.Right -= blank / 2; format |= nx_widgets::tfCenter; break;
    }
    const unsigned style = ACanvas.Font.Style;
    // Header captions are never bold here. The canvas goes on to the next cell, so the previous
    // style is put back after the text.
    ACanvas.Font.Style &= ~unsigned(nx_graphics::fsBold);
    ACanvas.Font.Color = fontColor;
    // Keeps the text from painting a plain block over the header item just drawn.
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
    CFxCanvas::TextRectCondens(ACanvas, content, AColumn->Caption(), format);
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    ACanvas.Font.Style = style;
    // The item was drawn one pixel larger to the right and below, so subtracting 2 finds the last
    // pixels of the original cell: for a cell of 50 by 20 the lines lie at x 49 and y 19.
    ACanvas.Pen.Color = lines;
    MultiGridLine(ACanvas, grown.Left, grown.Bottom - 2, grown.Right, grown.Bottom - 2);
    MultiGridLine(ACanvas, grown.Right - 2, grown.Top, grown.Right - 2, grown.Bottom - 1);
    return;
  }
  // The first column colours the entire header, so the stretch no column covers gets the button
  // colour too. This has to happen before the other cells are drawn over it.
  if (AFirst) {
    ACanvas.Brush.Color = nx_graphics::clBtnFace;
    ACanvas.FillRect(ACells);
  }
  ACanvas.Brush.Color = nx_graphics::clBtnFace;
  // One more pixel lets the right border fall on the place of the column line, where the
  // neighbouring cell begins.
  if (HasOption(TNxMultiGridOption::goFixColLines) && HasOption(TNxMultiGridOption::goColLines)) ACell.Right += 1;
  if (!HasOption(TNxMultiGridOption::goRowLines)) ACell.Bottom += 1;
  if (hot) {
    ACanvas.Brush.Color = nx_graphics::clHighlight;
    ACanvas.Font.Color = nx_graphics::clHighlightText;
  } else {
    ACanvas.Font.Color = nx_graphics::clWindowText;
  }
  ACanvas.FillRect(ACell);
  if (!fCtl3D) {
    ACanvas.Pen.Color = lines;
    if (HasOption(TNxMultiGridOption::goFixRowLines)) MultiGridLine(ACanvas, ACell.Left, ACell.Bottom - 1, ACell.Right, ACell.Bottom - 1);
    if (HasOption(TNxMultiGridOption::goFixColLines)) MultiGridLine(ACanvas, ACell.Right - 1, ACell.Top, ACell.Right - 1, ACell.Bottom);
  } else {
    ACanvas.Pen.Color = nx_graphics::clBlack;
    if (HasOption(TNxMultiGridOption::goFixRowLines)) MultiGridLine(ACanvas, ACell.Left, ACell.Bottom - 1, ACell.Right, ACell.Bottom - 1);
    if (HasOption(TNxMultiGridOption::goFixColLines)) MultiGridLine(ACanvas, ACell.Right - 1, ACell.Top, ACell.Right - 1, ACell.Bottom);
    // The raised edge goes inside the black lines, so each side that has a line is moved in by one
    // pixel.
    TRect inner = ACell;
    if (HasOption(TNxMultiGridOption::goFixColLines)) inner.Right -= 1;
    if (HasOption(TNxMultiGridOption::goFixRowLines)) inner.Bottom -= 1;
    ACanvas.DrawEdge(inner, nx_graphics::BDR_RAISEDINNER, nx_graphics::BF_RECT);
  }
  const unsigned style = ACanvas.Font.Style;
  ACanvas.Font.Style = 0;
  // The text moves up by one pixel when the header has fixed row lines but the grid has no row
  // lines.
  const int y = ACell.Top + (HasOption(TNxMultiGridOption::goFixRowLines) && !HasOption(TNxMultiGridOption::goRowLines) ? 1 : 2);
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  ACanvas.TextRect(ACell, ACell.Left + ACanvas.TextWidth(u" "), y, AColumn->Caption());
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Font.Style = style;
}

// Fills the cell, draws its lines, then places and draws the text. The handlers run in between, so
// each one sees the result of the step before: the cell colour, the text background, the font and
// the alignment.
void TNxMultiGrid::DrawDataCell(TCanvas& ACanvas, TNxMultiGridCustomColumn* AColumn, int ADataRow, TRect ACell,
                                bool AMultiSelect, bool ASelected) {
  assert(AColumn && "uNxMultiGrid: data cell without column");
  TColor brush, pen, font;
  // A read-only column asks for the read-only colours even when the grid itself can be edited.
  GetRowColors(ADataRow, false, AColumn->ReadOnly(), false, brush, pen, font);
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Pen.Color = pen;
  ACanvas.Font.Color = font;
  const bool verticalLines = GridVerticalLinesVisible();
  TRect work = ACell;
  // The extra pixel covers the place where the vertical line would be. RenderRow leaves out the
  // same pixel when it fills around the cells, so both must change together.
  if (!verticalLines) work.Right += 1;
  TColor back = brush;
  if (OnGetBackgroundCellColor) OnGetBackgroundCellColor(this, AColumn, ADataRow, AMultiSelect, ASelected, back);
  ACanvas.Brush.Color = back;
  ACanvas.FillRect(work);
  // Remembers the colour of the whole cell. The second handler below starts from it and may change
  // only the colour behind the text, and the comparison later tells whether a strip is needed.
  const TColor cellBack = back;
  if (verticalLines) {
    ACanvas.Pen.Color = TNxMultiGridColors::GetColorForHorizontalLineRow(false);
    MultiGridLine(ACanvas, work.Left, work.Bottom - 1, work.Right - 1, work.Bottom - 1);
    MultiGridLine(ACanvas, work.Right - 1, work.Bottom - 1, work.Right - 1, work.Top - 1);
    ACanvas.Pen.Color = pen;
  }
  if (OnGetBackgroundColor) OnGetBackgroundColor(this, AColumn, ADataRow, AMultiSelect, ASelected, back);
  ACanvas.Brush.Color = back;
  // This offset holds only when no handler sets an alignment and the column has no field.
  int x = 2;
  bool useAlignment = false;
  TAlignment alignment = taLeftJustify;
  TNxMultiGridCustomColumn* column = AColumn;
  if (OnGetCellFontProps) OnGetCellFontProps(this, column, ACanvas.Font);
  if (OnGetCellAlignment) OnGetCellAlignment(this, column, alignment, useAlignment);
  // An alignment from the handler counts only if the handler also sets useAlignment; otherwise the
  // column's own is taken, provided it has a field.
  if (!useAlignment && AColumn->Field()) {
    alignment = AColumn->Alignment();
    useAlignment = true;
  }
  String text;
  // A column that fails to give its text shows the error text in its own cell, and the rest of the
  // row is still painted.
  try {
    text = AColumn->DisplayText();
  } catch (const std::exception&) {
    text = SMultiGridCellError;
  }
  // The text is measured only where its width places it or where the strip behind it shows
  // (the font engine keeps the texts it shaped, the blank among them).
  int textWidth = -1;
  // The width is worked out on first use and kept; -1 means not yet measured, as a real width may
  // be 0.
  auto measured = [&] {
    if (textWidth < 0) textWidth = ACanvas.TextWidth(text);
    return textWidth;
  };
  if (useAlignment) {
    switch (alignment) {
      case taLeftJustify: x = ACanvas.TextWidth(u" "); break;
      // In a cell 100 wide, with a text of 40 and a blank of 3, right alignment starts at 57 and
      // centring at 30.
      case taRightJustify: x = ACell.Width() - measured() - ACanvas.TextWidth(u" "); break;
      case taCenter: x = (ACell.Width() - measured()) / 2; break;
    }
  }
  const int lineHeight = ACanvas.FontEngine().LineHeight(ACanvas.Font);
  // Centres the line: a cell of 20 and a line of 14 give 3. For a line taller than the cell the
  // result is negative, and the clipping to the cell cuts both ends.
  const int y = (ACell.Height() - lineHeight) / 2;
  // The text on the brush of the text background, cut at the cell: the strip behind the text
  // (as tall as a line of the font) and the glyphs, both clipped to the cell rectangle
  // without narrowing the canvas's clip for each cell.
  const int tx = ACell.Left + x, ty = ACell.Top + y;
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = back;
  if (ACanvas.Font.Orientation == 0) {
    // The strip shows where its colour is not the cell's or where it runs over the cell's lines
    // (the bottom row and the right column of the cell).
    if (back != cellBack || verticalLines) {
      const TRect strip = nx_graphics::IntersectRect(TRect{tx, ty, tx + measured(), ty + lineHeight}, ACell);
      // Even in the cell's own colour the strip matters if it reaches the last pixel row or
      // column, because it paints over the line there. With a cell ending at 20, a strip that also
      // ends at 20 covers the line at 19.
      const bool overLines = verticalLines && (strip.Bottom >= ACell.Bottom || strip.Right >= ACell.Right);
      if (!strip.IsEmpty() && (back != cellBack || overLines)) ACanvas.FillRect(strip);
    }
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
    ACanvas.TextRect(ACell, tx, ty, text);
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  } else {
    // A turned font: the text goes around its corner, inside a clip to the cell.
    ACanvas.SaveClip();
    ACanvas.IntersectClipRect(ACell);
    ACanvas.TextOut(tx, ty, text);
    ACanvas.RestoreClip();
  }
  // A handler may have changed the style, and the next cell uses the same canvas; the font colour
  // needs no such step, as each cell sets it at its start.
  ACanvas.Font.Style = Font().Style;
}

// ---- gap and image cells (the classic drawing; under a custom style the gap is part of the
// row image)

void TNxMultiGrid::DrawIndicatorCellFrame(TCanvas& ACanvas, TRect& ARect, int AScreenRow) {
  // Draws the frame of a gap or image cell. The rectangle comes by reference: with the raised look
  // it is shrunk by one pixel on each side, and the callers then place their shape or picture in
  // what is left.
  const bool fixRow = HasOption(TNxMultiGridOption::goFixRowLines), fixCol = HasOption(TNxMultiGridOption::goFixColLines);
  if (fixRow) {
    TRect frame = ARect;
    // Without column lines the right side of the frame is moved one pixel beyond the cell.
    if (!fixCol) frame.Right += 1;
    ACanvas.Brush.Color = nx_graphics::clBlack;
    ACanvas.FrameRect(frame);
    ACanvas.Brush.Color = nx_graphics::clBtnFace;
    ACanvas.FillRect(TRect{frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1});
  } else {
    ACanvas.Brush.Color = nx_graphics::clBtnFace;
    ACanvas.FillRect(ARect);
  }
  if (fCtl3D) {
    TRect inner{ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1};
    // Only the sides that have fixed lines are raised; with neither kind no edge is drawn, but the
    // rectangle still shrinks.
    unsigned flags = 0;
    if (fixCol) flags |= nx_graphics::BF_LEFT | nx_graphics::BF_RIGHT;
    if (fixRow) flags |= nx_graphics::BF_TOP | nx_graphics::BF_BOTTOM;
    if (flags) ACanvas.DrawEdge(inner, nx_graphics::BDR_RAISEDINNER, flags);
    ARect = inner;
  } else {
    ACanvas.Pen.Color = TNxMultiGridColors::GetColorForHorizontalLineRow(true);
    // With headers the condition is a screen row above 0, which leaves out the header's own cell;
    // without them it is above -1 and holds for every row.
    if (fixRow && AScreenRow > 0 - (HasOption(TNxMultiGridOption::goHeaders) ? 0 : 1)) MultiGridLine(ACanvas, ARect.Left, ARect.Top, ARect.Right, ARect.Top);
    if (fixCol) MultiGridLine(ACanvas, ARect.Right - 1, ARect.Top, ARect.Right - 1, ARect.Bottom);
  }
}

void TNxMultiGrid::DrawIndicatorShape(TCanvas& ACanvas, const TRect& ARect, int AType) {
  // The sum is made in 64 bits, since adding two large coordinates could overflow an int.
  const int cx = static_cast<int>((int64_t(ARect.Left) + ARect.Right) / 2),
            cy = static_cast<int>((int64_t(ARect.Top) + ARect.Bottom) / 2);
  ACanvas.Pen.Color = nx_graphics::clBtnText;
  ACanvas.Pen.Mode = nx_graphics::TPenMode::pmCopy;
  ACanvas.Brush.Color = nx_graphics::clBtnText;
  switch (AType) {
    case 0:  // browsing: a filled triangle pointing right
      // Five columns from left to right, 9, 7, 5, 3 and 1 pixels high; the end point of a line is
      // not drawn, which is why it lies one past the last pixel.
      for (int i = 0; i < 5; ++i) MultiGridLine(ACanvas, cx - 2 + i, cy - 4 + i, cx - 2 + i, cy + 5 - i);
      break;
    case 1:  // editing: an I-beam
      MultiGridLine(ACanvas, cx, cy - 4, cx, cy + 5);
      MultiGridLine(ACanvas, cx - 2, cy - 4, cx + 3, cy - 4);
      MultiGridLine(ACanvas, cx - 2, cy + 4, cx + 3, cy + 4);
      break;
    case 2:  // inserting: an asterisk
      MultiGridLine(ACanvas, cx, cy - 4, cx, cy + 5);
      MultiGridLine(ACanvas, cx - 4, cy, cx + 5, cy);
      MultiGridLine(ACanvas, cx - 3, cy - 3, cx + 4, cy + 4);
      MultiGridLine(ACanvas, cx + 3, cy - 3, cx - 4, cy + 4);
      break;
    case 3:  // a selected row: a dot
      ACanvas.Ellipse(TRect{cx - 3, cy - 3, cx + 3, cy + 3});
      break;
    case 4:  // the selected current row: an arrow with a dot
      ACanvas.Ellipse(TRect{cx - 4, cy - 2, cx, cy + 2});
      // The arrow is three columns 7, 5 and 3 pixels high, just to the right of the dot.
      for (int i = 0; i < 3; ++i) MultiGridLine(ACanvas, cx + 1 + i, cy - 3 + i, cx + 1 + i, cy + 4 - i);
      break;
    default:
      break;
  }
}

void TNxMultiGrid::PaintGapCell(TCanvas& ACanvas, int AScreenRow) {
  TRect r = RowRect(AScreenRow);
  r.Right = r.Left + GapSize();
  // Grown by one pixel to the left and the top, and by one below when there are row lines, so that
  // the frame lies on the neighbouring lines and leaves no seam.
  r.Left -= 1;
  if (HasOption(TNxMultiGridOption::goRowLines)) r.Bottom += 1;
  r.Top -= 1;
  DrawIndicatorCellFrame(ACanvas, r, AScreenRow);
  const bool header = HasOption(TNxMultiGridOption::goHeaders) && AScreenRow == 0;
  if (!header && DataSource() && FGridLink->Active()) {
    // With headers, screen row 0 is the header and data row 0 is screen row 1, so one is
    // subtracted.
    const int row = HasOption(TNxMultiGridOption::goHeaders) ? AScreenRow - 1 : AScreenRow;
    int type = -1;
    if (row == FRowIndex) {
      // States other than these three leave the type at -1, which draws no shape unless the row is
      // selected.
      switch (FGridLink->DataSet()->State()) {
        case dsBrowse: type = 0; break;
        case dsEdit: type = 1; break;
        case dsInsert: type = 2; break;
        default: break;
      }
    }
    // Editing and inserting take precedence over the selection, so their shapes are kept. In other
    // states a selected row changes to the arrow with a dot if it is current and to the plain dot
    // if not.
    if (MultiSelect() && IsRowSelected(row) && (type == -1 || type == 0)) type = row == FRowIndex ? 4 : 3;
    if (type >= 0) DrawIndicatorShape(ACanvas, r, type);
  }
  if (header && VisibleLineButtonShown()) {
    const int cx = r.Width() / 2 - 1 + 2;
    const bool up = fVisibleLine == -1;
    ACanvas.Pen.Color = nx_graphics::clBlack;
    for (int chevron = 0; chevron < 2; ++chevron) {
      const int top = 2 + chevron * 4;
      for (int k = 0; k < 3; ++k) {
        const int y = up ? top + 2 - k : top + k;
        MultiGridLine(ACanvas, cx - 3 + k, y + r.Top + 1, cx + 4 - k, y + r.Top + 1);
      }
    }
  }
}

void TNxMultiGrid::PaintImageCell(TCanvas& ACanvas, int AScreenRow) {
  const TRect row = RowRect(AScreenRow);
  // Starts one pixel before the end of the gap, so that the frames of the two cells overlap
  // instead of standing side by side.
  TRect r{row.Left + GapSize() - 1, row.Top - 1, row.Left + GapSize() - 1 + ImageCellWidth(), row.Bottom};
  if (HasOption(TNxMultiGridOption::goRowLines)) r.Bottom += 1;
  DrawIndicatorCellFrame(ACanvas, r, AScreenRow);
  const bool header = HasOption(TNxMultiGridOption::goHeaders) && AScreenRow == 0;
  // The header and an inactive link get just the empty frame.
  if (header || !FGridLink->Active()) return;
  const int dataRow = HasOption(TNxMultiGridOption::goHeaders) ? AScreenRow - 1 : AScreenRow;
  if (dataRow >= FDataRowCount) return;
  const int value = FActiveRows->Rows(dataRow)->ImageIndex();
  // Image numbers count from 1, and 0 or less means no picture.
  if (value <= 0 || fImages->Count() == 0) return;
  // With 5 images, 1 takes index 0, and 9 is brought down to index 4, the last one.
  const int index = std::min(value - 1, fImages->Count() - 1);
  // The picture stands against the right edge of the cell and is centred in its height, measured
  // in the rectangle the frame has left.
  fImages->Draw(ACanvas, r.Right - fImages->Width(), r.Top + (r.Height() - fImages->Height()) / 2, index);
}

}  // namespace nx_nvcl

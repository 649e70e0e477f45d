/*
 * Paints a string grid in the named colours of the current style and sorts, resizes and edits its
 * rows. DrawCell is the centre of painting: it sends a cell down the header or the data path, and
 * both draw on the canvas that PaintCanvas returns. A header click runs from MouseUp, which
 * records order and direction in the column options, through SortByOptions, which settles the sort
 * types, to Sort, which rewrites the cells and lets the selection follow its record. The column
 * options are shared by painting, sorting and resizing and come into being on first request. A
 * static object at the end registers the pictures that the constructor loads, together with the
 * style hooks.
 */
#include "nx/nvcl/grids/uNCLStringGrid.h"

#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/style/uNxDisplaySettings.h"
#include "nx/nvcl/grids/uVclDBGrids.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "platform/text/Collation.h"
#include "platform/runtime/FormatFloat.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nx_nvcl {

namespace {

// True only when styles are on and the active one is not the system style; it gates the row fills,
// full-width repaints and drawn cursor that replace the base's look.
bool StringGridCustomStyle() { return NCLStylesEnabled() && !NCLSystemStyleActive(); }

// The text with every thousand separator of the thread's settings taken out.
String StringGridWithoutThousands(const String& AText) {
  // A separator of 0 means that none is set, so the text passes unchanged.
  const char16_t separator = ZUDFormatSettings::New().ThousandSeparator;
  if (separator == 0) return AText;
  String out;
  out.reserve(AText.size());
  for (char16_t c : AText)
    if (c != separator) out += c;
  return out;
}

// Empty text is no number, which keeps a column with blank cells from counting as numeric.
// Separators go before parsing: with a comma as separator, "1,234" is read as 1234.
bool StringGridNumber(const String& AText, double& AValue) {
  return !AText.empty() && TryStrToFloat(StringGridWithoutThousands(AText), AValue, FormatSettings());
}

// The date comes back as a plain double, so dates and numbers can share StringGridSign. AValue is
// left alone on failure.
bool StringGridDate(const String& AText, double& AValue) {
  TDateTime value = 0;
  if (AText.empty() || !CFxDateTime::TryStrToDateTime(AText, value)) return false;
  AValue = value;
  return true;
}

int StringGridSign(double A, double B) { return A < B ? -1 : A > B ? 1 : 0; }

TAlignment StringGridAlignment(TNVclAlignHoriz AAlign) {
  switch (AAlign) {
    case TNVclAlignHoriz::ahRight: return taRightJustify;
    case TNVclAlignHoriz::ahMiddle: return taCenter;
    default: return taLeftJustify;
  }
}

// The module's bitmaps of the grid, drawn by the program.
// A picture of AWidth x AHeight on the transparent fuchsia with lines in APen:
// ALines[i] = {x1, y1, x2, y2}.
nx_graphics::TSurface StringGridPicture(int AWidth, int AHeight, TColor APen, const std::vector<std::array<int, 4>>& ALines) {
  TBitmap b(AWidth, AHeight);
  TCanvas& c = b.Canvas();
  // The whole area is first filled with the fuchsia that stands for transparent, so that only the
  // lines show once the bitmap is drawn transparently.
  c.Brush.Color = nx_graphics::clFuchsia;
  c.FillRect(TRect{0, 0, AWidth, AHeight});
  c.Pen.Color = APen;
  for (const auto& line : ALines) {
    c.MoveTo(line[0], line[1]);
    c.LineTo(line[2], line[3]);
  }
  return b.Surface();
}

// The cursor: a black triangle pointing right.
nx_graphics::TSurface StringGridCursorPicture() {
  std::vector<std::array<int, 4>> lines;
  // Five vertical lines, each a pixel further right and shorter at both ends: 9 high at x = 4 (2
  // to 11), down to 1 high at x = 8 (6 to 7).
  for (int i = 0; i < 5; ++i) lines.push_back({4 + i, 2 + i, 4 + i, 11 - i});
  return StringGridPicture(12, 12, nx_graphics::clBlack, lines);
}

// The sort pictures: 0 a bar (unsorted), 1 a triangle up, 2 a triangle down.
nx_graphics::TSurface StringGridSortPicture(int AKind) {
  std::vector<std::array<int, 4>> lines;
  for (int row = 0; row < 4; ++row) {
    // Each pass widens the line by one pixel on both sides, from 4..5 to 1..8. For kind 1 the y
    // grows with the width (1 to 4), so the point is on top; for kind 2 it falls (5 to 2), so the
    // point is below; for kind 0 all four lines fall on y = 3 and merge into a bar.
    const int y = AKind == 1 ? 1 + row : AKind == 2 ? 5 - row : 3;
    lines.push_back({4 - row, y, 5 + row, y});
  }
  return StringGridPicture(9, 7, nx_graphics::clGray, lines);
}

void StringGridLoadBitmap(TBitmap& ABitmap, const String& AName) {
  try {
    ABitmap.LoadFromResourceName(0, AName);
    ABitmap.SetTransparent(true);
  } catch (const Exception&) {
    // A missing picture leaves the bitmap empty.
  }
}

}  // namespace

// ---- column options

void TNCLColumnOptions::SetCaption(const String& AValue) {
  // The caption is stored before any check, so one set without a column or a grid is kept, and
  // UpdateOptions can write it to row 0 later.
  fCaption = AValue;
  if (fColumn < 0 || !fOwner || !fOwner->Owner()) return;
  try {
    fOwner->Owner()->SetCells(fColumn, 0, AValue);
  } catch (const Exception&) {
    // A column outside the grid keeps its caption for later.
  }
}

// Never returns nil: a column without options gets a new entry, so even painting or measuring a
// column can lengthen the list. Entries are held by unique_ptr, so pointers handed out earlier
// survive that growth, until DeleteColumnOptions removes the entry.
TNCLColumnOptions* TNCLListColumnOptions::GetColumnOptions(int ACol) {
  for (const auto& item : fItems)
    if (item->Column() == ACol) return item.get();
  fItems.push_back(std::make_unique<TNCLColumnOptions>(this));
  fItems.back()->SetColumn(ACol);
  return fItems.back().get();
}

// Nil means that no column holds this place in the sort order; CompareRows takes that as the end
// of its keys.
TNCLColumnOptions* TNCLListColumnOptions::GetColumnOptionsSort(int AOrder) const {
  for (const auto& item : fItems)
    if (item->OrderSorted() == AOrder) return item.get();
  return nullptr;
}

void TNCLListColumnOptions::ClearOrderSort() {
  // -1 marks a column as not sorted; any value from 0 up is its place among the sort keys.
  for (const auto& item : fItems) item->SetOrderSorted(-1);
}

void TNCLListColumnOptions::DeleteColumnOptions(int ACol) {
  // Removes the entries of this column only. The other entries keep their column numbers and are
  // not shifted down.
  fItems.erase(std::remove_if(fItems.begin(), fItems.end(), [&](const auto& AItem) { return AItem->Column() == ACol; }),
               fItems.end());
}

// ---- TNCLCustStringGrid

TNCLCustStringGrid::TNCLCustStringGrid(TComponent* AOwner)
    : TNVclStringGrid(AOwner), fColumnsOptions(std::make_unique<TNCLListColumnOptions>(this)) {
  SetBorderStyle(nx_widgets::TBorderStyle::bsNone);
  // 25 also serves as the mark of an untouched height, which Loaded compares against; change both
  // together.
  SetDefaultRowHeight(25);
  StringGridLoadBitmap(fBtmSort, u"NXSG_SORT");
  StringGridLoadBitmap(fBtmSortUp, u"NXSG_SORT_UP");
  StringGridLoadBitmap(fBtmSortDown, u"NXSG_SORT_DOWN");
  StringGridLoadBitmap(fBtmCursor, u"NXSG_CURSOR");
}

TNCLCustStringGrid::~TNCLCustStringGrid() = default;

void TNCLCustStringGrid::SetClickSort(bool AValue) {
  fClickSort = AValue;
  // The sort markers stand in row 0, so without a fixed row there is nothing to repaint.
  if (FixedRows() > 0) InvalidateRow(0);
}

void TNCLCustStringGrid::SetVisibleCursor(bool AValue) {
  fVisibleCursor = AValue;
  if (Visible()) RepaintRow(Row(), true);
}

void TNCLCustStringGrid::SetDefaultHeaderHeight(int AValue) {
  fDefaultHeaderHeight = AValue;
  if (RowCount() > 0) SetRowHeights(0, AValue);
}

void TNCLCustStringGrid::Loaded() {
  TNVclStringGrid::Loaded();
  // Captions set before the cells could take them reach the header row here.
  UpdateOptions();
  // A height still at its starting value (25 for rows, 30 for the header) gives way to the class's
  // default. A height set to exactly that number on purpose cannot be told apart and is replaced
  // too.
  if (DefaultRowHeight() == 25) SetDefaultRowHeight(GetDefaultRowHeight());
  if (fDefaultHeaderHeight == 30) SetDefaultHeaderHeight(GetDefaultHeaderHeight());
}

TNCLCustStringGrid::TSortMarker TNCLCustStringGrid::SortMarkerOf(int ACol) {
  TNCLColumnOptions* options = fColumnsOptions->GetColumnOptions(ACol);
  // The direction alone says nothing, since a column keeps it while unsorted; only an order of 0
  // or more yields a marker.
  if (options->OrderSorted() < 0) return TSortMarker::smNone;
  return options->SortDirection() == TNCLSortDirection::sdDescending ? TSortMarker::smDown : TSortMarker::smUp;
}

// The background depends on two things, whether the row is the current one and whether the grid
// has the focus. DrawRowEdge and DrawCursor both take it from here, so the edge and the cursor
// cell match the row beside them.
TColor TNCLCustStringGrid::RecordColor(int ARow) const {
  const bool focused = Focused();
  if (ARow == Row())
    return NCLGetWEXOColor(focused ? u"acl_ActiveRecordHavingFocusBack" : u"acl_ActiveRecordWithoutFocusBack");
  return NCLGetWEXOColor(focused ? u"acl_InactiveRecordHavingFocusBack" : u"acl_InactiveRecordWithoutFocusBack");
}

TColor TNCLCustStringGrid::GetFocusFrameColor() const {
  return NCLGetWEXOColor(Focused() ? u"acl_ActiveFrameAroundRecordHavingFocus" : u"acl_InactiveFrameAroundRecordHavingFocus");
}

TColor TNCLCustStringGrid::GetThemedLineColor() { return NCLGetWEXOColor(u"acl_GridLineColor"); }
TColor TNCLCustStringGrid::GetThemedColor() { return NCLGetWEXOColor(u"acl_GridBackgroundColor"); }
TColor TNCLCustStringGrid::GetThemedFixedLineColor() { return NCLGetWEXOColor(u"acl_GridFixedBorderColor"); }
TColor TNCLCustStringGrid::GetThemedFixedColor() { return NCLGetWEXOColor(u"acl_GridFixedColor"); }

// Under a custom style the fill of DrawCellHighlight marks the current row, so the focus rectangle
// is left to the other styles.
bool TNCLCustStringGrid::ShowRowSelectFocus() const { return !StringGridCustomStyle(); }

void TNCLCustStringGrid::DrawRowEdge(const TRect& ARect, int ARow, bool AIsLeft, int ALineWidth) {
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  canvas->Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  canvas->Brush.Color = RecordColor(ARow);
  // The fill reaches one line width above and below the row, so the edge has no gaps at the
  // horizontal lines.
  canvas->FillRect(TRect{ARect.Left, ARect.Top - ALineWidth, ARect.Right, ARect.Bottom + ALineWidth});
}

void TNCLCustStringGrid::DrawCellHighlight(const TRect& ARect, TGridDrawState AState, int ACol, int ARow) {
  TCanvas* canvas = PaintCanvas();
  if (!StringGridCustomStyle() || !canvas) {
    TNVclStringGrid::DrawCellHighlight(ARect, AState, ACol, ARow);
    return;
  }
  const bool focused = Focused();
  const TColor back = NCLGetWEXOColor(focused ? u"acl_ActiveRecordHavingFocusBack" : u"acl_ActiveRecordWithoutFocusBack");
  canvas->Pen.Color = back;
  canvas->Pen.Style = nx_graphics::TPenStyle::psSolid;
  canvas->Brush.Color = back;
  canvas->Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  canvas->Font.Color = NCLGetWEXOColor(focused ? u"acl_ActiveRecordHavingFocusFont" : u"acl_ActiveRecordWithoutFocusFont");
  TRect r = ARect;
  // Without vertical lines the fill takes one more pixel on each side, so the highlight of
  // neighbouring cells joins into one band. DrawCell widens its own fill in the same way.
  if (!ShowVerticalLines()) {
    --r.Left;
    ++r.Right;
  }
  canvas->FillRect(r);
}

void TNCLCustStringGrid::PaintHeaderCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState, TNVclAlignHoriz AAlign,
                                         TSortMarker AMarker) {
  // The canvas is used unchecked: call this only while painting, as DrawCell does after its own
  // test for nil.
  TCanvas& canvas = *PaintCanvas();
  // The rightmost 10 pixels are kept out of the text area; InvalidateStrip repaints just this
  // strip.
  const TRect textRect{ARect.Left, ARect.Top, ARect.Right - 10, ARect.Bottom};
  TColor font, brush;
  if (AMarker == TSortMarker::smDown || AMarker == TSortMarker::smUp) {
    font = NCLGetWEXOColor(u"acl_SortingColumnTitleFont");
    brush = NCLGetWEXOColor(u"acl_SortingColumnTitleBack");
  } else {
    font = NCLGetWEXOColor(u"acl_StyleFontColor");
    brush = NCLGetWEXOColor(u"acl_BlankColor");
  }
  // A colour beyond the RGB range (clNone, clDefault) is black; system colours pass.
  if (static_cast<int32_t>(font) > 0xFFFFFF) font = nx_graphics::clBlack;
  canvas.Font.Color = font;
  canvas.Brush.Color = brush;
  canvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  // A handler takes over the drawing of the text altogether, but finds the font and brush already
  // set to the header colours.
  if (OnDrawCell)
    OnDrawCell(this, ACol, ARow, textRect, AState);
  else
    DrawStandartHeaderText(textRect, StringGridAlignment(AAlign), GetCells(ACol, ARow));
}

void TNCLCustStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas* canvas = PaintCanvas();
  // With default drawing off, or outside a paint, the base does everything, and neither markers
  // nor cursor are drawn here.
  if (!DefaultDrawing() || !canvas) {
    TNVclStringGrid::DrawCell(ACol, ARow, ARect, AState);
    return;
  }
  // The test on row 0 comes first, so the column options are looked up only for header cells. A
  // sortable header also needs at least one fixed column; otherwise it is painted as a plain
  // header below.
  if (ARow == 0 && FixedCols() > 0 && fClickSort && fColumnsOptions->GetColumnOptions(ACol)->EnableSort()) {
    const TSortMarker marker = SortMarkerOf(ACol);
    const TNVclAlignHoriz align = OnAlignHoriz ? OnAlignHoriz(this, ACol, ARow) : TNVclAlignHoriz::ahLeft;
    PaintHeaderCell(ACol, ARow, ARect, AState, align, marker);
    // The marker is placed by the measured text, not by the cell's edge. With the text ending at
    // 80, it gets the columns from 84 to 92, and one pixel stays free at the top and bottom of the
    // cell.
    const TRect text =
        TNVclCustomDBGrid::CalcTitleTextRect(*canvas, ARect, AState, GetCells(ACol, 0), StringGridAlignment(align));
    fPainter.DrawSortMarker(marker, TRect{text.Right + 3 + 1, ARect.Top + 1, text.Right + 13 - 1, ARect.Bottom - 1},
                            *canvas);
  } else if (ARow < FixedRows()) {
    PaintHeaderCell(ACol, ARow, ARect, AState, TNVclAlignHoriz::ahLeft, TSortMarker::smNone);
  } else {
    if (StringGridCustomStyle())
      canvas->Pen.Color = NCLGetWEXOColor(Focused() ? u"acl_InactiveRecordHavingFocusBack" : u"acl_InactiveRecordWithoutFocusBack");
    TRect fill = ARect;
    if (!ShowVerticalLines()) {
      --fill.Left;
      ++fill.Right;
    }
    // Only the style is set here: the fill uses the brush colour that the canvas already holds on
    // entry, so the colour must be chosen before this point.
    canvas->Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    canvas->FillRect(fill);
    TRect text = ARect;
    // Level indents the text in pixels. The sum is made in 64 bits and then held within the
    // largest place, so a huge level cannot overflow the coordinate; the background was filled
    // before and is not indented.
    text.Left = nx_graphics::HeldWithin(int64_t{text.Left} + fColumnsOptions->GetColumnOptions(ACol)->ColOptions().Level,
                                        nx_graphics::kMaxPlace);
    if (OnDrawCell)
      OnDrawCell(this, ACol, ARow, text, AState);
    else
      DrawStandartText(text, GetCells(ACol, ARow));
  }
  // Drawn last, because the fill and text of the cell would cover it otherwise.
  if (fVisibleCursor && ACol == 0 && ARow == Row()) DrawCursor(ARect);
}

void TNCLCustStringGrid::DrawCursor(const TRect& ARect) {
  TCanvas& canvas = *PaintCanvas();
  if (!StringGridCustomStyle()) {
    // Outside a custom style the cursor is the loaded picture at the top left of the cell; if the
    // picture could not be loaded, nothing is drawn.
    if (!fBtmCursor.Empty())
      canvas.TransparentDraw(TRect{ARect.Left, ARect.Top, ARect.Left + fBtmCursor.Width(), ARect.Top + fBtmCursor.Height()},
                             fBtmCursor.Surface(), fBtmCursor.Surface().BoundsRect(), fBtmCursor.TransparentColor());
    return;
  }
  canvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  canvas.Brush.Color = RecordColor(Row());
  canvas.FillRect(ARect);
  // The pen colour is put back at the end, but brush and pen style stay as set here.
  const TColor penColor = canvas.Pen.Color;
  canvas.Pen.Color =
      NCLGetWEXOColor(Focused() ? u"acl_ActiveRecordHavingFocusFont" : u"acl_ActiveRecordWithoutFocusFont");
  canvas.Pen.Style = nx_graphics::TPenStyle::psSolid;
  const int centre = (ARect.Left + ARect.Right) / 2;
  const int middle = (ARect.Top + ARect.Bottom) / 2;
  // Five shrinking vertical lines form a triangle pointing right around the middle of the cell:
  // the first runs from middle - 4 to middle + 5, the last from middle to middle + 1.
  for (int i = 0; i <= 4; ++i) {
    canvas.MoveTo(centre - 1 + i, middle + 1 + i - 5);
    canvas.LineTo(centre - 1 + i, middle + 1 - i + 4);
  }
  canvas.Pen.Color = penColor;
}

void TNCLCustStringGrid::DrawStandartHeaderText(const TRect& ARect, TAlignment AAlignment, const String& AText) {
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  canvas->Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  canvas->FillRect(ARect);
  TRect r = ARect;
  nx_widgets::TTextFormat format = nx_widgets::tfSingleLine | nx_widgets::tfVerticalCenter | nx_widgets::tfEndEllipsis;
  switch (AAlignment) {
    case taRightJustify: format |= nx_widgets::tfRight; break;
    case taCenter: format |= nx_widgets::tfCenter; break;
    default:
      format |= nx_widgets::tfLeft;
      // Only left-aligned text is moved in by 4 pixels; the fill above already covered the full
      // rectangle, so the inset shows the header colour.
      r.Left += 4;
      break;
  }
  CFxCanvas::TextRectCondens(*canvas, r, AText, format);
}

void TNCLCustStringGrid::DrawStandartText(const TRect& ARect, const String& AText, TNVclAlignHoriz AHorizontalAlignment) {
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  int x;
  switch (AHorizontalAlignment) {
    case TNVclAlignHoriz::ahRight: x = ARect.Right - canvas->TextWidth(AText) - 2; break;
    case TNVclAlignHoriz::ahMiddle: x = ARect.Left + (ARect.Width() - canvas->TextWidth(AText)) / 2; break;
    default: x = ARect.Left + 2; break;
  }
  // The height comes from a fixed sample with a tall letter and a descender, so all texts in a row
  // sit on the same line whatever letters they hold.
  const int y = ARect.Top + (ARect.Height() - canvas->TextHeight(u"Wy")) / 2;
  // The text is drawn with a clear brush so that it does not paint over the cell's background; the
  // solid style is put back afterwards because later fills rely on it.
  canvas->Brush.Style = nx_graphics::TBrushStyle::bsClear;
  canvas->TextRect(ARect, x, y, AText);
  canvas->Brush.Style = nx_graphics::TBrushStyle::bsSolid;
}

void TNCLCustStringGrid::RepaintRow(int ARow, bool AForce) {
  if (!HandleAllocated() || ARow < 0 || ARow >= RowCount()) return;
  // Under a custom style a data row is invalidated over the grid's full width, beyond the single
  // cells, if it is the current row or AForce is set. Header rows always take the plain way.
  if (StringGridCustomStyle() && ARow >= FixedRows() && (AForce || ARow == Row()))
    InvalidateRowsFullWidth(TGridRect(0, ARow, ColCount() - 1, ARow));
  else
    InvalidateRow(ARow);
}

bool TNCLCustStringGrid::SelectCell(int ACol, int ARow) {
  const bool result = TNVclStringGrid::SelectCell(ACol, ARow);
  // Both rows change their look: the target and the one being left. MoveTo calls this before it
  // moves the cell, so Row() still names the old row there. The target is forced because it is not
  // yet the current row. Both are repainted even when the answer is false.
  RepaintRow(ARow, true);
  RepaintRow(Row(), false);
  return result;
}

void TNCLCustStringGrid::InsertRow(int AIndex, const TStrings* AStrings) {
  // The grid grows first, so the tests below see the new count. An index equal to the old count is
  // therefore valid and means the new last row; anything beyond it, or below 0, is appended as
  // well.
  SetRowCount(RowCount() + 1);
  int index = AIndex;
  if (AIndex < 0 || AIndex >= RowCount()) {
    index = RowCount() - 1;
  } else {
    // Copies from the bottom up so that no row is overwritten before it has moved. With 5 rows and
    // AIndex 2, row 4 goes to 5, 3 to 4 and 2 to 3, and then row 2 is written.
    for (int i = RowCount() - 1; i > AIndex; --i) GetRows(i).Assign(GetRows(i - 1));
  }
  if (AStrings)
    GetRows(index).Assign(*AStrings);
  else
    GetRows(index).Clear();
}

void TNCLCustStringGrid::DeleteRow(int AIndex) {
  if (AIndex < 0 || AIndex >= RowCount()) return;
  // Rows below move up by one, top first, and the last row, now a duplicate, is cut off. For the
  // last row itself the loop does nothing.
  for (int i = AIndex; i < RowCount() - 1; ++i) GetRows(i).Assign(GetRows(i + 1));
  SetRowCount(RowCount() - 1);
}

void TNCLCustStringGrid::UpdateOptions() {
  if (FixedRows() <= 0) return;
  try {
    for (int k = 0; k < fColumnsOptions->Count(); ++k) {
      TNCLColumnOptions* options = fColumnsOptions->Items(k);
      SetCells(options->Column(), 0, options->Caption());
    }
  } catch (const Exception&) {
    // A column outside the grid ends the writing.
  }
}

void TNCLCustStringGrid::MoveTo(int ACol, int ARow) {
  // Positions inside the fixed cells are moved to the first data column or row; SelectCell may
  // still refuse the move.
  const int col = std::max(ACol, FixedCols());
  const int row = std::max(ARow, FixedRows());
  if (SelectCell(col, row)) MoveCurrentCell(col, row, true, true);
}

TNCLStringGridSortType TNCLCustStringGrid::DetectSortType(int ACol) const {
  bool numbers = true, dates = true;
  double value = 0;
  // A column is numeric or a date only if every data cell parses as such, and the loop stops once
  // both are ruled out. "10" and "2" give gsNumeric; "10" and an empty cell give gsString. Numbers
  // win if both fit.
  for (int row = FixedRows(); row < RowCount() && (numbers || dates); ++row) {
    const String cell = const_cast<TNCLCustStringGrid*>(this)->GetCells(ACol, row);
    if (numbers && !StringGridNumber(cell, value)) numbers = false;
    if (dates && !StringGridDate(cell, value)) dates = false;
  }
  if (numbers) return TNCLStringGridSortType::gsNumeric;
  if (dates) return TNCLStringGridSortType::gsDateTime;
  return TNCLStringGridSortType::gsString;
}

void TNCLCustStringGrid::SortByOptions() {
  // Sorting needs at least two data rows: with 1 fixed row and 2 rows in all, 1 + 1 >= 2 returns.
  // An open editor also blocks it, as the cells under it would be rewritten.
  if (EditorMode() || FixedRows() + 1 >= RowCount()) return;
  bool any = false;
  for (int k = 0; k < fColumnsOptions->Count(); ++k) {
    TNCLColumnOptions* options = fColumnsOptions->Items(k);
    if (options->OrderSorted() < 0) continue;
    any = true;
    // The detected type replaces gsAutomatic in the options, so later sorts reuse it without
    // looking at the cells again, until the type is set back to gsAutomatic.
    if (options->SortType() == TNCLStringGridSortType::gsAutomatic) options->SetSortType(DetectSortType(options->Column()));
  }
  if (any) Sort();
}

int TNCLCustStringGrid::CompareRows(const std::vector<String>& A, const std::vector<String>& B) const {
  // Keys are tried in the order 0, 1, 2 and so on, and the first one that differs decides. The
  // numbers must have no gap: with orders 0 and 2, the search for 1 finds nothing and 2 is never
  // used.
  for (int order = 0; order <= fColumnsOptions->Count(); ++order) {
    TNCLColumnOptions* options = fColumnsOptions->GetColumnOptionsSort(order);
    if (!options) break;
    const size_t col = static_cast<size_t>(std::max(0, options->Column()));
    // Letters of every alphabet compared without their case.
    const String a = AnsiUpperCase(col < A.size() ? A[col] : String());
    const String b = AnsiUpperCase(col < B.size() ? B[col] : String());
    int result = 0;
    double x = 0, y = 0;
    switch (options->SortType()) {
      case TNCLStringGridSortType::gsNumeric:
        if (StringGridNumber(a, x) && StringGridNumber(b, y)) result = StringGridSign(x, y);
        break;
      case TNCLStringGridSortType::gsDateTime:
        if (StringGridDate(a, x) && StringGridDate(b, y)) result = StringGridSign(x, y);
        break;
      default: result = a < b ? -1 : a > b ? 1 : 0; break;
    }
    // Only the sign is turned, so equal rows stay equal and keep their order in both directions.
    if (options->SortDirection() == TNCLSortDirection::sdDescending) result = -result;
    if (result != 0) return result;
  }
  return 0;
}

void TNCLCustStringGrid::Sort() {
  fSortedList.clear();
  // Indexed by the original grid row, the fixed rows staying empty, so that an entry's RowNum
  // finds its objects after the sort.
  std::vector<std::vector<TObject*>> objects(static_cast<size_t>(RowCount()));
  // Texts and objects are all copied before anything is written, because the writing below
  // overwrites the rows it would otherwise still have to read.
  for (int row = FixedRows(); row < RowCount(); ++row) {
    TNCLSortedListEntry entry;
    entry.RowNum = row;
    for (int col = 0; col < ColCount(); ++col) {
      entry.Cells.push_back(GetCells(col, row));
      objects[static_cast<size_t>(row)].push_back(GetObjects(col, row));
    }
    fSortedList.push_back(std::move(entry));
  }
  // A stable sort keeps rows that are equal in all keys in their present order, so an earlier sort
  // by another column shows through.
  std::stable_sort(fSortedList.begin(), fSortedList.end(),
                   [&](const TNCLSortedListEntry& A, const TNCLSortedListEntry& B) { return CompareRows(A.Cells, B.Cells) < 0; });
  BeginUpdate();
  try {
    for (size_t k = 0; k < fSortedList.size(); ++k) {
      const int row = FixedRows() + static_cast<int>(k);
      const TNCLSortedListEntry& entry = fSortedList[k];
      for (int col = 0; col < ColCount(); ++col) {
        SetCells(col, row, entry.Cells[static_cast<size_t>(col)]);
        SetObjects(col, row, objects[static_cast<size_t>(entry.RowNum)][static_cast<size_t>(col)]);
      }
    }
  } catch (...) {
    // The update must be closed on failure too, or the grid would stay locked; the error then goes
    // on to the caller.
    EndUpdate();
    throw;
  }
  EndUpdate();
  Invalidate();
  // RowNum still holds the row from before the sort, so the entry matching Row() is the record
  // that was current. If row 3 was current and its entry is now first, with 1 fixed row, the
  // selection moves to row 1. The loop must end there, as the move changes Row().
  for (size_t k = 0; k < fSortedList.size(); ++k)
    if (fSortedList[k].RowNum == Row()) {
      MoveTo(Col(), FixedRows() + static_cast<int>(k));
      break;
    }
}

void TNCLCustStringGrid::Resize() {
  TNVclStringGrid::Resize();
  if (!fResizeCol) return;
  // Sums of widths and the free space are held in 64 bits: a width or the space kept free
  // may be any number.
  int64_t available = int64_t{ClientWidth()} - ColCount();
  int64_t sum = 0;
  for (int col = 0; col < ColCount(); ++col) {
    if (fColumnsOptions->GetColumnOptions(col)->EnableResize())
      sum += GetColWidths(col);
    else
      available -= GetColWidths(col);
  }
  // No resizable width at all: nothing to share out, and the division below would be by zero.
  if (sum == 0) return;
  for (int col = 0; col < ColCount(); ++col) {
    TNCLColumnOptions* options = fColumnsOptions->GetColumnOptions(col);
    if (!options->EnableResize()) continue;
    // Halves go to the even neighbour (the default rounding mode); the width stays within
    // the places a column can take.
    const double exact = static_cast<double>(available - fResizeSpace) / static_cast<double>(sum) * GetColWidths(col);
    int width = nx_graphics::HeldWithin(std::llrint(exact), nx_graphics::kMaxPlace);
    // The minimum is applied last and not taken from the other columns, so the total may be wider
    // than the client area.
    if (width < options->MinResize()) width = options->MinResize();
    SetColWidths(col, width);
  }
  if (InplaceEditor()) SyncInplaceEditor();
}

void TNCLCustStringGrid::SizeChanged(int AOldColCount, int AOldRowCount) {
  TNVclStringGrid::SizeChanged(AOldColCount, AOldRowCount);
  // The header height is set on row 0 again after each change of the grid's size in cells.
  if (RowCount() > 0) SetRowHeights(0, fDefaultHeaderHeight);
  if (StringGridCustomStyle() && fVisibleCursor && ColCount() > 0) SetColWidths(0, 0);
}

void TNCLCustStringGrid::InvalidateStrip(TGridCoord ACell) {
  // Cells outside the grid, such as the {-1, -1} that stands for no cell, are ignored, so callers
  // need not check the old mouse cell.
  if (!HandleAllocated() || ACell.X < 0 || ACell.Y < 0 || ACell.X >= ColCount() || ACell.Y >= RowCount()) return;
  const TRect r = CellRect(ACell.X, ACell.Y);
  if (r.IsEmpty()) return;
  InvalidateRect(TRect{r.Right - 10, r.Top, r.Right, r.Bottom});
}

void TNCLCustStringGrid::MouseMove(TShiftState AShift, int AX, int AY) {
  TNVclStringGrid::MouseMove(AShift, AX, AY);
  if (!NCLStylesEnabled() || FixedRows() <= 0) return;
  const TGridCoord cell = MouseCoord(AX, AY);
  const bool header = cell.X >= 0 && cell.Y >= 0 && cell.Y < FixedRows();
  // Work is done only when the mouse enters another header cell: the strips of the old and the new
  // cell are repainted, not the whole header.
  if (header && !(cell == fMouseCell)) {
    const TGridCoord old = fMouseCell;
    fMouseCell = cell;
    InvalidateStrip(old);
    InvalidateStrip(cell);
    fMouseCellPainted = true;
  } else if (!header && fMouseCellPainted) {
    fMouseCellPainted = false;
    const TGridCoord old = fMouseCell;
    fMouseCell = cell;
    InvalidateStrip(old);
    InvalidateStrip(cell);
  }
}

void TNCLCustStringGrid::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  // A click sorts only with the focus in the grid, no modifier key and no sizing or other drag
  // under way.
  if (fClickSort && Focused() && GridState() == TGridState::gsNormal && FixedRows() > 0 && AShift == 0) {
    const TGridCoord cell = MouseCoord(AX, AY);
    if (cell.X >= 0 && cell.Y >= 0 && cell.Y < FixedRows()) {
      TNCLColumnOptions* options = fColumnsOptions->GetColumnOptions(cell.X);
      if (options->EnableSort()) {
        // Only a click on the column that is already the first key turns the direction; another
        // column starts with the direction it last had. This must be read before ClearOrderSort
        // sets the order to -1.
        if (options->OrderSorted() == 0)
          options->SetSortDirection(options->SortDirection() == TNCLSortDirection::sdAscending
                                        ? TNCLSortDirection::sdDescending
                                        : TNCLSortDirection::sdAscending);
        fColumnsOptions->ClearOrderSort();
        options->SetOrderSorted(0);
        // The handler runs after the new order is set but before the rows move, so it still sees
        // the old row order.
        if (OnClickSort) OnClickSort(this, cell.X, cell.Y);
        const nx_widgets::TCursor previous = nx_widgets::Application().ScreenCursor();
        nx_widgets::Application().SetScreenCursor(nx_widgets::crHourGlass);
        try {
          SortByOptions();
        } catch (...) {
          // The previous cursor comes back on both ways out, so a failed sort does not leave the
          // hourglass standing.
          nx_widgets::Application().SetScreenCursor(previous);
          throw;
        }
        nx_widgets::Application().SetScreenCursor(previous);
        InvalidateRow(0);
      }
    }
  }
  TNVclStringGrid::MouseUp(AButton, AShift, AX, AY);
}

void TNCLCustStringGrid::WndProc(TMessage& AMessage) {
  TNVclStringGrid::WndProc(AMessage);
  if (AMessage.Msg == CM_MOUSELEAVE) {
    const TGridCoord old = fMouseCell;
    // Forgetting the cell makes a return to the same header cell count as a new entry in
    // MouseMove.
    fMouseCell = TGridCoord{-1, -1};
    if (fMouseCellPainted) {
      fMouseCellPainted = false;
      InvalidateStrip(old);
    }
  }
}

// ---- TNxStringGrid

bool TNxStringGrid::ShowVerticalLines() const { return GridVerticalLinesVisible(); }

// Modes 0 and 1 give fixed heights, other modes the base's. Loaded applies the result only while
// the grid's height is still 25; the header's 30 works likewise.
int TNxStringGrid::GetDefaultRowHeight() {
  if (GridRowHeightMode() == 0) return 25;
  if (GridRowHeightMode() == 1) return 20;
  return TNCLStringGrid::GetDefaultRowHeight();
}

int TNxStringGrid::GetDefaultHeaderHeight() {
  if (GridRowHeightMode() == 0) return 30;
  if (GridRowHeightMode() == 1) return 25;
  return TNCLStringGrid::GetDefaultHeaderHeight();
}

void RegisterNCLStringGridStyleHooks() {
  // Hooks are keyed by type, and each of the two classes is registered under its own.
  RegisterNCLScrollingStyleHook(&typeid(TNCLStringGrid));
  RegisterNCLScrollingStyleHook(&typeid(TNxStringGrid));
}

void UnregisterNCLStringGridStyleHooks() {
  UnregisterNCLScrollingStyleHook(&typeid(TNxStringGrid));
  UnregisterNCLScrollingStyleHook(&typeid(TNCLStringGrid));
}

namespace {
struct TNCLStringGridUnit {
  TNCLStringGridUnit() {
    // The cursor's name stands for all four pictures: if it is already registered, none of them is
    // added. Registration must come before a grid is constructed, since the constructor loads the
    // pictures once and leaves missing ones empty.
    if (!nx_graphics::BitmapResourceExists(u"NXSG_CURSOR")) {
      nx_graphics::RegisterBitmapResource(u"NXSG_CURSOR", [] { return StringGridCursorPicture(); });
      nx_graphics::RegisterBitmapResource(u"NXSG_SORT", [] { return StringGridSortPicture(0); });
      nx_graphics::RegisterBitmapResource(u"NXSG_SORT_UP", [] { return StringGridSortPicture(1); });
      nx_graphics::RegisterBitmapResource(u"NXSG_SORT_DOWN", [] { return StringGridSortPicture(2); });
    }
    RegisterNCLStringGridStyleHooks();
  }
  // Only the hooks are taken back; the bitmap resources stay registered.
  ~TNCLStringGridUnit() { UnregisterNCLStringGridStyleHooks(); }
} gNCLStringGridUnit;
}  // namespace

}  // namespace nx_nvcl

/*
 * Paints and drives a database grid whose colours are looked up by name in the current style, with
 * system colours as fallbacks. TNCLCell picks a row's colours from focus, selection and the
 * current row and leaves them on the canvas; DrawColumnCellDefault starts from the canvas brush,
 * lets the cell events change it and then draws. DrawCell notes the row beforehand, since the
 * column drawing is not told it. Messages enter through WndProc, which deals with the wheel and
 * with context menus over the titles itself and passes the rest to the base inside trace entries.
 */
#include "nx/nvcl/grids/uNCLDBGrid.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/services/uNCLImageList.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <climits>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;

namespace {

bool NCLDBGridCustomStyle() { return NCLStylesEnabled() && TStyleManager::IsCustomStyleActive(); }

TColor NCLDBGridColor(const char16_t* AName, TColor AFallback) { return NCLGetWEXOColorOr(AName, AFallback); }

// Image indexes of "GridIndicators" by [arrow][multi][focused], two blocks.
constexpr int kNCLDBGridIndicatorTable[16] = {-1, -1, -1, -1, 7, 5, 7, 5, 3, 4, 3, 1, 2, 0, 2, 0};

}  // namespace

// Turns the code into a table index: arrow adds 4, multi 2 and focus 1, and a multi code moves on
// to the second block. Code 37 with focus gives 8 + 4 + 2 + 1 = 15, image 0; code 33 without focus
// gives 4, image 7. Codes 34 and 35 land on the leading -1 entries, the same answer as for a code
// outside 33 to 37.
int NCLDBGridIndicatorImage(int ACode, bool AFocused) {
  const int arrow = (ACode == 33 || ACode == 37) ? 1 : 0;
  const int multi = (ACode == 36 || ACode == 37) ? 1 : 0;
  const int focused = AFocused ? 1 : 0;
  const int inBlock = arrow * 4 + multi * 2 + focused;
  if (multi) return kNCLDBGridIndicatorTable[8 + inBlock];
  if (ACode >= 33 && ACode <= 35) return kNCLDBGridIndicatorTable[inBlock];
  return -1;
}

// ---- the columns

void TNCLDBGridColumns::Update(TColumn* AItem) {
  TDBGridColumns::Update(AItem);
  // A null item stands for a change of the collection as a whole, which needs a new layout. While
  // the grid is loading this is held back, as the columns are still arriving.
  if (!AItem && Grid() && !Grid()->IsLoading()) Grid()->LayoutChanged();
}

// ---- the cell painter

TNCLDBGrid::TNCLCell::TNCLCell(TNCLDBGrid* AGrid)
    : fGrid(AGrid),
      fFontColors(std::make_unique<TNxDBGridFontColors>()),
      fBackgroundColors(std::make_unique<TNxDBGridBackgroundColors>()) {}

TCanvas* TNCLDBGrid::TNCLCell::Canvas() const { return fGrid->PaintCanvas(); }

void TNCLDBGrid::TNCLCell::InitColors() {
  if (fColorsInitialized) return;
  // Without a style manager the system colours answer, and the manager is asked again on the
  // next paint.
  TIntfPtr<INxWexoStyleManagerACe> manager = NCLStyleManager();
  if (!manager) return;
  fFontColors->Init(manager.get());
  fBackgroundColors->Init(manager.get());
  // Set last, so that an Init that throws leaves the flag clear and both tables are filled again
  // on the next call.
  fColorsInitialized = true;
}

// The answer is false on every path; what counts is the brush, pen and font colours left on the
// canvas for the drawing that follows. With an inactive data link the canvas is not touched.
bool TNCLDBGrid::TNCLCell::Highlight(int ADataCol, int ADataRow, const String& AValue, TGridDrawState AState) {
  (void)ADataCol;
  (void)AValue;
  (void)AState;
  if (!fGrid->DataLink().Active()) return false;
  InitColors();
  // Row() counts the title row and ADataRow does not: with a title offset of 1, grid row 3 is data
  // row 2.
  const bool actual = ADataRow == fGrid->Row() - fGrid->TitleOffset();
  const bool selected = ADataRow >= 0 && fGrid->RowSelected(ADataRow);
  TCanvas* canvas = Canvas();
  if (!canvas) return false;
  canvas->Brush.Color = GetHighlightBackgroundColor(actual, selected);
  canvas->Pen.Color = GetHighlightFontColor(actual, selected);
  canvas->Font.Color = canvas->Pen.Color;
  return false;
}

// The colour of the table for the combination; the background of a focused, selected row
// that is not current takes the unfocused colour while the system style is in use.
TColor TNCLDBGrid::TNCLCell::RecordColor(const TNxDBGridColors& AColors, bool ABackground, bool ARowIsActual,
                                        bool ARowIsSelected) {
  InitColors();
  const bool focused = fGrid->Focused();
  const bool grey = fGrid->GreyIfReadOnly() && fGrid->ReadOnly() && !NCLDBGridCustomStyle();
  // The order of the tests matters: a row both selected and current has to be caught here, before
  // the tests that look at only one of the two. Grey is left to the last line and so reaches only
  // rows that are neither.
  if (ARowIsSelected && ARowIsActual)
    return focused ? AColors.ActiveSelectedRecordHavingFocus() : AColors.ActiveSelectedRecordWithoutFocus();
  if (ARowIsSelected) {
    if (!focused || (ABackground && NCLSystemStyleActive())) return AColors.InactiveSelectedRecordWithoutFocus();
    return AColors.InactiveSelectedRecordHavingFocus();
  }
  if (ARowIsActual) return focused ? AColors.ActiveRecordHavingFocus() : AColors.ActiveRecordWithoutFocus();
  return grey ? AColors.InactiveSelectedRecordWithoutFocus() : AColors.InactiveRecordHavingFocus();
}

TColor TNCLDBGrid::TNCLCell::GetHighlightBackgroundColor(bool ARowIsActual, bool ARowIsSelected) {
  return RecordColor(*fBackgroundColors, true, ARowIsActual, ARowIsSelected);
}

TColor TNCLDBGrid::TNCLCell::GetHighlightFontColor(bool ARowIsActual, bool ARowIsSelected) {
  return RecordColor(*fFontColors, false, ARowIsActual, ARowIsSelected);
}

// The event gets the canvas's own font, so what a handler changes there acts on the drawing
// directly. Without a handler the background and the marker stay as the caller set them.
void TNCLDBGrid::TNCLCell::DoGetBtnParams(TField* AField, TColor& ABackground, TSortMarker& ASortMarker,
                                          bool AIsDown) {
  TCanvas* canvas = Canvas();
  if (!fGrid->OnGetBtnParams || !canvas) return;
  fGrid->OnGetBtnParams(this, AField, canvas->Font, ABackground, ASortMarker, AIsDown);
}

void TNCLDBGrid::TNCLCell::GetBtnParams(TColumn* AColumn, TFont& AFont, TColor& ABackground, TSortMarker& ASortMarker,
                                        bool AIsDown) {
  fGrid->GetBtnParams(AColumn, AFont, ABackground, ASortMarker, AIsDown);
}

// ---- the grid

TNCLDBGrid::TNCLDBGrid(TComponent* AOwner) : TNVclCustomDBGrid(AOwner) {
  // The base made its own collection while this class was not yet there.
  fColumns.reset(CreateColumns());
  SetBorderStyle(TBorderStyle::bsNone);
  fCell = CreateCell();
  fRowHighlight = true;
  fPressedCol = nullptr;
  fLastFindingValueInGridSuccessful = false;
  // Applied on top of the options the base starts with: no editing, whole rows selected, and the
  // selection shown without focus too. Multi-selection keeps its state, because Options() reports
  // it from fMultiSelect.
  SetOptions((Options() & ~DBGridOpt(dgEditing)) | DBGridOpts(dgRowSelect, dgAlwaysShowSelection));
  fIgnoreRestoreHighlightColor = false;
}

TNCLDBGrid::~TNCLDBGrid() = default;

std::unique_ptr<TNCLDBGrid::TNCLCell> TNCLDBGrid::CreateCell() { return std::make_unique<TNCLCell>(this); }

TDBGridColumns* TNCLDBGrid::CreateColumns() { return new TNCLDBGridColumns(this); }

// The multi-select flag lives in fMultiSelect alone: SetOptions strips it before the base stores
// the rest, and this getter adds it again. Asking the base directly for its options would
// therefore not show it.
TDBGridOptions TNCLDBGrid::Options() const {
  TDBGridOptions result = TNVclCustomDBGrid::Options() & ~DBGridOpt(dgMultiSelect);
  if (fMultiSelect) result |= DBGridOpt(dgMultiSelect);
  return result;
}

void TNCLDBGrid::SetOptions(TDBGridOptions AValue) {
  TNVclCustomDBGrid::SetOptions(AValue & ~DBGridOpt(dgMultiSelect));
  SetMultiSelect((AValue & DBGridOpt(dgMultiSelect)) != 0);
}

void TNCLDBGrid::SetMultiSelect(bool AValue) {
  if (fMultiSelect == AValue) return;
  fMultiSelect = AValue;
  // Dropping the rows here means that switching multi-selection on again starts with none
  // selected.
  if (!AValue) SelectedRows().Clear();
}

int TNCLDBGrid::SelCount() { return fMultiSelect && DataLink().Active() ? SelectedRows().Count() : 0; }

// Looks up the record the dataset stands on at the moment of the call, not a row of the screen. An
// empty bookmark counts as not selected.
bool TNCLDBGrid::ActiveRowSelected() {
  if (!fMultiSelect || !DataLink().Active()) return false;
  const TBookmark current = DataLink().DataSet()->GetBookmark();
  return !current.empty() && SelectedRows().Find(current);
}

void TNCLDBGrid::SetTitleButtons(bool AValue) {
  if (fTitleButtons == AValue) return;
  fTitleButtons = AValue;
  Invalidate();
  SetOptions(Options());
}

void TNCLDBGrid::SetRowsHeight(int AValue) {
  if (Designing() || AValue == DefaultRowHeight()) return;
  SetDefaultRowHeight(AValue);
  // The title row is two pixels taller than the data rows: 18 gives 20. The sum is made in 64
  // bits, so a height near the largest integer does not overflow before HeldWithinPlane gets it.
  if (HasDBOption(dgTitles) && RowCount() > 0) SetRowHeights(0, nx_graphics::HeldWithinPlane(int64_t{AValue} + 2));
  if (HandleAllocated()) {
    // The rows are counted again for the client size.
    Resize();
  }
}

int TNCLDBGrid::FixedRowsHeight() const {
  TGridDrawInfo d;
  CalcDrawInfo(d);
  return d.Vert.FixedBoundary;
}

bool TNCLDBGrid::Locate(const String& AField, const Variant& AValue, int APosition) {
  TDataSet* ds = DataLink().DataSet();
  if (!ds) return false;
  const bool found = ds->Locate(AField, AValue);
  if (found) {
    // Worked out in 64 bits: a position at either end of the range asks for a move as far
    // as the dataset goes.
    const int64_t distance = int64_t{VisibleRowCount()} - APosition;
    // MoveBy reports how far it really got, so stepping back by that number returns to the found
    // record even near the end of the data. With 10 visible rows and position 3 it is asked for 7;
    // if only 3 records follow, it moves 3 and then goes back 3.
    const int moved = ds->MoveBy(nx_graphics::HeldWithinPlane(distance));
    ds->MoveBy(-moved);
  }
  return found;
}

// Leaves its arguments as they came, so with this body MarkerOf answers smNone and the titles take
// the plain colours.
void TNCLDBGrid::GetBtnParams(TColumn* AColumn, TFont& AFont, TColor& ABackground, TSortMarker& ASortMarker,
                              bool AIsDown) {
  (void)AColumn;
  (void)AFont;
  (void)ABackground;
  (void)ASortMarker;
  (void)AIsDown;
}

TColumn* TNCLDBGrid::ColumnAt(int ARawCol) {
  // Any raw column a caller names, the smallest integer included, is answered without
  // leaving the integer range.
  Int64 index = ARawCol;
  if (HasDBOption(dgIndicator)) index -= IndicatorOffset();
  // With an indicator offset of 1, raw column 0 has become -1 here and gives null, as does a
  // column past the last one. While the data link is inactive the answer is null for any column.
  if (DataLink().Active() && index >= 0 && index < Columns().Count()) return Columns().Items(int(index));
  return nullptr;
}

void TNCLDBGrid::DoGetCellParams(TField* AField, TFont& AFont, TColor& ABackground, bool AHighlight) {
  if (!OnGetCellParams && !OnGetCellProps) return;
  const TColor oldBackground = ABackground;
  const TColor oldFont = AFont.Color;
  // OnGetCellParams wins when both events are set; OnGetCellProps is then not called.
  if (OnGetCellParams)
    OnGetCellParams(this, AField, AFont, ABackground, AHighlight);
  else
    OnGetCellProps(this, AField, AFont, ABackground);
  // On a highlighted cell only the two colours are put back, so that the highlight stays visible;
  // other font changes made by the handler, such as bold, remain. With
  // fIgnoreRestoreHighlightColor set the handler's colours stand.
  if (AHighlight && !fIgnoreRestoreHighlightColor) {
    ABackground = oldBackground;
    AFont.Color = oldFont;
  }
}

void TNCLDBGrid::Loaded() {
  TDBGridOptions options = Options();
  // The indicator column follows fSuppressIndicatorColumn alone, whatever the loaded options say.
  // It is settled before the base's Loaded, which then works with the final options.
  if (fSuppressIndicatorColumn)
    options &= ~DBGridOpt(dgIndicator);
  else
    options |= DBGridOpt(dgIndicator);
  SetOptions(options);
  TNVclCustomDBGrid::Loaded();
}

// ---- painting

bool TNCLDBGrid::EditorCanShow() { return TNVclCustomDBGrid::EditorCanShow() && !ReadOnly(); }

void TNCLDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  // Kept for DrawColumnCellDefault, which gets a data column but no row and has to know whether it
  // is drawing the current one.
  fDrawCellRow = ARow;
  TNVclCustomDBGrid::DrawCell(ACol, ARow, ARect, AState);
}

bool TNCLDBGrid::IsHighlighted(int ADataCol, int ADataRow, const String& AValue, TGridDrawState AState) {
  return fCell->Highlight(ADataCol, ADataRow, AValue, AState);
}

void TNCLDBGrid::DrawColumnCellDefault(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState) {
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  TColor background = canvas->Brush.Color;
  const bool showing = HasDBOption(dgAlwaysShowSelection) || Focused();
  bool highlight = (AState & gdSelected) && showing;
  // Without row selection the cell state marks single cells; fRowHighlight widens the highlight to
  // the whole current row, under the same focus condition.
  if (fDrawCellRow == Row() && !HasDBOption(dgRowSelect) && fRowHighlight) highlight = showing;
  // Rows chosen by multi-selection count as marked too, so DoGetCellParams protects their colours
  // in the same way as those of the current row.
  const bool marked = highlight || ActiveRowSelected();
  DoGetCellParams(AColumn ? AColumn->Field() : nullptr, canvas->Font, background, marked);
  canvas->Brush.Color = background;
  if (DefaultDrawing()) DefaultDrawColumnCell(ARect, ADataCol, AColumn, AState);
}

bool TNCLDBGrid::ColumnCellPaintedOver(TColumn* AColumn) {
  // The default column drawing fills the cell in its background before the text; a data cell
  // handler in between would see the cell as drawn so far.
  (void)AColumn;
  return DefaultDrawing() && !OnDrawDataCell;
}

// Hands GetBtnParams a copy of the title font and a local colour, so asking for the marker changes
// nothing in the grid.
TSortMarker TNCLDBGrid::MarkerOf(TColumn* AColumn) {
  TSortMarker marker = TSortMarker::smNone;
  TColor background = nx_graphics::clNone;
  TFont font = TitleFont();
  GetBtnParams(AColumn, font, background, marker, false);
  return marker;
}

// A column sorted in either direction takes the sorting colour; smNone and smNA share the plain
// one. GetTitleBackColor makes the same split, so text and background change together.
TColor TNCLDBGrid::GetTitleFontColor(TColumn* AColumn) {
  const TSortMarker m = MarkerOf(AColumn);
  if (m == TSortMarker::smDown || m == TSortMarker::smUp)
    return NCLDBGridColor(u"acl_SortingColumnTitleFont", nx_graphics::clWindowText);
  return NCLDBGridColor(u"acl_StyleFontColor", nx_graphics::clWindowText);
}

TColor TNCLDBGrid::GetTitleBackColor(TColumn* AColumn) {
  const TSortMarker m = MarkerOf(AColumn);
  if (m == TSortMarker::smDown || m == TSortMarker::smUp)
    return NCLDBGridColor(u"acl_SortingColumnTitleBack", nx_graphics::clBtnFace);
  return NCLDBGridColor(u"acl_BlankColor", nx_graphics::clBtnFace);
}

// Tries three ways in turn: the base's drawing when no custom style is active, the picture from
// the image list, and the plain glyph. A missing list or an index past its end is no error, but
// codes 33, 36 and 37 then draw nothing, as the glyph covers only 34 and 35.
void TNCLDBGrid::DrawIndicator(const TRect& ARect, bool AStyleServicesEnabled, int ACode, TColor AColor, int AX) {
  if (!NCLDBGridCustomStyle()) {
    TNVclCustomDBGrid::DrawIndicator(ARect, AStyleServicesEnabled, ACode, AColor, AX);
    return;
  }
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  const int image = NCLDBGridIndicatorImage(ACode, Focused());
  TNCLImageList* list = nullptr;
  if (auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext()))
    list = registry->GetImageList(u"GridIndicators");
  if (image >= 0 && list && image < list->Count()) {
    // The list's pictures are made for 96 dpi: on the screen they follow its scale.
    const nx_graphics::TSize size = ImageSizeOnScreen(*list);
    DrawImageOnScreen(*list, *canvas, ARect.Left + (ARect.Width() - size.cx) / 2,
                      ARect.Top + (ARect.Height() - size.cy) / 2, image);
    return;
  }
  // The edit and insert states have no picture in the list: the plain glyph in the row's
  // font colour shows them.
  if (ACode == 34 || ACode == 35) {
    const int size = IndicatorGlyphSize();
    // The glyph drawer gets 1 for code 34 and 2 for code 35.
    DrawIndicatorGlyph(*canvas, ACode - 33, ARect.Left + (ARect.Width() - size) / 2, (ARect.Top + ARect.Bottom - size) / 2,
                       AColor);
  }
}

void TNCLDBGrid::DrawIndicatorLines(const TRect& ARect, bool AStyleServicesEnabled) {
  (void)AStyleServicesEnabled;
  TCanvas* canvas = PaintCanvas();
  if (!canvas || !NCLDBGridCustomStyle()) return;
  canvas->Pen.Color = NCLDBGridColor(u"acl_GridLineColor", nx_graphics::clBtnShadow);
  canvas->Pen.Style = nx_graphics::TPenStyle::psSolid;
  canvas->Pen.Width = 1;
  // Both lines lie outside ARect: for a top of 20 and a bottom of 38 they are drawn at 18 and 39.
  canvas->MoveTo(ARect.Left - 1, ARect.Top - 2);
  canvas->LineTo(ARect.Right + 1, ARect.Top - 2);
  canvas->MoveTo(ARect.Left - 1, ARect.Bottom + 1);
  canvas->LineTo(ARect.Right + 1, ARect.Bottom + 1);
}

void TNCLDBGrid::DrawRowEdge(const TRect& ARect, int ARow, bool AIsLeft, int ALineWidth) {
  TNVclCustomDBGrid::DrawRowEdge(ARect, ARow, AIsLeft, ALineWidth);
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  canvas->Brush.Style = TBrushStyle::bsSolid;
  if (DataLink().Active()) {
    const int dataRow = ARow - TitleOffset();
    // The same lookup as for the cells, so the edge has the colour of its row; title rows give a
    // negative data row and are not asked for a selection.
    canvas->Brush.Color = fCell->GetHighlightBackgroundColor(ARow == Row(), dataRow >= 0 && RowSelected(dataRow));
  } else {
    canvas->Brush.Color = GetThemedColor();
  }
  // Grown by the line width at top and bottom, so the row's colour covers the lines there as well.
  // The blank strip drawn afterwards keeps to the height of ARect and must come second to stay
  // visible.
  canvas->FillRect(TRect{ARect.Left, ARect.Top - ALineWidth, ARect.Right, ARect.Bottom + ALineWidth});
  canvas->Brush.Color = NCLDBGridColor(u"acl_BlankColor", nx_graphics::clWindow);
  if (AIsLeft)
    canvas->FillRect(TRect{ARect.Left, ARect.Top, 5, ARect.Bottom});
  else
    canvas->FillRect(TRect{ARect.Right - 5, ARect.Top, ARect.Right, ARect.Bottom});
}

TColor TNCLDBGrid::GetThemedLineColor() { return NCLDBGridColor(u"acl_GridLineColor", nx_graphics::clBtnShadow); }
TColor TNCLDBGrid::GetThemedColor() { return NCLDBGridColor(u"acl_GridBackgroundColor", nx_graphics::clWindow); }
TColor TNCLDBGrid::GetThemedFixedLineColor() {
  return NCLDBGridColor(u"acl_GridFixedBorderColor", nx_graphics::clBtnShadow);
}
TColor TNCLDBGrid::GetThemedFixedColor() { return NCLDBGridColor(u"acl_GridFixedColor", nx_graphics::clBtnFace); }

// Answers for the current row, so only focus and selection can change the result.
TColor TNCLDBGrid::GetHighlightColor() {
  const int dataRow = Row() - TitleOffset();
  return fCell->GetHighlightBackgroundColor(true, dataRow >= 0 && RowSelected(dataRow));
}

TColor TNCLDBGrid::GetFocusFrameColor() const {
  return NCLDBGridColor(Focused() ? u"acl_ActiveFrameAroundRecordHavingFocus" : u"acl_InactiveFrameAroundRecordHavingFocus",
                        nx_graphics::clHighlight);
}

// The counterpart of the grey in RecordColor: both need GreyIfReadOnly and ReadOnly, but that one
// applies without a custom style and this one with it.
TColor TNCLDBGrid::GetInternalColor() {
  if (GreyIfReadOnly() && ReadOnly() && NCLDBGridCustomStyle())
    return NCLDBGridColor(u"acl_InactiveSelectedRecordWithoutFocusBack", nx_graphics::cl3DLight);
  return TNVclCustomDBGrid::GetInternalColor();
}

void TNCLDBGrid::TopLeftChanged() {
  TNVclCustomDBGrid::TopLeftChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// ---- mouse and messages

void TNCLDBGrid::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  // The base goes first, so that if the click moves the current row, the toggle below acts on the
  // new one.
  TNVclCustomDBGrid::MouseDown(AButton, AShift, AX, AY);
  const TGridCoord cell = MouseCoord(AX, AY);
  fPressedCol = ColumnAt(cell.X);
  const bool dataRow = cell.Y >= TitleOffset();
  // A title click counts only at run time and while columns cannot be resized; it then toggles the
  // current row. A row of -1 fails this test and the one above.
  const bool titleRow = cell.Y >= 0 && cell.Y < TitleOffset() && !Designing() && !HasDBOption(dgColumnResize);
  if ((dataRow || titleRow) && AButton == TMouseButton::mbLeft && fMultiSelect && DataLink().Active() &&
      (AShift & ssCtrl))
    SelectedRows().SetCurrentRowSelected(!SelectedRows().CurrentRowSelected());
}

// True means the message is used up and WndProc stops there. That includes a wheel turn while the
// window is inactive, which is swallowed without scrolling.
bool TNCLDBGrid::HandleWheel(TMessage& AMessage) {
  if (AMessage.Msg != WM_MOUSEWHEEL) return false;
  AMessage.Result = 1;
  if (!TWinControlHelper::IsInActiveWindow(this)) return true;
  // The cast brings back the sign: a high word of 0xFF88 becomes -120.
  const int delta = static_cast<int16_t>(AMessage.WParamHi());
  const TShiftState shift = MouseKeysToShiftState(AMessage.WParamLo());
  // With Ctrl the grid moves sideways by one column a message, however large the delta, and stops
  // at the fixed columns on the left and the last column on the right.
  if (shift & ssCtrl) {
    if (delta > 0 && LeftCol() > FixedCols())
      SetLeftCol(LeftCol() - 1);
    else if (delta < 0 && LeftCol() < ColCount() - 1)
      SetLeftCol(LeftCol() + 1);
    Invalidate();
    return true;
  }
  // Vertical scrolling is played as one arrow key a message, so it moves the current row by the
  // same path as the keyboard. A delta of 0 counts as down.
  Word key = delta <= 0 ? VK_DOWN : VK_UP;
  KeyDown(key, 0);
  return true;
}

// An inactive log is answered like a missing one, so Traced has a single pointer to test.
TNxMonitorLog* TNCLDBGrid::TraceLog() {
  TNxCustomLog* log = FindModuleLog(u"GridPaintMsg");
  return log && log->GetActive() ? log : nullptr;
}

// Runs AStep exactly once, with or without a log. An exception is logged and thrown on unchanged,
// so tracing does not alter what the caller sees; the closing entry is then not written. Something
// thrown that is not an Exception passes through without an entry.
template <class F>
void TNCLDBGrid::Traced(const char16_t* ABefore, const char16_t* AAfter, const char16_t* AExceptMessage,
                        const char16_t* AException, F AStep) {
  TNxMonitorLog* log = TraceLog();
  if (!log) {
    AStep();
    return;
  }
  // Worked out anew for each entry, because fNumberMessage can move while the step runs: an
  // opening entry with 100001 is closed with 100002 if one other message was handled in between.
  auto suffix = [this] { return Name() + u"_" + IntToStr(fNumberMessage); };
  log->WriteEvent(logDebug, String(ABefore) + suffix());
  try {
    AStep();
  } catch (const Exception& E) {
    log->WriteEvent(logError, String(AExceptMessage) + suffix());
    log->WriteException(AException, &E, logError);
    throw;
  }
  log->WriteEvent(logDebug, String(AAfter) + suffix());
}

void TNCLDBGrid::WndProc(TMessage& AMessage) {
  if (HandleWheel(AMessage)) return;
  // An LParam of -1 means the menu was asked for from the keyboard and carries no position, so it
  // goes on to the base.
  if (AMessage.Msg == WM_CONTEXTMENU && HasDBOption(dgTitles) && fTitleButtons && AMessage.LParam != -1) {
    // The position comes in screen coordinates and can be negative on a monitor left of or above
    // the main one, hence the signed 16-bit casts. Subtracting the client origin below gives what
    // MouseCoord expects.
    const int x = static_cast<int16_t>(AMessage.LParam & 0xFFFF);
    const int y = static_cast<int16_t>((AMessage.LParam >> 16) & 0xFFFF);
    const TPoint origin = ClientToScreen(*this, TPoint{0, 0});
    const TGridCoord cell = MouseCoord(x - origin.X, y - origin.Y);
    if (cell.Y >= 0 && cell.Y < TitleOffset()) {
      // Marked as handled and kept from the base, so no context menu opens over the titles while
      // title buttons are on.
      AMessage.Result = 1;
      return;
    }
  }
  // A message adds 1 for good and 100000 for as long as it is being handled, so nesting shows in
  // the log. Starting from 0, the first message is 100001 and one sent during it 200002; when both
  // are done, 2 remains.
  fNumberMessage += 100001;
  try {
    Traced(u"TNCLDBGrid.WndProc_Before:", u"TNCLDBGrid.WndProc_After :", u"TNCLDBGrid.WndProc.ExceptMessage:",
           u"TNCLDBGrid.WndProc.Exception:", [&] { TNVclCustomDBGrid::WndProc(AMessage); });
  } catch (...) {
    // Taken off on failure too; otherwise an exception would leave all later numbers 100000 too
    // high.
    fNumberMessage -= 100000;
    throw;
  }
  fNumberMessage -= 100000;
}

void TNCLDBGrid::Paint(TCanvas& ACanvas) {
  Traced(u"TNCLDBGrid.WMPaint_Before:", u"TNCLDBGrid.WMPaint_After :", u"TNCLDBGrid.WMPaint.ExceptMessage:",
         u"TNCLDBGrid.WMPaint.Exception:", [&] { TNVclCustomDBGrid::Paint(ACanvas); });
}

void TNCLDBGrid::PaintNonClient(TCanvas& ACanvas) {
  Traced(u"TNCLDBGrid.WMNCPaint_Before:", u"TNCLDBGrid.WMNCPaint_After :", u"TNCLDBGrid.WMNCPaint.ExceptMessage:",
         u"TNCLDBGrid.WMNCPaint.Exception:", [&] { TNVclCustomDBGrid::PaintNonClient(ACanvas); });
}

// ---- unit start

void RegisterNCLDBGridStyleHooks() { RegisterNCLScrollingStyleHook(&typeid(TNCLDBGrid)); }

void UnregisterNCLDBGridStyleHooks() { UnregisterNCLScrollingStyleHook(&typeid(TNCLDBGrid)); }

namespace {
// Ties the style hook to the life of the program: the global object registers it during static
// initialisation and takes it back at exit. The order against globals of other source files is not
// fixed, so registration can run before those are built.
struct TNCLDBGridUnit {
  TNCLDBGridUnit() { RegisterNCLDBGridStyleHooks(); }
  ~TNCLDBGridUnit() { UnregisterNCLDBGridStyleHooks(); }
} gNCLDBGridUnit;
}  // namespace

}  // namespace nx_nvcl

// The data grid: construction, painting beyond the styled grid (sort markers, title
// separators, the image column, two-field "$A$B" cells), the paint lock and the column
// operations.
#include "nx/nvcl/dbgrid/uNxDBGrid.h"

#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/dialogs/uNCLChoiceDialogs.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/style/uNxDisplaySettings.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "nx/nvcl/buttons/uVCLSpeedButton.h"
#include "nx/zud/text/aConsts.h"
#include "nx/zud/text/iZUDToken.h"
#include "platform/graphics/Graphics.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <cmath>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;

namespace {

// Field name lookups lower both sides with this, so "Qty" and "QTY" name the same column there.
String NxDBGridLower(const String& AText) { return LowerCase(AText); }

// The extender of a column while it is active (or active on system); nil otherwise.
TNxColExtender* NxDBGridActiveExtender(TColumn* AColumn) {
  auto* column = dynamic_cast<TNxColumn*>(AColumn);
  // A plain TColumn has no extender, so DrawColumnCell gets null for it and falls through to its
  // next case.
  if (!column) return nullptr;
  TNxColExtender& extender = column->ColExtender();
  return extender.GetActive() || extender.GetActiveOnSystem() ? &extender : nullptr;
}

// True when a name equals the column's own field name or its extender's, whether or not that
// extender is active. The comparison is exact, so case matters here, unlike in
// GetColumnByFieldName. An empty extender name never matches.
bool NxDBGridNameMatches(TColumn* AColumn, const std::vector<String>& ANames) {
  String extenderField;
  if (auto* column = dynamic_cast<TNxColumn*>(AColumn)) extenderField = column->ColExtender().GetFieldName();
  for (const String& name : ANames) {
    if (AColumn->FieldName() == name) return true;
    if (!extenderField.empty() && extenderField == name) return true;
  }
  return false;
}

}  // namespace

// ---- construction

TNxDBGrid::TNxDBGrid(TComponent* AOwner) : Base(AOwner) {
  // The bases made their collection, cell painter and data link before this class was there.
  fColumns.reset(CreateColumns());
  RecreateCell();
  fDataLink.reset(CreateGridDataLink());
  fPainter = std::make_unique<TNxDBGridPainter>();
  fImageChangeLink = std::make_unique<nx_graphics::TChangeLink>();
  fImageChangeLink->OnChange = [this](nx_graphics::TChangeLink& ALink) { ImagesChanged(ALink); };
  // The handler found here is kept so that the destructor can put it back.
  fOldOnSelectedRowsChange = SelectedRows().OnChange;
  SelectedRows().OnChange = [this](TObject* ASender) { SelectedRowsChanged(ASender); };
  fBeginEndSelectedRowsChangeCounter = 0;
  fSelectedRowsChangeCounter = 0;
  fNxOptions = NxDBGridOpt(ngoAllowDelete);
  fNoAutoColumnRestore = false;
  fDeleteAutoConfirmation = std::make_unique<TNxAutoConfirmationMaster>(true);
  fDisconnectedFromAppServer = false;
  fSuppressSelectedCountRefresh = false;
  fShowMemorySortingMenu = true;
  // Minus one in both places stands for no cell, as real coordinates start at zero.
  fMouseCell = TGridCoord{-1, -1};
}

TNxDBGrid::~TNxDBGrid() {
  // Set before anything is torn down: ImagesChanged tests it and then leaves the image column
  // alone instead of rebuilding it in a dying grid.
  fDestroying = true;
  fHintController.reset();
  // The link lets go of the dataset while this class's handlers are still there.
  SetDataSource(nullptr);
  fPainter.reset();
  fSortedSelectedRows = nullptr;
  if (fColumnsMgr) {
    if (auto disposable = Supports<INxDisposable>(fColumnsMgr)) disposable->Dispose();
  }
  fSorterManager.reset();
  DropChannel();
  fEvaluator.reset();
  if (fImageColumn) {
    TColumn* column = fImageColumn;
    // Cleared before the removal, so GetFixedColumnCount no longer counts the column if the
    // removal asks for it.
    fImageColumn = nullptr;
    TNCLDBGrid::Columns().Remove(column);
  }
  // The list must drop the link before the link is freed, or it would go on notifying a dead
  // object.
  if (fImages) fImages->UnRegisterChanges(fImageChangeLink.get());
  fImageChangeLink.reset();
  // The handler set in the constructor captures this object, so it has to be gone before the base
  // destructors run.
  SelectedRows().OnChange = fOldOnSelectedRowsChange;
  fDeleteAutoConfirmation.reset();
  if (fInfoGridPanel) fInfoGridPanel->RemoveFreeNotification(this);
  fInfoGridPanel = nullptr;
}

std::unique_ptr<TNCLDBGrid::TNCLCell> TNxDBGrid::CreateCell() { return std::make_unique<TNxCell>(this); }

TDBGridColumns* TNxDBGrid::CreateColumns() { return new TNxDBGridColumns(this); }

TGridDataLink* TNxDBGrid::CreateGridDataLink() { return new TNxDBGridDataLink(this); }

void TNxDBGrid::Loaded() {
  TNCLDBGrid::Loaded();
  if (Designing()) return;
  if (fInfoGridPanel) fInfoGridPanel->SetMultiSelect(MultiSelect());
  UpdateGridImageColumn();
}

// The panel is only referenced, not owned. When it is destroyed first, the pointer is cleared here
// so that later calls do not reach a dead panel.
void TNxDBGrid::Notification(TComponent* AComponent, TOperation AOperation) {
  TNCLDBGrid::Notification(AComponent, AOperation);
  if (AOperation == TOperation::opRemove && AComponent && AComponent == fInfoGridPanel) fInfoGridPanel = nullptr;
}

// ---- painting control

void TNxDBGrid::EnablePaint() {
  // The counter stops at zero, so a surplus call cannot make it negative and block Paint. With two
  // locks, the first call leaves 1 and its Repaint draws nothing, because Paint returns early; the
  // second reaches 0 and the grid is drawn.
  fPaintCounter = std::max(0, fPaintCounter - 1);
  if (HandleAllocated()) Repaint();
}

void TNxDBGrid::Paint(TCanvas& ACanvas) {
  if (fPaintCounter != 0 || fDisconnectedFromAppServer) return;
  try {
    TNCLDBGrid::Paint(ACanvas);
  } catch (const ETCPDisconnected&) {
    // The flag is set before the exception goes on, so the error surfaces once and later paints
    // return at once instead of failing again on every repaint.
    fDisconnectedFromAppServer = true;
    throw;
  }
}

void TNxDBGrid::Invalidate() {
  TNCLDBGrid::Invalidate();
  RefreshInfoGridPanel();
}

// ---- the bases' hooks

bool TNxDBGrid::EditorCanShow() {
  // The selected field is consulted only while the layout is unlocked. A field that may not be
  // accessed gets no editor, by the same test that masks its text in GetFieldDisplayText.
  if (LayoutLock() == 0) {
    if (TField* field = SelectedField())
      if (!TComponentHelper::FieldObjectAccessible(field->DataSet(), field)) return false;
  }
  return TNCLDBGrid::EditorCanShow();
}

bool TNxDBGrid::ShowVerticalLines() const { return GridVerticalLinesVisible(); }

TAlignment TNxDBGrid::ColumnAlignment(int ACol) {
  const String& name = TNCLDBGrid::Columns().Items(ACol)->FieldName();
  // A leading '$' marks a two-field column, whose values DrawTwoFieldCell places against the right
  // edge, so the column is aligned to match.
  if (!name.empty() && name[0] == u'$') return taRightJustify;
  return TNCLDBGrid::ColumnAlignment(ACol);
}

void TNxDBGrid::DrawStyleCellText(TCanvas& ACanvas, TRect ATextRect, const String& AText, bool ATitleText,
                                  unsigned ATextFormat) {
  if (ATitleText) {
    CFxCanvas::TextRectCondens(ACanvas, ATextRect, AText, DrawTextFlagsToTextFormat(ATextFormat));
    return;
  }
  TNCLDBGrid::DrawStyleCellText(ACanvas, ATextRect, AText, ATitleText, ATextFormat);
}

String TNxDBGrid::GetFieldDisplayText(TField* AField) {
  // The access test comes before any read of the value, so a protected field yields only the mask.
  if (!TComponentHelper::FieldObjectAccessible(AField->DataSet(), AField)) return u"*****";
  const TFieldType type = AField->DataType();
  // Dates may hold cNullDate as a stored "no date" value. It is shown as blank, just like a real
  // null, which is tested first so that AsDateTime is read only from a field with a value.
  if ((type == ftDateTime || type == ftDate || type == ftTime) && !AField->IsNull() &&
      AField->AsDateTime() == cNullDate)
    return String();
  if (IsBlobFieldType(type)) return AField->AsString();
  return AField->DisplayText();
}

void TNxDBGrid::LayoutChanged() {
  TNCLDBGrid::LayoutChanged();
  Columns().ClearCacheOnColumns();
}

// The image column counts as fixed. This depends on UpdateGridImageColumn placing it at index 0,
// in front of the data columns.
int TNxDBGrid::GetFixedColumnCount() { return TNCLDBGrid::GetFixedColumnCount() + (fImageColumn ? 1 : 0); }

// Row height mode 1 is the compact one: titles are at least 25 high and rows 20, against 30 and 25
// otherwise. The title thus stays 5 taller than a row in both.
int TNxDBGrid::GetMinTitleRowHeight() { return GridRowHeightMode() == 1 ? 25 : 30; }

int TNxDBGrid::GetMinRowHeight() { return GridRowHeightMode() == 1 ? 20 : 25; }

void TNxDBGrid::GetIndicatorKind(int ARow, const TRect& ARect, int& AKind) {
  TRect r = ARect;
  r.Left += 1;
  r.Top += 1;
  r.Right -= 1;
  r.Bottom -= 1;
  (void)r;
  TGridDataLink& link = DataLink();
  // With one title row, grid row 3 is record 2 of the link's buffer, while the title row itself
  // gives -1 and fails the range test below.
  const int dataRow = ARow - TitleOffset();
  bool selected = false;
  if (link.DataSet() && link.Active() && dataRow >= 0 && dataRow < link.RecordCount()) {
    const int old = link.ActiveRecord();
    // ActiveRowSelected answers only for the active record, so the link is moved to the painted
    // row for the question. The old position must return on both the normal and the exception
    // path, or the rest of the painting would read the wrong record.
    link.SetActiveRecord(dataRow);
    try {
      selected = (Options() & DBGridOpt(dgMultiSelect)) != 0 && link.Active() && ActiveRowSelected();
    } catch (...) {
      link.SetActiveRecord(old);
      throw;
    }
    link.SetActiveRecord(old);
  }
  int kind = -1;
  const bool current = link.Active() && dataRow == link.ActiveRecord();
  if (current) {
    switch (link.DataSet()->State()) {
      case dsBrowse: kind = ikBrowse; break;
      case dsEdit: kind = ikEdit; break;
      case dsInsert: kind = ikInsert; break;
      default: break;
    }
  }
  // The selection mark replaces only a kind of zero or less, so a positive kind taken from the
  // dataset state stays visible on a selected row. A row with neither keeps -1.
  if (kind <= 0 && selected) kind = current ? ikSelectedCurrent : ikSelected;
  AKind = kind;
}

// ---- painting

void TNxDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TRect r = ARect;
  r.Bottom += 1;
  // With an indicator column the offset is 1, so grid column 0 becomes -1 and column and field
  // stay null.
  const int dataCol = ACol - IndicatorOffset();
  TColumn* column = nullptr;
  TField* field = nullptr;
  bool down = false;
  if (dataCol >= 0 && dataCol < TNCLDBGrid::Columns().Count()) {
    column = TNCLDBGrid::Columns().Items(dataCol);
    field = column->Field();
    down = Pressed() && TitleButtons() && PressedColumn() == column;
  }
  bool showMarker = false;
  TNxSortState sortState = sstNxNone;
  TSortMarker marker = TSortMarker::smNA;
  NxCell().GetSortProperties(column, down, showMarker, sortState, marker, field, AState, ACol, ARow);
  // The base paints the whole cell, so the separator and the sort marker must come after it or
  // they would be covered.
  TNCLDBGrid::DrawCell(ACol, ARow, ARect, AState);
  TCanvas* canvas = PaintCanvas();
  if (!canvas) return;
  // Only titles of data columns get a separator. One showing an up or down marker gets none, so r
  // still holds the whole cell when the marker is placed below.
  if (ARow == 0 && TitleOffset() > 0 && ACol >= IndicatorOffset() && marker != TSortMarker::smDown && marker != TSortMarker::smUp &&
      !fSuppressTitleColumnsSeparators) {
    r = ARect;
    if (ShowVerticalLines()) r.Right += 1;
    r.Left = r.Right;
    r.Top += 3;
    r.Bottom -= 3;
    canvas->Brush.Color = NCLGetWEXOColorOr(u"acl_GridLineColor", nx_graphics::clBtnShadow);
    canvas->Brush.Style = TBrushStyle::bsSolid;
    // The rectangle has no width: the line is drawn one pixel wide just inside the cell's
    // right edge, left of the header's own border pixel, which the lines of the fixed band
    // paint over afterwards.
    canvas->FillRect(TRect{r.Left - 2, r.Top, r.Left - 1, r.Bottom});
  }
  if (showMarker) {
    const TRect t = GetTitleTextRect(dataCol, ARect, AState);
    // The marker box begins 3 scaled pixels after the title text and ends at 13, then shrinks. At
    // scale one with the text ending at 80, it runs from 83 to 93; one pixel comes off each side,
    // giving 84 to 92, or two when both line options are on, giving 85 to 91.
    r.Left = t.Right + CFxDPIScaling::Scale(3);
    r.Right = t.Right + CFxDPIScaling::Scale(13);
    if (HasDBOption(dgColLines) && HasDBOption(dgRowLines)) {
      r.Left += 1;
      r.Top += 1;
      r.Right -= 1;
      r.Bottom -= 1;
    }
    r.Left += 1;
    r.Top += 1;
    r.Right -= 1;
    r.Bottom -= 1;
    r.Bottom -= LayoutLineWidth();
    fPainter->DrawSortMarker(marker, r, *canvas);
  }
}

void TNxDBGrid::DrawColumnCell(const TRect& ARect, int ADataCol, TColumn* AColumn, TGridDrawState AState) {
  if (AColumn && AColumn == fImageColumn) {
    TDataSet* ds = DataLink().DataSet();
    // A dataset without the image field shows only the background.
    TField* field = ds ? ds->FindField(fImageFieldName) : nullptr;
    // The field holds a one-based image number, and zero stands for no picture.
    if (TCanvas* canvas = PaintCanvas()) DrawImage(*canvas, ARect, field ? field->AsInteger() : 0, true);
    return;
  }
  TNCLDBGrid::DrawColumnCell(ARect, ADataCol, AColumn, AState);
  if (!AColumn) return;
  TNxColExtender* extender = NxDBGridActiveExtender(AColumn);
  // An active extender takes precedence over the "$A$B" form. Fixed cells skip the extender but
  // can still reach the two-field case.
  if (!(AState & gdFixed) && extender) {
    extender->Draw(ARect, AState);
  } else if (!AColumn->FieldName().empty() && AColumn->FieldName()[0] == u'$') {
    DrawTwoFieldCell(ARect, AColumn);
  }
}

bool TNxDBGrid::ColumnCellPaintedOver(TColumn* AColumn) {
  // The image column draws its picture over the cell as painted so far.
  return AColumn != fImageColumn && TNCLDBGrid::ColumnCellPaintedOver(AColumn);
}

void TNxDBGrid::DrawTwoFieldCell(const TRect& ARect, TColumn* AColumn) {
  TDataSet* ds = DataLink().DataSet();
  TCanvas* canvas = PaintCanvas();
  if (!ds || !canvas) return;
  // For "$QTY$UNIT" the first '$' is cut off, and the two GetToken calls take "QTY" and then
  // "UNIT" from what is left. If either name is empty or unknown to the dataset, nothing is drawn.
  String rest = AColumn->FieldName().substr(1);
  const String nameA = ZUDToken::GetToken(rest, u"$");
  const String nameB = ZUDToken::GetToken(rest, u"$");
  TField* fieldA = nameA.empty() ? nullptr : ds->FindField(nameA);
  TField* fieldB = nameB.empty() ? nullptr : ds->FindField(nameB);
  if (!fieldA || !fieldB) return;
  const String textA = fieldA->DisplayText();
  const String textB = fieldB->DisplayText();
  // Counted wide and held within the drawing plane: a display width near the integers' end
  // would overflow the product.
  const int w = nx_graphics::HeldWithin(
      std::llround(static_cast<double>(canvas->TextWidth(u"Wy")) * fieldB->DisplayWidth() / 2.0), nx_graphics::kMaxPlace);
  const int y = ARect.Top + (ARect.Height() - canvas->TextHeight(u"Wy")) / 2;
  // The second field gets a column of fixed width w at the right, so the first values line up
  // across rows. With a right edge of 200, w of 40 and a first text 30 wide, that text runs from
  // 124 to 154 and the second field from 158 to 198.
  canvas->TextRect(ARect, ARect.Right - w - canvas->TextWidth(textA) - 6, y, textA);
  TRect rectB{ARect.Right - w - 2, ARect.Top, ARect.Right - 2, ARect.Bottom};
  // A cell partly beyond the client area has its second field cut at the visible edge.
  rectB.Right = std::min(rectB.Right, ClientWidth() - GetHorzEdgeWidth());
  canvas->TextRect(rectB, rectB.Left, y, textB);
}

// ---- images

void TNxDBGrid::SetImages(nx_graphics::TImageList* AValue) {
  // The old list must forget the link before the pointer is replaced, otherwise its later changes
  // would still rebuild this grid's image column.
  if (fImages) fImages->UnRegisterChanges(fImageChangeLink.get());
  fImages = AValue;
  if (fImages) fImages->RegisterChanges(fImageChangeLink.get());
  UpdateGridImageColumn();
}

void TNxDBGrid::ImagesChanged(nx_graphics::TChangeLink& ALink) {
  if (!ALink.Sender()) {
    // The list was freed elsewhere.
    fImages = nullptr;
  }
  // The column's width comes from the list, so a change in the list rebuilds the column.
  if (!fDestroying) UpdateGridImageColumn();
}

void TNxDBGrid::SetImageFieldName(const String& AValue) {
  if (AValue == fImageFieldName) return;
  fImageFieldName = AValue;
  UpdateGridImageColumn();
}

// Room for the grid lines when both kinds are on: images 16 wide then get a column of 18.
int TNxDBGrid::GetOffs() const { return HasDBOption(dgColLines) && HasDBOption(dgRowLines) ? 2 : 0; }

void TNxDBGrid::UpdateGridImageColumn() {
  if (Designing()) return;
  // Removing and adding the column can change widths, and ColWidthsChanged would report that as a
  // new columns definition. The counter silences those reports and must be lowered on both exits,
  // or they would stay off for good.
  DisableCheckColumnsDefinition();
  try {
    if (fImageColumn) {
      TColumn* column = fImageColumn;
      fImageColumn = nullptr;
      TNCLDBGrid::Columns().Remove(column);
    }
    if (!fImageFieldName.empty() && fImages) {
      TColumn* column = TNCLDBGrid::Columns().Add();
      column->SetIndex(0);
      fImageColumn = column;
      column->SetWidth(fImages->Width() + GetOffs());
    }
    // Posted rather than sent, so the grid handles its size again only once the current work is
    // done and the column set is complete.
    if (HandleAllocated()) Application().PostMessage(Handle(), WM_SIZE, 0, 0);
  } catch (...) {
    EnableCheckColumnsDefinition();
    throw;
  }
  EnableCheckColumnsDefinition();
}

void TNxDBGrid::DrawImage(TCanvas& ACanvas, TRect ARect, int AIndex, bool AIsFixed) {
  // Without images not even the background is filled, and the cell stays as it was painted.
  if (!fImages || fImages->Count() == 0) return;
  const TColor oldBrush = ACanvas.Brush.Color;
  try {
    if (AIsFixed) {
      const bool custom = TStyleManager::IsCustomStyleActive();
      if (!StyleServices().Enabled())
        ACanvas.Brush.Color = FixedColor();
      else if (custom)
        ACanvas.Brush.Color = ACanvas.GetPixel(ARect.Left, ARect.Top);
      else
        ACanvas.Brush.Color = StyleServices().GetStyleColor(scGrid);
      // Outside custom styles a cell with a picture has its background extended by one pixel on
      // each side; an empty one keeps to its own bounds.
      if (!custom && AIndex > 0) {
        ARect.Left -= 1;
        ARect.Top -= 1;
        ARect.Right += 1;
        ARect.Bottom += 1;
      }
      ACanvas.Brush.Style = TBrushStyle::bsSolid;
      ACanvas.FillRect(ARect);
    }
    if (AIndex > 0) {
      // The one-based number becomes a list index and is held to the last image: with 4 images, 2
      // draws index 1 and 9 draws index 3.
      const int index = std::min(AIndex - 1, fImages->Count() - 1);
      const int x = ARect.Left + (ARect.Right - ARect.Left - fImages->Width()) / 2;
      const int y = (ARect.Top + ARect.Bottom - fImages->Height()) / 2;
      fImages->Draw(ACanvas, x, y, index);
    }
  } catch (...) {
    ACanvas.Brush.Color = oldBrush;
    throw;
  }
  ACanvas.Brush.Color = oldBrush;
}

// ---- columns

TNxColumn* TNxDBGrid::GetColumnByFieldName(const String& AFieldName) {
  // Case is ignored and the first match wins. A missing column ends in AssertFailed instead of a
  // null result, so callers have nothing to test.
  const String wanted = NxDBGridLower(AFieldName);
  for (int i = 0; i < Columns().Count(); ++i)
    if (NxDBGridLower(Columns().GetColumn(i)->FieldName()) == wanted) return Columns().GetColumn(i);
  AssertFailed(u"Column " + AFieldName + u" not found in grid " + Name(), "uNxDBGrid", 0);
}

// Deletes the first match only and, unlike GetColumnByFieldName, silently accepts a name that is
// not there.
void TNxDBGrid::DeleteColumnByFieldName(const String& AFieldName) {
  const String wanted = NxDBGridLower(AFieldName);
  for (int i = 0; i < Columns().Count(); ++i)
    if (NxDBGridLower(Columns().Items(i)->FieldName()) == wanted) {
      Columns().Delete(i);
      return;
    }
}

// Works like DeleteColumnByFieldName, but CFxString::AnsiSame decides whether the names are equal.
void TNxDBGrid::DropColumn(const String& AColumnFieldName) {
  for (int i = 0; i < Columns().Count(); ++i)
    if (CFxString::AnsiSame(Columns().Items(i)->FieldName(), AColumnFieldName)) {
      Columns().Delete(i);
      return;
    }
}

void TNxDBGrid::DeleteColumnsByFieldNames(const std::vector<String>& AFieldNames) {
  // Runs backwards because a deletion shifts the later columns down: after deleting index 2, the
  // old 3 becomes 2 and a forward loop would skip it.
  for (int i = Columns().Count() - 1; i >= 0; --i)
    if (NxDBGridNameMatches(Columns().Items(i), AFieldNames)) Columns().Delete(i);
}

void TNxDBGrid::HideColumnsByFieldNames(const std::vector<String>& AFieldNames) {
  for (int i = 0; i < Columns().Count(); ++i)
    if (NxDBGridNameMatches(Columns().Items(i), AFieldNames)) Columns().Items(i)->SetVisible(false);
}

// Without a handler, no column is held back.
bool TNxDBGrid::CanVisibleColumn(TColumn* AColumn) { return OnCanVisibleColumn ? OnCanVisibleColumn(AColumn) : true; }

void TNxDBGrid::ColWidthsChanged() {
  TNCLDBGrid::ColWidthsChanged();
  CheckColumnsDefinition();
}

void TNxDBGrid::CheckColumnsDefinition() {
  // A counter instead of a flag lets disabled sections nest; reports resume when the outermost one
  // ends.
  if (fDisableCheckColumnsDefinitionCounter > 0) return;
  if (auto manager = GetColumnsMgr()) manager->ColumnsChanged();
  // The columns manager hears of changes even while the owner is loading, but the event waits
  // until loading is over, so that restoring a form does not look like a user's change.
  if (!TControlHelper::IsOwnerLoading(this) && OnChangeColumnsDefinition) OnChangeColumnsDefinition(this);
}

void TNxDBGrid::EnableCheckColumnsDefinition() {
  // An enable without a matching disable fails here instead of driving the counter below zero.
  if (fDisableCheckColumnsDefinitionCounter <= 0) AssertFailed(SAssertionFailure, "uNxDBGrid", 0);
  --fDisableCheckColumnsDefinitionCounter;
}

// ---- unit start

void RegisterNxDBGridStyleHooks() { RegisterNCLScrollingStyleHook(&typeid(TNxDBGrid)); }

void UnregisterNxDBGridStyleHooks() { UnregisterNCLScrollingStyleHook(&typeid(TNxDBGrid)); }

namespace {
// The single global object ties the style hook and the shared images to program start and end. The
// destructor undoes the two steps in reverse order.
struct TNxDBGridUnit {
  TNxDBGridUnit() {
    RegisterNxDBGridStyleHooks();
    CFxUtilityImages::InitImages();
  }
  ~TNxDBGridUnit() {
    CFxUtilityImages::DoneImages();
    UnregisterNxDBGridStyleHooks();
  }
} gNxDBGridUnit;
}  // namespace

}  // namespace nx_nvcl

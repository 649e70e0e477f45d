// The multi-line grid control: options, columns and layouts, geometry, the row count, the
// visible-line filter, column sizing, the default column widths and the vertical bar.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"
#include "nx/nvcl/style/uNxDisplaySettings.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/text/iZUDToken.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/Format.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <limits>
#include <cassert>

namespace nx_nvcl {

namespace {

// The module-wide guard of ResizeColumn (one UI thread).
bool MultiGridResizing = false;

// Whether sizes are scaled to the screen; a module without its root context (a host that
// has not started the framework) scales nothing.
bool MultiGridScaleUI() {
  TIntfPtr<INxApplicationContext> root = RootAppContext();
  return root && CFxDPIScaling::ScaleUI(root);
}

int MultiGridDefaultRowHeight() {
  int h = GridRowHeightMode() == 1 ? 17 : 22;
  if (MultiGridScaleUI()) h = CFxDPIScaling::ScaleByFontHeight(h);
  return h;
}

}  // namespace

// ---- creation and destruction

TNxMultiGrid::TNxMultiGrid(TComponent* AOwner)
    : TNxIntfControl(AOwner), fSinks(TNxSinkList::New()) {
  FRowHeight = MultiGridDefaultRowHeight();
  FGridLink = std::make_unique<TNxGridLink>(this);
  FColumns = TNxColumnList::New();
  FLayouts = TNxLayoutList::New();
  FActiveRows = std::make_unique<TNxActiveRows>(this);
  FActiveRows->SetHeight(FRowHeight);
  SetBounds(Left(), Top(), 100, 100);
  SetColor(nx_graphics::clWindow);
  SetScrollBarsShown(false, true);
  SetTabStop(true);
  fImageChangeLink = std::make_unique<nx_graphics::TChangeLink>();
  fImageChangeLink->OnChange = [this](nx_graphics::TChangeLink& ALink) {
    if (ALink.Sender() == nullptr) fImages = nullptr;
    Invalidate();
  };
  FBookmarks = std::make_unique<TNxBookmarkList>(this);
  fHiddenColumns = TNxColumnList::New();
  fVisibleLinePopupMenu = std::make_unique<TNxPopupMenu>(nullptr);
  fDeleteAutoConfirmation = std::make_unique<TNxAutoConfirmationMaster>(true);
  fNavigatorGrid = std::make_unique<TNxMultiGridNavigatorLink>(this);
  UpdateDataRowCount();
}

TNxMultiGrid::~TNxMultiGrid() {
  fVisibleLinePopupMenu.reset();
  while (fHiddenColumns->GetCount() > 0) delete UnhideColumn(fHiddenColumns->GetCount() - 1);
  if (fImages) fImages->UnRegisterChanges(fImageChangeLink.get());
  fImageChangeLink.reset();
  fSinks->Clear();
  fDestroyingGrid = true;
  FreeInplaceEditor();
  FreeRowImages();
  ClearColums();
  FLayouts->Clear();
  FGridLink->SetDataSource(nullptr);
  FGridLink.reset();
  FBookmarks.reset();
  FActiveRows.reset();
}

void TNxMultiGrid::BeforeDestruction() {
  FreeInplaceEditor();
  TScrollingWinControl::BeforeDestruction();
}

void TNxMultiGrid::FreeInplaceEditor() {
  if (!fInplaceEdit) return;
  TNxInplaceEdit* edit = fInplaceEdit;
  fInplaceEdit = nullptr;
  edit->SetGrid(nullptr);
  TObject::Free(edit);
}

void TNxMultiGrid::Loaded() {
  TScrollingWinControl::Loaded();
  RebuildLayouts();
  SetEditMode(HasOption(TNxMultiGridOption::goAlwaysShowEditor));
  if (HasOption(TNxMultiGridOption::goAlwaysShowEditor)) SetEditMode(true);
  if (!Designing()) fDefaultSetting = ColumnWidthsToText();
}

void TNxMultiGrid::Notification(TComponent* AComponent, TOperation AOperation) {
  TScrollingWinControl::Notification(AComponent, AOperation);
  if (AOperation != TOperation::opRemove) return;
  if (FGridLink && AComponent == FGridLink->DataSource()) SetDataSource(nullptr);
  if (AComponent == fInfoGridPanel) fInfoGridPanel = nullptr;
  // A hidden column freed on its own leaves the hidden list; only its component part is left
  // by now, so it is found by that part alone.
  if (fHiddenColumns)
    for (int i = fHiddenColumns->GetCount() - 1; i >= 0; --i)
      if (static_cast<TComponent*>(fHiddenColumns->GetItem(i)) == AComponent) fHiddenColumns->Delete(i);
}

void TNxMultiGrid::SetParent(nx_widgets::TWinControl* AParent) {
  TScrollingWinControl::SetParent(AParent);
  if (Parent() == nullptr) return;
  UpdateRowCount();
  FActiveRows->SetWidth(Width());
  CalcLayouts();
  if (HasOption(TNxMultiGridOption::goAlwaysShowEditor)) SetEditMode(true);
}

void TNxMultiGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const int oldW = Width(), oldH = Height();
  TScrollingWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Parent() == nullptr || !FActiveRows) return;
  if (Height() != oldH) UpdateRowCount();
  if (Width() != oldW) {
    CalcLayouts();
    FActiveRows->SetWidth(Width());
    Invalidate();
  }
}

void TNxMultiGrid::GetChildren(const TGetChildProc& aProc, TComponent* aRoot) {
  (void)aRoot;
  for (int i = 0; i < FColumns->GetCount(); ++i) aProc(FColumns->GetItem(i));
}

uint32_t TNxMultiGrid::WindowStyle() const {
  uint32_t style = TScrollingWinControl::WindowStyle();
  if (FBorderStyle == nx_widgets::TBorderStyle::bsSingle && !fCtl3D) style |= nx_widgets::WS_BORDER;
  return style;
}

uint32_t TNxMultiGrid::WindowExStyle() const {
  return FBorderStyle == nx_widgets::TBorderStyle::bsSingle && fCtl3D ? nx_widgets::WS_EX_CLIENTEDGE : 0;
}

void TNxMultiGrid::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  fScrollMin = 0;
  fScrollMax = 4;
  fScrollPage = 0;
  fScrollPos = 0;
  SetScrollInfo(nx_widgets::SB_VERT, 0, 4, 0, 0, false);
  UpdateScrollBar();
}

void TNxMultiGrid::DestroyWnd() {
  FreeRowImages();
  TScrollingWinControl::DestroyWnd();
}

void TNxMultiGrid::FreeRowImages() {
  if (!FActiveRows) return;
  FActiveRows->ReleaseWorkDC();
  FActiveRows->Clear();
}

void TNxMultiGrid::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case NXM_GRIDSETREADONLY:
      SetReadOnly(AMessage.WParam != 0);
      AMessage.Result = 1;
      return;
    case NXM_SITEHANDEDBACK:
      FreeRowImages();
      return;
    case NXM_RECREATE:
      RecreateWnd();
      return;
    case WM_ERASEBKGND:
      AMessage.Result = 1;
      return;
    default:
      if (InputMessage(AMessage)) return;
      TScrollingWinControl::WndProc(AMessage);
  }
}

// ---- settings

void TNxMultiGrid::SetDataSource(TDataSource* AValue) {
  if (AValue == FGridLink->DataSource()) return;
  FBookmarks->Clear();
  if (FGridLink->DataSource()) FGridLink->DataSource()->RemoveFreeNotification(this);
  FGridLink->SetDataSource(AValue);
  if (AValue) AValue->FreeNotification(this);
  for (int i = 0; i < FColumns->GetCount(); ++i) FColumns->GetItem(i)->UpdateDataSource();
  ClearMaxTextWidths();
}

void TNxMultiGrid::SetOptions(TNxMultiGridOptions AValue) {
  if (AValue == FOptions) return;
  const TNxMultiGridOptions changed = AValue ^ FOptions;
  FOptions = AValue;
  auto did = [changed](TNxMultiGridOption o) { return (changed & GridOption(o)) != 0; };
  if ((changed & cNxMultiGridLayoutOptions) != 0) {
    if (did(TNxMultiGridOption::goMultiSelect)) FBookmarks->Clear();
    if (did(TNxMultiGridOption::goGap) || did(TNxMultiGridOption::goRowLines) || did(TNxMultiGridOption::goColLines)) CalcLayouts();
    if (did(TNxMultiGridOption::goHeaders) || did(TNxMultiGridOption::goRowLines)) UpdateRowCount();
    if (did(TNxMultiGridOption::goHeaders) && DataSource()) DataSetChanged(nullptr);
    if (did(TNxMultiGridOption::goAlwaysShowEditor)) {
      if (HasOption(TNxMultiGridOption::goAlwaysShowEditor) && !FEditMode)
        SetEditMode(true);
      else
        SetEditMode(false);
      FInplaceCol = -1;
      FInplaceRow = -1;
    }
    RepaintGrid();
  }
  if (did(TNxMultiGridOption::goAlwaysShowEditor) && HasOption(TNxMultiGridOption::goAlwaysShowEditor) && !Loading()) SetEditMode(true);
}

void TNxMultiGrid::SetBorderStyle(nx_widgets::TBorderStyle AValue) {
  if (AValue == FBorderStyle) return;
  FBorderStyle = AValue;
  FrameChanged();
  if (HandleAllocated()) RecreateWnd();
}

void TNxMultiGrid::SetCtl3D(bool AValue) {
  if (AValue == fCtl3D) return;
  fCtl3D = AValue;
  FrameChanged();
  if (HandleAllocated()) RecreateWnd();
  CalcLayouts();
  RepaintGrid();
}

void TNxMultiGrid::SetGapSize(int AValue) {
  if (AValue == FGapSize) return;
  FGapSize = AValue;
  CalcLayouts();
  RepaintGrid();
}

void TNxMultiGrid::SetReadOnly(bool AValue) {
  if (AValue == FReadOnly) return;
  FReadOnly = AValue;
  if (AValue)
    SetEditMode(false);
  else if (HasOption(TNxMultiGridOption::goAlwaysShowEditor))
    SetEditMode(true);
  RepaintGrid();
}

void TNxMultiGrid::SetDefaultLayout(int AValue) {
  if (AValue == FDefaultLayout) return;
  FDefaultLayout = AValue;
  RepaintGrid();
}

void TNxMultiGrid::SetImages(nx_graphics::TImageList* AValue) {
  if (AValue == fImages) return;
  if (fImages) fImages->UnRegisterChanges(fImageChangeLink.get());
  fImages = AValue;
  if (fImages) fImages->RegisterChanges(fImageChangeLink.get());
  RepaintGrid();
}

void TNxMultiGrid::SetImageFieldName(const String& AValue) {
  if (AValue == fImageFieldName) return;
  fImageFieldName = AValue;
  RepaintGrid();
}

int TNxMultiGrid::ImageCellWidth() const { return RowImagesOn() ? fImages->Width() + 3 : 0; }

// ---- columns

void TNxMultiGrid::AddColumn(TNxMultiGridCustomColumn* AColumn) {
  if (fVisibleLine == -1 || fVisibleLine == AColumn->Line())
    AColumn->SetParentComponent(this);
  else if (!fHiddenColumns->Contains(AColumn))
    HideColumn(AColumn);
}

void TNxMultiGrid::InsertColumn(TNxMultiGridCustomColumn* AColumn) {
  IncrementOrders(AColumn->Layout(), AColumn->Line(), AColumn->Order());
  AddColumn(AColumn);
}

void TNxMultiGrid::RemoveColumn(TNxMultiGridCustomColumn* AColumn) {
  if (const int i = fHiddenColumns->IndexOf(AColumn); i >= 0) UnhideColumn(i);
  AColumn->SetParentComponent(nullptr);
}

void TNxMultiGrid::HideColumn(TNxMultiGridCustomColumn* AColumn) {
  fHiddenColumns->Add(AColumn);
  AColumn->FreeNotification(this);
}

TNxMultiGridCustomColumn* TNxMultiGrid::UnhideColumn(int AIndex) {
  TNxMultiGridCustomColumn* c = fHiddenColumns->GetItem(AIndex);
  fHiddenColumns->Delete(AIndex);
  c->RemoveFreeNotification(this);
  return c;
}

void TNxMultiGrid::ClearColums() {
  FLastSelectedColumn = nullptr;
  FSelectedColumn = nullptr;
  while (FColumns->GetCount() > 0) delete FColumns->Last();
  if (!Destroying()) RebuildLayouts();
}

TNxMultiGridCustomColumn* TNxMultiGrid::ColumnByName(const String& AColumnName) {
  for (int i = 0; i < FColumns->GetCount(); ++i)
    if (FColumns->GetItem(i)->Name() == AColumnName) return FColumns->GetItem(i);
  return nullptr;
}

void TNxMultiGrid::IncrementOrders(int ALayout, int ALine, int AFrom) {
  TIntfPtr<INxColumnList> layout = GetLayouts(ALayout);
  if (!layout) return;
  // The layout's list is rebuilt by every change: walk a copy.
  const TArray<TNxMultiGridCustomColumn*> columns = layout->ToArray();
  for (size_t i = columns.size(); i-- > 0;) {
    TNxMultiGridCustomColumn* c = columns[i];
    // A column at the largest order has none after it to move to: it stays last.
    if (c->Line() == ALine && c->Order() >= AFrom && c->Order() < std::numeric_limits<int>::max())
      c->SetOrder(c->Order() + 1);
  }
}

void TNxMultiGrid::RelocateColumns(const std::vector<TNxMultiGridCustomColumn*>& AColumns, int ANewLine,
                                   int ANewOrder, int ANewWidth, bool ANewReadonly, bool ANewElastic) {
  for (TNxMultiGridCustomColumn* c : AColumns) {
    c->SetLine(ANewLine);
    c->SetOrder(ANewOrder);
    c->SetElastic(ANewElastic);
    if (ANewWidth > 3) c->SetWidth(ANewWidth);
    c->SetReadOnly(ANewReadonly);
  }
}

void TNxMultiGrid::EndLayout() {
  if (FLayoutSupressCount <= 0) return;
  if (--FLayoutSupressCount == 0) RebuildLayouts();
}

TIntfPtr<TNxMultiGrid::INxColumnList> TNxMultiGrid::GetLayouts(int Index) {
  if (Index < 0 || Index >= FLayouts->GetCount()) return nullptr;
  return FLayouts->GetItem(Index);
}

int TNxMultiGrid::RowLayout(int ADataRow) {
  if (ADataRow < 0) return -1;
  return FActiveRows->Rows(ADataRow)->Layout();
}

int TNxMultiGrid::ActiveLayout() { return RowLayout(FInplaceRow); }

void TNxMultiGrid::ColumnAdded(TNxMultiGridCustomColumn* AColumn) {
  assert(AColumn && "uNxMultiGrid: nil column");
  FColumns->Add(AColumn);
  RebuildLayouts();
}

void TNxMultiGrid::ColumnRemoved(TNxMultiGridCustomColumn* AColumn) {
  assert(AColumn && "uNxMultiGrid: nil column");
  if (FLastSelectedColumn == AColumn) FLastSelectedColumn = nullptr;
  if (FSelectedColumn == AColumn) FSelectedColumn = nullptr;
  if (fSizingColumn == AColumn) {
    fSizingColumn = nullptr;
    fGridState = TNxGridState::gsNormal;
  }
  if (fHintColumn == AColumn) fHintColumn = nullptr;
  FColumns->Remove(AColumn);
  // A column taken out of a layout must not stay in it.
  for (int i = 0; i < FLayouts->GetCount(); ++i) FLayouts->GetItem(i)->Remove(AColumn);
  RebuildLayouts();
}

void TNxMultiGrid::ColumnChanged(TNxMultiGridCustomColumn* AColumn) {
  (void)AColumn;
  if (!Loading()) RebuildLayouts();
}

bool TNxMultiGrid::GetColumnReadOnly(TNxMultiGridCustomColumn* AColumn) {
  if (AColumn == nullptr) throw EMultiGridNilColumn(SMultiGridNilColumn);
  bool result = false;
  if (OnGetColumnReadOnly) OnGetColumnReadOnly(AColumn, result);
  return result;
}

void TNxMultiGrid::ClearLayouts() {
  if (OnLayoutsChange) OnLayoutsChange(this);
  FLayouts->Clear();
  FSelectedColumn = nullptr;
  FLastSelectedColumn = nullptr;
}

void TNxMultiGrid::RebuildLayouts() {
  if (Loading() || Destroying()) return;
  FColumns->Sort(TNxColumnComparer::New());
  ClearLayouts();
  FLayouts->Add(TNxColumnList::New());
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TNxMultiGridCustomColumn* c = FColumns->GetItem(i);
    const int layout = std::max(c->Layout(), 0);
    while (FLayouts->GetCount() <= layout) FLayouts->Add(TNxColumnList::New());
    FLayouts->GetItem(layout)->Add(c);
  }
  // The records' layouts are chosen again.
  FActiveRows->Refresh();
  CalcLayouts();
  if (OnLayoutsChanged) OnLayoutsChanged(this);
  for (int i = 0; i < fSinks->GetCount(); ++i) fSinks->GetItem(i)->ColumnLayoutChanged();
  RepaintGrid();
}

void TNxMultiGrid::CalcLayouts() {
  if (Loading() || !FLayouts) return;
  using nx_graphics::HeldWithin;
  using nx_graphics::kMaxPixelSum;
  using nx_graphics::kMaxPlace;
  const bool rowLines = HasOption(TNxMultiGridOption::goRowLines), colLines = HasOption(TNxMultiGridOption::goColLines);
  // The columns keep the extents they store; the layout takes each within a place and sums
  // them in 64 bits, held within a pixel sum.
  int rowHeight = 0;
  for (int l = 0; l < FLayouts->GetCount(); ++l) {
    const TArray<TNxMultiGridCustomColumn*> cols = FLayouts->GetItem(l)->ToArray();
    int maxLine = 0;
    for (TNxMultiGridCustomColumn* c : cols) maxLine = std::max(maxLine, c->Line());
    std::vector<int> h(static_cast<size_t>(maxLine) + 1, 0);
    for (TNxMultiGridCustomColumn* c : cols)
      if (c->Visible() && c->Line() >= 0)
        h[static_cast<size_t>(c->Line())] = std::max(h[static_cast<size_t>(c->Line())], HeldWithin(c->Height(), kMaxPlace));
    int64_t total = 0;
    for (int i = 0; i <= maxLine; ++i) total += h[static_cast<size_t>(i)] + (rowLines && i < maxLine ? 1 : 0);
    rowHeight = std::max(rowHeight, HeldWithin(total, kMaxPixelSum));
    // Elastic widths.
    for (int i = 0; i <= maxLine; ++i) {
      TNxMultiGridCustomColumn* elastic = nullptr;
      int64_t sum = 0;
      for (TNxMultiGridCustomColumn* c : cols) {
        if (!c->Visible() || c->Line() != i) continue;
        if (c->Elastic() && elastic == nullptr) {
          elastic = c;
        } else {
          if (c->Elastic()) c->ClearElasticField();
          sum += HeldWithin(c->Width(), kMaxPlace);
        }
        if (colLines) sum += 1;
      }
      if (elastic)
        elastic->SetWidthField(HeldWithin(int64_t(RowWidth()) - sum - GapSize() - ImageCellWidth(), 3, kMaxPlace));
    }
    // Positions.
    int64_t top = 0;
    for (int i = 0; i <= maxLine; ++i) {
      int64_t x = 0;
      for (TNxMultiGridCustomColumn* c : cols) {
        if (!c->Visible() || c->Line() != i) continue;
        c->SetTop(HeldWithin(top, kMaxPixelSum));
        c->SetLeftPos(HeldWithin(x, kMaxPixelSum));
        x += HeldWithin(c->Width(), kMaxPlace) + (colLines ? 1 : 0);
      }
      top += h[static_cast<size_t>(i)];
      if (rowLines && i < maxLine && h[static_cast<size_t>(i)] > 0) top += 1;
    }
  }
  if (rowHeight < 1) rowHeight = MultiGridDefaultRowHeight();
  SetRowHeight(rowHeight);
}

// ---- geometry

int TNxMultiGrid::DefaultRowHeight() const { return MultiGridDefaultRowHeight(); }

nx_graphics::TCanvas& TNxMultiGrid::MeasureCanvas() {
  if (!fMeasureCanvas) {
    fMeasureSurface = std::make_unique<nx_graphics::TSurface>(1, 1);
    fMeasureCanvas = std::make_unique<nx_graphics::TRasterCanvas>(*fMeasureSurface);
  }
  fMeasureCanvas->Font = Font();
  return *fMeasureCanvas;
}

int TNxMultiGrid::DefaultTextHeight() {
  if (fDefaultTextHeightByFont == 0 || !(fMeasuredFont == Font())) {
    fMeasuredFont = Font();
    fDefaultTextHeightByFont = MeasureCanvas().TextHeight(u"W") + 4;
  }
  return fDefaultTextHeightByFont;
}

void TNxMultiGrid::SetRowHeight(int AValue) {
  if (AValue == FRowHeight) return;
  FRowHeight = nx_graphics::HeldWithin(AValue, MultiGridDefaultRowHeight(), nx_graphics::kMaxPixelSum);
  // A row taller than a surface keeps an image of its top part.
  FActiveRows->SetHeight(std::min(FRowHeight, nx_graphics::kMaxSurfaceSide));
  UpdateRowCount();
}

int TNxMultiGrid::RowWidth() const {
  const int client = GetParentForm(this) ? ClientWidth() : Width();
  return client - EdgeLeft - EdgeRight;
}

void TNxMultiGrid::UpdateRowCount() {
  if (!fEnableCalculateRowCount) return;
  const int available = GetParentForm(this) ? ClientHeight() : Height();
  int n = available / (HasOption(TNxMultiGridOption::goRowLines) ? FRowHeight + 1 : FRowHeight);
  if (HasOption(TNxMultiGridOption::goHeaders)) n -= 1;
  if (n == FRowCount) return;
  FRowCount = n;
  const int buffers = std::max(n, 1);
  if (FGridLink->BufferCount() != buffers) FGridLink->SetBufferCount(buffers);
  UpdateDataRowCount();
  // The rows are loaded again, which forgets the pending edit text: the typed text is
  // written into the field first.
  if (FEditMode && FGridLink->Active()) {
    try {
      UpdateText();
      if (FEditTextModified) FGridLink->UpdateRecord();
    } catch (...) {
      // A text the field refuses: the rows are loaded all the same, then the error goes on.
      LinkActive(nullptr);
      throw;
    }
  }
  LinkActive(nullptr);
}

void TNxMultiGrid::UpdateDataRowCount() {
  const int count = FGridLink->Active() && FGridLink->RecordCount() > 0 ? FGridLink->RecordCount() : 1;
  SetDataRowCount(count);
}

void TNxMultiGrid::SetDataRowCount(int AValue) {
  if (AValue == FDataRowCount && FActiveRows->Count() == AValue + 1) return;
  FDataRowCount = AValue;
  FActiveRows->SetCount(AValue + 1);
  Invalidate();
}

TRect TNxMultiGrid::RowRect(int AScreenRow) const {
  const int64_t top = int64_t(AScreenRow) * FRowHeight + (HasOption(TNxMultiGridOption::goRowLines) ? AScreenRow : 0);
  return TRect{EdgeLeft, nx_graphics::HeldWithin(top, nx_graphics::kMaxPixelSum), EdgeLeft + RowWidth(),
               nx_graphics::HeldWithin(top + FRowHeight, nx_graphics::kMaxPixelSum)};
}

TRect TNxMultiGrid::CellsRect(int AScreenRow) const {
  TRect r = RowRect(AScreenRow);
  r.Left += GapSize() + ImageCellWidth();
  return r;
}

TRect TNxMultiGrid::RowStripRect(int AScreenRow) const {
  TRect r = RowRect(AScreenRow);
  r.Left = 0;
  r.Right = GetParentForm(this) ? ClientWidth() : Width();
  return r;
}

TRect TNxMultiGrid::RowInvalidRect(int AScreenRow) const {
  TRect r = RowStripRect(AScreenRow);
  r.Top -= 1;
  r.Bottom += 1;
  return r;
}

TRect TNxMultiGrid::CellRect(TNxMultiGridCustomColumn* AColumn, int AScreenRow) {
  const TRect cells = CellsRect(AScreenRow);
  return ColumnCell(AColumn, cells.Left, cells.Top);
}

TRect TNxMultiGrid::ColumnCell(TNxMultiGridCustomColumn* AColumn, int ALeft, int ATop) {
  using nx_graphics::HeldWithin;
  const int64_t left = int64_t(ALeft) + AColumn->Left(), top = int64_t(ATop) + AColumn->Top();
  return TRect{HeldWithin(left, nx_graphics::kMaxPixelSum), HeldWithin(top, nx_graphics::kMaxPixelSum),
               HeldWithin(left + HeldWithin(AColumn->Width(), nx_graphics::kMaxPlace), nx_graphics::kMaxPixelSum),
               HeldWithin(top + HeldWithin(AColumn->Height(), nx_graphics::kMaxPlace), nx_graphics::kMaxPixelSum)};
}

int TNxMultiGrid::RowAtPoint(TPoint P) const {
  if (CellsRect(0).Contains(P.X, P.Y)) return -1;
  for (int i = 0; i < FDataRowCount; ++i)
    if (CellsRect(ScreenRow(i)).Contains(P.X, P.Y)) return i;
  return -2;
}

int TNxMultiGrid::LayoutColumnAt(TPoint P, bool AOffset, bool AHeader) {
  int row = RowAtPoint(P);
  if (row == -2) return 0;
  if (row == -1) row = FRowIndex;
  TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(row));
  if (!layout) return 0;
  const TRect cells = AHeader ? CellsRect(0) : CellsRect(ScreenRow(row));
  for (int i = 0; i < layout->GetCount(); ++i) {
    TNxMultiGridCustomColumn* c = layout->GetItem(i);
    if (!c->Visible()) continue;
    TRect r = c->GetBoundsRect();
    if (AOffset) r = nx_graphics::Rect(r.Left + cells.Left, r.Top + cells.Top, r.Right + cells.Left, r.Bottom + cells.Top);
    if (r.Contains(P.X, P.Y)) return i;
  }
  return 0;
}

int TNxMultiGrid::ColumnAtPoint(TPoint P, bool ARelative) { return LayoutColumnAt(P, ARelative, false); }

int TNxMultiGrid::HeaderColumnAt(TPoint P) { return LayoutColumnAt(P, true, true); }

int TNxMultiGrid::ColumnIndexByOrder(TPoint P, int AOrder) {
  int row = RowAtPoint(P);
  if (row == -2) return -1;
  if (row == -1) row = FRowIndex;
  TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(row));
  if (!layout) return -1;
  for (int i = 0; i < layout->GetCount(); ++i)
    if (layout->GetItem(i)->Visible() && layout->GetItem(i)->Order() == AOrder) return i;
  return -1;
}

// ---- visible line

int TNxMultiGrid::MaxLine() {
  int result = -1;
  for (int i = 0; i < fHiddenColumns->GetCount(); ++i) result = std::max(result, fHiddenColumns->GetItem(i)->Line());
  for (int i = 0; i < FColumns->GetCount(); ++i) result = std::max(result, FColumns->GetItem(i)->Line());
  return result;
}

void TNxMultiGrid::SetVisibleLine(int AValue) {
  if (AValue == fVisibleLine) return;
  fEnableCalculateRowCount = false;
  try {
    for (int i = fHiddenColumns->GetCount() - 1; i >= 0; --i) {
      TNxMultiGridCustomColumn* c = fHiddenColumns->GetItem(i);
      if (AValue == -1 || c->Line() == AValue) UnhideColumn(i)->SetParentComponent(this);
    }
    if (AValue >= 0) {
      for (int i = FColumns->GetCount() - 1; i >= 0; --i) {
        TNxMultiGridCustomColumn* c = FColumns->GetItem(i);
        if (c->Line() != AValue) {
          c->SetParentComponent(nullptr);
          HideColumn(c);
        }
      }
    }
    fVisibleLine = AValue;
  } catch (...) {
    fEnableCalculateRowCount = true;
    throw;
  }
  fEnableCalculateRowCount = true;
  UpdateRowCount();
  SyncCurrentRow();
  RebuildLayouts();
}

void TNxMultiGrid::ShowVisibleLinePopup(int X, int Y) {
  nx_widgets::TMenuItem* root = fVisibleLinePopupMenu->Items();
  root->Clear();
  auto add = [this, root](const String& ACaption, int ATag) {
    auto* item = new nx_widgets::TMenuItem(fVisibleLinePopupMenu.get());
    item->SetCaption(ACaption);
    item->SetTag(ATag);
    item->SetRadioItem(true);
    item->SetGroupIndex(1);
    item->SetChecked(fVisibleLine == ATag - 1);
    item->OnClick = [this, ATag](TObject*) { SetVisibleLine(ATag - 1); };
    root->Add(item);
  };
  const int maxLine = MaxLine();
  if (maxLine > 0)
    for (int i = 0; i <= maxLine; ++i) add(Format(SMultiGridLinePart, {i + 1}), i + 1);
  add(SMultiGridWholeLine, 0);
  if (HandleAllocated() && Showing()) {
    const TPoint p = nx_widgets::ClientToScreen(*this, TPoint{X, Y});
    fVisibleLinePopupMenu->Popup(p.X, p.Y);
  }
}

// ---- sizing

void TNxMultiGrid::ResizeColumn(TNxMultiGridCustomColumn* AColumn, int ANewWidth, bool ASameLayoutOnly) {
  if (MultiGridResizing || AColumn == nullptr) return;
  const int delta = ANewWidth - AColumn->Width();
  if (delta == 0) return;
  MultiGridResizing = true;
  struct TGuard {
    ~TGuard() { MultiGridResizing = false; }
  } guard;
  TNxMultiGridCustomColumn *last = nullptr, *elastic = nullptr, *neighbour = nullptr;
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TNxMultiGridCustomColumn* c = FColumns->GetItem(i);
    if (!c->Visible() || c->Line() != AColumn->Line() || c->Layout() != AColumn->Layout()) continue;
    last = c;
    if (c->Elastic()) elastic = c;
    if (c->Left() == AColumn->Left() + AColumn->Width() + 1) neighbour = c;
  }
  if (elastic == nullptr && delta > 0 && last) {
    int limit = Width() - nx_widgets::ScrollBarSize() - 11 - GapSize() - (RowImagesOn() ? fImages->Width() : 0);
    if (last->Left() + last->Width() > limit) return;
  }
  int mode = 0;
  if (elastic == nullptr || AColumn->Left() < elastic->Left())
    mode = 1;
  else if (AColumn == elastic && neighbour)
    mode = 2;
  else if (elastic->Left() < AColumn->Left() && neighbour)
    mode = 3;
  if (mode == 0) return;
  if (AColumn->Width() + delta < 3) return;
  if (elastic && elastic->Width() - delta < 3) return;
  if (mode == 1 && delta < 0 && elastic && elastic->Width() - delta < 3) return;
  if (mode == 2 && neighbour->Width() - delta < 3) return;
  if (mode == 3 && delta > 0 && (neighbour->Width() - delta < 3 || elastic->Width() + delta < 3)) return;
  const int oldLeft = AColumn->Left(), oldWidth = AColumn->Width(), neighbourLeft = neighbour ? neighbour->Left() : -1;
  const int line = AColumn->Line(), layout = AColumn->Layout();
  std::vector<std::pair<TNxMultiGridCustomColumn*, int>> changes;
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TNxMultiGridCustomColumn* c = FColumns->GetItem(i);
    if (!c->Visible() || c->Line() != line || (ASameLayoutOnly && c->Layout() != layout)) continue;
    if ((mode == 1 || mode == 3) && c->Left() == oldLeft && c->Width() == oldWidth)
      changes.push_back({c, c->Width() + delta});
    else if ((mode == 2 || mode == 3) && neighbour && c->Left() == neighbourLeft)
      changes.push_back({c, c->Width() - delta});
  }
  BeginLayout();
  try {
    for (auto& [c, w] : changes) c->SetWidth(w);
  } catch (...) {
    EndLayout();
    throw;
  }
  EndLayout();
}

void TNxMultiGrid::ClearMaxTextWidths() {
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TNxMultiGridCustomColumn* c = FColumns->GetItem(i);
    c->SetMaxTextWidth(c->AutoSize() ? TextWidthWithMargin(this, c->Caption()) : 0);
  }
}

void TNxMultiGrid::ApplyAutoSizeWidths() {
  if (Designing()) return;
  for (int i = 0; i < FColumns->GetCount(); ++i) {
    TNxMultiGridCustomColumn* c = FColumns->GetItem(i);
    if (c->AutoSize() && c->MaxTextWidth() > 0) c->SetWidth(c->MaxTextWidth());
  }
}

String TNxMultiGrid::ColumnWidthsToText() {
  String text;
  auto add = [&text](TNxMultiGridCustomColumn* c) {
    if (c->Elastic()) return;
    const int w = UnscaledWidth(c->Visible() ? c->Width() : c->SaveWidth());
    text += c->Name() + u"=" + Format(u"%d", {w}) + u";";
  };
  for (int i = 0; i < FColumns->GetCount(); ++i) add(FColumns->GetItem(i));
  for (int i = 0; i < fHiddenColumns->GetCount(); ++i) add(fHiddenColumns->GetItem(i));
  return text;
}

namespace {
// The widest column a settings text may ask for, in pixels.
constexpr int MultiGridMaxStoredWidth = 32767;
}  // namespace

void TNxMultiGrid::ApplyColumnWidthsText(const String& AText) {
  String rest = AText;
  while (!rest.empty()) {
    String entry = ZUDToken::GetToken(rest, u";");
    if (entry.empty()) continue;
    // The name is the first token between "=" (separators in front skipped), the width what
    // is left after it without its leading "=".
    const String name = ZUDToken::GetToken(entry, u"=");
    if (name.empty()) continue;
    const String& widthText = entry;
    for (int i = 0; i < FColumns->GetCount(); ++i) {
      TNxMultiGridCustomColumn* c = FColumns->GetItem(i);
      if (CFxString::AnsiSame(c->Name(), name)) {
        // The text comes from stored settings: a width no screen has is kept to one it has,
        // so the layout's sums stay within their numbers.
        const int width = std::clamp(StrToInt(widthText), 0, MultiGridMaxStoredWidth);
        c->SetWidth(MultiGridScaleUI() ? CFxDPIScaling::ScaleByFontHeight(width) : width);
        break;
      }
    }
  }
}

void TNxMultiGrid::RestoreFromDefaultSetting() { ApplyColumnWidthsText(fDefaultSetting); }

void TNxMultiGrid::UpdateScrollBar() {
  if (!FGridLink->Active() || !HandleAllocated()) return;
  TDataSet* ds = FGridLink->DataSet();
  int mn, mx, page, pos = fScrollPos;
  if (ds->IsSequenced()) {
    mn = 1;
    page = FRowCount;
    mx = ds->RecordCount() + FRowCount - 1;
    if (mx <= page) mx = FRowCount + 1;
    const TDataSetState st = ds->State();
    if (st == dsInactive || st == dsBrowse || st == dsEdit) pos = ds->RecNo();
  } else {
    mn = 0;
    page = 0;
    mx = 4;
    pos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
  }
  if (mn == fScrollMin && mx == fScrollMax && page == fScrollPage && pos == fScrollPos) return;
  fScrollMin = mn;
  fScrollMax = mx;
  fScrollPage = page;
  fScrollPos = pos;
  SetScrollInfo(nx_widgets::SB_VERT, mn, mx, page, pos, true);
}

// Editing, the editor and the data link's notifications: uNxMultiGrid.Edit.cpp.

// ---- unit start and end: the scrolling style hook for the grid's class

namespace {
struct TNxMultiGridUnit {
  TNxMultiGridUnit() { RegisterNCLScrollingStyleHook(&typeid(TNxMultiGrid)); }
  ~TNxMultiGridUnit() { UnregisterNCLScrollingStyleHook(&typeid(TNxMultiGrid)); }
} gNxMultiGridUnit;
}  // namespace

}  // namespace nx_nvcl

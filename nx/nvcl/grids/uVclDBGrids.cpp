// The data grid: construction, the data link, the layout, the rows and the vertical bar.
#include "nx/nvcl/grids/uVclDBGrids.h"
#include "platform/data/DBFields.h"

#include "platform/graphics/TextRender.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace nx_nvcl {

using namespace nx_widgets;

const char16_t* const STooManyColumns = u"Grid requested to display more than 256 columns";
const char16_t* const SDataSetClosedGrid = u"Cannot perform this operation on a closed dataset";
const char16_t* const SDataSetUnidirectional = u"Operation not allowed on a unidirectional dataset";
const char16_t* const SDeleteRecordQuestion = u"Delete record?";
const char16_t* const SDeleteMultipleRecordsQuestion = u"Delete all selected records?";
const char16_t* const SListIndexOutOfBounds = u"List index out of bounds (%d)";

// A kind outside the listed ones gets the same code as ikBrowse, so a caller receives a usable
// code for every int it passes.
int IndicatorCode(int AKind) {
  switch (AKind) {
    case ikBrowse: return 33;
    case ikEdit: return 34;
    case ikInsert: return 35;
    case ikSelected: return 36;
    case ikSelectedCurrent: return 37;
    default: return 33;
  }
}

// ---- TGridDataLink

bool TGridDataLink::AddMapping(const String& AFieldName) {
  // The limit is tested before anything changes, so a throw leaves the existing map and its count
  // as they were.
  if (fFieldCount >= MaxMapSize) throw EInvalidGridOperation(STooManyColumns);
  TDataSet* ds = DataSet();
  TField* field = nullptr;
  // A sparse map tolerates a name the dataset lacks: the slot is still added, holding -1, so that
  // map positions keep matching column positions.
  if (fSparseMap) {
    field = ds ? ds->FindField(AFieldName) : nullptr;
  } else if (ds) {
    field = ds->FieldByName(AFieldName);
  }
  // The capacity runs 8, 16, 32 and so on, capped at MaxMapSize. The test at the top has already
  // ensured that fFieldCount is below that cap, so the capped size still has room for this entry.
  // New slots start at -1, which means no field.
  if (fFieldCount >= static_cast<int>(fFieldMap.size())) {
    size_t grown = fFieldMap.empty() ? 8 : fFieldMap.size() * 2;
    grown = std::max(grown, static_cast<size_t>(fFieldCount) + 1);
    grown = std::min(grown, static_cast<size_t>(MaxMapSize));
    fFieldMap.resize(grown, -1);
  }
  // The map keeps the field's position in the dataset, not its pointer; GetFields turns it back
  // into a field on each call.
  fFieldMap[static_cast<size_t>(fFieldCount)] = field ? ds->Fields().IndexOf(field) : -1;
  // The field will tell the grid when it is destroyed; TNVclCustomDBGrid::Notification then
  // unbinds the columns that hold it.
  if (field) field->FreeNotification(fGrid);
  ++fFieldCount;
  return true;
}

void TGridDataLink::ClearMapping() {
  fFieldMap.clear();
  fFieldCount = 0;
}

// The result -1 covers both an index out of range and a slot without a field; GetFields and
// ValidFieldIndex treat the two alike.
int TGridDataLink::GetMappedIndex(int AIndex) const {
  return AIndex >= 0 && AIndex < fFieldCount ? fFieldMap[static_cast<size_t>(AIndex)] : -1;
}

TField* TGridDataLink::GetFields(int AIndex) const {
  const int mapped = GetMappedIndex(AIndex);
  TDataSet* ds = DataSet();
  // The position is checked against the dataset's present field count, because the list may have
  // become shorter since the map was built.
  if (mapped < 0 || !ds || mapped >= ds->FieldCount()) return nullptr;
  return ds->Fields()[mapped];
}

// Without a dataset the answer is true unless a sparse map has an empty slot. RebuildLayout reads
// it to choose between clearing all columns of an inactive grid and sorting them one by one.
bool TGridDataLink::DefaultFields() const {
  TDataSet* ds = DataSet();
  if (ds && !ds->DefaultFields()) return false;
  if (fSparseMap)
    for (int i = 0; i < fFieldCount; ++i)
      if (fFieldMap[static_cast<size_t>(i)] < 0) return false;
  return true;
}

// Undo works in two steps. With typed text pending, RecordChanged(nullptr) skips the posting,
// refreshes the grid and drops the modified flag, while the dataset's edit goes on. With nothing
// pending, the edit itself is cancelled.
void TGridDataLink::Reset() {
  if (fModified)
    RecordChanged(nullptr);
  else if (TDataSet* ds = DataSet())
    ds->Cancel();
}

void TGridDataLink::ActiveChanged() {
  fGrid->DataLinkActiveChanged(Active());
  fModified = false;
}

void TGridDataLink::DataSetChanged() {
  fGrid->LinkDataSetChanged();
  fModified = false;
}

void TGridDataLink::DataSetScrolled(Integer ADistance) { fGrid->ScrollRows(ADistance); }

void TGridDataLink::FocusControl(TField** AField) { fGrid->LinkFocusControl(AField); }

void TGridDataLink::EditingChanged() { fGrid->LinkEditingChanged(); }

void TGridDataLink::LayoutChanged() {
  fGrid->LinkLayoutChanged();
  TDataLink::LayoutChanged();
}

void TGridDataLink::RecordChanged(TField* AField) {
  // Text typed into the selected cell is posted before a change in another data field refreshes
  // the grid, or the refresh would lose it. The flag goes down first, so that a RecordChanged
  // raised by the posting does not post again. During UpdateData the posting is already under way,
  // hence the last condition.
  if (fModified && AField && AField->FieldKind() == fkData && AField != fGrid->SelectedField() && !fInUpdateData) {
    fModified = false;
    fGrid->PostEditText();
  }
  fGrid->LinkRecordChanged(AField);
  fModified = false;
}

// fInUpdateData keeps RecordChanged from posting a second time while the posted text changes
// fields. Both flags are dropped on the failing path too, so text that raised an error is not
// taken as still pending.
void TGridDataLink::UpdateData() {
  fInUpdateData = true;
  try {
    if (fModified) fGrid->PostEditText();
  } catch (...) {
    fInUpdateData = false;
    fModified = false;
    throw;
  }
  fInUpdateData = false;
  fModified = false;
}

// ---- construction

TNVclCustomDBGrid::TNVclCustomDBGrid(TComponent* AOwner) : TNVclCustomGrid(AOwner) {
  TNVclCustomGrid::SetDefaultDrawing(false);
  SetDesignOptionsBoost(GridOpt(goColSizing));
  SetVirtualView(true);
  SetScrollBars(TGridScrollBars::ssHorizontal);
  // The base setter is called by name, since this class's own SetOptions takes the data grid's
  // option set and is used once the parts below exist.
  TNVclCustomGrid::SetOptions(GridOpts(goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
                                       goColMoving, goEditing, goTabs, goFixedRowClick, goFixedHotTrack));
  fColumns.reset(CreateColumns());
  SetRowCount(2);
  SetColCount(2);
  fDataLink.reset(CreateGridDataLink());
  SetColor(nx_graphics::clWindow);
  fTitleFont = Font();
  SetSaveCellExtents(false);
  fUserChange = true;
  fBookmarks = std::make_unique<TBookmarkList>(this);
  // This has to come last: a changed layout option leads through LayoutChanged to RebuildLayout,
  // which uses both the columns and the data link.
  SetOptions(DefaultDBGridOptions);
}

TNVclCustomDBGrid::~TNVclCustomDBGrid() {
  // The flag goes up before the parts are taken down, so that Notification and RebuildLayout
  // return early instead of working on columns that are going. The link lets go of its source
  // while the columns still exist, as detaching calls back into the grid.
  fDestroying = true;
  fDataLink->SetDataSource(nullptr);
  fColumns.reset();
  fBookmarks.reset();
}

void TNVclCustomDBGrid::BeforeDestruction() {
  // Set ahead of the base call, so that notices and layout requests raised by the base's own
  // teardown are already ignored.
  fDestroying = true;
  TNVclCustomGrid::BeforeDestruction();
}

TDBGridColumns* TNVclCustomDBGrid::CreateColumns() { return new TDBGridColumns(this); }

TGridDataLink* TNVclCustomDBGrid::CreateGridDataLink() { return new TGridDataLink(this); }

// ---- properties

void TNVclCustomDBGrid::SetDataSource(TDataSource* AValue) {
  if (AValue == DataSource()) return;
  // Bookmarks belong to the records of the old source, so they go before the link is switched. The
  // destruction notice moves along with the source: withdrawn from the old one, asked of the new
  // one.
  fBookmarks->Clear();
  if (DataSource()) DataSource()->RemoveFreeNotification(this);
  fDataLink->SetDataSource(AValue);
  if (AValue) AValue->FreeNotification(this);
}

void TNVclCustomDBGrid::SetOptions(TDBGridOptions AValue) {
  // Row selection wins over editing: a set with dgRowSelect and dgEditing is stored with dgEditing
  // removed, so Options() may return less than was given.
  if (AValue & DBGridOpt(dgRowSelect)) AValue &= ~DBGridOpts(dgEditing, dgAlwaysShowEditor);
  const TDBGridOptions old = fOptions;
  fOptions = AValue;
  // The base options are built from zero, so a base option without its counterpart here is
  // switched off. For example, dgTitles with dgRowSelect gives goRowSelect alone, as dgTitles has
  // no base option and acts through the title row count in RebuildLayout.
  TGridOptions base = 0;
  if (AValue & DBGridOpt(dgColLines)) base |= GridOpts(goFixedVertLine, goVertLine);
  if (AValue & DBGridOpt(dgRowLines)) base |= GridOpts(goFixedHorzLine, goHorzLine);
  if (AValue & DBGridOpt(dgColumnResize)) base |= GridOpts(goColSizing, goColMoving);
  if (AValue & DBGridOpt(dgTabs)) base |= GridOpt(goTabs);
  if (AValue & DBGridOpt(dgRowSelect)) base |= GridOpt(goRowSelect);
  if (AValue & DBGridOpt(dgEditing)) base |= GridOpt(goEditing);
  if (AValue & DBGridOpt(dgAlwaysShowEditor)) base |= GridOpt(goAlwaysShowEditor);
  if (AValue & DBGridOpt(dgTitleClick)) base |= GridOpt(goFixedRowClick);
  if (AValue & DBGridOpt(dgTitleHotTrack)) base |= GridOpt(goFixedHotTrack);
  TNVclCustomGrid::SetOptions(base);
  // The selected rows are forgotten when multiple selection is switched off. The list is tested
  // because the constructor's first call could otherwise meet it unbuilt.
  if ((old & DBGridOpt(dgMultiSelect)) && !(AValue & DBGridOpt(dgMultiSelect)) && fBookmarks) fBookmarks->Clear();
  const TDBGridOptions layoutOptions = DBGridOpts(dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColLines,
                                                  dgRowLines, dgRowSelect, dgAlwaysShowSelection);
  // The exclusive-or leaves the options that changed. A change of dgTabs or dgMultiSelect alone
  // therefore costs no layout, while a change of dgTitles or dgIndicator rebuilds the rows and
  // columns.
  if (((old ^ AValue) & layoutOptions) && fColumns) LayoutChanged();
}

void TNVclCustomDBGrid::SetReadOnly(bool AValue) {
  if (fReadOnly == AValue) return;
  fReadOnly = AValue;
  LayoutChanged();
}

void TNVclCustomDBGrid::SetTitleFont(const TFont& AValue) {
  fTitleFont = AValue;
  // While the grid changes the title font itself, or is being loaded, the font is stored without
  // further work; Loaded runs a layout at the end.
  if (fSelfChangingTitleFont || IsLoading()) return;
  for (int i = 0; i < fColumns->Count(); ++i) fColumns->Items(i)->Title().RefreshDefaultFont();
  if (HasDBOption(dgTitles)) LayoutChanged();
}

void TNVclCustomDBGrid::SetVerticalRowPadding(int AValue) {
  // The padding has a floor of 3: a request for 1 is stored as 3, and a grid already at 3 then
  // returns without a new layout.
  AValue = std::max(3, AValue);
  if (AValue == fVerticalRowPadding) return;
  fVerticalRowPadding = AValue;
  LayoutChanged();
}

TField* TNVclCustomDBGrid::SelectedField() const {
  const int index = SelectedIndex();
  if (index < 0 || index >= fColumns->Count()) return nullptr;
  return fColumns->Items(index)->Field();
}

void TNVclCustomDBGrid::SetSelectedField(TField* AValue) {
  if (!AValue) return;
  // Column indexes become grid columns by adding fIndicatorOffset: with the indicator shown,
  // column 0 sits in grid column 1. A field that no column shows leaves the selection where it is.
  for (int i = 0; i < fColumns->Count(); ++i)
    if (fColumns->Items(i)->Field() == AValue) MoveToColumn(i + fIndicatorOffset, 0);
}

void TNVclCustomDBGrid::SetSelectedIndex(int AValue) {
  // The sum is formed in 64 bits, so that an index near the top of the int range cannot overflow
  // before it is held within bounds.
  MoveToColumn(nx_graphics::HeldWithinPlane(int64_t{AValue} + fIndicatorOffset), 0);
}

bool TNVclCustomDBGrid::ValidFieldIndex(int AFieldIndex) const { return fDataLink->GetMappedIndex(AFieldIndex) >= 0; }

namespace {

// The form a pop-up editor's grid floats in: the grid's dock site. It belongs to the grid that
// popped it up and goes with the grid it holds.
class TDBGridPopupForm : public nx_widgets::TForm {
 public:
  explicit TDBGridPopupForm(TComponent* AOwner) : nx_widgets::TForm(AOwner) { SetDockSite(true); }
};

}  // namespace

void TNVclCustomDBGrid::ShowPopupEditor(TColumn* AColumn, int AX, int AY) {
  // A column that is missing, or whose field is no dataset field, ends the call quietly. INT32_MIN
  // for AX or AY means that no coordinate was given, and the current cell's corner is used for it.
  auto* field = AColumn ? dynamic_cast<TDataSetField*>(AColumn->Field()) : nullptr;
  TDataSet* nested = field ? field->NestedDataSet() : nullptr;
  if (!nested) return;
  // A grid popped up earlier for the same nested dataset is brought forward instead of making a
  // second one. The popped-up grids are owned by this grid, so they are found among its
  // components.
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* shown = dynamic_cast<TNVclCustomDBGrid*>(Components(i));
    if (!shown || !shown->DataSource() || shown->DataSource()->DataSet() != nested) continue;
    auto* host = dynamic_cast<TDBGridPopupForm*>(shown->Parent());
    if (host) host->Show();
    if (!shown->CanFocus()) continue;
    shown->SetFocus();
    if (host) host->ShowForm();  // its form comes to the front, active, with the grid focused
    return;
  }
  // A pending edit in the nested dataset is settled before another grid binds to it.
  nested->CheckBrowseMode();
  // The form first: the grid it holds goes before it when this grid frees what it owns.
  auto* form = new TDBGridPopupForm(this);
  TNVclCustomDBGrid* grid = nullptr;
  try {
    grid = NewGridOfOwnClass(this);
    // The new grid owns its data source, so freeing the grid frees the source as well.
    auto* source = new TDataSource(grid);
    source->SetDataSet(nested);
    grid->SetDataSource(source);
    grid->Columns().SetState(Columns().State());
    if (grid->Columns().Count() > 0) grid->Columns().Items(0)->SetExpanded(true);
    const TRect cell = CellRect(Col(), Row());
    TPoint at = nx_widgets::ClientToScreen(*this, TPoint{cell.Left, cell.Top});
    if (AX != INT32_MIN) at.X = AX;
    if (AY != INT32_MIN) at.Y = AY;
    form->SetBounds(at.X, at.Y, Width(), Height());
    grid->SetDragKind(nx_widgets::TDragKind::dkDock);
    grid->ManualDock(form);
    grid->SetAlign(TAlign::alClient);
    grid->SetColor(Color());
    grid->SetCursor(Cursor());
    grid->SetEnabled(Enabled());
    grid->SetFixedColor(FixedColor());
    grid->SetFont(Font());
    grid->SetImeMode(ImeMode());
    grid->SetImeName(ImeName());
    grid->SetOptions(Options());
    grid->SetTitleFont(TitleFont());
    // The nearest pop-up menu counts: the search starts at this grid and climbs through its
    // parents until one has a menu.
    for (TControl* c = this; c; c = c->Parent())
      if (c->PopupMenu()) {
        grid->SetPopupMenu(c->PopupMenu());
        break;
      }
    const TRect screen = nx_widgets::Application().MonitorFromPoint(at).Bounds;
    // The form is fitted to the columns if they are narrow. On a monitor 1920 wide, columns ending
    // at 300 give a client width of 300 plus the form's border; columns ending at 960 or beyond,
    // or a right edge of 0, give a quarter of the monitor, 480.
    const int right = grid->CellRect(grid->ColCount() - 1, 0).Right;
    if (right > 0 && right < screen.Width() / 2)
      form->SetWidth(right + form->Width() - form->ClientWidth());
    else
      form->SetWidth(screen.Width() / 4);
    form->SetHeight(screen.Height() / 4);
    form->Show();
  } catch (...) {
    // A failure halfway leaves nothing behind. The order is the one FreePopupGrids keeps: the grid
    // before the form that holds it.
    TObject::Free(grid);
    TObject::Free(form);
    throw;
  }
}

void TNVclCustomDBGrid::FreePopupGrids() {
  // The components are collected before the freeing starts, because each one freed leaves the
  // owner's list and would shift the indexes of a running loop.
  std::vector<TComponent*> grids, forms;
  for (int i = 0; i < ComponentCount(); ++i) {
    if (dynamic_cast<TNVclCustomDBGrid*>(Components(i))) grids.push_back(Components(i));
    if (dynamic_cast<TDBGridPopupForm*>(Components(i))) forms.push_back(Components(i));
  }
  // Grids first, then their forms (a form frees what still sits in it).
  for (TComponent* c : grids) TObject::Free(c);
  for (TComponent* c : forms) TObject::Free(c);
}

// ---- layout control

void TNVclCustomDBGrid::BeginLayout() {
  // Each level takes an update lock of its own, but the columns are locked just once, by the
  // outermost level. Each call must be matched by one EndLayout, CancelLayout or DeferLayout.
  BeginUpdate();
  if (fLayoutLock == 0) fColumns->BeginUpdate();
  ++fLayoutLock;
}

void TNVclCustomDBGrid::EndLayout() {
  if (fLayoutLock <= 0) return;
  // The release runs on the normal and the failing path alike. The columns are unlocked while
  // fLayoutLock is still 1, so that a LayoutChanged raised by them is refused. The count drops
  // before EndUpdate, which posts a waiting layout only when it finds fLayoutLock at 0.
  auto release = [this] {
    if (fLayoutLock == 1) fColumns->EndUpdate();
    --fLayoutLock;
    EndUpdate();
  };
  try {
    // Only the outermost level rebuilds, and it does so with the lock still held: a LayoutChanged
    // called from within RebuildLayout fails in TryBeginLayout and cannot recurse.
    if (fLayoutLock == 1) RebuildLayout();
  } catch (...) {
    release();
    throw;
  }
  release();
}

void TNVclCustomDBGrid::CancelLayout() {
  // Gives back one level taken by BeginLayout without rebuilding anything; DeferLayout uses it
  // after leaving the work to a message.
  if (fLayoutLock <= 0) return;
  if (fLayoutLock == 1) fColumns->EndUpdate();
  --fLayoutLock;
  EndUpdate();
}

void TNVclCustomDBGrid::EndUpdate() {
  if (fUpdateLock > 0) --fUpdateLock;
  // fDeferWaiting is set in WndProc when a deferred layout arrived under a lock. The last unlock
  // posts the message again, once, so the layout runs on a later turn of the message loop and not
  // inside the caller's update.
  if (fUpdateLock == 0 && fDeferWaiting && fLayoutLock == 0) {
    fDeferWaiting = false;
    if (HandleAllocated() && !DeferredLayoutQueued()) {
      Application().PostMessage(Handle(), NXM_DEFERLAYOUT);
      ++fDeferPosts;
    }
  }
}

bool TNVclCustomDBGrid::TryBeginLayout() {
  // A request made under a lock is refused, not remembered: inside a layout the outermost
  // EndLayout rebuilds anyway. On success the caller holds a level and has to give it back.
  if (fUpdateLock != 0 || fLayoutLock != 0) return false;
  BeginLayout();
  return true;
}

bool TNVclCustomDBGrid::DeferredLayoutQueued() {
  if (!HandleAllocated()) return false;
  TWindowMsg msg;
  // PM_NOREMOVE leaves the message in the queue; the question is merely whether one is there, so
  // that no second one is added.
  return Application().PeekMessage(msg, Handle(), NXM_DEFERLAYOUT, NXM_DEFERLAYOUT, PM_NOREMOVE);
}

void TNVclCustomDBGrid::DeferLayout() {
  // Ends a BeginLayout like EndLayout does, but leaves the rebuild to a posted message. Without a
  // window there is no queue to post to, and the lock is simply released.
  if (HandleAllocated() && !DeferredLayoutQueued()) {
    Application().PostMessage(Handle(), NXM_DEFERLAYOUT);
    ++fDeferPosts;
  }
  CancelLayout();
}

void TNVclCustomDBGrid::LayoutChanged() {
  if (TryBeginLayout()) EndLayout();
}

// ---- the layout rebuild

void TNVclCustomDBGrid::RebuildLayout() {
  // While loading, the columns are incomplete; Loaded asks for the layout again once the flag is
  // off.
  if (IsLoading() || fDestroying) return;
  // Deferred layouts still queued are taken out, since this rebuild does their work.
  if (HandleAllocated()) {
    TWindowMsg msg;
    while (Application().PeekMessage(msg, Handle(), NXM_DEFERLAYOUT, NXM_DEFERLAYOUT, PM_REMOVE)) {
    }
  }
  // A stored column after a column the grid made: the grid's own columns go.
  bool seenDefault = false, mixed = false;
  // The order decides: a default column followed by a stored one counts as mixed, a stored one
  // followed by a default one does not.
  for (int i = 0; i < fColumns->Count(); ++i) {
    if (!fColumns->Items(i)->Stored())
      seenDefault = true;
    else if (seenDefault)
      mixed = true;
  }
  if (mixed)
    for (int i = fColumns->Count() - 1; i >= 0; --i)
      if (!fColumns->Items(i)->Stored()) fColumns->Delete(i);

  // The indicator offset is set ahead of everything that turns column indexes into grid columns,
  // and the field map is emptied so that an inactive link leaves it without entries.
  fIndicatorOffset = HasDBOption(dgIndicator) ? 1 : 0;
  fDataLink->ClearMapping();
  if (fDataLink->Active()) BuildFieldMap();

  if (fColumns->State() == TDBGridColumnsState::csCustomized) {
    // Customized columns stay, with their order and field names; just the binding to a field
    // object is dropped, along with its destruction notice.
    for (int i = 0; i < fColumns->Count(); ++i) {
      TColumn* c = fColumns->Items(i);
      if (c->fField) c->fField->RemoveFreeNotification(this);
      c->fField = nullptr;
    }
  } else {
    if (!fDataLink->Active() && fDataLink->DefaultFields()) {
      fColumns->Clear();
    } else {
      // Default columns follow the field map, so those whose field is not in it go first. The loop
      // runs backwards because Delete shifts the columns behind the deleted one.
      for (int i = fColumns->Count() - 1; i >= 0; --i) {
        TField* f = fColumns->Items(i)->fField;
        bool mapped = false;
        for (int k = 0; f && k < fDataLink->FieldCount() && !mapped; ++k) mapped = fDataLink->GetFields(k) == f;
        if (!mapped) fColumns->Delete(i);
      }
    }
    const int count = fDataLink->FieldCount();
    // The columns are brought into map order one position at a time. With columns A, B, C and the
    // map C, A, B, step 0 finds C at 2 and moves it to 0, after which A and B already fit. A field
    // without a column gets a new one, moved to its place. With no fields and no columns the loop
    // runs once and makes a single unbound column.
    for (int i = 0; i < count || (i == 0 && count == 0 && fColumns->Count() == 0); ++i) {
      TField* field = fDataLink->GetFields(i);
      TColumn* column = nullptr;
      if (field) {
        // The search starts at i because the positions before it are settled already.
        for (int k = i; k < fColumns->Count() && !column; ++k)
          if (fColumns->Items(k)->fField == field) column = fColumns->Items(k);
        if (!column) {
          column = fColumns->AddDefaultColumn();
          column->SetField(field);
        }
      } else {
        column = fColumns->AddDefaultColumn();
      }
      const int at = column->Index();
      if (at != i) fColumns->Move(at, std::min(i, fColumns->Count() - 1));
      if (count == 0) break;
    }
  }

  fVisibleColumns.clear();
  for (int i = 0; i < fColumns->Count(); ++i)
    if (fColumns->Items(i)->Showing()) fVisibleColumns.push_back(fColumns->Items(i));

  // The column count comes before the fixed columns and before ApplyColumnAttributes, which stops
  // at ColCount.
  SetColCount(fColumns->Count() + fIndicatorOffset);
  SetFixedCols(GetFixedColumnCount());
  fTitleOffset = HasDBOption(dgTitles) ? 1 : 0;
  // An object view shows a title row for each level of the showing columns.
  TDataSet* dataSet = fDataLink->DataSet();
  // Depth counts from 0, so a showing column at depth 2 asks for three title rows. UpdateRowCount
  // reads fTitleOffset and therefore has to follow.
  if (fTitleOffset && dataSet && dataSet->ObjectView())
    for (TColumn* c : fVisibleColumns) fTitleOffset = std::max(fTitleOffset, c->Depth() + 1);
  UpdateRowCount();

  nx_graphics::TFontEngine& engine = nx_graphics::TFontEngine::Pinned();
  // The padding is stored as given; the layout takes it within its pixel bound.
  const int padding = GridPixelBound(fVerticalRowPadding);
  // With a line height of 16 and a padding of 3, a data row takes 19 pixels plus the line width
  // when row lines are shown; a title row below takes 16 + 3 + 1 = 20.
  int rowHeight = engine.LineHeight(Font()) + padding;
  if (HasDBOption(dgRowLines)) rowHeight = GridPixelSum(Int64(rowHeight) + LayoutLineWidth());
  SetDefaultRowHeight(rowHeight);
  SetDefaultRowHeight(std::max(rowHeight, GetMinRowHeight()));
  if (HasDBOption(dgTitles)) {
    // Each title level is as high as the title fonts of the columns at its depth need.
    std::vector<int> level(fTitleOffset + 1, 0);
    for (int i = 0; i < fColumns->Count(); ++i) {
      TColumn* c = fColumns->Items(i);
      const int depth = c->Depth();
      if (depth >= static_cast<int>(level.size())) continue;
      int h = engine.LineHeight(c->Title().Font()) + padding + 1;
      if (c->Expandable()) h = std::max(h, nx_widgets::ScrollBarSize());
      level[depth] = std::max(level[depth], h);
    }
    // Level 0 is still 0 when no column lies at that depth; the grid's own title font then sets
    // its height.
    if (level[0] == 0) level[0] = engine.LineHeight(fTitleFont) + padding + 1;
    level[0] = std::max(level[0], GetMinTitleRowHeight());
    for (int r = 0; r < fTitleOffset && r < RowCount(); ++r) SetRowHeights(r, level[r]);
  }
  ApplyColumnAttributes();
  SyncActiveRow();
  Invalidate();
}

void TNVclCustomDBGrid::BuildFieldMap() {
  TDataSet* ds = fDataLink->DataSet();
  // For customized columns the map gets one slot per column, in column order, with -1 where the
  // dataset has no such field. Otherwise the map lists the dataset's visible fields, and
  // RebuildLayout makes the columns follow it.
  if (fColumns->State() == TDBGridColumnsState::csCustomized) {
    fDataLink->SetSparseMap(true);
    for (int i = 0; i < fColumns->Count(); ++i) fDataLink->AddMapping(fColumns->Items(i)->FieldName());
  } else {
    fDataLink->SetSparseMap(false);
    if (ds)
      for (TField* f : ds->Fields())
        if (f->Visible()) fDataLink->AddMapping(f->FullName());
  }
}

bool TNVclCustomDBGrid::IsFieldReadOnly(TField* AField) const {
  if (!AField) return true;
  if (AField->ReadOnly()) return true;
  // A lookup field stores nothing itself: choosing a value writes the key field, so the key
  // decides. A key that cannot be found makes the field read-only.
  if (AField->Lookup()) {
    TDataSet* ds = AField->DataSet();
    TField* key = ds ? ds->FindField(AField->KeyFields) : nullptr;
    return !key || key->ReadOnly();
  }
  return false;
}

void TNVclCustomDBGrid::ApplyColumnAttributes() {
  for (int i = 0; i < fColumns->Count(); ++i) {
    TColumn* c = fColumns->Items(i);
    const int raw = i + fIndicatorOffset;
    if (raw >= ColCount()) break;
    // With an inactive link the field is null, so no column is a tab stop; the widths are still
    // applied.
    TField* f = fDataLink->Active() ? c->Field() : nullptr;
    SetTabStops(raw, c->Showing() && !c->ReadOnly() && f && !f->Calculated() && !IsFieldReadOnly(f));
    SetColWidths(raw, c->Width());
  }
  if (HasDBOption(dgIndicator)) SetColWidths(0, fIndicatorWidth);
}

// ---- rows

int TNVclCustomDBGrid::RowPixels() const {
  // The distance from the top of one data row to the top of the next, which ScrollRows multiplies
  // by the number of rows moved.
  return GridPixelSum(Int64(GridPixelBound(DefaultRowHeight())) + (HasDBOption(dgRowLines) ? LayoutLineWidth() : 0));
}

void TNVclCustomDBGrid::UpdateRowCount() {
  const int old = RowCount();
  // The grid needs at least one row below the titles before the title rows can become fixed rows.
  if (RowCount() <= fTitleOffset) SetRowCount(fTitleOffset + 1);
  if (FixedRows() != fTitleOffset) {
    // New fixed rows put the grid back to its first cell; the current column stays (an object
    // opened or closed in the titles changes their rows under the user).
    const int col = Col();
    SetFixedRows(fTitleOffset);
    if (col != Col() && col < ColCount()) MoveCurrentCell(col, Row(), true, true);
  }
  if (fDataLink->Active() && fDataLink->RecordCount() > 0 && HandleAllocated()) {
    // The row count is raised for a moment so that VisibleRowCount tells how many rows the window
    // can hold, not how many the grid has now. If 12 data rows fit, the link buffers up to 12
    // records; when all 12 are filled, one title row brings the final count to 13.
    SetRowCount(1000);
    fDataLink->SetBufferCount(std::max(1, VisibleRowCount()));
    SetRowCount(fDataLink->RecordCount() + fTitleOffset);
    if (HasDBOption(dgRowSelect)) SetTopRow(FixedRows());
    SyncActiveRow();
  } else {
    // An inactive or empty dataset, or a grid without a window, still keeps one blank data row.
    SetRowCount(fTitleOffset + 1);
  }
  if (RowCount() != old) Invalidate();
}

void TNVclCustomDBGrid::SyncActiveRow() {
  if (!fDataLink->Active() || !HandleAllocated() || IsLoading()) return;
  // ActiveRecord counts from 0 within the link's buffer: record 4 under one title row is grid row
  // 5. A row at or beyond RowCount is skipped, so callers update the row count first.
  const int row = fDataLink->ActiveRecord() + fTitleOffset;
  if (row != Row() && row < RowCount()) {
    if (!HasDBOption(dgAlwaysShowEditor)) HideInplaceEditor();
    MoveCurrentCell(Col(), row, false, false);
    if (InplaceEditor()) InplaceEditor()->InvalidateEditor();
  }
  // The open editor is reloaded just when the field's text differs from the text it was loaded
  // with, so that an unchanged value does not disturb it.
  if (!SuppressEditorRefresh()) {
    TField* f = SelectedField();
    if (f && InplaceEditor() && f->Text() != fEditText) ReloadEditor();
  }
}

bool TNVclCustomDBGrid::RowSelected(int ADataRow) {
  if (!fDataLink->Active()) return false;
  // The link is pointed at the asked row for the length of the test and put back on both paths.
  // Left on the other row, the link would hand later readers the values of the wrong record.
  const int old = fDataLink->ActiveRecord();
  fDataLink->SetActiveRecord(ADataRow);
  bool result = false;
  try {
    result = ActiveRowSelected();
  } catch (...) {
    fDataLink->SetActiveRecord(old);
    throw;
  }
  fDataLink->SetActiveRecord(old);
  return result;
}

void TNVclCustomDBGrid::ScrollRows(int ADistance) {
  if (!HandleAllocated()) return;
  const int lastRaw = ColCount() - 1;
  auto rowRect = [&](int ARow) {
    TRect r = CellRangeRect(0, ARow, lastRaw, ARow);
    r.Right = std::min(r.Right, ClientWidth());
    return r;
  };
  // The old row's rectangle and, below, fSelRow are taken before SyncActiveRow moves the current
  // cell, as both are needed afterwards to repaint the row that was left.
  TRect oldRect = rowRect(Row());
  if (fDataLink->ActiveRecord() >= RowCount() - fTitleOffset) UpdateRowCount();
  UpdateVertScrollBar();
  int oldSelRow = fSelRow;
  SyncActiveRow();
  const TRect newRect = rowRect(Row());
  if (ADistance != 0) {
    HideInplaceEditor();
    try {
      // After a jump farther than the window shows, no painted row can be reused, so everything is
      // painted anew.
      if (std::abs(ADistance) > VisibleRowCount()) {
        Invalidate();
      } else {
        // The painted rows move; what was the current row moves with them and is painted
        // again where it landed, with the uncovered rows.
        TGridDrawInfo d;
        CalcDrawInfo(d);
        const TRect area{0, d.Vert.FixedBoundary, ClientWidth(), d.Vert.GridExtent};
        // A positive distance moves the picture up. With a distance of 2, 20 pixels a row, one
        // title row and 11 rows in all, the shift is -40 and rows 9 and 10 are repainted; with -2
        // the shift is 40 and rows 1 and 2 are.
        const int dy = -ADistance * RowPixels();
        ScrollRect(0, dy, area, area);
        // The rows that came in: what moved into their place lay beyond the last row.
        if (ADistance > 0)
          InvalidateRows(std::max(fTitleOffset, RowCount() - ADistance), RowCount() - 1);
        else
          InvalidateRows(fTitleOffset, std::min(RowCount(), fTitleOffset - ADistance) - 1);
        oldRect.Top += dy;
        oldRect.Bottom += dy;
        oldSelRow -= ADistance;
        if (HasDBOption(dgIndicator)) {
          if (oldSelRow >= fTitleOffset && oldSelRow < RowCount()) InvalidateCellAt(0, oldSelRow);
          InvalidateCellAt(0, Row());
        }
      }
    } catch (...) {
      if (HasDBOption(dgAlwaysShowEditor)) ShowInplaceEditor();
      throw;
    }
    // The editor was hidden for the scroll; with dgAlwaysShowEditor it comes back here, and
    // likewise on the failing path.
    if (HasDBOption(dgAlwaysShowEditor)) ShowInplaceEditor();
  }
  InvalidateRect(oldRect);
  InvalidateRect(newRect);
  if (fUpdateLock == 0) Update();
}

// ---- the vertical bar

void TNVclCustomDBGrid::UpdateVertScrollBar() {
  if (!fDataLink->Active()) {
    fOldScrollBarVisible = false;
    if (HandleAllocated() && HasScrollBar(SB_VERT)) SetScrollBarsShown(HasScrollBar(SB_HORZ), false);
    return;
  }
  if (!HandleAllocated()) return;
  TDataSet* ds = fDataLink->DataSet();
  bool show;
  if (ds->IsSequenced()) {
    const int count = ds->RecordCount();
    const int visible = VisibleRowCount();
    show = visible < count;
    const TDataSetState s = ds->State();
    const int page = visible;
    const int pos = (s == dsInactive || s == dsBrowse || s == dsEdit) ? ds->RecNo() : ScrollPos(SB_VERT);
    if (show != HasScrollBar(SB_VERT)) SetScrollBarsShown(HasScrollBar(SB_HORZ), show);
    // Windows limits the thumb to the maximum minus the page plus 1. With 100 records and a page
    // of 10 the maximum is 109, so the thumb reaches 100, the last record number. In states other
    // than inactive, browse and edit, such as an insert, the thumb keeps its position.
    if (show) SetScrollInfo(SB_VERT, 1, count + page - 1, page, pos, true);
  } else {
    show = true;
    // A dataset without record numbers gets a bar of five positions: 0 at the first record, 4 at
    // the last, 2 anywhere between. VertScroll reads a dragged thumb on the same scale.
    const int pos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
    if (!HasScrollBar(SB_VERT)) SetScrollBarsShown(HasScrollBar(SB_HORZ), true);
    SetScrollInfo(SB_VERT, 0, 4, 0, pos, true);
  }
  fOldScrollBarVisible = show;
}

void TNVclCustomDBGrid::VertScroll(Word ACode, int APos) {
  if (!TakeFocus() || !fDataLink->Active()) return;
  TDataSet* ds = fDataLink->DataSet();
  const int visible = VisibleRowCount();
  switch (ACode) {
    // The line steps scroll the window, not just the current row. From record 3 of a 10-record
    // buffer, line up moves by -4, to the record above the first buffered one, and line down by 7,
    // to the one below the last.
    case SB_LINEUP: ds->MoveBy(-fDataLink->ActiveRecord() - 1); break;
    case SB_LINEDOWN: ds->MoveBy(fDataLink->RecordCount() - fDataLink->ActiveRecord()); break;
    case SB_PAGEUP: ds->MoveBy(-visible); break;
    case SB_PAGEDOWN: ds->MoveBy(visible); break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    case SB_THUMBPOSITION: {
      const UInt64 now = Application().Now();
      const UInt64 gap = 2 * Application().DoubleClickTime();
      // After a thumb move on an unsequenced dataset, further thumb positions are ignored until
      // twice the double-click time has passed. The sequenced branch returns without setting the
      // stamp.
      if (fHasScrolled && now - fLastScrollTime < gap) return;
      if (ds->IsSequenced()) {
        if (APos <= 1)
          ds->First();
        else if (APos < ds->RecordCount())
          ds->SetRecNo(APos);
        else
          ds->Last();
        return;
      }
      // The time is taken after the move, on success and on failure, so a slow dataset does not
      // use up the waiting time by its own work.
      auto stamp = [this] {
        fLastScrollTime = Application().Now();
        fHasScrolled = true;
      };
      try {
        switch (APos) {
          case 0: ds->First(); break;
          // Positions 1 and 3 are read against where the thumb stood. Position 1 reached from the
          // top (0) means a page down, but from the middle (2) a page up; position 3 mirrors this
          // at the end.
          case 1: ds->MoveBy(ds->Bof() ? visible : -visible); break;
          case 2:
            if (ds->Bof())
              ds->MoveBy(visible);
            else if (ds->Eof())
              ds->MoveBy(-visible);
            break;
          case 3: ds->MoveBy(ds->Eof() ? -visible : visible); break;
          case 4: ds->Last(); break;
          default: break;
        }
      } catch (...) {
        stamp();
        throw;
      }
      stamp();
      break;
    }
    default: break;
  }
}

// ---- data link notifications

void TNVclCustomDBGrid::DataLinkActiveChanged(bool AValue) {
  // The popped-up grids show nested datasets of this one, so they go before the layout reacts to
  // the change.
  FreePopupGrids();
  try {
    if (!AValue) HideInplaceEditor();
    fBookmarks->SetLinkActive(AValue);
    LayoutChanged();
  } catch (...) {
    // The bar is brought in line with the link even if the layout failed, before the error goes
    // on.
    UpdateVertScrollBar();
    throw;
  }
  UpdateVertScrollBar();
  if (AValue && HasDBOption(dgAlwaysShowEditor)) ShowInplaceEditor();
}

void TNVclCustomDBGrid::LinkDataSetChanged() {
  if (!HandleAllocated()) return;
  // The row count comes first, since SyncActiveRow skips a row that the grid does not have yet.
  UpdateRowCount();
  UpdateVertScrollBar();
  SyncActiveRow();
  if (InplaceEditor()) InplaceEditor()->InvalidateEditor();
  Invalidate();
}

void TNVclCustomDBGrid::LinkLayoutChanged() {
  // The old value is kept and put back, not simply cleared, so a nested call does not end the
  // outer one's mark.
  const bool old = fLayoutFromDataset;
  fLayoutFromDataset = true;
  try {
    LayoutChanged();
  } catch (...) {
    fLayoutFromDataset = old;
    throw;
  }
  fLayoutFromDataset = old;
}

void TNVclCustomDBGrid::LinkEditingChanged() {
  if (HasDBOption(dgIndicator)) InvalidateCellAt(0, fSelRow);
}

void TNVclCustomDBGrid::LinkFocusControl(TField** AField) {
  // The caller's pointer is set to null once the grid shows the field and has the focus, which
  // marks the request as met. If either fails, the pointer stays for another control to answer.
  if (!AField || !*AField) return;
  SetSelectedField(*AField);
  if (SelectedField() == *AField && TakeFocus()) {
    *AField = nullptr;
    ShowInplaceEditor();
  }
}

void TNVclCustomDBGrid::InvalidateTitles() {
  if (!HandleAllocated() || !HasDBOption(dgTitles)) return;
  TGridDrawInfo d;
  CalcDrawInfo(d);
  InvalidateRect(TRect{0, 0, ClientWidth(), d.Vert.FixedBoundary});
}

// ---- window and component life

void TNVclCustomDBGrid::SetParent(nx_widgets::TWinControl* AParent) {
  // The first parent triggers a layout; later moves to another parent do not, as fPlaced stays
  // set.
  const bool first = AParent && !fPlaced;
  TNVclCustomGrid::SetParent(AParent);
  if (!first) return;
  fPlaced = true;
  LayoutChanged();
}

void TNVclCustomDBGrid::CreateWnd() {
  // The update lock holds back layouts and the row count in Resize while the window is being made.
  // The rows and the bar are worked out once afterwards, when the handle they depend on exists.
  BeginUpdate();
  try {
    TNVclCustomGrid::CreateWnd();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  UpdateRowCount();
  SyncActiveRow();
  UpdateVertScrollBar();
}

void TNVclCustomDBGrid::Resize() {
  TNVclCustomGrid::Resize();
  if (fUpdateLock == 0) UpdateRowCount();
  InvalidateTitles();
}

void TNVclCustomDBGrid::TopLeftChanged() {
  InvalidateTitles();
  TNVclCustomGrid::TopLeftChanged();
}

void TNVclCustomDBGrid::Loaded() {
  TNVclCustomGrid::Loaded();
  // Layout requests were ignored during loading, so the column count and then the whole layout are
  // caught up here, after the base has ended the loading state.
  if (fColumns->Count() > 0) SetColCount(fColumns->Count());
  LayoutChanged();
}

void TNVclCustomDBGrid::Notification(TComponent* AComponent, TOperation AOperation) {
  TNVclCustomGrid::Notification(AComponent, AOperation);
  // A grid being destroyed takes no further notice, since its columns and bookmarks may already be
  // gone.
  if (AOperation != TOperation::opRemove || fDestroying) return;
  if (fColumns)
    for (int i = 0; i < fColumns->Count(); ++i)
      if (fColumns->Items(i)->fPopupMenu == AComponent) fColumns->Items(i)->fPopupMenu = nullptr;
  if (AComponent == DataSource()) {
    SetDataSource(nullptr);
    return;
  }
  // A field that goes tells the grid from its base destructor, when it is no field any more:
  // the columns bound to it are found by the component alone.
  if (fColumns) {
    bool bound = false;
    for (int i = 0; i < fColumns->Count(); ++i) bound = bound || fColumns->Items(i)->fField == AComponent;
    if (!bound) return;
    BeginLayout();
    for (int i = 0; i < fColumns->Count(); ++i) {
      TColumn* c = fColumns->Items(i);
      if (c->fField == AComponent) {
        c->fField = nullptr;
        // A default column takes its name from its field, so the name goes too; a stored column
        // keeps it and can be bound again by name.
        if (!c->Stored()) c->fFieldName.clear();
      }
    }
    TDataSet* ds = fDataLink->DataSet();
    // A rebuild reads the dataset's fields, so it runs at once only if the dataset is staying and
    // its controls are enabled. Otherwise it is left to a message. Either branch gives back the
    // BeginLayout above.
    if (ds && !ds->Destroying() && !ds->ControlsDisabled())
      EndLayout();
    else
      DeferLayout();
  }
}

// ---- form streaming and scaling

void TNVclCustomDBGrid::DefineProperties(TFiler& AFiler) {
  TNVclCustomGrid::DefineProperties(AFiler);
  // The same flag tells the filer whether there is anything to write, so columns the grid made for
  // itself stay out of the form.
  const bool customised = fColumns->State() == TDBGridColumnsState::csCustomized;
  AFiler.DefineBinaryProperty(
      u"Columns", [this](TStream& AStream) { fColumns->LoadFromStream(AStream); },
      [this, customised](TStream& AStream) {
        if (customised)
          fColumns->SaveToStream(AStream);
        else
          TDBGridColumns(nullptr).SaveToStream(AStream);
      },
      customised);
}

void TNVclCustomDBGrid::ChangeScale(int AM, int AD) {
  if (AD == 0 || AM == AD) return;
  // The product is formed in 64 bits and the quotient is cut to a whole number: from 96 to 144, a
  // value of 20 becomes 30.
  auto scaled = [AM, AD](int AValue) { return static_cast<int>(static_cast<Int64>(AValue) * AM / AD); };
  // Taken before the base call changes it; the loading case below compares the stored column
  // widths with it.
  const int oldDefaultWidth = DefaultColWidth();
  fIndicatorWidth = scaled(fIndicatorWidth);
  // A column without a width of its own takes it from its field's display width, in
  // characters of the font, which is the screen's already: the grid base's scaled widths
  // must neither give it one nor change the field's.
  std::vector<TColumn*> widthOfField;
  std::vector<std::pair<TField*, int>> displayWidths;
  for (int i = 0; i < fColumns->Count(); ++i)
    if (TColumn* c = fColumns->Items(i); !(c->fAssignedValues & cvWidth)) {
      widthOfField.push_back(c);
      if (TField* field = c->Field(); field && !c->Stored()) displayWidths.emplace_back(field, field->DisplayWidth());
    }
  TNVclCustomGrid::ChangeScale(AM, AD);
  // The display widths are put back first, then the cvWidth marks that the base's scaling set are
  // removed, so these columns go on following their fields.
  for (const auto& [field, width] : displayWidths) field->SetDisplayWidth(width);
  for (TColumn* c : widthOfField) c->fAssignedValues = static_cast<TColumnValues>(c->fAssignedValues & ~cvWidth);
  for (int i = 0; i < fColumns->Count(); ++i) {
    TColumn* c = fColumns->Items(i);
    if ((c->fAssignedValues & cvFont) && !c->IsFontScaled()) c->fFont.Height = scaled(c->fFont.Height);
    if ((c->fAssignedValues & cvTitleFont) && !c->Title().IsFontScaled())
      c->Title().fFont.Height = scaled(c->Title().fFont.Height);
    if (IsLoading() && (c->fAssignedValues & cvWidth) && c->fWidth != oldDefaultWidth) c->fWidth = scaled(c->fWidth);
  }
  const TFont& font = Font();
  if (fTitleFont.Name != font.Name || fTitleFont.Height != font.Height || fTitleFont.Style != font.Style ||
      fTitleFont.Color != font.Color)
    fTitleFont.Height = scaled(fTitleFont.Height);  // the field itself: no change handling
  // Called directly and not through LayoutChanged, so it runs even under a lock; while loading it
  // returns at once.
  RebuildLayout();
}

void TNVclCustomDBGrid::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case NXM_DEFERLAYOUT:
      // Run now unless locked again; then wait for the next turn (the lock stays its owner's).
      if (TryBeginLayout()) {
        EndLayout();
      } else {
        // Posting again at once would keep the queue busy while the lock is held: the
        // layout waits for the end of the update instead.
        fDeferWaiting = true;
      }
      return;
    case WM_VSCROLL:
      // The position arrives in the upper 16 bits of the word parameter and is read as signed.
      // SB_ENDSCROLL is dropped, as it carries no movement.
      if (AMessage.WParamLo() != SB_ENDSCROLL) VertScroll(AMessage.WParamLo(), static_cast<int16_t>(AMessage.WParamHi()));
      return;
    case WM_MOUSEWHEEL: {
      const int delta = static_cast<int16_t>(AMessage.WParamHi());
      // Each wheel message moves by one record whatever the size of its delta: towards the user
      // goes to the next record, away from the user to the previous one.
      if (!WheelTakenByHandler(AMessage) && fDataLink->Active() && delta != 0)
        fDataLink->DataSet()->MoveBy(delta < 0 ? 1 : -1);
      AMessage.Result = 1;
      return;
    }
    case WM_CONTEXTMENU: {
      // A column's own pop-up menu opens over its data and title cells, in place of the
      // grid's; elsewhere (and from the keyboard) the grid's own handling.
      if (AMessage.LParam != -1) {
        const TPoint origin = nx_widgets::ClientToScreen(*this, TPoint{0, 0});
        const TPoint at{static_cast<int16_t>(AMessage.LParam & 0xFFFF), static_cast<int16_t>((AMessage.LParam >> 16) & 0xFFFF)};
        const TGridCoord cell = MouseCoord(at.X - origin.X, at.Y - origin.Y);
        // The indicator column gives -1 here and so has no column menu.
        const int dataCol = cell.X - fIndicatorOffset;
        nx_widgets::TPopupMenu* menu = cell.X >= 0 && cell.Y >= 0 && dataCol >= 0 && dataCol < fColumns->Count()
                                           ? fColumns->Items(dataCol)->PopupMenu()
                                           : nullptr;
        if (menu && menu->AutoPopup()) {
          Perform(WM_CANCELMODE);
          menu->SetPopupComponent(this);
          menu->Popup(at.X, at.Y);
          AMessage.Result = 1;
          return;
        }
      }
      break;
    }
    case CM_FONTCHANGED:
      // The columns without a font of their own take the new one, and the rows are measured
      // again in it.
      TNVclCustomGrid::WndProc(AMessage);
      // The base has taken the new font by now, so the columns refresh to it. The lock gathers
      // their changes into one rebuild at EndLayout.
      BeginLayout();
      for (int i = 0; i < fColumns->Count(); ++i) fColumns->Items(i)->RefreshDefaultFont();
      EndLayout();
      return;
    case CM_BIDIMODECHANGED:
      TNVclCustomGrid::WndProc(AMessage);
      // The forms of the grids popped up read in the same direction.
      for (int i = 0; i < ComponentCount(); ++i)
        if (auto* popped = dynamic_cast<TNVclCustomDBGrid*>(Components(i)); popped && popped->Parent())
          popped->Parent()->SetBiDiMode(BiDiMode());
      return;
    default: break;
  }
  TNVclCustomGrid::WndProc(AMessage);
}

}  // namespace nx_nvcl

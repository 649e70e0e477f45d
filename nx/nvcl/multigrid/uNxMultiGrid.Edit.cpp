// Editing in the multi-line grid: which column is edited, when the in-place editor shows, how
// typed text reaches the field, and how the grid follows the dataset through its data link.
#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "platform/text/Collation.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

using namespace nx_widgets;

namespace {

// Sets a flag for the lifetime of the guard.
class TNxMultiGridEditFlag {
 public:
  // Puts back the former value rather than false, so a nested guard leaves the flag set until the
  // outer one ends. The flag is held by reference and must outlive the guard.
  explicit TNxMultiGridEditFlag(bool& AFlag) : fFlag(AFlag), fOld(AFlag) { fFlag = true; }
  ~TNxMultiGridEditFlag() { fFlag = fOld; }
  // A copied guard would restore the flag a second time, possibly while another guard still needs
  // it set.
  TNxMultiGridEditFlag(const TNxMultiGridEditFlag&) = delete;
  TNxMultiGridEditFlag& operator=(const TNxMultiGridEditFlag&) = delete;

 private:
  bool& fFlag;
  bool fOld;
};

// Tabbing and the search for a start column stop only at such columns, so a column squeezed to
// width 0 is passed over like a hidden one.
bool MultiGridEditableColumn(TNxMultiGridCustomColumn* AColumn) {
  return AColumn->Visible() && !AColumn->ReadOnly() && AColumn->Width() > 0;
}

}  // namespace

// ---- editing state

bool TNxMultiGrid::IsGridFocused() const { return Focused() || (fInplaceEdit && fInplaceEdit->Focused()); }

// One writable column is enough. With no columns the comparison is 0 < 0, so an empty grid cannot
// be modified.
bool TNxMultiGrid::CanModifyRecords() {
  if (!FGridLink->Active() || FReadOnly || Designing()) return false;
  if (!FGridLink->DataSet()->CanModify()) return false;
  int readOnly = 0;
  for (int i = 0; i < FColumns->GetCount(); ++i)
    if (FColumns->GetItem(i)->ReadOnly()) ++readOnly;
  return readOnly < FColumns->GetCount();
}

bool TNxMultiGrid::CanEditShow() { return FLayouts && HasOption(TNxMultiGridOption::goAllowEdit) && CanModifyRecords(); }

// Switching off always works; switching on is only a request that CanEditShow may decline, so
// FEditMode can still be false after SetEditMode(true).
void TNxMultiGrid::SetEditMode(bool AValue) {
  if (AValue == FEditMode) return;
  if (!AValue) {
    HideEdit();
    return;
  }
  if (CanEditShow()) ShowEditor();
}

void TNxMultiGrid::ShowEditor() {
  InvalidateRow(ScreenRow(FRowIndex));
  // Must be set before UpdateEditor, which returns at once outside edit mode.
  FEditMode = true;
  UpdateEditor();
}

// HideEditor first copies the editor's text into FEditText, then EndColumnEdit passes it on. The
// other way round, the last typed text would not yet be marked as modified and would not be
// written.
void TNxMultiGrid::HideEdit() {
  FEditMode = false;
  HideEditor();
  EndColumnEdit(true);
}

void TNxMultiGrid::HideEditor() {
  if (!fInplaceEdit) return;
  // The editor is hidden even when taking over its text fails, so it does not stay on the screen
  // over a grid that has left edit mode.
  try {
    UpdateText();
  } catch (...) {
    fInplaceEdit->Hide();
    throw;
  }
  fInplaceEdit->Hide();
}

// Places the one in-place editor over the selected column, creating it on first use and reusing it
// afterwards. It does nothing outside edit mode, so callers may run it after any change of row or
// column.
void TNxMultiGrid::UpdateEditor() {
  if (!FEditMode) return;
  TNxMultiGridEditFlag updating(fInPlaceEditUpdating);
  if (FInplaceRow < 0) FInplaceRow = FRowIndex;
  const TRect r = CellsRect(ScreenRow(FInplaceRow));
  FSelectedColumn = SelectedColumn();
  TNxMultiGridCustomColumn* c = FSelectedColumn;
  if (!c) return;
  // A read-only column only hides the editor; edit mode stays on, so moving to a writable column
  // shows it again.
  if (c->ReadOnly()) {
    if (fInplaceEdit) fInplaceEdit->Hide();
    return;
  }
  if (!fInplaceEdit) {
    fInplaceEdit = new TNxInplaceEdit(this);
    fInplaceEdit->SetGrid(this);
    fInplaceEdit->SetParent(this);
  }
  // Hidden first so that no button from the previous column remains; AfterSetInplaceEdit shows it
  // again if the edit style needs one.
  if (fInplaceEdit->Button()) fInplaceEdit->Button()->SetVisible(false);
  c->AfterSetInplaceEdit(fInplaceEdit);
  // The editor covers the cell, never more than the grid's client area.
  const TRect cell = ColumnCell(c, r.Left, r.Top);
  // Taken in 64 bits so that the subtraction cannot overflow. A cell 500 wide in a client area of
  // 300 gets an editor 300 wide.
  const int64_t width = std::min<int64_t>(int64_t(cell.Right) - cell.Left, ClientWidth()),
                height = std::min<int64_t>(int64_t(cell.Bottom) - cell.Top, ClientHeight());
  fInplaceEdit->Move(TRect{cell.Left, cell.Top, nx_graphics::HeldWithin(cell.Left + width, nx_graphics::kMaxPixelSum),
                           nx_graphics::HeldWithin(cell.Top + height, nx_graphics::kMaxPixelSum)});
  FCanEditModify = fInplaceEdit->MaxLength() != -1;
  if (IsGridFocused()) fInplaceEdit->SelectAll();
}

void TNxMultiGrid::ResetEditor() {
  // A click during editing chooses the column itself, so the editor is left alone until it has
  // done so.
  if (FClicking && FEditMode) return;
  // False keeps FLastSelectedColumn, from which SelectedColumn finds the same column again on the
  // new row.
  EndColumnEdit(false);
  FInplaceCol = -1;
  FInplaceRow = -1;
  UpdateEditor();
}

// Ends work on the current column: passes on modified text, closes an open popup and forgets the
// selection. AClearLast tells whether the next SelectedColumn starts from FInplaceCol (true) or
// looks for the place of the last column (false).
void TNxMultiGrid::EndColumnEdit(bool AClearLast) {
  // Done while FSelectedColumn is still set, because UpdateData writes to the selected column;
  // clearing it first could send the text to another one.
  if (FEditTextModified && !Destroying() && FGridLink->Active()) FGridLink->UpdateRecord();
  if (FLastSelectedColumn) {
    try {
      FLastSelectedColumn->CloseUp();
      if (fInplaceEdit && fInplaceEdit->IsPopupVisible()) fInplaceEdit->CloseUpPopup(true);
    } catch (...) {
      // A failure while closing a popup is swallowed, and the column is forgotten so that it is
      // not tried again. Errors from UpdateRecord above are not caught here.
      FLastSelectedColumn = nullptr;
    }
  }
  if (AClearLast) FLastSelectedColumn = nullptr;
  FSelectedColumn = nullptr;
  InvalidateRow(ScreenRow(FRowIndex));
}

// Gives the cached column or works it out, and then changes FInplaceRow, FInplaceCol,
// FSelectedColumn and, if empty, FLastSelectedColumn. Callers that want a certain column therefore
// set FInplaceCol and call EndColumnEdit(true) first. The result is null when the row has no
// layout or the index lies outside it.
TNxMultiGridCustomColumn* TNxMultiGrid::SelectedColumn() {
  if (FInplaceRow < 0) FInplaceRow = FRowIndex;
  if (FSelectedColumn) return FSelectedColumn;
  TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FInplaceRow));
  const int count = layout ? layout->GetCount() : 0;
  int wrap = 0;
  if (FLastSelectedColumn) {
    TNxMultiGridCustomColumn* last = FLastSelectedColumn;
    const TRect cells = CellsRect(ScreenRow(FInplaceRow));
    const TPoint p{cells.Left + last->Left(), cells.Top + last->Top()};
    FInplaceCol = ColumnIndexByOrder(p, last->Order());
    // Another row may use another layout, so the column found at the old place counts only if it
    // shows the same field; otherwise the column lying at that point is taken.
    if (FInplaceCol < 0 || FInplaceCol >= count || layout->GetItem(FInplaceCol)->FieldName() != last->FieldName())
      FInplaceCol = -1;
    if (FInplaceCol == -1) FInplaceCol = ColumnAtPoint(p, true);
    if (FInplaceCol < 1 || FInplaceCol >= count) {
      FInplaceCol = FindEditableColumn(true, 0, wrap);
    } else {
      // Prefers an editable column at or after the place, then one before it. If the place is 3 of
      // five columns and 3 and 4 are read-only, the forward search wraps and the backward one
      // gives 2 when that is editable.
      const int e = FindEditableColumn(true, FInplaceCol, wrap);
      if (e >= 1 && e < count && wrap == 0)
        FInplaceCol = e;
      else
        FInplaceCol = FindEditableColumn(false, FInplaceCol, wrap);
    }
  } else if (FWrapFlag == 0) {
    if (FInplaceCol < 1 || FInplaceCol >= count) FInplaceCol = FindEditableColumn(true, 0, wrap);
  } else {
    // A row entered backwards is searched from its last column, one entered forwards from its
    // first. If nothing is editable, FInplaceCol stays as it was.
    const int start = FWrapFlag < 0 ? count - 1 : 0;
    const int e = FindEditableColumn(FWrapFlag >= 0, start, wrap);
    if (wrap == 0) FInplaceCol = e;
  }
  FSelectedColumn = layout && FInplaceCol >= 0 && FInplaceCol < count ? layout->GetItem(FInplaceCol) : nullptr;
  if (!FLastSelectedColumn) FLastSelectedColumn = FSelectedColumn;
  return FSelectedColumn;
}

// OnCellChange is called before the old column's edit ends, so its handler runs while typed text
// may still be pending. TabMove calls it after the move instead.
void TNxMultiGrid::SetSelectedColumn(TNxMultiGridCustomColumn* AValue) {
  TNxMultiGridCustomColumn* old = SelectedColumn();
  if (AValue == old) return;
  if (OnCellChange) OnCellChange(old, AValue);
  // Pending text belongs to the old column, so it is passed on before the index and the selection
  // change.
  EndColumnEdit(true);
  TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FInplaceRow < 0 ? FRowIndex : FInplaceRow));
  if (layout && AValue) {
    const int index = layout->IndexOf(AValue);
    if (index >= 0) FInplaceCol = index;
  }
  FSelectedColumn = AValue;
  FLastSelectedColumn = AValue;
  UpdateEditor();
}

// Returns the index of the nearest editable column from AStart on, AStart included. A result of 0
// is a hit only if AWrap is 0; when the end is reached, AWrap is 1 or -1 for the direction. A
// start of -1 or of the column count is allowed, and TabMove relies on that. Without a row or a
// layout both values are 0.
int TNxMultiGrid::FindEditableColumn(bool AForward, int AStart, int& AWrap) {
  AWrap = 0;
  if (FInplaceRow == -1) return 0;
  TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FInplaceRow));
  if (!layout) return 0;
  if (AForward) {
    for (int i = std::max(AStart, 0); i < layout->GetCount(); ++i)
      if (MultiGridEditableColumn(layout->GetItem(i))) return i;
    AWrap = 1;
  } else {
    for (int i = std::min(AStart, layout->GetCount() - 1); i >= 0; --i)
      if (MultiGridEditableColumn(layout->GetItem(i))) return i;
    AWrap = -1;
  }
  return 0;
}

void TNxMultiGrid::SetFirstColumn() {
  if (FInplaceRow < 0) FInplaceRow = FRowIndex;
  int wrap = 0;
  int first = FindEditableColumn(true, 0, wrap);
  if (OnSelectFirstColumn && FInplaceRow >= 0) {
    TNxMultiGridCustomColumn* named = nullptr;
    OnSelectFirstColumn(this, named);
    TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FInplaceRow));
    if (named && layout) {
      const int index = layout->IndexOf(named);
      // The handler's column is accepted only if it is in this row's layout, visible and writable;
      // otherwise the first editable one stays.
      if (index >= 0 && named->Visible() && !named->ReadOnly()) first = index;
    }
  }
  // Set before EndColumnEdit(true), which clears both remembered columns, so that UpdateEditor
  // then selects by this index.
  FInplaceCol = first;
  EndColumnEdit(true);
  UpdateEditor();
}

// Moves to the next or previous editable column, and on to the neighbouring record when the row
// has no more. OnCellChange comes at the end, and only if the column really differs.
void TNxMultiGrid::TabMove(bool AForward) {
  TNxMultiGridCustomColumn* old = SelectedColumn();
  EndColumnEdit(true);
  // The result goes straight into FWrapFlag, so the notifications raised by MoveBy know from which
  // side the new row is entered.
  FInplaceCol = FindEditableColumn(AForward, FInplaceCol + (AForward ? 1 : -1), FWrapFlag);
  if (FWrapFlag != 0) {
    // Copied because DataSetChanged runs its own search with FWrapFlag and may reset it to 0
    // during the move.
    const int wrap = FWrapFlag;
    MoveBy(wrap, false);
    SyncSelection();
    // The next record starts on its first editable column, the previous one on its last.
    FInplaceRow = FRowIndex;
    int ignored = 0;
    TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FInplaceRow));
    const int last = layout ? layout->GetCount() - 1 : 0;
    // For a record being inserted, the column chosen during the notifications is kept.
    if (FGridLink->DataSet() == nullptr || FGridLink->DataSet()->State() != dsInsert)
      FInplaceCol = wrap > 0 ? FindEditableColumn(true, 0, ignored) : FindEditableColumn(false, last, ignored);
    EndColumnEdit(true);
  }
  // Must be cleared before UpdateEditor, or SelectedColumn would go on treating the row as just
  // entered by wrapping.
  FWrapFlag = 0;
  UpdateEditor();
  TNxMultiGridCustomColumn* now = SelectedColumn();
  if (now != old && OnCellChange) OnCellChange(old, now);
}

// True when Tab should go to the next control: the grid is at its first or last record, no record
// can be added, and no editable column is left in that direction. The search uses its own wrap
// variable, so asking does not disturb FWrapFlag.
bool TNxMultiGrid::TabLeavesGrid(TShiftState AShift) {
  if (!FGridLink->Active()) return false;
  TDataSet* ds = FGridLink->DataSet();
  const bool shift = (AShift & ssShift) != 0;
  // The end of the dataset counts also for a sequenced one: a record appended there is
  // numbered past the record count until it is posted.
  const bool first = ds->Bof() || (ds->IsSequenced() && ds->RecNo() == 1);
  const bool last = ds->Eof() || (ds->IsSequenced() && ds->RecNo() == ds->RecordCount());
  // An inserted record that is still untouched also counts as the end, so Tab leaves it instead of
  // adding one empty record after another.
  const bool cannotAppend = !HasOption(TNxMultiGridOption::goAllowAppend) ||
                            (ds->State() == dsInsert && !ds->Modified() && !FGridLink->IsModified());
  if ((first && shift) || (last && !shift && cannotAppend)) {
    int wrap = 0;
    FindEditableColumn(!shift, FInplaceCol + (shift ? -1 : 1), wrap);
    return wrap != 0;
  }
  return false;
}

// ---- the editor's text

String TNxMultiGrid::InplaceEditText() const { return fInplaceEdit ? fInplaceEdit->Text() : String(); }

void TNxMultiGrid::SetInplaceEditText(const String& AValue) {
  if (fInplaceEdit) fInplaceEdit->SetText(AValue);
}

String TNxMultiGrid::GetEditText() {
  // While editing is suspended the typed text is returned, since the field does not have it yet.
  if (FEditTextModified && FSuspendedEditMode) return FEditText;
  if (!FGridLink->Active()) return String();
  TNxMultiGridCustomColumn* c = SelectedColumn();
  if (!c) return String();
  c->RefreshColumnText();
  return c->Text();
}

void TNxMultiGrid::SetEditText(TNxMultiGridCustomColumn* AColumn, const String& AText) {
  (void)AColumn;
  // Unchanged text does not set the modified flag, and without that flag neither EndColumnEdit nor
  // UpdateData writes anything.
  if (AText == FEditText) return;
  FEditText = AText;
  FEditTextModified = true;
}

// Copies the text only as far as FEditText; it reaches the field in UpdateData, so a caller that
// needs the field up to date runs both in this order.
void TNxMultiGrid::UpdateText() {
  TNxMultiGridCustomColumn* c = SelectedColumn();
  if (c && fInplaceEdit) SetEditText(c, fInplaceEdit->Text());
}

void TNxMultiGrid::UpdateData() {
  TNxMultiGridCustomColumn* c = SelectedColumn();
  if (c && FEditTextModified) {
    try {
      const TDataSetState state = FGridLink->DataSource()->State();
      // The text is written only while the record is being edited or inserted; in any other state
      // it is dropped, as the flag is cleared below.
      if ((state == dsEdit || state == dsInsert) && FGridLink->Edit()) {
        c->SetTextValue(FEditText);
        if (!Destroying()) RepaintCurrentRow();
      }
    } catch (...) {
      // Cleared on failure too, so a refused text is not written again, with the same message,
      // when the column edit ends.
      FEditTextModified = false;
      throw;
    }
  }
  FEditTextModified = false;
}

// More than a question: when all checks pass, it puts the dataset into edit state and marks the
// link as modified. The checks come first so that a column that cannot be changed does not open an
// edit.
bool TNxMultiGrid::CanEditModify() {
  if (FReadOnly || !FGridLink->Active() || FGridLink->ReadOnly()) return false;
  TNxMultiGridCustomColumn* c = SelectedColumn();
  if (!c || c->ReadOnly()) return false;
  TField* field = c->Field();
  if (!field || field->ReadOnly() || field->FieldKind() != fkData || !field->DataSet() || !field->DataSet()->CanModify())
    return false;
  // Of the blobs, only wide memos can be typed into directly; other types need an OnSetText
  // handler to turn the text into their content.
  if (field->IsBlob() && field->DataType() != ftWideMemo && !field->OnSetText) return false;
  FGridLink->Edit();
  const bool editing = FGridLink->Editing();
  if (editing) FGridLink->Modified();
  return editing;
}

// In a lookup column a key is taken only if the text it would give still begins some pick list
// item, ignoring case. With "Praha" in the list and "aha" selected in the editor, "a" gives "Pra"
// and passes, while "o" gives "Pro" and is refused.
bool TNxMultiGrid::CanEditAcceptKey(WideChar AKey) {
  TNxMultiGridCustomColumn* c = SelectedColumn();
  if (!c || !c->IsValidChar(AKey)) return false;
  if (c->Kind() != TNxGridColumtKind::ckLookup || !fInplaceEdit) return true;
  const String text = fInplaceEdit->Text();
  const int start = fInplaceEdit->SelStart();
  const int end = start + fInplaceEdit->SelLength();
  // The key replaces the whole text, or starts an empty one, so it is not compared with the list.
  if (start == 0 && end == static_cast<int>(text.size())) return true;
  const String candidate = (start == 0 && end == 0 ? text : text.substr(0, static_cast<size_t>(start))) + String(1, AKey);
  TStrings* items = c->PickList();
  for (Integer i = 0; i < items->GetCount(); ++i) {
    const String item = items->Get(i);
    if (item.size() >= candidate.size() && AnsiSameText(StringView(item).substr(0, candidate.size()), candidate)) return true;
  }
  return false;
}

// Runs the column's user action with the typed text already in the field, then shows the result in
// the editor. Each way out must call ExitProc once to match EnterProc.
void TNxMultiGrid::EditButtonClick() {
  if (!fProfiler)
    if (auto profilers = TryGetExtension<INxProfilerACe>(RootAppContext())) fProfiler = profilers->GetCPNTProfiler();
  // The local reference makes sure that the profiler which got EnterProc also gets ExitProc.
  const TIntfPtr<INxProfiler> profiler = fProfiler;
  if (profiler) profiler->EnterProc(Name(), u"EditButtonClick", nullptr);
  try {
    TNxMultiGridCustomColumn* c = SelectedColumn();
    bool allowed = CanEditModify();
    // The handler receives the grid's answer and may change it either way. CanEditModify has run
    // by then, so the dataset may already be in edit state.
    if (c && c->OnAllowUserAction) c->OnAllowUserAction(c, allowed);
    if (allowed && c) {
      // Without these two calls the action would work with the old field value, and UpdateEditor
      // would then overwrite the typed text.
      UpdateText();
      UpdateData();
      c->UserAction();
      UpdateEditor();
    }
  } catch (const EAbort&) {
    if (profiler) profiler->ExitProc(Name(), u"EditButtonClick", nullptr);
    throw;
  } catch (const Exception& e) {
    if (profiler) profiler->ExitProc(Name(), u"EditButtonClick", nullptr);
    ShowMessageBoxOk(u"Chyba", e.Message(), mdExclamation, GetParentForm(this), true, 0);
    return;
  } catch (...) {
    if (profiler) profiler->ExitProc(Name(), u"EditButtonClick", nullptr);
    throw;
  }
  if (profiler) profiler->ExitProc(Name(), u"EditButtonClick", nullptr);
}

void TNxMultiGrid::AcceptRollPopup() {
  TNxMultiGridCustomColumn* c = SelectedColumn();
  if (fInplaceEdit && fInplaceEdit->EditStyle() == TNxEditStyle::esEllipsis && c && c->IsRollColumn())
    fInplaceEdit->CloseUpPopup(true);
}

// An inserted record that nobody touched is cancelled so that no empty record is left behind;
// otherwise the pending text is passed to the record.
void TNxMultiGrid::FinalizeColumns() {
  if (!FGridLink->Active()) return;
  TDataSet* ds = FGridLink->DataSet();
  if (ds->State() == dsInsert && !ds->Modified() && !FGridLink->IsModified())
    ds->Cancel();
  else
    FGridLink->UpdateRecord();
}

// ---- the data link's notifications

void TNxMultiGrid::SetRowIndex(int ARow) {
  InvalidateRow(ScreenRow(FRowIndex));
  if (FActiveRows->Exists(FRowIndex)) FActiveRows->Rows(FRowIndex)->SetDirty(true);
  // Set before ResetEditor, which clears the edited row and then takes it from FRowIndex.
  FRowIndex = ARow;
  ResetEditor();
  // Needed even after ResetEditor, which returns early during a click and leaves the old row in
  // place.
  FInplaceRow = ARow;
  if (HasOption(TNxMultiGridOption::goHeaders)) InvalidateRow(0);
  InvalidateRow(ScreenRow(FRowIndex));
}

void TNxMultiGrid::SyncCurrentRow() {
  if (!FGridLink->Active()) return;
  SetRowIndex(FGridLink->ActiveRecord());
  if (FWrapFlag == 0) {
    ResetEditor();
  } else {
    // After a backward wrap the search starts at the last column, after a forward one at the
    // first; DataSetChanged or TabMove then looks for an editable one from there.
    if (FWrapFlag < 0) {
      TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FRowIndex));
      FInplaceCol = layout ? layout->GetCount() - 1 : 0;
    } else {
      FInplaceCol = 0;
    }
    if (FSelectedColumn) EndColumnEdit(false);
  }
  UpdateScrollBar();
}

void TNxMultiGrid::LinkActive(TObject* Sender) {
  (void)Sender;
  const bool active = FGridLink->Active();
  FBookmarks->SetLinkActive(active);
  int r = 0;
  if (active) {
    r = FGridLink->ActiveRecord();
    // Text typed before the link opened belongs to other data and must not be written to the new
    // record.
    FEditTextModified = false;
    fOldRecordCount = FGridLink->DataSet()->RecordCount();
  } else {
    SetEditMode(false);
    fOldRecordCount = 0;
  }
  UpdateDataRowCount();
  // Rows loaded earlier are dropped before SetRowIndex, which looks at the row's layout and would
  // otherwise find old data.
  FActiveRows->Clear();
  SetRowIndex(r);
  UpdateScrollBar();
  // Comes after the row is set, because showing the editor needs a valid current row.
  if (active) SetEditMode(HasOption(TNxMultiGridOption::goAlwaysShowEditor));
  RepaintGrid();
}

void TNxMultiGrid::DataSetChanged(TObject* Sender) {
  (void)Sender;
  UpdateDataRowCount();
  // Only the current row changed when the edit of the record ended and the same record is
  // still the current one; anything else loads the rows again.
  if (FRecordChanged && FGridLink->Active() && FGridLink->ActiveRecord() == FRowIndex) {
    if (FActiveRows->Exists(FRowIndex)) FActiveRows->Rows(FRowIndex)->SetDirty(true);
    InvalidateRow(ScreenRow(FRowIndex));
    if (FEditMode && fInplaceEdit) fInplaceEdit->UpdateFromColumn();
  } else {
    FActiveRows->Clear();
    RepaintGrid();
  }
  // The mark from EditingChanged holds for one change only; the next one loads the rows again
  // unless another edit has ended.
  FRecordChanged = false;
  SyncCurrentRow();
  bool wrapped = false;
  if (FWrapFlag > 0) {
    // The search writes its result to FWrapFlag: 0 when a column is found, 1 when not. It is never
    // negative here, so the backward branch below does not run as well.
    FInplaceCol = FindEditableColumn(true, FInplaceCol, FWrapFlag);
    wrapped = true;
  }
  if (FWrapFlag < 0) {
    TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FRowIndex));
    FInplaceCol = FindEditableColumn(false, layout ? layout->GetCount() - 1 : 0, FWrapFlag);
    wrapped = true;
  }
  if (wrapped) EndColumnEdit(true);
  UpdateEditor();
  if (FGridLink->Active()) fOldRecordCount = FGridLink->DataSet()->RecordCount();
}

void TNxMultiGrid::DataSetScrolled(Integer ADistance) {
  if (ADistance != 0) {
    // Loaded rows are shifted instead of cleared, so those still in view need not be read again. A
    // distance of 0 means only the current row moved.
    FActiveRows->Scroll(ADistance);
    Invalidate();
  }
  UpdateDataRowCount();
  SyncCurrentRow();
}

void TNxMultiGrid::EditingChanged(TObject* Sender) {
  (void)Sender;
  const bool editing = FGridLink->Editing();
  if (editing && IsGridFocused()) SetEditMode(true);
  if (!editing && !HasOption(TNxMultiGridOption::goAlwaysShowEditor)) SetEditMode(false);
  bool cleared = false;
  // FInserting still holds the state from the previous notice. After an insert the rows may have
  // shifted, so all of them are loaded again.
  if (FInserting) {
    FActiveRows->Clear();
    RepaintGrid();
    cleared = true;
  }
  TDataSet* ds = FGridLink->DataSet();
  FInserting = ds && ds->State() == dsInsert;
  const int count = ds && FGridLink->Active() ? ds->RecordCount() : 0;
  // Tells DataSetChanged that redrawing the current row is enough. If the count went from 10 to
  // 11, or the rows were just cleared, the whole grid must be loaded again.
  FRecordChanged = !editing && !cleared && count == fOldRecordCount;
  // FocusControl may have shown all lines to reach a field; the single visible line returns when
  // the edit ends.
  if (!editing && fHideLinesAfterEdit >= 0) {
    SetVisibleLine(fHideLinesAfterEdit);
    fHideLinesAfterEdit = -1;
  }
}

// Gives -1 when the field has no visible, writable column in the current row's layout, unlike
// FindEditableColumn, where 0 is ambiguous.
int TNxMultiGrid::FindFieldColumn(TField* AField) {
  TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FRowIndex));
  if (!layout) return -1;
  for (int i = 0; i < layout->GetCount(); ++i) {
    TNxMultiGridCustomColumn* c = layout->GetItem(i);
    if (c->Visible() && !c->ReadOnly() && c->Field() == AField) return i;
  }
  return -1;
}

// Moves the editor to the column of the wanted field. The caller's pointer is cleared only on
// success; if the field is not found, it stays set.
void TNxMultiGrid::FocusControl(TField** AField) {
  if (!AField || !*AField || !FEditMode) return;
  int found = FindFieldColumn(*AField);
  if (found < 0) {
    FWrapFlag = 0;
    // The field may be on a line that is not shown, so all lines are shown and the search is
    // repeated. The former line is remembered for EditingChanged to restore.
    if (fVisibleLine >= 0) {
      fHideLinesAfterEdit = fVisibleLine;
      SetVisibleLine(-1);
      found = FindFieldColumn(*AField);
    }
  }
  if (found < 0) return;
  // Showing every line gave the grid new rows, which ended the edit: the field asked for is
  // edited all the same.
  if (!FEditMode && CanEditShow()) FEditMode = true;
  FInplaceCol = found;
  EndColumnEdit(true);
  TControlHelper::FocusControl(this);
  // Taking the focus can select a column again, so the selection is cleared and the index set a
  // second time.
  EndColumnEdit(true);
  FInplaceCol = found;
  FWrapFlag = 0;
  UpdateEditor();
  *AField = nullptr;
}

void TNxMultiGrid::RecordChanged(TObject* Sender, TField* AField) {
  (void)Sender;
  if (FEditMode) {
    TNxMultiGridCustomColumn* c = SelectedColumn();
    // A null field means the whole record may have changed; otherwise only a change in the
    // selected column's field redraws anything.
    if (AField == nullptr || (c && c->Field() == AField)) {
      if (HasOption(TNxMultiGridOption::goRepaintAllLines)) {
        FActiveRows->Clear();
        RepaintGrid();
      } else {
        if (FActiveRows->Exists(FRowIndex)) FActiveRows->Rows(FRowIndex)->SetDirty(true);
        InvalidateRow(ScreenRow(FRowIndex));
      }
    }
  }
  // Keeps the count current, so that EditingChanged compares with the state just before the edit
  // ended.
  if (FGridLink->Active()) fOldRecordCount = FGridLink->DataSet()->RecordCount();
}

}  // namespace nx_nvcl

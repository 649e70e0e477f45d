// The editing operations the multi-line grid's keys and mouse call, as far as they stand
// without the in-place editor: which column is edited, the move to the next or previous
// editable column (across records), and whether Tab leaves the grid. The editor brings its
// own forms of these operations, which then take the place of this file.
#include "nx/nvcl/uNxMultiGrid.h"

namespace nx_nvcl {

void TNxMultiGrid::ShowEditor() {
  InvalidateRow(ScreenRow(FRowIndex));
  FEditMode = true;
  UpdateEditor();
}

void TNxMultiGrid::HideEditor() { UpdateText(); }

void TNxMultiGrid::UpdateEditor() {
  if (!FEditMode) return;
  if (FInplaceRow < 0) FInplaceRow = FRowIndex;
  FSelectedColumn = SelectedColumn();
}

void TNxMultiGrid::ResetEditor() {
  if (FClicking && FEditMode) return;
  EndColumnEdit(false);
  FInplaceCol = -1;
  FInplaceRow = -1;
  UpdateEditor();
}

void TNxMultiGrid::EndColumnEdit(bool AClearLast) {
  if (FLastSelectedColumn) {
    try {
      FLastSelectedColumn->CloseUp();
    } catch (...) {
      FLastSelectedColumn = nullptr;
    }
  }
  if (AClearLast) FLastSelectedColumn = nullptr;
  FSelectedColumn = nullptr;
  InvalidateRow(ScreenRow(FRowIndex));
}

void TNxMultiGrid::TabMove(bool AForward) {
  TNxMultiGridCustomColumn* old = SelectedColumn();
  EndColumnEdit(true);
  FInplaceCol = FindEditableColumn(AForward, FInplaceCol + (AForward ? 1 : -1), FWrapFlag);
  if (FWrapFlag != 0) {
    const int wrap = FWrapFlag;
    MoveBy(wrap, false);
    SyncSelection();
    // The next record starts on its first editable column, the previous one on its last.
    FInplaceRow = FRowIndex;
    int ignored = 0;
    TIntfPtr<INxColumnList> layout = GetLayouts(RowLayout(FInplaceRow));
    const int last = layout ? layout->GetCount() - 1 : 0;
    if (FGridLink->DataSet() == nullptr || FGridLink->DataSet()->State() != dsInsert)
      FInplaceCol = wrap > 0 ? FindEditableColumn(true, 0, ignored) : FindEditableColumn(false, last, ignored);
    EndColumnEdit(true);
  }
  FWrapFlag = 0;
  UpdateEditor();
  TNxMultiGridCustomColumn* now = SelectedColumn();
  if (now != old && OnCellChange) OnCellChange(old, now);
}

bool TNxMultiGrid::TabLeavesGrid(nx_widgets::TShiftState AShift) {
  TDataSet* ds = FGridLink->DataSet();
  if (!FGridLink->Active() || ds == nullptr) return false;
  const bool back = (AShift & nx_widgets::ssShift) != 0;
  const bool sequenced = ds->IsSequenced();
  const bool first = ds->Bof() || (sequenced && ds->RecNo() == 1);
  const bool last = ds->Eof() || (sequenced && ds->RecNo() == ds->RecordCount());
  const bool cannotAppend = !HasOption(TNxMultiGridOption::goAllowAppend) ||
                            (ds->State() == dsInsert && !ds->Modified() && !FGridLink->IsModified());
  if ((first && back) || (last && !back && cannotAppend)) {
    int wrap = 0;
    FindEditableColumn(!back, FInplaceCol + (back ? -1 : 1), wrap);
    return wrap != 0;
  }
  return false;
}

void TNxMultiGrid::UpdateText() {}

void TNxMultiGrid::AcceptRollPopup() {
  if (EditorRollPopupDropped()) EditorCloseUpPopup(true);
}

}  // namespace nx_nvcl

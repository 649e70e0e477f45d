/*
 * Binds a control to one dataset field by name and turns the dataset's notices into events.
 * Activation and layout changes look the field up again, and SetField then refreshes the editing
 * state and the value. Modified marks a change made in the control, UpdateData hands it on, and a
 * data change or a switch of the editing state drops the mark. The free functions pass actions to
 * a link's data source, check bookmark moves and decide right-to-left alignment.
 */
#include "nx/nvcl/base/uVclDBCtrls.h"

#include "platform/runtime/Locale.h"
#include "platform/widgets/kernel/Controls.h"

#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/kernel/Controls.h"

namespace {

// The field named by a control's property: a name that names no field is refused with the
// control's name, so that the wrong binding can be found.
TField* GetFieldProperty(TDataSet* ADataSet, const TComponent* AControl, const String& AFieldName) {
  TField* field = ADataSet->FindField(AFieldName);
  if (!field) DatabaseErrorFmt(DBConsts::SFieldNotFound, {AFieldName}, AControl);
  return field;
}

}  // namespace

void TFieldDataLink::SetFieldName(const String& AValue) {
  if (AValue == FFieldName) return;
  FFieldName = AValue;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  if (Active() && !FFieldName.empty()) {
    // Clearing first makes SetField see a change even when the lookup finds the same field, so the
    // control is refreshed after a layout change. It also leaves no old field behind if the lookup
    // raises an error.
    FField = nullptr;
    SetField(FControl ? GetFieldProperty(DataSet(), FControl, FFieldName) : DataSet()->FieldByName(FFieldName));
  } else {
    SetField(nullptr);
  }
}

void TFieldDataLink::SetField(TField* AValue) {
  if (AValue == FField) return;
  FField = AValue;
  // The new field is already stored at this point; only the notices are held back while the
  // dataset's controls are disabled.
  if (DataSet() && DataSet()->ControlsDisabled()) return;
  // The editing state goes first, so a data-change handler that asks Editing gets the answer for
  // the new field.
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::SetEditing(bool AValue) {
  if (AValue == FEditing) return;
  FEditing = AValue;
  FModified = false;
  DoEditingChange();
}

bool TFieldDataLink::CanModify() const {
  if (ReadOnly() || !FField) return false;
  TDataSet* dataSet = FField->DataSet();
  // Only fkData fields qualify, so a calculated or lookup field never lets the control edit.
  return !FField->ReadOnly() && FField->FieldKind() == fkData && dataSet && dataSet->CanModify();
}

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  // The answer is the link's own state as EditingChanged last set it, not the result of the base
  // call. A link already editing therefore answers true.
  return FEditing;
}

// A dataset in edit mode is not enough: with a read-only field the link still reports false.
void TFieldDataLink::EditingChanged() { SetEditing(TDataLink::Editing() && CanModify()); }

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  DoActiveChange();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* AField) {
  // Nil stands for the whole record and always passes; a change to another field is ignored.
  if (AField && AField != FField) return;
  DoDataChange();
  // Cleared after the handler, so a control that calls Modified while it is being filled does not
  // count as changed by the user.
  FModified = false;
}

void TFieldDataLink::UpdateData() {
  if (!FModified) return;
  if (FField) DoUpdateData();
  // If the handler raises an error this line is not reached, and the mark stays for the next
  // UpdateData.
  FModified = false;
}

void TFieldDataLink::FocusControl(TField** AField) {
  if (!AField || !*AField || *AField != FField) return;
  auto* control = dynamic_cast<nx_widgets::TWinControl*>(FControl);
  // A control that cannot take the focus leaves the field set, so another link can still answer
  // the request.
  if (control && control->CanFocus()) {
    *AField = nullptr;
    control->SetFocus();
  }
}

void TFieldDataLink::DoDataChange() {
  if (OnDataChange) OnDataChange(this);
}
void TFieldDataLink::DoEditingChange() {
  if (OnEditingChange) OnEditingChange(this);
}
void TFieldDataLink::DoUpdateData() {
  if (OnUpdateData) OnUpdateData(this);
}
void TFieldDataLink::DoActiveChange() {
  if (OnActiveChange) OnActiveChange(this);
}

bool DataLinkExecuteAction(TDataLink* ALink, nx_widgets::TBasicAction* AAction) {
  TDataSource* source = ALink ? ALink->DataSource() : nullptr;
  // False means nothing was executed, so the caller can tell an unhandled action from a handled
  // one.
  if (!AAction || !source || !AAction->HandlesTarget(source)) return false;
  AAction->ExecuteTarget(source);
  return true;
}

bool DataLinkUpdateAction(TDataLink* ALink, nx_widgets::TBasicAction* AAction) {
  TDataSource* source = ALink ? ALink->DataSource() : nullptr;
  if (!AAction || !source || !AAction->HandlesTarget(source)) return false;
  AAction->UpdateTarget(source);
  return true;
}

bool DataSetGotoBookmarkIfThere(TDataSet& ADataSet, const TBookmark& ABookmark) {
  ADataSet.GotoBookmark(ABookmark);
  // The position is read back and compared. If the dataset stood on record A and could not reach
  // B, GetBookmark still gives A, the comparison is not 0 and the answer is false.
  return ADataSet.CompareBookmarks(ADataSet.GetBookmark(), ABookmark) == 0;
}

void DataSetGotoBookmarkOrFail(TDataSet& ADataSet, const TBookmark& ABookmark) {
  if (!DataSetGotoBookmarkIfThere(ADataSet, ABookmark)) DatabaseError(DBConsts::SRecordNotFound, &ADataSet);
}

bool FieldRightToLeftAlignment(const nx_widgets::TControl* AControl, const TField* AField) {
  if (!AControl || !SysLocaleMiddleEast() || AControl->BiDiMode() != nx_widgets::TBiDiMode::bdRightToLeft) return false;
  if (!AField) return true;
  // A type not listed here mirrors: ftInteger answers false, while ftString falls through to the
  // default and answers true.
  switch (AField->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftDate: case ftTime: case ftDateTime: case ftAutoInc: case ftTimeStamp: case ftFMTBcd:
    case ftOraTimeStamp: case ftOraInterval: case ftLongWord: case ftShortint: case ftByte:
    case ftExtended: case ftTimeStampOffset: case ftSingle:
      return false;
    default:
      return true;
  }
}

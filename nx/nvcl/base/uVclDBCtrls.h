// TFieldDataLink: the control library's field data link. It binds a control to one field
// of a data source and fires its four events through virtual operations (DoDataChange,
// DoEditingChange, DoUpdateData, DoActiveChange), so that a descendant can gate them.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/data/DB.h"

namespace nx_widgets {
class TBasicAction;
class TControl;
}

// The data-aware right-to-left rule: True on a Middle-East system when AControl reads right
// to left and its field's alignment may be mirrored: a field of a number, date or time type
// keeps its place, any other field mirrors, and so does a control without a field (its
// left-justified text goes to the right edge).
bool FieldRightToLeftAlignment(const nx_widgets::TControl* AControl, const TField* AField);

// A data link's own handling of an action its control handed on: executed (updated) on the
// link's data source when the action handles that as its target (True); False without a
// link or a data source.
bool DataLinkExecuteAction(TDataLink* ALink, nx_widgets::TBasicAction* AAction);
bool DataLinkUpdateAction(TDataLink* ALink, nx_widgets::TBasicAction* AAction);

// Goes to ABookmark for a walk over selected records that deletes or changes the record it
// goes to. A dataset may stay where it was, without an error, when the record is gone or
// filtered out (the in-memory table does): that is the error "Record not found", so the
// record it stayed on is never touched in its place. A dataset that cannot compare
// bookmarks is taken at its word.
void DataSetGotoBookmarkOrFail(TDataSet& ADataSet, const TBookmark& ABookmark);
// Goes to ABookmark for a walk over selected records that reads the record it goes to, and
// answers whether the dataset stands on that record now: False where it stayed on another (a
// record gone or filtered out), which the walk leaves out instead of reading that other one.
bool DataSetGotoBookmarkIfThere(TDataSet& ADataSet, const TBookmark& ABookmark);

class TFieldDataLink : public TDataLink {
 public:
  TFieldDataLink() = default;

  TField* Field() const { return FField; }
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& AValue);
  TComponent* Control() const { return FControl; }
  void SetControl(TComponent* AValue) { FControl = AValue; }
  // An action its control handed on (DataLinkExecuteAction, DataLinkUpdateAction).
  bool ExecuteAction(nx_widgets::TBasicAction* AAction) { return DataLinkExecuteAction(this, AAction); }
  bool UpdateAction(nx_widgets::TBasicAction* AAction) { return DataLinkUpdateAction(this, AAction); }
  // The control shows the field in edit mode (the dataset edits and the field can change).
  bool Editing() const { return FEditing; }
  bool IsModified() const { return FModified; }
  // Not read-only, a bound field, and the field can be changed in its dataset.
  bool CanModify() const;

  // Puts the dataset into edit mode when CanModify; answers Editing.
  bool Edit();
  // The control changed the value: UpdateData will hand it on.
  void Modified() { FModified = true; }
  // Shows the record's value again (a data change).
  void Reset() { RecordChanged(nullptr); }

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** AField) override;
  void LayoutChanged() override;
  void RecordChanged(TField* AField) override;
  void UpdateData() override;

  virtual void DoDataChange();
  virtual void DoEditingChange();
  virtual void DoUpdateData();
  virtual void DoActiveChange();

 private:
  void UpdateField();
  void SetField(TField* AValue);
  void SetEditing(bool AValue);

  TField* FField = nullptr;
  String FFieldName;
  TComponent* FControl = nullptr;
  bool FEditing = false;
  bool FModified = false;
};

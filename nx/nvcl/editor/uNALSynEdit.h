// The data-aware code editor: the window layer's code editor bound to one text or memo
// field through a field data link. A blob field is read through a read blob stream as
// UTF-16 (a byte-order mark at its start is skipped) and written back as UTF-16 without a
// byte-order mark; a blob that cannot be read shows the error's text in parentheses. A
// field that the dataset's data protection hides shows "*****" and the editor stays
// read-only. Every text command (editor commands 501 to 1000) puts the link into edit
// first and is dropped when the record cannot be edited; Esc typed re-reads the record.
// A change of the text marks the link modified and, while the record is edited, goes into
// the field at once; the field's own value being loaded is no such change (a blob's error
// text or the "*****" of a protected field never reach the field).
#pragma once

#include "nx/nvcl/base/iDataLinkControl.h"
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "platform/data/DB.h"
#include "platform/widgets/controls/CodeEdit.h"

namespace nx_nvcl {

class TNALSynEdit : public TNxIntfControl<nx_widgets::TCustomCodeEdit, INxDataLinkControl> {
 public:
  explicit TNALSynEdit(TComponent* AOwner);
  ~TNALSynEdit() override;

  TDataSource* DataSource() const;
  // The free notification moves to the new source.
  void SetDataSource(TDataSource* AValue);
  String DataField() const;
  void SetDataField(const String& AValue);
  // The bound field while the link is active, else nil.
  TField* Field() const;
  TNxFieldDataLink* DataLink() const { return FDataLink; }

  // The link's read-only state while it has a data source, else the editor's own.
  bool ReadOnly() const;
  // Stores True unless AValue is False and the field may be shown; the link follows
  // (not while the editor is being loaded).
  void SetReadOnly(bool AValue) override;

  // Fired after a field's text was loaded into the editor (not for a blob field).
  TNotifyEvent OnLoadData;

  // INxDataLinkControl
  bool IsDataLinkActive() override;
  bool GetDataLinkEnabled() override;
  void SetDataLinkEnabled(bool AValue) override;

  void Loaded() override;
  void WndProc(TMessage& AMessage) override;

 protected:
  void CommandProcessor(nx_widgets::TEditorCommand& ACommand, WideChar& AChar, const String& AData) override;
  void Change() override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  // The editor has the focus (kept by enter and exit).
  bool EditingFocus() const { return fEditing; }

 private:
  void EnsureDataLink();
  bool LinkActive() const;
  bool IsBlobField() const;
  void LinkDataChanged();
  void LinkEditingChanged();
  void LinkUpdateData();
  void LoadBlob(TField* AField);
  void SetEditingFocus(bool AValue);
  void Exit(TMessage& AMessage);

  TNxFieldDataLink* FDataLink = nullptr;
  bool FBeginEdit = false;
  bool fEditing = false;
  // The field's value is being put into the editor: not a change to store.
  bool fLoading = false;
  bool fBaseReadOnly = false;
};

}  // namespace nx_nvcl

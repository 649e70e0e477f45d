/*
 * Keeps the code editor's text and one database field in step through FDataLink. LinkDataChanged
 * loads the field into the editor with fLoading set, so that Change does not send the value back.
 * Typing passes CommandProcessor, which puts the record into edit mode, and then Change, which has
 * the link store the text through LinkUpdateData. The link is created by the first setter that
 * needs it, so the other methods allow for its absence. Leaving the editor stores what is pending
 * before the focus state changes.
 */
#include "nx/nvcl/editor/uNALSynEdit.h"

#include "nx/nvcl/base/uNxControlFieldLink.h"
#include "platform/runtime/Scope.h"

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"

namespace nx_nvcl {

using namespace nx_widgets;

namespace {

constexpr const char16_t* cNALSynEditProtected = u"*****";

// Blob bytes as UTF-16 little-endian; a byte-order mark at the start is skipped, an odd
// last byte dropped.
String NALSynEditBytesToText(const TBytes& ABytes) {
  size_t i = 0;
  if (ABytes.size() >= 2 && ABytes[0] == 0xFF && ABytes[1] == 0xFE) i = 2;
  String text;
  text.reserve(ABytes.size() / 2);
  for (; i + 1 < ABytes.size(); i += 2) text += static_cast<char16_t>(ABytes[i] | (ABytes[i + 1] << 8));
  return text;
}

// Writes the low byte first, as NALSynEditBytesToText reads it: 0x0416 becomes 0x16, 0x04. A blob
// that began with a byte-order mark is two bytes shorter after an unchanged text is stored.
TBytes NALSynEditTextToBytes(const String& AText) {
  TBytes bytes;
  bytes.reserve(AText.size() * 2);
  for (const char16_t c : AText) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

}  // namespace

TNALSynEdit::TNALSynEdit(TComponent* AOwner) : TNxIntfControl(AOwner) {}

TNALSynEdit::~TNALSynEdit() { NxFreeFieldDataLink(FDataLink, this); }

// The callbacks capture this, so the link must not outlive the editor; the destructor releases it.
void TNALSynEdit::EnsureDataLink() {
  NxEnsureFieldDataLink(
      FDataLink, this, [this](TObject*) { LinkDataChanged(); }, [this](TObject*) { LinkEditingChanged(); },
      [this](TObject*) { LinkUpdateData(); });
}

bool TNALSynEdit::LinkActive() const { return TComponentHelper::IsDataLinkActive(FDataLink); }

TField* TNALSynEdit::Field() const { return LinkActive() ? FDataLink->Field() : nullptr; }

bool TNALSynEdit::IsBlobField() const {
  TField* f = Field();
  return f && f->IsBlob();
}

TDataSource* TNALSynEdit::DataSource() const { return LinkActive() ? FDataLink->DataSource() : nullptr; }

void TNALSynEdit::SetDataSource(TDataSource* AValue) {
  EnsureDataLink();
  NxSetLinkDataSource(FDataLink, this, AValue);
}

String TNALSynEdit::DataField() const { return LinkActive() ? FDataLink->FieldName() : String(); }

void TNALSynEdit::SetDataField(const String& AValue) {
  EnsureDataLink();
  FDataLink->SetFieldName(AValue);
}

void TNALSynEdit::Notification(TComponent* AComponent, TOperation AOperation) {
  TNxIntfControl::Notification(AComponent, AOperation);
  // Without this the link would keep pointing at a data source that is being destroyed.
  if (AOperation == TOperation::opRemove && FDataLink && AComponent == FDataLink->DataSource())
    FDataLink->SetDataSource(nullptr);
}

bool TNALSynEdit::IsDataLinkActive() { return TComponentHelper::IsDataLinkActive(FDataLink); }
bool TNALSynEdit::GetDataLinkEnabled() { return TComponentHelper::GetDataLinkEnabled(FDataLink); }
void TNALSynEdit::SetDataLinkEnabled(bool AValue) { TComponentHelper::SetDataLinkEnabled(FDataLink, AValue); }

bool TNALSynEdit::ReadOnly() const { return TComponentHelper::GetDataLinkReadOnly(FDataLink, TCustomCodeEdit::ReadOnly()); }

void TNALSynEdit::SetReadOnly(bool AValue) {
  // Remembers what the caller asked for, apart from the protection of the field, so
  // LinkDataChanged can work out the state anew when another field is bound.
  fBaseReadOnly = AValue;
  const bool stored = AValue || !TComponentHelper::FieldAccessible(FDataLink);
  TCustomCodeEdit::SetReadOnly(stored);
  if (FDataLink && TComponentHelper::HasDataSource(FDataLink) && !(ComponentState() & csLoading))
    FDataLink->SetReadOnly(stored);
}

void TNALSynEdit::Loaded() {
  TCustomCodeEdit::Loaded();
  // Makes up for SetReadOnly, which leaves the link alone while the editor is loading.
  if (FDataLink && TComponentHelper::HasDataSource(FDataLink)) FDataLink->SetReadOnly(TCustomCodeEdit::ReadOnly());
  if (ComponentState() & csDesigning) LinkDataChanged();
}

// ---- field to editor and back

void TNALSynEdit::LinkDataChanged() {
  if (!LinkActive()) return;
  TField* field = FDataLink->Field();
  if (!field) {
    fLoading = true;
    TFinally loaded([this] { fLoading = false; });
    SetLinesText((ComponentState() & csDesigning) ? Name() : String());
    return;
  }
  // Set by LinkEditingChanged when an edit begins. The data change that comes with it is skipped
  // once, so the text and caret are not reloaded under the user's typing.
  if (FBeginEdit) {
    FBeginEdit = false;
    return;
  }
  // A field bound or changed since ReadOnly was set must not stay writable while hidden.
  if (TComponentHelper::ProtectionVerdictChanged(FDataLink, fBaseReadOnly, TCustomCodeEdit::ReadOnly()))
    SetReadOnly(fBaseReadOnly);
  // Loading replaces the whole text, so the caret is noted first and put back afterwards.
  const int line = CaretLine(), col = CaretCol();
  fLoading = true;
  TFinally loaded([this] { fLoading = false; });
  if (TComponentHelper::FieldAccessible(FDataLink)) {
    if (field->IsBlob()) {
      LoadBlob(field);
      SetCaretPos(line, col);
    } else {
      SetLinesText(field->Text());
      SetCaretPos(line, col);
      if (OnLoadData) OnLoadData(this);
    }
  } else {
    SetLinesText(cNALSynEditProtected);
  }
}

void TNALSynEdit::LoadBlob(TField* AField) {
  try {
    SetLinesText(NALSynEditBytesToText(AField->AsBytes()));
    // The loaded text counts as unmodified, and undo cannot lead back to the text of another
    // record.
    SetModified(false);
    ClearUndo();
  } catch (const EInvalidOperation& E) {
    SetLinesText(u"(" + E.Message() + u")");
  }
  // If the record is already being edited, this sets FBeginEdit again and the next data change is
  // skipped.
  LinkEditingChanged();
}

void TNALSynEdit::LinkEditingChanged() {
  if (!LinkActive()) return;
  TDataSet* dataSet = FDataLink->DataSet();
  // An inserted record is left out, so its data change still loads the new record's value into the
  // editor.
  if (FDataLink->Editing() && dataSet && dataSet->State() != dsInsert) FBeginEdit = true;
}

void TNALSynEdit::LinkUpdateData() {
  // The access test matters here: without it the placeholder shown for a protected field could be
  // stored as its value.
  if (!LinkActive() || !FDataLink->Field() || !TComponentHelper::FieldAccessible(FDataLink)) return;
  TField* field = FDataLink->Field();
  if (field->IsBlob())
    field->SetAsBytes(NALSynEditTextToBytes(LinesText()));
  else
    field->SetText(Text());
}

void TNALSynEdit::Change() {
  if (LinkActive() && !fLoading) {
    FDataLink->Modified();
    if (FDataLink->Editing()) FDataLink->UpdateRecord();
  }
  // Runs also while a value is being loaded, so the base editor hears of each change.
  TCustomCodeEdit::Change();
}

void TNALSynEdit::CommandProcessor(TEditorCommand& ACommand, WideChar& AChar, const String& AData) {
  if (LinkActive() && FDataLink->Field()) {
    // Edit() is tried last, only for an editing command in a writable editor, so moving the caret
    // does not start an edit.
    if (IsEditCommand(ACommand) && !TCustomCodeEdit::ReadOnly() && !FDataLink->Edit()) {
      // A change the record cannot take is not made.
      ACommand = ecNone;
      return;
    }
    if (ACommand == ecChar && AChar == 27) FDataLink->Reset();
  }
  TCustomCodeEdit::CommandProcessor(ACommand, AChar, AData);
}

// ---- focus

void TNALSynEdit::SetEditingFocus(bool AValue) {
  if (fEditing == AValue) return;
  fEditing = AValue;
  // Only a change of focus state gets here. A blob is not re-read, as LoadBlob would clear the
  // undo history.
  if (LinkActive() && !IsBlobField()) FDataLink->Reset();
}

void TNALSynEdit::Exit(TMessage& AMessage) {
  if (LinkActive() && FDataLink->DataSet() && IsEditMode(FDataLink->DataSet()->State()) && !ReadOnly()) {
    try {
      // Must come before SetEditingFocus(false), whose Reset re-reads a non-blob field and would
      // lose text not yet stored. An EAbort is swallowed and the exit goes on; any other error
      // takes the focus back and skips the rest of the exit.
      FDataLink->UpdateRecord();
    } catch (const EAbort&) {
    } catch (...) {
      SetFocus();
      throw;
    }
  }
  SetEditingFocus(false);
  TCustomCodeEdit::WndProc(AMessage);
}

void TNALSynEdit::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case CM_ENTER:
      SetEditingFocus(true);
      TCustomCodeEdit::WndProc(AMessage);
      return;
    case CM_EXIT: Exit(AMessage); return;
    case CM_GETDATALINK:
      // The cast to TDataLink comes first, so a receiver that turns the number back into a
      // TDataLink pointer gets the right address.
      AMessage.Result = LinkActive() ? reinterpret_cast<LRESULT>(static_cast<TDataLink*>(FDataLink)) : 0;
      return;
    default: TCustomCodeEdit::WndProc(AMessage);
  }
}

// ---- the unit's start and stop: the scrolling hook of the framework

namespace {
// The static object registers the class at program start and unregisters it at the end; both calls
// must use the same type key.
struct TNALSynEditUnit {
  TNALSynEditUnit() { RegisterNCLScrollingStyleHook(&typeid(TNALSynEdit)); }
  ~TNALSynEditUnit() { UnregisterNCLScrollingStyleHook(&typeid(TNALSynEdit)); }
} gNALSynEditUnit;
}  // namespace

}  // namespace nx_nvcl

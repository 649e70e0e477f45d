/*
 * Implements a masked edit that can show and write a dataset field, drop down a pop-up window and,
 * in its buttoned form, carry a clickable glyph at its right side; a style hook colours it and
 * paints its frame when a custom style is active. Field changes arrive through the data link's
 * callbacks, while typed keys, clipboard messages and accepted pop-up values first ask the link
 * for edit mode. The text goes back to the field when Enter is pressed or the edit is left. The
 * requested read-only state is kept apart in fBaseReadOnly, so field protection and the pop-up's
 * lock can be laid over it and undone again. The link, the pop-up and the shared image list are
 * made or fetched on first use, so their pointers may still be null.
 */
#include "nx/nvcl/edits/uNCLEdit.h"

#include "nx/nvcl/base/uNxControlFieldLink.h"
#include "nx/nvcl/base/uVclDBCtrls.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/services/uNCLImageList.h"
#include "nx/nvcl/style/uNCLPaintHelpers.h"
#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/graphics/RasterCanvas.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "platform/os/DebugOutput.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"

namespace nx_nvcl {

using nx_widgets::Application;
using nx_widgets::GetParentForm;

TNCLCustEdit::TNCLCustEdit(TComponent* AOwner) : TNxIntfControl(AOwner) { RegisterNCLControlClasses(); }

TNCLCustEdit::~TNCLCustEdit() {
  NxFreeFieldDataLink(fDataLink, this);
  FreePopupWindow();
}

// ---- data binding

void TNCLCustEdit::CreateDataLink() {
  if (fDataLink) return;
  // The callbacks capture this, so the link must not outlive the edit; the destructor frees it.
  // The read-only state requested so far is handed over, because SetReadOnly may have run before
  // there was a link.
  NxEnsureFieldDataLink(
      fDataLink, this, [this](TObject* ASender) { DoDataChange(ASender); },
      [this](TObject* ASender) { DoEditingChange(ASender); }, [this](TObject* ASender) { DoUpdateData(ASender); },
      fBaseReadOnly);
  fDataLink->OnActiveChange = [this](TObject* ASender) { DoActiveChange(ASender); };
}

String TNCLCustEdit::DataField() const { return fDataLink ? fDataLink->FieldName() : String(); }

// Setting a field name, even an empty one, creates the link, so an edit that never gets a field or
// source set works without one.
void TNCLCustEdit::SetDataField(const String& AValue) {
  CreateDataLink();
  fDataLink->SetFieldName(AValue);
  DataFieldChanged();
}

TDataSource* TNCLCustEdit::DataSource() const { return fDataLink ? fDataLink->DataSource() : nullptr; }

void TNCLCustEdit::SetDataSource(TDataSource* AValue) {
  CreateDataLink();
  NxSetLinkDataSource(fDataLink, this, AValue);
  DataSourceChanged();
}

void TNCLCustEdit::Notification(TComponent* AComponent, TOperation AOperation) {
  TCustomMaskEdit::Notification(AComponent, AOperation);
  // The source is being destroyed, so the link has to let go of it now; otherwise it would keep a
  // dangling pointer. The link exists at this point, so SetDataSource creates nothing.
  if (AOperation == TOperation::opRemove && fDataLink && AComponent == fDataLink->DataSource()) SetDataSource(nullptr);
  // The pop-up is a child window of the edit: freed with the edit's windows, it is gone.
  if (AOperation == TOperation::opRemove && AComponent == fPopup) fPopup = nullptr;
}

// Gives null while the link is inactive, even if a field is attached. HasField looks at the link's
// field alone, so the two can differ, and callers that need both test IsDataLinkActive as well.
TField* TNCLCustEdit::Field() const { return fDataLink && TComponentHelper::IsDataLinkActive(fDataLink) ? fDataLink->Field() : nullptr; }

bool TNCLCustEdit::HasField() const { return fDataLink && fDataLink->Field() != nullptr; }

bool TNCLCustEdit::FieldAccessible() const { return TComponentHelper::FieldAccessible(fDataLink); }

bool TNCLCustEdit::IsDataLinkActive() { return TComponentHelper::IsDataLinkActive(fDataLink); }
bool TNCLCustEdit::GetDataLinkEnabled() { return TComponentHelper::GetDataLinkEnabled(fDataLink); }
void TNCLCustEdit::SetDataLinkEnabled(bool AValue) { TComponentHelper::SetDataLinkEnabled(fDataLink, AValue); }
// Runs the setter again with the last requested value, which merges the field's present
// accessibility in without changing the request itself.
void TNCLCustEdit::CorrectDataProtectionAccessible() { SetReadOnly(fBaseReadOnly); }

bool TNCLCustEdit::DatasetEditing() const {
  TDataSet* data = fDataLink ? fDataLink->DataSet() : nullptr;
  return data && (data->State() == dsEdit || data->State() == dsInsert || data->State() == dsSetKey);
}

bool TNCLCustEdit::UseRightToLeftAlignment() const { return FieldRightToLeftAlignment(this, Field()); }

// The edit's own handling comes first; the link gets the action only when the edit did not take it
// and the link is active.
bool TNCLCustEdit::ExecuteAction(nx_widgets::TBasicAction* AAction) {
  return TCustomMaskEdit::ExecuteAction(AAction) || (IsDataLinkActive() && fDataLink->ExecuteAction(AAction));
}

bool TNCLCustEdit::UpdateAction(nx_widgets::TBasicAction* AAction) {
  return TCustomMaskEdit::UpdateAction(AAction) || (IsDataLinkActive() && fDataLink->UpdateAction(AAction));
}

void TNCLCustEdit::SetName(const String& AValue) {
  TCustomMaskEdit::SetName(AValue);
  TControlHelper::NameIntoEmptyText(this);
}

// ---- read-only and enabled

bool TNCLCustEdit::ReadOnly() const { return TComponentHelper::GetDataLinkReadOnly(fDataLink, EditReadOnly()); }

// Stores the request and applies it merged with the field's accessibility. With AValue false and
// an inaccessible field the flag is true, but fBaseReadOnly stays false, so calling this again
// with fBaseReadOnly unlocks the edit once the field is accessible. During loading the link is
// left alone; Loaded passes the state on.
void TNCLCustEdit::SetReadOnly(bool AValue) {
  fBaseReadOnly = AValue;
  const bool flag = AValue || !FieldAccessible();
  TCustomMaskEdit::SetReadOnly(flag);
  if (!Loading() && TComponentHelper::HasDataSource(fDataLink)) TComponentHelper::SetDataLinkReadOnly(fDataLink, flag);
}

// An inaccessible field overrules a request to enable. Unlike the read-only state, the requested
// value is not remembered here.
void TNCLCustEdit::SetEnabled(bool AValue) { TCustomMaskEdit::SetEnabled(AValue && FieldAccessible()); }

void TNCLCustEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  // Makes up for the step SetReadOnly skips while the form is loading.
  if (TComponentHelper::HasDataSource(fDataLink)) TComponentHelper::SetDataLinkReadOnly(fDataLink, EditReadOnly());
}

bool TNCLCustEdit::IsTextStored() const { return TComponentHelper::IsOwnText(this, fDataLink, Text()); }

// ---- link events

void TNCLCustEdit::ApplyFieldProtection() {
  if (!IsDataLinkActive() || !HasField()) return;
  // The setter runs only when the protection's verdict differs from the link's present state, so
  // an ordinary data change does not reset the read-only state every time.
  if (TComponentHelper::ProtectionVerdictChanged(fDataLink, fBaseReadOnly, fDataLink->ReadOnly())) SetReadOnly(fBaseReadOnly);
  // Enabled applied again through its setter, which lets it hold only for an accessible field.
  if (!FieldAccessible() && Enabled()) SetEnabled(Enabled());
}

// The hook runs even when the link has just become inactive, so a descendant can react to the
// closing as well. Protection is applied before ActiveChange, which therefore sees the merged
// read-only and enabled state.
void TNCLCustEdit::DoActiveChange(TObject*) {
  BeforeActiveChange();
  ApplyFieldProtection();
  if (IsDataLinkActive() && fDataLink->Active()) ActiveChange();
}

// Protection comes before DataChange, because that method decides by the field's accessibility
// whether to show the value at all.
void TNCLCustEdit::DoDataChange(TObject*) {
  BeforeDataChange();
  ApplyFieldProtection();
  if (IsDataLinkActive()) DataChange();
}

void TNCLCustEdit::DoEditingChange(TObject*) {
  BeforeEditingChange();
  if (IsDataLinkActive()) EditingChange();
}

// Validation runs before the field is written, so a check that throws leaves the field with its
// old value. Being called with an inactive link counts as a programming error and raises.
void TNCLCustEdit::DoUpdateData(TObject*) {
  if (!IsDataLinkActive()) throw EAssertionFailed(u"Assertion failure");
  DoValidateEdit();
  UpdateData();
}

void TNCLCustEdit::UpdateData() {
  if (!IsDataLinkActive() || !HasField()) throw EAssertionFailed(u"Assertion failure");
  fDataLink->Field()->SetText(Text());
}

// Shows the field's current state in the edit: a fixed mask for an inaccessible field, otherwise
// its edit or display text. Without a field, the alignment and edit mask are put back to their
// defaults.
void TNCLCustEdit::DataChange() {
  if (HasField()) {
    TField* field = fDataLink->Field();
    // Returns before the alignment, mask, size or value of the field is read, so nothing of a
    // protected field reaches the edit.
    if (!FieldAccessible()) {
      SetEditText(u"*****");
      return;
    }
    // The text is emptied before the alignment switches, so the old value is not shown in the new
    // alignment; one of the branches below sets the text again.
    if (Alignment() != field->Alignment()) {
      SetEditText(String());
      SetAlignment(field->Alignment());
    }
    // The mask goes in before the text, because the text set below has to be laid out by this
    // field's mask and not by the previous one.
    SetEditMask(field->EditMask());
    // At design time the field's size would be stored with the form as the edit's own.
    if (!(ComponentState() & csDesigning) && (field->DataType() == ftString || field->DataType() == ftWideString) &&
        MaxLength() == 0)
      SetMaxLength(field->Size());
    // CanModify is asked rather than Editing, so the user gets the edit form on entering the
    // field, before the first key puts the dataset into edit mode.
    if (Focused() && fDataLink->CanModify()) {
      SetText(field->Text());
    } else {
      SetEditText(field->DisplayText());
      if (fDataLink->Editing()) SetModified(true);
    }
  } else {
    SetAlignment(taLeftJustify);
    SetEditMask(String());
    // A designer sees which edit it is.
    SetEditText((ComponentState() & csDesigning) ? Name() : String());
  }
}

// Calls the inherited setter on purpose: the class's own SetReadOnly would overwrite fBaseReadOnly
// with a state that only follows the dataset.
void TNCLCustEdit::EditingChange() { TCustomMaskEdit::SetReadOnly(fDataLink->ReadOnly()); }

void TNCLCustEdit::Change() {
  // The link is marked before the inherited Change tells its listeners, so a listener that stores
  // the record finds the change already noted.
  if (IsDataLinkActive()) fDataLink->Modified();
  TCustomMaskEdit::Change();
}

// With an active link this is more than a question: it tries to put the dataset into edit mode and
// returns whether that worked.
bool TNCLCustEdit::EditCanModify() {
  if (IsDataLinkActive()) return fDataLink->Edit();
  return TCustomMaskEdit::EditCanModify();
}

void TNCLCustEdit::Reset() {
  if (IsDataLinkActive()) {
    fDataLink->Reset();
    SelectAll();
  } else {
    TCustomMaskEdit::Reset();
  }
}

// ---- focus

void TNCLCustEdit::SetFocused(bool AValue) {
  if (fFocused == AValue) return;
  fFocused = AValue;
  // Only an unmasked edit that is not left-aligned is repainted here when the focus changes.
  if (Alignment() != taLeftJustify && !IsMasked()) Invalidate();
  // Entered while showing the field's display form: the field shown again, now in its edit
  // form, before the user types into it ("000015" would otherwise turn into "15" under the
  // first key, the key landing at the start).
  if (AValue && IsDataLinkActive() && HasField() && FieldAccessible() && fDataLink->CanModify()) {
    TField* field = fDataLink->Field();
    // Both comparisons are needed. The first makes sure the edit still holds the untouched display
    // form, so no typed text is lost; the second skips the reset when both forms are the same.
    if (Text() == field->DisplayText() && Text() != field->Text()) fDataLink->Reset();
  }
}

// The focus state is set first, so a field shown in its display form is switched to its edit form
// before the inherited DoEnter runs.
void TNCLCustEdit::DoEnter() {
  SetFocused(true);
  EditStateChanged();
  TCustomMaskEdit::DoEnter();
  // Locks only the inherited state, so fBaseReadOnly keeps what was requested.
  if (IsDataLinkActive() && !fDataLink->CanModify()) TCustomMaskEdit::SetReadOnly(true);
  // Posted rather than sent, so the selection is made after the current message has been dealt
  // with and is not undone by the rest of the entering.
  if (fAutoSelectOnEnter && !ReadOnly()) Application().PostMessage(Handle(), EM_SETSEL, 0, -1);
}

void TNCLCustEdit::DoExit() {
  // A read-only edit writes nothing back and validates nothing; it still tells OnExit.
  if (ReadOnly()) {
    SetFocused(false);
    TCustomMaskEdit::DoExit();
    return;
  }
  // Leaving runs in a fixed order: validate, BeforeExit, write the record, and only then give up
  // the focus state and run the inherited exit. If ValidateInput returns false, the focus is taken
  // back and the inherited DoExit is not called.
  try {
    const bool ok = ValidateInput();
    BeforeExit();
    if (IsDataLinkActive() && DatasetEditing() && !ReadOnly()) {
      // EAbort is the silent exception: an update given up that way does not stop the exit. Other
      // exceptions go to the outer handler.
      try {
        fDataLink->UpdateRecord();
      } catch (const EAbort&) {
      }
    }
    if (ok) {
      SetFocused(false);
      DoCheckCursor();
      EditStateChanged();
      ValidateEdit();
      TCustomMaskEdit::DoExit();
    } else {
      SelectAll();
      if (CanFocus()) SetFocus();
    }
  } catch (...) {
    // A failed write or check keeps the user in the edit with the text selected; the exception
    // still goes on, so that it gets reported.
    SelectAll();
    if (CanFocus()) SetFocus();
    throw;
  }
}

// The search starts at the parent, so the edit itself does not count as its own descendant, and
// null gives false. CM_CANCELMODE relies on this: a press on the edit closes the pop-up, one on a
// control inside the pop-up does not.
bool TNCLCustEdit::IsDescendant(TControl* AControl) const {
  return AControl && IsWithin(AControl->Parent(), this);
}

// ---- keys

bool TNCLCustEdit::IsValidChar(WideChar AKey) {
  // A bound field decides which characters its text takes.
  if (IsDataLinkActive() && HasField()) return fDataLink->Field()->IsValidChar(AKey);
  return true;
}

// Delete and Shift+Insert (paste) change the text without sending a character, so DataLinkKeyPress
// would not see them; edit mode is asked for here instead.
void TNCLCustEdit::DataLinkKeyDown(Word& AKey, TShiftState AShift) {
  if (!IsDataLinkActive()) return;
  if (AKey == VK_DELETE || (AKey == VK_INSERT && (AShift & nx_widgets::ssShift))) fDataLink->Edit();
}

void TNCLCustEdit::KeyDown(Word& AKey, TShiftState AShift) {
  if (IsPopupVisible()) {
    // The pop-up takes the key instead of the edit's key event; what it leaves is still the
    // edit window's (Left, Right, Home and End move the caret).
    fPopup->KeyDown(AKey, AShift);
    EditWindowKeyDown(AKey, AShift);
    return;
  }
  DataLinkKeyDown(AKey, AShift);
  TCustomMaskEdit::KeyDown(AKey, AShift);
}

bool TNCLCustEdit::HandleSpecialKey(WideChar& AKey) {
  const bool popup = IsPopupVisible();
  // Takes Enter (13) and Esc (27), and Ctrl+Enter (10) only while the pop-up is open. An open
  // pop-up uses up the key: Esc closes it without accepting, the other two accept.
  if (!(AKey == 13 || AKey == 27 || (AKey == 10 && popup))) return false;
  if (popup) {
    CloseUpPopup(AKey != 27);
    AKey = 0;
    return true;
  }
  // WM_GETDLGCODE claims the keys for the edit, so the form gets Enter and Esc only by being told
  // here. The message is posted, so for Enter the form acts after the text has been written to the
  // record below.
  if (nx_widgets::TCustomForm* form = GetParentForm(this))
    Application().PostMessage(form->Handle(), CM_DIALOGKEY, AKey);
  // Enter is finished here and zeroed, which stops KeyPress. Esc keeps its value, so that KeyPress
  // goes on to DataLinkKeyPress, which resets the field.
  if (AKey == 13) {
    if (!ReadOnly()) {
      (void)ValidateInput();
      if (IsDataLinkActive() && !ReadOnly() && DatasetEditing()) fDataLink->UpdateRecord();
    }
    TCustomMaskEdit::KeyPress(AKey);
    AKey = 0;
  }
  return true;
}

// Zeroing AKey drops the key. A printable character the field refuses gives a beep. Backspace (8),
// Ctrl+V (22), Ctrl+X (24) and accepted characters need edit mode and are dropped when the dataset
// refuses it. Ctrl+C (3) matches no branch and passes through without putting the dataset into
// edit mode.
void TNCLCustEdit::DataLinkKeyPress(WideChar& AKey, bool AValid) {
  if (!IsDataLinkActive()) return;
  if (AKey >= 32 && !AValid) {
    nx_widgets::MessageBeep(0);
    AKey = 0;
    return;
  }
  if (AKey == 8 || AKey == 22 || AKey == 24 || AKey >= 32) {
    if (!fDataLink->Edit()) AKey = 0;
  } else if (AKey == 27) {
    fDataLink->Reset();
    SelectAll();
    AKey = 0;
  }
}

// The key passes through three stages, and each may end it by setting it to 0: special keys, the
// data link, then the inherited handling. The return value of HandleSpecialKey is not used; only
// the key tells whether to go on.
void TNCLCustEdit::KeyPress(WideChar& AKey) {
  HandleSpecialKey(AKey);
  if (AKey == 0) return;
  const bool valid = IsValidChar(AKey);
  DataLinkKeyPress(AKey, valid);
  if (AKey == 0) return;
  TCustomMaskEdit::KeyPress(AKey);
}

// ---- clipboard guards

void TNCLCustEdit::CheckCanPaste() {
  // EAbort is the quiet refusal GuardedClipboard waits for; it is thrown before the text is saved
  // or the dataset is asked for edit mode.
  if (ReadOnly()) throw EAbort(u"");
}
void TNCLCustEdit::CheckCanCut() {
  if (ReadOnly()) throw EAbort(u"");
}
void TNCLCustEdit::CheckCanUndo() {
  if (ReadOnly()) throw EAbort(u"");
}
void TNCLCustEdit::CheckCanClear() {
  if (ReadOnly()) throw EAbort(u"");
}

// Runs one clipboard or undo message between a check and follow-up steps. With an active link the
// message is carried out only if the dataset enters edit mode, and AAfter runs after it. Without
// one it is carried out directly, and AUnlinkedSteps adds the general follow-up, which WM_CUT
// leaves out. An exception ends here: the old text is restored and ClipboardFailed is told.
void TNCLCustEdit::GuardedClipboard(TMessage& AMessage, void (TNCLCustEdit::*ACheck)(), void (TNCLCustEdit::*AAfter)(),
                                    bool AUnlinkedSteps) {
  try {
    (this->*ACheck)();
  } catch (const EAbort&) {
    return;  // refused silently
  }
  // Taken after the check and before the change, so it is the text to return to if a step below
  // throws.
  const String saved = Text();
  try {
    if (!IsDataLinkActive()) {
      TCustomMaskEdit::WndProc(AMessage);
      if (AUnlinkedSteps) {
        AfterUnlinkedChange();
        EditStateChanged();
      }
    } else if (fDataLink->Edit()) {
      TCustomMaskEdit::WndProc(AMessage);
      (this->*AAfter)();
    }
  } catch (...) {
    // Never half a change: the text from before, selected.
    nx_widgets::TCustomEdit::SetText(saved);
    SelectAll();
    if (CanFocus()) SetFocus();
    ClipboardFailed();
  }
}

void TNCLCustEdit::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_CUT: GuardedClipboard(AMessage, &TNCLCustEdit::CheckCanCut, &TNCLCustEdit::AfterCut, false); return;
    case WM_PASTE: GuardedClipboard(AMessage, &TNCLCustEdit::CheckCanPaste, &TNCLCustEdit::AfterPaste, true); return;
    case WM_CLEAR: GuardedClipboard(AMessage, &TNCLCustEdit::CheckCanClear, &TNCLCustEdit::AfterClear, true); return;
    case WM_UNDO: GuardedClipboard(AMessage, &TNCLCustEdit::CheckCanUndo, &TNCLCustEdit::AfterUndo, true); return;
    // Claiming the keys brings Enter and Esc to KeyPress, where the pop-up and the record update
    // depend on them.
    case WM_GETDLGCODE: AMessage.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS; return;
    case WM_KILLFOCUS:
      TCustomMaskEdit::WndProc(AMessage);
      // A text that does not fill the mask is told when the edit is left (CM_EXIT).
      fForcedFocusOnPopupClose = false;
      // With the flag cleared above, CloseUpPopup hides the pop-up without pulling the focus back
      // from the control that is just receiving it.
      CloseUpPopup(AcceptOnFocusLoss());
      return;
    case CM_CANCELMODE:
      TCustomMaskEdit::WndProc(AMessage);
      // LParam is the control that was pressed. A press inside the pop-up must leave it open, or
      // its own controls could not be used.
      if (IsPopupVisible() && !IsDescendant(reinterpret_cast<TControl*>(AMessage.LParam))) CloseUpPopup(AcceptOnFocusLoss());
      return;
    case CM_GETDATALINK: AMessage.Result = IsDataLinkActive() ? reinterpret_cast<LRESULT>(fDataLink) : 0; return;
    default: TCustomMaskEdit::WndProc(AMessage);
  }
}

// ---- the pop-up

TNCLPopupWindow* TNCLCustEdit::GetPopupWindow() {
  // The window is made on first use, and an edit without a pop-up gets null on each call. The
  // pop-up only asks to be closed: its callback leads to CloseUpPopup, so closing takes the same
  // path whoever starts it.
  if (!fPopup) {
    if (TNCLPopupWindow* popup = CreatePopupWindow()) {
      fPopup = popup;
      fPopup->OnCloseUp = [this](bool AAccept) { CloseUpPopup(AAccept); };
    }
  }
  return fPopup;
}

void TNCLCustEdit::FreePopupWindow() {
  delete fPopup;
  fPopup = nullptr;
}

// Asking has a side effect: the pop-up is created if the edit has one, so after a true result
// fPopup is set.
bool TNCLCustEdit::IsPopupVisible() {
  TNCLPopupWindow* popup = GetPopupWindow();
  return popup && popup->Visible();
}

TPoint TNCLCustEdit::GetPopupPosition(TNCLPopupWindow* APopup) {
  // The edit's rectangle on the screen: its top-level window's place plus the way down.
  const nx_widgets::TControl* top = nx_widgets::TopLevelOf(this);
  const TPoint origin = ClientToTop(TPoint{0, 0});
  const TPoint corner = ClientToTop(TPoint{Width(), Height()});
  // For a top-level window at (100, 50) and an edit of 120 by 21 at (20, 30) inside it, origin is
  // (20, 30), corner is (140, 51) and the rectangle becomes (120, 80)-(240, 101).
  const TRect rect{top->Left() + origin.X, top->Top() + origin.Y, top->Left() + corner.X, top->Top() + corner.Y};
  return NCLRect::GetHappyPosition(rect, APopup->Width(), APopup->Height(), false);
}

void TNCLCustEdit::DropDownPopup(bool ADisableEdit) {
  if (IsDataLinkActive()) fDataLink->Edit();
  // Must be set before DoDropDown, which reads it after showing the window.
  fDisableEditOnPopup = ADisableEdit;
  DoDropDown();
}

void TNCLCustEdit::DoDropDown() {
  TNCLPopupWindow* popup = GetPopupWindow();
  // The edit must already have the focus, which is why a click on the glyph focuses it first. A
  // read-only or disabled edit does not drop down, and a visible pop-up is not shown twice.
  if (!popup || ReadOnly() || !Enabled() || popup->Visible() || !Focused()) return;
  BeforeDropDown();
  if (CanFocus()) SetFocus();
  popup->Show(GetPopupPosition(popup));
  // The lock uses the inherited setter, so fBaseReadOnly keeps the requested state and
  // CloseUpPopup can restore it from there.
  if (fDisableEditOnPopup) {
    TCustomMaskEdit::SetReadOnly(true);
    Application().HideCaret(Handle());
  }
}

// A new caret starts hidden, so it is shown last, after UpdateCaret has placed it. Bold text gets
// a caret two pixels wide instead of one.
void TNCLCustEdit::RecreateCaret() {
  Application().CreateCaret(Handle(), (Font().Style & nx_graphics::fsBold) ? 2 : 1, GetTextHeight());
  UpdateCaret();
  Application().ShowCaret(Handle());
}

void TNCLCustEdit::TryApplyPopupValue() {
  if (CanApplyPopupValue()) ApplyPopupValueAndSelect();
}

// Edit mode is asked for first, so that the value arrives in a record that is already being
// edited.
void TNCLCustEdit::ApplyPopupValueAndSelect() {
  if (IsDataLinkActive()) fDataLink->Edit();
  ApplyPopupValue();
  SelectAll();
}

void TNCLCustEdit::CloseUpPopup(bool AAccept) {
  // Nothing to hide, but a value may still be waiting from the pop-up; accepting applies it if the
  // edit may be changed.
  if (!IsPopupVisible()) {
    if (HasPendingPopupValue() && AAccept && EditCanModify()) {
      TryApplyPopupValue();
      if (Focused()) SelectAll();
    }
    return;
  }
  // Whoever holds the mouse capture is made to give it up before the window disappears; otherwise
  // it would go on receiving the mouse for a hidden pop-up.
  if (nx_widgets::TControl* capture = Application().Capture()) capture->Perform(WM_CANCELMODE);
  BeforeCloseUp();
  fPopup->Hide();
  if (CanFocus() && fForcedFocusOnPopupClose) {
    try {
      SetFocus();
      if (Focused()) RecreateCaret();
    } catch (...) {
      // The close-up must finish (the drop-down's lock undone below); a focus that cannot
      // come back is reported, not raised.
      ReportUnraisedFailure(u"TNCLCustEdit: the focus could not return after the drop-down closed",
                            std::current_exception());
    }
  }
  // The flag holds for one close only: a focus loss clears it, and each close of a visible pop-up
  // sets it again.
  fForcedFocusOnPopupClose = true;
  // The lock of the drop-down undone: the last requested state, merged again.
  SetReadOnly(fBaseReadOnly);
  Invalidate();
  // Holds only while the value is applied and has to be cleared on both ways out, or it would stay
  // set after an exception.
  fDisableWhispererWindowUpdate = true;
  try {
    // Comes after the lock has been undone, because a drop-down that disabled the edit left it
    // read-only and the value is applied to the edit itself.
    if (AAccept && EditCanModify()) {
      TryApplyPopupValue();
      if (Focused()) SelectAll();
    }
  } catch (...) {
    fDisableWhispererWindowUpdate = false;
    throw;
  }
  fDisableWhispererWindowUpdate = false;
}

// ---- TNxEdit

bool NxDatasetAcceptsChar(TNCLCustEdit& AEdit, bool AEditAccepts, WideChar AKey) {
  // The dataset can only narrow the edit's verdict: a character the edit refused stays refused,
  // and without a validating dataset the edit's answer stands.
  if (AEditAccepts && AEdit.IsDataLinkActive()) {
    if (auto validator = SupportsObject<INxValidationCharObject>(AEdit.DataLink()->DataSet()))
      return validator->IsValidChar(AEdit.DataField(), AKey);
  }
  return AEditAccepts;
}

// The name goes before the text, so whatever text setting the name leaves behind is replaced by
// the model's. Enabled and ReadOnly go through the merging setters, so a model cannot enable the
// edit over an inaccessible field.
void AssignNxEditModel(TNCLCustEdit& AEdit, const ::TNxEdit& AModel) {
  AEdit.SetName(AModel.Name());
  AEdit.SetText(AModel.Text());
  AEdit.SetMaxLength(AModel.MaxLength());
  AEdit.SetVisible(AModel.Visible());
  AEdit.SetEnabled(AModel.Enabled());
  AEdit.SetReadOnly(AModel.ReadOnly());
}

bool TNxEdit::IsValidChar(WideChar AKey) { return NxDatasetAcceptsChar(*this, TNCLEdit::IsValidChar(AKey), AKey); }

void TNxEdit::AssignModel(const ::TNxEdit& AModel) { AssignNxEditModel(*this, AModel); }

}  // namespace nx_nvcl


// ---- the buttoned edit

namespace nx_nvcl {

namespace {
// Used in two ways: as the transparent colour of the glyph's bitmap and as the mark for a button
// colour that is not to be painted. A style colour with this value would therefore not be filled.
constexpr TColor kNoFill = 0xFF00FF;
// Fills the bitmap when the image index lies beyond the list or there is no list, so a wrong index
// shows on the screen.
constexpr TColor kRed = 0x0000FF;
}  // namespace

TNCLEditButton::TGlyph::TGlyph(TNCLEditButton* AButton, TNCLCustButtonedEdit* AEdit)
    : TWinControl(AEdit), fButton(AButton), fEdit(AEdit) {
  SetVisible(false);
  SetTabStop(false);
  SetCursor(nx_widgets::crArrow);
  SetParent(AEdit);
}

void TNCLEditButton::TGlyph::SetState(TButtonState AValue) {
  fState = AValue;
  Invalidate();
}

int TNCLEditButton::TGlyph::GetStateImageIndex() {
  // GetImages comes first because it may attach the shared list and set the indexes read below.
  // The result -1 means there is no image to load.
  if (!fEdit->GetImages() || !Visible()) return -1;
  // With image 2, hot 4 and disabled 0, an enabled glyph gives 3, a hot one 5 and a disabled one
  // 0. An index of -1 is unset and falls back to the normal image, so without a disabled index the
  // result would be 2, the disabled half of that pair.
  int index = fButton->ImageIndex();
  if (Enabled()) {
    if (fState == TButtonState::bsHot && fButton->HotImageIndex() != -1) index = fButton->HotImageIndex();
    if (fState == TButtonState::bsPushed && fButton->PressedImageIndex() != -1) index = fButton->PressedImageIndex();
    // The shared list keeps each image as a pair: disabled at the even index, enabled next.
    return index + 1;
  }
  if (fButton->DisabledImageIndex() != -1) index = fButton->DisabledImageIndex();
  return index;
}

void TNCLEditButton::TGlyph::LoadBitmap(int AIndex) {
  // The cache is keyed by the index alone. A change of size or of the list's contents must call
  // ResetBitmapIndex, or the old picture stays. A negative index keeps the bitmap as it is.
  if (AIndex < 0 || AIndex == fBitMapIndexLoaded) return;
  const TRect client = ClientRect();
  nx_graphics::TImageList* images = fEdit->GetImages();
  const bool beyond = !images || AIndex >= images->Count();
  fBitMap = nx_graphics::TSurface(std::max(1, client.Width()), std::max(1, client.Height()),
                                  nx_graphics::ColorToPixel(beyond ? kRed : kNoFill));
  if (!beyond) {
    nx_graphics::TRasterCanvas canvas(fBitMap);
    const nx_graphics::TSize size = ImageSizeOnScreen(*images);
    // Centres the image by its size on the screen: in a glyph 20 wide, an image 16 wide starts at
    // 2.
    DrawImageOnScreen(*images, canvas, (client.Width() - size.cx) / 2, (client.Height() - size.cy) / 2, AIndex);
  }
  fBitMapIndexLoaded = AIndex;
}

void TNCLEditButton::TGlyph::Paint(TCanvas& ACanvas) {
  if (!Visible()) return;
  if (!fEdit->GetImages()) {
    fEdit->PaintPlainButton(ACanvas, ClientRect(), fState == TButtonState::bsPushed);
    return;
  }
  TColor font = 0, back = 0;
  if (!NCLSystemStyleActive()) {
    TNCLCustEditStyleHook::GetEditColors(fEdit, font, back);
    SetColor(back);
  }
  LoadBitmap(GetStateImageIndex());
  const TRect client = ClientRect();
  TColor fill;
  // The order decides: read-only or disabled wins over hot, and hot over focused.
  if (fEdit->ReadOnly() || !fEdit->Enabled()) fill = fEdit->EditButtonDisabledColor();
  else if (fState == TButtonState::bsHot || fMouseOver) fill = fEdit->EditButtonHotColor();
  else if (fEdit->Focused()) fill = fEdit->EditButtonFocusedColor();
  else fill = fEdit->EditButtonNormalColor();
  if (fill != kNoFill) {
    ACanvas.Brush.Color = fill;
    ACanvas.FillRect(client);
  }
  // Drawn over the fill; the bitmap's background has the transparent colour, so the fill shows
  // around the image.
  if (!fBitMap.IsEmpty()) ACanvas.TransparentDraw(TRect{0, 0, fBitMap.Width(), fBitMap.Height()}, fBitMap, fBitMap.BoundsRect(), kNoFill);
}

void TNCLEditButton::TGlyph::WndProc(TMessage& AMessage) {
  // A context menu request on the button reaches the edit only when the edit has a menu.
  if (AMessage.Msg == WM_CONTEXTMENU && !(fEdit && fEdit->PopupMenu())) return;
  // The inherited handling runs first, so the state set below is the last word after any click it
  // raises.
  TWinControl::WndProc(AMessage);
  switch (AMessage.Msg) {
    case WM_LBUTTONDOWN:
      if (nx_widgets::TPopupMenu* menu = fButton->DropDownMenu();
          menu && !(fEdit->ComponentState() & csDesigning)) {
        // The menu takes the press: no pushed state, and the release clicks nothing.
        nx_widgets::Application().ReleaseCapture();
        const TPoint at = nx_widgets::ClientToScreen(*this, TPoint{0, fEdit->Height()});
        menu->Popup(at.X, at.Y);
      } else {
        SetState(TButtonState::bsPushed);
      }
      break;
    // The state returns to normal even if the mouse is still over the glyph; fMouseOver keeps the
    // hot fill in Paint until the mouse leaves.
    case WM_LBUTTONUP: SetState(TButtonState::bsNormal); break;
    case CM_MOUSEENTER:
      fMouseOver = true;
      SetState(TButtonState::bsHot);
      break;
    case CM_MOUSELEAVE:
      fMouseOver = false;
      SetState(TButtonState::bsNormal);
      break;
    case CM_VISIBLECHANGED: fButton->UpdateBounds(); break;
    default: break;
  }
}

void TNCLEditButton::TGlyph::Click() {
  // The edit is the sender of the click.
  fEdit->GlyphClick();
}

TNCLEditButton::TNCLEditButton(TNCLCustButtonedEdit* AEditControl) : fEditControl(AEditControl) {
  fGlyph = new TGlyph(this, AEditControl);
}

// The edit owns the glyph and may free it before the button goes; clearing the pointer keeps the
// button from deleting it a second time.
TNCLEditButton::TGlyph::~TGlyph() {
  if (fButton && fButton->fGlyph == this) fButton->fGlyph = nullptr;
}

TNCLEditButton::~TNCLEditButton() {
  if (!fGlyph) return;
  TGlyph* glyph = fGlyph;
  // Cleared before the glyph is detached, so messages sent on the way find no glyph in
  // UpdateBounds, and the glyph's destructor has nothing to clear.
  fGlyph = nullptr;
  glyph->SetParent(nullptr);
  delete glyph;
}

void TNCLEditButton::UpdateBounds() {
  if (!fGlyph) return;  // while the glyph is being made
  TNCLCustButtonedEdit* edit = fEditControl;
  // The image width is the list's, made for 96 dpi: the button is as wide as its image on
  // the screen.
  const int width = CFxDPIScaling::Scale(fImageWidth);
  // With a 16 wide image at 96 dpi, an edit of 120 by 21 with a border and no bevel, left is 120 -
  // 16 - 3 - 1 = 100 and height is 21 - 2 - 2 = 17.
  int height = edit->Height() - 2;
  int left = edit->Width() - width - 3;
  if (edit->BorderStyle() != nx_widgets::TEditBorderStyle::bsNone) {
    left -= 1;
    height -= 2;
  }
  if (edit->BevelKind() != TBevelKind::bkNone) {
    // Each bevel cut that is present adds one bevel width. The left edge is not looked at, because
    // the button sits at the right.
    const int bevel = (edit->BevelInner() != TBevelCut::bvNone ? edit->BevelWidth() : 0) +
                      (edit->BevelOuter() != TBevelCut::bvNone ? edit->BevelWidth() : 0);
    if (edit->BevelEdges() & beRight) left -= bevel;
    if (edit->BevelEdges() & beTop) height -= bevel;
    if (edit->BevelEdges() & beBottom) height -= bevel;
  }
  fGlyph->SetBounds(left, 0, width, height);
  // The bitmap was made for the old size, so it must be built again even when the index stays the
  // same.
  fGlyph->ResetBitmapIndex();
}

void TNCLEditButton::SetIndex(int& AField, int AValue) {
  if (AField == AValue) return;
  AField = AValue;
  // Repainting is enough: Paint works out the index again and LoadBitmap notices that it differs
  // from the loaded one.
  fGlyph->Invalidate();
}
void TNCLEditButton::SetImageIndex(int AValue) { SetIndex(fImageIndex, AValue); }
void TNCLEditButton::SetHotImageIndex(int AValue) { SetIndex(fHotImageIndex, AValue); }
void TNCLEditButton::SetPressedImageIndex(int AValue) { SetIndex(fPressedImageIndex, AValue); }
void TNCLEditButton::SetDisabledImageIndex(int AValue) { SetIndex(fDisabledImageIndex, AValue); }
void TNCLEditButton::SetImageWidth(int AValue) {
  if (fImageWidth == AValue) return;
  fImageWidth = AValue;
  UpdateBounds();
}
// A hidden button takes no room; the width the glyph still has is not reported.
int TNCLEditButton::Width() const { return fGlyph->Visible() ? fGlyph->Width() : 0; }
bool TNCLEditButton::Visible() const { return fGlyph->Visible(); }
// The margins come last, because they are taken from the width that UpdateBounds sets.
void TNCLEditButton::SetVisible(bool AValue) {
  fGlyph->SetVisible(AValue);
  UpdateBounds();
  fEditControl->UpdateEditMargins();
}
bool TNCLEditButton::Enabled() const { return fGlyph->Enabled(); }
void TNCLEditButton::SetEnabled(bool AValue) {
  if (fGlyph->Enabled() == AValue) return;
  fGlyph->SetEnabled(AValue);
  fGlyph->Invalidate();
}
void TNCLEditButton::Click() { fGlyph->Click(); }
// The button gets no notifications itself, so the edit is registered for the menu's freeing; its
// Notification then calls this with null. The old menu is released first, so it no longer reports
// to this edit.
void TNCLEditButton::SetDropDownMenu(nx_widgets::TPopupMenu* AValue) {
  if (fDropDownMenu == AValue) return;
  if (fDropDownMenu) fDropDownMenu->RemoveFreeNotification(fEditControl);
  fDropDownMenu = AValue;
  if (AValue) AValue->FreeNotification(fEditControl);
}

HRESULT TNCLCustButtonedEdit::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AObj && AIID == INCLButtonInCustomEdit::IID) {
    *AObj = static_cast<INCLButtonInCustomEdit*>(this);
    return S_OK;
  }
  return TNCLCustEdit::QueryInterface(AIID, AObj);
}

TIntfPtr<INCLEditButton> TNCLCustButtonedEdit::GetButtonIntf() {
  return TIntfPtr<INCLEditButton>(static_cast<INCLEditButton*>(fButton));
}

TNCLCustButtonedEdit::TNCLCustButtonedEdit(TComponent* AOwner) : TNCLCustEdit(AOwner) {
  // Set before the button exists, which is why the callback tests fButton after a list has gone.
  fImageChangeLink.OnChange = [this](nx_graphics::TChangeLink& ALink) {
    if (ALink.Sender()) {
      ImageListChange();
      return;
    }
    // The list was freed: the edit lets go of it.
    fImages = nullptr;
    fImagesShared = false;
    if (!fButton) return;
    fButton->UpdateBounds();
    UpdateEditMargins();
    if (fButton->Glyph()) fButton->Glyph()->Invalidate();
  };
  fButton = new TNCLEditButton(this);
  fButton->UpdateBounds();
  ResetButtonColors();
}

void TNCLCustButtonedEdit::AfterConstruction() {
  TNCLCustEdit::AfterConstruction();
  ResetButtonColors();
}

TNCLCustButtonedEdit::~TNCLCustButtonedEdit() {
  // Unregistered before anything is deleted, so a change of the list cannot call into an edit that
  // is half gone.
  LinkImages(nullptr);
  if (fButton && fButton->DropDownMenu()) fButton->SetDropDownMenu(nullptr);
  delete fButton;
  fButton = nullptr;
}

void TNCLCustButtonedEdit::Notification(TComponent* AComponent, TOperation AOperation) {
  TNCLCustEdit::Notification(AComponent, AOperation);
  // The test of AComponent matters: without it, a null component would match a button that has no
  // menu.
  if (AOperation == TOperation::opRemove && fButton && AComponent &&
      AComponent == static_cast<TComponent*>(fButton->DropDownMenu()))
    fButton->SetDropDownMenu(nullptr);
}

// Moves only the change registration and leaves fImages alone, so callers set that themselves.
// Null just detaches from the present list.
void TNCLCustButtonedEdit::LinkImages(nx_graphics::TImageList* AList) {
  if (fImageChangeLink.Sender()) fImageChangeLink.Sender()->UnRegisterChanges(&fImageChangeLink);
  if (AList) AList->RegisterChanges(&fImageChangeLink);
}

void TNCLCustButtonedEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TNCLCustEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (fButton) fButton->UpdateBounds();
}

void TNCLCustButtonedEdit::Paint(TCanvas& ACanvas) {
  // Fetching the shared list may change the button's width and indexes, so it is done before the
  // edit is painted.
  if (fButton && fButton->Visible()) GetImages();
  TNCLCustEdit::Paint(ACanvas);
}

void TNCLCustButtonedEdit::SetBevelKind(TBevelKind AValue) { SetBevel(fBevelKind, AValue); }
void TNCLCustButtonedEdit::SetBevelInner(TBevelCut AValue) { SetBevel(fBevelInner, AValue); }
void TNCLCustButtonedEdit::SetBevelOuter(TBevelCut AValue) { SetBevel(fBevelOuter, AValue); }
void TNCLCustButtonedEdit::SetBevelEdges(unsigned AValue) { SetBevel(fBevelEdges, AValue); }
void TNCLCustButtonedEdit::SetBevelWidth(int AValue) { SetBevel(fBevelWidth, AValue); }

// Attaches the shared list on first need and tries again on each call until the registry has it.
// fImagesShared marks the list as borrowed, so a style change drops it but leaves a list given
// through SetImages in place. Under the system style no shared list is fetched.
nx_graphics::TImageList* TNCLCustButtonedEdit::GetImages() {
  if (!fImages && !NCLSystemStyleActive()) {
    if (auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext())) {
      if (TNCLImageList* shared = registry->GetImageList(u"ComponentImages")) {
        fImages = shared;
        fImagesShared = true;
        LinkImages(shared);
        InitButtonImages();
        fButton->SetImageWidth(shared->Width());
      }
    }
  }
  return fImages;
}

void TNCLCustButtonedEdit::SetImages(nx_graphics::TImageList* AList) {
  if (fImages == AList) return;
  fImages = AList;
  // The list now comes from the caller, so a style change must not drop it. After a null list,
  // GetImages may attach the shared one again.
  fImagesShared = false;
  LinkImages(AList);
  if (AList) fButton->SetImageWidth(AList->Width());
  fButton->UpdateBounds();
  UpdateEditMargins();
}

void TNCLCustButtonedEdit::InitButtonImages() {
  fButton->SetImageIndex(2);
  fButton->SetDisabledImageIndex(0);
  fButton->SetHotImageIndex(4);
  fButton->SetPressedImageIndex(4);
}

// Has to run again whenever the style changes, since the colours are stored and not looked up
// while painting. Under the system style the no-fill mark leaves the glyph's background alone.
void TNCLCustButtonedEdit::ResetButtonColors() {
  if (!NCLSystemStyleActive()) {
    fEditButtonNormalColor = NCLGetWEXOColor(u"acl_EditBackEnabled");
    fEditButtonDisabledColor = NCLGetWEXOColor(u"acl_EditBackDisabled");
    fEditButtonHotColor = NCLGetWEXOColor(u"acl_EditBackEnabled");
    fEditButtonFocusedColor = NCLGetWEXOColor(u"acl_EditBackEnabled");
  } else {
    fEditButtonNormalColor = kNoFill;
    fEditButtonDisabledColor = kNoFill;
    fEditButtonHotColor = NCLStyleManager() ? NCLGetWEXOColor(u"acl_EditButtonHot") : kNoFill;
    // No focused colour under the system style: the focused button is not filled.
    fEditButtonFocusedColor = kNoFill;
  }
}

void TNCLCustButtonedEdit::EditButtonClick() {
  if (IsDataLinkActive()) DataLink()->Edit();
  // A handler replaces the default action: with OnButtonClick set, ButtonClick does not open or
  // close the pop-up.
  if (OnButtonClick) OnButtonClick(this);
  else ButtonClick();
}

void TNCLCustButtonedEdit::ButtonClick() {
  // A click while the pop-up is open closes it and accepts its value; otherwise the pop-up opens
  // with typing locked.
  if (IsPopupVisible()) CloseUpPopup(true);
  else DropDownPopup(true);
}

void TNCLCustButtonedEdit::GlyphClick() {
  // The click is a section of the components' profiler (when the context has one).
  if (!fProfiler)
    if (auto profilers = TryGetExtension<INxProfilerACe>(RootAppContext())) fProfiler = profilers->GetCPNTProfiler();
  // The local reference makes sure that the section is left on the same profiler it was entered
  // on, whatever the click does to the member.
  const TIntfPtr<INxProfiler> profiler = fProfiler;
  if (profiler) profiler->EnterProc(Name(), u"OnGlyphButtonClick", nullptr);
  try {
    // Needed before the click, because DoDropDown refuses an edit without the focus.
    TControlHelper::FocusControl(this);
    EditButtonClick();
  } catch (...) {
    if (profiler) profiler->ExitProc(Name(), u"OnGlyphButtonClick", nullptr);
    throw;
  }
  if (profiler) profiler->ExitProc(Name(), u"OnGlyphButtonClick", nullptr);
}

void TNCLCustButtonedEdit::UpdateEditMargins() {
  if (!fButton) return;
  const int right = fButton->Visible() ? fButton->Width() + 1 : 0;
  // The high word holds the right margin and the low word the left one. A visible button 16 wide
  // gives 17 in the high word and 0 in the low one, so the text stops one pixel before the button.
  Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, static_cast<LPARAM>(right) << 16);
  Invalidate();
}

void TNCLCustButtonedEdit::KeyDown(Word& AKey, TShiftState AShift) {
  // Builds the key in the form fClickKey is stored in, the key code plus one bit per modifier:
  // Alt+Down is 0x28 + 0x8000 = 0x8028. The comparison is exact, so an extra modifier prevents the
  // match.
  TShortCut shortCut = AKey;
  if (AShift & nx_widgets::ssShift) shortCut |= 0x2000;
  if (AShift & nx_widgets::ssCtrl) shortCut |= 0x4000;
  if (AShift & nx_widgets::ssAlt) shortCut |= 0x8000;
  if (fButton->Visible() && shortCut == fClickKey) {
    fButton->Click();
    return;
  }
  TNCLCustEdit::KeyDown(AKey, AShift);
}

void TNCLCustButtonedEdit::WndProc(TMessage& AMessage) {
  // The edit handles the message first, so the button follows a state that has already changed.
  TNCLCustEdit::WndProc(AMessage);
  if (!fButton || !fButton->Glyph()) return;
  switch (AMessage.Msg) {
    case EM_SETREADONLY: fButton->SetEnabled(AMessage.WParam == 0); break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      Invalidate();
      fButton->Glyph()->Invalidate();
      break;
    case CM_BORDERCHANGED:
      // During loading the border may change before the other properties are read, so the layout
      // is left alone until then.
      if (!Loading()) fButton->UpdateBounds();
      break;
    case NXM_STYLECOLORSCHANGED:
      // Only a shared list is dropped; the next GetImages then fetches the one belonging to the
      // new style.
      if (fImagesShared) {
        LinkImages(nullptr);
        fImages = nullptr;
        fImagesShared = false;
      }
      ResetButtonColors();
      // The new images may have the same index as the loaded one, so the cached bitmap has to be
      // forgotten explicitly.
      fButton->Glyph()->ResetBitmapIndex();
      break;
    default: break;
  }
}

// ---- the edit's look under a custom style

void TNCLCustEditStyleHook::GetEditColors(TWinControl* AControl, TColor& AFontColor, TColor& ABackColor) {
  auto* edit = dynamic_cast<TNCLCustEdit*>(AControl);
  nx_widgets::TCustomStyleServices& style = nx_widgets::StyleServices();
  // Read-only looks the same as disabled, and this state wins over the edit's own colours.
  const bool disabled = (edit && edit->ReadOnly()) || !AControl->Enabled();
  if (disabled) {
    ABackColor = style.GetStyleColor(nx_widgets::scEditDisabled);
    AFontColor = style.GetStyleFontColor(nx_widgets::sfEditBoxTextDisabled);
  } else if (edit) {
    // A system colour has its high bit set and is negative as a signed number, so 0xFF000005 takes
    // the style's colour, while an explicit 0x00C0FFC0 is used as it is.
    ABackColor = static_cast<int32_t>(edit->Color()) >= 0 ? edit->Color() : style.GetStyleColor(nx_widgets::scEdit);
    AFontColor = static_cast<int32_t>(edit->Font().Color) >= 0 ? edit->Font().Color : style.GetStyleFontColor(nx_widgets::sfEditBoxTextNormal);
  } else {
    ABackColor = style.GetStyleColor(nx_widgets::scEdit);
    AFontColor = style.GetStyleFontColor(nx_widgets::sfEditBoxTextNormal);
  }
}

TNCLCustEditStyleHook::TNCLCustEditStyleHook(TWinControl* AControl) : TStyleHook(AControl) { UpdateColors(); }

void TNCLCustEditStyleHook::UpdateColors() { GetEditColors(Control(), fFontColor, fBrushColor); }

// Returns true when the message is finished here and must not be handled again. Under the system
// style the hook keeps out altogether.
bool TNCLCustEditStyleHook::HandleMessage(TMessage& AMessage) {
  if (NCLSystemStyleActive()) return false;
  TWinControl* control = Control();
  const Cardinal msg = AMessage.Msg;
  bool handled = false;
  // These messages may change the read-only or enabled state, the font or the colours. They are
  // passed to the control's own WndProc first, since UpdateColors reads that state, and are
  // reported as handled so they do not run twice.
  if (msg == EM_SETREADONLY || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == CB_SETCURSEL ||
      msg == CM_ENABLEDCHANGED || msg == CM_COLORCHANGED || msg == CM_FONTCHANGED ||
      (msg >= CN_CTLCOLORMSGBOX && msg <= CN_CTLCOLORSTATIC) || msg == NXM_STYLECOLORSCHANGED) {
    // The edit's state changes with the message: its own handling first, then the colours.
    control->WndProc(AMessage);
    UpdateColors();
    handled = true;
  } else if (msg == WM_NCPAINT) {
    NCLPaintHookFrame(control, AMessage.WParam, [this](TCanvas& ACanvas) { PaintNC(ACanvas); });
    handled = true;
  } else if (msg == WM_ERASEBKGND) {
    // WParam carries a pointer to the canvas here; without one the message is left to the default
    // handling.
    if (AMessage.WParam) {
      PaintBackground(*reinterpret_cast<TCanvas*>(AMessage.WParam));
      AMessage.Result = 1;
      handled = true;
    }
  }
  // Erasing the background may have painted over the frame, and the frame's colour follows
  // the focus: it is painted again.
  if (msg == WM_ERASEBKGND || msg == WM_SETFOCUS || msg == WM_KILLFOCUS) InvalidateNC();
  return handled;
}

void TNCLCustEditStyleHook::InvalidateNC() { Control()->InvalidateFrame(); }

void TNCLCustEditStyleHook::PaintBackground(TCanvas& ACanvas) {
  TWinControl* control = Control();
  ACanvas.SaveClip();
  // The glyph paints its own rectangle, so that is cut out of the fill; the saved clip is restored
  // afterwards for whatever paints next.
  if (auto* buttoned = dynamic_cast<TNCLCustButtonedEdit*>(control);
      buttoned && buttoned->Button() && buttoned->Button()->Glyph() && buttoned->Button()->Visible())
    ACanvas.ExcludeClipRect(buttoned->Button()->Glyph()->BoundsRect());
  ACanvas.Brush.Color = fBrushColor;
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.FillRect(control->ClientRect());
  ACanvas.RestoreClip();
}

void RegisterNCLEditStyleHook(nx_widgets::TClass AControlClass) {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(AControlClass, nx_widgets::StyleHookClassOf<TNCLCustEditStyleHook>());
}

void UnregisterNCLEditStyleHook(nx_widgets::TClass AControlClass) {
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(AControlClass, &typeid(TNCLCustEditStyleHook));
}

namespace {
// The unit's start and stop: the edit hook for the unit's edit classes.
struct TNCLEditUnit {
  TNCLEditUnit() {
    RegisterNCLEditStyleHook(&typeid(TNCLEdit));
    RegisterNCLEditStyleHook(&typeid(TNxEdit));
  }
  ~TNCLEditUnit() {
    UnregisterNCLEditStyleHook(&typeid(TNxEdit));
    UnregisterNCLEditStyleHook(&typeid(TNCLEdit));
  }
} gNCLEditUnit;
}  // namespace

// A read-only or disabled edit gets the disabled frame with or without the focus. The focus frame
// needs an editable edit with ShowFrameOnFocus set; without that setting a focused edit looks
// unfocused.
String TNCLCustEditStyleHook::FrameColorName(TWinControl* AControl) {
  auto* edit = dynamic_cast<TNCLCustEdit*>(AControl);
  if (!edit) return u"acl_EditFrameUnfocused";
  const bool editable = !edit->ReadOnly() && edit->Enabled();
  if (edit->Focused() && edit->ShowFrameOnFocus()) return editable ? u"acl_EditFocusFrame" : u"acl_EditFrameDisabled";
  return editable ? u"acl_EditFrameUnfocused" : u"acl_EditFrameDisabled";
}

void TNCLCustEditStyleHook::PaintNC(TCanvas& ACanvas) {
  TWinControl* control = Control();
  // The read-only or enabled state may have changed since the last message the hook saw, so the
  // colours are read again before painting.
  UpdateColors();
  const int w = control->Width(), h = control->Height();
  ACanvas.Brush.Color = fBrushColor;
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.FrameRect(TRect{0, 0, w, h});
  ACanvas.FrameRect(TRect{1, 1, w - 1, h - 1});
  // Keeps the frame drawing out of the inside. For 120 by 21 the excluded part is (2, 2)-(118,
  // 15), and the rounded frame runs along (1, 1)-(119, 20), so the lower rows stay open for its
  // bottom edge.
  ACanvas.ExcludeClipRect(TRect{2, 2, w - 2, h - 6});
  const nx_graphics::TPen pen = ACanvas.Pen;
  const nx_graphics::TBrush brush = ACanvas.Brush;
  ACanvas.Pen.Color = NCLGetWEXOColor(FrameColorName(control));
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  ACanvas.RoundRect(TRect{1, 1, w - 1, h - 1}, 2, 2);
  // The canvas belongs to the caller, so its pen and brush are put back as they were before the
  // frame was drawn.
  ACanvas.Pen = pen;
  ACanvas.Brush = brush;
}

}  // namespace nx_nvcl

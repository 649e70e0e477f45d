/*
 * Completes what the user types in a combo edit and decides when the text counts as changed. A
 * keystroke sets fKey in KeyDown, the text change arrives in Change, and Change may call
 * AutoComplete, which cuts out the token at the caret, asks FindFirstValid for a value and writes
 * it back through ChangeEditText. Separately, DoEnter stores the text as a baseline that KeyUp and
 * BeforeExit compare with, so AdmitChange on leaving follows only an edit by the user.
 */
#include "nx/nvcl/edits/uNxCustComboEdit.h"

#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

TNxCustComboEdit::TNxCustComboEdit(TComponent* AOwner) : TNCLCustComboEdit(AOwner) {}

bool TNxCustComboEdit::FindFirstValid(const String& AText) {
  (void)AText;
  fTextFirst.clear();
  return false;
}

TIntfPtr<INxContext> TNxCustComboEdit::GetContext() {
  return CFxCmplUlvex::FindContext(fOnGetContext, {this, DataSource()});
}

void TNxCustComboEdit::ChangeEditText(const String& AText) {
  if (AText == EditText()) return;
  const String text = AText;  // AText may be the previous text itself
  fPreviousText = EditText();
  SetEditText(text);
}

// Walks the pieces, reducing the caret offset by each piece and its comma. For "ab,cd" with the
// caret at 4 the first piece takes 3, leaving offset 1, so the token is "c" with start 4 and
// length 2. The length covers the whole piece, so that AutoComplete replaces all of it.
String TNxCustComboEdit::GetCompletionToken(const String& AText, int ACaret, int& AStart, int& ALength,
                                            bool& AHandled) {
  AStart = 1;
  ALength = 0;
  AHandled = false;
  if (ACaret < 1 || ACaret > static_cast<int>(AText.size())) return String();
  if (AText[static_cast<size_t>(ACaret - 1)] == u',') return String();
  int offset = ACaret;
  size_t from = 0;
  for (;;) {
    const size_t comma = AText.find(u',', from);
    const size_t end = comma == String::npos ? AText.size() : comma;
    const int length = static_cast<int>(end - from);
    if (length >= offset) {
      ALength = length;
      return AText.substr(from, static_cast<size_t>(offset));
    }
    if (comma == String::npos) return String();
    offset -= length + 1;
    AStart += length + 1;
    from = comma + 1;
  }
}

void TNxCustComboEdit::AutoComplete() {
  if (UseWhisperer()) {
    ShowWhisperer();
    return;
  }
  const int caret = SelStart();
  int start = 1, length = 0;
  bool handled = false;
  const String token = GetCompletionToken(EditText(), caret, start, length, handled);
  if (token.empty()) return;
  // Writing the completed text triggers Change again; with the flag down that nested call starts
  // no second completion. The guard raises it on every way out.
  fComplete = false;
  struct TRestore {
    bool& Flag;
    ~TRestore() { Flag = true; }
  } restore{fComplete};
  if (!handled && !FindFirstValid(token)) return;
  if (fAutoLookUp) LookUpByID(fIDFirst, false);
  // The completed value takes the token's own place (not the end of the text: the caret
  // may stand in an earlier token).
  const String text = EditText();
  // The 1-based start becomes a 0-based offset, and both values are clamped because an override
  // may return a range outside the text.
  const size_t from = std::min(static_cast<size_t>(std::max(start - 1, 0)), text.size());
  const size_t count = std::min(static_cast<size_t>(std::max(length, 0)), text.size() - from);
  SetDisableWhispererWindowUpdate(true);
  try {
    ChangeEditText(text.substr(0, from) + fTextFirst + text.substr(from + count));
  } catch (...) {
    SetDisableWhispererWindowUpdate(false);
    throw;
  }
  SetDisableWhispererWindowUpdate(false);
  // The completed rest is selected, so the next typed character replaces it.
  Perform(EM_SETSEL, static_cast<WPARAM>(from + fTextFirst.size()), caret);
}

bool TNxCustComboEdit::IsValidChar(WideChar AKey) {
  return NxDatasetAcceptsChar(*this, TNCLCustComboEdit::IsValidChar(AKey), AKey);
}

void TNxCustComboEdit::Change() {
  TNCLCustComboEdit::Change();
  if (ComponentState() & csDesigning) return;
  const int length = static_cast<int>(EditText().size());
  if (!fDoNotFindFirstValid && fComplete) {
    // Completing after a deletion would put back what the user has just removed.
    const bool deleting = fKey == VK_BACK || fKey == VK_DELETE;
    if (!deleting || UseWhisperer())
      if (length >= fMinLength && (length > fLastTextLength || UseWhisperer())) AutoComplete();
  }
  // Read again, since AutoComplete may have replaced the text.
  fLastTextLength = static_cast<int>(EditText().size());
}

void TNxCustComboEdit::KeyDown(Word& AKey, TShiftState AShift) {
  fWasKeyDown = true;
  if (AKey == VK_RETURN && !IsPopupVisible()) AdmitChange();
  TNCLCustComboEdit::KeyDown(AKey, AShift);
  fKey = AKey;
}

void TNxCustComboEdit::KeyUp(Word& AKey, TShiftState AShift) {
  if (!fChangedByUser && Focused() && fWasKeyDown && EditText() != fTextBeforeKeyDown && AKey != VK_RETURN &&
      !(AShift & (nx_widgets::ssCtrl | nx_widgets::ssAlt)))
    fChangedByUser = true;
  fWasKeyDown = false;
  TNCLCustComboEdit::KeyUp(AKey, AShift);
}

void TNxCustComboEdit::KeyPress(WideChar& AKey) {
  if (AKey == u'\t') {
    AKey = 0;
    return;
  }
  TNCLCustComboEdit::KeyPress(AKey);
}

void TNxCustComboEdit::DoEnter() {
  // The baseline is taken on entering the edit, not at each key press.
  fTextBeforeKeyDown = EditText();
  TNCLCustComboEdit::DoEnter();
}

void TNxCustComboEdit::BeforeExit() {
  TNCLCustComboEdit::BeforeExit();
  // The second test catches a key whose release has not arrived yet, so that KeyUp had no chance
  // to set the flag.
  if (fChangedByUser || (fWasKeyDown && EditText() != fTextBeforeKeyDown)) {
    AdmitChange();
    fChangedByUser = false;
  }
}

}  // namespace nx_nvcl

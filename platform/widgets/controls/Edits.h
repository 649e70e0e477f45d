// The window layer's single-line edit and its masked form.
//
// TCustomEdit keeps its text, a selection (start and length; the caret stands at the end
// the user moved last), the caret of the application while it has the focus
// (TApplication::CreateCaret/SetCaretPos/ShowCaret), the clipboard commands as messages
// (WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, WM_UNDO; one step of undo), left and right margins
// (EM_SETMARGINS), read-only (EM_SETREADONLY) and a length limit for what the user types or
// pastes (MaxLength; the program sets any text). Text from the clipboard is outside input:
// it arrives checked (a lone surrogate becomes U+FFFD), a line break ends it, and what does
// not fit the limit is refused with a beep. With NumbersOnly the user's input must be digits
// 0-9: a typed or pasted text holding anything else is refused with a beep (the program sets
// any text). TextHint is a grey cue shown in place of an empty text while the edit has not
// the focus.
//
// The edit keeps the caret in view: a text wider than the space between the margins scrolls
// sideways as the caret moves past either edge (typing, End, Home, the arrows, a selection),
// and what the margins leave out is not painted. Entered otherwise than by a press of the
// mouse on it (Tab, an accelerator, the program), the edit selects its whole text while
// AutoSelect is on (the default); Ctrl+A selects it all. A read-only edit shows no caret.
//
// TCustomMaskEdit adds an edit mask: "<mask>[;<keep literals>[;<blank>]]". In the mask, '0'
// is a required digit, '9' an optional one, 'L'/'l' a required/optional letter, 'A'/'a' a
// required/optional letter or digit, 'C'/'c' a required/optional character; '/' is the
// date separator of the format settings; '!' takes no position: a run of input positions
// that a text set by the program fills only in part shows its blanks in front (right
// aligned) instead of after; '\' takes the next character as a literal, and any other
// character is a literal. The blank (default '_') stands in free positions. Typing
// overwrites positions and skips literals (a literal typed where it stands, or right after
// the caret went past it, only moves on); a character that the position does not take beeps
// and is dropped; a paste that does not fit the mask changes nothing. ValidateEdit raises EMaskError when a required position is
// blank.
#pragma once

#include "platform/widgets/kernel/Beep.h"
#include "platform/widgets/kernel/Controls.h"

#include <vector>

namespace nx_widgets {

NX_DECLARE_EXCEPTION(EMaskError, Exception);

// The program's replacement of the selection: LParam points to the new text (a String),
// WParam non-zero keeps the text before for undo. It goes in as the program's text (read-only
// and the length limit do not refuse it); a masked edit takes it into its positions.
inline constexpr Cardinal EM_REPLACESEL = 0x00C2;
// The window style of an edit made as a multi-line edit (WindowStyle).
inline constexpr uint32_t ES_MULTILINE = 0x0004;

enum class TEditBorderStyle { bsNone, bsSingle };

// The control character that Ctrl and C, V, X or Z give an edit or a memo (3, 22, 24, 26: copy,
// paste, cut, undo), as the window system gives it to a native edit; 0 for any other key or
// with Shift or Alt held too. The key translation of the pump does not make these characters:
// the edits make them from the key-down and handle them as typed.
WideChar ClipboardCommandChar(Word AKey, TShiftState AShift);

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);

  void SetText(const String& AValue) override;
  String Text() const override { return fText; }

  // Selection (positions are UTF-16 units, 0 … length).
  int SelStart() const { return fSelStart; }
  int SelLength() const { return fSelLength; }
  void SetSelStart(int AValue) { SetSel(AValue, AValue); }
  void SetSelLength(int AValue) { SetSel(fSelStart, fSelStart + AValue); }
  // Selects from AStart to AEnd (-1: the end of the text); the caret goes to AEnd.
  void SetSel(int AStart, int AEnd);
  String SelText() const;
  void SelectAll() { SetSel(0, -1); }
  // The caret's position in the text.
  int CaretIndex() const { return fCaretIndex; }

  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool AValue) { Perform(EM_SETREADONLY, AValue ? 1 : 0); }
  int MaxLength() const { return fMaxLength; }
  void SetMaxLength(int AValue) { fMaxLength = AValue < 0 ? 0 : AValue; }
  bool Modified() const { return fModified; }
  void SetModified(bool AValue) { fModified = AValue; }
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment AValue);
  TEditBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TEditBorderStyle AValue);
  // The character shown for each character of the text (0: the text itself).
  WideChar PasswordChar() const { return fPasswordChar; }
  void SetPasswordChar(WideChar AValue);
  bool HideSelection() const { return fHideSelection; }
  void SetHideSelection(bool AValue);
  int LeftMargin() const { return fLeftMargin; }
  int RightMargin() const { return fRightMargin; }
  bool CanUndo() const { return fHasUndo; }
  // Entered by the keyboard or the program, the edit selects its whole text.
  bool AutoSelect() const { return fAutoSelect; }
  void SetAutoSelect(bool AValue) { fAutoSelect = AValue; }
  bool NumbersOnly() const { return fNumbersOnly; }
  void SetNumbersOnly(bool AValue) { fNumbersOnly = AValue; }
  const String& TextHint() const { return fTextHint; }
  void SetTextHint(const String& AValue) { DoSetTextHint(AValue); }

  void CutToClipboard() { Perform(WM_CUT); }
  void CopyToClipboard() { Perform(WM_COPY); }
  void PasteFromClipboard() { Perform(WM_PASTE); }
  void ClearSelection() { Perform(WM_CLEAR); }
  void Undo() { Perform(WM_UNDO); }

  // The x of the text position AIndex in client pixels (the caret's place before it).
  int PositionX(int AIndex);
  // The text position nearest to client x AX.
  int PositionAt(int AX);
  // The height of a line of text in the edit's font.
  int GetTextHeight();

  TNotifyEvent OnChange;

  void WndProc(TMessage& AMessage) override;
  // The background (erased through WM_ERASEBKGND, which a style hook may answer), the text,
  // the selection and the caret.
  void Paint(TCanvas& ACanvas) override;
  bool WantsKey(Word AKey) const override;
  uint32_t WindowExStyle() const override;

 protected:
  // Every change of the text: OnChange.
  virtual void Change();
  // Asked before the user's change of the text; false refuses it.
  virtual bool EditCanModify() { return true; }
  // Puts AText in place of the selection as the user's input (typing one character or
  // pasting); false when nothing could go in. The plain edit keeps MaxLength.
  virtual bool InsertUserText(const String& AText);
  // Deletes the selection (or, with none, the character before (ABackward) or after the
  // caret) as the user's input.
  virtual void DeleteUserText(bool ABackward);
  // The text painted: the text, or password characters.
  virtual String DisplayText() const;
  // Stores the cue shown in an empty edit without the focus, and repaints.
  virtual void DoSetTextHint(const String& AValue);
  // The colour request before painting (the canvas holds the edit's brush and font): the
  // plain edit asks nobody; answers whether the canvas's brush and font colours were set.
  virtual bool RequestColors(TCanvas& ACanvas) { return false; }
  // Replaces the text as the user's change: undo keeps the text before, Modified, Change.
  void ChangeText(const String& AValue, int ACaret);
  // EM_REPLACESEL: AText in place of the selection, the caret after it.
  virtual void ReplaceSelection(const String& AText);
  // The key event (OnKeyDown), then the edit window's own handling of the key.
  void KeyDown(Word& AKey, TShiftState AShift) override;
  // The edit window's own handling of a key down: caret and selection moves, Delete, Insert,
  // Ctrl+A and the clipboard keys. A key someone else took before the window (a pop-up that
  // leaves it unchanged) still moves the caret here.
  void EditWindowKeyDown(Word& AKey, TShiftState AShift);
  void KeyPress(WideChar& AKey) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  void DoEnter() override;
  void DoExit() override;
  void Resize() override;
  // The caret of the application follows the selection while the edit has the focus.
  void UpdateCaret();
  virtual void CreateEditCaret();

  void WMCopy();
  void DefaultCut();
  void DefaultPaste();
  void DefaultClear();
  void DefaultUndo();

 private:
  void SetSelInternal(int AAnchor, int ACaret);
  int TextOriginX();
  // Where AShown starts: by the alignment while it fits, else scrolled.
  int TextOriginX(const String& AShown);
  // The width between the margins that shows text.
  int TextAreaWidth() const;
  // The scroll that brings the caret into view (and no further than the text's end).
  void ScrollCaretIntoView();

  int fSelStart = 0;
  int fSelLength = 0;
  int fCaretIndex = 0;
  int fAnchor = 0;
  bool fReadOnly = false;
  int fMaxLength = 0;
  bool fModified = false;
  TAlignment fAlignment = taLeftJustify;
  TEditBorderStyle fBorderStyle = TEditBorderStyle::bsSingle;
  WideChar fPasswordChar = 0;
  bool fHideSelection = true;
  bool fNumbersOnly = false;
  String fTextHint;
  int fLeftMargin = 0;
  int fRightMargin = 0;
  String fUndoText;
  bool fHasUndo = false;
  bool fSelecting = false;
  bool fAutoSelect = true;
  // While a press of the mouse on the edit is handled (it may give the edit the focus).
  bool fPressing = false;
  int fScrollX = 0;
};

class TCustomMaskEdit : public TCustomEdit {
 public:
  explicit TCustomMaskEdit(TComponent* AOwner);

  const String& EditMask() const { return fEditMask; }
  // A new mask formats the text: what fits the positions stays, the rest is blank.
  void SetEditMask(const String& AValue);
  bool IsMasked() const { return !fPositions.empty(); }
  // The text as shown (with literals and blanks when masked).
  String EditText() const { return Text(); }
  void SetEditText(const String& AValue) { SetText(AValue); }
  // The text that belongs in a field: without blanks, and without literals unless the
  // mask keeps them.
  String MaskedValue() const;
  // EMaskError (the caret at the first blank required position) when a required position
  // is blank.
  virtual void ValidateEdit();
  // The text given by the program last (to which Reset returns).
  void SetText(const String& AValue) override;

 protected:
  // Esc: a changed text goes back to the program's last text.
  virtual void Reset();
  // Puts the caret on an editable position (the first after a literal).
  virtual void CheckCursor();
  bool InsertUserText(const String& AText) override;
  void DeleteUserText(bool ABackward) override;
  // Masked: as typed into the positions (what does not fit changes nothing).
  void ReplaceSelection(const String& AText) override;
  void KeyPress(WideChar& AKey) override;
  void DoEnter() override;

 private:
  struct TPosition {
    WideChar Literal = 0;  // a literal's character; 0 for an input position
    WideChar Kind = 0;     // '0', 'L', 'A' or 'C' (input positions)
    bool Required = false;
  };
  bool Fits(const TPosition& APosition, WideChar AChar) const;
  String Formatted(const String& AValue) const;
  int NextInput(int AIndex) const;

  String fEditMask;
  std::vector<TPosition> fPositions;
  bool fKeepLiterals = true;
  // "!" in the mask: a run of input positions given fewer characters shows its blanks first.
  bool fLeadingBlanks = false;
  WideChar fBlank = u'_';
  String fProgramText;
  bool fFormatting = false;
};

// Text that comes from outside (the clipboard, a paste) made safe for an edit: lone
// surrogates become U+FFFD and the text ends at its first NUL. A single-line edit's text
// also ends at its first line break; a multi-line edit's (AMultiLine) keeps its line breaks,
// each made CR LF.
String SanitizeEditInput(const String& AText, bool AMultiLine = false);
// The first AMax characters of AText (all of it when shorter), never ending inside a
// surrogate pair or between the CR and LF of a line break.
String CutEditInput(const String& AText, int AMax);

}  // namespace nx_widgets

/*
 * Draws and drives an edit control, plus a masked variant that holds its text to a pattern of
 * input positions and literals. Keys and window messages end in a few editing steps that build a
 * new text and hand it to ChangeText, which saves one level of undo, moves the caret and reports
 * the change; text set by the program takes another path and drops the undo. Caret and selection
 * are set in one routine that clamps them to the text, so the text must be stored before it is
 * called. Measuring, hit testing and painting share one computed text origin and so agree on where
 * characters stand. The masked variant overrides insertion and deletion to overwrite positions
 * rather than shift them, as it uses text indices as mask indices.
 */
#include "platform/widgets/controls/Edits.h"

#include "platform/runtime/Scope.h"
#include "platform/runtime/Utf16.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>

#include <unicode/uchar.h>

namespace nx_widgets {

namespace {
// Judges a single UTF-16 unit by its Unicode category, so accented and non-Latin letters count.
// Fits turns surrogates away before it asks.
bool IsCharAlpha(WideChar AChar) { return u_isalpha(static_cast<UChar32>(AChar)) != 0; }
}  // namespace

// Makes outside text fit for an edit. A single-line edit keeps what stands before the first NUL or
// line break; a multi-line one is cut at the first NUL and gets each kind of line break as CR LF,
// so "a\nb\rc" becomes "a\r\nb\r\nc".
String SanitizeEditInput(const String& AText, bool AMultiLine) {
  const StringView text(AText);
  // The explicit length 3 keeps the leading NUL in the set of characters; without it the literal
  // would end there and nothing would be searched for. When none is found, the npos result makes
  // substr take the whole text.
  if (!AMultiLine) return ReplaceUnpairedSurrogates(text.substr(0, text.find_first_of(StringView(u"\0\r\n", 3))));
  const String whole = ReplaceUnpairedSurrogates(text.substr(0, text.find(u'\0')));
  String out;
  out.reserve(whole.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    const char16_t c = whole[i];
    if (c == u'\r' || c == u'\n') {
      out += u"\r\n";
      // A CR with an LF after it is one break, already written above, so the LF is skipped and not
      // turned into a second one.
      if (c == u'\r' && i + 1 < whole.size() && whole[i + 1] == u'\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// Shortens the text to at most AMax UTF-16 units. The result can be one unit shorter than asked:
// "ab\r\nc" cut to 3 would split the line break, so "ab" remains. A zero or negative AMax gives an
// empty string.
String CutEditInput(const String& AText, int AMax) {
  if (AMax <= 0) return String();
  if (static_cast<size_t>(AMax) >= AText.size()) return AText;
  size_t cut = static_cast<size_t>(AMax);
  // Never half of a surrogate pair or of a line break.
  if ((IsLowSurrogate(AText[cut]) && IsHighSurrogate(AText[cut - 1])) || (AText[cut] == u'\n' && AText[cut - 1] == u'\r'))
    --cut;
  return AText.substr(0, cut);
}

// ---- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(nx_graphics::clWindow);
  SetTabStop(true);
  SetCursor(crIBeam);
  SetBounds(0, 0, 121, 21);
}

// Text set by the program: the undo state is dropped and the caret goes to the start. Setting the
// same text again returns early, so the selection and undo stay and OnChange does not fire.
void TCustomEdit::SetText(const String& AValue) {
  if (AValue == fText) return;
  fText = AValue;
  fHasUndo = false;
  SetSelInternal(0, 0);
  Invalidate();
  Change();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// The anchor is the end of the selection that stays put and the caret the end that moves; start
// and length are derived from them, so anchor 5 and caret 2 give start 2 and length 3. Both are
// clamped, which lets callers pass an index one step outside the text. Scrolling comes before
// UpdateCaret because the caret's place depends on the scroll.
void TCustomEdit::SetSelInternal(int AAnchor, int ACaret) {
  const int length = static_cast<int>(fText.size());
  AAnchor = std::clamp(AAnchor, 0, length);
  ACaret = std::clamp(ACaret, 0, length);
  fAnchor = AAnchor;
  fCaretIndex = ACaret;
  fSelStart = std::min(AAnchor, ACaret);
  fSelLength = std::abs(ACaret - AAnchor);
  ScrollCaretIntoView();
  UpdateCaret();
  Invalidate();
}

// A negative index means the end of the text, so (0, -1) selects everything and (-1, -1) puts the
// caret at the end.
void TCustomEdit::SetSel(int AStart, int AEnd) {
  const int length = static_cast<int>(fText.size());
  if (AStart < 0) AStart = length;
  if (AEnd < 0) AEnd = length;
  SetSelInternal(AStart, AEnd);
}

String TCustomEdit::SelText() const { return fText.substr(static_cast<size_t>(fSelStart), static_cast<size_t>(fSelLength)); }

void TCustomEdit::SetAlignment(TAlignment AValue) {
  if (fAlignment == AValue) return;
  fAlignment = AValue;
  Invalidate();
}

// The style is stored before the notices go out, since WindowExStyle derives the border bit from
// it.
void TCustomEdit::SetBorderStyle(TEditBorderStyle AValue) {
  if (fBorderStyle == AValue) return;
  fBorderStyle = AValue;
  FrameChanged();
  Perform(CM_BORDERCHANGED);
}

// Changing the character changes the width of what is shown, so the scroll and the caret are
// worked out again. Zero shows the text itself.
void TCustomEdit::SetPasswordChar(WideChar AValue) {
  fPasswordChar = AValue;
  ScrollCaretIntoView();
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::SetHideSelection(bool AValue) {
  fHideSelection = AValue;
  Invalidate();
}

uint32_t TCustomEdit::WindowExStyle() const { return fBorderStyle == TEditBorderStyle::bsSingle ? WS_EX_CLIENTEDGE : 0; }

bool TCustomEdit::WantsKey(Word AKey) const {
  return AKey == VK_LEFT || AKey == VK_RIGHT || AKey == VK_UP || AKey == VK_DOWN;
}

// Gives one password character for each UTF-16 unit, so the shown string is as long as fText and a
// text index is valid in both.
String TCustomEdit::DisplayText() const {
  if (fPasswordChar == 0) return fText;
  return String(fText.size(), fPasswordChar);
}

// The one-pixel surface exists just to measure with. Paint measures the same sample string, which
// keeps the caret as high as the text line.
int TCustomEdit::GetTextHeight() {
  TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = Font();
  return canvas.TextHeight(u"Wg");
}

// The 2 leaves one pixel free on each side, the left one being the 1 that TextOriginX adds. A
// client width of 100 with margins of 3 and 3 leaves 92.
int TCustomEdit::TextAreaWidth() const { return std::max(0, ClientWidth() - fLeftMargin - fRightMargin - 2); }

int TCustomEdit::TextOriginX() { return TextOriginX(DisplayText()); }

// Returns the client x at which the given string starts. With an inner width of 100, a text 40
// wide is moved by 60 when right-aligned and by 30 when centred. A text 150 wide ignores the
// alignment and is moved left by the scroll, at most 50.
int TCustomEdit::TextOriginX(const String& AShown) {
  const int inner = TextAreaWidth();
  TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = Font();
  const int width = canvas.TextWidth(AShown);
  // A text wider than its space starts where the scroll puts it; its end never leaves the
  // right margin.
  if (width > inner) return fLeftMargin + 1 - std::clamp(fScrollX, 0, width - inner);
  // Right to left, the text's sides swap.
  TAlignment alignment = fAlignment;
  if (UseRightToLeftAlignment() && alignment != taCenter)
    alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
  if (alignment == taLeftJustify) return fLeftMargin + 1;
  const int free = inner - width;
  return fLeftMargin + 1 + (alignment == taRightJustify ? free : free / 2);
}

// Keeps fScrollX between 0 and the width by which the text exceeds its space. With a space of 90,
// a text of 300 and no scroll, a caret at 100 lies past the edge, so the scroll becomes 100 - 90 +
// 30 = 40 and the caret shows at 60.
void TCustomEdit::ScrollCaretIntoView() {
  TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = Font();
  const String shown = DisplayText();
  const int width = canvas.TextWidth(shown);
  const int inner = TextAreaWidth();
  if (width <= inner) {
    fScrollX = 0;
    return;
  }
  // As a native edit: a caret past an edge scrolls the text by a third of the space more, so
  // that typing goes on in view; the text's end stays at the right margin.
  const int caret = canvas.TextWidth(shown.substr(0, static_cast<size_t>(std::clamp(fCaretIndex, 0, static_cast<int>(shown.size())))));
  // The old scroll may be too large for a text that has shrunk or an edit that has grown, so it is
  // brought into range before the caret is compared with it.
  int scroll = std::clamp(fScrollX, 0, width - inner);
  if (caret < scroll)
    scroll = caret - inner / 3;
  else if (caret > scroll + inner)
    scroll = caret - inner + inner / 3;
  fScrollX = std::clamp(scroll, 0, width - inner);
}

int TCustomEdit::PositionX(int AIndex) {
  TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = Font();
  const String shown = DisplayText();
  AIndex = std::clamp(AIndex, 0, static_cast<int>(shown.size()));
  return TextOriginX(shown) + canvas.TextWidth(shown.substr(0, static_cast<size_t>(AIndex)));
}

// Turns a client x into a text index. With beginnings 0, 10, 20 and 30 wide, a point at 14 is
// first reached by index 2; 20 is 6 away and 10 is 4 away, so the answer is 1, while a point at 16
// gives 2.
int TCustomEdit::PositionAt(int AX) {
  TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas canvas(scratch);
  canvas.Font = Font();
  const String shown = DisplayText();
  const int origin = TextOriginX(shown);
  const int length = static_cast<int>(shown.size());
  // The nearest position, the first of equally near ones. The widths of the text's beginnings
  // grow with their length, so two halvings find it with a few measurements however long
  // the text is: the first beginning that reaches the point, and the first beginning as
  // wide as the one before that.
  auto width = [&](int ACount) { return canvas.TextWidth(shown.substr(0, static_cast<size_t>(ACount))); };
  auto firstReaching = [&](Int64 AWidth) {
    int low = 0, high = length + 1;  // the answer lies in [low, high]; length + 1: none reaches
    while (low < high) {
      const int middle = low + (high - low) / 2;
      if (width(middle) >= AWidth) high = middle;
      else low = middle + 1;
    }
    return low;
  };
  const Int64 target = Int64(AX) - origin;
  const int reaching = firstReaching(target);
  // Index 0 is the answer for a point at or left of the origin, and returning here also keeps
  // reaching - 1 from going negative below.
  if (reaching == 0) return 0;
  const Int64 before = width(reaching - 1);
  // Several beginnings can be equally wide, and the first of them is wanted. Widths 0, 10, 10, 20
  // with a point at 12 give reaching 3 and a width of 10 before it, which leads back to index 1.
  const int earliest = firstReaching(before);
  // The point lies beyond the end of the text, so the first index as wide as the whole text is
  // taken.
  if (reaching > length) return earliest;
  return width(reaching) - target < target - before ? reaching : earliest;
}

// Bold text gets a caret two pixels wide instead of one.
void TCustomEdit::CreateEditCaret() {
  Application().CreateCaret(Handle(), Font().Style & nx_graphics::fsBold ? 2 : 1, GetTextHeight());
  Application().ShowCaret(Handle());
}

// Does nothing unless this window has both the focus and the application's caret, so selection
// changes in an unfocused edit cannot move a caret that belongs to another window. The vertical
// centring matches that in Paint.
void TCustomEdit::UpdateCaret() {
  if (!HandleAllocated() || !Focused()) return;
  if (Application().Caret().Window != Handle()) return;
  const int height = GetTextHeight();
  Application().SetCaretPos(PositionX(fCaretIndex), std::max(0, (ClientHeight() - height) / 2));
}

// Entered otherwise than by a press on it, a single-line edit selects its text (before
// OnEnter, which may choose otherwise). The cue of an empty edit comes and goes with the focus.
void TCustomEdit::DoEnter() {
  // WndProc keeps fPressing set for the length of a left press, which is how focus gained by the
  // mouse is told from focus gained otherwise.
  if (fAutoSelect && !fPressing && !(WindowStyle() & ES_MULTILINE)) SelectAll();
  TWinControl::DoEnter();
  if (fText.empty() && !fTextHint.empty()) Invalidate();
}

void TCustomEdit::DoExit() {
  TWinControl::DoExit();
  if (fText.empty() && !fTextHint.empty()) Invalidate();
}

// The new width changes the room for the text, so the scroll is corrected before the caret is
// placed from it.
void TCustomEdit::Resize() {
  TWinControl::Resize();
  ScrollCaretIntoView();
  UpdateCaret();
  Invalidate();
}

void TCustomEdit::DoSetTextHint(const String& AValue) {
  if (AValue == fTextHint) return;
  fTextHint = AValue;
  if (fText.empty()) Invalidate();
}

// The path for edits that can be undone. The old text is saved before it is replaced, and OnChange
// comes last, so a handler sees the new text, caret and modified state together. The one saved
// text is overwritten by each edit.
void TCustomEdit::ChangeText(const String& AValue, int ACaret) {
  fUndoText = fText;
  fHasUndo = true;
  fText = AValue;
  fModified = true;
  SetSelInternal(ACaret, ACaret);
  Change();
}

// Inserts in place of the selection and returns false when nothing went in. A number-only edit
// refuses the whole string if one character is not a digit, rather than picking the digits out.
bool TCustomEdit::InsertUserText(const String& AText) {
  if (fNumbersOnly && std::any_of(AText.begin(), AText.end(), [](char16_t c) { return c < u'0' || c > u'9'; })) {
    MessageBeep(0);
    return false;
  }
  String insert = AText;
  if (fMaxLength > 0) {
    // The selection is about to be replaced, so its length counts as free room: a limit of 10 with
    // 8 characters, 3 of them selected, leaves 5, and an insert of 7 is cut to 5.
    const int room = fMaxLength - (static_cast<int>(fText.size()) - fSelLength);
    if (room <= 0) {
      MessageBeep(0);
      return false;
    }
    if (static_cast<int>(insert.size()) > room) {
      insert = CutEditInput(insert, room);
      MessageBeep(0);
    }
    // The cut can leave nothing, as with a surrogate pair when there is room for one unit.
    // Stopping here keeps the selected text from being deleted for an empty insert.
    if (insert.empty()) return false;
  }
  String value = fText;
  value.replace(static_cast<size_t>(fSelStart), static_cast<size_t>(fSelLength), insert);
  ChangeText(value, fSelStart + static_cast<int>(insert.size()));
  return true;
}

// Deletes the selection if there is one, whatever the direction; otherwise the character before or
// after the caret. At either end of the text it returns before ChangeText, so the undo state stays
// and OnChange does not fire.
void TCustomEdit::DeleteUserText(bool ABackward) {
  int from = fSelStart, count = fSelLength;
  if (count == 0) {
    if (ABackward) {
      if (from == 0) return;
      --from;
      count = 1;
      // A surrogate pair goes as a whole, since half of one is not valid text. With "a" and a
      // pair, the caret at 3 steps to 2, finds the low half, and removes two units from index 1.
      if (from > 0 && IsLowSurrogate(fText[static_cast<size_t>(from)]) && IsHighSurrogate(fText[static_cast<size_t>(from - 1)])) --from, ++count;
    } else {
      if (from >= static_cast<int>(fText.size())) return;
      count = 1;
      if (IsHighSurrogate(fText[static_cast<size_t>(from)]) && from + 1 < static_cast<int>(fText.size())) ++count;
    }
  }
  String value = fText;
  value.erase(static_cast<size_t>(from), static_cast<size_t>(count));
  ChangeText(value, from);
}

// Replacement by the program: unlike InsertUserText it applies neither the digit rule nor the
// length limit, yet it goes through ChangeText and so marks the text as modified.
void TCustomEdit::ReplaceSelection(const String& AText) {
  String value = fText;
  value.replace(static_cast<size_t>(fSelStart), static_cast<size_t>(fSelLength), AText);
  ChangeText(value, fSelStart + static_cast<int>(AText.size()));
}

// A password is not put on the clipboard, and without a selection the clipboard keeps what it
// holds.
void TCustomEdit::WMCopy() {
  if (fSelLength == 0 || fPasswordChar != 0) return;
  Clipboard().SetAsText(SelText());
}

void TCustomEdit::DefaultCut() {
  if (fReadOnly || fSelLength == 0 || !EditCanModify()) return;
  WMCopy();
  DeleteUserText(false);
}

void TCustomEdit::DefaultPaste() {
  if (fReadOnly || !EditCanModify()) return;
  const String text = SanitizeEditInput(Clipboard().AsText());
  // Going on with an empty string could erase the selection and put nothing in its place.
  if (text.empty()) return;
  InsertUserText(text);
}

void TCustomEdit::DefaultClear() {
  if (fReadOnly || fSelLength == 0 || !EditCanModify()) return;
  DeleteUserText(false);
}

void TCustomEdit::DefaultUndo() {
  if (fReadOnly || !fHasUndo || !EditCanModify()) return;
  // A copy is needed, because ChangeText takes its argument by reference and overwrites fUndoText
  // first. As that saves the current text in turn, a second undo brings back what the first one
  // took away.
  const String before = fUndoText;
  ChangeText(before, static_cast<int>(before.size()));
}

void TCustomEdit::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_CUT: DefaultCut(); return;
    case WM_COPY: WMCopy(); return;
    case WM_PASTE: DefaultPaste(); return;
    case WM_CLEAR: DefaultClear(); return;
    case WM_UNDO:
      DefaultUndo();
      AMessage.Result = 1;
      return;
    case EM_GETSEL:
      // The start goes in the low word and the end in the high word: a selection from 2 to 5 gives
      // 2 + 5 * 65536 = 327682.
      AMessage.Result = static_cast<LRESULT>(fSelStart) | (static_cast<LRESULT>(fSelStart + fSelLength) << 16);
      return;
    case EM_SETSEL:
      // The cast through the signed type keeps a WParam of -1 negative, which SetSel reads as the
      // end of the text.
      SetSel(static_cast<int>(static_cast<NativeInt>(AMessage.WParam)), static_cast<int>(AMessage.LParam));
      return;
    case EM_LIMITTEXT: SetMaxLength(static_cast<int>(AMessage.WParam)); return;
    case EM_REPLACESEL:
      if (AMessage.LParam) {
        // LParam points to a String object, not to bare characters. ReplaceSelection saves a new
        // undo state through ChangeText, so with a WParam of zero the earlier state is put back
        // afterwards.
        const bool hadUndo = fHasUndo;
        const String undo = fUndoText;
        // A line break ends the text of a single-line edit, as for a paste.
        ReplaceSelection(SanitizeEditInput(*reinterpret_cast<const String*>(AMessage.LParam)));
        if (AMessage.WParam == 0) fHasUndo = hadUndo, fUndoText = undo;
      }
      return;
    case EM_SETREADONLY:
      fReadOnly = AMessage.WParam != 0;
      Invalidate();
      AMessage.Result = 1;
      return;
    case EM_SETMARGINS:
      // The flags in WParam choose which margins change; the low word of LParam is the left one
      // and the high word the right one, so 0x00050003 gives 3 and 5.
      if (AMessage.WParam & EC_LEFTMARGIN) fLeftMargin = static_cast<int>(AMessage.LParam & 0xFFFF);
      if (AMessage.WParam & EC_RIGHTMARGIN) fRightMargin = static_cast<int>((AMessage.LParam >> 16) & 0xFFFF);
      ScrollCaretIntoView();
      UpdateCaret();
      Invalidate();
      return;
    case WM_GETDLGCODE: AMessage.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_SETFOCUS:
      TWinControl::WndProc(AMessage);
      // The caret must be created before UpdateCaret, which gives up when the application's caret
      // belongs to another window.
      CreateEditCaret();
      UpdateCaret();
      // The caret shows at once.
      Invalidate();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press on the edit that gives it the focus leaves the caret where it presses.
      const TValueScope<bool> pressing(fPressing, true);
      TWinControl::WndProc(AMessage);
      return;
    }
    case WM_KILLFOCUS:
      TWinControl::WndProc(AMessage);
      // The caret is destroyed only if it is still this window's own; another control may have
      // made one while the base class handled the message.
      if (HandleAllocated() && Application().Caret().Window == Handle()) Application().DestroyCaret();
      Invalidate();
      return;
    default: TWinControl::WndProc(AMessage);
  }
}

// Maps Ctrl with C, V, X or Z to the control characters KeyPress acts on: 'C' - 'A' + 1 is 3, and
// the others give 22, 24 and 26. Shift or Alt held as well gives 0, no command.
WideChar ClipboardCommandChar(Word AKey, TShiftState AShift) {
  if ((AShift & (ssShift | ssCtrl | ssAlt)) != ssCtrl) return 0;
  switch (AKey) {
    case 'C': case 'V': case 'X': case 'Z': return static_cast<WideChar>(AKey - 'A' + 1);
    default: return 0;
  }
}

void TCustomEdit::KeyDown(Word& AKey, TShiftState AShift) {
  TWinControl::KeyDown(AKey, AShift);
  EditWindowKeyDown(AKey, AShift);
}

// Carries out the keys of the edit itself. KeyDown calls it after the base class, so a key set to
// 0 there has no effect here.
void TCustomEdit::EditWindowKeyDown(Word& AKey, TShiftState AShift) {
  if (AKey == 0) return;
  if (WideChar command = ClipboardCommandChar(AKey, AShift)) {
    KeyPress(command);
    return;
  }
  const bool extend = (AShift & ssShift) != 0;
  // With Shift the anchor stays and the selection grows or shrinks; without it both ends go to the
  // new index. An index of -1 or one past the end is clamped by SetSelInternal.
  auto moveTo = [&](int AIndex) { SetSelInternal(extend ? fAnchor : AIndex, AIndex); };
  switch (AKey) {
    case VK_LEFT:
      // Without Shift a selection collapses to the side of the arrow rather than moving by one:
      // from 2 to 5, Left goes to 2 and Right to 5.
      if (!extend && fSelLength > 0) moveTo(fSelStart);
      else moveTo(fCaretIndex - 1);
      break;
    case VK_RIGHT:
      if (!extend && fSelLength > 0) moveTo(fSelStart + fSelLength);
      else moveTo(fCaretIndex + 1);
      break;
    case VK_HOME: moveTo(0); break;
    case VK_END: moveTo(static_cast<int>(fText.size())); break;
    case 'A':
      if ((AShift & (ssShift | ssCtrl | ssAlt)) != ssCtrl) return;
      SelectAll();
      break;
    case VK_DELETE:
      // Shift+Delete, Shift+Insert and Ctrl+Insert are the older keys for cut, paste and copy.
      // They are sent as messages and so meet the same checks in WndProc's handlers.
      if (AShift & ssShift) Perform(WM_CUT);
      else if (!fReadOnly && EditCanModify()) DeleteUserText(false);
      break;
    case VK_INSERT:
      if (AShift & ssShift) Perform(WM_PASTE);
      else if (AShift & ssCtrl) Perform(WM_COPY);
      break;
    default: return;
  }
}

// Handles control characters first, then typed text. Copying works in a read-only edit because the
// read-only test sits in the commands that change the text and in the typing path below.
void TCustomEdit::KeyPress(WideChar& AKey) {
  TWinControl::KeyPress(AKey);
  switch (AKey) {
    case 0: return;
    case 3: Perform(WM_COPY); return;
    case 22: Perform(WM_PASTE); return;
    case 24: Perform(WM_CUT); return;
    case 26: Perform(WM_UNDO); return;
    case 8:
      if (!fReadOnly && EditCanModify()) DeleteUserText(true);
      return;
    default: break;
  }
  // The remaining control characters, such as Tab, Enter and Escape, are not text.
  if (AKey < 32) return;
  if (fReadOnly || !EditCanModify()) return;
  InsertUserText(String(1, AKey));
}

void TCustomEdit::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TWinControl::MouseDown(AButton, AShift, AX, AY);
  if (AButton != TMouseButton::mbLeft) return;
  // The focus is taken before the caret is placed, so the press has the last word over what
  // entering the edit does to the selection.
  if (CanFocus() && !Focused()) SetFocus();
  const int index = PositionAt(AX);
  SetSelInternal((AShift & ssShift) ? fAnchor : index, index);
  fSelecting = true;
}

void TCustomEdit::MouseMove(TShiftState AShift, int AX, int AY) {
  TWinControl::MouseMove(AShift, AX, AY);
  // A move without the left button held ends the drag. While it lasts, a point outside the edit
  // still gives an index, and SetSelInternal scrolls to it.
  if (!(AShift & ssLeft)) fSelecting = false;
  if (fSelecting) SetSelInternal(fAnchor, PositionAt(AX));
}

void TCustomEdit::Paint(TCanvas& ACanvas) {
  const TRect client = ClientRect();
  const bool enabled = Enabled();
  // The background is erased first (WM_ERASEBKGND, WParam the canvas): a style hook that
  // answers non-zero has painted it; otherwise the edit fills it itself, in its own colours or
  // in those its colour request answers.
  const bool erased = Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&ACanvas)) != 0;
  ACanvas.Brush.Color = enabled ? Color() : nx_graphics::clBtnFace;
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Font = Font();
  if (!enabled) ACanvas.Font.Color = nx_graphics::clGrayText;
  const TColor ownBack = ACanvas.Brush.Color, ownText = ACanvas.Font.Color;
  // When the request gives no colours, the edit's own are put back, in case the canvas was altered
  // while asking.
  if (!RequestColors(ACanvas)) {
    ACanvas.Brush.Color = ownBack;
    ACanvas.Font.Color = ownText;
  }
  if (!erased) ACanvas.FillRect(client);
  const String shown = DisplayText();
  const int height = ACanvas.TextHeight(u"Wg");
  const int top = std::max(0, (client.Height() - height) / 2);
  const int x = TextOriginX(shown);
  // The text between the margins only (a scrolled text runs past them).
  ACanvas.SaveClip();
  ACanvas.IntersectClipRect(TRect{fLeftMargin, client.Top, client.Right - fRightMargin, client.Bottom});
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  // The hint shows in an empty edit without the focus. It is placed by its own width, so it
  // follows the alignment as real text would.
  if (shown.empty() && !fTextHint.empty() && !Focused()) {
    const TColor textColor = ACanvas.Font.Color;
    ACanvas.Font.Color = nx_graphics::clGrayText;
    ACanvas.TextOut(TextOriginX(fTextHint), top, fTextHint);
    ACanvas.Font.Color = textColor;
  }
  ACanvas.TextOut(x, top, shown);
  // The selected part is drawn a second time over the plain text: first a filled bar, then the
  // characters in the highlight colour with a clear brush so that the bar stays visible behind
  // them.
  if (enabled && fSelLength > 0 && (Focused() || !fHideSelection)) {
    const String before = shown.substr(0, static_cast<size_t>(fSelStart));
    const String selected = shown.substr(static_cast<size_t>(fSelStart), static_cast<size_t>(fSelLength));
    const int left = x + ACanvas.TextWidth(before);
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    ACanvas.Brush.Color = nx_graphics::clHighlight;
    ACanvas.FillRect(TRect{left, top, left + ACanvas.TextWidth(selected), top + height});
    ACanvas.Font.Color = nx_graphics::clHighlightText;
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
    ACanvas.TextOut(left, top, selected);
  }
  ACanvas.RestoreClip();
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  // The caret, where the application shows it in this window; a read-only edit shows none.
  const TCaretState& caret = Application().Caret();
  if (!fReadOnly && HandleAllocated() && caret.Window == Handle() && caret.Visible()) {
    ACanvas.Brush.Color = nx_graphics::clWindowText;
    ACanvas.FillRect(TRect{caret.Pos.X, caret.Pos.Y, caret.Pos.X + caret.Width, caret.Pos.Y + caret.Height});
  }
}

// ---- TCustomMaskEdit

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

// Turns the mask string into a list of positions, one for each character of the text. "!90:00;0;*"
// gives an optional digit, a required one, the literal ":" and two required digits; "!" turns on
// leading blanks, the "0" part leaves literals out of MaskedValue, and "*" becomes the blank.
void TCustomMaskEdit::SetEditMask(const String& AValue) {
  fEditMask = AValue;
  fPositions.clear();
  fKeepLiterals = true;
  fLeadingBlanks = false;
  fBlank = u'_';
  // The parts: the mask, whether literals are kept, the blank.
  String mask = AValue;
  std::vector<String> parts;
  {
    String part;
    for (size_t i = 0; i < mask.size(); ++i) {
      if (mask[i] == u'\\' && i + 1 < mask.size()) {
        // The backslash stays with its character here, so an escaped semicolon does not split the
        // mask and the loop over the body can still tell an escaped letter from a mask code.
        part += mask[i];
        part += mask[++i];
      } else if (mask[i] == u';') {
        parts.push_back(part);
        part.clear();
      } else {
        part += mask[i];
      }
    }
    // The last part is added even when empty, so parts[0] exists for an empty mask too.
    parts.push_back(part);
  }
  if (parts.size() >= 2 && parts[1] == u"0") fKeepLiterals = false;
  if (parts.size() >= 3 && !parts[2].empty()) fBlank = parts[2][0];
  const String& body = parts[0];
  for (size_t i = 0; i < body.size(); ++i) {
    TPosition p;
    const WideChar c = body[i];
    switch (c) {
      // A capital code and its small counterpart, like 0 and 9, accept the same characters and
      // differ only in Required, which ValidateEdit reads. A non-zero Literal marks a position
      // that takes no input.
      case u'0': p.Kind = u'0', p.Required = true; break;
      case u'9': p.Kind = u'0'; break;
      case u'L': p.Kind = u'L', p.Required = true; break;
      case u'l': p.Kind = u'L'; break;
      case u'A': p.Kind = u'A', p.Required = true; break;
      case u'a': p.Kind = u'A'; break;
      case u'C': p.Kind = u'C', p.Required = true; break;
      case u'c': p.Kind = u'C'; break;
      case u'\\':
        if (i + 1 < body.size()) p.Literal = body[++i];
        else p.Literal = c;
        break;
      // This sets an option and makes no position, so continue skips the push_back below.
      case u'!': fLeadingBlanks = true; continue;
      case u'/': p.Literal = FormatSettings().DateSeparator; break;
      default: p.Literal = c;
    }
    fPositions.push_back(p);
  }
  SetText(fPositions.empty() ? Text() : Formatted(Text()));
}

// Tells whether one character may stand at an input position. Surrogates are refused because a
// position holds a single UTF-16 unit.
bool TCustomMaskEdit::Fits(const TPosition& APosition, WideChar AChar) const {
  // The blank is a character like any other here: a mask whose blank is "0" takes typed zeros.
  if (AChar < 32 || IsHighSurrogate(AChar) || IsLowSurrogate(AChar)) return false;
  switch (APosition.Kind) {
    case u'0': return AChar >= u'0' && AChar <= u'9';
    case u'L': return IsCharAlpha(AChar);
    case u'A': return IsCharAlpha(AChar) || (AChar >= u'0' && AChar <= u'9');
    default: return true;
  }
}

// Returns exactly one character per position, the rule that lets other methods index fPositions
// with text indices. With mask "99:99", "1234" becomes "12:34" and "1:23" becomes "1_:23", or
// "_1:23" with leading blanks.
String TCustomMaskEdit::Formatted(const String& AValue) const {
  // The value's characters fill the input positions in order; a literal of the value at a
  // literal position is taken as it; what does not fit stays blank.
  // With leading blanks, the blanks that a run of input positions has left at its end (the
  // value gave it fewer characters) stand in front of the characters instead.
  String result;
  size_t v = 0, run = 0, filled = 0;
  // Rotates the unfilled end of the current run to its front. For "!999" and the value "5", the
  // run "5__" has filled at 1 and turns into "__5".
  auto closeRun = [&] {
    if (fLeadingBlanks && filled < result.size())
      std::rotate(result.begin() + static_cast<std::ptrdiff_t>(run), result.begin() + static_cast<std::ptrdiff_t>(filled),
                  result.end());
  };
  for (const TPosition& p : fPositions) {
    if (p.Literal) {
      closeRun();
      result += p.Literal;
      run = filled = result.size();
      if (v < AValue.size() && AValue[v] == p.Literal) ++v;
      continue;
    }
    // A character that does not fit is not skipped: it waits for a literal equal to it, as the ":"
    // of "1:23" does at the second digit.
    if (v < AValue.size() && Fits(p, AValue[v])) {
      result += AValue[v++];
      filled = result.size();
    } else {
      // A blank that the value itself holds counts as filled, so text that is already formatted,
      // such as "5__", is not shifted when it is formatted again.
      const bool given = v < AValue.size() && AValue[v] == fBlank;
      result += fBlank;
      if (given) {
        ++v;
        filled = result.size();
      }
    }
  }
  closeRun();
  return result;
}

// Formats the value and remembers it as the text Reset returns to. While fFormatting is set, a
// nested call goes straight to the base class and leaves fProgramText alone.
void TCustomMaskEdit::SetText(const String& AValue) {
  if (fFormatting) {
    TCustomEdit::SetText(AValue);
    return;
  }
  fFormatting = true;
  const String value = IsMasked() ? Formatted(AValue) : AValue;
  fProgramText = value;
  TCustomEdit::SetText(value);
  fFormatting = false;
}

// The text without its blanks, and without literals unless the mask keeps them: "1_:23" gives
// "1:23" or "123".
String TCustomMaskEdit::MaskedValue() const {
  const String text = Text();
  if (!IsMasked()) return text;
  String result;
  for (size_t i = 0; i < fPositions.size() && i < text.size(); ++i) {
    if (fPositions[i].Literal) {
      if (fKeepLiterals) result += text[i];
    } else if (text[i] != fBlank) {
      result += text[i];
    }
  }
  return result;
}

// Throws at the first required position that still holds the blank; optional ones may stay empty.
// The caret is moved there before the throw, and the message counts from 1, so index 1 is reported
// as position 2.
void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked()) return;
  const String text = Text();
  for (size_t i = 0; i < fPositions.size(); ++i) {
    if (fPositions[i].Literal || !fPositions[i].Required) continue;
    if (i >= text.size() || text[i] == fBlank) {
      SetSel(static_cast<int>(i), static_cast<int>(i));
      throw EMaskError(Format(u"The text does not fill the edit mask: position %d is required", {Integer(i + 1)}));
    }
  }
}

// The first input position at or after AIndex, or the number of positions when only literals
// follow; callers must test for that before indexing.
int TCustomMaskEdit::NextInput(int AIndex) const {
  while (AIndex < static_cast<int>(fPositions.size()) && fPositions[static_cast<size_t>(AIndex)].Literal) ++AIndex;
  return AIndex;
}

// Moves the caret off a literal to the next input position. A selection is left alone, as is a
// caret with no input position after it.
void TCustomMaskEdit::CheckCursor() {
  if (!IsMasked() || SelLength() > 0) return;
  const int index = NextInput(SelStart());
  if (index < static_cast<int>(fPositions.size())) SetSel(index, index);
}

// The saved text is already formatted, so it goes to the base class directly, which also drops the
// undo state.
void TCustomMaskEdit::Reset() {
  if (!Modified()) return;
  TCustomEdit::SetText(fProgramText);
  SetModified(false);
  SelectAll();
}

void TCustomMaskEdit::DoEnter() {
  TCustomEdit::DoEnter();
  CheckCursor();
}

// All or nothing: the work is done on a copy, and the first character that does not fit returns
// before ChangeText. In an empty "00:00", both "1234" and "12:34" give "12:34", while "1a" beeps
// and changes nothing.
bool TCustomMaskEdit::InsertUserText(const String& AText) {
  if (!IsMasked()) return TCustomEdit::InsertUserText(AText);
  // The selection's input positions are blanked, then the characters go in from its start.
  String value = Text();
  const int start = SelStart();
  for (int i = start; i < start + SelLength() && i < static_cast<int>(value.size()); ++i)
    if (!fPositions[static_cast<size_t>(i)].Literal) value[static_cast<size_t>(i)] = fBlank;
  int index = start;
  for (const WideChar c : AText) {
    if (index < static_cast<int>(fPositions.size()) && fPositions[static_cast<size_t>(index)].Literal && fPositions[static_cast<size_t>(index)].Literal == c) {
      ++index;
      continue;
    }
    index = NextInput(index);
    if (index >= static_cast<int>(fPositions.size()) || !Fits(fPositions[static_cast<size_t>(index)], c)) {
      MessageBeep(0);
      return false;
    }
    value[static_cast<size_t>(index++)] = c;
  }
  // The caret skips literals to the next place for input, so after "12" in "00:00" it stands at 3.
  // If no input position is left, it stays just after the last character.
  ChangeText(value, NextInput(index) < static_cast<int>(fPositions.size()) ? NextInput(index) : index);
  return true;
}

void TCustomMaskEdit::ReplaceSelection(const String& AText) {
  if (!IsMasked()) {
    TCustomEdit::ReplaceSelection(AText);
    return;
  }
  InsertUserText(AText);
}

// Blanks positions instead of removing characters, so the text keeps its length and nothing
// shifts. In "12:34" with the caret at 3, a backward delete passes over the ":" and gives "1_:34"
// with the caret at 1; a forward one gives "12:_4".
void TCustomMaskEdit::DeleteUserText(bool ABackward) {
  if (!IsMasked()) {
    TCustomEdit::DeleteUserText(ABackward);
    return;
  }
  String value = Text();
  int from = SelStart(), count = SelLength();
  if (count == 0) {
    if (ABackward) {
      from -= 1;
      while (from >= 0 && fPositions[static_cast<size_t>(from)].Literal) --from;
      if (from < 0) return;
    } else {
      from = NextInput(from);
      if (from >= static_cast<int>(fPositions.size())) return;
    }
    count = 1;
  }
  for (int i = from; i < from + count && i < static_cast<int>(value.size()); ++i)
    if (!fPositions[static_cast<size_t>(i)].Literal) value[static_cast<size_t>(i)] = fBlank;
  ChangeText(value, from);
}

// Escape brings back the text last set by the program. A key handled here is set to 0, so it does
// not go on as typed text.
void TCustomMaskEdit::KeyPress(WideChar& AKey) {
  if (AKey == 27 && IsMasked() && Modified()) {
    Reset();
    AKey = 0;
    return;
  }
  if (IsMasked() && AKey >= 32 && SelLength() == 0 && !ReadOnly()) {
    // A literal of the mask typed where it stands: the caret goes past it; typed right after
    // it (the caret went past it on its own), nothing more happens.
    const int at = SelStart();
    const int count = static_cast<int>(fPositions.size());
    // Literal is 0 at an input position and AKey is at least 32 here, so the comparison can match
    // literals only.
    if (at < count && fPositions[static_cast<size_t>(at)].Literal == AKey) {
      const int next = NextInput(at);
      SetSel(next, next);
      AKey = 0;
      return;
    }
    // In "00:00", typing "12" has already carried the caret past the ":" to 3, so a ":" typed now
    // is dropped without a beep.
    if (at > 0 && at <= count && fPositions[static_cast<size_t>(at - 1)].Literal == AKey) {
      AKey = 0;
      return;
    }
    // Typing overwrites the position under the caret.
    const int index = NextInput(SelStart());
    if (index < static_cast<int>(fPositions.size())) SetSel(index, index + 1);
  }
  TCustomEdit::KeyPress(AKey);
}

}  // namespace nx_widgets

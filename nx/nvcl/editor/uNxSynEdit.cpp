/*
 * Adds three keyboard-driven helpers to the base code editor: a completion list, a parameter hint
 * and an incremental search, and paints the bracket pair at the caret. A key up arms a one-shot
 * timer; when it fires, the word and qualifier chain at the caret are handed to the list form, and
 * the chosen entity comes back through CompletionChosen. A key down goes to a running search
 * first, then to an open list, and only then to the base editor. The helper objects are not
 * created in the designer, so their pointers can be null.
 */
#include "nx/nvcl/editor/uNxSynEdit.h"

#include "platform/text/Collation.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <cmath>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;

namespace {

constexpr Word cNxSynEditVkCancel = 0x03;
constexpr Word cNxSynEditVkF3 = VK_F1 + 2;

// The last parameter hint of any editor.
struct TNxSynEditLastHint {
  String Name;
  // Caret lines count from 0, so -1 matches none and the first hint counts as a change.
  int Line = -1;
};
TNxSynEditLastHint& NxSynEditLastHint() {
  static TNxSynEditLastHint hint;
  return hint;
}

bool NxSynEditIsLetter(WideChar C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C > 127; }

// A character of a name before "(" in a parameter hint: identifier characters, ".",
// "<", ">", "[" and "]".
bool NxSynEditIsCallNameChar(WideChar C) {
  return IsIdentChar(C) || C == u'.' || C == u'<' || C == u'>' || C == u'[' || C == u']';
}

// The search resumes behind each match, so inserted text is not scanned again. AWhat must not be
// empty: an empty match would never move the position on and the loop would not end.
String NxSynEditReplaceAll(const String& AText, const String& AWhat, const String& AWith) {
  String out;
  size_t from = 0;
  for (size_t p; (p = AText.find(AWhat, from)) != String::npos; from = p + AWhat.size())
    out += AText.substr(from, p - from) + AWith;
  return out + AText.substr(from);
}

}  // namespace

String NxSynEditLastHintName() { return NxSynEditLastHint().Name; }
int NxSynEditLastHintLine() { return NxSynEditLastHint().Line; }

// ---------------------------------------------------------------------------
// TNxSynEditSearchPanel

TNxSynEditSearchPanel::TNxSynEditSearchPanel(TComponent* AOwner) : TNxPanel(AOwner) {
  SetAlign(TAlign::alBottom);
  SetHeight(0);
  lblFind = new TNCLLabel(this);
  lblFind->SetParent(this);
  lblFind->SetBounds(16, 8, 50, 13);
  lblFind->SetCaption(u"Vyhľadať:");
  edSearchEdit = new TNxEdit(this);
  edSearchEdit->SetParent(this);
  edSearchEdit->SetBounds(70, 4, 100, 21);
  // Disabled, so the edit only mirrors the search text; the typed characters go to the editor's
  // KeyPress.
  edSearchEdit->SetEnabled(false);
  edSearchEdit->SetTabStop(false);
  edSearchEdit->SetTabOrder(0);
  lblDescription = new TNCLLabel(this);
  lblDescription->SetParent(this);
  lblDescription->SetBounds(180, 8, 258, 13);
  lblDescription->SetCaption(u"(Esc - ukončiť hľadanie, Ctrl+F3 - prejsť na ďalší výskyt)");
}

void TNxSynEditSearchPanel::SetSearchText(const String& AText) { edSearchEdit->SetText(AText); }

// ---------------------------------------------------------------------------
// TNxCustomSynEdit

TNxCustomSynEdit::TNxCustomSynEdit(TComponent* AOwner) : TNALSynEdit(AOwner) {
  // In the designer the list, hint and panel stay null, which is why the methods below test for
  // them.
  if (Designing()) return;
  // No component owner is passed: the unique_ptr alone owns the hint, while the list and the panel
  // are owned by the editor.
  fISComplProp = std::make_unique<TNxSynCompletionProposal>(nullptr);
  fISComplProp->SetEditor(this);
  fISComplProp->SetShortCut(0x6020);  // Ctrl+Shift+Space
  fISComplProp->SetTriggerChars(u"(");
  fISComplProp->SetEndOfTokenChars(u"()[]. ");
  fISComplProp->OnExecute = [this](TObject* ASender) { ParamCompletionExecute(ASender); };
  fCodeCompletionForm = new TNxCodeComplForm(this);
  fCodeCompletionForm->SetParent(this);
  fCodeCompletionForm->SetOnCompletion(
      [this](TObject* ASender, TJBParEntity* AEntity, Integer AIndex) { CompletionChosen(ASender, AEntity, AIndex); });
  fCodeCompletionForm->SetOnGetUsesStreamEvent([this](const String& AName, TStrings* AStream) {
    // The event is looked up at call time, so a handler assigned after construction is still
    // reached.
    if (OnGetUsesStreamEvent) OnGetUsesStreamEvent(fCodeCompletionForm, AName, AStream);
  });
  fSearchPanel = new TNxSynEditSearchPanel(this);
}

TNxCustomSynEdit::~TNxCustomSynEdit() { ReleaseParts(); }

void TNxCustomSynEdit::BeforeDestruction() {
  // The destructor calls ReleaseParts too; by then the list, timer and hint pointers are null and
  // their steps are skipped.
  ReleaseParts();
  TNALSynEdit::BeforeDestruction();
}

void TNxCustomSynEdit::ReleaseParts() {
  HideCodeCompletion();
  // The list is a child of the editor and goes with it.
  fCodeCompletionForm = nullptr;
  fISenceTimer.reset();
  // The hint lets go of the editor before it is destroyed.
  if (fISComplProp) fISComplProp->SetEditor(nullptr);
  fISComplProp.reset();
  // The panel may stand on the editor's parent during a search; the editor owns it.
  if (fSearchPanel) fSearchPanel->SetParent(nullptr);
}

void TNxCustomSynEdit::Notification(TComponent* AComponent, TOperation AOperation) {
  TNALSynEdit::Notification(AComponent, AOperation);
  if (AOperation != TOperation::opRemove) return;
  if (AComponent == fCodeCompletionForm) fCodeCompletionForm = nullptr;
  if (AComponent == fSearchPanel) {
    fSearchPanel = nullptr;
    // KeyDown and KeyPress use fSearchPanel without a test while this flag is set, so the flag
    // must fall together with the pointer.
    fIncrementalSearching = false;
  }
}

bool TNxCustomSynEdit::CompletionListOpen() const { return fCodeCompletionForm && fCodeCompletionForm->Visible(); }

void TNxCustomSynEdit::SetCodeCompletion(bool AValue) {
  fCodeCompletion = AValue;
  // The flag is stored first because StopISenceTimer reads both flags to decide whether the timer
  // object is still needed.
  StopISenceTimer();
}

void TNxCustomSynEdit::SetParamCompletion(bool AValue) {
  fParamCompletion = AValue;
  StopISenceTimer();
}

void TNxCustomSynEdit::SetISenceDelay(int AValue) {
  fISenceDelay = AValue;
  // A running delay is cancelled; the new value is read at the next StartISenceTimer.
  StopISenceTimer();
}

void TNxCustomSynEdit::SetBracketHighlight(bool AValue) {
  fBracketHighlight = AValue;
  Invalidate();
}

// ---- the delay

void TNxCustomSynEdit::StartISenceTimer() {
  if (!fCodeCompletion && !fParamCompletion) return;
  if (!fISenceTimer) {
    fISenceTimer = std::make_unique<nx_widgets::TTimer>(nullptr);
    fISenceTimer->SetEnabled(false);
    fISenceTimer->SetOnTimer([this](TObject*) { ISenceTimerFired(); });
  }
  // A delay of 0 or less becomes 1 millisecond; cast directly, -5 would wrap to a huge unsigned
  // interval.
  fISenceTimer->SetInterval(static_cast<Cardinal>(std::max(1, fISenceDelay)));
  fISenceTimer->SetEnabled(true);
}

void TNxCustomSynEdit::StopISenceTimer() {
  if (!fISenceTimer) return;
  fISenceTimer->SetEnabled(false);
  // With both features off the timer object is freed. This is not reached from the timer's own
  // callback, since a setter that turns off the last feature has already stopped the timer.
  if (!fCodeCompletion && !fParamCompletion) fISenceTimer.reset();
}

void TNxCustomSynEdit::ISenceTimerFired() {
  // Stopping first makes the delay fire once per start instead of repeating at each interval.
  StopISenceTimer();
  if (fCodeCompletion) ShowCodeCompletion();
}

// ---- the list

String TNxCustomSynEdit::CurrentWord(int* AStart) const {
  const String& l = Line(CaretLine());
  const int col = CaretCol();
  // Only the character before the caret decides. In "foo.bar" a caret at 5 gives "bar" with start
  // 4; a caret at 4 follows the dot and gives an empty word, also with start 4, so QualifierChain
  // still finds the dot.
  if (col <= 0 || col > static_cast<int>(l.size()) || !IsIdentChar(l[static_cast<size_t>(col - 1)])) {
    if (AStart) *AStart = col;
    return String();
  }
  int from = col, to = col;
  while (from > 0 && IsIdentChar(l[static_cast<size_t>(from - 1)])) --from;
  while (to < static_cast<int>(l.size()) && IsIdentChar(l[static_cast<size_t>(to)])) ++to;
  if (AStart) *AStart = from;
  return l.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// Walks left from the word, one dotted part per round, and puts each part in front of the chain.
// For the C in "A.B(x, y[1]).C" the bracketed part is skipped back to the "(", B is taken, then A,
// giving "A.B". Round and square brackets share one depth counter.
String TNxCustomSynEdit::QualifierChain(int ALine, int AWordStart) const {
  const String& l = Line(ALine);
  String chain;
  // The caret can stand beyond the end of the line, so the start is clamped before it is used as
  // an index.
  int p = std::min(AWordStart, static_cast<int>(l.size()));
  while (p > 0 && l[static_cast<size_t>(p - 1)] == u'.') {
    int end = p - 1;  // the dot
    // Bracketed parts right before the dot are skipped, nesting counted.
    while (end > 0 && (l[static_cast<size_t>(end - 1)] == u')' || l[static_cast<size_t>(end - 1)] == u']')) {
      int depth = 0;
      int k = end - 1;
      for (; k >= 0; --k) {
        const WideChar c = l[static_cast<size_t>(k)];
        if (c == u')' || c == u']') ++depth;
        else if ((c == u'(' || c == u'[') && --depth == 0) break;
      }
      if (k < 0) return chain;  // no opening bracket: no chain further left
      end = k;
    }
    int start = end;
    while (start > 0 && IsIdentChar(l[static_cast<size_t>(start - 1)])) --start;
    // No name before the dot, as in "A..C": the chain ends with what was gathered so far.
    if (start == end) break;
    const String word = l.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    chain = chain.empty() ? word : word + u"." + chain;
    p = start;
  }
  return chain;
}

void TNxCustomSynEdit::ShowCodeCompletion() {
  if (!fCodeCompletionForm) return;
  // The owner fills the list's source only when the list is about to open, not again for each key
  // typed while it is open.
  if (!CompletionListOpen() && OnFilliSense) OnFilliSense(fCodeCompletionForm);
  int start = 0;
  const String word = CurrentWord(&start);
  const int line = CaretLine(), col = CaretCol();
  // Only the part left of the caret filters: with the caret after "Sho" in "ShowCode" the prefix
  // is "Sho".
  const String prefix = word.substr(0, static_cast<size_t>(std::max(0, col - start)));
  fParent = QualifierChain(line, start);
  fCodeCompletionForm->SetPosition(this, PosToClient(line, col));
  const String& l = Line(line);
  // At column 0 or beyond the end of the line the character counts as a space, which lets the list
  // open there.
  const WideChar before = col > 0 && col <= static_cast<int>(l.size()) ? l[static_cast<size_t>(col - 1)] : u' ';
  if (NxSynEditIsLetter(before) || before == u'.' || before == u'_' || before == u'(' || before == u'[' ||
      before == u' ') {
    fCodeCompletionForm->SetRequiredWidth(100);
    fCodeCompletionForm->CorrrectCompletion(prefix, fParent, fModuleName, line + 1);
    const int count = fCodeCompletionForm->ListBox()->Count();
    if (CompletionListOpen()) {
      // An open list without matches closes only when there is no qualifier; a closed one opens
      // only with at least one match.
      if (count == 0 && fParent.empty()) HideCodeCompletion();
    } else if (count > 0) {
      fCodeCompletionForm->Show();
    }
  } else {
    HideCodeCompletion();
  }
}

void TNxCustomSynEdit::HideCodeCompletion() {
  if (fCodeCompletionForm) fCodeCompletionForm->Hide();
}

void TNxCustomSynEdit::CompletionChosen(TObject*, TJBParEntity* AParEntity, Integer) {
  if (!AParEntity) return;
  int start = 0;
  if (!CurrentWord(&start).empty()) {
    const int line = CaretLine();
    // The caret moves to the word's start so that the part before it is replaced as well, and is
    // set again after the delete so that the text goes in at that column.
    SetCaretPos(line, start);
    ExecuteCommand(ecDeleteWord);
    SetCaretPos(line, start);
  }
  ExecuteCommand(ecImeStr, 0, AParEntity->ResultText());
}

void TNxCustomSynEdit::SetVisible(bool AValue) {
  if (!AValue) HideCodeCompletion();
  TNALSynEdit::SetVisible(AValue);
}

// ---- parameter hints

void TNxCustomSynEdit::ParamCompletionExecute(TObject*) {
  if (!fISComplProp) return;
  // Cleared before the checks below, so an early return leaves no hint from an earlier call.
  fISComplProp->ItemList().clear();
  if (!fCompletionEnabled || !fCodeCompletionForm) return;
  const int line = CaretLine();
  const String& l = Line(line);
  int commas = 0;
  String name;
  // Scans left from the caret, on its line only, to the first bracket still open. In "Foo(a,
  // Bar(b, c), " with the caret at the end, one comma is counted, "Bar(b, c)" is jumped over with
  // its own comma, a second comma is counted, and the name is "FOO" with parameter index 2.
  for (int i = std::min(CaretCol(), static_cast<int>(l.size())) - 1; i >= 0; --i) {
    const WideChar c = l[static_cast<size_t>(i)];
    if (c == u',') {
      ++commas;
    } else if (c == u')') {
      // Back to the bracket that opens it.
      int depth = 1;
      // Without an opening bracket i drops below 0, which also ends the outer loop and leaves the
      // name empty.
      while (--i >= 0) {
        if (l[static_cast<size_t>(i)] == u')') ++depth;
        else if (l[static_cast<size_t>(i)] == u'(' && --depth == 0) break;
      }
    } else if (c == u'(') {
      // Characters between the name and the bracket are passed over: in "Foo (" k steps over the
      // blank, end becomes 3 and the name is "FOO".
      int k = i - 1;
      while (k >= 0 && !NxSynEditIsCallNameChar(l[static_cast<size_t>(k)])) --k;
      const int end = k + 1;
      while (k >= 0 && NxSynEditIsCallNameChar(l[static_cast<size_t>(k)])) --k;
      name = UpperCase(l.substr(static_cast<size_t>(k + 1), static_cast<size_t>(end - k - 1)));
      break;
    }
  }
  TNxSynEditLastHint& last = NxSynEditLastHint();
  // Moving among the arguments of the same call on the same line does not ask the owner to fill
  // again.
  if (name != last.Name || line != last.Line) {
    if (!CompletionListOpen() && OnFilliSense) OnFilliSense(fCodeCompletionForm);
    last.Name = name;
    last.Line = line;
  }
  const String params = fCodeCompletionForm->Parser()->GetParameters(name, line + 1);
  if (params.empty()) return;
  fISComplProp->ItemList().push_back(NxSynEditReplaceAll(params, u": ", u":"));
  fISComplProp->SetCurrentIndex(commas);
}

// ---- keys

void TNxCustomSynEdit::KeyDown(Word& AKey, TShiftState AShift) {
  // Only Shift, Ctrl and Alt are kept, so other state bits cannot spoil the equality tests below.
  const TShiftState mods = AShift & (ssShift | ssCtrl | ssAlt);
  if (!Designing() && fFastSearch) {
    if (AKey == 'E' && mods == ssCtrl) {
      StartIncrementalSearch(false);
      AKey = 0;
      return;
    }
    // fSearchText outlives the end of a search, so Ctrl+F3 can resume with the last text.
    if (AKey == cNxSynEditVkF3 && mods == ssCtrl && !fSearchText.empty()) {
      StartIncrementalSearch(true);
      AKey = 0;
      return;
    }
    if (fIncrementalSearching) {
      switch (AKey) {
        case VK_ESCAPE:
        case VK_RETURN:
          EndIncrementalSearch();
          AKey = 0;
          return;
        case cNxSynEditVkCancel:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        // The key is not zeroed here, so after ending the search it goes on to the base editor.
        case VK_DOWN: EndIncrementalSearch(); break;
        case VK_BACK:
          // The last character goes; the search stays where it is.
          fSearchText = fSearchText.size() <= 1 ? String() : fSearchText.substr(0, fSearchText.size() - 1);
          // The shorter text is looked for from the selection's start, where it already matches,
          // so the hit stays in place.
          if (!fSearchText.empty()) IncrementalFind(false);
          fSearchPanel->SetSearchText(fSearchText);
          AKey = 0;
          return;
        case cNxSynEditVkF3:
          IncrementalFind(true);
          AKey = 0;
          return;
        default: break;
      }
    }
  }
  if (CompletionListOpen()) {
    TNxListBox* list = fCodeCompletionForm->ListBox();
    const int count = list->Count();
    // The page step is the client height divided by 16 and rounded, but at least 1: a height of
    // 100 gives 6.
    const int page = std::max(1, static_cast<int>(std::lround(list->ClientHeight() / 16.0)));
    switch (AKey) {
      case VK_DOWN: list->SetItemIndex(std::min(count - 1, list->ItemIndex() + 1)); break;
      case VK_UP:
        // Up on the first entry, or with none selected, closes the list.
        if (list->ItemIndex() <= 0) HideCodeCompletion();
        else list->SetItemIndex(list->ItemIndex() - 1);
        break;
      case VK_NEXT: list->SetItemIndex(std::min(count - 1, list->ItemIndex() + page)); break;
      case VK_PRIOR: list->SetItemIndex(std::max(0, list->ItemIndex() - page)); break;
      case VK_RETURN: fCodeCompletionForm->DoCompletion(); break;
      case VK_ESCAPE: HideCodeCompletion(); break;
      default:
        // The list never takes the focus: its own keys (Tab) come from here.
        if (fCodeCompletionForm->lbCompletionKeyDown(AKey)) break;
        // Other keys still edit the text while the list is open; their key up then filters the
        // list again.
        TNALSynEdit::KeyDown(AKey, AShift);
        return;
    }
    if (list->ItemIndex() >= 0) list->MakeVisible(list->ItemIndex());
    AKey = 0;
    return;
  }
  TNALSynEdit::KeyDown(AKey, AShift);
}

void TNxCustomSynEdit::KeyUp(Word& AKey, TShiftState AShift) {
  TNALSynEdit::KeyUp(AKey, AShift);
  if (Designing() || !fCompletionEnabled || fIncrementalSearching) return;
  // Movement keys must not reach ShowCodeCompletion, which would filter the list anew after
  // KeyDown has just moved its selection.
  if (AKey == VK_PRIOR || AKey == VK_NEXT || AKey == VK_UP || AKey == VK_DOWN) return;
  StopISenceTimer();
  const TShiftState mods = AShift & (ssShift | ssCtrl | ssAlt);
  // Stopped above and started here, the delay counts from the latest key. Digit keys (48 to 57)
  // lie below the limit and do not start it.
  if (AKey == VK_OEM_PERIOD || AKey == VK_BACK || (AKey > 64 && mods == 0)) StartISenceTimer();
  if ((AKey == VK_SPACE && mods == ssCtrl) || CompletionListOpen()) {
    ShowCodeCompletion();
    AKey = 0;
  }
}

void TNxCustomSynEdit::KeyPress(WideChar& AKey) {
  if (!Designing() && fFastSearch) {
    if (fIncrementalSearching) {
      const WideChar c = AKey;
      AKey = 0;
      // Control characters are not search text; Backspace, Enter and Esc were already dealt with
      // in KeyDown.
      if (c < 32) return;
      fSearchText += static_cast<char16_t>(c);
      // A character that finds nothing is dropped again.
      if (!IncrementalFind(false)) fSearchText.pop_back();
      fSearchPanel->SetSearchText(fSearchText);
      return;
    }
    // An Esc that has just ended the search in KeyDown finds the flag already cleared, so its
    // character is swallowed here.
    if (AKey == 27) {
      AKey = 0;
      return;
    }
  }
  TNALSynEdit::KeyPress(AKey);
}

void TNxCustomSynEdit::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  HideCodeCompletion();
  TNALSynEdit::MouseDown(AButton, AShift, AX, AY);
}

// ---- incremental search

void TNxCustomSynEdit::StartIncrementalSearch(bool AFindNext) {
  if (!fSearchPanel) return;
  HideCodeCompletion();
  // No list may pop up during the search; KeyUp also returns early while the flag is set, so the
  // delay is not started again.
  StopISenceTimer();
  if (!AFindNext) fSearchText.clear();
  fIncrementalSearching = true;
  if (TWinControl* parent = Parent()) {
    // The panel becomes a sibling of the editor, so its bottom alignment applies within the
    // parent. Without a parent the search runs with no panel shown.
    fSearchPanel->SetParent(parent);
    fSearchPanel->SetHeight(27);
  }
  fSearchPanel->SetSearchText(fSearchText);
  if (AFindNext) IncrementalFind(true);
}

void TNxCustomSynEdit::EndIncrementalSearch() {
  fIncrementalSearching = false;
  if (!fSearchPanel) return;
  fSearchPanel->SetHeight(0);
  // The panel is only detached; the editor still owns it and uses it for the next search.
  fSearchPanel->SetParent(nullptr);
}

bool TNxCustomSynEdit::IncrementalFind(bool AFindNext) {
  if (fSearchText.empty()) return false;
  try {
    // Letters of every language fold (one code unit for one, so positions stay).
    const String text = AnsiUpperCase(Text());
    // In "abcabc" with the first "abc" selected, a start at 0 finds the same hit, while AFindNext
    // starts at 1 and finds 3. There is no wrap to the top: after the last hit the result is false
    // and the selection stays.
    const size_t from = static_cast<size_t>(SelStart() + (AFindNext ? 1 : 0));
    if (from > text.size()) return false;
    const size_t hit = text.find(AnsiUpperCase(fSearchText), from);
    if (hit == String::npos) return false;
    SetSelStart(static_cast<int>(hit));
    SetSelLength(static_cast<int>(fSearchText.size()));
    ScrollCaret();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// ---- the bracket pair

void TNxCustomSynEdit::DrawBracket(TCanvas& ACanvas, int ALine, int ACol, const TCodeTokenAttri* AAttri) {
  const TPoint p = PosToClient(ALine, ACol);
  const String ch(1, Line(ALine)[static_cast<size_t>(ACol)]);
  ACanvas.Font = Font();
  // The token's own style keeps the redrawn character as wide as the one beneath it.
  ACanvas.Font.Style = AAttri->Style;
  const int w = ACanvas.TextWidth(ch);
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = fBracketBG;
  ACanvas.FillRect(TRect{p.X, p.Y, p.X + w, p.Y + LineHeight()});
  // The background is already filled, so the text is drawn with a clear brush over it.
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  ACanvas.Font.Color = fBracketFG;
  ACanvas.TextOut(p.X, p.Y, ch);
}

void TNxCustomSynEdit::PaintTransient(TCanvas& ACanvas, TTransientType AType) {
  if (AType != TTransientType::ttAfter || !fBracketHighlight || SelLength() > 0 || !Highlighter()) return;
  if (LineCount() == 1 && Line(0).empty()) return;
  const int line = CaretLine(), caret = CaretCol();
  const String& l = Line(line);
  auto isBracket = [](WideChar C) { return String(u"()<>[]{}").find(static_cast<char16_t>(C)) != String::npos; };
  const WideChar after = caret < static_cast<int>(l.size()) ? l[static_cast<size_t>(caret)] : 0;
  const WideChar before = caret > 0 ? l[static_cast<size_t>(caret - 1)] : 0;
  int col;
  // The character after the caret wins over the one before it: between "(" and ")" the ")" is
  // taken.
  if (after && isBracket(after)) col = caret;
  else if (before && isBracket(before)) col = caret - 1;
  else return;
  const WideChar c = l[static_cast<size_t>(col)];
  // "<" and ">" pass the first test but are in neither array, so they end here.
  if (std::find(std::begin(fOpenChars), std::end(fOpenChars), c) == std::end(fOpenChars) &&
      std::find(std::begin(fCloseChars), std::end(fCloseChars), c) == std::end(fCloseChars))
    return;
  const TCodeTokenAttri* attri = AttriAt(line, col);
  // Compared by address: a bracket inside a string or comment carries another attribute and is not
  // highlighted.
  if (!attri || attri != Highlighter()->SymbolAttri()) return;
  DrawBracket(ACanvas, line, col, attri);
  int ml = 0, mc = 0;
  // A partner scrolled to the left under the gutter is not drawn.
  if (MatchingBracket(line, col, ml, mc) && PosToClient(ml, mc).X >= GutterWidth()) DrawBracket(ACanvas, ml, mc, attri);
}

}  // namespace nx_nvcl

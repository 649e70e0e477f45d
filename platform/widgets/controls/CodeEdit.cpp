// The code editor of the window layer and its parameter hint.
#include "platform/widgets/controls/CodeEdit.h"

#include "platform/runtime/SysUtils.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace nx_widgets {

using nx_graphics::TBrushStyle;

namespace {

// The two strings run in step: the index of a bracket in one names its partner in the other, which
// is how MatchingBracket finds the character to look for. Reordering one string means reordering
// the other.
constexpr char16_t kOpenBrackets[] = u"([{<";
constexpr char16_t kCloseBrackets[] = u")]}>";

int BracketIndex(const char16_t* ASet, WideChar AChar) {
  for (int i = 0; ASet[i]; ++i)
    if (ASet[i] == AChar) return i;
  return -1;
}

bool IsBlank(WideChar AChar) { return AChar == u' ' || AChar == u'\t'; }

}  // namespace

// ---------------------------------------------------------------------------
// TCustomCodeEdit

TCustomCodeEdit::TCustomCodeEdit(TComponent* AOwner) : TCustomMemo(AOwner) {
  SetWordWrap(false);
  SetScrollBars(TScrollStyle::ssBoth);
  SetWantTabs(true);
  SetHideSelection(false);
}

// The qualified call lets go of the hint even when the editor is deleted without an earlier
// BeforeDestruction. After an earlier one fParamHint is already nil, so the hint is not told
// twice.
TCustomCodeEdit::~TCustomCodeEdit() { TCustomCodeEdit::BeforeDestruction(); }

void TCustomCodeEdit::BeforeDestruction() {
  if (fParamHint) {
    fParamHint->EditorGone();
    fParamHint = nullptr;
  }
  TCustomMemo::BeforeDestruction();
}

void TCustomCodeEdit::SetHighlighter(TCodeHighlighter* AValue) {
  if (fHighlighter == AValue) return;
  fHighlighter = AValue;
  // The states are numbers with a meaning to the highlighter that produced them, so none may be
  // carried over to a new one. The kept tokens hold attributes of the old one and go too.
  fStatesValid = 0;
  fTokensLine = -1;
  Invalidate();
}

void TCustomCodeEdit::LinesChanged(int AFromLine) {
  fStatesValid = std::min(fStatesValid, std::max(0, AFromLine));
  fTokensLine = -1;
}

int TCustomCodeEdit::StateBefore(int ALine) const {
  if (!fHighlighter || ALine <= 0) return 0;
  const int lines = LineCount();
  fStates.resize(static_cast<size_t>(lines));
  fStatesValid = std::min(fStatesValid, lines);
  std::vector<TCodeToken> scratch;
  while (fStatesValid < ALine && fStatesValid < lines) {
    const int before = fStatesValid == 0 ? 0 : fStates[static_cast<size_t>(fStatesValid - 1)];
    scratch.clear();
    fStates[static_cast<size_t>(fStatesValid)] = fHighlighter->ScanLine(Line(fStatesValid), before, scratch);
    ++fStatesValid;
  }
  return fStates[static_cast<size_t>(std::min(ALine, lines) - 1)];
}

void TCustomCodeEdit::Tokens(int ALine, std::vector<TCodeToken>& ATokens) const {
  ATokens.clear();
  if (!fHighlighter || ALine < 0 || ALine >= LineCount()) return;
  fHighlighter->ScanLine(Line(ALine), StateBefore(ALine), ATokens);
}

// Asking for another line refills the same vector, so a caller must be done with the reference
// before it asks for the next line.
const std::vector<TCodeToken>& TCustomCodeEdit::LineTokens(int ALine) const {
  if (fTokensLine != ALine) {
    Tokens(ALine, fLineTokens);
    fTokensLine = ALine;
  }
  return fLineTokens;
}

// col is the first column not handed out yet, so the pieces join without gap or overlap. For [2,
// 10) with tokens at [0, 4) and [6, 8) the steps are 2-4 token, 4-6 plain, 6-8 token, 8-10 plain.
template <class F>
void TCustomCodeEdit::ForEachPiece(int ALine, int AFrom, int ATo, F AStep) const {
  int col = AFrom;
  for (const TCodeToken& t : LineTokens(ALine)) {
    if (t.Start + t.Length <= AFrom) continue;
    if (t.Start >= ATo) break;
    if (t.Start > col) AStep(col, t.Start, static_cast<const TCodeTokenAttri*>(nullptr));
    const int from = std::max(col, t.Start), to = std::min(ATo, t.Start + t.Length);
    if (from < to) AStep(from, to, t.Attri);
    col = std::max(col, to);
  }
  if (col < ATo) AStep(col, ATo, static_cast<const TCodeTokenAttri*>(nullptr));
}

// Splits the text and picks the styles as PaintRowText does. Were the two to differ, the caret and
// the selection would stand beside the painted characters.
int TCustomCodeEdit::TextWidthOf(int ALine, int AFrom, int ATo) const {
  if (!fHighlighter || ATo <= AFrom) return TCustomMemo::TextWidthOf(ALine, AFrom, ATo);
  static TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas c(scratch);
  const String& l = Line(ALine);
  int width = 0;
  ForEachPiece(ALine, AFrom, ATo, [&](int AStart, int AEnd, const TCodeTokenAttri* AAttri) {
    c.Font = Font();
    if (AAttri) c.Font.Style = AAttri->Style;
    width += c.TextWidth(l.substr(static_cast<size_t>(AStart), static_cast<size_t>(AEnd - AStart)));
  });
  return width;
}

bool TCustomCodeEdit::TokenAt(int ALine, int ACol, TCodeToken& AToken) const {
  for (const TCodeToken& t : LineTokens(ALine))
    if (ACol >= t.Start && ACol < t.Start + t.Length) {
      AToken = t;
      return true;
    }
  return false;
}

const TCodeTokenAttri* TCustomCodeEdit::AttriAt(int ALine, int ACol) const {
  TCodeToken t;
  return TokenAt(ALine, ACol, t) ? t.Attri : nullptr;
}

// Attributes are compared by address: a highlighter must put the very object that SymbolAttri
// answers into its symbol tokens. Without a highlighter each bracket counts.
bool TCustomCodeEdit::IsSymbolBracket(int ALine, int ACol) const {
  return !fHighlighter || AttriAt(ALine, ACol) == fHighlighter->SymbolAttri();
}

// Walks one character at a time, over line ends, from the bracket towards its partner: forward
// from an opening one, backward from a closing one. The two out parameters are written on success
// alone.
bool TCustomCodeEdit::MatchingBracket(int ALine, int ACol, int& AMatchLine, int& AMatchCol) const {
  if (ALine < 0 || ALine >= LineCount()) return false;
  const String& l = Line(ALine);
  if (ACol < 0 || ACol >= static_cast<int>(l.size())) return false;
  const WideChar c = l[static_cast<size_t>(ACol)];
  const int open = BracketIndex(kOpenBrackets, c), close = BracketIndex(kCloseBrackets, c);
  if ((open < 0 && close < 0) || !IsSymbolBracket(ALine, ACol)) return false;
  const bool forward = open >= 0;
  const WideChar same = c;
  const WideChar partner = forward ? kCloseBrackets[open] : kOpenBrackets[close];
  auto symbol = [&](int ALn, int ACl) {
    if (!fHighlighter) return true;
    for (const TCodeToken& t : LineTokens(ALn))
      if (ACl >= t.Start && ACl < t.Start + t.Length) return t.Attri == fHighlighter->SymbolAttri();
    return false;
  };
  // Counts the open pairs of the same kind met on the way. In f(a(b)) from column 1, column 3
  // raises it to 1, column 5 brings it back to 0, and column 6 is the match. Other kinds of
  // brackets are not looked at.
  int depth = 0;
  int line = ALine, col = ACol;
  for (;;) {
    if (forward) {
      ++col;
      // A loop and not a single test, because the lines that follow may be empty and have no
      // column 0.
      while (line < LineCount() && col >= static_cast<int>(Line(line).size())) {
        ++line;
        col = 0;
      }
      if (line >= LineCount()) return false;
    } else {
      --col;
      while (col < 0) {
        if (--line < 0) return false;
        col = static_cast<int>(Line(line).size()) - 1;
      }
    }
    const WideChar x = Line(line)[static_cast<size_t>(col)];
    if (x != same && x != partner) continue;
    if (!symbol(line, col)) continue;
    if (x == same) {
      ++depth;
    } else if (depth == 0) {
      AMatchLine = line;
      AMatchCol = col;
      return true;
    } else {
      --depth;
    }
  }
}

// ---- painting

void TCustomCodeEdit::PaintRowText(TCanvas& ACanvas, int ALine, int AFrom, int ATo, int AX, int AY, bool ASelected) {
  if (!fHighlighter) {
    TCustomMemo::PaintRowText(ACanvas, ALine, AFrom, ATo, AX, AY, ASelected);
    return;
  }
  const String& l = Line(ALine);
  const TFont plain = ACanvas.Font;
  const int h = LineHeight();
  int x = AX;
  ForEachPiece(ALine, AFrom, ATo, [&](int AStart, int AEnd, const TCodeTokenAttri* AAttri) {
    const String text = l.substr(static_cast<size_t>(AStart), static_cast<size_t>(AEnd - AStart));
    ACanvas.Font = plain;
    if (AAttri) {
      ACanvas.Font.Style = AAttri->Style;
      // Selected or disabled text keeps the colour the caller chose. The style applies in both
      // cases, since it decides the width.
      if (AAttri->Foreground != nx_graphics::clNone && Enabled() && !ASelected) ACanvas.Font.Color = AAttri->Foreground;
    }
    const int w = ACanvas.TextWidth(text);
    if (AAttri && AAttri->Background != nx_graphics::clNone && !ASelected) {
      ACanvas.Brush.Style = TBrushStyle::bsSolid;
      ACanvas.Brush.Color = AAttri->Background;
      ACanvas.FillRect(TRect{x, AY, x + w, AY + h});
    }
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    ACanvas.TextOut(x, AY, text);
    x += w;
  });
  ACanvas.Font = plain;
  ACanvas.Brush.Style = TBrushStyle::bsClear;
}

void TCustomCodeEdit::Paint(TCanvas& ACanvas) {
  TCustomMemo::Paint(ACanvas);
  // Over the text scrolled left of the text area.
  PaintGutter(ACanvas);
  // PaintGutter may leave its own font and colour on the canvas, so PaintTransient is given the
  // editor's font again.
  ACanvas.Font = Font();
  PaintTransient(ACanvas, TTransientType::ttAfter);
}

// ---- gutter

void TCustomCodeEdit::SetGutter(const TCodeGutter& AValue) {
  if (fGutter == AValue) return;
  fGutter = AValue;
  // The text area moved: the caret and the scroll range follow it.
  SetScrollBars(ScrollBars());
  SetTopLine(std::min(TopLine(), RowCount() - 1));
  ScrollCaret();
  Invalidate();
}

int TCustomCodeEdit::GutterWidth() const {
  if (!fGutter.Visible) return 0;
  if (!fGutter.ShowLineNumbers) return std::max(0, fGutter.Width);
  if (fDigitWidth == 0 || !(fDigitFont == Font())) {
    static TSurface scratch(1, 1);
    nx_graphics::TRasterCanvas c(scratch);
    c.Font = Font();
    fDigitWidth = std::max(1, c.TextWidth(u"0"));
    fDigitFont = Font();
  }
  int digits = 1;
  // Counts decimal digits: 120 goes to 12 and then 1, which makes three. With digits 7 pixels wide
  // the gutter is then 3 * 7 + 8 = 29 pixels.
  for (int n = LineCount(); n >= 10; n /= 10) ++digits;
  return std::max(digits, 2) * fDigitWidth + 8;
}

void TCustomCodeEdit::PaintGutter(TCanvas& ACanvas) {
  const int width = GutterWidth();
  if (width <= 0) return;
  const int h = LineHeight();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = fGutter.Color;
  ACanvas.FillRect(TRect{0, 0, width, ClientHeight()});
  if (!fGutter.ShowLineNumbers) return;
  ACanvas.Font = Font();
  ACanvas.Font.Style = 0;
  ACanvas.Font.Color = fGutter.FontColor;
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  const int rows = RowCount();
  const int visible = ClientHeight() / h + 1;
  for (int row = TopLine(); row < rows && row < TopLine() + visible; ++row) {
    bool first = false;
    const int line = RowLine(row, &first);
    if (!first) continue;
    // Right aligned, 4 pixels from the gutter's right edge.
    const String number = IntToStr(line + 1);
    ACanvas.TextOut(width - 4 - ACanvas.TextWidth(number), (row - TopLine()) * h + 1, number);
  }
}

// ---- commands

void TCustomCodeEdit::ExecuteCommand(TEditorCommand ACommand, WideChar AChar, const String& AData) {
  // Taken before the command runs, so that CaretMoved can compare. CommandProcessor gets
  // references to this method's own copies: what a descendant changes in them does not reach the
  // caller.
  const int line = CaretLine(), col = CaretCol();
  CommandProcessor(ACommand, AChar, AData);
  CaretMoved(line, col);
}

void TCustomCodeEdit::CommandProcessor(TEditorCommand& ACommand, WideChar& AChar, const String& AData) {
  if (ACommand == ecNone) return;
  // ecCopy lies below the edit range, so it still works in a read-only text; ecUndo, ecCut and
  // ecPaste lie inside it and are dropped.
  if (IsEditCommand(ACommand) && TCustomMemo::ReadOnly()) return;
  switch (ACommand) {
    case ecCopy: CopyToClipboard(); break;
    case ecCut: CutToClipboard(); break;
    case ecPaste: PasteFromClipboard(); break;
    case ecUndo: Undo(); break;
    case ecDeleteLastChar: EditChar(8); break;
    case ecDeleteChar: {
      Word key = VK_DELETE;
      EditKeyDown(key, 0);
      break;
    }
    case ecDeleteWord: DeleteWordAtCaret(); break;
    case ecLineBreak: SetSelText(u"\r\n"); break;
    case ecChar:
      if (AChar == u'\t' || AChar >= 32) SetSelText(String(1, static_cast<char16_t>(AChar)));
      break;
    case ecImeStr:
      if (!AData.empty()) SetSelText(AData);
      break;
    default: break;
  }
}

// Selects from the caret to the end of the run and replaces the selection with nothing. In "foo
// bar" with the caret at column 1 the run ends at column 3, and "f bar" remains.
void TCustomCodeEdit::DeleteWordAtCaret() {
  const int line = CaretLine(), col = CaretCol();
  const String& l = Line(line);
  const int n = static_cast<int>(l.size());
  if (col >= n) {
    // At the line's end the next line is joined.
    Word key = VK_DELETE;
    // Sets the caret without extending, so the Delete key acts on the line end and not on a
    // selection.
    SetCaretPos(line, col);
    EditKeyDown(key, 0);
    return;
  }
  int end = col;
  if (IsIdentChar(l[static_cast<size_t>(col)])) {
    while (end < n && IsIdentChar(l[static_cast<size_t>(end)])) ++end;
  } else if (IsBlank(l[static_cast<size_t>(col)])) {
    while (end < n && IsBlank(l[static_cast<size_t>(end)])) ++end;
  } else {
    end = col + 1;
  }
  SetCaretPos(line, col);
  SetCaretPos(line, end, true);
  SetSelText(String());
}

void TCustomCodeEdit::CaretMoved(int ALine, int ACol) {
  if (CaretLine() != ALine || CaretCol() != ACol) Invalidate();
}

// ---- input

void TCustomCodeEdit::KeyDown(Word& AKey, TShiftState AShift) {
  TScrollingWinControl::KeyDown(AKey, AShift);
  if (AKey == 0) return;
  if (fParamHint && fParamHint->EditorKeyDown(AKey, AShift)) {
    AKey = 0;
    return;
  }
  const int line = CaretLine(), col = CaretCol();
  const TShiftState mods = AShift & (ssShift | ssCtrl | ssAlt);
  if (AKey == VK_DELETE && (mods == 0 || mods == ssShift)) {
    ExecuteCommand(mods == ssShift ? ecCut : ecDeleteChar);
    AKey = 0;
  } else if (AKey == VK_INSERT && (mods == ssShift || mods == ssCtrl)) {
    ExecuteCommand(mods == ssShift ? ecPaste : ecCopy);
    AKey = 0;
  } else {
    EditKeyDown(AKey, AShift);
  }
  CaretMoved(line, col);
}

void TCustomCodeEdit::KeyPress(WideChar& AKey) {
  TScrollingWinControl::KeyPress(AKey);
  const WideChar c = AKey;
  if (c == 0) return;
  TApplication& app = Application();
  // AltGr reports itself as Ctrl with Alt, so a held Alt means that characters are being typed.
  const bool ctrlOnly = app.KeyPressed(VK_CONTROL) && !app.KeyPressed(VK_MENU);
  switch (c) {
    // Ctrl with a letter arrives as the letter's place in the alphabet: 3 is C, 22 is V, 24 is X
    // and 26 is Z.
    case 3: ExecuteCommand(ecCopy); break;
    case 22: ExecuteCommand(ecPaste); break;
    case 24: ExecuteCommand(ecCut); break;
    case 26: ExecuteCommand(ecUndo); break;
    case 8: ExecuteCommand(ecDeleteLastChar); break;
    case 13:
      if (WantReturns()) ExecuteCommand(ecLineBreak);
      break;
    case 9:
      if (WantTabs()) ExecuteCommand(ecChar, c);
      break;
    // Goes through CommandProcessor for a descendant to see; the base inserts nothing for it, 27
    // being below 32 and not the tab.
    case 27: ExecuteCommand(ecChar, c); break;
    default:
      // Ctrl+Space is a command of the editor's owner, not a blank.
      if (c < 32 || (c == u' ' && ctrlOnly)) break;
      ExecuteCommand(ecChar, c);
      break;
  }
  // Comes after the command, so that OnExecute finds the character already in the text.
  if (fParamHint) fParamHint->EditorChar(c);
}

void TCustomCodeEdit::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  const int line = CaretLine(), col = CaretCol();
  if (fParamHint) fParamHint->Cancel();
  TCustomMemo::MouseDown(AButton, AShift, AX, AY);
  CaretMoved(line, col);
}

void TCustomCodeEdit::DoExit() {
  if (fParamHint) fParamHint->Cancel();
  TCustomMemo::DoExit();
}

// ---------------------------------------------------------------------------
// TCodeParamHint

class TCodeParamHint::TWindow : public TNoActivatePopup {
 public:
  explicit TWindow(TCodeParamHint& AHint) : TNoActivatePopup(nullptr), fHint(AHint) { SetColor(nx_graphics::clInfoBk); }

  // The shown entry's parameters side by side, the current one in bold.
  void Paint(TCanvas& ACanvas) override {
    if (fHint.fItems.empty()) return;
    ACanvas.Font = Font();
    ACanvas.Font.Color = nx_graphics::clInfoText;
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    int x = 3;
    int param = 0;
    for (const String& part : SplitParams(fHint.fItems.front())) {
      const bool separator = part == u";" || part == u",";
      // In "a; b" the parts are "a", ";" and " b". The separator raises param to 1, so a current
      // index of 1 makes " b" bold; separators stay plain.
      ACanvas.Font.Style = !separator && param == fHint.fCurrentIndex ? nx_graphics::fsBold : 0u;
      ACanvas.TextOut(x, 2, part);
      x += ACanvas.TextWidth(part);
      if (separator) ++param;
    }
  }
  // The width the texts need.
  int TextWidthNeeded() {
    TSurface scratch(1, 1);
    nx_graphics::TRasterCanvas c(scratch);
    c.Font = Font();
    int w = 0;
    for (const String& part : SplitParams(fHint.fItems.empty() ? String() : fHint.fItems.front())) {
      // The parts are measured in bold throughout, so the window keeps its width when the current
      // parameter changes.
      c.Font.Style = nx_graphics::fsBold;
      w += c.TextWidth(part);
    }
    return w + 8;
  }

 private:
  TCodeParamHint& fHint;
};

TCodeParamHint::TCodeParamHint(TComponent* AOwner) : TComponent(AOwner) {}

TCodeParamHint::~TCodeParamHint() {
  SetEditor(nullptr);
  delete fTimer;
}

// Keeps both pointers in agreement: an editor's fParamHint and a hint's fEditor name each other or
// are nil. The old editor is released before the new one is taken.
void TCodeParamHint::SetEditor(TCustomCodeEdit* AEditor) {
  if (fEditor == AEditor) return;
  Cancel();
  if (fWindow) {
    fWindow->SetParent(nullptr);
    delete fWindow;
    fWindow = nullptr;
  }
  if (fEditor) fEditor->fParamHint = nullptr;
  fEditor = AEditor;
  if (fEditor) {
    // A hint already bound there lets go first; done after the next line, this would undo the new
    // binding.
    if (fEditor->fParamHint) fEditor->fParamHint->SetEditor(nullptr);
    fEditor->fParamHint = this;
  }
}

// Called while the editor is being destroyed. The window is the editor's child and must go now;
// the editor clears its own pointer itself.
void TCodeParamHint::EditorGone() {
  if (fTimer) fTimer->SetEnabled(false);
  if (fWindow) {
    fWindow->SetParent(nullptr);
    delete fWindow;
    fWindow = nullptr;
  }
  fEditor = nullptr;
}

// Joined again, the parts give AText unchanged, blanks included. "a,b" gives "a", "," and "b"; an
// empty text gives one empty part.
std::vector<String> TCodeParamHint::SplitParams(const String& AText) {
  std::vector<String> parts;
  String cur;
  for (const char16_t c : AText) {
    if (c == u';' || c == u',') {
      parts.push_back(cur);
      parts.emplace_back(1, c);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

bool TCodeParamHint::Active() const { return fWindow && fWindow->Visible(); }

TWinControl* TCodeParamHint::Window() const { return fWindow; }

// Stops a pending start as well as a shown hint. The window is hidden, not freed, so the next
// Execute can use it again.
void TCodeParamHint::Cancel() {
  if (fTimer) fTimer->SetEnabled(false);
  if (fWindow && fWindow->Visible()) fWindow->HideWindow();
}

void TCodeParamHint::Execute() {
  if (!fEditor) return;
  if (fTimer) fTimer->SetEnabled(false);
  if (OnExecute) OnExecute(this);
  if (fItems.empty() || !fEditor->HandleAllocated()) {
    Cancel();
    return;
  }
  if (!fWindow) {
    fWindow = new TWindow(*this);
    fWindow->SetParent(fEditor);
  }
  fWindow->SetFont(fEditor->Font());
  const TPoint caret = fEditor->PosToClient(fEditor->CaretLine(), fEditor->CaretCol());
  const TPoint at = ClientToScreen(*fEditor, TPoint{caret.X, caret.Y + fEditor->LineHeight() + 2});
  fWindow->SetBounds(at.X, at.Y, fWindow->TextWidthNeeded(), fEditor->LineHeight() + 6);
  fWindow->ShowAt(at);
  fWindow->Invalidate();
}

bool TCodeParamHint::EditorKeyDown(Word AKey, TShiftState AShift) {
  if (AKey == VK_ESCAPE && Active()) {
    Cancel();
    return true;
  }
  if (fShortCut != 0 && nx_widgets::ShortCut(AKey, AShift & (ssShift | ssCtrl | ssAlt)) == fShortCut) {
    Execute();
    return true;
  }
  return false;
}

void TCodeParamHint::EditorChar(WideChar AChar) {
  if (Active()) {
    Execute();
    return;
  }
  if (fTriggerChars.find(static_cast<char16_t>(AChar)) == String::npos) return;
  if (fTimerInterval == 0) {
    Execute();
    return;
  }
  if (!fTimer) {
    fTimer = new TTimer(nullptr);
    fTimer->SetEnabled(false);
    fTimer->SetOnTimer([this](TObject*) { TimerFired(); });
  }
  fTimer->SetInterval(fTimerInterval);
  // Off and on again restarts the delay, so a second trigger character within it postpones the
  // hint.
  fTimer->SetEnabled(false);
  fTimer->SetEnabled(true);
}

void TCodeParamHint::TimerFired() {
  fTimer->SetEnabled(false);
  Execute();
}

}  // namespace nx_widgets

// The code editor of the window layer: the multi-line edit (Memo) without word wrap, with
// both scroll bars, tabs typed into the text, and what a script editor builds on:
// - numbered editor commands: every edit the user makes goes through ExecuteCommand, so a
//   descendant sees (and may refuse or prepare) each one in CommandProcessor; commands
//   above 500 up to 1000 change the text (ecChar 511 carries the typed character,
//   ecDeleteWord 503 deletes from the caret to the end of the word, or the run of blanks
//   at the caret, ecImeStr 550 inserts a whole text);
// - a token-colouring hook (TCodeHighlighter): each line is scanned with the state the
//   line before ended in (the states are kept and scanned again only from a changed line
//   on), its tokens painted in their attribute's colours and style; characters keep the
//   positions of the control's plain font, so the caret and the selection stay in place;
// - the bracket matching a bracket highlight needs, skipping brackets that the highlighter
//   does not mark as symbols (strings, comments);
// - the gutter: a strip left of the text (hidden by default), with the line numbers right
//   aligned in it when ShowLineNumbers is set (only on a line's first row under word wrap);
// - the transient layer: PaintTransient runs after every paint;
// - the parameter-hint pop-up TCodeParamHint: a non-activating window under the caret with
//   the parameter list of the call being typed, the current parameter in bold.
#pragma once

#include "platform/widgets/controls/Memo.h"
#include "platform/widgets/menus/Menus.h"
#include "platform/widgets/kernel/PopupWindow.h"

#include <functional>
#include <vector>

namespace nx_widgets {

// ---- editor commands

using TEditorCommand = Word;
constexpr TEditorCommand ecNone = 0;
constexpr TEditorCommand ecCopy = 201;
constexpr TEditorCommand ecDeleteLastChar = 501;  // Backspace
constexpr TEditorCommand ecDeleteChar = 502;      // Delete
constexpr TEditorCommand ecDeleteWord = 503;      // the rest of the word (or the blanks) at the caret
constexpr TEditorCommand ecLineBreak = 509;
constexpr TEditorCommand ecChar = 511;            // the character typed
constexpr TEditorCommand ecImeStr = 550;          // a whole text inserted
constexpr TEditorCommand ecUndo = 601;
constexpr TEditorCommand ecCut = 603;
constexpr TEditorCommand ecPaste = 604;
// Commands above this up to 1000 change the text.
constexpr TEditorCommand ecEditCommandFirst = 501;
constexpr TEditorCommand ecEditCommandLast = 1000;
inline bool IsEditCommand(TEditorCommand ACommand) {
  return ACommand >= ecEditCommandFirst && ACommand <= ecEditCommandLast;
}

// ---- token colouring

// How tokens of one kind look; clNone leaves the editor's own colour.
struct TCodeTokenAttri {
  String Name;
  TColor Foreground = nx_graphics::clNone;
  TColor Background = nx_graphics::clNone;
  unsigned Style = 0;  // TFontStyle bits
};

// A token of a line: columns [Start, Start + Length) and its attribute (never nil).
struct TCodeToken {
  int Start = 0;
  int Length = 0;
  const TCodeTokenAttri* Attri = nullptr;
};

class TCodeHighlighter {
 public:
  virtual ~TCodeHighlighter() = default;
  // The tokens of ALine, left to right, when the line before ended in state AState (0 for
  // the first line); answers the state the line ends in. Columns the tokens leave out are
  // painted plainly.
  virtual int ScanLine(const String& ALine, int AState, std::vector<TCodeToken>& ATokens) const = 0;
  // The attribute of symbols (operators and brackets).
  virtual const TCodeTokenAttri* SymbolAttri() const = 0;
};

enum class TTransientType { ttBefore, ttAfter };

// The strip left of the text. Hidden, nothing of it is painted and the text begins at the
// client's left edge as in the memo. Shown with line numbers it is as wide as the numbers
// of the last line (at least two digits) in the editor's font with 4 pixels on either side;
// without them it is Width wide.
struct TCodeGutter {
  bool Visible = false;
  bool ShowLineNumbers = false;
  int Width = 30;
  TColor Color = nx_graphics::clBtnFace;
  TColor FontColor = nx_graphics::clWindowText;
  friend bool operator==(const TCodeGutter&, const TCodeGutter&) = default;
};

class TCodeParamHint;
class TTimer;

class TCustomCodeEdit : public TCustomMemo {
 public:
  explicit TCustomCodeEdit(TComponent* AOwner);
  ~TCustomCodeEdit() override;

  // The colouring of the text; nil paints it plainly. Not owned.
  TCodeHighlighter* Highlighter() const { return fHighlighter; }
  void SetHighlighter(TCodeHighlighter* AValue);
  // The token that covers line ALine, column ACol (0-based); false when none does.
  bool TokenAt(int ALine, int ACol, TCodeToken& AToken) const;
  // The attribute of the character at ALine, ACol; nil when no token covers it.
  const TCodeTokenAttri* AttriAt(int ALine, int ACol) const;
  // For a bracket ( ) [ ] { } < > at ALine, ACol: the bracket that closes or opens it,
  // counting nested pairs of the same kind; brackets that the highlighter does not mark as
  // symbols are left out. False when the character is no bracket or has no partner.
  bool MatchingBracket(int ALine, int ACol, int& AMatchLine, int& AMatchCol) const;

  // Moves the caret (as the memo does) and repaints, so the transient layer follows it.
  void SetCaretPos(int ALine, int ACol, bool AExtend = false) {
    TCustomMemo::SetCaretPos(ALine, ACol, AExtend);
    Invalidate();
  }

  // Runs an editor command as the user's keys do (through CommandProcessor). AChar is the
  // character of ecChar, AData the text of ecImeStr.
  void ExecuteCommand(TEditorCommand ACommand, WideChar AChar = 0, const String& AData = String());

  const TCodeGutter& Gutter() const { return fGutter; }
  void SetGutter(const TCodeGutter& AValue);
  // The width of the gutter left of the text (0 while it is hidden).
  int GutterWidth() const;
  // The text's client x of column ACol in line ALine, and the row's top.
  TPoint RowColumnToPixels(int ALine, int ACol) const { return PosToClient(ALine, ACol); }

  // The parameter hint bound to the editor (TCodeParamHint::SetEditor); nil when none.
  TCodeParamHint* ParamHint() const { return fParamHint; }

  void Paint(TCanvas& ACanvas) override;
  // The hint lets go of the editor before the editor's children (its window) go.
  void BeforeDestruction() override;

 protected:
  // Every command passes here: a descendant may change ACommand (ecNone drops it) before
  // calling this, which carries it out. Text commands are dropped while ReadOnly.
  virtual void CommandProcessor(TEditorCommand& ACommand, WideChar& AChar, const String& AData);
  // Drawing on top of the painted text (ttAfter, after every paint).
  virtual void PaintTransient(TCanvas& ACanvas, TTransientType AType) {}

  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void DoExit() override;
  void LinesChanged(int AFromLine) override;
  // Selected text keeps its tokens' styles (and so their room) in the highlight colour.
  void PaintRowText(TCanvas& ACanvas, int ALine, int AFrom, int ATo, int AX, int AY, bool ASelected) override;
  // Each token measured in its own style, so bold names take their room.
  int TextWidthOf(int ALine, int AFrom, int ATo) const override;
  // The text begins right of the gutter.
  int TextAreaLeft() const override { return GutterWidth(); }

 private:
  friend class TCodeParamHint;
  void DeleteWordAtCaret();
  // The state at the start of ALine (the states of the lines before scanned as needed).
  int StateBefore(int ALine) const;
  void Tokens(int ALine, std::vector<TCodeToken>& ATokens) const;
  // The tokens of ALine, kept for the line asked last.
  const std::vector<TCodeToken>& LineTokens(int ALine) const;
  // Calls AStep(from, to, attribute or nil) for the pieces of [AFrom, ATo) of ALine, left to
  // right: the tokens and the plain gaps between them.
  template <class F>
  void ForEachPiece(int ALine, int AFrom, int ATo, F AStep) const;
  bool IsSymbolBracket(int ALine, int ACol) const;
  // Repaints when the caret moved since ALine, ACol (the transient layer follows it).
  void CaretMoved(int ALine, int ACol);
  void PaintGutter(TCanvas& ACanvas);

  TCodeHighlighter* fHighlighter = nullptr;
  TCodeGutter fGutter;
  // The width of a digit in the font it was measured in.
  mutable int fDigitWidth = 0;
  mutable TFont fDigitFont;
  mutable std::vector<int> fStates;  // the state each line ends in
  mutable int fStatesValid = 0;      // lines whose end state is known
  mutable int fTokensLine = -1;      // the line whose tokens are kept
  mutable std::vector<TCodeToken> fLineTokens;
  TCodeParamHint* fParamHint = nullptr;
};

class TCodeEdit : public TCustomCodeEdit {
 public:
  using TCustomCodeEdit::TCustomCodeEdit;
};

// The parameter hint: a list of texts (the parameter lists of a call; the first is
// shown) and the index of the current parameter. Execute asks OnExecute to fill the list
// and shows the first entry under the caret in a non-activating pop-up, its parameters
// (separated by ";" or ",") in the editor's font, the current one in bold; an empty list
// hides it. The editor starts it by the short cut (Ctrl+Shift+Space by default) and,
// after the built-in delay, by a trigger character; while it is shown each typed
// character runs it again (so a comma moves the current parameter and a closing bracket
// ends it), Esc and leaving the editor hide it.
class TCodeParamHint : public TComponent {
 public:
  explicit TCodeParamHint(TComponent* AOwner);
  ~TCodeParamHint() override;

  TCustomCodeEdit* Editor() const { return fEditor; }
  // Binds the hint to AEditor (nil: to none).
  void SetEditor(TCustomCodeEdit* AEditor);

  std::vector<String>& ItemList() { return fItems; }
  int CurrentIndex() const { return fCurrentIndex; }
  void SetCurrentIndex(int AValue) { fCurrentIndex = AValue; }
  TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(TShortCut AValue) { fShortCut = AValue; }
  const String& TriggerChars() const { return fTriggerChars; }
  void SetTriggerChars(const String& AValue) { fTriggerChars = AValue; }
  const String& EndOfTokenChars() const { return fEndOfTokenChars; }
  void SetEndOfTokenChars(const String& AValue) { fEndOfTokenChars = AValue; }
  // The delay after a trigger character (milliseconds of the application's clock); 0: no
  // built-in timer.
  Cardinal TimerInterval() const { return fTimerInterval; }
  void SetTimerInterval(Cardinal AValue) { fTimerInterval = AValue; }

  TNotifyEvent OnExecute;

  void Execute();
  void Cancel();
  bool Active() const;
  // The pop-up (for tests and painting); nil before the first Execute that showed it.
  TWinControl* Window() const;
  // The texts of the parameters of the shown entry and their separators.
  static std::vector<String> SplitParams(const String& AText);

 private:
  friend class TCustomCodeEdit;
  class TWindow;
  // From the editor: true when the key was the short cut (it is used up).
  bool EditorKeyDown(Word AKey, TShiftState AShift);
  void EditorChar(WideChar AChar);
  void EditorGone();
  void TimerFired();

  TCustomCodeEdit* fEditor = nullptr;
  std::vector<String> fItems;
  int fCurrentIndex = 0;
  TShortCut fShortCut = 0x6020;  // Ctrl+Shift+Space
  String fTriggerChars = u"(";
  String fEndOfTokenChars;
  Cardinal fTimerInterval = 1000;
  TWindow* fWindow = nullptr;
  TTimer* fTimer = nullptr;
};

}  // namespace nx_widgets

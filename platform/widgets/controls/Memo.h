// The multi-line edit (memo) of the window layer: lines of text with a caret and a
// selection, typing, the edit keys, the edit commands WM_CUT / WM_COPY / WM_PASTE /
// WM_CLEAR / WM_UNDO (one step of undo), the mouse (press places the caret, drag selects,
// double-click selects a word) and scrolling by its scroll bars (TScrollingWinControl):
// vertically by lines, horizontally by pixels. Only the visible lines are painted.
//
// Positions: SelStart and SelLength count characters of Text, where lines are joined by
// CR LF (two characters). With WordWrap (the default) a line longer than the client width is
// shown as several rows, broken after the last space that fits (inside a word when no space
// does), and there is no horizontal scroll bar; the caret keys, scrolling and the mouse go by
// rows. Without it each line is one row and scrolls horizontally.
#pragma once

#include "platform/widgets/stylehooks/ScrollBars.h"

#include <vector>

namespace nx_widgets {

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TMemoAlignment { taLeftJustify, taRightJustify, taCenter };

// A character of a word (an identifier): a letter, a digit, "_" or any character above 127.
bool IsIdentChar(WideChar AChar);

class TCustomMemo : public TScrollingWinControl {
 public:
  explicit TCustomMemo(TComponent* AOwner);

  // The lines.
  int LineCount() const { return static_cast<int>(fLines.size()); }
  const String& Line(int AIndex) const { return fLines.at(static_cast<size_t>(AIndex)); }
  const std::vector<String>& Lines() const { return fLines; }
  // Replaces the lines; AText is split at CR LF, LF or CR. Caret at the start.
  void SetLinesText(const String& AText);
  // Each line followed by CR LF.
  String LinesText() const;
  void AddLine(const String& ALine);
  void ClearLines() { SetLinesText(String()); }
  // The lines joined by CR LF.
  String Text() const override;
  void SetText(const String& AValue) override { SetLinesText(AValue); }

  // Selection (see above).
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int AValue);
  void SetSelLength(int AValue);
  String SelText() const;
  // Replaces the selection with AText (as typed: change, caret after it); past MaxLength
  // the part that does not fit is left out, with a beep.
  void SetSelText(const String& AText);
  void SelectAll();
  // The caret as line and column.
  int CaretLine() const { return fCaretLine; }
  int CaretCol() const { return fCaretCol; }

  bool ReadOnly() const { return fReadOnly; }
  virtual void SetReadOnly(bool AValue);
  int MaxLength() const { return fMaxLength; }
  void SetMaxLength(int AValue) { fMaxLength = AValue < 0 ? 0 : AValue; }
  bool WantReturns() const { return fWantReturns; }
  void SetWantReturns(bool AValue) { fWantReturns = AValue; }
  bool WantTabs() const { return fWantTabs; }
  void SetWantTabs(bool AValue) { fWantTabs = AValue; }
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool AValue);
  bool HideSelection() const { return fHideSelection; }
  void SetHideSelection(bool AValue);
  TMemoAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TMemoAlignment AValue) { fAlignment = AValue; }
  TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TScrollStyle AValue);
  TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue);
  bool Modified() const { return fModified; }
  void SetModified(bool AValue) { fModified = AValue; }
  bool CanUndo() const { return fHasUndo; }
  // Forgets the step of undo.
  void ClearUndo() { fHasUndo = false; }

  // The first row shown and the number of whole rows the client area shows (a row is a
  // line, or with WordWrap a part of one).
  int TopLine() const { return fTopLine; }
  void SetTopLine(int AValue);
  int VisibleLineCount() const;
  int LineHeight() const;
  // The rows of the text and the row that shows the caret.
  int RowCount() const;
  int CaretRow() const;
  // Brings the caret into view.
  void ScrollCaret();
  // Puts the caret at column ACol of line ALine (both clamped into the text); AExtend keeps
  // the selection's other end, else the selection is empty.
  void SetCaretPos(int ALine, int ACol, bool AExtend = false) { SetCaret(TPos{ALine, ACol}, AExtend); }
  // The top-left corner of the character at line ALine, column ACol in client coordinates
  // (a line out of view gives a point outside the client area).
  TPoint PosToClient(int ALine, int ACol) const;
  // The left edge of the text in client coordinates, before horizontal scrolling (and
  // without a strip left of the text, see TextAreaLeft).
  static constexpr int TextLeft() { return 2; }
  // The line row ARow shows (rows clamped into the text); AFirst receives whether the row
  // is the line's first.
  int RowLine(int ARow, bool* AFirst = nullptr) const;

  // The clipboard commands (through the messages, so that descendants see them).
  void CutToClipboard() { Perform(WM_CUT); }
  void CopyToClipboard() { Perform(WM_COPY); }
  void PasteFromClipboard() { Perform(WM_PASTE); }
  void ClearSelection() { Perform(WM_CLEAR); }
  void Undo() { Perform(WM_UNDO); }

  TNotifyEvent OnChange;

  // bsSingle: the sunken client edge (2 pixels).
  uint32_t WindowExStyle() const override;
  bool WantsKey(Word AKey) const override;
  void Paint(TCanvas& ACanvas) override;
  void WndProc(TMessage& AMessage) override;

 protected:
  // The text changed by the user or the program: OnChange.
  virtual void Change();
  // The default handling of the edit commands and the messages no one took.
  void DefaultHandler(TMessage& AMessage) override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyPress(WideChar& AKey) override;
  // What the memo does with a key or a character after the key events (KeyDown and KeyPress
  // are the events, then these).
  void EditKeyDown(Word& AKey, TShiftState AShift);
  void EditChar(WideChar AKey);
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  void DblClick() override;
  void DoEnter() override;
  void DoExit() override;
  void Resize() override;
  // Selects the word at the caret.
  void SelectWordAtCaret();
  // The lines from AFromLine on were replaced, inserted or removed (0: all of them).
  virtual void LinesChanged(int AFromLine) {}
  // The client x where the text area begins: a descendant keeps the room left of it for a
  // strip of its own (a gutter); the text, the caret, the mouse, word wrap and scrolling
  // stay right of it. None in the memo.
  virtual int TextAreaLeft() const { return 0; }
  // The width of columns [AFrom, ATo) of line ALine as painted (the caret, the selection,
  // the mouse and scrolling measure by it); the control's font here.
  virtual int TextWidthOf(int ALine, int AFrom, int ATo) const;
  // Paints columns [AFrom, ATo) of line ALine at AX, AY: the row's text, then the selected
  // part again over the highlight (ASelected, the canvas's font in the highlight text
  // colour); the canvas has the control's font and a clear brush.
  virtual void PaintRowText(TCanvas& ACanvas, int ALine, int AFrom, int ATo, int AX, int AY, bool ASelected);

 private:
  struct TPos {
    int Line = 0, Col = 0;
    friend bool operator==(const TPos&, const TPos&) = default;
  };
  // A row: its line and the columns [Start, End) of the line it shows.
  struct TRow {
    int Line = 0, Start = 0, End = 0;
  };
  // The breaks of the lines brought up to date (the lines changed, or the width, the font or
  // WordWrap did), then the first row of each line.
  void EnsureRows() const;
  // Where the rows of ALine begin after its first (none without WordWrap).
  std::vector<int> BreakLine(const String& ALine, int AWidth) const;
  // The text's lines were replaced from ALine on: ARemoved lines after it went, AInserted
  // came; the breaks of those lines are made again.
  void LinesReplaced(int ALine, int ARemoved, int AInserted);
  void LinesReset();
  int WrapWidth() const;
  int RowOfPos(TPos APos) const;
  TRow RowAt(int ARow) const;
  bool LastRowOfLine(const TRow& ARow) const;
  // The column a caret placed AOffset characters into the row takes (inside the row; only a
  // line's last row reaches its end).
  int ColInRow(const TRow& ARow, int AOffset) const;
  int RowTextWidth(const TRow& ARow, int ACol) const;
  int OffsetOf(TPos APos) const;
  TPos PosOf(int AOffset) const;
  TPos SelFirst() const;
  TPos SelLast() const;
  int TextLength() const;
  // AAtRowEnd: where APos is where a wrapped row breaks, the caret stands at the end of the
  // row before (End puts it there), not at the start of the row that follows.
  void SetCaret(TPos APos, bool AExtend, bool AAtRowEnd = false);
  TPos PosAtPoint(int AX, int AY) const;
  // Replaces the selection; no checks.
  void ReplaceSelection(const String& AText);
  // Replaces the selection as a change of the text (undo step, Modified, OnChange, caret in
  // view); no length limit.
  void ChangeSelection(const String& AText);
  void TextChanged();
  void UpdateScrollBars();
  void UpdateCaret();
  void MoveCaretKey(Word AKey, TShiftState AShift);
  int LineTextWidth(int ALine, int ACol) const;

  std::vector<String> fLines{String()};
  int fCaretLine = 0, fCaretCol = 0;
  // The caret's place when SetCaret put it at the end of a wrapped row ({-1, -1}: none); it
  // counts only while the caret is still there.
  TPos fCaretAtRowEnd{-1, -1};
  TPos fAnchor;
  int fTopLine = 0;
  int fLeftPixel = 0;
  bool fReadOnly = false;
  int fMaxLength = 0;
  bool fWantReturns = true;
  bool fWantTabs = false;
  bool fWordWrap = true;
  bool fHideSelection = true;
  TMemoAlignment fAlignment = TMemoAlignment::taLeftJustify;
  TScrollStyle fScrollBars = TScrollStyle::ssNone;
  TBorderStyle fBorderStyle = TBorderStyle::bsSingle;
  bool fModified = false;
  bool fHasUndo = false;
  int fUndoStart = 0;
  int fUndoInserted = 0;
  String fUndoRemoved;
  bool fSelecting = false;
  mutable int fLineHeight = 0;
  mutable TFont fLineHeightFont;
  // The rows: for each line the columns where its second, third … rows begin, whether that
  // is up to date, and the first row of each line (one more entry: the row count).
  mutable std::vector<std::vector<int>> fBreaks{{}};
  mutable std::vector<char> fBreaksValid{0};
  mutable std::vector<int> fFirstRow;
  mutable bool fRowsValid = false;
  // The measured width of each line (-1: not measured since it changed) and the font.
  mutable std::vector<int> fLineWidths;
  mutable TFont fWidthsFont;
  // The width the lines were broken at (0: not broken) and the font.
  mutable int fWrapWidthUsed = 0;
  mutable TFont fWrapFont;
};

class TMemo : public TCustomMemo {
 public:
  using TCustomMemo::TCustomMemo;
};

}  // namespace nx_widgets

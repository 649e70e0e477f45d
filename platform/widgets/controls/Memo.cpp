// The multi-line edit of the window layer.
#include "platform/widgets/controls/Memo.h"

#include "platform/runtime/Utf16.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Beep.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace nx_widgets {

using nx_graphics::TBrushStyle;
using nx_graphics::TRasterCanvas;

namespace {

// Text measured with the control's font on a scratch canvas.
int MeasureWidth(const TFont& AFont, const String& AText) {
  // The one-pixel scratch surface lives for the whole run and is shared by all calls. Nothing is
  // drawn on it; the canvas is there to measure text in the given font.
  if (AText.empty()) return 0;
  static TSurface scratch(1, 1);
  TRasterCanvas c(scratch);
  c.Font = AFont;
  return c.TextWidth(AText);
}

// Pixels kept free before the text. WrapWidth and the horizontal scrolling take it off twice, so
// the same gap stays free on the right.
constexpr int TextMargin = 2;

}  // namespace

// Every code unit above 127 counts as part of a word, both halves of a surrogate pair included, so
// a word selection does not end between the two halves.
bool IsIdentChar(WideChar C) {
  return (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_' || C > 127;
}

TCustomMemo::TCustomMemo(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  SetTabStop(true);
  SetColor(nx_graphics::clWindow);
  SetCursor(crIBeam);
  SetBounds(0, 0, 185, 89);
}

uint32_t TCustomMemo::WindowExStyle() const {
  return fBorderStyle == TBorderStyle::bsSingle ? WS_EX_CLIENTEDGE : 0u;
}

// Return and Tab are claimed only when the matching option is set; EditChar tests the same two
// options before it inserts the break or the tab, so both places have to agree.
bool TCustomMemo::WantsKey(Word AKey) const {
  switch (AKey) {
    case VK_RETURN: return fWantReturns;
    case VK_TAB: return fWantTabs;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return true;
    default: return false;
  }
}

// ---- lines and positions

void TCustomMemo::SetLinesText(const String& AText) {
  // CR LF, a lone CR and a lone LF each end one line: "a", CR LF, LF, "b" gives "a", "" and "b".
  // An empty text still gives one empty line, because the rest of the class relies on fLines
  // holding at least one.
  fLines.clear();
  String cur;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c == u'\r' || c == u'\n') {
      fLines.push_back(cur);
      cur.clear();
      if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
    } else {
      cur += c;
    }
  }
  // A text that ends with a line break has no empty last line (as Lines reads it).
  if (!cur.empty() || fLines.empty()) fLines.push_back(cur);
  // The tables kept for each line have to match the new lines before TextChanged asks for rows.
  // The caret and the anchor go back to the start before that too, since their old line may no
  // longer exist.
  LinesReset();
  fCaretLine = fCaretCol = 0;
  fAnchor = TPos{};
  fTopLine = 0;
  fLeftPixel = 0;
  // The undo step holds offsets into the former text, which mean nothing in the new one.
  fHasUndo = false;
  TextChanged();
}

// Unlike Text, this puts a break after the last line too: lines "a" and "b" read "a", break, "b",
// break. SetLinesText drops exactly that last break, so the lines survive a round trip. A single
// empty line reads as an empty string.
String TCustomMemo::LinesText() const {
  if (fLines.size() == 1 && fLines[0].empty()) return String();
  String out;
  for (const String& l : fLines) {
    out += l;
    out += u"\r\n";
  }
  return out;
}

// In an empty memo the line takes the place of the one empty line, so that no blank line stays
// above it.
void TCustomMemo::AddLine(const String& ALine) {
  if (fLines.size() == 1 && fLines[0].empty() && LineCount() == 1 && fCaretLine == 0 && fCaretCol == 0) {
    fLines[0] = ALine;
    LinesReplaced(0, 0, 0);
  } else {
    fLines.push_back(ALine);
    // After the push, LineCount() - 2 is the former last line; the new line is reported as one
    // line inserted behind it.
    LinesReplaced(LineCount() - 2, 0, 1);
  }
  TextChanged();
}

String TCustomMemo::Text() const {
  String out;
  for (size_t i = 0; i < fLines.size(); ++i) {
    if (i) out += u"\r\n";
    out += fLines[i];
  }
  return out;
}

// Counts two characters for each break between lines, so it equals the length of Text() without
// building the string.
int TCustomMemo::TextLength() const {
  int n = 0;
  for (const String& l : fLines) n += static_cast<int>(l.size());
  return n + 2 * (LineCount() - 1);
}

int TCustomMemo::OffsetOf(TPos APos) const {
  int n = 0;
  for (int i = 0; i < APos.Line && i < LineCount(); ++i) n += static_cast<int>(fLines[static_cast<size_t>(i)].size()) + 2;
  return n + APos.Col;
}

TCustomMemo::TPos TCustomMemo::PosOf(int AOffset) const {
  int rest = std::max(0, AOffset);
  for (int i = 0; i < LineCount(); ++i) {
    const int len = static_cast<int>(fLines[static_cast<size_t>(i)].size());
    if (rest <= len || i == LineCount() - 1) return TPos{i, std::min(rest, len)};
    // An offset inside the line break stays at the line's end.
    rest -= len + 2;
    if (rest < 0) return TPos{i, len};
  }
  return TPos{};
}

// The anchor is where the selection began and the caret where it ends, in either order; SelFirst
// and SelLast put them in text order by comparing offsets.
TCustomMemo::TPos TCustomMemo::SelFirst() const {
  const TPos caret{fCaretLine, fCaretCol};
  return OffsetOf(fAnchor) <= OffsetOf(caret) ? fAnchor : caret;
}

TCustomMemo::TPos TCustomMemo::SelLast() const {
  const TPos caret{fCaretLine, fCaretCol};
  return OffsetOf(fAnchor) <= OffsetOf(caret) ? caret : fAnchor;
}

int TCustomMemo::SelStart() const { return OffsetOf(SelFirst()); }
int TCustomMemo::SelLength() const { return OffsetOf(SelLast()) - OffsetOf(SelFirst()); }

// Moves the anchor and the caret together, so the selection becomes empty. A caller that wants a
// range sets the start first and the length after it, as the undo does.
void TCustomMemo::SetSelStart(int AValue) {
  const TPos p = PosOf(std::clamp(AValue, 0, TextLength()));
  fAnchor = p;
  fCaretLine = p.Line;
  fCaretCol = p.Col;
  UpdateCaret();
  Invalidate();
}

// The length counts two for each line break. The start is read before anything moves, since the
// caret may be standing at it; afterwards the caret is at the end of the range.
void TCustomMemo::SetSelLength(int AValue) {
  const TPos first = SelFirst();
  const TPos last = PosOf(std::clamp(OffsetOf(first) + std::max(0, AValue), 0, TextLength()));
  fAnchor = first;
  fCaretLine = last.Line;
  fCaretCol = last.Col;
  UpdateCaret();
  Invalidate();
}

// Across several lines the result is the rest of the first line, the whole lines between and the
// head of the last, joined by CR LF, so its size equals SelLength().
String TCustomMemo::SelText() const {
  const TPos a = SelFirst(), b = SelLast();
  if (a == b) return String();
  if (a.Line == b.Line) return fLines[static_cast<size_t>(a.Line)].substr(static_cast<size_t>(a.Col), static_cast<size_t>(b.Col - a.Col));
  String out = fLines[static_cast<size_t>(a.Line)].substr(static_cast<size_t>(a.Col));
  for (int i = a.Line + 1; i < b.Line; ++i) out += u"\r\n" + fLines[static_cast<size_t>(i)];
  out += u"\r\n" + fLines[static_cast<size_t>(b.Line)].substr(0, static_cast<size_t>(b.Col));
  return out;
}

void TCustomMemo::SelectAll() {
  fAnchor = TPos{};
  fCaretLine = LineCount() - 1;
  fCaretCol = static_cast<int>(fLines.back().size());
  UpdateCaret();
  Invalidate();
}

// A column where a line is broken belongs to two rows, and RowOfPos answers the later. If End left
// the caret at column 10 of a line broken at 10, this answers the row before. fCaretAtRowEnd is
// compared with the caret, so a mark left from another position has no effect.
int TCustomMemo::CaretRow() const {
  const TPos p{fCaretLine, fCaretCol};
  const int row = RowOfPos(p);
  // At a break, the caret put at the end of the row before stays in that row.
  if (p == fCaretAtRowEnd && p.Col > 0 && RowAt(row).Start == p.Col) return row - 1;
  return row;
}

void TCustomMemo::SetCaret(TPos APos, bool AExtend, bool AAtRowEnd) {
  // The line is brought into range first, because the limit of the column is the length of that
  // line.
  APos.Line = std::clamp(APos.Line, 0, LineCount() - 1);
  APos.Col = std::clamp(APos.Col, 0, static_cast<int>(fLines[static_cast<size_t>(APos.Line)].size()));
  // Read before the caret and the anchor move: a selection that this call drops still has to be
  // painted away.
  const bool hadSel = SelLength() > 0;
  fCaretLine = APos.Line;
  fCaretCol = APos.Col;
  // Line -1 equals no caret position, so this clears the mark.
  fCaretAtRowEnd = AAtRowEnd ? APos : TPos{-1, -1};
  if (!AExtend) fAnchor = APos;
  ScrollCaret();
  UpdateCaret();
  // The caret is painted with the text: a focused memo shows it at its new place.
  if (hadSel || AExtend || Focused()) Invalidate();
}

void TCustomMemo::ReplaceSelection(const String& AText) {
  const TPos a = SelFirst(), b = SelLast();
  String& first = fLines[static_cast<size_t>(a.Line)];
  // Copied before anything is erased: the next two statements remove the text it comes from,
  // whether the selection ends on the same line or on a later one.
  const String tail = fLines[static_cast<size_t>(b.Line)].substr(static_cast<size_t>(b.Col));
  first.erase(static_cast<size_t>(a.Col));
  if (b.Line > a.Line) fLines.erase(fLines.begin() + a.Line + 1, fLines.begin() + b.Line + 1);
  // Insert AText line by line.
  std::vector<String> parts(1);
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c == u'\r' || c == u'\n') {
      parts.emplace_back();
      if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
    } else {
      parts.back() += c;
    }
  }
  // The reference to the first line is last used here; the insertions below may move the elements
  // of fLines.
  first += parts[0];
  int line = a.Line;
  for (size_t i = 1; i < parts.size(); ++i) fLines.insert(fLines.begin() + ++line, parts[i]);
  LinesReplaced(a.Line, b.Line - a.Line, static_cast<int>(parts.size()) - 1);
  // Taken before the tail is joined on, so the caret ends up behind the inserted text and not
  // behind the tail.
  const int col = static_cast<int>(fLines[static_cast<size_t>(line)].size());
  fLines[static_cast<size_t>(line)] += tail;
  fCaretLine = line;
  fCaretCol = col;
  fAnchor = TPos{line, col};
}

void TCustomMemo::SetSelText(const String& AText) {
  String text = AText;
  // The selection about to be replaced does not count. With a limit of 10, a text of 8 and 3
  // selected, an input of 6 would make 11, so it is cut with room for 10 - (8 - 3) = 5. An empty
  // text, which is a deletion, skips the test.
  if (fMaxLength > 0 && !text.empty() && TextLength() - SelLength() + static_cast<int>(text.size()) > fMaxLength) {
    // What does not fit is left out.
    MessageBeep(0);
    text = CutEditInput(text, fMaxLength - (TextLength() - SelLength()));
    // When nothing fits, the selection stays as it is instead of being deleted.
    if (text.empty()) return;
  }
  ChangeSelection(text);
}

void TCustomMemo::ChangeSelection(const String& AText) {
  // One step of undo: where the text went in, what it replaced and how long it is.
  fUndoStart = SelStart();
  // The start and the removed text have to be read before ReplaceSelection, which moves the anchor
  // and the caret.
  fUndoRemoved = SelText();
  ReplaceSelection(AText);
  // Measured from the caret and not from the size of AText: a lone LF in the input becomes a break
  // of two characters, so "a", LF, "b" has size 3 but takes up 4 offsets.
  fUndoInserted = OffsetOf(TPos{fCaretLine, fCaretCol}) - fUndoStart;
  fHasUndo = true;
  fModified = true;
  TextChanged();
  ScrollCaret();
}

void TCustomMemo::TextChanged() {
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
  Change();
}

void TCustomMemo::Change() {
  if (OnChange) OnChange(this);
}

void TCustomMemo::SetReadOnly(bool AValue) {
  fReadOnly = AValue;
  Invalidate();
}

void TCustomMemo::SetHideSelection(bool AValue) {
  fHideSelection = AValue;
  Invalidate();
}

void TCustomMemo::SetScrollBars(TScrollStyle AValue) {
  // The requested value is kept even while word wrap hides the horizontal bar; SetWordWrap passes
  // it in again, which brings the bar back when wrapping is turned off.
  fScrollBars = AValue;
  // Broken lines never need the horizontal bar.
  SetScrollBarsShown(!fWordWrap && (AValue == TScrollStyle::ssHorizontal || AValue == TScrollStyle::ssBoth),
                     AValue == TScrollStyle::ssVertical || AValue == TScrollStyle::ssBoth);
  UpdateScrollBars();
}

void TCustomMemo::SetWordWrap(bool AValue) {
  if (fWordWrap == AValue) return;
  fWordWrap = AValue;
  fLeftPixel = 0;
  SetScrollPos(SB_HORZ, 0);
  SetScrollBars(fScrollBars);
  // fTopLine counts rows, not lines, and turning wrapping off can leave far fewer of them, so the
  // old top may lie past the end.
  SetTopLine(std::min(fTopLine, RowCount() - 1));
  ScrollCaret();
  UpdateCaret();
  Invalidate();
}

// ---- rows

int TCustomMemo::WrapWidth() const { return std::max(1, ClientWidth() - TextAreaLeft() - 2 * TextMargin); }

// Drops all that was worked out for each line: no valid breaks and a width of -1, meaning not
// measured. The tables keep one entry for each line of fLines.
void TCustomMemo::LinesReset() {
  fBreaks.assign(fLines.size(), {});
  fBreaksValid.assign(fLines.size(), 0);
  fLineWidths.assign(fLines.size(), -1);
  fRowsValid = false;
  LinesChanged(0);
}

// Called once fLines has its new number of lines: line ALine changed, the ARemoved lines after it
// are gone and AInserted new ones stand there. Only these entries are renewed, so an edit in a
// long text does not break every line again.
void TCustomMemo::LinesReplaced(int ALine, int ARemoved, int AInserted) {
  // The table must still have its old size. With 5 lines, 2 removed and 1 inserted, fLines has 4
  // and the table 4 + 2 - 1 = 5. At any other size the entries cannot be matched to lines, and
  // everything is reset.
  if (fBreaks.size() != fLines.size() + static_cast<size_t>(ARemoved) - static_cast<size_t>(AInserted)) {
    LinesReset();
    return;
  }
  const auto at = static_cast<std::ptrdiff_t>(ALine) + 1;
  fBreaks.erase(fBreaks.begin() + at, fBreaks.begin() + at + ARemoved);
  fBreaksValid.erase(fBreaksValid.begin() + at, fBreaksValid.begin() + at + ARemoved);
  fBreaks.insert(fBreaks.begin() + at, static_cast<size_t>(AInserted), std::vector<int>{});
  fBreaksValid.insert(fBreaksValid.begin() + at, static_cast<size_t>(AInserted), 0);
  fBreaksValid[static_cast<size_t>(ALine)] = 0;
  // fBreaks already has the new size here, so the old size is worked back from it. The widths are
  // checked on their own, and a table that does not match is marked unmeasured as a whole.
  if (fLineWidths.size() == fBreaks.size() - static_cast<size_t>(AInserted) + static_cast<size_t>(ARemoved)) {
    fLineWidths.erase(fLineWidths.begin() + at, fLineWidths.begin() + at + ARemoved);
    fLineWidths.insert(fLineWidths.begin() + at, static_cast<size_t>(AInserted), -1);
    fLineWidths[static_cast<size_t>(ALine)] = -1;
  } else {
    fLineWidths.assign(fLines.size(), -1);
  }
  fRowsValid = false;
  LinesChanged(ALine);
}

// Answers the columns at which the second and later rows of the line begin; the result is empty
// when the line fits on one row. Each pass moves pos on by at least one character, so the loop
// ends at any width.
std::vector<int> TCustomMemo::BreakLine(const String& ALine, int AWidth) const {
  std::vector<int> starts;
  const int n = static_cast<int>(ALine.size());
  auto width = [&](int AFrom, int ATo) {
    return MeasureWidth(Font(), ALine.substr(static_cast<size_t>(AFrom), static_cast<size_t>(ATo - AFrom)));
  };
  int pos = 0;
  while (pos < n) {
    // The longest piece from pos that fits: pieces twice as long each time until one does
    // not fit (none: the rest fits on its row), then halving between the two, so a row costs
    // measurements of about its own length however long the line is.
    int fit = pos, over = -1;
    // With 10 characters left the lengths tried are 1, 2, 4, 8 and 10: once doubling would pass
    // the end, the whole rest is tried.
    for (int length = 1;; length = length > (n - pos) / 2 ? n - pos : length * 2) {
      const int end = pos + length;
      if (width(pos, end) > AWidth) {
        over = end;
        break;
      }
      fit = end;
      if (end == n) break;
    }
    if (over < 0) break;
    // If 4 characters fitted and 8 did not, only 5 to 7 are left to test; fit ends as the longest
    // piece that fits.
    int lo = fit + 1, hi = over - 1;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      if (width(pos, mid) <= AWidth) {
        fit = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    int next;
    if (fit == pos) {
      next = pos + 1;  // not even one character fits: one a row
    } else if (ALine[static_cast<size_t>(fit)] == u' ') {
      // Spaces after the piece stay at the end of its row.
      next = fit;
      while (next < n && ALine[static_cast<size_t>(next)] == u' ') ++next;
    } else {
      // After the last space of the piece; inside the word when it has none.
      int k = fit;
      while (k > pos && ALine[static_cast<size_t>(k - 1)] != u' ') --k;
      // In "hello world" with 8 characters fitting, the search goes back from 8 to 6, just after
      // the space, so the next row begins with "world".
      next = k > pos ? k : fit;
    }
    // Never inside a surrogate pair.
    if (next < n && IsLowSurrogate(ALine[static_cast<size_t>(next)]) && IsHighSurrogate(ALine[static_cast<size_t>(next - 1)]))
      next = next - 1 > pos ? next - 1 : next + 1;
    // Spaces that run to the end of the line stay on this row and do not open an empty one.
    if (next >= n) break;
    starts.push_back(next);
    pos = next;
  }
  return starts;
}

// Works out the rows on demand; every method that asks for rows comes through here first. Width 0
// stands for no wrapping, which WrapWidth cannot answer since it gives at least 1. A new width or,
// when wrapping, a new font makes the breaks of all lines invalid.
void TCustomMemo::EnsureRows() const {
  const int width = fWordWrap ? WrapWidth() : 0;
  if (width != fWrapWidthUsed || (fWordWrap && !(fWrapFont == Font()))) {
    fWrapWidthUsed = width;
    fWrapFont = Font();
    std::fill(fBreaksValid.begin(), fBreaksValid.end(), 0);
    fRowsValid = false;
  }
  if (fRowsValid) return;
  if (fBreaks.size() != fLines.size()) {
    fBreaks.assign(fLines.size(), {});
    fBreaksValid.assign(fLines.size(), 0);
  }
  // One entry more than there are lines: the last holds the total. Lines of 1, 3 and 1 rows give
  // 0, 1, 4, 5.
  fFirstRow.resize(fLines.size() + 1);
  int row = 0;
  for (size_t i = 0; i < fLines.size(); ++i) {
    // Only lines marked invalid are broken again, but the first rows are renumbered for all, since
    // one more row shifts every line below.
    if (!fBreaksValid[i]) {
      fBreaks[i] = width > 0 ? BreakLine(fLines[i], width) : std::vector<int>{};
      fBreaksValid[i] = 1;
    }
    fFirstRow[i] = row;
    row += 1 + static_cast<int>(fBreaks[i].size());
  }
  fFirstRow.back() = row;
  fRowsValid = true;
}

int TCustomMemo::RowCount() const {
  EnsureRows();
  return fFirstRow.back();
}

int TCustomMemo::RowOfPos(TPos APos) const {
  EnsureRows();
  const size_t line = static_cast<size_t>(std::clamp(APos.Line, 0, LineCount() - 1));
  const std::vector<int>& breaks = fBreaks[line];
  // Adds the number of breaks at or before the column. With breaks at 6 and 12, column 5 is in the
  // line's first row and column 6 in its second.
  return fFirstRow[line] + static_cast<int>(std::upper_bound(breaks.begin(), breaks.end(), APos.Col) - breaks.begin());
}

TCustomMemo::TRow TCustomMemo::RowAt(int ARow) const {
  EnsureRows();
  const int row = std::clamp(ARow, 0, fFirstRow.back() - 1);
  const auto it = std::upper_bound(fFirstRow.begin(), fFirstRow.end() - 1, row);
  const int line = static_cast<int>(it - fFirstRow.begin()) - 1;
  const std::vector<int>& breaks = fBreaks[static_cast<size_t>(line)];
  const size_t k = static_cast<size_t>(row - fFirstRow[static_cast<size_t>(line)]);
  TRow r;
  r.Line = line;
  r.Start = k == 0 ? 0 : breaks[k - 1];
  r.End = k < breaks.size() ? breaks[k] : static_cast<int>(fLines[static_cast<size_t>(line)].size());
  return r;
}

int TCustomMemo::RowLine(int ARow, bool* AFirst) const {
  const TRow r = RowAt(ARow);
  if (AFirst) *AFirst = r.Start == 0;
  return r.Line;
}

bool TCustomMemo::LastRowOfLine(const TRow& ARow) const {
  // The row's end is enough to tell: BreakLine gives no break at the line's length, so an earlier
  // row ends before it.
  return ARow.End == static_cast<int>(fLines[static_cast<size_t>(ARow.Line)].size());
}

int TCustomMemo::ColInRow(const TRow& ARow, int AOffset) const {
  // On a row that is followed by another of the same line, the end column is already the start of
  // the next row, so the last column here is one less. For a row from 6 to 12, offset 9 answers
  // 11.
  const int last = LastRowOfLine(ARow) ? ARow.End : std::max(ARow.Start, ARow.End - 1);
  return std::clamp(ARow.Start + AOffset, ARow.Start, last);
}

int TCustomMemo::RowTextWidth(const TRow& ARow, int ACol) const {
  const String& l = fLines[static_cast<size_t>(ARow.Line)];
  const int to = std::clamp(ACol, ARow.Start, static_cast<int>(l.size()));
  return TextWidthOf(ARow.Line, ARow.Start, to);
}

int TCustomMemo::TextWidthOf(int ALine, int AFrom, int ATo) const {
  const String& l = fLines[static_cast<size_t>(ALine)];
  return MeasureWidth(Font(), l.substr(static_cast<size_t>(AFrom), static_cast<size_t>(ATo - AFrom)));
}

void TCustomMemo::SetBorderStyle(TBorderStyle AValue) {
  if (fBorderStyle == AValue) return;
  fBorderStyle = AValue;
  FrameChanged();
}

// ---- scrolling

int TCustomMemo::LineHeight() const {
  // Measured once for each font.
  if (fLineHeight == 0 || !(fLineHeightFont == Font())) {
    static TSurface scratch(1, 1);
    TRasterCanvas c(scratch);
    c.Font = Font();
    // At least 1, because heights are divided by it.
    fLineHeight = std::max(1, c.TextHeight(u"Ag"));
    fLineHeightFont = Font();
  }
  return fLineHeight;
}

// The text starts 1 pixel down, and the same is kept free at the bottom. At least 1, so that the
// page keys move even in a very low window.
int TCustomMemo::VisibleLineCount() const { return std::max(1, (ClientHeight() - 2) / LineHeight()); }

void TCustomMemo::SetTopLine(int AValue) {
  // The last row may be scrolled up to the top of the window, so the limit is the last row and not
  // the last full page.
  const int top = std::clamp(AValue, 0, std::max(0, RowCount() - 1));
  if (top == fTopLine) return;
  fTopLine = top;
  SetScrollPos(SB_VERT, fTopLine);
  UpdateCaret();
  Invalidate();
}

void TCustomMemo::ScrollCaret() {
  const int visible = VisibleLineCount();
  const int row = CaretRow();
  // The smallest move that shows the caret's row: with 10 rows visible from 0 and the caret in row
  // 12, the top becomes 12 - 10 + 1 = 3.
  if (row < fTopLine)
    SetTopLine(row);
  else if (row >= fTopLine + visible)
    SetTopLine(row - visible + 1);
  if (fWordWrap) return;
  const int x = LineTextWidth(fCaretLine, fCaretCol);
  const int width = std::max(1, ClientWidth() - TextAreaLeft() - 2 * TextMargin);
  // Sideways the text jumps by a third of the width more than needed, so that typing does not
  // scroll at each character. With width 300, left 0 and the caret at 350, left becomes 150 and
  // the caret shows at 200.
  int left = fLeftPixel;
  if (x < left)
    left = std::max(0, x - width / 3);
  else if (x > left + width - 1)
    left = x - width + width / 3;
  if (left != fLeftPixel) {
    fLeftPixel = left;
    SetScrollPos(SB_HORZ, fLeftPixel);
    // The caret moves with the text.
    UpdateCaret();
    Invalidate();
  }
}

void TCustomMemo::UpdateScrollBars() {
  SetScrollInfo(SB_VERT, 0, std::max(0, RowCount() - 1), VisibleLineCount(), fTopLine);
  if (HasScrollBar(SB_HORZ) && !fWordWrap) {
    // Each line measured once after it changed (or the font did).
    if (fLineWidths.size() != fLines.size() || !(fWidthsFont == Font())) {
      fLineWidths.assign(fLines.size(), -1);
      fWidthsFont = Font();
    }
    // The horizontal range follows the widest of all lines, not only the visible ones, which is
    // why the widths are kept between calls.
    int widest = 0;
    for (int i = 0; i < LineCount(); ++i) {
      int& w = fLineWidths[static_cast<size_t>(i)];
      if (w < 0) w = LineTextWidth(i, static_cast<int>(fLines[static_cast<size_t>(i)].size()));
      widest = std::max(widest, w);
    }
    SetScrollInfo(SB_HORZ, 0, widest + 2 * TextMargin + TextAreaLeft(), std::max(1, ClientWidth()), fLeftPixel);
  }
}

void TCustomMemo::Resize() {
  TScrollingWinControl::Resize();
  UpdateScrollBars();
  // Broken at the new width the rows may have moved.
  if (fWordWrap) {
    SetTopLine(std::min(fTopLine, RowCount() - 1));
    UpdateCaret();
    Invalidate();
  }
}

int TCustomMemo::LineTextWidth(int ALine, int ACol) const {
  const String& l = fLines[static_cast<size_t>(ALine)];
  return TextWidthOf(ALine, 0, std::clamp(ACol, 0, static_cast<int>(l.size())));
}

void TCustomMemo::UpdateCaret() {
  // The application's caret is moved only while this memo has the focus; DoEnter calls this again
  // after creating it.
  if (!HandleAllocated() || !Focused()) return;
  TApplication& app = Application();
  const int row = CaretRow();
  app.SetCaretPos(TextAreaLeft() + TextMargin - fLeftPixel + RowTextWidth(RowAt(row), fCaretCol), (row - fTopLine) * LineHeight() + 1);
}

TCustomMemo::TPos TCustomMemo::PosAtPoint(int AX, int AY) const {
  // Takes back the 1 pixel above the first row. A point above the text counts as the top row, and
  // one below the last row answers the last, because RowAt limits the row.
  const TRow r = RowAt(fTopLine + std::max(0, AY - 1) / LineHeight());
  const int x = AX - TextAreaLeft() - TextMargin + fLeftPixel;
  int best = 0;
  for (int c = r.Start + 1; c <= r.End; ++c) {
    const int w = RowTextWidth(r, c);
    const int prev = RowTextWidth(r, c - 1);
    // The caret goes to the nearer edge of the character: for one from 10 to 18 the middle is 14,
    // so x = 13 stays before it and x = 15 goes after.
    if (x < (w + prev) / 2) break;
    best = c - r.Start;
  }
  return TPos{r.Line, ColInRow(r, best)};
}

// ---- painting

void TCustomMemo::Paint(TCanvas& ACanvas) {
  const int h = LineHeight();
  // One row more than fit wholly, for the row cut off at the bottom.
  const int visible = ClientHeight() / h + 1;
  const bool showSel = SelLength() > 0 && (!fHideSelection || Focused());
  const TPos a = SelFirst(), b = SelLast();
  ACanvas.Font = Font();
  if (!Enabled()) ACanvas.Font.Color = nx_graphics::clGrayText;
  const int rows = RowCount();
  for (int row = fTopLine; row < rows && row < fTopLine + visible; ++row) {
    const TRow r = RowAt(row);
    const int i = r.Line;
    const String l = fLines[static_cast<size_t>(i)].substr(static_cast<size_t>(r.Start), static_cast<size_t>(r.End - r.Start));
    const int y = (row - fTopLine) * h + 1;
    const int x = TextAreaLeft() + TextMargin - fLeftPixel;
    // The whole row is painted in the normal colours first; the selected piece is then filled and
    // painted again over it.
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    PaintRowText(ACanvas, i, r.Start, r.End, x, y, false);
    // Leaves out the rows of the first line that end before the selection and those of the last
    // line that start after it. A selection beginning exactly at the end of a wrapped row belongs
    // to the next row, so that row is left out too.
    const bool inSel = showSel && i >= a.Line && i <= b.Line && !(i == a.Line && a.Col > r.End) &&
                       !(i == b.Line && b.Col < r.Start) && !(i == a.Line && a.Col == r.End && !LastRowOfLine(r));
    if (inSel) {
      const int from = (i == a.Line ? std::max(a.Col, r.Start) : r.Start) - r.Start;
      const int to = (i == b.Line ? std::min(b.Col, r.End) : r.End) - r.Start;
      const int x1 = x + RowTextWidth(r, r.Start + from);
      // Where the selection runs on past a line's end, 4 pixels more are filled, so the selected
      // break shows even on an empty line. A wrapped row has no break character and gets none.
      const int x2 = x + RowTextWidth(r, r.Start + to) + (i < b.Line && LastRowOfLine(r) ? 4 : 0);
      ACanvas.Brush.Style = TBrushStyle::bsSolid;
      ACanvas.Brush.Color = nx_graphics::clHighlight;
      ACanvas.FillRect(TRect{x1, y, x2, y + h});
      ACanvas.Font.Color = nx_graphics::clHighlightText;
      ACanvas.Brush.Style = TBrushStyle::bsClear;
      PaintRowText(ACanvas, i, r.Start + from, r.Start + to, x1, y, true);
      // Set back for the rows that follow, which share this canvas.
      ACanvas.Font.Color = Enabled() ? Font().Color : nx_graphics::clGrayText;
    }
  }
  // The caret, where the application shows it in this window; a read-only memo shows none.
  const TCaretState& caret = Application().Caret();
  if (!fReadOnly && HandleAllocated() && caret.Window == Handle() && caret.Visible()) {
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.Brush.Color = nx_graphics::clWindowText;
    ACanvas.FillRect(TRect{caret.Pos.X, caret.Pos.Y, caret.Pos.X + caret.Width, caret.Pos.Y + caret.Height});
  }
}

// The unnamed last argument is true for the selected piece; both passes are painted alike here,
// with the font colour the caller set.
void TCustomMemo::PaintRowText(TCanvas& ACanvas, int ALine, int AFrom, int ATo, int AX, int AY, bool) {
  ACanvas.TextOut(AX, AY, fLines[static_cast<size_t>(ALine)].substr(static_cast<size_t>(AFrom), static_cast<size_t>(ATo - AFrom)));
}

TPoint TCustomMemo::PosToClient(int ALine, int ACol) const {
  const int line = std::clamp(ALine, 0, LineCount() - 1);
  const int col = std::clamp(ACol, 0, static_cast<int>(fLines[static_cast<size_t>(line)].size()));
  // At a wrap break this answers the start of the later row, whatever row the caret shows in,
  // because it asks RowOfPos and not CaretRow.
  const int row = RowOfPos(TPos{line, col});
  return TPoint{TextAreaLeft() + TextMargin - fLeftPixel + RowTextWidth(RowAt(row), col), (row - fTopLine) * LineHeight() + 1};
}

// ---- input

void TCustomMemo::MoveCaretKey(Word AKey, TShiftState AShift) {
  const bool extend = (AShift & ssShift) != 0;
  bool atRowEnd = false;
  TPos p{fCaretLine, fCaretCol};
  // Without Shift, Left and Right first collapse the selection to its start or end and move no
  // further.
  if (!extend && SelLength() > 0 && (AKey == VK_LEFT || AKey == VK_RIGHT)) {
    SetCaret(AKey == VK_LEFT ? SelFirst() : SelLast(), false);
    return;
  }
  switch (AKey) {
    case VK_LEFT:
      if (p.Col > 0) --p.Col;
      else if (p.Line > 0) p = TPos{p.Line - 1, static_cast<int>(fLines[static_cast<size_t>(p.Line - 1)].size())};
      break;
    case VK_RIGHT:
      if (p.Col < static_cast<int>(fLines[static_cast<size_t>(p.Line)].size())) ++p.Col;
      else if (p.Line < LineCount() - 1) p = TPos{p.Line + 1, 0};
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      // By rows, the caret as far into the row as it was.
      const int row = CaretRow();
      const TRow r = RowAt(row);
      const int step = AKey == VK_UP ? -1 : AKey == VK_DOWN ? 1 : AKey == VK_PRIOR ? -VisibleLineCount() : VisibleLineCount();
      const int target = std::clamp(row + step, 0, RowCount() - 1);
      // On the first or last row the position stays, but SetCaret still runs below, so a key
      // without Shift drops the selection.
      if (target == row) break;
      const TRow t = RowAt(target);
      // The distance is counted in characters, not pixels, and is not remembered: from offset 20
      // onto a line of 5 characters the caret goes to 5, and the next step starts from there.
      p = TPos{t.Line, ColInRow(t, p.Col - r.Start)};
      break;
    }
    case VK_HOME:
      if (AShift & ssCtrl) p = TPos{};
      else p.Col = RowAt(CaretRow()).Start;
      break;
    case VK_END:
      if (AShift & ssCtrl) p = TPos{LineCount() - 1, static_cast<int>(fLines.back().size())};
      else {
        // After the row's last character; on a wrapped row that is where the next row
        // begins, the caret staying at the end of this one.
        const TRow r = RowAt(CaretRow());
        p.Col = r.End;
        atRowEnd = !LastRowOfLine(r);
      }
      break;
    default: return;
  }
  SetCaret(p, extend, atRowEnd);
}

void TCustomMemo::KeyDown(Word& AKey, TShiftState AShift) {
  TScrollingWinControl::KeyDown(AKey, AShift);
  EditKeyDown(AKey, AShift);
}

void TCustomMemo::EditKeyDown(Word& AKey, TShiftState AShift) {
  // A key that the inherited KeyDown set to 0 has been dealt with and is not edited with.
  if (AKey == 0) return;
  // Clipboard keys become their control character and go through KeyPress, the same path as typed
  // characters, down to EditChar.
  if (WideChar command = ClipboardCommandChar(AKey, AShift)) {
    AKey = 0;
    KeyPress(command);
    return;
  }
  switch (AKey) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      MoveCaretKey(AKey, AShift);
      AKey = 0;
      break;
    case VK_DELETE:
      if (AShift & ssShift)
        CutToClipboard();
      else if (!fReadOnly) {
        // With nothing selected, the anchor is put one position further, over the break at a
        // line's end, and the range is deleted as a selection. At the end of the text the range
        // stays empty and nothing changes.
        if (SelLength() == 0) {
          TPos p{fCaretLine, fCaretCol};
          if (p.Col < static_cast<int>(fLines[static_cast<size_t>(p.Line)].size())) ++p.Col;
          else if (p.Line < LineCount() - 1) p = TPos{p.Line + 1, 0};
          fAnchor = p;
        }
        if (SelLength() > 0) SetSelText(String());
      }
      AKey = 0;
      break;
    case 'A':
      // Only Ctrl alone selects all; in other combinations the key is left as it is, so that it
      // can still arrive as a typed letter.
      if ((AShift & (ssShift | ssCtrl | ssAlt)) != ssCtrl) return;
      SelectAll();
      AKey = 0;
      break;
    case VK_INSERT:
      if (AShift & ssShift) PasteFromClipboard();
      else if (AShift & ssCtrl) CopyToClipboard();
      AKey = 0;
      break;
    default: break;
  }
}

void TCustomMemo::KeyPress(WideChar& AKey) {
  TScrollingWinControl::KeyPress(AKey);
  EditChar(AKey);
}

void TCustomMemo::EditChar(WideChar AKey) {
  const WideChar c = AKey;
  if (c == 0) return;
  switch (c) {
    case 3: CopyToClipboard(); return;   // Ctrl+C
    case 22: PasteFromClipboard(); return;  // Ctrl+V
    case 24: CutToClipboard(); return;   // Ctrl+X
    case 26: Undo(); return;             // Ctrl+Z
    default: break;
  }
  // The commands above come before this test, so copying still works in a read-only memo.
  if (fReadOnly) return;
  if (c == 8) {
    // The mirror of Delete: the anchor goes one position back, at column 0 to the end of the line
    // before, which joins the two lines. At the start of the text nothing happens.
    if (SelLength() == 0) {
      TPos p{fCaretLine, fCaretCol};
      if (p.Col > 0) --p.Col;
      else if (p.Line > 0) p = TPos{p.Line - 1, static_cast<int>(fLines[static_cast<size_t>(p.Line - 1)].size())};
      fAnchor = p;
    }
    if (SelLength() > 0) SetSelText(String());
    return;
  }
  if (c == 13) {
    if (fWantReturns) SetSelText(u"\r\n");
    return;
  }
  if (c == 9) {
    if (fWantTabs) SetSelText(u"\t");
    return;
  }
  // Other control characters are not put into the text.
  if (c < 32) return;
  SetSelText(String(1, static_cast<char16_t>(c)));
}

void TCustomMemo::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  // The second press of a double-click does not move the caret, so DblClick selects the word at
  // the place of the first press.
  if (AButton == TMouseButton::mbLeft && !(AShift & ssDouble)) {
    SetCaret(PosAtPoint(AX, AY), (AShift & ssShift) != 0);
    fSelecting = true;
  }
  TScrollingWinControl::MouseDown(AButton, AShift, AX, AY);
}

void TCustomMemo::MouseMove(TShiftState AShift, int AX, int AY) {
  // Dragging extends the selection only while this memo holds the mouse capture; a move without
  // the left button ends it, even if no release was seen.
  if (fSelecting && (AShift & ssLeft) && Application().Capture() == this) SetCaret(PosAtPoint(AX, AY), true);
  else if (!(AShift & ssLeft)) fSelecting = false;
  TScrollingWinControl::MouseMove(AShift, AX, AY);
}

void TCustomMemo::DblClick() {
  TScrollingWinControl::DblClick();
  SelectWordAtCaret();
}

void TCustomMemo::SelectWordAtCaret() {
  const String& l = fLines[static_cast<size_t>(fCaretLine)];
  // Grows in both directions from the caret: in "foo bar" with the caret at 5 the range is 4 to 7.
  // With no word character on either side the selection is empty.
  int from = fCaretCol, to = fCaretCol;
  while (from > 0 && IsIdentChar(l[static_cast<size_t>(from - 1)])) --from;
  while (to < static_cast<int>(l.size()) && IsIdentChar(l[static_cast<size_t>(to)])) ++to;
  fAnchor = TPos{fCaretLine, from};
  fCaretCol = to;
  UpdateCaret();
  Invalidate();
}

void TCustomMemo::DoEnter() {
  if (HandleAllocated()) {
    TApplication& app = Application();
    // Created first, then placed, then shown, so that the caret does not appear at a stale
    // position.
    app.CreateCaret(Handle(), 1, LineHeight());
    UpdateCaret();
    app.ShowCaret(Handle());
  }
  Invalidate();
  TScrollingWinControl::DoEnter();
}

void TCustomMemo::DoExit() {
  fSelecting = false;
  // The application has one caret; if another window has already made its own, it is left alone.
  if (HandleAllocated() && Application().Caret().Window == Handle()) Application().DestroyCaret();
  Invalidate();
  TScrollingWinControl::DoExit();
}

// ---- messages

void TCustomMemo::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_VSCROLL: {
      int top = fTopLine;
      switch (AMessage.WParamLo()) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= VisibleLineCount(); break;
        case SB_PAGEDOWN: top += VisibleLineCount(); break;
        // The bar's whole position: the message's word holds no more than 65535 lines.
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = ThumbPos(SB_VERT, AMessage.WParamHi()); break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = MaxScrollPos(SB_VERT); break;
        // Other scroll codes move nothing.
        default: return;
      }
      SetTopLine(std::clamp(top, 0, MaxScrollPos(SB_VERT)));
      return;
    }
    case WM_HSCROLL: {
      int left = fLeftPixel;
      // One step sideways is the width of an "M" in the memo's font, and at least one pixel.
      const int step = std::max(1, MeasureWidth(Font(), u"M"));
      switch (AMessage.WParamLo()) {
        case SB_LINELEFT: left -= step; break;
        case SB_LINERIGHT: left += step; break;
        case SB_PAGELEFT: left -= ClientWidth(); break;
        case SB_PAGERIGHT: left += ClientWidth(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: left = ThumbPos(SB_HORZ, AMessage.WParamHi()); break;
        default: return;
      }
      left = std::clamp(left, 0, MaxScrollPos(SB_HORZ));
      if (left != fLeftPixel) {
        fLeftPixel = left;
        SetScrollPos(SB_HORZ, left);
        UpdateCaret();
        Invalidate();
      }
      return;
    }
    default: TScrollingWinControl::WndProc(AMessage);
  }
}

void TCustomMemo::DefaultHandler(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_COPY:
      // With nothing selected the clipboard keeps what it holds.
      if (SelLength() > 0) Clipboard().SetAsText(SelText());
      return;
    case WM_CUT:
      if (fReadOnly || SelLength() == 0) return;
      Clipboard().SetAsText(SelText());
      SetSelText(String());
      return;
    case WM_PASTE:
      if (fReadOnly) return;
      // If nothing is left of the clipboard's text after the filter, the selection is not
      // replaced.
      if (const String text = SanitizeEditInput(Clipboard().AsText(), true); !text.empty()) SetSelText(text);
      return;
    case WM_CLEAR:
      if (!fReadOnly && SelLength() > 0) SetSelText(String());
      return;
    case WM_UNDO:
      if (fReadOnly || !fHasUndo) return;
      {
        // Undoing is itself a change, which the next undo takes back; the length limit does
        // not hold it back.
        const String removed = fUndoRemoved;
        // Selects what the last change put in and replaces it with what was there. If "x" replaced
        // "abc" at 5, the range 5 to 6 becomes "abc" again, and the new step holds "x" and length
        // 3, so the next undo brings "x" back.
        SetSelStart(fUndoStart);
        SetSelLength(fUndoInserted);
        ChangeSelection(removed);
      }
      return;
    default: TScrollingWinControl::DefaultHandler(AMessage);
  }
}

}  // namespace nx_widgets

// Scroll bars in the non-client area (geometry, hit test, arrows, track, thumb drag with its
// messages) and the memo (typing, keys, selection offsets over CR LF, edit commands with
// undo, scrolling by its bar, pasted text made safe, word wrap by rows, pictures).
#include "platform/widgets/kernel/Beep.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/controls/Memo.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

#include <functional>

#include <ctime>

namespace widgets_test {
namespace {

class TLoggingScroller : public TScrollingWinControl {
 public:
  using TScrollingWinControl::TScrollingWinControl;
  std::vector<std::pair<Word, int>> Vert;
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == WM_VSCROLL) {
      Vert.push_back({AMessage.WParamLo(), AMessage.WParamHi()});
      if (AMessage.WParamLo() == SB_THUMBPOSITION) SetScrollPos(SB_VERT, AMessage.WParamHi());
      return;
    }
    TScrollingWinControl::WndProc(AMessage);
  }
};

using ScrollBarTest = WidgetTest;

TEST_F(ScrollBarTest, TheBarsLieInTheFrameAndAnswerTheHitTest) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 200);
  form.Show();
  TLoggingScroller s(&form);
  s.SetParent(&form);
  s.SetBounds(10, 10, 100, 80);
  s.SetScrollBarsShown(true, true);
  EXPECT_EQ(s.ClientWidth(), 100 - ScrollBarSize());
  EXPECT_EQ(s.ClientHeight(), 80 - ScrollBarSize());
  const TScrollBarParts v = s.ScrollBarParts(SB_VERT);
  EXPECT_EQ(v.Bar, (TRect{83, 0, 100, 63}));
  EXPECT_EQ(v.FirstArrow, (TRect{83, 0, 100, 17}));
  EXPECT_EQ(v.SecondArrow, (TRect{83, 46, 100, 63}));
  EXPECT_TRUE(v.Thumb.IsEmpty());  // no range yet
  EXPECT_EQ(s.ScrollCornerRect(), (TRect{83, 63, 100, 80}));
  EXPECT_EQ(s.Perform(WM_NCHITTEST, 0, PointToLParam(90, 30)), HTVSCROLL);
  EXPECT_EQ(s.Perform(WM_NCHITTEST, 0, PointToLParam(30, 70)), HTHSCROLL);
  EXPECT_EQ(s.Perform(WM_NCHITTEST, 0, PointToLParam(30, 30)), HTCLIENT);
  // Position kept inside the range: 0 ... Max - Page + 1.
  s.SetScrollInfo(SB_VERT, 0, 99, 10, 500);
  EXPECT_EQ(s.ScrollPos(SB_VERT), 90);
  s.SetScrollInfo(SB_VERT, 0, 99, 10, -3);
  EXPECT_EQ(s.ScrollPos(SB_VERT), 0);
  EXPECT_FALSE(s.ScrollBarParts(SB_VERT).Thumb.IsEmpty());
}

TEST_F(ScrollBarTest, ArrowsTrackAndThumbSendTheirCodes) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 200);
  form.Show();
  TLoggingScroller s(&form);
  s.SetParent(&form);
  s.SetBounds(0, 0, 100, 117);
  s.SetScrollBarsShown(false, true);
  s.SetScrollInfo(SB_VERT, 0, 99, 20, 0);
  // Track 83 px long from y 17; thumb 16 px at the top.
  const TScrollBarParts p = s.ScrollBarParts(SB_VERT);
  EXPECT_EQ(p.Thumb, (TRect{83, 17, 100, 33}));
  TUserInput::Click(form, 90, 5);    // up arrow
  TUserInput::Click(form, 90, 110);  // down arrow
  TUserInput::Click(form, 90, 60);   // track below the thumb
  using V = std::vector<std::pair<Word, int>>;
  EXPECT_EQ(s.Vert, (V{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_PAGEDOWN, 0},
                       {SB_ENDSCROLL, 0}}));
  s.Vert.clear();
  // Drag the thumb to the middle of the track: tracking while moving, one position at the end.
  TUserInput::MouseDown(form, 90, 20);
  EXPECT_TRUE(s.ThumbDragging(SB_VERT));
  TUserInput::MouseMove(form, 90, 40);
  TUserInput::MouseMove(form, 90, 53);
  TUserInput::MouseUp(form, 90, 53);
  EXPECT_FALSE(s.ThumbDragging(SB_VERT));
  ASSERT_GE(s.Vert.size(), 3u);
  int positions = 0;
  for (auto& [code, pos] : s.Vert) {
    EXPECT_TRUE(code == SB_THUMBTRACK || code == SB_THUMBPOSITION || code == SB_ENDSCROLL);
    if (code == SB_THUMBPOSITION) ++positions;
  }
  EXPECT_EQ(positions, 1);
  EXPECT_EQ(s.Vert.back().first, SB_ENDSCROLL);
  EXPECT_EQ(s.Vert[s.Vert.size() - 2].first, SB_THUMBPOSITION);
  // (53 - 3 - 17) of 67 free pixels of 80 positions.
  EXPECT_EQ(s.Vert[s.Vert.size() - 2].second, 39);
  EXPECT_EQ(s.ScrollPos(SB_VERT), 39);
}

using MemoTest = WidgetTest;

struct TMemoOnForm {
  TForm form{nullptr};
  TMemo memo{&form};
  TMemoOnForm() {
    form.SetBounds(0, 0, 300, 200);
    memo.SetParent(&form);
    memo.SetBounds(10, 10, 200, 100);
    form.Show();
    memo.SetFocus();
  }
};

TEST_F(MemoTest, TypingKeysAndSelectionOffsets) {
  TMemoOnForm f;
  TMemo& m = f.memo;
  int changes = 0;
  m.OnChange = [&](TObject*) { ++changes; };
  TUserInput::TypeText(u"abc\rdef");
  EXPECT_EQ(m.LineCount(), 2);
  EXPECT_EQ(Narrow(m.Text()), "abc\r\ndef");
  EXPECT_EQ(Narrow(m.LinesText()), "abc\r\ndef\r\n");
  EXPECT_EQ(m.SelStart(), 8);
  EXPECT_EQ(changes, 7);
  TUserInput::PressKey(VK_LEFT, ssShift);
  TUserInput::PressKey(VK_UP, ssShift);
  EXPECT_EQ(m.SelStart(), 2);
  EXPECT_EQ(m.SelLength(), 6);
  EXPECT_EQ(Narrow(m.SelText()), "c\r\ndef");
  TUserInput::TypeText(u"X");
  EXPECT_EQ(Narrow(m.Text()), "abX");
  EXPECT_EQ(m.LineCount(), 1);
  TUserInput::TypeText(u"\b\b");
  EXPECT_EQ(Narrow(m.Text()), "a");
  TUserInput::PressKey(VK_HOME);
  TUserInput::PressKey(VK_DELETE);
  EXPECT_EQ(Narrow(m.Text()), "");
  // A read-only memo moves the caret but changes nothing.
  m.SetText(u"f");
  m.SetReadOnly(true);
  TUserInput::TypeText(u"zz");
  EXPECT_EQ(Narrow(m.Text()), "f");
  // MaxLength refuses with a beep.
  m.SetReadOnly(false);
  m.SetMaxLength(2);
  const int beeps = BeepCount();
  TUserInput::TypeText(u"123");
  EXPECT_EQ(Narrow(m.Text()), "1f");
  EXPECT_EQ(BeepCount(), beeps + 2);
}

TEST_F(MemoTest, EditCommandsAndUndo) {
  TMemoOnForm f;
  TMemo& m = f.memo;
  m.SetText(u"one\r\ntwo");
  m.SetSelStart(3);
  m.SetSelLength(4);  // "\r\ntw"
  m.CutToClipboard();
  EXPECT_EQ(Narrow(m.Text()), "oneo");
  EXPECT_EQ(Narrow(Clipboard().AsText()), "\r\ntw");
  m.SetSelStart(1);
  m.PasteFromClipboard();
  EXPECT_EQ(Narrow(m.Text()), "o\r\ntwneo");
  EXPECT_EQ(m.SelStart(), 5);
  m.Undo();
  EXPECT_EQ(Narrow(m.Text()), "oneo");
  m.Undo();  // undo of the undo
  EXPECT_EQ(Narrow(m.Text()), "o\r\ntwneo");
  m.SelectAll();
  m.ClearSelection();
  EXPECT_EQ(Narrow(m.Text()), "");
  EXPECT_EQ(m.LineCount(), 1);
}

TEST_F(MemoTest, PastedTextKeepsItsLineBreaksAsCrLfAndIsMadeSafe) {
  TMemoOnForm f;
  TMemo& m = f.memo;
  struct TCase {
    String Clip;
    int MaxLength;
    String Expected;
    bool Beep;
  };
  const TCase cases[] = {
      {u"a\rb\nc\r\nd", 0, u"[a\r\nb\r\nc\r\nd]", false},
      {u"\r\r\n\n", 0, u"[\r\n\r\n\r\n]", false},
      {u"x\xD800y\xDC00", 0, u"[x\xFFFDy\xFFFD]", false},    // unpaired surrogates
      {u"\xD83D\xDE00", 0, u"[\xD83D\xDE00]", false},          // a pair stays
      {String(u"ok\0gone", 7), 0, u"[ok]", false},               // the text ends at NUL
      {u"1\r\n2", 4, u"[1]", true},    // room for two: never half of a line break
      {u"\xD83D\xDE00z", 3, u"[]", true},  // room for one: never half of a pair
      {u"abc", 4, u"[ab]", true},
  };
  for (const TCase& c : cases) {
    m.SetMaxLength(0);
    m.SetText(u"[]");
    m.SetMaxLength(c.MaxLength);
    m.SetSelStart(1);
    Clipboard().SetAsText(c.Clip);
    const int beeps = BeepCount();
    m.PasteFromClipboard();
    EXPECT_EQ(m.Text(), c.Expected) << Narrow(c.Expected);
    EXPECT_EQ(BeepCount() - beeps, c.Beep ? 1 : 0) << Narrow(c.Expected);
    if (m.Text() != u"[]") {
      m.Undo();
      EXPECT_EQ(m.Text(), u"[]") << Narrow(c.Expected);
    }
  }
}

TEST_F(MemoTest, WordWrapBreaksLinesAtTheWidthAndTheKeysGoByRows) {
  TMemoOnForm f;
  TMemo& m = f.memo;
  m.SetScrollBars(TScrollStyle::ssBoth);
  ASSERT_TRUE(m.WordWrap());
  EXPECT_FALSE(m.HasScrollBar(SB_HORZ));  // broken lines need no horizontal bar
  EXPECT_TRUE(m.HasScrollBar(SB_VERT));
  const String para = u"Príkaz na úhradu z účtu klienta bol prijatý a čaká na spracovanie v banke dnes";
  const String word(60, u'W');
  m.SetText(para + u"\r\n" + word + u"\r\nkoniec");
  EXPECT_EQ(m.LineCount(), 3);
  EXPECT_EQ(m.Text(), para + u"\r\n" + word + u"\r\nkoniec");  // breaking changes no text
  TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas measure(scratch);
  measure.Font = m.Font();
  const int width = m.ClientWidth() - 4;
  // Each row of the paragraph fits and ends after a space; End goes past its last character
  // (the space) and the caret stays at the end of that row; Shift+Home then takes the row.
  TUserInput::PressKey(VK_HOME, ssCtrl);
  int rowsOfPara = 0;
  while (m.CaretLine() == 0) {
    const int start = m.CaretCol();
    TUserInput::PressKey(VK_END);
    const int end = m.CaretCol();
    const bool lastRow = end == static_cast<int>(para.size());
    EXPECT_EQ(m.CaretRow(), rowsOfPara);
    // (the space a row ends with may hang past the width)
    const int shown = lastRow ? end - start : end - start - 1;
    EXPECT_LE(measure.TextWidth(para.substr(static_cast<size_t>(start), static_cast<size_t>(shown))), width);
    if (!lastRow) {
      EXPECT_EQ(para[static_cast<size_t>(end - 1)], u' ') << "row " << rowsOfPara;
    }
    TUserInput::PressKey(VK_HOME, ssShift);
    EXPECT_EQ(m.SelText(), para.substr(static_cast<size_t>(start), static_cast<size_t>(end - start))) << "row " << rowsOfPara;
    ++rowsOfPara;
    TUserInput::PressKey(VK_HOME);
    TUserInput::PressKey(VK_DOWN);
    if (m.CaretLine() == 0) {
      EXPECT_EQ(m.CaretRow(), rowsOfPara);
    }
  }
  EXPECT_GE(rowsOfPara, 2);
  // A word wider than the memo is broken inside.
  EXPECT_EQ(m.CaretLine(), 1);
  TUserInput::PressKey(VK_END);
  EXPECT_GT(m.CaretCol(), 0);
  EXPECT_LT(m.CaretCol(), 60);
  EXPECT_GE(m.RowCount(), rowsOfPara + 2 + 1);  // the paragraph, the word in two rows or more, "koniec"
  // Ctrl+End: the last row; the vertical bar counts rows.
  TUserInput::PressKey(VK_END, ssCtrl);
  EXPECT_EQ(m.CaretRow(), m.RowCount() - 1);
  EXPECT_EQ(m.ScrollInfo(SB_VERT).Max, m.RowCount() - 1);
  // A click on the paragraph's second row puts the caret into it.
  const int lineHeight = m.LineHeight();
  m.SetTopLine(0);
  TUserInput::Click(m, 6, lineHeight + lineHeight / 2);
  EXPECT_EQ(m.CaretLine(), 0);
  EXPECT_EQ(m.CaretRow(), 1);
  // Narrower: more rows; without WordWrap one row a line and the horizontal bar is back.
  const int rows = m.RowCount();
  m.SetBounds(10, 10, 120, 100);
  EXPECT_GT(m.RowCount(), rows);
  m.SetWordWrap(false);
  EXPECT_EQ(m.RowCount(), 3);
  EXPECT_TRUE(m.HasScrollBar(SB_HORZ));
  m.SetWordWrap(true);
  EXPECT_FALSE(m.HasScrollBar(SB_HORZ));
  // Typing at a row's end breaks the line again.
  m.SetText(para);
  const int before = m.RowCount();
  TUserInput::PressKey(VK_END, ssCtrl);
  TUserInput::TypeText(u" a ďalšie slová na konci riadku");
  EXPECT_GT(m.RowCount(), before);
  EXPECT_EQ(m.CaretRow(), m.RowCount() - 1);
}

// A word of tens of thousands of characters, as pasted or set by a program, is broken into
// rows as a short one is: each row holds as many characters as a row of the short word
// does. Breaking it costs measurements of about each row's length (it measured the whole
// rest of the line for every row, many times over, and took minutes).
TEST_F(MemoTest, AVeryLongWordBreaksIntoFullRowsAtOnce) {
  TMemoOnForm f;
  TMemo& m = f.memo;
  ASSERT_TRUE(m.WordWrap());
  int perRow = 1;
  for (; perRow < 400; ++perRow) {
    m.SetText(String(static_cast<size_t>(perRow) + 1, u'W'));
    if (m.RowCount() == 2) break;
  }
  ASSERT_LT(perRow, 400);
  const int length = 80000;
  const std::clock_t started = std::clock();
  m.SetText(String(length, u'W'));
  EXPECT_EQ(m.RowCount(), (length + perRow - 1) / perRow);
  TUserInput::PressKey(VK_END, ssCtrl);
  EXPECT_EQ(m.CaretCol(), length);
  EXPECT_NO_THROW((void)RenderToSurface(f.form));
  const double seconds = double(std::clock() - started) / CLOCKS_PER_SEC;
  EXPECT_LT(seconds, 20.0) << "breaking the word measured the rest of the line for each row";
}

TEST_F(MemoTest, ThePictureOfAWrappedMemo) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 180, 110);
  form.SetColor(nx_graphics::clWhite);
  TMemo m(&form);
  m.SetParent(&form);
  m.SetBounds(10, 10, 160, 90);
  m.SetScrollBars(TScrollStyle::ssBoth);
  m.SetText(u"Zostatok na účte bude pripísaný zajtra ráno.\r\nNEROZDELITEĽNÉSLOVOBEZMEDZIER\r\nKoniec");
  m.SetHideSelection(false);
  m.SetSelStart(9);
  m.SetSelLength(30);
  form.Show();
  const TSurface s = RenderToSurface(form);
  nx_graphics::WritePngFile(u"/tmp/memo_wrapped.png", s);
  EXPECT_GE(m.RowCount(), 5);
  // No horizontal bar: the bottom edge of the client area is the memo's, not a bar's.
  EXPECT_FALSE(m.HasScrollBar(SB_HORZ));
}

TEST_F(MemoTest, TheCaretKeepsInViewAndTheBarScrollsTheLines) {
  TMemoOnForm f;
  TMemo& m = f.memo;
  m.SetScrollBars(TScrollStyle::ssVertical);
  String text;
  for (int i = 0; i < 50; ++i) text += u"line " + IntToStr(i) + u"\r\n";
  m.SetText(text);
  EXPECT_EQ(m.LineCount(), 50);
  const int visible = m.VisibleLineCount();
  EXPECT_EQ(m.ScrollInfo(SB_VERT).Page, visible);
  TUserInput::PressKey(VK_END, ssCtrl);
  EXPECT_EQ(m.CaretLine(), 49);
  EXPECT_EQ(m.TopLine(), 50 - visible);
  EXPECT_EQ(m.ScrollPos(SB_VERT), 50 - visible);
  m.Perform(WM_VSCROLL, MakeScrollWParam(SB_THUMBPOSITION, 10));
  EXPECT_EQ(m.TopLine(), 10);
  m.Perform(WM_VSCROLL, MakeScrollWParam(SB_LINEUP, 0));
  EXPECT_EQ(m.TopLine(), 9);
  m.Perform(WM_VSCROLL, MakeScrollWParam(SB_BOTTOM, 0));
  EXPECT_EQ(m.TopLine(), 50 - visible);
}

// Without word wrap a line longer than the memo scrolls sideways with the caret as the user
// types and moves; the caret is painted where it stands (a read-only memo paints none), and
// Ctrl+A selects all the lines.
TEST_F(MemoTest, TheCaretIsPaintedAndKeepsInViewSideways) {
  TMemoOnForm f;
  TMemo& m = f.memo;
  m.SetWordWrap(false);
  const TCaretState& caret = fApp.Caret();
  auto painted = [&] {
    const TSurface picture = RenderToSurface(f.form);
    if (caret.Window != m.Handle() || caret.Pos.X < 0 || caret.Pos.X >= m.ClientWidth()) return false;
    const TPoint at = m.ClientToTop(caret.Pos);
    for (int y = at.Y; y < at.Y + caret.Height; ++y)
      if (picture.Pixel(at.X, y) != nx_graphics::ColorToPixel(nx_graphics::clWindowText)) return false;
    return true;
  };
  struct TCase {
    const char* Name;
    std::function<void()> Act;
  };
  const TCase cases[] = {
      {"the focus", [] {}},
      {"typed past the width", [] { TUserInput::TypeText(u"Platobný príkaz do zahraničia, poplatky hradí objednávateľ"); }},
      {"Home", [] { TUserInput::PressKey(VK_HOME); }},
      {"End", [] { TUserInput::PressKey(VK_END); }},
      {"a new line", [] { TUserInput::PressKey(VK_RETURN); TUserInput::TypeText(u"druhý"); }},
      {"Ctrl+End", [] { TUserInput::PressKey(VK_UP); TUserInput::PressKey(VK_END, ssCtrl); }},
  };
  for (const TCase& c : cases) {
    c.Act();
    EXPECT_TRUE(painted()) << c.Name;
    const TPoint at = m.PosToClient(m.CaretLine(), m.CaretCol());
    EXPECT_EQ(caret.Pos.X, at.X) << c.Name;
    EXPECT_EQ(caret.Pos.Y, at.Y) << c.Name;
  }
  m.SetReadOnly(true);
  EXPECT_FALSE(painted());
  TUserInput::PressKey('A', ssCtrl);
  EXPECT_EQ(m.SelText(), m.Text());
}

TEST_F(MemoTest, ThePictureOfAMemoWithABarAndASelection) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 220, 100);
  form.SetColor(nx_graphics::clWhite);
  TMemo m(&form);
  m.SetParent(&form);
  m.SetBounds(10, 10, 200, 80);
  m.SetScrollBars(TScrollStyle::ssVertical);
  m.SetText(u"Prvý riadok\r\nDruhý riadok\r\nTretí\r\nŠtvrtý\r\nPiaty\r\nŠiesty\r\nSiedmy");
  m.SetHideSelection(false);
  m.SetSelStart(13);
  m.SetSelLength(5);
  form.Show();
  const TSurface s = RenderToSurface(form);
  nx_graphics::WritePngFile(u"/tmp/memo_platform.png", s);
  // The sunken edge around the memo.
  EXPECT_NE(s.Pixel(10, 40), nx_graphics::ColorToPixel(nx_graphics::clWhite));
  EXPECT_NE(s.Pixel(11, 40), nx_graphics::ColorToPixel(nx_graphics::clWhite));
}

}  // namespace
}  // namespace widgets_test

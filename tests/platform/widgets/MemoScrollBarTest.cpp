// Scroll bars in the non-client area (geometry, hit test, arrows, track, thumb drag with its
// messages) and the memo (typing, keys, selection offsets over CR LF, edit commands with
// undo, scrolling by its bar, a picture).
#include "platform/widgets/Beep.h"
#include "platform/widgets/Clipboard.h"
#include "platform/graphics/Png.h"
#include "platform/widgets/Memo.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace widgets_test {
namespace {

// Records the code and position of every vertical scroll message and keeps it from the base class.
// Only SB_THUMBPOSITION moves the bar, so arrow, track and tracking messages leave the position as
// it was.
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
  EXPECT_EQ(s.ClientWidth(), 100 - ScrollBarSize);
  EXPECT_EQ(s.ClientHeight(), 80 - ScrollBarSize);
  // Rectangles are in the control's own coordinates. The bars are 17 px thick: the vertical one
  // starts at 100 - 17 = 83 and ends at 80 - 17 = 63, above the horizontal one.
  const TScrollBarParts v = s.ScrollBarParts(SB_VERT);
  EXPECT_EQ(v.Bar, (TRect{83, 0, 100, 63}));
  EXPECT_EQ(v.FirstArrow, (TRect{83, 0, 100, 17}));
  EXPECT_EQ(v.SecondArrow, (TRect{83, 46, 100, 63}));
  EXPECT_TRUE(v.Thumb.IsEmpty());  // no range yet
  EXPECT_EQ(s.ScrollCornerRect(), (TRect{83, 63, 100, 80}));
  // The point is relative to the control as well; taken as a point of the form it would be x 80
  // here, left of the bar.
  EXPECT_EQ(s.Perform(WM_NCHITTEST, 0, PointToLParam(90, 30)), HTVSCROLL);
  EXPECT_EQ(s.Perform(WM_NCHITTEST, 0, PointToLParam(30, 70)), HTHSCROLL);
  EXPECT_EQ(s.Perform(WM_NCHITTEST, 0, PointToLParam(30, 30)), HTCLIENT);
  // Position kept inside the range: 0 ... Max - Page + 1.
  s.SetScrollInfo(SB_VERT, 0, 99, 10, 500);
  // The last position is 99 - 10 + 1 = 90, where the final page just fits.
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
  // The track is 117 - 2 * 17 = 83 px. A page of 20 out of 100 positions gives 16.6, cut to 16, so
  // the thumb ends at 33.
  EXPECT_EQ(p.Thumb, (TRect{83, 17, 100, 33}));
  TUserInput::Click(form, 90, 5);    // up arrow
  TUserInput::Click(form, 90, 110);  // down arrow
  TUserInput::Click(form, 90, 60);   // track below the thumb
  using V = std::vector<std::pair<Word, int>>;
  // Each click sends its code and then SB_ENDSCROLL. The scroller ignores these codes, so the
  // thumb is still at 17 to 33 for the drag below.
  EXPECT_EQ(s.Vert, (V{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_PAGEDOWN, 0},
                       {SB_ENDSCROLL, 0}}));
  s.Vert.clear();
  // Drag the thumb to the middle of the track: tracking while moving, one position at the end.
  TUserInput::MouseDown(form, 90, 20);
  // The press at y 20 holds the thumb 3 px below its top, and that distance is kept while
  // dragging. Released at y 53, the top is at 50, 33 px down the track.
  EXPECT_TRUE(s.ThumbDragging(SB_VERT));
  TUserInput::MouseMove(form, 90, 40);
  TUserInput::MouseMove(form, 90, 53);
  TUserInput::MouseUp(form, 90, 53);
  EXPECT_FALSE(s.ThumbDragging(SB_VERT));
  // The number of tracking messages is left open; the checks below fix only the final
  // SB_THUMBPOSITION and SB_ENDSCROLL.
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

// The memo is declared after the form because it takes the form as its owner; members are
// destroyed in reverse order, so it also goes first. The focus is set last, so that typed keys
// reach the memo.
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
  // LinesText ends every line with CR LF, while Text has it only between lines.
  EXPECT_EQ(Narrow(m.LinesText()), "abc\r\ndef\r\n");
  // Offsets count CR LF as two units: 3 + 2 + 3 = 8. The Enter key is still a single change, hence
  // 7 below.
  EXPECT_EQ(m.SelStart(), 8);
  EXPECT_EQ(changes, 7);
  TUserInput::PressKey(VK_LEFT, ssShift);
  TUserInput::PressKey(VK_UP, ssShift);
  // Shift+Left goes from 8 to 7, column 2 of the second line, and Shift+Up to column 2 of the
  // first, offset 2. The selection up to 8 is "c", CR LF and "def", 6 units.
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
  // The counter runs on across calls, so only the difference counts: "1" fits beside "f", then "2"
  // and "3" beep once each.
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
  // The caret ends up behind the four pasted units: 1 + 4 = 5.
  EXPECT_EQ(m.SelStart(), 5);
  m.Undo();
  EXPECT_EQ(Narrow(m.Text()), "oneo");
  m.Undo();  // undo of the undo
  EXPECT_EQ(Narrow(m.Text()), "o\r\ntwneo");
  m.SelectAll();
  m.ClearSelection();
  EXPECT_EQ(Narrow(m.Text()), "");
  // An empty memo still has one line.
  EXPECT_EQ(m.LineCount(), 1);
}

TEST_F(MemoTest, TheCaretKeepsInViewAndTheBarScrollsTheLines) {
  TMemoOnForm f;
  TMemo& m = f.memo;
  m.SetScrollBars(TScrollStyle::ssVertical);
  String text;
  for (int i = 0; i < 50; ++i) text += u"line " + IntToStr(i) + u"\r\n";
  m.SetText(text);
  // The CR LF after the last line does not open a 51st.
  EXPECT_EQ(m.LineCount(), 50);
  // Asked of the memo instead of being written as a number, since it depends on the height of a
  // line.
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

TEST_F(MemoTest, ThePictureOfAMemoWithABarAndASelection) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 220, 100);
  form.SetColor(nx_graphics::clWhite);
  TMemo m(&form);
  m.SetParent(&form);
  m.SetBounds(10, 10, 200, 80);
  m.SetScrollBars(TScrollStyle::ssVertical);
  m.SetText(u"Prvý riadok\r\nDruhý riadok\r\nTretí\r\nŠtvrtý\r\nPiaty\r\nŠiesty\r\nSiedmy");
  // The memo never gets the focus here, so the selection must stay visible without it.
  m.SetHideSelection(false);
  // "Prvý riadok" has 11 letters and CR LF two more, so 13 is the start of "Druhý" and the length
  // of 5 covers that word.
  m.SetSelStart(13);
  m.SetSelLength(5);
  form.Show();
  const TSurface s = RenderToSurface(form);
  // The picture is written for looking at; the test itself checks only two pixels.
  nx_graphics::WritePngFile(u"/tmp/memo_platform.png", s);
  // The sunken edge around the memo.
  EXPECT_NE(s.Pixel(10, 40), nx_graphics::ColorToPixel(nx_graphics::clWhite));
  EXPECT_NE(s.Pixel(11, 40), nx_graphics::ColorToPixel(nx_graphics::clWhite));
}

}  // namespace
}  // namespace widgets_test

// The code editor of the window layer: every edit the user makes arrives as a numbered
// command a descendant can see and refuse, the delete-word and insert-text commands, the
// colouring states kept per line and scanned again only from a changed line, bracket
// matching that skips brackets in strings and comments, the parameter hint (short cut,
// trigger character after the delay on the application's clock, the current parameter,
// Esc), the gutter with the line numbers, and the picture of a coloured text with a
// selection and the hint.
#include "platform/widgets/controls/CodeEdit.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "tests/platform/widgets/CodeEditTestSupport.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>

namespace widgets_test {
namespace {

using code_edit_test::HasColorNear;
using code_edit_test::TTestPascalHighlighter;

// An editor that records the commands it is given and refuses those in Refused.
class TRecordingCodeEdit : public TCodeEdit {
 public:
  using TCodeEdit::TCodeEdit;
  std::vector<std::pair<TEditorCommand, WideChar>> Commands;
  std::vector<TEditorCommand> Refused;

 protected:
  void CommandProcessor(TEditorCommand& ACommand, WideChar& AChar, const String& AData) override {
    Commands.emplace_back(ACommand, AChar);
    if (std::find(Refused.begin(), Refused.end(), ACommand) != Refused.end()) ACommand = ecNone;
    TCodeEdit::CommandProcessor(ACommand, AChar, AData);
  }
};

class CodeEditTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(0, 0, 360, 200);
    fEdit.SetParent(&fForm);
    fEdit.SetBounds(10, 10, 330, 150);
    fForm.Show();
    fEdit.SetFocus();
  }
  TForm fForm{nullptr};
  TRecordingCodeEdit fEdit{&fForm};
  TTestPascalHighlighter fHighlighter;
};

TEST_F(CodeEditTest, EveryEditOfTheUserIsANumberedCommandThatADescendantMayRefuse) {
  TUserInput::TypeText(u"ab");
  TUserInput::PressKey(VK_BACK);
  TUserInput::PressKey(VK_RETURN);
  TUserInput::TypeText(u"cd");
  TUserInput::PressKey(VK_HOME);
  TUserInput::PressKey(VK_DELETE);
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_EQ(fEdit.Text(), u"a\r\nd");
  const std::vector<std::pair<TEditorCommand, WideChar>> expected = {
      {ecChar, u'a'}, {ecChar, u'b'}, {ecDeleteLastChar, 8}, {ecLineBreak, 13}, {ecChar, u'c'},
      {ecChar, u'd'}, {ecDeleteChar, 0}, {ecChar, 27}};
  ASSERT_EQ(fEdit.Commands.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(fEdit.Commands[i].first, expected[i].first) << i;
    if (expected[i].first == ecChar) {
      EXPECT_EQ(fEdit.Commands[i].second, expected[i].second) << i;
    }
  }
  EXPECT_TRUE(IsEditCommand(ecChar) && IsEditCommand(ecDeleteWord) && IsEditCommand(ecImeStr));
  EXPECT_FALSE(IsEditCommand(ecCopy));

  // A refused command changes nothing; Ctrl+Space types no blank.
  fEdit.Refused = {ecChar};
  TUserInput::TypeText(u"x");
  EXPECT_EQ(fEdit.Text(), u"a\r\nd");
  fEdit.Refused.clear();
  TUserInput::KeyDown(VK_CONTROL);
  TUserInput::TypeText(u" ");
  TUserInput::KeyUp(VK_CONTROL);
  EXPECT_EQ(fEdit.Text(), u"a\r\nd");

  // Read-only: text commands do nothing, copying still works.
  fEdit.SetReadOnly(true);
  fEdit.SelectAll();
  TUserInput::TypeText(u"zz");
  fEdit.ExecuteCommand(ecImeStr, 0, u"inserted");
  fEdit.ExecuteCommand(ecCut);
  EXPECT_EQ(fEdit.Text(), u"a\r\nd");
  fEdit.ExecuteCommand(ecCopy);
  EXPECT_EQ(Clipboard().AsText(), u"a\r\nd");
}

TEST_F(CodeEditTest, DeleteWordAndInsertText) {
  struct TCase {
    const char16_t* Text;
    int Col;
    const char16_t* After;
  } cases[] = {
      {u"foo bar", 0, u" bar"},       // the word from the caret on
      {u"foo bar", 1, u"f bar"},      // from inside a word: its rest
      {u"foo   bar", 3, u"foobar"},   // blanks at the caret: the blanks
      {u"a+b", 1, u"ab"},             // another character: that one
      {u"ab\r\ncd", 2, u"abcd"},      // at the line's end the next line joins
  };
  for (const TCase& c : cases) {
    fEdit.SetLinesText(c.Text);
    fEdit.SetCaretPos(0, c.Col);
    fEdit.ExecuteCommand(ecDeleteWord);
    EXPECT_EQ(fEdit.Text(), String(c.After)) << Narrow(c.Text) << " @" << c.Col;
    EXPECT_EQ(fEdit.CaretCol(), c.Col);
  }
  // ecImeStr puts a whole text in place of the selection, the caret after it.
  fEdit.SetLinesText(u"obj.Fo := 1;");
  fEdit.SetCaretPos(0, 4);
  fEdit.SetCaretPos(0, 6, true);
  fEdit.ExecuteCommand(ecImeStr, 0, u"Format");
  EXPECT_EQ(fEdit.Text(), u"obj.Format := 1;");
  EXPECT_EQ(fEdit.CaretCol(), 10);
  EXPECT_TRUE(fEdit.CanUndo());
  fEdit.ClearUndo();
  EXPECT_FALSE(fEdit.CanUndo());
  fEdit.ExecuteCommand(ecUndo);
  EXPECT_EQ(fEdit.Text(), u"obj.Format := 1;");
}

TEST_F(CodeEditTest, ColouringStatesAreKeptPerLineAndScannedAgainFromAChangedLine) {
  fEdit.SetHighlighter(&fHighlighter);
  fEdit.SetLinesText(u"x {open\r\nstill 'in'\r\nclosed} y\r\nz");
  EXPECT_EQ(fEdit.AttriAt(0, 0), &fHighlighter.Ident);
  EXPECT_EQ(fEdit.AttriAt(1, 6), &fHighlighter.Comment);  // the string is inside the comment
  EXPECT_EQ(fEdit.AttriAt(2, 8), &fHighlighter.Ident);
  EXPECT_EQ(fEdit.AttriAt(3, 0), &fHighlighter.Ident);
  EXPECT_EQ(fEdit.AttriAt(0, 1), nullptr);  // a blank has no token
  // The "{" typed away: the following lines are scanned again.
  fEdit.SetCaretPos(0, 2);
  fEdit.ExecuteCommand(ecDeleteChar);
  EXPECT_EQ(fEdit.AttriAt(1, 6), &fHighlighter.Str);
  EXPECT_EQ(fEdit.AttriAt(2, 6), &fHighlighter.Symbol);

  // A long text: the lines are scanned once; a change in the middle scans again only from
  // there, and measuring the lines for the scroll range does not scan them all again.
  String text;
  for (int i = 0; i < 1000; ++i) text += u"line " + IntToStr(i) + u";\r\n";
  fHighlighter.Scans = 0;
  fEdit.SetLinesText(text);
  EXPECT_EQ(fEdit.AttriAt(999, 0), &fHighlighter.Ident);
  EXPECT_LE(fHighlighter.Scans, 2000);  // states and tokens of each line at most once each
  fHighlighter.Scans = 0;
  EXPECT_EQ(fEdit.AttriAt(998, 0), &fHighlighter.Ident);
  EXPECT_EQ(fHighlighter.Scans, 1);
  fHighlighter.Scans = 0;
  fEdit.SetCaretPos(500, 0);
  fEdit.ExecuteCommand(ecChar, u'x');
  EXPECT_LE(fHighlighter.Scans, 3);  // the changed line, not the text
  fHighlighter.Scans = 0;
  EXPECT_EQ(fEdit.AttriAt(999, 0), &fHighlighter.Ident);
  EXPECT_EQ(fHighlighter.Scans, 500);
}

TEST_F(CodeEditTest, MatchingBracketsSkipStringsAndCommentsAndNest) {
  fEdit.SetHighlighter(&fHighlighter);
  fEdit.SetLinesText(u"f(a, '(', {)} [b[1]],\r\n  g(c))");
  struct TCase {
    int Line, Col;
    bool Found;
    int MatchLine, MatchCol;
  } cases[] = {
      {0, 1, true, 1, 6},    // the call's bracket, over a string, a comment and a line break
      {1, 6, true, 0, 1},    // and back
      {0, 14, true, 0, 19},  // square brackets nest
      {0, 16, true, 0, 18},
      {1, 3, true, 1, 5},
      {0, 6, false, 0, 0},   // a bracket inside a string is none
      {0, 11, false, 0, 0},  // nor inside a comment
      {0, 0, false, 0, 0},   // not a bracket
  };
  for (const TCase& c : cases) {
    int ml = -1, mc = -1;
    EXPECT_EQ(fEdit.MatchingBracket(c.Line, c.Col, ml, mc), c.Found) << c.Line << ":" << c.Col;
    if (c.Found) {
      EXPECT_EQ(ml, c.MatchLine) << c.Line << ":" << c.Col;
      EXPECT_EQ(mc, c.MatchCol) << c.Line << ":" << c.Col;
    }
  }
  // Without a highlighter every bracket counts; an unclosed one has no partner.
  fEdit.SetHighlighter(nullptr);
  fEdit.SetLinesText(u"('(')) (");
  int ml = -1, mc = -1;
  EXPECT_TRUE(fEdit.MatchingBracket(0, 0, ml, mc));
  EXPECT_EQ(mc, 5);
  EXPECT_FALSE(fEdit.MatchingBracket(0, 7, ml, mc));
}

TEST_F(CodeEditTest, TheParameterHintOpensByShortCutOrTriggerAndFollowsTheTyping) {
  TCodeParamHint hint(nullptr);
  hint.SetEditor(&fEdit);
  hint.SetTimerInterval(300);
  int executed = 0;
  // The hint for "Foo": its parameters, the current one by the commas typed.
  hint.OnExecute = [&](TObject*) {
    ++executed;
    hint.ItemList().clear();
    const String line = fEdit.Line(fEdit.CaretLine()).substr(0, static_cast<size_t>(fEdit.CaretCol()));
    const size_t open = line.rfind(u'(');
    if (open == String::npos || line.find(u')', open) != String::npos) return;
    hint.ItemList().push_back(u"a:Integer; b:String; c:Boolean");
    hint.SetCurrentIndex(static_cast<int>(std::count(line.begin() + static_cast<std::ptrdiff_t>(open), line.end(), u',')));
  };
  TUserInput::TypeText(u"Foo(");
  EXPECT_FALSE(hint.Active());
  fApp.AdvanceClock(299);
  EXPECT_FALSE(hint.Active());
  fApp.AdvanceClock(1);
  EXPECT_TRUE(hint.Active());
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(hint.CurrentIndex(), 0);
  // The editor keeps the focus; each character runs the hint again.
  EXPECT_TRUE(fEdit.Focused());
  TUserInput::TypeText(u"1,");
  EXPECT_EQ(hint.CurrentIndex(), 1);
  EXPECT_EQ(executed, 3);
  // Esc hides it and goes no further.
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(hint.Active());
  EXPECT_EQ(fEdit.Text(), u"Foo(1,");
  // The short cut (Ctrl+Shift+Space) shows it again at once; the closing bracket ends it.
  TUserInput::PressKey(VK_SPACE, ssCtrl | ssShift);
  EXPECT_TRUE(hint.Active());
  EXPECT_EQ(fEdit.Text(), u"Foo(1,");
  TUserInput::TypeText(u"2)");
  EXPECT_FALSE(hint.Active());
  // Leaving the editor hides it.
  TUserInput::PressKey(VK_SPACE, ssCtrl | ssShift);
  fEdit.SetCaretPos(0, 4);
  TUserInput::PressKey(VK_SPACE, ssCtrl | ssShift);
  EXPECT_TRUE(hint.Active());
  TCodeEdit other(&fForm);
  other.SetParent(&fForm);
  other.SetBounds(10, 165, 100, 20);
  other.SetFocus();
  EXPECT_FALSE(hint.Active());

  const std::vector<String> parts = TCodeParamHint::SplitParams(u"a:Integer; b, c:String");
  const std::vector<String> expected = {u"a:Integer", u";", u" b", u",", u" c:String"};
  EXPECT_EQ(parts, expected);
}


TEST_F(CodeEditTest, RendersColouredTokensASelectionAndTheHint) {
  nx_test::TTempFolder folder("widgets_code_edit");
  fEdit.SetHighlighter(&fHighlighter);
  fEdit.SetLinesText(
      u"procedure Run;\r\nvar s: String; { note }\r\nbegin\r\n  s := 'text' + IntToStr(42);\r\n  Foo(s, \r\nend;");
  // The selection over "s := 'te".
  fEdit.SetCaretPos(3, 2);
  fEdit.SetCaretPos(3, 10, true);
  const String file = folder.PathOf("code_edit.png");
  RenderToPng(fForm, file);
  const TSurface picture = nx_graphics::ReadPngFile(file);
  auto cell = [&](int ALine, int AFrom, int ATo) {
    const TPoint a = fEdit.ClientToTop(fEdit.PosToClient(ALine, AFrom));
    const TPoint b = fEdit.ClientToTop(fEdit.PosToClient(ALine, ATo));
    return TRect{a.X, a.Y, b.X, a.Y + fEdit.LineHeight()};
  };
  EXPECT_TRUE(HasColorNear(picture, cell(0, 0, 9), 0x800000, 40));   // "procedure": navy
  EXPECT_TRUE(HasColorNear(picture, cell(1, 15, 23), 0x008000, 40)); // the comment: green
  EXPECT_FALSE(HasColorNear(picture, cell(1, 0, 3), 0x008000, 40));
  EXPECT_TRUE(HasColorNear(picture, cell(3, 3, 9), nx_graphics::clHighlight, 0));  // the selection
  EXPECT_FALSE(HasColorNear(picture, cell(3, 13, 24), nx_graphics::clHighlight, 0));
  EXPECT_TRUE(HasColorNear(picture, cell(3, 16, 24), nx_graphics::clBlack, 60));   // a plain name
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/code_edit.png"));
  // Selected names keep their room but take the highlight's colours.
  fEdit.SetCaretPos(0, 0);
  fEdit.SetCaretPos(0, 9, true);
  const String selectedFile = folder.PathOf("code_edit_selected_keyword.png");
  RenderToPng(fForm, selectedFile);
  const TSurface selected = nx_graphics::ReadPngFile(selectedFile);
  EXPECT_TRUE(HasColorNear(selected, cell(0, 0, 9), nx_graphics::clHighlight, 0));
  EXPECT_FALSE(HasColorNear(selected, cell(0, 0, 9), 0x800000, 40));
  EXPECT_TRUE(HasColorNear(selected, cell(0, 9, 13), nx_graphics::clBlack, 60));  // " Run" after it, plain
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/code_edit_selected_keyword.png"));
  // The caret and the selection measure the text as painted: bold names take more room.
  const int boldEnd = fEdit.PosToClient(0, 9).X;
  fEdit.SetHighlighter(nullptr);
  EXPECT_LT(fEdit.PosToClient(0, 9).X, boldEnd);
  fEdit.SetHighlighter(&fHighlighter);

  // The hint under the caret with the second parameter in bold.
  TCodeParamHint hint(nullptr);
  hint.SetEditor(&fEdit);
  hint.OnExecute = [&](TObject*) {
    hint.ItemList() = {u"AName:String; AValue:Integer"};
    hint.SetCurrentIndex(1);
  };
  fEdit.SetCaretPos(4, 9);
  hint.Execute();
  ASSERT_TRUE(hint.Active());
  const TPoint caret = ClientToScreen(fEdit, fEdit.PosToClient(4, 9));
  EXPECT_EQ(hint.Window()->Left(), caret.X);
  EXPECT_GT(hint.Window()->Top(), caret.Y);
  const String hintFile = folder.PathOf("code_edit_hint.png");
  RenderToPng(*hint.Window(), hintFile);
  const TSurface hintPicture = nx_graphics::ReadPngFile(hintFile);
  EXPECT_TRUE(HasColorNear(hintPicture, TRect{0, 0, hintPicture.Width(), hintPicture.Height()}, nx_graphics::clInfoBk, 0));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(*hint.Window(), Utf8ToString(std::string(keep) + "/code_edit_hint.png"));
}

int CodeEditDigitWidth(const TFont& AFont) {
  TSurface scratch(1, 1);
  nx_graphics::TRasterCanvas c(scratch);
  c.Font = AFont;
  return c.TextWidth(u"0");
}

TEST_F(CodeEditTest, TheGutterMovesTheTextAndTheMouseRightOfIt) {
  fEdit.SetLinesText(u"first\r\nsecond line\r\nthird");
  // Hidden (the default) the text begins where the memo's does.
  EXPECT_EQ(fEdit.GutterWidth(), 0);
  EXPECT_EQ(fEdit.PosToClient(0, 0).X, TCustomMemo::TextLeft());
  const TPoint plain = fEdit.PosToClient(1, 3);
  TCodeGutter gutter;
  gutter.Visible = true;
  fEdit.SetGutter(gutter);
  EXPECT_EQ(fEdit.GutterWidth(), 30);
  gutter.ShowLineNumbers = true;
  fEdit.SetGutter(gutter);
  const int digit = CodeEditDigitWidth(fEdit.Font());
  const int width = fEdit.GutterWidth();
  EXPECT_EQ(width, 2 * digit + 8);
  EXPECT_EQ(fEdit.PosToClient(1, 3), (TPoint{plain.X + width, plain.Y}));
  // A click in the text lands on the column under it; one in the gutter at the line's start.
  TUserInput::Click(fEdit, fEdit.PosToClient(1, 3).X + 1, plain.Y + 2);
  EXPECT_EQ(fEdit.CaretLine(), 1);
  EXPECT_EQ(fEdit.CaretCol(), 3);
  TUserInput::Click(fEdit, 3, fEdit.PosToClient(2, 0).Y + 2);
  EXPECT_EQ(fEdit.CaretLine(), 2);
  EXPECT_EQ(fEdit.CaretCol(), 0);
  // The caret at the end of a long line is scrolled into the text area, right of the gutter.
  fEdit.SetLinesText(String(200, u'w'));
  fEdit.SetCaretPos(0, 200);
  const int caretX = fEdit.PosToClient(0, 200).X;
  EXPECT_GE(caretX, width);
  EXPECT_LE(caretX, fEdit.ClientWidth());
  fEdit.SetCaretPos(0, 0);
  EXPECT_EQ(fEdit.PosToClient(0, 0).X, width + TCustomMemo::TextLeft());
  // The numbers of a hundred lines take three digits.
  String lines = u"x";
  for (int i = 1; i < 100; ++i) lines += u"\r\nx";
  fEdit.SetLinesText(lines);
  EXPECT_EQ(fEdit.GutterWidth(), 3 * digit + 8);
  // Hidden again, everything is where it was.
  gutter.Visible = false;
  fEdit.SetGutter(gutter);
  fEdit.SetLinesText(u"first\r\nsecond line\r\nthird");
  EXPECT_EQ(fEdit.PosToClient(1, 3), plain);
}

TEST_F(CodeEditTest, RendersTheLineNumbersRightAlignedInTheGutter) {
  nx_test::TTempFolder folder("widgets_code_edit_gutter");
  fEdit.SetHighlighter(&fHighlighter);
  TCodeGutter gutter;
  gutter.Visible = true;
  gutter.ShowLineNumbers = true;
  fEdit.SetGutter(gutter);
  String text = u"begin { a rather long line that runs on past the right edge of the editor's window }";
  for (int i = 2; i <= 12; ++i) text += u"\r\n  Foo(" + IntToStr(i) + u");";
  fEdit.SetLinesText(text);
  // Scrolled to the right: the text passes under the gutter, which covers it.
  fEdit.SetCaretPos(0, 80);
  const int width = fEdit.GutterWidth();
  const int h = fEdit.LineHeight();
  auto rowInk = [&](const TSurface& APicture, int ARow, int& AFirst, int& ALast) {
    AFirst = -1;
    ALast = -1;
    const TPoint origin = fEdit.ClientToTop(TPoint{0, ARow * h + 1});
    for (int x = 0; x < width; ++x)
      for (int y = origin.Y; y < origin.Y + h; ++y) {
        const nx_graphics::TPixel p = APicture.Pixel(origin.X + x, y);
        if ((p & 0xFF) < 120 && ((p >> 8) & 0xFF) < 120 && ((p >> 16) & 0xFF) < 120) {
          if (AFirst < 0) AFirst = x;
          ALast = x;
        }
      }
  };
  const String file = folder.PathOf("code_edit_gutter.png");
  RenderToPng(fForm, file);
  const TSurface picture = nx_graphics::ReadPngFile(file);
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/code_edit_gutter.png"));
  // The gutter's own colour down its whole height, left of the numbers.
  for (int y = 0; y < fEdit.ClientHeight(); ++y) {
    const TPoint at = fEdit.ClientToTop(TPoint{1, y});
    ASSERT_EQ(picture.Pixel(at.X, at.Y), nx_graphics::ColorToPixel(nx_graphics::clBtnFace)) << y;
  }
  // "1" and "10" end at the same place, 4 pixels from the gutter's edge; "10" starts further left.
  int first1, last1, first10, last10;
  rowInk(picture, 0, first1, last1);
  rowInk(picture, 9, first10, last10);
  ASSERT_GE(first1, 0);
  ASSERT_GE(first10, 0);
  EXPECT_NEAR(last1, last10, 1);
  EXPECT_GE(last1, width - 4 - 3);
  EXPECT_LT(last1, width - 4);
  EXPECT_LT(first10, first1);

  // Under word wrap only a line's first row has its number.
  fEdit.SetWordWrap(true);
  fEdit.SetCaretPos(0, 0);
  ASSERT_GT(fEdit.RowCount(), fEdit.LineCount());
  const String wrapFile = folder.PathOf("code_edit_gutter_wrap.png");
  RenderToPng(fForm, wrapFile);
  const TSurface wrapped = nx_graphics::ReadPngFile(wrapFile);
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/code_edit_gutter_wrap.png"));
  int first, last;
  rowInk(wrapped, 1, first, last);
  EXPECT_EQ(first, -1) << "the second row of line 1";
  rowInk(wrapped, fEdit.RowCount() - fEdit.LineCount() + 1, first, last);
  EXPECT_GE(first, 0) << "line 2";
}

}  // namespace
}  // namespace widgets_test

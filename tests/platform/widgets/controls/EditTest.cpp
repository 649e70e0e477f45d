// The single-line edit and the masked edit of the window layer.
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/controls/Memo.h"
#include "platform/graphics/Png.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TempFolder.h"

#include <ctime>
#include <functional>

namespace widgets_test {
namespace {

class EditTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(0, 0, 200, 60);
    fEdit.SetParent(&fForm);
    fEdit.SetBounds(10, 10, 150, 22);
    fForm.Show();
    fEdit.SetFocus();
  }
  TForm fForm{nullptr};
  TCustomMaskEdit fEdit{&fForm};
};

TEST_F(EditTest, TypingEditingKeysAndUndo) {
  int changes = 0;
  fEdit.OnChange = [&](TObject*) { ++changes; };
  TUserInput::TypeText(u"abcd");
  EXPECT_EQ(fEdit.Text(), u"abcd");
  EXPECT_EQ(fEdit.CaretIndex(), 4);
  EXPECT_TRUE(fEdit.Modified());
  TUserInput::PressKey(VK_LEFT);
  TUserInput::PressKey(VK_LEFT, ssShift);
  EXPECT_EQ(fEdit.SelText(), u"c");  // the caret moved left over "d", then the selection took "c"
  TUserInput::TypeText(u"X");
  EXPECT_EQ(fEdit.Text(), u"abXd");
  TUserInput::PressKey(VK_HOME);
  TUserInput::PressKey(VK_DELETE);
  EXPECT_EQ(fEdit.Text(), u"bXd");
  TUserInput::TypeText(String(1, WideChar(8)));  // backspace at the start: nothing
  EXPECT_EQ(fEdit.Text(), u"bXd");
  fEdit.Undo();
  EXPECT_EQ(fEdit.Text(), u"abXd");
  EXPECT_EQ(changes, 7);
  // The program's text clears the undo step.
  fEdit.SetText(u"new");
  fEdit.Undo();
  EXPECT_EQ(fEdit.Text(), u"new");
}

TEST_F(EditTest, MaxLengthAndReadOnlyLimitTheUser) {
  fEdit.SetMaxLength(4);
  fEdit.SetText(u"SDFGHJ");  // the program sets any text
  EXPECT_EQ(fEdit.Text(), u"SDFGHJ");
  fEdit.SetText(u"SD");
  fEdit.SetSel(-1, -1);
  const int beeps = BeepCount();
  TUserInput::TypeText(u"xyz");
  EXPECT_EQ(fEdit.Text(), u"SDxy");
  EXPECT_EQ(BeepCount(), beeps + 1);
  fEdit.SetReadOnly(true);
  TUserInput::TypeText(String(1, WideChar(8)));
  Clipboard().SetAsText(u"Q");
  fEdit.SelectAll();
  fEdit.PasteFromClipboard();
  fEdit.CutToClipboard();
  EXPECT_EQ(fEdit.Text(), u"SDxy");
  EXPECT_EQ(Clipboard().AsText(), u"Q");
  fEdit.CopyToClipboard();  // copying is reading
  EXPECT_EQ(Clipboard().AsText(), u"SDxy");
}

TEST_F(EditTest, PasteIsCheckedLimitedAndCut) {
  struct TCase {
    String Before;
    int SelFrom, SelTo, MaxLength;
    String Clip, After;
    bool Beeps;
  } cases[] = {
      {u"abcdef", 3, 3, 0, u"XY", u"abcXYdef", false},
      {u"abcdef", 1, 5, 0, u"Z", u"aZf", false},
      {u"ab", 2, 2, 4, u"12345", u"ab12", true},                      // the rest is refused
      {u"abcd", 4, 4, 4, u"1", u"abcd", true},                        // full
      {u"a", 1, 1, 0, String(u"x") + WideChar(0xD800) + u"y", String(u"ax") + WideChar(0xFFFD) + u"y", false},
      {u"a", 1, 1, 0, u"line1\r\nline2", u"aline1", false},           // one line only
      {u"a", 1, 1, 3, String(u"b") + WideChar(0xD83D) + WideChar(0xDE00), u"ab", true},  // no half pair
  };
  for (const TCase& c : cases) {
    fEdit.SetMaxLength(c.MaxLength);
    fEdit.SetText(c.Before);
    fEdit.SetSel(c.SelFrom, c.SelTo);
    Clipboard().SetAsText(c.Clip);
    const int beeps = BeepCount();
    fEdit.PasteFromClipboard();
    EXPECT_EQ(Narrow(fEdit.Text()), Narrow(c.After)) << Narrow(c.Before);
    EXPECT_EQ(BeepCount() != beeps, c.Beeps) << Narrow(c.Before);
  }
  fEdit.SetMaxLength(0);
  fEdit.SetText(u"hello world");
  fEdit.SetSel(0, 6);
  fEdit.CutToClipboard();
  EXPECT_EQ(fEdit.Text(), u"world");
  EXPECT_EQ(Clipboard().AsText(), u"hello ");
}

TEST_F(EditTest, NumbersOnlyTakesDigitsFromTheUser) {
  fEdit.SetNumbersOnly(true);
  const int beeps = BeepCount();
  TUserInput::TypeText(u"12a3");
  EXPECT_EQ(fEdit.Text(), u"123");
  EXPECT_EQ(BeepCount(), beeps + 1);
  struct TCase {
    String Clip, After;
    bool Beeps;
  } cases[] = {
      {u"45", u"12345", false},
      {u"4-5", u"123", true},           // a sign is not a digit: the whole paste is refused
      {u"\u0661", u"123", true},        // only the digits 0-9
      {u" 7", u"123", true},
  };
  for (const TCase& c : cases) {
    fEdit.SetText(u"123");
    fEdit.SetSel(-1, -1);
    Clipboard().SetAsText(c.Clip);
    const int before = BeepCount();
    fEdit.PasteFromClipboard();
    EXPECT_EQ(Narrow(fEdit.Text()), Narrow(c.After)) << Narrow(c.Clip);
    EXPECT_EQ(BeepCount() != before, c.Beeps) << Narrow(c.Clip);
  }
  fEdit.SetText(u"-1,5");  // the program sets any text
  EXPECT_EQ(fEdit.Text(), u"-1,5");
  fEdit.SetNumbersOnly(false);
  fEdit.SetSel(-1, -1);
  TUserInput::TypeText(u"x");
  EXPECT_EQ(fEdit.Text(), u"-1,5x");
}

TEST_F(EditTest, CaretFollowsTheSelectionAndTheMargins) {
  const TCaretState& caret = fApp.Caret();
  EXPECT_EQ(caret.Window, fEdit.Handle());
  EXPECT_TRUE(caret.Visible());
  EXPECT_EQ(caret.Width, 1);
  EXPECT_EQ(caret.Height, fEdit.GetTextHeight());
  EXPECT_EQ(caret.Pos.X, 1);
  fEdit.Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 5 | (17 << 16));
  EXPECT_EQ(fEdit.LeftMargin(), 5);
  EXPECT_EQ(fEdit.RightMargin(), 17);
  EXPECT_EQ(caret.Pos.X, 6);
  TUserInput::TypeText(u"ab");
  EXPECT_EQ(caret.Pos.X, fEdit.PositionX(2));
  EXPECT_GT(fEdit.PositionX(2), 6);
  EXPECT_EQ(fEdit.Perform(WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_WANTCHARS);
  fEdit.Perform(EM_SETSEL, 0, -1);
  EXPECT_EQ(fEdit.SelText(), u"ab");
  // A click places the caret.
  TUserInput::MouseDown(fEdit, fEdit.PositionX(1), 5);
  TUserInput::MouseUp(fEdit, fEdit.PositionX(1), 5);
  EXPECT_EQ(fEdit.CaretIndex(), 1);
  EXPECT_EQ(fEdit.SelLength(), 0);
  TCustomEdit other(&fForm);
  other.SetParent(&fForm);
  other.SetFocus();
  EXPECT_EQ(caret.Window, other.Handle());
}

TEST_F(EditTest, MaskTakesLiteralsRequiredOptionalAndBlanks) {
  fEdit.SetEditMask(u"00.99.0000;1;_");
  EXPECT_EQ(fEdit.Text(), u"__.__.____");
  fEdit.SetSel(0, 0);
  const int beeps = BeepCount();
  TUserInput::TypeText(u"1x2");  // "x" is no digit
  EXPECT_EQ(fEdit.Text(), u"12.__.____");
  EXPECT_EQ(BeepCount(), beeps + 1);
  TUserInput::TypeText(u"3");  // the literal is skipped
  EXPECT_EQ(fEdit.Text(), u"12.3_.____");
  EXPECT_THROW(fEdit.ValidateEdit(), EMaskError);
  EXPECT_EQ(fEdit.SelStart(), 6);  // at the first missing required position
  TUserInput::TypeText(u"2024");
  EXPECT_NO_THROW(fEdit.ValidateEdit());  // the fourth position is optional
  EXPECT_EQ(fEdit.MaskedValue(), u"12.3.2024");
  // Backspace blanks the position before the caret, over the literal.
  fEdit.SetSel(6, 6);
  TUserInput::TypeText(String(1, WideChar(8)));
  EXPECT_EQ(fEdit.Text(), u"12.3_.2024");

  // A paste that does not fit the mask changes nothing; one that fits goes through literals.
  Clipboard().SetAsText(u"31a");
  fEdit.SetSel(0, 0);
  fEdit.PasteFromClipboard();
  EXPECT_EQ(fEdit.Text(), u"12.3_.2024");
  Clipboard().SetAsText(u"01.02");
  fEdit.PasteFromClipboard();
  EXPECT_EQ(fEdit.Text(), u"01.02.2024");

  // Without kept literals; a program text is formatted into the positions.
  fEdit.SetEditMask(u"LL\\-aa;0; ");
  fEdit.SetText(u"SK-7");
  EXPECT_EQ(fEdit.Text(), u"SK-7 ");
  EXPECT_EQ(fEdit.MaskedValue(), u"SK7");
  // Esc brings a changed text back to the program's text.
  fEdit.SetSel(0, 0);
  TUserInput::TypeText(u"CZ");
  EXPECT_EQ(fEdit.Text(), u"CZ-7 ");
  TUserInput::TypeText(String(1, WideChar(27)));
  EXPECT_EQ(fEdit.Text(), u"SK-7 ");
}

// "/" stands for the date separator of the format settings; "!" puts the blanks of a run of
// positions that a program's text fills only in part in front. A separator typed where the
// mask has it, or right after the caret went past it, only moves on.
TEST_F(EditTest, TheDateMaskWithSeparatorsAndLeadingBlanks) {
  const WideChar separator = FormatSettings().DateSeparator;
  const String sep(1, separator);
  struct Case {
    const char16_t* mask;
    const char16_t* program;
    String shown;
  } cases[] = {
      {u"!99/99/9999;1; ", u"", u"  " + sep + u"  " + sep + u"    "},
      {u"!99/99/9999;1; ", u"2.1.2024", u" 2" + sep + u" 1" + sep + u"2024"},
      {u"!99/99/9999;1; ", u"31.12.24", u"31" + sep + u"12" + sep + u"  24"},
      {u"99/99/9999;1; ", u"2.1.2024", u"2 " + sep + u"1 " + sep + u"2024"},
      {u"!99\\/99;1;_", u"1/2", u"_1/_2"},
  };
  for (const Case& c : cases) {
    fEdit.SetEditMask(c.mask);
    // The program's text in the locale's separator, as a date text would come.
    String program = c.program;
    if (String(c.mask).find(u"\\/") == String::npos)
      for (WideChar& ch : program)
        if (ch == u'.') ch = separator;
    fEdit.SetText(program);
    EXPECT_EQ(Narrow(fEdit.Text()), Narrow(c.shown)) << Narrow(c.mask) << " " << Narrow(c.program);
  }
  fEdit.SetEditMask(u"!99/99/9999;1; ");
  fEdit.SetText(String());
  fEdit.SetFocus();
  fEdit.SetSel(0, 0);
  const int beeps = BeepCount();
  TUserInput::TypeText(u"31" + sep + u"01" + sep + u"2024");
  EXPECT_EQ(Narrow(fEdit.Text()), Narrow(u"31" + sep + u"01" + sep + u"2024"));
  EXPECT_EQ(BeepCount(), beeps);
  EXPECT_EQ(Narrow(fEdit.MaskedValue()), Narrow(u"31" + sep + u"01" + sep + u"2024"));
  fEdit.SetText(String());
  fEdit.SetSel(2, 2);
  TUserInput::TypeText(sep + u"05");  // the caret on the separator: it moves past
  EXPECT_EQ(Narrow(fEdit.Text()), Narrow(u"  " + sep + u"05" + sep + u"    "));
  EXPECT_EQ(BeepCount(), beeps);
  EXPECT_NO_THROW(fEdit.ValidateEdit());  // every position is optional

  // A blank that is a digit: typed zeros are digits like the others.
  fEdit.SetEditMask(u"99\\:99;1;0");
  EXPECT_EQ(Narrow(fEdit.Text()), "00:00");
  fEdit.SetSel(0, 0);
  TUserInput::TypeText(u"0105");
  EXPECT_EQ(Narrow(fEdit.Text()), "01:05");
  EXPECT_EQ(BeepCount(), beeps);
}

TEST_F(EditTest, TheProgramReplacesTheSelection) {
  auto replace = [&](const String& AText, bool ACanUndo) {
    fEdit.Perform(EM_REPLACESEL, ACanUndo ? 1 : 0, reinterpret_cast<LPARAM>(&AText));
  };
  int changes = 0;
  fEdit.OnChange = [&](TObject*) { ++changes; };
  fEdit.SetText(u"Banka SK");
  fEdit.SetSel(6, 8);
  replace(u"CZ", true);
  EXPECT_EQ(fEdit.Text(), u"Banka CZ");
  EXPECT_EQ(fEdit.CaretIndex(), 8);
  EXPECT_EQ(fEdit.SelLength(), 0);
  EXPECT_TRUE(fEdit.Modified());
  EXPECT_EQ(changes, 2);  // the program's text, then the replacement
  fEdit.Undo();
  EXPECT_EQ(fEdit.Text(), u"Banka SK");

  // Without undo the step before stays; read-only and the length limit refuse the user only;
  // a line break ends the text as for a paste.
  fEdit.SetText(u"ab");
  fEdit.SetMaxLength(3);
  fEdit.SetReadOnly(true);
  fEdit.SetSel(2, 2);
  replace(u"cdef\r\nghi", false);
  EXPECT_EQ(fEdit.Text(), u"abcdef");
  EXPECT_FALSE(fEdit.CanUndo());
  fEdit.Perform(EM_REPLACESEL, 1, 0);  // no text: nothing
  EXPECT_EQ(fEdit.Text(), u"abcdef");

  // A masked edit takes the text into its positions, or nothing that does not fit.
  fEdit.SetReadOnly(false);
  fEdit.SetEditMask(u"00.00;1;_");
  fEdit.SetSel(0, 0);
  replace(u"12", true);
  EXPECT_EQ(fEdit.Text(), u"12.__");
  fEdit.SetSel(3, 3);
  replace(u"x", true);
  EXPECT_EQ(fEdit.Text(), u"12.__");
}

TEST_F(EditTest, RendersTextSelectionCaretAndDisabledState) {
  nx_test::TTempFolder folder("widgets_edit");
  fEdit.SetText(u"Platba 2024");
  fEdit.SetSel(0, 6);
  const String focused = folder.PathOf("edit_focused.png");
  RenderToPng(fForm, focused);
  const TSurface picture = nx_graphics::ReadPngFile(focused);
  // The selection is painted in the highlight colour behind its text.
  bool highlight = false;
  for (int x = 12; x < 40 && !highlight; ++x)
    for (int y = 12; y < 30; ++y)
      if (picture.Pixel(x, y) == nx_graphics::ColorToPixel(nx_graphics::clHighlight)) highlight = true;
  EXPECT_TRUE(highlight);
  fEdit.SetEnabled(false);
  RenderToPng(fForm, folder.PathOf("edit_disabled.png"));
  if (std::getenv("NX_KEEP_PICTURES")) {
    RenderToPng(fForm, Utf8ToString(std::string(std::getenv("NX_KEEP_PICTURES")) + "/edit_disabled.png"));
    fEdit.SetEnabled(true);
    RenderToPng(fForm, Utf8ToString(std::string(std::getenv("NX_KEEP_PICTURES")) + "/edit_focused.png"));
  }
}

// Whether the picture of the edit's top-level window shows the caret: a column of the
// caret's colour, as high as the caret, at its place inside the edit's client area.
bool CaretPainted(const TSurface& APicture, TCustomEdit& AEdit) {
  const TCaretState& caret = Application().Caret();
  if (caret.Window != AEdit.Handle() || caret.Pos.X < 0 || caret.Pos.X >= AEdit.ClientWidth()) return false;
  const TPoint at = AEdit.ClientToTop(caret.Pos);
  for (int y = at.Y; y < at.Y + caret.Height; ++y)
    if (APicture.Pixel(at.X, y) != nx_graphics::ColorToPixel(nx_graphics::clWindowText)) return false;
  return true;
}

// A text wider than the edit scrolls so that the caret stays in view as the user types, moves
// and selects; its end never leaves the right margin; a text that fits again stands at the left.
TEST_F(EditTest, TheCaretStaysInViewOfALongText) {
  const String longText = u"C:/Používatelia/účtovníčka/Dokumenty/Banka/Výpisy/2024/december";
  struct TCase {
    const char* Name;
    int RightMargin;  // a buttoned edit keeps room for its button
    std::function<void()> Act;
    // The character that must show at the caret's side: the last one typed, or the first.
    bool AtEnd;
  };
  const TCase cases[] = {
      {"typed past the width", 0, [&] { TUserInput::TypeText(longText); }, true},
      {"typed past the width beside a button", 17, [&] { TUserInput::TypeText(longText); }, true},
      {"End", 0, [&] { fEdit.SetText(longText); TUserInput::PressKey(VK_END); }, true},
      {"End, then Home", 17, [&] { fEdit.SetText(longText); TUserInput::PressKey(VK_END); TUserInput::PressKey(VK_HOME); }, false},
      {"Shift+End", 0, [&] { fEdit.SetText(longText); TUserInput::PressKey(VK_END, ssShift); }, true},
      {"Right past the edge", 0, [&] { fEdit.SetText(longText); for (int i = 0; i < 40; ++i) TUserInput::PressKey(VK_RIGHT); }, false},
  };
  for (const TCase& c : cases) {
    fEdit.SetText(String());
    fEdit.Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, static_cast<LPARAM>(c.RightMargin) << 16);
    c.Act();
    const TSurface picture = RenderToSurface(fForm);
    EXPECT_TRUE(CaretPainted(picture, fEdit)) << c.Name;
    const int caret = fEdit.PositionX(fEdit.CaretIndex());
    EXPECT_GE(caret, 0) << c.Name;
    EXPECT_LE(caret, fEdit.ClientWidth() - c.RightMargin - 1) << c.Name;
    if (c.AtEnd) {
      // The text's end is at the right margin, not beyond it and not short of it.
      EXPECT_EQ(fEdit.PositionX(static_cast<int>(longText.size())), fEdit.ClientWidth() - c.RightMargin - 1) << c.Name;
    } else {
      EXPECT_LE(fEdit.PositionX(0), 1) << c.Name;
    }
    // A click lands on the character shown under it.
    const int index = fEdit.CaretIndex() > 3 ? fEdit.CaretIndex() - 3 : fEdit.CaretIndex() + 3;
    TUserInput::Click(fEdit, fEdit.PositionX(index), 5);
    EXPECT_EQ(fEdit.CaretIndex(), index) << c.Name;
  }
  // Deleted back to a text that fits, the text stands at the left again.
  fEdit.Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  fEdit.SetText(longText);
  TUserInput::PressKey(VK_END);
  TUserInput::PressKey(VK_HOME, ssShift);
  TUserInput::TypeText(u"ABO");
  EXPECT_EQ(fEdit.PositionX(0), 1);
  EXPECT_TRUE(CaretPainted(RenderToSurface(fForm), fEdit));
}

// A click on an edit whose text is tens of thousands of characters long lands where it
// lands on a short text of the same characters: the nearest position to the point. Finding
// it measures a few beginnings of the text (it measured every beginning, and a click took
// minutes).
TEST_F(EditTest, AClickOnAVeryLongTextFindsItsPositionAtOnce) {
  const String shortText(60, u'W');
  const String longText(40000, u'W');
  for (int x : {1, 6, 47, 90}) {
    fEdit.SetText(shortText);
    fEdit.SetSel(0, 0);
    TUserInput::Click(fEdit, x, 5);
    const int expected = fEdit.CaretIndex();
    fEdit.SetText(longText);
    fEdit.SetSel(0, 0);
    const std::clock_t started = std::clock();
    TUserInput::Click(fEdit, x, 5);
    const double seconds = double(std::clock() - started) / CLOCKS_PER_SEC;
    EXPECT_EQ(fEdit.CaretIndex(), expected) << x;
    EXPECT_LT(seconds, 10.0) << "the click measured every beginning of the text";
  }
}

// A single-line edit entered by the keyboard or the program selects its whole text, so that
// what is typed replaces it; a press of the mouse on it puts the caret where it presses; the
// caret shows at once; a read-only edit shows none; Ctrl+A selects everything.
TEST_F(EditTest, EnteredByTheKeyboardTheEditSelectsItsTextAndShowsTheCaret) {
  TCustomEdit other(&fForm);
  other.SetParent(&fForm);
  other.SetBounds(10, 36, 150, 20);
  fEdit.SetText(u"DEX");
  struct TCase {
    const char* Name;
    bool AutoSelect, ReadOnly;
    std::function<void()> Enter;
    const char16_t* Selected;
    bool Caret;
  };
  const TCase cases[] = {
      {"Tab", true, false, [] { TUserInput::PressKey(VK_TAB); }, u"DEX", true},
      {"Shift+Tab", true, false, [] { TUserInput::PressKey(VK_TAB, ssShift); }, u"DEX", true},
      {"the program", true, false, [&] { fEdit.SetFocus(); }, u"DEX", true},
      {"a click", true, false, [&] { TUserInput::Click(fEdit, fEdit.PositionX(1), 5); }, u"", true},
      {"Tab without auto-select", false, false, [] { TUserInput::PressKey(VK_TAB); }, u"", true},
      {"Tab into a read-only edit", true, true, [] { TUserInput::PressKey(VK_TAB); }, u"DEX", false},
  };
  for (const TCase& c : cases) {
    other.SetFocus();
    fEdit.SetSel(0, 0);
    fEdit.SetAutoSelect(c.AutoSelect);
    fEdit.SetReadOnly(c.ReadOnly);
    const TSurface before = RenderToSurface(fForm);
    c.Enter();
    ASSERT_TRUE(fEdit.Focused()) << c.Name;
    EXPECT_EQ(fEdit.SelText(), c.Selected) << c.Name;
    const TSurface after = RenderToSurface(fForm);
    EXPECT_EQ(CaretPainted(after, fEdit), c.Caret) << c.Name;
    EXPECT_FALSE(after == before) << c.Name << ": the focus shows";
  }
  // Typed after Tab, a letter replaces the text.
  fEdit.SetReadOnly(false);
  fEdit.SetAutoSelect(true);
  other.SetFocus();
  TUserInput::PressKey(VK_TAB);
  TUserInput::TypeText(u"x");
  EXPECT_EQ(fEdit.Text(), u"x");
  // Ctrl+A selects all; with Shift or Alt it does not.
  fEdit.SetText(u"SK31 1100");
  fEdit.SetSel(2, 2);
  TUserInput::PressKey('A', ssCtrl | ssShift);
  EXPECT_EQ(fEdit.SelLength(), 0);
  TUserInput::PressKey('A', ssCtrl);
  EXPECT_EQ(fEdit.SelText(), u"SK31 1100");
}

// The clipboard keys of the edit and of the memo: Ctrl+C copies, Ctrl+X cuts, Ctrl+V pastes
// and Ctrl+Z undoes; with Shift or Alt besides Ctrl they do nothing.
TEST_F(EditTest, CtrlCXVAndZReachTheEditCommands) {
  TMemo memo(&fForm);
  memo.SetParent(&fForm);
  memo.SetBounds(10, 36, 150, 20);
  for (TWinControl* control : std::initializer_list<TWinControl*>{&fEdit, &memo}) {
    const std::string which = control == &fEdit ? "edit" : "memo";
    control->SetFocus();
    control->SetText(u"Platba 2024");
    auto select = [&](int AStart, int ALength) {
      if (control == &fEdit) fEdit.SetSel(AStart, AStart + ALength);
      else memo.SetSelStart(AStart), memo.SetSelLength(ALength);
    };
    Clipboard().SetAsText(u"nic");
    select(0, 6);
    TUserInput::PressKey('C', ssCtrl | ssShift);
    TUserInput::PressKey('C', ssCtrl | ssAlt);
    EXPECT_EQ(Clipboard().AsText(), u"nic") << which;
    TUserInput::PressKey('C', ssCtrl);
    EXPECT_EQ(Clipboard().AsText(), u"Platba") << which;
    select(6, 5);
    TUserInput::PressKey('X', ssCtrl);
    EXPECT_EQ(Clipboard().AsText(), u" 2024") << which;
    EXPECT_EQ(control->Text(), u"Platba") << which;
    select(0, 0);
    TUserInput::PressKey('V', ssCtrl);
    EXPECT_EQ(control->Text(), u" 2024Platba") << which;
    TUserInput::PressKey('Z', ssCtrl);
    EXPECT_EQ(control->Text(), u"Platba") << which;
  }
}

// Pixels of the edit's inside that are neither its background nor the caret's black.
int GreyPixels(const TSurface& APicture) {
  const auto back = nx_graphics::ColorToPixel(nx_graphics::clWindow);
  const auto caret = nx_graphics::ColorToPixel(nx_graphics::clWindowText);
  int count = 0;
  for (int x = 13; x < 157; ++x)
    for (int y = 13; y < 29; ++y)
      if (APicture.Pixel(x, y) != back && APicture.Pixel(x, y) != caret) ++count;
  return count;
}

TEST_F(EditTest, TheTextHintShowsInAnEmptyEditWithoutTheFocus) {
  nx_test::TTempFolder folder("widgets_edit_hint");
  TCustomEdit other{&fForm};
  other.SetParent(&fForm);
  other.SetBounds(10, 36, 150, 20);
  fEdit.SetTextHint(u"Hľadať účet");
  EXPECT_EQ(fEdit.TextHint(), u"Hľadať účet");
  other.SetFocus();
  const String unfocused = folder.PathOf("edit_hint.png");
  RenderToPng(fForm, unfocused);
  const TSurface cue = nx_graphics::ReadPngFile(unfocused);
  EXPECT_GT(GreyPixels(cue), 40) << "the cue is painted";
  bool grey = false;
  for (int x = 13; x < 157 && !grey; ++x)
    for (int y = 13; y < 29; ++y)
      if (cue.Pixel(x, y) == nx_graphics::ColorToPixel(nx_graphics::clGrayText)) grey = true;
  EXPECT_TRUE(grey) << "in the grey text colour";

  fEdit.SetFocus();
  RenderToPng(fForm, folder.PathOf("edit_hint_focused.png"));
  EXPECT_EQ(GreyPixels(nx_graphics::ReadPngFile(folder.PathOf("edit_hint_focused.png"))), 0) << "gone with the focus";
  // A text hides the cue: the edit looks as it does without one.
  other.SetFocus();
  fEdit.SetText(u"SK31");
  RenderToPng(fForm, folder.PathOf("edit_hint_text.png"));
  fEdit.SetTextHint(u"");
  RenderToPng(fForm, folder.PathOf("edit_text.png"));
  const TSurface withHint = nx_graphics::ReadPngFile(folder.PathOf("edit_hint_text.png"));
  const TSurface without = nx_graphics::ReadPngFile(folder.PathOf("edit_text.png"));
  int differ = 0;
  for (int x = 0; x < withHint.Width(); ++x)
    for (int y = 0; y < withHint.Height(); ++y) differ += withHint.Pixel(x, y) != without.Pixel(x, y);
  EXPECT_EQ(differ, 0) << "a text hides the cue";
  fEdit.SetTextHint(u"Hľadať účet");
  if (const char* keep = std::getenv("NX_KEEP_PICTURES")) {
    fEdit.SetText(u"");
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/edit_hint.png"));
  }
}

}  // namespace
}  // namespace widgets_test

// Focus and the tab order: Tab and Shift+Tab walk the form's controls in tab order (depth
// first, round the end), skipping controls that are hidden, disabled or no tab stop; focus
// messages come in their order; a hidden focused control gives the focus to its form.
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace widgets_test {
namespace {

using FocusTest = WidgetTest;

TEST_F(FocusTest, TabAndShiftTabFollowTheTabOrder) {
  std::vector<std::string> log;
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  TLogPanel a(&form, &form, log, u"A");
  TLogPanel group(&form, &form, log, u"Group");
  group.SetTabStop(false);
  TLogPanel g1(&form, &group, log, u"G1");
  TLogPanel g2(&form, &group, log, u"G2");
  TLogPanel b(&form, &form, log, u"B");
  TLogPanel off(&form, &form, log, u"Off");
  off.SetEnabled(false);
  TLogPanel gone(&form, &form, log, u"Gone");
  gone.SetVisible(false);
  // Tab order on the form: B, A, Group(G2, G1), Off, Gone.
  b.SetTabOrder(0);
  g2.SetTabOrder(0);
  EXPECT_EQ(a.TabOrder(), 1);
  EXPECT_EQ(g1.TabOrder(), 1);

  form.ShowForm();
  EXPECT_EQ(fApp.FocusedControl(), &b);  // the first of the tab order
  const std::vector<std::pair<TShiftState, TWinControl*>> steps = {
      {0, &a}, {0, &g2}, {0, &g1}, {0, &b}, {ssShift, &g1}, {ssShift, &g2}, {ssShift, &a}, {ssShift, &b},
  };
  for (const auto& [shift, expected] : steps) {
    TUserInput::PressKey(VK_TAB, shift);
    EXPECT_EQ(fApp.FocusedControl(), expected)
        << "after " << (shift ? "Shift+Tab" : "Tab") << " expected " << Narrow(expected->Name());
    EXPECT_EQ(form.ActiveControl(), expected);
  }
  EXPECT_FALSE(fApp.KeyPressed(VK_SHIFT));
}

TEST_F(FocusTest, FocusMessagesInOrderAndRefusedFocus) {
  std::vector<std::string> log;
  TForm form(nullptr);
  TLogPanel a(&form, &form, log, u"A");
  TLogPanel b(&form, &form, log, u"B");
  form.ShowForm();
  log.clear();
  b.SetFocus();
  EXPECT_EQ(log, std::vector<std::string>({"A:killfocus", "B:setfocus", "A:exit", "B:enter"}));

  a.SetEnabled(false);
  EXPECT_THROW(a.SetFocus(), EInvalidOperation);
  EXPECT_TRUE(b.Focused());

  // A click focuses a tab stop.
  a.SetEnabled(true);
  a.SetBounds(0, 0, 50, 50);
  TUserInput::Click(a, 10, 10);
  EXPECT_TRUE(a.Focused());

  // Hiding the focused control hands the focus to the form.
  log.clear();
  a.SetVisible(false);
  EXPECT_EQ(fApp.FocusedControl(), &form);
  EXPECT_EQ(form.ActiveControl(), nullptr);
  EXPECT_EQ(log, std::vector<std::string>({"A:killfocus", "A:exit"}));
}

TEST_F(FocusTest, KeysTheControlUsesStayThere) {
  std::vector<std::string> log;
  TForm form(nullptr);
  TLogPanel a(&form, &form, log, u"A");
  TLogPanel b(&form, &form, log, u"B");
  std::vector<Word> keys;
  a.OnKeyDown = [&](TObject*, Word& AKey, TShiftState AShift) {
    keys.push_back(AKey);
    if (AKey == VK_TAB && (AShift & ssCtrl)) AKey = 0;  // used: the form never sees it
  };
  form.ShowForm();
  ASSERT_TRUE(a.Focused());
  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_TRUE(a.Focused());
  TUserInput::PressKey(VK_TAB);
  EXPECT_TRUE(b.Focused());
  EXPECT_EQ(keys, std::vector<Word>({VK_CONTROL, VK_TAB, VK_TAB}));
}

// A key whose work raises (the failure leaves the input helper) is still let go, as a
// hand lets it go: the keys after it come without the modifier held before.
TEST_F(FocusTest, AKeyWhoseWorkRaisesIsStillReleased) {
  std::vector<std::string> log;
  TForm form(nullptr);
  TLogPanel a(&form, &form, log, u"A");
  std::vector<std::pair<Word, TShiftState>> keys;
  a.OnKeyDown = [&](TObject*, Word& AKey, TShiftState AShift) {
    keys.emplace_back(AKey, AShift & (ssShift | ssCtrl | ssAlt));
    if (AKey == u'F' && (AShift & ssCtrl)) throw EInvalidOperation(u"find");
  };
  form.ShowForm();
  EXPECT_THROW(TUserInput::PressKey(u'F', ssCtrl), EInvalidOperation);
  // The releases wait for the next pump.
  fApp.ProcessMessages();
  EXPECT_FALSE(fApp.KeyPressed(VK_CONTROL));
  EXPECT_FALSE(fApp.KeyPressed(u'F'));
  keys.clear();
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_EQ(keys, (std::vector<std::pair<Word, TShiftState>>{{VK_ESCAPE, 0}}));
}

TEST_F(FocusTest, KeysWithoutTextGiveTheirCharacterUnlessUsedUp) {
  std::vector<std::string> log;
  TForm form(nullptr);
  TLogPanel a(&form, &form, log, u"A");
  TLogPanel b(&form, &form, log, u"B");
  form.ShowForm();
  ASSERT_TRUE(a.Focused());
  struct TCase {
    Word Key;
    TShiftState Shift;
    const char16_t* Typed;
  };
  const TCase cases[] = {
      {VK_RETURN, 0, u"\r"},      {VK_RETURN, ssCtrl, u"\n"}, {VK_RETURN, ssShift, u"\r"}, {VK_ESCAPE, 0, u"\x1b"},
      {VK_BACK, 0, u"\b"},        {VK_BACK, ssCtrl, u""}, {VK_RETURN, ssAlt, u""},     {VK_TAB, ssCtrl, u""},
      {'A', 0, u""},  // printable keys come as text of the keyboard, not from the key-down
  };
  for (const TCase& c : cases) {
    a.SetText(String());
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ(a.Text(), c.Typed) << "key " << c.Key << " shift " << c.Shift;
  }
  // Tab taken by the form moves the focus and types nothing anywhere.
  a.SetText(String());
  TUserInput::PressKey(VK_TAB);
  EXPECT_TRUE(b.Focused());
  EXPECT_EQ(a.Text(), u"");
  EXPECT_EQ(b.Text(), u"");
  // A key the control uses in its key-down gives no character.
  b.OnKeyDown = [](TObject*, Word& AKey, TShiftState) {
    if (AKey == VK_ESCAPE) AKey = 0;
  };
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_EQ(b.Text(), u"");
  // Nor does a key-down the application's OnMessage handles.
  fApp.OnMessage = [](TWindowMsg& AMsg, bool& AHandled) { AHandled = AMsg.Message == WM_KEYDOWN; };
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(b.Text(), u"");
  // The character comes after its key-down and before what the key-down posted.
  std::vector<Cardinal> order;
  fApp.OnMessage = [&](TWindowMsg& AMsg, bool&) {
    if (AMsg.Hwnd == b.Handle() && AMsg.Message != WM_KEYUP) order.push_back(AMsg.Message);
  };
  b.OnKeyDown = [&](TObject*, Word& AKey, TShiftState) {
    if (AKey == VK_RETURN) fApp.PostMessage(b.Handle(), WM_USER + 1);
  };
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(order, std::vector<Cardinal>({WM_KEYDOWN, WM_CHAR, WM_USER + 1}));
  EXPECT_EQ(b.Text(), u"\r");
  fApp.OnMessage = nullptr;
}

TEST_F(FocusTest, AFormThatPreviewsKeysSeesThemBeforeTheControlOnIt) {
  std::vector<std::string> log, seen;
  TForm form(nullptr);
  TLogPanel group(&form, &form, log, u"Group");
  TLogPanel a(&form, &group, log, u"A");
  group.SetTabStop(false);
  auto note = [&](const char* AWho, const char* AWhat, Word AKey) {
    seen.push_back(std::string(AWho) + " " + AWhat + " " + std::to_string(AKey));
  };
  form.OnKeyDown = [&](TObject* ASender, Word& AKey, TShiftState) {
    EXPECT_EQ(ASender, &form);
    note("form", "down", AKey);
    if (AKey == VK_F1) AKey = 0;  // used by the form
  };
  form.OnKeyUp = [&](TObject*, Word& AKey, TShiftState) { note("form", "up", AKey); };
  form.OnKeyPress = [&](TObject*, WideChar& AKey) {
    note("form", "press", AKey);
    if (AKey == u'x') AKey = 0;
  };
  a.OnKeyDown = [&](TObject*, Word& AKey, TShiftState) { note("A", "down", AKey); };
  a.OnKeyUp = [&](TObject*, Word& AKey, TShiftState) { note("A", "up", AKey); };
  form.ShowForm();
  ASSERT_TRUE(a.Focused());

  // Without the preview the form hears nothing of the control's keys.
  TUserInput::PressKey(VK_F5);
  EXPECT_EQ(seen, (std::vector<std::string>{"A down 116", "A up 116"}));

  form.SetKeyPreview(true);
  seen.clear();
  TUserInput::PressKey(VK_F5);
  EXPECT_EQ(seen, (std::vector<std::string>{"form down 116", "A down 116", "form up 116", "A up 116"}));
  // A key the form uses never reaches the control; a typed character likewise.
  seen.clear();
  TUserInput::PressKey(VK_F1);
  EXPECT_EQ(seen, (std::vector<std::string>{"form down 112", "form up 112", "A up 112"}));
  a.SetText(String());
  TUserInput::TypeText(u"xy");
  EXPECT_EQ(a.Text(), u"y");
  // The form's own keys (nothing else focused) reach it once.
  form.SetKeyPreview(true);
  a.SetVisible(false);
  group.SetVisible(false);
  seen.clear();
  TUserInput::PressKey(VK_F5);
  EXPECT_EQ(seen, (std::vector<std::string>{"form down 116", "form up 116"}));
}

TEST_F(FocusTest, CaptureCaretAndCursor) {
  std::vector<std::string> log;
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  TLogPanel a(&form, &form, log, u"A");
  a.SetBounds(0, 0, 100, 100);
  a.SetCursor(crIBeam);
  TLogPanel b(&form, &form, log, u"B");
  b.SetBounds(100, 0, 100, 100);
  int clicks = 0;
  a.OnClick = [&](TObject*) { ++clicks; };
  form.ShowForm();

  // Pressed on A, released over B: A keeps the mouse, and no click happens.
  TUserInput::MouseDown(a, 10, 10);
  EXPECT_EQ(fApp.Capture(), &a);
  EXPECT_EQ(fApp.CurrentCursor(), crIBeam);
  TUserInput::MouseUp(b, 10, 10);
  EXPECT_EQ(fApp.Capture(), nullptr);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b.Received.end(), std::find(b.Received.begin(), b.Received.end(), WM_LBUTTONUP));
  TUserInput::Click(a, 5, 5);
  EXPECT_EQ(clicks, 1);
  TUserInput::MouseMove(b, 1, 1);
  EXPECT_EQ(fApp.CurrentCursor(), crDefault);
  fApp.SetScreenCursor(crHourGlass);
  EXPECT_EQ(fApp.CurrentCursor(), crHourGlass);

  fApp.CreateCaret(a.Handle(), 1, 14);
  fApp.SetCaretPos(3, 4);
  EXPECT_FALSE(fApp.Caret().Visible());
  fApp.ShowCaret(a.Handle());
  EXPECT_TRUE(fApp.Caret().Visible());
  EXPECT_EQ(fApp.Caret().Pos, (TPoint{3, 4}));
  fApp.ShowCaret(b.Handle());  // not the caret's window
  fApp.HideCaret(a.Handle());
  EXPECT_FALSE(fApp.Caret().Visible());
  a.RecreateWnd();  // the caret goes with its window
  EXPECT_EQ(fApp.Caret().Window, 0u);
}

}  // namespace
}  // namespace widgets_test

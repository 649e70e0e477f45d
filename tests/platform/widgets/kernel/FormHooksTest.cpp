// What the layer tells a form and its controls beyond painting and input proper: renames
// (virtual on the component, a designed control's text following its name), WM_SIZE on
// every change of size or window state with the restore-to-maximised flag, and characters
// typed with Alt handed to the form as CM_DIALOGCHAR.
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace widgets_test {
namespace {

// A form that notes its WM_SIZE and CM_DIALOGCHAR messages.
class THookNotingForm : public TForm {
 public:
  using TForm::TForm;
  // Messages are copied as they arrive, so a test can check their parameters after the form has
  // handled them.
  struct TNote {
    Cardinal Msg;
    WPARAM WParam;
    LPARAM LParam;
  };
  std::vector<TNote> Notes;

 protected:
  void WndProc(TMessage& AMessage) override {
    // Noted before the inherited procedure runs, so the order of arrival holds even if handling
    // one message sends another.
    if (AMessage.Msg == WM_SIZE || AMessage.Msg == CM_DIALOGCHAR)
      Notes.push_back(TNote{AMessage.Msg, AMessage.WParam, AMessage.LParam});
    TForm::WndProc(AMessage);
  }
};

// A windowed control a test can put into the design state.
class TDesignablePanel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  void Design() { SetDesigning(true); }
};

// One monitor whose work area leaves a 40-pixel bar at the top.
class TFormHooksBackend : public THeadlessBackend {
 public:
  std::vector<TMonitorInfo> Monitors() override {
    // The work area is 1080 - 40 = 1040 pixels high, the height the maximised form is expected to
    // report below.
    return {TMonitorInfo{TRect{0, 0, 1920, 1080}, TRect{0, 40, 1920, 1080}, true}};
  }
};

TEST_F(WidgetTest, RenameIsVirtualAndADesignedTextFollowsTheName) {
  struct TCase {
    const char* What;
    bool Designing;
    const char16_t* Text;
    const char16_t* Expected;
  };
  const TCase cases[] = {
      {"designed, text equal to the old name", true, u"Panel1", u"Renamed"},
      {"designed, a text of its own", true, u"Hello", u"Hello"},
      {"designed, the name's letters in another case", true, u"panel1", u"panel1"},
      {"at run time", false, u"Panel1", u"Panel1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TForm form(nullptr);
    auto* panel = new TDesignablePanel(&form);
    panel->SetName(u"Panel1");
    // The text is set after the first name and the design state comes last, so only the second
    // rename runs under the case's conditions.
    panel->SetText(c.Text);
    if (c.Designing) panel->Design();
    // Renaming through the base pointer reaches the control's own SetName only if the method is
    // virtual.
    TComponent* asComponent = panel;
    asComponent->SetName(u"Renamed");
    EXPECT_EQ(panel->Name(), u"Renamed");
    EXPECT_EQ(panel->Text(), String(c.Expected));
  }
}

TEST(FormSizeMessages, EverySizeAndStateChangeSendsWMSize) {
  TApplication app(std::make_unique<TFormHooksBackend>());
  THookNotingForm form(nullptr);
  form.SetBounds(100, 140, 400, 300);
  // An empty list fails the check but yields a zeroed note, since back() on an empty vector is
  // undefined.
  auto last = [&form] {
    EXPECT_FALSE(form.Notes.empty());
    return form.Notes.empty() ? THookNotingForm::TNote{} : form.Notes.back();
  };
  auto sizes = [&form] { return form.Notes.size(); };
  EXPECT_EQ(last().WParam, SIZE_RESTORED);
  // The width sits in the low 16 bits and the height in the high ones: 400 + 300 * 65536 =
  // 19661200.
  EXPECT_EQ(last().LParam, 400 | (300 << 16));

  // Later counts are relative to this one, so it does not matter how many messages the first
  // sizing sent.
  const size_t before = sizes();
  form.SetBounds(120, 150, 400, 300);
  EXPECT_EQ(sizes(), before) << "a move is no size change";

  form.SetWindowState(TWindowState::wsMaximized);
  EXPECT_EQ(sizes(), before + 1) << "one WM_SIZE for the state change";
  EXPECT_EQ(last().WParam, SIZE_MAXIMIZED);
  EXPECT_EQ(last().LParam, 1920 | (1040 << 16));
  EXPECT_FALSE(form.RestoreToMaximized());

  form.SetWindowState(TWindowState::wsMinimized);
  EXPECT_EQ(last().WParam, SIZE_MINIMIZED);
  EXPECT_EQ(last().LParam, 0);
  EXPECT_TRUE(form.RestoreToMaximized()) << "minimised from maximised";
  EXPECT_EQ(form.GetWindowPlacement().Flags, WPF_RESTORETOMAXIMIZED);

  // Going back to normal brings back the 400 x 300 bounds and clears the flag, so the next
  // minimise starts without a maximised past.
  form.SetWindowState(TWindowState::wsNormal);
  EXPECT_EQ(last().WParam, SIZE_RESTORED);
  EXPECT_EQ(last().LParam, 400 | (300 << 16));
  EXPECT_FALSE(form.RestoreToMaximized());
  form.SetWindowState(TWindowState::wsMinimized);
  EXPECT_FALSE(form.RestoreToMaximized()) << "minimised from the normal state";
  EXPECT_EQ(form.GetWindowPlacement().Flags, 0);

  // A placement read back gives the same state and flag.
  TWindowPlacement p{SW_SHOWMINIMIZED, TRect{10, 10, 210, 110}, WPF_RESTORETOMAXIMIZED};
  // The form was last minimised from normal, so the flag found after SetWindowPlacement can only
  // come from the placement itself.
  form.SetWindowState(TWindowState::wsNormal);
  form.SetWindowPlacement(p);
  EXPECT_EQ(form.WindowState(), TWindowState::wsMinimized);
  EXPECT_TRUE(form.RestoreToMaximized());
  EXPECT_EQ(form.GetWindowPlacement().NormalPosition, (TRect{10, 10, 210, 110}));
}

TEST_F(WidgetTest, CharactersTypedWithAltGoToTheFormAsDialogCharacters) {
  // Declared before the form and so destroyed after it, as the panel is given this log.
  std::vector<std::string> log;
  THookNotingForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* edit = new TLogPanel(&form, &form, log, u"Edit");
  form.ShowForm();
  edit->SetFocus();
  // Collects the noted characters in order, skipping the WM_SIZE notes that share the list.
  auto dialogChars = [&form] {
    std::u16string chars;
    for (const auto& n : form.Notes)
      if (n.Msg == CM_DIALOGCHAR) {
        EXPECT_NE(n.LParam & KEYDATA_ALTDOWN, 0) << "the key data says Alt";
        chars += static_cast<char16_t>(n.WParam);
      }
    return chars;
  };
  struct TCase {
    const char* What;
    Word Key;
    TShiftState Shift;
    const char16_t* Expected;
  };
  // The key code 'S' names the key, not the letter: Alt alone gives "s", with Shift "S". Ctrl with
  // Alt, a function key and a key without Alt must hand the form nothing.
  const TCase cases[] = {
      {"Alt+S", 'S', ssAlt, u"s"},
      {"Shift+Alt+S", 'S', ssAlt | ssShift, u"S"},
      {"Alt+7", '7', ssAlt, u"7"},
      {"Ctrl+Alt+S (the keyboard's third level)", 'S', ssAlt | ssCtrl, u""},
      {"Alt+F5", VK_F5, ssAlt, u""},
      {"S alone", 'S', 0, u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Without this the second case would read "sS", the first case's character included.
    form.Notes.clear();
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ(dialogChars(), std::u16string(c.Expected));
    // This holds for the plain S too: PressKey sends only the key, and text comes through
    // TypeText.
    EXPECT_EQ(edit->Text(), u"") << "an accelerator types nothing";
  }
  // Shows that the control does take text, so the empty results above are not due to a missing
  // focus.
  TUserInput::TypeText(u"s");
  EXPECT_EQ(edit->Text(), u"s");
  EXPECT_EQ(dialogChars(), u"");
}

}  // namespace
}  // namespace widgets_test

// The edit and the memo keep the caret in view on a real X server: text typed through the
// server by xdotool past the width scrolls sideways, End and Home move the view with the
// caret, and the screen shows what the headless rendering paints, the caret inside the control;
// the clipboard keys cut, paste and undo in both.
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/controls/Memo.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

namespace screen_test {
namespace {

// A form with an edit that has the focus and a memo below it.
struct TEditAndMemo {
  TForm form{nullptr};
  TCustomEdit edit{&form};
  TMemo memo{&form};
  TEditAndMemo() {
    form.SetBounds(80, 80, 260, 120);
    form.SetColor(nx_graphics::clWhite);
    edit.SetParent(&form);
    edit.SetBounds(10, 10, 160, 22);
    memo.SetParent(&form);
    memo.SetBounds(10, 40, 160, 60);
    form.SetActiveControl(&edit);
  }
};

class ScreenEditScrollTest : public ScreenTest {
 protected:
  void Show(TEditAndMemo& AForm) {
    AForm.form.ShowForm();
    ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(AForm.form)) && fX->InputFocus() == XWindow(AForm.form); }))
        << "the form did not get the keyboard focus";
  }
  // Tab from the edit to the memo.
  void TabToTheMemo(TEditAndMemo& AForm) {
    XDoTool({"key", "Tab"});
    ASSERT_TRUE(PumpUntil([&] { return AForm.memo.Focused(); }));
  }
};

TEST_F(ScreenEditScrollTest, TypingPastTheWidthKeepsTheCaretInView) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TEditAndMemo f;
  TForm& form = f.form;
  TCustomEdit& edit = f.edit;
  TMemo& memo = f.memo;
  memo.SetWordWrap(false);
  Show(f);
  if (HasFatalFailure()) return;
  const std::string text = "Platobny prikaz do zahranicia, poplatky hradi objednavatel";
  // The caret is on the screen where the application has it, inside the control.
  auto caretShown = [&](TWinControl& AControl) {
    const TCaretState& caret = Application().Caret();
    if (caret.Window != AControl.Handle() || caret.Pos.X < 0 || caret.Pos.X >= AControl.ClientWidth()) return false;
    const TSurface screen = fX->Grab(XWindow(form));
    const TPoint at = AControl.ClientToTop(caret.Pos);
    return (screen.Pixel(at.X, at.Y + caret.Height / 2) | nx_graphics::kOpaque) ==
           (nx_graphics::ColorToPixel(nx_graphics::clWindowText) | nx_graphics::kOpaque);
  };
  struct TStep {
    const char* Name;
    std::vector<std::string> Args;
  };
  const TStep steps[] = {{"typed", {"type", "--delay", "5", text}}, {"Home", {"key", "Home"}}, {"End", {"key", "End"}}};
  for (TWinControl* control : std::initializer_list<TWinControl*>{&edit, &memo}) {
    const char* which = control == &edit ? "edit" : "memo";
    if (control == &memo) {
      TabToTheMemo(f);
      if (HasFatalFailure()) return;
    }
    for (const TStep& step : steps) {
      XDoTool(step.Args);
      if (step.Args[0] == "type")
        ASSERT_TRUE(PumpUntil([&] { return StringToUtf8(control->Text()) == text; })) << which;
      Settle();
      EXPECT_TRUE(ScreenShowsRendering(form, std::string("edit-scroll-") + which + "-" + step.Name));
      EXPECT_TRUE(caretShown(*control)) << which << ": " << step.Name;
    }
  }
}

// The clipboard keys typed through the X server: Ctrl+A and Ctrl+X take the whole text, Ctrl+V
// pastes it twice, Ctrl+Z takes the last paste back, in the edit and in the memo.
TEST_F(ScreenEditScrollTest, TheClipboardKeysCutPasteAndUndo) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TEditAndMemo f;
  TForm& form = f.form;
  TCustomEdit& edit = f.edit;
  TMemo& memo = f.memo;
  Show(f);
  if (HasFatalFailure()) return;
  const struct {
    const char* Keys;
    const char16_t* Text;
  } steps[] = {{"ctrl+a ctrl+x", u""}, {"ctrl+v ctrl+v", u"PlatbaPlatba"}, {"ctrl+z", u"Platba"}};
  for (TWinControl* control : std::initializer_list<TWinControl*>{&edit, &memo}) {
    const char* which = control == &edit ? "edit" : "memo";
    if (control == &memo) {
      TabToTheMemo(f);
      if (HasFatalFailure()) return;
    }
    XDoTool({"type", "--delay", "5", "Platba"});
    ASSERT_TRUE(PumpUntil([&] { return control->Text() == u"Platba"; })) << which;
    for (const auto& step : steps) {
      std::vector<std::string> args{"key", "--delay", "50"};
      for (std::string keys = step.Keys; !keys.empty();) {
        const size_t space = keys.find(' ');
        args.push_back(keys.substr(0, space));
        keys = space == std::string::npos ? std::string() : keys.substr(space + 1);
      }
      XDoTool(args);
      EXPECT_TRUE(PumpUntil([&] { return control->Text() == step.Text; }))
          << which << ", " << step.Keys << ": " << StringToUtf8(control->Text());
    }
    EXPECT_TRUE(ScreenShowsRendering(form, std::string("edit-clipboard-keys-") + which));
  }
}

}  // namespace
}  // namespace screen_test

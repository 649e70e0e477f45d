// The leaf button of the forms: a TNCLAction drives it through the control library's link
// (caption, enabled state, hint with the short cut, click), and under a custom style it is
// painted by the framework button's hook exactly as a TNCLButton.
#include "nx/nvcl/controls/uNxButton.h"

#include "nx/nvcl/controls/uNCLActions.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

namespace nvcl_test {
namespace nx_button_test {

using namespace nx_nvcl;
using NxButtonTest = NCLControlsTest;

// A shown form with a button at (10, 10), 80 x 25.
struct TButtonOnForm {
  TForm Form{nullptr};
  TNxButton Button{&Form};
  TButtonOnForm() {
    Form.SetBounds(0, 0, 200, 60);
    Form.Show();
    Button.SetParent(&Form);
    Button.SetBounds(10, 10, 80, 25);
  }
};

TEST_F(NxButtonTest, ATNCLActionDrivesTheButtonThroughTheLibraryLink) {
  TButtonOnForm shown;
  TNxButton& button = shown.Button;
  TNCLAction action(nullptr);
  action.SetCaption(u"&Tlačiť");
  action.SetHint(u"Tlač dokladu");
  action.SetShortCut(nx_widgets::ShortCut('P', nx_widgets::ssCtrl));
  action.SetEnabled(false);
  int executed = 0;
  action.OnExecute = [&](TObject*) { ++executed; };
  button.SetAction(&action);

  auto* link = dynamic_cast<TNCLActionLink*>(button.ActionLink());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(button.Caption(), u"&Tlačiť");
  EXPECT_EQ(button.Hint(), u"Tlač dokladu");
  EXPECT_FALSE(button.Enabled());
  action.SetEnabled(true);
  EXPECT_TRUE(button.Enabled());
  fApp.SetHintShortCuts(true);
  String hint = button.Hint();
  EXPECT_TRUE(link->DoShowHint(hint));
  EXPECT_EQ(hint, u"Tlač dokladu (Ctrl+P)");
  TUserInput::Click(button, 10, 10);
  EXPECT_EQ(executed, 1);
  button.SetAction(nullptr);
}

// The action's later changes reach the button; a disabled action takes neither a click nor
// a key; Space on the focused button executes it; an action freed while assigned leaves the
// button without a link.
TEST_F(NxButtonTest, TheActionFollowsAndItsEndLeavesNoLink) {
  TButtonOnForm shown;
  TNxButton& button = shown.Button;
  int executed = 0;
  {
    TNCLAction action(nullptr);
    action.OnExecute = [&](TObject*) { ++executed; };
    button.SetAction(&action);
    action.SetCaption(u"Ulož\U0001F4BE");
    action.SetHint(u"Uložiť záznam");
    EXPECT_EQ(button.Caption(), u"Ulož\U0001F4BE");
    EXPECT_EQ(button.Hint(), u"Uložiť záznam");
    action.SetEnabled(false);
    TUserInput::Click(button, 10, 10);
    EXPECT_EQ(executed, 0);
    action.SetEnabled(true);
    button.SetFocus();
    ASSERT_TRUE(button.Focused());
    TUserInput::PressKey(VK_SPACE);
    EXPECT_EQ(executed, 1);
  }
  EXPECT_EQ(button.Action(), nullptr);
  TUserInput::Click(button, 10, 10);
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(button.Caption(), u"Ulož\U0001F4BE");
}

// A button of each class on a panel; the focused one is the second.
TSurface PanelWithButton(bool ANx) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 45);
  form.Show();
  TNxPanel panel(&form);
  panel.SetParent(&form);
  panel.SetAlign(TAlign::alClient);
  std::unique_ptr<TNCLButton> button(ANx ? new TNxButton(&form) : new TNCLButton(&form));
  button->SetParent(&panel);
  button->SetCaption(u"&Zavrieť");
  button->SetDefault(true);
  button->SetBounds(10, 10, 90, 25);
  return RenderToSurface(form);
}

TEST_F(NxButtonTest, UnderAStyleTheButtonHookPaintsItLikeTheFrameworkButton) {
  const auto* hooks = nx_widgets::TCustomStyleEngine::RegisteredHooks(&typeid(TNxButton));
  ASSERT_NE(hooks, nullptr);
  ASSERT_EQ(hooks->size(), 1u);
  EXPECT_EQ(*hooks->front().Class, typeid(TNCLButtonStyleHook));
  TKitStyleScope kit;
  const TSurface nx = PanelWithButton(true);
  EXPECT_TRUE(nx == PanelWithButton(false));
  EXPECT_TRUE(MatchesGolden(nx, "nx_button_kit"));
}

}  // namespace nx_button_test
}  // namespace nvcl_test

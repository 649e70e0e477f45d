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

// A button of each class in one state: disabled, under the mouse, pressed, a plain action's
// button.
TSurface ButtonInState(bool ANx, int AState) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 120, 45);
  form.Show();
  std::unique_ptr<TNCLButton> button(ANx ? new TNxButton(&form) : new TNCLButton(&form));
  button->SetParent(&form);
  button->SetCaption(u"&Uložiť");
  button->SetBounds(10, 10, 90, 25);
  switch (AState) {
    case 0: button->SetEnabled(false); break;
    case 1: TUserInput::MouseMove(*button, 20, 10); break;
    case 2: TUserInput::MouseMove(*button, 20, 10); TUserInput::MouseDown(*button, 20, 10); break;
    default: break;
  }
  TSurface picture = RenderToSurface(form);
  if (AState == 2) TUserInput::MouseUp(*button, 20, 10);
  return picture;
}

// Every state looks the same in both classes under a style; a panel of the application is
// the framework panel's picture; any action, the platform's own too, is followed through the
// library's link.
TEST_F(NxButtonTest, EveryStateLooksAsTheFrameworkButtonsAndAnyActionTakesTheLibraryLink) {
  {
    TKitStyleScope kit;
    for (int state = 0; state < 4; ++state) EXPECT_TRUE(ButtonInState(true, state) == ButtonInState(false, state)) << state;
  }
  for (int state = 0; state < 4; ++state) EXPECT_TRUE(ButtonInState(true, state) == ButtonInState(false, state)) << state;

  const auto panelPicture = [](bool ANx, TNCLCustPanel::TNCLPanelColor AColor) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 120, 60);
    form.Show();
    std::unique_ptr<TNCLPanel> panel(ANx ? new TNxPanel(&form) : new TNCLPanel(&form));
    panel->SetParent(&form);
    panel->SetBounds(5, 5, 100, 40);
    panel->SetPanelColor(AColor);
    panel->SetCaption(u"Platby");
    return RenderToSurface(form);
  };
  for (auto color : {TNCLCustPanel::TNCLPanelColor::pcDefault, TNCLCustPanel::TNCLPanelColor::pcWizardWhite,
                     TNCLCustPanel::TNCLPanelColor::pcTabSheetGray})
    EXPECT_TRUE(panelPicture(true, color) == panelPicture(false, color));

  TButtonOnForm shown;
  nx_widgets::TCustomAction plain(nullptr);
  plain.SetCaption(u"Zavrieť");
  int executed = 0;
  plain.OnExecute = [&](TObject*) { ++executed; };
  shown.Button.SetAction(&plain);
  EXPECT_NE(dynamic_cast<TNCLActionLink*>(shown.Button.ActionLink()), nullptr);
  EXPECT_EQ(shown.Button.Caption(), u"Zavrieť");
  TUserInput::Click(shown.Button, 10, 10);
  EXPECT_EQ(executed, 1);
  shown.Button.SetAction(nullptr);
}

}  // namespace nx_button_test
}  // namespace nvcl_test

// A pop-up menu on the screen (checked, radio, disabled, separator and sub-menu items): each
// pop-up is an override-redirect window that leaves the keyboard with the form, the keys the user types through the server reach the menu session,
// and what the server shows of a pop-up equals its headless picture, its sub-menu included.
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

#include "platform/widgets/menus/MenuSession.h"
#include "tests/platform/widgets/MenuSessionTestSupport.h"

namespace screen_test {
namespace {

using ScreenMenuTest = ScreenTest;

TEST_F(ScreenMenuTest, APopupMenuShowsAsItsHeadlessPictureAndTakesTheKeys) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TForm form(nullptr);
  form.SetText(u"Formulár s ponukou");
  form.SetBounds(100, 100, 360, 240);
  auto* edit = new TWinControl(&form);
  edit->SetBounds(10, 10, 200, 24);
  edit->SetTabStop(true);
  edit->SetParent(&form);
  form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->InputFocus() == XWindow(form); }));

  TPopupMenu menu(nullptr);
  std::vector<String> clicked;
  auto add = [&](TMenuItem* AParent, const String& ACaption) {
    return menu_test::AddLoggedItem(&menu, AParent, ACaption, clicked);
  };
  add(menu.Items(), u"&Otvoriť")->SetShortCut(ShortCut('O', ssCtrl));
  add(menu.Items(), u"Zaškrtnutá")->SetChecked(true);
  TMenuItem* radio = add(menu.Items(), u"Prepínač");
  radio->SetRadioItem(true);
  radio->SetChecked(true);
  add(menu.Items(), u"-");
  add(menu.Items(), u"Vypnutá")->SetEnabled(false);
  TMenuItem* more = add(menu.Items(), u"Ďalšie");
  add(more, u"Prvá");
  add(more, u"Druhá");

  TMenuPopup popup(nullptr);
  popup.SetMenuItem(menu.Items());
  bool checked = false;
  // What the user sees and does while the menu is open.
  auto inspect = [&](TMenuSession& ASession) {
    TMenuPopup& root = *ASession.Root();
    const uint32_t window = XWindow(root);
    ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(window); }));
    EXPECT_TRUE(fX->OverrideRedirect(window));
    EXPECT_EQ(fX->InputFocus(), XWindow(form)) << "the menu took the keyboard";
    Settle();
    EXPECT_TRUE(ScreenShows(window, RenderToSurface(root), "popup_menu"));

    // Down five times (the separator is skipped) and Right: the sub-menu opens.
    XDoTool({"key", "--window", XId(form), "Down", "Down", "Down", "Down", "Down", "Right"});
    ASSERT_TRUE(PumpUntil([&] { return root.SubMenu() && root.SubMenu()->Selected(); }));
    TMenuPopup& sub = *root.SubMenu();
    const uint32_t subWindow = XWindow(sub);
    ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(subWindow); }));
    EXPECT_TRUE(fX->OverrideRedirect(subWindow));
    Settle();
    EXPECT_TRUE(ScreenShows(window, RenderToSurface(root), "popup_menu_opened"));
    EXPECT_TRUE(ScreenShows(subWindow, RenderToSurface(sub), "popup_menu_sub"));
    XDoTool({"key", "--window", XId(form), "Down", "Return"});
  };
  SetMenuSessionHook([&](TMenuSession& ASession) {
    if (checked) return false;
    checked = true;
    inspect(ASession);
    if (::testing::Test::HasFatalFailure()) ASession.End(nullptr);
    return true;
  });
  // The pop-up belongs to no control: the program opens it; the X server's keys drive it.
  popup.Popup(150, 150);
  SetMenuSessionHook(nullptr);
  EXPECT_TRUE(checked);
  PumpUntil([&] { return !clicked.empty(); });
  EXPECT_EQ(clicked, std::vector<String>{u"Druhá"});
  EXPECT_EQ(fX->InputFocus(), XWindow(form));
}

}  // namespace
}  // namespace screen_test

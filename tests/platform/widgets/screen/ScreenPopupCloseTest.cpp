// Pop-ups close when the user clicks elsewhere, on a real X server through xdotool: the
// data-aware edit's drop-down stays open for a press inside it and closes, without accepting,
// on a click on the edit itself or anywhere else on the form; a pop-up menu closes on a
// click on the form outside it, and nothing is chosen.
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "platform/widgets/menus/MenuSession.h"
#include "tests/platform/widgets/MenuSessionTestSupport.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

namespace screen_test {
namespace {

class TClosePopup : public nx_nvcl::TNCLPopupWindow {
 public:
  explicit TClosePopup(TComponent* AOwner) : TNCLPopupWindow(AOwner) { SetBounds(0, 0, 120, 60); }
  TIntfPtr<IInterface> GetValue() override { return nullptr; }
  void SetValue(const TIntfPtr<IInterface>&) override {}
};

class TCloseEdit : public nx_nvcl::TNxEdit {
 public:
  using TNxEdit::TNxEdit;
  std::vector<std::string> Log;
  nx_nvcl::TNCLPopupWindow* CreatePopupWindow() override { return new TClosePopup(this); }
  void BeforeCloseUp() override { Log.push_back("close"); }
  bool CanApplyPopupValue() override { return true; }
  void ApplyPopupValue() override { Log.push_back("accept"); }
};

using ScreenPopupCloseTest = ScreenTest;

TEST_F(ScreenPopupCloseTest, AClickElsewhereClosesTheEditsDropDown) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TForm form(nullptr);
  form.SetBounds(80, 80, 300, 160);
  form.SetColor(nx_graphics::clWhite);
  TCloseEdit edit(&form);
  edit.SetParent(&form);
  edit.SetBounds(10, 10, 150, 22);
  edit.SetText(u"Platba");
  form.SetActiveControl(&edit);
  form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(form)) && fX->InputFocus() == XWindow(form); }))
      << "the form did not get the keyboard focus";
  auto dropDown = [&] {
    edit.Log.clear();
    edit.DropDownPopup(false);
    ASSERT_TRUE(edit.GetPopupVisible());
    ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(*edit.GetPopupWindow())); }));
  };
  auto clickOn = [&](TWinControl& AWindow, int AX, int AY, const char* AButton) {
    XDoTool({"mousemove", "--window", XId(AWindow), std::to_string(AX), std::to_string(AY), "click", AButton});
  };

  // A right click inside the pop-up leaves it open.
  dropDown();
  clickOn(*edit.GetPopupWindow(), 20, 20, "3");
  Settle();
  EXPECT_TRUE(edit.GetPopupVisible());
  EXPECT_TRUE(edit.Log.empty());
  // A click on the form beside the edit, and one on the edit itself, close it unaccepted.
  const struct {
    const char* Name;
    TWinControl* Window;
    int X, Y;
  } clicks[] = {{"the form", &form, 250, 120}, {"the edit", &form, 60, 20}};
  for (const auto& c : clicks) {
    dropDown();
    clickOn(*c.Window, c.X, c.Y, "1");
    EXPECT_TRUE(PumpUntil([&] { return !edit.GetPopupVisible(); })) << "a click on " << c.Name;
    EXPECT_EQ(edit.Log, std::vector<std::string>{"close"}) << c.Name;
    EXPECT_TRUE(fX->Viewable(XWindow(*edit.GetPopupWindow())) == false) << c.Name;
  }
  EXPECT_TRUE(edit.Focused());
  EXPECT_TRUE(ScreenShowsRendering(form, "edit-dropdown-closed"));
}

TEST_F(ScreenPopupCloseTest, AClickOnTheFormOutsideAPopupMenuClosesIt) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TForm form(nullptr);
  form.SetText(u"Formulár s ponukou");
  form.SetBounds(100, 100, 360, 240);
  form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(form)) && fX->InputFocus() == XWindow(form); }));
  TPopupMenu menu(nullptr);
  std::vector<String> clicked;
  menu_test::AddLoggedItem(&menu, menu.Items(), u"&Otvoriť", clicked);
  menu_test::AddLoggedItem(&menu, menu.Items(), u"&Zavrieť", clicked);
  TMenuPopup popup(nullptr);
  popup.SetMenuItem(menu.Items());
  bool shown = false, ended = false;
  SetMenuSessionHook([&](TMenuSession& ASession) {
    if (shown) return false;
    shown = true;
    const uint32_t window = XWindow(*ASession.Root());
    EXPECT_TRUE(PumpUntil([&] { return fX->Viewable(window); }));
    XDoTool({"mousemove", "--window", XId(form), "300", "200", "click", "1"});
    ended = PumpUntil([&] { return ASession.Ended(); });
    if (!ended) ASession.End(nullptr);
    return true;
  });
  // The pop-up belongs to no control: the program opens it; the X server's click closes it.
  popup.Popup(150, 150);
  SetMenuSessionHook(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ended) << "the menu stayed open";
  EXPECT_TRUE(clicked.empty());
}

}  // namespace
}  // namespace screen_test

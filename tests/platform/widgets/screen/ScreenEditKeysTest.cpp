// Enter, Esc and Ctrl+Enter in the data-aware edit on a real X server: typed through the
// server by xdotool, with and without the edit's pop-up open, the same dialog keys reach
// the form and the pop-up closes the same way as on the headless application; the
// screenshot of the form equals its headless rendering.
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

namespace screen_test {
namespace {

class TKeyForm : public TForm {
 public:
  using TForm::TForm;
  std::vector<WPARAM> DialogKeys;
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == CM_DIALOGKEY) DialogKeys.push_back(AMessage.WParam);
    TForm::WndProc(AMessage);
  }
};

class TTestPopup : public nx_nvcl::TNCLPopupWindow {
 public:
  explicit TTestPopup(TComponent* AOwner) : TNCLPopupWindow(AOwner) { SetBounds(0, 0, 80, 40); }
  TIntfPtr<IInterface> GetValue() override { return nullptr; }
  void SetValue(const TIntfPtr<IInterface>&) override {}
};

class TPopupEdit : public nx_nvcl::TNxEdit {
 public:
  using TNxEdit::TNxEdit;
  std::vector<std::string> Log;
  nx_nvcl::TNCLPopupWindow* CreatePopupWindow() override { return new TTestPopup(this); }
  void BeforeCloseUp() override { Log.push_back("close"); }
  bool CanApplyPopupValue() override { return true; }
  void ApplyPopupValue() override {
    Log.push_back("accept");
    SetText(u"picked");
  }
};

struct TKeyCase {
  const char* XKey;
  bool Popup;
  std::vector<WPARAM> Posted;
  std::vector<std::string> Log;
};

const TKeyCase kCases[] = {
    {"Return", false, {13}, {}},          {"Escape", false, {27}, {}},
    {"ctrl+Return", false, {}, {}},       {"Return", true, {}, {"close", "accept"}},
    {"Escape", true, {}, {"close"}},      {"ctrl+Return", true, {}, {"close", "accept"}},
};

using ScreenEditKeysTest = ScreenTest;

TEST_F(ScreenEditKeysTest, EnterEscAndCtrlEnterAsOnTheHeadlessEdit) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TKeyForm form(nullptr);
  form.SetBounds(40, 40, 200, 60);
  form.SetColor(nx_graphics::clWhite);
  TPopupEdit edit(&form);
  edit.SetParent(&form);
  edit.SetBounds(10, 10, 150, 22);
  form.SetActiveControl(&edit);
  form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(form)) && fX->InputFocus() == XWindow(form); }))
      << "the form did not get the keyboard focus";
  for (const TKeyCase& c : kCases) {
    edit.SetText(u"typed");
    edit.Log.clear();
    form.DialogKeys.clear();
    if (c.Popup) {
      edit.DropDownPopup(true);
      ASSERT_TRUE(edit.GetPopupVisible());
    }
    XDoTool({"key", "--delay", "20", c.XKey});
    PumpUntil([&] { return !edit.GetPopupVisible() && form.DialogKeys.size() >= c.Posted.size(); });
    fApp->ProcessMessages();
    EXPECT_EQ(form.DialogKeys, c.Posted) << c.XKey << (c.Popup ? " with pop-up" : "");
    EXPECT_EQ(edit.Log, c.Log) << c.XKey << (c.Popup ? " with pop-up" : "");
    EXPECT_FALSE(edit.GetPopupVisible());
  }
  // The screen shows what the headless rendering draws.
  edit.SetText(u"Platba");
  edit.SelectAll();
  EXPECT_TRUE(ScreenShowsRendering(form, "edit-keys"));
}

}  // namespace
}  // namespace screen_test

// The window services as the forms stand: the active window is looked for from the active
// form downwards in the order of the forms, a hidden form is passed over, and a system box
// asked for without a parent belongs to the active form, also when that form stands on the
// second monitor.
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/base/ZUDMessageBox.h"

#include "nx/nvcl/base/uNxIntfControl.h"
#include "tests/nx/nvcl/LinesLogTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nvcl_test {
namespace cfx_show_windows_test {

using namespace nx_widgets;

class ShowWindowsOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IntfCast<INxApplicationContextInternals>(RootAppContext())
        ->RegisterExtension(INxInteractiveACe::IID,
                            TIntfPtr<IInterface>(static_cast<INxInteractiveACe*>(NxCreate<TNxInteractiveACe>())));
    static_cast<THeadlessBackend&>(fApp.Backend()).OnMessageBox = [this](const TMessageBoxParams& AParams) {
      fBoxes.push_back(AParams);
      return AParams.Buttons.at(0).Id;
    };
  }
  void TearDown() override {
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxInteractiveACe::IID, true);
  }
  // Shows the forms in the order given (the last one in front, the active one).
  static void ShowInOrder(std::initializer_list<std::pair<TForm*, TRect>> AForms) {
    for (const auto& [form, bounds] : AForms) {
      form->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
      form->ShowForm();
    }
  }
  TApplication fApp{std::make_unique<TTwoMonitorsBackend>()};
  std::vector<TMessageBoxParams> fBoxes;
};

TEST_F(ShowWindowsOrderTest, TheActiveWindowIsTheActiveFormWhileItIsShownElseNone) {
  TForm back(nullptr), middle(nullptr), front(nullptr);
  ShowInOrder({{&back, TRect{0, 0, 200, 100}}, {&middle, TRect{250, 0, 450, 100}}, {&front, TRect{500, 0, 700, 100}}});
  ASSERT_EQ(CFxShowWindows::ActiveForm(), &front);
  EXPECT_EQ(CFxShowWindows::ActiveFormHandle(), front.Handle());
  EXPECT_EQ(CFxShowWindows::ActiveWindowHandle(), front.Handle());
  // The window layer activates no other form when the active one goes: there is no active
  // window then, and no window is found from it.
  front.Hide();
  ASSERT_EQ(fApp.ActiveForm(), nullptr);
  EXPECT_EQ(CFxShowWindows::ActiveWindowHandle(), 0u);
  EXPECT_EQ(CFxShowWindows::ActiveFormHandle(), 0u);
  EXPECT_EQ(CFxShowWindows::ActiveForm(), nullptr);
  // An earlier form brought to the front is the active window again.
  back.ShowForm();
  EXPECT_EQ(CFxShowWindows::ActiveWindowHandle(), back.Handle());
  EXPECT_EQ(CFxShowWindows::ActiveForm(), &back);
}

TEST_F(ShowWindowsOrderTest, ABoxWithoutAParentBelongsToTheActiveFormOnTheSecondMonitor) {
  TForm first(nullptr), second(nullptr);
  ShowInOrder({{&first, TRect{100, 100, 400, 300}}, {&second, TRect{2000, 100, 2300, 300}}});
  ASSERT_EQ(fApp.MonitorFromRect(second.BoundsRect()).Primary, false);
  EXPECT_EQ(ZUDMessageBox::Show(u"C", u"Na druhom monitore", mdInformation, mdbOk, 0,
                                0, false, nullptr),
            IDOK);
  // A parent on the first monitor keeps its own box there.
  ZUDMessageBox::Show(u"C", u"Na prvom", mdInformation, mdbOk, 0, 0, false, &first);
  ASSERT_EQ(fBoxes.size(), 2u);
  EXPECT_EQ(fBoxes[0].Owner, second.Handle());
  EXPECT_FALSE(fBoxes[0].TopMost);
  EXPECT_EQ(fBoxes[1].Owner, first.Handle());
  // The forms stand where they stood.
  EXPECT_EQ(second.BoundsRect(), (TRect{2000, 100, 2300, 300}));
  EXPECT_EQ(first.BoundsRect(), (TRect{100, 100, 400, 300}));
  EXPECT_EQ(fApp.ActiveForm(), &second);
}

// The system log follows the owner-aware box: its entry, the active form looked for (by the
// active window, the application having no event of its own for it), the active window and
// the owner, then its exit.
TEST_F(ShowWindowsOrderTest, TheSystemLogFollowsTheBoxAndTheActiveFormSearch) {
  TForm main(nullptr), other(nullptr);
  ShowInOrder({{&other, TRect{300, 0, 500, 100}}, {&main, TRect{0, 0, 200, 100}}});
  const auto active = static_cast<Int64>(main.Handle());
  const auto owner = static_cast<Int64>(other.Handle());
  TModuleLogInMemory log(u"SysLog");
  ASSERT_TRUE(log.Exists());
  ZUDMessageBox::Show(u"C", u"T", mdInformation, mdbOk, 0, 0, false, &other);
  const String text = log.Text();
  size_t at = 0;
  for (const String& piece :
       {String(u"CFxShowWindows.MessageBox"), String(u"CFxShowWindows.ActiveFormHandle"),
        u"CFxShowWindows.ActiveFormHandle - GetActiveWindow - " + IntToStr(active), String(u"CFxShowWindows.ActiveFormHandle"),
        u"ShowWindows.MessageBox: ActiveWindow - " + IntToStr(active),
        u"ShowWindows.MessageBox: TaskActiveWindow - " + IntToStr(owner), String(u"CFxShowWindows.MessageBox")}) {
    at = text.find(piece, at);
    ASSERT_NE(at, String::npos) << StringToUtf8(piece) << " in " << StringToUtf8(text);
    at += piece.size();
  }
}

// A form that says whether it is shown top-most and without a pop-up parent.
class TKindForm : public TNxIntfControl<TForm, INxShowTopMostForm, INxShowWithoutPopupForm> {
 public:
  TKindForm(bool ATopMost, bool AWithoutPopup) : TNxIntfControl(nullptr), fTopMost(ATopMost), fWithoutPopup(AWithoutPopup) {}
  bool GetTopMostForm() override { return fTopMost; }
  void SetTopMostForm(bool AValue) override { fTopMost = AValue; }
  bool GetWithoutPopupForm() override { return fWithoutPopup; }
  void SetWithoutPopupForm(bool AValue) override { fWithoutPopup = AValue; }

 private:
  bool fTopMost, fWithoutPopup;
};

// The rules at their edges, one case per rule the tests above do not reach: the creation
// parameters each rule gives (from parameters that carry an owner and every kind the rules
// touch, only the bits a rule names change), the window text, the hooks without wait
// windows, hostile owners and types, the system box's flags as the box shows them, and
// only a real parent named in the modal windows' log.
TEST_F(ShowWindowsOrderTest, RulesAtTheirEdges) {
  const auto params = [] {
    TWindowParams p;
    p.Owner = 42;
    p.ToolWindow = true;
    p.NoTaskBarButton = true;
    return p;
  };
  TKindForm neither(false, false), both(true, true);
  TForm plain(nullptr);
  for (TForm* form : {static_cast<TForm*>(&neither), &plain}) {
    TWindowParams p = params();
    CFxShowWindows::CreateModalFormTopMostForm(form, p);
    CFxShowWindows::CreateModalFormParamsWithoutPopupForm(form, p);
    CFxShowWindows::CreateModalFormParams(form, p);
    EXPECT_EQ(p.Owner, 42u);
    EXPECT_FALSE(p.TopMost);
  }
  TWindowParams top = params();
  CFxShowWindows::CreateModalFormTopMostForm(&both, top);
  EXPECT_EQ(top.Owner, 0u);
  EXPECT_TRUE(top.TopMost);
  TWindowParams free = params();
  CFxShowWindows::CreateModalFormParamsWithoutPopupForm(&both, free);
  EXPECT_EQ(free.Owner, 0u);
  EXPECT_FALSE(free.TopMost);
  for (auto create : {&CFxShowWindows::CreatePopupFormParams, &CFxShowWindows::CreateRuntimePopupFormParams}) {
    TWindowParams popup = params();
    create(&plain, popup);
    EXPECT_EQ(popup.Owner, 0u);
    EXPECT_FALSE(popup.ToolWindow);
    EXPECT_FALSE(popup.NoTaskBarButton);
    EXPECT_FALSE(popup.NoActivate);
  }
  TWindowParams testing;
  CFxShowWindows::CreateTestingPopupFormParams(&plain, testing);
  EXPECT_TRUE(testing.NoTaskBarButton);
  EXPECT_TRUE(testing.NoActivate);

  plain.SetBounds(0, 0, 100, 50);
  plain.ShowForm();
  CFxShowWindows::SetWindowText(plain.Handle(), u"Výpis účtu");
  EXPECT_EQ(plain.Text(), u"Výpis účtu");
  CFxShowWindows::SetWindowText(0, u"nikomu");  // no window: nothing happens
  // The hooks without wait windows of the thread do nothing.
  const auto before = CFxShowWindows::SetThreadWaitWinPause(nullptr);
  CFxShowWindows::MessageBoxHandler(0, true);
  CFxShowWindows::ModalDialogHandler(0, false);
  CFxShowWindows::SetThreadWaitWinPause(before);
  // A box over a window that does not exist, and types outside the enumeration.
  (void)CFxShowWindows::MessageBox(u"T", u"C", 0, 0x7FFFFFF0);
  (void)ZUDMessageBox::Show(u"C", u"T", static_cast<TNxMsgDlgType>(99), static_cast<TNxMsgDlgButtons>(99), 0, 0,
                            false, nullptr);

  // The system box's flags as the box shows them: the buttons with their answers in order,
  // the default button by its flag, the icon.
  using namespace MessageBoxFlags;
  struct TCase {
    int Flags;
    std::vector<int> Ids;
    int Default;
    TMessageBoxIcon Icon;
  } cases[] = {
      {MB_OK, {IDOK}, 0, TMessageBoxIcon::mbiNone},
      {MB_OKCANCEL | MB_ICONSTOP, {IDOK, IDCANCEL}, 0, TMessageBoxIcon::mbiStop},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONEXCLAMATION, {IDABORT, IDRETRY, IDIGNORE}, 2,
       TMessageBoxIcon::mbiExclamation},
      {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, 1, TMessageBoxIcon::mbiQuestion},
      {MB_YESNO | MB_ICONINFORMATION, {IDYES, IDNO}, 0, TMessageBoxIcon::mbiInformation},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, {IDRETRY, IDCANCEL}, 1, TMessageBoxIcon::mbiNone},
      {MB_OKCANCEL | MB_HELP | MB_DEFBUTTON3, {IDOK, IDCANCEL, IDHELP}, 2, TMessageBoxIcon::mbiNone},
  };
  TForm form(nullptr);
  ShowInOrder({{&form, TRect{0, 0, 200, 100}}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Flags);
    fBoxes.clear();
    EXPECT_EQ(CFxShowWindows::MessageBox(u"Text", u"Titul", c.Flags, 0), c.Ids.front());
    ASSERT_EQ(fBoxes.size(), 1u);
    std::vector<int> ids;
    for (const TMessageBoxButton& b : fBoxes[0].Buttons) ids.push_back(b.Id);
    EXPECT_EQ(ids, c.Ids);
    EXPECT_EQ(fBoxes[0].DefaultButton, c.Default);
    EXPECT_EQ(fBoxes[0].Icon, c.Icon);
    EXPECT_EQ(fBoxes[0].Caption, u"Titul");
    EXPECT_EQ(fBoxes[0].Text, u"Text");
    EXPECT_EQ(fBoxes[0].Owner, form.Handle());
  }

  // Only a real parent names its class in the modal windows' log.
  TModuleLogInMemory log(u"ModalWindows");
  ASSERT_TRUE(log.Exists());
  ZUDMessageBox::Show(u"Tarvo", u"Bez rodiča", mdInformation, mdbOk, 0, 0, false, nullptr);
  ZUDMessageBox::Show(u"Tarvo", u"Navrchu", mdInformation, mdbOk, 0, 0, false, ShowTopMostFormSentinel());
  ZUDMessageBox::Show(u"Tarvo", u"Bez popup", mdInformation, mdbOk, 0, 0, false, ShowWithoutPopupFormSentinel());
  EXPECT_EQ(log.Text().find(u"ParentFormClass"), String::npos) << StringToUtf8(log.Text());
  EXPECT_NE(log.Text().find(u"Text: Bez popup"), String::npos);
}

}  // namespace cfx_show_windows_test
}  // namespace nvcl_test

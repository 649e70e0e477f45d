// The window services as the forms stand: the active window is looked for from the active
// form downwards in the order of the forms, a hidden form is passed over, and a system box
// asked for without a parent belongs to the active form, also when that form stands on the
// second monitor.
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/base/ZUDMessageBox.h"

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

}  // namespace cfx_show_windows_test
}  // namespace nvcl_test

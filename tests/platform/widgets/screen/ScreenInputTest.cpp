// Input through the real X server: what xdotool types, presses, clicks and rolls over a
// form reaches the layer as the same messages, in the same order and with the same client
// coordinates, as TUserInput gives for the same actions on a headless application.
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

#include <sstream>

namespace screen_test {
namespace {

struct TSeen {
  std::string Who;
  Cardinal Msg;
  WPARAM WParam;
  LPARAM LParam;
  friend bool operator==(const TSeen&, const TSeen&) = default;
  friend void PrintTo(const TSeen& ASeen, std::ostream* AOut) {
    *AOut << ASeen.Who << " $" << std::hex << ASeen.Msg << std::dec;
  }
};

std::string Describe(const std::vector<TSeen>& AList) {
  std::ostringstream s;
  for (const TSeen& e : AList)
    s << "  " << e.Who << " $" << std::hex << e.Msg << " w=$" << e.WParam << " l=$" << e.LParam << std::dec << "\n";
  return s.str();
}

// A windowed control that keeps the key, character and mouse-button messages it receives.
class TRecorder : public TWinControl {
 public:
  TRecorder(TComponent* AOwner, const char* AName, std::vector<TSeen>& ALog) : TWinControl(AOwner), fName(AName), fLog(ALog) {}
  void WndProc(TMessage& AMessage) override {
    const Cardinal m = AMessage.Msg;
    if ((m >= WM_KEYDOWN && m <= WM_CHAR) || (m > WM_MOUSEMOVE && m <= WM_MOUSELAST))
      fLog.push_back(TSeen{fName, m, AMessage.WParam, AMessage.LParam});
    TWinControl::WndProc(AMessage);
  }

 private:
  std::string fName;
  std::vector<TSeen>& fLog;
};

// The form of the test: two edits in the tab order and a pad for the mouse.
struct TInputForm {
  explicit TInputForm(std::vector<TSeen>& ALog) : Form(nullptr) {
    Form.SetText(u"Vstup");
    Form.SetBounds(100, 100, 300, 200);
    A = new TRecorder(&Form, "A", ALog);
    A->SetBounds(10, 10, 120, 30);
    A->SetTabStop(true);
    A->SetParent(&Form);
    B = new TRecorder(&Form, "B", ALog);
    B->SetBounds(10, 50, 120, 30);
    B->SetTabStop(true);
    B->SetParent(&Form);
    Pad = new TRecorder(&Form, "Pad", ALog);
    Pad->SetBounds(150, 10, 140, 180);
    Pad->SetParent(&Form);
    Form.SetActiveControl(A);
    Form.ShowForm();
  }
  TForm Form;
  TRecorder* A;
  TRecorder* B;
  TRecorder* Pad;
};

using ScreenInputTest = ScreenTest;

TEST_F(ScreenInputTest, XdotoolGivesTheMessagesOfTUserInput) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";

  // What TUserInput gives, on a headless application of its own.
  std::vector<TSeen> expected;
  {
    TApplication headless;
    TInputForm f(expected);
    // xdotool lets a modifier go before the key it held (as fast typing does).
    auto chord = [](Word AModifier, Word AKey, const char16_t* AText) {
      TUserInput::KeyDown(AModifier);
      TUserInput::KeyDown(AKey);
      if (AText) TUserInput::TypeText(AText);
      TUserInput::KeyUp(AModifier);
      TUserInput::KeyUp(AKey);
    };
    chord(VK_SHIFT, 'A', u"A");
    TUserInput::KeyDown('B');
    TUserInput::TypeText(u"b");
    TUserInput::KeyUp('B');
    TUserInput::PressKey(VK_TAB);
    chord(VK_SHIFT, VK_TAB, nullptr);
    TUserInput::PressKey(VK_RETURN);
    TUserInput::PressKey(VK_ESCAPE);
    chord(VK_MENU, VK_DOWN, nullptr);
    // A letter with the left Alt is an accelerator, never a typed character.
    chord(VK_MENU, 'P', nullptr);
    TUserInput::Click(*f.Pad, 20, 20);
    TUserInput::Click(*f.Pad, 60, 90);
    TUserInput::Click(*f.Pad, 60, 90);
    TUserInput::MouseWheel(*f.Pad, 60, 90, 120);
    TUserInput::MouseWheel(*f.Pad, 60, 90, -120);
    EXPECT_EQ(f.A->Focused(), true);
  }
  ASSERT_FALSE(expected.empty());

  std::vector<TSeen> seen;
  TInputForm f(seen);
  const std::string window = XId(f.Form);
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(f.Form)) && fX->InputFocus() == XWindow(f.Form); }))
      << "the form did not get the keyboard focus";
  XDoTool({"type", "--delay", "20", "Ab"});
  XDoTool({"key", "--delay", "20", "Tab", "shift+Tab", "Return", "Escape", "alt+Down", "alt+p"});
  XDoTool({"mousemove", "--window", window, "170", "30", "click", "1"});
  XDoTool({"mousemove", "--window", window, "210", "100", "click", "--repeat", "2", "--delay", "60", "1"});
  XDoTool({"click", "4", "click", "5"});
  PumpUntil([&] { return seen.size() >= expected.size(); });
  EXPECT_TRUE(seen == expected) << "on the screen:\n" << Describe(seen) << "with TUserInput:\n" << Describe(expected);
  EXPECT_TRUE(f.A->Focused());
}

}  // namespace
}  // namespace screen_test

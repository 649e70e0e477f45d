// Window kinds, the clipboard and the screen model on a real X server: a window's title reads
// the same through WM_NAME as through _NET_WM_NAME (tools and window managers find the
// window by it); a modal form is
// transient for its owner, which gets no input while it runs; a pop-up that never takes
// activation leaves the keyboard with the edit; the clipboard carries Slovak text both ways
// with another program; the screen's DPI and work area reach the layer.
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

#include "platform/widgets/kernel/Clipboard.h"
#include "tests/support/EnvGuard.h"

namespace screen_test {
namespace {

// A panel that counts what reaches it.
class TCounter : public TWinControl {
 public:
  using TWinControl::TWinControl;
  int Presses = 0;
  std::vector<Cardinal> Keys;
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == WM_LBUTTONDOWN) ++Presses;
    if (AMessage.Msg == WM_KEYDOWN || AMessage.Msg == WM_CHAR) Keys.push_back(AMessage.Msg);
    TWinControl::WndProc(AMessage);
  }
};

class TNoActivatePopup : public TWinControl {
 public:
  using TWinControl::TWinControl;
  int Presses = 0;

 protected:
  void CreateParams(TWindowParams& AParams) override { AParams.NoActivate = true; }
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == WM_LBUTTONDOWN) ++Presses;
    TWinControl::WndProc(AMessage);
  }
};

using ScreenWindowsTest = ScreenTest;

// WM_NAME carries the title as X encodes text: STRING (Latin-1) while every character is
// Latin-1, COMPOUND_TEXT beyond it; xdotool, which searches WM_NAME only, finds the window by
// its exact title, as it is made and after a change of the title.
TEST_F(ScreenWindowsTest, TheTitleReadsTheSameThroughWMName) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  struct TCase {
    String Title;
    const char* Type;
    std::string Latin1;  // WM_NAME's bytes when STRING
  } const cases[] = {
      {u"Upozornenie", "STRING", "Upozornenie"},
      {u"Dialóg", "STRING", "Dial\xF3g"},
      {u"Vybrať priečinok", "COMPOUND_TEXT", ""},
      {u"Tarvo Banka - nastavenie parametrov", "STRING", "Tarvo Banka - nastavenie parametrov"},
  };
  TForm form(nullptr);
  form.SetText(u"Okno s názvom ľščťž");
  form.SetBounds(80, 80, 240, 100);
  form.ShowForm();
  const uint32_t window = XWindow(form);
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(window); }));
  auto found = [&](const String& ATitle) {
    std::string out;
    nx_test::RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + StringToUtf8(ATitle) + "$"}, 10000, &out);
    return out == std::to_string(window) + "\n";
  };
  EXPECT_TRUE(found(u"Okno s názvom ľščťž")) << "the title the window was made with";
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Title));
    form.SetText(c.Title);
    fApp->ProcessMessages();
    std::string type, netType;
    const std::string bytes = fX->TextProperty(window, "WM_NAME", type);
    EXPECT_EQ(type, c.Type);
    if (!c.Latin1.empty()) {
      EXPECT_EQ(bytes, c.Latin1);
    }
    EXPECT_EQ(fX->TextProperty(window, "_NET_WM_NAME", netType), StringToUtf8(c.Title));
    EXPECT_EQ(netType, "UTF8_STRING");
    EXPECT_TRUE(found(c.Title));
  }
}

TEST_F(ScreenWindowsTest, AModalFormIsTransientForItsOwnerWhichGetsNoInput) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TForm owner(nullptr);
  owner.SetText(u"Vlastník");
  owner.SetBounds(60, 60, 300, 200);
  auto* ownerPanel = new TCounter(&owner);
  ownerPanel->SetBounds(0, 0, 300, 200);
  ownerPanel->SetParent(&owner);
  owner.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(XWindow(owner)); }));

  TForm dialog(nullptr);
  dialog.SetText(u"Dialóg");
  dialog.SetBounds(420, 60, 200, 120);
  auto* ok = new TCounter(&dialog);
  ok->SetBounds(20, 20, 160, 80);
  ok->SetParent(&dialog);
  ok->OnClick = [&](TObject*) { dialog.SetModalResult(mrOk); };
  // A watchdog: the loop ends after ten seconds of the screen's clock whatever happens.
  TTimer watchdog(&dialog);
  watchdog.SetInterval(10000);
  watchdog.SetOnTimer([&](TObject*) { dialog.SetModalResult(mrAbort); });
  uint32_t transientFor = 0;
  std::unique_ptr<nx_test::TChildProcess> user;
  dialog.OnShow = [&](TObject*) {
    transientFor = fX->TransientFor(XWindow(dialog));
    // The user clicks the owner first, then the dialog's button.
    user = std::make_unique<nx_test::TChildProcess>(std::vector<std::string>{
        "xdotool", "mousemove", "--sync", "--window", XId(owner), "50", "50", "click", "1", "sleep", "0.2", "mousemove",
        "--sync", "--window", XId(dialog), "80", "60", "click", "1"});
  };
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(transientFor, XWindow(owner));
  EXPECT_EQ(ownerPanel->Presses, 0);
  EXPECT_EQ(ok->Presses, 1);
  EXPECT_TRUE(owner.Enabled());
  EXPECT_EQ(fX->TransientFor(XWindow(dialog)), 0u) << "the owner goes with the end of the modal run";
  ASSERT_TRUE(user && user->Wait(5000));
}

TEST_F(ScreenWindowsTest, ANonActivatingPopupLeavesTheKeyboardWithTheEdit) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TForm form(nullptr);
  form.SetText(u"Edit s rozbaľovacím oknom");
  form.SetBounds(100, 100, 300, 120);
  auto* edit = new TCounter(&form);
  edit->SetBounds(10, 10, 200, 24);
  edit->SetTabStop(true);
  edit->SetParent(&form);
  form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return fX->InputFocus() == XWindow(form); }));
  ASSERT_TRUE(edit->Focused());

  // The drop-down: a pop-up window of the edit, placed on the screen below it.
  auto* popup = new TNoActivatePopup(edit);
  popup->SetPopupWindow(true);
  popup->SetVisible(false);
  popup->SetParent(edit);
  popup->SetBounds(110, 144, 200, 100);
  popup->SetColor(nx_graphics::clInfoBk);
  popup->Show();
  const uint32_t popupWindow = static_cast<uint32_t>(fBackend->NativeWindowId(popup->Handle()));
  ASSERT_NE(popupWindow, 0u);
  ASSERT_TRUE(PumpUntil([&] { return fX->Viewable(popupWindow); }));
  EXPECT_TRUE(fX->OverrideRedirect(popupWindow));
  EXPECT_EQ(fX->TransientFor(popupWindow), XWindow(form)) << "the pop-up belongs to the edit's form";
  EXPECT_EQ(fX->InputFocus(), XWindow(form)) << "showing the pop-up took the keyboard";

  XDoTool({"mousemove", "--sync", "--window", std::to_string(popupWindow), "20", "20", "click", "1"});
  XDoTool({"type", "x"});
  PumpUntil([&] { return popup->Presses == 1 && edit->Keys.size() >= 2; }, 20000);
  EXPECT_EQ(popup->Presses, 1);
  EXPECT_EQ(edit->Keys, (std::vector<Cardinal>{WM_KEYDOWN, WM_CHAR}));
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(fApp->ActiveForm(), &form);
  EXPECT_EQ(fX->InputFocus(), XWindow(form));
}

TEST_F(ScreenWindowsTest, ClipboardTextBothWaysWithAnotherProgram) {
  NX_SKIP_WITHOUT_SCREEN();
  if (!nx_test::HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
  const String slovak = u"Príkaz ľščťžýáíé \U0001F4B6";
  Clipboard().SetAsText(slovak);
  nx_test::TChildProcess reader({"xclip", "-selection", "clipboard", "-o"});
  ASSERT_TRUE(PumpWhileRunning(reader)) << "xclip did not read the clipboard";
  EXPECT_EQ(reader.Output(), StringToUtf8(slovak));

  // Text of another program, and a surrogate without its partner written in it.
  struct TCase {
    std::string Bytes;
    String Text;
  } cases[] = {
      {"Úhrada ľščťžýáíé \xF0\x9F\x92\xB6", u"Úhrada ľščťžýáíé \U0001F4B6"},
      {"a\xED\xA0\x80" "b", u"a\uFFFDb"},
  };
  for (const TCase& c : cases) {
    nx_test::TChildProcess owner({"xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i"}, c.Bytes);
    ASSERT_FALSE(owner.Failed());
    String got;
    PumpUntil([&] {
      got = Clipboard().AsText();
      return got == c.Text;
    }, 20000);
    EXPECT_EQ(StringToUtf8(got), StringToUtf8(c.Text));
    owner.Stop();
  }
}

TEST_F(ScreenWindowsTest, PixelsPerInchAndTheWorkAreaComeFromTheServer) {
  NX_SKIP_WITHOUT_SCREEN();
  // The server of the run: 96 dots per inch (scripts/xvfb-test-server.sh).
  EXPECT_EQ(fBackend->PixelsPerInch(), 96);
  EXPECT_EQ(nx_graphics::ScreenPixelsPerInch(), 96);
  EXPECT_EQ(nx_graphics::ScaleForPixelsPerInch(10, nx_graphics::ScreenPixelsPerInch()), 10);
  const std::vector<TMonitorInfo> monitors = fApp->Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].Bounds, fX->ScreenRect());
  EXPECT_EQ(monitors[0].WorkArea, fX->ScreenRect());
  EXPECT_TRUE(monitors[0].Primary);
  EXPECT_EQ(fApp->MonitorFromRect(nx_graphics::Rect(5000, 5000, 5100, 5100)).Bounds, fX->ScreenRect());
}

TEST(ScreenDpi, AServerAt144DotsPerInchScalesTenToFifteen) {
  if (!nx_test::HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  // A server of this test's own, with the display number it picks written to a pipe.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  nx_test::TChildProcess server({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24", "-dpi",
                                 "144", "-nolisten", "tcp"});
  ::close(fds[1]);
  std::string number;
  char c;
  pollfd p{fds[0], POLLIN, 0};
  while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const int before = nx_graphics::ScreenPixelsPerInch();
  {
    nx_test::TEnvGuard display("DISPLAY", ":" + number);
    String reason;
    std::unique_ptr<TSdlBackend> backend = TSdlBackend::Open(reason);
    ASSERT_TRUE(backend) << StringToUtf8(reason);
    EXPECT_EQ(backend->PixelsPerInch(), 144);
    EXPECT_EQ(nx_graphics::ScreenPixelsPerInch(), 144);
    EXPECT_EQ(nx_graphics::ScaleForPixelsPerInch(10, nx_graphics::ScreenPixelsPerInch()), 15);
    EXPECT_EQ(backend->Monitors().at(0).WorkArea, nx_graphics::Rect(0, 0, 800, 600));
  }
  EXPECT_EQ(nx_graphics::ScreenPixelsPerInch(), before) << "closing the screen gives the resolution back";
}

}  // namespace
}  // namespace screen_test

// Window kinds, the clipboard and the screen model on a real X server: a window's title reads
// the same through WM_NAME as through _NET_WM_NAME (tools and window managers find the
// window by it); a modal form is
// transient for its owner, which gets no input while it runs; a pop-up that never takes
// activation leaves the keyboard with the edit; the clipboard carries Slovak text both ways
// with another program; the screen's DPI and work area reach the layer.
#include "tests/platform/widgets/screen/ScreenTestSupport.h"

#include "platform/widgets/kernel/Clipboard.h"
#include "tests/support/EnvGuard.h"

#include <poll.h>

#include <atomic>
#include <thread>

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
  PumpUntil([&] { return popup->Presses == 1 && edit->Keys.size() >= 2; });
  EXPECT_EQ(popup->Presses, 1);
  EXPECT_EQ(edit->Keys, (std::vector<Cardinal>{WM_KEYDOWN, WM_CHAR}));
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(fApp->ActiveForm(), &form);
  EXPECT_EQ(fX->InputFocus(), XWindow(form));
}

// A top-level window's bounds are its client area's place on the screen; a window manager
// puts its frame round that place. The window stands there when it is shown, moved, and
// moved and resized at once (a window of fixed size), and when a form is opened again at
// the place the one before kept, twice; the layer's own record of the bounds stays what was
// set (a frame put round the window is no move). A pop-up that never takes activation (a
// hint) stands where it is put, moved and sized.
TEST_F(ScreenWindowsTest, AWindowStandsWhereItsBoundsPutItsClientArea) {
  NX_SKIP_WITHOUT_SCREEN();
  auto standsAt = [&](TWinControl& AControl, const TRect& ABounds) -> ::testing::AssertionResult {
    const uint32_t window = XWindow(AControl);
    TRect shown;
    PumpUntil([&] {
      shown = fX->PlaceOnScreen(window);
      return fX->Viewable(window) && shown == ABounds && AControl.BoundsRect() == ABounds;
    });
    const TRect kept = AControl.BoundsRect();
    if (shown == ABounds && kept == ABounds) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "set " << ABounds.Left << "," << ABounds.Top << " " << ABounds.Width() << "x"
                                         << ABounds.Height() << "; on the screen " << shown.Left << "," << shown.Top << " "
                                         << shown.Width() << "x" << shown.Height() << "; the layer's record " << kept.Left
                                         << "," << kept.Top << " " << kept.Width() << "x" << kept.Height();
  };
  TRect place = nx_graphics::Bounds(200, 260, 240, 120);
  {
    TForm form(nullptr);
    form.SetText(u"Umiestnenie");
    form.SetBounds(place.Left, place.Top, place.Width(), place.Height());
    form.ShowForm();
    EXPECT_TRUE(standsAt(form, place)) << "shown";
    place = nx_graphics::Bounds(320, 300, 240, 120);
    form.SetBounds(place.Left, place.Top, place.Width(), place.Height());
    EXPECT_TRUE(standsAt(form, place)) << "moved";
    place = nx_graphics::Bounds(260, 240, 300, 160);
    form.SetBounds(place.Left, place.Top, place.Width(), place.Height());
    EXPECT_TRUE(standsAt(form, place)) << "moved and resized";
    place = form.BoundsRect();
  }
  for (int reopen = 1; reopen <= 2; ++reopen) {
    SCOPED_TRACE(reopen);
    TForm again(nullptr);
    again.SetText(u"Umiestnenie");
    again.SetBounds(place.Left, place.Top, place.Width(), place.Height());
    again.ShowForm();
    EXPECT_TRUE(standsAt(again, nx_graphics::Bounds(260, 240, 300, 160))) << "opened at the kept place";
    place = again.BoundsRect();
  }

  TForm form(nullptr);
  form.SetText(u"Tip");
  form.SetBounds(100, 100, 300, 120);
  form.ShowForm();
  ASSERT_TRUE(standsAt(form, nx_graphics::Bounds(100, 100, 300, 120)));
  auto* hint = new TNoActivatePopup(&form);
  hint->SetPopupWindow(true);
  hint->SetVisible(false);
  hint->SetParent(&form);
  hint->SetBounds(150, 240, 120, 20);
  hint->SetColor(nx_graphics::clInfoBk);
  hint->Show();
  EXPECT_TRUE(standsAt(*hint, nx_graphics::Bounds(150, 240, 120, 20))) << "the hint shown";
  hint->SetBounds(180, 250, 160, 36);
  EXPECT_TRUE(standsAt(*hint, nx_graphics::Bounds(180, 250, 160, 36))) << "the hint moved and sized";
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
    });
    EXPECT_EQ(StringToUtf8(got), StringToUtf8(c.Text));
    owner.Stop();
  }
}

// How another program hands its clipboard text over: its first answer after a delay, or
// held until the test lets it go (a hung program); a large text in parts of a size, each
// after a delay (a slow program).
struct TClipboardPace {
  int FirstAnswerDelayMs = 0;
  bool HoldFirstAnswer = false;
  size_t Part = 65536;
  int PartDelayMs = 0;
};

// Another program holding the clipboard, on a connection of its own: it answers for its
// text in one encoding (a large text in parts, as the conventions have it), at its pace.
class TClipboardOwner {
 public:
  TClipboardOwner(std::string ABytes, const char* AEncoding, TClipboardPace APace = {})
      : fConnection(xcb_connect(nullptr, nullptr)), fBytes(std::move(ABytes)), fPace(APace),
        fHold(APace.HoldFirstAnswer) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
    fWindow = xcb_generate_id(fConnection);
    xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, fWindow, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    fClipboard = Atom("CLIPBOARD");
    fEncoding = Atom(AEncoding);
    fIncremental = Atom("INCR");
    xcb_set_selection_owner(fConnection, fWindow, fClipboard, XCB_CURRENT_TIME);
    // Asked back on the same connection: once the answer is here the server has made this
    // window the owner, so a reader on any other connection finds it from then on.
    free(xcb_get_selection_owner_reply(fConnection, xcb_get_selection_owner(fConnection, fClipboard), nullptr));
    fThread = std::thread([this] { Serve(); });
  }
  ~TClipboardOwner() {
    fStop = true;
    fThread.join();
    xcb_disconnect(fConnection);
  }
  uint32_t Window() const { return fWindow; }
  bool LostTheClipboard() const { return fLost; }
  int Requests() const { return fRequests; }
  // A held first answer goes out now.
  void Release() { fHold = false; }

 private:

  uint32_t Atom(const char* AName) { return InternAtom(fConnection, AName); }
  void Notify(const xcb_selection_request_event_t& ARequest, uint32_t AProperty) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = ARequest.time;
    n.requestor = ARequest.requestor;
    n.selection = ARequest.selection;
    n.target = ARequest.target;
    n.property = AProperty;
    xcb_send_event(fConnection, 0, ARequest.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
  }
  void Put(uint32_t AWindow, uint32_t AProperty, uint32_t AType, const char* AData, size_t ASize) {
    xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, AWindow, AProperty, AType, 8, static_cast<uint32_t>(ASize), AData);
  }
  void Answer(const xcb_selection_request_event_t& ARequest) {
    ++fRequests;
    if (fPace.FirstAnswerDelayMs > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(fPace.FirstAnswerDelayMs));
      fPace.FirstAnswerDelayMs = 0;
    }
    while (fHold && !fStop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ARequest.target != fEncoding || ARequest.property == XCB_NONE) {
      Notify(ARequest, XCB_NONE);
    } else if (fBytes.size() <= fPace.Part) {
      Put(ARequest.requestor, ARequest.property, fEncoding, fBytes.data(), fBytes.size());
      Notify(ARequest, ARequest.property);
    } else {
      // In parts: each taken away by the reader asks for the next; an empty one ends it.
      const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
      xcb_change_window_attributes(fConnection, ARequest.requestor, XCB_CW_EVENT_MASK, &mask);
      const uint32_t size = static_cast<uint32_t>(fBytes.size());
      xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, ARequest.requestor, ARequest.property, fIncremental, 32, 1,
                          &size);
      Notify(ARequest, ARequest.property);
      fSending = true;
      fSent = 0;
      fReader = ARequest.requestor;
      fReaderProperty = ARequest.property;
    }
    xcb_flush(fConnection);
  }
  void NextPart() {
    if (fPace.PartDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fPace.PartDelayMs));
    const size_t n = std::min(fPace.Part, fBytes.size() - fSent);
    Put(fReader, fReaderProperty, fEncoding, fBytes.data() + fSent, n);
    fSent += n;
    if (n == 0) fSending = false;
    xcb_flush(fConnection);
  }
  void Serve() {
    while (!fStop) {
      pollfd wait{xcb_get_file_descriptor(fConnection), POLLIN, 0};
      ::poll(&wait, 1, 20);
      while (xcb_generic_event_t* e = xcb_poll_for_event(fConnection)) {
        switch (e->response_type & 0x7F) {
          case XCB_SELECTION_REQUEST: Answer(*reinterpret_cast<xcb_selection_request_event_t*>(e)); break;
          case XCB_SELECTION_CLEAR: fLost = true; break;
          case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (fSending && p->window == fReader && p->atom == fReaderProperty && p->state == XCB_PROPERTY_DELETE) NextPart();
            break;
          }
        }
        free(e);
      }
    }
  }

  xcb_connection_t* fConnection;
  std::string fBytes;
  TClipboardPace fPace;
  uint32_t fWindow = 0, fClipboard = 0, fEncoding = 0, fIncremental = 0;
  bool fSending = false;
  size_t fSent = 0;
  uint32_t fReader = 0, fReaderProperty = 0;
  std::atomic<bool> fStop{false}, fLost{false}, fHold;
  std::atomic<int> fRequests{0};
  std::thread fThread;
};

// Reading another program's clipboard never takes the clipboard from it. A program that
// answers late, or hands a large text over slowly, is waited for as long as the text keeps
// coming; one that stops answering makes the read fail with the reason, and keeps its text
// on the clipboard for the next read. A program with only Latin-1 text is read in it.
TEST_F(ScreenWindowsTest, AnotherProgramsClipboardIsReadAndStaysItsOwn) {
  NX_SKIP_WITHOUT_SCREEN();
  const String slovak = u"Úhrada ľščťžýáíé \U0001F4B6";
  {
    TClipboardOwner owner(StringToUtf8(slovak), "UTF8_STRING", {.FirstAnswerDelayMs = 3000});
    EXPECT_EQ(StringToUtf8(Clipboard().AsText()), StringToUtf8(slovak)) << "the late answer was not waited for";
    EXPECT_EQ(fX->SelectionOwner("CLIPBOARD"), owner.Window()) << "the clipboard was taken from its owner";
    EXPECT_FALSE(owner.LostTheClipboard());
  }
  {
    TClipboardOwner owner(StringToUtf8(slovak), "UTF8_STRING", {.HoldFirstAnswer = true});
    try {
      const String got = Clipboard().AsText();
      ADD_FAILURE() << "a hung owner's clipboard read as \"" << StringToUtf8(got) << "\"";
    } catch (const EClipboardException& e) {
      EXPECT_NE(StringToUtf8(e.Message()).find("stopped answering"), std::string::npos) << StringToUtf8(e.Message());
    }
    EXPECT_EQ(fX->SelectionOwner("CLIPBOARD"), owner.Window()) << "the clipboard was taken from its owner";
    owner.Release();
    String got;
    PumpUntil([&] {
      try {
        got = Clipboard().AsText();
      } catch (const EClipboardException&) {
      }
      return !got.empty();
    });
    EXPECT_EQ(StringToUtf8(got), StringToUtf8(slovak));
    EXPECT_FALSE(owner.LostTheClipboard());
  }
  String large;
  for (int i = 0; large.size() < 600000; ++i) large += Format(u"%d: Príkaz na úhradu ľščťžýáíé\n", {i});
  // Fast: a large text in parts as quickly as the owner can. Slow: in small parts, each a
  // while after the last, so that the whole transfer takes longer than any one pause may.
  const std::pair<const char*, TClipboardPace> paces[] = {
      {"fast", {}},
      {"slow", {.Part = 4096, .PartDelayMs = 250}},
  };
  for (const auto& [name, pace] : paces) {
    SCOPED_TRACE(name);
    const String text = pace.PartDelayMs ? large.substr(0, 90000) : large;
    TClipboardOwner owner(StringToUtf8(text), "UTF8_STRING", pace);
    const String got = Clipboard().AsText();
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text) << "the large text came changed";
    EXPECT_FALSE(owner.LostTheClipboard());
  }
  {
    TClipboardOwner owner("Pr\xEDkaz \xFAhrada", "STRING");
    EXPECT_EQ(StringToUtf8(Clipboard().AsText()), "Príkaz úhrada");
    EXPECT_GE(owner.Requests(), 2) << "UTF-8 was asked for first";
    EXPECT_FALSE(owner.LostTheClipboard());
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

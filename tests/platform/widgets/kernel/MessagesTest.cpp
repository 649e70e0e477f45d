// Messages: send runs the window procedure at once, post waits for the pump; the queue
// answers peek with and without removal and with window and number filters; messages to
// destroyed windows go nowhere.
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace widgets_test {
namespace {

using MessagesTest = WidgetTest;

TEST_F(MessagesTest, PostedMessageIsHandledOnlyByThePump) {
  std::vector<std::string> log;
  TLogPanel panel(nullptr, nullptr, log, u"P");
  const HWND h = panel.Handle();

  EXPECT_EQ(fApp.SendMessage(h, WM_USER + 1, 7), 42);  // sent: handled at once, its answer returned
  EXPECT_EQ(log, (std::vector<std::string>{"P:user 7"}));

  ASSERT_TRUE(fApp.PostMessage(h, WM_USER + 1, 8));
  ASSERT_TRUE(fApp.PostMessage(h, WM_USER + 1, 9));
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(fApp.QueueLength(), 2);
  fApp.ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"P:user 7", "P:user 8", "P:user 9"}));
  EXPECT_EQ(fApp.QueueLength(), 0);
}

TEST_F(MessagesTest, PeekFiltersAndRemoval) {
  std::vector<std::string> log;
  TLogPanel a(nullptr, nullptr, log, u"A");
  TLogPanel b(nullptr, nullptr, log, u"B");
  fApp.ProcessMessages();  // the first painting
  fApp.PostMessage(a.Handle(), WM_USER + 5, 1);
  fApp.PostMessage(b.Handle(), WM_USER + 1, 2);
  fApp.PostMessage(a.Handle(), WM_USER + 1, 3);

  TWindowMsg m;
  ASSERT_TRUE(fApp.PeekMessage(m, b.Handle(), 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.WParam, 2u);
  EXPECT_EQ(fApp.QueueLength(), 3);
  ASSERT_TRUE(fApp.PeekMessage(m, a.Handle(), WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(m.WParam, 3u);
  EXPECT_EQ(fApp.QueueLength(), 2);
  EXPECT_FALSE(fApp.PeekMessage(m, b.Handle(), WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
  ASSERT_TRUE(fApp.PeekMessage(m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.Message, WM_USER + 5);  // first in, first out
  EXPECT_TRUE(log.empty());           // peeking dispatches nothing
}

TEST_F(MessagesTest, WindowZeroGoesToOnMessageAndDestroyedWindowsToNobody) {
  std::vector<std::string> log;
  std::vector<Cardinal> toApp;
  fApp.OnMessage = [&](TWindowMsg& AMsg, bool& AHandled) {
    if (AMsg.Hwnd == 0) toApp.push_back(AMsg.Message);
  };
  auto* panel = new TLogPanel(nullptr, nullptr, log, u"P");
  const HWND h = panel->Handle();
  fApp.PostMessage(0, WM_APP + 3);
  fApp.PostMessage(h, WM_USER + 1, 1);
  delete panel;
  EXPECT_FALSE(fApp.IsWindow(h));
  EXPECT_FALSE(fApp.PostMessage(h, WM_USER + 1, 2));
  EXPECT_EQ(fApp.SendMessage(h, WM_USER + 1, 3), 0);
  fApp.ProcessMessages();
  EXPECT_EQ(toApp, std::vector<Cardinal>{WM_APP + 3});
  EXPECT_TRUE(log.empty());
}

TEST_F(MessagesTest, UtilityWindowsAndTheirProcedure) {
  std::vector<Cardinal> got;
  const HWND h = fApp.AllocateHWnd([&](TMessage& AMessage) {
    got.push_back(AMessage.Msg);
    AMessage.Result = 5;
  });
  EXPECT_EQ(fApp.SendMessage(h, WM_USER), 5);
  EXPECT_EQ(fApp.FindControl(h), nullptr);
  fApp.DeallocateHWnd(h);
  EXPECT_EQ(fApp.SendMessage(h, WM_USER), 0);
  EXPECT_EQ(got, std::vector<Cardinal>{WM_USER});
}

// Posting and sending are main-thread work: a worker is told so instead of racing the queue.
TEST_F(MessagesTest, OtherThreadsMayNotPost) {
  std::vector<std::string> log;
  TLogPanel panel(nullptr, nullptr, log, u"P");
  const HWND h = panel.Handle();
  bool raised = false;
  std::thread worker([&] {
    try {
      fApp.PostMessage(h, WM_USER + 1);
    } catch (const EInvalidOperation&) {
      raised = true;
    }
  });
  worker.join();
  EXPECT_TRUE(raised);
  EXPECT_EQ(fApp.QueueLength(), 0);
}

}  // namespace
}  // namespace widgets_test

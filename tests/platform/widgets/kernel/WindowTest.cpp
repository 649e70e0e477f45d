// Window handles: made on demand (the parent's first), re-created with bounds, text,
// visibility, enabled state, children and focus kept; free notifications and the freeing
// of owned components in their order.
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace widgets_test {
namespace {

using WindowTest = WidgetTest;

TEST_F(WindowTest, HandlesAreMadeParentFirstAndReCreationKeepsState) {
  std::vector<std::string> log;
  TForm form(nullptr);
  form.SetBounds(10, 20, 300, 200);
  TLogPanel panel(&form, &form, log, u"Panel");
  panel.SetBounds(5, 6, 100, 50);
  TLogPanel edit(&form, &panel, log, u"Edit");
  edit.SetBounds(1, 2, 80, 20);
  TLogPanel hidden(&form, &panel, log, u"Hidden");
  hidden.SetVisible(false);
  hidden.SetEnabled(false);
  EXPECT_FALSE(form.HandleAllocated());

  const HWND editHandle = edit.Handle();
  EXPECT_TRUE(form.HandleAllocated());
  EXPECT_TRUE(panel.HandleAllocated());
  EXPECT_TRUE(hidden.HandleAllocated());
  form.ShowForm();
  edit.SetFocus();
  // The user types; the text lives in the edit's window.
  TUserInput::TypeText(u"abc");
  EXPECT_EQ(Headless().GetWindowText(editHandle), u"abc");
  String viaMessage;
  EXPECT_EQ(fApp.SendMessage(editHandle, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&viaMessage)), 3);
  EXPECT_EQ(viaMessage, u"abc");
  const String replaced = u"čaj";
  fApp.SendMessage(editHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&replaced));
  log.clear();

  const HWND panelHandle = panel.Handle();
  const HWND hiddenHandle = hidden.Handle();
  panel.RecreateWnd();
  EXPECT_NE(panel.Handle(), panelHandle);
  EXPECT_NE(edit.Handle(), editHandle);
  EXPECT_FALSE(Headless().IsWindow(editHandle));
  EXPECT_FALSE(Headless().IsWindow(hiddenHandle));
  EXPECT_EQ(fApp.FindControl(edit.Handle()), &edit);
  EXPECT_EQ(edit.Text(), u"čaj");
  EXPECT_EQ(Headless().GetWindowText(edit.Handle()), u"čaj");
  EXPECT_EQ(Headless().WindowBounds(edit.Handle()), nx_graphics::Bounds(1, 2, 80, 20));
  EXPECT_EQ(Headless().WindowBounds(panel.Handle()), nx_graphics::Bounds(5, 6, 100, 50));
  EXPECT_FALSE(Headless().WindowVisible(hidden.Handle()));
  EXPECT_FALSE(Headless().WindowEnabled(hidden.Handle()));
  EXPECT_TRUE(Headless().WindowVisible(edit.Handle()));
  // The focus stays on the edit: its new window is focused, nobody left or entered.
  EXPECT_TRUE(edit.Focused());
  EXPECT_EQ(fApp.Focus(), edit.Handle());
  EXPECT_EQ(log, std::vector<std::string>{"Edit:setfocus"});
  TUserInput::TypeText(u"!");
  EXPECT_EQ(edit.Text(), u"čaj!");
}

// A component hears of the freeing of the ones it asked about, the last asker first; owned
// components go last first, each telling its own askers; the controls leave their parent.
TEST_F(WindowTest, FreeNotificationsInOrder) {
  std::vector<std::string> log;
  class TWatcher : public TComponent {
   public:
    TWatcher(std::vector<std::string>& ALog, const String& AName) : TComponent(nullptr), fLog(ALog) { SetName(AName); }
    void Notification(TComponent* AComponent, TOperation AOperation) override {
      if (AOperation == TOperation::opRemove) fLog.push_back(Narrow(Name()) + " hears " + Narrow(AComponent->Name()));
    }
    std::vector<std::string>& fLog;
  };
  TWatcher w1(log, u"W1"), w2(log, u"W2");
  auto* form = new TForm(nullptr);
  form->SetName(u"Form");
  TLogPanel* a = new TLogPanel(form, form, log, u"A");
  TLogPanel* b = new TLogPanel(form, a, log, u"B");
  auto* timer = new TTimer(form);
  timer->SetName(u"Timer");
  form->FreeNotification(&w1);
  form->FreeNotification(&w2);
  b->FreeNotification(&w1);
  timer->FreeNotification(&w2);
  a->FreeNotification(&w2);
  form->ShowForm();
  b->SetFocus();
  log.clear();

  TObject::Free(b);
  // The focus goes to the form without B leaving: B is being freed.
  EXPECT_EQ(log, std::vector<std::string>({"B:killfocus", "W1 hears B"}));
  EXPECT_EQ(fApp.FocusedControl(), form);
  EXPECT_EQ(a->ControlCount(), 0);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  log.clear();

  TObject::Free(form);
  EXPECT_EQ(log, std::vector<std::string>({"W2 hears A", "W2 hears Form", "W1 hears Form", "W2 hears Timer"}));
  EXPECT_TRUE(fApp.Forms().empty());
  EXPECT_EQ(fApp.FocusedControl(), nullptr);
}

TEST_F(WindowTest, ParentsAreCheckedAndReparentingMovesTheWindow) {
  std::vector<std::string> log;
  TForm form(nullptr);
  TLogPanel outer(nullptr, &form, log, u"Outer");
  TLogPanel inner(nullptr, &outer, log, u"Inner");
  EXPECT_THROW(outer.SetParent(&inner), EInvalidOperation);
  EXPECT_THROW(outer.SetParent(&outer), EInvalidOperation);
  form.HandleNeeded();
  const HWND old = inner.Handle();
  inner.SetParent(&form);
  EXPECT_FALSE(Headless().IsWindow(old));
  EXPECT_TRUE(inner.HandleAllocated());
  EXPECT_EQ(form.ControlCount(), 2);
  EXPECT_EQ(outer.ControlCount(), 0);
  inner.SetParent(nullptr);
  EXPECT_FALSE(inner.HandleAllocated());
  EXPECT_EQ(form.ControlCount(), 1);
}

// A screen whose work area leaves 40 pixels at the top.
class TPanelAtTop : public THeadlessBackend {
 public:
  std::vector<TMonitorInfo> Monitors() override {
    return {TMonitorInfo{TRect{0, 0, 1920, 1080}, TRect{0, 40, 1920, 1080}, true}};
  }
};

TEST(FormPlacement, WindowStatePlacementAndPopupChildren) {
  TApplication app(std::make_unique<TPanelAtTop>());
  TForm form(nullptr);
  form.SetBounds(100, 140, 400, 300);
  // Workspace coordinates: from the work area's corner.
  TWindowPlacement p = form.GetWindowPlacement();
  EXPECT_EQ(p.ShowCmd, SW_SHOWNORMAL);
  EXPECT_EQ(p.NormalPosition, (TRect{100, 100, 500, 400}));

  form.SetWindowState(TWindowState::wsMaximized);
  EXPECT_EQ(form.BoundsRect(), (TRect{0, 40, 1920, 1080}));
  p = form.GetWindowPlacement();
  EXPECT_EQ(p.ShowCmd, SW_SHOWMAXIMIZED);
  EXPECT_EQ(p.NormalPosition, (TRect{100, 100, 500, 400}));
  form.SetWindowState(TWindowState::wsMinimized);
  form.SetWindowState(TWindowState::wsNormal);
  EXPECT_EQ(form.BoundsRect(), (TRect{100, 140, 500, 440}));

  // SW_HIDE keeps the state and the form hidden; the show commands show it.
  form.SetWindowState(TWindowState::wsMaximized);
  form.SetWindowPlacement(TWindowPlacement{SW_HIDE, TRect{10, 10, 210, 110}});
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.WindowState(), TWindowState::wsMaximized);
  EXPECT_EQ(form.GetWindowPlacement().NormalPosition, (TRect{10, 10, 210, 110}));
  form.SetWindowPlacement(TWindowPlacement{SW_SHOWNORMAL, TRect{10, 10, 210, 110}});
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.WindowState(), TWindowState::wsNormal);
  EXPECT_EQ(form.BoundsRect(), (TRect{10, 50, 210, 150}));

  TForm child(nullptr), other(nullptr);
  child.SetPopupParent(&form);
  EXPECT_EQ(form.PopupChildren(), std::vector<TCustomForm*>{&child});
  EXPECT_TRUE(other.PopupChildren().empty());
}

}  // namespace
}  // namespace widgets_test

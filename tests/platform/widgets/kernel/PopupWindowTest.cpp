// The non-activating pop-up: a top-level window owned by its parent's form, made never to
// take activation, placed on the screen, with a one-pixel frame; a press in it leaves the
// active form and the focused control as they were, and no program can focus it.
#include "platform/widgets/kernel/PopupWindow.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

#include <functional>

namespace widgets_test {
namespace {

using PopupWindowTest = WidgetTest;

class TLogPopup : public TNoActivatePopup {
 public:
  using TNoActivatePopup::TNoActivatePopup;
  int Presses = 0;
  bool SawSetFocus = false;
  void MouseDown(TMouseButton, TShiftState, int, int) override { ++Presses; }
  void DefaultHandler(TMessage& AMessage) override {
    if (AMessage.Msg == WM_SETFOCUS) SawSetFocus = true;
  }
  void Paint(TCanvas& ACanvas) override {
    ACanvas.Brush.Color = nx_graphics::clYellow;
    ACanvas.FillRect(nx_graphics::Bounds(2, 2, ClientWidth() - 4, ClientHeight() - 4));
  }
};

// The focused control that hears where each press of the mouse went (CM_CANCELMODE).
class TCancelModePanel : public TLogPanel {
 public:
  using TLogPanel::TLogPanel;
  std::vector<TControl*> Senders;
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == CM_CANCELMODE) Senders.push_back(reinterpret_cast<TControl*>(AMessage.LParam));
    TLogPanel::WndProc(AMessage);
  }
};

// A form with an edit that has the focus, another control, and the edit's pop-up (hidden).
struct TPopupOnForm {
  std::vector<std::string> log;
  TForm form{nullptr};
  TCancelModePanel edit{&form, &form, log, u"Edit"};
  TLogPanel other{&form, &form, log, u"Other"};
  TLogPopup popup{&edit};
  TPopupOnForm() {
    form.SetBounds(100, 100, 240, 120);
    edit.SetBounds(10, 10, 150, 24);
    other.SetBounds(10, 50, 150, 24);
    popup.SetParent(&edit);
    popup.SetBounds(0, 0, 120, 60);
    form.ShowForm();
    edit.SetFocus();
  }
};

TEST_F(PopupWindowTest, ThePopupNeverTakesActivationOrFocus) {
  TPopupOnForm f;
  TForm& form = f.form;
  TLogPanel& edit = f.edit;
  TLogPanel& other = f.other;
  TLogPopup& popup = f.popup;
  EXPECT_FALSE(popup.Visible());

  popup.ShowAt(TPoint{110, 134});
  EXPECT_TRUE(popup.Visible());
  EXPECT_EQ(popup.BoundsRect(), nx_graphics::Rect(110, 134, 230, 194));
  const TWindowParams& p = Headless().WindowParams(popup.Handle());
  EXPECT_TRUE(p.NoActivate);
  EXPECT_EQ(p.Parent, 0u);
  EXPECT_EQ(p.Owner, form.Handle());
  EXPECT_TRUE(popup.NoActivateWindow());
  EXPECT_EQ(popup.WindowStyle(), 0x82800000u);
  EXPECT_EQ(popup.NonClientWidths(), (TSpacing{1, 1, 1, 1}));

  // A press inside reaches the pop-up; the form stays active and the edit focused.
  TUserInput::Click(popup, 20, 20);
  fApp.ProcessMessages();
  EXPECT_EQ(popup.Presses, 1);
  EXPECT_TRUE(edit.Focused());
  EXPECT_EQ(fApp.ActiveForm(), &form);
  // The window system's activation of it is refused as well.
  TInputEvent activate;
  activate.Kind = TInputKind::ikActivate;
  activate.Window = popup.Handle();
  fApp.DeliverInput(activate);
  EXPECT_EQ(fApp.ActiveForm(), &form);
  EXPECT_TRUE(edit.Focused());

  // No program focuses it, the tab order passes it by, WM_SETFOCUS does not get through.
  EXPECT_FALSE(popup.CanFocus());
  popup.SetFocus();
  EXPECT_TRUE(edit.Focused());
  popup.Perform(WM_SETFOCUS);
  EXPECT_FALSE(popup.SawSetFocus);
  EXPECT_EQ(popup.Perform(WM_MOUSEACTIVATE), MA_NOACTIVATE);
  form.SelectNext(&edit, true, false);
  EXPECT_TRUE(other.Focused());
  form.SelectNext(&other, true, false);
  EXPECT_TRUE(edit.Focused());

  popup.HideWindow();
  EXPECT_FALSE(popup.Visible());
  EXPECT_TRUE(edit.Focused());
  // Shown again at another place, any number of times.
  popup.ShowAt(TPoint{10, 20});
  EXPECT_EQ(popup.BoundsRect(), nx_graphics::Rect(10, 20, 130, 80));
  EXPECT_EQ(fApp.ActiveForm(), &form);
}

// A press of any button, in a client area or on a frame, tells the active control of the
// active form which control was pressed, also when that control lies in a pop-up window of
// its own; a press on a form that is not active tells nobody.
TEST_F(PopupWindowTest, APressTellsTheActiveControlWhichControlWasPressed) {
  TPopupOnForm f;
  TForm& form = f.form;
  TCancelModePanel& edit = f.edit;
  TLogPanel& other = f.other;
  TLogPopup& popup = f.popup;
  TGraphicControl mark(&form);
  mark.SetParent(&form);
  mark.SetBounds(180, 50, 40, 20);
  TForm second(nullptr);
  second.SetBounds(400, 100, 100, 60);
  TLogPanel elsewhere(&second, &second, f.log, u"Elsewhere");
  elsewhere.SetBounds(10, 10, 50, 20);
  second.Show();
  form.ShowForm();
  edit.SetFocus();
  popup.ShowAt(TPoint{110, 134});
  struct TCase {
    const char* Name;
    std::function<void()> Press;
    std::vector<TControl*> Senders;
  };
  const TCase cases[] = {
      {"left button on another control", [&] { TUserInput::MouseDown(other, 5, 5); }, {&other}},
      {"right button on the form", [&] { TUserInput::MouseDown(form, 200, 10, TMouseButton::mbRight); }, {&form}},
      {"a graphic control", [&] { TUserInput::MouseDown(mark, 5, 5); }, {&form, &mark}},
      {"the focused control itself", [&] { TUserInput::MouseDown(edit, 5, 5); }, {&edit}},
      {"inside the pop-up", [&] { TUserInput::MouseDown(popup, 5, 5); }, {&popup}},
      {"the pop-up's frame", [&] { TUserInput::MouseDown(popup, -1, 5); }, {&popup}},
      {"a form that is not active", [&] { TUserInput::MouseDown(elsewhere, 5, 5); }, {}},
  };
  for (const TCase& c : cases) {
    edit.Senders.clear();
    c.Press();
    EXPECT_EQ(edit.Senders, c.Senders) << c.Name;
    TUserInput::MouseUp(form, 1, 1);
    TUserInput::MouseUp(form, 1, 1, TMouseButton::mbRight);
    if (!edit.Focused()) edit.SetFocus();
  }
}

TEST_F(PopupWindowTest, ThePopupPaintsItsOnePixelFrame) {
  std::vector<std::string> log;
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  TLogPanel edit(&form, &form, log, u"Edit");
  edit.SetBounds(10, 10, 150, 24);
  TLogPopup popup(&edit);
  popup.SetParent(&edit);
  popup.SetBounds(0, 0, 40, 30);
  form.ShowForm();
  popup.ShowAt(TPoint{10, 34});
  const TSurface s = RenderToSurface(popup);
  ASSERT_EQ(s.Width(), 40);
  ASSERT_EQ(s.Height(), 30);
  using nx_graphics::PixelToColor;
  EXPECT_EQ(PixelToColor(s.Pixel(0, 0)), nx_graphics::ColorToRGB(nx_graphics::clWindowFrame));
  EXPECT_EQ(PixelToColor(s.Pixel(39, 29)), nx_graphics::ColorToRGB(nx_graphics::clWindowFrame));
  EXPECT_EQ(PixelToColor(s.Pixel(1, 1)), nx_graphics::ColorToRGB(nx_graphics::clWindow));
  EXPECT_EQ(PixelToColor(s.Pixel(5, 5)), nx_graphics::clYellow);
}

}  // namespace
}  // namespace widgets_test

// What the backend interface carries besides windows, on the headless backend: double-clicks
// by the clock, the wheel, the mouse entering and leaving controls, window kinds (owners,
// pop-up windows, no activation), events of a window system, the clipboard's checked text,
// monitors, cursors and the system message box.
#include "tests/platform/widgets/WidgetTestSupport.h"

#include "platform/graphics/Png.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/backends/Cursors.h"
#include "tests/support/TempFolder.h"

namespace widgets_test {
namespace {

using BackendServicesTest = WidgetTest;

// Plays user and window-system input into the headless application, then checks the messages that
// controls received and the state the backend ended up with. User actions go through TUserInput,
// while events of the window system are built by Event and handed to fApp.DeliverInput. TLogPanel
// and TKeeper record messages in WndProc before passing them on, and Headless() gives access to
// window parameters, the active window, the clipboard and the cursor. Tests share no state, since
// the application is made anew for each.
TInputEvent Event(TInputKind AKind, HWND AWindow, TPoint APoint = TPoint{}) {
  TInputEvent e;
  e.Kind = AKind;
  e.Window = AWindow;
  e.Point = APoint;
  return e;
}

// One row of the double-click table: how the second press differs from the first, and in Second
// the message it must arrive as. Name labels the row when a check fails.
struct TPressCase {
  const char* Name;
  UInt64 Wait;     // milliseconds between the two presses
  int DX;          // the second press moved by so many pixels
  bool OtherPanel;
  Cardinal Second;
};

TEST_F(BackendServicesTest, ASecondPressSoonAndCloseIsADoubleClick) {
  // The rows sit on both sides of each limit: 500 ms and 2 pixels still make a double-click, 501
  // ms or 3 pixels do not.
  const TPressCase cases[] = {
      {"same place at once", 0, 0, false, WM_LBUTTONDBLCLK},
      {"within the time", 500, 2, false, WM_LBUTTONDBLCLK},
      {"too late", 501, 0, false, WM_LBUTTONDOWN},
      {"too far", 0, 3, false, WM_LBUTTONDOWN},
      {"another window", 0, 0, true, WM_LBUTTONDOWN},
  };
  for (const TPressCase& c : cases) {
    std::vector<std::string> log;
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    TLogPanel a(&form, &form, log, u"A");
    a.SetBounds(0, 0, 100, 100);
    TLogPanel b(&form, &form, log, u"B");
    b.SetBounds(100, 0, 100, 100);
    int clicks = 0, doubles = 0;
    a.OnClick = b.OnClick = [&](TObject*) { ++clicks; };
    a.OnDblClick = b.OnDblClick = [&](TObject*) { ++doubles; };
    form.ShowForm();
    TUserInput::Click(a, 10, 10);
    // The application's clock is moved by hand, so the test does not sleep through the wait.
    fApp.AdvanceClock(c.Wait);
    TLogPanel& second = c.OtherPanel ? b : a;
    // In most rows the same panel takes both clicks. Without clearing, the search below would find
    // the first press instead of the second.
    second.Received.clear();
    TUserInput::Click(second, 10 + c.DX, 10);
    ASSERT_FALSE(second.Received.empty()) << c.Name;
    // Received holds every message number the panel saw, so the press is searched for and not
    // assumed to come first.
    const auto pressed = std::find_if(second.Received.begin(), second.Received.end(), [](Cardinal m) {
      return m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK;
    });
    ASSERT_NE(pressed, second.Received.end()) << c.Name;
    EXPECT_EQ(*pressed, c.Second) << c.Name;
    // A double-click's release is no click of its own.
    EXPECT_EQ(doubles, c.Second == WM_LBUTTONDBLCLK ? 1 : 0) << c.Name;
    // Both panels share the counters. The first click counts 1; a second press that makes a
    // double-click adds to doubles instead, and otherwise clicks reaches 2.
    EXPECT_EQ(clicks, c.Second == WM_LBUTTONDBLCLK ? 1 : 2) << c.Name;
  }
  // The press after a double-click starts again.
  std::vector<std::string> log;
  TLogPanel p(nullptr, nullptr, log, u"P");
  p.SetBounds(0, 0, 50, 50);
  // This panel has no form whose showing would create its window, so the handle is asked for
  // directly.
  p.HandleNeeded();
  // The clock stands still over the three clicks, so the third press is soon and close enough to
  // pair with the second. It still arrives as a plain press, because the second was used up by the
  // double-click.
  for (int i = 0; i < 3; ++i) TUserInput::Click(p, 5, 5);
  std::vector<Cardinal> presses;
  for (Cardinal m : p.Received)
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) presses.push_back(m);
  EXPECT_EQ(presses, (std::vector<Cardinal>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

// A panel that keeps the whole messages of some numbers.
class TKeeper : public TWinControl {
 public:
  TKeeper(TWinControl* AParent, TRect ABounds) : TWinControl(nullptr) {
    SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
    SetParent(AParent);
  }
  // Copies of whole messages, because the wheel check needs WParam and LParam and not just the
  // number.
  std::vector<TMessage> Kept;
  void WndProc(TMessage& AMessage) override {
    // The filter keeps other traffic out, which lets the test rely on exact counts and indexes in
    // Kept.
    if (AMessage.Msg == WM_MOUSEWHEEL || AMessage.Msg == CM_MOUSEENTER || AMessage.Msg == CM_MOUSELEAVE ||
        AMessage.Msg == WM_CLOSE)
      Kept.push_back(AMessage);
    TWinControl::WndProc(AMessage);
  }
};

TEST_F(BackendServicesTest, WheelAndTheMouseEnteringAndLeaving) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* a = new TKeeper(&form, nx_graphics::Bounds(0, 0, 100, 100));
  auto* b = new TKeeper(&form, nx_graphics::Bounds(100, 0, 100, 100));
  form.ShowForm();
  TUserInput::MouseMove(*a, 10, 10);
  TUserInput::MouseMove(*b, 30, 40);
  TUserInput::MouseWheel(*b, 30, 40, -240, ssShift);
  ASSERT_EQ(a->Kept.size(), 2u);
  EXPECT_EQ(a->Kept[0].Msg, CM_MOUSEENTER);
  EXPECT_EQ(a->Kept[1].Msg, CM_MOUSELEAVE);
  ASSERT_EQ(b->Kept.size(), 2u);
  EXPECT_EQ(b->Kept[0].Msg, CM_MOUSEENTER);
  // A reference into Kept, which may dangle once another message is added. Its checks therefore
  // come before the mouse leave is delivered.
  const TMessage& wheel = b->Kept[1];
  EXPECT_EQ(wheel.Msg, WM_MOUSEWHEEL);
  // The wheel's delta is a signed value in an unsigned word: -240 is stored as 65296, and the cast
  // brings it back.
  EXPECT_EQ(static_cast<int16_t>(wheel.WParamHi()), -240);
  EXPECT_EQ(wheel.WParamLo(), MK_SHIFT);
  // The point is in the panel's own coordinates; on the form it would be (130, 40).
  EXPECT_EQ(wheel.LParam, PointToLParam(30, 40));
  // The window system says the mouse left the form.
  fApp.DeliverInput(Event(TInputKind::ikMouseLeave, form.Handle()));
  // The event names the form's window, yet the leave message reaches the panel that the mouse was
  // last over.
  ASSERT_EQ(b->Kept.size(), 3u);
  EXPECT_EQ(b->Kept[2].Msg, CM_MOUSELEAVE);
  EXPECT_EQ(fApp.MouseControl(), nullptr);
}

class TKindForm : public TForm {
 public:
  using TForm::TForm;
  // Read when the window is created, so it must be filled in before the form is shown or its
  // handle is asked for.
  TWindowParams Kinds;

 protected:
  // The inherited parameters are filled in first and the three flags then overwritten, also with
  // false when Kinds leaves them unset.
  void CreateParams(TWindowParams& AParams) override {
    TForm::CreateParams(AParams);
    AParams.TopMost = Kinds.TopMost;
    AParams.ToolWindow = Kinds.ToolWindow;
    AParams.NoActivate = Kinds.NoActivate;
  }
};

TEST_F(BackendServicesTest, OwnersAndKindsOfTopLevelWindows) {
  TForm main(nullptr);
  main.SetBounds(0, 0, 300, 200);
  main.ShowForm();
  EXPECT_EQ(Headless().ActiveWindow(), main.Handle());

  // A modal form belongs to the form active before it, while it runs.
  TForm dialog(nullptr);
  dialog.SetBounds(50, 50, 100, 80);
  HWND ownerWhileModal = 0;
  // The hook plays the user while the dialog runs. The owner has to be read here, as it is gone
  // once ShowModal returns, and setting the modal result ends the dialog.
  fApp.SetModalHook([&](TCustomForm& AForm) {
    ownerWhileModal = Headless().WindowParams(AForm.Handle()).Owner;
    AForm.SetModalResult(mrOk);
  });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_EQ(ownerWhileModal, main.Handle());
  EXPECT_EQ(Headless().WindowParams(dialog.Handle()).Owner, 0u);
  EXPECT_EQ(Headless().ActiveWindow(), main.Handle());

  // The wait window's kind and a form that never takes activation.
  TKindForm tool(nullptr);
  tool.Kinds.ToolWindow = tool.Kinds.TopMost = true;
  tool.SetPopupParent(&main);
  tool.SetBounds(10, 10, 337, 97);
  tool.ShowForm();
  const TWindowParams& p = Headless().WindowParams(tool.Handle());
  EXPECT_TRUE(p.ToolWindow && p.TopMost);
  EXPECT_EQ(p.Owner, main.Handle());
  TKindForm hint(nullptr);
  hint.Kinds.NoActivate = true;
  hint.SetBounds(20, 20, 80, 20);
  hint.ShowForm();
  EXPECT_TRUE(hint.NoActivateWindow());
  // The hint was shown last, but the tool form stays the active one.
  EXPECT_EQ(fApp.ActiveForm(), &tool);
  // Activation by the window system: a no-activate window is never activated.
  fApp.DeliverInput(Event(TInputKind::ikActivate, hint.Handle()));
  fApp.DeliverInput(Event(TInputKind::ikActivate, main.Handle()));
  EXPECT_EQ(fApp.ActiveForm(), &main);
  // Closing by the window system is WM_CLOSE; the window manager's move is taken over.
  fApp.DeliverInput(Event(TInputKind::ikClose, tool.Handle()));
  fApp.DeliverInput(Event(TInputKind::ikMoved, main.Handle(), TPoint{70, 80}));
  // The message queue is run before the checks, so anything the two events left there has been
  // handled.
  fApp.ProcessMessages();
  EXPECT_FALSE(tool.Visible());
  // The move carries just the new top left corner; the size stays 300 by 200, which gives 70 + 300
  // = 370 and 80 + 200 = 280.
  EXPECT_EQ(main.BoundsRect(), nx_graphics::Rect(70, 80, 370, 280));
}

TEST_F(BackendServicesTest, APopupWindowOfAControlIsTopLevelAndOwnedByItsForm) {
  std::vector<std::string> log;
  TForm form(nullptr);
  form.SetBounds(100, 100, 200, 100);
  TLogPanel edit(&form, &form, log, u"Edit");
  edit.SetBounds(10, 10, 150, 24);
  // With no parent given, the constructor skips SetParent, so the pop-up flag is set before the
  // panel gets its parent.
  TLogPanel popup(&form, nullptr, log, u"Popup");
  popup.SetPopupWindow(true);
  popup.SetTabStop(false);
  popup.SetParent(&edit);
  // The edit's bottom left corner on the screen: 100 + 10 = 110 across and 100 + 10 + 24 = 134
  // down.
  popup.SetBounds(110, 134, 150, 60);  // on the screen, below the edit
  popup.SetColor(nx_graphics::clRed);
  form.ShowForm();
  const TWindowParams& p = Headless().WindowParams(popup.Handle());
  EXPECT_EQ(p.Parent, 0u);
  // The edit is the parent among the controls, but the window itself has no parent and is owned by
  // the form's window.
  EXPECT_EQ(p.Owner, form.Handle());
  // The search for the top level stops at the pop-up itself, while the search for the form goes on
  // through the edit.
  EXPECT_EQ(TopLevelOf(&popup), &popup);
  EXPECT_EQ(GetParentForm(&popup), &form);
  // Neither drawn nor hit inside its parent.
  const TSurface picture = RenderToSurface(form);
  EXPECT_NE(nx_graphics::PixelToColor(picture.Pixel(20, 20)), nx_graphics::clRed);
  EXPECT_EQ(edit.ControlAtPos(TPoint{5, 5}, true), nullptr);
  TUserInput::Click(popup, 5, 5);
  EXPECT_NE(std::find(popup.Received.begin(), popup.Received.end(), WM_LBUTTONDOWN), popup.Received.end());
  EXPECT_TRUE(edit.Focused() || !edit.CanFocus());
}

TEST_F(BackendServicesTest, TheClipboardHoldsCheckedText) {
  EXPECT_FALSE(Clipboard().HasText());
  EXPECT_EQ(Clipboard().AsText(), u"");
  // The last character lies outside the 16-bit range and is stored as a surrogate pair, which must
  // come through unchanged.
  Clipboard().SetAsText(u"Príkaz ľščťžýáíé \U0001F4B6");
  EXPECT_EQ(Clipboard().AsText(), u"Príkaz ľščťžýáíé \U0001F4B6");
  // Unpaired surrogates, from outside or in the text put there, become U+FFFD.
  Headless().SetClipboardText(String(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDC00));
  // The backend was given the broken text directly, so this shows the repair on reading; each lone
  // surrogate becomes one replacement character.
  EXPECT_EQ(Clipboard().AsText(), u"a\uFFFDb\uFFFD");
  Clipboard().SetAsText(String(1, char16_t(0xDBFF)));
  // Reading from the backend, past Clipboard(), shows that SetAsText repaired the text before
  // storing it.
  EXPECT_EQ(Headless().GetClipboardText(), u"\uFFFD");
}

TEST_F(BackendServicesTest, MonitorsCursorsAndTheMessageBox) {
  Headless().SetScreenSize(1280, 1024);
  const std::vector<TMonitorInfo> monitors = fApp.Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].WorkArea, nx_graphics::Rect(0, 0, 1280, 1024));
  // A rectangle wholly off the screen still gets a monitor, here the single one there is.
  EXPECT_EQ(fApp.MonitorFromRect(nx_graphics::Rect(-500, -500, -400, -400)).Bounds, monitors[0].Bounds);

  fApp.SetScreenCursor(crHourGlass);
  EXPECT_EQ(Headless().Cursor(), crHourGlass);
  fApp.SetScreenCursor(crDragCopy);
  EXPECT_EQ(Headless().Cursor(), crDragCopy);
  const TCursorImage cursor = DragCopyCursorImage();
  EXPECT_EQ(cursor.Image.Width(), 32);
  EXPECT_EQ(nx_graphics::PixelAlpha(cursor.Image.Pixel(31, 0)), 0);                           // transparent
  EXPECT_EQ(cursor.Image.Pixel(0, 0), nx_graphics::ColorToPixel(nx_graphics::clBlack));       // the tip
  EXPECT_EQ(cursor.Image.Pixel(17, 22), nx_graphics::ColorToPixel(nx_graphics::clBlack));     // the plus
  if (const char* keep = std::getenv("NX_RENDER_DIR"))
    nx_graphics::WritePngFile(Utf8ToString(std::string(keep) + "/drag-copy-cursor.png"), cursor.Image);

  TMessageBoxParams box;
  box.Caption = u"Chyba";
  box.Buttons = {{6, u"Áno"}, {7, u"Áno všetko"}, {2, u"Prerušiť"}};
  box.CancelId = 2;
  // With no handler set the headless backend throws, as nobody could answer the box. This check
  // has to come before OnMessageBox is assigned.
  EXPECT_THROW(fApp.Backend().MessageBox(box), EInvalidOperation);
  // The handler answers in the user's place with the second button, and MessageBox returns that
  // button's id, 7, not its position.
  Headless().OnMessageBox = [](const TMessageBoxParams& AParams) { return AParams.Buttons[1].Id; };
  EXPECT_EQ(fApp.Backend().MessageBox(box), 7);
}

}  // namespace
}  // namespace widgets_test

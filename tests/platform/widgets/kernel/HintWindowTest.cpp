// The hint of a control: the window comes after the pause on the application's clock, below
// the pointer, keeps showing while the same text is asked for, goes for another text, on
// CancelHint, after the hide pause and with its control; its picture has the hint colours
// and one row per line. The application shows the hint of the control under the mouse.
#include "platform/widgets/kernel/HintWindow.h"

#include "platform/widgets/kernel/ActnList.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

#include <cstdlib>

namespace widgets_test {
namespace {

class HintWindowTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(100, 80, 300, 200);
    fPanel = new TLogPanel(&fForm, &fForm, fLog, u"Panel");
    fPanel->SetBounds(10, 10, 200, 100);
    fForm.ShowForm();
  }
  std::vector<std::string> fLog;
  TForm fForm{nullptr};
  TLogPanel* fPanel = nullptr;
};

TEST_F(HintWindowTest, ShowsAfterThePauseBelowThePointerAndGoesAgain) {
  THintController hints(nullptr);
  EXPECT_EQ(hints.HintPause(), 500u);
  hints.HintMouseMessage(*fPanel, TPoint{30, 40}, u"Názov súboru");
  fApp.AdvanceClock(499);
  EXPECT_FALSE(hints.HintShown());
  EXPECT_EQ(hints.Window(), nullptr);
  fApp.AdvanceClock(1);
  ASSERT_TRUE(hints.HintShown());
  const TPoint below = ClientToScreen(*fPanel, TPoint{30, 60});
  EXPECT_EQ(hints.Window()->Left(), below.X);
  EXPECT_EQ(hints.Window()->Top(), below.Y);
  EXPECT_EQ(hints.Window()->HintText(), u"Názov súboru");
  EXPECT_TRUE(Headless().WindowParams(hints.Window()->Handle()).NoActivate);

  // The same text asked again leaves the shown hint alone; another text hides it and waits.
  hints.HintMouseMessage(*fPanel, TPoint{35, 40}, u"Názov súboru");
  EXPECT_TRUE(hints.HintShown());
  EXPECT_EQ(hints.Window()->Left(), below.X);
  hints.HintMouseMessage(*fPanel, TPoint{120, 40}, u"Popis");
  EXPECT_FALSE(hints.HintShown());
  fApp.AdvanceClock(500);
  ASSERT_TRUE(hints.HintShown());
  EXPECT_EQ(hints.Window()->HintText(), u"Popis");
  EXPECT_EQ(hints.Window()->Left(), ClientToScreen(*fPanel, TPoint{120, 60}).X);

  // It goes by itself after the hide pause.
  fApp.AdvanceClock(hints.HintHidePause());
  EXPECT_FALSE(hints.HintShown());

  // CancelHint stops a waiting hint; a blank text cancels as well.
  hints.HintMouseMessage(*fPanel, TPoint{30, 40}, u"Popis");
  hints.CancelHint();
  fApp.AdvanceClock(1000);
  EXPECT_FALSE(hints.HintShown());
  hints.HintMouseMessage(*fPanel, TPoint{30, 40}, u"Popis");
  hints.HintMouseMessage(*fPanel, TPoint{30, 40}, u"  ");
  fApp.AdvanceClock(1000);
  EXPECT_FALSE(hints.HintShown());

  // The control going takes the window with it; a pause running for it shows nothing.
  hints.HintMouseMessage(*fPanel, TPoint{30, 40}, u"Popis");
  fApp.AdvanceClock(500);
  ASSERT_NE(hints.Window(), nullptr);
  hints.ControlGone(*fPanel);
  EXPECT_EQ(hints.Window(), nullptr);
  fApp.AdvanceClock(1000);
  EXPECT_EQ(hints.Window(), nullptr);
}

TEST_F(HintWindowTest, ThePictureHasTheHintColoursAndOneRowPerLine) {
  THintWindow window(nullptr);
  window.SetParent(fPanel);
  const TRect one = window.CalcHintRect(u"Názov súboru");
  const TRect two = window.CalcHintRect(u"Názov súboru\r\nPopis");
  EXPECT_EQ(two.Right, one.Right);
  EXPECT_GT(two.Bottom, one.Bottom + 8);
  window.ActivateHint(TPoint{150, 150}, u"Názov súboru\r\nPopis");
  EXPECT_EQ(window.Width(), two.Right);
  EXPECT_EQ(window.Height(), two.Bottom);
  const TSurface shown = RenderToSurface(window);
  int background = 0, ink = 0;
  const nx_graphics::TPixel infoBk = nx_graphics::ColorToPixel(nx_graphics::clInfoBk) & 0xFFFFFF;
  const nx_graphics::TPixel infoText = nx_graphics::ColorToPixel(nx_graphics::clInfoText) & 0xFFFFFF;
  // Ink: pixels near the text colour (the glyphs' edges are blended).
  auto near = [](nx_graphics::TPixel A, nx_graphics::TPixel B) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)) > 60) return false;
    return true;
  };
  for (int y = 1; y < shown.Height() - 1; ++y)
    for (int x = 1; x < shown.Width() - 1; ++x) {
      const nx_graphics::TPixel c = shown.Pixel(x, y) & 0xFFFFFF;
      if (c == infoBk) ++background;
      else if (near(c, infoText)) ++ink;
    }
  EXPECT_GT(background, ink);
  EXPECT_GT(ink, 20);
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(window, Utf8ToString(std::string(keep) + "/hint_window.png"));
  window.SetParent(nullptr);
}

// The application's hint of the control under the mouse: real mouse moves, presses and keys,
// the pause on the application's clock.
TEST_F(HintWindowTest, TheControlUnderTheMouseShowsItsShortHintAfterThePause) {
  auto shown = [&]() -> String {
    THintController* hints = fApp.ControlHints();
    return hints && hints->HintShown() ? hints->Window()->HintText() : String(u"<none>");
  };
  auto* other = new TLogPanel(&fForm, &fForm, fLog, u"Other");
  other->SetBounds(220, 10, 60, 100);
  auto* label = new TGraphicControl(&fForm);
  label->SetParent(fPanel);
  label->SetBounds(150, 60, 40, 30);

  struct TCase {
    const char* Label;
    bool ShowHint;
    const char16_t* Hint;
    const char16_t* Shown;
  };
  const TCase cases[] = {
      {"short and long hint", true, u"Uložiť|Uloží doklad do knihy", u"Uložiť"},
      {"no long part", true, u"Zavrieť okno", u"Zavrieť okno"},
      {"ShowHint off", false, u"Zavrieť okno", u"<none>"},
      {"empty hint", true, u"", u"<none>"},
      {"blank short part", true, u" |Dlhý popis", u"<none>"},
  };
  for (const TCase& c : cases) {
    fPanel->SetShowHint(c.ShowHint);
    fPanel->SetHint(c.Hint);
    TUserInput::MouseMove(*other, 5, 5);
    TUserInput::MouseMove(*fPanel, 30, 40);
    fApp.AdvanceClock(499);
    EXPECT_EQ(shown(), u"<none>") << c.Label;
    fApp.AdvanceClock(1);
    EXPECT_EQ(shown(), String(c.Shown)) << c.Label;
  }

  // Shown below the pointer; moves inside the control keep it; leaving the control hides it.
  fPanel->SetShowHint(true);
  fPanel->SetHint(u"Uložiť|Uloží doklad");
  TUserInput::MouseMove(*other, 5, 5);
  TUserInput::MouseMove(*fPanel, 30, 40);
  fApp.AdvanceClock(500);
  ASSERT_EQ(shown(), u"Uložiť");
  const TPoint below = ClientToScreen(*fPanel, TPoint{30, 60});
  EXPECT_EQ(fApp.ControlHints()->Window()->Left(), below.X);
  EXPECT_EQ(fApp.ControlHints()->Window()->Top(), below.Y);
  TUserInput::MouseMove(*fPanel, 40, 45);
  EXPECT_EQ(shown(), u"Uložiť");
  TUserInput::MouseMove(*other, 5, 5);
  EXPECT_EQ(shown(), u"<none>");
  fApp.AdvanceClock(1000);
  EXPECT_EQ(shown(), u"<none>");

  // A graphic control shows its own hint in its parent's window.
  label->SetShowHint(true);
  label->SetHint(u"Popis");
  TUserInput::MouseMove(*fPanel, 160, 70);
  fApp.AdvanceClock(500);
  EXPECT_EQ(shown(), u"Popis");
  TUserInput::MouseMove(*fPanel, 30, 40);
  EXPECT_EQ(shown(), u"<none>");
  fApp.AdvanceClock(500);
  EXPECT_EQ(shown(), u"Uložiť");

  // A control shows hints as its parent does until its own ShowHint is set: the form that
  // shows hints makes its controls show theirs.
  auto* child = new TGraphicControl(&fForm);
  child->SetParent(fPanel);
  child->SetBounds(100, 60, 40, 30);
  child->SetHint(u"Dieťa");
  EXPECT_TRUE(child->ParentShowHint());
  for (bool parentShows : {false, true}) {
    fPanel->SetShowHint(parentShows);
    TUserInput::MouseMove(*other, 5, 5);
    TUserInput::MouseMove(*fPanel, 110, 70);
    fApp.AdvanceClock(500);
    EXPECT_EQ(shown(), parentShows ? u"Dieťa" : u"<none>") << parentShows;
  }
  child->SetShowHint(false);
  EXPECT_FALSE(child->ParentShowHint());
  TUserInput::MouseMove(*other, 5, 5);
  TUserInput::MouseMove(*fPanel, 110, 70);
  fApp.AdvanceClock(500);
  EXPECT_EQ(shown(), u"<none>");
  child->SetParent(nullptr);
  delete child;
  TUserInput::MouseMove(*fPanel, 30, 40);
  fApp.AdvanceClock(500);
  EXPECT_EQ(shown(), u"Uložiť");

  // A press or a key ends it; it does not come again over the same control.
  for (const char* how : {"press", "key"}) {
    TUserInput::MouseMove(*other, 5, 5);
    TUserInput::MouseMove(*fPanel, 30, 40);
    fApp.AdvanceClock(500);
    ASSERT_EQ(shown(), u"Uložiť") << how;
    if (std::string(how) == "press") {
      TUserInput::MouseDown(*fPanel, 30, 40);
      TUserInput::MouseUp(*fPanel, 30, 40);
    } else {
      TUserInput::PressKey(VK_DOWN);
    }
    EXPECT_EQ(shown(), u"<none>") << how;
    TUserInput::MouseMove(*fPanel, 35, 42);
    fApp.AdvanceClock(1000);
    EXPECT_EQ(shown(), u"<none>") << how;
  }
  // A pause running when the mouse leaves shows nothing; the hint goes by itself as well.
  TUserInput::MouseMove(*other, 5, 5);
  TUserInput::MouseMove(*fPanel, 30, 40);
  fApp.AdvanceClock(300);
  TUserInput::MouseMove(*other, 5, 5);
  fApp.AdvanceClock(1000);
  EXPECT_EQ(shown(), u"<none>");
  TUserInput::MouseMove(*fPanel, 30, 40);
  fApp.AdvanceClock(500);
  EXPECT_EQ(shown(), u"Uložiť");
  fApp.AdvanceClock(kHintHidePause);
  EXPECT_EQ(shown(), u"<none>");

  // The action link has its say when the pause is over: its action may change or refuse it.
  TCustomAction action(nullptr);
  action.SetHint(u"Prepočítať|Prepočíta zoznam");
  String seen;
  bool refuse = false;
  action.OnHint = [&](String& AHint, bool& ACanShow) {
    seen = AHint;
    if (refuse) ACanShow = false;
    else AHint += u" (F9)";
  };
  other->SetShowHint(true);
  other->SetAction(&action);
  TUserInput::MouseMove(*fPanel, 30, 40);
  TUserInput::MouseMove(*other, 5, 5);
  fApp.AdvanceClock(499);
  EXPECT_EQ(seen, u"");
  fApp.AdvanceClock(1);
  EXPECT_EQ(seen, u"Prepočítať");
  EXPECT_EQ(shown(), u"Prepočítať (F9)");
  refuse = true;
  TUserInput::MouseMove(*fPanel, 30, 40);
  TUserInput::MouseMove(*other, 5, 5);
  fApp.AdvanceClock(500);
  EXPECT_EQ(shown(), u"<none>");
  other->SetAction(nullptr);

  // The control going while its hint shows takes the hint with it.
  TUserInput::MouseMove(*fPanel, 30, 40);
  fApp.AdvanceClock(500);
  ASSERT_EQ(shown(), u"Uložiť");
  delete fPanel;
  fPanel = nullptr;
  EXPECT_EQ(shown(), u"<none>");
  fApp.AdvanceClock(1000);
}

}  // namespace
}  // namespace widgets_test

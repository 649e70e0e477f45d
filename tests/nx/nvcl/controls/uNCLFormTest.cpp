// The framework form and its style hook: the border arithmetic for normal, tool, maximised,
// minimised and MDI forms; the sizes a form gets under the kit style, none without a style;
// menu accelerators only with Alt; WM_SIZE of a minimised form ignored in a host without a
// main form; the pictures of the styled frame, of a tool window and of a caption without
// icon and title.
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/base/uVclPageControl.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <limits>

namespace nvcl_test {
namespace {

struct TFormBorderCase {
  const char* Name;
  TFormBorderStyle Style;
  TWindowState State;
  bool RestoreToMaximized, MDIChild, Designing, Themed;
  int PixelsPerInch;
  nx_graphics::TRect Expected;
  int XOffset, YOffset;
};

TEST(NCLFormBorderArithmetic, TableOfFormKinds) {
  // The style gives a caption of 22 (tool: 16) and frames of 4; the system a caption of 23,
  // a sizing frame of 4 and a dialog frame of 3.
  const TFormBorderCase cases[] = {
      {"normal", TFormBorderStyle::bsSizeable, TWindowState::wsNormal, false, false, false, true, 96, {4, 22, 4, 4}, 0, 0},
      {"tool", TFormBorderStyle::bsToolWindow, TWindowState::wsNormal, false, false, false, true, 96, {4, 16, 4, 4}, 0, 0},
      {"none", TFormBorderStyle::bsNone, TWindowState::wsMaximized, false, false, false, true, 96, {0, 0, 0, 0}, 0, 0},
      // themed: h = round(5 x ppi / 96 + 0.01) + 3, the caption grows by h - 1
      {"maximised", TFormBorderStyle::bsSizeable, TWindowState::wsMaximized, false, false, false, true, 96,
       {8, 29, 8, 8}, 8, 7},
      {"maximised tool", TFormBorderStyle::bsSizeToolWin, TWindowState::wsMaximized, false, false, false, true, 96,
       {8, 23, 8, 8}, 8, 7},
      {"maximised 144 dpi", TFormBorderStyle::bsSizeable, TWindowState::wsMaximized, false, false, false, true, 144,
       {11, 32, 11, 11}, 11, 10},
      {"maximised unthemed", TFormBorderStyle::bsSizeable, TWindowState::wsMaximized, false, false, false, false, 96,
       {4, 25, 4, 4}, 4, 3},
      {"maximised dialog unthemed", TFormBorderStyle::bsDialog, TWindowState::wsMaximized, false, false, false, false,
       96, {4, 24, 4, 4}, 3, 2},
      {"minimised", TFormBorderStyle::bsSizeable, TWindowState::wsMinimized, false, false, false, true, 96,
       {4, 22, 4, 4}, 0, 0},
      {"minimised to maximised", TFormBorderStyle::bsSizeable, TWindowState::wsMinimized, true, false, false, true, 96,
       {8, 29, 8, 8}, 0, 0},
      {"maximised MDI child", TFormBorderStyle::bsSizeable, TWindowState::wsMaximized, false, true, false, true, 96,
       {8, 31, 8, 8}, 0, 0},
      {"maximised in the designer", TFormBorderStyle::bsSizeable, TWindowState::wsMaximized, false, false, true, true,
       96, {4, 22, 4, 4}, 0, 0},
  };
  for (const TFormBorderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNCLFormBorderInput in;
    in.BorderStyle = c.Style;
    in.WindowState = c.State;
    in.RestoreToMaximized = c.RestoreToMaximized;
    in.MDIChild = c.MDIChild;
    in.Designing = c.Designing;
    in.PixelsPerInch = c.PixelsPerInch;
    in.ScreenPixelsPerInch = 96;
    const bool tool = c.Style == TFormBorderStyle::bsToolWindow || c.Style == TFormBorderStyle::bsSizeToolWin;
    in.StyleSizes = nx_graphics::TRect{4, tool ? 16 : 22, 4, 4};
    in.Metrics.ThemeEnabled = c.Themed;
    const TNCLFormBorders b = NCLFormBorderArithmetic(in);
    EXPECT_EQ(b.Size, c.Expected);
    EXPECT_EQ(b.XOffset, c.XOffset);
    EXPECT_EQ(b.YOffset, c.YOffset);
  }
}

TEST(NCLFormBorderArithmetic, OddResolutionsAndFrames) {
  // A maximised sizeable form, themed: h = round(ppi x 5 / screen ppi + 0.01) + 3, the
  // system caption scaled from the screen's resolution to the form's, l = h.
  struct Case {
    int Ppi, ScreenPpi;
    nx_graphics::TRect Expected;
    int XOffset, YOffset;
  };
  const Case cases[] = {
      {120, 96, {9, 30, 9, 9}, 9, 8},     // round(6.26) + 3 = 9
      {96, 144, {6, 27, 6, 6}, 6, 5},     // round(3.34) + 3 = 6
      {110, 96, {9, 30, 9, 9}, 9, 8},     // round(5.74) + 3 = 9
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ppi);
    TNCLFormBorderInput in;
    in.WindowState = TWindowState::wsMaximized;
    in.PixelsPerInch = c.Ppi;
    in.ScreenPixelsPerInch = c.ScreenPpi;
    in.StyleSizes = nx_graphics::TRect{4, 22, 4, 4};
    const TNCLFormBorders b = NCLFormBorderArithmetic(in);
    EXPECT_EQ(b.Size, c.Expected);
    EXPECT_EQ(b.XOffset, c.XOffset);
    EXPECT_EQ(b.YOffset, c.YOffset);
  }
  // A frame of nothing: the offset stays at 0 though the caption loses l - 1.
  TNCLFormBorderInput in;
  in.WindowState = TWindowState::wsMaximized;
  in.StyleSizes = nx_graphics::TRect{4, 22, 4, 4};
  in.Metrics.ThemeEnabled = false;
  in.Metrics.FrameWidth = in.Metrics.FrameHeight = 0;
  TNCLFormBorders b = NCLFormBorderArithmetic(in);
  EXPECT_EQ(b.Size, (nx_graphics::TRect{4, 21, 4, 4}));
  EXPECT_EQ(b.YOffset, 0);
  EXPECT_EQ(b.XOffset, 0);
  // Resolutions of nothing or of the extremes answer without a fault.
  for (const auto& [ppi, screen] : std::vector<std::pair<int, int>>{{0, 0}, {96, 0}, {0, 96}, {-96, 96},
                                                                      {std::numeric_limits<int>::max(), 1},
                                                                      {std::numeric_limits<int>::min(), 1}}) {
    in = TNCLFormBorderInput{};
    in.WindowState = TWindowState::wsMaximized;
    in.PixelsPerInch = ppi;
    in.ScreenPixelsPerInch = screen;
    in.StyleSizes = nx_graphics::TRect{4, 22, 4, 4};
    b = NCLFormBorderArithmetic(in);
    EXPECT_GE(b.Size.Left, 4) << ppi << "/" << screen;
  }
}

// A child that takes every dialog character and counts them.
class TAcceleratedChild : public TWinControl {
 public:
  using TWinControl::TWinControl;
  int Taken = 0;

 protected:
  void WndProc(TMessage& AMessage) override {
    if (AMessage.Msg == CM_DIALOGCHAR) {
      ++Taken;
      AMessage.Result = 1;
      return;
    }
    TWinControl::WndProc(AMessage);
  }
};

// A form that notes the messages that reach it.
class TNotingForm : public TNCLForm {
 public:
  using TNCLForm::TNCLForm;
  std::vector<Cardinal> Seen;

 protected:
  void WndProc(TMessage& AMessage) override {
    Seen.push_back(AMessage.Msg);
    TNCLForm::WndProc(AMessage);
  }
};

class NCLFormTest : public NCLControlsTest {
 protected:
  // The kit style with the form hook.
  struct TStyled {
    TKitStyleScope Kit;
    TStyled() { RegisterNCLFormStyleHook(); }
    ~TStyled() { UnregisterNCLFormStyleHook(); }
  };
};

TEST_F(NCLFormTest, BorderSizesOfNormalToolAndMaximisedFormsUnderTheKitStyle) {
  TNCLForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  EXPECT_EQ(form.NonClientWidths(), TSpacing{}) << "the system style leaves the frame to the window system";
  TStyled styled;
  EXPECT_EQ(TNCLFormStyleHook::BorderSize(&form).Size, (nx_graphics::TRect{4, 22, 4, 4}));
  EXPECT_EQ(form.NonClientWidths(), (TSpacing{4, 22, 4, 4}));
  EXPECT_EQ(form.ClientRect(), (nx_graphics::TRect{0, 0, 292, 174}));
  form.SetBorderStyle(TFormBorderStyle::bsToolWindow);
  EXPECT_EQ(form.NonClientWidths(), (TSpacing{4, 16, 4, 4}));
  form.SetBorderStyle(TFormBorderStyle::bsSizeable);
  form.Show();
  form.SetWindowState(TWindowState::wsMaximized);
  const TNCLFormBorders b = TNCLFormStyleHook::BorderSize(&form);
  EXPECT_EQ(b.Size, (nx_graphics::TRect{8, 29, 8, 8}));
  EXPECT_EQ(b.XOffset, 8);
  EXPECT_EQ(b.YOffset, 7);
  form.SetWindowState(TWindowState::wsNormal);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  EXPECT_EQ(form.NonClientWidths(), TSpacing{});
}

// On a screen whose window system frames the windows (the window manager's title bar and
// border), a top-level form of the style paints no frame of its own: its window is its client
// area. A form inside another keeps the style's frame, and headless the frame is painted.
TEST_F(NCLFormTest, OnAScreenThatFramesItsWindowsTheStylesFrameIsLeftOut) {
  struct TFramingBackend : nx_widgets::THeadlessBackend {
    bool FramesTopLevelWindows() const override { return true; }
  };
  TStyled styled;
  {
    nx_widgets::TApplication screen(std::make_unique<TFramingBackend>());
    TNCLForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    EXPECT_EQ(form.NonClientWidths(), TSpacing{});
    EXPECT_EQ(form.ClientRect(), (nx_graphics::TRect{0, 0, 300, 200}));
    form.Show();
    EXPECT_EQ(form.ClientRectInWindow(), (nx_graphics::TRect{0, 0, 300, 200}));
    TNCLForm inner(nullptr);
    inner.SetParent(&form);
    EXPECT_EQ(inner.NonClientWidths(), (TSpacing{4, 22, 4, 4}));
  }
  TNCLForm headless(nullptr);
  EXPECT_EQ(headless.NonClientWidths(), (TSpacing{4, 22, 4, 4}));
}

TEST_F(NCLFormTest, NoBordersWhileTheStyleServicesAreOff) {
  TNCLForm form(nullptr);
  TOffStyleScope off;
  EXPECT_EQ(TNCLFormStyleHook::BorderSize(&form).Size, (nx_graphics::TRect{}));
  EXPECT_EQ(form.NonClientWidths(), TSpacing{});
}

// Without the style's hook Alt with a letter reaches the controls all the same (with it:
// AltAcceleratorsFromTheKeyboard); plain forms get the same hook as the framework's.
TEST_F(NCLFormTest, MenuAcceleratorsAnswerOnlyWithAlt) {
  {
    TNCLForm form(nullptr);
    auto* child = new TAcceleratedChild(&form);
    child->SetParent(&form);
    child->SetTabStop(true);
    form.SetBounds(0, 0, 200, 100);
    form.ShowForm();
    child->SetFocus();
    TUserInput::PressKey('D', ssAlt);
    EXPECT_EQ(child->Taken, 1);
  }
  TStyled styled;
  TForm plain(nullptr);
  plain.SetBounds(0, 0, 200, 100);
  plain.Show();
  EXPECT_NE(nx_styles::TStyleEngine::HookOf(&plain), nullptr);
}

// A minimised form's size message is dropped only in a host without a main form (without one:
// StateChangesSendWMSizeAndTheRestoreFlagSizesTheBorders).
TEST_F(NCLFormTest, SizeOfAMinimisedFormIsIgnoredOnlyWithoutAMainForm) {
  TStyled styled;
  TNotingForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  form.Show();
  TForm main(nullptr);
  Application().SetMainForm(&main);
  auto sizes = [&form] { return std::count(form.Seen.begin(), form.Seen.end(), WM_SIZE); };
  const auto before = sizes();
  form.SetWindowState(TWindowState::wsMinimized);
  EXPECT_EQ(sizes(), before + 1) << "minimised with a main form";
  Application().SetMainForm(nullptr);
}

TEST_F(NCLFormTest, AltAcceleratorsFromTheKeyboard) {
  TStyled styled;
  TNCLForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  auto* child = new TAcceleratedChild(&form);
  child->SetParent(&form);
  child->SetTabStop(true);
  form.ShowForm();
  child->SetFocus();
  TUserInput::PressKey('D', nx_widgets::ssAlt);
  EXPECT_EQ(child->Taken, 1) << "Alt+D reaches the accelerators";
  TUserInput::PressKey('D');
  TUserInput::TypeText(u"d");
  EXPECT_EQ(child->Taken, 1) << "a plain d is typed, not an accelerator";
  TUserInput::PressKey('D', nx_widgets::ssAlt | nx_widgets::ssCtrl);
  EXPECT_EQ(child->Taken, 1);
}

TEST_F(NCLFormTest, StateChangesSendWMSizeAndTheRestoreFlagSizesTheBorders) {
  TStyled styled;
  TNotingForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  form.Show();
  auto sizes = [&form] { return std::count(form.Seen.begin(), form.Seen.end(), WM_SIZE); };
  const auto before = sizes();
  form.SetWindowState(TWindowState::wsMaximized);
  EXPECT_EQ(sizes(), before + 1);
  form.SetWindowState(TWindowState::wsMinimized);
  EXPECT_EQ(sizes(), before + 1) << "minimised in a host without a main form: the hook drops it";
  // Minimised from maximised it comes back maximised: the borders of a maximised form, the
  // caption raised by the frame.
  EXPECT_TRUE(form.RestoreToMaximized());
  EXPECT_EQ(TNCLFormStyleHook::BorderSize(&form).Size, (nx_graphics::TRect{8, 29, 8, 8}));
  form.SetWindowState(TWindowState::wsNormal);
  EXPECT_EQ(sizes(), before + 2);
  form.SetWindowState(TWindowState::wsMinimized);
  EXPECT_FALSE(form.RestoreToMaximized());
  EXPECT_EQ(TNCLFormStyleHook::BorderSize(&form).Size, (nx_graphics::TRect{4, 22, 4, 4}));
}

TEST_F(NCLFormTest, ANewCaptionOfAShownStyledFormRepaintsItsCaptionBar) {
  TStyled styled;
  TNCLForm form(nullptr);
  form.SetText(u"Vlastnosti");
  form.SetBounds(0, 0, 240, 120);
  form.Show();
  ASSERT_GT(form.NonClientWidths().Top, 0);
  Application().ProcessMessages();
  auto& backend = Application().Backend();
  ASSERT_FALSE(backend.UpdateRegion(form.Handle()).Contains(60, 5));
  form.SetText(u"Nové vlastnosti");
  EXPECT_TRUE(backend.UpdateRegion(form.Handle()).Contains(60, 5)) << "the caption bar shows the old title";
}

TEST_F(NCLFormTest, MainFormIsForgottenWhenFreed) {
  auto* main = new TForm(nullptr);
  Application().SetMainForm(main);
  TObject::Free(main);
  EXPECT_EQ(Application().MainForm(), nullptr);
}

// The styled frame of a form with a label-sized child, in three kinds.
TSurface StyledFormPicture(TFormBorderStyle AStyle, bool ASuppress) {
  TNCLForm form(nullptr);
  form.SetBorderStyle(AStyle);
  form.SetSuppressIconAndTitle(ASuppress);
  form.SetText(u"Vlastnosti");
  form.SetBounds(0, 0, 240, 120);
  form.Show();
  return RenderToSurface(form);
}

TEST_F(NCLFormTest, ABareCaptionFormHasItsFrameInTheCaptionsColour) {
  TStyled styled;
  TNCLForm form(nullptr);
  form.SetSuppressIconAndTitle(true);
  form.SetText(u"Vlastnosti");
  form.SetBounds(0, 0, 240, 120);
  form.Show();
  const TSurface s = RenderToSurface(form);
  const nx_widgets::TSpacing nc = form.NonClientWidths();
  ASSERT_GT(nc.Top, 7);
  const nx_graphics::TPixel caption = s.Pixel(7, 7);
  // The three 6-pixel strips, as far as the frame reaches (the client is painted over them).
  for (int y = nc.Top; y < 120; ++y) {
    for (int x = 0; x < std::min(6, nc.Left); ++x) ASSERT_EQ(s.Pixel(x, y), caption) << x << "," << y;
    for (int x = 240 - std::min(6, nc.Right); x < 240; ++x) ASSERT_EQ(s.Pixel(x, y), caption) << x << "," << y;
  }
  for (int y = 120 - std::min(6, nc.Bottom); y < 120; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(s.Pixel(x, y), caption) << x << "," << y;
  // The caption text and the icon are covered.
  auto* hook = dynamic_cast<TNCLFormStyleHook*>(nx_styles::TStyleEngine::HookOf(&form));
  ASSERT_NE(hook, nullptr);
  ASSERT_GT(hook->CaptionRect().Right, hook->CaptionRect().Left);
  ASSERT_GT(hook->SysMenuButtonRect().Right, hook->SysMenuButtonRect().Left);
  for (const nx_graphics::TRect& r : {hook->CaptionRect(), hook->SysMenuButtonRect()})
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) ASSERT_EQ(s.Pixel(x, y), caption) << x << "," << y;
}

TEST_F(NCLFormTest, PicturesOfTheStyledFrame) {
  TStyled styled;
  const TSurface normal = StyledFormPicture(TFormBorderStyle::bsSizeable, false);
  EXPECT_TRUE(MatchesGolden(normal, "form_kit"));
  EXPECT_TRUE(MatchesGolden(StyledFormPicture(TFormBorderStyle::bsToolWindow, false), "form_kit_tool"));
  const TSurface bare = StyledFormPicture(TFormBorderStyle::bsSizeable, true);
  EXPECT_TRUE(MatchesGolden(bare, "form_kit_bare_caption"));
  // Without icon and title the caption is one colour from the left edge to the close button.
  const nx_graphics::TPixel caption = bare.Pixel(7, 7);
  for (int x = 0; x < 180; ++x) ASSERT_EQ(bare.Pixel(x, 11), caption) << "x = " << x;
  EXPECT_NE(normal.Pixel(12, 11), caption) << "the icon is drawn in the normal caption";
}

TEST_F(NCLFormTest, PictureUnderTheSystemStyleHasNoFrameOfItsOwn) {
  TNCLForm form(nullptr);
  form.SetSuppressIconAndTitle(true);
  form.SetBounds(0, 0, 120, 60);
  form.Show();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(form), "form_system"));
}

}  // namespace
}  // namespace nvcl_test

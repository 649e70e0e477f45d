// The speed button and its glyph painter: the glyph-count rules, groups with latching and
// AllowAllUp, the hot look shown as pressed, the layout of glyph and caption in the four
// layouts, the DrawText flag resolution, image-list images (hot index unused, greyed when
// disabled), the shared glyph lists, and golden pictures of the four states in the plain
// system style, in a style built in code and in the classic look.
#include "nx/nvcl/buttons/uVCLSpeedButton.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNCLPanel.h"

#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace nvcl_test;
using namespace nx_nvcl;
using nx_graphics::TRecordingCanvas;
using nx_graphics::TRasterCanvas;

class SpeedButton : public NvclTest {};

// ---------------------------------------------------------------------------
// Glyph counts

TEST_F(SpeedButton, GlyphCountFollowsTheGlyphsShapeAndIsBounded) {
  TForm form(nullptr);
  TVCLSpeedButton button(&form);
  struct TCase {
    int Width, Height, Before, After;
  };
  // A width that is a whole multiple of the height sets the count (five or more: 1); any
  // other width keeps the count set before.
  const TCase cases[] = {{64, 16, 1, 4}, {72, 16, 2, 2}, {80, 16, 3, 1}, {32, 16, 1, 2}, {16, 16, 4, 1}};
  for (const TCase& c : cases) {
    button.SetNumGlyphs(c.Before);
    button.SetGlyph(StripOf(c.Width, c.Height, {nx_graphics::clRed}));
    EXPECT_EQ(c.After, button.NumGlyphs()) << c.Width << "x" << c.Height;
  }
  button.SetNumGlyphs(7);
  EXPECT_EQ(4, button.NumGlyphs());
  button.SetNumGlyphs(0);
  EXPECT_EQ(4, button.NumGlyphs());
  button.SetNumGlyphs(-3);
  EXPECT_EQ(4, button.NumGlyphs());
  // Margin below -1 is ignored.
  button.SetMargin(5);
  button.SetMargin(-2);
  EXPECT_EQ(5, button.Margin());
  button.SetMargin(-1);
  EXPECT_EQ(-1, button.Margin());
}

// ---------------------------------------------------------------------------
// Groups

struct TGroup {
  TForm Form{nullptr};
  std::vector<TVCLSpeedButton*> Buttons;
  std::vector<std::string> Log;
  explicit TGroup(int ACount = 3) {
    Form.SetBounds(0, 0, 200, 60);
    for (int i = 0; i < ACount; ++i) {
      auto* b = new TVCLSpeedButton(&Form);
      b->SetParent(&Form);
      b->SetBounds(10 + i * 30, 10, 23, 22);
      b->SetGroupIndex(1);
      b->OnClick = [this, i, b](TObject*) { Log.push_back(std::to_string(i) + (b->Down() ? " down" : " up")); };
      Buttons.push_back(b);
    }
    Form.ShowForm();
  }
  void Click(int AIndex) { TUserInput::Click(*Buttons[size_t(AIndex)], 5, 5); }
  std::string Downs() const {
    std::string s;
    for (auto* b : Buttons) s += b->Down() ? '1' : '0';
    return s;
  }
};

TEST_F(SpeedButton, AGroupLatchesOneButtonAndKeepsItDownWithoutAllowAllUp) {
  TGroup g;
  g.Click(0);
  EXPECT_EQ("100", g.Downs());
  EXPECT_EQ(bsExclusive, g.Buttons[0]->State());
  g.Click(2);
  EXPECT_EQ("001", g.Downs());
  EXPECT_EQ(bsUp, g.Buttons[0]->State());
  // The latched button cannot be raised by a click nor by the program.
  g.Click(2);
  EXPECT_EQ("001", g.Downs());
  g.Buttons[2]->SetDown(false);
  EXPECT_EQ("001", g.Downs());
  // The click comes after the change: the handler sees the new state.
  EXPECT_EQ((std::vector<std::string>{"0 down", "2 down", "2 down"}), g.Log);
  // A button of no group never stays down.
  TVCLSpeedButton lone(&g.Form);
  lone.SetParent(&g.Form);
  lone.SetDown(true);
  EXPECT_FALSE(lone.Down());
}

TEST_F(SpeedButton, AllowAllUpIsSharedByTheGroupAndLetsTheLastButtonRise) {
  TGroup g;
  g.Click(1);
  g.Buttons[2]->SetAllowAllUp(true);
  for (auto* b : g.Buttons) EXPECT_TRUE(b->AllowAllUp());
  g.Click(1);
  EXPECT_EQ("000", g.Downs());
  EXPECT_EQ(bsUp, g.Buttons[1]->State());
  g.Buttons[0]->SetDown(true);
  EXPECT_EQ("100", g.Downs());
  g.Buttons[0]->SetDown(false);
  EXPECT_EQ("000", g.Downs());
  // Another group is not touched.
  g.Buttons[2]->SetGroupIndex(2);
  g.Buttons[2]->SetDown(true);
  g.Buttons[0]->SetDown(true);
  EXPECT_EQ("101", g.Downs());
}

TEST_F(SpeedButton, TheBottomRowCountsAsInsideTheRightColumnDoesNot) {
  TGroup g(1);
  TVCLSpeedButton& b = *g.Buttons[0];
  TUserInput::MouseDown(b, 5, 5);
  TUserInput::MouseMove(b, 5, b.ClientHeight());
  EXPECT_EQ(bsDown, b.State());
  TUserInput::MouseMove(b, 5, b.ClientHeight() + 1);
  EXPECT_EQ(bsUp, b.State());
  TUserInput::MouseMove(b, b.ClientWidth(), 5);
  EXPECT_EQ(bsUp, b.State());
  TUserInput::MouseMove(b, b.ClientWidth() - 1, 5);
  EXPECT_EQ(bsDown, b.State());
  TUserInput::MouseUp(b, 5, b.ClientHeight());
  EXPECT_TRUE(b.Down());  // released inside: a click, latched in its group
  EXPECT_EQ((std::vector<std::string>{"0 down"}), g.Log);
}

TEST_F(SpeedButton, ALatchedButtonReleasedOutsideStaysLatchedAndARaisedOneUnchecksItsAction) {
  TGroup g(2);
  auto* action = new TCustomAction(&g.Form);
  action->SetGroupIndex(1);
  action->OnExecute = [](TObject*) {};
  g.Buttons[0]->SetAction(action);
  action->SetChecked(true);
  ASSERT_TRUE(g.Buttons[0]->Down());
  // Pressed again and released outside: still latched, no click.
  TUserInput::MouseDown(*g.Buttons[0], 5, 5);
  TUserInput::MouseUp(*g.Buttons[0], 5, 40);
  EXPECT_TRUE(g.Buttons[0]->Down());
  EXPECT_EQ(bsExclusive, g.Buttons[0]->State());
  // Another button of the group goes down: the first rises and its action is unchecked.
  g.Click(1);
  EXPECT_FALSE(g.Buttons[0]->Down());
  EXPECT_EQ(bsUp, g.Buttons[0]->State());
  EXPECT_FALSE(action->Checked());
}

TEST_F(SpeedButton, ReleasingOutsideDoesNotClick) {
  TGroup g(1);
  TVCLSpeedButton& b = *g.Buttons[0];
  TUserInput::MouseDown(b, 5, 5);
  EXPECT_EQ(bsDown, b.State());
  TUserInput::MouseMove(b, 40, 5);
  EXPECT_EQ(bsUp, b.State());
  TUserInput::MouseMove(b, 5, 5);
  EXPECT_EQ(bsDown, b.State());
  TUserInput::MouseUp(b, 60, 5);
  EXPECT_TRUE(g.Log.empty());
  EXPECT_FALSE(b.Down());
  EXPECT_FALSE(b.Dragging());
}

// Alt with the caption's underlined letter clicks the button on a framework form: only an
// enabled, visible button whose parent shows.
TEST_F(SpeedButton, TheCaptionsAcceleratorClicksTheButton) {
  TNCLForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* panel = new TNCLPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 0, 300, 100);
  auto* edit = new TWinControl(&form);
  edit->SetParent(&form);
  edit->SetBounds(0, 120, 100, 20);
  auto* button = new TVCLSpeedButton(&form);
  button->SetParent(panel);
  button->SetText(u"&Uložiť");
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  form.Show();
  edit->SetFocus();
  TUserInput::PressKey(u'U', ssAlt);
  EXPECT_EQ(1, clicks);
  TUserInput::PressKey(u'L', ssAlt);  // not its accelerator
  EXPECT_EQ(1, clicks);
  button->SetEnabled(false);
  TUserInput::PressKey(u'U', ssAlt);
  EXPECT_EQ(1, clicks);
  button->SetEnabled(true);
  panel->SetVisible(false);
  TUserInput::PressKey(u'U', ssAlt);
  EXPECT_EQ(1, clicks);
  panel->SetVisible(true);
  TUserInput::PressKey(u'U', ssAlt);
  EXPECT_EQ(2, clicks);
}

TEST_F(SpeedButton, DoubleClickReachesOnlyADownButton) {
  // The application's clock stands still: two clicks in a row make a double-click.
  TGroup g(2);
  TVCLSpeedButton& grouped = *g.Buttons[0];
  TVCLSpeedButton& lone = *g.Buttons[1];
  lone.SetGroupIndex(0);
  int doubles = 0;
  grouped.OnDblClick = lone.OnDblClick = [&](TObject*) { ++doubles; };
  TUserInput::Click(lone, 5, 5);
  TUserInput::Click(lone, 5, 5);
  EXPECT_EQ(0, doubles);
  EXPECT_EQ(2u, g.Log.size()) << "both presses click";
  fApp.AdvanceClock(2000);
  TUserInput::Click(grouped, 5, 5);  // down
  TUserInput::Click(grouped, 5, 5);  // the double-click on the down button
  EXPECT_EQ(1, doubles);
  EXPECT_TRUE(grouped.Down());
}

TEST_F(SpeedButton, AFlatButtonTracksTheMouseAfterAClick) {
  TGroup g(1);
  TVCLSpeedButton& b = *g.Buttons[0];
  b.SetGroupIndex(0);
  b.SetFlat(true);
  TUserInput::MouseMove(b, 5, 5);
  EXPECT_TRUE(b.MouseInControl());
  // The release clears the hot state and the tracking finds the mouse still over the button.
  TUserInput::Click(b, 5, 5);
  EXPECT_EQ(1u, g.Log.size());
  EXPECT_TRUE(b.MouseInControl());
  EXPECT_EQ(bsUp, b.State());
  TUserInput::MouseMove(g.Form, 150, 50);
  EXPECT_FALSE(b.MouseInControl());
  // A disabled flat button does not turn hot under a style that is off.
  TClassicLook classic;
  b.SetEnabled(false);
  TUserInput::MouseMove(b, 5, 5);
  EXPECT_FALSE(b.MouseInControl());
}

// ---------------------------------------------------------------------------
// Layout

TEST_F(SpeedButton, LayoutPlacesGlyphAndCaptionByTheMarginAndSpacingRules) {
  TForm form(nullptr);
  TVCLSpeedButton button(&form);
  button.SetGlyph(StripOf(16, 16, {nx_graphics::clRed}));
  TRecordingCanvas canvas(100, 40);
  canvas.Font = button.Font();
  // The caption's measures on this font.
  TRect calc{0, 0, 100, 0};
  canvas.DrawText(u"Ab", calc, nx_graphics::DT_CALCRECT);
  const int tw = calc.Width(), th = calc.Height();
  ASSERT_EQ(15, tw);
  ASSERT_EQ(13, th);
  struct TCase {
    TButtonLayout Layout;
    int Margin, Spacing;
    TPoint Glyph;
    TRect Text;
  };
  // Client (10, 5)-(110, 45), 100 x 40; glyph 16 x 16; caption 15 x 13.
  const TCase cases[] = {
      // Centred: margin (100 - 16 - 15 - 4 + 1) / 2 = 33.
      {blGlyphLeft, -1, 4, {43, 17}, {63, 19, 78, 32}},
      {blGlyphRight, -1, 4, {61, 17}, {42, 19, 57, 32}},
      // Vertically: margin (40 - 16 - 13 - 4 + 1) / 2 = 4.
      {blGlyphTop, -1, 4, {52, 9}, {53, 29, 68, 42}},
      {blGlyphBottom, -1, 4, {52, 25}, {53, 8, 68, 21}},
      // Margin and spacing both free: a third each, (100 - 31) / 3 = 23.
      {blGlyphLeft, -1, -1, {33, 17}, {72, 19, 87, 32}},
      // A fixed margin with free spacing: (100 - 2 - 31) / 2 = 33.
      {blGlyphLeft, 2, -1, {12, 17}, {61, 19, 76, 32}},
      {blGlyphBottom, 0, 2, {52, 29}, {53, 14, 68, 27}}};
  for (const TCase& c : cases) {
    const TButtonLayoutResult r = button.GlyphPainter().ComputeLayout(canvas, TRect{10, 5, 110, 45}, TPoint{0, 0},
                                                                       u"Ab", c.Layout, c.Margin, c.Spacing, 0);
    EXPECT_EQ(c.Glyph, r.GlyphPos) << int(c.Layout) << " " << c.Margin << " " << c.Spacing;
    EXPECT_EQ(c.Text, r.TextBounds) << int(c.Layout) << " " << c.Margin << " " << c.Spacing;
  }
  // The offset moves both; right-to-left alignment (DT_RIGHT) swaps left and right.
  const TButtonLayoutResult moved = button.GlyphPainter().ComputeLayout(canvas, TRect{10, 5, 110, 45}, TPoint{1, 1},
                                                                         u"Ab", blGlyphLeft, -1, 4, 0);
  EXPECT_EQ((TPoint{44, 18}), moved.GlyphPos);
  const TButtonLayoutResult swapped = button.GlyphPainter().ComputeLayout(
      canvas, TRect{10, 5, 110, 45}, TPoint{0, 0}, u"Ab", blGlyphLeft, -1, 4, nx_graphics::DT_RIGHT);
  EXPECT_EQ((TPoint{61, 17}), swapped.GlyphPos);
  // No caption: no spacing, the glyph centred.
  const TButtonLayoutResult alone = button.GlyphPainter().ComputeLayout(canvas, TRect{0, 0, 100, 40}, TPoint{0, 0},
                                                                         u"", blGlyphLeft, -1, 4, 0);
  EXPECT_EQ((TPoint{42, 12}), alone.GlyphPos);
}

// ---------------------------------------------------------------------------
// Caption flags

TEST_F(SpeedButton, ContradictoryDrawTextFlagsAreResolved) {
  using namespace nx_graphics;
  struct TCase {
    unsigned In, Out;
  };
  const TCase cases[] = {{DT_CENTER | DT_RIGHT, DT_CENTER},
                         {DT_VCENTER | DT_BOTTOM, DT_VCENTER},
                         {DT_WORDBREAK | DT_SINGLELINE, DT_WORDBREAK},
                         {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE},
                         {DT_CENTER | DT_VCENTER | DT_NOCLIP | DT_END_ELLIPSIS, DT_CENTER | DT_VCENTER | DT_NOCLIP |
                                                                                    DT_END_ELLIPSIS}};
  for (const TCase& c : cases) EXPECT_EQ(c.Out, ResolveDrawTextFlags(c.In)) << c.In;

  // A caption with DT_RIGHT among its flags is still drawn centred.
  TForm form(nullptr);
  TVCLSpeedButton button(&form);
  button.SetBounds(0, 0, 80, 24);
  button.SetText(u"Uložiť");
  button.SetDrawTextFlags(DT_RIGHT);
  TRecordingCanvas canvas(80, 24);
  button.Paint(canvas);
  bool seen = false;
  for (const auto& call : canvas.Calls())
    if (call.Name == "DrawText" && call.Text == u"Uložiť") {
      ASSERT_GE(call.Args.size(), 5u);
      const unsigned flags = unsigned(call.Args[4]);
      if (flags & DT_CALCRECT) continue;  // the measuring of the layout
      seen = true;
      EXPECT_TRUE(flags & DT_CENTER);
      EXPECT_FALSE(flags & DT_RIGHT);
    }
  EXPECT_TRUE(seen) << canvas.Log();
}

// ---------------------------------------------------------------------------
// Pictures

// A 40 x 30 button at (10, 10) of a shown white form, with a glyph; a 16 x 16 glyph without a
// caption lies at (12, 7) of the button.
struct TButtonOnForm {
  TForm Form{nullptr};
  TVCLSpeedButton* Button;
  explicit TButtonOnForm(const nx_graphics::TSurface& AGlyph) {
    Form.SetBounds(0, 0, 100, 60);
    Form.SetColor(nx_graphics::clWhite);
    Button = new TVCLSpeedButton(&Form);
    Button->SetParent(&Form);
    Button->SetBounds(10, 10, 40, 30);
    Button->SetGlyph(AGlyph);
    Form.ShowForm();
  }
};

TEST_F(SpeedButton, HotLookShownAsPressedPicksTheThirdPicture) {
  TButtonOnForm f(FourColourStrip());
  TVCLSpeedButton* b = f.Button;
  b->SetDrawHotAsExclusive(true);
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 20, 15));
  TUserInput::MouseMove(*b, 3, 3);
  ASSERT_TRUE(b->MouseInControl());
  EXPECT_EQ(kFourColours[2], ColourAt(*b, 20, 15));
  // Without the option the hot button shows its up picture.
  b->SetDrawHotAsExclusive(false);
  b->Invalidate();
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 20, 15));
  TUserInput::MouseMove(f.Form, 90, 50);
  EXPECT_FALSE(b->MouseInControl());
}

TEST_F(SpeedButton, HotLookUnderALoadedStyleHasNoFace) {
  TKitStyle kit;
  TButtonOnForm f(FourColourStrip());
  TVCLSpeedButton* b = f.Button;
  // The face of the style shows at the corner inside the transparent border; without it the
  // form's ground shows there.
  const TColor ground = ColourAt(f.Form, 5, 5);
  EXPECT_NE(ground, ColourAt(*b, 3, 3));
  b->SetDrawHotAsExclusive(true);
  TUserInput::MouseMove(*b, 3, 3);
  EXPECT_EQ(ground, ColourAt(*b, 3, 3));
  EXPECT_EQ(ground, ColourAt(*b, 0, 0)) << "the transparent border";
  EXPECT_EQ(kFourColours[2], ColourAt(*b, 20, 15));
}

TEST_F(SpeedButton, ExtremeMarginsAndSpacingsStillPaint) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  constexpr int kPlace = nx_graphics::kMaxPlace;
  TButtonOnForm f(StripOf(16, 16, {nx_graphics::clRed}));
  TVCLSpeedButton* b = f.Button;
  b->SetText(u"Ab");
  struct {
    TButtonLayout Layout;
    int Margin, Spacing;
  } const cases[] = {
      {blGlyphLeft, kMax, kMax},   {blGlyphLeft, -1, kMax},   {blGlyphLeft, -1, kMin},
      {blGlyphRight, kMax, kMax},  {blGlyphRight, kMax, -1},  {blGlyphRight, -1, kMax},
      {blGlyphTop, kMax, kMax},    {blGlyphTop, -1, kMax},    {blGlyphBottom, kMax, kMax},
      {blGlyphBottom, kMax, -1},   {blGlyphLeft, kMin, kMin}, {blGlyphTop, kMin, 5},
  };
  TRecordingCanvas canvas(100, 40);
  canvas.Font = b->Font();
  for (const auto& c : cases) {
    b->SetLayout(c.Layout);
    b->SetMargin(c.Margin);
    b->SetSpacing(c.Spacing);
    const nx_graphics::TSurface picture = RenderToSurface(*b);  // no overflow on the way
    EXPECT_EQ(b->Width(), picture.Width());
    for (TPoint offset : {TPoint{0, 0}, TPoint{kMax, kMin}}) {
      const TButtonLayoutResult r = b->GlyphPainter().ComputeLayout(canvas, TRect{0, 0, 100, 40}, offset, u"Ab",
                                                                    b->Layout(), b->Margin(), b->Spacing(), 0);
      for (int v : {r.GlyphPos.X, r.GlyphPos.Y, r.TextBounds.Left, r.TextBounds.Top, r.TextBounds.Right,
                    r.TextBounds.Bottom})
        EXPECT_LE(std::abs(v), kPlace) << int(c.Layout) << " " << c.Margin << " " << c.Spacing;
      EXPECT_LE(r.TextBounds.Left, r.TextBounds.Right);
      EXPECT_LE(r.TextBounds.Top, r.TextBounds.Bottom);
    }
  }
  // A margin far beyond the button puts the glyph out of sight on the far side.
  b->SetLayout(blGlyphLeft);
  b->SetMargin(kMax);
  b->SetSpacing(0);
  const TButtonLayoutResult far = b->GlyphPainter().ComputeLayout(canvas, TRect{0, 0, 100, 40}, TPoint{0, 0}, u"Ab",
                                                                  blGlyphLeft, kMax, 0, 0);
  EXPECT_EQ(kPlace, far.GlyphPos.X);
  EXPECT_EQ(12, far.GlyphPos.Y);
}

TEST_F(SpeedButton, ADisabledButtonShowsItsOnlyPictureUnchanged) {
  TButtonOnForm f(StripOf(16, 16, {nx_graphics::RGB(30, 120, 200)}));
  TVCLSpeedButton* b = f.Button;
  const nx_graphics::TSurface enabled = RenderToSurface(*b);
  b->SetEnabled(false);
  const nx_graphics::TSurface disabled = RenderToSurface(*b);
  EXPECT_EQ(bsDisabled, b->State());
  for (int y = 7; y < 23; ++y)
    for (int x = 12; x < 28; ++x) ASSERT_EQ(enabled.Pixel(x, y), disabled.Pixel(x, y)) << x << "," << y;
  // A four-picture glyph shows its second picture when disabled.
  b->SetGlyph(FourColourStrip());
  EXPECT_EQ(kFourColours[1], ColourAt(*b, 20, 15));
}

TEST_F(SpeedButton, ImagesIgnoreTheHotIndexAndGreyWhenDisabled) {
  nx_graphics::TImageList images(16, 16);
  images.Add(StripOf(48, 16, {nx_graphics::clRed, nx_graphics::clLime, nx_graphics::clBlue}));
  TButtonOnForm f(StripOf(16, 16, {nx_graphics::clYellow}));
  TVCLSpeedButton* b = f.Button;
  b->SetImages(&images);
  EXPECT_TRUE(b->Glyph().Empty()) << "a list clears the glyph";
  b->SetImageIndex(0);
  b->SetHotImageIndex(1);
  TUserInput::MouseMove(*b, 3, 3);
  ASSERT_TRUE(b->MouseInControl());
  EXPECT_EQ(nx_graphics::clRed, ColourAt(*b, 20, 15));
  b->SetEnabled(false);
  const nx_graphics::TPixel grey = GreyedImage(nx_graphics::TSurface(1, 1, nx_graphics::ColorToPixel(nx_graphics::clRed))).Pixel(0, 0);
  EXPECT_EQ(nx_graphics::PixelToColor(grey), ColourAt(*b, 20, 15));
  EXPECT_EQ(nx_graphics::RGB(165, 165, 165), nx_graphics::PixelToColor(grey));
  b->SetDisabledImageIndex(2);
  EXPECT_EQ(nx_graphics::clBlue, ColourAt(*b, 20, 15));
  // An index outside the list draws nothing.
  b->SetEnabled(true);
  b->SetImageIndex(9);
  EXPECT_NE(nx_graphics::clRed, ColourAt(*b, 20, 15));
  b->SetImages(nullptr);
}

TEST_F(SpeedButton, TheButtonFollowsItsImageListAndLetsGoOfAFreedOne) {
  auto images = std::make_unique<nx_graphics::TImageList>(16, 16);
  images->Add(StripOf(32, 16, {nx_graphics::clRed, nx_graphics::clLime}));
  TButtonOnForm f(StripOf(16, 16, {nx_graphics::clYellow}));
  TVCLSpeedButton* b = f.Button;
  b->SetImages(images.get());
  b->SetImageIndex(0);
  EXPECT_EQ(nx_graphics::clRed, ColourAt(*b, 20, 15));
  // A change of the list repaints the button.
  nx_widgets::TWindowBackend& backend = Application().Backend();
  const HWND form = f.Form.Handle();
  backend.ValidateRegion(form, backend.UpdateRegion(form));
  images->Delete(0);
  EXPECT_TRUE(backend.UpdateRegion(form).Contains(20, 20));
  EXPECT_EQ(nx_graphics::clLime, ColourAt(*b, 20, 15));
  // Freed, the list is let go of.
  images.reset();
  EXPECT_EQ(b->Images(), nullptr);
  EXPECT_NE(nx_graphics::clLime, ColourAt(*b, 20, 15));
}

TEST_F(SpeedButton, TheActionLinkKeepsDownGroupAndImageWithTheAction) {
  nx_graphics::TImageList images(16, 16);
  images.Add(StripOf(48, 16, {nx_graphics::clRed, nx_graphics::clLime, nx_graphics::clBlue}));
  TButtonOnForm f(StripOf(16, 16, {nx_graphics::clYellow}));
  TVCLSpeedButton* b = f.Button;
  b->SetImages(&images);
  nx_widgets::TCustomAction action(nullptr);
  action.SetGroupIndex(4);
  action.SetImageIndex(1);
  int executed = 0;
  action.OnExecute = [&](TObject*) { ++executed; };
  b->SetAction(&action);
  EXPECT_EQ(b->GroupIndex(), 4);
  EXPECT_EQ(b->ImageIndex(), 1);
  EXPECT_EQ(nx_graphics::clLime, ColourAt(*b, 20, 15));
  // The action's changes reach the button that still shows its values.
  action.SetChecked(true);
  EXPECT_TRUE(b->Down());
  action.SetGroupIndex(5);
  EXPECT_EQ(b->GroupIndex(), 5);
  action.SetImageIndex(2);
  EXPECT_EQ(nx_graphics::clBlue, ColourAt(*b, 20, 15));
  // Another button of the group goes down: this one rises and unchecks its action.
  auto* other = new TVCLSpeedButton(&f.Form);
  other->SetParent(&f.Form);
  other->SetBounds(60, 10, 30, 30);
  other->SetGroupIndex(5);
  other->SetDown(true);
  EXPECT_FALSE(b->Down());
  EXPECT_FALSE(action.Checked());
  // A click without a handler of the button's own runs the action.
  TUserInput::Click(*b, 5, 5);
  EXPECT_EQ(executed, 1);
  b->SetAction(nullptr);
  b->SetImages(nullptr);
  // Without a list of its own, an empty glyph takes the picture from the action's list; a
  // glyph of its own stays.
  nx_widgets::TActionList actions(nullptr);
  actions.SetImages(&images);
  action.SetActionList(&actions);
  action.SetImageIndex(0);
  TVCLSpeedButton plain(&f.Form), ownGlyph(&f.Form);
  plain.SetParent(&f.Form);
  plain.SetBounds(10, 10, 40, 30);
  ownGlyph.SetParent(&f.Form);
  ownGlyph.SetBounds(55, 10, 40, 30);
  ownGlyph.SetGlyph(StripOf(16, 16, {nx_graphics::clYellow}));
  plain.SetAction(&action);
  ownGlyph.SetAction(&action);
  EXPECT_EQ(nx_graphics::clRed, ColourAt(plain, 20, 15));
  EXPECT_EQ(nx_graphics::clYellow, ColourAt(ownGlyph, 20, 15));
  plain.SetAction(nullptr);
  ownGlyph.SetAction(nullptr);
  EXPECT_EQ(actions.ActionCount(), 1);
  action.SetActionList(nullptr);
  EXPECT_EQ(actions.ActionCount(), 0);
}

TEST_F(SpeedButton, PaintersShareTheirListsAndGiveSlotsBack) {
  ASSERT_EQ(nullptr, TVCLGlyphCache::Instance());
  {
    TForm form(nullptr);
    TVCLSpeedButton a(&form), b(&form), c(&form);
    ASSERT_NE(nullptr, TVCLGlyphCache::Instance());
    a.SetGlyph(StripOf(32, 16, {nx_graphics::clRed, nx_graphics::clLime}));
    b.SetGlyph(StripOf(16, 16, {nx_graphics::clBlue}));
    c.SetGlyph(StripOf(20, 10, {nx_graphics::clBlue}));
    EXPECT_EQ(0, a.GlyphPainter().MakeStatePicture(bsUp));
    EXPECT_EQ(1, a.GlyphPainter().MakeStatePicture(bsDisabled));
    // Two pictures: down is drawn as up.
    EXPECT_EQ(0, a.GlyphPainter().MakeStatePicture(bsDown));
    EXPECT_EQ(2, b.GlyphPainter().MakeStatePicture(bsUp));
    EXPECT_EQ(a.GlyphPainter().GlyphList(), b.GlyphPainter().GlyphList());
    EXPECT_EQ(0, c.GlyphPainter().MakeStatePicture(bsUp));
    EXPECT_EQ(2, TVCLGlyphCache::Instance()->ListCount());
    // A new glyph frees a's slots; b's next picture takes the first free one.
    a.SetGlyph(nx_graphics::TSurface());
    EXPECT_EQ(0, b.GlyphPainter().MakeStatePicture(bsDisabled));
    EXPECT_EQ(nx_graphics::ColorToPixel(nx_graphics::clBlue),
              b.GlyphPainter().GlyphList()->Image(2).Pixel(3, 3));
    EXPECT_EQ(2, b.GlyphPainter().GlyphList()->UsedCount());
    c.SetGlyph(nx_graphics::TSurface());
    EXPECT_EQ(1, TVCLGlyphCache::Instance()->ListCount());
    EXPECT_EQ(3, TVCLCustomSpeedButton::LiveCount());
  }
  EXPECT_EQ(nullptr, TVCLGlyphCache::Instance());
  EXPECT_EQ(0, TVCLCustomSpeedButton::LiveCount());
}

TEST_F(SpeedButton, FixedTransparencyKeysTheChosenColour) {
  TForm form(nullptr);
  TVCLSpeedButton b(&form);
  nx_graphics::TBitmap glyph;
  glyph.Surface() = Filled(16, 16, nx_graphics::clLime);
  glyph.Surface().SetPixel(4, 4, nx_graphics::ColorToPixel(nx_graphics::clFuchsia));
  // Automatic: the bottom-left pixel's colour (lime) is see-through.
  b.SetGlyph(glyph);
  TVCLGlyphList* list = nullptr;
  int index = b.GlyphPainter().MakeStatePicture(bsUp);
  list = b.GlyphPainter().GlyphList();
  EXPECT_EQ(0, nx_graphics::PixelAlpha(list->Image(index).Pixel(0, 0)));
  EXPECT_EQ(255, nx_graphics::PixelAlpha(list->Image(index).Pixel(4, 4)));
  glyph.SetTransparentColor(nx_graphics::clFuchsia);
  b.SetGlyph(glyph);
  index = b.GlyphPainter().MakeStatePicture(bsUp);
  list = b.GlyphPainter().GlyphList();
  EXPECT_EQ(255, nx_graphics::PixelAlpha(list->Image(index).Pixel(0, 0)));
  EXPECT_EQ(0, nx_graphics::PixelAlpha(list->Image(index).Pixel(4, 4)));
}

// ---------------------------------------------------------------------------
// Golden pictures

// The four states of a captioned button with a four-picture glyph: up, down (latched), hot
// and disabled.
std::vector<nx_graphics::TSurface> FourStates(bool AFlat) {
  std::vector<nx_graphics::TSurface> pictures;
  for (int state = 0; state < 4; ++state) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 110, 40);
    auto* b = new TVCLSpeedButton(&form);
    b->SetParent(&form);
    b->SetBounds(4, 4, 100, 30);
    b->SetFlat(AFlat);
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    b->SetGlyph(GlyphPictures());
    b->SetText(u"Tlačiť");
    form.ShowForm();
    if (state == 1) b->SetDown(true);
    if (state == 2) TUserInput::MouseMove(*b, 50, 15);
    if (state == 3) b->SetEnabled(false);
    pictures.push_back(RenderToSurface(form));
  }
  return pictures;
}

TEST_F(SpeedButton, GoldenFourStatesInThePlainStyleAStyleAndTheClassicLook) {
  std::vector<std::vector<nx_graphics::TSurface>> rows;
  rows.push_back(FourStates(false));
  rows.push_back(FourStates(true));
  {
    TKitStyle kit;
    rows.push_back(FourStates(false));
  }
  {
    TClassicLook classic;
    rows.push_back(FourStates(false));
    rows.push_back(FourStates(true));
  }
  EXPECT_TRUE(MatchesGolden(Grid(rows), "speed_button_states"));
}

// A latched button pressed and dragged off and back stays latched, also when released
// outside; a disabled button takes no click and, enabled again, a latched one comes back
// latched; a button of no group goes down and up with the pointer and, released outside,
// rises without a click.
TEST_F(SpeedButton, ALatchedButtonStaysLatchedWhileDraggedAndThroughDisabling) {
  TGroup g(2);
  g.Click(0);
  ASSERT_EQ(bsExclusive, g.Buttons[0]->State());
  TVCLSpeedButton& b = *g.Buttons[0];
  TUserInput::MouseDown(b, 5, 5);
  EXPECT_EQ(bsExclusive, b.State());
  TUserInput::MouseMove(b, 50, 5);
  EXPECT_EQ(bsExclusive, b.State());
  TUserInput::MouseMove(b, 5, 5);
  EXPECT_EQ(bsExclusive, b.State());
  TUserInput::MouseUp(b, 50, 5);
  EXPECT_EQ(bsExclusive, b.State());
  EXPECT_EQ("10", g.Downs());
  // A disabled button takes no click.
  g.Log.clear();
  g.Buttons[1]->SetEnabled(false);
  g.Click(1);
  EXPECT_TRUE(g.Log.empty());
  EXPECT_EQ("10", g.Downs());
  RenderToSurface(g.Form);
  EXPECT_EQ(bsDisabled, g.Buttons[1]->State());
  // The latched button disabled and enabled again comes back latched.
  g.Buttons[0]->SetEnabled(false);
  RenderToSurface(g.Form);
  EXPECT_EQ(bsDisabled, g.Buttons[0]->State());
  g.Buttons[0]->SetEnabled(true);
  RenderToSurface(g.Form);
  EXPECT_EQ(bsExclusive, g.Buttons[0]->State());
  EXPECT_TRUE(g.Buttons[0]->Down());
  // A button without a group pressed and released outside: up, no click.
  TVCLSpeedButton lone(&g.Form);
  lone.SetParent(&g.Form);
  lone.SetBounds(100, 10, 23, 22);
  int clicks = 0;
  lone.OnClick = [&](TObject*) { ++clicks; };
  TUserInput::MouseDown(lone, 5, 5);
  EXPECT_EQ(bsDown, lone.State());
  TUserInput::MouseMove(lone, 5, 40);
  EXPECT_EQ(bsUp, lone.State());
  TUserInput::MouseMove(lone, 5, 22);
  EXPECT_EQ(bsDown, lone.State());
  TUserInput::MouseUp(lone, 23, 5);
  EXPECT_EQ(bsUp, lone.State());
  EXPECT_EQ(clicks, 0);
}

// Down outside a group stays up; a latched button of a group without AllowAllUp cannot be
// raised by the program, and with AllowAllUp it can.
TEST_F(SpeedButton, DownNeedsAGroupAndALatchedOneRisesOnlyWithAllowAllUp) {
  TGroup g(2);
  auto* loose = new TVCLSpeedButton(&g.Form);
  loose->SetParent(&g.Form);
  loose->SetDown(true);
  EXPECT_FALSE(loose->Down());
  EXPECT_EQ(bsUp, loose->State());
  g.Buttons[0]->SetDown(true);
  ASSERT_TRUE(g.Buttons[0]->Down());
  g.Buttons[0]->SetDown(false);
  EXPECT_TRUE(g.Buttons[0]->Down());
  EXPECT_EQ(bsExclusive, g.Buttons[0]->State());
  g.Buttons[1]->SetAllowAllUp(true);  // told to the whole group
  EXPECT_TRUE(g.Buttons[0]->AllowAllUp());
  g.Buttons[0]->SetDown(false);
  EXPECT_FALSE(g.Buttons[0]->Down());
  EXPECT_EQ(bsUp, g.Buttons[0]->State());
  EXPECT_EQ("00", g.Downs());
}

}  // namespace

// The speed button's states as the user makes them: the picture of each state for glyphs of
// one to four pictures and for image lists, the content offset of a pressed classic button,
// the latched dither, the hot look of flat buttons, the link look, groups on different
// parents, the right button, pressing a latched button, the accelerator of a grouped
// button, and the layout where the free space is negative (div truncates toward zero).
#include "nx/nvcl/buttons/uVCLSpeedButton.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNCLPanel.h"

#include "platform/runtime/Locale.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using nvcl_test::ColourAt;
using nvcl_test::FourColourStrip;
using nvcl_test::kFourColours;
using nvcl_test::StripOf;
using nvcl_test::TClassicLook;
using nx_graphics::TColor;
using nx_graphics::TPoint;
using nx_graphics::TRect;
using nx_nvcl::TButtonLayoutResult;
using nx_nvcl::TVCLSpeedButton;
using nx_widgets::TForm;
using nx_widgets::TUserInput;

class SpeedButtonStates : public nvcl_test::NvclTest {};

constexpr TColor kGround = nx_graphics::RGB(10, 190, 20);

// A captionless 40 x 30 button at (10, 10) of a shown form in kGround; a 16 x 16 glyph lies
// centred at (12, 7) of the button, its face (inside a see-through 1-pixel frame) at
// (13..26, 8..21).
struct TOnForm {
  TForm Form{nullptr};
  TVCLSpeedButton* Button;
  std::vector<std::string> Clicks;
  TOnForm() {
    Form.SetBounds(0, 0, 200, 80);
    Form.SetColor(kGround);
    Button = NewButton(&Form, 10, 10);
    Form.ShowForm();
  }
  TVCLSpeedButton* NewButton(nx_widgets::TWinControl* AParent, int AX, int AY) {
    auto* b = new TVCLSpeedButton(&Form);
    b->SetParent(AParent);
    b->SetBounds(AX, AY, 40, 30);
    b->OnClick = [this, b](TObject*) { Clicks.push_back(b->Down() ? "down" : "up"); };
    return b;
  }
};

// Which picture each state shows: a glyph of n pictures shows picture k for state k when
// k < n, else the first; the held-down state counts as up below three pictures.
TEST_F(SpeedButtonStates, EachStateShowsItsPictureOrTheFirst) {
  struct TCase {
    int Pictures;
    int Up, Disabled, Held, Latched;
  };
  const TCase cases[] = {{1, 0, 0, 0, 0}, {2, 0, 1, 0, 0}, {3, 0, 1, 2, 0}, {4, 0, 1, 2, 3}};
  for (const TCase& c : cases) {
    TOnForm f;
    TVCLSpeedButton* b = f.Button;
    nx_graphics::TSurface strip = StripOf(16 * c.Pictures, 16, {kFourColours[0]});
    if (c.Pictures == 2) strip = StripOf(32, 16, {kFourColours[0], kFourColours[1]});
    if (c.Pictures == 3) strip = StripOf(48, 16, {kFourColours[0], kFourColours[1], kFourColours[2]});
    if (c.Pictures == 4) strip = FourColourStrip();
    b->SetGlyph(strip);
    ASSERT_EQ(c.Pictures, b->NumGlyphs());
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    EXPECT_EQ(kFourColours[c.Up], ColourAt(*b, 20, 15)) << c.Pictures << " up";
    TUserInput::MouseDown(*b, 5, 5);
    EXPECT_EQ(nx_nvcl::bsDown, b->State());
    EXPECT_EQ(kFourColours[c.Held], ColourAt(*b, 20, 15)) << c.Pictures << " held";
    TUserInput::MouseUp(*b, 5, 5);
    ASSERT_TRUE(b->Down());
    EXPECT_EQ(nx_nvcl::bsExclusive, b->State());
    EXPECT_EQ(kFourColours[c.Latched], ColourAt(*b, 20, 15)) << c.Pictures << " latched";
    b->SetEnabled(false);
    EXPECT_EQ(kFourColours[c.Disabled], ColourAt(*b, 20, 15)) << c.Pictures << " disabled";
    // Enabled again, a latched button of a group goes back to its latched picture.
    b->SetEnabled(true);
    EXPECT_EQ(nx_nvcl::bsExclusive, b->State());
    EXPECT_EQ(kFourColours[c.Latched], ColourAt(*b, 20, 15)) << c.Pictures << " latched again";
  }
}

// A new glyph or a new picture count drops the pictures made before: the button shows the
// new slices at once.
TEST_F(SpeedButtonStates, ANewGlyphOrCountShowsAtOnce) {
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetGlyph(StripOf(16, 16, {nx_graphics::clRed}));
  EXPECT_EQ(nx_graphics::clRed, ColourAt(*b, 20, 15));
  b->SetGlyph(StripOf(16, 16, {nx_graphics::clBlue}));
  EXPECT_EQ(nx_graphics::clBlue, ColourAt(*b, 20, 15));
  // Four 16 x 16 pictures read as two of 32 x 16: the first slice holds the first two
  // pictures, centred at x (40 - 32 + 1) div 2 = 4.
  b->SetGlyph(FourColourStrip());
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 20, 15));
  b->SetNumGlyphs(2);
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 4 + 8, 15));
  EXPECT_EQ(kFourColours[1], ColourAt(*b, 4 + 24, 15));
  b->SetEnabled(false);
  EXPECT_EQ(kFourColours[2], ColourAt(*b, 4 + 8, 15));
  EXPECT_EQ(kFourColours[3], ColourAt(*b, 4 + 24, 15));
}

// Classic look: a pressed or latched button moves its content by (1, 1); a latched raised
// button fills its face with the dither of clBtnFace and clBtnHighlight.
TEST_F(SpeedButtonStates, AClassicPressedButtonMovesItsContentAndALatchedOneIsDithered) {
  TClassicLook classic;
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetGlyph(StripOf(16, 16, {kFourColours[0]}));
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 13, 15));
  EXPECT_NE(kFourColours[0], ColourAt(*b, 27, 15));
  TUserInput::MouseDown(*b, 5, 5);
  EXPECT_NE(kFourColours[0], ColourAt(*b, 13, 15)) << "moved right";
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 27, 15));
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 20, 22)) << "moved down";
  TUserInput::MouseUp(*b, 5, 5);
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 13, 15)) << "back in place";
  // Latched: still moved, on the dither.
  b->SetGroupIndex(1);
  TUserInput::Click(*b, 5, 5);
  ASSERT_TRUE(b->Down());
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 27, 15));
  const TColor face = nx_graphics::ColorToRGB(nx_graphics::clBtnFace);
  const TColor light = nx_graphics::ColorToRGB(nx_graphics::clBtnHighlight);
  ASSERT_NE(face, light);
  const TColor a = ColourAt(*b, 5, 5), c = ColourAt(*b, 6, 5), d = ColourAt(*b, 5, 6);
  EXPECT_TRUE((a == face && c == light && d == light) || (a == light && c == face && d == face))
      << std::hex << a << " " << c << " " << d;
}

// A flat button shows no face until the mouse is over it and loses it when the mouse leaves;
// in the classic look the hot face is an edge.
TEST_F(SpeedButtonStates, AFlatButtonShowsItsFaceOnlyWhileHot) {
  for (bool classicLook : {false, true}) {
    std::unique_ptr<TClassicLook> classic;
    if (classicLook) classic = std::make_unique<TClassicLook>();
    TOnForm f;
    TVCLSpeedButton* b = f.Button;
    b->SetFlat(true);
    const TPoint corner = classicLook ? TPoint{0, 0} : TPoint{3, 3};
    EXPECT_EQ(kGround, ColourAt(*b, corner.X, corner.Y)) << classicLook;
    TUserInput::MouseMove(*b, 20, 15);
    ASSERT_TRUE(b->MouseInControl()) << classicLook;
    EXPECT_NE(kGround, ColourAt(*b, corner.X, corner.Y)) << classicLook;
    TUserInput::MouseMove(f.Form, 150, 60);
    EXPECT_FALSE(b->MouseInControl()) << classicLook;
    EXPECT_EQ(kGround, ColourAt(*b, corner.X, corner.Y)) << classicLook;
  }
  // A raised button in the classic look does not turn hot.
  TClassicLook classic;
  TOnForm f;
  TUserInput::MouseMove(*f.Button, 20, 15);
  EXPECT_FALSE(f.Button->MouseInControl());
}

// Under the system style a pressed flat button moves its content one pixel right only.
TEST_F(SpeedButtonStates, APressedFlatButtonMovesItsContentRight) {
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetGlyph(StripOf(16, 16, {kFourColours[0]}));
  b->SetFlat(true);
  TUserInput::MouseDown(*b, 5, 5);
  EXPECT_NE(kFourColours[0], ColourAt(*b, 13, 15));
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 27, 15));
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 20, 8)) << "not moved down";
  EXPECT_NE(kFourColours[0], ColourAt(*b, 20, 22));
  TUserInput::MouseUp(*b, 5, 5);
  // A raised button keeps its content in place.
  b->SetFlat(false);
  TUserInput::MouseDown(*b, 5, 5);
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 13, 15));
  EXPECT_NE(kFourColours[0], ColourAt(*b, 27, 15));
  TUserInput::MouseUp(*b, 5, 5);
}

// In the classic look a flat button stays hot while dragged out and loses the hot look once
// released outside.
TEST_F(SpeedButtonStates, AFlatButtonDraggedOutStaysHotUntilReleased) {
  TClassicLook classic;
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetFlat(true);
  TUserInput::MouseMove(*b, 5, 5);
  ASSERT_TRUE(b->MouseInControl());
  TUserInput::MouseDown(*b, 5, 5);
  TUserInput::MouseMove(*b, 60, 5);
  EXPECT_TRUE(b->MouseInControl());
  EXPECT_EQ(nx_nvcl::bsUp, b->State());
  TUserInput::MouseUp(*b, 60, 5);
  EXPECT_FALSE(b->MouseInControl());
  EXPECT_EQ(kGround, ColourAt(*b, 0, 0));
  EXPECT_TRUE(f.Clicks.empty());
}

// Enabling a flat button under the mouse makes it hot at once.
TEST_F(SpeedButtonStates, EnablingAFlatButtonUnderTheMouseMakesItHot) {
  TClassicLook classic;
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetFlat(true);
  b->SetEnabled(false);
  TUserInput::MouseMove(*b, 20, 15);
  EXPECT_FALSE(b->MouseInControl());
  b->SetEnabled(true);
  EXPECT_TRUE(b->MouseInControl());
  EXPECT_NE(kGround, ColourAt(*b, 0, 0)) << "the hot edge";
}

// The link look: no button face, the hand cursor, the caption in the enabled colour and,
// disabled, in the disabled colour.
TEST_F(SpeedButtonStates, TheLinkLookDrawsNoFaceAndColoursTheCaption) {
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetBounds(10, 10, 120, 30);
  b->SetText(u"WWWWWW");
  b->SetDrawAsLinkEnabledColor(nx_graphics::clRed);
  b->SetDrawAsLinkDisabledColor(nx_graphics::clBlue);
  b->SetDrawAsLink(true);
  EXPECT_EQ(nx_widgets::crHandPoint, b->Cursor());
  EXPECT_EQ(kGround, ColourAt(*b, 3, 3));
  auto count = [&](auto AIs) {
    const nx_graphics::TSurface s = nx_widgets::RenderToSurface(*b);
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) n += AIs(nx_graphics::PixelToColor(s.Pixel(x, y)));
    return n;
  };
  auto reddish = [](TColor c) { return nx_graphics::GetRValue(c) > 150 && nx_graphics::GetGValue(c) < 100; };
  auto bluish = [](TColor c) { return nx_graphics::GetBValue(c) > 150 && nx_graphics::GetGValue(c) < 100; };
  EXPECT_GT(count(reddish), 20);
  EXPECT_EQ(0, count(bluish));
  b->SetEnabled(false);
  EXPECT_EQ(0, count(reddish));
  EXPECT_GT(count(bluish), 20);
}

// The caption's colour: the font's under the system style while enabled, the style's text
// colour when disabled; under a loaded style the style's unless its font element is off; in
// the classic look a disabled caption is drawn in the shadow colour over a highlight copy.
TEST_F(SpeedButtonStates, TheCaptionColourFollowsStyleAndState) {
  auto reddish = [](TColor c) { return nx_graphics::GetRValue(c) > 150 && nx_graphics::GetGValue(c) < 100; };
  auto count = [](TVCLSpeedButton& AButton, auto AIs) {
    const nx_graphics::TSurface s = nx_widgets::RenderToSurface(AButton);
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) n += AIs(nx_graphics::PixelToColor(s.Pixel(x, y)));
    return n;
  };
  auto captioned = [](TOnForm& AForm) {
    TVCLSpeedButton* b = AForm.Button;
    b->SetBounds(10, 10, 120, 30);
    b->SetText(u"WWWWWW");
    nx_graphics::TFont font = b->Font();
    font.Color = nx_graphics::clRed;
    b->SetFont(font);
    return b;
  };
  {
    TOnForm f;
    TVCLSpeedButton* b = captioned(f);
    EXPECT_GT(count(*b, reddish), 20) << "system style, enabled";
    b->SetEnabled(false);
    EXPECT_EQ(0, count(*b, reddish)) << "system style, disabled";
  }
  {
    nvcl_test::TKitStyle kit;
    TOnForm f;
    TVCLSpeedButton* b = captioned(f);
    EXPECT_EQ(0, count(*b, reddish)) << "loaded style";
    b->SetStyleElements(nx_nvcl::seClient | nx_nvcl::seBorder);
    EXPECT_GT(count(*b, reddish), 20) << "loaded style without its font element";
  }
  {
    TClassicLook classic;
    TOnForm f;
    TVCLSpeedButton* b = captioned(f);
    EXPECT_GT(count(*b, reddish), 20) << "classic, enabled";
    b->SetEnabled(false);
    const TColor shadow = nx_graphics::ColorToRGB(nx_graphics::clBtnShadow);
    EXPECT_EQ(0, count(*b, reddish)) << "classic, disabled";
    EXPECT_GT(count(*b, [&](TColor c) { return c == shadow; }), 10) << "classic, disabled";
  }
}

// An opaque flat button in the classic look fills itself with its colour and draws its glyph
// on the button face colour; a transparent one lets the form show through both.
TEST_F(SpeedButtonStates, AnOpaqueClassicFlatButtonDrawsItsGlyphOnTheFace) {
  TClassicLook classic;
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetGlyph(StripOf(16, 16, {kFourColours[0]}));
  b->SetFlat(true);
  b->SetColor(nx_graphics::clYellow);
  EXPECT_EQ(kGround, ColourAt(*b, 3, 3));
  EXPECT_EQ(kGround, ColourAt(*b, 12, 15)) << "the glyph's see-through frame";
  b->SetTransparent(false);
  EXPECT_TRUE(b->Opaque());
  EXPECT_EQ(nx_graphics::clYellow, ColourAt(*b, 3, 3));
  EXPECT_EQ(nx_graphics::ColorToRGB(nx_graphics::clBtnFace), ColourAt(*b, 12, 15));
  EXPECT_EQ(kFourColours[0], ColourAt(*b, 20, 15));
}

// Sizes a program may give: empty, negative and huge buttons, glyphs too wide to cut, an
// inverted client rectangle; nothing breaks.
TEST_F(SpeedButtonStates, HostileSizesPaintWithoutHarm) {
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetText(u"&Ab");
  const nx_graphics::TSurface glyphs[] = {StripOf(5000, 16, {kFourColours[0]}), StripOf(3, 16, {kFourColours[0]}),
                                          nx_graphics::TSurface(16, 1, 0)};
  for (const auto& glyph : glyphs) {
    b->SetGlyph(glyph);
    b->SetNumGlyphs(4);
    for (const TRect& r : {TRect{0, 0, 0, 0}, TRect{0, 0, 1, 1}, TRect{5, 5, 2, 3}, TRect{0, 0, 3000, 20}}) {
      b->SetBounds(r.Left, r.Top, r.Right, r.Bottom);
      for (auto layout : {nx_nvcl::blGlyphLeft, nx_nvcl::blGlyphRight, nx_nvcl::blGlyphTop, nx_nvcl::blGlyphBottom}) {
        b->SetLayout(layout);
        const nx_graphics::TSurface picture = nx_widgets::RenderToSurface(*b);
        EXPECT_EQ(std::max(0, b->Width()), picture.Width());
      }
    }
  }
  nx_graphics::TRecordingCanvas canvas(10, 10);
  const TButtonLayoutResult r = b->GlyphPainter().ComputeLayout(canvas, TRect{50, 40, 10, 5}, TPoint{0, 0}, u"Ab",
                                                                nx_nvcl::blGlyphLeft, -1, -1, 0);
  EXPECT_LE(r.TextBounds.Left, r.TextBounds.Right);
  EXPECT_LE(r.TextBounds.Top, r.TextBounds.Bottom);
}

// A button that reads right to left (a Middle-East system, BiDiMode right to left) mirrors
// its layout: the glyph of the left layout goes to the right of the caption.
TEST_F(SpeedButtonStates, ARightToLeftButtonMirrorsItsLayout) {
  struct TMiddleEast {
    TMiddleEast() { SetSysLocaleMiddleEast(true); }
    ~TMiddleEast() { SetSysLocaleMiddleEast(false); }
  } middleEast;
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetBounds(10, 10, 100, 30);
  b->SetGlyph(StripOf(16, 16, {kFourColours[0]}));
  b->SetText(u"Ab");
  nx_graphics::TRecordingCanvas canvas(100, 30);
  canvas.Font = b->Font();
  TRect calc{0, 0, 100, 0};
  canvas.DrawText(u"Ab", calc, nx_graphics::DT_CALCRECT);
  // Margin (100 - 16 - caption - 4 + 1) div 2 from the side of the glyph.
  const int margin = (100 - 16 - calc.Width() - 4 + 1) / 2;
  const int leftGlyph = margin + 8, rightGlyph = 100 - margin - 16 + 8;
  EXPECT_EQ(kFourColours[0], ColourAt(*b, leftGlyph, 15));
  EXPECT_NE(kFourColours[0], ColourAt(*b, rightGlyph, 15));
  b->SetBiDiMode(nx_widgets::TBiDiMode::bdRightToLeft);
  ASSERT_TRUE(b->UseRightToLeftAlignment());
  EXPECT_NE(kFourColours[0], ColourAt(*b, leftGlyph, 15));
  EXPECT_EQ(kFourColours[0], ColourAt(*b, rightGlyph, 15));
  // And the right layout goes left.
  b->SetLayout(nx_nvcl::blGlyphRight);
  EXPECT_EQ(kFourColours[0], ColourAt(*b, leftGlyph, 15));
}

// Under a loaded style a flat button shows the face while hot or pressed; in the link look
// it never does.
TEST_F(SpeedButtonStates, UnderALoadedStyleTheLinkLookNeverShowsAFace) {
  nvcl_test::TKitStyle kit;
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetFlat(true);
  const TColor ground = ColourAt(f.Form, 5, 5);
  EXPECT_EQ(ground, ColourAt(*b, 3, 3));
  TUserInput::MouseMove(*b, 20, 15);
  ASSERT_TRUE(b->MouseInControl());
  EXPECT_NE(ground, ColourAt(*b, 3, 3)) << "hot";
  b->SetDrawAsLink(true);
  b->Invalidate();
  EXPECT_EQ(ground, ColourAt(*b, 3, 3)) << "hot link";
  TUserInput::MouseDown(*b, 20, 15);
  EXPECT_EQ(ground, ColourAt(*b, 3, 3)) << "pressed link";
  TUserInput::MouseUp(*b, 20, 15);
  b->SetFlat(false);
  EXPECT_EQ(ground, ColourAt(*b, 3, 3)) << "raised link";
}

// Images: the pressed image while held, the selected image while latched; unset, the
// plain image shows.
TEST_F(SpeedButtonStates, ImagesShowThePressedAndSelectedIndexes) {
  nx_graphics::TImageList images(16, 16);
  images.Add(StripOf(64, 16, {nx_graphics::clRed, nx_graphics::clLime, nx_graphics::clBlue, nx_graphics::clYellow}));
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetImages(&images);
  b->SetImageIndex(0);
  b->SetGroupIndex(1);
  b->SetAllowAllUp(true);
  TUserInput::MouseDown(*b, 5, 5);
  EXPECT_EQ(nx_graphics::clRed, ColourAt(*b, 20, 15)) << "no pressed index";
  TUserInput::MouseUp(*b, 5, 5);
  EXPECT_EQ(nx_graphics::clRed, ColourAt(*b, 20, 15)) << "no selected index";
  b->SetPressedImageIndex(1);
  b->SetSelectedImageIndex(2);
  EXPECT_EQ(nx_graphics::clBlue, ColourAt(*b, 20, 15)) << "latched";
  TUserInput::Click(*b, 5, 5);
  ASSERT_FALSE(b->Down());
  TUserInput::MouseDown(*b, 5, 5);
  EXPECT_EQ(nx_graphics::clLime, ColourAt(*b, 20, 15)) << "held";
  TUserInput::MouseUp(*b, 5, 5);
  b->SetImages(nullptr);
}

// Pressing a latched button keeps it latched through the drag; released inside it clicks
// and, without AllowAllUp, stays down.
TEST_F(SpeedButtonStates, PressingALatchedButtonKeepsItLatched) {
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetGlyph(FourColourStrip());
  b->SetGroupIndex(1);
  TUserInput::Click(*b, 5, 5);
  ASSERT_TRUE(b->Down());
  TUserInput::MouseDown(*b, 5, 5);
  EXPECT_EQ(nx_nvcl::bsExclusive, b->State());
  EXPECT_EQ(kFourColours[3], ColourAt(*b, 20, 15));
  TUserInput::MouseMove(*b, 60, 5);
  EXPECT_EQ(nx_nvcl::bsExclusive, b->State());
  TUserInput::MouseMove(*b, 5, 5);
  EXPECT_EQ(nx_nvcl::bsExclusive, b->State());
  TUserInput::MouseUp(*b, 5, 5);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(nx_nvcl::bsExclusive, b->State());
  EXPECT_EQ((std::vector<std::string>{"down", "down"}), f.Clicks);
}

// Only the left button presses; the right one neither latches nor clicks.
TEST_F(SpeedButtonStates, TheRightButtonDoesNotPress) {
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetGroupIndex(1);
  TUserInput::MouseDown(*b, 5, 5, nx_widgets::TMouseButton::mbRight);
  EXPECT_EQ(nx_nvcl::bsUp, b->State());
  TUserInput::MouseUp(*b, 5, 5, nx_widgets::TMouseButton::mbRight);
  EXPECT_FALSE(b->Down());
  EXPECT_TRUE(f.Clicks.empty());
  // A disabled button does not press either.
  b->SetEnabled(false);
  TUserInput::Click(*b, 5, 5);
  EXPECT_FALSE(b->Down());
  EXPECT_TRUE(f.Clicks.empty());
}

// The group is told to the controls of the button's own parent: a button of the same group
// index on another parent stays down.
TEST_F(SpeedButtonStates, AGroupSpansOnlyTheButtonsOfOneParent) {
  TOnForm f;
  auto* panel = new nx_widgets::TWinControl(&f.Form);
  panel->SetParent(&f.Form);
  panel->SetBounds(100, 0, 100, 80);
  TVCLSpeedButton* other = f.NewButton(panel, 10, 10);
  TVCLSpeedButton* sibling = f.NewButton(&f.Form, 10, 45);
  for (TVCLSpeedButton* b : {f.Button, other, sibling}) b->SetGroupIndex(1);
  TUserInput::Click(*other, 5, 5);
  TUserInput::Click(*f.Button, 5, 5);
  EXPECT_TRUE(other->Down());
  EXPECT_TRUE(f.Button->Down());
  TUserInput::Click(*sibling, 5, 5);
  EXPECT_FALSE(f.Button->Down());
  EXPECT_TRUE(other->Down());
}

// The caption's accelerator clicks a grouped button without latching it.
TEST_F(SpeedButtonStates, TheAcceleratorClicksAGroupedButtonWithoutLatchingIt) {
  nx_nvcl::TNCLForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* edit = new nx_widgets::TWinControl(&form);
  edit->SetParent(&form);
  edit->SetBounds(0, 120, 100, 20);
  auto* button = new TVCLSpeedButton(&form);
  button->SetParent(&form);
  button->SetText(u"&Tlačiť");
  button->SetGroupIndex(1);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  form.Show();
  edit->SetFocus();
  TUserInput::PressKey(u'T', nx_widgets::ssAlt);
  EXPECT_EQ(1, clicks);
  EXPECT_FALSE(button->Down());
}

// Where the free space along the layout axis is negative, the halves and thirds are
// truncated toward zero; with no glyph (or an image list without an index) the caption is
// centred alone, and an image list's size is the glyph's size.
TEST_F(SpeedButtonStates, LayoutWithNegativeFreeSpaceAndWithoutAGlyph) {
  TForm form(nullptr);
  TVCLSpeedButton button(&form);
  button.SetGlyph(StripOf(16, 16, {nx_graphics::clRed}));
  nx_graphics::TRecordingCanvas canvas(100, 40);
  canvas.Font = button.Font();
  TRect calc{0, 0, 100, 0};
  canvas.DrawText(u"Ab", calc, nx_graphics::DT_CALCRECT);
  ASSERT_EQ(15, calc.Width());
  ASSERT_EQ(13, calc.Height());
  struct TCase {
    nx_nvcl::TButtonLayout Layout;
    int Margin, Spacing;
    unsigned BiDi;
    TPoint Glyph;
    TRect Text;
  };
  using namespace nx_nvcl;
  // Client (0, 0)-(20, 10); glyph 16 x 16, caption 15 x 13.
  const TCase small[] = {
      // margin (20 - 16 - 15 - 4 + 1) div 2 = -7; glyph y (10 - 16 + 1) div 2 = -2; caption y -1.
      {blGlyphLeft, -1, 4, 0, {-7, -2}, {13, -1, 28, 12}},
      // both (20 - 31) div 3 = -3.
      {blGlyphLeft, -1, -1, 0, {-3, -2}, {10, -1, 25, 12}},
      // spacing (20 - 2 - 31) div 2 = -6.
      {blGlyphLeft, 2, -1, 0, {2, -2}, {12, -1, 27, 12}},
      {blGlyphRight, -1, -1, 0, {7, -2}, {-5, -1, 10, 12}},
      // right-to-left: the right layout turns left.
      {blGlyphRight, -1, -1, nx_graphics::DT_RIGHT, {-3, -2}, {10, -1, 25, 12}},
      // vertical: (10 - 16 - 13) div 3 = -6; glyph x 2, caption x 3.
      {blGlyphTop, -1, -1, 0, {2, -6}, {3, 4, 18, 17}},
      // (10 - 16 - 13 - 4 + 1) div 2 = -11.
      {blGlyphBottom, -1, 4, 0, {2, 5}, {3, -12, 18, 1}},
  };
  for (const TCase& c : small) {
    const TButtonLayoutResult r =
        button.GlyphPainter().ComputeLayout(canvas, TRect{0, 0, 20, 10}, TPoint{0, 0}, u"Ab", c.Layout, c.Margin,
                                            c.Spacing, c.BiDi);
    EXPECT_EQ(c.Glyph, r.GlyphPos) << int(c.Layout) << " " << c.Margin << " " << c.Spacing << " " << c.BiDi;
    EXPECT_EQ(c.Text, r.TextBounds) << int(c.Layout) << " " << c.Margin << " " << c.Spacing << " " << c.BiDi;
  }
  // An image list of 24 x 24 with an index: margin (100 - 24 - 15 - 4 + 1) div 2 = 29.
  nx_graphics::TImageList images(24, 24);
  images.Add(StripOf(24, 24, {nx_graphics::clRed}));
  button.SetImages(&images);
  button.SetImageIndex(0);
  TButtonLayoutResult r = button.GlyphPainter().ComputeLayout(canvas, TRect{10, 5, 110, 45}, TPoint{0, 0}, u"Ab",
                                                              blGlyphLeft, -1, 4, 0);
  EXPECT_EQ((TPoint{39, 13}), r.GlyphPos);
  EXPECT_EQ((TRect{67, 19, 82, 32}), r.TextBounds);
  // Without an index the list gives no glyph (and the list cleared the bitmap): the caption
  // alone, no spacing, margin (100 - 15 + 1) div 2 = 43.
  button.SetImageIndex(-1);
  r = button.GlyphPainter().ComputeLayout(canvas, TRect{10, 5, 110, 45}, TPoint{0, 0}, u"Ab", blGlyphLeft, -1, 4, 0);
  EXPECT_EQ((TPoint{53, 25}), r.GlyphPos);
  EXPECT_EQ((TRect{53, 19, 68, 32}), r.TextBounds);
  button.SetImages(nullptr);
}

}  // namespace

// Cases worked out by hand from the painting rules: a flat button in the classic look shows
// its raised edge while it is designed (top-left clBtnHighlight, bottom-right clBtnShadow),
// though the mouse is nowhere near it; a latched button of a group that is disabled and then
// enabled again paints latched, not raised.
TEST_F(SpeedButtonStates, TheClassicFlatEdgeAtDesignTimeAndALatchedButtonEnabledAgain) {
  {
    TClassicLook classic;
    TOnForm f;
    TVCLSpeedButton* b = f.Button;
    b->SetFlat(true);
    EXPECT_EQ(kGround, ColourAt(*b, 0, 0));
    TComponentHelper::SetDesigning(b, true, false);
    b->Invalidate();
    EXPECT_FALSE(b->MouseInControl());
    EXPECT_EQ(nx_graphics::ColorToRGB(nx_graphics::clBtnHighlight), ColourAt(*b, 0, 0));
    EXPECT_EQ(nx_graphics::ColorToRGB(nx_graphics::clBtnShadow), ColourAt(*b, 39, 29));
    TComponentHelper::SetDesigning(b, false, false);
    b->Invalidate();
    EXPECT_EQ(kGround, ColourAt(*b, 0, 0));
  }
  TOnForm f;
  TVCLSpeedButton* b = f.Button;
  b->SetGroupIndex(1);
  TUserInput::Click(*b, 20, 15);
  ASSERT_TRUE(b->Down());
  EXPECT_EQ(nx_nvcl::bsExclusive, b->State());
  b->SetEnabled(false);
  nx_widgets::RenderToSurface(*b);
  EXPECT_EQ(nx_nvcl::bsDisabled, b->State());
  b->SetEnabled(true);
  nx_widgets::RenderToSurface(*b);
  EXPECT_EQ(nx_nvcl::bsExclusive, b->State());
  EXPECT_TRUE(b->Down());
}

// The hot look comes only to a flat button in the classic look that drags by hand, and never
// while the button is designed (also under a style).
TEST_F(SpeedButtonStates, NoHotLookForAnAutomaticDragOrWhileDesigned) {
  {
    TClassicLook classic;
    TOnForm f;
    TVCLSpeedButton* b = f.Button;
    b->SetFlat(true);
    b->SetDragMode(nx_widgets::TDragMode::dmAutomatic);
    TUserInput::MouseMove(*b, 20, 15);
    EXPECT_FALSE(b->MouseInControl());
    EXPECT_EQ(kGround, ColourAt(*b, 0, 0));
    TUserInput::MouseMove(f.Form, 150, 60);
    b->SetDragMode(nx_widgets::TDragMode::dmManual);
    TUserInput::MouseMove(*b, 20, 15);
    EXPECT_TRUE(b->MouseInControl());
  }
  for (bool classicLook : {true, false}) {
    std::unique_ptr<TClassicLook> classic;
    if (classicLook) classic = std::make_unique<TClassicLook>();
    TOnForm f;
    TVCLSpeedButton* b = f.Button;
    b->SetFlat(true);
    TComponentHelper::SetDesigning(b, true, false);
    TUserInput::MouseMove(*b, 20, 15);
    EXPECT_FALSE(b->MouseInControl()) << classicLook;
    TUserInput::MouseMove(f.Form, 150, 60);
  }
}

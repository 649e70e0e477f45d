// The framework's tool bar: the caption that follows the name while designed and when it is
// stored, the image-list names, the hook's state table of button faces, hot tracking that
// skips disabled buttons, a split button's arrow part held while its menu is down, where a
// button's picture and caption sit in the list look and below the picture, the gradient
// look's rows, and the bar's pictures in the plain look and under a style.
#include "nx/nvcl/buttons/uNCLToolBar.h"

#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/menus/uNCLPopupMenu.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

namespace nvcl_test {
namespace tool_bar_test {

using namespace nx_nvcl;
using nx_widgets::TToolButton;
using nx_widgets::TToolButtonStyle;

// Square pictures of four colours.
nx_graphics::TImageList ToolBarTestImages() {
  nx_graphics::TImageList list(16, 16);
  const nx_graphics::TColor colors[] = {RGB(200, 40, 40), RGB(40, 160, 40), RGB(40, 80, 200), RGB(220, 160, 0)};
  for (nx_graphics::TColor c : colors) {
    TSurface s(16, 16, 0);
    for (int y = 2; y < 14; ++y)
      for (int x = 2; x < 14; ++x) s.SetPixel(x, y, nx_graphics::ColorToPixel(c));
    list.Add(s);
  }
  return list;
}

// A style that paints the tool-bar elements as plain boxes, a shade per element, and
// records which it drew where (the kit style has no tool-bar object).
class TToolBarTestStyle : public nx_widgets::TCustomStyleServices {
 public:
  struct TDrawn {
    nx_widgets::TThemedToolBar Element;
    nx_graphics::TRect Rect;
  };
  std::vector<TDrawn> Drawn;
  bool Available() const override { return true; }
  bool Enabled() const override { return true; }
  String Name() const override { return u"ToolBarTest"; }
  nx_widgets::TStyleFlags Flags() const override { return nx_widgets::sfHandleMessages; }
  nx_graphics::TColor GetStyleColor(nx_widgets::TStyleColor AColor) override {
    return AColor == nx_widgets::scToolBarGradientBase ? RGB(250, 250, 255) : RGB(190, 200, 225);
  }
  bool DoDrawElement(TCanvas& ADC, const nx_widgets::TThemedElementDetails& ADetails, const nx_graphics::TRect& AR,
                     const nx_graphics::TRect*, int) override {
    for (int e = nx_widgets::ttbToolBarRoot; e <= nx_widgets::ttbDropDownButtonGlyphPressed; ++e) {
      const auto element = static_cast<nx_widgets::TThemedToolBar>(e);
      if (!(GetElementDetails(element) == ADetails)) continue;
      Drawn.push_back({element, AR});
      const int shade = element == nx_widgets::ttbToolBarRoot ? 235 : 250 - 6 * e;
      ADC.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
      ADC.Brush.Color = element == nx_widgets::ttbToolBarRoot ? RGB(shade, shade, 240) : RGB(shade, 230, shade);
      ADC.Pen.Color = RGB(90, 110, 150);
      if (element == nx_widgets::ttbToolBarRoot || element == nx_widgets::ttbSeparatorNormal)
        ADC.FillRect(AR);
      else
        ADC.Rectangle(AR);
      return true;
    }
    return false;
  }
  bool WasDrawn(nx_widgets::TThemedToolBar AElement) const {
    return std::any_of(Drawn.begin(), Drawn.end(), [&](const TDrawn& d) { return d.Element == AElement; });
  }
};

// The style active, with the engine, for the scope.
class TToolBarStyleScope {
 public:
  TToolBarStyleScope() {
    nx_styles::StyleEngineUnitStart();
    TStyleManager::SetEngineClass(&nx_styles::TStyleEngine::Instance());
    TStyleManager::RegisterStyle(&Style);
    TStyleManager::SetStyle(&Style);
  }
  ~TToolBarStyleScope() {
    TStyleManager::SetStyle(nullptr);
    TStyleManager::UnRegisterStyle(&Style);
    TStyleManager::SetEngineClass(nullptr);
    nx_styles::StyleEngineUnitStop();
  }
  TToolBarTestStyle Style;
};

class ToolBarTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 240, 60);
    fForm.Show();
    fBar.SetParent(&fForm);
    fBar.SetAlign(nx_widgets::TAlign::alTop);
    fBar.SetImages(&fImages);
  }
  void TearDown() override {
    nx_widgets::SetMenuSessionHook(nullptr);
    NCLControlsTest::TearDown();
  }
  TToolButton* Add(TToolButtonStyle AStyle, int AImage, const String& ACaption = u"") {
    auto* b = new TToolButton(&fForm, &fBar);
    b->SetStyle(AStyle);
    b->SetImageIndex(AImage);
    b->SetCaption(ACaption);
    return b;
  }
  TNCLToolBarStyleHook* Hook() { return dynamic_cast<TNCLToolBarStyleHook*>(nx_styles::TStyleEngine::HookOf(&fBar)); }

  nx_graphics::TImageList fImages = ToolBarTestImages();
  TForm fForm{nullptr};
  TNxToolBar fBar{&fForm};
};

TEST_F(ToolBarTest, TheCaptionFollowsTheNameWhileDesignedAndIsStoredOnlyWhenItsOwn) {
  TComponentHelper::SetDesigning(&fBar, true);
  fBar.SetName(u"ToolBar1");
  EXPECT_EQ(fBar.Caption(), u"ToolBar1");
  EXPECT_FALSE(fBar.CaptionIsStored());
  fBar.SetCaption(u"TOOLBAR1");
  EXPECT_FALSE(fBar.CaptionIsStored()) << "the name in another case";
  fBar.SetCaption(u"Nástroje");
  EXPECT_TRUE(fBar.CaptionIsStored());
  fBar.SetName(u"ToolBar2");
  EXPECT_EQ(fBar.Caption(), u"Nástroje") << "a caption of its own stays";
  fBar.SetCaption(u"");
  EXPECT_FALSE(fBar.CaptionIsStored());
}

// An action link keeps the caption out of the form only while it supplies it: a caption of
// the bar's own beside the action's is stored.
TEST_F(ToolBarTest, OnlyACaptionTheActionSuppliesIsLeftUnstored) {
  nx_widgets::TCustomAction action(&fForm);
  action.SetCaption(u"Nástroje akcie");
  fBar.SetName(u"ToolBar1");
  fBar.SetAction(&action);
  EXPECT_EQ(fBar.Caption(), u"Nástroje akcie");
  EXPECT_FALSE(fBar.CaptionIsStored());
  fBar.SetCaption(u"Vlastné nástroje");
  EXPECT_TRUE(fBar.CaptionIsStored());
  fBar.SetCaption(u"TOOLBAR1");
  EXPECT_FALSE(fBar.CaptionIsStored()) << "the name in another case";
  fBar.SetAction(nullptr);
}

TEST_F(ToolBarTest, AnImageListNameReplacesTheListOnlyWhileDesigned) {
  nx_graphics::TImageList disabled(16, 16);
  fBar.SetDisabledImages(&disabled);
  fBar.SetImageListName(u"ComponentImages");
  fBar.SetDisableImageListName(u"ComponentImagesDisabled");
  EXPECT_EQ(fBar.Images(), &fImages) << "at run time the list stays";
  EXPECT_EQ(fBar.DisabledImages(), &disabled);
  TComponentHelper::SetDesigning(&fBar, true);
  fBar.SetImageListName(u"");
  EXPECT_EQ(fBar.Images(), &fImages) << "an empty name changes nothing";
  fBar.SetImageListName(u"ComponentImages");
  fBar.SetDisableImageListName(u"ComponentImagesDisabled");
  EXPECT_EQ(fBar.Images(), nullptr);
  EXPECT_EQ(fBar.DisabledImages(), nullptr);
  EXPECT_EQ(fBar.ImageListName(), u"ComponentImages");
  EXPECT_EQ(fBar.DisableImageListName(), u"ComponentImagesDisabled");
}

TEST_F(ToolBarTest, TheStateTableChoosesTheButtonFace) {
  using nx_widgets::BTNS_BUTTON;
  using nx_widgets::BTNS_CHECK;
  using nx_widgets::BTNS_DROPDOWN;
  using nx_widgets::BTNS_WHOLEDROPDOWN;
  constexpr Byte E = nx_widgets::TBSTATE_ENABLED, P = nx_widgets::TBSTATE_PRESSED, C = nx_widgets::TBSTATE_CHECKED;
  struct TCase {
    Byte Style, State;
    bool Hot, ArrowDown;
    nx_widgets::TThemedToolBar Expected;
  };
  const std::vector<TCase> cases{
      {BTNS_WHOLEDROPDOWN, 0, true, false, nx_widgets::ttbDropDownButtonDisabled},
      {BTNS_WHOLEDROPDOWN, E | P, false, false, nx_widgets::ttbDropDownButtonPressed},
      {BTNS_WHOLEDROPDOWN, E | C, true, false, nx_widgets::ttbDropDownButtonCheckedHot},
      {BTNS_WHOLEDROPDOWN, E | C, false, false, nx_widgets::ttbDropDownButtonChecked},
      {BTNS_WHOLEDROPDOWN, E, true, false, nx_widgets::ttbDropDownButtonHot},
      {BTNS_WHOLEDROPDOWN, E, false, true, nx_widgets::ttbDropDownButtonNormal},
      {BTNS_BUTTON, P | C, true, false, nx_widgets::ttbButtonDisabled},
      {BTNS_BUTTON, E | P, false, false, nx_widgets::ttbButtonPressed},
      {BTNS_DROPDOWN, E | P, false, false, nx_widgets::ttbButtonPressed},
      {BTNS_DROPDOWN, E | P, false, true, nx_widgets::ttbButtonHot},
      {BTNS_DROPDOWN, E | P | C, false, true, nx_widgets::ttbButtonCheckedHot},
      {BTNS_CHECK, E | C, true, false, nx_widgets::ttbButtonCheckedHot},
      {BTNS_CHECK, E | C, false, false, nx_widgets::ttbButtonChecked},
      {BTNS_BUTTON, E, true, false, nx_widgets::ttbButtonHot},
      {BTNS_DROPDOWN, E, false, true, nx_widgets::ttbButtonHot},
      {BTNS_BUTTON, E, false, true, nx_widgets::ttbButtonNormal},
      {BTNS_BUTTON, E, false, false, nx_widgets::ttbButtonNormal},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    EXPECT_EQ(TNCLToolBarStyleHook::ButtonElement(c.Style, c.State, c.Hot, c.ArrowDown), c.Expected) << "case " << i;
  }
}

TEST_F(ToolBarTest, HotTrackingSkipsDisabledButtons) {
  TToolBarStyleScope style;
  Add(TToolButtonStyle::tbsButton, 0);
  Add(TToolButtonStyle::tbsButton, 1)->SetEnabled(false);
  Add(TToolButtonStyle::tbsButton, 2);
  RenderToSurface(fForm);
  TUserInput::MouseMove(fBar, 5, 5);
  ASSERT_NE(Hook(), nullptr);
  EXPECT_EQ(Hook()->HotButtonIndex(), 0);
  TUserInput::MouseMove(fBar, 23 + 5, 5);
  EXPECT_EQ(Hook()->HotButtonIndex(), -1) << "a disabled button is never hot";
  EXPECT_EQ(fBar.HotItem(), -1);
  TUserInput::MouseMove(fBar, 46 + 5, 5);
  EXPECT_EQ(Hook()->HotButtonIndex(), 2);
  // Leaving the bar clears it.
  TUserInput::MouseMove(fForm, 200, 50);
  EXPECT_EQ(Hook()->HotButtonIndex(), -1);
}

TEST_F(ToolBarTest, ASplitButtonShowsItsArrowPartPressedWhileItsMenuIsDown) {
  TToolBarStyleScope style;
  TNCLPopupMenu menu(&fForm);
  auto* item = new TMenuItem(&menu);
  item->SetCaption(u"CSV");
  menu.Items()->Add(item);
  Add(TToolButtonStyle::tbsButton, 0);
  TToolButton* split = Add(TToolButtonStyle::tbsDropDown, 1);
  split->SetDropdownMenu(&menu);
  RenderToSurface(fForm);
  const TSurface before = RenderToSurface(fBar);
  int seenArrowDown = -2;
  TSurface during;
  bool pressedArrowDuring = false;
  nx_widgets::SetMenuSessionHook([&](nx_widgets::TMenuSession&) {
    seenArrowDown = Hook()->ArrowDownButtonIndex();
    during = RenderToSurface(fBar);
    pressedArrowDuring = style.Style.WasDrawn(nx_widgets::ttbSplitButtonDropDownPressed);
    return false;
  });
  const nx_graphics::TRect r = fBar.ItemRect(1);
  style.Style.Drawn.clear();
  TUserInput::Click(fBar, r.Right - 5, 5);
  EXPECT_EQ(menu.PopupCount(), 1);
  EXPECT_EQ(seenArrowDown, 1);
  EXPECT_TRUE(pressedArrowDuring);
  EXPECT_EQ(Hook()->ArrowDownButtonIndex(), -1) << "released when the menu closed";
  EXPECT_FALSE(during == before);
  EXPECT_TRUE(RenderToSurface(fBar) == before);
}

// A split button's face covers its item less the drop-down part, the arrow part the rest;
// under the gradient look a normal arrow part is the drop-down glyph one pixel further left.
TEST_F(ToolBarTest, ASplitButtonPaintsItsFaceAndItsArrowPartSideBySide) {
  TToolBarStyleScope style;
  Add(TToolButtonStyle::tbsDropDown, 0);
  struct TRow {
    nx_widgets::TToolBarDrawingStyle Look;
    nx_widgets::TThemedToolBar Arrow;
    int Shift;
  };
  for (const TRow& row : {TRow{nx_widgets::TToolBarDrawingStyle::dsNormal, nx_widgets::ttbSplitButtonDropDownNormal, 0},
                          TRow{nx_widgets::TToolBarDrawingStyle::dsGradient, nx_widgets::ttbDropDownButtonGlyphNormal, -1}}) {
    SCOPED_TRACE(row.Shift);
    fBar.SetDrawingStyle(row.Look);
    style.Style.Drawn.clear();
    RenderToSurface(fForm);
    const nx_graphics::TRect r = fBar.ItemRect(0);
    const int dw = fBar.DropDownWidth(0) > 0 ? fBar.DropDownWidth(0) : 15;
    const nx_graphics::TRect arrow{r.Right - dw + row.Shift, r.Top, r.Right + row.Shift, r.Bottom};
    bool arrowSeen = false;
    for (const auto& d : style.Style.Drawn) {
      if (d.Element == nx_widgets::ttbButtonNormal) {
        EXPECT_EQ(d.Rect, (nx_graphics::TRect{r.Left, r.Top, r.Right - dw, r.Bottom}));
        EXPECT_EQ(row.Shift, 0) << "no face for a normal button under the gradient look";
      }
      if (d.Element == row.Arrow) {
        arrowSeen = true;
        EXPECT_EQ(d.Rect, arrow);
      }
    }
    EXPECT_TRUE(arrowSeen);
  }
}

// Where the hook puts a button's picture and caption. In the list look the picture starts 5
// pixels in from the button's left edge and the caption, left-aligned, 3 pixels right of the
// picture; otherwise both are centred, the caption moved down by half the picture's height
// and the picture up by half the caption's height. Vertically the caption's measured box is
// centred in the button.
TEST_F(ToolBarTest, CaptionsAndPicturesSitWhereTheLookPutsThem) {
  TToolBarStyleScope style;
  fForm.SetBounds(0, 0, 300, 80);
  fBar.SetShowCaptions(true);
  fBar.SetButtonWidth(110);
  fBar.SetButtonHeight(48);
  fBar.SetHeight(56);
  Add(TToolButtonStyle::tbsButton, 0, u"Uložiť");
  nx_graphics::TRecordingCanvas measure;
  measure.Font = fBar.Font();
  const int textHeight = measure.TextHeight(u"Uložiť");
  const int textWidth = measure.TextWidth(u"Uložiť");
  // The first and last columns and rows of the picture's red square, and of the caption's ink.
  struct TSpan {
    int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
    void Add(int AX, int AY) {
      Left = std::min(Left, AX), Top = std::min(Top, AY), Right = std::max(Right, AX), Bottom = std::max(Bottom, AY);
    }
  };
  struct TCase {
    const char* Label;
    bool List;
    bool Picture;
    bool Captions;
  };
  const TCase cases[] = {{"list", true, true, true},
                         {"captions below", false, true, true},
                         {"list without a picture", true, false, true},
                         {"captions off", true, true, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    fBar.SetList(c.List);
    fBar.SetShowCaptions(c.Captions);
    fBar.Buttons(0)->SetImageIndex(c.Picture ? 0 : -1);
    const TSurface picture = RenderToSurface(fBar);
    const nx_graphics::TRect r = fBar.ItemRect(0);
    ASSERT_GT(r.Width(), 16 + textWidth);
    ASSERT_LE(r.Bottom, fBar.ClientHeight());
    TSpan red, ink;
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
      for (int x = r.Left + 1; x < r.Right - 1; ++x) {
        const nx_graphics::TColor color = nx_graphics::PixelToColor(picture.Pixel(x, y));
        const int cr = color & 0xFF, cg = (color >> 8) & 0xFF, cb = (color >> 16) & 0xFF;
        if (color == RGB(200, 40, 40)) red.Add(x, y);
        else if (std::max({cr, cg, cb}) < 100) ink.Add(x, y);
      }
    const bool below = c.Picture && !c.List;
    if (c.Picture) {
      // Without a caption the picture stays centred, in the list look too.
      const int imageLeft = c.List && c.Captions ? r.Left + 5 : r.Left + (r.Width() - 16) / 2;
      const int imageTop = r.Top + (r.Height() - 16) / 2 - (below && c.Captions ? textHeight / 2 : 0);
      EXPECT_EQ(red.Left, imageLeft + 2);
      EXPECT_EQ(red.Top, imageTop + 2);
    } else {
      EXPECT_EQ(red.Left, INT_MAX);
    }
    if (!c.Captions) {
      EXPECT_EQ(ink.Left, INT_MAX) << "no caption while the bar shows none";
      continue;
    }
    ASSERT_NE(ink.Left, INT_MAX);
    const int textTop = r.Top + (r.Height() - textHeight) / 2 + (below ? 16 / 2 : 0);
    EXPECT_GE(ink.Top, textTop);
    EXPECT_LT(ink.Bottom, textTop + textHeight);
    if (c.List && c.Picture) {
      EXPECT_GE(ink.Left, r.Left + 5 + 16 + 3);
      EXPECT_LE(ink.Left, r.Left + 5 + 16 + 3 + 2);
    } else {
      const int textLeft = r.Left + (r.Width() - textWidth) / 2;
      EXPECT_GE(ink.Left, textLeft);
      EXPECT_LE(ink.Right, textLeft + textWidth);
    }
  }
}

// The gradient look fills the bar from the style's gradient base colour in its first row to
// the gradient end colour in its last, the same across each row.
TEST_F(ToolBarTest, TheGradientLookRunsFromTopToBottom) {
  TToolBarStyleScope style;
  fBar.SetDrawingStyle(nx_widgets::TToolBarDrawingStyle::dsGradient);
  const TSurface picture = RenderToSurface(fBar);
  const int last = fBar.Height() - 1;
  for (int x : {0, fBar.Width() / 2, fBar.Width() - 1}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(nx_graphics::PixelToColor(picture.Pixel(x, 0)), RGB(250, 250, 255));
    EXPECT_EQ(nx_graphics::PixelToColor(picture.Pixel(x, last)), RGB(190, 200, 225));
  }
  // Half way down, each channel half way (rounded down) between the two.
  const int middle = last / 2;
  EXPECT_EQ(nx_graphics::PixelToColor(picture.Pixel(fBar.Width() - 1, middle)),
            RGB(250 - 60 * middle / last, 250 - 50 * middle / last, 255 - 30 * middle / last));
}

TEST_F(ToolBarTest, ButtonsRunTheirClicksAndCheckButtonsToggle) {
  int clicks = 0;
  TToolButton* plain = Add(TToolButtonStyle::tbsButton, 0);
  plain->OnClick = [&](TObject*) { ++clicks; };
  TToolButton* check = Add(TToolButtonStyle::tbsCheck, 1);
  TUserInput::Click(fBar, 5, 5);
  EXPECT_EQ(clicks, 1);
  TUserInput::Click(fBar, 28, 5);
  EXPECT_TRUE(check->Down());
  plain->SetEnabled(false);
  TUserInput::Click(fBar, 5, 5);
  EXPECT_EQ(clicks, 1);
}

// A bar of every kind of button: push, check (down), split, a separator, disabled, a text
// button; with captions.
TSurface ToolBarPicture(bool AGradient) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 260, 50);
  form.Show();
  nx_graphics::TImageList images = ToolBarTestImages();
  TNxToolBar bar(&form);
  bar.SetParent(&form);
  bar.SetAlign(nx_widgets::TAlign::alTop);
  bar.SetImages(&images);
  bar.SetButtonWidth(30);
  bar.SetButtonHeight(26);
  bar.SetDrawingStyle(AGradient ? nx_widgets::TToolBarDrawingStyle::dsGradient : nx_widgets::TToolBarDrawingStyle::dsNormal);
  auto add = [&](TToolButtonStyle AStyle, int AImage) {
    auto* b = new TToolButton(&form, &bar);
    b->SetStyle(AStyle);
    b->SetImageIndex(AImage);
    return b;
  };
  add(TToolButtonStyle::tbsButton, 0);
  add(TToolButtonStyle::tbsCheck, 1)->SetDown(true);
  add(TToolButtonStyle::tbsDropDown, 2);
  add(TToolButtonStyle::tbsSeparator, -1);
  add(TToolButtonStyle::tbsButton, 3)->SetEnabled(false);
  TToolButton* text = add(TToolButtonStyle::tbsTextButton, -1);
  text->SetCaption(u"Tlač");
  text->SetWidth(50);
  bar.SetAllowTextButtons(true);
  return RenderToSurface(form);
}

TEST_F(ToolBarTest, BarsPaintAsTheirGoldenPictures) {
  EXPECT_TRUE(MatchesGolden(ToolBarPicture(false), "tool_bar_plain"));
  TToolBarStyleScope style;
  EXPECT_TRUE(MatchesGolden(ToolBarPicture(false), "tool_bar_styled"));
  // Under the gradient style only the buttons that are down, pressed or hot get a face.
  style.Style.Drawn.clear();
  EXPECT_TRUE(MatchesGolden(ToolBarPicture(true), "tool_bar_styled_gradient"));
  EXPECT_TRUE(style.Style.WasDrawn(nx_widgets::ttbButtonChecked));
  EXPECT_FALSE(style.Style.WasDrawn(nx_widgets::ttbButtonNormal));
  EXPECT_TRUE(style.Style.WasDrawn(nx_widgets::ttbDropDownButtonGlyphNormal));
}

}  // namespace tool_bar_test
}  // namespace nvcl_test

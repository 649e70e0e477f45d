// Buttons: the width that fits the caption in each look (the caption's width + 20, + 10
// more when left-aligned under a custom style, the theme's extent and content inset under
// the system style), automatic size, the hand cursor of the link style, the caption
// positions; the style hook's default tracking through BM_SETSTYLE and the named colours it
// asks for; pictures of focused, default, link and disabled buttons in both looks.
#include "nx/nvcl/uNCLButton.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

namespace nvcl_test {
namespace {

using ButtonTest = NCLControlsTest;

int CaptionWidth(const TControl& AControl, const String& AText) {
  TSurface s(1, 1);
  nx_graphics::TRasterCanvas c(s);
  c.Font = AControl.Font();
  return c.TextWidth(AText);
}

TEST_F(ButtonTest, TheOptimalWidthFitsTheCaptionInEachLook) {
  TForm form(nullptr);
  TNCLButton button(&form);
  button.SetParent(&form);
  button.SetCaption(u"Uložiť všetko");
  const int text = CaptionWidth(button, u"Uložiť všetko");
  // The system style: the theme's extent and four times the content rectangle's inset (2).
  EXPECT_EQ(button.GetOptimalWidth(), text + 8);
  {
    TOffStyleScope off;
    EXPECT_EQ(button.GetOptimalWidth(), text + 20);
  }
  TKitStyleScope kit;
  EXPECT_EQ(button.GetOptimalWidth(), text + 20);
  button.SetCaptionAlignment(taLeftJustify);
  EXPECT_EQ(button.GetOptimalWidth(), text + 30);
  EXPECT_EQ(button.CaptionLeft(), 12);
  button.SetCaptionAlignment(taRightJustify);
  EXPECT_EQ(button.CaptionLeft(), 2);
  EXPECT_EQ(button.CaptionRight(), button.Width() - 2);
  // AutoSize: a longer caption widens the button.
  button.SetCaptionAlignment(taCenter);
  button.SetAutoSize(true);
  EXPECT_EQ(button.Width(), text + 20);
  button.SetCaption(u"Uložiť všetko a zavrieť");
  EXPECT_EQ(button.Width(), CaptionWidth(button, u"Uložiť všetko a zavrieť") + 20);
}

TEST_F(ButtonTest, TheLinkStyleBringsTheHandCursorAndKeepsIt) {
  TForm form(nullptr);
  TNCLButton button(&form);
  EXPECT_EQ(button.Cursor(), nx_widgets::crDefault);
  button.SetPaintStyle(TNCLCustButton::TNCLPaintStyle::bpsLinkStyle);
  EXPECT_EQ(button.Cursor(), nx_widgets::crHandPoint);
  button.SetPaintStyle(TNCLCustButton::TNCLPaintStyle::bpsButtonStyle);
  EXPECT_EQ(button.Cursor(), nx_widgets::crHandPoint);
  button.SetName(u"btnOK");
  button.SetCaption(u"btnok");
  EXPECT_FALSE(button.CaptionIsStored());
  button.SetCaption(u"&OK");
  EXPECT_TRUE(button.CaptionIsStored());
}

// The pixel of the rounded default frame (top edge, middle; the face lies 1 pixel inside).
nx_graphics::TPixel FramePixel(TNCLButton& AButton) {
  const TSurface s = RenderToSurface(AButton);
  return s.Pixel(s.Width() / 2, 1);
}

TEST_F(ButtonTest, TheHookLearnsTheDefaultButtonFromBmSetStyle) {
  // The hook is the button's from the unit's start on: no test registers it.
  const auto* hooks = nx_widgets::TCustomStyleEngine::RegisteredHooks(&typeid(TNCLButton));
  ASSERT_NE(hooks, nullptr);
  ASSERT_EQ(hooks->size(), 1u);
  EXPECT_EQ(*hooks->front().Class, typeid(TNCLButtonStyleHook));
  TKitStyleScope kit;
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 60);
  TNCLButton button(&form);
  button.SetParent(&form);
  button.SetCaption(u"OK");
  button.HandleNeeded();
  const nx_graphics::TPixel frame = nx_graphics::ColorToPixel(kSecondaryFull);
  // Nothing told the hook yet: the Default property decides.
  EXPECT_NE(FramePixel(button), frame);
  auto* hook = dynamic_cast<TNCLButtonStyleHook*>(nx_styles::TStyleEngine::HookOf(&button));
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->DefaultByStyle(), -1);
  button.Perform(BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
  EXPECT_EQ(hook->DefaultByStyle(), 1);
  EXPECT_FALSE(button.Default());
  EXPECT_EQ(FramePixel(button), frame);
  fManager->Asked.clear();
  button.SetDefault(true);                             // a default push button style again
  button.Perform(BM_SETSTYLE, BS_PUSHBUTTON, 1);      // the dialog moved the default away
  EXPECT_EQ(hook->DefaultByStyle(), 0);
  EXPECT_NE(FramePixel(button), frame);
  EXPECT_FALSE(fManager->WasAsked(u"acl_ControlSecondaryColorFull"));
  const std::pair<uint32_t, int> mapped[] = {
      {BS_SPLITBUTTON, 0}, {BS_DEFSPLITBUTTON, 1}, {BS_COMMANDLINK, 0}, {BS_DEFCOMMANDLINK, 1}};
  for (const auto& [style, byStyle] : mapped) {
    button.Perform(BM_SETSTYLE, style, 1);
    EXPECT_EQ(hook->DefaultByStyle(), byStyle) << style;
  }
  button.Perform(BM_SETSTYLE, 7, 1);
  EXPECT_EQ(hook->DefaultByStyle(), -1);
}

TEST_F(ButtonTest, TheLinkLookAsksTheNamedColoursOfItsState) {
  TKitStyleScope kit;
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 60);
  form.Show();
  TNCLButton button(&form), other(&form);
  button.SetParent(&form);
  other.SetParent(&form);
  other.SetLeft(100);
  button.SetCaption(u"Odkaz");
  button.SetPaintStyle(TNCLCustButton::TNCLPaintStyle::bpsLinkStyle);
  struct TCase {
    const char* Name;
    std::function<void()> Prepare;
    std::vector<String> Expected;
    std::vector<String> NotExpected;
  } cases[] = {
      {"plain", [&] { other.SetFocus(); }, {u"acl_ControlSecondaryColorFull"}, {u"acl_BlankColor"}},
      {"hovered", [&] { button.Perform(CM_MOUSEENTER); }, {u"acl_BlankColor", u"acl_ControlSecondaryColorFull"}, {}},
      {"focused", [&] { button.Perform(CM_MOUSELEAVE), button.SetFocus(); },
       {u"acl_ControlSecondaryColorFull", u"acl_BlankColor"}, {}},
      {"disabled", [&] { other.SetFocus(), button.SetEnabled(false); }, {u"acl_ControlSecondaryColorLight"},
       {u"acl_ControlSecondaryColorFull", u"acl_BlankColor"}},
  };
  for (const TCase& c : cases) {
    c.Prepare();
    fManager->Asked.clear();
    RenderToSurface(button);
    for (const String& name : c.Expected) EXPECT_TRUE(fManager->WasAsked(name)) << c.Name << " " << Narrow(name);
    for (const String& name : c.NotExpected) EXPECT_FALSE(fManager->WasAsked(name)) << c.Name << " " << Narrow(name);
  }
}

TEST_F(ButtonTest, TheHookFollowsTheMouseAndTheSpaceKeyAndTheButtonClicksOnce) {
  TKitStyleScope kit;
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 60);
  form.Show();
  TNCLButton button(&form);
  button.SetParent(&form);
  button.SetBounds(10, 10, 80, 25);
  int clicks = 0;
  button.OnClick = [&](TObject*) { ++clicks; };
  button.HandleNeeded();
  button.Perform(WM_NULL);  // the hook is made on the first message
  auto* hook = dynamic_cast<TNCLButtonStyleHook*>(nx_styles::TStyleEngine::HookOf(&button));
  ASSERT_NE(hook, nullptr);
  TUserInput::MouseMove(form, 20, 20);
  EXPECT_TRUE(hook->MouseInControl());
  TUserInput::MouseDown(form, 20, 20);
  EXPECT_TRUE(hook->Pressed());
  EXPECT_TRUE(button.Focused());
  TUserInput::MouseMove(form, 150, 50);  // held, outside: not pressed
  EXPECT_FALSE(hook->Pressed());
  TUserInput::MouseMove(form, 20, 20);
  EXPECT_TRUE(hook->Pressed());
  TUserInput::MouseUp(form, 20, 20);
  EXPECT_FALSE(hook->Pressed());
  EXPECT_EQ(clicks, 1);
  TUserInput::KeyDown(0x20);
  EXPECT_TRUE(hook->Pressed());
  TUserInput::KeyUp(0x20);
  EXPECT_FALSE(hook->Pressed());
  EXPECT_EQ(clicks, 2);
}

// Four buttons on a form: focused, default, link, disabled.
TSurface FourButtons() {
  TForm form(nullptr);
  form.SetBounds(0, 0, 340, 40);
  form.SetColor(RGB(240, 240, 240));
  form.Show();
  TNCLButton focused(&form), byDefault(&form), link(&form), disabled(&form);
  const char16_t* captions[] = {u"&Uložiť", u"OK", u"Viac &informácií", u"Storno"};
  TNCLButton* buttons[] = {&focused, &byDefault, &link, &disabled};
  for (int i = 0; i < 4; ++i) {
    buttons[i]->SetParent(&form);
    buttons[i]->SetCaption(captions[i]);
    buttons[i]->SetBounds(5 + i * 83, 7, 78, 25);
  }
  link.SetPaintStyle(TNCLCustButton::TNCLPaintStyle::bpsLinkStyle);
  link.SetCaptionAlignment(taRightJustify);
  byDefault.SetDefault(true);
  disabled.SetEnabled(false);
  focused.SetFocus();
  return RenderToSurface(form);
}

TEST_F(ButtonTest, ButtonsPaintAsTheirGoldenPictures) {
  EXPECT_TRUE(MatchesGolden(FourButtons(), "buttons_system"));
  TKitStyleScope kit;
  EXPECT_TRUE(MatchesGolden(FourButtons(), "buttons_kit"));
}

}  // namespace
}  // namespace nvcl_test

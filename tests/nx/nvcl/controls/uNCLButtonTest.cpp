// Buttons: the width that fits the caption in each look (the caption's width + 20, + 10
// more when left-aligned under a custom style, the theme's extent and content inset under
// the system style), automatic size, the hand cursor of the link style, the caption
// positions; the style hook's default tracking through BM_SETSTYLE and the named colours it
// asks for; pictures of focused, default, link and disabled buttons in both looks.
#include <memory>
#include <sstream>

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "platform/widgets/controls/Edits.h"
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
}

// The pixel of the rounded default frame (top edge, middle; the face lies 1 pixel inside).
nx_graphics::TPixel FramePixel(TNCLButton& AButton) {
  const TSurface s = RenderToSurface(AButton);
  return s.Pixel(s.Width() / 2, 1);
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
      {"hovered", [&] { TUserInput::MouseMove(button, 5, 5); }, {u"acl_BlankColor", u"acl_ControlSecondaryColorFull"}, {}},
      {"focused", [&] { TUserInput::MouseMove(form, 190, 50), button.SetFocus(); },
       {u"acl_ControlSecondaryColorFull", u"acl_BlankColor"}, {}},
      {"disabled", [&] { other.SetFocus(), button.SetEnabled(false); }, {u"acl_ControlSecondaryColorLight"},
       {u"acl_ControlSecondaryColorFull", u"acl_BlankColor"}},
  };
  for (const TCase& c : cases) {
    // The input's own message loop may paint already: the colours asked from here on.
    fManager->Asked.clear();
    c.Prepare();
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
  TUserInput::MouseMove(form, 20, 20);
  auto* hook = dynamic_cast<TNCLButtonStyleHook*>(nx_styles::TStyleEngine::HookOf(&button));
  ASSERT_NE(hook, nullptr);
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

// A dialog's row: OK (the default button), Cancel and an edit after them in the tab order.
struct TOkCancelRow {
  TForm Form{nullptr};
  TNCLButton* Ok;
  TNCLButton* Cancel;
  nx_widgets::TCustomEdit* Edit;
  std::vector<std::string> Clicks;
  TOkCancelRow() {
    Form.SetBounds(0, 0, 300, 60);
    Ok = new TNCLButton(&Form);
    Cancel = new TNCLButton(&Form);
    Edit = new nx_widgets::TCustomEdit(&Form);
    int left = 5;
    for (nx_widgets::TWinControl* c : std::initializer_list<nx_widgets::TWinControl*>{Ok, Cancel, Edit}) {
      c->SetParent(&Form);
      c->SetBounds(left, 10, 80, 25);
      left += 90;
    }
    Ok->SetCaption(u"OK");
    Ok->SetDefault(true);
    Cancel->SetCaption(u"Storno");
    Ok->OnClick = [this](TObject*) { Clicks.push_back("OK"); };
    Cancel->OnClick = [this](TObject*) { Clicks.push_back("Storno"); };
    Form.Show();
  }
};

TEST_F(ButtonTest, TheDefaultLookFollowsTheFocusAsEnterDoes) {
  // The button that Enter clicks is the one that looks default: the focused button, else
  // the form's Default button. Both looks: the window's style (the system look) and the
  // hook's rounded frame (a custom style).
  for (const bool kitStyle : {false, true}) {
    SCOPED_TRACE(kitStyle ? "kit style" : "system style");
    std::unique_ptr<TKitStyleScope> kit(kitStyle ? new TKitStyleScope : nullptr);
    TOkCancelRow row;
    const nx_graphics::TPixel frame = nx_graphics::ColorToPixel(kSecondaryFull);
    auto looksDefault = [&](TNCLButton* AButton) {
      const bool byStyle = AButton->ButtonStyle() == BS_DEFPUSHBUTTON;
      if (kitStyle) EXPECT_EQ(FramePixel(*AButton) == frame, byStyle || AButton->Focused()) << Narrow(AButton->Caption());
      return byStyle;
    };
    struct TStep {
      const char* Name;
      std::function<void()> Move;
      bool OkDefault, CancelDefault;
      const char* Enter;
    } steps[] = {
        {"OK focused", [] {}, true, false, "OK"},
        {"Tab to Cancel", [] { TUserInput::PressKey(VK_TAB); }, false, true, "Storno"},
        {"Tab to the edit", [] { TUserInput::PressKey(VK_TAB); }, true, false, "OK"},
        {"Shift+Tab back to Cancel",
         [&] { TUserInput::PressKey(VK_TAB, nx_widgets::ssShift); }, false, true, "Storno"},
    };
    for (const TStep& step : steps) {
      SCOPED_TRACE(step.Name);
      step.Move();
      EXPECT_EQ(looksDefault(row.Ok), step.OkDefault);
      EXPECT_EQ(looksDefault(row.Cancel), step.CancelDefault);
      row.Clicks.clear();
      TUserInput::PressKey(VK_RETURN);
      EXPECT_EQ(row.Clicks, std::vector<std::string>{step.Enter});
    }
  }
}

TEST_F(ButtonTest, TheHookLearnsTheDefaultButtonFromTheWindowStyle) {
  // The hook is the button's from the unit's start on: no test registers it.
  const auto* hooks = nx_widgets::TCustomStyleEngine::RegisteredHooks(&typeid(TNCLButton));
  ASSERT_NE(hooks, nullptr);
  ASSERT_EQ(hooks->size(), 1u);
  EXPECT_EQ(*hooks->front().Class, typeid(TNCLButtonStyleHook));
  TKitStyleScope kit;
  TOkCancelRow row;
  TUserInput::MouseMove(*row.Cancel, 5, 5);
  TUserInput::MouseMove(row.Form, 295, 55);
  auto hookOf = [](TNCLButton* AButton) {
    return dynamic_cast<TNCLButtonStyleHook*>(nx_styles::TStyleEngine::HookOf(AButton));
  };
  ASSERT_NE(hookOf(row.Ok), nullptr);
  ASSERT_NE(hookOf(row.Cancel), nullptr);
  // Nothing told Cancel's hook yet: its Default property decides.
  EXPECT_EQ(hookOf(row.Cancel)->DefaultByStyle(), -1);
  EXPECT_EQ(hookOf(row.Ok)->DefaultByStyle(), 1);
  // The focus and the kind of button set the window style; each kind maps to 0 or 1.
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    int Ok, Cancel;
  } steps[] = {
      {"Tab to Cancel", [] { TUserInput::PressKey(VK_TAB); }, 0, 1},
      {"Cancel a split button", [&] { row.Cancel->SetStyle(TCustomButton::bsSplitButton); }, 0, 1},
      {"Cancel a command link", [&] { row.Cancel->SetStyle(TCustomButton::bsCommandLink); }, 0, 1},
      {"Tab to the edit", [] { TUserInput::PressKey(VK_TAB); }, 1, 0},
      {"Cancel a split button again", [&] { row.Cancel->SetStyle(TCustomButton::bsSplitButton); }, 1, 0},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Do();
    EXPECT_EQ(hookOf(row.Ok)->DefaultByStyle(), step.Ok);
    EXPECT_EQ(hookOf(row.Cancel)->DefaultByStyle(), step.Cancel);
  }
}

TEST_F(ButtonTest, EachPressOfADoubleClickClicksTheButton) {
  for (const bool kitStyle : {false, true}) {
    SCOPED_TRACE(kitStyle ? "kit style" : "system style");
    std::unique_ptr<TKitStyleScope> kit(kitStyle ? new TKitStyleScope : nullptr);
    TOkCancelRow row;
    TUserInput::Click(*row.Cancel, 20, 12);
    TUserInput::Click(*row.Cancel, 20, 12);  // at once: the second press of a double click
    EXPECT_EQ(row.Clicks, (std::vector<std::string>{"Storno", "Storno"}));
    EXPECT_FALSE(row.Cancel->Pressed());
  }
}

TEST_F(ButtonTest, TheCaptionIsStoredOnlyWhenItIsTheButtonsOwn) {
  TForm form(nullptr);
  TNCLButton button(&form);
  button.SetName(u"btnOK");
  struct TCase {
    const char16_t* Caption;
    bool Stored;
  } cases[] = {{u"btnok", false}, {u"", false}, {u"&OK", true}};
  for (const TCase& c : cases) {
    button.SetCaption(c.Caption);
    EXPECT_EQ(button.CaptionIsStored(), c.Stored) << Narrow(c.Caption);
  }
  // The caption an action supplies is the action's.
  nx_widgets::TCustomAction action(nullptr);
  action.SetCaption(u"&Uložiť");
  button.SetAction(&action);
  EXPECT_EQ(button.Caption(), u"&Uložiť");
  EXPECT_FALSE(button.CaptionIsStored());
  button.SetAction(nullptr);
  EXPECT_TRUE(button.CaptionIsStored());
}

TEST_F(ButtonTest, WhileDesignedAnEmptyCaptionTakesTheNewName) {
  TForm form(nullptr);
  TNCLButton button(&form);
  button.SetName(u"btnA");
  TComponentHelper::SetDesigning(&button, true);
  struct TCase {
    const char16_t* Caption;
    const char16_t* Name;
    const char16_t* After;
  } cases[] = {{u"", u"btnB", u"btnB"}, {u"Uložiť", u"btnC", u"Uložiť"}, {u"btnC", u"btnD", u"btnD"}};
  for (const TCase& c : cases) {
    button.SetCaption(c.Caption);
    button.SetName(c.Name);
    EXPECT_EQ(button.Caption(), c.After) << Narrow(c.Name);
  }
  // At run time the caption is left.
  TComponentHelper::SetDesigning(&button, false);
  button.SetCaption(u"");
  button.SetName(u"btnE");
  EXPECT_EQ(button.Caption(), u"");
}

// Four buttons on a form: focused, default, link, disabled. The focused button acts as the
// default one, so the Default button shows no default look while it has the focus.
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

TEST_F(ButtonTest, AltWithTheUnderlinedLetterClicksTheButton) {
  TNCLForm form(nullptr);
  form.SetBounds(0, 0, 300, 80);
  form.Show();
  // The buttons on a panel, as in a dialog's bottom row; the letters in either case and
  // with a diacritic.
  auto* row = new TNCLPanel(&form);
  row->SetParent(&form);
  row->SetAlign(nx_widgets::TAlign::alClient);
  std::vector<std::string> log;
  auto add = [&](const char16_t* ACaption, int ALeft, const char* AName) {
    auto* b = new TNCLButton(&form);
    b->SetParent(row);
    b->SetBounds(ALeft, 5, 80, 23);
    b->SetCaption(ACaption);
    b->OnClick = [&log, AName](TObject*) { log.push_back(AName); };
    return b;
  };
  add(u"&Východiskové", 5, "defaults");
  add(u"Á&no", 90, "yes");
  TNCLButton* off = add(u"&Storno", 175, "cancel");
  off->SetEnabled(false);
  const struct {
    char16_t Key;
    nx_widgets::TShiftState Shift;
    std::vector<std::string> Log;
  } cases[] = {{u'V', nx_widgets::ssAlt, {"defaults"}},
               {u'N', nx_widgets::ssAlt, {"yes"}},
               {u'S', nx_widgets::ssAlt, {}},   // disabled
               {u'X', nx_widgets::ssAlt, {}},   // no such letter
               {u'V', 0, {}}};                  // without Alt a letter is no accelerator
  for (const auto& c : cases) {
    log.clear();
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ(log, c.Log) << static_cast<char>(c.Key) << " " << c.Shift;
  }
}

TEST_F(ButtonTest, TheActionGivesItsCaptionAndEnabledAndRunsOnAClick) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 60);
  form.Show();
  TNCLButton button(&form);
  button.SetParent(&form);
  nx_widgets::TCustomAction action(nullptr);
  action.SetCaption(u"&Uložiť");
  action.SetEnabled(false);
  int executed = 0;
  action.OnExecute = [&](TObject*) { ++executed; };
  button.SetAction(&action);
  EXPECT_EQ(button.Caption(), u"&Uložiť");
  EXPECT_FALSE(button.Enabled());
  action.SetEnabled(true);
  EXPECT_TRUE(button.Enabled());
  TUserInput::Click(button, 10, 10);
  EXPECT_EQ(executed, 1);
  // A handler of the button's own runs instead of the action.
  int own = 0;
  button.OnClick = [&](TObject*) { ++own; };
  TUserInput::Click(button, 30, 12);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(executed, 1);
  button.SetAction(nullptr);
}

TEST_F(ButtonTest, TheKindSetsTheWindowStyleAndKeepsTheDefault) {
  TForm form(nullptr);
  TNCLButton button(&form);
  button.SetParent(&form);
  struct TCase {
    TCustomButton::TButtonStyle Style;
    bool Default;
    uint32_t Expected;
    bool Split, Link;
  } cases[] = {
      {TCustomButton::bsPushButton, false, BS_PUSHBUTTON, false, false},
      {TCustomButton::bsSplitButton, false, BS_SPLITBUTTON, true, false},
      {TCustomButton::bsSplitButton, true, BS_DEFSPLITBUTTON, true, false},
      {TCustomButton::bsCommandLink, true, BS_DEFCOMMANDLINK, false, true},
      {TCustomButton::bsCommandLink, false, BS_COMMANDLINK, false, true},
      {TCustomButton::bsPushButton, true, BS_DEFPUSHBUTTON, false, false},
  };
  for (const TCase& c : cases) {
    button.SetStyle(c.Style);
    button.SetDefault(c.Default);
    EXPECT_EQ(button.ButtonStyle(), c.Expected) << c.Style << c.Default;
    EXPECT_EQ(button.IsSplitButton(), c.Split);
    EXPECT_EQ(button.IsCommandLink(), c.Link);
  }
  // Changing the kind keeps the default state the window has now.
  button.SetStyle(TCustomButton::bsSplitButton);
  EXPECT_EQ(button.ButtonStyle(), BS_DEFSPLITBUTTON);
}

TEST_F(ButtonTest, TheDropDownPartDropsTheMenuUnderTheButtonInsteadOfClicking) {
  TForm form(nullptr);
  form.SetBounds(30, 40, 200, 60);
  form.Show();
  TNCLButton button(&form);
  button.SetParent(&form);
  button.SetBounds(10, 5, 100, 25);
  button.SetStyle(TCustomButton::bsSplitButton);
  auto menu = std::make_unique<TPopupMenu>(nullptr);
  button.SetDropDownMenu(menu.get());
  std::vector<std::string> calls;
  button.OnClick = [&](TObject*) { calls.push_back("click"); };
  button.OnDropDownClick = [&](TObject*) { calls.push_back("drop-down " + std::to_string(menu->PopupCount())); };
  TUserInput::Click(button, 100 - 16, 12);  // just beside the drop-down part: a click
  EXPECT_EQ(calls, (std::vector<std::string>{"click"}));
  EXPECT_EQ(menu->PopupCount(), 0);
  // The drop-down part's first column (quickly after: the press of a double click).
  TUserInput::Click(button, 100 - 15, 12);
  EXPECT_EQ(calls, (std::vector<std::string>{"click", "drop-down 0"}));
  EXPECT_EQ(menu->PopupCount(), 1);
  EXPECT_EQ(menu->PopupPoint(), ClientToScreen(button, TPoint{0, 25}));
  EXPECT_EQ(menu->PopupComponent(), &button);
  EXPECT_FALSE(button.Pressed());
  // A freed menu is let go of; a plain push button has no drop-down part.
  menu.reset();
  EXPECT_EQ(button.DropDownMenu(), nullptr);
  button.SetStyle(TCustomButton::bsPushButton);
  calls.clear();
  TUserInput::Click(button, 95, 12);
  EXPECT_EQ(calls, (std::vector<std::string>{"click"}));
}

TEST_F(ButtonTest, TheHookHoldsTheDropDownPartWhileTheMenuIsDown) {
  TKitStyleScope kit;
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 60);
  form.Show();
  TNCLButton button(&form);
  button.SetParent(&form);
  button.SetBounds(10, 5, 100, 25);
  button.SetStyle(TCustomButton::bsSplitButton);
  TPopupMenu menu(nullptr);
  button.SetDropDownMenu(&menu);
  TUserInput::MouseMove(button, 95, 12);
  auto* hook = dynamic_cast<TNCLButtonStyleHook*>(nx_styles::TStyleEngine::HookOf(&button));
  ASSERT_NE(hook, nullptr);
  // The hook's DropDown() reads whether the drop-down part is held; the press comes by mouse.
  bool heldDuring = false;
  nx_graphics::TPixel dropPart = 0, dropPartAfter = 0;
  button.OnDropDownClick = [&](TObject*) {
    heldDuring = hook->DropDown();
    dropPart = RenderToSurface(button).Pixel(100 - 7, 3);
  };
  const nx_graphics::TPixel idle = RenderToSurface(button).Pixel(100 - 7, 3);
  TUserInput::MouseDown(button, 95, 12);
  EXPECT_TRUE(heldDuring);
  EXPECT_FALSE(hook->DropDown());
  EXPECT_FALSE(hook->Pressed()) << "the drop-down part does not press the button";
  TUserInput::MouseUp(button, 95, 12);
  dropPartAfter = RenderToSurface(button).Pixel(100 - 7, 3);
  EXPECT_NE(dropPart, idle) << "held, the part is drawn pressed";
  EXPECT_EQ(dropPartAfter, idle);
}

TEST_F(ButtonTest, CommandLinksSplitButtonsAndPicturesLayOutTheirParts) {
  TKitStyleScope kit;
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  form.Show();
  nx_graphics::TImageList images(16, 16);
  images.Add(TSurface(16, 16, nx_graphics::ColorToPixel(nx_graphics::clRed)));
  TNCLButton button(&form);
  button.SetParent(&form);
  button.SetBounds(0, 0, 220, 60);
  button.SetCaption(u"Pokračovať");
  button.SetCommandLinkHint(u"Uloží zmeny a pokračuje");
  TUserInput::MouseMove(button, 5, 5);
  TUserInput::MouseMove(form, 295, 95);
  auto* hook = dynamic_cast<TNCLButtonStyleHook*>(nx_styles::TStyleEngine::HookOf(&button));
  ASSERT_NE(hook, nullptr);
  auto paint = [&] {
    nx_graphics::TRecordingCanvas canvas(220, 60);
    canvas.Font = button.Font();
    hook->Paint(canvas);
    return canvas.Log();
  };
  // The line of the log that begins with APrefix and holds AText.
  auto line = [](const std::string& ALog, const std::string& APrefix, const std::string& AText) {
    std::istringstream in(ALog);
    for (std::string l; std::getline(in, l);)
      if (l.rfind(APrefix, 0) == 0 && l.find(AText) != std::string::npos) return l;
    return std::string();
  };
  const int titleHeight = [] {
    TSurface s(1, 1);
    nx_graphics::TRasterCanvas c(s);
    c.Font.Height = -16;  // 12 points
    return c.TextHeight(u"Wq");
  }();
  // The face of the kit style leaves a 1-pixel border: R = (1, 1, 219, 59). Without a
  // picture the title starts 35 + 5 pixels in and 15 down, at 12 points; the note follows
  // at 8 points, and the glyph fills (3, 10, 35, 42).
  button.SetStyle(TCustomButton::bsCommandLink);
  std::string log = paint();
  EXPECT_NE(line(log, "DrawText(41,16,219,59,", "\"Pokračovať\") font="), "") << log;
  EXPECT_NE(line(log, "DrawText(41,16,219,59,", "/-16/0 "), "") << log;
  EXPECT_NE(line(log, "DrawText(41," + std::to_string(16 + titleHeight + 2) + ",219,59,", "\"Uloží zmeny a pokračuje\") font="),
            "") << log;
  EXPECT_NE(line(log, "DrawText(41," + std::to_string(16 + titleHeight + 2) + ",219,59,", "/-11/0 "), "") << log;
  // With a picture: at R.left + 3, 15 down; the title after it; no glyph.
  button.SetImages(&images);
  button.SetImageIndex(0);
  log = paint();
  EXPECT_NE(line(log, "AlphaDraw(4,16,20,32,", ""), "") << log;
  EXPECT_NE(line(log, "DrawText(25,16,219,59,", "Pokračovať"), "") << log;
  // A split button: the picture centred; the caption between R.left + 10 (after the
  // picture) and R.right - 15.
  button.SetStyle(TCustomButton::bsSplitButton);
  log = paint();
  EXPECT_NE(line(log, "AlphaDraw(4,22,20,38,", ""), "") << log;
  EXPECT_NE(line(log, "DrawText(30,1,204,59,", "Pokračovať"), "") << log;
  button.SetImages(nullptr);
}

// A split button with a menu, a push button with a picture and a command link with a note.
TSurface ButtonKinds() {
  TForm form(nullptr);
  form.SetBounds(0, 0, 430, 72);
  form.SetColor(RGB(240, 240, 240));
  form.Show();
  nx_graphics::TImageList images(16, 16);
  TSurface picture(16, 16, nx_graphics::ColorToPixel(nx_graphics::clFuchsia));
  for (int y = 3; y < 13; ++y)
    for (int x = 3; x < 13; ++x) picture.Row(y)[x] = nx_graphics::ColorToPixel(RGB(0x2B, 0x6C, 0xB0));
  images.AddMasked(picture);
  TPopupMenu menu(nullptr);
  TNCLButton split(&form), pictured(&form), link(&form);
  for (TNCLButton* b : {&split, &pictured, &link}) b->SetParent(&form);
  split.SetBounds(5, 7, 100, 25);
  split.SetCaption(u"Export");
  split.SetStyle(TCustomButton::bsSplitButton);
  split.SetDropDownMenu(&menu);
  pictured.SetBounds(110, 7, 95, 25);
  pictured.SetCaption(u"Tlač");
  pictured.SetImages(&images);
  pictured.SetImageIndex(0);
  link.SetBounds(210, 5, 215, 60);
  link.SetCaption(u"Pokračovať");
  link.SetCommandLinkHint(u"Uloží zmeny a pokračuje");
  link.SetStyle(TCustomButton::bsCommandLink);
  return RenderToSurface(form);
}

TEST_F(ButtonTest, ButtonKindsPaintAsTheirGoldenPictures) {
  EXPECT_TRUE(MatchesGolden(ButtonKinds(), "button_kinds_system"));
  TKitStyleScope kit;
  EXPECT_TRUE(MatchesGolden(ButtonKinds(), "button_kinds_kit"));
}

// The link look's caption by its alignment, seen by its underline: left-aligned from x = 10,
// right-aligned ending 10 pixels inside CaptionRight (Width - 12), centred between
// CaptionLeft + 2 and CaptionRight.
TEST_F(ButtonTest, TheLinkCaptionSitsByItsAlignment) {
  TKitStyleScope kit;
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 80);
  form.Show();
  TNCLButton button(&form), other(&form);
  button.SetParent(&form);
  button.SetBounds(0, 0, 160, 30);
  other.SetParent(&form);
  other.SetBounds(200, 0, 60, 30);
  button.SetCaption(u"Odkaz");
  button.SetPaintStyle(TNCLCustButton::TNCLPaintStyle::bpsLinkStyle);
  other.SetFocus();
  TUserInput::MouseMove(form, 290, 70);
  const int W = button.Width();
  const int tw = CaptionWidth(button, u"Odkaz");
  struct TCase {
    TAlignment Alignment;
    int Left;  // the underline's first column
  } cases[] = {{taLeftJustify, 10}, {taRightJustify, W - 12 - tw}, {taCenter, 4 + (W - 6 - tw) / 2}};
  const nx_graphics::TPixel ink = nx_graphics::ColorToPixel(kSecondaryFull);
  for (const TCase& c : cases) {
    button.SetCaptionAlignment(c.Alignment);
    const TSurface s = RenderToSurface(button);
    int best = -1, bestCount = 0, first = -1, last = -1;
    for (int y = 0; y < s.Height(); ++y) {
      int count = 0, f = -1, l = -1;
      for (int x = 0; x < s.Width(); ++x)
        if (s.Pixel(x, y) == ink) {
          ++count;
          if (f < 0) f = x;
          l = x;
        }
      if (count > bestCount) best = y, bestCount = count, first = f, last = l;
    }
    ASSERT_GE(best, 0) << int(c.Alignment);
    EXPECT_NEAR(first, c.Left, 1) << int(c.Alignment);
    EXPECT_NEAR(last + 1, c.Left + tw, 1) << int(c.Alignment);
  }
}

}  // namespace
}  // namespace nvcl_test

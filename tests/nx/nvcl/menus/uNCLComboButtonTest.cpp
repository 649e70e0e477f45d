// The combo button: the click zones (the right 20 pixels open the menu when there is one),
// the menu built from item paths, Alt+Down, the pop-up handler and DoNotPopupMenu, a linked
// action that its update disables, item clicks routed to the multi-action, the arrow's
// pixel rows, the style hook's arrow only for more than one item, and its pictures.
#include "nx/nvcl/menus/uNxComboButton.h"

#include "platform/graphics/RasterCanvas.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

namespace nvcl_test {
namespace combo_button_test {

using namespace nx_nvcl;

struct TClick {
  TObject* Sender;
  int Index;
};

class ComboButtonTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    nx_widgets::SetMenuSessionHook(nullptr);
    fForm.SetBounds(0, 0, 220, 60);
    fForm.Show();
    fButton.SetParent(&fForm);
    fButton.SetBounds(10, 10, 120, 25);
    fButton.SetCaption(u"Export");
    fButton.SetOnClick([this](TObject* ASender, int AIndex) { fClicks.push_back({ASender, AIndex}); });
  }
  void SetItems(std::initializer_list<const char16_t*> AItems) {
    TStringList items;
    for (const char16_t* item : AItems) items.Add(item);
    fButton.SetItems(items);
  }
  int Popups() const { return fButton.Menu()->PopupCount(); }
  // A click on the drop-down part (the right 20 pixels).
  void ClickDropDownPart(TNCLCustComboButton& AButton) {
    TUserInput::MouseMove(AButton, AButton.Width() - 8, 10);
    TUserInput::Click(AButton, AButton.Width() - 8, 10);
  }
  void ClickDropDownPart() { ClickDropDownPart(fButton); }
  // The user opens the menu of AButton (the fixture's button by default) and walks it with
  // AKeys (the last one chooses).
  void ChooseByKeys(std::vector<Word> AKeys, TNCLCustComboButton* AButton = nullptr) {
    auto keys = std::make_shared<std::vector<Word>>(std::move(AKeys));
    nx_widgets::SetMenuSessionHook([keys](nx_widgets::TMenuSession&) {
      if (keys->empty()) return false;
      const Word key = keys->front();
      keys->erase(keys->begin());
      TUserInput::PressKey(key);
      return true;
    });
    ClickDropDownPart(AButton ? *AButton : fButton);
    nx_widgets::SetMenuSessionHook(nullptr);
    Application().ProcessMessages();
  }

  TForm fForm{nullptr};
  TNxComboButton fButton{&fForm};
  std::vector<TClick> fClicks;
};

TEST_F(ComboButtonTest, ClickZonesFollowTheMenu) {
  struct TCase {
    const char* Name;
    std::vector<const char16_t*> Items;
    bool Forced, PopupOnly;
    int X;
    bool Opens;
  };
  const std::vector<TCase> cases{
      {"one item, right end", {u"A"}, false, false, 115, false},
      {"two items, right 20 px", {u"A", u"B"}, false, false, 100, true},
      {"two items, left of the part", {u"A", u"B"}, false, false, 95, false},
      {"two items, main part", {u"A", u"B"}, false, false, 10, false},
      {"one item forced, right end", {u"A"}, true, false, 110, true},
      {"popup only, main part", {u"A", u"B"}, false, true, 30, true},
      {"popup only without a menu", {u"A"}, false, true, 60, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringList items;
    for (const char16_t* item : c.Items) items.Add(item);
    fButton.SetItems(items);
    fButton.SetForcedMenu(c.Forced);
    fButton.SetPopupOnly(c.PopupOnly);
    fClicks.clear();
    const int before = Popups();
    TUserInput::MouseMove(fButton, c.X, 10);
    TUserInput::Click(fButton, c.X, 10);
    EXPECT_EQ(Popups() - before, c.Opens ? 1 : 0);
    if (c.Opens) {
      EXPECT_TRUE(fClicks.empty());
    } else {
      ASSERT_EQ(fClicks.size(), 1u);
      EXPECT_EQ(fClicks[0].Sender, &fButton);
      EXPECT_EQ(fClicks[0].Index, 0);
    }
  }
}

TEST_F(ComboButtonTest, TheMenuOpensBelowTheButtonWithItsFirstItemAsDefault) {
  SetItems({u"CSV", u"XML"});
  TUserInput::Click(fButton, 110, 5);
  ASSERT_EQ(Popups(), 1);
  const TPoint origin = ClientToScreen(fButton, TPoint{0, 0});
  EXPECT_EQ(fButton.Menu()->PopupPoint(), (TPoint{origin.X, origin.Y + 25}));
  EXPECT_TRUE(fButton.Menu()->Items()->Items(0)->Default());
  EXPECT_FALSE(fButton.Menu()->Items()->Items(1)->Default());
}

TEST_F(ComboButtonTest, TheMenuIsBuiltFromItemPaths) {
  fButton.SetSubItemsDelimiter(u"|");
  SetItems({u"Export|CSV", u"Export|XML", u"Print"});
  TMenuItem* root = fButton.Menu()->Items();
  ASSERT_EQ(root->Count(), 2);
  TMenuItem* exportMenu = root->Items(0);
  EXPECT_EQ(exportMenu->Caption(), u"Export");
  ASSERT_EQ(exportMenu->Count(), 2);
  EXPECT_EQ(exportMenu->Items(0)->Caption(), u"CSV");
  EXPECT_EQ(exportMenu->Items(0)->Tag(), 0);
  EXPECT_EQ(exportMenu->Items(1)->Caption(), u"XML");
  EXPECT_EQ(exportMenu->Items(1)->Tag(), 1);
  EXPECT_EQ(root->Items(1)->Caption(), u"Print");
  EXPECT_EQ(root->Items(1)->Tag(), 2);

  ChooseByKeys({VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN});  // Export, its sub-menu, XML
  ASSERT_EQ(fClicks.size(), 1u);
  EXPECT_EQ(fClicks[0].Index, 1);

  // Without the delimiter the paths are plain captions; every character of a delimiter
  // separates, and separators in a row count as one.
  fButton.SetSubItemsDelimiter(u"");
  EXPECT_EQ(root->Count(), 3);
  EXPECT_EQ(root->Items(0)->Caption(), u"Export|CSV");
  fButton.SetSubItemsDelimiter(u"|/");
  SetItems({u"A/|B", u"A|C"});
  ASSERT_EQ(root->Count(), 1);
  EXPECT_EQ(root->Items(0)->Count(), 2);
  EXPECT_EQ(root->Items(0)->Items(0)->Caption(), u"B");
}

TEST_F(ComboButtonTest, AltDownOpensTheMenuDownAloneDoesNot) {
  SetItems({u"A", u"B"});
  fButton.SetFocus();
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(Popups(), 0);
  TUserInput::PressKey(VK_DOWN, ssCtrl | ssAlt);
  EXPECT_EQ(Popups(), 0);
  TUserInput::PressKey(VK_DOWN, ssAlt);
  EXPECT_EQ(Popups(), 1);
}

TEST_F(ComboButtonTest, OnPopupFiresAndDoNotPopupMenuKeepsTheMenuShut) {
  SetItems({u"A", u"B"});
  int popupEvents = 0;
  fButton.SetOnPopup([&](TObject* ASender) {
    EXPECT_EQ(ASender, &fButton);
    ++popupEvents;
  });
  fButton.SetDoNotPopupMenu(true);
  ClickDropDownPart();
  EXPECT_EQ(popupEvents, 1);
  EXPECT_EQ(Popups(), 0);
  fButton.SetDoNotPopupMenu(false);
  ClickDropDownPart();
  EXPECT_EQ(popupEvents, 2);
  EXPECT_EQ(Popups(), 1);
  // A disabled button opens nothing.
  fButton.SetEnabled(false);
  ClickDropDownPart();
  EXPECT_EQ(popupEvents, 2);
}

TEST_F(ComboButtonTest, ALinkedActionThatItsUpdateDisablesKeepsTheMenuShut) {
  TNCLAction action(nullptr);
  bool enable = true;
  action.OnUpdate = [&](TObject*) { action.SetEnabled(enable); };
  action.OnExecute = [](TObject*) {};
  fButton.SetAction(&action);
  SetItems({u"A", u"B"});
  ClickDropDownPart();
  EXPECT_EQ(Popups(), 1);
  // The action's update at the press disables it: no menu (and the button follows it).
  enable = false;
  ClickDropDownPart();
  EXPECT_EQ(Popups(), 1);
  EXPECT_FALSE(fButton.Enabled());
  fButton.SetAction(nullptr);
}

TEST_F(ComboButtonTest, ItemClicksGoToTheLinkedMultiAction) {
  TNxMultiAction multi(nullptr);
  TStringList items;
  items.Add(u"Export|CSV");
  items.Add(u"Export|XML");
  multi.SetItems(items);
  multi.SetSubItemsDelimiter(u"|");
  multi.SetCaption(u"Export");
  multi.SetHint(u"Export dokladov");
  TStringList shortCuts;
  shortCuts.Add(u"");
  shortCuts.Add(u"Ctrl+E");
  multi.SetExtendedShortCuts(shortCuts);
  std::vector<int> executed;
  multi.OnExecuteItem = [&](TObject*, int AIndex) { executed.push_back(AIndex); };
  int popups = 0;
  multi.OnPopup = [&](TObject*) { ++popups; };
  fButton.SetOnClick(nullptr);
  fButton.SetAction(&multi);

  // The action's values: items, delimiter, pop-up handler, hint and the item short cuts.
  EXPECT_EQ(fButton.Items()->Count(), 2);
  EXPECT_EQ(fButton.SubItemsDelimiter(), u"|");
  EXPECT_EQ(fButton.Hint(), u"Export dokladov - Export|CSV");
  TMenuItem* xml = fButton.Menu()->Items()->Items(0)->Items(1);
  EXPECT_EQ(xml->ShortCut(), nx_widgets::ShortCut('E', ssCtrl));
  EXPECT_EQ(fButton.Menu()->Items()->Items(0)->Items(0)->ShortCut(), 0);
  ChooseByKeys({VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN});  // Export, its sub-menu, XML
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(executed, std::vector<int>{1});
  EXPECT_EQ(multi.ExecuteItem_Index(), 1);

  // A handler of the button's own wins, with the menu item as sender.
  std::vector<TClick> own;
  fButton.SetOnClick([&](TObject* ASender, int AIndex) { own.push_back({ASender, AIndex}); });
  ChooseByKeys({VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN});
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].Sender, xml);
  EXPECT_EQ(own[0].Index, 1);
  EXPECT_EQ(executed.size(), 1u);
  fButton.SetAction(nullptr);
}

// A framework multi-action (not the forms' one) hands its item handler to the button: the
// chosen item's index reaches that handler, with the button as sender, whether the action
// has an execute handler of its own or not; the action itself is not executed.
TEST_F(ComboButtonTest, AChosenItemOfALinkedFrameworkMultiActionReachesItsItemHandler) {
  struct TCase {
    const char* Name;
    bool NxButton;
    bool WithOnExecute;
  } cases[] = {
      {"framework button, action with an execute handler", false, true},
      {"framework button, action without one", false, false},
      {"forms' button, action with an execute handler", true, true},
      {"forms' button, action without one", true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNCLMultiAction multi(nullptr);
    TStringList items;
    for (const char16_t* item : {u"Tlačiť", u"Uložiť", u"Odoslať", u"Archivovať"}) items.Add(item);
    multi.SetItems(items);
    std::vector<TClick> itemClicks;
    multi.OnExecuteItem = [&](TObject* ASender, int AIndex) { itemClicks.push_back({ASender, AIndex}); };
    int executed = 0;
    if (c.WithOnExecute) multi.OnExecute = [&](TObject*) { ++executed; };
    std::unique_ptr<TNCLCustComboButton> button;
    if (c.NxButton)
      button = std::make_unique<TNxComboButton>(&fForm);
    else
      button = std::make_unique<TNCLComboButton>(&fForm);
    button->SetParent(&fForm);
    button->SetBounds(10, 10, 120, 25);
    button->SetAction(&multi);
    ASSERT_EQ(button->Items()->Count(), 4);

    ChooseByKeys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, button.get());  // the third item

    EXPECT_EQ(itemClicks.size(), 1u);
    if (!itemClicks.empty()) {
      EXPECT_EQ(itemClicks[0].Index, 2);
      EXPECT_EQ(itemClicks[0].Sender, button.get());
    }
    EXPECT_EQ(executed, 0);
    button->SetAction(nullptr);
  }
}

TEST_F(ComboButtonTest, WidthAndCaptionMakeRoomForTheDropDownPart) {
  SetItems({u"A"});
  const int plainWidth = fButton.GetOptimalWidth();
  const int plainRight = fButton.GetCaptionRight();
  SetItems({u"A", u"B"});
  EXPECT_EQ(fButton.GetOptimalWidth(), plainWidth + 20);
  EXPECT_EQ(fButton.GetCaptionRight(), plainRight - 20);
  fButton.SetPopupWidth(30);
  EXPECT_EQ(fButton.GetOptimalWidth(), plainWidth + 30);
}

TEST_F(ComboButtonTest, InitMenuItemWithoutAnItemFailsItsAssertion) {
  EXPECT_THROW(fButton.InitMenuItem(nullptr), EAssertionFailed);
}

TEST_F(ComboButtonTest, TheArrowIsFourRowsOfSevenFiveThreeAndOnePixels) {
  TSurface surface(20, 20, nx_graphics::MakePixel(255, 255, 255));
  {
    nx_graphics::TRasterCanvas canvas(surface);
    DrawComboButtonArrow(canvas, 10, 10, nx_graphics::clBlack);
  }
  const nx_graphics::TPixel black = nx_graphics::MakePixel(0, 0, 0);
  for (int y = 0; y < 20; ++y) {
    int count = 0, first = -1;
    for (int x = 0; x < 20; ++x)
      if (surface.Pixel(x, y) == black) {
        if (first < 0) first = x;
        ++count;
      }
    const int k = 10 - y;  // rows 7, 8, 9, 10 hold k = 3, 2, 1, 0
    if (k >= 0 && k <= 3) {
      EXPECT_EQ(count, 2 * k + 1) << "row " << y;
      EXPECT_EQ(first, 10 - k) << "row " << y;
    } else {
      EXPECT_EQ(count, 0) << "row " << y;
    }
  }
}

TSurface ButtonPicture(TNxComboButton& AButton) { return RenderToSurface(AButton); }

TEST_F(ComboButtonTest, TheHookDrawsTheArrowOnlyForMoreThanOneItem) {
  TKitStyleScope kit;
  SetItems({u"A"});
  const TSurface plain = ButtonPicture(fButton);
  fButton.SetForcedMenu(true);
  EXPECT_TRUE(ButtonPicture(fButton) == plain) << "ForcedMenu alone draws no arrow";
  SetItems({u"A", u"B"});
  EXPECT_FALSE(ButtonPicture(fButton) == plain);
}

// A focused button with a menu beside a plain one.
TSurface TwoButtonsPicture() {
  TForm form(nullptr);
  form.SetBounds(0, 0, 290, 45);
  form.Show();
  TNxComboButton withMenu(&form), single(&form);
  withMenu.SetParent(&form);
  withMenu.SetBounds(10, 10, 130, 25);
  withMenu.SetCaption(u"Odoslať");
  TStringList items;
  items.Add(u"Odoslať");
  items.Add(u"Uložiť");
  withMenu.SetItems(items);
  withMenu.SetFocus();
  single.SetParent(&form);
  single.SetBounds(150, 10, 130, 25);
  single.SetCaption(u"Zavrieť");
  return RenderToSurface(form);
}

TEST_F(ComboButtonTest, ButtonsPaintAsTheirGoldenPictures) {
  EXPECT_TRUE(MatchesGolden(TwoButtonsPicture(), "combo_button_owner_drawn"));
  TKitStyleScope kit;
  EXPECT_TRUE(MatchesGolden(TwoButtonsPicture(), "combo_button_kit"));
}

// Cases worked out by hand from the button's rules, one per rule the tests above do not
// reach: no default item under ForcedMenu, a main-part click that leaves a plain linked
// action alone while a menu item runs it, paths with separators at their ends, and where
// the hook's arrow stands.
TEST_F(ComboButtonTest, RulesAtTheirEdges) {
  {
    SCOPED_TRACE("ForcedMenu: no default item");
    SetItems({u"CSV", u"XML"});
    fButton.SetForcedMenu(true);
    ClickDropDownPart();
    ASSERT_EQ(Popups(), 1);
    EXPECT_FALSE(fButton.Menu()->Items()->Items(0)->Default());
    fButton.SetForcedMenu(false);
  }
  {
    SCOPED_TRACE("paths with separators at their ends");
    fButton.SetSubItemsDelimiter(u"|");
    SetItems({u"|A|B", u"C|", u"||"});
    TMenuItem* root = fButton.Menu()->Items();
    ASSERT_EQ(root->Count(), 3);
    EXPECT_EQ(root->Items(0)->Caption(), u"A");
    ASSERT_EQ(root->Items(0)->Count(), 1);
    EXPECT_EQ(root->Items(0)->Items(0)->Caption(), u"B");
    EXPECT_EQ(root->Items(0)->Items(0)->Tag(), 0);
    EXPECT_EQ(root->Items(1)->Caption(), u"C");
    EXPECT_EQ(root->Items(1)->Tag(), 1);
    EXPECT_EQ(root->Items(1)->Count(), 0);
    EXPECT_EQ(root->Items(2)->Tag(), 2);
    fButton.SetSubItemsDelimiter(u"");
  }
  {
    SCOPED_TRACE("a plain linked action: the main part leaves it, a menu item runs it");
    TNCLAction action(nullptr);
    int executed = 0;
    action.OnExecute = [&](TObject*) { ++executed; };
    fButton.SetOnClick(nullptr);
    fButton.SetAction(&action);
    SetItems({u"A", u"B"});
    TUserInput::MouseMove(fButton, 10, 10);
    TUserInput::Click(fButton, 10, 10);
    EXPECT_EQ(executed, 0) << "a main-part click runs no action";
    ChooseByKeys({VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(executed, 1) << "a menu item without a handler runs the action";
    // A handler of the button's own wins over the plain action, for the main part too.
    std::vector<int> own;
    fButton.SetOnClick([&](TObject*, int AIndex) { own.push_back(AIndex); });
    TUserInput::MouseMove(fButton, 10, 10);
    TUserInput::Click(fButton, 10, 10);
    ChooseByKeys({VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(own, (std::vector<int>{0, 1}));
    EXPECT_EQ(executed, 1);
    fButton.SetAction(nullptr);
  }
  {
    SCOPED_TRACE("the hook's arrow");
    TKitStyleScope kit;
    SetItems({u"A", u"B"});
    fButton.SetPopupWidth(20);
    const TSurface picture = ButtonPicture(fButton);
    const int cx = 120 - (20 - 1) / 2 - 1, cy = 25 / 2 + 1;  // 110, 13
    const nx_graphics::TPixel arrow = picture.Pixel(cx, cy);
    for (int k = 0; k <= 3; ++k) {
      for (int x = cx - k; x <= cx + k; ++x) EXPECT_EQ(picture.Pixel(x, cy - k), arrow) << x << "," << cy - k;
      EXPECT_NE(picture.Pixel(cx - k - 1, cy - k), arrow) << k;
      EXPECT_NE(picture.Pixel(cx + k + 1, cy - k), arrow) << k;
    }
    EXPECT_NE(picture.Pixel(cx, cy + 1), arrow);
  }
}

}  // namespace combo_button_test
}  // namespace nvcl_test

namespace nvcl_test {
namespace combo_button_test {

// A drop-down part as wide as the integers go, either way: clicks, the optimal width and the
// picture come without a fault.
TEST_F(ComboButtonTest, ExtremeDropDownWidthsWorkWithoutAFault) {
  SetItems({u"A", u"B"});
  struct TCase {
    int Width;
    bool Opens;  // a click in the middle of the button opens the menu
  } cases[] = {{INT_MIN, false}, {-20, false}, {0, false}, {INT_MAX, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Width);
    fButton.SetPopupWidth(c.Width);
    fClicks.clear();
    const int before = Popups();
    TUserInput::MouseMove(fButton, 60, 10);
    TUserInput::Click(fButton, 60, 10);
    EXPECT_EQ(Popups() - before, c.Opens ? 1 : 0);
    EXPECT_EQ(fClicks.size(), c.Opens ? 0u : 1u);
    EXPECT_GE(fButton.GetOptimalWidth(), 0);
    (void)fButton.GetCaptionRight();
    (void)RenderToSurface(fForm);
  }
}

// ForcedMenu alone gives a one-item button its drop-down part: the caption and the width make
// room for it, a click there opens the menu, and the first item is then no default.
TEST_F(ComboButtonTest, AForcedMenuMakesRoomForTheDropDownPartOfOneItem) {
  SetItems({u"A"});
  const int plainWidth = fButton.GetOptimalWidth();
  EXPECT_EQ(fButton.GetCaptionRight(), fButton.Width() - 2);
  fButton.SetForcedMenu(true);
  EXPECT_EQ(fButton.GetCaptionRight(), fButton.Width() - 2 - 20);
  EXPECT_EQ(fButton.GetOptimalWidth(), plainWidth + 20);
  ClickDropDownPart();
  EXPECT_EQ(Popups(), 1);
  EXPECT_FALSE(fButton.Menu()->Items()->Items(0)->Default());
  EXPECT_TRUE(fClicks.empty());
  // Emptied, the forced menu still opens (empty) and the main part still clicks.
  SetItems({});
  TUserInput::MouseMove(fButton, 10, 10);
  TUserInput::Click(fButton, 10, 10);
  ASSERT_EQ(fClicks.size(), 1u);
  EXPECT_EQ(fClicks[0].Index, 0);
}

// While the button is designed the mouse entering it makes it no hot button, and a chosen
// menu item runs no linked action.
TEST_F(ComboButtonTest, WhileDesignedTheMouseMakesNoHotButtonAndTheMenuRunsNoAction) {
  SetItems({u"CSV", u"XML"});
  TNCLAction action(nullptr);
  int executed = 0;
  action.OnExecute = [&](TObject*) { ++executed; };
  fButton.SetOnClick(nullptr);
  fButton.SetAction(&action);
  TUserInput::MouseMove(fButton, 30, 10);
  ASSERT_TRUE(fButton.MouseInControl());
  TUserInput::MouseMove(fForm, 200, 50);
  ASSERT_FALSE(fButton.MouseInControl());
  TComponentHelper::SetDesigning(&fButton, true);
  TUserInput::MouseMove(fButton, 30, 10);
  EXPECT_FALSE(fButton.MouseInControl());
  ChooseByKeys({VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(executed, 0);
  TComponentHelper::SetDesigning(&fButton, false);
  TUserInput::MouseMove(fForm, 200, 50);
  ChooseByKeys({VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(executed, 1);
  fButton.SetAction(nullptr);
}

}  // namespace combo_button_test
}  // namespace nvcl_test

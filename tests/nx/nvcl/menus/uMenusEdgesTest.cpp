// The action-list controller and the control library's pop-up menu at their edges: short
// captions of check boxes and combo buttons, the multi-action's menu control on the box's
// parent, a menu item or box exchanged, a short cut shared by three actions, the kept-apart
// box taking the box's colours and direction, sizes at the ends of the range; items added by
// OnPopup, the menu action taking its item's properties, and the clients of edge items
// (hidden sub-menus, " .." alone, ".." without the blank, no caption, a group of its own).
#include "nx/nvcl/menus/uNCLActionListController.h"

#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/controls/uNxButton.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "nx/nvcl/menus/uNxComboButton.h"
#include "nx/nvcl/menus/uNCLPopupMenu.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/platform/widgets/MenuSessionTestSupport.h"

#include <climits>

namespace nvcl_test {
namespace menus_edges_test {

using namespace nx_nvcl;
using nx_widgets::TActionList;
using nx_widgets::TContainedAction;

// Fixture with a shown form, a box on it and a menu root. A test adds its actions first and then
// calls Connect, which hands everything to the controller. The raw pointers belong to the form or
// the menu given as owner, so tests free none of them.
class ControllerEdgesTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    nx_widgets::SetMenuSessionHook(nullptr);
    fForm.SetBounds(0, 0, 260, 300);
    fForm.Show();
    fBox->SetParent(&fForm);
    fBox->SetBounds(0, 0, 100, 300);
    fMenu.Items()->Add(fRoot);
  }
  void TearDown() override {
    // The controller goes first, while the form, box, list and menu it works on still exist as
    // members, and before the base class takes its own set-up down.
    fController.reset();
    NCLControlsTest::TearDown();
  }
  // Makes an action of class A owned by the form. The list is set last, so the action joins it
  // with name and caption already in place. Tests index Controls() by the order of these calls.
  template <class A>
  A* Add(const String& AName, const String& ACaption) {
    auto* action = new A(&fForm);
    action->SetName(AName);
    action->SetCaption(ACaption);
    action->SetActionList(fList);
    return action;
  }
  // Made on first use, so a test can set sizes on the controller before Connect gives it anything
  // to build.
  TNxActionListController& Controller() {
    if (!fController) fController = std::make_unique<TNxActionListController>(&fForm);
    return *fController;
  }
  // The list comes last: by then both targets, box and menu item, are known. Calling it again with
  // the same objects is allowed, and the size test does so on each pass.
  void Connect() {
    Controller().SetControlBox(fBox);
    Controller().SetMenuItem(fRoot);
    Controller().SetActionList(fList);
  }
  // Lists the direct children only, without descending into sub-menus. A separator shows as "-"
  // whatever its name is, and a null root stands for fRoot.
  std::vector<String> MenuNames(TMenuItem* ARoot = nullptr) const {
    if (!ARoot) ARoot = fRoot;
    std::vector<String> names;
    for (int i = 0; i < ARoot->Count(); ++i) names.push_back(ARoot->Items(i)->IsLine() ? u"-" : ARoot->Items(i)->Name());
    return names;
  }
  std::vector<String> ControlNames() const {
    std::vector<String> names;
    for (TControl* c : fController->Controls()) names.push_back(c->Name());
    return names;
  }

  // Declared before the members below because their initialisers take its address; fMenu precedes
  // fRoot for the same reason.
  TForm fForm{nullptr};
  TNxControlBox* fBox = new TNxControlBox(&fForm);
  TActionList* fList = new TActionList(&fForm);
  nx_widgets::TPopupMenu fMenu{&fForm};
  TMenuItem* fRoot = new TMenuItem(&fMenu);
  std::unique_ptr<TNxActionListController> fController;
};

TEST_F(ControllerEdgesTest, ShortCaptionsOfCheckBoxAndComboButton) {
  auto* wrap = Add<TNCLCustCheckAction>(u"Wrap", u"Zalomiť riadky");
  wrap->SetShortCaption(u"Zalomiť");
  auto* multi = Add<TNxMultiAction>(u"Export", u"Export dokladov");
  multi->SetShortCaption(u"Export");
  multi->SetDefault(true);
  multi->SetCancel(true);
  TStringList items;
  items.Add(u"CSV");
  items.Add(u"XML");
  multi->SetItems(items);
  int popups = 0;
  multi->OnPopup = [&](TObject*) { ++popups; };
  Connect();
  // The controls stand in the order the actions were added, check box first. The static_casts
  // below rely on that and check nothing themselves.
  ASSERT_EQ(Controller().Controls().size(), 2u);
  auto* box = static_cast<TNCLCheckBox*>(Controller().Controls()[0]);
  auto* combo = static_cast<TNxComboButton*>(Controller().Controls()[1]);
  EXPECT_EQ(box->Caption(), u"Zalomiť");
  EXPECT_EQ(combo->Caption(), u"Export");
  EXPECT_TRUE(combo->Default());
  EXPECT_TRUE(combo->Cancel());
  // Eight pixels from the right edge lies in the part of the combo button that opens the menu, so
  // the click must raise the action's OnPopup exactly once.
  TUserInput::MouseMove(*combo, combo->Width() - 8, 10);
  TUserInput::Click(*combo, combo->Width() - 8, 10);
  EXPECT_EQ(popups, 1);
}

TEST_F(ControllerEdgesTest, MultiActionMenuControlLivesOnTheBoxParent) {
  auto* multi = Add<TNxMultiAction>(u"Export", u"Export");
  TStringList items;
  items.Add(u"CSV");
  items.Add(u"XML");
  multi->SetItems(items);
  Connect();
  ASSERT_NE(multi->Control(), nullptr);
  EXPECT_EQ(multi->Control()->Parent(), &fForm);
  EXPECT_TRUE(multi->Control()->Visible());
  // Without a box the menu control gets no parent.
  Controller().SetControlBox(nullptr);
  EXPECT_TRUE(Controller().Controls().empty());
  // The action still has its menu item, so its menu control must exist even though the controller
  // now lists no controls.
  ASSERT_NE(multi->Control(), nullptr);
  EXPECT_EQ(MenuNames(), std::vector<String>{u"MExport"});
}

TEST_F(ControllerEdgesTest, AnotherMenuItemTakesTheItems) {
  Add<TNCLAction>(u"Save", u"Uložiť");
  Connect();
  auto* other = new TMenuItem(&fMenu);
  fMenu.Items()->Add(other);
  // No refresh is called here: setting the item must by itself empty the old root and fill the new
  // one.
  Controller().SetMenuItem(other);
  EXPECT_EQ(fRoot->Count(), 0);
  EXPECT_EQ(MenuNames(other), std::vector<String>{u"MSave"});
  // Another box takes the controls, the old one keeps none.
  auto* box2 = new TNxControlBox(&fForm);
  box2->SetParent(&fForm);
  box2->SetBounds(120, 0, 100, 300);
  Controller().SetControlBox(box2);
  EXPECT_EQ(fBox->ControlCount(), 0);
  ASSERT_EQ(Controller().Controls().size(), 1u);
  EXPECT_EQ(Controller().Controls()[0]->Parent(), box2);
}

TEST_F(ControllerEdgesTest, ThreeActionsShareAShortCut) {
  const TShortCut ctrlS = nx_widgets::ShortCut('S', ssCtrl);
  auto* a = Add<TNCLAction>(u"A", u"A");
  auto* b = Add<TNCLAction>(u"B", u"B");
  auto* c = Add<TNCLAction>(u"C", u"C");
  // The counter-case: D has no short cut, so it shares none and must stay unmarked.
  auto* d = Add<TNCLAction>(u"D", u"D");
  a->SetShortCut(ctrlS);
  b->SetShortCut(ctrlS);
  c->SetShortCut(ctrlS);
  Connect();
  // All sharers are marked, the first one included, because any of them may be the one that gets
  // disabled and has to give the short cut up.
  EXPECT_TRUE(a->ClearShortCutWhenDisable());
  EXPECT_TRUE(b->ClearShortCutWhenDisable());
  EXPECT_TRUE(c->ClearShortCutWhenDisable());
  EXPECT_FALSE(d->ClearShortCutWhenDisable());
}

TEST_F(ControllerEdgesTest, KeepApartBoxTakesTheBoxColoursAndDirection) {
  fBox->SetColor(nx_graphics::clRed);
  fBox->SetPanelColor(TNCLCustPanel::TNCLPanelColor::pcWizardWhite);
  fBox->SetLayoutDirection(TNCLCustControlBox::TLayoutDirection::ldVerticalBottom);
  Add<TNCLAction>(u"Help", u"Pomoc")->SetKeepApart(true);
  Add<TNCLAction>(u"Save", u"Uložiť");
  Connect();
  TNCLCustControlBox* apart = Controller().KeepApartBox();
  ASSERT_NE(apart, nullptr);
  EXPECT_EQ(apart->Color(), nx_graphics::clRed);
  EXPECT_EQ(apart->PanelColor(), TNCLCustPanel::TNCLPanelColor::pcWizardWhite);
  // The side follows the box's direction: ldVerticalBottom puts the kept-apart box at the bottom,
  // and ldHorizontalRight further down puts it on the right.
  EXPECT_EQ(apart->Align(), nx_widgets::TAlign::alBottom);
  EXPECT_EQ(apart->Text(), u"");
  EXPECT_EQ(apart->BevelOuter(), nx_widgets::TBevelCut::bvNone);
  EXPECT_EQ(apart->LayoutDirection(), TNCLCustControlBox::TLayoutDirection::ldVerticalBottom);
  // With no owner, no component frees this box along with its own children; the form's destruction
  // does not cover it through ownership.
  EXPECT_EQ(apart->Owner(), nullptr);
  fBox->SetLayoutDirection(TNCLCustControlBox::TLayoutDirection::ldHorizontalRight);
  Controller().RefreshActions();
  // Asked for anew instead of using apart, since a refresh makes a new kept-apart box and the old
  // pointer may no longer be valid.
  ASSERT_NE(Controller().KeepApartBox(), nullptr);
  EXPECT_EQ(Controller().KeepApartBox()->Align(), nx_widgets::TAlign::alRight);
}

// Sizes at the ends of the range: small ones make the controls, huge ones at most the
// window layer's error about a too large surface, and never a sanitizer report; normal
// sizes work again afterwards.
TEST_F(ControllerEdgesTest, HostileSizesAndNames) {
  // With an empty name only the prefix is left, so the control made for this action is called just
  // "C", as checked at the end.
  Add<TNCLAction>(u"", u"Bez mena");
  Add<TNCLCustSeparatorAction>(u"Line", u"-");
  Add<TNCLAction>(u"Apart", u"Bokom")->SetKeepApart(true);
  // 1 << 20 is 1048576, far above the 32768 pixels a surface may have on a side; the first three
  // values are zero or negative and must pass without an error.
  for (int h : {0, -5, INT_MIN, 1 << 20, INT_MAX}) {
    SCOPED_TRACE(h);
    // The four setters stand outside the try block, so an exception from one of them fails the
    // test at any size.
    Controller().SetButtonHeight(h);
    Controller().SetSeparatorHeight(h);
    Controller().SetMarginWidth(h);
    Controller().SetControlsDistance(h);
    try {
      Connect();
      Controller().RefreshActions();
      fApp.ProcessMessages();
      EXPECT_EQ(Controller().Controls().size(), 3u);
    } catch (const Exception& e) {
      // An error is allowed but not required for the huge sizes. One raised at -5 fails here, as
      // -5 is less than 1048576.
      EXPECT_GE(h, 1 << 20);
      EXPECT_EQ(e.Message(), u"A surface must be 0 to 32768 pixels on each side.");
    }
  }
  Controller().SetButtonHeight(25);
  Controller().SetSeparatorHeight(2);
  Controller().SetMarginWidth(10);
  Controller().SetControlsDistance(8);
  // Also shows that an error in an earlier pass left no running mark behind: with it still set,
  // this refresh would return without doing anything.
  Controller().RefreshActions();
  fApp.ProcessMessages();
  EXPECT_EQ(Controller().Controls().size(), 3u);
  EXPECT_EQ(Controller().Controls()[0]->Name(), u"C");
  Controller().SetActionList(nullptr);
}

// Fixture for pop-up sessions played from a script: a test hands over its steps, calls Popup, and
// checks what the steps recorded.
class PopupEdgesTest : public NCLControlsTest {
 protected:
  void TearDown() override {
    // Scripted steps hold references to locals of the test, so the hook must not outlast it.
    nx_widgets::SetMenuSessionHook(nullptr);
    NCLControlsTest::TearDown();
  }
  menu_test::TMenuTestForm fForm;
  TNCLPopupMenu fMenu{nullptr};
  std::vector<String> fClicked;
};

TEST_F(PopupEdgesTest, OnPopupMayAddItemsBeforeTheBarIsBuilt) {
  menu_test::AddLoggedItem(&fMenu, fMenu.Items(), u"Prvá", fClicked);
  fMenu.OnPopup = [&](TObject*) {
    // The count keeps a repeated OnPopup from adding a third item.
    if (fMenu.Items()->Count() < 2) menu_test::AddLoggedItem(&fMenu, fMenu.Items(), u"Pridaná", fClicked);
  };
  // Starts at -1 so that a step that never ran differs from a menu with no items.
  int shown = -1;
  // The steps are set before Popup, because their results are read as soon as it returns; Escape
  // closes the menu.
  menu_test::PlayMenuSteps({[&](nx_widgets::TMenuSession& s) { shown = s.Root()->ItemCount(); }, menu_test::MenuKey(VK_ESCAPE)});
  fMenu.Popup(30, 30);
  EXPECT_EQ(shown, 2);
}

TEST_F(PopupEdgesTest, TheMenuActionTakesTheItemsProperties) {
  TMenuItem* item = menu_test::AddLoggedItem(&fMenu, fMenu.Items(), u"Položka", fClicked);
  item->SetTag(77);
  item->SetHelpContext(12);
  item->SetAutoCheck(true);
  item->SetImageIndex(3);
  item->SetHint(u"Nápoveda");
  item->SetShortCut(nx_widgets::ShortCut('P', ssCtrl));
  item->SetDefault(true);
  // This item has a caption but no click handler, unlike the logged one.
  TMenuItem* bare = new TMenuItem(&fMenu);
  bare->SetCaption(u"Bez kliknutia");
  fMenu.Items()->Add(bare);
  // An ASSERT inside the lambda leaves only the lambda, and a step that never runs fails nothing,
  // so the flag proves that the checks were reached.
  bool seen = false;
  menu_test::PlayMenuSteps({[&](nx_widgets::TMenuSession&) {
                              seen = true;
                              nx_widgets::TActionBarItem* clients = fMenu.PopupMenu()->ActionClient();
                              ASSERT_NE(clients, nullptr);
                              TMenuEntry& e = clients->Items(0);
                              auto* a = dynamic_cast<TMenuAction*>(e.Action);
                              ASSERT_NE(a, nullptr);
                              EXPECT_EQ(a->MenuItem(), item);
                              EXPECT_EQ(a->Tag(), 77);
                              EXPECT_EQ(a->HelpContext(), 12);
                              EXPECT_TRUE(a->AutoCheck());
                              EXPECT_EQ(a->ImageIndex(), 3);
                              EXPECT_EQ(a->Hint(), u"Nápoveda");
                              EXPECT_EQ(a->ShortCut(), nx_widgets::ShortCut('P', ssCtrl));
                              // The entry carries image, short cut, default mark and help context
                              // itself, besides the action's own properties.
                              EXPECT_EQ(e.ImageIndex, 3);
                              EXPECT_EQ(e.ShortCut, nx_widgets::ShortCut('P', ssCtrl));
                              EXPECT_TRUE(e.Default);
                              EXPECT_EQ(e.HelpContext, 12);
                              auto* b = dynamic_cast<TMenuAction*>(clients->Items(1).Action);
                              ASSERT_NE(b, nullptr);
                              // Executing the action must report true even though its item has
                              // nothing to run on a click.
                              EXPECT_TRUE(b->Execute());
                            },
                            menu_test::MenuKey(VK_ESCAPE)});
  fMenu.Popup(30, 30);
  EXPECT_TRUE(seen);
}

TEST_F(PopupEdgesTest, ClientsOfEdgeItems) {
  TMenuItem* hiddenParent = menu_test::AddLoggedItem(&fMenu, fMenu.Items(), u"Skrytá", fClicked);
  menu_test::AddLoggedItem(&fMenu, hiddenParent, u"Vnorená", fClicked);
  hiddenParent->SetVisible(false);
  menu_test::AddLoggedItem(&fMenu, fMenu.Items(), u" ..", fClicked);
  menu_test::AddLoggedItem(&fMenu, fMenu.Items(), u"Dve..", fClicked);
  TMenuItem* bare = new TMenuItem(&fMenu);
  fMenu.Items()->Add(bare);
  menu_test::AddLoggedItem(&fMenu, fMenu.Items(), u"Koniec ..", fClicked)->SetGroupIndex(7);
  // Plain copies of what a client showed during the session, so the checks can run after Popup has
  // returned.
  struct TSeen {
    String Caption;
    bool HasAction;
    int Group;
    int SubCount;
    bool Visible;
  };
  std::vector<TSeen> seen;
  menu_test::PlayMenuSteps({[&](nx_widgets::TMenuSession& s) {
    nx_widgets::TMenuEntry& clients = *s.Root()->Clients();
    for (int i = 0; i < clients.Count(); ++i) {
      nx_widgets::TMenuEntry& c = clients.Items(i);
      auto* action = dynamic_cast<nx_widgets::TCustomAction*>(c.Action);
      // A group of -1 marks a client without an action and cannot be confused with group 0, which
      // an ungrouped action reports.
      seen.push_back({c.Caption, action != nullptr, action ? action->GroupIndex() : -1, c.Count(), c.Visible});
    }
  }});
  fMenu.Popup(10, 10);
  // One client for each top-level item: the hidden one still counts and the nested one does not,
  // so the indices match the order of adding.
  ASSERT_EQ(seen.size(), 5u);
  // An invisible item with sub-items gets an action of its own and no placeholder.
  EXPECT_TRUE(seen[0].HasAction);
  // The item does have one sub-item, yet its client shows none, because it is hidden.
  EXPECT_EQ(seen[0].SubCount, 0);
  EXPECT_FALSE(seen[0].Visible);
  // " .." alone: an empty caption, radio group 255.
  EXPECT_EQ(seen[1].Group, 255);
  // Hotkey marks are stripped first, so one placed in the caption does not affect the comparison.
  EXPECT_EQ(nx_widgets::StripHotkey(seen[1].Caption), u"");
  // ".." without the blank is no marker.
  EXPECT_EQ(nx_widgets::StripHotkey(seen[2].Caption), u"Dve..");
  // Group 0 instead of 255 shows that the item was not taken for a radio item.
  EXPECT_EQ(seen[2].Group, 0);
  // No caption, no action.
  EXPECT_FALSE(seen[3].HasAction);
  // A marked item of a group keeps its group.
  EXPECT_EQ(seen[4].Group, 7);
}

}  // namespace menus_edges_test
}  // namespace nvcl_test

// Menu items and actions of the window layer: the item tree (sub-items owned by their parent,
// Add / Insert / Delete / moves, the errors of a bad insert, freeing in either order), the
// menus' root items; an action linked to a control (its values taken over, later changes
// only where the control still shows the action's value, a freed action leaves the control
// without one), execution, AutoCheck and the hint step.
#include "platform/classes/TypInfo.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/menus/Menus.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace widgets_test {
namespace {

using MenuItemTest = WidgetTest;

std::string Names(const TMenuItem& AItem) {
  std::string names;
  for (int i = 0; i < AItem.Count(); ++i) names += (i ? "," : "") + Narrow(AItem.Items(i)->Name());
  return names;
}

TMenuItem* Item(TComponent* AOwner, const String& AName) {
  auto* item = new TMenuItem(AOwner);
  item->SetName(AName);
  item->SetCaption(u"&" + AName);
  return item;
}

TEST_F(MenuItemTest, TreeOfSubItemsAddInsertDeleteAndMove) {
  TPopupMenu menu(nullptr);
  TMenuItem* root = menu.Items();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Parent(), nullptr);
  TMenuItem* a = Item(nullptr, u"A");
  TMenuItem* b = Item(nullptr, u"B");
  TMenuItem* c = Item(nullptr, u"C");
  root->Add(a);
  root->Add(c);
  root->Insert(1, b);
  EXPECT_EQ(Names(*root), "A,B,C");
  EXPECT_EQ(b->Parent(), root);
  EXPECT_EQ(b->MenuIndex(), 1);
  EXPECT_EQ(b->Caption(), u"&B");

  // Moves: a place past the end goes to the end; Add of an own sub-item moves it last.
  a->SetMenuIndex(999);
  EXPECT_EQ(Names(*root), "B,C,A");
  root->Add(b);
  EXPECT_EQ(Names(*root), "C,A,B");
  root->Insert(0, b);
  EXPECT_EQ(Names(*root), "B,C,A");

  // Re-parenting takes the item out of its old parent.
  TMenuItem* sub = Item(nullptr, u"Sub");
  a->Add(sub);
  c->Add(sub);
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(sub->Parent(), c);

  // Delete leaves the item to the caller, without parent.
  root->Delete(0);
  EXPECT_EQ(Names(*root), "C,A");
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(b->MenuIndex(), -1);
  delete b;

  EXPECT_THROW(root->Items(2), EListError);
  EXPECT_THROW(root->Items(-1), EListError);
  EXPECT_THROW(root->Delete(5), EListError);
}

TEST_F(MenuItemTest, BadInsertsAreRefusedAndLeaveTheTree) {
  TMainMenu menu(nullptr);
  TMenuItem* root = menu.Items();
  TMenuItem* a = Item(nullptr, u"A");
  TMenuItem* deep = Item(nullptr, u"Deep");
  root->Add(a);
  a->Add(deep);
  EXPECT_THROW(root->Add(nullptr), EMenuError);
  EXPECT_THROW(a->Add(a), EMenuError);
  EXPECT_THROW(deep->Add(a), EMenuError);  // a parent into its own sub-item
  EXPECT_THROW(deep->Add(root), EMenuError);
  TMenuItem* loose = Item(nullptr, u"Loose");
  EXPECT_THROW(root->Insert(3, loose), EMenuError);
  EXPECT_THROW(root->Insert(-1, loose), EMenuError);
  EXPECT_EQ(loose->Parent(), nullptr);
  EXPECT_EQ(Names(*root), "A");
  EXPECT_EQ(deep->Parent(), a);
  delete loose;
}

TEST_F(MenuItemTest, ParentsFreeTheirSubItemsAndFreedItemsLeaveTheirParent) {
  // Sub-items with a component owner: freeing the menu frees them, and the owner does not
  // free them a second time; freeing one first takes it out of its parent.
  auto owner = std::make_unique<TComponent>(nullptr);
  {
    TPopupMenu menu(owner.get());
    TMenuItem* a = Item(owner.get(), u"A");
    TMenuItem* b = Item(owner.get(), u"B");
    TMenuItem* b1 = Item(owner.get(), u"B1");
    menu.Items()->Add(a);
    menu.Items()->Add(b);
    b->Add(b1);
    EXPECT_EQ(owner->ComponentCount(), 4);
    delete a;
    EXPECT_EQ(Names(*menu.Items()), "B");
    EXPECT_EQ(owner->ComponentCount(), 3);
    // The menu goes first here (a stack object), taking B and B1 with it.
  }
  EXPECT_EQ(owner->ComponentCount(), 0);

  // The owner going first frees the items; the menu's root then holds none.
  TMainMenu menu(nullptr);
  TMenuItem* x = Item(owner.get(), u"X");
  x->Add(Item(owner.get(), u"X1"));
  menu.Items()->Add(x);
  owner.reset();
  EXPECT_EQ(menu.Items()->Count(), 0);
}

using ActionTest = WidgetTest;

TEST_F(ActionTest, ControlTakesTheActionsValuesAndFollowsLinkedChanges) {
  TForm form(nullptr);
  TCustomAction action(&form);
  action.SetCaption(u"Uložiť");
  action.SetEnabled(false);
  TWinControl control(&form);
  control.SetParent(&form);
  control.SetText(u"old");
  EXPECT_EQ(control.Action(), nullptr);
  EXPECT_EQ(control.ActionLink(), nullptr);

  control.SetAction(&action);
  EXPECT_EQ(control.Action(), &action);
  EXPECT_EQ(action.ClientCount(), 1);
  EXPECT_EQ(control.Text(), u"Uložiť");
  EXPECT_FALSE(control.Enabled());

  // Changes of the action reach the control while it shows the action's value.
  action.SetCaption(u"Uložiť ako");
  action.SetEnabled(true);
  action.SetVisible(false);
  EXPECT_EQ(control.Text(), u"Uložiť ako");
  EXPECT_TRUE(control.Enabled());
  EXPECT_FALSE(control.Visible());
  // A caption of the control's own is no longer the action's.
  control.SetText(u"Moje");
  action.SetCaption(u"Iné");
  EXPECT_EQ(control.Text(), u"Moje");

  // Dropping the action unlinks the control; the action keeps no client.
  control.SetAction(nullptr);
  EXPECT_EQ(control.Action(), nullptr);
  EXPECT_EQ(action.ClientCount(), 0);
}

TEST_F(ActionTest, FreedActionAndFreedControlUnlinkBothWays) {
  TForm form(nullptr);
  auto action = std::make_unique<TCustomAction>(nullptr);
  auto control = std::make_unique<TWinControl>(&form);
  auto other = std::make_unique<TWinControl>(&form);
  control->SetAction(action.get());
  other->SetAction(action.get());
  EXPECT_EQ(action->ClientCount(), 2);
  other.reset();
  EXPECT_EQ(action->ClientCount(), 1);
  action.reset();
  EXPECT_EQ(control->Action(), nullptr);
  ASSERT_NE(control->ActionLink(), nullptr);
  EXPECT_FALSE(control->ActionLink()->Execute());
}

TEST_F(ActionTest, ExecuteAutoCheckHintAndPublishedClasses) {
  TCustomAction action(nullptr);
  int runs = 0;
  EXPECT_FALSE(action.Execute());  // nothing to run
  action.OnExecute = [&](TObject* ASender) {
    EXPECT_EQ(ASender, &action);
    ++runs;
  };
  action.SetAutoCheck(true);
  EXPECT_TRUE(action.Execute());
  EXPECT_TRUE(action.Checked());
  TWinControl control(nullptr);
  control.SetAction(&action);
  EXPECT_TRUE(control.ActionLink()->Execute());
  EXPECT_FALSE(action.Checked());
  EXPECT_EQ(runs, 2);

  // The hint step: the action's OnHint may change the hint or refuse it.
  String hint = u"Uloží doklad";
  EXPECT_TRUE(control.ActionLink()->DoShowHint(hint));
  action.OnHint = [](String& AHint, bool& ACanShow) {
    AHint += u" (F2)";
    ACanShow = AHint.size() < 20;
  };
  EXPECT_TRUE(control.ActionLink()->DoShowHint(hint));
  EXPECT_EQ(hint, u"Uloží doklad (F2)");
  EXPECT_FALSE(control.ActionLink()->DoShowHint(hint));

  // The action classes are published classes without published properties of their own.
  const TPublishedClass* cls = PublishedClassOf(&action);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->ClassName(), u"TCustomAction");
  ASSERT_NE(cls->Parent(), nullptr);
  EXPECT_EQ(cls->Parent()->ClassName(), u"TContainedAction");
  EXPECT_EQ(GetPropInfo(&action, u"Enabled"), nullptr);
}

TEST_F(ActionTest, DragModeIsAPlainSetting) {
  TWinControl control(nullptr);
  EXPECT_EQ(control.DragMode(), TDragMode::dmManual);
  control.SetDragMode(TDragMode::dmAutomatic);
  EXPECT_EQ(control.DragMode(), TDragMode::dmAutomatic);
}

// A click on a control runs its action by the whole road: the action list's ExecuteAction,
// then the application's, then the action's own handler; the first step that handles the
// action ends the road.
TEST_F(ActionTest, AClickRunsTheActionThroughItsListTheApplicationAndItsHandler) {
  struct Case {
    bool ListHandles, AppHandles;
    std::vector<std::string> Steps;
  } cases[] = {
      {false, false, {"list", "application", "action"}},
      {false, true, {"list", "application"}},
      {true, false, {"list"}},
  };
  for (const Case& c : cases) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    TActionList list(&form);
    TCustomAction action(&form);
    action.SetActionList(&list);
    std::vector<std::string> steps;
    list.OnExecute = [&](TBasicAction* AAction, bool& AHandled) {
      EXPECT_EQ(AAction, &action);
      steps.push_back("list");
      AHandled = c.ListHandles;
    };
    fApp.OnActionExecute = [&](TBasicAction* AAction, bool& AHandled) {
      EXPECT_EQ(AAction, &action);
      steps.push_back("application");
      AHandled = c.AppHandles;
    };
    action.OnExecute = [&](TObject*) { steps.push_back("action"); };
    TWinControl button(&form);
    button.SetParent(&form);
    button.SetBounds(10, 10, 80, 24);
    button.SetAction(&action);
    form.Show();
    TUserInput::Click(button, 5, 5);
    EXPECT_EQ(steps, c.Steps) << c.ListHandles << c.AppHandles;
    fApp.OnActionExecute = nullptr;
  }
}

// An action outside any list still passes the application.
TEST_F(ActionTest, AnActionWithoutAListPassesTheApplication) {
  TCustomAction action(nullptr);
  int seen = 0, runs = 0;
  fApp.OnActionExecute = [&](TBasicAction* AAction, bool&) { seen += AAction == &action; };
  action.OnExecute = [&](TObject*) { ++runs; };
  EXPECT_TRUE(action.Execute());
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(runs, 1);
  fApp.OnActionExecute = nullptr;
}

}  // namespace
}  // namespace widgets_test

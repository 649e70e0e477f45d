// The control library's actions: the short cut kept aside while disabled, the per-thread
// execution count, the hint with the short cut, the menu items made for actions (their short
// cut pressed twice runs the action once, through the queue; the clicks on the buttons made
// for actions: the action-list controller's tests), and the small settings around them (tool
// control, caption taken from the name, context).
#include "nx/nvcl/controls/uNCLActions.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/controls/uNxButton.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "platform/widgets/kernel/HintWindow.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace nvcl_test {
namespace actions_test {

using namespace nx_nvcl;

class TCountingAction : public TNCLAction {
 public:
  using TNCLAction::TNCLAction;
  int EnabledChanges = 0;
  void EnabledChanged() override { ++EnabledChanges; }
};

using ActionsTest = NvclTest;

TEST_F(ActionsTest, ADisabledActionKeepsItsShortCutAsideAndGetsItBack) {
  const TShortCut ctrlK = nx_widgets::ShortCut('K', nx_widgets::ssCtrl);
  const TShortCut f5 = nx_widgets::ShortCut(VK_F5, 0);
  TCountingAction action(nullptr);
  action.SetShortCut(ctrlK);

  // Without the switch, disabling leaves the short cut.
  action.SetEnabled(false);
  EXPECT_EQ(action.ShortCut(), ctrlK);
  EXPECT_EQ(action.EnabledChanges, 1);
  action.SetEnabled(true);

  action.SetClearShortCutWhenDisable(true);
  EXPECT_EQ(action.ShortCut(), ctrlK) << "switching it on changes nothing at once";
  action.SetEnabled(false);
  EXPECT_EQ(action.ShortCut(), 0);
  EXPECT_EQ(action.SavedShortCut(), ctrlK);
  action.SetEnabled(true);
  EXPECT_EQ(action.ShortCut(), ctrlK);

  // A short cut given while disabled stays when the action is enabled again.
  action.SetEnabled(false);
  action.SetShortCut(f5);
  action.SetEnabled(true);
  EXPECT_EQ(action.ShortCut(), f5);

  // Disabling an action that is already disabled but has a short cut still clears it.
  action.SetEnabled(false);
  action.SetShortCut(ctrlK);
  const int changes = action.EnabledChanges;
  action.SetEnabled(false);
  EXPECT_EQ(action.ShortCut(), 0);
  EXPECT_EQ(action.SavedShortCut(), ctrlK);
  EXPECT_EQ(action.EnabledChanges, changes + 1);
  // Setting the same state again without a short cut does nothing.
  action.SetEnabled(false);
  EXPECT_EQ(action.EnabledChanges, changes + 1);

  // Switching it off gives the saved short cut back to an action that has none.
  action.SetClearShortCutWhenDisable(false);
  EXPECT_EQ(action.ShortCut(), ctrlK);
  EXPECT_FALSE(action.Enabled());

  // Disabling keeps aside whatever short cut the action has then, none included: the one
  // kept before is gone, and neither enabling nor switching the rule off brings it back.
  TCountingAction later(nullptr);
  later.SetClearShortCutWhenDisable(true);
  later.SetShortCut(ctrlK);
  later.SetEnabled(false);
  later.SetEnabled(true);
  later.SetShortCut(0);
  later.SetEnabled(false);
  EXPECT_EQ(later.SavedShortCut(), 0);
  later.SetEnabled(true);
  EXPECT_EQ(later.ShortCut(), 0);
  later.SetEnabled(false);
  later.SetClearShortCutWhenDisable(false);
  EXPECT_EQ(later.ShortCut(), 0);
}

TEST_F(ActionsTest, TheExecutionCountIsPerThreadAndFallsBackAfterAnException) {
  TNCLAction outer(nullptr), inner(nullptr);
  std::vector<int> seen;
  bool rootInOuter = false, rootInInner = true;
  int otherThread = -1;
  inner.OnExecute = [&](TObject*) {
    seen.push_back(TActionExecuteDeep::Deep());
    rootInInner = TActionExecuteDeep::IsRootExecute();
  };
  outer.OnExecute = [&](TObject*) {
    seen.push_back(TActionExecuteDeep::Deep());
    rootInOuter = TActionExecuteDeep::IsRootExecute();
    std::thread([&] { otherThread = TActionExecuteDeep::Deep(); }).join();
    inner.Execute();
  };
  EXPECT_TRUE(outer.Execute());
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_TRUE(rootInOuter);
  EXPECT_FALSE(rootInInner);
  EXPECT_EQ(otherThread, 0);
  EXPECT_EQ(TActionExecuteDeep::Deep(), 0);

  inner.OnExecute = [](TObject*) { throw std::runtime_error("selhalo"); };
  EXPECT_THROW(outer.Execute(), std::runtime_error);
  EXPECT_EQ(TActionExecuteDeep::Deep(), 0);
}

// The hint a user sees when the mouse rests on a button of the action: the short part of the
// action's hint, with the short cut named by the button's link.
TEST_F(ActionsTest, TheHintNamesTheShortCut) {
  struct TCase {
    const char* Label;
    bool Framework;
    TShortCut ShortCut;
    bool Default;
    bool AppShows;
    bool Refuse;
    const char16_t* Hint;
    const char16_t* Shown;
  };
  const TShortCut ctrlK = nx_widgets::ShortCut('K', nx_widgets::ssCtrl);
  const TCase cases[] = {
      {"short cut", true, ctrlK, false, true, false, u"Uložiť doklad", u"Uložiť doklad (Ctrl+K)"},
      {"short and long hint", true, ctrlK, false, true, false, u"Uložiť|Uloží doklad do knihy", u"Uložiť (Ctrl+K)"},
      {"default without short cut", true, 0, true, true, false, u"Potvrdiť", u"Potvrdiť (Enter)"},
      {"default with short cut", true, ctrlK, true, true, false, u"Potvrdiť", u"Potvrdiť (Ctrl+K)"},
      {"no short cut", true, 0, false, true, false, u"Zavrieť", u"Zavrieť"},
      {"application hides short cuts", true, ctrlK, false, false, false, u"Zavrieť", u"Zavrieť"},
      {"empty hint", true, ctrlK, false, true, false, u"", u"<none>"},
      {"OnHint refuses", true, ctrlK, false, true, true, u"Zavrieť", u"Zavrieť"},
      {"platform action", false, ctrlK, false, true, false, u"Tlač", u"Tlač"},
  };
  TForm form(nullptr);
  form.SetBounds(100, 100, 300, 200);
  auto* rest = new TWinControl(&form);
  rest->SetBounds(150, 10, 100, 30);
  rest->SetParent(&form);
  form.ShowForm();
  for (const TCase& c : cases) {
    std::unique_ptr<TCustomAction> action;
    if (c.Framework) {
      auto ncl = std::make_unique<TNCLAction>(nullptr);
      ncl->SetDefault(c.Default);
      action = std::move(ncl);
    } else {
      action = std::make_unique<TCustomAction>(nullptr);
    }
    action->SetShortCut(c.ShortCut);
    action->SetHint(c.Hint);
    if (c.Refuse) action->OnHint = [](String&, bool& ACanShow) { ACanShow = false; };
    fApp.SetHintShortCuts(c.AppShows);
    auto* button = new TNxButton(&form);
    button->SetBounds(10, 10, 100, 30);
    button->SetParent(&form);
    button->SetShowHint(true);
    button->SetAction(action.get());
    TUserInput::MouseMove(*rest, 5, 5);
    TUserInput::MouseMove(*button, 20, 10);
    fApp.AdvanceClock(500);
    nx_widgets::THintController* hints = fApp.ControlHints();
    EXPECT_EQ(hints && hints->HintShown() ? hints->Window()->HintText() : String(u"<none>"), String(c.Shown)) << c.Label;
    const char* keep = std::getenv("NX_KEEP_PICTURES");
    if (keep && c.Label == std::string("short and long hint"))
      RenderToPng(*hints->Window(), Utf8ToString(std::string(keep) + "/action_hint.png"));
    delete button;
  }
  fApp.SetHintShortCuts(true);
}

class TContextOwner : public TNxIntfControl<TComponent, INxAppContext> {
 public:
  using TNxIntfControl::TNxIntfControl;
  TIntfPtr<INxApplicationContext> Context;
  TIntfPtr<INxApplicationContext> GetAppContext() override { return Context; }
};

TEST_F(ActionsTest, SettingsAroundTheAction) {
  // Defaults.
  TNCLAction action(nullptr);
  EXPECT_TRUE(action.ShowControl());
  EXPECT_TRUE(action.ShowMenuItem());
  EXPECT_FALSE(action.ClearShortCutWhenDisable());
  EXPECT_FALSE(action.KeepApart());

  // The tool control is forgotten when it is freed; one replaced is no longer watched.
  auto* tool = new TWinControl(nullptr);
  auto* next = new TWinControl(nullptr);
  action.SetToolControl(tool);
  EXPECT_EQ(action.ToolControl(), tool);
  action.SetToolControl(next);
  delete tool;
  EXPECT_EQ(action.ToolControl(), next);
  delete next;
  EXPECT_EQ(action.ToolControl(), nullptr);

  // The context: the owner's when it has one, else the global context.
  EXPECT_EQ(action.GetAppContext().get(), GlobalAppContext().get());
  TContextOwner owner(nullptr);
  owner.Context = RootAppContext();
  auto* owned = new TNCLAction(&owner);
  EXPECT_EQ(owned->GetAppContext().get(), RootAppContext().get());
  owner.Context = nullptr;
  EXPECT_EQ(owned->GetAppContext(), nullptr);
}

class TDesignedAction : public TNCLAction {
 public:
  using TNCLAction::TNCLAction;
  void Design() { SetDesigning(true); }
};

TEST_F(ActionsTest, ADesignedActionTakesItsNameAsCaptionAndStoresOnlyItsOwn) {
  TDesignedAction action(nullptr);
  action.SetName(u"actSave");
  EXPECT_EQ(action.Caption(), u"") << "not designed";
  action.Design();
  action.SetName(u"actSave");
  EXPECT_EQ(action.Caption(), u"actSave");
  EXPECT_FALSE(action.IsCaptionStored());
  action.SetName(u"actStore");
  EXPECT_EQ(action.Caption(), u"actSave") << "a caption is kept";
  action.SetCaption(u"ACTSTORE");
  EXPECT_FALSE(action.IsCaptionStored()) << "the name, case ignored";
  action.SetCaption(u"Uložiť");
  EXPECT_TRUE(action.IsCaptionStored());

  // An action that a control already shows keeps its empty caption when it is renamed.
  TDesignedAction shown(nullptr);
  shown.Design();
  TNxButton button(nullptr);
  button.SetAction(&shown);
  shown.SetName(u"actPrint");
  EXPECT_EQ(shown.Caption(), u"");
  button.SetAction(nullptr);
}

TEST_F(ActionsTest, MenuItemsMadeForActions) {
  TNCLAction action(nullptr);
  action.SetCaption(u"Otvoriť");
  action.SetShortCut(nx_widgets::ShortCut(u'O', ssCtrl));
  int runs = 0;
  action.OnExecute = [&](TObject*) { ++runs; };
  nx_widgets::TMenuItem* item = action.CreateMenuItem();
  EXPECT_EQ(item->Owner(), &action);
  EXPECT_EQ(item->Action(), &action);
  EXPECT_EQ(item->Caption(), u"Otvoriť");

  // The item in the pop-up menu of a focused control: the user presses its short cut twice
  // before the queue is handled (as the window system gives the keys), and once more later.
  TFocusedForm form;
  nx_widgets::TPopupMenu menu(nullptr);
  menu.Items()->Add(item);
  form.Focus->SetPopupMenu(&menu);
  TUserInput::KeyDown(VK_CONTROL);
  QueueKeyPresses(fApp, u'O', 2);
  EXPECT_EQ(runs, 0) << "the keys wait in the queue";
  fApp.ProcessMessages();
  TUserInput::KeyUp(VK_CONTROL);
  EXPECT_EQ(runs, 1);
  fApp.AdvanceClock(1000);
  TUserInput::PressKey(u'O', ssCtrl);
  EXPECT_EQ(runs, 2);
  menu.Items()->Remove(item);

  TNCLCustSeparatorAction separator(nullptr);
  nx_widgets::TMenuItem* line = separator.CreateMenuItem();
  EXPECT_EQ(line->Owner(), &separator);
  EXPECT_EQ(line->Caption(), u"-");
}

// An execution from a menu item that raises: the error reaches the one who handles the
// queue, the pending click ends all the same (a later click runs the action again), and the
// short cut pressed again while it ran was ignored.
TEST_F(ActionsTest, AClickWhoseExecutionRaisesEndsItsPendingState) {
  TNCLAction action(nullptr);
  action.SetShortCut(nx_widgets::ShortCut(u'P', ssCtrl));
  int runs = 0;
  TObject* sender = nullptr;
  action.OnExecute = [&](TObject*) {
    ++runs;
    sender = action.ClickSender();
    if (runs == 1) {
      QueueKeyPresses(fApp, u'P', 1);
      throw std::runtime_error("tlač zlyhala");
    }
  };
  nx_widgets::TMenuItem* item = action.CreateMenuItem();
  TFocusedForm form;
  nx_widgets::TPopupMenu menu(nullptr);
  menu.Items()->Add(item);
  form.Focus->SetPopupMenu(&menu);
  TUserInput::KeyDown(VK_CONTROL);
  QueueKeyPresses(fApp, u'P', 1);
  EXPECT_THROW(fApp.ProcessMessages(), std::runtime_error);
  fApp.ProcessMessages();
  TUserInput::KeyUp(VK_CONTROL);
  EXPECT_EQ(runs, 1) << "the key pressed while it ran is ignored";
  EXPECT_EQ(sender, item);
  EXPECT_EQ(DelayedEventCount(), 0);
  EXPECT_EQ(action.ClickSender(), nullptr);
  fApp.AdvanceClock(1000);
  TUserInput::PressKey(u'P', ssCtrl);
  EXPECT_EQ(runs, 2);
  menu.Items()->Remove(item);
}

}  // namespace actions_test
}  // namespace nvcl_test

// The multi-action: its menu item built from the items (sub-menus from "A|B" paths, one item
// standing for itself), the short cuts (Ctrl+1 ... with the hidden copy of the action's
// short cut, extended short cuts, Shift for the choice dialog), clicks debounced through
// the queue, the order of the execution chain, a multi-action made from a pop-up menu, the
// profiler and the hint.
#include "nx/nvcl/menus/uNCLMultiAction.h"

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/os/Messages.h"
#include "platform/classes/TypInfo.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/support/RecordingProfiler.h"

namespace nvcl_test {
namespace multi_action_test {

using nx_nvcl::TActionExecuteDeep;
using nx_nvcl::TNCLCustMultiAction;
using nx_nvcl::TNCLMultiAction;
using nx_nvcl::TNCLPopupMenu;
using nx_nvcl::TNxMultiAction;

// "Caption[short cut]{hidden}(children)" of the sub-items of AItem; separators as "-".
std::string MenuTree(const TMenuItem* AItem) {
  std::string out;
  for (int i = 0; i < AItem->Count(); ++i) {
    const TMenuItem* item = AItem->Items(i);
    if (i) out += ",";
    out += StringToUtf8(item->Caption());
    if (item->ShortCut()) out += "[" + StringToUtf8(ShortCutToText(item->ShortCut())) + "]";
    if (!item->Visible()) out += "{hidden}";
    if (item->Count()) out += "(" + MenuTree(item) + ")";
  }
  return out;
}

class MultiActionTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fForm = std::make_unique<TForm>(nullptr);
    fMenu = new TPopupMenu(fForm.get());
    // A shown form whose focused control has the menu: the user's keys reach its short cuts.
    fForm->SetBounds(100, 100, 300, 200);
    fFocus = new TWinControl(fForm.get());
    fFocus->SetBounds(10, 10, 100, 24);
    fFocus->SetTabStop(true);
    fFocus->SetParent(fForm.get());
    fFocus->SetPopupMenu(fMenu);
    fForm->Show();
    fFocus->SetFocus();
    fPrevious = nx_nvcl::SetChoiceDialog([this](TCustomForm*, const String& ACaption, const std::vector<String>& AItems,
                                                int ADefault, int AHelp, const String& AHints) {
      std::string asked = StringToUtf8(ACaption) + ":";
      for (const String& item : AItems) asked += StringToUtf8(item) + ";";
      asked += " default " + std::to_string(ADefault) + " help " + std::to_string(AHelp) + " hint " + StringToUtf8(AHints);
      fAsked.push_back(asked);
      return fAnswer;
    });
  }
  void TearDown() override {
    nx_nvcl::SetChoiceDialog(fPrevious);
    fApp.OnActionExecute = nullptr;
    fApp.OnMessage = nullptr;
    fForm.reset();
    NvclTest::TearDown();
  }

  // A multi-action "Tlač" (Ctrl+K) with the three items of the exports, its menu item in
  // the pop-up menu, and a log of the executed items.
  TNxMultiAction* NewExports(bool ACtrlNumber) {
    auto* action = new TNxMultiAction(fForm.get());
    action->SetName(u"actExports");
    action->SetCaption(u"Tlač");
    action->SetHint(u"Tlačové výstupy");
    action->SetShortCut(ShortCut(u'K', ssCtrl));
    action->SetSubItemsDelimiter(u"|");
    action->SetShortCutCtrlNumber(ACtrlNumber);
    TStringList items;
    for (const char16_t* text : {u"Export|CSV", u"Export|XML", u"Print"}) items.Add(text);
    action->SetItems(items);
    action->OnExecuteItem = [this](TObject*, int AIndex) { fExecuted.push_back(AIndex); };
    fMenu->Items()->Add(action->CreateMenuItem());
    return action;
  }

  // The user presses AKey on the form.
  static void Press(TShortCut AKey) {
    Word key = 0;
    TShiftState shift = 0;
    ShortCutToKey(AKey, key, shift);
    TUserInput::PressKey(key, shift);
  }

  std::unique_ptr<TForm> fForm;
  TWinControl* fFocus = nullptr;
  TPopupMenu* fMenu = nullptr;
  nx_nvcl::TNCLChoiceDialog fPrevious;
  std::vector<std::string> fAsked;
  int fAnswer = -1;
  std::vector<int> fExecuted;
  bool fListHandles = false;
  bool fAppHandles = false;
};

TEST_F(MultiActionTest, MenuFromPathsWithCtrlNumbersHiddenCopyAndChoiceItem) {
  TNxMultiAction* action = NewExports(true);
  TMenuItem* item = fMenu->Items()->Items(0);
  EXPECT_EQ(item->Caption(), u"Tlač");
  EXPECT_EQ(item->Owner(), action);
  EXPECT_EQ(MenuTree(item),
            "Export(CSV[Ctrl+1],XML[Ctrl+2]),Print[Ctrl+3],-,Tlač...[Shift+Ctrl+K],CSV[Ctrl+K]{hidden}");
  EXPECT_EQ(item->ShortCut(), 0);

  // Without Ctrl numbers the first leaf carries the action's short cut.
  action->SetShortCutCtrlNumber(false);
  action->Items()->Add(u"Export|PDF");  // a change of the items rebuilds the menu
  EXPECT_EQ(MenuTree(item), "Export(CSV[Ctrl+K],XML,PDF),Print,-,Tlač...[Shift+Ctrl+K]");
}

TEST_F(MultiActionTest, DisablingWithClearedShortCutRebuildsTheMenuWithoutShortCuts) {
  TNxMultiAction* action = NewExports(true);
  action->SetClearShortCutWhenDisable(true);
  TMenuItem* item = fMenu->Items()->Items(0);
  action->SetEnabled(false);
  EXPECT_FALSE(item->Enabled());
  EXPECT_EQ(MenuTree(item), "Export(CSV,XML),Print,CSV{hidden}");
  Press(ShortCut(u'K', ssCtrl));
  fApp.ProcessMessages();
  EXPECT_TRUE(fExecuted.empty());
  action->SetEnabled(true);
  Press(ShortCut(u'K', ssCtrl));
  EXPECT_EQ(fExecuted, std::vector<int>{0});
  EXPECT_EQ(MenuTree(item),
            "Export(CSV[Ctrl+1],XML[Ctrl+2]),Print[Ctrl+3],-,Tlač...[Shift+Ctrl+K],CSV[Ctrl+K]{hidden}");
}

TEST_F(MultiActionTest, ShortCutsRunTheirItemsOnceThroughTheQueue) {
  NewExports(true);
  struct Case {
    TShortCut Key;
    std::vector<int> Executed;
  };
  const Case cases[] = {
      {ShortCut(u'K', ssCtrl), {0}},  // the hidden copy
      {ShortCut(u'1', ssCtrl), {0}},
      {ShortCut(u'2', ssCtrl), {1}},
      {ShortCut(u'3', ssCtrl), {2}},
  };
  for (const Case& c : cases) {
    fExecuted.clear();
    Press(c.Key);
    EXPECT_EQ(fExecuted, c.Executed) << StringToUtf8(ShortCutToText(c.Key));
  }
  // Two quick presses execute once: both reach the queue, as the window system gives them,
  // before it is handled.
  fExecuted.clear();
  TUserInput::KeyDown(VK_CONTROL);
  QueueKeyPresses(fApp, u'2', 2);
  fApp.ProcessMessages();
  TUserInput::KeyUp(VK_CONTROL);
  EXPECT_EQ(fExecuted, std::vector<int>{1});
  EXPECT_EQ(nx_nvcl::DelayedEventCount(), 0);
}

TEST_F(MultiActionTest, AnActionFreedWithAClickQueuedRunsNothing) {
  TNxMultiAction* action = NewExports(true);
  // Ctrl+1 reaches the queue; its key down is handled, the item's run waits behind it.
  TUserInput::KeyDown(VK_CONTROL);
  QueueKeyPresses(fApp, u'1', 1);
  for (int i = 0; i < 10 && nx_nvcl::DelayedEventCount() == 0 && fApp.ProcessMessage(); ++i) {
  }
  ASSERT_EQ(nx_nvcl::DelayedEventCount(), 1);
  delete action;  // its menu item goes with it
  EXPECT_EQ(fMenu->Items()->Count(), 0);
  EXPECT_EQ(nx_nvcl::DelayedEventCount(), 0);
  TUserInput::KeyUp(VK_CONTROL);
  fApp.ProcessMessages();
  EXPECT_TRUE(fExecuted.empty());
}

TEST_F(MultiActionTest, ShiftOfTheShortCutAsksTheChoiceDialogOnce) {
  TNxMultiAction* action = NewExports(true);
  action->SetChoiceDefault(1);
  fAnswer = 2;
  Press(ShortCut(u'K', ssCtrl | ssShift));
  EXPECT_EQ(fAsked, std::vector<std::string>{"Tlač:Export|CSV;Export|XML;Print; default 1 help 0 hint Tlačové výstupy"});
  EXPECT_EQ(fExecuted, std::vector<int>{2});

  // Cancelled: nothing runs.
  fAnswer = -1;
  fExecuted.clear();
  Press(ShortCut(u'K', ssCtrl | ssShift));
  EXPECT_EQ(fAsked.size(), 2u);
  EXPECT_TRUE(fExecuted.empty());

  // The control library's own menu control has no dialog.
  auto* plain = new TNCLMultiAction(fForm.get());
  plain->SetCaption(u"Iné");
  plain->SetShortCut(ShortCut(u'J', ssCtrl));
  plain->Items()->Add(u"A");
  plain->Items()->Add(u"B");
  fMenu->Items()->Add(plain->CreateMenuItem());
  try {
    Press(ShortCut(u'J', ssCtrl | ssShift));
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Choice is not a supported method in class TNCLMultiMenuControl.");
  }
}

TEST_F(MultiActionTest, OneItemIsTheMenuItemItselfAndExtendedShortCutsOverride) {
  auto* action = new TNCLMultiAction(fForm.get());
  action->SetCaption(u"Uložiť");
  action->SetShortCut(ShortCut(u'S', ssCtrl));
  action->SetEnableShiftModify(false);
  action->Items()->Add(u"Len jedna");
  std::vector<int> executed;
  action->OnExecuteItem = [&](TObject*, int AIndex) { executed.push_back(AIndex); };
  TMenuItem* item = action->CreateMenuItem();
  fMenu->Items()->Add(item);
  EXPECT_EQ(item->Count(), 0);
  EXPECT_EQ(item->ShortCut(), ShortCut(u'S', ssCtrl));
  Press(ShortCut(u'S', ssCtrl));
  EXPECT_EQ(executed, std::vector<int>{0});

  // An empty first entry leaves the first item alone; "F5" goes to the second.
  TStringList keys;
  keys.Add(u"");
  keys.Add(u"F5");
  action->SetExtendedShortCuts(keys);
  action->Items()->Add(u"Druhá");
  EXPECT_EQ(MenuTree(item), "Len jedna[Ctrl+S],Druhá[F5]");
  executed.clear();
  Press(TextToShortCut(u"F5"));
  EXPECT_EQ(executed, std::vector<int>{1});
  // Called directly: a site's window events ask it, no key of the form's reaches it.
  executed.clear();
  EXPECT_TRUE(action->HandleExtendedShortCuts(TextToShortCut(u"F5"), 0));
  EXPECT_FALSE(action->HandleExtendedShortCuts(0, 0));
  EXPECT_FALSE(action->HandleExtendedShortCuts(TextToShortCut(u"F6"), 0));
  EXPECT_EQ(executed, std::vector<int>{1});
  action->SetEnabled(false);
  EXPECT_FALSE(action->HandleExtendedShortCuts(TextToShortCut(u"F5"), 0));
}

// The choice item takes the action's short cut with Shift: the Enter key of a default action
// without a short cut of its own (the items keep none), nothing when Shift is already in it.
TEST_F(MultiActionTest, TheChoiceItemTakesTheShortCutWithShift) {
  struct TRow {
    const char* Name;
    TShortCut Key;
    bool Default;
    const char* Tree;
  };
  const TRow rows[] = {
      {"default without a short cut", 0, true, "A,B,-,Voľba...[Shift+Enter]"},
      {"a short cut with Shift", ShortCut(VK_F1 + 1, ssShift), false, "A[Shift+F2],B,-,Voľba..."},
      {"no short cut", 0, false, "A,B"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    auto* action = new TNCLMultiAction(fForm.get());
    action->SetCaption(u"Voľba");
    action->SetShortCut(row.Key);
    action->SetDefault(row.Default);
    action->Items()->Add(u"A");
    action->Items()->Add(u"B");
    TMenuItem* item = action->CreateMenuItem();
    fMenu->Items()->Add(item);
    EXPECT_EQ(MenuTree(item), row.Tree);
    delete action;
  }
  // Numbered short cuts end at Ctrl+9: "Ctrl+10" names no key.
  auto* many = new TNCLMultiAction(fForm.get());
  many->SetCaption(u"Veľa");
  many->SetShortCut(ShortCut(u'K', ssCtrl));
  many->SetShortCutCtrlNumber(true);
  many->SetEnableShiftModify(false);
  for (int i = 1; i <= 10; ++i) many->Items()->Add(IntToStr(i));
  TMenuItem* item = many->CreateMenuItem();
  fMenu->Items()->Add(item);
  EXPECT_EQ(MenuTree(item),
            "1[Ctrl+1],2[Ctrl+2],3[Ctrl+3],4[Ctrl+4],5[Ctrl+5],6[Ctrl+6],7[Ctrl+7],8[Ctrl+8],9[Ctrl+9],10,"
            "1[Ctrl+K]{hidden}");
}

// The order of the building steps: the Enter key of a default action comes after the items
// took their short cuts; one item stands for itself before any other step; a sub-menu is
// found again by its caption; an extended short cut replaces the leaf's, not the hidden copy's.
TEST_F(MultiActionTest, MenuBuildingStepsInTheirOrder) {
  struct TRow {
    const char* Name;
    TShortCut Key;
    bool Default, CtrlNumber;
    String Delimiter;
    std::vector<String> Items;
    std::vector<String> Extended;
    const char* Tree;
    TShortCut Own;  // the short cut of the action's own menu item
  };
  const TShortCut ctrlK = ShortCut(u'K', ssCtrl);
  const TRow rows[] = {
      {"numbers without a short cut", 0, false, true, u"", {u"A", u"B"}, {}, "A,B,A{hidden}", 0},
      {"default with numbers", 0, true, true, u"", {u"A", u"B"}, {}, "A,B,-,M...[Shift+Enter],A{hidden}", 0},
      {"one item with the choice on", ctrlK, false, false, u"", {u"A"}, {}, "", ctrlK},
      {"one item and an extended short cut", ctrlK, false, false, u"", {u"A"}, {u"F5"}, "", ctrlK},
      {"sub-menu found again", 0, false, false, u"|", {u"A|X", u"B|Y", u"A|Z"}, {}, "A(X,Z),B(Y)", 0},
      {"no delimiter keeps the text", 0, false, false, u"", {u"A|X", u"B"}, {}, "A|X,B", 0},
      {"extended over a number", ctrlK, false, true, u"", {u"A", u"B"}, {u"F5"},
       "A[F5],B[Ctrl+2],-,M...[Shift+Ctrl+K],A[Ctrl+K]{hidden}", 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    auto* action = new TNCLMultiAction(fForm.get());
    action->SetCaption(u"M");
    action->SetShortCut(row.Key);
    action->SetDefault(row.Default);
    action->SetShortCutCtrlNumber(row.CtrlNumber);
    action->SetSubItemsDelimiter(row.Delimiter);
    TStringList keys;
    for (const String& key : row.Extended) keys.Add(key);
    action->SetExtendedShortCuts(keys);
    TStringList items;
    for (const String& text : row.Items) items.Add(text);
    action->SetItems(items);
    TMenuItem* item = action->CreateMenuItem();
    fMenu->Items()->Add(item);
    EXPECT_EQ(MenuTree(item), row.Tree);
    EXPECT_EQ(item->ShortCut(), row.Own);
    delete action;
  }
}

// The hidden copy carries the action's short cut: the user's key runs the first item through
// it, also where an extended short cut took the first leaf's number.
TEST_F(MultiActionTest, TheHiddenCopyRunsTheFirstItemByKey) {
  TNxMultiAction* action = NewExports(true);
  TStringList keys;
  keys.Add(u"F5");
  action->SetExtendedShortCuts(keys);
  action->Items()->Add(u"Zip");  // rebuilds the menu
  struct TCase {
    TShortCut Key;
    std::vector<int> Executed;
  };
  const TCase cases[] = {
      {ShortCut(u'K', ssCtrl), {0}},
      {TextToShortCut(u"F5"), {0}},
      {ShortCut(u'1', ssCtrl), {}},  // F5 replaced it
      {ShortCut(u'4', ssCtrl), {3}},
  };
  for (const TCase& c : cases) {
    fExecuted.clear();
    fApp.AdvanceClock(1000);
    Press(c.Key);
    fApp.ProcessMessages();
    EXPECT_EQ(fExecuted, c.Executed) << StringToUtf8(ShortCutToText(c.Key));
  }
  // A disabled action disables its menu item: no key of it runs an item or asks the choice.
  action->SetEnabled(false);
  fExecuted.clear();
  for (TShortCut key : {ShortCut(u'K', ssCtrl), ShortCut(u'4', ssCtrl), ShortCut(u'K', ssCtrl | ssShift)}) Press(key);
  fApp.ProcessMessages();
  EXPECT_TRUE(fExecuted.empty());
  EXPECT_TRUE(fAsked.empty());
}

TEST_F(MultiActionTest, ExecutionChainRunsItsStepsInOrderUntilOneHandles) {
  auto* action = new TNCLMultiAction(fForm.get());
  action->Items()->Add(u"A");
  std::vector<std::string> calls;
  struct Case {
    const char* What;
    bool ListHandles, AppHandles, Handler;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {"action list", true, false, true, {"list"}},
      {"application", false, true, true, {"list", "app"}},
      {"handler", false, false, true, {"list", "app", "item 0 depth 1"}},
      {"message", false, false, false, {"list", "app", "message"}},
  };
  auto* list = new TActionList(fForm.get());
  action->SetActionList(list);
  list->OnExecute = [&](TBasicAction* A, bool& AHandled) {
    calls.push_back("list");
    AHandled = A == action && fListHandles;
  };
  fApp.OnActionExecute = [&](TBasicAction*, bool& AHandled) {
    calls.push_back("app");
    AHandled = fAppHandles;
  };
  fApp.OnMessage = [&](TWindowMsg& AMsg, bool& AHandled) {
    if (AMsg.Hwnd == 0 && AMsg.Message == nx_nvcl::CM_ACTIONEXECUTE &&
        AMsg.LParam == reinterpret_cast<LPARAM>(static_cast<TBasicAction*>(action)))
      calls.push_back("message");
    AHandled = true;
  };
  for (const Case& c : cases) {
    calls.clear();
    fListHandles = c.ListHandles;
    fAppHandles = c.AppHandles;
    action->OnExecuteItem = nullptr;
    if (c.Handler)
      action->OnExecuteItem = [&](TObject*, int AIndex) {
        calls.push_back("item " + std::to_string(AIndex) + " depth " + std::to_string(TActionExecuteDeep::Deep()));
      };
    action->ExecuteItem(0, false);
    EXPECT_EQ(calls, c.Expected) << c.What;
    EXPECT_EQ(TActionExecuteDeep::Deep(), 0);
  }

  // Without the check the item handler runs alone; OnExecute stands in for OnExecuteItem.
  calls.clear();
  action->OnExecuteItem = nullptr;
  action->OnExecute = [&](TObject*) { calls.push_back("execute " + std::to_string(action->ExecuteItem_Index())); };
  action->ExecuteItem(0, true);
  EXPECT_EQ(calls, std::vector<std::string>{"execute 0"});

  // A raising handler still ends the execution count.
  action->OnExecute = nullptr;
  action->OnExecuteItem = [&](TObject*, int) { throw Exception(u"zlyhalo"); };
  EXPECT_THROW(action->ExecuteItem(0, true), Exception);
  EXPECT_EQ(TActionExecuteDeep::Deep(), 0);

  // Executing the action without OnExecute passes its list and the application, which do
  // not handle it, then executes its first item directly.
  calls.clear();
  fListHandles = false;
  fAppHandles = false;
  action->OnExecuteItem = [&](TObject*, int AIndex) { calls.push_back("item " + std::to_string(AIndex)); };
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(calls, (std::vector<std::string>{"list", "app", "item 0"}));

  // A disabled action executes no item.
  calls.clear();
  action->SetEnabled(false);
  EXPECT_FALSE(action->Execute());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "item 0"), 0);
}

class TALAProfilerACe : public nx_test::TRecordingProfilerACe {
 public:
  TIntfPtr<INxProfiler> fALA;
  TIntfPtr<INxProfiler> GetALAProfiler() override { return fALA; }
};

TEST_F(MultiActionTest, ExecutionsAreProfiledInTheActionListArea) {
  TIntfPtr<TALAProfilerACe> ace(new TALAProfilerACe);
  TIntfPtr<nx_test::TRecordingProfiler> profiler(new nx_test::TRecordingProfiler);
  ace->fALA = TIntfPtr<INxProfiler>(profiler.get());
  // The action's context is the global one (its owner, a form, has none).
  const TIntfPtr<INxApplicationContext> before = GlobalAppContext();
  SetGlobalAppContext(RootAppContext());
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxProfilerACe::IID, TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(ace.get())));
  TNxMultiAction* action = NewExports(false);
  action->Execute();
  internals->UnregisterExtension(INxProfilerACe::IID, true);
  SetGlobalAppContext(before);
  EXPECT_EQ(fExecuted, std::vector<int>{0});
  EXPECT_EQ(profiler->fCalls,
            (std::vector<std::string>{"enter actExports Execute", "enter actExports ExecuteItem",
                                      "exit actExports ExecuteItem", "exit actExports Execute"}));
}

TEST_F(MultiActionTest, MadeFromAPopupMenuFollowsTheMenu) {
  auto* source = new TNCLPopupMenu(fForm.get());
  std::vector<std::string> clicked;
  auto add = [&](TMenuItem* AParent, const String& ACaption) {
    auto* item = new TMenuItem(fForm.get());
    item->SetCaption(ACaption);
    item->SetHint(ACaption + u" hint");
    item->OnClick = [&clicked, item](TObject*) { clicked.push_back(StringToUtf8(item->Caption())); };
    AParent->Add(item);
    return item;
  };
  add(source->Items(), u"Nový");
  TMenuItem* more = add(source->Items(), u"Ďalšie");
  add(more, u"Kópia");
  TMenuItem* off = add(more, u"Zmazať");
  off->SetEnabled(false);

  TNCLCustMultiAction* action = TNCLCustMultiAction::CreatePopupMenuAction(fForm.get(), u"Akcie", source);
  EXPECT_EQ(action->Caption(), u"Akcie");
  EXPECT_EQ(action->Hint(), u"Nový hint");
  EXPECT_EQ(action->SubItemsDelimiter(), u"\\");
  ASSERT_EQ(action->Items()->Count(), 3);
  EXPECT_EQ(action->Items()->Get(1), u"Ďalšie\\Kópia");

  action->ExecuteItem(1, true);
  action->ExecuteItem(2, true);  // disabled: not clicked
  EXPECT_EQ(clicked, std::vector<std::string>{"Kópia"});

  // A change of the menu refills the items; the preparation asks for a connected menu.
  add(source->Items(), u"Koniec");
  EXPECT_EQ(action->Items()->Get(3), u"Koniec");
  bool active = true;
  action->OnPrepare(action, action, active);
  EXPECT_TRUE(active);
  delete source;
  active = true;
  action->OnPrepare(action, action, active);
  EXPECT_FALSE(active);
}

TEST_F(MultiActionTest, PublishedPropertiesReachTheMenu) {
  TNxMultiAction* action = NewExports(false);
  EXPECT_EQ(PublishedClassOf(action)->ClassName(), u"TNxMultiAction");
  TObject* object = action;
  SetStrProp(object, GetPropInfo(object, u"SubItemsDelimiter"), u"#");
  SetOrdProp(object, GetPropInfo(object, u"ShortCutCtrlNumber"), 1);
  SetOrdProp(object, GetPropInfo(object, u"EnableShiftModify"), 0);
  static_cast<TStrings*>(GetObjectProp(object, GetPropInfo(object, u"Items")))->Add(u"A#B");
  EXPECT_EQ(MenuTree(fMenu->Items()->Items(0)),
            "Export|CSV[Ctrl+1],Export|XML[Ctrl+2],Print[Ctrl+3],A(B[Ctrl+4]),Export|CSV[Ctrl+K]{hidden}");
}

TEST_F(MultiActionTest, ItemsAndExtendedShortCutsTravelThroughComponentStreams) {
  TNxMultiAction* action = NewExports(false);
  action->ExtendedShortCuts()->Add(u"Ctrl+Shift+C");
  action->ExtendedShortCuts()->Add(u"");
  action->ExtendedShortCuts()->Add(u"Alt+P");
  TMemoryStream stream;
  TNxMultiAction fresh(nullptr);
  TComponentWriter(stream).WriteRootComponent(*action, u"actExports", &fresh);
  stream.SetPosition(0);
  TNxMultiAction read(nullptr);
  TComponentReader(stream).ReadRootComponent(read);
  EXPECT_EQ(read.Items()->Text(), action->Items()->Text());
  EXPECT_EQ(3, read.ExtendedShortCuts()->Count());
  EXPECT_EQ(ShortCut(u'C', ssCtrl | ssShift), read.ExtendedShortCuts()->GetShortCuts(0));
  EXPECT_EQ(ShortCut(u'P', ssAlt), read.ExtendedShortCuts()->GetShortCuts(2));

  // Empty lists are left out; a read list replaces what the action had.
  TMemoryStream empty;
  TComponentWriter(empty).WriteRootComponent(fresh, u"actEmpty", nullptr);
  TMemoryStream text;
  ObjectTextToBinary(u"object actExports: TNxMultiAction\r\n  Items.Strings = (\r\n    'Jeden'\r\n    'Dva')\r\nend\r\n",
                     text);
  text.SetPosition(0);
  TComponentReader(text).ReadRootComponent(read);
  EXPECT_EQ(2, read.Items()->Count());
  EXPECT_EQ(u"Dva", read.Items()->Get(1));
  // Not a list: a read error.
  TMemoryStream wrong;
  ObjectTextToBinary(u"object actExports: TNxMultiAction\r\n  Items.Strings = 'Jeden'\r\nend\r\n", wrong);
  wrong.SetPosition(0);
  EXPECT_THROW(TComponentReader(wrong).ReadRootComponent(read), EReadError);
  empty.SetPosition(0);
  TNxMultiAction none(nullptr);
  none.Items()->Add(u"zostane");
  TComponentReader(empty).ReadRootComponent(none);
  EXPECT_EQ(1, none.Items()->Count()) << "nothing was stored for the empty list";
}

TEST_F(MultiActionTest, ControlHintNamesTheFirstItem) {
  TNxMultiAction* action = NewExports(false);
  EXPECT_EQ(action->ControlHint(), u"Tlačové výstupy - Export|CSV");
  action->SetForcedMenu(true);
  EXPECT_EQ(action->ControlHint(), u"Tlačové výstupy");
  action->SetShortCut(0);
  action->SetDefault(true);
  EXPECT_EQ(action->ControlHint(), u"Tlačové výstupy (Enter)");
  // The first item as its menu entry shows it: accelerator marks out, "&&" one '&'.
  action->SetForcedMenu(false);
  TStringList items;
  items.Add(u"&Výkaz P&&L");
  action->SetItems(items);
  EXPECT_EQ(action->ControlHint(), u"Tlačové výstupy (Enter) - Výkaz P&L");
}

}  // namespace multi_action_test
}  // namespace nvcl_test

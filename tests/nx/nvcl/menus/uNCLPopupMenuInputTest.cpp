// The pop-up menu of a control as its user meets it: a right click opens it at the mouse,
// keys and clicks in the open bar choose, skip or close, and the clients made from the items.
#include "nx/nvcl/menus/uNCLPopupMenu.h"

#include "nx/nvcl/controls/uNCLActions.h"
#include "platform/graphics/Pictures.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/platform/widgets/MenuSessionTestSupport.h"

namespace nvcl_test {
namespace popup_menu_input_test {

using nx_widgets::TMenuPopup;
using nx_widgets::TMenuSession;
using namespace menu_test;

// The menu loop runs inside the call that opens the menu, so a test queues its steps with
// PlayMenuSteps first, then calls RightClick or fMenu.Popup, and finds the menu closed when that
// call returns.
class PopupMenuInputTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    // The form owns the control, so fTarget is a plain pointer and is not deleted here.
    fTarget = new nx_widgets::TWinControl(&fForm.Form);
    fTarget->SetBounds(10, 60, 200, 100);
    fTarget->SetParent(&fForm.Form);
    fTarget->SetPopupMenu(&fMenu);
    fMenu.OnPopup = [this](TObject*) { ++fPopups; };
    fMenu.OnExitMenu = [this](TObject*) { ++fExits; };
  }
  void TearDown() override {
    // The hook is cleared before the base class tears down, so that nothing a test left in it,
    // with references to that test's locals, can meet a later menu.
    nx_widgets::SetMenuSessionHook(nullptr);
    NCLControlsTest::TearDown();
  }
  // The click log keeps the caption as it was given, accelerator mark included, so a test expects
  // "&Uložiť" and not "Uložiť". The item is returned so that a call can set it up further or use
  // it as the parent of another item.
  TMenuItem* Add(TMenuItem* AParent, const String& ACaption) { return AddLoggedItem(&fMenu, AParent, ACaption, fClicked); }
  // AX and AY are client coordinates of fTarget. The messages are processed here so that a menu
  // opened through the queue has also run to its end before the caller checks its counters.
  void RightClick(int AX, int AY) {
    TUserInput::MouseDown(*fTarget, AX, AY, nx_widgets::TMouseButton::mbRight);
    TUserInput::MouseUp(*fTarget, AX, AY, nx_widgets::TMouseButton::mbRight);
    fApp.ProcessMessages();
  }
  // Goes by the item controls of the open bar, not by the menu's items: a hidden item has no
  // control and so is missing from the result. Accelerator marks are taken out.
  static std::vector<String> Shown(TMenuPopup& APopup) {
    std::vector<String> r;
    for (int i = 0; i < APopup.ItemCount(); ++i) r.push_back(StripHotkey(APopup.ItemControls(i).Entry().Caption));
    return r;
  }

  TMenuTestForm fForm;
  TNCLPopupMenu fMenu{nullptr};
  nx_widgets::TWinControl* fTarget = nullptr;
  std::vector<String> fClicked;
  int fPopups = 0, fExits = 0;
};

// Each kind of item and the client the bar makes of it.
TEST_F(PopupMenuInputTest, TheClientOfEachKindOfItem) {
  TNCLAction print(nullptr);
  print.SetCaption(u"Tlačiť ..");
  struct TCase {
    String Caption;
    std::function<void(TMenuItem*)> Setup;
    // A trailing " .." is not shown: "Denne .." becomes "Denne". An item linked to an action takes
    // the action's caption, so its own empty one ends as "Tlačiť".
    String ClientCaption;  // as the bar shows it
    // False where the client has no action of the menu's own making: separators, empty captions, a
    // visible sub-menu, and an item that brings its own action.
    bool HasMenuAction;
    // Compared only where the client has an action. A radio item without a group and a caption
    // ending in " .." both give 255, while a radio item with group 3 keeps 3.
    int Group;
    bool Checked, Enabled, Visible;
    // True for a visible sub-menu, whose client holds a single child entry that stands for no menu
    // item. A hidden sub-menu gets no such child and is treated like a plain item.
    bool Placeholder;
  };
  std::vector<TCase> cases = {
      {u"Denne ..", nullptr, u"Denne", true, 255, false, true, true, false},
      {u"Rádio", [](TMenuItem* i) { i->SetRadioItem(true); }, u"Rádio", true, 255, false, true, true, false},
      {u"Skupina", [](TMenuItem* i) { i->SetRadioItem(true); i->SetGroupIndex(3); }, u"Skupina", true, 3, false, true, true, false},
      {u"Obyčajná", nullptr, u"Obyčajná", true, 0, false, true, true, false},
      {u"-", nullptr, u"-", false, 0, false, true, true, false},
      {u"", nullptr, u"", false, 0, false, true, true, false},
      {u"Vypnutá", [](TMenuItem* i) { i->SetEnabled(false); }, u"Vypnutá", true, 0, false, false, true, false},
      {u"Označená", [](TMenuItem* i) { i->SetChecked(true); }, u"Označená", true, 0, true, true, true, false},
      {u"Skrytá", [](TMenuItem* i) { i->SetVisible(false); }, u"Skrytá", true, 0, false, true, false, false},
      {u"Podmenu", [this](TMenuItem* i) { Add(i, u"Vnorená"); }, u"Podmenu", false, 0, false, true, true, true},
      {u"Skryté podmenu", [this](TMenuItem* i) { Add(i, u"Vnorená"); i->SetVisible(false); }, u"Skryté podmenu", true, 0, false, true, false, false},
      {u"", [&print](TMenuItem* i) { i->SetAction(&print); }, u"Tlačiť", false, 255, false, true, true, false},
  };
  // All cases share one menu, so case k is item k and client k. Setup runs after the item is
  // added, and the nested items it makes go below that item, which leaves the top-level count
  // equal to the number of cases.
  for (TCase& c : cases) {
    TMenuItem* item = Add(fMenu.Items(), c.Caption);
    if (c.Setup) c.Setup(item);
  }
  // The checks sit in a step of the menu loop. Without this flag the test would pass if the menu
  // never opened and none of them ran.
  bool seen = false;
  PlayMenuSteps({[&](TMenuSession&) {
                   seen = true;
                   nx_widgets::TActionBarItem* clients = fMenu.PopupMenu()->ActionClient();
                   ASSERT_NE(clients, nullptr);
                   // Hidden items have clients too, unlike item controls. The equal count is what
                   // lets the loop below use one index for both lists; a failed assertion leaves
                   // only this step.
                   ASSERT_EQ(clients->Count(), static_cast<int>(cases.size()));
                   for (size_t k = 0; k < cases.size(); ++k) {
                     const TCase& c = cases[k];
                     TMenuEntry& e = clients->Items(static_cast<int>(k));
                     SCOPED_TRACE(k);
                     EXPECT_EQ(StripHotkey(e.Caption), c.ClientCaption);
                     EXPECT_EQ(e.Item, fMenu.Items()->Items(static_cast<int>(k)));
                     EXPECT_EQ(dynamic_cast<TMenuAction*>(e.Action) != nullptr, c.HasMenuAction);
                     if (e.Action) {
                       auto* a = dynamic_cast<nx_widgets::TCustomAction*>(e.Action);
                       ASSERT_NE(a, nullptr);
                       EXPECT_EQ(a->GroupIndex(), c.Group);
                       EXPECT_EQ(a->Checked(), c.Checked);
                       EXPECT_EQ(a->Enabled(), c.Enabled);
                       EXPECT_EQ(StripHotkey(a->Caption()), c.ClientCaption);
                     }
                     EXPECT_EQ(e.IsVisible(), c.Visible);
                     // The count is tested first, so Items(0) is not asked of a client without
                     // children.
                     EXPECT_EQ(e.Count() == 1 && e.Items(0).Item == nullptr, c.Placeholder);
                   }
                 },
                 MenuKey(VK_ESCAPE)});
  fMenu.Popup(30, 30);
  EXPECT_TRUE(seen);
}

// A right click opens the menu at the mouse; the keys and clicks of the open bar.
TEST_F(PopupMenuInputTest, RightClickOpensAtTheMouseAndKeysAndClicksChoose) {
  Add(fMenu.Items(), u"&Otvoriť");
  Add(fMenu.Items(), u"-");
  Add(fMenu.Items(), u"Skrytá")->SetVisible(false);
  Add(fMenu.Items(), u"&Vypnutá")->SetEnabled(false);
  Add(fMenu.Items(), u"&Uložiť");
  // The inner call returns the parent "E&xport", and "CSV" is added below it.
  Add(Add(fMenu.Items(), u"E&xport"), u"CSV");
  Add(fMenu.Items(), u"&Zavrieť")->SetShortCut(nx_widgets::ShortCut('W', nx_widgets::ssCtrl));

  struct TCase {
    const char* Name;
    std::deque<TMenuStep> Steps;
    std::vector<String> Clicked;
  };
  // Filled by the steps of the first case and checked after the loop, so both must outlive the
  // case list whose lambdas refer to them.
  std::vector<String> shown;
  TPoint at;
  std::vector<TCase> cases;
  cases.push_back({"Esc closes and runs nothing",
                   {[&](TMenuSession& s) {
                      shown = Shown(*s.Root());
                      at = TPoint{s.Root()->BoundsRect().Left, s.Root()->BoundsRect().Top};
                      TUserInput::PressKey(VK_ESCAPE);
                    }},
                   {}});
  cases.push_back({"Down Enter", {MenuKey(VK_DOWN), MenuKey(VK_RETURN)}, {u"&Otvoriť"}});
  // Nothing is selected when the menu opens: Down goes to the first item, Up goes round to the
  // last one.
  cases.push_back({"Up Enter wraps to the last", {MenuKey(VK_UP), MenuKey(VK_RETURN)}, {u"&Zavrieť"}});
  cases.push_back({"accelerator", {MenuKey('U')}, {u"&Uložiť"}});
  // The key of a disabled item chooses nothing and leaves the menu open, so the Esc step is needed
  // to end it.
  cases.push_back({"accelerator of a disabled item", {MenuKey('V'), MenuKey(VK_ESCAPE)}, {}});
  cases.push_back({"click on an item",
                   {[](TMenuSession& s) {
                     TMenuItemControl& c = s.Root()->ItemControls(0);
                     const TRect r = c.ClientBounds();
                     TUserInput::Click(*s.Root(), r.Left + 5, r.Top + r.Height() / 2);
                   }},
                   {u"&Otvoriť"}});
  cases.push_back({"click on the disabled item",
                   {[](TMenuSession& s) {
                      // The disabled item is found by its state, because its position among the
                      // controls differs from its index in the menu once the hidden item is left
                      // out.
                      for (int i = 0; i < s.Root()->ItemCount(); ++i)
                        if (!s.Root()->ItemControls(i).Entry().IsEnabled()) {
                          const TRect r = s.Root()->ItemControls(i).ClientBounds();
                          TUserInput::Click(*s.Root(), r.Left + 5, r.Top + r.Height() / 2);
                        }
                    },
                    MenuKey(VK_ESCAPE)},
                   {}});
  // The sub-menu lies over the right edge of its parent: the click is near its left edge.
  cases.push_back({"a click in the sub-menu its accelerator opened",
                   {[](TMenuSession& s) {
                     TUserInput::PressKey('X');
                     // The accelerator must already have made the sub-menu current; otherwise the
                     // click below would land on the first item of the root menu.
                     ASSERT_NE(s.Current(), s.Root());
                     const TRect r = s.Current()->ItemControls(0).ClientBounds();
                     TUserInput::Click(*s.Current(), r.Left + 5, r.Top + r.Height() / 2);
                   }},
                   // The parent's OnClick runs as its sub-menu first opens, to fill it.
                   {u"E&xport", u"CSV"}});
  cases.push_back({"Esc closes the sub-menu, a second Esc the menu",
                   {MenuKey('X'),
                    [](TMenuSession& s) {
                      TUserInput::PressKey(VK_ESCAPE);
                      EXPECT_EQ(s.Current(), s.Root());
                      // The first Esc takes away just the sub-menu and the loop goes on, so the
                      // next step still has a menu to close.
                      EXPECT_FALSE(s.Ended());
                    },
                    MenuKey(VK_ESCAPE)},
                   {u"E&xport"}});
  cases.push_back({"click outside closes", {[&](TMenuSession&) { TUserInput::Click(fForm.Form, 380, 280); }}, {}});

  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fClicked.clear();
    // Reset for each case, so that one opening and one exit are expected however the menu was
    // closed: by a choice, by Esc or by a click outside.
    fPopups = fExits = 0;
    PlayMenuSteps(std::move(c.Steps));
    RightClick(30, 20);
    EXPECT_EQ(fPopups, 1);
    EXPECT_EQ(fExits, 1);
    EXPECT_FALSE(fMenu.MenuActive());
    EXPECT_EQ(fClicked, c.Clicked);
  }
  EXPECT_EQ(shown, (std::vector<String>{u"Otvoriť", u"-", u"Vypnutá", u"Uložiť", u"Export", u"Zavrieť"}));
  // The top left corner of the menu lies exactly at the clicked point, converted from the
  // control's coordinates to the screen's.
  EXPECT_EQ(at, nx_widgets::ClientToScreen(*fTarget, TPoint{30, 20}));
}

// Each item's action updates itself as the menu pops up: what its OnUpdate decides then is
// what the bar shows and what a choice runs.
TEST_F(PopupMenuInputTest, ActionsUpdateThemselvesAsTheMenuPopsUp) {
  TNCLAction send(nullptr);
  send.SetCaption(u"&Odoslať");
  bool allowed = false;
  send.OnUpdate = [&](TObject*) { send.SetEnabled(allowed); };
  int sent = 0;
  send.OnExecute = [&](TObject*) { ++sent; };
  // Made directly and not with Add, so that the item has no logging click of its own and a choice
  // reaches the action's OnExecute.
  auto* item = new TMenuItem(&fMenu);
  item->SetAction(&send);
  fMenu.Items()->Add(item);
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow);
    allowed = allow;
    // Starts as the opposite of what is expected, so a step that never ran fails the check below.
    bool shownEnabled = !allow;
    PlayMenuSteps({[&](TMenuSession& s) {
                     shownEnabled = s.Root()->ItemControls(0).Entry().IsEnabled();
                     // In the first round the item is disabled and this key chooses nothing, so
                     // the Esc step closes the menu. In the second round the key itself runs the
                     // action.
                     TUserInput::PressKey('O');
                   },
                   MenuKey(VK_ESCAPE)});
    RightClick(30, 20);
    EXPECT_EQ(shownEnabled, allow);
    // The count is not reset between rounds: it is 0 after the disabled round and 1 after the
    // enabled one, which relies on false coming first.
    EXPECT_EQ(sent, allow ? 1 : 0);
  }
}

// A menu taller than the monitor breaks into columns; a click on an item of a later column
// runs that item.
TEST_F(PopupMenuInputTest, AClickInALaterColumnRunsThatItem) {
  // Twelve items do not fit into a height of 120 pixels, which forces the break into columns.
  Headless().SetScreenSize(640, 120);
  for (int i = 1; i <= 12; ++i) Add(fMenu.Items(), u"Položka " + IntToStr(i));
  int left = 0;
  PlayMenuSteps({[&](TMenuSession& s) {
    TMenuItemControl& last = s.Root()->ItemControls(11);
    // Items of the first column start at the left edge, so a value above 0 shows that the twelfth
    // item moved to another column. The initial 0 also fails the check if the step did not run.
    left = last.Bounds.Left;
    const TRect r = last.ClientBounds();
    TUserInput::Click(*s.Root(), r.Left + r.Width() / 2, r.Top + r.Height() / 2);
  }});
  RightClick(30, 20);
  EXPECT_GT(left, 0) << "in a later column";
  ASSERT_EQ(fClicked.size(), 1u);
  EXPECT_EQ(StripHotkey(fClicked[0]), u"Položka 12");
}

// Every item control, the default one too, is 25 pixels wider than the platform's themed item
// measures it.
TEST_F(PopupMenuInputTest, ItemsAreMeasuredWiderThanThePlatformsOwn) {
  Add(fMenu.Items(), u"Vlastnosti");
  // Same caption as the item above, so the two differ only in being the default.
  Add(fMenu.Items(), u"Vlastnosti")->SetDefault(true);
  std::vector<int> ours, plain;
  PlayMenuSteps({[&](TMenuSession& s) {
                   // The bitmap only lends its canvas for measuring. Both controls of a pair are
                   // measured on it from the same entry, so the difference in width comes from the
                   // control class alone.
                   nx_graphics::TBitmap bmp;
                   bmp.SetSize(10, 10);
                   for (int i = 0; i < 2; ++i) {
                     TMenuItemControl& c = s.Root()->ItemControls(i);
                     c.CalcBounds(bmp.Canvas());
                     ours.push_back(c.Width());
                     nx_widgets::TThemedMenuItem platform(*s.Root(), c.Entry());
                     platform.CalcBounds(bmp.Canvas());
                     plain.push_back(platform.Width());
                   }
                 },
                 MenuKey(VK_ESCAPE)});
  fMenu.Popup(30, 30);
  // Stops the test before the indexing below if the measuring step did not run for both items.
  ASSERT_EQ(ours.size(), 2u);
  EXPECT_EQ(ours[0], plain[0] + 25);
  EXPECT_EQ(ours[1], plain[1] + 25);
}

}  // namespace popup_menu_input_test
}  // namespace nvcl_test

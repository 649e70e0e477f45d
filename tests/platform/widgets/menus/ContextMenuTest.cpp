// The context menu request: the right button's release over a control, Shift+F10 or the menu
// key ask the control for its context menu (WM_CONTEXTMENU); the control's popup menu opens
// at the mouse (from the keyboard at the control's client origin), a control without one
// passes the request to its parent. A key the focused control leaves is a short cut of the
// pop-up menus of the control and its parents, then of the form's main menu.
#include "platform/widgets/menus/Menus.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace widgets_test {
namespace {

using ContextMenuTest = WidgetTest;

class TPaintedLabel : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
};

struct TContextFixture {
  TForm Form{nullptr};
  TWinControl* Panel;
  TWinControl* Edit;
  TPaintedLabel* Label;
  TPopupMenu FormMenu{nullptr};
  TPopupMenu PanelMenu{nullptr};
  TPopupMenu EditMenu{nullptr};
  TContextFixture() {
    Form.SetBounds(100, 50, 300, 200);
    Panel = new TWinControl(&Form);
    Panel->SetParent(&Form);
    Panel->SetBounds(10, 10, 200, 100);
    Edit = new TWinControl(&Form);
    Edit->SetParent(Panel);
    Edit->SetBounds(20, 30, 100, 24);
    Edit->SetTabStop(true);
    Label = new TPaintedLabel(&Form);
    Label->SetParent(Panel);
    Label->SetBounds(20, 60, 80, 20);
    Form.Show();
  }
};

TEST_F(ContextMenuTest, TheRightButtonOpensTheMenuOfTheControlOrOfTheNearestParentWithOne) {
  TContextFixture f;
  f.Form.SetPopupMenu(&f.FormMenu);
  f.Panel->SetPopupMenu(&f.PanelMenu);
  f.Edit->SetPopupMenu(&f.EditMenu);
  // Over the edit: the edit's own menu, at the mouse on the screen, once.
  TUserInput::MouseDown(*f.Edit, 7, 9, TMouseButton::mbRight);
  EXPECT_EQ(f.EditMenu.PopupCount(), 0);  // the release asks, not the press
  TUserInput::MouseUp(*f.Edit, 7, 9, TMouseButton::mbRight);
  EXPECT_EQ(f.EditMenu.PopupCount(), 1);
  EXPECT_EQ(f.EditMenu.PopupPoint(), (TPoint{100 + 10 + 20 + 7, 50 + 10 + 30 + 9}));
  EXPECT_EQ(f.EditMenu.PopupComponent(), f.Edit);
  EXPECT_EQ(f.PanelMenu.PopupCount(), 0);
  EXPECT_EQ(f.FormMenu.PopupCount(), 0);

  // A control without a menu (here a graphic one) passes the request to its parent.
  TUserInput::MouseDown(*f.Label, 4, 4, TMouseButton::mbRight);
  TUserInput::MouseUp(*f.Label, 4, 4, TMouseButton::mbRight);
  EXPECT_EQ(f.PanelMenu.PopupCount(), 1);
  EXPECT_EQ(f.PanelMenu.PopupPoint(), (TPoint{100 + 10 + 20 + 4, 50 + 10 + 60 + 4}));
  EXPECT_EQ(f.PanelMenu.PopupComponent(), f.Panel);

  // A menu that does not pop up by itself passes the request on as well.
  f.PanelMenu.SetAutoPopup(false);
  f.Edit->SetPopupMenu(nullptr);
  TUserInput::MouseDown(*f.Edit, 3, 3, TMouseButton::mbRight);
  TUserInput::MouseUp(*f.Edit, 3, 3, TMouseButton::mbRight);
  EXPECT_EQ(f.PanelMenu.PopupCount(), 1);
  EXPECT_EQ(f.FormMenu.PopupCount(), 1);
  EXPECT_EQ(f.FormMenu.PopupComponent(), &f.Form);

  // The left button asks for no menu.
  TUserInput::Click(*f.Panel, 150, 5);
  EXPECT_EQ(f.FormMenu.PopupCount(), 1);
}

TEST_F(ContextMenuTest, ShiftF10AndTheMenuKeyOpenTheFocusedControlsMenuAtItsClientOrigin) {
  struct Case {
    Word Key;
    TShiftState Shift;
    int Opens;
  } cases[] = {
      {VK_F10, ssShift, 1},
      {VK_APPS, 0, 1},
      {VK_F10, 0, 0},
      {VK_F10, ssShift | ssCtrl, 0},
  };
  for (const Case& c : cases) {
    TContextFixture f;
    f.Edit->SetPopupMenu(&f.EditMenu);
    f.Edit->SetFocus();
    TUserInput::PressKey(c.Key, c.Shift);
    EXPECT_EQ(f.EditMenu.PopupCount(), c.Opens) << c.Key << " " << c.Shift;
    if (c.Opens) EXPECT_EQ(f.EditMenu.PopupPoint(), (TPoint{100 + 10 + 20, 50 + 10 + 30}));
  }
}

TEST_F(ContextMenuTest, AFreedMenuLeavesTheControlAndNoMenuAnywhereOpensNothing) {
  TContextFixture f;
  {
    TPopupMenu gone(nullptr);
    f.Edit->SetPopupMenu(&gone);
    EXPECT_EQ(f.Edit->PopupMenu(), &gone);
  }
  EXPECT_EQ(f.Edit->PopupMenu(), nullptr);
  TUserInput::MouseDown(*f.Edit, 3, 3, TMouseButton::mbRight);
  TUserInput::MouseUp(*f.Edit, 3, 3, TMouseButton::mbRight);
  EXPECT_EQ(f.EditMenu.PopupCount(), 0);
  // A control freed before its menu leaves the menu untouched.
  auto* other = new TWinControl(&f.Form);
  other->SetPopupMenu(&f.EditMenu);
  delete other;
  EXPECT_EQ(f.EditMenu.PopupCount(), 0);
}

constexpr Word kF2 = VK_F1 + 1;

// An edit that uses F2 itself.
class TKeyEdit : public TWinControl {
 public:
  using TWinControl::TWinControl;

 protected:
  void KeyDown(Word& AKey, TShiftState AShift) override {
    if (AKey == kF2) AKey = 0;
    TWinControl::KeyDown(AKey, AShift);
  }
};

TEST_F(ContextMenuTest, AKeyTheControlLeavesRunsTheMenuItemWithThatShortCut) {
  enum Where { kEdit, kPanel, kMain, kNone };
  struct Case {
    const char* Name;
    Where Item;          // the menu that holds the item
    TShortCut ItemKey;   // its short cut
    Word Key;
    TShiftState Shift;
    bool Enabled, Visible;
    bool MainToo;        // the main menu holds the same short cut as well
    bool Runs;           // the item runs (and the key is used up)
  };
  const TShortCut ctrlK = ShortCut(u'K', ssCtrl);
  const Case cases[] = {
      {"edit's menu", kEdit, ctrlK, u'K', ssCtrl, true, true, false, true},
      {"parent's menu", kPanel, ctrlK, u'K', ssCtrl, true, true, false, true},
      {"form's main menu", kMain, ctrlK, u'K', ssCtrl, true, true, false, true},
      {"hidden item", kMain, ctrlK, u'K', ssCtrl, true, false, false, true},
      {"nearest menu first", kEdit, ctrlK, u'K', ssCtrl, true, true, true, true},
      {"disabled item", kMain, ctrlK, u'K', ssCtrl, false, true, false, false},
      {"other shift", kMain, ctrlK, u'K', ssCtrl | ssShift, true, true, false, false},
      {"key the edit uses", kMain, ShortCut(kF2, 0), kF2, 0, true, true, false, false},
      {"no menu item", kNone, ctrlK, u'K', ssCtrl, true, true, false, false},
      {"key without shift", kMain, ShortCut(u'Q', 0), u'Q', 0, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TContextFixture f;
    auto* edit = new TKeyEdit(&f.Form);
    edit->SetParent(f.Panel);
    edit->SetBounds(20, 0, 100, 24);
    edit->SetTabStop(true);
    TMainMenu main(nullptr);
    f.Form.SetMenu(&main);
    edit->SetPopupMenu(&f.EditMenu);
    f.Panel->SetPopupMenu(&f.PanelMenu);
    std::vector<std::string> ran;
    auto add = [&](TMenu& AMenu, const char* AName) {
      auto* item = new TMenuItem(&AMenu);
      item->SetCaption(String(u"Item"));
      item->SetShortCut(c.ItemKey);
      item->OnClick = [&ran, AName](TObject*) { ran.push_back(AName); };
      AMenu.Items()->Add(item);
      return item;
    };
    TMenuItem* item = nullptr;
    if (c.Item == kEdit) item = add(f.EditMenu, "edit");
    if (c.Item == kPanel) item = add(f.PanelMenu, "panel");
    if (c.Item == kMain) item = add(main, "main");
    if (c.MainToo) add(main, "main");
    if (item) {
      item->SetEnabled(c.Enabled);
      item->SetVisible(c.Visible);
    }
    edit->SetFocus();
    TUserInput::PressKey(c.Key, c.Shift);
    const char* expected = c.Item == kEdit ? "edit" : c.Item == kPanel ? "panel" : "main";
    EXPECT_EQ(ran, c.Runs ? std::vector<std::string>{expected} : std::vector<std::string>{});
  }
}

TEST_F(ContextMenuTest, AFreedMainMenuLeavesTheForm) {
  TContextFixture f;
  {
    TMainMenu gone(nullptr);
    f.Form.SetMenu(&gone);
    EXPECT_EQ(f.Form.Menu(), &gone);
  }
  EXPECT_EQ(f.Form.Menu(), nullptr);
  f.Edit->SetFocus();
  TUserInput::PressKey(u'K', ssCtrl);
}

}  // namespace
}  // namespace widgets_test

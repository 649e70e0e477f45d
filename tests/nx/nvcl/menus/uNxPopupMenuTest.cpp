// The application's pop-up menu: a hosted menu merged into it and unmerged most recent
// first, an unmerge without a merge, a menu freed while merged, the lookup by name, and the
// menu opened by a right click on its control (its picture, a merged item and a
// multi-action's items chosen from it, what it lists merged and after the unmerge, which
// control's menu opens, the owning form freed while merged, the menu freed by the chosen
// item).
#include "nx/nvcl/menus/uNxPopupMenu.h"

#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/menus/uNCLMultiAction.h"
#include "platform/os/DebugOutput.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nvcl_test {
namespace nx_popup_menu_test {

using nx_nvcl::TNxMultiAction;
using nx_nvcl::TNxPopupMenu;
using nx_widgets::TMenuPopup;
using nx_widgets::TMenuSession;

TMenuItem* AddItem(TMenuItem* AParent, const String& AName, const String& ACaption) {
  auto* item = new TMenuItem(AParent->Owner());
  item->SetName(AName);
  item->SetCaption(ACaption);
  AParent->Add(item);
  return item;
}

// The captions a shown pop-up lists, in order.
std::string Shown(const TMenuPopup* APopup) {
  std::string out;
  for (int i = 0; i < APopup->ItemCount(); ++i)
    out += (i ? "," : "") + StringToUtf8(APopup->ItemControls(i).Entry().PlainCaption());
  return out;
}

std::string Captions(const TMenuItem* AItem) {
  std::string out;
  for (int i = 0; i < AItem->Count(); ++i) out += (i ? "," : "") + StringToUtf8(AItem->Items(i)->Caption());
  return out;
}

class NxPopupMenuTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(100, 100, 400, 300);
    fForm.ShowForm();
    fMenu = new TNxPopupMenu(&fForm);
    AddItem(fMenu->Items(), u"Copy", u"Kopírovať");
    AddItem(fMenu->Items(), u"Paste", u"Vložiť");
    fTarget = new TWinControl(&fForm);
    fTarget->SetParent(&fForm);
    fTarget->SetBounds(10, 10, 120, 60);
    fTarget->SetPopupMenu(fMenu);
  }
  // The user's right click on the control that carries the menu.
  void RightClick() { RightClickOn(*fTarget); }
  static void RightClickOn(TControl& AControl) {
    TUserInput::MouseDown(AControl, 20, 10, TMouseButton::mbRight);
    TUserInput::MouseUp(AControl, 20, 10, TMouseButton::mbRight);
  }
  void TearDown() override {
    nx_widgets::SetMenuSessionHook(nullptr);
    NCLControlsTest::TearDown();
  }
  void Play(std::deque<std::function<void(TMenuSession&)>> ASteps) {
    auto steps = std::make_shared<std::deque<std::function<void(TMenuSession&)>>>(std::move(ASteps));
    nx_widgets::SetMenuSessionHook([steps](TMenuSession& ASession) {
      if (steps->empty()) return false;
      auto step = std::move(steps->front());
      steps->pop_front();
      step(ASession);
      return true;
    });
  }
  // A frame's menu: "Filter", a checked "Detail" and ">Stĺpce" that goes last.
  TMenu* FrameMenu(TComponent* AOwner) {
    auto* menu = new TMenu(AOwner);
    AddItem(menu->Items(), u"Columns", u">Stĺpce");
    AddItem(menu->Items(), u"Filter", u"Filter");
    AddItem(menu->Items(), u"Detail", u"Detail")->SetChecked(true);
    return menu;
  }
  // The same with its own "Copy" and a sub-menu under "Filter".
  TMenu* FrameMenuWithSubMenu(TComponent* AOwner) {
    TMenu* menu = FrameMenu(AOwner);
    auto* copy = new TMenuItem(AOwner);
    copy->SetName(u"Copy");
    copy->SetCaption(u"Kopírovať bunku");
    menu->Items()->Insert(1, copy);
    TMenuItem* filter = TNxPopupMenu::MenuItemByName(u"Filter", menu->Items());
    AddItem(filter, u"FilterActive", u"Aktívne");
    AddItem(filter, u"FilterAll", u"Všetky");
    return menu;
  }

  TForm fForm{nullptr};
  TNxPopupMenu* fMenu = nullptr;
  TWinControl* fTarget = nullptr;
};

TEST_F(NxPopupMenuTest, MergesAndUnmergesMostRecentFirst) {
  // An unmerge before any merge makes the merger and does nothing else.
  EXPECT_EQ(fMenu->MenuMerger(), nullptr);
  fMenu->UnMerge();
  ASSERT_NE(fMenu->MenuMerger(), nullptr);
  EXPECT_EQ(Captions(fMenu->Items()), "Kopírovať,Vložiť");

  TComponent frame;
  TMenu* first = FrameMenu(&frame);
  auto* second = new TMenu(&frame);
  AddItem(second->Items(), u"Refresh", u"Obnoviť");
  fMenu->Merge(first);
  fMenu->Merge(second);
  EXPECT_EQ(Captions(fMenu->Items()), "Kopírovať,Vložiť,Filter,Detail,Stĺpce,Obnoviť");
  TNxPopupMenu::MenuItemByName(u"detail", fMenu->Items())->SetChecked(false);
  fMenu->UnMerge();
  EXPECT_EQ(Captions(fMenu->Items()), "Kopírovať,Vložiť,Filter,Detail,Stĺpce");
  fMenu->UnMerge();
  EXPECT_EQ(Captions(fMenu->Items()), "Kopírovať,Vložiť");
  EXPECT_FALSE(TNxPopupMenu::MenuItemByName(u"Detail", first->Items())->Checked());
  EXPECT_EQ(TNxPopupMenu::MenuItemByName(u"Columns", first->Items())->Caption(), u">Stĺpce");
  EXPECT_NO_THROW(fMenu->UnMergeAll());
}

namespace {
std::vector<std::string>* gNxPopupMenuReports = nullptr;
bool NxPopupMenuTestReporter(const String& ALine) {
  if (gNxPopupMenuReports) gNxPopupMenuReports->push_back(StringToUtf8(ALine));
  return true;
}

}  // namespace

TEST_F(NxPopupMenuTest, FreedWhileMergedReportsAndGivesTheStateBack) {
  std::vector<std::string> reports;
  gNxPopupMenuReports = &reports;
  const auto previous = SetUnraisedFailureReporter(&NxPopupMenuTestReporter);
  TComponent frame;
  TMenu* source = FrameMenu(&frame);
  fMenu->Merge(source);
  TNxPopupMenu::MenuItemByName(u"Filter", fMenu->Items())->SetChecked(true);
  EXPECT_THROW(fMenu->UnMergeAll(), Exception);
  EXPECT_NO_THROW(delete fMenu);
  fMenu = nullptr;
  SetUnraisedFailureReporter(previous);
  gNxPopupMenuReports = nullptr;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("nekonzistenci"), std::string::npos);
  EXPECT_TRUE(TNxPopupMenu::MenuItemByName(u"Filter", source->Items())->Checked());
}

TEST_F(NxPopupMenuTest, PictureOfTheMergedMenu) {
  TComponent frame;
  fMenu->Merge(FrameMenu(&frame));
  TSurface picture;
  Play({[&](TMenuSession& s) {
    TUserInput::PressKey(VK_DOWN);
    picture = RenderToSurface(*s.Root());
  }});
  // A menu with a default item, measured and closed before it was drawn, leaves the shared
  // menu font bold; this menu still starts from the plain font.
  nx_widgets::ScreenMenuFont().Style |= nx_graphics::fsBold;
  RightClick();
  EXPECT_TRUE(MatchesGolden(picture, "nx_popup_menu_merged"));
  fMenu->UnMerge();
}

TEST_F(NxPopupMenuTest, MultiActionItemsRunFromTheShownMenu) {
  auto* action = new TNxMultiAction(&fForm);
  action->SetCaption(u"Tlač");
  action->SetSubItemsDelimiter(u"|");
  for (const char16_t* text : {u"Export|CSV", u"Export|XML", u"Print"}) action->Items()->Add(text);
  std::vector<int> executed;
  action->OnExecuteItem = [&](TObject*, int AIndex) { executed.push_back(AIndex); };
  fMenu->Items()->Add(action->CreateMenuItem());
  // Down to "Tlač" (third), into it, into "Export", down to "XML", Enter.
  Play({[&](TMenuSession&) {
          for (Word key : {VK_DOWN, VK_DOWN, VK_DOWN}) TUserInput::PressKey(key);
        },
        [&](TMenuSession&) { TUserInput::PressKey(VK_RIGHT); },
        [&](TMenuSession&) { TUserInput::PressKey(VK_RIGHT); },
        [&](TMenuSession&) {
          TUserInput::PressKey(VK_DOWN);
          TUserInput::PressKey(VK_RETURN);
        }});
  RightClick();
  fApp.ProcessMessages();
  EXPECT_EQ(executed, std::vector<int>{1});
}

// The lookup by name: case ignored, depth first (a nested item before a later sibling),
// nil when nothing matches or there is nothing to look in.
TEST_F(NxPopupMenuTest, MenuItemByNameGoesDepthFirstIgnoringCase) {
  TMenuItem* edit = AddItem(fMenu->Items(), u"Edit", u"Upraviť");
  TMenuItem* nested = AddItem(edit, u"Target", u"Vnorená");
  AddItem(fMenu->Items(), u"TARGET", u"Neskoršia");
  EXPECT_EQ(TNxPopupMenu::MenuItemByName(u"target", fMenu->Items()), nested);
  EXPECT_EQ(TNxPopupMenu::MenuItemByName(u"PASTE", fMenu->Items())->Caption(), u"Vložiť");
  EXPECT_EQ(TNxPopupMenu::MenuItemByName(u"Missing", fMenu->Items()), nullptr);
  EXPECT_EQ(TNxPopupMenu::MenuItemByName(u"", fMenu->Items()), nullptr);
  EXPECT_EQ(TNxPopupMenu::MenuItemByName(u"Copy", nullptr), nullptr);
}

// Merging nothing, or into a menu without an owner for the new items, is a clear error
// that leaves the menu as it was.
TEST_F(NxPopupMenuTest, AMergeWithoutSourceOrOwnerIsRefused) {
  EXPECT_THROW(fMenu->Merge(nullptr), Exception);
  EXPECT_EQ(Captions(fMenu->Items()), "Kopírovať,Vložiť");
  EXPECT_NO_THROW(fMenu->UnMergeAll());
  TComponent frame;
  TNxPopupMenu ownerless(nullptr);
  AddItem(ownerless.Items(), u"Copy", u"Kopírovať");
  EXPECT_THROW(ownerless.Merge(FrameMenu(&frame)), Exception);
  EXPECT_EQ(Captions(ownerless.Items()), "Kopírovať");
  EXPECT_NO_THROW(ownerless.UnMergeAll());
}

// A hosted menu freed while merged: the unmerge still takes its items away.
TEST_F(NxPopupMenuTest, TheSourceFreedBeforeTheUnmerge) {
  auto frame = std::make_unique<TComponent>();
  fMenu->Merge(FrameMenu(frame.get()));
  EXPECT_EQ(Captions(fMenu->Items()), "Kopírovať,Vložiť,Filter,Detail,Stĺpce");
  frame.reset();
  fMenu->UnMerge();
  EXPECT_EQ(Captions(fMenu->Items()), "Kopírovať,Vložiť");
  EXPECT_NO_THROW(fMenu->UnMergeAll());
}

// An item a merge added, chosen by the user from the menu the right click opened, runs
// what the hosted item runs; after the unmerge the menu is the host's own again.
TEST_F(NxPopupMenuTest, AMergedItemChosenFromTheOpenedMenu) {
  TComponent frame;
  TMenu* source = FrameMenu(&frame);
  int filtered = 0;
  TNxPopupMenu::MenuItemByName(u"Filter", source->Items())->OnClick = [&](TObject*) { ++filtered; };
  fMenu->Merge(source);
  Play({[&](TMenuSession&) {
    for (Word key : {VK_DOWN, VK_DOWN, VK_DOWN}) TUserInput::PressKey(key);
    TUserInput::PressKey(VK_RETURN);
  }});
  RightClick();
  fApp.ProcessMessages();
  EXPECT_EQ(filtered, 1);
  fMenu->UnMerge();
  EXPECT_EQ(Captions(fMenu->Items()), "Kopírovať,Vložiť");
}

// Merged: the host's items (one taken over by the hosted item of its name), the hosted ones,
// the marked one last without its mark; the hosted sub-menu opens with its items. After the
// unmerge the same right click shows the host's own menu again, its caption back.
TEST_F(NxPopupMenuTest, ARightClickShowsTheMergedMenuAndAfterTheUnmergeTheOwn) {
  TComponent frame;
  fMenu->Merge(FrameMenuWithSubMenu(&frame));
  std::string root, sub;
  int rootHeight = 0;
  Play({[&](TMenuSession& s) {
          root = Shown(s.Root());
          rootHeight = RenderToSurface(*s.Root()).Height();
          for (Word key : {VK_DOWN, VK_DOWN, VK_DOWN}) TUserInput::PressKey(key);
        },
        [&](TMenuSession&) { TUserInput::PressKey(VK_RIGHT); },
        [&](TMenuSession& s) {
          ASSERT_NE(s.Root()->SubMenu(), nullptr);
          sub = Shown(s.Root()->SubMenu());
          TUserInput::PressKey(VK_ESCAPE);
          TUserInput::PressKey(VK_ESCAPE);
        }});
  RightClick();
  EXPECT_EQ(root, "Kopírovať bunku,Vložiť,Filter,Detail,Stĺpce");
  EXPECT_EQ(sub, "Aktívne,Všetky");
  EXPECT_FALSE(fMenu->MenuActive());

  fMenu->UnMerge();
  std::string own;
  int ownHeight = 0;
  Play({[&](TMenuSession& s) {
    own = Shown(s.Root());
    ownHeight = RenderToSurface(*s.Root()).Height();
    TUserInput::PressKey(VK_ESCAPE);
  }});
  RightClick();
  EXPECT_EQ(own, "Kopírovať,Vložiť");
  EXPECT_LT(ownHeight, rootHeight);
}

// A right click opens the menu of the control under the mouse; a control without one opens
// its parent's; an edit with the menu opens it instead of its own.
TEST_F(NxPopupMenuTest, WhichMenuARightClickOpens) {
  auto* child = new TWinControl(&fForm);
  child->SetParent(fTarget);
  child->SetBounds(60, 5, 50, 40);
  auto* other = new TWinControl(&fForm);
  other->SetParent(&fForm);
  other->SetBounds(200, 10, 120, 60);
  auto* otherMenu = new TNxPopupMenu(&fForm);
  AddItem(otherMenu->Items(), u"Refresh", u"Obnoviť");
  other->SetPopupMenu(otherMenu);
  auto* edit = new nx_nvcl::TNCLEdit(&fForm);
  edit->SetParent(&fForm);
  edit->SetBounds(10, 100, 150, 21);
  edit->SetPopupMenu(otherMenu);

  std::vector<std::string> opened;
  fMenu->OnPopup = [&](TObject*) { opened.push_back("host"); };
  otherMenu->OnPopup = [&](TObject*) { opened.push_back("other"); };
  auto shown = std::make_shared<std::string>();
  auto closeAndNote = [shown](TMenuSession& s) {
    *shown = Shown(s.Root());
    TUserInput::PressKey(VK_ESCAPE);
  };
  struct Case {
    const char* Name;
    TControl* Control;
    const char* Menu;
    const char* Shown;
  };
  for (const Case& c : {Case{"control", fTarget, "host", "Kopírovať,Vložiť"},
                        Case{"child without a menu", child, "host", "Kopírovať,Vložiť"},
                        Case{"control with its own", other, "other", "Obnoviť"},
                        Case{"edit", edit, "other", "Obnoviť"}}) {
    SCOPED_TRACE(c.Name);
    opened.clear();
    shown->clear();
    Play({closeAndNote});
    RightClickOn(*c.Control);
    EXPECT_EQ(opened, std::vector<std::string>{c.Menu});
    EXPECT_EQ(*shown, c.Shown);
  }
}

// The form that owns the menu and the items the merge made freed while merged: the
// inconsistency is reported once and nothing freed is touched.
TEST_F(NxPopupMenuTest, TheOwningFormFreedWhileMerged) {
  std::vector<std::string> reports;
  gNxPopupMenuReports = &reports;
  const auto previous = SetUnraisedFailureReporter(&NxPopupMenuTestReporter);
  auto* form = new TForm(nullptr);
  auto* menu = new TNxPopupMenu(form);
  AddItem(menu->Items(), u"Copy", u"Kopírovať");
  TComponent frame;
  TMenu* source = FrameMenuWithSubMenu(&frame);
  menu->Merge(source);
  delete form;
  SetUnraisedFailureReporter(previous);
  gNxPopupMenuReports = nullptr;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("nekonzistenci"), std::string::npos);
  EXPECT_EQ(TNxPopupMenu::MenuItemByName(u"Columns", source->Items())->Caption(), u">Stĺpce");
}

// The item the user chose frees the menu (its form closes): the click runs once and nothing
// freed is touched afterwards.
TEST_F(NxPopupMenuTest, TheChosenItemFreesTheMenu) {
  int clicks = 0;
  fMenu->Items()->Items(1)->OnClick = [&](TObject*) {
    ++clicks;
    fTarget->SetPopupMenu(nullptr);
    delete fMenu;
    fMenu = nullptr;
  };
  Play({[&](TMenuSession&) {
    TUserInput::PressKey(VK_DOWN);
    TUserInput::PressKey(VK_DOWN);
    TUserInput::PressKey(VK_RETURN);
  }});
  RightClick();
  fApp.ProcessMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(fMenu, nullptr);
}

// The consistency check on a menu that never merged finds nothing to check and makes no
// merger.
TEST_F(NxPopupMenuTest, TheCheckWithoutAnyMergeMakesNoMerger) {
  fMenu->UnMergeAll();
  EXPECT_EQ(fMenu->MenuMerger(), nullptr);
}

}  // namespace nx_popup_menu_test
}  // namespace nvcl_test

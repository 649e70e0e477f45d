// The application's pop-up menu under the user's hands: what a right click shows with a
// hosted menu merged in (a named item merged into the host's, a marked item last, a hosted
// sub-menu) and after the unmerge; which menu a right click opens on a control without a menu
// of its own, on one with its own and on an edit; the owning form freed while merged; the
// menu freed by the item the user chose.
#include "nx/nvcl/menus/uNxPopupMenu.h"

#include "nx/nvcl/edits/uNCLEdit.h"
#include "platform/os/DebugOutput.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nvcl_test {
namespace nx_popup_menu_user_test {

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

using TSteps = std::deque<std::function<void(TMenuSession&)>>;

class NxPopupMenuUser : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm = new TForm(nullptr);
    fForm->SetBounds(100, 100, 400, 300);
    fForm->ShowForm();
    fMenu = new TNxPopupMenu(fForm);
    fMenu->SetName(u"HostMenu");
    AddItem(fMenu->Items(), u"Copy", u"Kopírovať");
    AddItem(fMenu->Items(), u"Paste", u"Vložiť");
    fTarget = new TWinControl(fForm);
    fTarget->SetParent(fForm);
    fTarget->SetBounds(10, 10, 120, 60);
    fTarget->SetPopupMenu(fMenu);
  }
  void TearDown() override {
    nx_widgets::SetMenuSessionHook(nullptr);
    delete fForm;
    NCLControlsTest::TearDown();
  }
  static void RightClick(TControl& AControl) {
    TUserInput::MouseDown(AControl, 20, 10, TMouseButton::mbRight);
    TUserInput::MouseUp(AControl, 20, 10, TMouseButton::mbRight);
  }
  static void Play(TSteps ASteps) {
    auto steps = std::make_shared<TSteps>(std::move(ASteps));
    nx_widgets::SetMenuSessionHook([steps](TMenuSession& ASession) {
      if (steps->empty()) return false;
      auto step = std::move(steps->front());
      steps->pop_front();
      step(ASession);
      return true;
    });
  }
  // A frame's menu: its own "Copy", ">Stĺpce" to go last, "Filter" with a sub-menu, a
  // checked "Detail".
  static TMenu* FrameMenu(TComponent* AOwner) {
    auto* menu = new TMenu(AOwner);
    AddItem(menu->Items(), u"Columns", u">Stĺpce");
    AddItem(menu->Items(), u"Copy", u"Kopírovať bunku");
    TMenuItem* filter = AddItem(menu->Items(), u"Filter", u"Filter");
    AddItem(filter, u"FilterActive", u"Aktívne");
    AddItem(filter, u"FilterAll", u"Všetky");
    AddItem(menu->Items(), u"Detail", u"Detail")->SetChecked(true);
    return menu;
  }

  TForm* fForm = nullptr;
  TNxPopupMenu* fMenu = nullptr;
  TWinControl* fTarget = nullptr;
};

// Merged: the host's items (one taken over by the hosted item of its name), the hosted ones,
// the marked one last without its mark; the hosted sub-menu opens with its items. After the
// unmerge the same right click shows the host's own menu again, its caption back.
TEST_F(NxPopupMenuUser, ARightClickShowsTheMergedMenuAndAfterTheUnmergeTheOwn) {
  TComponent frame;
  fMenu->Merge(FrameMenu(&frame));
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
  RightClick(*fTarget);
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
  RightClick(*fTarget);
  EXPECT_EQ(own, "Kopírovať,Vložiť");
  EXPECT_LT(ownHeight, rootHeight);
}

// A right click opens the menu of the control under the mouse; a control without one opens
// its parent's; an edit with the menu opens it instead of its own.
TEST_F(NxPopupMenuUser, WhichMenuARightClickOpens) {
  auto* child = new TWinControl(fForm);
  child->SetParent(fTarget);
  child->SetBounds(60, 5, 50, 40);
  auto* other = new TWinControl(fForm);
  other->SetParent(fForm);
  other->SetBounds(200, 10, 120, 60);
  auto* otherMenu = new TNxPopupMenu(fForm);
  AddItem(otherMenu->Items(), u"Refresh", u"Obnoviť");
  other->SetPopupMenu(otherMenu);
  auto* edit = new nx_nvcl::TNCLEdit(fForm);
  edit->SetParent(fForm);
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
    RightClick(*c.Control);
    EXPECT_EQ(opened, std::vector<std::string>{c.Menu});
    EXPECT_EQ(*shown, c.Shown);
  }
}

namespace {
std::vector<std::string>* gReports = nullptr;
bool Reporter(const String& ALine) {
  if (gReports) gReports->push_back(StringToUtf8(ALine));
  return true;
}
}  // namespace

// The form that owns the menu and the items the merge made freed while merged: the
// inconsistency is reported once and nothing freed is touched.
TEST_F(NxPopupMenuUser, TheOwningFormFreedWhileMerged) {
  std::vector<std::string> reports;
  gReports = &reports;
  const auto previous = SetUnraisedFailureReporter(&Reporter);
  TComponent frame;
  TMenu* source = FrameMenu(&frame);
  fMenu->Merge(source);
  Play({[&](TMenuSession&) {
    for (Word key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}) TUserInput::PressKey(key);
    TUserInput::PressKey(VK_RETURN);
  }});
  RightClick(*fTarget);
  fApp.ProcessMessages();
  delete fForm;
  fForm = nullptr;
  SetUnraisedFailureReporter(previous);
  gReports = nullptr;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("nekonzistenci"), std::string::npos);
  EXPECT_EQ(TNxPopupMenu::MenuItemByName(u"Columns", source->Items())->Caption(), u">Stĺpce");
}

// The item the user chose frees the menu (its form closes): the click runs once and nothing
// freed is touched afterwards.
TEST_F(NxPopupMenuUser, TheChosenItemFreesTheMenu) {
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
  RightClick(*fTarget);
  fApp.ProcessMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(fMenu, nullptr);
}

}  // namespace nx_popup_menu_user_test
}  // namespace nvcl_test

// The page control of the framework: ShowPage and SetPageVisible with the current page,
// the frame controllers told in the order deactivate-then-activate (and nothing but their
// disposal when the form goes), the action categories
// and the tool actions that follow the active page,
// the navigators of each page, the sheet margins, the page kept over re-creation, the
// accelerator behind a hidden tab, and the headless model taken over.
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "tests/nx/nvcl/PageControlTestSupport.h"

#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/hosting/uNxFrameController.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ncl_page_control_test {

using namespace nvcl_test;
using namespace nx_nvcl;
using nx_nvcl::TNxPageControl;
using nx_nvcl::TNxTabSheet;

// A frame controller that logs what its sheet tells it.
class TLoggingController : public TNxFrameController {
 public:
  TLoggingController(std::vector<std::string>& ALog, std::string AName) : fLog(ALog), fName(std::move(AName)) {}
  void Activate() override { fLog.push_back("activate " + fName); }
  void Deactivate() override { fLog.push_back("deactivate " + fName); }
  bool CanLeave() override { return CanLeaveAnswer; }
  void SetReadOnly(bool AReadOnly) override { fLog.push_back(fName + (AReadOnly ? " read-only" : " editable")); }
  void Dispose() override {
    fLog.push_back("dispose " + fName);
    TNxFrameController::Dispose();
  }
  bool CanLeaveAnswer = true;

 private:
  std::vector<std::string>& fLog;
  std::string fName;
};

template <class TPagesForm>
struct TNxPagesOn {
  std::vector<std::string> Log;  // outlives the form: the sheets' controllers log into it
  TPagesForm Form{nullptr};
  TNxPageControl* Pages;
  std::vector<TNxTabSheet*> Sheets;
  std::vector<TWinControl*> Edits;
  explicit TNxPagesOn(int ACount = 3) {
    Form.SetBounds(0, 0, 420, 300);
    Pages = new TNxPageControl(&Form);
    Pages->SetParent(&Form);
    Pages->SetBounds(10, 10, 320, 220);
    const char16_t* names[] = {u"Page1", u"Page2", u"Page3", u"Page4"};
    const char16_t* captions[] = {u"&Prvá", u"&Druhá", u"&Tretia", u"Š&tvrtá"};
    for (int i = 0; i < ACount; ++i) {
      auto* sheet = new TNxTabSheet(&Form);
      sheet->SetName(names[i]);
      sheet->SetText(captions[i]);
      sheet->SetPageControl(Pages);
      auto* edit = new TWinControl(&Form);
      edit->SetParent(sheet);
      edit->SetBounds(10, 10, 80, 20);
      edit->SetTabStop(true);
      Sheets.push_back(sheet);
      Edits.push_back(edit);
    }
    Form.ShowForm();
  }
  TLoggingController* AddController(int AIndex) {
    auto* c = NxCreate<TLoggingController>(Log, Narrow(Sheets[static_cast<size_t>(AIndex)]->Name()));
    Sheets[static_cast<size_t>(AIndex)]->SetFrameController(TIntfPtr<INxFrameController>(c));
    return c;
  }
};

using TNxPages = TNxPagesOn<TForm>;

class NxPageControl : public NvclTest {};

TEST_F(NxPageControl, ShowPageAndItsRefusal) {
  TNxPages p;
  int changing = 0, changes = 0;
  bool allow = true;
  p.Pages->OnChanging = [&](TObject*, bool& AAllow) { ++changing; AAllow = allow; };
  p.Pages->OnChange = [&](TObject*) { ++changes; };
  // The active page: true, no events.
  EXPECT_TRUE(p.Pages->ShowPage(p.Sheets[0]));
  EXPECT_EQ(0, changing);
  EXPECT_TRUE(p.Pages->ShowPage(p.Sheets[2]));
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ(2, p.Pages->TabIndex());
  EXPECT_EQ(1, changes);
  allow = false;
  EXPECT_FALSE(p.Pages->ShowPage(p.Sheets[1]));
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ(1, changes);
  EXPECT_ANY_THROW(p.Pages->ShowPage(nullptr));
  // The control-library entry goes the same way.
  allow = true;
  EXPECT_TRUE(p.Pages->NxSetActivePage(static_cast<TNCLTabSheet*>(p.Sheets[1])));
  EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
}

TEST_F(NxPageControl, SetPageVisibleAndTheCurrentPage) {
  TNxPages p;
  std::vector<std::string> asked;
  bool canVisible = true;
  p.Pages->OnSetPageVisible = [&](TObject*, TNxTabSheet* ASheet, bool& ACan) {
    asked.push_back(Narrow(ASheet->Name()));
    ACan = canVisible;
  };
  // Already visible: false, the handler is not asked.
  EXPECT_FALSE(p.Pages->SetPageVisible(p.Sheets[1], true));
  EXPECT_TRUE(asked.empty());
  // Refused by the handler: true, the tab stays.
  canVisible = false;
  EXPECT_TRUE(p.Pages->SetPageVisible(p.Sheets[1], false));
  EXPECT_TRUE(p.Sheets[1]->TabVisible());
  canVisible = true;
  // Hiding the active page's tab activates the previous visible page.
  p.Pages->ShowPage(p.Sheets[2]);
  EXPECT_TRUE(p.Pages->SetPageVisible(p.Sheets[2], false));
  EXPECT_FALSE(p.Sheets[2]->TabVisible());
  EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
  EXPECT_EQ((std::vector<std::string>{"Page2", "Page3"}), asked);
  EXPECT_EQ(p.Sheets[1], p.Pages->CurrentPage());
}

TEST_F(NxPageControl, CurrentPageWithoutActivePage) {
  TNxPages p(2);
  p.Pages->SetActivePage(static_cast<TNvclTabSheet*>(nullptr));
  EXPECT_EQ(nullptr, p.Pages->CurrentPage());  // no visible page
  // The only visible page with a hidden tab is the current page; ShowPage of it changes
  // nothing.
  p.Sheets[1]->SetTabVisible(false);
  p.Sheets[1]->SetVisible(true);
  EXPECT_EQ(p.Sheets[1], p.Pages->CurrentPage());
  int changing = 0;
  p.Pages->OnChanging = [&](TObject*, bool&) { ++changing; };
  EXPECT_TRUE(p.Pages->ShowPage(p.Sheets[1]));
  EXPECT_EQ(0, changing);
  EXPECT_EQ(nullptr, p.Pages->ActivePage());
  // Two such pages: none is current.
  p.Sheets[0]->SetTabVisible(false);
  p.Sheets[0]->SetVisible(true);
  EXPECT_EQ(nullptr, p.Pages->CurrentPage());
}

TEST_F(NxPageControl, FramesAreDeactivatedThenActivated) {
  TNxPages p;
  p.AddController(0);
  p.AddController(1);
  TLoggingController* third = p.AddController(2);
  struct TStep {
    std::function<void()> Act;
    std::vector<std::string> Calls;
  };
  const std::vector<TStep> steps = {
      {[&] { p.Pages->ShowPage(p.Sheets[1]); }, {"deactivate Page1", "activate Page2"}},
      {[&] { p.Pages->ShowPage(p.Sheets[1]); }, {}},
      {[&] { p.Pages->SelectNextPage(true); }, {"deactivate Page2", "activate Page3"}},
      {[&] { p.Pages->SetActivePageIndex(0); }, {"deactivate Page3", "activate Page1"}},
      {[&] { p.Pages->SetActivePageIndex(0); }, {}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    p.Log.clear();
    steps[i].Act();
    EXPECT_EQ(steps[i].Calls, p.Log) << "step " << i;
  }
  // The sheet answers CanChange by its frame; the page change itself does not ask it.
  third->CanLeaveAnswer = false;
  EXPECT_FALSE(p.Sheets[2]->FrameController()->CanChange());
  EXPECT_TRUE(p.Sheets[0]->FrameController()->CanChange());
  // A sheet disposes of its controller when it goes.
  p.Log.clear();
  delete p.Sheets[2];
  EXPECT_EQ((std::vector<std::string>{"dispose Page3"}), p.Log);
}

// When the form goes, its sheets go with it: while the pages are taken down one by one no
// frame is activated or deactivated; each is disposed of.
TEST_F(NxPageControl, FramesOfAFreedFormAreOnlyDisposedOf) {
  std::vector<std::string> log;
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 420, 300);
  auto* pages = new TNxPageControl(form);
  pages->SetParent(form);
  pages->SetBounds(10, 10, 320, 220);
  std::vector<TNxTabSheet*> sheets;
  for (const std::string& name : {"Page1", "Page2", "Page3"}) {
    auto* sheet = new TNxTabSheet(form);
    sheet->SetName(Utf8ToString(name));
    sheet->SetText(Utf8ToString(name));
    sheet->SetPageControl(pages);
    sheet->SetFrameController(TIntfPtr<INxFrameController>(NxCreate<TLoggingController>(log, name)));
    sheets.push_back(sheet);
  }
  form->ShowForm();
  pages->ShowPage(sheets[2]);
  log.clear();
  TObject::Free(form);
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"dispose Page1", "dispose Page2", "dispose Page3"}));
}

// A host that says whether the pages' frames may be edited.
class TEditableForm : public TForm, public virtual INxEditableState {
 public:
  using TForm::TForm;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    return TNxNoRefCountImplementation::QueryInterface<INxEditableState>(this, IID, Obj);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  bool GetEditable() override { return Editable; }
  bool Editable = false;
};

TEST_F(NxPageControl, ActivatedFrameTakesTheHostsEditState) {
  std::vector<std::string> log;
  TEditableForm form(nullptr);
  auto* pages = new TNxPageControl(&form);
  pages->SetParent(&form);
  pages->SetBounds(0, 0, 200, 150);
  TNxTabSheet* sheets[2];
  for (int i = 0; i < 2; ++i) {
    sheets[i] = new TNxTabSheet(&form);
    sheets[i]->SetText(i ? u"B" : u"A");
    sheets[i]->SetPageControl(pages);
    sheets[i]->SetFrameController(TIntfPtr<INxFrameController>(NxCreate<TLoggingController>(log, i ? "B" : "A")));
  }
  form.ShowForm();
  log.clear();
  pages->ShowPage(sheets[1]);
  EXPECT_EQ((std::vector<std::string>{"deactivate A", "B read-only", "activate B"}), log);
}

TEST_F(NxPageControl, CategoriesNameThePages) {
  struct TCase {
    const char16_t* Category;
    const char16_t* Page;
    bool Active;
  };
  const TCase cases[] = {
      {u"*", u"Page2", true},          {u"Page1;Page3", u"Page1", true}, {u"Page1;Page3", u"page3", true},
      {u"Page1;Page3", u"Page2", false}, {u"Page1,*", u"Page1", true},   {u"Page1,*", u"Page2", false},
      {u"", u"Page1", false},          {u"  (Page2) ", u"PAGE2", true}, {u"Page", u"Page1", false},
      {u"Page1\u00A7Page2", u"Page2", true},
      // Nothing but the separators cuts; only a lone asterisk names every page.
      {u"Page1\u00A0Page2", u"Page2", false}, {u"Page1_Page2", u"Page2", false}, {u"Page1#Page2", u"Page1", false},
      {u"**", u"Page1", false},               {u" * ", u"Page1", false},       {u"*Page2", u"Page2", true},
      {u"Page2*", u"Page1", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Active, TNxCustomPageControl::CategoryNamesPage(c.Category, c.Page))
        << Narrow(c.Category) << " on " << Narrow(c.Page);
  // Every one of the 31 separators cuts, alone and in runs.
  const String separators = u".,:;!?-+*/=%$\u00A7~|\\'\"<>(){}[] \t\r\n";
  ASSERT_EQ(separators.size(), 31u);
  for (char16_t sep : separators) {
    const String one = String(u"Page1") + sep + u"Page2";
    const String run = String(1, sep) + sep + u"Page1" + sep + sep + sep + u"Page2" + sep;
    for (const String& category : {one, run}) {
      EXPECT_TRUE(TNxCustomPageControl::CategoryNamesPage(category, u"Page2")) << Narrow(category);
      EXPECT_TRUE(TNxCustomPageControl::CategoryNamesPage(category, u"page1")) << Narrow(category);
      EXPECT_FALSE(TNxCustomPageControl::CategoryNamesPage(category, u"Page3")) << Narrow(category);
    }
  }
}

// The names of the actions the controller shows, in its order.
std::vector<String> ShownActions(const TNxActionListController& AController) {
  std::vector<String> names;
  for (TControl* c : AController.Controls()) names.push_back(c->Name());
  return names;
}

// Actions (name, category) in a list shown by a controller through a control box on the pages' form.
TNxActionListController& ActionsOnTheForm(TNxPages& APages, nx_widgets::TActionList& AList,
                                          std::initializer_list<std::pair<const char16_t*, const char16_t*>> AActions) {
  for (const auto& [name, category] : AActions) {
    auto* action = new TNCLAction(&APages.Form);
    action->SetName(name);
    action->SetCaption(name);
    action->SetCategory(category);
    action->SetActionList(&AList);
  }
  auto* box = new TNxControlBox(&APages.Form);
  box->SetParent(&APages.Form);
  box->SetBounds(340, 10, 70, 200);
  auto* controller = new TNxActionListController(&APages.Form);
  controller->SetControlBox(box);
  controller->SetActionList(&AList);
  return *controller;
}

TEST_F(NxPageControl, TheToolActionsFollowTheActivePage) {
  TNxPages p;
  nx_widgets::TActionList list{&p.Form};
  auto* controller = &ActionsOnTheForm(
      p, list, {{u"Save", u"Page1;Page3"}, {u"Help", u"*"}, {u"Find", u"page2"}, {u"None", u""}});
  EXPECT_EQ(ShownActions(*controller), (std::vector<String>{u"CSave", u"CHelp", u"CFind", u"CNone"}));

  p.Pages->ShowPage(p.Sheets[0]);
  p.Pages->SetActionListController(controller);
  EXPECT_EQ(p.Pages->ActionListController(), controller);
  EXPECT_EQ(ShownActions(*controller), (std::vector<String>{u"CSave", u"CHelp"})) << "set on Page1";
  p.Pages->ShowPage(p.Sheets[1]);
  EXPECT_EQ(ShownActions(*controller), (std::vector<String>{u"CHelp", u"CFind"})) << "on Page2";
  p.Pages->ShowPage(p.Sheets[2]);
  EXPECT_EQ(ShownActions(*controller), (std::vector<String>{u"CSave", u"CHelp"})) << "on Page3";

  // Handed back, the controller shows every action again and no longer follows the pages.
  p.Pages->SetActionListController(nullptr);
  EXPECT_EQ(ShownActions(*controller), (std::vector<String>{u"CSave", u"CHelp", u"CFind", u"CNone"}));
  p.Pages->ShowPage(p.Sheets[1]);
  EXPECT_EQ(ShownActions(*controller).size(), 4u);

  // A controller freed while set is let go of; the pages change on without it.
  p.Pages->SetActionListController(controller);
  EXPECT_EQ(ShownActions(*controller), (std::vector<String>{u"CHelp", u"CFind"}));
  delete controller;
  EXPECT_EQ(p.Pages->ActionListController(), nullptr);
  p.Pages->ShowPage(p.Sheets[0]);
  EXPECT_EQ(p.Pages->ActivePage(), p.Sheets[0]);
}

TEST_F(NxPageControl, AControllerOutlivesItsPageControl) {
  TForm form{nullptr};
  nx_widgets::TActionList list{&form};
  auto* action = new TNCLAction(&form);
  action->SetName(u"Save");
  action->SetCategory(u"Page1");
  action->SetActionList(&list);
  auto* box = new TNxControlBox(&form);
  box->SetParent(&form);
  TNxActionListController controller{nullptr};
  controller.SetControlBox(box);
  controller.SetActionList(&list);
  {
    TNxPages p;
    p.Pages->SetActionListController(&controller);
    EXPECT_EQ(ShownActions(controller), std::vector<String>{u"CSave"});
  }
  // The page control's handler went with it: a refresh asks nobody and shows the action.
  controller.RefreshActions();
  EXPECT_EQ(ShownActions(controller), std::vector<String>{u"CSave"});
}

TEST_F(NxPageControl, NavigatorsShowOnlyOnTheirPage) {
  TNxPages p;
  auto* panel = new TWinControl(&p.Form);
  panel->SetParent(p.Sheets[1]);
  auto* navigator = new TNxCustomDBNavigator(&p.Form);
  navigator->SetParent(panel);
  auto* first = new TNxCustomDBNavigator(&p.Form);
  first->SetParent(p.Sheets[0]);
  p.Pages->ShowPage(p.Sheets[2]);
  EXPECT_FALSE(navigator->Visible());
  EXPECT_FALSE(first->Visible());
  p.Pages->ShowPage(p.Sheets[1]);
  EXPECT_TRUE(navigator->Visible());
  EXPECT_FALSE(first->Visible());
}

TEST_F(NxPageControl, SheetMarginsByTabPosition) {
  const int m = CFxDPIScaling::ScaleByFontHeight(10) - CFxDPIScaling::ScaleByFontHeight(4);
  struct TCase {
    TTabPosition Position;
    TSpacing Margins;
  };
  const TCase cases[] = {
      {TTabPosition::tpTop, {m, 0, m, m}},
      {TTabPosition::tpBottom, {m, m, m, 0}},
      {TTabPosition::tpLeft, {0, m, m, m}},
      {TTabPosition::tpRight, {m, m, 0, m}},
  };
  for (const TCase& c : cases) {
    TNxPages p(2);
    p.Pages->SetTabPosition(c.Position);
    p.Pages->ShowPage(p.Sheets[1]);
    EXPECT_TRUE(p.Sheets[1]->AlignWithMargins());
    EXPECT_EQ(c.Margins, p.Sheets[1]->Margins()) << static_cast<int>(c.Position);
  }
  // The sheets of a nested page control have no margins, nor have those of a page control
  // on a modal dialog: each sheet takes its margins as it is shown.
  TNxPages outer(2);
  auto* inner = new TNxPageControl(&outer.Form);
  inner->SetParent(outer.Sheets[0]);
  inner->SetBounds(10, 10, 200, 150);
  TNxTabSheet* innerSheets[2];
  for (auto*& sheet : innerSheets) {
    sheet = new TNxTabSheet(&outer.Form);
    sheet->SetPageControl(inner);
    sheet->SetAlignWithMargins(true);
  }
  inner->ShowPage(innerSheets[1]);
  EXPECT_FALSE(innerSheets[1]->AlignWithMargins());
}

TEST_F(NxPageControl, NoMarginsOnModalDialogs) {
  TModalLookForm form(nullptr);
  auto* pages = new TNxPageControl(&form);
  pages->SetParent(&form);
  pages->SetBounds(0, 0, 200, 150);
  TNxTabSheet* sheets[2];
  for (auto*& sheet : sheets) {
    sheet = new TNxTabSheet(&form);
    sheet->SetPageControl(pages);
    sheet->SetAlignWithMargins(true);
  }
  form.ShowForm();
  pages->ShowPage(sheets[1]);
  EXPECT_FALSE(sheets[1]->AlignWithMargins());
}

TEST_F(NxPageControl, ActivePageKeptOverReCreation) {
  TNxPages p;
  p.Pages->ShowPage(p.Sheets[2]);
  p.Pages->SetTabPosition(TTabPosition::tpBottom);  // re-creates the window
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  TWinControlHelper::RecreateWndKeepState(p.Pages);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ(2, p.Pages->TabIndex());
}

// A control that wants the page control to leave Alt+letter alone.
class TAcceleratorsOffEdit : public TWinControl, public virtual INxPageAcceleratorsOff {
 public:
  using TWinControl::TWinControl;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    return TNxNoRefCountImplementation::QueryInterface<INxPageAcceleratorsOff>(this, IID, Obj);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
};

TEST_F(NxPageControl, AcceleratorBehindAHiddenTabSelectsItsPage) {
  // The framework's form hands Alt+letter to its controls.
  TNxPagesOn<TNCLForm> p(4);
  p.Sheets[1]->SetTabVisible(false);
  EXPECT_EQ(2, p.Pages->TabToPageIndex(1));
  EXPECT_EQ(3, p.Pages->TabToPageIndex(2));
  EXPECT_EQ(-1, p.Pages->TabToPageIndex(3));
  p.Edits[0]->SetFocus();
  TUserInput::PressKey(u'T', ssAlt);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ(1, p.Pages->TabIndex());
  // The hidden page's accelerator selects nothing.
  p.Edits[2]->SetFocus();
  TUserInput::PressKey(u'D', ssAlt);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  // OnChanging refuses: the page stays.
  p.Pages->OnChanging = [](TObject*, bool& AAllow) { AAllow = false; };
  TUserInput::PressKey(u'P', ssAlt);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  p.Pages->OnChanging = nullptr;
  // While the form's active control asks for it, the page control leaves the letters alone.
  auto* off = new TAcceleratorsOffEdit(&p.Form);
  off->SetParent(p.Sheets[2]);
  off->SetBounds(10, 40, 80, 20);
  off->SetTabStop(true);
  off->SetFocus();
  TUserInput::PressKey(u'P', ssAlt);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  p.Edits[2]->SetFocus();
  TUserInput::PressKey(u'P', ssAlt);
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());
}

TEST_F(NxPageControl, WheelOverTheTabsScrollsOnlyWhenTheyDoNotFit) {
  TNxPages p(4);
  TUserInput::MouseWheel(*p.Pages, 40, 10, -120);
  EXPECT_FALSE(p.Pages->TabRect(0).IsEmpty());  // the tabs fit
  p.Pages->SetWidth(120);
  TUserInput::MouseWheel(*p.Pages, 40, 150, -120);  // below the band: nothing
  EXPECT_FALSE(p.Pages->TabRect(0).IsEmpty());
  TUserInput::MouseWheel(*p.Pages, 40, 10, -120);  // forward by one tab
  EXPECT_TRUE(p.Pages->TabRect(0).IsEmpty());
  EXPECT_FALSE(p.Pages->TabRect(1).IsEmpty());
  TUserInput::MouseWheel(*p.Pages, 40, 10, 120);  // and back
  EXPECT_FALSE(p.Pages->TabRect(0).IsEmpty());
}

// The wheel band is 45 pixels (scaled) deep along the tab side, whatever the styled tab
// height, and so reaches into the page below the tabs; outside the band the row stays.
TEST_F(NxPageControl, TheWheelBandIsFortyFivePixelsAlongTheTabSide) {
  const int band = CFxDPIScaling::ScaleByFontHeight(45);
  struct TCase {
    TTabPosition Position;
    int Y;
    bool Scrolls;
  };
  const TCase cases[] = {
      {TTabPosition::tpTop, 0, true},           {TTabPosition::tpTop, band - 1, true},
      {TTabPosition::tpTop, band, false},       {TTabPosition::tpBottom, 219, true},
      {TTabPosition::tpBottom, 220 - band, true}, {TTabPosition::tpBottom, 219 - band, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.Position)) + " at " + std::to_string(c.Y));
    TNxPages p(4);
    p.Pages->SetStyledTabHeight(5);
    p.Pages->SetTabPosition(c.Position);
    p.Pages->SetWidth(120);
    // Beside the page's own control, over the page itself.
    TUserInput::MouseWheel(*p.Pages, 100, c.Y, -120);
    EXPECT_EQ(c.Scrolls, p.Pages->TabRect(0).IsEmpty());
    TUserInput::MouseWheel(*p.Pages, 100, c.Y, -120 * 1000);
    TUserInput::MouseWheel(*p.Pages, 100, c.Y, std::numeric_limits<int>::min());
    TUserInput::MouseWheel(*p.Pages, 100, c.Y, std::numeric_limits<int>::max());
  }
}

TEST_F(NxPageControl, FirstFocusGoesToTheNamedControl) {
  TNxPages p;
  auto* second = new TWinControl(&p.Form);
  second->SetParent(p.Sheets[1]);
  second->SetBounds(10, 40, 80, 20);
  second->SetTabStop(true);
  p.Pages->OnGetFirstFocus = [&](TObject*, TNxTabSheet* ASheet, TWinControl*& AControl) {
    if (ASheet == p.Sheets[1]) AControl = second;
  };
  p.Edits[0]->SetFocus();
  p.Pages->ShowPage(p.Sheets[1]);
  EXPECT_EQ(second, p.Form.ActiveControl());
  // A control that is not on the active page is not focused.
  p.Pages->OnGetFirstFocus = [&](TObject*, TNxTabSheet*, TWinControl*& AControl) { AControl = p.Edits[0]; };
  p.Pages->ShowPage(p.Sheets[2]);
  EXPECT_NE(p.Edits[0], p.Form.ActiveControl());
}

// The middle of a tab, in the page control's client coordinates.
TPoint TabCentre(TNxPageControl& APages, int ATab) {
  const TRect r = APages.TabRect(ATab);
  return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

TEST_F(NxPageControl, AClickOnATabChangesThePage) {
  TNxPages p;
  p.AddController(0);
  p.AddController(1);
  p.AddController(2);
  auto* navigator = new TNxCustomDBNavigator(&p.Form);
  navigator->SetParent(p.Sheets[1]);
  bool allow = true;
  p.Pages->OnChanging = [&](TObject*, bool& AAllow) {
    p.Log.push_back("changing");
    AAllow = allow;
  };
  p.Pages->OnChange = [&](TObject*) { p.Log.push_back("change"); };
  struct TStep {
    int Tab;
    bool Allow;
    int Active;
    std::vector<std::string> Calls;
  };
  const TStep steps[] = {
      {1, true, 1, {"changing", "deactivate Page1", "change", "activate Page2"}},
      {1, true, 1, {}},  // the active tab
      {2, false, 1, {"changing"}},
      {2, true, 2, {"changing", "deactivate Page2", "change", "activate Page3"}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    p.Log.clear();
    allow = steps[i].Allow;
    const TPoint at = TabCentre(*p.Pages, steps[i].Tab);
    TUserInput::Click(*p.Pages, at.X, at.Y);
    EXPECT_EQ(steps[i].Calls, p.Log) << "step " << i;
    EXPECT_EQ(p.Sheets[static_cast<size_t>(steps[i].Active)], p.Pages->ActivePage()) << "step " << i;
    EXPECT_EQ(steps[i].Active == 1, navigator->Visible()) << "step " << i;
  }
}

// A frame that will not be left does not hold the user's click on another tab (the change
// does not ask it); hiding the tab of the first, active page wraps back to the last visible
// page; an index outside the pages leaves no active page and tells the old frame once.
TEST_F(NxPageControl, TheUsersPageChangeAndIndicesOutsideThePages) {
  TNxPages p;
  p.AddController(0)->CanLeaveAnswer = false;
  p.AddController(1);
  p.AddController(2);
  const TPoint at = TabCentre(*p.Pages, 1);
  TUserInput::Click(*p.Pages, at.X, at.Y);
  EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
  EXPECT_EQ((std::vector<std::string>{"deactivate Page1", "activate Page2"}), p.Log);

  p.Pages->ShowPage(p.Sheets[0]);
  EXPECT_TRUE(p.Pages->SetPageVisible(p.Sheets[0], false));
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());

  for (int index : {3, 1000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), -2}) {
    SCOPED_TRACE(index);
    p.Pages->ShowPage(p.Sheets[1]);
    p.Log.clear();
    p.Pages->SetActivePageIndex(index);
    EXPECT_EQ(nullptr, p.Pages->ActivePage());
    EXPECT_EQ((std::vector<std::string>{"deactivate Page2"}), p.Log);
  }
}

TEST_F(NxPageControl, FirstFocusLeavesTheFocusedStripAlone) {
  TNxPages p;
  int asked = 0;
  p.Pages->OnGetFirstFocus = [&](TObject*, TNxTabSheet* ASheet, TWinControl*& AControl) {
    ++asked;
    AControl = p.Edits[static_cast<size_t>(ASheet->PageIndex())];
  };
  // The strip has the focus: the arrow key changes the page and the focus stays on it.
  p.Pages->SetFocus();
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(p.Sheets[1], p.Pages->ActivePage());
  EXPECT_TRUE(p.Pages->Focused());
  EXPECT_EQ(0, asked);
  // From an edit on the page, Ctrl+Tab goes to the next page and its first control.
  p.Edits[1]->SetFocus();
  TUserInput::PressKey(VK_TAB, ssCtrl);
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
  EXPECT_EQ(1, asked);
  EXPECT_EQ(p.Edits[2], p.Form.ActiveControl());
}

TEST_F(NxPageControl, ActionsFollowTheOnlyPageBehindAHiddenTab) {
  TNxPages p;
  nx_widgets::TActionList list{&p.Form};
  auto* controller = &ActionsOnTheForm(p, list, {{u"Save", u"Page1"}, {u"Send", u"Page2"}, {u"Help", u"*"}});
  // No active page; the second page, its tab hidden, is the only one shown.
  p.Pages->SetActivePage(static_cast<TNvclTabSheet*>(nullptr));
  p.Sheets[1]->SetTabVisible(false);
  p.Sheets[1]->SetVisible(true);
  ASSERT_EQ(nullptr, p.Pages->ActivePage());
  ASSERT_EQ(p.Sheets[1], p.Pages->CurrentPage());
  p.Pages->SetActionListController(controller);
  EXPECT_EQ(ShownActions(*controller), (std::vector<String>{u"CSend", u"CHelp"}));
  // Without a current page no page's action is active (the controller keeps those of "*").
  p.Sheets[1]->SetVisible(false);
  controller->RefreshActions();
  EXPECT_EQ(ShownActions(*controller), std::vector<String>{u"CHelp"});
}

TEST_F(NxPageControl, NestedAndUppermost) {
  TNxPages p(2);
  auto* panel = new TWinControl(&p.Form);
  panel->SetParent(p.Sheets[0]);
  panel->SetBounds(0, 0, 250, 150);
  auto* inner = new TNxPageControl(&p.Form);
  inner->SetParent(panel);
  inner->SetBounds(0, 0, 200, 120);
  auto* innerSheet = new TNxTabSheet(&p.Form);
  innerSheet->SetPageControl(inner);
  EXPECT_FALSE(p.Pages->IsNested());
  EXPECT_TRUE(inner->IsNested());
  // The active page holds a page control (in a panel): the outer one is not the uppermost.
  EXPECT_FALSE(p.Pages->Uppermost());
  EXPECT_TRUE(inner->Uppermost());
  p.Pages->ShowPage(p.Sheets[1]);
  EXPECT_TRUE(p.Pages->Uppermost());
  p.Pages->SetActivePage(static_cast<TNvclTabSheet*>(nullptr));
  EXPECT_TRUE(p.Pages->Uppermost());
}

TEST_F(NxPageControl, ModelStateIsTakenOver) {
  TNxPages p;
  ::TNxPageControl model(u"Pages");
  ::TNxTabSheet first(u"Page1", u"Prvá", model), second(u"page2", u"Druhá", model), third(u"Page3", u"Tretia", model);
  second.SetTabVisible(false);
  model.SetActivePage(&third);
  p.Pages->AssignModel(model);
  EXPECT_FALSE(p.Sheets[1]->TabVisible());
  EXPECT_TRUE(p.Sheets[0]->TabVisible());
  EXPECT_EQ(p.Sheets[2], p.Pages->ActivePage());
}

}  // namespace ncl_page_control_test

namespace ncl_page_control_test {

// The framework page control as a dialog shows it: the sheet inset by its margins, an
// edit on it, the second page's tab hidden.
TEST_F(NxPageControl, GoldenPageControl) {
  TNxPages p(4);
  p.Pages->SetBounds(10, 10, 300, 160);
  const char16_t* captions[] = {u"Účty", u"Skryté", u"Platby", u"Výpisy"};
  for (size_t i = 0; i < p.Sheets.size(); ++i) p.Sheets[i]->SetText(captions[i]);
  p.Sheets[1]->SetTabVisible(false);
  p.Pages->ShowPage(p.Sheets[2]);
  EXPECT_TRUE(MatchesGolden(RenderToSurface(*p.Pages), "nx_page_control"));
}

// Owner-drawn tabs on the left, right and bottom, the third page active.
TEST_F(NxPageControl, GoldenOwnerDrawnTabs) {
  std::vector<nx_graphics::TSurface> pictures;
  for (TTabPosition position : {TTabPosition::tpLeft, TTabPosition::tpRight, TTabPosition::tpBottom}) {
    TNxPages p(3);
    p.Pages->SetBounds(10, 10, 220, 180);
    const char16_t* captions[] = {u"Účty", u"Platby", u"Výpisy"};
    for (size_t i = 0; i < p.Sheets.size(); ++i) p.Sheets[i]->SetText(captions[i]);
    p.Pages->SetTabPosition(position);
    p.Pages->SetOwnerDrawTabs();
    p.Pages->ShowPage(p.Sheets[2]);
    pictures.push_back(RenderToSurface(*p.Pages));
  }
  nx_graphics::TSurface sheet(3 * 228, 180, nx_graphics::ColorToPixel(nx_graphics::clWhite));
  nx_graphics::TRasterCanvas c(sheet);
  for (size_t i = 0; i < pictures.size(); ++i) c.Draw(static_cast<int>(i) * 228, 0, pictures[i]);
  EXPECT_TRUE(MatchesGolden(sheet, "nx_page_control_owner_drawn"));
  TNxPages top(2);
  EXPECT_ANY_THROW(top.Pages->SetOwnerDrawTabs());
}

// A click on a tab after hidden tabs selects the page that carries it; hiding the tabs of
// the active page and the one before it lands on the first.
TEST_F(NxPageControl, TabsAfterHiddenTabsSelectTheirOwnPages) {
  TNxPages p(4);
  p.Pages->ShowPage(p.Sheets[3]);
  EXPECT_TRUE(p.Pages->SetPageVisible(p.Sheets[1], false));
  EXPECT_EQ(p.Sheets[3], p.Pages->ActivePage());
  const int expected[] = {0, 2, 3};
  for (int tab = 0; tab < 3; ++tab) {
    const TPoint at = TabCentre(*p.Pages, tab);
    TUserInput::Click(*p.Pages, at.X, at.Y);
    EXPECT_EQ(p.Sheets[static_cast<size_t>(expected[tab])], p.Pages->ActivePage()) << tab;
  }
  // Hiding two in a row: the active page's previous visible one is taken.
  p.Pages->ShowPage(p.Sheets[3]);
  EXPECT_TRUE(p.Pages->SetPageVisible(p.Sheets[2], false));
  EXPECT_TRUE(p.Pages->SetPageVisible(p.Sheets[3], false));
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());
  const TPoint at = TabCentre(*p.Pages, 0);
  TUserInput::Click(*p.Pages, at.X, at.Y);
  EXPECT_EQ(p.Sheets[0], p.Pages->ActivePage());
}

}  // namespace ncl_page_control_test

// The control extensions: focusing a control on an inactive tab sheet (the sheets above it
// activated), refused page changes and disabled forms, visibility on pages, the dotted
// tab-sheet path under a site form, the active window, deep containment and re-creation.
#include "nx/nvcl/base/uControlHelpers.h"

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "platform/classes/TypInfo.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/kernel/ActnList.h"
#include "nx/nvcl/edits/uNCLListBox.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/widgets/stylehooks/ScrollBars.h"
#include "platform/widgets/stylehooks/ScrollingStyleHook.h"
#include "tests/nx/nvcl/OwnStyleScope.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "platform/classes/ComponentStreams.h"
#include "tests/nx/nvcl/TestPageControls.h"

#include <limits>
#include <optional>
#include <mutex>

namespace nvcl_test {
namespace {

class TSiteForm : public TNxIntfControl<TForm, INxSiteFormOwner> {
 public:
  using TNxIntfControl::TNxIntfControl;
};

// A panel that shows itself when asked.
class TCollapsedPanel : public TNxIntfControl<TWinControl, INxShowableControl> {
 public:
  using TNxIntfControl::TNxIntfControl;
  using TWinControl::ShowControl;  // the window's request to show a child stays as it is
  void ShowControl() override {
    ++Shown;
    SetVisible(true);
  }
  int Shown = 0;
};

// A site form with page control C: sheets S and T; on T a page control D with sheets U
// and V; an edit on V.
class ControlHelpersTest : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fForm.SetBounds(0, 0, 300, 200);
    fFirst.SetParent(&fForm);
    fFirst.SetBounds(0, 0, 50, 20);
    fFirst.SetTabStop(true);
    fEdit.SetName(u"E");
    fEdit.SetParent(&fV);
    fEdit.SetBounds(5, 5, 50, 20);
    fEdit.SetTabStop(true);
    fForm.ShowForm();
  }
  TSiteForm fForm{nullptr};
  TWinControl fFirst{&fForm};
  TTestPageControl fC{&fForm, &fForm, u"C"};
  TTestTabSheet fS{&fForm, &fC, u"S"};
  TTestTabSheet fT{&fForm, &fC, u"T"};
  TTestPageControl fD{&fForm, &fT, u"D"};
  TTestTabSheet fU{&fForm, &fD, u"U"};
  TTestTabSheet fV{&fForm, &fD, u"V"};
  TWinControl fEdit{&fForm};
};

// A form of the test's own, 200 by 200, shown with AChild at its top left, AWidth by AHeight.
void ShowWith(TForm& AForm, TWinControl& AChild, int AWidth, int AHeight) {
  AForm.SetBounds(0, 0, 200, 200);
  AChild.SetParent(&AForm);
  AChild.SetBounds(0, 0, AWidth, AHeight);
  AForm.ShowForm();
}

TEST_F(ControlHelpersTest, FocusControlActivatesTheTabSheetChainAndFocuses) {
  ASSERT_EQ(fC.GetActivePage()->GetControl(), &fS);
  ASSERT_EQ(fD.GetActivePage()->GetControl(), &fU);
  EXPECT_FALSE(TWinControlHelper::IsOnVisiblePage(&fEdit));
  EXPECT_FALSE(TControlHelper::CanFocusInForm(&fEdit));
  TControlHelper::FocusControl(&fEdit);
  EXPECT_EQ(fC.GetActivePage()->GetControl(), &fT);
  EXPECT_EQ(fD.GetActivePage()->GetControl(), &fV);
  EXPECT_TRUE(TWinControlHelper::IsOnVisiblePage(&fEdit));
  EXPECT_EQ(fApp.FocusedControl(), &fEdit);
  EXPECT_FALSE(TWinControlHelper::IsOnVisiblePage(&fU));
}

TEST_F(ControlHelpersTest, ARefusedPageChangeOrADisabledFormChangesNoFocus) {
  fFirst.SetFocus();
  fD.RefuseChange = true;
  TControlHelper::FocusControl(&fEdit);
  EXPECT_EQ(fApp.FocusedControl(), &fFirst);
  EXPECT_EQ(fD.GetActivePage()->GetControl(), &fU);
  fD.RefuseChange = false;

  fForm.SetEnabled(false);
  EXPECT_FALSE(TControlHelper::MakeVisible(&fEdit));
  TControlHelper::FocusControl(&fEdit);
  EXPECT_NE(fApp.FocusedControl(), &fEdit);
  EXPECT_EQ(fC.Changes, 1);  // the outer sheet was reached once; with the form disabled, no sheet changed
  EXPECT_EQ(fC.GetActivePage()->GetControl(), &fT);
}

TEST_F(ControlHelpersTest, HiddenShowableControlsShowThemselves) {
  TCollapsedPanel panel(&fForm);
  panel.SetParent(&fS);
  panel.SetVisible(false);
  TWinControl inner(&fForm);
  inner.SetParent(&panel);
  inner.SetTabStop(true);
  TControlHelper::FocusControl(&inner);
  EXPECT_EQ(panel.Shown, 1);
  EXPECT_EQ(fApp.FocusedControl(), &inner);
  // A plain hidden control stays hidden: reachable parents, but no focus.
  TWinControl hidden(&fForm);
  hidden.SetParent(&fS);
  hidden.SetVisible(false);
  EXPECT_TRUE(TControlHelper::MakeVisible(&hidden));
  TControlHelper::FocusControl(&hidden);
  EXPECT_EQ(fApp.FocusedControl(), &inner);
}

TEST_F(ControlHelpersTest, TabbedParentPathUnderASiteForm) {
  EXPECT_EQ(TWinControlHelper::TabbedParentPath(&fS), u"TSiteForm.C.S");
  EXPECT_EQ(TWinControlHelper::TabbedParentPath(&fC), u"TSiteForm.C");
  EXPECT_EQ(TWinControlHelper::TabbedParentPath(&fV), u"TSiteForm.C.T.D.V");
  // Not a page control or a sheet: the parent's path unchanged.
  EXPECT_EQ(TWinControlHelper::TabbedParentPath(&fEdit), u"TSiteForm.C.T.D.V");
  // Owned by the site form itself: the form's part alone.
  EXPECT_EQ(TWinControlHelper::TabbedParentPath(&fFirst), u"TSiteForm");
  // Not under a site form: empty.
  TForm plain(nullptr);
  TTestPageControl pc(&plain, &plain, u"P");
  TTestTabSheet sheet(&plain, &pc, u"Q");
  EXPECT_EQ(TWinControlHelper::TabbedParentPath(&sheet), u"");
}

TEST_F(ControlHelpersTest, ActiveWindowContainmentAndRecreation) {
  EXPECT_TRUE(TWinControlHelper::IsInActiveWindow(&fEdit));
  TForm other(nullptr);
  TWinControl onOther(&other);
  onOther.SetParent(&other);
  EXPECT_FALSE(TWinControlHelper::IsInActiveWindow(&onOther));

  EXPECT_TRUE(TWinControlHelper::ContainsControlDeep(&fForm, &fEdit));
  EXPECT_TRUE(TWinControlHelper::ContainsControlDeep(&fC, &fS));
  EXPECT_FALSE(TWinControlHelper::ContainsControlDeep(&fForm, &fForm));
  EXPECT_FALSE(TWinControlHelper::ContainsControlDeep(&fS, &fEdit));
  EXPECT_FALSE(TWinControlHelper::ContainsControlDeep(&fForm, nullptr));

  TControlHelper::FocusControl(&fEdit);
  fEdit.SetText(u"text");
  const HWND before = fEdit.Handle();
  TWinControlHelper::RecreateWndKeepState(&fEdit);
  EXPECT_NE(fEdit.Handle(), before);
  EXPECT_EQ(fEdit.Text(), u"text");
  EXPECT_EQ(fApp.FocusedControl(), &fEdit);
  TWinControl noWindow(&fForm);
  TWinControlHelper::RecreateWndKeepState(&noWindow);
  EXPECT_FALSE(noWindow.HandleAllocated());
}

// Reach and visibility at the edges: a control behind a hidden panel, a form that is not
// shown, a control with no form at all, a graphic control deep down.
TEST_F(ControlHelpersTest, ReachAndVisibilityAtTheEdges) {
  TWinControl panel(&fForm);
  panel.SetParent(&fS);
  TWinControl onPanel(&fForm);
  onPanel.SetParent(&panel);
  onPanel.SetTabStop(true);
  EXPECT_TRUE(TWinControlHelper::IsOnVisiblePage(&onPanel));
  panel.SetVisible(false);
  EXPECT_FALSE(TWinControlHelper::IsOnVisiblePage(&onPanel));
  EXPECT_FALSE(TWinControlHelper::IsOnVisiblePage(&panel));
  panel.SetVisible(true);
  onPanel.SetVisible(false);
  EXPECT_FALSE(TWinControlHelper::IsOnVisiblePage(&onPanel));
  onPanel.SetVisible(true);
  EXPECT_TRUE(TControlHelper::CanFocusInForm(&onPanel));

  // A form that is not shown: nothing on it can take the focus there.
  TForm hidden(nullptr);
  TWinControl onHidden(&hidden);
  onHidden.SetParent(&hidden);
  onHidden.SetTabStop(true);
  EXPECT_FALSE(TControlHelper::CanFocusInForm(&onHidden));
  TControlHelper::TrySetFocus(&onHidden);
  EXPECT_NE(fApp.FocusedControl(), &onHidden);

  // No form above it at all.
  TWinControl orphan(nullptr);
  TWinControl inOrphan(nullptr);
  inOrphan.SetParent(&orphan);
  EXPECT_FALSE(TControlHelper::MakeVisible(&inOrphan));
  EXPECT_FALSE(TControlHelper::CanFocusInForm(&inOrphan));
  EXPECT_EQ(TWinControlHelper::TabbedParentPath(&inOrphan), u"");

  // A graphic control two levels down is contained; one beside is not.
  TControl graphic(&fForm);
  graphic.SetParent(&onPanel);
  EXPECT_TRUE(TWinControlHelper::ContainsControlDeep(&fForm, &graphic));
  EXPECT_TRUE(TWinControlHelper::ContainsControlDeep(&fS, &graphic));
  EXPECT_FALSE(TWinControlHelper::ContainsControlDeep(&fT, &graphic));
  EXPECT_FALSE(TWinControlHelper::ContainsControlDeep(&onPanel, &onPanel));
}

// An edit made again in place keeps what the user typed, its selection and the focus.
TEST_F(ControlHelpersTest, AnEditMadeAgainKeepsItsTextSelectionAndFocus) {
  nx_widgets::TCustomEdit edit(&fForm);
  edit.SetParent(&fS);
  edit.SetBounds(5, 30, 100, 21);
  TUserInput::Click(edit, 5, 5);
  ASSERT_TRUE(edit.Focused());
  TUserInput::TypeText(u"kôň 1");
  edit.SetSel(1, 3);
  const HWND before = edit.Handle();
  TWinControlHelper::RecreateWndKeepState(&edit);
  EXPECT_NE(edit.Handle(), before);
  EXPECT_EQ(edit.Text(), u"kôň 1");
  EXPECT_EQ(edit.SelStart(), 1);
  EXPECT_EQ(edit.SelLength(), 2);
  EXPECT_TRUE(edit.Focused());
  TUserInput::TypeText(u"x");
  EXPECT_EQ(edit.Text(), u"kx 1");
}

// No control at all: every operation answers "not there" and changes nothing.
TEST_F(ControlHelpersTest, NoControlIsNeverReachedAndNeverFails) {
  TControlHelper::FocusControl(&fFirst);
  EXPECT_FALSE(TControlHelper::MakeVisible(nullptr));
  EXPECT_FALSE(TControlHelper::CanFocusInForm(nullptr));
  TControlHelper::FocusControl(nullptr);
  TControlHelper::TrySetFocus(nullptr);
  EXPECT_FALSE(TWinControlHelper::IsOnVisiblePage(nullptr));
  EXPECT_EQ(TWinControlHelper::TabbedParentPath(nullptr), u"");
  EXPECT_FALSE(TWinControlHelper::IsInActiveWindow(nullptr));
  EXPECT_FALSE(TWinControlHelper::ContainsControlDeep(nullptr, &fEdit));
  TWinControlHelper::RecreateWndKeepState(nullptr);
  EXPECT_EQ(fApp.FocusedControl(), &fFirst);
}

// A form that serves an application context of its own.
class TContextForm : public TNxIntfControl<TForm, INxAppContext> {
 public:
  using TNxIntfControl::TNxIntfControl;
  TIntfPtr<INxApplicationContext> GetAppContext() override { return Context; }
  TIntfPtr<INxApplicationContext> Context = IntfCast<INxApplicationContextInternals>(RootAppContext())->NewChildContext();
};

TEST_F(ControlHelpersTest, FindInterfaceLooksInTheOwnerThenTheParent) {
  // fEdit is owned by the site form and lies on sheet V: the form's interface is found
  // through the owner, the sheet's through the parent chain.
  EXPECT_EQ(TControlHelper::FindInterface<INxSiteFormOwner>(&fEdit), TIntfPtr<INxSiteFormOwner>(&fForm));
  EXPECT_EQ(TControlHelper::FindInterface<INCLTabSheet>(&fEdit), TIntfPtr<INCLTabSheet>(&fV));
  EXPECT_EQ(TControlHelper::FindInterface<INCLTabSheet>(&fV), TIntfPtr<INCLTabSheet>(&fV));
  // A control owned by nothing and lying on no parent has none.
  TWinControl loose(nullptr);
  EXPECT_EQ(TControlHelper::FindInterface<INCLTabSheet>(&loose), nullptr);
  EXPECT_EQ(TControlHelper::FindInterface<INCLTabSheet>(nullptr), nullptr);
  // Owned by a plain form but lying on the sheet: found through the parent.
  TForm plain(nullptr);
  TWinControl onSheet(&plain);
  onSheet.SetParent(&fU);
  EXPECT_EQ(TControlHelper::FindInterface<INCLPageControl>(&onSheet), TIntfPtr<INCLPageControl>(&fD));
  EXPECT_EQ(TControlHelper::FindInterface<INxSiteFormOwner>(&onSheet), TIntfPtr<INxSiteFormOwner>(&fForm));
}

TEST_F(ControlHelpersTest, SmallControlAndFormServices) {
  fEdit.SetText(u"Suma");
  EXPECT_EQ(TControlHelper::GetText(&fEdit), u"Suma");
  fEdit.SetColor(nx_graphics::clWindow);
  EXPECT_EQ(TControlHelper::GetColor(&fEdit), nx_graphics::clWindow);
  EXPECT_EQ(TControlHelper::GetFont(&fEdit), fEdit.Font());
  // The handler set runs when the user clicks the control (one on the form itself: the
  // edit lies on a page that is not shown).
  int clicks = 0;
  fFirst.SetBounds(5, 150, 40, 20);
  TControlHelper::SetOnClick(&fFirst, [&](TObject*) { ++clicks; });
  TUserInput::Click(fFirst, 10, 10);
  EXPECT_EQ(clicks, 1);

  TForm first(nullptr), second(nullptr), elsewhere(nullptr);
  first.SetPopupParent(&fForm);
  second.SetPopupParent(&fForm);
  elsewhere.SetPopupParent(&first);
  EXPECT_EQ(TFormHelper::GetPopupChildren(&fForm), (std::vector<TCustomForm*>{&first, &second}));
  EXPECT_EQ(TFormHelper::GetPopupChildren(&second), std::vector<TCustomForm*>{});
}

TEST_F(ControlHelpersTest, AppContextOfTheOwnerElseTheRoot) {
  TContextForm form(nullptr);
  TWinControl owned(&form);
  EXPECT_EQ(TComponentHelper::GetAppContext(&owned), form.Context);
  EXPECT_EQ(TComponentHelper::GetAppContext(&fEdit), RootAppContext());
  EXPECT_EQ(TComponentHelper::GetAppContext(&form), RootAppContext());
}

// A form whose published Probe notes, as it is read, whether its controls' owner loads.
class TProbeForm : public TForm {
 public:
  using TForm::TForm;
  TWinControl* Edit = new TWinControl(this);
  TWinControl* Inner = new TWinControl(Edit);
  bool EditSaw = false;
  bool InnerSaw = true;
};

TEST_F(ControlHelpersTest, OwnerLoadingWhileTheFormIsRead) {
  static std::once_flag once;
  std::call_once(once, [] {
    NxPublishClass<TProbeForm>(u"TProbeForm").Bool(u"Probe", [](TProbeForm& f) { return f.EditSaw; },
                                                   [](TProbeForm& f, bool) {
                                                     f.EditSaw = TControlHelper::IsOwnerLoading(f.Edit);
                                                     f.InnerSaw = TControlHelper::IsOwnerLoading(f.Inner);
                                                   });
  });
  TProbeForm form(nullptr);
  TMemoryStream binary;
  ObjectTextToBinary(u"object Probe: TProbeForm\r\n  Probe = True\r\nend\r\n", binary);
  binary.SetPosition(0);
  EXPECT_FALSE(TControlHelper::IsOwnerLoading(form.Edit));
  TComponentReader(binary).ReadRootComponent(form);
  EXPECT_TRUE(form.EditSaw);
  EXPECT_FALSE(form.InnerSaw);  // its owner, the edit, is not read
  EXPECT_FALSE(TControlHelper::IsOwnerLoading(form.Edit));
  EXPECT_FALSE(TControlHelper::IsOwnerLoading(&form));
  // A broken stream leaves no loading state behind.
  TMemoryStream broken;
  broken.WriteBuffer("TPF0", 4);
  broken.SetPosition(0);
  EXPECT_THROW(TComponentReader(broken).ReadRootComponent(form), Exception);
  EXPECT_FALSE(TControlHelper::IsOwnerLoading(form.Edit));

  TComponentHelper::SetDesigning(&form, true, false);
  EXPECT_EQ(form.ComponentState(), unsigned(csDesigning));
  EXPECT_EQ(form.Edit->ComponentState(), 0u);
  TComponentHelper::SetDesigning(&form, true);
  EXPECT_EQ(form.Inner->ComponentState(), unsigned(csDesigning));
  TComponentHelper::SetDesigning(&form, false);
  EXPECT_EQ(form.Inner->ComponentState(), 0u);
  EXPECT_EQ(form.ComponentState(), 0u);
}

// An action that publishes Enabled, as the framework's actions do.
class TPublishedAction : public nx_widgets::TCustomAction {
 public:
  using TCustomAction::TCustomAction;
};

void RegisterPublishedAction() {
  static std::once_flag once;
  std::call_once(once, [] {
    nx_widgets::RegisterActionClasses();
    NxPublishClass<TPublishedAction, nx_widgets::TCustomAction>(u"TTestPublishedAction")
        .Bool(u"Enabled", [](TPublishedAction& a) { return a.Enabled(); },
              [](TPublishedAction& a, bool v) { a.SetEnabled(v); });
  });
}

TEST_F(ControlHelpersTest, CaptionLinkedToTheActionIsNotStored) {
  TForm form(nullptr);
  TWinControl control(&form);
  control.SetParent(&form);
  control.SetText(u"Vlastný");
  EXPECT_TRUE(TControlHelper::IsCaptionStored(&control));  // no action link
  EXPECT_FALSE(TControlActionLinkHelper::IsCaptionLinked(nullptr));

  nx_widgets::TCustomAction action(&form);
  action.SetCaption(u"Tlačiť");
  control.SetAction(&action);
  EXPECT_TRUE(TControlActionLinkHelper::IsCaptionLinked(control.ActionLink()));
  EXPECT_FALSE(TControlHelper::IsCaptionStored(&control));
  // A caption of the control's own is stored again.
  control.SetText(u"Tlač dokladu");
  EXPECT_FALSE(TControlActionLinkHelper::IsCaptionLinked(control.ActionLink()));
  EXPECT_TRUE(TControlHelper::IsCaptionStored(&control));

  // An action that is no TCustomAction supplies no caption.
  nx_widgets::TBasicAction basic(&form);
  TWinControl other(&form);
  other.SetAction(&basic);
  EXPECT_FALSE(TControlActionLinkHelper::IsCaptionLinked(other.ActionLink()));
  EXPECT_TRUE(TControlHelper::IsCaptionStored(&other));
  control.SetAction(nullptr);
  other.SetAction(nullptr);
}

TEST_F(ControlHelpersTest, EnabledFromActionOnlyThroughThePublishedEnabled) {
  RegisterPublishedAction();
  TForm form(nullptr);
  TWinControl control(&form);
  TPublishedAction published(&form);
  nx_widgets::TCustomAction plain(&form);  // Enabled is public only
  nx_widgets::TBasicAction basic(&form);

  published.SetEnabled(false);
  plain.SetEnabled(false);
  TControlHelper::EnabledFromAction(&control, &plain, false);
  EXPECT_TRUE(control.Enabled());
  TControlHelper::EnabledFromAction(&control, &basic, false);
  TControlHelper::EnabledFromAction(&control, nullptr, false);
  TControlHelper::EnabledFromAction(nullptr, &published, false);
  EXPECT_TRUE(control.Enabled());

  // With AOnlyWhenEnabled an action disables an enabled control but never enables a
  // disabled one; without it the control follows the action both ways.
  TControlHelper::EnabledFromAction(&control, &published, true);
  EXPECT_FALSE(control.Enabled());
  published.SetEnabled(true);
  TControlHelper::EnabledFromAction(&control, &published, true);
  EXPECT_FALSE(control.Enabled());
  TControlHelper::EnabledFromAction(&control, &published, false);
  EXPECT_TRUE(control.Enabled());
}

TEST_F(ControlHelpersTest, DragModeAndButtonWordWrap) {
  TForm form(nullptr);
  TWinControl control(&form);
  EXPECT_EQ(TWinControlHelper::GetDragMode(&control), nx_widgets::TDragMode::dmManual);
  control.SetDragMode(nx_widgets::TDragMode::dmAutomatic);
  EXPECT_EQ(TWinControlHelper::GetDragMode(&control), nx_widgets::TDragMode::dmAutomatic);

  nx_nvcl::TNCLButton button(&form);
  EXPECT_FALSE(TButtonControlHelper::GetWordWrap(&button));
  button.SetWordWrap(true);
  EXPECT_TRUE(TButtonControlHelper::GetWordWrap(&button));
}

// The tab-order step: forward and back, round the ends, tab stops checked or not, from no
// control or from one of another form; a form with nothing to focus stays as it is.
TEST_F(ControlHelpersTest, SelectNextStepsThroughTheTabOrder) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  TWinControl a(&form), b(&form), c(&form);
  int left = 0;
  for (TWinControl* w : {&a, &b, &c}) {
    w->SetParent(&form);
    w->SetBounds(left += 10, 5, 10, 10);
    w->SetTabStop(w != &b);
  }
  form.ShowForm();
  struct TCase {
    TWinControl* From;
    bool Forward, CheckTabStop;
    TWinControl* To;
  } cases[] = {
      {&a, true, true, &c},        {&a, true, false, &b},       {&a, false, true, &c},
      {&c, true, true, &a},        {&c, false, false, &b},      {nullptr, true, true, &a},
      {nullptr, false, true, &c},  {&fEdit, true, true, &a},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(testing::Message() << (t.From == &a ? "a" : t.From == &c ? "c" : t.From ? "other" : "nil") << " "
                                    << t.Forward << t.CheckTabStop);
    (t.From == &c ? a : c).SetFocus();
    TWinControlHelper::SelectNext(&form, t.From, t.Forward, t.CheckTabStop);
    EXPECT_EQ(fApp.FocusedControl(), t.To);
  }
  // The only other tab stop disabled: nothing to go to, the focus stays.
  c.SetEnabled(false);
  a.SetFocus();
  TWinControlHelper::SelectNext(&form, &a, true, true);
  EXPECT_EQ(fApp.FocusedControl(), &a);
  TForm empty(nullptr);
  empty.SetBounds(0, 0, 50, 50);
  empty.ShowForm();
  TWinControlHelper::SelectNext(&empty, nullptr, true, true);
  TWinControlHelper::SelectNext(&empty, &a, false, false);
}

// Scroll information at the ends of the integer range is kept inside its range and the bar
// is laid out and painted without overflowing.
TEST_F(ControlHelpersTest, ScrollInfoAtTheEndsOfTheIntegerRange) {
  constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  TForm form(nullptr);
  nx_widgets::TScrollingWinControl bars(&form);
  ShowWith(form, bars, 150, 150);
  bars.SetScrollBarsShown(true, true);
  struct TCase {
    int Min, Max, Page, Pos;
    nx_widgets::TScrollInfo Kept;
  } cases[] = {
      {10, 5, -3, 99, {10, 10, 0, 10, 10}},
      {0, 100, 10, 95, {0, 100, 10, 91, 91}},
      {lo, hi, hi, hi, {lo, hi, hi, 1, 1}},
      {lo, hi, 0, hi, {lo, hi, 0, hi, hi}},
      {lo, hi, 1, lo, {lo, hi, 1, lo, lo}},
      {lo, 0, hi, hi, {lo, 0, hi, 1 - hi, 1 - hi}},
      {hi, hi, 5, lo, {hi, hi, 1, hi, hi}},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(testing::Message() << t.Min << " " << t.Max << " " << t.Page << " " << t.Pos);
    for (int bar : {nx_widgets::SB_HORZ, nx_widgets::SB_VERT}) {
      bars.SetScrollInfo(bar, t.Min, t.Max, t.Page, t.Pos, true);
      EXPECT_EQ(bars.ScrollInfo(bar), t.Kept);
      const nx_widgets::TScrollBarParts parts = bars.ScrollBarParts(bar);
      if (!parts.Thumb.IsEmpty()) {
        EXPECT_TRUE(parts.Track.Contains(parts.Thumb.Left, parts.Thumb.Top));
        EXPECT_LE(parts.Thumb.Right, parts.Track.Right);
        EXPECT_LE(parts.Thumb.Bottom, parts.Track.Bottom);
      }
    }
    nx_widgets::RenderToSurface(form);
  }
}

// Under the own look a list that scrolls by the keyboard shows its styled bar at the new
// place at once: the frame the window paints then is the one a window made anew paints.
TEST_F(ControlHelpersTest, AStyledScrollBarShowsTheNewPlaceAtOnce) {
  TOwnStyleScope own;
  TForm form(nullptr);
  auto* list = new nx_nvcl::TNCLListBox(&form);
  for (int i = 0; i < 100; ++i) list->AddItem(IntToStr(i));
  ShowWith(form, *list, 150, 150);
  list->SetFocus();
  Application().ProcessMessages();
  auto* hook = dynamic_cast<nx_widgets::TScrollingStyleHook*>(nx_styles::TStyleEngine::HookOf(list));
  ASSERT_NE(hook, nullptr);
  const TRect bar = hook->VertScrollRect();
  ASSERT_FALSE(bar.IsEmpty());
  const nx_graphics::TSurface atTop = nx_widgets::RenderToSurface(*list).Part(bar);
  TUserInput::PressKey(VK_END);
  Application().ProcessMessages();
  ASSERT_GT(list->TopIndex(), 0);
  const nx_graphics::TSurface shown = nx_widgets::RenderToSurface(*list).Part(bar);
  list->RecreateWnd();
  Application().ProcessMessages();
  const nx_graphics::TSurface fresh = nx_widgets::RenderToSurface(*list).Part(bar);
  EXPECT_FALSE(shown == atTop);
  EXPECT_TRUE(shown == fresh);
}

// A window whose destruction can fail once, or can ask for its own re-creation while it is
// being made again.
class TTroubledWindow : public TWinControl {
 public:
  using TWinControl::TWinControl;
  bool FailOnce = false;
  bool AskAgainOnce = false;
  int Destroyed = 0;

 protected:
  void DestroyWnd() override {
    if (FailOnce) {
      FailOnce = false;
      throw Exception(u"the window could not be destroyed");
    }
    if (AskAgainOnce) {
      AskAgainOnce = false;
      TWinControlHelper::RecreateWndKeepState(this);
    }
    ++Destroyed;
    TWinControl::DestroyWnd();
  }
};

// Re-creation in place: a failure on the way leaves the control able to be made again, and a
// control that is being made again already is not made again inside that.
TEST_F(ControlHelpersTest, RecreationAfterAFailureAndWhileRecreating) {
  TTroubledWindow w(&fForm);
  w.SetParent(&fS);
  w.SetBounds(5, 60, 50, 20);
  w.HandleNeeded();
  HWND before = w.Handle();
  w.FailOnce = true;
  EXPECT_THROW(TWinControlHelper::RecreateWndKeepState(&w), Exception);
  EXPECT_FALSE(w.Recreating());
  before = w.Handle();
  ASSERT_NE(before, HWND(0));
  TWinControlHelper::RecreateWndKeepState(&w);
  EXPECT_NE(w.Handle(), before);
  EXPECT_EQ(w.Destroyed, 1);

  for (bool throughTheHelper : {true, false}) {
    SCOPED_TRACE(throughTheHelper);
    w.Destroyed = 0;
    w.AskAgainOnce = true;
    before = w.Handle();
    if (throughTheHelper)
      TWinControlHelper::RecreateWndKeepState(&w);
    else
      w.RecreateWnd();
    EXPECT_EQ(w.Destroyed, 1);
    EXPECT_TRUE(w.HandleAllocated());
    EXPECT_NE(w.Handle(), before);
    EXPECT_FALSE(w.Recreating());
  }
}

// The active-window question makes the windows it needs; a sheet whose page control has no
// active page is not on a visible page.
TEST_F(ControlHelpersTest, ActiveWindowMakesMissingWindowsAndAPageControlWithoutActivePage) {
  TWinControl late(&fForm);
  late.SetParent(&fFirst);
  late.SetBounds(0, 0, 5, 5);
  late.DestroyHandle();
  fFirst.DestroyHandle();
  ASSERT_FALSE(late.HandleAllocated());
  EXPECT_TRUE(TWinControlHelper::IsInActiveWindow(&late));
  EXPECT_TRUE(late.HandleAllocated());
  EXPECT_TRUE(fFirst.HandleAllocated());

  TTestPageControl pc(&fForm, &fS, u"P");
  TTestTabSheet sheet(&fForm, &pc, u"Q");
  ASSERT_TRUE(TWinControlHelper::IsOnVisiblePage(&sheet));
  pc.SetActivePage(nullptr);
  sheet.SetVisible(true);
  EXPECT_FALSE(TWinControlHelper::IsOnVisiblePage(&sheet));
}

// A scrolling window that counts how often its frame is painted.
class TFramePaintCounter : public nx_widgets::TScrollingWinControl {
 public:
  using TScrollingWinControl::TScrollingWinControl;
  int FramePaints = 0;

 protected:
  void PaintNonClient(TCanvas& ACanvas) override {
    ++FramePaints;
    TScrollingWinControl::PaintNonClient(ACanvas);
  }
};

// The scroll bar named by the window: shown when the bar is to be drawn and hidden otherwise,
// its information kept within its range and the position answered; under a custom style the
// frame is painted again even when nothing in it changed. Windows without scroll bars and
// other bars are left alone.
TEST_F(ControlHelpersTest, SetScrollInfoShowsOrHidesTheBarAndPaintsTheStyledFrame) {
  TForm form(nullptr);
  TFramePaintCounter bars(&form);
  ShowWith(form, bars, 150, 150);
  const nx_widgets::TScrollInfo info{0, 99, 10, 95, 0};
  EXPECT_EQ(TWinControlHelper::SetScrollInfo(bars.Handle(), nx_widgets::SB_VERT, info, true), 90);
  EXPECT_TRUE(bars.HasScrollBar(nx_widgets::SB_VERT));
  EXPECT_FALSE(bars.HasScrollBar(nx_widgets::SB_HORZ));
  EXPECT_EQ(bars.ScrollInfo(nx_widgets::SB_VERT), (nx_widgets::TScrollInfo{0, 99, 10, 90, 90}));
  EXPECT_EQ(TWinControlHelper::SetScrollInfo(bars.Handle(), nx_widgets::SB_HORZ, {0, 50, 0, 20, 0}, false), 20);
  EXPECT_FALSE(bars.HasScrollBar(nx_widgets::SB_HORZ));
  EXPECT_TRUE(bars.HasScrollBar(nx_widgets::SB_VERT));
  EXPECT_EQ(TWinControlHelper::SetScrollInfo(bars.Handle(), nx_widgets::SB_VERT, info, false), 90);
  EXPECT_FALSE(bars.HasScrollBar(nx_widgets::SB_VERT));
  TWinControlHelper::SetScrollInfo(bars.Handle(), nx_widgets::SB_VERT, info, true);

  for (HWND window : {HWND(0), HWND(0x7FFFFFFF), fFirst.Handle()})
    EXPECT_EQ(TWinControlHelper::SetScrollInfo(window, nx_widgets::SB_VERT, info, true), 0);
  for (int bar : {2, 3, -1, std::numeric_limits<int>::max()})
    EXPECT_EQ(TWinControlHelper::SetScrollInfo(bars.Handle(), bar, {0, 5, 0, 1, 0}, true), 0);
  EXPECT_EQ(bars.ScrollInfo(nx_widgets::SB_VERT), (nx_widgets::TScrollInfo{0, 99, 10, 90, 90}));
  EXPECT_FALSE(bars.HasScrollBar(nx_widgets::SB_HORZ));

  // The same information again: the frame is painted again only under a custom style.
  for (bool styled : {false, true}) {
    SCOPED_TRACE(styled);
    std::optional<TOwnStyleScope> own;
    if (styled) own.emplace();
    bars.Update();
    const int before = bars.FramePaints;
    TWinControlHelper::SetScrollInfo(bars.Handle(), nx_widgets::SB_VERT, info, true);
    bars.Update();
    EXPECT_EQ(bars.FramePaints - before, styled ? 1 : 0);
  }
}

// The key-press dispatch: the previewing form hears the character first and may change or
// take it; the control then hears what is left; the message carries the result back.
TEST_F(ControlHelpersTest, DoKeyPressGoesThroughThePreviewThenTheControl) {
  TForm form(nullptr);
  TWinControl target(&form);
  ShowWith(form, target, 100, 21);
  std::vector<WideChar> heard;
  target.OnKeyPress = [&](TObject*, WideChar& AKey) { heard.push_back(AKey); };
  form.OnKeyPress = [](TObject*, WideChar& AKey) {
    if (AKey == u'x') AKey = 0;
    if (AKey == u'a') AKey = u'b';
  };
  struct TCase {
    bool Preview;
    WideChar Typed;
    bool UsedUp;
    WideChar Left;
    std::vector<WideChar> Heard;
  } cases[] = {
      {true, u'a', false, u'b', {u'b'}},
      {true, u'x', true, 0, {}},
      {true, u'ň', false, u'ň', {u'ň'}},
      {false, u'x', false, u'x', {u'x'}},
      {false, 0, true, 0, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Preview << " " << static_cast<int>(c.Typed));
    form.SetKeyPreview(c.Preview);
    heard.clear();
    TMessage message{WM_CHAR, static_cast<WPARAM>(c.Typed) | 0xABCD0000u, 0x1E0001, 0};
    EXPECT_EQ(TWinControlHelper::DoKeyPress(&target, message), c.UsedUp);
    EXPECT_EQ(static_cast<TWMKey&>(message).CharCode(), c.Left);
    EXPECT_EQ(message.WParam >> 16, 0xABCDu);
    EXPECT_EQ(heard, c.Heard);
  }
  TMessage message{WM_CHAR, u'a', 0, 0};
  EXPECT_FALSE(TWinControlHelper::DoKeyPress(nullptr, message));
  EXPECT_EQ(message.WParam, WPARAM(u'a'));
}

}  // namespace
}  // namespace nvcl_test

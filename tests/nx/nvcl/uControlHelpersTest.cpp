// The control extensions: focusing a control on an inactive tab sheet (the sheets above it
// activated), refused page changes and disabled forms, visibility on pages, the dotted
// tab-sheet path under a site form, the active window, deep containment and re-creation.
#include "nx/nvcl/uControlHelpers.h"

#include "nx/nvcl/CFxShowWindows.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/TestPageControls.h"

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

}  // namespace
}  // namespace nvcl_test

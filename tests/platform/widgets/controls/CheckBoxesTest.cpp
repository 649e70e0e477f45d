// The window layer's check box, radio buttons, radio group, group box, progress bar,
// splitter and bevel: the user's clicks and keys, the program's state changes and their
// clicks, the group's choice asked of CanModify, the splitter's drag limits, and a picture
// of them all in the plain look.
#include "platform/graphics/Png.h"
#include "platform/widgets/controls/CheckBoxes.h"
#include "platform/widgets/controls/ExtControls.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TempFolder.h"
#include "platform/files/Files.h"

#include <climits>
#include <cstdlib>
#include <limits>

namespace widgets_test {
namespace {

using nx_graphics::ColorToPixel;
using nx_graphics::TSurface;

class CheckBoxesTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(0, 0, 320, 240);
    fForm.Show();
  }
  TForm fForm{nullptr};
};

TEST_F(CheckBoxesTest, AUserClickTogglesAndEveryStateChangeClicks) {
  TCustomCheckBox box(&fForm);
  box.SetParent(&fForm);
  box.SetBounds(10, 10, 120, 17);
  box.SetCaption(u"Povoliť");
  int clicks = 0;
  box.OnClick = [&](TObject*) { ++clicks; };
  struct TStep {
    bool AllowGrayed;
    TCheckBoxState After;
  };
  // Unchecked, checked, unchecked; with AllowGrayed the grayed state comes between.
  for (const TStep& s : {TStep{false, cbChecked}, TStep{false, cbUnchecked}, TStep{true, cbGrayed},
                         TStep{true, cbChecked}, TStep{true, cbUnchecked}}) {
    box.SetAllowGrayed(s.AllowGrayed);
    TUserInput::Click(box, 5, 8);
    EXPECT_EQ(box.State(), s.After);
  }
  EXPECT_EQ(clicks, 5);
  // The space key released toggles too; the program's change clicks, BM_SETCHECK does not.
  box.SetAllowGrayed(false);
  box.SetFocus();
  TUserInput::PressKey(VK_SPACE);
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(clicks, 6);
  box.SetState(cbGrayed);
  EXPECT_EQ(clicks, 7);
  EXPECT_EQ(box.Perform(BM_GETCHECK), static_cast<LRESULT>(BST_INDETERMINATE));
  box.Perform(BM_SETCHECK, BST_UNCHECKED);
  EXPECT_EQ(box.State(), cbUnchecked);
  EXPECT_EQ(clicks, 7);
  // A release outside the box is no click.
  TUserInput::MouseDown(box, 5, 8);
  TUserInput::MouseUp(box, 200, 8);
  EXPECT_EQ(box.State(), cbUnchecked);
}

TEST_F(CheckBoxesTest, RadioButtonsUncheckTheirNeighboursAndTheGroupAsksCanModify) {
  TRadioButton a(&fForm), b(&fForm);
  for (TRadioButton* r : {&a, &b}) r->SetParent(&fForm);
  a.SetBounds(10, 10, 100, 17);
  b.SetBounds(10, 30, 100, 17);
  a.SetChecked(true);
  TUserInput::Click(b, 5, 8);
  EXPECT_TRUE(b.Checked());
  EXPECT_FALSE(a.Checked());

  class TGuardedGroup : public TCustomRadioGroup {
   public:
    using TCustomRadioGroup::TCustomRadioGroup;
    bool Allow = true;
    std::u16string Keys;
    bool CanModify() override { return Allow; }
    void KeyPress(WideChar& AKey) override {
      Keys += AKey;
      TCustomRadioGroup::KeyPress(AKey);
    }
  };
  TGuardedGroup group(&fForm);
  group.SetParent(&fForm);
  group.SetBounds(130, 10, 150, 100);
  group.Items().BeginUpdate();
  for (const char16_t* item : {u"Hore", u"Dole", u"Všade"}) group.Items().Add(item);
  group.Items().EndUpdate();
  ASSERT_EQ(group.ButtonCount(), 3);
  int clicks = 0;
  group.OnClick = [&](TObject*) { ++clicks; };
  group.SetItemIndex(1);
  EXPECT_TRUE(group.Buttons(1)->Checked());
  EXPECT_EQ(clicks, 1);
  group.SetItemIndex(7);  // beyond the end: the last button
  EXPECT_EQ(group.ItemIndex(), 2);
  group.Allow = false;
  TUserInput::Click(*group.Buttons(0), 5, 8);
  EXPECT_EQ(group.ItemIndex(), 2);
  group.Allow = true;
  TUserInput::Click(*group.Buttons(0), 5, 8);
  EXPECT_EQ(group.ItemIndex(), 0);
  EXPECT_EQ(clicks, 3);
  // Keys typed in a button reach the group; a new item list keeps the index that still fits.
  TUserInput::TypeText(u"x");
  EXPECT_EQ(group.Keys, u"x");
  group.Items().Add(u"Inde");
  EXPECT_EQ(group.ButtonCount(), 4);
  EXPECT_EQ(group.ItemIndex(), 0);
  EXPECT_TRUE(group.Buttons(0)->Checked());
  // The buttons lie in the group box below its caption, in two columns when asked.
  group.SetColumns(2);
  EXPECT_EQ(group.Buttons(0)->Left(), group.Buttons(1)->Left());
  EXPECT_GT(group.Buttons(2)->Left(), group.Buttons(0)->Left());
  EXPECT_GT(group.Buttons(0)->Top(), 0);
}

// A radio group from the keyboard: Tab brings the focus to the checked button (the first
// when none is checked), the arrows move the focus round the buttons and choose, passing a
// disabled one; Tab and Shift+Tab leave the group for the controls beside it; a group that
// refuses changes lets the focus move and keeps its choice.
TEST_F(CheckBoxesTest, TheKeyboardChoosesInARadioGroupAndTabLeavesIt) {
  class TGuardedGroup : public TCustomRadioGroup {
   public:
    using TCustomRadioGroup::TCustomRadioGroup;
    bool Allow = true;
    bool CanModify() override { return Allow; }
  };
  TCustomCheckBox before(&fForm), after(&fForm);
  TGuardedGroup group(&fForm);
  before.SetParent(&fForm);
  before.SetBounds(10, 10, 80, 25);
  group.SetParent(&fForm);
  group.SetBounds(10, 40, 150, 120);
  after.SetParent(&fForm);
  after.SetBounds(10, 170, 80, 25);
  group.Items().BeginUpdate();
  for (const char16_t* item : {u"Hore", u"Dole", u"Vľavo", u"Vpravo"}) group.Items().Add(item);
  group.Items().EndUpdate();
  int clicks = 0;
  group.OnClick = [&](TObject*) { ++clicks; };
  before.SetFocus();
  TUserInput::PressKey(VK_TAB);
  EXPECT_TRUE(group.Buttons(0)->Focused());
  EXPECT_EQ(group.ItemIndex(), -1);
  struct TStep {
    Word Key;
    int Focused, Chosen;
  };
  group.Buttons(2)->SetEnabled(false);
  const TStep steps[] = {{VK_DOWN, 1, 1}, {VK_DOWN, 3, 3}, {VK_RIGHT, 0, 0}, {VK_UP, 3, 3}, {VK_LEFT, 1, 1}};
  for (const TStep& step : steps) {
    TUserInput::PressKey(step.Key);
    EXPECT_TRUE(group.Buttons(step.Focused)->Focused()) << step.Key << " " << step.Focused;
    EXPECT_EQ(group.ItemIndex(), step.Chosen) << step.Key;
  }
  EXPECT_EQ(clicks, 5);
  TUserInput::PressKey(VK_TAB);
  EXPECT_TRUE(after.Focused());
  TUserInput::PressKey(VK_TAB, nx_widgets::ssShift);
  EXPECT_TRUE(group.Buttons(1)->Focused());
  TUserInput::PressKey(VK_TAB, nx_widgets::ssShift);
  EXPECT_TRUE(before.Focused());
  TUserInput::PressKey(VK_TAB);
  EXPECT_TRUE(group.Buttons(1)->Focused());
  group.Allow = false;
  TUserInput::PressKey(VK_DOWN);
  EXPECT_TRUE(group.Buttons(3)->Focused());
  EXPECT_EQ(group.ItemIndex(), 1);
  EXPECT_EQ(clicks, 5);
}

TEST_F(CheckBoxesTest, TheProgressBarKeepsItsPositionInTheRange) {
  TProgressBar bar(&fForm);
  bar.SetParent(&fForm);
  EXPECT_EQ(bar.Height(), 16);
  bar.SetBounds(0, 0, 102, 16);
  int changes = 0;
  bar.OnChange = [&](TObject*) { ++changes; };
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  bar.SetRange(0, 50);
  EXPECT_EQ(bar.Position(), 50);
  bar.SetPosition(25);
  EXPECT_EQ(bar.BarRect().Width(), 50);
  bar.StepIt();
  EXPECT_EQ(bar.Position(), 35);
  EXPECT_EQ(changes, 4);
  EXPECT_THROW(bar.SetRange(10, 5), EInvalidOperation);
  bar.SetOrientation(TProgressBarOrientation::pbVertical);
  bar.SetBounds(0, 0, 16, 52);
  bar.SetPosition(25);
  EXPECT_EQ(bar.BarRect(), (TRect{1, 26, 15, 51}));
}

TEST_F(CheckBoxesTest, ProgressStepsAtTheEndsOfTheRangeStayInIt) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  TProgressBar bar(&fForm);
  bar.SetParent(&fForm);
  bar.SetRange(kMin, kMax);
  struct {
    int Start, Step, Delta, AfterStep, AfterBy;
  } const cases[] = {
      {kMax - 1, 10, kMax, kMax, kMax},
      {kMin + 1, -10, kMin, kMin, kMin},
      {kMax, kMin, kMin, -1, -1},
      {kMin, kMax, kMax, -1, -1},
      {0, kMax, kMin, kMax, kMin},
  };
  for (const auto& c : cases) {
    bar.SetPosition(c.Start);
    bar.SetStep(c.Step);
    bar.StepIt();
    EXPECT_EQ(c.AfterStep, bar.Position()) << c.Start << " + " << c.Step;
    bar.SetPosition(c.Start);
    bar.StepBy(c.Delta);
    EXPECT_EQ(c.AfterBy, bar.Position()) << c.Start << " + " << c.Delta;
  }
  // A narrower range holds the sum at its ends as well.
  bar.SetRange(0, 100);
  bar.SetPosition(90);
  bar.StepBy(kMax);
  EXPECT_EQ(100, bar.Position());
  bar.StepBy(kMin);
  EXPECT_EQ(0, bar.Position());
}

TEST_F(CheckBoxesTest, TheSplitterResizesTheControlBeforeItWithinItsLimits) {
  TWinControl left(&fForm), client(&fForm);
  left.SetParent(&fForm);
  left.SetWidth(100);
  left.SetAlign(TAlign::alLeft);
  TSplitter splitter(&fForm);
  splitter.SetParent(&fForm);
  splitter.SetLeft(100);
  splitter.SetSplitterAlign(TAlign::alLeft);
  client.SetParent(&fForm);
  client.SetAlign(TAlign::alClient);
  ASSERT_EQ(splitter.FindControl(), &left);
  EXPECT_EQ(splitter.Cursor(), crHSplit);
  int moved = 0;
  splitter.OnMoved = [&](TObject*) { ++moved; };
  struct TCase {
    bool AutoSnap;
    int To;  // the splitter's client x of the release
    int Width;
  };
  // Pressed at x 1: 40 to the right, 85 to the left (under MinSize: snapped or held at it),
  // and far beyond the client's room (MinSize left to it).
  for (const TCase& c : {TCase{true, 41, 140}, TCase{true, -84, 0}, TCase{false, -300, 30}, TCase{false, 900, 287}}) {
    left.SetWidth(100);
    splitter.SetLeft(100);
    splitter.SetAutoSnap(c.AutoSnap);
    TUserInput::MouseDown(splitter, 1, 50);
    TUserInput::MouseMove(splitter, c.To, 50);
    EXPECT_EQ(left.Width(), 100) << "nothing while dragging in the pattern style";
    TUserInput::MouseUp(splitter, c.To, 50);
    EXPECT_EQ(left.Width(), c.Width) << c.To;
  }
  EXPECT_EQ(moved, 4);
  // rsUpdate follows the mouse.
  left.SetWidth(100);
  splitter.SetResizeStyle(TResizeStyle::rsUpdate);
  TUserInput::MouseDown(splitter, 1, 50);
  TUserInput::MouseMove(splitter, 21, 50);
  EXPECT_EQ(left.Width(), 120);
  TUserInput::MouseMove(splitter, 1, 50);  // the splitter moved 20 on: 20 more
  EXPECT_EQ(left.Width(), 120);
  TUserInput::MouseUp(splitter, 1, 50);
}

TEST_F(CheckBoxesTest, TheControlsPaintInThePlainLook) {
  fForm.SetBounds(0, 0, 300, 200);
  TCustomCheckBox on(&fForm), grayed(&fForm);
  for (TCustomCheckBox* c : {&on, &grayed}) c->SetParent(&fForm);
  on.SetBounds(8, 8, 130, 17);
  on.SetCaption(u"Zaškrtnuté");
  on.SetChecked(true);
  grayed.SetBounds(8, 30, 130, 17);
  grayed.SetCaption(u"Neurčité vpravo");
  grayed.SetAlignment(taLeftJustify);
  grayed.SetState(cbGrayed);
  TCustomRadioGroup group(&fForm);
  group.SetParent(&fForm);
  group.SetBounds(150, 8, 140, 80);
  group.SetCaption(u"Smer");
  group.Items().Add(u"Hore");
  group.Items().Add(u"Dole");
  group.SetItemIndex(1);
  TProgressBar bar(&fForm);
  bar.SetParent(&fForm);
  bar.SetBounds(8, 100, 140, 16);
  bar.SetPosition(60);
  TBevel bevel(&fForm);
  bevel.SetParent(&fForm);
  bevel.SetBounds(8, 130, 140, 40);
  TSplitter splitter(&fForm);
  splitter.SetParent(&fForm);
  splitter.SetBounds(160, 100, 5, 80);
  splitter.SetColor(nx_graphics::clBtnShadow);
  on.SetFocus();
  const TSurface s = RenderToSurface(fForm);
  nx_test::TTempFolder folder("checkboxes");
  RenderToPng(fForm, folder.PathOf("check_controls_plain.png"));
  EXPECT_TRUE(FileExists(folder.PathOf("check_controls_plain.png")));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/check_controls_plain.png"));
  // The check mark in the box, the bar's block and the bevel's shadow line.
  EXPECT_EQ(s.Pixel(8 + 5, 8 + 2 + 7), ColorToPixel(nx_graphics::clWindowText));
  EXPECT_EQ(s.Pixel(8 + 3, 100 + 8), ColorToPixel(nx_graphics::clHighlight));
  EXPECT_EQ(s.Pixel(8 + 50, 130), ColorToPixel(nx_graphics::clBtnShadow));
  EXPECT_EQ(s.Pixel(8 + 50, 130 + 39), ColorToPixel(nx_graphics::clBtnHighlight));
}

// The box of a check box and of a radio button is 13 pixels at 96 dpi and grows with the
// screen (13 x 144 / 96 = 19.5, rounded to 20); the mark grows with it and stays inside the
// box's sunken edge, the caption stays clear of the box, and a radio group's rows hold the
// larger box.
TEST_F(CheckBoxesTest, TheBoxAndItsMarkFollowTheScreensScale) {
  struct TCase {
    int PixelsPerInch;
    int Side;
  } const cases[] = {{96, 13}, {144, 20}};
  struct TDpiGuard {
    int Before = nx_graphics::ScreenPixelsPerInch();
    ~TDpiGuard() { nx_graphics::SetScreenPixelsPerInch(Before); }
  } guard;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.PixelsPerInch);
    nx_graphics::SetScreenPixelsPerInch(c.PixelsPerInch);
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.Show();
    TCustomCheckBox box(&form);
    box.SetParent(&form);
    box.SetBounds(0, 0, 200, 30);
    box.SetCaption(u"Áno");
    box.SetChecked(true);
    TRadioButton radio(&form);
    radio.SetParent(&form);
    radio.SetBounds(0, 40, 200, 30);
    radio.SetCaption(u"Áno");
    radio.SetChecked(true);
    TCustomRadioGroup group(&form);
    group.SetParent(&form);
    group.SetBounds(0, 80, 200, 110);
    group.SetCaption(u"Smer");
    group.Items().Add(u"Hore");
    group.Items().Add(u"Dole");
    const TSurface s = RenderToSurface(form);
    // The mark at 96 dpi: the check 7 pixels wide and high, the radio's dot 5.
    for (const auto& [top, design] : {std::pair{0, 7}, std::pair{40, 5}}) {
      SCOPED_TRACE(top);
      // The box stands at the left, centred in the control's 30 pixels.
      const int y = top + (30 - c.Side) / 2;
      EXPECT_EQ(s.Pixel(0, y), ColorToPixel(nx_graphics::clBtnShadow)) << "the box's top left corner";
      EXPECT_EQ(s.Pixel(c.Side - 1, y + c.Side - 1), ColorToPixel(nx_graphics::clBtnHighlight))
          << "the box's bottom right corner";
      EXPECT_EQ(s.Pixel(c.Side, y + c.Side / 2), ColorToPixel(nx_graphics::clBtnFace)) << "the gap between the box and the caption";
      // The mark: inside the box's edge, grown as the box grew.
      int left = INT_MAX, right = -1, upper = INT_MAX, lower = -1;
      for (int py = top; py < top + 30; ++py)
        for (int px = 0; px < c.Side; ++px)
          if (s.Pixel(px, py) == ColorToPixel(nx_graphics::clWindowText)) {
            left = std::min(left, px);
            right = std::max(right, px);
            upper = std::min(upper, py);
            lower = std::max(lower, py);
          }
      ASSERT_GE(right, 0) << "no mark";
      EXPECT_GE(left, 2);
      EXPECT_LE(right, c.Side - 3);
      EXPECT_GE(upper, y + 2);
      EXPECT_LE(lower, y + c.Side - 3);
      EXPECT_GE(right - left + 1, design * c.Side / 13) << "the mark's width";
      EXPECT_GE(lower - upper + 1, design * c.Side / 13) << "the mark's height";
    }
    for (int i = 0; i < group.ButtonCount(); ++i) EXPECT_GE(group.Buttons(i)->Height(), c.Side + 2);
    if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
      RenderToPng(form, Utf8ToString(std::string(keep) + "/check_box_" + std::to_string(c.PixelsPerInch) + ".png"));
  }
}

}  // namespace
}  // namespace widgets_test

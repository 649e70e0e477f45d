// The control box: the line in each direction and layout type with its gap, aligned and
// anchored children left alone, the order by tab order with labels following their button,
// the overflow into the pop-up and back when the box grows, the more button's caption by
// its size, the top band, and the pop-up closed with a hidden box and freed with the box.
#include "nx/nvcl/menus/uNCLControlBox.h"

#include "nx/nvcl/controls/uNCLActions.h"
#include "nx/nvcl/controls/uNxButton.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace nvcl_test {
namespace control_box_test {

using namespace nx_nvcl;
using TLD = TNCLCustControlBox::TLayoutDirection;
using TLT = TNCLCustControlBox::TLayoutType;
using ControlBoxTest = NCLControlsTest;

// A box without bevels on a shown form, with buttons owned by the form.
struct TBoxFixture {
  TForm Form{nullptr};
  TNxControlBox* Box;
  std::vector<TNxButton*> Buttons;

  TBoxFixture(int AWidth, int AHeight, int AButtons, int AButtonWidth = 75, TLD ADirection = TLD::ldVertical,
              TLT AType = TLT::ltAutosize) {
    Form.SetBounds(0, 0, 300, 300);
    Form.Show();
    Box = new TNxControlBox(&Form);
    Box->SetParent(&Form);
    Box->SetBevelOuter(TBevelCut::bvNone);
    Box->SetBounds(0, 0, AWidth, AHeight);
    Box->SetLayoutDirection(ADirection);
    Box->SetLayoutType(AType);
    for (int i = 0; i < AButtons; ++i) {
      auto* b = new TNxButton(&Form);
      b->SetName(u"B" + IntToStr(i + 1));
      b->SetCaption(u"Tlačidlo " + IntToStr(i + 1));
      b->SetTabStop(true);
      b->SetBounds(0, i * 30, AButtonWidth, 25);
      b->SetParent(Box);
      Buttons.push_back(b);
    }
    Box->Realign();
  }
};

TEST_F(ControlBoxTest, TheLineRunsInEachDirectionWithTheGap) {
  {  // Six 25-pixel buttons, top to bottom: 0, 33, 66, ...; the box's width less 8 a side.
    TBoxFixture f(100, 250, 6);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(f.Buttons[i]->BoundsRect(), (TRect{8, i * 33, 92, i * 33 + 25})) << i;
  }
  {  // Centred 60-pixel buttons in a 100-pixel box: 8 + (100 - 68) div 2 = 24.
    TBoxFixture f(100, 250, 3, 60, TLD::ldVertical, TLT::ltCenter);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Buttons[i]->BoundsRect(), (TRect{24, i * 33, 84, i * 33 + 25})) << i;
    f.Box->SetLayoutType(TLT::ltOpposite);
    EXPECT_EQ(f.Buttons[0]->Left(), 40);  // against the right edge
    f.Box->SetLayoutType(TLT::ltFront);
    EXPECT_EQ(f.Buttons[0]->Left(), 8);
  }
  struct Case {
    TLD Direction;
    TRect First, Second;
  } cases[] = {
      {TLD::ldHorizontal, {0, 0, 75, 40}, {83, 0, 158, 40}},
      // Packed against the far edge, the line keeps its order.
      {TLD::ldVerticalBottom, {8, 62, 192, 87}, {8, 95, 192, 120}},
      {TLD::ldHorizontalRight, {42, 0, 117, 40}, {125, 0, 200, 40}},
  };
  for (const Case& c : cases) {
    TBoxFixture f(200, c.Direction == TLD::ldVerticalBottom ? 120 : 40, 2, 75, c.Direction);
    EXPECT_EQ(f.Buttons[0]->BoundsRect(), c.First) << int(c.Direction);
    EXPECT_EQ(f.Buttons[1]->BoundsRect(), c.Second) << int(c.Direction);
  }
}

TEST_F(ControlBoxTest, AlignedAndAnchoredChildrenKeepTheirBoundsAndTheGap) {
  TBoxFixture f(100, 250, 2);
  TNCLPanel top(&f.Form);
  top.SetBounds(0, 0, 100, 30);
  top.SetParent(f.Box);
  top.SetAlign(TAlign::alTop);
  TNxButton anchored(&f.Form);
  anchored.SetBounds(3, 200, 40, 20);
  anchored.SetAnchors(akLeft | akBottom);
  anchored.SetParent(f.Box);
  f.Box->Realign();
  EXPECT_EQ(top.BoundsRect(), (TRect{0, 0, 100, 30}));
  EXPECT_EQ(f.Buttons[0]->Top(), 38);  // the gap below the aligned panel
  EXPECT_EQ(f.Buttons[1]->Top(), 71);
  EXPECT_EQ(anchored.BoundsRect(), (TRect{3, 200, 43, 220}));
  // The top band is kept free as well, once the box is laid out again.
  f.Box->SetTopOffset(10);
  EXPECT_EQ(f.Buttons[0]->Top(), 38);
  f.Box->Realign();
  EXPECT_EQ(f.Buttons[0]->Top(), 48);
}

TEST_F(ControlBoxTest, TheTabOrderOrdersTheLineAndALabelFollowsItsButton) {
  TBoxFixture f(100, 300, 3);
  TNCLLabel label(&f.Form);
  label.SetCaption(u"k tlačidlu 1");
  label.SetBounds(0, 28, 80, 15);  // below button 1
  label.SetParent(f.Box);
  f.Box->Realign();
  EXPECT_EQ(f.Buttons[0]->Top(), 0);
  EXPECT_EQ(label.Top(), 33);
  EXPECT_EQ(f.Buttons[1]->Top(), 56);
  f.Buttons[2]->SetTabOrder(0);
  f.Buttons[1]->SetTabOrder(1);
  f.Box->Realign();
  // Button 3, button 2, button 1 with its label.
  EXPECT_EQ(f.Buttons[2]->Top(), 0);
  EXPECT_EQ(f.Buttons[1]->Top(), 33);
  EXPECT_EQ(f.Buttons[0]->Top(), 66);
  EXPECT_EQ(label.Top(), 99);
}

TEST_F(ControlBoxTest, TheEndOfALongLineMovesIntoThePopupAndComesBackWhenTheBoxGrows) {
  TBoxFixture f(100, 120, 6);
  f.Box->SetMoreButtonShow(true);
  TNCLCustControlBox* more = f.Box->MoreBox();
  ASSERT_NE(more, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Buttons[i]->Parent(), f.Box) << i;
  ASSERT_EQ(more->ControlCount(), 3);
  // In the pop-up in their order of the line.
  std::vector<TControl*> moved{f.Buttons[3], f.Buttons[4], f.Buttons[5]};
  std::sort(moved.begin(), moved.end(), [](TControl* a, TControl* b) { return a->Top() < b->Top(); });
  EXPECT_EQ(moved, (std::vector<TControl*>{f.Buttons[3], f.Buttons[4], f.Buttons[5]}));
  // The more button: (100 - 0 - 8) div 2 wide, against the right edge, below button 3.
  TNCLButton* button = f.Box->MoreButton();
  EXPECT_EQ(button->Parent(), f.Box);
  EXPECT_TRUE(button->Visible());
  EXPECT_EQ(button->BoundsRect(), (TRect{46, 97, 92, 115}));
  // No focusable control stands at or below it: it comes last in the tab order.
  EXPECT_GT(button->TabOrder(), f.Buttons[2]->TabOrder());

  // The more button opens the pop-up beside itself.
  EXPECT_FALSE(f.Box->MorePopup()->Visible());
  TUserInput::Click(*button, 5, 5);
  EXPECT_TRUE(f.Box->MorePopup()->Visible());
  EXPECT_EQ(f.Box->MorePopup()->Height(), more->Height());

  // Grown, the box takes all six back and parks the more button.
  f.Box->SetHeight(250);
  EXPECT_EQ(more->ControlCount(), 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(f.Buttons[i]->Parent(), f.Box) << i;
    EXPECT_EQ(f.Buttons[i]->Top(), i * 33) << i;
  }
  EXPECT_FALSE(button->Visible());
  EXPECT_EQ(button->Parent(), f.Box->MorePopup());
  // With nothing in the pop-up its opening does nothing.
  f.Box->CloseMorePopup();
  f.Box->OpenMorePopup();
  EXPECT_FALSE(f.Box->MorePopup()->Visible());
}

TEST_F(ControlBoxTest, ThePopupClosesOnEscapeOnAPressElsewhereAndWhenAnActionInItRuns) {
  TBoxFixture f(100, 120, 6);
  f.Box->SetMoreButtonShow(true);
  TNCLButton* more = f.Box->MoreButton();
  auto* popup = f.Box->MorePopup();
  ASSERT_EQ(f.Buttons[5]->Parent(), f.Box->MoreBox());
  int executed = 0;
  auto* action = new TNCLAction(&f.Form);
  action->OnExecute = [&executed](TObject*) { ++executed; };
  f.Buttons[5]->SetAction(action);

  TUserInput::Click(*more, 5, 5);
  ASSERT_TRUE(popup->Visible());
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(popup->Visible());

  fApp.AdvanceClock(1000);  // no double click
  TUserInput::Click(*more, 5, 5);
  ASSERT_TRUE(popup->Visible());
  TUserInput::Click(*f.Buttons[4], 5, 5);  // a control in the pop-up without an action
  EXPECT_TRUE(popup->Visible());
  TUserInput::Click(f.Form, 250, 250);  // anywhere else
  EXPECT_FALSE(popup->Visible());

  fApp.AdvanceClock(1000);
  TUserInput::Click(*more, 5, 5);
  ASSERT_TRUE(popup->Visible());
  TUserInput::Click(*f.Buttons[5], 5, 5);
  fApp.ProcessMessages();
  EXPECT_EQ(executed, 1);
  EXPECT_FALSE(popup->Visible());

  // Escape with no pop-up open is the form's as before: nothing closes, nothing is swallowed.
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(popup->Visible());
}

TEST_F(ControlBoxTest, TheMoreButtonTakesTheLongCaptionFromItsThreshold) {
  struct Case {
    TLD Direction;
    int Size;
    const char16_t* Caption;
  } cases[] = {
      {TLD::ldVertical, 14, u">"}, {TLD::ldVertical, 15, u"Ďalšie"},
      {TLD::ldHorizontal, 29, u">"}, {TLD::ldHorizontal, 30, u"Ďalšie"},
  };
  for (const Case& c : cases) {
    TBoxFixture f(100, 120, 1);
    f.Box->SetLayoutDirection(c.Direction);
    f.Box->SetMoreButtonCaption(u"Ďalšie");
    f.Box->SetMoreButtonSize(c.Size);
    f.Box->SetMoreButtonShow(true);
    EXPECT_EQ(f.Box->MoreButton()->Caption(), String(c.Caption)) << c.Size;
    EXPECT_EQ(f.Box->MoreButton()->Hint(), u"Ďalšie tlačidlá");
  }
}

TEST_F(ControlBoxTest, ThePopupClosesWithAHiddenBoxAndGoesWithTheBox) {
  TBoxFixture f(100, 120, 6);
  f.Box->SetMoreButtonShow(true);
  TUserInput::Click(*f.Box->MoreButton(), 5, 5);
  ASSERT_TRUE(f.Box->MorePopup()->Visible());
  const HWND popup = f.Box->MorePopup()->Handle();
  f.Box->SetVisible(false);
  EXPECT_FALSE(f.Box->MorePopup()->Visible());
  f.Box->SetVisible(true);
  fApp.AdvanceClock(1000);  // no double click
  TUserInput::Click(*f.Box->MoreButton(), 5, 5);
  ASSERT_TRUE(f.Box->MorePopup()->Visible());
  ASSERT_TRUE(fApp.IsWindow(popup));
  TObject::Free(f.Box);
  EXPECT_FALSE(fApp.IsWindow(popup));
  // The moved buttons went with the pop-up; the form frees only what is left.
  EXPECT_EQ(f.Form.ControlCount(), 0);
}

TEST_F(ControlBoxTest, AHorizontalLineOverflowsFromItsRightEnd) {
  TBoxFixture f(200, 40, 4, 75, TLD::ldHorizontal);
  f.Box->SetMoreButtonShow(true);
  // 0-75, 83-158 stay; 166-241 and 249-324 do not fit beside the more button.
  EXPECT_EQ(f.Buttons[0]->Parent(), f.Box);
  EXPECT_EQ(f.Buttons[1]->Parent(), f.Box);
  EXPECT_EQ(f.Buttons[2]->Parent(), f.Box->MoreBox());
  EXPECT_EQ(f.Buttons[3]->Parent(), f.Box->MoreBox());
  // Just after the last that stays (158 + 2 x 5), 18 wide, (40 - 8) div 2 high, 8 above the
  // bottom.
  EXPECT_EQ(f.Box->MoreButton()->BoundsRect(), (TRect{168, 16, 186, 32}));
  // The pop-up lists them left to right in their order of the line.
  EXPECT_LT(f.Buttons[2]->Left(), f.Buttons[3]->Left());
}

TEST_F(ControlBoxTest, TheTopBandIsNineRowsOfItsColourAndSettingItAloneMovesNothing) {
  TKitStyleScope kit;
  TBoxFixture f(100, 120, 2);
  f.Box->SetColor(RGB(240, 240, 240));
  f.Box->SetTopOffsetColor(RGB(200, 220, 255));
  f.Box->SetTopOffset(10);
  EXPECT_EQ(f.Buttons[0]->Top(), 0);  // no layout yet
  f.Box->Realign();
  EXPECT_EQ(f.Buttons[0]->Top(), 10);
  const TSurface picture = RenderToSurface(f.Form);
  EXPECT_EQ(picture.Pixel(2, 0), nx_graphics::ColorToPixel(RGB(200, 220, 255)));
  EXPECT_EQ(picture.Pixel(2, 8), nx_graphics::ColorToPixel(RGB(200, 220, 255)));
  EXPECT_NE(picture.Pixel(2, 9), nx_graphics::ColorToPixel(RGB(200, 220, 255)));
}

// Gap, more-button size and offset and the top band are plain integers a program may set to
// anything: the layout keeps every place and size in the plane and the pop-up on the screen.
TEST_F(ControlBoxTest, ExtremeGapsSizesAndOffsetsKeepTheLayoutInRange) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const int values[] = {kMin, -1, kMax};
  for (TLD direction : {TLD::ldVertical, TLD::ldHorizontal, TLD::ldVerticalBottom, TLD::ldHorizontalRight})
    for (int distance : values)
      for (int size : values)
        for (int offset : values) {
          const std::string where = std::to_string(int(direction)) + " gap " + std::to_string(distance) + " size " +
                                    std::to_string(size) + " offset " + std::to_string(offset);
          TBoxFixture f(100, 120, 6, 75, direction);
          f.Box->SetLayoutDistance(distance);
          f.Box->SetMoreButtonSize(size);
          f.Box->SetMoreButtonOffset(offset);
          f.Box->SetTopOffset(offset);
          f.Box->SetMoreButtonShow(true);
          f.Box->Realign();
          RenderToSurface(f.Form);
          for (TControl* c : f.Buttons) {
            EXPECT_LE(std::abs(c->Left()), nx_graphics::kMaxPlace) << where;
            EXPECT_LE(std::abs(c->Top()), nx_graphics::kMaxPlace) << where;
            EXPECT_LE(c->Width(), nx_graphics::kMaxSurfaceSide) << where;
            EXPECT_LE(c->Height(), nx_graphics::kMaxSurfaceSide) << where;
          }
          TNCLButton* more = f.Box->MoreButton();
          ASSERT_NE(more, nullptr) << where;
          if (more->Visible() && more->Parent() == f.Box && more->Width() > 0 && more->Height() > 0) {
            TUserInput::Click(*more, more->Width() / 2, more->Height() / 2);
            const TRect screen = Application().MonitorFromPoint(TPoint{0, 0}).Bounds;
            EXPECT_LE(f.Box->MorePopup()->Width(), screen.Width()) << where;
            EXPECT_LE(f.Box->MorePopup()->Height(), screen.Height()) << where;
            if (f.Box->MorePopup()->Visible()) RenderToSurface(*f.Box->MorePopup());
            TUserInput::PressKey(VK_ESCAPE);
            EXPECT_FALSE(f.Box->MorePopup()->Visible()) << where;
          }
          // The stored values are the program's own.
          EXPECT_EQ(distance, f.Box->LayoutDistance()) << where;
          EXPECT_EQ(size, f.Box->MoreButtonSize()) << where;
          EXPECT_EQ(offset, f.Box->MoreButtonOffset()) << where;
        }
}

// A box with a top band and four buttons, on the window colour; the second picture overflows.
TSurface ControlBoxPicture(int AHeight) {
  TBoxFixture f(110, AHeight, 4);
  f.Form.SetBounds(0, 0, 110, AHeight);
  f.Box->SetColor(RGB(240, 240, 240));
  f.Box->SetTopOffset(10);
  f.Box->SetTopOffsetColor(RGB(200, 220, 255));
  f.Box->SetMoreButtonShow(true);
  f.Box->Realign();
  return RenderToSurface(f.Form);
}

TEST_F(ControlBoxTest, BoxesPaintAsTheirGoldenPictures) {
  TKitStyleScope kit;
  EXPECT_TRUE(MatchesGolden(ControlBoxPicture(150), "control_box_kit"));
  EXPECT_TRUE(MatchesGolden(ControlBoxPicture(110), "control_box_overflow_kit"));
}

// The layout's arithmetic, worked out by hand from its rules: the defaults of a new box,
// the centring across the line that truncates toward zero for a control wider or higher than
// the box, and the bevels counted in the gap kept from an aligned child.
TEST_F(ControlBoxTest, DefaultsCentringTowardZeroAndTheBevelsBesideAnAlignedChild) {
  {
    TNxControlBox box(nullptr);
    EXPECT_EQ(box.Width(), 80);
    EXPECT_EQ(box.Height(), 120);
    EXPECT_EQ(box.LayoutType(), TLT::ltAutosize);
    EXPECT_EQ(box.LayoutDirection(), TLD::ldVertical);
    EXPECT_EQ(box.LayoutDistance(), 8);
    EXPECT_FALSE(box.MoreButtonShow());
    EXPECT_EQ(box.MoreButtonSize(), 18);
    EXPECT_EQ(box.MoreButtonOffset(), 5);
    EXPECT_EQ(box.MoreButtonCaption(), u">");
    EXPECT_EQ(box.MoreButtonShortCaption(), u">");
    EXPECT_EQ(box.TopOffset(), 0);
    EXPECT_EQ(box.TopOffsetColor(), nx_graphics::clWindow);
  }
  struct Case {
    const char* What;
    int BoxWidth, BoxHeight, ButtonWidth;
    TLD Direction;
    TLT Type;
    TRect Second;
  } cases[] = {
      // R = (8, 33, 68, 58); (101 - 68) div 2 = 16.
      {"odd room", 101, 250, 60, TLD::ldVertical, TLT::ltCenter, {24, 33, 84, 58}},
      {"odd room, opposite", 101, 250, 60, TLD::ldVertical, TLT::ltOpposite, {41, 33, 101, 58}},
      // (51 - 68) div 2 = -8, toward zero.
      {"wider than the box", 51, 250, 60, TLD::ldVertical, TLT::ltCenter, {0, 33, 60, 58}},
      // Across a horizontal line 20 high: (20 - 25) div 2 = -2, toward zero.
      {"higher than the box", 200, 20, 75, TLD::ldHorizontal, TLT::ltCenter, {83, -2, 158, 23}},
      {"higher than the box, opposite", 200, 20, 75, TLD::ldHorizontal, TLT::ltOpposite, {83, -5, 158, 20}},
  };
  for (const Case& c : cases) {
    TBoxFixture f(c.BoxWidth, c.BoxHeight, 2, c.ButtonWidth, c.Direction, c.Type);
    EXPECT_EQ(f.Buttons[1]->BoundsRect(), c.Second) << c.What;
  }
  // Two bevels of 1: the line keeps them and, beside the aligned panel, the gap too.
  TBoxFixture f(100, 250, 2);
  f.Box->SetBevelOuter(TBevelCut::bvRaised);
  f.Box->SetBevelInner(TBevelCut::bvLowered);
  f.Box->Realign();
  EXPECT_EQ(f.Buttons[0]->BoundsRect(), (TRect{10, 2, 90, 27}));
  EXPECT_EQ(f.Buttons[1]->BoundsRect(), (TRect{10, 35, 90, 60}));
  TNCLPanel top(&f.Form);
  top.SetBounds(0, 0, 100, 30);
  top.SetParent(f.Box);
  top.SetAlign(TAlign::alTop);
  f.Box->Realign();
  EXPECT_EQ(top.BoundsRect(), (TRect{2, 2, 98, 32}));
  EXPECT_EQ(f.Buttons[0]->BoundsRect(), (TRect{10, 40, 90, 65}));
  EXPECT_EQ(f.Buttons[1]->BoundsRect(), (TRect{10, 73, 90, 98}));
}

// A control moved into the pop-up takes the height of a line there (25), and keeps it when it
// comes back; a control that never moved keeps its own. The pop-up opens as high as its
// controls with a gap of 8 after each.
TEST_F(ControlBoxTest, MovedControlsTakeTheLinesHeightAndThePopupFitsThem) {
  TBoxFixture f(100, 120, 6);
  f.Buttons[0]->SetHeight(40);
  f.Buttons[5]->SetHeight(40);
  // 0-40, 48-73, 81-106, 114-139, 147-172, 180-220: buttons 3 to 6 go, the more button
  // standing at min(97, 73 + 10) = 83 below button 2.
  f.Box->SetMoreButtonShow(true);
  TNCLCustControlBox* more = f.Box->MoreBox();
  EXPECT_EQ(f.Buttons[0]->Parent(), f.Box);
  EXPECT_EQ(f.Buttons[1]->Parent(), f.Box);
  for (int i = 2; i < 6; ++i) {
    EXPECT_EQ(f.Buttons[i]->Parent(), more) << i;
    EXPECT_EQ(f.Buttons[i]->Height(), 25) << i;
  }
  EXPECT_EQ(f.Buttons[0]->Height(), 40);
  EXPECT_EQ(f.Box->MoreButton()->BoundsRect(), (TRect{46, 83, 92, 101}));
  TUserInput::Click(*f.Box->MoreButton(), 5, 5);
  ASSERT_TRUE(f.Box->MorePopup()->Visible());
  EXPECT_EQ(more->Height(), 4 * (25 + 8));
  EXPECT_EQ(f.Box->MorePopup()->Height(), 4 * (25 + 8));
  TUserInput::PressKey(VK_ESCAPE);
  f.Box->SetHeight(400);
  const int tops[] = {0, 48, 81, 114, 147, 180};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(f.Buttons[i]->Parent(), f.Box) << i;
    EXPECT_EQ(f.Buttons[i]->Top(), tops[i]) << i;
    EXPECT_EQ(f.Buttons[i]->Height(), i == 0 ? 40 : 25) << i;
  }
}

// Cases worked out by hand from the layout rules, one per rule no test above reaches.
TEST_F(ControlBoxTest, TheFarDirectionsOverflowFromTheFrontOfTheLine) {
  {  // Bottom to top in 100 x 120: 95-120, 62-87, 29-54 stay; the three at the top (placed
     // at -4, -37 and -70) move; the more button stands at offset 5 from the top.
    TBoxFixture f(100, 120, 6, 75, TLD::ldVerticalBottom);
    f.Box->SetMoreButtonShow(true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Buttons[i]->Parent(), f.Box->MoreBox()) << i;
    for (int i = 3; i < 6; ++i) {
      EXPECT_EQ(f.Buttons[i]->Parent(), f.Box) << i;
      EXPECT_EQ(f.Buttons[i]->BoundsRect(), (TRect{8, 29 + (i - 3) * 33, 92, 54 + (i - 3) * 33})) << i;
    }
    EXPECT_EQ(f.Box->MoreButton()->BoundsRect(), (TRect{46, 5, 92, 23}));
  }
  {  // Right to left in 200 x 40: 125-200 and 42-117 stay; -41..34 and -124..-49 move; the
     // more button 5 from the left, (40 - 8) div 2 high, 8 above the bottom.
    TBoxFixture f(200, 40, 4, 75, TLD::ldHorizontalRight);
    f.Box->SetMoreButtonShow(true);
    EXPECT_EQ(f.Buttons[0]->Parent(), f.Box->MoreBox());
    EXPECT_EQ(f.Buttons[1]->Parent(), f.Box->MoreBox());
    EXPECT_EQ(f.Buttons[2]->BoundsRect(), (TRect{42, 0, 117, 40}));
    EXPECT_EQ(f.Buttons[3]->BoundsRect(), (TRect{125, 0, 200, 40}));
    EXPECT_EQ(f.Box->MoreButton()->BoundsRect(), (TRect{5, 16, 23, 32}));
  }
}

TEST_F(ControlBoxTest, HiddenControlsTakeNoPlaceAndDisabledOnesKeepTheirs) {
  TBoxFixture f(100, 250, 4);
  f.Buttons[1]->SetVisible(false);
  f.Buttons[2]->SetEnabled(false);
  f.Box->Realign();
  EXPECT_EQ(f.Buttons[0]->BoundsRect(), (TRect{8, 0, 92, 25}));
  EXPECT_EQ(f.Buttons[1]->BoundsRect(), (TRect{8, 33, 92, 58})) << "hidden: the bounds it had";
  EXPECT_EQ(f.Buttons[2]->BoundsRect(), (TRect{8, 33, 92, 58}));
  EXPECT_EQ(f.Buttons[3]->BoundsRect(), (TRect{8, 66, 92, 91}));
  // Shown again it takes its place in the line.
  f.Buttons[1]->SetVisible(true);
  f.Box->Realign();
  EXPECT_EQ(f.Buttons[1]->BoundsRect(), (TRect{8, 33, 92, 58}));
  EXPECT_EQ(f.Buttons[3]->BoundsRect(), (TRect{8, 99, 92, 124}));
  // A hidden control at the end of a long line stays in the box.
  TBoxFixture g(100, 120, 6);
  g.Buttons[5]->SetVisible(false);
  g.Box->SetMoreButtonShow(true);
  EXPECT_EQ(g.Buttons[5]->Parent(), g.Box);
  EXPECT_EQ(g.Buttons[4]->Parent(), g.Box->MoreBox());
}

TEST_F(ControlBoxTest, AcrossAHorizontalLineTheTypePlacesEachControl) {
  struct Case {
    TLT Type;
    int Top, Bottom;
  } cases[] = {
      {TLT::ltFront, 0, 25}, {TLT::ltCenter, 7, 32}, {TLT::ltOpposite, 15, 40}, {TLT::ltAutosize, 0, 40},
  };
  for (const Case& c : cases) {
    TBoxFixture f(200, 40, 2, 75, TLD::ldHorizontal, c.Type);
    EXPECT_EQ(f.Buttons[1]->BoundsRect(), (TRect{83, c.Top, 158, c.Bottom})) << int(c.Type);
  }
  // An aligned child on the left: the line keeps the gap from it.
  TBoxFixture f(200, 40, 1, 75, TLD::ldHorizontal);
  TNCLPanel side(&f.Form);
  side.SetBounds(0, 0, 30, 40);
  side.SetParent(f.Box);
  side.SetAlign(TAlign::alLeft);
  f.Box->Realign();
  EXPECT_EQ(side.BoundsRect(), (TRect{0, 0, 30, 40}));
  EXPECT_EQ(f.Buttons[0]->BoundsRect(), (TRect{38, 0, 113, 40}));
}

TEST_F(ControlBoxTest, TheMoreButtonOpensThePopupWithTheMovedControlsAndASeparator) {
  TBoxFixture f(100, 120, 5);
  TNCLPanel separator(&f.Form);
  separator.SetBounds(0, 200, 100, 6);
  separator.SetParent(f.Box);  // last in the line, no tab stop
  f.Box->SetMoreButtonShow(true);
  TNCLCustControlBox* more = f.Box->MoreBox();
  ASSERT_EQ(separator.Parent(), more);
  EXPECT_EQ(separator.Height(), 2) << "a separator in the pop-up is 2 high";
  ASSERT_EQ(more->ControlCount(), 3);  // buttons 4 and 5 and the separator
  TUserInput::Click(*f.Box->MoreButton(), 5, 5);
  auto* popup = f.Box->MorePopup();
  ASSERT_TRUE(popup->Visible());
  // A borderless window as large as the more box: every moved control is wholly seen.
  EXPECT_EQ(popup->Width(), more->Width());
  EXPECT_EQ(popup->Height(), more->Height());
  EXPECT_EQ(popup->ClientRect(), (TRect{0, 0, more->Width(), more->Height()}));
  for (TControl* c : {static_cast<TControl*>(f.Buttons[3]), static_cast<TControl*>(f.Buttons[4]),
                      static_cast<TControl*>(&separator)})
    EXPECT_LE(c->Top() + c->Height(), popup->ClientHeight()) << c->Top();
  // In their order of the line, top to bottom.
  EXPECT_LT(f.Buttons[3]->Top(), f.Buttons[4]->Top());
  EXPECT_LT(f.Buttons[4]->Top(), separator.Top());
  // The pop-up stands on the screen, clear of the more button that opened it.
  const TRect screen = Application().MonitorFromPoint(TPoint{0, 0}).Bounds;
  const TRect at = popup->BoundsRect();
  EXPECT_GE(at.Left, screen.Left);
  EXPECT_GE(at.Top, screen.Top);
  EXPECT_LE(at.Right, screen.Right);
  EXPECT_LE(at.Bottom, screen.Bottom);
  // A click on a moved button reaches it.
  int clicks = 0;
  f.Buttons[3]->OnClick = [&clicks](TObject*) { ++clicks; };
  TUserInput::Click(*f.Buttons[3], 5, 5);
  EXPECT_EQ(clicks, 1);
  // Widened, the box takes them back, the separator too; the next pass sizes them as in a line.
  TUserInput::PressKey(VK_ESCAPE);
  f.Box->SetHeight(300);
  EXPECT_EQ(separator.Parent(), f.Box);
  EXPECT_EQ(separator.Height(), 2);
  EXPECT_EQ(f.Buttons[4]->Parent(), f.Box);
  EXPECT_EQ(f.Buttons[4]->BoundsRect(), (TRect{8, 132, 92, 157}));
}

TEST_F(ControlBoxTest, AHorizontalPopupShowsItsControlsWholeAndAWiderBoxTakesThemBack) {
  TBoxFixture f(200, 40, 4, 75, TLD::ldHorizontal);
  f.Box->SetMoreButtonShow(true);
  ASSERT_EQ(f.Box->MoreBox()->ControlCount(), 2);
  TUserInput::Click(*f.Box->MoreButton(), 5, 5);
  auto* popup = f.Box->MorePopup();
  ASSERT_TRUE(popup->Visible());
  EXPECT_EQ(popup->Width(), f.Box->MoreBox()->Width());
  EXPECT_EQ(popup->Height(), f.Box->MoreBox()->Height());
  // Left to right in their order of the line, each wholly in the window.
  EXPECT_LT(f.Buttons[2]->Left(), f.Buttons[3]->Left());
  for (int i = 2; i < 4; ++i) {
    const TRect b = f.Buttons[i]->BoundsRect();
    EXPECT_GE(b.Left, 0) << i;
    EXPECT_GE(b.Top, 0) << i;
    EXPECT_LE(b.Right, popup->ClientWidth()) << i;
    EXPECT_LE(b.Bottom, popup->ClientHeight()) << i;
  }
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_FALSE(popup->Visible());
  f.Box->SetWidth(400);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.Buttons[i]->Parent(), f.Box) << i;
    EXPECT_EQ(f.Buttons[i]->BoundsRect(), (TRect{i * 83, 0, i * 83 + 75, 40})) << i;
  }
  EXPECT_FALSE(f.Box->MoreButton()->Visible());
}

TEST_F(ControlBoxTest, ThePopupOfTheFarDirectionsShowsItsControlsWhole) {
  struct Case {
    TLD Direction;
    int Width, Height, Buttons;
  } cases[] = {{TLD::ldVerticalBottom, 100, 120, 6}, {TLD::ldHorizontalRight, 200, 40, 4}};
  for (const Case& c : cases) {
    TBoxFixture f(c.Width, c.Height, c.Buttons, 75, c.Direction);
    f.Box->SetMoreButtonShow(true);
    TNCLCustControlBox* more = f.Box->MoreBox();
    ASSERT_GT(more->ControlCount(), 0) << int(c.Direction);
    TUserInput::Click(*f.Box->MoreButton(), 3, 3);
    auto* popup = f.Box->MorePopup();
    ASSERT_TRUE(popup->Visible()) << int(c.Direction);
    EXPECT_EQ(popup->ClientRect(), (TRect{0, 0, more->Width(), more->Height()})) << int(c.Direction);
    for (int i = 0; i < more->ControlCount(); ++i) {
      const TRect b = more->Controls(i)->BoundsRect();
      EXPECT_GE(b.Left, 0) << int(c.Direction) << " " << i;
      EXPECT_GE(b.Top, 0) << int(c.Direction) << " " << i;
      EXPECT_LE(b.Right, more->Width()) << int(c.Direction) << " " << i;
      EXPECT_LE(b.Bottom, more->Height()) << int(c.Direction) << " " << i;
      EXPECT_GT(b.Width(), 0);
      EXPECT_GT(b.Height(), 0);
    }
    TUserInput::PressKey(VK_ESCAPE);
  }
}


// The more button's far limit beside an aligned child: top to bottom it is counted from the
// box's whole rectangle (the bottom-aligned child included), left to right from the line's end
// (the right-aligned child and its gap left out). Each case ends with the button at the limit
// in one reading and just behind the last control that stays in the other.
TEST_F(ControlBoxTest, TheMoreButtonsFarLimitBesideAnAlignedChild) {
  {  // 100 x 150, a 30-pixel bottom panel: the line ends at 112, the limit is 150 - 18 - 5 = 127.
     // Buttons at 0, 33, 66 (16 high) and 90: the last moves; the button stands at
     // min(127, 82 + 10) = 92 and the third button (bottom 82 < 92 - 5) stays.
    TBoxFixture f(100, 150, 4);
    TNCLPanel bottom(&f.Form);
    bottom.SetBounds(0, 120, 100, 30);
    bottom.SetParent(f.Box);
    bottom.SetAlign(TAlign::alBottom);
    f.Buttons[2]->SetHeight(16);
    f.Box->SetMoreButtonShow(true);
    EXPECT_EQ(f.Buttons[3]->Parent(), f.Box->MoreBox());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Buttons[i]->Parent(), f.Box) << i;
    EXPECT_EQ(f.Buttons[2]->BoundsRect(), (TRect{8, 66, 92, 82}));
    EXPECT_EQ(f.Box->MoreButton()->BoundsRect(), (TRect{46, 92, 92, 110}));
  }
  {  // 300 x 40, a 50-pixel right panel: the line ends at 242, the limit is 242 - 18 - 5 = 219.
     // Buttons 0-60, 68-128, 136-212, 220-280: the last moves; the button stands at
     // min(219, 212 + 10) = 219 and the third button (right 212 < 219 - 5) stays.
    TBoxFixture f(300, 40, 4, 60, TLD::ldHorizontal);
    TNCLPanel right(&f.Form);
    right.SetBounds(250, 0, 50, 40);
    right.SetParent(f.Box);
    right.SetAlign(TAlign::alRight);
    f.Buttons[2]->SetWidth(76);
    f.Box->SetMoreButtonShow(true);
    EXPECT_EQ(f.Buttons[3]->Parent(), f.Box->MoreBox());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Buttons[i]->Parent(), f.Box) << i;
    EXPECT_EQ(f.Buttons[2]->BoundsRect(), (TRect{136, 0, 212, 40}));
    EXPECT_EQ(f.Box->MoreButton()->BoundsRect(), (TRect{219, 16, 237, 32}));
  }
}


// The more button's place in the tab order: among the focusable controls at or below it,
// walked in the order of the line, the first is taken and a later one replaces it only when
// it stands no lower; the more button comes just before the one taken. Two buttons aligned
// to the bottom stand below the more button: it comes before the upper one, whichever of
// the two comes first in the line.
TEST_F(ControlBoxTest, TheMoreButtonComesBeforeTheUpperControlBelowIt) {
  for (bool upperFirst : {false, true}) {
    SCOPED_TRACE(upperFirst ? "the upper one first" : "the lower one first");
    TBoxFixture f(100, 180, 4);
    TNxButton* aligned[2];
    for (int i = 0; i < 2; ++i) {
      aligned[i] = new TNxButton(&f.Form);
      aligned[i]->SetTabStop(true);
      aligned[i]->SetBounds(0, 0, 75, 25);
      aligned[i]->SetParent(f.Box);
      aligned[i]->SetAlign(TAlign::alBottom);
    }
    f.Box->Realign();
    TNxButton* upper = aligned[0]->Top() < aligned[1]->Top() ? aligned[0] : aligned[1];
    TNxButton* lower = upper == aligned[0] ? aligned[1] : aligned[0];
    ASSERT_EQ(upper->Top(), 130);
    ASSERT_EQ(lower->Top(), 155);
    // The line's order of the two follows their tab order.
    upper->SetTabOrder(upperFirst ? 4 : 5);
    // The line ends at 180 - 50 - 8 = 122: button 4 (99-124) moves, the more button stands
    // at 91 + 10, and button 3 (bottom 91 < 101 - 5) stays.
    f.Box->SetMoreButtonShow(true);
    ASSERT_EQ(f.Buttons[2]->Parent(), f.Box);
    ASSERT_EQ(f.Buttons[3]->Parent(), f.Box->MoreBox());
    TNCLButton* more = f.Box->MoreButton();
    ASSERT_EQ(more->BoundsRect(), (TRect{46, 101, 92, 119}));
    EXPECT_EQ(more->TabOrder() + 1, upper->TabOrder());
    f.Box->Realign();
    EXPECT_EQ(more->TabOrder() + 1, upper->TabOrder()) << "laid out again";
  }
}


// A box whose overflow is on, holding a second box aligned to its far edge (as the action
// list's controller nests one), goes with its form: the aligned children leaving the box
// while it is freed lay nothing out again.
TEST_F(ControlBoxTest, ABoxWithItsOverflowAndAnAlignedBoxGoesWithItsForm) {
  for (TLD direction : {TLD::ldVertical, TLD::ldHorizontal}) {
    SCOPED_TRACE(int(direction));
    auto f = std::make_unique<TBoxFixture>(100, 120, 6, 75, direction);
    auto* apart = new TNxControlBox(&f->Form);
    apart->SetParent(f->Box);
    apart->SetBounds(0, 0, 30, 30);
    apart->SetAlign(direction == TLD::ldVertical ? TAlign::alBottom : TAlign::alRight);
    auto* inside = new TNxButton(&f->Form);
    inside->SetBounds(0, 0, 20, 20);
    inside->SetParent(apart);
    f->Box->SetMoreButtonShow(true);
    ASSERT_NE(f->Box->MoreBox(), nullptr);
    ASSERT_GT(f->Box->MoreBox()->ControlCount(), 0);
    f.reset();
  }
}

}  // namespace control_box_test
}  // namespace nvcl_test

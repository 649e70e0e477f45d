// The framework list box driven by the user: the hover row of an owner-drawn list painted in
// the system style and followed over a scrolled list, and the platform list's own keys and
// clicks (ranges, toggles, page keys) on the framework class.
#include "nx/nvcl/edits/uNCLListBox.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

namespace nvcl_test {
namespace {

constexpr nx_graphics::TColor kHoverBackColor = RGB(250, 230, 140);
constexpr nx_graphics::TColor kHoverFontColor = RGB(60, 40, 0);
constexpr nx_graphics::TColor kActiveBackColor = RGB(20, 90, 200);
constexpr nx_graphics::TColor kNoFocusBackColor = RGB(190, 200, 215);

class TRepaintCountingListBox : public TNxListBox {
 public:
  using TNxListBox::TNxListBox;
  int Invalidations = 0;
  void Invalidate() override {
    ++Invalidations;
    TNxListBox::Invalidate();
  }
};

class NCLListBoxInputTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fManager->Colors[u"acl_InactiveSelectedRecordHavingFocusBack"] = kHoverBackColor;
    fManager->Colors[u"acl_InactiveSelectedRecordHavingFocusFont"] = kHoverFontColor;
    fManager->Colors[u"acl_ActiveRecordHavingFocusBack"] = kActiveBackColor;
    fManager->Colors[u"acl_ActiveSelectedRecordWithoutFocusBack"] = kNoFocusBackColor;
    fForm.SetBounds(0, 0, 200, 140);
    fList.SetParent(&fForm);
    // A 2-pixel frame around five rows of 16 pixels.
    fList.SetBounds(10, 10, 150, kRow * 5 + 4);
    fList.SetItems({u"Bratislava", u"Košice", u"Žilina", u"Prešov", u"Nitra", u"Trnava", u"Martin", u"Poprad",
                    u"Zvolen", u"Levice"});
    fOther.SetParent(&fForm);
    fOther.SetBounds(10, 110, 50, 20);
    fForm.Show();
  }
  // The pixel in the middle of visible row ARow, as the user sees the form.
  uint32_t RowPixel(int ARow) { return RenderToSurface(fForm).Pixel(10 + 100, 10 + 2 + ARow * kRow + kRow / 2); }
  // A click on visible row ARow with the keys AShift held.
  void ClickRow(int ARow, TShiftState AShift = 0) {
    TUserInput::MouseDown(fList, 30, ARow * kRow + kRow / 2, TMouseButton::mbLeft, AShift);
    TUserInput::MouseUp(fList, 30, ARow * kRow + kRow / 2, TMouseButton::mbLeft, AShift);
  }
  std::vector<int> Selection() {
    std::vector<int> out;
    for (int i = 0; i < fList.Count(); ++i)
      if (fList.Selected(i)) out.push_back(i);
    return out;
  }
  static constexpr int kRow = 16;
  TForm fForm{nullptr};
  TRepaintCountingListBox fList{&fForm};
  TNxListBox fOther{&fForm};
};

// The system style paints only an owner-drawn list through the item colours.
TEST_F(NCLListBoxInputTest, TheHoverRowOfAnOwnerDrawnListIsPaintedInItsColoursInTheSystemStyle) {
  fList.SetStyle(nx_widgets::TListBoxStyle::lbOwnerDrawFixed);
  const auto window = nx_graphics::ColorToPixel(nx_graphics::clWindow);
  const auto highlight = nx_graphics::ColorToPixel(nx_graphics::clHighlight);
  const auto hover = nx_graphics::ColorToPixel(kHoverBackColor);
  ClickRow(1);
  ASSERT_EQ(fList.ItemIndex(), 1);
  // Without HighLightRow the mouse changes nothing.
  TUserInput::MouseMove(fList, 30, 3 * kRow + 8);
  EXPECT_EQ(RowPixel(3), window);
  fList.SetHighLightRow(true);
  TUserInput::MouseMove(fList, 30, 3 * kRow + 8);
  EXPECT_EQ(RowPixel(3), hover);
  EXPECT_EQ(RowPixel(1), highlight);  // the platform's own selection colours
  EXPECT_EQ(RowPixel(0), window);
  // Over the selected row the hover colour wins; the row left is plain again.
  TUserInput::MouseMove(fList, 30, 1 * kRow + 8);
  EXPECT_EQ(RowPixel(1), hover);
  EXPECT_EQ(RowPixel(3), window);
  // Leaving the list clears it.
  TUserInput::MouseMove(fOther, 5, 5);
  EXPECT_EQ(fList.HighLightIndex(), -1);
  EXPECT_EQ(RowPixel(1), highlight);
}

TEST_F(NCLListBoxInputTest, TheHoverRowOfAScrolledListIsTheItemUnderTheMouse) {
  fList.SetStyle(nx_widgets::TListBoxStyle::lbOwnerDrawFixed);
  fList.SetHighLightRow(true);
  ClickRow(0);
  TUserInput::PressKey(VK_END);
  ASSERT_EQ(fList.TopIndex(), 5);
  TUserInput::MouseMove(fList, 30, 0 * kRow + 8);
  EXPECT_EQ(fList.HighLightIndex(), 5);
  EXPECT_EQ(RowPixel(0), nx_graphics::ColorToPixel(kHoverBackColor));
  // The wheel scrolls the list under a still mouse; the next move follows the new item.
  TUserInput::MouseWheel(fList, 30, 2 * kRow + 8, 120);
  const int top = fList.TopIndex();
  ASSERT_LT(top, 5);
  TUserInput::MouseMove(fList, 31, 2 * kRow + 8);
  EXPECT_EQ(fList.HighLightIndex(), top + 2);
}

TEST_F(NCLListBoxInputTest, LeavingAfterHighLightRowWasSwitchedOffRepaintsNothing) {
  fList.SetHighLightRow(true);
  TUserInput::MouseMove(fList, 30, 2 * kRow + 8);
  ASSERT_EQ(fList.HighLightIndex(), 2);
  fList.SetHighLightRow(false);
  fList.Invalidations = 0;
  TUserInput::MouseMove(fList, 30, 4 * kRow + 8);
  TUserInput::MouseMove(fOther, 5, 5);
  EXPECT_EQ(fList.Invalidations, 0);
}

TEST_F(NCLListBoxInputTest, KeysAndClicksOfAMultiSelectList) {
  fList.SetMultiSelect(true);
  struct TStep {
    const char* Name;
    std::function<void()> Do;
    std::vector<int> Selected;
    int ItemIndex;
  };
  const TStep steps[] = {
      {"click", [&] { ClickRow(1); }, {1}, 1},
      {"shift-click extends to the row", [&] { ClickRow(3, ssShift); }, {1, 2, 3}, 3},
      {"ctrl-click toggles a row off", [&] { ClickRow(2, ssCtrl); }, {1, 3}, 2},
      {"ctrl-click toggles it on", [&] { ClickRow(4, ssCtrl); }, {1, 3, 4}, 4},
      {"a plain click selects the row alone", [&] { ClickRow(0); }, {0}, 0},
      {"shift+down extends", [&] { TUserInput::PressKey(VK_DOWN, ssShift); }, {0, 1}, 1},
      {"down moves the selection", [&] { TUserInput::PressKey(VK_DOWN); }, {2}, 2},
      {"up", [&] { TUserInput::PressKey(VK_UP); }, {1}, 1},
      {"shift+end extends to the last", [&] { TUserInput::PressKey(VK_END, ssShift); }, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
      {"home", [&] { TUserInput::PressKey(VK_HOME); }, {0}, 0},
      {"up at the top stays", [&] { TUserInput::PressKey(VK_UP); }, {0}, 0},
  };
  for (const TStep& s : steps) {
    s.Do();
    EXPECT_EQ(Selection(), s.Selected) << s.Name;
    EXPECT_EQ(fList.ItemIndex(), s.ItemIndex) << s.Name;
  }
}

TEST_F(NCLListBoxInputTest, PageKeysMoveByTheVisibleRows) {
  ClickRow(0);
  TUserInput::PressKey(VK_NEXT);
  EXPECT_EQ(fList.ItemIndex(), 4);  // the last fully visible row
  EXPECT_EQ(fList.TopIndex(), 0);
  TUserInput::PressKey(VK_NEXT);
  EXPECT_EQ(fList.ItemIndex(), 8);
  EXPECT_EQ(fList.TopIndex(), 4);
  TUserInput::PressKey(VK_NEXT);
  EXPECT_EQ(fList.ItemIndex(), 9);
  TUserInput::PressKey(VK_PRIOR);
  EXPECT_EQ(fList.ItemIndex(), fList.TopIndex());
  // Of an empty list the keys change nothing.
  fList.SetItems({});
  TUserInput::PressKey(VK_NEXT);
  TUserInput::PressKey(VK_END);
  TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(fList.ItemIndex(), -1);
}

TEST_F(NCLListBoxInputTest, UnderACustomStyleTheRowsChosenByKeysShowWithAndWithoutFocus) {
  TKitStyleScope kit;
  fList.RecreateWnd();
  fList.SetMultiSelect(true);
  const auto plain = nx_graphics::ColorToPixel(StyleServices().GetStyleColor(scListBox));
  const auto active = nx_graphics::ColorToPixel(kActiveBackColor);
  ClickRow(0);
  TUserInput::PressKey(VK_DOWN);
  TUserInput::PressKey(VK_DOWN, ssShift);
  ASSERT_EQ(Selection(), (std::vector<int>{1, 2}));
  EXPECT_EQ(RowPixel(0), plain);
  EXPECT_EQ(RowPixel(1), active);
  EXPECT_EQ(RowPixel(2), active);
  EXPECT_EQ(RowPixel(3), plain);
  // The focus leaves by the Tab key.
  TUserInput::PressKey(VK_TAB);
  ASSERT_FALSE(fList.Focused());
  EXPECT_EQ(RowPixel(1), nx_graphics::ColorToPixel(kNoFocusBackColor));
  EXPECT_EQ(RowPixel(2), nx_graphics::ColorToPixel(kNoFocusBackColor));
  // A change of the list's style re-creates the window; the two rows stay chosen.
  fList.SetStyle(nx_widgets::TListBoxStyle::lbOwnerDrawFixed);
  EXPECT_EQ(Selection(), (std::vector<int>{1, 2}));
  EXPECT_EQ(RowPixel(1), nx_graphics::ColorToPixel(kNoFocusBackColor));
}

}  // namespace
}  // namespace nvcl_test

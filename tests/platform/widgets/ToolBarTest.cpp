// The tool bar: its buttons laid out in a row, the hot button (never a disabled one or a
// separator), presses and clicks, check buttons, a split button's arrow part dropping its
// menu down through the drop-down notification, the edges, and its plain picture.
#include "platform/widgets/ToolBar.h"

#include "platform/Files.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>

namespace widgets_test {
namespace {

// Drives a live tool bar on a shown 240 by 60 form and checks where its buttons lie, how they
// answer the mouse and what they paint. SetUp puts the bar at the form's top, and Add appends
// buttons, so the order of the Add calls fixes the index by which a test asks the bar about an
// item. Mouse input is given in the bar's client coordinates, which makes the x of a step decide
// the button it hits. The bar is declared after the form and is therefore destroyed before it.
class ToolBarWidgetTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(0, 0, 240, 60);
    fForm.Show();
    fBar.SetParent(&fForm);
    fBar.SetAlign(TAlign::alTop);
  }
  TToolButton* Add(TToolButtonStyle AStyle, const String& ACaption) {
    auto* b = new TToolButton(&fForm, &fBar);
    b->SetStyle(AStyle);
    b->SetCaption(ACaption);
    return b;
  }
  TForm fForm{nullptr};
  TToolBar fBar{&fForm};
};

TEST_F(ToolBarWidgetTest, ButtonsLieInARowAndHiddenOnesTakeNoRoom) {
  Add(TToolButtonStyle::tbsButton, u"A");
  Add(TToolButtonStyle::tbsSeparator, u"");
  TToolButton* split = Add(TToolButtonStyle::tbsDropDown, u"B");
  TToolButton* hidden = Add(TToolButtonStyle::tbsButton, u"C");
  Add(TToolButtonStyle::tbsButton, u"D");
  hidden->SetVisible(false);
  // A plain button is 23 wide, a separator 8 and a split button 23 + 15 = 38, so the left edges
  // run 0, 23, 31 and then 69. The hidden button keeps index 3 but has an empty rectangle, and the
  // next one starts at 69 as if it were not there.
  EXPECT_EQ(fBar.ItemRect(0), (TRect{0, 0, 23, 22}));
  EXPECT_EQ(fBar.ItemRect(1), (TRect{23, 0, 31, 22}));
  EXPECT_EQ(fBar.ItemRect(2), (TRect{31, 0, 31 + 23 + 15, 22}));
  EXPECT_EQ(fBar.ItemRect(3), TRect{});
  EXPECT_EQ(fBar.ItemRect(4), (TRect{69, 0, 92, 22}));
  // An index past the last button gives an empty rectangle instead of an error.
  EXPECT_EQ(fBar.ItemRect(9), TRect{});
  EXPECT_EQ(fBar.DropDownWidth(2), 15);
  EXPECT_EQ(fBar.DropDownWidth(0), 0);
  EXPECT_EQ(split->StyleBits(), BTNS_DROPDOWN);
  EXPECT_EQ(hidden->StateBits(), TBSTATE_ENABLED | TBSTATE_HIDDEN);
  delete hidden;
  // Deleting a button takes it out of the bar: five were added, four remain.
  EXPECT_EQ(fBar.ButtonCount(), 4);
}

TEST_F(ToolBarWidgetTest, TheHotButtonIsNeverADisabledOneAndPressesClick) {
  std::vector<std::string> log;
  TToolButton* a = Add(TToolButtonStyle::tbsButton, u"A");
  a->OnClick = [&](TObject*) { log.push_back("A"); };
  Add(TToolButtonStyle::tbsButton, u"B")->SetEnabled(false);
  TToolButton* check = Add(TToolButtonStyle::tbsCheck, u"C");
  TUserInput::MouseMove(fBar, 5, 5);
  EXPECT_EQ(fBar.HotItem(), 0);
  // The buttons start at 0, 23 and 46, so x 28 lies on the disabled one. The hot item is cleared,
  // not left at the button the mouse came from.
  TUserInput::MouseMove(fBar, 28, 5);
  EXPECT_EQ(fBar.HotItem(), -1);
  TUserInput::MouseDown(fBar, 5, 5);
  EXPECT_TRUE(a->Pressed());
  EXPECT_EQ(a->StateBits() & TBSTATE_PRESSED, TBSTATE_PRESSED);
  TUserInput::MouseUp(fBar, 5, 5);
  EXPECT_FALSE(a->Pressed());
  EXPECT_EQ(log, std::vector<std::string>{"A"});
  // Released elsewhere: no click.
  TUserInput::MouseDown(fBar, 5, 5);
  // The last button ends at 69, so x 100 is beyond the row and the release hits nothing.
  TUserInput::MouseMove(fBar, 100, 5);
  TUserInput::MouseUp(fBar, 100, 5);
  EXPECT_EQ(log.size(), 1u);
  TUserInput::Click(fBar, 28, 5);  // disabled
  // x 50 falls in the check button (46 to 69), and a single click leaves it down.
  TUserInput::Click(fBar, 50, 5);
  EXPECT_TRUE(check->Down());
  EXPECT_EQ(check->StateBits() & TBSTATE_CHECKED, TBSTATE_CHECKED);
}

TEST_F(ToolBarWidgetTest, TheArrowPartDropsTheMenuDownThroughTheNotification) {
  TPopupMenu menu(&fForm);
  TToolButton* split = Add(TToolButtonStyle::tbsDropDown, u"A");
  split->SetDropdownMenu(&menu);
  int clicks = 0;
  split->OnClick = [&](TObject*) { ++clicks; };
  // The split button covers 0 to 38 with its arrow part from 23 on, so x 30 hits the arrow and x 5
  // the main part.
  TUserInput::Click(fBar, 30, 5);
  EXPECT_EQ(menu.PopupCount(), 1);
  // The menu opens at the button's bottom left corner, (0, 22) in the bar, converted to screen
  // coordinates.
  EXPECT_EQ(menu.PopupPoint(), ClientToScreen(fBar, TPoint{0, 22}));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(fBar.DroppedDownItem(), -1);
  TUserInput::Click(fBar, 60, 5);  // off the buttons
  TUserInput::Click(fBar, 5, 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(menu.PopupCount(), 1);
}

TEST_F(ToolBarWidgetTest, PaintsItsButtonsAndEdges) {
  Add(TToolButtonStyle::tbsButton, u"A");
  Add(TToolButtonStyle::tbsCheck, u"B")->SetDown(true);
  Add(TToolButtonStyle::tbsSeparator, u"");
  Add(TToolButtonStyle::tbsDropDown, u"C");
  Add(TToolButtonStyle::tbsButton, u"D")->SetEnabled(false);
  fBar.SetShowCaptions(true);
  fBar.SetEdgeBorders(true);
  // The edges take 2 pixels on each side, 4 in each direction, while client coordinates still
  // start at 0. The pixel checks below therefore add 2 to reach the same spot in the form's
  // picture.
  EXPECT_EQ(fBar.ClientRect(), (TRect{0, 0, fBar.Width() - 4, fBar.Height() - 4}));
  // The mouse must be over the first button before the picture is taken, or no button would be hot
  // and the raised frame checked below would be missing.
  TUserInput::MouseMove(fBar, 5, 5);
  const TSurface s = RenderToSurface(fForm);
  nx_test::TTempFolder folder("toolbar");
  RenderToPng(fForm, folder.PathOf("tool_bar_widget.png"));
  EXPECT_TRUE(FileExists(folder.PathOf("tool_bar_widget.png")));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/tool_bar_widget.png"));
  // The hot button's raised frame and the down button's sunken one (client at (2, 2)).
  EXPECT_EQ(s.Pixel(2, 2 + 10), nx_graphics::ColorToPixel(nx_graphics::clBtnHighlight));
  EXPECT_EQ(s.Pixel(2 + 23, 2 + 10), nx_graphics::ColorToPixel(nx_graphics::clBtnShadow));
}

}  // namespace
}  // namespace widgets_test

// The tool bar: its buttons laid out in a row, the hot button (never a disabled one or a
// separator), presses and clicks, check buttons, a split button's arrow part dropping its
// menu down through the drop-down notification, the edges, its plain picture (in a list
// the image left of the caption) and the buttons' hints after the mouse rests on them.
#include "platform/widgets/menus/ToolBar.h"

#include "platform/files/Files.h"
#include "platform/graphics/Png.h"
#include "platform/widgets/kernel/HintWindow.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>

namespace widgets_test {
namespace {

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
  EXPECT_EQ(fBar.ItemRect(0), (TRect{0, 0, 23, 22}));
  EXPECT_EQ(fBar.ItemRect(1), (TRect{23, 0, 31, 22}));
  EXPECT_EQ(fBar.ItemRect(2), (TRect{31, 0, 31 + 23 + 15, 22}));
  EXPECT_EQ(fBar.ItemRect(3), TRect{});
  EXPECT_EQ(fBar.ItemRect(4), (TRect{69, 0, 92, 22}));
  EXPECT_EQ(fBar.ItemRect(9), TRect{});
  EXPECT_EQ(fBar.DropDownWidth(2), 15);
  EXPECT_EQ(fBar.DropDownWidth(0), 0);
  EXPECT_EQ(split->StyleBits(), BTNS_DROPDOWN);
  EXPECT_EQ(hidden->StateBits(), TBSTATE_ENABLED | TBSTATE_HIDDEN);
  delete hidden;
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
  TUserInput::MouseMove(fBar, 100, 5);
  TUserInput::MouseUp(fBar, 100, 5);
  EXPECT_EQ(log.size(), 1u);
  TUserInput::Click(fBar, 28, 5);  // disabled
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
  TUserInput::Click(fBar, 30, 5);
  EXPECT_EQ(menu.PopupCount(), 1);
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
  EXPECT_EQ(fBar.ClientRect(), (TRect{0, 0, fBar.Width() - 4, fBar.Height() - 4}));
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

TEST_F(ToolBarWidgetTest, AButtonShowsItsHintOnceTheMouseRestsOnIt) {
  fForm.SetBounds(0, 0, 240, 120);
  TToolButton* a = Add(TToolButtonStyle::tbsButton, u"A");
  a->SetHint(u"Spustiť meranie");
  a->SetShowHint(true);
  Add(TToolButtonStyle::tbsButton, u"B")->SetHint(u"not shown");  // ShowHint off
  TToolButton* c = Add(TToolButtonStyle::tbsButton, u"C");
  c->SetHint(u"Tretí");
  c->SetShowHint(true);
  auto shown = [&] { return fBar.HintWindow() && fBar.HintWindow()->Visible(); };

  TUserInput::MouseMove(fBar, 5, 5);
  fApp.AdvanceClock(kHintPause - 1);
  EXPECT_FALSE(shown());
  fApp.AdvanceClock(1);
  ASSERT_TRUE(shown());
  EXPECT_EQ(fBar.HintWindow()->HintText(), u"Spustiť meranie");
  // Under the mouse pointer, never activated or focused.
  const TPoint under = ClientToScreen(fBar, TPoint{5, 25});
  EXPECT_EQ((TPoint{fBar.HintWindow()->Left(), fBar.HintWindow()->Top()}), under);
  EXPECT_FALSE(fBar.HintWindow()->CanFocus());
  nx_test::TTempFolder folder("toolbar_hint");
  const String file = folder.PathOf("tool_bar_hint.png");
  RenderToPng(*fBar.HintWindow(), file);
  const TSurface picture = nx_graphics::ReadPngFile(file);
  EXPECT_EQ(picture.Pixel(picture.Width() - 3, picture.Height() / 2), nx_graphics::ColorToPixel(nx_graphics::clInfoBk));
  bool text = false;
  for (int x = 3; x < picture.Width() - 3; ++x)
    text = text || picture.Pixel(x, picture.Height() / 2) != nx_graphics::ColorToPixel(nx_graphics::clInfoBk);
  EXPECT_TRUE(text);
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(*fBar.HintWindow(), Utf8ToString(std::string(keep) + "/tool_bar_hint.png"));

  // Moving on the button keeps it; after the hide pause it goes and stays away there.
  TUserInput::MouseMove(fBar, 8, 6);
  EXPECT_TRUE(shown());
  fApp.AdvanceClock(kHintHidePause);
  EXPECT_FALSE(shown());
  TUserInput::MouseMove(fBar, 9, 6);
  fApp.AdvanceClock(2 * kHintPause);
  EXPECT_FALSE(shown());
  // A button without ShowHint shows none; the next one its own; a press takes it away.
  TUserInput::MouseMove(fBar, 28, 5);
  fApp.AdvanceClock(kHintPause);
  EXPECT_FALSE(shown());
  EXPECT_EQ(fBar.HintItem(), -1);
  TUserInput::MouseMove(fBar, 51, 5);
  fApp.AdvanceClock(kHintPause);
  ASSERT_TRUE(shown());
  EXPECT_EQ(fBar.HintWindow()->HintText(), u"Tretí");
  TUserInput::MouseDown(fBar, 51, 5);
  EXPECT_FALSE(shown());
  TUserInput::MouseUp(fBar, 51, 5);
  fApp.AdvanceClock(kHintPause);
  EXPECT_FALSE(shown());
  // Leaving the bar drops a hint that was waiting.
  TUserInput::MouseMove(fBar, 5, 5);
  TUserInput::MouseMove(fForm, 120, 80);
  fApp.AdvanceClock(kHintPause);
  EXPECT_FALSE(shown());
  EXPECT_EQ(fBar.HintItem(), -1);
}

TEST_F(ToolBarWidgetTest, ABarWhoseHintWasShownGoesWithItsParentForm) {
  // The hint's window is a child of the bar: freeing the form frees the bar's children
  // before the bar itself, and the window must not be freed twice (the sanitizer tells).
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 240, 120);
  form->Show();
  auto* bar = new TToolBar(form);
  bar->SetParent(form);
  bar->SetAlign(TAlign::alTop);
  auto* a = new TToolButton(form, bar);
  a->SetCaption(u"A");
  a->SetHint(u"Spustiť meranie");
  a->SetShowHint(true);
  TUserInput::MouseMove(*bar, 5, 5);
  fApp.AdvanceClock(kHintPause);
  ASSERT_TRUE(bar->HintWindow() && bar->HintWindow()->Visible());
  TObject::Free(form);
}

TEST_F(ToolBarWidgetTest, InAListTheImageStandsLeftOfTheCaption) {
  nx_graphics::TImageList images(16, 16);
  TSurface strip(32, 16, nx_graphics::ColorToPixel(nx_graphics::clRed));
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) strip.SetPixel(x, y, nx_graphics::ColorToPixel(nx_graphics::clBlue));
  images.Add(strip);
  fBar.SetImages(&images);
  fBar.SetShowCaptions(true);
  fBar.SetList(true);
  fBar.SetButtonWidth(90);
  TToolButton* start = Add(TToolButtonStyle::tbsButton, u"Štart");
  start->SetImageIndex(0);
  TToolButton* stop = Add(TToolButtonStyle::tbsButton, u"Stop");
  stop->SetImageIndex(1);
  stop->SetEnabled(false);
  const TSurface s = RenderToSurface(fForm);
  nx_test::TTempFolder folder("toolbar_list");
  RenderToPng(fForm, folder.PathOf("tool_bar_list.png"));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/tool_bar_list.png"));
  // The image 5 pixels in, centred in the row; the caption's ink right of it; the disabled
  // button's image dimmed.
  const int mid = fBar.ButtonHeight() / 2;
  EXPECT_EQ(s.Pixel(5 + 8, mid), nx_graphics::ColorToPixel(nx_graphics::clRed));
  EXPECT_EQ(s.Pixel(4, mid), nx_graphics::ColorToPixel(nx_graphics::clBtnFace));
  bool ink = false;
  for (int x = 24; x < 80; ++x)
    for (int y = 2; y < fBar.ButtonHeight() - 2; ++y) {
      const nx_graphics::TPixel p = s.Pixel(x, y);
      ink = ink || ((p & 0xFF) < 110 && ((p >> 8) & 0xFF) < 110 && ((p >> 16) & 0xFF) < 110);
    }
  EXPECT_TRUE(ink);
  EXPECT_NE(s.Pixel(90 + 5 + 8, mid), nx_graphics::ColorToPixel(nx_graphics::clBlue));
  EXPECT_NE(s.Pixel(90 + 5 + 8, mid), nx_graphics::ColorToPixel(nx_graphics::clBtnFace));
}

}  // namespace
}  // namespace widgets_test

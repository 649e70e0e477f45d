// The framework's speed button: the drop-down menu with its arrow mark (pixel rows, the
// embossed disabled mark, the place kept free for it), the pop-up point by the menu's
// alignment, dropping down on a press or by the program (never from a disabled button or at
// design time), and the menu's free notification; the glyph from a named list with its glyph
// count (kept for an index beyond the list), and golden pictures of drop-down buttons.
#include "nx/nvcl/buttons/uNCLSpeedButton.h"

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "platform/classes/ComponentStreams.h"

#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"
#include "tests/support/ExceptionMessage.h"

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace nvcl_test;
using namespace nx_nvcl;
using nx_widgets::TPopupAlignment;
using nx_widgets::TPopupMenu;

class TTestSpeedButton : public TNCLSpeedButton {
 public:
  using TNCLSpeedButton::TNCLSpeedButton;
  TRect ContentOf(const TRect& ABounds) {
    TRect client;
    AdjustContentRect(client, ABounds);
    return client;
  }
};

class DropDownButton : public NvclTest {};

struct TDropDown {
  TForm Form{nullptr};
  TTestSpeedButton* Button;
  TPopupMenu* Menu;
  TDropDown() {
    Form.SetBounds(100, 50, 120, 60);
    Button = new TTestSpeedButton(&Form);
    Button->SetParent(&Form);
    Button->SetBounds(10, 20, 40, 22);
    Menu = new TPopupMenu(&Form);
    Form.ShowForm();
  }
};

// The rows c - 2 .. c + 3 around the centre row c, columns AX - 1 .. AX + 8 (the mark and the
// pixel on its left): '#' where the pixel has AColour.
std::vector<std::string> MarkRows(const nx_graphics::TSurface& APicture, int AX, int ACentre, TColor AColour) {
  std::vector<std::string> rows;
  for (int y = ACentre - 2; y <= ACentre + 3; ++y) {
    std::string row;
    for (int x = AX - 1; x < AX + 9; ++x)
      row += nx_graphics::PixelToColor(APicture.Pixel(x, y)) == nx_graphics::ColorToRGB(AColour) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST_F(DropDownButton, TheArrowMarkIsSevenFiveThreeAndOnePixels) {
  TDropDown d;
  // Without a menu there is no mark.
  const int x = 40 - 11, c = 11;
  const std::vector<std::string> none(6, std::string(10, '.'));
  EXPECT_EQ(none, MarkRows(RenderToSurface(*d.Button), x, c, nx_graphics::clBtnText));
  d.Button->SetDropDownMenu(d.Menu);
  const std::vector<std::string> arrow = {"..........", ".#######..", "..#####...",
                                          "...###....", "....#.....", ".........."};
  EXPECT_EQ(arrow, MarkRows(RenderToSurface(*d.Button), x, c, nx_graphics::clBtnText));
  // Disabled: embossed, the highlight one pixel right and down under the shadow.
  d.Button->SetEnabled(false);
  const nx_graphics::TSurface disabled = RenderToSurface(*d.Button);
  EXPECT_EQ(arrow, MarkRows(disabled, x, c, nx_graphics::clBtnShadow));
  const std::vector<std::string> light = {"..........", "..........", ".......##.",
                                          "......##..", ".....##...", ".....#...."};
  EXPECT_EQ(light, MarkRows(disabled, x, c, nx_graphics::clBtnHighlight));
  // MarkDropDown off: no mark.
  d.Button->SetEnabled(true);
  d.Button->SetMarkDropDown(false);
  EXPECT_EQ(none, MarkRows(RenderToSurface(*d.Button), x, c, nx_graphics::clBtnText));
}

TEST_F(DropDownButton, TheMarksPlaceIsKeptOnlyWithAMenuAndTheMarkOn) {
  TDropDown d;
  const TRect bounds{2, 2, 38, 20};
  EXPECT_EQ(bounds, d.Button->ContentOf(bounds));
  d.Button->SetDropDownMenu(d.Menu);
  EXPECT_EQ((TRect{2, 2, 27, 20}), d.Button->ContentOf(bounds));
  d.Button->SetMarkDropDown(false);
  EXPECT_EQ(bounds, d.Button->ContentOf(bounds));
}

TEST_F(DropDownButton, PopupPointFollowsTheMenusAlignment) {
  TDropDown d;
  EXPECT_FALSE(d.Button->GetDropDownPoint());
  EXPECT_FALSE(d.Button->CheckBtnMenuDropDown());
  d.Button->SetDropDownMenu(d.Menu);
  struct TCase {
    TPopupAlignment Alignment;
    TPoint Client, Screen;
  };
  // The form's client is on the screen at (100, 50), the button at (10, 20) in it.
  const TCase cases[] = {{TPopupAlignment::paLeft, {-1, 22}, {109, 92}},
                         {TPopupAlignment::paRight, {41, 22}, {151, 92}},
                         {TPopupAlignment::paCenter, {20, 22}, {130, 92}}};
  for (const TCase& c : cases) {
    d.Menu->SetAlignment(c.Alignment);
    EXPECT_EQ(c.Client, *d.Button->GetDropDownPoint());
    EXPECT_TRUE(d.Button->CheckBtnMenuDropDown());
    EXPECT_EQ(c.Screen, d.Menu->PopupPoint());
    EXPECT_EQ(d.Button, d.Menu->PopupComponent());
  }
  // With right alignment the menu's right edge is one pixel right of the button's.
  EXPECT_EQ(d.Form.Left() + d.Button->Left() + d.Button->Width() + 1, 151);
}

TEST_F(DropDownButton, APressDropsTheMenuOnlyWhenItPopsUpByItself) {
  TDropDown d;
  int clicks = 0;
  d.Button->OnClick = [&](TObject*) { ++clicks; };
  d.Button->SetDropDownMenu(d.Menu);
  TUserInput::MouseDown(*d.Button, 5, 5);
  EXPECT_EQ(1, d.Menu->PopupCount());
  // The release ran at once: the button is up again and clicked.
  EXPECT_EQ(bsUp, d.Button->State());
  EXPECT_EQ(1, clicks);
  TUserInput::MouseUp(*d.Button, 5, 5);
  EXPECT_EQ(1, clicks);
  d.Menu->SetAutoPopup(false);
  TUserInput::Click(*d.Button, 5, 5);
  EXPECT_EQ(1, d.Menu->PopupCount());
  EXPECT_EQ(2, clicks);
  EXPECT_TRUE(d.Button->CheckBtnMenuDropDown());
  EXPECT_EQ(2, d.Menu->PopupCount());
}

TEST_F(DropDownButton, NoMenuDropsFromADisabledButtonOrAtDesignTime) {
  TDropDown d;
  int clicks = 0;
  d.Button->OnClick = [&](TObject*) { ++clicks; };
  d.Button->SetDropDownMenu(d.Menu);
  d.Button->SetEnabled(false);
  TUserInput::Click(*d.Button, 5, 5);
  EXPECT_EQ(0, d.Menu->PopupCount());
  EXPECT_EQ(0, clicks);
  d.Button->SetEnabled(true);
  TComponentHelper::SetDesigning(d.Button, true);
  EXPECT_FALSE(d.Button->CheckBtnMenuDropDown());
  EXPECT_EQ(0, d.Menu->PopupCount());
}

TEST_F(DropDownButton, AFreedMenuIsForgotten) {
  TDropDown d;
  d.Button->SetDropDownMenu(d.Menu);
  delete d.Menu;
  EXPECT_EQ(nullptr, d.Button->DropDownMenu());
  EXPECT_FALSE(d.Button->GetDropDownPoint());
  // A menu outliving its button forgets it too.
  TPopupMenu menu(nullptr);
  {
    TNCLSpeedButton b(&d.Form);
    b.SetParent(&d.Form);
    b.SetDropDownMenu(&menu);
    EXPECT_TRUE(b.CheckBtnMenuDropDown());
    EXPECT_EQ(&b, menu.PopupComponent());
  }
  EXPECT_EQ(nullptr, menu.PopupComponent());
}

}  // namespace

namespace {

class NamedGlyph : public DropDownButton {
 protected:
  TImageListRegistry fRegistry;
};

TEST_F(NamedGlyph, TheListGivesTheGlyphAndItsCount) {
  TForm form(nullptr);
  TNCLSpeedButton button(&form);
  EXPECT_EQ(-1, button.ImageIndex());
  EXPECT_TRUE(button.MarkDropDown());
  button.SetImageIndex(3);  // no list yet: nothing loaded
  EXPECT_TRUE(button.Glyph().Empty());
  button.SetImageListName(u"DBNavigatorImages2020");
  EXPECT_FALSE(button.IsGlyphStored());
  EXPECT_EQ(64, button.Glyph().Width());
  EXPECT_EQ(16, button.Glyph().Height());
  EXPECT_EQ(4, button.NumGlyphs());
  // A one-glyph list: the count follows the list.
  button.SetImageListName(u"MessageBoxTypeImages");
  EXPECT_EQ(32, button.Glyph().Width());
  EXPECT_EQ(1, button.NumGlyphs());
  // -1 is ignored; the same index again does not load again.
  button.SetImageIndex(-1);
  EXPECT_EQ(3, button.ImageIndex());
  nx_graphics::TBitmap marked;
  marked.Surface() = Filled(8, 8, nx_graphics::clLime);
  button.SetGlyph(marked);
  button.SetImageIndex(3);
  EXPECT_EQ(8, button.Glyph().Width());
  button.SetImageIndex(2);
  EXPECT_EQ(32, button.Glyph().Width());
  button.SetImageListName(u"");
  EXPECT_EQ(32, button.Glyph().Width()) << "an empty name loads nothing";
  EXPECT_TRUE(button.IsGlyphStored());
}

TEST_F(NamedGlyph, AnIndexBeyondTheListKeepsTheGlyph) {
  TForm form(nullptr);
  TNCLSpeedButton button(&form);
  button.SetImageListName(u"DBNavigatorImages2020");
  button.SetImageIndex(2);
  const nx_graphics::TSurface shown = button.Glyph().Surface();
  ASSERT_EQ(64, shown.Width());
  for (int index : {12, INT_MAX}) {
    button.SetImageIndex(index);
    EXPECT_EQ(index, button.ImageIndex());
    EXPECT_EQ(shown, button.Glyph().Surface()) << index;
    EXPECT_EQ(4, button.NumGlyphs());
  }
}

TEST_F(NamedGlyph, AnUnknownListRaisesFromTheIndexSetter) {
  TForm form(nullptr);
  TNCLSpeedButton button(&form);
  button.SetImageIndex(0);
  EXPECT_THROW(button.SetImageListName(u"NicTakeho"), EImageListACe);
  EXPECT_EQ("ImageList s menom 'NicTakeho' neexistuje",
            Narrow(nx_test::MessageOf<EImageListACe>([&] { button.SetImageIndex(1); })));
}

// The index is stored before its glyph is loaded: a list that is not registered leaves the
// index set, and naming a registered list afterwards loads that index's glyph.
TEST_F(NamedGlyph, AnIndexOfAnUnknownListIsKeptForTheNextName) {
  TForm form(nullptr);
  TNCLSpeedButton button(&form);
  button.SetImageListName(u"NicTakeho");
  EXPECT_THROW(button.SetImageIndex(1), EImageListACe);
  EXPECT_EQ(1, button.ImageIndex());
  button.SetImageListName(u"DBNavigatorImages2020");
  EXPECT_EQ(64, button.Glyph().Width());
  EXPECT_EQ(4, button.NumGlyphs());
  // The same name again loads nothing.
  nx_graphics::TBitmap marked;
  marked.Surface() = Filled(8, 8, nx_graphics::clLime);
  button.SetGlyph(marked);
  button.SetImageListName(u"DBNavigatorImages2020");
  EXPECT_EQ(8, button.Glyph().Width());
}

// A form file names the list and the index: the index read is the button's own (the one of
// its named list, whose picture becomes the glyph), and it is written once, as the button's.
TEST_F(NamedGlyph, AFormFileGivesTheNamedListsIndex) {
  TMemoryStream binary;
  ObjectTextToBinary(u"object B: TNCLSpeedButton\n"
                     u"  ImageListName = 'DBNavigatorImages2020'\n"
                     u"  ImageIndex = 2\n"
                     u"end\n",
                     binary);
  TForm form(nullptr);
  TNCLSpeedButton button(&form);
  binary.SetPosition(0);
  TComponentReader(binary).ReadRootComponent(button);
  EXPECT_EQ(2, button.ImageIndex());
  EXPECT_EQ(64, button.Glyph().Width()) << "the picture of the list's image 2";
  EXPECT_EQ(-1, static_cast<TVCLSpeedButton&>(button).ImageIndex()) << "the glyph's own index is not the list's";

  TMemoryStream written;
  TComponentWriter(written).WriteRootComponent(button, u"B", nullptr);
  written.SetPosition(0);
  TNCLSpeedButton again(&form);
  TComponentReader(written).ReadRootComponent(again);
  EXPECT_EQ(2, again.ImageIndex());
  EXPECT_EQ(64, again.Glyph().Width());
}

// Navigator buttons with a drop-down mark, up, hot, down and disabled.
std::vector<nx_graphics::TSurface> NavigatorButtons() {
  std::vector<nx_graphics::TSurface> pictures;
  for (int state = 0; state < 4; ++state) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 92, 34);
    auto* b = new TNCLSpeedButton(&form);
    b->SetParent(&form);
    b->SetBounds(4, 4, 84, 26);
    b->SetImageListName(u"DBNavigatorImages2020");
    b->SetImageIndex(state + 1);
    b->SetText(u"Ďalej");
    b->SetDropDownMenu(new TPopupMenu(&form));
    form.ShowForm();
    if (state == 1) TUserInput::MouseMove(*b, 20, 10);
    if (state == 2) {
      b->DropDownMenu()->SetAutoPopup(false);
      TUserInput::MouseDown(*b, 20, 10);
    }
    if (state == 3) b->SetEnabled(false);
    pictures.push_back(RenderToSurface(form));
  }
  return pictures;
}

TEST_F(NamedGlyph, GoldenDropDownButtonsInThePlainStyleAndAStyle) {
  std::vector<std::vector<nx_graphics::TSurface>> rows;
  rows.push_back(NavigatorButtons());
  {
    TKitStyle kit;
    rows.push_back(NavigatorButtons());
  }
  EXPECT_TRUE(MatchesGolden(Grid(rows), "drop_down_speed_buttons"));
}

}  // namespace

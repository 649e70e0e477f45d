// The application's speed button: known by its published name with the properties of the
// control library's button, and its picture with a named glyph and the drop-down mark.
#include "nx/nvcl/buttons/uNxSpeedButton.h"

#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "platform/classes/TypInfo.h"
#include "platform/widgets/backends/Cursors.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"

namespace nx_speed_button_test {

using namespace nvcl_test;
using namespace nx_nvcl;
using nx_widgets::TPopupMenu;

class NxSpeedButton : public NvclTest {
 protected:
  TImageListRegistry fRegistry;
};

TEST_F(NxSpeedButton, PublishedWithTheLibrarysProperties) {
  RegisterNCLControlClasses();
  TForm form(nullptr);
  auto* button = new TNxSpeedButton(&form);
  const TPublishedClass* published = PublishedClassOf(button);
  ASSERT_NE(nullptr, published);
  EXPECT_EQ(u"TNxSpeedButton", published->ClassName());
  SetStrProp(button, GetPropInfo(button, u"ImageListName"), u"DBNavigatorImages2020");
  EXPECT_EQ(u"DBNavigatorImages2020", button->ImageListName());
}

TEST_F(NxSpeedButton, GoldenSpeedButton) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 34);
  auto* b = new TNxSpeedButton(&form);
  b->SetParent(&form);
  b->SetBounds(4, 4, 92, 26);
  b->SetImageListName(u"DBNavigatorImages2020");
  b->SetImageIndex(2);
  b->SetText(u"Ďalší");
  b->SetDropDownMenu(new TPopupMenu(&form));
  form.ShowForm();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(form), "nx_speed_button"));
}


// A click of the user clicks the button once; the mouse over a control that asks for the
// drag-copy cursor (-23) shows it.
TEST_F(NxSpeedButton, ClickedByTheUserAndTheDragCopyCursorShown) {
  EXPECT_EQ(crDragCopy, -23);
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 60);
  auto* b = new TNxSpeedButton(&form);
  b->SetParent(&form);
  b->SetBounds(4, 4, 60, 26);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  auto* target = new TWinControl(&form);
  target->SetParent(&form);
  target->SetBounds(100, 4, 60, 40);
  target->SetCursor(crDragCopy);
  form.ShowForm();
  TUserInput::Click(*b, 30, 13);
  EXPECT_EQ(clicks, 1);
  TUserInput::MouseMove(*target, 10, 10);
  EXPECT_EQ(Headless().Cursor(), crDragCopy);
}

// The application's button is the library's button: the same picture in each state; the
// drag-copy cursor has a picture of its own with its hot spot on it.
TEST_F(NxSpeedButton, ThePictureOfTheLibrarysButtonAndTheDragCopyCursorsOwnPicture) {
  const auto picture = [](bool ANx, int AState) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 34);
    TNCLSpeedButton* b = ANx ? new TNxSpeedButton(&form) : new TNCLSpeedButton(&form);
    b->SetParent(&form);
    b->SetBounds(4, 4, 92, 26);
    b->SetImageListName(u"DBNavigatorImages2020");
    b->SetImageIndex(1);
    b->SetText(u"Predošlý");
    b->SetFlat(AState == 3);
    form.ShowForm();
    if (AState == 1) b->SetEnabled(false);
    if (AState == 2) TUserInput::MouseDown(*b, 10, 10);
    if (AState == 3) TUserInput::MouseMove(*b, 10, 10);
    TSurface s = RenderToSurface(form);
    if (AState == 2) TUserInput::MouseUp(*b, 10, 10);
    return s;
  };
  for (int state = 0; state < 4; ++state) EXPECT_TRUE(picture(true, state) == picture(false, state)) << state;
  const nx_widgets::TCursorImage cursor = nx_widgets::DragCopyCursorImage();
  ASSERT_EQ(cursor.Image.Width(), 32);
  ASSERT_EQ(cursor.Image.Height(), 32);
  EXPECT_GE(cursor.HotSpot.X, 0);
  EXPECT_GE(cursor.HotSpot.Y, 0);
  EXPECT_NE(nx_graphics::PixelAlpha(cursor.Image.Pixel(cursor.HotSpot.X, cursor.HotSpot.Y)), 0);
}

}  // namespace nx_speed_button_test

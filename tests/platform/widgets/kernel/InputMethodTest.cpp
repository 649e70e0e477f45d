// The input-method stand-in: the state controls save and restore.
#include "platform/widgets/kernel/InputMethod.h"

#include <gtest/gtest.h>

namespace input_method_test {

using namespace nx_widgets;

TEST(InputMethod, KeepsNameLayoutModesAndCompositionPoints) {
  TInputMethod& ime = TInputMethod::Current();
  // Current() hands out a shared object, so whatever ran before could have left its state here.
  ime.Reset();
  EXPECT_FALSE(ime.Available());
  EXPECT_EQ(ime.ImeName(), u"");
  EXPECT_EQ(ime.KeyboardLayout(), 0u);
  EXPECT_EQ(ime.Mode(7), TImeMode::imDontCare) << "a window never set";
  ime.SetMode(7, TImeMode::imHira);
  // A second set with imDontCare must not overwrite imHira.
  ime.SetMode(7, TImeMode::imDontCare);
  EXPECT_EQ(ime.Mode(7), TImeMode::imHira) << "imDontCare keeps the mode";
  ime.SetMode(0, TImeMode::imOpen);
  EXPECT_EQ(ime.Mode(0), TImeMode::imDontCare) << "no window, nothing kept";
  nx_graphics::TPoint at;
  EXPECT_FALSE(ime.CompositionPoint(7, at));
  ime.SetCompositionPoint(7, nx_graphics::TPoint{4, 2});
  // Asserted, because the point read next is only filled in on success.
  ASSERT_TRUE(ime.CompositionPoint(7, at));
  EXPECT_EQ(at.X, 4);
  // Forgetting a window drops both its mode and its composition point.
  ime.ForgetWindow(7);
  EXPECT_EQ(ime.Mode(7), TImeMode::imDontCare);
  EXPECT_FALSE(ime.CompositionPoint(7, at));
  // Name, layout and availability are moved off their defaults first, so the second Reset has
  // something to clear.
  ime.SetImeName(u"Japanese");
  ime.ActivateKeyboardLayout(0x0411);
  ime.SetAvailable(true);
  ime.Reset();
  EXPECT_FALSE(ime.Available());
  EXPECT_EQ(ime.ImeName(), u"");
  EXPECT_EQ(ime.KeyboardLayout(), 0u);
}

}  // namespace input_method_test

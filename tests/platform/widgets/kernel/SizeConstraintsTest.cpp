// Size constraints: a constrained control keeps its size within them whoever sizes it — the
// program or its parent's alignment when the parent shrinks.
#include "platform/widgets/kernel/SizeConstraints.h"

#include "tests/platform/widgets/WidgetTestSupport.h"

namespace widgets_test {
namespace {

class SizeConstraintsTest : public WidgetTest {
 protected:
  void SetUp() override {
    fForm.SetBounds(0, 0, 300, 400);
    fForm.Show();
  }
  TForm fForm{nullptr};
};

TEST_F(SizeConstraintsTest, TheProgramIsHeldToTheConstraints) {
  TConstrained<TWinControl> c(&fForm);
  c.SetParent(&fForm);
  c.SetBounds(0, 0, 100, 100);
  c.SetConstraints(TSizeConstraints{50, 60, 200, 150});
  struct TCase {
    int Width, Height, WantWidth, WantHeight;
  };
  for (const TCase& t : {TCase{10, 10, 50, 60}, TCase{120, 80, 120, 80}, TCase{500, 500, 200, 150}, TCase{0, 0, 50, 60}}) {
    c.SetBounds(5, 6, t.Width, t.Height);
    EXPECT_EQ(c.BoundsRect(), (TRect{5, 6, 5 + t.WantWidth, 6 + t.WantHeight})) << t.Width << "x" << t.Height;
  }
  // Constraints set later size the control into them at once; a maximum below the minimum
  // yields to it; 0 leaves a side free.
  c.SetBounds(0, 0, 100, 100);
  c.SetConstraints(TSizeConstraints{0, 120, 0, 80});
  EXPECT_EQ(c.Height(), 120);
  c.SetConstraints(TSizeConstraints{});
  c.SetBounds(0, 0, 1, 1);
  EXPECT_EQ(c.BoundsRect(), (TRect{0, 0, 1, 1}));
}

TEST_F(SizeConstraintsTest, AnAlignedPanelKeepsItsMinimumWhenTheParentShrinks) {
  // A client-aligned list above a bottom panel of at least 125.
  TWinControl client(&fForm);
  TConstrained<TWinControl> bottom(&fForm);
  bottom.SetParent(&fForm);
  bottom.SetBounds(0, 250, 300, 130);
  bottom.SetAlign(TAlign::alBottom);
  bottom.SetConstraints(TSizeConstraints{0, 125, 0, 0});
  client.SetParent(&fForm);
  client.SetAlign(TAlign::alClient);
  EXPECT_EQ(bottom.BoundsRect(), (TRect{0, fForm.ClientHeight() - 130, 300, fForm.ClientHeight()}));
  // Made lower than its minimum (as a splitter dragged past it would): held at 125, the
  // list takes the room.
  bottom.SetHeight(20);
  EXPECT_EQ(bottom.BoundsRect(), (TRect{0, fForm.ClientHeight() - 125, 300, fForm.ClientHeight()}));
  EXPECT_EQ(client.Height(), fForm.ClientHeight() - 125);
  // The window shrinks below it: the list gives up its room, the panel keeps 125.
  fForm.SetBounds(0, 0, 300, 100);
  bottom.SetHeight(10);
  EXPECT_EQ(bottom.Height(), 125);
  EXPECT_EQ(client.Height(), 0);
}

}  // namespace
}  // namespace widgets_test

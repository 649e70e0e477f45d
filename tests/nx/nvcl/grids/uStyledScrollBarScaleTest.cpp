// The styled scroll bars of the framework's grids at the screen's resolution: in the program's
// own look the arrow buttons are the style's pictures scaled as the bar is.
#include "nx/nvcl/grids/uNCLStringGrid.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/widgets/stylehooks/ScrollingStyleHook.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/OwnStyleScope.h"

namespace nvcl_test {
namespace {

class StyledScrollBarScale : public NvclTest {};

// The black run from an arrow button's left edge along its middle row (the button's frame in
// the own look), with the button's side, at a screen resolution.
struct TButtonFrame {
  int Run = -1;
  int Side = 0;
};

TButtonFrame UpButtonFrame(TForm& AForm, nx_nvcl::TNCLStringGrid& AGrid, int ADpi) {
  nx_graphics::SetScreenPixelsPerInch(ADpi);
  AGrid.RecreateWnd();
  Application().ProcessMessages();
  const nx_graphics::TSurface shown = nx_widgets::RenderToSurface(AGrid);
  auto* hook = dynamic_cast<nx_widgets::TScrollingStyleHook*>(nx_styles::TStyleEngine::HookOf(&AGrid));
  TButtonFrame frame;
  if (!hook) return frame;
  const nx_graphics::TRect up = hook->VertUpButtonRect();
  frame.Side = up.Width();
  const int y = (up.Top + up.Bottom) / 2;
  frame.Run = 0;
  while (frame.Run < up.Width() &&
         (shown.Pixel(up.Left + frame.Run, y) & 0xFFFFFF) == 0)
    ++frame.Run;
  return frame;
}

// At 144 dpi the button's frame is as much wider as the button is, not a 96-dpi picture in a
// black ring.
TEST_F(StyledScrollBarScale, ArrowButtonsAreTheStylesPicturesAtTheScreensScale) {
  TOwnStyleScope own;
  const int before = nx_graphics::ScreenPixelsPerInch();
  TForm form{nullptr};
  form.SetBounds(0, 0, 400, 300);
  auto* grid = new nx_nvcl::TNCLStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 360, 220);
  grid->SetRowCount(200);
  form.ShowForm();
  const TButtonFrame at96 = UpButtonFrame(form, *grid, 96);
  const TButtonFrame at144 = UpButtonFrame(form, *grid, 144);
  nx_graphics::SetScreenPixelsPerInch(before);
  ASSERT_GT(at96.Side, 0);
  ASSERT_GT(at144.Side, at96.Side);
  ASSERT_GT(at96.Run, 0);  // the own look frames its buttons
  EXPECT_LE(at144.Run, (at96.Run * at144.Side + at96.Side - 1) / at96.Side);
}

}  // namespace
}  // namespace nvcl_test

// The framework's scrolling hook on the real grids, in the program's own look at 96 and 144
// dpi: every grid class gets the hook when shown, an arrow, the track and the wheel scroll at
// once, a dragged thumb scrolls nothing until it is let go and then jumps once, and dragged
// past either end it stops at the first or the last page.
#include "nx/nvcl/dbgrid/uNxDBGrid.h"
#include "nx/nvcl/grids/uNCLDBGrid.h"
#include "nx/nvcl/grids/uNCLStringGrid.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/OwnStyleScope.h"

namespace nvcl_test {
namespace {

using nx_nvcl::TNCLScrollingStyleHook;

class ScrollingHookOnGrids : public NvclTest {};

TPoint Centre(const TRect& AR) { return TPoint{(AR.Left + AR.Right) / 2, (AR.Top + AR.Bottom) / 2}; }

TNCLScrollingStyleHook* HookOf(TWinControl& AControl) {
  return dynamic_cast<TNCLScrollingStyleHook*>(nx_styles::TStyleEngine::HookOf(&AControl));
}

TEST_F(ScrollingHookOnGrids, EveryGridClassIsServedByTheHook) {
  TModuleOwnLook look;
  TForm form(nullptr);
  form.SetBounds(0, 0, 600, 300);
  auto place = [&](TWinControl* AGrid, int ALeft) {
    AGrid->SetParent(&form);
    AGrid->SetBounds(ALeft, 0, 140, 200);
    return AGrid;
  };
  TWinControl* grids[] = {place(new nx_nvcl::TNCLStringGrid(&form), 0), place(new nx_nvcl::TNCLDBGrid(&form), 150),
                          place(new nx_nvcl::TNxDBGrid(&form), 300), place(new nx_nvcl::TNxMultiGrid(&form), 450)};
  form.Show();
  RenderToSurface(form);
  for (TWinControl* grid : grids) EXPECT_NE(HookOf(*grid), nullptr) << typeid(*grid).name();
}

TEST_F(ScrollingHookOnGrids, TheThumbScrollsTheStringGridOnceOnReleaseAtBothResolutions) {
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    TDpiGuard scale(dpi);
    TModuleOwnLook look;
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* grid = new nx_nvcl::TNCLStringGrid(&form);
    grid->SetName(u"G");
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 300, 250);
    grid->SetColCount(30);
    grid->SetRowCount(200);
    form.Show();
    fApp.ProcessMessages();
    RenderToSurface(form);
    TNCLScrollingStyleHook* hook = HookOf(*grid);
    ASSERT_NE(hook, nullptr);
    for (bool vert : {true, false}) {
      SCOPED_TRACE(vert ? "vertical" : "horizontal");
      auto pos = [&] { return vert ? grid->TopRow() : grid->LeftCol(); };
      auto thumbCentre = [&] { return Centre(vert ? hook->VertSliderRect() : hook->HorzSliderRect()); };
      // AFrom moved ABy pixels along the bar.
      auto along = [&](TPoint AFrom, int ABy) { return vert ? TPoint{AFrom.X, AFrom.Y + ABy} : TPoint{AFrom.X + ABy, AFrom.Y}; };
      const int first = vert ? grid->FixedRows() : grid->FixedCols();
      ASSERT_EQ(pos(), first);

      const TPoint arrow = Centre(vert ? hook->VertDownButtonRect() : hook->HorzRightButtonRect());
      TUserInput::Click(form, arrow.X, arrow.Y);
      fApp.ProcessMessages();
      EXPECT_EQ(pos(), first + 1);
      const TRect thumb = vert ? hook->VertSliderRect() : hook->HorzSliderRect();
      const TPoint track = along(vert ? TPoint{Centre(thumb).X, thumb.Bottom} : TPoint{thumb.Right, Centre(thumb).Y}, 5);
      TUserInput::Click(form, track.X, track.Y);
      fApp.ProcessMessages();
      const int paged = pos();
      EXPECT_GT(paged, first + 1);

      const TPoint from = thumbCentre();
      TUserInput::MouseDown(form, from.X, from.Y);
      for (int by = 5; by <= 60; by += 5) {
        const TPoint to = along(from, by);
        TUserInput::MouseMove(form, to.X, to.Y);
        fApp.ProcessMessages();
      }
      EXPECT_EQ(pos(), paged) << "nothing scrolls while the thumb is dragged";
      const TPoint released = along(from, 60);
      TUserInput::MouseUp(form, released.X, released.Y);
      fApp.ProcessMessages();
      EXPECT_GT(pos(), paged);

      // Past the start and past the end (off the form, still on a screen).
      for (int by : {-3000, 3000}) {
        const TPoint start = thumbCentre(), to = along(start, by);
        TUserInput::MouseDown(form, start.X, start.Y);
        TUserInput::MouseMove(form, to.X, to.Y);
        TUserInput::MouseUp(form, to.X, to.Y);
        fApp.ProcessMessages();
        if (by < 0) EXPECT_EQ(pos(), first);
      }
      const int last = pos();
      EXPECT_GT(last, first + 10);
      TUserInput::Click(form, arrow.X, arrow.Y);
      fApp.ProcessMessages();
      EXPECT_EQ(pos(), last) << "the last page already";
    }
    // The wheel moves the current row at once, and the rows follow it.
    grid->SetTopRow(grid->FixedRows());
    const int row = grid->Row();
    TUserInput::MouseWheel(*grid, 50, 50, -120);
    fApp.ProcessMessages();
    EXPECT_EQ(grid->Row(), row + 1);
    for (int i = 0; i < 30; ++i) TUserInput::MouseWheel(*grid, 50, 50, -120);
    fApp.ProcessMessages();
    EXPECT_GT(grid->TopRow(), grid->FixedRows());
    EXPECT_EQ(hook->NumberMessage(), 0) << "no trace without the active log";
  }
}

}  // namespace
}  // namespace nvcl_test

// Shared pieces of the grid tests: a form with a grid on it, a draw grid that writes each
// cell's number and counts the cells it paints, and a grid whose hooks the tests steer.
#pragma once

#include "nx/nvcl/grids/uVclGrids.h"
#include "platform/graphics/RasterCanvas.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace grid_test {

using namespace nx_nvcl;
using nx_graphics::TColor;
using nx_graphics::TRect;
using nx_graphics::TSurface;
using nx_widgets::TForm;

// A draw grid that paints the cell's "col:row" (or its running number) and counts the cells.
class TNumberGrid : public TNVclDrawGrid {
 public:
  explicit TNumberGrid(TComponent* AOwner) : TNVclDrawGrid(AOwner) {
    OnDrawCell = [this](TObject*, int ACol, int ARow, const TRect& ARect, TGridDrawState) {
      ++Painted;
      PaintedCells.push_back({ACol, ARow});
      if (!PaintCanvas()) return;
      const String text = Format(u"%d", {ARow * 10 + ACol});
      PaintCanvas()->Brush.Style = nx_graphics::TBrushStyle::bsClear;
      PaintCanvas()->TextRect(ARect, ARect.Left + 3, ARect.Top + 3, text);
    };
  }
  int Painted = 0;
  std::vector<TGridCoord> PaintedCells;
  // Hooks the tests steer.
  std::function<bool(int&, int&)> StartColDragHook;
  int EditLimit = 0;
  TEditStyle EditStyle = TEditStyle::esSimple;
  std::vector<String> PickItems;

  using TNVclCustomGrid::CalcDrawInfo;

 protected:
  bool StartColDrag(int& AOrigin, int& ADestination, nx_graphics::TPoint) override {
    return StartColDragHook ? StartColDragHook(AOrigin, ADestination) : true;
  }
  int FetchEditLimit() override { return EditLimit; }
  TEditStyle FetchEditStyle(int, int) override { return EditStyle; }
  void FetchPickListItems(int, int, TStrings& AItems) override {
    for (const String& s : PickItems) AItems.Add(s);
  }
};

class GridTest : public nvcl_test::NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fForm.SetBounds(0, 0, 400, 200);
  }
  // Puts AGrid on the shown form at (0, 0) with the size given.
  void Place(TNVclCustomGrid& AGrid, int AWidth, int AHeight) {
    AGrid.SetParent(&fForm);
    AGrid.SetBounds(0, 0, AWidth, AHeight);
    fForm.Show();
    AGrid.SetFocus();
    fApp.ProcessMessages();
  }
  TForm fForm{nullptr};
};

// The colour of one pixel of a picture.
inline TColor PixelAt(const TSurface& ASurface, int AX, int AY) {
  return nx_graphics::PixelToColor(ASurface.Pixel(AX, AY));
}

}  // namespace grid_test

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
      const String text = IntToStr(int64_t{ARow} * 10 + ACol);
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

// The user on a control's scroll bar: a click on an arrow or beside the thumb, and the thumb
// dragged. The bar's parts are in window coordinates; the input takes client ones.
struct TScrollBarUser {
  nx_widgets::TScrollingWinControl& Control;
  int Bar;

  nx_widgets::TScrollBarParts Parts() const { return Control.ScrollBarParts(Bar); }
  // The middle of APart in the control's client coordinates.
  nx_graphics::TPoint Middle(const TRect& APart) const {
    const TRect client = Control.ClientRectInWindow();
    return {(APart.Left + APart.Right) / 2 - client.Left, (APart.Top + APart.Bottom) / 2 - client.Top};
  }
  void ClickAt(const TRect& APart) const {
    const nx_graphics::TPoint p = Middle(APart);
    nx_widgets::Application().AdvanceClock(1000);
    nx_widgets::TUserInput::Click(Control, p.X, p.Y);
  }
  void LineDown() const { ClickAt(Parts().SecondArrow); }
  void LineUp() const { ClickAt(Parts().FirstArrow); }
  // A click on the track after (or before) the thumb.
  void PageDown() const {
    const nx_widgets::TScrollBarParts p = Parts();
    TRect after = p.Track;
    (Bar == nx_widgets::SB_HORZ ? after.Left : after.Top) = Bar == nx_widgets::SB_HORZ ? p.Thumb.Right : p.Thumb.Bottom;
    ClickAt(after);
  }
  // Presses the thumb and moves it by ADelta pixels along the bar; releases it when ARelease.
  void DragThumb(int ADelta, bool ARelease = true) const {
    const nx_graphics::TPoint p = Middle(Parts().Thumb);
    nx_widgets::Application().AdvanceClock(1000);
    nx_widgets::TUserInput::MouseDown(Control, p.X, p.Y);
    const int x = Bar == nx_widgets::SB_HORZ ? p.X + ADelta : p.X;
    const int y = Bar == nx_widgets::SB_HORZ ? p.Y : p.Y + ADelta;
    nx_widgets::TUserInput::MouseMove(Control, x, y);
    if (ARelease) nx_widgets::TUserInput::MouseUp(Control, x, y);
  }
  // Drags the thumb by a pixel at a time until the bar tracks APos (or the track ends), then
  // releases it; unless AWait is false, a second after the last input.
  void DragThumbTo(int APos, bool AWait = true) const {
    const nx_graphics::TPoint p = Middle(Parts().Thumb);
    if (AWait) nx_widgets::Application().AdvanceClock(1000);
    nx_widgets::TUserInput::MouseDown(Control, p.X, p.Y);
    const int step = APos < Control.ScrollInfo(Bar).TrackPos ? -1 : 1;
    nx_graphics::TPoint at = p;
    for (int i = 0; i < 2000 && Control.ScrollInfo(Bar).TrackPos != APos; ++i) {
      (Bar == nx_widgets::SB_HORZ ? at.X : at.Y) += step;
      nx_widgets::TUserInput::MouseMove(Control, at.X, at.Y);
    }
    nx_widgets::TUserInput::MouseUp(Control, at.X, at.Y);
  }
};

// The colour of one pixel of a picture.
inline TColor PixelAt(const TSurface& ASurface, int AX, int AY) {
  return nx_graphics::PixelToColor(ASurface.Pixel(AX, AY));
}

}  // namespace grid_test

/*
 * Draws the drag-copy cursor in code on a picture that starts out transparent.
 */
#include "platform/widgets/backends/Cursors.h"

#include "platform/graphics/RasterCanvas.h"

namespace nx_widgets {

using namespace nx_graphics;

TCursorImage DragCopyCursorImage() {
  TCursorImage result{TSurface(32, 32, 0), TPoint{0, 0}};
  TRasterCanvas canvas(result.Image);
  canvas.Pen = TPen{clBlack, 1};
  canvas.Brush = TBrush{clWhite, TBrushStyle::bsSolid};
  canvas.Polygon({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}});
  canvas.Rectangle(Rect(12, 17, 23, 28));
  canvas.Brush.Color = clBlack;
  // The plus is two bars, 7 x 1 and 1 x 7, crossing at (17, 22), the box's centre.
  canvas.FillRect(Rect(14, 22, 21, 23));
  canvas.FillRect(Rect(17, 19, 18, 26));
  return result;
}

}  // namespace nx_widgets

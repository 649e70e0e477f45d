// The pictures of the layer's own cursors (the platform's shapes come from the window
// system): a 32 x 32 RGBA picture, transparent where alpha is 0, and its hot spot.
#pragma once

#include "platform/graphics/Surface.h"

namespace nx_widgets {

struct TCursorImage {
  nx_graphics::TSurface Image;
  nx_graphics::TPoint HotSpot;
};

// crDragCopy: the arrow with a small box holding a plus sign at its lower right; the hot
// spot is the arrow's tip.
TCursorImage DragCopyCursorImage();

}  // namespace nx_widgets

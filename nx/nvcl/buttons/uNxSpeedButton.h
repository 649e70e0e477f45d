// The application's speed button: the control library's speed button (a glyph from a named
// image list, the drop-down menu mark) as forms place it; the data navigator's buttons
// derive from it. The cursor of dragging with copy is the layer's crDragCopy (-23).
#pragma once

#include "nx/nvcl/buttons/uNCLSpeedButton.h"

namespace nx_nvcl {

class TNxSpeedButton : public TNCLSpeedButton {
 public:
  using TNCLSpeedButton::TNCLSpeedButton;
};

}  // namespace nx_nvcl

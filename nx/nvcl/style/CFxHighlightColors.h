// The colours with which controls and grids mark edited components, groups, validation and
// supplier signals: named style colours of the style manager of the global application
// context. A context without the style manager raises the interface-cast error.
#pragma once

#include "platform/graphics/Graphics.h"

namespace nx_nvcl {

class CFxHighlightColors {
 public:
  CFxHighlightColors() = delete;
  // "acl_ActiveEditedComponentBackgroundColor".
  static nx_graphics::TColor Highlight();
  // "acl_GridGroupingColor".
  static nx_graphics::TColor GroupingColor();
  // "acl_GridDynamicGroupingColor".
  static nx_graphics::TColor GridDynamicGroupingColor();
  // While the style services are enabled the style's highlight colour (no named colour is
  // read); otherwise "acl_ActiveRecordHavingFocusBack".
  static nx_graphics::TColor Validation();
  // 0 green, 1 yellow, 2 red ("acl_SignalColor_..."); white for any other value, without
  // a lookup.
  static nx_graphics::TColor SCMSuppliersColors(int AColorType);
};

}  // namespace nx_nvcl

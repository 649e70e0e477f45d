// The framework's bevel: the window layer's bevel painted in one colour instead of the
// classic highlight and shadow. The colour, by VisualStyle and Style:
//
//   bvsVisibleInAllStyles   "acl_BevelPosColorRaised" / "acl_BevelPosColorLowered" (any style)
//   bvsDefault, no custom style    clBtnShadow (raised) / clBtnHighlight (lowered)
//   bvsDefault, custom style       the style's colour for clBtnShadow / scButtonNormal
//
// The lines by Shape (W, H the size): bsBox the outline of (0, 0, W - 1, H - 1); bsFrame
// the outlines of (1, 1, W - 1, H - 1) and (0, 0, W - 2, H - 2); bsTopLine the rows 0 and 1;
// bsBottomLine the rows H - 2 and H - 1; bsLeftLine the columns 0 and 1; bsRightLine the
// columns W - 2 and W - 1; bsSpacer nothing (a dotted frame while designed).
#pragma once

#include "platform/widgets/controls/ExtControls.h"

namespace nx_nvcl {

using nx_widgets::TCanvas;
using nx_widgets::TColor;

enum class TNxBevelVisualStyle { bvsDefault, bvsVisibleInAllStyles };

class TNCLBevel : public nx_widgets::TBevel {
 public:
  using TBevel::TBevel;
  TNxBevelVisualStyle VisualStyle() const { return FVisualStyle; }
  // Stored as it is: the bevel shows it at its next painting.
  void SetVisualStyle(TNxBevelVisualStyle AValue) { FVisualStyle = AValue; }
  // The one colour of the lines now.
  TColor LineColor() const;
  void Paint(TCanvas& ACanvas) override;

 private:
  TNxBevelVisualStyle FVisualStyle = TNxBevelVisualStyle::bvsDefault;
};

class TNxBevel : public TNCLBevel {
 public:
  using TNCLBevel::TNCLBevel;
};

}  // namespace nx_nvcl

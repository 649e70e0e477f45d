// The veil laid over a form while a dialog is open over it: a window named "_blurer" over
// the form's whole client area, filled with its colour blended over the form's own at the
// blend value (of 255). The veil operations of TWinControlHelper (uControlHelpers) make and
// free it.
#pragma once

#include "platform/widgets/kernel/Controls.h"

namespace nx_nvcl {

class TBluringForm : public nx_widgets::TWinControl {
 public:
  using TWinControl::TWinControl;
  // Lies over AControl's client area as its child, on top of its other children.
  void Cover(nx_widgets::TWinControl* AControl, nx_graphics::TColor AColor, int ABlendValue);
  int BlendValue() const { return fBlendValue; }
  void Paint(nx_graphics::TCanvas& ACanvas) override;

 private:
  nx_graphics::TColor fBackground = nx_graphics::clBtnFace;
  int fBlendValue = 255;
};

// The veil's name.
inline constexpr const char16_t* kBlurerName = u"_blurer";

}  // namespace nx_nvcl

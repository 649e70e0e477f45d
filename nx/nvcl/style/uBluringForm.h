// The veil laid over a form while a dialog is open over it: a window named "_blurer" over
// the form's whole client area, its colour blended at the blend value (of 255) over the
// form's picture as it was when the veil came (the form, disabled below its dialog, stays so
// until the veil goes): the form stays seen through it. The veil operations of
// TWinControlHelper (uControlHelpers) make and free it.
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
  // The veil's picture: the covered client area with the colour blended over it (empty when
  // the covered control had no window yet: the colour over its background then).
  nx_graphics::TSurface fPicture;
};

// The veil's name.
inline constexpr const char16_t* kBlurerName = u"_blurer";

}  // namespace nx_nvcl

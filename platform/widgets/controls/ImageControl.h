// The platform's image control: a window-less control that shows a picture at its top-left
// corner. With AutoSize it takes the picture's size whenever the picture changes. A bitmap
// marked transparent leaves its transparent colour out; other pictures blend by their alpha.
// Whoever changes the picture calls PictureChanged.
#pragma once

#include "platform/graphics/Pictures.h"
#include "platform/widgets/kernel/Controls.h"

namespace nx_widgets {

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);

  nx_graphics::TPicture& Picture() { return fPicture; }
  // Sizes the control to the picture (with AutoSize) and repaints it.
  void PictureChanged();
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool AValue);

  void Paint(TCanvas& ACanvas) override;

 private:
  nx_graphics::TPicture fPicture;
  bool fAutoSize = false;
};

}  // namespace nx_widgets

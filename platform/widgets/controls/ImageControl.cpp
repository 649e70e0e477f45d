/*
 * Shows a picture at its own size, never stretched to the control's bounds.
 */
#include "platform/widgets/controls/ImageControl.h"

namespace nx_widgets {

using namespace nx_graphics;

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 105, 105); }

void TImage::PictureChanged() {
  const TGraphic* graphic = fPicture.Graphic();
  // An empty picture leaves the bounds alone, so the control does not collapse to nothing.
  if (fAutoSize && graphic && !graphic->Empty()) SetBounds(Left(), Top(), graphic->Width(), graphic->Height());
  Invalidate();
}

void TImage::SetAutoSize(bool AValue) {
  if (AValue == fAutoSize) return;
  fAutoSize = AValue;
  // Switching on fits the control at once; switching off keeps its present size.
  if (fAutoSize) PictureChanged();
}

void TImage::Paint(TCanvas& ACanvas) {
  const TGraphic* graphic = fPicture.Graphic();
  if (!graphic || graphic->Empty()) return;
  const TRect target = Bounds(0, 0, graphic->Width(), graphic->Height());
  const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
  // Only a bitmap carries a transparent colour, hence the cast.
  if (bitmap && bitmap->Transparent())
    ACanvas.TransparentDraw(target, bitmap->Surface(), bitmap->Surface().BoundsRect(), bitmap->TransparentColor());
  else
    graphic->Draw(ACanvas, target);
}

}  // namespace nx_widgets

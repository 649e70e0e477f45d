#include "nx/nvcl/style/uBluringForm.h"

#include "base/lib/Core/frame/iUlvexClientACe.h"
#include "nx/nvcl/base/uControlHelpers.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TColor;

void TBluringForm::Cover(TWinControl* AControl, TColor AColor, int ABlendValue) {
  SetName(kBlurerName);
  fBackground = AControl->Color() == nx_graphics::clNone ? nx_graphics::clBtnFace : AControl->Color();
  fBlendValue = std::clamp(ABlendValue, 0, 255);
  SetColor(AColor);
  const TRect r = AControl->ClientRect();
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  SetParent(AControl);
  SetVisible(true);
}

void TBluringForm::Paint(nx_graphics::TCanvas& ACanvas) {
  const TColor over = nx_graphics::ColorToRGB(Color());
  const TColor under = nx_graphics::ColorToRGB(fBackground);
  auto mix = [this](int AOver, int AUnder) { return (AOver * fBlendValue + AUnder * (255 - fBlendValue)) / 255; };
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = nx_graphics::RGB(mix(nx_graphics::GetRValue(over), nx_graphics::GetRValue(under)),
                                         mix(nx_graphics::GetGValue(over), nx_graphics::GetGValue(under)),
                                         mix(nx_graphics::GetBValue(over), nx_graphics::GetBValue(under)));
  ACanvas.FillRect(ClientRect());
}

}  // namespace nx_nvcl

// ---- the veil operations of the control extensions

using nx_widgets::TControl;
using nx_widgets::TWinControl;

void TWinControlHelper::Blur(TWinControl* AControl, nx_graphics::TColor AColor, int ABlendValue) {
  auto* veil = new nx_nvcl::TBluringForm(nullptr);
  veil->Cover(AControl, AColor, ABlendValue);
}

void TWinControlHelper::BlurDialog(TWinControl* AControl, const TIntfPtr<INxApplicationContext>& AAppContext) {
  NX_ASSERT(AAppContext != nullptr, u"BlurDialog");
  if (auto client = TryGetExtension<INxUlvexClientACe>(AAppContext); client && client->GetModalDialogVeil())
    Blur(AControl, 0xFFFFFF, 180);
}

void TWinControlHelper::RemoveBlur(TWinControl* AControl) {
  for (int i = 0; i < AControl->ControlCount(); ++i) {
    TControl* c = AControl->Controls(i);
    if (c->Name() != nx_nvcl::kBlurerName) continue;
    c->SetParent(nullptr);
    TObject::Free(c);
    return;
  }
}

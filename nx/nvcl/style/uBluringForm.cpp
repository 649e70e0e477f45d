/*
 * Lays a coloured veil over a control: a child placed on its client area shows a picture of that
 * control already mixed with the veil colour. Blur creates the veil and Cover fills, places and
 * shows it, while RemoveBlur finds it again among the children by its name. The picture is taken
 * once, in Cover, so later changes underneath do not show through.
 */
#include "nx/nvcl/style/uBluringForm.h"

#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TColor;

namespace {
// AOver at the blend value (of 255) over AUnder, channel by channel.
TColor Blend(TColor AOver, TColor AUnder, int ABlendValue) {
  // The weights add up to 255: white at 180 over black gives (255 * 180 + 0 * 75) / 255 = 180.
  auto mix = [ABlendValue](int AO, int AU) { return (AO * ABlendValue + AU * (255 - ABlendValue)) / 255; };
  return nx_graphics::RGB(mix(nx_graphics::GetRValue(AOver), nx_graphics::GetRValue(AUnder)),
                          mix(nx_graphics::GetGValue(AOver), nx_graphics::GetGValue(AUnder)),
                          mix(nx_graphics::GetBValue(AOver), nx_graphics::GetBValue(AUnder)));
}
}  // namespace

void TBluringForm::Cover(TWinControl* AControl, TColor AColor, int ABlendValue) {
  SetName(kBlurerName);
  fBackground = AControl->Color() == nx_graphics::clNone ? nx_graphics::clBtnFace : AControl->Color();
  fBlendValue = std::clamp(ABlendValue, 0, 255);
  SetColor(AColor);
  const TRect r = AControl->ClientRect();
  // Emptied first, so that a control without a window handle leaves no picture and Paint falls
  // back to one flat mixed colour.
  fPicture = nx_graphics::TSurface();
  if (AControl->HandleAllocated()) {
    // The covered form as it is, seen through the veil.
    const TRect client = AControl->ClientRectInWindow();
    fPicture = RenderToSurface(*AControl).Part(
        nx_graphics::Bounds(client.Left + r.Left, client.Top + r.Top, r.Width(), r.Height()));
    const TColor over = nx_graphics::ColorToRGB(AColor);
    for (nx_graphics::TPixel& p : fPicture.Pixels())
      p = nx_graphics::ColorToPixel(Blend(over, nx_graphics::PixelToColor(p), fBlendValue));
  }
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  // Parented only after the rendering above, since the veil could otherwise appear in its own
  // picture.
  SetParent(AControl);
  SetVisible(true);
}

void TBluringForm::Paint(nx_graphics::TCanvas& ACanvas) {
  if (!fPicture.IsEmpty()) {
    ACanvas.Draw(0, 0, fPicture);
    return;
  }
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  ACanvas.Brush.Color = Blend(nx_graphics::ColorToRGB(Color()), nx_graphics::ColorToRGB(fBackground), fBlendValue);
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
  // Without the client extension, or with its setting off, the dialog stays unveiled.
  if (auto client = TryGetExtension<INxUlvexClientACe>(AAppContext); client && client->GetModalDialogVeil())
    Blur(AControl, 0xFFFFFF, 180);
}

void TWinControlHelper::RemoveBlur(TWinControl* AControl) {
  for (int i = 0; i < AControl->ControlCount(); ++i) {
    TControl* c = AControl->Controls(i);
    if (c->Name() != nx_nvcl::kBlurerName) continue;
    // Detaching changes the child list being walked, so the loop must end here; one call removes
    // at most one veil.
    c->SetParent(nullptr);
    TObject::Free(c);
    return;
  }
}

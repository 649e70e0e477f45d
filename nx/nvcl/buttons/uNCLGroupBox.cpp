/*
 * Publishes the group box classes, manages the caption's default, and paints the box under a
 * custom style. The constructor publishes the classes, the first time only. On a paint message the
 * hook fills the background, measures the caption and the frame, and then draws the frame with a
 * gap followed by the caption in that gap. Both measuring methods put the control's font on the
 * canvas themselves, so neither depends on the other having run.
 */
#include "nx/nvcl/buttons/uNCLGroupBox.h"

#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "nx/nvcl/style/uNCLPaintHelpers.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/text/Collation.h"
#include "nx/nvcl/controls/uNCLPublishedCommon.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;

namespace {

void RegisterGroupBoxClasses() {
  // The static's initialiser runs once, on the first construction. Base classes are published
  // before the classes that name them as parent. If a registration throws, the static stays unset
  // and the next construction tries again.
  static const bool done = [] {
    RegisterNCLControlClasses();
    NxPublishClass<TCustomGroupBox>(u"TCustomGroupBox");
    NxPublishClass<TNCLCustGroupBox, TCustomGroupBox>(u"TNCLCustGroupBox");
    auto published = NxPublishClass<TNCLGroupBox, TNCLCustGroupBox>(u"TNCLGroupBox");
    PublishEnabledVisibleCaption(published);
    return true;
  }();
  (void)done;
}

}  // namespace

TNCLCustGroupBox::TNCLCustGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) { RegisterGroupBoxClasses(); }

void TNCLCustGroupBox::SetName(const String& AValue) {
  TCustomGroupBox::SetName(AValue);
  TControlHelper::NameIntoEmptyText(this);
}

bool TNCLCustGroupBox::CaptionStored() const { return TControlHelper::IsOwnCaptionStored(this); }

// ---------------------------------------------------------------------------
// TNCLGroupBoxStyleHook

TRect TNCLGroupBoxStyleHook::GetCaptionRect(TCanvas& ACanvas) {
  TWinControl* control = Control();
  ACanvas.Font = control->Font();
  const String caption = control->Text();
  const int w = caption.empty() ? 0 : ACanvas.TextWidth(caption);
  // An empty caption still gets a line's height, because Paint lowers the frame by half of it.
  const int h = ACanvas.TextHeight(caption.empty() ? String(u"Wy") : caption);
  auto* group = dynamic_cast<TCustomGroupBox*>(control);
  // With a control 200 wide and a caption 40 wide, right-to-left gives 150 to 190, and
  // left-to-right gives 10 to 50.
  if (group && group->BiDiMode() == TBiDiMode::bdRightToLeft)
    return TRect{control->Width() - w - 10, 0, control->Width() - 10, h};
  return TRect{10, 0, w + 10, h};
}

TRect TNCLGroupBoxStyleHook::GetBoxRect(TCanvas& ACanvas) {
  TWinControl* control = Control();
  ACanvas.Font = control->Font();
  // The top edge runs through the middle of the caption: a text 16 high puts it at 16 / 2 + 1 = 9.
  return TRect{0, ACanvas.TextHeight(control->Text()) / 2 + 1, control->Width(), control->Height()};
}

void TNCLGroupBoxStyleHook::PaintBackground(TCanvas& ACanvas) {
  TWinControl* control = Control();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = control->Color();
  ACanvas.FillRect(control->ClientRect());
}

void TNCLGroupBoxStyleHook::PaintFrameAndCaption(TCanvas& ACanvas, const TRect& ACaption, const TRect& ABox) {
  TCustomStyleServices& style = StyleServices();
  TWinControl* control = Control();
  const TThemedElementDetails details =
      style.GetElementDetails(control->Enabled() ? tbGroupBoxNormal : tbGroupBoxDisabled);
  const String text = control->Text();
  // The gap must apply to the frame alone. The clip is restored before the text is drawn, since
  // the caption lies inside the excluded area.
  ACanvas.SaveClip();
  // A caption from 10 to 50 cuts the line from 5 to 55. The limits keep the gap from starting left
  // of 0 and, for a long caption, leave the last 5 pixels of the frame drawn.
  if (!Trim(text).empty())
    ACanvas.ExcludeClipRect(TRect{std::max(ACaption.Left - 5, 0), ACaption.Top,
                                  std::min(ACaption.Right + 5, ABox.Right - 5), ACaption.Bottom});
  style.DrawElement(ACanvas, details, ABox);
  ACanvas.RestoreClip();
  ACanvas.Font = control->Font();
  // Read at paint time: a missing style manager answers its fallback, nothing raises.
  ACanvas.Font.Color = NCLCaptionFontColor(control->Enabled());
  TRect r = ACaption;
  // The text is drawn in two passes over the same rectangle: first without the accelerator's
  // underline, then the underline alone.
  CFxCanvas::TextRectCondens(ACanvas, r, text, tfCenter | tfHidePrefix);
  ACanvas.DrawText(text, r, TextFormatToDrawTextFlags(tfCenter | tfPrefixOnly));
}

void TNCLGroupBoxStyleHook::Paint(TCanvas& ACanvas) {
  if (!StyleServices().Available()) return;
  // The background comes first because it fills the whole client area and would cover the frame
  // and caption.
  PaintBackground(ACanvas);
  const TRect caption = GetCaptionRect(ACanvas);
  TRect box = GetBoxRect(ACanvas);
  // Without a caption the frame starts half the caption's height lower, without a gap.
  if (Trim(Control()->Text()).empty()) box.Top += caption.Height() / 2;
  PaintFrameAndCaption(ACanvas, caption, box);
}

bool TNCLGroupBoxStyleHook::HandleMessage(TMessage& AMessage) {
  TWinControl* control = Control();
  switch (AMessage.Msg) {
    case WM_PAINT: return NCLPaintHookWindow(control, [this](TCanvas& ACanvas) { Paint(ACanvas); });
    // Reporting the background as erased avoids flicker, since Paint fills the whole client area
    // itself.
    case WM_ERASEBKGND: AMessage.Result = 1; return true;
    case CM_ENABLEDCHANGED:
    // The look depends on both the enabled state and the text, so either change asks for a
    // repaint. Returning false leaves the message to its normal handling.
    case CM_TEXTCHANGED: control->Invalidate(); return false;
    default: return false;
  }
}

void RegisterNCLGroupBoxStyleHook() {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TNCLGroupBox), StyleHookClassOf<TNCLGroupBoxStyleHook>());
}

void UnregisterNCLGroupBoxStyleHook() {
  // The class and hook named here must stay the same pair that RegisterNCLGroupBoxStyleHook
  // registers.
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TNCLGroupBox), &typeid(TNCLGroupBoxStyleHook));
  KeepStyleHooked(&typeid(TNCLGroupBox));
}

}  // namespace nx_nvcl

// The framework's group box: the window layer's group box whose caption is stored only when
// it says something, and a style hook that, under a custom style, draws the frame as the
// style's group-box element with a gap round the caption and the caption, condensed until
// it fits, in the named style colours ("acl_StyleFontColor", disabled
// "acl_GlyphFaceEnabled").
#pragma once

#include "platform/widgets/controls/CheckBoxes.h"
#include "platform/widgets/stylehooks/StyleHooks.h"

namespace nx_nvcl {

using nx_widgets::TCanvas;
using nx_widgets::TRect;

class TNCLCustGroupBox : public nx_widgets::TCustomGroupBox {
 public:
  explicit TNCLCustGroupBox(TComponent* AOwner);
  // The caption is the group box's own: not empty, not its name (case ignored), not its
  // action's.
  bool CaptionStored() const;
  // While designed, an empty caption takes the new name.
  void SetName(const String& AValue) override;
};

class TNCLGroupBox : public TNCLCustGroupBox {
 public:
  using TNCLCustGroupBox::TNCLCustGroupBox;
};

class TNCLGroupBoxStyleHook : public nx_widgets::TStyleHook {
 public:
  explicit TNCLGroupBoxStyleHook(nx_widgets::TWinControl* AControl) : TStyleHook(AControl) {}
  bool HandleMessage(TMessage& AMessage) override;
  virtual void Paint(TCanvas& ACanvas);
  virtual void PaintBackground(TCanvas& ACanvas);
  // The caption's rectangle: 10 pixels in from the left (from the right, right-to-left),
  // as wide as the caption and as high as it (as "Wy" when it is empty).
  virtual TRect GetCaptionRect(TCanvas& ACanvas);
  // From half the caption's text height down to the bottom.
  TRect GetBoxRect(TCanvas& ACanvas);

 protected:
  // The style's group-box element (disabled with the control) into ABox, its line stopping
  // 5 pixels before and after a caption that is not blank, then the caption condensed into
  // ACaption in the named caption colour.
  void PaintFrameAndCaption(TCanvas& ACanvas, const TRect& ACaption, const TRect& ABox);
};

// The hook for TNCLGroupBox with the style engine (the unit's start; the stop unregisters).
void RegisterNCLGroupBoxStyleHook();
void UnregisterNCLGroupBoxStyleHook();

}  // namespace nx_nvcl

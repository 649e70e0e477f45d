/*
 * Paints a speed button whose glyph comes from a named image list and which can open a drop-down
 * menu. SetImageIndex and SetImageListName both lead to LoadGlyphFromList once a name and a
 * non-negative index are present, so they can be set in either order. The menu and the mark flag
 * together decide whether content gives up room for the arrow and whether Paint draws it. A press
 * goes from MouseDown through GetDropDownPoint to ShowDropDownMenu. The menu pointer is not owned,
 * so Notification must clear it when the menu is freed.
 */
#include "nx/nvcl/buttons/uNCLSpeedButton.h"

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/iImageListACe.h"
#include "nx/nvcl/services/uHelperTBitMap.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

using namespace nx_graphics;
using nx_widgets::TPopupAlignment;
using nx_widgets::TPopupMenu;

TNCLCustSpeedButton::TNCLCustSpeedButton(TComponent* AOwner) : TVCLSpeedButton(AOwner) {}

TNCLCustSpeedButton::~TNCLCustSpeedButton() = default;

void TNCLCustSpeedButton::SetDropDownMenu(TPopupMenu* AValue) {
  if (AValue == fDropDownMenu) return;
  // The link to an old menu stays: the menu may name this button as its pop-up component.
  fDropDownMenu = AValue;
  // Asks the menu to report its destruction to Notification; without this the pointer would dangle
  // once the menu is freed.
  if (fDropDownMenu) fDropDownMenu->FreeNotification(this);
  // The menu affects the button's look only through the mark, so nothing is redrawn while the mark
  // is off.
  if (fMarkDropDown) Invalidate();
}

void TNCLCustSpeedButton::SetMarkDropDown(bool AValue) {
  if (AValue == fMarkDropDown) return;
  fMarkDropDown = AValue;
  Invalidate();
}

void TNCLCustSpeedButton::Notification(TComponent* AComponent, TOperation AOperation) {
  TVCLSpeedButton::Notification(AComponent, AOperation);
  // A menu that was replaced earlier may still report here; it no longer equals the field and is
  // ignored.
  if (AOperation == TOperation::opRemove && AComponent == fDropDownMenu) {
    fDropDownMenu = nullptr;
    if (fMarkDropDown) Invalidate();
  }
}

void TNCLCustSpeedButton::SetImageIndex(int AValue) {
  // A negative index is ignored, so -1 stands only until the first valid index is set.
  if (AValue == fImageIndex || AValue < 0) return;
  fImageIndex = AValue;
  if (!fImageListName.empty()) LoadGlyphFromList();
}

void TNCLCustSpeedButton::SetImageListName(const String& AValue) {
  if (AValue == fImageListName) return;
  fImageListName = AValue;
  // Clearing the name loads nothing and leaves the glyph as it is.
  if (!fImageListName.empty() && fImageIndex >= 0) LoadGlyphFromList();
}

void TNCLCustSpeedButton::LoadGlyphFromList() {
  // The registry of the global application context; without one nothing is loaded.
  TBitmap glyph;
  TBitmapHelper::LoadFromImageList(glyph, fImageListName, fImageIndex);
  // The lists' pictures are made for 96 dpi: on a screen of another resolution the glyph
  // follows its scale (pixel for pixel, so the transparent colour stays exact).
  const int dpi = nx_graphics::ScreenPixelsPerInch();
  if (!glyph.Empty() && dpi != nx_graphics::kDesignPixelsPerInch) {
    // A copy, because the glyph's own surface is replaced below. At 144 dpi a 16-pixel width
    // becomes 24, and target column 23 reads source column 23 * 16 / 24 = 15, the last one.
    const nx_graphics::TSurface source = glyph.Surface();
    nx_graphics::TSurface scaled(nx_graphics::MulDiv(source.Width(), dpi, nx_graphics::kDesignPixelsPerInch),
                                 nx_graphics::MulDiv(source.Height(), dpi, nx_graphics::kDesignPixelsPerInch));
    for (int y = 0; y < scaled.Height(); ++y)
      for (int x = 0; x < scaled.Width(); ++x)
        scaled.Row(y)[x] = source.Pixel(x * source.Width() / scaled.Width(), y * source.Height() / scaled.Height());
    glyph.Surface() = std::move(scaled);
  }
  // An index the list does not hold loads nothing: the glyph shown stays.
  if (!glyph.Empty()) SetGlyph(glyph);
  // The glyph count belongs to the list, not to the index; without a registry the current count
  // stays.
  if (auto registry = TryGetExtension<INxImageListACe>(GlobalAppContext()))
    SetNumGlyphs(registry->GetGlyphCount(fImageListName));
}

void TNCLCustSpeedButton::AdjustContentRect(TRect& AClient, const TRect& ABounds) {
  TVCLSpeedButton::AdjustContentRect(AClient, ABounds);
  // Takes the same 11 pixels from the right that Paint uses for the arrow, so that content laid
  // out in this rectangle does not run under it.
  if (MarkShown()) AClient.Right -= GetDropDownMarkWidth();
}

void TNCLCustSpeedButton::DrawArrow(TCanvas& ACanvas, int AX, int ACentre, TColor AColour) {
  // Rows of 7, 5, 3 and 1 pixels from the row above the centre down.
  for (int row = 0; row < 4; ++row)
    for (int x = AX + row; x <= AX + 6 - row; ++x) ACanvas.SetPixel(x, ACentre - 1 + row, AColour);
}

void TNCLCustSpeedButton::Paint(TCanvas& ACanvas) {
  TVCLSpeedButton::Paint(ACanvas);
  if (!MarkShown()) return;
  const TRect client = ClientRect();
  // With a client right edge of 50 the arrow starts at 39 and its widest row covers 39 to 45,
  // leaving a margin of four pixels.
  const int x = client.Right - GetDropDownMarkWidth();
  const int centre = client.Top + (client.Bottom - client.Top) / 2;
  if (State() == bsDisabled) {
    // The highlight goes first, one pixel right and down, and the shadow then covers most of it;
    // the reverse order would spoil the embossed look.
    DrawArrow(ACanvas, x + 1, centre + 1, clBtnHighlight);
    DrawArrow(ACanvas, x, centre, clBtnShadow);
  } else {
    DrawArrow(ACanvas, x, centre, clBtnText);
  }
}

// For a button 80 wide and 25 high the points are (-1, 25), (81, 25) and (40, 25) for left, right
// and centre.
std::optional<TPoint> TNCLCustSpeedButton::GetDropDownPoint() const {
  if (!fDropDownMenu) return std::nullopt;
  switch (fDropDownMenu->Alignment()) {
    case TPopupAlignment::paLeft: return TPoint{-1, Height()};
    case TPopupAlignment::paRight: return TPoint{Width() + 1, Height()};
    case TPopupAlignment::paCenter: return TPoint{Width() / 2, Height()};
  }
  return std::nullopt;
}

bool TNCLCustSpeedButton::ShowDropDownMenu(TPoint APoint, bool AForced) {
  if ((ComponentState() & csDesigning) || !fDropDownMenu) return false;
  if (!AForced && !fDropDownMenu->AutoPopup()) return false;
  // Ends modes such as a mouse capture in the form before the menu takes over the input.
  if (nx_widgets::TCustomForm* form = nx_widgets::GetParentForm(this)) form->Perform(WM_CANCELMODE);
  // Set before the menu opens, so that its handlers can find out which button it belongs to.
  fDropDownMenu->SetPopupComponent(this);
  const TPoint screen = nx_widgets::ClientToScreen(*this, APoint);
  fDropDownMenu->Popup(screen.X, screen.Y);
  return true;
}

bool TNCLCustSpeedButton::CheckBtnMenuDropDown() {
  const std::optional<TPoint> point = GetDropDownPoint();
  return point && ShowDropDownMenu(*point, true);
}

void TNCLCustSpeedButton::MouseDown(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX,
                                    int AY) {
  TVCLSpeedButton::MouseDown(AButton, AShift, AX, AY);
  const std::optional<TPoint> point = GetDropDownPoint();
  // The menu may take the real release of the mouse button, so the press is completed here once
  // the menu was shown; otherwise the button could stay down.
  if (point && ShowDropDownMenu(*point, false)) MouseUp(AButton, AShift, AX, AY);
}

}  // namespace nx_nvcl

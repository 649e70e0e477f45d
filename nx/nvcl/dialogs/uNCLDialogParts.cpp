/*
 * Helpers for dialogs built in code: one creates a bare aligned panel, the other sizes a form by
 * its client area.
 */
#include "nx/nvcl/dialogs/uNCLDialogParts.h"

#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

TNCLPanel* NewDialogPanel(TComponent* AOwner, const String& AName, nx_widgets::TWinControl* AParent,
                          nx_widgets::TAlign AAlign) {
  auto* panel = new TNCLPanel(AOwner);
  panel->SetName(AName);
  panel->SetCaption(String());
  panel->SetParent(AParent);
  panel->SetAlign(AAlign);
  panel->SetBevelOuter(nx_widgets::TBevelCut::bvNone);
  return panel;
}

void SetDialogClientSize(nx_widgets::TCustomForm* AForm, int AWidth, int AHeight) {
  const nx_widgets::TSpacing nc = AForm->NonClientWidths();
  // A client area of 400 x 200 with frame widths 8, 30, 8, 8 (left, top, right, bottom) needs 416
  // x 238.
  AForm->SetBounds(AForm->Left(), AForm->Top(), AWidth + nc.Left + nc.Right, AHeight + nc.Top + nc.Bottom);
}

}  // namespace nx_nvcl

#include "nx/nvcl/edits/uNCLComboEdit.h"

#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

TNCLCustComboEdit::TNCLCustComboEdit(TComponent* AOwner) : TNCLCustButtonedEdit(AOwner) {
  Button()->SetVisible(true);
  Button()->SetEnabled(true);
}

void TNCLCustComboEdit::InitButtonImages() {
  TNCLCustButtonedEdit::InitButtonImages();
  Button()->SetImageIndex(2);
  Button()->SetDisabledImageIndex(0);
  Button()->SetHotImageIndex(4);
  Button()->SetPressedImageIndex(4);
}

void TNCLCustComboEdit::DoEnter() {
  // A press of the left button on the edit places the caret itself.
  if (fAutoSelect && nx_widgets::Application().Capture() != this) SelectAll();
  TNCLCustButtonedEdit::DoEnter();
}

}  // namespace nx_nvcl

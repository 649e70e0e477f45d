// The control library's combo edit: a buttoned edit whose button always shows and is
// enabled; the button opens the edit's drop-down (through the buttoned edit's click).
// Entering it selects the whole text (AutoSelect), unless the left button went down on it.
#pragma once

#include "nx/nvcl/edits/uNCLEdit.h"

namespace nx_nvcl {

class TNCLCustComboEdit : public TNCLCustButtonedEdit {
 public:
  explicit TNCLCustComboEdit(TComponent* AOwner);

  bool AutoSelect() const { return fAutoSelect; }
  void SetAutoSelect(bool AValue) { fAutoSelect = AValue; }

  // Made as a multi-line edit (ES_MULTILINE); it still holds one line of text.
  uint32_t WindowStyle() const override { return TNCLCustButtonedEdit::WindowStyle() | nx_widgets::ES_MULTILINE; }
  void InitButtonImages() override;
  // The button's click: the data link into edit mode, then OnButtonClick or ButtonClick.
  void DoButtonClick() { EditButtonClick(); }

 protected:
  void DoEnter() override;

 private:
  bool fAutoSelect = true;
};

}  // namespace nx_nvcl

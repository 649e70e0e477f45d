// TNxComboButton: the combo button that forms place. A menu item's click goes to a linked
// TNxMultiAction's ExecuteItem (unless the button has a handler of its own); under a custom
// style it is painted by the combo button's hook.
#pragma once

#include "nx/nvcl/menus/uNCLComboButton.h"

namespace nx_nvcl {

class TNxComboButton : public TNCLComboButton {
 public:
  using TNCLComboButton::TNCLComboButton;
  void ItemClick(TObject* Sender, int AIndex) override;
};

void RegisterNxComboButtonStyleHook();
void UnregisterNxComboButtonStyleHook();

}  // namespace nx_nvcl

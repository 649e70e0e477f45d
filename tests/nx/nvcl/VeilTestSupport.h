// The veil in the control library's tests: client settings that ask for the modal-dialog veil,
// and whether a control has the veil among its children.
#pragma once

#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "nx/nvcl/style/uBluringForm.h"

namespace nvcl_test {

class TVeilClientACe : public TNxUlvexClientACE {
 public:
  bool GetModalDialogVeil() override { return true; }
};

inline bool HasVeil(nx_widgets::TWinControl& AControl) {
  for (int i = 0; i < AControl.ControlCount(); ++i)
    if (AControl.Controls(i)->Name() == nx_nvcl::kBlurerName) return true;
  return false;
}

}  // namespace nvcl_test

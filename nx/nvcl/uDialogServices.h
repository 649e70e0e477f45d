// TNxDialogServices: hands out parent-form objects.
#pragma once

#include "nx/nvcl/iGUIServicesACe.h"

namespace nx_nvcl {

class TNxDialogServices : public TInterfaced<TInterfacedObject, INxDialogServices> {
 public:
  TIntfPtr<INxParentForm> NewParentForm(nx_widgets::TCustomForm* AParentForm) override;
};

}  // namespace nx_nvcl

// TNxParentForm: a parent form (borrowed: neither owned nor watched) that shows dialogs
// modally over itself.
#pragma once

#include "nx/nvcl/services/iGUIServicesACe.h"

namespace nx_nvcl {

class TNxParentForm : public TInterfaced<TInterfacedObject, INxParentForm> {
 public:
  explicit TNxParentForm(nx_widgets::TCustomForm* AParentForm) : fParentForm(AParentForm) {}
  int ShowModalOnMe(nx_widgets::TCustomForm* ADialog) override;
  nx_widgets::TCustomForm* GetParentForm() override { return fParentForm; }

 private:
  nx_widgets::TCustomForm* fParentForm;
};

}  // namespace nx_nvcl

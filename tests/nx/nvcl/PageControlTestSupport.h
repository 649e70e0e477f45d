// What the page control tests share: a form in the modal dialog look.
#pragma once

#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "platform/widgets/kernel/Forms.h"

namespace nvcl_test {

class TModalLookForm : public nx_widgets::TForm, public virtual nx_nvcl::INxModalDialogLook {
 public:
  using TForm::TForm;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    return TNxNoRefCountImplementation::QueryInterface<nx_nvcl::INxModalDialogLook>(this, IID, Obj);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
};

}  // namespace nvcl_test

/*
 * Wraps the given form in a new TNxParentForm on each call, returned through an interface pointer.
 */
#include "nx/nvcl/uDialogServices.h"

#include "nx/nvcl/uParentForms.h"

namespace nx_nvcl {

TIntfPtr<INxParentForm> TNxDialogServices::NewParentForm(nx_widgets::TCustomForm* AParentForm) {
  return TIntfPtr<INxParentForm>(new TNxParentForm(AParentForm));
}

}  // namespace nx_nvcl

/*
 * Passes the inherited verdict on a typed character to NxDatasetAcceptsChar, and model assignment
 * to AssignNxEditModel.
 */
#include "nx/nvcl/uNxDirectoryEdit.h"

namespace nx_nvcl {

bool TNxDirectoryEdit::IsValidChar(WideChar AKey) {
  return NxDatasetAcceptsChar(*this, TNCLDirectoryEdit::IsValidChar(AKey), AKey);
}

void TNxDirectoryEdit::AssignModel(const ::TNxDirectoryEdit& AModel) { AssignNxEditModel(*this, AModel); }

}  // namespace nx_nvcl

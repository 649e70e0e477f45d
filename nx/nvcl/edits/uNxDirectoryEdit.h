// The application's directory edit: the framework's directory edit with the dataset's
// character check of TNxEdit, and the state of the headless directory edit of the
// properties-dialog model.
#pragma once

#include "nx/ncl/uNxControls.h"
#include "nx/nvcl/edits/uNCLDirectoryEdit.h"

namespace nx_nvcl {

class TNxDirectoryEdit : public TNCLDirectoryEdit {
 public:
  using TNCLDirectoryEdit::TNCLDirectoryEdit;
  bool IsValidChar(WideChar AKey) override;
  // Name, text, MaxLength, visibility, enabled and read-only states of the headless edit.
  void AssignModel(const ::TNxDirectoryEdit& AModel);
};

}  // namespace nx_nvcl

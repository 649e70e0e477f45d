#include "nx/nvcl/edits/uNxDirectoryEdit.h"

namespace nx_nvcl {

bool TNxDirectoryEdit::IsValidChar(WideChar AKey) {
  return NxDatasetAcceptsChar(*this, TNCLDirectoryEdit::IsValidChar(AKey), AKey);
}

void TNxDirectoryEdit::AssignModel(const ::TNxDirectoryEdit& AModel) { AssignNxEditModel(*this, AModel); }

namespace {
// The unit's start and stop: the edit's style hook for the application's directory edit.
struct TNxDirectoryEditUnit {
  TNxDirectoryEditUnit() { RegisterNCLEditStyleHook(&typeid(TNxDirectoryEdit)); }
  ~TNxDirectoryEditUnit() { UnregisterNCLEditStyleHook(&typeid(TNxDirectoryEdit)); }
} gNxDirectoryEditUnit;
}  // namespace

}  // namespace nx_nvcl

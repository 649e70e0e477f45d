#include "nx/nvcl/edits/uNCLDirectoryEdit.h"

#include "nx/nvcl/services/uNCLFileDialogs.h"

namespace nx_nvcl {

bool TNCLDirectoryEdit::ShowDialog(String& AName) {
  if (!TNCLCustFileNameEdit::ShowDialog(AName)) return false;
  String folder = AName;
  const bool chosen = SelectDirectoryDialog(SNCLSelectDirectoryCaption, folder, nx_widgets::GetParentForm(this));
  if (chosen) AName = folder;
  return chosen;
}

namespace {
// The unit's start and stop: the edit's style hook for the directory edit.
struct TNCLDirectoryEditUnit {
  TNCLDirectoryEditUnit() { RegisterNCLEditStyleHook(&typeid(TNCLDirectoryEdit)); }
  ~TNCLDirectoryEditUnit() { UnregisterNCLEditStyleHook(&typeid(TNCLDirectoryEdit)); }
} gNCLDirectoryEditUnit;
}  // namespace

}  // namespace nx_nvcl

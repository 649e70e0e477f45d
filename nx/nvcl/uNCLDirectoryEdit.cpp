/*
 * Runs the inherited dialog step first, then the directory selection, which works on a copy so
 * that cancelling it leaves AName as that step left it.
 */
#include "nx/nvcl/uNCLDirectoryEdit.h"

#include "nx/nvcl/uNCLFileDialogs.h"

namespace nx_nvcl {

bool TNCLDirectoryEdit::ShowDialog(String& AName) {
  if (!TNCLCustFileNameEdit::ShowDialog(AName)) return false;
  String folder = AName;
  const bool chosen = SelectDirectoryDialog(SNCLSelectDirectoryCaption, folder, nx_widgets::GetParentForm(this));
  if (chosen) AName = folder;
  return chosen;
}

}  // namespace nx_nvcl

#include "nx/nvcl/edits/uNCLFilenameEdit.h"

#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/zud/streams/iZUDFile.h"

namespace nx_nvcl {

TNCLCustFileNameEdit::TNCLCustFileNameEdit(TComponent* AOwner) : TNCLCustButtonedEdit(AOwner) {
  Button()->SetVisible(true);
  Button()->SetEnabled(true);
}

void TNCLCustFileNameEdit::InitButtonImages() {
  TNCLCustButtonedEdit::InitButtonImages();
  Button()->SetImageIndex(32);
  Button()->SetDisabledImageIndex(30);
  Button()->SetHotImageIndex(34);
  Button()->SetPressedImageIndex(32);
}

void TNCLCustFileNameEdit::ResetButtonColors() {
  TNCLCustButtonedEdit::ResetButtonColors();
  // Under a custom style the focused button takes the focused edit's background.
  if (!NCLSystemStyleActive()) SetEditButtonFocusedColor(NCLGetWEXOColor(u"acl_EditBackFocused"));
}

void TNCLCustFileNameEdit::DropDownPopup(bool ADisableEdit) {
  TNCLCustButtonedEdit::DropDownPopup(ADisableEdit);
  if (!ReadOnly() && Enabled() && !IsPopupVisible()) DoDialog();
}

void TNCLCustFileNameEdit::DoDialog() {
  String name = Text();
  if (name.empty()) name = fInitialDir;
  if (name.empty()) name = ZUDFile::GetSpecialFolderLocation(kNCLDocumentsFolder);
  bool action = true;
  if (OnBeforeDialog) OnBeforeDialog(this, name, action);
  if (!action) return;
  if (!ShowDialog(name)) return;
  if (OnAfterDialog) OnAfterDialog(this, name, action);
  if (!action) return;
  if (IsDataLinkActive()) DataLink()->Edit();
  SetText(name);
  SetModified(true);
}

}  // namespace nx_nvcl

// The directory edit: a file-name edit whose dialog is the folder dialog, with the parent
// form dimmed while it is open.
#pragma once

#include "nx/nvcl/edits/uNCLFilenameEdit.h"
#include "platform/widgets/dialogs/FileDialogs.h"

namespace nx_nvcl {

// The folder dialog's caption (resource 61690).
inline constexpr const char16_t* SNCLSelectDirectoryCaption = u"Zvoľte príslušný adresár:";

class TNCLDirectoryEdit : public TNCLCustFileNameEdit {
 public:
  using TNCLCustFileNameEdit::TNCLCustFileNameEdit;
  // Stored with the forms as an empty set; not consulted.
  nx_widgets::TSelectDirExtOpts DialogOptions() const { return fDialogOptions; }
  void SetDialogOptions(nx_widgets::TSelectDirExtOpts AValue) { fDialogOptions = AValue; }
  // The folder dialog from AName with the edit's parent form; the chosen folder replaces
  // AName.
  bool ShowDialog(String& AName) override;

 private:
  nx_widgets::TSelectDirExtOpts fDialogOptions = 0;
};

}  // namespace nx_nvcl

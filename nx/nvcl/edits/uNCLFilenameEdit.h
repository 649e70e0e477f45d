// The file-name edit: a buttoned edit whose button (or Alt+Down) runs a dialog through the
// virtual ShowDialog, starting from the edit's text, else InitialDir, else the user's
// documents folder; OnBeforeDialog and OnAfterDialog may veto. The chosen name becomes the
// text (through the data link's Edit when bound) and marks the edit modified.
#pragma once

#include "nx/nvcl/edits/uNCLEdit.h"

namespace nx_nvcl {

// Sender, the name (in and out) and the go-ahead (set False to veto).
using TNCLFileEditDialogEvent = std::function<void(TObject* ASender, String& AName, bool& AAction)>;

class TNCLCustFileNameEdit : public TNCLCustButtonedEdit {
 public:
  explicit TNCLCustFileNameEdit(TComponent* AOwner);

  const String& InitialDir() const { return fInitialDir; }
  void SetInitialDir(const String& AValue) { fInitialDir = AValue; }
  TNCLFileEditDialogEvent OnBeforeDialog;
  TNCLFileEditDialogEvent OnAfterDialog;

  // The dialog: True with AName the chosen name, False when cancelled. The base chooses
  // AName as it is.
  virtual bool ShowDialog(String& AName) { return true; }
  // Runs the dialog with the steps above.
  void DoDialog();

  void InitButtonImages() override;
  void ResetButtonColors() override;
  // Without a style's pictures the button is a push button with an ellipsis, as the system
  // draws a browse button: raised, sunken while pressed, the dots grey while the edit takes
  // no dialog.
  void PaintPlainButton(nx_widgets::TCanvas& ACanvas, const nx_graphics::TRect& ARect, bool APushed) override;
  // Shows no pop-up; then the dialog, unless the edit is read-only or disabled or a pop-up
  // shows.
  void DropDownPopup(bool ADisableEdit) override;

 private:
  String fInitialDir;
};

// The shell folder number of the user's documents folder.
constexpr int kNCLDocumentsFolder = 5;

}  // namespace nx_nvcl

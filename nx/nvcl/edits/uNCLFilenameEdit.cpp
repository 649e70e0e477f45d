/*
 * Turns a drop-down request on the edit into one run of a file dialog and stores the name it
 * yields. DropDownPopup is the gate and DoDialog the sequence: find a start name, ask the first
 * handler, show the dialog, ask the second handler, then write the text. The other methods dress
 * the button.
 */
#include "nx/nvcl/edits/uNCLFilenameEdit.h"

#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/zud/streams/iZUDFile.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>

namespace nx_nvcl {

using nx_graphics::TRect;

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

void TNCLCustFileNameEdit::PaintPlainButton(nx_widgets::TCanvas& ACanvas, const TRect& ARect, bool APushed) {
  TRect face = ARect;
  ACanvas.Brush.Color = nx_graphics::clBtnFace;
  ACanvas.FillRect(face);
  ACanvas.DrawEdge(face, APushed ? nx_graphics::EDGE_SUNKEN : nx_graphics::EDGE_RAISED, nx_graphics::BF_RECT);
  // Three square dots, a dot apart, centred (a pixel lower and to the right while pressed).
  const int dot = std::max(1, nx_graphics::ScaleForPixelsPerInch(2, nx_graphics::ScreenPixelsPerInch()));
  const int shift = APushed ? 1 : 0;
  // Three dots and two gaps make five dot widths. A button 21 wide with dots of 2 gives (21 - 10)
  // / 2 = 5, so the dots start at 5, 9 and 13.
  const int left = ARect.Left + (ARect.Width() - 5 * dot) / 2 + shift;
  const int top = ARect.Top + (ARect.Height() - dot) / 2 + shift;
  ACanvas.Brush.Color = ReadOnly() || !Enabled() ? nx_graphics::clGrayText : nx_graphics::clBtnText;
  for (int i = 0; i < 3; ++i) ACanvas.FillRect(TRect{left + 2 * i * dot, top, left + 2 * i * dot + dot, top + dot});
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
  // Both handlers get name by reference, so the first can replace the start name and the second
  // the chosen one. action is still true at the second call, since a False has returned by then.
  if (OnBeforeDialog) OnBeforeDialog(this, name, action);
  if (!action) return;
  if (!ShowDialog(name)) return;
  if (OnAfterDialog) OnAfterDialog(this, name, action);
  if (!action) return;
  // Edit mode is requested before the text changes, so that the new name arrives as an edit of the
  // record.
  if (IsDataLinkActive()) DataLink()->Edit();
  SetText(name);
  SetModified(true);
}

}  // namespace nx_nvcl

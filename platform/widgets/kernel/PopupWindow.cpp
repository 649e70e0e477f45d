/*
 * Makes a hidden window that shows at a screen position and turns focus and activation away, both
 * when it is created and in its message handling.
 */
#include "platform/widgets/kernel/PopupWindow.h"

namespace nx_widgets {

TNoActivatePopup::TNoActivatePopup(TComponent* AOwner) : TWinControl(AOwner) {
  SetVisible(false);
  SetTabStop(false);
  SetPopupWindow(true);
  SetColor(nx_graphics::clWindow);
}

void TNoActivatePopup::ShowAt(TPoint AOrigin) {
  SetBounds(AOrigin.X, AOrigin.Y, Width(), Height());
  SetVisible(true);
}

void TNoActivatePopup::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_SETFOCUS: return;
    case WM_MOUSEACTIVATE:
      TWinControl::WndProc(AMessage);
      // Set after the inherited handling, so whatever result that left is replaced.
      AMessage.Result = MA_NOACTIVATE;
      return;
    default: TWinControl::WndProc(AMessage);
  }
}

void TNoActivatePopup::CreateParams(TWindowParams& AParams) {
  TWinControl::CreateParams(AParams);
  AParams.NoActivate = true;
}

}  // namespace nx_widgets

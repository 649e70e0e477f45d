// Small pieces of the framework's dialogs that are built in code: the plain panel they are
// laid out with, and a form sized by its client area.
#pragma once

#include "nx/nvcl/controls/uNCLPanel.h"

namespace nx_nvcl {

// A panel named AName, without caption and outer bevel, aligned in AParent.
TNCLPanel* NewDialogPanel(TComponent* AOwner, const String& AName, nx_widgets::TWinControl* AParent,
                          nx_widgets::TAlign AAlign);
// The form's window sized so that its client area is AWidth x AHeight; its place is kept.
void SetDialogClientSize(nx_widgets::TCustomForm* AForm, int AWidth, int AHeight);

}  // namespace nx_nvcl

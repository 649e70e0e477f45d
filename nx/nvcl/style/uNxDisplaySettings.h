// The module-wide display settings that the grids and the data layer read, and the flash
// of a control in the validation colour. The settings are fixed when the module is built.
#pragma once

#include "platform/widgets/kernel/Controls.h"

namespace nx_nvcl {

// Whether the dataset's focus-control operation flashes the control it focuses: False.
bool FlashControlOnFocus();
// Whether the grids draw vertical lines between their cells: False.
bool GridVerticalLinesVisible();
// The row sizes of the grids: 0 the normal ones, 1 the compact ones. 0 in this module.
int GridRowHeightMode();

// Flashes AControl (an edit, a combo box or a month calendar) five times 50 ms in the
// validation and highlight colours, then gives it back its colour; a windowed control
// flashes its first windowed child that can be flashed. Answers whether one flashed.
bool FlashControl(nx_widgets::TWinControl* AControl);
// Flashes the active control of the active form, when there is one.
void FlashActiveControl();

// The values tests read instead of the module's, while an object lives (restored after).
class TNxDisplaySettingsOverride {
 public:
  TNxDisplaySettingsOverride(int ARowHeightMode, bool AVerticalLines);
  ~TNxDisplaySettingsOverride();
  TNxDisplaySettingsOverride(const TNxDisplaySettingsOverride&) = delete;
  TNxDisplaySettingsOverride& operator=(const TNxDisplaySettingsOverride&) = delete;

 private:
  int fRowHeightMode;
  bool fVerticalLines;
};

}  // namespace nx_nvcl

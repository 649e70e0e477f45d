/*
 * Keeps two display settings in variables that the getters read and an override object swaps for
 * its own lifetime, and flashes a control by recolouring it. FlashActiveControl picks the control
 * and passes it to FlashControl, which searches down through the children until one accepts the
 * flash. The pauses handle messages, so other code can run while the temporary colour is showing.
 */
#include "nx/nvcl/style/uNxDisplaySettings.h"

#include "nx/nvcl/style/CFxHighlightColors.h"
#include "platform/os/Threads.h"
#include "platform/widgets/controls/ComboBox.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/controls/MonthCalendar.h"

namespace nx_nvcl {

namespace {

int DisplaySettingsRowHeightMode = 0;
bool DisplaySettingsVerticalLines = false;

constexpr unsigned cDisplaySettingsFlashMs = 50;

// Messages handled, then 50 ms on the application's clock: headless the clock is virtual
// and only moves; on a screen the thread sleeps.
void DisplaySettingsFlashPause() {
  nx_widgets::TApplication& app = nx_widgets::Application();
  app.ProcessMessages();
  if (app.Backend().HasOwnClock())
    nx_os::SleepMs(cDisplaySettingsFlashMs);
  else
    app.AdvanceClock(cDisplaySettingsFlashMs);
}

// The casts accept descendants of these classes too; a null pointer gives false.
bool DisplaySettingsFlashable(nx_widgets::TWinControl* AControl) {
  return dynamic_cast<nx_widgets::TCustomEdit*>(AControl) != nullptr ||
         dynamic_cast<nx_widgets::TCustomComboBox*>(AControl) != nullptr ||
         dynamic_cast<nx_widgets::TMonthCalendar*>(AControl) != nullptr;
}

}  // namespace

bool FlashControlOnFocus() { return false; }
bool GridVerticalLinesVisible() { return DisplaySettingsVerticalLines; }
int GridRowHeightMode() { return DisplaySettingsRowHeightMode; }

bool FlashControl(nx_widgets::TWinControl* AControl) {
  if (AControl == nullptr) return false;
  if (DisplaySettingsFlashable(AControl)) {
    const nx_graphics::TColor saved = AControl->Color();
    try {
      AControl->SetColor(CFxHighlightColors::Validation());
      // Two rounds plus the closing pause show validation, highlight, validation, highlight,
      // validation: 5 × 50 = 250 ms.
      for (int i = 0; i < 2; ++i) {
        DisplaySettingsFlashPause();
        AControl->SetColor(CFxHighlightColors::Highlight());
        DisplaySettingsFlashPause();
        AControl->SetColor(CFxHighlightColors::Validation());
      }
      DisplaySettingsFlashPause();
    } catch (...) {
      // Message handling can throw midway; the saved colour goes back before the exception travels
      // on.
      AControl->SetColor(saved);
      nx_widgets::Application().ProcessMessages();
      throw;
    }
    AControl->SetColor(saved);
    nx_widgets::Application().ProcessMessages();
    return true;
  }
  // Depth-first search in child order that stops at the first flash, so one call flashes at most
  // one control.
  for (int i = 0; i < AControl->ControlCount(); ++i)
    if (auto* child = dynamic_cast<nx_widgets::TWinControl*>(AControl->Controls(i)))
      if (FlashControl(child)) return true;
  return false;
}

void FlashActiveControl() {
  nx_widgets::TCustomForm* form = nx_widgets::Application().ActiveForm();
  if (form != nullptr && form->ActiveControl() != nullptr) FlashControl(form->ActiveControl());
}

TNxDisplaySettingsOverride::TNxDisplaySettingsOverride(int ARowHeightMode, bool AVerticalLines)
    : fRowHeightMode(DisplaySettingsRowHeightMode), fVerticalLines(DisplaySettingsVerticalLines) {
  // The initialisers have already copied the previous values, so nested overrides must end in
  // reverse order of creation to restore the right ones.
  DisplaySettingsRowHeightMode = ARowHeightMode;
  DisplaySettingsVerticalLines = AVerticalLines;
}

TNxDisplaySettingsOverride::~TNxDisplaySettingsOverride() {
  DisplaySettingsRowHeightMode = fRowHeightMode;
  DisplaySettingsVerticalLines = fVerticalLines;
}

}  // namespace nx_nvcl

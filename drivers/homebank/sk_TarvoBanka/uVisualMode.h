// The screen of the driver's visual mode. The first export that runs in visual mode
// (the extra property "RunVisual" is "A") opens the screen: the window layer's application
// on the SDL backend when a display opens, which stays the current application until the
// module unloads; the own look "WEXO_Zuk" (the "Styles" folder beside the module) is then
// applied through the style manager, which the screen's opening registers, and the file
// selection of the dialog services becomes the framework's file-selection dialog. Without a display, or without the library, the console stands in (the
// dialog services' console implementation and the console ShowModal of the modal dialogs),
// and standard error says once why. The non-visual mode never gets here: it loads no
// window-system library and opens no display.
#pragma once

#include "platform/runtime/Types.h"

// Opens the screen once per process (later calls do nothing); the outcome goes to the
// system log.
void EnterVisualMode();
// True while the visual mode's screen is open.
bool VisualModeScreenOpen();
// Closes the screen (the module's detach, after the project is gone).
void LeaveVisualMode() noexcept;

// The screen of the driver's visual mode. The first export that runs in visual mode
// (the extra property "RunVisual" is "A") opens the screen: the window layer's application
// on the SDL backend when a display opens, which stays the current application until the
// module unloads; the own look "WEXO_Zuk" (the "Styles" folder beside the module) is then
// applied through the style manager, which the screen's opening registers, and what the
// visual mode needs is installed (PrepareVisualMode). Without a display, or without the
// library, the console stands in (the dialog services' console implementation and the
// console ShowModal of the modal dialogs), and standard error says once why. The non-visual
// mode never gets here: it loads no window-system library and opens no display.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

// Opens the screen once per process (later calls do nothing); the outcome goes to the
// system log.
void EnterVisualMode();
// True while the visual mode's screen is open.
bool VisualModeScreenOpen();
// Closes the screen (the module's detach, after the project is gone).
void LeaveVisualMode() noexcept;

// What the visual mode installs once its screen is open (the screen's opening calls it with
// the module's global context): the module's default font for the screen's resolution, the
// own look (the style manager registered in AContext, the style "WEXO_Zuk" from the "Styles"
// folder of the package folder; without one the default look stays) and, unless the dialog
// services are scripted or the framework's already, the control library's
// GUI extensions in AContext as the GUI project installs them (the wait windows on their
// form board, the framework's message boxes, file selection and choice dialog). Undone by
// UnprepareVisualMode (the screen's closing calls it).
void PrepareVisualMode(const TIntfPtr<INxApplicationContext>& AContext);
void UnprepareVisualMode() noexcept;

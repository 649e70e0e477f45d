// The short entry points of the GUI functions that need the framework's windows: the modal
// show and the message box, and keyboard simulation. The text and number functions of the
// same unit live with the shared routines (base/lib/Core/shared/uGUIFunc.h), which need no
// window.
//
// The parent of a dialog may be nil or a parent sentinel. In a non-interactive application
// every dialog entry raises ECannotShowWindow before any form is created.
#pragma once

#include "nx/nvcl/dialogs/uNCLMessageBox.h"

namespace nx_nvcl {

int ShowModalDialog(TCustomForm* AForm, TCustomForm* AParentForm);
int ShowMessageBox(const String& ACaption, const String& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                   int ADefault, TMsgDlgParams AParams, TCustomForm* AParentForm, bool AWithBeep, int AHelpContext);
int ShowMessageBoxFmt(const String& ACaption, const String& AText, TVarRecs AArgs, TMsgDlgType AType,
                      TMsgDlgButtons AButtons, int ADefault, TMsgDlgParams AParams, TCustomForm* AParentForm,
                      bool AWithBeep, int AHelpContext);
void ShowMessageBoxOk(const String& ACaption, const String& AText, TMsgDlgType AType, TCustomForm* AParentForm,
                      bool AWithBeep, int AHelpContext);
void ShowSimpleMessage(const String& AText, TCustomForm* AParentForm);

// Keyboard simulation into this application's focused control only (never the desktop's
// input queue): the modifiers of AShift pressed in the order Ctrl, Shift, Alt, the key pressed
// and released, the modifiers released in the order Alt, Shift, Ctrl. The window layer knows
// no extended keys: AExtended changes nothing. Runs on the main thread.
void SimulateKey(Word AKey, nx_widgets::TShiftState AShift, bool AExtended);
// Each character as its key with the Shift a capital letter needs; a character with no key of
// its own (accented letters, punctuation) reaches the focused control as typed text. After
// every fifth character the pending messages are handled.
void SimulateTyping(const String& AText);

}  // namespace nx_nvcl

/*
 * Adds a message box to the two error notifications of the extension base. Both hooks run the
 * inherited hook and then ShowError, which descendants can override to show the error differently.
 */
#include "base/lib/Core/frame/projects/uMessageBoxWhenErrorProject.h"

#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/projects/iProject.h"
#include "platform/os/DialogServices.h"

void TNxMessageBoxWhenErrorProject::DoOnError(INxProject* AProject, TObject* E, const String& AMessage) {
  TNxProjectExtension::DoOnError(AProject, E, AMessage);
  ShowError(AProject, AMessage);
}

void TNxMessageBoxWhenErrorProject::DoOnUnhandledException(INxProject* AProject, TObject* E, const String& AMessage) {
  TNxProjectExtension::DoOnUnhandledException(AProject, E, AMessage);
  ShowError(AProject, AMessage);
}

// The message box of the module is the platform's dialog services' box with OK.
void TNxMessageBoxWhenErrorProject::ShowError(INxProject* AProject, const String& AMessage) {
  // In a non-interactive run nothing is shown, so no box waits for an answer. GetAppContext raises
  // if the extension was never connected.
  if (IntfCast<INxInteractiveACe>(GetAppContext())->GetIsInteractive())
    DialogServices()->ShowMessageBoxOk(AProject->ApplicationTitle(), AMessage, mdStop);
}

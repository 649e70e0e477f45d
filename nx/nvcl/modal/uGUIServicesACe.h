// TNxGUIServicesACe: serves INxGUIServicesACe (the dialog services it is given, and the
// language rule of AdjustControlsNeeded). InstallGUIExtensions hands the task-bar and GUI
// services extensions and the image-list registry to the GUI project extension of the
// frame, which registers them
// with the project's context.
#pragma once

#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/services/iGUIServicesACe.h"

class TNxGUIServicesACe : public TInterfaced<TNxApplicationContextExtension, INxGUIServicesACe> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  TIntfPtr<nx_nvcl::INxDialogServices> GetDialogServices() override { return fDialogServices; }
  void SetDialogServices(const TIntfPtr<nx_nvcl::INxDialogServices>& AValue) override { fDialogServices = AValue; }
  bool AdjustControlsNeeded() override { return AdjustControlsNeededFor(CFxUserLangCode()); }
  // True for the language codes "en" and "de".
  static bool AdjustControlsNeededFor(const String& ALanguage);

 private:
  static String CFxUserLangCode();
  TIntfPtr<nx_nvcl::INxDialogServices> fDialogServices;
};

// From now on the GUI project extension registers INxWinTaskBarACe and INxImageListACe in
// the top context and INxGUIServicesACe in its own context, and gives the GUI services new
// dialog services at run preparation.
void InstallGUIExtensions();
// What that installs, one step at a time (the module's visual mode runs them when its screen
// opens): the three extensions registered in AContext (one it serves already stays); their
// preparation (the GUI services' dialog services, the calling thread's wait windows on the
// form board with the task bar's progress, the module's dialog services led to the wait
// windows and the framework's message boxes, the datasets' parent forms and read-only
// controls, the choice dialog); and its undoing.
void RegisterGUIExtensions(const TIntfPtr<INxApplicationContext>& AContext);
// As the GUI project registers them: the image lists and the task bar in ATop, the GUI
// services in AOwn (the project's context).
void RegisterGUIExtensions(const TIntfPtr<INxApplicationContext>& ATop, const TIntfPtr<INxApplicationContext>& AOwn);
void PrepareGUIExtensions(const TIntfPtr<INxApplicationContext>& AContext);
void UnprepareGUIExtensions();
// Registers AMake under AKey in the GUI unit's container (GUIProjectIOC) unless the key is
// registered already.
void RegisterGUIExtensionFactory(const String& AKey, TIntfPtr<IInterface> (*AMake)());

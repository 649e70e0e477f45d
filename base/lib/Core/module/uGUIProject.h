// TNxGUIProject: the project extension of the GUI services. It registers the thread
// pool in the top context and keeps the project context as the module's style
// reference; at run preparation it checks the order of the grid table and applies the
// style from the registry. The task bar and the GUI services come from the control
// library, which stands above this floor: it hands them in through
// SetGUIExtensionsInstaller (with the image-list registry). Without them, and for the wait
// windows, which have no implementation in this module, the extension says so in the
// project's log and goes on. The style manager comes the same way (SetStyleManagerInstaller);
// a style that cannot be applied at the start is logged and the start goes on.
#pragma once

#include "base/lib/Core/model/aClasses.h"
#include "base/lib/Core/frame/context/iSimpleIOC.h"
#include "base/lib/Core/frame/projects/uProjectExtension.h"

#include <functional>

// Raises the assertion "Invalid order in aClassesGridGuids" unless every row's ordinal
// is its index.
void CheckGridGuidsOrder(const TNxGridIdentification* ATable, int ACount);

// What the control library adds to the GUI project extension: Register puts the image-list
// and task-bar extensions into the top context and the GUI services into the extension's
// own context at registration (it gets both), Prepare gives the GUI services their dialog
// services at run preparation (it gets the project's context).
struct TNxGUIExtensionsInstaller {
  std::function<void(const TIntfPtr<INxApplicationContext>& ATop, const TIntfPtr<INxApplicationContext>& AOwn)>
      Register;
  std::function<void(const TIntfPtr<INxApplicationContext>&)> Prepare;
  // Undoes Prepare when the extension is disposed (may be empty).
  std::function<void()> Dispose;
};
// Installs them for every GUI project extension from now on; answers the ones before.
TNxGUIExtensionsInstaller SetGUIExtensionsInstaller(const TNxGUIExtensionsInstaller& AInstaller);

// The GUI unit's service container: the factories of the GUI application-context extensions
// under these keys. The control library, which holds their classes, registers them there
// when it installs itself; its registration steps take the extensions from the container, so
// that a start-up path or a test may exchange one. Made on first use, released at exit.
inline constexpr const char16_t* cNxWinTaskBarACeKey = u"{52719A0B-7109-4FDD-9474-89EDF908B154}";
inline constexpr const char16_t* cNxImageListACeKey = u"{65380B36-DE02-4F68-9FD8-49D22E0A4D38}";
inline constexpr const char16_t* cNxGUIServicesACeKey = u"{6D7D84B3-E50C-4DBD-A03F-CA1889DA3EF1}";
inline constexpr const char16_t* cNxWexoStyleManagerACeKey = u"{3EB87FFB-443F-4303-8F2C-EFC737A12F41}";
const TIntfPtr<INxSimpleIOC>& GUIProjectIOC();

// What the control library adds for the style: registers the style manager (and what it
// needs) in the context given. Without it the GUI project says in the log that the style
// manager is not present. Answers the one before.
using TNxStyleManagerInstaller = std::function<void(const TIntfPtr<INxApplicationContext>&)>;
TNxStyleManagerInstaller SetStyleManagerInstaller(const TNxStyleManagerInstaller& AInstaller);

// The global application context: the context of the GUI project extension, set while it
// registers its extensions and dropped when it is disposed; nil before. Controls take the
// image lists and the style colours from it.
TIntfPtr<INxApplicationContext> GlobalAppContext();
void SetGlobalAppContext(const TIntfPtr<INxApplicationContext>& AContext);

class TNxCustomGUIProject : public TNxProjectExtension {
 protected:
  void DoDispose() override;
  void DoRegisterAplicationContextExtensions(INxProject* AProject,
                                             const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
  void DoRunPreparation(INxProject* AProject) override;

 private:
  // The context made global at registration, let go at dispose.
  TIntfPtr<INxApplicationContext> fGlobalContext;
  // The undoing of the preparation this extension ran.
  std::function<void()> fUnprepare;
};

class TNxCustomGUIProjectWithStyle : public TNxCustomGUIProject {
 protected:
  void DoRegisterAplicationContextExtensions(INxProject* AProject,
                                             const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
  void DoRunPreparation(INxProject* AProject) override;
  virtual void ApplyStyleFromRegistry(INxProject* AProject) = 0;
};

class TNxGUIProject : public TNxCustomGUIProjectWithStyle {
 protected:
  void ApplyStyleFromRegistry(INxProject* AProject) override;
};

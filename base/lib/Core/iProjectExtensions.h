// INxProjectExtensions: the project's list of extensions; every notification goes to
// every extension in registration order.
#pragma once

#include "base/lib/Core/iProjectExtension.h"

#include <vector>

NX_DECLARE_EXCEPTION(EProjectExtensions, Exception);
// Derives from EProjectExtensions, so a handler for the base exception catches this one too.
NX_DECLARE_EXCEPTION(ECannotRegisterNil, EProjectExtensions);

// The notifying side of the list: callers announce an event once here and need not know the
// extensions. Registration is kept apart in INxProjectExtensionsInternals.
class INxProjectExtensions : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{290AD589-18AA-45A6-AE9A-B0E68A743B57}");
  virtual void OnError(INxProject* AProject, TObject* E, const String& AMessage) = 0;
  virtual void OnAbort(INxProject* AProject) = 0;
  virtual void OnUnhandledException(INxProject* AProject, TObject* E, const String& AMessage) = 0;
  // Takes the same arguments as TNxUlvexProject::DoRegisterAplicationContextExtensions, which
  // shows what an extension does at this point: it adds its services to the contexts.
  virtual void RegisterAplicationContextExtensions(INxProject* AProject,
                                                   const TIntfPtr<INxApplicationContext>& ATopAppContext) = 0;
  virtual void InitializeAplicationContextExtensions(INxProject* AProject,
                                                     const TIntfPtr<INxApplicationContext>& ATopAppContext) = 0;
  // ADisconnected is passed by reference, so the answer comes back through it and the caller has
  // to set it before the call.
  virtual void DisconnectedFromServer(INxProject* AProject, bool& ADisconnected) = 0;
  virtual void InitializeLifeNotification() = 0;
  virtual void FinalizeLifeNotification() = 0;
  virtual void RunPreparation(INxProject* AProject) = 0;
  virtual void AfterLogin(INxProject* AProject, bool AIsLogged) = 0;
  virtual void CheckActiveCodePage(INxProject* AProject) = 0;
  virtual void CheckLCIDCodePage(INxProject* AProject) = 0;
  virtual void CheckSingleVersion(INxProject* AProject) = 0;
  virtual void UpdateConfiguration(INxProject* AProject) = 0;
  // AInteractiveACe is a plain pointer that carries no reference of its own; whoever keeps it
  // beyond the call must take one.
  virtual void SetNonInteractiveMode(INxProject* AProject, INxInteractiveACe* AInteractiveACe) = 0;
  virtual void AboutConsoleApplication(INxProject* AProject) = 0;
  virtual void AboutFinishConsoleApplication(INxProject* AProject) = 0;
  virtual void Stop(INxProject* AProject) = 0;
};

// The registering side, with its own GUID, so that code holding only INxProjectExtensions has to
// ask for it explicitly before it can add extensions.
class INxProjectExtensionsInternals : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A9519B8D-6C20-464B-A8F4-810C4D4F241F}");
  virtual void RegisterExtension(const TIntfPtr<INxProjectExtension>& AExtension) = 0;
  virtual void RegisterExtensions(const std::vector<TIntfPtr<INxProjectExtension>>& AExtensions) = 0;
};

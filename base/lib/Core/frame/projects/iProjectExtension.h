// INxProjectExtension: an object that takes part in the project's life cycle. The
// notifications come in the order the project sends them; ATopAppContext is the context
// for services visible to the whole module (the root context for the DLL project).
#pragma once

#include "base/lib/Core/frame/projects/iProject.h"
#include "nx/zud/runtime/iAppContext.h"

class INxInteractiveACe;

NX_DECLARE_EXCEPTION(EProjectException, Exception);
NX_DECLARE_EXCEPTION(EProjectExceptionNilTopAppContext, EProjectException);

// The life-cycle notifications that the project sends to its extensions; the single
// extension and the list that broadcasts to all of them answer the same ones.
class INxProjectNotifications : public virtual IInterface {
 public:
  virtual void OnError(INxProject* AProject, TObject* E, const String& AMessage) = 0;
  virtual void OnAbort(INxProject* AProject) = 0;
  virtual void OnUnhandledException(INxProject* AProject, TObject* E, const String& AMessage) = 0;
  virtual void RegisterAplicationContextExtensions(INxProject* AProject,
                                                   const TIntfPtr<INxApplicationContext>& ATopAppContext) = 0;
  virtual void InitializeAplicationContextExtensions(INxProject* AProject,
                                                     const TIntfPtr<INxApplicationContext>& ATopAppContext) = 0;
  virtual void DisconnectedFromServer(INxProject* AProject, bool& ADisconnected) = 0;
  virtual void InitializeLifeNotification() = 0;
  virtual void FinalizeLifeNotification() = 0;
  virtual void RunPreparation(INxProject* AProject) = 0;
  virtual void AfterLogin(INxProject* AProject, bool AIsLogged) = 0;
  virtual void CheckActiveCodePage(INxProject* AProject) = 0;
  virtual void CheckLCIDCodePage(INxProject* AProject) = 0;
  virtual void CheckSingleVersion(INxProject* AProject) = 0;
  virtual void UpdateConfiguration(INxProject* AProject) = 0;
  virtual void SetNonInteractiveMode(INxProject* AProject, INxInteractiveACe* AInteractiveACe) = 0;
  virtual void AboutConsoleApplication(INxProject* AProject) = 0;
  virtual void AboutFinishConsoleApplication(INxProject* AProject) = 0;
  virtual void Stop(INxProject* AProject) = 0;
};

class INxProjectExtension : public virtual INxProjectNotifications {
 public:
  NX_INTERFACE_GUID("{60E70518-4000-4C95-940D-CBF59CB331D3}");
};

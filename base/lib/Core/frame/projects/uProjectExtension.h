// TNxProjectExtension: the base of project extensions. It checks the arguments of each
// notification and runs the matching protected hook; descendants override the hooks
// they need and call the inherited hook first. Dispose runs DoDispose; the destructor
// runs it once more, so hooks bear a second call.
#pragma once

#include "base/lib/Core/frame/projects/iProjectExtension.h"
#include "nx/zud/runtime/iDisposable.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

class TNxProjectExtension
    : public TInterfaced<TNRLInterfacedObject, INxAppContext2, INxAppContext, INxDisposable, INxProjectExtension> {
 public:
  TNxProjectExtension() = default;
  ~TNxProjectExtension() override;

  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) override;
  // EProjectException (64977) when not connected.
  TIntfPtr<INxApplicationContext> GetAppContext() override;
  void Dispose() override { DoDispose(); }

  void OnError(INxProject* AProject, TObject* E, const String& AMessage) override;
  void OnAbort(INxProject* AProject) override;
  void OnUnhandledException(INxProject* AProject, TObject* E, const String& AMessage) override;
  void RegisterAplicationContextExtensions(INxProject* AProject,
                                           const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
  void InitializeAplicationContextExtensions(INxProject* AProject,
                                             const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
  void DisconnectedFromServer(INxProject* AProject, bool& ADisconnected) override;
  void InitializeLifeNotification() override { DoInitializeLifeNotification(); }
  void FinalizeLifeNotification() override { DoFinalizeLifeNotification(); }
  void RunPreparation(INxProject* AProject) override;
  void AfterLogin(INxProject* AProject, bool AIsLogged) override;
  void CheckActiveCodePage(INxProject* AProject) override;
  void CheckLCIDCodePage(INxProject* AProject) override;
  void CheckSingleVersion(INxProject* AProject) override;
  void UpdateConfiguration(INxProject* AProject) override;
  void SetNonInteractiveMode(INxProject* AProject, INxInteractiveACe* AInteractiveACe) override;
  void AboutConsoleApplication(INxProject* AProject) override;
  void AboutFinishConsoleApplication(INxProject* AProject) override;
  void Stop(INxProject* AProject) override;

 protected:
  virtual void DoDispose() {}
  virtual void DoOnError(INxProject*, TObject*, const String&) {}
  virtual void DoOnAbort(INxProject*) {}
  virtual void DoOnUnhandledException(INxProject*, TObject*, const String&) {}
  virtual void DoRegisterAplicationContextExtensions(INxProject*, const TIntfPtr<INxApplicationContext>&) {}
  virtual void DoInitializeAplicationContextExtensions(INxProject*, const TIntfPtr<INxApplicationContext>&) {}
  virtual void DoDisconnectedFromServer(INxProject*, bool&) {}
  virtual void DoRunPreparation(INxProject*) {}
  virtual void DoAfterLogin(INxProject*, bool) {}
  virtual void DoInitializeLifeNotification() {}
  virtual void DoFinalizeLifeNotification() {}
  virtual void DoConnectToAppContext(const TIntfPtr<INxApplicationContext>&) {}
  virtual void DoCheckActiveCodePage(INxProject*) {}
  virtual void DoCheckLCIDCodePage(INxProject*) {}
  virtual void DoCheckSingleVersion(INxProject*) {}
  virtual void DoUpdateConfiguration(INxProject*) {}
  virtual void DoSetNonInteractiveMode(INxProject*, INxInteractiveACe*) {}
  virtual void DoAboutConsoleApplication(INxProject*) {}
  virtual void DoAboutFinishConsoleApplication(INxProject*) {}
  virtual void DoStop(INxProject*) {}

  // The last release runs DoDispose while the most-derived hook is still there.
  void BeforeDestruction() override;

 public:
  // Refuses a nil project ("Project cannot be nil!"); the extension list checks with it too.
  static void CheckProject(INxProject* AProject);

 private:
  TIntfPtr<INxApplicationContext> fAppContext;
};

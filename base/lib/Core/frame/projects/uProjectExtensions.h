// TNxProjectExtensions: the project's list of extensions. It must be connected to the
// project context before the first registration; each extension registered is
// connected to that context. Notifications go to the extensions in registration order
// and stop at the first that raises.
#pragma once

#include "base/lib/Core/frame/projects/iProjectExtensions.h"
#include "nx/zud/runtime/iDisposable.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

class TNxProjectExtensions
    : public TInterfaced<TNRLInterfacedObject, INxAppContext2, INxProjectExtensionsInternals, INxAppContext,
                         INxDisposable, INxProjectExtensions> {
 public:
  TNxProjectExtensions();
  ~TNxProjectExtensions() override;

  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) override { fAppContext = AAppContext; }
  // EProjectException (64977) when not connected.
  TIntfPtr<INxApplicationContext> GetAppContext() override;
  void RegisterExtension(const TIntfPtr<INxProjectExtension>& AExtension) override;
  void RegisterExtensions(const std::vector<TIntfPtr<INxProjectExtension>>& AExtensions) override;
  void Dispose() override;

  void OnError(INxProject* AProject, TObject* E, const String& AMessage) override;
  void OnAbort(INxProject* AProject) override;
  void OnUnhandledException(INxProject* AProject, TObject* E, const String& AMessage) override;
  void RegisterAplicationContextExtensions(INxProject* AProject,
                                           const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
  void InitializeAplicationContextExtensions(INxProject* AProject,
                                             const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
  void DisconnectedFromServer(INxProject* AProject, bool& ADisconnected) override;
  void InitializeLifeNotification() override;
  void FinalizeLifeNotification() override;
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

  Integer Count() { return fExtensions ? fExtensions->GetCount() : 0; }

 private:
  template <class F>
  void ForEach(F&& f);
  TIntfPtr<INxList<TIntfPtr<INxProjectExtension>>> fExtensions;
  TIntfPtr<INxApplicationContext> fAppContext;
};

// The text of the missing application context (64977).
extern const char16_t* const kNxProjectNoAppContext;

// The DLL project: starts the framework when the host loads the module and stops it
// when the host unloads it. RunApp installs the module-notification handler and runs
// the attach at once; the detach comes through the same handler.
#pragma once

#include "base/lib/Core/frame/projects/iProject.h"
#include "base/lib/Core/frame/projects/iProjectExtensions.h"
#include "base/lib/Core/frame/context/iSimpleIOC.h"
#include "base/lib/Core/frame/projects/iToolApp.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "nx/zud/runtime/iDisposable.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/OwnedPtr.h"

#include <functional>

class INxDLLProject : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5F7D6E8E-9569-4BCB-B603-ABC1FAFFBA7A}");
  virtual void ProcessAttach() = 0;
};

NX_DECLARE_EXCEPTION(EDLLProject, Exception);
namespace uDLLProject {
NX_DECLARE_EXCEPTION(ENotImplemented, EDLLProject);
}

// The module-notification handler: 1 process attach, 0 process detach, 2 and 3 thread
// attach and detach.
using TNxDllProc = void (*)(Integer AReason);
// The module's notification variable; the module entry calls it at unload.
extern TNxDllProc NxDllProc;

class TNxDLLProject;
// Makes the project object (a class reference of the framework).
using TNxDLLProjectClass = TNxDLLProject* (*)();

class TNxDLLProject
    : public TInterfaced<TNRLInterfacedObject, INxAppContext2, INxAppContext, INxDisposable, INxDLLProject, INxProject> {
 public:
  TNxDLLProject() = default;
  ~TNxDLLProject() override;

  static void RunApp(TNxDLLProjectClass AProjectClass, TNxDllProc& ADllProc);
  // The running project (nil when none).
  static TIntfPtr<INxDLLProject> Project();

  // INxProject
  void SetErrorExitCode() override;
  void Log(TNxFineLogLevel ALevel, const String& AText) override;
  void LogFmt(TNxFineLogLevel ALevel, const String& AText, TVarRecs AParams) override;
  String ApplicationTitle() override;
  Integer GetExitCode() override;
  TIntfPtr<INxApplication> GetApplication() override { return fApplication; }
  // INxAppContext, INxAppContext2
  TIntfPtr<INxApplicationContext> GetAppContext() override;
  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) override { fAppContext = AAppContext; }
  // INxDLLProject
  void ProcessAttach() override;
  // INxDisposable
  void Dispose() override;

  TNxCustomLog* GetLog() const { return fLog.get(); }

 protected:
  virtual void BeforeRun() {}
  virtual void ApplyStyle();
  virtual String GetToolName() { return u"DllTool"; }
  virtual TNxCustomLog* CreateLog();
  virtual void AfterRun() {}
  virtual void DoDispose() {}
  virtual TIntfPtr<INxApplicationContext> CreateAppContext();
  virtual void RegisterProjectExtensions(INxProjectExtensionsInternals* AInternals) { (void)AInternals; }
  virtual TIntfPtr<INxApplication> CreateApplication() = 0;

 private:
  void SetUpProjectExtensions();
  void PrepareRun();

  TOwnedPtr<TNxCustomLog> fLog;
  TIntfPtr<INxApplicationContext> fAppContext;
  TIntfPtr<INxProjectExtensions> fExtensions;
  TIntfPtr<INxApplication> fApplication;
};

// The unit's service container ("ProjectExtensions2"); nil outside its lifetime.
TIntfPtr<INxSimpleIOC> DLLProjectIOC();
void DLLProjectUnitInitialization();
void DLLProjectUnitFinalization();

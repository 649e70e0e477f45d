/*
 * Drives the life of one DLL project from the module's load and unload notifications. RunApp
 * stores the factory and the previous handler, installs DllProcHandler and sends it reason 1,
 * which makes the project and runs its ProcessAttach. The project becomes visible through
 * Project() only once that has succeeded; reason 0 takes it out again and disposes it.
 * DLLProjectUnitInitialization has to run before RunApp, since the attach gets its extension list
 * from the container made there.
 */
#include "base/lib/Core/frame/projects/uDLLProject.h"

#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/projects/uProjectExtensions.h"
#include "base/lib/Core/frame/context/uSimpleIOC.h"

#include "platform/os/DebugOutput.h"

#include <mutex>

TNxDllProc NxDllProc = nullptr;

// Globals here are constant-initialised: the module's load sequence may run before the
// dynamic initialisation of this file.
namespace {
const char16_t* const kLogIsNil = u"Logovanie nie je dostupné! Text správy:\r\n%s";
const char16_t* const kAppContextIsNil = u"Aplikačný kontext nie je dostupný!";
const char16_t* const kAttachError = u"Nastala chyba (%s)\r\n%s";
const char16_t* const kNotImplemented = u"Method not implmented!";

// Guards the four variables below. It is recursive because a destructor may run while it is held,
// for example at gProject = nullptr in the finalization, and may call back into Project() or
// DLLProjectIOC() on the same thread.
std::recursive_mutex gProjectLock;
TNxDllProc gPreviousDllProc = nullptr;
TNxDLLProjectClass gProjectClass = nullptr;
TIntfPtr<INxDLLProject> gProject;
TIntfPtr<INxSimpleIOC> gProjectIOC;

// Tells of a failed attach (to the system log or standard error) when the project's log
// did not take it.
void ReportAttachFailure(TNxDLLProject* AProject) {
  // ProcessAttach has its own handler that logs the exception, so an active log needs no second
  // report. The report is made when the project or its log was never created, or when the log is
  // inactive.
  TNxCustomLog* log = AProject ? AProject->GetLog() : nullptr;
  if (log && log->GetActive()) return;
  ReportUnraisedFailure(u"PROCESS_ATTACH failed", std::current_exception());
}

void DoProcessAttach() {
  TNxDLLProject* obj = nullptr;
  TIntfPtr<INxDLLProject> project;
  try {
    obj = gProjectClass ? gProjectClass() : nullptr;
    // Without a factory, or when the factory returns null, the attach ends quietly and Project()
    // stays null.
    if (!obj) return;
    // From here the interface pointer keeps the object alive; obj stays only to reach GetLog,
    // which the interface does not have.
    project = TIntfPtr<INxDLLProject>(obj);
    project->ProcessAttach();
  } catch (...) {
    // Must come before Dispose, which resets the log that ReportAttachFailure looks at. If the
    // factory itself threw, obj and project are both null: the failure is reported and there is
    // nothing to dispose.
    ReportAttachFailure(obj);
    if (project) IntfCast<INxDisposable>(project)->Dispose();
    throw;
  }
  // Published last, so during ProcessAttach Project() does not yet return this project. The lock
  // is not held while the project's own code runs.
  std::lock_guard<std::recursive_mutex> g(gProjectLock);
  gProject = project;
}

void DoProcessDetach() {
  TIntfPtr<INxDLLProject> project;
  {
    std::lock_guard<std::recursive_mutex> g(gProjectLock);
    // Moving the pointer out under the lock makes Project() return null before the disposal
    // starts, and a second detach finds nothing to do.
    project = std::move(gProject);
  }
  if (!project) return;
  try {
    // Log raises ELogInstanceIsNil when the project has no log. The failure is caught here so that
    // Dispose still runs.
    IntfCast<INxProject>(project)->Log(llSeriousText, u"PROCESS_DETACH");
  } catch (...) {
    ReportUnraisedFailure(u"PROCESS_DETACH", std::current_exception());
  }
  IntfCast<INxDisposable>(project)->Dispose();
}

// Reasons 0 and 1 are handled here and then passed on; other values, such as 2 and 3 for threads,
// are only passed on. If the attach throws, the previous handler is not called.
void DllProcHandler(Integer AReason) {
  if (AReason == 0)
    DoProcessDetach();
  else if (AReason == 1)
    DoProcessAttach();
  TNxDllProc previous;
  {
    std::lock_guard<std::recursive_mutex> g(gProjectLock);
    previous = gPreviousDllProc;
  }
  if (previous) previous(AReason);
}
}  // namespace

TIntfPtr<INxSimpleIOC> DLLProjectIOC() {
  std::lock_guard<std::recursive_mutex> g(gProjectLock);
  return gProjectIOC;
}

void DLLProjectUnitInitialization() {
  std::lock_guard<std::recursive_mutex> g(gProjectLock);
  // A repeated call keeps the existing container and its registration.
  if (gProjectIOC) return;
  gProjectIOC = NewSimpleIOC();
  gProjectIOC->RegisterType(u"ProjectExtensions2", [] {
    return TIntfPtr<IInterface>(static_cast<INxProjectExtensions*>(NxCreate<TNxProjectExtensions>()));
  });
}

void DLLProjectUnitFinalization() {
  std::lock_guard<std::recursive_mutex> g(gProjectLock);
  // Only drops the reference. The orderly stop is in DoProcessDetach, which does nothing once
  // gProject is null, so the detach has to come before this call.
  gProject = nullptr;
  gProjectIOC = nullptr;
  gPreviousDllProc = nullptr;
  gProjectClass = nullptr;
}

void TNxDLLProject::RunApp(TNxDLLProjectClass AProjectClass, TNxDllProc& ADllProc) {
  {
    std::lock_guard<std::recursive_mutex> g(gProjectLock);
    // Saved before ADllProc is overwritten below, otherwise the earlier handler would be lost. A
    // null value means there is nothing to chain to.
    gPreviousDllProc = ADllProc;
    gProjectClass = AProjectClass;
  }
  ADllProc = &DllProcHandler;
  // An exception from the attach leaves through RunApp, with DllProcHandler already installed in
  // ADllProc.
  DllProcHandler(1);
}

TIntfPtr<INxDLLProject> TNxDLLProject::Project() {
  std::lock_guard<std::recursive_mutex> g(gProjectLock);
  return gProject;
}

TNxDLLProject::~TNxDLLProject() {
  // A project that was never disposed still owns its log.
  fLog.reset();
}

void TNxDLLProject::SetErrorExitCode() { throw uDLLProject::ENotImplemented(kNotImplemented); }
String TNxDLLProject::ApplicationTitle() { throw uDLLProject::ENotImplemented(kNotImplemented); }
Integer TNxDLLProject::GetExitCode() { throw uDLLProject::ENotImplemented(kNotImplemented); }

void TNxDLLProject::Log(TNxFineLogLevel ALevel, const String& AText) {
  // The message that could not be logged travels in the exception text, so it is not lost.
  if (!fLog) throw ELogInstanceIsNil(Exception::SafeFormat(kLogIsNil, {AText}));
  CFxLog::Log(fLog.get(), ALevel, AText);
}

void TNxDLLProject::LogFmt(TNxFineLogLevel ALevel, const String& AText, TVarRecs AParams) {
  if (!fLog) throw ELogInstanceIsNil(Exception::SafeFormat(kLogIsNil, {Exception::SafeFormat(AText, AParams)}));
  CFxLog::LogFmt(fLog.get(), ALevel, AText, AParams);
}

TIntfPtr<INxApplicationContext> TNxDLLProject::GetAppContext() {
  if (!fAppContext) throw EAppContextIsNil(kAppContextIsNil);
  return fAppContext;
}

TNxCustomLog* TNxDLLProject::CreateLog() { return NxCreate<TNxCustomLog>(GetToolName(), true); }

TIntfPtr<INxApplicationContext> TNxDLLProject::CreateAppContext() {
  return IntfCast<INxApplicationContextInternals>(RootAppContext())->NewChildContext();
}

void TNxDLLProject::ProcessAttach() {
  // The log comes first because the next line already writes to it, and Log raises without one.
  fLog.reset(CreateLog());
  Log(llSeriousText, u"PROCESS_ATTACH");
  Log(llEnter, u"ProcessAttach");
  try {
    try {
      // The two catch levels differ: the inner one logs framework exceptions with class name and
      // message, the outer one writes the llLeave entry for whatever was thrown, so it pairs with
      // llEnter. Both rethrow to DoProcessAttach.
      fApplication = CreateApplication();
      // Needed before SetUpProjectExtensions, which passes on GetAppContext() and would raise
      // EAppContextIsNil.
      fAppContext = CreateAppContext();
      SetUpProjectExtensions();
      PrepareRun();
      GetApplication()->Initialize();
      fExtensions->UpdateConfiguration(this);
      BeforeRun();
      ApplyStyle();
      AfterRun();
      GetApplication()->Run();
    } catch (const Exception& e) {
      LogFmt(llException, kAttachError, {e.ClassName(), e.Message()});
      throw;
    }
  } catch (...) {
    Log(llLeave, u"ProcessAttach");
    throw;
  }
  Log(llLeave, u"ProcessAttach");
}

void TNxDLLProject::SetUpProjectExtensions() {
  TIntfPtr<INxSimpleIOC> ioc = DLLProjectIOC();
  NX_ASSERT(ioc != nullptr, u"The project container does not exist (uDLLProject)");
  fExtensions = IntfCast<INxProjectExtensions>(ioc->New(u"ProjectExtensions2"));
  // The list connects each extension to this context as it is registered, so it must have the
  // context before RegisterProjectExtensions gives descendants the chance to add any.
  IntfCast<INxAppContext2>(fExtensions)->ConnectToAppContext(GetAppContext());
  RegisterProjectExtensions(IntfCast<INxProjectExtensionsInternals>(fExtensions).get());
  fExtensions->RegisterAplicationContextExtensions(this, RootAppContext());
  // A separate pass after the registration, so every extension has registered in the root context
  // before the first one is initialized.
  fExtensions->InitializeAplicationContextExtensions(this, RootAppContext());
}

void TNxDLLProject::PrepareRun() {
  fExtensions->RunPreparation(this);
  fExtensions->CheckActiveCodePage(this);
  fExtensions->CheckLCIDCodePage(this);
}

void TNxDLLProject::ApplyStyle() {
  // A context without a style manager is no error; the step is skipped.
  if (auto styles = Supports<INxWexoStyleManagerACe>(fAppContext)) {
    try {
      styles->SetStyleFromRegistry(ssWexo);
    } catch (...) {
      // The start goes on with the default style.
      ReportUnraisedFailure(u"The style of the application was not applied", std::current_exception());
    }
  }
}

void TNxDLLProject::Dispose() {
  // The descendant's hook goes first, while extensions, context, log and application still exist.
  // The extensions follow before the context they are connected to, and the log is released after
  // both so that their disposal can still write to it.
  DoDispose();
  if (auto extensions = std::move(fExtensions)) IntfCast<INxDisposable>(extensions)->Dispose();
  if (auto context = std::move(fAppContext))
    if (auto d = Supports<INxDisposable>(context)) d->Dispose();
  fLog.reset();
  fApplication = nullptr;
}

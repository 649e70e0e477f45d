/*
 * Ties the profiler to the life of the host's project. Registration puts the profiler extension
 * into the top application context and initialisation fetches it back from there, so registration
 * must run first. Initialisation then adds the areas and the data store, may start profiling, and
 * lets the window layer install its hook last. Disposal undoes the hook first and the store after
 * it.
 */
#include "base/lib/profilerw/uProfilerProject.h"

#include "base/lib/Core/frame/projects/iProject.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/profilerw/uProfilerAreas.h"
#include "nx/profilere/uProfilerACe.h"
#include "nx/profilere/uProfilerDataStore.h"
#include "nx/zud/runtime/iDisposable.h"
#include "nx/zud/system/uCmdLineSwitches.h"
#include "platform/runtime/IntfCast.h"

namespace {
// A local static is built on first use, so an installer can be set even during another file's
// static initialisation.
TNxProfilerWindowInstaller& ProfilerWindowInstaller() {
  static TNxProfilerWindowInstaller installer;
  return installer;
}
}  // namespace

TNxProfilerWindowInstaller SetProfilerWindowInstaller(TNxProfilerWindowInstaller AInstaller) {
  return std::exchange(ProfilerWindowInstaller(), std::move(AInstaller));
}

TIntfPtr<INxProjectExtension> TNxProfilerProject::New() {
  return TIntfPtr<INxProjectExtension>(static_cast<INxProjectExtension*>(NxCreate<TNxProfilerProject>()));
}

void TNxProfilerProject::DoRegisterAplicationContextExtensions(INxProject* AProject,
                                                                const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  TNxProjectExtension::DoRegisterAplicationContextExtensions(AProject, ATopAppContext);
  IntfCast<INxApplicationContextInternals>(ATopAppContext)
      ->RegisterExtension(INxProfilerACe::IID,
                          TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(NxCreate<TNxProfilerACe>())));
}

void TNxProfilerProject::DoInitializeAplicationContextExtensions(
    INxProject* AProject, const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  AProject->Log(llEnter, u"DoInitializeAplicationContextExtensions_DataStore");
  TNxProjectExtension::DoInitializeAplicationContextExtensions(AProject, ATopAppContext);
  TIntfPtr<INxProfilerACe> profiler = GetExtension<INxProfilerACe>(ATopAppContext);
  RegisterProfilerAreas(profiler);

  AProject->Log(llEnter, u"InitStore");
  fProfilerDataStore = TNxProfilerDataStore::New();
  // The store is initialised before the profiler receives it, and the automatic start comes last,
  // so Start finds the store in place.
  IntfCast<INxProfilerDataStoreInternals>(fProfilerDataStore)->Initialize();
  IntfCast<INxProfilerACeController>(profiler)->SetDataStore(fProfilerDataStore);
  if (HasCmdLineSwitch(cAutoStartSwitch)) IntfCast<INxProfilingHandler>(profiler)->Start();
  AProject->Log(llLeave, String());
  AProject->Log(llLeave, String());

  // The widget layer delivers the keys to ShortCut before it dispatches them.
  AProject->Log(llEnter, u"RegisterAplicationContextExtensions_AppEvents");
  // Set before the installer runs, so a key delivered as soon as the hook exists is already
  // answered.
  fShortCutInstalled = true;
  if (const TNxProfilerWindowInstaller& installer = ProfilerWindowInstaller())
    fUninstallWindows = installer(*this, profiler);
  AProject->Log(llLeave, String());
}

bool TNxProfilerProject::ShortCut(const TNxProfilerKeyEvent& AKey) {
  if (!fShortCutInstalled) return false;
  // The keys are tested before the context is looked up, so ordinary typing costs no lookup and
  // cannot raise its exception.
  if (!AKey.Ctrl || AKey.Key != cShortCutKey || !AKey.Shift || !AKey.Alt) return false;
  TIntfPtr<INxProfilerACe> profiler = TryGetExtension<INxProfilerACe>(GetAppContext());
  if (!profiler) return false;
  IntfCast<INxProfilingHandler>(profiler)->ShowControlForm();
  return true;
}

void TNxProfilerProject::DoDispose() {
  // Each exchange empties its member before the cleanup runs, so a second call finds nothing left
  // to undo.
  fShortCutInstalled = false;
  if (std::function<void()> uninstall = std::exchange(fUninstallWindows, nullptr)) uninstall();
  if (TIntfPtr<INxProfilerDataStore> store = std::exchange(fProfilerDataStore, nullptr))
    IntfCast<INxDisposable>(store)->Dispose();
  TNxProjectExtension::DoDispose();
}

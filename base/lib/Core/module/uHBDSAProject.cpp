/*
 * Builds the module's project on top of the DLL project. The inherited extensions are registered
 * first, then the module's own in a fixed order, with the optional profiler last; the application
 * object comes from the DLL frame.
 */
#include "base/lib/Core/module/uHBDSAProject.h"

#include "base/lib/Core/frame/projects/iFinalizeApp.h"
#include "base/lib/Core/frame/projects/uDLLApplication.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "base/lib/Core/frame/projects/uMessageBoxWhenErrorProject.h"
#include "base/lib/Core/frame/projects/uUlvexProject.h"
#include "base/lib/Core/frame/projects/uWindowsProject.h"

namespace {
template <class T>
TIntfPtr<INxProjectExtension> NewExtension() {
  return TIntfPtr<INxProjectExtension>(static_cast<INxProjectExtension*>(NxCreate<T>()));
}
}  // namespace

void TNxVurSAProject::DoDispose() {
  // Runs before the inherited disposal, while what the base class releases is still there.
  FinalizeApp();
  TNxDLLProject::DoDispose();
}

void TNxVurSAProject::RegisterProjectExtensions(INxProjectExtensionsInternals* AInternals) {
  TNxDLLProject::RegisterProjectExtensions(AInternals);
  AInternals->RegisterExtension(NewExtension<TNxWindowsProject>());
  AInternals->RegisterExtension(NewExtension<TNxUlvexProject>());
  AInternals->RegisterExtension(NewExtension<TNxGUIProject>());
  AInternals->RegisterExtension(NewExtension<TNxMessageBoxWhenErrorProject>());
  // The factory is called anew at each registration; with a nil factory the project has one
  // extension fewer.
  if (fProfilerProject) AInternals->RegisterExtension(fProfilerProject());
}

TIntfPtr<INxApplication> TNxVurSAProject::CreateApplication() {
  return TIntfPtr<INxApplication>(static_cast<INxApplication*>(NxCreate<TNxDLLApplication>()));
}

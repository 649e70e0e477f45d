// The module entry of SK_TarvoBanka.vur: the attach and detach sequence of the module
// runs from one ordered constructor/destructor pair. Loading makes the driver object,
// creates the frame's module-wide objects and runs the DLL project's attach; unloading
// runs its detach through the module-notification handler, then frees the objects in
// reverse order, the driver last, and only then the initial thread's thread-local objects and
// the module's static objects (their destructors wait in the module's own tables,
// SK_TarvoBankaStatics): the detach finds every object it uses alive, whether the module is
// closed or goes with the process's end.
#include "drivers/homebank/sk_TarvoBanka/SK_TarvoBanka.h"

#include "drivers/homebank/sk_TarvoBanka/SK_TarvoBankaStatics.h"

#include "base/lib/Core/frame/projects/uDLLProject.h"
#include "base/lib/Core/module/uFrameUnits.h"
#include "base/lib/Core/module/uHBDSAProject.h"
#include "base/lib/profilerw/uProfilerProject.h"
#include "base/lib/vur/iVUR.h"
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"
#include "drivers/homebank/sk_TarvoBanka/uVisualMode.h"
#include "nx/nvcl/profiler/fProfilingForm.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "platform/os/DebugOutput.h"

namespace {

__attribute__((constructor)) void ModuleAttach() {
  // The loader cannot be told of a failed start: the module stays loaded without a
  // project (the exports still work) and the failure is reported.
  try {
    CreateTarvoBankaDriver();
  } catch (...) {
    ReportUnraisedFailure(u"SK_TarvoBanka: the driver object could not be made", std::current_exception());
  }
  try {
    FrameUnitsInitialization();
    // The bank tables start with the day the module is loaded.
    CFxVURBankCommon::StartTables();
  } catch (...) {
    ReportUnraisedFailure(u"SK_TarvoBanka: the start of the module failed", std::current_exception());
    return;
  }
  nx_nvcl::SetModuleDefaultFont();
  // The profiler's window and its shortcut, added when the profiler is initialised.
  nx_nvcl::InstallProfilerWindows();
  try {
    TNxDLLProject::RunApp([] { return static_cast<TNxDLLProject*>(NxCreate<TNxVurSAProject>(&TNxProfilerProject::New)); }, NxDllProc);
  } catch (...) {
    // Reported by the attach itself (the project's log, else the system log or standard
    // error).
  }
}

__attribute__((destructor)) void ModuleDetach() {
  try {
    if (NxDllProc) NxDllProc(0);
  } catch (...) {
    ReportUnraisedFailure(u"SK_TarvoBanka: PROCESS_DETACH failed", std::current_exception());
  }
  NxDllProc = nullptr;
  // The visual mode's screen closes after the project, before the frame's objects go.
  LeaveVisualMode();
  try {
    FrameUnitsFinalization();
  } catch (...) {
    ReportUnraisedFailure(u"SK_TarvoBanka: freeing the module's objects failed", std::current_exception());
  }
  FreeTarvoBankaDriver();
  RunModuleDestructors();
}

}  // namespace

extern "C" NX_EXPORT int32_t NxModuleApiVersion() { return 1; }

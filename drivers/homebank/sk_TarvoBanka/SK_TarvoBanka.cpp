// The module entry of SK_TarvoBanka.vur: the attach and detach sequence of the module
// runs from one ordered constructor/destructor pair. Loading creates the frame's
// module-wide objects and runs the DLL project's attach; unloading runs its detach
// through the module-notification handler, then frees the objects in reverse order.
#include "drivers/homebank/sk_TarvoBanka/SK_TarvoBanka.h"

#include "base/lib/Core/uDLLProject.h"
#include "base/lib/Core/uFrameUnits.h"
#include "base/lib/Core/uHBDSAProject.h"

namespace {

__attribute__((constructor)) void ModuleAttach() {
  try {
    FrameUnitsInitialization();
    TNxDLLProject::RunApp([] { return static_cast<TNxDLLProject*>(NxCreate<TNxVurSAProject>()); }, NxDllProc);
  } catch (...) {
    // A failed start leaves the module loaded without a project; the exports still work.
  }
}

__attribute__((destructor)) void ModuleDetach() {
  try {
    if (NxDllProc) NxDllProc(0);
  } catch (...) {
  }
  NxDllProc = nullptr;
  try {
    FrameUnitsFinalization();
  } catch (...) {
  }
}

}  // namespace

extern "C" NX_EXPORT int32_t NxModuleApiVersion() { return 1; }

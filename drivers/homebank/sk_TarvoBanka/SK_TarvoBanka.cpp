// The module entry of SK_TarvoBanka.vur: the attach and detach sequence of the module
// runs from one ordered constructor/destructor pair.
#include "drivers/homebank/sk_TarvoBanka/SK_TarvoBanka.h"

namespace {

__attribute__((constructor)) void ModuleAttach() {}
__attribute__((destructor)) void ModuleDetach() {}

}  // namespace

extern "C" NX_EXPORT int32_t NxModuleApiVersion() { return 1; }

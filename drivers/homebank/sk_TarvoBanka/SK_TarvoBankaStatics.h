// The module's own tables of destructors: the module's static objects, and the thread-local
// objects of the process's initial thread, are destroyed by the module entry after its
// detach, never before it, whether the module is closed (dlclose) or goes with the process's
// end (SK_TarvoBankaStatics.cpp).
#pragma once

// Runs the destructors of the initial thread's thread-local objects of the module, then
// those of the module's static objects, each newest first, until none is left.
void RunModuleDestructors() noexcept;

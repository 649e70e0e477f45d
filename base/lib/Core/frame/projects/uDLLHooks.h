// The hook libraries of the module: library names paired with their module handles,
// freed at shut-down.
#pragma once

#include "nx/zud/containers/uGenericsStrings.h"

class CFxDllHooks {
 public:
  CFxDllHooks() = delete;
  // Frees every library with a handle (first to last) and clears the list.
  static void FreeHookLibraries();
  // The list (nil outside the unit's lifetime).
  static TIntfPtr<INxStrings<NativeUInt>> HookLibraries();
};

void DLLHooksUnitInitialization();
void DLLHooksUnitFinalization();

/*
 * Frees the hook libraries first, then disposes the root context if there is one.
 */
#include "base/lib/Core/iFinalizeApp.h"

#include "base/lib/Core/uAppContext.h"
#include "base/lib/Core/uDLLHooks.h"

void FinalizeApp() {
  CFxDllHooks::FreeHookLibraries();
  if (auto root = RootAppContext()) IntfCast<INxDisposable>(root)->Dispose();
}

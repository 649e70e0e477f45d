/*
 * Frees the hook libraries while the root context is still undisposed, then disposes any root.
 */
#include "base/lib/Core/frame/projects/iFinalizeApp.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/projects/uDLLHooks.h"

void FinalizeApp() {
  CFxDllHooks::FreeHookLibraries();
  if (auto root = RootAppContext()) IntfCast<INxDisposable>(root)->Dispose();
}

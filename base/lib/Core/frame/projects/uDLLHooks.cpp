/*
 * Keeps one shared list of library names with module handles as their data. The list exists from
 * DLLHooksUnitInitialization to DLLHooksUnitFinalization, and gLock guards the pointer to it, not
 * its content.
 */
#include "base/lib/Core/frame/projects/uDLLHooks.h"

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "platform/os/Module.h"

#include <mutex>

namespace {
std::mutex gLock;
TIntfPtr<INxStrings<NativeUInt>> gList;
}  // namespace

TIntfPtr<INxStrings<NativeUInt>> CFxDllHooks::HookLibraries() {
  std::lock_guard<std::mutex> g(gLock);
  return gList;
}

void CFxDllHooks::FreeHookLibraries() {
  // The walk runs without gLock, so unload code that calls HookLibraries does not block on it.
  TIntfPtr<INxStrings<NativeUInt>> list = HookLibraries();
  if (!list) return;
  for (Integer i = 0; i < list->GetCount(); ++i)
    if (NativeUInt handle = list->GetDataValue(i)) FreeLibrary(reinterpret_cast<HMODULE>(handle));
  list->Clear();
}

void DLLHooksUnitInitialization() {
  {
    std::lock_guard<std::mutex> g(gLock);
    if (gList) return;
    gList = CFxCollectionsFactory<NativeUInt>::NewStrings();
  }
  // Called after the block has released gLock, because HookLibraries takes this non-recursive
  // mutex again.
  CFxDllHooks::FreeHookLibraries();
}

void DLLHooksUnitFinalization() {
  std::lock_guard<std::mutex> g(gLock);
  gList = nullptr;
}

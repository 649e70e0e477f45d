#include "nx/zud/runtime/Thread.Vars.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/Module.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using TProcArray = std::vector<TFinalizeProc>;

// The registry is replaced as a whole on every change, so a running
// RunThreadFinalizeProcs keeps walking the array it took. Entry 0 is the newest.
std::shared_ptr<const TProcArray>& RegistrySlot() {
  // Created on first use, so units may register during their own static
  // initialisation in any order; never destroyed, so ending threads can still read it.
  static auto* slot = NeverDestroyed(new std::shared_ptr<const TProcArray>(std::make_shared<TProcArray>()));
  return *slot;
}

std::shared_ptr<const TProcArray> Snapshot() { return std::atomic_load(&RegistrySlot()); }

// Changes come from units' initialisation and finalisation; the lock only keeps two
// changes at the same moment from losing one of them. Readers never take it.
std::mutex& WriteLock() {
  static auto* m = NeverDestroyed(new std::mutex);
  return *m;
}

void Publish(std::shared_ptr<const TProcArray> a) { std::atomic_store(&RegistrySlot(), std::move(a)); }

void CallGuarded(TFinalizeProc proc) {
  try {
    proc();
  } catch (...) {
    // one failing clean-up must not keep the others from running
    ReportUnraisedFailure(u"A thread's clean-up failed", std::current_exception());
  }
}

// The unit's finalisation at process end for a module that is not unloaded through
// the module entry (test programs, the host's exit).
struct TThreadVarsUnit {
  ~TThreadVarsUnit() { FinalizeThreadVars(); }
} gThreadVarsUnit;

}  // namespace

void RegisterThreadFinalizeProc(TFinalizeProc AProc) {
  if (!AProc) return;
  std::lock_guard<std::mutex> g(WriteLock());
  auto current = Snapshot();
  auto next = std::make_shared<TProcArray>();
  next->reserve(current->size() + 1);
  next->push_back(AProc);
  next->insert(next->end(), current->begin(), current->end());
  Publish(std::move(next));
}

void UnregisterThreadFinalizeProc(TFinalizeProc AProc) {
  {
    std::lock_guard<std::mutex> g(WriteLock());
    auto current = Snapshot();
    auto it = std::find(current->begin(), current->end(), AProc);
    if (it == current->end()) return;
    auto next = std::make_shared<TProcArray>(*current);
    next->erase(next->begin() + (it - current->begin()));
    Publish(std::move(next));
  }
  CallGuarded(AProc);
}

void RunThreadFinalizeProcs() {
  auto snapshot = Snapshot();
  for (TFinalizeProc proc : *snapshot) CallGuarded(proc);
}

void FinalizeThreadVars() {
  RunThreadFinalizeProcs();
  std::lock_guard<std::mutex> g(WriteLock());
  Publish(std::make_shared<TProcArray>());
}

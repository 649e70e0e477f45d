// TNxProjectShutdownACe: serves INxProjectShutdownACe.
#pragma once

#include "base/lib/Core/frame/projects/iProjectShutdownACe.h"
#include "base/lib/Core/frame/context/uAppContextExt.h"

#include <atomic>

// Holds a one-way shut-down flag: Terminate sets it and nothing here clears it. The flag is
// atomic, so setting and polling it need no lock; Lock and Unlock forward to the base class.
class TNxProjectShutdownACe : public TInterfaced<TNxACeWithLogSupport, INxProjectShutdownACe> {
 public:
  void Lock() override { TNxACeWithLogSupport::Lock(); }
  void Unlock() override { TNxACeWithLogSupport::Unlock(); }
  void Terminate() override { fTerminated.store(true); }
  bool Terminated() override { return fTerminated.load(); }

 private:
  std::atomic<bool> fTerminated{false};
};

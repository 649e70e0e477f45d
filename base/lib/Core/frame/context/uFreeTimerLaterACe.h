// TNxFreeTimerLaterACe: serves INxFreeTimerLaterACe; the timers go with DoFinalize.
#pragma once

#include "base/lib/Core/frame/context/iFreeTimerLaterACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "platform/runtime/OwnedPtr.h"

// Add collects timers in one owning list, which DoInit creates if there is none, and the whole
// list is freed at once.
class TNxFreeTimerLaterACe : public TInterfaced<TNxApplicationContextExtension, INxFreeTimerLaterACe> {
 public:
  ~TNxFreeTimerLaterACe() override;
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  void Add(TNxTimer* ATimer) override;

 protected:
  void DoInit() override;
  void DoFinalize() override;

 private:
  // Created as an owning list, so resetting the pointer also frees the timers.
  TOwnedPtr<TObjectList> fTimers;
};

// TNxInteractiveACe: serves INxInteractiveACe. Interactive from initialisation on.
#pragma once

#include "base/lib/Core/frame/context/iInteractiveACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"

#include <atomic>

NX_DECLARE_EXCEPTION(ECannotShowWindow, Exception);

// Both flags are atomic, so these accessors work from several threads without taking Lock.
class TNxInteractiveACe : public TInterfaced<TNxApplicationContextExtension, INxInteractiveACe> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  bool GetIsInteractive() override { return fIsInteractive.load(); }
  // The class offers no setter for the way back; only DoInit turns the flag on again.
  void SetToNonInteractive() override { fIsInteractive.store(false); }
  bool GetSuppressMessages() override { return fSuppressMessages.load(); }
  void SetSuppressMessages(bool AValue) override { fSuppressMessages.store(AValue); }
  void CheckCanShowWindow(const String& AWindowInfo, INxCannotShowFormErrorMessage* AForm) override;

 protected:
  void DoInit() override;

 private:
  // False until DoInit has run, so CheckCanShowWindow raises before that.
  std::atomic<bool> fIsInteractive{false};
  // Only stored and returned here; CheckCanShowWindow does not look at it.
  std::atomic<bool> fSuppressMessages{false};
};

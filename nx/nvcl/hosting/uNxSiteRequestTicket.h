// The receiver of an answer that comes later through the site-request messenger, handed out
// in place of the object that waits for it. The messenger keeps a raw pointer to its
// receiver, so a ticket outlives its owner while an answer is outstanding; an owner gone
// leaves its ticket detached, and the answer then reaches nobody. The module keeps the
// tickets and drops those no longer needed whenever a new one is made.
#pragma once

#include "nx/nvcl/hosting/uNxSiteRequest.h"
#include "platform/os/Messages.h"

#include <functional>

class TNxSiteRequestTicket : public TObject, public INxSiteRequestReceiver {
 public:
  using THandler = std::function<void(TMessage&)>;
  explicit TNxSiteRequestTicket(THandler AHandler) : fHandler(std::move(AHandler)) {}
  // A new ticket, kept by the module.
  static TNxSiteRequestTicket* New(THandler AHandler);
  // Hands the request to the owner's handler as a message (WParam: the request).
  void Dispatch(TNxSiteRequestMessage& AMessage) override;
  // The owner goes: answers reach nobody from now on.
  void Detach() { fAttached = false; }
  void SetOutstanding() { fOutstanding = true; }
  bool Disposable() const { return !fAttached && !fOutstanding && !fDispatching; }

 private:
  THandler fHandler;
  bool fAttached = true;
  bool fOutstanding = false;
  bool fDispatching = false;
};

// Passes one window message to a list of listener objects, in the order they were added;
// a dynamic SQL hands its dispatcher out. A listener takes part through
// INxMessageListener; other objects can be listed and receive nothing, as an object
// without a handler for the message.
#pragma once

#include "platform/os/Messages.h"
#include "platform/runtime/SysUtils.h"

#include <vector>

class INxMessageListener {
 public:
  virtual ~INxMessageListener() = default;
  virtual void Dispatch(TMessage& AMessage) = 0;
};

class TNxEventDispatcher : public TObject {
 public:
  // Appends the listener unless it is listed already.
  void AddListener(TObject* AListener);
  void AddListener(IInterface* AListener);
  // Removes its first occurrence.
  void RemoveListener(TObject* AListener);
  // One copy of the message goes to every listener in turn; the caller's message stays.
  void DispatchEvent(const TMessage& AEvent);
  Integer ListenerCount() const { return Integer(fListeners.size()); }

 private:
  std::vector<TObject*> fListeners;  // not owned
};

// The interfaces of multicast events: a handler bound to one kind of event (T, an
// enumeration) that can be switched on and off, and the list of handlers.
#pragma once

#include "platform/runtime/Interfaces.h"

template <class T>
class INxEventHandler : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B4D58520-300F-4E56-9569-A827F7E21A63}");
  virtual T EventType() = 0;
  virtual bool GetActive() = 0;
  virtual void SetActive(const bool AValue) = 0;
};

template <class T>
class INxEventHandlers : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{EF6B43EC-4472-4A40-898B-1AC75C897E0F}");
  // Registers a handler once; nothing after disposal.
  virtual void Add(const TIntfPtr<INxEventHandler<T>>& AEvent) = 0;
  // Unregisters a handler (an unknown one is ignored); nothing after disposal.
  virtual void Remove(const TIntfPtr<INxEventHandler<T>>& AEvent) = 0;
};

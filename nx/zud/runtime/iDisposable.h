// INxDisposable: the framework's way of breaking reference cycles at shut-down. An
// object that holds references to others lets them go in Dispose.
// Dispose<T>::Now releases an interface variable and disposes the object behind it.
#pragma once

#include "platform/runtime/IntfCast.h"
#include "platform/runtime/Interfaces.h"

class INxDisposable : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{00DF0C74-5CEF-47C5-900F-D1905C1A6FC9}");
  virtual void Dispose() = 0;
};

template <class T>
class Dispose {
 public:
  Dispose() = delete;
  // Nothing for nil. Otherwise clears AData first (so code run by the disposal sees it
  // empty), then disposes the object (EIntfCastError when it is not INxDisposable);
  // the object goes with the last reference.
  static void Now(TIntfPtr<T>& AData) {
    if (!AData) return;
    TIntfPtr<T> data = std::move(AData);
    AData = nullptr;
    IntfCast<INxDisposable>(data)->Dispose();
  }
};

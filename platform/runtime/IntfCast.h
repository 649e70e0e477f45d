// The checked interface cast (the "as" of the framework): asks an object for an
// interface by GUID and raises EIntfCastError when it is not supported.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

NX_DECLARE_EXCEPTION(EIntfCastError, Exception);

[[noreturn]] void RaiseIntfCastError();

template <class I, class U>
TIntfPtr<I> IntfCast(U* obj) {
  if (!obj) return nullptr;  // a nil reference casts to nil
  void* out = nullptr;
  if (static_cast<IInterface*>(obj)->QueryInterface(I::IID, &out) == S_OK && out)
    return TIntfPtr<I>::Attach(static_cast<I*>(out));
  RaiseIntfCastError();
}
template <class I, class U>
TIntfPtr<I> IntfCast(const TIntfPtr<U>& obj) {
  return IntfCast<I>(obj.get());
}

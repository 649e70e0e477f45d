// The owning pointer of the framework's objects: std::unique_ptr whose deleter frees
// with TObject::Free, so BeforeDestruction runs before the destructor. Every owner of an
// object made with NxCreate (that is not interfaced) holds it through TOwnedPtr.
#pragma once

#include "platform/runtime/Interfaces.h"

#include <memory>
#include <utility>

struct TObjectFree {
  void operator()(TObject* aObject) const { TObject::Free(aObject); }
};

template <class T>
using TOwnedPtr = std::unique_ptr<T, TObjectFree>;

// NxCreate into an owning pointer.
template <class T, class... A>
TOwnedPtr<T> NxCreateOwned(A&&... aArgs) {
  return TOwnedPtr<T>(NxCreate<T>(std::forward<A>(aArgs)...));
}

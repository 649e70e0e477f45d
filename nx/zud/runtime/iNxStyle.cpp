#include "nx/zud/runtime/iNxStyle.h"

#include <mutex>

namespace {
std::mutex gStyleLock;
TIntfPtr<INxStyle> gStyle;  // constant-initialised
}  // namespace

TIntfPtr<INxStyle> NxStyleReference() {
  std::lock_guard<std::mutex> g(gStyleLock);
  return gStyle;
}

void SetNxStyleReference(const TIntfPtr<INxStyle>& AValue) {
  TIntfPtr<INxStyle> old;
  {
    std::lock_guard<std::mutex> g(gStyleLock);
    old = std::move(gStyle);
    gStyle = AValue;
  }
  // The old reference goes outside the lock.
}

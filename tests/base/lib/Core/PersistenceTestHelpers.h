// Small helpers shared by the persistence and parameter tests.
#pragma once

#include <functional>
#include <initializer_list>

#include "nx/zud/runtime/uError.h"

namespace persistence_test {

inline TBytes Hex(std::initializer_list<int> b) {
  TBytes r;
  for (int x : b) r.push_back(static_cast<Byte>(x));
  return r;
}

// The code of the NxError the call raises; -1 when it raises none.
inline Integer ErrorCodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const NxError& e) {
    return e.ErrorCode();
  }
  return -1;
}

}  // namespace persistence_test

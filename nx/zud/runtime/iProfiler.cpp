#include "nx/zud/runtime/iProfiler.h"

#include <mutex>
#include <utility>

namespace {

// A counted reference kept by hand, so the variable needs no destructor at unload: the
// profiler extension clears it when it is finalised.
std::mutex gExceptionProfilerLock;
INxProfiler* gExceptionProfiler = nullptr;

}  // namespace

TIntfPtr<INxProfiler> ExceptionProfiler() {
  std::lock_guard<std::mutex> guard(gExceptionProfilerLock);
  return TIntfPtr<INxProfiler>(gExceptionProfiler);
}

void SetExceptionProfiler(const TIntfPtr<INxProfiler>& AValue) {
  TIntfPtr<INxProfiler> old;
  {
    std::lock_guard<std::mutex> guard(gExceptionProfilerLock);
    INxProfiler* next = AValue.get();
    if (next) next->_AddRef();
    old = TIntfPtr<INxProfiler>::Attach(std::exchange(gExceptionProfiler, next));
  }
  // The old one is released after the lock.
}

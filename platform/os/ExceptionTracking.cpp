#include "platform/os/ExceptionTracking.h"

#include "platform/os/StackWalk.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <typeinfo>

namespace nx_os {
namespace {

constexpr int kMaxNotifiers = 16;
constexpr Cardinal kMaxRecordedFrames = 64;

std::atomic<int> gTrackingCount{0};
std::mutex gNotifiersLock;
TExceptNotifier gNotifiers[kMaxNotifiers];
int gNotifierCount = 0;
std::atomic<int> gNotifiersInFlight{0};

thread_local bool tInNotify = false;
thread_local void* tFrames[kMaxRecordedFrames];
thread_local Cardinal tFrameCount = 0;

TObject* ThrownObject(void* AThrown, std::type_info* AType) {
  void* object = AThrown;
  // The runtime's own test of a catch clause: adjusts the pointer to the base class.
  if (typeid(TObject).__do_catch(AType, &object, 1)) return static_cast<TObject*>(object);
  return nullptr;
}

void Notify(void* AThrown, std::type_info* AType, void* AExceptAddr) {
  gNotifiersInFlight.fetch_add(1);
  TExceptNotifier notifiers[kMaxNotifiers];
  int count;
  {
    std::lock_guard<std::mutex> g(gNotifiersLock);
    count = gNotifierCount;
    for (int i = 0; i < count; ++i) notifiers[i] = gNotifiers[i];
  }
  TObject* object = count > 0 ? ThrownObject(AThrown, AType) : nullptr;
  for (int i = 0; i < count; ++i) {
    try {
      notifiers[i].Proc(notifiers[i].Data, object, AExceptAddr, false);
    } catch (...) {
      // A failing notifier must not replace the exception being thrown.
    }
  }
  gNotifiersInFlight.fetch_sub(1);
}

}  // namespace

void OnThrow(void* AThrown, std::type_info* AType, void* AExceptAddr) {
  if (gTrackingCount.load(std::memory_order_relaxed) <= 0 || tInNotify) return;
  tInNotify = true;
  try {
    tFrameCount = CaptureCurrentStackInto(tFrames, kMaxRecordedFrames, 2);  // this function and the throw routine
    Notify(AThrown, AType, AExceptAddr);
  } catch (...) {
    // Recording is best effort; the exception is thrown in any case.
  }
  tInNotify = false;
}

bool StartExceptionTracking() { return gTrackingCount.fetch_add(1) == 0; }

bool StopExceptionTracking() {
  int count = gTrackingCount.load();
  while (count > 0 && !gTrackingCount.compare_exchange_weak(count, count - 1)) {
  }
  return count > 0;
}

bool ExceptionTrackingActive() { return gTrackingCount.load() > 0; }

bool AddExceptionNotifier(const TExceptNotifier& ANotifier) {
  if (!ANotifier.Proc) return false;
  std::lock_guard<std::mutex> g(gNotifiersLock);
  for (int i = 0; i < gNotifierCount; ++i)
    if (gNotifiers[i] == ANotifier) return false;
  if (gNotifierCount >= kMaxNotifiers) return false;
  gNotifiers[gNotifierCount++] = ANotifier;
  return true;
}

bool RemoveExceptionNotifier(const TExceptNotifier& ANotifier) {
  bool removed = false;
  {
    std::lock_guard<std::mutex> g(gNotifiersLock);
    for (int i = 0; i < gNotifierCount; ++i)
      if (gNotifiers[i] == ANotifier) {
        for (int j = i + 1; j < gNotifierCount; ++j) gNotifiers[j - 1] = gNotifiers[j];
        --gNotifierCount;
        removed = true;
        break;
      }
  }
  // Calls that took the old list finish before the notifier's object may go (a notifier
  // removing itself does not wait for itself).
  if (removed && !tInNotify)
    while (gNotifiersInFlight.load() != 0) std::this_thread::yield();
  return removed;
}

std::vector<void*> LastExceptionStack() { return std::vector<void*>(tFrames, tFrames + tFrameCount); }

}  // namespace nx_os

// The runtime's throw routine, put in front of the C++ library's: the tracking sees
// every exception thrown by this module's code before the library's routine throws it.
// (The compiler's own declaration names the type argument void*.)
using TCxaThrow = void (*)(void*, void*, void (*)(void*));

extern "C" [[noreturn]] __attribute__((noinline)) void __cxa_throw(void* AThrown, void* AType,
                                                                   void (*ADestructor)(void*)) {
  nx_os::OnThrow(AThrown, static_cast<std::type_info*>(AType), __builtin_return_address(0));
  static const TCxaThrow real = reinterpret_cast<TCxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
  if (!real) {
    std::fputs("__cxa_throw of the C++ library not found\n", stderr);
    std::abort();
  }
  real(AThrown, AType, ADestructor);
  __builtin_unreachable();
}

// ZUDThreadHelper: runs a function on the main thread and hands its result back to
// the calling thread (dialogs must open on the main thread). On the main thread the
// function is called directly; on any other thread the call is queued for the main
// thread (nx_os::Synchronize) and the calling thread waits until the main thread has
// run it through nx_os::CheckSynchronize. An exception of the function is raised again
// in the calling thread. Must not be used while the main thread waits for the caller.
#pragma once

#include "nx/zud/system/iZUDSystem.h"
#include "platform/os/Threads.h"

#include <functional>
#include <optional>

class ZUDThreadHelper {
 public:
  ZUDThreadHelper() = delete;

  // AFunc(AArg1, AArg2) on the main thread; changes it makes to the two arguments
  // reach the caller.
  template <class A, class B, class R>
  static R CallOnMainThread(A& AArg1, B& AArg2, const std::function<R(A&, B&)>& AFunc) {
    if (ZUDSystem::IsMainThread()) return AFunc(AArg1, AArg2);
    A mData1 = AArg1;
    B mData2 = AArg2;
    std::optional<R> mResult;
    ZUDSystem::ODSD(u"Call function on main thread...");
    nx_os::Synchronize([&] { mResult.emplace(AFunc(mData1, mData2)); });
    AArg2 = mData2;
    AArg1 = mData1;
    return std::move(*mResult);
  }

  // AFunc() on the main thread.
  template <class R>
  static R CallOnMainThread(const std::function<R()>& AFunc) {
    if (ZUDSystem::IsMainThread()) return AFunc();
    std::optional<R> mResult;
    ZUDSystem::ODSD(u"Call function on main thread...");
    nx_os::Synchronize([&] { mResult.emplace(AFunc()); });
    return std::move(*mResult);
  }
};

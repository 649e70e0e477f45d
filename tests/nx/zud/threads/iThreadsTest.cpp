/*
 * Exercises running a piece of code on the main thread and handing its outcome back to the caller.
 * A call made on the main thread runs directly, while one from a worker is queued until the main
 * thread serves the queue. The worker cases therefore share a helper that keeps serving while the
 * worker's body runs, and the result, changed arguments or exception is checked after the join.
 */
#include <gtest/gtest.h>

#include "nx/zud/threads/iThreads.h"

#include <atomic>
#include <thread>

namespace {

// Runs body on a worker thread while this (main) thread serves the main-thread queue.
template <class F>
void OnWorkerWhileMainServes(F body) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    body();
    // Set only once body has returned, so the main thread serves until the last call is answered;
    // joining first would leave both threads waiting for each other.
    done = true;
  });
  while (!done) nx_os::CheckSynchronize(10);
  worker.join();
}

TEST(ZUDThreadHelper, OnTheMainThreadCallsDirectly) {
  ASSERT_TRUE(ZUDSystem::IsMainThread());
  Cardinal ranOn = 0;
  int r = ZUDThreadHelper::CallOnMainThread<int>([&] {
    ranOn = ZUDSystem::GetCurrentThreadId();
    return 7;
  });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(ranOn, ZUDSystem::GetCurrentThreadId());
  EXPECT_FALSE(nx_os::CheckSynchronize(0));  // nothing was queued
}

TEST(ZUDThreadHelper, FromAWorkerRunsOnTheMainThread) {
  const Cardinal mainId = ZUDSystem::GetCurrentThreadId();
  Cardinal ranOn = 0;
  String result;
  OnWorkerWhileMainServes([&] {
    result = ZUDThreadHelper::CallOnMainThread<String>([&] {
      ranOn = ZUDSystem::GetCurrentThreadId();
      return String(u"from main");
    });
  });
  EXPECT_EQ(result, u"from main");
  EXPECT_EQ(ranOn, mainId);
}

TEST(ZUDThreadHelper, ByReferenceArgumentsComeBack) {
  std::function<int(int&, String&)> f = [](int& a, String& b) {
    a += 1;
    b += u"!";
    return a * 10;
  };
  int a = 1;
  String b = u"x";
  // a goes from 1 to 2, giving 2 * 10 = 20; the worker's call below continues with the same
  // variables, giving 3 and 30.
  EXPECT_EQ(ZUDThreadHelper::CallOnMainThread(a, b, f), 20);  // main thread: direct
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, u"x!");
  int r = 0;
  OnWorkerWhileMainServes([&] { r = ZUDThreadHelper::CallOnMainThread(a, b, f); });
  EXPECT_EQ(r, 30);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, u"x!!");
}

TEST(ZUDThreadHelper, ExceptionReachesTheCaller) {
  String message;
  OnWorkerWhileMainServes([&] {
    try {
      // Has to be caught inside the body: an exception leaving a std::thread's function ends the
      // program.
      ZUDThreadHelper::CallOnMainThread<int>([]() -> int { throw EInvalidOperation(u"no dialog"); });
    } catch (const EInvalidOperation& e) {
      message = e.Message();
    }
  });
  EXPECT_EQ(message, u"no dialog");
}

TEST(ZUDThreadHelper, CheckSynchronizeOnlyServesOnTheMainThread) {
  // Starts as true, so the false expected below can only come from the worker's call.
  bool served = true;
  std::thread t([&] { served = nx_os::CheckSynchronize(0); });
  t.join();
  EXPECT_FALSE(served);
}

}  // namespace

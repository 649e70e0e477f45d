// The leak checker of the sanitized test runs, as the test run sets it up, over the
// thread-local blocks of a library loaded at run time.
#include "platform/os/Module.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#ifdef NX_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A block whose start lies 16 bytes into a page is where the checker of this toolchain looks
// for a size-and-start header in front of it; with the allocator's own chunk header there,
// the check used to crash its tracer (the whole program died at its exit, now and then).
TEST(LeakCheck, ThreadLocalBlocksOfALoadedLibraryLeaveTheCheckWhole) {
#if !defined(NX_LEAK_CHECKER) || !defined(NX_THREAD_LOCAL_MODULE_PATH)
  GTEST_SKIP() << "the leak checker is not built in";
#else
  void* module = dlopen(NX_THREAD_LOCAL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto touch = reinterpret_cast<void* (*)()>(dlsym(module, "NxTouchThreadLocalBlock"));
  ASSERT_NE(touch, nullptr);

  // Threads touch the block and stay until the check is over, until a few blocks lie where
  // the header would be looked for (about one in sixty-four does).
  std::mutex lock;
  std::condition_variable changed;
  int touched = 0;
  int atSixteen = 0;
  bool release = false;
  std::vector<std::thread> threads;
  while (atSixteen < 4 && threads.size() < 4096) {
    for (int i = 0; i < 64; ++i)
      threads.emplace_back([&] {
        const auto offset = reinterpret_cast<std::uintptr_t>(touch()) % 4096;
        std::unique_lock<std::mutex> hold(lock);
        ++touched;
        if (offset == 16) ++atSixteen;
        changed.notify_all();
        changed.wait(hold, [&] { return release; });
      });
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return touched == static_cast<int>(threads.size()); });
  }
  EXPECT_GE(atSixteen, 1) << "no block of " << threads.size() << " threads lay 16 bytes into its page";

  const int leaks = __lsan_do_recoverable_leak_check();

  {
    std::lock_guard<std::mutex> hold(lock);
    release = true;
  }
  changed.notify_all();
  for (std::thread& t : threads) t.join();
  dlclose(module);
  EXPECT_EQ(leaks, 0);
#endif
}

}  // namespace

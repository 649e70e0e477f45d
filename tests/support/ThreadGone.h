// Whether a joined thread has left the process. Its entry under /proc can trail its
// join by a moment on a busy machine, so the check waits (bounded) for it to go.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace nx_test {

inline bool ThreadExists(unsigned long AThreadID) {
  return std::filesystem::exists("/proc/self/task/" + std::to_string(AThreadID));
}

// True once the thread's entry is gone; false when it is still there after two seconds.
inline bool ThreadGone(unsigned long AThreadID) {
  for (int i = 0; i < 2000; ++i) {
    if (!ThreadExists(AThreadID)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace nx_test

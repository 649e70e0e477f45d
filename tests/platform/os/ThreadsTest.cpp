// The id of the calling thread: the kernel's own, the same on every ask, another on another
// thread, and the child's own in a process made by fork (where the main thread's test fails).
#include "platform/os/Threads.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

Cardinal KernelThreadId() { return static_cast<Cardinal>(::syscall(SYS_gettid)); }

TEST(ThreadIds, EachThreadAndAForkedChildHaveTheirOwn) {
  const Cardinal mine = nx_os::CurrentThreadId();
  EXPECT_EQ(mine, KernelThreadId());
  EXPECT_EQ(nx_os::CurrentThreadId(), mine);

  Cardinal other = 0, otherKernel = 0;
  std::thread([&] {
    other = nx_os::CurrentThreadId();
    otherKernel = KernelThreadId();
  }).join();
  EXPECT_EQ(other, otherKernel);
  EXPECT_NE(other, mine);
  EXPECT_EQ(nx_os::CurrentThreadId(), mine);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool own = nx_os::CurrentThreadId() == static_cast<Cardinal>(::getpid()) &&
                     nx_os::CurrentThreadId() == KernelThreadId() && !nx_os::IsMainThread();
    ::_exit(own ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

// The tests' own way of waiting for a program they started: it waits as long as the program
// keeps moving and gives up only on a program that sits still, so that a busy machine makes
// a test slower, not red.
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"

namespace {

TEST(ChildProcessWait, AProgramThatKeepsMovingIsWaitedForPastTheStallBound) {
  const struct {
    const char* What;
    std::vector<std::string> Args;
  } cases[] = {
      // Writes a line every 0.3 s for 1.5 s: never still for the bound of 1 s.
      {"writing", {"sh", "-c", "for i in 1 2 3 4 5; do echo $i; sleep 0.3; done"}},
      // Uses the processor without a pause for longer than the bound.
      {"computing", {"sh", "-c", "end=$(($(date +%s) + 2)); while [ $(date +%s) -lt $end ]; do :; done; echo done"}},
  };
  for (const auto& c : cases) {
    nx_test::TChildProcess child(c.Args);
    ASSERT_FALSE(child.Failed()) << c.What;
    EXPECT_TRUE(child.Wait(1000)) << c.What;
    EXPECT_EQ(child.ExitCode(), 0) << c.What;
  }
}

TEST(ChildProcessWait, AProgramThatSitsStillIsGivenUp) {
  nx_test::TChildProcess child({"sleep", "30"});
  ASSERT_FALSE(child.Failed());
  EXPECT_FALSE(child.Wait(300));
  EXPECT_FALSE(child.Poll()) << "the program still runs; the wait gave up on it";
  child.Stop();
  EXPECT_TRUE(child.Poll());
  EXPECT_EQ(nx_test::RunProgram({"sleep", "30"}, 300), -1);
}

}  // namespace

/*
 * Checks the scope guards that act when a block ends: TFinally runs a step, TValueScope restores a
 * variable, TNestingScope counts depth up to a limit, and TProfilerScope pairs enter and exit
 * calls. Each is tried on the normal way out and while an exception is passing.
 */
#include "platform/runtime/Scope.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Keeps the profiler calls it gets; ProfilerExit raises once FailExit is set.
struct TProfiled {
  std::vector<std::string> Journal;
  bool FailExit = false;
  // Copies character by character into narrow chars, which is right only for ASCII names such as
  // those used here.
  void ProfilerEnter(const String& AMethod) { Journal.push_back("enter " + std::string(AMethod.begin(), AMethod.end())); }
  void ProfilerExit(const String& AMethod) {
    Journal.push_back("exit " + std::string(AMethod.begin(), AMethod.end()));
    // The entry is written before raising, so the journal also shows an exit that failed.
    if (FailExit) throw std::runtime_error("exit failed");
  }
};

TEST(Scope, FinallyRunsOnEveryWayOut) {
  std::vector<std::string> journal;
  {
    TFinally last([&] { journal.push_back("finally"); });
    journal.push_back("work");
  }
  EXPECT_THROW(
      {
        TFinally last([&] { journal.push_back("finally"); });
        throw std::runtime_error("work failed");
      },
      std::runtime_error);
  EXPECT_EQ(journal, (std::vector<std::string>{"work", "finally", "finally"}));
}

TEST(Scope, StepFailureOnTheNormalWayOutReachesTheCaller) {
  // The step runs as the scope closes, so its error can reach the caller only if the guard's
  // destructor is allowed to throw.
  auto run = [] { TFinally last([] { throw std::logic_error("step"); }); };
  EXPECT_THROW(run(), std::logic_error);
}

// A second exception leaving a destructor during unwinding would end the program, so the guard has
// to swallow the step's error. The flag proves that the step did run.
TEST(Scope, ErrorOfTheWorkWinsOverAFailingStep) {
  bool ran = false;
  auto run = [&] {
    TFinally last([&] {
      ran = true;
      throw std::logic_error("step");
    });
    throw std::runtime_error("work");
  };
  EXPECT_THROW(run(), std::runtime_error);
  EXPECT_TRUE(ran);
}

// The scope restores the value found on entry, so depth goes from 1 to 3 and back to 1 even when
// the block throws. For mode it is the pointer that is restored, not the characters.
TEST(Scope, ValueScopeGivesTheEarlierValueBack) {
  int depth = 1;
  const char* mode = "browse";
  {
    TValueScope deeper(depth, 2);
    TValueScope editing(mode, "edit");
    EXPECT_EQ(depth, 2);
    EXPECT_STREQ(mode, "edit");
  }
  EXPECT_THROW(
      {
        TValueScope deeper(depth, 3);
        throw std::runtime_error("work failed");
      },
      std::runtime_error);
  EXPECT_EQ(depth, 1);
  EXPECT_STREQ(mode, "browse");
}

TEST(Scope, NestingScopeStopsAtItsLimit) {
  int depth = 0;
  // The scope is built directly in the caller's variable, so returning it does not end it early.
  // The last argument makes the exception to raise at the limit.
  auto nested = [&] { return TNestingScope<int>(depth, 2, [] { return std::length_error("too deep"); }); };
  {
    const auto one = nested();
    const auto two = nested();
    EXPECT_EQ(depth, 2);
    EXPECT_THROW((void)nested(), std::length_error);
    // The refused third scope must not leave its count behind, or the depth would never get back
    // to 0.
    EXPECT_EQ(depth, 2);
  }
  EXPECT_EQ(depth, 0);
  EXPECT_THROW(
      {
        const auto one = nested();
        throw std::runtime_error("work failed");
      },
      std::runtime_error);
  EXPECT_EQ(depth, 0);
}

TEST(Scope, ProfilerScopePairsEnterAndExit) {
  TProfiled p;
  {
    TProfilerScope scope(p, u"Open");
    p.Journal.push_back("work");
  }
  auto failing = [&] {
    TProfilerScope scope(p, u"Close");
    throw std::runtime_error("work");
  };
  EXPECT_THROW(failing(), std::runtime_error);
  EXPECT_EQ(p.Journal, (std::vector<std::string>{"enter Open", "work", "exit Open", "enter Close", "exit Close"}));

  // A failing exit raises on the normal way out and gives way to the work's error.
  p.FailExit = true;
  // FailExit stays set for both checks, so only the presence of another error decides which
  // exception comes out.
  EXPECT_THROW([&] { TProfilerScope scope(p, u"Seek"); }(), std::runtime_error);
  auto both = [&] {
    TProfilerScope scope(p, u"Seek");
    throw std::logic_error("work");
  };
  EXPECT_THROW(both(), std::logic_error);
}

// Locals are destroyed in reverse order of declaration, so the step declared last still runs
// inside the profiled span.
TEST(Scope, ScopesEndInTheReverseOrder) {
  TProfiled p;
  {
    TProfilerScope scope(p, u"Open");
    TFinally log([&] { p.Journal.push_back("log leave"); });
  }
  EXPECT_EQ(p.Journal, (std::vector<std::string>{"enter Open", "log leave", "exit Open"}));
}

}  // namespace

#include <gtest/gtest.h>

#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/system/iZUDSystem.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

std::mutex gLogLock;
std::vector<std::string> gLog;

void Log(const std::string& s) {
  std::lock_guard<std::mutex> g(gLogLock);
  gLog.push_back(s);
}
std::vector<std::string> TakeLog() {
  std::lock_guard<std::mutex> g(gLogLock);
  return std::exchange(gLog, {});
}

void ProcA() { Log("A"); }
void ProcB() { Log("B"); }
void ProcC() { Log("C"); }
void ProcRaises() {
  Log("raise");
  throw Exception(u"clean-up failed");
}
void ProcRaisesOther() {
  Log("raise-other");
  throw 42;
}
void ProcRegistersC() {
  Log("R");
  RegisterThreadFinalizeProc(ProcC);
}

// Our log entries only; other units' procedures are registered too.
std::vector<std::string> RunAndTake() {
  TakeLog();
  RunThreadFinalizeProcs();
  return TakeLog();
}

// Removes every registration of the procedure (each removal runs it once).
void Drop(TFinalizeProc p, int times) {
  for (int i = 0; i < times; ++i) UnregisterThreadFinalizeProc(p);
  TakeLog();
}

using Log_t = std::vector<std::string>;

TEST(ThreadVars, NewestRegisteredRunsFirst) {
  RegisterThreadFinalizeProc(ProcA);
  RegisterThreadFinalizeProc(ProcB);
  RegisterThreadFinalizeProc(ProcC);
  EXPECT_EQ(RunAndTake(), (Log_t{"C", "B", "A"}));
  EXPECT_EQ(RunAndTake(), (Log_t{"C", "B", "A"}));  // a run does not unregister
  Drop(ProcA, 1);
  Drop(ProcB, 1);
  Drop(ProcC, 1);
  EXPECT_EQ(RunAndTake(), Log_t{});
}

TEST(ThreadVars, FailingProcedureDoesNotStopTheOthers) {
  RegisterThreadFinalizeProc(ProcA);
  RegisterThreadFinalizeProc(ProcRaises);
  RegisterThreadFinalizeProc(ProcRaisesOther);
  RegisterThreadFinalizeProc(ProcB);
  EXPECT_NO_THROW(RunThreadFinalizeProcs());
  EXPECT_EQ(RunAndTake(), (Log_t{"B", "raise-other", "raise", "A"}));
  Drop(ProcA, 1);
  Drop(ProcB, 1);
  Drop(ProcRaises, 1);
  Drop(ProcRaisesOther, 1);
}

TEST(ThreadVars, UnregisterRemovesTheNewerEntryAndRunsItOnce) {
  RegisterThreadFinalizeProc(ProcA);
  RegisterThreadFinalizeProc(ProcB);
  RegisterThreadFinalizeProc(ProcA);
  TakeLog();
  UnregisterThreadFinalizeProc(ProcA);
  EXPECT_EQ(TakeLog(), Log_t{"A"});
  EXPECT_EQ(RunAndTake(), (Log_t{"B", "A"}));  // the older A stays, behind B
  UnregisterThreadFinalizeProc(ProcC);  // not registered: not called, nothing changes
  EXPECT_EQ(TakeLog(), Log_t{});
  EXPECT_EQ(RunAndTake(), (Log_t{"B", "A"}));
  Drop(ProcA, 1);
  Drop(ProcB, 1);
}

TEST(ThreadVars, RegistrationDuringARunIsNotSeenByThatRun) {
  RegisterThreadFinalizeProc(ProcA);
  RegisterThreadFinalizeProc(ProcRegistersC);
  EXPECT_EQ(RunAndTake(), (Log_t{"R", "A"}));
  EXPECT_EQ(RunAndTake(), (Log_t{"C", "R", "A"}));  // the next run sees C (and R adds another)
  Drop(ProcRegistersC, 1);  // unregistering runs it: C is registered a third time
  Drop(ProcC, 3);
  Drop(ProcA, 1);
  EXPECT_EQ(RunAndTake(), Log_t{});
}

void ProcD() { Log("D"); }

// Random registrations, removals and runs against a model of the registry: a list
// with the newest entry first, a removal taking the first equal entry and running it.
TEST(ThreadVars, AgreesWithAModelOverRandomSequences) {
  const std::pair<TFinalizeProc, std::string> procs[] = {{ProcA, "A"}, {ProcB, "B"}, {ProcC, "C"}, {ProcD, "D"}};
  std::mt19937 rng(1149);
  std::vector<int> model;  // indices into procs, front = newest
  TakeLog();
  for (int step = 0; step < 3000; ++step) {
    const int what = int(rng() % 7), ix = int(rng() % 4);
    Log_t expected;
    if (what < 3) {
      RegisterThreadFinalizeProc(procs[ix].first);
      model.insert(model.begin(), ix);
    } else if (what < 6) {
      UnregisterThreadFinalizeProc(procs[ix].first);
      auto it = std::find(model.begin(), model.end(), ix);
      if (it != model.end()) {
        model.erase(it);
        expected.push_back(procs[ix].second);
      }
    } else {
      RunThreadFinalizeProcs();
      for (int m : model) expected.push_back(procs[m].second);
    }
    ASSERT_EQ(TakeLog(), expected) << "step " << step;
  }
  for (int m : model) UnregisterThreadFinalizeProc(procs[m].first);
  TakeLog();
  EXPECT_EQ(RunAndTake(), Log_t{});
}

// A missing procedure is no procedure: registering it adds nothing to run, and
// unregistering it calls nothing.
TEST(ThreadVars, AMissingProcedureIsNeverCalled) {
  RegisterThreadFinalizeProc(ProcA);
  RegisterThreadFinalizeProc(nullptr);
  RegisterThreadFinalizeProc(ProcB);
  EXPECT_EQ(RunAndTake(), (Log_t{"B", "A"}));
  UnregisterThreadFinalizeProc(nullptr);
  EXPECT_EQ(TakeLog(), Log_t{});
  EXPECT_EQ(RunAndTake(), (Log_t{"B", "A"}));
  Drop(ProcA, 1);
  Drop(ProcB, 1);
}

Cardinal gFinalizedOn = 0;
void ProcRecordThread() { gFinalizedOn = ZUDSystem::GetCurrentThreadId(); }

Integer WorkerBody(void*) {
  RunThreadFinalizeProcs();  // the last step of a framework thread
  return 0;
}

TEST(ThreadVars, AFrameworkThreadRunsThemOnItself) {
  RegisterThreadFinalizeProc(ProcRecordThread);
  gFinalizedOn = 0;
  Cardinal tid = 0;
  Cardinal h = ZUDSystem::BeginThread(nullptr, 0, WorkerBody, nullptr, 0, tid);
  ASSERT_NE(h, 0u);
  ASSERT_EQ(nx_os::WaitForThread(h, 5000), nx_os::WAIT_OBJECT_0);
  nx_os::CloseThread(h);
  EXPECT_EQ(gFinalizedOn, tid);
  UnregisterThreadFinalizeProc(ProcRecordThread);
  EXPECT_EQ(gFinalizedOn, ZUDSystem::GetCurrentThreadId());  // unregistering ran it here
}

}  // namespace

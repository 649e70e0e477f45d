#include <gtest/gtest.h>

#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/threads/uTimer.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/os/Threads.h"
#include "tests/PinnedClock.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ThreadGone.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
constexpr auto kPatience = 10s;  // only ever reached when the timer is broken

// A tick counter the test moves by hand that also counts how often it was read, so the
// test knows when the timer's thread has looked at a value: after two reads since Set
// the thread has decided on it (waiting on, or called and begun the next cycle).
class TSteppedTicks {
 public:
  TSteppedTicks() {
    SetTickCountSource([this] {
      std::lock_guard<std::mutex> g(fLock);
      ++fReads;
      fChanged.notify_all();
      return fNow;
    });
  }
  ~TSteppedTicks() { SetTickCountSource(nullptr); }
  void Set(UInt64 ANow) {
    std::lock_guard<std::mutex> g(fLock);
    fNow = ANow;
    fReads = 0;
  }
  // The value, without counting as a read.
  UInt64 Now() {
    std::lock_guard<std::mutex> g(fLock);
    return fNow;
  }
  bool Seen() {
    std::unique_lock<std::mutex> g(fLock);
    return fChanged.wait_for(g, kPatience, [&] { return fReads >= 2; });
  }

 private:
  std::mutex fLock;
  std::condition_variable fChanged;
  UInt64 fNow = 0;
  int fReads = 0;
};

// Counts the handler's calls and the tick of each.
class TCalls {
 public:
  explicit TCalls(std::function<UInt64()> ATicks = GetTickCount64) : fTicksNow(std::move(ATicks)) {}
  TNotifyEvent Handler(std::function<void(TObject*)> AAlso = nullptr) {
    return [this, AAlso](TObject* ASender) {
      {
        std::lock_guard<std::mutex> g(fLock);
        fTicks.push_back(fTicksNow());
        fSenders.push_back(ASender);
      }
      fChanged.notify_all();
      if (AAlso) AAlso(ASender);
    };
  }
  bool WaitFor(size_t ACount) {
    std::unique_lock<std::mutex> g(fLock);
    return fChanged.wait_for(g, kPatience, [&] { return fTicks.size() >= ACount; });
  }
  size_t Count() {
    std::lock_guard<std::mutex> g(fLock);
    return fTicks.size();
  }
  std::vector<UInt64> Ticks() {
    std::lock_guard<std::mutex> g(fLock);
    return fTicks;
  }
  std::vector<TObject*> Senders() {
    std::lock_guard<std::mutex> g(fLock);
    return fSenders;
  }

 private:
  std::function<UInt64()> fTicksNow;
  std::mutex fLock;
  std::condition_variable fChanged;
  std::vector<UInt64> fTicks;
  std::vector<TObject*> fSenders;
};

using nx_test::ThreadExists;
using nx_test::ThreadGone;

TEST(TimerTest, OnAVirtualClockCallsOneIntervalAfterTheEndOfTheLastCall) {
  TSteppedTicks ticks;
  TCalls calls([&] { return ticks.Now(); });
  auto timer = NxCreateOwned<TNxTimer>(u"Virtual");
  EXPECT_EQ(timer->Interval(), 1000u);
  EXPECT_FALSE(timer->Started());
  timer->StartTimer(calls.Handler());
  EXPECT_TRUE(timer->Started());
  EXPECT_NE(timer->ThreadID(), 0u);
  ASSERT_TRUE(ticks.Seen());

  // Each row: where the counter goes, and the calls made by then. The interval changes
  // to 1250 after the first call: the cycle under way keeps 1000.
  const struct {
    UInt64 now;
    size_t calls;
  } rows[] = {{999, 0}, {1000, 1}, {1999, 1}, {2000, 2}, {3249, 2}, {3250, 3}};
  for (const auto& r : rows) {
    ticks.Set(r.now);
    if (r.calls > calls.Count()) {
      ASSERT_TRUE(calls.WaitFor(r.calls)) << r.now;
    }
    ASSERT_TRUE(ticks.Seen()) << r.now;
    EXPECT_EQ(calls.Count(), r.calls) << r.now;
    if (r.now == 1000) timer->SetInterval(1250);
  }
  EXPECT_EQ(calls.Ticks(), (std::vector<UInt64>{1000, 2000, 3250}));
  EXPECT_EQ(calls.Senders()[0], timer.get());

  const Cardinal tid = timer->ThreadID();
  timer->StopTimer(false);
  EXPECT_FALSE(timer->Started());
  EXPECT_TRUE(timer->Terminated());
  EXPECT_TRUE(ThreadGone(tid));  // joined
  // Stopping again does nothing; the timer can start again on a new thread.
  timer->StopTimer(false);
  timer->StartTimer(calls.Handler());
  EXPECT_TRUE(timer->Started());
  EXPECT_FALSE(timer->Terminated());
  timer->StopTimer(false);
  EXPECT_EQ(calls.Count(), 3u);
}

// The largest intervals are whole unsigned milliseconds: no call comes before the full
// interval has passed, and the stop still ends the waiting thread at once.
TEST(TimerTest, TheLargestIntervalsWaitTheirWholeLength) {
  for (Cardinal interval : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(interval);
    TSteppedTicks ticks;
    TCalls calls([&] { return ticks.Now(); });
    auto timer = NxCreateOwned<TNxTimer>(u"Long");
    timer->SetInterval(interval);
    EXPECT_EQ(timer->Interval(), interval);
    timer->StartTimer(calls.Handler());
    ASSERT_TRUE(ticks.Seen());
    ticks.Set(interval - 1);
    ASSERT_TRUE(ticks.Seen());
    EXPECT_EQ(calls.Count(), 0u);
    ticks.Set(interval);
    ASSERT_TRUE(calls.WaitFor(1));
    timer->StopTimer(false);
    EXPECT_FALSE(timer->Started());
    EXPECT_EQ(calls.Count(), 1u);
  }
}

TEST(TimerTest, OnTheRealClockFiresStopsAndIsJoined) {
  TCalls calls;
  auto timer = NxCreateOwned<TNxTimer>(u"Real");
  timer->SetInterval(5);
  timer->StartTimer(calls.Handler());
  ASSERT_TRUE(calls.WaitFor(3));
  const Cardinal tid = timer->ThreadID();
  const UInt64 before = GetTickCount64();
  timer->StopTimer(false);
  EXPECT_LT(GetTickCount64() - before, 500u);  // a stop wakes the waiting thread
  EXPECT_FALSE(timer->Started());
  EXPECT_TRUE(ThreadGone(tid));
  const std::vector<UInt64> t = calls.Ticks();
  for (size_t i = 1; i < t.size(); ++i) EXPECT_GE(t[i] - t[i - 1], 5u) << i;
}

TEST(TimerTest, IntervalZeroAndAFailingHandlerKeepCalling) {
  TPinnedTicks ticks(77);  // the counter stands still: only interval 0 can call
  for (bool raises : {false, true}) {
    TCalls calls;
    auto timer = NxCreateOwned<TNxTimer>(u"Zero");
    timer->SetInterval(0);
    timer->StartTimer(calls.Handler([raises](TObject*) {
      if (raises) throw Exception(u"handler failed");
    }));
    EXPECT_TRUE(calls.WaitFor(5)) << raises;
    timer->StopTimer(false);
    EXPECT_FALSE(timer->Started());
  }
}

TEST(TimerTest, StartAssertsAHandlerAndATimerNotStarted) {
  TNxTimer timer(u"Twice");
  EXPECT_TRUE(nx_test::RaisesWithPart<EAssertionFailed>([&] { timer.StartTimer(nullptr); },
                                                        "uTimerAllPlatforms, line 190"));
  EXPECT_FALSE(timer.Started());
  TPinnedTicks ticks;
  timer.StartTimer([](TObject*) {});
  EXPECT_TRUE(nx_test::RaisesWithPart<EAssertionFailed>([&] { timer.StartTimer([](TObject*) {}); },
                                                        "uTimerAllPlatforms, line 191"));
  // Deleting a started timer stops it and joins its thread.
  const Cardinal tid = timer.ThreadID();
  EXPECT_TRUE(ThreadExists(tid));
  timer.StopTimer(false);
  EXPECT_TRUE(ThreadGone(tid));
}

TEST(TimerTest, FreeingAStartedTimerStopsAndJoinsItsThread) {
  TPinnedTicks ticks;
  auto* timer = NxCreate<TNxTimer>(u"Freed");
  timer->StartTimer([](TObject*) {});
  const Cardinal tid = timer->ThreadID();
  TObject::Free(timer);
  EXPECT_TRUE(ThreadGone(tid));
  // A plain delete does the same.
  auto* deleted = new TNxTimer(u"Deleted");
  deleted->StartTimer([](TObject*) {});
  const Cardinal tid2 = deleted->ThreadID();
  delete deleted;
  EXPECT_TRUE(ThreadGone(tid2));
}

TEST(TimerTest, AfterDisposeTheThreadRunsOnButCallsNothing) {
  TSteppedTicks ticks;
  TCalls calls([&] { return ticks.Now(); });
  auto timer = NxCreateOwned<TNxTimer>(u"Disposed");
  timer->StartTimer(calls.Handler());
  ASSERT_TRUE(ticks.Seen());
  timer->Dispose();
  ticks.Set(5000);
  ASSERT_TRUE(ticks.Seen());  // still looking at the clock
  ticks.Set(10000);
  ASSERT_TRUE(ticks.Seen());
  EXPECT_EQ(calls.Count(), 0u);
  EXPECT_TRUE(timer->Started());
  timer->StopTimer(false);
  EXPECT_FALSE(timer->Started());
}

TEST(TimerTest, AHandlerLongerThanTheWaitMakesTheStopFailWithTheTimersName) {
  TPinnedTicks ticks;
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  auto timer = NxCreateOwned<TNxTimer>(u"Slow");
  EXPECT_EQ(timer->WaitTimeout(), 2500);
  timer->SetWaitTimeout(20);
  timer->SetInterval(0);
  timer->StartTimer([&](TObject*) {
    std::unique_lock<std::mutex> g(m);
    entered = true;
    cv.notify_all();
    cv.wait(g, [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> g(m);
    ASSERT_TRUE(cv.wait_for(g, kPatience, [&] { return entered; }));
  }
  EXPECT_TRUE(nx_test::RaisesWith<EAssertionFailed>([&] { timer->StopTimer(false); },
                                                    "Timer (Slow): TIMEOUT (uTimer, line 121)"));
  EXPECT_TRUE(timer->Started());
  {
    std::lock_guard<std::mutex> g(m);
    release = true;
  }
  cv.notify_all();
  timer->SetWaitTimeout(10000);
  timer->StopTimer(false);
  EXPECT_FALSE(timer->Started());
}

TEST(TimerTest, AHandlerStopsItsOwnTimerWithoutWaiting) {
  TPinnedTicks ticks;
  TCalls calls;
  auto timer = NxCreateOwned<TNxTimer>(u"Self");
  timer->SetInterval(0);
  const TNotifyEvent record = calls.Handler();
  timer->StartTimer([record](TObject* ASender) {
    static_cast<TNxTimer*>(ASender)->StopTimer(true);
    record(ASender);
  });
  ASSERT_TRUE(calls.WaitFor(1));
  timer->StopTimer(false);  // waits for the thread that ends on its own
  EXPECT_FALSE(timer->Started());
  EXPECT_EQ(calls.Count(), 1u);
}

std::atomic<Cardinal> gFinalizedOn{0};
void RecordFinalizingThread() { gFinalizedOn = nx_os::CurrentThreadId(); }

TEST(TimerTest, TheTimerThreadRunsThePerThreadFinalizersLast) {
  TPinnedTicks ticks;
  gFinalizedOn = 0;
  RegisterThreadFinalizeProc(RecordFinalizingThread);
  auto timer = NxCreateOwned<TNxTimer>(u"Finalizers");
  timer->StartTimer([](TObject*) {});
  const Cardinal tid = timer->ThreadID();
  timer->StopTimer(false);
  EXPECT_EQ(gFinalizedOn.load(), tid);
  UnregisterThreadFinalizeProc(RecordFinalizingThread);  // runs it once here
  EXPECT_EQ(gFinalizedOn.load(), nx_os::CurrentThreadId());
}

}  // namespace

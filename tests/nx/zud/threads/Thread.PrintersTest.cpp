#include <gtest/gtest.h>

#include "nx/zud/threads/Thread.Printers.h"
#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/threads/uTimer.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ThreadGone.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs ABody once on a thread the framework starts (a timer's) and returns once that
// thread has ended, its per-thread finalizers run by the thread itself.
class TFrameworkThread {
 public:
  explicit TFrameworkThread(std::function<void()> ABody) : fTimer(NxCreateOwned<TNxTimer>(u"Printers")) {
    fTimer->SetInterval(0);
    fTimer->StartTimer([this, ABody](TObject*) {
      if (fRan.exchange(true)) return;
      ABody();
      fTimer->StopTimer(true);
      {
        std::lock_guard<std::mutex> g(fLock);
        fDone = true;
      }
      fChanged.notify_all();
    });
  }
  // Waits (bounded) for the body and for the thread's end.
  bool Join() {
    const Cardinal tid = fTimer->ThreadID();
    {
      std::unique_lock<std::mutex> g(fLock);
      if (!fChanged.wait_for(g, 10s, [&] { return fDone; })) return false;
    }
    fTimer->StopTimer(false);
    return nx_test::ThreadGone(tid);
  }

 private:
  TOwnedPtr<TNxTimer> fTimer;
  std::atomic<bool> fRan{false};
  std::mutex fLock;
  std::condition_variable fChanged;
  bool fDone = false;
};

TEST(ThreadPrintersTest, TheMainThreadsPrinterIsTheProcessWidePrinter) {
  ASSERT_NE(Printer(), nullptr);
  EXPECT_EQ(Printer(), ThreadPrinter());
  EXPECT_EQ(ThreadPrinter(), ThreadPrinter());
  // Without a print system the list is empty and the default printer is selected.
  EXPECT_TRUE(ThreadPrinter()->Printers().empty());
  EXPECT_EQ(ThreadPrinter()->GetPrinterIndex(), -1);
  String device, driver, port;
  NativeInt mode = 0;
  EXPECT_TRUE(nx_test::RaisesWith<EPrinter>([&] { ThreadPrinter()->GetPrinter(device, driver, port, mode); },
                                            "There is no default printer currently selected"));
  // The per-thread finalizers never free the main thread's printer: a framework thread
  // ending runs them on its own thread, and the main thread keeps its printer.
  TThreadPrinter* mine = ThreadPrinter();
  TFrameworkThread other([] { ThreadPrinter(); });
  ASSERT_TRUE(other.Join());
  EXPECT_EQ(ThreadPrinter(), mine);
  EXPECT_EQ(Printer(), mine);
}

TEST(ThreadPrintersTest, ASecondThreadsSelectionLeavesTheProcessWidePrinterAlone) {
  TPrinter* processWide = Printer();
  TThreadPrinter* other = nullptr;
  TPrinter* afterSet = nullptr;
  bool rejected = false;
  // Its printer goes with the thread's end (the leak check would see it otherwise).
  TFrameworkThread worker([&] {
    other = ThreadPrinter();
    // The whole sequence under the (re-entrant) lock; a failing change too puts the
    // process-wide printer back.
    TThreadPrinter::LockPrint(TProcRef<>([&] {
      other->SetPrinterIndex(-1);
      rejected = nx_test::RaisesWith<EPrinter>([&] { other->SetPrinterIndex(0); }, "Printer selected is not valid");
    }));
    afterSet = Printer();
  });
  ASSERT_TRUE(worker.Join());
  EXPECT_TRUE(rejected);
  EXPECT_NE(other, processWide);
  EXPECT_EQ(afterSet, processWide);
  EXPECT_EQ(Printer(), processWide);
  // A failing procedure leaves the lock free for the next one.
  EXPECT_THROW(TThreadPrinter::LockPrint(TProcRef<>([] { throw EPrinter(u"x"); })), EPrinter);
  bool ran = false;
  std::thread([&] { TThreadPrinter::LockPrint(TProcRef<>([&] { ran = true; })); }).join();
  EXPECT_TRUE(ran);
}

TEST(ThreadPrintersTest, IndicesOutsideTheListAndAMissingProcedureRaise) {
  TPrinter* processWide = Printer();
  TFrameworkThread worker([&] {
    TThreadPrinter* mine = ThreadPrinter();
    for (Integer index : {INT_MIN, -2, 0, 1, INT_MAX}) {
      EXPECT_THROW(mine->SetPrinterIndex(index), EPrinter) << index;
      EXPECT_EQ(mine->GetPrinterIndex(), -1) << index;
      EXPECT_EQ(Printer(), processWide) << index;
    }
    EXPECT_ANY_THROW(TThreadPrinter::LockPrint(TProcRef<>()));
  });
  ASSERT_TRUE(worker.Join());
  bool ran = false;
  std::thread([&] { TThreadPrinter::LockPrint(TProcRef<>([&] { ran = true; })); }).join();
  EXPECT_TRUE(ran);
}

// While one thread holds the print lock, another thread's change of its selection
// waits for it; reading a selection takes no lock.
TEST(ThreadPrintersTest, ChangesWaitForTheLockHolderReadsDoNot) {
  std::atomic<int> stage{0};
  std::atomic<bool> setDone{false}, readDone{false}, setBeforeRelease{false};
  std::thread holder([&] {
    TThreadPrinter::LockPrint(TProcRef<>([&] {
      stage = 1;
      for (int i = 0; i < 5000 && !readDone; ++i) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(20ms);  // time for the change, were it not held back
      setBeforeRelease = setDone.load();
    }));
  });
  while (stage != 1) std::this_thread::yield();
  TFrameworkThread reader([&] {
    EXPECT_EQ(ThreadPrinter()->GetPrinterIndex(), -1);
    readDone = true;
  });
  TFrameworkThread setter([&] {
    ThreadPrinter()->SetPrinterIndex(-1);
    setDone = true;
  });
  EXPECT_TRUE(reader.Join());
  holder.join();
  EXPECT_TRUE(setter.Join());
  EXPECT_TRUE(readDone.load());
  EXPECT_FALSE(setBeforeRelease.load());
  EXPECT_TRUE(setDone.load());
}

}  // namespace

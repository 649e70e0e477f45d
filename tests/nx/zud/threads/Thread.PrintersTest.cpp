#include <gtest/gtest.h>

#include "nx/zud/threads/Thread.Printers.h"
#include "nx/zud/runtime/Thread.Vars.h"
#include "tests/support/ExceptionMessage.h"

#include <climits>
#include <thread>

namespace {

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
  // The per-thread finalizers never free the main thread's printer.
  TThreadPrinter* mine = ThreadPrinter();
  RunThreadFinalizeProcs();
  EXPECT_EQ(ThreadPrinter(), mine);
  EXPECT_EQ(Printer(), mine);
}

TEST(ThreadPrintersTest, ASecondThreadsSelectionLeavesTheProcessWidePrinterAlone) {
  TPrinter* processWide = Printer();
  TThreadPrinter* other = nullptr;
  TPrinter* afterSet = nullptr;
  bool rejected = false;
  std::thread worker([&] {
    other = ThreadPrinter();
    // The whole sequence under the (re-entrant) lock; a failing change too puts the
    // process-wide printer back.
    TThreadPrinter::LockPrint(TProcRef<>([&] {
      other->SetPrinterIndex(-1);
      rejected = nx_test::RaisesWith<EPrinter>([&] { other->SetPrinterIndex(0); }, "Printer selected is not valid");
    }));
    afterSet = Printer();
    // Its printer is freed with the thread's finalizers (the leak check would see it).
    RunThreadFinalizeProcs();
  });
  worker.join();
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
  std::thread worker([&] {
    TThreadPrinter* mine = ThreadPrinter();
    for (Integer index : {INT_MIN, -2, 0, 1, INT_MAX}) {
      EXPECT_THROW(mine->SetPrinterIndex(index), EPrinter) << index;
      EXPECT_EQ(mine->GetPrinterIndex(), -1) << index;
      EXPECT_EQ(Printer(), processWide) << index;
    }
    EXPECT_ANY_THROW(TThreadPrinter::LockPrint(TProcRef<>()));
    RunThreadFinalizeProcs();
  });
  worker.join();
  bool ran = false;
  std::thread([&] { TThreadPrinter::LockPrint(TProcRef<>([&] { ran = true; })); }).join();
  EXPECT_TRUE(ran);
}

}  // namespace

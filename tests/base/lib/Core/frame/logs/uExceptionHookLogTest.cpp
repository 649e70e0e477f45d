// The exception hook, its log and its project extension, the GDI-handles log and the
// printer information.
#include "base/lib/Core/frame/logs/uExceptionHookLog.h"

#include "tests/base/lib/Core/FrameTestSupport.h"
#include "base/lib/Core/frame/logs/uExceptionProvider.h"
#include "base/lib/Core/frame/logs/uMonitorLog.h"
#include "nx/zud/runtime/uError.h"
#include "tests/support/RecordingProfiler.h"
#include "tests/base/lib/Core/ProjectTestSupport.h"
#include "base/lib/Core/frame/projects/uWindowsProject.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <vector>

// Not inlined and outside the anonymous namespace, so the recorded stack names it.
__attribute__((noinline)) void ExceptionHookTestThrower(const String& AText) { throw EInvalidOperation(AText); }

namespace {

const std::string kHookLogBase = "[Client]\n[Server]\n";

// Logs configured from a sandbox with a fixed machine name; memory targets, entries
// written as "<level> <text>" (errors are level 2).
class ExceptionHookTest : public ::testing::Test {
 protected:
  ExceptionHookTest() : box_("nx_hook") {}
  void SetUp() override {
    TNxLogProcessInfo info;
    info.MachineName = [] { return String(u"hostA"); };
    SetLogProcessInfo(info);
    MonitorList()->Remove();
  }
  void TearDown() override {
    SetExceptionProfiler(nullptr);
    while (CFxExceptionProvider::Unhook()) {
    }
    CFxExceptionProvider::RemoveNotifier(ExceptionHookLog()->GetExceptNotifier());
    box_.Write("ULVEX.CFG", kHookLogBase + "[Logs]\nLogsDirectory=" + box_.Logs() + "\n");
    ReadLogsConfiguration(String());
    SetLogProcessInfo(TNxLogProcessInfo());
    MonitorList()->Remove();
  }
  void Configure(const std::string& ASection, const std::string& AMore = "") {
    box_.Write("ULVEX.CFG", kHookLogBase + "[Logs]\nLogsDirectory=" + box_.Logs() + "\n[" + ASection +
                                "]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n" + AMore);
    ReadLogsConfiguration(String());
  }
  // The entries of the calling thread's ring ("<level> <text>" each), without the end mark.
  static String Written() {
    String s = MonitorList()->Get()->Summary();
    if (!s.empty() && s.back() == u'\a') s.pop_back();
    return s;
  }
  static void Hook() {
    ASSERT_TRUE(CFxExceptionProvider::Hook());
    ASSERT_TRUE(CFxExceptionProvider::AddNotifier(ExceptionHookLog()->GetExceptNotifier()));
    UInt64 ignored;
    ExceptionHookLog()->AtomicGetAndClear(ignored);
  }

  TFrameSandbox box_;
};

TEST_F(ExceptionHookTest, HookNestsAndUnhookCountsDown) {
  EXPECT_FALSE(CFxExceptionProvider::IsHooked());
  EXPECT_FALSE(CFxExceptionProvider::Unhook());
  EXPECT_TRUE(CFxExceptionProvider::Hook());
  EXPECT_FALSE(CFxExceptionProvider::Hook());  // only counts up
  EXPECT_TRUE(CFxExceptionProvider::Unhook());
  EXPECT_TRUE(CFxExceptionProvider::IsHooked());  // the first start is still there
  EXPECT_TRUE(CFxExceptionProvider::Unhook());
  EXPECT_FALSE(CFxExceptionProvider::IsHooked());
  EXPECT_FALSE(CFxExceptionProvider::Unhook());
  // A notifier is registered once.
  auto notifier = ExceptionHookLog()->GetExceptNotifier();
  EXPECT_TRUE(CFxExceptionProvider::AddNotifier(notifier));
  EXPECT_FALSE(CFxExceptionProvider::AddNotifier(notifier));
  EXPECT_TRUE(CFxExceptionProvider::RemoveNotifier(notifier));
  EXPECT_FALSE(CFxExceptionProvider::RemoveNotifier(notifier));
}

TEST_F(ExceptionHookTest, EveryRaisedExceptionIsCountedAndTheCountIsTakenAtomically) {
  Hook();
  try {
    throw Exception(u"one");
  } catch (const Exception&) {
  }
  try {
    throw std::runtime_error("two");
  } catch (const std::exception&) {
  }
  try {
    throw 3;
  } catch (int) {
  }
  UInt64 count = 99;
  ExceptionHookLog()->AtomicGetAndClear(count);
  EXPECT_EQ(count, 3u);
  ExceptionHookLog()->AtomicGetAndClear(count);
  EXPECT_EQ(count, 0u);
  // The log is disabled: counted, nothing written.
  EXPECT_EQ(Written(), u"");
  // Unhooked: no longer counted.
  CFxExceptionProvider::Unhook();
  try {
    throw Exception(u"four");
  } catch (const Exception&) {
  }
  ExceptionHookLog()->AtomicGetAndClear(count);
  EXPECT_EQ(count, 0u);
}

TEST_F(ExceptionHookTest, AnEnabledLogWritesTheBlockWithTheStackOfTheRaise) {
  Configure("Log.ExceptionHook");
  Hook();
  try {
    ExceptionHookTestThrower(u"boom");
  } catch (const EInvalidOperation& e) {
    EXPECT_NE(e.StackTrace().find(u"ExceptionHookTestThrower"), String::npos);
  }
  String written = Written();
  EXPECT_EQ(written.find(u"2 EInvalidOperation exception"), 0u) << StringToUtf8(written);
  EXPECT_NE(written.find(u"2 Message:\r\nboom"), String::npos);
  size_t stack = written.find(u"2 CallStack:\r\n");
  ASSERT_NE(stack, String::npos);
  EXPECT_NE(written.find(u"ExceptionHookTestThrower", stack), String::npos);
  EXPECT_EQ(written.find(u"Code:"), String::npos);
  // An excluded class is counted but not written.
  MonitorList()->Remove();
  UInt64 count;
  ExceptionHookLog()->AtomicGetAndClear(count);
  try {
    throw EAbort(u"quiet");
  } catch (const EAbort&) {
  }
  ExceptionHookLog()->AtomicGetAndClear(count);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Written(), u"");
}

// While the profiler has an exception area, each notification is one profiled call of
// the notifier, whether or not the log writes; without it nothing is profiled.
TEST_F(ExceptionHookTest, TheNotifierIsProfiledInTheExceptionArea) {
  Hook();
  auto profiler = TIntfPtr<nx_test::TRecordingProfiler>(NxCreate<nx_test::TRecordingProfiler>());
  SetExceptionProfiler(TIntfPtr<INxProfiler>(profiler.get()));
  const std::vector<std::string> one = {"enter TNxExceptionHookLog ExceptNotifyProc",
                                        "exit TNxExceptionHookLog ExceptNotifyProc"};
  try {
    throw EInvalidOperation(u"quiet");
  } catch (const EInvalidOperation&) {
  }
  EXPECT_EQ(profiler->fCalls, one);
  profiler->fCalls.clear();
  Configure("Log.ExceptionHook");
  try {
    throw EInvalidOperation(u"written");
  } catch (const EInvalidOperation&) {
  }
  EXPECT_EQ(profiler->fCalls, one);
  EXPECT_NE(Written().find(u"2 Message:\r\nwritten"), String::npos);
  SetExceptionProfiler(nullptr);
  profiler->fCalls.clear();
  try {
    throw EInvalidOperation(u"unprofiled");
  } catch (const EInvalidOperation&) {
  }
  EXPECT_TRUE(profiler->fCalls.empty());
}

// A notifier that raises inside: the inner exception is neither notified again nor
// does it replace the one being raised.
void RaisingNotifier(void* AData, TObject*, void*, bool) {
  ++*static_cast<int*>(AData);
  throw Exception(u"inside the notifier");
}

TEST_F(ExceptionHookTest, ARaiseInsideANotifierDoesNotRecurse) {
  Hook();
  int calls = 0;
  TNxExceptNotifyMethod raising;
  raising.Proc = &RaisingNotifier;
  raising.Data = &calls;
  ASSERT_TRUE(CFxExceptionProvider::AddNotifier(raising));
  String caught;
  try {
    throw EInvalidOperation(u"outer");
  } catch (const EInvalidOperation& e) {
    caught = e.Message();
  }
  CFxExceptionProvider::RemoveNotifier(raising);
  EXPECT_EQ(caught, u"outer");
  EXPECT_EQ(calls, 1);
  UInt64 count;
  ExceptionHookLog()->AtomicGetAndClear(count);
  EXPECT_EQ(count, 1u);
}

TEST_F(ExceptionHookTest, CallStackKeyIsReadFromTheLogsOwnSectionsLastOneWins) {
  struct TCase {
    const char* config;
    bool expected;
  } const cases[] = {
      {"", true},
      {"[Log.ExceptionHook]\nCallStack=0\n", false},
      {"[Log.ExceptionHook]\nCallStack=0\n[hostA:Log.ExceptionHook]\nCallStack=1\n", true},
      {"[hostA:Logs]\nCallStack=0\n", false},
      {"[hostA:ExceptionHook]\nCallStack=0\n[Log.ExceptionHook]\nCallStack=1\n", false},
      {"[Logs]\nCallStack=0\n", true},  // the general section is not read for this key
      // The machine's sections in their order: ":Logs", ":" and the name, ":Log." and the name.
      {"[hostA:Logs]\nCallStack=0\n[hostA:ExceptionHook]\nCallStack=1\n", true},
      {"[hostA:ExceptionHook]\nCallStack=0\n[hostA:Logs]\nCallStack=1\n", false},
      {"[hostA:Log.ExceptionHook]\nCallStack=1\n[hostA:ExceptionHook]\nCallStack=0\n", true},
      {"[hostB:Log.ExceptionHook]\nCallStack=0\n[Log.ExceptionHooked]\nCallStack=0\n", true},
      // The value is an integer: 0 false, any other true; "0x" and "$" are hexadecimal.
      {"[Log.ExceptionHook]\nCallStack=0x0\n", false},
      {"[Log.ExceptionHook]\nCallStack=$10\n", true},
      {"[Log.ExceptionHook]\nCallStack=-1\n", true},
      // A text that is not a 32-bit integer keeps the value the earlier sections gave.
      {"[Log.ExceptionHook]\nCallStack=0\n[hostA:Logs]\nCallStack=True\n", false},
      {"[Log.ExceptionHook]\nCallStack=0\n[hostA:Logs]\nCallStack=\n", false},
      {"[Log.ExceptionHook]\nCallStack=0\n[hostA:Logs]\nCallStack=99999999999\n", false},
      {"[Log.ExceptionHook]\nCallStack=0\n[hostA:Logs]\nCallStack=-$8000000000000000\n", false},
      {"[Log.ExceptionHook]\nCallStack=0\n[hostA:Logs]\nCallStack=-0x8000000000000000\n", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.config);
    box_.Write("ULVEX.CFG", kHookLogBase + c.config);
    ReadLogsConfiguration(String());
    EXPECT_EQ(ExceptionHookLog()->CallStack(), c.expected);
  }
}


// A nested start only counts up; the first Unhook takes the stack text away although the
// tracking stays on: exceptions are still counted and written, without a call stack.
TEST_F(ExceptionHookTest, TheFirstUnhookOfANestedHookTakesTheStackTextAway) {
  Configure("Log.ExceptionHook");
  Hook();
  EXPECT_FALSE(CFxExceptionProvider::Hook());
  EXPECT_TRUE(CFxExceptionProvider::Unhook());
  EXPECT_TRUE(CFxExceptionProvider::IsHooked());
  try {
    ExceptionHookTestThrower(u"nested");
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.StackTrace(), u"");
  }
  UInt64 count;
  ExceptionHookLog()->AtomicGetAndClear(count);
  EXPECT_EQ(count, 1u);
  const String written = Written();
  EXPECT_NE(written.find(u"2 Message:\r\nnested"), String::npos) << StringToUtf8(written);
  EXPECT_EQ(written.find(u"CallStack:"), String::npos) << StringToUtf8(written);
}

// Exceptions raised on several threads at once are all counted.
TEST_F(ExceptionHookTest, ExceptionsOfConcurrentThreadsAreAllCounted) {
  Hook();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) {
        try {
          throw EAbort(u"x");
        } catch (const EAbort&) {
        }
      }
    });
  for (auto& t : threads) t.join();
  UInt64 count;
  ExceptionHookLog()->AtomicGetAndClear(count);
  EXPECT_EQ(count, 2000u);
}

// The project extension hooks at run preparation and unhooks at disposal, telling each
// step in the log "ExceptionHooked"; a start that finds the tracking on already is told
// in the project's own log and stops there (its count still goes up).
TEST_F(ExceptionHookTest, TheWindowsProjectHooksAtRunPreparationAndUnhooksAtDisposal) {
  box_.Write("ULVEX.CFG", kHookLogBase + "[Logs]\nLogsDirectory=" + box_.Logs() +
                              "\n[Log.ExceptionHooked]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\n"
                              "LineFormat=%1:s\n");
  ReadLogsConfiguration(String());
  auto take = [] {
    String text = Written();
    MonitorList()->Remove();
    return text;
  };
  TTestProject project(nullptr);
  TNxWindowsProject* first = NxCreate<TNxWindowsProject>();
  TIntfPtr<INxProjectExtension> firstRef(first);
  first->RunPreparation(&project);
  EXPECT_TRUE(CFxExceptionProvider::IsHooked());
  EXPECT_EQ(take(), u"6 Exception system hooked6 Exception notifier installed6 ExceptionHookLog NOT activated");
  EXPECT_TRUE(project.fLines.empty());

  TNxWindowsProject* second = NxCreate<TNxWindowsProject>();
  TIntfPtr<INxProjectExtension> secondRef(second);
  second->RunPreparation(&project);
  EXPECT_EQ(take(), u"");
  EXPECT_EQ(project.fLines, std::vector<String>{u"Exception system NOT hooked"});

  UInt64 count;
  ExceptionHookLog()->AtomicGetAndClear(count);
  try {
    throw EAbort(u"counted");
  } catch (const EAbort&) {
  }
  ExceptionHookLog()->AtomicGetAndClear(count);
  EXPECT_EQ(count, 1u);

  first->Dispose();
  EXPECT_EQ(take(), u"6 Exception system unhooked6 Exception notifier uninstalled");
  second->Dispose();  // the nested start: unhooked, but the notifier is gone already
  EXPECT_EQ(take(), u"6 Exception system unhooked");
  EXPECT_FALSE(CFxExceptionProvider::IsHooked());
  firstRef = nullptr;  // disposal runs again: Unhook answers False, nothing more
  secondRef = nullptr;
  EXPECT_EQ(take(), u"");
}

TEST_F(ExceptionHookTest, GdiHandlesLogWritesChangesOfTheHandleCount) {
  auto* log = ModuleLog<TNxGDIHandlesLog>(u"GDIHandles");
  ASSERT_NE(log, nullptr);
  int fd = -1;
  // Not active: the procedure runs, nothing is written.
  log->LogDifference([&] { fd = ::dup(0); }, u"open");
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(Written(), u"");
  Configure("Log.GDIHandles");
  log->LogDifference([&] { fd = ::dup(0); }, u"open");
  EXPECT_NE(Written().find(u"open - number of gdi handles changed from "), String::npos);
  EXPECT_NE(Written().find(u"(+1)"), String::npos);
  MonitorList()->Remove();
  EXPECT_THROW(log->LogDifference(
                   [&] {
                     ::close(fd);
                     throw EInvalidOperation(u"failed");
                   },
                   u""),
               EInvalidOperation);
  String written = Written();
  EXPECT_NE(written.find(u"Number of gdi handles changed from "), String::npos) << StringToUtf8(written);
  EXPECT_NE(written.find(u"(-1)"), String::npos);
  MonitorList()->Remove();
  log->LogDifference([] {}, u"nothing");
  EXPECT_EQ(Written(), u"");
}

class TTwoPrinters : public TPrinter {
 public:
  TTwoPrinters() { SetPrinters({u"Laser", u"Inkjet"}); }
};

TEST(PrintLogTest, PrinterInfoForEachSelection) {
  TPrinter none;
  TTwoPrinters two;
  two.SetPrinterIndex(1);
  struct TCase {
    const char* name;
    const TPrinter* printer;
    String expected;
  } const cases[] = {
      {"default printer", &none, u"PrinterIndex = -1\r\nPrinterIndex je mimo rozsah, Printers.Count = 0\r\n"},
      {"second printer", &two,
       u"PrinterIndex = 1\r\nDeviceMode = 0\r\nDriver = \r\nDevice = Inkjet\r\nPort   = \r\n"},
      {"no printer", nullptr, u"Vyjímka během GetPrinterInfo: No printer"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TNxPrintLog::GetPrinterInfo(c.printer), c.expected);
  }
}

}  // namespace

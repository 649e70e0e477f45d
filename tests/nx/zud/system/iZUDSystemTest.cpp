/*
 * Checks the ZUDSystem runtime layer against real processes, threads, environment variables and
 * clocks, mostly through tables of input and expected result. Programs are started in two ways:
 * ExecFile reports failure as false and fills a process record that the caller waits on and
 * closes, while RunConsoleApp waits, hands over the output and raises on failure. Much of the
 * tested state belongs to the whole process or to one thread: environment, decimal separator, tick
 * source, callstack provider and cached names. Tests therefore set that state first, put it back
 * where it would leak into later tests, and use fresh threads where a cached value would hide a
 * change.
 */
#include <gtest/gtest.h>

#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/system/iZUDSystem.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "platform/os/Ticks.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"
#include "tests/PinnedClock.h"
#include "platform/runtime/Scope.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <random>
#include <cstdio>

namespace {

namespace fs = std::filesystem;
using nx_test::TEnvGuard;
using nx_test::TTempFolder;

// Paths and command lines are put together here as UTF-8 std::string, while the calls under test
// take the runtime's String.
String S(const std::string& utf8) { return Utf8ToString(utf8); }

// Measured on the steady clock, so a change of the system time during a test cannot disturb the
// time limits.
long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Runs f on a new thread (which starts with empty per-thread caches) and returns its result.
template <class F>
auto OnNewThread(F f) -> decltype(f()) {
  // The result is default-constructed and then assigned on the thread, so f must return a type
  // that allows both. Reading it is sound because join comes first.
  decltype(f()) result{};
  std::thread t([&] { result = f(); });
  t.join();
  return result;
}

// ===========================================================================
// Running programs

TEST(ZUDSystemExecFile, WaitsForTheProgram) {
  TTempFolder dir;
  std::string marker = dir.File("done");
  auto start = std::chrono::steady_clock::now();
  // The word after the quoted script becomes the shell's $0, so the script writes to the marker
  // path. The marker is written after the sleep, so finding it right after the call shows that
  // ExecFile waited for the end.
  EXPECT_TRUE(ZUDSystem::ExecFile(S("/bin/sh -c 'sleep 0.2; echo x > \"$0\"' " + marker), false, true));
  EXPECT_TRUE(fs::exists(marker));
  // The bound is 150 ms for a 200 ms sleep, which leaves room for timer granularity.
  EXPECT_GE(MsSince(start), 150);
}

TEST(ZUDSystemExecFile, WithoutWaitingReturnsAtOnce) {
  TTempFolder dir;
  std::string marker = dir.File("done");
  ZUDSystem::TProcessInformation info;
  // With false as third argument the call returns while the program runs, and info holds what is
  // needed to wait for it later.
  ASSERT_TRUE(ZUDSystem::ExecFile(S("/bin/sh -c 'sleep 0.3; echo x > \"$0\"' " + marker), true, false, info, false));
  // These checks hold only during the program's 0.3 s sleep, so they must come straight after the
  // start.
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(info.Ended);
  EXPECT_NE(info.hProcess, 0u);
  // The wait completes the record: ExitCode is meaningful from here on. The handle stays open
  // until CloseProcess, which sets it back to 0.
  EXPECT_EQ(nx_os::WaitForProcess(info, 5000), nx_os::TWaitResult::wrEnded);
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_EQ(info.ExitCode, 0);
  nx_os::CloseProcess(info);
  EXPECT_EQ(info.hProcess, 0u);
}

TEST(ZUDSystemExecFile, FailuresReportFalse) {
  // One case per way to fail before a program runs: a path that does not exist, a name not found,
  // an empty command, a blank one and a quote that is never closed.
  for (const char16_t* cmd : {u"/nonexistent/program arg", u"no-such-program-x1", u"", u"   ", u"/bin/true 'unclosed"}) {
    ZUDSystem::TProcessInformation info;
    EXPECT_FALSE(ZUDSystem::ExecFile(cmd, false, true)) << StringToUtf8(cmd);
    EXPECT_FALSE(ZUDSystem::ExecFile(cmd, false, true, info, false)) << StringToUtf8(cmd);
    // A failed start leaves no handle behind, so there is nothing for the caller to close.
    EXPECT_EQ(info.hProcess, 0u);
  }
}

TEST(ZUDSystemExecFile, ReportsTheExitStatus) {
  struct Case {
    const char16_t* cmd;
    Integer exitCode;
  } cases[] = {{u"/bin/true", 0}, {u"/bin/false", 1}, {u"/bin/sh -c 'exit 42'", 42}};
  for (auto& c : cases) {
    ZUDSystem::TProcessInformation info;
    ASSERT_TRUE(ZUDSystem::ExecFile(c.cmd, false, true, info, false));
    // After a waiting call the record is already complete, with no separate WaitForProcess. A
    // non-zero exit status is still a successful start, so /bin/false gives true with ExitCode 1.
    EXPECT_TRUE(info.Ended);
    EXPECT_FALSE(info.TimedOut);
    EXPECT_EQ(info.ExitCode, c.exitCode) << StringToUtf8(c.cmd);
    nx_os::CloseProcess(info);
  }
}

TEST(ZUDSystemExecFile, HungProgramIsStoppedByItsTimeout) {
  ZUDSystem::TProcessInformation info;
  auto start = std::chrono::steady_clock::now();
  // The last argument is the time limit in milliseconds. The call still returns true, since the
  // program did start; that it was cut off is told by TimedOut and a non-zero ExitCode.
  ASSERT_TRUE(ZUDSystem::ExecFile(u"/bin/sh -c 'sleep 30'", false, true, info, false, 200));
  EXPECT_LT(MsSince(start), 25000);  // stopped, long before the program's own 30 s end
  EXPECT_TRUE(info.TimedOut);
  EXPECT_TRUE(info.Ended);
  EXPECT_NE(info.ExitCode, 0);
  nx_os::CloseProcess(info);
}

TEST(ZUDSystemExecFile, ArgumentsReachTheProgramLiterally) {
  TTempFolder dir;
  // touch makes one file per argument: the names show what the program was given
  String cmd = S("touch " + dir.Root().string() + "/'a b;c $(id) `id` \"q\"' " + dir.Root().string() + "/x';'y " + dir.Root().string() +
                 "/\\$HOME\\;ls");
  // Quoted and unquoted pieces that touch form one argument, and a backslash outside quotes takes
  // the next character literally. So /x';'y becomes x;y and /\$HOME\;ls becomes $HOME;ls, with no
  // variable expanded and no second command run.
  ASSERT_TRUE(ZUDSystem::ExecFile(cmd, false, true));
  EXPECT_TRUE(fs::exists(dir.File("a b;c $(id) `id` \"q\"")));
  EXPECT_TRUE(fs::exists(dir.File("x;y")));
  EXPECT_TRUE(fs::exists(dir.File("$HOME;ls")));
  // Exactly three entries: an argument split or expanded along the way would leave other names in
  // the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root().string()), fs::directory_iterator()), 3);
}

TEST(ZUDSystemExecFile, ArgumentVectorIsPassedUnchanged) {
  TTempFolder dir;
  std::string name = "it's \"odd\"; $(rm -rf x) | >x *";
  ZUDSystem::TProcessInformation info;
  // The vector form takes ready-made arguments and does no splitting or unquoting, so a name with
  // quotes, spaces and shell signs needs no escaping.
  ASSERT_TRUE(ZUDSystem::ExecFile(std::vector<String>{u"touch", S(dir.File(name))}, false, true, info, false));
  EXPECT_EQ(info.ExitCode, 0);
  EXPECT_TRUE(fs::exists(dir.File(name)));
}

TEST(ZUDSystemExecFile, CloseOnTerminateMakesItsOwnGroup) {
  ZUDSystem::TProcessInformation info;
  // The last argument asks for a group of its own. The long sleep keeps the program alive while
  // its group is queried.
  ASSERT_TRUE(ZUDSystem::ExecFile(u"sleep 30", true, false, info, true));
  // A process whose group id equals its own id leads that group.
  EXPECT_EQ(::getpgid(static_cast<pid_t>(info.dwProcessId)), static_cast<pid_t>(info.dwProcessId));
  // Stopping also completes the record, so Ended can be checked without a further wait.
  nx_os::StopProcess(info, false);
  EXPECT_TRUE(info.Ended);
}

// ===========================================================================
// Console programs

TEST(ZUDSystemRunConsoleApp, ArgumentsStayLiteral) {
  // printf repeats its format until its arguments are used up, so each argument shows up on a line
  // of its own. An unquoted $(echo x) is thus seen to split at the space into [$(echo] and [x)],
  // and is not run.
  struct Case {
    const char* args;  // the command text after the program
    const char* out;   // what printf prints for them, one [argument] per line
  } cases[] = {
      {"'a b'", "[a b]\n"},
      {"a b", "[a]\n[b]\n"},
      {"';' a;b", "[;]\n[a;b]\n"},
      {"'$(echo hacked)' $(echo x)", "[$(echo hacked)]\n[$(echo]\n[x)]\n"},
      {"\"'\" '\"' \\\"", "[']\n[\"]\n[\"]\n"},
      {"'`id`' '&&' '|' '>' '*' ~", "[`id`]\n[&&]\n[|]\n[>]\n[*]\n[~]\n"},
      {"\"$HOME\" $PATH", "[$HOME]\n[$PATH]\n"},
  };
  for (auto& c : cases) {
    String out;
    // The doubled backslash leaves \n as two characters in the command. The single quotes carry it
    // unchanged to printf, which turns it into the line end.
    ZUDSystem::RunConsoleApp(S(std::string("printf '[%s]\\n' ") + c.args), out, false, 5000);
    EXPECT_EQ(out, S(c.out)) << c.args;
  }
}

TEST(ZUDSystemRunConsoleApp, CapturesOutputBytes) {
  std::string bytes;
  // The callback form delivers raw bytes, possibly in several pieces, so they are appended. The
  // script writes to standard error as well, to show that both streams arrive at the same
  // receiver.
  ZUDSystem::RunConsoleApp(
      u"/bin/sh -c 'printf \"abc\\r\\n\\0\\377\"; printf E >&2'",
      [&](const Byte* d, size_t n) { bytes.append(reinterpret_cast<const char*>(d), n); }, false, 5000);
  // The length 8 is given because the text holds a NUL. The literal is split before E, since E is
  // a hex digit and would otherwise be read as part of \xff.
  EXPECT_EQ(bytes, std::string("abc\r\n\0\xff" "E", 8));
}

TEST(ZUDSystemRunConsoleApp, TextFormDecodesUtf8) {
  String out;
  ZUDSystem::RunConsoleApp(u"printf '%s\\n' '\u017dlu\u0165ou\u010dk\u00fd k\u016f\u0148'", out, true, 5000);
  EXPECT_EQ(out, u"\u017dlu\u0165ou\u010dk\u00fd k\u016f\u0148\n");
}

TEST(ZUDSystemRunConsoleApp, WithoutOutputStillWaits) {
  TTempFolder dir;
  std::string marker = dir.File("done");
  // An empty TConsoleOutput means no receiver. The marker, written after the sleep, shows that the
  // call waits all the same.
  ZUDSystem::RunConsoleApp(S("/bin/sh -c 'sleep 0.1; echo x > \"$0\"' " + marker), ZUDSystem::TConsoleOutput(),
                           false, 5000);
  EXPECT_TRUE(fs::exists(marker));
}

TEST(ZUDSystemRunConsoleApp, ProgramThatCannotStartRaises) {
  for (const char16_t* cmd : {u"/nonexistent/prog a", u"", u"prog 'unclosed"}) {
    String out;
    try {
      // Here a failed start is an exception, unlike ExecFile's false, and its message repeats the
      // command exactly as given, even when that is empty.
      ZUDSystem::RunConsoleApp(cmd, out, false);
      ADD_FAILURE() << "no exception for " << StringToUtf8(cmd);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), String(u"Create process \"") + cmd + u"\" failed.");
    }
  }
}

TEST(ZUDSystemRunConsoleApp, ArgumentsThatNoProgramCanReceiveAreRefused) {
  // A NUL cannot stand inside a program's argument: the command is refused rather than
  // run with the argument cut short.
  const String cmds[] = {String(u"printf [%s] a\0b", 16), String(u"printf\0x [%s] a", 16), String(u"\0", 1)};
  // The commands are built with explicit lengths, as a plain literal would end at its first NUL.
  // They put it inside an argument, inside the program name and alone.
  for (const String& cmd : cmds) {
    std::string bytes;
    EXPECT_THROW(ZUDSystem::RunConsoleApp(
                     cmd, [&](const Byte* d, size_t n) { bytes.append(reinterpret_cast<const char*>(d), n); }, false,
                     5000),
                 Exception);
    // No output shows that printf was not run with a shortened argument; an exception raised after
    // the run would leave bytes here.
    EXPECT_EQ(bytes, "");
    ZUDSystem::TProcessInformation info;
    EXPECT_FALSE(ZUDSystem::ExecFile(cmd, true, true, info, false, 5000));
  }
  // Texts beyond the BMP reach the program as their UTF-8 bytes.
  String out;
  // The first character is a surrogate pair in the String and four bytes in UTF-8. It must come
  // back as the same pair, so the conversion is checked in both directions.
  ZUDSystem::RunConsoleApp(u"printf [%s] '\U0001F600\u00E1'", out, false, 5000);
  EXPECT_EQ(out, u"[\U0001F600\u00E1]");
}

TEST(ZUDSystemRunConsoleApp, OutputLargerThanAPipeIsReadWholeOrDrained) {
  size_t total = 0;
  std::string head;
  // One MiB does not fit in a pipe's buffer, so the program blocks unless its output is read while
  // it runs. Waiting for the end first and reading afterwards would hang until the 20 s limit.
  ZUDSystem::RunConsoleApp(
      u"/bin/sh -c 'head -c 1048576 /dev/zero | tr \"\\\\000\" x; printf END'",
      [&](const Byte* d, size_t n) {
        // Pieces may have any size, so the first four bytes are gathered over as many calls as it
        // takes: after a piece of 1 byte, at most 3 more are taken.
        if (head.size() < 4) head.append(reinterpret_cast<const char*>(d), std::min<size_t>(n, 4 - head.size()));
        total += n;
      },
      false, 20000);
  // The 1048576 converted zero bytes plus the three of END. A lost tail would show in the sum.
  EXPECT_EQ(total, 1048576u + 3u);
  EXPECT_EQ(head, "xxxx");
  // Without a receiver the program still ends: what it writes goes nowhere.
  EXPECT_NO_THROW(ZUDSystem::RunConsoleApp(u"head -c 1048576 /dev/zero", ZUDSystem::TConsoleOutput(), false, 20000));
  // Bytes that are no UTF-8 still give a text.
  String out;
  // The bytes 0xFF and 0xC0 never occur in valid UTF-8. Only the two ends of the text are checked,
  // which leaves open how the bytes between them are shown.
  ZUDSystem::RunConsoleApp(u"printf 'a\\377\\300b'", out, false, 5000);
  EXPECT_EQ(out.front(), u'a');
  EXPECT_EQ(out.back(), u'b');
}

TEST(ZUDSystemRunConsoleApp, HungProgramIsStoppedByItsTimeout) {
  String out;
  auto start = std::chrono::steady_clock::now();
  // A timeout raises here, whereas ExecFile returns true and sets TimedOut.
  EXPECT_THROW(ZUDSystem::RunConsoleApp(u"sleep 30", out, false, 200), Exception);
  EXPECT_LT(MsSince(start), 25000);  // stopped, long before the program's own 30 s end
}

// ===========================================================================
// Members that exist only on Windows

TEST(ZUDSystemWindowsOnly, ReportNotAvailable) {
  // Cleared first, so that the ENOSYS read two lines below must come from StartNTService.
  errno = 0;
  EXPECT_FALSE(ZUDSystem::StartNTService(u"Spooler"));
  EXPECT_EQ(ZUDSystem::GetLastError(), Cardinal(ENOSYS));
  EXPECT_FALSE(ZUDSystem::IsNTServiceRunning(u"Spooler"));
  EXPECT_FALSE(ZUDSystem::ForceForegroundWindow(1234));
  EXPECT_FALSE(ZUDSystem::GetUserNameEx(1, nullptr, nullptr));
  EXPECT_FALSE(ZUDSystem::IsLoggedInDomain());
  EXPECT_EQ(ZUDSystem::GetAccessToken(), 0u);
  // The last argument decides how the refusal is told: true gives an empty text, false raises
  // ENotSupportedException.
  EXPECT_EQ(ZUDSystem::RegisterAxLib(u"/tmp/x.so", ZUDSystem::raReg, true), u"");
  EXPECT_THROW(ZUDSystem::RegisterAxLib(u"/tmp/x.so", ZUDSystem::raUnreg, false), ENotSupportedException);
  // Called twice, as a repeated call must be just as harmless as the first.
  EXPECT_NO_THROW(ZUDSystem::TerminateAppByWexoGuard(5000, 3));
  EXPECT_NO_THROW(ZUDSystem::TerminateAppByWexoGuard(5000, 3));
  EXPECT_NO_THROW(ZUDSystem::FreeConsole());
}

// ===========================================================================
// Threads and processes

TEST(ZUDSystemThreads, ThreadIDToHex) {
  // ASize counts bytes, and the text gets at least two digits for each: 4 gives eight digits, 8
  // gives sixteen. It is a minimum width only, so the five-byte id 0x123456789A with size 4 keeps
  // its ten digits.
  EXPECT_EQ(ZUDSystem::ThreadIDToHex(255, 4), u"000000FF");
  EXPECT_EQ(ZUDSystem::ThreadIDToHex(255, 8), u"00000000000000FF");
  EXPECT_EQ(ZUDSystem::ThreadIDToHex(0x123456789AULL, 4), u"123456789A");
  EXPECT_EQ(ZUDSystem::ThreadIDToHex(UINT64_MAX, 4), u"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(ZUDSystem::ThreadIDToHex(UINT64_MAX, 8), u"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(ZUDSystem::ThreadIDToHex(0, 8), u"0000000000000000");
  // Sizes other than 4 and 8 raise, including 2 and 16, which would be usable byte counts, and the
  // extremes of the integer range.
  for (Integer size : {0, 2, 5, 16, -4, -8, INT_MIN, INT_MAX}) {
    try {
      ZUDSystem::ThreadIDToHex(255, size);
      ADD_FAILURE() << size;
    } catch (const EArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.Message(), u"ASize must be 4 or 8");
    }
  }
}

TEST(ZUDSystemThreads, CallstackProvider) {
  EXPECT_EQ(ZUDSystem::GetCallstack(7), u"");
  // The provider stays installed until the next call replaces it. With none set, GetCallstack
  // gives an empty text.
  ZUDSystem::SetRetrieveCallstack([](NativeUInt h) { return u"stack of " + IntToStr(Int64(h)); });
  EXPECT_EQ(ZUDSystem::GetCallstack(7), u"stack of 7");
  // An exception from the provider reaches the caller of GetCallstack and is not turned into an
  // empty text.
  ZUDSystem::SetRetrieveCallstack([](NativeUInt) -> String { throw Exception(u"walk failed"); });
  EXPECT_THROW(ZUDSystem::GetCallstack(7), Exception);
  // Needed so that later tests do not run into the provider that throws.
  ZUDSystem::SetRetrieveCallstack(nullptr);
  EXPECT_EQ(ZUDSystem::GetCallstack(7), u"");
}

// Atomic because the started threads raise it while the test's thread reads it.
std::atomic<int> gThreadRuns{0};
// Ends in one of two ways, giving two sources of exit code: without an argument it returns 5, with
// one it leaves through ExitThread using the Integer pointed to. That Integer must outlive the
// thread. Other tests use this function's address as a known place inside the test program.
Integer ThreadBody(void* p) {
  ++gThreadRuns;
  if (p) ZUDSystem::ExitThread(*static_cast<Integer*>(p));
  return 5;
}

TEST(ZUDSystemThreads, BeginThreadSuspendedResumeAndExitCodes) {
  // Reset here so that the final count of 2 also holds when the test is repeated in one process.
  gThreadRuns = 0;
  Cardinal tid = 0;
  Cardinal h = ZUDSystem::BeginThread(nullptr, 0, ThreadBody, nullptr, nx_os::CREATE_SUSPENDED_FLAG, tid);
  ASSERT_NE(h, 0u);
  EXPECT_NE(tid, 0u);
  EXPECT_NE(tid, ZUDSystem::GetCurrentThreadId());
  // The wait must run out, because the thread was created suspended. Together with the count of 0
  // it shows that the body has not begun.
  EXPECT_EQ(nx_os::WaitForThread(h, 50), nx_os::WAIT_TIMEOUT_RESULT);
  EXPECT_EQ(gThreadRuns, 0);
  // The value 1 is the suspend count before the call, as with the Win32 function, so this one call
  // sets the thread running.
  EXPECT_EQ(nx_os::ResumeThread(h), 1);
  EXPECT_EQ(nx_os::WaitForThread(h, nx_os::INFINITE_WAIT), nx_os::WAIT_OBJECT_0);
  Integer code = -1;
  EXPECT_TRUE(nx_os::GetThreadExitCode(h, code));
  EXPECT_EQ(code, 5);
  EXPECT_TRUE(nx_os::CloseThread(h));
  // A closed handle is no longer known: the wait fails at once instead of timing out.
  EXPECT_EQ(nx_os::WaitForThread(h, 0), nx_os::WAIT_FAILED_RESULT);

  // Lives on this stack frame and is read by the new thread, so the thread has to be waited for
  // before the test ends.
  Integer exitWith = 9;
  h = ZUDSystem::BeginThread(nullptr, 256 * 1024, ThreadBody, &exitWith, 0, tid);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(nx_os::WaitForThread(h, 5000), nx_os::WAIT_OBJECT_0);
  EXPECT_TRUE(nx_os::GetThreadExitCode(h, code));
  EXPECT_EQ(code, 9);
  nx_os::CloseThread(h);
  EXPECT_EQ(gThreadRuns, 2);
}

TEST(ZUDSystemThreads, IdsAndMainThread) {
  EXPECT_EQ(ZUDSystem::GetCurrentProcessId(), NativeUInt(::getpid()));
  // Relies on the test runner executing test bodies on the program's main thread.
  EXPECT_TRUE(ZUDSystem::IsMainThread());
  Cardinal mine = ZUDSystem::GetCurrentThreadId();
  EXPECT_FALSE(OnNewThread([] { return ZUDSystem::IsMainThread(); }));
  // This thread is still alive while the other one runs, so its id cannot have been given out
  // again.
  EXPECT_NE(OnNewThread([] { return ZUDSystem::GetCurrentThreadId(); }), mine);
}

TEST(ZUDSystemThreads, GetDLLName) {
  // Zero stands for the test program itself; any other value is taken as an address and gives the
  // module that contains it.
  String self = ZUDSystem::GetDLLName(0);
  EXPECT_FALSE(self.empty());
  EXPECT_TRUE(fs::exists(StringToUtf8(self)));
  EXPECT_EQ(ZUDSystem::GetDLLName(reinterpret_cast<NativeUInt>(&ThreadBody)), self);
  // getpid is expected to resolve into the shared C library, so a module other than the test
  // program is named.
  String libc = ZUDSystem::GetDLLName(reinterpret_cast<NativeUInt>(&::getpid));
  EXPECT_NE(libc.find(u"libc"), String::npos) << StringToUtf8(libc);
}

// ===========================================================================
// Machine, user and environment

TEST(ZUDSystemMachine, MachineNameAndSessionClient) {
  String host = ZUDSystem::GetHostComputerName();
  ASSERT_FALSE(host.empty());
  struct Case {
    // nullopt leaves the variable unset, which the table tells apart from an empty value.
    std::optional<std::string> wexoNet, session, client;
    String machine, clientName;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, host, u""},
      {std::nullopt, "Console", "PC17", host, u""},
      {std::nullopt, "console", "PC17", host, u""},
      {std::nullopt, "RDP-Tcp#3", "PC17", host + u".PC17", u"PC17"},
      {std::nullopt, "RDP-Tcp#3", std::nullopt, host, u""},
      {std::nullopt, std::nullopt, "PC17", host, u""},
      {"Office7", "RDP-Tcp#3", "PC17", u"Office7", u"Office7"},
      {"Office7", std::nullopt, std::nullopt, u"Office7", u"Office7"},
      {std::nullopt, "RDP-Tcp#3", "%NX_NOT_EXPANDED%", host + u".%NX_NOT_EXPANDED%", u"%NX_NOT_EXPANDED%"},
      // Empty counts as not set; only the ASCII letters of "Console" fold.
      {"", "RDP-Tcp#3", "PC17", host + u".PC17", u"PC17"},
      {std::nullopt, "", "PC17", host, u""},
      {std::nullopt, "RDP-Tcp#3", "", host, u""},
      {std::nullopt, "CONSOLE", "PC17", host, u""},
      {std::nullopt, "Console ", "PC17", host + u".PC17", u"PC17"},
      {std::nullopt, "Consol\xC3\xA9", "P\xC4\x8C", host + u".P\u010C", u"P\u010C"},
  };
  // WEXO_NET wins over everything. Otherwise a client name counts only with a session that is set
  // and is not the console: RDP-Tcp#3 with PC17 gives host.PC17, while CONSOLE with PC17 gives the
  // host alone. "Console " with a trailing space is not the console.
  for (auto& c : cases) {
    TEnvGuard env;
    env.Set("WEXO_NET", c.wexoNet);
    env.Set("SESSIONNAME", c.session);
    env.Set("CLIENTNAME", c.client);
    // Gives the reference in the %NX_NOT_EXPANDED% case a real value, so that an expansion of
    // CLIENTNAME would show up as x.
    env.Set("NX_NOT_EXPANDED", "x");
    // GetMachineName keeps its answer per thread, so each case needs a new thread; on this one the
    // first case's name would be returned for the rest. GetSessionClientName is not cached and can
    // be called directly.
    EXPECT_EQ(OnNewThread([] { return ZUDSystem::GetMachineName(); }), c.machine);
    EXPECT_EQ(ZUDSystem::GetSessionClientName(), c.clientName);
  }
}

TEST(ZUDSystemMachine, NamesAreCachedPerThreadUntilItsFinalizersRun) {
  TEnvGuard env;
  env.Set("WEXO_NET", "First");
  // The steps run on a thread of their own so that its cache starts empty and the test's thread
  // keeps its own untouched.
  std::thread t([&] {
    EXPECT_EQ(ZUDSystem::GetMachineName(), u"First");
    ::setenv("WEXO_NET", "Second", 1);
    EXPECT_EQ(ZUDSystem::GetMachineName(), u"First");
    EXPECT_EQ(ZUDSystem::GetSessionClientName(), u"Second");  // not cached
    // Running the finalizers drops the cached name, so the next lookup reads the environment again
    // and finds Second.
    RunThreadFinalizeProcs();
    EXPECT_EQ(ZUDSystem::GetMachineName(), u"Second");
    // Clears what the last lookup cached, before the thread ends.
    RunThreadFinalizeProcs();
  });
  t.join();
}

TEST(ZUDSystemMachine, UserAndDomain) {
  String user = ZUDSystem::GetUserName();
  EXPECT_FALSE(user.empty());
  // The id starts as junk to prove that the call overwrites it with an empty text.
  String u, d, id = u"junk";
  EXPECT_TRUE(ZUDSystem::GetDomainAndUser(u, d, id));
  EXPECT_EQ(u, user);
  EXPECT_EQ(d, ZUDSystem::GetHostComputerName());
  EXPECT_EQ(id, u"");
}

TEST(ZUDSystemEnvironment, ReadSetAndExpand) {
  TEnvGuard env;
  env.Set("NX_T_BASE", "/base");
  env.Set("NX_T_MISSING", std::nullopt);
  struct Case {
    const char* value;
    String expected;
  } cases[] = {
      {"%NX_T_BASE%/x", u"/base/x"},
      {"a%NX_T_BASE%b%NX_T_BASE%", u"a/baseb/base"},
      {"%NX_T_MISSING%/y", u"%NX_T_MISSING%/y"},
      {"100% sure", u"100% sure"},
      {"%%NX_T_BASE%", u"%/base"},
      {"plain \u017e", u"plain \u017e"},
  };
  // A name between percent signs is replaced if such a variable is set and otherwise stays as
  // written. In %%NX_T_BASE% the first two signs enclose no name, so the first stays and the
  // second opens the reference, giving %/base.
  for (auto& c : cases) {
    env.Set("NX_T_VALUE", c.value);
    EXPECT_EQ(ZUDSystem::GetEnvironmentVariable(u"NX_T_VALUE"), c.expected) << c.value;
  }
  EXPECT_EQ(ZUDSystem::GetEnvironmentVariable(u"NX_T_MISSING"), u"");
  env.Set("NX_T_SET", std::nullopt);
  EXPECT_TRUE(ZUDSystem::SetEnvironmentVar(u"NX_T_SET", u"v\u00e1lue"));
  EXPECT_EQ(ZUDSystem::GetEnvironmentVariable(u"NX_T_SET"), u"v\u00e1lue");
  // Setting an empty value removes the variable, which getenv confirms with a null pointer on the
  // next line.
  EXPECT_TRUE(ZUDSystem::SetEnvironmentVar(u"NX_T_SET", u""));
  EXPECT_EQ(std::getenv("NX_T_SET"), nullptr);
  // A name that contains = or is empty cannot be stored in the environment and is refused.
  EXPECT_FALSE(ZUDSystem::SetEnvironmentVar(u"A=B", u"x"));
  EXPECT_FALSE(ZUDSystem::SetEnvironmentVar(u"", u"x"));
}

TEST(ZUDSystemEnvironment, ExpansionIsOnePassAndBearsOddTexts) {
  TEnvGuard env;
  // The value refers to its own variable, so expanding the result again would never come to an
  // end.
  env.Set("NX_T_SELF", "%NX_T_SELF%x");
  // Long enough to show that the expanded text is not cut to a small fixed buffer.
  env.Set("NX_T_LONG", std::string(5000, 'L'));
  struct Case {
    const char* value;
    String expected;
  } cases[] = {
      {"%NX_T_SELF%", u"%NX_T_SELF%x"},  // a reference is replaced once, not again
      {"%NX_T_SELF%%NX_T_SELF%", u"%NX_T_SELF%x%NX_T_SELF%x"},
      {"%", u"%"},
      {"%%", u"%%"},
      {"a%NX_T_LONG%b", u"a" + String(5000, u'L') + u"b"},
      {"%\xC5\xBE%", u"%\u017e%"},
      {"%=%", u"%=%"},
  };
  for (auto& c : cases) {
    env.Set("NX_T_VALUE", c.value);
    EXPECT_EQ(ZUDSystem::GetEnvironmentVariable(u"NX_T_VALUE"), c.expected) << c.value;
  }
  for (const String& name : {String(), String(u"A=B")})
    EXPECT_EQ(ZUDSystem::GetEnvironmentVariable(name), u"") << StringToUtf8(name);
}

TEST(ZUDSystemEnvironment, TempDirEndsInOneDelimiter) {
  TEnvGuard env;
  const std::pair<std::optional<std::string>, String> cases[] = {
      {"/a/b/", u"/a/b/"}, {"/a/b", u"/a/b/"}, {"/a/b//", u"/a/b//"}, {"/", u"/"},
      {"/\xC5\xBElt\xC3\xA9", u"/\u017elt\u00e9/"}, {"", u"/tmp/"}, {std::nullopt, u"/tmp/"},
  };
  // A missing final delimiter is added, but existing ones are left alone, so /a/b// keeps both. An
  // empty TMPDIR counts as unset and gives /tmp/.
  for (const auto& [value, expected] : cases) {
    env.Set("TMPDIR", value);
    EXPECT_EQ(ZUDSystem::GetTempDir(), expected) << value.value_or("(unset)");
  }
}

TEST(ZUDSystemEnvironment, Folders) {
  TTempFolder dir;
  TEnvGuard env;
  env.Set("TMPDIR", dir.Root().string());
  // The trailing slash is deliberate: the config path comes back without it, in contrast to
  // GetTempDir, which ends in one.
  env.Set("XDG_CONFIG_HOME", dir.Root().string() + "/cfg/");
  EXPECT_EQ(ZUDSystem::GetTempDir(), S(dir.Root().string() + "/"));
  EXPECT_EQ(ZUDSystem::GetUserAppDataPath(), S(dir.Root().string() + "/cfg"));
  EXPECT_EQ(ZUDSystem::GetUserWexoAppDataPath(), S(dir.Root().string() + "/cfg/Wexo Software"));
  env.Set("XDG_CONFIG_HOME", std::nullopt);
  // HOME has to go as well, as the default config folder lies beneath it. With neither set, both
  // paths are empty instead of relative.
  env.Set("HOME", std::nullopt);
  EXPECT_EQ(ZUDSystem::GetUserAppDataPath(), u"");
  EXPECT_EQ(ZUDSystem::GetUserWexoAppDataPath(), u"");
  EXPECT_EQ(ZUDSystem::GetCurrentDir(), S(fs::current_path().string()));
}

TEST(ZUDSystemEnvironment, DefaultBrowserFromMimeAssociations) {
  TTempFolder dir;
  TEnvGuard env;
  // The four XDG variables point into the temporary folder, so the associations of the machine
  // running the test cannot supply the answer.
  env.Set("XDG_CONFIG_HOME", dir.File("config"));
  env.Set("XDG_CONFIG_DIRS", dir.File("etc"));
  env.Set("XDG_DATA_HOME", dir.File("data"));
  env.Set("XDG_DATA_DIRS", dir.File("share"));
  EXPECT_EQ(ZUDSystem::GetDefaultBrowser(), u"");
  fs::create_directories(dir.File("config"));
  fs::create_directories(dir.File("share/applications"));
  // other.desktop is a decoy, listed under another group and for another type. The right entry
  // names missing.desktop first, which has no file, so the search must go on to web.desktop. The
  // stream is a temporary and closes at the end of the statement, so the file is complete before
  // it is read.
  std::ofstream(dir.File("config/mimeapps.list"))
      << "[Added Associations]\nx-scheme-handler/https=other.desktop;\n"
      << "[Default Applications]\ntext/html=other.desktop\nx-scheme-handler/https=missing.desktop;web.desktop;\n";
  // The Exec of the main group is wanted, not the one of the action below it. Its %u is returned
  // as it stands.
  std::ofstream(dir.File("share/applications/web.desktop"))
      << "[Desktop Entry]\nName=Web\nExec=/usr/bin/web --new-window %u\n[Desktop Action x]\nExec=/bin/false\n";
  EXPECT_EQ(ZUDSystem::GetDefaultBrowser(), u"/usr/bin/web --new-window %u");
}

TEST(ZUDSystemVersion, SystemAndWindowsVersion) {
  EXPECT_EQ(ZUDSystem::PlatformName(), u"Linux");
  EXPECT_EQ(ZUDSystem::OperationSystemVersionName(), u"Linux");
  String v = ZUDSystem::OperationSystemVersion();
  EXPECT_NE(v.find(u" Build: "), String::npos);
  // The expected ending is nine characters long, hence the 9.
  EXPECT_EQ(v.substr(v.size() - 9), u", SP: 0.0");
  EXPECT_EQ(ZUDSystem::GetWindowsVersion(), ZUDSystem::wvUnknown);
  EXPECT_EQ(ZUDSystem::GetWindowsVersionStr(), u"");
  EXPECT_FALSE(ZUDSystem::WindowsVersionHigherThanVista());
  EXPECT_FALSE(ZUDSystem::RunningOnNT());
  EXPECT_TRUE(ZUDSystem::IsWindows64bit());

  using Z = ZUDSystem;
  struct Case {
    Z::TWindowsVersion v;
    Cardinal minor;
    const char16_t* text;
  } cases[] = {
      {Z::wvUnknown, 0, u""},
      {Z::wvWin95OSR2, 0, u"Windows 95 OSR2"},
      {Z::wvWin98SE, 0, u"Windows 98 SE"},
      {Z::wvWinNT351, 51, u"Windows NT 3.51"},
      {Z::wvWinNT4, 0, u"Windows NT 4.0"},
      {Z::wvWinXP64, 0, u"Windows XP x64"},
      {Z::wvWin2003R2, 0, u"Windows Server 2003 R2"},
      {Z::wvWinServer2008R2, 0, u"Windows Server 2008 R2"},
      {Z::wvWin81, 0, u"Windows 8.1"},
      {Z::wvWin10, 0, u"Windows 10"},
  };
  // The minor number matters for the NT 3 entries, where 51 gives 3.51; the other rows show fixed
  // names.
  for (auto& c : cases) EXPECT_EQ(Z::WindowsVersionText(c.v, c.minor), c.text);
  // The largest Cardinal must print as an unsigned number, not as -1.
  EXPECT_EQ(Z::WindowsVersionText(Z::wvWinNT31, 4294967295u), u"Windows NT 3.4294967295");
  // 22 is one past the last enumerator, wvWin10, and must give an empty text.
  EXPECT_EQ(Z::WindowsVersionText(Z::TWindowsVersion(22)), u"");
  // Pins the numeric values, so that inserting or moving an enumerator is noticed.
  EXPECT_EQ(int(Z::wvWin2000), 10);
  EXPECT_EQ(int(Z::wvWinVista), 15);
  EXPECT_EQ(int(Z::wvWin10), 21);
}

// ===========================================================================
// Times, memory figures and measurements

// Sets the process-wide decimal separator for one test.
class TDecimalSeparator {
 public:
  // Remembers the separator in force at construction. Nested objects therefore restore correctly
  // only when destroyed in reverse order, as scoped locals are.
  explicit TDecimalSeparator(char16_t sep) : fOld(FormatSettings().DecimalSeparator) {
    FormatSettings().DecimalSeparator = sep;
  }
  ~TDecimalSeparator() { FormatSettings().DecimalSeparator = fOld; }

 private:
  char16_t fOld;
};

TEST(ZUDSystemFigures, WorkingSetSizeHuman) {
  TDecimalSeparator dot(u'.');
  struct Case {
    UInt64 bytes;
    const char16_t* text;
  } cases[] = {
      {0, u"0 bytes"},
      {1023, u"1023 bytes"},
      {1024, u"1.00 KB"},
      {1048575, u"1024.00 KB"},
      {1048576, u"1.00 MB"},
      {13107200, u"12.50 MB"},
      {1610612736, u"1.50 GB"},
      {5368709120ULL, u"5.00 GB"},
      {1099511627776ULL, u"1.00 TB"},
  };
  // The unit is chosen from the exact size before rounding: 1048575 is still below one MB, so it
  // shows as 1024.00 KB. 13107200 / 1048576 gives 12.50 MB.
  for (auto& c : cases) EXPECT_EQ(ZUDSystem::WorkingSetSizeHuman(c.bytes), c.text) << c.bytes;
  // Takes over from dot for the rest of the test. It is destroyed first and puts the point back,
  // then dot restores the original separator.
  TDecimalSeparator comma(u',');
  EXPECT_EQ(ZUDSystem::WorkingSetSizeHuman(13107200), u"12,50 MB");
  EXPECT_NE(ZUDSystem::WorkingSetSizeHuman().find(u"B"), String::npos);
}

// The size in the largest unit it reaches, two decimals; ties of the decimal rounding
// are left out, the rest must agree with the exact decimal of the double quotient.
TEST(ZUDSystemFigures, WorkingSetSizeHumanAgreesWithReference) {
  TDecimalSeparator dot(u'.');
  // Computes the expected text independently with snprintf, and reports through tie whether the
  // case has to be skipped.
  auto reference = [](UInt64 n, bool& tie) {
    tie = false;
    if (n < 1024) return std::to_string(n) + " bytes";
    const std::pair<UInt64, const char*> units[] = {
        {1ULL << 20, "KB"}, {1ULL << 30, "MB"}, {1ULL << 40, "GB"}, {UINT64_MAX, "TB"}};
    const double divisors[] = {1024.0, 1048576.0, 1073741824.0, 1099511627776.0};
    for (int i = 0; i < 4; ++i) {
      // Each limit is the first size that belongs to the next unit. The last unit has to accept
      // everything left, as UINT64_MAX is not below its own limit.
      if (n < units[i].first || i == 3) {
        const double x = double(n) / divisors[i];
        char exact[128], text[64];
        std::snprintf(exact, sizeof exact, "%.40f", x);
        // Skips the point and two decimals, so rest starts at the third. Forty decimals show the
        // quotient exactly, since the divisors are powers of two up to 2^40.
        const std::string rest = std::string(exact).substr(std::string(exact).find('.') + 3);
        // A tie is a 5 followed by nothing but zeros. For example 1152 / 1024 is 1.125, which
        // could round to 1.12 or 1.13.
        tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
        std::snprintf(text, sizeof text, "%.2f %s", x, units[i].second);
        return std::string(text);
      }
    }
    return std::string();
  };
  // A fixed seed gives the same sizes on every run, so a failure can be repeated.
  std::mt19937_64 rng(1147);
  int compared = 0;
  for (int round = 0; round < 4000; ++round) {
    // Drawing the bit length first spreads the sizes over all units; plain 64-bit numbers would
    // nearly all be in the TB range.
    const int bits = int(rng() % 65);
    // Shifting a 64-bit value by 64 is undefined, so that length takes the number whole. A length
    // of 0 gives the mask 0 and so the size 0.
    UInt64 n = bits == 64 ? rng() : rng() & ((1ULL << bits) - 1);
    // The first 16 rounds use the sizes around each unit's limit in place of the random one.
    if (round < 16) {
      const UInt64 k = 1;
      const UInt64 edges[] = {0,          1023,          1024,      1025,           (k << 20) - 1, k << 20,
                              (k << 30) - 1, k << 30,    (k << 40) - 1, k << 40,     (k << 53) + 1, INT64_MAX,
                              UINT64_MAX - 1, UINT64_MAX, k << 63,   999};
      n = edges[round];
    }
    bool tie = false;
    const std::string expected = reference(n, tie);
    if (tie) continue;
    ++compared;
    ASSERT_EQ(ZUDSystem::WorkingSetSizeHuman(n), S(expected)) << n;
  }
  // Guards against the tie filter skipping so much that the comparison proves little.
  EXPECT_GT(compared, 3000);
  // The conversion to double rounds UINT64_MAX up to 2^64, and 2^64 / 2^40 is 16777216.
  EXPECT_EQ(ZUDSystem::WorkingSetSizeHuman(UINT64_MAX), u"16777216.00 TB");
}

TEST(ZUDSystemFigures, MemoryAndTicks) {
  EXPECT_GT(ZUDSystem::WorkingSetSize(), 0u);
  EXPECT_GT(ZUDSystem::PageFileUsage(), 0u);
  UInt64 t1 = ZUDSystem::GetTickCount64();
  ZUDSystem::Sleep(20);
  UInt64 t2 = ZUDSystem::GetTickCount64();
  EXPECT_GE(t2 - t1, 15u);
  // The subtraction is done in 32 bits, so the difference stays small even if the short counter
  // wraps around.
  EXPECT_EQ(Cardinal(ZUDSystem::GetTickCount() - Cardinal(t2)) < 1000u, true);
  Int64 freq = 0, c1 = 0, c2 = 0;
  EXPECT_TRUE(ZUDSystem::QueryPerformanceFrequency(freq));
  EXPECT_EQ(freq, 1000000000);
  EXPECT_TRUE(ZUDSystem::QueryPerformanceCounter(c1));
  EXPECT_TRUE(ZUDSystem::QueryPerformanceCounter(c2));
  EXPECT_GE(c2, c1);
  EXPECT_EQ(ZUDSystem::GetIdleTime(), 0u);
}

// The runtime's tick counts are the platform's, so tests can drive them.
TEST(ZUDSystemFigures, TickCountsFollowThePlatformTickSource) {
  // The tick source is process-wide, so it is reset on every way out of the test.
  TFinally restore([] { SetTickCountSource(nullptr); });
  std::atomic<UInt64> now{0x100000007ull};
  SetTickCountSource([&] { return now.load(); });
  EXPECT_EQ(ZUDSystem::GetTickCount64(), 0x100000007ull);
  EXPECT_EQ(ZUDSystem::GetTickCount(), 7u);
  // 0x100000007 + 0xFFFFFFFF is 0x200000006: the lower 32 bits go from 7 to 6 while the full count
  // rises.
  now += 0xFFFFFFFFull;  // the 32-bit count wraps
  EXPECT_EQ(ZUDSystem::GetTickCount(), 6u);
}

TEST(ZUDSystemFigures, AppIdleTime) {
  // Whole seconds since the last reset, on the tick counter.
  TPinnedTicks ticks(5'000'000);
  ZUDSystem::ResetAppIdleTime();
  EXPECT_EQ(ZUDSystem::GetAppIdleTime(), 0u);
  ticks.Advance(999);
  EXPECT_EQ(ZUDSystem::GetAppIdleTime(), 0u);
  ticks.Advance(1);
  EXPECT_EQ(ZUDSystem::GetAppIdleTime(), 1u);
  // 1000 + 61500 ms since the reset are 62.5 s, and the fraction is dropped.
  ticks.Advance(61'500);
  EXPECT_EQ(ZUDSystem::GetAppIdleTime(), 62u);
  ZUDSystem::ResetAppIdleTime();
  EXPECT_EQ(ZUDSystem::GetAppIdleTime(), 0u);
  // Far from the start of the counter, and beyond 32 bits of seconds: the whole seconds
  // are kept to their lower 32 bits.
  ticks.Set(UInt64(1) << 62);
  ZUDSystem::ResetAppIdleTime();
  // That is 4294967301 whole seconds and 999 ms. Less 2^32, 5 seconds remain.
  ticks.Advance((UInt64(0xFFFFFFFF) + 6) * 1000 + 999);
  EXPECT_EQ(ZUDSystem::GetAppIdleTime(), 5u);
  ticks.Set(UINT64_MAX);
  EXPECT_EQ(ZUDSystem::GetTickCount64(), UINT64_MAX);
  EXPECT_EQ(ZUDSystem::GetTickCount(), 0xFFFFFFFFu);
}

TEST(ZUDSystemFigures, WMIProcessQueries) {
  TNxWMIHelper wmi;
  Int64 pid = Int64(::getpid());
  auto q = [](Int64 id) {
    return ZUDSystem::Format(
        u"SELECT PercentProcessorTime, WorkingSet FROM Win32_PerfRawData_PerfProc_Process WHERE (idprocess=%d)", {id});
  };
  // The values come back in the order of the names asked for, and these may go beyond the SELECT
  // list: WorkingSetPeak and ThreadCount are not in the query text.
  auto v = wmi.WMISelectProperties(q(pid), {u"WorkingSet", u"WorkingSetPeak", u"ThreadCount", u"IDProcess",
                                            u"PercentProcessorTime", u"PercentUserTime"});
  ASSERT_EQ(v.size(), 6u);
  EXPECT_GT(v[0], 0);
  EXPECT_GE(v[1], v[0]);
  EXPECT_GE(v[2], 1);
  EXPECT_EQ(v[3], pid);
  EXPECT_GE(v[4], v[5]);
  EXPECT_TRUE(wmi.WMISelectProperties(q(pid), {}).empty());
  // A process that does not exist is no error: each requested property comes back as 0.
  EXPECT_EQ(wmi.WMISelectProperties(q(999999999), {u"WorkingSet", u"ThreadCount"}), (std::vector<Int64>{0, 0}));
  auto total = wmi.WMISelectProperties(
      u"SELECT PercentProcessorTime FROM Win32_PerfFormattedData_PerfOS_Processor WHERE name = '_Total'",
      {u"PercentProcessorTime"});
  ASSERT_EQ(total.size(), 1u);
  EXPECT_GE(total[0], 0);
  EXPECT_LE(total[0], 100);
  // An unknown class and a malformed query raise EOleError, while an unknown property of a known
  // class raises EVariantError.
  EXPECT_THROW(wmi.WMISelectProperties(u"SELECT Name FROM Win32_Service", {u"Name"}), EOleError);
  EXPECT_THROW(wmi.WMISelectProperties(u"nonsense", {}), EOleError);
  EXPECT_THROW(wmi.WMISelectProperties(q(pid), {u"NoSuchProperty"}), EVariantError);
  // Ids no process has give no row.
  for (Int64 id : {Int64(-1), Int64(0), INT64_MIN, INT64_MAX, Int64(UINT32_MAX) + pid})
    EXPECT_EQ(wmi.WMISelectProperties(q(id), {u"WorkingSet", u"IDProcess"}), (std::vector<Int64>{0, 0})) << id;
  const ZUDSystem::TProcInfo none = ZUDSystem::GetProcInfo(INT64_MIN);
  EXPECT_EQ(none.CPU, 0);
  EXPECT_EQ(none.WorkingSet, 0);
  EXPECT_EQ(none.WorkingSetPeak, 0);
  EXPECT_EQ(none.ThreadCount, 0);
  EXPECT_EQ(none.ProcessorTime, 0);
}

// ===========================================================================
// Thin wrappers

TEST(ZUDSystemWrappers, PosEx) {
  struct Case {
    const char16_t *sub, *s;
    Cardinal offset;
    Integer pos;
  } cases[] = {
      {u"b", u"abcabc", 1, 2}, {u"b", u"abcabc", 3, 5}, {u"b", u"abcabc", 6, 0}, {u"abc", u"abcabc", 2, 4},
      {u"", u"abc", 1, 0},     {u"a", u"", 1, 0},       {u"a", u"abc", 0, 0},  {u"c", u"abc", 4, 0},
  };
  // Positions count from 1, and 0 means not found. Searching b in abcabc from 3 skips the match at
  // 2 and gives 5. An offset of 0, an empty search text and an offset past the end all give 0.
  for (auto& c : cases) EXPECT_EQ(ZUDSystem::PosEx(c.sub, c.s, c.offset), c.pos);
  // Offsets far beyond the text, also those with the top bit set.
  for (Cardinal offset : {0x80000000u, 0x80000003u, 0xFFFFFFFFu}) EXPECT_EQ(ZUDSystem::PosEx(u"c", u"abc", offset), 0);
  EXPECT_EQ(ZUDSystem::PosEx(u"\U0001F600", u"a\U0001F600", 2), 2);
  // Code units, not characters: the low half of a pair is found on its own.
  EXPECT_EQ(ZUDSystem::PosEx(String(1, char16_t(0xDE00)), u"a\U0001F600", 1), 3);
}

TEST(ZUDSystemWrappers, Comparisons) {
  EXPECT_EQ(ZUDSystem::StrIComp(u"Hello", u"hELLO"), 0);
  EXPECT_LT(ZUDSystem::StrIComp(u"abc", u"ABD"), 0);
  EXPECT_GT(ZUDSystem::StrIComp(u"abcd", u"ABC"), 0);
  EXPECT_NE(ZUDSystem::StrIComp(u"\u017e", u"\u017d"), 0);  // only ASCII letters fold
  // A null pointer compares equal to an empty text.
  EXPECT_EQ(ZUDSystem::StrIComp(nullptr, u""), 0);
  EXPECT_EQ(ZUDSystem::StrLComp(u"abcX", u"abcY", 3), 0);
  EXPECT_LT(ZUDSystem::StrLComp(u"abcX", u"abcY", 4), 0);
  EXPECT_NE(ZUDSystem::StrLComp(u"ab", u"AB", 2), 0);
  // Unlike StrIComp this folds letters beyond ASCII. The first match counts, so the answer is
  // index 1 although the entry at 2 is identical.
  EXPECT_EQ(ZUDSystem::AnsiIndexText(u"\u017dLU\u0164", {u"a", u"\u017elu\u0165", u"\u017dLU\u0164"}), 1);
  EXPECT_EQ(ZUDSystem::AnsiIndexText(u"x", {u"a", u"b"}), -1);
}

TEST(ZUDSystemWrappers, QuotedAndLastChar) {
  struct Case {
    const char16_t* src;
    String result;
    const char16_t* rest;
  } cases[] = {
      {u"'abc' tail", u"abc", u" tail"},
      {u"'it''s'x", u"it's", u"x"},
      {u"'open", u"open", u""},
      {u"abc", u"", u"abc"},
      {u"''", u"", u""},
  };
  for (auto& c : cases) {
    const char16_t* p = c.src;
    // The call moves p past the closing quote, and a doubled quote inside stands for one: 'it''s'x
    // gives it's and leaves x. A missing closing quote takes the text to its end. Without an
    // opening quote the result is empty and p stays put.
    EXPECT_EQ(ZUDSystem::AnsiExtractQuotedStr(p, u'\''), c.result);
    EXPECT_EQ(StringView(p), StringView(c.rest));
  }
  String s = u"ab\u017e";
  // The result points into s, so the string has to stay alive while it is used.
  EXPECT_EQ(*ZUDSystem::AnsiLastChar(s), u'\u017e');
  EXPECT_EQ(ZUDSystem::AnsiLastChar(String()), nullptr);
}

// ZUDSystem, ZUDFloat and the runtime read a text alike, but for the separator alone
// (or after "-"), which reads as zero here.
TEST(ZUDSystemWrappers, TextToFloat) {
  TFormatSettings fs = TFormatSettings::Slovak();
  struct Case {
    const char16_t* text;
    ZUDSystem::TFloatValue kind;
    bool ok;
    double value;
  } cases[] = {
      {u",", ZUDSystem::fvExtended, true, 0},      {u"-,", ZUDSystem::fvExtended, true, 0},
      {u"x", ZUDSystem::fvExtended, false, 0},     {u"", ZUDSystem::fvExtended, false, 0},
      {u"1,5", ZUDSystem::fvExtended, true, 1.5},  {u" -2,25 ", ZUDSystem::fvExtended, true, -2.25},
      {u"1,23456", ZUDSystem::fvCurrency, true, 1.2346}, {u"1.5", ZUDSystem::fvExtended, false, 0},
      {u",", ZUDSystem::fvCurrency, true, 0},      {u"0,00025", ZUDSystem::fvCurrency, true, 0.0002},
      {u"0,00025", ZUDSystem::fvExtended, true, 0.00025}, {u"1e300", ZUDSystem::fvCurrency, false, 0},
      {u"1e300", ZUDSystem::fvExtended, true, 1e300},     {u",5,", ZUDSystem::fvExtended, false, 0},
      {u"-", ZUDSystem::fvExtended, false, 0},     {u"+,", ZUDSystem::fvExtended, false, 0},
      {u",-", ZUDSystem::fvExtended, false, 0},    {u"--,", ZUDSystem::fvExtended, false, 0},
      {u".", ZUDSystem::fvExtended, false, 0},     {u"1e400", ZUDSystem::fvExtended, false, 0},
  };
  // Currency keeps four decimals, so 1,23456 becomes 1.2346 and 0,00025 becomes 0.0002, and it
  // refuses 1e300, which the extended kind accepts. The point is refused because the separator is
  // a comma.
  for (auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    // Started at 99, a value no case expects, so a parser that reports success without storing a
    // number is caught.
    double v = 99, w = 99, r = 99;
    EXPECT_EQ(ZUDSystem::TextToFloat(c.text, v, c.kind, fs), c.ok);
    EXPECT_EQ(ZUDFloat::TextToFloat(c.text, w, c.kind, u","), c.ok);
    const bool separatorAlone = StringView(c.text) == u"," || StringView(c.text) == u"-,";
    // The one agreed difference: the runtime's own function refuses these two texts, while the
    // other two read them as zero.
    EXPECT_EQ(::TextToFloat(c.text, r, c.kind, fs), c.ok && !separatorAlone);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
      EXPECT_EQ(w, v);
      if (!separatorAlone) {
        EXPECT_EQ(r, v);
      }
    }
  }
  double none = 99;
  EXPECT_FALSE(ZUDSystem::TextToFloat(nullptr, none, ZUDSystem::fvExtended, fs));  // no text at all
}

TEST(ZUDSystemWrappers, FormattingAndMessages) {
  {
    // The block limits the comma to this check, so the separator is restored before the calls
    // below.
    TDecimalSeparator comma(u',');
    EXPECT_EQ(ZUDSystem::Format(u"%.2f|%s|%d", {2.5, String(u"x"), 7}), u"2,50|x|7");
  }
  EXPECT_EQ(ZUDSystem::Format(u"%.2f", {2.5}, TFormatSettings::Invariant()), u"2.50");
  String r;
  ZUDSystem::FmtStr(r, u"<%s>", {String(u"a")});
  EXPECT_EQ(r, u"<a>");
  try {
    ZUDSystem::NotImplemented();
  } catch (const ENotImplemented& e) {
    EXPECT_EQ(e.Message(), u"not implemented");
  }
  EXPECT_TRUE(ZUDSystem::ODSD(u"nothing"));
  EXPECT_TRUE(ZUDSystem::ODSD(u"%d", {1}));
  EXPECT_TRUE(ZUDSystem::ODSD(5));
  // The arguments are formatted even though the text is only debug output, so a text given for %d
  // raises.
  EXPECT_THROW(ZUDSystem::ODSD(u"%d", {String(u"x")}), EConvertError);
  EXPECT_THROW(ZUDSystem::ODS(u"%d", {String(u"x")}), EConvertError);
  EXPECT_FALSE(ZUDSystem::SysErrorMessage(ENOENT).empty());
  EXPECT_EQ(ZUDSystem::ExceptionErrorMessage(nullptr, nullptr), u"");
  EConvertError e(u"Bad value");
  // The address of a function in this program stands in for the place where the exception was
  // raised, and the message names its module.
  String text = ZUDSystem::ExceptionErrorMessage(&e, reinterpret_cast<const void*>(&ThreadBody));
  EXPECT_EQ(text.rfind(u"Exception EConvertError in module ", 0), 0u) << StringToUtf8(text);
  // Eleven characters: the line break, the nine of Bad value and a full stop that the call adds.
  EXPECT_EQ(text.substr(text.size() - 11), u"\nBad value.");
}

}  // namespace

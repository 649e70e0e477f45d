/*
 * Checks splitting a command line into arguments, starting programs, stopping them with their
 * children, and collecting their output. The process tests run real shells and sleepers, then
 * compare what the calls report with what /proc shows. Spawning fills a process information
 * record, and the waiting calls complete it with the exit code and the flags for ended and timed
 * out. Time limits in the assertions are far below the sleepers' 30 seconds but generous enough
 * for a busy machine.
 */
#include <gtest/gtest.h>

#include "platform/os/Process.h"
#include "platform/runtime/SysUtils.h"

#include <signal.h>
#include <unistd.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

using nx_os::SplitCommandLine;

// Processes of the group that are not zombies, from /proc/<pid>/stat.
int LiveMembersOfGroup(Cardinal pgid) {
  int alive = 0;
  DIR* d = opendir("/proc");
  // The -1 ends the caller's polling loop and then fails its comparison with 0, so an unreadable
  // /proc is not taken for an empty group.
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    // Only the entries named by a number are processes.
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The program name stands in parentheses and may itself hold spaces or a ')', so the fields
    // are counted from the last one: from "12 (a) b) S 1 12" the part " S 1 12" remains.
    size_t close = stat.rfind(')');
    // A process that ended since the directory was read gives no line, and is passed over.
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long ppid = 0, pgrp = 0;
    rest >> state >> ppid >> pgrp;
    if (pgrp == long(pgid) && state != "Z") ++alive;
  }
  closedir(d);
  return alive;
}

struct SplitCase {
  const char16_t* text;
  std::vector<String> args;
};

TEST(SplitCommandLine, WordsQuotesAndEscapes) {
  // Nothing is expanded or run: $(id), pipes and redirections come out as plain words. Single
  // quotes keep a backslash as it is. In double quotes it vanishes before $ or a quote but stays
  // in "a\b". Outside quotes it protects the next character, and together with a line end it
  // disappears. Adjacent pieces join, so 'it''s' gives its, while '' alone still gives an empty
  // argument.
  const SplitCase cases[] = {
      {u"", {}},
      {u"   \t ", {}},
      {u"prog", {u"prog"}},
      {u"  prog   a\tb\nc  ", {u"prog", u"a", u"b", u"c"}},
      {u"prog 'a b' \"c d\"", {u"prog", u"a b", u"c d"}},
      {u"prog a';'b \";\" ;", {u"prog", u"a;b", u";", u";"}},
      {u"prog '$(rm -rf x)' \"$(id)\" $(id) `id`", {u"prog", u"$(rm -rf x)", u"$(id)", u"$(id)", u"`id`"}},
      {u"prog 'it''s' \"say \\\"hi\\\"\"", {u"prog", u"its", u"say \"hi\""}},
      {u"prog \"a\\b\" \"\\$HOME\" '\\n'", {u"prog", u"a\\b", u"$HOME", u"\\n"}},
      {u"prog a\\ b \\'q\\'", {u"prog", u"a b", u"'q'"}},
      {u"prog '' \"\" x''", {u"prog", u"", u"", u"x"}},
      {u"prog a\\\nb", {u"prog", u"ab"}},
      {u"prog | grep > out && x", {u"prog", u"|", u"grep", u">", u"out", u"&&", u"x"}},
      {u"/opt/my tool/run 'C:\\Program Files\\x'", {u"/opt/my", u"tool/run", u"C:\\Program Files\\x"}},
      {u"prog \u017dlu\u0165ou\u010dk\u00fd 'k\u016f\u0148'", {u"prog", u"\u017dlu\u0165ou\u010dk\u00fd", u"k\u016f\u0148"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.args) << StringToUtf8(c.text);
}

TEST(SplitCommandLine, UnclosedQuoteRaises) {
  // In the third text the last quote is escaped, so it belongs to the word and closes nothing.
  for (const char16_t* text : {u"prog 'abc", u"prog \"abc", u"prog \"abc\\\""})
    EXPECT_THROW(SplitCommandLine(text), EArgumentException) << StringToUtf8(text);
}

TEST(SpawnProcess, ReportsExitStatusAndSignals) {
  struct Case {
    std::vector<String> args;
    // A normal end gives the exit status itself; an end by a signal gives 128 plus its number, so
    // SIGKILL must read 137.
    Integer exitCode;
  } cases[] = {
      {{u"/bin/sh", u"-c", u"exit 0"}, 0},
      {{u"/bin/sh", u"-c", u"exit 7"}, 7},
      {{u"sh", u"-c", u"exit 3"}, 3},  // looked up in PATH
      {{u"/bin/sh", u"-c", u"kill -9 $$"}, 128 + 9},
  };
  for (auto& c : cases) {
    nx_os::TProcessInformation info;
    ASSERT_TRUE(nx_os::SpawnProcess(c.args, {}, info));
    EXPECT_NE(info.dwProcessId, 0u);
    EXPECT_EQ(nx_os::WaitForProcess(info, nx_os::INFINITE_TIMEOUT), nx_os::TWaitResult::wrEnded);
    EXPECT_TRUE(info.Ended);
    EXPECT_EQ(info.ExitCode, c.exitCode) << StringToUtf8(c.args.back());
  }
}

TEST(SpawnProcess, MissingProgramFails) {
  for (std::vector<String> args : {std::vector<String>{u"/nonexistent/prog"}, std::vector<String>{u"no-such-program-x1"},
                                   std::vector<String>{}, std::vector<String>{u""}}) {
    nx_os::TProcessInformation info;
    // Cleared first, so that a value other than 0 afterwards was set by this call.
    errno = 0;
    EXPECT_FALSE(nx_os::SpawnProcess(args, {}, info));
    EXPECT_NE(errno, 0);
    // A failed start leaves the handle at zero, so there is nothing to wait for or release.
    EXPECT_EQ(info.hProcess, 0u);
  }
}

TEST(SpawnProcess, HungChildIsStoppedWithItsChildren) {
  nx_os::TSpawnOptions options;
  // With a group of its own, the shell and its background sleeper can be stopped together without
  // touching the test process. The group's id is the shell's process id, which the check at the
  // end relies on.
  options.OwnProcessGroup = true;
  nx_os::TProcessInformation info;
  // the shell starts a second sleeper in the background: it belongs to the group too
  ASSERT_TRUE(nx_os::SpawnProcess({u"/bin/sh", u"-c", u"sleep 30 & sleep 30"}, options, info));
  auto start = std::chrono::steady_clock::now();
  // False means that the program did not end by itself within the 200 ms.
  EXPECT_FALSE(nx_os::WaitOrStop(info, 200));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 25000);  // stopped, long before the sleepers' own 30 s end
  EXPECT_TRUE(info.TimedOut);
  EXPECT_TRUE(info.Ended);
  EXPECT_EQ(info.ExitCode, 128 + SIGTERM);
  // nothing of the group is left running (ended orphans may stay as zombies under a
  // parent that does not reap them)
  int alive = 0;
  // Members may take a moment to vanish after the signal, so they are polled up to 100 times, 10
  // ms apart.
  for (int i = 0; i < 100 && (alive = LiveMembersOfGroup(info.dwProcessId)) > 0; ++i) usleep(10000);
  EXPECT_EQ(alive, 0);
}

// State of a process from /proc ('R', 'S', 'Z', ...), or 0 when it is gone.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return 0;
  size_t close = stat.rfind(')');
  // The state letter stands two places after the bracket, past one space; a line too short for it
  // counts as gone.
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

TEST(SpawnProcess, EndWithThisProcess) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The link between a process and its child shows only when the parent ends, so a forked helper
  // plays the parent and sends both process ids back through the pipe.
  pid_t helper = ::fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {  // a process that starts two sleepers and ends normally
    ::close(fds[0]);
    nx_os::TProcessInformation bound, free;
    nx_os::TSpawnOptions options;
    options.EndWithThisProcess = true;
    options.OwnProcessGroup = true;
    bool ok = nx_os::SpawnProcess({u"sleep", u"30"}, options, bound) && nx_os::SpawnProcess({u"sleep", u"30"}, {}, free);
    pid_t pids[2] = {pid_t(bound.dwProcessId), pid_t(free.dwProcessId)};
    (void)!::write(fds[1], pids, sizeof pids);
    std::exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  pid_t pids[2] = {0, 0};
  ASSERT_EQ(::read(fds[0], pids, sizeof pids), ssize_t(sizeof pids));
  ::close(fds[0]);
  int status = 0;
  // Collecting the helper first makes sure that it has ended before the sleepers' states are read.
  ASSERT_EQ(::waitpid(helper, &status, 0), helper);
  char bound = ProcessState(pids[0]);
  // An ended sleeper stays a zombie until its new parent collects it, so both states count as
  // stopped.
  EXPECT_TRUE(bound == 0 || bound == 'Z') << bound;
  char free = ProcessState(pids[1]);
  EXPECT_TRUE(free == 'S' || free == 'R') << free;  // not bound: still running
  ::kill(pids[1], SIGKILL);
}

struct TCaptured {
  bool started = false;
  std::string out;
  nx_os::TProcessInformation info;
  nx_os::TCaptureResult result = nx_os::TCaptureResult::crEnded;
  long long ms = 0;
};

// Runs the shell script as the program under test's child, collecting its output
// (or dropping it, without a sink).
TCaptured Capture(const char16_t* script, Cardinal timeoutMs, bool withSink = true) {
  TCaptured c;
  nx_os::TOutputSink sink;
  // The bytes are appended with their length, so a NUL or a byte outside ASCII arrives unchanged.
  // Without a sink, out stays empty.
  if (withSink) sink = [&](const Byte* d, size_t n) { c.out.append(reinterpret_cast<const char*>(d), n); };
  auto start = std::chrono::steady_clock::now();
  c.started = nx_os::RunCapturing({u"/bin/sh", u"-c", script}, sink, timeoutMs, c.info, c.result);
  c.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  return c;
}

TEST(RunCapturing, EndsAndTimeouts) {
  using R = nx_os::TCaptureResult;
  // The scripts cover ways in which a call could hang. A million bytes overfill a pipe, so head
  // would block if nobody read on without a sink. cat ends only if its input is at its end. yes
  // never pauses, so the time limit must count even while data keeps coming. A background child
  // keeps the pipe open after the shell has ended, so waiting for the end of the output would be
  // too long.
  struct Case {
    const char* what;
    const char16_t* script;
    Cardinal timeoutMs;
    bool withSink;
    std::string out;
    R result;
    Integer exitCode;
    // The call's time bound: the programs and children that must not hold it run 30 s or for
    // ever, so a call held by them takes longer; the bound leaves a busy machine its time.
    long long maxMs;
  } cases[] = {
      {"bytes, error output merged", u"printf 'abc\\r\\n\\001\\377'; printf err >&2; exit 4",
       nx_os::INFINITE_TIMEOUT, true, std::string("abc\r\n\x01\xff" "err"), R::crEnded, 4, 25000},
      {"more than a pipe holds, no sink", u"head -c 1000000 /dev/zero", 60000, false, "", R::crEnded, 0, 25000},
      {"input is empty, not open", u"cat; echo done", 60000, true, "done\n", R::crEnded, 0, 25000},
      {"a child keeping the pipe does not hold the call", u"sleep 30 & echo started", 10000, true, "started\n",
       R::crEnded, 0, 25000},
      {"time-out stops the program", u"echo before; sleep 30", 200, true, "before\n", R::crTimeout, 128 + SIGTERM,
       25000},
      {"time-out stops a program that writes without pause", u"yes", 200, false, "", R::crTimeout, 128 + SIGTERM,
       25000},
      {"a child that writes on after the program ended does not hold the call", u"yes > /dev/stdout & echo x", 60000,
       false, "", R::crEnded, 0, 25000},
  };
  for (auto& c : cases) {
    TCaptured r = Capture(c.script, c.timeoutMs, c.withSink);
    ASSERT_TRUE(r.started) << c.what;
    EXPECT_EQ(r.result, c.result) << c.what;
    // The flag in the process information and the returned result have to tell the same story.
    EXPECT_EQ(r.info.TimedOut, c.result == R::crTimeout) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.info.ExitCode, c.exitCode) << c.what;
    EXPECT_LT(r.ms, c.maxMs) << c.what;
  }
}

TEST(RunCapturing, ProgramThatCannotStart) {
  nx_os::TProcessInformation info;
  nx_os::TCaptureResult result;
  EXPECT_FALSE(nx_os::RunCapturing({u"/nonexistent/prog"}, nullptr, 1000, info, result));
  // The cause must still be in errno when the call returns, whatever it released on the way out.
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace

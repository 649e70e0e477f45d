/*
 * Starts programs with posix_spawnp, waits for them, stops them and captures their output through
 * a pipe. A table under a mutex holds the children not yet reaped: SpawnProcess adds an entry,
 * RecordStatus drops it once the end is seen, and CloseProcess marks a running child so that a
 * later spawn reaps it. The outcome is kept in the caller's TProcessInformation, whose Ended flag
 * stops further waits for that pid. RunCapturing joins these steps, taking turns between looking
 * at the child and reading the pipe.
 */
#include "platform/os/Process.h"

#include "platform/files/FileSystem.h"

#include "platform/runtime/SysUtils.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace nx_os {

namespace {

// ---------------------------------------------------------------------------
// The children this process started and has not reaped yet.

struct TChild {
  bool ownGroup = false;
  bool endWithProcess = false;
  bool closed = false;  // the caller gave it up; reaped when it ends
};

struct TChildren {
  std::mutex lock;
  std::map<pid_t, TChild> items;

  // Ends the children that must not outlive this process.
  ~TChildren() {
    std::lock_guard<std::mutex> g(lock);
    for (auto& [pid, child] : items) {
      if (!child.endWithProcess) continue;
      int status;
      // Zero means the child still runs; only then does the pid surely name our child and may be
      // signalled.
      if (::waitpid(pid, &status, WNOHANG) != 0) continue;  // ended already (or not ours any more)
      ::kill(child.ownGroup ? -pid : pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }
};

TChildren& Children() {
  // Built at first use and destroyed at normal exit, which is when the endWithProcess children are
  // killed; a process that dies by a signal skips this.
  static TChildren children;
  return children;
}

void Remember(pid_t pid, const TSpawnOptions& options) {
  TChildren& c = Children();
  std::lock_guard<std::mutex> g(c.lock);
  c.items[pid] = TChild{options.OwnProcessGroup, options.EndWithThisProcess, false};
}

void Forget(pid_t pid) {
  TChildren& c = Children();
  std::lock_guard<std::mutex> g(c.lock);
  c.items.erase(pid);
}

bool OwnsGroup(pid_t pid) {
  TChildren& c = Children();
  std::lock_guard<std::mutex> g(c.lock);
  auto it = c.items.find(pid);
  return it != c.items.end() && it->second.ownGroup;
}

// Reaps the given-up children that have ended meanwhile, so none stays a zombie.
void ReapClosed() {
  TChildren& c = Children();
  std::lock_guard<std::mutex> g(c.lock);
  for (auto it = c.items.begin(); it != c.items.end();) {
    int status;
    // Any nonzero result drops the entry: the pid when the child was reaped just now, -1 when
    // there is nothing left to wait for.
    if (it->second.closed && ::waitpid(it->first, &status, WNOHANG) != 0)
      it = c.items.erase(it);
    else
      ++it;
  }
}

// Codes follow the shell: exit code 3 gives 3, death by SIGKILL (9) gives 128 + 9 = 137. Without a
// known status the code is -1.
void RecordStatus(TProcessInformation& info, int status, bool known) {
  info.Ended = true;
  if (!known)
    info.ExitCode = -1;
  else if (WIFEXITED(status))
    info.ExitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    info.ExitCode = 128 + WTERMSIG(status);
  Forget(static_cast<pid_t>(info.dwProcessId));
}

// One non-blocking look at the child. True when it has ended.
bool Poll(TProcessInformation& info) {
  // Asking again after the reaping would fail and replace the recorded exit code with -1.
  if (info.Ended) return true;
  if (info.hProcess == 0) return true;  // given up (or never started): nothing to ask about
  int status = 0;
  pid_t r;
  do r = ::waitpid(static_cast<pid_t>(info.dwProcessId), &status, WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  // r < 0: not our child any more (SIGCHLD ignored by the host, or reaped elsewhere)
  RecordStatus(info, status, r > 0);
  return true;
}

using TClock = std::chrono::steady_clock;

// The largest time point stands for no deadline; MsLeft tests for it before it subtracts. The
// steady clock keeps changes of the system time out of the wait.
TClock::time_point DeadlineOf(Cardinal timeoutMs) {
  if (timeoutMs == INFINITE_TIMEOUT) return TClock::time_point::max();
  return TClock::now() + std::chrono::milliseconds(timeoutMs);
}

// Milliseconds left until the deadline, at most cap.
int MsLeft(TClock::time_point deadline, int cap) {
  if (deadline == TClock::time_point::max()) return cap;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
  // With a cap of 20, 7 ms left give 7 and a passed deadline gives 0, which the callers take as
  // time out.
  return static_cast<int>(std::clamp<long long>(left, 0, cap));
}

// Frees the spawn attributes and file actions on every way out of SpawnProcess, exceptions
// included.
class TSpawnSetup {
 public:
  TSpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~TSpawnSetup() {
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
};

}  // namespace

// Quotes work as in a shell, but nothing is expanded. Pieces gather in cur until an unquoted blank
// ends the word, so a"b c"'d' is the single argument ab cd.
std::vector<String> SplitCommandLine(StringView s) {
  std::vector<String> args;
  String cur;
  bool inWord = false;
  size_t i = 0, n = s.size();
  auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (i < n) {
    char16_t c = s[i];
    // Tested before the plain escape below, which would put the newline into the word: ab,
    // backslash, newline, cd gives abcd.
    if (c == u'\\' && i + 1 < n && s[i + 1] == u'\n') {  // line continuation
      i += 2;
      continue;
    }
    if (isBlank(c)) {
      if (inWord) {
        args.push_back(std::move(cur));
        cur.clear();
        inWord = false;
      }
      ++i;
      continue;
    }
    // Set before the quotes are read, so that "" yields an empty argument instead of none.
    inWord = true;
    if (c == u'\'') {
      size_t close = s.find(u'\'', i + 1);
      if (close == StringView::npos) throw EArgumentException(u"Unterminated ' quote in command line");
      cur.append(s.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == u'"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char16_t d = s[i];
        if (d == u'"') {
          closed = true;
          ++i;
          break;
        }
        if (d == u'\\' && i + 1 < n) {
          char16_t e = s[i + 1];
          // Between double quotes a backslash escapes only these and the newline; before anything
          // else it stays, so "\n" keeps both characters.
          if (e == u'"' || e == u'\\' || e == u'$' || e == u'`') {
            cur.push_back(e);
            i += 2;
            continue;
          }
          if (e == u'\n') {  // line continuation
            i += 2;
            continue;
          }
        }
        cur.push_back(d);
        ++i;
      }
      if (!closed) throw EArgumentException(u"Unterminated \" quote in command line");
    } else if (c == u'\\' && i + 1 < n) {
      cur.push_back(s[i + 1]);
      i += 2;
    } else {
      // A backslash that ends the text also lands here and is kept as it is.
      cur.push_back(c);
      ++i;
    }
  }
  if (inWord) args.push_back(std::move(cur));
  return args;
}

bool SpawnProcess(const std::vector<String>& args, const TSpawnOptions& options, TProcessInformation& info) {
  info = TProcessInformation{};
  // A given-up child that has ended remains a zombie until the next spawn comes through here.
  ReapClosed();
  if (args.empty() || args[0].empty()) {
    errno = ENOENT;
    return false;
  }
  std::vector<std::string> utf8;
  utf8.reserve(args.size());
  for (const String& a : args) {
    utf8.push_back(StringToUtf8(a));
    if (utf8.back().find('\0') != std::string::npos) {  // cannot be passed to a program
      errno = EINVAL;
      return false;
    }
  }
  std::vector<char*> argv;
  // argv points into the strings of utf8, which must stay unchanged until the spawn is done.
  for (auto& a : utf8) argv.push_back(a.data());
  argv.push_back(nullptr);

  TSpawnSetup setup;
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none, defaults;
  // The child starts with no signal blocked, whatever the calling thread blocks.
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);  // a host that ignores SIGPIPE must not pass that on
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  if (options.OwnProcessGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    // 0 makes the child's pid the id of its new group, so that a signal to -pid reaches the whole
    // group.
    posix_spawnattr_setpgroup(&setup.attr, 0);
  }
  // Without its flag an attribute set above would be ignored.
  posix_spawnattr_setflags(&setup.attr, flags);
  if (options.OutputFd >= 0) {
    // the output first: the descriptor may itself be 0 when this process has no input
    posix_spawn_file_actions_adddup2(&setup.actions, options.OutputFd, 1);
    posix_spawn_file_actions_adddup2(&setup.actions, options.OutputFd, 2);
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ);
  if (err != 0) {
    // posix_spawnp returns the error number, while callers of this function look at errno.
    errno = err;
    return false;
  }
  Remember(pid, options);
  info.hProcess = static_cast<NativeUInt>(pid);
  info.dwProcessId = static_cast<Cardinal>(pid);
  return true;
}

bool ProcessEnded(TProcessInformation& info) { return Poll(info); }

TWaitResult WaitForProcess(TProcessInformation& info, Cardinal timeoutMs) {
  if (info.Ended) return TWaitResult::wrEnded;
  if (info.hProcess == 0) return TWaitResult::wrFailed;
  if (timeoutMs == INFINITE_TIMEOUT) {
    int status = 0;
    pid_t r;
    do r = ::waitpid(static_cast<pid_t>(info.dwProcessId), &status, 0);
    while (r < 0 && errno == EINTR);
    RecordStatus(info, status, r > 0);
    return TWaitResult::wrEnded;
  }
  auto deadline = DeadlineOf(timeoutMs);
  // Pauses of 1, 2, 4, 8, 16 and then 20 ms notice a short program quickly and cost little for a
  // long one. A timeout of 0 looks once and does not sleep.
  int pause = 1;
  while (!Poll(info)) {
    int left = MsLeft(deadline, pause);
    if (left <= 0) return TWaitResult::wrTimeout;
    std::this_thread::sleep_for(std::chrono::milliseconds(left));
    pause = std::min(pause * 2, 20);
  }
  return TWaitResult::wrEnded;
}

void StopProcess(TProcessInformation& info, bool timedOut) {
  if (info.hProcess == 0) return;
  pid_t pid = static_cast<pid_t>(info.dwProcessId);
  // Asked before the wait, because reaping drops the entry and the answer would then be false.
  bool group = OwnsGroup(pid);
  if (!info.Ended) {
    ::kill(group ? -pid : pid, SIGTERM);
    if (WaitForProcess(info, 100) == TWaitResult::wrTimeout) {
      ::kill(group ? -pid : pid, SIGKILL);
      // SIGKILL cannot be caught or ignored, so this wait has no limit; it also reaps the child.
      WaitForProcess(info, INFINITE_TIMEOUT);
    }
  }
  if (group) ::kill(-pid, SIGKILL);  // what the program started itself goes too
  if (timedOut) info.TimedOut = true;
}

bool WaitOrStop(TProcessInformation& info, Cardinal timeoutMs) {
  // wrFailed counts as true as well: false means only that the time ran out and the program was
  // stopped.
  if (WaitForProcess(info, timeoutMs) != TWaitResult::wrTimeout) return true;
  StopProcess(info, true);
  return false;
}

void CloseProcess(TProcessInformation& info) {
  if (info.hProcess == 0) return;
  // A child that has ended is reaped here; a running one is not stopped, only marked for
  // ReapClosed.
  if (!Poll(info)) {
    TChildren& c = Children();
    std::lock_guard<std::mutex> g(c.lock);
    auto it = c.items.find(static_cast<pid_t>(info.dwProcessId));
    if (it != c.items.end()) it->second.closed = true;
  }
  info.hProcess = 0;
}

bool RunCapturing(const std::vector<String>& args, const TOutputSink& sink, Cardinal timeoutMs,
                  TProcessInformation& info, TCaptureResult& result) {
  result = TCaptureResult::crEnded;
  int fds[2];
  // O_CLOEXEC keeps both ends out of programs that other threads start meanwhile; the copies dup2
  // makes for this child do not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) RaiseLastOSError();
  TSpawnOptions options;
  options.OwnProcessGroup = true;
  options.OutputFd = fds[1];
  bool started = SpawnProcess(args, options, info);
  // Saved because closing the descriptors may change errno.
  int spawnErr = errno;
  // While this process held the write end, the pipe would never report its end.
  FsClose(fds[1]);
  if (!started) {
    FsClose(fds[0]);
    errno = spawnErr;
    return false;
  }
  int rd = fds[0];
  ::fcntl(rd, F_SETFL, ::fcntl(rd, F_GETFL) | O_NONBLOCK);
  std::vector<Byte> buffer(65536);
  bool pipeOpen = true;
  // Reads what is waiting, at most maxChunks buffers, so that a program that writes
  // without pause (or a child of it that outlives it) cannot hold the call.
  auto drain = [&](int maxChunks) {
    for (int chunk = 0; pipeOpen && chunk < maxChunks; ++chunk) {
      ssize_t got = FsRead(rd, buffer.data(), buffer.size());
      if (got > 0) {
        if (sink) sink(buffer.data(), static_cast<size_t>(got));
        continue;
      }
      if (got == 0) pipeOpen = false;
      else if (errno == EINTR) continue;
      else if (errno != EAGAIN && errno != EWOULDBLOCK) pipeOpen = false;
      break;
    }
  };
  try {
    auto deadline = DeadlineOf(timeoutMs);
    for (;;) {
      // The end of the program decides, not the end of the pipe, which a child of the program may
      // still hold open.
      if (Poll(info)) {
        drain(64);  // what the program wrote before it ended (a pipe holds at most 1 MiB)
        break;
      }
      // At most 50 ms at a time, so that the end of a silent program is noticed soon.
      int left = MsLeft(deadline, 50);
      if (left <= 0 && deadline != TClock::time_point::max()) {
        StopProcess(info, true);
        drain(64);
        result = TCaptureResult::crTimeout;
        break;
      }
      if (pipeOpen) {
        pollfd p{rd, POLLIN, 0};
        int r = ::poll(&p, 1, left);
        // 16 buffers of 64 KiB, 1 MiB at most, before the deadline is looked at again.
        if (r > 0) drain(16);
      } else {
        // The program closed its output but still runs; polling the finished pipe would return at
        // once and spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 5)));
      }
    }
  } catch (...) {
    // A sink that throws must not leave the program running or the pipe open.
    StopProcess(info, false);
    FsClose(rd);
    throw;
  }
  FsClose(rd);
  // True after a timeout too; result tells the two apart.
  return true;
}

}  // namespace nx_os

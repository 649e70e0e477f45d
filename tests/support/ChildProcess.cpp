/*
 * Starts a program with pipes on its standard input and output, then follows it by polling until
 * it ends or sits still too long. Poll is the centre: it drains the output pipe and collects the
 * exit status, and Moved, Wait and Stop build on it. Moved compares output size and processor
 * ticks with those of its previous call, and its answers restart a TStallClock, which decides when
 * a wait is given up. The remaining functions run a program in one call, look one up on the PATH
 * and pick its own text out of its output.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace nx_test {

TChildProcess::TChildProcess(const std::vector<std::string>& AArgs, const std::string& AInput,
                             const std::vector<std::string>& AEnv, bool AWithErrors) {
  // An early return leaves fPid at -1, so Failed() is true, Poll() reports an end at once and
  // Stop() sends no signal.
  if (AArgs.empty()) return;
  int in[2], out[2];
  // Close-on-exec keeps the pipe ends themselves out of the program; only the dup2 copies stay
  // open there. Had it inherited in[1], it would never see the end of its own input.
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (AWithErrors) posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<char*> argv;
  for (const std::string& a : AArgs) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The environment with AEnv over it.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = *e;
  }
  // AEnv comes second, so it replaces an inherited entry of the same name. The pointers in envp
  // lead into this map, which must stay unchanged until the spawn.
  for (const std::string& e : AEnv) env[e.substr(0, e.find('='))] = e;
  std::vector<char*> envp;
  for (auto& [name, entry] : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  fOut = out[0];
  fPid = pid;
  if (pid > 0 && !AInput.empty()) {
    size_t done = 0;
    while (done < AInput.size()) {
      const ssize_t n = ::write(in[1], AInput.data() + done, AInput.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  ::close(in[1]);
  // Drain reads until nothing is left, so without O_NONBLOCK Poll would hang on a program that is
  // running but silent.
  if (pid > 0) ::fcntl(fOut, F_SETFL, ::fcntl(fOut, F_GETFL) | O_NONBLOCK);
}

TChildProcess::~TChildProcess() {
  Stop();
  if (fOut >= 0) ::close(fOut);
}

void TChildProcess::Drain() {
  if (fOut < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fOut, buffer, sizeof buffer);
    if (n <= 0) break;
    fOutput.append(buffer, static_cast<size_t>(n));
  }
}

bool TChildProcess::Poll() {
  if (fPid <= 0) return true;
  if (fEnded) return true;
  Drain();
  int status = 0;
  if (::waitpid(fPid, &status, WNOHANG) == fPid) {
    fEnded = true;
    fExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The program may have written between the first Drain and its end; this second one picks up
    // that rest.
    Drain();
  }
  return fEnded;
}

TStallClock::TStallClock(int AStallMs)
    : fStallMs(AStallMs), fStart(std::chrono::steady_clock::now()), fLastMove(fStart) {}

void TStallClock::Moved() { fLastMove = std::chrono::steady_clock::now(); }

bool TStallClock::Stalled() const {
  const auto now = std::chrono::steady_clock::now();
  // Moved() resets only fLastMove. The ceiling counts from fStart, so a program that moves forever
  // still runs out of time.
  return now - fLastMove >= std::chrono::milliseconds(fStallMs) ||
         now - fStart >= std::chrono::milliseconds(kWaitCeilingMs);
}

bool TChildProcess::Moved() {
  if (Poll()) return false;
  bool moved = fOutput.size() != fOutputSeen;
  fOutputSeen = fOutput.size();
  // /proc/<pid>/stat: "pid (name) state ... utime stime" (fields 3, 14 and 15); the name may
  // hold blanks and parentheses, so the fields are counted from its last ')'.
  std::ifstream stat("/proc/" + std::to_string(fPid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');
  if (close == std::string::npos) return moved;
  std::istringstream fields(all.substr(close + 1));
  std::string state, field;
  fields >> state;
  unsigned long long utime = 0, stime = 0;
  // The state was field 3, so ten fields (4 to 13) are skipped to reach utime, field 14.
  for (int i = 4; i <= 13; ++i) fields >> field;
  fields >> utime >> stime;
  // Running or waiting for the processor, or for the disk, is no stall.
  if (state == "R" || state == "D") moved = true;
  if (utime + stime != fTicks) moved = true;
  fTicks = utime + stime;
  return moved;
}

bool TChildProcess::Wait(int AStallMs) {
  TStallClock clock(AStallMs);
  while (!Poll()) {
    if (Moved()) clock.Moved();
    if (clock.Stalled()) return false;
    pollfd p{fOut, POLLIN, 0};
    ::poll(&p, 1, 10);
  }
  return true;
}

bool WaitWhileMoving(const std::function<bool()>& ADone, TChildProcess* AWorker, int AStallMs,
                     const std::function<bool()>& AChanged) {
  TStallClock clock(AStallMs);
  for (;;) {
    if (ADone()) return true;
    // The worker may have brought the condition about just before ending, so it is asked once
    // more.
    if (AWorker && AWorker->Poll()) return ADone();
    const bool workerMoved = AWorker && AWorker->Moved();
    if (workerMoved || (AChanged && AChanged())) clock.Moved();
    if (clock.Stalled()) return false;
    ::usleep(50000);
  }
}

void TChildProcess::Stop() {
  // Poll comes first because it reaps a program that has already ended; after that its process id
  // may belong to another process and must not be signalled.
  if (fPid <= 0 || Poll()) return;
  ::kill(fPid, SIGTERM);
  if (!Wait(2000)) {
    ::kill(fPid, SIGKILL);
    Wait(2000);
  }
}

int RunProgram(const std::vector<std::string>& AArgs, int AStallMs, std::string* AOutput, const std::string& AInput) {
  TChildProcess child(AArgs, AInput);
  // On giving up, AOutput stays untouched and the destructor of child stops the program.
  if (child.Failed() || !child.Wait(AStallMs)) return -1;
  if (AOutput) *AOutput = child.Output();
  return child.ExitCode();
}

bool HaveProgram(const std::string& AName) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    const size_t end = all.find(':', start);
    const std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/" + AName).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

std::string WithoutLeakCheckReport(const std::string& AOutput) {
  const std::string rule(53, '-');
  const std::string head = rule + "\nSuppressions used:\n";
  std::string text = AOutput;
  // The search resumes at the same position, since erasing moves the following text there. A block
  // without its closing rule is left in place.
  for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at)) {
    const size_t end = text.find(rule + "\n", at + head.size());
    if (end == std::string::npos) break;
    size_t after = end + rule.size() + 1;
    if (after < text.size() && text[after] == '\n') ++after;
    text.erase(at, after - at);
  }
  return text;
}

std::string LastOutputLine(const std::string& AOutput) {
  const std::string text = WithoutLeakCheckReport(AOutput);
  if (text.empty() || text.back() != '\n') return std::string();
  const size_t end = text.size() - 1;
  // For "a\nb\n", end is 3, the earlier break is at 1 and the result is "b". With a lone "\n", end
  // is 0 and end - 1 would wrap around.
  const size_t newline = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
  const size_t start = newline == std::string::npos ? 0 : newline + 1;
  return text.substr(start, end - start);
}

}  // namespace nx_test

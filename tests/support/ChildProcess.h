// A program started by a test (xdotool, xclip, Xvfb, the host program): its arguments are
// passed as they are (no shell), its standard input gets a text and its standard output
// is kept. Waiting is always bounded, by a stall rather than by the length of the work: a
// program that keeps running (it uses the processor, waits for it, or writes) is waited for,
// one that sits still for the bound is given up on; a program still running when the object
// goes is stopped (by its own process id, nothing else).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace nx_test {

class TChildProcess {
 public:
  // Starts AArgs[0] (looked up on the PATH) with AInput on its standard input; AEnv are
  // "NAME=VALUE" entries put over the environment; with AWithErrors its standard error is
  // kept in Output too. Failed() tells whether it started.
  explicit TChildProcess(const std::vector<std::string>& AArgs, const std::string& AInput = std::string(),
                         const std::vector<std::string>& AEnv = {}, bool AWithErrors = false);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Failed() const { return fPid <= 0; }
  // True once the program has ended (reads what it wrote meanwhile).
  bool Poll();
  // Waits for the end; false when the program still runs after sitting still (neither running
  // nor waiting for the processor nor writing) for AStallMs, or after kWaitCeilingMs in all.
  bool Wait(int AStallMs);
  // True when the program moved since the last call: it used the processor, is waiting for
  // it on a busy machine, or wrote output. False once it has ended.
  bool Moved();
  // The exit code once ended (-1 for a program ended by a signal or not started).
  int ExitCode() const { return fExitCode; }
  const std::string& Output() const { return fOutput; }
  pid_t Pid() const { return fPid; }
  // Stops the program (SIGTERM, then SIGKILL after a moment) and waits for it.
  void Stop();

 private:
  void Drain();
  pid_t fPid = -1;
  int fOut = -1;
  bool fEnded = false;
  int fExitCode = -1;
  std::string fOutput;
  unsigned long long fTicks = 0;
  size_t fOutputSeen = 0;
};

// The longest any wait of a test runs while the thing it waits for keeps moving without
// arriving (no test may hang); a slow machine makes a wait longer, not failed, up to it.
constexpr int kWaitCeilingMs = 600000;

// Tracks a wait bounded by a stall: Stalled() is true once AStallMs passed without Moved()
// being called with true, or once the ceiling passed.
class TStallClock {
 public:
  explicit TStallClock(int AStallMs);
  void Moved();
  bool Stalled() const;

 private:
  int fStallMs;
  std::chrono::steady_clock::time_point fStart, fLastMove;
};

// Waits until ADone holds while something moves: AWorker (the program that is to bring it
// about, when given) runs, waits for the processor or writes, or AChanged (when given) sees
// a change. False when it did not hold after nothing moved for AStallMs, or AWorker ended.
bool WaitWhileMoving(const std::function<bool()>& ADone, TChildProcess* AWorker, int AStallMs,
                     const std::function<bool()>& AChanged = nullptr);

// Runs the program to its end (given up when it sits still for AStallMs, see Wait); its exit
// code (-1 when it was given up or did not start), its output in AOutput when given.
int RunProgram(const std::vector<std::string>& AArgs, int AStallMs, std::string* AOutput = nullptr,
               const std::string& AInput = std::string());

// True when the program can be found on the PATH.
bool HaveProgram(const std::string& AName);

// The program's own output: AOutput without the list of suppressed leaks that the leak
// checker of the sanitizer build writes at a program's exit.
std::string WithoutLeakCheckReport(const std::string& AOutput);

// The last line of the program's own output (without its line break); empty when the output
// does not end with a whole line.
std::string LastOutputLine(const std::string& AOutput);

}  // namespace nx_test

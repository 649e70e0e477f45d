// A program started by a test (xdotool, xclip, Xvfb, the host program): its arguments are
// passed as they are (no shell), its standard input gets a text and its standard output
// is kept. Waiting is always bounded; a program still running when the object goes is
// stopped (by its own process id, nothing else).
#pragma once

#include <sys/types.h>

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
  // Waits up to ATimeoutMs for the end; false when it still runs.
  bool Wait(int ATimeoutMs);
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
};

// Runs the program to its end, at most ATimeoutMs; its exit code (-1 when it did not end in
// time or did not start), its output in AOutput when given.
int RunProgram(const std::vector<std::string>& AArgs, int ATimeoutMs, std::string* AOutput = nullptr,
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

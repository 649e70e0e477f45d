// Starting other programs. A command text is split into arguments with shell-like
// quoting and the program is started directly (posix_spawn), never through a shell,
// so blanks, ";", quotes, "$(...)" and the like inside an argument stay literal.
#pragma once

#include "platform/runtime/Types.h"

#include <functional>
#include <vector>

namespace nx_os {

constexpr Cardinal INFINITE_TIMEOUT = 0xFFFFFFFFu;

// Splits a command text into arguments as a POSIX shell splits words, without any
// expansion: blanks, tabs and line breaks separate arguments; '...' keeps everything
// literally; "..." keeps everything but a backslash before ", \, $, ` or a line break;
// outside quotes a backslash takes the next character literally. Quoted empty text
// gives an empty argument. Raises EArgumentException for a quote that is not closed.
std::vector<String> SplitCommandLine(StringView commandLine);

// A started program. hProcess is the process id while the caller holds the program,
// 0 when it is closed. The exit status is known once the program was waited for.
struct TProcessInformation {
  NativeUInt hProcess = 0;
  NativeUInt hThread = 0;  // no separate thread handle here; always 0
  Cardinal dwProcessId = 0;
  Cardinal dwThreadId = 0;
  bool Ended = false;      // the program has ended and was reaped
  bool TimedOut = false;   // it was stopped because it did not end in time
  Integer ExitCode = -1;   // its exit status; 128 + the signal number when a signal ended it
};

struct TSpawnOptions {
  // Its own process group, so that the program and its children can be stopped
  // together (needed for time-outs and for ending with this process).
  bool OwnProcessGroup = false;
  // Stops the program (and its group) when this process ends normally.
  bool EndWithThisProcess = false;
  // Standard output and error go to this descriptor, standard input reads an empty
  // input; -1 leaves the three standard handles as they are.
  int OutputFd = -1;
};

// Starts args[0] (looked up in PATH when it has no "/") with the arguments and this
// process's environment and current directory. Descriptors other than the standard
// ones are not passed on. Returns False with errno set when it could not be started.
bool SpawnProcess(const std::vector<String>& args, const TSpawnOptions& options, TProcessInformation& info);

enum class TWaitResult { wrEnded, wrTimeout, wrFailed };
// Waits for the program's end and records its status in info. With a time-out that
// passes, returns wrTimeout and leaves the program running.
TWaitResult WaitForProcess(TProcessInformation& info, Cardinal timeoutMs);
// Checks without waiting whether the program ended (and records its status).
bool ProcessEnded(TProcessInformation& info);
// Stops the program: SIGTERM to it (or to its group), a short grace, then SIGKILL;
// reaps it and records TimedOut when asked.
void StopProcess(TProcessInformation& info, bool timedOut);
// Waits with a time-out; a program that does not end in time is stopped. Returns
// True when it ended by itself.
bool WaitOrStop(TProcessInformation& info, Cardinal timeoutMs);
// The caller gives the program up (hProcess becomes 0; waiting on it then fails). One
// that still runs is reaped later, when it has ended.
void CloseProcess(TProcessInformation& info);

using TOutputSink = std::function<void(const Byte* data, size_t count)>;
enum class TCaptureResult { crEnded, crTimeout };
// Runs the program with standard output and error on a pipe whose bytes go to sink
// (read and dropped when sink is empty; the pipe is always drained, so a talkative
// program never blocks) and an empty standard input. Returns when the program has
// ended, or stops it when timeoutMs passes first. Raises EOSError when the pipe cannot
// be made; returns False (errno set) when the program cannot be started.
bool RunCapturing(const std::vector<String>& args, const TOutputSink& sink, Cardinal timeoutMs,
                  TProcessInformation& info, TCaptureResult& result);

}  // namespace nx_os

// Who and where the process runs, and what it uses: environment, user and computer
// names, the temporary folder, the operating system's version, the performance counter
// and memory and processor figures (read from /proc). The tick counter is
// platform/os/Ticks, the user's folders platform/files/SpecialFolders, module files
// platform/os/Module.
#pragma once

#include "platform/runtime/Types.h"

#include <vector>

#include <optional>

namespace nx_os {

// ---------------------------------------------------------------------------
// Environment

// The variable's value; empty (not set) when it is missing or empty.
String GetEnvVar(StringView name);
// Sets the variable (an empty value removes it). False for a name that cannot be one.
bool SetEnvVar(StringView name, StringView value);
// Replaces every %NAME% whose variable is set by its value; other text, and
// references to variables that are not set, stay as they are.
String ExpandEnvironmentStrings(StringView text);

// ---------------------------------------------------------------------------
// Names and folders

// The computer's host name (empty when the system refuses).
String HostName();
// The login name of the effective user (from the user database, else $USER/$LOGNAME).
String UserName();
// The folder for temporary files, with its trailing "/": $TMPDIR when set, else /tmp/.
String TempDir();
// The current directory; empty when it cannot be read.
String CurrentDir();
// The command line of the program registered for https addresses in the freedesktop
// MIME associations (mimeapps.list and its .desktop entry); empty when none.
String DefaultBrowserCommand();

// ---------------------------------------------------------------------------
// Operating system

struct TOSVersion {
  String Name;          // "Linux"
  Integer Major = 0;
  Integer Minor = 0;
  Integer Build = 0;    // the patch level of the kernel release
  String Release;       // the kernel release text
};
TOSVersion OSVersion();

// ---------------------------------------------------------------------------
// Time

// A monotonic counter in nanoseconds; its frequency is 1e9.
Int64 PerformanceCounter();
constexpr Int64 PerformanceFrequency = 1000000000;

// ---------------------------------------------------------------------------
// Memory and processor figures

struct TProcessFigures {
  UInt64 ResidentBytes = 0;      // working set
  UInt64 ResidentPeakBytes = 0;  // peak working set
  UInt64 PrivateBytes = 0;       // committed private memory (data and stack)
  Int64 ThreadCount = 0;
  UInt64 UserTime100ns = 0;      // processor time in user mode, 100-ns units
  UInt64 KernelTime100ns = 0;    // processor time in kernel mode, 100-ns units
};
// Figures of a process; none when it does not exist (or cannot be read).
std::optional<TProcessFigures> ProcessFigures(Int64 pid);
// The file of a process's program (its main module); empty when the process does not exist
// or may not be read.
String ProcessFileName(Int64 pid);
// Number of processors the process may run on.
Integer ProcessorCount();
// The number of handles the process holds open (its file descriptors, /proc/self/fd);
// -1 when it cannot be read. It stands in for the count of a process's GUI objects,
// which this platform does not have.
Integer OpenHandleCount();

struct TCpuTimes {
  UInt64 Busy = 0;
  UInt64 Total = 0;
};
// The machine's processor times since start, summed over every processor (/proc/stat).
TCpuTimes MachineCpuTimes();

// The process's command line as the system split it (/proc/self/cmdline): item 0 is
// the program, the parameters follow. Empty when it cannot be read.
std::vector<String> CommandLineItems();

// ---------------------------------------------------------------------------
// Errors and debug output

// The system's text for an error number. A negative code is a COM result code
// (HRESULT): the text of a known one, else empty.
String ErrorText(Integer errorCode);
// Writes a line to the debug output (standard error of the process).
void DebugOutput(StringView text);

}  // namespace nx_os

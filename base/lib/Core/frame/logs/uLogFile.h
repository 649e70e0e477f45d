// The one log file of the process: where it lies and how it is named (the [Logs]
// settings of "ULVEX.CFG"), appending entries to it (a folder that failed is tried again
// after a pause), its rotation, and the process identity its name and the line heads
// use. The log classes (uLogs) send their finished entries here.
#pragma once

#include "platform/files/IniFiles.h"
#include "platform/os/SyncObjs.h"
#include "platform/runtime/SysUtils.h"

#include <functional>

// What the log file name and the line heads take from the process; tests may put
// their own functions in place (an empty function restores the system's).
struct TNxLogProcessInfo {
  std::function<Cardinal()> ThreadId;
  std::function<Cardinal()> ProcessId;
  std::function<String()> MachineName;
  std::function<String()> ProgramName;  // the executable's name without extension
};
void SetLogProcessInfo(const TNxLogProcessInfo& AInfo);
Cardinal LogThreadId();
Cardinal LogProcessId();
String LogMachineName();
String LogProgramName();

// A snapshot of the file state (for diagnostics and tests).
struct TNxLogsFileState {
  String LogsPath;
  String LogFileName;
  bool LogFileCheckPending = true;
  bool LogsDirectoryAccessible = true;
  TDateTime LoggingStartTime = 0;
  Integer RefreshConfigurationInterval = 60;
  Int64 MaxLogSize = 1073741824;
  Integer MaxLogFileParts = 5;
  Integer TextIndent = -1;
  String FileNameFormat;
  String FileNameStamp;
};
TNxLogsFileState LogsFileState();
// The column the entry texts are indented to; -1 for none.
Integer LogTextIndent();

// The folder of this module's file with a trailing delimiter; NX_PACKAGE_DIR when set
// (tests point it at a folder of their own). "ULVEX.CFG" of the logs is looked for here.
String NxModuleFolder();
// The default logs folder: $XDG_STATE_HOME (else ~/.local/state) + "Wexo Software/Logs/";
// empty when the user has no home folder.
String DefaultLogsDirectory();
// Takes the file settings of [Logs] and "<machine>:Logs" (folder, name, size, parts,
// indent, refresh interval) from the configuration.
void ReadLogFileSettings(const TMemIniFile& AIni);
// Renames P to P.1 after moving the numbered parts up; never replaces an existing file.
void RotateLogFile(const String& APath);

// The lock held while an entry goes to the file; re-entrant, so an entry and its data
// can be kept together. Nil outside the unit's lifetime.
TCriticalSection* LogFileLock();
// Appends the text to the log file (nothing when no folder is configured). A file that
// cannot be written is tried once more; when that fails too, the folder counts as
// inaccessible and is tried again only after a pause of the tick counter (or after the
// next configuration read). Rotates the file once it has grown past its maximum size.
void WriteToProcessLogFile(const String& AText);

// Unit initialisation: the lock, the start time and the file name. Finalisation frees
// them.
void LogFileUnitInitialization();
void LogFileUnitFinalization();

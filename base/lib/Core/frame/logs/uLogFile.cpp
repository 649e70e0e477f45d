/*
 * Keeps the state of the process's log file behind one atomic pointer and one lock, and appends
 * finished entries to that file. LogFileUnitInitialization makes the state, ReadLogFileSettings
 * fills in folder, name and limits, and from then on WriteToProcessLogFile can write. Until a
 * folder is set, or after finalisation, texts are dropped quietly. A failed write is repeated once
 * and then pauses the output, and a file past its limit is rotated after the append.
 */
#include "base/lib/Core/frame/logs/uLogFile.h"

#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/runtime/iWexoSystem.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Files.h"
#include "platform/os/Module.h"
#include "platform/files/SpecialFolders.h"
#include "platform/os/Threads.h"
#include "platform/os/Ticks.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

const char16_t* const kDefaultFileNameFormat = u"%s %s %s %s %s.log";
const char16_t* const kDefaultFileNameStamp = u"yy-mm-dd hh-nn-ss-zzz";
// A file output that failed twice is tried again after this pause.
constexpr Cardinal kFileRetryPauseMs = 5000;

// --- process information (replaceable by tests)
// Globals here are constant-initialised: the module's load sequence may run before the
// dynamic initialisation of this file. Its unload sequence may run after the
// destruction of static objects: gInfo is empty then, and the file state is made and
// freed only by the unit's initialisation and finalisation.
std::mutex gInfoLock;
std::unique_ptr<TNxLogProcessInfo> gInfo;

// Cuts at the last dot only: "app.exe" gives "app", "my.app.exe" gives "my.app", and a name
// without a dot stays whole.
String ProgramNameOfProcess() {
  String file = ExtractFileName(ProgramFileName());
  size_t dot = file.rfind(u'.');
  return dot == String::npos ? file : file.substr(0, dot);
}

// Returns a copy, so the replacement functions are called after the lock is released. Without
// replacements all four functions are empty and the callers fall back to the system.
TNxLogProcessInfo Info() {
  std::lock_guard<std::mutex> g(gInfoLock);
  return gInfo ? *gInfo : TNxLogProcessInfo();
}

// --- the file state
struct TLogFileState : TNxLogsFileState {
  // Guards the fields of the state; WriteToLogFile and RotateLogFile rely on the caller holding
  // it.
  TCriticalSection Lock;
  Cardinal RetryAfterTick = 0;
};
std::atomic<TLogFileState*> gLogFileState{nullptr};

// Appends the text to the log file (the caller holds the lock).
void WriteToLogFile(TLogFileState& s, const String& AText) {
  if (s.LogsPath.empty() || s.LogFileName.empty()) return;  // not configured
  String path = s.LogsPath + s.LogFileName;
  bool createNew = false;
  // Whether the file exists is looked up only while the check is pending: at the start, after a
  // new folder or name, after a failed write and after a rotation. Other appends save the lookup.
  if (s.LogFileCheckPending) {
    createNew = !EntryExists(path);
    s.LogFileCheckPending = false;
  }
  Int64 sizeBefore = AppendToFile(path, StringToUtf8(AText), createNew);
  // Rotation follows the append, so the entry just written goes away with the old file. A size
  // equal to the limit does not rotate yet.
  if (sizeBefore > s.MaxLogSize) {
    // At least one attempt is made. A failed attempt waits 100 ms with the lock held, so 5 parts
    // mean up to half a second during which other writers wait. When all attempts fail, the next
    // entries go on into the same file.
    Integer attempts = s.MaxLogFileParts < 1 ? 1 : s.MaxLogFileParts;
    for (Integer i = 0; i < attempts; ++i) {
      try {
        RotateLogFile(path);
        s.LogFileCheckPending = true;
        break;
      } catch (...) {
        nx_os::SleepMs(100);
      }
    }
  }
}

// The stamp comes from the start time of the logging and not from the current time, so reading the
// configuration again gives the same name as long as the settings and the process identity stay
// the same.
String BuildLogFileName(TLogFileState& s) {
  String stamp = CFxDateTime::FormatDateTime(s.FileNameStamp, s.LoggingStartTime);
  return Exception::SafeFormat(s.FileNameFormat, {stamp, LogProgramName(), UIntToStr(LogProcessId()),
                                                  LogMachineName(), ZUDWexoSystem::SystemIdentification()});
}

}  // namespace

void SetLogProcessInfo(const TNxLogProcessInfo& AInfo) {
  auto info = std::make_unique<TNxLogProcessInfo>(AInfo);
  std::lock_guard<std::mutex> g(gInfoLock);
  gInfo = std::move(info);
}

// A replacement function wins when one is set, otherwise the system is asked; the three functions
// below follow the same pattern.
Cardinal LogThreadId() {
  auto i = Info();
  return i.ThreadId ? i.ThreadId() : nx_os::CurrentThreadId();
}
Cardinal LogProcessId() {
  auto i = Info();
  return i.ProcessId ? i.ProcessId() : nx_os::CurrentProcessId();
}
String LogMachineName() {
  auto i = Info();
  return i.MachineName ? i.MachineName() : ZUDSystem::GetMachineName();
}
String LogProgramName() {
  auto i = Info();
  return i.ProgramName ? i.ProgramName() : ProgramNameOfProcess();
}

// Copies only the base part of the state, without its lock and retry tick. Outside the unit's
// lifetime the caller gets the default values, among them an accessible folder.
TNxLogsFileState LogsFileState() {
  TLogFileState* s = gLogFileState.load();
  if (!s) return TNxLogsFileState();
  TScopedLock g(s->Lock);
  return *s;
}

Integer LogTextIndent() {
  TLogFileState* s = gLogFileState.load();
  return s ? s->TextIndent : -1;
}

String NxModuleFolder() { return PackageFolder(); }

String DefaultLogsDirectory() {
  String base = XdgBaseDir(xdgState);
  return base.empty() ? String() : base + u"/Wexo Software/Logs/";
}

// Starts from the defaults at each call, so a key removed from the configuration goes back to its
// default instead of keeping the former value. The values are read without the lock, which is held
// only while they are taken over.
void ReadLogFileSettings(const TMemIniFile& AIni) {
  TLogFileState* s = gLogFileState.load();
  if (!s) return;
  String defaultDir = DefaultLogsDirectory();
  Integer refresh = 60;
  String dir = defaultDir;
  String nameFormat = kDefaultFileNameFormat;
  String nameStamp = kDefaultFileNameStamp;
  Integer maxSize = 1073741824;
  Integer maxParts = 5;
  Integer indent = -1;
  // [Logs], then the machine's own section over it.
  for (const String& sec : {String(u"Logs"), LogMachineName() + u":Logs"}) {
    refresh = AIni.ReadInteger(sec, u"RefreshConfigurationInterval", refresh);
    dir = AIni.ReadString(sec, u"LogsDirectory", dir);
    nameFormat = AIni.ReadString(sec, u"FileNameFormat", nameFormat);
    nameStamp = AIni.ReadString(sec, u"FileNameStamp", nameStamp);
    maxSize = AIni.ReadInteger(sec, u"MaxLogSize", maxSize);
    maxParts = AIni.ReadInteger(sec, u"MaxLogFileParts", maxParts);
    indent = AIni.ReadInteger(sec, u"TextIndent", indent);
  }
  // Only the default folder is created here. A configured folder that is missing counts as
  // inaccessible through the last line of this function.
  if (!dir.empty() && dir == defaultDir) ForceDirectories(dir, 0700);  // our own per-user folder
  TScopedLock g(s->Lock);
  s->RefreshConfigurationInterval = refresh;
  s->MaxLogSize = maxSize;
  s->MaxLogFileParts = maxParts;
  s->TextIndent = indent;
  s->FileNameFormat = nameFormat;
  s->FileNameStamp = nameStamp;
  // The name is built from the format and stamp just stored in the state, so this has to follow
  // those assignments.
  String fileName = BuildLogFileName(*s);
  // No folder (no home folder for the default) leaves the file unconfigured.
  dir = dir.empty() ? String() : IncludeTrailingPathDelimiter(dir);
  if (dir != s->LogsPath || fileName != s->LogFileName) {
    s->LogsPath = dir;
    s->LogFileName = fileName;
    s->LogFileCheckPending = true;
  }
  // This also ends a running retry pause when the folder exists again.
  s->LogsDirectoryAccessible = DirectoryExists(s->LogsPath);
}

// Goes from the highest number down so that each target name is free before a part moves there.
// With 3 parts, P.3 is removed, P.2 becomes P.3, P.1 becomes P.2 and P becomes P.1. Missing parts
// are skipped.
void RotateLogFile(const String& APath) {
  TLogFileState* s = gLogFileState.load();
  Integer parts = s ? s->MaxLogFileParts : 5;
  for (Integer i = parts; i >= 1; --i) {
    String part = APath + u"." + IntToStr(i);
    if (!EntryExists(part)) continue;
    if (i == parts)
      RemoveFile(part);
    else
      MoveFileNoReplace(part, APath + u"." + IntToStr(i + 1));
  }
  MoveFileNoReplace(APath, APath + u".1");
}

TCriticalSection* LogFileLock() {
  TLogFileState* s = gLogFileState.load();
  return s ? &s->Lock : nullptr;
}

void WriteToProcessLogFile(const String& AText) {
  TLogFileState* s = gLogFileState.load();
  if (!s || AText.empty()) return;
  TScopedLock g(s->Lock);
  // The signed difference keeps working when the 32-bit tick counter wraps: with a retry tick of
  // 4294967290 and a current tick of 4 the difference is 10, so the pause is over.
  if (!s->LogsDirectoryAccessible && Integer(GetTickCount() - s->RetryAfterTick) >= 0 &&
      DirectoryExists(s->LogsPath)) {
    s->LogsDirectoryAccessible = true;
    s->LogFileCheckPending = true;
  }
  if (!s->LogsDirectoryAccessible) return;
  try {
    WriteToLogFile(*s, AText);
  } catch (...) {
    // The second try looks again whether the file exists, which covers a file removed since the
    // last write.
    s->LogFileCheckPending = true;
    try {
      WriteToLogFile(*s, AText);
    } catch (...) {
      s->LogsDirectoryAccessible = false;
      s->RetryAfterTick = GetTickCount() + kFileRetryPauseMs;
    }
  }
}

void LogFileUnitInitialization() {
  if (gLogFileState.load()) return;
  auto s = std::make_unique<TLogFileState>();
  s->LoggingStartTime = Now();
  s->LogFileName = BuildLogFileName(*s);
  s->LogFileCheckPending = true;
  // The state is published only when it is filled in, so other threads do not see a half-made one.
  gLogFileState.store(s.release());
}

// The other functions use the pointer they loaded without owning it, so writing has to be over
// before this runs.
void LogFileUnitFinalization() { delete gLogFileState.exchange(nullptr); }

/*
 * Turns log calls into finished entries and sends them to memory, the log file or the debugger. An
 * event goes from the fine level through MapLevel and Receiver, which picks the log itself or the
 * system log, to WriteEvent, which checks the level, builds the line and calls WriteToTargets.
 * Settings come from ULVEX.CFG when a log is made and again on each tick of the manager's timer.
 * LogsUnitInitialization has to run before a log is constructed, as the constructor asserts that
 * the shared state exists; LogsUnitFinalization takes everything down in reverse.
 */
#include "base/lib/Core/frame/logs/uLogs.h"

#include "base/lib/Core/frame/logs/uMonitorLog.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/system/iZUDSystem.h"
#include "nx/zud/runtime/uError.h"
#include "nx/zud/threads/uTimer.h"
#include "nx/zud/text/uVariantARC.h"
#include "platform/os/DebugOutput.h"
#include "platform/files/Files.h"
#include "platform/os/Module.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/os/SyncObjs.h"
#include "platform/os/SystemInfo.h"
#include "platform/text/Collation.h"

#include <map>
#include <typeinfo>
#include <vector>

namespace {

const char16_t* const kEnterMark = u"-->";
const char16_t* const kLeaveMark = u"<--";
const char16_t* const kLeaveFmt = u"<-- (%s)";
const char16_t* const kBrackets = u"()";
const char16_t* const kFmtError = u" (FmtError!)";
const char16_t* const kInternalError = u"WriteException Internal Error.";
const char16_t* const kDefaultStamp = u"dd.mm.yyyy hh:nn:ss.zzz";
const char16_t* const kDefaultLine = u"%s [%s] %s (%s)";
const char16_t* const kDefaultExcludedClasses =
    u"EAbort;NxHiddenError;EIdSocketError;EIdConnectTimeout;EIdNotASocket;EIdReadTimeout;"
    u"EDataProtection_CannotRead;EDataProtection_CannotWrite;ENxLinkBusinessObject";
const char16_t* const kDefaultExcludedCodes = u"1511, 1107";
const char16_t* const kCRLF = u"\r\n";

// --- process-wide state (the log file's own state is in uLogFile)
// Globals here are constant-initialised and have no destructors: the module's load
// sequence may run before the dynamic initialisation of this file, and its unload
// sequence after the destruction of static objects. The state is made and freed by the
// unit's initialisation and finalisation only.
struct TLogsState {
  // Holds plain pointers and owns nothing: a log adds itself in AfterConstruction and removes
  // itself in its destructor. Reading the configuration goes over this list, so it also reaches
  // logs that are not among the module's named ones.
  TIntfPtr<INxThreadList<TNxCustomLog*>> LogsList;
  // The module's named logs in creation order (freed last to first), and by name.
  std::vector<TOwnedPtr<TNxCustomLog>> ModuleLogs;
  // Points to logs owned by ModuleLogs, so it is of no use once they are freed and is cleared
  // right after them.
  std::map<String, TNxCustomLog*> ModuleLogsByName;
  TOwnedPtr<TNxLogsManager> Manager;
};
std::atomic<TLogsState*> gState{nullptr};

// Points to a log owned by ModuleLogs; finalisation sets it to null before that log is freed.
std::atomic<TNxCustomLog*> gSysLog{nullptr};

// Set while this thread writes an entry: a write started from inside (an error
// handler, a target) is dropped instead of re-entering the logger.
thread_local bool tInWrite = false;

// Only the outermost scope of a thread sets and clears the flag. An inner scope reports Entered as
// false and leaves the flag alone on its way out, so the outer write stays protected until it
// ends.
class TWriteScope {
 public:
  TWriteScope() : fEntered(!tInWrite) {
    if (fEntered) tInWrite = true;
  }
  ~TWriteScope() {
    if (fEntered) tInWrite = false;
  }
  bool Entered() const { return fEntered; }

 private:
  bool fEntered;
};

// Puts two spaces after each CR LF and ends the text with one more CR LF, so continuation lines
// stand apart from line heads. "a", CR LF, "b" becomes "a", CR LF, "  b", CR LF. A CR or LF on its
// own is copied unchanged.
String IndentText(const String& S, bool ALeadingIndent) {
  String r;
  if (ALeadingIndent) r = u"  ";
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n') {
      r += u"\r\n  ";
      ++i;
    } else {
      r += S[i];
    }
  }
  r += kCRLF;
  return r;
}

// A format that does not fit its parameters must not cost the message or throw into the code that
// logs, so the raw text is returned with the mark " (FmtError!)" behind it.
String FormatOrMark(const String& AText, TVarRecs AParams) {
  try {
    return Format(AText, AParams);
  } catch (...) {
    return AText + kFmtError;
  }
}

// An object that is not an Exception has no message of its own: the runtime's text
// about it stands in.
String MessageOf(const TObject* E) {
  return dynamic_cast<const Exception*>(E) ? ExceptionMessageOf(E) : ZUDSystem::ExceptionErrorMessage(E, nullptr);
}

String ClassNameOfObject(const TObject* E) { return E ? E->ClassName() : String(); }

// A value of blanks only leaves the targets as they were, which lets a section without the key
// inherit them. Any other value replaces the whole set: "file;memory" gives exactly these two, and
// a value with no known name gives an empty set, so nothing is written.
void ParseTargets(const String& AValue, TNxLogTargets& ATargets) {
  bool blank = true;
  for (char16_t c : AValue)
    if (c > 32) blank = false;
  if (blank) return;
  TNxLogTargets r = 0;
  size_t pos = 0;
  while (pos <= AValue.size()) {
    size_t end = AValue.find_first_of(u",;", pos);
    if (end == String::npos) end = AValue.size();
    String piece = AValue.substr(pos, end - pos);
    if (SameText(piece, u"file")) r |= LogTargetBit(ltFile);
    else if (SameText(piece, u"memory")) r |= LogTargetBit(ltMemory);
    else if (SameText(piece, u"debugstring")) r |= LogTargetBit(ltDebugString);
    pos = end + 1;
  }
  ATargets = r;
}

// Cuts at any one of the separator characters, trims the pieces and drops empty ones: "1511, 1107"
// split at a comma gives "1511" and "1107". Callers can compare the items directly.
std::vector<String> SplitItems(const String& AText, const char16_t* ASeparators) {
  std::vector<String> r;
  size_t pos = 0;
  while (pos <= AText.size()) {
    size_t end = AText.find_first_of(ASeparators, pos);
    if (end == String::npos) end = AText.size();
    String item = Trim(AText.substr(pos, end - pos));
    if (!item.empty()) r.push_back(item);
    pos = end + 1;
  }
  return r;
}

void ReadAllLogConfigurations(const TMemIniFile& AIni) {
  TLogsState* s = gState.load();
  if (!s) return;
  auto list = s->LogsList->LockList();
  try {
    // The loop runs over a copy of the list while the list stays locked. The lock is given back on
    // both ways out; a throwing ReadConfiguration would otherwise leave it held.
    for (TNxCustomLog* log : list->ToArray())
      if (log->CanReadConfiguration()) log->ReadConfiguration(AIni);
  } catch (...) {
    s->LogsList->UnlockList();
    throw;
  }
  s->LogsList->UnlockList();
}

}  // namespace

// ---------------------------------------------------------------------------

void ReadLogsConfiguration(const String& AName) {
  // The name does not narrow the reading: each call reads the file anew and passes it to all
  // listed logs that may read it. It only decides at the end whether the refresh interval is
  // updated.
  String file = NxModuleFolder() + u"ULVEX.CFG";
  if (FileExists(file)) {
    TMemIniFile ini(file);
    // A file without both sections is not taken as the configuration, and all logs keep the
    // settings they have.
    if (ini.SectionExists(u"Client") && ini.SectionExists(u"Server")) {
      ReadLogFileSettings(ini);
      ReadAllLogConfigurations(ini);
    }
  }
  // An empty name marks the periodic refresh. Logs under construction pass their own name and
  // leave the timer alone.
  if (AName.empty()) TNxLogsManager::UpdateRefreshInterval();
}

// ---------------------------------------------------------------------------
// TNxCustomLog

TNxCustomLog::TNxCustomLog(const String& AName, bool ACanReadConfiguration)
    : fStampFormat(kDefaultStamp), fLineFormat(kDefaultLine), fName(AName), fCanReadConfiguration(ACanReadConfiguration) {
  NX_ASSERT(!AName.empty(), u"Log name cannot be empty");
  // The name becomes part of section names such as "Log.Name" and "Machine:Name", where '.' and
  // ':' are the separators.
  NX_ASSERT(AName.find(u'.') == String::npos, u"Log name cannot contain '.'");
  NX_ASSERT(AName.find(u':') == String::npos, u"Log name cannot contain ':'");
  NX_ASSERT(gState.load() != nullptr, u"LogsList does not exist");
  // A log starts disabled and stays so until a configuration, or InitInternalLog, enables it.
  SetEnabled(false);
}

// Registration and the first reading are not done in the constructor, because a virtual
// ReadConfiguration called there would not reach the derived class. The log is added first, since
// the reading goes over the list and would otherwise miss it.
void TNxCustomLog::AfterConstruction() {
  TNxMonitorLog::AfterConstruction();
  if (TLogsState* s = gState.load()) {
    s->LogsList->Add(this);
    fInLogsList = true;
  }
  ReadLogsConfiguration(fName);
}

TNxCustomLog::~TNxCustomLog() {
  // Needs the shared state to be still in place, which is why finalisation frees the logs before
  // it clears the state pointer.
  if (TLogsState* s = gState.load(); s && fInLogsList) s->LogsList->Remove(this);
}

// A log is active only when it is enabled itself and all logs above it are active, so switching
// off a group silences its members.
bool TNxCustomLog::GetActive() {
  if (fSupperiorLog && !fSupperiorLog->GetActive()) return false;
  return GetEnabled();
}

// An active superior log dictates the level, and the log's own level is then ignored. With an
// inactive superior the log's own level counts again.
TNxLogLevel TNxCustomLog::GetLevel() {
  if (fSupperiorLog && fSupperiorLog->GetActive()) return fSupperiorLog->GetLevel();
  return TNxMonitorLog::GetLevel();
}

String TNxCustomLog::StampFormat() {
  // Returns a copy made under the lock, because the refresh may replace the string on another
  // thread while an entry is being formatted.
  std::lock_guard<std::mutex> g(fSettingsLock);
  return fStampFormat;
}

String TNxCustomLog::LineFormat() {
  std::lock_guard<std::mutex> g(fSettingsLock);
  return fLineFormat;
}

void TNxCustomLog::InitInternalLog() {
  SetEnabled(true);
  SetLevel(logDebug);
}

TNxCustomLog* TNxCustomLog::GetSysLog() { return gSysLog.load(); }

String TNxCustomLog::FormatLine(TDateTime ADateTime, TNxLogLevel ALevel, const String& AText) {
  String stamp = CFxDateTime::FormatDateTime(StampFormat(), ADateTime);
  // The arguments are the stamp, the level as a number, the thread, the log name and the working
  // set. The default format has four places, so the working set shows only when a configured
  // LineFormat has a place for it. A format that fails throws from here and is dealt with in
  // WriteEvent.
  String head = Format(LineFormat(), {stamp, IntToStr(uint8_t(ALevel)), ZUDSystem::ThreadIDToHex(LogThreadId(), 4),
                                      fName, ZUDSystem::WorkingSetSizeHuman()});
  Integer indent = LogTextIndent();
  if (indent < 0) return head + u" " + AText;
  // Dots fill the gap between head and text. With an indent of 10 and a head of 6 characters there
  // are 10 - 6 - 1 = 3 dots; a head that is too long gets none, and the text follows after two
  // spaces.
  Integer dots = indent - Integer(head.size()) - 1;
  return head + u" " + (dots > 0 ? String(size_t(dots), u'.') : String()) + u" " + AText;
}

String TNxCustomLog::BuildEntry(TNxLogLevel ALevel, const String& AText) {
  String entry = FormatLine(Now(), ALevel, AText);
  // IndentText gets no leading indent here because the first line begins with the line head. It
  // also adds the closing CR LF.
  if (CanFormatText()) entry = IndentText(entry, false);
  return entry;
}

void TNxCustomLog::SendEntry(const String& AEntry) { WriteToTargets(AEntry); }

// Smaller numbers are more severe: at level logWarning (3) the levels 0 to 3 are written and 4 to
// 6 are dropped. This checks the level only; whether the log is active is for callers such as
// Receiver to check.
void TNxCustomLog::WriteEvent(TNxLogLevel ALevel, const String& AText) {
  if (uint8_t(GetLevel()) < uint8_t(ALevel)) return;
  TWriteScope scope;
  if (!scope.Entered()) return;
  try {
    SendEntry(BuildEntry(ALevel, AText));
  } catch (const Exception& e) {
    // The scope is still open here, so a log call made while the error is handled is dropped
    // instead of failing again in a circle. Failures of these two kinds do not reach the code that
    // logs.
    OnWriteError(e);
  } catch (const std::exception& e) {
    OnWriteError(Exception(Utf8ToString(e.what())));
  }
}

void TNxCustomLog::WriteEventFmt(TNxLogLevel ALevel, const String& AText, TVarRecs AParams) {
  // The level is tested before formatting to save the work for entries that would be dropped.
  // WriteEvent tests it again, as it is also called directly.
  if (uint8_t(GetLevel()) < uint8_t(ALevel)) return;
  WriteEvent(ALevel, FormatOrMark(AText, AParams));
}

void TNxCustomLog::WriteEventAndData(TNxLogLevel ALevel, const String& AText, const char16_t* AData, Integer ADataSize) {
  if (uint8_t(GetLevel()) < uint8_t(ALevel)) return;
  TWriteScope scope;
  if (!scope.Entered()) return;
  try {
    TCriticalSection* lock = LogFileLock();
    NX_ASSERT(lock != nullptr, u"LogsLock does not exist");
    // The file lock is held over both SendEntry calls so that no other thread's entry gets between
    // the line and its data. WriteToProcessLogFile takes the same lock again, which works because
    // it is re-entrant.
    TScopedLock g(*lock);
    SendEntry(BuildEntry(ALevel, AText));
    // Null data or a size of zero or less writes the line alone.
    if (ADataSize > 0 && AData) {
      String data(AData, size_t(ADataSize));
      // The data gets a closing CR LF only when it does not have one already, so the next entry
      // starts on a new line without a blank one in between.
      if (data.size() < 2 || data.compare(data.size() - 2, 2, kCRLF) != 0) data += kCRLF;
      SendEntry(data);
    }
  } catch (const Exception& e) {
    OnWriteError(e);
  } catch (const std::exception& e) {
    OnWriteError(Exception(Utf8ToString(e.what())));
  }
}

void TNxCustomLog::WriteEventAndData(TNxLogLevel ALevel, const String& AText, const String& AData) {
  if (uint8_t(GetLevel()) < uint8_t(ALevel)) return;
  // With text formatting on, the data is indented by two spaces from its first line, since it has
  // no line head of its own. The size passed on counts characters and not bytes.
  String data = CanFormatText() ? IndentText(AData, true) : AData;
  WriteEventAndData(ALevel, AText, data.data(), Integer(data.size()));
}

void TNxCustomLog::WriteEventAndDataFmt(TNxLogLevel ALevel, const String& AText, TVarRecs AParams,
                                        const char16_t* AData, Integer ADataSize) {
  if (uint8_t(GetLevel()) < uint8_t(ALevel)) return;
  WriteEventAndData(ALevel, FormatOrMark(AText, AParams), AData, ADataSize);
}

void TNxCustomLog::WriteEventAndDataFmt(TNxLogLevel ALevel, const String& AText, TVarRecs AParams,
                                        const String& AData) {
  if (uint8_t(GetLevel()) < uint8_t(ALevel)) return;
  WriteEventAndData(ALevel, FormatOrMark(AText, AParams), AData);
}

void TNxCustomLog::WriteException(const String& AText, const TObject* E, TNxLogLevel ALevel) {
  String text;
  try {
    // The formatting is guarded because the class name and message come from the exception object.
    // When that fails, a fixed text is written, so the log still shows that an exception occurred.
    text = Format(u"Error in %s (%s):\r\n%s", {AText, ClassNameOfObject(E), MessageOf(E)});
  } catch (...) {
    text = kInternalError;
  }
  WriteEvent(ALevel, text);
}

void TNxCustomLog::WriteExceptionFmt(const String& AText, TVarRecs AParams, const TObject* E, TNxLogLevel ALevel) {
  WriteException(FormatOrMark(AText, AParams), E, ALevel);
}

void TNxCustomLog::WriteWndMessage(const String& AText, const TNxWndMessage& M, TNxLogLevel ALevel) {
  String text;
  try {
    text = Format(u"%s M-$%x(%d) LP-%d WP-%d Res-%d",
                  {AText, M.Msg, M.Msg, Int64(M.LParam), Int64(M.WParam), Int64(M.Result)});
  } catch (...) {
    text = kInternalError;
  }
  WriteEvent(ALevel, text);
}

void TNxCustomLog::WriteWndMessageFmt(const String& AText, TVarRecs AParams, const TNxWndMessage& M,
                                      TNxLogLevel ALevel) {
  WriteWndMessage(FormatOrMark(AText, AParams), M, ALevel);
}

void TNxCustomLog::EnterSection(const String& AText, TNxLogLevel ALevel) {
  // The text goes in as an argument of "%s" and not as the format, so a percent sign in it is
  // written as it stands.
  WriteEventFmt(ALevel, u"%s", {AText});
  WriteEvent(ALevel, kEnterMark);
}

void TNxCustomLog::EnterSection(const String& AText, TVarRecs AParams, TNxLogLevel ALevel) {
  EnterSection(FormatOrMark(AText, AParams), ALevel);
}

void TNxCustomLog::LeaveSection(const String& AText, TNxLogLevel ALevel) {
  if (!AText.empty())
    WriteEventFmt(ALevel, u"%s (%s)", {String(kLeaveMark), AText});
  else
    WriteEvent(ALevel, kLeaveMark);
}

void TNxCustomLog::LeaveSection(const String& AText, TVarRecs AParams, TNxLogLevel ALevel) {
  LeaveSection(FormatOrMark(AText, AParams), ALevel);
}

void TNxCustomLog::WriteToTargets(const String& AText) {
  // The set is taken once, so a refresh on another thread cannot change it halfway through an
  // entry. The targets do not exclude each other; an entry goes to each one whose bit is set.
  TNxLogTargets targets = Targets();
  if (targets & LogTargetBit(ltMemory))
    if (TNxMonitorList* list = MonitorList()) list->Get()->LogIt(AText);
  if (targets & LogTargetBit(ltFile)) WriteToProcessLogFile(AText);
  if (targets & LogTargetBit(ltDebugString)) OutputDebugString(AText);
}

// The order is the priority, later sections override earlier ones. For the log "Proxy" on the
// machine "PC1" they are "Log.Proxy", "PC1:Logs", "PC1:Proxy" and "PC1:Log.Proxy". The general
// section "Logs" is not among them; the callers that need it read it beforehand.
std::vector<String> TNxCustomLog::LogSections() const {
  String machine = LogMachineName();
  return {u"Log." + fName, machine + u":Logs", machine + u":" + fName, machine + u":Log." + fName};
}

// Reads "Logs" first and then goes through LogSections, giving each value as the default of the
// next read, so the most specific section that has a key wins. Derived logs call this first and
// add their own keys in the same way.
void TNxCustomLog::ReadConfiguration(const TMemIniFile& AIni) {
  // A log with a superior is enabled unless configured otherwise, so switching on the group is
  // enough. A log without one stays off until a section enables it.
  bool enabled = AIni.ReadBool(u"Logs", u"Enabled", fSupperiorLog != nullptr);
  Integer level = AIni.ReadInteger(u"Logs", u"Level", Integer(GetDefaultLevel()));
  String stamp = AIni.ReadString(u"Logs", u"StampFormat", kDefaultStamp);
  String line = AIni.ReadString(u"Logs", u"LineFormat", kDefaultLine);
  String allowed = AIni.ReadString(u"Logs", u"AllowedApps", u"*");
  bool canFormat = AIni.ReadBool(u"Logs", u"CanFormatText", true);
  TNxLogTargets targets = GetDefaultTargets();
  ParseTargets(AIni.ReadString(u"Logs", u"Target", String()), targets);
  Integer memMax = AIni.ReadInteger(u"Logs", u"MemoryMaxLogCount", GetDefaultMemoryMaxLogCount());
  for (const String& sec : LogSections()) {
    enabled = AIni.ReadBool(sec, u"Enabled", enabled);
    level = AIni.ReadInteger(sec, u"Level", level);
    stamp = AIni.ReadString(sec, u"StampFormat", stamp);
    line = AIni.ReadString(sec, u"LineFormat", line);
    allowed = AIni.ReadString(sec, u"AllowedApps", allowed);
    canFormat = AIni.ReadBool(sec, u"CanFormatText", canFormat);
    ParseTargets(AIni.ReadString(sec, u"Target", String()), targets);
    memMax = AIni.ReadInteger(sec, u"MemoryMaxLogCount", memMax);
  }
  {
    std::lock_guard<std::mutex> g(fSettingsLock);
    fStampFormat = stamp;
    fLineFormat = line;
  }
  SetCanFormatText(canFormat);
  SetTargets(targets);
  fMemoryMaxLogCount.store(memMax);
  // Levels above 6 are cut to logDebug, so a configured 9 acts as 6.
  if (level > 6) level = 6;
  StoreRawLevel(uint8_t(level & 0xFF));
  // An enabled log is switched off again unless the program's name is in the list, compared
  // without regard to case. The value "*" skips the test, and an empty list therefore admits no
  // program.
  if (enabled && allowed != u"*") {
    enabled = false;
    String program = LogProgramName();
    for (const String& app : SplitItems(allowed, u";"))
      if (SameText(app, program)) enabled = true;
  }
  SetEnabled(enabled);
  // The limit is passed on to the list that also takes the memory entries in WriteToTargets.
  if (TNxMonitorList* list = MonitorList()) list->SetMaxLogCount(memMax);
}

// --- fine-level events

namespace {

// The log itself takes the event whenever it is active, even if its level then drops it. Only for
// an inactive log do errors and worse, levels 0 to 2, go to the system log, provided that one is
// active. Null means the event is not written.
TNxCustomLog* Receiver(TNxCustomLog* ALog, TNxCustomLog* AFallback, TNxLogLevel L) {
  if (ALog->GetActive()) return ALog;
  if (AFallback && AFallback->GetActive() && uint8_t(L) <= uint8_t(logError)) return AFallback;
  return nullptr;
}

// Entering "Load" gives an empty entry, "Load()" and "-->"; leaving it gives "<-- (Load)" and an
// empty entry. Each is a separate entry with its own line head, and all share the mapped level.
void WritePlain(TNxCustomLog* R, TNxFineLogLevel AFine, TNxLogLevel L, const String& AText) {
  switch (AFine) {
    case llEnter: {
      R->WriteEvent(L, String());
      // Brackets are added only when the text does not end with them, so "Load" and "Load()" look
      // the same in the log.
      bool hasBrackets = AText.size() >= 2 && AText.compare(AText.size() - 2, 2, kBrackets) == 0;
      R->WriteEvent(L, hasBrackets ? AText : AText + kBrackets);
      R->WriteEvent(L, kEnterMark);
      break;
    }
    case llLeave:
      if (!AText.empty())
        R->WriteEventFmt(L, kLeaveFmt, {AText});
      else
        R->WriteEvent(L, kLeaveMark);
      R->WriteEvent(L, String());
      break;
    default:
      R->WriteEvent(L, AText);
  }
}

void WriteFormatted(TNxCustomLog* R, TNxFineLogLevel AFine, TNxLogLevel L, const String& AText, TVarRecs AParams) {
  switch (AFine) {
    case llEnter:
      R->WriteEvent(L, String());
      R->WriteEventFmt(L, AText, AParams);
      R->WriteEvent(L, kEnterMark);
      break;
    case llLeave:
      // The formatted form of leaving writes the bare mark; the text and its parameters are not
      // used here.
      R->WriteEvent(L, kLeaveMark);
      R->WriteEvent(L, String());
      break;
    default:
      R->WriteEventFmt(L, AText, AParams);
  }
}

}  // namespace

void TNxCustomLog::FineEvent(TNxFineLogLevel ALevel, const String& AText) {
  TNxLogLevel L = CFxLog::MapLevel(ALevel);
  // The level is mapped before the receiver is chosen, because the fallback to the system log
  // depends on the mapped level.
  if (TNxCustomLog* R = Receiver(this, GetSysLog(), L)) WritePlain(R, ALevel, L, AText);
}

void TNxCustomLog::FineEventFmt(TNxFineLogLevel ALevel, const String& AText, TVarRecs AParams) {
  TNxLogLevel L = CFxLog::MapLevel(ALevel);
  if (TNxCustomLog* R = Receiver(this, GetSysLog(), L)) WriteFormatted(R, ALevel, L, AText, AParams);
}

void TNxCustomLog::SystemEvent(const String& AText) { FineEvent(llSystem, AText); }
void TNxCustomLog::SystemEvent(const String& AText, TVarRecs AParams) { FineEventFmt(llSystem, AText, AParams); }
void TNxCustomLog::CriticalEvent(const String& AText) { FineEvent(llCritical, AText); }
void TNxCustomLog::CriticalEvent(const String& AText, TVarRecs AParams) { FineEventFmt(llCritical, AText, AParams); }
void TNxCustomLog::ExceptionEvent(const String& AText) { FineEvent(llException, AText); }
void TNxCustomLog::ExceptionEvent(const String& AText, TVarRecs AParams) { FineEventFmt(llException, AText, AParams); }
void TNxCustomLog::WarningEvent(const String& AText) { FineEvent(llWarning, AText); }
void TNxCustomLog::WarningEvent(const String& AText, TVarRecs AParams) { FineEventFmt(llWarning, AText, AParams); }
void TNxCustomLog::EnterSectionEvent(const String& AText) { FineEvent(llEnter, AText); }
void TNxCustomLog::EnterSectionEvent(const String& AText, TVarRecs AParams) { FineEventFmt(llEnter, AText, AParams); }
void TNxCustomLog::LeaveSectionEvent(const String& AText) { FineEvent(llLeave, AText); }
void TNxCustomLog::LeaveSectionEvent(const String& AText, TVarRecs AParams) { FineEventFmt(llLeave, AText, AParams); }
void TNxCustomLog::SeriousTextEvent(const String& AText) { FineEvent(llSeriousText, AText); }
void TNxCustomLog::SeriousTextEvent(const String& AText, TVarRecs AParams) {
  FineEventFmt(llSeriousText, AText, AParams);
}
void TNxCustomLog::TextEvent(const String& AText) { FineEvent(llText, AText); }
void TNxCustomLog::TextEvent(const String& AText, TVarRecs AParams) { FineEventFmt(llText, AText, AParams); }
void TNxCustomLog::DebugEvent(const String& AText) { FineEvent(llDebug, AText); }
void TNxCustomLog::DebugEvent(const String& AText, TVarRecs AParams) { FineEventFmt(llDebug, AText, AParams); }

// --- CFxLog

TNxLogLevel CFxLog::MapLevel(TNxFineLogLevel ALevel) {
  // Indexed by the fine level, so its order has to follow TNxFineLogLevel. Entering, leaving and
  // serious texts share logNotice, which means that the level logNotice shows sections but no
  // plain texts.
  static constexpr TNxLogLevel kMap[9] = {logSystem, logCritical, logError,  logWarning, logNotice,
                                          logNotice, logNotice,   logInfo,   logDebug};
  // A value outside the table counts as logDebug, the least severe level, instead of reading past
  // its end.
  return uint8_t(ALevel) < 9 ? kMap[ALevel] : logDebug;
}

void CFxLog::Log(TNxCustomLog* ALog, TNxFineLogLevel ALevel, const String& AText) {
  if (!ALog) return;
  TNxLogLevel L = MapLevel(ALevel);
  // A null log has already returned, so the fallback to the system log serves only logs that exist
  // but are inactive.
  if (TNxCustomLog* R = Receiver(ALog, SysLog(), L)) WritePlain(R, ALevel, L, AText);
}

// The function that makes the text is called only when the entry will pass the level test, so
// callers can put costly work into it. There is no fallback here: with an inactive log, errors do
// not go to the system log either.
void CFxLog::Log(TNxCustomLog* ALog, TNxFineLogLevel ALevel, const std::function<String()>& AGetText) {
  if (!ALog || !ALog->GetActive()) return;
  TNxLogLevel L = MapLevel(ALevel);
  if (uint8_t(ALog->GetLevel()) < uint8_t(L)) return;
  WritePlain(ALog, ALevel, L, AGetText());
}

void CFxLog::Log(TNxCustomLog* ALog, TNxFineLogLevel ALevel, const String& AText, TVarRecs AParams) {
  // Differs from LogFmt in two ways: a null log is accepted, and an inactive log writes nothing,
  // whereas LogFmt would send errors on to the system log.
  if (ALog && ALog->GetActive()) LogFmt(ALog, ALevel, AText, AParams);
}

void CFxLog::LogFmt(TNxCustomLog* ALog, TNxFineLogLevel ALevel, const String& AText, TVarRecs AParams) {
  // Unlike the Log functions, this one requires a log. A caller that may have none has to test
  // first, as the start-up lines do with SysLog.
  NX_ASSERT(ALog != nullptr, u"Log instance is nil");
  TNxLogLevel L = MapLevel(ALevel);
  if (TNxCustomLog* R = Receiver(ALog, SysLog(), L)) WriteFormatted(R, ALevel, L, AText, AParams);
}

// AProc runs exactly once whether or not the log is active. The leave entry is written on both
// ways out, so entries stay paired, and an exception goes on to the caller unchanged.
void CFxLog::WithLogProc(TNxCustomLog* ALog, const String& AText, const std::function<void()>& AProc) {
  if (!ALog || !ALog->GetActive()) {
    AProc();
    return;
  }
  Log(ALog, llEnter, AText);
  try {
    AProc();
  } catch (...) {
    Log(ALog, llLeave, AText);
    throw;
  }
  Log(ALog, llLeave, AText);
}

void CFxLog::ThreadProc(TNxCustomLog* ALog, const String& AText, const std::function<void()>& AProc) {
  if (ALog && ALog->GetActive()) Log(ALog, llEnter, AText);
  try {
    AProc();
  } catch (...) {
    // An exception ends here and is not passed on, unlike in WithLogProc. The critical entry takes
    // its place, and the leave entry below still follows it.
    if (ALog && ALog->GetActive()) LogFmt(ALog, llCritical, u"Thread %s has ended!", {AText});
  }
  if (ALog && ALog->GetActive()) Log(ALog, llLeave, AText);
}

// ---------------------------------------------------------------------------
// Specialised logs

void TNxGroupLog::WriteToTargets(const String&) {
  // Groups exist to be the superior of other logs, which take their activity and level from them.
  // An entry sent to a group itself is a programming error.
  NX_ASSERT(false, u"A group log does not write entries");
}

void TNxDebuggerLog::ReadConfiguration(const TMemIniFile& AIni) {
  TNxCustomLog::ReadConfiguration(AIni);
  String sections;
  String lineFormat = u"%s {%s} %s";
  for (const String& sec : LogSections()) {
    sections = AIni.ReadString(sec, u"Sections", sections);
    lineFormat = AIni.ReadString(sec, u"DebuggerLineFormat", lineFormat);
  }
  std::lock_guard<std::mutex> g(fSectionsLock);
  fDebuggerLineFormat = lineFormat;
  // The set of ids is rebuilt only when the configured text has changed, so the periodic refresh
  // normally costs one comparison. The flag and the set are cleared first, because the new text
  // may go from "*" to a list or back.
  if (sections != fOldSections) {
    fOldSections = sections;
    fSections.clear();
    fAllSectionsEnabled = false;
    if (sections == u"*")
      fAllSectionsEnabled = true;
    else
      for (const String& id : SplitItems(sections, u";")) fSections.insert(AnsiUpperCase(id));
  }
}

bool TNxDebuggerLog::IsDebuggerEnabled(const String& ADebuggerID) {
  std::lock_guard<std::mutex> g(fSectionsLock);
  // Ids match without regard to case in the locale (not only a-z).
  return fAllSectionsEnabled || fSections.count(AnsiUpperCase(ADebuggerID)) > 0;
}

void TNxDebuggerLog::WriteDebuggerEvent(const String& ADebuggerID, const String& AMsgType, const String& AText,
                                        const char16_t* AData, Integer ADataSize) {
  String format;
  {
    // The format is copied so that the lock is free again before the entry is written.
    std::lock_guard<std::mutex> g(fSectionsLock);
    format = fDebuggerLineFormat;
  }
  // With the default format, the type "SQL", the id "DB" and the text "open" give "SQL {DB} open".
  // A broken format is marked by FormatOrMark, and the entry is still written.
  WriteEventAndData(logDebug, FormatOrMark(format, {AMsgType, ADebuggerID, AText}), AData, ADataSize);
}

void TNxProfilingLog::ReadConfiguration(const TMemIniFile& AIni) {
  TNxCustomLog::ReadConfiguration(AIni);
  // These defaults hold for each reading in which no section has the key.
  Integer threshold = 60000, length = 20;
  for (const String& sec : LogSections()) {
    threshold = AIni.ReadInteger(sec, u"Threshold", threshold);
    length = AIni.ReadInteger(sec, u"SQLOutputLength", length);
  }
  fThreshold.store(Cardinal(threshold));
  fSQLOutputLength.store(length);
}

void TNxProfilingLog::WriteProfileEvent(TNxLogLevel ALevel, const String& AText, Cardinal ATime, const TGUID& AGuid,
                                        Integer AActionCode, bool AIsObjectAction) {
  String text = AText;
  Integer len = SQLOutputLength();
  // A configured length of zero or less means the text is not cut. The limit counts characters and
  // applies before the line breaks are replaced.
  if (len > 0 && Integer(text.size()) > len) text.resize(size_t(len));
  // Each CR LF becomes one space, which keeps an SQL text of several lines on one line of the log.
  for (size_t p = text.find(kCRLF); p != String::npos; p = text.find(kCRLF, p)) text.replace(p, 2, u" ");
  // Pads to ten digits by putting ten zeros in front and keeping the last ten characters: 1234
  // becomes "0000001234". A 32-bit value has at most ten digits, so none is lost, and the entries
  // sort by time as text.
  String time = u"0000000000" + UIntToStr(ATime);
  time = time.substr(time.size() - 10);
  String entry;
  // The code -1 stands for no action and leaves out that column. Otherwise the letter and a code
  // of width two follow the guid, for example "O 5" for code 5 of an object action and "C12" for
  // code 12 of the other kind.
  if (AActionCode == -1)
    entry = Format(u"%s %s %s", {time, ZUDGuid::Pack(AGuid), text});
  else
    entry = Format(u"%s %s %s%2d %s",
                   {time, ZUDGuid::Pack(AGuid), String(AIsObjectAction ? u"O" : u"C"), AActionCode, text});
  WriteEvent(ALevel, entry);
}

// Sets the default exclusions here as well, because ReadConfiguration is not reached when there is
// no usable configuration file.
TNxErrorLog::TNxErrorLog(const String& AName, bool ACanReadConfiguration)
    : TNxCustomLog(AName, ACanReadConfiguration),
      fExcludedExceptionClasses(UpperCase(kDefaultExcludedClasses)),
      fExcludedNxErrorCodes(kDefaultExcludedCodes) {}

void TNxErrorLog::ReadConfiguration(const TMemIniFile& AIni) {
  TNxCustomLog::ReadConfiguration(AIni);
  String classes = kDefaultExcludedClasses, codes = kDefaultExcludedCodes;
  for (const String& sec : LogSections()) {
    classes = AIni.ReadString(sec, u"ExcludedExceptionClasses", classes);
    codes = AIni.ReadString(sec, u"ExcludedNxErrorCodes", codes);
  }
  std::lock_guard<std::mutex> g(fListsLock);
  // Stored in upper case because IsExcluded compares it with the upper-case class name. The locals
  // are read first, and the lock covers only the takeover.
  fExcludedExceptionClasses = UpperCase(classes);
  fExcludedNxErrorCodes = codes;
}

String TNxErrorLog::ExcludedExceptionClasses() {
  std::lock_guard<std::mutex> g(fListsLock);
  return fExcludedExceptionClasses;
}

String TNxErrorLog::ExcludedNxErrorCodes() {
  std::lock_guard<std::mutex> g(fListsLock);
  return fExcludedNxErrorCodes;
}

// Needs an object, which LogException makes sure of. The class name has to match an item as a
// whole, so excluding a class does not exclude the classes derived from it.
bool TNxErrorLog::IsExcluded(const TObject* E) {
  String className = UpperCase(E->ClassName());
  for (const String& item : SplitItems(ExcludedExceptionClasses(), u";,"))
    if (item == className) return true;
  // Codes are compared only for NxError itself; the typeid test leaves out derived classes. An
  // NxError with the code 1107 is excluded by the default list.
  if (typeid(*E) == typeid(NxError)) {
    String code = IntToStr(static_cast<const NxError*>(E)->ErrorCode());
    for (const String& item : SplitItems(ExcludedNxErrorCodes(), u",;"))
      if (item == code) return true;
  }
  return false;
}

void TNxErrorLog::LogException(const TObject* E) {
  // Non-TObject exceptions arrive as null and are left out here, as are the excluded ones.
  if (!E || IsExcluded(E)) return;
  WriteEventFmt(logError, u"%s exception", {E->ClassName()});
  WriteEvent(logError, u"-----");
  WriteEventFmt(logError, u"Message:\r\n%s", {MessageOf(E)});
  if (typeid(*E) == typeid(NxError))
    WriteEventFmt(logError, u"Code: %d", {static_cast<const NxError*>(E)->ErrorCode()});
  // The place for derived logs to add their part of the block, such as the call stack, before the
  // closing line.
  WriteExceptionDetails(E);
  WriteEvent(logError, u"-----");
  WriteEvent(logError, String());
}

void TNxWinMsgLog::ReadConfiguration(const TMemIniFile& AIni) {
  TNxCustomLog::ReadConfiguration(AIni);
  String source;
  Integer minMsg = 0, maxMsg = 0;
  for (const String& sec : LogSections()) {
    source = AIni.ReadString(sec, u"SourceContain", source);
    minMsg = AIni.ReadInteger(sec, u"MinWinMsg", minMsg);
    maxMsg = AIni.ReadInteger(sec, u"MaxWinMsg", maxMsg);
  }
  std::lock_guard<std::mutex> g(fFilterLock);
  fSourceContain = source;
  // The limits stay 0 when not configured, and WriteWndMessage takes 0 as no limit.
  fMsgMin = Cardinal(minMsg);
  fMsgMax = Cardinal(maxMsg);
}

void TNxWinMsgLog::WriteWndMessage(const String& AText, const TNxWndMessage& M, TNxLogLevel ALevel) {
  {
    std::lock_guard<std::mutex> g(fFilterLock);
    // Both limits are inclusive: with 256 and 264 the messages 256 to 264 pass. A message also has
    // to contain the source text, with regard to case, when one is set. The lock ends with this
    // block, before anything is written.
    if (fMsgMin != 0 && M.Msg < fMsgMin) return;
    if (fMsgMax != 0 && M.Msg > fMsgMax) return;
    if (!fSourceContain.empty() && AText.find(fSourceContain) == String::npos) return;
  }
  TNxCustomLog::WriteWndMessage(AText, M, ALevel);
}

namespace {
String TrackingText(const char16_t* AVerb, const TObject* AObject, const TObject* AOwner) {
  // Gives the class with its owner's class in front when there is one, followed by the address:
  // "create TOwner.TItem @" and the pointer. The address lets a destroy entry be matched with its
  // create entry.
  String name = AOwner ? AOwner->ClassName() + u"." + AObject->ClassName() : AObject->ClassName();
  return AVerb + name + u" @" + Format(u"%p", {static_cast<const void*>(AObject)});
}
}  // namespace

void TNxObjectTrackingLog::WriteCreate(TNxLogLevel ALevel, const TObject* AObject, const TObject* AOwner) {
  if (AObject) WriteEvent(ALevel, TrackingText(u"create ", AObject, AOwner));
}

void TNxObjectTrackingLog::WriteDestroy(TNxLogLevel ALevel, const TObject* AObject, const TObject* AOwner) {
  if (AObject) WriteEvent(ALevel, TrackingText(u"destroy ", AObject, AOwner));
}

void TNxStopWatchLog::AfterUnitInitialization() {
  if (!GetEnabled()) return;
  // The two dialog times below are measured from this tick, so they count from the start and not
  // from each other.
  fStartGx.store(ZUDSystem::GetTickCount());
  WriteEvent(logDebug, u"Start - Connect/Login");
}
void TNxStopWatchLog::BeforeConnectonDialog() {
  if (GetEnabled()) WriteEventFmt(logDebug, u"Start - Connect: %d (mS)", {ZUDSystem::GetTickCount() - fStartGx.load()});
}
void TNxStopWatchLog::BeforeLoginDialog() {
  if (GetEnabled()) WriteEventFmt(logDebug, u"Start - Login: %d (mS)", {ZUDSystem::GetTickCount() - fStartGx.load()});
}
void TNxStopWatchLog::AfterShellClick(const String& ACaption) {
  if (!GetEnabled()) return;
  // AfterShowSite measures from the last click; a second click before the site shows restarts the
  // time.
  fStartSite.store(ZUDSystem::GetTickCount());
  WriteEventFmt(logDebug, u"ShellClick - SiteUp: %s", {ACaption});
}
void TNxStopWatchLog::AfterShowSite(const String& AClassName) {
  if (GetEnabled())
    WriteEventFmt(logDebug, u"ShellClick - SiteUp %s: %d (mS)", {AClassName, ZUDSystem::GetTickCount() - fStartSite.load()});
}

String TNxSCMLog::FormatElapsed(Cardinal AMilliseconds) {
  auto pad = [](Cardinal v, size_t n) {
    String s = UIntToStr(v);
    return String(s.size() < n ? n - s.size() : 0, u'0') + s;
  };
  // Splits the time into parts: 3723004 ms gives 1 hour, 2 minutes, 3 seconds and 4 ms, written as
  // "   1:02:03.004". Hours are not wrapped at 24 and take a width of four, so the columns line
  // up.
  Cardinal hours = AMilliseconds / 3600000, minutes = AMilliseconds / 60000 % 60, seconds = AMilliseconds / 1000 % 60,
           ms = AMilliseconds % 1000;
  return Format(u"%4d:%s:%s.%s", {hours, pad(minutes, 2), pad(seconds, 2), pad(ms, 3)});
}

void TNxSCMLog::StartWatch(TNxLogWatchRec& AWatch) {
  // Both ticks are set together, so a watch that has just been started shows no elapsed time.
  AWatch.Start = AWatch.LastStop = ZUDSystem::GetTickCount();
  TextEvent(u" >> " + FormatElapsed(0) + u" || ");
}
void TNxSCMLog::StopWatch(TNxLogWatchRec& AWatch) {
  AWatch.LastStop = ZUDSystem::GetTickCount();
  TextEvent(u" || " + FormatElapsed(AWatch.LastStop - AWatch.Start) + u" << ");
}
void TNxSCMLog::MeanTime(TNxLogWatchRec& AWatch, const String& AText) {
  // Gives the time since the start and not since the previous call; the watch runs on, as Start is
  // left unchanged.
  AWatch.LastStop = ZUDSystem::GetTickCount();
  TextEvent(u" || " + FormatElapsed(AWatch.LastStop - AWatch.Start) + u" || " + AText);
}

namespace {
String Remark(const String& ARemark) { return ARemark.empty() ? String() : u"(" + ARemark + u")"; }
}  // namespace

String TNxPrintLog::FormatPrinterIndexIn(Integer AIndex, const String& ARemark) {
  return Format(u"nastavuji printer index %d", {AIndex}) + Remark(ARemark);
}
String TNxPrintLog::FormatPrinterIndexOut(Integer APrinterIndex) {
  return Format(u"nastaven printer index %d", {APrinterIndex});
}
String TNxPrintLog::FormatSetPrinterInfo(const String& ADevice, const String& ADriver, const String& APort,
                                         NativeInt ADeviceMode, const String& ARemark) {
  return Format(u"SetPrinter parameters: Device: \"%s\" Driver: \"%s\" Port: \"%s\" DeviceMode: \"%d\"",
                {ADevice, ADriver, APort, Int64(ADeviceMode)}) +
         Remark(ARemark);
}

// Meant for logging, so it answers with text in every case: a failure adds its message to what was
// gathered before it, and no exception leaves the function.
String TNxPrintLog::GetPrinterInfo(const TPrinter* APrinter) {
  String text;
  try {
    // A missing printer is raised inside the block so that it ends up in the text like any other
    // failure.
    if (!APrinter) throw EPrinter(u"No printer");
    Integer index = APrinter->GetPrinterIndex();
    Integer count = Integer(APrinter->Printers().size());
    text = Format(u"PrinterIndex = %d%s", {index, String(kCRLF)});
    // The device is asked for only when the index points into the list; otherwise the size of the
    // list is written, which shows how far off the index is.
    if (index >= 0 && index < count) {
      String device, driver, port;
      NativeInt deviceMode = 0;
      APrinter->GetPrinter(device, driver, port, deviceMode);
      text += Format(u"DeviceMode = %d%s", {Int64(deviceMode), String(kCRLF)});
      text += Format(u"Driver = %s%s", {driver, String(kCRLF)});
      text += Format(u"Device = %s%s", {device, String(kCRLF)});
      text += Format(u"Port   = %s%s", {port, String(kCRLF)});
    } else {
      text += Format(u"PrinterIndex je mimo rozsah, Printers.Count = %d%s", {count, String(kCRLF)});
    }
  } catch (...) {
    text += u"Vyjímka během GetPrinterInfo: " + ExceptionMessageOf(std::current_exception());
  }
  return text;
}

void TNxGDIHandlesLog::LogDifference(const std::function<void()>& AProc, const String& AInfo) {
  // Counting handles is skipped for an inactive log, but AProc runs in either case.
  if (!GetActive()) {
    AProc();
    return;
  }
  const Integer before = nx_os::OpenHandleCount();
  auto report = [&] {
    const Integer after = nx_os::OpenHandleCount();
    // An unchanged count writes nothing, so only calls that gain or lose handles show up in the
    // log.
    if (after == before) return;
    Integer difference = after - before;
    // A gain gets an explicit plus sign, while a loss brings its minus from the number: 10 to 13
    // gives "+3" and 13 to 10 gives "-3".
    String diff = (difference > 0 ? u"+" : u"") + IntToStr(difference);
    if (AInfo.empty())
      CFxLog::LogFmt(this, llWarning, u"Number of gdi handles changed from %0:d to %1:d (%2:s)", {before, after, diff});
    else
      CFxLog::LogFmt(this, llWarning, u"%3:s - number of gdi handles changed from %0:d to %1:d (%2:s)",
                     {before, after, diff, AInfo});
  };
  try {
    AProc();
  } catch (...) {
    // The report is made on this way out too, since a failed procedure is a likely place for
    // handles to stay open. The exception then goes on to the caller.
    report();
    throw;
  }
  report();
}

void TNxWebAPIMonitoringProfilingLog::ReadConfiguration(const TMemIniFile& AIni) {
  TNxWebAPIMonitoringLog::ReadConfiguration(AIni);
  Integer threshold = 0;
  for (const String& sec : LogSections()) threshold = AIni.ReadInteger(sec, u"Threshold", threshold);
  fThreshold.store(Cardinal(threshold));
}

void TNxWebAPISecurityLog::FilterSecurityObjects(TNxLogLevel ALevel, const String& AName, const String& ADescription,
                                                 const std::vector<String>* AOIDs) {
  // The level is tested before the ids are joined, because the list may be long.
  if (uint8_t(GetLevel()) < uint8_t(ALevel)) return;
  String ids;
  // A null list and an empty one are treated alike and written as a warning text, so the condition
  // stands out in the log. Otherwise the ids are joined with commas, such as "A1,B2".
  if (!AOIDs || AOIDs->empty()) {
    ids = u"!!! empty can cause to show no records !!!";
  } else {
    for (size_t i = 0; i < AOIDs->size(); ++i) ids += (i ? u"," : u"") + (*AOIDs)[i];
  }
  WriteEventFmt(ALevel, u"Security condition: Field %0:s(%1:s), Allowed IDs: %2:s", {AName, ADescription, ids});
}

// ---------------------------------------------------------------------------
// Logs manager

bool TNxLogsManager::RefreshAllowedFor(const String& AModuleFileName) {
  // Only a main program or a package refreshes by itself: "app", "app.exe" and "app.bpl" are
  // allowed, with no regard to the case of the extension, while "lib.so" is not.
  String file = ExtractFileName(AModuleFileName);
  size_t dot = file.rfind(u'.');
  String ext = dot == String::npos ? String() : file.substr(dot);
  return ext.empty() || SameText(ext, u".exe") || SameText(ext, u".bpl");
}

void TNxLogsManager::RefreshLogsConfiguration() {
  try {
    TNxCustomLog* managerLog = FindModuleLog(u"LogsManager");
    if (managerLog && managerLog->GetActive()) managerLog->WriteEvent(logInfo, u"Reading configuration...");
    // Taken before the reading, because ReadLogFileSettings overwrites it. The comparison
    // afterwards tells whether the folder has just come back, in which case earlier entries may be
    // missing.
    bool wasAccessible = LogsFileState().LogsDirectoryAccessible;
    ReadLogsConfiguration(String());
    if (managerLog && managerLog->GetActive()) {
      managerLog->WriteEvent(logInfo, u"Configuration was read.");
      TNxLogsFileState st = LogsFileState();
      if (!wasAccessible && st.LogsDirectoryAccessible)
        managerLog->WriteEventFmt(logWarning, u"LogsPath %0:s was not accessible up till now, part of log could be missing",
                                  {st.LogsPath});
    }
  } catch (...) {
    // The logs keep their settings until the next refresh.
    ReportUnraisedFailure(u"Reading the logging configuration failed", std::current_exception());
  }
}

void TNxLogsManager::UpdateRefreshInterval() {
  TNxLogsManager* manager = LogsManager();
  if (!manager || !manager->fTimer) return;
  // The setting is in seconds and the timer takes milliseconds. Anything below ten seconds is
  // raised to ten: 60 gives 60000 and 5 gives 10000.
  Cardinal interval = Cardinal(LogsFileState().RefreshConfigurationInterval) * 1000u;
  if (interval < 10000u) interval = 10000u;
  if (manager->fTimer->Interval() != interval) manager->fTimer->SetInterval(interval);
}

namespace {
std::mutex gRefreshFileLock;
// Set by tests; empty: this module's file. Made on first use: the unit may start
// before the static objects of this file are made.
String& RefreshFileName() {
  static auto* name = NeverDestroyed(new String);
  return *name;
}
}  // namespace

TNxLogsManager::TNxLogsManager() = default;

TNxLogsManager::~TNxLogsManager() {
  if (fTimer) {
    // The timer is disposed of before its object is freed, as its callback uses the manager and
    // the logs.
    fTimer->Dispose();
    fTimer.reset();
  }
}

void TNxLogsManager::StartRefreshThread() {
  if (fTimer) return;
  TOwnedPtr<TNxTimer> timer = NxCreateOwned<TNxTimer>(u"Logs");
  // The first tick comes after ten seconds whatever is configured; the reading it starts then sets
  // the configured interval through UpdateRefreshInterval.
  timer->SetInterval(10000);
  timer->StartTimer([](TObject*) { RefreshLogsConfiguration(); });
  fTimer = std::move(timer);
}

TNxTimer* TNxLogsManager::Timer() const { return fTimer.get(); }

void TNxLogsManager::SetModuleFileNameForRefresh(const String& AFileName) {
  // Takes effect only when set before LogsUnitInitialization, which reads the name once to decide
  // about the timer.
  std::lock_guard<std::mutex> g(gRefreshFileLock);
  RefreshFileName() = AFileName;
}

TNxLogsManager* LogsManager() {
  TLogsState* s = gState.load();
  return s ? s->Manager.get() : nullptr;
}

// ---------------------------------------------------------------------------
// The module's logs

TNxCustomLog* SysLog() { return gSysLog.load(); }

TNxCustomLog* FindModuleLog(const String& AName) {
  TLogsState* s = gState.load();
  if (!s) return nullptr;
  // The name has to match exactly, including case. An unknown name gives null, which the
  // CFxLog::Log functions accept.
  auto it = s->ModuleLogsByName.find(AName);
  return it == s->ModuleLogsByName.end() ? nullptr : it->second;
}

namespace {

template <class T, class... A>
T* Add(A&&... args) {
  TLogsState* s = gState.load();
  T* log = NxCreate<T>(std::forward<A>(args)...);
  // The vector owns the log and the map only points to it. The name is entered after creation, so
  // a log cannot be found by name while its constructor and first configuration reading run.
  s->ModuleLogs.push_back(TOwnedPtr<TNxCustomLog>(log));
  s->ModuleLogsByName[log->Name()] = log;
  return log;
}

void CreateModuleLogs() {
  // The system log comes first, so it is there as the fallback for the logs made after it.
  gSysLog.store(Add<TNxSysLog>(u"SysLog", true));
  Add<TNxClientLog>(u"Proxy", true);
  Add<TNxDebuggerLog>(u"Debugger", true);
  for (const char16_t* n : {u"GenOID", u"PersistChannel", u"ServerSocket"}) Add<TNxServerLog>(n, true);
  for (const char16_t* n : {u"TCP", u"PersistActionChannel", u"DynSqlPstAct"}) Add<TNxCustomLog>(n, true);
  // A group is made before its members. Since the logs are freed from last to first, the members
  // go before the group they point to.
  TNxCustomLog* sql = Add<TNxGroupLog>(u"SQL", true);
  for (const char16_t* n : {u"PersistLoad", u"PersistCount", u"PersistTest", u"PersistInsert", u"PersistUpdate",
                            u"PersistDelete", u"PersistActionRead", u"PersistActionWrite"})
    Add<TNxCustomLog>(n, true)->SetSupperiorLog(sql);
  Add<TNxProfilingLog>(u"ProfilingSQL", true);
  for (const char16_t* n : {u"NonNativeClients", u"PVSCommunications"}) Add<TNxCustomLog>(n, true);
  Add<TNxGroupLog>(u"AS~TaskGroup", true);
  Add<TNxLogsManagerLog>(u"LogsManager", true);
  Add<TNxRestoreDataLog>(u"RestoreData", true);
  Add<TNxOracleLog>(u"Oracle", true);
  for (const char16_t* n : {u"Scripting", u"ARCScripting"}) Add<TNxCustomLog>(n, true);
  Add<TNxUpdateDataLog>(u"UpdateData", true);
  Add<TNxWinMsgLog>(u"WinMsg", true);
  Add<TNxObjectTrackingLog>(u"ObjectTracking", true);
  Add<TNxCustomLog>(u"ModalWindows", true);
  // The log's own settings have been read by now, so the start tick is taken only when the
  // configuration enables it.
  Add<TNxStopWatchLog>(u"StopWatch", true)->AfterUnitInitialization();
  Add<TNxCustomLog>(u"BOOperation", true);
  Add<TNxSCMLog>(u"SCM", true);
  for (const char16_t* n : {u"Email", u"AccPreset", u"DigSec", u"FastSearch", u"Authentication"})
    Add<TNxCustomLog>(n, true);
  Add<TNxFailedQueriesLog>(u"FailedQueries", true);
  Add<TNxPrintLog>(u"Print", true);
  for (const char16_t* n : {u"PhoneDrivers", u"Styles", u"GridPaintMsg", u"SiteOperation", u"AfterSave", u"PLMValuation"})
    Add<TNxCustomLog>(n, true);
  TNxCustomLog* windowsInfo = Add<TNxGroupLog>(u"WindowsInfo~TaskGroup", true);
  for (const char16_t* n : {u"WindowsInfo", u"ZOrderInfo"}) {
    Add<TNxWindowsInfoLog>(n, true, windowsInfo);
    // Reads the settings of all listed logs once more, not only those of the log named here.
    ReadLogsConfiguration(n);
  }
  Add<TNxGroupLog>(u"AppServer", true);
  for (const char16_t* n : {u"WexoHelp", u"HTTP", u"HTTPProxy"}) Add<TNxCustomLog>(n, true);
  Add<TNxWexoBILog>(u"WexoBI", true, Add<TNxGroupLog>(u"WexoBI~Group", true));
  TNxCustomLog* unused = Add<TNxGroupLog>(u"UnusedNumbers", true);
  for (const char16_t* n : {u"UnusedNumbers/Cleaner", u"UnusedNumbers/Cleaner/Threads", u"UnusedNumbers/Server",
                            u"UnusedNumbers/Client"})
    Add<TNxUnusedNumbersLog>(n, true, unused);
  Add<TNxNPSLog>(u"NPS", true, Add<TNxGroupLog>(u"NPS~Group", true));
  Add<TNxGroupLog>(u"DataProtection~Group", true);
  Add<TNxWexoDataProtectionReportExportErrorLog>(u"DataProtectionReportExport", true);
  for (const char16_t* n : {u"BlobBusinessObject", u"CRPPlan", u"Production"}) Add<TNxCustomLog>(n, true);
  Add<TNxBusinessRollLog>(u"RollOperation", true, Add<TNxGroupLog>(u"Rolls~Group", true));
  Add<TNxDatasetLog>(u"DataSet", true, Add<TNxGroupLog>(u"DataSets~Group", true));
  Add<TNxGroupLog>(u"WA~Group", true);
  TNxCustomLog* wa = Add<TNxGroupLog>(u"WA~Monitoring", true);
  Add<TNxWebAPIMonitoringLog>(u"WA/RESTApplication/Memory", true, wa);
  Add<TNxWebAPIMonitoringProfilingLog>(u"WA/RESTApplication/ProfilingRequest", true, wa);
  Add<TNxWebAPIMonitoringLog>(u"WA/RESTApplication/Pool", true, wa);
  Add<TNxWebAPISecurityLog>(u"WA/RESTApplication/Security", true, wa);
  for (const char16_t* n : {u"ExceptionHooked", u"ObjectSpace", u"StoreDoc", u"WageCalculator", u"EDI"})
    Add<TNxCustomLog>(n, true);
  Add<TNxGDIHandlesLog>(u"GDIHandles", true);
  Add<TNxCustomLog>(u"HeaderAndRowsAmounts", true);
}

// The object references in variants write to the log "ARCScripting".
static void LogToARCScripting(TARCLogLevel ALevel, const std::function<String()>& AGetText) {
  // Any level other than the two named ones is logged as llDebug.
  TNxFineLogLevel level = ALevel == TARCLogLevel::llSeriousText ? llSeriousText
                          : ALevel == TARCLogLevel::llText        ? llText
                                                                  : llDebug;
  // Passes the function on and not its text, so the text is made only when the entry will be
  // written. A missing log is accepted by CFxLog::Log.
  CFxLog::Log(FindModuleLog(u"ARCScripting"), level, AGetText);
}

// Failures that cannot be raised go to the system log while it is active.
bool ReportToSysLog(const String& ALine) {
  TNxCustomLog* log = gSysLog.load();
  // False tells the caller that the line was not taken; true means only that it was handed to the
  // log, whose level may still drop it.
  if (!log || !log->GetActive()) return false;
  log->WriteEvent(logError, ALine);
  return true;
}

}  // namespace

void LogsUnitInitialization() {
  if (gState.load()) return;
  // The memory list and the file state come first, because the logs made below use both as soon as
  // their configuration is read.
  MonitorLogUnitInitialization();
  LogFileUnitInitialization();
  auto s = std::make_unique<TLogsState>();
  s->LogsList = CFxCollectionsFactory<TNxCustomLog*>::NewThreadList(dupIgnore);
  s->Manager = NxCreateOwned<TNxLogsManager>();
  // The state is published before the logs are made: their constructor asserts it, and LogsManager
  // and Add read it from here.
  gState.store(s.release());
  String moduleFile;
  {
    std::lock_guard<std::mutex> g(gRefreshFileLock);
    moduleFile = RefreshFileName();
  }
  // The address of this function identifies the module that contains this code, which may be a
  // library and not the main program.
  if (moduleFile.empty()) moduleFile = ModuleFileNameOf(reinterpret_cast<const void*>(&LogsUnitInitialization));
  if (TNxLogsManager::RefreshAllowedFor(moduleFile)) LogsManager()->StartRefreshThread();
  CreateModuleLogs();
  // The two hooks are set last, since they write to logs that exist only from here on.
  SetUnraisedFailureReporter(&ReportToSysLog);
  SetARCLogProc(&LogToARCScripting);
}

void LogsUnitFinalization() {
  TLogsState* s = gState.load();
  if (!s) return;
  // The hooks go first, so no failure report or scripting text is sent to a log that is being
  // freed.
  SetUnraisedFailureReporter(nullptr);
  SetARCLogProc(nullptr);
  s->Manager.reset();  // the refresh timer stops before the logs it reads go
  gSysLog.store(nullptr);
  while (!s->ModuleLogs.empty()) s->ModuleLogs.pop_back();  // last made, first freed
  s->ModuleLogsByName.clear();
  // Cleared only after the logs are gone, as each destructor takes its log off the list through
  // this pointer.
  gState.store(nullptr);
  delete s;
  // The file state and the memory list outlast the logs, in the reverse order of the
  // initialisation.
  LogFileUnitFinalization();
  MonitorLogUnitFinalization();
}

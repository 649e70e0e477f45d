// The logging framework: named logs with levels and targets (the process's log file,
// the calling thread's in-memory ring, the debugger output), their configuration from
// "ULVEX.CFG" beside the module, the specialised log classes, the module's named logs
// and the fine-level front end CFxLog. The log file itself (its settings, writing and
// rotation) is uLogFile.
//
// Logs are created with NxCreate (their configuration is read in AfterConstruction, so
// the most-derived ReadConfiguration runs) and freed with TObject::Free.
#pragma once

#include "base/lib/Core/frame/logs/iLogLevels.h"
#include "base/lib/Core/frame/logs/uLogFile.h"
#include "platform/files/IniFiles.h"
#include "platform/os/Printers.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/OwnedPtr.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>

enum TNxLogTarget : uint8_t { ltFile = 0, ltMemory = 1, ltDebugString = 2 };
using TNxLogTargets = uint8_t;  // bit 0 file, bit 1 memory, bit 2 debug string
constexpr TNxLogTargets LogTargetBit(TNxLogTarget t) { return TNxLogTargets(1u << t); }

// A window message as the message logs write it.
struct TNxWndMessage {
  Cardinal Msg = 0;
  NativeInt WParam = 0;
  NativeInt LParam = 0;
  NativeInt Result = 0;
};

class TNxMonitorLog : public TObject {
 public:
  virtual bool GetActive() { return GetEnabled(); }
  virtual TNxLogLevel GetLevel() { return TNxLogLevel(fLevel.load()); }
  virtual void SetLevel(TNxLogLevel ALevel) { fLevel.store(uint8_t(ALevel)); }
  virtual bool GetEnabled() { return fEnabled.load(); }
  virtual void SetEnabled(bool AValue) { fEnabled.store(AValue); }
  virtual void WriteEvent(TNxLogLevel ALevel, const String& AText) = 0;
  virtual void WriteEventFmt(TNxLogLevel ALevel, const String& AText, TVarRecs AParams) = 0;
  virtual void WriteEventAndData(TNxLogLevel ALevel, const String& AText, const char16_t* AData, Integer ADataSize) = 0;
  virtual void WriteEventAndData(TNxLogLevel ALevel, const String& AText, const String& AData) = 0;
  virtual void WriteEventAndDataFmt(TNxLogLevel ALevel, const String& AText, TVarRecs AParams, const char16_t* AData,
                                    Integer ADataSize) = 0;
  virtual void WriteEventAndDataFmt(TNxLogLevel ALevel, const String& AText, TVarRecs AParams, const String& AData) = 0;
  virtual void WriteException(const String& AText, const TObject* E, TNxLogLevel ALevel) = 0;
  virtual void WriteExceptionFmt(const String& AText, TVarRecs AParams, const TObject* E, TNxLogLevel ALevel) = 0;
  virtual void WriteWndMessage(const String& AText, const TNxWndMessage& M, TNxLogLevel ALevel) = 0;
  virtual void WriteWndMessageFmt(const String& AText, TVarRecs AParams, const TNxWndMessage& M, TNxLogLevel ALevel) = 0;
  virtual void EnterSection(const String& AText, TNxLogLevel ALevel) = 0;
  virtual void EnterSection(const String& AText, TVarRecs AParams, TNxLogLevel ALevel) = 0;
  virtual void LeaveSection(const String& AText, TNxLogLevel ALevel) = 0;
  virtual void LeaveSection(const String& AText, TVarRecs AParams, TNxLogLevel ALevel) = 0;

  void InternalDisable() { SetEnabled(false); }
  // The level as stored (an unsigned byte: 255 admits every event).
  uint8_t RawLevel() const { return fLevel.load(); }

 protected:
  void StoreRawLevel(uint8_t ALevel) { fLevel.store(ALevel); }

 private:
  std::atomic<uint8_t> fLevel{logSystem};
  std::atomic<bool> fEnabled{false};
};

class TNxCustomLog : public TNxMonitorLog {
 public:
  // AName: not empty, without "." and ":" (assertions).
  TNxCustomLog(const String& AName, bool ACanReadConfiguration);
  ~TNxCustomLog() override;
  // Joins the list of logs and reads the configuration of all logs.
  void AfterConstruction() override;

  bool GetActive() override;
  TNxLogLevel GetLevel() override;
  void WriteEvent(TNxLogLevel ALevel, const String& AText) override;
  void WriteEventFmt(TNxLogLevel ALevel, const String& AText, TVarRecs AParams) override;
  void WriteEventAndData(TNxLogLevel ALevel, const String& AText, const char16_t* AData, Integer ADataSize) override;
  void WriteEventAndData(TNxLogLevel ALevel, const String& AText, const String& AData) override;
  void WriteEventAndDataFmt(TNxLogLevel ALevel, const String& AText, TVarRecs AParams, const char16_t* AData,
                            Integer ADataSize) override;
  void WriteEventAndDataFmt(TNxLogLevel ALevel, const String& AText, TVarRecs AParams, const String& AData) override;
  void WriteException(const String& AText, const TObject* E, TNxLogLevel ALevel) override;
  void WriteExceptionFmt(const String& AText, TVarRecs AParams, const TObject* E, TNxLogLevel ALevel) override;
  void WriteWndMessage(const String& AText, const TNxWndMessage& M, TNxLogLevel ALevel) override;
  void WriteWndMessageFmt(const String& AText, TVarRecs AParams, const TNxWndMessage& M, TNxLogLevel ALevel) override;
  void EnterSection(const String& AText, TNxLogLevel ALevel) override;
  void EnterSection(const String& AText, TVarRecs AParams, TNxLogLevel ALevel) override;
  void LeaveSection(const String& AText, TNxLogLevel ALevel) override;
  void LeaveSection(const String& AText, TVarRecs AParams, TNxLogLevel ALevel) override;

  virtual String FormatLine(TDateTime ADateTime, TNxLogLevel ALevel, const String& AText);
  virtual void OnWriteError(const Exception& E) { (void)E; }
  virtual void ReadConfiguration(const TMemIniFile& AIni);
  virtual TNxLogLevel GetDefaultLevel() { return logSystem; }
  virtual void WriteToTargets(const String& AText);
  virtual TNxLogTargets GetDefaultTargets() { return LogTargetBit(ltFile); }
  virtual Integer GetDefaultMemoryMaxLogCount() { return 50; }
  virtual TNxCustomLog* GetSysLog();
  virtual void InitInternalLog();

  void SetSupperiorLog(TNxCustomLog* ALog) { fSupperiorLog = ALog; }
  TNxCustomLog* SupperiorLog() const { return fSupperiorLog; }
  const String& Name() const { return fName; }
  bool CanFormatText() const { return fCanFormatText.load(); }
  void SetCanFormatText(bool AValue) { fCanFormatText.store(AValue); }
  bool CanReadConfiguration() const { return fCanReadConfiguration; }
  TNxLogTargets Targets() const { return fTargets.load(); }
  void SetTargets(TNxLogTargets AValue) { fTargets.store(AValue); }
  Integer MemoryMaxLogCount() const { return fMemoryMaxLogCount.load(); }
  String StampFormat();
  String LineFormat();

  // Fine-level events written to this log (or, for serious events of an inactive log,
  // to its system log).
  void SystemEvent(const String& AText);
  void SystemEvent(const String& AText, TVarRecs AParams);
  void CriticalEvent(const String& AText);
  void CriticalEvent(const String& AText, TVarRecs AParams);
  void ExceptionEvent(const String& AText);
  void ExceptionEvent(const String& AText, TVarRecs AParams);
  void WarningEvent(const String& AText);
  void WarningEvent(const String& AText, TVarRecs AParams);
  void EnterSectionEvent(const String& AText);
  void EnterSectionEvent(const String& AText, TVarRecs AParams);
  void LeaveSectionEvent(const String& AText);
  void LeaveSectionEvent(const String& AText, TVarRecs AParams);
  void SeriousTextEvent(const String& AText);
  void SeriousTextEvent(const String& AText, TVarRecs AParams);
  void TextEvent(const String& AText);
  void TextEvent(const String& AText, TVarRecs AParams);
  void DebugEvent(const String& AText);
  void DebugEvent(const String& AText, TVarRecs AParams);

 protected:
  // The four per-log sections after [Logs], in reading order.
  std::vector<String> LogSections() const;
  // Sends one finished entry, guarded against re-entry from the same thread.
  void SendEntry(const String& AEntry);
  String BuildEntry(TNxLogLevel ALevel, const String& AText);

 private:
  void FineEvent(TNxFineLogLevel ALevel, const String& AText);
  void FineEventFmt(TNxFineLogLevel ALevel, const String& AText, TVarRecs AParams);

  std::mutex fSettingsLock;  // guards the two format texts
  String fStampFormat;
  String fLineFormat;
  String fName;
  std::atomic<bool> fCanFormatText{true};
  bool fCanReadConfiguration;
  TNxCustomLog* fSupperiorLog = nullptr;
  std::atomic<TNxLogTargets> fTargets{0};
  std::atomic<Integer> fMemoryMaxLogCount{50};
  bool fInLogsList = false;
};

// ---------------------------------------------------------------------------
// Specialised logs.

class TNxSysLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  TNxLogLevel GetDefaultLevel() override { return logWarning; }
  TNxCustomLog* GetSysLog() override { return nullptr; }
};
class TNxServerLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
};
class TNxClientLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
};
class TNxRestoreDataLog : public TNxClientLog {
 public:
  using TNxClientLog::TNxClientLog;
  TNxLogLevel GetDefaultLevel() override { return logInfo; }
};
class TNxUpdateDataLog : public TNxClientLog {
 public:
  using TNxClientLog::TNxClientLog;
  TNxLogLevel GetDefaultLevel() override { return logInfo; }
};
class TNxLogsManagerLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
};
class TNxOracleLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  TNxLogTargets GetDefaultTargets() override { return LogTargetBit(ltMemory); }
};
// A group never writes entries itself; its members follow its activity and level.
class TNxGroupLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  void WriteToTargets(const String& AText) override;
};

class TNxDebuggerLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  void ReadConfiguration(const TMemIniFile& AIni) override;
  bool IsDebuggerEnabled(const String& ADebuggerID);
  void WriteDebuggerEvent(const String& ADebuggerID, const String& AMsgType, const String& AText,
                          const char16_t* AData, Integer ADataSize);

 private:
  std::mutex fSectionsLock;
  std::set<String> fSections;  // upper-cased ids
  bool fAllSectionsEnabled = false;
  String fOldSections;
  String fDebuggerLineFormat = u"%s {%s} %s";
};

class TNxProfilingLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  void ReadConfiguration(const TMemIniFile& AIni) override;
  void WriteProfileEvent(TNxLogLevel ALevel, const String& AText, Cardinal ATime, const TGUID& AGuid,
                         Integer AActionCode, bool AIsObjectAction);
  Cardinal Threshold() const { return fThreshold.load(); }
  Integer SQLOutputLength() const { return fSQLOutputLength.load(); }

 private:
  std::atomic<Cardinal> fThreshold{60000};
  std::atomic<Integer> fSQLOutputLength{20};
};

class TNxErrorLog : public TNxCustomLog {
 public:
  TNxErrorLog(const String& AName, bool ACanReadConfiguration);
  TNxLogLevel GetDefaultLevel() override { return logDebug; }
  void ReadConfiguration(const TMemIniFile& AIni) override;
  virtual void WriteExceptionDetails(const TObject* E) { (void)E; }
  // Writes the exception block unless E is nil or excluded.
  void LogException(const TObject* E);
  // True when E is left out: its class name is one item of the class list, or E is
  // exactly an NxError whose code is one item of the code list.
  bool IsExcluded(const TObject* E);
  String ExcludedExceptionClasses();
  String ExcludedNxErrorCodes();

 private:
  std::mutex fListsLock;
  String fExcludedExceptionClasses;
  String fExcludedNxErrorCodes;
};
class TNxFailedQueriesLog : public TNxErrorLog {
 public:
  using TNxErrorLog::TNxErrorLog;
  TNxLogLevel GetDefaultLevel() override { return logError; }
};

class TNxWinMsgLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  void ReadConfiguration(const TMemIniFile& AIni) override;
  void WriteWndMessage(const String& AText, const TNxWndMessage& M, TNxLogLevel ALevel) override;

 private:
  std::mutex fFilterLock;
  Cardinal fMsgMin = 0;
  Cardinal fMsgMax = 0;
  String fSourceContain;
};

class TNxObjectTrackingLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  void WriteCreate(TNxLogLevel ALevel, const TObject* AObject, const TObject* AOwner);
  void WriteDestroy(TNxLogLevel ALevel, const TObject* AObject, const TObject* AOwner);
};

class TNxStopWatchLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  void AfterUnitInitialization();
  void BeforeConnectonDialog();
  void BeforeLoginDialog();
  void AfterShellClick(const String& ACaption);
  void AfterShowSite(const String& AClassName);

 private:
  std::atomic<Cardinal> fStartGx{0};
  std::atomic<Cardinal> fStartSite{0};
};

struct TNxLogWatchRec {
  Cardinal Start = 0;
  Cardinal LastStop = 0;
};

class TNxSCMLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  void StartWatch(TNxLogWatchRec& AWatch);
  void StopWatch(TNxLogWatchRec& AWatch);
  void MeanTime(TNxLogWatchRec& AWatch, const String& AText);
  // "%4d:%s:%s.%s": hours, then minutes and seconds in two digits, milliseconds in three.
  static String FormatElapsed(Cardinal AMilliseconds);
};

class TNxPrintLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  static String FormatPrinterIndexIn(Integer AIndex, const String& ARemark);
  static String FormatPrinterIndexOut(Integer APrinterIndex);
  static String FormatSetPrinterInfo(const String& ADevice, const String& ADriver, const String& APort,
                                     NativeInt ADeviceMode, const String& ARemark);
  // The printer's index, then its device mode, driver, device and port when the index
  // is one of its printers, each line ending with CR LF; a failure ends the text.
  static String GetPrinterInfo(const TPrinter* APrinter);
};

// Runs a procedure and warns when the process's count of GUI objects changed meanwhile.
// This platform has no GUI objects: the count of the process's open handles
// (nx_os::OpenHandleCount) stands in.
class TNxGDIHandlesLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  // While the log is not active only runs AProc. A change is written also when AProc
  // raises (the exception goes on).
  void LogDifference(const std::function<void()>& AProc, const String& AInfo);
};

// Members of a group that join it when they are made.
class TNxGroupMemberLog : public TNxCustomLog {
 public:
  TNxGroupMemberLog(const String& AName, bool ACanReadConfiguration, TNxCustomLog* AGroup)
      : TNxCustomLog(AName, ACanReadConfiguration) {
    SetSupperiorLog(AGroup);
  }
};
class TNxWindowsInfoLog : public TNxGroupMemberLog {
 public:
  using TNxGroupMemberLog::TNxGroupMemberLog;
};
class TNxUnusedNumbersLog : public TNxGroupMemberLog {
 public:
  using TNxGroupMemberLog::TNxGroupMemberLog;
};
class TNxWexoBILog : public TNxGroupMemberLog {
 public:
  using TNxGroupMemberLog::TNxGroupMemberLog;
};
class TNxNPSLog : public TNxGroupMemberLog {
 public:
  using TNxGroupMemberLog::TNxGroupMemberLog;
};
class TNxBusinessRollLog : public TNxGroupMemberLog {
 public:
  using TNxGroupMemberLog::TNxGroupMemberLog;
};
class TNxDatasetLog : public TNxGroupMemberLog {
 public:
  using TNxGroupMemberLog::TNxGroupMemberLog;
};
class TNxWexoDataProtectionReportExportErrorLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
};
class TNxWebAPIMonitoringLog : public TNxGroupMemberLog {
 public:
  using TNxGroupMemberLog::TNxGroupMemberLog;
};
class TNxWebAPIMonitoringProfilingLog : public TNxWebAPIMonitoringLog {
 public:
  using TNxWebAPIMonitoringLog::TNxWebAPIMonitoringLog;
  void ReadConfiguration(const TMemIniFile& AIni) override;
  Cardinal Threshold() const { return fThreshold.load(); }

 private:
  std::atomic<Cardinal> fThreshold{0};
};
class TNxWebAPISecurityLog : public TNxWebAPIMonitoringLog {
 public:
  using TNxWebAPIMonitoringLog::TNxWebAPIMonitoringLog;
  void FilterSecurityObjects(TNxLogLevel ALevel, const String& AName, const String& ADescription,
                             const std::vector<String>* AOIDs);
};

// ---------------------------------------------------------------------------
// The fine-level front end.

class CFxLog {
 public:
  CFxLog() = delete;
  static TNxLogLevel MapLevel(TNxFineLogLevel ALevel);
  static void Log(TNxCustomLog* ALog, TNxFineLogLevel ALevel, const String& AText);
  // AGetText runs only when the event will be written to ALog (no system-log fallback).
  static void Log(TNxCustomLog* ALog, TNxFineLogLevel ALevel, const std::function<String()>& AGetText);
  static void Log(TNxCustomLog* ALog, TNxFineLogLevel ALevel, const String& AText, TVarRecs AParams);
  static void LogFmt(TNxCustomLog* ALog, TNxFineLogLevel ALevel, const String& AText, TVarRecs AParams);
  static void WithLogProc(TNxCustomLog* ALog, const String& AText, const std::function<void()>& AProc);
  static void ThreadProc(TNxCustomLog* ALog, const String& AText, const std::function<void()>& AProc);
};

// ---------------------------------------------------------------------------
// Configuration and the module's logs.

// Reads the logging configuration of all logs ("ULVEX.CFG" with [Client] and [Server]).
void ReadLogsConfiguration(const String& AName);

class TNxTimer;

// The logs manager: owns the refresh of the logging configuration, a timer "Logs" whose
// thread re-reads the configuration. The refresh runs only when this module's file has
// the extension ".exe", ".bpl" or none, so the driver module (".vur") has no timer.
class TNxLogsManager : public TObject {
 public:
  TNxLogsManager();
  // Stops the timer and waits for its thread.
  ~TNxLogsManager() override;
  static bool RefreshAllowedFor(const String& AModuleFileName);
  static void RefreshLogsConfiguration();
  // The configured refresh interval (seconds x 1000, at least 10000 ms) onto the timer,
  // when there is one; it applies from the timer's next cycle.
  static void UpdateRefreshInterval();
  // Creates the timer "Logs" with an interval of 10000 ms and starts it; the first
  // refresh comes one interval later.
  void StartRefreshThread();
  // The refresh timer; nil when none was started.
  TNxTimer* Timer() const;
  // The file the refresh rule looks at: this module's own file, or the one named here
  // (test programs run as the driver module does). Empty: this module's file again.
  static void SetModuleFileNameForRefresh(const String& AFileName);

 private:
  TOwnedPtr<TNxTimer> fTimer;
};

// The logs manager of the unit (nil outside the unit's lifetime).
TNxLogsManager* LogsManager();

// The global system log "SysLog" (nil outside the unit's lifetime) and the module's
// other named logs.
TNxCustomLog* SysLog();
TNxCustomLog* FindModuleLog(const String& AName);
template <class T>
T* ModuleLog(const String& AName) {
  return dynamic_cast<T*>(FindModuleLog(AName));
}

// Unit initialisation: the log file's state (uLogFile), the list of logs and the
// module's named logs; from then on failures that cannot be raised
// (ReportUnraisedFailure, platform/os/DebugOutput) go to the system log while it is active.
// Finalisation frees them and sends such failures back to standard error.
void LogsUnitInitialization();
void LogsUnitFinalization();

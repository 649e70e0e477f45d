// TNxUlvexClientACE: serves INxUlvexClientACe from section [Client] of "ULVEX.CFG".
// A key that is absent or malformed keeps its default.
#pragma once

#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "base/lib/Core/frame/settings/uUlvexConfigSectionACe.h"

// The server name the client settings give when the file names none.
extern const char16_t* const kNxLoopbackHostName;

// Holds the client settings in private fields and offers them through the interface as read-only
// getters. The protected hooks fill the fields: DoFillConfigSections says which section to look
// for, DoSetDefaults sets the starting values, and DoReadSection overlays those found in the file,
// so defaults have to come before reading. Each getter goes through the inherited Get instead of
// returning its field directly, and a new getter should do the same. DoLogConfiguration uses these
// getters too, so logging and callers take the same path.
class TNxUlvexClientACE : public TInterfaced<TNxUlvexConfigSectionACe, INxUlvexClientACe> {
 public:
  // The call is qualified with the base class on purpose: a plain Lock() here would call this same
  // override and recurse without end. Unlock follows the same pattern.
  void Lock() override { TNxUlvexConfigSectionACe::Lock(); }
  void Unlock() override { TNxUlvexConfigSectionACe::Unlock(); }
  bool GetLocal() override { return Get(fLocal); }
  String GetHelpUrl() override { return Get(fHelpUrl); }
  Integer GetLimitForUseSeldat() override { return Get(fLimitForUseSeldat); }
  bool GetUseCzechCollate() override { return Get(fUseCzechCollate); }
  bool GetScaleUI() override { return Get(fScaleUI); }
  String GetNPSTestID() override { return Get(fNPSTestID); }
  Integer GetNPSMinMinToDownload() override { return Get(fNPSMinMinToDownload); }
  Integer GetNPSMinMinToSend() override { return Get(fNPSMinMinToSend); }
  Integer GetNPSMinMinToShowOtherQuestion() override { return Get(fNPSMinMinToShowOtherQuestion); }
  String GetServerName() override { return Get(fServerName); }
  Integer GetPagingCacheMaxAge() override { return Get(fPagingCacheMaxAge); }
  Integer GetPagingCacheMaxItems() override { return Get(fPagingCacheMaxItems); }
  Integer GetBusinessObjectCacheMaxAge() override { return Get(fBusinessObjectCacheMaxAge); }
  Integer GetBusinessObjectCacheMaxItems() override { return Get(fBusinessObjectCacheMaxItems); }
  Integer GetBusinessRollCacheMaxAge() override { return Get(fBusinessRollCacheMaxAge); }
  Integer GetBusinessRollCacheMaxItems() override { return Get(fBusinessRollCacheMaxItems); }
  Integer GetDelayToShowWhisperer() override { return Get(fDelayToShowWhisperer); }
  bool GetChromiumCacheInMemory() override { return Get(fChromiumCacheInMemory); }
  Integer GetSecurityRollAllowedIDsCacheMaxAge() override { return Get(fSecurityRollAllowedIDsCacheMaxAge); }
  bool GetModalDialogVeil() override { return Get(fModalDialogVeil); }
  bool GetScriptingARCE() override { return Get(fScriptingARCE); }
  bool GetScriptingARCECheckUseAfterFree() override { return Get(fScriptingARCECheckUseAfterFree); }
  bool GetScriptingARCELogCallstackWhenCreated() override { return Get(fScriptingARCELogCallstackWhenCreated); }
  bool GetGlobalScriptingLock() override { return Get(fGlobalScriptingLock); }
  Integer GetAPIScriptingARCE() override { return Get(fAPIScriptingARCE); }
  bool GetRptFuncIfErrorAsFalse() override { return Get(fRptFuncIfErrorAsFalse); }
  // This getter and the next two carry no Get prefix; the names are set by the interface they
  // override, so they cannot be renamed here alone.
  bool SafeDDL() override { return Get(fSafeDDL); }
  bool BackupReadCommited() override { return Get(fBackupReadCommited); }
  Integer ScriptingStackCount() override { return Get(fScriptingStackCount); }
  Integer GetDBExportThreadCount() override { return Get(fDBExportThreadCount); }
  bool GetGlobalPrintingLock() override { return Get(fGlobalPrintingLock); }
  Integer GetIdleMinutToTest() override { return Get(fIdleMinutToTest); }
  bool GetShowChromiumDevTool() override { return Get(fShowChromiumDevTool); }
  Integer GetThrottleLatency() override { return Get(fThrottleLatency); }
  bool GetPreviewWithoutPrinter() override { return Get(fPreviewWithoutPrinter); }

 protected:
  // Names the section that belongs to this class; the keys read in DoReadSection are looked up
  // there.
  void DoFillConfigSections(TStrings* ASections) override;
  void DoSetDefaults() override;
  // Relies on DoSetDefaults having run, since the present field values serve as fallbacks.
  void DoReadSection(INxSectionReader* AReader) override;
  void DoLogConfiguration(INxCfgSectionLog* ALog) override;

 private:
  // The empty braces give each field a defined zero, false or empty value from construction on.
  // These are not the defaults of the settings: fLocal begins as false here and becomes true in
  // DoSetDefaults.
  bool fLocal{};
  String fHelpUrl{};
  Integer fLimitForUseSeldat{};
  bool fUseCzechCollate{};
  bool fScaleUI{};
  String fNPSTestID{};
  Integer fNPSMinMinToDownload{};
  Integer fNPSMinMinToSend{};
  Integer fNPSMinMinToShowOtherQuestion{};
  String fServerName{};
  Integer fPagingCacheMaxAge{};
  Integer fPagingCacheMaxItems{};
  Integer fBusinessObjectCacheMaxAge{};
  Integer fBusinessObjectCacheMaxItems{};
  Integer fBusinessRollCacheMaxAge{};
  Integer fBusinessRollCacheMaxItems{};
  Integer fDelayToShowWhisperer{};
  bool fChromiumCacheInMemory{};
  Integer fSecurityRollAllowedIDsCacheMaxAge{};
  bool fModalDialogVeil{};
  bool fScriptingARCE{};
  bool fScriptingARCECheckUseAfterFree{};
  bool fScriptingARCELogCallstackWhenCreated{};
  bool fGlobalScriptingLock{};
  Integer fAPIScriptingARCE{};
  bool fRptFuncIfErrorAsFalse{};
  bool fSafeDDL{};
  bool fBackupReadCommited{};
  Integer fScriptingStackCount{};
  // Holds 0 until DoSetDefaults stores the processor count.
  Integer fDBExportThreadCount{};
  bool fGlobalPrintingLock{};
  // Signed by need, because the default is -1.
  Integer fIdleMinutToTest{};
  bool fShowChromiumDevTool{};
  Integer fThrottleLatency{};
  bool fPreviewWithoutPrinter{};
};

/*
 * Gives the client settings their values in steps that share the private fields: DoSetDefaults
 * writes a starting value into each field, DoReadSection replaces it with what the section holds,
 * and DoLogConfiguration reports the result through the getters. The order matters, because
 * reading hands the present field value to the reader as the fallback. A new setting therefore
 * needs a line in the defaults and one in the reading, and one in the log if it is to be reported.
 * Each of these steps runs the base class's version first.
 */
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"

#include "platform/os/SystemInfo.h"

// Shared with the script debugger settings, which take it as their default IP. A const pointer at
// namespace scope has internal linkage by default; the extern declaration in the included header
// is what makes this definition visible to other files, so that include has to stay.
const char16_t* const kNxLoopbackHostName = u"localhost";

// The text has to match the section name used in the file. It is added to the list the caller
// passes in, which is neither created nor cleared here.
void TNxUlvexClientACE::DoFillConfigSections(TStrings* ASections) { ASections->Add(u"Client"); }

// Puts each field in a known state, so that DoReadSection has a fallback for a missing key.
// Running it again before another read also drops the values left from the earlier one.
void TNxUlvexClientACE::DoSetDefaults() {
  TNxUlvexConfigSectionACe::DoSetDefaults();
  fLocal = true;
  fHelpUrl = String();
  fLimitForUseSeldat = 200;
  fUseCzechCollate = false;
  fScaleUI = true;
  fNPSTestID = String();
  fNPSMinMinToDownload = 180;
  fNPSMinMinToSend = 180;
  fNPSMinMinToShowOtherQuestion = 259200;
  fServerName = kNxLoopbackHostName;
  fPagingCacheMaxAge = 60;
  fPagingCacheMaxItems = 20;
  fBusinessObjectCacheMaxAge = 60;
  fBusinessObjectCacheMaxItems = 1000;
  fBusinessRollCacheMaxAge = 60;
  fBusinessRollCacheMaxItems = 1000;
  fDelayToShowWhisperer = 600;
  fChromiumCacheInMemory = false;
  fSecurityRollAllowedIDsCacheMaxAge = 0;
  fModalDialogVeil = true;
  fScriptingARCE = false;
  fScriptingARCECheckUseAfterFree = false;
  fScriptingARCELogCallstackWhenCreated = false;
  fGlobalScriptingLock = false;
  fAPIScriptingARCE = 0;
  fRptFuncIfErrorAsFalse = false;
  fSafeDDL = false;
  fBackupReadCommited = false;
  fScriptingStackCount = 1000;
  // Taken from the machine instead of being fixed, so the default varies: where 8 processors are
  // reported, it is 8. A DBExportThreadCount key in the file overrides it.
  fDBExportThreadCount = nx_os::ProcessorCount();
  fGlobalPrintingLock = false;
  // The one negative literal among these defaults, so code that uses the setting has to allow for
  // -1.
  fIdleMinutToTest = -1;
  fShowChromiumDevTool = false;
  fThrottleLatency = 0;
  fPreviewWithoutPrinter = false;
}

// Each line passes the field both as fallback and as target. With no PagingCacheMaxItems key the
// reader is given 20 and the field stays 20; with a value of 50 it becomes 50. Without
// DoSetDefaults beforehand, the fallback would be the zero, false or empty value from the header's
// initialisers, or the value of a previous read.
void TNxUlvexClientACE::DoReadSection(INxSectionReader* AReader) {
  TNxUlvexConfigSectionACe::DoReadSection(AReader);
  fLocal = AReader->ReadBool(u"Local", fLocal);
  fHelpUrl = AReader->ReadString(u"HelpUrl", fHelpUrl);
  fLimitForUseSeldat = AReader->ReadInteger(u"LimitForUseSeldat", fLimitForUseSeldat);
  fUseCzechCollate = AReader->ReadBool(u"UseCzechCollate", fUseCzechCollate);
  fScaleUI = AReader->ReadBool(u"ScaleUI", fScaleUI);
  fNPSTestID = AReader->ReadString(u"NPSTestID", fNPSTestID);
  fNPSMinMinToDownload = AReader->ReadInteger(u"NPSMinMinToDownload", fNPSMinMinToDownload);
  fNPSMinMinToSend = AReader->ReadInteger(u"NPSMinMinToSend", fNPSMinMinToSend);
  fNPSMinMinToShowOtherQuestion = AReader->ReadInteger(u"NPSMinMinToShowOtherQuestion", fNPSMinMinToShowOtherQuestion);
  fServerName = AReader->ReadString(u"ServerName", fServerName);
  fPagingCacheMaxAge = AReader->ReadInteger(u"PagingCacheMaxAge", fPagingCacheMaxAge);
  fPagingCacheMaxItems = AReader->ReadInteger(u"PagingCacheMaxItems", fPagingCacheMaxItems);
  fBusinessObjectCacheMaxAge = AReader->ReadInteger(u"BusinessObjectCacheMaxAge", fBusinessObjectCacheMaxAge);
  fBusinessObjectCacheMaxItems = AReader->ReadInteger(u"BusinessObjectCacheMaxItems", fBusinessObjectCacheMaxItems);
  fBusinessRollCacheMaxAge = AReader->ReadInteger(u"BusinessRollCacheMaxAge", fBusinessRollCacheMaxAge);
  fBusinessRollCacheMaxItems = AReader->ReadInteger(u"BusinessRollCacheMaxItems", fBusinessRollCacheMaxItems);
  fDelayToShowWhisperer = AReader->ReadInteger(u"DelayToShowWhisperer", fDelayToShowWhisperer);
  fChromiumCacheInMemory = AReader->ReadBool(u"ChromiumCacheInMemory", fChromiumCacheInMemory);
  fSecurityRollAllowedIDsCacheMaxAge = AReader->ReadInteger(u"SecurityRollAllowedIDsCacheMaxAge", fSecurityRollAllowedIDsCacheMaxAge);
  fModalDialogVeil = AReader->ReadBool(u"ModalDialogVeil", fModalDialogVeil);
  fScriptingARCE = AReader->ReadBool(u"ScriptingARCE", fScriptingARCE);
  fScriptingARCECheckUseAfterFree = AReader->ReadBool(u"ScriptingARCECheckUseAfterFree", fScriptingARCECheckUseAfterFree);
  fScriptingARCELogCallstackWhenCreated = AReader->ReadBool(u"ScriptingARCELogCallstackWhenCreated", fScriptingARCELogCallstackWhenCreated);
  fGlobalScriptingLock = AReader->ReadBool(u"GlobalScriptingLock", fGlobalScriptingLock);
  fAPIScriptingARCE = AReader->ReadInteger(u"APIScriptingARCE", fAPIScriptingARCE);
  fRptFuncIfErrorAsFalse = AReader->ReadBool(u"RptFuncIfErrorAsFalse", fRptFuncIfErrorAsFalse);
  fSafeDDL = AReader->ReadBool(u"SafeDDL", fSafeDDL);
  // The key text is part of the file format, spelled exactly like this. Changing the spelling here
  // would make existing files fall back to the default.
  fBackupReadCommited = AReader->ReadBool(u"BackupReadCommited", fBackupReadCommited);
  fScriptingStackCount = AReader->ReadInteger(u"ScriptingStackCount", fScriptingStackCount);
  // The fallback is the processor count stored by DoSetDefaults, so the system is not asked again
  // while reading.
  fDBExportThreadCount = AReader->ReadInteger(u"DBExportThreadCount", fDBExportThreadCount);
  fGlobalPrintingLock = AReader->ReadBool(u"GlobalPrintingLock", fGlobalPrintingLock);
  fIdleMinutToTest = AReader->ReadInteger(u"IdleMinutToTest", fIdleMinutToTest);
  fShowChromiumDevTool = AReader->ReadBool(u"ShowChromiumDevTool", fShowChromiumDevTool);
  fThrottleLatency = AReader->ReadInteger(u"ThrottleLatency", fThrottleLatency);
  fPreviewWithoutPrinter = AReader->ReadBool(u"PreviewWithoutPrinter", fPreviewWithoutPrinter);
}

// "ScriptingARCELogCallstackWhenCreated", "RptFuncIfErrorAsFalse" and
// "ScriptingStackCount" are not written.
void TNxUlvexClientACE::DoLogConfiguration(INxCfgSectionLog* ALog) {
  TNxUlvexConfigSectionACe::DoLogConfiguration(ALog);
  // Values come from the getters, not from the fields, so the log shows what a user of the
  // interface receives. The names repeat the keys of DoReadSection, which lets a logged value be
  // matched to its line in the file.
  ALog->LogValue(u"Local", GetLocal());
  ALog->LogValue(u"HelpUrl", GetHelpUrl());
  ALog->LogValue(u"LimitForUseSeldat", GetLimitForUseSeldat());
  ALog->LogValue(u"UseCzechCollate", GetUseCzechCollate());
  ALog->LogValue(u"ScaleUI", GetScaleUI());
  ALog->LogValue(u"NPSTestID", GetNPSTestID());
  ALog->LogValue(u"NPSMinMinToDownload", GetNPSMinMinToDownload());
  ALog->LogValue(u"NPSMinMinToSend", GetNPSMinMinToSend());
  ALog->LogValue(u"NPSMinMinToShowOtherQuestion", GetNPSMinMinToShowOtherQuestion());
  ALog->LogValue(u"ServerName", GetServerName());
  ALog->LogValue(u"PagingCacheMaxAge", GetPagingCacheMaxAge());
  ALog->LogValue(u"PagingCacheMaxItems", GetPagingCacheMaxItems());
  ALog->LogValue(u"BusinessObjectCacheMaxAge", GetBusinessObjectCacheMaxAge());
  ALog->LogValue(u"BusinessObjectCacheMaxItems", GetBusinessObjectCacheMaxItems());
  ALog->LogValue(u"BusinessRollCacheMaxAge", GetBusinessRollCacheMaxAge());
  ALog->LogValue(u"BusinessRollCacheMaxItems", GetBusinessRollCacheMaxItems());
  ALog->LogValue(u"DelayToShowWhisperer", GetDelayToShowWhisperer());
  ALog->LogValue(u"ChromiumCacheInMemory", GetChromiumCacheInMemory());
  ALog->LogValue(u"SecurityRollAllowedIDsCacheMaxAge", GetSecurityRollAllowedIDsCacheMaxAge());
  ALog->LogValue(u"ModalDialogVeil", GetModalDialogVeil());
  ALog->LogValue(u"ScriptingARCE", GetScriptingARCE());
  ALog->LogValue(u"ScriptingARCECheckUseAfterFree", GetScriptingARCECheckUseAfterFree());
  ALog->LogValue(u"GlobalScriptingLock", GetGlobalScriptingLock());
  ALog->LogValue(u"APIScriptingARCE", GetAPIScriptingARCE());
  ALog->LogValue(u"SafeDDL", SafeDDL());
  ALog->LogValue(u"BackupReadCommited", BackupReadCommited());
  // Shows the count in force even when the file gives none, which makes the machine-dependent
  // default visible.
  ALog->LogValue(u"DBExportThreadCount", GetDBExportThreadCount());
  ALog->LogValue(u"GlobalPrintingLock", GetGlobalPrintingLock());
  ALog->LogValue(u"IdleMinutToTest", GetIdleMinutToTest());
  ALog->LogValue(u"ShowChromiumDevTool", GetShowChromiumDevTool());
  ALog->LogValue(u"ThrottleLatency", GetThrottleLatency());
  ALog->LogValue(u"PreviewWithoutPrinter", GetPreviewWithoutPrinter());
}

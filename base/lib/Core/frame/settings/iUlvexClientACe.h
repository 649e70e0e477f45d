// INxUlvexClientACe: the client settings of section [Client] of "ULVEX.CFG" (served by
// TNxUlvexClientACE, uUlvexClientACe): caches and their lifetimes, scripting and
// user-interface switches and a few server-side choices. One getter per key, in the
// order the keys are read.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

// Gives callers read access to the client settings through an extension of the application
// context. The getters are pure virtual, so a new one must also be implemented by the class that
// serves the interface, or that class can no longer be instantiated.
class INxUlvexClientACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{23884961-80F8-4130-B60C-A5CF540A67C1}");
  // TNxPlatformSettings keeps its own Local, ServerName and ThrottleLatency from the same section,
  // read by ReadClient, so a change to how one of these keys is interpreted concerns both places.
  virtual bool GetLocal() = 0;
  virtual String GetHelpUrl() = 0;
  virtual Integer GetLimitForUseSeldat() = 0;
  virtual bool GetUseCzechCollate() = 0;
  virtual bool GetScaleUI() = 0;
  virtual String GetNPSTestID() = 0;
  virtual Integer GetNPSMinMinToDownload() = 0;
  virtual Integer GetNPSMinMinToSend() = 0;
  virtual Integer GetNPSMinMinToShowOtherQuestion() = 0;
  // Also the fallback of the BI settings: TNxUlvexBIACE::GetServerName takes this value when its
  // own section names no server.
  virtual String GetServerName() = 0;
  virtual Integer GetPagingCacheMaxAge() = 0;
  virtual Integer GetPagingCacheMaxItems() = 0;
  virtual Integer GetBusinessObjectCacheMaxAge() = 0;
  virtual Integer GetBusinessObjectCacheMaxItems() = 0;
  virtual Integer GetBusinessRollCacheMaxAge() = 0;
  virtual Integer GetBusinessRollCacheMaxItems() = 0;
  virtual Integer GetDelayToShowWhisperer() = 0;
  virtual bool GetChromiumCacheInMemory() = 0;
  virtual Integer GetSecurityRollAllowedIDsCacheMaxAge() = 0;
  virtual bool GetModalDialogVeil() = 0;
  virtual bool GetScriptingARCE() = 0;
  virtual bool GetScriptingARCECheckUseAfterFree() = 0;
  virtual bool GetScriptingARCELogCallstackWhenCreated() = 0;
  virtual bool GetGlobalScriptingLock() = 0;
  virtual Integer GetAPIScriptingARCE() = 0;
  virtual bool GetRptFuncIfErrorAsFalse() = 0;
  virtual bool SafeDDL() = 0;
  virtual bool BackupReadCommited() = 0;
  virtual Integer ScriptingStackCount() = 0;
  virtual Integer GetDBExportThreadCount() = 0;
  virtual bool GetGlobalPrintingLock() = 0;
  virtual Integer GetIdleMinutToTest() = 0;
  virtual bool GetShowChromiumDevTool() = 0;
  virtual Integer GetThrottleLatency() = 0;
  virtual bool GetPreviewWithoutPrinter() = 0;
};

#include "base/lib/Core/uFrameUnits.h"

#include "adopted/sqlite3/libsqlite3Wrapper.h"
#include "base/lib/Core/uAppContext.h"
#include "base/lib/Core/uAppContextExt.h"
#include "base/lib/Core/uCfgReaderACe.h"
#include "base/lib/Core/uCmdLineSwitchesLog.h"
#include "base/lib/Core/uContainers.h"
#include "base/lib/Core/uDLLHooks.h"
#include "base/lib/Core/uDLLProject.h"
#include "base/lib/Core/uLogs.h"
#include "base/lib/Core/uMarshal.h"
#include "base/lib/Core/uStructureManager.h"

void FrameUnitsInitialization() {
  LogsUnitInitialization();
  WriteStartupLogLines();
  MarshalUnitInitialization();
  ContainersUnitInitialization();
  AppContextExtUnitInitialization();
  AppContextUnitInitialization();
  CfgReaderACeUnitInitialization();
  DLLHooksUnitInitialization();
  DLLProjectUnitInitialization();
  StructureManagerUnitInitialization();
}

void FrameUnitsFinalization() {
  StructureManagerUnitFinalization();
  DLLProjectUnitFinalization();
  DLLHooksUnitFinalization();
  CfgReaderACeUnitFinalization();
  AppContextUnitFinalization();
  AppContextExtUnitFinalization();
  ContainersUnitFinalization();
  MarshalUnitFinalization();
  LogsUnitFinalization();
  SQLite3WrapperUnitFinalization();
}

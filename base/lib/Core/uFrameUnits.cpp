/*
 * Starts and stops the units of the frame in one fixed order. Finalization walks the
 * initialization list backwards, so a unit goes down before those that were started ahead of it.
 * The two lists are not exact mirrors: the backend units have only an initialization call here,
 * the SQLite wrapper only a finalization call. Neither function catches exceptions, so one that
 * escapes a step skips the remaining steps.
 */
#include "base/lib/Core/uFrameUnits.h"

#include "adopted/sqlite3/libsqlite3Wrapper.h"
#include "base/lib/Core/Backend.Entity.h"
#include "base/lib/Core/Backend.Repos.h"
#include "base/lib/Core/System.Threading.nx.h"
#include "base/lib/Core/uAppContext.h"
#include "base/lib/Core/uAppContextExt.h"
#include "base/lib/Core/uCfgReaderACe.h"
#include "base/lib/Core/uCmdLineSwitchesLog.h"
#include "base/lib/Core/uContainers.h"
#include "base/lib/Core/uDLLHooks.h"
#include "base/lib/Core/uDLLProject.h"
#include "base/lib/Core/uExceptionHookLog.h"
#include "base/lib/Core/iScriptEngine.h"
#include "base/lib/Core/uLogs.h"
#include "base/lib/Core/uMarshal.h"
#include "base/lib/Core/uObjectSpaceHelpers.h"
#include "base/lib/Core/uBOLinkManager.h"
#include "base/lib/Core/uSecurityOperations.h"
#include "base/lib/Core/uObjects.h"
#include "base/lib/Core/uStructureManager.h"
#include "nx/zud/iNxStyle.h"
#include "nx/zud/uNxStackWalk.h"

void FrameUnitsInitialization() {
  NxStackWalkUnitInitialization();
  LogsUnitInitialization();
  // Placed after the log unit's initialization and before the remaining units start.
  WriteStartupLogLines();
  ExceptionHookLogUnitInitialization();
  MarshalUnitInitialization();
  ContainersUnitInitialization();
  AppContextExtUnitInitialization();
  AppContextUnitInitialization();
  CfgReaderACeUnitInitialization();
  ObjectsUnitInitialization();
  ThreadPoolUnitInitialization();
  DLLHooksUnitInitialization();
  DLLProjectUnitInitialization();
  StructureManagerUnitInitialization();
  ObjectSpaceHelpersUnitInitialization();
  SecurityOperationsUnitInitialization();
  BOLinkManagerUnitInitialization();
  // This unit and the next have no matching call in FrameUnitsFinalization.
  BackendEntityUnitInitialization();
  BackendReposUnitInitialization();
  ScriptEngineUnitInitialization();
}

void FrameUnitsFinalization() {
  ScriptEngineUnitFinalization();
  BOLinkManagerUnitFinalization();
  SecurityOperationsUnitFinalization();
  ObjectSpaceHelpersUnitFinalization();
  StructureManagerUnitFinalization();
  // Clears the style reference before the project and hook units are finalized; nothing in
  // FrameUnitsInitialization sets it.
  SetNxStyleReference(nullptr);
  DLLProjectUnitFinalization();
  DLLHooksUnitFinalization();
  // The default pool's threads are joined while the contexts and logs still exist.
  ThreadPoolUnitFinalization();
  ObjectsUnitFinalization();
  CfgReaderACeUnitFinalization();
  AppContextUnitFinalization();
  AppContextExtUnitFinalization();
  ContainersUnitFinalization();
  MarshalUnitFinalization();
  ExceptionHookLogUnitFinalization();
  LogsUnitFinalization();
  NxStackWalkUnitFinalization();
  // Comes last, after the logs and contexts are finalized.
  SQLite3WrapperUnitFinalization();
}

/*
 * Starts and stops the units of the application frame from two hand-ordered lists. Logging comes
 * up first and goes down near the end, so the units in between can rely on it throughout their
 * lives. Contexts are started before the thread pool, the project units and the business class
 * units, and are finalised after them. A unit added to the start list needs its end step, if it
 * has one, at the mirrored place in the other list.
 */
#include "base/lib/Core/module/uFrameUnits.h"

#include "adopted/sqlite3/libsqlite3Wrapper.h"
#include "base/lib/Core/backend/commands/Backend.Entity.h"
#include "base/lib/Core/backend/commands/Backend.Repos.h"
#include "base/lib/Core/frame/threads/System.Threading.nx.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/context/uAppContextExt.h"
#include "base/lib/Core/frame/context/uCfgReaderACe.h"
#include "base/lib/Core/frame/logs/uCmdLineSwitchesLog.h"
#include "base/lib/Core/data/uContainers.h"
#include "base/lib/Core/frame/projects/uDLLHooks.h"
#include "base/lib/Core/frame/projects/uDLLProject.h"
#include "base/lib/Core/frame/logs/uExceptionHookLog.h"
#include "base/lib/Core/model/iScriptEngine.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/data/uMarshal.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "base/lib/Core/objects/business/uBOLinkManager.h"
#include "base/lib/Core/objects/business/uSecurityOperations.h"
#include "base/lib/Core/frame/settings/uObjects.h"
#include "base/lib/Core/model/uStructureManager.h"
#include "nx/zud/runtime/iNxStyle.h"
#include "nx/zud/threads/uNxStackWalk.h"

void FrameUnitsInitialization() {
  NxStackWalkUnitInitialization();
  LogsUnitInitialization();
  // Has to follow LogsUnitInitialization, because the lines are written to the log which that call
  // sets up.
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
  // Drops the global style reference while the context units are still up, so that it does not
  // keep an object of a context alive past their finalisation.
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
  // Has no counterpart in the start list.
  SQLite3WrapperUnitFinalization();
}

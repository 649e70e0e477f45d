#include "base/lib/Core/module/uFrameUnits.h"

#include "adopted/sqlite3/libsqlite3Wrapper.h"
#include "base/lib/Core/backend/Backend.Entity.h"
#include "base/lib/Core/backend/Backend.Repos.h"
#include "base/lib/Core/frame/System.Threading.nx.h"
#include "base/lib/Core/frame/uAppContext.h"
#include "base/lib/Core/frame/uAppContextExt.h"
#include "base/lib/Core/frame/uCfgReaderACe.h"
#include "base/lib/Core/frame/uCmdLineSwitchesLog.h"
#include "base/lib/Core/data/uContainers.h"
#include "base/lib/Core/frame/uDLLHooks.h"
#include "base/lib/Core/frame/uDLLProject.h"
#include "base/lib/Core/frame/uExceptionHookLog.h"
#include "base/lib/Core/model/iScriptEngine.h"
#include "base/lib/Core/frame/uLogs.h"
#include "base/lib/Core/data/uMarshal.h"
#include "base/lib/Core/objects/uObjectSpaceHelpers.h"
#include "base/lib/Core/objects/uBOLinkManager.h"
#include "base/lib/Core/objects/uSecurityOperations.h"
#include "base/lib/Core/frame/uObjects.h"
#include "base/lib/Core/model/uStructureManager.h"
#include "nx/zud/iNxStyle.h"
#include "nx/zud/uNxStackWalk.h"

void FrameUnitsInitialization() {
  NxStackWalkUnitInitialization();
  LogsUnitInitialization();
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
  SQLite3WrapperUnitFinalization();
}

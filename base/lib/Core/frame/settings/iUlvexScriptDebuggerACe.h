// INxUlvexScriptDebuggerACe: section [ScriptDebugger] of "ULVEX.CFG" (where the script
// debugger listens).
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

class INxUlvexScriptDebuggerACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{D8570B49-8FBA-49A9-BA56-FCFB964E8E1B}");
  virtual String GetIP() = 0;
  virtual Integer GetPort() = 0;
  virtual bool GetEnabled() = 0;
};

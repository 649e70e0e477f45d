// INxUlvexClientACe: the client settings of section [Client] of "ULVEX.CFG" as the rest
// of the framework asks for them. Only the settings read by the units built so far are
// declared; the settings extension that serves them comes with the configuration.
#pragma once

#include "nx/zud/iAppContext.h"
#include "platform/Types.h"

class INxUlvexClientACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{23884961-80F8-4130-B60C-A5CF540A67C1}");
  // "UseCzechCollate": the database collation names of the Czech variant are used.
  virtual bool GetUseCzechCollate() = 0;
  // "ScriptingStackCount" (default 1000): the frame limit of a thread's scripting context.
  virtual Integer ScriptingStackCount() = 0;
  // "ScriptingARCELogCallstackWhenCreated" (default false): record the native call stack
  // with each new object reference in a variant.
  virtual bool GetScriptingARCELogCallstackWhenCreated() = 0;
};

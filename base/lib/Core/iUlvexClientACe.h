// INxUlvexClientACe: the platform's client settings, read from the [Client] section of
// the configuration file.
#pragma once

#include "nx/zud/iAppContext.h"
#include "platform/Types.h"

class INxUlvexClientACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{23884961-80F8-4130-B60C-A5CF540A67C1}");
  // "ScriptingStackCount" (default 1000): the frame limit of a thread's scripting context.
  virtual Integer ScriptingStackCount() = 0;
  // "ScriptingARCELogCallstackWhenCreated" (default false): record the native call stack
  // with each new object reference in a variant.
  virtual bool GetScriptingARCELogCallstackWhenCreated() = 0;
};

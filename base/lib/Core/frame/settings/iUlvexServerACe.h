// INxUlvexServerACe: section [Server] of "ULVEX.CFG" (the client libraries of the
// database servers).
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

class INxUlvexServerACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{BD78380E-7786-44A2-A9B9-0DD4F7E31B7E}");
  virtual String GetOCIDLL() = 0;
  virtual String GetFBClientDLL() = 0;
  virtual String GetSQLNCLIGUID() = 0;
};

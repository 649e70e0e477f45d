// INxUlvexDataProtectionACe: section [DataProtection] of "ULVEX.CFG".
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

// Exposes one integer setting as a context extension; TNxUlvexProject registers the serving object
// in the project's own context.
class INxUlvexDataProtectionACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{24CB4F1B-E53D-49F9-A218-30EFC150350A}");
  virtual Integer GetCacheLifeSpan() = 0;
};

// INxUlvexTasksACe: section [Tasks] of "ULVEX.CFG".
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

// Exposes one text setting as a context extension, which TNxUlvexProject registers in the
// project's own context.
class INxUlvexTasksACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{F37799AB-4D7E-490E-8370-02BF875FAF1F}");
  virtual String GetURL() = 0;
};

// INxUlvexUnusedNumbersACe: section [UnusedNumbers] of "ULVEX.CFG" (the cleaner of
// unused document numbers).
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

class INxUlvexUnusedNumbersACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{B16089A6-6C9C-4D85-9481-55FBB461CAFE}");
  virtual Integer CleanInterval() = 0;
  virtual Integer CleanCorrectedTimeDelta() = 0;
  virtual Integer NewOrdNumberTryInterval() = 0;
  virtual Integer MaxProcessed() = 0;
  virtual bool CleanerDeactivate() = 0;
};

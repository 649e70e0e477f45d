// INxProjectShutdownACe: a termination flag that long-running work of a project polls.
#pragma once

#include "nx/zud/runtime/iAppContext.h"

class INxProjectShutdownACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{992E6C58-0617-4E95-8C96-CA09D0DE66A1}");
  virtual void Terminate() = 0;
  // False until Terminate; nothing clears it.
  virtual bool Terminated() = 0;
};

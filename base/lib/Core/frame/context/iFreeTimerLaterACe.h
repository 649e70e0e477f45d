// INxFreeTimerLaterACe: takes timers whose owner cannot free them at once; they are
// freed when the context ends.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/SysUtils.h"

class TNxTimer;

NX_DECLARE_EXCEPTION(EFreeTimerLater, Exception);
NX_DECLARE_EXCEPTION(ETimerNotAssigned, EFreeTimerLater);

class INxFreeTimerLaterACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{02591FA7-202B-4D63-BEC7-636B00BA1A8C}");
  // Takes ownership of ATimer; ETimerNotAssigned for none. After the context ended the
  // timer is not taken (it stays its caller's).
  virtual void Add(TNxTimer* ATimer) = 0;
};

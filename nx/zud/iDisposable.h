// INxDisposable: the framework's way of breaking reference cycles at shut-down. An
// object that holds references to others lets them go in Dispose.
#pragma once

#include "platform/Interfaces.h"

class INxDisposable : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{00DF0C74-5CEF-47C5-900F-D1905C1A6FC9}");
  virtual void Dispose() = 0;
};

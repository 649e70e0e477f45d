// INxStyle: the marker through which controls reach the style services of a context.
// It has no methods of its own; holders cast it to the service interface they need.
#pragma once

#include "platform/Interfaces.h"

class INxStyle : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7E0A3C52-4B1D-4F8E-9C2A-51D6B8E0F311}");
};

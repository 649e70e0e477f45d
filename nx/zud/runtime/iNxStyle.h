// INxStyle: the marker through which controls reach the style services of a context.
// It has no methods of its own; holders cast it to the service interface they need.
#pragma once

#include "platform/runtime/Interfaces.h"

class INxStyle : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7C1A79F7-6B00-4C35-A466-3B10B63C1D90}");
};

// The module-wide style reference: the context through which controls reach the style
// services (the GUI project extension sets it; the frame's finalisation releases it).
TIntfPtr<INxStyle> NxStyleReference();
void SetNxStyleReference(const TIntfPtr<INxStyle>& AValue);

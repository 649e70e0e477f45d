// A control that owns a field data link answers for it (a label: IsDataLinkActive,
// GetDataLinkEnabled and SetDataLinkEnabled of its link).
#pragma once

#include "platform/Interfaces.h"

class INxDataLinkControl : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{F4306147-77D5-41D2-B10D-37B0CC5C1368}");
  virtual bool IsDataLinkActive() = 0;
  virtual bool GetDataLinkEnabled() = 0;
  virtual void SetDataLinkEnabled(bool AValue) = 0;
};

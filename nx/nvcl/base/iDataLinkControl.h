// A control that owns a field data link answers for it (a label: IsDataLinkActive,
// GetDataLinkEnabled and SetDataLinkEnabled of its link).
#pragma once

#include "platform/runtime/Interfaces.h"

class INxDataLinkControl : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{F4306147-77D5-41D2-B10D-37B0CC5C1368}");
  virtual bool IsDataLinkActive() = 0;
  virtual bool GetDataLinkEnabled() = 0;
  virtual void SetDataLinkEnabled(bool AValue) = 0;
};

// A data-aware control that applies its read-only state again (from the value last asked
// for) after the data protection of its field changed.
class INxCorrectDataProtectionAccessible : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{72D66ED3-EFF3-4E83-A8B2-2F203E70AC36}");
  virtual void CorrectDataProtectionAccessible() = 0;
};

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

// A control that applies the dataset's data protection to its read-only state: asked again
// when the protection changed.
class INxCorrectDataProtectionAccessible : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6E1B9A24-3C57-4F08-9D2E-A45C7B18F0D3}");
  virtual void CorrectDataProtectionAccessible() = 0;
};

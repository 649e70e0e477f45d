// A windowed control that takes part in the suspension of its alignment: DisableAlign is
// called after the control's own alignment is suspended, EnableAlign after it is resumed.
#pragma once

#include "platform/runtime/Interfaces.h"

class INCLControlOverrideAlign : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4A83DAC1-9F8A-464B-80DA-C5445B742494}");
  virtual void DisableAlign() = 0;
  virtual void EnableAlign() = 0;
};

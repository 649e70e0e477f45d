// The framework's combo box keeps a value beside each item; the helpers that fill combo
// boxes from the floors below it reach the values through this interface.
#pragma once

#include "platform/runtime/Interfaces.h"

#include <vector>

class INxValuedComboBox : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6AFF7483-EB60-4CC2-9803-F7ACD64CC3A3}");
  // Bound to a field: a data field and a data source are set.
  virtual bool IsDataBound() const = 0;
  // Line i is the value of item i.
  virtual void SetValues(const std::vector<String>& AValues) = 0;
};

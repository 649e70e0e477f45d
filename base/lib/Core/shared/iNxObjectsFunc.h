// CFxCOMObjects: finds the framework's COM object behind an interface.
#pragma once

#include "nx/zud/system/uNRLInterfacedObject.h"

class CFxCOMObjects {
 public:
  CFxCOMObjects() = delete;
  // Nil for nil; otherwise the object of the interface's INxInstance, which must be a
  // TNxCOMObject (the runtime's cast errors otherwise).
  static TNxCOMObject* Interface2Instance(IInterface* AInterface);
};

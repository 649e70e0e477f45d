// ZUDWexoSystem: the product line this module belongs to (a build-time constant, 0)
// and the codes that name it.
#pragma once

#include "platform/Types.h"

class ZUDWexoSystem {
 public:
  ZUDWexoSystem() = delete;
  static Byte SystemID() { return 0; }
  static bool IsActualSystem(Byte ASystemID) { return SystemID() == ASystemID; }
  // The identification text of a product line; an unknown id fails an assertion.
  static String SystemIdentification();
  static String SystemIdentification(Byte ASystemID);
  // The two-character code of the running line.
  static String RawSystemCode();
};

// Booleans written as text: "A" (áno) for true, "N" (nie) for false.
#pragma once

#include "platform/runtime/Types.h"

class ZUDBool {
 public:
  ZUDBool() = delete;

  // "A" for true, "N" for false.
  static String ToStr(bool Value);
  // True exactly for "A" or "a"; anything else ("N" and the empty text included) is false.
  static bool ToBool(StringView Value);
};

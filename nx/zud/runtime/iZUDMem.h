// Raw buffers of 16-bit characters, sized in characters (2 bytes each). Allocation
// failure raises EOutOfMemory; nothing else raises.
#pragma once

#include "platform/runtime/Types.h"

class ZUDMem {
 public:
  ZUDMem() = delete;
  // A new uninitialised block of 2 * aLength bytes.
  static void CharGetMem(char16_t*& aP, Integer aLength);
  // A new block of 2 * aSize bytes, filled with zeros.
  static char16_t* CharAllocMem(NativeInt aSize);
  // Resizes to 2 * aLength bytes keeping the head; nil allocates, 0 frees and sets nil.
  static void CharReallocMem(char16_t*& aP, Integer aLength);
  // Frees the block; the pointer keeps its (now dangling) value.
  static void CharFreeMem(char16_t*& aP);
  static void CharFreeMem(char16_t*& aP, Integer aLength);
};

// CRC-32 of zip and zlib (reflected polynomial EDB88320).
#pragma once

#include "platform/runtime/Types.h"

class NALCRC32 {
 public:
  NALCRC32() = delete;

  // The standard CRC-32: register started at FFFFFFFF, final value inverted.
  static Cardinal Calc(const void* ABuffer, Integer ABufSize);
  static Cardinal Calc(const TBytes& ABytes);
  // Over the text's UTF-16LE bytes.
  static Cardinal Calc(StringView AText);
  // The bare register update from AStart, no inversion at either end.
  static Cardinal CalcEx(const void* ABuffer, Integer ABufSize, Cardinal AStart);
  // The register update from AStart, then the final inversion. Buffers longer than
  // 32768 bytes raise ERangeError.
  static Cardinal CalcSameAsPHP(const void* ABuffer, Integer ABufSize, Cardinal AStart);
};

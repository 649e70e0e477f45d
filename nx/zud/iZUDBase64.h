// Base64 (RFC 4648, section 4) of byte arrays. Encoding pads with "=" and adds no
// line breaks; decoding never fails: every character that is not one of the 64
// alphabet characters ("=", blanks, line breaks, non-ASCII) is skipped, and a
// truncated last group gives the bytes its complete sextets determine.
#pragma once

#include "platform/Types.h"

class ZUDBase64 {
 public:
  ZUDBase64() = delete;

  static String EncodeBase64(const TBytes& AData);
  static TBytes DecodeBase64(StringView AText);
};

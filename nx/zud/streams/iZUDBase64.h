// Base64 (RFC 4648, section 4) of byte arrays. Encoding pads with "=" and adds no
// line breaks; decoding never fails: every character that is not one of the 64
// alphabet characters ("=", blanks, line breaks, non-ASCII) is skipped, and a
// truncated last group gives the bytes its complete sextets determine.
#pragma once

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Types.h"

class ZUDBase64 {
 public:
  ZUDBase64() = delete;

  static String EncodeBase64(const TBytes& AData);
  // The whole content of the stream, read from position 0 to the end; the stream's
  // position is restored afterwards, also when reading fails. Any stream class with
  // Position(), SetPosition(), Size() and ReadBuffer(void*, count) serves.
  template <class TStreamClass>
  static String EncodeBase64(TStreamClass* AStream) {
    NX_ASSERT(AStream != nullptr, u"Assertion failure");
    const auto saved = AStream->Position();
    TBytes data;
    try {
      data.resize(static_cast<size_t>(AStream->Size()));
      AStream->SetPosition(0);
      if (!data.empty()) AStream->ReadBuffer(data.data(), static_cast<NativeInt>(data.size()));
    } catch (...) {
      AStream->SetPosition(saved);
      throw;
    }
    AStream->SetPosition(saved);
    return EncodeBase64(data);
  }
  static TBytes DecodeBase64(StringView AText);
};

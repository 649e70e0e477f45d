#include "platform/runtime/GuidUtils.h"

#include "platform/runtime/SecureRandom.h"

TGUID CreateGUID() {
  uint8_t b[16];
  SecureRandomBytes(b, sizeof b);
  b[7] = static_cast<uint8_t>((b[7] & 0x0F) | 0x40);  // version 4 (high nibble of the third field)
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return TGUID::FromBytes(b);
}

TGUID StringToGUID(StringView s) {
  bool ascii = s.size() == 38;
  std::string narrow;
  if (ascii) {
    narrow.reserve(38);
    for (char16_t c : s) {
      if (c > 0x7F) {
        ascii = false;
        break;
      }
      narrow.push_back(static_cast<char>(c));
    }
  }
  if (ascii) {
    try {
      return TGUID::Parse(narrow);
    } catch (const std::invalid_argument&) {
      // not a GUID: the conversion error below tells it
    }
  }
  throw EConvertError(u"'" + String(s) + u"' is not a valid GUID value");
}

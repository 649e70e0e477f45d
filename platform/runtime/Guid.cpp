/*
 * Converts a TGUID to and from its 16 bytes and writes its braced text, with the bytes of the
 * three number fields low byte first and those of D4 in plain order.
 */
#include "platform/runtime/Guid.h"

std::array<uint8_t, 16> TGUID::ToBytes() const {
  std::array<uint8_t, 16> b{};
  // 0x00112233 gives 33 22 11 00.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(D1 >> (8 * i));
  b[4] = static_cast<uint8_t>(D2);
  b[5] = static_cast<uint8_t>(D2 >> 8);
  b[6] = static_cast<uint8_t>(D3);
  b[7] = static_cast<uint8_t>(D3 >> 8);
  for (int i = 0; i < 8; ++i) b[8 + i] = D4[i];
  return b;
}

TGUID TGUID::FromBytes(const uint8_t* b) {
  TGUID g;
  // Widened before shifting, because a high byte moved up 24 bits would not fit a signed int.
  g.D1 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  g.D2 = static_cast<uint16_t>(b[4] | b[5] << 8);
  g.D3 = static_cast<uint16_t>(b[6] | b[7] << 8);
  for (int i = 0; i < 8; ++i) g.D4[i] = b[8 + i];
  return g;
}

String TGUID::ToString() const {
  static const char16_t* hex = u"0123456789ABCDEF";
  String s;
  s.reserve(38);
  auto put = [&](uint64_t v, int digits) {
    // Takes four bits at a time from the top, keeping leading zeros.
    for (int i = digits - 1; i >= 0; --i) s.push_back(hex[(v >> (4 * i)) & 0xF]);
  };
  s.push_back(u'{');
  put(D1, 8);
  s.push_back(u'-');
  put(D2, 4);
  s.push_back(u'-');
  put(D3, 4);
  s.push_back(u'-');
  put(D4[0], 2);
  put(D4[1], 2);
  s.push_back(u'-');
  for (int i = 2; i < 8; ++i) put(D4[i], 2);
  s.push_back(u'}');
  return s;
}

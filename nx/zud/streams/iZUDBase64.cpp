/*
 * Turns bytes into Base64 text and back without keeping any state between calls. Both directions
 * rest on the one alphabet string: encoding indexes it directly, and decoding uses a table worked
 * out from it at compile time, so the two cannot disagree. Decoding collects six bits at a time
 * and puts out three bytes for every four alphabet characters.
 */
#include "nx/zud/streams/iZUDBase64.h"

#include <array>

namespace {

// Values 0 to 63 and the padding character at 64.
constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr uint8_t kNotBase64 = 64;

// The 6-bit value of each character code 33 to 127, or 64 for characters outside the
// alphabet.
constexpr std::array<uint8_t, 95> MakeDecodeTable() {
  std::array<uint8_t, 95> t{};
  for (auto& v : t) v = kNotBase64;
  // The loop stops before index 64, so "=" keeps the value 64 and is skipped like a foreign
  // character.
  for (uint8_t i = 0; i < 64; ++i) t[kAlphabet[i] - 33] = i;
  return t;
}
constexpr std::array<uint8_t, 95> kDecodeTable = MakeDecodeTable();

// The range check must come first: code 127 gives index 94, the last of the table.
uint8_t DecodeValue(char16_t c) { return (c >= 33 && c <= 127) ? kDecodeTable[c - 33] : kNotBase64; }

}  // namespace

String ZUDBase64::EncodeBase64(const TBytes& AData) {
  const size_t n = AData.size();
  String r;
  r.reserve(4 * ((n + 2) / 3));
  size_t i = 0;
  // Written as i + 3 <= n because n - 3 would wrap for fewer than three bytes.
  for (; i + 3 <= n; i += 3) {
    const unsigned b0 = AData[i], b1 = AData[i + 1], b2 = AData[i + 2];
    r.push_back(kAlphabet[b0 >> 2]);
    r.push_back(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
    r.push_back(kAlphabet[((b1 & 15) << 2) | (b2 >> 6)]);
    r.push_back(kAlphabet[b2 & 63]);
  }
  if (n - i == 2) {
    const unsigned b0 = AData[i], b1 = AData[i + 1];
    r.push_back(kAlphabet[b0 >> 2]);
    r.push_back(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
    r.push_back(kAlphabet[(b1 & 15) << 2]);
    r.push_back(kAlphabet[64]);
  } else if (n - i == 1) {
    const unsigned b0 = AData[i];
    r.push_back(kAlphabet[b0 >> 2]);
    r.push_back(kAlphabet[(b0 & 3) << 4]);
    r.push_back(kAlphabet[64]);
    r.push_back(kAlphabet[64]);
  }
  return r;
}

TBytes ZUDBase64::DecodeBase64(StringView AText) {
  TBytes out;
  out.reserve(AText.size());
  uint32_t acc = 0;
  int missing = 4;  // sextets still missing in the current group
  for (char16_t c : AText) {
    const uint8_t v = DecodeValue(c);
    if (v == kNotBase64) continue;
    acc = (acc << 6) | v;
    if (--missing == 0) {
      out.push_back(static_cast<Byte>(acc >> 16));
      out.push_back(static_cast<Byte>(acc >> 8));
      out.push_back(static_cast<Byte>(acc));
      acc = 0;
      missing = 4;
    }
  }
  if (missing == 1) {  // three sextets: two bytes
    // 18 bits are held and the low two are filler: "TWE=" gives 79236, shifted to 19809, the bytes
    // 77 and 97.
    acc >>= 2;
    out.push_back(static_cast<Byte>(acc >> 8));
    out.push_back(static_cast<Byte>(acc));
  } else if (missing == 2) {  // two sextets: one byte
    out.push_back(static_cast<Byte>(acc >> 4));
  }
  return out;
}

/*
 * Computes a 32-bit checksum with a table built at compile time, so that eight polynomial steps
 * cost one lookup.
 */
#include "nx/zud/streams/NRLCRC32.h"

namespace {

constexpr TCRC32Table MakeTable() {
  TCRC32Table t{};
  for (Cardinal i = 0; i < 256; ++i) {
    Cardinal r = i << 24;
    // For entry 1, seven shifts reach $80000000 and the eighth drops that bit, leaving $04C11DB7.
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    t[i] = r;
  }
  return t;
}

constexpr TCRC32Table kTable = MakeTable();

inline Cardinal Step(const TCRC32Table& t, Cardinal r, uint8_t b) { return (r << 8) ^ t[r >> 24] ^ b; }

}  // namespace

const TCRC32Table& CRC32Table() { return kTable; }

Cardinal CRC32Hash(const TCRC32Table& ATable, const void* AData, Integer ACount, Cardinal AValue) {
  Cardinal r = 0xFFFFFFFFu;
  const auto* p = static_cast<const uint8_t*>(AData);
  for (Integer i = 0; i < ACount; ++i) r = Step(ATable, r, p[i]);
  // These four bytes do not reach the table index any more: they push the last data bytes through
  // it, and AValue itself ends up XORed into the result.
  for (int shift = 24; shift >= 0; shift -= 8) r = Step(ATable, r, uint8_t(AValue >> shift));
  return r;
}

Cardinal CRC32Hash(const void* AData, Integer ACount, Cardinal AValue) { return CRC32Hash(kTable, AData, ACount, AValue); }

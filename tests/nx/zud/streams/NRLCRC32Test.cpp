/*
 * Checks a table-driven CRC against fixed results, single table entries and a bitwise reference.
 * The value argument is not a start value: it is fed in after the data, high byte first, and so
 * ends up XORed into the result.
 */
#include "nx/zud/streams/NRLCRC32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(CRC32Hash, KnownRows) {
  struct Row {
    const char* data;
    Integer count;
    Cardinal value, expected;
  } rows[] = {
      {"", 0, 0, 0xC704DD7Bu},       {"abc", 3, 0, 0xAD13F0CAu},  {"abc", 3, 1, 0xAD13F0CBu},
      {"123456789", 9, 0, 0x373C5870u}, {"abc", -3, 0, 0xC704DD7Bu}, {"abc", -1, 7, 0xC704DD7Bu ^ 7},
  };
  // A negative count acts as zero: "abc" with -1 and value 7 gives the empty result XOR 7.
  for (const auto& row : rows) EXPECT_EQ(CRC32Hash(row.data, row.count, row.value), row.expected) << row.data;
}

TEST(CRC32Hash, TableAndTextHash) {
  EXPECT_EQ(CRC32Table()[0], 0u);
  EXPECT_EQ(CRC32Table()[1], 0x04C11DB7u);
  EXPECT_EQ(CRC32Table()[128], 0x690CE0EEu);
  // A text is hashed over its UTF-16LE bytes; the value enters after the data.
  const char16_t text[] = u"ab";
  const uint8_t bytes[] = {'a', 0, 'b', 0};
  EXPECT_EQ(CRC32Hash(text, 4, 0), CRC32Hash(bytes, 4, 0));
  EXPECT_EQ(CRC32Hash(CRC32Table(), bytes, 4, 0x12345678u), CRC32Hash(bytes, 4, 0x12345678u));
  EXPECT_NE(CRC32Hash(bytes, 4, 0), CRC32Hash(bytes, 3, 0));
}

// A reference written from the algorithm alone: the register shifted bit by bit, no table.
Cardinal ReferenceCrc(const std::vector<uint8_t>& data, Cardinal value) {
  auto step = [](Cardinal r, uint8_t b) {
    Cardinal top = r >> 24;
    Cardinal entry = top << 24;
    // This rebuilds one table entry. For top 1, seven shifts bring the bit to the highest place
    // and the eighth replaces it with 0x04C11DB7, which is entry 1.
    for (int i = 0; i < 8; ++i) entry = (entry & 0x80000000u) ? (entry << 1) ^ 0x04C11DB7u : entry << 1;
    return ((r << 8) ^ entry) ^ b;
  };
  Cardinal r = 0xFFFFFFFFu;
  for (uint8_t b : data) r = step(r, b);
  // Each byte enters at the low end and needs four more steps to reach the lookup, so the four
  // value bytes only move into place.
  for (int shift = 24; shift >= 0; shift -= 8) r = step(r, uint8_t(value >> shift));
  return r;
}

TEST(CRC32Hash, AgreesWithBitwiseReference) {
  std::mt19937 rng(20261216);
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 69, so empty data is covered too.
    std::vector<uint8_t> data(rng() % 70);
    for (auto& b : data) b = uint8_t(rng());
    const Cardinal values[] = {0u, 0xFFFFFFFFu, 0x80000000u, Cardinal(rng())};
    const Cardinal value = values[round % 4];
    ASSERT_EQ(CRC32Hash(data.data(), Integer(data.size()), value), ReferenceCrc(data, value)) << round;
  }
  // The extremes of the count: the smallest processes no data byte.
  const uint8_t byte = 0x5A;
  EXPECT_EQ(CRC32Hash(&byte, INT32_MIN, 0x01020304u), 0xC704DD7Bu ^ 0x01020304u);
  EXPECT_EQ(CRC32Hash(nullptr, 0, 0), 0xC704DD7Bu);
}

}  // namespace

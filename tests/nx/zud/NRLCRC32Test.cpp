/*
 * Checks a table-driven CRC-32 against fixed results, then checks that its table and its overloads
 * agree with one another.
 */
#include "nx/zud/NRLCRC32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The start value is XORed into the finished result: "abc" gives 0xAD13F0CA with 0 and 0xAD13F0CB
// with 1. A negative count hashes no bytes, so it gives the same as an empty text.
TEST(CRC32Hash, KnownRows) {
  struct Row {
    const char* data;
    Integer count;
    Cardinal value, expected;
  } rows[] = {
      {"", 0, 0, 0xC704DD7Bu},       {"abc", 3, 0, 0xAD13F0CAu},  {"abc", 3, 1, 0xAD13F0CBu},
      {"123456789", 9, 0, 0x373C5870u}, {"abc", -3, 0, 0xC704DD7Bu}, {"abc", -1, 7, 0xC704DD7Bu ^ 7},
  };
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

}  // namespace

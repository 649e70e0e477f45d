/*
 * Tests helpers for byte arrays, Base64 and hexadecimal text. Small tables first fix the rules by
 * example: clamped ranges, searching, replacing, resizing and conversion to a variant. The random
 * tests then compare the library with simple reference versions written here, using fixed seeds,
 * and print the inputs when results differ. Last come extreme sizes and malformed texts, which
 * must give either the result of the ordinary rules or a specific error.
 */
#include "nx/zud/streams/ZUDBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <random>

#include "nx/zud/text/ZUDBuffer.h"
#include "nx/zud/streams/iZUDBase64.h"
#include "platform/runtime/SysUtils.h"

namespace {

// One row for Copy; the name is printed on failure to identify the row.
struct SliceCase {
  const char* name;
  TBytes source;
  Integer start, length;
  TBytes expected;
};

// The start is clamped before the length is applied. Start -1 with length 2 therefore gives the
// first two bytes, not the single byte left by cutting the range at 0. Start 2 with length 10
// gives the three bytes that remain.
TEST(ZUDBytesTest, CopyClampsStartAndLength) {
  const TBytes five{1, 2, 3, 4, 5};
  const SliceCase cases[] = {
      {"middle", five, 1, 2, {2, 3}},
      {"length cut at end", five, 2, 10, {3, 4, 5}},
      {"negative start is 0", five, -1, 2, {1, 2}},
      {"start beyond end", five, 9, 2, {}},
      {"negative length", five, 1, -3, {}},
      {"empty source", {}, 0, 4, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZUDBytes::Copy(c.source, c.start, c.length), c.expected) << c.name;
}

// A count beyond the size gives the whole array, and zero or less gives an empty one. Right counts
// from the end but keeps the byte order.
TEST(ZUDBytesTest, LeftAndRight) {
  const TBytes five{1, 2, 3, 4, 5};
  EXPECT_EQ(ZUDBytes::Left(five, 2), (TBytes{1, 2}));
  EXPECT_EQ(ZUDBytes::Left(five, 9), five);
  EXPECT_EQ(ZUDBytes::Right(five, 2), (TBytes{4, 5}));
  EXPECT_EQ(ZUDBytes::Right(five, 9), five);
  EXPECT_EQ(ZUDBytes::Right(five, 0), TBytes());
  EXPECT_EQ(ZUDBytes::Right(five, -1), TBytes());
}

// A null pointer is accepted as long as nothing is to be copied; from one byte on it raises an
// error.
TEST(ZUDBytesTest, CopyFromMemory) {
  const std::array<Byte, 3> raw{7, 8, 9};
  EXPECT_EQ(ZUDBytes::Copy(raw.data(), 3), (TBytes{7, 8, 9}));
  EXPECT_EQ(ZUDBytes::Copy(raw.data(), -4), TBytes());
  EXPECT_EQ(ZUDBytes::Copy(nullptr, 0), TBytes());
  try {
    ZUDBytes::Copy(nullptr, 1);
    FAIL() << "nil memory was copied";
  } catch (const ZUDBytes::ENRLBytes& e) {
    EXPECT_EQ(e.Message(), u"Cannot copy nil data!");
  }
}

// Changing the copy must leave the source alone.
TEST(ZUDBytesTest, CopyIsIndependent) {
  TBytes a{1, 2};
  TBytes b = ZUDBytes::Copy(a);
  b[0] = 9;
  EXPECT_EQ(a[0], 1);
}

// Offsets are zero-based. {2, 3} occurs at 1 and 3 and the first one wins; an empty needle counts
// as not found, also in a non-empty array.
TEST(ZUDBytesTest, PosFindsFirstOffset) {
  const TBytes hay{1, 2, 3, 2, 3};
  struct {
    TBytes needle;
    Integer expected;
  } cases[] = {
      {{2, 3}, 1}, {{4}, -1}, {{1, 2, 3, 2, 3, 4}, -1}, {{3, 2, 3}, 2}, {{1, 2, 3, 2, 3}, 0}, {{}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ZUDBytes::Pos(c.needle, hay), c.expected) << ::testing::PrintToString(c.needle);
  EXPECT_EQ(ZUDBytes::Pos({1}, {}), -1);
}

// The search goes on behind each match. In {a, a, a} the pair {a, a} matches once at offset 0, and
// the single byte left over is copied as it is.
TEST(ZUDBytesTest, ReplaceBytesLeftToRightWithoutOverlap) {
  struct {
    TBytes source, from, to, expected;
  } cases[] = {
      {{0x61, 0x62, 0x61, 0x62}, {0x61, 0x62}, {0x58}, {0x58, 0x58}},
      {{0x61, 0x61, 0x61}, {0x61, 0x61}, {0x62}, {0x62, 0x61}},
      // the inserted bytes are not searched again
      {{0x61, 0x62}, {0x61}, {0x61, 0x61}, {0x61, 0x61, 0x62}},
      {{1, 2, 3}, {4}, {5}, {1, 2, 3}},
      {{1, 2, 3}, {2}, {}, {1, 3}},
      {{1}, {1, 2}, {9}, {1}},
      {{}, {1}, {9}, {}},
      {{1, 2}, {}, {9}, {1, 2}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZUDBytes::ReplaceBytes(c.source, c.from, c.to), c.expected) << ::testing::PrintToString(c.source);
}

TEST(ZUDBytesTest, CompareAddAndRange) {
  EXPECT_TRUE(ZUDBytes::Compare({}, {}));
  EXPECT_TRUE(ZUDBytes::Compare({1, 2}, {1, 2}));
  // A trailing zero byte counts: the lengths must be equal as well as the contents.
  EXPECT_FALSE(ZUDBytes::Compare({1, 2}, {1, 2, 0}));
  EXPECT_FALSE(ZUDBytes::Compare({1, 2}, {1, 3}));
  EXPECT_EQ(ZUDBytes::Add({1}, {2, 3}), (TBytes{1, 2, 3}));
  TBytes target{9, 9};
  ZUDBytes::AdRange(target, {{1}, {}, {2, 3}});
  EXPECT_EQ(target, (TBytes{1, 2, 3}));  // the former content is dropped
  ZUDBytes::AdRange(target, {});
  EXPECT_EQ(target, TBytes());
}

TEST(ZUDBytesTest, DupeAndLengths) {
  EXPECT_EQ(ZUDBytes::Dupe({1, 2}, 3), (TBytes{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(ZUDBytes::Dupe({1, 2}, 0), TBytes());
  // Repeating nothing gives nothing, whatever the count; a negative count of real data is an
  // error.
  EXPECT_EQ(ZUDBytes::Dupe({}, 5), TBytes());
  EXPECT_THROW(ZUDBytes::Dupe({1}, -1), ERangeError);

  TBytes b{1, 2, 3};
  ZUDBytes::SetLength(b, 5);
  // Growing fills the new places with zeros, and shrinking keeps the front.
  EXPECT_EQ(b, (TBytes{1, 2, 3, 0, 0}));
  ZUDBytes::SetLength(b, 2);
  EXPECT_EQ(b, (TBytes{1, 2}));
  EXPECT_EQ(ZUDBytes::Length(b), 2);
  EXPECT_THROW(ZUDBytes::SetLength(b, -1), ERangeError);
  // A refused length leaves the array as it was.
  EXPECT_EQ(b, (TBytes{1, 2}));
}

// A null pointer becomes an empty array, not eight zero bytes. The test expects 64-bit addresses.
TEST(ZUDBytesTest, PointerToBytesIsLittleEndianAddress) {
  EXPECT_TRUE(ZUDBytes::PointerToBytes(nullptr).empty());
  int x = 0;
  TBytes b = ZUDBytes::PointerToBytes(&x);
  ASSERT_EQ(b.size(), 8u);
  uint64_t v = 0;
  // Starting at the highest index makes b[7] the top byte, which puts the address together again
  // from its little-endian form.
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  EXPECT_EQ(v, reinterpret_cast<uintptr_t>(&x));
}

TEST(ZUDBytesTest, ToVariantIsZeroBasedByteArray) {
  TBytes data{1, 2, 3};
  OleVariant v = ZUDBytes::ToVariant(data);
  EXPECT_EQ(v.VarType(), varArray | varByte);
  EXPECT_EQ(v.ArrayLowBound(), 0);
  EXPECT_EQ(v.ArrayHighBound(), 2);
  // The source is changed after the conversion to show that the variant holds its own copy.
  data[0] = 9;
  EXPECT_EQ(v.AsBytes(), (TBytes{1, 2, 3}));
  OleVariant empty = ZUDBytes::ToVariant({});
  // A lower bound of 0 and an upper bound of -1 is how an empty array looks in a variant.
  EXPECT_EQ(empty.ArrayHighBound(), -1);
}

TEST(ZUDBytesTest, RandomNeverYields255) {
  EXPECT_TRUE(ZUDBytes::Random(0).empty());
  EXPECT_THROW(ZUDBytes::Random(-1), ERangeError);
  // Each value is expected about 5000 / 255, or 19.6, times, so the limit of 240 distinct values
  // below leaves ample room.
  TBytes r = ZUDBytes::Random(5000);
  ASSERT_EQ(r.size(), 5000u);
  std::array<int, 256> seen{};
  for (Byte b : r) ++seen[b];
  EXPECT_EQ(seen[255], 0);
  // 5000 uniform draws from 255 values leave almost surely none of them out
  int distinct = 0;
  for (int i = 0; i < 255; ++i) distinct += seen[i] > 0;
  EXPECT_GT(distinct, 240);
}

}  // namespace

// Base64, byte arrays and hexadecimal text against small reference implementations of
// their rules, over random data with a fixed seed.
namespace zud_bytes_random {

// Each random test adds its own offset to this seed, so a failure can be repeated without running
// the others.
constexpr unsigned kSeed = 1216;

// A character's index is its six-bit value. The array also has a terminating null character that
// strchr would find, so RefDecode has to exclude character 0.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters of six bits each. One or two bytes left at the end are filled
// with zero bits and padded with "=": the byte 0x4D gives 19 and 16, thus "TQ==".
String RefEncode(const TBytes& d) {
  String r;
  size_t i = 0;
  for (; i + 3 <= d.size(); i += 3) {
    r += char16_t(kAlphabet[d[i] >> 2]);
    r += char16_t(kAlphabet[((d[i] & 3) << 4) + (d[i + 1] >> 4)]);
    r += char16_t(kAlphabet[((d[i + 1] & 15) << 2) + (d[i + 2] >> 6)]);
    r += char16_t(kAlphabet[d[i + 2] & 63]);
  }
  if (d.size() - i == 2) {
    r += char16_t(kAlphabet[d[i] >> 2]);
    r += char16_t(kAlphabet[((d[i] & 3) << 4) + (d[i + 1] >> 4)]);
    r += char16_t(kAlphabet[(d[i + 1] & 15) << 2]);
    r += u'=';
  } else if (d.size() - i == 1) {
    r += char16_t(kAlphabet[d[i] >> 2]);
    r += char16_t(kAlphabet[(d[i] & 3) << 4]);
    r += u"==";
  }
  return r;
}

// Collects six bits per letter and writes three bytes after every fourth. "=" is skipped like
// other noise and does not end the text, so letters behind it continue the open group.
TBytes RefDecode(const String& text) {
  TBytes out;
  unsigned acc = 0;
  int missing = 4;
  for (char16_t c : text) {
    // A character outside ASCII becomes "?" and is skipped like every other non-letter.
    const char* hit = c > 0 && c < 128 ? std::strchr(kAlphabet, static_cast<char>(c)) : nullptr;
    if (!hit) continue;
    acc = (acc << 6) | static_cast<unsigned>(hit - kAlphabet);
    // The counter holds how many letters the current group still lacks; the casts to Byte cut each
    // shifted value to its lowest eight bits.
    if (--missing == 0) {
      out.push_back(Byte(acc >> 16));
      out.push_back(Byte(acc >> 8));
      out.push_back(Byte(acc));
      acc = 0;
      missing = 4;
    }
  }
  // Three letters carry 18 bits, of which two are filler, and give two bytes. Two letters carry 12
  // bits and give one byte: "TQ" is 19 * 64 + 16 = 1232, and 1232 >> 4 is 77 or 0x4D. A single
  // letter has only six bits and is dropped.
  if (missing == 1) {
    acc >>= 2;
    out.push_back(Byte(acc >> 8));
    out.push_back(Byte(acc));
  } else if (missing == 2) {
    out.push_back(Byte(acc >> 4));
  }
  return out;
}

// Both limits are inclusive, so empty arrays occur. A small maxValue makes repeated bytes, and
// with them search hits, frequent.
TBytes RandomBytes(std::mt19937& rng, size_t maxLen, int maxValue = 255) {
  TBytes b(std::uniform_int_distribution<size_t>(0, maxLen)(rng));
  for (auto& x : b) x = Byte(std::uniform_int_distribution<int>(0, maxValue)(rng));
  return b;
}

std::string Hex(const TBytes& b) { return StringToUtf8(ZUDBuffer::BinToHex(b)); }

TEST(ZUDBase64Random, AgainstReference) {
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  // Decoration the decoder must skip, and characters outside ASCII whose low byte is a
  // Base64 letter (they become "?" and must not decode as that letter).
  const String noise = u"= \r\n\t-_.!\u0141\u0161\u0100\u4E41\U0001F600\u007F\u0080\u00FF";
  for (int round = 0; round < 2000; ++round) {
    TBytes data = RandomBytes(rng, 40);
    String text = ZUDBase64::EncodeBase64(data);
    ASSERT_EQ(text, RefEncode(data)) << Hex(data);
    ASSERT_EQ(ZUDBase64::DecodeBase64(text), data) << Hex(data);
    // Random text of letters and noise.
    String mixed;
    size_t len = std::uniform_int_distribution<size_t>(0, 30)(rng);
    for (size_t i = 0; i < len; ++i) {
      // About a quarter of the characters are noise, so most groups are interrupted somewhere.
      if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
        mixed += noise[std::uniform_int_distribution<size_t>(0, noise.size() - 1)(rng)];
      else
        mixed += char16_t(kAlphabet[std::uniform_int_distribution<int>(0, 63)(rng)]);
    }
    ASSERT_EQ(ZUDBase64::DecodeBase64(mixed), RefDecode(mixed)) << StringToUtf8(mixed);
  }
  // The low bytes 59, 57, 41 and 41 are the letters Y, W, A and A. A decoder that narrowed the
  // characters would return three bytes here instead of none.
  EXPECT_EQ(ZUDBase64::DecodeBase64(u"\u0159\u0157\u0141\u0141"), TBytes{});
}

// --- Byte arrays ----------------------------------------------------------------

TBytes RefCopy(const TBytes& b, long long start, long long length) {
  long long n = static_cast<long long>(b.size());
  if (start < 0) start = 0;
  if (start > n) start = n;
  if (length < 0) length = 0;
  if (length > n - start) length = n - start;
  return TBytes(b.begin() + start, b.begin() + start + length);
}

Integer RefPos(const TBytes& sub, const TBytes& b) {
  if (sub.empty() || sub.size() > b.size()) return -1;
  // Adding on the left avoids subtracting unsigned sizes, which could wrap around.
  for (size_t i = 0; i + sub.size() <= b.size(); ++i)
    if (std::equal(sub.begin(), sub.end(), b.begin() + static_cast<std::ptrdiff_t>(i))) return static_cast<Integer>(i);
  return -1;
}

TEST(ZUDBytesRandom, AgainstReference) {
  std::mt19937 rng(kSeed + 1);
  SCOPED_TRACE("seed " + std::to_string(kSeed + 1));
  // The numbers cluster around the array lengths used below (0 to 12) and the ends of the Integer
  // range, where a sum such as start + length would overflow.
  const Integer numbers[] = {INT_MIN, INT_MIN + 1, -5, -1, 0, 1, 2, 3, 4, 7, 12, INT_MAX - 1, INT_MAX};
  auto pick = [&] { return numbers[std::uniform_int_distribution<size_t>(0, std::size(numbers) - 1)(rng)]; };
  for (int round = 0; round < 3000; ++round) {
    // Only the values 0 to 3 are used, and patterns have at most three bytes, so matches and
    // overlaps turn up often.
    TBytes b = RandomBytes(rng, 12, 3);
    TBytes from = RandomBytes(rng, 3, 3);
    TBytes to = RandomBytes(rng, 3, 3);
    Integer start = pick(), length = pick();
    std::string where = "round " + std::to_string(round) + " " + Hex(b) + " start " + std::to_string(start) +
                        " length " + std::to_string(length);
    ASSERT_EQ(ZUDBytes::Copy(b, start, length), RefCopy(b, start, length)) << where;
    ASSERT_EQ(ZUDBytes::Left(b, length), RefCopy(b, 0, length)) << where;
    // A length above the size means the whole array and is handled separately, because the
    // computed start would be negative and be clamped without shortening the length. With INT_MIN
    // the start lies far behind the end and the result is empty.
    TBytes right = length > static_cast<Integer>(b.size()) ? b
                                                           : RefCopy(b, static_cast<long long>(b.size()) - length, length);
    ASSERT_EQ(ZUDBytes::Right(b, length), right) << where;
    ASSERT_EQ(ZUDBytes::Compare(b, from), b == from) << where;
    if (from.empty()) continue;  // the result for an empty pattern is not defined
    ASSERT_EQ(ZUDBytes::Pos(from, b), RefPos(from, b)) << where << " " << Hex(from);
    // The part before each match and the replacement move to result, and the matched bytes are
    // erased from rest. Inserted bytes are thus never searched: {1, 2, 1} with {1} replaced by {1,
    // 1} gives {1, 1, 2, 1, 1}.
    TBytes rest = b, result;
    for (;;) {
      Integer p = RefPos(from, rest);
      if (p < 0) break;
      result.insert(result.end(), rest.begin(), rest.begin() + p);
      result.insert(result.end(), to.begin(), to.end());
      rest.erase(rest.begin(), rest.begin() + p + static_cast<Integer>(from.size()));
    }
    result.insert(result.end(), rest.begin(), rest.end());
    ASSERT_EQ(ZUDBytes::ReplaceBytes(b, from, to), result) << where << " " << Hex(from) << " -> " << Hex(to);
  }
}

// --- Hexadecimal text -----------------------------------------------------------

TEST(ZUDBufferRandom, AgainstReference) {
  std::mt19937 rng(kSeed + 2);
  SCOPED_TRACE("seed " + std::to_string(kSeed + 2));
  // Besides real digits this holds near misses: g, x, a blank, an Arabic-Indic digit, full-width
  // letters and letters with unusual case mappings.
  const String chars = u"0123456789abcdefABCDEFgG xX\u0660\uFF21\uFF41\u0130\u212A";
  for (int round = 0; round < 3000; ++round) {
    TBytes data = RandomBytes(rng, 10);
    String hex;
    for (Byte x : data) {
      hex += char16_t(u"0123456789ABCDEF"[x >> 4]);
      hex += char16_t(u"0123456789ABCDEF"[x & 15]);
    }
    ASSERT_EQ(ZUDBuffer::BinToHex(data), hex);
    // Random text: the bytes up to the first pair that is not two hexadecimal digits.
    String text;
    size_t len = std::uniform_int_distribution<size_t>(0, 12)(rng);
    for (size_t i = 0; i < len; ++i) {
      // Nine of ten characters are true digits; otherwise longer texts would hardly ever be valid
      // throughout.
      bool digit = std::uniform_int_distribution<int>(0, 9)(rng) > 0;
      text += digit ? char16_t(u"0123456789abcdefABCDEF"[std::uniform_int_distribution<int>(0, 21)(rng)])
                    : chars[std::uniform_int_distribution<size_t>(0, chars.size() - 1)(rng)];
    }
    // Compares plain ranges, so neither the locale nor case conversion can turn another character
    // into a digit.
    auto digit = [](char16_t c) -> int {
      if (c >= u'0' && c <= u'9') return c - u'0';
      if (c >= u'a' && c <= u'f') return c - u'a' + 10;
      if (c >= u'A' && c <= u'F') return c - u'A' + 10;
      return -1;
    };
    TBytes expected;
    // The division drops an odd last character, which is then not checked at all.
    size_t size = text.size() / 2;
    for (size_t i = 0; i < size; ++i) {
      int h = digit(text[2 * i]), l = digit(text[2 * i + 1]);
      // Keeps the bytes before the first bad pair; they are needed for the comparison in the
      // failure branch.
      if (h < 0 || l < 0) break;
      expected.push_back(Byte(h * 16 + l));
    }
    std::string where = "round " + std::to_string(round) + " «" + StringToUtf8(text) + "»";
    // The 0xEE filling makes it very likely that a byte left unwritten shows up as a difference.
    TBytes out(size, 0xEE);
    bool valid = expected.size() == size;
    if (valid) {
      ASSERT_NO_THROW(ZUDBuffer::HexToBin(text, out.data(), static_cast<Integer>(size))) << where;
      ASSERT_EQ(out, expected) << where;
      TBytes arr;
      ZUDBuffer::HexToBin(text, arr);
      ASSERT_EQ(arr, expected) << where;
      Cardinal number = 12345;
      // A Cardinal takes at most four bytes, so longer text is an error even if all its digits are
      // valid.
      if (size > 4) {
        ASSERT_THROW(ZUDBuffer::HexToBin(text, number), ZUDBuffer::EHexadecimalConversion) << where;
      } else {
        ZUDBuffer::HexToBin(text, number);
        Cardinal value = 0;
        // The first byte of the text is the lowest byte of the number: "1234" gives the bytes 12
        // and 34 and the value 0x3412.
        for (size_t i = size; i-- > 0;) value = (value << 8) | expected[i];
        ASSERT_EQ(number, value) << where;
      }
    } else {
      ASSERT_THROW(ZUDBuffer::HexToBin(text, out.data(), static_cast<Integer>(size)), ZUDBuffer::EHexadecimalConversion)
          << where;
      // Bytes converted before the bad pair are already in the buffer when the exception is
      // raised.
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << where;
    }
  }
}

}  // namespace zud_bytes_random

namespace zud_bytes_hostile {

// Hostile sizes and texts: no crash, the result the rules give, or the named error.
TEST(ZUDBufferHostile, Table) {
  const std::array<Byte, 2> raw{0xAB, 0xCD};
  EXPECT_EQ(ZUDBuffer::BinToHex(raw.data(), -1), u"");
  EXPECT_EQ(ZUDBuffer::BinToHex(raw.data(), INT_MIN), u"");
  EXPECT_EQ(ZUDBuffer::BinToHex(StringView()), u"");
  String text = u"unchanged";
  // Empty text is valid and clears the target instead of leaving its former content.
  ZUDBuffer::HexToBin(u"", text);
  EXPECT_EQ(text, u"");
  TBytes bytes{1, 2};
  ZUDBuffer::HexToBin(u"", bytes);
  EXPECT_EQ(bytes, TBytes());
  Cardinal number = 7;
  ZUDBuffer::HexToBin(u"123", number);  // the last odd character is ignored
  EXPECT_EQ(number, 0x12u);
  ZUDBuffer::HexToBin(u"ffffffff", number);
  EXPECT_EQ(number, 0xFFFFFFFFu);
  EXPECT_THROW(ZUDBuffer::HexToBin(u"zz", number), ZUDBuffer::EHexadecimalConversion);
  // A "0x" prefix is not accepted, since x is not a digit.
  EXPECT_THROW(ZUDBuffer::HexToBin(u"0x", bytes), ZUDBuffer::EHexadecimalConversion);
  // Full-width and other non-ASCII digits are no hexadecimal digits.
  EXPECT_THROW(ZUDBuffer::HexToBin(u"\uFF21\uFF21", bytes), ZUDBuffer::EHexadecimalConversion);
  EXPECT_THROW(ZUDBuffer::HexToBin(u"\u0660\u0661", bytes), ZUDBuffer::EHexadecimalConversion);
  Byte one = 0;
  try {
    // Four characters need two bytes, and the size given must fit that. The message names both
    // numbers, so INT_MIN has to be printed in full.
    ZUDBuffer::HexToBin(u"0011", &one, INT_MIN);
    FAIL() << "a negative size was accepted";
  } catch (const ZUDBuffer::EHexadecimalConversion& e) {
    EXPECT_EQ(e.Message(), u"Výstupný buffer nie je kompatibilný. Očakáva sa 2 bajtov, ale je -2147483648.");
  }
}

TEST(ZUDBytesHostile, Table) {
  const TBytes five{1, 2, 3, 4, 5};
  // Start and length would overflow if they were added before clamping; the row below has the same
  // danger with a start inside the array.
  EXPECT_EQ(ZUDBytes::Copy(five, INT_MAX, INT_MAX), TBytes());
  EXPECT_EQ(ZUDBytes::Copy(five, 4, INT_MAX), (TBytes{5}));
  EXPECT_EQ(ZUDBytes::Copy(five, INT_MIN, INT_MIN), TBytes());
  EXPECT_EQ(ZUDBytes::Right(five, INT_MIN), TBytes());
  EXPECT_EQ(ZUDBytes::Right(five, INT_MAX), five);
  EXPECT_EQ(ZUDBytes::Left(five, INT_MAX), five);
  EXPECT_EQ(ZUDBytes::Copy(nullptr, INT_MIN), TBytes());
  EXPECT_EQ(ZUDBytes::Random(0), TBytes());
  EXPECT_THROW(ZUDBytes::Random(-5), ERangeError);  // an impossible length
  // An empty source must return at once and not depend on the huge count.
  EXPECT_EQ(ZUDBytes::Dupe({}, INT_MAX), TBytes());
  EXPECT_EQ(ZUDBytes::Pos({1, 2, 3, 4, 5, 6}, five), -1);
  EXPECT_EQ(ZUDBytes::ReplaceBytes({}, {1}, {2}), TBytes());
  EXPECT_EQ(ZUDBytes::ReplaceBytes({1, 1}, {1}, {}), TBytes());
  TBytes b{1};
  EXPECT_ANY_THROW(ZUDBytes::SetLength(b, -1));
}

}  // namespace zud_bytes_hostile

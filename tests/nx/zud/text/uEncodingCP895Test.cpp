#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <random>

#include "nx/zud/text/uEncodingCP895.h"

namespace {

TEST(EncodingCP895, EveryByteRoundTrips) {
  TNxEncodingCP895 enc;
  TBytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  const String text = enc.GetString(all);
  ASSERT_EQ(text.size(), 256u);
  for (int b = 0; b < 0x80; ++b) EXPECT_EQ(text[b], char16_t(b));
  EXPECT_EQ(enc.GetBytes(text), all);
}

TEST(EncodingCP895, SlovakAndCzechText) {
  TNxEncodingCP895 enc;
  const TBytes bytes = TBytes({0x92, 0x6C, 0x75, 0x9F, 0x6F, 0x75, 0x87, 0x6B, 0x98, 0x20, 0x6B, 0x96, 0xA4});
  EXPECT_EQ(enc.GetBytes(u"Žluťoučký kůň"), bytes);
  EXPECT_EQ(enc.GetString(bytes), u"Žluťoučký kůň");
  // Every letter of the Slovak and Czech alphabets has a byte.
  const String letters = u"áäčďéěíĺľňóôŕřšťúůýžÁÄČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽ";
  const TBytes encoded = enc.GetBytes(letters);
  for (size_t i = 0; i < letters.size(); ++i) EXPECT_GE(encoded[i], 0x80) << i;
  EXPECT_EQ(enc.GetString(encoded), letters);
}

TEST(EncodingCP895, CellsThatDifferFromCodePage437) {
  TNxEncodingCP895 enc;
  const std::pair<int, char16_t> cells[] = {{0xE1, u'\u03B2'}, {0xE6, u'\u03BC'}, {0xED, u'\u2205'},
                                            {0xF8, u'\u2218'}, {0xF9, u'\u00B7'}, {0xFA, u'\u2219'},
                                            {0xAD, u'§'},      {0xFF, u'\u00A0'}};
  for (const auto& [byte, ch] : cells) {
    EXPECT_EQ(enc.GetString(TBytes{static_cast<Byte>(byte)}), String(1, ch)) << byte;
    EXPECT_EQ(enc.GetBytes(String(1, ch)), TBytes{static_cast<Byte>(byte)}) << byte;
  }
}

TEST(EncodingCP895, CharactersOutsideTheTableBecomeQuestionMarks) {
  // Never the low byte of the character: that would read back as another letter
  // (U+0151 as 'Q', U+20AC as '¼').
  TNxEncodingCP895 enc;
  const std::pair<String, TBytes> cases[] = {
      {u"\u00DF", TBytes({'?'})},         {u"\u00B0", TBytes({'?'})}, {u"\u00B5", TBytes({'?'})},
      {u"\u03C6", TBytes({'?'})},         {u"€", TBytes({'?'})},      {u"\u0151", TBytes({'?'})},
      {u"\U0001F600", TBytes({'?', '?'})}, {u"aőb", TBytes({'a', '?', 'b'})},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(enc.GetBytes(text), bytes);
}

TEST(EncodingCP895, IdentityAndCounting) {
  TNxEncodingCP895 enc;
  EXPECT_EQ(enc.CodePage(), 895u);
  EXPECT_EQ(enc.EncodingName(), u"895   (Kamenicky)");
  EXPECT_TRUE(enc.IsSingleByte());
  EXPECT_EQ(enc.MaxCharSize(), 1);
  EXPECT_TRUE(enc.Preamble().empty());
  EXPECT_TRUE(enc.GetBytes(u"").empty());
  EXPECT_EQ(enc.GetString(TBytes()), u"");
  EXPECT_EQ(enc.GetByteCount(u"ab\U0001F600"), 4);
  EXPECT_EQ(enc.GetMaxByteCount(7), 7);
  EXPECT_EQ(enc.GetMaxCharCount(7), 7);
  TEncodingPtr clone = enc.Clone();
  ASSERT_NE(dynamic_cast<TNxEncodingCP895*>(clone.get()), nullptr);
  EXPECT_EQ(clone->GetBytes(u"ž"), TBytes({0x91}));
}

// A table encoding with a character twice and a stand-in for unknown characters, to
// check the base class's rules apart from code page 895.
class TTwiceEncoding : public TNxCustomEncoding {
 public:
  Cardinal GetCodePage() const override { return 60000; }
  TEncodingPtr Clone() const override { return std::make_unique<TTwiceEncoding>(); }
  void GetCodeTable(TNxCodeTable& ATable) const override {
    for (size_t i = 0; i < ATable.size(); ++i) ATable[i] = static_cast<WideChar>(0x0400 + i);
    ATable[0x10] = u'Ж';  // 0x90 holds U+0416, which 0x96 holds too
  }
  Word MapChar(WideChar AChar) const override {
    if (AChar == u'ő') return u'o';
    if (AChar == u'ű') return 0x0401;  // a table character
    if (AChar == u'€') return 0x20AC;  // still unknown
    return AChar;
  }
};

TEST(EncodingCustom, LowerByteWinsAndMapCharStandsIn) {
  TTwiceEncoding enc;
  EXPECT_EQ(enc.GetBytes(u"Ж"), TBytes({0x90}));
  EXPECT_EQ(enc.GetString(TBytes({0x90, 0x96})), u"ЖЖ");
  EXPECT_EQ(enc.GetBytes(u"őű€x"), TBytes({'o', 0x81, '?', 'x'}));
  EXPECT_TRUE(enc.EncodingName().empty());
}

// The Kamenický table of the bytes 0x80..0xFF.
constexpr char16_t kCp895[128] = {
    0x010C, 0x00FC, 0x00E9, 0x010F, 0x00E4, 0x010E, 0x0164, 0x010D, 0x011B, 0x011A, 0x0139, 0x00CD, 0x013E, 0x013A, 0x00C4, 0x00C1,
    0x00C9, 0x017E, 0x017D, 0x00F4, 0x00F6, 0x00D3, 0x016F, 0x00DA, 0x00FD, 0x00D6, 0x00DC, 0x0160, 0x013D, 0x00DD, 0x0158, 0x0165,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0148, 0x0147, 0x016E, 0x00D4, 0x0161, 0x0159, 0x0155, 0x0154, 0x00BC, 0x00A7, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x03B2, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x03BC, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x2205, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x2218, 0x00B7, 0x2219, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Random byte strings decode to the table's characters and encode back to the same
// bytes; random texts over every code unit encode one byte per unit: ASCII as itself,
// a table character as its byte, anything else (lone surrogates, halves of pairs
// beyond the basic plane included) as '?'.
TEST(EncodingCP895, RandomBytesAndTextsAgainstTheTable) {
  TNxEncodingCP895 enc;
  std::mt19937 rng(1130);
  for (int round = 0; round < 3000; ++round) {
    TBytes bytes(rng() % 64);
    String expected;
    for (auto& b : bytes) {
      b = static_cast<uint8_t>(rng());
      expected += b < 0x80 ? char16_t(b) : kCp895[b - 0x80];
    }
    String text = enc.GetString(bytes);
    ASSERT_EQ(text, expected);
    ASSERT_EQ(enc.GetBytes(text), bytes);

    String any;
    TBytes out;
    for (size_t i = 0, n = rng() % 64; i < n; ++i) {
      char16_t c;
      switch (rng() % 4) {
        case 0: c = char16_t(rng() % 0x80); break;
        case 1: c = kCp895[rng() % 128]; break;
        case 2: c = char16_t(0xD800 + rng() % 0x800); break;
        default: c = char16_t(rng() % 0x10000); break;
      }
      any += c;
      const char16_t* hit = std::find(std::begin(kCp895), std::end(kCp895), c);
      out.push_back(c < 0x80 ? uint8_t(c) : hit != std::end(kCp895) ? uint8_t(0x80 + (hit - kCp895)) : uint8_t('?'));
    }
    ASSERT_EQ(enc.GetBytes(any), out) << round;
    ASSERT_EQ(enc.GetByteCount(any), Integer(any.size()));
  }
}

// Counts that no buffer has write nothing and raise nothing.
TEST(EncodingCP895, NegativeCountsWriteNothing) {
  TNxEncodingCP895 enc;
  const char16_t chars[2] = {u'a', u'\x010C'};
  Byte bytes[2] = {0xEE, 0xEE};
  EXPECT_LE(enc.GetBytes(chars, -1, bytes, 2), 0);
  EXPECT_LE(enc.GetBytes(chars, INT32_MIN, bytes, 2), 0);
  EXPECT_EQ(bytes[0], 0xEE);
  WideChar back[2] = {u'x', u'x'};
  EXPECT_LE(enc.GetChars(bytes, -1, back, 2), 0);
  EXPECT_LE(enc.GetChars(bytes, INT32_MIN, back, 2), 0);
  EXPECT_EQ(back[0], u'x');
  EXPECT_LE(enc.GetMaxByteCount(-1), 0);
}

// A destination shorter than the source is refused, and nothing is written past its end.
TEST(EncodingCP895, ShortDestinationsRaise) {
  TNxEncodingCP895 enc;
  const char16_t chars[4] = {u'a', u'\x010C', u'b', u'c'};
  Byte bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_ANY_THROW(enc.GetBytes(chars, 4, bytes, 2));
  EXPECT_EQ(bytes[2], 0xEE);
  EXPECT_EQ(bytes[3], 0xEE);
  EXPECT_ANY_THROW(enc.GetBytes(chars, 4, nullptr, 0));
  const Byte in[4] = {0x80, 0x81, 0x41, 0x42};
  WideChar out[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_ANY_THROW(enc.GetChars(in, 4, out, 1));
  EXPECT_EQ(out[1], u'x');
  EXPECT_EQ(enc.GetChars(in, 0, out, 4), 0);
  EXPECT_EQ(enc.GetString(TBytes({0x41, 0x92, 0x42}), 1, 1), u"\u017D");
}

}  // namespace

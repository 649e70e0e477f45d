/*
 * Checks a single-byte encoding in both directions: the full byte range, the accented letters, the
 * cells that set this table apart, and the replacement of characters it lacks. Encoding works on
 * 16-bit units and yields one byte for each. The last part defines a small encoding with a table
 * of its own, to check the lookup rules of the shared base class separately from the real table.
 */
#include <gtest/gtest.h>

#include "nx/zud/uEncodingCP895.h"

namespace {

TEST(EncodingCP895, EveryByteRoundTrips) {
  TNxEncodingCP895 enc;
  TBytes all;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  const String text = enc.GetString(all);
  ASSERT_EQ(text.size(), 256u);
  for (int b = 0; b < 0x80; ++b) EXPECT_EQ(text[b], char16_t(b));
  // Getting all 256 bytes back also proves that no two bytes share a character: encoding would
  // pick one byte for both, and the other would be lost.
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
  // A letter missing from the table would become '?', which is 0x3F and so below 0x80. The shared
  // index relies on one byte per letter.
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
  // The character U+1F600 takes two 16-bit units, hence two question marks. In the last case the
  // neighbours of the unknown letter keep their places.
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
  // Two letters and the two halves of a surrogate pair make 4, the number of bytes GetBytes gives
  // for such a text.
  EXPECT_EQ(enc.GetByteCount(u"ab\U0001F600"), 4);
  EXPECT_EQ(enc.GetMaxByteCount(7), 7);
  EXPECT_EQ(enc.GetMaxCharCount(7), 7);
  TEncodingPtr clone = enc.Clone();
  // Asserted rather than expected because the next line dereferences the clone. The cast shows
  // that the copy keeps its derived type.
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
    // Index i belongs to byte 0x80 + i, so byte 0x96 is index 0x16 and holds U+0416.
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
  // Both 0x90 and 0x96 hold this letter; encoding picks the lower one, while decoding accepts
  // either.
  EXPECT_EQ(enc.GetBytes(u"Ж"), TBytes({0x90}));
  EXPECT_EQ(enc.GetString(TBytes({0x90, 0x96})), u"ЖЖ");
  EXPECT_EQ(enc.GetBytes(u"őű€x"), TBytes({'o', 0x81, '?', 'x'}));
  EXPECT_TRUE(enc.EncodingName().empty());
}

}  // namespace

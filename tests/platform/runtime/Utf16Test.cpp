#include "platform/runtime/Utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16, PairsJoinAndSplit) {
  struct Case {
    uint32_t codePoint;
    char16_t high, low;
  };
  const Case cases[] = {
      {0x10000, 0xD800, 0xDC00},   // the first code point above the basic plane
      {0x1F600, 0xD83D, 0xDE00},   // an emoji
      {0x10FFFF, 0xDBFF, 0xDFFF},  // the last code point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePoint);
    EXPECT_EQ(HighSurrogateOf(c.codePoint), c.high);
    EXPECT_EQ(LowSurrogateOf(c.codePoint), c.low);
    EXPECT_EQ(CodePointOfPair(c.high, c.low), c.codePoint);
    String s;
    AppendUtf16(s, c.codePoint);
    EXPECT_EQ(s, String({c.high, c.low}));
    EXPECT_TRUE(IsSurrogatePairAt(s, 0));
    EXPECT_FALSE(IsSurrogatePairAt(s, 1));
  }
  String bmp;
  AppendUtf16(bmp, 0xFFFD);
  AppendUtf16(bmp, u'a');
  EXPECT_EQ(bmp, u"\uFFFDa");
}

TEST(Utf16, SurrogateRanges) {
  EXPECT_FALSE(IsSurrogate(0xD7FF));
  EXPECT_TRUE(IsHighSurrogate(0xD800) && IsHighSurrogate(0xDBFF));
  EXPECT_FALSE(IsHighSurrogate(0xDC00));
  EXPECT_TRUE(IsLowSurrogate(0xDC00) && IsLowSurrogate(0xDFFF));
  EXPECT_FALSE(IsLowSurrogate(0xE000));
  // A low surrogate before a high one is no pair.
  const String reversed = {0xDC00, 0xD800};
  EXPECT_FALSE(IsSurrogatePairAt(reversed, 0));
  EXPECT_EQ(ReplaceUnpairedSurrogates(reversed), u"\uFFFD\uFFFD");
}

}  // namespace

#include <gtest/gtest.h>

#include "platform/CodePages.h"
#include "platform/SysUtils.h"

namespace {

std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

// Code pages whose every byte is a character: decoding and encoding again keeps the bytes.
TEST(CodePages, EveryByteOfTheBankFileCodePagesRoundTrips) {
  for (Cardinal cp : {1250u, 852u, 28592u, 0u, 1u}) {
    SCOPED_TRACE(cp);
    const String text = CodePageToString(AllBytes(), cp);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(text.find(u'\uFFFD'), String::npos);
    EXPECT_EQ(StringToCodePage(text, cp), AllBytes());
  }
}

TEST(CodePages, DosCodePagesKeepAsciiAndTheNotSign) {
  // Bytes ICU's IBM tables map differently from the operating system.
  struct Case {
    Cardinal cp;
    uint8_t byte;
    char16_t ch;
  };
  const Case cases[] = {
      {852, 0x1A, u'\x1A'}, {852, 0x1C, u'\x1C'}, {852, 0x7F, u'\x7F'}, {852, 0xAA, u'\u00AC'},
      {852, 0xA6, u'Ž'},    {437, 0x1A, u'\x1A'}, {437, 0x7F, u'\x7F'}, {850, 0x1C, u'\x1C'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cp << " byte " << int(c.byte));
    EXPECT_EQ(CodePageToString(std::string(1, static_cast<char>(c.byte)), c.cp), String(1, c.ch));
    EXPECT_EQ(StringToCodePage(String(1, c.ch), c.cp), std::string(1, static_cast<char>(c.byte)));
  }
  // Mixed text: the directly written characters and the runs between them stay in order.
  EXPECT_EQ(StringToCodePage(u"a\x1AŽ\u00ACb€", 852), std::string("a\x1A\xA6\xAA" "b?"));
  EXPECT_TRUE(CanEncode(u"a\x1AŽ\u00ACb", 852));
  EXPECT_FALSE(CanEncode(u"a\x1A€", 852));
}

TEST(CodePages, UndefinedBytesOf1250AreTheirControlCharacters) {
  for (uint8_t b : {0x81, 0x83, 0x88, 0x90, 0x98}) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(CodePageToString(one, 1250), String(1, char16_t(b)));
    EXPECT_EQ(StringToCodePage(String(1, char16_t(b)), 1250), one);
  }
}

TEST(CodePages, CharactersWithoutExactMappingBecomeQuestionMarks) {
  // No best-fit: a character the code page lacks never turns into a different letter,
  // digit or ASCII sign (fullwidth forms, infinity, accented letters of other languages).
  const char16_t* texts[] = {u"À", u"Ñ", u"\uFF21", u"\uFF02", u"∞", u"ø", u"œ"};
  for (Cardinal cp : {1250u, 852u, 28592u, 20127u}) {
    for (const char16_t* t : texts) {
      SCOPED_TRACE(testing::Message() << cp << " U+" << std::hex << int(t[0]));
      EXPECT_EQ(StringToCodePage(t, cp), "?");
      EXPECT_FALSE(CanEncode(t, cp));
    }
  }
}

TEST(CodePages, LoneSurrogatesCannotBeEncoded) {
  // Anywhere in the text, also as its last unit: never an error about the code page.
  const String texts[] = {String(u"a\xD800"), String(u"\xD800"), String(u"a\xDC00b"), String(u"\xDBFFz")};
  for (Cardinal cp : {1250u, 1200u, 1201u, 852u, 28592u}) {
    for (const String& t : texts) {
      SCOPED_TRACE(testing::Message() << cp << " " << t.size());
      // UTF-16 may carry the unit as it is; a single-byte code page has no byte for it.
      bool encodable = true;
      EXPECT_NO_THROW(encodable = CanEncode(t, cp));
      if (cp != 1200 && cp != 1201) EXPECT_FALSE(encodable);
      EXPECT_NO_THROW(StringToCodePage(t, cp));
    }
  }
}

TEST(CodePages, MaxCharSize) {
  EXPECT_EQ(CodePageMaxCharSize(1250), 1);
  EXPECT_EQ(CodePageMaxCharSize(0), 1);
  EXPECT_EQ(CodePageMaxCharSize(852), 1);
  EXPECT_EQ(CodePageMaxCharSize(65001), 4);
  EXPECT_GT(CodePageMaxCharSize(1200), 1);
  EXPECT_EQ(CodePageMaxCharSize(12345), 0);
}

}  // namespace

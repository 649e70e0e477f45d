/*
 * Checks how TEncoding turns text into bytes and back, both for the shared standard instances and
 * for those GetEncoding makes. The first tests look up an encoding and ask for its properties; the
 * later ones run text through GetBytes, GetString and Convert and compare exact bytes. Shared
 * instances are plain pointers that outlive a call to FreeEncoding, while GetEncoding and Clone
 * hand back an owning TEncodingPtr. The surrogate test works on the free functions that find and
 * replace unpaired units.
 */
#include <gtest/gtest.h>

#include "platform/text/Encoding.h"

namespace {

TEST(Encoding, StandardInstances) {
  struct Case {
    TEncoding* enc;
    Cardinal codePage;
    TBytes preamble;
    bool singleByte;
    const char16_t* mimeName;
  };
  const Case cases[] = {
      {TEncoding::UTF8(), 65001, TBytes({0xEF, 0xBB, 0xBF}), false, u"utf-8"},
      {TEncoding::UTF7(), 65000, {}, false, u"utf-7"},
      {TEncoding::Unicode(), 1200, TBytes({0xFF, 0xFE}), false, u"utf-16"},
      {TEncoding::BigEndianUnicode(), 1201, TBytes({0xFE, 0xFF}), false, u"utf-16be"},
      {TEncoding::ANSI(), 1250, {}, true, u"windows-1250"},
      {TEncoding::ASCII(), 20127, {}, true, u"us-ascii"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(c.enc->CodePage(), c.codePage);
    EXPECT_EQ(c.enc->Preamble(), c.preamble);
    EXPECT_EQ(c.enc->IsSingleByte(), c.singleByte);
    EXPECT_EQ(c.enc->MIMEName(), c.mimeName);
    EXPECT_TRUE(TEncoding::IsStandardEncoding(c.enc));
    TEncoding::FreeEncoding(c.enc);  // a standard instance survives
    EXPECT_EQ(c.enc->CodePage(), c.codePage);
  }
  EXPECT_EQ(TEncoding::Default(), TEncoding::ANSI());
  // The number is padded to five characters before the space, so 1250 is followed by two spaces
  // and 65001 by one.
  EXPECT_EQ(TEncoding::ANSI()->EncodingName(), u"1250  (ANSI - Central Europe)");
  EXPECT_EQ(TEncoding::UTF8()->EncodingName(), u"65001 (UTF-8)");
}

TEST(Encoding, GetEncodingByCodePage) {
  struct Case {
    Integer asked;
    Cardinal codePage;
  };
  // 0 and 1 stand for the system's ANSI and OEM code pages; the encoding reports the page they
  // resolve to, 1250 and 852, not the number asked for.
  const Case cases[] = {{0, 1250}, {1250, 1250}, {852, 852}, {28592, 28592}, {65001, 65001},
                        {65000, 65000}, {1200, 1200}, {1201, 1201}, {20127, 20127}, {1, 852}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    TEncodingPtr e = TEncoding::GetEncoding(c.asked);
    EXPECT_EQ(e->CodePage(), c.codePage);
    // Even for a number that has a standard instance, such as 65001, the caller gets an object of
    // its own, which the smart pointer may delete.
    EXPECT_FALSE(TEncoding::IsStandardEncoding(e.get()));
    TEncodingPtr clone = e->Clone();
    EXPECT_EQ(clone->CodePage(), c.codePage);
    EXPECT_NE(clone.get(), e.get());
  }
  // The parameter is signed, so a negative number must be refused as well, not wrapped round to a
  // large code page.
  for (Integer bad : {12345, -1, 99999}) EXPECT_THROW(TEncoding::GetEncoding(bad), EEncodingError) << bad;
}

TEST(Encoding, GetEncodingByName) {
  struct Case {
    const char16_t* name;
    Cardinal codePage;
  };
  // Letter case does not matter, and one page may have several names: IBM852 and cp852 both give
  // 852.
  const Case cases[] = {{u"UTF-8", 65001},        {u"utf-16", 1200},      {u"UTF-16BE", 1201},
                        {u"windows-1250", 1250},  {u"Windows-1252", 1252}, {u"ISO-8859-2", 28592},
                        {u"IBM852", 852},         {u"cp852", 852},         {u"US-ASCII", 20127},
                        {u"utf-7", 65000}};
  for (const auto& c : cases) EXPECT_EQ(TEncoding::GetEncoding(String(c.name))->CodePage(), c.codePage) << c.codePage;
  // A name must match whole: a leading blank is not trimmed, and a display text in the form
  // EncodingName gives is not a name.
  for (const char16_t* bad : {u"", u"utf-9", u"895   (Kamenicky)", u" utf-8"})
    EXPECT_THROW(TEncoding::GetEncoding(String(bad)), EEncodingError);
}

TEST(Encoding, Utf16ByteOrders) {
  const String text = u"Ža\U0001F600";
  // U+017D becomes 7D 01, and U+1F600 goes out as its pair D83D DE00, each unit with its low byte
  // first. GetBytes adds no preamble.
  EXPECT_EQ(TEncoding::Unicode()->GetBytes(text), TBytes({0x7D, 0x01, 0x61, 0x00, 0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetBytes(text), TBytes({0x01, 0x7D, 0x00, 0x61, 0xD8, 0x3D, 0xDE, 0x00}));
  EXPECT_EQ(TEncoding::Unicode()->GetString(TBytes({0x7D, 0x01, 0x61, 0x00, 0x3D, 0xD8, 0x00, 0xDE})), text);
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(TBytes({0x01, 0x7D, 0x00, 0x61})), u"Ža");
  // A lone last byte is not lost silently.
  EXPECT_EQ(TEncoding::Unicode()->GetString(TBytes({0x61, 0x00, 0x62})), u"a\uFFFD");
}

TEST(Encoding, Utf8) {
  EXPECT_EQ(TEncoding::UTF8()->GetBytes(u"ň€"), TBytes({0xC5, 0x88, 0xE2, 0x82, 0xAC}));
  // FF can't occur in UTF-8. It becomes one U+FFFD and decoding goes on with the next byte.
  EXPECT_EQ(TEncoding::UTF8()->GetString(TBytes({0xC5, 0x88, 0xFF, 0x61})), u"ň\uFFFDa");
}

TEST(Encoding, UnpairedSurrogates) {
  // Literals are split where a hex digit follows an escape, since \xDE00a would be read as one
  // number. With 31 letters in front, a pair lies at units 31 and 32, across a multiple of 32.
  struct Case {
    String text, repaired;
  } cases[] = {
      {u"", u""},
      {u"a\U0001F600b", u"a\U0001F600b"},           // a pair stays
      {u"a\xD83D", u"a\uFFFD"},                      // high at the end
      {u"\xDE00" u"a", u"\uFFFD" u"a"},              // low at the start
      {u"\xD83D\xD83D\xDE00", u"\uFFFD\U0001F600"},  // a lone high before a pair
      {u"\xDE00\xD83D", u"\uFFFD\uFFFD"},            // reversed pair
      // Long texts, read a block of units at a time: surrogates on and beside the
      // blocks' edges, and past the last whole block.
      {String(31, u'x') + u"\U0001F600" + String(40, u'y'), String(31, u'x') + u"\U0001F600" + String(40, u'y')},
      {String(31, u'x') + u"\xD83D" + String(40, u'y'), String(31, u'x') + u"\uFFFD" + String(40, u'y')},
      {String(32, u'x') + u"\xDE00\U0001F600" + String(29, u'y'), String(32, u'x') + u"\uFFFD\U0001F600" + String(29, u'y')},
      {String(63, u'x') + u"\U0001F600\xD83D", String(63, u'x') + u"\U0001F600\uFFFD"},
      {String(100, u'x') + u"\xDE00", String(100, u'x') + u"\uFFFD"},
      {String(70, u'x') + u"\xD83D" + String(70, u'x') + u"\xDE00", String(70, u'x') + u"\uFFFD" + String(70, u'x') + u"\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.repaired, ReplaceUnpairedSurrogates(c.text)) << StringToUtf8(c.text);
    // The search must say yes exactly when the replacement changes the text.
    EXPECT_EQ(c.text != c.repaired, HasUnpairedSurrogate(c.text)) << StringToUtf8(c.text);
    EXPECT_FALSE(HasUnpairedSurrogate(c.repaired));
  }
}

TEST(Encoding, ConvertAndRanges) {
  const TBytes ansi = TBytes({0x8E, 0x6C, 0x75, 0x9D});  // Žluť in 1250
  // 8E is U+017D, in UTF-8 C5 BD, and 9D is U+0165, C5 A5; the two ASCII bytes stay.
  EXPECT_EQ(TEncoding::Convert(*TEncoding::ANSI(), *TEncoding::UTF8(), ansi),
            TBytes({0xC5, 0xBD, 0x6C, 0x75, 0xC5, 0xA5}));
  // The range is a zero-based start and a count: 1 and 2 take the bytes 6C 75.
  EXPECT_EQ(TEncoding::Convert(*TEncoding::ANSI(), *TEncoding::Unicode(), ansi, 1, 2), TBytes({0x6C, 0x00, 0x75, 0x00}));
  EXPECT_EQ(TEncoding::ANSI()->GetString(ansi, 3, 1), u"ť");
  // A start just past the last byte is valid as long as the count is 0.
  EXPECT_EQ(TEncoding::ANSI()->GetString(ansi, 4, 0), u"");
  EXPECT_THROW(TEncoding::ANSI()->GetString(ansi, 3, 2), EArgumentOutOfRangeException);
  EXPECT_THROW(TEncoding::ANSI()->GetString(ansi, -1, 1), EArgumentOutOfRangeException);
  EXPECT_TRUE(TEncoding::UTF8()->GetBytes(u"").empty());
  EXPECT_EQ(TEncoding::UTF8()->GetString(TBytes()), u"");
}

TEST(Encoding, RawBufferOperationsCheckTheirRoom) {
  const String text = u"ab";
  Byte bytes[1];
  // Two characters need two bytes in ANSI and four in UTF-16, so one byte of room raises an error
  // instead of cutting the result short.
  EXPECT_THROW(TEncoding::ANSI()->GetBytes(text.data(), 2, bytes, 1), EEncodingError);
  EXPECT_THROW(TEncoding::Unicode()->GetBytes(text.data(), 2, bytes, 1), EEncodingError);
  const Byte in[] = {0x61, 0x62};
  WideChar chars[1];
  EXPECT_THROW(TEncoding::ANSI()->GetChars(in, 2, chars, 1), EEncodingError);
  EXPECT_EQ(TEncoding::ANSI()->GetByteCount(u"žž"), 2);
  EXPECT_EQ(TEncoding::UTF8()->GetByteCount(u"žž"), 4);
}

}  // namespace

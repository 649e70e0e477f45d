/*
 * Checks the conversion between bytes and hexadecimal text in both directions. Encoding is tried
 * from byte arrays, strings and raw memory; decoding goes into memory of a given size, arrays,
 * strings and a Cardinal. The failure cases fix the exact message and also what the destination
 * holds afterwards, so they notice a change in the order of checking and writing.
 */
#include "nx/zud/text/ZUDBuffer.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(ZUDBufferTest, BinToHexForms) {
  EXPECT_EQ(ZUDBuffer::BinToHex(TBytes{0x00, 0x1F, 0xA0}), u"001FA0");
  EXPECT_EQ(ZUDBuffer::BinToHex(TBytes{}), u"");
  EXPECT_EQ(ZUDBuffer::BinToHex(StringView(u"A")), u"4100");
  // Strings are taken as UTF-16 with the low byte first: U+017D gives 7D and then 01.
  EXPECT_EQ(ZUDBuffer::BinToHex(StringView(u"Ž")), u"7D01");
  // 8-bit strings give their stored bytes: "č" in code page 1250 is E8
  EXPECT_EQ(ZUDBuffer::BinToHex(AnsiString("a\xE8")), u"61E8");
  const std::array<Byte, 2> raw{0xFF, 0x01};
  EXPECT_EQ(ZUDBuffer::BinToHex(raw.data(), 2), u"FF01");
  EXPECT_EQ(ZUDBuffer::BinToHex(raw.data(), 0), u"");
}

TEST(ZUDBufferTest, HexToBinIntoMemory) {
  struct {
    const char16_t* text;
    Integer size;
    TBytes expected;    // the bytes in the buffer afterwards
    const char16_t* error;  // nullptr: no error
  } cases[] = {
      {u"001fa0", 3, {0x00, 0x1F, 0xA0}, nullptr},
      {u"001FA0", 3, {0x00, 0x1F, 0xA0}, nullptr},
      {u"001fa0f", 3, {0x00, 0x1F, 0xA0}, nullptr},  // last odd character ignored
      {u"", 0, {}, nullptr},
      {u"001fa0", 2, {0xEE, 0xEE}, u"Výstupný buffer nie je kompatibilný. Očakáva sa 3 bajtov, ale je 2."},
      {u"00zz", 2, {0x00, 0xEE}, u"Reťazec obsahuje neplatné hexadecimálne znaky."},
      {u"0g12", 2, {0xEE, 0xEE}, u"Reťazec obsahuje neplatné hexadecimálne znaky."},
      {u"0x1F", 2, {0xEE, 0xEE}, u"Reťazec obsahuje neplatné hexadecimálne znaky."},
  };
  for (const auto& c : cases) {
    // The filler 0xEE shows which bytes were written. A wrong size leaves both fillers in place,
    // while "00zz" leaves 00 EE, because the first pair is stored before the bad one is met.
    TBytes buf(c.expected.size(), 0xEE);
    try {
      ZUDBuffer::HexToBin(StringView(c.text), buf.data(), c.size);
      // Reached only when nothing was thrown, so a row that expects an error fails here.
      EXPECT_EQ(c.error, nullptr) << "no error for " << ::testing::PrintToString(String(c.text));
    } catch (const ZUDBuffer::EHexadecimalConversion& e) {
      ASSERT_NE(c.error, nullptr) << ::testing::PrintToString(e.Message());
      EXPECT_EQ(e.Message(), c.error);
    }
    EXPECT_EQ(buf, c.expected) << ::testing::PrintToString(String(c.text));
  }
}

TEST(ZUDBufferTest, HexToBinIntoArraysAndStrings) {
  TBytes bytes;
  ZUDBuffer::HexToBin(u"0aFF", bytes);
  EXPECT_EQ(bytes, (TBytes{0x0A, 0xFF}));

  String text;
  ZUDBuffer::HexToBin(u"4100e900", text);
  EXPECT_EQ(text, u"Aé");
  ZUDBuffer::HexToBin(ZUDBuffer::BinToHex(StringView(u"Žlté kone")), text);
  EXPECT_EQ(text, u"Žlté kone");

  AnsiString ansi;
  ZUDBuffer::HexToBin(AnsiString("61E8"), ansi);
  EXPECT_EQ(ansi, "a\xE8");
  Byte two[2];
  ZUDBuffer::HexToBin(AnsiString("7f80"), two, 2);
  EXPECT_EQ(two[0], 0x7F);
  EXPECT_EQ(two[1], 0x80);
  // a byte of 128 and up is no digit in any code page
  EXPECT_THROW(ZUDBuffer::HexToBin(AnsiString("\xE1\xE1"), two, 1), ZUDBuffer::EHexadecimalConversion);
}

// The first pair of digits is the lowest byte: "3412" gives the bytes 34 12, which read as 0x1234.
TEST(ZUDBufferTest, HexToBinIntoCardinalIsLittleEndian) {
  struct {
    const char16_t* text;
    Cardinal expected;
  } cases[] = {
      {u"01020304", 0x04030201u}, {u"", 0}, {u"ff", 0xFF}, {u"3412", 0x1234}, {u"ffffffff", 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    // Starting from 77 shows that the whole value is replaced: empty text has to store 0.
    Cardinal v = 77;
    ZUDBuffer::HexToBin(c.text, v);
    EXPECT_EQ(v, c.expected) << ::testing::PrintToString(String(c.text));
  }
  Cardinal v = 77;
  try {
    ZUDBuffer::HexToBin(u"0102030405", v);
    FAIL() << "five bytes accepted";
  } catch (const ZUDBuffer::EHexadecimalConversion& e) {
    EXPECT_EQ(e.Message(), u"Zakódované číslo má väčší rozsah ako cardinal.");
  }
  // Text too long for four bytes leaves the old value alone.
  EXPECT_EQ(v, 77u);
}

}  // namespace

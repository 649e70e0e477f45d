/*
 * Checks the encoding helpers against fixed bytes and texts. One sample is converted through each
 * listed code page by way of the text, byte-to-byte and encoding-object calls, which have to agree
 * with each other. Other tests cover what happens to characters a code page lacks, how encodings
 * are made from a number or a name, and when a preamble is written. Error cases compare the
 * message as well as the exception type, so the wording is part of what is kept.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "nx/zud/text/iZUDEncodings.h"

namespace {

// Thirteen characters, six of them accented: 13 bytes in a single-byte code page, 19 in UTF-8 (7 +
// 6 * 2) and 26 in UTF-16.
const String kSample = u"Žluťoučký kůň";

// The sample text in each code page a bank file can use.
struct GoldenCase {
  Integer codePage;
  TBytes bytes;
};

// The order matters: the direct conversion between code pages 895 and 852 picks its rows by index,
// 0 and 3. Code page 0 has the same bytes as 1250, because it selects that code page.
const GoldenCase kGolden[] = {
    {895, TBytes({0x92, 0x6C, 0x75, 0x9F, 0x6F, 0x75, 0x87, 0x6B, 0x98, 0x20, 0x6B, 0x96, 0xA4})},
    {1250, TBytes({0x8E, 0x6C, 0x75, 0x9D, 0x6F, 0x75, 0xE8, 0x6B, 0xFD, 0x20, 0x6B, 0xF9, 0xF2})},
    {0, TBytes({0x8E, 0x6C, 0x75, 0x9D, 0x6F, 0x75, 0xE8, 0x6B, 0xFD, 0x20, 0x6B, 0xF9, 0xF2})},
    {852, TBytes({0xA6, 0x6C, 0x75, 0x9C, 0x6F, 0x75, 0x9F, 0x6B, 0xEC, 0x20, 0x6B, 0x85, 0xE5})},
    {28592, TBytes({0xAE, 0x6C, 0x75, 0xBB, 0x6F, 0x75, 0xE8, 0x6B, 0xFD, 0x20, 0x6B, 0xF9, 0xF2})},
    {65001, TBytes({0xC5, 0xBD, 0x6C, 0x75, 0xC5, 0xA5, 0x6F, 0x75, 0xC4, 0x8D, 0x6B, 0xC3, 0xBD, 0x20, 0x6B, 0xC5, 0xAF,
               0xC5, 0x88})},
    {1200, TBytes({0x7D, 0x01, 0x6C, 0x00, 0x75, 0x00, 0x65, 0x01, 0x6F, 0x00, 0x75, 0x00, 0x0D, 0x01, 0x6B, 0x00, 0xFD,
              0x00, 0x20, 0x00, 0x6B, 0x00, 0x6F, 0x01, 0x48, 0x01})},
};

TEST(ZUDEncoding, GoldenBytesOfTheBankFileCodePages) {
  // The UTF-16 form serves as the source and the target of the byte-to-byte conversions below, so
  // each row is checked in both directions.
  const TBytes utf16 = ZUDEncoding::Convert(kSample, 1200);
  for (const auto& c : kGolden) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(ZUDEncoding::Convert(kSample, c.codePage), c.bytes);
    EXPECT_EQ(ZUDEncoding::Convert(utf16, 1200, c.codePage), c.bytes);
    EXPECT_EQ(ZUDEncoding::Convert(c.bytes, c.codePage, 1200), utf16);
    TEncodingPtr enc = ZUDEncoding::NewEncoding(c.codePage);
    EXPECT_EQ(enc->GetString(c.bytes), kSample);
    EXPECT_EQ(ZUDEncoding::Convert(kSample, *enc), c.bytes);
  }
  // Between two single-byte code pages directly.
  EXPECT_EQ(ZUDEncoding::Convert(kGolden[0].bytes, 895, 852), kGolden[3].bytes);
}

TEST(ZUDEncoding, CharactersACodePageLacksBecomeQuestionMarks) {
  // The euro sign and a Hungarian ő in each bank-file code page: what the code page holds
  // is written, what it lacks becomes '?', never a neighbouring letter or the low byte.
  const std::pair<Integer, TBytes> cases[] = {
      {1250, TBytes({0x80, 0x20, 0xF5})},
      {852, TBytes({'?', 0x20, 0x8B})},
      {28592, TBytes({'?', 0x20, 0xF5})},
      {895, TBytes({'?', 0x20, '?'})},
      {65001, TBytes({0xE2, 0x82, 0xAC, 0x20, 0xC5, 0x91})},
  };
  // The first character tells the code pages apart: 1250 has a byte for the euro sign, UTF-8 needs
  // three, and the other three give '?'.
  for (const auto& [codePage, bytes] : cases) EXPECT_EQ(ZUDEncoding::Convert(u"€ ő", codePage), bytes) << codePage;
}

TEST(ZUDEncoding, EmptyTextGivesNoBytesInEveryCodePage) {
  for (const auto& c : kGolden) {
    EXPECT_TRUE(ZUDEncoding::Convert(u"", c.codePage).empty()) << c.codePage;
    EXPECT_TRUE(ZUDEncoding::Convert(TBytes(), c.codePage, 1200).empty()) << c.codePage;
  }
}

TEST(ZUDEncoding, NoByteOrderMarkIsAddedOrRemoved) {
  EXPECT_EQ(ZUDEncoding::Convert(u"a", 65001), TBytes({0x61}));
  EXPECT_EQ(ZUDEncoding::Convert(u"a", 1200), TBytes({0x61, 0x00}));
  // A statement file that starts with a mark passes it on as U+FEFF.
  EXPECT_EQ(ZUDEncoding::Convert(TBytes({0xEF, 0xBB, 0xBF, 0x61}), 65001, 1200), TBytes({0xFF, 0xFE, 0x61, 0x00}));
}

TEST(ZUDEncoding, UnknownDestinationCodePageIsAnAssertion) {
  // The value -1 is special: it raises the assertion, while other unknown numbers such as -5 raise
  // ENRLEncoding.
  EXPECT_THROW(ZUDEncoding::Convert(u"a", -1), EAssertionFailed);
}

TEST(ZUDEncoding, NewEncodingByCodePage) {
  struct Case {
    Integer codePage;
    Cardinal expected;
    bool singleByte;
  };
  // Zero is resolved when the encoding is made, so the object reports 1250 and not 0.
  const Case cases[] = {{895, 895, true},     {20127, 20127, true},  {0, 1250, true},    {1250, 1250, true},
                        {852, 852, true},     {28592, 28592, true},  {65001, 65001, false},
                        {65000, 65000, false}, {1200, 1200, false},  {1201, 1201, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    TEncodingPtr e = ZUDEncoding::NewEncoding(c.codePage);
    EXPECT_EQ(e->CodePage(), c.expected);
    EXPECT_EQ(e->IsSingleByte(), c.singleByte);
    // Each call has to give an object apart from the shared standard encodings, since the returned
    // pointer owns it.
    EXPECT_FALSE(TEncoding::IsStandardEncoding(e.get()));
  }
  const TEncodingPtr asciiEncoding = ZUDEncoding::NewEncoding(20127);
  // The cast checks the class behind the pointer and gives access to the conversion flags, which
  // have to be zero in both directions for ASCII.
  auto* ascii = dynamic_cast<TMBCSEncoding*>(asciiEncoding.get());
  ASSERT_NE(ascii, nullptr);
  EXPECT_EQ(ascii->MBToWCharFlags(), 0);
  EXPECT_EQ(ascii->WCharToMBFlags(), 0);
  try {
    ZUDEncoding::NewEncoding(12345);
    FAIL() << "no exception";
  } catch (const ENRLEncoding& e) {
    // A find from position 0 that returns 0 means "starts with". The detail between the brackets
    // is left open; only the closing bracket is checked.
    EXPECT_EQ(e.Message().rfind(u"Nie je možné vytvoriť triedu pre kódovú stránku 12345. [", 0), 0u);
    EXPECT_EQ(e.Message().back(), u']');
  }
}

// A code page no encoding serves fails the conversion with the encoding error, on either
// side, whatever the number.
TEST(ZUDEncoding, ConversionsBetweenCodePagesPassTheEncodingError) {
  for (Integer codePage : {12345, -5, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(codePage);
    const String expected = u"Nie je možné vytvoriť triedu pre kódovú stránku " + IntToStr(codePage) + u". [";
    // The bad number is tried once as the source and once as the destination, with 1200 on the
    // other side.
    for (const auto& [from, to] : {std::pair<Integer, Integer>{codePage, 1200}, {1200, codePage}}) {
      try {
        // The bytes 41 00 are a valid UTF-16 "A", so only the code page can cause the error.
        ZUDEncoding::Convert(TBytes({0x41, 0x00}), from, to);
        ADD_FAILURE() << "no exception";
      } catch (const ENRLEncoding& e) {
        EXPECT_EQ(e.Message().rfind(expected, 0), 0u) << StringToUtf8(e.Message());
      }
    }
    EXPECT_THROW(ZUDEncoding::Convert(u"a", codePage), ENRLEncoding);
  }
}

TEST(ZUDEncoding, NewEncodingByName) {
  struct Case {
    const char16_t* name;
    Cardinal codePage;
  };
  // The name for 895 has to match exactly, with its three spaces and capital K, whereas the other
  // names are found in any case.
  const Case cases[] = {{u"895   (Kamenicky)", 895}, {u"UTF-8", 65001},        {u"utf-16", 1200},
                        {u"windows-1250", 1250},      {u"ISO-8859-2", 28592},   {u"ibm852", 852}};
  for (const auto& c : cases) EXPECT_EQ(ZUDEncoding::NewEncoding(String(c.name))->CodePage(), c.codePage) << c.codePage;
  // These miss the exact 895 name by the number of spaces, by case or by a missing part; the empty
  // name is refused too.
  for (const char16_t* bad : {u"895 (Kamenicky)", u"895   (kamenicky)", u"Kamenicky", u""}) {
    try {
      ZUDEncoding::NewEncoding(String(bad));
      ADD_FAILURE() << "no exception";
    } catch (const ENRLEncoding& e) {
      // The message quotes the name as it was given, so an empty name shows as two quotes side by
      // side.
      EXPECT_NE(e.Message().find(String(u"\"") + bad + u"\""), String::npos);
      EXPECT_NE(e.Message().find(u"["), String::npos);
    }
  }
}

// A stream with what WritePreamble needs of one.
struct TRecordingStream {
  // Open to the tests, so that a stream can be placed at position 5 without writing anything
  // first.
  Int64 fPosition = 0;
  TBytes fWritten;
  Int64 Position() const { return fPosition; }
  void WriteBuffer(const void* ABuffer, Integer ACount) {
    const auto* p = static_cast<const Byte*>(ABuffer);
    fWritten.insert(fWritten.end(), p, p + ACount);
    fPosition += ACount;
  }
};

TEST(ZUDEncoding, WritePreamble) {
  // Only the Unicode code pages have a preamble; for the single-byte ones the call succeeds and
  // writes nothing.
  const std::pair<Integer, TBytes> cases[] = {{65001, TBytes({0xEF, 0xBB, 0xBF})}, {1200, TBytes({0xFF, 0xFE})},
                                              {1201, TBytes({0xFE, 0xFF})},        {895, {}},
                                              {1250, {}},                     {852, {}},
                                              {28592, {}}};
  for (const auto& [codePage, preamble] : cases) {
    TRecordingStream s;
    ZUDEncoding::WritePreamble(&s, codePage);
    EXPECT_EQ(s.fWritten, preamble) << codePage;
  }
  TRecordingStream moved;
  moved.fPosition = 5;
  try {
    ZUDEncoding::WritePreamble(&moved, 65001);
    ADD_FAILURE() << "no exception";
  } catch (const ENRLEncoding& e) {
    EXPECT_EQ(e.Message(), u"Pre zápis preamble musí byť stream nastavený na pozíciu 0.");
  }
  // The position is checked before the first write, so a refused stream stays as it was.
  EXPECT_TRUE(moved.fWritten.empty());
  try {
    // A bare nullptr has no stream type for the call to deduce, hence the cast.
    ZUDEncoding::WritePreamble(static_cast<TRecordingStream*>(nullptr), 65001);
    ADD_FAILURE() << "no exception";
  } catch (const ENRLEncoding& e) {
    EXPECT_EQ(e.Message(), u"Nie je možné zapísať preamble do nevytvoreného streamu.");
  }
  TRecordingStream s;
  EXPECT_THROW(ZUDEncoding::WritePreamble(&s, 12345), ENRLEncoding);
  // The encoding has to be made before anything is written, so an unknown code page leaves the
  // stream empty.
  EXPECT_TRUE(s.fWritten.empty());
}

// Letters are decomposed first and then lose their marks. Letters without a decomposition, such as
// ß, ł, đ and ø, therefore stay as they are.
TEST(ZUDEncoding, RemoveDiacritics) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Žluťoučký kůň", u"Zlutoucky kun"},
      {u"Ľubovoľný", u"Lubovolny"},
      {u"Ŕ", u"R"},
      {u"ÁÄČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽ", u"AACDEEILLNOORRSTUUYZ"},
      {u"áäčďéěíĺľňóôŕřšťúůýž", u"aacdeeillnoorrstuuyz"},
      {u"ß ł đ ø 0123", u"ß ł đ ø 0123"},
      {u"Å Ñ ő ű", u"A N o u"},
      {u"c\u030C", u"c"},           // a combining mark on its own is dropped too
      {u"\U0001F600 €", u"\U0001F600 €"},
      // Only non-spacing marks go, code unit by code unit: a non-spacing mark beyond the
      // basic plane is two surrogates and stays, and so do spacing and enclosing marks.
      {u"a\U0001D167b", u"a\U0001D167b"},
      {u"\u0915\u0903", u"\u0915\u0903"},
      {u"a\u20DD", u"a\u20DD"},
      {u"\u1E69\xD800", u"s\xD800"},
      {u"", u""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ZUDEncoding::RemoveDiacritics(in), out);
}

// Text is composed before it is fitted to code page 1250: c with U+030C becomes č, which has a
// byte there. Without that step the lone mark would turn into '?'.
TEST(ZUDEncoding, CorrectToAnsiCharacters) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Žluťoučký kůň", u"Žluťoučký kůň"},
      {u"c\u030Cerven\u00E9", u"červené"},  // composed first, so it fits the code page
      {u"A\u0301", u"Á"},
      {u"À la Ñandú", u"? la ?andú"},          // no best-fit: what 1250 lacks becomes '?'
      {u"\uFF21\u221E", u"??"},
      {u"€ ő", u"€ ő"},
      {u"", u""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ZUDEncoding::CorrectToAnsiCharacters(in), out);
}

TEST(ZUDEncoding, SharedEncodingsAndConsoleCodePage) {
  TEncoding* ansi = NationalAnsiEncoding();
  ASSERT_NE(ansi, nullptr);
  // Two calls give the same object, so it is shared between callers.
  EXPECT_EQ(ansi, NationalAnsiEncoding());
  EXPECT_EQ(ansi->CodePage(), 1250u);
  EXPECT_EQ(AsciiEncoding(), TEncoding::ASCII());
  // Base64 text goes through ASCII: a character outside ASCII becomes '?'.
  EXPECT_EQ(AsciiEncoding()->GetBytes(u"aé"), TBytes({0x61, 0x3F}));
  EXPECT_EQ(ZUDEncoding::ConsoleCodePage(), 852);
}

}  // namespace

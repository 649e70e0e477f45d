#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/CodePages.h"
#include "platform/runtime/SysUtils.h"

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

// Single-byte code pages read a text byte by byte (by a table taken from the converter),
// multi-byte ones through the converter: either way a text reads as its bytes read alone
// where the code page has one character per byte, and the count matches the text.
TEST(CodePages, TextsReadAsTheirBytesReadAlone) {
  std::string text;
  uint32_t seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += static_cast<char>(seed >> 16);
  }
  text += AllBytes();
  for (Cardinal cp : {0u, 1u, 1250u, 1251u, 1252u, 1253u, 1258u, 852u, 437u, 866u, 28592u, 28591u, 20127u,
                      20866u, 10006u}) {
    SCOPED_TRACE(cp);
    String alone;
    for (char c : text) alone += CodePageToString(std::string(1, c), cp);
    EXPECT_EQ(CodePageToString(text, cp), alone);
    EXPECT_EQ(CodePageCharCount(text, cp), static_cast<Integer>(alone.size()));
  }
  // Shift-JIS: two bytes make one character; the count is that of the text.
  const std::string sjis = "a\x82\xA0" "b";
  EXPECT_EQ(CodePageToString(sjis, 932), u"a\u3042b");
  EXPECT_EQ(CodePageCharCount(sjis, 932), 3);
  for (Cardinal cp : {1250u, 932u, 65001u}) {
    SCOPED_TRACE(cp);
    char16_t out[8] = {};
    bool tooSmall = true;
    EXPECT_EQ(CodePageToChars(sjis, cp, out, 8, tooSmall), CodePageCharCount(sjis, cp));
    EXPECT_FALSE(tooSmall);
    EXPECT_EQ(String(out), CodePageToString(sjis, cp));
    char16_t small[2] = {u'x', u'y'};
    EXPECT_EQ(CodePageToChars(sjis, cp, small, 2, tooSmall), 0);
    EXPECT_TRUE(tooSmall);
    EXPECT_EQ(small[0], u'x');  // nothing written
  }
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

// Characters a code page lacks are never dropped: joiners, direction marks, variation
// selectors and the other default-ignorable characters are not encodable either, and a
// conversion writes the one substitute byte for each of them, as for any other.
TEST(CodePages, IgnorableCharactersAreNeitherEncodableNorDropped) {
  const String ignorables[] = {String(u"\u200D"), String(u"\u202D"), String(u"\u200B"), String(u"\u2060"),
                               String(u"\u034F"), String(u"\uFE0F"), String(u"\u180E"), String(u"\U000E0001")};
  for (Cardinal cp : {1250u, 0u, 1u, 1251u, 1252u, 1257u, 852u, 437u, 850u, 866u, 28592u, 28591u, 20866u, 20127u,
                      10000u, 10029u, 874u}) {
    if (!IsCodePageSupported(cp)) continue;
    for (const String& c : ignorables) {
      SCOPED_TRACE(testing::Message() << cp << " U+" << std::hex << int(c[0]));
      const String text = u"\u0161" + c + u"x";
      EXPECT_FALSE(CanEncode(text, cp));
      const RawByteString bytes = StringToCodePage(text, cp);
      ASSERT_EQ(bytes.size(), 3u);
      EXPECT_EQ(bytes[1], '?');
      EXPECT_EQ(StringToCodePage(text, cp, '_')[1], '_');
    }
  }
  // Text such as the fuzz target found: encodable text comes back unchanged, other text
  // is not said to be encodable and keeps its length.
  for (const String& text : {String(u"$s \u200D\u0161\u017E"), String(u"\u202D"), String(u"\u0161\u017E")}) {
    if (CanEncode(text, 1250)) {
      EXPECT_EQ(CodePageToString(StringToCodePage(text, 1250), 1250), text);
    } else {
      EXPECT_EQ(StringToCodePage(text, 1250).size(), text.size());
    }
  }
  // A soft hyphen is a character of windows-1250 (0xAD) and goes through as it is.
  EXPECT_TRUE(CanEncode(u"a\u00ADb", 1250));
  EXPECT_EQ(StringToCodePage(u"a\u00ADb", 1250),
            "a\xAD"
            "b");
}

TEST(CodePages, LoneSurrogatesCannotBeEncoded) {
  // Anywhere in the text, also as its last unit: never an error about the code page.
  const String texts[] = {String(u"a\xD800"), String(u"\xD800"), String(u"a\xDC00" u"b"), String(u"\xDBFF" u"z")};
  for (Cardinal cp : {1250u, 1200u, 1201u, 852u, 28592u}) {
    for (const String& t : texts) {
      SCOPED_TRACE(testing::Message() << cp << " " << t.size());
      // UTF-16 may carry the unit as it is; a single-byte code page has no byte for it.
      bool encodable = true;
      EXPECT_NO_THROW(encodable = CanEncode(t, cp));
      if (cp != 1200 && cp != 1201) {
        EXPECT_FALSE(encodable);
      }
      EXPECT_NO_THROW(StringToCodePage(t, cp));
    }
  }
}

// Every code page the conversions serve, every UTF-16 unit of the Basic Multilingual
// Plane alone (lone surrogates included): what CanEncode accepts, the writer writes so
// that it reads back as itself. Found this way: one-way mappings of the CJK tables
// (U+F86F read back as U+2116), private-use characters of Big5-HKSCS read back as
// others, Arabic presentation forms, ISCII writing U+200C as nothing, LMBCS, lone
// surrogates in UTF-8 and ISO-2022-JP needing more room than four bytes a character.
TEST(CodePages, WhatCanBeEncodedComesBackInEveryCodePage) {
  std::vector<Cardinal> codePages;
  for (Cardinal cp = 0; cp <= 0xFFFF; ++cp)
    if (IsCodePageSupported(cp)) codePages.push_back(cp);
  ASSERT_GT(codePages.size(), 100u);
  for (Cardinal cp : {0u, 1u, 852u, 1200u, 1201u, 1250u, 20127u, 28592u, 65000u, 65001u})
    EXPECT_NE(std::find(codePages.begin(), codePages.end(), cp), codePages.end()) << cp;
  // Some 15 million conversions: the code pages are shared among a few threads, each
  // with its own converters.
  struct TFaults {
    std::vector<std::string> first;
    size_t count = 0;
  };
  auto walk = [&](size_t from, size_t step, TFaults& faults) {
    auto fault = [&](Cardinal cp, char16_t c, const char* what) {
      if (faults.first.size() < 20)
        faults.first.push_back(std::to_string(cp) + " U+" + StringToUtf8(IntToHex(c, 4)) + ": " + what);
      ++faults.count;
    };
    for (size_t i = from; i < codePages.size(); i += step) {
      const Cardinal cp = codePages[i];
      for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        const String one(1, static_cast<char16_t>(u));
        try {
          if (!CanEncode(one, cp)) continue;
          const RawByteString bytes = StringToCodePage(one, cp);
          if (bytes.empty()) fault(cp, one[0], "encodable, written as nothing");
          else if (CodePageToString(bytes, cp) != one) fault(cp, one[0], "encodable, reads back otherwise");
        } catch (const Exception&) {
          fault(cp, one[0], "raises");
        }
      }
    }
  };
  constexpr size_t kThreads = 4;
  std::vector<TFaults> faults(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) threads.emplace_back(walk, t, kThreads, std::ref(faults[t]));
  for (std::thread& t : threads) t.join();
  size_t count = 0;
  std::string list;
  for (const TFaults& f : faults) {
    count += f.count;
    for (const std::string& line : f.first) list += line + "\n";
  }
  EXPECT_EQ(count, 0u) << list;
}

TEST(CodePages, MaxCharSize) {
  EXPECT_EQ(CodePageMaxCharSize(1250), 1);
  EXPECT_EQ(CodePageMaxCharSize(0), 1);
  EXPECT_EQ(CodePageMaxCharSize(852), 1);
  EXPECT_EQ(CodePageMaxCharSize(65001), 4);
  EXPECT_GT(CodePageMaxCharSize(1200), 1);
  EXPECT_EQ(CodePageMaxCharSize(12345), 0);
}

constexpr uint32_t U = kUndefinedByte;

TEST(CodePages, ByteTablesOfCodePagesAndNamedSets) {
  struct Case {
    Cardinal cp;        // a code page number, or 0 for the name
    const char* name;
    uint8_t byte;
    uint32_t expected;
  } cases[] = {
      {1250, "", 0x9A, 0x0161},   {1250, "", 0x41, 0x41},      {1250, "", 0x81, 0x81},  // as CodePageToString
      {852, "", 0x1A, 0x1A},      {852, "", 0x7F, 0x7F},       {852, "", 0xAA, 0xAC},   {852, "", 0xA6, 0x017D},
      {10006, "", 0xC0, 0x03AC},  {10081, "", 0xC0, 0xBF},     {1253, "", 0xD2, U},
      {28593, "", 0xA5, U},       {28592, "", 0xB9, 0x0161},
      {0, "CP1250", 0x9A, 0x0161}, {0, "CP1250", 0x81, U},      {0, "ISO-8859-1", 0xE9, 0xE9},
      {0, "ISO-8859-3", 0xA5, U}, {0, "IBM037", 0xC1, 0x41},   {0, "IBM037", 0x25, 0x0A},
      {0, "CP1258", 0x41, 0x41},  // held back for a following accent, then given out
      {0, "MAC-CYRILLIC", 0xC0, 0x0458},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cp << c.name << " byte " << int(c.byte));
    TSingleByteTable t;
    ASSERT_TRUE(c.cp ? CodePageByteTable(c.cp, t) : CharsetByteTable(c.name, t));
    EXPECT_EQ(t[c.byte], c.expected);
  }
  // A code page's table reads every byte as CodePageToString does.
  for (Cardinal cp : {1250u, 1253u, 852u, 437u, 10006u, 10081u}) {
    SCOPED_TRACE(cp);
    TSingleByteTable t;
    ASSERT_TRUE(CodePageByteTable(cp, t));
    for (int b = 0; b < 256; ++b) {
      const String text = CodePageToString(std::string(1, static_cast<char>(b)), cp);
      EXPECT_EQ(t[b], t[b] == U ? U : uint32_t(text[0])) << b;
      if (t[b] == U) {
        EXPECT_EQ(text, u"\uFFFD") << b;
      }
    }
  }
}

TEST(CodePages, ByteTablesRefuseUnknownAndMultiByteSets) {
  TSingleByteTable t;
  t.fill(7);
  for (Cardinal cp : {1200u, 65001u, 99999u}) EXPECT_FALSE(CodePageByteTable(cp, t)) << cp;
  for (const char* name : {"", "no-such-set", "ASCII//TRANSLIT", "CP1250//IGNORE"})
    EXPECT_FALSE(CharsetByteTable(name, t)) << name;
  EXPECT_EQ(t[0], 7u);  // untouched
}

TEST(CodePages, CharsetEncoderIsStrict) {
  struct Case {
    const char* name;
    uint32_t c;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"CP1250", 0x0161, true, "\x9A"},   {"CP1250", 0x4E00, false, ""}, {"CP1250", 0x20AC, true, "\x80"},
      {"ISO-8859-1", 0xE9, true, "\xE9"}, {"ISO-8859-1", 0x20AC, false, ""},
      {"US-ASCII", 0xE1, false, ""},      {"US-ASCII", 0xFF21, false, ""},  // no transliteration, no best fit
      {"IBM037", 0x41, true, "\xC1"},     {"UTF-8", 0x1F600, true, "\xF0\x9F\x98\x80"},
      {"UTF-8", 0xD800, false, ""},       {"UTF-8", 0x110000, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " U+" << std::hex << c.c);
    auto e = TCharsetEncoder::Open(c.name);
    ASSERT_NE(e, nullptr);
    std::string out = "<";
    EXPECT_EQ(e->Encode(c.c, out), c.ok);
    EXPECT_EQ(out, "<" + c.bytes);
    std::string x;
    ASSERT_TRUE(TCharsetEncoder::Open(c.name)->Encode('x', x));
    EXPECT_TRUE(e->Encode('x', out));  // it goes on after a refusal
    EXPECT_EQ(out, "<" + c.bytes + x);
  }
  for (const char* name : {"", "no-such-set", "ASCII//TRANSLIT", "UTF-8//IGNORE"})
    EXPECT_EQ(TCharsetEncoder::Open(name), nullptr) << name;
}

}  // namespace

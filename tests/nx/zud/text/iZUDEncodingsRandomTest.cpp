// Encoding helpers compared over random texts with references made from other means:
// the code pages against the C library's iconv, diacritics removal against a canonical
// decomposition with the non-spacing marks dropped code unit by code unit.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "nx/zud/text/iZUDEncodings.h"

namespace {

TBytes Utf16Bytes(const String& s) {
  TBytes out;
  for (char16_t c : s) {
    out.push_back(Byte(c & 0xFF));
    out.push_back(Byte(c >> 8));
  }
  return out;
}

// The bytes of a text in a character set by iconv; false when a character has no byte.
bool IconvEncode(const char* charset, const String& text, TBytes& out) {
  iconv_t cd = iconv_open(charset, "UTF-16LE");
  if (cd == iconv_t(-1)) return false;
  TBytes in = Utf16Bytes(text);
  out.assign(in.size() * 2 + 8, 0);
  char* src = reinterpret_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = reinterpret_cast<char*>(out.data());
  size_t dstLeft = out.size();
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1);
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return ok;
}

// The characters a single-byte code page has, each with its byte.
std::vector<char16_t> Repertoire(const char* charset) {
  std::vector<char16_t> chars;
  iconv_t cd = iconv_open("UTF-16LE", charset);
  for (int b = 1; b < 256; ++b) {
    char in = char(b);
    char16_t out[4] = {};
    char* src = &in;
    size_t srcLeft = 1;
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) && dstLeft == sizeof out - 2) chars.push_back(out[0]);
  }
  iconv_close(cd);
  return chars;
}

TEST(ZUDEncodingRandom, CodePagesAgreeWithIconvBothWays) {
  const std::pair<Integer, const char*> pages[] = {
      {1250, "CP1250"}, {0, "CP1250"}, {852, "CP852"}, {28592, "ISO-8859-2"}};
  std::mt19937 rng(1131);
  for (const auto& [codePage, charset] : pages) {
    const std::vector<char16_t> chars = Repertoire(charset);
    ASSERT_GT(chars.size(), 200u) << charset;
    for (int round = 0; round < 500; ++round) {
      String text(rng() % 40, u' ');
      for (auto& c : text) c = chars[rng() % chars.size()];
      TBytes expected;
      ASSERT_TRUE(IconvEncode(charset, text, expected));
      ASSERT_EQ(ZUDEncoding::Convert(text, codePage), expected) << codePage << " round " << round;
      ASSERT_EQ(ZUDEncoding::Convert(expected, codePage, 1200), Utf16Bytes(text)) << codePage << " round " << round;
    }
  }
}

// Valid texts of any plane: UTF-8 and UTF-16BE agree with iconv both ways.
TEST(ZUDEncodingRandom, UnicodeCodePagesAgreeWithIconvBothWays) {
  std::mt19937 rng(1134);
  const std::pair<Integer, const char*> pages[] = {{65001, "UTF-8"}, {1201, "UTF-16BE"}, {1200, "UTF-16LE"}};
  for (const auto& [codePage, charset] : pages) {
    for (int round = 0; round < 800; ++round) {
      String text;
      for (int n = int(rng() % 20); n > 0; --n) {
        char32_t cp = 0;
        switch (rng() % 4) {
          case 0: cp = rng() % 0x80; break;
          case 1: cp = 0x80 + rng() % 0x780; break;
          case 2: cp = 0x800 + rng() % (0xD800 - 0x800); break;
          default: cp = 0xE000 + rng() % (0x110000 - 0xE000); break;
        }
        if (cp >= 0x10000) {
          text += char16_t(0xD800 + ((cp - 0x10000) >> 10));
          text += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else if (cp < 0xFFFE) {
          text += char16_t(cp);
        }
      }
      TBytes expected;
      ASSERT_TRUE(IconvEncode(charset, text, expected));
      ASSERT_EQ(ZUDEncoding::Convert(text, codePage), expected) << codePage << " round " << round;
      ASSERT_EQ(ZUDEncoding::Convert(expected, codePage, 1200), Utf16Bytes(text)) << codePage << " round " << round;
    }
  }
}

// Texts with any code unit: BMP letters with and without marks, marks alone, pairs
// beyond the BMP, lone surrogates and NUL.
String RandomText(std::mt19937& rng) {
  static const char16_t pool[] = {u'a',   u'Z',   u'0',   u'\0',  u' ',   0x00C0, 0x00E9, 0x00DF, 0x0142,
                                  0x010D, 0x013D, 0x0154, 0x0301, 0x030C, 0x0327, 0x0345, 0x0903, 0x0488,
                                  0x1E09, 0x1F82, 0x0390, 0xAC00, 0xD55C, 0xFB2C, 0x2126, 0x212B, 0xFF21,
                                  0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF, 0xFFFD};
  static const char32_t beyond[] = {0x1F600, 0x1D15E, 0x1D160, 0x1D167, 0x1D165, 0x10FFFF, 0x2F800, 0x1109A};
  String s;
  const int n = int(rng() % 24);
  for (int i = 0; i < n; ++i) {
    if (rng() % 5 == 0) {
      const char32_t cp = beyond[rng() % std::size(beyond)] - 0x10000;
      s += char16_t(0xD800 + (cp >> 10));
      s += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      s += pool[rng() % std::size(pool)];
    }
  }
  return s;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

String ReferenceRemoveDiacritics(const String& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString folded = nfd->normalize(icu::UnicodeString(false, text.data(), int32_t(text.size())), status);
  EXPECT_TRUE(U_SUCCESS(status));
  String out;
  for (int32_t i = 0; i < folded.length(); ++i) {
    const char16_t unit = folded.charAt(i);
    if (u_charType(unit) != U_NON_SPACING_MARK) out += unit;
  }
  return out;
}

TEST(ZUDEncodingRandom, RemoveDiacriticsAgreesWithDecompositionReference) {
  std::mt19937 rng(1132);
  for (int round = 0; round < 4000; ++round) {
    const String text = RandomText(rng);
    ASSERT_EQ(ZUDEncoding::RemoveDiacritics(text), ReferenceRemoveDiacritics(text)) << "round " << round;
  }
  // Filtered by code unit: a mark beyond the BMP is a surrogate pair and stays.
  EXPECT_EQ(ZUDEncoding::RemoveDiacritics(u"e\U0001D167\u0301"), u"e\U0001D167");
  EXPECT_EQ(ZUDEncoding::RemoveDiacritics(String(u"a\0\u00E1", 3)), String(u"a\0a", 3));
}

TEST(ZUDEncodingRandom, HostileTextsAndCodePages) {
  std::mt19937 rng(1133);
  for (int round = 0; round < 1500; ++round) {
    const String text = RandomText(rng);
    // 1200 is the text's own code units, lone surrogates and NUL included.
    ASSERT_EQ(ZUDEncoding::Convert(text, 1200), Utf16Bytes(text));
    // The national reduction never fails and gives only what the code page holds.
    const String ansi = ZUDEncoding::CorrectToAnsiCharacters(text);
    ASSERT_EQ(ZUDEncoding::CorrectToAnsiCharacters(ansi), ansi) << "round " << round;
  }
  for (Integer codePage : {INT_MIN, INT_MIN + 1, -2, 12345, 70000, INT_MAX}) {
    SCOPED_TRACE(codePage);
    try {
      ZUDEncoding::NewEncoding(codePage);
      ADD_FAILURE() << "no exception";
    } catch (const ENRLEncoding& e) {
      const String head = u"Nie je možné vytvoriť triedu pre kódovú stránku " + IntToStr(codePage) + u". [";
      EXPECT_EQ(e.Message().rfind(head, 0), 0u) << StringToUtf8(e.Message());
    }
    // Either side of a conversion may be the bad one; what was made is freed.
    EXPECT_THROW(ZUDEncoding::Convert(TBytes{0x41, 0}, 1200, codePage), ENRLEncoding);
    EXPECT_THROW(ZUDEncoding::Convert(TBytes{0x41}, codePage, 1250), ENRLEncoding);
    EXPECT_THROW(ZUDEncoding::Convert(u"A", codePage), ENRLEncoding);
  }
  EXPECT_THROW(ZUDEncoding::NewEncoding(String(u"utf-8\0x", 7)), ENRLEncoding);
}

// Composed first, then what code page 1250 lacks becomes its default character '?'
// (one for a character beyond the BMP).
TEST(ZUDEncodingRandom, CorrectToAnsiAgreesWithComposeThenCodePage) {
  std::vector<char16_t> chars = Repertoire("CP1250");
  std::sort(chars.begin(), chars.end());
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  std::mt19937 rng(1135);
  for (int round = 0; round < 4000; ++round) {
    const String text = RandomText(rng);
    icu::UnicodeString composed = nfc->normalize(icu::UnicodeString(false, text.data(), int32_t(text.size())), status);
    ASSERT_TRUE(U_SUCCESS(status));
    String expected;
    for (int32_t i = 0; i < composed.length(); ++i) {
      const char16_t u = composed.charAt(i);
      if (IsHighSurrogate(u) && i + 1 < composed.length() && IsLowSurrogate(composed.charAt(i + 1))) {
        expected += u'?';
        ++i;
      } else {
        expected += (u == 0 || std::binary_search(chars.begin(), chars.end(), u)) ? u : u'?';
      }
    }
    ASSERT_EQ(ZUDEncoding::CorrectToAnsiCharacters(text), expected) << "round " << round;
  }
}

// The name is looked up without regard to case.
TEST(ZUDEncodingRandom, NamesInAnyCase) {
  const std::pair<const char16_t*, Cardinal> names[] = {
      {u"WINDOWS-1250", 1250}, {u"Windows-1250", 1250}, {u"UTF-8", 65001},
      {u"uTf-8", 65001},       {u"ISO-8859-2", 28592},  {u"iso-8859-2", 28592},
      {u"IBM852", 852},        {u"UTF-16", 1200}};
  for (const auto& [name, codePage] : names)
    EXPECT_EQ(ZUDEncoding::NewEncoding(String(name))->CodePage(), codePage) << StringToUtf8(name);
  for (const char16_t* bad : {u" utf-8", u"utf-8 ", u"utf\u20118", u"895   (KAMENICKY)"})
    EXPECT_THROW(ZUDEncoding::NewEncoding(String(bad)), ENRLEncoding) << StringToUtf8(bad);
}

}  // namespace

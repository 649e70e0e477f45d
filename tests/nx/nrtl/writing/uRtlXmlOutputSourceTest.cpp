/*
 * Fixed examples for the output source: the bytes it writes for an encoding and line-end option,
 * its byte order marks, the errors it raises and its buffering. Characters pass through the
 * encoder chosen by SetEncoding and then a buffer into a memory stream, so the stream is complete
 * once the source is freed. A byte order mark has to come before other output.
 */
#include "nx/nrtl/writing/uRtlXmlOutputSource.h"

#include <gtest/gtest.h>

#include "tests/nx/nrtl/DomTestSupport.h"
#include "tests/nx/nrtl/XmlWriteSupport.h"

namespace {

// Frees the source before reading the stream, since bytes may still be in its 16-byte buffer. lf
// takes effect with setLF alone, which lets a caller see the line end a new source uses by itself;
// an empty encoding leaves the source's own in place.
std::string Write(const String& encoding, const std::u32string& text, TCodecWriteLFOption lf = lwCRLF,
                  bool setLF = false) {
  TMemoryStream s;
  {
    TXmlOutputSource o(&s, 16);
    if (!encoding.empty()) o.SetEncoding(encoding);
    if (setLF) o.SetWriteLFOption(lf);
    for (char32_t c : text) {
      Integer n = 0;
      o.WriteUCS4Char(c, n);
    }
  }
  return StreamBytes(s);
}

}  // namespace

TEST(XmlOutputSource, LineEndsAndEncodings) {
  EXPECT_EQ(Write(String(), U"a\nb"), "a\r\nb");  // a new source writes CR LF
  EXPECT_EQ(Write(String(), U"a\nb", lwLF, true), "a\nb");
  EXPECT_EQ(Write(String(), U"a\nb", lwCR, true), "a\rb");
  // The length is given because the expected bytes hold zeros, which would end a plain literal
  // early.
  EXPECT_EQ(Write(u"UTF-16LE", U"a\n"), std::string("a\0\r\0\n\0", 6));
  EXPECT_EQ(Write(u"UTF-16BE", U"\U0001F600"), std::string("\xD8\x3D\xDE\x00", 4));
  EXPECT_EQ(Write(u"UTF-8", U"\u00E1\u20AC\U0001F600"), "\xC3\xA1\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Write(u"UCS-4BE", U"A"), std::string("\0\0\0A", 4));
  EXPECT_EQ(Write(u"ISO-8859-2", U"\u0161"), "\xB9");
  EXPECT_EQ(Write(u"windows-1250", U"\u0161"), "\x9A");
}

TEST(XmlOutputSource, SwitchingTheEncodingKeepsTheLineEndOption) {
  TMemoryStream s;
  {
    TXmlOutputSource o(&s, 1024);
    o.SetWriteLFOption(lwLF);
    o.SetEncoding(u"UTF-16LE");
    EXPECT_EQ(o.WriteLFOption(), lwLF);
    EXPECT_EQ(o.Encoding(), u"UTF-16LE");
    Integer n = 0;
    o.WriteUCS4Char(U'\n', n);
    // One UTF-16 unit: two bytes show that the earlier lwLF survived, as CR LF would be four.
    EXPECT_EQ(n, 2);
  }
  EXPECT_EQ(StreamBytes(s), std::string("\n\0", 2));
}

TEST(XmlOutputSource, CharactersTheEncodingCannotHoldRaiseConversionErrors) {
  struct Case {
    const char16_t* encoding;
    char32_t c;
  } cases[] = {{u"ISO-8859-1", U'\u20AC'}, {u"UCS-2LE", U'\U0001F600'}, {u"windows-1250", U'\u4E00'},
               {u"US-ASCII", U'\u00E1'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.encoding));
    TMemoryStream s;
    {
      TXmlOutputSource o(&s, 1024);
      o.SetEncoding(c.encoding);
      Integer n = 7;
      EXPECT_THROW(o.WriteUCS4Char(c.c, n), EConvertError);
      o.WriteUCS4Char(U'x', n);  // the encoder goes on after a refusal
      // A UCS-2 unit takes two bytes, the single-byte encodings one.
      EXPECT_EQ(n, c.encoding == String(u"UCS-2LE") ? 2 : 1);
    }
    // The stream begins with the later x, so the refused character left no bytes behind.
    EXPECT_EQ(StreamBytes(s).front(), 'x');
  }
}

TEST(XmlOutputSource, ByteOrderMarks) {
  struct Case {
    const char16_t* encoding;
    std::string mark;
  } cases[] = {{u"UTF-8", "\xEF\xBB\xBF"}, {u"UTF-16LE", "\xFF\xFE"}, {u"UTF-16BE", "\xFE\xFF"},
               {u"UTF-16", "\xFF\xFE"},     {u"UCS-2LE", "\xFF\xFE"},  {u"UCS-2BE", "\xFE\xFF"},
               {u"ISO-8859-1", ""},         {u"UCS-4LE", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.encoding));
    TMemoryStream s;
    {
      TXmlOutputSource o(&s, 1024);
      o.SetEncoding(c.encoding);
      EXPECT_EQ(o.WriteByteOrderMark(), static_cast<Integer>(c.mark.size()));
    }
    EXPECT_EQ(StreamBytes(s), c.mark);
  }

  TMemoryStream s;
  TXmlOutputSource o(&s, 1024);
  Integer n = 0;
  o.WriteUCS4Char(U'a', n);
  EXPECT_TRUE(RaisesWith<EWriteError>([&] { o.WriteByteOrderMark(); }, "Byte order mark only allowed at output start."));
}

TEST(XmlOutputSource, ArgumentErrors) {
  EXPECT_TRUE(RaisesWith<EParserUtilsError>([] { TXmlOutputSource o(nullptr, 1024); }, "Stream not specified."));
  TMemoryStream s;
  TXmlOutputSource o(&s, 1024);
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { o.SetEncoding(u""); }, "Encoding must be specified."));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { o.SetEncoding(u"no-such-encoding"); },
                                             "Encoding not supported error."));
  // A known name with the iconv suffix for approximate conversion is refused like an unknown one.
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { o.SetEncoding(u"ASCII//TRANSLIT"); },
                                             "Encoding not supported error."));
  EXPECT_EQ(o.Encoding(), u"UTF-8");  // the old encoder stays
}

TEST(XmlOutputSource, BufferingAndPosition) {
  TMemoryStream s;
  s.WriteBuffer("head", 4);
  {
    TXmlOutputSource o(&s, 4);
    EXPECT_EQ(o.Position(), 0);  // counted from where the source started
    o.Write("abc", 3);
    EXPECT_EQ(s.Size(), 4);  // still in the buffer
    EXPECT_EQ(o.Position(), 3);
    o.Write("0123456789", 10);  // larger than the buffer: flushed, then written directly
    // The three buffered bytes must go out before the large block, or the order would change.
    EXPECT_EQ(StreamBytes(s), "headabc0123456789");
    o.Write("z", 1);
    // 3 + 10 + 1: the z still in the buffer is counted, the head bytes are not.
    EXPECT_EQ(o.Position(), 14);
  }
  EXPECT_EQ(StreamBytes(s), "headabc0123456789z");  // freeing writes out the rest
}

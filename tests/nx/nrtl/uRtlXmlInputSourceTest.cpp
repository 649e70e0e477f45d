/*
 * Checks how the XML input sources turn bytes into characters: which codec they choose, how they
 * fold line ends and count positions, and what they take from an XML declaration. The codec is
 * settled while a source is constructed, from a byte order mark, a given name or the declared
 * encoding, so conflicts between these raise there. Bytes the chosen codec can't decode raise
 * later, while ReadAll pulls characters with Next. Test inputs are therefore built and read in
 * separate steps wherever the moment of failure matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "XmlParseSupport.h"
#include "nx/nrtl/uRtlXmlInputSource.h"
#include "tests/nx/nrtl/DomTestSupport.h"

namespace {

// Takes ints so that values above 0x7F need no cast at the call, and appends one by one so that
// zero bytes are kept; a plain string literal would be cut at the first zero.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

// Reads every character of a source into UTF-16 text.
String ReadAll(TUtilsUCS4Reader& r) {
  // A source starts before its first character, so Next must come before CurrentChar. Characters
  // beyond U+FFFF become surrogate pairs here, and a decoding exception passes through to the
  // caller, which the EXPECT_THROW checks rely on.
  String s;
  for (;;) {
    r.Next();
    if (r.CurrentChar() == UCS4_EOF) return s;
    AppendCodePoint(s, r.CurrentChar());
  }
}

// Some marks begin with a shorter one: FF FE 00 00 is UCS-4LE, though FF FE alone means UTF-16LE,
// and FE FF 00 00 is UCS-4 3412 rather than UTF-16BE. The four-byte marks must therefore be tried
// first.
TEST(XmlInputSource, ByteOrderMarkDetection) {
  struct Case {
    std::string bytes;
    const char16_t* codec;
    std::optional<String> text;  // none: reading fails
  } cases[] = {
      {Bytes({0xEF, 0xBB, 0xBF, '<', 'a'}), u"UTF-8", u"<a"},
      {Bytes({0xFE, 0xFF, 0, '<', 0, 'a'}), u"UTF-16BE", u"<a"},
      {Bytes({0xFF, 0xFE, '<', 0, 'a', 0}), u"UTF-16LE", u"<a"},
      {Bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, '<'}), u"UCS-4BE", u"<"},
      {Bytes({0xFF, 0xFE, 0, 0, '<', 0, 0, 0}), u"UCS-4LE", u"<"},
      {Bytes({0, 0, 0xFF, 0xFE, 0, 0, '<', 0}), u"UCS-4 2143", u"<"},
      {Bytes({0xFE, 0xFF, 0, 0, 0, '<', 0, 0}), u"UCS-4 3412", u"<"},
      {Bytes({0xFE, 0xFF}), u"UTF-16BE", u""},
      {Bytes({0xFF, 0xFE, 0x41}), u"UTF-16LE", std::nullopt},  // a lone byte after the mark: invalid
      {"<a", u"UTF-8", u"<a"},
      // UTF-16 without a mark is read as UTF-8: only marks are examined.
      {Bytes({'<', 0, 'a', 0}), u"UTF-8", String(u"<\0a\0", 4)},
      {"", u"UTF-8", u""},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.bytes);
    // No encoding name is passed, so the bytes alone decide the codec.
    TXmlSimpleInputSource src(&in, String(), String(), 4096, String());
    // Asked before the first Next, so the codec must already be known after construction, even for
    // input that later fails to decode.
    EXPECT_EQ(src.InputEncoding(), c.codec) << c.bytes.size();
    // An empty text differs from none: a mark with nothing behind it reads as an empty document,
    // while half a UTF-16 unit is an error.
    if (c.text) {
      EXPECT_EQ(ReadAll(src), *c.text);
    } else {
      EXPECT_THROW(ReadAll(src), EConvertError);
    }
  }
}

TEST(XmlInputSource, GivenEncodingAgainstMark) {
  std::istringstream le(Bytes({0xFF, 0xFE, 'x', 0}));
  // The mark says little endian and the name says big endian, so the constructor itself raises.
  EXPECT_THROW(TXmlSimpleInputSource(&le, String(), String(), 4096, u"UTF-16BE"), EConvertError);
  // A new stream, because the failed constructor may already have read from the first one.
  std::istringstream le2(Bytes({0xFF, 0xFE, 'x', 0}));
  // Plain "UTF-16" leaves the byte order open, so the mark settles it: 78 00 is read as "x", not
  // as U+7800.
  TXmlSimpleInputSource s(&le2, String(), String(), 4096, u"UTF-16");
  EXPECT_EQ(ReadAll(s), u"x");
  // A named single-byte codec decodes the mark's bytes as characters.
  std::istringstream l1(Bytes({0xEF, 0xBB, 0xBF, 'x'}));
  TXmlSimpleInputSource s2(&l1, String(), String(), 4096, u"ISO-8859-1");
  EXPECT_EQ(ReadAll(s2), u"\u00EF\u00BB\u00BFx");
}

TEST(XmlInputSource, LineEndsAndPositions) {
  std::istringstream in("a\r\nb\rc\td");
  // Passes 0 where the other tests pass 4096; reading must work with that too.
  TXmlSimpleInputSource s(&in, String(), String(), 0, String());
  s.Next();
  EXPECT_EQ(s.CurrentChar(), u'a');
  EXPECT_EQ(s.CurrentCharInfo().Line, 1);
  EXPECT_EQ(s.CurrentCharInfo().CharsInLine, 1);
  EXPECT_EQ(s.CurrentCharInfo().CharCount, 1);
  s.Next();
  EXPECT_EQ(s.CurrentChar(), 0xAu);
  // CR LF is delivered as one line feed that covers two bytes, so the byte count goes from 1 to 3.
  EXPECT_EQ(s.CurrentCharInfo().Size, 2u);
  // The line feed already belongs to the new line, at column 0, so that the "b" behind it gets
  // column 1.
  EXPECT_EQ(s.CurrentCharInfo().Line, 2);
  EXPECT_EQ(s.CurrentCharInfo().CharsInLine, 0);
  EXPECT_EQ(s.CurrentCharInfo().ByteCount, 3);
  s.Next();
  EXPECT_EQ(s.CurrentChar(), u'b');
  EXPECT_EQ(s.CurrentCharInfo().Line, 2);
  EXPECT_EQ(s.CurrentCharInfo().CharsInLine, 1);
  s.Next();
  EXPECT_EQ(s.CurrentChar(), 0xAu);  // a lone CR
  EXPECT_EQ(s.CurrentCharInfo().Size, 1u);
  s.Next();
  s.Next();
  EXPECT_EQ(s.CurrentChar(), u'\t');
  // A tab counts as one character in CharsInLine and is tallied separately: "c" and the tab make
  // 2.
  EXPECT_EQ(s.CurrentCharInfo().TabsInLine, 1);
  EXPECT_EQ(s.CurrentCharInfo().CharsInLine, 2);
  s.Next();
  s.Next();
  EXPECT_TRUE(s.Eof());
  // Calling Next at the end is allowed and stays at the end.
  s.Next();
  EXPECT_TRUE(s.Eof());
  // Reset goes back to before the first character, so "a" appears only after another Next.
  s.Reset();
  EXPECT_TRUE(s.Bof());
  s.Next();
  EXPECT_EQ(s.CurrentChar(), u'a');
}

TEST(XmlInputSource, InvalidUtf8Raises) {
  // In order: a continuation byte on its own, an overlong form of "/", a sequence cut short, an
  // encoded surrogate (U+D800) and a value above U+10FFFF (U+110000). The "a" in front puts the
  // fault behind valid text.
  for (const std::string& bad : {Bytes({0x80}), Bytes({0xC0, 0xAF}), Bytes({0xE2, 0x82}), Bytes({0xED, 0xA0, 0x80}),
                                 Bytes({0xF4, 0x90, 0x80, 0x80})}) {
    std::istringstream in("a" + bad);
    TXmlSimpleInputSource s(&in, String(), String(), 4096, String());
    EXPECT_THROW(ReadAll(s), EConvertError);
  }
  std::istringstream ok(Bytes({0xF0, 0x9F, 0x98, 0x80}));
  TXmlSimpleInputSource s(&ok, String(), String(), 4096, String());
  EXPECT_EQ(ReadAll(s), u"\U0001F600");
}

TEST(XmlInputSource, DeclarationPreRead) {
  // The attributes present decide the type: version with standalone is an XML declaration,
  // encoding without version a text declaration, and version with encoding could be either. In
  // malformed cases, values read before the fault are kept, as with encoding "a" ahead of a
  // misplaced standalone, while version defaults to 1.0.
  struct Case {
    const char16_t* text;
    TDomXMLDeclType type;
    bool malformed;
    const char16_t* version;
    const char16_t* encoding;
    TDomStandalone standalone;
  } cases[] = {
      {u"<?xml version=\"1.0\" standalone=\"yes\"?><a/>", DT_XML_DECLARATION, false, u"1.0", u"", STANDALONE_YES},
      {u"<?xml encoding=\"UTF-8\"?><a/>", DT_TEXT_DECLARATION, false, u"1.0", u"UTF-8", STANDALONE_UNSPECIFIED},
      {u"<?xml version=\"1.1\" encoding='x-y_z.1'?>", DT_XML_OR_TEXT_DECLARATION, false, u"1.1", u"x-y_z.1",
       STANDALONE_UNSPECIFIED},
      {u"<?xml version='1.0' encoding='a' standalone='no' ?>", DT_XML_DECLARATION, false, u"1.0", u"a",
       STANDALONE_NO},
      {u"<?xml version=\"1.0\"encoding=\"UTF-8\"?>", DT_XML_OR_TEXT_DECLARATION, true, u"1.0", u"",
       STANDALONE_UNSPECIFIED},
      {u"<?xml-stylesheet href=\"a\"?><a/>", DT_TEXT_DECLARATION, true, u"1.0", u"", STANDALONE_UNSPECIFIED},
      {u"<?xml encoding=\"a\" standalone=\"yes\"?>", DT_TEXT_DECLARATION, true, u"1.0", u"a",
       STANDALONE_UNSPECIFIED},
      {u"<?xml ?>", DT_TEXT_DECLARATION, true, u"1.0", u"", STANDALONE_UNSPECIFIED},
      {u"<?xml version=\"1.0\" standalone=\"maybe\"?>", DT_XML_DECLARATION, true, u"1.0", u"",
       STANDALONE_UNSPECIFIED},
      {u"<?xml version=\"1.0\" encoding=\"9x\"?>", DT_XML_OR_TEXT_DECLARATION, true, u"1.0", u"",
       STANDALONE_UNSPECIFIED},
      {u"<a/>", DT_UNSPECIFIED, false, u"1.0", u"", STANDALONE_UNSPECIFIED},
  };
  for (const Case& c : cases) {
    TXmlInputSource s(String(c.text), String(), String(), 4096, false);
    SCOPED_TRACE(StringToUtf8(c.text));
    EXPECT_EQ(s.DeclType(), c.type);
    EXPECT_EQ(s.HasMalformedDecl(), c.malformed);
    EXPECT_EQ(s.XmlVersion(), c.version);
    EXPECT_EQ(s.XmlEncoding(), c.encoding);
    EXPECT_EQ(s.XmlStandalone(), c.standalone);
    s.Next();
    // A sound declaration never reaches the reader; otherwise reading starts at "<".
    if (c.malformed || c.type == DT_UNSPECIFIED) {
      EXPECT_EQ(s.CurrentChar(), u'<');
    }
  }
  // Positions go on behind the declaration unless it is counted out.
  TXmlInputSource s(String(u"<?xml version=\"1.0\"?>\nx"), String(), String(), 4096, false);
  s.Next();
  EXPECT_EQ(s.CurrentChar(), 0xAu);
  s.Next();
  EXPECT_EQ(s.CurrentCharInfo().Line, 2);
  // The declaration takes 21 characters and the line feed is the 22nd, which makes "x" the 23rd.
  EXPECT_EQ(s.CurrentCharInfo().CharCount, 23);
  TXmlInputSource t(String(u"<?xml version=\"1.0\"?>\nx"), String(), String(), 4096, true);
  t.Next();
  t.Next();
  // With the last argument true, counting starts behind the declaration: line feed 1, "x" 2.
  EXPECT_EQ(t.CurrentCharInfo().CharCount, 2);
}

TEST(XmlInputSource, DeclaredEncoding) {
  // Returns the stream along with the source because the source gets only a raw pointer to it; the
  // stream has to stay alive while the source is read.
  auto open = [](const std::string& bytes) {
    auto in = std::make_shared<std::istringstream>(bytes);
    return std::make_pair(in, std::make_unique<TXmlInputSource>(in.get(), String(), String(), 4096, String(), false));
  };
  EXPECT_TRUE(RaisesWith<EConvertError>(
      [&] { open(Bytes({0xEF, 0xBB, 0xBF}) + "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"); },
      "Declared encoding does not match byte order mark."));
  {
    // The name matches the mark without regard to case.
    auto [in, s] = open(Bytes({0xEF, 0xBB, 0xBF}) + "<?xml version=\"1.0\" encoding=\"utf-8\"?>a");
    EXPECT_EQ(ReadAll(*s), u"a");
  }
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>(
      [&] { open("<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?><a/>"); }, "Encoding not supported error."));
  {
    // No mark and "UTF-16": the rest is UTF-16BE.
    auto [in, s] = open("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + Bytes({0, 'h', 0x01, 0x61}));
    // The declaration is in single bytes, and only what follows is read in pairs: 00 68 is "h" and
    // 01 61 is U+0161.
    EXPECT_EQ(ReadAll(*s), u"h\u0161");
  }
  {
    // Codecs beyond the engine's own come from iconv.
    auto [in, s] = open("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>" + Bytes({0xB9, 0xE8}));
    EXPECT_EQ(s->InputEncoding(), u"ISO-8859-2");
    // The bytes tell the codecs apart: ISO-8859-1 would give U+00B9 and U+00E8 here.
    EXPECT_EQ(ReadAll(*s), u"\u0161\u010D");
  }
  {
    auto [in, s] = open("<?xml version=\"1.0\" encoding=\"windows-1250\"?>" + Bytes({0x9A, 0x9E}));
    EXPECT_EQ(ReadAll(*s), u"\u0161\u017E");
  }
  {
    // Strict: a byte outside the encoding fails instead of being replaced.
    auto [in, s] = open("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>a" + Bytes({0xC3}));
    // The encoding is supported, so opening succeeds and only reading the byte C3 fails.
    EXPECT_THROW(ReadAll(*s), EConvertError);
  }
  {
    // Names that would switch iconv to lenient modes are not encodings.
    EXPECT_TRUE(open("<?xml version=\"1.0\" encoding=\"ASCII//TRANSLIT\"?><a/>").second->HasMalformedDecl());
    // The repository has to refuse such names itself, since it can be asked directly, without the
    // declaration's syntax check.
    EXPECT_EQ(TEncodingRepository::CreateCodec(u"ASCII//TRANSLIT"), nullptr);
    EXPECT_EQ(TEncodingRepository::CreateCodec(u"UTF-8//IGNORE"), nullptr);
    EXPECT_NE(TEncodingRepository::CreateCodec(u"KOI8-R"), nullptr);
  }
  {
    // A string source never applies the declared encoding.
    TXmlInputSource s(String(u"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\u0161"), String(), String(), 4096,
                      false);
    // The text is already UTF-16, so there is nothing left to decode.
    EXPECT_EQ(ReadAll(s), u"\u0161");
  }
}

TEST(XmlInputSource, NoStream) {
  // The cast makes the null a stream pointer; the check happens in the constructor, before any
  // reading.
  EXPECT_TRUE(RaisesWith<EParserUtilsError>(
      [] { TXmlSimpleInputSource s(static_cast<std::istream*>(nullptr), String(), String(), 0, String()); },
      "Stream not specified."));
}

}  // namespace

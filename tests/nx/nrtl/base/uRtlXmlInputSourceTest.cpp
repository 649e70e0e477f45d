#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "tests/nx/nrtl/XmlParseSupport.h"
#include "nx/nrtl/base/uRtlXmlInputSource.h"
#include "tests/nx/nrtl/DomTestSupport.h"

namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

// Text as the bytes of UTF-16LE.
std::string Utf16LEBytes(StringView text) {
  std::string b;
  for (char16_t u : text) b += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  return b;
}

// Reads every character of a source into UTF-16 text.
String ReadAll(TUtilsUCS4Reader& r) {
  String s;
  for (;;) {
    r.Next();
    if (r.CurrentChar() == UCS4_EOF) return s;
    AppendCodePoint(s, r.CurrentChar());
  }
}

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
    TXmlSimpleInputSource src(&in, String(), String(), 4096, String());
    EXPECT_EQ(src.InputEncoding(), c.codec) << c.bytes.size();
    if (c.text) {
      EXPECT_EQ(ReadAll(src), *c.text);
    } else {
      EXPECT_THROW(ReadAll(src), EConvertError);
    }
  }
}

TEST(XmlInputSource, GivenEncodingAgainstMark) {
  std::istringstream le(Bytes({0xFF, 0xFE, 'x', 0}));
  EXPECT_THROW(TXmlSimpleInputSource(&le, String(), String(), 4096, u"UTF-16BE"), EConvertError);
  std::istringstream le2(Bytes({0xFF, 0xFE, 'x', 0}));
  TXmlSimpleInputSource s(&le2, String(), String(), 4096, u"UTF-16");
  EXPECT_EQ(ReadAll(s), u"x");
  // A named single-byte codec decodes the mark's bytes as characters.
  std::istringstream l1(Bytes({0xEF, 0xBB, 0xBF, 'x'}));
  TXmlSimpleInputSource s2(&l1, String(), String(), 4096, u"ISO-8859-1");
  EXPECT_EQ(ReadAll(s2), u"\u00EF\u00BB\u00BFx");
  // A UCS-2 name takes the byte order of the mark, and the mark is skipped.
  std::istringstream be(Bytes({0xFE, 0xFF, 0, 'q'}));
  TXmlSimpleInputSource s3(&be, String(), String(), 4096, u"UCS-2LE");
  EXPECT_EQ(s3.InputEncoding(), u"UCS-2BE");
  EXPECT_EQ(ReadAll(s3), u"q");
}

TEST(XmlInputSource, LineEndsAndPositions) {
  std::istringstream in("a\r\nb\rc\td");
  TXmlSimpleInputSource s(&in, String(), String(), 0, String());
  s.Next();
  EXPECT_EQ(s.CurrentChar(), u'a');
  EXPECT_EQ(s.CurrentCharInfo().Line, 1);
  EXPECT_EQ(s.CurrentCharInfo().CharsInLine, 1);
  EXPECT_EQ(s.CurrentCharInfo().CharCount, 1);
  s.Next();
  EXPECT_EQ(s.CurrentChar(), 0xAu);
  EXPECT_EQ(s.CurrentCharInfo().Size, 2u);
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
  EXPECT_EQ(s.CurrentCharInfo().TabsInLine, 1);
  EXPECT_EQ(s.CurrentCharInfo().CharsInLine, 2);
  s.Next();
  s.Next();
  EXPECT_TRUE(s.Eof());
  s.Next();
  EXPECT_TRUE(s.Eof());
  s.Reset();
  EXPECT_TRUE(s.Bof());
  s.Next();
  EXPECT_EQ(s.CurrentChar(), u'a');
}

TEST(XmlInputSource, InvalidUtf8Raises) {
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
  EXPECT_EQ(s.CurrentCharInfo().CharCount, 23);
  TXmlInputSource t(String(u"<?xml version=\"1.0\"?>\nx"), String(), String(), 4096, true);
  t.Next();
  t.Next();
  EXPECT_EQ(t.CurrentCharInfo().CharCount, 2);
}

TEST(XmlInputSource, DeclaredEncoding) {
  auto open = [](const std::string& bytes) {
    auto in = std::make_shared<std::istringstream>(bytes);
    return std::make_pair(in, std::make_unique<TXmlInputSource>(in.get(), String(), String(), 4096, String(), false));
  };
  EXPECT_TRUE(RaisesWith<EConvertError>(
      [&] { open(Bytes({0xEF, 0xBB, 0xBF}) + "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>"); },
      "Declared encoding does not match byte order mark."));
  {
    auto [in, s] = open(Bytes({0xEF, 0xBB, 0xBF}) + "<?xml version=\"1.0\" encoding=\"utf-8\"?>a");
    EXPECT_EQ(ReadAll(*s), u"a");
  }
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>(
      [&] { open("<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?><a/>"); }, "Encoding not supported error."));
  {
    // No mark and "UTF-16": the rest is UTF-16BE.
    auto [in, s] = open("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + Bytes({0, 'h', 0x01, 0x61}));
    EXPECT_EQ(ReadAll(*s), u"h\u0161");
  }
  {
    auto [in, s] = open("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>" + Bytes({0xB9, 0xE8}));
    EXPECT_EQ(s->InputEncoding(), u"ISO-8859-2");
    EXPECT_EQ(ReadAll(*s), u"\u0161\u010D");
  }
  {
    auto [in, s] = open("<?xml version=\"1.0\" encoding=\"windows-1250\"?>" + Bytes({0x9A, 0x9E}));
    EXPECT_EQ(ReadAll(*s), u"\u0161\u017E");
  }
  {
    // Strict: a byte outside the encoding fails instead of being replaced.
    auto [in, s] = open("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>a" + Bytes({0xC3}));
    EXPECT_THROW(ReadAll(*s), EConvertError);
  }
  {
    // Names that would switch the C library's converter to lenient modes are not encodings.
    EXPECT_TRUE(open("<?xml version=\"1.0\" encoding=\"ASCII//TRANSLIT\"?><a/>").second->HasMalformedDecl());
    EXPECT_EQ(TEncodingRepository::CreateCodec(u"ASCII//TRANSLIT"), nullptr);
    EXPECT_EQ(TEncodingRepository::CreateCodec(u"UTF-8//IGNORE"), nullptr);
    EXPECT_NE(TEncodingRepository::CreateCodec(u"KOI8-R"), nullptr);
  }
  {
    // A string source never applies the declared encoding.
    TXmlInputSource s(String(u"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\u0161"), String(), String(), 4096,
                      false);
    EXPECT_EQ(ReadAll(s), u"\u0161");
  }
}

TEST(XmlInputSource, NoStream) {
  EXPECT_TRUE(RaisesWith<EParserUtilsError>(
      [] { TXmlSimpleInputSource s(static_cast<std::istream*>(nullptr), String(), String(), 0, String()); },
      "Stream not specified."));
}

// Reads bytes with an encoding given by the caller, or declared when given is empty.
String ReadWith(const std::string& bytes, const String& given, String* codec = nullptr) {
  std::istringstream in(bytes);
  TXmlInputSource s(&in, String(), String(), 4096, given, false);
  if (codec) *codec = s.InputEncoding();
  return ReadAll(s);
}

// A name that the declaration's grammar allows: [A-Za-z][A-Za-z0-9._-]*.
bool Declarable(const std::string& name) {
  if (name.empty() || !isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

// Every encoding the engine knows, under each of its names, read from a small
// document: "<A>", one character outside ASCII where the encoding has one, "</A>".
TEST(XmlInputSource, EveryKnownEncodingIsRead) {
  struct Case {
    std::vector<const char*> names;  // the first is the name the codec reports
    std::string body;
    uint32_t probe;  // the character between the tags
  } cases[] = {
      {{"ISO-8859-1", "ISO_8859-1:1987", "ISO_8859-1", "iso-ir-100", "latin1", "l1", "IBM819", "CP819", "csISOLatin1"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00C0},
      {{"ISO-8859-2", "ISO_8859-2:1987", "ISO_8859-2", "iso-ir-101", "latin2", "l2", "csISOLatin2"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0154},
      {{"ISO-8859-3", "ISO_8859-3:1988", "ISO_8859-3", "iso-ir-109", "latin3", "l3", "csISOLatin3"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00C0},
      {{"ISO-8859-4", "ISO_8859-4:1988", "ISO_8859-4", "iso-ir-110", "latin4", "l4", "csISOLatin4"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0100},
      {{"ISO-8859-5", "ISO_8859-5:1988", "ISO_8859-5", "iso-ir-144", "cyrillic", "csISOLatinCyrillic"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0420},
      {{"ISO-8859-6", "ISO_8859-6:1987", "ISO_8859-6", "iso-ir-127", "ECMA-114", "arabic", "csISOLatinArabic"}, "\x3C\x41\x3E\xC1\x3C\x2F\x41\x3E", 0x0621},
      {{"ISO-8859-7", "ISO_8859-7:1987", "ISO_8859-7", "iso-ir-126", "ELOT_928", "ECMA-118", "greek", "greek8", "csISOLatinGreek"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0390},
      {{"ISO-8859-8", "ISO_8859-8:1988", "ISO_8859-8", "iso-ir-138", "hebrew", "csISOLatinHebrew"}, "\x3C\x41\x3E\xDF\x3C\x2F\x41\x3E", 0x2017},
      {{"ISO-8859-9", "ISO_8859-9:1989", "ISO_8859-9", "iso-ir-148", "latin5", "l5", "csISOLatin5"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00C0},
      {{"ISO-8859-10", "ISO_8859-10:1992", "iso-ir-157", "latin6", "l6", "csISOLatin6"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0100},
      {{"ISO-8859-13", "csISO885913"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0104},
      {{"ISO-8859-14", "ISO_8859-14:1998", "ISO_8859-14", "iso-ir-199", "latin8", "iso-celtic", "l8", "csISO885914"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00C0},
      {{"ISO-8859-15", "ISO_8859-15", "Latin-9", "csISO885915"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00C0},
      {{"ASMO-708", "windows-708", "cp708"}, "\x3C\x41\x3E\xC1\x3C\x2F\x41\x3E", 0x0621},
      {{"ibm737", "windows-737", "cp737"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM775", "windows-775", "cp775", "csPC775Baltic"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM00858", "windows-858", "CCSID00858", "CP00858", "PC-Multilingual-850+euro", "csIBM00858"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"windows-864"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00A2},
      {{"windows-869"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"windows-870"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"windows-874", "cp874", "cswindows874"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0E20},
      {{"windows-875", "cp875"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"windows-1026"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E7},
      {{"windows-1047"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM01140", "windows-1140", "CCSID01140", "CP01140", "ebcdic-us-37+euro", "csIBM01140"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM01141", "windows-1141", "CCSID01141", "CP01141", "ebcdic-de-273+euro", "csIBM01141"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E4},
      {{"IBM01142", "windows-1142", "CCSID01142", "CP01142", "ebcdic-dk-277+euro", "ebcdic-no-277+euro", "csIBM01142"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E6},
      {{"IBM01143", "windows-1143", "CCSID01143", "CP01143", "ebcdic-fi-278+euro", "ebcdic-se-278+euro", "csIBM01143"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E4},
      {{"IBM01144", "windows-1144", "CCSID01144", "CP01144", "ebcdic-it-280+euro", "csIBM01144"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E0},
      {{"IBM01145", "windows-1145", "CCSID01145", "CP01145", "ebcdic-es-284+euro", "csIBM01145"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM01146", "windows-1146", "CCSID01146", "CP01146", "ebcdic-gb-285+euro", "csIBM01146"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM01147", "windows-1147", "CCSID01147", "CP01147", "ebcdic-fr-297+euro", "csIBM01147"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E9},
      {{"IBM01148", "windows-1148", "CCSID01148", "CP01148", "ebcdic-international-500+euro", "csIBM01148"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM01149", "windows-1149", "CCSID01149", "CP01149", "ebcdic-is-871+euro", "csIBM01149"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00FE},
      {{"windows-1250", "cp1250", "cswindows1250"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0154},
      {{"windows-1251", "cp1251", "cswindows1251"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0410},
      {{"windows-1252", "cp1252", "cswindows1252"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00C0},
      {{"windows-1253", "cp1253", "cswindows1253"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0390},
      {{"windows-1254", "cp1254", "cswindows1254"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00C0},
      {{"windows-1255", "cp1255", "cswindows1255"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x05B0},
      {{"windows-1256", "cp1256", "cswindows1256"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x06C1},
      {{"windows-1257", "cp1257", "cswindows1257"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0104},
      {{"windows-1258", "cp1258", "cswindows1258"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00C0},
      {{"IBM037", "cp037", "ebcdic-cp-us", "ebcdic-cp-ca", "ebcdic-cp-wt", "ebcdic-cp-nl", "csIBM037"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM038", "EBCDIC-INT", "cp038", "csIBM038"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x007B},
      {{"IBM256", "cp256", "EBCDIC-INT1"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM273", "CP273", "csIBM273"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E4},
      {{"IBM274", "EBCDIC-BE", "CP274", "csIBM274"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E9},
      {{"IBM275", "EBCDIC-BR", "cp275", "csIBM275"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00F5},
      {{"IBM277", "EBCDIC-CP-DK", "EBCDIC-CP-NO", "csIBM277"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E6},
      {{"IBM278", "CP278", "ebcdic-cp-fi", "ebcdic-cp-se", "csIBM278"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E4},
      {{"IBM280", "CP280", "ebcdic-cp-it", "csIBM280"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E0},
      {{"IBM281", "EBCDIC-JP-E", "cp281", "csIBM281"}, "\x4C\xC1\x6E\xA1\x4C\x61\xC1\x6E", 0x203E},
      {{"IBM284", "CP284", "ebcdic-cp-es", "csIBM284"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM285", "CP285", "ebcdic-cp-gb", "csIBM285"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM290", "cp290", "EBCDIC-JP-kana", "csIBM290"}, "\x4C\xC1\x6E\x81\x4C\x61\xC1\x6E", 0x30A2},
      {{"IBM297", "cp297", "ebcdic-cp-fr", "csIBM297"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E9},
      {{"IBM420", "cp420", "ebcdic-cp-ar1", "csIBM420"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x061B},
      {{"IBM423", "cp423", "ebcdic-cp-gr", "csIBM423"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00B8},
      {{"IBM424", "cp424", "ebcdic-cp-he", "csIBM424"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM437", "cp437", "437", "csPC8CodePage437"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM500", "CP500", "ebcdic-cp-be", "ebcdic-cp-ch", "csIBM500"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM850", "cp850", "850", "csPC850Multilingual"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM851", "cp851", "851", "csIBM851"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM852", "cp852", "852", "csPCp852"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM855", "cp855", "855", "csIBM855"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM857", "cp857", "857", "csIBM857"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM860", "cp860", "860", "csIBM860"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM861", "cp861", "861", "cp-is", "csIBM861"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM862", "cp862", "862", "csPC862LatinHebrew"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM863", "cp863", "863", "csIBM863"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM864", "cp864", "csIBM864"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00A2},
      {{"IBM865", "cp865", "865", "csIBM865"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM866", "cp866", "866", "csIBM866"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM868", "CP868", "cp-ar", "csIBM868"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0639},
      {{"IBM869", "cp869", "869", "cp-gr", "csIBM869"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x2514},
      {{"IBM870", "CP870", "ebcdic-cp-roece", "ebcdic-cp-yu", "csIBM870"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM871", "CP871", "ebcdic-cp-is", "csIBM871"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00DE},
      {{"IBM874"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0E20},
      {{"IBM875"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM880", "cp880", "EBCDIC-Cyrillic", "csIBM880"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x0425},
      {{"IBM904", "cp904", "904", "csIBBM904"}, "\x3C\x41\x3E\xFD\x3C\x2F\x41\x3E", 0x00AC},
      {{"IBM905", "CP905", "ebcdic-cp-tr", "csIBM905"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E7},
      {{"IBM918", "CP918", "ebcdic-cp-ar2", "csIBM918"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"IBM1004", "CP1004"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00C0},
      {{"IBM1026", "CP1026", "csIBM1026"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x00E7},
      {{"IBM1047", "IBM-1047", "csIBM1047"}, "\x4C\xC1\x6E\xCA\x4C\x61\xC1\x6E", 0x00AD},
      {{"x-mac-ce", "x-mac-centraleurroman", "MacCentralEurope", "x-mac-latin2"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0146},
      {{"macintosh", "mac", "csMacintosh", "x-mac-roman", "MacRoman"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00BF},
      {{"x-mac-cyrillic", "MacCyrillic"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x0458},
      {{"x-mac-greek", "MacGreek"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x03AC},
      {{"x-mac-icelandic", "MacIcelandic"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00BF},
      {{"x-mac-turkish", "MacTurkish"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x00BF},
      {{"US-ASCII", "ANSI_X3.4-1968", "iso-ir-6", "ANSI_X3.4-1986", "ISO_646.irv:1991", "ASCII", "ISO646-US", "us", "IBM367", "cp367", "csASCII"}, "\x3C\x41\x3E\x7E\x3C\x2F\x41\x3E", 0x007E},
      {{"EBCDIC-US", "csEBCDICUS"}, "\x4C\xC1\x6E\xC0\x4C\x61\xC1\x6E", 0x007B},
      {{"KOI8-R", "csKOI8R"}, "\x3C\x41\x3E\xC0\x3C\x2F\x41\x3E", 0x044E},
      {{"JIS_X0201", "X0201", "csHalfWidthKatakana"}, "\x3C\x41\x3E\xB1\x3C\x2F\x41\x3E", 0xFF71},
      {{"NextStep", "x-nextstep"}, "\x3C\x41\x3E\xFB\x3C\x2F\x41\x3E", 0x00DF},
  };
  for (const Case& c : cases) {
    String want = u"<A>";
    AppendCodePoint(want, c.probe);
    want += u"</A>";
    for (const char* name : c.names) {
      SCOPED_TRACE(name);
      String n = Utf8ToString(name), codec;
      EXPECT_EQ(ReadWith(c.body, n, &codec), want);
      EXPECT_EQ(codec, Utf8ToString(c.names[0]));
      if (!Declarable(name)) continue;
      std::istringstream in("<?xml version=\"1.0\" encoding=\"" + std::string(name) + "\"?>" + c.body);
      TXmlInputSource s(&in, String(), String(), 4096, String(), false);
      EXPECT_EQ(s.XmlEncoding(), n);
      EXPECT_EQ(s.InputEncoding(), Utf8ToString(c.names[0]));
      EXPECT_EQ(ReadAll(s), want);
    }
  }

  // The Unicode codecs: the same text in each form, the characters after the
  // declaration in the declared encoding.
  auto units = [](const String& t, int width, const int* order) {
    std::string out;
    std::u32string cps;
    for (size_t i = 0; i < t.size(); ++i) cps.push_back(t[i]);
    for (char32_t cp : cps)
      for (int k = 0; k < width; ++k) out.push_back(static_cast<char>((cp >> (8 * order[k])) & 0xFF));
    return out;
  };
  const int le2[] = {0, 1}, be2[] = {1, 0}, le4[] = {0, 1, 2, 3}, be4[] = {3, 2, 1, 0}, o2143[] = {2, 3, 0, 1},
            o3412[] = {1, 0, 3, 2};
  const String text = u"<A>\u010D</A>";
  struct Unicode {
    std::vector<const char*> names;
    std::string body;
  } unicode[] = {
      {{"UTF-8", "UTF8"}, "<A>\xC4\x8D</A>"},
      {{"UTF-16LE", "UTF-16"}, units(text, 2, le2)},
      {{"UTF-16BE"}, units(text, 2, be2)},
      {{"UCS-2LE", "UCS-2", "ISO-10646-UCS-2"}, units(text, 2, le2)},
      {{"UCS-2BE"}, units(text, 2, be2)},
      {{"UCS-4LE", "UCS-4", "ISO-10646-UCS-4"}, units(text, 4, le4)},
      {{"UCS-4BE"}, units(text, 4, be4)},
      {{"UCS-4 2143"}, units(text, 4, o2143)},
      {{"UCS-4 3412"}, units(text, 4, o3412)},
  };
  for (const Unicode& u : unicode)
    for (const char* name : u.names) {
      SCOPED_TRACE(name);
      String codec;
      EXPECT_EQ(ReadWith(u.body, Utf8ToString(name), &codec), text);
      EXPECT_EQ(codec, Utf8ToString(u.names[0]));
      // A declared "UTF-16" without a mark means big-endian (tested above).
      if (!Declarable(name) || std::string(name) == "UTF-16") continue;
      EXPECT_EQ(ReadWith("<?xml version=\"1.0\" encoding=\"" + std::string(name) + "\"?>" + u.body, String()), text);
    }
}

// Encodings outside the engine's list are refused at the declaration, before any
// character behind it is read; the parse of such a document fails.
TEST(XmlInputSource, UnknownEncodingsAreRefused) {
  const char* names[] = {"ISO-2022-JP", "Shift_JIS", "EUC-JP", "GB18030", "Big5",    "UTF-7",       "UTF-32",
                         "KOI8-U",      "ISO-8859-11", "ISO-8859-16", "TIS-620", "windows-1259", "IBM930",
                         "CP949",       "x-no-such-encoding"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // ISO-2022-JP text: "<a>", ESC $ B, two bytes of a kanji, ESC ( B, "</a>".
    std::string doc = "<?xml version=\"1.0\" encoding=\"" + std::string(name) + "\"?><a>\x1B$B0!\x1B(B</a>";
    EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { ReadWith(doc, String()); }, "Encoding not supported error."));
    EXPECT_EQ(TEncodingRepository::CreateCodec(Utf8ToString(name)), nullptr);
    RecordingImpl r;
    EXPECT_EQ(ParseBytes(r, doc), nullptr);
  }
  // A name the caller gives without a codec falls back to what the mark says.
  EXPECT_EQ(ReadWith("\xEF\xBB\xBFx", u"ISO-2022-JP"), u"x");
}

// A name the engine has no codec for is refused as unknown behind a byte-order mark too,
// as without one; a known name the mark contradicts stays a mismatch. Through the parser
// both end as a failed parse with the kind at the start of the input and the refusal's
// text as Code.
TEST(XmlInputSource, UnknownEncodingBehindAByteOrderMark) {
  auto utf16 = [](const std::string& ascii, bool be) {
    std::string out = be ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
      if (be) out.push_back('\0');
      out.push_back(c);
      if (!be) out.push_back('\0');
    }
    return out;
  };
  struct Case {
    std::string bytes;
    TXmlErrorType kind;
    const char* text;
  } cases[] = {
      {utf16("<?xml version=\"1.0\" encoding=\"unicode\"?><a/>", false), ET_ENCODING_NOT_SUPPORTED,
       "Encoding not supported error."},
      {utf16("<?xml version=\"1.0\" encoding=\"unicode\"?><a/>", true), ET_ENCODING_NOT_SUPPORTED,
       "Encoding not supported error."},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"unicode\"?><a/>", ET_ENCODING_NOT_SUPPORTED,
       "Encoding not supported error."},
      {"<?xml version=\"1.0\" encoding=\"unicode\"?><a/>", ET_ENCODING_NOT_SUPPORTED, "Encoding not supported error."},
      {utf16("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", false), ET_BYTE_ORDER_MARK_ENCODING_MISMATCH,
       "Declared encoding does not match byte order mark."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.kind == ET_ENCODING_NOT_SUPPORTED) {
      EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { ReadWith(c.bytes, String()); }, c.text));
    } else {
      EXPECT_TRUE(RaisesWith<EConvertError>([&] { ReadWith(c.bytes, String()); }, c.text));
    }
    nx_test::TTempFolder folder("nxencoding");
    folder.Write("doc.xml", c.bytes);
    RecordingImpl r;
    TXmlToDomParser parser(nullptr);
    parser.SetDOMImpl(r.impl.get());
    EXPECT_TRUE(
        RaisesWith<EParserException>([&] { parser.ParseFile(folder.PathOf("doc.xml"), false); }, "Parser error."));
    ASSERT_EQ(r.errors.size(), 1u) << Names(r);
    EXPECT_EQ(r.errors[0], c.kind);
    EXPECT_EQ(r.codes[0], Utf8ToString(c.text));
    EXPECT_EQ(r.lines[0], 1);
    EXPECT_EQ(r.columns[0], 1);
  }
}

// Known encodings load into a document like UTF-8 does.
TEST(XmlInputSource, DocumentsInOtherEncodingsLoad) {
  struct Case {
    std::string bytes;
    String text;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\x8A\x9D</a>", u"\u0160\u0165"},
      {"<?xml version=\"1.0\" encoding=\"IBM852\"?><a>\xE7\x9C</a>", u"\u0161\u0165"},
      {"<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a>\xC1</a>", u"\u0430"},
      {"<?xml version=\"1.0\" encoding=\"NextStep\"?><a>\xFB</a>", u"\u00DF"},
      {"<?xml version=\"1.0\" encoding=\"JIS_X0201\"?><a>\xB1</a>", u"\uFF71"},
      {"<?xml version=\"1.0\" encoding=\"IBM037\"?>\x4C\x81\x6E\xC8\x85\x93\x93\x96\x4C\x61\x81\x6E", u"Hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    RecordingImpl r;
    std::unique_ptr<TDomDocument> d(ParseBytes(r, c.bytes));
    ASSERT_NE(d, nullptr) << Names(r);
    EXPECT_EQ(d->DocumentElement()->TextContent(), c.text);
  }
  // Bytes an encoding leaves undefined fail as invalid characters, never as text.
  RecordingImpl r;
  EXPECT_EQ(ParseBytes(r, "<?xml version=\"1.0\" encoding=\"NextStep\"?><a>\xFE</a>"), nullptr);
  EXPECT_TRUE(r.Has(ET_INVALID_CHARACTER)) << Names(r);
}

// A byte-order mark and a declared encoding that disagree are refused for every mark.
TEST(XmlInputSource, DeclaredEncodingAgainstEveryMark) {
  auto utf16 = [](const std::string& ascii, bool be) {
    std::string out;
    for (char c : ascii) {
      if (be) out.push_back('\0');
      out.push_back(c);
      if (!be) out.push_back('\0');
    }
    return out;
  };
  auto doc = [&](const char* mark, const std::string& encoding, bool be) {
    std::string decl = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><a/>";
    return std::string(mark) + (std::string(mark).size() == 3 ? decl : utf16(decl, be));
  };
  struct Case {
    const char* mark;
    bool be;
    const char* encoding;
    bool accepted;
  } cases[] = {
      {"\xFE\xFF", true, "ISO-8859-1", false}, {"\xFE\xFF", true, "UTF-8", false},
      {"\xFE\xFF", true, "UTF-16LE", false},   {"\xFE\xFF", true, "windows-1250", false},
      {"\xFE\xFF", true, "UTF-16BE", true},    {"\xFE\xFF", true, "utf-16be", true},
      {"\xFE\xFF", true, "UTF-16", true},      {"\xFF\xFE", false, "ISO-8859-1", false},
      {"\xFF\xFE", false, "UTF-16BE", false},  {"\xFF\xFE", false, "UTF-16", true},
      {"\xEF\xBB\xBF", false, "UTF-16", false}, {"\xEF\xBB\xBF", false, "UTF-8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    std::string bytes = doc(c.mark, c.encoding, c.be);
    if (c.accepted) {
      EXPECT_EQ(ReadWith(bytes, String()), u"<a/>");
      RecordingImpl r;
      std::unique_ptr<TDomDocument> d(ParseBytes(r, bytes));
      EXPECT_NE(d, nullptr) << Names(r);
    } else {
      EXPECT_TRUE(RaisesWith<EConvertError>([&] { ReadWith(bytes, String()); },
                                            "Declared encoding does not match byte order mark."));
    }
  }
}

}  // namespace

namespace {

// Everything a reader reports at one point of the reading.
std::string ReaderState(const TUtilsUCS4Reader& r) {
  std::string s;
  for (const TUtilsUCS4CharData* d : {&r.PreviousCharInfo(), &r.CurrentCharInfo(), &r.NextCharInfo()})
    s += std::to_string(d->ByteCount) + "," + std::to_string(d->CharCount) + "," + std::to_string(d->CharsInLine) +
         "," + std::to_string(d->CodePoint) + "," + std::to_string(d->Line) + "," + std::to_string(d->Size) + "," +
         std::to_string(d->TabsInLine) + ";";
  return s;
}

// Reads the source, a character that Single accepts in a step of its own and any other
// with those behind it by Stretch, and reports text and state after each step; an
// error ends the reading.
template <class TSingle, class TStretch>
std::vector<std::string> ReadInSteps(const std::string& bytes, const String& encoding, Integer bufSize,
                                     TSingle Single, TStretch Stretch) {
  std::istringstream in(bytes);
  TUtilsUCS4Reader r(&in, bufSize, encoding, 0, 0, 0, 0, 1);
  std::vector<std::string> steps;
  String text;
  try {
    while (r.NextChar() != UCS4_EOF) {
      text.clear();
      if (Single(r.NextChar())) {
        r.Next();
        AppendCodePoint(text, r.CurrentChar());
      } else {
        Stretch(r, text);
      }
      steps.push_back(StringToUtf8(text) + "|" + ReaderState(r));
    }
  } catch (const EConvertError& e) {
    steps.push_back(StringToUtf8(text) + "|error|" + ReaderState(r));
  }
  return steps;
}

// Reads the source in runs that stop at "<" and "&" (each stop taken one by one).
constexpr TAsciiSet kTextStops(u"<&");
std::vector<std::string> ReadInRuns(const std::string& bytes, const String& encoding, Integer bufSize, bool runs,
                                    const TAsciiSet& stops = kTextStops) {
  return ReadInSteps(
      bytes, encoding, bufSize, [&](uint32_t c) { return stops.Has(c); },
      [&](TUtilsUCS4Reader& r, String& text) {
        if (runs) {
          r.TakeRun(stops, text);
        } else {
          while (r.NextChar() != UCS4_EOF && !stops.Has(r.NextChar())) {
            r.Next();
            AppendCodePoint(text, r.CurrentChar());
          }
        }
      });
}

// Reads a start tag's text from a source whose first character is taken already
// (Quote tells whether it opened a value), in one run or character by character.
std::string ReadTagText(const std::string& bytes, const String& encoding, Integer bufSize, uint32_t quote,
                        bool runs) {
  std::istringstream in(bytes);
  TUtilsUCS4Reader r(&in, bufSize, encoding, 0, 0, 0, 0, 1);
  String text;
  try {
    if (runs) {
      r.TakeTagRun(text, quote);
    } else {
      for (uint32_t n = r.NextChar(); n != UCS4_EOF; n = r.NextChar()) {
        if (quote == 0 && (n == u'/' || n == u'>')) break;
        r.Next();
        AppendCodePoint(text, n);
        if (quote == 0 && (n == u'"' || n == u'\'')) quote = n;
        else if (n == quote) quote = 0;
      }
    }
  } catch (const EConvertError&) {
    text += u"(error)";
  }
  return StringToUtf8(text) + "|" + std::to_string(quote) + "|" + ReaderState(r);
}

// Reads the source taking each stretch of characters of Takes in one step (or one by
// one), any other character singly.
std::vector<std::string> ReadAsciiRuns(const std::string& bytes, const String& encoding, Integer bufSize, bool runs,
                                       const TAsciiSet& takes) {
  return ReadInSteps(
      bytes, encoding, bufSize, [&](uint32_t c) { return !takes.Has(c); },
      [&](TUtilsUCS4Reader& r, String& text) {
        if (runs) {
          r.TakeAsciiRun(takes, text);
        } else {
          while (takes.Has(r.NextChar())) {
            r.Next();
            AppendCodePoint(text, r.CurrentChar());
          }
        }
      });
}

}  // namespace

// Short runs of ASCII characters taken in one step report the same text, positions
// (the previous character's included) and errors as single steps: runs of one, two
// and more characters, after a line feed, before tabs, line ends, characters of
// several bytes, bytes that do not decode and the end, at every buffer end.
TEST(XmlInputSource, AsciiRunsReadLikeSingleCharacters) {
  constexpr TAsciiSet nameChars(u"-.0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
  std::vector<std::string> inputs = {
      "&a;&ab;&amp;&abcdefghijklmnop;",
      "\nab\n\tcd\te\r\nfg\rh",
      "x\xC3\xA9yz\xF0\x9F\x98\x80" "ab\xE2\x82\xAC",
      "ab\xC3(cd",
      "abc\xE2\x82",
      "a",
      "abc",
  };
  for (int n = 1; n <= 9; ++n)
    for (const char* tail : {";", "\n", "\t", "\r\n", "\xC3\xA9", "\xC3("})
      inputs.push_back("&" + std::string(n, 'q') + tail + "&");
  for (const std::string& in : inputs) {
    const bool sound = in.find("\xC3(") == std::string::npos && in != "abc\xE2\x82";
    std::string wide;
    if (sound)
      for (char16_t u : Utf8ToString(in)) wide += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    for (Integer buf : {0, 1, 2, 3, 5, 7, 4096}) {
      SCOPED_TRACE(in + " / buffer " + std::to_string(buf));
      EXPECT_EQ(ReadAsciiRuns(in, u"UTF-8", buf, true, nameChars), ReadAsciiRuns(in, u"UTF-8", 0, false, nameChars));
      if (sound) {
        EXPECT_EQ(ReadAsciiRuns(wide, u"UTF-16LE", buf, true, nameChars),
                  ReadAsciiRuns(wide, u"UTF-16LE", 0, false, nameChars));
      }
    }
  }
}

// A start tag's text is taken in one run across its quoted values: "/" and ">" stop
// it only outside them, whatever the buffer splits and the characters inside.
TEST(XmlInputSource, TagRunsReadLikeSingleCharacters) {
  const std::string tags[] = {
      "a b=\"x/>y\" c='p\"q'/>tail",
      "row x=\"1\"\ty='2'\r\n z=\"\xC5\xBE\xF0\x9F\x98\x80\">rest",
      "v=\"a\r\nb\rc\">",
      "open=\"never closed /> >",
      "q='it''s'  r=\"\"/",
      "bad=\"ok \xC3(\">",
      "=\"'\"'\"'>",
  };
  std::vector<std::string> more(std::begin(tags), std::end(tags));
  // Marks, stops and characters that need a closer look at every place of a
  // sixteen-byte block and across two: "/" and ">" inside values, the other mark inside
  // a value, tabs, line ends and characters of several bytes inside and outside them,
  // and a mark as the last byte of the text (the run ending right behind it).
  for (int n = 0; n <= 17; ++n) {
    const std::string a(n, 'a'), z(17 - n, 'z');
    more.push_back(a + " b=\"x/>y'\" c='p\"q>'\td=\"\t\xC5\xBE\r\n\"\ne='" + z + "'/>tail");
    more.push_back(a + "=\"" + z + "\"\r\nb='" + a + "'" + z + ">");
    more.push_back(a + "='" + z + "'");
    more.push_back(a + "=\"" + z + "\xF0\x9F\x98\x80\"x\x01y\"\x7F/\"" + a + "\"");
  }
  const std::pair<std::string, uint32_t> starts[] = {{"", 0}, {"inside\" a=\"1\">", u'"'}, {"in'x='y'/>", u'\''}};
  for (const std::string& tag : more) {
    for (const auto& [head, quote] : starts) {
      const std::string in = head + tag;
      std::string wide;
      for (char16_t u : Utf8ToString(in)) wide += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
      for (Integer buf : {0, 1, 2, 3, 5, 7, 16, 17, 31, 4096}) {
        SCOPED_TRACE(in + " / buffer " + std::to_string(buf));
        EXPECT_EQ(ReadTagText(in, u"UTF-8", buf, quote, true), ReadTagText(in, u"UTF-8", buf, quote, false));
        if (in.find('\xC3') == std::string::npos) {
          EXPECT_EQ(ReadTagText(wide, u"UTF-16LE", buf, quote, true),
                    ReadTagText(wide, u"UTF-16LE", buf, quote, false));
        }
      }
    }
  }
}

// Reads up to the first "<" one character at a time, then the tag there in one step
// (or one character at a time, as the tokenizer does), then the rest one by one: the
// tag's kind and text, the records of the text's ends and the reader's state after
// each step. A tag not taken in one step must leave the reader as it was.
std::vector<std::string> ReadTag(const std::string& bytes, const String& encoding, Integer bufSize, bool quick) {
  std::istringstream in(bytes);
  TUtilsUCS4Reader r(&in, bufSize, encoding, 0, 0, 0, 0, 1);
  auto record = [](const TUtilsUCS4CharData& d) {
    return std::to_string(d.ByteCount) + "," + std::to_string(d.CharCount) + "," + std::to_string(d.CharsInLine) +
           "," + std::to_string(d.CodePoint) + "," + std::to_string(d.Line) + "," + std::to_string(d.Size) + "," +
           std::to_string(d.TabsInLine) + ";";
  };
  while (r.NextChar() != u'<') r.Next();
  String text;
  TUtilsUCS4CharData start, end;
  std::string kind;
  if (quick) {
    const std::string before = ReaderState(r);
    bool empty = false;
    if (r.TakeEndTag(text, start, end)) kind = "end";
    else if (r.TakeStartTag(text, start, end, empty)) kind = empty ? "empty" : "start";
    else return {"declined", before == ReaderState(r) && text.empty() ? "" : "moved"};
  } else {
    r.Next();
    kind = r.NextChar() == u'/' ? "end" : "start";
    if (kind == "end") r.Next();
    start = r.NextCharInfo();
    uint32_t quote = 0;
    for (uint32_t n = r.NextChar(); n != UCS4_EOF && (kind == "end" ? n != u'>' : quote != 0 || (n != u'>' && n != u'/'));
         n = r.NextChar()) {
      r.Next();
      AppendCodePoint(text, n);
      if (kind == "start" && quote == 0 && (n == u'"' || n == u'\'')) quote = n;
      else if (n == quote) quote = 0;
    }
    end = r.CurrentCharInfo();
    if (r.NextChar() == u'/') {
      kind = "empty";
      r.Next();
    }
    r.Next();
  }
  std::vector<std::string> steps = {kind + "|" + StringToUtf8(text) + "|" + record(start) + record(end) + ReaderState(r)};
  try {
    while (r.NextChar() != UCS4_EOF) {
      r.Next();
      steps.push_back(ReaderState(r));
    }
  } catch (const EConvertError&) {
    steps.push_back("(error)");
  }
  return steps;
}

// A tag read in one step leaves the same text, records and state as reading it
// character by character, from UTF-8 and from UTF-16LE: plain ASCII, and in the quoted
// values of a start tag characters of two, three and four bytes too (pairs of
// surrogates in UTF-16LE, and units whose low byte looks like markup: "ľ" being
// 0x013E, "Ģ" 0x0122, "į" 0x012F). One that needs a closer look is declined, the
// reader untouched: white space other than spaces, controls, characters of several
// bytes (or units whose high byte is not 0) outside values or in end tags, values with
// bytes that do not decode soundly, C1 controls or noncharacters, "/" outside values
// without ">", no name, a carriage return, a character that does not decode or the end
// right behind it, markup that is no tag, and (for start tags) fewer than sixteen bytes
// left in the buffer.
TEST(XmlInputSource, TagsReadLikeSingleCharacters) {
  struct TCase {
    std::string in;
    bool utf8, utf16;  // taken in one step from a large buffer
  };
  const TCase cases[] = {
      {"</a>x", true, true},
      {"\n\t</name-1.x:y>\n<", true, true},
      {"</ab>\t", true, true},
      {"\xC5\xBE\xF0\x9F\x98\x80</zz>y", true, true},
      {"\r\n\r</zz>y", true, true},
      {"</a/b>\n", true, true},
      {"</a<b>&", true, true},
      {"</\x7F>x", true, true},
      {"</a>>", true, true},
      {"</a></b>", true, true},
      {"</abc>\r\n", false, false},
      {"</a>\xC3\xA9", false, false},
      {"</a>\xC4\xBC", false, false},
      {"<\xC4\xAF" "a>x and some more text", false, false},
      {"<\xC4\xAF" "abcdefghijklmnopq>x and some more text", false, false},
      {"</a>", false, false},
      {"</a >x", false, false},
      {"</a\t>x", false, false},
      {"</>x", false, false},
      {"</a\x01b>x", false, false},
      {"</\xC3\xA9>x", false, false},
      {"</a\xC4\xBE>x", false, false},
      {"</abc", false, false},
      {"</abc\xC3\xA9" "d>and some more text", false, false},
      {"</abcdefgh >and some more text", false, false},
      {"</abcdefghijklmnop\x01q>and more text", false, false},
      {"</ab\x7F" "cdefghijklmnopqrstu>and more text", true, true},
      {"</abcdefghijklmno>\xC3\xA9 and more text", false, false},
      {"<row a=\"1\" b='x/>y' c=\"p'q>\">tail\n", true, true},
      {"\n  <row a=\"1\" b='2'/>\n tail text", true, true},
      {"<r a='1'        >\xC3\xA9 and more", true, true},
      {"<r a='1'        >\xC4\xBE and more", true, true},
      {"<r a='1'        >\xF0\x9F\x98\x80 and more", true, true},
      {"<r a='1'          >\n\t and more text", true, true},
      {"<\x7F a=\"1\"          >x and more text", true, true},
      {"< r='1'                 >x and more text", true, true},
      {"<r a='1'          >\r\n", false, false},
      {"<r a='1'          >\xC3(", false, false},
      {"<r a='1'          >", false, false},
      {"<r\ta='1'          >x and more text", false, false},
      {"<r a='1'\n          >x and more text", false, false},
      {"<r a='\xC3\xA9'          >x and more text", true, true},
      {"<r a='\xC4\xA2\xC4\xBE\xC4\xAF'          >x and more text", true, true},
      {"<r a=\"\xC4\xA2'\xC4\xAF\xC4\xBE>/\" b='\xC4\xA2\xC4\xA7\"'/>x and more text", true, true},
      {"<record id=\"r1\" kind=\"\xC5\xBElt\xC3\xBD\" flag=\"yes\">\n<field>x</field>", true, true},
      {"<c attr=\"\xE6\x9D\xB1\xE4\xBA\xAC\">x and more text", true, true},
      {"<c a='\xF0\x9F\x98\x80\xF4\x8F\xBF\xBD' b=\"\xEF\xBF\xBD\xE0\xA0\x80\xC2\xA0\">x and more text", true, true},
      {"<r\xC4\xBE a='1'             >x and more text", false, false},
      {"<r \xC3\xA9='1'             >x and more text", false, false},
      {"<r a='1' \xC3\xA9 b='2'        >x and more text", false, false},
      {"<r a='1'\xE3\x80\x80" "b='2'        >x and more text", false, false},
      {"<r a='\xC3\xA9\t'          >x and more text", false, false},
      {"<r a='\xC3\xA9\n'          >x and more text", false, false},
      {"<r a='\xC3\xA9\r\n'          >x and more text", false, false},
      {"<r a='\xC2\x85'          >x and more text", false, false},
      {"<r a='\xC2\x9F'          >x and more text", false, false},
      {"<r a='\xEF\xBF\xBE'          >x and more text", false, false},
      {"<r a='\xEF\xBF\xBF'          >x and more text", false, false},
      {"<r a='\xEF\xB7\x90'          >x and more text", false, false},
      {"<r a='\xF0\x9F\xBF\xBE'          >x and more text", false, false},
      // Bytes that do not decode: a lead without its trail, a stray trail, overlong
      // forms, a surrogate, beyond U+10FFFF, and a lead of no sequence.
      {"<r a='\xC3' b='1'          >x and more text", false, false},
      {"<r a='\xC3\xA9\xA9'          >x and more text", false, false},
      {"<r a='\xE6\x9D'          >x and more text", false, false},
      {"<r a='\xF0\x9F\x98'          >x and more text", false, false},
      {"<r a='\xC0\xAF'          >x and more text", false, false},
      {"<r a='\xC1\xBF'          >x and more text", false, false},
      {"<r a='\xE0\x80\xAF'          >x and more text", false, false},
      {"<r a='\xF0\x80\x80\xAF'          >x and more text", false, false},
      {"<r a='\xED\xA0\x80'          >x and more text", false, false},
      {"<r a='\xF4\x90\x80\x80'          >x and more text", false, false},
      {"<r a='\xF8\x88\x80\x80\x80'          >x and more text", false, false},
      {"<r a='\xFF'          >x and more text", false, false},
      // A character cut by the end of the bytes, in a value never closed.
      {"<r a='0123456789abcdef\xE6\x9D", false, false},
      {"<r a='1' / >              x", false, false},
      {"<r a='1'          /", false, false},
      {"<!-- comment ------------>x", false, false},
      {"<?pi ------------------?>x", false, false},
      {"<>                   x", false, false},
      // Eight units of UTF-16 fill a block where nine bytes of UTF-8 do not.
      {"<r a='1'>x", false, true},
      {"<r a='1'/>x", false, true},
      {"<r a='1' >x", false, false},
      {"<r a='never closed >                 ", false, false},
  };
  std::vector<TCase> all(std::begin(cases), std::end(cases));
  // Names and values of every length up to forty behind texts of several lengths, so
  // that the buffer's end and the blocks' ends fall at every place of the tag.
  for (int n = 1; n <= 20; ++n)
    for (int lead = 0; lead <= 3; ++lead)
      all.push_back({std::string(lead, '\t') + "</" + std::string(n, 'n') + ">.\n", true, true});
  for (int n = 0; n <= 40; ++n) {
    all.push_back({"<" + std::string(n % 7 + 1, 'e') + " a=\"" + std::string(n, 'v') + "\">.tail of sixteen bytes", true, true});
    all.push_back({"\t<e a='" + std::string(n, '>') + "' b=\"/\"/>\n" + std::string(16, 't'), true, true});
  }
  // Characters of two, three and four bytes at every place of a value, so that they
  // start, end and straddle the sixteen-byte blocks and the buffer's end; several in a
  // row, next to the quotation marks and to markup in the value.
  for (const char* wide : {"\xC3\xA9", "\xE6\x9D\xB1", "\xF0\x9F\x98\x80"}) {
    const std::string w = wide;
    for (int n = 0; n <= 20; ++n) {
      all.push_back({"<e a=\"" + std::string(n, 'v') + w + "\" b='" + w + w + "'>.tail of sixteen bytes", true, true});
      all.push_back({"<e a='" + w + std::string(n, '>') + w + "/" + w + "'/>\n" + std::string(16, 't'), true, true});
      all.push_back({"\n<" + std::string(n % 5 + 1, 'e') + " a=\"x" + w + "\" b='" + std::string(n, 'v') + "'>" + w +
                         " tail of sixteen",
                     true, true});
      // The same character outside the value: in a name, after it.
      all.push_back({"<e a='" + std::string(n, 'v') + "' b" + w + "='1'>.tail of sixteen bytes", false, false});
    }
  }
  auto check = [](const std::string& in, const String& encoding, bool taken) {
    for (Integer buf : {0, 1, 2, 3, 5, 7, 16, 17, 31, 64, 4096}) {
      SCOPED_TRACE(StringToUtf8(encoding) + " " + in + " / buffer " + std::to_string(buf));
      const auto quick = ReadTag(in, encoding, buf, true);
      if (quick[0] == "declined") {
        EXPECT_EQ(quick[1], "");
        EXPECT_FALSE(taken && buf == 4096);
      } else {
        EXPECT_TRUE(taken);
        EXPECT_EQ(quick, ReadTag(in, encoding, buf, false));
      }
    }
  };
  for (const auto& [in, utf8, utf16] : all) {
    check(in, u"UTF-8", utf8);
    if (const String text = Utf8ToString(in); StringToUtf8(text) == in) check(Utf16LEBytes(text), u"UTF-16LE", utf16);
  }
  // Units that do not decode right behind the ">", or too few bytes for one.
  const std::string tag = Utf16LEBytes(u"<r a='1'>"), endTag = Utf16LEBytes(u"</r>");
  const std::string tail = Utf16LEBytes(u" tail");
  for (const std::string& after : {Bytes({0x3D, 0xD8}) + tail, Bytes({0x00, 0xDC}) + tail, Bytes({0x3D, 0xD8}),
                                   Bytes({0x41})}) {
    check(tag + after, u"UTF-16LE", false);
    check(endTag + after, u"UTF-16LE", false);
  }
  check(tag + Bytes({0x3D, 0xD8, 0x00, 0xDE}) + tail, u"UTF-16LE", true);
  // Lone surrogates and a pair the wrong way round in a value; a whole pair taken, at
  // every place of a block.
  const std::string open = Utf16LEBytes(u"<r a='"), close = Utf16LEBytes(u"' b='1'>x and more");
  for (const std::string& bad : {Bytes({0x3D, 0xD8}), Bytes({0x00, 0xDC}), Bytes({0x00, 0xDC, 0x3D, 0xD8}),
                                 Bytes({0x3D, 0xD8, 0x3D, 0xD8}), Bytes({0x3D, 0xD8, 0x41, 0x00}),
                                 Bytes({0xFE, 0xFF}), Bytes({0x85, 0x00})})
    check(open + bad + close, u"UTF-16LE", false);
  for (int n = 0; n <= 9; ++n)
    check(open + Utf16LEBytes(String(n, u'v')) + Bytes({0x3D, 0xD8, 0x00, 0xDE}) + close, u"UTF-16LE", true);
}

// Taking a run of characters at once reports the same text, positions and errors as
// taking them one by one, whatever the buffer's size and the characters in the run.
TEST(XmlInputSource, RunsReadLikeSingleCharacters) {
  std::string longLine(5000, 'x');
  const std::string inputs[] = {
      "<a>plain text</a>",
      "<a>\tline one\r\nline two\rthree\n</a>&amp;",
      "<a x=\"D\xC3\xB3" "d\xC3\xA1vate\xC4\xBE\">\xF0\x9F\x98\x80 & caf\xC3\xA9</a>",
      "text" + longLine + "<b>" + longLine + "\n" + longLine,
      "ok ok \xC3(bad) <after>",
      "bad at end \xE2\x82",
      "\r\r\n\r",
  };
  for (const std::string& in : inputs) {
    for (Integer buf : {0, 1, 3, 7, 64, 4096}) {
      SCOPED_TRACE(in.substr(0, 40) + " / buffer " + std::to_string(buf));
      EXPECT_EQ(ReadInRuns(in, u"UTF-8", buf, true), ReadInRuns(in, u"UTF-8", buf, false));
      // A buffer of no size reads a byte at a time, never the quick ways of single steps.
      EXPECT_EQ(ReadInRuns(in, u"UTF-8", buf, false), ReadInRuns(in, u"UTF-8", 0, false));
    }
  }
  // Runs of every length up to five with tabs and line feeds among their last
  // characters, stops that are line ends themselves, characters outside the BMP, and
  // the same texts as UTF-16LE (split pairs and odd byte counts at the end included).
  constexpr TAsciiSet tagStops(u" \t\n\r>");
  std::vector<std::string> more = {"a<b\t<c\n\t<d\te\n<fg\n\th<", "\n\n\n<\t\t\t&x\ny\tz&",
                                   "ab cd\te\nf>g\r\nh i>", "\xC5\xBE\n\xF0\x9F\x98\x80\t\xC3\xA1<x",
                                   "ab\xF0\x9F\x98\x80\r\ncd\xF0\x9F\x98\x80\xC3(x", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81",
                                   "ab\xF0\x9F\x98\x80\xC3\xA9\xF0\x9F\x98\x80\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9<"};
  for (int n = 1; n <= 5; ++n)
    for (const char* tail : {"\n", "\t", "\xC3\xA9", "\n\t"}) more.push_back(std::string(n, 'x') + tail + "<" + tail);
  // Plain ASCII runs of every length up to five behind a line feed, a tab and a
  // character of several bytes that starts them, ending at a stop, a line feed or a tab.
  for (int n = 1; n <= 5; ++n)
    for (const char* head : {"\n", "\t", "\xC5\xBE", "\xF0\x9F\x98\x80"})
      for (const char* end : {"<", "\n<", "\t<", " >"}) more.push_back(head + std::string(n, 'y') + end + "z");
  // The character before the run's last two is worked out from them only when asked
  // for: a line feed, a tab, a two- and a four-byte character there, before a plain
  // character, a tab and a non-ASCII one.
  for (const char* before : {"\n", "\t", "\xC3\xA9", "\xF0\x9F\x98\x80"})
    for (const char* current : {"y", "\t", "\xC5\xBE"}) more.push_back(std::string("ab") + before + current + "<");
  // Stops and other characters at every place of a sixteen-byte block.
  for (int n = 0; n <= 17; ++n)
    more.push_back(std::string(n, 'a') + "<" + std::string(20 - n, 'b') + "\x01" + std::string(n, 'c') + "\x7F>" +
                   std::string(17 - n, 'd') + "\xC3\xA9" + std::string(n, 'e') + "&");
  // Characters of two, three and four bytes among plain ones up to a stop: the last
  // one taken, the one before it, the only one, at every place of a sixteen-byte block,
  // one that does not decode among them and one whose bytes the stop cuts short.
  for (const char* w : {"\xC5\xBE", "\xE6\x9D\xB1", "\xF0\x9F\x98\x80"}) {
    const std::string c = w;
    for (const std::string& run : {"a" + c, "ab" + c, "a" + c + "b", "a" + c + c, c + "b" + c + c + "b",
                                   "a" + c + "\xC3(b", "ab" + c.substr(0, c.size() - 1)})
      for (const char* stop : {"<", "&", "\n<", "\r\n<"}) more.push_back(run + stop + c);
    for (int n = 0; n <= 17; ++n)
      more.push_back(std::string(n, 'a') + c + std::string(17 - n, 'b') + c + c + std::string(n, 'd') + "<");
  }
  for (const std::string& in : more) {
    for (Integer buf : {0, 1, 2, 5, 6, 7, 9, 4096}) {
      SCOPED_TRACE(in + " / buffer " + std::to_string(buf));
      EXPECT_EQ(ReadInRuns(in, u"UTF-8", buf, true), ReadInRuns(in, u"UTF-8", buf, false));
      EXPECT_EQ(ReadInRuns(in, u"UTF-8", buf, true, tagStops), ReadInRuns(in, u"UTF-8", buf, false, tagStops));
      EXPECT_EQ(ReadInRuns(in, u"UTF-8", buf, false), ReadInRuns(in, u"UTF-8", 0, false));
      // ASCII reads alike as ISO-8859-1, which never takes the buffer's quick ways.
      if (std::all_of(in.begin(), in.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; })) {
        EXPECT_EQ(ReadInRuns(in, u"UTF-8", buf, true), ReadInRuns(in, u"ISO-8859-1", buf, false));
      }
    }
  }
  auto utf16le = [](const std::string& utf8) {
    std::string b;
    for (char16_t u : Utf8ToString(utf8)) b += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return b;
  };
  std::vector<std::string> wide;
  for (const std::string& in : more) wide.push_back(utf16le(in));
  wide.push_back(utf16le("text \xF0\x9F\x98\x80 ok") + Bytes({0x3D, 0xD8, 0x41, 0x00}) + utf16le(" after"));
  wide.push_back(utf16le("lone low ") + Bytes({0x00, 0xDC}) + utf16le("<x"));
  wide.push_back(utf16le("odd end") + Bytes({0x41}));
  wide.push_back(utf16le("pair cut ") + Bytes({0x3D, 0xD8}));
  for (const std::string& in : wide) {
    for (Integer buf : {0, 1, 3, 6, 4096}) {
      SCOPED_TRACE("UTF-16LE #" + std::to_string(&in - wide.data()) + " / buffer " + std::to_string(buf));
      EXPECT_EQ(ReadInRuns(in, u"UTF-16LE", buf, true), ReadInRuns(in, u"UTF-16LE", buf, false));
      EXPECT_EQ(ReadInRuns(in, u"UTF-16LE", buf, true, tagStops), ReadInRuns(in, u"UTF-16LE", buf, false, tagStops));
      EXPECT_EQ(ReadInRuns(in, u"UTF-16LE", buf, false), ReadInRuns(in, u"UTF-16LE", 0, false));
    }
  }
  // Sources of other encodings take the careful way and agree too.
  const std::string latin = "<a>z\xE1klad\xE9</a>";
  EXPECT_EQ(ReadInRuns(latin, u"ISO-8859-2", 64, true), ReadInRuns(latin, u"ISO-8859-2", 64, false));
}

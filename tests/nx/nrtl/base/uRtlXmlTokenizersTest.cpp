/*
 * Checks four tokenizers, for whole documents, DOCTYPE declarations, DTD markup and element
 * content models. A test calls Next and then reads the current token's type, value, error and
 * clue; most collect these into a list and compare it with the expected one. For the document
 * tokenizer a second helper reads from bytes and also records where each token starts and ends, so
 * that encodings, buffer sizes and decoding faults can be compared. An error is part of a token
 * and need not end the reading, which is why many expected lists go on after one.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "nx/nrtl/base/uRtlXmlTokenizers.h"
#include "platform/runtime/SysUtils.h"

namespace {

// One token as a tokenizer reports it. The type is a plain int because each tokenizer has its own
// set of constants, so a number has meaning only together with its tokenizer. The clue is the
// extra text of an error, often what was expected, such as "-->" for a comment that is not closed.
struct Tok {
  int type;
  String value;
  TXmlErrorType error;
  String clue;
  bool operator==(const Tok& o) const {
    return type == o.type && value == o.value && error == o.error && clue == o.clue;
  }
};

// Lets gtest print readable tokens when lists differ. It has to stay in the namespace of Tok,
// since gtest finds it through the argument's type.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << "{" << t.type << ", \"" << StringToUtf8(t.value) << "\", " << StringToUtf8(XmlErrorTypeName(t.error))
            << ", \"" << StringToUtf8(t.clue) << "\"}";
}

std::vector<Tok> DocTokens(const String& text) {
  // The tokenizer gets a pointer to the source, so the source is declared first and is destroyed
  // last.
  TXmlSimpleInputSource src(text, String(), String(), 4096);
  TXmlDocTokenizer t(&src);
  std::vector<Tok> out;
  // The limit keeps a tokenizer that never reaches the end from hanging the test; the list then
  // lacks kEnd and the comparison fails.
  for (int guard = 0; guard < 100; ++guard) {
    t.Next();
    out.push_back({t.TokenType(), t.TokenValue(), t.ErrorType(), t.Clue()});
    if (t.TokenType() == XML_END_OF_SOURCE_TOKEN) break;
  }
  return out;
}

constexpr TXmlErrorType OK = ET_NONE;
const Tok kEnd{XML_END_OF_SOURCE_TOKEN, u"", OK, u""};

// Values come without their delimiters, and after an error the reading goes on behind the part
// already taken. In "<!--x--y-->" the comment ends with an error at the double hyphen and "y-->"
// becomes text; in "&x &;" the space ends the first reference and is then text itself.
TEST(XmlDocTokenizer, TokenKindsAndErrors) {
  struct Case {
    const char16_t* text;
    // Closing marks count only where they really close. The ">" inside a quoted attribute value
    // belongs to the tag, "]" and ">" inside the quotes or comments of a DOCTYPE do not end it,
    // and of the three brackets in "]]]>" the first is still CDATA content.
    std::vector<Tok> tokens;
  } cases[] = {
      {u"ab<x a='>/'>c</x >",
       {{XML_PCDATA_TOKEN, u"ab", OK, u""},
        {XML_START_TAG_TOKEN, u"x a='>/'", OK, u""},
        {XML_PCDATA_TOKEN, u"c", OK, u""},
        {XML_END_TAG_TOKEN, u"x", OK, u""},
        kEnd}},
      {u"<e/>", {{XML_EMPTY_ELEMENT_TAG_TOKEN, u"e", OK, u""}, kEnd}},
      {u"&#65;&#x4a;&#;&#X41;",
       {{XML_CHAR_REF_DEC_TOKEN, u"65", OK, u""},
        {XML_CHAR_REF_HEX_TOKEN, u"4a", OK, u""},
        {XML_CHAR_REF_DEC_TOKEN, u"", OK, u""},
        {XML_CHAR_REF_DEC_TOKEN, u"", ET_UNCLOSED_CHAR_REF, u";"},
        {XML_PCDATA_TOKEN, u"X41;", OK, u""},
        kEnd}},
      {u"&amp;&x &;",
       {{XML_ENTITY_REF_TOKEN, u"amp", OK, u""},
        {XML_ENTITY_REF_TOKEN, u"x", ET_UNCLOSED_ENTITY_REF, u";"},
        {XML_PCDATA_TOKEN, u" ", OK, u""},
        {XML_ENTITY_REF_TOKEN, u"", ET_MISSING_ENTITY_NAME, u""},
        {XML_PCDATA_TOKEN, u";", OK, u""},
        kEnd}},
      {u"<!--a-b--><!--x--y-->",
       {{XML_COMMENT_TOKEN, u"a-b", OK, u""},
        {XML_COMMENT_TOKEN, u"x", ET_DOUBLE_HYPHEN_IN_COMMENT, u">"},
        {XML_PCDATA_TOKEN, u"y-->", OK, u""},
        kEnd}},
      {u"<!--x", {{XML_COMMENT_TOKEN, u"x", ET_UNCLOSED_COMMENT, u"-->"}, kEnd}},
      {u"<![CDATA[a]]b]]]>", {{XML_CDATA_TOKEN, u"a]]b]", OK, u""}, kEnd}},
      {u"<![CDATA[a", {{XML_CDATA_TOKEN, u"a", ET_UNCLOSED_CDATA_SECTION, u"]]>"}, kEnd}},
      {u"<![CDAT x", {{XML_CDATA_TOKEN, u"", ET_CDATA_START_EXPECTED, u"<![CDATA["}, {XML_PCDATA_TOKEN, u"x", OK, u""}, kEnd}},
      {u"<!x", {{XML_COMMENT_TOKEN, u"", ET_COMMENT_START_EXPECTED, u"<!--"}, {XML_PCDATA_TOKEN, u"x", OK, u""}, kEnd}},
      {u"<?pi  data ?>", {{XML_PI_TOKEN, u"pi  data ", OK, u""}, kEnd}},
      {u"<?pi", {{XML_PI_TOKEN, u"pi", ET_UNCLOSED_PROCESSING_INSTRUCTION, u"?"}, kEnd}},
      {u"<>", {{XML_START_TAG_TOKEN, u"", ET_MISSING_ELEMENT_NAME, u""}, kEnd}},
      {u"<", {{XML_START_TAG_TOKEN, u"", ET_MISSING_ELEMENT_NAME, u""}, kEnd}},
      {u"<a b='x", {{XML_START_TAG_TOKEN, u"a b='x", ET_UNCLOSED_ELEMENT, u"'>"}, kEnd}},
      {u"<a b=\"x", {{XML_START_TAG_TOKEN, u"a b=\"x", ET_UNCLOSED_ELEMENT, u"\">"}, kEnd}},
      {u"<a/ >", {{XML_EMPTY_ELEMENT_TAG_TOKEN, u"a", ET_UNCLOSED_ELEMENT, u">"}, {XML_PCDATA_TOKEN, u" >", OK, u""}, kEnd}},
      {u"</a", {{XML_END_TAG_TOKEN, u"a", ET_UNCLOSED_ELEMENT, u">"}, kEnd}},
      {u"a]]>b", {{XML_PCDATA_TOKEN, u"a]]>b", OK, u""}, kEnd}},
      {u"<!DOCTYPE a [<!ENTITY e \"]>\"><!-- > ] -->]>x",
       {{XML_DOCTYPE_TOKEN, u" a [<!ENTITY e \"]>\"><!-- > ] -->]", OK, u""}, {XML_PCDATA_TOKEN, u"x", OK, u""}, kEnd}},
      {u"<!DOCTYPE a [", {{XML_DOCTYPE_TOKEN, u" a [", ET_UNCLOSED_DOCTYPE, u"]>"}, kEnd}},
      {u"<!DOCTYP", {{XML_DOCTYPE_TOKEN, u"", ET_DOCTYPE_START_EXPECTED, u"<!DOCTYPE"}, kEnd}},
      {u"", {kEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    EXPECT_EQ(DocTokens(c.text), c.tokens);
  }
}

TEST(XmlDocTokenizer, PositionsAndEnd) {
  TXmlSimpleInputSource src(String(u"ab\n<c/>"), String(), u"urn:x", 4096);
  TXmlDocTokenizer t(&src);
  t.Next();
  // The first token is "ab" with its line feed, so it covers characters 1 to 3, the end included.
  // Characters count from 1 but bytes from 0.
  EXPECT_EQ(t.StartCharNumber(), 1);
  EXPECT_EQ(t.EndCharNumber(), 3);
  EXPECT_EQ(t.StartByteNumber(), 0);
  EXPECT_EQ(t.Uri(), u"urn:x");
  t.Next();
  EXPECT_EQ(t.StartLineNumber(), 2);
  EXPECT_EQ(t.StartColumnNumber(), 2);  // the value starts after "<"
  t.Next();
  EXPECT_EQ(t.TokenType(), XML_END_OF_SOURCE_TOKEN);
  // Calling Next at the end is allowed and gives the end token again.
  t.Next();
  EXPECT_EQ(t.TokenType(), XML_END_OF_SOURCE_TOKEN);
}

TEST(XmlDocTokenizer, InvalidCharacter) {
  // The byte C3 opens a two-byte UTF-8 sequence, but "(" cannot continue one, so decoding fails
  // right after "ab".
  std::istringstream in("ab\xC3(");
  TXmlSimpleInputSource src(&in, String(), String(), 4096, String());
  TXmlDocTokenizer t(&src);
  t.Next();
  EXPECT_EQ(t.TokenType(), XML_PCDATA_TOKEN);
  // The fault is reported on the text token itself, not thrown. The end follows at once, so the
  // "(" never becomes a token.
  EXPECT_EQ(t.ErrorType(), ET_INVALID_CHARACTER);
  t.Next();
  EXPECT_EQ(t.TokenType(), XML_END_OF_SOURCE_TOKEN);
}

// Every token with its kinds, text and both ends as the locator reports them, read
// from bytes with a buffer of the given size; an error other than a token's ends the
// reading.
std::vector<std::string> DocTokenPlaces(const std::string& bytes, const String& encoding, Integer bufSize) {
  // Reading from a byte stream brings decoding and buffering into play, which DocTokens, starting
  // from a String, does not test in this way.
  std::istringstream in(bytes);
  TXmlSimpleInputSource src(&in, String(), String(), bufSize, encoding);
  TXmlDocTokenizer t(&src);
  std::vector<std::string> out;
  for (int guard = 0; guard < 200; ++guard) {
    t.Next();
    // Each token becomes one line of text, so that a plain string comparison covers all its parts
    // and a failure shows them together.
    std::string s = std::to_string(t.TokenType()) + " \"" + StringToUtf8(t.TokenValue()) + "\" " +
                    StringToUtf8(XmlErrorTypeName(t.ErrorType())) + " \"" + StringToUtf8(t.Clue()) + "\"";
    // The expected lines in PlacesOfTokensAndFaults spell out these ten numbers in this order, so
    // a change here has to be made there too.
    for (Int64 v : {t.StartByteNumber(), t.StartCharNumber(), t.StartColumnNumber(), t.StartLineNumber(),
                    t.StartTabsInLine(), t.EndByteNumber(), t.EndCharNumber(), t.EndColumnNumber(),
                    t.EndLineNumber(), t.EndTabsInLine()})
      s += " " + std::to_string(v);
    out.push_back(s);
    if (t.TokenType() == XML_END_OF_SOURCE_TOKEN) break;
  }
  return out;
}

// Tokens, errors and places are the same whatever the buffer's size: a buffer of no
// size reads one byte at a time and so never takes the buffer's quick ways. The
// documents put markup, references and faults right after tags, at line ends, next to
// tabs and characters of several bytes, and (with the small buffers) at every buffer
// end.
TEST(XmlDocTokenizer, PlacesAlikeWhateverTheBuffer) {
  // When adding rows, note that a hex escape takes in every hex digit after it: a digit or a
  // letter from a to f straight after "\xA9" needs a split literal. The last two literals have no
  // comma between them and form one document.
  std::vector<std::string> docs = {
      "<a>x</a><b/><c d='1'>\t</c>",
      "<a>\n<b\tx=\"y\"/>\r\n</a >\r<c/>\n\n",
      "<r>&amp;&lt;x&#65;&#x4A;y&#;&#x;z&\xC3\xA9;&a\xC3\xA9;&\t;&#12a;&amp</r>",
      "<r>&ab\xC3\xA9x1;&a\r\n;&#x1F600;&#128512;&#9\xC3\xA9;&abcdefghij;\n&x;\t&#x41\n&#xfF;&a-b.c:d_e</r>",
      "&a&bc&def&#1&#x2&#34&#x56;\t&ghij\n&#xABCDEF\r&#0123456789",
      "<\xC5\xBE>\xC3\xA1\xF0\x9F\x98\x80</\xC5\xBE><\xF0\x9F\x98\x80/>\xE2\x82\xAC",
      "<a/><a/ ><a/\n></a\t\n><a\n>",
      "<>x<\n</>y</\xC3\xA9",
      "<!--c--><!---><![CDATA[x]]]><?p d?><!x<!DOCTYPE d [<!ENTITY e 'v'>]>",
      "<a>\t\t<b>&amp;</b>\t</a>&",
      "<a>ok</a>\xC3(<b/>",
      "<a>ok\xC3",
      "<\xC3(/>",
      "</\xC3(>",
      "<a/\xC3(>",
      "</a\xC3(",
      "&\xC3(;",
      "&#\xC3(;",
      "&a\xC3(;",
      "<a>&#x41\xC3(",
      "<a>&amp;\xC3(",
      "<\r\n",
      "\r\n<a\r\nb='\r'/>\r&amp;\r</a\r>\r",
      "</a></b>\n</c>\t</d>\xC3\xA9</e>\r\n</f >x</>y</g\x01>z</h/>\n</i>",
      "<a>x</a>",
      "<a>x</a>\n",
      "<row a=\"1\" b='x/>y' c=\"p'q>\">t</row>\n<row a=\"1\" b='2'/>\r\n<row  x='1' y=\"2\"  >\xC3\xA9</row>"
      "<row x='1'\ty='2'>\t<row x='\xC3\xA9' y='2'/><row x='1' / ><row x='never closed  >",
  };
  for (const std::string& doc : docs) {
    // The faulty rows have C3 either before "(" or as the last byte, and only these two forms are
    // recognised here. A row with another kind of bad sequence would be taken as sound and
    // converted to UTF-16. No row may be empty, because back() needs a character.
    const bool sound = doc.find("\xC3(") == std::string::npos && doc.back() != '\xC3';
    // Each UTF-16 unit is written low byte first, so U+20AC becomes AC 20. A character of four
    // UTF-8 bytes arrives as two units and gives four bytes here as well.
    std::string wide;
    if (sound)
      for (char16_t u : Utf8ToString(doc)) wide += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    // Size 0 gives the reference that the other sizes are measured against. This shows only that
    // all sizes agree; the next test pins the places themselves.
    const auto utf8 = DocTokenPlaces(doc, u"UTF-8", 0);
    // UTF-16 needs a reference of its own, since byte numbers differ between the encodings.
    const auto utf16 = sound ? DocTokenPlaces(wide, u"UTF-16LE", 0) : std::vector<std::string>();
    // The small sizes put buffer ends inside characters: 3 bytes cut the second UTF-16 unit in
    // half, and a four-byte UTF-8 character never fits. 4096 holds each of these documents whole.
    for (Integer buf : {1, 2, 3, 5, 7, 4096}) {
      SCOPED_TRACE(doc + " / buffer " + std::to_string(buf));
      EXPECT_EQ(DocTokenPlaces(doc, u"UTF-8", buf), utf8);
      if (sound) {
        EXPECT_EQ(DocTokenPlaces(wide, u"UTF-16LE", buf), utf16);
      }
    }
  }
}

// Where tokens start and end, and the kind a token keeps when the character that would
// start it cannot be decoded: each line is kind, text, error, clue, then the start's
// byte, character, column, line and tabs and the same for the end.
TEST(XmlDocTokenizer, PlacesOfTokensAndFaults) {
  // An end byte lies just past the token, while an end character is its last one: "ab" runs from
  // byte 0 to 2 but from character 1 to 2. A tab counts itself, so the token "\te" starts with one
  // tab, and a line feed is placed at column 0 of the line it opens.
  struct Case {
    std::string doc;
    // The token that reports the undecodable character keeps the type of the token before it: 12
    // after "<a>", and 5 after "<a/>" although a new "<" has been read. In a reference the fault
    // first only cuts the reference short, so "&a" comes out as unclosed, and a second, empty
    // token then reports the character. An empty name ends one character before it starts, as in 6
    // and 5 for "&".
    std::vector<std::string> tokens;
  } cases[] = {
      {"ab<c d='1'/>\te</c >&amp;&#65;<x>",
       {"9 \"ab\" ET_NONE \"\" 0 1 1 1 0 2 2 2 1 0",
        "5 \"c d='1'\" ET_NONE \"\" 3 4 4 1 0 10 10 10 1 0",
        "9 \"\te\" ET_NONE \"\" 12 13 13 1 1 14 14 14 1 1",
        "7 \"c\" ET_NONE \"\" 16 17 17 1 1 17 17 17 1 1",
        "8 \"amp\" ET_NONE \"\" 20 21 21 1 1 23 23 23 1 1",
        "1 \"65\" ET_NONE \"\" 26 27 27 1 1 28 28 28 1 1",
        "12 \"x\" ET_NONE \"\" 30 31 31 1 1 31 31 31 1 1",
        "6 \"\" ET_NONE \"\" 32 33 33 1 1 32 33 33 1 1"}},
      {"<a>\n<b>",
       {"12 \"a\" ET_NONE \"\" 1 2 2 1 0 2 2 2 1 0",
        "9 \"\n\" ET_NONE \"\" 3 4 0 2 0 4 4 0 2 0",
        "12 \"b\" ET_NONE \"\" 5 6 2 2 0 6 6 2 2 0",
        "6 \"\" ET_NONE \"\" 7 8 4 2 0 7 8 4 2 0"}},
      // A character that cannot be decoded where text or a tag's name would start.
      {"<a>\xC3(",
       {"12 \"a\" ET_NONE \"\" 1 2 2 1 0 2 2 2 1 0",
        "12 \"\" ET_INVALID_CHARACTER \"\" 3 4 3 1 0 3 4 3 1 0",
        "6 \"\" ET_NONE \"\" 3 4 3 1 0 3 4 3 1 0"}},
      {"<a/><\xC3(",
       {"5 \"a\" ET_NONE \"\" 1 2 2 1 0 2 2 2 1 0",
        "5 \"\" ET_INVALID_CHARACTER \"\" 4 5 5 1 0 5 6 5 1 0",
        "6 \"\" ET_NONE \"\" 5 6 5 1 0 5 6 5 1 0"}},
      // ... and inside references, where it is only looked at first.
      {"</a>&\xC3(",
       {"7 \"a\" ET_NONE \"\" 2 3 3 1 0 3 3 3 1 0",
        "8 \"\" ET_MISSING_ENTITY_NAME \"\" 5 6 5 1 0 5 5 5 1 0",
        "8 \"\" ET_INVALID_CHARACTER \"\" 5 6 5 1 0 5 6 5 1 0",
        "6 \"\" ET_NONE \"\" 5 6 5 1 0 5 6 5 1 0"}},
      {"&a\xC3(",
       {"8 \"a\" ET_UNCLOSED_ENTITY_REF \";\" 1 2 2 1 0 2 2 2 1 0",
        "8 \"\" ET_INVALID_CHARACTER \"\" 2 3 2 1 0 2 3 2 1 0",
        "6 \"\" ET_NONE \"\" 2 3 2 1 0 2 3 2 1 0"}},
      {"&#1\xC3(",
       {"1 \"1\" ET_UNCLOSED_CHAR_REF \";\" 2 3 3 1 0 3 3 3 1 0",
        "1 \"\" ET_INVALID_CHARACTER \"\" 3 4 3 1 0 3 4 3 1 0",
        "6 \"\" ET_NONE \"\" 3 4 3 1 0 3 4 3 1 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    // The two extremes, one byte at a time and the whole document in the buffer, must both give
    // the places written above.
    for (Integer buf : {0, 4096}) {
      EXPECT_EQ(DocTokenPlaces(c.doc, u"UTF-8", buf), c.tokens);
    }
  }
}

TEST(XmlDoctypeDeclTokenizer, Parts) {
  struct Case {
    // The text is what lies between "<!DOCTYPE" and the closing ">", in the form the document
    // tokenizer returns as the value of its DOCTYPE token.
    const char16_t* text;
    // Identifiers lose their quotes, and a "]" inside quotes or a comment does not end the
    // internal subset. After PUBLIC a system identifier is required, so a row with only "p" fails
    // at the white space before it. An error keeps the type of the part being read: "PUBLIK" is
    // reported with the name type.
    std::vector<Tok> tokens;
  } cases[] = {
      {u" r PUBLIC \"p\" 's' [<!ENTITY x ']'>]",
       {{DOCTYPE_NAME_TOKEN, u"r", OK, u""},
        {DOCTYPE_PUBID_TOKEN, u"p", OK, u""},
        {DOCTYPE_SYSID_TOKEN, u"s", OK, u""},
        {DOCTYPE_INTSUBSET_TOKEN, u"<!ENTITY x ']'>", OK, u""},
        {DOCTYPE_END_OF_SOURCE_TOKEN, u"", OK, u""}}},
      {u" r SYSTEM \"s\"", {{DOCTYPE_NAME_TOKEN, u"r", OK, u""}, {DOCTYPE_SYSID_TOKEN, u"s", OK, u""}, {DOCTYPE_END_OF_SOURCE_TOKEN, u"", OK, u""}}},
      {u" r PUBLIC \"p\"", {{DOCTYPE_NAME_TOKEN, u"r", OK, u""}, {DOCTYPE_PUBID_TOKEN, u"p", OK, u""}, {DOCTYPE_SYSID_TOKEN, u"", ET_MISSING_WHITE_SPACE, u" "}}},
      {u" r PUBLIK", {{DOCTYPE_NAME_TOKEN, u"r", OK, u""}, {DOCTYPE_NAME_TOKEN, u"", ET_PUBLIC_KEYWORD_EXPECTED, u"PUBLIC"}}},
      {u" r [<!-- ] -- -->]", {{DOCTYPE_NAME_TOKEN, u"r", OK, u""}, {DOCTYPE_INTSUBSET_TOKEN, u"<!-- ] --", ET_UNCLOSED_COMMENT, u"-->"}}},
      {u" r [<!ENTITY", {{DOCTYPE_NAME_TOKEN, u"r", OK, u""}, {DOCTYPE_INTSUBSET_TOKEN, u"<!ENTITY", ET_RIGHT_SQUARE_BRACKET_EXPECTED, u"]"}}},
      {u" r SYSTEM 's' x", {{DOCTYPE_NAME_TOKEN, u"r", OK, u""}, {DOCTYPE_SYSID_TOKEN, u"s", OK, u""}, {DOCTYPE_SYSID_TOKEN, u"", ET_LEFT_SQUARE_BRACKET_EXPECTED, u"["}}},
      {u" r [] x", {{DOCTYPE_NAME_TOKEN, u"r", OK, u""}, {DOCTYPE_INTSUBSET_TOKEN, u"", OK, u""}, {DOCTYPE_INTSUBSET_TOKEN, u"", ET_UNCLOSED_DOCTYPE, u""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    TXmlDoctypeDeclTokenizer t(c.text, String(), 0, 0, 0, 0, 1);
    std::vector<Tok> got;
    // The loop is bounded by the expected list, because the faulty rows stop at their error and
    // have no end token.
    for (size_t i = 0; i < c.tokens.size(); ++i) {
      t.Next();
      got.push_back({t.TokenType(), t.TokenValue(), t.ErrorType(), t.Clue()});
      // The break comes after the push, so the token with the error is compared too. An error that
      // comes too early shows up as a shorter list.
      if (t.ErrorType() != ET_NONE) break;
    }
    EXPECT_EQ(got, c.tokens);
  }
}

std::vector<Tok> DetailTokens(const String& text) {
  TXmlSimpleInputSource src(text, String(), String(), 4096);
  TXmlDtdDetailTokenizer t(&src, false);
  std::vector<Tok> out;
  for (int guard = 0; guard < 100; ++guard) {
    t.Next();
    // Here the end token is left out, unlike in DocTokens, so the expected lists stop at the last
    // real token.
    if (t.TokenType() == DTD_DETAIL_END_OF_SOURCE_TOKEN) break;
    out.push_back({t.TokenType(), t.TokenValue(), t.ErrorType(), t.Clue()});
  }
  return out;
}

TEST(XmlDtdDetailTokenizer, Tokens) {
  // White space is a token of its own in this tokenizer and is not skipped, so expected lists need
  // it between the parts of a declaration.
  const Tok ws{DTD_DETAIL_WHITESPACE_TOKEN, u" ", OK, u""};
  struct Case {
    // Quoted strings keep their quotes, and ")*" is a single operator. A "%" standing alone and a
    // whole reference such as "%a;" are both keyword tokens, which the caller has to tell apart by
    // value.
    const char16_t* text;
    // How far a keyword matches decides the error. "<!ELEMENx" can only be ELEMENT and gets that
    // type and clue, while "<!EX" stops where ELEMENT and ENTITY are both still possible and is
    // plain invalid markup. In both rows the character that did not match is read again as a
    // string.
    std::vector<Tok> tokens;
  } cases[] = {
      {u"<!ELEMENT a (b|c)*>",
       {{DTD_DETAIL_ELEMENT_DECL_START_TOKEN, u"", OK, u""}, ws, {DTD_DETAIL_UNQUOTED_STRING_TOKEN, u"a", OK, u""}, ws,
        {DTD_DETAIL_OPERATOR_TOKEN, u"(", OK, u""}, {DTD_DETAIL_UNQUOTED_STRING_TOKEN, u"b", OK, u""},
        {DTD_DETAIL_OPERATOR_TOKEN, u"|", OK, u""}, {DTD_DETAIL_UNQUOTED_STRING_TOKEN, u"c", OK, u""},
        {DTD_DETAIL_OPERATOR_TOKEN, u")*", OK, u""}, {DTD_DETAIL_DECL_END_TOKEN, u"", OK, u""}}},
      {u"% %a;b", {{DTD_DETAIL_KEYWORD_TOKEN, u"%", OK, u""}, ws, {DTD_DETAIL_KEYWORD_TOKEN, u"%a;", OK, u""}, {DTD_DETAIL_UNQUOTED_STRING_TOKEN, u"b", OK, u""}}},
      {u"'x\"y'", {{DTD_DETAIL_QUOTED_STRING_TOKEN, u"'x\"y'", OK, u""}}},
      {u"\"x", {{DTD_DETAIL_QUOTED_STRING_TOKEN, u"\"x", ET_QUOTATION_MARK_EXPECTED, u"\""}}},
      {u"<!ELEMENx", {{DTD_DETAIL_ELEMENT_DECL_START_TOKEN, u"", ET_ELEMENT_DECL_START_EXPECTED, u"<!ELEMENT"}, {DTD_DETAIL_UNQUOTED_STRING_TOKEN, u"x", OK, u""}}},
      {u"<!EX", {{DTD_DETAIL_INVALID_MARKUP_TOKEN, u"", ET_INVALID_MARKUP_DECL, u""}, {DTD_DETAIL_UNQUOTED_STRING_TOKEN, u"X", OK, u""}}},
      {u"<!ATTLIST<!ENTITY<!NOTATION<![",
       {{DTD_DETAIL_ATTLIST_DECL_START_TOKEN, u"", OK, u""}, {DTD_DETAIL_ENTITY_DECL_START_TOKEN, u"", OK, u""},
        {DTD_DETAIL_NOTATION_DECL_START_TOKEN, u"", OK, u""}, {DTD_DETAIL_COND_SECT_START_TOKEN, u"", OK, u""}}},
      {u"<!--c-->", {{DTD_DETAIL_COMMENT_TOKEN, u"c", OK, u""}}},
      {u"<?t d?>", {{DTD_DETAIL_PI_TARGET_TOKEN, u"t", OK, u""}, ws, {DTD_DETAIL_PI_CONTENT_TOKEN, u"d", OK, u""}}},
      {u"[]]>]x", {{DTD_DETAIL_COND_SECT_OPENER_TOKEN, u"", OK, u""}, {DTD_DETAIL_COND_SECT_END_TOKEN, u"", OK, u""}, {DTD_DETAIL_COND_SECT_END_TOKEN, u"", ET_INVALID_CHARACTER, u"]]>"}, {DTD_DETAIL_UNQUOTED_STRING_TOKEN, u"x", OK, u""}}},
      {u"<x", {{DTD_DETAIL_INVALID_MARKUP_TOKEN, u"", ET_INVALID_MARKUP_DECL, u"<!"}, {DTD_DETAIL_UNQUOTED_STRING_TOKEN, u"x", OK, u""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    EXPECT_EQ(DetailTokens(c.text), c.tokens);
  }
}

TEST(XmlDtdDetailTokenizer, IgnoredSectionSkipsNestedSections) {
  // The text begins inside the ignored section, so its own opening is not there. The first "]]>"
  // closes the nested "<![" and only the second ends the ignored section.
  TXmlSimpleInputSource src(String(u" a <![ b ]]> c ]]>d"), String(), String(), 4096);
  TXmlDtdDetailTokenizer t(&src, false);
  t.NextEndOfIgnoredCondSect();
  EXPECT_EQ(t.TokenType(), DTD_DETAIL_COND_SECT_END_TOKEN);
  // Reading goes on right behind the closing "]]>", so the next value is "d".
  t.Next();
  EXPECT_EQ(t.TokenValue(), u"d");
}

TEST(XmlElementCMTokenizer, Tokens) {
  // Spaces separate tokens here but produce none. ANY at the start is a keyword, while EMPTY
  // inside the brackets is only a name. The cut-off "#PCDAT" and the "$" give errors without
  // stopping the reading, and ")*" comes as two tokens, unlike in the DTD detail tokenizer.
  TXmlElementCMTokenizer t(u"ANY ( EMPTY | #PCDATA ,#PCDAT $)* ");
  std::vector<Tok> got;
  // The token is stored before the condition is tested, so the end token is the last entry of the
  // list. The size limit stops a tokenizer that never gets there.
  do {
    t.Next();
    got.push_back({t.TokenType(), t.TokenValue(), t.ErrorType(), t.Clue()});
  } while (t.TokenType() != DTD_ECM_END_OF_SOURCE_TOKEN && got.size() < 30);
  std::vector<Tok> want = {
      {DTD_ECM_ANY_KEYWORD_TOKEN, u"ANY", OK, u""},
      {DTD_ECM_OPENING_BRACKET_TOKEN, u"(", OK, u""},
      {DTD_ECM_NAME_TOKEN, u"EMPTY", OK, u""},
      {DTD_ECM_SEPARATOR_TOKEN, u"|", OK, u""},
      {DTD_ECM_PCDATA_KEYWORD_TOKEN, u"#PCDATA", OK, u""},
      {DTD_ECM_SEPARATOR_TOKEN, u",", OK, u""},
      {DTD_ECM_PCDATA_KEYWORD_TOKEN, u"#PCDAT", ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL, u"#PCDATA"},
      {DTD_ECM_INVALID_MARKUP_TOKEN, u"$", ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL, u""},
      {DTD_ECM_CLOSING_BRACKET_TOKEN, u")", OK, u""},
      {DTD_ECM_FREQUENCY_TOKEN, u"*", OK, u""},
      {DTD_ECM_END_OF_SOURCE_TOKEN, u"", OK, u""},
  };
  EXPECT_EQ(got, want);
}

}  // namespace

/*
 * Tests the well-formedness checks of the XML signal classes, the error reports of a handler and
 * the flow of signals from a reader through a chain of handlers. Most tests fill the fields of one
 * signal, run its check and compare the error kind and the flaw text with a table. The randomised
 * tests draw inputs from a seeded generator and compare the answer with the functions and the
 * small parser whose names begin with Ref, which restate the rules without calling the tested
 * code. One check reports one error, so the expected values also fix the order in which a signal's
 * rules are tried.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "tests/nx/nrtl/XmlParseSupport.h"
#include "nx/nrtl/dom/uRtlXmlHandlers.h"
#include "nx/nrtl/dom/uRtlXmlReaders.h"
#include "nx/nrtl/dom/uRtlXmlSignals.h"
#include "nx/nrtl/base/uRtlXmlTokenizers.h"
#include "platform/runtime/SysUtils.h"

namespace {

// What one check hands back through its three output arguments. The references build it with
// braces, as in {ET_INVALID_CHAR_REF, flaw, clue}, so the order of the members matters.
struct Result {
  TXmlErrorType e;
  String flaw, clue;
};

Result Check(const TXmlSignal& s) {
  Result r;
  s.CheckWellformedness(r.e, r.flaw, r.clue);
  return r;
}

// Makes a signal of type T, lets fill set the fields the case is about and checks it. Fields that
// fill leaves alone keep what the constructor gave them, so a case shows just what differs from a
// new signal.
template <class T, class F>
Result CheckOf(F&& fill) {
  T s;
  fill(s);
  return Check(s);
}

// Evaluates r once, into a local, because it is mostly a whole call with a lambda. The clue is not
// compared; a test that cares about it must read it itself. As a macro it makes a failure name the
// line of the case, and the do/while makes it one statement.
#define EXPECT_RESULT(r, kind, f) \
  do {                            \
    Result rr = (r);              \
    EXPECT_EQ(rr.e, kind);        \
    EXPECT_EQ(rr.flaw, f);        \
  } while (0)

TEST(XmlSignals, AttributeValueReferenceScan) {
  struct Case {
    // A plain pointer, so the text ends at the first zero unit; values holding U+0000 are tried in
    // the random tests, where they are built as String.
    const char16_t* value;
    TXmlErrorType kind;
    // What counts as the flaw depends on the error: the whole value for an unclosed reference ("x
    // &y"), the bare name for a bad entity name ("1a"), the reference with its & and ; for a bad
    // character reference ("&#0;"), and a single unit for a bad character.
    const char16_t* flaw;
  } cases[] = {
      {u"a &lt; b", ET_NONE, u""},
      {u"a < b", ET_LT_IN_ATTRIBUTE_VALUE, u"<"},
      {u"x &y", ET_UNCLOSED_ENTITY_REF, u"x &y"},
      {u"x &#65", ET_UNCLOSED_CHAR_REF, u"x &#65"},
      {u"&1a;", ET_INVALID_ENTITY_NAME, u"1a"},
      {u"&;", ET_INVALID_ENTITY_NAME, u""},
      {u"&#0;", ET_INVALID_CHAR_REF, u"&#0;"},
      {u"&#x41;&amp;", ET_NONE, u""},
      {u"a\u0001", ET_INVALID_ATTRIBUTE_VALUE, u"\u0001"},
      // A surrogate pair is one character; a surrogate without its other half is none.
      {u"a\U0001F600b", ET_NONE, u""},
      {u"a\xD800", ET_INVALID_ATTRIBUTE_VALUE, u"\xD800"},
      {u"\xD800"
       u"b",
       ET_INVALID_ATTRIBUTE_VALUE, u"\xD800"},
      {u"\xDC00"
       u"b",
       ET_INVALID_ATTRIBUTE_VALUE, u"\xDC00"},
      {u"&amp;\xDBFF", ET_INVALID_ATTRIBUTE_VALUE, u"\xDBFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.value));
    EXPECT_RESULT(CheckOf<TXmlAttributeSignal>([&](auto& s) {
                    s.Name = u"a";
                    s.Value = c.value;
                  }),
                  c.kind, c.flaw);
  }
  // The two values of xml:space are compared with regard to letter case, so "Preserve" is refused.
  EXPECT_RESULT(CheckOf<TXmlAttributeSignal>([](auto& s) {
                  s.Name = u"xml:space";
                  s.Value = u"Preserve";
                }),
                ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED, u"Preserve");
  // This value breaks two rules, the ban on "<" and the xml:space list. The expected kind shows
  // that the scan of the value comes before the xml:space rule.
  EXPECT_RESULT(CheckOf<TXmlAttributeSignal>([](auto& s) {
                  s.Name = u"xml:space";
                  s.Value = u"<";
                }),
                ET_LT_IN_ATTRIBUTE_VALUE, u"<");
  EXPECT_RESULT(CheckOf<TXmlAttributeSignal>([](auto& s) { s.Name = u"1a"; }), ET_INVALID_ATTRIBUTE_NAME, u"1a");
}

// Text and attribute values are checked in blocks of several characters at once: a
// piece anywhere in a longer text (either side of a block's end) is found all the same.
TEST(XmlSignals, TextAndValueChecksFindPiecesAnywhere) {
  struct Piece {
    String text;
    // The same piece can be sound in one place and wrong in the other: "]]>" is refused in text
    // but allowed in an attribute value, and "<" is the other way round.
    TXmlErrorType inText, inValue;
    // Just the attribute's flaw is listed. For text the flaw is the complete data, not the piece,
    // as the "a]]>b" case of the next test shows.
    String valueFlaw;
  } pieces[] = {
      {u"\u0001", ET_INVALID_CHARACTER, ET_INVALID_ATTRIBUTE_VALUE, u"\u0001"},
      {u"\uFFFE", ET_INVALID_CHARACTER, ET_INVALID_ATTRIBUTE_VALUE, u"\uFFFE"},
      {String(1, char16_t(0xD800)), ET_INVALID_CHARACTER, ET_INVALID_ATTRIBUTE_VALUE, String(1, char16_t(0xD800))},
      {String(1, char16_t(0xDC00)), ET_INVALID_CHARACTER, ET_INVALID_ATTRIBUTE_VALUE, String(1, char16_t(0xDC00))},
      {String(u"\xDC00\xD800"), ET_INVALID_CHARACTER, ET_INVALID_ATTRIBUTE_VALUE, String(1, char16_t(0xDC00))},
      {u"\U0001F600", ET_NONE, ET_NONE, u""},
      {u"]]>", ET_INVALID_CHARACTER, ET_NONE, u""},
      {u"]>]", ET_NONE, ET_NONE, u""},
      {u"<", ET_NONE, ET_LT_IN_ATTRIBUTE_VALUE, u"<"},
      {u"&amp;", ET_NONE, ET_NONE, u""},
      {u"\t\n\r\u00E9\u8000\uFFFD", ET_NONE, ET_NONE, u""},
  };
  // Texts shorter than a block, of whole blocks and with a part of one behind them
  // (the last block then reaching back over characters already passed).
  const String letters = u"abcdefghijklmnopqrstuvwxyz";
  for (const Piece& p : pieces) {
    // No length may exceed the 26 letters, since substr would then return a shorter text and the
    // positions up to length would no longer be valid. The inner loop includes at == length, which
    // puts the piece at the very end.
    for (size_t length : {0, 1, 5, 7, 8, 9, 13, 16, 17, 26})
    for (size_t at = 0; at <= length; ++at) {
      const String plain = letters.substr(0, length);
      // With length 9, at 7 and the piece "]]>" the result has 12 units and the piece covers
      // positions 7 to 9, so it lies across position 8. The emoji piece is two units and is split
      // in the same way.
      const String d = plain.substr(0, at) + p.text + plain.substr(at);
      SCOPED_TRACE(StringToUtf8(d));
      // CharRefGenerated is left as constructed, so this is the check for ordinary text.
      Result t = CheckOf<TXmlPCDATASignal>([&](auto& s) { s.Data = d; });
      EXPECT_EQ(t.e, p.inText);
      Result v = CheckOf<TXmlAttributeSignal>([&](auto& s) {
        s.Name = u"a";
        s.Value = d;
      });
      EXPECT_EQ(v.e, p.inValue);
      EXPECT_EQ(v.flaw, p.valueFlaw);
    }
  }
}

TEST(XmlSignals, CommentsTextAndInstructions) {
  auto comment = [](const String& d) { return CheckOf<TXmlCommentSignal>([&](auto& s) { s.Data = d; }); };
  Result r = comment(u"a--b");
  EXPECT_EQ(r.e, ET_DOUBLE_HYPHEN_IN_COMMENT);
  EXPECT_EQ(r.flaw, u"--");
  // The clue is compared directly because EXPECT_RESULT ignores it. For a double hyphen it is the
  // single "-".
  EXPECT_EQ(r.clue, u"-");
  // A hyphen at the end would run into the closing "-->" and give "--->", which XML forbids, so it
  // has an error kind of its own.
  EXPECT_RESULT(comment(u"a-"), ET_HYPHEN_AT_COMMENT_END, u"-");
  EXPECT_RESULT(comment(u""), ET_NONE, u"");
  const String loneSurrogate(1, char16_t(0xD800));
  EXPECT_RESULT(comment(loneSurrogate), ET_INVALID_CHARACTER, loneSurrogate);

  auto pi = [](const char16_t* t, const char16_t* d) {
    return CheckOf<TXmlProcessingInstructionSignal>([&](auto& s) {
      s.Target = t;
      s.Data = d;
    });
  };
  // The target "xml" is reserved in any mix of upper and lower case. The next case shows that a
  // longer name which merely begins with it is allowed.
  EXPECT_RESULT(pi(u"XmL", u""), ET_INVALID_PROCESSING_INSTRUCTION, u"XmL");
  EXPECT_RESULT(pi(u"xml-stylesheet", u"x"), ET_NONE, u"");
  // "?>" inside the data would end the instruction early. The flaw is the sequence itself, not the
  // whole data.
  EXPECT_RESULT(pi(u"p", u"a?>b"), ET_INVALID_PROCESSING_INSTRUCTION, u"?>");

  // The flag marks text that came from a character reference. The cases below show that U+0000
  // stays forbidden with the flag set and that a character of two units is accepted.
  auto text = [](const String& d, bool charRef) {
    return CheckOf<TXmlPCDATASignal>([&](auto& s) {
      s.Data = d;
      s.CharRefGenerated = charRef;
    });
  };
  EXPECT_RESULT(text(u"a]]>b", false), ET_INVALID_CHARACTER, u"a]]>b");
  EXPECT_RESULT(text(String(1, u'\0'), true), ET_INVALID_CHARACTER, String(1, u'\0'));
  EXPECT_RESULT(text(u"\U0001F600", true), ET_NONE, u"");
  // Unlike text, a CDATA section with a forbidden sequence is reported with an empty flaw.
  EXPECT_RESULT(CheckOf<TXmlCDATASignal>([](auto& s) { s.Data = u"]]>"; }), ET_INVALID_CDATA_SECTION, u"");
}

TEST(XmlSignals, NamesPrefixesAndDeclarations) {
  EXPECT_RESULT(CheckOf<TXmlStartElementSignal>([](auto& s) { s.TagName = u"-a"; }), ET_INVALID_ELEMENT_NAME, u"-a");
  // The prefix xmlns passes with its own namespace name and is refused with another one, so the
  // check has to look at both fields together.
  EXPECT_RESULT(CheckOf<TXmlStartPrefixMappingSignal>([](auto& s) {
                  s.Prefix = u"xmlns";
                  s.NamespaceUri = u"http://www.w3.org/2000/xmlns/";
                }),
                ET_NONE, u"");
  EXPECT_RESULT(CheckOf<TXmlStartPrefixMappingSignal>([](auto& s) {
                  s.Prefix = u"xmlns";
                  s.NamespaceUri = u"urn:x";
                }),
                ET_INVALID_PREFIX, u"xmlns");
  // Neither prefix nor name is set: this is the form that takes back a default namespace, and it
  // must pass.
  EXPECT_RESULT(CheckOf<TXmlStartPrefixMappingSignal>([](auto&) {}), ET_NONE, u"");
  EXPECT_RESULT(CheckOf<TXmlStartPrefixMappingSignal>([](auto& s) { s.Prefix = u"a:b"; }), ET_INVALID_PREFIX, u"a:b");
  // Both errors of the XML declaration, version and encoding, come with an empty flaw, so the kind
  // is all that tells them apart.
  EXPECT_RESULT(CheckOf<TXmlStartDocumentSignal>([](auto& s) { s.Version = u"2.0"; }), ET_INVALID_VERSION_NUMBER, u"");
  EXPECT_RESULT(CheckOf<TXmlStartDocumentSignal>([](auto& s) { s.EncodingName = u"8bit"; }), ET_INVALID_ENCODING_NAME,
                u"");
  // A system literal is written between quotation marks of one kind, so a text holding both kinds
  // could not be written at all.
  EXPECT_RESULT(CheckOf<TXmlDoctypeSignal>([](auto& s) {
                  s.DoctypeName = u"a";
                  s.SystemId = u"'\"";
                }),
                ET_INVALID_SYSTEM_LITERAL, u"'\"");
  // An entity has either a value of its own or an external identifier. Having both is reported
  // under the "missing value" kind, although the value is there.
  EXPECT_RESULT(CheckOf<TXmlEntityDeclarationSignal>([](auto& s) {
                  s.EntityName = u"e";
                  s.EntityValue = u"v";
                  s.SystemId = u"s";
                }),
                ET_MISSING_ENTITY_VALUE_IN_ENTITY_DECL, u"");
  EXPECT_RESULT(CheckOf<TXmlEntityDeclarationSignal>([](auto& s) {
                  s.EntityName = u"e";
                  s.EntityValue = u"a%b";
                }),
                ET_INVALID_ENTITY_VALUE_IN_ENTITY_DECL, u"a%b");
  // The enumeration of a notation type holds names, so "n1" passes and "1n" fails on its leading
  // digit. The same "1n" is accepted in the next case, where the items are name tokens and may
  // begin with a digit.
  EXPECT_RESULT(CheckOf<TXmlAttributeDefinitionSignal>([](auto& s) {
                  s.AttributeName = u"a";
                  s.ElementName = u"e";
                  s.AttributeType = AS_NOTATION_DATATYPE;
                  s.Enumeration = {u"n1", u"1n"};
                }),
                ET_INVALID_NOTATION_TOKEN_IN_ATTRIBUTE_DECL, u"1n");
  EXPECT_RESULT(CheckOf<TXmlAttributeDefinitionSignal>([](auto& s) {
                  s.AttributeName = u"a";
                  s.ElementName = u"e";
                  s.AttributeType = AS_NMTOKEN_DATATYPE;
                  s.Enumeration = {u"1n", u"a b"};
                }),
                ET_INVALID_ENUMERATION_TOKEN_IN_ATTRIBUTE_DECL, u"a b");
}

TEST(XmlSignals, ContentSpecifications) {
  // Short name for the kind that most refused specifications give. The two keyword kinds in the
  // table are for #PCDATA and EMPTY in a place where they are not allowed.
  const TXmlErrorType M = ET_MALFORMED_CONTENT_MODEL_IN_ELEMENT_DECL;
  // Mixed content with names needs the closing "*", while "( #PCDATA )" alone may go without it.
  // Inside one pair of brackets "," and "|" cannot be mixed; nested brackets may use a different
  // separator.
  struct Case {
    const char16_t* spec;
    TXmlErrorType kind;
  } cases[] = {
      {u"( #PCDATA )", ET_NONE},
      {u"( #PCDATA )*", ET_NONE},
      {u"( #PCDATA | a )", M},
      {u"( #PCDATA | a )+", M},
      {u"( #PCDATA | a )*", ET_NONE},
      {u"( #PCDATA || a )*", M},
      {u"( a | #PCDATA )", ET_KEYWORD_PCDATA_NOT_ALLOWED},
      {u"( ANY )", ET_NONE},  // inside brackets ANY is a name
      {u"ANY", ET_NONE},
      {u"EMPTY EMPTY", ET_KEYWORD_EMPTY_NOT_ALLOWED},
      {u"()", M},
      {u"( a , b | c )", M},
      {u"( a ) ( b )", M},
      {u"( ( a | b )*, c? )+", ET_NONE},
      {u"a", M},
      {u"( a $ )", ET_NONE},  // the dollar sign is skipped here; the model builder refuses it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.spec));
    Result r = CheckOf<TXmlElementTypeDeclarationSignal>([&](auto& s) {
      s.ElementName = u"e";
      s.Data = c.spec;
    });
    EXPECT_EQ(r.e, c.kind) << StringToUtf8(XmlErrorTypeName(r.e));
  }
}

TEST(XmlSignals, LocatorAndClone) {
  // Without a locator there is no place to copy: the numbers are -1 and the URI is empty.
  std::unique_ptr<TXmlCommentSignal> s(TXmlSignal::CreateFromLocator<TXmlCommentSignal>(nullptr, nullptr));
  EXPECT_EQ(s->StartLineNumber(), -1);
  EXPECT_EQ(s->EndByteNumber(), -1);
  EXPECT_EQ(s->Uri(), u"");
  // A comment can stand in the document and in the DTD, so its scope holds both flags. An
  // attribute definition, further down, has just ssDtd.
  EXPECT_EQ(s->Scope(), ssDoc | ssDtd);

  TXmlSimpleInputSource src(String(u"x"), String(), u"urn:u", 4096);
  TXmlDocTokenizer t(&src);
  // The signal takes its place from the tokenizer, so a token is read before the signal is made.
  t.Next();
  std::unique_ptr<TXmlAttributeDefinitionSignal> a(
      TXmlSignal::CreateFromLocator<TXmlAttributeDefinitionSignal>(nullptr, &t));
  EXPECT_EQ(a->StartCharNumber(), 1);
  EXPECT_EQ(a->Uri(), u"urn:u");
  EXPECT_EQ(a->RelatedNode(), nullptr);
  a->Enumeration = {u"a", u"b"};
  std::unique_ptr<TXmlSignal> clone(a->CloneSignal(nullptr));
  // The original is destroyed before the copy is looked at, so the copy must hold its own
  // enumeration and URI. The cast then shows that cloning through the base type keeps the real
  // type.
  a.reset();
  auto* c = dynamic_cast<TXmlAttributeDefinitionSignal*>(clone.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Enumeration, (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(c->Uri(), u"urn:u");
  EXPECT_EQ(c->Scope(), ssDtd);
}


// --- references written from the rules, for randomised comparison ---

bool RefIsNameStart(char16_t c) {
  // Covers the characters that the generators and tables here use, not the full XML ranges: ASCII
  // letters, colon, underscore and U+010D. A generator that gets another non-ASCII letter needs it
  // here too, or the reference will refuse names that are valid.
  return c == u':' || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\u010D';
}
bool RefIsNameChar(char16_t c) {
  return RefIsNameStart(c) || c == u'-' || c == u'.' || c == u'\u00B7' || (c >= u'0' && c <= u'9');
}
// Names over the small alphabet the generator uses; a surrogate pair is one name
// character in any place, a surrogate on its own none.
bool RefIsName(const String& s) {
  // The empty text is no name. "&;" and an empty notation or entity name depend on this.
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    // Both halves must be present; then the pair counts as one character and i skips the second
    // half. A lone half falls through to the tests below, which know no surrogates, and makes the
    // name fail.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (!(i == 0 ? RefIsNameStart(c) : RefIsNameChar(c))) return false;
  }
  return true;
}
// Judges one unit without its neighbours, so both halves of a surrogate pair pass, and so would a
// lone half. That is enough for RefScan, because the pieces of its test contain whole pairs and no
// lone halves. RefIsText is the function that pairs them up.
bool RefIsXmlUnit(char16_t c) { return c == 9 || c == 10 || c == 13 || (c >= 0x20 && c <= 0xFFFD); }
// A character reference "#..." (without & and ;) that converts: decimal or "#x" hex
// digits, a value that is an XML character.
bool RefCharRefConverts(const String& r) {
  if (r.size() < 2 || r[0] != u'#') return false;
  // Only a small x starts a hexadecimal reference. For "#X41" the loop starts at the X in decimal
  // mode and refuses it.
  const bool hex = r[1] == u'x';
  const size_t from = hex ? 2 : 1;
  // "#x" has a size of 2 and passes the first test, but has no digit behind the x.
  if (r.size() <= from) return false;
  unsigned long long v = 0;
  for (size_t i = from; i < r.size(); ++i) {
    const char16_t c = r[i];
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    v = v * (hex ? 16 : 10) + d;
    // Tested after each digit, so v cannot overflow however long the text is. 4294967361 is 2^32 +
    // 65 and would look like "A" in 32 bits; here it is refused at its seventh digit, when v is
    // 4294967 and the limit is 1114112.
    if (v >= 0x110000) return false;
  }
  // Leaves out the control characters, the surrogate range and U+FFFE and U+FFFF, so a reference
  // cannot bring in what may not be written directly.
  return v == 9 || v == 10 || v == 13 || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
         v >= 0x10000;
}
// Walks the value with one flag: outside a reference each unit is judged at once, inside one it is
// collected in r until the ";". So "<" or "&" inside a reference is not an error in itself: "&a<;"
// gives a bad entity name "a<", not ET_LT_IN_ATTRIBUTE_VALUE.
Result RefScan(const String& v) {
  bool in = false;
  String r;
  for (char16_t c : v) {
    if (!in) {
      if (c == u'&') in = true;
      else if (c == u'<') return {ET_LT_IN_ATTRIBUTE_VALUE, u"<", u""};
      else if (!RefIsXmlUnit(c)) return {ET_INVALID_ATTRIBUTE_VALUE, String(1, c), u""};
    } else if (c != u';') {
      r += c;
    } else {
      // A "#" in front decides between character and entity reference. For "&;" r is empty, goes
      // to the name test and is reported as a bad entity name.
      if (!r.empty() && r[0] == u'#') {
        if (!RefCharRefConverts(r)) return {ET_INVALID_CHAR_REF, u"&" + r + u";", u""};
      } else if (!RefIsName(r)) {
        return {ET_INVALID_ENTITY_NAME, r, u""};
      }
      r.clear();
      in = false;
    }
  }
  // The value ended inside a reference. The kind again follows the "#", and the flaw is the whole
  // value, because nothing shows where the reference should have stopped.
  if (in) return {!r.empty() && r[0] == u'#' ? ET_UNCLOSED_CHAR_REF : ET_UNCLOSED_ENTITY_REF, v, u""};
  return {ET_NONE, u"", u""};
}

TEST(XmlSignals, ReferenceScanAgainstRulesOverRandomValues) {
  // Besides the marks that open and close references, the list has numbers at the edges: 10FFFF is
  // the last code point, and 110000 in hexadecimal and 1114112 in decimal are both the first value
  // beyond it. U+0000 is built by count, since a literal would end there.
  const String pieces[] = {u"&", u";", u"#", u"x", u"a", u"0", u"1", u"6", u"5", u"F", u"-", u".", u":", u"\u010D",
                           u"<", u" ", u"\t", String(1, char16_t(1)), String(1, char16_t(0)), String(1, char16_t(0xFFFE)),
                           String(1, char16_t(0xFFFF)), u"\U0001F600", u"&#", u"&#x", u"amp", u"4294967361",
                           u"1114112", u"110000", u"10FFFF", u"D800", u"FFFE", u"9"};
  // The standard fixes the output of this engine for a given seed, and the code uses plain
  // remainders instead of distributions, whose results differ between libraries. A failing round
  // therefore comes back on each run.
  std::mt19937 rng(145);
  for (int round = 0; round < 6000; ++round) {
    String v;
    // From 0 to 9 pieces; the empty value is part of the test.
    const int n = static_cast<int>(rng() % 10);
    for (int i = 0; i < n; ++i) v += pieces[rng() % std::size(pieces)];
    TXmlAttributeSignal a;
    a.Name = u"a";
    a.Value = v;
    const Result got = Check(a);
    const Result want = RefScan(v);
    // The value may hold zero units and control characters, so a failure prints the numbers of its
    // units.
    std::string units;
    for (char16_t c : v) units += std::to_string(int(c)) + " ";
    ASSERT_EQ(got.e, want.e) << units;
    ASSERT_EQ(got.flaw, want.flaw) << units;
    TXmlAttributeDefinitionSignal d;  // the same scan for a declared default
    d.AttributeName = u"a";
    d.ElementName = u"e";
    d.DefaultValue = v;
    const Result def = Check(d);
    ASSERT_EQ(def.e, want.e) << units;
    ASSERT_EQ(def.flaw, want.flaw) << units;
  }
}

// XML 1.0's content specification grammar over a token list ("(", ")", "|", ",", "?",
// "*", "+", "#PCDATA", "ANY", "EMPTY" and names).
struct RefContentSpec {
  // A parser by recursive descent in which i is the next token to read. A method that succeeds
  // leaves i behind what it took; one that fails leaves it wherever it stopped, so a caller that
  // wants to try another rule must set it back. The list is held by reference and must outlive the
  // parser.
  const std::vector<String>& t;
  size_t i = 0;
  // False at the end of the list as well, so the rules can ask for a token without testing the
  // bounds first.
  bool At(const char16_t* s) const { return i < t.size() && t[i] == s; }
  bool IsNameTok() const { return i < t.size() && RefIsName(t[i]); }  // ANY and EMPTY are names inside a group
  void Freq() {
    // Takes one mark at most and none is fine. In "a?*" the "*" stays behind, and no rule accepts
    // it there.
    if (At(u"?") || At(u"*") || At(u"+")) ++i;
  }
  bool Cp() {
    // "#PCDATA" is not a name because of its "#", so it fails here both as a name and as a group.
    // That keeps it out of ordinary groups.
    if (IsNameTok()) {
      ++i;
      Freq();
      return true;
    }
    if (!Group()) return false;
    Freq();
    return true;
  }
  bool Group() {  // choice or seq, without its frequency
    if (!At(u"(")) return false;
    ++i;
    if (!Cp()) return false;
    // The first separator settles the kind of the group. In "( a , b | c )" sep is "," when the
    // "|" comes, the two differ and the group fails. A group with one member has no separator and
    // passes.
    const char16_t* sep = nullptr;
    while (At(u"|") || At(u",")) {
      const char16_t* s = At(u"|") ? u"|" : u",";
      if (sep && String(sep) != s) return false;
      sep = s;
      ++i;
      if (!Cp()) return false;
    }
    if (!At(u")")) return false;
    ++i;
    return true;
  }
  bool Mixed() {
    if (!At(u"(")) return false;
    ++i;
    if (!At(u"#PCDATA")) return false;
    ++i;
    // Counts the names behind #PCDATA: with none the "*" may be left out, with one or more it is
    // required.
    int names = 0;
    while (At(u"|")) {
      ++i;
      if (!IsNameTok()) return false;
      ++i;
      ++names;
    }
    if (!At(u")")) return false;
    ++i;
    if (At(u"*")) ++i;
    else if (names > 0) return false;
    // Tokens left over mean failure, so "( #PCDATA ) a" is refused here.
    return i == t.size();
  }
  bool Accepts() {
    // The keywords stand for a whole specification when alone. Any other single token fails below,
    // because Group needs an opening bracket.
    if (t.size() == 1 && (t[0] == u"ANY" || t[0] == u"EMPTY")) return true;
    if (Mixed()) return true;
    // Mixed may have moved past the bracket before it failed, so the second attempt starts again
    // from the first token.
    i = 0;
    if (!Group()) return false;
    Freq();
    return i == t.size();
  }
};

// Joins tokens as a declaration would hold them: white space may stand between tokens
// except before a frequency mark.
String JoinSpec(const std::vector<String>& t, std::mt19937& rng) {
  String r = rng() % 4 == 0 ? u" " : u"";
  for (size_t k = 0; k < t.size(); ++k) {
    if (k > 0) {
      // The reference sees tokens and not white space, so it could not tell "a ?" from "a?". A
      // space before a mark is therefore left out, or the two answers might differ for a reason
      // the reference does not know.
      const bool mark = t[k] == u"?" || t[k] == u"*" || t[k] == u"+";
      auto word = [](const String& x) { return RefIsName(x) || x == u"#PCDATA"; };
      // Two words in a row must be kept apart: "a" and "b.c" written together would be read as the
      // one name "ab.c", and the text would no longer match the token list.
      const bool wordAfterWord = word(t[k - 1]) && word(t[k]);
      if (wordAfterWord || (!mark && rng() % 3 == 0)) r += rng() % 2 ? u" " : u"\n\t";
    }
    r += t[k];
  }
  if (rng() % 4 == 0) r += u" ";
  return r;
}

// Appends one sound content particle to t, a name or a bracketed group, with or without a mark. Up
// to depth 3 a group is chosen one time in three; deeper than that it is always a name, which ends
// the recursion.
void RandomCp(std::vector<String>& t, std::mt19937& rng, int depth) {
  if (depth > 3 || rng() % 3 != 0) {
    t.push_back(rng() % 2 ? u"a" : u"b.c");
  } else {
    t.push_back(u"(");
    // Chosen once for the group, since a group with both separators would not be valid.
    const char16_t* sep = rng() % 2 ? u"|" : u",";
    const int n = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < n; ++k) {
      if (k) t.push_back(sep);
      RandomCp(t, rng, depth + 1);
    }
    t.push_back(u")");
  }
  // The empty string stands twice among five entries, so two in five particles get no mark; the
  // test of *m keeps an empty token out of the list.
  const char16_t* marks[] = {u"", u"", u"?", u"*", u"+"};
  if (const char16_t* m = marks[rng() % 5]; *m) t.push_back(m);
}

TEST(XmlSignals, ContentSpecificationAgainstGrammarOverRandomTokens) {
  const String soup[] = {u"(", u")", u"|", u",", u"?", u"*", u"+", u"#PCDATA", u"ANY", u"EMPTY", u"a", u"b.c"};
  std::mt19937 rng(1451);
  int accepted = 0;
  for (int round = 0; round < 5000; ++round) {
    std::vector<String> t;
    // Purely random tokens are rarely a valid specification, so half of the rounds start from a
    // sound shape and the default case takes the other half.
    switch (rng() % 4) {
      case 0: {  // children, often mutated
        t.push_back(u"(");
        RandomCp(t, rng, 1);
        t.push_back(u")");
        if (rng() % 2) t.push_back(rng() % 2 ? u"*" : u"?");
        break;
      }
      case 1: {  // mixed
        t = {u"(", u"#PCDATA"};
        // With 0 to 2 names and the "*" left out one time in three, this branch gives both valid
        // and invalid mixed content.
        const int n = static_cast<int>(rng() % 3);
        for (int k = 0; k < n; ++k) {
          t.push_back(u"|");
          t.push_back(k % 2 ? u"a" : u"b.c");
        }
        t.push_back(u")");
        if (rng() % 3) t.push_back(u"*");
        break;
      }
      default: {
        // At least one token, because the mutation below takes a remainder by t.size().
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < n; ++k) t.push_back(soup[rng() % std::size(soup)]);
      }
    }
    // Up to two replacements, and the loop ends at the first draw that is not a multiple of 3, so
    // most lists stay as they were made. The expected answer is worked out afterwards, from the
    // changed list.
    for (int m = static_cast<int>(rng() % 3); m > 0 && rng() % 3 == 0; --m) {  // mutate a token
      t[rng() % t.size()] = soup[rng() % std::size(soup)];
    }
    const bool want = RefContentSpec{t}.Accepts();
    accepted += want;
    TXmlElementTypeDeclarationSignal e;
    e.ElementName = u"e";
    e.Data = JoinSpec(t, rng);
    const Result got = Check(e);
    // Compares just whether the specification is accepted. The grammar says nothing about the kind
    // of error, so for a refused one the test asks no more than that the kind is fatal.
    ASSERT_EQ(got.e == ET_NONE, want) << StringToUtf8(e.Data) << " gave " << StringToUtf8(XmlErrorTypeName(got.e));
    if (!want) ASSERT_TRUE(IsXmlFatalKind(got.e)) << StringToUtf8(e.Data);
  }
  // Guards the test itself: if the generator made hardly any valid specifications, the comparison
  // would say little about accepting them.
  EXPECT_GT(accepted, 500);  // the run tried both sides
}


// The last stage of a chain: lists the kinds it receives and may raise at one of them.
class TKindRecorder : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  std::vector<TXmlSignalKind> kinds;
  std::vector<bool> withReader;
  // Counted from 1; the default is a count that the list of kinds does not reach, so nothing is
  // raised.
  size_t raiseAt = SIZE_MAX;
  void ProcessSignal(TXmlSignal* s) override {
    kinds.push_back(s->Kind());
    withReader.push_back(s->Reader() != nullptr);
    std::unique_ptr<TXmlSignal> copy(s->CloneSignal(nullptr));  // a copy keeps the place, not the reader
    EXPECT_EQ(copy->Kind(), s->Kind());
    EXPECT_EQ(copy->Reader(), nullptr);
    EXPECT_EQ(copy->StartCharNumber(), s->StartCharNumber());
    EXPECT_EQ(copy->EndByteNumber(), s->EndByteNumber());
    EXPECT_EQ(copy->Uri(), s->Uri());
    EXPECT_EQ(copy->Scope(), s->Scope());
    // Raised after the kind is stored and by equality, so it happens once. With raiseAt 3 and "<a
    // x='1'><b/></a>" the third signal is the attribute; the abort that follows is the fourth and
    // is recorded without raising again.
    if (kinds.size() == raiseAt) throw EAbort(u"stop here");
  }
};

// One source gives its start signal, the content in source order and exactly one
// completion or abort, also when the input is bad or a stage raises.
TEST(XmlSignals, FlowFromOneSourceStartsAndEndsOnce) {
  using K = TXmlSignalKind;
  struct Case {
    // Bytes, not characters: in one case 0xC3 is followed by "<", which is an unfinished UTF-8
    // sequence.
    const char* xml;
    RecordingImpl::Policy policy;
    size_t raiseAt;
    K last;
  } cases[] = {
      {"<a x='1' y='2'><!--c--><?p d?>t<![CDATA[c]]><b/></a>", RecordingImpl::Policy::BySeverity, SIZE_MAX,
       K::Completed},
      {"<a><b></a>", RecordingImpl::Policy::BySeverity, SIZE_MAX, K::Aborted},
      {"<a>\xC3</a>", RecordingImpl::Policy::BySeverity, SIZE_MAX, K::Aborted},
      {"<a x='1'><b/></a>", RecordingImpl::Policy::BySeverity, 3, K::Aborted},
      {"", RecordingImpl::Policy::BySeverity, SIZE_MAX, K::Aborted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    RecordingImpl r;
    r.policy = c.policy;
    // The three stages are made with this component as owner and are not deleted in the test.
    TComponent owner(nullptr);
    auto* reader = new TXmlStandardDocReader(&owner);
    auto* wellFormedness = new TXmlWFTestHandler(&owner);
    auto* rec = new TKindRecorder(&owner);
    reader->SetDOMImpl(r.impl.get());
    // The order of the chain: the reader sends to the well-formedness test, and that one passes
    // signals on to the recorder, which therefore sees what got through.
    reader->SetNextHandler(wellFormedness);
    wellFormedness->SetNextHandler(rec);
    rec->raiseAt = c.raiseAt;
    std::istringstream in(c.xml);
    // An exception may leave Parse in the cases that abort. It is dropped here because the test
    // judges by the recorded signals.
    try {
      TXmlInputSource src(&in, String(), u"file:///t.xml", 4096, String(), false);
      reader->Parse(&src);
    } catch (const std::exception&) {
    }
    // Stops the test before front() and back() are called on an empty list, and makes sure that
    // the first and the last signal are two different ones.
    ASSERT_GE(rec->kinds.size(), 2u) << Names(r);
    EXPECT_EQ(rec->kinds.front(), K::StartDocument);
    EXPECT_EQ(rec->kinds.back(), c.last) << Names(r);
    int ends = 0;
    // Together with the check of the last kind this shows that the single end signal is also the
    // final one.
    for (K k : rec->kinds) ends += k == K::Completed || k == K::Aborted;
    EXPECT_EQ(ends, 1);
    for (bool has : rec->withReader) EXPECT_TRUE(has);
    if (c.last == K::Completed && c.policy == RecordingImpl::Policy::BySeverity) {
      // Attributes arrive as signals of their own behind their start element, and the empty tag
      // <b/> gives a start and an end like a written pair.
      const std::vector<K> want{K::StartDocument, K::StartElement, K::Attribute,  K::Attribute,
                                K::Comment,       K::ProcessingInstruction,       K::PCDATA,
                                K::CDATA,         K::StartElement, K::EndElement, K::EndElement,
                                K::Completed};
      EXPECT_EQ(rec->kinds, want);
    }
  }
}


// The stricter sister of RefIsXmlUnit: a surrogate is accepted just as the first half of a pair,
// and a lone half of either sort makes the text fail.
bool RefIsText(const String& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (!(c == 9 || c == 10 || c == 13 || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD))) return false;
  }
  return true;
}
bool RefIsPubid(const String& s) {
  // The empty text passes, which is what a declaration without a public identifier needs. Tab and
  // the double quotation mark are not in the set.
  for (char16_t c : s)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
          String(u" \r\n-'()+,./:=?;!*#@$_%").find(c) != String::npos))
      return false;
  return true;
}
// XML characters (as the system literal of every other declaration and XML 1.0 hold
// it), not both kinds of quotation mark.
bool RefIsSystemLiteral(const String& s) {
  // One kind of quotation mark is harmless, since the literal can be enclosed in the other.
  return RefIsText(s) && (s.find(u'"') == String::npos || s.find(u'\'') == String::npos);
}
bool RefIsPITarget(const String& s) {
  if (!RefIsName(s)) return false;
  // Setting bit 0x20 folds ASCII capitals, so X (0x58) becomes x (0x78). The size test limits the
  // ban to exactly three letters.
  return !(s.size() == 3 && (s[0] | 0x20) == u'x' && (s[1] | 0x20) == u'm' && (s[2] | 0x20) == u'l');
}
bool RefIsEncName(const String& s) {
  // The first character must be a letter, which is why "8bit" is no encoding name; digits, dots,
  // underscores and hyphens may follow.
  if (s.empty() || !((s[0] | 0x20) >= u'a' && (s[0] | 0x20) <= u'z')) return false;
  for (char16_t c : s)
    if (!(((c | 0x20) >= u'a' && (c | 0x20) <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' ||
          c == u'-'))
      return false;
  return true;
}
bool RefIsVersionNum(const String& s) {
  // A size of at least 3 makes sure that a digit follows "1.", so "1." alone is refused.
  if (s.size() < 3 || s[0] != u'1' || s[1] != u'.') return false;
  for (size_t i = 2; i < s.size(); ++i)
    if (s[i] < u'0' || s[i] > u'9') return false;
  return true;
}

// The local checks of the plain text kinds against their rules, over random texts
// with the pieces that matter to each rule.
TEST(XmlSignals, TextChecksAgainstRulesOverRandomTexts) {
  const String pieces[] = {u"a", u"X", u"m", u"L", u"l", u"x", u"M", u"1", u".", u"-", u"_", u":", u" ", u"\t", u"\r",
                           u"\n", u"?", u">", u"]", u"]]>", u"?>", u"--", u"'", u"\"", u"#", u"%", u"&", u"<", u"{",
                           u"\u010D", u"\u00B7", u"\U0001F600", String(1, char16_t(0xD800)),
                           String(1, char16_t(0xDFFF)), String(1, char16_t(0xFFFE)), String(1, char16_t(0)),
                           String(1, char16_t(0x1F)), u"xml", u"1.0", u"UTF-8"};
  std::mt19937 rng(1452);
  auto text = [&] {
    String v;
    for (int n = static_cast<int>(rng() % 6); n > 0; --n) v += pieces[rng() % std::size(pieces)];
    return v;
  };
  // Returns whether all three parts agree, so that the caller can leave the test at the first
  // mismatch. The ASSERT macros cannot be used here, as they need a function that returns void.
  // The label in what is printed as unit numbers together with the text.
  auto same = [](const Result& got, TXmlErrorType e, const String& flaw, const String& clue, const String& what) {
    std::string units;
    for (char16_t c : what) units += std::to_string(int(c)) + " ";
    EXPECT_EQ(got.e, e) << units;
    EXPECT_EQ(got.flaw, flaw) << units;
    EXPECT_EQ(got.clue, clue) << units;
    return got.e == e && got.flaw == flaw && got.clue == clue;
  };
  for (int round = 0; round < 3000; ++round) {
    const String a = text(), b = text(), c = text();
    {
      TXmlCommentSignal s;
      s.Data = a;
      TXmlErrorType e = ET_NONE;
      String f, cl;
      // The order of the rules matters for texts that break several: "a--" is reported as a double
      // hyphen, not as a hyphen at the end, and bad characters come last.
      if (!a.empty()) {
        if (a.find(u"--") != String::npos) e = ET_DOUBLE_HYPHEN_IN_COMMENT, f = u"--", cl = u"-";
        else if (a.back() == u'-') e = ET_HYPHEN_AT_COMMENT_END, f = u"-";
        else if (!RefIsText(a)) e = ET_INVALID_CHARACTER, f = a;
      }
      if (!same(Check(s), e, f, cl, u"comment " + a)) return;
    }
    {
      TXmlProcessingInstructionSignal s;
      s.Target = a;
      s.Data = b;
      TXmlErrorType e = ET_NONE;
      String f;
      // The target comes before the data, and in the data "?>" comes before bad characters.
      if (!RefIsPITarget(a)) e = ET_INVALID_PROCESSING_INSTRUCTION, f = a;
      else if (b.find(u"?>") != String::npos) e = ET_INVALID_PROCESSING_INSTRUCTION, f = u"?>";
      else if (!RefIsText(b)) e = ET_INVALID_CHARACTER, f = b;
      if (!same(Check(s), e, f, u"", u"pi " + a + u"|" + b)) return;
    }
    {
      TXmlPCDATASignal s;
      s.Data = a;
      // Text and CDATA share one rule here and differ in the report: text gives its own kind with
      // the whole data as flaw, CDATA gives another kind with no flaw.
      const bool ok = RefIsText(a) && a.find(u"]]>") == String::npos;
      if (!same(Check(s), ok ? ET_NONE : ET_INVALID_CHARACTER, ok ? u"" : a, u"", u"pcdata " + a)) return;
      TXmlCDATASignal d;
      d.Data = a;
      if (!same(Check(d), ok ? ET_NONE : ET_INVALID_CDATA_SECTION, u"", u"", u"cdata " + a)) return;
    }
    {
      TXmlStartDocumentSignal s;
      s.EncodingName = a;
      s.Version = b;
      TXmlErrorType e = ET_NONE;
      // Either field may be empty, meaning not given. When both are wrong the encoding is
      // reported.
      if (!a.empty() && !RefIsEncName(a)) e = ET_INVALID_ENCODING_NAME;
      else if (!b.empty() && !RefIsVersionNum(b)) e = ET_INVALID_VERSION_NUMBER;
      if (!same(Check(s), e, u"", u"", u"start " + a + u"|" + b)) return;
    }
    {
      TXmlDoctypeSignal s;
      s.DoctypeName = a;
      s.PublicId = b;
      s.SystemId = c;
      s.Data = text();  // never looked at
      TXmlErrorType e = ET_NONE;
      String f;
      // The public identifier is tested before the system literal. The notation below has these
      // two the other way round, so the order cannot be shared between them.
      if (!RefIsName(a)) e = ET_INVALID_ROOT_ELEMENT_NAME_IN_DOCTYPE_DECL, f = a;
      else if (!RefIsPubid(b)) e = ET_INVALID_PUBID_LITERAL, f = b;
      else if (!RefIsSystemLiteral(c)) e = ET_INVALID_SYSTEM_LITERAL, f = c;
      if (!same(Check(s), e, f, u"", u"doctype " + a + u"|" + b + u"|" + c)) return;
    }
    {
      TXmlNotationDeclarationSignal s;
      s.NotationName = a;
      s.PublicId = b;
      s.SystemId = c;
      TXmlErrorType e = ET_NONE;
      String f;
      if (!RefIsName(a)) e = ET_INVALID_NOTATION_NAME_IN_NOTATION_DECL, f = a;
      else if (!RefIsSystemLiteral(c)) e = ET_INVALID_SYSTEM_LITERAL, f = c;
      else if (!RefIsPubid(b)) e = ET_INVALID_PUBID_LITERAL, f = b;
      if (!same(Check(s), e, f, u"", u"notation " + a + u"|" + b + u"|" + c)) return;
    }
  }
}


// Gives the test a concrete handler whose error report can be called directly, with no signals
// passing through.
class TIdleHandler : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  void ProcessSignal(TXmlSignal*) override {}
};

// A handler's report over every kind: without a reader only a fatal kind stops; with
// one the reader's policy decides (its implementation's answer, the severity without
// an implementation, and with reporting off no error built and only fatal kinds stop).
TEST(XmlSignals, HandlerReportsOverEveryKind) {
  TIdleHandler handler(nullptr);
  TDomImplementation impl;
  int calls = 0;
  bool answer = true;
  // Counts the reports and hands back the chosen answer; go set to true lets the processing carry
  // on.
  impl.OnError = [&](TObject*, TDomError*, bool& go) {
    ++calls;
    go = answer;
  };
  // The three situations to compare: no implementation, one that answers, and one whose reader has
  // reporting turned off.
  TXmlStandardDocReader bare(nullptr), withImpl(nullptr), quiet(nullptr);
  withImpl.SetDOMImpl(&impl);
  quiet.SetDOMImpl(&impl);
  quiet.SetErrorReportingEnabled(false);
  TXmlCommentSignal where;
  // Turns the exception into a yes or no and checks that its message is the same for each kind.
  // Another type of exception is not caught and fails the test.
  auto stops = [&](TXmlCustomReader* reader, TXmlErrorType kind) {
    try {
      handler.SendErrorNotification(reader, kind, &where, u"code", u"clue");
      return false;
    } catch (const EParserException& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), "Signal Processing Exception");
      return true;
    }
  };
  for (int k = 0; k < XML_ERROR_TYPE_COUNT; ++k) {
    const auto kind = static_cast<TXmlErrorType>(k);
    const bool fatal = XmlErrorSeverity(kind) == DOM_SEVERITY_FATAL_ERROR;
    EXPECT_EQ(stops(nullptr, kind), fatal) << k;
    EXPECT_EQ(stops(&bare, kind), fatal) << k;
    calls = 0;
    EXPECT_EQ(stops(&quiet, kind), fatal) << k;
    EXPECT_EQ(calls, 0) << k;
    // Alternates between kinds, independent of severity. With an implementation the answer alone
    // decides: kind 0 gets true and must go on, kind 1 gets false and must stop.
    answer = (k % 2) == 0;
    EXPECT_EQ(stops(&withImpl, kind), !answer) << k;
    // Exactly one report per call: the counter was set to 0 before the quiet reader, which added
    // nothing.
    EXPECT_EQ(calls, 1) << k;
  }
}


// EntityValue text: no "%", each "&" opens a character or entity reference that ends at
// the next ";", not both kinds of quotation mark.
bool RefIsEntityValueText(const String& v) {
  if (v.find(u'%') != String::npos) return false;
  if (v.find(u'"') != String::npos && v.find(u'\'') != String::npos) return false;
  // The next search starts right behind this "&" and not behind its ";". That is no loss, because
  // a reference that has a second "&" in it, such as "&a&b;", has already failed the name test.
  for (size_t i = v.find(u'&'); i != String::npos; i = v.find(u'&', i + 1)) {
    const size_t end = v.find(u';', i);
    if (end == String::npos) return false;
    const String r = v.substr(i + 1, end - i - 1);
    bool charRef = false;
    if (r.size() >= 2 && r[0] == u'#') {
      const bool hex = r[1] == u'x';
      const size_t from = hex ? 2 : 1;
      // There must be a digit after the prefix: "#" and "#x" alone are no character references,
      // and they fail as names too because of the "#".
      charRef = r.size() > from;
      for (size_t k = from; k < r.size(); ++k) {
        const char16_t c = r[k];
        const bool digit = c >= u'0' && c <= u'9';
        const bool hexDigit = digit || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        // Just the form is checked here, not the number. "&#1114112;" passes, although the same
        // reference in an attribute value is refused by RefScan. Characters outside references are
        // not looked at either.
        if (!(hex ? hexDigit : digit)) charRef = false;
      }
    }
    if (!charRef && !RefIsName(r)) return false;
  }
  return true;
}

TEST(XmlSignals, EntityDeclarationChecksAgainstRulesOverRandomFields) {
  const String names[] = {u"e", u"\u010Da", u"1e", u"", u"a b", u"xml"};
  const String values[] = {u"",      u"plain",  u"&#65;",     u"&#x4a;",  u"&#xZ;",  u"&e;",   u"&1;",
                           u"&",     u"&e",     u"50%",       u"'\"",     u"'",      u"&#;",   u"a&b;c&#10;",
                           u"&#x;",  u"&#X41;", u"&#1114112;", u"&\U0001F600;", String(1, char16_t(0))};
  // The empty string stands twice so that declarations without one or both identifiers come up
  // often.
  const String ids[] = {u"", u"", u"p.ent", u"-//P//EN", u"a'b\"", u"{x}", String(1, char16_t(1))};
  std::mt19937 rng(1453);
  for (int round = 0; round < 3000; ++round) {
    const String& name = names[rng() % std::size(names)];
    const String& value = values[rng() % std::size(values)];
    const String& pub = ids[rng() % std::size(ids)];
    const String& sys = ids[rng() % std::size(ids)];
    // The conditional yields a temporary String, which the const reference keeps alive until the
    // end of the round. In two rounds of three there is no notation.
    const String& notation = rng() % 3 == 0 ? names[rng() % std::size(names)] : String();
    std::string where = StringToUtf8(name + u"|" + value + u"|" + pub + u"|" + sys + u"|" + notation);
    {
      TXmlEntityDeclarationSignal s;
      s.EntityName = name;
      s.EntityValue = value;
      s.PublicId = pub;
      s.SystemId = sys;
      s.NotationName = notation;
      Result want{ET_NONE, u"", u""};
      // The chain gives the order of the rules, and the first that fails is the one reported. The
      // value "50%" with the system identifier "p.ent" is a bad entity value, not a clash of value
      // and identifier; a value without an error and with "{x}" is the clash.
      if (!RefIsName(name)) want = {ET_INVALID_ENTITY_NAME_IN_ENTITY_DECL, name, u""};
      else if (!value.empty() && !RefIsEntityValueText(value)) want = {ET_INVALID_ENTITY_VALUE_IN_ENTITY_DECL, value, u""};
      else if (!value.empty() && !(pub.empty() && sys.empty() && notation.empty()))
        want = {ET_MISSING_ENTITY_VALUE_IN_ENTITY_DECL, u"", u""};
      else if (!RefIsSystemLiteral(sys)) want = {ET_INVALID_SYSTEM_LITERAL, sys, u""};
      else if (!RefIsPubid(pub)) want = {ET_INVALID_PUBID_LITERAL, pub, u""};
      else if (!notation.empty() && !RefIsName(notation)) want = {ET_INVALID_NOTATION_NAME_IN_ENTITY_DECL, notation, u""};
      const Result got = Check(s);
      ASSERT_EQ(got.e, want.e) << where;
      ASSERT_EQ(got.flaw, want.flaw) << where;
    }
    {
      TXmlParameterEntityDeclarationSignal s;
      s.EntityName = name;
      s.EntityValue = value;
      s.PublicId = pub;
      s.SystemId = sys;
      Result want{ET_NONE, u"", u""};
      // The same order with kinds of its own. A parameter entity has no notation field, so the
      // notation drawn above plays no part here.
      if (!RefIsName(name)) want = {ET_INVALID_ENTITY_NAME_IN_PARAMETER_ENTITY_DECL, name, u""};
      else if (!value.empty() && !RefIsEntityValueText(value))
        want = {ET_INVALID_ENTITY_VALUE_IN_PARAMETER_ENTITY_DECL, value, u""};
      else if (!value.empty() && !(pub.empty() && sys.empty()))
        want = {ET_MISSING_ENTITY_VALUE_IN_PARAMETER_ENTITY_DECL, u"", u""};
      else if (!RefIsSystemLiteral(sys)) want = {ET_INVALID_SYSTEM_LITERAL, sys, u""};
      else if (!RefIsPubid(pub)) want = {ET_INVALID_PUBID_LITERAL, pub, u""};
      const Result got = Check(s);
      ASSERT_EQ(got.e, want.e) << "parameter " << where;
      ASSERT_EQ(got.flaw, want.flaw) << "parameter " << where;
    }
  }
}


// Names, prefixes and tokens at the edges: surrogate pairs, lone surrogates, empty.
TEST(XmlSignals, NamesAndTokensAtTheEdges) {
  const String lone(1, char16_t(0xD800));
  const String pair = u"\U0001F600";
  auto prefixEnd = [](const String& p) { return CheckOf<TXmlEndPrefixMappingSignal>([&](auto& s) { s.Prefix = p; }); };
  EXPECT_RESULT(prefixEnd(u""), ET_NONE, u"");
  EXPECT_RESULT(prefixEnd(pair), ET_NONE, u"");
  EXPECT_RESULT(prefixEnd(lone), ET_NONE, u"");  // an NCName is tested unit by unit
  // A prefix is a name without a colon, so the colon that is fine in an element name is refused
  // here.
  EXPECT_RESULT(prefixEnd(u"a:b"), ET_INVALID_PREFIX, u"a:b");
  EXPECT_RESULT(prefixEnd(u"1"), ET_INVALID_PREFIX, u"1");
  auto peRef = [](const String& n) {
    return CheckOf<TXmlExternalPEReferenceSignal>([&](auto& s) { s.ParameterEntityName = n; });
  };
  EXPECT_RESULT(peRef(u""), ET_INVALID_PARAMETER_ENTITY_NAME, u"");
  EXPECT_RESULT(peRef(pair), ET_NONE, u"");
  EXPECT_RESULT(peRef(lone), ET_INVALID_PARAMETER_ENTITY_NAME, lone);
  EXPECT_RESULT(CheckOf<TXmlEntityRefSignal>([](auto& s) { s.EntityName = u"a b"; }), ET_INVALID_ENTITY_NAME, u"a b");
  // The pair at the front is accepted as a name character, and the lone half behind it still makes
  // the whole tag name fail.
  EXPECT_RESULT(CheckOf<TXmlEndElementSignal>([&](auto& s) { s.TagName = pair + lone; }), ET_INVALID_ELEMENT_NAME,
                pair + lone);
  auto space = [](const String& v) {
    return CheckOf<TXmlAttributeSignal>([&](auto& s) {
      s.Name = u"xml:space";
      s.Value = v;
    });
  };
  EXPECT_RESULT(space(u"preserve"), ET_NONE, u"");
  EXPECT_RESULT(space(u"default"), ET_NONE, u"");
  EXPECT_RESULT(space(u"Preserve"), ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED, u"Preserve");
  // Empty is not the same as absent: an xml:space attribute with no text is refused as well.
  EXPECT_RESULT(space(u""), ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED, u"");
  EXPECT_RESULT(space(u"a<b"), ET_LT_IN_ATTRIBUTE_VALUE, u"<");  // the value is scanned first
  auto enumeration = [](TXmlDataType type, std::vector<String> items) {
    return CheckOf<TXmlAttributeDefinitionSignal>([&](auto& s) {
      s.AttributeName = u"a";
      s.ElementName = u"e";
      s.AttributeType = type;
      s.Enumeration = items;
      s.DefaultValue = u"xml:space";  // no xml:space rule for a declared default
    });
  };
  // Name tokens may begin with a digit or a hyphen, which names may not; "-x" is accepted here and
  // refused in the notation case below.
  EXPECT_RESULT(enumeration(AS_NMTOKEN_DATATYPE, {u"1", u"-x", pair}), ET_NONE, u"");
  EXPECT_RESULT(enumeration(AS_NMTOKEN_DATATYPE, {u"1", u""}), ET_INVALID_ENUMERATION_TOKEN_IN_ATTRIBUTE_DECL, u"");
  EXPECT_RESULT(enumeration(AS_NMTOKEN_DATATYPE, {u"a" + lone}), ET_INVALID_ENUMERATION_TOKEN_IN_ATTRIBUTE_DECL,
                u"a" + lone);
  // The items are checked as name tokens for the string type as well, so a space is refused there
  // too.
  EXPECT_RESULT(enumeration(AS_STRING_DATATYPE, {u"a b"}), ET_INVALID_ENUMERATION_TOKEN_IN_ATTRIBUTE_DECL, u"a b");
  EXPECT_RESULT(enumeration(AS_NOTATION_DATATYPE, {pair, u"-x"}), ET_INVALID_NOTATION_TOKEN_IN_ATTRIBUTE_DECL, u"-x");
}


// Very deep and very long content specifications are checked without recursion
// running out: the automaton keeps its own stack.
TEST(XmlSignals, ContentSpecificationAtExtremeSizes) {
  // Used inside the lambda below without a capture, which works because it is an integer constant
  // known at compile time.
  const int depth = 100000;
  struct Case {
    // Three shapes are stretched: the nesting, a single name and the number of choices. One
    // missing bracket or a #PCDATA below the outermost group must still be noticed at full depth.
    String data;
    bool sound;
  } cases[] = {
      {String(depth, u'(') + u"a" + String(depth, u')'), true},
      {String(depth, u'(') + u"a" + String(depth - 1, u')'), false},
      {String(depth, u'(') + u"#PCDATA" + String(depth, u')'), false},
      {u"(" + String(depth, u'a') + u")", true},
      {u"(a" + [] {
         String r;
         for (int i = 0; i < depth; ++i) r += u"|a";
         return r;
       }() + u")*",
       true},
  };
  for (const Case& c : cases) {
    TXmlElementTypeDeclarationSignal e;
    e.ElementName = u"e";
    e.Data = c.data;
    const Result r = Check(e);
    // Prints the size and not the data, which runs to as many as 200002 units.
    EXPECT_EQ(r.e == ET_NONE, c.sound) << c.data.size() << " " << StringToUtf8(XmlErrorTypeName(r.e));
  }
}

}  // namespace

namespace {

// A namespace name is a URI reference: an absolute URI or a relative reference, either
// with one fragment; a colon before the first slash, question mark or number sign ends a
// scheme, which begins with a letter.
TEST(XmlSignals, NamespaceNamesAreUriReferences) {
  const struct {
    // The pairs are picked to differ in one point: "1a:b" has a scheme that begins with a digit,
    // while in "./1a:b" the slash comes before the colon, so there is no scheme to judge. "%41"
    // has its two hexadecimal digits, "%4" and "%zz" do not.
    const char16_t* uri;
    bool ok;
  } uris[] = {
      {u"", true},         {u"http://x/a", true}, {u"urn:x", true},    {u"#frag", true},   {u"a/b?c#d", true},
      {u"%41", true},      {u"a b", false},       {u"a#b#c", false},   {u"%4", false},     {u"%zz", false},
      {u"{x}", false},     {u"1a:b", false},      {u":x", false},      {u"a<b", false},    {u"a\"b", false},
      {u"a\\b", false},    {u"mailto:a@b", true}, {u"../x;p", true},   {u"a|b", false},    {u"a^b", false},
      {u"./1a:b", true},   {u"x/y:z", true},      {u"?q:r", true},     {u"#f:g", true},    {u"a.b-c+d:e", true},
      {u"-a:b", false},    {u"\u00E9:x", false},
  };
  for (const auto& c : uris) {
    Result r = CheckOf<TXmlStartPrefixMappingSignal>([&](auto& s) {
      // A fixed sound prefix, so that an error can come from the namespace name alone.
      s.Prefix = u"p";
      s.NamespaceUri = c.uri;
    });
    EXPECT_EQ(r.e, c.ok ? ET_NONE : ET_INVALID_NAMESPACE_URI) << StringToUtf8(c.uri);
    // The flaw is the complete name, not the character that breaks the rule.
    EXPECT_EQ(r.flaw, c.ok ? String() : String(c.uri)) << StringToUtf8(c.uri);
  }
}

}  // namespace

/*
 * Sets the fields of single XML signals by hand, runs their well-formedness check and compares the
 * error type and the offending text with what is expected. CheckOf makes the signal, lets a lambda
 * fill it and passes it to Check, whose Result goes to EXPECT_RESULT or to separate comparisons.
 * No parser takes part, so a signal can hold data that a parse might never deliver. The last test
 * instead covers positions taken from a locator and the independence of a clone. The tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "nx/nrtl/uRtlXmlSignals.h"
#include "nx/nrtl/uRtlXmlTokenizers.h"
#include "platform/runtime/SysUtils.h"

namespace {

struct Result {
  TXmlErrorType e;
  String flaw, clue;
};

// The error type has no initial value here, so an ET_NONE seen by a test is one that
// CheckWellformedness stored itself.
Result Check(const TXmlSignal& s) {
  Result r;
  s.CheckWellformedness(r.e, r.flaw, r.clue);
  return r;
}

// T is named by the caller and F deduced. The signal dies on return, so the Result must hold its
// own strings and nothing that points into the signal.
template <class T, class F>
Result CheckOf(F&& fill) {
  T s;
  fill(s);
  return Check(s);
}

// Being a macro, it reports a failure at the line of the test using it. The first argument is
// evaluated once, into rr. Commas in that argument must stand inside parentheses, or the
// preprocessor splits it.
#define EXPECT_RESULT(r, kind, f) \
  do {                            \
    Result rr = (r);              \
    EXPECT_EQ(rr.e, kind);        \
    EXPECT_EQ(rr.flaw, f);        \
  } while (0)

TEST(XmlSignals, AttributeValueReferenceScan) {
  struct Case {
    const char16_t* value;
    TXmlErrorType kind;
    // How much is reported depends on the error: an unclosed reference gives the value from its
    // start (x &y), a bad entity name only the name without & and ; (1a), a bad character
    // reference the whole reference (&#0;).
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
    // The name is a valid one, so that the name error tested at the end cannot hide the result for
    // the value.
    EXPECT_RESULT(CheckOf<TXmlAttributeSignal>([&](auto& s) {
                    s.Name = u"a";
                    s.Value = c.value;
                  }),
                  c.kind, c.flaw);
  }
  // The value is compared with regard to case: the capital P alone makes it wrong.
  EXPECT_RESULT(CheckOf<TXmlAttributeSignal>([](auto& s) {
                  s.Name = u"xml:space";
                  s.Value = u"Preserve";
                }),
                ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED, u"Preserve");
  // The value breaks two rules at once; the general one about < is reported, not the one for
  // xml:space.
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
  // Text and values differ in two pieces: ]]> is refused only in text, < only in a value. For the
  // swapped surrogates DC00 D800 the flaw is just the first unit.
  struct Piece {
    String text;
    TXmlErrorType inText, inValue;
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
    // Gives 112 placements for each piece. With length 17 and at 7, for example, ]]> takes indexes
    // 7 to 9 and so straddles the multiple of eight.
    for (size_t length : {0, 1, 5, 7, 8, 9, 13, 16, 17, 26})
    for (size_t at = 0; at <= length; ++at) {
      // The alphabet has 26 letters, so 26 is the greatest length that can be asked for above.
      const String plain = letters.substr(0, length);
      const String d = plain.substr(0, at) + p.text + plain.substr(at);
      SCOPED_TRACE(StringToUtf8(d));
      Result t = CheckOf<TXmlPCDATASignal>([&](auto& s) { s.Data = d; });
      // The flaw is left out for text, where it can include the characters around the piece, as
      // a]]>b shows in the next test.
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
  EXPECT_EQ(r.clue, u"-");
  // A last hyphen would run into the closing --> and so put a double hyphen inside the comment.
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
  // The target xml is reserved in any mix of case, while a longer name that starts with it is
  // allowed.
  EXPECT_RESULT(pi(u"XmL", u""), ET_INVALID_PROCESSING_INSTRUCTION, u"XmL");
  EXPECT_RESULT(pi(u"xml-stylesheet", u"x"), ET_NONE, u"");
  // The data would end the instruction early; only the two closing characters are reported.
  EXPECT_RESULT(pi(u"p", u"a?>b"), ET_INVALID_PROCESSING_INSTRUCTION, u"?>");

  auto text = [](const String& d, bool charRef) {
    return CheckOf<TXmlPCDATASignal>([&](auto& s) {
      s.Data = d;
      s.CharRefGenerated = charRef;
    });
  };
  EXPECT_RESULT(text(u"a]]>b", false), ET_INVALID_CHARACTER, u"a]]>b");
  // Built by count, since a literal passed as a pointer would end at the zero and give an empty
  // text.
  EXPECT_RESULT(text(String(1, u'\0'), true), ET_INVALID_CHARACTER, String(1, u'\0'));
  EXPECT_RESULT(text(u"\U0001F600", true), ET_NONE, u"");
  EXPECT_RESULT(CheckOf<TXmlCDATASignal>([](auto& s) { s.Data = u"]]>"; }), ET_INVALID_CDATA_SECTION, u"");
}

TEST(XmlSignals, NamesPrefixesAndDeclarations) {
  EXPECT_RESULT(CheckOf<TXmlStartElementSignal>([](auto& s) { s.TagName = u"-a"; }), ET_INVALID_ELEMENT_NAME, u"-a");
  EXPECT_RESULT(CheckOf<TXmlStartPrefixMappingSignal>([](auto& s) {
                  s.Prefix = u"xmlns";
                  s.NamespaceUri = u"http://www.w3.org/2000/xmlns/";
                }),
                ET_NONE, u"");
  // The prefix xmlns passes only with its own namespace name, as in the case before.
  EXPECT_RESULT(CheckOf<TXmlStartPrefixMappingSignal>([](auto& s) {
                  s.Prefix = u"xmlns";
                  s.NamespaceUri = u"urn:x";
                }),
                ET_INVALID_PREFIX, u"xmlns");
  EXPECT_RESULT(CheckOf<TXmlStartPrefixMappingSignal>([](auto&) {}), ET_NONE, u"");
  EXPECT_RESULT(CheckOf<TXmlStartPrefixMappingSignal>([](auto& s) { s.Prefix = u"a:b"; }), ET_INVALID_PREFIX, u"a:b");
  EXPECT_RESULT(CheckOf<TXmlStartDocumentSignal>([](auto& s) { s.Version = u"2.0"; }), ET_INVALID_VERSION_NUMBER, u"");
  EXPECT_RESULT(CheckOf<TXmlStartDocumentSignal>([](auto& s) { s.EncodingName = u"8bit"; }), ET_INVALID_ENCODING_NAME,
                u"");
  // A system literal stands between single or double quotes, so one that holds both kinds cannot
  // be written.
  EXPECT_RESULT(CheckOf<TXmlDoctypeSignal>([](auto& s) {
                  s.DoctypeName = u"a";
                  s.SystemId = u"'\"";
                }),
                ET_INVALID_SYSTEM_LITERAL, u"'\"");
  // An entity has either a value or an external identifier; both together give the missing-value
  // error with an empty flaw.
  EXPECT_RESULT(CheckOf<TXmlEntityDeclarationSignal>([](auto& s) {
                  s.EntityName = u"e";
                  s.EntityValue = u"v";
                  s.SystemId = u"s";
                }),
                ET_MISSING_ENTITY_VALUE_IN_ENTITY_DECL, u"");
  // A bare % would start a parameter entity reference, which b does not complete.
  EXPECT_RESULT(CheckOf<TXmlEntityDeclarationSignal>([](auto& s) {
                  s.EntityName = u"e";
                  s.EntityValue = u"a%b";
                }),
                ET_INVALID_ENTITY_VALUE_IN_ENTITY_DECL, u"a%b");
  EXPECT_RESULT(CheckOf<TXmlAttributeDefinitionSignal>([](auto& s) {
                  s.AttributeName = u"a";
                  s.ElementName = u"e";
                  s.AttributeType = AS_NOTATION_DATATYPE;
                  // Notation tokens must be names, which cannot start with a digit: n1 passes and
                  // 1n is reported.
                  s.Enumeration = {u"n1", u"1n"};
                }),
                ET_INVALID_NOTATION_TOKEN_IN_ATTRIBUTE_DECL, u"1n");
  EXPECT_RESULT(CheckOf<TXmlAttributeDefinitionSignal>([](auto& s) {
                  s.AttributeName = u"a";
                  s.ElementName = u"e";
                  s.AttributeType = AS_NMTOKEN_DATATYPE;
                  // Here 1n passes, since a name token may start with a digit; the blank makes the
                  // second token wrong.
                  s.Enumeration = {u"1n", u"a b"};
                }),
                ET_INVALID_ENUMERATION_TOKEN_IN_ATTRIBUTE_DECL, u"a b");
}

TEST(XmlSignals, ContentSpecifications) {
  const TXmlErrorType M = ET_MALFORMED_CONTENT_MODEL_IN_ELEMENT_DECL;
  struct Case {
    // #PCDATA must come first, and once other names follow it the group needs a closing *. One
    // group cannot mix commas and bars, but a nested group may use the other separator.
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
  // With no locator the positions are -1 and the URI is empty.
  std::unique_ptr<TXmlCommentSignal> s(TXmlSignal::CreateFromLocator<TXmlCommentSignal>(nullptr, nullptr));
  EXPECT_EQ(s->StartLineNumber(), -1);
  EXPECT_EQ(s->EndByteNumber(), -1);
  EXPECT_EQ(s->Uri(), u"");
  EXPECT_EQ(s->Scope(), ssDoc | ssDtd);

  TXmlSimpleInputSource src(String(u"x"), String(), u"urn:u", 4096);
  TXmlDocTokenizer t(&src);
  // Reads the only character, x, which moves the tokenizer to the character number 1 expected
  // below.
  t.Next();
  std::unique_ptr<TXmlAttributeDefinitionSignal> a(
      TXmlSignal::CreateFromLocator<TXmlAttributeDefinitionSignal>(nullptr, &t));
  EXPECT_EQ(a->StartCharNumber(), 1);
  EXPECT_EQ(a->Uri(), u"urn:u");
  EXPECT_EQ(a->RelatedNode(), nullptr);
  a->Enumeration = {u"a", u"b"};
  std::unique_ptr<TXmlSignal> clone(a->CloneSignal(nullptr));
  // The original is destroyed before the clone is looked at, so the list and the URI must be the
  // clone's own.
  a.reset();
  // The cast gives null if cloning lost the derived type, and the assertion then ends the test
  // before c is used. The clone pointer keeps ownership.
  auto* c = dynamic_cast<TXmlAttributeDefinitionSignal*>(clone.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Enumeration, (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(c->Uri(), u"urn:u");
  EXPECT_EQ(c->Scope(), ssDtd);
}

}  // namespace

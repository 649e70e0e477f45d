#include "base/lib/Core/data/uRtlDomVendor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/lib/Core/data/iZUDXmlFunc.h"
#include "base/lib/Core/data/uZUDXml.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "tests/support/Texts.h"

namespace {
using nx_test::Utf8;
}  // namespace

TEST(Dv4DOMDocument, ParseErrorRecordAndRecovery) {
  Tdv4DOMDocument d;
  EXPECT_FALSE(d.loadFromBytes(Utf8("<r>\n<a>text</a>\n")));
  const TParseErrorInfo& e = d.ParseError();
  EXPECT_GT(e.errorCode, 0);
  EXPECT_EQ(e.reason, e.errorCodeStr);
  EXPECT_EQ(e.errorCodeStr.rfind(u"ET_", 0), 0u);
  EXPECT_GT(e.line, 0);
  EXPECT_EQ(d.DocumentElement(), nullptr);  // nothing half-built is kept
  EXPECT_TRUE(d.loadxml(u"<ok/>"));
  EXPECT_EQ(d.ParseError().errorCode, 0);
  EXPECT_EQ(d.ParseError().reason, u"");
  EXPECT_EQ(d.DocumentElement()->NodeName(), u"ok");
}

// Hostile bytes load or fail cleanly: elements nested very deep, a NUL inside the
// text, a lone surrogate written as a reference, a truncated multi-byte character.
TEST(Dv4DOMDocument, HostileBytesLoadOrFailCleanly) {
  std::string deep;
  for (int i = 0; i < 50000; ++i) deep += "<a>";
  for (int i = 0; i < 50000; ++i) deep += "</a>";
  struct Case {
    std::string bytes;
    bool loads;
  } cases[] = {
      {deep, true},
      {std::string("<r>a\0b</r>", 10), false},
      {"<r>&#xD800;</r>", false},
      {"<r>\xC5</r>", false},
      {"", false},
  };
  for (const Case& c : cases) {
    Tdv4DOMDocument d;
    EXPECT_EQ(d.loadFromBytes(Utf8(c.bytes)), c.loads) << c.bytes.substr(0, 12);
    EXPECT_EQ(d.ParseError().errorCode == 0, c.loads);
    EXPECT_EQ(d.DocumentElement() != nullptr, c.loads);
  }
}

TEST(Dv4DOMDocument, WhiteSpaceStrippingKeepsMixedText) {
  const std::string text = "<r>\n  <c> x </c>\n</r>";
  Tdv4DOMDocument d;
  d.SetPreserveWhitespace(false);
  ASSERT_TRUE(d.loadFromBytes(Utf8(text)));
  TDomElement* r = d.DocumentElement();
  ASSERT_EQ(r->ChildNodes()->Length(), 1);
  EXPECT_EQ(r->FirstChild()->TextContent(), u" x ");
  d.SetPreserveWhitespace(true);
  ASSERT_TRUE(d.loadFromBytes(Utf8(text)));
  EXPECT_EQ(d.DocumentElement()->ChildNodes()->Length(), 3);
}

// Loading without white space drops white-space text while the tree is built; the
// result must be what loading with it and then removing every text node of white space
// alone gives, also where text is split by references, comments, CDATA or PIs.
TEST(Dv4DOMDocument, WhiteSpaceDroppedWhileBuildingMatchesRemovingAfterwards) {
  const char* const docs[] = {
      "<r>\n  <c> x </c>\n</r>",
      "<r> &amp; </r>",
      "<r>  &#32;  </r>",
      "<r>\n <!--c-->\n <a/> \n</r>",
      "<r> <![CDATA[ ]]> <b> </b>\t</r>",
      "<r><?pi x?> <a>  y</a>  <a>y  </a> </r>",
      "<!DOCTYPE r [<!ENTITY e ' '>]><r> &e; <a/>&e;</r>",
      "<r>\n<a>\n<b>\n<c/>\n</b>\n</a>\n</r>",
  };
  for (const char* text : docs) {
    Tdv4DOMDocument stripped;
    stripped.SetPreserveWhitespace(false);
    ASSERT_TRUE(stripped.loadFromBytes(Utf8(text))) << text;
    Tdv4DOMDocument kept;
    kept.SetPreserveWhitespace(true);
    ASSERT_TRUE(kept.loadFromBytes(Utf8(text))) << text;
    std::vector<TDomNode*> doomed, todo{kept.DocumentElement()};
    while (!todo.empty()) {
      TDomNode* n = todo.back();
      todo.pop_back();
      for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling()) {
        const String v = c->NodeValue();
        if (c->NodeType() == ntText_Node && std::all_of(v.begin(), v.end(), IsXmlWhiteSpace))
          doomed.push_back(c);
        else
          todo.push_back(c);
      }
    }
    for (TDomNode* n : doomed) TObject::Free(n);
    EXPECT_EQ(StringToUtf8(stripped.xml()), StringToUtf8(kept.xml())) << text;
  }
}

TEST(Dv4DOMDocument, DeclarationValues) {
  Tdv4DOMDocument d;
  struct Case {
    const char16_t* written;
    const char16_t* read;
  } cases[] = {{u"yes", u"yes"}, {u"no", u"no"}, {u"", u""}, {u"YES", u""}, {u"maybe", u""}};
  for (const Case& c : cases) {
    d.setStandalone(c.written);
    EXPECT_EQ(d.standalone(), c.read) << StringToUtf8(c.written);
  }
  ASSERT_TRUE(d.loadxml(u"<?xml version='1.0' encoding='UTF-8' standalone='no'?><a/>"));
  EXPECT_EQ(d.standalone(), u"no");
  EXPECT_EQ(d.version(), u"1.0");
}

TEST(Dv4DOMDocument, NamespaceDeclarationsOnInsertion) {
  Tdv4DOMDocument d;
  ASSERT_TRUE(d.loadxml(u"<r><q xmlns='urn:a'/><s xmlns:p='urn:other'/></r>"));
  TDomElement* r = d.DocumentElement();
  auto* q = static_cast<TDomElement*>(r->FirstChild());
  auto* s = static_cast<TDomElement*>(q->NextSibling());
  // An unprefixed element in namespace A under a parent in no namespace declares A.
  TDomElement* e1 = TDomElement::CreateNS(d.NativeDocument(), u"urn:a", u"e");
  d.AppendChild(r, e1);
  EXPECT_EQ(e1->GetAttributeNSLiteralValue(u"http://www.w3.org/2000/xmlns/", u"xmlns"), u"urn:a");
  // Under a parent whose own namespace is A nothing is added.
  TDomElement* e2 = TDomElement::CreateNS(d.NativeDocument(), u"urn:a", u"e");
  d.AppendChild(q, e2);
  EXPECT_FALSE(e2->HasAttributes());
  // A prefix bound (to any URI) at the parent adds nothing; an unbound one is declared.
  TDomElement* e3 = TDomElement::CreateNS(d.NativeDocument(), u"urn:p", u"p:e");
  d.AppendChild(s, e3);
  EXPECT_FALSE(e3->HasAttributes());
  TDomElement* e4 = TDomElement::CreateNS(d.NativeDocument(), u"urn:p", u"p:e");
  d.AppendChild(r, e4);
  EXPECT_EQ(e4->GetAttributeNSLiteralValue(u"http://www.w3.org/2000/xmlns/", u"p"), u"urn:p");
  EXPECT_THROW(d.AppendChild(r, nullptr), EDomException);
}

TEST(Dv4DOMDocument, TextWriteReplacesAllChildren) {
  Tdv4DOMDocument d;
  ASSERT_TRUE(d.loadxml(u"<r>t<e/><!--c--></r>"));
  d.SetText(d.DocumentElement(), u"new");
  ASSERT_EQ(d.DocumentElement()->ChildNodes()->Length(), 1);
  EXPECT_EQ(d.DocumentElement()->FirstChild()->NodeType(), ntText_Node);
  EXPECT_EQ(d.DocumentElement()->FirstChild()->NodeValue(), u"new");
  EXPECT_EQ(d.xml().find(u"<?xml"), String::npos);
}

// The internal subset is read with the same checks as elsewhere, and its entity and
// attribute-default declarations are used.
TEST(Dv4DOMDocument, InternalSubsetIsReadAndUsed) {
  Tdv4DOMDocument d;
  EXPECT_FALSE(d.loadxml(u"<!DOCTYPE a [\n garbage ]><a/>"));
  EXPECT_EQ(d.ParseError().errorCodeStr, u"ET_INVALID_MARKUP_DECL");
  EXPECT_EQ(d.ParseError().line, 2);
  EXPECT_GT(d.ParseError().linePos, 0);

  ASSERT_TRUE(d.loadxml(u"<!DOCTYPE a [<!ENTITY s 'S &amp; co'><!ENTITY m '<b>in</b>'>"
                        u"<!ATTLIST a d CDATA 'dv' xmlns CDATA #FIXED 'urn:x'>]><a t='1&s;2'>x&s;y&m;</a>"))
      << StringToUtf8(d.ParseError().reason);
  TDomElement* a = d.DocumentElement();
  EXPECT_EQ(a->NamespaceURI(), u"urn:x");  // a default declaration takes part in namespaces
  ASSERT_EQ(a->FirstChild()->NodeType(), ntText_Node);
  EXPECT_EQ(a->FirstChild()->NodeValue(), u"xS & coy");
  ASSERT_EQ(a->LastChild()->NodeType(), ntElement_Node);
  EXPECT_EQ(a->LastChild()->NodeName(), u"b");
  EXPECT_EQ(a->LastChild()->NamespaceURI(), u"urn:x");
  EXPECT_EQ(a->GetAttributeNodeNS(u"", u"t")->Value(), u"1S & co2");
  TDomAttr* dv = a->GetAttributeNodeNS(u"", u"d");
  ASSERT_NE(dv, nullptr);
  EXPECT_EQ(dv->Value(), u"dv");
  EXPECT_FALSE(dv->Specified());
  // Written back, the text holds the entity's characters; defaults are not written.
  String text = d.xml();
  EXPECT_NE(text.find(u"xS &amp; coy<b>in</b>"), String::npos) << StringToUtf8(text);
  EXPECT_EQ(text.find(u"d=\"dv\""), String::npos) << StringToUtf8(text);
}

// Namespace faults, and the entity rules that hold on this road too; a warning stops
// the load as well.
TEST(Dv4DOMDocument, WellFormednessFaultsWithKindAndPosition) {
  struct Case {
    const char16_t* text;
    const char16_t* kind;  // empty: well-formed
  } cases[] = {
      {u"<r>\n <a p:x='1'/></r>", u"ET_NAMESPACE_URI_NOT_FOUND"},
      {u"<r>\n <p:a/></r>", u"ET_NAMESPACE_URI_NOT_FOUND"},
      {u"<r>\n <a xmlns:xml='urn:x'/></r>", u"ET_INVALID_PREFIX"},
      {u"<r>\n <a xmlns:xmlns='urn:x'/></r>", u"ET_INVALID_PREFIX"},
      {u"<r>\n <a xmlns:p='http://www.w3.org/XML/1998/namespace'/></r>", u"ET_INVALID_NAMESPACE_URI"},
      {u"<r>\n <a xmlns='http://www.w3.org/2000/xmlns/'/></r>", u"ET_INVALID_NAMESPACE_URI"},
      {u"<r>\n <a xmlns:p=''/></r>", u"ET_INVALID_NAMESPACE_URI"},
      {u"<r xmlns:p='u' xmlns:q='u'>\n <a p:x='1' q:x='2'/></r>", u"ET_DOUBLE_ATTRIBUTE_NAME"},
      {u"<r>\n <a:b:c/></r>", u"ET_INVALID_QUALIFIED_NAME"},
      {u"<r>\n <?p:i x?></r>", u"ET_INVALID_PROCESSING_INSTRUCTION"},
      // (found in the model read from the subset: reported at the document type declaration)
      {u"<?xml version='1.0'?>\n<!DOCTYPE r [<!ENTITY e:f 'x'>]><r/>", u"ET_INVALID_ENTITY_NAME_IN_ENTITY_DECL"},
      {u"<?xml version='1.0'?>\n<!DOCTYPE r [<!NOTATION n:o SYSTEM 'x'>]><r/>",
       u"ET_INVALID_NOTATION_NAME_IN_NOTATION_DECL"},
      {u"<a>\n&u;</a>", u"ET_UNDEFINED_ENTITY_WFC"},
      {u"<!DOCTYPE a [<!ENTITY e '</a><a>'>]><a>\n&e;</a>", u"ET_NO_PROPER_MARKUP_REFERENCED"},
      {u"<!DOCTYPE a [<!ENTITY e '&#60;'>]><a>\n<b t='&e;'/></a>", u"ET_LT_IN_ATTRIBUTE_VALUE"},
      {u"<!DOCTYPE a [<!ENTITY e 'x'>\n<!ENTITY e 'y'>]><a/>", u"ET_DOUBLE_ENTITY_DECL"},
      // (default values: only entities declared before them, none external)
      {u"<?xml version='1.0'?>\n<!DOCTYPE doc [<!ATTLIST doc a CDATA \"&e;\"> <!ENTITY e \"v\">]><doc/>",
       u"ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC"},
      {u"<?xml version='1.0'?>\n<!DOCTYPE doc [<!ENTITY e SYSTEM 'e.xml'><!ATTLIST doc a CDATA '&e;'>]><doc a='1'/>",
       u"ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY"},
      {u"<!DOCTYPE doc [<!ENTITY e 'v'><!ATTLIST doc a CDATA '&e;'>]><doc/>", u""},
      {u"<r>\n <xml:foo/></r>", u""},
      {u"<r xmlns:xml='http://www.w3.org/XML/1998/namespace' xml:lang='sk'>\n <a/></r>", u""},
      {u"<r xmlns:p='u' xmlns:q='v'>\n <a p:x='1' q:x='2'/></r>", u""},
      {u"<r xmlns:p='u'>\n <a xmlns:p='v' p:x='1'><b p:y='2'/></a><c p:z='3'/></r>", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.text));
    Tdv4DOMDocument d;
    bool wellFormed = String(c.kind).empty();
    EXPECT_EQ(d.loadxml(c.text), wellFormed) << StringToUtf8(d.ParseError().reason);
    if (wellFormed) continue;
    // Reported like every other parse error: its kind and where it stands.
    EXPECT_EQ(d.ParseError().errorCodeStr, c.kind);
    EXPECT_EQ(d.ParseError().reason, c.kind);
    EXPECT_EQ(d.ParseError().line, 2);
    EXPECT_GT(d.ParseError().linePos, 0);
  }
  Tdv4DOMDocument d;
  ASSERT_TRUE(d.loadxml(u"<xml:foo/>"));
  EXPECT_EQ(d.DocumentElement()->NamespaceURI(), u"http://www.w3.org/XML/1998/namespace");
  ASSERT_TRUE(d.loadxml(u"<r xmlns:p='u'><a xmlns:p='v' p:x='1'/><c p:z='3'/></r>"));
  auto* a = static_cast<TDomElement*>(d.DocumentElement()->FirstChild());
  EXPECT_NE(a->GetAttributeNodeNS(u"v", u"x"), nullptr);
  EXPECT_NE(static_cast<TDomElement*>(a->NextSibling())->GetAttributeNodeNS(u"u", u"z"), nullptr);
}

// A declared encoding the reader refuses ends a load like any other fault of the input:
// false, its kind at the start of the input, and the refusal's text as the reason.
TEST(Dv4DOMDocument, RefusedEncodingsAreLoadFailures) {
  std::string unknown = "\xFF\xFE", mismatch = "\xFF\xFE";
  for (char c : std::string("<?xml version=\"1.0\" encoding=\"unicode\"?><a/>")) unknown += std::string{c, '\0'};
  for (char c : std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>")) mismatch += std::string{c, '\0'};
  struct Case {
    std::string bytes;
    const char16_t* kind;
    const char16_t* reason;
  } cases[] = {
      {unknown, u"ET_ENCODING_NOT_SUPPORTED", u"Encoding not supported error."},
      {"<?xml version=\"1.0\" encoding=\"x-none\"?><a/>", u"ET_ENCODING_NOT_SUPPORTED",
       u"Encoding not supported error."},
      {mismatch, u"ET_BYTE_ORDER_MARK_ENCODING_MISMATCH", u"Declared encoding does not match byte order mark."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.kind));
    Tdv4DOMDocument d;
    EXPECT_FALSE(d.loadFromBytes(TBytes(c.bytes.begin(), c.bytes.end())));
    EXPECT_EQ(d.ParseError().errorCodeStr, c.kind);
    EXPECT_EQ(d.ParseError().reason, c.reason);
    EXPECT_EQ(d.ParseError().line, 1);
    EXPECT_EQ(d.DocumentElement(), nullptr);
  }
}

TEST(NRLXmlDocument, FactoryLoadsAndHelpers) {
  TIntfPtr<INRLXMLDocument> x = ZUDXmlFunc::NewXmlDocument(u"1.0");
  EXPECT_EQ(x->Version(), u"1.0");
  EXPECT_EQ(x->DocumentElement(), nullptr);
  x->SetPreserveWhiteSpace(false);
  x->LoadFromXML(u"<!DOCTYPE a SYSTEM 'file:///d/a.dtd'>\n<a>\n <b/>\n</a>");
  EXPECT_EQ(x->DocTypeSystemId(), u"file:///d/a.dtd");
  EXPECT_EQ(x->DocumentElement()->ChildNodes()->Length(), 1);
  x->SetPreserveWhiteSpace(true);
  x->LoadFromXML(u"<a>\n <b/>\n</a>");
  EXPECT_EQ(x->DocTypeSystemId(), u"");
  EXPECT_EQ(x->DocumentElement()->ChildNodes()->Length(), 3);
  String t = x->GetTrimmedXML();
  EXPECT_EQ(t.back(), u'>');
  // Replacing the root with a node of the same document.
  TDomNode* b = x->DocumentElement()->ChildNodes()->Item(1);
  TDomElement* oldRoot = x->DocumentElement();
  x->ReplaceDocumentElement(b);
  EXPECT_EQ(x->DocumentElement()->NodeName(), u"b");
  EXPECT_NE(x->DocumentElement(), oldRoot);
  EXPECT_THROW(x->LoadFromXML(u"<a><b></a>"), EDOMParseError);
  EXPECT_EQ(ZUDCustomXmlFunc::ExtractPrefix(u"p:x"), u"p");
  EXPECT_EQ(ZUDCustomXmlFunc::ExtractLocalName(u"p:x"), u"x");
  EXPECT_FALSE(ZUDCustomXmlFunc::IsPrefixed(u"x"));
}

// A failed load names the error, its line and at most 40 characters of the text where
// it stands, on three lines.
TEST(NRLXmlDocument, ParseErrorMessageHasThreeLines) {
  const String longLine = u"<b>" + String(100, u'x') + u"</c>";
  for (const String& text : {u"<a>\n" + longLine + u"\n</a>", String(u"<a><b></a>"), String(u"<a>\U0001F600</b>")}) {
    TIntfPtr<INRLXMLDocument> x = ZUDXmlFunc::NewXmlDocument(u"1.0");
    try {
      x->LoadFromXML(text);
      ADD_FAILURE() << "loaded";
    } catch (const EDOMParseError& e) {
      const String m = e.Message();
      const size_t first = m.find(u"\r\n"), second = m.find(u"\r\n", first + 2);
      ASSERT_NE(second, String::npos) << StringToUtf8(m);
      EXPECT_EQ(m.find(u"\r\n", second + 2), String::npos) << StringToUtf8(m);
      EXPECT_EQ(m.rfind(u"ET_", 0), 0u) << StringToUtf8(m);
      const String line = m.substr(first + 2, second - first - 2);
      EXPECT_EQ(line.rfind(u"Line: ", 0), 0u) << StringToUtf8(m);
      EXPECT_GT(line.size(), 6u);
      EXPECT_TRUE(std::all_of(line.begin() + 6, line.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }));
      EXPECT_LE(m.size() - second - 2, 40u) << StringToUtf8(m);
    }
  }
  TIntfPtr<INRLXMLDocument> x = ZUDXmlFunc::NewXmlDocument(u"1.0");
  x->LoadFromXML(u" \r\n<a/>\r\n\t");
  const String t = x->GetTrimmedXML();
  EXPECT_EQ(t.front(), u'<');
  EXPECT_EQ(t.back(), u'>');
}

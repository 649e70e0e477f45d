/*
 * Tests the DOM document in two layers: Tdv4DOMDocument directly, then the INRLXMLDocument
 * interface obtained from the factory. The lower layer reports a failed parse through its return
 * value and an error record, while the interface raises an exception. Both take the white space
 * setting before a load, so the tests set it and then load the text again. The rest covers what
 * insertion, text writing and root replacement do to the tree.
 */
#include "base/lib/Core/uRtlDomVendor.h"

#include <gtest/gtest.h>

#include "base/lib/Core/iZUDXmlFunc.h"
#include "base/lib/Core/uZUDXml.h"
#include "tests/support/Texts.h"

namespace {
using nx_test::Utf8;
}  // namespace

TEST(Dv4DOMDocument, ParseErrorRecordAndRecovery) {
  Tdv4DOMDocument d;
  // The root is never closed, so parsing fails only once the input runs out.
  EXPECT_FALSE(d.loadFromBytes(Utf8("<r>\n<a>text</a>\n")));
  const TParseErrorInfo& e = d.ParseError();
  EXPECT_GT(e.errorCode, 0);
  EXPECT_EQ(e.reason, e.errorCodeStr);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(e.errorCodeStr.rfind(u"ET_", 0), 0u);
  EXPECT_GT(e.line, 0);
  EXPECT_EQ(d.DocumentElement(), nullptr);  // nothing half-built is kept
  // A failed load must leave the document usable: the next one succeeds and clears the error
  // record.
  EXPECT_TRUE(d.loadxml(u"<ok/>"));
  EXPECT_EQ(d.ParseError().errorCode, 0);
  EXPECT_EQ(d.ParseError().reason, u"");
  EXPECT_EQ(d.DocumentElement()->NodeName(), u"ok");
}

TEST(Dv4DOMDocument, WhiteSpaceStrippingKeepsMixedText) {
  const std::string text = "<r>\n  <c> x </c>\n</r>";
  Tdv4DOMDocument d;
  d.SetPreserveWhitespace(false);
  ASSERT_TRUE(d.loadFromBytes(Utf8(text)));
  TDomElement* r = d.DocumentElement();
  // The line breaks and indents around <c> are dropped, leaving one child, while the blanks in " x
  // " stay because that text holds more than white space.
  ASSERT_EQ(r->ChildNodes()->Length(), 1);
  EXPECT_EQ(r->FirstChild()->TextContent(), u" x ");
  d.SetPreserveWhitespace(true);
  ASSERT_TRUE(d.loadFromBytes(Utf8(text)));
  // With white space preserved the root holds text, <c> and text again.
  EXPECT_EQ(d.DocumentElement()->ChildNodes()->Length(), 3);
}

TEST(Dv4DOMDocument, DeclarationValues) {
  Tdv4DOMDocument d;
  struct Case {
    // Only lower-case "yes" and "no" read back as written; the empty text clears the "no" set
    // before it, and other spellings read as empty.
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
  // The two children give the parents needed below: q is itself in urn:a through a default
  // declaration, and s binds the prefix p to a different URI.
  ASSERT_TRUE(d.loadxml(u"<r><q xmlns='urn:a'/><s xmlns:p='urn:other'/></r>"));
  TDomElement* r = d.DocumentElement();
  auto* q = static_cast<TDomElement*>(r->FirstChild());
  auto* s = static_cast<TDomElement*>(q->NextSibling());
  // An unprefixed element in namespace A under a parent in no namespace declares A.
  TDomElement* e1 = TDomElement::CreateNS(d.NativeDocument(), u"urn:a", u"e");
  d.AppendChild(r, e1);
  // Declarations are attributes in the reserved xmlns namespace: the default one has the local
  // name "xmlns", a prefixed one has the prefix as its name.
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
  // The root starts with a text, an element and a comment; all three give way to a single text
  // node.
  d.SetText(d.DocumentElement(), u"new");
  ASSERT_EQ(d.DocumentElement()->ChildNodes()->Length(), 1);
  EXPECT_EQ(d.DocumentElement()->FirstChild()->NodeType(), ntText_Node);
  EXPECT_EQ(d.DocumentElement()->FirstChild()->NodeValue(), u"new");
  EXPECT_EQ(d.xml().find(u"<?xml"), String::npos);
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
  // A load without a DOCTYPE must not keep the system id of the document loaded before.
  EXPECT_EQ(x->DocTypeSystemId(), u"");
  EXPECT_EQ(x->DocumentElement()->ChildNodes()->Length(), 3);
  String t = x->GetTrimmedXML();
  EXPECT_EQ(t.back(), u'>');
  // Replacing the root with a node of the same document.
  TDomNode* b = x->DocumentElement()->ChildNodes()->Item(1);
  TDomElement* oldRoot = x->DocumentElement();
  x->ReplaceDocumentElement(b);
  EXPECT_EQ(x->DocumentElement()->NodeName(), u"b");
  // The old root serves only for a pointer comparison and is not dereferenced after the
  // replacement.
  EXPECT_NE(x->DocumentElement(), oldRoot);
  EXPECT_THROW(x->LoadFromXML(u"<a><b></a>"), EDOMParseError);
  EXPECT_EQ(ZUDCustomXmlFunc::ExtractPrefix(u"p:x"), u"p");
  EXPECT_EQ(ZUDCustomXmlFunc::ExtractLocalName(u"p:x"), u"x");
  EXPECT_FALSE(ZUDCustomXmlFunc::IsPrefixed(u"x"));
}

/*
 * Loads, edits and writes XML through INRLXMLDocument and compares the outcome with literal texts
 * and error messages. A document comes active from ZUDXmlFunc::NewXmlDocument or inactive from
 * NxCreate; SetActive or a load gives it a DOM, and a failed load leaves it inactive but ready for
 * another load. The registry of DOM vendors is state outside the documents, so the test that
 * changes it does so through a scope object that puts the original vendor back.
 */
#include "base/lib/Core/data/uZUDXml.h"

#include <gtest/gtest.h>

#include "base/lib/Core/data/iZUDXmlFunc.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Texts.h"

namespace {

using nx_test::MessageOf;
using nx_test::RaisesWith;

TIntfPtr<INRLXMLDocument> NewDoc() { return ZUDXmlFunc::NewXmlDocument(u"1.0"); }

// White space kept as text nodes counts here too, which is what the white space tests measure.
int ChildCount(TDomNode* ANode) { return ANode->ChildNodes()->Length(); }

// Puts a vendor of its own under the framework's name for the scope, or none at all.
class TVendorSwap {
 public:
  // The original is looked up before the registry changes; afterwards its name would find the
  // replacement or nothing.
  explicit TVendorSwap(bool AWithReplacement) : fOriginal(GetDOMVendor(Tdv4DOMDocument::cVendorName)) {
    UnRegisterDOMVendor(fOriginal);
    if (AWithReplacement) RegisterDOMVendor(&fReplacement);
  }
  ~TVendorSwap() {
    // This call also runs when the replacement was never registered, so unregistering an unknown
    // vendor must do no harm. It has to happen here, before the member is destroyed, or the
    // registry would keep a dangling pointer.
    UnRegisterDOMVendor(&fReplacement);
    RegisterDOMVendor(fOriginal);
  }
  TDOMVendor* Replacement() { return &fReplacement; }

 private:
  TDOMVendor* fOriginal;
  Tdv4DOMImplementationFactory fReplacement;
};

TEST(NRLXmlDocumentClass, NewDocumentIsActiveAndEmpty) {
  TIntfPtr<INRLXMLDocument> d = NewDoc();
  EXPECT_TRUE(d->Active());
  EXPECT_EQ(d->DocumentElement(), nullptr);
  EXPECT_EQ(d->Version(), u"1.0");
  EXPECT_TRUE(d->ParseOptions().Empty());
  // The platform part answers by its own identity too.
  TIntfPtr<IXMLDocument> platform = Supports<IXMLDocument>(d);
  ASSERT_TRUE(platform);
  EXPECT_TRUE(platform->Active());

  // Without a version the document keeps what a new DOM document has.
  TIntfPtr<INRLXMLDocument> plain = ZUDXmlFunc::NewXmlDocument(String());
  // NxCreate gives an inactive document, so it needs SetActive before its default version can be
  // read.
  TIntfPtr<INRLXMLDocument> fresh = NxCreate<TNRLXmlDocument>();
  fresh->SetActive(true);
  EXPECT_TRUE(plain->Active());
  EXPECT_EQ(plain->Version(), fresh->Version());
}

TEST(NRLXmlDocumentClass, InactiveDocument) {
  TIntfPtr<INRLXMLDocument> d = NxCreate<TNRLXmlDocument>();
  EXPECT_FALSE(d->Active());
  EXPECT_EQ(d->DocumentElement(), nullptr);
  // Asking an inactive document for its root gives nullptr, but asking for its encoding or its
  // text raises.
  EXPECT_TRUE(RaisesWith<EXMLDocError>([&] { d->Encoding(); }, "No active document"));
  EXPECT_TRUE(RaisesWith<EXMLDocError>([&] { d->GetTrimmedXML(); }, "No active document"));
  d->SetActive(true);
  EXPECT_TRUE(d->Active());
  EXPECT_EQ(d->DocumentElement(), nullptr);
  // A load makes an inactive document active.
  d->SetActive(false);
  d->LoadFromXML(u"<r/>");
  EXPECT_TRUE(d->Active());
  EXPECT_EQ(d->DocumentElement()->NodeName(), u"r");
}

TEST(NRLXmlDocumentClass, PreserveWhiteSpaceTakesEffectAtTheNextLoad) {
  const String text = u"<r>\r\n  <a> x </a>\r\n</r>";
  struct Case {
    bool preserve;
    // Without white space the root holds just the element a; with it, the line break and blanks
    // before a and the line break after it are two more nodes.
    int children;
  } cases[] = {{false, 1}, {true, 3}};
  for (const Case& c : cases) {
    TIntfPtr<INRLXMLDocument> d = NewDoc();
    // Setting the opposite value first makes the second call a real change, whatever the default
    // is.
    d->SetPreserveWhiteSpace(!c.preserve);
    d->SetPreserveWhiteSpace(c.preserve);
    EXPECT_EQ(d->ParseOptions().Contains(TParseOption::poPreserveWhiteSpace), c.preserve);
    d->LoadFromXML(text);
    TDomElement* root = d->DocumentElement();
    EXPECT_EQ(ChildCount(root), c.children) << c.preserve;
    // When white space is kept, item 0 is the text before the element, so a is item 1.
    TDomNode* a = c.preserve ? root->ChildNodes()->Item(1) : root->FirstChild();
    // Blanks next to other characters belong to the text and stay in both modes.
    EXPECT_EQ(a->TextContent(), u" x ");
  }
  // The option set before a load does not change a document already loaded.
  TIntfPtr<INRLXMLDocument> d = NewDoc();
  d->LoadFromXML(text);
  d->SetPreserveWhiteSpace(true);
  EXPECT_EQ(ChildCount(d->DocumentElement()), 1);
}

TEST(NRLXmlDocumentClass, ParseErrorMessageAndInactiveAfterwards) {
  // Sixty characters exceed the forty that the message quotes, so the cut is put to the test.
  const String longTail(60, u'z');
  // A wrong end tag, elements left open at the end of the text, and a repeated attribute.
  const String texts[] = {u"<a>\n<b></c>" + longTail + u"</a>", u"<a>\n<b>\n" + longTail, u"<a x='1' x='2'/>"};
  for (const String& text : texts) {
    TIntfPtr<INRLXMLDocument> d = NewDoc();
    try {
      d->LoadFromXML(text);
      ADD_FAILURE() << "no error for " << StringToUtf8(text);
    } catch (const EDOMParseError& e) {
      EXPECT_FALSE(e.Reason.empty());
      EXPECT_NE(e.ErrorCode, 0);
      EXPECT_EQ(e.Message(), e.Reason + u"\r\nLine: " + IntToStr(e.Line) + u"\r\n" + e.SrcText.substr(0, 40));
      const String m = e.Message();
      // The source excerpt follows the last line break; the 2 is the length of that break.
      EXPECT_LE(m.size() - m.rfind(u"\r\n") - 2, 40u);
    }
    EXPECT_FALSE(d->Active());
    EXPECT_EQ(d->DocumentElement(), nullptr);
    // The next load starts over.
    d->LoadFromXML(u"<ok/>");
    EXPECT_TRUE(d->Active());
    EXPECT_EQ(d->DocumentElement()->NodeName(), u"ok");
  }
  // The line of the failure is counted.
  TIntfPtr<INRLXMLDocument> d = NewDoc();
  // Both messages carry the same reason, so equal positions mean that "Line: 3" comes directly
  // after it, as the second line of the message.
  EXPECT_EQ(MessageOf<EDOMParseError>([&] { d->LoadFromXML(u"<a>\n\n<b></c></a>"); }).find(u"\r\nLine: 3\r\n"),
            MessageOf<EDOMParseError>([&] { d->LoadFromXML(u"<a>\n\n<b></c></a>"); }).find(u"\r\n"));
}

TEST(NRLXmlDocumentClass, UnsupportedParseOptionsRefuseEveryLoad) {
  struct Case {
    TParseOption option;
    const char* message;
  } cases[] = {
      {TParseOption::poResolveExternals,
       "Property or Method \"set_resolveExternals(True)\" is not supported by DOM Vendor \"NxDOM XML v4\""},
      {TParseOption::poValidateOnParse,
       "Property or Method \"set_validate(True)\" is not supported by DOM Vendor \"NxDOM XML v4\""},
      {TParseOption::poAsyncLoad, "Property or Method \"set_async(True)\" is not supported by DOM Vendor \"NxDOM XML v4\""},
  };
  for (const Case& c : cases) {
    TIntfPtr<INRLXMLDocument> d = NewDoc();
    // The supported option goes along to show that it does not rescue a load refused for the other
    // one.
    d->SetParseOptions(TParseOptions{c.option, TParseOption::poPreserveWhiteSpace});
    EXPECT_TRUE(RaisesWith<DOMException>([&] { d->LoadFromXML(u"<r/>"); }, c.message));
    EXPECT_FALSE(d->Active());
    TBytesStream s(nx_test::Utf8("<r/>"));
    // The stream load must refuse with the same message as the text load.
    EXPECT_TRUE(RaisesWith<DOMException>([&] { d->LoadFromStream(s); }, c.message));
    d->SetParseOptions(TParseOptions{TParseOption::poPreserveWhiteSpace});
    d->LoadFromXML(u"<r> </r>");
    // The single blank inside r is the one child, so the remaining option is still in effect after
    // the refusals.
    EXPECT_EQ(ChildCount(d->DocumentElement()), 1);
  }
}

TEST(NRLXmlDocumentClass, DocTypeSystemId) {
  struct Case {
    const char16_t* text;
    // With PUBLIC the system identifier is the second literal; a document type with just an
    // internal subset has none and gives an empty text.
    const char16_t* systemId;
  } cases[] = {
      {u"<r/>", u""},
      {u"<!DOCTYPE r SYSTEM 'order.dtd'><r/>", u"order.dtd"},
      {u"<!DOCTYPE r PUBLIC '-//T//Order//SK' \"http://x/o.dtd\"><r/>", u"http://x/o.dtd"},
      {u"<!DOCTYPE r [<!ELEMENT r EMPTY>]><r/>", u""},
  };
  for (const Case& c : cases) {
    TIntfPtr<INRLXMLDocument> d = NewDoc();
    d->LoadFromXML(c.text);
    EXPECT_EQ(d->DocTypeSystemId(), c.systemId) << StringToUtf8(c.text);
  }
  EXPECT_EQ(NewDoc()->DocTypeSystemId(), u"");
}

TEST(NRLXmlDocumentClass, TrimmedAndNodeXML) {
  TIntfPtr<INRLXMLDocument> d = NewDoc();
  d->LoadFromXML(u"<r><b>x</b><c k=\"1\"/></r>");
  const String full = d->XML();
  // Stops the test before size() - 2 could wrap around on a short text.
  ASSERT_GE(full.size(), 2u);
  EXPECT_EQ(full.substr(full.size() - 2), u"\r\n");
  const String trimmed = d->GetTrimmedXML();
  EXPECT_EQ(trimmed.rfind(u"<?xml", 0), 0u);
  EXPECT_EQ(trimmed.back(), u'>');
  // The trimmed text must be a prefix of the full one, and the next check allows nothing but white
  // space in the remainder.
  EXPECT_EQ(full.find(trimmed), 0u);
  EXPECT_EQ(full.substr(trimmed.size()).find_first_not_of(u"\r\n\t "), String::npos);
  TDomNode* b = d->DocumentElement()->FirstChild();
  EXPECT_EQ(d->GetNodeXML(b), u"<b>x</b>\r\n");
  EXPECT_EQ(d->GetNodeXML(b->NextSibling()), u"<c k=\"1\"/>\r\n");
}

TEST(NRLXmlDocumentClass, ReplaceDocumentElement) {
  TIntfPtr<INRLXMLDocument> d = NewDoc();
  d->LoadFromXML(u"<a><b>1</b></a>");
  TDomElement* oldRoot = d->DocumentElement();
  // The new root is a child of the old one. The call leaves the old root to its caller, which
  // frees it below once the checks are done.
  d->ReplaceDocumentElement(oldRoot->FirstChild());
  EXPECT_EQ(d->DocumentElement()->NodeName(), u"b");
  EXPECT_NE(d->DocumentElement(), oldRoot);
  TObject::Free(oldRoot);
  // A new root in a namespace declares it.
  TDomElement* ns = d->CreateElement(u"p:r", u"urn:x");
  // The current root is remembered before the exchange, because the document no longer leads to it
  // afterwards.
  TDomElement* b = d->DocumentElement();
  d->ReplaceDocumentElement(ns);
  TObject::Free(b);
  EXPECT_EQ(d->GetNodeXML(d->DocumentElement()), u"<p:r xmlns:p=\"urn:x\"/>\r\n");
}

TEST(NRLXmlDocumentClass, VendorSelection) {
  TIntfPtr<INRLXMLDocument> d = NewDoc();
  // The vendor calls are made on the class. The pointer is borrowed: d keeps the object alive.
  auto* impl = dynamic_cast<TNRLXmlDocument*>(d.get());
  ASSERT_NE(impl, nullptr);
  Tdv4DOMDocument* dom = d->DOMDocument();
  // The same vendor again changes nothing.
  impl->ActivateDOMVendor();
  EXPECT_TRUE(d->Active());
  // The same pointer shows that the DOM document was not built anew.
  EXPECT_EQ(d->DOMDocument(), dom);
  {
    TVendorSwap swap(true);
    // A root is loaded first so that the change of vendor has something to drop.
    d->LoadFromXML(u"<r/>");
    impl->ActivateDOMVendor();
    EXPECT_EQ(impl->DOMVendor(), swap.Replacement());
    EXPECT_FALSE(d->Active());
    EXPECT_EQ(d->DocumentElement(), nullptr);
    // Activating again gives an empty document of the new vendor, not the content from before.
    d->SetActive(true);
    EXPECT_EQ(d->DocumentElement(), nullptr);
    d->LoadFromXML(u"<s/>");
    EXPECT_EQ(d->DocumentElement()->NodeName(), u"s");
  }
  {
    TVendorSwap none(false);
    EXPECT_TRUE(RaisesWith<EDOMVendorError>([&] { impl->ActivateDOMVendor(); },
                                            "No matching DOM Vendor: \"NxDOM XML v4\""));
    EXPECT_TRUE(RaisesWith<EDOMVendorError>([&] { ZUDXmlFunc::NewXmlDocument(u"1.0"); },
                                            "No matching DOM Vendor: \"NxDOM XML v4\""));
  }
}

}  // namespace

namespace {

// A failed load names the engine's error kind as its reason, in the three-line message;
// a stream is read from its start wherever it stands; a load keeps nothing of the
// document before it.
TEST(NRLXmlDocumentClass, LoadsFromEveryStartAndFailuresNameTheKind) {
  struct Case {
    const char* text;
    int line;  // -1: not checked
  } cases[] = {
      {"<a>\n<b></c></a>", 2}, {"<a x='1' x='2'/>", 1}, {"<a/>\n\n<b/>", 3}, {"", -1}, {"<a>&nope;</a>", 1},
  };
  for (const Case& c : cases) {
    TIntfPtr<INRLXMLDocument> d = NewDoc();
    try {
      d->LoadFromXML(Utf8ToString(c.text));
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const EDOMParseError& e) {
      // The code is cast to the enumeration below, so the test stops here if it lies outside its
      // range.
      ASSERT_GT(e.ErrorCode, 0) << c.text;
      ASSERT_LT(e.ErrorCode, XML_ERROR_TYPE_COUNT) << c.text;
      const String kind = XmlErrorTypeName(TXmlErrorType(e.ErrorCode));
      EXPECT_EQ(kind.rfind(u"ET_", 0), 0u) << c.text;
      EXPECT_EQ(e.Reason, kind) << c.text;
      if (c.line >= 0) EXPECT_EQ(e.Line, c.line) << c.text;
      EXPECT_EQ(e.Message().rfind(kind + u"\r\nLine: " + IntToStr(e.Line) + u"\r\n", 0), 0u) << c.text;
    }
    EXPECT_FALSE(d->Active());
  }

  TIntfPtr<INRLXMLDocument> d = NewDoc();
  TBytesStream s(nx_test::Utf8("<r><a/></r>"));
  // At the end of the stream a load that did not rewind would read nothing.
  s.Seek(0, soEnd);
  d->LoadFromStream(s);
  ASSERT_NE(d->DocumentElement(), nullptr);
  EXPECT_EQ(d->DocumentElement()->NodeName(), u"r");
  // Position 3 is just behind the first tag; reading from there would start at the element a and
  // meet a stray end tag.
  s.Seek(3, soBeginning);
  d->LoadFromStream(s);
  ASSERT_NE(d->DocumentElement(), nullptr);
  EXPECT_EQ(d->DocumentElement()->FirstChild()->NodeName(), u"a");

  // Every load starts from a new document: nothing of the one before stays, neither the
  // declaration's values nor its document type.
  const char16_t* texts[] = {u"<r/>", u"<?xml version=\"1.0\"?><r/>", u"<!DOCTYPE q SYSTEM 'q.dtd'><q/>"};
  for (const char16_t* text : texts) {
    TIntfPtr<INRLXMLDocument> fresh = NxCreate<TNRLXmlDocument>();
    fresh->LoadFromXML(text);
    TIntfPtr<INRLXMLDocument> reused = NewDoc();
    // The reused document gets a document type, encoding, standalone value and version of its own,
    // so that anything left over shows up against the fresh one.
    reused->LoadFromXML(u"<!DOCTYPE p SYSTEM 'p.dtd'><p/>");
    reused->SetEncoding(u"windows-1250");
    reused->SetStandAlone(u"yes");
    reused->SetVersion(u"1.1");
    reused->LoadFromXML(text);
    EXPECT_EQ(reused->Encoding(), fresh->Encoding()) << StringToUtf8(text);
    EXPECT_EQ(reused->StandAlone(), fresh->StandAlone()) << StringToUtf8(text);
    EXPECT_EQ(reused->Version(), fresh->Version()) << StringToUtf8(text);
    EXPECT_EQ(reused->DocTypeSystemId(), fresh->DocTypeSystemId()) << StringToUtf8(text);
    EXPECT_EQ(reused->XML(), fresh->XML()) << StringToUtf8(text);
  }
}

}  // namespace

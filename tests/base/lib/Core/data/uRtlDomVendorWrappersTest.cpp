// The vendor's wrapper family: node types, kept lists and maps, insertion with the
// namespace fix-up, attribute operations, XPath selection with free text nodes and
// result lists, wrappers that outlive their document, the vendor registry, the XML
// formatter, and the document node's own interfaces (factory members, loading and
// saving, the parse error record, the parse options and the XML declaration).
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "base/lib/Core/data/iZUDXmlFunc.h"
#include "base/lib/Core/data/uRtlDomVendor.h"
#include "base/lib/Core/data/uZUDXml.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Texts.h"

namespace {

using nx_test::Utf8;

template <class E, class F>
std::string Utf8MessageOf(F f) {
  return StringToUtf8(nx_test::MessageOf<E>(f));
}

// A loaded document and the wrapper of its document node.
struct TWrapped {
  Tdv4DOMDocument doc;
  TDOMNodeRef root;
  explicit TWrapped(const char* AText) {
    EXPECT_TRUE(doc.loadFromBytes(Utf8(AText)));
    root = doc.Wrap(doc.NativeDocument());
  }
  TDOMNodeRef Select(const char16_t* APath) { return Supports<IDOMNodeSelect>(root)->selectNode(APath); }
  template <class I>
  TIntfPtr<I> As(const char16_t* APath) {
    return Supports<I>(Select(APath));
  }
};

TEST(Dv4Wrappers, NodeTypesAndKeptObjects) {
  TWrapped w("<!DOCTYPE r SYSTEM 'r.dtd'><r xmlns:p='urn:p' a='1'>t<![CDATA[c]]><!--k--><?pi d?></r>");
  const struct {
    const char16_t* path;
    uint16_t type;
  } cases[] = {{u"/r", ELEMENT_NODE},          {u"/r/@a", ATTRIBUTE_NODE},
               {u"/r/text()[1]", TEXT_NODE},   {u"/r/node()[2]", CDATA_SECTION_NODE},
               {u"/r/comment()", COMMENT_NODE}, {u"/r/processing-instruction()", PROCESSING_INSTRUCTION_NODE},
               {u"/r/namespace::p", 0}};
  for (const auto& c : cases) {
    if (!c.type) continue;
    TDOMNodeRef n = w.Select(c.path);
    ASSERT_TRUE(n) << StringToUtf8(c.path);
    EXPECT_EQ(n->nodeType(), c.type) << StringToUtf8(c.path);
  }
  EXPECT_EQ(w.root->nodeType(), DOCUMENT_NODE);
  TDOMNodeRef doctype = w.root->firstChild();
  ASSERT_EQ(doctype->nodeType(), DOCUMENT_TYPE_NODE);
  auto dt = Supports<IDOMDocumentType>(doctype);
  EXPECT_EQ(dt->systemId(), u"r.dtd");
  EXPECT_EQ(dt->entities()->length(), 0);
  EXPECT_EQ(dt->notations()->length(), 0);
  EXPECT_EQ(dt->childNodes()->length(), 0);
  EXPECT_FALSE(dt->hasChildNodes());

  // The namespace node: type 2, name "xmlns:" + prefix, local name the prefix.
  TDOMNodeRef ns = w.Select(u"/r/namespace::*[name() = 'p']");
  ASSERT_TRUE(ns);
  EXPECT_EQ(ns->nodeType(), ATTRIBUTE_NODE);
  EXPECT_EQ(ns->nodeName(), u"xmlns:p");
  EXPECT_EQ(ns->localName(), u"p");
  EXPECT_EQ(ns->nodeValue(), u"urn:p");

  TDOMNodeRef r = w.Select(u"/r");
  EXPECT_EQ(r->attributes().get(), r->attributes().get());
  EXPECT_FALSE(w.Select(u"/r/text()[1]")->attributes());
  TDOMNodeRef owner = r->ownerDocument();
  EXPECT_EQ(owner.get(), r->ownerDocument().get());
  EXPECT_EQ(NativeNodeOf(owner), w.doc.NativeDocument());
  EXPECT_EQ(r->childNodes().get(), r->childNodes().get());
  EXPECT_EQ(r->childNodes()->length(), 4);

  // The feature "xml" in any case, with no version or 1.0 or 2.0; nothing else.
  struct Feature {
    String feature, version;
    bool supported;
  } features[] = {
      {u"XML", u"", true},       {u"xml", u"1.0", true},       {u"XmL", u"2.0", true},
      {u"XML", u"3.0", false},   {u"xml", u" 1.0", false},     {u"xml", u"2", false},
      {u"Core", u"2.0", false},  {u"", u"", false},            {u"xml ", u"", false},
      {String(u"xml\0", 4), u"", false},                      {u"\uFF38\uFF2D\uFF2C", u"", false},
      {u"xml", String(u"1.0\0", 4), false},
  };
  for (const Feature& f : features)
    EXPECT_EQ(Supports<IDOMNodeEx>(r)->isSupported(f.feature, f.version), f.supported)
        << StringToUtf8(f.feature) << " " << StringToUtf8(f.version);
}

TEST(Dv4Wrappers, TreeChangesAndTheNamespaceFixUp) {
  TWrapped w("<r><a/><b/></r>");
  TDOMNodeRef r = w.Select(u"/r");
  TDOMNodeRef a = w.Select(u"/r/a");
  TDOMNodeRef appended = r->appendChild(a);
  EXPECT_EQ(appended.get(), a.get());  // the argument itself
  TDOMNodeRef removed = r->removeChild(a);
  EXPECT_NE(removed.get(), a.get());
  EXPECT_EQ(NativeNodeOf(removed), NativeNodeOf(a));
  EXPECT_EQ(Utf8MessageOf<DOMException>([&] { r->insertBefore(a, nullptr); }), "NativeNode cannot be null");

  // An unprefixed element in a namespace under a parent without one declares it.
  auto* e = TDomElement::CreateNS(w.doc.NativeDocument(), u"urn:a", u"x");
  TDOMNodeRef x = r->appendChild(w.doc.Wrap(e));
  EXPECT_EQ(e->GetAttributeNSLiteralValue(XMLNS_NAMESPACE_URI, u"xmlns"), u"urn:a");
  auto* inner = TDomElement::CreateNS(w.doc.NativeDocument(), u"urn:a", u"y");
  x->appendChild(w.doc.Wrap(inner));
  EXPECT_FALSE(inner->HasAttributes());
  auto* prefixed = TDomElement::CreateNS(w.doc.NativeDocument(), u"urn:p", u"p:z");
  r->appendChild(w.doc.Wrap(prefixed));
  EXPECT_EQ(prefixed->GetAttributeNSLiteralValue(XMLNS_NAMESPACE_URI, u"p"), u"urn:p");

  // Writing the text leaves one text child.
  TDOMNodeRef b = w.Select(u"/r/b");
  Supports<IDOMElement>(b)->setAttribute(u"k", u"v");
  b->appendChild(w.doc.Wrap(TDomComment::Create(w.doc.NativeDocument())));
  Supports<IDOMNodeEx>(b)->setText(u"new");
  EXPECT_EQ(b->childNodes()->length(), 1);
  EXPECT_EQ(Supports<IDOMNodeEx>(b)->text(), u"new");
  EXPECT_EQ(Supports<IDOMNodeEx>(b)->xml(), u"<b k=\"v\">new</b>\r\n");
  EXPECT_EQ(Utf8MessageOf<DOMException>([&] {
              String out;
              Supports<IDOMNodeEx>(b)->transformNode(b, out);
            }),
            "Property or Method \"transformNode\" is not supported by DOM Vendor \"NxDOM XML v4\"");
}

TEST(Dv4Wrappers, AttributeOperations) {
  TWrapped w("<r xmlns:a='urn:x' a:x='1' plain='2'/>");
  auto r = w.As<IDOMElement>(u"/r");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->getAttribute(u"plain"), u"2");
  EXPECT_EQ(r->attributes()->getNamedItem(u"x"), nullptr);  // not the prefixed one
  EXPECT_TRUE(r->attributes()->getNamedItem(u"plain"));
  EXPECT_TRUE(r->hasAttribute(u"a:x"));
  EXPECT_FALSE(r->hasAttribute(u"q:x"));

  // A declaration that exists with the same value changes nothing; another value
  // replaces it; a new prefix for an existing attribute keeps the old prefix.
  r->setAttributeNS(XMLNS_NAMESPACE_URI, u"xmlns:a", u"urn:x");
  EXPECT_EQ(r->getAttributeNS(XMLNS_NAMESPACE_URI, u"a"), u"urn:x");
  r->setAttributeNS(u"urn:x", u"b:x", u"3");
  EXPECT_EQ(r->getAttributeNodeNS(u"urn:x", u"x")->prefix(), u"a");
  EXPECT_EQ(r->getAttributeNS(u"urn:x", u"x"), u"3");
  EXPECT_EQ(Utf8MessageOf<ENamespace_Err>([&] { r->setAttributeNS(XMLNS_NAMESPACE_URI, u"xmlns", u"urn:d"); }),
            "Namespace error.");
  EXPECT_EQ(r->getAttributeNS(XMLNS_NAMESPACE_URI, u"xmlns"), u"urn:d");  // set before the fix-up failed
  auto attr = r->getAttributeNode(u"plain");
  EXPECT_EQ(attr->value(), u"2");
  EXPECT_TRUE(attr->specified());
  EXPECT_EQ(NativeNodeOf(attr->ownerElement()), NativeNodeOf(r));
}

TEST(Dv4Wrappers, SelectionResults) {
  TWrapped w("<r><i>1</i><i>2</i><i>3</i></r>");
  TDOMNodeRef count = w.Select(u"count(/r/i)");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->nodeType(), TEXT_NODE);
  EXPECT_EQ(count->nodeValue(), u"3");
  EXPECT_EQ(count->ownerDocument(), nullptr);

  EXPECT_FALSE(w.Select(u"/r/nosuch"));
  auto select = Supports<IDOMNodeSelect>(w.root);
  EXPECT_EQ(select->selectNodes(u"/r/nosuch")->length(), 0);
  auto strings = select->selectNodes(u"string(/r/i[2])");
  ASSERT_EQ(strings->length(), 1);
  EXPECT_EQ(strings->item(0)->nodeValue(), u"2");
  EXPECT_EQ(strings->item(5)->nodeValue(), u"2");
  EXPECT_NE(strings->item(0).get(), strings->item(0).get());

  auto all = select->selectNodes(u"/");
  ASSERT_EQ(all->length(), 1);
  EXPECT_EQ(NativeNodeOf(all->item(0)), w.doc.NativeDocument());

  EXPECT_FALSE(w.Select(u"/r/i["));  // malformed: nothing, no exception

  // A selected node stays usable while later selections reuse the expression.
  TDOMNodeRef second = w.Select(u"/r/i[2]");
  auto items = select->selectNodes(u"/r/i");
  EXPECT_FALSE(w.Select(u"/r/i[9]"));
  EXPECT_EQ(Supports<IDOMNodeEx>(second)->text(), u"2");
  EXPECT_EQ(items->length(), 3);
  EXPECT_EQ(Supports<IDOMNodeEx>(items->item(2))->text(), u"3");
}

// Hostile expressions select nothing and raise nothing: unbalanced, deeply nested,
// cut inside a literal, holding NUL or a lone surrogate, or naming unknown functions.
TEST(Dv4Wrappers, HostileExpressionsSelectNothing) {
  TWrapped w("<r><i>1</i></r>");
  const String deep = String(100000, u'(') + u"1" + String(99999, u')');
  const String cases[] = {deep, String(100000, u'['), u"/r/i[", u"'abc", String(u"/r/\0i", 5), u"/r/\xD800",
                          u"nosuch(1)", u"/r/i[position() = ]", u"//", u"@", String(), u")"};
  auto select = Supports<IDOMNodeSelect>(w.root);
  for (const String& c : cases) EXPECT_FALSE(select->selectNode(c)) << StringToUtf8(c.substr(0, 20));
}

TEST(Dv4Wrappers, SelectingOnAnEmptyDocumentAndTheLookupHook) {
  Tdv4DOMDocument empty;
  auto select = Supports<IDOMNodeSelect>(empty.Wrap(empty.NativeDocument()));
  EXPECT_EQ(select->selectNodes(u"//*")->length(), 0);
  EXPECT_EQ(select->selectNode(u"count(//*)")->nodeValue(), u"0");

  TWrapped w("<r><x xmlns='urn:u'/></r>");
  EXPECT_FALSE(w.Select(u"//p:x"));
  bool sawContext = false;
  SetDv4LookupNamespaceHook([&](const TDOMNodeRef& AContext, const String& APrefix, String& AUri) {
    sawContext = AContext && NativeNodeOf(AContext) == w.doc.NativeDocument();
    if (APrefix == u"p") AUri = u"urn:u";
  });
  TDOMNodeRef x = w.Select(u"//p:x");
  SetDv4LookupNamespaceHook(nullptr);
  EXPECT_TRUE(x);
  EXPECT_TRUE(sawContext);
  EXPECT_EQ(FindWrapper(w.doc.NativeDocument()), nullptr);  // registered only while selecting
}

TEST(Dv4Wrappers, WrappersOutliveTheirDocument) {
  TDOMNodeRef kept;
  {
    Tdv4DOMDocument d;
    ASSERT_TRUE(d.loadxml(u"<r><child>text</child></r>"));
    kept = d.Wrap(d.DocumentElement()->FirstChild());
  }
  EXPECT_EQ(kept->nodeName(), u"child");
  EXPECT_EQ(Supports<IDOMNodeEx>(kept)->text(), u"text");
  EXPECT_EQ(kept->parentNode()->nodeName(), u"r");
}

// A fragment goes neither into itself nor below itself through the wrappers either;
// nothing of it moves.
TEST(Dv4Wrappers, AFragmentIsNotAppendedToItself) {
  Tdv4DOMDocument d;
  ASSERT_TRUE(d.loadxml(u"<r/>"));
  auto doc = Supports<IDOMDocument>(d.Wrap(d.NativeDocument()));
  TDOMNodeRef f = doc->createDocumentFragment();
  TDOMNodeRef a = f->appendChild(doc->createElement(u"a"));
  f->appendChild(doc->createElement(u"b"));
  EXPECT_EQ(Utf8MessageOf<EHierarchy_Request_Err>([&] { f->appendChild(f); }), "EHierarchy request error.");
  EXPECT_EQ(Utf8MessageOf<EHierarchy_Request_Err>([&] { f->insertBefore(f, a); }), "EHierarchy request error.");
  EXPECT_EQ(Utf8MessageOf<EHierarchy_Request_Err>([&] { a->appendChild(f); }), "EHierarchy request error.");
  EXPECT_EQ(f->childNodes()->length(), 2);
  EXPECT_FALSE(a->hasChildNodes());
}

// A document type made by the implementation belongs to no document: an existing
// document refuses it (it stays its wrapper's, whatever the document does next), and a
// new document takes a copy of it.
TEST(Dv4Wrappers, ADocumentTypeOfNoDocumentStaysOutOfExistingDocuments) {
  Tdv4DOMDocument d;
  ASSERT_TRUE(d.loadxml(u"<r/>"));
  TDOMNodeRef doc = d.Wrap(d.NativeDocument());
  TIntfPtr<IDOMDocumentType> dt = d.WrapperDOMImpl()->createDocumentType(u"r", u"pub", u"r.dtd");
  EXPECT_EQ(Utf8MessageOf<EWrong_Document_Err>([&] { doc->insertBefore(dt, doc->firstChild()); }), "Wrong document.");
  EXPECT_EQ(Supports<IDOMDocument>(doc)->doctype(), nullptr);
  ASSERT_TRUE(d.loadxml(u"<q/>"));  // the document's nodes go; the document type is not one of them
  EXPECT_EQ(dt->systemId(), u"r.dtd");
  EXPECT_EQ(Utf8MessageOf<EWrong_Document_Err>([&] { doc->replaceChild(dt, doc->firstChild()); }), "Wrong document.");
  EXPECT_EQ(Utf8MessageOf<EWrong_Document_Err>([&] { doc->appendChild(dt); }), "Wrong document.");
  EXPECT_EQ(Supports<IDOMDocument>(doc)->doctype(), nullptr);
  EXPECT_EQ(doc->firstChild()->nodeName(), u"q");
  TDOMNodeRef made = d.WrapperDOMImpl()->createDocument(String(), u"r", dt);
  EXPECT_EQ(Supports<IDOMDocumentType>(made->firstChild())->systemId(), u"r.dtd");
  EXPECT_NE(NativeNodeOf(made->firstChild()), NativeNodeOf(dt));
}

// Every load clears the document it loads into and frees its nodes. Node, list and map
// wrappers taken before answer "NativeNode cannot be null" afterwards instead of reading
// freed memory; the document's own wrapper stays and shows the new content.
TEST(Dv4Wrappers, WrappersOfNodesGoneWithALoadRefuse) {
  struct TTaken {
    TDOMNodeRef document, root, child, text, attr, ns;
    TIntfPtr<IDOMNodeList> children, byTag, documentByTag, selected;
    TIntfPtr<IDOMNamedNodeMap> attrs;
  };
  auto take = [](Tdv4DOMDocument& d) {
    TTaken t;
    t.document = d.Wrap(d.NativeDocument());
    auto select = Supports<IDOMNodeSelect>(t.document);
    t.root = select->selectNode(u"/r");
    t.child = select->selectNode(u"/r/c");
    t.text = select->selectNode(u"/r/c/text()");
    t.attr = select->selectNode(u"/r/@a");
    t.ns = select->selectNode(u"/r/namespace::*[name() = 'p']");
    t.children = t.root->childNodes();
    t.byTag = Supports<IDOMElement>(t.root)->getElementsByTagName(u"c");
    t.documentByTag = Supports<IDOMDocument>(t.document)->getElementsByTagName(u"c");
    t.selected = select->selectNodes(u"//c");
    t.attrs = t.root->attributes();
    EXPECT_EQ(t.children->length(), 1);
    EXPECT_TRUE(t.ns);
    return t;
  };
  const char16_t* const kText = u"<r xmlns:p='urn:p' a='1'><c>t</c></r>";
  const struct {
    const char* road;
    std::function<bool(Tdv4DOMDocument&, TTaken&)> load;
  } roads[] = {
      {"loadxml", [](Tdv4DOMDocument& d, TTaken&) { return d.loadxml(u"<q/>"); }},
      {"a load that fails", [](Tdv4DOMDocument& d, TTaken&) { return !d.loadxml(u"<q>"); }},
      {"the document wrapper's load",
       [](Tdv4DOMDocument&, TTaken& t) { return Supports<IDOMPersist>(t.document)->loadxml(u"<q/>"); }},
      {"bytes", [](Tdv4DOMDocument& d, TTaken&) { return d.loadFromBytes(Utf8("<q/>")); }},
  };
  for (const auto& road : roads) {
    Tdv4DOMDocument d;
    ASSERT_TRUE(d.loadxml(kText));
    TTaken t = take(d);
    ASSERT_TRUE(road.load(d, t)) << road.road;
    const struct {
      const char* what;
      std::function<void()> call;
    } uses[] = {
        {"name", [&] { t.root->nodeName(); }},
        {"child", [&] { t.child->firstChild(); }},
        {"attribute read", [&] { Supports<IDOMElement>(t.root)->getAttribute(u"a"); }},
        {"text", [&] { Supports<IDOMCharacterData>(t.text)->data(); }},
        {"attribute value", [&] { Supports<IDOMAttr>(t.attr)->value(); }},
        {"namespace node's parent", [&] { t.ns->parentNode(); }},
        {"kept child list", [&] { t.children->length(); }},
        {"kept child list item", [&] { t.children->item(0); }},
        {"element list", [&] { t.byTag->length(); }},
        {"document's element list", [&] { t.documentByTag->item(0); }},
        {"selection", [&] { t.selected->item(0); }},
        {"attribute map", [&] { t.attrs->length(); }},
        {"kept list of the kept map's owner", [&] { t.root->attributes()->item(0); }},
        {"inserted elsewhere", [&] { Supports<IDOMDocument>(t.document)->createElement(u"n")->appendChild(t.child); }},
    };
    for (const auto& use : uses)
      EXPECT_EQ(Utf8MessageOf<DOMException>(use.call), "NativeNode cannot be null") << road.road << ": " << use.what;
    // The document wrapper and what is taken from it now are of the new content.
    auto element = Supports<IDOMDocument>(t.document)->documentElement();
    if (element) {
      EXPECT_EQ(element->nodeName(), u"q") << road.road;
      EXPECT_EQ(element->childNodes()->length(), 0) << road.road;
    }
  }
}

// A node freed on its own (normalising merges a text into the one before it) leaves
// its wrappers, and lists holding it, refusing too; the rest go on working.
TEST(Dv4Wrappers, WrappersOfANodeFreedOnItsOwnRefuse) {
  Tdv4DOMDocument d;
  ASSERT_TRUE(d.loadxml(u"<r><a>xy</a></r>"));
  TDOMNodeRef root = d.Wrap(d.DocumentElement());
  TDOMNodeRef a = root->firstChild();
  TDOMNodeRef first = a->firstChild();
  TIntfPtr<IDOMText> tail = Supports<IDOMText>(first)->splitText(1);
  auto select = Supports<IDOMNodeSelect>(root);
  TIntfPtr<IDOMNodeList> texts = select->selectNodes(u"//text()");
  TIntfPtr<IDOMNodeList> elements = select->selectNodes(u"//*");
  TIntfPtr<IDOMNodeList> children = a->childNodes();
  ASSERT_EQ(texts->length(), 2);
  root->normalize();  // frees the tail
  EXPECT_EQ(Supports<IDOMCharacterData>(first)->data(), u"xy");
  EXPECT_EQ(Utf8MessageOf<DOMException>([&] { tail->data(); }), "NativeNode cannot be null");
  EXPECT_EQ(Utf8MessageOf<DOMException>([&] { texts->item(1); }), "NativeNode cannot be null");
  EXPECT_EQ(elements->length(), 2);
  EXPECT_EQ(children->length(), 1);
  EXPECT_EQ(select->selectNodes(u"//text()")->length(), 1);
}

// The framework's XML document loads into the same engine document every time: what
// was wrapped before a load, successful or not, refuses afterwards.
TEST(Dv4Wrappers, WrappersOfAnXmlDocumentsNodesRefuseAfterItsNextLoad) {
  TIntfPtr<INRLXMLDocument> x = ZUDXmlFunc::NewXmlDocument(u"1.0");
  x->LoadFromXML(u"<r><c/></r>");
  TDOMNodeRef c = x->DOMDocument()->Wrap(x->DocumentElement()->FirstChild());
  x->LoadFromXML(u"<r><d/></r>");
  EXPECT_EQ(Utf8MessageOf<DOMException>([&] { c->nodeName(); }), "NativeNode cannot be null");
  TDOMNodeRef d = x->DOMDocument()->Wrap(x->DocumentElement()->FirstChild());
  EXPECT_EQ(d->nodeName(), u"d");
  EXPECT_THROW(x->LoadFromXML(u"<r>"), EDOMParseError);
  EXPECT_EQ(Utf8MessageOf<DOMException>([&] { d->parentNode(); }), "NativeNode cannot be null");
}

// The value set is the value read, through the element and through the attribute,
// before and after the document is written and read again.
TEST(Dv4Wrappers, AttributeValuesReadAsTheyWereSet) {
  const String values[] = {
      u"&",     u"<",     u">",         u"\"'",           u"Smith & Co", u"AT&T",         u"R&D;x", u"a &lt; b",
      u"&#65;", u"&amp;", u"x\ty\nz\r", u" two  blanks ", u"\U0001F600", u"a\"b'c<d>e&f", u""};
  for (const String& v : values) {
    const std::string shown = StringToUtf8(v);
    Tdv4DOMDocument d;
    ASSERT_TRUE(d.loadxml(u"<r xmlns:p='urn:p'/>"));
    auto r = Supports<IDOMElement>(d.Wrap(d.DocumentElement()));
    r->setAttribute(u"k", v);
    r->setAttributeNS(u"urn:p", u"p:n", v);
    r->setAttribute(u"m", u"-");
    Supports<IDOMAttr>(r->getAttributeNode(u"m"))->setValue(v);
    r->setAttribute(u"o", u"-");
    r->getAttributeNode(u"o")->setNodeValue(v);
    for (const char16_t* name : {u"k", u"m", u"o"}) {
      EXPECT_EQ(r->getAttribute(name), v) << shown;
      EXPECT_EQ(r->getAttributeNode(name)->value(), v) << shown;
      EXPECT_EQ(r->getAttributeNode(name)->nodeValue(), v) << shown;
    }
    EXPECT_EQ(r->getAttributeNS(u"urn:p", u"n"), v) << shown;
    Tdv4DOMDocument again;
    ASSERT_TRUE(again.loadxml(d.xml())) << shown;
    auto back = Supports<IDOMElement>(again.Wrap(again.DocumentElement()));
    for (const char16_t* name : {u"k", u"m", u"o"}) EXPECT_EQ(back->getAttribute(name), v) << shown;
    EXPECT_EQ(back->getAttributeNS(u"urn:p", u"n"), v) << shown;
  }
}

TEST(Dv4Wrappers, VendorRegistryAndImplementation) {
  TDOMVendor* v = GetDOMVendor(u"NxDOM XML v4");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Utf8MessageOf<EDOMVendorError>([] { GetDOMVendor(u"MSXML"); }), "No matching DOM Vendor: \"MSXML\"");
  TIntfPtr<IDOMImplementation> i1 = v->DOMImplementation(), i2 = v->DOMImplementation();
  EXPECT_NE(i1.get(), i2.get());
  EXPECT_FALSE(i1->hasFeature(u"XML", u"1.0"));
  auto dt = i1->createDocumentType(u"r", u"pub", u"sys");
  EXPECT_EQ(dt->nodeType(), DOCUMENT_TYPE_NODE);
  TDOMNodeRef doc = i1->createDocument(u"urn:r", u"p:r", dt);
  EXPECT_EQ(doc->nodeType(), DOCUMENT_NODE);
  EXPECT_EQ(Supports<IDOMDocumentType>(doc->firstChild())->systemId(), u"sys");
  EXPECT_EQ(doc->lastChild()->namespaceURI(), u"urn:r");

  TIntfPtr<INRLXMLDocument> x = ZUDXmlFunc::NewXmlDocument(u"1.0");
  EXPECT_EQ(dynamic_cast<TNRLXmlDocument*>(x.get())->DOMVendor(), v);
}

TEST(Dv4Wrappers, FormatXMLDataIndents) {
  EXPECT_EQ(ZUDCustomXmlFunc::FormatXMLData(u"<a><b>x</b><c k='1'/><d><e/></d></a>"),
            u"<a>\r\n  <b>x</b>\r\n  <c k=\"1\"/>\r\n  <d>\r\n    <e/>\r\n  </d>\r\n</a>\r\n");
  EXPECT_EQ(ZUDCustomXmlFunc::FormatXMLData(u"<?xml version=\"1.0\"?><a>  <b/>\n</a>"),
            u"<?xml version=\"1.0\"?>\r\n<a>\r\n  <b/>\r\n</a>\r\n");
  EXPECT_THROW(ZUDCustomXmlFunc::FormatXMLData(u"<a>"), EDOMParseError);
}

// The document node's own interfaces over a loaded document: the record of the last
// load, the kept document element, the text without declaration and the lookups.
TEST(Dv4DocumentIntf, LoadsRecordErrorsAndKeepsTheDocumentElement) {
  Tdv4DOMDocument d;
  TIntfPtr<IDOMDocument> doc = Supports<IDOMDocument>(d.Wrap(d.NativeDocument()));
  ASSERT_TRUE(doc);
  auto persist = Supports<IDOMPersist>(doc);
  auto error = Supports<IDOMParseError>(doc);
  ASSERT_TRUE(persist && error);

  EXPECT_FALSE(persist->loadxml(u"<r>\n<a>x</a>\n"));
  EXPECT_GT(error->errorCode(), 0);
  EXPECT_EQ(error->reason().rfind(u"ET_", 0), 0u);
  EXPECT_GT(error->line(), 0);
  EXPECT_EQ(error->errorCode(), d.ParseError().errorCode);  // one record, however it is reached

  ASSERT_TRUE(persist->loadxml(u"<?xml version='1.0'?><r xmlns:p='urn:p'><a id='1'/><p:a/><b/></r>"));
  EXPECT_EQ(error->errorCode(), 0);
  EXPECT_EQ(error->reason(), u"");
  EXPECT_EQ(persist->xml().find(u"<?xml"), String::npos);
  EXPECT_NE(persist->xml().find(u"<r xmlns:p=\"urn:p\">"), String::npos);
  EXPECT_EQ(persist->asyncLoadState(), 0);

  TIntfPtr<IDOMElement> root = doc->documentElement();
  EXPECT_EQ(root.get(), doc->documentElement().get());
  // Names in a namespace are not found by the plain lookup, whatever their local name.
  EXPECT_EQ(doc->getElementsByTagName(u"a")->length(), 1);
  EXPECT_EQ(doc->getElementsByTagNameNS(u"urn:p", u"a")->length(), 1);
  EXPECT_EQ(doc->doctype(), nullptr);
  EXPECT_EQ(doc->getElementById(u"none"), nullptr);
  EXPECT_EQ(doc->implementation().get(), static_cast<IDOMImplementation*>(d.WrapperDOMImpl()));

  // Another element in the place of the first gets a wrapper of its own.
  doc->removeChild(root);
  doc->appendChild(doc->createElement(u"n"));
  EXPECT_EQ(doc->documentElement()->nodeName(), u"n");
  // So does the element of the next load, even through the document object.
  TIntfPtr<IDOMElement> n = doc->documentElement();
  ASSERT_TRUE(d.loadxml(u"<m/>"));
  EXPECT_EQ(doc->documentElement()->nodeName(), u"m");
  doc->setDocumentElement(nullptr);
  EXPECT_EQ(doc->documentElement(), nullptr);
  doc->setDocumentElement(doc->createElement(u"z"));
  EXPECT_EQ(Trim(Supports<IDOMPersist>(doc)->xml()), u"<z/>");
}

TEST(Dv4DocumentIntf, FactoryMembersMakeNodesOfTheDocument) {
  Tdv4DOMDocument d;
  ASSERT_TRUE(d.loadxml(u"<r/>"));
  TIntfPtr<IDOMDocument> doc = Supports<IDOMDocument>(d.Wrap(d.NativeDocument()));
  TIntfPtr<IDOMElement> r = doc->documentElement();
  const struct {
    TDOMNodeRef node;
    uint16_t type;
    const char16_t* name;
  } made[] = {
      {doc->createElement(u"e"), ELEMENT_NODE, u"e"},
      {doc->createElementNS(u"urn:x", u"x:e"), ELEMENT_NODE, u"x:e"},
      {doc->createTextNode(u"t<"), TEXT_NODE, u"#text"},
      {doc->createComment(u"c"), COMMENT_NODE, u"#comment"},
      {doc->createCDATASection(u"d"), CDATA_SECTION_NODE, u"#cdata-section"},
      {doc->createProcessingInstruction(u"pi", u"v"), PROCESSING_INSTRUCTION_NODE, u"pi"},
      {doc->createEntityReference(u"amp"), ENTITY_REFERENCE_NODE, u"amp"},
      {doc->createDocumentFragment(), DOCUMENT_FRAGMENT_NODE, u"#document-fragment"},
  };
  for (const auto& m : made) {
    ASSERT_TRUE(m.node) << StringToUtf8(m.name);
    EXPECT_EQ(m.node->nodeType(), m.type) << StringToUtf8(m.name);
    EXPECT_EQ(m.node->nodeName(), m.name);
    EXPECT_EQ(NativeNodeOf(m.node->ownerDocument()), d.NativeDocument());
  }
  for (size_t i = 0; i < 6; ++i) r->appendChild(made[i].node);
  TIntfPtr<IDOMAttr> a = doc->createAttribute(u"k");
  a->setValue(u"1");
  r->setAttributeNode(a);
  TIntfPtr<IDOMAttr> ans = doc->createAttributeNS(u"urn:y", u"y:k");
  EXPECT_EQ(ans->namespaceURI(), u"urn:y");
  EXPECT_TRUE(ans->specified());
  EXPECT_EQ(Trim(Supports<IDOMPersist>(doc)->xml()),
            u"<r k=\"1\"><e/><x:e xmlns:x=\"urn:x\"/>t&lt;<!--c--><![CDATA[d]]><?pi v?></r>");

  // A node of another document comes in as a copy.
  Tdv4DOMDocument other;
  ASSERT_TRUE(other.loadxml(u"<o><p>q</p></o>"));
  TDOMNodeRef copy = doc->importNode(other.Wrap(other.DocumentElement()), true);
  EXPECT_EQ(NativeNodeOf(copy->ownerDocument()), d.NativeDocument());
  r->appendChild(copy);
  EXPECT_NE(Trim(Supports<IDOMPersist>(doc)->xml()).find(u"<o><p>q</p></o>"), String::npos);
  EXPECT_EQ(other.DocumentElement()->ParentNode(), other.NativeDocument());
}

TEST(Dv4DocumentIntf, OptionsPrologAndRefusals) {
  Tdv4DOMDocument d;
  TDOMNodeRef node = d.Wrap(d.NativeDocument());
  auto options = Supports<IDOMParseOptions>(node);
  auto persist = Supports<IDOMPersist>(node);
  auto prolog = Supports<IDOMXMLProlog>(node);
  ASSERT_TRUE(options && persist && prolog);

  // White space goes when False is written; the read answers True all the same.
  options->setPreserveWhiteSpace(false);
  EXPECT_TRUE(options->preserveWhiteSpace());
  ASSERT_TRUE(persist->loadxml(u"<r>\n  <c> x </c>\n</r>"));
  EXPECT_EQ(Trim(persist->xml()), u"<r><c> x </c></r>");
  options->setPreserveWhiteSpace(true);
  ASSERT_TRUE(persist->loadxml(u"<r>\n  <c> x </c>\n</r>"));
  EXPECT_EQ(d.DocumentElement()->ChildNodes()->Length(), 3);

  EXPECT_FALSE(options->async() || options->resolveExternals() || options->validate());
  options->setAsync(false);
  options->setResolveExternals(false);
  options->setValidate(false);
  const std::pair<std::function<void()>, const char*> refused[] = {
      {[&] { options->setAsync(true); }, "set_async(True)"},
      {[&] { options->setResolveExternals(true); }, "set_resolveExternals(True)"},
      {[&] { options->setValidate(true); }, "set_validate(True)"},
      {[&] { persist->setOnAsyncLoad([](TObject*, int) {}); }, "set_OnAsyncLoad"},
      {[&] { persist->load(OleVariant(5)); }, "load(object)"},
      {[&] { persist->save(OleVariant(true)); }, "save(object)"},
  };
  for (const auto& [call, what] : refused)
    EXPECT_EQ(Utf8MessageOf<DOMException>(call),
              std::string("Property or Method \"") + what + "\" is not supported by DOM Vendor \"NxDOM XML v4\"");
  // Web addresses are never fetched, in any letter case.
  EXPECT_THROW(persist->load(OleVariant(u"HTTP://example.invalid/a.xml")), Exception);

  const std::pair<const char16_t*, const char16_t*> standalone[] = {
      {u"no", u"no"}, {u"yes", u"yes"}, {u"", u""}, {u"YES", u""}, {u"maybe", u""}};
  for (const auto& [written, read] : standalone) {
    prolog->setStandalone(written);
    EXPECT_EQ(prolog->standalone(), read) << StringToUtf8(written);
  }
  prolog->setVersion(u"1.0");
  EXPECT_EQ(prolog->version(), u"1.0");
  prolog->setEncoding(u"windows-1250");
  EXPECT_EQ(prolog->encoding(), u"windows-1250");
}

TEST(Dv4DocumentIntf, SaveReplacesTheFileAndLoadReadsIt) {
  nx_test::TTempFolder folder;
  folder.Write("doc.xml", "old content that is longer than the document");
  Tdv4DOMDocument d;
  auto persist = Supports<IDOMPersist>(d.Wrap(d.NativeDocument()));
  ASSERT_TRUE(persist->loadxml(u"<r>č</r>"));
  persist->save(OleVariant(folder.PathOf("doc.xml")));
  const std::string saved = nx_test::ReadFile(folder.File("doc.xml"));
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << saved;
  EXPECT_EQ(saved.find("old"), std::string::npos);

  Tdv4DOMDocument again;
  auto reread = Supports<IDOMPersist>(again.Wrap(again.NativeDocument()));
  ASSERT_TRUE(reread->load(OleVariant(folder.PathOf("doc.xml"))));
  EXPECT_EQ(Trim(reread->xml()), u"<r>č</r>");
  // A missing file raises; "https://" is no web address here either.
  EXPECT_THROW(reread->load(OleVariant(folder.PathOf("none.xml"))), Exception);
  EXPECT_THROW(reread->load(OleVariant(u"https://example.invalid/a.xml")), Exception);
}

// A document the implementation creates has the same operations and its own record of
// loads, apart from another document of the same implementation.
TEST(Dv4DocumentIntf, CreatedDocumentsLoadApartAndAreFreed) {
  Tdv4DOMDocument cursor;
  ASSERT_TRUE(cursor.loadxml(u"<cursor/>"));
  TIntfPtr<Tdv4DOMImplementation> impl(cursor.WrapperDOMImpl());
  const int before = impl->NativeDOMImpl()->Documents()->Length();
  {
    TDOMNodeRef created = impl->createDocument(String(), u"r", nullptr);
    EXPECT_EQ(impl->NativeDOMImpl()->Documents()->Length(), before + 1);
    auto persist = Supports<IDOMPersist>(created);
    ASSERT_TRUE(persist);
    EXPECT_EQ(Trim(persist->xml()), u"<r/>");
    EXPECT_FALSE(persist->loadxml(u"<broken>"));
    EXPECT_GT(Supports<IDOMParseError>(created)->errorCode(), 0);
    EXPECT_EQ(cursor.ParseError().errorCode, 0);
    ASSERT_TRUE(persist->loadxml(u"<s><t/></s>"));
    EXPECT_EQ(Supports<IDOMDocument>(created)->documentElement()->nodeName(), u"s");
    EXPECT_EQ(cursor.DocumentElement()->NodeName(), u"cursor");
    // The cursor's loads still report to the cursor.
    EXPECT_FALSE(cursor.loadxml(u"<x>"));
    EXPECT_GT(cursor.ParseError().errorCode, 0);
    EXPECT_EQ(Supports<IDOMParseError>(created)->errorCode(), 0);
  }
  // FreeDocument frees an engine document of the implementation, and only of it.
  TDomDocumentXPath* loose = NxCreate<TDomDocumentXPath>(impl->NativeDOMImpl());
  const int withLoose = impl->NativeDOMImpl()->Documents()->Length();
  impl->FreeDocument(loose);
  EXPECT_EQ(impl->NativeDOMImpl()->Documents()->Length(), withLoose - 1);
  impl->FreeDocument(nullptr);
  Tdv4DOMDocument stranger;
  EXPECT_THROW(impl->FreeDocument(stranger.NativeDocument()), DOMException);
}

TEST(Dv4DocumentIntf, AnOwnedDocumentIsFreedWithItsLastWrapper) {
  TIntfPtr<Tdv4DOMImplementation> impl(new Tdv4DOMImplementation());
  TDomImplementation* engine = impl->NativeDOMImpl();
  TDOMNodeRef created = impl->createDocument(String(), u"r", nullptr);
  EXPECT_EQ(engine->Documents()->Length(), 1);
  impl = nullptr;  // the document's wrapper holds the implementation now
  TDOMNodeRef child = created->firstChild();
  child = nullptr;
  created = nullptr;  // frees document and implementation without leaks (checked by the sanitizer)
}

}  // namespace

namespace {
// Selecting on an element: the root path gives the document, the context is the
// element, prefixes resolve from it and the hook is told of it, non-node results become
// text, hostile indexes give nothing, a free text node selects nothing, and the registry
// is empty after a hook that raises.
TEST(Dv4Wrappers, SelectingOnAnElement) {
  TWrapped w("<r xmlns:p='urn:u'><i>1</i><i>2</i><p:x/></r>");
  TDOMNodeRef r = w.Select(u"/r");
  ASSERT_TRUE(r);
  TDOMNodeRef owner = r->ownerDocument();
  ASSERT_TRUE(owner);
  auto fromR = Supports<IDOMNodeSelect>(r);
  auto root = fromR->selectNodes(u"/");
  ASSERT_EQ(root->length(), 1);
  auto asDoc = Supports<IDOMDocument>(root->item(0));
  ASSERT_TRUE(asDoc);
  EXPECT_EQ(NativeNodeOf(asDoc->documentElement()), w.doc.DocumentElement());
  EXPECT_TRUE(Supports<IDOMDocument>(fromR->selectNode(u"/")));
  // the context is the node selected on
  EXPECT_EQ(fromR->selectNode(u"count(i)")->nodeValue(), u"2");
  EXPECT_EQ(fromR->selectNode(u"name(.)")->nodeValue(), u"r");
  EXPECT_EQ(fromR->selectNode(u"1 = 1")->nodeValue(), u"true");
  EXPECT_EQ(fromR->selectNode(u"1 div 0")->nodeValue(), u"Infinity");
  EXPECT_EQ(fromR->selectNodes(u"1 = 2")->item(0)->nodeValue(), u"false");
  // prefixes resolve from the context node when no hook is set
  EXPECT_TRUE(fromR->selectNode(u"p:x"));
  // the hook is given the node selected on
  TDomNode* seen = nullptr;
  SetDv4LookupNamespaceHook([&](const TDOMNodeRef& AContext, const String&, String&) { seen = NativeNodeOf(AContext); });
  fromR->selectNode(u"q:x");
  SetDv4LookupNamespaceHook(nullptr);
  EXPECT_EQ(seen, w.doc.DocumentElement());
  // hostile indexes
  auto items = fromR->selectNodes(u"i");
  EXPECT_FALSE(items->item(-1));
  EXPECT_FALSE(items->item(2));
  EXPECT_FALSE(items->item(INT_MAX));
  EXPECT_FALSE(items->item(INT_MIN));
  // a free text node has no document: it selects nothing
  TDOMNodeRef count = fromR->selectNode(u"count(i)");
  EXPECT_FALSE(Supports<IDOMNodeSelect>(count)->selectNode(u"1"));
  EXPECT_FALSE(Supports<IDOMNodeSelect>(count)->selectNodes(u"1"));
  // a hook that raises: the registry is empty afterwards
  SetDv4LookupNamespaceHook([](const TDOMNodeRef&, const String&, String&) { throw EInvalidOperation(u"hook"); });
  try {
    fromR->selectNode(u"q:x");
  } catch (const Exception&) {
  }
  SetDv4LookupNamespaceHook(nullptr);
  EXPECT_EQ(FindWrapper(w.doc.DocumentElement()), nullptr);
  // the first node of a selection lives while the wrapper does
  TDOMNodeRef first = fromR->selectNode(u"i");
  fromR->selectNodes(u"i");
  EXPECT_EQ(Supports<IDOMNodeEx>(first)->text(), u"1");
}
}  // namespace

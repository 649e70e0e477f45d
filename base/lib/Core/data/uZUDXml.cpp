/*
 * Wraps a DOM document that exists just while the wrapper is active, and pretty-prints XML text.
 * Activation asks the selected vendor for an implementation and builds fDOM from it; DOM() gives
 * access to that document and throws when there is none. The load methods share Load, which
 * activates, passes the parse options on, runs the given reader and drops the DOM again on
 * failure. FormatXMLData loads its text through such a document and walks the tree to write it
 * indented.
 */
#include "base/lib/Core/data/uZUDXml.h"

#include "base/lib/Core/data/iZUDXmlFunc.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/OwnedPtr.h"

namespace {
const char16_t* const SInactiveDocument = u"No active document";
const char16_t* const SLine = u"Line";
}  // namespace

TNRLXmlDocument::TNRLXmlDocument() { ActivateDOMVendor(); }

TNRLXmlDocument::~TNRLXmlDocument() = default;

void TNRLXmlDocument::ActivateDOMVendor() {
  TDOMVendor* vendor = GetDOMVendor(Tdv4DOMDocument::cVendorName);
  // Selecting the vendor already in use keeps the DOM and its content. A different vendor drops
  // it, because that DOM was built from the old vendor's implementation.
  if (vendor == fVendor) return;
  fDOM.reset();
  fVendor = vendor;
}

void TNRLXmlDocument::SetActive(bool AValue) {
  if (!AValue) {
    fDOM.reset();
    return;
  }
  // Activating an active document keeps its content, so Load then reads into the DOM that is
  // already there.
  if (fDOM) return;
  NX_ASSERT(fVendor != nullptr, u"Assertion failure");
  TIntfPtr<IDOMImplementation> impl = fVendor->DOMImplementation();
  TIntfPtr<Tdv4DOMImplementation> own(dynamic_cast<Tdv4DOMImplementation*>(impl.get()));
  if (!own)
    throw EDOMVendorError(u"The DOM vendor \"" + fVendor->Description() +
                          u"\" does not give an implementation of this framework.");
  fDOM = std::make_unique<Tdv4DOMDocument>(own);
}

Tdv4DOMDocument& TNRLXmlDocument::DOM() {
  if (!fDOM) throw EXMLDocError(SInactiveDocument);
  return *fDOM;
}

void TNRLXmlDocument::SetPreserveWhiteSpace(bool AValue) {
  if (AValue)
    fParseOptions.Include(TParseOption::poPreserveWhiteSpace);
  else
    fParseOptions.Exclude(TParseOption::poPreserveWhiteSpace);
}

TDomElement* TNRLXmlDocument::CreateElement(const String& ATagName, const String& ANamespaceURI) {
  return TDomElement::CreateNS(DOM().NativeDocument(), ANamespaceURI, ATagName);
}

TDomElement* TNRLXmlDocument::AddChild(TDomNode* AParent, const String& ATagName) {
  NX_ASSERT(AParent != nullptr, u"Assertion failure");
  String name = ATagName;
  String uri;
  // A prefixed name takes its namespace from what the parent has in scope for that prefix. A plain
  // name joins the parent's namespace and prefix: "item" under "x:list" becomes "x:item".
  if (ZUDCustomXmlFunc::IsPrefixed(ATagName)) {
    uri = AParent->LookupNamespaceURI(ZUDCustomXmlFunc::ExtractPrefix(ATagName));
  } else {
    if (!AParent->Prefix().empty()) name = AParent->Prefix() + u":" + ATagName;
    uri = AParent->NamespaceURI();
  }
  // The element stays owned here until AppendChild has succeeded, so it is freed when the append
  // throws. After that the caller gets a plain pointer to a node in the tree.
  TOwnedPtr<TDomElement> e(CreateElement(name, uri));
  DOM().AppendChild(AParent, e.get());
  return e.release();
}

void TNRLXmlDocument::SetNodeText(TDomNode* ANode, const String& AText) {
  NX_ASSERT(ANode != nullptr, u"Assertion failure");
  TDomNode* first = ANode->FirstChild();
  if (!first) {
    DOM().SetText(ANode, AText);
    return;
  }
  // A single text or CDATA child is overwritten in place, which keeps its node type. Mixed content
  // or child elements are refused, since setting a text would have to discard them.
  bool onlyText = first == ANode->LastChild() &&
                  (first->NodeType() == ntText_Node || first->NodeType() == ntCDATA_Section_Node);
  if (!onlyText) throw EHierarchy_Request_Err(u"Element has complex content; its text cannot be set.");
  first->SetNodeValue(AText);
}

void TNRLXmlDocument::RaiseParseError(const TParseErrorInfo& AError) {
  // The reason, "Line: <n>" and the start of the offending text, one a line.
  EDOMParseError e(Format(u"%s%s%s: %d%s%s", {AError.reason, String(u"\r\n"), String(SLine), AError.line,
                                             String(u"\r\n"), AError.srcText.substr(0, 40)}));
  // The message shows at most 40 characters of the source; SrcText carries the whole text from
  // AError.
  e.Reason = AError.reason;
  e.ErrorCode = AError.errorCode;
  e.Line = AError.line;
  e.LinePos = AError.linePos;
  e.FilePos = AError.filePos;
  e.SrcText = AError.srcText;
  throw e;
}

void TNRLXmlDocument::Load(const std::function<bool(Tdv4DOMDocument&)>& ALoad) {
  SetActive(true);
  Tdv4DOMDocument& dom = *fDOM;
  bool ok = false;
  try {
    // The options must reach the DOM before the reader runs, because they govern how it parses.
    dom.SetPreserveWhitespace(fParseOptions.Contains(TParseOption::poPreserveWhiteSpace));
    dom.setResolveExternals(fParseOptions.Contains(TParseOption::poResolveExternals));
    dom.setValidate(fParseOptions.Contains(TParseOption::poValidateOnParse));
    dom.setAsync(fParseOptions.Contains(TParseOption::poAsyncLoad));
    ok = ALoad(dom);
  } catch (...) {
    SetActive(false);
    throw;
  }
  if (ok) return;
  // The error is copied out first, because deactivating destroys the DOM it is read from.
  const TParseErrorInfo error = dom.ParseError();
  SetActive(false);
  RaiseParseError(error);
}

void TNRLXmlDocument::LoadFromStream(TStream& AStream) {
  Load([&](Tdv4DOMDocument& dom) {
    // Reading starts at the beginning of the stream wherever the caller left its position.
    AStream.SetPosition(0);
    return dom.loadFromStream(AStream);
  });
}

void TNRLXmlDocument::LoadFromFile(const String& AFileName) {
  Load([&](Tdv4DOMDocument& dom) { return dom.load(AFileName); });
}

void TNRLXmlDocument::LoadFromXML(const String& AText) {
  Load([&](Tdv4DOMDocument& dom) { return dom.loadxml(AText); });
}

String TNRLXmlDocument::DocTypeSystemId() {
  TDomDocumentTypeDecl* dt = DOM().NativeDocument()->DoctypeDecl();
  return dt ? dt->SystemId() : String();
}

void TNRLXmlDocument::ReplaceDocumentElement(TDomNode* ANode) {
  Tdv4DOMDocument& dom = DOM();
  TDomElement* old = dom.DocumentElement();
  NX_ASSERT(ANode != nullptr && old != nullptr, u"Assertion failure");
  dom.ReplaceChild(dom.NativeDocument(), ANode, old);
}

String TNRLXmlDocument::GetTrimmedXML() {
  String s = XML();
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

// ---------------------------------------------------------------------------

String ZUDCustomXmlFunc::ExtractLocalName(const String& AQualifiedName) {
  // The split is at the first colon, as in ExtractPrefix: "a:b:c" gives the prefix "a" and the
  // local name "b:c".
  size_t p = AQualifiedName.find(u':');
  return p == String::npos ? AQualifiedName : AQualifiedName.substr(p + 1);
}

String ZUDCustomXmlFunc::ExtractPrefix(const String& AQualifiedName) {
  size_t p = AQualifiedName.find(u':');
  return p == String::npos ? String() : AQualifiedName.substr(0, p);
}

bool ZUDCustomXmlFunc::IsPrefixed(const String& AName) { return AName.find(u':') != String::npos; }

// The text indented: one element or other node a line, two blanks a level, CR LF
// line ends; an element holding only text stays on one line with it. The XML
// declaration is kept when the text has one. A text that does not parse raises
// EDOMParseError.
String ZUDCustomXmlFunc::FormatXMLData(const String& AXMLData) {
  TNRLXmlDocument doc;
  doc.SetPreserveWhiteSpace(false);
  doc.LoadFromXML(AXMLData);
  Tdv4DOMDocument* dom = doc.DOMDocument();
  String out;
  const String trimmed = TrimWhiteSpace(AXMLData);
  if (trimmed.rfind(u"<?xml", 0) == 0) {
    out = u"<?xml version=\"" + (dom->version().empty() ? String(u"1.0") : dom->version()) + u"\"";
    if (!dom->encoding().empty()) out += u" encoding=\"" + dom->encoding() + u"\"";
    if (!dom->standalone().empty()) out += u" standalone=\"" + dom->standalone() + u"\"";
    out += u"?>\r\n";
  }
  // One node as the serializer writes it, without its line end.
  auto nodeText = [&](TDomNode* n) {
    // Line ends are stripped because the walk below writes its own CR LF after each piece.
    String t = dom->NodeXml(n);
    while (!t.empty() && (t.back() == u'\r' || t.back() == u'\n')) t.pop_back();
    return t;
  };
  auto onlyText = [](TDomNode* n) {
    // A node without children passes as well; entity references count as text.
    for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling())
      if (c->NodeType() != ntText_Node && c->NodeType() != ntCDATA_Section_Node && c->NodeType() != ntEntity_Reference_Node)
        return false;
    return true;
  };
  auto startTag = [&](TDomNode* n) {
    // A childless copy serializes as an empty element with its attributes, so the start tag can be
    // made from it: <a x="1"/> becomes <a x="1">.
    TOwnedPtr<TDomNode> shallow(n->CloneNode(false));
    String t = nodeText(shallow.get());
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, u"/>") == 0) t.replace(t.size() - 2, 2, u">");
    return t;
  };
  // A walk of the document's children in document order without recursion.
  TDomNode* root = dom->NativeDocument();
  // The level is the number of start tags written and not yet closed. For <a><b/><c>t</c></a> the
  // walk writes <a>, then b and c indented by two blanks, and closes a after c at level 0.
  int level = 0;
  TDomNode* n = root->FirstChild();
  while (n) {
    const String indent(static_cast<size_t>(level) * 2, u' ');
    const bool open = n->NodeType() == ntElement_Node && n->HasChildNodes() && !onlyText(n);
    if (open) {
      out += indent + startTag(n) + u"\r\n";
      ++level;
      n = n->FirstChild();
      continue;
    }
    out += indent + nodeText(n) + u"\r\n";
    // After a last sibling the walk climbs, closing each parent it leaves, until one has a next
    // sibling or the document node is reached. The document node has no tag, so it ends the walk
    // before the level is lowered.
    while (n && !n->NextSibling()) {
      n = n->ParentNode();
      if (!n || n == root) {
        n = nullptr;
        break;
      }
      --level;
      out += String(static_cast<size_t>(level) * 2, u' ') + u"</" + n->NodeName() + u">\r\n";
    }
    if (n) n = n->NextSibling();
  }
  return out;
}

TIntfPtr<INRLXMLDocument> ZUDXmlFunc::NewXmlDocument(const String& AVersion) {
  TNRLXmlDocument* doc = NxCreate<TNRLXmlDocument>();
  // The interface pointer takes hold of the object before the calls that may throw.
  TIntfPtr<INRLXMLDocument> d = doc;
  doc->ActivateDOMVendor();
  d->SetActive(true);
  // The version can be set only on an active document, because SetVersion goes through DOM().
  if (!AVersion.empty()) d->SetVersion(AVersion);
  return d;
}

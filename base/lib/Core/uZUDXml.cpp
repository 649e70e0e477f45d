/*
 * Wraps the DOM engine document with loading that raises on failure, namespace-aware element
 * creation and text formatting. Each load first hands the white-space setting to the engine
 * document, then passes the result to one check that turns the recorded parse error into an
 * exception. Insertions go through the engine wrapper rather than the node itself, so that missing
 * namespace declarations are added. The formatter loads its text into a temporary document of the
 * same class and walks the tree to write it indented.
 */
#include "base/lib/Core/uZUDXml.h"

#include "base/lib/Core/iZUDXmlFunc.h"
#include "nx/nrtl/uRtlXmlRules.h"

TNRLXmlDocument::TNRLXmlDocument() : fDOM(std::make_unique<Tdv4DOMDocument>()) { ActivateDOMVendor(); }

void TNRLXmlDocument::ActivateDOMVendor() { fVendor = GetDOMVendor(Tdv4DOMDocument::cVendorName); }

TNRLXmlDocument::~TNRLXmlDocument() = default;

TDomElement* TNRLXmlDocument::CreateElement(const String& ATagName, const String& ANamespaceURI) {
  return TDomElement::CreateNS(fDOM->NativeDocument(), ANamespaceURI, ATagName);
}

// A prefixed name takes the namespace its prefix has in scope at the parent. An unprefixed name
// takes over the parent's prefix and namespace: adding "b" under "p:a" creates "p:b".
TDomElement* TNRLXmlDocument::AddChild(TDomNode* AParent, const String& ATagName) {
  NX_ASSERT(AParent != nullptr, u"Assertion failure");
  String name = ATagName;
  String uri;
  if (ZUDCustomXmlFunc::IsPrefixed(ATagName)) {
    uri = AParent->LookupNamespaceURI(ZUDCustomXmlFunc::ExtractPrefix(ATagName));
  } else {
    if (!AParent->Prefix().empty()) name = AParent->Prefix() + u":" + ATagName;
    uri = AParent->NamespaceURI();
  }
  TDomElement* e = CreateElement(name, uri);
  try {
    fDOM->AppendChild(AParent, e);
  } catch (...) {
    // The element is not in the tree when the insertion fails, so it is freed here before the
    // error goes on.
    TObject::Free(e);
    throw;
  }
  return e;
}

// An empty node gets a new text node; a single text or CDATA child keeps its node and only its
// value changes. Any other content raises, so child elements are never dropped silently.
void TNRLXmlDocument::SetNodeText(TDomNode* ANode, const String& AText) {
  NX_ASSERT(ANode != nullptr, u"Assertion failure");
  TDomNode* first = ANode->FirstChild();
  if (!first) {
    fDOM->SetText(ANode, AText);
    return;
  }
  bool onlyText = first == ANode->LastChild() &&
                  (first->NodeType() == ntText_Node || first->NodeType() == ntCDATA_Section_Node);
  if (!onlyText) throw EHierarchy_Request_Err(u"Element has complex content; its text cannot be set.");
  first->SetNodeValue(AText);
}

void TNRLXmlDocument::CheckLoaded(bool AOk) {
  if (AOk) return;
  const TParseErrorInfo& pe = fDOM->ParseError();
  // The message shows at most 40 characters of the offending text; SrcText on the exception
  // carries all of it.
  String msg = pe.reason + u"\r\n" + u"Line: " + IntToStr(pe.line) + u"\r\n" + pe.srcText.substr(0, 40);
  EDOMParseError e(msg);
  e.Reason = pe.reason;
  e.ErrorCode = pe.errorCode;
  e.Line = pe.line;
  e.LinePos = pe.linePos;
  e.FilePos = pe.filePos;
  e.SrcText = pe.srcText;
  throw e;
}

void TNRLXmlDocument::LoadFromStream(TStream& AStream) {
  fDOM->SetPreserveWhitespace(fPreserveWhiteSpace);
  // Reading starts at the beginning, whatever position the caller left the stream at.
  AStream.SetPosition(0);
  CheckLoaded(fDOM->loadFromStream(AStream));
}

void TNRLXmlDocument::LoadFromFile(const String& AFileName) {
  fDOM->SetPreserveWhitespace(fPreserveWhiteSpace);
  CheckLoaded(fDOM->load(AFileName));
}

void TNRLXmlDocument::LoadFromXML(const String& AText) {
  fDOM->SetPreserveWhitespace(fPreserveWhiteSpace);
  CheckLoaded(fDOM->loadxml(AText));
}

String TNRLXmlDocument::XML() { return fDOM->DocumentText(); }

String TNRLXmlDocument::DocTypeSystemId() {
  TDomDocumentTypeDecl* dt = fDOM->NativeDocument()->DoctypeDecl();
  return dt ? dt->SystemId() : String();
}

// Both the new node and a present document element are required; an empty document fails the
// assertion.
void TNRLXmlDocument::ReplaceDocumentElement(TDomNode* ANode) {
  TDomElement* old = fDOM->DocumentElement();
  NX_ASSERT(ANode != nullptr && old != nullptr, u"Assertion failure");
  fDOM->ReplaceChild(fDOM->NativeDocument(), ANode, old);
}

// Trims every character up to and including the blank, so control characters and line ends go too;
// text made only of these gives an empty string.
String TNRLXmlDocument::GetTrimmedXML() {
  String s = XML();
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

// ---------------------------------------------------------------------------

String ZUDCustomXmlFunc::ExtractLocalName(const String& AQualifiedName) {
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
  // Old indentation must be dropped on loading, or it would come back as text nodes between the
  // new lines.
  doc.SetPreserveWhiteSpace(false);
  doc.LoadFromXML(AXMLData);
  Tdv4DOMDocument* dom = doc.DOMDocument();
  String out;
  const String trimmed = TrimWhiteSpace(AXMLData);
  if (trimmed.rfind(u"<?xml", 0) == 0) {
    // The declaration is rebuilt from the parsed values, with version 1.0 standing in for an empty
    // one.
    out = u"<?xml version=\"" + (dom->version().empty() ? String(u"1.0") : dom->version()) + u"\"";
    if (!dom->encoding().empty()) out += u" encoding=\"" + dom->encoding() + u"\"";
    if (!dom->standalone().empty()) out += u" standalone=\"" + dom->standalone() + u"\"";
    out += u"?>\r\n";
  }
  // One node as the serializer writes it, without its line end.
  auto nodeText = [&](TDomNode* n) {
    String t = dom->NodeXml(n);
    while (!t.empty() && (t.back() == u'\r' || t.back() == u'\n')) t.pop_back();
    return t;
  };
  auto onlyText = [](TDomNode* n) {
    for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling())
      if (c->NodeType() != ntText_Node && c->NodeType() != ntCDATA_Section_Node && c->NodeType() != ntEntity_Reference_Node)
        return false;
    return true;
  };
  // Gets the start tag with its attributes by serializing a childless copy: <a x="1"/> becomes <a
  // x="1">. The copy is freed on both paths.
  auto startTag = [&](TDomNode* n) {
    TDomNode* shallow = n->CloneNode(false);
    String t;
    try {
      t = nodeText(shallow);
    } catch (...) {
      TObject::Free(shallow);
      throw;
    }
    TObject::Free(shallow);
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, u"/>") == 0) t.replace(t.size() - 2, 2, u">");
    return t;
  };
  // A walk of the document's children in document order without recursion.
  TDomNode* root = dom->NativeDocument();
  int level = 0;
  TDomNode* n = root->FirstChild();
  while (n) {
    const String indent(static_cast<size_t>(level) * 2, u' ');
    // Only elements with something other than text inside are opened over several lines; an empty
    // element is written whole by nodeText.
    const bool open = n->NodeType() == ntElement_Node && n->HasChildNodes() && !onlyText(n);
    if (open) {
      out += indent + startTag(n) + u"\r\n";
      ++level;
      n = n->FirstChild();
      continue;
    }
    out += indent + nodeText(n) + u"\r\n";
    // After a last sibling, climbs and closes each finished parent until one has a next sibling.
    // For <a><b>t</b><c/></a>, c has none, so </a> is written at level 0, and reaching the root
    // then ends the walk.
    while (n && !n->NextSibling()) {
      n = n->ParentNode();
      if (!n || n == root) {
        n = nullptr;
        break;
      }
      // Lowered before writing, so the end tag lines up with its start tag.
      --level;
      out += String(static_cast<size_t>(level) * 2, u' ') + u"</" + n->NodeName() + u">\r\n";
    }
    if (n) n = n->NextSibling();
  }
  return out;
}

TIntfPtr<INRLXMLDocument> ZUDXmlFunc::NewXmlDocument(const String& AVersion) {
  TNRLXmlDocument* doc = NxCreate<TNRLXmlDocument>();
  // The interface reference is taken before the calls that may raise, so the object has an owner
  // by then.
  TIntfPtr<INRLXMLDocument> d = doc;
  doc->ActivateDOMVendor();
  if (!AVersion.empty()) d->SetVersion(AVersion);
  return d;
}

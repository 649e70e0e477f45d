/*
 * Keeps the list of documents that belong to a DOM implementation, passes errors, node changes and
 * XPath requests on to the handlers assigned to it, and loads external entities as text. A load
 * runs from the resolver's stream through byte-order mark, first decoding, declaration and, where
 * the declared encoding differs, a second decoding, to text with uniform line ends. The resolver
 * is shared, not owned, and must be set before a load. Failures of a load come back partly as
 * error codes and partly as exceptions, so callers need to handle both.
 */
#include "nx/nrtl/uRtlDomImplementation.h"

#include <algorithm>
#include <iterator>

#include "nx/nrtl/uRtlDomDocuments.h"
#include "nx/nrtl/uRtlXmlRules.h"
#include "platform/CodePages.h"

namespace {

// Xml has a version without an encoding, or a standalone part; Text has an encoding without a
// version; XmlOrText has both and can head either kind of entity.
enum class TDeclKind { None, Xml, Text, XmlOrText };

// What the head of an external entity declares.
struct TEntityDecl {
  TDeclKind kind = TDeclKind::None;
  bool malformed = false;
  String version = u"1.0";
  String encoding;
  // Stays 0 when there is no declaration or it is malformed, so the text is then kept whole.
  size_t end = 0;  // code units taken by the declaration
};

// Walks the text once with pos, narrowing kind as parts turn up or are absent. For <?xml
// version="1.0" encoding="UTF-8"?> the kind stays XmlOrText and end becomes 38.
TEntityDecl ReadDeclaration(const String& t) {
  TEntityDecl d;
  if (t.compare(0, 5, u"<?xml") != 0) return d;
  d.kind = TDeclKind::XmlOrText;
  size_t pos = 5;
  // Yields a null character past the end, so the tests below need no bounds check of their own.
  auto at = [&](size_t i) -> char16_t { return i < t.size() ? t[i] : u'\0'; };
  // The result matters between parts: version="1.0"encoding="UTF-8" fails because no space was
  // seen before the second name.
  auto skipSpace = [&] {
    bool any = false;
    while (IsXmlWhiteSpace(at(pos))) {
      ++pos;
      any = true;
    }
    return any;
  };
  auto word = [&](StringView w) {
    if (t.compare(pos, w.size(), w.data(), w.size()) != 0) return false;
    pos += w.size();
    return true;
  };
  // = "value" with the value's characters tested one by one
  auto value = [&](String& out, auto firstOk, auto restOk) {
    skipSpace();
    if (at(pos) != u'=') return false;
    ++pos;
    skipSpace();
    char16_t q = at(pos);
    if (q != u'"' && q != u'\'') return false;
    ++pos;
    size_t start = pos;
    while (pos < t.size() && t[pos] != q) {
      if (!(pos == start ? firstOk(t[pos]) : restOk(t[pos]))) return false;
      ++pos;
    }
    if (pos >= t.size() || pos == start) return false;
    out = t.substr(start, pos - start);
    ++pos;
    return true;
  };
  auto versionChar = [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; };
  auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  auto encChar = [&](char16_t c) {
    return letter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
  };
  // Parts read before the failure stay in the result, so malformed has to be tested before they
  // are used.
  auto fail = [&] {
    d.malformed = true;
    return d;
  };
  bool space = skipSpace();
  if (at(pos) == u'v') {
    if (!space || !word(u"version") || !value(d.version, versionChar, versionChar)) return fail();
    space = skipSpace();
  } else {
    d.kind = TDeclKind::Text;
  }
  if (at(pos) == u'e') {
    if (!space || !word(u"encoding") || !value(d.encoding, letter, encChar)) return fail();
    space = skipSpace();
  } else {
    // With neither version nor encoding nothing valid is declared; with a version alone it can
    // only be an XML declaration.
    if (d.kind == TDeclKind::Text) return fail();
    d.kind = TDeclKind::Xml;
  }
  if (at(pos) == u's') {
    String sd;
    if (!space || d.kind == TDeclKind::Text || !word(u"standalone") ||
        !value(sd, letter, letter) || (sd != u"yes" && sd != u"no"))
      return fail();
    d.kind = TDeclKind::Xml;
    skipSpace();
  }
  if (!word(u"?>")) return fail();
  d.end = pos;
  return d;
}

// The code page of an encoding name; 0 when the engine has no codec for it.
Cardinal CodePageOfEncoding(const String& name) {
  String n = UpperCase(name);
  if (n == u"UTF-8") return CP_UTF8;
  if (n == u"UTF-16LE" || n == u"UTF-16") return CP_UTF16LE;
  if (n == u"UTF-16BE") return CP_UTF16BE;
  if (n == u"US-ASCII") return 20127;
  if (n == u"KOI8-R") return 20866;
  if (n.rfind(u"ISO-8859-", 0) == 0) {
    int part = StrToIntDef(n.substr(9), 0);
    // ISO-8859-1 gives 28591 and ISO-8859-15 gives 28605. A suffix that is no number becomes 0 and
    // falls outside the ranges.
    if ((part >= 1 && part <= 10) || part == 13 || part == 14 || part == 15) return static_cast<Cardinal>(28590 + part);
    return 0;
  }
  if (n.rfind(u"WINDOWS-", 0) == 0) {
    int cp = StrToIntDef(n.substr(8), 0);
    return cp >= 1250 && cp <= 1258 ? static_cast<Cardinal>(cp) : 0;
  }
  if (n == u"IBM852" || n == u"CP852") return 852;
  return 0;
}

// Turns CR LF pairs and lone CRs into LF: "a\r\nb\rc" becomes "a\nb\nc".
String NormalizeLineEnds(const String& s) {
  String r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      r += u'\n';
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    } else {
      r += s[i];
    }
  }
  return r;
}

}  // namespace

TDomImplementation::TDomImplementation(TComponent* aOwner)
    : TDomBaseComponent(aOwner), fDocuments(std::make_unique<TDomNodeList>(&fOwnedDocumentsList)) {}

TDomImplementation::~TDomImplementation() {
  Clear();
  SetResourceResolver(nullptr);
}

// Clear frees what is listed here and duplicates are not looked for, so a document must be entered
// once.
void TDomImplementation::RegisterDocument(TDomCustomDocument* doc) { fOwnedDocumentsList.push_back(doc); }

// Takes the document off the list without freeing it; one that is not listed is ignored.
void TDomImplementation::UnregisterDocument(TDomCustomDocument* doc) {
  auto it = std::find(fOwnedDocumentsList.begin(), fOwnedDocumentsList.end(), doc);
  if (it != fOwnedDocumentsList.end()) fOwnedDocumentsList.erase(it);
}

void TDomImplementation::Clear() {
  while (!fOwnedDocumentsList.empty()) {
    auto* doc = static_cast<TDomCustomDocument*>(fOwnedDocumentsList.back());
    fOwnedDocumentsList.pop_back();
    // The entry is already gone and the back link is cut before the document is freed, so its
    // destruction finds no way back into this list.
    doc->fDOMImpl = nullptr;
    TObject::Free(doc);
  }
}

// Moves the free notification from the old resolver to the new one, which lets Notification drop
// the pointer when the resolver is destroyed first.
void TDomImplementation::SetResourceResolver(TCustomResourceResolver* value) {
  if (value == fResourceResolver) return;
  if (fResourceResolver) fResourceResolver->RemoveFreeNotification(this);
  fResourceResolver = value;
  if (fResourceResolver) fResourceResolver->FreeNotification(this);
}

void TDomImplementation::Notification(TComponent* aComponent, TOperation operation) {
  TDomBaseComponent::Notification(aComponent, operation);
  if (operation == TOperation::opRemove && aComponent == fResourceResolver) fResourceResolver = nullptr;
}

bool TDomImplementation::HandleError(TObject* sender, TDomError* error) {
  if (!error) throw ENot_Supported_Err(u"Not supported error.");
  bool go = true;
  FireError(sender, error, go);
  return go;
}

void TDomImplementation::FireError(TObject* sender, TDomError* error, bool& go) {
  // The preset stands when no handler is assigned or error events are disabled: fatal errors stop,
  // others go on.
  go = error->Severity() != DOM_SEVERITY_FATAL_ERROR;
  if (OnError && !ErrorEventsDisabled()) OnError(sender, error, go);
}

std::unique_ptr<std::istream> TDomImplementation::ResolveResourceAsStream(const String& aBaseURI, String& publicId,
                                                                          String& systemId) {
  if (!fResourceResolver) throw ENot_Found_Err(u"No resource resolver assigned to DOM implementation.");
  return fResourceResolver->ResolveResource(aBaseURI, publicId, systemId);
}

void TDomImplementation::FireAttrModified(TDomNode* modifiedNode, TDomAttrChange attrChange, TDomAttr* relatedAttr) {
  if (OnAttrModified) OnAttrModified(this, modifiedNode, attrChange, relatedAttr);
}
void TDomImplementation::FireCharacterDataModified(TDomNode* node) {
  if (OnCharacterDataModified) OnCharacterDataModified(this, node);
}
void TDomImplementation::FireNodeClearing(TDomNode* node) {
  if (OnNodeClearing) OnNodeClearing(this, node);
}
void TDomImplementation::FireNodeInserted(TDomNode* node) {
  if (OnNodeInserted) OnNodeInserted(this, node);
}
void TDomImplementation::FireNodeRemoving(TDomNode* node) {
  if (OnNodeRemoving) OnNodeRemoving(this, node);
}

// Without a handler, value stays as the caller set it.
void TDomImplementation::FireRequestXPathFunctionResult(const String& namespaceURI, const String& localName,
                                                        TDomNode* contextNode, int contextPosition, int contextSize,
                                                        const std::vector<TDomXPathSyntaxNode*>& arguments,
                                                        TDomXPathCustomResult*& value) {
  if (OnRequestXPathFunctionResult)
    OnRequestXPathFunctionResult(namespaceURI, localName, contextNode, contextPosition, contextSize, arguments, value);
}

void TDomImplementation::FireRequestXPathVariable(TXPathExpression* sender, const String& namespaceURI,
                                                  const String& localName, TDomXPathCustomResult*& value) {
  if (OnRequestXPathVariable) OnRequestXPathVariable(sender, namespaceURI, localName, value);
}

// s is emptied first and filled only at the end, so it is empty after any failure. A missing
// resolver and encoding trouble raise exceptions, and error is then left unassigned.
void TDomImplementation::ResolveResourceAsWideString(const String& aBaseURI, String& publicId, String& systemId,
                                                     String& s, TXmlErrorType& error) {
  s.clear();
  std::unique_ptr<std::istream> stream = ResolveResourceAsStream(aBaseURI, publicId, systemId);
  if (!stream) {
    error = ET_EXT_ENTITY_RESOURCE_NOT_FOUND;
    return;
  }
  std::string bytes{std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>()};
  stream.reset();
  // The byte-order mark chooses the first codec; without one the text is UTF-8.
  Cardinal cp = CP_UTF8;
  size_t skip = 0;
  bool bom = true;
  auto starts = [&](std::string_view m) { return bytes.compare(0, m.size(), m) == 0; };
  if (starts("\xEF\xBB\xBF")) {
    skip = 3;
  } else if (starts("\xFF\xFE")) {
    cp = CP_UTF16LE;
    skip = 2;
  } else if (starts("\xFE\xFF")) {
    cp = CP_UTF16BE;
    skip = 2;
  } else {
    bom = false;
  }
  std::string_view body = std::string_view(bytes).substr(skip);
  String text = CodePageToString(body, cp);
  // The first decoding only has to make the declaration legible; the rest may be decoded again
  // below.
  TEntityDecl decl = ReadDeclaration(text);
  String rest = text.substr(decl.malformed ? 0 : decl.end);
  if (!decl.malformed && !decl.encoding.empty()) {
    String name = UpperCase(decl.encoding);
    Cardinal declared = CodePageOfEncoding(decl.encoding);
    bool utf16Alias = name == u"UTF-16LE" || name == u"UTF-16" || name == u"UCS-4LE";
    // A text marked FF FE that declares ISO-8859-1 is refused here, while one marked EF BB BF that
    // declares utf-8 passes and needs no second decoding.
    if (bom && ((cp == CP_UTF16LE && !utf16Alias) || (cp == CP_UTF8 && declared != CP_UTF8)))
      throw EConvertError(u"Declared encoding does not match byte order mark.");
    Cardinal next = cp;
    if (name == u"UTF-16") {
      if (!bom)
        next = CP_UTF16BE;
      else if (cp == CP_UTF8)
        throw EConvertError(u"Declared encoding does not match byte order mark.");
    } else {
      // This comes before the check of the declaration's kind, so an unknown encoding raises even
      // where the declaration would be refused anyway.
      if (declared == 0 || !IsCodePageSupported(declared)) throw ENot_Supported_Err(u"Encoding not supported error.");
      next = declared;
    }
    if (next != cp) {
      // The declaration is ASCII: one code unit per byte, or two in UTF-16.
      size_t unit = (cp == CP_UTF16LE || cp == CP_UTF16BE) ? 2 : 1;
      // Decodes again from the bytes after the declaration: 38 code units are 38 bytes, or 76 in
      // UTF-16. The byte-order mark is already cut from body, and min keeps substr from throwing.
      rest = CodePageToString(body.substr(std::min(body.size(), decl.end * unit)), next);
    }
  }
  // An external entity may do without a declaration, but one with a version and no encoding, or
  // with standalone, is refused.
  if (decl.malformed || decl.kind == TDeclKind::Xml) {
    error = ET_INVALID_TEXT_DECL;
    return;
  }
  if (!IsXmlVersion1(decl.version)) {
    error = ET_XML_VERSION_NOT_SUPPORTED;
    return;
  }
  error = ET_NONE;
  s = NormalizeLineEnds(rest);
}

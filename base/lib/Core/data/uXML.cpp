/*
 * Keeps an XML tree together with a cursor, so that reads, searches and writes start at the
 * current node and moves replace it. The cursor is fNode; null there stands for the document
 * element, which is where a freshly loaded document starts. Clones share the tree through
 * fXMLDocument but move on their own, so an edit through one shows in the others. A document has
 * to be created or loaded before its content is used, or an assertion fails. Child lookups by name
 * take the first match in document order, and typed reads convert that child's direct text, using
 * the caller's default only when the child is missing.
 */
#include "base/lib/Core/data/uXML.h"

#include "base/lib/Core/data/iZUDXmlFunc.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/data/uRtlDomVendor.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "nx/zud/text/aConsts.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/text/CodePages.h"
#include "platform/text/Collation.h"
#include "platform/runtime/DateUtils.h"
#include "platform/files/Files.h"
#include "platform/runtime/OwnedPtr.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

struct TXmlEncodingEntry {
  Integer codePage;
  const char16_t* name;
};
// Searched in both directions: by page when saving, by name when GetElementData needs the code
// page of the document's encoding. An encoding that is not listed here fails an assertion either
// way.
constexpr TXmlEncodingEntry cXmlEncodings[] = {
    {65001, u"UTF-8"}, {1200, u"UTF-16LE"}, {1250, u"windows-1250"}, {1252, u"windows-1252"}};

const String cNoContent = u"The XML document has no content.";

// The node's value, or empty for no node.
String NodeValueText(const TDomNode* ANode) {
  if (!ANode) return String();
  // An attribute's NodeValue is its literal as written, while Value gives it with the references
  // resolved.
  if (ANode->NodeType() == ntAttribute_Node) return static_cast<const TDomAttr*>(ANode)->Value();
  return ANode->NodeValue();
}

// A text node's value; otherwise its direct text and CDATA children joined.
String ElementText(const TDomNode* ANode) {
  if (!ANode) return String();
  if (ANode->NodeType() == ntText_Node) return NodeValueText(ANode);
  String r;
  // Text inside child elements does not count: an element holding the text x, a child element with
  // the text y and then the text z gives xz.
  for (TDomNode* c = ANode->FirstChild(); c; c = c->NextSibling())
    if (c->NodeType() == ntText_Node || c->NodeType() == ntCDATA_Section_Node) r += NodeValueText(c);
  return r;
}

// The attribute with exactly that node name, or none.
TDomNode* AttributeNamed(const TDomNode* ANode, const String& AName) {
  TDomNamedNodeMap* attrs = ANode->Attributes();
  if (!attrs) return nullptr;
  for (int i = 0; i < attrs->Length(); ++i)
    if (attrs->Item(i)->NodeName() == AName) return attrs->Item(i);
  return nullptr;
}

// Whether a node's name is the searched name, the same as AnsiSameText says. Names of
// printable ASCII alone (nearly all) are the same exactly when they match letter for
// letter ignoring case, so such a name is folded once and each element name is checked
// in one pass; any other pair goes to AnsiSameText.
class TNameMatch {
 public:
  explicit TNameMatch(const String& AName) : fName(AName), fFolded(AName) {
    // Folding stops at the first character outside printable ASCII and leaves fFolded half done.
    // That does no harm, because Same reads fFolded only while fPlain is true.
    for (char16_t& c : fFolded) {
      if (!Printable(c)) {
        fPlain = false;
        return;
      }
      c = Fold(c);
    }
  }

  // Whether the searched name is of printable ASCII alone.
  bool Plain() const { return fPlain; }

  bool operator()(const TDomNode* ANode) const {
    switch (ANode->NodeType()) {
      case ntElement_Node:
        return Same(static_cast<const TDomElement*>(ANode)->TagNameRef());
      case ntText_Node:
      case ntCDATA_Section_Node:
      case ntComment_Node:
        // Their names ("#text", ...) begin with '#', which the collation never ignores.
        if (fName.empty() || fName[0] != u'#') return false;
        // A searched name that starts with # can still be this node's name, so the pair is
        // compared in full.
        [[fallthrough]];
      default:
        return AnsiSameText(ANode->NodeName(), fName);
    }
  }

 private:
  static bool Printable(char16_t c) { return c >= 0x20 && c < 0x7F; }
  static char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

  // A mismatch only clears equal and the loop runs on, because a character outside printable ASCII
  // further along hands the pair to AnsiSameText, which may still call the names the same.
  // Searching "Item" against "ITEM" compares two folded texts of 4 characters and answers true
  // without that call.
  bool Same(const String& AOther) const {
    if (fPlain) {
      bool equal = AOther.size() == fFolded.size();
      size_t i = 0;
      for (; i < AOther.size(); ++i) {
        const char16_t c = AOther[i];
        if (!Printable(c)) break;
        if (equal && Fold(c) != fFolded[i]) equal = false;
      }
      if (i == AOther.size()) return equal;
    }
    return AnsiSameText(AOther, fName);
  }

  // A reference, not a copy: the searched name must outlive the matcher, so do not build one from
  // a temporary string and keep it.
  const String& fName;
  String fFolded;
  bool fPlain = true;
};

// Folds ASCII letters only and leaves every other character as it is, which is enough for encoding
// names and the yes or no of the stand-alone setting.
String Upper(const String& s) {
  String r = s;
  for (char16_t& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return r;
}

// A decimal integer with an optional sign and blanks around; nothing else.
bool TryDecimalInt(const String& AText, Integer& AValue) {
  // TryStrToInt also takes hexadecimal forms such as $1F, which would read as 31, so a text with
  // one of these marks is refused first.
  for (char16_t c : AText)
    if (c == u'$' || c == u'x' || c == u'X') return false;
  int32_t v = 0;
  if (!TryStrToInt(AText, v)) return false;
  AValue = v;
  return true;
}

// Text of the form -?digits(.digits)? (at most 40 characters) as its nearest double.
bool PlainDecimalValue(const String& AText, double& AValue) {
  char ascii[40];
  const size_t n = AText.size();
  if (n == 0 || n > sizeof ascii) return false;
  // i is the index of the first character after an optional minus. For "-12.5" it is 1,
  // digitsBefore ends at 2 and digitsAfter at 1, and the value is -12.5.
  size_t i = AText[0] == u'-' ? 1 : 0, digitsBefore = 0, digitsAfter = 0;
  bool point = false;
  for (size_t k = 0; k < n; ++k) {
    const char16_t c = AText[k];
    if (k >= i && c >= u'0' && c <= u'9')
      ++(point ? digitsAfter : digitsBefore);
    else if (k >= i && c == u'.' && !point && digitsBefore > 0)
      point = true;
    else if (k >= i || c != u'-')
      return false;
    // The cast loses nothing, since only digits, a point and a leading minus get this far.
    ascii[k] = static_cast<char>(c);
  }
  // Refuses a lone "-" and a text such as "5." with no digit after the point; ".5" has already
  // failed in the loop, where a point needs a digit before it.
  if (digitsBefore == 0 || (point && digitsAfter == 0)) return false;
  // from_chars reads a point as the decimal separator whatever the locale. The result counts only
  // if the whole text was used up.
  const auto r = std::from_chars(ascii, ascii + n, AValue);
  return r.ec == std::errc() && r.ptr == ascii + n && std::isfinite(AValue);
}

// Expects 0 to 99: 7 gives "07". A larger value would make the first character something other
// than a digit.
String TwoDigits(Word v) { return String(1, static_cast<char16_t>(u'0' + v / 10)) + static_cast<char16_t>(u'0' + v % 10); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and the cursor

TNxXMLDOMDocument::TNxXMLDOMDocument(TNxXMLDOMDocument* ADocument)
    : fXMLDocument(ADocument->fXMLDocument), fNode(ADocument->fNode) {}

// The copy holds the same tree and starts at the same node, but has a cursor of its own. If either
// of them loads or creates a document later, the other stays on the old tree.
TNxXMLDOMDocument* TNxXMLDOMDocument::CreateFrom(TNxXMLDOMDocument* ADocument) {
  return NxCreate<TNxXMLDOMDocument>(ADocument);
}

TIntfPtr<INxXMLDOMDocument> NewXMLDOMDocument() { return NxCreate<TNxXMLDOMDocument>(); }

TIntfPtr<INxXMLDOMDocument> TNxXMLDOMDocument::Clone() { return CreateFrom(this); }

// Null means a document that has no document element. GetElementCount and GetElementText, for
// example, turn that into 0 and an empty text.
TDomNode* TNxXMLDOMDocument::Root() {
  NX_ASSERT(fXMLDocument, cNoContent);
  return fXMLDocument->DocumentElement();
}

TDomNode* TNxXMLDOMDocument::CurrentNode() {
  // Root is asked even when fNode is set, so that its check for a document runs on every call.
  TDomNode* root = Root();
  return fNode ? fNode : root;
}

void TNxXMLDOMDocument::NewDocument() {
  // The cursor goes before the tree it points into. If creating the new document fails, the object
  // is left without one and later use fails the content assertion instead of reaching old nodes.
  fNode = nullptr;
  fXMLDocument = nullptr;
  fLastErrors.clear();
  fXMLDocument = ZUDXmlFunc::NewXmlDocument(u"1.0");
}

TNxXMLDOMDocument* TNxXMLDOMDocument::ImplOf(const TIntfPtr<INxXMLDOMDocument>& ADocument) {
  TIntfPtr<INxInstance> inst = Supports<INxInstance>(ADocument);
  auto* impl = inst ? dynamic_cast<TNxXMLDOMDocument*>(inst->GetInstance()) : nullptr;
  // Copying reads the source's fNode and fXMLDocument directly, so another class that implements
  // the interface is refused here.
  NX_ASSERT(impl != nullptr, u"Assertion failure");
  return impl;
}

// ---------------------------------------------------------------------------
// Creation and loading

void TNxXMLDOMDocument::CreateEmpty(const String& ADocumentElementName, const String& ANamespaceURI) {
  NewDocument();
  fXMLDocument->SetEncoding(u"UTF-8");
  fXMLDocument->SetVersion(u"1.0");
  TDomElement* root = fXMLDocument->CreateElement(ADocumentElementName, ANamespaceURI);
  fXMLDocument->SetDocumentElement(root);
  // Sets the cursor to the root explicitly, so GetPath gives a path at once; after a load fNode is
  // null and GetPath stays empty until a move.
  fNode = root;
}

bool TNxXMLDOMDocument::LoadFromStream(TStream& AStream, bool ASkipWhiteSpace) {
  NewDocument();
  // NewDocument has just replaced the document object, so the white space setting must be made
  // again, and before the parse that it governs.
  fXMLDocument->SetPreserveWhiteSpace(!ASkipWhiteSpace);
  fXMLDocument->LoadFromStream(AStream);
  fNode = nullptr;
  return true;
}

bool TNxXMLDOMDocument::LoadFromFile(const String& AFile, bool ASkipWhiteSpace) {
  NewDocument();
  fXMLDocument->SetPreserveWhiteSpace(!ASkipWhiteSpace);
  fXMLDocument->LoadFromFile(AFile);
  fNode = nullptr;
  return true;
}

namespace {
// A stream that reads a caller's block in place.
class TReadOnlyMemoryStream : public TCustomMemoryStream {
 public:
  // The block is not copied, so it must stay alive and unchanged while the stream is in use. The
  // const_cast only satisfies SetPointer; Write throws instead of changing the caller's data.
  TReadOnlyMemoryStream(const void* AData, size_t ASize) {
    SetPointer(const_cast<void*>(AData), static_cast<NativeInt>(ASize));
  }
  Integer Write(const void*, Integer) override { throw EWriteError(u"Stream write error"); }
  using TStream::Write;
};
}  // namespace

bool TNxXMLDOMDocument::LoadFromBytes(const TBytes& ABytes, bool ASkipWhiteSpace) {
  return LoadFromMemory(ABytes.data(), ABytes.size(), ASkipWhiteSpace);
}

bool TNxXMLDOMDocument::LoadFromMemory(const void* AData, size_t ASize, bool ASkipWhiteSpace, int ADepth,
                                       const TElementTaker& ATaker) {
  TReadOnlyMemoryStream s(AData, ASize);
  // Without a taker this is a plain load. With one, the taker is called for elements during the
  // parse, before the load has returned.
  if (!ATaker) return LoadFromStream(s, ASkipWhiteSpace);
  NewDocument();
  fXMLDocument->SetPreserveWhiteSpace(!ASkipWhiteSpace);
  // The taker's cursor: a document over this tree standing on the finished element.
  Tdv4DOMDocument* dom = fXMLDocument->DOMDocument();
  dom->SetElementTaker(ADepth, [&](TDomElement* AElement, int ADepthOf) {
    TNxXMLDOMDocument* at = CreateFrom(this);
    // Holds the new object for the length of the taker's call. The taker may move this cursor
    // freely, as this document's own fNode is not involved.
    TIntfPtr<INxXMLDOMDocument> cursor = at;
    at->fNode = AElement;
    return ATaker(*at, ADepthOf);
  });
  // A failed load makes the document inactive, and its DOM with the taker goes.
  fXMLDocument->LoadFromStream(s);
  // The function set above refers to this call's arguments, so it must not stay in the DOM after
  // the return.
  dom->SetElementTaker(0, nullptr);
  fNode = nullptr;
  return true;
}

// ---------------------------------------------------------------------------
// Saving and encodings

String TNxXMLDOMDocument::GetXMLEncodingName(const Integer AEncodingCodePage) {
  for (const auto& e : cXmlEncodings)
    if (e.codePage == AEncodingCodePage) return e.name;
  NX_ASSERT(false, u"Not supported encoding code page by TNxXMLDOMDocument.");
  return String();
}

// The comparison ignores ASCII case, so "utf-8" gives 65001. An empty name matches no entry and
// fails the assertion.
Integer TNxXMLDOMDocument::GetXMLEncodingCodePage(const String& AEncodingName) {
  String up = Upper(AEncodingName);
  for (const auto& e : cXmlEncodings)
    if (!up.empty() && Upper(e.name) == up) return e.codePage;
  NX_ASSERT(false, u"Not supported encoding encoding name by TNxXMLDOMDocument.");
  return 0;
}

void TNxXMLDOMDocument::SaveToStream(TStream& AStream, const Integer AEncodingCodePage) {
  // The name is looked up first, so that an unsupported code page fails before the document is
  // touched. The encoding is then changed for this one save and put back both after success and
  // after an exception.
  String name = GetXMLEncodingName(AEncodingCodePage);
  NX_ASSERT(fXMLDocument, cNoContent);
  String old = fXMLDocument->Encoding();
  fXMLDocument->SetEncoding(name);
  try {
    fXMLDocument->SaveToStream(AStream);
  } catch (...) {
    fXMLDocument->SetEncoding(old);
    throw;
  }
  fXMLDocument->SetEncoding(old);
}

void TNxXMLDOMDocument::SaveToStream(TStream& AStream) {
  NX_ASSERT(fXMLDocument, cNoContent);
  fXMLDocument->SaveToStream(AStream);
}

void TNxXMLDOMDocument::SaveToFile(const String& AFileName, const Integer AEncodingCodePage) {
  // The result is dropped on purpose: the call is made for its check, so that an unsupported code
  // page fails before the save to the file begins.
  GetXMLEncodingName(AEncodingCodePage);
  NX_ASSERT(fXMLDocument, cNoContent);
  SaveStreamToFile(AFileName, [&](TStream& AFile) { SaveToStream(AFile, AEncodingCodePage); });
}

void TNxXMLDOMDocument::SaveToFile(const String& AFileName) {
  NX_ASSERT(fXMLDocument, cNoContent);
  SaveStreamToFile(AFileName, [&](TStream& AFile) { SaveToStream(AFile); });
}

void TNxXMLDOMDocument::SaveToBytes(TBytes& ABytes, const Integer AEncodingCodePage) {
  String name = GetXMLEncodingName(AEncodingCodePage);
  NX_ASSERT(fXMLDocument, cNoContent);
  // Unlike SaveToStream with a code page, this leaves the new encoding set on the document, and
  // later saves without a code page use it too.
  fXMLDocument->SetEncoding(name);
  SaveToBytes(ABytes);
}

void TNxXMLDOMDocument::SaveToBytes(TBytes& ABytes) {
  NX_ASSERT(fXMLDocument, cNoContent);
  TBytesStream s;
  fXMLDocument->SaveToStream(s);
  // Takes only the first Size() bytes of the stream's buffer and replaces whatever ABytes held.
  ABytes.assign(s.Bytes().begin(), s.Bytes().begin() + static_cast<ptrdiff_t>(s.Size()));
}

String TNxXMLDOMDocument::GetEncoding() {
  NX_ASSERT(fXMLDocument, cNoContent);
  return fXMLDocument->Encoding();
}

void TNxXMLDOMDocument::SetEncoding(const String& AValue) {
  NX_ASSERT(fXMLDocument, cNoContent);
  fXMLDocument->SetEncoding(AValue);
}

TNxXMLStandAlone TNxXMLDOMDocument::GetStandAlone() {
  NX_ASSERT(fXMLDocument, cNoContent);
  // Case does not matter here, and a missing or unknown setting reads as xsNone. SetStandAlone
  // stores xsNone as an empty text, which comes back as xsNone.
  String s = Upper(fXMLDocument->StandAlone());
  if (s == u"YES") return xsYes;
  if (s == u"NO") return xsNo;
  return xsNone;
}

void TNxXMLDOMDocument::SetStandAlone(TNxXMLStandAlone AValue) {
  NX_ASSERT(fXMLDocument, cNoContent);
  fXMLDocument->SetStandAlone(AValue == xsYes ? u"yes" : AValue == xsNo ? u"no" : u"");
}

String TNxXMLDOMDocument::GetPreviewString() {
  NX_ASSERT(fXMLDocument, cNoContent);
  return fXMLDocument->GetTrimmedXML();
}

String TNxXMLDOMDocument::GetFileName() {
  NX_ASSERT(fXMLDocument, cNoContent);
  String s = fXMLDocument->DocTypeSystemId();
  if (s.empty()) return s;
  // A file URI loses its scheme and authority and keeps its absolute path; any
  // other identifier loses its first token. The folder separator is the platform's.
  if (s.rfind(u"file://", 0) == 0) return s.substr(7);
  ExtractToken(s, u":/");
  return s;
}

TBytes TNxXMLDOMDocument::GetElementData() {
  // The bytes come out in the document's own encoding, so that encoding has to be one listed in
  // cXmlEncodings.
  Integer cp = GetXMLEncodingCodePage(GetEncoding());
  String markup = fXMLDocument->GetNodeXML(CurrentNode());
  // A byte order mark at the front would otherwise be encoded as part of the element's data.
  if (!markup.empty() && markup[0] == u'\uFEFF') markup.erase(0, 1);
  RawByteString raw = StringToCodePage(markup, static_cast<Cardinal>(cp));
  TBytes r(raw.begin(), raw.end());
  // Cuts one closing byte pair 13 10, so the data ends with the markup itself; a lone 10 stays.
  if (r.size() > 1 && r[r.size() - 2] == 13 && r[r.size() - 1] == 10) r.resize(r.size() - 2);
  return r;
}

// ---------------------------------------------------------------------------
// Reading at the current node

Integer TNxXMLDOMDocument::GetElementCount() {
  // Counts child nodes of every kind, text and comments included. GetElement and OpenElement take
  // their index in this same numbering, from 0 to the count less one.
  TDomNode* n = CurrentNode();
  return n ? n->ChildNodes()->Length() : 0;
}

// An element that holds nothing but text answers true as well, because the text is a child node.
bool TNxXMLDOMDocument::HasSubElements() {
  TDomNode* n = CurrentNode();
  return n && n->HasChildNodes();
}

// Gives the content of a text node but the name of any other child. An index out of range gives an
// empty text, whereas OpenElement throws on a negative one.
String TNxXMLDOMDocument::GetElement(Integer AIndex) {
  TDomNode* n = CurrentNode();
  if (!n || !n->HasChildNodes() || AIndex < 0 || AIndex >= n->ChildNodes()->Length()) return String();
  TDomNode* c = n->ChildNodes()->Item(AIndex);
  return c->NodeType() == ntText_Node ? NodeValueText(c) : c->NodeName();
}

String TNxXMLDOMDocument::GetElementName() {
  TDomNode* n = CurrentNode();
  return n ? n->NodeName() : String();
}

String TNxXMLDOMDocument::GetElementText() { return ElementText(CurrentNode()); }

TNxXMLElementType TNxXMLDOMDocument::GetElementType() {
  TDomNode* n = CurrentNode();
  // Nodes are compared by identity. An unset cursor counts as the root, because CurrentNode has
  // already replaced null by it.
  if (n == Root()) return xeRootElement;
  if (n->NodeType() == ntElement_Node) return xeSubElement;
  if (n->NodeType() == ntText_Node) return xeText;
  return xeUnknown;
}

Integer TNxXMLDOMDocument::GetAttributeCount() {
  TDomNode* n = CurrentNode();
  TDomNamedNodeMap* a = n ? n->Attributes() : nullptr;
  return a ? a->Length() : 0;
}

String TNxXMLDOMDocument::GetAttribute(Integer AIndex) {
  if (AIndex < 0 || AIndex >= GetAttributeCount()) return String();
  return CurrentNode()->Attributes()->Item(AIndex)->NodeName();
}

// Attribute names must match exactly, letter case included, unlike element names. A missing
// attribute and an empty one both give an empty text.
String TNxXMLDOMDocument::GetAttributeValue(const String& AName) {
  TDomNode* n = CurrentNode();
  if (!n || n->NodeType() != ntElement_Node) return String();
  return NodeValueText(AttributeNamed(n, AName));
}

// Joins the comments directly below the current node in document order, with nothing between them.
String TNxXMLDOMDocument::GetComment() {
  TDomNode* n = CurrentNode();
  String r;
  if (!n) return r;
  for (TDomNode* c = n->FirstChild(); c; c = c->NextSibling())
    if (c->NodeType() == ntComment_Node) r += NodeValueText(c);
  return r;
}

// Children of every kind take part, so the name "#text" finds the first text node.
TDomNode* TNxXMLDOMDocument::FindChild(TDomNode* AParent, const String& AName) {
  if (!AParent) return nullptr;
  const TNameMatch same(AName);
  for (TDomNode* c = AParent->FirstChild(); c; c = c->NextSibling())
    if (same(c)) return c;
  return nullptr;
}

// False means that no such child exists. A child that is present but empty gives true with an
// empty text, so the ReadAs methods do not use their default for it.
bool TNxXMLDOMDocument::ReadElement(const String& AName, String& AText) {
  AText.clear();
  TDomNode* c = FindChild(CurrentNode(), AName);
  if (!c) return false;
  AText = ElementText(c);
  return true;
}

bool TNxXMLDOMDocument::HasDefaultNamespace(TDomNode* ANode) {
  TDomNode* n = ANode ? ANode : CurrentNode();
  while (n) {
    // A prefixed name on the way up ends the search with false, even if an ancestor further up
    // declares a default namespace.
    if (ZUDCustomXmlFunc::IsPrefixed(n->NodeName())) return false;
    // The nearest declaration decides. An empty xmlns value cancels a default namespace declared
    // further out, hence false for it.
    if (TDomNode* x = AttributeNamed(n, u"xmlns")) return !NodeValueText(x).empty();
    n = n->ParentNode();
  }
  return false;
}

// Builds the path from the cursor up to the root. For the third Item below the root Data it is
// \Data[1]\Item[3].
String TNxXMLDOMDocument::GetPath() {
  if (!fNode) return String();
  TDomNode* root = Root();
  String path;
  for (TDomNode* n = fNode; n && n->NodeType() != ntDocument_Node; n = n->ParentNode()) {
    int index = 1;
    // Counts earlier siblings that are elements with exactly the same name, starting from 1.
    // Siblings with other names leave the index alone, so it is not the index that OpenElement
    // takes.
    for (TDomNode* p = n->PreviousSibling(); p; p = p->PreviousSibling())
      if (p->NodeType() == ntElement_Node && p->NodeName() == n->NodeName()) ++index;
    path = u"\\" + n->NodeName() + u"[" + IntToStr(index) + u"]" + path;
    if (n == root) break;
  }
  return path;
}

// ---------------------------------------------------------------------------
// Moving the cursor

void TNxXMLDOMDocument::OpenRoot() { fNode = Root(); }

// The cursor cannot climb above the root to the document node. On false it stays where it was.
bool TNxXMLDOMDocument::OpenParent() {
  TDomNode* n = CurrentNode();
  if (n == Root()) return false;
  TDomNode* p = n->ParentNode();
  if (!p || p->NodeType() == ntDocument_Node) return false;
  fNode = p;
  return true;
}

bool TNxXMLDOMDocument::OpenElement(Integer AIndex) {
  // A negative index is treated as a caller's error and throws, while one past the end is an
  // ordinary false that leaves the cursor in place. This lets a caller count upwards until false.
  if (AIndex < 0) throw EIndex_Size_Err(u"Index or size is negative.");
  if (AIndex >= GetElementCount()) return false;
  fNode = CurrentNode()->ChildNodes()->Item(AIndex);
  return true;
}

bool TNxXMLDOMDocument::OpenElement(const String& AName) {
  TDomNode* c = FindChild(CurrentNode(), AName);
  if (!c) return false;
  fNode = c;
  return true;
}

void TNxXMLDOMDocument::OpenFirstChild() {
  TDomNode* n = CurrentNode();
  // With no child fNode becomes null, which puts the cursor on the root, not on the node it came
  // from. Ask HasSubElements first if the place matters.
  fNode = n ? n->FirstChild() : nullptr;
}

void TNxXMLDOMDocument::OpenLastChild() {
  TDomNode* n = CurrentNode();
  fNode = n ? n->LastChild() : nullptr;
}

// Steps to the next sibling of any kind, text and comments included. At the last one it answers
// false and stays there, so OpenParent still leads back to the common parent.
bool TNxXMLDOMDocument::NextElement() {
  TDomNode* n = CurrentNode();
  TDomNode* s = n ? n->NextSibling() : nullptr;
  if (!s) return false;
  fNode = s;
  return true;
}

bool TNxXMLDOMDocument::PreviousElement() {
  TDomNode* n = CurrentNode();
  TDomNode* s = n ? n->PreviousSibling() : nullptr;
  if (!s) return false;
  fNode = s;
  return true;
}

// Counts ACounter down by one for each match in document order and opens the node that brings it
// to 0, so positions start at 1. Position 2 among the children Item, Note, Item goes 2, 1, 1, 0
// and opens the third child. AParent must not be null and is not itself compared.
bool TNxXMLDOMDocument::FindIn(TDomNode* AParent, const String& AElementName, bool ARecursive, Integer& ACounter) {
  // Depth-first over an explicit stack, so that deep documents cannot exhaust the call stack.
  std::vector<TDomNode*> stack;
  const TNameMatch same(AElementName);
  TDomNode* c = AParent->FirstChild();
  while (c) {
    if (same(c)) --ACounter;
    if (ACounter == 0) {
      fNode = c;
      return true;
    }
    // A node is compared before its children are visited. It goes on the stack so that the walk
    // can continue with its next sibling once its subtree is done.
    if (ARecursive && c->NodeType() != ntText_Node && c->FirstChild()) {
      stack.push_back(c);
      c = c->FirstChild();
      continue;
    }
    // Climbs from the last child of a finished subtree to the closest pushed node that has a next
    // sibling. AParent is never pushed, so the walk cannot leave its subtree; with an empty stack
    // and no sibling, c becomes null and the search ends.
    while (c && !c->NextSibling() && !stack.empty()) {
      c = stack.back();
      stack.pop_back();
    }
    c = c ? c->NextSibling() : nullptr;
  }
  return false;
}

bool TNxXMLDOMDocument::FindElement(const String& AElementName, bool ARecursive, Integer APosition) {
  Integer counter = APosition;
  // The search covers nodes below the current one. When too few matches exist, the cursor does not
  // move.
  TDomNode* n = CurrentNode();
  return n && FindIn(n, AElementName, ARecursive, counter);
}

// ---------------------------------------------------------------------------
// Writing at the current node

void TNxXMLDOMDocument::CreateChildElement(const String& AName) {
  TDomNode* cur = CurrentNode();
  NX_ASSERT(cur != nullptr, cNoContent);
  TDomElement* e;
  if (ZUDCustomXmlFunc::IsPrefixed(AName)) {
    String prefix = ZUDCustomXmlFunc::ExtractPrefix(AName);
    // The prefix is resolved as seen from the current node, so it must be declared there or on an
    // ancestor before a child can use it.
    String uri = cur->LookupNamespaceURI(prefix);
    NX_ASSERT(!uri.empty(), u"Undeclared namespace prefix \"" + prefix +
                                u"\" while creating child element by TNxXMLDOMDocument.");
    // The new element belongs to nobody until AppendChild has succeeded. The owner frees it if
    // that call throws, and release hands it over to the tree afterwards.
    TOwnedPtr<TDomElement> created(fXMLDocument->CreateElement(AName, uri));
    fXMLDocument->AppendChild(cur, created.get());
    e = created.release();
  } else if (HasDefaultNamespace()) {
    // Below a default namespace the choice of the URI is left to AddChild; the last branch passes
    // an explicitly empty one instead.
    e = fXMLDocument->AddChild(cur, AName);
  } else {
    TOwnedPtr<TDomElement> created(fXMLDocument->CreateElement(AName, String()));
    fXMLDocument->AppendChild(cur, created.get());
    e = created.release();
  }
  // The cursor moves into the new element, so a second call would nest another one inside it.
  // AddChildElementWithText stays on the parent instead.
  fNode = e;
}

void TNxXMLDOMDocument::CreateChildTextNode(const String& AText) {
  TDomNode* cur = CurrentNode();
  NX_ASSERT(cur && cur->NodeType() == ntElement_Node, u"Assertion failure");
  fXMLDocument->SetNodeText(cur, AText);
  TDomNode* first = cur->FirstChild();
  // The cursor can only go to a text node that exists, so a text for which SetNodeText leaves none
  // as the first child fails here. After success the cursor is on the text, and OpenParent returns
  // to the element.
  NX_ASSERT(first && first->NodeType() == ntText_Node, u"Assertion failure");
  fNode = first;
}

void TNxXMLDOMDocument::AddChildElementWithText(const String& AName, const String& AText) {
  TDomNode* cur = CurrentNode();
  NX_ASSERT(cur != nullptr, cNoContent);
  // The cursor stays on the parent, so calls in a row add siblings. WriteTyped relies on this to
  // leave the cursor in place.
  TDomElement* e = fXMLDocument->AddChild(cur, AName);
  fXMLDocument->SetNodeText(e, AText);
}

void TNxXMLDOMDocument::AddComment(const String& AComment) {
  TDomNode* cur = CurrentNode();
  NX_ASSERT(cur != nullptr, cNoContent);
  TDomComment* c = TDomComment::Create(cur->OwnerDocument());
  c->SetData(AComment);
  fXMLDocument->AppendChild(cur, c);
}

// GetElementText reads this content back joined with the plain text of the same element.
void TNxXMLDOMDocument::AddCData(const String& ACData) {
  TDomNode* cur = CurrentNode();
  NX_ASSERT(cur != nullptr, cNoContent);
  TDomCDATASection* c = TDomCDATASection::Create(cur->OwnerDocument());
  c->SetData(ACData);
  fXMLDocument->AppendChild(cur, c);
}

// Removes child nodes of every kind, text and comments included, and leaves the attributes. The
// first child is asked for again each time because every removal changes the list.
void TNxXMLDOMDocument::ClearChildElements() {
  TDomNode* cur = CurrentNode();
  if (!cur) return;
  while (TDomNode* c = cur->FirstChild()) cur->RemoveChild(c);
}

void TNxXMLDOMDocument::SetAttributeValue(const String& AName, const String& AValue) {
  TDomNode* cur = CurrentNode();
  // Only an element can carry attributes; on any other node the call does nothing and reports
  // nothing.
  if (!cur || cur->NodeType() != ntElement_Node) return;
  // An attribute keeps its literal, which GetAttributeValue reads (references
  // resolved) and the serializer writes as it stands: the value is stored as the
  // literal that reads back as it, before and after a save.
  const String literal = AttributeLiteralOf(AValue);
  TDomNamedNodeMap* attrs = cur->Attributes();
  TDomNode* match = nullptr;
  for (int i = 0; i < attrs->Length(); ++i)
    if (ZUDString::Same(attrs->Item(i)->NodeName(), AName, false)) match = attrs->Item(i);
  if (match)
    match->SetNodeValue(literal);
  else
    static_cast<TDomElement*>(cur)->SetAttributeNS(String(), AName, literal);
}

bool TNxXMLDOMDocument::WriteElement(const String& AName, const String& AText) {
  TDomNode* c = FindChild(CurrentNode(), AName);
  if (!c) return false;
  // The name "#text" finds a text node itself, which takes the value directly, as it has no
  // children to search.
  if (c->NodeType() == ntText_Node) {
    c->SetNodeValue(AText);
    return true;
  }
  bool any = false;
  for (TDomNode* t = c->FirstChild(); t; t = t->NextSibling())
    if (t->NodeType() == ntText_Node) {
      t->SetNodeValue(AText);
      any = true;
    }
  // An empty element gets the text instead of silently dropping it.
  if (!any && !c->HasChildNodes()) fXMLDocument->SetNodeText(c, AText);
  return true;
}

void TNxXMLDOMDocument::WriteTyped(const String& AElementName, const String& AText) {
  // A value written to a missing element is not dropped: the element is added.
  if (!WriteElement(AElementName, AText)) AddChildElementWithText(AElementName, AText);
}

void TNxXMLDOMDocument::WriteAsString(const String& AElementName, const String& AValue) {
  WriteTyped(AElementName, AValue);
}

void TNxXMLDOMDocument::WriteAsInteger(const String& AElementName, const Integer AValue) {
  WriteTyped(AElementName, IntToStr(AValue));
}

void TNxXMLDOMDocument::WriteAsFloat(const String& AElementName, const double AValue) {
  TFormatSettings fs = FormatSettings();
  // The decimal separator stays the one in FormatSettings. Where that is a comma, 1.5 is written
  // as "1,5", and TryTextAsFloat reads it back with its last attempt.
  fs.ThousandSeparator = u'\0';
  WriteTyped(AElementName, FloatToStr(AValue, fs));
}

void TNxXMLDOMDocument::WriteAsDate(const String& AElementName, const TDateTime AValue) {
  String text;
  // Zero stands for no date and is written as an empty text, which TextAsDate reads back as
  // cNullDate.
  if (AValue != 0) {
    Word y, m, d;
    DecodeDate(AValue, y, m, d);
    // Writes year, month and day as eight digits: 7 March 2024 gives 20, 24, 03 and 07, so
    // "20240307". The time of day is not written.
    text = TwoDigits(static_cast<Word>(y / 100)) + TwoDigits(static_cast<Word>(y % 100)) + TwoDigits(m) +
           TwoDigits(d);
  }
  WriteTyped(AElementName, text);
}

String TNxXMLDOMDocument::ReadAsString(const String& AElementName, const String& ADefaultValue) {
  String s;
  return ReadElement(AElementName, s) ? s : ADefaultValue;
}

// The default covers only a missing element. An element whose text is empty or not a decimal
// integer gives 0.
Integer TNxXMLDOMDocument::ReadAsInteger(const String& AElementName, Integer ADefaultValue) {
  String s;
  return ReadElement(AElementName, s) ? TextAsInteger(s) : ADefaultValue;
}

double TNxXMLDOMDocument::ReadAsFloat(const String& AElementName, double ADefaultValue) {
  String s;
  return ReadElement(AElementName, s) ? TextAsFloat(s) : ADefaultValue;
}

TDateTime TNxXMLDOMDocument::ReadAsDateTime(const String& AElementName, TDateTime ADefaultValue) {
  String s;
  return ReadElement(AElementName, s) ? TextAsDate(s) : ADefaultValue;
}

bool TNxXMLDOMDocument::ReadAsBoolean(const String& AElementName, bool ADefaultValue) {
  String s;
  return ReadElement(AElementName, s) ? TextAsBoolean(s) : ADefaultValue;
}

Integer TNxXMLDOMDocument::TextAsInteger(const String& s) {
  Integer v = 0;
  return TryDecimalInt(s, v) ? v : 0;
}

double TNxXMLDOMDocument::TextAsFloat(const String& s) {
  double v = 0;
  return TryTextAsFloat(s, v) ? v : 0;
}

bool TNxXMLDOMDocument::TryTextAsFloat(const String& s, double& v) {
  // Digits with an optional minus and one point between digits (nearly every amount)
  // read as the conversion with "." reads them, without a copy of the settings.
  if (PlainDecimalValue(s, v)) return true;
  // Text the quick way refuses, such as one with an exponent, is tried with a point first and then
  // with the separator in FormatSettings. The order matters where the two settings would read the
  // same text differently.
  TFormatSettings dot = FormatSettings();
  dot.DecimalSeparator = u'.';
  if (TryStrToFloat(s, v, dot)) return true;
  if (TryStrToFloat(s, v, FormatSettings())) return true;
  // Gives the caller 0, whatever the failed attempts left in v.
  v = 0;
  return false;
}

// Only the letter A in either case is true. Any other text in an existing element, such as "1" or
// "true", is false and does not bring in the default.
bool TNxXMLDOMDocument::TextAsBoolean(const String& s) { return s == u"A" || s == u"a"; }

TDateTime TNxXMLDOMDocument::TextAsDate(const String& s) {
  // Exactly eight digits are accepted, with no blanks or separators around or between them.
  if (s.size() != 8) return cNullDate;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return cNullDate;
  auto num = [&](size_t from, size_t len) {
    Word v = 0;
    // For "20240307" and the first four places v goes 2, 20, 202, 2024. Four digits reach at most
    // 9999, which fits a Word.
    for (size_t i = from; i < from + len; ++i) v = static_cast<Word>(v * 10 + (s[i] - u'0'));
    return v;
  };
  TDateTime d;
  // Eight digits may still name a day that does not exist, such as "20240230", and those give
  // cNullDate as well.
  return TryEncodeDate(num(0, 4), num(4, 2), num(6, 2), d) ? d : cNullDate;
}

// ---------------------------------------------------------------------------
// Reading the children of one element

TNxXMLChildReader::TNxXMLChildReader(TDomNode* AParent) {
  // A null parent gives a reader without children, so every typed read returns its default.
  if (!AParent) return;
  for (TDomNode* c = AParent->FirstChild(); c; c = c->NextSibling()) {
    // The list is taken once, so many lookups do not walk the siblings again. It holds plain
    // pointers and sees no child added later: the nodes must stay in place while the reader is
    // used.
    TChild child{c, nullptr};
    if (c->NodeType() == ntElement_Node) {
      const String& name = static_cast<TDomElement*>(c)->TagNameRef();
      // plainName points into the element's own tag name and is set only for names of printable
      // ASCII. Null sends the child to the full comparison in Find.
      if (std::all_of(name.begin(), name.end(), [](char16_t ch) { return ch >= 0x20 && ch < 0x7F; }))
        child.plainName = &name;
    }
    fChildren.push_back(child);
  }
}

// Must choose the same child as TNxXMLDOMDocument::FindChild. The short comparison below is only a
// quicker way to the same answer.
TDomNode* TNxXMLChildReader::Find(const String& AName) const {
  const TNameMatch same(AName);
  if (!same.Plain()) {
    for (const TChild& c : fChildren)
      if (same(c.node)) return c.node;
    return nullptr;
  }
  // A plain name against a plain element name: the same letters in any case; every
  // other child as the cursor's lookup compares it.
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; };
  for (const TChild& c : fChildren) {
    // Text, comments and elements with other characters in their names need the matcher, since the
    // collation may treat different spellings as the same name.
    if (!c.plainName) {
      if (same(c.node)) return c.node;
      continue;
    }
    const String& n = *c.plainName;
    if (n.size() != AName.size()) continue;
    size_t i = 0;
    while (i < n.size() && fold(n[i]) == fold(AName[i])) ++i;
    // The fold loop stops at the first difference, so reaching the end means that all letters
    // agreed.
    if (i == n.size()) return c.node;
  }
  return nullptr;
}

bool TNxXMLChildReader::ReadText(const String& AName, String& AText) const {
  TDomNode* c = Find(AName);
  AText = c ? ElementText(c) : String();
  return c != nullptr;
}

String TNxXMLChildReader::ReadAsString(const String& AName, const String& ADefaultValue) const {
  String s;
  return ReadText(AName, s) ? s : ADefaultValue;
}

// Shares the converters of TNxXMLDOMDocument, so a value reads the same through the reader and
// through the cursor, with the default again only for a missing child.
Integer TNxXMLChildReader::ReadAsInteger(const String& AName, Integer ADefaultValue) const {
  String s;
  return ReadText(AName, s) ? TNxXMLDOMDocument::TextAsInteger(s) : ADefaultValue;
}

double TNxXMLChildReader::ReadAsFloat(const String& AName, double ADefaultValue) const {
  String s;
  return ReadText(AName, s) ? TNxXMLDOMDocument::TextAsFloat(s) : ADefaultValue;
}

TDateTime TNxXMLChildReader::ReadAsDateTime(const String& AName, TDateTime ADefaultValue) const {
  String s;
  return ReadText(AName, s) ? TNxXMLDOMDocument::TextAsDate(s) : ADefaultValue;
}

bool TNxXMLChildReader::ReadAsBoolean(const String& AName, bool ADefaultValue) const {
  String s;
  return ReadText(AName, s) ? TNxXMLDOMDocument::TextAsBoolean(s) : ADefaultValue;
}

// ---------------------------------------------------------------------------
// Copying from another document

TDomNode* TNxXMLDOMDocument::CopyNode(TDomNode* ASource, TDomNode* ATarget, bool ADeep) {
  NX_ASSERT(ASource != nullptr, u"Assertion failure");
  // In the DOM a document node has no owner document, so as a target it stands for itself.
  TDomCustomDocument* doc = ATarget->NodeType() == ntDocument_Node ? static_cast<TDomCustomDocument*>(ATarget)
                                                                   : ATarget->OwnerDocument();
  switch (ASource->NodeType()) {
    case ntElement_Node: {
      TDomElement* e = fXMLDocument->AddChild(ATarget, ASource->NodeName());
      if (TDomNamedNodeMap* attrs = ASource->Attributes())
        for (int i = 0; i < attrs->Length(); ++i) {
          TDomNode* a = attrs->Item(i);
          e->SetAttributeNS(a->NamespaceURI(), a->NodeName(), a->NodeValue());  // the literal, as it stands
        }
      // Children are appended one by one in source order, which keeps mixed text and elements in
      // sequence. Without ADeep the copy has the name and attributes only.
      if (ADeep)
        for (TDomNode* c = ASource->FirstChild(); c; c = c->NextSibling()) CopyNode(c, e, true);
      return e;
    }
    case ntText_Node: {
      TDomText* t = TDomText::Create(doc);
      t->SetData(NodeValueText(ASource));
      return fXMLDocument->AppendChild(ATarget, t);
    }
    case ntComment_Node: {
      TDomComment* t = TDomComment::Create(doc);
      t->SetData(NodeValueText(ASource));
      return fXMLDocument->AppendChild(ATarget, t);
    }
    case ntCDATA_Section_Node: {
      TDomCDATASection* t = TDomCDATASection::Create(doc);
      t->SetData(NodeValueText(ASource));
      return fXMLDocument->AppendChild(ATarget, t);
    }
    case ntEntity_Reference_Node:
      return fXMLDocument->AppendChild(ATarget, TDomEntityReference::Create(doc, ASource->NodeName()));
    case ntProcessing_Instruction_Node: {
      TDomProcessingInstruction* p = TDomProcessingInstruction::Create(doc, ASource->NodeName());
      p->SetData(NodeValueText(ASource));
      return fXMLDocument->AppendChild(ATarget, p);
    }
    default:
      // Node kinds without a case above, such as a whole document, cannot be copied.
      NX_ASSERT(false, u"Not supported node type.");
      return nullptr;
  }
}

void TNxXMLDOMDocument::AppendDocument(const TIntfPtr<INxXMLDOMDocument>& ADocument) {
  TNxXMLDOMDocument* src = ImplOf(ADocument);
  TIntfPtr<INRLXMLDocument> hold = src->fXMLDocument;
  // Copies from the source's root, wherever the source's cursor stands, and leaves this cursor on
  // the copy.
  fNode = CopyNode(src->Root(), CurrentNode(), true);
}

void TNxXMLDOMDocument::LoadFromDocument(const TIntfPtr<INxXMLDOMDocument>& ADocument, bool AIntoRoot) {
  TNxXMLDOMDocument* src = ImplOf(ADocument);
  // Keeps the source tree alive even when the source is this document.
  TIntfPtr<INRLXMLDocument> hold = src->fXMLDocument;
  // Must be read before CreateEmpty: when the source is this same document, that call replaces
  // both its tree and its cursor.
  TDomNode* from = src->CurrentNode();
  if (AIntoRoot) {
    // CopyNode needs a node to append to, so a placeholder root takes the copy, which then
    // replaces it as the document element.
    CreateEmpty(u"Dummy", String());
    TDomNode* copy = CopyNode(from, Root(), true);
    fXMLDocument->ReplaceDocumentElement(copy);
    // CreateEmpty left the cursor on the placeholder, which is no longer the document element, so
    // the root is asked for again.
    fNode = Root();
  } else {
    TDomNode* copy = CopyNode(from, CurrentNode(), true);
    // The cursor ends on the node that received the copy, not on the copy itself as in
    // AppendDocument.
    fNode = copy->ParentNode();
  }
}

// ---------------------------------------------------------------------------
// CFxXML

String CFxXML::EscapeDelimiters(const String& AText) {
  return EscapeMarkupChars(AText, false, false);  // text already escaped is escaped again
}

TIntfPtr<INxXMLDOMDocument> CFxXML::GetXMLFromPath(const TIntfPtr<INxXMLDOMDocument>& AXML, const String& APath) {
  if (!AXML) return nullptr;
  // The walk moves the cursor of a clone, so the caller's document stays where it is while the
  // result shares its tree.
  TIntfPtr<INxXMLDOMDocument> clone = AXML->Clone();
  String rest = APath;
  bool moved = false;
  for (;;) {
    String name = ExtractToken(rest, u"/");
    if (IsBlankStr(name)) break;
    // Each step takes the first child of that name and never goes back to try another. The path
    // fails if the first Item lacks the next name, even when a second Item has it.
    if (!clone->OpenElement(name)) return nullptr;
    moved = true;
  }
  // A path without any name gives none, not the starting node.
  return moved ? clone : nullptr;
}

String CFxXML::GetStringFromPath(const TIntfPtr<INxXMLDOMDocument>& AXML, const String& APath,
                                 const String& ADefault, bool ADefaultWhenEmpty, bool AGetAttribute,
                                 const String& AAttributeName) {
  TIntfPtr<INxXMLDOMDocument> x = GetXMLFromPath(AXML, APath);
  if (!x) return ADefault;
  // A missing attribute reads as an empty text here, so it yields the default only when
  // ADefaultWhenEmpty is set; a path that is not found yields it in either case.
  String r = AGetAttribute ? x->GetAttributeValue(AAttributeName) : x->GetElementText();
  if (ADefaultWhenEmpty && IsBlankStr(r)) return ADefault;
  return r;
}

/*
 * Wraps one DOM document with loading, saving and namespace-aware editing. The load entry points
 * all end in LoadWith, which empties fDoc and hands an input source to LoadFromSource, where
 * reader, well-formedness test, namespace generator and builder pass the parse along and fill
 * fDoc. Problems found by the library come back through the implementation's OnError into
 * fParseError, which decides whether a load counts as successful. Output goes through WriteNode,
 * which borrows the same error record and puts it back. The insertion methods change the tree
 * first and then add a missing xmlns declaration.
 */
#include "base/lib/Core/uRtlDomVendor.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "nx/nrtl/uRtlDomToXmlParser.h"
#include "nx/nrtl/uRtlXmlHandlers.h"
#include "nx/nrtl/uRtlXmlInputSource.h"
#include "nx/nrtl/uRtlXmlReaders.h"
#include "nx/nrtl/uRtlXmlRules.h"
#include "platform/Files.h"

namespace {

// The XML namespaces standard binds xmlns attributes to this URI, so declarations set through
// SetAttributeNS must carry it.
const String cXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";

bool StartsWithNoCase(const String& s, const String& lowerPrefix) {
  if (s.size() < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i) {
    char16_t c = s[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != lowerPrefix[i]) return false;
  }
  return true;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, so a position in a huge input
// stays positive.
int32_t ClampInt(Int64 v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

Tdv4DOMDocument::Tdv4DOMDocument() : fImpl(std::make_unique<TDomImplementation>(nullptr)) {
  // The lambda holds this, so the implementation must not report errors after the object is gone
  // or has moved.
  fImpl->OnError = [this](TObject*, TDomError* e, bool& go) { ParseErrorHandler(e, go); };
  fDoc = NxCreate<TDomDocumentXPath>(fImpl.get());
}

Tdv4DOMDocument::~Tdv4DOMDocument() {
  // The pipeline refers to the implementation: free it first.
  fPipelineOwner.reset();
  // The document was created on the implementation, so it goes before fImpl is reset.
  TObject::Free(fDoc);
  fDoc = nullptr;
  fImpl.reset();
}

void Tdv4DOMDocument::SetDocumentElement(TDomElement* AElement) {
  TDomElement* old = fDoc->DocumentElement();
  if (AElement) {
    if (old)
      fDoc->ReplaceChild(AElement, old);
    else
      fDoc->AppendChild(AElement);
    // A root in a namespace declares it, so that the namespace is written out.
    FixNamespaceDeclarations(fDoc, AElement);
  } else if (old) {
    fDoc->RemoveChild(old);
  }
}

// ---------------------------------------------------------------------------
// Loading

void Tdv4DOMDocument::InitParserAgent() {
  // The pipeline is built on the first load and reused afterwards; fReader doubles as the "already
  // built" flag.
  if (fReader) return;
  fPipelineOwner = std::make_unique<TComponent>(nullptr);
  fReader = new TXmlStandardDocReader(fPipelineOwner.get());
  fWFTest = new TXmlWFTestHandler(fPipelineOwner.get());
  fNSGen = new TXmlNamespaceSignalGenerator(fPipelineOwner.get());
  fBuilder = new TXmlDomBuilder(fPipelineOwner.get());
  fReader->SetDOMImpl(fImpl.get());
  // The handlers form a chain: reader, fWFTest, fNSGen, fBuilder. Each one sees only what its
  // predecessor passes on, so the test for well-formedness comes before anything reaches the tree.
  fReader->SetNextHandler(fWFTest);
  fWFTest->SetNextHandler(fNSGen);
  fWFTest->SetResolveEntities(true);
  fNSGen->SetPrefixMapping(true);
  fNSGen->SetSuppressXmlns(false);
  fNSGen->SetNextHandler(fBuilder);
  fBuilder->SetBuildIDList(true);
  fBuilder->SetDocTypeDeclTreatment(dtCheckWellformedness);
  fBuilder->SetKeepCDATASections(true);
  fBuilder->SetKeepComments(true);
  fBuilder->SetKeepEntityRefs(false);
}

// Called by the implementation during parsing and writing alike. With a non-fatal error already
// recorded, a second non-fatal one is dropped, while a fatal one overwrites every field set here.
void Tdv4DOMDocument::ParseErrorHandler(TDomError* AError, bool& AGo) {
  // The first error is kept unless a fatal one follows; any report stops the work.
  if (AError->Severity() != TDomSeverity::DOM_SEVERITY_FATAL_ERROR && fParseError.errorCode != 0) return;
  fParseError.errorCode = static_cast<int32_t>(AError->RelatedException());
  fParseError.errorCodeStr = XmlErrorTypeName(AError->RelatedException());
  fParseError.srcText = AError->Code();
  fParseError.line = ClampInt(AError->StartLineNumber());
  fParseError.linePos = ClampInt(AError->StartColumnNumber());
  fParseError.filePos = ClampInt(AError->StartByteNumber());
  fParseError.url = AError->Uri();
  fParseError.reason = fParseError.errorCodeStr;
  AGo = false;
}

bool Tdv4DOMDocument::LoadFromSource(TXmlInputSource& ASource) {
  bool ok = false;
  try {
    if (ASource.HasMalformedDecl() || ASource.DeclType() == DT_TEXT_DECLARATION) {
      fParseError.errorCode = static_cast<int32_t>(ET_INVALID_XML_DECL);
      fParseError.errorCodeStr = XmlErrorTypeName(ET_INVALID_XML_DECL);
      fParseError.reason = fParseError.errorCodeStr;
      fParseError.line = 1;
      fParseError.linePos = 1;
    } else {
      // The builder is pointed at fDoc only while the parse runs; both the normal and the
      // exception path reset it to null.
      fBuilder->SetReferenceNode(fDoc);
      ok = fReader->Parse(&ASource);
      fBuilder->SetReferenceNode(nullptr);
      if (!ok && fParseError.errorCode == 0) {
        // The reader gave up without a report: still a failed load.
        fParseError.errorCode = -1;
        fParseError.reason = u"Parser error.";
      }
    }
  } catch (const Exception& e) {
    fBuilder->SetReferenceNode(nullptr);
    fDoc->Clear();
    if (fParseError.errorCode == 0) fParseError.errorCode = -1;
    // The name of an error recorded before the exception is preferred, because it says more about
    // the XML than the exception's message. The code -1 marks a failure that has no library error
    // type.
    fParseError.reason = !fParseError.errorCodeStr.empty() ? fParseError.errorCodeStr : e.Message();
    return false;
  }
  // Both conditions count: a parse that returned true but left an error code is still a failed
  // load.
  if (!ok || fParseError.errorCode != 0) {
    // Nothing half-built is left behind.
    fDoc->Clear();
    return false;
  }
  // Runs only after a successful parse, so the walk sees a complete tree.
  if (!fPreserveWhitespace) StripWhitespaceNodes();
  return true;
}

// The source is made by a callback because its constructor can throw while working out the
// encoding. Called here, after the reset and inside the try, such a failure becomes a parse error
// and a false result, with the document left empty. Encoding, version and standalone are reset so
// that nothing from the previous document carries over.
bool Tdv4DOMDocument::LoadWith(const std::function<std::unique_ptr<TXmlInputSource>()>& AMakeSource) {
  ClearParseError();
  InitParserAgent();
  fDoc->Clear();
  fDoc->SetXmlEncoding(String());
  fDoc->SetXmlVersion(u"1.0");
  fDoc->SetXmlStandalone(STANDALONE_UNSPECIFIED);
  std::unique_ptr<TXmlInputSource> src;
  try {
    src = AMakeSource();
  } catch (const Exception& e) {
    // The encoding could not be read.
    fParseError.errorCode = -1;
    fParseError.reason = e.Message();
    return false;
  }
  return LoadFromSource(*src);
}

bool Tdv4DOMDocument::LoadFromIStream(std::istream& AIn) {
  return LoadWith([&] { return std::make_unique<TXmlInputSource>(&AIn, String(), String(), 4096, String(), true); });
}

// Reads the caller's bytes in place, without a copy, so they must outlive the buffer. The
// const_cast is there because setg takes char*; nothing here writes through it.
TXmlBytesInBuf::TXmlBytesInBuf(const void* AData, size_t ASize) {
  char* p = static_cast<char*>(const_cast<void*>(AData));
  setg(p, p, p + ASize);
}

std::streambuf::pos_type TXmlBytesInBuf::seekoff(off_type AOff, std::ios_base::seekdir ADir, std::ios_base::openmode) {
  char* base = ADir == std::ios_base::beg ? eback() : ADir == std::ios_base::cur ? gptr() : egptr();
  // The offset is compared with the distances to both ends before any pointer is moved. With 10
  // bytes and the read position at 4, offsets -4 to 6 are accepted; -5 or 7 returns -1 and leaves
  // the position as it was.
  if (AOff < eback() - base || AOff > egptr() - base) return pos_type(off_type(-1));
  setg(eback(), base + AOff, egptr());
  return pos_type(gptr() - eback());
}

std::streambuf::pos_type TXmlBytesInBuf::seekpos(pos_type APos, std::ios_base::openmode AMode) {
  return seekoff(off_type(APos), std::ios_base::beg, AMode);
}

// The source made in LoadWith is destroyed before the call returns, so the memory is needed only
// for the duration of the load.
bool Tdv4DOMDocument::LoadFromMemory(const void* AData, size_t ASize) {
  TXmlBytesInBuf buf(AData, ASize);
  std::istream in(&buf);
  return LoadFromIStream(in);
}

bool Tdv4DOMDocument::loadFromBytes(const TBytes& ABytes) { return LoadFromMemory(ABytes.data(), ABytes.size()); }

bool Tdv4DOMDocument::loadFromStream(TStream& AStream) {
  // A stream in memory is read in place from its position on.
  if (auto* memory = dynamic_cast<TCustomMemoryStream*>(&AStream)) {
    const Int64 from = AStream.Position(), size = AStream.Size();
    // With size 10 and position 4, 6 bytes are read from offset 4 and the position ends at 10. At
    // position 12 the count is 0, the pointer gets no offset and the position stays 12.
    const size_t count = from < size ? static_cast<size_t>(size - from) : 0;
    const bool ok = LoadFromMemory(static_cast<const char*>(memory->Memory()) + (count ? from : 0), count);
    AStream.SetPosition(from + static_cast<Int64>(count));
    return ok;
  }
  // Other streams are read to their end first, since the parser takes a std::istream; a read of 0
  // or less ends the loop.
  std::string data;
  char buf[65536];
  for (;;) {
    Integer n = AStream.Read(buf, sizeof buf);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  std::istringstream in(std::move(data));
  return LoadFromIStream(in);
}

bool Tdv4DOMDocument::loadxml(const String& AText) {
  return LoadWith([&] { return std::make_unique<TXmlInputSource>(AText, String(), String(), 4096, true); });
}

bool Tdv4DOMDocument::load(const String& AFileName) {
  // Documents come from local files only; a web address is refused, never fetched.
  if (StartsWithNoCase(AFileName, u"http://") || StartsWithNoCase(AFileName, u"https://"))
    throw Exception(u"Loading XML from a web address is not supported: " + AFileName);
  TFileStream f(AFileName, fmOpenRead);
  return loadFromStream(f);
}

// Removes text nodes made up only of white space, empty ones included, because all_of is true for
// an empty range. Nodes of other types, such as CDATA sections, are kept.
void Tdv4DOMDocument::StripWhitespaceNodes() {
  TDomElement* root = fDoc->DocumentElement();
  if (!root) return;
  // Nodes are collected first and freed after the walk, because the walk still needs the parent
  // and sibling links of the node it stands on.
  std::vector<TDomNode*> doomed;
  // Document-order walk of the root's subtree without recursion.
  TDomNode* n = root;
  while (n) {
    if (n->NodeType() == ntText_Node) {
      const String value = n->NodeValue();
      if (std::all_of(value.begin(), value.end(), IsXmlWhiteSpace)) doomed.push_back(n);
    }
    if (n->FirstChild()) {
      n = n->FirstChild();
      continue;
    }
    while (n && n != root && !n->NextSibling()) n = n->ParentNode();
    // Climbing back to the root means its subtree is done; going on to its sibling would leave the
    // root element.
    if (!n || n == root) break;
    n = n->NextSibling();
  }
  for (TDomNode* t : doomed) TObject::Free(t);
}

// ---------------------------------------------------------------------------
// Saving

void Tdv4DOMDocument::WriteNode(TDomNode* ANode, const String& AEncoding, TStream& AStream, bool AIncludeDecl,
                                bool AUseBOM) {
  // The serializer with its defaults (declaration, CR LF line ends, the byte-order
  // mark of UTF-16), unless a text without declaration or mark is asked for.
  TDomToXmlParser writer(nullptr);
  writer.SetDOMImpl(fImpl.get());
  if (!AIncludeDecl) writer.SetIncludeXmlDecl(false);
  if (!AUseBOM) writer.SetUseByteOrderMark(0);
  // The writer reports its errors through the implementation's error handling, which
  // records loads: the record of the last load is kept, and a write that stopped is
  // raised, so no caller takes a shortened text for the document.
  const TParseErrorInfo loadError = fParseError;
  // The record must be empty before writing: ParseErrorHandler drops a non-fatal report while an
  // older code is present, so a leftover load error would hide the reason for the failed write.
  ClearParseError();
  bool written = false;
  try {
    written = writer.WriteToStream(ANode, AEncoding, &AStream);
  } catch (...) {
    fParseError = loadError;
    throw;
  }
  const TParseErrorInfo writeError = fParseError;
  fParseError = loadError;
  if (!written)
    throw EWriteError(u"The XML document could not be written" +
                      (writeError.reason.empty() ? String(u".") : u": " + writeError.reason));
}

void Tdv4DOMDocument::saveToStream(TStream& AStream) {
  String enc = fDoc->XmlEncoding();
  // A document that names no encoding is written as UTF-8.
  if (enc.empty()) enc = u"UTF-8";
  WriteNode(fDoc, enc, AStream, true, true);
}

void Tdv4DOMDocument::save(const String& AFileName) {
  TFileStream f(AFileName, fmCreate);
  saveToStream(f);
}

namespace {
// Joins byte pairs, low byte first: 0x34 0x12 becomes 0x1234. The shift is explicit, so the result
// does not depend on the machine's byte order.
String Utf16LEStreamText(TBytesStream& s) {
  const TBytes& b = s.Bytes();
  size_t n = static_cast<size_t>(s.Size()) / 2;
  String r(n, u'\0');
  for (size_t i = 0; i < n; ++i) r[i] = static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return r;
}
}  // namespace

String Tdv4DOMDocument::NodeXml(TDomNode* ANode) {
  TBytesStream s;
  // UTF-16LE maps directly onto the char16_t units of String; without declaration and mark, the
  // result begins with the node's own markup.
  WriteNode(ANode, u"UTF-16LE", s, false, false);
  return Utf16LEStreamText(s);
}

// Unlike xml(), keeps the XML declaration; the byte-order mark is left out because the result is a
// string, not a file.
String Tdv4DOMDocument::DocumentText() {
  TBytesStream s;
  WriteNode(fDoc, u"UTF-16LE", s, true, false);
  return Utf16LEStreamText(s);
}

String Tdv4DOMDocument::xml() { return NodeXml(fDoc); }

// ---------------------------------------------------------------------------
// The XML declaration

String Tdv4DOMDocument::standalone() const {
  switch (fDoc->XmlStandalone()) {
    case STANDALONE_YES:
      return u"yes";
    case STANDALONE_NO:
      return u"no";
    default:
      return String();
  }
}

// The comparison is case-sensitive: "YES", like an empty string, resets the value to unspecified.
void Tdv4DOMDocument::setStandalone(const String& AValue) {
  if (AValue == u"yes")
    fDoc->SetXmlStandalone(STANDALONE_YES);
  else if (AValue == u"no")
    fDoc->SetXmlStandalone(STANDALONE_NO);
  else
    fDoc->SetXmlStandalone(STANDALONE_UNSPECIFIED);
}

// ---------------------------------------------------------------------------
// Insertion with namespace declarations

String Tdv4DOMDocument::DefaultNamespaceInScope(TDomNode* ANode) {
  if (!ANode) return String();
  if (!ANode->Prefix().empty()) return ANode->ParentNode() ? DefaultNamespaceInScope(ANode->ParentNode()) : String();
  if (TDomNamedNodeMap* attrs = ANode->Attributes()) {
    for (int i = 0; i < attrs->Length(); ++i) {
      TDomNode* a = attrs->Item(i);
      if (a->NodeName() == u"xmlns") {
        if (a->NodeValue().empty()) return String();
        break;
      }
    }
  }
  return ANode->NamespaceURI();
}

// Expects ANode to be in the tree already and AParent to be its parent, or the owning element for
// an attribute. Only ANode itself is examined, not its descendants, and nothing happens while
// fDeclareNamespaces is off.
void Tdv4DOMDocument::FixNamespaceDeclarations(TDomNode* AParent, TDomNode* ANode) {
  if (!fDeclareNamespaces || !ANode) return;
  if (ANode->NodeType() == ntElement_Node) {
    String uri = ANode->NamespaceURI();
    String prefix = ANode->Prefix();
    String name;
    if (prefix.empty()) {
      // Under a parent whose default is "urn:a", a child in "urn:a" needs nothing, while a child
      // in no namespace gets xmlns="", which stops it from inheriting "urn:a".
      if (uri == DefaultNamespaceInScope(AParent)) return;
      name = u"xmlns";
    } else {
      if (!AParent->LookupNamespaceURI(prefix).empty()) return;
      name = u"xmlns:" + prefix;
    }
    static_cast<TDomElement*>(ANode)->SetAttributeNS(cXmlnsNamespace, name, uri);
  } else if (ANode->NodeType() == ntAttribute_Node) {
    String uri = ANode->NamespaceURI();
    // An attribute in no namespace needs no declaration, as default namespaces do not apply to
    // attributes.
    if (uri.empty()) return;
    String prefix = ANode->Prefix();
    if (prefix.empty()) throw ENamespace_Err(u"Namespace error.");
    if (ANode->LookupNamespaceURI(prefix) == uri) return;
    static_cast<TDomElement*>(AParent)->SetAttributeNS(cXmlnsNamespace, u"xmlns:" + prefix, uri);
  }
}

TDomNode* Tdv4DOMDocument::AppendChild(TDomNode* AParent, TDomNode* ANewChild) {
  if (!AParent || !ANewChild) throw EDomException(u"NativeNode cannot be null");
  TDomNode* r = AParent->AppendChild(ANewChild);
  FixNamespaceDeclarations(AParent, r);
  return r;
}

TDomNode* Tdv4DOMDocument::InsertBefore(TDomNode* AParent, TDomNode* ANewChild, TDomNode* ARefChild) {
  // A null reference child is refused here, although DOM treats it as "append"; callers use
  // AppendChild for that.
  if (!AParent || !ANewChild || !ARefChild) throw EDomException(u"NativeNode cannot be null");
  TDomNode* r = AParent->InsertBefore(ANewChild, ARefChild);
  FixNamespaceDeclarations(AParent, ANewChild);
  return r;
}

TDomNode* Tdv4DOMDocument::ReplaceChild(TDomNode* AParent, TDomNode* ANewChild, TDomNode* AOldChild) {
  if (!AParent || !ANewChild || !AOldChild) throw EDomException(u"NativeNode cannot be null");
  TDomNode* r = AParent->ReplaceChild(ANewChild, AOldChild);
  // Works on ANewChild rather than r, since DOM's replaceChild returns the node that was taken
  // out.
  FixNamespaceDeclarations(AParent, ANewChild);
  return r;
}

void Tdv4DOMDocument::SetText(TDomNode* ANode, const String& AText) {
  while (TDomNode* c = ANode->FirstChild()) ANode->RemoveChild(c);
  // The text node is created on the document that owns ANode, falling back to fDoc when there is
  // no owner. The casts give both branches one type.
  TDomText* t = TDomText::Create(ANode->OwnerDocument() ? static_cast<TCustomOwnedObject*>(ANode->OwnerDocument())
                                                        : static_cast<TCustomOwnedObject*>(fDoc));
  // An empty AText still leaves one empty text node as the child.
  t->SetData(AText);
  ANode->AppendChild(t);
}

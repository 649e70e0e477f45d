/*
 * Implements the DOM interfaces over a native XML engine and loads, writes and queries documents
 * through it. A load sends signals from reader through well-formedness test and namespace stage to
 * a builder that fills the engine document; a write runs the engine's serializer over a node.
 * Callers hold reference-counted wrappers around raw engine nodes: MakeNode picks the wrapper,
 * NativeNodeOf goes back, and a watch makes a wrapper refuse once its node is gone. Documents of
 * one implementation share its error event and XPath evaluator, so loads and writes borrow the
 * event while they run and selections copy their results.
 */
#include "base/lib/Core/data/uRtlDomVendor.h"

#include <algorithm>
#include <mutex>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/lib/Core/data/iZUDXmlFunc.h"
#include "nx/nrtl/writing/uRtlDomToXmlParser.h"
#include "nx/nrtl/xpath/uRtlXPathExpression.h"
#include "nx/nrtl/dom/uRtlXmlHandlers.h"
#include "nx/nrtl/base/uRtlXmlInputSource.h"
#include "nx/nrtl/dom/uRtlXmlReaders.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/files/Files.h"

namespace {

// The name that the XML Namespaces standard binds to xmlns. FixNamespaceDeclarations must create
// its attributes in this namespace, or they would be ordinary attributes that merely look like
// declarations.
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

// Saturates instead of wrapping, because the engine counts positions in 64 bits and the error
// record holds 32. A byte offset of 3000000000 is recorded as 2147483647 and not as a negative
// number.
int32_t ClampInt(Int64 v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

Tdv4DOMDocument::Tdv4DOMDocument() : Tdv4DOMDocument(TIntfPtr<Tdv4DOMImplementation>(new Tdv4DOMImplementation())) {}

Tdv4DOMDocument::Tdv4DOMDocument(TIntfPtr<Tdv4DOMImplementation> AImpl) : fImpl(std::move(AImpl)) {
  // This test has to come first, since NativeDOMImpl reads through fImpl.
  if (!fImpl) throw DOMException(u"NativeNode cannot be null");
  // The handler captures this object by raw pointer, so it may not stay in the event after the
  // object is gone; fHandlesErrors tells the destructor to take it out. A load or write puts its
  // own route over it for as long as it runs.
  NativeDOMImpl()->OnError = [this](TObject*, TDomError* e, bool& go) { ParseErrorHandler(e, go); };
  fHandlesErrors = true;
  fDoc = NxCreate<TDomDocumentXPath>(NativeDOMImpl());
  // Registration is what lets node wrappers find this object again from their engine document
  // through FindDocument, and with it the namespace fixing and the error record.
  fImpl->RegisterDocument(this);
}

Tdv4DOMDocument::Tdv4DOMDocument(TIntfPtr<Tdv4DOMImplementation> AImpl, TDomDocumentXPath* ADocument,
                                 bool AOwnsDocument)
    : fImpl(std::move(AImpl)), fDoc(ADocument), fOwnsDoc(AOwnsDocument) {
  if (!fImpl || !fDoc) throw DOMException(u"NativeNode cannot be null");
  // The engine document must come from the same implementation, because FreeDocument refuses a
  // foreign one and the error route is set on this implementation's event. Unlike the constructor
  // above, this one installs no lasting error handler.
  if (fDoc->DomImplementation() != NativeDOMImpl())
    throw DOMException(u"The document does not belong to this DOM implementation.");
  fImpl->RegisterDocument(this);
}

// While a document loads or writes, the implementation's error event reports to it.
class Tdv4DOMDocument::TErrorRoute {
 public:
  // The current handler is copied in the initializer list before the body replaces it, and the
  // destructor puts it back, also when an exception ends the load or write. Routes on one
  // implementation must therefore end in the reverse order of their creation, as local objects do;
  // otherwise an outdated handler would be restored.
  explicit TErrorRoute(Tdv4DOMDocument* ADocument) : fImpl(ADocument->NativeDOMImpl()), fSaved(fImpl->OnError) {
    fImpl->OnError = [ADocument](TObject*, TDomError* e, bool& go) { ADocument->ParseErrorHandler(e, go); };
  }
  ~TErrorRoute() { fImpl->OnError = std::move(fSaved); }
  TErrorRoute(const TErrorRoute&) = delete;
  TErrorRoute& operator=(const TErrorRoute&) = delete;

 private:
  TDomImplementation* fImpl;
  decltype(TDomImplementation::OnError) fSaved;
};

// The reference count decides who frees an owned engine document. At 1 this object holds the last
// reference, so no wrapper can still point into the document and it is freed here. At 3, say, two
// other holders remain, and the document is left to the destructor of the implementation. fImpl is
// released last because the steps before it use it.
Tdv4DOMDocument::~Tdv4DOMDocument() {
  // The pipeline refers to the implementation: free it first.
  fPipelineOwner.reset();
  // A document object made over an existing engine document never installed a lasting handler, so
  // it leaves the event as it is.
  if (fHandlesErrors) NativeDOMImpl()->OnError = nullptr;
  fImpl->UnregisterDocument(this);
  // Node wrappers still held keep the implementation, and with it the engine
  // document, until the last of them goes.
  if (fOwnsDoc && fImpl->RefCount() == 1) fImpl->FreeDocument(fDoc);
  fDoc = nullptr;
  fImpl = nullptr;
}

TDomImplementation* Tdv4DOMDocument::NativeDOMImpl() const { return fImpl->NativeDOMImpl(); }

TIntfPtr<IDOMNode> Tdv4DOMDocument::Wrap(TDomNode* ANode) const { return MakeNode(ANode, fImpl.get()); }

// Sets, replaces or, for null, removes the root. An existing root is replaced rather than joined
// by a second one, because a DOM document may have a single document element.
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

// Never returns normally, and callers build on that: SourceText reads the value as text right
// after its check and would otherwise reach that line with a variant of the wrong type.
void DOMVendorNotSupported(const String& APropOrMethod, const String& AVendorName) {
  throw DOMException(u"Property or Method \"" + APropOrMethod + u"\" is not supported by DOM Vendor \"" +
                     AVendorName + u"\"");
}

// False is accepted silently because loads here are synchronous anyway; true raises, so a caller
// learns that the option has no effect. The next two setters follow the same pattern.
void Tdv4DOMDocument::setAsync(bool AValue) {
  if (AValue) DOMVendorNotSupported(u"set_async(True)", cVendorName);
}

void Tdv4DOMDocument::setResolveExternals(bool AValue) {
  if (AValue) DOMVendorNotSupported(u"set_resolveExternals(True)", cVendorName);
}

void Tdv4DOMDocument::setValidate(bool AValue) {
  if (AValue) DOMVendorNotSupported(u"set_validate(True)", cVendorName);
}

// ---------------------------------------------------------------------------
// Loading

// Between the namespace processing and the builder: counts the depth of the elements
// and hands each finished element no deeper than the taker's depth to the taker.
class Tdv4DOMDocument::TElementWatch : public TXmlForwardingHandler {
 public:
  TElementWatch(TComponent* AOwner, Tdv4DOMDocument* ADocument)
      : TXmlForwardingHandler(AOwner), fDocument(ADocument) {}
  // An aborted load can leave elements open and the depth above zero. LoadFromSource therefore
  // resets the watch before each parse that uses it; without this the next root would not be
  // counted as depth 1.
  void Reset() { fDepth = 0; }

  void ProcessSignal(TXmlSignal* ASignal) override {
    switch (ASignal->Kind()) {
      case TXmlSignalKind::StartElement:
        ++fDepth;
        PassOn(ASignal);
        return;
      case TXmlSignalKind::EndElement: {
        // The open element is read from the builder before the end signal goes on, since the
        // builder leaves the element when it handles that signal. It is handed over only
        // afterwards, when the builder is done with it, because Take may free it.
        TDomNode* closed = fDocument->fBuilder->ReferenceNode();
        // The decrement comes after the read, so depth is that of the element being closed, with
        // the root at 1. With a taker depth of 2 and a root a holding b holding c, c closes at 3
        // and is passed over, b is handed over at 2, then a at 1.
        const int depth = fDepth--;
        PassOn(ASignal);
        if (depth <= fDocument->fTakerDepth && closed && closed->NodeType() == ntElement_Node)
          fDocument->Take(static_cast<TDomElement*>(closed), depth);
        return;
      }
      default:
        PassOn(ASignal);
    }
  }

 private:
  Tdv4DOMDocument* fDocument;
  int fDepth = 0;
};

// An empty taker gets depth 0, which no element reaches, as the root already has depth 1. The
// taker is tested before it is moved from, so the two lines may not change places.
void Tdv4DOMDocument::SetElementTaker(int ADepth, TElementTaker ATaker) {
  fTakerDepth = ATaker ? ADepth : 0;
  fTaker = std::move(ATaker);
}

// White space is stripped before the taker sees the element, because the pass over the whole tree
// comes only after the parse, too late for the taker.
void Tdv4DOMDocument::Take(TDomElement* AElement, int ADepth) {
  if (!fPreserveWhitespace) StripWhitespaceNodes(AElement);
  // A result of true gives the element up: it is freed while the rest of the input is still being
  // read, so the taker may keep no pointer to it or to anything inside it. Elements closing later,
  // its ancestors among them, are then handed over without it. A result of false leaves it in the
  // tree.
  if (!fTaker(AElement, ADepth)) return;
  // IDs name their elements: an element the document lists (or one inside it) stays.
  if (!fDoc->IDs().empty()) return;
  TObject::Free(AElement);
}

void Tdv4DOMDocument::InitParserAgent() {
  // fReader doubles as the mark that the pipeline stands. It is built once and reused by later
  // loads, so settings that differ between loads belong in LoadFromSource and not here. The stages
  // are owned by fPipelineOwner; the members are plain pointers into it and die with it.
  if (fReader) return;
  fPipelineOwner = std::make_unique<TComponent>(nullptr);
  fReader = new TXmlStandardDocReader(fPipelineOwner.get());
  fWFTest = new TXmlWFTestHandler(fPipelineOwner.get());
  fNSGen = new TXmlNamespaceSignalGenerator(fPipelineOwner.get());
  fBuilder = new TXmlDomBuilder(fPipelineOwner.get());
  fReader->SetDOMImpl(NativeDOMImpl());
  fReader->SetNextHandler(fWFTest);
  fWFTest->SetNextHandler(fNSGen);
  fWFTest->SetResolveEntities(true);
  fNSGen->SetPrefixMapping(true);
  // Declarations stay in the tree as attributes. DefaultNamespaceInScope depends on this, as it
  // looks for an attribute named xmlns.
  fNSGen->SetSuppressXmlns(false);
  fNSGen->SetNextHandler(fBuilder);
  // The ID list collected here is what Take consults before it frees an element during the load.
  fBuilder->SetBuildIDList(true);
  fBuilder->SetDocTypeDeclTreatment(dtCheckWellformedness);
  fBuilder->SetKeepCDATASections(true);
  fBuilder->SetKeepComments(true);
  fBuilder->SetKeepEntityRefs(false);
}

// Reached through the implementation's error event from the load or write that is running;
// LoadFromSource and WriteNode read the record afterwards. The severity is not stored, and
// LoadFromSource takes any code other than 0 as a failed load, whatever severity it was reported
// with.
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

// Expects the state LoadWith prepares: the pipeline built, the document cleared, the error record
// empty and the error event routed here. The answer is true only when the parser succeeded and
// nothing was recorded; otherwise the document is left empty. Exceptions derived from Exception
// become a record and a false result, others pass through.
bool Tdv4DOMDocument::LoadFromSource(TXmlInputSource& ASource) {
  bool ok = false;
  try {
    // A text declaration is the form the XML standard allows at the start of an external entity,
    // where the version may be missing. A document entity may not begin with one, so it is refused
    // before any parsing, with the position set to the first character.
    if (ASource.HasMalformedDecl() || ASource.DeclType() == DT_TEXT_DECLARATION) {
      fParseError.errorCode = static_cast<int32_t>(ET_INVALID_XML_DECL);
      fParseError.errorCodeStr = XmlErrorTypeName(ET_INVALID_XML_DECL);
      fParseError.reason = fParseError.errorCodeStr;
      fParseError.line = 1;
      fParseError.linePos = 1;
    } else {
      // The builder adds what it receives below its reference node, so this makes the tree grow in
      // fDoc. It is set back to null on both ways out of the parse, so the reused builder keeps no
      // pointer into a finished document.
      fBuilder->SetReferenceNode(fDoc);
      // Without white space, its text nodes go while the tree is built (the pass
      // after the load still looks at the whole tree).
      fBuilder->SetDropWhitespaceText(!fPreserveWhitespace);
      // The element watch is in the pipeline only while a taker wants elements.
      if (fTaker) {
        // Made at most once and owned by the pipeline, like the other stages. The next handler is
        // set in both branches on each load, because the reused pipeline may still be connected
        // the way the previous load needed it.
        if (!fWatch) fWatch = new TElementWatch(fPipelineOwner.get(), this);
        fWatch->Reset();
        fWatch->SetNextHandler(fBuilder);
        fNSGen->SetNextHandler(fWatch);
      } else {
        fNSGen->SetNextHandler(fBuilder);
      }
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
    // A report made before the exception says more about the input than the exception does, so its
    // error name wins; the exception's message is used when nothing was reported.
    fParseError.reason = !fParseError.errorCodeStr.empty() ? fParseError.errorCodeStr : e.Message();
    return false;
  }
  // A parse that claims success still fails when an error was recorded on the way, so the result
  // and the record cannot contradict each other.
  if (!ok || fParseError.errorCode != 0) {
    // Nothing half-built is left behind.
    fDoc->Clear();
    return false;
  }
  if (!fPreserveWhitespace) StripWhitespaceNodes();
  return true;
}

// The common frame of the loads. The source is made by a callback so that its construction, which
// can already refuse an encoding, happens after the old content and record are cleared and inside
// the try below. A refusal then comes back as false with a filled record, like a parse error, and
// not as an exception.
bool Tdv4DOMDocument::LoadWith(const std::function<std::unique_ptr<TXmlInputSource>()>& AMakeSource) {
  const TErrorRoute route(this);
  ClearParseError();
  InitParserAgent();
  fDoc->Clear();
  // The values of the XML declaration are put back to their defaults, so that an input without a
  // declaration does not keep the encoding, version or standalone value of the document loaded
  // before.
  fDoc->SetXmlEncoding(String());
  fDoc->SetXmlVersion(u"1.0");
  fDoc->SetXmlStandalone(STANDALONE_UNSPECIFIED);
  std::unique_ptr<TXmlInputSource> src;
  try {
    src = AMakeSource();
  } catch (const Exception& e) {
    // The declared encoding is refused: reported as the parser reports it, its kind at
    // the start of the input, with the refusal's text as the reason.
    const bool unknown = dynamic_cast<const ENot_Supported_Err*>(&e) != nullptr;
    const bool mismatch = !unknown && dynamic_cast<const EConvertError*>(&e) != nullptr;
    if (unknown || mismatch) {
      const TXmlErrorType kind = unknown ? ET_ENCODING_NOT_SUPPORTED : ET_BYTE_ORDER_MARK_ENCODING_MISMATCH;
      fParseError.errorCode = static_cast<int32_t>(kind);
      fParseError.errorCodeStr = XmlErrorTypeName(kind);
      fParseError.srcText = e.Message();
      fParseError.line = 1;
      fParseError.linePos = 1;
    } else {
      // Failures unrelated to the encoding carry no parser error kind and no position; -1 is
      // enough to make the record count as an error.
      fParseError.errorCode = -1;
    }
    fParseError.reason = e.Message();
    return false;
  }
  return LoadFromSource(*src);
}

bool Tdv4DOMDocument::LoadFromIStream(std::istream& AIn) {
  // The stream is borrowed: the source reading from it is created and destroyed within LoadWith,
  // so AIn needs to live only until this call returns.
  return LoadWith([&] { return std::make_unique<TXmlInputSource>(&AIn, String(), String(), 4096, String(), true); });
}

// Serves the caller's bytes in place without copying, so they must outlive the buffer. The
// const_cast is there because setg takes non-const pointers; the buffer sets up a get area only
// and nothing here writes through it.
TXmlBytesInBuf::TXmlBytesInBuf(const void* AData, size_t ASize) {
  char* p = static_cast<char*>(const_cast<void*>(AData));
  setg(p, p, p + ASize);
}

// The offset is checked against the distances to both ends before any pointer is formed. With 10
// bytes and the read position at 4, an offset of 6 from the current position lands on the end and
// is allowed, while 7 or -5 answers -1 and leaves the position as it was.
std::streambuf::pos_type TXmlBytesInBuf::seekoff(off_type AOff, std::ios_base::seekdir ADir, std::ios_base::openmode) {
  char* base = ADir == std::ios_base::beg ? eback() : ADir == std::ios_base::cur ? gptr() : egptr();
  if (AOff < eback() - base || AOff > egptr() - base) return pos_type(off_type(-1));
  setg(eback(), base + AOff, egptr());
  return pos_type(gptr() - eback());
}

std::streambuf::pos_type TXmlBytesInBuf::seekpos(pos_type APos, std::ios_base::openmode AMode) {
  return seekoff(off_type(APos), std::ios_base::beg, AMode);
}

bool Tdv4DOMDocument::LoadFromMemory(const void* AData, size_t ASize) {
  TXmlBytesInBuf buf(AData, ASize);
  std::istream in(&buf);
  return LoadFromIStream(in);
}

bool Tdv4DOMDocument::loadFromBytes(const TBytes& ABytes) { return LoadFromMemory(ABytes.data(), ABytes.size()); }

bool Tdv4DOMDocument::loadFromStream(TStream& AStream) {
  // A stream in memory is read in place from its position on.
  if (auto* memory = dynamic_cast<TCustomMemoryStream*>(&AStream)) {
    // With 100 bytes and position 30, the 70 bytes from offset 30 are parsed and the position
    // moves to 100. At or beyond the end the count is 0 and the offset is dropped, so no pointer
    // past the block is formed and the position stays. It moves on a failed load too, just as the
    // copying path below has then read its stream to the end.
    const Int64 from = AStream.Position(), size = AStream.Size();
    const size_t count = from < size ? static_cast<size_t>(size - from) : 0;
    const bool ok = LoadFromMemory(static_cast<const char*>(memory->Memory()) + (count ? from : 0), count);
    AStream.SetPosition(from + static_cast<Int64>(count));
    return ok;
  }
  std::string data;
  char buf[65536];
  // A read may deliver fewer bytes than asked for, so a short one does not end the loop; a result
  // of 0 or less does. The whole rest of the stream is in memory before parsing starts.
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

// Parse errors come back as false with the record filled, but a refused address or a file that
// cannot be opened raises an exception. In that case the current document is still intact, because
// clearing it begins only in LoadWith.
bool Tdv4DOMDocument::load(const String& AFileName) {
  // Documents come from local files only; a web address is refused, never fetched.
  if (StartsWithNoCase(AFileName, u"http://") || StartsWithNoCase(AFileName, u"https://"))
    throw Exception(u"Loading XML from a web address is not supported: " + AFileName);
  TFileStream f(AFileName, fmOpenRead);
  return loadFromStream(f);
}

// Works on the subtree of ARoot, or of the document element when ARoot is null; without either
// there is nothing to do. Nodes are collected first and freed after the walk, since freeing one on
// the way would take away the sibling link the walk needs next.
void Tdv4DOMDocument::StripWhitespaceNodes(TDomNode* ARoot) {
  TDomNode* root = ARoot ? ARoot : fDoc->DocumentElement();
  if (!root) return;
  std::vector<TDomNode*> doomed;
  // Document-order walk of the root's subtree without recursion.
  TDomNode* n = root;
  while (n) {
    // CDATA sections have a node type of their own, so white space inside them stays. A text node
    // with an empty value is removed as well, because a test over no characters holds.
    if (n->NodeType() == ntText_Node) {
      const String value = n->NodeValue();
      if (std::all_of(value.begin(), value.end(), IsXmlWhiteSpace)) doomed.push_back(n);
    }
    if (n->FirstChild()) {
      n = n->FirstChild();
      continue;
    }
    while (n && n != root && !n->NextSibling()) n = n->ParentNode();
    // The climb stops at the root once the last node below it has been visited. The walk must end
    // there and not go on to the root's sibling, which lies outside the subtree; this matters when
    // Take passes an element from the middle of a document. A root without children ends here at
    // once.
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
  writer.SetDOMImpl(NativeDOMImpl());
  if (!AIncludeDecl) writer.SetIncludeXmlDecl(false);
  if (!AUseBOM) writer.SetUseByteOrderMark(0);
  // The writer reports its errors through the implementation's error handling, which
  // records loads: the record of the last load is kept, and a write that stopped is
  // raised, so no caller takes a shortened text for the document.
  const TErrorRoute route(this);
  const TParseErrorInfo loadError = fParseError;
  // Has to be cleared before writing: the error handler ignores a non-fatal report while an
  // earlier code stands, so an old load error would hide what goes wrong in the write.
  ClearParseError();
  bool written = false;
  try {
    written = writer.WriteToStream(ANode, AEncoding, &AStream);
  } catch (...) {
    fParseError = loadError;
    throw;
  }
  // Load and write use the same record, so the write's report is copied out before the load's goes
  // back. The copy supplies the reason in the exception text.
  const TParseErrorInfo writeError = fParseError;
  fParseError = loadError;
  if (!written)
    throw EWriteError(u"The XML document could not be written" +
                      (writeError.reason.empty() ? String(u".") : u": " + writeError.reason));
}

// Writes in the encoding recorded in the document. Loads reset that record to empty first, so a
// document whose encoding stays unrecorded is written as UTF-8.
void Tdv4DOMDocument::saveToStream(TStream& AStream) {
  String enc = fDoc->XmlEncoding();
  if (enc.empty()) enc = u"UTF-8";
  WriteNode(fDoc, enc, AStream, true, true);
}

void Tdv4DOMDocument::save(const String& AFileName) {
  SaveStreamToFile(AFileName, [&](TStream& AFile) { saveToStream(AFile); });
}

namespace {
// Joins each byte pair with the low byte first, independent of the machine's own byte order: the
// bytes 41 00 AC 20 (hex) give U+0041 and U+20AC. The count comes from the stream's size and not
// from the array, which may be longer than the content; an odd last byte is dropped.
String Utf16LEStreamText(TBytesStream& s) {
  const TBytes& b = s.Bytes();
  size_t n = static_cast<size_t>(s.Size()) / 2;
  String r(n, u'\0');
  for (size_t i = 0; i < n; ++i) r[i] = static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return r;
}
}  // namespace

// Writes without a byte-order mark, because Utf16LEStreamText would turn the mark into a character
// at the front of the text. DocumentText does the same but keeps the XML declaration.
String Tdv4DOMDocument::NodeXml(TDomNode* ANode) {
  TBytesStream s;
  WriteNode(ANode, u"UTF-16LE", s, false, false);
  return Utf16LEStreamText(s);
}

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

// The comparison is exact. Any text other than lower-case "yes" or "no", the empty one included,
// means unspecified and raises no error, and standalone then answers the empty text.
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
  // Climbs over prefixed nodes to the nearest one without a prefix. Such an element is itself in
  // the default namespace, so its own URI is the answer, unless it carries an empty xmlns, which
  // switches the default off. For a prefixed child of an unprefixed element in "urn:a" the result
  // is "urn:a". Null, and a prefixed node without a parent, give the empty text.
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

void Tdv4DOMDocument::FixNamespaceDeclarations(TDomNode* AParent, TDomNode* ANode) {
  // Considers the name of ANode itself, not the nodes below it, and does nothing while declaring
  // is switched off.
  if (!fDeclareNamespaces || !ANode) return;
  if (ANode->NodeType() == ntElement_Node) {
    String uri = ANode->NamespaceURI();
    String prefix = ANode->Prefix();
    String name;
    if (prefix.empty()) {
      // Without a prefix the element relies on the default namespace, so a declaration is needed
      // just when its URI differs from the parent's default. An element in "urn:b" put under the
      // default "urn:a" gets xmlns="urn:b"; an element in no namespace gets xmlns="", since it
      // would otherwise be read back as part of "urn:a".
      if (uri == DefaultNamespaceInScope(AParent)) return;
      name = u"xmlns";
    } else {
      if (!AParent->LookupNamespaceURI(prefix).empty()) return;
      name = u"xmlns:" + prefix;
    }
    static_cast<TDomElement*>(ANode)->SetAttributeNS(cXmlnsNamespace, name, uri);
  } else if (ANode->NodeType() == ntAttribute_Node) {
    String uri = ANode->NamespaceURI();
    // An attribute in no namespace needs no declaration. One that has a namespace must have a
    // prefix, because by the Namespaces standard a default namespace does not apply to attributes.
    if (uri.empty()) return;
    String prefix = ANode->Prefix();
    if (prefix.empty()) throw ENamespace_Err(u"Namespace error.");
    if (ANode->LookupNamespaceURI(prefix) == uri) return;
    // The declaration goes on the element that carries the attribute, so for attributes AParent
    // must be that element; the cast does not check it.
    static_cast<TDomElement*>(AParent)->SetAttributeNS(cXmlnsNamespace, u"xmlns:" + prefix, uri);
  }
}

TDomNode* Tdv4DOMDocument::AppendChild(TDomNode* AParent, TDomNode* ANewChild) {
  if (!AParent || !ANewChild) throw EDomException(u"NativeNode cannot be null");
  TDomNode* r = AParent->AppendChild(ANewChild);
  FixNamespaceDeclarations(AParent, r);
  return r;
}

// A missing reference child is refused here, although the DOM standard reads it as a request to
// append; use AppendChild for that.
TDomNode* Tdv4DOMDocument::InsertBefore(TDomNode* AParent, TDomNode* ANewChild, TDomNode* ARefChild) {
  if (!AParent || !ANewChild || !ARefChild) throw EDomException(u"NativeNode cannot be null");
  TDomNode* r = AParent->InsertBefore(ANewChild, ARefChild);
  FixNamespaceDeclarations(AParent, ANewChild);
  return r;
}

// The engine's result is, as in the DOM, the child that was taken out. The declarations are
// therefore fixed on ANewChild and not on the returned node.
TDomNode* Tdv4DOMDocument::ReplaceChild(TDomNode* AParent, TDomNode* ANewChild, TDomNode* AOldChild) {
  if (!AParent || !ANewChild || !AOldChild) throw EDomException(u"NativeNode cannot be null");
  TDomNode* r = AParent->ReplaceChild(ANewChild, AOldChild);
  FixNamespaceDeclarations(AParent, ANewChild);
  return r;
}

void Tdv4DOMDocument::SetText(TDomNode* ANode, const String& AText) {
  while (TDomNode* c = ANode->FirstChild()) ANode->RemoveChild(c);
  // A text node is created for a document, which must be the one its new parent belongs to. A node
  // without an owner document, such as the document node, falls back to fDoc. An empty text still
  // leaves one empty text node behind.
  TDomText* t = TDomText::Create(ANode->OwnerDocument() ? static_cast<TCustomOwnedObject*>(ANode->OwnerDocument())
                                                        : static_cast<TCustomOwnedObject*>(fDoc));
  t->SetData(AText);
  ANode->AppendChild(t);
}

// ===========================================================================
// The wrapper family

namespace {

const char16_t* const kNativeNodeNull = u"NativeNode cannot be null";

[[noreturn]] void RaiseNotNamespaceAware(const char16_t* AWhat) { throw Exception(AWhat); }

}  // namespace

// Turns an interface a caller passes in back into the engine node. Null raises a DOMException, and
// a node that does not offer Idv4DOMNodeRef, such as one of another vendor, raises EInvalidCast.
// NativeNode itself also checks the watch, so a wrapper whose node was freed is refused here too.
TDomNode* NativeNodeOf(const TIntfPtr<IInterface>& ANode) {
  if (!ANode) throw DOMException(kNativeNodeNull);
  TIntfPtr<Idv4DOMNodeRef> ref = Supports<Idv4DOMNodeRef>(ANode);
  if (!ref) throw EInvalidCast(u"Interface not supported");
  return ref->NativeNode();
}

// What a wrapper points into: single nodes, each of which may be freed on its own
// (normalising frees merged texts, white-space stripping frees text), and their
// document, whose clearing frees them all (every load clears the document it loads
// into). Once any of them went, Check refuses with the text of a missing node instead
// of letting the wrapper read freed memory. (The document itself lives as long as its
// implementation, which every wrapper holds.)
class Tdv4DOMWatch : public TDomNodeWatcher {
 public:
  Tdv4DOMWatch() = default;
  Tdv4DOMWatch(const Tdv4DOMWatch&) = delete;
  Tdv4DOMWatch& operator=(const Tdv4DOMWatch&) = delete;
  ~Tdv4DOMWatch() {
    // A clearing forgot the watches already.
    if (Gone()) return;
    // Without this the document would later notify a watch that no longer exists. After a single
    // node was freed the list is already empty and Gone has answered true.
    for (TDomNode* n : fNodes) fDocument->RemoveNodeWatcher(n, this);
  }

  // Watches ANode and the clearings of its document (a document only its clearings;
  // an XPath namespace node its element); nothing for no node or one of no document.
  void Add(TDomNode* ANode) {
    if (ANode && ANode->NodeType() == ntXPath_Namespace_Node)
      ANode = static_cast<TDomXPathNamespace*>(ANode)->OwnerElement();
    if (!ANode) return;
    const bool isDocument = ANode->NodeType() == ntDocument_Node;
    TDomCustomDocument* d = isDocument ? static_cast<TDomCustomDocument*>(ANode) : ANode->OwnerDocument();
    if (!d) return;
    // The first node fixes the document and its clear count. If the count is 3 now and a load
    // makes it 4, Gone answers true from then on, even if a new node comes to stand at the old
    // address. One count covers one document, so nodes of another document are not added below.
    if (!fDocument) {
      fDocument = d;
      fClears = d->ClearCount();
    }
    if (isDocument || d != fDocument) return;
    d->AddNodeWatcher(ANode, this);
    fNodes.push_back(ANode);
  }
  bool Gone() const { return fGone || (fDocument && fDocument->ClearCount() != fClears); }
  void Check() const {
    if (Gone()) throw DOMException(kNativeNodeNull);
  }

  // Called while ANode is being freed. One freed node makes the whole watch gone, so a list over
  // several nodes refuses as a whole. The registrations of the other nodes are withdrawn here
  // because the destructor does nothing once the watch is gone.
  void NodeFreeing(TDomNode* ANode) override {
    fGone = true;
    for (TDomNode* n : fNodes)
      if (n != ANode) fDocument->RemoveNodeWatcher(n, this);
    fNodes.clear();
  }

 private:
  TDomCustomDocument* fDocument = nullptr;
  uint64_t fClears = 0;
  std::vector<TDomNode*> fNodes;
  bool fGone = false;
};

// The base of every node wrapper: the node operations, its text and XML, and XPath
// selection.
class Tdv4DOMNode : public TInterfaced<TInterfacedObject, IDOMNode, IDOMNodeEx, IDOMNodeSelect, Idv4DOMNodeRef> {
 public:
  Tdv4DOMNode(TDomNode* ANode, Tdv4DOMImplementation* AImpl) : FImpl(AImpl), FNativeNode(ANode) {
    // A node of a document is watched (the document node itself outlives its clearings);
    // one of no implementation is the wrapper's own.
    if (AImpl && ANode && ANode->NodeType() != ntDocument_Node) FWatch.Add(ANode);
  }
  ~Tdv4DOMNode() override {
    if (FOwnAndLaterFreeNativeNode) TObject::Free(FNativeNode);
  }
  void SetOwnNativeNode(bool AOwn) { FOwnAndLaterFreeNativeNode = AOwn; }
  Tdv4DOMImplementation* Impl() const { return FImpl.get(); }
  // The engine node, unchecked (for the registry of selections).
  TDomNode* RawNativeNode() const { return FNativeNode; }
  // Whether its engine node was freed.
  bool Gone() const { return FWatch.Gone(); }
  // The cursor's document wrapper when this node belongs to its document.
  Tdv4DOMDocument* WrapperDocument() const { return FImpl ? FImpl->FindDocument(Node()->RootDocument()) : nullptr; }
  TDOMNodeRef Wrap(TDomNode* ANode) const { return MakeNode(ANode, FImpl.get()); }

  // Idv4DOMNodeRef
  TDomNode* NativeNode() override { return Node(); }

  // IDOMNode
  String nodeName() override { return Node()->NodeName(); }
  String nodeValue() override {
    TDomNode* n = Node();
    if (n->NodeType() == ntAttribute_Node) return static_cast<TDomAttr*>(n)->Value();
    return n->NodeValue();
  }
  void setNodeValue(const String& AValue) override {
    // An attribute keeps its literal, which nodeValue reads resolved.
    TDomNode* n = Node();
    n->SetNodeValue(n->NodeType() == ntAttribute_Node ? AttributeLiteralOf(AValue) : AValue);
  }
  uint16_t nodeType() override {
    // Indexed by the engine's node type number, so the order must follow that enumeration. The
    // table has 12 entries; a number of 12 or more answers 0 instead of reading past the end.
    static const uint16_t kTypes[] = {0, ELEMENT_NODE, ATTRIBUTE_NODE, TEXT_NODE, CDATA_SECTION_NODE,
                                      ENTITY_REFERENCE_NODE, PROCESSING_INSTRUCTION_NODE, COMMENT_NODE,
                                      DOCUMENT_NODE, DOCUMENT_FRAGMENT_NODE, DOCUMENT_TYPE_NODE, ATTRIBUTE_NODE};
    unsigned t = Node()->NodeType();
    return t < sizeof(kTypes) / sizeof(kTypes[0]) ? kTypes[t] : 0;
  }
  TDOMNodeRef parentNode() override { return Wrap(Node()->ParentNode()); }
  TIntfPtr<IDOMNodeList> childNodes() override;
  TDOMNodeRef firstChild() override { return Wrap(Node()->FirstChild()); }
  TDOMNodeRef lastChild() override { return Wrap(Node()->LastChild()); }
  TDOMNodeRef previousSibling() override { return Wrap(Node()->PreviousSibling()); }
  TDOMNodeRef nextSibling() override { return Wrap(Node()->NextSibling()); }
  TIntfPtr<IDOMNamedNodeMap> attributes() override;
  TDOMNodeRef ownerDocument() override {
    if (!FOwnerDocument) FOwnerDocument = Wrap(Node()->OwnerDocument());
    return FOwnerDocument;
  }
  String namespaceURI() override { return Node()->NamespaceURI(); }
  String prefix() override { return Node()->Prefix(); }
  String localName() override { return Node()->LocalName(); }
  TDOMNodeRef insertBefore(const TDOMNodeRef& ANewChild, const TDOMNodeRef& ARefChild) override {
    TDomNode* n = NativeNodeOf(ANewChild);
    TDomNode* r = Node()->InsertBefore(n, NativeNodeOf(ARefChild));
    TDOMNodeRef result = Wrap(r);
    FixNamespaces(n);
    return result;
  }
  TDOMNodeRef replaceChild(const TDOMNodeRef& ANewChild, const TDOMNodeRef& AOldChild) override {
    TDomNode* n = NativeNodeOf(ANewChild);
    TDOMNodeRef result = Wrap(Node()->ReplaceChild(n, NativeNodeOf(AOldChild)));
    FixNamespaces(n);
    return result;
  }
  TDOMNodeRef removeChild(const TDOMNodeRef& AOldChild) override {
    return Wrap(Node()->RemoveChild(NativeNodeOf(AOldChild)));
  }
  TDOMNodeRef appendChild(const TDOMNodeRef& ANewChild) override {
    TDomNode* n = NativeNodeOf(ANewChild);
    TDomNode* r = Node()->AppendChild(n);
    // When the engine gives back the node it was handed, the caller gets its own wrapper again, so
    // interface identity is kept and no second wrapper is made for the node.
    TDOMNodeRef result = r == n ? ANewChild : Wrap(r);
    FixNamespaces(r);
    return result;
  }
  bool hasChildNodes() override { return Node()->HasChildNodes(); }
  TDOMNodeRef cloneNode(bool ADeep) override { return Wrap(Node()->CloneNode(ADeep)); }
  void normalize() override { Node()->Normalize(); }
  bool isSupported(const String& AFeature, const String& AVersion) override {
    return SameText(AFeature, u"xml") && (AVersion.empty() || AVersion == u"1.0" || AVersion == u"2.0");
  }

  // IDOMNodeEx
  String text() override { return Node()->TextContent(); }
  String xml() override {
    // A node without an implementation, such as the text node made for an XPath string result,
    // cannot be serialised and answers the empty text.
    TDomImplementation* impl = FImpl ? FImpl->NativeDOMImpl() : nullptr;
    if (!impl) return String();
    try {
      TDomToXmlParser writer(nullptr);
      writer.SetDOMImpl(impl);
      writer.SetUseByteOrderMark(0);  // a text, not a file: no byte-order mark in it
      String r;
      return writer.WriteToWideString(Node(), r) ? r : String();
    } catch (const Exception&) {
      // The node's text is empty when it cannot be written, as the interface has it.
      return String();
    }
  }
  void setText(const String& AValue) override {
    while (TDomNode* c = Node()->FirstChild()) Node()->RemoveChild(c);
    TDomCustomDocument* doc = Node()->OwnerDocument();
    if (!doc) throw DOMException(kNativeNodeNull);
    TDomText* t = TDomText::Create(doc);
    t->SetData(AValue);
    Node()->AppendChild(t);
  }
  void transformNode(const TDOMNodeRef&, String&) override {
    DOMVendorNotSupported(u"transformNode", Tdv4DOMDocument::cVendorName);
  }

  // IDOMNodeSelect
  TDOMNodeRef selectNode(const String& AExpression) override;
  TIntfPtr<IDOMNodeList> selectNodes(const String& AExpression) override;

 protected:
  void FixNamespaces(TDomNode* AInserted) {
    // Declarations are added when a document object is registered for the engine document. Without
    // one the insertion stands just as the engine made it.
    if (Tdv4DOMDocument* d = WrapperDocument()) d->FixNamespaceDeclarations(Node(), AInserted);
  }
  // The engine node; DOMException "NativeNode cannot be null" once it was freed.
  TDomNode* Node() const {
    FWatch.Check();
    return FNativeNode;
  }

  TIntfPtr<Tdv4DOMImplementation> FImpl;

 private:
  TDomNode* FNativeNode;
  // Members are destroyed in reverse order, so the watch goes before FImpl. Its destructor still
  // calls the engine document, which lives as long as the implementation does; moving it above
  // FImpl could leave it calling a freed document.
  Tdv4DOMWatch FWatch;

  // Runs an evaluation with this wrapper registered; false when there is nothing to
  // evaluate or the evaluation failed.
  bool Select(const String& AExpression, TXPathExpression*& AXPath);

  TIntfPtr<IDOMNodeList> FChildNodes;
  TIntfPtr<IDOMNamedNodeMap> FAttributes;
  TDOMNodeRef FOwnerDocument;
  bool FOwnAndLaterFreeNativeNode = false;
  TIntfPtr<IDOMNodeList> FXpathNodeListCopy;
};

namespace {

// A node list over an engine list, or over a copy of an XPath result.
class Tdv4DOMNodeList : public TInterfaced<TInterfacedObject, IDOMNodeList> {
 public:
  // Over the list of AOwner (whose freeing, or its document's clearing, frees the list;
  // the document's own child list is watched by no one).
  Tdv4DOMNodeList(TDomNodeList* AList, Tdv4DOMImplementation* AImpl, TDomNode* AOwner)
      : FNativeNodeList(AList), FImpl(AImpl) {
    FWatch.Add(AOwner);
  }
  // Over a copy of an XPath result about AContext: each of its nodes is watched.
  Tdv4DOMNodeList(std::unique_ptr<TDomXPathCustomResult> ACopy, Tdv4DOMImplementation* AImpl, TDomNode* AContext)
      : FNativeXpathNodeSet(std::move(ACopy)), FImpl(AImpl) {
    // The document is added before the nodes so that its clear count is taken even when the result
    // is a string or an empty set and no node follows.
    FWatch.Add(AContext ? AContext->RootDocument() : nullptr);
    if (FNativeXpathNodeSet && FNativeXpathNodeSet->ResultType() == XPATH_NODE_SET_TYPE)
      for (int i = 0, n = FNativeXpathNodeSet->Length(); i < n; ++i) FWatch.Add(FNativeXpathNodeSet->Item(i));
  }
  TDOMNodeRef item(int AIndex) override {
    FWatch.Check();
    if (FNativeNodeList) return MakeNode(FNativeNodeList->Item(AIndex), FImpl.get());
    if (!FNativeXpathNodeSet) return nullptr;
    if (FNativeXpathNodeSet->ResultType() == XPATH_NODE_SET_TYPE)
      return MakeNode(FNativeXpathNodeSet->Item(AIndex), FImpl.get());
    // A result that is not a node set is shown as a list of one text node. With three matching
    // elements, selectNodes of "count(//a)" gives a list of length 1 whose item holds the text
    // "3". The index is not looked at in this case, and each call makes a new text node.
    return FreeTextNode(FNativeXpathNodeSet->AsWideString());
  }
  int length() override {
    FWatch.Check();
    if (FNativeNodeList) return FNativeNodeList->Length();
    if (!FNativeXpathNodeSet) return 0;
    return FNativeXpathNodeSet->ResultType() == XPATH_NODE_SET_TYPE ? FNativeXpathNodeSet->Length() : 1;
  }
  // A text node of no document holding the text; its wrapper frees it.
  static TDOMNodeRef FreeTextNode(const String& AText) {
    TDomText* t = TDomText::Create(nullptr);
    t->SetData(AText);
    return MakeNode(t, nullptr, true);
  }

 private:
  TDomNodeList* FNativeNodeList = nullptr;
  std::unique_ptr<TDomXPathCustomResult> FNativeXpathNodeSet;
  TIntfPtr<Tdv4DOMImplementation> FImpl;
  Tdv4DOMWatch FWatch;  // (goes before the copy it watches)
};

// Access by index works on any map, while the calls by name go through Aware and raise for a map
// that is not namespace-aware. The calls without a namespace argument use the empty namespace, so
// getNamedItem looks for attributes that are in no namespace.
class Tdv4DOMNamedNodeMap : public TInterfaced<TInterfacedObject, IDOMNamedNodeMap> {
 public:
  // Over the map of AOwner.
  Tdv4DOMNamedNodeMap(TDomNamedNodeMap* AMap, Tdv4DOMImplementation* AImpl, TDomNode* AOwner)
      : FMap(AMap), FImpl(AImpl) {
    FWatch.Add(AOwner);
  }
  TDOMNodeRef item(int AIndex) override { return Wrap(Map()->Item(AIndex)); }
  int length() override { return Map()->Length(); }
  TDOMNodeRef getNamedItem(const String& AName) override { return Wrap(Aware()->GetNamedItemNS(String(), AName)); }
  TDOMNodeRef setNamedItem(const TDOMNodeRef& ANode) override {
    return Wrap(Aware()->SetNamedItemNS(NativeNodeOf(ANode)));
  }
  TDOMNodeRef removeNamedItem(const String& AName) override {
    return Wrap(Aware()->RemoveNamedItemNS(String(), AName));
  }
  TDOMNodeRef getNamedItemNS(const String& ANamespaceURI, const String& ALocalName) override {
    return Wrap(Aware()->GetNamedItemNS(ANamespaceURI, ALocalName));
  }
  TDOMNodeRef setNamedItemNS(const TDOMNodeRef& ANode) override {
    return Wrap(Aware()->SetNamedItemNS(NativeNodeOf(ANode)));
  }
  TDOMNodeRef removeNamedItemNS(const String& ANamespaceURI, const String& ALocalName) override {
    return Wrap(Aware()->RemoveNamedItemNS(ANamespaceURI, ALocalName));
  }

 private:
  TDomNamedNodeMap* Map() const {
    FWatch.Check();
    return FMap;
  }
  TDomNamedNodeMap* Aware() const {
    if (!Map()->NamespaceAware()) RaiseNotNamespaceAware(u"NamedNodeMap must be namespace-aware.");
    return FMap;
  }
  TDOMNodeRef Wrap(TDomNode* ANode) const { return MakeNode(ANode, FImpl.get()); }
  TDomNamedNodeMap* FMap;
  TIntfPtr<Tdv4DOMImplementation> FImpl;
  Tdv4DOMWatch FWatch;
};

// Shares the character-data operations among wrappers with different interface sets: Base supplies
// the node wrapper together with its interfaces. The cast in CD is unchecked and relies on
// MakeNode, which creates these wrappers for text, CDATA and comment nodes. Offsets and counts go
// to the engine as they are.
template <class Base>
class Tdv4DOMCharacterDataT : public Base {
 public:
  using Base::Base;
  TDomCharacterData* CD() const { return static_cast<TDomCharacterData*>(this->Node()); }
  String data() override { return CD()->Data(); }
  void setData(const String& AValue) override { CD()->SetData(AValue); }
  int length() override { return CD()->Length(); }
  String substringData(int AOffset, int ACount) override { return CD()->SubstringData(AOffset, ACount); }
  void appendData(const String& AData) override { CD()->AppendData(AData); }
  void insertData(int AOffset, const String& AData) override { CD()->InsertData(AOffset, AData); }
  void deleteData(int AOffset, int ACount) override { CD()->DeleteData(AOffset, ACount); }
  void replaceData(int AOffset, int ACount, const String& AData) override { CD()->ReplaceData(AOffset, ACount, AData); }
};

class Tdv4DOMCharacterData : public Tdv4DOMCharacterDataT<TInterfaced<Tdv4DOMNode, IDOMCharacterData>> {
  using Tdv4DOMCharacterDataT::Tdv4DOMCharacterDataT;
};

class Tdv4DOMText : public Tdv4DOMCharacterDataT<TInterfaced<Tdv4DOMNode, IDOMCharacterData, IDOMText>> {
 public:
  using Tdv4DOMCharacterDataT::Tdv4DOMCharacterDataT;
  TIntfPtr<IDOMText> splitText(int AOffset) override {
    return Supports<IDOMText>(Wrap(static_cast<TDomText*>(Node())->SplitText(AOffset)));
  }
};

class Tdv4DOMComment : public Tdv4DOMCharacterDataT<TInterfaced<Tdv4DOMNode, IDOMCharacterData, IDOMComment>> {
 public:
  using Tdv4DOMCharacterDataT::Tdv4DOMCharacterDataT;
};

class Tdv4DOMCDATASection
    : public Tdv4DOMCharacterDataT<TInterfaced<Tdv4DOMNode, IDOMCharacterData, IDOMText, IDOMCDATASection>> {
 public:
  using Tdv4DOMCharacterDataT::Tdv4DOMCharacterDataT;
  TIntfPtr<IDOMText> splitText(int AOffset) override {
    return Supports<IDOMText>(Wrap(static_cast<TDomText*>(Node())->SplitText(AOffset)));
  }
};

class Tdv4DOMAttr : public TInterfaced<Tdv4DOMNode, IDOMAttr> {
 public:
  using TInterfaced::TInterfaced;
  TDomAttr* A() const { return static_cast<TDomAttr*>(Node()); }
  String name() override { return A()->Name(); }
  bool specified() override { return A()->Specified(); }
  String value() override { return A()->Value(); }
  void setValue(const String& AValue) override { A()->SetNodeValue(AttributeLiteralOf(AValue)); }
  TIntfPtr<IDOMElement> ownerElement() override { return Supports<IDOMElement>(Wrap(A()->OwnerElement())); }
};

class Tdv4DOMElement : public TInterfaced<Tdv4DOMNode, IDOMElement> {
 public:
  using TInterfaced::TInterfaced;
  TDomElement* E() const { return static_cast<TDomElement*>(Node()); }
  // Attribute changes need a namespace-aware element.
  TDomElement* AwareE() const {
    // The answer comes from the element's attribute map; an element without a map is refused like
    // one whose map is not namespace-aware.
    TDomNamedNodeMap* m = E()->Attributes();
    if (!m || !m->NamespaceAware()) RaiseNotNamespaceAware(u"Element must be namespace-aware.");
    return E();
  }
  TIntfPtr<IDOMAttr> WrapAttr(TDomNode* ANode) const { return Supports<IDOMAttr>(Wrap(ANode)); }

  String tagName() override { return E()->TagName(); }
  String getAttribute(const String& AName) override { return E()->GetAttributeNSLiteralValue(String(), AName); }
  // The attribute keeps the literal of the value, which getAttribute reads resolved.
  void setAttribute(const String& AName, const String& AValue) override {
    AwareE()->SetAttributeNS(String(), AName, AttributeLiteralOf(AValue));
  }
  void removeAttribute(const String& AName) override { E()->RemoveAttributeNS(String(), AName); }
  TIntfPtr<IDOMAttr> getAttributeNode(const String& AName) override {
    return WrapAttr(E()->GetAttributeNodeNS(String(), AName));
  }
  // Also serves setAttributeNodeNS, because the engine call used here is the namespace-aware one
  // in either case.
  TIntfPtr<IDOMAttr> setAttributeNode(const TIntfPtr<IDOMAttr>& AAttr) override {
    TDomElement* e = AwareE();
    return WrapAttr(e->SetAttributeNodeNS(static_cast<TDomAttr*>(NativeNodeOf(AAttr))));
  }
  TIntfPtr<IDOMAttr> removeAttributeNode(const TIntfPtr<IDOMAttr>& AAttr) override {
    return WrapAttr(E()->RemoveAttributeNode(static_cast<TDomAttr*>(NativeNodeOf(AAttr))));
  }
  TIntfPtr<IDOMNodeList> getElementsByTagName(const String& AName) override {
    return TIntfPtr<IDOMNodeList>(new Tdv4DOMNodeList(E()->GetElementsByTagName(AName), FImpl.get(), E()));
  }
  String getAttributeNS(const String& ANamespaceURI, const String& ALocalName) override {
    return E()->GetAttributeNSLiteralValue(ANamespaceURI, ALocalName);
  }
  void setAttributeNS(const String& ANamespaceURI, const String& AQualifiedName, const String& AValue) override {
    TDomElement* e = AwareE();
    const String literal = AttributeLiteralOf(AValue);
    String prefix, local;
    TDomAttr* found = nullptr;
    // Looks for the attribute by namespace and local name. A name that cannot be split leaves
    // found null and goes on to the engine's SetAttributeNS.
    if (SplitQualifiedName(AQualifiedName, prefix, local)) found = e->GetAttributeNodeNS(ANamespaceURI, local);
    // Setting a namespace declaration to the value it already has changes nothing and skips the
    // namespace fixing.
    if (found && ANamespaceURI == XMLNS_NAMESPACE_URI && found->Prefix() == prefix && found->LocalName() == local &&
        found->NodeValue() == literal)
      return;
    if (found)
      found->SetNodeValue(literal);
    else
      found = e->SetAttributeNS(ANamespaceURI, AQualifiedName, literal);
    // The fixing needs the attribute node itself. When the engine's call returned none, the
    // attribute is looked up by the local part split off above.
    FixNamespaces(found ? found : e->GetAttributeNodeNS(ANamespaceURI, local));
  }
  void removeAttributeNS(const String& ANamespaceURI, const String& ALocalName) override {
    E()->RemoveAttributeNS(ANamespaceURI, ALocalName);
  }
  TIntfPtr<IDOMAttr> getAttributeNodeNS(const String& ANamespaceURI, const String& ALocalName) override {
    return WrapAttr(E()->GetAttributeNodeNS(ANamespaceURI, ALocalName));
  }
  TIntfPtr<IDOMAttr> setAttributeNodeNS(const TIntfPtr<IDOMAttr>& AAttr) override { return setAttributeNode(AAttr); }
  TIntfPtr<IDOMNodeList> getElementsByTagNameNS(const String& ANamespaceURI, const String& ALocalName) override {
    return TIntfPtr<IDOMNodeList>(
        new Tdv4DOMNodeList(E()->GetElementsByTagNameNS(ANamespaceURI, ALocalName), FImpl.get(), E()));
  }
  bool hasAttribute(const String& AName) override {
    // A prefixed name is resolved in the scope of this element: with p bound to "urn:a", "p:id"
    // asks for id in "urn:a". A prefix bound to nothing answers false at once, because a lookup
    // with an empty URI would instead find an attribute that is in no namespace.
    String prefix = ZUDCustomXmlFunc::ExtractPrefix(AName);
    if (prefix.empty()) return E()->HasAttributeNS(String(), AName);
    if (!E()->HasNamespaceURI(prefix)) return false;
    return E()->HasAttributeNS(E()->LookupNamespaceURI(prefix), ZUDCustomXmlFunc::ExtractLocalName(AName));
  }
  bool hasAttributeNS(const String& ANamespaceURI, const String& ALocalName) override {
    return E()->HasAttributeNS(ANamespaceURI, ALocalName);
  }
};

class Tdv4DOMDocumentType : public TInterfaced<Tdv4DOMNode, IDOMDocumentType> {
 public:
  using TInterfaced::TInterfaced;
  TDomDocumentTypeDecl* D() const { return static_cast<TDomDocumentTypeDecl*>(Node()); }
  String name() override { return D()->Name(); }
  // What the DTD declares is kept in the engine's DTD model: the maps are empty.
  TIntfPtr<IDOMNamedNodeMap> entities() override { return EmptyMap(FEntities); }
  TIntfPtr<IDOMNamedNodeMap> notations() override { return EmptyMap(FNotations); }
  String publicId() override { return D()->PublicId(); }
  String systemId() override { return D()->SystemId(); }
  String internalSubset() override { return D()->InternalSubset(); }
  TIntfPtr<IDOMNodeList> childNodes() override {
    Node();  // refuses once the document type went with its document
    // The list stands over an empty node-set result, so its length is 0 and hasChildNodes answers
    // false for any document type. It needs no implementation, as it never has a node to wrap.
    if (!FChildren)
      FChildren = TIntfPtr<IDOMNodeList>(
          new Tdv4DOMNodeList(std::unique_ptr<TDomXPathCustomResult>(new TDomXPathNodeSetResult()), nullptr, nullptr));
    return FChildren;
  }
  bool hasChildNodes() override { return childNodes()->length() > 0; }

 private:
  // The map is built over the address of the list, so both live in one object. Declared after the
  // list, the map is destroyed before it; keep that order.
  struct TEmpty {
    TDomNodeListing list;
    std::unique_ptr<TDomNamedNodeMap> map;
  };
  TIntfPtr<IDOMNamedNodeMap> EmptyMap(TEmpty& AEmpty) {
    if (!AEmpty.map) AEmpty.map = std::make_unique<TDomNamedNodeMap>(Node(), &AEmpty.list, 0, false);
    return TIntfPtr<IDOMNamedNodeMap>(new Tdv4DOMNamedNodeMap(AEmpty.map.get(), FImpl.get(), Node()));
  }
  TEmpty FEntities, FNotations;
  TIntfPtr<IDOMNodeList> FChildren;
};

class Tdv4DOMEntityReference : public TInterfaced<Tdv4DOMNode, IDOMEntityReference> {
 public:
  using TInterfaced::TInterfaced;
};

class Tdv4DOMDocumentFragment : public TInterfaced<Tdv4DOMNode, IDOMDocumentFragment> {
 public:
  using TInterfaced::TInterfaced;
};

class Tdv4DOMProcessingInstruction : public TInterfaced<Tdv4DOMNode, IDOMProcessingInstruction> {
 public:
  using TInterfaced::TInterfaced;
  TDomProcessingInstruction* P() const { return static_cast<TDomProcessingInstruction*>(Node()); }
  String target() override { return P()->Target(); }
  String data() override { return P()->Data(); }
  void setData(const String& AValue) override { P()->SetData(AValue); }
};

// An XPath namespace node: a private copy (no owning set) that the wrapper frees. Its
// node name is "xmlns:" followed by the prefix ("xmlns" for the default namespace).
class Tdv4DOMXPathNamespace : public Tdv4DOMNode {
 public:
  // The copy lets the wrapper outlive the result set that ANode came from. As the base constructor
  // watches the owner element for this kind of node, the wrapper refuses once that element is
  // freed.
  Tdv4DOMXPathNamespace(TDomXPathNamespace* ANode, Tdv4DOMImplementation* AImpl)
      : Tdv4DOMNode(TDomXPathNamespace::Create(nullptr, ANode->OwnerElement(), ANode->NamespaceURI(),
                                               ANode->Prefix()),
                    AImpl) {
    SetOwnNativeNode(true);
  }
  String nodeName() override {
    const String p = Node()->Prefix();
    return p.empty() ? String(u"xmlns") : u"xmlns:" + p;
  }
  String nodeValue() override { return Node()->NamespaceURI(); }
  // Namespace nodes are a view that XPath derives from the declarations, so a new value is ignored
  // and raises nothing.
  void setNodeValue(const String&) override {}
  String namespaceURI() override { return Node()->NamespaceURI(); }
  String prefix() override { return Node()->Prefix(); }
  String localName() override { return Node()->Prefix(); }
};

// The document node: the document operations, loading and saving, the record of the
// last load, the parse options and the XML declaration. The state lives in the
// document object over the engine document (the cursor's, or one this wrapper keeps).
class Tdv4DOMDocumentNode : public TInterfaced<Tdv4DOMNode, IDOMDocument, IDOMPersist, IDOMParseError,
                                               IDOMParseOptions, IDOMXMLProlog> {
 public:
  using TInterfaced::TInterfaced;
  ~Tdv4DOMDocumentNode() override {
    // A document this wrapper owns is freed with it unless other wrappers still hold
    // the implementation (then the implementation frees it at its end).
    FDocumentElement = nullptr;
    // The wrapper's own reference must go before the document object. That object frees an owned
    // engine document when it holds the last reference, and with this one still in place the count
    // would be at least 2. The kept root element is dropped first for the same reason, as its
    // wrapper holds a reference too.
    FImpl = nullptr;
    FOwnState.reset();
  }

  // Makes the wrapper the owner of its engine document.
  void TakeOwnership() {
    FOwnState = std::make_unique<Tdv4DOMDocument>(FImpl, Doc(), true);
  }

  // IDOMDocument
  TIntfPtr<IDOMDocumentType> doctype() override { return Supports<IDOMDocumentType>(Wrap(Doc()->DoctypeDecl())); }
  TIntfPtr<IDOMImplementation> implementation() override { return TIntfPtr<IDOMImplementation>(FImpl.get()); }
  TIntfPtr<IDOMElement> documentElement() override {
    // The kept wrapper while its element is still the document element (a freed one's
    // successor may stand at its address).
    TDomElement* e = Doc()->DocumentElement();
    // FDocumentElement is tested first because it keeps the object behind FKeptElement alive.
    // setDocumentElement clears just the reference, so FKeptElement may be outdated while
    // FDocumentElement is null and must not be read then.
    if (FDocumentElement && !FKeptElement->Gone() && FKeptElement->RawNativeNode() == e) return FDocumentElement;
    TDOMNodeRef w = Wrap(e);
    FKeptElement = dynamic_cast<Tdv4DOMNode*>(w.get());
    FDocumentElement = Supports<IDOMElement>(w);
    return FDocumentElement;
  }
  // Works on the engine document directly and adds no namespace declarations, unlike
  // SetDocumentElement of the document object.
  void setDocumentElement(const TIntfPtr<IDOMElement>& AElement) override {
    TDomDocumentXPath* d = Doc();
    TDomElement* old = d->DocumentElement();
    if (AElement) {
      TDomNode* n = NativeNodeOf(AElement);
      if (old)
        d->ReplaceChild(n, old);
      else
        d->AppendChild(n);
    } else if (old) {
      d->RemoveChild(old);
    }
    FDocumentElement = nullptr;
  }
  // Like the other create functions, this makes the node for the engine document but places it
  // nowhere in the tree; the caller inserts it.
  TIntfPtr<IDOMElement> createElement(const String& ATagName) override {
    return Supports<IDOMElement>(Wrap(TDomElement::CreateNS(Doc(), String(), ATagName)));
  }
  TIntfPtr<IDOMDocumentFragment> createDocumentFragment() override {
    return Supports<IDOMDocumentFragment>(Wrap(TDomDocumentFragment::Create(Doc())));
  }
  TIntfPtr<IDOMText> createTextNode(const String& AData) override {
    TDomText* t = TDomText::Create(Doc());
    t->SetData(AData);
    return Supports<IDOMText>(Wrap(t));
  }
  TIntfPtr<IDOMComment> createComment(const String& AData) override {
    TDomComment* c = TDomComment::Create(Doc());
    c->SetData(AData);
    return Supports<IDOMComment>(Wrap(c));
  }
  TIntfPtr<IDOMCDATASection> createCDATASection(const String& AData) override {
    TIntfPtr<IDOMCDATASection> r = Supports<IDOMCDATASection>(Wrap(TDomCDATASection::Create(Doc())));
    r->setData(AData);
    return r;
  }
  TIntfPtr<IDOMProcessingInstruction> createProcessingInstruction(const String& ATarget,
                                                                  const String& AData) override {
    TDomProcessingInstruction* p = TDomProcessingInstruction::Create(Doc(), ATarget);
    p->SetData(AData);
    return Supports<IDOMProcessingInstruction>(Wrap(p));
  }
  TIntfPtr<IDOMAttr> createAttribute(const String& AName) override {
    return Supports<IDOMAttr>(Wrap(TDomAttr::CreateNS(Doc(), String(), AName, true)));
  }
  TIntfPtr<IDOMEntityReference> createEntityReference(const String& AName) override {
    return Supports<IDOMEntityReference>(Wrap(TDomEntityReference::Create(Doc(), AName)));
  }
  TIntfPtr<IDOMNodeList> getElementsByTagName(const String& ATagName) override {
    return getElementsByTagNameNS(String(), ATagName);
  }
  TDOMNodeRef importNode(const TDOMNodeRef& ANode, bool ADeep) override {
    return Wrap(Doc()->ImportNode(NativeNodeOf(ANode), ADeep));
  }
  TIntfPtr<IDOMElement> createElementNS(const String& ANamespaceURI, const String& AQualifiedName) override {
    return Supports<IDOMElement>(Wrap(TDomElement::CreateNS(Doc(), ANamespaceURI, AQualifiedName)));
  }
  TIntfPtr<IDOMAttr> createAttributeNS(const String& ANamespaceURI, const String& AQualifiedName) override {
    return Supports<IDOMAttr>(Wrap(TDomAttr::CreateNS(Doc(), ANamespaceURI, AQualifiedName, true)));
  }
  TIntfPtr<IDOMNodeList> getElementsByTagNameNS(const String& ANamespaceURI, const String& ALocalName) override {
    return TIntfPtr<IDOMNodeList>(
        new Tdv4DOMNodeList(Doc()->GetElementsByTagNameNS(ANamespaceURI, ALocalName), FImpl.get(), Doc()));
  }
  TIntfPtr<IDOMElement> getElementById(const String& AElementId) override {
    return Supports<IDOMElement>(Wrap(Doc()->GetElementById(AElementId)));
  }

  // IDOMPersist (xml also answers IDOMNodeEx for the document node)
  String xml() override {
    try {
      return State()->xml();
    } catch (const Exception&) {
      return String();
    }
  }
  int asyncLoadState() override { return 0; }
  bool load(const OleVariant& ASource) override { return State()->load(SourceText(ASource, u"load(object)")); }
  bool loadFromStream(TStream& AStream) override { return State()->loadFromStream(AStream); }
  bool loadxml(const String& AValue) override { return State()->loadxml(AValue); }
  void save(const OleVariant& ADestination) override { State()->save(SourceText(ADestination, u"save(object)")); }
  void saveToStream(TStream& AStream) override { State()->saveToStream(AStream); }
  void setOnAsyncLoad(const TAsyncEventHandler&) override {
    DOMVendorNotSupported(u"set_OnAsyncLoad", Tdv4DOMDocument::cVendorName);
  }

  // IDOMParseError
  int32_t errorCode() override { return State()->ParseError().errorCode; }
  String url() override { return State()->ParseError().url; }
  String reason() override { return State()->ParseError().reason; }
  String srcText() override { return State()->ParseError().srcText; }
  int32_t line() override { return State()->ParseError().line; }
  int32_t linePos() override { return State()->ParseError().linePos; }
  int32_t filePos() override { return State()->ParseError().filePos; }

  // IDOMParseOptions
  bool async() override { return false; }
  bool preserveWhiteSpace() override { return true; }
  bool resolveExternals() override { return false; }
  bool validate() override { return false; }
  void setAsync(bool AValue) override { State()->setAsync(AValue); }
  void setPreserveWhiteSpace(bool AValue) override { State()->SetPreserveWhitespace(AValue); }
  void setResolveExternals(bool AValue) override { State()->setResolveExternals(AValue); }
  void setValidate(bool AValue) override { State()->setValidate(AValue); }

  // IDOMXMLProlog
  String encoding() override { return State()->encoding(); }
  String standalone() override { return State()->standalone(); }
  String version() override { return State()->version(); }
  void setEncoding(const String& AValue) override { State()->setEncoding(AValue); }
  void setStandalone(const String& AValue) override { State()->setStandalone(AValue); }
  void setVersion(const String& AValue) override { State()->setVersion(AValue); }

 private:
  TDomDocumentXPath* Doc() const {
    auto* d = dynamic_cast<TDomDocumentXPath*>(Node());
    if (!d) throw DOMException(u"The node is not a document of this vendor.");
    return d;
  }
  // The document object of the engine document: the one registered for it (the
  // cursor's), else one this wrapper makes and keeps.
  Tdv4DOMDocument* State() {
    // The order matters. A registered document object is preferred, so this wrapper shares its
    // error record and options. If none exists, the one made here registers itself in its
    // constructor, and other wrappers of the same engine document then find it. It is made as not
    // owning, so its end does not free the engine document.
    if (FOwnState) return FOwnState.get();
    if (!FImpl) throw DOMException(kNativeNodeNull);
    if (Tdv4DOMDocument* d = FImpl->FindDocument(Node())) return d;
    FOwnState = std::make_unique<Tdv4DOMDocument>(FImpl, Doc(), false);
    return FOwnState.get();
  }
  static String SourceText(const OleVariant& AValue, const char16_t* AWhat) {
    // Sources and destinations are file names here; a variant of any type but the three text types
    // listed, an object for instance, raises with AWhat naming the refused call.
    const TVarType t = AValue.VarType();
    if (t != varOleStr && t != varString && t != varUString)
      DOMVendorNotSupported(AWhat, Tdv4DOMDocument::cVendorName);
    return AValue.AsString();
  }

  std::unique_ptr<Tdv4DOMDocument> FOwnState;
  TIntfPtr<IDOMElement> FDocumentElement;
  Tdv4DOMNode* FKeptElement = nullptr;  // the object behind FDocumentElement
};

// The wrapper registry.
std::mutex& RegistryLock() {
  // A local static is created on first use, so the lock and the lists work even when called from
  // the initialisers of other units, whose order the language leaves open.
  static std::mutex m;
  return m;
}
std::vector<Tdv4DOMNode*>& WrapperRegistry() {
  static std::vector<Tdv4DOMNode*> r;
  return r;
}
TDv4LookupNamespaceHook& LookupHook() {
  static TDv4LookupNamespaceHook h;
  return h;
}

}  // namespace

// Holds plain pointers and takes no reference, so a wrapper may be listed only while it is certain
// to live. Select keeps it here for the length of one evaluation, in which the namespace lookup
// finds it by its engine node.
void RegisterWrapper(Tdv4DOMNode* AWrapper) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  WrapperRegistry().push_back(AWrapper);
}

void UnregisterWrapper(Tdv4DOMNode* AWrapper) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  auto& r = WrapperRegistry();
  // Removes a single entry. If the same wrapper is registered twice by nested evaluations, the
  // inner one ending leaves the outer one's entry in place.
  auto it = std::find(r.begin(), r.end(), AWrapper);
  if (it != r.end()) r.erase(it);
}

Tdv4DOMNode* FindWrapper(TDomNode* ANode) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  for (Tdv4DOMNode* w : WrapperRegistry())
    if (w->RawNativeNode() == ANode) return w;
  return nullptr;
}

void SetDv4LookupNamespaceHook(TDv4LookupNamespaceHook AHook) { LookupHook() = std::move(AHook); }

// A null node gives a null reference, which lets callers wrap a missing parent or sibling without
// testing for it. Each call makes a new wrapper, so two references to one node may differ; compare
// their engine nodes instead. The type switch is also what makes the unchecked casts in the
// wrapper classes valid.
TDOMNodeRef MakeNode(TDomNode* ANode, Tdv4DOMImplementation* AImpl, bool AOwn) {
  if (!ANode) return nullptr;
  Tdv4DOMNode* w;
  switch (ANode->NodeType()) {
    case ntElement_Node: w = new Tdv4DOMElement(ANode, AImpl); break;
    case ntAttribute_Node: w = new Tdv4DOMAttr(ANode, AImpl); break;
    case ntText_Node: w = new Tdv4DOMText(ANode, AImpl); break;
    case ntCDATA_Section_Node: w = new Tdv4DOMCDATASection(ANode, AImpl); break;
    case ntEntity_Reference_Node: w = new Tdv4DOMEntityReference(ANode, AImpl); break;
    case ntProcessing_Instruction_Node: w = new Tdv4DOMProcessingInstruction(ANode, AImpl); break;
    case ntComment_Node: w = new Tdv4DOMComment(ANode, AImpl); break;
    case ntDocument_Fragment_Node: w = new Tdv4DOMDocumentFragment(ANode, AImpl); break;
    case ntDocument_Type_Decl_Node: w = new Tdv4DOMDocumentType(ANode, AImpl); break;
    case ntXPath_Namespace_Node:
      // Returns early because this wrapper already owns the copy it made; the assignment of AOwn
      // below could take that ownership away and the copy would never be freed.
      return TDOMNodeRef(new Tdv4DOMXPathNamespace(static_cast<TDomXPathNamespace*>(ANode), AImpl));
    case ntDocument_Node:
      // The full document wrapper needs an implementation and an engine document with XPath. A
      // document lacking either falls through to the plain node wrapper, which offers no loading
      // or saving.
      if (AImpl && dynamic_cast<TDomDocumentXPath*>(ANode)) {
        w = new Tdv4DOMDocumentNode(ANode, AImpl);
        break;
      }
      [[fallthrough]];
    default: w = new Tdv4DOMNode(ANode, AImpl); break;  // unknown kinds
  }
  TDOMNodeRef r(w);
  w->SetOwnNativeNode(AOwn);
  return r;
}

TIntfPtr<IDOMNodeList> Tdv4DOMNode::childNodes() {
  if (!FChildNodes) {
    // A document's child list outlives its clearings.
    TDomNode* n = Node();
    FChildNodes = TIntfPtr<IDOMNodeList>(
        new Tdv4DOMNodeList(n->ChildNodes(), FImpl.get(), n->NodeType() == ntDocument_Node ? nullptr : n));
  }
  // The kept list is returned without asking the node again. It watches the node on its own
  // account, so its calls refuse once the node is gone.
  return FChildNodes;
}

TIntfPtr<IDOMNamedNodeMap> Tdv4DOMNode::attributes() {
  if (!FAttributes) {
    TDomNamedNodeMap* m = Node()->Attributes();
    // Node kinds without attributes answer null, and nothing is kept for them.
    if (!m) return nullptr;
    FAttributes = TIntfPtr<IDOMNamedNodeMap>(new Tdv4DOMNamedNodeMap(m, FImpl.get(), Node()));
  }
  return FAttributes;
}

// On success AXPath points to the evaluator shared by the whole implementation, not to a private
// one. Its result lasts until the next selection on any node of that implementation, so callers
// must copy what they need first, as ResultList does.
bool Tdv4DOMNode::Select(const String& AExpression, TXPathExpression*& AXPath) {
  AXPath = nullptr;
  if (!FImpl || !Node()) return false;
  TXPathExpression* x = FImpl->XPath();
  x->SetContextNode(Node());
  x->SetExpression(AExpression);
  // The wrapper is listed just for the evaluation, so that the lookup of unknown prefixes can hand
  // it to the hook. Both ways out take it off again; an entry left behind would point to a wrapper
  // that may be destroyed.
  RegisterWrapper(this);
  bool ok;
  try {
    ok = x->Evaluate();
  } catch (...) {
    UnregisterWrapper(this);
    throw;
  }
  UnregisterWrapper(this);
  if (ok) AXPath = x;
  return ok;
}

namespace {
// A copy of the result of the expression evaluated about AContext.
TIntfPtr<IDOMNodeList> ResultList(TXPathExpression* AXPath, Tdv4DOMImplementation* AImpl, TDomNode* AContext) {
  TDomXPathCustomResult* r = AXPath->Result();
  std::unique_ptr<TDomXPathCustomResult> copy;
  if (r && r->ResultType() == XPATH_NODE_SET_TYPE) {
    auto set = std::make_unique<TDomXPathNodeSetResult>();
    set->Assign(AXPath);
    copy = std::move(set);
  } else {
    // Numbers, booleans and strings are kept as their text, as is a missing result; the list then
    // shows them as a single text node.
    copy = std::make_unique<TDomXPathStringResult>(AXPath->ResultAsWideString());
  }
  return TIntfPtr<IDOMNodeList>(new Tdv4DOMNodeList(std::move(copy), AImpl, AContext));
}
}  // namespace

TDOMNodeRef Tdv4DOMNode::selectNode(const String& AExpression) {
  TXPathExpression* x;
  if (!Select(AExpression, x)) return nullptr;
  if (x->HasNodeSetResult()) {
    FXpathNodeListCopy = ResultList(x, FImpl.get(), Node());
    return FXpathNodeListCopy->item(0);
  }
  // Tells an empty node set from a plain value. An expression such as "//a" without a match gives
  // null, whereas "string(@id)" gives a text node, even if its text is empty.
  if (x->Result() && x->Result()->ResultType() == XPATH_NODE_SET_TYPE) return nullptr;
  return Tdv4DOMNodeList::FreeTextNode(x->ResultAsWideString());
}

TIntfPtr<IDOMNodeList> Tdv4DOMNode::selectNodes(const String& AExpression) {
  TXPathExpression* x;
  // Null means that the evaluation failed or there was nothing to evaluate. A valid expression
  // without matches gives a list of length 0 instead.
  if (!Select(AExpression, x)) return nullptr;
  return ResultList(x, FImpl.get(), Node());
}

// ---- the implementation object

Tdv4DOMImplementation::Tdv4DOMImplementation() : FNativeDOMImpl(std::make_unique<TDomImplementation>(nullptr)) {}

Tdv4DOMImplementation::~Tdv4DOMImplementation() {
  // The evaluator goes first because its context node and its last result can point into the
  // documents that the engine frees next.
  FXpath.reset();
  FNativeDOMImpl.reset();  // frees its documents
}

TXPathExpression* Tdv4DOMImplementation::XPath() {
  if (!FXpath) {
    FXpath = std::make_unique<TXPathExpression>(nullptr);
    FXpath->OnLookupNamespaceURI = [](TXPathExpression* ASender, const String& APrefix, String& AUri) {
      // The hook is fetched on each lookup, so one set after the evaluator was created still takes
      // effect. Without a hook AUri stays as it was passed in.
      TDv4LookupNamespaceHook& hook = LookupHook();
      if (!hook) return;
      // Finds the wrapper that Select registered for the context node; the hook gets a null node
      // if there is none.
      Tdv4DOMNode* w = FindWrapper(ASender->ContextNode());
      hook(w ? TDOMNodeRef(w) : TDOMNodeRef(), APrefix, AUri);
    };
  }
  return FXpath.get();
}

TIntfPtr<IDOMDocumentType> Tdv4DOMImplementation::createDocumentType(const String& AQualifiedName,
                                                                     const String& APublicId,
                                                                     const String& ASystemId) {
  TDomDocumentTypeDecl* d = TDomDocumentTypeDecl::Create(nullptr, AQualifiedName, APublicId, ASystemId, String());
  return Supports<IDOMDocumentType>(MakeNode(d, nullptr, true));
}

TDOMNodeRef Tdv4DOMImplementation::createDocument(const String& ANamespaceURI, const String& AQualifiedName,
                                                  const TIntfPtr<IDOMDocumentType>& ADoctype) {
  TDomDocumentTypeDecl* source = nullptr;
  // A missing document type, or one that is not a node of this vendor, simply yields a document
  // without one.
  if (TIntfPtr<Idv4DOMNodeRef> ref = Supports<Idv4DOMNodeRef>(ADoctype))
    source = dynamic_cast<TDomDocumentTypeDecl*>(ref->NativeNode());
  auto* doc = NxCreate<TDomDocumentXPath>(FNativeDOMImpl.get());
  // The document type of no document is copied into the new one (the wrapper keeps its own).
  if (source)
    doc->AppendChild(TDomDocumentTypeDecl::Create(doc, source->Name(), source->PublicId(), source->SystemId(),
                                                  source->InternalSubset()));
  // An empty name creates a document without a root element. The root is added after the document
  // type, which has to precede it in XML.
  if (!AQualifiedName.empty()) doc->AppendChild(TDomElement::CreateNS(doc, ANamespaceURI, AQualifiedName));
  TDOMNodeRef r = MakeNode(doc, this);
  // The wrapper owns the new document.
  dynamic_cast<Tdv4DOMDocumentNode&>(*r).TakeOwnership();
  return r;
}

// The list does not own its entries. Document objects add themselves in their constructors and
// leave in their destructor, which runs while they still hold a reference to this implementation.
void Tdv4DOMImplementation::RegisterDocument(Tdv4DOMDocument* ADocument) { FDocuments.push_back(ADocument); }

void Tdv4DOMImplementation::UnregisterDocument(Tdv4DOMDocument* ADocument) {
  FDocuments.erase(std::remove(FDocuments.begin(), FDocuments.end(), ADocument), FDocuments.end());
}

Tdv4DOMDocument* Tdv4DOMImplementation::FindDocument(const TDomNode* ANativeDocument) const {
  if (!ANativeDocument) return nullptr;
  // If several document objects stand over one engine document, the one registered first answers.
  for (Tdv4DOMDocument* d : FDocuments)
    if (d->NativeDocument() == ANativeDocument) return d;
  return nullptr;
}

void Tdv4DOMImplementation::FreeDocument(TDomCustomDocument* ADocument) {
  if (!ADocument) return;
  // Checked before freeing, because each engine document belongs to the implementation that
  // created it, and that one would later free it a second time.
  if (ADocument->DomImplementation() != FNativeDOMImpl.get())
    throw DOMException(u"The document does not belong to this DOM implementation.");
  TObject::Free(ADocument);
}

// ---- the vendor registry

namespace {
std::vector<TDOMVendor*>& Vendors() {
  static std::vector<TDOMVendor*> v;
  return v;
}
std::mutex& VendorsLock() {
  static std::mutex m;
  return m;
}
}  // namespace

TIntfPtr<IDOMImplementation> Tdv4DOMImplementationFactory::DOMImplementation() {
  // Each call makes a separate implementation with its own engine, error event and XPath
  // evaluator, so documents from different calls do not share state.
  return TIntfPtr<IDOMImplementation>(new Tdv4DOMImplementation());
}

void RegisterDOMVendor(TDOMVendor* AVendor) {
  std::lock_guard<std::mutex> lock(VendorsLock());
  // The vendor is not copied or owned; it must stay alive until UnRegisterDOMVendor takes it out.
  Vendors().push_back(AVendor);
}

void UnRegisterDOMVendor(TDOMVendor* AVendor) {
  std::lock_guard<std::mutex> lock(VendorsLock());
  auto& v = Vendors();
  v.erase(std::remove(v.begin(), v.end(), AVendor), v.end());
}

// The description must match exactly, case included. The inner block releases the lock before the
// failure is raised, and the pointer returned is good for as long as the vendor stays registered.
TDOMVendor* GetDOMVendor(const String& ADescription) {
  {
    std::lock_guard<std::mutex> lock(VendorsLock());
    for (TDOMVendor* v : Vendors())
      if (v->Description() == ADescription) return v;
  }
  throw EDOMVendorError(u"No matching DOM Vendor: \"" + ADescription + u"\"");
}

namespace {
// The unit's vendor, registered while the module is loaded.
struct TNxVendorRegistration {
  // As a member, the vendor is complete before the constructor registers it and is destroyed only
  // after the destructor has taken it out of the list.
  Tdv4DOMImplementationFactory vendor;
  TNxVendorRegistration() { RegisterDOMVendor(&vendor); }
  ~TNxVendorRegistration() { UnRegisterDOMVendor(&vendor); }
};
// The vendor list is first created inside this object's constructor or earlier. Statics are
// destroyed in reverse order of completion, so the list still exists when this object unregisters
// at the end.
const TNxVendorRegistration kNxVendorRegistration;
}  // namespace

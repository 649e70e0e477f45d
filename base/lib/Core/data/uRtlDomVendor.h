// The DOM vendor "NxDOM XML v4": the framework's XML engine behind the XML
// document class. A Tdv4DOMDocument owns one engine implementation and one
// namespace-aware engine document; it loads through its parser pipeline (reader,
// well-formedness check, namespace processing, DOM builder), keeps the record of
// the last parse error, strips white-space-only text after a load unless white
// space is preserved, adds namespace declarations when nodes are inserted, and
// keeps the values of the XML declaration.
//
// Beside it, the vendor's wrapper family: the platform's DOM interfaces (IDOMNode,
// IDOMElement, ...) over engine nodes, each wrapper a thin reference-counted object
// around one engine node; XPath selection on every node wrapper (IDOMNodeSelect); the
// implementation object that a document and its wrappers share; and the registry of
// DOM vendors in which "NxDOM XML v4" is registered. Errors travel as exceptions with
// the engine's or the adapter's messages.
#pragma once

#include <functional>
#include <memory>
#include <streambuf>
#include <vector>

#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"
#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/classes/Variants.h"

class TXmlStandardDocReader;
class Tdv4DOMImplementation;
class TXPathExpression;
class IDOMNode;
class TXmlWFTestHandler;
class TXmlNamespaceSignalGenerator;
class TXmlDomBuilder;
class TXmlInputSource;

// The outcome of the last load.
struct TParseErrorInfo {
  int32_t errorCode = 0;  // 0 after a successful load, else the engine's error type ordinal
  String errorCodeStr;    // the error type's name
  String url;
  String reason;          // the text shown: the error type's name or an exception message
  String srcText;         // the offending text
  int32_t line = 0;
  int32_t linePos = 0;
  int32_t filePos = 0;
};

// Bytes in memory read in place as a seekable input stream, without a copy.
class TXmlBytesInBuf : public std::streambuf {
 public:
  TXmlBytesInBuf(const void* AData, size_t ASize);

 protected:
  pos_type seekoff(off_type AOff, std::ios_base::seekdir ADir, std::ios_base::openmode AMode) override;
  pos_type seekpos(pos_type APos, std::ios_base::openmode AMode) override;
};

class Tdv4DOMDocument : public TObject {
 public:
  static constexpr const char16_t* cVendorName = u"NxDOM XML v4";

  // Over a new implementation object, or over the one a vendor gave.
  Tdv4DOMDocument();
  explicit Tdv4DOMDocument(TIntfPtr<Tdv4DOMImplementation> AImpl);
  // Over an engine document of AImpl that exists already; when AOwnsDocument, it is
  // freed with this object unless node wrappers still hold the implementation.
  Tdv4DOMDocument(TIntfPtr<Tdv4DOMImplementation> AImpl, TDomDocumentXPath* ADocument, bool AOwnsDocument);
  ~Tdv4DOMDocument() override;
  Tdv4DOMDocument(const Tdv4DOMDocument&) = delete;
  Tdv4DOMDocument& operator=(const Tdv4DOMDocument&) = delete;

  TDomImplementation* NativeDOMImpl() const;
  // The implementation object this document and its node wrappers share.
  Tdv4DOMImplementation* WrapperDOMImpl() const { return fImpl.get(); }
  TDomDocumentXPath* NativeDocument() const { return fDoc; }
  TDomElement* DocumentElement() const { return fDoc->DocumentElement(); }
  // Element given: replaces the document element (or becomes it); none: removes it.
  void SetDocumentElement(TDomElement* AElement);

  // -- parse options and settings
  bool PreserveWhitespace() const { return fPreserveWhitespace; }
  void SetPreserveWhitespace(bool AValue) { fPreserveWhitespace = AValue; }
  // Asynchronous loads, external entities and validation are not offered: True is
  // refused with DOMVendorNotSupported, False changes nothing.
  void setAsync(bool AValue);
  void setResolveExternals(bool AValue);
  void setValidate(bool AValue);
  bool DeclareNamespaces() const { return fDeclareNamespaces; }
  void SetDeclareNamespaces(bool AValue) { fDeclareNamespaces = AValue; }

  // -- loading: False on a parse failure, with the details in ParseError(); the
  // engine document is then empty. File errors raise.
  bool loadFromStream(TStream& AStream);
  bool loadFromBytes(const TBytes& ABytes);
  bool loadxml(const String& AText);
  // A local file. Web addresses are not fetched: "http://" raises.
  bool load(const String& AFileName);
  const TParseErrorInfo& ParseError() const { return fParseError; }

  // -- taking elements out while a load builds the tree: for the loads that follow,
  // ATaker is called for each element no deeper than ADepth (the root is depth 1) as
  // soon as its end tag is read, with the element as the finished load would hold it
  // (white space stripped unless preserved). When it answers True, the element is
  // taken out of the tree and freed, so a large document need never be held whole
  // (an element stays when the document lists element IDs, which would point at it).
  // The taker must not raise. Without a taker (the default) every element stays.
  using TElementTaker = std::function<bool(TDomElement* AElement, int ADepth)>;
  void SetElementTaker(int ADepth, TElementTaker ATaker);

  // -- saving (the serializer writes the declaration, CR LF line ends and the
  // byte-order mark of UTF-16)
  void saveToStream(TStream& AStream);
  void save(const String& AFileName);
  // The document as text without declaration.
  String xml();
  // The document as text with its declaration.
  String DocumentText();
  // One node as text as the serializer writes it (no declaration).
  String NodeXml(TDomNode* ANode);

  // -- the XML declaration
  String encoding() const { return fDoc->XmlEncoding(); }
  void setEncoding(const String& AValue) { fDoc->SetXmlEncoding(AValue); }
  String version() const { return fDoc->XmlVersion(); }
  void setVersion(const String& AValue) { fDoc->SetXmlVersion(AValue); }
  // "yes", "no" or empty.
  String standalone() const;
  // "yes" and "no" (exactly) are kept; anything else means unspecified.
  void setStandalone(const String& AValue);

  // -- node insertion with the namespace fix-up
  TDomNode* AppendChild(TDomNode* AParent, TDomNode* ANewChild);
  TDomNode* InsertBefore(TDomNode* AParent, TDomNode* ANewChild, TDomNode* ARefChild);
  TDomNode* ReplaceChild(TDomNode* AParent, TDomNode* ANewChild, TDomNode* AOldChild);
  // Removes every child and appends one text node with the text.
  void SetText(TDomNode* ANode, const String& AText);

  // The namespace in scope for unprefixed names at a node.
  static String DefaultNamespaceInScope(TDomNode* ANode);
  // The platform DOM wrapper of a node of this document (the document node included).
  TIntfPtr<IDOMNode> Wrap(TDomNode* ANode) const;
  // The namespace fix-up after an insertion (AParent: the parent, or the element of an
  // attribute); nothing unless DeclareNamespaces.
  void FixNamespaceDeclarations(TDomNode* AParent, TDomNode* ANode);

 private:
  void InitParserAgent();
  bool LoadWith(const std::function<std::unique_ptr<TXmlInputSource>()>& AMakeSource);
  bool LoadFromIStream(std::istream& AIn);
  bool LoadFromMemory(const void* AData, size_t ASize);
  bool LoadFromSource(TXmlInputSource& ASource);
  void ClearParseError() { fParseError = TParseErrorInfo(); }
  void ParseErrorHandler(TDomError* AError, bool& AGo);
  // A finished element for the taker.
  void Take(TDomElement* AElement, int ADepth);
  // Frees the text nodes of white space alone under ARoot (the document element when
  // none is given).
  void StripWhitespaceNodes(TDomNode* ARoot = nullptr);
  void WriteNode(TDomNode* ANode, const String& AEncoding, TStream& AStream, bool AIncludeDecl, bool AUseBOM);

  class TErrorRoute;

  TIntfPtr<Tdv4DOMImplementation> fImpl;
  TDomDocumentXPath* fDoc = nullptr;  // made by the engine implementation
  bool fOwnsDoc = true;
  bool fHandlesErrors = false;  // the implementation's error event is ours outside loads
  std::unique_ptr<TComponent> fPipelineOwner;
  TXmlStandardDocReader* fReader = nullptr;
  TXmlWFTestHandler* fWFTest = nullptr;
  TXmlNamespaceSignalGenerator* fNSGen = nullptr;
  TXmlDomBuilder* fBuilder = nullptr;
  class TElementWatch;
  TElementWatch* fWatch = nullptr;  // owned by fPipelineOwner; in the pipeline only with a taker
  int fTakerDepth = 0;
  TElementTaker fTaker;
  TParseErrorInfo fParseError;
  bool fDeclareNamespaces = true;
  bool fPreserveWhitespace = true;
};

// ===========================================================================
// The wrapper family

class IDOMNode;
class IDOMNodeList;
class IDOMNamedNodeMap;
class IDOMElement;
class IDOMAttr;
class IDOMText;
class IDOMDocumentType;
using TDOMNodeRef = TIntfPtr<IDOMNode>;

// The platform's DOM node types as the interfaces report them.
enum : uint16_t {
  ELEMENT_NODE = 1, ATTRIBUTE_NODE = 2, TEXT_NODE = 3, CDATA_SECTION_NODE = 4, ENTITY_REFERENCE_NODE = 5,
  ENTITY_NODE = 6, PROCESSING_INSTRUCTION_NODE = 7, COMMENT_NODE = 8, DOCUMENT_NODE = 9, DOCUMENT_TYPE_NODE = 10,
  DOCUMENT_FRAGMENT_NODE = 11, NOTATION_NODE = 12
};

NX_DECLARE_EXCEPTION(DOMException, Exception);

// DOMException 'Property or Method "<what>" is not supported by DOM Vendor "<vendor>"'.
[[noreturn]] void DOMVendorNotSupported(const String& APropOrMethod, const String& AVendorName);

class IDOMNode : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2BF4C0E1-096E-11D4-83DA-00C04F60B2DD}");
  virtual String nodeName() = 0;
  virtual String nodeValue() = 0;
  virtual void setNodeValue(const String& AValue) = 0;
  virtual uint16_t nodeType() = 0;
  virtual TDOMNodeRef parentNode() = 0;
  virtual TIntfPtr<IDOMNodeList> childNodes() = 0;
  virtual TDOMNodeRef firstChild() = 0;
  virtual TDOMNodeRef lastChild() = 0;
  virtual TDOMNodeRef previousSibling() = 0;
  virtual TDOMNodeRef nextSibling() = 0;
  virtual TIntfPtr<IDOMNamedNodeMap> attributes() = 0;
  virtual TDOMNodeRef ownerDocument() = 0;
  virtual String namespaceURI() = 0;
  virtual String prefix() = 0;
  virtual String localName() = 0;
  virtual TDOMNodeRef insertBefore(const TDOMNodeRef& ANewChild, const TDOMNodeRef& ARefChild) = 0;
  virtual TDOMNodeRef replaceChild(const TDOMNodeRef& ANewChild, const TDOMNodeRef& AOldChild) = 0;
  virtual TDOMNodeRef removeChild(const TDOMNodeRef& AOldChild) = 0;
  virtual TDOMNodeRef appendChild(const TDOMNodeRef& ANewChild) = 0;
  virtual bool hasChildNodes() = 0;
  virtual TDOMNodeRef cloneNode(bool ADeep) = 0;
  virtual void normalize() = 0;
  virtual bool isSupported(const String& AFeature, const String& AVersion) = 0;
};

// The node extended by its text and its serialised form.
class IDOMNodeEx : public virtual IDOMNode {
 public:
  NX_INTERFACE_GUID("{B06BFFDD-337B-48DA-980B-6F7AA8ADE85C}");
  virtual String text() = 0;
  virtual String xml() = 0;
  virtual void setText(const String& AValue) = 0;
  virtual void transformNode(const TDOMNodeRef& AStylesheet, String& AOutput) = 0;
};

class IDOMNodeSelect : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2A3602E0-2B39-11D4-83DA-00C04F60B2DD}");
  virtual TDOMNodeRef selectNode(const String& AExpression) = 0;
  virtual TIntfPtr<IDOMNodeList> selectNodes(const String& AExpression) = 0;
};

// The engine node behind a wrapper.
class Idv4DOMNodeRef : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{4D898FD5-1F65-44E9-9E27-A28026311F94}");
  virtual TDomNode* NativeNode() = 0;
};

class IDOMNodeList : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2BF4C0E2-096E-11D4-83DA-00C04F60B2DD}");
  virtual TDOMNodeRef item(int AIndex) = 0;
  virtual int length() = 0;
};

class IDOMNamedNodeMap : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2BF4C0E3-096E-11D4-83DA-00C04F60B2DD}");
  virtual TDOMNodeRef item(int AIndex) = 0;
  virtual int length() = 0;
  virtual TDOMNodeRef getNamedItem(const String& AName) = 0;
  virtual TDOMNodeRef setNamedItem(const TDOMNodeRef& ANode) = 0;
  virtual TDOMNodeRef removeNamedItem(const String& AName) = 0;
  virtual TDOMNodeRef getNamedItemNS(const String& ANamespaceURI, const String& ALocalName) = 0;
  virtual TDOMNodeRef setNamedItemNS(const TDOMNodeRef& ANode) = 0;
  virtual TDOMNodeRef removeNamedItemNS(const String& ANamespaceURI, const String& ALocalName) = 0;
};

class IDOMCharacterData : public virtual IDOMNode {
 public:
  NX_INTERFACE_GUID("{2BF4C0E4-096E-11D4-83DA-00C04F60B2DD}");
  virtual String data() = 0;
  virtual void setData(const String& AValue) = 0;
  virtual int length() = 0;
  virtual String substringData(int AOffset, int ACount) = 0;
  virtual void appendData(const String& AData) = 0;
  virtual void insertData(int AOffset, const String& AData) = 0;
  virtual void deleteData(int AOffset, int ACount) = 0;
  virtual void replaceData(int AOffset, int ACount, const String& AData) = 0;
};

class IDOMAttr : public virtual IDOMNode {
 public:
  NX_INTERFACE_GUID("{2BF4C0E5-096E-11D4-83DA-00C04F60B2DD}");
  virtual String name() = 0;
  virtual bool specified() = 0;
  virtual String value() = 0;
  virtual void setValue(const String& AValue) = 0;
  virtual TIntfPtr<IDOMElement> ownerElement() = 0;
};

class IDOMElement : public virtual IDOMNode {
 public:
  NX_INTERFACE_GUID("{2BF4C0E6-096E-11D4-83DA-00C04F60B2DD}");
  virtual String tagName() = 0;
  virtual String getAttribute(const String& AName) = 0;
  virtual void setAttribute(const String& AName, const String& AValue) = 0;
  virtual void removeAttribute(const String& AName) = 0;
  virtual TIntfPtr<IDOMAttr> getAttributeNode(const String& AName) = 0;
  virtual TIntfPtr<IDOMAttr> setAttributeNode(const TIntfPtr<IDOMAttr>& AAttr) = 0;
  virtual TIntfPtr<IDOMAttr> removeAttributeNode(const TIntfPtr<IDOMAttr>& AAttr) = 0;
  virtual TIntfPtr<IDOMNodeList> getElementsByTagName(const String& AName) = 0;
  virtual String getAttributeNS(const String& ANamespaceURI, const String& ALocalName) = 0;
  virtual void setAttributeNS(const String& ANamespaceURI, const String& AQualifiedName, const String& AValue) = 0;
  virtual void removeAttributeNS(const String& ANamespaceURI, const String& ALocalName) = 0;
  virtual TIntfPtr<IDOMAttr> getAttributeNodeNS(const String& ANamespaceURI, const String& ALocalName) = 0;
  virtual TIntfPtr<IDOMAttr> setAttributeNodeNS(const TIntfPtr<IDOMAttr>& AAttr) = 0;
  virtual TIntfPtr<IDOMNodeList> getElementsByTagNameNS(const String& ANamespaceURI, const String& ALocalName) = 0;
  virtual bool hasAttribute(const String& AName) = 0;
  virtual bool hasAttributeNS(const String& ANamespaceURI, const String& ALocalName) = 0;
};

class IDOMText : public virtual IDOMCharacterData {
 public:
  NX_INTERFACE_GUID("{2BF4C0E7-096E-11D4-83DA-00C04F60B2DD}");
  virtual TIntfPtr<IDOMText> splitText(int AOffset) = 0;
};

class IDOMComment : public virtual IDOMCharacterData {
 public:
  NX_INTERFACE_GUID("{2BF4C0E8-096E-11D4-83DA-00C04F60B2DD}");
};

class IDOMCDATASection : public virtual IDOMText {
 public:
  NX_INTERFACE_GUID("{2BF4C0E9-096E-11D4-83DA-00C04F60B2DD}");
};

class IDOMDocumentType : public virtual IDOMNode {
 public:
  NX_INTERFACE_GUID("{2BF4C0EA-096E-11D4-83DA-00C04F60B2DD}");
  virtual String name() = 0;
  virtual TIntfPtr<IDOMNamedNodeMap> entities() = 0;
  virtual TIntfPtr<IDOMNamedNodeMap> notations() = 0;
  virtual String publicId() = 0;
  virtual String systemId() = 0;
  virtual String internalSubset() = 0;
};

class IDOMEntityReference : public virtual IDOMNode {
 public:
  NX_INTERFACE_GUID("{2BF4C0ED-096E-11D4-83DA-00C04F60B2DD}");
};

class IDOMProcessingInstruction : public virtual IDOMNode {
 public:
  NX_INTERFACE_GUID("{2BF4C0EE-096E-11D4-83DA-00C04F60B2DD}");
  virtual String target() = 0;
  virtual String data() = 0;
  virtual void setData(const String& AValue) = 0;
};

class IDOMDocumentFragment : public virtual IDOMNode {
 public:
  NX_INTERFACE_GUID("{2BF4C0EF-096E-11D4-83DA-00C04F60B2DD}");
};

class IDOMImplementation : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2BF4C0E0-096E-11D4-83DA-00C04F60B2DD}");
  virtual bool hasFeature(const String& AFeature, const String& AVersion) = 0;
  virtual TIntfPtr<IDOMDocumentType> createDocumentType(const String& AQualifiedName, const String& APublicId,
                                                        const String& ASystemId) = 0;
  // A new engine document (owned by this implementation) with the doctype's copy and
  // the element, as a node.
  virtual TDOMNodeRef createDocument(const String& ANamespaceURI, const String& AQualifiedName,
                                     const TIntfPtr<IDOMDocumentType>& ADoctype) = 0;
};

// ---- the document's own interfaces

class IDOMDocumentFragment;
class IDOMComment;
class IDOMCDATASection;
class IDOMProcessingInstruction;
class IDOMEntityReference;

class IDOMDocument : public virtual IDOMNode {
 public:
  NX_INTERFACE_GUID("{2BF4C0F0-096E-11D4-83DA-00C04F60B2DD}");
  // Nothing when the document has no document type declaration.
  virtual TIntfPtr<IDOMDocumentType> doctype() = 0;
  virtual TIntfPtr<IDOMImplementation> implementation() = 0;
  // The same wrapper as long as the document element stays the same.
  virtual TIntfPtr<IDOMElement> documentElement() = 0;
  // Replaces the document element (or becomes it); nothing given removes it.
  virtual void setDocumentElement(const TIntfPtr<IDOMElement>& AElement) = 0;
  virtual TIntfPtr<IDOMElement> createElement(const String& ATagName) = 0;
  virtual TIntfPtr<IDOMDocumentFragment> createDocumentFragment() = 0;
  virtual TIntfPtr<IDOMText> createTextNode(const String& AData) = 0;
  virtual TIntfPtr<IDOMComment> createComment(const String& AData) = 0;
  virtual TIntfPtr<IDOMCDATASection> createCDATASection(const String& AData) = 0;
  virtual TIntfPtr<IDOMProcessingInstruction> createProcessingInstruction(const String& ATarget,
                                                                          const String& AData) = 0;
  virtual TIntfPtr<IDOMAttr> createAttribute(const String& AName) = 0;
  virtual TIntfPtr<IDOMEntityReference> createEntityReference(const String& AName) = 0;
  // Only elements in no namespace with that local name.
  virtual TIntfPtr<IDOMNodeList> getElementsByTagName(const String& ATagName) = 0;
  virtual TDOMNodeRef importNode(const TDOMNodeRef& ANode, bool ADeep) = 0;
  virtual TIntfPtr<IDOMElement> createElementNS(const String& ANamespaceURI, const String& AQualifiedName) = 0;
  virtual TIntfPtr<IDOMAttr> createAttributeNS(const String& ANamespaceURI, const String& AQualifiedName) = 0;
  virtual TIntfPtr<IDOMNodeList> getElementsByTagNameNS(const String& ANamespaceURI, const String& ALocalName) = 0;
  // Nothing when no element has that id.
  virtual TIntfPtr<IDOMElement> getElementById(const String& AElementId) = 0;
};

using TAsyncEventHandler = std::function<void(TObject* ASender, int AAsyncLoadState)>;

// Loading and saving a document. Parse failures answer False (the details are in
// IDOMParseError); file errors raise.
class IDOMPersist : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2BF4C0F1-096E-11D4-83DA-00C04F60B2DD}");
  // The document as text, without XML declaration and byte-order mark.
  virtual String xml() = 0;
  // Loads are synchronous: always 0.
  virtual int asyncLoadState() = 0;
  // ASource names a local file; anything but a text is refused. Web addresses are not
  // fetched: a source beginning "http://" raises.
  virtual bool load(const OleVariant& ASource) = 0;
  virtual bool loadFromStream(TStream& AStream) = 0;
  virtual bool loadxml(const String& AValue) = 0;
  // ADestination names the file to write (an existing one is replaced); anything but a
  // text is refused.
  virtual void save(const OleVariant& ADestination) = 0;
  // With the XML declaration, in the encoding the prolog names ("UTF-8" when none).
  virtual void saveToStream(TStream& AStream) = 0;
  // Refused: loads are synchronous.
  virtual void setOnAsyncLoad(const TAsyncEventHandler& AValue) = 0;
};

// The outcome of the document's last load.
class IDOMParseError : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2BF4C0F2-096E-11D4-83DA-00C04F60B2DD}");
  virtual int32_t errorCode() = 0;
  virtual String url() = 0;
  virtual String reason() = 0;
  virtual String srcText() = 0;
  virtual int32_t line() = 0;
  virtual int32_t linePos() = 0;
  virtual int32_t filePos() = 0;
};

// Asynchronous loads, external entities and validation are not offered: they read
// False, writing True is refused and False changes nothing. White space is kept unless
// False is written, which the next load obeys; the read answers True in any case.
class IDOMParseOptions : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2BF4C0F3-096E-11D4-83DA-00C04F60B2DD}");
  virtual bool async() = 0;
  virtual bool preserveWhiteSpace() = 0;
  virtual bool resolveExternals() = 0;
  virtual bool validate() = 0;
  virtual void setAsync(bool AValue) = 0;
  virtual void setPreserveWhiteSpace(bool AValue) = 0;
  virtual void setResolveExternals(bool AValue) = 0;
  virtual void setValidate(bool AValue) = 0;
};

// The values of the XML declaration; standalone reads "yes", "no" or empty.
class IDOMXMLProlog : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{7C192633-C267-483C-B0D5-89289A14D522}");
  virtual String encoding() = 0;
  virtual String standalone() = 0;
  virtual String version() = 0;
  virtual void setEncoding(const String& AValue) = 0;
  virtual void setStandalone(const String& AValue) = 0;
  virtual void setVersion(const String& AValue) = 0;
};

// The implementation object: the engine implementation (with its documents), the one
// XPath expression of all selections on its documents, and the document objects over
// its engine documents while they live. Node wrappers hold it, so the engine documents
// of the nodes they wrap stay. A load clears the document it loads into: node, list and
// map wrappers taken before it then refuse with DOMException "NativeNode cannot be null".
class Tdv4DOMImplementation : public TInterfaced<TInterfacedObject, IDOMImplementation> {
 public:
  Tdv4DOMImplementation();
  ~Tdv4DOMImplementation() override;

  TDomImplementation* NativeDOMImpl() const { return FNativeDOMImpl.get(); }
  // The document objects over this implementation's engine documents.
  void RegisterDocument(Tdv4DOMDocument* ADocument);
  void UnregisterDocument(Tdv4DOMDocument* ADocument);
  // The document object of an engine document (nullptr for none).
  Tdv4DOMDocument* FindDocument(const TDomNode* ANativeDocument) const;
  // Frees an engine document made by this implementation (nothing for nullptr); a
  // document of another implementation raises DOMException.
  void FreeDocument(TDomCustomDocument* ADocument);
  // The expression of the selections, made on first need.
  TXPathExpression* XPath();

  bool hasFeature(const String&, const String&) override { return false; }
  TIntfPtr<IDOMDocumentType> createDocumentType(const String& AQualifiedName, const String& APublicId,
                                                const String& ASystemId) override;
  TDOMNodeRef createDocument(const String& ANamespaceURI, const String& AQualifiedName,
                             const TIntfPtr<IDOMDocumentType>& ADoctype) override;

 private:
  std::unique_ptr<TDomImplementation> FNativeDOMImpl;
  std::unique_ptr<TXPathExpression> FXpath;
  std::vector<Tdv4DOMDocument*> FDocuments;
};

// Wraps an engine node (nullptr for none): the wrapper class by node type. AImpl may
// be nullptr for a node of no document (then AOwn lets the wrapper free it).
TDOMNodeRef MakeNode(TDomNode* ANode, Tdv4DOMImplementation* AImpl, bool AOwn = false);
// The engine node behind a wrapper; DOMException "NativeNode cannot be null" for none.
TDomNode* NativeNodeOf(const TIntfPtr<IInterface>& ANode);
template <class I>
TDomNode* NativeNodeOf(const TIntfPtr<I>& ANode) {
  return NativeNodeOf(TIntfPtr<IInterface>(ANode));
}

// The wrapper registry: node wrappers whose selections are running (for the namespace
// lookup), guarded by one lock.
class Tdv4DOMNode;
void RegisterWrapper(Tdv4DOMNode* AWrapper);
void UnregisterWrapper(Tdv4DOMNode* AWrapper);
Tdv4DOMNode* FindWrapper(TDomNode* ANode);
// The one module-wide hook of the namespace lookup of selections (empty unless set).
using TDv4LookupNamespaceHook = std::function<void(const TDOMNodeRef& AContext, const String& APrefix,
                                                   String& ANamespaceURI)>;
void SetDv4LookupNamespaceHook(TDv4LookupNamespaceHook AHook);

// ---- the vendor registry

class TDOMVendor : public TObject {
 public:
  virtual String Description() = 0;
  virtual TIntfPtr<IDOMImplementation> DOMImplementation() = 0;
};

// The vendor of the framework's engine; every call gives a new implementation object.
class Tdv4DOMImplementationFactory : public TDOMVendor {
 public:
  String Description() override { return Tdv4DOMDocument::cVendorName; }
  TIntfPtr<IDOMImplementation> DOMImplementation() override;
};

void RegisterDOMVendor(TDOMVendor* AVendor);
void UnRegisterDOMVendor(TDOMVendor* AVendor);
// The registered vendor of that description; EDOMVendorError 'No matching DOM Vendor: "%s"'.
TDOMVendor* GetDOMVendor(const String& ADescription);
NX_DECLARE_EXCEPTION(EDOMVendorError, Exception);

// The DOM vendor "NxDOM XML v4": the framework's XML engine behind the XML
// document class. A Tdv4DOMDocument owns one engine implementation and one
// namespace-aware engine document; it loads through its parser pipeline (reader,
// well-formedness check, namespace processing, DOM builder), keeps the record of
// the last parse error, strips white-space-only text after a load unless white
// space is preserved, adds namespace declarations when nodes are inserted, and
// keeps the values of the XML declaration.
//
// XPath selection over these documents is added beside this unit; the engine's
// XPath expression is reached through NativeDocument().
#pragma once

#include <functional>
#include <memory>
#include <streambuf>

#include "nx/nrtl/uRtlDomCore_4_3.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

class TXmlStandardDocReader;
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

  Tdv4DOMDocument();
  ~Tdv4DOMDocument() override;
  Tdv4DOMDocument(const Tdv4DOMDocument&) = delete;
  Tdv4DOMDocument& operator=(const Tdv4DOMDocument&) = delete;

  TDomImplementation* NativeDOMImpl() const { return fImpl.get(); }
  TDomDocumentXPath* NativeDocument() const { return fDoc; }
  TDomElement* DocumentElement() const { return fDoc->DocumentElement(); }
  // Element given: replaces the document element (or becomes it); none: removes it.
  void SetDocumentElement(TDomElement* AElement);

  // -- parse options and settings
  bool PreserveWhitespace() const { return fPreserveWhitespace; }
  void SetPreserveWhitespace(bool AValue) { fPreserveWhitespace = AValue; }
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

 private:
  void InitParserAgent();
  bool LoadWith(const std::function<std::unique_ptr<TXmlInputSource>()>& AMakeSource);
  bool LoadFromIStream(std::istream& AIn);
  bool LoadFromMemory(const void* AData, size_t ASize);
  bool LoadFromSource(TXmlInputSource& ASource);
  void ClearParseError() { fParseError = TParseErrorInfo(); }
  void ParseErrorHandler(TDomError* AError, bool& AGo);
  void StripWhitespaceNodes();
  void FixNamespaceDeclarations(TDomNode* AParent, TDomNode* ANode);
  void WriteNode(TDomNode* ANode, const String& AEncoding, TStream& AStream, bool AIncludeDecl, bool AUseBOM);

  std::unique_ptr<TDomImplementation> fImpl;
  TDomDocumentXPath* fDoc = nullptr;  // owned by fImpl
  std::unique_ptr<TComponent> fPipelineOwner;
  TXmlStandardDocReader* fReader = nullptr;
  TXmlWFTestHandler* fWFTest = nullptr;
  TXmlNamespaceSignalGenerator* fNSGen = nullptr;
  TXmlDomBuilder* fBuilder = nullptr;
  TParseErrorInfo fParseError;
  bool fDeclareNamespaces = true;
  bool fPreserveWhitespace = true;
};

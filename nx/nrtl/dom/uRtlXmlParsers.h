// The parser components: XML text to a DOM document (or to nodes inserted into an
// existing tree) and a document type declaration to a DTD model. Each owns its
// reader and handler chain, checks its arguments and turns the reader's outcome
// into a result or an exception.
#pragma once

#include "nx/nrtl/dom/uRtlXmlDtdReader.h"
#include "nx/nrtl/dom/uRtlXmlHandlers.h"

class TXmlCustomParser : public TDomBaseComponent {
 public:
  explicit TXmlCustomParser(TComponent* AOwner = nullptr) : TDomBaseComponent(AOwner) {}
  ~TXmlCustomParser() override;
  TDomImplementation* DOMImpl() const { return fDOMImpl; }
  virtual void SetDOMImpl(TDomImplementation* Value);
  bool ErrorReportingEnabled() const { return fErrorReportingEnabled; }
  virtual void SetErrorReportingEnabled(bool Value) { fErrorReportingEnabled = Value; }
  // Reports an error without position; true means go on. Raises nothing.
  virtual bool ReportError(TXmlErrorType ErrorType);
  // Opens an input source over Stream; an input whose declared encoding is refused (no
  // codec of the name, or a name the byte-order mark contradicts) is reported as
  // ET_ENCODING_NOT_SUPPORTED or ET_BYTE_ORDER_MARK_ENCODING_MISMATCH at the start of the
  // input (the refusal's text as Code) and raises EParserException "Parser error.".
  std::unique_ptr<TXmlInputSource> OpenInputSource(std::istream* Stream, const String& APublicId,
                                                   const String& ASystemId, Integer ABufSize, const String& AEncoding,
                                                   bool InclDecl);
  Integer BufferSize() const { return fBufferSize; }
  // ENot_Supported_Err "BufferSize must not be less than 1024." below 1024.
  virtual void SetBufferSize(Integer Value);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CheckImpl() const;
  Integer fBufferSize = 4096;

 private:
  TDomImplementation* fDOMImpl = nullptr;
  bool fErrorReportingEnabled = true;
};

enum TXmlParserAction : uint8_t {
  ACTION_APPEND_AS_CHILDREN, ACTION_REPLACE_CHILDREN, ACTION_INSERT_BEFORE, ACTION_INSERT_AFTER, ACTION_REPLACE,
};

class TXmlToDomParser : public TXmlCustomParser {
 public:
  explicit TXmlToDomParser(TComponent* AOwner = nullptr);

  bool KeepCDATASections() const { return fDocBuilder->KeepCDATASections(); }
  void SetKeepCDATASections(bool v) { fDocBuilder->SetKeepCDATASections(v); }
  bool KeepComments() const { return fDocBuilder->KeepComments(); }
  void SetKeepComments(bool v) { fDocBuilder->SetKeepComments(v); }
  bool KeepEntityRefs() const { return fDocBuilder->KeepEntityRefs(); }
  void SetKeepEntityRefs(bool v) { fDocBuilder->SetKeepEntityRefs(v); }
  void SetDOMImpl(TDomImplementation* Value) override;
  void SetErrorReportingEnabled(bool Value) override;

  // A new document owned by the caller.
  virtual TDomDocument* Parse(TXmlInputSource* InputSource);
  virtual TDomDocument* ParseFile(const String& Filename, bool InclDecl);
  virtual TDomDocument* ParseResource(const String& BaseUri, const String& PublicId, const String& SystemId,
                                      const String& Encoding, bool InclDecl);
  // The first node inserted, or nullptr when the input holds none.
  virtual TDomNode* ParseWithContext(TXmlInputSource* InputSource, TDomNode* ContextNode, TXmlParserAction Action);
  virtual bool ParseIntoFragment(TXmlSimpleInputSource* InputSource, TDomNode* RefNode);

 private:
  TXmlStandardDocReader* fDocReader;
  TXmlWFTestHandler* fWFTestHandler;
  TXmlDomBuilder* fDocBuilder;
};

class TDtdToDtdModelParser : public TXmlCustomParser {
 public:
  explicit TDtdToDtdModelParser(TComponent* AOwner = nullptr);

  TDtdModel* TargetDtdModel() const { return fDtdModelBuilder->DtdModel(); }
  virtual void SetTargetDtdModel(TDtdModel* Value);
  bool XmlErrorDetected() const { return fDtdReader->XmlErrorDetected(); }
  bool XmlFatalErrorDetected() const { return fDtdReader->XmlFatalErrorDetected(); }
  void SetDOMImpl(TDomImplementation* Value) override;
  void SetErrorReportingEnabled(bool Value) override;

  // Failures end in the model's preparation status (apart from argument checks).
  virtual void ParseDocTypeDecl(TDomDocumentTypeDecl* DocTypeDecl, bool ResolveExtEntities, bool InclDecl);
  virtual void ParseIntSubset(TXmlSimpleInputSource* InputSource, TDomStandalone Standalone, bool ResolveExtPEs);
  virtual void ParseExtSubset(TXmlInputSource* InputSource);
  virtual void Prepare();

 private:
  TXmlStandardDtdReader* fDtdReader;
  TXmlWFTestHandler* fWFTestHandler;
  TXmlDtdModelBuilder* fDtdModelBuilder;
};

// The system id of a file: "file://" and the path, percent-encoded.
String FilenameToFileUri(const String& Filename);

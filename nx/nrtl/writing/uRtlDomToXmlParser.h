// The DOM-to-XML writer: writes a document, or any node with its subtree, as XML text
// into a stream or a string through the DOM reader, an optional well-formedness test
// and the serializer.
#pragma once

#include "nx/nrtl/writing/uRtlXmlDomReader.h"
#include "nx/nrtl/dom/uRtlXmlParsers.h"
#include "nx/nrtl/writing/uRtlXmlStreamBuilder.h"

class TDomToXmlParser : public TXmlCustomParser {
 public:
  explicit TDomToXmlParser(TComponent* AOwner = nullptr);

  void SetDOMImpl(TDomImplementation* Value) override;
  void SetErrorReportingEnabled(bool Value) override;

  virtual bool GetIgnoreUnspecified() const { return fDomReader->IgnoreUnspecified(); }
  virtual void SetIgnoreUnspecified(bool Value) { fDomReader->SetIgnoreUnspecified(Value); }
  virtual bool GetIncludeXmlDecl() const { return fStreamBuilder->IncludeXmlDecl(); }
  virtual void SetIncludeXmlDecl(bool Value) { fStreamBuilder->SetIncludeXmlDecl(Value); }
  bool StrictErrorChecking() const { return fDomReader->NextHandler() == fWFTestHandler; }
  void SetStrictErrorChecking(bool Value);
  bool UseActiveCodePage() const { return fUseActiveCodePage; }
  virtual void SetUseActiveCodePage(bool Value) { fUseActiveCodePage = Value; }
  TXmlBOMOpt UseByteOrderMark() const { return fStreamBuilder->UseByteOrderMark(); }
  void SetUseByteOrderMark(TXmlBOMOpt Value) { fStreamBuilder->SetUseByteOrderMark(Value); }
  TCodecWriteLFOption WriteLFOption() const { return fWriteLFOption; }
  virtual void SetWriteLFOption(TCodecWriteLFOption Value) { fWriteLFOption = Value; }
  const TDomSerializationEvent& OnBeforeWrite() const { return fStreamBuilder->OnBeforeWrite; }
  void SetOnBeforeWrite(TDomSerializationEvent Value) { fStreamBuilder->OnBeforeWrite = std::move(Value); }
  const TDomSerializationEvent& OnAfterWrite() const { return fStreamBuilder->OnAfterWrite; }
  void SetOnAfterWrite(TDomSerializationEvent Value) { fStreamBuilder->OnAfterWrite = std::move(Value); }

  // Writes WNode into Destination; true when the walk completed. An empty Encoding
  // writes in the document's declared encoding, or UTF-8. EAccessViolation without an
  // implementation, destination or node; ENot_Supported_Err for an unknown encoding.
  virtual bool WriteToStream(TDomNode* WNode, const String& Encoding, TStream* Destination);
  // The bytes written read back through the system's ANSI code page.
  virtual bool WriteToString(TDomNode* WNode, const String& Encoding, String& S);
  // Written as UTF-16LE: each pair of bytes is one unit of S.
  virtual bool WriteToWideString(TDomNode* WNode, String& S);

 private:
  TXmlStandardDomReader* fDomReader;
  TXmlStreamBuilder* fStreamBuilder;
  TXmlWFTestHandler* fWFTestHandler;
  bool fUseActiveCodePage = false;
  TCodecWriteLFOption fWriteLFOption = lwCRLF;
};

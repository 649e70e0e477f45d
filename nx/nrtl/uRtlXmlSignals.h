// The message format of the parser pipeline: one signal class per kind of piece,
// each carrying the place in the input it came from and its own local
// well-formedness test; and the base of every pipeline stage that receives them.
#pragma once

#include <vector>

#include "nx/nrtl/uRtlDomErrors.h"
#include "nx/nrtl/uRtlDomTypes.h"
#include "nx/nrtl/uRtlDtdModel.h"

class TXmlCustomReader;

using TXmlSignalScope = uint8_t;
constexpr TXmlSignalScope ssDoc = 1;
constexpr TXmlSignalScope ssDtd = 2;

class TXmlSignal : public TDomLocatorValues {
 public:
  TXmlSignal() = default;
  TXmlSignal(const TXmlSignal&) = default;
  // Fills every locator value (the fourteen of the constructor).
  void InitSignal(TXmlCustomReader* AReader, Int64 AStartByteNumber, Int64 AStartCharNumber,
                  Int64 AStartColumnNumber, Int64 AStartLineNumber, Int64 AStartTabsInLine, Int64 AEndByteNumber,
                  Int64 AEndCharNumber, Int64 AEndColumnNumber, Int64 AEndLineNumber, Int64 AEndTabsInLine,
                  const String& AUri, TDtdObject* ARelatedDtdObject, TDomNode* ARelatedNode);
  // Takes the ten numbers and the URI from Location (all -1 and empty without one);
  // never a related object or node.
  void InitFromLocator(TXmlCustomReader* AReader, IDomLocator* Location);

  template <class T>
  static T* CreateFromLocator(TXmlCustomReader* AReader, IDomLocator* Location) {
    T* s = new T();
    s->InitFromLocator(AReader, Location);
    return s;
  }

  TXmlCustomReader* Reader() const { return fReader; }

  // The local test of the kind; ET_NONE with empty texts when sound.
  virtual void CheckWellformedness(TXmlErrorType& XmlErrorType, String& Flaw, String& Clue) const;
  // A copy of the same class with AReader as its reader; the caller owns it.
  TXmlSignal* CloneSignal(TXmlCustomReader* AReader) const;
  virtual TXmlSignalScope Scope() const = 0;

 protected:
  virtual TXmlSignal* CopySelf() const = 0;

 private:
  TXmlCustomReader* fReader = nullptr;
};

#define NX_XML_SIGNAL(Name, ScopeValue)                                      \
 public:                                                                    \
  TXmlSignalScope Scope() const override { return ScopeValue; }            \
                                                                            \
 protected:                                                                 \
  TXmlSignal* CopySelf() const override { return new Name(*this); }        \
                                                                            \
 public:

// Document signals.
class TXmlStartDocumentSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartDocumentSignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String EncodingName;
  String InputEncoding;
  TDomStandalone StandaloneDecl = STANDALONE_UNSPECIFIED;
  String Version;
};

class TXmlStartDocumentFragmentSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartDocumentFragmentSignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String EncodingName;
};

class TXmlStartElementSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartElementSignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String TagName;
};

class TXmlAttributeSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlAttributeSignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  TXmlDataType DataType = AS_STRING_DATATYPE;
  String Name;
  String Value;
  bool Specified = true;  // false for a default taken from the DTD
};

class TXmlEndElementSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlEndElementSignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String TagName;
};

class TXmlPCDATASignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlPCDATASignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  bool CharRefGenerated = false;
  String Data;
};

class TXmlCDATASignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlCDATASignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Data;
};

class TXmlEntityRefSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlEntityRefSignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String EntityName;
};

// The replacement text of an internal entity follows between these two signals (the
// reference itself, when kept, becomes an entity-reference node holding it).
class TXmlStartEntitySignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartEntitySignal, ssDoc)
  String EntityName;
};

class TXmlEndEntitySignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlEndEntitySignal, ssDoc)
  String EntityName;
};

class TXmlSkippedEntitySignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlSkippedEntitySignal, ssDoc)
  String EntityName;
};

class TXmlDoctypeSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlDoctypeSignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Data;
  String DoctypeName;
  Int64 IntSubsetStartByteNumber = 0, IntSubsetStartCharNumber = 0, IntSubsetStartColumn = 0,
        IntSubsetStartLine = 0;
  String PublicId;
  String SystemId;
  // The model read from the internal subset by a stage before (not owned), if any.
  TDtdModel* DtdModel = nullptr;
};

class TXmlStartPrefixMappingSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartPrefixMappingSignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Prefix;
  String NamespaceUri;  // the namespace name (the locator's Uri stays the input's)
};

class TXmlEndPrefixMappingSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlEndPrefixMappingSignal, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Prefix;
};

// DTD signals.
class TXmlStartExtDtdSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartExtDtdSignal, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String EncodingName, InputEncoding, PublicId, SystemId, Version;
};

class TXmlStartIntDtdSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartIntDtdSignal, ssDtd)
  String SystemId;
  TDomStandalone XmlStandalone = STANDALONE_UNSPECIFIED;
};

class TXmlElementTypeDeclarationSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlElementTypeDeclarationSignal, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Data;
  String ElementName;
  bool IsDeclaredInPE = false;
};

class TXmlAttributeDefinitionSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlAttributeDefinitionSignal, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String AttributeName;
  TXmlDataType AttributeType = AS_STRING_DATATYPE;
  TDomAttrValueConstraint Constraint = AVC_IMPLIED;
  String DefaultValue;
  std::vector<String> Enumeration;  // owned copy
  String ElementName;
  bool IsDeclaredInPE = false;
};

class TXmlEntityDeclarationSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlEntityDeclarationSignal, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String BaseUri, EntityValue, PublicId, NotationName, EntityName, SystemId;
  bool IsDeclaredInPE = false;
};

class TXmlParameterEntityDeclarationSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlParameterEntityDeclarationSignal, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String BaseUri, EntityName, EntityValue, PublicId, SystemId;
};

class TXmlNotationDeclarationSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlNotationDeclarationSignal, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String NotationName, PublicId, SystemId;
  bool IsDeclaredInPE = false;
};

class TXmlExternalPEReferenceSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlExternalPEReferenceSignal, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String ParameterEntityName;
};

class TXmlPEReferenceFoundSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlPEReferenceFoundSignal, ssDtd)
};

// Signals of both contexts.
class TXmlCommentSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlCommentSignal, ssDoc | ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Data;
};

class TXmlProcessingInstructionSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlProcessingInstructionSignal, ssDoc | ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Data;
  String Target;
};

class TXmlCompletedSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlCompletedSignal, ssDoc | ssDtd)
};

class TXmlAbortedSignal : public TXmlSignal {
  NX_XML_SIGNAL(TXmlAbortedSignal, ssDoc | ssDtd)
};

#undef NX_XML_SIGNAL

// Base of every stage that receives signals.
class TXmlCustomHandler : public TDomBaseComponent {
 public:
  using TDomBaseComponent::TDomBaseComponent;
  // With a reader, the reader's policy decides (and may raise "Signal Processing
  // Exception"); without one, only a fatal kind raises.
  virtual void SendErrorNotification(TXmlCustomReader* Reader, TXmlErrorType XmlErrorType, IDomLocator* Location,
                                     const String& Code, const String& Clue);
  // Receives one signal; never takes ownership.
  virtual void ProcessSignal(TXmlSignal* Signal) = 0;
};

[[noreturn]] void RaiseInternalParserException();

// Tests used by the signals' checks (UTF-16 text).
bool IsXmlText(StringView s);          // characters of the Char production, pairs counted as one
bool IsXmlEncName(StringView s);
bool IsXmlVersionNum(StringView s);
bool IsXmlNmtoken(StringView s);
bool IsXmlEntityValueText(StringView s);
// The reference scan of an attribute or default value.
void ScanAttributeValueReferences(const String& V, TXmlErrorType& e, String& flaw);
// The content-specification check of an element type declaration.
void CheckContentSpecification(const String& Data, TXmlErrorType& e, String& flaw, String& clue);

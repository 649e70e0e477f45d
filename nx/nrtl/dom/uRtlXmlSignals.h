// The message format of the parser pipeline: one signal class per kind of piece,
// each carrying the place in the input it came from and its own local
// well-formedness test; and the base of every pipeline stage that receives them.
#pragma once

#include <vector>

#include "nx/nrtl/base/uRtlDomErrors.h"
#include "nx/nrtl/base/uRtlDomTypes.h"
#include "nx/nrtl/base/uRtlDtdModel.h"

class TXmlCustomReader;

using TXmlSignalScope = uint8_t;
constexpr TXmlSignalScope ssDoc = 1;
constexpr TXmlSignalScope ssDtd = 2;

// The kind of a signal, one per signal class: stages dispatch on it.
enum class TXmlSignalKind : uint8_t {
  StartDocument, StartDocumentFragment, StartElement, Attribute, EndElement, PCDATA, CDATA, EntityRef,
  StartEntity, EndEntity, SkippedEntity, Doctype, StartPrefixMapping, EndPrefixMapping, StartExtDtd, StartIntDtd,
  ElementTypeDeclaration, AttributeDefinition, EntityDeclaration, ParameterEntityDeclaration, NotationDeclaration,
  ExternalPEReference, PEReferenceFound, Comment, ProcessingInstruction, Completed, Aborted,
};
constexpr size_t kXmlSignalKindCount = static_cast<size_t>(TXmlSignalKind::Aborted) + 1;

class TXmlSignal : public TDomLocatorValues {
 public:
  explicit TXmlSignal(TXmlSignalKind AKind) : fKind(AKind) {}
  TXmlSignal(const TXmlSignal&) = default;
  TXmlSignal& operator=(const TXmlSignal&) = default;
  // Fills every locator value (the fourteen of the constructor).
  void InitSignal(TXmlCustomReader* AReader, Int64 AStartByteNumber, Int64 AStartCharNumber,
                  Int64 AStartColumnNumber, Int64 AStartLineNumber, Int64 AStartTabsInLine, Int64 AEndByteNumber,
                  Int64 AEndCharNumber, Int64 AEndColumnNumber, Int64 AEndLineNumber, Int64 AEndTabsInLine,
                  const String& AUri, TDtdObject* ARelatedDtdObject, TDomNode* ARelatedNode);
  // Takes the ten numbers and the URI from Location (all -1 and empty without one);
  // never a related object or node.
  void InitFromLocator(TXmlCustomReader* AReader, IDomLocator* Location);
  // Answers with Location's values while it is being delivered, copying nothing:
  // Location must stay where it is until the signal has been handled (a clone takes
  // the values as they are then). Without a location as InitFromLocator.
  void AttachLocation(TXmlCustomReader* AReader, IDomLocator* Location) {
    if (!Location) return InitFromLocator(AReader, nullptr);
    fReader = AReader;
    fLive = Location;
  }
  // No reader and no live place, for a signal object used again: its next sender sets
  // the place (AttachLocation or InitSignal) before anything reads it.
  void ClearPlace() {
    fReader = nullptr;
    fLive = nullptr;
  }

  Int64 EndByteNumber() const override { return fLive ? fLive->EndByteNumber() : TDomLocatorValues::EndByteNumber(); }
  Int64 EndCharNumber() const override { return fLive ? fLive->EndCharNumber() : TDomLocatorValues::EndCharNumber(); }
  Int64 EndColumnNumber() const override {
    return fLive ? fLive->EndColumnNumber() : TDomLocatorValues::EndColumnNumber();
  }
  Int64 EndLineNumber() const override { return fLive ? fLive->EndLineNumber() : TDomLocatorValues::EndLineNumber(); }
  Int64 EndTabsInLine() const override { return fLive ? fLive->EndTabsInLine() : TDomLocatorValues::EndTabsInLine(); }
  TDtdObject* RelatedDtdObject() const override {
    return fLive ? nullptr : TDomLocatorValues::RelatedDtdObject();
  }
  TDomNode* RelatedNode() const override { return fLive ? nullptr : TDomLocatorValues::RelatedNode(); }
  Int64 StartByteNumber() const override {
    return fLive ? fLive->StartByteNumber() : TDomLocatorValues::StartByteNumber();
  }
  Int64 StartCharNumber() const override {
    return fLive ? fLive->StartCharNumber() : TDomLocatorValues::StartCharNumber();
  }
  Int64 StartColumnNumber() const override {
    return fLive ? fLive->StartColumnNumber() : TDomLocatorValues::StartColumnNumber();
  }
  Int64 StartLineNumber() const override {
    return fLive ? fLive->StartLineNumber() : TDomLocatorValues::StartLineNumber();
  }
  Int64 StartTabsInLine() const override {
    return fLive ? fLive->StartTabsInLine() : TDomLocatorValues::StartTabsInLine();
  }
  String Uri() const override { return fLive ? fLive->Uri() : TDomLocatorValues::Uri(); }

  template <class T>
  static T* CreateFromLocator(TXmlCustomReader* AReader, IDomLocator* Location) {
    T* s = new T();
    s->InitFromLocator(AReader, Location);
    return s;
  }

  TXmlCustomReader* Reader() const { return fReader; }
  TXmlSignalKind Kind() const { return fKind; }

  // The local test of the kind; ET_NONE with empty texts when sound.
  virtual void CheckWellformedness(TXmlErrorType& XmlErrorType, String& Flaw, String& Clue) const;
  // A copy of the same class with AReader as its reader; the caller owns it.
  TXmlSignal* CloneSignal(TXmlCustomReader* AReader) const;
  virtual TXmlSignalScope Scope() const = 0;

 protected:
  virtual TXmlSignal* CopySelf() const = 0;

 private:
  TXmlCustomReader* fReader = nullptr;
  IDomLocator* fLive = nullptr;
  TXmlSignalKind fKind;
};

// The signal as kind T, or nullptr when it is of another kind.
template <class T>
T* SignalAs(TXmlSignal* s) {
  return s && s->Kind() == T::KindValue ? static_cast<T*>(s) : nullptr;
}

#define NX_XML_SIGNAL(Name, KindName, ScopeValue)                               \
 public:                                                                    \
  static constexpr TXmlSignalKind KindValue = TXmlSignalKind::KindName; \
  Name() : TXmlSignal(KindValue) {}                                         \
  TXmlSignalScope Scope() const override { return ScopeValue; }            \
                                                                            \
 protected:                                                                 \
  TXmlSignal* CopySelf() const override { return new Name(*this); }        \
                                                                            \
 public:

// Document signals.
class TXmlStartDocumentSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartDocumentSignal, StartDocument, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String EncodingName;
  String InputEncoding;
  TDomStandalone StandaloneDecl = STANDALONE_UNSPECIFIED;
  String Version;
};

class TXmlStartDocumentFragmentSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartDocumentFragmentSignal, StartDocumentFragment, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String EncodingName;
};

class TXmlStartElementSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartElementSignal, StartElement, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String TagName;
  // The reader found TagName a sound name while taking the tag apart.
  bool NameProven = false;
};

class TXmlAttributeSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlAttributeSignal, Attribute, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  TXmlDataType DataType = AS_STRING_DATATYPE;
  String Name;
  String Value;
  bool Specified = true;  // false for a default taken from the DTD
  // The reader found Name a sound name and Value of XML characters with no "&" or "<"
  // while taking the tag apart: the checks of both are passed already.
  bool Proven = false;
};

class TXmlEndElementSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlEndElementSignal, EndElement, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String TagName;
};

class TXmlPCDATASignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlPCDATASignal, PCDATA, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  bool CharRefGenerated = false;
  String Data;
};

class TXmlCDATASignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlCDATASignal, CDATA, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Data;
};

class TXmlEntityRefSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlEntityRefSignal, EntityRef, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String EntityName;
};

// The replacement text of an internal entity follows between these two signals (the
// reference itself, when kept, becomes an entity-reference node holding it).
class TXmlStartEntitySignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartEntitySignal, StartEntity, ssDoc)
  String EntityName;
};

class TXmlEndEntitySignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlEndEntitySignal, EndEntity, ssDoc)
  String EntityName;
};

class TXmlSkippedEntitySignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlSkippedEntitySignal, SkippedEntity, ssDoc)
  String EntityName;
};

class TXmlDoctypeSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlDoctypeSignal, Doctype, ssDoc)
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

class TXmlStartPrefixMappingSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartPrefixMappingSignal, StartPrefixMapping, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Prefix;
  String NamespaceUri;  // the namespace name (the locator's Uri stays the input's)
};

class TXmlEndPrefixMappingSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlEndPrefixMappingSignal, EndPrefixMapping, ssDoc)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Prefix;
};

// DTD signals.
class TXmlStartExtDtdSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartExtDtdSignal, StartExtDtd, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String EncodingName, InputEncoding, PublicId, SystemId, Version;
};

class TXmlStartIntDtdSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlStartIntDtdSignal, StartIntDtd, ssDtd)
  String SystemId;
  TDomStandalone XmlStandalone = STANDALONE_UNSPECIFIED;
};

class TXmlElementTypeDeclarationSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlElementTypeDeclarationSignal, ElementTypeDeclaration, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Data;
  String ElementName;
  bool IsDeclaredInPE = false;
};

class TXmlAttributeDefinitionSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlAttributeDefinitionSignal, AttributeDefinition, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String AttributeName;
  TXmlDataType AttributeType = AS_STRING_DATATYPE;
  TDomAttrValueConstraint Constraint = AVC_IMPLIED;
  String DefaultValue;
  std::vector<String> Enumeration;  // owned copy
  String ElementName;
  bool IsDeclaredInPE = false;
};

class TXmlEntityDeclarationSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlEntityDeclarationSignal, EntityDeclaration, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String BaseUri, EntityValue, PublicId, NotationName, EntityName, SystemId;
  bool IsDeclaredInPE = false;
};

class TXmlParameterEntityDeclarationSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlParameterEntityDeclarationSignal, ParameterEntityDeclaration, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String BaseUri, EntityName, EntityValue, PublicId, SystemId;
};

class TXmlNotationDeclarationSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlNotationDeclarationSignal, NotationDeclaration, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String NotationName, PublicId, SystemId;
  bool IsDeclaredInPE = false;
};

class TXmlExternalPEReferenceSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlExternalPEReferenceSignal, ExternalPEReference, ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String ParameterEntityName;
};

class TXmlPEReferenceFoundSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlPEReferenceFoundSignal, PEReferenceFound, ssDtd)
};

// Signals of both contexts.
class TXmlCommentSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlCommentSignal, Comment, ssDoc | ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Data;
};

class TXmlProcessingInstructionSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlProcessingInstructionSignal, ProcessingInstruction, ssDoc | ssDtd)
  void CheckWellformedness(TXmlErrorType& e, String& f, String& c) const override;
  String Data;
  String Target;
};

class TXmlCompletedSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlCompletedSignal, Completed, ssDoc | ssDtd)
};

class TXmlAbortedSignal final : public TXmlSignal {
  NX_XML_SIGNAL(TXmlAbortedSignal, Aborted, ssDoc | ssDtd)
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
// How many units from p on (at most n) hold no q, "&", "<" or unit outside XML's
// characters; a scan of an attribute value up to its closing quote q.
size_t PlainAttributeValueLength(const char16_t* p, size_t n, char16_t q);
// The content-specification check of an element type declaration.
void CheckContentSpecification(const String& Data, TXmlErrorType& e, String& flaw, String& clue);

// A signal object back to a fresh one's values for its next delivery; the often sent
// kinds keep the storage of their texts.
template <class T>
void RecycleSignal(T& s) {
  s = T();
}
inline void RecycleSignal(TXmlPCDATASignal& s) {
  s.ClearPlace();
  s.CharRefGenerated = false;
  s.Data.clear();
}
inline void RecycleSignal(TXmlStartElementSignal& s) {
  s.ClearPlace();
  s.TagName.clear();
  s.NameProven = false;
}
inline void RecycleSignal(TXmlEndElementSignal& s) {
  s.ClearPlace();
  s.TagName.clear();
}
inline void RecycleSignal(TXmlAttributeSignal& s) {
  s.ClearPlace();
  s.DataType = AS_STRING_DATATYPE;
  s.Name.clear();
  s.Value.clear();
  s.Specified = true;
  s.Proven = false;
}
inline void RecycleSignal(TXmlEntityRefSignal& s) {
  s.ClearPlace();
  s.EntityName.clear();
}

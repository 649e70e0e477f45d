// Reading DTD subsets: the parameter-entity repository, the expanding tokenizer
// that reads through parameter-entity references, the internal and external subset
// tokenizers that assemble declarations and their signals, and the DTD reader.
//
// Expansion is bounded: a parameter entity met again inside its own replacement
// text, more than XML_MAX_ENTITY_DEPTH nested replacement texts, more than
// XML_MAX_ENTITY_EXPANSIONS expansions or more than XML_MAX_ENTITY_EXPANDED_CHARS
// expanded code units in one subset end the run with ET_RECURSIVE_REFERENCE
// (clue "entity expansion limit" for the bounds).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "nx/nrtl/dom/uRtlXmlReaders.h"

// The general-entity code shares this bound and the character bound:
// TXmlWFTestHandler::EnterEntity tests both while expanding, and TXmlDtdModelBuilder hands both to
// CheckEntityExpansion when an entity is declared.
constexpr int XML_MAX_ENTITY_DEPTH = 64;
constexpr int XML_MAX_ENTITY_EXPANSIONS = 10000;
// Counted in code units, not bytes: 8 * 1024 * 1024 = 8,388,608 char16_t.
constexpr size_t XML_MAX_ENTITY_EXPANDED_CHARS = 8u * 1024u * 1024u;
// Goes out with ET_RECURSIVE_REFERENCE when a bound is hit. A true circle carries the same error
// kind with an empty clue, so the clue is what tells the two apart.
extern const char16_t* const XML_ENTITY_LIMIT_CLUE;

class TDomPERepository;

enum TDomEntityType : uint8_t { etExternal_Entity, etInternal_Entity };

// One declared parameter entity. The constructor chosen fixes its kind: the literal value is given
// for an internal entity, while an external one starts with identifiers and gets its text through
// Update().
class TDomPEInfoObject : public TObject {
 public:
  // An internal entity; EInvalid_Character_Err "Invalid character error." for a bad
  // name or value.
  TDomPEInfoObject(TDomPERepository* AOwner, const String& EntityName, const String& LitValue);
  // An external parsed entity.
  TDomPEInfoObject(TDomPERepository* AOwner, const String& EntityName, const String& ABaseUri,
                   const String& PubId, const String& SysId);

  const String& BaseUri() const { return fBaseUri; }
  TDomEntityType EntityType() const { return fEntityType; }
  const String& LiteralValue() const { return fLiteralValue; }
  const String& NodeName() const { return fNodeName; }
  TDomPERepository* OwnerRepository() const { return fOwnerRepository; }
  const String& PublicId() const { return fPublicId; }
  const String& SystemId() const { return fSystemId; }
  bool UpdateAttempted() const { return fUpdateAttempted; }
  TXmlErrorType UpdateError() const { return fUpdateError; }
  String EntityURI() const;
  // Loads an external entity's text through the repository (once).
  void Update();

 private:
  String fBaseUri;
  TDomEntityType fEntityType;
  bool fUpdateAttempted = false;
  TXmlErrorType fUpdateError = ET_NONE;
  String fLiteralValue;
  String fNodeName;
  // Not owned. The repository holds this object by unique_ptr in fPEList, so the object ends with
  // its entry or with the repository, whichever comes first.
  TDomPERepository* fOwnerRepository;
  String fPublicId, fSystemId;
};

// Owns the parameter entities of a DTD by name and looks them up for the tokenizers. The reader it
// belongs to is a plain pointer that it does not own.
class TDomPERepository : public TObject {
 public:
  explicit TDomPERepository(TXmlCustomReader* AOwner);  // EAccessViolation without owner
  ~TDomPERepository() override;
  TXmlCustomReader* OwnerReader() const { return fOwner; }

  bool Add(const String& Name, const String& Value);
  bool Add(const String& Name, const String& BaseUri, const String& PubId, const String& SysId);
  virtual void Clear();
  virtual bool Delete(const String& Name);
  // Answers with an error kind instead of a bool, so the cause of a failed lookup can be handed
  // on. The replacement text and the identifiers come back through the reference parameters.
  virtual TXmlErrorType ResolvePE(const String& Name, bool AcceptExtEntity, String& Value, String& PubId,
                                  String& SysId);
  virtual void LoadResource(const String& BaseUri, const String& PubId, const String& SysId, String& Text,
                            TXmlErrorType& Error);

 private:
  TXmlCustomReader* fOwner;
  // A map, so one name stands for one entity at a time, and taking an entry out destroys the
  // entity object with it.
  std::map<String, std::unique_ptr<TDomPEInfoObject>> fPEList;
};

// Where a parameter-entity reference is expanded. AllowPEsInMarkup() holds for petResolve alone;
// the internal subset tokenizer switches between the other two, and the last one makes its
// AcceptExtEntity() answer false.
enum TXmlPERefTreatment : uint8_t { petResolve, petResolveInDeclSep, petResolveInDeclSepSkipExt };

using TDomResolveEntityEvent = std::function<void(TObject* Sender, const String& EntityName, String& EntityValue,
                                                  String& PubId, String& SysId, TXmlErrorType& Error)>;

// Reads through parameter-entity references with a stack of tokenizers, one level for each
// replacement text being read. Token, value and position are taken from the top level, so while an
// entity is open the locator speaks of a place in the entity's text, not of the place of the
// reference.
class TXmlDtdDetailPETokenizer : public TInterfaced<TUtilsNoRefCount, IDomLocator> {
 public:
  TXmlDtdDetailPETokenizer(TXmlSimpleInputSource* AInputSource, bool AIsPERefInDeclSep);
  ~TXmlDtdDetailPETokenizer() override;

  String Clue() const;
  const String& CurrentPEName() const { return fLevels.back().name; }
  TXmlErrorType ErrorType() const;
  bool IsInMarkup() const { return fIsInMarkup; }
  bool IsPERefInDeclSep() const { return Top()->IsPERefInDeclSep(); }
  // The bottom level is the subset itself: one level means no entity is open, two mean that one
  // replacement text is being read.
  bool IsProcessingPE() const { return fLevels.size() > 1; }
  TXmlPERefTreatment PERefTreatment() const { return fPERefTreatment; }
  void SetPERefTreatment(TXmlPERefTreatment v) { fPERefTreatment = v; }
  TXmlDtdDetailTokenType TokenType() const;
  const String& TokenValue() const { return Top()->TokenValue(); }
  // Supplies the replacement text for a name. The handler fills the value, the identifiers and the
  // error kind by reference.
  TDomResolveEntityEvent OnResolveParameterEntity;

  Int64 EndByteNumber() const override { return Top()->EndByteNumber(); }
  Int64 EndCharNumber() const override { return Top()->EndCharNumber(); }
  Int64 EndColumnNumber() const override { return Top()->EndColumnNumber(); }
  Int64 EndLineNumber() const override { return Top()->EndLineNumber(); }
  Int64 EndTabsInLine() const override { return Top()->EndTabsInLine(); }
  TDtdObject* RelatedDtdObject() const override { return nullptr; }
  TDomNode* RelatedNode() const override { return nullptr; }
  Int64 StartByteNumber() const override { return Top()->StartByteNumber(); }
  Int64 StartCharNumber() const override { return Top()->StartCharNumber(); }
  Int64 StartColumnNumber() const override { return Top()->StartColumnNumber(); }
  Int64 StartLineNumber() const override { return Top()->StartLineNumber(); }
  Int64 StartTabsInLine() const override { return Top()->StartTabsInLine(); }
  String Uri() const override { return Top()->Uri(); }

  void Next();
  // Goes straight to the top tokenizer and past Next(), so the skipping happens within the text
  // that is being read at the moment.
  void NextEndOfIgnoredCondSect() { Top()->NextEndOfIgnoredCondSect(); }

 private:
  // Members are destroyed in reverse order, so the tokenizer goes before the source it reads from.
  // Keep source declared ahead of tokenizer.
  struct TLevel {
    std::unique_ptr<TXmlSimpleInputSource> source;  // none on the bottom level
    std::unique_ptr<TXmlDtdDetailTokenizer> tokenizer;
    String name;
  };
  TXmlDtdDetailTokenizer* Top() const { return fLevels.back().tokenizer.get(); }
  // Leaving out the clue clears the one from an earlier failure, so kind and clue belong to the
  // same problem.
  void Fail(TXmlErrorType e, const String& clue = {}) {
    fErrorType = e;
    fOwnClue = clue;
  }

  Integer fBufSize;
  TXmlErrorType fErrorType = ET_NONE;
  String fOwnClue;
  std::vector<TLevel> fLevels;
  TXmlPERefTreatment fPERefTreatment = petResolve;
  bool fIsInMarkup = false;
  // This count and the next start at zero with the object. The bounds hold per subset as long as
  // each subset is read with a tokenizer of its own.
  int fExpansions = 0;
  size_t fExpandedChars = 0;
};

enum TXmlDtdAbstractTokenType : uint8_t {
  DTD_ABSTRACT_ATTLIST_DECL_TOKEN, DTD_ABSTRACT_COMMENT_TOKEN, DTD_ABSTRACT_CONDITIONAL_SECTION_TOKEN,
  DTD_ABSTRACT_ELEMENT_DECL_TOKEN, DTD_ABSTRACT_END_OF_SOURCE_TOKEN, DTD_ABSTRACT_ENTITY_DECL_TOKEN,
  DTD_ABSTRACT_EXT_PARAMETER_ENTITY_REF_TOKEN, DTD_ABSTRACT_IGNORABLE_WHITESPACE_TOKEN,
  DTD_ABSTRACT_INVALID_MARKUP_TOKEN, DTD_ABSTRACT_NOTATION_DECL_TOKEN, DTD_ABSTRACT_PARAMETER_ENTITY_DECL_TOKEN,
  DTD_ABSTRACT_PI_TOKEN, DTD_ABSTRACT_START_OF_SOURCE_TOKEN,
};

using TDomLocationEvent = std::function<void(TObject* Sender, IDomLocator* Locator)>;
using TDomWideStringLocationEvent = std::function<void(TObject* Sender, const String& S, IDomLocator* Locator)>;

// Common base of the two subset tokenizers. Next() assembles detail tokens from fPE into one
// declaration, whose kind is in TokenType() and whose content is in CurrentSignal(); positions are
// those of fPE. Derived classes decide through AcceptExtEntity() whether external entities are
// taken.
class TXmlCustomSubsetTokenizer : public TInterfaced<TUtilsNoRefCount, IDomLocator> {
 public:
  // ENot_Supported_Err "Not supported error." without source or repository.
  TXmlCustomSubsetTokenizer(TXmlSimpleInputSource* AInputSource, TDomPERepository* APERepository);
  ~TXmlCustomSubsetTokenizer() override;

  bool AllowPEsInMarkup() const { return fPE->PERefTreatment() == petResolve; }
  const String& Clue() const { return fClue; }
  // Still owned by the tokenizer. The next signal it makes replaces and deletes this one, so use
  // or clone it before calling Next() again.
  TXmlSignal* CurrentSignal() const { return fCurrentSignal.get(); }
  String EntityDeclBaseUri() const;
  TXmlErrorType ErrorType() const { return fErrorType; }
  bool IsProcessingPE() const { return fPE->IsProcessingPE(); }
  TDomPERepository* PERepository() const { return fPERepository; }
  String SystemId() const { return fPE->Uri(); }
  TXmlDtdAbstractTokenType TokenType() const { return fTokenType; }
  TDomLocationEvent OnPEReference;
  TDomWideStringLocationEvent OnProcessingAttListDecl;

  Int64 EndByteNumber() const override { return fPE->EndByteNumber(); }
  Int64 EndCharNumber() const override { return fPE->EndCharNumber(); }
  Int64 EndColumnNumber() const override { return fPE->EndColumnNumber(); }
  Int64 EndLineNumber() const override { return fPE->EndLineNumber(); }
  Int64 EndTabsInLine() const override { return fPE->EndTabsInLine(); }
  TDtdObject* RelatedDtdObject() const override { return nullptr; }
  TDomNode* RelatedNode() const override { return nullptr; }
  Int64 StartByteNumber() const override { return fPE->StartByteNumber(); }
  Int64 StartCharNumber() const override { return fPE->StartCharNumber(); }
  Int64 StartColumnNumber() const override { return fPE->StartColumnNumber(); }
  Int64 StartLineNumber() const override { return fPE->StartLineNumber(); }
  Int64 StartTabsInLine() const override { return fPE->StartTabsInLine(); }
  String Uri() const override { return fPE->Uri(); }

  void Next();

 protected:
  // The external subset answers true at all times; the internal subset answers according to its
  // present reference treatment.
  virtual bool AcceptExtEntity() const = 0;
  void ResolveParameterEntity(const String& Name, String& Value, String& PubId, String& SysId,
                              TXmlErrorType& Error);

  bool fAllowConditionalSections = true;
  TXmlErrorType fErrorType = ET_NONE;
  String fClue;
  TXmlDtdAbstractTokenType fTokenType = DTD_ABSTRACT_START_OF_SOURCE_TOKEN;
  std::unique_ptr<TXmlDtdDetailPETokenizer> fPE;

 private:
  bool Step();  // false: go on reading (section opened or closed)
  bool Adv();
  void SkipWs();
  bool NextNonWs(bool requireWs);
  void Fail(TXmlErrorType e, const String& clue = {}) {
    fErrorType = e;
    fClue = clue;
  }
  bool DeliverAttrDef();
  void ElementDecl();
  void AttListDecl();
  void EntityDecl();
  void NotationDecl();
  void ProcessingInstruction();
  bool CloseConditionalSection();
  TXmlErrorType ResolvePEsInValue(String& value);
  // Makes a signal at the tokenizer's current position and stores it as the current one, which
  // deletes its predecessor. The reader is passed as null here. The returned pointer is for
  // filling in the fields; ownership stays with fCurrentSignal.
  template <class T>
  T* MakeSignal() {
    T* s = TXmlSignal::CreateFromLocator<T>(nullptr, this);
    fCurrentSignal.reset(s);
    return s;
  }

  String fAttDeclElementType;
  std::vector<String> fCondSectBracketPEName, fCondSectStartPEName;
  std::unique_ptr<TXmlSignal> fCurrentSignal;
  String fEntityDeclBaseUri;
  TDomPERepository* fPERepository;
  std::vector<String> fOpeningBracketPEName;
  String fPendingAttrDefs;
};

class TXmlExtSubsetTokenizer : public TXmlCustomSubsetTokenizer {
 public:
  TXmlExtSubsetTokenizer(TXmlInputSource* AInputSource, TDomPERepository* APERepository);

 protected:
  bool AcceptExtEntity() const override { return true; }
};

// The tokenizer for declarations written in the document itself. Its setting for external entities
// is kept in the reference treatment of fPE, not in a flag of its own, so the two cannot disagree.
class TXmlIntSubsetTokenizer : public TXmlCustomSubsetTokenizer {
 public:
  TXmlIntSubsetTokenizer(TXmlSimpleInputSource* AInputSource, TDomPERepository* APERepository);
  bool ResolveExtPEs() const { return fPE->PERefTreatment() != petResolveInDeclSepSkipExt; }
  // Neither choice is petResolve, so AllowPEsInMarkup() is false after this call. That follows XML
  // 1.0, where a reference in the internal subset may stand between declarations but not inside
  // one.
  void SetResolveExtPEs(bool v) { fPE->SetPERefTreatment(v ? petResolveInDeclSep : petResolveInDeclSepSkipExt); }

 protected:
  bool AcceptExtEntity() const override { return ResolveExtPEs(); }
};

// Reads the internal and the external subset in separate calls that share one parameter-entity
// repository, which the reader owns. Both calls answer with a bool, and the two error flags can be
// asked for afterwards.
class TXmlStandardDtdReader : public TXmlCustomReader {
 public:
  explicit TXmlStandardDtdReader(TComponent* AOwner = nullptr);
  ~TXmlStandardDtdReader() override;

  bool XmlErrorDetected() const { return fXmlErrorDetected; }
  bool XmlFatalErrorDetected() const { return fXmlFatalErrorDetected; }
  TDomPERepository* PERepository() const { return fPERepository.get(); }

  virtual void Prepare();
  virtual bool ParseIntSubset(TXmlSimpleInputSource* InputSource, TDomStandalone Standalone, bool ResolveExtPEs);
  virtual bool ParseExtSubset(TXmlInputSource* InputSource);
  void SendErrorNotification(TXmlErrorType XmlErrorType, IDomLocator* Location, const String& Code,
                             const String& Clue = {}) override;

 protected:
  virtual void HandlePEReference(TObject* Sender, IDomLocator* Locator);
  virtual void HandleAttListDecl(TObject* Sender, const String& S, IDomLocator* Locator);
  virtual void SendTokenizerSignal(TXmlSignal* Signal);

 private:
  // The sending of the start signal comes in as a callback, so one run can serve subsets that open
  // with different signals, such as TXmlStartIntDtdSignal and TXmlStartExtDtdSignal.
  bool Run(TXmlCustomSubsetTokenizer* T, const std::function<void()>& sendStart);
  void ProcessSubsetTokens(TXmlCustomSubsetTokenizer* T);

  std::vector<String> fAttrListDeclNames;
  std::unique_ptr<TDomPERepository> fPERepository;
  bool fXmlErrorDetected = false;
  bool fXmlFatalErrorDetected = false;
};

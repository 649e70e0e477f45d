// The stages behind the readers: the well-formedness test, the namespace signal
// generator, the DOM builder and the DTD model builder.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "nx/nrtl/dom/uRtlDomDocuments.h"
#include "nx/nrtl/dom/uRtlXmlSignals.h"
#include "platform/runtime/OwnedPtr.h"

enum TXmlActivityStatus : uint8_t { asInactive, asDocActive, asDocFragActive, asExtDtdActive, asIntDtdActive };
enum TXmlRootProcessingStatus : uint8_t { rsBeforeRoot, rsInRoot, rsAfterRoot };

// A stage that passes signals on to a next handler (weak, cleared when it goes).
class TXmlForwardingHandler : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  ~TXmlForwardingHandler() override { SetNextHandler(nullptr); }
  TXmlCustomHandler* NextHandler() const { return fNextHandler; }
  void SetNextHandler(TXmlCustomHandler* Value);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void PassOn(TXmlSignal* Signal) {
    if (fNextHandler) fNextHandler->ProcessSignal(Signal);
  }
  TXmlCustomHandler* fNextHandler = nullptr;
};

class TXmlWFTestHandler : public TXmlForwardingHandler {
 public:
  using TXmlForwardingHandler::TXmlForwardingHandler;
  TXmlActivityStatus ActivityStatus() const { return fActivityStatus; }
  // With ResolveEntities a document's internal subset is read into a DTD model when
  // its document type declaration passes (the doctype signal passed on carries it),
  // the entity rules of XML 1.0 are enforced against it, internal entities are
  // expanded in content (between start- and end-entity signals) and in attribute
  // values, and declared attribute defaults are added as unspecified attributes.
  // Off, references pass as they are (a check of a tree being written).
  bool ResolveEntities() const { return fResolveEntities; }
  void SetResolveEntities(bool Value) { fResolveEntities = Value; }
  // The model of the document being read; none before its declaration.
  TDtdModel* DtdModel() const;
  void ProcessSignal(TXmlSignal* Signal) override;
  virtual void Reset();

 private:
  bool StandaloneRulesApply() const;
  // Text or an attribute that needs its own check only.
  [[gnu::always_inline]] inline void CheckAndPassOn(TXmlSignal* Signal);
  // Everything the short ways of ProcessSignal leave (kept apart so that those stay
  // short).
  __attribute__((noinline)) void ProcessInGeneral(TXmlSignal* Signal);
  void ReadInternalSubset(TXmlDoctypeSignal* Signal);
  // Reports a default value of the internal subset's attribute-list declarations that
  // refers to an entity declared after it (or not at all) or to an external entity.
  void CheckAttributeDefaults(TXmlDoctypeSignal* Signal);
  void FreeDtdHolder();
  void ProcessEntityRef(TXmlEntityRefSignal* Signal);
  void ExpandEntity(TDtdEntityDecl* Decl, TXmlSignal* Ref);
  // The kind that forbids expanding the named entity here (ET_NONE: go ahead).
  TXmlErrorType EnterEntity(const String& Name, size_t TextSize, String& Clue);
  bool ExpandAttrText(const String& Text, bool InEntity, String& Out, TXmlErrorType& Kind, String& Flaw,
                      String& Clue);
  void AddDefaultAttributes();

  TXmlActivityStatus fActivityStatus = asInactive;
  bool fDoctypeFound = false;
  std::vector<String> fPrefixStack;
  TXmlRootProcessingStatus fRootProcessingStatus = rsBeforeRoot;
  // The names of the open elements, kept one after another in a single buffer: taking
  // a name on or off copies its characters or drops them, with no allocation once the
  // buffer has grown to the deepest nesting met.
  class TTagStack {
   public:
    bool empty() const { return fEnds.empty(); }
    size_t size() const { return fEnds.size(); }
    String back() const { return String(Back()); }
    bool BackIs(const String& Name) const {
      const StringView b = Back();
      return b.size() == Name.size() &&
             (b.empty() || std::memcmp(b.data(), Name.data(), b.size() * sizeof(char16_t)) == 0);
    }
    void push_back(const String& Name) {
      const size_t n = Name.size(), used = Used(), end = used + n;
      if (end > fCapacity) Grow(end);
      // Names are mostly short: those are copied here rather than by a library call.
      char16_t* to = fChars.get() + used;
      const char16_t* from = Name.data();
      if (n <= kShortName) {
        for (size_t i = 0; i < n; ++i) to[i] = from[i];
      } else {
        std::memcpy(to, from, n * sizeof(char16_t));
      }
      fEnds.push_back(end);
    }
    void pop_back() { fEnds.pop_back(); }
    void resize(size_t Size) {
      while (size() < Size) push_back(String());
      while (size() > Size) pop_back();
    }
    void clear() { fEnds.clear(); }

   private:
    static constexpr size_t kShortName = 16;
    size_t Used() const { return fEnds.empty() ? 0 : fEnds.back(); }
    StringView Back() const {
      const size_t begin = fEnds.size() > 1 ? fEnds[fEnds.size() - 2] : 0;
      return StringView(fChars.get() + begin, fEnds.back() - begin);
    }
    // Room for at least aNeed characters, the open names kept (what lies beyond them
    // is neither cleared nor copied).
    void Grow(size_t aNeed) {
      const size_t capacity = std::max(aNeed, 2 * fCapacity);
      auto chars = std::make_unique_for_overwrite<char16_t[]>(capacity);
      if (const size_t used = Used()) std::memcpy(chars.get(), fChars.get(), used * sizeof(char16_t));
      fChars = std::move(chars);
      fCapacity = capacity;
    }
    // The open names one after another (the buffer only grows), and where each ends.
    std::unique_ptr<char16_t[]> fChars;
    size_t fCapacity = 0;
    std::vector<size_t> fEnds;
  };
  TTagStack fTagStack;
  // An element name of the source failed its check: end tags are checked too (else a
  // matching end tag repeats a name already found sound).
  bool fBadElementName = false;
  // Entity processing of the document being read.
  bool fResolveEntities = false;
  TOwnedPtr<TDomDocument> fDtdHolder;  // holds the model; freed at the end of each document
  TDomStandalone fStandalone = STANDALONE_UNSPECIFIED;
  String fBaseUri;
  bool fHasExternalId = false;
  std::vector<String> fExpanding;        // entities being expanded, outermost first
  std::vector<size_t> fExpansionDepths;  // tag-stack depth where each began
  size_t fExpandedChars = 0;
  std::unique_ptr<TXmlSignal> fOpenStartTag;  // start tag whose attributes are still coming
  std::vector<String> fOpenTagAttributes;
};

class TXmlNamespaceSignalGenerator : public TXmlForwardingHandler {
 public:
  using TXmlForwardingHandler::TXmlForwardingHandler;
  bool PrefixMapping() const { return fPrefixMapping; }
  void SetPrefixMapping(bool v) { fPrefixMapping = v; }
  bool SuppressXmlns() const { return fSuppressXmlns; }
  void SetSuppressXmlns(bool v) { fSuppressXmlns = v; }
  void ProcessSignal(TXmlSignal* Signal) override;
  virtual void Reset();

 protected:
  virtual void ProcessAttributeSignal(TXmlAttributeSignal* Signal);
  virtual void ProcessStartElementSignal(TXmlStartElementSignal* Signal);
  virtual void ProcessEndElementSignal(TXmlCustomReader* Reader, IDomLocator* Location);
  virtual void SendStartPrefixMappingSignal(TXmlCustomReader* Reader, IDomLocator* Location, const String& Prefix,
                                            const String& Uri);
  void SendPendingStartElement(TXmlCustomReader* Reader, IDomLocator* Location);

 private:
  // Namespaces in XML: the reserved prefixes and names, bound prefixes, unique
  // expanded attribute names, no colon in PI targets, entity and notation names.
  // A violation is reported at the start tag (or the piece) it was found in; a
  // declaration or attribute found faulty is dropped when the parse goes on.
  bool CheckDeclaration(TXmlAttributeSignal* Signal, const String& Prefix, String& Uri);
  void CheckPendingStartTag();
  void CheckDtdNames(TXmlDoctypeSignal* Signal);
  // The URI bound to a prefix in scope; nullptr when it is not bound.
  const String* BoundUri(const String& Prefix) const;

  std::map<String, std::vector<String>> fScope;  // prefix -> its URIs in scope, innermost last
  std::vector<String> fDeclared;                 // prefixes in order of declaration
  std::vector<size_t> fDeclaredMarks;            // size of fDeclared at each open start tag
  std::unique_ptr<TXmlSignal> fStartSignal;           // the pending start tag as read
  std::vector<std::unique_ptr<TXmlSignal>> fAttributeSignals;
  String fElementName;
  bool fPrefixMapping = true;
  std::vector<std::vector<String>> fPrefixMappingStack;
  bool fStartElementIsOpen = false;
  bool fSuppressXmlns = false;
};

enum TDomDocTypeDeclTreatment : uint8_t { dtIgnore, dtCheckWellformedness, dtCheckValidity };

class TXmlDomBuilder : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  bool BuildIDList() const { return fBuildIDList; }
  void SetBuildIDList(bool v) { fBuildIDList = v; }
  TDomDocTypeDeclTreatment DocTypeDeclTreatment() const { return fDocTypeDeclTreatment; }
  void SetDocTypeDeclTreatment(TDomDocTypeDeclTreatment v) { fDocTypeDeclTreatment = v; }
  bool ErrorReportingEnabled() const { return fErrorReportingEnabled; }
  virtual void SetErrorReportingEnabled(bool v) { fErrorReportingEnabled = v; }
  bool KeepCDATASections() const { return fKeepCDATASections; }
  void SetKeepCDATASections(bool v) { fKeepCDATASections = v; }
  bool KeepComments() const { return fKeepComments; }
  void SetKeepComments(bool v) { fKeepComments = v; }
  bool KeepEntityRefs() const { return fKeepEntityRefs; }
  void SetKeepEntityRefs(bool v) { fKeepEntityRefs = v; }
  // Text nodes of white space alone are dropped as soon as they are complete (the
  // next sibling or the end of their element follows), so a document loaded without
  // white space never holds them all at once.
  bool DropWhitespaceText() const { return fDropWhitespaceText; }
  void SetDropWhitespaceText(bool v) { fDropWhitespaceText = v; }
  TDomNode* ReferenceNode() const { return fRefNode; }
  void SetReferenceNode(TDomNode* v) {
    fRefNode = v;
    fKindOfDoc = nullptr;
    fNamespaceDoc = nullptr;
  }

  void ProcessSignal(TXmlSignal* Signal) override;
  virtual void AppendText(const String& Data, bool CharRefGenerated);
  virtual void Reset();
  String LookupNamespaceUri(const String& Prefix) const;

 private:
  void ProcessDoctype(TXmlDoctypeSignal* s);
  // The signals of the document's scope that build nodes at the reference node.
  void ProcessDocumentSignal(TXmlSignal* Signal);
  // doc: the reference node's document; nsDoc: the same when it is namespace-aware.
  void ProcessAttribute(TXmlAttributeSignal* s, TDomCustomDocument* doc, TDomDocumentNS* nsDoc);
  // The document as a namespace-aware one (nullptr when it is not), found once per
  // document rather than per signal.
  TDomDocumentNS* NamespaceDocument(TDomCustomDocument* Doc) {
    if (Doc != fKindOfDoc) {
      fKindOfDoc = Doc;
      fNamespaceDoc = dynamic_cast<TDomDocumentNS*>(Doc);
    }
    return fNamespaceDoc;
  }
  template <class T>
  T* Append(T* node);
  // Frees the reference node's last child when it is a text node of white space alone.
  void DropFinishedWhitespaceText();

  // Entity references being filled (KeepEntityRefs): the reference, the fragment
  // that collects its content and the reference node to return to.
  struct TOpenEntity {
    TDomEntityReference* ref;
    TDomDocumentFragment* content;
    TDomNode* outer;
  };
  std::vector<TOpenEntity> fOpenEntities;

  bool fBuildIDList = true;
  TDomDocTypeDeclTreatment fDocTypeDeclTreatment = dtCheckWellformedness;
  bool fErrorReportingEnabled = true;
  bool fKeepCDATASections = true;
  bool fKeepComments = true;
  bool fKeepEntityRefs = true;
  bool fDropWhitespaceText = false;
  TDomNode* fRefNode = nullptr;
  // The bindings in scope: for each prefix its namespace names, innermost last (an
  // element may declare thousands, so lookups go by prefix), and the prefixes in
  // order of declaration.
  std::unordered_map<String, std::vector<String>> fPrefixUris;
  std::vector<String> fPrefixOrder;
  TDomCustomDocument* fKindOfDoc = nullptr;
  TDomDocumentNS* fNamespaceDoc = nullptr;
};

// Groups of a content model nest at most this deep: deeper ones are refused, with this
// clue to the error of the declaration (a model is built and matched by one call per group).
constexpr int XML_MAX_CONTENT_MODEL_DEPTH = 1000;
extern const char16_t* const XML_CONTENT_MODEL_LIMIT_CLUE;

class TXmlDtdModelBuilder : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  TDtdModel* DtdModel() const { return fDtdModel; }
  virtual void SetDtdModel(TDtdModel* Value) { fDtdModel = Value; }
  TXmlActivityStatus ActivityStatus() const { return fActivityStatus; }
  void ProcessSignal(TXmlSignal* Signal) override;
  virtual void Reset();
  // Raise EParserException "Parser error." on text they cannot take apart, and
  // XML_CONTENT_MODEL_LIMIT_CLUE on groups nested beyond XML_MAX_CONTENT_MODEL_DEPTH.
  virtual void BuildMixedContentModel(TDtdElementDecl* ElementDecl, const String& Data);
  virtual void BuildElementContentModel(TDtdObject* Parent, const String& Data);

 private:
  void BuildGroup(TDtdObject* Parent, const String& Data);
  TDtdOrigin Origin(bool declaredInPE) const {
    return fActivityStatus == asExtDtdActive || declaredInPE ? DTD_EXTERNALLY_DECLARED : DTD_INTERNALLY_DECLARED;
  }
  TDtdModel* fDtdModel = nullptr;
  TXmlActivityStatus fActivityStatus = asInactive;
  TDomStandalone fDocStandalone = STANDALONE_UNSPECIFIED;
  bool fIgnoreDeclarations = false;
};

// Builds the DTD model of a document from its document type declaration (defined
// with the parsers).
void BuildDocumentDtdModel(TDomDocument* Doc, bool ResolveExtEntities, bool ErrorReportingEnabled);

// The stages behind the readers: the well-formedness test, the namespace signal
// generator, the DOM builder and the DTD model builder.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "nx/nrtl/uRtlDomDocuments.h"
#include "nx/nrtl/uRtlXmlSignals.h"

// Two stages use this type: TXmlWFTestHandler and TXmlDtdModelBuilder each keep a value of their
// own, which starts at asInactive.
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
  // In the usual TComponent scheme a component hears through this call that another one is being
  // removed. That matters here because fNextHandler is a plain pointer, which would be left
  // dangling if the next handler were freed first.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Without a next handler the signal is dropped and no error is raised, so a forwarding stage may
  // also be the last one. Only the pointer is handed on; ownership does not move here.
  void PassOn(TXmlSignal* Signal) {
    if (fNextHandler) fNextHandler->ProcessSignal(Signal);
  }
  TXmlCustomHandler* fNextHandler = nullptr;
};

// Signals arrive one at a time, so what has been seen so far must live in the fields between calls
// to ProcessSignal. One instance can therefore follow only one document at a time.
class TXmlWFTestHandler : public TXmlForwardingHandler {
 public:
  using TXmlForwardingHandler::TXmlForwardingHandler;
  TXmlActivityStatus ActivityStatus() const { return fActivityStatus; }
  void ProcessSignal(TXmlSignal* Signal) override;
  virtual void Reset();

 private:
  TXmlActivityStatus fActivityStatus = asInactive;
  bool fDoctypeFound = false;
  std::vector<String> fPrefixStack;
  TXmlRootProcessingStatus fRootProcessingStatus = rsBeforeRoot;
  std::vector<String> fTagStack;
};

// In XML a prefix may be bound by an attribute that comes after its use in the same tag, so names
// can be resolved only once the whole tag is known. The element name and the attribute signals
// have fields here so that they can be held until then.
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
  // The vector owns its signals: clearing it destroys them, so a plain pointer taken from it must
  // not be used afterwards.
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
  TDomNode* ReferenceNode() const { return fRefNode; }
  void SetReferenceNode(TDomNode* v) { fRefNode = v; }

  void ProcessSignal(TXmlSignal* Signal) override;
  virtual void AppendText(const String& Data, bool CharRefGenerated);
  // Clears only the bindings in scope. The options and fRefNode keep their values, so a builder
  // that is used again for another tree needs a new reference node. Both containers describe the
  // same bindings and must be emptied together, or a prefix left in one would have no counterpart
  // in the other.
  virtual void Reset() {
    fPrefixUris.clear();
    fPrefixOrder.clear();
  }
  String LookupNamespaceUri(const String& Prefix) const;

 private:
  void ProcessDoctype(TXmlDoctypeSignal* s);
  // Only declared here, so it can be instantiated only where its definition is visible.
  template <class T>
  T* Append(T* node);

  bool fBuildIDList = true;
  TDomDocTypeDeclTreatment fDocTypeDeclTreatment = dtCheckWellformedness;
  bool fErrorReportingEnabled = true;
  bool fKeepCDATASections = true;
  bool fKeepComments = true;
  bool fKeepEntityRefs = true;
  // Null until SetReferenceNode is called. It is a plain pointer, so the node must outlive its use
  // here.
  TDomNode* fRefNode = nullptr;
  // The bindings in scope: for each prefix its namespace names, innermost last (an
  // element may declare thousands, so lookups go by prefix), and the prefixes in
  // order of declaration.
  std::unordered_map<String, std::vector<String>> fPrefixUris;
  std::vector<String> fPrefixOrder;
};

class TXmlDtdModelBuilder : public TXmlCustomHandler {
 public:
  using TXmlCustomHandler::TXmlCustomHandler;
  TDtdModel* DtdModel() const { return fDtdModel; }
  virtual void SetDtdModel(TDtdModel* Value) { fDtdModel = Value; }
  TXmlActivityStatus ActivityStatus() const { return fActivityStatus; }
  void ProcessSignal(TXmlSignal* Signal) override;
  virtual void Reset();
  // Raise EParserException "Parser error." on text they cannot take apart.
  virtual void BuildMixedContentModel(TDtdElementDecl* ElementDecl, const String& Data);
  virtual void BuildElementContentModel(TDtdObject* Parent, const String& Data);

 private:
  // A declaration counts as external if it stands in the external subset or comes from a parameter
  // entity. With fActivityStatus at asIntDtdActive, declaredInPE true still gives
  // DTD_EXTERNALLY_DECLARED, and only false gives DTD_INTERNALLY_DECLARED.
  TDtdOrigin Origin(bool declaredInPE) const {
    return fActivityStatus == asExtDtdActive || declaredInPE ? DTD_EXTERNALLY_DECLARED : DTD_INTERNALLY_DECLARED;
  }
  // Null until SetDtdModel is called; the model must stay alive while the builder uses it.
  TDtdModel* fDtdModel = nullptr;
  TXmlActivityStatus fActivityStatus = asInactive;
  TDomStandalone fDocStandalone = STANDALONE_UNSPECIFIED;
  bool fIgnoreDeclarations = false;
};

// Builds the DTD model of a document from its document type declaration (defined
// with the parsers).
void BuildDocumentDtdModel(TDomDocument* Doc, bool ResolveExtEntities, bool ErrorReportingEnabled);

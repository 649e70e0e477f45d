// The DOM implementation: keeps the documents made for it, resolves external
// resources through a pluggable resolver, decides through its error handling
// whether parsing goes on, and forwards the tree notifications of its documents.
#pragma once

#include <istream>
#include <memory>
#include <vector>

#include "nx/nrtl/uRtlDomBase.h"
#include "nx/nrtl/uRtlDomErrors.h"
#include "nx/nrtl/uRtlDomNodes.h"

class TDomCustomDocument;

// Resolves a resource to a stream with its bytes (nullptr when not found); the
// caller owns the stream. PublicId and SystemId may be rewritten.
class TCustomResourceResolver : public TDomBaseComponent {
 public:
  using TDomBaseComponent::TDomBaseComponent;
  virtual std::unique_ptr<std::istream> ResolveResource(const String& aBaseURI, String& publicId,
                                                        String& systemId) = 0;
};

class TDomImplementation : public TDomBaseComponent {
 public:
  explicit TDomImplementation(TComponent* aOwner = nullptr);
  ~TDomImplementation() override;

  TDomNodeList* Documents() const { return fDocuments.get(); }
  TCustomResourceResolver* ResourceResolver() const { return fResourceResolver; }
  virtual void SetResourceResolver(TCustomResourceResolver* value);
  bool ErrorEventsDisabled() const { return fErrorReportLevel != 0; }

  // Frees every registered document, last first.
  virtual void Clear();
  virtual void DisableErrorEvents() { ++fErrorReportLevel; }
  virtual void EnableErrorEvents() { --fErrorReportLevel; }
  // Passes the error to OnError and returns whether to go on (ENot_Supported_Err for nullptr).
  virtual bool HandleError(TObject* sender, TDomError* error);
  // ENot_Found_Err "No resource resolver assigned to DOM implementation." without resolver.
  virtual std::unique_ptr<std::istream> ResolveResourceAsStream(const String& aBaseURI, String& publicId,
                                                                String& systemId);

  TDomAttrModifiedEvent OnAttrModified;
  TDomNotifyNodeEvent OnCharacterDataModified;
  TDomErrorEvent OnError;
  TDomNotifyNodeEvent OnNodeClearing;
  TDomNotifyNodeEvent OnNodeInserted;
  TDomNotifyNodeEvent OnNodeRemoving;

 protected:
  friend class TDomCustomDocument;
  virtual void FireAttrModified(TDomNode* modifiedNode, TDomAttrChange attrChange, TDomAttr* relatedAttr);
  virtual void FireCharacterDataModified(TDomNode* node);
  virtual void FireError(TObject* sender, TDomError* error, bool& go);
  virtual void FireNodeClearing(TDomNode* node);
  virtual void FireNodeInserted(TDomNode* node);
  virtual void FireNodeRemoving(TDomNode* node);
  void Notification(TComponent* aComponent, TOperation operation) override;
  void RegisterDocument(TDomCustomDocument* doc);
  void UnregisterDocument(TDomCustomDocument* doc);

 private:
  uint16_t fErrorReportLevel = 0;
  TCustomResourceResolver* fResourceResolver = nullptr;
  std::vector<TCustomOwnedNode*> fOwnedDocumentsList;
  std::unique_ptr<TDomNodeList> fDocuments;
};

// The DOM implementation: keeps the documents made for it, resolves external
// resources through a pluggable resolver, decides through its error handling
// whether parsing goes on, and forwards the tree notifications of its documents.
#pragma once

#include <istream>
#include <memory>
#include <vector>

#include "nx/nrtl/base/uRtlDomBase.h"
#include "nx/nrtl/base/uRtlDomErrors.h"
#include "nx/nrtl/dom/uRtlDomNodes.h"

class TDomCustomDocument;
class TDomXPathCustomResult;
class TDomXPathSyntaxNode;
class TXPathExpression;

// Asked for an XPath function the engine does not know: (namespace URI, local name,
// context node, context position, context size, arguments, out value).
using TDomRequestXPathFunctionResultEvent =
    std::function<void(const String& namespaceURI, const String& localName, TDomNode* contextNode,
                       int contextPosition, int contextSize, const std::vector<TDomXPathSyntaxNode*>& arguments,
                       TDomXPathCustomResult*& value)>;
// Asked for an XPath variable the expression does not bind: (expression, namespace
// URI, local name, out value).
using TDomRequestXPathVariableEvent = std::function<void(TXPathExpression* sender, const String& namespaceURI,
                                                         const String& localName, TDomXPathCustomResult*& value)>;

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
  // The resource as text: decoded by its byte-order mark and declared encoding,
  // without its text declaration, line ends normalised. Error is ET_NONE, or
  // ET_EXT_ENTITY_RESOURCE_NOT_FOUND, ET_INVALID_TEXT_DECL (a malformed declaration
  // or a full XML declaration) or ET_XML_VERSION_NOT_SUPPORTED, with an empty text.
  virtual void ResolveResourceAsWideString(const String& aBaseURI, String& publicId, String& systemId, String& s,
                                           TXmlErrorType& error);

  TDomAttrModifiedEvent OnAttrModified;
  TDomNotifyNodeEvent OnCharacterDataModified;
  TDomErrorEvent OnError;
  TDomNotifyNodeEvent OnNodeClearing;
  TDomNotifyNodeEvent OnNodeInserted;
  TDomNotifyNodeEvent OnNodeRemoving;
  TDomRequestXPathFunctionResultEvent OnRequestXPathFunctionResult;
  TDomRequestXPathVariableEvent OnRequestXPathVariable;

  // Used by XPath evaluation for functions and variables it does not know itself.
  virtual void FireRequestXPathFunctionResult(const String& namespaceURI, const String& localName,
                                              TDomNode* contextNode, int contextPosition, int contextSize,
                                              const std::vector<TDomXPathSyntaxNode*>& arguments,
                                              TDomXPathCustomResult*& value);
  virtual void FireRequestXPathVariable(TXPathExpression* sender, const String& namespaceURI,
                                        const String& localName, TDomXPathCustomResult*& value);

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
  TDomNodeListing fOwnedDocumentsList;
  std::unique_ptr<TDomNodeList> fDocuments;
};

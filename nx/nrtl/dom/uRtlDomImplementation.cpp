/*
 * Ties documents to the outside world: it keeps the list of documents made for an implementation,
 * frees them with it, and passes their errors, tree notifications, XPath requests and resource
 * lookups to whatever handlers are assigned. A document enters and leaves the list through
 * registration, and clearing empties the list from its end. The resource resolver is a borrowed
 * component, followed through free notifications so that its pointer is dropped when it goes. An
 * external resource travels from resolver to byte stream to input source, which decodes it to text
 * one code point at a time.
 */
#include "nx/nrtl/dom/uRtlDomImplementation.h"

#include <algorithm>
#include <iterator>

#include "nx/nrtl/dom/uRtlDomDocuments.h"
#include "nx/nrtl/base/uRtlXmlInputSource.h"
#include "nx/nrtl/base/uRtlXmlRules.h"

TDomImplementation::TDomImplementation(TComponent* aOwner)
    : TDomBaseComponent(aOwner), fDocuments(std::make_unique<TDomNodeList>(&fOwnedDocumentsList)) {}

TDomImplementation::~TDomImplementation() {
  Clear();
  SetResourceResolver(nullptr);
}

void TDomImplementation::RegisterDocument(TDomCustomDocument* doc) { fOwnedDocumentsList.push_back(doc); }

void TDomImplementation::UnregisterDocument(TDomCustomDocument* doc) {
  auto it = std::find(fOwnedDocumentsList.begin(), fOwnedDocumentsList.end(), doc);
  if (it != fOwnedDocumentsList.end()) fOwnedDocumentsList.erase(it);
}

// Each document leaves the list and loses its pointer to the implementation before it is freed, so
// its destructor meets neither a list that still names it nor an implementation to call back.
// Taking the last one each time leaves the others unmoved.
void TDomImplementation::Clear() {
  while (!fOwnedDocumentsList.empty()) {
    auto* doc = static_cast<TDomCustomDocument*>(fOwnedDocumentsList.back());
    fOwnedDocumentsList.pop_back();
    doc->fDOMImpl = nullptr;
    TObject::Free(doc);
  }
}

// The old resolver's notification is withdrawn before the new one is asked for, so just the
// current resolver reports its end here. Setting the same resolver again returns early and keeps
// the single registration.
void TDomImplementation::SetResourceResolver(TCustomResourceResolver* value) {
  if (value == fResourceResolver) return;
  if (fResourceResolver) fResourceResolver->RemoveFreeNotification(this);
  fResourceResolver = value;
  if (fResourceResolver) fResourceResolver->FreeNotification(this);
}

void TDomImplementation::Notification(TComponent* aComponent, TOperation operation) {
  TDomBaseComponent::Notification(aComponent, operation);
  // The resolver is on its way out, so the pointer is just cleared; going through
  // SetResourceResolver would call back into it.
  if (operation == TOperation::opRemove && aComponent == fResourceResolver) fResourceResolver = nullptr;
}

bool TDomImplementation::HandleError(TObject* sender, TDomError* error) {
  if (!error) throw ENot_Supported_Err(u"Not supported error.");
  bool go = true;
  FireError(sender, error, go);
  return go;
}

void TDomImplementation::FireError(TObject* sender, TDomError* error, bool& go) {
  // The default is set before the handler runs: a warning starts with go = true, a fatal error
  // with false. OnError takes go by reference and may overrule either; with error events disabled
  // the default stands.
  go = error->Severity() != DOM_SEVERITY_FATAL_ERROR;
  if (OnError && !ErrorEventsDisabled()) OnError(sender, error, go);
}

std::unique_ptr<std::istream> TDomImplementation::ResolveResourceAsStream(const String& aBaseURI, String& publicId,
                                                                          String& systemId) {
  if (!fResourceResolver) throw ENot_Found_Err(u"No resource resolver assigned to DOM implementation.");
  return fResourceResolver->ResolveResource(aBaseURI, publicId, systemId);
}

void TDomImplementation::FireAttrModified(TDomNode* modifiedNode, TDomAttrChange attrChange, TDomAttr* relatedAttr) {
  if (OnAttrModified) OnAttrModified(this, modifiedNode, attrChange, relatedAttr);
}
void TDomImplementation::FireCharacterDataModified(TDomNode* node) {
  if (OnCharacterDataModified) OnCharacterDataModified(this, node);
}
void TDomImplementation::FireNodeClearing(TDomNode* node) {
  if (OnNodeClearing) OnNodeClearing(this, node);
}
void TDomImplementation::FireNodeInserted(TDomNode* node) {
  if (OnNodeInserted) OnNodeInserted(this, node);
}
void TDomImplementation::FireNodeRemoving(TDomNode* node) {
  if (OnNodeRemoving) OnNodeRemoving(this, node);
}

void TDomImplementation::FireRequestXPathFunctionResult(const String& namespaceURI, const String& localName,
                                                        TDomNode* contextNode, int contextPosition, int contextSize,
                                                        const std::vector<TDomXPathSyntaxNode*>& arguments,
                                                        TDomXPathCustomResult*& value) {
  if (OnRequestXPathFunctionResult)
    OnRequestXPathFunctionResult(namespaceURI, localName, contextNode, contextPosition, contextSize, arguments, value);
}

void TDomImplementation::FireRequestXPathVariable(TXPathExpression* sender, const String& namespaceURI,
                                                  const String& localName, TDomXPathCustomResult*& value) {
  if (OnRequestXPathVariable) OnRequestXPathVariable(sender, namespaceURI, localName, value);
}

void TDomImplementation::ResolveResourceAsWideString(const String& aBaseURI, String& publicId, String& systemId,
                                                     String& s, TXmlErrorType& error) {
  // Emptied first, so that the early returns and a raised error leave no old text behind. The
  // decoded text is collected apart and moved in at the end.
  s.clear();
  std::unique_ptr<std::istream> stream = ResolveResourceAsStream(aBaseURI, publicId, systemId);
  if (!stream) {
    error = ET_EXT_ENTITY_RESOURCE_NOT_FOUND;
    return;
  }
  // The input source detects the encoding (byte-order mark, declared name) exactly as
  // for a document; its errors leave as they are raised.
  TXmlInputSource source(stream.get(), publicId, systemId, 4096, String(), false);
  // An external entity may begin with a text declaration, but not with the full XML declaration of
  // a document.
  if (source.HasMalformedDecl() || source.DeclType() == DT_XML_DECLARATION) {
    error = ET_INVALID_TEXT_DECL;
    return;
  }
  if (!IsXmlVersion1(source.XmlVersion())) {
    error = ET_XML_VERSION_NOT_SUPPORTED;
    return;
  }
  String text;
  for (;;) {
    // The source must be advanced before its first character can be read, so the end test sits
    // between the step and the use. An empty resource ends here at once with ET_NONE and an empty
    // text.
    source.Next();
    if (source.Eof()) break;
    AppendCodePoint(text, source.CurrentChar());
  }
  error = ET_NONE;
  s = std::move(text);
}

/*
 * Answers lookups from a DTD model that the agent creates empty and owns, and applies declarations
 * to the tree: an element gains its missing defaults, an entity reference gets new children.
 * Missing declarations yield a fallback result instead of an exception. Edits go through the
 * ordinary DOM calls, so read-only marks have to be lifted and restored around them.
 */
#include "nx/nrtl/uRtlDtdValidationAgent.h"

#include "nx/nrtl/uRtlDomDocuments.h"

TDtdValidationAgent::TDtdValidationAgent(TDomDocument* aOwnerDocument)
    : fOwnerDocument(aOwnerDocument), fDtdModel(std::make_unique<TDtdModel>()) {}

TDtdValidationAgent::~TDtdValidationAgent() = default;

void TDtdValidationAgent::NormalizeAttrValue(const String& literalValue, TXmlDataType, String& normalizedValue,
                                             TXmlErrorType& error) {
  TDomCustomDocument::NormalizeAttrValueWithoutDtd(literalValue, normalizedValue, error);
}

TXmlDataType TDtdValidationAgent::GetAttrDataType(const String& elementName, const String& attrName) const {
  TDtdAttributeDecl* d = fDtdModel->FindAttributeDecl(elementName, attrName);
  return d ? d->AttrType() : AS_STRING_DATATYPE;
}

bool TDtdValidationAgent::FindContentType(const String& elementName, TDtdContentType& contentType) const {
  TDtdElementDecl* d = fDtdModel->FindElementDecl(elementName);
  if (!d) return false;
  contentType = d->ContentType();
  return true;
}

bool TDtdValidationAgent::AddDefaultAttributes(TDomElement* element) {
  // Only a null element or a namespace node gives false; an element type without declared
  // attributes counts as success.
  if (!element || element->IsNamespaceNode()) return false;
  TDtdAttDeclCollection* c = fDtdModel->FindAttDeclCollection(element->NodeName());
  if (!c) return true;
  for (int i = 0; i < c->AttributeDecls()->Length(); ++i) {
    auto* d = static_cast<TDtdAttributeDecl*>(c->AttributeDecls()->Item(i));
    // The other constraint types supply no value to add.
    if (d->ConstraintType() != AVC_DEFAULT && d->ConstraintType() != AVC_FIXED) continue;
    // A value already present wins, which also makes a second call add nothing.
    if (element->HasAttribute(d->Name())) continue;
    TDomAttr* a = TDomAttr::Create(fOwnerDocument, d->Name(), false);
    a->SetNodeValue(d->DefaultValue());
    element->SetAttributeNode(a);
  }
  return true;
}

bool TDtdValidationAgent::ExpandEntityReference(TDomEntityReference* entRef) {
  return entRef && fDtdModel->FindEntityDecl(entRef->NodeName()) != nullptr;
}

void TDtdValidationAgent::FillEntityReference(TDomEntityReference* entRef, const std::vector<TDomNode*>& content) {
  if (!entRef) throw ENot_Supported_Err(u"Not supported error.");
  bool wasReadOnly = entRef->IsReadonly();
  // The mark is lifted first because the children are about to be replaced; both exits below put
  // the former state back.
  entRef->SetReadOnly(false);
  try {
    entRef->Clear();
    for (TDomNode* n : content) entRef->AppendChild(n);
    entRef->MarkDescendantsReadOnly();
  } catch (...) {
    entRef->SetReadOnly(wasReadOnly);
    throw;
  }
  entRef->SetReadOnly(wasReadOnly);
}

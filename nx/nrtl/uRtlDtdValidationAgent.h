// The DTD agent of a document without namespaces: owns the document's DTD model and
// its ID list, answers declared attribute types and content types, normalizes
// attribute values and supplies declared attribute defaults. Validating a whole
// document against the model is built on top of this class.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "nx/nrtl/uRtlDomErrors.h"
#include "nx/nrtl/uRtlDomTypes.h"
#include "nx/nrtl/uRtlDtdModel.h"

class TDomDocument;
class TDomElement;
class TDomEntityReference;

class TDtdValidationAgent : public TObject {
 public:
  explicit TDtdValidationAgent(TDomDocument* aOwnerDocument);
  ~TDtdValidationAgent() override;

  TDomDocument* OwnerDocument() const { return fOwnerDocument; }
  TDtdModel* DtdModel() const { return fDtdModel.get(); }
  // ID value -> element; ordered by UTF-16 code units. Filled by validation.
  std::map<String, TDomElement*>& IDs() { return fIDs; }

  // Attribute value normalization without entity declarations beyond the five
  // predefined ones (the document-level rule).
  virtual void NormalizeAttrValue(const String& literalValue, TXmlDataType dataType, String& normalizedValue,
                                  TXmlErrorType& error);
  // The declared type, AS_STRING_DATATYPE when undeclared.
  virtual TXmlDataType GetAttrDataType(const String& elementName, const String& attrName) const;
  // The declared content type of an element type; false when undeclared.
  virtual bool FindContentType(const String& elementName, TDtdContentType& contentType) const;
  // Adds the declared default and fixed values that the element lacks (as
  // unspecified attributes). Returns true when nothing failed.
  virtual bool AddDefaultAttributes(TDomElement* element);
  // Rebuilds the children of an entity reference from its declaration; the base
  // leaves the reference as it is and reports whether the entity is declared.
  virtual bool ExpandEntityReference(TDomEntityReference* entRef);
  // Replaces the children of a (read-only) entity reference by the given nodes of the
  // same document and marks them and their descendants read-only.
  static void FillEntityReference(TDomEntityReference* entRef, const std::vector<TDomNode*>& content);

 private:
  TDomDocument* fOwnerDocument;
  std::unique_ptr<TDtdModel> fDtdModel;
  std::map<String, TDomElement*> fIDs;
};

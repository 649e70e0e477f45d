// The DTD agent of a document without namespaces: owns the document's DTD model,
// builds it from the document type declaration, validates the document against it
// by the validity constraints of XML 1.0 and keeps the ID values met while doing so.
// It also answers the document's questions: declared attribute types, attribute
// values normalized with the DTD's entities and types, declared defaults, content
// types and entity replacement texts, and it rebuilds entity-reference children.
//
// Every checking operation hands back two flags: IsValid (cleared by a violation
// it found) and GoOn (cleared when the error handler asked to stop); an operation
// that sees GoOn cleared returns at once.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nx/nrtl/base/uRtlDomErrors.h"
#include "nx/nrtl/base/uRtlDomTypes.h"
#include "nx/nrtl/base/uRtlDtdModel.h"

class TDomAttr;
class TDomDocument;
class TDomDocumentFragment;
class TDomElement;
class TDomEntityReference;
class TDomImplementation;
class TDomNode;

// erReplace: validation rewrites the tree (entity references in element content are
// replaced by their content, attribute literals by their normalized values);
// erExpand: entity-reference nodes stay and their children are rebuilt from the DTD.
enum TDomEntityResolveOption : uint8_t { erReplace, erExpand };

class TDtdValidationAgent : public TObject {
 public:
  // ENot_Supported_Err "Not supported error." without a document.
  explicit TDtdValidationAgent(TDomDocument* aOwnerDocument);
  ~TDtdValidationAgent() override;

  TDomDocument* OwnerDocument() const { return fOwnerDocument; }
  TDtdModel* DtdModel() const { return fDtdModel.get(); }
  bool ErrorReportingEnabled() const { return fErrorReportingEnabled; }
  virtual void SetErrorReportingEnabled(bool v) { fErrorReportingEnabled = v; }
  // ID value -> element, ordered by UTF-16 code units. Filled by validation, emptied
  // again when a validation fails.
  std::map<String, TDomElement*>& IDs() { return fIDs; }
  // IDREF value -> the attribute holding it, in the order met.
  const std::vector<std::pair<String, TDomAttr*>>& IDREFs() const { return fIDREFs; }

  // -- building and validating
  // Clears the agent and fills the model from the owner's document type declaration
  // (PS_INEXISTANT without one). Problems show in the model's preparation status.
  virtual void BuildDtdModel(bool resolveExtEntities);
  // True when the document is valid.
  virtual bool ValidateDocument(TDomEntityResolveOption opt);
  // Clears the model and both identity lists.
  virtual void Clear();
  // Reports a validity problem; the result says whether to go on.
  virtual bool ReportError(TXmlErrorType kind, TDtdObject* relatedDtdObject, TDomNode* relatedNode);

  virtual void ValidateNode(TDomNode* node, TDomEntityResolveOption opt, bool& isValid, bool& goOn);
  virtual void ValidateElementContent(TDomElement* element, TDomEntityResolveOption opt, bool& isValid, bool& goOn);
  virtual void ValidateEntityRef(TDomEntityReference* entRef, bool& isValid, bool& goOn);
  virtual void ValidateAttr(TDomAttr* attr, TDomEntityResolveOption opt, bool& isValid, bool& goOn);
  virtual void CheckDeclaredAttributes(TDomElement* element, bool& isValid, bool& goOn);
  virtual void ValidateDtd(bool& isValid, bool& goOn);

  // -- questions of the document
  virtual TDtdAttributeDecl* FindAttributeDecl(const String& elementName, const String& attrName) const;
  virtual TDtdElementDecl* FindElementDecl(const String& name) const;
  virtual TDtdEntityDecl* FindEntityDecl(const String& name) const;
  virtual TDtdNotationDecl* FindNotationDecl(const String& name) const;
  // The declared type, AS_STRING_DATATYPE when undeclared.
  virtual TXmlDataType GetAttrDataType(const String& elementName, const String& attrName) const;
  // The declared content type, DTD_ANY_CONTENTTYPE when undeclared.
  virtual TDtdContentType GetContentType(const String& elementName) const;
  // The declared content type of an element type; false when undeclared.
  bool FindContentType(const String& elementName, TDtdContentType& contentType) const;
  bool IsUnparsedEntity(const String& name) const;
  // The replacement text of a general entity (resolved when external), whether the
  // entity is external and its key.
  virtual TXmlErrorType GetReplacementText(const String& entityName, String& text, bool& isExternal, Int64& key);
  // Reads an external entity through the DOM implementation's resolver.
  virtual void ResolveEntity(TDtdOrigin origin, const String& baseUri, const String& publicId,
                             const String& systemId, String& replacementText, TXmlErrorType& error);
  // Clears the reference's children and rebuilds them from the entity's replacement
  // text; the reference and its descendants end read-only.
  virtual TXmlErrorType ExpandEntityReference(TDomEntityReference* entRef);
  // Adds the declared default and fixed values that the element lacks (as
  // unspecified attributes). Returns true when every default could be normalized.
  virtual bool AddDefaultAttributes(TDomElement* element);
  void AddDefaultAttr(TDomElement* element, const String& name, const String& value);

  // -- attribute values
  // The literal normalized with the DTD's entities and the declared type.
  virtual void NormalizeAttrValue(const String& literalValue, TXmlDataType dataType, String& normalizedValue,
                                  TXmlErrorType& error);
  virtual void NormalizeDefaultValue(TDtdAttributeDecl* attrDecl, String& normalizedValue, TXmlErrorType& error);
  // Attribute-value normalization of XML 1.0 with the DTD's general entities; with
  // a positive key, entities declared after it count as not declared yet.
  void ExpandAttrValue(const String& literal, Int64 refKey, String& value, TXmlErrorType& error);
  // ExpandAttrValue, then for every type but CDATA the spaces collapsed.
  void NormalizeValue(const String& literal, TXmlDataType dataType, Int64 refKey, String& value,
                      TXmlErrorType& error);

  bool StandaloneRulesApply() const;
  TDomImplementation* GetDomImplementation() const;
  // The text parsed as content into a new fragment of the owner document (the
  // caller owns it); the parser's exception passes on.
  TDomDocumentFragment* ParseToFragment(const String& text);

  // Replaces the children of a (read-only) entity reference by the given nodes of the
  // same document and marks them and their descendants read-only.
  static void FillEntityReference(TDomEntityReference* entRef, const std::vector<TDomNode*>& content);

 protected:
  // An agent over a model of the caller's making.
  TDtdValidationAgent(TDomDocument* aOwnerDocument, std::unique_ptr<TDtdModel> aModel);

 private:
  void ValidateOne(TDomNode* node, TDomEntityResolveOption opt, bool& isValid, bool& goOn,
                   std::vector<TDomNode*>& pending);
  void ProcessEntityRefChildren(TDomElement* element, TDomEntityResolveOption opt, bool& isValid, bool& goOn);
  void ReplaceEntityRefChildren(TDomElement* element, bool& isValid, bool& goOn);
  // Appends the expansion of Literal to Out; false when it stopped early.
  bool ExpandAttrText(const String& literal, Int64 refKey, String& out, TXmlErrorType& error);
  // Recursion and size checks of entity expansion; remembered while a validation runs.
  bool NoRecursion(TDtdEntityDecl* decl);
  bool ExpansionBounded(TDtdEntityDecl* decl);
  TXmlErrorType ResolveDecl(TDtdEntityDecl* decl);
  void ForgetEntityChecks();

  TDomDocument* fOwnerDocument;
  std::unique_ptr<TDtdModel> fDtdModel;
  std::map<String, TDomElement*> fIDs;
  std::vector<std::pair<String, TDomAttr*>> fIDREFs;
  bool fErrorReportingEnabled = true;
  bool fValidating = false;
  size_t fReplacedChars = 0;
  std::unordered_map<const TDtdEntityDecl*, bool> fRecursionFree;
  std::unordered_map<const TDtdEntityDecl*, bool> fBounded;
};

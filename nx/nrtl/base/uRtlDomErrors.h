// Error kinds of the XML engine with their severities, the location interface and
// the error report handed to the application's error handler. An error kind has no
// message text: its identifier is its text and its ordinal its numeric code.
#pragma once

#include <functional>

#include "nx/nrtl/base/uRtlDomBase.h"
#include "platform/runtime/Types.h"

class TDomNode;
class TDtdObject;

enum class TDomSeverity : uint8_t { DOM_SEVERITY_WARNING, DOM_SEVERITY_ERROR, DOM_SEVERITY_FATAL_ERROR };
using enum TDomSeverity;

// 158 kinds; the ordinals and the identifiers both leave the engine and never change.
enum TXmlErrorType : uint8_t {
  ET_NONE,
  ET_DOCTYPE_NOT_FOUND,
  ET_DOUBLE_ATTLISTDECL,
  ET_DOUBLE_ATTDEF,
  ET_DOUBLE_ENTITY_DECL,
  ET_DOUBLE_PARAMETER_ENTITY_DECL,
  ET_FRAGMENT_IDENTIFIER_IN_SYSTEM_IDENTIFIER,
  ET_SYSTEM_IDENTIFIER_IS_NOT_URI_REFERENCE,
  ET_UNPARSED_ENTITY_REFERENCED_IN_ENTITY_DECLARATION,
  ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_DECLARED,
  ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED,
  ET_XML_SPACE_ATTRIBUTE_NOT_ENUMERATED_TYPE,
  ET_ATTRIBUTE_DEFAULT_TYPE_MISMATCH,
  ET_ATTRIBUTE_TYPE_MISMATCH,
  ET_DUPLICATE_ELEMENT_TYPE_DECL,
  ET_DUPLICATE_ENUMERATION_TOKEN,
  ET_DUPLICATE_ID_ON_ELEMENT_TYPE,
  ET_DUPLICATE_ID_VALUE,
  ET_DUPLICATE_NAME_IN_MIXED_CONTENT,
  ET_DUPLICATE_NOTATION_DECL,
  ET_DUPLICATE_NOTATION_ON_ELEMENT_TYPE,
  ET_DUPLICATE_NOTATION_TOKEN,
  ET_DUPLICATE_TOKENS,
  ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CDATA_SECTION_WHERE_ELEMENT_ONLY,
  ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CHILD_ELEMENT_TYPE,
  ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_ELEMENT_WHERE_PCDATA_ONLY,
  ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_PCDATA_WHERE_ELEMENT_ONLY,
  ET_ELEMENT_DECLARED_EMPTY_HAS_CONTENT,
  ET_ENTITY_REFERENCED_BEFORE_DECLARED_VC,
  ET_FIXED_ATTRIBUTE_MISMATCH,
  ET_ID_NEITHER_IMPLIED_NOR_REQUIRED,
  ET_NONDETERMINISTIC_ELEMENT_CONTENT_MODEL,
  ET_NOTATION_ON_EMPTY_ELEMENT,
  ET_PE_NOT_PROPERLY_NESTED_WITH_CONDITIONAL_SECTION,
  ET_PE_NOT_PROPERLY_NESTED_WITH_DECL,
  ET_PE_NOT_PROPERLY_NESTED_WITH_PARENTHESIZED_GROUP,
  ET_PREDEFINED_ENTITY_INCORRECTLY_REDECLARED,
  ET_REQUIRED_ATTRIBUTE_NOT_SPECIFIED,
  ET_TARGET_ID_VALUE_NOT_FOUND,
  ET_UNDEFINED_ATTRIBUTE,
  ET_UNDEFINED_ELEMENT_TYPE,
  ET_UNDEFINED_ENTITY_VC,
  ET_UNDEFINED_NOTATION,
  ET_UNDEFINED_PARAMETER_ENTITY,
  ET_UNDEFINED_TARGET_UNPARSED_ENTITY,
  ET_UNNORMALIZED_EXT_ATTR_IN_STANDALONE_DOC,
  ET_UNRESOLVABLE_EXTERNAL_SUBSET,
  ET_UNSPECIFIED_EXT_ATTR_IN_STANDALONE_DOC,
  ET_WHITESPACE_IN_EXT_ELEMENT_CONTENT_IN_STANDALONE_DOC,
  ET_WRONG_ROOT_ELEMENT_TYPE,
  ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY,
  ET_BYTE_ORDER_MARK_ENCODING_MISMATCH,
  ET_CDATA_START_EXPECTED,
  ET_COMMENT_START_EXPECTED,
  ET_DOCTYPE_START_EXPECTED,
  ET_DOUBLE_ATTRIBUTE_NAME,
  ET_DOUBLE_EQUALITY_SIGN,
  ET_DOUBLE_HYPHEN_IN_COMMENT,
  ET_DOUBLE_ROOT_ELEMENT,
  ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC,
  ET_EXT_DECL_ENTITY_REFERENCED_IN_STANDALONE_DOC,
  ET_HYPHEN_AT_COMMENT_END,
  ET_INVALID_ATTRIBUTE_NAME,
  ET_INVALID_ATTRIBUTE_VALUE,
  ET_INVALID_CDATA_SECTION,
  ET_INVALID_CHARACTER,
  ET_INVALID_CHAR_REF,
  ET_INVALID_COMMENT,
  ET_INVALID_ELEMENT_NAME,
  ET_INVALID_ENCODING_NAME,
  ET_INVALID_ENTITY_NAME,
  ET_INVALID_PARAMETER_ENTITY_NAME,
  ET_INVALID_PROCESSING_INSTRUCTION,
  ET_INVALID_PUBID_LITERAL,
  ET_INVALID_SYSTEM_LITERAL,
  ET_INVALID_TEXT_DECL,
  ET_INVALID_VERSION_NUMBER,
  ET_INVALID_XML_DECL,
  ET_LEFT_SQUARE_BRACKET_EXPECTED,
  ET_LT_IN_ATTRIBUTE_VALUE,
  ET_MISSING_ELEMENT_NAME,
  ET_MISSING_END_TAG,
  ET_MISSING_ENTITY_NAME,
  ET_MISSING_EQUALITY_SIGN,
  ET_MISSING_QUOTATION_MARK,
  ET_MISSING_START_TAG,
  ET_MISSING_WHITE_SPACE,
  ET_NOT_IN_ROOT_ELEMENT,
  ET_NO_PROPER_MARKUP_REFERENCED,
  ET_PE_BETWEEN_DECLARATIONS,
  ET_PUBLIC_KEYWORD_EXPECTED,
  ET_QUOTATION_MARK_EXPECTED,
  ET_RECURSIVE_REFERENCE,
  ET_REFERS_TO_UNPARSED_ENTITY,
  ET_RIGHT_SQUARE_BRACKET_EXPECTED,
  ET_ROOT_ELEMENT_NOT_FOUND,
  ET_SYSTEM_KEYWORD_EXPECTED,
  ET_UNCLOSED_CDATA_SECTION,
  ET_UNCLOSED_CHAR_REF,
  ET_UNCLOSED_COMMENT,
  ET_UNCLOSED_DOCTYPE,
  ET_UNCLOSED_ELEMENT,
  ET_UNCLOSED_ENTITY_REF,
  ET_UNCLOSED_PROCESSING_INSTRUCTION,
  ET_UNDEFINED_ENTITY_WFC,
  ET_WRONG_ORDER,
  ET_ATTLIST_DECL_START_EXPECTED,
  ET_CONDITIONAL_SECTION_NOT_ALLOWED,
  ET_DOUBLE_DOCTYPE,
  ET_ELEMENT_DECL_START_EXPECTED,
  ET_ENTITY_DECL_START_EXPECTED,
  ET_INVALID_ATTLIST_DECL_NAME,
  ET_INVALID_ATTRIBUTE_DECL,
  ET_INVALID_ATTRIBUTE_NAME_IN_ATTRIBUTE_DECL,
  ET_INVALID_CONDITIONAL_SECTION,
  ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL,
  ET_INVALID_ELEMENT_DECL,
  ET_INVALID_ELEMENT_NAME_IN_ATTRIBUTE_DECL,
  ET_INVALID_ELEMENT_NAME_IN_ELEMENT_DECL,
  ET_INVALID_ENTITY_DECL,
  ET_INVALID_ENTITY_NAME_IN_ENTITY_DECL,
  ET_INVALID_ENTITY_NAME_IN_PARAMETER_ENTITY_DECL,
  ET_INVALID_ENTITY_VALUE_IN_ENTITY_DECL,
  ET_INVALID_ENTITY_VALUE_IN_PARAMETER_ENTITY_DECL,
  ET_INVALID_ENUMERATION_TOKEN_IN_ATTRIBUTE_DECL,
  ET_INVALID_MARKUP_DECL,
  ET_INVALID_NOTATION_DECL,
  ET_INVALID_NOTATION_NAME_IN_ENTITY_DECL,
  ET_INVALID_NOTATION_NAME_IN_NOTATION_DECL,
  ET_INVALID_NOTATION_TOKEN_IN_ATTRIBUTE_DECL,
  ET_INVALID_PARAMETER_ENTITY_DECL,
  ET_INVALID_ROOT_ELEMENT_NAME_IN_DOCTYPE_DECL,
  ET_KEYWORD_ANY_NOT_ALLOWED,
  ET_KEYWORD_EMPTY_NOT_ALLOWED,
  ET_KEYWORD_PCDATA_NOT_ALLOWED,
  ET_MALFORMED_CONTENT_MODEL_IN_ELEMENT_DECL,
  ET_MISSING_ENTITY_VALUE_IN_ENTITY_DECL,
  ET_MISSING_ENTITY_VALUE_IN_PARAMETER_ENTITY_DECL,
  ET_NOTATION_DECL_START_EXPECTED,
  ET_PARAMETER_ENTITY_REF_NOT_ALLOWED,
  ET_UNCLOSED_ATTLIST_DECL,
  ET_UNCLOSED_CONDITIONAL_SECTION,
  ET_UNCLOSED_ELEMENT_DECL,
  ET_UNCLOSED_ENTITY_DECL,
  ET_UNCLOSED_NOTATION_DECL,
  ET_UNCLOSED_PARAMETER_ENTITY_REF,
  ET_UNKNOWN_DECL_TYPE,
  ET_WHITESPACE_EXPECTED,
  ET_INVALID_NAMESPACE_URI,
  ET_INVALID_PREFIX,
  ET_INVALID_QUALIFIED_NAME,
  ET_NAMESPACE_URI_NOT_FOUND,
  ET_WRONG_PREFIX_MAPPING_NESTING,
  ET_ENCODING_NOT_SUPPORTED,
  ET_EXT_ENTITY_RESOURCE_NOT_FOUND,
  ET_EXT_PARAMETER_ENTITY_RESOURCE_NOT_FOUND,
  ET_INVALID_CHARACTER_IN_EXT_ENTITY,
  ET_XML_VERSION_NOT_SUPPORTED
};
constexpr int XML_ERROR_TYPE_COUNT = 158;

// The identifier of a kind ("ET_UNCLOSED_ELEMENT"); empty for a value out of range.
String XmlErrorTypeName(TXmlErrorType kind);
// The classification sets. 94 and 115 belong to none of them (their severity is warning).
bool IsXmlWarningKind(TXmlErrorType kind);  // 0 to 11: also the engine's test for success
bool IsXmlErrorKind(TXmlErrorType kind);    // 12 to 49
bool IsXmlFatalKind(TXmlErrorType kind);    // 50 to 157 without 94 and 115
TDomSeverity XmlErrorSeverity(TXmlErrorType kind);

// The location of a piece of input. A locator that knows no position reports -1 for
// all ten numbers, an empty Uri and no related object or node.
class IDomLocator : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{6B1F0C52-3E0A-4C8D-9B27-51D4A0E3C711}");
  virtual Int64 EndByteNumber() const = 0;
  virtual Int64 EndCharNumber() const = 0;
  virtual Int64 EndColumnNumber() const = 0;
  virtual Int64 EndLineNumber() const = 0;
  virtual Int64 EndTabsInLine() const = 0;
  virtual TDtdObject* RelatedDtdObject() const = 0;
  virtual TDomNode* RelatedNode() const = 0;
  virtual Int64 StartByteNumber() const = 0;
  virtual Int64 StartCharNumber() const = 0;
  virtual Int64 StartColumnNumber() const = 0;
  virtual Int64 StartLineNumber() const = 0;
  virtual Int64 StartTabsInLine() const = 0;
  virtual String Uri() const = 0;
};

// The stored values of a locator, shared by error reports and parser signals: every
// number -1, the URI empty and no object or node related until they are set.
class TDomLocatorValues : public TInterfaced<TUtilsNoRefCount, IDomLocator> {
 public:
  Int64 EndByteNumber() const override { return fEndByteNumber; }
  Int64 EndCharNumber() const override { return fEndCharNumber; }
  Int64 EndColumnNumber() const override { return fEndColumnNumber; }
  Int64 EndLineNumber() const override { return fEndLineNumber; }
  Int64 EndTabsInLine() const override { return fEndTabsInLine; }
  TDtdObject* RelatedDtdObject() const override { return fRelatedDtdObject; }
  TDomNode* RelatedNode() const override { return fRelatedNode; }
  Int64 StartByteNumber() const override { return fStartByteNumber; }
  Int64 StartCharNumber() const override { return fStartCharNumber; }
  Int64 StartColumnNumber() const override { return fStartColumnNumber; }
  Int64 StartLineNumber() const override { return fStartLineNumber; }
  Int64 StartTabsInLine() const override { return fStartTabsInLine; }
  String Uri() const override { return fUri; }
 protected:
  void SetLocation(Int64 aStartByteNumber, Int64 aStartCharNumber, Int64 aStartColumnNumber, Int64 aStartLineNumber,
                   Int64 aStartTabsInLine, Int64 aEndByteNumber, Int64 aEndCharNumber, Int64 aEndColumnNumber,
                   Int64 aEndLineNumber, Int64 aEndTabsInLine, const String& aUri, TDtdObject* aRelatedDtdObject,
                   TDomNode* aRelatedNode);

 private:
  Int64 fEndByteNumber = -1, fEndCharNumber = -1, fEndColumnNumber = -1, fEndLineNumber = -1, fEndTabsInLine = -1;
  TDtdObject* fRelatedDtdObject = nullptr;
  TDomNode* fRelatedNode = nullptr;
  Int64 fStartByteNumber = -1, fStartCharNumber = -1, fStartColumnNumber = -1, fStartLineNumber = -1,
        fStartTabsInLine = -1;
  String fUri;
};

// One error report; immutable after construction. It never owns the node or DTD
// object it refers to.
class TDomError : public TDomLocatorValues {
 public:
  TDomError(TXmlErrorType aRelatedException, Int64 aStartByteNumber, Int64 aStartCharNumber,
            Int64 aStartColumnNumber, Int64 aStartLineNumber, Int64 aStartTabsInLine, Int64 aEndByteNumber,
            Int64 aEndCharNumber, Int64 aEndColumnNumber, Int64 aEndLineNumber, Int64 aEndTabsInLine,
            const String& aUri, TDtdObject* aRelatedDtdObject, TDomNode* aRelatedNode, const String& aCode,
            const String& aClue);
  // With no locator every number is -1, the URI empty and no object or node related.
  static TDomError* CreateFromLocator(TXmlErrorType aRelatedException, IDomLocator* aLocation, const String& aCode,
                                      const String& aClue);

  const String& Clue() const { return fClue; }
  const String& Code() const { return fCode; }
  TXmlErrorType RelatedException() const { return fRelatedException; }
  virtual TDomSeverity Severity() const;
  // A new error with the same values; the caller owns it.
  virtual TDomError* CloneError() const;

 private:
  String fClue;
  String fCode;
  TXmlErrorType fRelatedException;
};

// The application's error callback: Sender reports, Go says whether to continue.
using TDomErrorEvent = std::function<void(TObject* sender, TDomError* error, bool& go)>;

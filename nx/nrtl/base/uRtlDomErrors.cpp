/*
 * Classifies XML errors and carries them as objects that hold a kind, a location, a code and a
 * clue. The kind is the key to everything: it indexes the name table, and its place in the
 * enumeration decides whether it is a warning, an error or fatal. A TDomError is made directly,
 * from a locator or by cloning, and all three ways run through the one constructor, which stores
 * the location with SetLocation. The severity is not stored but worked out from the kind whenever
 * it is asked for.
 */
#include "nx/nrtl/base/uRtlDomErrors.h"

namespace {
// The enumerator's value is the index, so the names must stand in exactly the order of
// TXmlErrorType: position 0 is ET_NONE, position 2 ET_DOUBLE_ATTLISTDECL. The fixed size makes a
// surplus name a compile error, but a missing one only leaves a null pointer at the end, and a
// swapped pair goes unnoticed. A new kind therefore needs its name inserted here at the matching
// place.
const char16_t* const kErrorTypeNames[XML_ERROR_TYPE_COUNT] = {
      u"ET_NONE",
      u"ET_DOCTYPE_NOT_FOUND",
      u"ET_DOUBLE_ATTLISTDECL",
      u"ET_DOUBLE_ATTDEF",
      u"ET_DOUBLE_ENTITY_DECL",
      u"ET_DOUBLE_PARAMETER_ENTITY_DECL",
      u"ET_FRAGMENT_IDENTIFIER_IN_SYSTEM_IDENTIFIER",
      u"ET_SYSTEM_IDENTIFIER_IS_NOT_URI_REFERENCE",
      u"ET_UNPARSED_ENTITY_REFERENCED_IN_ENTITY_DECLARATION",
      u"ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_DECLARED",
      u"ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED",
      u"ET_XML_SPACE_ATTRIBUTE_NOT_ENUMERATED_TYPE",
      u"ET_ATTRIBUTE_DEFAULT_TYPE_MISMATCH",
      u"ET_ATTRIBUTE_TYPE_MISMATCH",
      u"ET_DUPLICATE_ELEMENT_TYPE_DECL",
      u"ET_DUPLICATE_ENUMERATION_TOKEN",
      u"ET_DUPLICATE_ID_ON_ELEMENT_TYPE",
      u"ET_DUPLICATE_ID_VALUE",
      u"ET_DUPLICATE_NAME_IN_MIXED_CONTENT",
      u"ET_DUPLICATE_NOTATION_DECL",
      u"ET_DUPLICATE_NOTATION_ON_ELEMENT_TYPE",
      u"ET_DUPLICATE_NOTATION_TOKEN",
      u"ET_DUPLICATE_TOKENS",
      u"ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CDATA_SECTION_WHERE_ELEMENT_ONLY",
      u"ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CHILD_ELEMENT_TYPE",
      u"ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_ELEMENT_WHERE_PCDATA_ONLY",
      u"ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_PCDATA_WHERE_ELEMENT_ONLY",
      u"ET_ELEMENT_DECLARED_EMPTY_HAS_CONTENT",
      u"ET_ENTITY_REFERENCED_BEFORE_DECLARED_VC",
      u"ET_FIXED_ATTRIBUTE_MISMATCH",
      u"ET_ID_NEITHER_IMPLIED_NOR_REQUIRED",
      u"ET_NONDETERMINISTIC_ELEMENT_CONTENT_MODEL",
      u"ET_NOTATION_ON_EMPTY_ELEMENT",
      u"ET_PE_NOT_PROPERLY_NESTED_WITH_CONDITIONAL_SECTION",
      u"ET_PE_NOT_PROPERLY_NESTED_WITH_DECL",
      u"ET_PE_NOT_PROPERLY_NESTED_WITH_PARENTHESIZED_GROUP",
      u"ET_PREDEFINED_ENTITY_INCORRECTLY_REDECLARED",
      u"ET_REQUIRED_ATTRIBUTE_NOT_SPECIFIED",
      u"ET_TARGET_ID_VALUE_NOT_FOUND",
      u"ET_UNDEFINED_ATTRIBUTE",
      u"ET_UNDEFINED_ELEMENT_TYPE",
      u"ET_UNDEFINED_ENTITY_VC",
      u"ET_UNDEFINED_NOTATION",
      u"ET_UNDEFINED_PARAMETER_ENTITY",
      u"ET_UNDEFINED_TARGET_UNPARSED_ENTITY",
      u"ET_UNNORMALIZED_EXT_ATTR_IN_STANDALONE_DOC",
      u"ET_UNRESOLVABLE_EXTERNAL_SUBSET",
      u"ET_UNSPECIFIED_EXT_ATTR_IN_STANDALONE_DOC",
      u"ET_WHITESPACE_IN_EXT_ELEMENT_CONTENT_IN_STANDALONE_DOC",
      u"ET_WRONG_ROOT_ELEMENT_TYPE",
      u"ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY",
      u"ET_BYTE_ORDER_MARK_ENCODING_MISMATCH",
      u"ET_CDATA_START_EXPECTED",
      u"ET_COMMENT_START_EXPECTED",
      u"ET_DOCTYPE_START_EXPECTED",
      u"ET_DOUBLE_ATTRIBUTE_NAME",
      u"ET_DOUBLE_EQUALITY_SIGN",
      u"ET_DOUBLE_HYPHEN_IN_COMMENT",
      u"ET_DOUBLE_ROOT_ELEMENT",
      u"ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC",
      u"ET_EXT_DECL_ENTITY_REFERENCED_IN_STANDALONE_DOC",
      u"ET_HYPHEN_AT_COMMENT_END",
      u"ET_INVALID_ATTRIBUTE_NAME",
      u"ET_INVALID_ATTRIBUTE_VALUE",
      u"ET_INVALID_CDATA_SECTION",
      u"ET_INVALID_CHARACTER",
      u"ET_INVALID_CHAR_REF",
      u"ET_INVALID_COMMENT",
      u"ET_INVALID_ELEMENT_NAME",
      u"ET_INVALID_ENCODING_NAME",
      u"ET_INVALID_ENTITY_NAME",
      u"ET_INVALID_PARAMETER_ENTITY_NAME",
      u"ET_INVALID_PROCESSING_INSTRUCTION",
      u"ET_INVALID_PUBID_LITERAL",
      u"ET_INVALID_SYSTEM_LITERAL",
      u"ET_INVALID_TEXT_DECL",
      u"ET_INVALID_VERSION_NUMBER",
      u"ET_INVALID_XML_DECL",
      u"ET_LEFT_SQUARE_BRACKET_EXPECTED",
      u"ET_LT_IN_ATTRIBUTE_VALUE",
      u"ET_MISSING_ELEMENT_NAME",
      u"ET_MISSING_END_TAG",
      u"ET_MISSING_ENTITY_NAME",
      u"ET_MISSING_EQUALITY_SIGN",
      u"ET_MISSING_QUOTATION_MARK",
      u"ET_MISSING_START_TAG",
      u"ET_MISSING_WHITE_SPACE",
      u"ET_NOT_IN_ROOT_ELEMENT",
      u"ET_NO_PROPER_MARKUP_REFERENCED",
      u"ET_PE_BETWEEN_DECLARATIONS",
      u"ET_PUBLIC_KEYWORD_EXPECTED",
      u"ET_QUOTATION_MARK_EXPECTED",
      u"ET_RECURSIVE_REFERENCE",
      u"ET_REFERS_TO_UNPARSED_ENTITY",
      u"ET_RIGHT_SQUARE_BRACKET_EXPECTED",
      u"ET_ROOT_ELEMENT_NOT_FOUND",
      u"ET_SYSTEM_KEYWORD_EXPECTED",
      u"ET_UNCLOSED_CDATA_SECTION",
      u"ET_UNCLOSED_CHAR_REF",
      u"ET_UNCLOSED_COMMENT",
      u"ET_UNCLOSED_DOCTYPE",
      u"ET_UNCLOSED_ELEMENT",
      u"ET_UNCLOSED_ENTITY_REF",
      u"ET_UNCLOSED_PROCESSING_INSTRUCTION",
      u"ET_UNDEFINED_ENTITY_WFC",
      u"ET_WRONG_ORDER",
      u"ET_ATTLIST_DECL_START_EXPECTED",
      u"ET_CONDITIONAL_SECTION_NOT_ALLOWED",
      u"ET_DOUBLE_DOCTYPE",
      u"ET_ELEMENT_DECL_START_EXPECTED",
      u"ET_ENTITY_DECL_START_EXPECTED",
      u"ET_INVALID_ATTLIST_DECL_NAME",
      u"ET_INVALID_ATTRIBUTE_DECL",
      u"ET_INVALID_ATTRIBUTE_NAME_IN_ATTRIBUTE_DECL",
      u"ET_INVALID_CONDITIONAL_SECTION",
      u"ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL",
      u"ET_INVALID_ELEMENT_DECL",
      u"ET_INVALID_ELEMENT_NAME_IN_ATTRIBUTE_DECL",
      u"ET_INVALID_ELEMENT_NAME_IN_ELEMENT_DECL",
      u"ET_INVALID_ENTITY_DECL",
      u"ET_INVALID_ENTITY_NAME_IN_ENTITY_DECL",
      u"ET_INVALID_ENTITY_NAME_IN_PARAMETER_ENTITY_DECL",
      u"ET_INVALID_ENTITY_VALUE_IN_ENTITY_DECL",
      u"ET_INVALID_ENTITY_VALUE_IN_PARAMETER_ENTITY_DECL",
      u"ET_INVALID_ENUMERATION_TOKEN_IN_ATTRIBUTE_DECL",
      u"ET_INVALID_MARKUP_DECL",
      u"ET_INVALID_NOTATION_DECL",
      u"ET_INVALID_NOTATION_NAME_IN_ENTITY_DECL",
      u"ET_INVALID_NOTATION_NAME_IN_NOTATION_DECL",
      u"ET_INVALID_NOTATION_TOKEN_IN_ATTRIBUTE_DECL",
      u"ET_INVALID_PARAMETER_ENTITY_DECL",
      u"ET_INVALID_ROOT_ELEMENT_NAME_IN_DOCTYPE_DECL",
      u"ET_KEYWORD_ANY_NOT_ALLOWED",
      u"ET_KEYWORD_EMPTY_NOT_ALLOWED",
      u"ET_KEYWORD_PCDATA_NOT_ALLOWED",
      u"ET_MALFORMED_CONTENT_MODEL_IN_ELEMENT_DECL",
      u"ET_MISSING_ENTITY_VALUE_IN_ENTITY_DECL",
      u"ET_MISSING_ENTITY_VALUE_IN_PARAMETER_ENTITY_DECL",
      u"ET_NOTATION_DECL_START_EXPECTED",
      u"ET_PARAMETER_ENTITY_REF_NOT_ALLOWED",
      u"ET_UNCLOSED_ATTLIST_DECL",
      u"ET_UNCLOSED_CONDITIONAL_SECTION",
      u"ET_UNCLOSED_ELEMENT_DECL",
      u"ET_UNCLOSED_ENTITY_DECL",
      u"ET_UNCLOSED_NOTATION_DECL",
      u"ET_UNCLOSED_PARAMETER_ENTITY_REF",
      u"ET_UNKNOWN_DECL_TYPE",
      u"ET_WHITESPACE_EXPECTED",
      u"ET_INVALID_NAMESPACE_URI",
      u"ET_INVALID_PREFIX",
      u"ET_INVALID_QUALIFIED_NAME",
      u"ET_NAMESPACE_URI_NOT_FOUND",
      u"ET_WRONG_PREFIX_MAPPING_NESTING",
      u"ET_ENCODING_NOT_SUPPORTED",
      u"ET_EXT_ENTITY_RESOURCE_NOT_FOUND",
      u"ET_EXT_PARAMETER_ENTITY_RESOURCE_NOT_FOUND",
      u"ET_INVALID_CHARACTER_IN_EXT_ENTITY",
      u"ET_XML_VERSION_NOT_SUPPORTED"};
}  // namespace

// A value at or beyond XML_ERROR_TYPE_COUNT gives an empty string instead of a read past the end
// of the table.
String XmlErrorTypeName(TXmlErrorType kind) {
  return static_cast<int>(kind) < XML_ERROR_TYPE_COUNT ? String(kErrorTypeNames[kind]) : String();
}

// The severity groups are ranges of the enumeration, so moving a kind there, or inserting one at a
// range's edge, can change its severity. This range starts at the very beginning and so takes in
// ET_NONE as well.
bool IsXmlWarningKind(TXmlErrorType kind) { return kind <= ET_XML_SPACE_ATTRIBUTE_NOT_ENUMERATED_TYPE; }

// Covers the block that directly follows the warnings. Both ends are included, so a kind added
// before the first or after the last name here falls into a neighbouring group unless the bounds
// are moved.
bool IsXmlErrorKind(TXmlErrorType kind) {
  return kind >= ET_ATTRIBUTE_DEFAULT_TYPE_MISMATCH && kind <= ET_WRONG_ROOT_ELEMENT_TYPE;
}

// Takes the rest of the enumeration up to ET_XML_VERSION_NOT_SUPPORTED, apart from two kinds that
// are left out by name. Those two lie outside the other ranges as well, so none of the three tests
// answers true for them.
bool IsXmlFatalKind(TXmlErrorType kind) {
  return kind >= ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY && kind <= ET_XML_VERSION_NOT_SUPPORTED &&
         kind != ET_RIGHT_SQUARE_BRACKET_EXPECTED && kind != ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL;
}

// The ranges do not overlap, so the order of the tests does not affect the result. Of two similar
// kinds, ET_UNDEFINED_ENTITY_WFC lies in the last block and is fatal, while ET_UNDEFINED_ENTITY_VC
// lies in the middle one and is an error.
TDomSeverity XmlErrorSeverity(TXmlErrorType kind) {
  if (IsXmlFatalKind(kind)) return DOM_SEVERITY_FATAL_ERROR;
  if (IsXmlErrorKind(kind)) return DOM_SEVERITY_ERROR;
  // Reached by the warning range, by the two kinds that IsXmlFatalKind leaves out and by values
  // past the last fatal kind. IsXmlWarningKind is not consulted, so the two functions can differ
  // on such kinds.
  return DOM_SEVERITY_WARNING;
}

// The ten positions come as byte, character, column, line and tabs, first for the start and then
// for the end. They all have the same type, so the compiler will not notice two that are swapped;
// every caller has to keep this order.
TDomError::TDomError(TXmlErrorType aRelatedException, Int64 aStartByteNumber, Int64 aStartCharNumber,
                     Int64 aStartColumnNumber, Int64 aStartLineNumber, Int64 aStartTabsInLine, Int64 aEndByteNumber,
                     Int64 aEndCharNumber, Int64 aEndColumnNumber, Int64 aEndLineNumber, Int64 aEndTabsInLine,
                     const String& aUri, TDtdObject* aRelatedDtdObject, TDomNode* aRelatedNode, const String& aCode,
                     const String& aClue)
    : fClue(aClue), fCode(aCode), fRelatedException(aRelatedException) {
  SetLocation(aStartByteNumber, aStartCharNumber, aStartColumnNumber, aStartLineNumber, aStartTabsInLine,
              aEndByteNumber, aEndCharNumber, aEndColumnNumber, aEndLineNumber, aEndTabsInLine, aUri,
              aRelatedDtdObject, aRelatedNode);
}

// Replaces the whole location at once, so no value of an earlier one remains. The numbers are
// taken as they come: nothing checks that the end lies after the start, and -1 is accepted for a
// position that is not known.
void TDomLocatorValues::SetLocation(Int64 aStartByteNumber, Int64 aStartCharNumber, Int64 aStartColumnNumber,
                                    Int64 aStartLineNumber, Int64 aStartTabsInLine, Int64 aEndByteNumber,
                                    Int64 aEndCharNumber, Int64 aEndColumnNumber, Int64 aEndLineNumber,
                                    Int64 aEndTabsInLine, const String& aUri, TDtdObject* aRelatedDtdObject,
                                    TDomNode* aRelatedNode) {
  fStartByteNumber = aStartByteNumber;
  fStartCharNumber = aStartCharNumber;
  fStartColumnNumber = aStartColumnNumber;
  fStartLineNumber = aStartLineNumber;
  fStartTabsInLine = aStartTabsInLine;
  fEndByteNumber = aEndByteNumber;
  fEndCharNumber = aEndCharNumber;
  fEndColumnNumber = aEndColumnNumber;
  fEndLineNumber = aEndLineNumber;
  fEndTabsInLine = aEndTabsInLine;
  fUri = aUri;
  // Only the pointers are stored here, and whatever they pointed to before is not freed.
  fRelatedDtdObject = aRelatedDtdObject;
  fRelatedNode = aRelatedNode;
}

// Reads the locator once, at the time of the call, so the positions in the error stay put when the
// locator later moves on. The kind, code and clue come from the caller and not from the locator.
// The result is a new object that the caller receives as a plain pointer.
TDomError* TDomError::CreateFromLocator(TXmlErrorType aRelatedException, IDomLocator* l, const String& aCode,
                                        const String& aClue) {
  // Without a locator the error can still be reported: all ten positions are -1, the URI is empty
  // and there is no related DTD object or node.
  if (!l) return new TDomError(aRelatedException, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, {}, nullptr, nullptr, aCode, aClue);
  // The getters must be listed in the order of the constructor's parameters, start values before
  // end values.
  return new TDomError(aRelatedException, l->StartByteNumber(), l->StartCharNumber(), l->StartColumnNumber(),
                       l->StartLineNumber(), l->StartTabsInLine(), l->EndByteNumber(), l->EndCharNumber(),
                       l->EndColumnNumber(), l->EndLineNumber(), l->EndTabsInLine(), l->Uri(), l->RelatedDtdObject(),
                       l->RelatedNode(), aCode, aClue);
}

// Derived on each call, so the severity cannot get out of step with the kind.
TDomSeverity TDomError::Severity() const { return XmlErrorSeverity(fRelatedException); }

// Builds the copy through the public getters and the constructor, so a field added to TDomError
// has to be passed on here too or the clone loses it. The related DTD object and node are not
// cloned: the copy points to the same ones as the original.
TDomError* TDomError::CloneError() const {
  return new TDomError(fRelatedException, StartByteNumber(), StartCharNumber(), StartColumnNumber(), StartLineNumber(),
                       StartTabsInLine(), EndByteNumber(), EndCharNumber(), EndColumnNumber(), EndLineNumber(),
                       EndTabsInLine(), Uri(), RelatedDtdObject(), RelatedNode(), fCode, fClue);
}

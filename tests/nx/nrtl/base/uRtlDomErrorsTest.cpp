/*
 * Checks the table of XML error kinds and the error objects built from them. The kinds are tested
 * as a fixed layout: an ordinal decides the name, the severity and membership in the warning,
 * error and fatal sets, so the same boundaries (11/12, 49/50, and the exceptions 94 and 115) recur
 * in several tests. Error objects are made directly, from another locator or by cloning, and then
 * compared field by field. The parser test goes the other way: it feeds text through ParseBytes
 * and reads what RecordingImpl's OnError handler collected, which shows how severity, the handler
 * and the reporting switch together decide whether a document comes back.
 */
#include "nx/nrtl/base/uRtlDomErrors.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <memory>

#include "tests/nx/nrtl/XmlParseSupport.h"

namespace {

// Pins single ordinals at the places where the layout changes: 49 is the last error and 50 the
// first fatal kind, 94 and 115 are warnings lying inside the fatal range, and 157 is the last
// kind. A kind inserted or removed before one of these shifts it and fails here.
TEST(DomErrors, OrdinalsNamesAndSeverities) {
  EXPECT_EQ(XmlErrorTypeName(ET_NONE), u"ET_NONE");
  EXPECT_EQ(static_cast<int>(ET_WRONG_ROOT_ELEMENT_TYPE), 49);
  EXPECT_EQ(static_cast<int>(ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY), 50);
  EXPECT_EQ(static_cast<int>(ET_RIGHT_SQUARE_BRACKET_EXPECTED), 94);
  EXPECT_EQ(static_cast<int>(ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL), 115);
  EXPECT_EQ(static_cast<int>(ET_INVALID_NAMESPACE_URI), 148);
  EXPECT_EQ(static_cast<int>(ET_XML_VERSION_NOT_SUPPORTED), 157);
  EXPECT_EQ(XmlErrorTypeName(ET_UNCLOSED_ELEMENT), u"ET_UNCLOSED_ELEMENT");
  EXPECT_EQ(XmlErrorTypeName(ET_XML_VERSION_NOT_SUPPORTED), u"ET_XML_VERSION_NOT_SUPPORTED");
  // 158 is the first value past the last kind. The name function has to answer it with an empty
  // string, which is also how the test over 256 values tells known kinds from unknown ones.
  EXPECT_EQ(XmlErrorTypeName(static_cast<TXmlErrorType>(158)), u"");

  // The severity itself is the index, so this relies on the three severities having the values 0,
  // 1 and 2, in the order warning, error, fatal.
  int counts[3] = {0, 0, 0};
  for (int k = 0; k < XML_ERROR_TYPE_COUNT; ++k) ++counts[static_cast<int>(XmlErrorSeverity(TXmlErrorType(k)))];
  // The totals follow from the ranges: warnings are 0 to 11 plus 94 and 115, so 12 + 2 = 14;
  // errors are 12 to 49, so 38; fatal kinds are 50 to 157 without those two, so 108 - 2 = 106.
  // Together they make 158. A new kind changes one of these totals as well as the kind count.
  EXPECT_EQ(counts[0], 14);
  EXPECT_EQ(counts[1], 38);
  EXPECT_EQ(counts[2], 106);

  // The rows sit on the edges of the severity ranges: first and last warning of the leading block,
  // first and last error, first and last fatal kind, and the two warnings inside the fatal range.
  struct Case {
    TXmlErrorType k;
    TDomSeverity s;
  } cases[] = {{ET_NONE, DOM_SEVERITY_WARNING},
               {ET_XML_SPACE_ATTRIBUTE_NOT_ENUMERATED_TYPE, DOM_SEVERITY_WARNING},
               {ET_ATTRIBUTE_DEFAULT_TYPE_MISMATCH, DOM_SEVERITY_ERROR},
               {ET_WRONG_ROOT_ELEMENT_TYPE, DOM_SEVERITY_ERROR},
               {ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY, DOM_SEVERITY_FATAL_ERROR},
               {ET_RIGHT_SQUARE_BRACKET_EXPECTED, DOM_SEVERITY_WARNING},
               {ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL, DOM_SEVERITY_WARNING},
               {ET_XML_VERSION_NOT_SUPPORTED, DOM_SEVERITY_FATAL_ERROR}};
  for (const auto& c : cases) EXPECT_EQ(XmlErrorSeverity(c.k), c.s) << XmlErrorTypeName(c.k).size();
  EXPECT_FALSE(IsXmlWarningKind(ET_RIGHT_SQUARE_BRACKET_EXPECTED));  // a warning, but not in the success set
}

// Covers the two ways to make an error from something else. CreateFromLocator takes the place from
// a locator but kind, code and clue from its arguments, while CloneError carries those over as
// well.
TEST(DomErrors, LocatorAndClone) {
  // With a null locator the numeric positions read -1, the URI is empty and the related objects
  // are null. The severity still comes from the kind, so a missing location does not weaken a
  // fatal error.
  std::unique_ptr<TDomError> none(TDomError::CreateFromLocator(ET_UNCLOSED_ELEMENT, nullptr, u"<a", u">"));
  EXPECT_EQ(none->StartByteNumber(), -1);
  EXPECT_EQ(none->EndTabsInLine(), -1);
  EXPECT_EQ(none->StartLineNumber(), -1);
  EXPECT_EQ(none->Uri(), u"");
  EXPECT_EQ(none->RelatedNode(), nullptr);
  EXPECT_EQ(none->RelatedDtdObject(), nullptr);
  EXPECT_EQ(none->Severity(), DOM_SEVERITY_FATAL_ERROR);

  // The ten positions run byte, character, column, line, tabs for the start and then the same five
  // for the end. They are given ten different values so that two swapped fields, or a start copied
  // into an end, cannot go unnoticed.
  auto* e = new TDomError(ET_UNDEFINED_ATTRIBUTE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, u"file:///x.xml", nullptr, nullptr,
                          u"code", u"clue");
  // an error is itself a locator, so a second error can be made from it
  std::unique_ptr<TDomError> fromLocator(TDomError::CreateFromLocator(ET_NONE, e, u"", u""));
  std::unique_ptr<TDomError> clone(e->CloneError());
  // The source is destroyed before anything is compared, so both copies must hold their own
  // values, the URI string included. A copy that merely pointed back at its source would be
  // reading freed memory in the checks below.
  delete e;
  for (TDomError* c : {clone.get(), fromLocator.get()}) {
    EXPECT_EQ(c->StartByteNumber(), 1);
    EXPECT_EQ(c->StartCharNumber(), 2);
    EXPECT_EQ(c->StartColumnNumber(), 3);
    EXPECT_EQ(c->StartLineNumber(), 4);
    EXPECT_EQ(c->StartTabsInLine(), 5);
    EXPECT_EQ(c->EndByteNumber(), 6);
    EXPECT_EQ(c->EndCharNumber(), 7);
    EXPECT_EQ(c->EndColumnNumber(), 8);
    EXPECT_EQ(c->EndLineNumber(), 9);
    EXPECT_EQ(c->EndTabsInLine(), 10);
    EXPECT_EQ(c->Uri(), u"file:///x.xml");
  }
  // Checked on the clone alone, because the error made from the locator was given ET_NONE and
  // empty strings. ET_UNDEFINED_ATTRIBUTE has ordinal 39, inside 12 to 49, hence the severity
  // error.
  EXPECT_EQ(clone->RelatedException(), ET_UNDEFINED_ATTRIBUTE);
  EXPECT_EQ(clone->Code(), u"code");
  EXPECT_EQ(clone->Clue(), u"clue");
  EXPECT_EQ(clone->Severity(), DOM_SEVERITY_ERROR);
  // the interface query works without reference counting
  EXPECT_TRUE(Supports<IDomLocator>(clone.get()));
}


// Runs through 256 values, so 158 to 255 test how values without a kind are treated: they belong
// to none of the three sets, have no name and count as warnings. The expected results are computed
// from the ordinal alone, independently of the names.
TEST(DomErrors, ClassificationSetsOverEveryOrdinal) {
  for (int k = 0; k < 256; ++k) {
    const auto kind = static_cast<TXmlErrorType>(k);
    const bool known = k < XML_ERROR_TYPE_COUNT;
    // The warning set is only the leading block. Ordinals 94 and 115 have warning severity yet are
    // in none of the three sets, so asking for the severity and asking for the set are not
    // interchangeable.
    const bool warning = k <= 11;
    const bool error = k >= 12 && k <= 49;
    // The known test is needed here because this range has no upper bound of its own; without it,
    // 158 and above would be expected to be fatal.
    const bool fatal = known && k >= 50 && k != 94 && k != 115;
    EXPECT_EQ(IsXmlWarningKind(kind), warning) << k;
    EXPECT_EQ(IsXmlErrorKind(kind), error) << k;
    EXPECT_EQ(IsXmlFatalKind(kind), fatal) << k;
    // Warning is what remains when a value is neither fatal nor an error. For example, 94 gives
    // false in all three sets and falls through to warning, and so does 200, which is no kind at
    // all.
    const TDomSeverity severity = fatal ? DOM_SEVERITY_FATAL_ERROR : error ? DOM_SEVERITY_ERROR : DOM_SEVERITY_WARNING;
    EXPECT_EQ(XmlErrorSeverity(kind), severity) << k;
    // An error object can be built even from a value without a kind, and its severity must agree
    // with the free function's.
    std::unique_ptr<TDomError> e(TDomError::CreateFromLocator(kind, nullptr, u"", u""));
    EXPECT_EQ(e->Severity(), severity) << k;
    EXPECT_EQ(XmlErrorTypeName(kind).empty(), !known) << k;
  }
}

// Checks that positions, strings and the related node pass unchanged through the constructor,
// CreateFromLocator and CloneError, with values that a narrower type or a string ending at a zero
// would spoil.
TEST(DomErrors, ValuesAtTheExtremesAndRelatedObjectsTravel) {
  constexpr Int64 lo = std::numeric_limits<Int64>::min(), hi = std::numeric_limits<Int64>::max();
  // Declared before the error objects, so it is destroyed after them, and the node they point at
  // stays valid for as long as they exist.
  TDomImplementation impl;
  auto* doc = new TDomDocument(&impl);
  TDomElement* el = TDomElement::Create(doc, u"a");
  doc->AppendChild(el);
  // Six UTF-16 units: a lone high surrogate, "x", a zero, "y", and the surrogate pair of the last
  // character. The explicit length 4 is needed because a plain literal would end at the zero. A
  // copy that stops at a zero or repairs unpaired surrogates would no longer compare equal.
  const String odd = String(u"\xD800x\0y", 4) + u"\U0001F600";
  // The extremes alternate so that neighbouring fields differ, and they expose a cut to 32 bits:
  // the lowest value would become 0 and the highest -1. Here -1 is passed as an ordinary line
  // number, and it must come through like the others.
  TDomError source(ET_XML_VERSION_NOT_SUPPORTED, lo, hi, 0, -1, lo, hi, lo, hi, 1, 0, odd, nullptr, el, odd, u"");
  std::unique_ptr<TDomError> copied(TDomError::CreateFromLocator(ET_NONE, &source, u"c", u"k"));
  std::unique_ptr<TDomError> clone(source.CloneError());
  // The source is in the list too, so a failure shows whether the constructor or one of the copies
  // lost the value.
  for (const TDomError* e : {&source, copied.get(), clone.get()}) {
    EXPECT_EQ(e->StartByteNumber(), lo);
    EXPECT_EQ(e->StartCharNumber(), hi);
    EXPECT_EQ(e->StartColumnNumber(), 0);
    EXPECT_EQ(e->StartLineNumber(), -1);
    EXPECT_EQ(e->StartTabsInLine(), lo);
    EXPECT_EQ(e->EndByteNumber(), hi);
    EXPECT_EQ(e->EndCharNumber(), lo);
    EXPECT_EQ(e->EndColumnNumber(), hi);
    EXPECT_EQ(e->EndLineNumber(), 1);
    EXPECT_EQ(e->EndTabsInLine(), 0);
    EXPECT_EQ(e->Uri(), odd);
    EXPECT_EQ(e->RelatedNode(), el);  // an error made from a locator takes its related node too
  }
  // The clone repeats the source's code, whereas the error made from the locator has the code,
  // clue and kind passed to CreateFromLocator and nothing of the source's own.
  EXPECT_EQ(clone->Code(), odd);
  EXPECT_EQ(copied->Code(), u"c");
  EXPECT_EQ(copied->Clue(), u"k");
  EXPECT_EQ(copied->RelatedException(), ET_NONE);
}

// The reporting protocol driven through a real parse: with reporting off no error is
// built, a warning is passed over and a fatal kind still ends the parse.
TEST(DomErrors, ReportingProtocolThroughTheParser) {
  // One row is a document, whether reporting is on, whether OnError stays set, whether a document
  // must come back, and what is reported. An empty list means that nothing may be recorded;
  // otherwise the first recorded error must have the same severity as the first listed kind.
  struct Case {
    const char* xml;
    bool reporting;
    bool handler;
    bool parses;
    std::vector<TXmlErrorType> seen;
  } cases[] = {
      {"<a xml:space='bogus'/>", true, true, true, {ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED}},
      {"<a xml:space='bogus'/>", true, false, true, {}},
      {"<a xml:space='bogus'/>", false, true, true, {}},
      {"<a>", true, true, false, {ET_MISSING_END_TAG}},
      {"<a>", true, false, false, {}},
      {"<a>", false, true, false, {}},
      {"<a><b></a>", false, true, false, {}},
  };
  // Reading the rows by pairs shows the rule: the bogus xml:space value is a warning and the
  // document is built in all three settings, while the missing end tag is fatal and yields null in
  // all three. The switch and the handler change what is recorded, not the outcome.
  for (const auto& c : cases) {
    RecordingImpl r;
    // RecordingImpl installs its handler in its constructor, so the case without a handler has to
    // clear it again before parsing.
    if (!c.handler) r.impl->OnError = nullptr;
    TXmlToDomParser parser(nullptr);
    parser.SetErrorReportingEnabled(c.reporting);
    // Declared after the recorder and the parser, so the document is destroyed first, while its
    // implementation still exists.
    std::unique_ptr<TDomDocument> doc(ParseBytes(r, c.xml, &parser));
    EXPECT_EQ(doc != nullptr, c.parses) << c.xml << " reporting " << c.reporting;
    // The branch for an empty record must come before the last one, since calling front() on an
    // empty vector is undefined; it turns a missing report into a failure of this row.
    if (c.seen.empty()) EXPECT_TRUE(r.errors.empty()) << c.xml << ": " << Names(r);
    else if (r.errors.empty()) ADD_FAILURE() << c.xml << ": nothing reported";
    else EXPECT_EQ(XmlErrorSeverity(r.errors.front()), XmlErrorSeverity(c.seen.front())) << c.xml << ": " << Names(r);
  }

  // the parser's own version check reports without a location
  RecordingImpl r;
  std::unique_ptr<TDomDocument> doc(ParseBytes(r, "<?xml version='2.0'?><a/>"));
  EXPECT_EQ(doc, nullptr);
  // An assertion that ends the test, because the lines below index element 0. It also requires
  // that the version error is the only one reported.
  ASSERT_EQ(r.errors.size(), 1u) << Names(r);
  EXPECT_EQ(r.errors[0], ET_XML_VERSION_NOT_SUPPORTED);
  // The recorder pushes to its lists together, so index 0 is the same error in each. The -1 values
  // are the ones an error made with a null locator has.
  EXPECT_EQ(r.lines[0], -1);
  EXPECT_EQ(r.columns[0], -1);
  EXPECT_EQ(r.bytes[0], -1);
  EXPECT_EQ(r.chars[0], -1);
}

}  // namespace

namespace {

// Every kind's identifier at its ordinal, read through the name function and the kind
// an error carries.
TEST(DomErrors, EveryIdentifierAtItsOrdinal) {
  // The position in this table is the expected ordinal, so the order matters as much as the
  // spelling. A name added in the middle moves the later ones, and with them the boundaries used
  // in the tests above.
  const char* const names[] = {"ET_NONE",
                               "ET_DOCTYPE_NOT_FOUND",
                               "ET_DOUBLE_ATTLISTDECL",
                               "ET_DOUBLE_ATTDEF",
                               "ET_DOUBLE_ENTITY_DECL",
                               "ET_DOUBLE_PARAMETER_ENTITY_DECL",
                               "ET_FRAGMENT_IDENTIFIER_IN_SYSTEM_IDENTIFIER",
                               "ET_SYSTEM_IDENTIFIER_IS_NOT_URI_REFERENCE",
                               "ET_UNPARSED_ENTITY_REFERENCED_IN_ENTITY_DECLARATION",
                               "ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_DECLARED",
                               "ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_SPECIFIED",
                               "ET_XML_SPACE_ATTRIBUTE_NOT_ENUMERATED_TYPE",
                               "ET_ATTRIBUTE_DEFAULT_TYPE_MISMATCH",
                               "ET_ATTRIBUTE_TYPE_MISMATCH",
                               "ET_DUPLICATE_ELEMENT_TYPE_DECL",
                               "ET_DUPLICATE_ENUMERATION_TOKEN",
                               "ET_DUPLICATE_ID_ON_ELEMENT_TYPE",
                               "ET_DUPLICATE_ID_VALUE",
                               "ET_DUPLICATE_NAME_IN_MIXED_CONTENT",
                               "ET_DUPLICATE_NOTATION_DECL",
                               "ET_DUPLICATE_NOTATION_ON_ELEMENT_TYPE",
                               "ET_DUPLICATE_NOTATION_TOKEN",
                               "ET_DUPLICATE_TOKENS",
                               "ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CDATA_SECTION_WHERE_ELEMENT_ONLY",
                               "ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CHILD_ELEMENT_TYPE",
                               "ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_ELEMENT_WHERE_PCDATA_ONLY",
                               "ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_PCDATA_WHERE_ELEMENT_ONLY",
                               "ET_ELEMENT_DECLARED_EMPTY_HAS_CONTENT",
                               "ET_ENTITY_REFERENCED_BEFORE_DECLARED_VC",
                               "ET_FIXED_ATTRIBUTE_MISMATCH",
                               "ET_ID_NEITHER_IMPLIED_NOR_REQUIRED",
                               "ET_NONDETERMINISTIC_ELEMENT_CONTENT_MODEL",
                               "ET_NOTATION_ON_EMPTY_ELEMENT",
                               "ET_PE_NOT_PROPERLY_NESTED_WITH_CONDITIONAL_SECTION",
                               "ET_PE_NOT_PROPERLY_NESTED_WITH_DECL",
                               "ET_PE_NOT_PROPERLY_NESTED_WITH_PARENTHESIZED_GROUP",
                               "ET_PREDEFINED_ENTITY_INCORRECTLY_REDECLARED",
                               "ET_REQUIRED_ATTRIBUTE_NOT_SPECIFIED",
                               "ET_TARGET_ID_VALUE_NOT_FOUND",
                               "ET_UNDEFINED_ATTRIBUTE",
                               "ET_UNDEFINED_ELEMENT_TYPE",
                               "ET_UNDEFINED_ENTITY_VC",
                               "ET_UNDEFINED_NOTATION",
                               "ET_UNDEFINED_PARAMETER_ENTITY",
                               "ET_UNDEFINED_TARGET_UNPARSED_ENTITY",
                               "ET_UNNORMALIZED_EXT_ATTR_IN_STANDALONE_DOC",
                               "ET_UNRESOLVABLE_EXTERNAL_SUBSET",
                               "ET_UNSPECIFIED_EXT_ATTR_IN_STANDALONE_DOC",
                               "ET_WHITESPACE_IN_EXT_ELEMENT_CONTENT_IN_STANDALONE_DOC",
                               "ET_WRONG_ROOT_ELEMENT_TYPE",
                               "ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY",
                               "ET_BYTE_ORDER_MARK_ENCODING_MISMATCH",
                               "ET_CDATA_START_EXPECTED",
                               "ET_COMMENT_START_EXPECTED",
                               "ET_DOCTYPE_START_EXPECTED",
                               "ET_DOUBLE_ATTRIBUTE_NAME",
                               "ET_DOUBLE_EQUALITY_SIGN",
                               "ET_DOUBLE_HYPHEN_IN_COMMENT",
                               "ET_DOUBLE_ROOT_ELEMENT",
                               "ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC",
                               "ET_EXT_DECL_ENTITY_REFERENCED_IN_STANDALONE_DOC",
                               "ET_HYPHEN_AT_COMMENT_END",
                               "ET_INVALID_ATTRIBUTE_NAME",
                               "ET_INVALID_ATTRIBUTE_VALUE",
                               "ET_INVALID_CDATA_SECTION",
                               "ET_INVALID_CHARACTER",
                               "ET_INVALID_CHAR_REF",
                               "ET_INVALID_COMMENT",
                               "ET_INVALID_ELEMENT_NAME",
                               "ET_INVALID_ENCODING_NAME",
                               "ET_INVALID_ENTITY_NAME",
                               "ET_INVALID_PARAMETER_ENTITY_NAME",
                               "ET_INVALID_PROCESSING_INSTRUCTION",
                               "ET_INVALID_PUBID_LITERAL",
                               "ET_INVALID_SYSTEM_LITERAL",
                               "ET_INVALID_TEXT_DECL",
                               "ET_INVALID_VERSION_NUMBER",
                               "ET_INVALID_XML_DECL",
                               "ET_LEFT_SQUARE_BRACKET_EXPECTED",
                               "ET_LT_IN_ATTRIBUTE_VALUE",
                               "ET_MISSING_ELEMENT_NAME",
                               "ET_MISSING_END_TAG",
                               "ET_MISSING_ENTITY_NAME",
                               "ET_MISSING_EQUALITY_SIGN",
                               "ET_MISSING_QUOTATION_MARK",
                               "ET_MISSING_START_TAG",
                               "ET_MISSING_WHITE_SPACE",
                               "ET_NOT_IN_ROOT_ELEMENT",
                               "ET_NO_PROPER_MARKUP_REFERENCED",
                               "ET_PE_BETWEEN_DECLARATIONS",
                               "ET_PUBLIC_KEYWORD_EXPECTED",
                               "ET_QUOTATION_MARK_EXPECTED",
                               "ET_RECURSIVE_REFERENCE",
                               "ET_REFERS_TO_UNPARSED_ENTITY",
                               "ET_RIGHT_SQUARE_BRACKET_EXPECTED",
                               "ET_ROOT_ELEMENT_NOT_FOUND",
                               "ET_SYSTEM_KEYWORD_EXPECTED",
                               "ET_UNCLOSED_CDATA_SECTION",
                               "ET_UNCLOSED_CHAR_REF",
                               "ET_UNCLOSED_COMMENT",
                               "ET_UNCLOSED_DOCTYPE",
                               "ET_UNCLOSED_ELEMENT",
                               "ET_UNCLOSED_ENTITY_REF",
                               "ET_UNCLOSED_PROCESSING_INSTRUCTION",
                               "ET_UNDEFINED_ENTITY_WFC",
                               "ET_WRONG_ORDER",
                               "ET_ATTLIST_DECL_START_EXPECTED",
                               "ET_CONDITIONAL_SECTION_NOT_ALLOWED",
                               "ET_DOUBLE_DOCTYPE",
                               "ET_ELEMENT_DECL_START_EXPECTED",
                               "ET_ENTITY_DECL_START_EXPECTED",
                               "ET_INVALID_ATTLIST_DECL_NAME",
                               "ET_INVALID_ATTRIBUTE_DECL",
                               "ET_INVALID_ATTRIBUTE_NAME_IN_ATTRIBUTE_DECL",
                               "ET_INVALID_CONDITIONAL_SECTION",
                               "ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL",
                               "ET_INVALID_ELEMENT_DECL",
                               "ET_INVALID_ELEMENT_NAME_IN_ATTRIBUTE_DECL",
                               "ET_INVALID_ELEMENT_NAME_IN_ELEMENT_DECL",
                               "ET_INVALID_ENTITY_DECL",
                               "ET_INVALID_ENTITY_NAME_IN_ENTITY_DECL",
                               "ET_INVALID_ENTITY_NAME_IN_PARAMETER_ENTITY_DECL",
                               "ET_INVALID_ENTITY_VALUE_IN_ENTITY_DECL",
                               "ET_INVALID_ENTITY_VALUE_IN_PARAMETER_ENTITY_DECL",
                               "ET_INVALID_ENUMERATION_TOKEN_IN_ATTRIBUTE_DECL",
                               "ET_INVALID_MARKUP_DECL",
                               "ET_INVALID_NOTATION_DECL",
                               "ET_INVALID_NOTATION_NAME_IN_ENTITY_DECL",
                               "ET_INVALID_NOTATION_NAME_IN_NOTATION_DECL",
                               "ET_INVALID_NOTATION_TOKEN_IN_ATTRIBUTE_DECL",
                               "ET_INVALID_PARAMETER_ENTITY_DECL",
                               "ET_INVALID_ROOT_ELEMENT_NAME_IN_DOCTYPE_DECL",
                               "ET_KEYWORD_ANY_NOT_ALLOWED",
                               "ET_KEYWORD_EMPTY_NOT_ALLOWED",
                               "ET_KEYWORD_PCDATA_NOT_ALLOWED",
                               "ET_MALFORMED_CONTENT_MODEL_IN_ELEMENT_DECL",
                               "ET_MISSING_ENTITY_VALUE_IN_ENTITY_DECL",
                               "ET_MISSING_ENTITY_VALUE_IN_PARAMETER_ENTITY_DECL",
                               "ET_NOTATION_DECL_START_EXPECTED",
                               "ET_PARAMETER_ENTITY_REF_NOT_ALLOWED",
                               "ET_UNCLOSED_ATTLIST_DECL",
                               "ET_UNCLOSED_CONDITIONAL_SECTION",
                               "ET_UNCLOSED_ELEMENT_DECL",
                               "ET_UNCLOSED_ENTITY_DECL",
                               "ET_UNCLOSED_NOTATION_DECL",
                               "ET_UNCLOSED_PARAMETER_ENTITY_REF",
                               "ET_UNKNOWN_DECL_TYPE",
                               "ET_WHITESPACE_EXPECTED",
                               "ET_INVALID_NAMESPACE_URI",
                               "ET_INVALID_PREFIX",
                               "ET_INVALID_QUALIFIED_NAME",
                               "ET_NAMESPACE_URI_NOT_FOUND",
                               "ET_WRONG_PREFIX_MAPPING_NESTING",
                               "ET_ENCODING_NOT_SUPPORTED",
                               "ET_EXT_ENTITY_RESOURCE_NOT_FOUND",
                               "ET_EXT_PARAMETER_ENTITY_RESOURCE_NOT_FOUND",
                               "ET_INVALID_CHARACTER_IN_EXT_ENTITY",
                               "ET_XML_VERSION_NOT_SUPPORTED"};
  // The array takes its length from its entries, so a lost row stops the build instead of letting
  // the loop read past the end. So does a lost comma, which would join two neighbouring literals
  // into one entry and leave 157.
  static_assert(std::size(names) == 158);
  // Ties the table to the enumeration's own count: a kind added there without a name here ends the
  // test before the comparison starts.
  ASSERT_EQ(XML_ERROR_TYPE_COUNT, 158);
  for (int k = 0; k < 158; ++k) {
    // Converted to UTF-8 so that it can be compared by content with the narrow literals and is
    // readable when the check fails.
    EXPECT_EQ(StringToUtf8(XmlErrorTypeName(TXmlErrorType(k))), names[k]) << k;
    std::unique_ptr<TDomError> e(TDomError::CreateFromLocator(TXmlErrorType(k), nullptr, u"", u""));
    // Ordinals from 0 to 157 must survive being stored in an error object, which a field too
    // narrow or a remapped kind would break.
    EXPECT_EQ(int(e->RelatedException()), k);
  }
}

}  // namespace

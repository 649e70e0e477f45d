#include "nx/nrtl/base/uRtlDomErrors.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "tests/nx/nrtl/XmlParseSupport.h"

namespace {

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
  EXPECT_EQ(XmlErrorTypeName(static_cast<TXmlErrorType>(158)), u"");

  int counts[3] = {0, 0, 0};
  for (int k = 0; k < XML_ERROR_TYPE_COUNT; ++k) ++counts[static_cast<int>(XmlErrorSeverity(TXmlErrorType(k)))];
  EXPECT_EQ(counts[0], 14);
  EXPECT_EQ(counts[1], 38);
  EXPECT_EQ(counts[2], 106);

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

TEST(DomErrors, LocatorAndClone) {
  std::unique_ptr<TDomError> none(TDomError::CreateFromLocator(ET_UNCLOSED_ELEMENT, nullptr, u"<a", u">"));
  EXPECT_EQ(none->StartByteNumber(), -1);
  EXPECT_EQ(none->EndTabsInLine(), -1);
  EXPECT_EQ(none->StartLineNumber(), -1);
  EXPECT_EQ(none->Uri(), u"");
  EXPECT_EQ(none->RelatedNode(), nullptr);
  EXPECT_EQ(none->RelatedDtdObject(), nullptr);
  EXPECT_EQ(none->Severity(), DOM_SEVERITY_FATAL_ERROR);

  auto* e = new TDomError(ET_UNDEFINED_ATTRIBUTE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, u"file:///x.xml", nullptr, nullptr,
                          u"code", u"clue");
  // an error is itself a locator, so a second error can be made from it
  std::unique_ptr<TDomError> fromLocator(TDomError::CreateFromLocator(ET_NONE, e, u"", u""));
  std::unique_ptr<TDomError> clone(e->CloneError());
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
  EXPECT_EQ(clone->RelatedException(), ET_UNDEFINED_ATTRIBUTE);
  EXPECT_EQ(clone->Code(), u"code");
  EXPECT_EQ(clone->Clue(), u"clue");
  EXPECT_EQ(clone->Severity(), DOM_SEVERITY_ERROR);
  // the interface query works without reference counting
  EXPECT_TRUE(Supports<IDomLocator>(clone.get()));
}


TEST(DomErrors, ClassificationSetsOverEveryOrdinal) {
  for (int k = 0; k < 256; ++k) {
    const auto kind = static_cast<TXmlErrorType>(k);
    const bool known = k < XML_ERROR_TYPE_COUNT;
    const bool warning = k <= 11;
    const bool error = k >= 12 && k <= 49;
    const bool fatal = known && k >= 50 && k != 94 && k != 115;
    EXPECT_EQ(IsXmlWarningKind(kind), warning) << k;
    EXPECT_EQ(IsXmlErrorKind(kind), error) << k;
    EXPECT_EQ(IsXmlFatalKind(kind), fatal) << k;
    const TDomSeverity severity = fatal ? DOM_SEVERITY_FATAL_ERROR : error ? DOM_SEVERITY_ERROR : DOM_SEVERITY_WARNING;
    EXPECT_EQ(XmlErrorSeverity(kind), severity) << k;
    std::unique_ptr<TDomError> e(TDomError::CreateFromLocator(kind, nullptr, u"", u""));
    EXPECT_EQ(e->Severity(), severity) << k;
    EXPECT_EQ(XmlErrorTypeName(kind).empty(), !known) << k;
  }
}

TEST(DomErrors, ValuesAtTheExtremesAndRelatedObjectsTravel) {
  constexpr Int64 lo = std::numeric_limits<Int64>::min(), hi = std::numeric_limits<Int64>::max();
  TDomImplementation impl;
  auto* doc = new TDomDocument(&impl);
  TDomElement* el = TDomElement::Create(doc, u"a");
  doc->AppendChild(el);
  const String odd = String(u"\xD800x\0y", 4) + u"\U0001F600";
  TDomError source(ET_XML_VERSION_NOT_SUPPORTED, lo, hi, 0, -1, lo, hi, lo, hi, 1, 0, odd, nullptr, el, odd, u"");
  std::unique_ptr<TDomError> copied(TDomError::CreateFromLocator(ET_NONE, &source, u"c", u"k"));
  std::unique_ptr<TDomError> clone(source.CloneError());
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
  EXPECT_EQ(clone->Code(), odd);
  EXPECT_EQ(copied->Code(), u"c");
  EXPECT_EQ(copied->Clue(), u"k");
  EXPECT_EQ(copied->RelatedException(), ET_NONE);
}

// The reporting protocol driven through a real parse: with reporting off no error is
// built, a warning is passed over and a fatal kind still ends the parse.
TEST(DomErrors, ReportingProtocolThroughTheParser) {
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
  for (const auto& c : cases) {
    RecordingImpl r;
    if (!c.handler) r.impl->OnError = nullptr;
    TXmlToDomParser parser(nullptr);
    parser.SetErrorReportingEnabled(c.reporting);
    std::unique_ptr<TDomDocument> doc(ParseBytes(r, c.xml, &parser));
    EXPECT_EQ(doc != nullptr, c.parses) << c.xml << " reporting " << c.reporting;
    if (c.seen.empty()) EXPECT_TRUE(r.errors.empty()) << c.xml << ": " << Names(r);
    else if (r.errors.empty()) ADD_FAILURE() << c.xml << ": nothing reported";
    else EXPECT_EQ(XmlErrorSeverity(r.errors.front()), XmlErrorSeverity(c.seen.front())) << c.xml << ": " << Names(r);
  }

  // the parser's own version check reports without a location
  RecordingImpl r;
  std::unique_ptr<TDomDocument> doc(ParseBytes(r, "<?xml version='2.0'?><a/>"));
  EXPECT_EQ(doc, nullptr);
  ASSERT_EQ(r.errors.size(), 1u) << Names(r);
  EXPECT_EQ(r.errors[0], ET_XML_VERSION_NOT_SUPPORTED);
  EXPECT_EQ(r.lines[0], -1);
  EXPECT_EQ(r.columns[0], -1);
  EXPECT_EQ(r.bytes[0], -1);
  EXPECT_EQ(r.chars[0], -1);
}

}  // namespace

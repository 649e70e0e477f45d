/*
 * Pins down the XML error kinds and the error object built from them: ordinals, printable names,
 * the severity each kind maps to, and the position data an error carries. The first test needs the
 * enumeration alone and walks its whole range. The second builds errors with and without a locator
 * and compares what they hand back; the test owns every error it creates.
 */
#include "nx/nrtl/uRtlDomErrors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DomErrors, OrdinalsNamesAndSeverities) {
  EXPECT_EQ(XmlErrorTypeName(ET_NONE), u"ET_NONE");
  // A kind added in front of one of these shifts its ordinal by one, so the pinned values guard
  // the order of the enumeration.
  EXPECT_EQ(static_cast<int>(ET_WRONG_ROOT_ELEMENT_TYPE), 49);
  EXPECT_EQ(static_cast<int>(ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY), 50);
  EXPECT_EQ(static_cast<int>(ET_RIGHT_SQUARE_BRACKET_EXPECTED), 94);
  EXPECT_EQ(static_cast<int>(ET_INVALID_CONTENT_MODEL_TOKEN_IN_ELEMENT_DECL), 115);
  EXPECT_EQ(static_cast<int>(ET_INVALID_NAMESPACE_URI), 148);
  EXPECT_EQ(static_cast<int>(ET_XML_VERSION_NOT_SUPPORTED), 157);
  EXPECT_EQ(XmlErrorTypeName(ET_UNCLOSED_ELEMENT), u"ET_UNCLOSED_ELEMENT");
  EXPECT_EQ(XmlErrorTypeName(ET_XML_VERSION_NOT_SUPPORTED), u"ET_XML_VERSION_NOT_SUPPORTED");
  // 158 is one past the last kind, 157; an out-of-range value gets an empty name.
  EXPECT_EQ(XmlErrorTypeName(static_cast<TXmlErrorType>(158)), u"");

  // One counter per severity, indexed by the severity's own ordinal, which must stay within 0 to
  // 2. The expected counts add up to 14 + 38 + 106 = 158.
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
  // Without a locator every number checked here is -1, so -1 means an unknown position.
  std::unique_ptr<TDomError> none(TDomError::CreateFromLocator(ET_UNCLOSED_ELEMENT, nullptr, u"<a", u">"));
  EXPECT_EQ(none->StartByteNumber(), -1);
  EXPECT_EQ(none->EndTabsInLine(), -1);
  EXPECT_EQ(none->StartLineNumber(), -1);
  EXPECT_EQ(none->Uri(), u"");
  EXPECT_EQ(none->RelatedNode(), nullptr);
  EXPECT_EQ(none->RelatedDtdObject(), nullptr);
  EXPECT_EQ(none->Severity(), DOM_SEVERITY_FATAL_ERROR);

  // The ten positions all differ, so two swapped fields cannot go unnoticed.
  auto* e = new TDomError(ET_UNDEFINED_ATTRIBUTE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, u"file:///x.xml", nullptr, nullptr,
                          u"code", u"clue");
  // an error is itself a locator, so a second error can be made from it
  std::unique_ptr<TDomError> fromLocator(TDomError::CreateFromLocator(ET_NONE, e, u"", u""));
  // Both copies exist before the original is deleted, and the loop reads them afterwards.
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

}  // namespace

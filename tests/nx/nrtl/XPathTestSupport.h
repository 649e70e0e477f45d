// Helpers for the XPath tests: documents that XPath accepts, parsed from text by the
// namespace-aware pipeline (reader, well-formedness test, namespace processing, DOM
// builder with the ID list), and a text form of XPath values for tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"
#include "nx/nrtl/dom/uRtlXmlHandlers.h"
#include "nx/nrtl/base/uRtlXmlInputSource.h"
#include "nx/nrtl/dom/uRtlXmlReaders.h"
#include "platform/runtime/SysUtils.h"

// An XPath document parsed from UTF-8 text; parse failures fail the test.
struct TXPathDoc {
  std::unique_ptr<TDomImplementation> impl = std::make_unique<TDomImplementation>(nullptr);
  TDomDocumentXPath* doc = nullptr;  // owned by impl

  // AKeepEntityRefs keeps entity reference nodes (their replacement as their children).
  explicit TXPathDoc(const std::string& AText, bool AKeepEntityRefs = false) {
    impl->OnError = [](TObject*, TDomError* e, bool& go) {
      go = e->Severity() != DOM_SEVERITY_FATAL_ERROR && e->Severity() != DOM_SEVERITY_ERROR;
    };
    doc = NxCreate<TDomDocumentXPath>(impl.get());
    TComponent owner(nullptr);
    auto* reader = new TXmlStandardDocReader(&owner);
    auto* wf = new TXmlWFTestHandler(&owner);
    auto* ns = new TXmlNamespaceSignalGenerator(&owner);
    auto* builder = new TXmlDomBuilder(&owner);
    reader->SetDOMImpl(impl.get());
    reader->SetNextHandler(wf);
    wf->SetNextHandler(ns);
    wf->SetResolveEntities(true);
    ns->SetPrefixMapping(true);
    ns->SetSuppressXmlns(false);
    ns->SetNextHandler(builder);
    builder->SetBuildIDList(true);
    builder->SetDocTypeDeclTreatment(dtCheckWellformedness);
    builder->SetKeepCDATASections(true);
    builder->SetKeepComments(true);
    builder->SetKeepEntityRefs(AKeepEntityRefs);
    builder->SetReferenceNode(doc);
    std::istringstream in(AText);
    TXmlInputSource src(&in, String(), u"file:///xpath.xml", 4096, String(), false);
    EXPECT_TRUE(reader->Parse(&src)) << "fixture does not parse";
    builder->SetReferenceNode(nullptr);
    // The ID list: every attribute named "id" (this chain does not type attributes).
    XPathWalkSubtree(doc, ShowNodeType(ntElement_Node), [this](TDomNode* n) {
      auto* e = static_cast<TDomElement*>(n);
      if (e->HasAttributeNS(String(), u"id")) doc->AddID(e->GetAttributeNSLiteralValue(String(), u"id"), e);
    });
  }
  TXPathDoc(const TXPathDoc&) = delete;
  TXPathDoc& operator=(const TXPathDoc&) = delete;

  // The first node an expression selects from the document node (the document for "/").
  TDomNode* Node(const String& APath) const {
    if (APath == u"/") return doc;
    TXPathExpression x(nullptr);
    x.SetExpression(APath);
    x.SetContextNode(doc);
    EXPECT_TRUE(x.Evaluate()) << StringToUtf8(APath);
    TDomNode* n = x.ResultNode(0);
    EXPECT_NE(n, nullptr) << StringToUtf8(APath);
    return n;
  }
};

// A short text for a node: element name with its "id" or "n" attribute, "@name=value",
// "t:" text, "c:" CDATA, "#comment", "?target", "/" for the document, "ns:" + prefix.
inline String XPathNodeText(TDomNode* n) {
  switch (n->NodeType()) {
    case ntElement_Node: {
      auto* e = static_cast<TDomElement*>(n);
      String r = e->NodeName();
      if (e->HasAttributeNS(String(), u"id")) r += u"#" + e->GetAttributeNSLiteralValue(String(), u"id");
      else if (e->HasAttributeNS(String(), u"n")) r += u"#" + e->GetAttributeNSLiteralValue(String(), u"n");
      return r;
    }
    case ntAttribute_Node: return u"@" + n->NodeName() + u"=" + n->NodeValue();
    case ntText_Node: return u"t:" + n->NodeValue();
    case ntCDATA_Section_Node: return u"c:" + n->NodeValue();
    case ntComment_Node: return u"#comment";
    case ntProcessing_Instruction_Node: return u"?" + n->NodeName();
    case ntDocument_Node: return u"/";
    case ntXPath_Namespace_Node: return u"ns:" + n->Prefix();
    default: return u"?" + n->NodeName();
  }
}

// The value of a successful evaluation as text: "[node,...]" in the set's order, "n:",
// "s:" or "b:" followed by the string value; a failure as "ERR:" and its message.
inline String XPathValueText(TXPathExpression& x) {
  if (!x.Evaluate()) return u"ERR:" + x.LastErrorMessage();
  TDomXPathCustomResult* r = x.Result();
  switch (r->ResultType()) {
    case XPATH_NODE_SET_TYPE: {
      String s = u"[";
      for (int i = 0; i < r->Length(); ++i) {
        if (i) s += u",";
        s += XPathNodeText(r->Item(i));
      }
      return s + u"]";
    }
    case XPATH_NUMBER_TYPE: return u"n:" + r->AsWideString();
    case XPATH_STRING_TYPE: return u"s:" + r->AsWideString();
    default: return u"b:" + r->AsWideString();
  }
}

// Sets the process-wide decimal separator for a scope.
struct TDecimalSeparatorGuard {
  char16_t saved = FormatSettings().DecimalSeparator;
  explicit TDecimalSeparatorGuard(char16_t c) { FormatSettings().DecimalSeparator = c; }
  ~TDecimalSeparatorGuard() { FormatSettings().DecimalSeparator = saved; }
};

// Helpers shared by the XML engine tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"
#include "tests/support/ExceptionMessage.h"

using nx_test::RaisesWith;

// A plain document and a namespace-aware one on one implementation.
class DomFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    impl = new TDomImplementation(nullptr);
    doc = new TDomDocument(impl);
    docNS = new TDomDocumentNS(impl);
  }
  void TearDown() override { delete impl; }

  TDomElement* El(const char16_t* name) { return TDomElement::Create(doc, name); }
  TDomText* Text(const char16_t* data) {
    auto* t = NxCreate<TDomText>(doc);
    t->SetData(data);
    return t;
  }
  // The node names of a parent's children, joined with ",".
  static String Names(TDomNode* parent) {
    String r;
    for (TDomNode* c = parent->FirstChild(); c; c = c->NextSibling()) {
      if (!r.empty()) r += u",";
      r += c->NodeType() == ntText_Node ? c->NodeValue() : c->NodeName();
    }
    return r;
  }

  TDomImplementation* impl = nullptr;
  TDomDocument* doc = nullptr;
  TDomDocumentNS* docNS = nullptr;
};

// Helpers for the parser tests: parse text with an implementation that records
// every reported error kind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nx/nrtl/dom/uRtlXmlParsers.h"
#include "platform/runtime/SysUtils.h"

// An implementation that records errors and goes on unless the error is fatal
// (or always stops / always goes on when told so).
struct RecordingImpl {
  enum class Policy { BySeverity, AlwaysGoOn, AlwaysStop };
  std::unique_ptr<TDomImplementation> impl = std::make_unique<TDomImplementation>(nullptr);
  std::vector<TXmlErrorType> errors;
  std::vector<String> codes, clues;
  std::vector<Int64> lines, columns, bytes, chars;
  Policy policy = Policy::BySeverity;

  RecordingImpl() {
    impl->OnError = [this](TObject*, TDomError* e, bool& go) {
      errors.push_back(e->RelatedException());
      codes.push_back(e->Code());
      clues.push_back(e->Clue());
      lines.push_back(e->StartLineNumber());
      columns.push_back(e->StartColumnNumber());
      bytes.push_back(e->StartByteNumber());
      chars.push_back(e->StartCharNumber());
      go = policy == Policy::AlwaysGoOn || (policy == Policy::BySeverity && e->Severity() != DOM_SEVERITY_FATAL_ERROR);
    };
  }
  bool Has(TXmlErrorType k) const {
    for (auto e : errors)
      if (e == k) return true;
    return false;
  }
  String Names() const {
    String s;
    for (auto e : errors) s += XmlErrorTypeName(e) + u" ";
    return s;
  }
};

inline std::string Names(const RecordingImpl& r) { return StringToUtf8(r.Names()); }

// Parses UTF-8 bytes; nullptr when the parse failed.
inline TDomDocument* ParseBytes(RecordingImpl& r, const std::string& bytes, TXmlToDomParser* parser = nullptr,
                               Integer bufSize = 4096) {
  std::unique_ptr<TXmlToDomParser> own;
  if (!parser) {
    own = std::make_unique<TXmlToDomParser>(nullptr);
    parser = own.get();
  }
  parser->SetDOMImpl(r.impl.get());
  std::istringstream in(bytes);
  try {
    TXmlInputSource src(&in, String(), u"file:///test.xml", bufSize, String(), false);
    return parser->Parse(&src);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The chain that rebuilds a document as a namespace-aware one: document reader →
// namespace signal generator → well-formedness handler → DOM builder into a new
// TDomDocumentNS. The stages belong to the chain; the document to the implementation.
struct TNamespaceAwareChain {
  TComponent owner{nullptr};
  TXmlStandardDocReader* reader = new TXmlStandardDocReader(&owner);
  TXmlNamespaceSignalGenerator* generator = new TXmlNamespaceSignalGenerator(&owner);
  TXmlWFTestHandler* wellFormedness = new TXmlWFTestHandler(&owner);
  TXmlDomBuilder* builder = new TXmlDomBuilder(&owner);
  TDomDocumentNS* doc;

  explicit TNamespaceAwareChain(RecordingImpl& r) : doc(new TDomDocumentNS(r.impl.get())) {
    reader->SetDOMImpl(r.impl.get());
    reader->SetNextHandler(generator);
    generator->SetNextHandler(wellFormedness);
    wellFormedness->SetNextHandler(builder);
    builder->SetReferenceNode(doc);
  }
};

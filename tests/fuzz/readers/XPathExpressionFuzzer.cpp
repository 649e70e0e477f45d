// Fuzz target for XPath expressions: the input is the expression text (UTF-8),
// evaluated over a small fixed document from the root element, through the compiled
// expression and the vendor's selection. Evaluation never raises and never runs out of
// stack; a result reads in every form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/lib/Core/data/uRtlDomVendor.h"
#include "nx/nrtl/xpath/uRtlXPathExpression.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

Tdv4DOMDocument& Fixture() {
  static Tdv4DOMDocument* doc = [] {
    auto* d = new Tdv4DOMDocument();
    d->loadxml(
        u"<r xmlns:p='urn:p' xml:lang='sk'><!--c--><a id='1' k='x'>10<b>t</b></a><a id='2'>9</a>"
        u"<p:a k='y'><![CDATA[c]]></p:a><?pi d?><e/></r>");
    return d;
  }();
  return *doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16 * 1024) return 0;
  const String expression = Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
  Tdv4DOMDocument& doc = Fixture();
  TXPathExpression x(nullptr);
  x.SetContextNode(doc.DocumentElement());
  x.SetExpression(expression);
  if (x.Evaluate()) {
    x.ResultAsBoolean();
    x.ResultAsNumber();
    x.ResultAsWideString();
    for (int i = 0; i < x.ResultLength() && i < 64; ++i) Check(x.ResultNode(i) != nullptr, "node of a result");
  }
  TDOMNodeRef root = doc.Wrap(doc.NativeDocument());
  if (TIntfPtr<IDOMNodeList> list = Supports<IDOMNodeSelect>(root)->selectNodes(expression))
    for (int i = 0; i < list->length() && i < 8; ++i) Check(static_cast<bool>(list->item(i)), "item of a list");
  return 0;
}

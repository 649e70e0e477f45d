// XPath over the framework's DOM engine against libxml2's XPath: the path
// //row[@kind='x']/amount over a 10,000-row document, compiled once and evaluated in
// the timed loop on both sides (each side on its own tree of the same bytes).
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <string>

#include "base/lib/Core/data/uRtlDomVendor.h"
#include "bench/BenchSupport.h"
#include "nx/nrtl/xpath/uRtlXPathExpression.h"

namespace {

using nx_bench::TRatioRow;

const char* const kPath = "//row[@kind='x']/amount";

// The text is built on the first call and kept, so both benchmarks parse the same bytes and
// neither builds them inside its timed loop.
const std::string& RowsText() {
  static const std::string text = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rows>\n";
    for (int i = 0; i < 10000; ++i) {
      s += "  <row kind=\"";
      // Even rows get "x", so 5,000 of the 10,000 match kPath, each with one amount; both
      // benchmarks check for that 5,000, and a change here must change them too.
      s += i % 2 ? "y" : "x";
      // The amounts repeat within 0 to 999: row 150 gives 1050 % 1000, written as 50.50.
      s += "\" id=\"r" + std::to_string(i) + "\"><amount>" + std::to_string(i * 7 % 1000) + ".50</amount>";
      s += "<text>Payment " + std::to_string(i) + "</text></row>\n";
    }
    return s + "</rows>\n";
  }();
  return text;
}

void BM_NxXPath(benchmark::State& state) {
  Tdv4DOMDocument doc;
  const std::string& text = RowsText();
  if (!doc.loadFromBytes(TBytes(text.begin(), text.end()))) {
    state.SkipWithError("parse failed");
    return;
  }
  TXPathExpression x(nullptr);
  x.SetExpression(Utf8ToString(kPath));
  // The expression works on the tree doc owns; doc is declared first, so it is destroyed after x.
  x.SetContextNode(doc.NativeDocument());
  if (!x.Evaluate() || x.ResultLength() != 5000) {  // warm-up and check
    state.SkipWithError("wrong result");
    return;
  }
  for (auto _ : state) {
    x.Evaluate();
    benchmark::DoNotOptimize(x.ResultLength());
  }
  state.counters["nodes"] = x.ResultLength();
}

void BM_LxXPath(benchmark::State& state) {
  const std::string& text = RowsText();
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bench.xml", nullptr, 0);
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  xmlXPathCompExprPtr comp = xmlXPathCompile(reinterpret_cast<const xmlChar*>(kPath));
  xmlXPathObjectPtr r = xmlXPathCompiledEval(comp, ctx);  // warm-up and check
  // A failed evaluation or a result without a node set counts as 0 and so takes the error branch.
  const int n = r && r->nodesetval ? r->nodesetval->nodeNr : 0;
  xmlXPathFreeObject(r);
  if (n != 5000) {
    // No early return here, unlike the parse failure above: the frees at the end must run on this
    // path too.
    state.SkipWithError("wrong result");
  } else {
    for (auto _ : state) {
      xmlXPathObjectPtr v = xmlXPathCompiledEval(comp, ctx);
      benchmark::DoNotOptimize(v->nodesetval->nodeNr);
      // Each evaluation allocates a new result, so its freeing belongs to the timed work.
      xmlXPathFreeObject(v);
    }
    state.counters["nodes"] = n;
  }
  xmlXPathFreeCompExpr(comp);
  xmlXPathFreeContext(ctx);
  xmlFreeDoc(doc);
}

int Register() {
  benchmark::RegisterBenchmark("Nx/XPath/RowKindAmount", BM_NxXPath)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LibXml2/XPath/RowKindAmount", BM_LxXPath)->Unit(benchmark::kMillisecond);
  nx_bench::AddRatio({"1 engine", "XPath //row[@kind='x']/amount, 10,000 rows / libxml2", TRatioRow::kTime,
                      "Nx/XPath/RowKindAmount", "LibXml2/XPath/RowKindAmount", "", 1, "<= 1.0"});
  return 0;
}
// Initialising this constant runs Register before main, so the benchmarks are known when the run
// starts.
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("XPath")

// The memory a DOM tree takes and the time freeing it costs, for the framework's XML
// engine against libxml2 in the same run: a 100,000-node tree built through the node
// API, and the tree of a parsed 10,000-row payment-order-like document. Each
// benchmark times only the step it names (building, or freeing the whole document);
// heap bytes are counted with mallinfo2 around the tree's life. The closing lines
// print the ratios engine/libxml2 (mean over every timed repetition; the warm-up runs
// are not counted).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "nx/nrtl/uRtlDomCore_4_3.h"
#include "nx/nrtl/uRtlXmlParsers.h"

#ifdef NX_BENCH_WITH_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point a, TClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// uordblks covers the live allocations in malloc's arenas for the whole process, so a tree's size
// is the difference of two readings taken around its building. Blocks that malloc maps separately
// are not in it; main raises the mapping threshold, which keeps blocks below 32 MiB in the arenas
// and so in this figure.
size_t HeapInUse() { return mallinfo2().uordblks; }

// 2,000 rows, each with one attribute and 24 cells holding one text node:
// 2,000 * (1 + 1 + 24 * 2) = 100,000 nodes (as in the tree benchmark).
constexpr int kRows = 2000;
constexpr int kCells = 24;
constexpr int kApiNodes = kRows * (2 + kCells * 2);

constexpr int kOrderRows = 10000;

// The text is built on the first call and shared from then on. That call comes from inside a build
// step, whose time is not reported for the parsed tree, where only the freeing is timed. The texts
// hold no entity references, so the tree's shape does not depend on how a parser represents them.
const std::string& PaymentOrderText() {
  static const std::string text = [] {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WEXO-QV-PaymentOrder Type=\"L\" Date=\"20261212\">\n"
        "  <Header Account=\"SK3112000000198742637541\" Currency=\"EUR\" Urgent=\"N\"/>\n";
    char row[640];
    for (int i = 0; i < kOrderRows; ++i) {
      // The values cycle with the row: i = 9999 gives No 10000, Amount 1009.99, VS 2026009999, SS
      // 8 and the account groups 9999 and 9993. VS stays within a 32-bit int, and snprintf would
      // cut an overlong row rather than write past the buffer.
      std::snprintf(row, sizeof row,
                    "  <Row No=\"%d\" Amount=\"%d.%02d\" VS=\"%010d\" KS=\"0308\" SS=\"%d\">\n"
                    "    <Account Iban=\"SK89 1100 0000 0026 %04d %04d\" Bank=\"1100\"/>\n"
                    "    <Name>Dodávateľ č. %d a syn, s.r.o.</Name>\n"
                    "    <Message>Úhrada faktúry %d splatná do 31.12.</Message>\n"
                    "  </Row>\n",
                    i + 1, 10 + i % 9000, i % 100, 2026000000 + i, i % 97, i % 10000, (i * 7) % 10000, i, i);
      s += row;
    }
    s += "</WEXO-QV-PaymentOrder>\n";
    return s;
  }();
  return text;
}

// Attaches each element to its parent before filling it, as BuildLibXml2Tree does, so both sides
// build the same shape in the same order. The caller frees the document.
TDomDocument* BuildNxTree(TDomImplementation& impl) {
  auto* doc = new TDomDocument(&impl);
  TDomElement* root = TDomElement::Create(doc, u"table");
  doc->AppendChild(root);
  for (int r = 0; r < kRows; ++r) {
    TDomElement* row = TDomElement::Create(doc, u"row");
    root->AppendChild(row);
    row->SetAttribute(u"n", IntToStr(r));
    for (int c = 0; c < kCells; ++c) {
      TDomElement* cell = TDomElement::Create(doc, u"cell");
      row->AppendChild(cell);
      auto* text = NxCreate<TDomText>(doc);
      text->AppendData(u"value");
      cell->AppendChild(text);
    }
  }
  return doc;
}

// The parser, stream and source are gone when this returns, so the heap reading taken afterwards
// does not count them, only what the parse leaves behind.
TDomDocument* ParseNx(TDomImplementation& impl) {
  TXmlToDomParser parser(nullptr);
  parser.SetDOMImpl(&impl);
  std::istringstream in(PaymentOrderText());
  TXmlInputSource source(&in, String(), u"file:///order.xml", 65536, String(), false);
  return parser.Parse(&source);
}

// Nodes of the tree, attributes included, the document excluded.
int CountNx(const TDomNode* n) {
  int count = 0;
  // An attribute counts as one node and its value is not counted apart, as in CountLibXml2. The
  // API tree gives 1 + 2,000 * 50 = 100,001: the root element comes on top of the 100,000.
  if (n->NodeType() == ntElement_Node && n->HasAttributes()) count += n->Attributes()->Length();
  for (TCustomOwnedNode* c : n->Items()) count += 1 + CountNx(static_cast<const TDomNode*>(c));
  return count;
}

struct TResult {
  double seconds = 0;
  double bytes = 0;
  double nodes = 0;
};

void Report(benchmark::State& state, const TResult& r) {
  state.counters["nodes"] = r.nodes;
  state.counters["tree_bytes"] = r.bytes;
  state.counters["bytes_per_node"] = r.nodes > 0 ? r.bytes / r.nodes : 0;
}

// Runs build (untimed or timed) and free (timed or untimed) once per iteration.
template <class Build, class Free, class Count>
void RunTree(benchmark::State& state, bool timeFree, Build build, Free free, Count count) {
  TResult r;
  for (auto _ : state) {
    // Read before the clock starts, since collecting the malloc statistics takes time of its own.
    size_t before = HeapInUse();
    auto t0 = TClock::now();
    auto doc = build();
    auto t1 = TClock::now();
    // Read before the nodes are counted, so nothing the count might allocate enters the figure.
    // Each iteration overwrites it and the last one is reported, which is enough because every
    // iteration builds the same tree.
    r.bytes = static_cast<double>(HeapInUse() - before);
    // The count walks the whole tree between the two timed intervals, so neither building nor
    // freeing is charged for it.
    r.nodes = count(doc);
    auto t2 = TClock::now();
    free(doc);
    auto t3 = TClock::now();
    state.SetIterationTime(timeFree ? Seconds(t2, t3) : Seconds(t0, t1));
  }
  Report(state, r);
}

// The implementation object lives outside RunTree: it outlasts every document and its own memory
// is not part of the tree's bytes.
void NxApi(benchmark::State& state, bool timeFree) {
  TDomImplementation impl;
  RunTree(
      state, timeFree, [&] { return BuildNxTree(impl); }, [](TDomDocument* d) { delete d; },
      [](TDomDocument* d) { return CountNx(d); });
}

void NxParsed(benchmark::State& state, bool timeFree) {
  TDomImplementation impl;
  RunTree(
      state, timeFree, [&] { return ParseNx(impl); }, [](TDomDocument* d) { TObject::Free(d); },
      [](TDomDocument* d) { return CountNx(d); });
}

void BM_NxApiBuild(benchmark::State& state) { NxApi(state, false); }
void BM_NxApiFree(benchmark::State& state) { NxApi(state, true); }
void BM_NxParsedFree(benchmark::State& state) { NxParsed(state, true); }
// Manual time is required, because RunTree reports its interval through SetIterationTime; without
// it the reported time would cover the whole loop body, counting included. The warm-up of 0.1 s
// runs first and is not reported.
BENCHMARK(BM_NxApiBuild)->UseManualTime()->MinWarmUpTime(0.1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NxApiFree)->UseManualTime()->MinWarmUpTime(0.1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NxParsedFree)->UseManualTime()->MinWarmUpTime(0.1)->Unit(benchmark::kMillisecond);

#ifdef NX_BENCH_WITH_LIBXML2
xmlDocPtr BuildLibXml2Tree() {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "table");
  xmlDocSetRootElement(doc, root);
  for (int r = 0; r < kRows; ++r) {
    xmlNodePtr row = xmlNewChild(root, nullptr, BAD_CAST "row", nullptr);
    // xmlNewProp copies the value, so the temporary string may end with this statement.
    xmlNewProp(row, BAD_CAST "n", BAD_CAST std::to_string(r).c_str());
    for (int c = 0; c < kCells; ++c) {
      xmlNodePtr cell = xmlNewChild(row, nullptr, BAD_CAST "cell", nullptr);
      // xmlAddChild would merge a text node into a text node already last in the parent and free
      // the new one; each cell is empty here, so its node is kept.
      xmlAddChild(cell, xmlNewText(BAD_CAST "value"));
    }
  }
  return doc;
}

xmlDocPtr ParseLibXml2() {
  const std::string& text = PaymentOrderText();
  // With options 0 the whitespace between elements stays in the tree as text nodes, and these are
  // counted.
  return xmlReadMemory(text.data(), static_cast<int>(text.size()), "order.xml", nullptr, 0);
}

// Walks the siblings in a loop and recurses only into children, so the depth of the recursion is
// that of the tree, not its 10,000 rows.
int CountLibXml2(xmlNodePtr n) {
  int count = 0;
  for (; n; n = n->next) {
    ++count;
    if (n->type == XML_ELEMENT_NODE)
      for (xmlAttrPtr a = n->properties; a; a = a->next) ++count;
    count += CountLibXml2(n->children);
  }
  return count;
}

void LibXml2(benchmark::State& state, bool timeFree, xmlDocPtr (*build)()) {
  RunTree(
      state, timeFree, build, [](xmlDocPtr d) { xmlFreeDoc(d); },
      [](xmlDocPtr d) { return CountLibXml2(d->children); });
}

void BM_LibXml2ApiBuild(benchmark::State& state) { LibXml2(state, false, BuildLibXml2Tree); }
void BM_LibXml2ApiFree(benchmark::State& state) { LibXml2(state, true, BuildLibXml2Tree); }
void BM_LibXml2ParsedFree(benchmark::State& state) { LibXml2(state, true, ParseLibXml2); }
BENCHMARK(BM_LibXml2ApiBuild)->UseManualTime()->MinWarmUpTime(0.1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2ApiFree)->UseManualTime()->MinWarmUpTime(0.1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2ParsedFree)->UseManualTime()->MinWarmUpTime(0.1)->Unit(benchmark::kMillisecond);
#endif

// Keeps the console output and sums every repetition of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // With repetitions the library also passes mean, median and deviation rows; adding them
      // would count the same runs again.
      if (r.run_type != Run::RT_Iteration) continue;
      // function_name is the bare name, without the warm-up and manual-time suffixes of the full
      // benchmark name, so main can look it up as "BM_NxApiBuild".
      TSum& s = sums[r.run_name.function_name];
      s.seconds += r.GetAdjustedRealTime();
      s.runs += 1;
      auto b = r.counters.find("bytes_per_node");
      if (b != r.counters.end()) s.bytesPerNode = b->second;
      auto t = r.counters.find("tree_bytes");
      if (t != r.counters.end()) s.treeBytes = t->second;
    }
  }
  struct TSum {
    // Holds the sum of the per-iteration times in the benchmark's unit, which is milliseconds
    // here; the unit cancels out in the ratio. Repetitions of 20 and 22 give a Mean of 21.
    double seconds = 0;
    int runs = 0;
    double bytesPerNode = 0;
    double treeBytes = 0;
    double Mean() const { return runs ? seconds / runs : 0; }
  };
  std::map<std::string, TSum> sums;
};

}  // namespace

int main(int argc, char** argv) {
  // glibc keeps freed memory, so that returning pages to the system and faulting them
  // in again does not hide the libraries' own cost.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 64 << 20);
  // 32 MiB is the highest threshold glibc accepts on 64-bit systems. Setting it also stops glibc
  // from adjusting the threshold as blocks are freed, so the runs do not depend on their order in
  // this respect.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& s = reporter.sums;
  auto ratio = [&](const char* what, const std::string& ours, const std::string& theirs) {
    // count comes before the indexing, as operator[] would insert an empty entry. A pair with one
    // side filtered out or not built in prints no line.
    if (!s.count(ours) || !s.count(theirs) || s[theirs].Mean() <= 0) return;
    std::printf("%-22s time %.2f  bytes/node %.1f vs %.1f (%.2f)  tree bytes %.2f\n", what,
                s[ours].Mean() / s[theirs].Mean(), s[ours].bytesPerNode, s[theirs].bytesPerNode,
                s[theirs].bytesPerNode > 0 ? s[ours].bytesPerNode / s[theirs].bytesPerNode : 0,
                s[theirs].treeBytes > 0 ? s[ours].treeBytes / s[theirs].treeBytes : 0);
  };
  std::printf("ratio engine/libxml2:\n");
  ratio("API tree, build", "BM_NxApiBuild", "BM_LibXml2ApiBuild");
  ratio("API tree, free", "BM_NxApiFree", "BM_LibXml2ApiFree");
  ratio("parsed order, free", "BM_NxParsedFree", "BM_LibXml2ParsedFree");
  benchmark::Shutdown();
  return 0;
}

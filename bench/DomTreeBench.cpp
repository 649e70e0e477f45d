// Building and freeing a 100,000-node DOM tree with the framework's XML engine,
// against libxml2's tree API doing the same, with the heap the tree takes at its
// peak and the process's peak resident size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <string>

#include "nx/nrtl/uRtlDomCore_4_3.h"

#ifdef NX_BENCH_WITH_LIBXML2
#include <libxml/tree.h>
#endif

namespace {

// 2,000 rows, each with one attribute and 24 cells holding one text node:
// 2,000 * (1 + 1 + 24 * 2) = 100,000 nodes.
constexpr int kRows = 2000;
constexpr int kCells = 24;
constexpr int kNodes = kRows * (2 + kCells * 2);

// Live bytes in malloc's arenas for the whole process; only the difference of two readings says
// something about the tree.
size_t HeapInUse() { return mallinfo2().uordblks; }

// On Linux ru_maxrss is in KiB. It is a high-water mark of the process and never falls, so a
// benchmark's figure includes whatever ran before it; run one benchmark alone to get its own peak.
long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_NxDomTree(benchmark::State& state) {
  size_t treeBytes = 0;
  for (auto _ : state) {
    // Read before the implementation object is made, so its memory counts towards the tree's bytes
    // as well.
    size_t before = HeapInUse();
    TDomImplementation impl;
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
    // Taken while every node is still alive, which is the point where the tree is largest. The
    // last iteration's value is the one reported.
    treeBytes = HeapInUse() - before;
    benchmark::DoNotOptimize(doc);
    // Freeing is inside the timed loop, as xmlFreeDoc is on the other side, so the time is that of
    // building and freeing together. The document goes before impl, which ends with the iteration.
    delete doc;
  }
  state.counters["nodes"] = kNodes;
  state.counters["tree_bytes"] = static_cast<double>(treeBytes);
  // Divides by the computed 100,000, which leaves out the root element: 12,000,000 bytes would
  // show as 120 per node.
  state.counters["bytes_per_node"] = static_cast<double>(treeBytes) / kNodes;
  state.counters["peak_rss_KiB"] = static_cast<double>(PeakRssKiB());
}
BENCHMARK(BM_NxDomTree)->Unit(benchmark::kMillisecond);

#ifdef NX_BENCH_WITH_LIBXML2
void BM_LibXml2Tree(benchmark::State& state) {
  size_t treeBytes = 0;
  for (auto _ : state) {
    size_t before = HeapInUse();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "table");
    xmlDocSetRootElement(doc, root);
    for (int r = 0; r < kRows; ++r) {
      xmlNodePtr row = xmlNewChild(root, nullptr, BAD_CAST "row", nullptr);
      // The value is copied into the attribute, so the temporary string need not outlive the call.
      xmlNewProp(row, BAD_CAST "n", BAD_CAST std::to_string(r).c_str());
      for (int c = 0; c < kCells; ++c) {
        xmlNodePtr cell = xmlNewChild(row, nullptr, BAD_CAST "cell", nullptr);
        // The cell has no text yet, so the new node is linked in rather than merged into a
        // neighbour and freed.
        xmlAddChild(cell, xmlNewText(BAD_CAST "value"));
      }
    }
    treeBytes = HeapInUse() - before;
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.counters["nodes"] = kNodes;
  state.counters["tree_bytes"] = static_cast<double>(treeBytes);
  state.counters["bytes_per_node"] = static_cast<double>(treeBytes) / kNodes;
  state.counters["peak_rss_KiB"] = static_cast<double>(PeakRssKiB());
}
BENCHMARK(BM_LibXml2Tree)->Unit(benchmark::kMillisecond);
#endif

// Keeps the console output and remembers each run for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("tree_bytes");
      // Keyed by the full name, which equals the function's name here because neither benchmark
      // has arguments or options in its name. A repeated run overwrites the one before, and
      // aggregates get names of their own such as "BM_NxDomTree_mean".
      results[r.benchmark_name()] = {r.GetAdjustedRealTime(), it == r.counters.end() ? 0.0 : double(it->second)};
    }
  }
  std::map<std::string, std::pair<double, double>> results;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = reporter.results.find("BM_NxDomTree");
  auto theirs = reporter.results.find("BM_LibXml2Tree");
  // Both runs must be present with a time and a tree size above zero, since each is a divisor; a
  // filtered run or a build without libxml2 prints no ratio.
  if (ours != reporter.results.end() && theirs != reporter.results.end() && theirs->second.first > 0 &&
      theirs->second.second > 0)
    std::printf("ratio engine/libxml2: time %.2f, tree memory %.2f\n", ours->second.first / theirs->second.first,
                ours->second.second / theirs->second.second);
  benchmark::Shutdown();
  return 0;
}

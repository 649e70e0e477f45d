// Building and freeing a 100,000-node DOM tree with the framework's XML engine,
// against libxml2's tree API doing the same, with the heap the tree takes at its
// peak and the process's peak resident size.
#include <sys/resource.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"

#include <libxml/tree.h>

namespace {

// 2,000 rows, each with one attribute and 24 cells holding one text node:
// 2,000 * (1 + 1 + 24 * 2) = 100,000 nodes.
constexpr int kRows = 2000;
constexpr int kCells = 24;
constexpr int kNodes = kRows * (2 + kCells * 2);

size_t HeapInUse() { return nx_bench::HeapLive(); }

long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_NxDomTree(benchmark::State& state) {
  size_t treeBytes = 0;
  auto once = [&] {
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
    treeBytes = HeapInUse() - before;
    benchmark::DoNotOptimize(doc);
    delete doc;
  };
  once();  // warm-up
  for (auto _ : state) once();
  state.counters["nodes"] = kNodes;
  state.counters["tree_bytes"] = static_cast<double>(treeBytes);
  state.counters["bytes_per_node"] = static_cast<double>(treeBytes) / kNodes;
  state.counters["peak_rss_KiB"] = static_cast<double>(PeakRssKiB());
}
BENCHMARK(BM_NxDomTree)->Unit(benchmark::kMillisecond);

void BM_LibXml2Tree(benchmark::State& state) {
  size_t treeBytes = 0;
  auto once = [&] {
    size_t before = HeapInUse();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "table");
    xmlDocSetRootElement(doc, root);
    for (int r = 0; r < kRows; ++r) {
      xmlNodePtr row = xmlNewChild(root, nullptr, BAD_CAST "row", nullptr);
      xmlNewProp(row, BAD_CAST "n", BAD_CAST std::to_string(r).c_str());
      for (int c = 0; c < kCells; ++c) {
        xmlNodePtr cell = xmlNewChild(row, nullptr, BAD_CAST "cell", nullptr);
        xmlAddChild(cell, xmlNewText(BAD_CAST "value"));
      }
    }
    treeBytes = HeapInUse() - before;
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  };
  once();  // warm-up
  for (auto _ : state) once();
  state.counters["nodes"] = kNodes;
  state.counters["tree_bytes"] = static_cast<double>(treeBytes);
  state.counters["bytes_per_node"] = static_cast<double>(treeBytes) / kNodes;
  state.counters["peak_rss_KiB"] = static_cast<double>(PeakRssKiB());
}
BENCHMARK(BM_LibXml2Tree)->Unit(benchmark::kMillisecond);

// One element of very many attributes (an order row of thousands of fields): aCount set,
// all of them cleared, set again, then the element freed with them, as a parser frees
// each row of a document it has read. Time per attribute; an engine that stays linear in
// the number of attributes takes the same at 16,000 as at 1,000.
void BM_NxDomManyAttributes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<String> names;
  names.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) names.push_back(u"a" + IntToStr(i));
  TDomImplementation impl;
  auto* doc = new TDomDocument(&impl);
  bool complete = true;
  auto once = [&] {
    TDomElement* e = TDomElement::Create(doc, u"row");
    for (const String& n : names) e->SetAttribute(n, u"v");
    complete = complete && e->Attributes()->Length() == count;
    e->Clear();
    complete = complete && !e->HasAttributes();
    for (const String& n : names) e->SetAttribute(n, u"v");
    TObject::Free(e);
  };
  once();  // warm-up
  if (!complete) {
    state.SkipWithError("the element did not hold its attributes");
    delete doc;
    return;
  }
  for (auto _ : state) once();
  delete doc;
  state.counters["attributes"] = count;
  // Seconds per attribute (the inverse of a rate over all iterations).
  state.counters["s_per_attribute"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NxDomManyAttributes)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The least work beside it: the same attributes kept bare, each a block of an attribute
// node's size holding its name and value, in a list in their order and an index by name,
// set, cleared, set again and freed the same way. Both grow past the processor's caches
// between the two sizes; what the engine adds to that growth is its own.
struct TBareAttribute {
  String name;
  String value;
};
static_assert(sizeof(TBareAttribute) <= sizeof(TDomAttr), "a bare attribute fits an attribute node's block");

struct TBareElement {
  std::vector<TBareAttribute*> list;
  std::unordered_map<std::u16string_view, TBareAttribute*> byName;

  void Set(const String& aName, const char16_t* aValue) {
    auto found = byName.find(aName);
    if (found != byName.end()) {
      found->second->value = aValue;
      return;
    }
    auto* a = new (::operator new(sizeof(TDomAttr))) TBareAttribute{aName, aValue};
    list.push_back(a);
    byName.emplace(a->name, a);
  }
  void Clear() {
    byName.clear();
    for (TBareAttribute* a : list) {
      a->~TBareAttribute();
      ::operator delete(a);
    }
    list.clear();
  }
  ~TBareElement() { Clear(); }
};

void BM_BareManyAttributes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<String> names;
  names.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) names.push_back(u"a" + IntToStr(i));
  bool complete = true;
  auto once = [&] {
    auto* e = new TBareElement;
    for (const String& n : names) e->Set(n, u"v");
    complete = complete && e->list.size() == static_cast<size_t>(count);
    e->Clear();
    for (const String& n : names) e->Set(n, u"v");
    delete e;
  };
  once();  // warm-up
  if (!complete) {
    state.SkipWithError("the element did not hold its attributes");
    return;
  }
  for (auto _ : state) once();
  state.counters["attributes"] = count;
  state.counters["s_per_attribute"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareManyAttributes)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

int Register() {
  nx_bench::AddRatio({"1 engine", "many attributes on one element: time per attribute, 16,000 / 1,000",
                      nx_bench::TRatioRow::kCounter, "BM_NxDomManyAttributes/16000", "BM_NxDomManyAttributes/1000",
                      "s_per_attribute", 1, "-"});
  nx_bench::AddRatio({"1 engine", "the same attributes kept bare: time per attribute, 16,000 / 1,000",
                      nx_bench::TRatioRow::kCounter, "BM_BareManyAttributes/16000", "BM_BareManyAttributes/1000",
                      "s_per_attribute", 1, "-"});
  // The engine's instructions per attribute stay the same from 1,000 to 16,000, but its
  // attributes, their names and its indexes outgrow the caches more than the bare ones do
  // (1.5 quiet, 2.1 to 3.5 on a busy machine). The bound is wide for that and still catches a
  // removal that turns quadratic again (the engine's growth sixteen times the bare one's).
  nx_bench::AddRatio({"1 engine", "many attributes, growth 16,000 / 1,000: engine / kept bare (linear: ~1)",
                      nx_bench::TRatioRow::kGrowth, "BM_NxDomManyAttributes/16000", "BM_BareManyAttributes/16000",
                      "s_per_attribute", 1, "<= 4.0", false, "BM_NxDomManyAttributes/1000",
                      "BM_BareManyAttributes/1000"});
  nx_bench::AddRatio({"1 engine", "build + free 100,000 nodes by API / libxml2", nx_bench::TRatioRow::kTime,
                      "BM_NxDomTree", "BM_LibXml2Tree", "", 1, "-"});
  nx_bench::AddRatio({"1 engine", "tree bytes per node by API / libxml2", nx_bench::TRatioRow::kCounter,
                      "BM_NxDomTree", "BM_LibXml2Tree", "bytes_per_node", 1, "<= 1.0", true});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("DOM tree by API")

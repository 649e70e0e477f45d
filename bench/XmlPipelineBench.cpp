// The engine's reading and writing pipeline on the 10,000-row payment order: parse
// alone, serialise alone and both, each against libxml2 doing the same in the same
// run. Times are thread CPU times averaged over every repetition after a warm-up;
// the closing lines print the ratios.
#include <benchmark/benchmark.h>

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

constexpr int kRows = 10000;

// Built on the first call and shared by both engines. In the parse benchmarks that call falls
// inside the loop, but in the warm-up, which is not reported. The names and messages carry &amp;,
// &lt; and &gt;, so parsing has to resolve entities and writing has to escape them again.
const std::string& OrderText() {
  static const std::string text = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WEXO-QV-PaymentOrder Type=\"L\" Date=\"20261212\">\n"
                    "  <Header Account=\"SK3112000000198742637541\" Currency=\"EUR\" Urgent=\"N\"/>\n";
    char row[640];
    for (int i = 0; i < kRows; ++i) {
      // For i = 9999 the row has No 10000, Amount 1009.99, VS 2026009999 and SS 8. The buffer is
      // counted in bytes, and the accented letters take two each in UTF-8.
      std::snprintf(row, sizeof row,
                    "  <Row No=\"%d\" Amount=\"%d.%02d\" VS=\"%010d\" KS=\"0308\" SS=\"%d\">\n"
                    "    <Account Iban=\"SK89 1100 0000 0026 %04d %04d\" Bank=\"1100\"/>\n"
                    "    <Name>Dodávateľ č. %d &amp; syn, s.r.o.</Name>\n"
                    "    <Message>Úhrada faktúry %d &lt;splatná&gt; do 31.12.</Message>\n"
                    "  </Row>\n",
                    i + 1, 10 + i % 9000, i % 100, 2026000000 + i, i % 97, i % 10000, (i * 7) % 10000, i, i);
      s += row;
    }
    s += "</WEXO-QV-PaymentOrder>\n";
    return s;
  }();
  return text;
}

// Our parse with predefined entities folded into text, as libxml2 builds it.
struct NxParse {
  // Declared before the parser, which is given its address, so that it is destroyed after it.
  TDomImplementation impl;
  TXmlToDomParser parser{nullptr};
  NxParse() {
    parser.SetDOMImpl(&impl);
    parser.SetKeepEntityRefs(false);
  }
  // The stream and the source are used up by a parse and made anew for each, while the parser is
  // reused. The caller deletes the document, and does so before this object goes.
  TDomDocument* Run(const std::string& text) {
    std::istringstream in(text);
    TXmlInputSource source(&in, String(), u"file:///order.xml", 65536, String(), false);
    return parser.Parse(&source);
  }
};

// A new writer is made for each call, so its set-up is part of the measured cost. A false result
// means that the output cannot be used.
bool NxWrite(TDomImplementation& impl, TDomDocument* doc, TMemoryStream& out) {
  TDomToXmlParser writer(nullptr);
  writer.SetDOMImpl(&impl);
  writer.SetBufferSize(65536);
  return writer.WriteToStream(doc, u"UTF-8", &out);
}

void BM_NxParse(benchmark::State& state) {
  NxParse p;
  for (auto _ : state) {
    TDomDocument* doc = p.Run(OrderText());
    if (!doc) {
      state.SkipWithError("parse failed");
      break;
    }
    // Only the parse is measured: freeing the tree is kept off the clock here and in BM_LxParse.
    state.PauseTiming();
    delete doc;
    state.ResumeTiming();
  }
}

void BM_NxSerialise(benchmark::State& state) {
  NxParse p;
  TDomDocument* doc = p.Run(OrderText());
  for (auto _ : state) {
    TMemoryStream out;
    // A failed parse before the loop is caught here too: the test of doc comes first, so a null
    // document never reaches the writer.
    if (!doc || !NxWrite(p.impl, doc, out)) {
      state.SkipWithError("write failed");
      break;
    }
    benchmark::DoNotOptimize(out.Memory());
  }
  // Reached after a failure as well; deleting a null pointer does nothing.
  delete doc;
}

void BM_NxParseAndSerialise(benchmark::State& state) {
  NxParse p;
  for (auto _ : state) {
    TDomDocument* doc = p.Run(OrderText());
    // The stream is released at the end of the iteration, after timing has resumed, so freeing the
    // output is measured, as xmlFree is in LxWrite.
    TMemoryStream out;
    if (!doc || !NxWrite(p.impl, doc, out)) {
      state.SkipWithError("failed");
      break;
    }
    benchmark::DoNotOptimize(out.Memory());
    state.PauseTiming();
    delete doc;
    state.ResumeTiming();
  }
}

#ifdef NX_BENCH_WITH_LIBXML2
xmlDocPtr LxParse() {
  const std::string& text = OrderText();
  // The length is passed as an int. A row is below 640 bytes, so 10,000 rows stay under 6.4 MB,
  // well within its range. libxml2 folds the predefined entities into the text even without an
  // option for it.
  return xmlReadMemory(text.data(), static_cast<int>(text.size()), "order.xml", nullptr, XML_PARSE_NONET);
}

void LxWrite(xmlDocPtr doc) {
  xmlChar* mem = nullptr;
  int size = 0;
  // The library allocates the output buffer and leaves it to the caller, who must release it with
  // xmlFree; freeing the document does not cover it.
  xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
  benchmark::DoNotOptimize(mem);
  xmlFree(mem);
}

void BM_LxParse(benchmark::State& state) {
  for (auto _ : state) {
    xmlDocPtr doc = LxParse();
    state.PauseTiming();
    xmlFreeDoc(doc);
    state.ResumeTiming();
  }
}

void BM_LxSerialise(benchmark::State& state) {
  xmlDocPtr doc = LxParse();
  for (auto _ : state) LxWrite(doc);
  xmlFreeDoc(doc);
}

void BM_LxParseAndSerialise(benchmark::State& state) {
  for (auto _ : state) {
    xmlDocPtr doc = LxParse();
    LxWrite(doc);
    state.PauseTiming();
    xmlFreeDoc(doc);
    state.ResumeTiming();
  }
}
#endif

// Each pair runs interleaved so both sides see the same load.
void Register() {
  // The name and function arrays are matched by index, and the loop's 3 is their length: a new
  // step needs an entry in each, and its name in main's list.
  const char* names[] = {"Parse", "Serialise", "ParseAndSerialise"};
  void (*nx[])(benchmark::State&) = {BM_NxParse, BM_NxSerialise, BM_NxParseAndSerialise};
#ifdef NX_BENCH_WITH_LIBXML2
  void (*lx[])(benchmark::State&) = {BM_LxParse, BM_LxSerialise, BM_LxParseAndSerialise};
#endif
  for (int i = 0; i < 3; ++i) {
    benchmark::RegisterBenchmark((std::string("Nx") + names[i]).c_str(), nx[i])
        ->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
#ifdef NX_BENCH_WITH_LIBXML2
    benchmark::RegisterBenchmark((std::string("Lx") + names[i]).c_str(), lx[i])
        ->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
#endif
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean") {
        // A new entry starts as {0, 0}. Repetitions of 40 and 44 ms leave {84, 2}, which main
        // turns into 42.
        auto& [sum, n] = results[r.run_name.function_name + (r.run_type == Run::RT_Iteration ? "" : "/mean")];
        sum += r.GetAdjustedCPUTime();
        ++n;
      }
  }
  std::map<std::string, std::pair<double, int>> results;
};

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"Parse", "Serialise", "ParseAndSerialise"}) {
    // Each repetition counts; with aggregates only, the mean of them does.
    auto find = [&](const std::string& key) {
      auto it = reporter.results.find(key);
      // The mean is used only when no single repetition was reported under the plain name.
      return it != reporter.results.end() ? it : reporter.results.find(key + "/mean");
    };
    auto ours = find(std::string("Nx") + name);
    auto theirs = find(std::string("Lx") + name);
    // A side that was filtered out or not built in leaves no entry, and its pair is passed over.
    if (ours == reporter.results.end() || theirs == reporter.results.end() || theirs->second.first <= 0) continue;
    // Each sum is divided by its own count first, so the sides may have different numbers of runs:
    // 42 against 30 ms prints 1.40.
    std::printf("ratio engine/libxml2 %-18s (%d rows): cpu %.2f\n", name, kRows,
                (ours->second.first / ours->second.second) / (theirs->second.first / theirs->second.second));
  }
  benchmark::Shutdown();
  return 0;
}

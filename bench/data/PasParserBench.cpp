// The completion parser's growth: parsing a unit whose interface declares 16,000 names
// in one scope against a unit of 1,000 of the same declarations, as time per byte of
// source. A parser that stays linear in the number of names gives a ratio near 1.
#include <string>

#include "base/lib/paspar/uISParser.h"
#include "bench/BenchSupport.h"

namespace {

using nx_bench::TRatioRow;

// Variables, constants, records, functions and procedures in turn.
String UnitText(int aDeclarations) {
  std::string s = "unit Big;\ninterface\n";
  char line[160];
  for (int i = 0; i < aDeclarations; ++i) {
    switch (i % 5) {
      case 0: std::snprintf(line, sizeof line, "var Value%d: Integer;\n", i); break;
      case 1: std::snprintf(line, sizeof line, "const Limit%d = %d;\n", i, i * 3); break;
      case 2: std::snprintf(line, sizeof line, "type TRec%d = record A, B: Integer; Name: string; end;\n", i); break;
      case 3:
        std::snprintf(line, sizeof line, "function Compute%d(A: Integer; const B: string): Boolean;\n", i);
        break;
      default: std::snprintf(line, sizeof line, "procedure Apply%d(var X: Double; Y: Integer);\n", i); break;
    }
    s += line;
  }
  s += "implementation\nend.\n";
  return Utf8ToString(s);
}

void BM_PasParserUnit(benchmark::State& state) {
  const int declarations = static_cast<int>(state.range(0));
  TStringList lines;
  lines.SetText(UnitText(declarations));
  const double bytes = static_cast<double>(lines.Text().size());
  auto once = [&] {
    TJBPasPar parser;
    parser.Parse(&lines, u"Big", false);
    return parser.RootEntity()->KindPars().Count();
  };
  // Variables, constants, types and the routine headings of the interface are each an
  // entity of the unit's scope.
  const Integer entities = once();
  const Integer expected = declarations;
  if (entities != expected) {
    const std::string why = "unexpected entities: " + std::to_string(entities) + " for " + std::to_string(expected);
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(once());
  state.counters["declarations"] = declarations;
  state.counters["entities"] = entities;
  state.counters["chars"] = bytes;
  // Seconds per character of source (the inverse of a rate over all iterations).
  state.counters["s_per_char"] = benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

int Register() {
  for (int n : {1000, 16000})
    benchmark::RegisterBenchmark("PasParser/Unit", BM_PasParserUnit)->Arg(n)->Unit(benchmark::kMillisecond);
  nx_bench::AddRatio({"pascal parser", "time per character, 16,000 declarations / 1,000 (linear: ~1)",
                      TRatioRow::kCounter, "PasParser/Unit/16000", "PasParser/Unit/1000", "s_per_char", 1,
                      "<= 1.3"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Pascal parser")

// Match throughput of the framework's regular expressions (TNxRegEx over the wide
// regular-expression class) against calling libpcre2-16 directly, in the same run:
// both sides find every match of the same pattern, with the same compile and match
// options, in the same 10,000-line UTF-16 text and copy each matched text out. The
// closing line prints the wrapper's overhead as a time ratio.
#include <benchmark/benchmark.h>


#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/Pcre2Baseline.h"
#include "nx/zud/regex/iRegex.h"

namespace {

constexpr int kLines = 10000;
// A date, an amount and an account in statement-like lines.
constexpr char16_t kPattern[] = u"(\\d{2})\\.(\\d{2})\\.(\\d{4}) +(\\d+,\\d{2}) +(SK\\d{22})";

const String& Subject() {
  static const String text = [] {
    std::string s;
    char line[160];
    for (int i = 0; i < kLines; ++i) {
      std::snprintf(line, sizeof line, "%02d.%02d.%04d   %d,%02d   SK%022d  Úhrada faktúry č. %d\n", 1 + i % 28,
                    1 + i % 12, 2000 + i % 27, 10 + i % 9000, i % 100, 31120000 + i, i);
      s += line;
    }
    return Utf8ToString(s);
  }();
  return text;
}

void BM_NxRegExFindAll(benchmark::State& state) {
  TNxRegEx re;
  re.SetRegEx(kPattern);
  re.SetSubject(Subject());
  re.Study();
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (bool m = re.Match(); m; m = re.MatchAgain()) {
      String found = re.MatchedExpression();
      benchmark::DoNotOptimize(found.data());
      ++matches;
    }
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_NxRegExFindAll)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);

// The options TNxRegEx gives every pattern: Unicode properties, any newline, no empty
// match; the same limits as the wrapper's defaults.
void BM_Pcre2FindAll(benchmark::State& state) {
  const String& subject = Subject();
  const auto* text = reinterpret_cast<PCRE2_SPTR16>(subject.data());
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_compile_context_16* cc = pcre2_compile_context_create_16(nullptr);
  pcre2_set_newline_16(cc, PCRE2_NEWLINE_ANY);
  pcre2_code_16* code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(kPattern), PCRE2_ZERO_TERMINATED, PCRE2_UCP,
                                         &error, &offset, cc);
  pcre2_compile_context_free_16(cc);
  if (!code) {
    state.SkipWithError("compile failed");
    return;
  }
  pcre2_match_data_16* md = pcre2_match_data_create_from_pattern_16(code, nullptr);
  pcre2_match_context_16* mc = nx_bench::NewLimitedMatchContext();
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    PCRE2_SIZE start = 0;
    while (pcre2_match_16(code, text, subject.size(), start, PCRE2_NOTEMPTY, md, mc) >= 0) {
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer_16(md);
      String found(subject, ov[0], ov[1] - ov[0]);
      benchmark::DoNotOptimize(found.data());
      ++matches;
      start = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    }
  }
  state.counters["matches"] = static_cast<double>(matches);
  pcre2_match_context_free_16(mc);
  pcre2_match_data_free_16(md);
  pcre2_code_free_16(code);
}
BENCHMARK(BM_Pcre2FindAll)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);

int Register() {
  nx_bench::AddRatio({"regex", "TNxRegEx find all, " + std::to_string(kLines) + " lines / PCRE2",
                      nx_bench::TRatioRow::kTime, "BM_NxRegExFindAll/min_warmup_time:0.200",
                      "BM_Pcre2FindAll/min_warmup_time:0.200", "", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Regular expressions")

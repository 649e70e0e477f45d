// Tokenizing a 1 MB SQL script with the SQL tokenizer, against the same first-match-wins
// walk over the same 62 rules calling libpcre2-16 directly (same patterns, same compile
// and match options, same limits, every token's text copied out). The tokenizer's
// tokens per second, and the time ratio. The tokenizer does not run a rule whose pattern
// cannot start with the character at the position, so it calls the library less often
// than the plain walk does.
#include <benchmark/benchmark.h>


#include <string>
#include <vector>

#include "base/lib/Core/backend/sql/uSql.h"
#include "bench/BenchSupport.h"
#include "bench/Pcre2Baseline.h"

namespace {

// A script of select, insert and update statements with comments, strings, parameters,
// replacements and section markers, repeated up to 1 MB.
const String& Script() {
  static const String script = [] {
    const String block =
        u"/* Položky dokladu */\r\n"
        u"SELECT A.ID, A.Code AS Kod, B.Name, COUNT(*) FROM Item A\r\n"
        u"  LEFT JOIN Header B ON B.ID = A.Parent_ID {JOIN}\r\n"
        u"WHERE A.Kind = :KIND AND A.Name <> 'O''Brien' {ANDWHERE} -- filter\n"
        u"  AND A.Price >= 12.50 OR A.Code || '%' = %MACRO% AND A.X = {$ALIAS}\r\n"
        u"GROUP BY A.ID, A.Code, B.Name ORDER BY A.Code DESC;\r\n"
        u"#ORA UPDATE Item SET Price = Price * 1.2 WHERE ID IN (SELECT ID FROM Tmp);\r\n"
        u"#MS INSERT INTO \"Log Table\" (ID, Text) VALUES (:ID, N'zmena');\r\n";
    String s;
    while (s.size() < 1024 * 1024 / sizeof(char16_t)) s += block;
    return s;
  }();
  return script;
}

void BM_SqlTokenizer(benchmark::State& state) {
  const String& script = Script();
  int64_t tokens = 0;
  for (auto _ : state) {
    tokens = 0;
    for (TIntfPtr<INxSqlTokenizer> t = TNxSqlTokenizer::New(script); !t->Eof(); t->Next()) {
      String value = t->GetCurrent()->GetValue();
      benchmark::DoNotOptimize(value.data());
      ++tokens;
    }
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["tokens_per_s"] =
      benchmark::Counter(static_cast<double>(tokens) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SqlTokenizer)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);

// The rules compiled as the expression object compiles them: case ignored, anchored,
// Unicode properties, any newline; matched refusing an empty match.
void BM_Pcre2RuleWalk(benchmark::State& state) {
  const String& script = Script();
  const auto* text = reinterpret_cast<PCRE2_SPTR16>(script.data());
  Integer count = 0;
  const TNxSqlTokenizer::TRuleDef* rules = TNxSqlTokenizer::Rules(count);
  pcre2_compile_context_16* cc = pcre2_compile_context_create_16(nullptr);
  pcre2_set_newline_16(cc, PCRE2_NEWLINE_ANY);
  std::vector<pcre2_code_16*> codes;
  for (Integer i = 0; i < count; ++i) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    codes.push_back(pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(rules[i].Pattern), PCRE2_ZERO_TERMINATED,
                                     PCRE2_CASELESS | PCRE2_ANCHORED | PCRE2_UCP, &error, &offset, cc));
    if (!codes.back()) {
      state.SkipWithError("compile failed");
      return;
    }
  }
  pcre2_compile_context_free_16(cc);
  pcre2_match_data_16* md = pcre2_match_data_create_16(16, nullptr);
  pcre2_match_context_16* mc = nx_bench::NewLimitedMatchContext();
  int64_t tokens = 0;
  for (auto _ : state) {
    tokens = 0;
    PCRE2_SIZE pos = 0;
    while (pos < script.size()) {
      bool matched = false;
      for (pcre2_code_16* code : codes)
        if (pcre2_match_16(code, text, script.size(), pos, PCRE2_NOTEMPTY, md, mc) >= 0) {
          const PCRE2_SIZE* ov = pcre2_get_ovector_pointer_16(md);
          String value(script, ov[0], ov[1] - ov[0]);
          benchmark::DoNotOptimize(value.data());
          pos = ov[1];
          matched = true;
          break;
        }
      if (!matched) {
        state.SkipWithError("no rule matched");
        break;
      }
      ++tokens;
    }
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  pcre2_match_context_free_16(mc);
  pcre2_match_data_free_16(md);
  for (pcre2_code_16* code : codes) pcre2_code_free_16(code);
}
BENCHMARK(BM_Pcre2RuleWalk)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"sql", "SQL tokenizer, 1 MB script / the same rule walk on PCRE2",
                      TRatioRow::kTime, "BM_SqlTokenizer/min_warmup_time:0.200", "BM_Pcre2RuleWalk/min_warmup_time:0.200",
                      "", 1, "<= 2.0"});
  nx_bench::AddRatio({"sql", "SQL tokenizer, 1 MB script, tokens per second", TRatioRow::kValue,
                      "BM_SqlTokenizer/min_warmup_time:0.200", "", "tokens_per_s", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("SQL tokenizer")

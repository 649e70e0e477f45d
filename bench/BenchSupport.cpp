#include "bench/BenchSupport.h"

#include <time.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <optional>
#include <random>

// ---------------------------------------------------------------------------
// The heap meter: the executable's own malloc family, in front of glibc's, counts the
// usable size of every block. Shared libraries loaded later (the driver module) bind
// to these definitions too.

extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};
// Counting from the first block on; a run that measures time turns it off once, before
// main, and never back on: a block counted is then never subtracted, but nothing reads
// the meter any more, so no count is ever out of balance for a reader.
bool gCounting = true;

inline void Counted(void* p) {
  if (!p || !gCounting) return;
  const size_t size = malloc_usable_size(p);
  size_t live = gLive.fetch_add(size, std::memory_order_relaxed) + size;
  size_t peak = gPeak.load(std::memory_order_relaxed);
  while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}
inline void Uncounted(void* p) {
  if (p && gCounting) gLive.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  Counted(p);
  return p;
}
void free(void* p) {
  Uncounted(p);
  __libc_free(p);
}
void* calloc(size_t n, size_t s) {
  void* p = __libc_calloc(n, s);
  Counted(p);
  return p;
}
void* realloc(void* old, size_t n) {
  size_t before = old ? malloc_usable_size(old) : 0;
  if (!gCounting) return __libc_realloc(old, n);
  void* p = __libc_realloc(old, n);
  if (p) {
    gLive.fetch_sub(before, std::memory_order_relaxed);
    Counted(p);
  } else if (n == 0 && old) {
    gLive.fetch_sub(before, std::memory_order_relaxed);
  }
  return p;
}
void* memalign(size_t a, size_t n) {
  void* p = __libc_memalign(a, n);
  Counted(p);
  return p;
}
void* aligned_alloc(size_t a, size_t n) { return memalign(a, n); }
int posix_memalign(void** out, size_t a, size_t n) {
  void* p = memalign(a, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void* valloc(size_t n) { return memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), n); }
void* pvalloc(size_t n) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return memalign(page, (n + page - 1) / page * page);
}
}

namespace nx_bench {

namespace {
THeapMeterMode ModeFromEnvironment() {
  const char* v = std::getenv("NX_BENCH_HEAP_METER");
  if (!v) return THeapMeterMode::kBoth;
  if (std::strcmp(v, "off") == 0) return THeapMeterMode::kOff;
  if (std::strcmp(v, "only") == 0) return THeapMeterMode::kOnly;
  return THeapMeterMode::kBoth;
}
THeapMeterMode gMode = THeapMeterMode::kBoth;
// Before every other initialiser of the executable (libc's own are done by then).
__attribute__((constructor(101))) void ChooseHeapMeterMode() {
  gMode = ModeFromEnvironment();
  if (gMode == THeapMeterMode::kOff) gCounting = false;
}
}  // namespace

THeapMeterMode HeapMeterMode() { return gMode; }
bool HeapMeterOn() { return gMode != THeapMeterMode::kOff; }

size_t HeapLive() { return gLive.load(std::memory_order_relaxed); }
void HeapResetPeak() { gPeak.store(gLive.load(std::memory_order_relaxed), std::memory_order_relaxed); }
size_t HeapPeak() { return gPeak.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// Rows and the reporter

namespace {

std::vector<TRatioRow>& Rows() {
  static std::vector<TRatioRow> rows;
  return rows;
}

struct TTotals {
  double cpuSeconds = 0;
  double iterations = 0;
  int runs = 0;
  std::map<std::string, double> counterSums;
  double MeanCpu() const { return iterations > 0 ? cpuSeconds / iterations : 0; }
  bool Has(const std::string& c) const { return counterSums.count(c) != 0; }
  double Counter(const std::string& c) const { return runs > 0 ? counterSums.at(c) / runs : 0; }
};
// What one round measured, by benchmark name.
using TRoundTotals = std::map<std::string, TTotals>;

// Keeps the console output and sums every run of every benchmark, round by round: the
// round Main is running, or a run's repetition when one call runs all repetitions.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  bool ReportContext(const Context& context) override {
    // Main runs the library once per benchmark and round; the machine is described once.
    if (fContextShown) return true;
    fContextShown = true;
    return ConsoleReporter::ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const size_t round = fRepetitionsAreRounds ? static_cast<size_t>(r.repetition_index) : fRound;
      if (rounds.size() <= round) rounds.resize(round + 1);
      TTotals& t = rounds[round][r.run_name.str()];
      t.cpuSeconds += r.cpu_accumulated_time;
      t.iterations += static_cast<double>(r.iterations);
      ++t.runs;
      for (const auto& [name, counter] : r.counters) t.counterSums[name] += counter.value;
    }
  }
  std::vector<TRoundTotals> rounds;
  size_t fRound = 0;
  bool fRepetitionsAreRounds = false;

 private:
  bool fContextShown = false;
};

std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

std::string Figure(double v) {
  if (v >= 100) return Fixed(v, 0);
  if (v >= 10) return Fixed(v, 1);
  if (v >= 0.1) return Fixed(v, 2);
  if (v >= 0.001 || v <= 0) return Fixed(v, 3);
  // Seconds per character and the like: three figures, not a row of zeros.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

}  // namespace

void AddRatio(const TRatioRow& aRow) { Rows().push_back(aRow); }

namespace {
// The bound of a row's goal written "<= x", or a negative number when the row has none to
// keep. A stretch row (its group says so) names an aim beyond the goal, not a goal.
double GoalBound(const TRatioRow& aRow) {
  if (aRow.goal.find("stretch") != std::string::npos || aRow.target.rfind("<=", 0) != 0) return -1;
  char* end = nullptr;
  const double bound = std::strtod(aRow.target.c_str() + 2, &end);
  return end != aRow.target.c_str() + 2 && bound > 0 ? bound : -1;
}

bool OptionGiven(int argc, char** argv, const char* aOption) {
  const size_t length = std::strlen(aOption);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], aOption, length) == 0) return true;
  return false;
}

// The rows this run prints: times without the meter, heap figures with it; the guard only
// the rows that have a goal.
bool RowInRun(const TRatioRow& aRow) {
  if (aRow.heap ? gMode == THeapMeterMode::kOff : gMode == THeapMeterMode::kOnly) return false;
  return !GuardMode() || GoalBound(aRow) > 0;
}
}  // namespace

bool GuardMode() {
  const char* v = std::getenv("NX_BENCH_GUARD");
  return v && *v && std::strcmp(v, "0") != 0;
}

namespace {
// A filter that matches exactly the names given, whole ("A/1" does not also match "A/10").
std::string ExactNames(const std::vector<std::string>& aNames) {
  std::string names;
  for (const std::string& n : aNames) names += (names.empty() ? "^(" : "|") + n;
  for (size_t p = 0; (p = names.find_first_of(".+*?[]{}\\", p)) != std::string::npos; p += 2) names.insert(p, "\\");
  return names + ")$";
}

// A row's figure in one round: the ratio (or the value), and the two sides it came from.
struct TRowFigure {
  double value = 0;
  double ours = 0;
  double peer = 0;
  bool hasPeer = false;  // a peer figure to print
};

std::optional<TRowFigure> RowFigure(const TRatioRow& aRow, const TRoundTotals& aTotals) {
  auto ours = aTotals.find(aRow.ours);
  if (ours == aTotals.end()) return std::nullopt;
  TRowFigure f;
  if (aRow.kind == TRatioRow::kTime) {
    auto peer = aTotals.find(aRow.peer);
    if (peer == aTotals.end() || peer->second.MeanCpu() <= 0) return std::nullopt;
    f.ours = ours->second.MeanCpu();
    f.peer = peer->second.MeanCpu();
    f.value = f.ours / f.peer;
    f.hasPeer = true;
    return f;
  }
  if (aRow.kind == TRatioRow::kValue && aRow.counter.empty()) {
    f.value = f.ours = ours->second.MeanCpu();
    return f;
  }
  if (!ours->second.Has(aRow.counter)) return std::nullopt;
  f.ours = ours->second.Counter(aRow.counter);
  if (aRow.kind == TRatioRow::kGrowth) {
    // Each side's growth from its small case; no growth to compare where a side is missing.
    auto growth = [&](const std::string& aLarge, const std::string& aSmall) -> std::optional<double> {
      auto large = aTotals.find(aLarge);
      auto small = aTotals.find(aSmall);
      if (large == aTotals.end() || small == aTotals.end() || !large->second.Has(aRow.counter) ||
          !small->second.Has(aRow.counter) || small->second.Counter(aRow.counter) <= 0)
        return std::nullopt;
      return large->second.Counter(aRow.counter) / small->second.Counter(aRow.counter);
    };
    const auto oursGrowth = growth(aRow.ours, aRow.oursBase);
    const auto peerGrowth = growth(aRow.peer, aRow.peerBase);
    if (!oursGrowth || !peerGrowth || *peerGrowth <= 0) return std::nullopt;
    f.ours = *oursGrowth;
    f.peer = *peerGrowth;
    f.value = f.ours / f.peer;
    f.hasPeer = true;
    return f;
  }
  if (aRow.kind == TRatioRow::kValue) {
    f.value = f.ours;
    return f;
  }
  f.peer = aRow.divisor;
  if (!aRow.peer.empty()) {
    auto peer = aTotals.find(aRow.peer);
    if (peer == aTotals.end() || !peer->second.Has(aRow.counter)) return std::nullopt;
    f.peer = peer->second.Counter(aRow.counter);
  }
  f.hasPeer = true;
  f.value = f.peer > 0 ? f.ours / f.peer : -1;  // below zero: no ratio (a peer of nothing)
  return f;
}

// The middle value (the mean of the two middle ones for an even count).
double Median(std::vector<double> aValues) {
  std::sort(aValues.begin(), aValues.end());
  const size_t n = aValues.size();
  return n % 2 ? aValues[n / 2] : (aValues[n / 2 - 1] + aValues[n / 2]) / 2;
}

// The rounds of a run: five unless the command line asks for another number of
// repetitions; the guard's one.
int RoundCount(int argc, char** argv, bool aGuard) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0) return std::max(1, std::atoi(argv[i] + 24));
  return aGuard ? 1 : 5;
}
}  // namespace

int Main(int argc, char** argv, const char* aTitle) {
  // glibc keeps what is freed, so returning pages does not count for either side.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 64 << 20);

  const bool guard = GuardMode();
  const int roundCount = RoundCount(argc, argv, guard);
  const bool userFilter = OptionGiven(argc, argv, "--benchmark_filter");
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_repetitions=", 24) != 0) args.push_back(argv[i]);
  // Main runs the rounds itself: one repetition a call, ours and the peer in turn. A filter
  // given on the command line is run as it stands, its repetitions counted as the rounds.
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(userFilter ? roundCount : 1);
  args.push_back(repetitions.data());
  // The guard's short form: each benchmark timed for a tenth of a second (the untimed first
  // pass of every body stays).
  static char shortTime[] = "--benchmark_min_time=0.1";
  if (guard && !OptionGiven(argc, argv, "--benchmark_min_time")) args.push_back(shortTime);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());

  // The benchmarks the rows of this run read, each once.
  std::vector<std::string> rowNames, allRowNames;
  for (const TRatioRow& row : Rows())
    for (const std::string* n : {&row.ours, &row.oursBase, &row.peer, &row.peerBase}) {
      if (n->empty()) continue;
      if (std::find(allRowNames.begin(), allRowNames.end(), *n) == allRowNames.end()) allRowNames.push_back(*n);
      if (RowInRun(row) && std::find(rowNames.begin(), rowNames.end(), *n) == rowNames.end()) rowNames.push_back(*n);
    }
  const bool rowsOnly = gMode == THeapMeterMode::kOnly || guard;
  if (rowsOnly && rowNames.empty()) {
    std::printf("%s: no rows %s\n", aTitle, guard ? "with a goal in this run" : "read the heap meter");
    return 0;
  }

  TRatioReporter reporter;
  if (userFilter) {
    reporter.fRepetitionsAreRounds = true;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    // Round by round, each benchmark once, in the order the program registers them (ours
    // beside its peer; a benchmark that needs a small process runs before the large ones, as
    // in one pass), so a slow spell of the machine meets both sides of a round alike.
    const std::string rowFilter = ExactNames(rowNames);
    for (int round = 0; round < roundCount; ++round) {
      reporter.fRound = static_cast<size_t>(round);
      benchmark::RunSpecifiedBenchmarks(&reporter, rowFilter);
    }
    // Benchmarks no row reads are printed once. (The library says on its error stream when
    // there are none, which is no fault here.)
    if (!rowsOnly) {
      reporter.fRound = 0;
      std::fflush(stderr);
      const int savedErr = dup(2);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
      benchmark::RunSpecifiedBenchmarks(&reporter, allRowNames.empty() ? std::string(".") : "-" + ExactNames(allRowNames));
      std::fflush(stderr);
      if (savedErr >= 0) dup2(savedErr, 2);
      if (null >= 0) close(null);
      if (savedErr >= 0) close(savedErr);
    }
  }

  std::FILE* table = nullptr;
  if (const char* path = std::getenv("NX_BENCH_TABLE"); path && *path) table = std::fopen(path, "a");
  std::printf("\n%s: the median of %d rounds (ours and the peer in turn; CPU time per iteration), the spread from the "
              "least to the most\n",
              aTitle, roundCount);
  int failures = 0;
  for (const TRatioRow& row : Rows()) {
    if (!RowInRun(row)) continue;
    const double bound = GoalBound(row);
    std::vector<double> values, ours, peers;
    bool hasPeer = false;
    for (const TRoundTotals& totals : reporter.rounds)
      if (auto f = RowFigure(row, totals)) {
        values.push_back(f->value);
        ours.push_back(f->ours);
        peers.push_back(f->peer);
        hasPeer = f->hasPeer;
      }
    if (values.empty()) {
      // A row whose benchmarks did not run is left out; the guard counts it as failed,
      // since a benchmark that stopped running would otherwise hide its fall.
      if (guard) {
        std::printf("  GUARD FAILED  %-52s did not run (%s)\n", row.measure.c_str(), row.ours.c_str());
        ++failures;
      }
      continue;
    }
    const double number = Median(values);
    const double least = *std::min_element(values.begin(), values.end());
    const double most = *std::max_element(values.begin(), values.end());
    const bool time = row.kind == TRatioRow::kTime;
    const bool plainValue = row.kind == TRatioRow::kValue;
    auto valueText = [&](double v) { return v < 0 ? std::string("-") : plainValue ? Figure(v) : Fixed(v, 2); };
    auto sideText = [&](double v) {
      return time ? Figure(v * 1e3) + " ms" : plainValue && row.counter.empty() ? Figure(v) + " s" : Figure(v);
    };
    const std::string value = valueText(number);
    const std::string spread =
        values.size() < 2 ? std::string("-") : valueText(least) + "-" + valueText(most) + " (" + std::to_string(values.size()) + ")";
    const std::string oursText = sideText(Median(ours));
    const std::string peerText = hasPeer ? sideText(Median(peers)) : "";
    std::string peerName = row.peer.empty() ? "-" : row.peer;
    std::printf("  %-12s %-52s %8s  %-18s (%s; %s %s)  target %s\n", row.goal.c_str(), row.measure.c_str(),
                value.c_str(), spread.c_str(), oursText.c_str(), peerName.c_str(), peerText.c_str(),
                row.target.c_str());
    if (table)
      std::fprintf(table, "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", row.goal.c_str(), row.measure.c_str(), value.c_str(),
                   spread.c_str(), row.target.c_str(), oursText.c_str(), peerText.empty() ? "-" : peerText.c_str());
    if (guard && bound > 0 && !(number >= 0 && number <= 2 * bound)) {
      std::printf("  GUARD FAILED  %-52s %s is more than twice its goal %s\n", row.measure.c_str(), value.c_str(),
                  row.target.c_str());
      ++failures;
    }
  }
  if (table) std::fclose(table);
  benchmark::Shutdown();
  if (guard) std::printf("%s: guard %s\n", aTitle, failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Helpers

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TTempDir::TTempDir(const std::string& aName) {
  std::string pattern = (std::filesystem::temp_directory_path() / (aName + "_XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  fPath = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(fPath, ec);
}

const std::string& PaymentOrderLikeText() {
  static const std::string text = [] {
    constexpr int kRows = 10000;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WEXO-QV-PaymentOrder Type=\"L\" Date=\"20261212\">\n"
                    "  <Header Account=\"SK3112000000198742637541\" Currency=\"EUR\" Urgent=\"N\"/>\n";
    char row[640];
    for (int i = 0; i < kRows; ++i) {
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

std::string GenericDocumentText(size_t aBytes) {
  std::mt19937 random(56);
  static const char* const kWords[] = {"alfa",  "beta",    "gama",     "delta", "epsilon", "žltý",  "kôň",
                                       "úhrada", "faktúra", "Straße",  "naïve", "東京",    "данные", "x",
                                       "42",    "3.14159", "2026-12-12", "ok",  "value",   "item",  "€100"};
  auto word = [&] { return std::string(kWords[random() % (sizeof kWords / sizeof *kWords)]); };
  auto sentence = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + word();
    return s;
  };
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a generic document -->\n<catalogue version=\"2\">\n";
  for (int record = 0; s.size() < aBytes; ++record) {
    s += "  <record id=\"r" + std::to_string(record) + "\" kind=\"" + word() + "\" flag=\"" +
         (record % 3 ? "yes" : "no") + "\">\n";
    s += "    <title lang=\"sk\">" + sentence(4) + "</title>\n";
    s += "    <body>" + sentence(6) + " <em>" + word() + "</em> " + sentence(5) + " &amp; " + word() +
         " &#x20AC;" + std::to_string(record % 1000) + " &lt;" + word() + "&gt;</body>\n";
    s += "    <values>";
    for (int v = 0; v < 6; ++v) s += "<v n=\"" + std::to_string(v) + "\">" + std::to_string(random() % 100000) + "</v>";
    s += "</values>\n";
    if (record % 7 == 0) s += "    <!-- " + sentence(3) + " -->\n";
    if (record % 11 == 0) s += "    <raw><![CDATA[" + sentence(3) + " <not markup> & ]]></raw>\n";
    if (record % 13 == 0) s += "    <?audit " + word() + "?>\n";
    s += "    <nested><a><b><c attr=\"" + word() + "\">" + word() + "</c></b></a></nested>\n";
    s += "  </record>\n";
  }
  s += "</catalogue>\n";
  return s;
}

std::string ToUtf16Document(const std::string& aUtf8) {
  std::string body = aUtf8;
  const std::string from = "encoding=\"UTF-8\"", to = "encoding=\"UTF-16\"";
  if (size_t p = body.find(from); p != std::string::npos) body.replace(p, from.size(), to);
  std::string out = "\xFF\xFE";
  out.reserve(body.size() * 2 + 2);
  auto put = [&](uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < body.size();) {
    unsigned char c = static_cast<unsigned char>(body[i]);
    uint32_t cp;
    int n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if (c < 0xE0) {
      cp = c & 0x1F;
      n = 2;
    } else if (c < 0xF0) {
      cp = c & 0x0F;
      n = 3;
    } else {
      cp = c & 0x07;
      n = 4;
    }
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(body[i + k]) & 0x3F);
    i += static_cast<size_t>(n);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

std::string DeepDocumentText(int aDepth) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  for (int i = 0; i < aDepth; ++i) s += "<level n=\"" + std::to_string(i) + "\">t" + std::to_string(i);
  for (int i = 0; i < aDepth; ++i) s += "</level>";
  s += "\n";
  return s;
}

}  // namespace nx_bench

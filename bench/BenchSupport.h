// What every benchmark of bench/ shares: the heap meter, the warm-up, the ratio rows and
// the main function that runs the benchmarks and prints the rows.
//
// Times are thread CPU times. Main runs the benchmarks in rounds (five unless the command
// line asks for another number of repetitions): in every round each benchmark a row reads
// runs once, in the order the program registers them (ours beside its peer), so a slow
// spell of a shared machine meets both sides of a round alike. A row is the median of its rounds' ratios (each the
// summed CPU time over the summed iterations of the round), printed with its spread, the
// least and the most round. Every benchmark runs its body once untimed before its timed
// loop, so first-touch page faults stay out of the figures. glibc is
// told to keep freed memory (no trimming, no mmap for large blocks), so the cost of
// returning pages to the system does not hide either side's own cost.
//
// `make bench` sets NX_BENCH_TABLE to a file; each benchmark appends its rows there and
// scripts/bench.sh prints them all as one table.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nx_bench {

// ---- the heap meter: every malloc of the process (our code, libxml2, the module) is
// counted with its usable size. The meter costs time in every allocation, so times and
// heap figures are measured in separate runs, chosen by NX_BENCH_HEAP_METER:
// - "off": the meter counts nothing for the whole run; rows that read it are left out;
// - "only": only the rows that read the meter are printed, and only the benchmarks they
//   name are run (unless a --benchmark_filter is given);
// - unset (or anything else): one run with the meter on prints every row.
enum class THeapMeterMode { kBoth, kOff, kOnly };
THeapMeterMode HeapMeterMode();
// Whether the meter counts in this run (a benchmark reports heap counters only then).
bool HeapMeterOn();
size_t HeapLive();
// Starts a new peak at the bytes live now.
void HeapResetPeak();
size_t HeapPeak();

// The peak heap over the bytes live at its start, while the scope lives.
class THeapScope {
 public:
  THeapScope() : fBase(HeapLive()) { HeapResetPeak(); }
  size_t PeakAbove() const { return HeapPeak() - fBase; }
  size_t LiveAbove() const { return HeapLive() > fBase ? HeapLive() - fBase : 0; }

 private:
  size_t fBase;
};

// ---- ratio rows

// A row of the closing table. Kind kTime: the mean CPU time per iteration of `ours`
// over that of `peer`. Kind kCounter: the mean of a counter of `ours` over the same
// counter of `peer` (or over the value `divisor` when `peer` is empty). Kind kValue:
// the mean counter of `ours` itself, or without a counter its mean CPU seconds. Kind
// kGrowth: how much more a counter of ours grows than the peer's from a small case to a
// large one, (ours / oursBase) over (peer / peerBase), each side's growth printed beside
// it. A row whose benchmarks did not run is left out.
struct TRatioRow {
  enum TKind { kTime, kCounter, kValue, kGrowth };
  std::string goal;     // "1 engine", "2 statement", ...
  std::string measure;  // what the row compares
  TKind kind = kTime;
  std::string ours;     // benchmark name
  std::string peer;     // benchmark name, or empty
  std::string counter;  // for kCounter and kValue
  double divisor = 1;   // for kCounter without a peer
  std::string target;   // the goal's bound as text, e.g. "<= 1.0"
  bool heap = false;    // the row's counter comes from the heap meter
  std::string oursBase = "";  // for kGrowth: the small case of ours
  std::string peerBase = "";  // for kGrowth: the small case of the peer
};

void AddRatio(const TRatioRow& aRow);

// Runs the registered benchmarks round by round, then prints the rows (and appends them to
// $NX_BENCH_TABLE when set). A --benchmark_filter on the command line runs as it stands, its
// repetitions counted as the rounds. Benchmarks no row reads run once, after the rounds.
//
// The guard (NX_BENCH_GUARD=1, run through scripts/bench-guard.sh): only the
// benchmarks read by rows whose goal is a bound ("<= x"; stretch rows name an aim, not a
// goal) run, once each and briefly, and the program fails when such a row comes out above
// twice its bound or does not come out at all. Twice the goal leaves room for a busy
// machine and still catches a real fall.
int Main(int argc, char** argv, const char* aTitle);
bool GuardMode();

// ---- helpers

// The CPU seconds this thread has used; the benchmarks that time both sides by hand take
// their differences, so a loaded machine's waits count on neither side.
double ThreadCpuSeconds();

// A folder of its own under the system's temporary folder, removed at the end.
class TTempDir {
 public:
  explicit TTempDir(const std::string& aName);
  ~TTempDir();
  const std::filesystem::path& Path() const { return fPath; }

 private:
  std::filesystem::path fPath;
};

// The host's 10,000-row payment-order-like document of the engine benchmarks (UTF-8).
const std::string& PaymentOrderLikeText();
// A generic document of about aBytes bytes (UTF-8): nested records with attributes,
// mixed content, character and entity references, comments, CDATA and processing
// instructions.
std::string GenericDocumentText(size_t aBytes);
// The UTF-8 document re-encoded as UTF-16LE with a byte-order mark and its declaration
// naming UTF-16.
std::string ToUtf16Document(const std::string& aUtf8);
// aDepth nested elements, each with an attribute and a little text.
std::string DeepDocumentText(int aDepth);

}  // namespace nx_bench

// Every benchmark file ends with this.
#define NX_BENCH_MAIN(title) \
  int main(int argc, char** argv) { return nx_bench::Main(argc, argv, title); }

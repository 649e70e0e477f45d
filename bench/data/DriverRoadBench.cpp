// The driver's two roads through the module's exports, loaded with dlopen as the host
// loads it:
// - the statement import of 25,000, 50,000 and 100,000 movements (an ABO file in
//   windows-1250) against an in-process iconv pass CP1250 -> UTF-16LE over the same
//   file (reading the file included on both sides), with the import's peak heap over
//   the size of the statement document it produces, and per movement (the heap only: the
//   statement's rows and texts live in pages of its own, which the host's peak resident
//   size below counts);
// - the payment export of a 10,000-row order (the host's XML), its time and its peak
//   heap over the size of the order document.
// - the statement import of 100,000 movements end to end as the host sees it: the host
//   program `vurhost receive-statement` run as a process of its own, loading the module
//   and writing the statement document to a file; its CPU time (user and system) against
//   the iconv program doing the same conversion file to file, and its peak resident memory
//   over the document's size. Each run
//   writes a new file, as a host receiving a day's statement does: the previous run's
//   document is removed first, since overwriting an 84 MB file the file system has not
//   yet written out charges the writer for dropping it (on ext4 about 0.25 s of system
//   time, more than the whole import).
// - the payment export of the 10,000-row order as the host sees it: `vurhost send-payment`
//   on the order file, its peak resident memory above its idle size (the same host
//   exporting a one-row order) over the order file's size.
// Times and heap figures come from separate runs (NX_BENCH_HEAP_METER, BenchSupport.h):
// without the meter no heap counter is reported.
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/lib/Core/data/uParams.h"
#include "bench/BenchSupport.h"

namespace {

using nx_bench::TRatioRow;
namespace fs = std::filesystem;

// ---- the module

void* Module() {
  static void* handle = [] {
    // The module of this build, or the one NX_BENCH_MODULE names (another build's).
    const char* path = std::getenv("NX_BENCH_MODULE");
    void* h = dlopen(path && *path ? path : NX_BENCH_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      std::fprintf(stderr, "%s\n", dlerror());
      std::exit(1);
    }
    return h;
  }();
  return handle;
}

template <class F>
F Fn(const char* aName) {
  void* p = dlsym(Module(), aName);
  if (!p) {
    std::fprintf(stderr, "missing export %s\n", aName);
    std::exit(1);
  }
  return reinterpret_cast<F>(p);
}

const nx_bench::TTempDir& Folder() {
  static const nx_bench::TTempDir dir("nx_bench_driver");
  return dir;
}

String P(const fs::path& aPath) { return Utf8ToString(aPath.string()); }

void InitProperties(TNxParameters& aParams) {
  TBytes blob = aParams.SaveToBytes();
  if (Fn<int32_t (*)(const void*, int32_t)>("InitDriverProperties")(blob.data(), static_cast<int32_t>(blob.size())) !=
      1) {
    std::fprintf(stderr, "InitDriverProperties failed\n");
    std::exit(1);
  }
}

// ---- the statement import

// One "075" item line of 128 columns, every fourth with this bank's currency extension.
std::string AboItem(int aIndex) {
  char line[256];
  static const char* const kNames[] = {"Uhrada faktury", "\xDAhrada fakt\xFAry", "N\xE1jom \xE8" "ervenec",
                                       "Poplatok za vedenie", "Platba \x9Ei\xE8" "ka"};
  std::snprintf(line, sizeof line, "075%016d%016lld%013d%012d%c%010d%010d%010d%6s%-20.20s%5s%02d%02d%02d",
                2000145399, 1000000000LL + aIndex * 7LL, 0, 100 + aIndex % 900000, aIndex % 3 ? '2' : '1',
                2024000000 + aIndex, 308, aIndex % 1000, "", kNames[aIndex % 5], "", 1 + aIndex % 28,
                1 + aIndex % 12, 24);
  std::string s = line;
  if (aIndex % 4 == 0) s += "    CZK" + std::string(9, '0') + std::to_string(1000 + aIndex % 9000);
  return s + "\r\n";
}

// Written line by line: this process never holds the file whole (its own peak resident size
// is counted into every host program it starts; see OwnPeakResident).
void WriteAboText(std::ostream& aOut, int aMovements) {
  std::string header = "0740000002000145399TARVO SRO";
  header.resize(105, ' ');
  aOut << header << "012150524\r\n";
  for (int i = 0; i < aMovements; ++i) aOut << AboItem(i);
}

fs::path StatementFile(int aMovements) {
  fs::path folder = Folder().Path() / ("import" + std::to_string(aMovements));
  fs::path file = folder / "st.abo";
  if (!fs::exists(file)) {
    fs::create_directories(folder);
    std::ofstream out(file, std::ios::binary);
    WriteAboText(out, aMovements);
    std::ofstream(folder / "empty.abo", std::ios::binary);
  }
  return file;
}

void ImportSettings(int aMovements, const char16_t* aFile) {
  std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
  params->NewFromDataType(dtString, u"ImportPath")->SetAsString(P(StatementFile(aMovements).parent_path()));
  params->NewFromDataType(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(true);
  params->NewFromDataType(dtString, u"DefaultImportFileName")->SetAsString(aFile);
  params->NewFromDataType(dtBoolean, u"TrimZeros")->SetAsBoolean(true);
  InitProperties(*params);
}

[[maybe_unused]] void BM_StatementImport(benchmark::State& state) {
  const int movements = static_cast<int>(state.range(0));
  auto receive = Fn<int32_t (*)()>("ReceiveBankStatement");
  auto received = Fn<int32_t (*)(void*, int32_t)>("GetReceivedData");
  // The host's buffer, as vurhost makes it: allocated for the document's size and
  // filled by the module, not cleared first.
  std::unique_ptr<char[]> host;
  size_t peak = 0;
  int32_t size = 0;
  auto once = [&] {
    size = receive();
    if (size <= 0) return false;
    host.reset(new char[static_cast<size_t>(size)]);
    return received(host.get(), size) == size;
  };
  // Before every import, the module's last document is replaced by an empty one, so
  // the heap measured is that of one import.
  auto reset = [&] {
    ImportSettings(movements, u"empty.abo");
    receive();
    host.reset();
    ImportSettings(movements, u"st.abo");
  };
  reset();
  if (!once()) {
    state.SkipWithError("import failed");
    return;
  }
  const bool metered = nx_bench::HeapMeterOn();
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    std::optional<nx_bench::THeapScope> heap;
    if (metered) heap.emplace();
    state.ResumeTiming();
    if (!once()) {
      state.SkipWithError("import failed");
      break;
    }
    if (metered) {
      state.PauseTiming();
      peak = heap->PeakAbove();
      state.ResumeTiming();
    }
  }
  state.counters["movements"] = movements;
  state.counters["document_bytes"] = size;
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(StatementFile(movements)));
  if (metered) {
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_per_document"] = static_cast<double>(peak) / size;
    state.counters["peak_per_movement"] = static_cast<double>(peak) / movements;
  }
}

// A program run with these arguments (the first its path): its CPU seconds (user and
// system) and peak resident bytes, or false when it did not succeed.
bool RunProcess(std::vector<std::string> args, double& aCpu, double& aPeak) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The host's settings and logs go to the benchmark's folder.
  std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (Folder().Path() / "config").string(),
                                  "HOME=" + Folder().Path().string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  aCpu = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6 + double(usage.ru_stime.tv_sec) +
         double(usage.ru_stime.tv_usec) * 1e-6;
  aPeak = double(usage.ru_maxrss) * 1024.0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The host program run with these arguments (after its own path).
bool RunHost(std::vector<std::string> args, double& aCpu, double& aPeak) {
  args.insert(args.begin(), NX_BENCH_HOST_PATH);
  return RunProcess(std::move(args), aCpu, aPeak);
}

// The CPU seconds of a program run are its best of the iterations (0: none yet). What
// else the machine does slows such a run now and then, and a large one more than a small
// one: beside other programs' memory traffic the host's run took from 0.19 to 0.67 seconds
// where alone it takes 0.18, iconv's only a tenth longer. The best of three is the
// program's own cost; its peer is measured the same way.
double BestOf(double aBest, double aSeconds) { return aBest == 0 ? aSeconds : std::min(aBest, aSeconds); }

// The host program run on the statement file.
bool RunHost(int aMovements, const fs::path& aOut, double& aCpu, double& aPeak) {
  const fs::path file = StatementFile(aMovements);
  std::error_code removed;
  fs::remove(aOut, removed);
  return RunHost({"--module",
                  NX_BENCH_MODULE_PATH,
                  "--set",
                  "ImportPath=" + file.parent_path().string(),
                  "--set-bool",
                  "SupportDefaultImportFileName=true",
                  "--set",
                  "DefaultImportFileName=st.abo",
                  "--set-bool",
                  "TrimZeros=true",
                  "receive-statement",
                  "-o",
                  aOut.string()},
                 aCpu, aPeak);
}

[[maybe_unused]] void BM_HostStatementImport(benchmark::State& state) {
  const int movements = static_cast<int>(state.range(0));
  const fs::path out = Folder().Path() / "host-statement.xml";
  fs::create_directories(Folder().Path() / "config");
  double cpu = 0, peak = 0, cpuBest = 0, peakMax = 0;
  if (!RunHost(movements, out, cpu, peak)) {  // warm-up and check
    state.SkipWithError("vurhost receive-statement failed");
    return;
  }
  for (auto _ : state) {
    if (!RunHost(movements, out, cpu, peak)) {
      state.SkipWithError("vurhost receive-statement failed");
      break;
    }
    state.SetIterationTime(cpu);
    cpuBest = BestOf(cpuBest, cpu);
    peakMax = std::max(peakMax, peak);
  }
  const double document = static_cast<double>(fs::file_size(out));
  state.counters["cpu_s"] = cpuBest;
  state.counters["document_bytes"] = document;
  state.counters["peak_rss_bytes"] = peakMax;
  state.counters["peak_rss_per_document"] = peakMax / document;
}

// The reference: the file read and converted CP1250 -> UTF-16LE by iconv in-process.
[[maybe_unused]] void BM_IconvPass(benchmark::State& state) {
  const fs::path file = StatementFile(static_cast<int>(state.range(0)));
  std::vector<char> out;
  auto once = [&] {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.resize(bytes.size() * 2 + 2);
    iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    char* src = bytes.data();
    size_t srcLeft = bytes.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    benchmark::DoNotOptimize(dst);
    return r != static_cast<size_t>(-1);
  };
  if (!once()) {
    state.SkipWithError("iconv failed");
    return;
  }
  const double cpu0 = nx_bench::ThreadCpuSeconds();
  for (auto _ : state) once();
  state.counters["cpu_s"] = state.iterations() ? (nx_bench::ThreadCpuSeconds() - cpu0) / double(state.iterations()) : 0;
}

// The reference of the host road: the statement file converted CP1250 -> UTF-16LE into a
// file by the iconv program, a process of its own measured as the host is (its CPU
// seconds, user and system): both start a program, read the file and write the result.
[[maybe_unused]] void BM_IconvProcess(benchmark::State& state) {
  const fs::path file = StatementFile(static_cast<int>(state.range(0)));
  const fs::path out = Folder().Path() / "iconv-statement.txt";
  double cpu = 0, peak = 0, cpuBest = 0;
  auto once = [&] {
    std::error_code removed;
    fs::remove(out, removed);
    return RunProcess({"/usr/bin/iconv", "-f", "CP1250", "-t", "UTF-16LE", "-o", out.string(), file.string()}, cpu,
                      peak);
  };
  if (!once()) {  // warm-up and check
    state.SkipWithError("iconv failed");
    return;
  }
  for (auto _ : state) {
    if (!once()) {
      state.SkipWithError("iconv failed");
      break;
    }
    state.SetIterationTime(cpu);
    cpuBest = BestOf(cpuBest, cpu);
  }
  state.counters["cpu_s"] = cpuBest;
}

// ---- the payment export

std::string OrderRow(int aIndex) {
  char row[2048];
  if (aIndex % 5 != 4) {
    std::snprintf(row, sizeof row,
                  "    <Row>\n"
                  "      <Position>%d</Position>\n"
                  "      <Description>Fakt\xC3\xBAra 2024/%05d</Description>\n"
                  "      <Amount>%d.%02d</Amount>\n"
                  "      <CurrencyCode>EUR</CurrencyCode>\n"
                  "      <CountryCode>SK</CountryCode>\n"
                  "      <VarSymbol>%d</VarSymbol>\n"
                  "      <ConstSymbolCode>0308</ConstSymbolCode>\n"
                  "      <SpecSymbol>%d</SpecSymbol>\n"
                  "      <TargetBankAccount>%d-%010d/0200</TargetBankAccount>\n"
                  "      <PaymentType>1</PaymentType>\n"
                  "    </Row>\n",
                  aIndex + 1, aIndex, 10 + aIndex % 9000, aIndex % 100, 2024000 + aIndex, aIndex % 997, aIndex % 90,
                  1234567890 - aIndex);
  } else {
    std::snprintf(row, sizeof row,
                  "    <Row>\n"
                  "      <Position>%d</Position>\n"
                  "      <Description>Licencia %d</Description>\n"
                  "      <Amount>%d.99</Amount>\n"
                  "      <CurrencyCode>usd</CurrencyCode>\n"
                  "      <CountryCode>DE</CountryCode>\n"
                  "      <ForeignIssue>%d</ForeignIssue>\n"
                  "      <Urgent>%d</Urgent>\n"
                  "      <TargetBankAccount>DE89370400440532013000</TargetBankAccount>\n"
                  "      <TargetBankName>Commerzbank</TargetBankName>\n"
                  "      <SwiftCode>COBADEFFXXX</SwiftCode>\n"
                  "      <TargetBankStreet>Kaiserplatz 1</TargetBankStreet>\n"
                  "      <TargetBankCity>Frankfurt</TargetBankCity>\n"
                  "      <TargetBankCountry>Nemecko</TargetBankCountry>\n"
                  "      <TargetCompany>\n"
                  "        <Name>M\xC3\xBCller Software GmbH &amp; Co.</Name>\n"
                  "        <Street>Hauptstra\xC3\x9F" "e %d</Street>\n"
                  "        <City>M\xC3\xBCnchen</City>\n"
                  "        <Country>Nemecko</Country>\n"
                  "      </TargetCompany>\n"
                  "      <PaymentType>2</PaymentType>\n"
                  "    </Row>\n",
                  aIndex + 1, aIndex, 10 + aIndex % 500, aIndex % 3, aIndex % 2, aIndex % 200);
  }
  return row;
}

// The order's text piece by piece: its head, aRows rows, its tail.
template <class F>
void OrderPieces(int aRows, F&& aPiece) {
  aPiece("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PaymentOrder>\n"
                    "  <CompanyName>Tarvo s.r.o.</CompanyName>\n  <DocDate>20240305</DocDate>\n"
                    "  <DueDate>20240307</DueDate>\n  <OrdNumber>17</OrdNumber>\n"
                    "  <LocalCurrencyCode>EUR</LocalCurrencyCode>\n  <LocalCountryCode>SK</LocalCountryCode>\n"
                    "  <BankAccount>\n    <Name>Tarvo Banka</Name>\n    <BankAccount>2000145399/9630</BankAccount>\n"
                    "    <CurrencyCode>EUR</CurrencyCode>\n    <SwiftCode>TRVBSKBX</SwiftCode>\n  </BankAccount>\n"
                    "  <CompanyAddress>\n    <Street>Hlavn\xC3\xA1 1</Street>\n    <City>Ko\xC5\xA1ice</City>\n"
                    "    <Country>Slovensko</Country>\n  </CompanyAddress>\n  <Rows>\n");
  for (int i = 0; i < aRows; ++i) aPiece(OrderRow(i));
  aPiece("  </Rows>\n</PaymentOrder>\n");
}

const std::string& OrderText() {
  static const std::string text = [] {
    std::string s;
    OrderPieces(10000, [&](const std::string& aPiece) { s += aPiece; });
    return s;
  }();
  return text;
}

[[maybe_unused]] void BM_PaymentExport(benchmark::State& state) {
  const fs::path exportFolder = Folder().Path() / "export";
  fs::create_directories(exportFolder);
  std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
  params->NewFromDataType(dtString, u"ExportPath")->SetAsString(P(exportFolder));
  params->NewFromDataType(dtString, u"CustomerNumber")->SetAsString(u"12");
  params->NewFromDataType(dtString, u"ExportFileExt")->SetAsString(u"DEX");
  InitProperties(*params);
  auto send = Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder");
  const std::string& order = OrderText();
  auto clear = [&] {
    for (const auto& e : fs::directory_iterator(exportFolder)) fs::remove(e.path());
  };
  if (send(order.data(), static_cast<int32_t>(order.size())) != 1) {
    state.SkipWithError("export failed");
    return;
  }
  size_t peak = 0;
  const bool metered = nx_bench::HeapMeterOn();
  for (auto _ : state) {
    state.PauseTiming();
    clear();
    std::optional<nx_bench::THeapScope> heap;
    if (metered) heap.emplace();
    state.ResumeTiming();
    if (send(order.data(), static_cast<int32_t>(order.size())) != 1) {
      state.SkipWithError("export failed");
      break;
    }
    if (metered) {
      state.PauseTiming();
      peak = heap->PeakAbove();
      state.ResumeTiming();
    }
  }
  clear();
  state.counters["rows"] = 10000;
  state.counters["order_bytes"] = static_cast<double>(order.size());
  if (metered) {
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_per_order"] = static_cast<double>(peak) / static_cast<double>(order.size());
  }
}

// ---- the payment export as the host sees it

// This process's peak resident bytes so far (VmHWM). A child started by posix_spawn shares
// this process's memory until it runs the host, and the kernel counts this peak into the
// child's: a child's figure not above it says nothing of the host.
double OwnPeakResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
  return 0;
}

// An order file of aRows rows, written piece by piece (this process never holds it whole).
fs::path OrderFile(int aRows) {
  const fs::path file = Folder().Path() / ("order" + std::to_string(aRows) + ".xml");
  if (!fs::exists(file)) {
    std::ofstream out(file, std::ios::binary);
    OrderPieces(aRows, [&](const std::string& aPiece) { out << aPiece; });
  }
  return file;
}

// `vurhost send-payment` on an order of aRows rows into an empty export folder.
bool RunHostExport(int aRows, double& aCpu, double& aPeak) {
  const fs::path exportFolder = Folder().Path() / "host-export";
  std::error_code removed;
  fs::remove_all(exportFolder, removed);
  fs::create_directories(exportFolder);
  return RunHost({"--module", NX_BENCH_MODULE_PATH, "--set", "ExportPath=" + exportFolder.string(), "--set",
                  "CustomerNumber=12", "--set", "ExportFileExt=DEX", "send-payment", OrderFile(aRows).string()},
                 aCpu, aPeak);
}

// The host's peak resident memory exporting the 10,000-row order, above its idle size: the
// peak of the same host, module and settings exporting a one-row order (the program, the
// module and the export's fixed tables resident, the order's own memory negligible).
[[maybe_unused]] void BM_HostPaymentExport(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  fs::create_directories(Folder().Path() / "config");
  double cpu = 0, peak = 0, idleCpu = 0, idle = 0, cpuSum = 0, aboveSum = 0;
  if (!RunHostExport(1, idleCpu, idle) || !RunHostExport(rows, cpu, peak)) {  // warm-up and check
    state.SkipWithError("vurhost send-payment failed");
    return;
  }
  for (auto _ : state) {
    if (!RunHostExport(1, idleCpu, idle) || !RunHostExport(rows, cpu, peak)) {
      state.SkipWithError("vurhost send-payment failed");
      break;
    }
    if (idle <= OwnPeakResident()) {
      state.SkipWithError("the benchmark's own peak resident size hides the host's idle size");
      break;
    }
    state.SetIterationTime(cpu);
    cpuSum += cpu;
    aboveSum += peak - idle;
  }
  const double order = static_cast<double>(fs::file_size(OrderFile(rows)));
  const double iterations = std::max<double>(1, double(state.iterations()));
  state.counters["cpu_s"] = cpuSum / iterations;
  state.counters["order_bytes"] = order;
  state.counters["idle_rss_bytes"] = idle;
  state.counters["peak_rss_above_idle_bytes"] = aboveSum / iterations;
  state.counters["peak_rss_above_idle_per_order"] = aboveSum / iterations / order;
}

int Register() {
#ifdef NX_BENCH_HOST_ROADS
  benchmark::RegisterBenchmark("HostPaymentExport", BM_HostPaymentExport)
      ->Arg(10000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("HostStatementImport", BM_HostStatementImport)
      ->Arg(100000)
      ->Iterations(3)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("IconvProcess", BM_IconvProcess)
      ->Arg(100000)
      ->Iterations(3)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  nx_bench::AddRatio({"2 statement", "vurhost receive-statement 100,000, CPU / iconv program, file to file",
                      TRatioRow::kCounter, "HostStatementImport/100000/iterations:3/manual_time",
                      "IconvProcess/100000/iterations:3/manual_time", "cpu_s", 1, "<= 5"});
  nx_bench::AddRatio({"2 statement", "vurhost receive-statement 100,000, peak RSS / document", TRatioRow::kCounter,
                      "HostStatementImport/100000/iterations:3/manual_time", "", "peak_rss_per_document", 1, "<= 3.0"});
  nx_bench::AddRatio({"3 payment", "vurhost send-payment 10,000 rows, peak RSS above idle / order file",
                      TRatioRow::kCounter, "HostPaymentExport/10000/manual_time", "", "peak_rss_above_idle_per_order", 1,
                      "<= 2"});
#else
  for (int n : {25000, 50000, 100000}) {
    benchmark::RegisterBenchmark("StatementImport", BM_StatementImport)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("IconvPass", BM_IconvPass)->Arg(n)->Unit(benchmark::kMillisecond);
  }
  nx_bench::AddRatio({"2 statement", "import 100,000 movements / iconv CP1250->UTF-16LE", TRatioRow::kTime,
                      "StatementImport/100000", "IconvPass/100000", "", 1, "<= 5"});
  nx_bench::AddRatio({"2 statement", "peak heap / statement document, 100,000", TRatioRow::kCounter,
                      "StatementImport/100000", "", "peak_per_document", 1, "<= 3.0", true});
  nx_bench::AddRatio({"2 statement", "peak heap per movement, 100,000 / 25,000", TRatioRow::kCounter,
                      "StatementImport/100000", "StatementImport/25000", "peak_per_movement", 1, "~ 1.0 (linear)", true});
  nx_bench::AddRatio({"2 statement", "peak heap per movement, 100,000 (bytes)", TRatioRow::kValue,
                      "StatementImport/100000", "", "peak_per_movement", 1, "-", true});
  benchmark::RegisterBenchmark("PaymentExport", BM_PaymentExport)->Unit(benchmark::kMillisecond);
  nx_bench::AddRatio({"3 payment", "export 10,000 rows, CPU seconds", TRatioRow::kValue, "PaymentExport", "", "", 1,
                      "<= 0.3"});
  nx_bench::AddRatio({"3 payment", "peak heap / order document", TRatioRow::kCounter, "PaymentExport", "",
                      "peak_per_order", 1, "<= 3.0", true});
#endif
  return 0;
}

const int kRegistered = Register();

}  // namespace

#ifdef NX_BENCH_HOST_ROADS
NX_BENCH_MAIN("Driver roads, the host program")
#else
NX_BENCH_MAIN("Driver roads")
#endif

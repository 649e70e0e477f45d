// The file-selection dialog opened on a folder of 10,000 statement files up to its first
// painted frame (listing through the file iterator with the mask test and a description per
// file, the in-memory list sorted by name, the dialog shown and painted), against listing the
// same folder, reading each matching file's modified time (which the dialog's descriptions
// show) and sorting the matching names alone (std::filesystem and std::sort without regard to
// case).
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/module/uFrameUnits.h"
#include "nx/nvcl/modal/fSelectionDialog.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

constexpr int kFiles = 10000;

// One folder for every benchmark of the run: 10,000 matching files in a shuffled order of
// creation and 100 others.
const std::filesystem::path& Folder() {
  static nx_bench::TTempDir dir("nx_filesel_bench");
  static const bool made = [] {
    for (int i = 0; i < kFiles; ++i) {
      const int n = (i * 7919) % kFiles;
      std::ofstream(dir.Path() / ("Vypis_" + std::to_string(n) + (n % 2 ? ".abo" : ".ABO"))) << "x";
    }
    for (int i = 0; i < 100; ++i) std::ofstream(dir.Path() / ("other_" + std::to_string(i) + ".txt")) << "x";
    return true;
  }();
  (void)made;
  return dir.Path();
}

void BM_FileSelDialogFirstFrame(benchmark::State& state) {
  // The framework's units as the module starts them: the dialog's grid logs and reads the
  // application context.
  const bool ownFrameUnits = !RootAppContext();
  if (ownFrameUnits) {
    TNxLogsManager::SetModuleFileNameForRefresh(u"bench_file_sel_dialog");
    FrameUnitsInitialization();
  }
  const String folder = Utf8ToString(Folder().string());
  nx_widgets::TApplication app;
  const nx_nvcl::TNxGetFileDescriptionRoutine describe = [](const String&, const TNCLFileInfo& AInfo) {
    return u"Z dňa: " + IntToStr(AInfo.Time);
  };
  auto open = [&] {
    app.SetModalHook([](nx_widgets::TCustomForm& AForm) {
      benchmark::DoNotOptimize(nx_widgets::RenderToSurface(AForm).Pixels().data());
      AForm.Close();
    });
    benchmark::DoNotOptimize(
        nx_nvcl::ShowFileSelectionDialog(nullptr, u"Vyberte súbor výpisu.", folder, u"*.ABO", describe, String(), nullptr));
  };
  open();
  for (auto _ : state) open();
  app.SetModalHook(nullptr);
  if (ownFrameUnits) FrameUnitsFinalization();
}

void BM_ListAndSortAlone(benchmark::State& state) {
  auto list = [] {
    std::vector<std::pair<std::string, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
      if (!entry.is_regular_file()) continue;
      std::string name = entry.path().filename().string();
      std::string upper = name;
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
      if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".ABO") == 0)
        files.emplace_back(std::move(name), entry.last_write_time());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
      return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                          [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    });
    benchmark::DoNotOptimize(files.data());
  };
  list();
  for (auto _ : state) list();
}

BENCHMARK(BM_FileSelDialogFirstFrame)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAndSortAlone)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"filesel",
                      "file-selection dialog: 10,000 files to the first painted frame / listing with the modified times and sorting alone",
                      TRatioRow::kTime, "BM_FileSelDialogFirstFrame/min_warmup_time:0.200",
                      "BM_ListAndSortAlone/min_warmup_time:0.200", "", 1, ""});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("FileSelDialog")

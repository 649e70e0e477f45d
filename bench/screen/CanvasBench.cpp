// The raster canvas on a 1920 x 1080 surface: frames per second of filling the whole surface
// (against a plain std::fill of the same pixels, the fastest a fill can be) and of filling
// it and covering it with lines of text in the pinned font. There is no peer library with
// the platform's pixel rules, so the text frame reports its rate alone.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/BenchSupport.h"
#include "platform/graphics/RasterCanvas.h"

namespace {

using namespace nx_graphics;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void SetFps(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CanvasFill(benchmark::State& state) {
  TSurface surface(kWidth, kHeight);
  TRasterCanvas canvas(surface);
  int frame = 0;
  canvas.FillRect(surface.BoundsRect());  // untimed first touch
  for (auto _ : state) {
    canvas.Brush.Color = (++frame & 1) ? clBtnFace : clWindow;
    canvas.FillRect(surface.BoundsRect());
    benchmark::DoNotOptimize(surface.Pixels().data());
  }
  SetFps(state);
}

void BM_PlainFill(benchmark::State& state) {
  TSurface surface(kWidth, kHeight);
  int frame = 0;
  std::fill(surface.Pixels().begin(), surface.Pixels().end(), kOpaque);
  for (auto _ : state) {
    const TPixel p = ColorToPixel((++frame & 1) ? clBtnFace : clWindow);
    std::fill(surface.Pixels().begin(), surface.Pixels().end(), p);
    benchmark::DoNotOptimize(surface.Pixels().data());
  }
  SetFps(state);
}

void BM_CanvasText(benchmark::State& state) {
  TSurface surface(kWidth, kHeight);
  TRasterCanvas canvas(surface);
  String line;
  while (canvas.TextWidth(line) < kWidth)
    line += u"Výpis z účtu 2024/117: zostatok 12 345,67 EUR, príkaz na úhradu č. 0042. ";
  const int height = canvas.TextHeight(line);
  auto frame = [&] {
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = clWindow;
    canvas.FillRect(surface.BoundsRect());
    canvas.Brush.Style = TBrushStyle::bsClear;
    for (int y = 0; y < kHeight; y += height) canvas.TextOut(0, y, line);
  };
  frame();  // glyph cache and first touch, untimed
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(surface.Pixels().data());
  }
  SetFps(state);
}

BENCHMARK(BM_CanvasFill)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFill)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasText)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"canvas", "fill 1920x1080 / plain std::fill", TRatioRow::kTime,
                      "BM_CanvasFill/min_warmup_time:0.200", "BM_PlainFill/min_warmup_time:0.200", "", 1, "-"});
  nx_bench::AddRatio({"canvas", "fill 1920x1080, frames per second", TRatioRow::kValue,
                      "BM_CanvasFill/min_warmup_time:0.200", "", "fps", 1, "-"});
  nx_bench::AddRatio({"canvas", "fill + 83 lines of text 1920x1080, frames per second", TRatioRow::kValue,
                      "BM_CanvasText/min_warmup_time:0.200", "", "fps", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Raster canvas")

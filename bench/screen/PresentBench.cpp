// Presenting the window layer's pixels on the screen (the SDL backend on the X server of
// $DISPLAY): frames per second of a whole 1920 x 1080 window and of a 200 x 20 dirty strip,
// each against SDL's own fill and update of a window surface of the same size (SDL is the
// peer: the same library, display connection and shared-memory transfer, with no picture
// of its own to convert), and the whole window against SDL filling a frame of its own and
// copying it to the window surface (the least work of a layer that keeps its own pixels).
// Without a display the benchmarks report the reason and skip.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstring>
#include <memory>

#include "bench/BenchSupport.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/backends/SdlBackend.h"

namespace {

using namespace nx_widgets;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const TRect kStrip{600, 500, 800, 520};

// The screen, opened once for all benchmarks.
TSdlBackend* Screen(benchmark::State& state) {
  static String reason;
  static std::unique_ptr<TSdlBackend> screen = TSdlBackend::Open(reason);
  if (!screen) state.SkipWithError(("no screen: " + StringToUtf8(reason)).c_str());
  return screen.get();
}

void SetFps(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Ours: the layer's canvas paints its surface and the layer presents the painted region.
void Ours(benchmark::State& state, const TRect& ADirty) {
  TSdlBackend* screen = Screen(state);
  if (!screen) return;
  TWindowParams p;
  p.Bounds = TRect{0, 0, kWidth, kHeight};
  p.Visible = true;
  const HWND h = screen->CreateWindow(p);
  nx_graphics::TRasterCanvas canvas(screen->Surface(h));
  int frame = 0;
  auto paint = [&] {
    canvas.Brush.Color = (++frame & 1) ? nx_graphics::clBtnFace : nx_graphics::clWindow;
    canvas.FillRect(ADirty);
    screen->Present(h, TRegion(ADirty));
  };
  paint();
  for (auto _ : state) paint();
  SetFps(state);
  screen->DestroyWindow(h);
}

// The peer: SDL fills its window surface and updates the same rectangle.
void Peer(benchmark::State& state, const TRect& ADirty) {
  if (!Screen(state)) return;
  SDL_Window* w = SDL_CreateWindow("peer", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
  SDL_ShowWindow(w);
  SDL_Surface* s = SDL_GetWindowSurface(w);
  const SDL_Rect r{ADirty.Left, ADirty.Top, ADirty.Width(), ADirty.Height()};
  int frame = 0;
  auto paint = [&] {
    SDL_FillRect(s, &r, (++frame & 1) ? SDL_MapRGB(s->format, 240, 240, 240) : SDL_MapRGB(s->format, 255, 255, 255));
    SDL_UpdateWindowSurfaceRects(w, &r, 1);
  };
  paint();
  for (auto _ : state) paint();
  SetFps(state);
  SDL_DestroyWindow(w);
}

// The least work of a layer that keeps its own pixels (as the window layer does, so that a
// frame can be painted before it is shown and shown again without painting): SDL fills a frame
// of its own in the window's format, copies the rectangle to the window surface row by row
// and updates it. Ours paints its surface and presents it the same way, with the red and
// blue channels swapped on the way.
void PeerOwnFrame(benchmark::State& state, const TRect& ADirty) {
  if (!Screen(state)) return;
  SDL_Window* w = SDL_CreateWindow("peer", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
  SDL_ShowWindow(w);
  SDL_Surface* s = SDL_GetWindowSurface(w);
  SDL_Surface* own = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, s->format->format);
  const SDL_Rect r{ADirty.Left, ADirty.Top, ADirty.Width(), ADirty.Height()};
  int frame = 0;
  auto paint = [&] {
    SDL_FillRect(own, &r, (++frame & 1) ? SDL_MapRGB(own->format, 240, 240, 240) : SDL_MapRGB(own->format, 255, 255, 255));
    for (int y = r.y; y < r.y + r.h; ++y)
      std::memcpy(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch + r.x * 4,
                  static_cast<const Uint8*>(own->pixels) + static_cast<size_t>(y) * own->pitch + r.x * 4,
                  static_cast<size_t>(r.w) * 4);
    SDL_UpdateWindowSurfaceRects(w, &r, 1);
  };
  paint();
  for (auto _ : state) paint();
  SetFps(state);
  SDL_FreeSurface(own);
  SDL_DestroyWindow(w);
}

void BM_PresentFull(benchmark::State& state) { Ours(state, TRect{0, 0, kWidth, kHeight}); }
void BM_SdlOwnFrameFull(benchmark::State& state) { PeerOwnFrame(state, TRect{0, 0, kWidth, kHeight}); }
void BM_SdlFull(benchmark::State& state) { Peer(state, TRect{0, 0, kWidth, kHeight}); }
void BM_PresentStrip(benchmark::State& state) { Ours(state, kStrip); }
void BM_SdlStrip(benchmark::State& state) { Peer(state, kStrip); }

BENCHMARK(BM_PresentFull)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlFull)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlOwnFrameFull)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentStrip)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlStrip)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"screen", "present 1920x1080 / SDL fill and update", TRatioRow::kTime,
                      "BM_PresentFull/min_warmup_time:0.200", "BM_SdlFull/min_warmup_time:0.200", "", 1, "<= 2"});
  nx_bench::AddRatio({"screen", "present 1920x1080 / SDL fill of a frame of its own, copied and updated (least work)",
                      TRatioRow::kTime, "BM_PresentFull/min_warmup_time:0.200",
                      "BM_SdlOwnFrameFull/min_warmup_time:0.200", "", 1, "<= 1.3"});
  nx_bench::AddRatio({"screen", "present a 200x20 strip / SDL fill and update", TRatioRow::kTime,
                      "BM_PresentStrip/min_warmup_time:0.200", "BM_SdlStrip/min_warmup_time:0.200", "", 1, "-"});
  nx_bench::AddRatio({"screen", "present 1920x1080, frames per second", TRatioRow::kValue,
                      "BM_PresentFull/min_warmup_time:0.200", "", "fps", 1, "-"});
  nx_bench::AddRatio({"screen", "SDL fill and update 1920x1080, frames per second", TRatioRow::kValue,
                      "BM_SdlFull/min_warmup_time:0.200", "", "fps", 1, "-"});
  nx_bench::AddRatio({"screen", "present a 200x20 strip, frames per second", TRatioRow::kValue,
                      "BM_PresentStrip/min_warmup_time:0.200", "", "fps", 1, "-"});
  nx_bench::AddRatio({"screen", "SDL fill and update of a 200x20 strip, frames per second", TRatioRow::kValue,
                      "BM_SdlStrip/min_warmup_time:0.200", "", "fps", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Presenting on the screen")

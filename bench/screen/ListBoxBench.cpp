// The list box of the window layer: a list of 100,000 items scrolled page by page, each page
// repainted, against the plain raster canvas drawing the same visible rows on a surface of
// the list's client size (the least any list must do to show a page).
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/controls/ListBox.h"

namespace {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;
using nx_graphics::TRasterCanvas;

constexpr int kItems = 100000;
constexpr int kRowHeight = 16;

String ItemText(int AIndex) { return u"Položka " + IntToStr(AIndex) + u": platba 12 345,67 EUR"; }

void BM_ListBoxPageDown(benchmark::State& state) {
  TApplication app;
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 480);
  TListBox list(&form);
  list.SetParent(&form);
  list.SetBounds(0, 0, 400, 480);
  std::vector<String> items;
  items.reserve(kItems);
  for (int i = 0; i < kItems; ++i) items.push_back(ItemText(i));
  list.SetItems(items);
  form.Show();
  list.Update();
  auto page = [&] {
    if (list.TopIndex() + list.VisibleCount() >= kItems) list.SetTopIndex(0);
    list.Perform(WM_VSCROLL, MakeScrollWParam(SB_PAGEDOWN, 0));
    list.Update();
  };
  page();  // untimed first touch
  for (auto _ : state) page();
}

void BM_CanvasVisibleRows(benchmark::State& state) {
  TSurface surface(400 - 4 - ScrollBarSize(), 480 - 4);
  TRasterCanvas canvas(surface);
  const int visible = surface.Height() / kRowHeight;
  int top = 0;
  auto frame = [&] {
    top += visible;
    if (top + visible >= kItems) top = 0;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = nx_graphics::clWindow;
    canvas.FillRect(surface.BoundsRect());
    canvas.Brush.Style = TBrushStyle::bsClear;
    for (int i = 0; i <= visible; ++i) canvas.TextOut(2, i * kRowHeight + 1, ItemText(top + i));
    benchmark::DoNotOptimize(surface.Pixels().data());
  };
  frame();
  for (auto _ : state) frame();
}

BENCHMARK(BM_ListBoxPageDown)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasVisibleRows)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"list box", "page down through 100,000 items and repaint / canvas drawing the visible rows",
                      TRatioRow::kTime, "BM_ListBoxPageDown/min_warmup_time:0.200",
                      "BM_CanvasVisibleRows/min_warmup_time:0.200", "", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("List box")

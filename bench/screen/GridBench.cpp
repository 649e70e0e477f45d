// The draw grid: 1,000,000 rows of 10 columns whose OnDrawCell writes each cell's number,
// scrolled page by page and by the thumb and repainted, against the plain raster canvas
// drawing the same visible cells and lines on a surface of the grid's client size (the
// least any grid must do to show a page). A scroll by one row moves the painted pixels and
// paints the uncovered strip only: the pixels of the cells painted after a one-row scroll
// are counted against those of a whole page.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "bench/BenchSupport.h"
#include "nx/nvcl/grids/uVclGrids.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

namespace {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;
using nx_graphics::TRasterCanvas;
using nx_nvcl::TNVclDrawGrid;

constexpr int kRows = 1000000;
constexpr int kCols = 10;
constexpr int kWidth = 660, kHeight = 480;

String CellText(int ACol, int ARow) { return IntToStr(Int64(ARow) * kCols + ACol); }

// A form with the grid; counts the pixels of the cells its OnDrawCell was given.
struct TGridBench {
  TApplication App;
  TForm Form{nullptr};
  TNVclDrawGrid Grid{&Form};
  Int64 PaintedPixels = 0;
  TGridBench() {
    Form.SetBounds(0, 0, kWidth, kHeight);
    Grid.SetParent(&Form);
    Grid.SetRowCount(kRows);
    Grid.SetColCount(kCols);
    Grid.SetBounds(0, 0, kWidth, kHeight);
    Grid.OnDrawCell = [this](TObject*, int ACol, int ARow, const nx_graphics::TRect& ARect, nx_nvcl::TGridDrawState) {
      PaintedPixels += Int64(ARect.Width()) * ARect.Height();
      TCanvas* canvas = Grid.PaintCanvas();
      canvas->Brush.Style = TBrushStyle::bsClear;
      canvas->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, CellText(ACol, ARow));
    };
    Form.Show();
    Grid.Update();
  }
  void Scroll(Word ACode, int APos = 0) {
    Grid.Perform(WM_VSCROLL, MakeScrollWParam(ACode, APos));
    Grid.Update();
  }
};

void BM_DrawGridPageDown(benchmark::State& state) {
  TGridBench b;
  auto page = [&] {
    if (b.Grid.TopRow() + b.Grid.VisibleRowCount() >= kRows) b.Scroll(SB_TOP);
    b.Scroll(SB_PAGEDOWN);
  };
  page();
  for (auto _ : state) page();
}

void BM_DrawGridThumb(benchmark::State& state) {
  TGridBench b;
  int pos = 0;
  auto thumb = [&] {
    pos = (pos + 37) % 128;
    b.Scroll(SB_THUMBPOSITION, pos);
  };
  thumb();
  for (auto _ : state) thumb();
}

// The same visible cells and lines on a plain canvas: background, the fixed band, the grid
// lines and each cell's number.
// ANextTop answers the top data row of each frame.
void CanvasVisibleCells(benchmark::State& state, TGridBench& b, const std::function<int()>& ANextTop) {
  const int w = b.Grid.ClientWidth(), h = b.Grid.ClientHeight();
  TSurface surface(w, h);
  TRasterCanvas canvas(surface);
  const int colStep = b.Grid.DefaultColWidth() + 1, rowStep = b.Grid.DefaultRowHeight() + 1;
  auto frame = [&] {
    const int top = ANextTop();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = nx_graphics::clWindow;
    canvas.FillRect(surface.BoundsRect());
    canvas.Brush.Color = nx_graphics::clBtnFace;
    canvas.FillRect(nx_graphics::TRect{0, 0, w, rowStep});
    canvas.FillRect(nx_graphics::TRect{0, 0, colStep, h});
    canvas.Brush.Color = nx_graphics::clSilver;
    for (int x = colStep - 1; x < w; x += colStep) canvas.FillRect(nx_graphics::TRect{x, 0, x + 1, h});
    for (int y = rowStep - 1; y < h; y += rowStep) canvas.FillRect(nx_graphics::TRect{0, y, w, y + 1});
    canvas.Brush.Style = TBrushStyle::bsClear;
    for (int r = 0; r * rowStep < h; ++r)
      for (int c = 0; c * colStep < w && c < kCols; ++c) {
        const nx_graphics::TRect cell{c * colStep, r * rowStep, c * colStep + colStep - 1, r * rowStep + rowStep - 1};
        canvas.TextRect(cell, cell.Left + 2, cell.Top + 2, CellText(c, r == 0 ? 0 : top + r - 1));
      }
    benchmark::DoNotOptimize(surface.Pixels().data());
  };
  frame();
  for (auto _ : state) frame();
}

// Paging from the top, as BM_DrawGridPageDown.
void BM_CanvasVisibleCells(benchmark::State& state) {
  TGridBench b;  // for the geometry only
  const int page = b.Grid.ClientHeight() / (b.Grid.DefaultRowHeight() + 1);
  int top = 1;
  CanvasVisibleCells(state, b, [&] {
    top += page;
    if (top + page >= kRows) top = 1;
    return top;
  });
}

// The rows the thumb jumps of BM_DrawGridThumb show (their numbers are longer than a page's
// near the top).
void BM_CanvasVisibleCellsThumb(benchmark::State& state) {
  TGridBench b;
  std::vector<int> tops;
  for (int pos = 0; pos < 128; ++pos) {
    b.Scroll(SB_THUMBPOSITION, pos);
    tops.push_back(b.Grid.TopRow());
  }
  int pos = 0;
  CanvasVisibleCells(state, b, [&] {
    pos = (pos + 37) % 128;
    return tops[static_cast<size_t>(pos)];
  });
}

// The pixels of the cells painted by a one-row scroll, and of a whole page for comparison.
void BM_DrawGridLineDown(benchmark::State& state) {
  TGridBench b;
  Int64 pixels = 0, scrolls = 0;
  auto line = [&] {
    if (b.Grid.TopRow() + b.Grid.VisibleRowCount() >= kRows) b.Scroll(SB_TOP);
    b.PaintedPixels = 0;
    b.Scroll(SB_LINEDOWN);
    pixels += b.PaintedPixels;
    ++scrolls;
  };
  line();
  pixels = scrolls = 0;
  for (auto _ : state) line();
  state.counters["pixels_painted"] = double(pixels) / double(std::max<Int64>(1, scrolls));
}

void BM_DrawGridFullRepaint(benchmark::State& state) {
  TGridBench b;
  Int64 pixels = 0, paints = 0;
  auto full = [&] {
    b.PaintedPixels = 0;
    b.Grid.Invalidate();
    b.Grid.Update();
    pixels += b.PaintedPixels;
    ++paints;
  };
  full();
  pixels = paints = 0;
  for (auto _ : state) full();
  state.counters["pixels_painted"] = double(pixels) / double(std::max<Int64>(1, paints));
}

BENCHMARK(BM_DrawGridPageDown)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGridThumb)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasVisibleCells)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasVisibleCellsThumb)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGridLineDown)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGridFullRepaint)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"grid", "page down through 1,000,000 rows and repaint / canvas drawing the visible cells",
                      TRatioRow::kTime, "BM_DrawGridPageDown/min_warmup_time:0.200",
                      "BM_CanvasVisibleCells/min_warmup_time:0.200", "", 1, "<= 2"});
  nx_bench::AddRatio({"grid", "thumb jump through 1,000,000 rows and repaint / canvas drawing the visible cells",
                      TRatioRow::kTime, "BM_DrawGridThumb/min_warmup_time:0.200",
                      "BM_CanvasVisibleCellsThumb/min_warmup_time:0.200", "", 1, "<= 2"});
  nx_bench::AddRatio({"grid", "pixels painted by a one-row scroll / by a whole repaint", TRatioRow::kCounter,
                      "BM_DrawGridLineDown/min_warmup_time:0.200", "BM_DrawGridFullRepaint/min_warmup_time:0.200",
                      "pixels_painted", 1, "< 0.25"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Grid")

// The styled data grid over an in-memory table of 1,000,000 rows (ID and NAME), paged down and
// moved by the thumb and repainted, against the plain raster canvas drawing the same visible
// texts, titles and lines on a surface of the grid's client size.
#include <benchmark/benchmark.h>

#include "adopted/nal/mt/MtMemDS.h"
#include "bench/BenchSupport.h"
#include "nx/nvcl/grids/uNCLDBGrid.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

namespace {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;
using nx_graphics::TRasterCanvas;

constexpr int kRows = 1000000;
constexpr int kWidth = 500, kHeight = 480;

// Used both to fill the table and to draw the canvas texts, so the two sides show the same names.
String NameOf(int AId) { return u"Row " + IntToStr(AId); }

// One table for every benchmark of the run: filling it takes a while.
TMtMemoryData& Table() {
  // The lambda runs once, on the first call. Later callers share the same table and with it the
  // current record, so a benchmark can't assume where the cursor stands.
  static TOwnedPtr<TMtMemoryData> table = [] {
    TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
    t->FieldDefs().Add(u"ID", ftInteger);
    t->FieldDefs().Add(u"NAME", ftWideString, 20);
    t->Open();
    // Keeps the million appends from notifying controls one by one; it must stay paired with
    // EnableControls.
    t->DisableControls();
    for (int i = 1; i <= kRows; ++i) t->AppendRecord({Variant(i), Variant(NameOf(i))});
    t->EnableControls();
    t->First();
    return t;
  }();
  return *table;
}

// Members are destroyed in reverse order, so the grid goes before the source and the form it was
// built on, and the application goes last.
struct TDBGridBench {
  TApplication App;
  TForm Form{nullptr};
  TDataSource Source{nullptr};
  nx_nvcl::TNCLDBGrid Grid{&Form};
  TDBGridBench() {
    // The shared table may have been left anywhere by an earlier benchmark.
    Table().First();
    Source.SetDataSet(&Table());
    Form.SetBounds(0, 0, kWidth, kHeight);
    Grid.SetParent(&Form);
    Grid.SetBounds(0, 0, kWidth, kHeight);
    Grid.SetDataSource(&Source);
    Form.Show();
    Grid.SetFocus();
    Grid.Update();
  }
  // Unlinks the grid while the source is still alive; the table itself stays open for the next
  // benchmark.
  ~TDBGridBench() { Grid.SetDataSource(nullptr); }
  void Scroll(Word ACode, int APos = 0) {
    Grid.Perform(WM_VSCROLL, MakeScrollWParam(ACode, APos));
    // Paints at once, so that each scroll is timed together with its repaint.
    Grid.Update();
  }
};

void BM_DBGridPageDown(benchmark::State& state) {
  TDBGridBench b;
  auto page = [&] {
    // At the end of the table a page down would have nowhere to go, so the run starts over from
    // the top. That iteration pays for two scrolls and two repaints.
    if (Table().Eof()) b.Scroll(SB_TOP);
    b.Scroll(SB_PAGEDOWN);
  };
  page();
  for (auto _ : state) page();
}

void BM_DBGridThumb(benchmark::State& state) {
  TDBGridBench b;
  int pos = 1;
  auto thumb = [&] {
    // Keeps the position within 1 to kRows while jumping far each time: 1, 370373, 740745, then
    // 1111116 wraps to 111117.
    pos = (pos + 370371) % kRows + 1;
    b.Scroll(SB_THUMBPOSITION, pos);
  };
  thumb();
  for (auto _ : state) thumb();
}

// The same visible texts on a plain canvas: background, title band, indicator band, lines,
// the titles and each visible record's two texts.
void BM_CanvasVisibleTexts(benchmark::State& state) {
  TDBGridBench b;  // for the geometry only
  const int w = b.Grid.ClientWidth(), h = b.Grid.ClientHeight();
  const int rows = b.Grid.VisibleRowCount();
  // Each step is the cell's size plus one pixel for the grid line. Row 0 holds the titles and
  // column 0 the indicator.
  const int rowStep = b.Grid.DefaultRowHeight() + 1, titleStep = b.Grid.GetRowHeights(0) + 1;
  const int c0 = b.Grid.GetColWidths(0) + 1, c1 = b.Grid.GetColWidths(1) + 1, c2 = b.Grid.GetColWidths(2) + 1;
  TSurface surface(w, h);
  TRasterCanvas canvas(surface);
  int top = 1;
  auto frame = [&] {
    top += rows;
    // top is the ID of the first record drawn. Wrapping here keeps every ID below kRows: with 20
    // rows, top goes 21, 41 and so on, and returns to 1 once top + 20 reaches 1,000,000.
    if (top + rows >= kRows) top = 1;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = nx_graphics::clWindow;
    canvas.FillRect(surface.BoundsRect());
    canvas.Brush.Color = nx_graphics::clBtnFace;
    canvas.FillRect(nx_graphics::TRect{0, 0, w, titleStep});
    canvas.FillRect(nx_graphics::TRect{0, 0, c0, h});
    canvas.Brush.Color = nx_graphics::clSilver;
    // Lines take the last pixel of each step and are drawn after the bands, which would otherwise
    // cover them. With steps of 12 and 65 the first two fall at x = 11 and 76.
    for (int x : {c0 - 1, c0 + c1 - 1, c0 + c1 + c2 - 1}) canvas.FillRect(nx_graphics::TRect{x, 0, x + 1, h});
    for (int y = titleStep - 1; y < h; y += rowStep) canvas.FillRect(nx_graphics::TRect{0, y, w, y + 1});
    // A clear brush lets the texts leave the bands and background under them as painted.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextRect(nx_graphics::TRect{c0, 0, c0 + c1 - 1, titleStep - 1}, c0 + 3, 3, u"ID");
    canvas.TextRect(nx_graphics::TRect{c0 + c1, 0, c0 + c1 + c2 - 1, titleStep - 1}, c0 + c1 + 3, 3, u"NAME");
    for (int r = 0; r < rows; ++r) {
      const int y = titleStep + r * rowStep;
      // The cell ends one pixel short of its step on the right and at the bottom, leaving the
      // lines untouched.
      canvas.TextRect(nx_graphics::TRect{c0, y, c0 + c1 - 1, y + rowStep - 1}, c0 + 5, y + 2, IntToStr(top + r));
      canvas.TextRect(nx_graphics::TRect{c0 + c1, y, c0 + c1 + c2 - 1, y + rowStep - 1}, c0 + c1 + 5, y + 2,
                      NameOf(top + r));
    }
    benchmark::DoNotOptimize(surface.Pixels().data());
  };
  frame();
  for (auto _ : state) frame();
}

BENCHMARK(BM_DBGridPageDown)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DBGridThumb)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasVisibleTexts)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);

int Register() {
  using nx_bench::TRatioRow;
  // Both rows divide by the same canvas benchmark, so a change to its drawing shifts both ratios.
  nx_bench::AddRatio({"dbgrid", "data grid: page down through 1,000,000 records and repaint / canvas drawing the texts",
                      TRatioRow::kTime, "BM_DBGridPageDown/min_warmup_time:0.200",
                      "BM_CanvasVisibleTexts/min_warmup_time:0.200", "", 1, "<= 2"});
  nx_bench::AddRatio({"dbgrid", "data grid: thumb move through 1,000,000 records and repaint / canvas drawing the texts",
                      TRatioRow::kTime, "BM_DBGridThumb/min_warmup_time:0.200",
                      "BM_CanvasVisibleTexts/min_warmup_time:0.200", "", 1, "<= 2"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("DBGrid")

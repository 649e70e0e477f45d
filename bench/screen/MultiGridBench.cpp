// The multi-line grid over an in-memory table of 1,000,000 rows, eight columns on a two-line
// layout, scrolled a page and one row at a time and repainted, against the plain raster canvas
// drawing the same visible texts and lines on a surface of the grid's client size. The one-row
// scroll also reports how many row images it rendered.
#include <benchmark/benchmark.h>

#include "adopted/nal/mt/MtMemDS.h"
#include "bench/BenchSupport.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

namespace {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;
using nx_graphics::TRasterCanvas;

// Record ids run from 1 to kRows, so id and record number agree while the table keeps its append
// order. The page and row steps compare RecNo with this constant to know when to go back to the
// first record.
constexpr int kRows = 1000000;
constexpr int kWidth = 640, kHeight = 480;
constexpr int kColumns = 8;

// Builds the text from record id and column, for example R12C3. The table is filled with it and
// the canvas baseline calls it again, so both sides draw texts of the same form. The longest,
// R1000000C7, has 10 characters and fits the field size of 16.
String TextOf(int AId, int AColumn) { return u"R" + IntToStr(AId) + u"C" + IntToStr(AColumn); }

// Built on the first call and kept for the whole process, because the library may run a benchmark
// function several times and filling a million records each time would dominate the run. The
// cursor is shared too: a benchmark leaves it wherever it stopped, so the fixture moves it back to
// the first record.
TMtMemoryData& Table() {
  static TOwnedPtr<TMtMemoryData> table = [] {
    TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
    for (int c = 0; c < kColumns; ++c) t->FieldDefs().Add(u"F" + IntToStr(c), ftWideString, 16);
    t->Open();
    // Notifications to attached controls stay off during the million appends and come back on
    // before the cursor is placed at the start.
    t->DisableControls();
    for (int i = 1; i <= kRows; ++i) {
      std::vector<Variant> values;
      for (int c = 0; c < kColumns; ++c) values.push_back(Variant(TextOf(i, c)));
      t->AppendRecord(values);
    }
    t->EnableControls();
    t->First();
    return t;
  }();
  return *table;
}

// A form filled by one grid that shows the shared table. Members are destroyed in reverse order,
// so the grid goes first, then the source, the form and the application.
struct TMultiGridBench {
  TApplication App;
  TForm Form{nullptr};
  TDataSource Source{nullptr};
  nx_nvcl::TNxMultiGrid Grid{&Form};
  TMultiGridBench() {
    Table().First();
    Source.SetDataSet(&Table());
    Form.SetBounds(0, 0, kWidth, kHeight);
    Grid.SetParent(&Form);
    Grid.SetBounds(0, 0, kWidth, kHeight);
    for (int c = 0; c < kColumns; ++c) {
      auto* column = new nx_nvcl::TNxMultiGridColumn(&Form);
      column->SetName(u"C" + IntToStr(c));
      column->SetFieldName(u"F" + IntToStr(c));
      column->SetCaption(u"F" + IntToStr(c));
      column->SetLine(c / 4);
      column->SetOrder(c % 4);
      column->SetWidth(140);
      Grid.AddColumn(column);
    }
    // The data source is attached after the columns are in place, and the closing Update paints
    // the first picture before a benchmark starts its own steps.
    Grid.SetDataSource(&Source);
    Form.Show();
    Grid.SetFocus();
    Grid.Update();
  }
  // Detaches the grid while both it and the source still exist; the table outlives them both and
  // serves the next fixture.
  ~TMultiGridBench() { Grid.SetDataSource(nullptr); }
};

void BM_MultiGridPageDown(benchmark::State& state) {
  TMultiGridBench b;
  const int page = b.Grid.RowCount();
  auto step = [&] {
    // Returns to the first record while a whole page is still left, so MoveBy never reaches the
    // end. With a page of 10, record 999,980 gives 1,000,000 and wraps; record 999,979 still moves
    // on.
    if (Table().RecNo() + 2 * page >= kRows) Table().First();
    Table().MoveBy(page);
    b.Grid.Update();
  };
  // One untimed step takes the first-use costs out of the loop.
  step();
  for (auto _ : state) step();
}

void BM_MultiGridOneRow(benchmark::State& state) {
  TMultiGridBench b;
  // The current record at the last visible row: each further step scrolls by one row.
  Table().MoveBy(b.Grid.RowCount() - 1);
  b.Grid.Update();
  long renders = 0, steps = 0;
  // RenderCount is a running total, so the step takes its difference around the move and the
  // repaint. Update stays inside that span, so rows rendered by the repaint are counted.
  auto step = [&] {
    if (Table().RecNo() + 2 >= kRows) Table().First();
    const int before = b.Grid.RenderCount();
    Table().MoveBy(1);
    b.Grid.Update();
    renders += b.Grid.RenderCount() - before;
    ++steps;
  };
  step();
  // Drops the counts of the untimed step, so the average covers only the timed ones.
  renders = steps = 0;
  for (auto _ : state) step();
  state.counters["renders_per_scroll"] = steps ? static_cast<double>(renders) / steps : 0;
}

// The same visible texts and lines on a plain canvas.
void BM_MultiGridCanvasTexts(benchmark::State& state) {
  TMultiGridBench b;  // for the geometry only
  const int w = b.Grid.ClientWidth(), h = b.Grid.ClientHeight();
  // A row takes its height plus one pixel for the separator line below it; lineHeight is half a
  // row because the layout has two lines.
  const int rows = b.Grid.RowCount(), step = b.Grid.RowHeight() + 1;
  const int lineHeight = b.Grid.RowHeight() / 2;
  TSurface surface(w, h);
  TRasterCanvas canvas(surface);
  int top = 1;
  auto frame = [&] {
    top += rows;
    if (top + rows >= kRows) top = 1;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = nx_graphics::clWindow;
    canvas.FillRect(surface.BoundsRect());
    canvas.Brush.Color = nx_graphics::clSilver;
    // The first band, from 0 to step - 1, belongs to the header. Its separator is the last pixel
    // of the band, and the others follow at the same distance.
    for (int y = step - 1; y < h; y += step) canvas.FillRect(nx_graphics::TRect{0, y, w, y + 1});
    canvas.Brush.Style = TBrushStyle::bsClear;
    for (int c = 0; c < 4; ++c)
      canvas.TextRect(nx_graphics::TRect{22 + c * 141, 0, 22 + c * 141 + 140, lineHeight}, 24 + c * 141, 2,
                      u"F" + IntToStr(c));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        // Repeats the grid's layout by hand: 140 pixels of column and one of gap, after 22 pixels
        // on the left. Column 6 lands at x = 22 + 2 * 141 = 304 on the second line, and r + 1
        // skips the header band.
        const int x = 22 + (c % 4) * 141, y = (r + 1) * step + (c / 4) * lineHeight;
        canvas.TextRect(nx_graphics::TRect{x, y, x + 140, y + lineHeight}, x + 2, y + 2, TextOf(top + r, c));
      }
    benchmark::DoNotOptimize(surface.Pixels().data());
  };
  frame();
  for (auto _ : state) frame();
}

// The warm-up setting becomes part of the benchmark's name as /min_warmup_time:0.200. Changing it
// here means changing the strings in Register as well.
BENCHMARK(BM_MultiGridPageDown)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultiGridOneRow)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultiGridCanvasTexts)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"multigrid",
                      "multi-line grid: page down through 1,000,000 records and repaint / canvas drawing the texts",
                      TRatioRow::kTime, "BM_MultiGridPageDown/min_warmup_time:0.200",
                      "BM_MultiGridCanvasTexts/min_warmup_time:0.200", "", 1, "<= 2"});
  nx_bench::AddRatio({"multigrid", "multi-line grid: one-row scroll and repaint / canvas drawing the texts",
                      TRatioRow::kTime, "BM_MultiGridOneRow/min_warmup_time:0.200",
                      "BM_MultiGridCanvasTexts/min_warmup_time:0.200", "", 1, "<= 2"});
  // Takes the renders_per_scroll counter instead of a time, so there is no second benchmark to
  // divide by. The counter name must match the one set in BM_MultiGridOneRow.
  nx_bench::AddRatio({"multigrid", "multi-line grid: row images rendered per one-row scroll (every visible row is drawn again, and the header)", TRatioRow::kValue,
                      "BM_MultiGridOneRow/min_warmup_time:0.200", "", "renders_per_scroll", 1, ""});
  return 0;
}
// The initializer exists for its side effect: it adds the rows during static initialization,
// before main runs.
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("MultiGrid")

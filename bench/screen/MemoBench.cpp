// The memo of the window layer: typing one character at the end of a 10,000-line memo and
// painting what changed, against the plain raster canvas drawing the same visible lines on a
// surface of the memo's client size (the least any memo must do to show the keystroke).
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/controls/Memo.h"

namespace {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;
using nx_graphics::TRasterCanvas;

constexpr int kLines = 10000;

String LineText(int AIndex) { return u"Riadok " + IntToStr(AIndex) + u": príkaz na úhradu, zostatok 12 345,67 EUR"; }

void BM_MemoTypeAtEnd(benchmark::State& state) {
  TApplication app;
  TForm form(nullptr);
  form.SetBounds(0, 0, 640, 480);
  TMemo memo(&form);
  memo.SetParent(&form);
  memo.SetBounds(0, 0, 640, 480);
  memo.SetScrollBars(TScrollStyle::ssVertical);
  String text;
  for (int i = 0; i < kLines; ++i) text += LineText(i) + u"\r\n";
  memo.SetText(text);
  form.Show();
  memo.SetFocus();
  TUserInput::PressKey(VK_END, ssCtrl);
  memo.Update();
  auto type = [&] {
    memo.Perform(WM_CHAR, u'x');
    memo.Update();
  };
  type();  // untimed first touch
  for (auto _ : state) {
    type();
    if (memo.Line(memo.CaretLine()).size() > 200) {
      state.PauseTiming();
      memo.Perform(WM_CHAR, VK_RETURN);
      memo.Update();
      state.ResumeTiming();
    }
  }
}

void BM_CanvasVisibleLines(benchmark::State& state) {
  TSurface surface(640 - 4 - ScrollBarSize(), 480 - 4);
  TRasterCanvas canvas(surface);
  const int height = canvas.TextHeight(u"Ag");
  const int visible = surface.Height() / height + 1;
  String last = LineText(kLines - 1);
  auto frame = [&] {
    last += u'x';
    if (last.size() > 200) last = String();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = nx_graphics::clWindow;
    canvas.FillRect(surface.BoundsRect());
    canvas.Brush.Style = TBrushStyle::bsClear;
    for (int i = 0; i < visible; ++i)
      canvas.TextOut(2, 1 + i * height, i == visible - 1 ? last : LineText(kLines - visible + i));
    benchmark::DoNotOptimize(surface.Pixels().data());
  };
  frame();
  for (auto _ : state) frame();
}

BENCHMARK(BM_MemoTypeAtEnd)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasVisibleLines)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"memo", "type a character at the end of 10,000 lines and repaint / canvas drawing the visible lines",
                      TRatioRow::kTime, "BM_MemoTypeAtEnd/min_warmup_time:0.200",
                      "BM_CanvasVisibleLines/min_warmup_time:0.200", "", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Memo")

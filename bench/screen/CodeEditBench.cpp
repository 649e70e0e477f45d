// The code editor of the window layer: typing one character into the middle of a
// 10,000-line script with its colouring and painting what changed, against the plain
// raster canvas drawing the same visible lines in the same colours on a surface of the
// editor's client size (the least any editor must do to show the keystroke).
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/controls/CodeEdit.h"
#include "platform/widgets/kernel/Forms.h"

#include <vector>

namespace {

using namespace nx_widgets;
using nx_graphics::TBrushStyle;
using nx_graphics::TRasterCanvas;

// The benchmarks below work at line kLines / 2 = 5000, so there are as many lines above the edited
// line as from it down.
constexpr int kLines = 10000;

// The line holds spaces, names, symbols, a number, a string and a comment, so one line runs
// through every branch of ScanLine. With index 5000 it is 61 characters long. Column 2, just after
// the leading spaces, is where both benchmarks insert their characters.
String ScriptLine(int AIndex) {
  return u"  Total := Total + Payment(" + IntToStr(AIndex) + u", 'úhrada') * Rate; { riadok }";
}

// Names, numbers, strings, "{ }" comments on one line and every other character a symbol.
class TBenchHighlighter : public TCodeHighlighter {
 public:
  // clNone as a foreground means the attribute sets no colour of its own; the canvas benchmark
  // then draws with clWindowText.
  TCodeTokenAttri Name{u"Name", nx_graphics::clNone, nx_graphics::clNone, 0};
  TCodeTokenAttri Number{u"Number", 0x0080FF, nx_graphics::clNone, 0};
  TCodeTokenAttri Str{u"String", 0x1515A3, nx_graphics::clNone, 0};
  TCodeTokenAttri Comment{u"Comment", 0x008000, nx_graphics::clNone, nx_graphics::fsItalic};
  TCodeTokenAttri Symbol{u"Symbol", 0x780078, nx_graphics::clNone, 0};
  const TCodeTokenAttri* SymbolAttri() const override { return &Symbol; }
  // Tokens are appended to ATokens and never cleared here, so a caller that reuses the vector must
  // empty it first. Each token points at an attribute member of this object, which must therefore
  // outlive the tokens. The incoming state is ignored and 0 returned, as nothing carries over to
  // the next line.
  int ScanLine(const String& ALine, int, std::vector<TCodeToken>& ATokens) const override {
    const int n = static_cast<int>(ALine.size());
    for (int i = 0; i < n;) {
      const char16_t c = ALine[static_cast<size_t>(i)];
      // Starting one past i makes every token at least one character long, so the loop always
      // advances.
      int end = i + 1;
      const TCodeTokenAttri* attri = &Symbol;
      if (c == u' ') {
        ++i;
        continue;
      } else if (c == u'{' || c == u'\'') {
        const char16_t close = c == u'{' ? u'}' : u'\'';
        while (end < n && ALine[static_cast<size_t>(end)] != close) ++end;
        // Takes in the closing character, or stops at the line's end if there is none: for 'ab' at
        // i = 0 the search stops at 3 and end becomes 4, while for an unclosed 'ab it stops at n =
        // 3 and stays there.
        end = std::min(n, end + 1);
        attri = c == u'{' ? &Comment : &Str;
      } else if (c >= u'0' && c <= u'9') {
        while (end < n && ALine[static_cast<size_t>(end)] >= u'0' && ALine[static_cast<size_t>(end)] <= u'9') ++end;
        attri = &Number;
      } else if (IsIdentChar(c)) {
        while (end < n && IsIdentChar(ALine[static_cast<size_t>(end)])) ++end;
        attri = &Name;
      }
      ATokens.push_back(TCodeToken{i, end - i, attri});
      i = end;
    }
    return 0;
  }
};

void BM_CodeEditTypeInTheMiddle(benchmark::State& state) {
  TApplication app;
  TForm form(nullptr);
  form.SetBounds(0, 0, 640, 480);
  TCodeEdit edit(&form);
  TBenchHighlighter highlighter;
  edit.SetParent(&form);
  edit.SetBounds(0, 0, 640, 480);
  edit.SetHighlighter(&highlighter);
  String text;
  for (int i = 0; i < kLines; ++i) text += ScriptLine(i) + u"\r\n";
  edit.SetText(text);
  form.Show();
  edit.SetFocus();
  // Typing happens on a line in view, with lines above and below it; the Update that follows
  // paints the scrolled editor before timing begins.
  edit.SetCaretPos(kLines / 2, 2);
  edit.ScrollCaret();
  edit.Update();
  auto type = [&] {
    edit.Perform(WM_CHAR, u'x');
    // Without this the painting could stay pending and fall outside the measured keystroke.
    edit.Update();
  };
  type();  // untimed first touch
  for (auto _ : state) {
    type();
    if (edit.Line(edit.CaretLine()).size() > 200) {
      // The line grows with each keystroke, so it is cut back once past 200 characters to keep
      // iterations comparable. The clock stands still meanwhile, and the Update before resuming
      // keeps this repaint out of the next keystroke's time.
      state.PauseTiming();
      edit.SetCaretPos(kLines / 2, 2);
      edit.SetCaretPos(kLines / 2, static_cast<int>(edit.Line(kLines / 2).size()), true);
      edit.ExecuteCommand(ecImeStr, 0, ScriptLine(kLines / 2));
      edit.SetCaretPos(kLines / 2, 2);
      edit.Update();
      state.ResumeTiming();
    }
  }
}

void BM_CanvasVisibleScriptLines(benchmark::State& state) {
  // Derived from the 640 x 480 bounds given to the editor above; change both together or the two
  // sides paint different areas.
  TSurface surface(640 - 4 - ScrollBarSize(), 480 - 4 - ScrollBarSize());
  TRasterCanvas canvas(surface);
  TBenchHighlighter highlighter;
  const int height = canvas.TextHeight(u"Ag");
  // The extra line covers a partly visible one at the bottom: 459 pixels at a height of 16 give 28
  // + 1 = 29.
  const int visible = surface.Height() / height + 1;
  String typed = ScriptLine(kLines / 2);
  std::vector<TCodeToken> tokens;
  auto frame = [&] {
    typed.insert(2, 1, u'x');
    // A 61-character line passes the limit on its 140th insertion and starts again.
    if (typed.size() > 200) typed = ScriptLine(kLines / 2);
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = nx_graphics::clWindow;
    canvas.FillRect(surface.BoundsRect());
    canvas.Brush.Style = TBrushStyle::bsClear;
    for (int i = 0; i < visible; ++i) {
      const String line = i == visible / 2 ? typed : ScriptLine(kLines / 2 - visible / 2 + i);
      tokens.clear();
      highlighter.ScanLine(line, 0, tokens);
      int x = 2;
      for (const TCodeToken& t : tokens) {
        canvas.Font.Color = t.Attri->Foreground == nx_graphics::clNone ? nx_graphics::clWindowText : t.Attri->Foreground;
        canvas.Font.Style = t.Attri->Style;
        const String piece = line.substr(static_cast<size_t>(t.Start), static_cast<size_t>(t.Length));
        canvas.TextOut(x, 1 + i * height, piece);
        // Spaces yield no token, so their width is added here. One space is enough because
        // ScriptLine puts no more than one between tokens. The piece is measured after its style
        // is set, so italics count at their own width.
        x += canvas.TextWidth(piece) + (t.Start + t.Length < static_cast<int>(line.size()) && line[static_cast<size_t>(t.Start + t.Length)] == u' ' ? canvas.TextWidth(u" ") : 0);
      }
    }
    benchmark::DoNotOptimize(surface.Pixels().data());
  };
  frame();
  for (auto _ : state) frame();
}

BENCHMARK(BM_CodeEditTypeInTheMiddle)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasVisibleScriptLines)->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);

int Register() {
  using nx_bench::TRatioRow;
  // The names must match the registered ones exactly, including the suffix the library appends for
  // MinWarmUpTime(0.2).
  nx_bench::AddRatio({"code editor",
                      "type a character into the middle of 10,000 script lines and repaint / canvas drawing the visible lines in colour",
                      TRatioRow::kTime, "BM_CodeEditTypeInTheMiddle/min_warmup_time:0.200",
                      "BM_CanvasVisibleScriptLines/min_warmup_time:0.200", "", 1, "-"});
  return 0;
}
// Initialising this constant runs Register before main starts.
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("CodeEdit")

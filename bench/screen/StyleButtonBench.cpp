// The style engine's nine-slice drawing: one button object (a 12 x 12 picture with margins
// 4, and its 144-dpi variant of 18 x 18 with margins 6) drawn 10,000 times at 96 and at 144
// dpi on a raster canvas, against the plain canvas filling and framing the same rectangles
// the same number of times (the least a painter of such a button does).
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "nx/styles/uVclStyles.h"

namespace {

using namespace nx_styles;
using namespace nx_graphics;

// Draws per iteration on both sides, so a reported time covers 10,000 buttons and not one.
constexpr int kDraws = 10000;

// Draws a square with a one-pixel border and key-coloured corners, and hands ownership to the
// caller. A 12 x 12 picture gets 4 corner, 40 edge and 100 face pixels.
std::unique_ptr<TseBitmap> Picture(const String& AName, int ASize) {
  auto b = std::make_unique<TseBitmap>();
  b->SetName(AName);
  b->SetSize(ASize, ASize);
  for (int y = 0; y < ASize; ++y)
    for (int x = 0; x < ASize; ++x) {
      const bool corner = (x == 0 || x == ASize - 1) && (y == 0 || y == ASize - 1);
      const bool edge = x == 0 || y == 0 || x == ASize - 1 || y == ASize - 1;
      // The corner is tested first because a corner pixel also satisfies the edge test.
      b->SetPixel(x, y, corner ? kSeKeyPixel : edge ? 0xFF283C5Au : 0xFFC8D7EBu);
    }
  return b;
}

// Holds the pictures and a small style tree with the button and its larger variant. Only the base
// button is kept in a field; the benchmark draws through it at both resolutions and passes the
// dpi.
struct TButtonFixture {
  TseBitmapList Pictures;
  TSeStyleObject* Root;
  TSeButtonObject* Button;
  TButtonFixture() {
    RegisterStyleObjectKinds();
    Root = new TSeStyleObject(nullptr);
    Button = Add(u"Button", 12, 4);
    // The variant is the base times 1.5: size 12 becomes 18 and margin 4 becomes 6.
    Add(u"Button15x", 18, 6);
    // Both pictures must be in the list by now, as the objects refer to them by name. AfterLoad
    // follows once the bitmaps are assigned.
    Root->AssignBitmaps(&Pictures);
    Root->AfterLoad();
  }
  // The destructor body runs before the members are destroyed, so the tree goes while the pictures
  // it was given still exist.
  ~TButtonFixture() { TObject::Free(Root); }
  // One name serves the picture, the object and the object's bitmap link, which is what ties them
  // together. The link's rectangle covers the whole picture.
  TSeButtonObject* Add(const String& AName, int ASize, int AMargin) {
    Pictures.Add(Picture(AName, ASize));
    auto* b = new TSeButtonObject(Root);
    b->SetName(AName);
    b->Bitmap().SetName(AName);
    b->Bitmap().SetRect(TRect{0, 0, ASize, ASize});
    b->SetMarginLeft(AMargin);
    b->SetMarginTop(AMargin);
    b->SetMarginRight(AMargin);
    b->SetMarginBottom(AMargin);
    b->SetTileStyle(tsStretch);
    b->SetBorderTileStyle(tsStretch);
    return b;
  }
};

// The size is 75 x 25 at 96 dpi and 113 x 38 above it, which is 1.5 times as large with the halves
// rounded up. Both fit the 160 x 60 surface.
TRect ButtonRect(int ADPI) { return ADPI > 96 ? TRect{4, 4, 117, 42} : TRect{4, 4, 79, 29}; }

void BM_StyleButton(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0));
  TButtonFixture fixture;
  TSurface surface(160, 60, kOpaque);
  TRasterCanvas canvas(surface);
  // The bounds are set once, outside the timed part, so the loop measures drawing alone.
  fixture.Button->ApplyBounds(ButtonRect(dpi));
  auto frame = [&] {
    for (int i = 0; i < kDraws; ++i) fixture.Button->Draw(canvas, kNullRect, dpi);
  };
  frame();  // untimed first touch
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(surface.Pixels().data());
  }
}

void BM_CanvasFillAndFrame(benchmark::State& state) {
  const TRect r = ButtonRect(static_cast<int>(state.range(0)));
  TSurface surface(160, 60, kOpaque);
  TRasterCanvas canvas(surface);
  auto frame = [&] {
    for (int i = 0; i < kDraws; ++i) {
      // The same face colour as in Picture with the channels in reverse order: C8D7EB there is
      // EBD7C8 here. The frame colour below mirrors 283C5A in the same way.
      canvas.Brush.Color = 0xEBD7C8;
      canvas.FillRect(r);
      canvas.Brush.Color = 0x5A3C28;
      canvas.FrameRect(r);
    }
  };
  frame();
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(surface.Pixels().data());
  }
}

// Each Arg reaches the function as state.range(0) and enters the name, as in BM_StyleButton/96, so
// the strings in Register need one pair of names for each resolution.
BENCHMARK(BM_StyleButton)->Arg(96)->Arg(144)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFillAndFrame)->Arg(96)->Arg(144)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"styles", "nine-slice button x10000 at 96 dpi / fill and frame", TRatioRow::kTime,
                      "BM_StyleButton/96/min_warmup_time:0.200", "BM_CanvasFillAndFrame/96/min_warmup_time:0.200", "",
                      1, "<= 2"});
  nx_bench::AddRatio({"styles", "nine-slice button x10000 at 144 dpi / fill and frame", TRatioRow::kTime,
                      "BM_StyleButton/144/min_warmup_time:0.200", "BM_CanvasFillAndFrame/144/min_warmup_time:0.200", "",
                      1, "<= 2"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Style engine: nine-slice button")

// Painting a form of 40 controls (push buttons, check boxes, edits and headers with their
// texts) through the style services of a loaded style, against the plain canvas drawing of
// the same rectangles and texts (fill, frame, text), the least any painter of such a form
// does. Both draw on a raster canvas of the form's size.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "nx/styles/uWexoStylesACe.h"

namespace {

using namespace nx_styles;
using namespace nx_graphics;
using namespace nx_widgets;

// Makes a square picture with a one-pixel dark border around the given face colour; the caller
// owns it.
std::unique_ptr<TseBitmap> Picture(const String& AName, int ASize, TseColor AFace) {
  auto b = std::make_unique<TseBitmap>();
  b->SetName(AName);
  b->SetSize(ASize, ASize);
  for (int y = 0; y < ASize; ++y)
    for (int x = 0; x < ASize; ++x) {
      const bool edge = x == 0 || y == 0 || x == ASize - 1 || y == ASize - 1;
      b->SetPixel(x, y, edge ? 0xFF283C5Au : AFace);
    }
  return b;
}

// A style with a button face, check box children, an edit frame and a header section.
struct TPaintFixture {
  // Created before the constructor body runs and released by the destructor. The field is a raw
  // pointer, so copying the fixture would free the style twice.
  TNxWexoStyle* Style = NxCreate<TNxWexoStyle>();
  TPaintFixture() {
    TNxWexoStyle::CallInitStyleAPI();
    TSeStyle& style = *Style->GetStyleSource();
    // Everything below is built into this source, and ResetStyle is called on the style only after
    // the source is complete.
    TSeStyleSource& s = style.CleanCopy();
    // Adds a picture and a button object that uses it under AParent. The object's own name and the
    // picture's name differ, so the links must carry the picture's name.
    auto object = [&](TSeStyleObject* AParent, const String& AName, const String& APicture, int ASize,
                      TseColor AFace) {
      s.Bitmaps().Add(Picture(APicture, ASize, AFace));
      auto* o = new TSeButtonObject(AParent);
      o->SetName(AName);
      // All four states link to the same picture, so hot, pressed and disabled look like the
      // normal state and need no pictures of their own.
      for (TseBitmapLink* l : {&o->Bitmap(), &o->BitmapHot(), &o->BitmapPressed(), &o->BitmapDisabled()}) {
        l->SetName(APicture);
        l->SetRect(TRect{0, 0, ASize, ASize});
      }
      // Margins of 3 leave a stretched middle of 3 pixels in a 9-pixel picture, 6 in a 12-pixel
      // one and 7 in a 13-pixel one.
      o->SetMarginLeft(3);
      o->SetMarginTop(3);
      o->SetMarginRight(3);
      o->SetMarginBottom(3);
      o->SetTileStyle(tsStretch);
      o->SetBorderTileStyle(tsStretch);
      o->ApplyBounds(TRect{0, 0, ASize, ASize});
      return o;
    };
    // Creates an object without a parent and adds it to the source by name; the parts made by the
    // lambda above hang below such objects.
    auto top = [&](const String& AName) {
      auto* o = new TSeStyleObject(nullptr);
      o->SetName(AName);
      s.Add(o);
      return o;
    };
    object(top(u"Button"), u"Face", u"face", 12, 0xFFD2DCEBu);
    TSeStyleObject* check = top(u"Checkbox");
    object(check, u"Checked", u"checked", 13, 0xFF3270C8u);
    object(check, u"Unchecked", u"unchecked", 13, 0xFFFFFFFFu);
    object(top(u"Edit"), u"Frame", u"edit", 9, 0xFFFFFFFFu);
    object(top(u"Header"), u"Section", u"section", 9, 0xFFEBEEF4u);
    // Runs after the last picture and object were added, because the objects look for their
    // bitmaps in the complete list. Only the objects added to the source are visited here, and
    // each gets its bitmaps before AfterLoad.
    for (int i = 0; i < s.ObjectCount(); ++i) {
      s.GetObject(i)->AssignBitmaps(&s.Bitmaps());
      s.GetObject(i)->AfterLoad();
    }
    style.ResetStyle();
  }
  ~TPaintFixture() { TObject::Free(Style); }
};

// One control ready to paint. The element details are looked up in advance, so that lookup is not
// part of the measured time.
struct TControlCell {
  TThemedElementDetails Details;
  TRect Rect;
  String Text;
};

// Ten rows of four controls.
std::vector<TControlCell> FormCells(TNxWexoStyle& AStyle) {
  std::vector<TControlCell> cells;
  for (int row = 0; row < 10; ++row) {
    const int y = 8 + row * 30;
    cells.push_back({AStyle.GetElementDetails(tbPushButtonNormal), TRect{8, y, 88, y + 25}, u"Uložiť"});
    // The check box is 17 x 17, set 4 pixels below the row's top, and has no text. Of the 40
    // cells, 30 therefore draw text.
    cells.push_back({AStyle.GetElementDetails(tbCheckBoxCheckedNormal), TRect{96, y + 4, 113, y + 21}, u""});
    cells.push_back({AStyle.GetElementDetails(teEditTextNormal), TRect{120, y, 260, y + 22}, u"Suma 125,50"});
    cells.push_back({AStyle.GetElementDetails(thHeaderItemNormal), TRect{268, y, 368, y + 22}, u"Dátum"});
  }
  return cells;
}

void BM_StyledForm(benchmark::State& state) {
  TPaintFixture fixture;
  TNxWexoStyle& s = *fixture.Style;
  const std::vector<TControlCell> cells = FormCells(s);
  TSurface surface(380, 310, kOpaque);
  TRasterCanvas canvas(surface);
  TStyleTextOptions options;
  // The flag goes with the colour set below it: options carries an explicit text colour, the same
  // for every cell.
  options.Flags = stfTextColor;
  options.TextColor = clBlack;
  auto paint = [&] {
    for (const TControlCell& c : cells) {
      s.DrawElement(canvas, c.Details, c.Rect, nullptr, 96);
      if (!c.Text.empty()) {
        // The cells are const and painted again in each pass, so the text call gets a copy of the
        // rectangle and whatever it does to it cannot shift the next frame.
        TRect r = c.Rect;
        s.DrawText(canvas, c.Details, c.Text, r, tfCenter | tfVerticalCenter | tfWordBreak, options, 96);
      }
    }
  };
  paint();  // untimed first touch
  for (auto _ : state) {
    paint();
    benchmark::DoNotOptimize(surface.Pixels().data());
  }
}

void BM_PlainCanvasForm(benchmark::State& state) {
  // The fixture is needed only because FormCells asks a style for the details. This side uses just
  // the rectangles and texts, so both benchmarks share one layout.
  TPaintFixture fixture;
  const std::vector<TControlCell> cells = FormCells(*fixture.Style);
  TSurface surface(380, 310, kOpaque);
  TRasterCanvas canvas(surface);
  auto paint = [&] {
    for (const TControlCell& c : cells) {
      // Replaces the whole brush, not just the colour, because drawing the text of the previous
      // cell leaves the style at bsClear and the fill needs a solid one. The colour is the button
      // face D2DCEB with its channels reversed.
      canvas.Brush = TBrush{0xEBDCD2, TBrushStyle::bsSolid};
      canvas.FillRect(c.Rect);
      canvas.Brush.Color = 0x5A3C28;
      canvas.FrameRect(c.Rect);
      if (!c.Text.empty()) {
        TRect r = c.Rect;
        // A clear brush keeps the text from painting a background over the fill.
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.DrawText(c.Text, r, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
      }
    }
  };
  paint();
  for (auto _ : state) {
    paint();
    benchmark::DoNotOptimize(surface.Pixels().data());
  }
}

BENCHMARK(BM_StyledForm)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCanvasForm)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);

int Register() {
  using nx_bench::TRatioRow;
  // The names must equal the registered ones including the warm-up suffix. The styled form comes
  // first and the plain canvas second, in the order of the label.
  nx_bench::AddRatio({"styles", "40-control form through the style services / plain canvas", TRatioRow::kTime,
                      "BM_StyledForm/min_warmup_time:0.200", "BM_PlainCanvasForm/min_warmup_time:0.200", "", 1,
                      "<= 3"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("Style engine: a 40-control form")

// Text with the pinned font: fixed measures, DrawText's layout, and the drawn pixels.
#include "tests/platform/graphics/GraphicsTestHelpers.h"
#include <limits>
#include "tests/support/ExceptionMessage.h"

namespace {

using namespace graphics_test;

// The default font: DejaVu Sans with a character height of 11 pixels.
TEST(PinnedFont, MeasuresAreFixed) {
  TFontEngine& engine = TFontEngine::Pinned();
  const TFont font;
  EXPECT_EQ(engine.Ascent(font), 10);
  EXPECT_EQ(engine.Descent(font), 3);
  EXPECT_EQ(engine.LineHeight(font), 13);
  struct TCase {
    const char16_t* text;
    int width;
  };
  for (const TCase& c : {TCase{u"Hello", 28}, TCase{u"AV", 14}, TCase{u"Príkaz na úhradu", 93}, TCase{u"...", 11},
                         TCase{u"", 0}})
    EXPECT_EQ(engine.TextWidth(font, c.text), c.width) << StringToUtf8(c.text);
  TFont bold;
  bold.Height = -16;
  bold.Style = fsBold;
  EXPECT_EQ(engine.LineHeight(bold), 19);
  EXPECT_EQ(engine.TextWidth(bold, u"Hello"), 46);
  TFont cell;
  cell.Height = 13;  // a positive height is the cell height
  EXPECT_EQ(engine.LineHeight(cell), 13);

  TRecordingCanvas canvas;
  EXPECT_EQ(canvas.TextExtent(u"Hello"), (TSize{28, 13}));

  // The text metrics: the font's own average width and its widest glyph.
  EXPECT_EQ(engine.AverageCharWidth(font), 6);
  EXPECT_EQ(engine.MaxCharWidth(font), 21);
  EXPECT_EQ(engine.AverageCharWidth(bold), 9);
  EXPECT_EQ(engine.MaxCharWidth(bold), 32);
}

TEST(PinnedFont, AMissingFontFileIsAClearError) {
  nx_test::TTempFolder folder("nxfont");
  TFontEngine engine(folder.Root().string());
  const std::string message = StringToUtf8(nx_test::MessageOf<EInvalidGraphic>([&] { engine.TextWidth(TFont{}, u"x"); }));
  EXPECT_NE(message.find(folder.File("DejaVuSans.ttf")), std::string::npos) << message;
  EXPECT_NE(message.find("fonts-dejavu-core"), std::string::npos) << message;
}

TEST(DrawTextLayout, WordBreakEllipsisAndCalcRect) {
  TRecordingCanvas canvas;
  const String text = u"Príkaz na úhradu: zalomenie riadkov podľa šírky";
  TRect r = Rect(10, 10, 110, 10);
  EXPECT_EQ(canvas.DrawText(text, r, DT_WORDBREAK | DT_CALCRECT), 52);
  EXPECT_EQ(r, Rect(10, 10, 106, 62));  // four lines of 13; the widest is 96

  const TTextLayout layout = LayoutText(canvas.FontEngine(), canvas.Font, text, Rect(10, 10, 110, 10), DT_WORDBREAK);
  std::vector<std::string> lines;
  for (const TTextLine& line : layout.Lines) lines.push_back(StringToUtf8(line.Text));
  EXPECT_EQ(lines, (std::vector<std::string>{"Príkaz na úhradu:", "zalomenie", "riadkov podľa", "šírky"}));
  EXPECT_EQ(layout.Lines[3].Y, 49);

  // A word longer than the width keeps a line of its own.
  r = Rect(0, 0, 20, 0);
  EXPECT_EQ(canvas.DrawText(u"a Nepredvídateľnosť b", r, DT_WORDBREAK | DT_CALCRECT), 39);

  // End ellipsis: the longest start that fits with "...".
  const TTextLayout cut =
      LayoutText(canvas.FontEngine(), canvas.Font, u"Veľmi dlhý text, ktorý sa nezmestí", Rect(0, 0, 80, 20),
                 DT_SINGLELINE | DT_END_ELLIPSIS);
  ASSERT_EQ(cut.Lines.size(), 1u);
  EXPECT_EQ(StringToUtf8(cut.Lines[0].Text), "Veľmi dlhý t...");
  EXPECT_LE(cut.Lines[0].Width, 80);
  r = Rect(0, 0, 80, 20);
  canvas.DrawText(u"Veľmi dlhý text, ktorý sa nezmestí", r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_EQ(r, Rect(0, 0, 77, 13));
  // Text that fits is not cut.
  EXPECT_EQ(StringToUtf8(LayoutText(canvas.FontEngine(), canvas.Font, u"Krátky", Rect(0, 0, 80, 20), DT_END_ELLIPSIS)
                             .Lines[0]
                             .Text),
            "Krátky");
}

TEST(DrawTextLayout, LinesAlignmentAndPrefix) {
  TFontEngine& engine = TFontEngine::Pinned();
  const TFont font;
  // Line feeds (with or without CR) start lines; DT_SINGLELINE shows them as spaces.
  EXPECT_EQ(LayoutText(engine, font, u"a\r\nb\nc", Rect(0, 0, 100, 100), 0).Lines.size(), 3u);
  EXPECT_EQ(LayoutText(engine, font, u"a\r\nb", Rect(0, 0, 100, 100), DT_SINGLELINE).Lines[0].Text, u"a  b");
  // Alignment.
  const int w = engine.TextWidth(font, u"Hello");
  EXPECT_EQ(LayoutText(engine, font, u"Hello", Rect(0, 0, 100, 40), DT_CENTER).Lines[0].X, (100 - w) / 2);
  EXPECT_EQ(LayoutText(engine, font, u"Hello", Rect(0, 0, 100, 40), DT_RIGHT).Lines[0].X, 100 - w);
  const TTextLayout v = LayoutText(engine, font, u"Hello", Rect(0, 0, 100, 40), DT_SINGLELINE | DT_VCENTER);
  EXPECT_EQ(v.Lines[0].Y, (40 - 13) / 2);
  EXPECT_EQ(v.Result, (40 - 13) / 2 + 13);
  EXPECT_EQ(LayoutText(engine, font, u"Hello", Rect(0, 0, 100, 40), DT_SINGLELINE | DT_BOTTOM).Lines[0].Y, 27);
  // Prefixes.
  const TTextLayout p = LayoutText(engine, font, u"&Súbor && ďalšie&", Rect(0, 0, 200, 20), 0);
  EXPECT_EQ(p.Lines[0].Text, u"Súbor & ďalšie");
  EXPECT_EQ(p.Lines[0].PrefixIndex, 0);
  EXPECT_EQ(LayoutText(engine, font, u"&Súbor", Rect(0, 0, 200, 20), DT_NOPREFIX).Lines[0].Text, u"&Súbor");
}

// One rule for the accelerator marks of every caption: "&&" is a plain '&', the first single
// '&' marks its character, later ones are dropped, and a '&' at the end shows nothing. The
// drawn text underlines what the key matching answers.
TEST(DrawTextLayout, AcceleratorMarksFollowOneRule) {
  TFontEngine& engine = TFontEngine::Pinned();
  struct TCase {
    const char16_t* Caption;
    const char16_t* Shown;
    int Index;
    char16_t Key;
  } cases[] = {
      {u"&Súbor", u"Súbor", 0, u'S'},
      {u"R&&D", u"R&D", -1, 0},
      {u"&Prvý &druhý", u"Prvý druhý", 0, u'P'},
      {u"Ulož&iť &", u"Uložiť ", 4, u'i'},
      {u"&&&x", u"&x", 1, u'x'},
      {u"&", u"", -1, 0},
      {u"", u"", -1, 0},
      {u"bez", u"bez", -1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Caption));
    const THotkeyText t = SplitHotkey(c.Caption);
    EXPECT_EQ(t.Text, c.Shown);
    EXPECT_EQ(t.Index, c.Index);
    EXPECT_EQ(StripHotkey(c.Caption), c.Shown);
    EXPECT_EQ(HotkeyOf(c.Caption), c.Key);
    const TTextLayout layout = LayoutText(engine, TFont{}, c.Caption, Rect(0, 0, 200, 20), DT_SINGLELINE);
    EXPECT_EQ(layout.Lines[0].Text, c.Shown);
    EXPECT_EQ(layout.Lines[0].PrefixIndex, c.Index);
  }
}

// The text drawn by DrawText is the text drawn line by line with TextOut where the layout
// puts it, clipped to the rectangle.
TEST(TextDrawing, DrawTextDrawsItsLayout) {
  nx_test::TTempFolder folder("nxtext");
  const String text = u"Výpis z účtu: zostatok k dátumu";
  const TRect box = Rect(5, 4, 95, 60);
  TSurface actual = Filled(100, 64, clWhite);
  TRasterCanvas a(actual);
  a.Brush.Style = TBrushStyle::bsClear;
  TRect r = box;
  const int height = a.DrawText(text, r, DT_WORDBREAK | DT_CENTER);
  EXPECT_EQ(height, 39);  // three lines

  TSurface expected = Filled(100, 64, clWhite);
  TRasterCanvas e(expected);
  e.Brush.Style = TBrushStyle::bsClear;
  e.IntersectClipRect(box);
  for (const TTextLine& line : LayoutText(e.FontEngine(), e.Font, text, box, DT_WORDBREAK | DT_CENTER).Lines)
    e.TextOut(line.X, line.Y, line.Text);
  EXPECT_TRUE(SameImage(actual, expected, folder, "drawtext"));

  // Something was drawn, in the font colour, only inside the box.
  int dark = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 100; ++x)
      if (actual.Pixel(x, y) != ColorToPixel(clWhite)) {
        ++dark;
        EXPECT_TRUE(box.Contains(x, y)) << x << "," << y;
      }
  EXPECT_GT(dark, 100);
}

// A box spanning the whole 32-bit plane (an odd width and height, 2^32 - 1): centred text
// lands where it does in any box of odd size around the same middle, here (-100, -100, 99, 99);
// left, right and bottom alignment put the text at the box's edges, off the picture.
TEST(TextDrawing, ABoxOverTheWholePlaneCentresItsText) {
  nx_test::TTempFolder folder("nxtextplane");
  const int low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
  const String text = u"Zostatok";
  struct TCase {
    unsigned flags;
    bool shows;
  };
  for (const TCase& c : {TCase{DT_SINGLELINE | DT_CENTER | DT_VCENTER, true}, TCase{DT_WORDBREAK | DT_CENTER, false},
                         TCase{DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, false}, TCase{DT_END_ELLIPSIS | DT_CENTER, false}}) {
    TSurface actual = Filled(40, 40, clWhite);
    TRasterCanvas a(actual);
    a.Brush.Style = TBrushStyle::bsClear;
    TRect whole{low, low, high, high};
    a.DrawText(text, whole, c.flags);
    TSurface expected = Filled(40, 40, clWhite);
    if (c.shows) {
      TRasterCanvas e(expected);
      e.Brush.Style = TBrushStyle::bsClear;
      TRect around = Rect(-100, -100, 99, 99);
      e.DrawText(text, around, c.flags);
    }
    EXPECT_TRUE(SameImage(actual, expected, folder, "plane" + std::to_string(c.flags))) << c.flags;
    TRect calc{low, low, high, high};
    a.DrawText(text, calc, c.flags | DT_CALCRECT);
    EXPECT_EQ(calc.Left, low);
    EXPECT_EQ(calc.Top, low);
    EXPECT_GT(calc.Right, low);
  }
}

TEST(TextDrawing, OpaqueBrushFillsTheCellAndTextRectClips) {
  TSurface surface = Filled(80, 20, clWhite);
  TRasterCanvas canvas(surface);
  canvas.Brush.Color = clYellow;
  canvas.TextOut(2, 2, u"AV");
  EXPECT_EQ(canvas.PenPos(), (TPoint{16, 2}));
  EXPECT_EQ(canvas.GetPixel(2, 14), clYellow);   // the cell's bottom row (2 + 13 - 1), below the glyphs
  EXPECT_EQ(canvas.GetPixel(16, 2), clWhite);    // right of the cell
  EXPECT_EQ(canvas.GetPixel(2, 15), clWhite);    // below the cell

  TSurface clipped = Filled(80, 20, clWhite);
  TRasterCanvas c(clipped);
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextRect(Rect(0, 0, 8, 20), 2, 2, u"WWWW");
  for (int y = 0; y < 20; ++y)
    for (int x = 8; x < 80; ++x) ASSERT_EQ(c.GetPixel(x, y), clWhite) << x << "," << y;
}

TEST(TextDrawing, UnderlineAndPrefixUnderline) {
  TSurface surface = Filled(60, 20, clWhite);
  TRasterCanvas canvas(surface);
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font.Style = fsUnderline;
  canvas.Font.Color = clRed;
  canvas.TextOut(0, 0, u"ab");
  const int baseline = canvas.FontEngine().Ascent(canvas.Font);
  EXPECT_EQ(canvas.GetPixel(0, baseline + 1), clRed);
  EXPECT_EQ(canvas.GetPixel(canvas.TextWidth(u"ab") - 1, baseline + 1), clRed);

  TSurface prefixed = Filled(60, 20, clWhite);
  TRasterCanvas p(prefixed);
  p.Brush.Style = TBrushStyle::bsClear;
  p.Font.Color = clRed;
  TRect r = Rect(0, 0, 60, 20);
  p.DrawText(u"a&b", r, DT_SINGLELINE);
  const int from = p.TextWidth(u"a"), to = p.TextWidth(u"ab");
  EXPECT_EQ(p.GetPixel(from, baseline + 1), clRed);
  EXPECT_EQ(p.GetPixel(to - 1, baseline + 1), clRed);
  EXPECT_EQ(p.GetPixel(from - 1, baseline + 1), clWhite);

  // Two passes: the text with the accelerator hidden, then its underline alone.
  auto count = [](TRasterCanvas& c, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 60; ++x) n += c.GetPixel(x, y) != clWhite;
    return n;
  };
  TSurface hiddenSurface = Filled(60, 20, clWhite);
  TRasterCanvas hidden(hiddenSurface);
  hidden.Brush.Style = TBrushStyle::bsClear;
  hidden.Font.Color = clRed;
  r = Rect(0, 0, 60, 20);
  hidden.DrawText(u"a&b", r, DT_SINGLELINE | DT_HIDEPREFIX);
  EXPECT_EQ(hidden.GetPixel(from, baseline + 1), clWhite);
  EXPECT_EQ(count(hidden, 0, 20), count(p, 0, 20) - (to - from));
  TSurface onlySurface = Filled(60, 20, clWhite);
  TRasterCanvas only(onlySurface);
  only.Brush.Color = clYellow;  // the underline pass fills no cell
  only.Font.Color = clRed;
  only.DrawText(u"a&b", r, DT_SINGLELINE | DT_PREFIXONLY);
  EXPECT_EQ(count(only, 0, 20), to - from);
  EXPECT_EQ(only.GetPixel(from, baseline + 1), clRed);
  EXPECT_EQ(only.GetPixel(to - 1, baseline + 1), clRed);
  hidden.DrawText(u"a&b", r, DT_SINGLELINE | DT_PREFIXONLY);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(hidden.GetPixel(x, y), p.GetPixel(x, y)) << x << "," << y;
}

}  // namespace

// Style pictures and style files at their edges: the shared routines with the extremes of
// 32-bit rectangles, tiling and the masked analysis over parts far larger than their
// picture, mask regions of more runs than the scratch table holds, names outside ASCII.
#include "tests/nx/styles/StyleTestSupport.h"

#include <chrono>
#include <limits>

namespace edge_cases {

using namespace styles_test;

// Widths between these two bounds need 33 bits, so the routines under test cannot compute them in
// a plain int.
constexpr int kIntLow = std::numeric_limits<int>::min(), kIntHigh = std::numeric_limits<int>::max();

TEST(StyleEdges, SharedRoutinesAtTheExtremes) {
  // Centred: left = bounds.Left + (bounds width - width) div 2, truncated toward zero.
  EXPECT_EQ(CenterRectIn(TRect{0, 0, 6, 6}, TRect{10, 10, 13, 13}), (TRect{9, 9, 15, 15}));
  // The bounds are 4294967295 wide: (4294967295 - 10) div 2 = 2147483642, and added to -2147483648
  // that gives -6.
  EXPECT_EQ(CenterRectIn(TRect{0, 0, 10, 10}, TRect{kIntLow, kIntLow, kIntHigh, kIntHigh}), (TRect{-6, -6, 4, 4}));
  // Red and blue change places while the top byte and green stay: BB and DD swap, AA and CC do not
  // move.
  EXPECT_EQ(SwapRedBlue(0xAABBCCDDu), 0xAADDCCBBu);
  // Each word ends at the first separator: a blank after a comma makes an empty word.
  EXPECT_EQ(TextToRect(u"-2147483648,0,2147483647,1"), (TRect{kIntLow, 0, kIntHigh, 1}));
  EXPECT_EQ(TextToRect(u"-2147483648, 0, 2147483647, 1"), (TRect{0, 0, 0, 0}));
  // One past the largest int is refused, not wrapped. As with a word that is no number or a
  // missing fourth word, the whole rectangle becomes zero instead of keeping the parts that could
  // be read.
  EXPECT_EQ(TextToRect(u"2147483648,0,1,1"), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(TextToRect(u"1,2,3,x"), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(TextToRect(u"1,2,3"), (TRect{0, 0, 0, 0}));
  String source = u"Tahoma, 8";
  // The call also shortens its argument: the word and its separator are cut off, but the blank
  // behind the comma remains for the next call.
  EXPECT_EQ(NextWord(source), u"Tahoma");
  EXPECT_EQ(source, u" 8");
}

TEST(StyleEdges, FitTextWithEllipsisAtNoWidth) {
  TSurface s(10, 10);
  TRasterCanvas canvas(s);
  EXPECT_EQ(FitTextWithEllipsis(canvas, u"Abc", 0), u"...");
  EXPECT_EQ(FitTextWithEllipsis(canvas, u"Abc", kIntLow), u"...");
  // Even an empty text, 0 pixels wide, does not fit into -1, so the ellipsis is returned although
  // nothing was shortened.
  EXPECT_EQ(FitTextWithEllipsis(canvas, u"", -1), u"...");
  EXPECT_EQ(FitTextWithEllipsis(canvas, u"Abc", kIntHigh), u"Abc");
}

TEST(StyleEdges, TilesOverTheWholePlaneDrawWhatShows) {
  TseBitmap b;
  b.SetSize(2, 2);
  b.Clear(Raw(255, 0, 0));
  const auto start = std::chrono::steady_clock::now();
  // Tiled one by one, the first rectangle would take about 2^31 steps of 2 pixels on each axis.
  // The work must be limited to the 20 x 20 surface before the loops begin.
  for (const TRect& dst : {TRect{kIntLow, kIntLow, kIntHigh, kIntHigh}, TRect{0, 0, kIntHigh, kIntHigh}, TRect{-(1 << 24), -(1 << 24), 1 << 24, 1 << 24}}) {
    TSurface s(20, 20, nx_graphics::kOpaque);
    TRasterCanvas canvas(s);
    b.Tile(canvas, dst, TRect{0, 0, 2, 2});
    EXPECT_EQ(canvas.GetPixel(5, 7), clRed);
    TSurface s2(20, 20, nx_graphics::kOpaque);
    TRasterCanvas canvas2(s2);
    // The empty clip rectangle does not limit the drawing: the far corner (19, 19) is still
    // painted.
    b.TileClip(canvas2, dst, TRect{}, TRect{0, 0, 2, 2});
    EXPECT_EQ(canvas2.GetPixel(19, 19), clRed);
  }
  // Inverted parts draw nothing.
  TSurface s(20, 20, nx_graphics::kOpaque);
  TRasterCanvas canvas(s);
  b.Tile(canvas, TRect{0, 0, 20, 20}, TRect{2, 2, 0, 0});
  b.TileClip(canvas, TRect{0, 0, 20, 20}, TRect{}, TRect{2, 0, 0, 2});
  b.Tile(canvas, TRect{20, 20, 0, 0}, TRect{0, 0, 2, 2});
  EXPECT_EQ(canvas.GetPixel(5, 5), clBlack);
  // One time limit covers all the tiling above. It is wide enough for a slow machine, yet a loop
  // over the whole plane would miss it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(StyleEdges, MaskedAnalysisOfAPartFarLargerThanItsPicture) {
  TseBitmap b;
  b.SetSize(4, 4);
  b.Clear(Raw(1, 2, 3));
  // The colour stays the same and the top byte alone is cleared, so it is the alpha that makes
  // this the one masked pixel.
  b.SetPixel(2, 2, Raw(1, 2, 3) & 0x00FFFFFFu);
  TseBitmapLink link;
  link.SetImage(&b);
  link.SetRect(TRect{kIntLow, kIntLow, kIntHigh, kIntHigh});  // held within the engine's range
  const auto start = std::chrono::steady_clock::now();
  link.CheckingMasked();
  EXPECT_TRUE(link.Masked() && link.MaskedAngles() && link.MaskedBorder());
  // The rectangle holds margins, one pixel per side. Without them, as in the call before, the same
  // pixel marks corners and border too.
  link.CheckingMasked(TRect{1, 1, 1, 1});  // the pixel lies in the centre
  EXPECT_TRUE(link.Masked());
  EXPECT_FALSE(link.MaskedAngles());
  EXPECT_FALSE(link.MaskedBorder());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(StyleEdges, MaskRegionOfMoreRunsThanTheScratchTable) {
  TseBitmap b;
  b.SetSize(10001, 2);
  for (int x = 0; x < 10001; ++x) {
    // Odd columns are key pixels, so the first row breaks into 5001 runs of one pixel (columns 0
    // to 10000, the even ones). The second row is a single run.
    b.SetPixel(x, 0, x % 2 ? kSeKeyPixel : Raw(1, 1, 1));
    b.SetPixel(x, 1, Raw(1, 1, 1));
  }
  // The arguments move the region: column 0 lands at 3 and row 0 at 4, which is why the checks add
  // 3 to the column.
  const std::optional<TRegion> r = b.RegionFromMask(3, 4);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Contains(3, 4));
  EXPECT_FALSE(r->Contains(4, 4));
  EXPECT_TRUE(r->Contains(3 + 10000, 4));
  EXPECT_FALSE(r->Contains(3 + 9999, 4));
  EXPECT_TRUE(r->Contains(3 + 9999, 5));
  EXPECT_FALSE(r->Contains(3 + 10001, 5));
}

TEST(StyleEdges, ScaledCopiesOfHostileSizes) {
  TseBitmap b;
  b.SetSize(4, 4);
  b.Clear(Raw(9, 9, 9));
  TseBitmapLink link;
  link.SetImage(&b);
  link.SetRect(TRect{0, 0, 4, 4});
  EXPECT_EQ(link.GetScaledBitmapLink(0, 4, 144), nullptr);
  EXPECT_EQ(link.GetScaledBitmapLink(-4, 4, 144), nullptr);
  // A size no picture can have: an error or nothing, never a crash.
  try {
    auto huge = link.GetScaledBitmapLink(1 << 24, 1 << 24, 192);
    EXPECT_EQ(huge, nullptr);
  } catch (const Exception&) {
  }
  // 4 pixels at 96 dots per inch are 6 at 144. The link still serves normal sizes after the
  // refused ones.
  auto fine = link.GetScaledBitmapLink(6, 6, 144);
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->Rect(), (TRect{0, 0, 6, 6}));
}

TEST(StyleEdges, NamesIgnoreTheCaseOfAsciiLettersOnly) {
  TseBitmapList list;
  auto p = std::make_unique<TseBitmap>();
  p->SetName(u"Obrázok");
  // The list takes ownership, and the plain pointer is kept just to compare the results of the
  // lookup.
  TseBitmap* picture = list.Add(std::move(p));
  // The two names differ in ASCII letters only; the accented letter is the same character in both.
  // Once its case changes too, the name is no longer found.
  EXPECT_EQ(list.GetBitmapByName(u"oBRáZOK"), picture);
  EXPECT_EQ(list.GetBitmapByName(u"OBRÁZOK"), nullptr);
  TSeStyleSource source;
  auto* o = new TSeStyleObject(nullptr);
  o->SetName(u"Tlačidlo");
  source.Add(o);
  EXPECT_EQ(source.GetObjectByName(u"TLAčIDLO"), o);
  EXPECT_EQ(source.GetObjectByName(u"TLAČIDLO"), nullptr);
}

TEST(StyleEdges, ShortAndForeignSignatures) {
  // The cases are an empty stream, a signature cut short, one that ends right after the version,
  // another version and lower case letters.
  for (const std::string& bytes : {std::string(), std::string("VCL_S"), std::string("VCL_STYLE 2.0"),
                                   std::string("VCL_STYLE 3.0xxxxxxxx"), std::string("vcl_style 2.0xxxxxxx")}) {
    TSeStyleSource source;
    source.SetStyleName(u"Before");
    TMemoryStream m;
    if (!bytes.empty()) m.WriteBuffer(bytes.data(), NativeInt(bytes.size()));
    // Writing leaves the position at the end, so without this step the loader would meet the end
    // of the stream in every case.
    m.SetPosition(0);
    try {
      source.LoadFromStream(m);
    } catch (const Exception&) {
    }
    // Raising and returning quietly are both accepted. What counts is that a refused stream leaves
    // no objects behind.
    EXPECT_EQ(source.ObjectCount(), 0) << bytes;
  }
}

}  // namespace edge_cases

// Style pictures: the bitmap record, the draw modes and tiling, rotation and flipping, the
// masked-pixel analysis of a link, scaled copies, the mask region and the shared text
// routines.
#include "tests/nx/styles/StyleTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using namespace styles_test;
using nx_graphics::TCanvasCall;

// The expected 22 bytes are a 4-byte name length, 2 bytes for the one UTF-16 letter, 4 each for
// width and height, and two 4-byte pixels. A pixel is stored blue, green, red, alpha, so pure red
// ends the record as 00 00 FF FF, while the key pixel has alpha 0.
TEST(StyleBitmap, RecordOfATwoByOnePictureIsTwentyTwoBytes) {
  TseBitmap b;
  b.SetName(u"b");
  b.SetSize(2, 1);
  b.SetPixel(0, 0, kSeKeyPixel);
  b.SetPixel(1, 0, Raw(255, 0, 0));
  TMemoryStream m;
  b.SaveToStream(m);
  EXPECT_EQ(Hex(m), "01 00 00 00 62 00 02 00 00 00 01 00 00 00 7F 00 7F 00 00 00 FF FF");

  // Saving leaves the position behind the record, so the stream must be rewound before it can be
  // read back.
  m.SetPosition(0);
  TseBitmap back;
  // Set before loading, so that the last check shows the load leaving the flag as it was.
  back.SetAlphaBlend(true);
  back.LoadFromStream(m);
  EXPECT_EQ(back.Name(), u"b");
  EXPECT_EQ(back.Width(), 2);
  EXPECT_EQ(back.Pixel(0, 0), kSeKeyPixel);
  EXPECT_EQ(back.Pixel(1, 0), Raw(255, 0, 0));
  EXPECT_TRUE(back.AlphaBlend()) << "the flags are not part of the record";
}

TEST(StyleBitmap, RecordStoresTheBottomRowFirst) {
  TseBitmap b;
  b.SetSize(1, 2);
  b.SetPixel(0, 0, Raw(1, 2, 3));  // top
  b.SetPixel(0, 1, Raw(4, 5, 6));  // bottom
  TMemoryStream m;
  b.SaveToStream(m);
  // An unnamed picture has a 12-byte header: a zero name length, then width and height. The 8
  // bytes after it are the two pixels, and the lower one, Raw(4, 5, 6), comes first as 06 05 04
  // FF.
  EXPECT_EQ(Hex(static_cast<uint8_t*>(m.Memory()) + 12, 8), "06 05 04 FF 03 02 01 FF");
}

TEST(StyleBitmap, RecordsThatDoNotFitTheirBytesAreFormatErrors) {
  struct TCase {
    const char* Name;
    int32_t Width, Height;
    size_t PixelBytes;
  };
  // A 4 by 4 picture needs 64 bytes of pixels, so 60 is exactly one pixel short.
  const TCase cases[] = {
      {"side above 16384", 16385, 1, 0},
      {"fewer pixels than the size", 4, 4, 60},
  };
  for (const TCase& c : cases) {
    TMemoryStream m;
    WriteStyleString(m, u"x");
    m.WriteBuffer(&c.Width, 4);
    m.WriteBuffer(&c.Height, 4);
    std::vector<uint8_t> pixels(c.PixelBytes, 0xFF);
    if (!pixels.empty()) m.WriteBuffer(pixels.data(), NativeInt(pixels.size()));
    m.SetPosition(0);
    TseBitmap b;
    EXPECT_THROW(b.LoadFromStream(m), EStyleFormatError) << c.Name;
  }
  // A height of 0 or less (or a width no picture can have) carries no pixels and leaves an
  // empty picture; the record after it is read from the right place.
  const int32_t sizes[][2] = {{5, 0}, {2, -1}, {-2, 1}, {0, 3}, {INT32_MIN, INT32_MIN}};
  for (const auto& size : sizes) {
    TMemoryStream m;
    WriteStyleString(m, u"e");
    // Width and height lie next to each other in the array, so one 8-byte write puts both into the
    // record in their stored order.
    m.WriteBuffer(size, 8);
    ButtonPicture(u"next", Raw(1, 2, 3))->SaveToStream(m);
    m.SetPosition(0);
    TseBitmap b;
    // The target starts with a real size, so being empty afterwards proves that the load dropped
    // the old picture and did not merely leave a new one alone.
    b.SetSize(3, 3);
    b.LoadFromStream(m);
    EXPECT_TRUE(b.Empty()) << size[0] << " x " << size[1];
    TseBitmap next;
    // The second record starts right behind the 8 size bytes. Had the first load taken any pixel
    // bytes, this name would be misread and the final position would not meet the end of the
    // stream.
    next.LoadFromStream(m);
    EXPECT_EQ(next.Name(), u"next") << size[0] << " x " << size[1];
    EXPECT_EQ(m.Position(), m.Size());
  }
}

// The two flags have a fixed precedence: alpha blending wins even when the key colour is switched
// on too, and the plain stretch is used when both are off.
TEST(StyleBitmap, MainDrawChoosesAlphaThenKeyColourThenCopy) {
  TseBitmap b;
  b.SetSize(4, 4);
  struct TCase {
    bool Alpha, Transparent;
    const char* Call;
  };
  for (const TCase c :
       {TCase{true, true, "AlphaDraw"}, TCase{false, true, "TransparentDraw"}, TCase{false, false, "StretchDraw"}}) {
    // A fresh canvas for each case keeps the log to the single call that this draw makes.
    TRecordingCanvas canvas(100, 100);
    b.SetAlphaBlend(c.Alpha);
    b.SetTransparent(c.Transparent);
    b.Draw(canvas, TRect{10, 10, 18, 14}, TRect{0, 0, 4, 4});
    ASSERT_EQ(canvas.Calls().size(), 1u);
    EXPECT_EQ(canvas.Calls()[0].Name, c.Call);
    EXPECT_EQ(canvas.Calls()[0].Args[0], 10);
  }
  TRecordingCanvas canvas(100, 100);
  b.SetAlphaBlend(false);
  b.SetTransparent(true);
  b.Draw(canvas, 1, 1);
  // The key colour travels in the canvas state and not in the arguments of the call, so it is
  // looked up in the recorded state text.
  EXPECT_NE(canvas.Calls()[0].State.find("key=$7F007F"), std::string::npos) << canvas.Log();
}

// Lists the arguments of each recorded call in drawing order. For the tiling calls these are eight
// numbers: the four sides of the target, then the four sides of the source part.
std::vector<std::vector<int>> DrawnRects(const TRecordingCanvas& ACanvas) {
  std::vector<std::vector<int>> rects;
  for (const TCanvasCall& c : ACanvas.Calls()) rects.push_back(c.Args);
  return rects;
}

TEST(StyleBitmap, TilingTenByTenIntoTwentyFiveByTwelveDrawsSixTiles) {
  TseBitmap b;
  b.SetSize(20, 20);
  TRecordingCanvas canvas(200, 200);
  b.Tile(canvas, TRect{100, 50, 125, 62}, TRect{5, 5, 15, 15});
  // The target is 25 by 12 and the part 10 by 10, which gives columns of 10, 10 and 5 and rows of
  // 10 and 2. Tiles run down each column before moving right. A tile at the far edge has its
  // source cut by the same amount as its target, 5..10 instead of 5..15 in the last column, so the
  // pixels are never scaled.
  const std::vector<std::vector<int>> expected = {{100, 50, 110, 60, 5, 5, 15, 15}, {100, 60, 110, 62, 5, 5, 15, 7},  //
                                                  {110, 50, 120, 60, 5, 5, 15, 15}, {110, 60, 120, 62, 5, 5, 15, 7},  //
                                                  {120, 50, 125, 60, 5, 5, 10, 15}, {120, 60, 125, 62, 5, 5, 10, 7}};
  EXPECT_EQ(DrawnRects(canvas), expected) << canvas.Log();

  // TileClip: an empty clip draws the same; a clip meeting the first column only that
  // column's tiles, each whole.
  TRecordingCanvas all(200, 200), first(200, 200);
  b.TileClip(all, TRect{100, 50, 125, 62}, TRect{}, TRect{5, 5, 15, 15});
  EXPECT_EQ(DrawnRects(all), expected);
  // The clip spans x 102..104, inside the first column (100..110), and y 55..61, which touches
  // both rows. It only selects tiles; the ones drawn keep their full rectangles.
  b.TileClip(first, TRect{100, 50, 125, 62}, TRect{102, 55, 104, 61}, TRect{5, 5, 15, 15});
  EXPECT_EQ(DrawnRects(first), (std::vector<std::vector<int>>{expected[0], expected[1]}));

  // A part without width or height draws nothing.
  TRecordingCanvas none(200, 200);
  b.Tile(none, TRect{0, 0, 50, 50}, TRect{5, 5, 5, 15});
  b.TileClip(none, TRect{0, 0, 50, 50}, TRect{}, TRect{5, 5, 15, 5});
  EXPECT_TRUE(none.Calls().empty());
}

// Turns a picture into rows of letters by the low byte of each pixel, 0 being 'a' and 5 being 'f',
// so that a moved pixel shows up as a moved letter in a failure message.
std::vector<std::string> PixelMap(const TseBitmap& AB) {
  std::vector<std::string> rows;
  for (int y = 0; y < AB.Height(); ++y) {
    std::string row;
    for (int x = 0; x < AB.Width(); ++x) row += char('a' + (AB.Pixel(x, y) & 0xFF));
    rows.push_back(row);
  }
  return rows;
}

TEST(StyleBitmap, RotationsAndFlipMovePixelsAsMaps) {
  // abc
  // def
  TseBitmap b;
  b.SetSize(3, 2);
  // Fills row by row: i = 4 goes to column 1 of row 1 and reads as 'e'.
  for (int i = 0; i < 6; ++i) b.SetPixel(i % 3, i / 3, TseColor(i));
  TseBitmap ccw, cw;
  // A quarter turn swaps the sides, so both targets are given 2 by 3 before the calls.
  ccw.SetSize(2, 3);
  cw.SetSize(2, 3);
  b.Rotate90_1(ccw);
  b.Rotate90_2(cw);
  // Counterclockwise, the right column "c, f" becomes the top row. Clockwise, the left column read
  // upwards, "d, a", does.
  EXPECT_EQ(PixelMap(ccw), (std::vector<std::string>{"cf", "be", "ad"}));
  EXPECT_EQ(PixelMap(cw), (std::vector<std::string>{"da", "eb", "fc"}));
  // The flip works in place, so it has to come after both rotations have read the original pixels.
  b.FlipVert();
  EXPECT_EQ(PixelMap(b), (std::vector<std::string>{"def", "abc"}));
}

// The margins split the part into nine zones: four corners report as angles, four sides as border,
// and the middle as masked. With margins of 4 on a 12-pixel side the cuts lie at 4 and 8, so (1,
// 1) is a corner, (6, 0) a side and (6, 6) the centre. Without margins there are no zones to tell
// apart, and one masked pixel sets all three flags.
TEST(StyleBitmapLink, CheckingMaskedSetsTheFlagsOfTheZones) {
  struct TCase {
    const char* Zone;
    int X, Y;
    TRect Margins;
    bool Border, Angles, Centre;
  };
  const TCase cases[] = {
      {"opaque", -1, -1, TRect{0, 0, 0, 0}, false, false, false},
      {"no margins", 5, 5, TRect{0, 0, 0, 0}, true, true, true},
      {"top-left corner", 1, 1, TRect{4, 4, 4, 4}, false, true, false},
      {"bottom-right corner", 11, 11, TRect{4, 4, 4, 4}, false, true, false},
      {"top edge", 6, 0, TRect{4, 4, 4, 4}, true, false, false},
      {"left side", 0, 6, TRect{4, 4, 4, 4}, true, false, false},
      {"centre", 6, 6, TRect{4, 4, 4, 4}, false, false, true},
  };
  for (const TCase& c : cases) {
    TseBitmap b;
    b.SetSize(12, 12);
    b.Clear(Raw(10, 20, 30));
    // A negative X marks the fully opaque case. Alpha 254 is used because anything short of 255
    // must already count as masked.
    if (c.X >= 0) b.SetPixel(c.X, c.Y, Raw(10, 20, 30, 254));
    auto link = b.GetBitmapLink(TRect{0, 0, 12, 12});
    link->CheckingMasked(c.Margins);
    EXPECT_EQ(link->MaskedBorder(), c.Border) << c.Zone;
    EXPECT_EQ(link->MaskedAngles(), c.Angles) << c.Zone;
    EXPECT_EQ(link->Masked(), c.Centre) << c.Zone;
  }
}

TEST(StyleBitmapLink, RecordAndAssignAndAssignedTest) {
  TseBitmap b;
  b.SetName(u"pic");
  b.SetSize(4, 4);
  auto link = b.GetBitmapLink(u"1,2,3,4");
  EXPECT_EQ(link->Name(), u"pic");
  EXPECT_EQ(link->Rect(), (TRect{1, 2, 3, 4}));
  EXPECT_TRUE(link->IsAssigned());
  TMemoryStream m;
  link->SaveToStream(m);
  // 4 bytes of name length, 6 for the three UTF-16 letters of "pic" and 16 for the four sides of
  // the rectangle.
  EXPECT_EQ(m.Size(), 4 + 6 + 16);
  m.SetPosition(0);
  TseBitmapLink back;
  back.LoadFromStream(m);
  EXPECT_EQ(back.Rect(), link->Rect());
  EXPECT_FALSE(back.IsAssigned()) << "no picture yet";
  // The record holds a name and a rectangle but no pixels. Assigning from a live link is what
  // supplies the picture here.
  back.Assign(*link);
  EXPECT_TRUE(back.IsAssigned());
  // The left side is 1, so a right side of 1 makes the width zero. A link counts as assigned only
  // with both a picture and an area.
  back.SetRight(1);
  EXPECT_FALSE(back.IsAssigned()) << "a rectangle without area";
}

TEST(StyleBitmapLink, ScaledCopyIsCachedPerResolution) {
  TseBitmap b;
  b.SetSize(8, 8);
  b.Clear(Raw(200, 100, 50));
  auto link = b.GetBitmapLink(TRect{0, 0, 8, 8});
  auto first = link->GetScaledBitmapLink(12, 12, 144);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Image()->Width(), 12);
  // The scaled picture carries its resolution as its name.
  EXPECT_EQ(first->Image()->Name(), u"144");
  EXPECT_TRUE(first->Image()->AlphaBlend());
  EXPECT_EQ(first->Image()->Pixel(6, 6), Raw(200, 100, 50)) << "a flat picture stays flat";
  // The size is not part of the cache key: a request for 30 by 30 at 144 gets the very picture
  // made for 12 by 12, while the rectangle follows the new request. Only another resolution, 192
  // below, yields another picture.
  auto again = link->GetScaledBitmapLink(30, 30, 144);
  EXPECT_EQ(again->Image(), first->Image());
  EXPECT_EQ(again->Rect(), (TRect{0, 0, 30, 30}));
  auto other = link->GetScaledBitmapLink(16, 16, 192);
  EXPECT_NE(other->Image(), first->Image());
}

TEST(StyleBitmapLink, ScaledCopyTurnsTheKeyColourIntoTransparency) {
  TseBitmap b;
  b.SetSize(4, 1);
  b.SetPixel(0, 0, kSeKeyPixel);
  b.SetPixel(1, 0, kSeKeyPixel);
  b.SetPixel(2, 0, Raw(0, 0, 255));
  b.SetPixel(3, 0, Raw(0, 0, 255));
  b.SetTransparent(true);
  auto link = b.GetBitmapLink(TRect{0, 0, 4, 1});  // its cache owns the scaled picture
  auto scaled = link->GetScaledBitmapLink(8, 1, 192);
  // The shift leaves the alpha byte alone. Doubling the width puts the colour change in the middle
  // of the picture, so the two outermost pixels are checked, away from any blending there.
  EXPECT_EQ(scaled->Image()->Pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(scaled->Image()->Pixel(7, 0), Raw(0, 0, 255));
}

TEST(StyleBitmap, RegionFromMaskTakesTheRunsThatAreNotTheKeyPixel) {
  TseBitmap b;
  // A picture without pixels yields no region at all, which is different from a region without
  // rectangles.
  EXPECT_FALSE(b.RegionFromMask(0, 0).has_value());
  b.SetSize(4, 2);
  b.Clear(kSeKeyPixel);
  b.SetPixel(1, 0, Raw(1, 1, 1));
  b.SetPixel(2, 0, Raw(1, 1, 1));
  b.SetPixel(3, 1, 0xFF7F007F);  // the key colour, but opaque: not the key pixel
  const std::optional<TRegion> r = b.RegionFromMask(10, 20);
  ASSERT_TRUE(r);
  // Runs are shifted by the origin and exclude their right and bottom sides. Row 0 has pixels 1
  // and 2, giving x 11..13 at y 20..21; row 1 has pixel 3, giving 13..14 at y 21..22. The
  // comparison covers all four bytes, so alpha FF is enough to tell the opaque pixel from the key.
  EXPECT_EQ(r->Rects(), (std::vector<TRect>{{11, 20, 13, 21}, {13, 21, 14, 22}}));
}

TEST(StyleBitmapList, LooksUpByIndexAndNameIgnoringCase) {
  TseBitmapList list;
  list.Add(ButtonPicture(u"Button", Raw(1, 2, 3)));
  // An index outside the list, on either side, gives null instead of an error.
  EXPECT_EQ(list.GetImage(1), nullptr);
  EXPECT_EQ(list.GetImage(-1), nullptr);
  EXPECT_EQ(list.GetBitmapByName(u"BUTTON"), list.GetImage(0));
  EXPECT_EQ(list.GetBitmapLink(u"missing", TRect{0, 0, 1, 1}), nullptr);
  TseBitmap stranger;
  // A link is made only for pictures the list holds; a pointer to any other picture is refused
  // with null.
  EXPECT_EQ(list.GetBitmapLink(&stranger, TRect{0, 0, 1, 1}), nullptr);
  EXPECT_EQ(list.GetBitmapLink(u"button", u"0,0,4,4")->Image(), list.GetImage(0));
}

TEST(StyleText, WordsTokensAndRectangles) {
  String s = u"Tahoma, 8";
  // The word and exactly one separator are cut from the argument itself. The blank after the comma
  // therefore stays, and a further call would return an empty word first, as the blank case below
  // shows.
  EXPECT_EQ(NextWord(s), u"Tahoma");
  EXPECT_EQ(s, u" 8");
  String single = u"alone\t";
  EXPECT_EQ(NextWord(single), u"alone");
  EXPECT_EQ(single, u"");
  String blank = u" 8";  // the blank is a separator too
  EXPECT_EQ(NextWord(blank), u"");
  EXPECT_EQ(blank, u"8");
  String font = u"Arial;9,238";
  // The caller names the separators here, and only the first one found is consumed, so the comma
  // in the rest survives.
  EXPECT_EQ(CutToken(font, u";,"), u"Arial");
  EXPECT_EQ(font, u"9,238");
  struct TCase {
    const char16_t* Text;
    TRect Rect;
  };
  // One unreadable or absent number makes the whole result an empty rectangle; the numbers already
  // read are not kept.
  for (const TCase& c : {TCase{u"1,2,3,4", {1, 2, 3, 4}}, TCase{u"1,2,30,40", {1, 2, 30, 40}}, TCase{u"1,2,3,x", {}},
                         TCase{u"1,2", {}}, TCase{u"", {}}})
    EXPECT_EQ(TextToRect(c.Text), c.Rect) << StringToUtf8(c.Text);
  // The spare width is 5 and the spare height 7. Half of each, rounded down, is 2 and 3, giving
  // the corner (12, 13).
  EXPECT_EQ(CenterRectIn(TRect{0, 0, 5, 3}, TRect{10, 10, 20, 20}), (TRect{12, 13, 17, 16}));
  // Only the lowest and the third byte change places, 44 with 22; the top byte 11 and the green
  // byte 33 stay put.
  EXPECT_EQ(SwapRedBlue(0x11223344u), 0x11443322u);
}

TEST(StyleText, FitTextWithEllipsis) {
  TRecordingCanvas canvas;
  // The limits are measured on the canvas rather than written as numbers, so the cases hold
  // whatever the widths of its font are.
  const int full = canvas.TextWidth(u"Výpis z účtu");
  const int dots = canvas.TextWidth(u"...");
  const int withV = canvas.TextWidth(u"V...");
  struct TCase {
    int Max;
    const char16_t* Expected;
  };
  // The text is kept when it fits exactly. One pixel less than "V..." drops the last letter, and
  // the dots are returned even when they are wider than the limit, so a caller cannot rely on the
  // result fitting a very narrow space.
  const TCase cases[] = {
      {full, u"Výpis z účtu"}, {full + 50, u"Výpis z účtu"}, {withV, u"V..."},
      {withV - 1, u"..."},     {dots - 1, u"..."},           {0, u"..."},
  };
  for (const TCase& c : cases) EXPECT_EQ(FitTextWithEllipsis(canvas, u"Výpis z účtu", c.Max), c.Expected) << c.Max;
  const String cut = FitTextWithEllipsis(canvas, u"Výpis z účtu", full - 1);
  EXPECT_LE(canvas.TextWidth(cut), full - 1);
  EXPECT_EQ(cut.substr(cut.size() - 3), u"...");
}

TEST(StyleText, StyleStringsCheckTheirLength) {
  TMemoryStream m;
  WriteStyleString(m, u"ab");
  // The length counts UTF-16 units, not bytes: 2 stands before the 4 bytes of "ab".
  EXPECT_EQ(Hex(m), "02 00 00 00 61 00 62 00");
  // The prefix announces 1000 units, but the stream ends right after it, so reading must fail
  // rather than return a shortened string.
  const uint32_t huge = 1000;
  TMemoryStream bad;
  bad.WriteBuffer(&huge, 4);
  bad.SetPosition(0);
  EXPECT_THROW(ReadStyleString(bad), EStyleFormatError);
}

TEST(StyleGlyphs, SystemGlyphDrawsOnlyTheGlyphPixelsInTheColour) {
  TSurface s(16, 16, nx_graphics::ColorToPixel(nx_graphics::clWhite));
  TRasterCanvas canvas(s);
  DrawSystemGlyph(canvas, TRect{0, 0, 16, 16}, nx_graphics::DFC_MENU, nx_graphics::DFCS_MENUARROW, nx_graphics::clRed);
  int red = 0, white = 0;
  for (nx_graphics::TPixel p : s.Pixels()) {
    if (nx_graphics::PixelToColor(p) == nx_graphics::clRed) ++red;
    if (nx_graphics::PixelToColor(p) == nx_graphics::clWhite) ++white;
  }
  EXPECT_GT(red, 4);
  // The surface has 16 * 16 = 256 pixels. A sum of 256 means that no pixel has a third colour,
  // neither a background of the glyph nor a blended edge.
  EXPECT_EQ(red + white, 256) << "nothing but the glyph in red on the untouched ground";
  EXPECT_EQ(nx_graphics::PixelToColor(s.Pixel(0, 0)), nx_graphics::clWhite);
}

TEST(StyleText, RotatedTextTurnsTheWorkPicture) {
  TSurface s(20, 60, nx_graphics::ColorToPixel(nx_graphics::clWhite));
  TRasterCanvas canvas(s);
  canvas.Font.Color = nx_graphics::clBlack;
  DrawTextRotated(canvas, u"Text", TRect{0, 0, 20, 60}, nx_graphics::DT_SINGLELINE, true);
  // Clockwise text runs down the picture: ink in the upper part, none at the bottom.
  auto inkIn = [&](int AFromY, int AToY) {
    // Every pixel that is not pure white counts, so softened edges of letters are ink too. The row
    // range excludes its end.
    int ink = 0;
    for (int y = AFromY; y < AToY; ++y)
      for (int x = 0; x < 20; ++x) ink += nx_graphics::PixelToColor(s.Pixel(x, y)) != nx_graphics::clWhite;
    return ink;
  };
  EXPECT_GT(inkIn(0, 30), 10);
  EXPECT_EQ(inkIn(45, 60), 0);
}


// Centring truncates toward zero also when the rectangle is larger than its bounds; the masked
// analysis walks the whole part (a corner and the centre both flag), measures the zones from
// the link's own rectangle, and the link's assignment carries the flags; a picture's
// assignment carries size and pixels but not its name or alpha flag; the word separators.
TEST(StyleBitmap, CentringMaskedZonesAssignmentsAndWordSeparators) {
  // The spare width is 2 - 5 = -3, and half of it truncates to -1, so the left side is 10 - 1 = 9;
  // rounding down would give 8. The height has -2 to spare and also moves by -1.
  EXPECT_EQ(CenterRectIn(TRect{0, 0, 5, 3}, TRect{10, 10, 12, 11}), (TRect{9, 9, 14, 12}));
  EXPECT_EQ(CenterRectIn(TRect{0, 0, 6, 4}, TRect{10, 10, 13, 11}), (TRect{9, 9, 15, 13}));

  TseBitmap b;
  b.SetSize(10, 10);
  struct TCase {
    // Points are given in picture coordinates, not relative to the part. That is why (2, 2) is the
    // corner of the part starting there, and (9, 9), beyond its end at 8, sets no flag.
    std::vector<TPoint> Masked;
    TRect Part, Margin;
    bool Angles, Border, Centre;
  } cases[] = {{{{0, 0}, {5, 5}}, {0, 0, 10, 10}, {2, 2, 2, 2}, true, false, true},
               {{{5, 0}}, {0, 0, 10, 10}, {2, 2, 2, 2}, false, true, false},
               {{{2, 2}}, {2, 2, 8, 8}, {1, 1, 1, 1}, true, false, false},
               {{{9, 9}}, {2, 2, 8, 8}, {1, 1, 1, 1}, false, false, false}};
  for (const TCase& c : cases) {
    // The same picture serves all cases, so it is made opaque again first; otherwise masked pixels
    // of an earlier case would set flags in a later one.
    b.Clear(Raw(1, 1, 1));
    for (const TPoint& p : c.Masked) b.SetPixel(p.X, p.Y, Raw(1, 1, 1, 10));
    auto link = b.GetBitmapLink(c.Part);
    link->CheckingMasked(c.Margin);
    EXPECT_EQ(link->MaskedAngles(), c.Angles) << c.Part.Left << "," << c.Masked[0].X;
    EXPECT_EQ(link->MaskedBorder(), c.Border) << c.Part.Left << "," << c.Masked[0].X;
    EXPECT_EQ(link->Masked(), c.Centre) << c.Part.Left << "," << c.Masked[0].X;
    TseBitmapLink copy;
    copy.Assign(*link);
    EXPECT_EQ(copy.MaskedAngles(), c.Angles);
    EXPECT_EQ(copy.MaskedBorder(), c.Border);
    EXPECT_EQ(copy.Masked(), c.Centre);
  }

  TseBitmap a;
  a.SetName(u"a");
  a.SetAlphaBlend(true);
  a.SetSize(2, 2);
  a.Clear(Raw(9, 8, 7));
  TseBitmap into;
  into.SetName(u"into");
  into.Assign(a);
  EXPECT_EQ(into.Name(), u"into");
  EXPECT_FALSE(into.AlphaBlend());
  EXPECT_EQ(into.Width(), 2);
  EXPECT_EQ(into.Pixel(1, 1), Raw(9, 8, 7));
  // Replaces the alpha of the pixel by the given value and keeps its colour.
  into.ClearAlpha(5);
  EXPECT_EQ(into.Pixel(1, 1), Raw(9, 8, 7, 5));

  String s = u"k:v;w=x(y)";
  // Each of the five marks ends one word, and the closing bracket is consumed along with "y", so
  // nothing is left over.
  for (const char16_t* word : {u"k", u"v", u"w", u"x", u"y"}) EXPECT_EQ(NextWord(s), word);
  EXPECT_EQ(s, u"");
  EXPECT_EQ(TextToRect(u"1 2 3 4"), (TRect{1, 2, 3, 4}));
  // The minus sign belongs to the number and is not a separator.
  EXPECT_EQ(TextToRect(u"-1,-2,3,4"), (TRect{-1, -2, 3, 4}));
}

}  // namespace

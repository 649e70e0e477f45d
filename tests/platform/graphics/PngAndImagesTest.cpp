// PNG reading and writing, image lists, the recording canvas, colours and resolution.
#include <fstream>

#include "platform/graphics/ImageList.h"
#include "tests/platform/graphics/GraphicsTestHelpers.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using namespace graphics_test;

TEST(Png, WrittenAndReadBackIdentical) {
  nx_test::TTempFolder folder("nxpng");
  // Every alpha level and colour channel varies, so a lossy or premultiplying path would show.
  TSurface picture(37, 19, 0);
  // Red and green stay within a byte unmasked, at most 36 * 7 = 252 and 18 * 13 = 234. Blue and
  // alpha need the mask: at (36, 18) they are 648 & 0xFF = 136 and 450 & 0xFF = 194.
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, MakePixel(x * 7, y * 13, (x * y) & 0xFF, (x * 11 + y * 3) & 0xFF));
  const String file = folder.PathOf("picture.png");
  WritePngFile(file, picture);
  EXPECT_EQ(ReadPngFile(file), picture);
  EXPECT_EQ(DecodePng(EncodePng(picture)), picture);
  const std::string bytes = nx_test::ReadFile(folder.File("picture.png"));
  // A PNG file starts with the byte 0x89, so the letters begin at index 1.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

TEST(Png, BadInputIsAClearError) {
  nx_test::TTempFolder folder("nxpng");
  // Empty input has a message of its own, apart from the one for bytes that are not a PNG.
  EXPECT_NE(StringToUtf8(nx_test::MessageOf<EInvalidGraphic>([] { DecodePng(TBytes{}); })).find("empty"), std::string::npos);
  const TBytes garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  EXPECT_NE(StringToUtf8(nx_test::MessageOf<EInvalidGraphic>([&] { DecodePng(garbage); })).find("cannot be read"),
            std::string::npos);
  // A truncated file.
  TBytes cut = EncodePng(Filled(40, 40, clRed));
  // Half the file still has a valid signature, so the error has to come from decoding the rest.
  cut.resize(cut.size() / 2);
  EXPECT_THROW(DecodePng(cut), EInvalidGraphic);
  EXPECT_THROW(ReadPngFile(folder.PathOf("missing.png")), EInvalidGraphic);
  EXPECT_THROW(EncodePng(TSurface()), EInvalidGraphic);
  // A failed write leaves nothing behind.
  EXPECT_ANY_THROW(WritePngFile(folder.PathOf("no/such/folder/x.png"), Filled(2, 2, clRed)));
  EXPECT_THROW(TSurface(-1, 5), EInvalidGraphic);
  // One row of 40000 pixels is little memory; it is the length of the side that is refused.
  EXPECT_THROW(TSurface(40000, 1), EInvalidGraphic);
}

TEST(ImageList, MaskColourBecomesTransparent) {
  TSurface strip = Filled(10, 4, clFuchsia);  // two 4x4 images and a 2-pixel rest
  strip.SetPixel(1, 1, ColorToPixel(clRed));
  // Column 6 belongs to the second image, where it becomes column 6 - 4 = 2.
  strip.SetPixel(6, 2, ColorToPixel(clBlue));
  TImageList images(4, 4);
  // The result is the index of the first image added, while the count grows by 10 / 4 = 2; the 2
  // columns left over are dropped.
  EXPECT_EQ(images.AddMasked(strip), 0);
  EXPECT_EQ(images.Count(), 2);
  EXPECT_EQ(images.Image(0).Pixel(0, 0), 0u);
  EXPECT_EQ(images.Image(0).Pixel(1, 1), ColorToPixel(clRed));
  EXPECT_EQ(images.AddMasked(Filled(3, 4, clRed)), -1);  // narrower than one image

  TSurface surface = Filled(12, 6, clGreen);
  TRasterCanvas canvas(surface);
  images.Draw(canvas, 2, 1, 1);
  // Image 1 is drawn at (2, 1), so its blue pixel (2, 2) lands on (4, 3); the transparent pixels
  // around it leave the green as it was.
  EXPECT_EQ(canvas.GetPixel(2 + 2, 1 + 2), clBlue);
  EXPECT_EQ(canvas.GetPixel(2, 1), clGreen);

  EXPECT_THROW(images.Image(2), EListError);
  EXPECT_THROW(images.Draw(canvas, 0, 0, -1), EListError);
  images.Delete(0);
  EXPECT_EQ(images.Count(), 1);
  EXPECT_THROW(TImageList(0, 16), EInvalidGraphic);

  TImageList own(2, 1);
  TSurface alpha(2, 1, MakePixel(1, 2, 3, 77));
  own.Add(alpha);
  // Add keeps the alpha value as given, 77 here, where AddMasked works out transparency from a
  // colour.
  EXPECT_EQ(own.Image(0).Pixel(1, 0), MakePixel(1, 2, 3, 77));
}

TEST(ImageList, ChangeLinksHearOfChangesMovesAndTheListsEnd) {
  auto list = std::make_unique<TImageList>(2, 2);
  TImageList other(2, 2);
  std::vector<std::string> heard;
  TChangeLink a, b;
  // The recorded word tells which list the link names as sender: "a" for the first list, "a?" for
  // a different one, "a-gone" for none.
  a.OnChange = [&](TChangeLink& L) { heard.push_back(L.Sender() == list.get() ? "a" : L.Sender() ? "a?" : "a-gone"); };
  b.OnChange = [&](TChangeLink& L) { heard.push_back(L.Sender() ? "b" : "b-gone"); };
  list->RegisterChanges(&a);
  list->RegisterChanges(&b);
  list->Add(Filled(4, 2, clRed));    // two images
  list->Add(Filled(1, 2, clRed));    // narrower than an image: nothing added, nothing told
  list->Delete(0);
  // One round for the Add, although it brought two images, and one for the Delete; within a round
  // the links are told in the order they were registered.
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "a", "b"}));
  // A link moves to the list it is registered with last; a copy takes no links.
  heard.clear();
  other.RegisterChanges(&b);
  EXPECT_EQ(b.Sender(), &other);
  TImageList copy(*list);
  copy.Clear();
  list->Clear();
  // b now belongs to the other list, and clearing the copy reaches nobody, so only a hears the
  // Clear of the list.
  EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
  // A handler that unties the other link while the list tells them: that link is not told.
  heard.clear();
  other.UnRegisterChanges(&b);
  // b is registered after a, so a's handler runs first and removes b before its turn; the loop
  // that tells the links has to cope with that.
  list->RegisterChanges(&b);
  a.OnChange = [&](TChangeLink&) {
    heard.push_back("a");
    list->UnRegisterChanges(&b);
  };
  list->Change();
  EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
  // The list's end: the links stay without a list and hear it once more.
  heard.clear();
  // The handler has to be replaced before the list ends: the former one calls through list, which
  // is already null while reset runs the destructor.
  a.OnChange = [&](TChangeLink& L) { heard.push_back(L.Sender() ? "a" : "a-gone"); };
  // a's former handler untied b, so it has to be registered again to hear the end.
  list->RegisterChanges(&b);
  list.reset();
  EXPECT_EQ(heard, (std::vector<std::string>{"a-gone", "b-gone"}));
  EXPECT_EQ(a.Sender(), nullptr);
  // A link freed before its list leaves it.
  auto c = std::make_unique<TChangeLink>();
  // The link has to take itself out when it is destroyed, or the Change below would call through a
  // dangling pointer.
  other.RegisterChanges(c.get());
  c.reset();
  other.Change();
}

TEST(RecordingCanvas, LogsCallsWithTheirArgumentsAndState) {
  TRecordingCanvas canvas(100, 50);
  canvas.Brush.Color = clRed;
  canvas.FillRect(Rect(1, 2, 3, 4));
  // A log line carries only the state that its call uses: the pen appears with LineTo but not with
  // MoveTo, and a system colour is logged by its index, not by its resolved value.
  canvas.Pen = TPen{clBtnShadow, 2, TPenStyle::psDot, TPenMode::pmXor};
  canvas.MoveTo(5, 6);
  canvas.LineTo(7, 8);
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextOut(10, 11, u"Účet");
  canvas.IntersectClipRect(Rect(10, 10, 200, 20));
  TRect r = Rect(0, 0, 40, 0);
  const int height = canvas.DrawText(u"jeden dva tri", r, DT_WORDBREAK | DT_CALCRECT);
  // The clip rectangle and the DrawText rectangle are logged as passed in, not as clamped or
  // measured. The flags are logged as a number: DT_WORDBREAK 16 + DT_CALCRECT 1024 = 1040.
  EXPECT_EQ(canvas.Log(),
            "FillRect(1,2,3,4) brush=$0000FF\n"
            "MoveTo(5,6)\n"
            "LineTo(7,8) pen=sys16/2/dot/xor\n"
            "TextOut(10,11,\"Účet\") font=sys8/-11/0 brush=clear\n"
            "IntersectClipRect(10,10,200,20)\n"
            "DrawText(0,0,40,0,1040,\"jeden dva tri\") font=sys8/-11/0 brush=clear\n");
  EXPECT_EQ(canvas.PenPos(), (TPoint{10 + canvas.TextWidth(u"Účet"), 11}));
  // The right side asked for, 200, is cut to the canvas width of 100.
  EXPECT_EQ(canvas.ClipBounds(), Rect(10, 10, 100, 20));
  // The measures are the raster canvas's.
  TSurface surface(100, 50);
  TRasterCanvas raster(surface);
  TRect rr = Rect(0, 0, 40, 0);
  EXPECT_EQ(raster.DrawText(u"jeden dva tri", rr, DT_WORDBREAK | DT_CALCRECT), height);
  EXPECT_EQ(rr, r);
  // DrawEdge with BF_ADJUST moves the rectangle as the raster canvas does.
  TRect e1 = Rect(0, 0, 10, 10), e2 = e1;
  canvas.DrawEdge(e1, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  raster.DrawEdge(e2, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // A sunken edge is two lines thick, so each side moves in by 2.
  EXPECT_EQ(e1, Rect(2, 2, 8, 8));
  EXPECT_EQ(e1, e2);
  canvas.SetPixel(3, 3, clLime);
  EXPECT_EQ(canvas.GetPixel(3, 3), clLime);
  // Nothing was drawn at (4, 4), and such a pixel answers clNone.
  EXPECT_EQ(canvas.GetPixel(4, 4), clNone);
  canvas.Clear();
  EXPECT_TRUE(canvas.Calls().empty());
}

TEST(Colours, SystemColoursAndHelpers) {
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clHighlight), RGB(0, 120, 215));
  EXPECT_EQ(ColorToRGB(clInfoBk), RGB(255, 255, 225));
  // Indexes 25 and 200 resolve to black and do not fail.
  EXPECT_EQ(ColorToRGB(SysColor(25)), clBlack);
  EXPECT_EQ(ColorToRGB(SysColor(200)), clBlack);
  EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), 0x030201);
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
  // Red is the lowest byte of both a colour and a pixel; a pixel made from a colour gets full
  // alpha in its top byte.
  EXPECT_EQ(ColorToPixel(clRed), 0xFF0000FFu);
  EXPECT_EQ(PixelToColor(MakePixel(9, 8, 7, 6)), RGB(9, 8, 7));
  // The weight runs up to 255: 255 * 128 / 255 = 128, 100 * 128 / 255 = 50 and 2 * 128 / 255 = 1.
  // Alpha stays that of the first pixel, 10.
  EXPECT_EQ(BlendPixel(MakePixel(0, 0, 0, 10), MakePixel(255, 100, 2), 128), MakePixel(128, 50, 1, 10));
  EXPECT_EQ(BlendPixel(MakePixel(5, 5, 5), MakePixel(255, 100, 2), 0), MakePixel(5, 5, 5));
}

TEST(Resolution, MulDivAndScaling) {
  struct TCase {
    int a, b, c, result;
  };
  // Halves round away from zero: 10 * 120 / 96 = 12.5 gives 13 and -1.5 gives -2. A zero divisor
  // or a result beyond 32 bits gives -1, so -1 alone does not prove an error.
  for (const TCase& t : {TCase{10, 120, 96, 13}, TCase{3, 1, 2, 2}, TCase{-3, 1, 2, -2}, TCase{5, 1, 2, 3},
                         TCase{7, 1, 0, -1}, TCase{INT32_MAX, 4, 2, -1}, TCase{-5, -1, 2, 3}})
    EXPECT_EQ(MulDiv(t.a, t.b, t.c), t.result) << t.a << "*" << t.b << "/" << t.c;
  EXPECT_EQ(ScaleForPixelsPerInch(16, 144), 24);
  EXPECT_EQ(ScaleForPixelsPerInch(16, 96), 16);
  // A point is 1/72 inch: 8 * 96 / 72 = 10.67 gives 11, and at 120 it is 13.33, giving 13. The
  // result is negative, as Windows does for character height without the internal leading.
  EXPECT_EQ(FontHeightFromSize(8, 96), -11);
  EXPECT_EQ(FontHeightFromSize(8, 120), -13);
  // The resolution is shared by the whole process, so it is put back. The check between uses
  // EXPECT because a failing ASSERT would return before the old value is restored.
  const int before = ScreenPixelsPerInch();
  SetScreenPixelsPerInch(144);
  EXPECT_EQ(ScreenPixelsPerInch(), 144);
  SetScreenPixelsPerInch(before);
  EXPECT_THROW(SetScreenPixelsPerInch(0), EArgumentOutOfRangeException);
}

}  // namespace

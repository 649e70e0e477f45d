// Golden pictures made by the engine's own drawing: a nine-slice button in its four states
// at 96 and 144 dpi, and a masked picture beside its region. Compared pixel by pixel with
// tests/data/styles (NX_UPDATE_GOLDEN=1 writes them anew; look at them before committing).
#include "tests/nx/styles/StyleTestSupport.h"

namespace {

using namespace styles_test;
using namespace nx_graphics;

// A button picture of ASize pixels with a frame of AFrame pixels: dark outline, light band,
// the face colour inside, key-colour corners.
std::unique_ptr<TseBitmap> FramedPicture(const String& AName, int ASize, int AFrame, TseColor AFace) {
  auto b = std::make_unique<TseBitmap>();
  b->SetName(AName);
  b->SetSize(ASize, ASize);
  const int last = ASize - 1;
  for (int y = 0; y < ASize; ++y)
    for (int x = 0; x < ASize; ++x) {
      const int edge = std::min(std::min(x, y), std::min(last - x, last - y));
      const bool corner = (x == 0 || x == last) && (y == 0 || y == last);
      TseColor c = edge == 0 ? Raw(40, 60, 90) : edge < AFrame - 1 ? Raw(235, 240, 250) : AFace;
      if (edge == AFrame - 1) c = Raw(150, 170, 200);
      b->SetPixel(x, y, corner ? kSeKeyPixel : c);
    }
  return b;
}

struct TButtonStyle {
  TseBitmapList Pictures;
  TSeStyleObject* Root = nullptr;
  TSeButtonObject* Button = nullptr;
  ~TButtonStyle() { TObject::Free(Root); }
};

// Face colours: normal, hot, pressed, disabled.
constexpr TseColor kFaces[4] = {Raw(200, 215, 235), Raw(255, 220, 120), Raw(120, 150, 200), Raw(215, 215, 215)};

TSeButtonObject* MakeButton(TButtonStyle& AStyle, const String& AName, int ASize, int AFrame, int AFontSize) {
  const String prefix = AName + u"_";
  const char16_t* states[4] = {u"n", u"h", u"p", u"d"};
  for (int i = 0; i < 4; ++i) AStyle.Pictures.Add(FramedPicture(prefix + states[i], ASize, AFrame, kFaces[i]));
  auto* b = new TSeButtonObject(AStyle.Root);
  b->SetName(AName);
  TseBitmapLink* links[4] = {&b->Bitmap(), &b->BitmapHot(), &b->BitmapPressed(), &b->BitmapDisabled()};
  for (int i = 0; i < 4; ++i) {
    links[i]->SetName(prefix + states[i]);
    links[i]->SetRect(TRect{0, 0, ASize, ASize});
  }
  b->SetMarginLeft(AFrame);
  b->SetMarginTop(AFrame);
  b->SetMarginRight(AFrame);
  b->SetMarginBottom(AFrame);
  b->SetTileStyle(tsStretch);
  b->SetBorderTileStyle(tsStretch);
  auto* text = new TSeTextObject(b);
  text->SetName(u"Text");
  text->SetAlign(saClient);
  text->SetTextAlign(TSeTextAlign::taCenter);
  text->SetColor(clNone);
  text->SetText(u"Uložiť");
  for (nx_styles::TFont* f : {&text->OwnFont(), &text->FontHot(), &text->FontPressed(), &text->FontDisabled()}) {
    f->SetSize(AFontSize);
    f->SetColor(RGB(20, 30, 60));
  }
  text->FontPressed().SetColor(clWhite);
  text->FontDisabled().SetColor(RGB(140, 140, 140));
  return b;
}

TEST(StyleGolden, NineSliceButtonInFourStatesAtTwoResolutions) {
  Registered();
  TButtonStyle style;
  style.Root = new TSeStyleObject(nullptr);
  style.Root->SetName(u"Buttons");
  style.Button = MakeButton(style, u"Button", 12, 4, 8);
  MakeButton(style, u"Button15x", 18, 6, 12);
  style.Root->AssignBitmaps(&style.Pictures);
  style.Root->AfterLoad();

  const TSeState states[4] = {ssNormal, ssHot, ssPressed, ssDisabled};
  TSurface sheet(4 * 123 + 10, 10 + 25 + 10 + 38 + 10, ColorToPixel(clWhite));
  TRasterCanvas canvas(sheet);
  for (int i = 0; i < 4; ++i) {
    style.Button->ApplyState(states[i]);
    style.Button->ApplyBounds(TRect{10 + i * 123, 10, 10 + i * 123 + 75, 35});
    style.Button->Draw(canvas, kNullRect, 96);
    style.Button->ApplyBounds(TRect{10 + i * 123, 45, 10 + i * 123 + 113, 83});
    style.Button->Draw(canvas, kNullRect, 144);
  }
  EXPECT_TRUE(MatchesGolden(sheet, "nine_slice_button"));
  // The corners' key colour leaves the white ground.
  EXPECT_EQ(PixelToColor(sheet.Pixel(10, 10)), clWhite);
  EXPECT_EQ(PixelToColor(sheet.Pixel(11, 10)), RGB(40, 60, 90));
}

TEST(StyleGolden, MaskedPictureBesideItsRegion) {
  // A round badge: key colour outside, a half-transparent rim, an opaque face.
  TseBitmap badge;
  badge.SetSize(24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const int dx = 2 * x - 23, dy = 2 * y - 23;
      const int d2 = dx * dx + dy * dy;
      badge.SetPixel(x, y, d2 > 23 * 23 ? kSeKeyPixel : d2 > 19 * 19 ? Raw(200, 30, 30, 128) : Raw(230, 80, 40));
    }
  TSurface sheet(70, 34, ColorToPixel(RGB(210, 210, 210)));
  TRasterCanvas canvas(sheet);
  badge.SetAlphaBlend(true);
  badge.Draw(canvas, 5, 5);
  const std::optional<TRegion> region = badge.RegionFromMask(40, 5);
  ASSERT_TRUE(region);
  canvas.Brush.Color = RGB(30, 40, 90);
  canvas.FillRegion(*region);
  EXPECT_TRUE(MatchesGolden(sheet, "masked_picture_region"));
  EXPECT_FALSE(region->Contains(40, 5));
  EXPECT_TRUE(region->Contains(52, 17));
}

}  // namespace

// Pictures written byte by byte, not by our own writers, read through NCLGraphic: the pixels
// land where each format puts them (bottom-up and top-down rows, palettes and their bit
// order, 16-bit colours, icon masks, GIF transparency, offset and interlaced frames, PNG
// palettes with a transparency chunk), and a PNG palette reaches the bitmap it is given to.
#include "nx/nvcl/controls/iNCLGraphic.h"

#include "nx/nvcl/controls/uNCLImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

#include <array>
#include <string>

namespace {

using nx_graphics::EInvalidGraphic;
using nx_graphics::MakePixel;
using nx_graphics::TPixel;
using nx_graphics::TColor;

void Put16(TBytes& AData, uint32_t AValue) {
  for (int i = 0; i < 2; ++i) AData.push_back(uint8_t(AValue >> (8 * i)));
}
void Put32(TBytes& AData, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) AData.push_back(uint8_t(AValue >> (8 * i)));
}
void PutBE32(TBytes& AData, uint32_t AValue) {
  for (int i = 3; i >= 0; --i) AData.push_back(uint8_t(AValue >> (8 * i)));
}

// A bitmap info header with its palette (blue, green, red, 0 each) and the stored rows.
TBytes Dib(int AWidth, int AHeight, int ABits, const TBytes& APalette, const TBytes& ARows) {
  TBytes d;
  Put32(d, 40);
  Put32(d, uint32_t(AWidth));
  Put32(d, uint32_t(AHeight));
  Put16(d, 1);
  Put16(d, uint32_t(ABits));
  Put32(d, 0);  // no compression
  Put32(d, uint32_t(ARows.size()));
  Put32(d, 0);
  Put32(d, 0);
  Put32(d, uint32_t(APalette.size() / 4));
  Put32(d, 0);
  d.insert(d.end(), APalette.begin(), APalette.end());
  d.insert(d.end(), ARows.begin(), ARows.end());
  return d;
}

TBytes Bmp(int AWidth, int AHeight, int ABits, const TBytes& APalette, const TBytes& ARows) {
  TBytes d = {'B', 'M'};
  Put32(d, uint32_t(14 + 40 + APalette.size() + ARows.size()));
  Put32(d, 0);
  Put32(d, uint32_t(14 + 40 + APalette.size()));
  TBytes dib = Dib(AWidth, AHeight, ABits, APalette, ARows);
  d.insert(d.end(), dib.begin(), dib.end());
  return d;
}

// An icon file of one bitmap entry.
TBytes Ico(int AWidth, int AHeight, int ABits, const TBytes& AColourRows, const TBytes& AMaskRows) {
  TBytes dib = Dib(AWidth, AHeight * 2, ABits, {}, AColourRows);
  dib.insert(dib.end(), AMaskRows.begin(), AMaskRows.end());
  TBytes d = {0, 0, 1, 0, 1, 0};
  d.push_back(uint8_t(AWidth));
  d.push_back(uint8_t(AHeight));
  d.push_back(0);
  d.push_back(0);
  Put16(d, 1);
  Put16(d, uint32_t(ABits));
  Put32(d, uint32_t(dib.size()));
  Put32(d, 22);
  d.insert(d.end(), dib.begin(), dib.end());
  return d;
}

// A GIF89a with a global colour table, an optional transparent index and one frame.
TBytes Gif(int AScreenW, int AScreenH, const TBytes& AColours, int ATransparent, int ALeft, int ATop, int AW, int AH,
           bool AInterlaced, const TBytes& ALzw) {
  TBytes d = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(d, uint32_t(AScreenW));
  Put16(d, uint32_t(AScreenH));
  d.push_back(0x80 | 0x01);  // a global table of 4 colours
  d.push_back(0);
  d.push_back(0);
  TBytes table = AColours;
  table.resize(12, 0);
  d.insert(d.end(), table.begin(), table.end());
  if (ATransparent >= 0) {
    TBytes gce = {0x21, 0xF9, 4, 0x01, 0, 0, uint8_t(ATransparent), 0};
    d.insert(d.end(), gce.begin(), gce.end());
  }
  d.push_back(0x2C);
  Put16(d, uint32_t(ALeft));
  Put16(d, uint32_t(ATop));
  Put16(d, uint32_t(AW));
  Put16(d, uint32_t(AH));
  d.push_back(AInterlaced ? 0x40 : 0);
  d.push_back(2);  // codes start at 3 bits: clear 4, end 5
  d.push_back(uint8_t(ALzw.size()));
  d.insert(d.end(), ALzw.begin(), ALzw.end());
  d.push_back(0);
  d.push_back(0x3B);
  return d;
}

void Chunk(TBytes& APng, const char* AType, const TBytes& AData) {
  PutBE32(APng, uint32_t(AData.size()));
  TBytes body(AType, AType + 4);
  body.insert(body.end(), AData.begin(), AData.end());
  APng.insert(APng.end(), body.begin(), body.end());
  PutBE32(APng, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A PNG (colour type AColourType) from its raw rows, each led by its filter byte.
TBytes Png(int AWidth, int AHeight, int AColourType, const TBytes& APalette, const TBytes& ATrns, const TBytes& ARaw,
           int ADepth = 8, bool AInterlaced = false) {
  TBytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  TBytes ihdr;
  PutBE32(ihdr, uint32_t(AWidth));
  PutBE32(ihdr, uint32_t(AHeight));
  ihdr.insert(ihdr.end(), {uint8_t(ADepth), uint8_t(AColourType), 0, 0, uint8_t(AInterlaced ? 1 : 0)});
  Chunk(png, "IHDR", ihdr);
  if (!APalette.empty()) Chunk(png, "PLTE", APalette);
  if (!ATrns.empty()) Chunk(png, "tRNS", ATrns);
  uLongf size = compressBound(uLong(ARaw.size()));
  TBytes packed(size);
  compress(packed.data(), &size, ARaw.data(), uLong(ARaw.size()));
  packed.resize(size);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

// An icon file of several entries, each a picture's bytes (a bitmap or a PNG) with its sides.
struct TIcoEntry {
  int Width, Height, Bits;
  TBytes Data;
};
TBytes IcoOf(const std::vector<TIcoEntry>& AEntries) {
  TBytes d = {0, 0, 1, 0, uint8_t(AEntries.size()), 0};
  uint32_t offset = uint32_t(6 + 16 * AEntries.size());
  for (const TIcoEntry& e : AEntries) {
    d.push_back(uint8_t(e.Width));
    d.push_back(uint8_t(e.Height));
    d.push_back(0);
    d.push_back(0);
    Put16(d, 1);
    Put16(d, uint32_t(e.Bits));
    Put32(d, uint32_t(e.Data.size()));
    Put32(d, offset);
    offset += uint32_t(e.Data.size());
  }
  for (const TIcoEntry& e : AEntries) d.insert(d.end(), e.Data.begin(), e.Data.end());
  return d;
}

// A bitmap of a version 5 info header (124 bytes) with its bit fields in the header.
TBytes BmpV5(int AWidth, int AHeight, int ABits, uint32_t ACompression, std::array<uint32_t, 4> AMasks,
             const TBytes& ARows) {
  TBytes d = {'B', 'M'};
  Put32(d, uint32_t(14 + 124 + ARows.size()));
  Put32(d, 0);
  Put32(d, 14 + 124);
  Put32(d, 124);
  Put32(d, uint32_t(AWidth));
  Put32(d, uint32_t(AHeight));
  Put16(d, 1);
  Put16(d, uint32_t(ABits));
  Put32(d, ACompression);
  Put32(d, uint32_t(ARows.size()));
  Put32(d, 2835);
  Put32(d, 2835);
  Put32(d, 0);
  Put32(d, 0);
  for (uint32_t m : AMasks) Put32(d, m);
  Put32(d, 0x73524742);  // sRGB
  d.resize(14 + 124, 0);  // end points, gamma, intent, profile: none
  Put32(d, 0);
  d.resize(14 + 124);
  d.insert(d.end(), ARows.begin(), ARows.end());
  return d;
}

// A 16-bit bitmap with bit fields red 5, green 6, blue 5.
TBytes Bmp565(const TBytes& ARows) {
  TBytes masks;
  Put32(masks, 0xF800);
  Put32(masks, 0x07E0);
  Put32(masks, 0x001F);
  TBytes d = Bmp(3, 1, 16, masks, ARows);  // the masks stand where a palette would
  d[30] = 3;                                // bit fields
  d[46] = 0;                                // no palette colours
  return d;
}

struct TPixelAt {
  int X, Y;
  TPixel Pixel;
};

constexpr TPixel kRed = MakePixel(255, 0, 0);
constexpr TPixel kGreen = MakePixel(0, 255, 0);
constexpr TPixel kBlue = MakePixel(0, 0, 255);
constexpr TPixel kWhite = MakePixel(255, 255, 255);
constexpr TPixel kBlack = MakePixel(0, 0, 0);

// The picture of AData through NCLGraphic, which must tell it as AType; nil (with the
// failure noted) when loading raised.
std::unique_ptr<nx_graphics::TGraphic> Load(const TBytes& AData, NCLGraphic::TGraphicType AType) {
  TBytesStream s(AData);
  EXPECT_EQ(NCLGraphic::GetImageGraphicType(&s), AType);
  try {
    auto graphic = NCLGraphic::NewGraphic(&s, true);
    EXPECT_NE(graphic, nullptr);
    return graphic;
  } catch (const Exception& e) {
    ADD_FAILURE() << std::string(e.Message().begin(), e.Message().end());
    return nullptr;
  }
}

TEST(NCLGraphicFixtures, HandMadePicturesShowTheirPixelsWhereTheFormatPutsThem) {
  // Palette entries are stored blue, green, red, reserved.
  const TBytes palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};  // red green blue white
  struct TCase {
    const char* What;
    TBytes Data;
    NCLGraphic::TGraphicType Type;
    int Width, Height;
    std::vector<TPixelAt> Pixels;
  } cases[] = {
      {"BMP 1 bit, bottom-up, the highest bit first",
       Bmp(3, 2, 1, TBytes(palette.begin(), palette.begin() + 8),
           {0b01000000, 0, 0, 0,     // row 1: red green red
            0b10100000, 0, 0, 0}),   // row 0: green red green
       NCLGraphic::gtBmp, 3, 2,
       {{0, 0, kGreen}, {1, 0, kRed}, {2, 0, kGreen}, {0, 1, kRed}, {1, 1, kGreen}, {2, 1, kRed}}},
      {"BMP 4 bits, the high half first", Bmp(3, 1, 4, palette, {0x23, 0x10, 0, 0}), NCLGraphic::gtBmp, 3, 1,
       {{0, 0, kBlue}, {1, 0, kWhite}, {2, 0, kGreen}}},
      {"BMP 8 bits, top-down", Bmp(2, -2, 8, palette, {0, 1, 0, 0, 2, 3, 0, 0}), NCLGraphic::gtBmp, 2, 2,
       {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kBlue}, {1, 1, kWhite}}},
      {"BMP 16 bits, five bits a colour", Bmp(3, 1, 16, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}),
       NCLGraphic::gtBmp, 3, 1, {{0, 0, kRed}, {1, 0, kGreen}, {2, 0, kBlue}}},
      {"BMP 24 bits, rows padded to four bytes",
       Bmp(1, 2, 24, {}, {255, 0, 0, 0, /* row 1 blue */ 0, 0, 255, 0 /* row 0 red */}), NCLGraphic::gtBmp, 1, 2,
       {{0, 0, kRed}, {0, 1, kBlue}}},
      {"BMP 16 bits of bit fields 5-6-5", Bmp565({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}), NCLGraphic::gtBmp, 3, 1,
       {{0, 0, kRed}, {1, 0, kGreen}, {2, 0, kBlue}}},
      {"BMP 32 bits whose fourth bytes are all 0 (no alpha)", Bmp(2, 1, 32, {}, {0, 0, 255, 0, 255, 0, 0, 0}),
       NCLGraphic::gtBmp, 2, 1, {{0, 0, kRed}, {1, 0, kBlue}}},
      {"ICO of a small and a large picture: the large one",
       IcoOf({{1, 1, 24, [] {
                 TBytes d = Dib(1, 2, 24, {}, {0, 255, 0, 0});
                 d.insert(d.end(), {0, 0, 0, 0});
                 return d;
               }()},
              {2, 1, 32, Png(2, 1, 6, {}, {}, {0, 255, 0, 0, 255, 0, 0, 255, 0x40})}}),
       NCLGraphic::gtIco, 2, 1, {{0, 0, kRed}, {1, 0, MakePixel(0, 0, 255, 0x40)}}},
      {"ICO 24 bits whose mask hides the top-left pixel",
       Ico(2, 2, 24, {0, 255, 0, 0, 255, 0, 0, 0,     // row 1: green green
                      0, 0, 255, 255, 0, 0, 0, 0},    // row 0: red blue
           {0, 0, 0, 0, 0x80, 0, 0, 0}),
       NCLGraphic::gtIco, 2, 2,
       {{0, 0, 0}, {1, 0, kBlue}, {0, 1, kGreen}, {1, 1, kGreen}}},
      {"GIF with a transparent colour", Gif(2, 2, {255, 0, 0, 0, 255, 0}, 1, 0, 0, 2, 2, false, {0x44, 0x02, 0x05}),
       NCLGraphic::gtGif, 2, 2, {{0, 0, kRed}, {1, 0, 0}, {0, 1, 0}, {1, 1, kRed}}},
      {"GIF frame at an offset of its screen", Gif(3, 3, {0, 0, 255}, -1, 2, 2, 1, 1, false, {0x44, 0x01}),
       NCLGraphic::gtGif, 3, 3, {{2, 2, kBlue}, {0, 0, 0}, {1, 1, 0}}},
      {"GIF interlaced rows", Gif(1, 4, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, -1, 0, 0, 1, 4, true,
                                  {0x84, 0x32, 0x05}),
       NCLGraphic::gtGif, 1, 4, {{0, 0, kRed}, {0, 1, kGreen}, {0, 2, kBlue}, {0, 3, kWhite}}},
      {"PNG palette with a transparency chunk",
       Png(3, 1, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {0x80, 0x00}, {0, 0, 1, 2}), NCLGraphic::gtPng, 3, 1,
       {{0, 0, MakePixel(255, 0, 0, 0x80)}, {1, 0, MakePixel(0, 255, 0, 0)}, {2, 0, kBlue}}},
      {"PNG grey with alpha", Png(2, 1, 4, {}, {}, {0, 0x40, 0xFF, 0xC0, 0x10}), NCLGraphic::gtPng, 2, 1,
       {{0, 0, MakePixel(0x40, 0x40, 0x40)}, {1, 0, MakePixel(0xC0, 0xC0, 0xC0, 0x10)}}},
      {"PNG interlaced in seven passes",
       Png(2, 2, 2, {}, {}, {0, 255, 0, 0, /* pass 6 */ 0, 0, 255, 0, /* pass 7 */ 0, 0, 0, 255, 255, 255, 255}, 8,
           true),
       NCLGraphic::gtPng, 2, 2, {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kBlue}, {1, 1, kWhite}}},
      // Without gamma information a 16-bit picture is sRGB like any other: mid-grey stays
      // mid-grey (not lightened as if its samples were linear light).
      {"PNG of 16-bit samples", Png(2, 1, 2, {}, {}, {0, 0xFF, 0xFF, 0x80, 0x80, 0, 0, 0x20, 0x20, 0x40, 0x40, 0xC0, 0xC0}, 16),
       NCLGraphic::gtPng, 2, 1, {{0, 0, MakePixel(0xFF, 0x80, 0x00)}, {1, 0, MakePixel(0x20, 0x40, 0xC0)}}},
      {"PNG grey of 1 bit", Png(3, 1, 0, {}, {}, {0, 0b10100000}, 1), NCLGraphic::gtPng, 3, 1,
       {{0, 0, kWhite}, {1, 0, kBlack}, {2, 0, kWhite}}},
      {"PNG palette of 4 bits", Png(3, 1, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {}, {0, 0x21, 0x00}, 4),
       NCLGraphic::gtPng, 3, 1, {{0, 0, kBlue}, {1, 0, kGreen}, {2, 0, kRed}}},
      {"BMP of a version 5 header, 32 bits with an alpha mask",
       BmpV5(2, 1, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {0, 0, 255, 255, 255, 0, 0, 0x40}),
       NCLGraphic::gtBmp, 2, 1, {{0, 0, kRed}, {1, 0, MakePixel(0, 0, 255, 0x40)}}},
      {"BMP of a version 5 header, 24 bits", BmpV5(1, 1, 24, 0, {0, 0, 0, 0}, {0, 255, 0, 0}), NCLGraphic::gtBmp, 1, 1,
       {{0, 0, kGreen}}},
      {"BMP 1 bit without a colour count: two colours",
       [] {
         TBytes d = Bmp(2, 1, 1, {0, 0, 0, 0, 255, 255, 255, 0}, {0b01000000, 0, 0, 0});
         d[46] = 0;
         return d;
       }(),
       NCLGraphic::gtBmp, 2, 1, {{0, 0, kBlack}, {1, 0, kWhite}}},
      {"GIF87a whose colours come with the frame",
       TBytes{'G', 'I', 'F', '8', '7', 'a', 2, 0, 2, 0, 0x00, 0, 0, 0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x81,
              255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 2, 3, 0x44, 0x02, 0x05, 0, 0x3B},
       NCLGraphic::gtGif, 2, 2, {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kGreen}, {1, 1, kRed}}},
      {"ICO of 8 bits with a palette",
       [] {
         // Palette blue, white; rows bottom-up: white blue, then blue white; an empty mask.
         TBytes dib = Dib(2, 4, 8, {255, 0, 0, 0, 255, 255, 255, 0}, {1, 0, 0, 0, 0, 1, 0, 0});
         dib.insert(dib.end(), 8, 0);
         return IcoOf({{2, 2, 8, dib}});
       }(), NCLGraphic::gtIco, 2, 2,
       {{0, 0, kBlue}, {1, 0, kWhite}, {0, 1, kWhite}, {1, 1, kBlue}}},
      {"BMP of the old 12-byte header",
       TBytes{'B', 'M', 30, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0, 0, 0, 255, 0},
       NCLGraphic::gtBmp, 1, 1, {{0, 0, kRed}}},
      {"PNG of rows with the Sub filter", Png(2, 1, 2, {}, {}, {1, 10, 20, 30, 5, 5, 5}), NCLGraphic::gtPng, 2, 1,
       {{0, 0, MakePixel(10, 20, 30)}, {1, 0, MakePixel(15, 25, 35)}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto graphic = Load(c.Data, c.Type);
    if (!graphic) continue;
    ASSERT_EQ(graphic->Width(), c.Width);
    ASSERT_EQ(graphic->Height(), c.Height);
    for (const TPixelAt& p : c.Pixels) {
      const TPixel got = graphic->Surface().Pixel(p.X, p.Y);
      // A transparent pixel's colour does not matter.
      if (nx_graphics::PixelAlpha(p.Pixel) == 0)
        EXPECT_EQ(nx_graphics::PixelAlpha(got), 0) << p.X << "," << p.Y;
      else
        EXPECT_EQ(got, p.Pixel) << std::hex << got << " at " << std::dec << p.X << "," << p.Y;
    }
  }
}

TEST(NCLGraphicFixtures, APalettePngWithTransparencyGivesABitmapItsPalette) {
  TBytesStream s(Png(2, 1, 3, {255, 0, 0, 0, 0, 255}, {0x00}, {0, 0, 1}));
  auto graphic = NCLGraphic::NewGraphic(&s, true);
  ASSERT_NE(dynamic_cast<TPNGImage*>(graphic.get()), nullptr);
  nx_graphics::TBitmap bitmap;
  graphic->AssignTo(bitmap);
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.Height(), 1);
  EXPECT_EQ(bitmap.PixelFormat(), nx_graphics::TPixelFormat::pf32bit);
  EXPECT_EQ(bitmap.AlphaFormat(), nx_graphics::TAlphaFormat::afDefined);
  EXPECT_EQ(bitmap.Palette(), (std::vector<TColor>{TColor(0x0000FF), TColor(0xFF0000)}));
  // The transparent first pixel shows the white laid under the picture; the second is blue.
  EXPECT_EQ(nx_graphics::PixelToColor(bitmap.Surface().Pixel(0, 0)), TColor(0xFFFFFF));
  EXPECT_EQ(nx_graphics::PixelToColor(bitmap.Surface().Pixel(1, 0)), TColor(0xFF0000));
}

// A JPEG of 8 x 8 pixels of one colour in four components (CMYK as printing programs write
// it, with the Adobe marker, whose readers take the stored values as inverted ink).
TBytes CmykJpeg(const uint8_t (&AInk)[4]) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 8;
  info.image_height = 8;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  uint8_t line[8 * 4];
  for (int x = 0; x < 8; ++x) std::copy(AInk, AInk + 4, line + 4 * x);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = line;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  TBytes data(buffer, buffer + size);
  free(buffer);
  return data;
}

// A JPEG in CMYK (a print shop's photo) shows its colours instead of being refused.
TEST(NCLGraphicFixtures, ACmykJpegShowsItsColours) {
  struct TCase {
    uint8_t Stored[4];  // inverted: 255 is no ink
    int Red, Green, Blue;
  } cases[] = {
      {{255, 0, 0, 255}, 255, 0, 0},        // full magenta and yellow: red
      {{255, 255, 255, 255}, 255, 255, 255},  // no ink: white
      {{255, 255, 255, 0}, 0, 0, 0},        // full black
      {{128, 255, 255, 255}, 128, 255, 255},  // half cyan
  };
  for (const TCase& c : cases) {
    auto graphic = Load(CmykJpeg(c.Stored), NCLGraphic::gtJpg);
    if (!graphic) continue;
    ASSERT_EQ(graphic->Width(), 8);
    const TPixel p = graphic->Surface().Pixel(3, 3);
    EXPECT_NEAR(int(p & 0xFF), c.Red, 3) << std::hex << p;
    EXPECT_NEAR(int((p >> 8) & 0xFF), c.Green, 3) << std::hex << p;
    EXPECT_NEAR(int((p >> 16) & 0xFF), c.Blue, 3) << std::hex << p;
    EXPECT_EQ(nx_graphics::PixelAlpha(p), 255);
  }
}

// Colour indexes beyond a picture's palette: loaded or refused, never read outside it.
TEST(NCLGraphicFixtures, IndexesBeyondThePaletteAreNoHarm) {
  TBytes bmp = Bmp(2, 1, 8, {0, 0, 255, 0}, {0, 200, 0, 0});
  TBytes gif = Gif(2, 1, {255, 0, 0}, -1, 0, 0, 2, 1, false, {0xC4, 0x0A});
  gif[10] = 0x80;  // a global table of 2 colours: drop the other two
  gif.erase(gif.begin() + 13 + 6, gif.begin() + 13 + 12);
  for (const TBytes& data : {bmp, gif}) {
    TBytesStream s(data);
    try {
      auto graphic = NCLGraphic::NewGraphic(&s, true);
      ASSERT_NE(graphic, nullptr);
      EXPECT_EQ(graphic->Surface().Pixel(0, 0), kRed);
    } catch (const EInvalidGraphic&) {
    }
  }
}

TEST(NCLGraphicFixtures, ShortAndAmbiguousStartsAreToldApart) {
  struct TCase {
    TBytes Data;
    NCLGraphic::TGraphicType Type;
  } cases[] = {
      {{'G', 'I', 'F'}, NCLGraphic::gtUnknown},
      {{'G', 'I', 'F', '7'}, NCLGraphic::gtUnknown},
      {{0xFF}, NCLGraphic::gtUnknown},
      {{0xFF, 0xD9}, NCLGraphic::gtUnknown},
      {{0x42, 0x50, 0x4E, 0x47}, NCLGraphic::gtPng},  // not "BM": the PNG letters decide
      {{0x00, 0x50, 0x4E}, NCLGraphic::gtUnknown},
      {{0x00, 0x00, 0x01}, NCLGraphic::gtUnknown},
      {{0x00, 0x00, 0x02, 0x00}, NCLGraphic::gtUnknown},  // a cursor file
      {{0x01}, NCLGraphic::gtUnknown},
      {{0x01, 0x00}, NCLGraphic::gtEmf},
  };
  for (const TCase& c : cases) {
    TBytesStream s(c.Data);
    s.SetPosition(Int64(c.Data.size()));
    EXPECT_EQ(NCLGraphic::GetImageGraphicType(&s), c.Type) << c.Data.size() << " " << int(c.Data[0]);
    EXPECT_EQ(s.Position(), Int64(c.Data.size()));
    EXPECT_EQ(NCLGraphic::NewGraphic(&s, false) == nullptr, c.Type == NCLGraphic::gtUnknown);
  }
}

}  // namespace

// Picture formats: detection by signature and by class name, new graphics from streams with
// the position restored, the readers' round trips and their refusal of oversized, truncated
// and damaged pictures, the icon and bitmap conversions, a PNG with alpha given to a bitmap,
// and the registered picture formats.
#include "nx/nvcl/controls/iNCLGraphic.h"

#include "nx/nvcl/services/uNCLBitmap.h"
#include "nx/nvcl/controls/uNCLImage.h"
#include "platform/graphics/PictureFormats.h"
#include "platform/graphics/Png.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

namespace {

using namespace nx_graphics;

// The caller owns the stream. A start position other than 0 lets a test show that the code under
// test seeks by itself and puts the position back.
std::unique_ptr<TBytesStream> StreamOf(const TBytes& AData, Int64 APosition = 0) {
  auto s = std::make_unique<TBytesStream>(AData);
  s->SetPosition(APosition);
  return s;
}

// A small picture with every kind of pixel: opaque colours and a transparent corner.
TSurface Sample(bool AWithAlpha) {
  // The channels stay within a byte: x * 36 reaches 216, y * 60 reaches 240 and 200 - x * 20 falls
  // to 80. Seven pixels of 24 bits take 21 bytes, which a BMP pads to 24, so row padding is
  // covered too. Tests below rely on the 7 x 5 size.
  TSurface s(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) s.SetPixel(x, y, MakePixel(x * 36, y * 60, 200 - x * 20));
  // Pixel value 0 has alpha 0 as well as black colour, so this corner is fully transparent.
  if (AWithAlpha) s.SetPixel(0, 0, 0);
  return s;
}

TEST(NCLGraphicDetection, TheSignatureTableInItsOrder) {
  struct TCase {
    TBytes Data;
    NCLGraphic::TGraphicType Type;
  } cases[] = {
      {{0x47, 0x49, 0x46, 0x38, 0x39, 0x61}, NCLGraphic::gtGif},
      {{0x47, 0x49, 0x46, 0x38, 0x42, 0x4D}, NCLGraphic::gtGif},  // GIF is tested first
      {{0x42, 0x4D}, NCLGraphic::gtBmp},
      {{0x42}, NCLGraphic::gtUnknown},
      {{0xFF, 0xD8, 0xFF}, NCLGraphic::gtJpg},
      {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A}, NCLGraphic::gtPng},
      {{0x00, 0x50, 0x4E, 0x47}, NCLGraphic::gtPng},  // only bytes 1 to 3 count
      {{0x50, 0x4E, 0x47}, NCLGraphic::gtUnknown},
      {{0x00, 0x00, 0x01, 0x00, 0x01, 0x00}, NCLGraphic::gtIco},
      {{0x01, 0x00, 0x00, 0x00}, NCLGraphic::gtEmf},
      {{}, NCLGraphic::gtUnknown},
      {{'h', 'e', 'l', 'l', 'o'}, NCLGraphic::gtUnknown},
  };
  for (const TCase& c : cases) {
    // The stream stands in the middle of the data, at 3 for six bytes, so a test that read from
    // the current position would miss the signature.
    auto s = StreamOf(c.Data, c.Data.size() / 2);
    const Int64 before = s->Position();
    EXPECT_EQ(NCLGraphic::GetImageGraphicType(s.get()), c.Type) << c.Data.size();
    EXPECT_EQ(NCLGraphic::IsItImage(s.get()), c.Type != NCLGraphic::gtUnknown);
    EXPECT_EQ(s->Position(), before);
  }
  EXPECT_TRUE(NCLGraphic::IsItIco(TBytes{0, 0, 1, 0, 9}));
  // Three bytes match the start of the icon signature but are one short of its four, so the answer
  // is false and not a read past the end.
  EXPECT_FALSE(NCLGraphic::IsItIco(TBytes{0, 0, 1}));
  EXPECT_FALSE(NCLGraphic::IsItIco(TBytes{}));
  // The cast picks the stream overload, since the same name also takes bytes and a class name. A
  // null stream is an assertion failure, unlike unknown data, which just answers false.
  EXPECT_THROW(NCLGraphic::IsItBmp(static_cast<TStream*>(nullptr)), EAssertionFailed);
}

TEST(NCLGraphicDetection, ClassNamesAreComparedWithTheirCase) {
  EXPECT_EQ(NCLGraphic::GetImageGraphicType(u"TGIFImage"), NCLGraphic::gtGif);
  EXPECT_EQ(NCLGraphic::GetImageGraphicType(u"TBitmap"), NCLGraphic::gtBmp);
  EXPECT_EQ(NCLGraphic::GetImageGraphicType(u"TJPEGImage"), NCLGraphic::gtJpg);
  // Two class names lead to gtJpg, and the graphic made for that type is a TNxGDIPPicture, even
  // when the name asked for is TJPEGImage.
  EXPECT_EQ(NCLGraphic::GetImageGraphicType(u"TNxGDIPPicture"), NCLGraphic::gtJpg);
  EXPECT_EQ(NCLGraphic::GetImageGraphicType(u"TPNGImage"), NCLGraphic::gtPng);
  EXPECT_EQ(NCLGraphic::GetImageGraphicType(u"TIcon"), NCLGraphic::gtIco);
  EXPECT_EQ(NCLGraphic::GetImageGraphicType(u"TMetafile"), NCLGraphic::gtEmf);
  EXPECT_EQ(NCLGraphic::GetImageGraphicType(u"tbitmap"), NCLGraphic::gtUnknown);
  EXPECT_EQ(NCLGraphic::NewGraphic(u"tbitmap"), nullptr);
  // An unknown type or name gives a null graphic and raises nothing, so callers have to check the
  // result.
  EXPECT_EQ(NCLGraphic::NewGraphic(NCLGraphic::gtUnknown), nullptr);
  EXPECT_NE(dynamic_cast<TNxGDIPPicture*>(NCLGraphic::NewGraphic(u"TJPEGImage").get()), nullptr);
  EXPECT_NE(dynamic_cast<TPNGImage*>(NCLGraphic::NewGraphic(u"TPNGImage").get()), nullptr);
  EXPECT_EQ(NCLGraphic::NewGraphic(u"TPNGImage")->ClassName(), u"TPNGImage");
  EXPECT_NE(dynamic_cast<TMetafile*>(NCLGraphic::NewGraphic(u"TMetafile").get()), nullptr);
}

TEST(NCLGraphicReaders, EachFormatReadsWhatItWroteAndThePositionStaysPut) {
  struct TCase {
    const char* What;
    TBytes Data;
    bool Exact;
  } cases[] = {
      {"BMP 24", EncodeBmp(Sample(false), false), true},
      {"BMP 32", EncodeBmp(Sample(true), true), true},
      {"ICO", EncodeIco(Sample(true)), true},
      {"PNG", EncodePng(Sample(true)), true},
      {"GIF", EncodeGif(Sample(true)), false},
      {"JPEG", EncodeJpeg(Sample(false), 95), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto s = StreamOf(c.Data, 3);
    auto graphic = NCLGraphic::NewGraphic(s.get(), true);
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(s->Position(), 3);
    ASSERT_EQ(graphic->Width(), 7);
    ASSERT_EQ(graphic->Height(), 5);
    // 24-bit BMP and JPEG were encoded from the opaque sample because they carry no alpha. The
    // other formats must bring the transparent corner back.
    const TSurface expected = Sample(std::string(c.What) != "BMP 24" && std::string(c.What) != "JPEG");
    if (c.Exact) {
      EXPECT_EQ(graphic->Surface(), expected);
    } else {
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
          const TPixel a = graphic->Surface().Pixel(x, y), b = expected.Pixel(x, y);
          // Alpha has to match exactly even in the lossy formats: GIF keeps its transparent pixel,
          // and JPEG comes back opaque everywhere.
          EXPECT_EQ(PixelAlpha(a), PixelAlpha(b)) << x << "," << y;
          // The colour under a fully transparent pixel means nothing and a palette may store
          // another one there, so it is not compared.
          if (PixelAlpha(b) == 0) continue;
          // The shifts pick the three colour bytes in turn. The margin of 40 allows for the GIF's
          // palette and the JPEG's compression.
          for (int shift : {0, 8, 16}) EXPECT_NEAR(int((a >> shift) & 0xFF), int((b >> shift) & 0xFF), 40);
        }
    }
  }
  // Without loading: an empty graphic of the type.
  const TBytes png = EncodePng(Sample(true));
  auto s = StreamOf(png, 5);
  auto empty = NCLGraphic::NewGraphic(s.get(), false);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->Empty());
  EXPECT_EQ(s->Position(), 5);
}

// A BMP header of the given sides and bits with ADataBytes of pixel data after it.
TBytes BmpHeader(int32_t AWidth, int32_t AHeight, int ABits, size_t ADataBytes) {
  // The first 18 bytes are the 14-byte file header and the info header's size, 40. The pixel
  // offset at byte 10 is 54 = 14 + 40, and the file size at byte 2 is left at 0.
  TBytes d = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(uint8_t(v >> (8 * i)));
  };
  // The width lands at offset 18 and the height at 22. A negative height means the rows are stored
  // top-down, and the cast to unsigned keeps its bits.
  put32(uint32_t(AWidth));
  put32(uint32_t(AHeight));
  // One plane at offset 26 and the bits per pixel at 28, both as 16-bit little-endian numbers.
  d.push_back(1), d.push_back(0), d.push_back(uint8_t(ABits)), d.push_back(0);
  // Six zero fields complete the 54 bytes. The first, at offset 30, is the compression, and the
  // colours used are at 46; callers patch these by offset.
  for (int i = 0; i < 6; ++i) put32(0);
  d.resize(d.size() + ADataBytes, 0x80);
  return d;
}

TBytes PngWithSides(uint32_t AWidth, uint32_t AHeight) {
  // The sides follow the 8-byte signature and the first chunk's length and type, 4 bytes each,
  // hence offsets 16 and 20. They are big-endian: 16385 becomes 00 00 40 01. The chunk's checksum
  // is left as it was encoded.
  TBytes d = EncodePng(Sample(true));
  for (int i = 0; i < 4; ++i) {
    d[16 + i] = uint8_t(AWidth >> (24 - 8 * i));
    d[20 + i] = uint8_t(AHeight >> (24 - 8 * i));
  }
  return d;
}

TBytes GifWithScreen(int AWidth, int AHeight) {
  TBytes d = EncodeGif(Sample(true));
  // The screen size follows the 6-byte signature in little-endian order, so 16385 is stored as 01
  // 40. The image inside keeps its own 7 x 5 size.
  d[6] = uint8_t(AWidth), d[7] = uint8_t(AWidth >> 8), d[8] = uint8_t(AHeight), d[9] = uint8_t(AHeight >> 8);
  return d;
}

TBytes JpegWithSides(int AWidth, int AHeight) {
  TBytes d = EncodeJpeg(Sample(false), 90);
  // The search starts after the two-byte start marker, and i + 8 < size keeps the writes below
  // inside the data. From the marker, two bytes of length and one of precision come before the
  // height at i + 5 and the width at i + 7, both big-endian.
  for (size_t i = 2; i + 8 < d.size(); ++i)
    if (d[i] == 0xFF && (d[i + 1] == 0xC0 || d[i + 1] == 0xC2)) {  // the frame header
      d[i + 5] = uint8_t(AHeight >> 8), d[i + 6] = uint8_t(AHeight);
      d[i + 7] = uint8_t(AWidth >> 8), d[i + 8] = uint8_t(AWidth);
      break;
    }
  return d;
}

// A run-length encoded BMP of AWidth x AHeight: four palette colours (black, red, green,
// blue), then ARle.
TBytes RleBmp(int AWidth, int AHeight, int ABits, const TBytes& ARle) {
  // No pixel bytes are asked for here, because the palette has to come between the header and the
  // run-length data.
  TBytes d = BmpHeader(AWidth, AHeight, ABits, 0);
  // Compression 1 is the 8-bit run-length encoding and 2 the 4-bit one; the value must agree with
  // ABits or the reader refuses the picture.
  d[30] = ABits == 8 ? 1 : 2;
  d[46] = 4;  // colours used
  // Palette entries are stored as blue, green, red and a spare byte, so {0, 0, 255, 0} is red.
  // Four entries take 16 bytes, which moves the pixel offset to 70.
  const uint8_t palette[] = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  d.insert(d.end(), std::begin(palette), std::end(palette));
  d[10] = 54 + 16;
  d.insert(d.end(), ARle.begin(), ARle.end());
  return d;
}

TEST(NCLGraphicReaders, RunLengthEncodedBitmapsReadTheirRunsStretchesAndDeltas) {
  // clLime is the full green (0, 255, 0) that the palette's third entry holds; clGreen is a darker
  // colour and would not match.
  const TPixel k = ColorToPixel(clBlack), r = ColorToPixel(clRed), g = ColorToPixel(clLime), b = ColorToPixel(clBlue);
  struct TCase {
    const char* What;
    TBytes Data;
    std::vector<std::vector<TPixel>> Rows;  // top row first
  } cases[] = {
      // Bottom row: a run of 3 red, then an absolute stretch green, blue, red (padded);
      // the end of the line, then a delta of four columns, and a run of three blue cut at
      // the row's end; the skipped pixels keep colour 0.
      {"8 bits", RleBmp(6, 2, 8, {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 4, 0, 3, 3, 0, 1}),
       {{k, k, k, k, b, b}, {r, r, r, g, b, r}}},
      // The same picture in nibbles: a run alternates its two nibbles.
      {"4 bits", RleBmp(6, 2, 4, {3, 0x12, 0, 3, 0x23, 0x10, 0, 0, 0, 2, 4, 0, 3, 0x33, 0, 1}),
       {{k, k, k, k, b, b}, {r, g, r, g, b, r}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto s = StreamOf(c.Data, 0);
    auto graphic = NCLGraphic::NewGraphic(s.get(), true);
    ASSERT_NE(graphic, nullptr);
    ASSERT_EQ(graphic->Width(), 6);
    ASSERT_EQ(graphic->Height(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(graphic->Surface().Pixel(x, y), c.Rows[y][x]) << x << "," << y;
  }
}

TEST(NCLGraphicReaders, OversizedTruncatedAndDamagedPicturesAreRefusedWithAReason) {
  TBytes icoOutside = EncodeIco(Sample(true));
  // An icon file has a 6-byte header and then 16-byte entries, with the picture's byte count at 8
  // and its offset at 12 within the entry.
  icoOutside[6 + 12] = 0xF0;  // the entry's offset beyond the file
  TBytes icoCut = EncodeIco(Sample(true));  // the entry and the file end inside the pixels
  icoCut.resize(icoCut.size() - 40);
  // The entry's size is lowered along with the file, so the entry still ends inside it and the
  // reader gets as far as the missing pixels. Just the low byte is changed, which is correct while
  // that byte is at least 40.
  icoCut[6 + 8] = uint8_t(icoCut[6 + 8] - 40);
  TBytes pngCut = EncodePng(Sample(true));
  // Half a file still begins with its signature, so the format is recognised and the refusal has
  // to come from that format's reader.
  pngCut.resize(pngCut.size() / 2);
  TBytes gifCut = EncodeGif(Sample(true));
  gifCut.resize(gifCut.size() / 2);
  TBytes jpegCut = EncodeJpeg(Sample(false), 90);
  jpegCut.resize(jpegCut.size() / 2);
  // The data sizes single out one check. A row of 16385 pixels pads to 49156 bytes and 49160 are
  // given, so the width alone is at fault; 16385 rows of 4 bytes need exactly 65540; 100 rows of
  // 300 bytes need 30000, one more than the 29999 given.
  struct TCase {
    const char* What;
    TBytes Data;
    const char* Reason;
  } cases[] = {
      {"BMP wider than 16384", BmpHeader(16385, 1, 24, 49160), "larger than 16384"},
      {"BMP taller than 16384 (top-down)", BmpHeader(1, -16385, 24, 65540), "larger than 16384"},
      {"BMP of no pixels", BmpHeader(0, 5, 24, 16), "no pixels"},
      {"BMP pixels cut short", BmpHeader(100, 100, 24, 29999), "shorter than the picture"},
      {"BMP of a huge size and little data", BmpHeader(16384, 16384, 32, 64), "shorter than the picture"},
      {"BMP of 3 bits per pixel", BmpHeader(2, 2, 3, 16), "bits per pixel"},
      {"BMP run-length data without its end mark", [] {
         // The filler byte is 0x80, so the data reads as runs of 128 pixels of colour 128. It
         // contains no 0 byte, and the end mark starts with one.
         TBytes d = BmpHeader(2, 2, 8, 1024 + 16);  // the palette, then runs only
         d[30] = 1;
         return d;
       }(), "ends before its end mark"},
      {"BMP run-length encoding of 8 bits at 4 bits per pixel", [] {
         TBytes d = BmpHeader(2, 2, 4, 16);
         d[30] = 1;
         return d;
       }(), "does not fit"},
      {"BMP with a JPEG inside", [] {
         TBytes d = BmpHeader(2, 2, 24, 16);
         // Compression 4 marks a JPEG stream stored in place of the BMP's own pixels.
         d[30] = 4;
         return d;
       }(), "compressed"},
      {"PNG wider than 16384", PngWithSides(16385, 5), "larger than 16384"},
      {"PNG claiming more than its data holds", PngWithSides(16384, 16384), "more than its data can hold"},
      {"PNG cut short", pngCut, "cannot be read"},
      {"GIF screen wider than 16384", GifWithScreen(16385, 5), "larger than 16384"},
      {"GIF claiming more than its data holds", GifWithScreen(16000, 16000), "more than its data can hold"},
      {"GIF cut short", gifCut, "GIF"},
      {"JPEG wider than 16384", JpegWithSides(16385, 5), "16384"},
      {"JPEG claiming more than its data holds", JpegWithSides(16000, 16000), "more than its data can hold"},
      {"JPEG cut short", jpegCut, "JPEG"},
      {"ICO entry outside the file", icoOutside, "no picture of the icon"},
      {"ICO picture cut short", icoCut, "shorter than the picture"},
      {"EMF", {0x01, 0x00, 0x00, 0x00, 0x6C, 0x00}, "no metafile renderer"},
  };
  for (const TCase& c : cases) {
    auto s = StreamOf(c.Data, 1);
    EXPECT_TRUE(nx_test::RaisesWithPart<EInvalidGraphic>([&] { NCLGraphic::NewGraphic(s.get(), true); }, c.Reason))
        << c.What;
    // The position must come back when loading raises as well as when it succeeds.
    EXPECT_EQ(s->Position(), 1) << c.What;
  }
}

// Puts the 32-bit little-endian AValue at AOffset.
TBytes With32(TBytes AData, size_t AOffset, uint32_t AValue) {
  // AData is a copy, so the base picture stays intact and calls can be nested to change two
  // fields.
  for (int i = 0; i < 4; ++i) AData[AOffset + i] = uint8_t(AValue >> (8 * i));
  return AData;
}

TEST(NCLGraphicReaders, TheExtremesOfEveryHeaderNumberAreRefused) {
  // Two rows of 6 bytes padded to 8 make 16, so this base picture is complete and the one changed
  // number is what gets it refused.
  const TBytes bmp = BmpHeader(2, 2, 24, 16);
  // With one entry the picture starts at 22 = 6 + 16, and 22 + 8 is the height in its own info
  // header. In the wrapping case 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, so an end computed in 32
  // bits would seem to lie inside the file.
  const TBytes ico = EncodeIco(Sample(true));
  const TBytes gif = EncodeGif(Sample(true));
  auto gifWith = [&](size_t AOffset, uint8_t AValue) {
    TBytes d = gif;
    d[AOffset] = AValue;
    return d;
  };
  // The first image descriptor of the GIF: after the header, the screen, its colour table
  // and the extension blocks.
  size_t gifImage = 13 + ((gif[10] & 0x80) ? 3u << ((gif[10] & 7) + 1) : 0u);
  while (gifImage + 2 < gif.size() && gif[gifImage] == 0x21) {
    // This skips the 0x21 introducer and the label. Data blocks follow, each a length byte and
    // that many bytes, until a length of 0, which the last step passes over.
    gifImage += 2;
    while (gifImage < gif.size() && gif[gifImage] != 0) gifImage += gif[gifImage] + 1u;
    ++gifImage;
  }
  ASSERT_LT(gifImage, gif.size());
  // The cases count from this marker. Offsets 2 and 6 are the high bytes of the image's left and
  // width, so 0xFF there means at least 65280. The flags are at 9, and the code size follows the
  // 10-byte descriptor and the local colour table, if there is one.
  ASSERT_EQ(gif[gifImage], 0x2C);
  struct TCase {
    const char* What;
    TBytes Data;
    bool Refused = true;  // false: a reader may also show what it can of it
  } cases[] = {
      {"BMP of the smallest width", With32(bmp, 18, 0x80000000u)},
      {"BMP of the smallest height", With32(bmp, 22, 0x80000000u)},
      {"BMP of a negative width", With32(bmp, 18, 0xFFFFFFFFu)},
      {"BMP of the largest width", With32(bmp, 18, 0x7FFFFFFFu)},
      {"BMP pixels beyond the file", With32(bmp, 10, 0xFFFFFFFFu)},
      {"BMP info header of the largest size", With32(bmp, 14, 0xFFFFFFFFu)},
      {"BMP info header shorter than any", With32(bmp, 14, 4)},
      {"BMP of the most palette colours", With32(BmpHeader(2, 2, 8, 16), 46, 0xFFFFFFFFu), false},
      {"BMP of 0 planes and 0 bits", [&] {
         TBytes d = bmp;
         d[26] = 0, d[28] = 0;
         return d;
       }()},
      {"BMP of bit fields whose masks are all zero", [&] {
         TBytes d = BmpHeader(2, 2, 32, 12 + 16);
         d[30] = 3;
         // Compression 3 puts three 32-bit masks, 12 bytes, between the header and the pixels, so
         // the pixel offset moves with them to 66.
         d[10] = 54 + 12;
         std::fill(d.begin() + 54, d.begin() + 54 + 12, 0);
         return d;
       }(), false},
      {"BMP of the header alone", TBytes(bmp.begin(), bmp.begin() + 14)},
      {"ICO of no pictures", [&] {
         TBytes d = ico;
         d[4] = d[5] = 0;
         return d;
       }()},
      {"ICO of the most pictures", [&] {
         TBytes d = ico;
         // The count at bytes 4 and 5 claims 65535 entries although one was written. That one is
         // still whole, so a reader may show it.
         d[4] = d[5] = 0xFF;
         return d;
       }(), false},
      {"ICO entry of the largest size", With32(ico, 6 + 8, 0xFFFFFFFFu)},
      {"ICO entry at the largest offset", With32(ico, 6 + 12, 0xFFFFFFFFu)},
      {"ICO entry whose end wraps around", With32(With32(ico, 6 + 12, 0xFFFFFFF0u), 6 + 8, 0x20u)},
      {"ICO picture of the largest height", With32(ico, 22 + 8, 0x7FFFFFFFu)},
      {"ICO picture of the smallest height", With32(ico, 22 + 8, 0x80000000u)},
      {"GIF image wider than the screen", gifWith(gifImage + 6, 0xFF), false},
      {"GIF image beyond the screen", gifWith(gifImage + 2, 0xFF), false},
      {"GIF codes of 0 bits", gifWith(gifImage + 10 + ((gif[gifImage + 9] & 0x80) ? 3u << ((gif[gifImage + 9] & 7) + 1) : 0u), 0), false},
      {"GIF codes of 255 bits", gifWith(gifImage + 10 + ((gif[gifImage + 9] & 0x80) ? 3u << ((gif[gifImage + 9] & 7) + 1) : 0u), 255)},
      {"PNG of no width", PngWithSides(0, 5)},
      {"PNG of the largest sides", PngWithSides(0xFFFFFFFFu, 0xFFFFFFFFu)},
      {"JPEG of no height", JpegWithSides(5, 0)},
      {"JPEG of the largest sides", JpegWithSides(0xFFFF, 0xFFFF)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto s = StreamOf(c.Data, 2);
    if (c.Refused) {
      EXPECT_THROW(NCLGraphic::NewGraphic(s.get(), true), EInvalidGraphic);
    } else {
      // Both outcomes pass here, but an exception of another type leaves the test as a failure,
      // and a picture that is accepted must still keep to the width limit.
      try {
        auto graphic = NCLGraphic::NewGraphic(s.get(), true);
        ASSERT_NE(graphic, nullptr);
        EXPECT_LE(graphic->Width(), 16384);
      } catch (const EInvalidGraphic&) {
      }
    }
    EXPECT_EQ(s->Position(), 2);
  }
}

TEST(NCLGraphicReaders, EveryCutOfAPictureLoadsOrIsRefused) {
  const TBytes pictures[] = {EncodeBmp(Sample(false), false), EncodeBmp(Sample(true), true), EncodeIco(Sample(true)),
                             EncodePng(Sample(true)), EncodeGif(Sample(true)), EncodeJpeg(Sample(false), 90),
                             RleBmp(6, 2, 8, {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 4, 0, 3, 3, 0, 1})};
  for (const TBytes& whole : pictures) {
    // The cuts run from one byte to one byte short of the whole, so the data ends once at every
    // place inside the headers, tables and pixels.
    for (size_t n = 1; n < whole.size(); ++n) {
      auto s = StreamOf(TBytes(whole.begin(), whole.begin() + n), 0);
      try {
        auto graphic = NCLGraphic::NewGraphic(s.get(), true);
        // A cut too short for a signature can give a null graphic. If a graphic does come back it
        // must hold a picture, not be a silently empty one.
        if (graphic) EXPECT_FALSE(graphic->Empty()) << n;
      } catch (const EInvalidGraphic&) {
      }
      EXPECT_EQ(s->Position(), 0) << n;
    }
  }
}

TEST(NxBitmap, IconsBecomeBitmapsAndBack) {
  TIcon icon;
  icon.SetPicture(Sample(true));
  TBitmap bitmap;
  TNxBitmap::ConvertIconToBitmap(&icon, &bitmap);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(bitmap.Surface(), Sample(true));
  // The mask has one byte per pixel, 7 * 5 = 35, with 0 for transparent and 1 for opaque; the
  // first is the sample's transparent corner.
  ASSERT_EQ(bitmap.Mask().size(), 35u);
  EXPECT_EQ(bitmap.Mask()[0], 0);
  EXPECT_EQ(bitmap.Mask()[1], 1);

  TIcon back;
  // The target icon starts with another picture of another size, which shows that the conversion
  // replaces it completely.
  back.SetPicture(TSurface(2, 2, kOpaque));
  TNxBitmap::ConvertBitmapToIcon(&bitmap, &back);
  EXPECT_EQ(back.Surface(), Sample(true));

  // A bitmap with a transparent colour and no mask: that colour becomes transparent.
  TNxBitmap keyed;
  keyed.SetSize(3, 1);
  keyed.Surface().SetPixel(1, 0, ColorToPixel(clFuchsia));
  keyed.SetTransparent(true);
  keyed.SetTransparentColor(clFuchsia);
  TIcon fromKeyed;
  keyed.ConvertToIcon(&fromKeyed);
  EXPECT_EQ(PixelAlpha(fromKeyed.Surface().Pixel(1, 0)), 0);
  // Pixels of other colours come out fully opaque, although the bitmap itself had no mask to say
  // so.
  EXPECT_EQ(PixelAlpha(fromKeyed.Surface().Pixel(0, 0)), 255);

  TNxBitmap none;
  TIcon untouched;
  untouched.SetPicture(TSurface(1, 1, kOpaque));
  none.ConvertToIcon(&untouched);  // no picture: nothing happens
  EXPECT_EQ(untouched.Width(), 1);
  TIcon emptyIcon;
  // The two directions differ on empty input: converting an empty bitmap to an icon does nothing,
  // while an empty icon raises EOSError and a null one fails an assertion.
  EXPECT_THROW(none.ConvertFromIcon(&emptyIcon), EOSError);
  EXPECT_THROW(none.ConvertFromIcon(nullptr), EAssertionFailed);
}

TEST(NCLImage, APngWithAlphaIsLaidOverWhiteInABitmap) {
  TSurface picture(2, 1);
  picture.SetPixel(0, 0, MakePixel(0, 0, 0, 0));      // transparent
  picture.SetPixel(1, 0, MakePixel(0, 0, 255, 128));  // half blue
  auto s = StreamOf(EncodePng(picture));
  TPNGImage png;
  png.LoadFromStream(*s);
  ASSERT_TRUE(png.HasPartialTransparency());
  TBitmap bitmap;
  png.AssignTo(bitmap);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(bitmap.AlphaFormat(), TAlphaFormat::afDefined);
  EXPECT_EQ(PixelToColor(bitmap.Surface().Pixel(0, 0)), clWhite);
  const TColor half = PixelToColor(bitmap.Surface().Pixel(1, 0));
  // Alpha 128 leaves 127/255 of the white, so red is 0 + 255 * 127 / 255 = 127, with 2 allowed for
  // rounding. Blue is 255 in both the picture and the white, so it stays exactly 255.
  EXPECT_NEAR(GetRValue(half), 127, 2);
  EXPECT_EQ(GetBValue(half), 255);

  // An opaque picture comes out as it is (white lies under opaque pixels only).
  auto opaque = StreamOf(EncodePng(Sample(false)));
  TPNGImage plain;
  plain.LoadFromStream(*opaque);
  TBitmap copy;
  plain.AssignTo(copy);
  EXPECT_EQ(copy.Surface(), Sample(false));
}

TEST(NCLImage, PngAndJpgAreRegisteredPictureFormats) {
  EXPECT_EQ(TPicture::FileFormatDescription(u"PNG"), u"Portable Network Graphics");
  EXPECT_EQ(TPicture::FileFormatDescription(u"jpg"), u"jpeg file");
  // The lookup ignores the extension's case. It returns a factory, and the second pair of
  // parentheses calls it to make the graphic.
  EXPECT_NE(dynamic_cast<TPNGImage*>(TPicture::FileFormatFactory(u"png")().get()), nullptr);
  EXPECT_NE(dynamic_cast<TNxGDIPPicture*>(TPicture::FileFormatFactory(u"JPG")().get()), nullptr);
  UnregisterNCLImageFormats();
  EXPECT_FALSE(TPicture::FileFormatFactory(u"PNG"));
  // Registration is shared by the whole program, so the formats are put back for the tests that
  // run after this one.
  RegisterNCLImageFormats();
  EXPECT_TRUE(TPicture::FileFormatFactory(u"PNG"));
}

// Each test on its own, at whatever position the stream stands, and the names of the
// framework's own classes, which the name table does not list.
TEST(NCLGraphicDetection, EachTestAloneAndTheNamesOutsideTheTable) {
  using TTest = bool (*)(TStream*);
  // The TTest type selects the stream overload of each name. This order must match that of the
  // signatures below, because the loop expects a match exactly where the two indexes are equal.
  const TTest tests[] = {&NCLGraphic::IsItGif, &NCLGraphic::IsItBmp, &NCLGraphic::IsItJpg,
                         &NCLGraphic::IsItPng, &NCLGraphic::IsItIco, &NCLGraphic::IsItEmf};
  const TBytes starts[] = {{0x47, 0x49, 0x46, 0x38}, {0x42, 0x4D}, {0xFF, 0xD8},
                           {0x89, 0x50, 0x4E, 0x47}, {0x00, 0x00, 0x01, 0x00}, {0x01, 0x00}};
  for (size_t data = 0; data < std::size(starts); ++data)
    for (size_t test = 0; test < std::size(tests); ++test) {
      TBytes bytes = starts[data];
      bytes.push_back(0x11);
      // The positions include the end of the stream and three bytes past it, where a test that did
      // not seek back would find nothing to read.
      for (Int64 at : {Int64(0), Int64(2), Int64(bytes.size()), Int64(bytes.size() + 3)}) {
        TBytesStream s(bytes);
        s.SetPosition(at);
        EXPECT_EQ(tests[test](&s), test == data) << data << " " << test << " " << at;
        EXPECT_EQ(s.Position(), at);
      }
      // One byte short of the signature at the end of the stream: never.
      TBytesStream cut(TBytes(starts[test].begin(), starts[test].end() - 1));
      EXPECT_FALSE(tests[test](&cut)) << test;
    }
  // The whole name has to match: TPngImage differs from the listed TPNGImage in case alone, and a
  // trailing space is enough to make TJPEGImage unknown.
  for (const char16_t* name : {u"TNxBitmap", u"TNCLPngImage", u"TNCLJPegImage", u"TPngImage", u"TJPEGImage ", u""})
    EXPECT_EQ(NCLGraphic::GetImageGraphicType(name), NCLGraphic::gtUnknown) << StringToUtf8(name);
  // The explicit String selects the overload that takes a class name.
  EXPECT_TRUE(NCLGraphic::IsItJpg(String(u"TNxGDIPPicture")));
  EXPECT_FALSE(NCLGraphic::IsItPng(String(u"TNxGDIPPicture")));
  EXPECT_TRUE(NCLGraphic::IsItIco(String(u"TIcon")));
  EXPECT_FALSE(NCLGraphic::IsItIco(String(u"TICON")));
  EXPECT_TRUE(NCLGraphic::IsItEmf(String(u"TMetafile")));
  EXPECT_NE(dynamic_cast<TIcon*>(NCLGraphic::NewGraphic(NCLGraphic::gtIco).get()), nullptr);
  EXPECT_NE(dynamic_cast<TBitmap*>(NCLGraphic::NewGraphic(NCLGraphic::gtBmp).get()), nullptr);
  EXPECT_NE(dynamic_cast<TNxGDIPPicture*>(NCLGraphic::NewGraphic(NCLGraphic::gtJpg).get()), nullptr);
  EXPECT_NE(NCLGraphic::NewGraphic(NCLGraphic::gtGif), nullptr);
  EXPECT_EQ(NCLGraphic::NewGraphic(static_cast<NCLGraphic::TGraphicType>(7)), nullptr);
  // A stream of a known start but no picture: the graphic comes unloaded, the position back.
  TBytesStream bmp(TBytes{0x42, 0x4D, 0, 0});
  bmp.SetPosition(3);
  // Without loading, the two signature bytes are enough to choose the type; the missing headers
  // matter when the picture is actually read.
  EXPECT_NE(NCLGraphic::NewGraphic(&bmp, false), nullptr);
  EXPECT_EQ(bmp.Position(), 3);
  EXPECT_ANY_THROW(NCLGraphic::NewGraphic(&bmp, true));
  EXPECT_EQ(bmp.Position(), 3);
  EXPECT_THROW(NCLGraphic::NewGraphic(static_cast<TStream*>(nullptr), false), EAssertionFailed);
}

}  // namespace

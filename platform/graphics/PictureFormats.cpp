// The size checks, BMP, ICO and the checked PNG road. JPEG and GIF are JpegFormat.cpp and
// GifFormat.cpp.
#include "platform/graphics/PictureFormats.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/Png.h"

namespace nx_graphics {

namespace {

// Callers rely on this not returning: DecodeDib, for one, reads width, height and bits after the
// branch that ends here. AWhy is put in the middle of a sentence, so it is a clause without a
// capital or a full stop.
[[noreturn]] void Refuse(const char* AFormat, const std::string& AWhy) {
  throw EInvalidGraphic(Utf8ToString(std::string("The ") + AFormat + " picture cannot be read: " + AWhy + "."));
}

// Little-endian reads, byte by byte, so the data needs no alignment. None of these readers checks
// a length; the caller must have done so.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted left by
// 24 would not fit a signed int.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t U32BE(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
void Put16(TBytes& AOut, uint32_t AValue) {
  AOut.push_back(static_cast<uint8_t>(AValue));
  AOut.push_back(static_cast<uint8_t>(AValue >> 8));
}
void Put32(TBytes& AOut, uint32_t AValue) {
  Put16(AOut, AValue & 0xFFFF);
  Put16(AOut, AValue >> 16);
}

// A channel of a bit-field pixel scaled to 0..255.
struct TField {
  uint32_t Mask = 0;
  int Shift = 0, Bits = 0;
  // Shift is the position of the lowest set bit and Bits the length of the run of ones above it:
  // 0x7C00 gives Shift 10 and Bits 5. A zero mask returns first, as the search for a set bit would
  // never end. The test against 32 comes before the shift, because shifting a 32-bit value by 32
  // is undefined.
  explicit TField(uint32_t AMask = 0) : Mask(AMask) {
    if (!AMask) return;
    while (!((AMask >> Shift) & 1)) ++Shift;
    while (Shift + Bits < 32 && ((AMask >> (Shift + Bits)) & 1)) ++Bits;
  }
  int Get(uint32_t AValue) const {
    if (!Mask) return 0;
    const uint32_t v = (AValue & Mask) >> Shift;
    const uint32_t max = Bits >= 32 ? 0xFFFFFFFFu : ((1u << Bits) - 1);
    // Adding max / 2 rounds to the nearest value. With 5 bits, 31 becomes 255 and 16 becomes (16 *
    // 255 + 15) / 31 = 132. The product is taken in 64 bits because a wide mask would overflow 32.
    return static_cast<int>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
  }
};

// The palette indexes of a run-length encoded bitmap (8 or 4 bits per pixel), rows bottom
// up as stored. Runs and absolute stretches are cut at the row's end, a delta or an end of
// line beyond the picture ends it, and pixels the data skips keep index 0. The data running
// out before its end-of-bitmap mark is a damaged picture.
std::vector<uint8_t> DecodeRle(const uint8_t* AData, size_t ASize, int AWidth, int AHeight, int ABits) {
  std::vector<uint8_t> out(static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight), 0);
  int x = 0, y = 0;
  size_t i = 0;
  // Writes one index and steps right. A position outside the picture is dropped but still counted,
  // so x may pass AWidth until an end of line resets it.
  auto put = [&](uint8_t AIndex) {
    if (x < AWidth && y < AHeight) out[static_cast<size_t>(y) * static_cast<size_t>(AWidth) + static_cast<size_t>(x)] = AIndex;
    ++x;
  };
  // An end of line on the last row leaves the loop too, so no end mark is read after it.
  // Throughout the loop i stays at or below ASize, which keeps ASize - i from wrapping.
  while (y < AHeight) {
    if (ASize - i < 2) Refuse("BMP", "the run-length data ends before its end mark");
    const int count = AData[i], value = AData[i + 1];
    i += 2;
    if (count > 0) {  // a run
      // Only the visible part of the run is written, then x is moved on by the rest. With a width
      // of 10, x at 8 and a count of 5, n is 2, put brings x to 10 and the remaining 3 bring it to
      // 13.
      const int n = std::min(count, std::max(0, AWidth - x));
      // At 4 bits the two nibbles alternate, high one first: a count of 5 with the value 0x12
      // gives 1, 2, 1, 2, 1.
      for (int k = 0; k < n; ++k)
        put(ABits == 8 ? static_cast<uint8_t>(value)
                       : static_cast<uint8_t>(k % 2 == 0 ? value >> 4 : value & 0x0F));
      x += count - n;
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      if (ASize - i < 2) Refuse("BMP", "the run-length data ends before its end mark");
      x += AData[i];
      y += AData[i + 1];
      i += 2;
    } else {  // an absolute stretch of value pixels, padded to a 16-bit boundary
      // Five 4-bit pixels take 3 bytes and are padded to 4; three 8-bit pixels likewise take 3 and
      // are padded to 4.
      const size_t bytes = ABits == 8 ? static_cast<size_t>(value) : (static_cast<size_t>(value) + 1) / 2;
      const size_t padded = (bytes + 1) & ~static_cast<size_t>(1);
      if (ASize - i < bytes) Refuse("BMP", "the run-length data ends before its end mark");
      for (int k = 0; k < value; ++k) {
        const uint8_t b = AData[i + (ABits == 8 ? static_cast<size_t>(k) : static_cast<size_t>(k / 2))];
        put(ABits == 8 ? b : static_cast<uint8_t>(k % 2 == 0 ? b >> 4 : b & 0x0F));
      }
      // The length check covered the pixels without their pad byte, so the step is limited to what
      // is left. Otherwise i could pass ASize and the next subtraction would wrap to a huge size.
      i += std::min(padded, ASize - i);
    }
  }
  return out;
}

// A device-independent bitmap at AData (its info header first). APixels is the offset of
// the pixel rows from AData, or 0 when they follow the palette. AIcon: the height counts
// the picture and its AND mask, which follows the rows.
TSurface DecodeDib(const uint8_t* AData, size_t ASize, size_t APixels, bool AIcon, TBmpInfo* AInfo) {
  // The work goes in a fixed order: header, bit fields, palette, pixel offset, size checks, and
  // then the surface. Everything up to the surface moves offset forward or refuses the data, so
  // the pixel loops can index without checks of their own.
  const char* kFormat = AIcon ? "icon" : "BMP";
  if (ASize < 12) Refuse(kFormat, "the bitmap header is cut short");
  const uint32_t headerSize = U32(AData);
  // 64 bits, so that negating the lowest 32-bit height still fits and the side check sees the true
  // value.
  int64_t width, height;
  int bits;
  uint32_t compression = 0, colorsUsed = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  size_t paletteEntry = 4;
  // The short header has 16-bit sides and 3-byte palette entries. It has no compression or colour
  // count, so these keep their zeros.
  if (headerSize == 12) {
    width = U16(AData + 4);
    height = static_cast<int16_t>(U16(AData + 6));
    bits = U16(AData + 10);
    paletteEntry = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
    if (ASize < headerSize) Refuse(kFormat, "the bitmap header is cut short");
    width = static_cast<int32_t>(U32(AData + 4));
    height = static_cast<int32_t>(U32(AData + 8));
    bits = U16(AData + 14);
    compression = U32(AData + 16);
    colorsUsed = U32(AData + 32);
    // The longer headers hold the masks inside themselves, hence offset does not move for them.
    // After a 40-byte header the masks are separate data, and the palette or pixels start behind
    // them.
    if (headerSize >= 52)
      for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i) masks[i] = U32(AData + 40 + 4 * i);
  } else {
    Refuse(kFormat, "the bitmap header has an unknown size");
  }
  size_t offset = headerSize;
  if (compression == 3 || compression == 6) {  // bit fields
    if (bits != 16 && bits != 32) Refuse(kFormat, "bit fields need 16 or 32 bits per pixel");
    if (headerSize == 40) {
      const int n = compression == 6 ? 4 : 3;
      if (ASize < offset + 4 * n) Refuse(kFormat, "the bit fields are cut short");
      for (int i = 0; i < n; ++i) masks[i] = U32(AData + offset + 4 * i);
      offset += 4 * n;
    }
  } else if (compression == 1 || compression == 2) {  // run-length encoded, 8 or 4 bits
    if (bits != (compression == 1 ? 8 : 4)) Refuse(kFormat, "run-length encoding does not fit the bits per pixel");
    if (height < 0) Refuse(kFormat, "a run-length encoded bitmap cannot be stored top-down");
  } else if (compression != 0) {
    Refuse(kFormat, "compressed bitmaps (JPEG or PNG inside) are not supported");
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    Refuse(kFormat, "unsupported number of bits per pixel");
  // The sign only tells the row order, so it is taken off before the height is halved and checked.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  // An icon of 32 rows states a height of 64: 32 rows of colour and 32 of mask.
  if (AIcon) height /= 2;
  CheckPictureSides(width, height, kFormat);

  std::vector<TColor> palette;
  if (bits <= 8) {
    // A count of zero stands for the full table, so 4 bits per pixel mean 16 colours: 64 bytes, or
    // 48 with 3-byte entries.
    const uint32_t colors = colorsUsed ? colorsUsed : (1u << bits);
    if (colors > 256) Refuse(kFormat, "the palette has more than 256 colours");
    // Dividing the remaining bytes by the entry size avoids a product that could overflow, and the
    // first test keeps the subtraction from wrapping.
    if (ASize < offset || (ASize - offset) / paletteEntry < colors) Refuse(kFormat, "the palette is cut short");
    for (uint32_t i = 0; i < colors; ++i) {
      const uint8_t* e = AData + offset + i * paletteEntry;
      palette.push_back(RGB(e[2], e[1], e[0]));
    }
    offset += colors * paletteEntry;
  }
  // A given offset wins over the computed one, as a file may leave a gap between its palette and
  // its pixels.
  if (APixels) offset = APixels;
  if (compression == 1 || compression == 2) {
    if (AIcon) Refuse(kFormat, "an icon picture cannot be run-length encoded");
    if (offset > ASize) Refuse(kFormat, "the pixel data is shorter than the picture's size");
    // Run-length data has no fixed size for a given picture, so the ratio of pixels to bytes is
    // tested instead. This must come before DecodeRle, which makes room for one byte per pixel at
    // once.
    CheckCompressedPicture(width, height, ASize - offset, kFormat);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const std::vector<uint8_t> indexes = DecodeRle(AData + offset, ASize - offset, w, h, bits);
    TSurface out(w, h);
    for (int y = 0; y < h; ++y) {
      TPixel* dst = out.Row(y);
      // The indexes are stored bottom row first while the surface counts from the top, so surface
      // row 0 reads stored row h - 1. An index beyond the palette gives an opaque black pixel.
      const uint8_t* src = indexes.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w);
      for (int x = 0; x < w; ++x) dst[x] = src[x] < palette.size() ? ColorToPixel(palette[src[x]]) : kOpaque;
    }
    if (AInfo) {
      AInfo->BitCount = bits;
      AInfo->Palette = std::move(palette);
    }
    return out;
  }
  // Rows are padded to a multiple of 4 bytes. Three pixels of 24 bits are 72 bits: (72 + 31) / 32
  // = 3 words, or 12 bytes. The mask has its own stride at one bit per pixel.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t maskStride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
  // This is the check that lets the loops below read h whole rows. The width is at least 1 by now,
  // so stride is not zero.
  if (offset > ASize || (ASize - offset) / stride < static_cast<uint64_t>(height))
    Refuse(kFormat, "the pixel data is shorter than the picture's size");

  // 16-bit pixels without masks are read as 5 bits for each colour. They take the mask path even
  // when uncompressed, as there is no plain 16-bit branch below.
  if (bits == 16 && masks[0] == 0 && masks[1] == 0 && masks[2] == 0) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  const TField red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  const bool fields = bits == 16 || ((compression == 3 || compression == 6) && bits == 32);

  const int w = static_cast<int>(width), h = static_cast<int>(height);
  TSurface out(w, h);
  bool anyAlpha = false;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = AData + offset + stride * static_cast<uint64_t>(topDown ? y : h - 1 - y);
    TPixel* dst = out.Row(y);
    for (int x = 0; x < w; ++x) {
      TPixel p;
      if (bits <= 8) {
        const int perByte = 8 / bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives a shift of 4 and x =
        // 1 a shift of 0; at 1 bit, x = 0 gives 7.
        const int shift = 8 - bits * (x % perByte + 1);
        const uint32_t index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
        p = index < palette.size() ? ColorToPixel(palette[index]) : kOpaque;
      } else if (fields) {
        const uint32_t v = bits == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
        p = MakePixel(red.Get(v), green.Get(v), blue.Get(v), alpha.Mask ? alpha.Get(v) : 255);
      } else if (bits == 24) {
        p = MakePixel(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
      } else {
        const uint8_t* q = row + 4 * x;
        p = MakePixel(q[2], q[1], q[0], q[3]);
        anyAlpha = anyAlpha || q[3] != 0;
      }
      dst[x] = p;
    }
  }
  // 32 bits without bit fields: the fourth byte is alpha only when some pixel uses it.
  if (bits == 32 && !fields && !anyAlpha)
    for (TPixel& p : out.Pixels()) p |= kOpaque;
  // Real alpha in a 32-bit icon takes the place of the mask. With bit fields anyAlpha stays false,
  // so the mask is applied there as well.
  if (AIcon && !(bits == 32 && anyAlpha)) {
    const size_t maskOffset = offset + stride * static_cast<uint64_t>(h);
    // A mask that is missing or cut short is no error: the picture is then kept as decoded.
    if (ASize >= maskOffset && (ASize - maskOffset) / maskStride >= static_cast<uint64_t>(h)) {
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = AData + maskOffset + maskStride * static_cast<uint64_t>(topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x)
          if ((row[x / 8] >> (7 - x % 8)) & 1) out.Row(y)[x] = 0;
      }
    }
  }
  if (AInfo) {
    AInfo->BitCount = bits;
    AInfo->Palette = std::move(palette);
  }
  return out;
}

// Writes a 40-byte header and uncompressed rows without a palette, bottom row first. EncodeBmp
// adds a file header; EncodeIco asks for 32 bits and the mask and adds a directory.
TBytes DibBytes(const TSurface& ASurface, bool A32Bit, bool AIcon) {
  const int w = ASurface.Width(), h = ASurface.Height();
  const int bits = A32Bit ? 32 : 24;
  const uint32_t stride = ((static_cast<uint32_t>(w) * bits + 31) / 32) * 4;
  const uint32_t maskStride = ((static_cast<uint32_t>(w) + 31) / 32) * 4;
  TBytes out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  // The height is doubled to count the mask rows, matching the halving in DecodeDib. The image
  // size written further down counts the colour rows alone.
  Put32(out, static_cast<uint32_t>(AIcon ? 2 * h : h));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);
  Put32(out, stride * static_cast<uint32_t>(h));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    const TPixel* row = ASurface.Row(y);
    size_t written = 0;
    for (int x = 0; x < w; ++x) {
      out.push_back(static_cast<uint8_t>(GetBValue(PixelToColor(row[x]))));
      out.push_back(static_cast<uint8_t>(GetGValue(PixelToColor(row[x]))));
      out.push_back(static_cast<uint8_t>(GetRValue(PixelToColor(row[x]))));
      if (A32Bit) out.push_back(static_cast<uint8_t>(PixelAlpha(row[x])));
      written += A32Bit ? 4 : 3;
    }
    // Fills the row up to the stride: three 24-bit pixels write 9 bytes, and 3 zeros follow to
    // reach 12.
    for (; written < stride; ++written) out.push_back(0);
  }
  if (AIcon)
    for (int y = h - 1; y >= 0; --y) {
      // Only pixels of alpha 0 get a mask bit; partial alpha lives in the fourth byte. The mask
      // matters for a fully transparent icon: DecodeDib finds no alpha in use, makes the pixels
      // opaque, and the mask then clears them again.
      TBytes row(maskStride, 0);
      for (int x = 0; x < w; ++x)
        if (PixelAlpha(ASurface.Row(y)[x]) == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      out.insert(out.end(), row.begin(), row.end());
    }
  return out;
}

}  // namespace

void CheckPictureSides(int64_t AWidth, int64_t AHeight, const char* AFormat) {
  if (AWidth < 1 || AHeight < 1) Refuse(AFormat, "it has no pixels");
  if (AWidth > kMaxPictureSide || AHeight > kMaxPictureSide)
    Refuse(AFormat, "it is larger than 16384 pixels on a side");
}

void CheckCompressedPicture(int64_t AWidth, int64_t AHeight, size_t ADataSize, const char* AFormat) {
  CheckPictureSides(AWidth, AHeight, AFormat);
  // The sides are checked first, so the product is at most 2^28. A picture of 16384 by 16384 needs
  // at least 65,536 bytes of data.
  if (static_cast<uint64_t>(AWidth) * static_cast<uint64_t>(AHeight) >
      static_cast<uint64_t>(ADataSize) * static_cast<uint64_t>(kMaxPixelsPerByte))
    Refuse(AFormat, "its size is more than its data can hold");
}

// ---- BMP

TSurface DecodeBmp(const uint8_t* AData, size_t ASize, TBmpInfo* AInfo) {
  if (ASize >= 2 && AData[0] == 'B' && AData[1] == 'M') {
    if (ASize < 14 + 12) Refuse("BMP", "the file is cut short");
    const uint32_t pixels = U32(AData + 10);
    // The smallest offset allowed is the file header plus the shortest bitmap header. This also
    // means DecodeDib receives at least 12 and never the 0 that stands for pixels after the
    // palette.
    if (pixels < 14 + 12 || pixels >= ASize) Refuse("BMP", "the pixel offset lies outside the file");
    return DecodeDib(AData + 14, ASize - 14, pixels - 14, false, AInfo);
  }
  return DecodeDib(AData, ASize, 0, false, AInfo);
}

TBytes EncodeBmp(const TSurface& ASurface, bool A32Bit) {
  if (ASurface.IsEmpty()) throw EInvalidGraphic(u"An empty bitmap cannot be written.");
  const TBytes dib = DibBytes(ASurface, A32Bit, false);
  TBytes out{'B', 'M'};
  Put32(out, static_cast<uint32_t>(14 + dib.size()));
  Put32(out, 0);
  Put32(out, 14 + 40);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

// ---- ICO

TSurface DecodeIco(const uint8_t* AData, size_t ASize) {
  if (ASize < 6 || U16(AData) != 0 || (U16(AData + 2) != 1 && U16(AData + 2) != 2))
    Refuse("icon", "the icon header is missing");
  const unsigned count = U16(AData + 4);
  if (count == 0) Refuse("icon", "the icon holds no picture");
  // Each directory entry takes 16 bytes after the 6-byte header. Once this holds, the loop can
  // read all entries without further checks.
  if ((ASize - 6) / 16 < count) Refuse("icon", "the icon directory is cut short");
  int best = -1;
  int64_t bestArea = -1;
  int bestBits = -1;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* e = AData + 6 + 16 * i;
    const uint32_t size = U32(e + 8), offset = U32(e + 12);
    // The tests depend on their order: offset is known to be within ASize before it is subtracted.
    if (offset > ASize || size > ASize - offset || size == 0) continue;  // outside the file
    // A side is one byte, with 0 standing for 256. These sides only rank the entries; the decoded
    // size comes from the picture's own header.
    const int64_t area = static_cast<int64_t>(e[0] ? e[0] : 256) * (e[1] ? e[1] : 256);
    const int bits = U16(e + 6);
    if (area > bestArea || (area == bestArea && bits > bestBits)) {
      best = static_cast<int>(i);
      bestArea = area;
      bestBits = bits;
    }
  }
  if (best < 0) Refuse("icon", "no picture of the icon lies inside the file");
  const uint8_t* e = AData + 6 + 16 * best;
  const uint8_t* image = AData + U32(e + 12);
  const size_t size = U32(e + 8);
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The entry's bytes tell its kind, as the directory has no field read for it. Other entries are
  // bitmaps without a file header.
  if (size >= 8 && std::memcmp(image, kPngSignature, 8) == 0) return DecodePngChecked(image, size);
  return DecodeDib(image, size, 0, true, nullptr);
}

TBytes EncodeIco(const TSurface& ASurface) {
  if (ASurface.IsEmpty() || ASurface.Width() > 256 || ASurface.Height() > 256)
    throw EInvalidGraphic(u"An icon is 1 to 256 pixels on a side.");
  const TBytes dib = DibBytes(ASurface, true, true);
  TBytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  // 256 does not fit a byte and becomes 0 here, which DecodeIco reads back as 256.
  out.push_back(static_cast<uint8_t>(ASurface.Width() & 0xFF));
  out.push_back(static_cast<uint8_t>(ASurface.Height() & 0xFF));
  out.push_back(0);
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, static_cast<uint32_t>(dib.size()));
  Put32(out, 6 + 16);
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

// ---- PNG

TSurface DecodePngChecked(const uint8_t* AData, size_t ASize, TPngInfo* AInfo) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 25 bytes are the whole header chunk: length 4, type 4, data 13 and checksum 4. After this test
  // the fixed offsets up to the colour type at 25 can be read.
  if (ASize < 8 + 25 || std::memcmp(AData, kSignature, 8) != 0) Refuse("PNG", "the PNG signature is missing");
  if (U32BE(AData + 8) != 13 || std::memcmp(AData + 12, "IHDR", 4) != 0)
    Refuse("PNG", "the first chunk is not the header");
  const uint32_t width = U32BE(AData + 16), height = U32BE(AData + 20);
  const int colorType = AData[25];
  // Must come before DecodePng, so that a few bytes claiming a vast picture are refused before it
  // is decoded.
  CheckCompressedPicture(width, height, ASize, "PNG");
  TPngInfo info;
  info.AlphaChannel = colorType == 4 || colorType == 6;
  // The chunks after the header: the palette and a transparency chunk.
  size_t pos = 8 + 25;
  while (pos + 12 <= ASize) {
    const uint32_t length = U32BE(AData + pos);
    // The loop condition guarantees pos + 12 <= ASize, so the subtraction cannot wrap. A chunk
    // that runs past the end just stops the scan; the decoding below still gets the full data.
    if (length > ASize - pos - 12) break;
    const uint8_t* type = AData + pos + 4;
    if (std::memcmp(type, "PLTE", 4) == 0 && length % 3 == 0 && length <= 768)
      for (uint32_t i = 0; i < length; i += 3)
        info.Palette.push_back(RGB(type[4 + i], type[5 + i], type[6 + i]));
    if (std::memcmp(type, "tRNS", 4) == 0) info.AlphaChannel = true;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    pos += 12 + length;
  }
  TSurface out = DecodePng(TBytes(AData, AData + ASize));
  // Filled only after the picture has decoded, so a failure leaves the caller's info untouched.
  if (AInfo) *AInfo = std::move(info);
  return out;
}

}  // namespace nx_graphics

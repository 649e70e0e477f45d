// The file formats of the picture classes, as functions over bytes. Each reader checks the
// picture's size before it makes room for it: sides of 1 to 16,384 pixels, and no more
// pixels than the data can hold (uncompressed formats: the exact bytes; compressed ones
// at most kMaxPixelsPerByte pixels for each byte of data). Anything else raises
// EInvalidGraphic with the reason.
#pragma once

#include "platform/graphics/Surface.h"

namespace nx_graphics {

constexpr int kMaxPictureSide = 16384;
constexpr int64_t kMaxPixelsPerByte = 4096;

// Raises EInvalidGraphic unless both sides lie in 1 .. kMaxPictureSide.
void CheckPictureSides(int64_t AWidth, int64_t AHeight, const char* AFormat);
// The sides checked, and the pixels against ADataSize bytes of compressed data.
void CheckCompressedPicture(int64_t AWidth, int64_t AHeight, size_t ADataSize, const char* AFormat);

struct TBmpInfo {
  int BitCount = 24;
  std::vector<TColor> Palette;
};
// A BMP file (AFileHeader) or a bitmap without its file header (as in icons).
TSurface DecodeBmp(const uint8_t* AData, size_t ASize, TBmpInfo* AInfo = nullptr);
// 24 bits per pixel (alpha dropped) or 32 (alpha kept).
TBytes EncodeBmp(const TSurface& ASurface, bool A32Bit);

// The largest picture of an icon file (the deepest of equal size).
TSurface DecodeIco(const uint8_t* AData, size_t ASize);
TBytes EncodeIco(const TSurface& ASurface);

TSurface DecodeJpeg(const uint8_t* AData, size_t ASize);
TBytes EncodeJpeg(const TSurface& ASurface, int AQuality);

// The first frame, on the logical screen.
TSurface DecodeGif(const uint8_t* AData, size_t ASize);
// Colours reduced to a 6x7x6 cube; alpha below 128 transparent.
TBytes EncodeGif(const TSurface& ASurface);

struct TPngInfo {
  bool AlphaChannel = false;
  std::vector<TColor> Palette;
};
// The header read and checked, then the picture through libpng.
TSurface DecodePngChecked(const uint8_t* AData, size_t ASize, TPngInfo* AInfo = nullptr);

}  // namespace nx_graphics

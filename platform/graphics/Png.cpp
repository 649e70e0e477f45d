/*
 * Converts between PNG bytes and surfaces through libpng's simplified API, working in memory; the
 * file functions only wrap the two converters with reading and writing. Decoding goes header, size
 * check, surface, pixels, while encoding measures first and then writes. A failing libpng call
 * ends in Fail, which throws with the message libpng left in the image struct.
 */
#include "platform/graphics/Png.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/files/AtomicFile.h"

namespace nx_graphics {

namespace {

constexpr png_uint_32 kMaxPngSide = 32768;

[[noreturn]] void Fail(const char* AWhat, const png_image& AImage) {
  throw EInvalidGraphic(Utf8ToString(std::string(AWhat) + ": " + AImage.message));
}

}  // namespace

TSurface DecodePng(const TBytes& AData) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (AData.empty()) throw EInvalidGraphic(u"The PNG picture is empty.");
  if (!png_image_begin_read_from_memory(&image, AData.data(), AData.size())) Fail("The PNG picture cannot be read", image);
  // Only the header has been read here, so an oversized picture is refused before its pixels are
  // allocated; a side of exactly 32768 passes.
  if (image.width > kMaxPngSide || image.height > kMaxPngSide) {
    // A successful begin leaves libpng's read state allocated until finish or this call releases
    // it.
    png_image_free(&image);
    throw EInvalidGraphic(u"The PNG picture is larger than 32768 pixels on a side.");
  }
  // A 16-bit picture without gamma information is sRGB like an 8-bit one; read as linear
  // light it would come out much lighter than every other viewer shows it.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  // Set after the begin call, which overwrites format with the file's own.
  image.format = PNG_FORMAT_RGBA;
  TSurface surface(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, surface.Pixels().data(), 0, nullptr))
    Fail("The PNG picture cannot be read", image);
  return surface;
}

TSurface ReadPngFile(const String& AFileName) {
  const std::string path = StringToUtf8(AFileName);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInvalidGraphic(Utf8ToString("The PNG file \"" + path + "\" cannot be opened."));
  // An empty file gives empty data, which DecodePng rejects.
  TBytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePng(data);
}

TBytes EncodePng(const TSurface& ASurface) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(ASurface.Width());
  image.height = static_cast<png_uint_32>(ASurface.Height());
  image.format = PNG_FORMAT_RGBA;
  if (ASurface.IsEmpty()) throw EInvalidGraphic(u"An empty surface cannot be written as PNG.");
  png_alloc_size_t size = 0;
  // With a null buffer libpng only counts the bytes and stores them in size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, ASurface.Pixels().data(), 0, nullptr))
    Fail("The PNG picture cannot be written", image);
  TBytes data(size);
  if (!png_image_write_to_memory(&image, data.data(), &size, 0, ASurface.Pixels().data(), 0, nullptr))
    Fail("The PNG picture cannot be written", image);
  data.resize(size);
  return data;
}

void WritePngFile(const String& AFileName, const TSurface& ASurface) {
  // Encoding finishes before the write starts, so its failure leaves an existing file untouched.
  WriteFileAtomically(AFileName, EncodePng(ASurface));
}

}  // namespace nx_graphics

// JPEG through libjpeg. Errors leave the library through a long jump back into the
// function that started it; nothing of ours with a destructor lives between the two.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/graphics/PictureFormats.h"

namespace nx_graphics {

namespace {

struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr AInfo) {
  auto* error = reinterpret_cast<TJpegError*>(AInfo->err);
  AInfo->err->format_message(AInfo, error->Message);
  std::longjmp(error->Jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}  // warnings are not shown

// Many progressive scans make decoding slow without making the picture larger.
constexpr int kMaxScans = 256;
void OnJpegProgress(j_common_ptr AInfo) {
  auto* info = reinterpret_cast<j_decompress_ptr>(AInfo);
  if (info->input_scan_number > kMaxScans) {
    auto* error = reinterpret_cast<TJpegError*>(AInfo->err);
    std::snprintf(error->Message, sizeof error->Message, "it has more than %d scans", kMaxScans);
    std::longjmp(error->Jump, 1);
  }
}

// Errors end in a long jump, warnings are dropped.
void SetErrorHandling(TJpegError& AError, jpeg_error_mgr*& AField) {
  AField = jpeg_std_error(&AError.Manager);
  AError.Manager.error_exit = OnJpegError;
  AError.Manager.emit_message = OnJpegMessage;
  AError.Message[0] = 0;
}

[[noreturn]] void FailJpeg(const char* AWhy) {
  throw EInvalidGraphic(Utf8ToString(std::string("The JPEG picture cannot be read: ") + AWhy + "."));
}

}  // namespace

TSurface DecodeJpeg(const uint8_t* AData, size_t ASize) {
  if (ASize < 4 || AData[0] != 0xFF || AData[1] != 0xD8) FailJpeg("the start-of-image marker is missing");
  jpeg_decompress_struct info;
  TJpegError error;
  jpeg_progress_mgr progress;
  std::memset(&info, 0, sizeof info);
  SetErrorHandling(error, info.err);
  // The picture's pixels live in a plain vector made before the jump point: the long
  // jump never skips a destructor.
  std::vector<TPixel> pixels;
  std::vector<uint8_t> line;
  int width = 0, height = 0;
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    FailJpeg(error.Message);
  }
  jpeg_create_decompress(&info);
  progress.progress_monitor = OnJpegProgress;
  info.progress = &progress;
  jpeg_mem_src(&info, AData, static_cast<unsigned long>(ASize));
  jpeg_read_header(&info, TRUE);
  width = static_cast<int>(info.image_width);
  height = static_cast<int>(info.image_height);
  try {
    CheckCompressedPicture(info.image_width, info.image_height, ASize, "JPEG");
  } catch (...) {
    jpeg_destroy_decompress(&info);
    throw;
  }
  // Four-component pictures (CMYK, as printing programs write them) come out as ink and are
  // turned into light here; the library converts everything else to RGB itself.
  const bool ink = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // Behind the Adobe marker the stored ink is inverted (255 is no ink).
  const bool inverted = info.saw_Adobe_marker;
  info.out_color_space = ink ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kOpaque);
  const int components = ink ? 4 : 3;
  line.resize(static_cast<size_t>(width) * components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = line.data();
    const int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, &row, 1);
    TPixel* dst = pixels.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint8_t* src = line.data() + static_cast<size_t>(components) * x;
      if (!ink) {
        dst[x] = MakePixel(src[0], src[1], src[2]);
        continue;
      }
      // Light left by each ink times the light the black leaves.
      int left[4];
      for (int i = 0; i < 4; ++i) left[i] = inverted ? src[i] : 255 - src[i];
      dst[x] = MakePixel((left[0] * left[3] + 127) / 255, (left[1] * left[3] + 127) / 255,
                         (left[2] * left[3] + 127) / 255);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  TSurface out(width, height);
  out.Pixels() = std::move(pixels);
  return out;
}

TBytes EncodeJpeg(const TSurface& ASurface, int AQuality) {
  if (ASurface.IsEmpty()) throw EInvalidGraphic(u"An empty picture cannot be written as JPEG.");
  jpeg_compress_struct info;
  TJpegError error;
  std::memset(&info, 0, sizeof info);
  SetErrorHandling(error, info.err);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> line(static_cast<size_t>(ASurface.Width()) * 3);
  if (setjmp(error.Jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw EInvalidGraphic(Utf8ToString(std::string("The JPEG picture cannot be written: ") + error.Message + "."));
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(ASurface.Width());
  info.image_height = static_cast<JDIMENSION>(ASurface.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, AQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const TPixel* src = ASurface.Row(static_cast<int>(info.next_scanline));
    for (int x = 0; x < ASurface.Width(); ++x) {
      line[3 * x] = static_cast<uint8_t>(src[x]);
      line[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
      line[3 * x + 2] = static_cast<uint8_t>(src[x] >> 16);
    }
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  TBytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace nx_graphics

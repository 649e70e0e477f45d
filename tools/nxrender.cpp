// nxrender: draws the sample sheet of the widget platform's raster canvas (every kind of
// primitive, text with the pinned font, images and clipping) into a PNG file.
//
//   nxrender OUT.png
#include <cstdio>
#include <exception>

#include "platform/graphics/Png.h"
#include "platform/graphics/RasterCanvas.h"
#include "tools/SampleSheet.h"

using namespace nx_graphics;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nxrender OUT.png\n");
    return 2;
  }
  try {
    TSurface surface(kSampleSheetWidth, kSampleSheetHeight, kOpaque);
    TRasterCanvas canvas(surface);
    DrawSampleSheet(canvas);
    WritePngFile(Utf8ToString(argv[1]), surface);
    std::printf("%s\n", argv[1]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nxrender: %s\n", e.what());
    return 1;
  }
}

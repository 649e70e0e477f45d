// PNG pictures through libpng: any PNG is read as 32-bit RGBA (alpha not premultiplied),
// and surfaces are written as 8-bit RGBA PNG files.
#pragma once

#include "platform/graphics/Surface.h"

namespace nx_graphics {

// Raise EInvalidGraphic with libpng's reason when the data is no PNG it can read, or when
// the picture is larger than a surface may be.
TSurface DecodePng(const TBytes& AData);
TSurface ReadPngFile(const String& AFileName);

TBytes EncodePng(const TSurface& ASurface);
// Written all or nothing (platform/files/AtomicFile).
void WritePngFile(const String& AFileName, const TSurface& ASurface);

}  // namespace nx_graphics

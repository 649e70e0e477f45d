// The graphic classes the framework makes for PNG and JPEG pictures, registered as the
// picture formats "PNG" and "JPG" (RegisterNCLImageFormats, undone by
// UnregisterNCLImageFormats). A PNG with an alpha channel given to a bitmap is laid over
// white.
#pragma once

#include "platform/graphics/Pictures.h"

class TNCLPngImage : public nx_graphics::TPngImage {};

class TPNGImage : public TNCLPngImage {
 public:
  // A bitmap of a PNG with partial transparency: 32 bits per pixel with defined alpha,
  // white under the picture, the palette copied. Everything else as the platform's PNG.
  void AssignTo(nx_graphics::TGraphic& ADest) const override;
};

class TNCLJPegImage : public nx_graphics::TJPEGImage {};
class TNxGDIPPicture : public TNCLJPegImage {};

void RegisterNCLImageFormats();
void UnregisterNCLImageFormats();

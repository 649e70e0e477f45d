// The graphic classes the framework makes for PNG and JPEG pictures, registered as the
// picture formats "PNG" and "JPG" (RegisterNCLImageFormats, undone by
// UnregisterNCLImageFormats). A PNG with an alpha channel given to a bitmap is laid over
// white. The image control of named pictures (TNCLImage).
#pragma once

#include "platform/graphics/Pictures.h"
#include "platform/widgets/controls/ImageControl.h"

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

// ---------------------------------------------------------------------------
// The image control of named pictures

namespace nx_nvcl {

// A resource of a picture kind the image control does not read.
NX_DECLARE_EXCEPTION(ENCLImage, Exception);

// An image control whose picture comes from the named image-list registry: a list name and
// an index select it, and the picture is copied out of the list (in the colour set in force)
// when the index is set. It can also show a BMP or PNG picture from the module's resources.
class TNCLCustImage : public nx_widgets::TImage {
 public:
  explicit TNCLCustImage(TComponent* AOwner);

  // A plain field: setting it loads nothing.
  const String& ImageListName() const { return fImageListName; }
  void SetImageListName(const String& AValue) { fImageListName = AValue; }
  int ImageIndex() const { return fImageIndex; }
  // Ignores the current index and negative ones; with a list name set, loads the image of
  // that list (a name not registered raises EImageListACe) and, without AutoSize, takes its
  // size.
  void SetImageIndex(int AValue);
  // The picture is stored with a form only when it does not come from a list.
  bool IsPictureStored() const { return fImageListName.empty() || fImageIndex < 0; }

  // The resource AResName of module AInstance by its extension (compared in upper case):
  // "BMP" as a bitmap, "PNG" as a PNG picture; any other raises ENCLImage.
  void LoadFromResourceName(uintptr_t AInstance, const String& AResName, const String& AExtension);

 private:
  String fImageListName;
  int fImageIndex = -1;
};

class TNCLImage : public TNCLCustImage {
 public:
  using TNCLCustImage::TNCLCustImage;
};

}  // namespace nx_nvcl

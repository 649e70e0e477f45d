// TBitmapHelper: a bitmap filled with one image of a named image list (or of a list), on a
// fuchsia ground with fixed transparency.
#pragma once

#include "nx/nvcl/services/uNCLImageList.h"
#include "platform/graphics/Pictures.h"

class TBitmapHelper {
 public:
  TBitmapHelper() = delete;
  // The registry of the global application context; nothing happens when the context does
  // not serve it. A list name that is not registered raises EImageListACe
  // "ImageList s menom '%s' neexistuje".
  static void LoadFromImageList(nx_graphics::TBitmap& ABitmap, const String& AImageListName, int AImageIndex);
  // Nothing happens for a nil list or an index outside it.
  static void LoadFromImageList(nx_graphics::TBitmap& ABitmap, nx_graphics::TImageList* AImageList, int AImageIndex,
                                nx_graphics::TColor ATransparentColor);
};

// TNxBitmap: the framework's bitmap, which turns icons into bitmaps and back. A bitmap made
// from an icon is 32 bits per pixel with the icon's alpha and keeps the icon's mask; an
// icon made from a bitmap takes its transparency from the mask, else from the transparent
// colour, else from the alpha of a 32-bit bitmap.
#pragma once

#include "platform/graphics/Pictures.h"

class TNxBitmap : public nx_graphics::TBitmap {
 public:
  using nx_graphics::TBitmap::TBitmap;

  // Raises EOSError when the icon has no picture.
  void ConvertFromIcon(nx_graphics::TIcon* AIcon);
  // Does nothing while the bitmap has no picture; the icon's earlier picture is let go
  // first.
  void ConvertToIcon(nx_graphics::TIcon* AIcon);
  static void ConvertBitmapToIcon(nx_graphics::TBitmap* ABitmap, nx_graphics::TIcon* AIcon);
  static void ConvertIconToBitmap(nx_graphics::TIcon* AIcon, nx_graphics::TBitmap* ABitmap);
};

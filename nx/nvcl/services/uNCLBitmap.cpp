/*
 * Carries pictures between icons and bitmaps by trading per-pixel alpha for a mask and back. The
 * instance conversions work on the bitmap itself; the two static ones go through a temporary, so a
 * plain TBitmap can take part on either side.
 */
#include "nx/nvcl/services/uNCLBitmap.h"

using namespace nx_graphics;

void TNxBitmap::ConvertFromIcon(TIcon* AIcon) {
  NX_ASSERT(AIcon != nullptr, u"TNxBitmap.ConvertFromIcon: no icon");
  if (!AIcon->HandleAllocated()) {
    EOSError error(u"The icon has no picture to take.");
    error.ErrorCode = 1402;  // an invalid icon handle
    throw error;
  }
  const TSurface& picture = AIcon->Surface();
  std::vector<uint8_t> mask(picture.Pixels().size());
  // Any alpha above zero counts as visible: 1 and 255 both give mask 1, only 0 gives 0.
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = PixelAlpha(picture.Pixels()[i]) ? 1 : 0;
  Assign(*AIcon);
  SetMask(std::move(mask));
  SetPixelFormat(TPixelFormat::pf32bit);
}

void TNxBitmap::ConvertToIcon(TIcon* AIcon) {
  if (!HandleAllocated()) return;
  NX_ASSERT(AIcon != nullptr, u"TNxBitmap.ConvertToIcon: no icon");
  TSurface picture = Surface();
  const std::vector<uint8_t>& mask = Mask();
  const TPixel key = ColorToPixel(TransparentColor()) & 0xFFFFFFu;
  const bool keepAlpha = PixelFormat() == TPixelFormat::pf32bit && AlphaFormat() != TAlphaFormat::afIgnored;
  for (size_t i = 0; i < picture.Pixels().size(); ++i) {
    TPixel& p = picture.Pixels()[i];
    // The mask decides only when it has one entry per pixel. A pixel it hides loses its alpha but
    // keeps its colour: 0xFF112233 becomes 0x00112233.
    if (mask.size() == picture.Pixels().size())
      p = mask[i] ? p : (p & 0xFFFFFFu);
    else if (Transparent())
      p = (p & 0xFFFFFFu) == key ? (p & 0xFFFFFFu) : (p | kOpaque);
    else if (!keepAlpha)
      p |= kOpaque;
  }
  AIcon->ReleaseHandle();
  AIcon->SetPicture(std::move(picture));
}

void TNxBitmap::ConvertBitmapToIcon(TBitmap* ABitmap, TIcon* AIcon) {
  TNxBitmap temporary;
  temporary.Assign(*ABitmap);
  temporary.ConvertToIcon(AIcon);
}

void TNxBitmap::ConvertIconToBitmap(TIcon* AIcon, TBitmap* ABitmap) {
  TNxBitmap temporary;
  temporary.ConvertFromIcon(AIcon);
  ABitmap->Assign(temporary);
}

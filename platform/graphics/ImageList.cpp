#include "platform/graphics/ImageList.h"

namespace nx_graphics {

TImageList::TImageList(int AWidth, int AHeight) : fWidth(AWidth), fHeight(AHeight) {
  if (AWidth < 1 || AHeight < 1 || AWidth > 4096 || AHeight > 4096)
    throw EInvalidGraphic(u"An image list's images must be 1 to 4096 pixels on each side.");
}

int TImageList::AddStrip(const TSurface& AStrip, bool AMasked, TColor AMaskColor) {
  const int count = AStrip.Width() / fWidth;
  if (count == 0 || AStrip.Height() == 0) return -1;
  const int first = Count();
  const TPixel key = ColorToPixel(AMaskColor) & 0xFFFFFFu;
  const int rows = std::min(fHeight, AStrip.Height());
  for (int i = 0; i < count; ++i) {
    TSurface image(fWidth, fHeight, 0);
    for (int y = 0; y < rows; ++y) {
      const TPixel* src = AStrip.Row(y) + i * fWidth;
      TPixel* dst = image.Row(y);
      for (int x = 0; x < fWidth; ++x) {
        const TPixel p = src[x];
        dst[x] = !AMasked ? p : ((p & 0xFFFFFFu) == key ? 0 : (p | kOpaque));
      }
    }
    fImages.push_back(std::move(image));
  }
  return first;
}

int TImageList::AddMasked(const TSurface& AStrip, TColor AMaskColor) { return AddStrip(AStrip, true, AMaskColor); }

int TImageList::Add(const TSurface& AStrip) { return AddStrip(AStrip, false, clNone); }

const TSurface& TImageList::Image(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count())
    throw EListError(Exception::SafeFormat(u"Image index %d out of range (0 to %d).", {AIndex, Count() - 1}));
  return fImages[static_cast<size_t>(AIndex)];
}

void TImageList::Delete(int AIndex) {
  Image(AIndex);
  fImages.erase(fImages.begin() + AIndex);
}

void TImageList::Draw(TCanvas& ACanvas, int AX, int AY, int AIndex) const {
  const TSurface& image = Image(AIndex);
  ACanvas.AlphaDraw(Bounds(AX, AY, fWidth, fHeight), image, image.BoundsRect(), 255, true);
}

}  // namespace nx_graphics

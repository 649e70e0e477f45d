/*
 * Draws sort markers pixel by pixel into small bitmaps and stretches them onto a title cell.
 * DrawSortMarker gets its picture from SortMarkerBitmap, which makes it on the first request, with
 * the ink of that moment, and hands out the kept one afterwards. The drawing is done at a fixed
 * size and only the target rectangle is scaled.
 */
#include "nx/nvcl/grids/uDBGridPainter.h"

#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "platform/widgets/kernel/Themes.h"

namespace nx_nvcl {

const nx_graphics::TBitmap& TNxDBGridPainter::SortMarkerBitmap(TSortMarker AMarker) {
  auto& slot = fSortMarkerBitmaps[static_cast<size_t>(AMarker)];
  if (slot) return *slot;
  auto bitmap = std::make_unique<nx_graphics::TBitmap>(kSortMarkerSize, kSortMarkerSize);
  bitmap->SetTransparentMode(nx_graphics::TTransparentMode::tmFixed);
  bitmap->SetTransparentColor(kSortMarkerTransparent);
  TCanvas& c = bitmap->Canvas();
  c.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
  c.Brush.Color = kSortMarkerTransparent;
  c.FillRect(TRect{0, 0, kSortMarkerSize, kSortMarkerSize});
  const TColor ink = nx_graphics::ColorToRGB(
      (AMarker == TSortMarker::smDown || AMarker == TSortMarker::smUp)
          ? NCLGetWEXOColorOr(u"acl_SortingColumnTitleFont", nx_graphics::clWindowText)
          : nx_widgets::StyleServices().GetStyleFontColor(nx_widgets::sfHeaderSectionTextNormal));
  switch (AMarker) {
    case TSortMarker::smNone:
      for (int i = 0; i < kSortMarkerSize; ++i) {
        c.SetPixel(i, 0, ink);
        c.SetPixel(i, 6, ink);
        c.SetPixel(0, i, ink);
        c.SetPixel(6, i, ink);
      }
      break;
    case TSortMarker::smDown:
      // Rows 1 to 4 get 7, 5, 3 and 1 pixels, the point at the bottom; smUp fills the same rows in
      // reverse.
      for (int i = 0; i <= 3; ++i)
        for (int x = i; x <= 6 - i; ++x) c.SetPixel(x, i + 1, ink);
      break;
    case TSortMarker::smUp:
      for (int i = 0; i <= 3; ++i)
        for (int x = i; x <= 6 - i; ++x) c.SetPixel(x, 4 - i, ink);
      break;
    case TSortMarker::smNA:
      break;
  }
  // Kept only once it is fully drawn: an exception on the way leaves the slot empty and the next
  // call starts anew.
  slot = std::move(bitmap);
  return *slot;
}

int TNxDBGridPainter::SortMarkerSize() { return CFxDPIScaling::Scale(kSortMarkerSize); }

void TNxDBGridPainter::DrawSortMarker(TSortMarker AMarker, const TRect& ARect, TCanvas& ACanvas) {
  const nx_graphics::TBitmap& bitmap = SortMarkerBitmap(AMarker);
  const int size = SortMarkerSize();
  const int x = ARect.Left;
  // In a cell 19 high a marker of 7 starts 6 below the top.
  const int y = ARect.Top + (ARect.Bottom - ARect.Top - size) / 2;
  ACanvas.TransparentDraw(TRect{x, y, x + size, y + size}, bitmap.Surface(),
                          TRect{0, 0, kSortMarkerSize, kSortMarkerSize}, kSortMarkerTransparent);
}

}  // namespace nx_nvcl

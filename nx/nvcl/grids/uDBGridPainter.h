// The sort markers of the data grids' titles: 7 x 7 pictures drawn once per kind and kept
// by the painter, drawn grown pixel for pixel on a screen of another resolution than 96 dpi. A pixel not set by a marker stays pure red ($0000FF), the transparent
// colour, so only the marker's own pixels reach the title.
#pragma once

#include "nx/nvcl/grids/uNCLDBGrid.h"
#include "platform/graphics/Pictures.h"

#include <array>
#include <memory>

namespace nx_nvcl {

class TNxDBGridPainter {
 public:
  static constexpr int kSortMarkerSize = 7;
  static constexpr TColor kSortMarkerTransparent = 0x0000FF;

  TNxDBGridPainter() = default;
  TNxDBGridPainter(const TNxDBGridPainter&) = delete;
  TNxDBGridPainter& operator=(const TNxDBGridPainter&) = delete;

  // The marker's picture, made on first use: smNone a square outline, smDown and smUp
  // triangles, smNA nothing.
  const nx_graphics::TBitmap& SortMarkerBitmap(TSortMarker AMarker);
  // The marker's side on the screen.
  static int SortMarkerSize();
  // Draws the marker with its top-left corner at ARect.Left, centred in ARect's height.
  void DrawSortMarker(TSortMarker AMarker, const TRect& ARect, TCanvas& ACanvas);

 private:
  std::array<std::unique_ptr<nx_graphics::TBitmap>, 4> fSortMarkerBitmaps;
};

}  // namespace nx_nvcl

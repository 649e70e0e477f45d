// The sample sheet of the widget platform's raster canvas: every kind of primitive, text
// with the pinned font, images and clipping, in twelve captioned cells. nxrender writes it
// into a PNG file; the screen tests paint it on a form.
#pragma once

#include "platform/graphics/Canvas.h"

namespace nx_graphics {

constexpr int kSampleSheetWidth = 640;
constexpr int kSampleSheetHeight = 480;

// Draws the sheet with its top-left corner at (0, 0) of the canvas.
void DrawSampleSheet(TCanvas& C);

}  // namespace nx_graphics

/*
 * Builds control glyphs and a small window icon out of plain fills, frames and ellipses, in
 * integer pixels. The menu and caption glyph helpers paint with whatever brush and pen the canvas
 * holds, so DrawFrameControl lays a white ground, sets black drawing tools, calls one helper and
 * then puts the caller's tools back. The scroll button takes a separate path, choosing its own
 * colours and restoring the brush itself. Unsupported requests are turned down before the canvas
 * is touched. The icon needs no caller's canvas: it is painted on a new surface that starts out
 * transparent.
 */
#include "platform/graphics/FrameControls.h"

#include <algorithm>

#include "platform/graphics/RasterCanvas.h"

namespace nx_graphics {

namespace {

// A solid triangle pointing right (or left), centred in ARect.
void ArrowGlyph(TCanvas& ACanvas, const TRect& ARect, bool ALeft) {
  // In a 16 x 16 rectangle half is 3, so the four columns start at Left + 6 and hold 7, 5, 3 and 1
  // pixels around row Top + 8.
  const int side = std::min(ARect.Width(), ARect.Height());
  const int half = std::max(1, side * 3 / 16);  // rows above and below the point
  const int cx = ARect.Left + (ARect.Width() - (half + 1)) / 2;
  const int cy = ARect.Top + ARect.Height() / 2;
  for (int i = 0; i <= half; ++i) {
    const int len = half + 1 - i;  // the column i holds 2 * len - 1 pixels
    // Column 0 is the tallest; for a left arrow it goes to the far right, which mirrors the shape
    // without moving its box.
    const int x = ALeft ? cx + half - i : cx + i;
    ACanvas.FillRect(TRect{x, cy - len + 1, x + 1, cy + len});
  }
}

// Draws the tick on a 7 x 7 grid of unit squares, so it scales in whole units: a side of 16 gives
// units of 2 pixels and a 14-pixel tick starting 1 pixel in.
void CheckGlyph(TCanvas& ACanvas, const TRect& ARect) {
  const int side = std::min(ARect.Width(), ARect.Height());
  const int unit = std::max(1, side / 8);
  const int x0 = ARect.Left + (ARect.Width() - 7 * unit) / 2;
  const int y0 = ARect.Top + (ARect.Height() - 7 * unit) / 2;
  // Seven columns of unit x 3 units: down for three, then up for four.
  for (int i = 0; i < 7; ++i) {
    // Relative to y0 the column tops are 2, 3, 4, 3, 2, 1 and 0 units. The lowest column ends at 4
    // + 3 = 7 units, which fills the grid exactly.
    const int y = i < 3 ? y0 + 2 * unit + i * unit : y0 + (6 - i) * unit;
    ACanvas.FillRect(TRect{x0 + i * unit, y, x0 + (i + 1) * unit, y + 3 * unit});
  }
}

// The disc is filled by the brush and outlined by the pen, so both must have the glyph's colour. A
// side of 16 gives a diameter of 6.
void BulletGlyph(TCanvas& ACanvas, const TRect& ARect) {
  const int side = std::min(ARect.Width(), ARect.Height());
  const int d = std::max(2, side * 3 / 8);
  // Just the top-left corner of r is used; the real rectangle is built in the next call.
  const TRect r{ARect.Left + (ARect.Width() - d) / 2, ARect.Top + (ARect.Height() - d) / 2, 0, 0};
  ACanvas.Ellipse(TRect{r.Left, r.Top, r.Left + d, r.Top + d});
}

// A caption button's glyph in a square of 3/5 of the smaller side, centred.
void CaptionGlyph(TCanvas& ACanvas, const TRect& ARect, unsigned AState) {
  // A 16 x 16 button gives a 9-pixel square at offset 3 and bars of 2 pixels. The brush must be
  // solid black on entry, since most branches paint without setting it.
  const int side = std::max(5, std::min(ARect.Width(), ARect.Height()) * 3 / 5);
  const int x = ARect.Left + (ARect.Width() - side) / 2, y = ARect.Top + (ARect.Height() - side) / 2;
  const int bar = std::max(2, side / 5);
  switch (AState & 0x7) {
    case DFCS_CAPTIONMIN: ACanvas.FillRect(TRect{x, y + side - bar, x + side, y + side}); break;
    case DFCS_CAPTIONMAX:
      ACanvas.FrameRect(TRect{x, y, x + side, y + side});
      ACanvas.FillRect(TRect{x, y, x + side, y + bar});
      break;
    case DFCS_CAPTIONRESTORE: {
      // The rear box sits top right and the front box bottom left. With side 9 both are 6 wide and
      // share a 3 x 3 corner, so the front box is first filled white to hide the rear one's lines
      // there. The brush goes back to black for the front outline.
      const int inner = side * 2 / 3;
      ACanvas.FrameRect(TRect{x + side - inner, y, x + side, y + inner});
      ACanvas.FillRect(TRect{x + side - inner, y, x + side, y + 2});
      ACanvas.Brush.Color = clWhite;
      ACanvas.FillRect(TRect{x, y + side - inner, x + inner, y + side});
      ACanvas.Brush.Color = clBlack;
      ACanvas.FrameRect(TRect{x, y + side - inner, x + inner, y + side});
      ACanvas.FillRect(TRect{x, y + side - inner, x + inner, y + side - inner + 2});
      break;
    }
    case DFCS_CAPTIONHELP:
      // The question mark is made of a top bar, a right stem, a middle stem and a dot. Taking bar
      // / 2 to the left and (bar + 1) / 2 to the right keeps the stem exactly bar wide for odd
      // widths too.
      ACanvas.FillRect(TRect{x + side / 3, y, x + side - side / 3, y + bar});
      ACanvas.FillRect(TRect{x + side - side / 3 - bar, y, x + side - side / 3, y + side / 2});
      ACanvas.FillRect(TRect{x + side / 2 - bar / 2, y + side / 2 - bar / 2, x + side / 2 + (bar + 1) / 2,
                             y + side - 2 * bar});
      ACanvas.FillRect(TRect{x + side / 2 - bar / 2, y + side - bar, x + side / 2 + (bar + 1) / 2, y + side});
      break;
    default:
      // Each row adds two pixels to both diagonals. The clamps cut the pair to one pixel in the
      // last row, where it would otherwise leave the square.
      for (int i = 0; i < side; ++i) {
        ACanvas.FillRect(TRect{x + i, y + i, x + i + 2 > x + side ? x + side : x + i + 2, y + i + 1});
        ACanvas.FillRect(TRect{x + side - i - 2 < x ? x : x + side - i - 2, y + i, x + side - i, y + i + 1});
      }
  }
}

// A scroll button: face, edge and an arrow of 7, 5, 3 and 1 pixels (a combo box's button
// points down).
void ScrollButton(TCanvas& ACanvas, const TRect& ARect, unsigned AState) {
  // The brush is the one tool changed here, so it alone is saved and put back at the end.
  const TBrush brush = ACanvas.Brush;
  const bool pushed = AState & DFCS_PUSHED;
  ACanvas.Brush = TBrush{clBtnFace, TBrushStyle::bsSolid};
  ACanvas.FillRect(ARect);
  // The flat look applies just while pushed; a flat button that is not pushed still gets the
  // raised edge.
  if (pushed && (AState & DFCS_FLAT)) {
    ACanvas.Brush.Color = clBtnShadow;
    ACanvas.FrameRect(ARect);
  } else {
    // DrawEdge takes its rectangle by non-const reference, hence the copy.
    TRect edge = ARect;
    ACanvas.DrawEdge(edge, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  const int shift = pushed ? 1 : 0;
  ACanvas.Brush.Color = (AState & DFCS_INACTIVE) ? clBtnShadow : clBlack;
  // The low four bits select the part; the inactive, pushed and flat flags lie above them.
  if ((AState & 0xF) == DFCS_SCROLLCOMBOBOX) {
    const int cx = ARect.Left + ARect.Width() / 2 + shift;
    const int top = ARect.Top + (ARect.Height() - 4) / 2 + shift;
    // Row i runs from cx - 3 + i up to, not including, cx + 4 - i: 7 pixels for i = 0 and 1 for i
    // = 3.
    for (int i = 0; i < 4; ++i) ACanvas.FillRect(TRect{cx - 3 + i, top + i, cx + 4 - i, top + i + 1});
  } else {
    const bool right = (AState & 0xF) == DFCS_SCROLLRIGHT;
    const int cy = ARect.Top + ARect.Height() / 2 + shift;
    const int left = ARect.Left + (ARect.Width() - 4) / 2 + shift;
    for (int i = 0; i < 4; ++i) {
      const int x = right ? left + i : left + 3 - i;
      ACanvas.FillRect(TRect{x, cy - 3 + i, x + 1, cy + 4 - i});
    }
  }
  ACanvas.Brush = brush;
}

}  // namespace

// Scroll parts other than the three handled ones also reach the false answer, as their type is
// neither menu nor caption.
bool DrawFrameControl(TCanvas& ACanvas, const TRect& ARect, unsigned AType, unsigned AState) {
  const unsigned part = AState & 0xF;
  if (AType == DFC_SCROLL &&
      (part == DFCS_SCROLLCOMBOBOX || part == DFCS_SCROLLLEFT || part == DFCS_SCROLLRIGHT)) {
    ScrollButton(ACanvas, ARect, AState);
    return true;
  }
  if (AType != DFC_MENU && AType != DFC_CAPTION) return false;
  const TBrush brush = ACanvas.Brush;
  const TPen pen = ACanvas.Pen;
  ACanvas.Brush = TBrush{clWhite, TBrushStyle::bsSolid};
  ACanvas.FillRect(ARect);
  ACanvas.Brush.Color = clBlack;
  // Drawing must not depend on the caller's pen: a wide, dotted or XOR pen would spoil the
  // bullet's outline.
  ACanvas.Pen = TPen{clBlack, 1, TPenStyle::psSolid, TPenMode::pmCopy};
  if (AType == DFC_CAPTION) {
    CaptionGlyph(ACanvas, ARect, AState);
  } else {
    switch (AState & 0x7) {
      case DFCS_MENUCHECK: CheckGlyph(ACanvas, ARect); break;
      case DFCS_MENUBULLET: BulletGlyph(ACanvas, ARect); break;
      case DFCS_MENUARROWRIGHT: ArrowGlyph(ACanvas, ARect, true); break;
      // State 0 and the values without a case of their own all give the right-pointing arrow.
      default: ArrowGlyph(ACanvas, ARect, false); break;
    }
  }
  ACanvas.Brush = brush;
  ACanvas.Pen = pen;
  return true;
}

// Negative sizes give an empty surface, and sizes below 4 a wholly transparent one.
TSurface SystemApplicationIcon(int ASize) {
  TSurface icon(std::max(ASize, 0), std::max(ASize, 0), 0);
  if (ASize < 4) return icon;
  TRasterCanvas canvas(icon);
  const int frame = std::max(1, ASize / 16);
  const int title = std::max(2, ASize / 4);
  // At size 16 the window is (1, 2, 15, 14), the title bar (2, 3, 14, 7) and the client area (2,
  // 7, 14, 13). The grey fill comes first and stays visible as the one-pixel frame around the two
  // later fills.
  const TRect window{ASize / 16, ASize / 8, ASize - ASize / 16, ASize - ASize / 8};
  canvas.Brush = TBrush{clGray, TBrushStyle::bsSolid};
  canvas.FillRect(window);
  canvas.Brush.Color = clWhite;
  canvas.FillRect(TRect{window.Left + frame, window.Top + frame + title, window.Right - frame, window.Bottom - frame});
  canvas.Brush.Color = clNavy;
  canvas.FillRect(TRect{window.Left + frame, window.Top + frame, window.Right - frame, window.Top + frame + title});
  return icon;
}

}  // namespace nx_graphics

// The small pictures the window system draws for its own controls: the menu glyphs of
// DrawFrameControl (sub-menu arrow, check mark, radio bullet) and the system's
// application icon, with the size of a small icon.
#pragma once

#include "platform/graphics/Canvas.h"

namespace nx_graphics {

// Frame-control types and the states of the menu type.
enum : unsigned {
  DFC_CAPTION = 1,
  DFC_MENU = 2,
  DFC_SCROLL = 3,
  DFC_BUTTON = 4,
  DFCS_MENUARROW = 0x0,
  DFCS_MENUCHECK = 0x1,
  DFCS_MENUBULLET = 0x2,
  DFCS_MENUARROWRIGHT = 0x4,
  DFCS_CAPTIONCLOSE = 0x0,
  DFCS_CAPTIONMIN = 0x1,
  DFCS_CAPTIONMAX = 0x2,
  DFCS_CAPTIONRESTORE = 0x3,
  DFCS_CAPTIONHELP = 0x4,
  DFCS_SCROLLLEFT = 0x2,
  DFCS_SCROLLRIGHT = 0x3,
  DFCS_SCROLLCOMBOBOX = 0x5,
  DFCS_INACTIVE = 0x100,
  DFCS_PUSHED = 0x200,
  DFCS_FLAT = 0x4000,
};

// Draws a frame control into ARect: for DFC_MENU the glyph of the state in black on a white
// ground (the arrow points right; DFCS_MENUARROWRIGHT points it left), centred; for
// DFC_CAPTION the caption button's glyph (close cross, minimise bar, maximise box, restore
// boxes, help mark) likewise; for DFC_SCROLL with DFCS_SCROLLCOMBOBOX a combo box's button:
// the button face in a raised edge (a flat shadow frame with DFCS_FLAT and DFCS_PUSHED)
// with a down arrow, black, or in the shadow colour with DFCS_INACTIVE, moved a pixel right
// and down with DFCS_PUSHED; with DFCS_SCROLLLEFT or DFCS_SCROLLRIGHT the same button with
// an arrow pointing left or right. Other types are not drawn by this platform: answers false
// and leaves the canvas alone.
bool DrawFrameControl(TCanvas& ACanvas, const TRect& ARect, unsigned AType, unsigned AState);

// The width and height of a small icon (the system metrics SM_CXSMICON and SM_CYSMICON).
constexpr int kSmallIconSize = 16;

// The system's application icon at ASize x ASize pixels (a window with a title bar), its
// ground transparent (alpha 0).
TSurface SystemApplicationIcon(int ASize);

}  // namespace nx_graphics

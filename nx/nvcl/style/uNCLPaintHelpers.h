// Painting shared by the controls: a style hook that draws its control straight into the
// control's window, and the dotted frame of a control while it is designed.
#pragma once

#include "nx/nvcl/style/uNCLStyleColors.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <functional>

namespace nx_nvcl {

// The pending update region is taken and validated, and APaint draws through a canvas
// clipped to it. Answers False (the control paints itself) while the style services are not
// available, the system style is in force or the control has no window.
inline bool NCLPaintHookWindow(nx_widgets::TWinControl* AControl,
                               const std::function<void(nx_widgets::TCanvas&)>& APaint) {
  if (!nx_widgets::StyleServices().Available() || NCLSystemStyleActive() || !AControl->HandleAllocated())
    return false;
  nx_widgets::TWindowBackend& backend = nx_widgets::Application().Backend();
  const HWND h = AControl->Handle();
  const nx_graphics::TRegion update = backend.UpdateRegion(h);
  backend.ValidateRegion(h, update);
  if (update.IsEmpty() || AControl->RedrawSuspended()) return true;
  nx_graphics::TRasterCanvas canvas(backend.Surface(h));
  canvas.IntersectClipRegion(update);
  APaint(canvas);
  backend.Present(h, update);
  return true;
}

// WM_NCPAINT of a hook that paints its control's frame: APaint draws through a canvas of the
// whole window clipped to the message's frame region (AFrame, the WParam) less the client
// area. Nothing without a window or a region.
inline void NCLPaintHookFrame(nx_widgets::TWinControl* AControl, WPARAM AFrame,
                              const std::function<void(nx_widgets::TCanvas&)>& APaint) {
  if (!AControl->HandleAllocated() || !AFrame) return;
  nx_graphics::TRasterCanvas canvas(nx_widgets::Application().Backend().Surface(AControl->Handle()));
  canvas.IntersectClipRegion(*reinterpret_cast<const nx_graphics::TRegion*>(AFrame));
  canvas.ExcludeClipRect(AControl->ClientRectInWindow());
  canvas.Font = AControl->Font();
  APaint(canvas);
}

// The dotted frame round ARect that marks a control without a look of its own while it is
// designed: the pen in XOR mode, colour $FFD8CE, no fill; the pen is solid and copies after.
inline void NCLDrawDesignFrame(nx_widgets::TCanvas& ACanvas, const nx_graphics::TRect& ARect) {
  ACanvas.Pen.Style = nx_graphics::TPenStyle::psDot;
  ACanvas.Pen.Mode = nx_graphics::TPenMode::pmXor;
  ACanvas.Pen.Color = 0xFFD8CE;
  ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsClear;
  ACanvas.Rectangle(ARect);
  ACanvas.Pen.Style = nx_graphics::TPenStyle::psSolid;
  ACanvas.Pen.Mode = nx_graphics::TPenMode::pmCopy;
}

}  // namespace nx_nvcl

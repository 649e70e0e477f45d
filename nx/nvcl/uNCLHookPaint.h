// The painting of a style hook that draws its control straight into the control's window
// (no double buffering): the pending update region is taken and validated, and APaint draws
// through a canvas clipped to it. Answers False (the control paints itself) while the style
// services are not available, the system style is in force or the control has no window.
#pragma once

#include "nx/nvcl/uNCLStyleColors.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/Forms.h"

#include <functional>

namespace nx_nvcl {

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

}  // namespace nx_nvcl

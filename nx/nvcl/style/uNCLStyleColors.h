// The named style colours ("acl_" keys) as the controls read them at every paint: the style
// manager served by the module's style context (the context the GUI project extension hands
// to the controls, NxStyleReference), and whether the plain system look is in force.
#pragma once

#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "platform/graphics/Graphics.h"

namespace nx_nvcl {

// The style manager of the style context; nil while no context serves one.
TIntfPtr<INxWexoStyleManagerACe> NCLStyleManager();
// The manager's colour of the name. Without a manager the answer is white, as a manager
// without a loaded style answers; an undefined name under a loaded style raises the
// manager's own error.
nx_graphics::TColor NCLGetWEXOColor(const String& AColorName);
// The manager's colour of the name for painting: AFallback while no manager serves the
// module or when the manager refuses the name (an undefined name, no style loaded yet or
// any more); never raises.
nx_graphics::TColor NCLGetWEXOColorOr(const String& AColorName, nx_graphics::TColor AFallback);
// The caption colour of the styled check box, radio button and group box:
// "acl_StyleFontColor" when enabled, "acl_GlyphFaceEnabled" when disabled (falling back to
// clWindowText and clGrayText).
nx_graphics::TColor NCLCaptionFontColor(bool AEnabled);
// The style services are enabled (any style, the system one included).
bool NCLStylesEnabled();
// The system style (no custom style) is the one in force.
bool NCLSystemStyleActive();
// A custom style (the style services enabled, not the system style) is in force.
bool NCLCustomStyleActive();

}  // namespace nx_nvcl

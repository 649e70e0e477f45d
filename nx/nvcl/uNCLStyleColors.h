// The named style colours ("acl_" keys) as the controls read them at every paint: the style
// manager served by the module's style context (the context the GUI project extension hands
// to the controls, NxStyleReference), and whether the plain system look is in force.
#pragma once

#include "base/lib/Core/frame/iWEXOStylesACe.h"
#include "platform/graphics/Graphics.h"

namespace nx_nvcl {

// The style manager of the style context; nil while no context serves one.
TIntfPtr<INxWexoStyleManagerACe> NCLStyleManager();
// The manager's colour of the name. Without a manager the answer is white, as a manager
// without a loaded style answers; an undefined name under a loaded style raises the
// manager's own error.
nx_graphics::TColor NCLGetWEXOColor(const String& AColorName);
// The manager's colour of the name, or AFallback when no manager serves one or the manager
// cannot answer (no style loaded yet or any more): painting never raises for a colour.
nx_graphics::TColor NCLQueryWEXOColor(const String& AColorName, nx_graphics::TColor AFallback);
// The style services are enabled (any style, the system one included).
bool NCLStylesEnabled();
// The system style (no custom style) is the one in force.
bool NCLSystemStyleActive();

}  // namespace nx_nvcl

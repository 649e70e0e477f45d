/*
 * Reads named style colours through the manager extension of the current style context, looked up
 * afresh on each call. NCLGetWEXOColor lets the manager's errors through, while NCLQueryWEXOColor
 * replaces them with a fallback.
 */
#include "nx/nvcl/uNCLStyleColors.h"

#include "nx/zud/iNxStyle.h"
#include "platform/IntfCast.h"
#include "platform/Classes.h"
#include "platform/widgets/Themes.h"

namespace nx_nvcl {

TIntfPtr<INxWexoStyleManagerACe> NCLStyleManager() {
  auto context = Supports<INxApplicationContext>(NxStyleReference());
  // The context may be null when the style reference is not an application context; the callers
  // test the result for null.
  return context ? TryGetExtension<INxWexoStyleManagerACe>(context) : nullptr;
}

nx_graphics::TColor NCLGetWEXOColor(const String& AColorName) {
  auto manager = NCLStyleManager();
  return manager ? static_cast<nx_graphics::TColor>(manager->GetWEXOColor(AColorName)) : nx_graphics::clWhite;
}

nx_graphics::TColor NCLQueryWEXOColor(const String& AColorName, nx_graphics::TColor AFallback) {
  // The lookup is inside the try as well, so an Exception raised there also ends in the fallback.
  try {
    auto manager = NCLStyleManager();
    return manager ? static_cast<nx_graphics::TColor>(manager->GetWEXOColor(AColorName)) : AFallback;
  } catch (const Exception&) {
    return AFallback;
  }
}

bool NCLStylesEnabled() { return nx_widgets::StyleServices().Enabled(); }

bool NCLSystemStyleActive() { return !nx_widgets::TStyleManager::IsCustomStyleActive(); }

}  // namespace nx_nvcl

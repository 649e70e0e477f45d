/*
 * Answers colour names through the style manager found in the module's style context. The manager
 * is fetched again at each call, so a context that appears, changes or goes is noticed at the next
 * paint. The colour readers differ in what they give when no manager or no such name is there.
 */
#include "nx/nvcl/style/uNCLStyleColors.h"

#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "nx/zud/runtime/iNxStyle.h"
#include "platform/runtime/IntfCast.h"
#include "platform/classes/Classes.h"
#include "platform/widgets/kernel/Themes.h"

namespace nx_nvcl {

// The cast finds only the module's own manager type; another implementation is handed out without
// the table test.
TIntfPtr<INxWexoStyleManagerACe> NCLStyleManager() {
  auto context = Supports<INxApplicationContext>(NxStyleReference());
  TIntfPtr<INxWexoStyleManagerACe> manager = context ? TryGetExtension<INxWexoStyleManagerACe>(context) : nullptr;
  // The module's manager before its colours are read (or when its style could not be loaded)
  // would answer white for every name: the controls keep their own colours then.
  if (auto* own = dynamic_cast<TNxWexoStyleManagerACe*>(manager.get()); own && own->ColorTable().Count() == 0)
    return nullptr;
  return manager;
}

nx_graphics::TColor NCLGetWEXOColor(const String& AColorName) {
  auto manager = NCLStyleManager();
  return manager ? static_cast<nx_graphics::TColor>(manager->GetWEXOColor(AColorName)) : nx_graphics::clWhite;
}

nx_graphics::TColor NCLGetWEXOColorOr(const String& AColorName, nx_graphics::TColor AFallback) {
  // The fetch stands inside the try as well, so an Exception raised while finding the manager also
  // ends in the fallback.
  try {
    auto manager = NCLStyleManager();
    return manager ? static_cast<nx_graphics::TColor>(manager->GetWEXOColor(AColorName)) : AFallback;
  } catch (const Exception&) {
    return AFallback;
  }
}

nx_graphics::TColor NCLCaptionFontColor(bool AEnabled) {
  return AEnabled ? NCLGetWEXOColorOr(u"acl_StyleFontColor", nx_graphics::clWindowText)
                  : NCLGetWEXOColorOr(u"acl_GlyphFaceEnabled", nx_graphics::clGrayText);
}

bool NCLStylesEnabled() { return nx_widgets::StyleServices().Enabled(); }

bool NCLSystemStyleActive() { return !nx_widgets::TStyleManager::IsCustomStyleActive(); }

bool NCLCustomStyleActive() { return NCLStylesEnabled() && !NCLSystemStyleActive(); }

}  // namespace nx_nvcl

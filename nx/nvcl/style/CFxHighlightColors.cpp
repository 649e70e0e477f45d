/*
 * Answers each colour by asking the style manager for it by name at the moment of the call;
 * nothing is cached here. Two paths do without the manager: Validation under enabled style
 * services and an unknown supplier colour type.
 */
#include "nx/nvcl/style/CFxHighlightColors.h"

#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "platform/runtime/IntfCast.h"
#include "platform/widgets/kernel/Themes.h"

namespace nx_nvcl {

namespace {

// The manager is fetched anew for each colour, and a missing one raises here rather than giving a
// substitute colour.
nx_graphics::TColor HighlightNamedColor(const String& AName) {
  auto manager = TryGetExtension<INxWexoStyleManagerACe>(GlobalAppContext());
  if (!manager) RaiseIntfCastError();
  return static_cast<nx_graphics::TColor>(manager->GetWEXOColor(AName));
}

}  // namespace

nx_graphics::TColor CFxHighlightColors::Highlight() {
  return HighlightNamedColor(u"acl_ActiveEditedComponentBackgroundColor");
}

nx_graphics::TColor CFxHighlightColors::GroupingColor() { return HighlightNamedColor(u"acl_GridGroupingColor"); }

nx_graphics::TColor CFxHighlightColors::GridDynamicGroupingColor() {
  return HighlightNamedColor(u"acl_GridDynamicGroupingColor");
}

nx_graphics::TColor CFxHighlightColors::Validation() {
  auto& services = nx_widgets::StyleServices();
  if (services.Enabled()) return services.GetSystemColor(nx_graphics::clHighlight);
  return HighlightNamedColor(u"acl_ActiveRecordHavingFocusBack");
}

nx_graphics::TColor CFxHighlightColors::SCMSuppliersColors(int AColorType) {
  switch (AColorType) {
    case 0: return HighlightNamedColor(u"acl_SignalColor_Green");
    case 1: return HighlightNamedColor(u"acl_SignalColor_Yellow");
    case 2: return HighlightNamedColor(u"acl_SignalColor_Red");
    // Reached for a type such as 3 or -1; as no manager is asked, this path cannot raise the cast
    // error.
    default: return 0xFFFFFF;
  }
}

}  // namespace nx_nvcl

/*
 * Adapts the virtual string tree to the application's styles. TNALCustVirtualStringTree hands the
 * base tree a TNALVTColors object, which answers colour requests from the style services, the
 * named record colours or the inherited set, and it draws the framework's glyphs into the
 * expand-button bitmaps. Its WndProc adds repaints around the inherited handling.
 * TNALVirtualStringTree supplies the options object and column visibility, and a static object at
 * the end registers its scroll-bar style hook.
 */
#include "nx/nvcl/edits/uNALVirtualStringTree.h"

#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/edits/uNCLTreeView.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/widgets/stylehooks/ScrollingStyleHook.h"
#include "platform/widgets/kernel/Themes.h"

namespace nx_nvcl {

using nx_graphics::TColor;

namespace {

// Both conditions are needed: with styles switched off, or with the system style chosen, the tree
// keeps its inherited colours and does not claim to draw its own buttons.
bool VSTCustomStyleActive() { return NCLStylesEnabled() && !NCLSystemStyleActive(); }

// The named colour from the style manager of the root context (a missing manager raises
// the context's cast error).
TColor VSTNamedColor(const String& AName) {
  return static_cast<TColor>(GetExtension<INxWexoStyleManagerACe>(RootAppContext())->GetWEXOColor(AName));
}

}  // namespace

// The colour is looked up at each call, so a style change needs just a repaint. Style elements can
// lack a colour, in which case GetElementColor returns false and the inherited colour, or for
// HotColor the tree's font colour, is used.
TColor TNALVTColors::GetColor(TVTColor AColor) const {
  if (!VSTCustomStyleActive()) return TVTColors::GetColor(AColor);
  nx_widgets::TCustomStyleServices& style = nx_widgets::StyleServices();
  TColor color = nx_graphics::clNone;
  switch (AColor) {
    case TVTColor::DisabledColor:
      if (style.GetElementColor(style.GetElementDetails(nx_widgets::ttItemDisabled), nx_widgets::ecTextColor, color))
        return color;
      return TVTColors::GetColor(AColor);
    case TVTColor::DropMarkColor:
    case TVTColor::DropTargetColor:
    case TVTColor::FocusedSelectionColor:
    case TVTColor::FocusedSelectionBorderColor:
    case TVTColor::SelectionRectangleBlendColor:
    case TVTColor::SelectionRectangleBorderColor: return VSTNamedColor(u"acl_ActiveRecordHavingFocusBack");
    case TVTColor::GridLineColor:
    case TVTColor::BorderColor:
    case TVTColor::DropTargetBorderColor: return style.GetSystemColor(nx_graphics::clBtnFace);
    case TVTColor::TreeLineColor:
      if (style.GetElementColor(style.GetElementDetails(nx_widgets::ttBranch), nx_widgets::ecBorderColor, color))
        return color;
      return TVTColors::GetColor(AColor);
    case TVTColor::UnfocusedSelectionColor:
    case TVTColor::UnfocusedSelectionBorderColor: return VSTNamedColor(u"acl_ActiveSelectedRecordWithoutFocusBack");
    case TVTColor::HotColor:
      // The style's hot text colour is taken just when it equals clWindowText. With another
      // colour, or none, hot nodes keep the colour of the tree's own font.
      if (style.GetElementColor(style.GetElementDetails(nx_widgets::ttItemHot), nx_widgets::ecTextColor, color) &&
          color == nx_graphics::clWindowText)
        return color;
      return Owner()->Font().Color;
    case TVTColor::HeaderHotColor:
      if (style.GetElementColor(style.GetElementDetails(nx_widgets::thHeaderItemNormal), nx_widgets::ecTextColor, color))
        return color;
      return TVTColors::GetColor(AColor);
    case TVTColor::SelectionTextColor: return VSTNamedColor(u"acl_ActiveRecordHavingFocusFont");
    case TVTColor::UnfocusedColor: return VSTNamedColor(u"acl_ActiveRecordWithoutFocusFont");
  }
  return TVTColors::GetColor(AColor);
}

std::unique_ptr<nx_widgets::TVTColors> TNALCustVirtualStringTree::CreateColors() {
  return std::make_unique<TNALVTColors>(this);
}

bool TNALCustVirtualStringTree::DescendantDrawsButtons() { return VSTCustomStyleActive(); }

void TNALCustVirtualStringTree::DrawButtonBitmaps(nx_graphics::TBitmap& APlus, nx_graphics::TBitmap& AMinus,
                                                  nx_graphics::TBitmap& AHotPlus, nx_graphics::TBitmap& AHotMinus) {
  // The inherited call comes first, because the glyphs are drawn onto the bitmaps it has worked
  // on; in the other order it could paint over them. Hot and normal bitmaps get the same glyph.
  TCustomVirtualStringTree::DrawButtonBitmaps(APlus, AMinus, AHotPlus, AHotMinus);
  DrawTreeGlyph(APlus, false);
  DrawTreeGlyph(AHotPlus, false);
  DrawTreeGlyph(AMinus, true);
  DrawTreeGlyph(AHotMinus, true);
}

void TNALCustVirtualStringTree::WndProc(TMessage& AMessage) {
  if (AMessage.Msg == NXM_STYLECOLORSCHANGED) {
    Invalidate();
    TCustomVirtualStringTree::WndProc(AMessage);
    return;
  }
  // The key is handled before the Update below, so the paint that Update forces shows the new
  // position. With a navigation key held down, the paint would otherwise wait behind the repeated
  // key messages.
  TCustomVirtualStringTree::WndProc(AMessage);
  if (AMessage.Msg == WM_KEYDOWN) {
    switch (static_cast<Word>(AMessage.WParam)) {
      case VK_PRIOR:
      case VK_NEXT:
      case VK_END:
      case VK_HOME:
      case VK_UP:
      case VK_DOWN: Update(); break;
      default: break;
    }
  }
}

std::unique_ptr<nx_widgets::TCustomVirtualTreeOptions> TNALVirtualStringTree::CreateOptions() {
  return std::make_unique<nx_widgets::TStringTreeOptions>();
}

nx_widgets::TStringTreeOptions& TNALVirtualStringTree::TreeOptions() {
  // The cast is unchecked and relies on CreateOptions above building a TStringTreeOptions. A
  // descendant that overrides CreateOptions must return that type or one derived from it.
  return static_cast<nx_widgets::TStringTreeOptions&>(TreeOptionsObject());
}

void TNALVirtualStringTree::SetColumnVisible(int APosition, bool AVisible) {
  NX_ASSERT(APosition >= 0 && APosition < static_cast<int>(HeaderColumns().size()),
            SAssertionFailure);
  // A reference, so the bit is changed in the column itself. The other option bits stay as they
  // are, and setting a state the column already has changes nothing but still repaints.
  unsigned& options = HeaderColumns()[static_cast<size_t>(APosition)].Options;
  if (AVisible)
    options |= nx_widgets::coVisible;
  else
    options &= ~nx_widgets::coVisible;
  Invalidate();
}

void RegisterNALVirtualStringTreeStyleHook() {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(
      &typeid(TNALVirtualStringTree), nx_widgets::StyleHookClassOf<nx_widgets::TScrollingStyleHook>());
}

void UnregisterNALVirtualStringTreeStyleHook() {
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TNALVirtualStringTree),
                                                          &typeid(nx_widgets::TScrollingStyleHook));
}

namespace {
struct TNALVirtualStringTreeUnit {
  // Registration is tied to the lifetime of the static object below: the hook is entered during
  // static initialisation and removed, with the same class pair, at program end.
  TNALVirtualStringTreeUnit() { RegisterNALVirtualStringTreeStyleHook(); }
  ~TNALVirtualStringTreeUnit() { UnregisterNALVirtualStringTreeStyleHook(); }
} gNALVirtualStringTreeUnit;
}  // namespace

}  // namespace nx_nvcl

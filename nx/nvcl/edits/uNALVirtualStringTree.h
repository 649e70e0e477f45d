// The framework's string tree over the window layer's virtual tree: under a custom style
// (style services on, not the system style) its expand buttons are the framework's glyphs
// (DrawTreeGlyph: the collapsed glyph in the plus bitmaps, the expanded one in the minus
// bitmaps) and its colour set answers the style's and the named record colours
// (TNALVTColors). The navigation keys repaint at once; the style-colour message
// (NXM_STYLECOLORSCHANGED) repaints the tree. TNALVirtualStringTree publishes the string
// tree's options and shows or hides a header column.
#pragma once

#include "platform/widgets/controls/VirtualTree.h"

namespace nx_nvcl {

using nx_widgets::PVirtualNode;
using nx_widgets::TVTColor;

// The colour set of the styled tree; without a custom style the inherited colours.
class TNALVTColors : public nx_widgets::TVTColors {
 public:
  using TVTColors::TVTColors;
  nx_graphics::TColor GetColor(TVTColor AColor) const override;
};

class TNALCustVirtualStringTree : public nx_widgets::TCustomVirtualStringTree {
 public:
  using TCustomVirtualStringTree::TCustomVirtualStringTree;
  void WndProc(TMessage& AMessage) override;

 protected:
  std::unique_ptr<nx_widgets::TVTColors> CreateColors() override;
  bool DescendantDrawsButtons() override;
  void DrawButtonBitmaps(nx_graphics::TBitmap& APlus, nx_graphics::TBitmap& AMinus, nx_graphics::TBitmap& AHotPlus,
                         nx_graphics::TBitmap& AHotMinus) override;
};

class TNALVirtualStringTree : public TNALCustVirtualStringTree {
 public:
  using TNALCustVirtualStringTree::TNALCustVirtualStringTree;
  // The string tree's options: reading gives the tree's own set, writing assigns to it.
  nx_widgets::TStringTreeOptions& TreeOptions();
  void SetTreeOptions(const nx_widgets::TStringTreeOptions& AValue) { TreeOptions().Assign(AValue); }
  // Shows or hides the header column at APosition (asserted to be a column).
  void SetColumnVisible(int APosition, bool AVisible);

 protected:
  std::unique_ptr<nx_widgets::TCustomVirtualTreeOptions> CreateOptions() override;
};

// The scroll-bar style hook of the string tree, registered when the unit starts.
void RegisterNALVirtualStringTreeStyleHook();
void UnregisterNALVirtualStringTreeStyleHook();

}  // namespace nx_nvcl

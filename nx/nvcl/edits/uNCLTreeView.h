// The framework's tree view over the window layer's tree view. Under a custom style (style
// services on, not the system style) it draws every item itself: a selected item takes the
// named record colours ("acl_ActiveRecordHavingFocusBack/Font" while the tree has the
// focus, else "acl_ActiveSelectedRecordWithoutFocusBack" with
// "acl_InactiveSelectedRecordHavingFocusFont"), the lines between items are left out, and
// after each item its expand glyph is painted over the platform's button (DrawTreeGlyph,
// shared with the virtual string tree). The drag image can be switched off
// (UseDragImages), and a point over a shown scroll bar is reported as that bar.
#pragma once

#include "platform/graphics/Pictures.h"
#include "platform/widgets/controls/TreeView.h"

namespace nx_nvcl {

using nx_graphics::TBitmap;
using nx_graphics::TCanvas;
using nx_graphics::TPoint;
using nx_graphics::TRect;
using nx_widgets::TCustomDrawStage;
using nx_widgets::TCustomDrawState;
using nx_widgets::TCustomDrawTarget;
using nx_widgets::TTreeNode;

// The 9-pixel expand glyph drawn into ABitmap, centred: a triangle pointing right for a
// collapsed node, a right-angled triangle with its right angle at the lower right for an
// expanded one, in "acl_GlyphFaceEnabled" on "acl_BlankColor" (which becomes the bitmap's
// transparent colour and fills the rest).
void DrawTreeGlyph(TBitmap& ABitmap, bool AExpanded);

class TNCLCustTreeView : public nx_widgets::TCustomTreeView {
 public:
  explicit TNCLCustTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}

  // A drag shows the platform's drag image only when True; False after construction.
  bool UseDragImages() const { return fUseDragImages; }
  void SetUseDragImages(bool AValue) { fUseDragImages = AValue; }

  nx_graphics::TImageList* GetDragImages() override;
  void WndProc(TMessage& AMessage) override;

 protected:
  void CreateParams(nx_widgets::TWindowParams& AParams) override;
  bool CustomDrawItem(TTreeNode* ANode, TCustomDrawState AState, TCustomDrawStage AStage, bool& APaintImages) override;
  bool IsCustomDrawn(TCustomDrawTarget ATarget, TCustomDrawStage AStage) override;
  // The expand glyph of the node over its button cell; nothing for a node without
  // children, a hidden node or a root node when the roots have no buttons.
  void DrawExpandGlyph(TTreeNode* ANode);

 private:
  bool fUseDragImages = false;
};

class TNCLTreeView : public TNCLCustTreeView {
 public:
  using TNCLCustTreeView::TNCLCustTreeView;
};

// The platform's tree-view hook for both classes, registered when the unit starts.
void RegisterNCLTreeViewStyleHooks();
void UnregisterNCLTreeViewStyleHooks();

}  // namespace nx_nvcl

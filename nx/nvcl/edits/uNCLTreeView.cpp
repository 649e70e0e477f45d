/*
 * Fits the platform's tree view to custom styles. While a style other than the system's is active,
 * the tree gives up its connecting lines, colours selected items from the style and paints its own
 * expand marks once an item is drawn; otherwise drawing stays with the platform. One predicate is
 * asked at each of these points, so they agree with each other. The style hooks for both tree
 * classes are registered and removed by a static object.
 */
#include "nx/nvcl/edits/uNCLTreeView.h"

#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/graphics/PictureFormats.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Themes.h"

namespace nx_nvcl {

namespace {

bool TreeCustomStyleActive() { return NCLStylesEnabled() && !NCLSystemStyleActive(); }

}  // namespace

void DrawTreeGlyph(TBitmap& ABitmap, bool AExpanded) {
  TCanvas& canvas = ABitmap.Canvas();
  canvas.Pen.Color = NCLGetWEXOColor(u"acl_GlyphFaceEnabled");
  canvas.Brush.Color = NCLGetWEXOColor(u"acl_BlankColor");
  // Taken from the brush, so it has to follow the line that sets the blank colour.
  ABitmap.SetTransparentColor(canvas.Brush.Color);
  canvas.FillRect(TRect{0, 0, ABitmap.Width(), ABitmap.Height()});
  // The horizontal offset is taken from the height and the vertical one from the width:
  // the same for the square cells the trees give.
  int ox = (ABitmap.Height() - 9) / 2;
  int oy = (ABitmap.Width() - 9) / 2;
  if (AExpanded) {
    ++oy;
    // Rows growing leftwards from a fixed right edge make a triangle with its square corner at the
    // lower right. In a 16 by 16 cell both offsets are (16 - 9) / 2 = 3 and oy becomes 4; the last
    // row, k = 6, runs from x 6 to 12 at y 10.
    for (int k = 0; k <= 6; ++k) {
      canvas.MoveTo(ox + 9 - k, oy + k);
      canvas.LineTo(ox + 9, oy + k);
    }
  } else {
    --ox;
    // Columns growing towards the left make a triangle pointing right. In a 16 by 16 cell ox
    // becomes 2: the tip is at x 11 from y 7 to 8, the widest column at x 7 from y 3 to 12.
    for (int i = 0; i <= 4; ++i) {
      canvas.MoveTo(ox + 9 - i, oy + 4 - i);
      canvas.LineTo(ox + 9 - i, oy + 5 + i);
    }
  }
}

nx_graphics::TImageList* TNCLCustTreeView::GetDragImages() {
  return fUseDragImages ? TCustomTreeView::GetDragImages() : nullptr;
}

void TNCLCustTreeView::CreateParams(nx_widgets::TWindowParams& AParams) {
  TCustomTreeView::CreateParams(AParams);
  // Follows the inherited call, which fills in the style bits. It counts only when the window is
  // created, so a later style change needs the window created anew.
  if (TreeCustomStyleActive()) ParamsStyle() &= ~nx_widgets::TVS_HASLINES;
}

bool TNCLCustTreeView::IsCustomDrawn(TCustomDrawTarget ATarget, TCustomDrawStage AStage) {
  return TCustomTreeView::IsCustomDrawn(ATarget, AStage) || TreeCustomStyleActive();
}

bool TNCLCustTreeView::CustomDrawItem(TTreeNode* ANode, TCustomDrawState AState, TCustomDrawStage AStage,
                                      bool& APaintImages) {
  const bool custom = TreeCustomStyleActive();
  // Waits for the post-paint stage, so the item's own painting cannot cover the glyph.
  if (AStage == TCustomDrawStage::cdPostPaint && custom) DrawExpandGlyph(ANode);
  if (custom && (AState & nx_widgets::cdsSelected) && Canvas()) {
    // Brush and font are set before the inherited call, so that drawing code run from there meets
    // these colours.
    if (Focused()) {
      Canvas()->Brush.Color = NCLGetWEXOColor(u"acl_ActiveRecordHavingFocusBack");
      Canvas()->Font.Color = NCLGetWEXOColor(u"acl_ActiveRecordHavingFocusFont");
    } else {
      Canvas()->Brush.Color = NCLGetWEXOColor(u"acl_ActiveSelectedRecordWithoutFocusBack");
      Canvas()->Font.Color = NCLGetWEXOColor(u"acl_InactiveSelectedRecordHavingFocusFont");
    }
  }
  return TCustomTreeView::CustomDrawItem(ANode, AState, AStage, APaintImages);
}

void TNCLCustTreeView::DrawExpandGlyph(TTreeNode* ANode) {
  if (!ANode || !Canvas()) return;
  const int level = ANode->Level();
  if (level == 0 && !ShowRoot()) return;
  if (!ANode->IsVisible()) return;
  TRect r = ANode->DisplayRect(false);
  // The cell is one indent wide at the node's level. With an indent of 19, a level 2 node starts
  // 38 to the right when roots have marks and 19 when they have none.
  r.Left += (level - (ShowRoot() ? 0 : 1)) * Indent();
  r.Right = r.Left + Indent();
  if (!ANode->HasChildren() || r.Width() <= 0 || r.Height() <= 0) return;
  // A cell larger than a picture may be has its glyph (at its middle) out of any view.
  if (r.Width() > nx_graphics::kMaxPictureSide || r.Height() > nx_graphics::kMaxPictureSide) return;
  TBitmap bitmap(r.Width(), r.Height());
  bitmap.Canvas().Brush.Color =
      NCLStylesEnabled() ? nx_widgets::StyleServices().GetStyleColor(nx_widgets::scTreeView) : Color();
  bitmap.Canvas().FillRect(TRect{0, 0, r.Width(), r.Height()});
  DrawTreeGlyph(bitmap, ANode->Expanded());
  Canvas()->Draw(r.Left - HorzScrollPos(), r.Top, bitmap.Surface());
}

void TNCLCustTreeView::WndProc(TMessage& AMessage) {
  TCustomTreeView::WndProc(AMessage);
  // Only points the inherited handling calls client area are looked at again; the vertical bar is
  // tested first.
  if (AMessage.Msg != WM_NCHITTEST || AMessage.Result != HTCLIENT) return;
  const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
  const TPoint p{m.XPos(), m.YPos()};
  if (HasScrollBar(nx_widgets::SB_VERT) && ScrollBarParts(nx_widgets::SB_VERT).Bar.Contains(p.X, p.Y))
    AMessage.Result = nx_widgets::HTVSCROLL;
  else if (HasScrollBar(nx_widgets::SB_HORZ) && ScrollBarParts(nx_widgets::SB_HORZ).Bar.Contains(p.X, p.Y))
    AMessage.Result = nx_widgets::HTHSCROLL;
}

void RegisterNCLTreeViewStyleHooks() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  engine.RegisterStyleHook(&typeid(TNCLCustTreeView), nx_widgets::StyleHookClassOf<nx_widgets::TTreeViewStyleHook>());
  engine.RegisterStyleHook(&typeid(TNCLTreeView), nx_widgets::StyleHookClassOf<nx_widgets::TTreeViewStyleHook>());
}

void UnregisterNCLTreeViewStyleHooks() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  // Removed in the reverse order, each with the class and hook pair it was registered with.
  engine.UnRegisterStyleHook(&typeid(TNCLTreeView), &typeid(nx_widgets::TTreeViewStyleHook));
  engine.UnRegisterStyleHook(&typeid(TNCLCustTreeView), &typeid(nx_widgets::TTreeViewStyleHook));
}

namespace {
// Its constructor runs during static initialization and its destructor at program end, so the
// hooks need no explicit call.
struct TNCLTreeViewUnit {
  TNCLTreeViewUnit() { RegisterNCLTreeViewStyleHooks(); }
  ~TNCLTreeViewUnit() { UnregisterNCLTreeViewStyleHooks(); }
} gNCLTreeViewUnit;
}  // namespace

}  // namespace nx_nvcl

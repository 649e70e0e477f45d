/*
 * Keeps a tree of nodes and shows it as a flat list of rows of equal height, scrolled by a row
 * number and a pixel offset. Rows are not stored: VisibleNodes walks the expanded branches afresh,
 * and painting, hit tests, keys and scrolling take a row number as an index into that list. Edits
 * such as adding, deleting or expanding nodes end in NodeChanged, which fits the scroll bars and
 * positions to the new rows before it asks for a repaint. Nodes are owned by their parent's list
 * or the root list; the selected and pressed nodes are plain pointers that must be dropped before
 * a node is freed.
 */
#include "platform/widgets/controls/TreeView.h"

#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>

namespace nx_widgets {

using nx_graphics::TColor;

// Only the lower end is held here: from row 5 with pages of 10, a page up gives 0 and a page down
// 15, even if there are fewer rows. The caller has to limit the result, as SetTopRow does.
int RowScrollTarget(Word ACode, int ATop, int APage, int ATrack, int ALast) {
  switch (ACode) {
    case SB_LINEUP: return std::max(0, ATop - 1);
    case SB_LINEDOWN: return ATop + 1;
    case SB_PAGEUP: return std::max(0, ATop - APage);
    case SB_PAGEDOWN: return ATop + APage;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return ATrack;
    case SB_TOP: return 0;
    case SB_BOTTOM: return ALast;
    default: return -1;
  }
}

// ---- TTreeNode

void TTreeNode::SetText(const String& AValue) {
  fText = AValue;
  // The new text may change the widest row, so the horizontal range is measured again along with
  // the repaint.
  fOwner->NodeChanged();
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* p = fParent; p; p = p->fParent) ++level;
  return level;
}

// Searches the sibling list from the front, so the cost grows with the number of siblings. A root
// node has no parent and is looked up in the tree's own root list.
int TTreeNode::Index() const {
  const auto& list = fParent ? fParent->fItems : fOwner->fRoots;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const int i = Index();
  // Covers both the first sibling (0) and a node not found in its list (-1).
  if (i <= 0) return nullptr;
  return fParent ? fParent->Item(i - 1) : fOwner->Root(i - 1);
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const int i = Index();
  const int count = fParent ? fParent->Count() : fOwner->RootCount();
  if (i < 0 || i + 1 >= count) return nullptr;
  return fParent ? fParent->Item(i + 1) : fOwner->Root(i + 1);
}

void TTreeNode::SetHasChildren(bool AValue) {
  fHasChildren = AValue;
  fOwner->NodeChanged();
}

void TTreeNode::SetExpanded(bool AValue) {
  // Setting the same state again does nothing, so the events below fire only on a real change.
  if (fExpanded == AValue) return;
  fExpanded = AValue;
  // A selected node inside a collapsed branch gives the selection to the branch.
  if (!AValue && fOwner->fSelected) {
    // The walk starts at the parent of the selected node, so collapsing the selected node itself
    // leaves the selection alone and sends no OnChange.
    for (TTreeNode* p = fOwner->fSelected->fParent; p; p = p->fParent)
      if (p == this) {
        fOwner->fSelected = this;
        fOwner->Change(this);
        break;
      }
  }
  fOwner->NodeChanged();
  // The events come last, when the flag, the selection and the scroll bars already fit the new
  // state. A handler of OnExpanded can add the children here, since AddChild updates the rows
  // itself.
  if (AValue && fOwner->OnExpanded) fOwner->OnExpanded(fOwner, this);
  if (!AValue && fOwner->OnCollapsed) fOwner->OnCollapsed(fOwner, this);
}

bool TTreeNode::Selected() const { return fOwner->fSelected == this; }

// The node's own expanded flag plays no part; a root node has no parents to check and is always
// visible.
bool TTreeNode::IsVisible() const {
  for (const TTreeNode* p = fParent; p; p = p->fParent)
    if (!p->fExpanded) return false;
  return true;
}

TRect TTreeNode::DisplayRect(bool ATextOnly) const {
  const int row = fOwner->RowOf(this);
  if (row < 0) return TRect{};
  // The place is relative to the first row shown: row 7 with top row 5 and height 18 starts at 36,
  // and a row above the view gets a negative top. The product is taken in 64 bits and held before
  // it becomes an int.
  const int top = nx_graphics::HeldWithin(static_cast<int64_t>(row - fOwner->fTopRow) * fOwner->fItemHeight,
                                          nx_graphics::kMaxPlace);
  if (!ATextOnly) return TRect{0, top, fOwner->ClientWidth(), top + fOwner->fItemHeight};
  const int left = fOwner->TextLeft(Level());
  const int width = fOwner->TextWidthOf(fText);
  // The 4 extra pixels leave room around the text, which Paint starts 2 pixels inside the left
  // edge. UpdateScrollBars adds the same 4 to its widest row.
  return TRect{left, top, left + width + 4, top + fOwner->fItemHeight};
}

// ---- TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  SetTabStop(true);
  SetColor(nx_graphics::clWindow);
  SetBounds(0, 0, 121, 97);
}

TCustomTreeView::~TCustomTreeView() = default;

// The tree owns the new node; the pointer returned stays good until the node or one of its
// ancestors is deleted, or the tree is cleared. The text is set before NodeChanged, which measures
// it.
TTreeNode* TCustomTreeView::AddChild(TTreeNode* AParent, const String& AText, void* AData) {
  auto node = std::make_unique<TTreeNode>(this, AParent);
  node->fText = AText;
  node->fData = AData;
  TTreeNode* result = node.get();
  (AParent ? AParent->fItems : fRoots).push_back(std::move(node));
  NodeChanged();
  return result;
}

// Climbs from the selected and the pressed node towards the root; meeting ANode on the way means
// the pointer is ANode or lies below it, and would dangle once the branch is freed. No OnChange is
// sent.
void TCustomTreeView::ForgetSelection(TTreeNode* ANode) {
  for (TTreeNode* p = fSelected; p; p = p->fParent)
    if (p == ANode) {
      fSelected = nullptr;
      break;
    }
  for (TTreeNode* p = fPressed; p; p = p->fParent)
    if (p == ANode) {
      fPressed = nullptr;
      break;
    }
}

void TCustomTreeView::Delete(TTreeNode* ANode) {
  if (!ANode) return;
  // Has to come before the erase, because it follows parent links through nodes that the erase
  // frees together with ANode.
  ForgetSelection(ANode);
  auto& list = ANode->fParent ? ANode->fParent->fItems : fRoots;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& AItem) { return AItem.get() == ANode; });
  if (it != list.end()) list.erase(it);
  NodeChanged();
}

void TCustomTreeView::Clear() {
  // Both pointers are dropped before the nodes they point to are freed.
  fSelected = nullptr;
  fPressed = nullptr;
  fRoots.clear();
  fTopRow = 0;
  NodeChanged();
}

void TCustomTreeView::SetSelected(TTreeNode* ANode) {
  fSelected = ANode;
  // Collapsed ancestors are opened so that the node has a row. Nil just clears the selection.
  if (ANode) MakeVisible(ANode);
  Invalidate();
}

void TCustomTreeView::SetShowRoot(bool AValue) {
  fShowRoot = AValue;
  // The style bits are read from the properties in CreateParams, so an existing window must be
  // made again to take the change; without a window the next creation picks it up.
  if (HandleAllocated()) RecreateWnd();
  // Showing the root level moves the text of all rows by one indent, so the horizontal range
  // changes too, unlike with the lines and buttons.
  NodeChanged();
}

void TCustomTreeView::SetShowLines(bool AValue) {
  fShowLines = AValue;
  if (HandleAllocated()) RecreateWnd();
  Invalidate();
}

void TCustomTreeView::SetShowButtons(bool AValue) {
  fShowButtons = AValue;
  if (HandleAllocated()) RecreateWnd();
  Invalidate();
}

void TCustomTreeView::SetIndent(int AValue) {
  // A step wider than a window's side shows nothing more; it would only overflow the sums.
  fIndent = nx_graphics::HeldWithin(AValue, 1, nx_graphics::kMaxSurfaceSide);
  NodeChanged();
}

void TCustomTreeView::SetItemHeight(int AValue) {
  // The lower limit of 1 matters: VisibleRowCount, GetNodeAt and Paint divide by this height.
  fItemHeight = nx_graphics::HeldWithin(AValue, 1, nx_graphics::kMaxSurfaceSide);
  NodeChanged();
}

void TCustomTreeView::CreateParams(TWindowParams& AParams) {
  TScrollingWinControl::CreateParams(AParams);
  // Starts from zero so that a window made again drops the bits of properties switched off since.
  // A descendant's own changes must therefore follow this call each time.
  fTreeStyle = 0;
  if (fShowLines) fTreeStyle |= TVS_HASLINES;
  if (fShowButtons) fTreeStyle |= TVS_HASBUTTONS;
  if (fShowRoot) fTreeStyle |= TVS_LINESATROOT;
}

void TCustomTreeView::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  fStyleTaken = true;
  UpdateScrollBars();
}

uint32_t TCustomTreeView::WindowStyle() const {
  // The bars are always there, as WS_HSCROLL and WS_VSCROLL; a bar that cannot scroll shows
  // no thumb.
  return TScrollingWinControl::WindowStyle() | WS_BORDER;
}

uint32_t TCustomTreeView::WindowExStyle() const { return WS_EX_CLIENTEDGE; }

// These are the same eight keys that KeyDown acts on; keep the two lists in step. Plus and minus
// arrive through KeyPress.
bool TCustomTreeView::WantsKey(Word AKey) const {
  return AKey == VK_UP || AKey == VK_DOWN || AKey == VK_LEFT || AKey == VK_RIGHT || AKey == VK_HOME ||
         AKey == VK_END || AKey == VK_PRIOR || AKey == VK_NEXT;
}

// Lists each node before its children, so the position in the result is the row number: an
// expanded root A with A1 and A2, followed by root B, gives rows 0 to 3. The list is built anew on
// each call and its pointers hold only until nodes are deleted.
std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> out;
  std::function<void(const std::vector<std::unique_ptr<TTreeNode>>&)> walk = [&](const auto& AList) {
    for (const auto& node : AList) {
      out.push_back(node.get());
      if (node->fExpanded) walk(node->fItems);
    }
  };
  walk(fRoots);
  return out;
}

int TCustomTreeView::RowOf(const TTreeNode* ANode) const {
  // A node inside a collapsed branch is answered at once, without building the row list.
  if (!ANode || !ANode->IsVisible()) return -1;
  const std::vector<TTreeNode*> rows = VisibleNodes();
  auto it = std::find(rows.begin(), rows.end(), ANode);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Counts whole rows only: a client height of 97 with rows of 18 gives 5. At least 1 is answered,
// so a page step still moves in a very low window.
int TCustomTreeView::VisibleRowCount() const { return std::max(1, ClientHeight() / fItemHeight); }

int TCustomTreeView::TextLeft(int ALevel) const {
  // With the root level shown, an indent of 19 and no scroll, level 2 gives 3 * 19 + 3 = 60;
  // without the root level it is one indent less, 41.
  return nx_graphics::HeldWithin(static_cast<int64_t>(ALevel + (fShowRoot ? 1 : 0)) * fIndent + 3 - fHorzPos,
                                 nx_graphics::kMaxPlace);
}

void TCustomTreeView::SetTopRow(int AValue) {
  const int rows = static_cast<int>(VisibleNodes().size());
  // The last page stays full: 20 rows with 5 in view allow a top row of at most 15. When all rows
  // fit, the difference is zero or negative and the outer max makes it 0.
  const int top = std::max(0, std::min(AValue, rows - VisibleRowCount()));
  if (top == fTopRow) return;
  fTopRow = top;
  UpdateScrollBars();
  Invalidate();
}

void TCustomTreeView::SetHorzScrollPos(int AValue) {
  const int pos = std::max(0, std::min(AValue, MaxScrollPos(SB_HORZ)));
  if (pos == fHorzPos) return;
  fHorzPos = pos;
  UpdateScrollBars();
  Invalidate();
}

TTreeNode* TCustomTreeView::GetNodeAt(int AX, int AY) const {
  if (AX < 0 || AY < 0 || AX >= ClientWidth() || AY >= ClientHeight()) return nullptr;
  const std::vector<TTreeNode*> rows = VisibleNodes();
  // Only the height picks the row, so a point right of the text still hits the node. With top row
  // 5 and height 18, a point at 40 gives 5 + 2 = row 7.
  const size_t row = static_cast<size_t>(fTopRow + AY / fItemHeight);
  return row < rows.size() ? rows[row] : nullptr;
}

void TCustomTreeView::MakeVisible(TTreeNode* ANode) {
  // The flags are set directly, so opening the ancestors sends no OnExpanded.
  for (TTreeNode* p = ANode->fParent; p; p = p->fParent) p->fExpanded = true;
  NodeChanged();
  const int row = RowOf(ANode);
  // Scrolls no further than needed: a row above the view becomes the top row, one below it the
  // last whole row. Row 12 with 5 rows in view gives top row 8.
  if (row < fTopRow)
    SetTopRow(row);
  else if (row >= fTopRow + VisibleRowCount())
    SetTopRow(row - VisibleRowCount() + 1);
}

void TCustomTreeView::UpdateScrollBars() {
  const int rows = static_cast<int>(VisibleNodes().size());
  // Rows may have gone since the last call, so the top row is held again before the bars are told
  // of it.
  fTopRow = std::max(0, std::min(fTopRow, rows - VisibleRowCount()));
  // The widest row gives the horizontal range.
  int widest = 0;
  for (TTreeNode* node : VisibleNodes())
    widest = std::max(widest, nx_graphics::HeldWithin(static_cast<int64_t>(node->Level() + (fShowRoot ? 1 : 0)) * fIndent +
                                                          3 + TextWidthOf(node->fText) + 4,
                                                      nx_graphics::kMaxPixelSum));
  const bool vert = rows > VisibleRowCount();
  // Compares with the width as it will be once the vertical bar is settled: its size is added back
  // if it shows now and taken off if it is needed. A client width of 100 with a hidden bar of 16
  // that is now needed leaves 84.
  const bool horz = widest > ClientWidth() + (HasScrollBar(SB_VERT) ? ScrollBarSize() : 0) - (vert ? ScrollBarSize() : 0);
  if (vert != HasScrollBar(SB_VERT) || horz != HasScrollBar(SB_HORZ)) SetScrollBarsShown(horz, vert);
  // By the platform's page rule the last position is range end - page + 1: 20 rows and a page of 5
  // give 19 - 5 + 1 = 15, the same limit SetTopRow keeps.
  SetScrollInfo(SB_VERT, 0, std::max(0, rows - 1), VisibleRowCount(), fTopRow);
  SetScrollInfo(SB_HORZ, 0, std::max(0, widest - 1), std::max(1, ClientWidth()), fHorzPos);
  fHorzPos = std::min(fHorzPos, MaxScrollPos(SB_HORZ));
}

int TCustomTreeView::TextWidthOf(const String& AText) const {
  // While painting, the text is measured with the font on the canvas, so a font changed by custom
  // drawing also sets the width of the item's rectangle. Outside painting a one-pixel surface
  // serves, as nothing is drawn on it.
  if (fPaintCanvas) return fPaintCanvas->TextWidth(AText);
  TSurface surface(1, 1);
  nx_graphics::TRasterCanvas canvas(surface);
  canvas.Font = Font();
  return canvas.TextWidth(AText);
}

void TCustomTreeView::NodeChanged() {
  UpdateScrollBars();
  Invalidate();
}

nx_graphics::TImageList* TCustomTreeView::GetDragImages() { return fDragImages; }

bool TCustomTreeView::IsCustomDrawn(TCustomDrawTarget ATarget, TCustomDrawStage AStage) {
  return ATarget == TCustomDrawTarget::dtItem && AStage == TCustomDrawStage::cdPrePaint &&
         static_cast<bool>(OnCustomDrawItem);
}

bool TCustomTreeView::CustomDrawItem(TTreeNode* ANode, TCustomDrawState AState, TCustomDrawStage AStage,
                                     bool& APaintImages) {
  // A handler that leaves the flag alone gets the default drawing. The event is raised before the
  // item only; a descendant that wants the later stage overrides both this and IsCustomDrawn.
  bool defaultDraw = true;
  if (AStage == TCustomDrawStage::cdPrePaint && OnCustomDrawItem) OnCustomDrawItem(this, ANode, AState, defaultDraw);
  return defaultDraw;
}

void TCustomTreeView::SetDefaultItemColors(TCanvas& ACanvas, TCustomDrawState AState) const {
  const TColor back = fBackColor != nx_graphics::clNone ? fBackColor : Color();
  const TColor text = fTextColor != nx_graphics::clNone ? fTextColor : Font().Color;
  // A selected item has three looks: highlight colours with the focus, the button face without it,
  // or, when the selection is hidden, the same colours as other items.
  if (AState & cdsSelected) {
    if (AState & cdsFocused) {
      ACanvas.Brush.Color = nx_graphics::clHighlight;
      ACanvas.Font.Color = nx_graphics::clHighlightText;
      return;
    }
    if (!fHideSelection) {
      ACanvas.Brush.Color = nx_graphics::clBtnFace;
      ACanvas.Font.Color = text;
      return;
    }
  }
  ACanvas.Brush.Color = back;
  ACanvas.Font.Color = text;
}

void TCustomTreeView::DrawLines(TCanvas& ACanvas, TTreeNode* ANode, const TRect& ARow) {
  // Dotted lines in the grey text colour through the middle of the button cells.
  const TColor color = nx_graphics::clGrayText;
  // Dots fall on even client coordinates rather than being counted from the row's top, so the
  // pattern runs on without a break from row to row.
  auto dotsV = [&](int AX, int AY1, int AY2) {
    for (int y = AY1; y < AY2; ++y)
      if ((y & 1) == 0) ACanvas.SetPixel(AX, y, color);
  };
  auto dotsH = [&](int AX1, int AX2, int AY) {
    for (int x = AX1; x < AX2; ++x)
      if ((x & 1) == 0) ACanvas.SetPixel(x, AY, color);
  };
  // Without the root level there is no column for root nodes: their column number becomes -1 and
  // they get neither lines nor a button.
  const int shift = fShowRoot ? 0 : 1;
  const int mid = ARow.Top + fItemHeight / 2;
  const int level = ANode->Level();
  if (level - shift >= 0) {
    const int cx = (level - shift) * fIndent + fIndent / 2 - fHorzPos;
    const bool first = !ANode->fParent && ANode->Index() == 0;
    // The first root starts at the middle, having nothing above it, and a last sibling stops
    // there, which makes the corner.
    dotsV(cx, first ? mid : ARow.Top, ANode->GetNextSibling() ? ARow.Bottom : mid + 1);
    dotsH(cx, cx + fIndent / 2 + 2, mid);
  }
  // The lines of the ancestors that have siblings below.
  int l = level - 1;
  // l keeps the column of p while both climb. An ancestor without a later sibling leaves its
  // column empty, since its own line ended in its row.
  for (TTreeNode* p = ANode->fParent; p && l - shift >= 0; p = p->fParent, --l)
    if (p->GetNextSibling()) dotsV((l - shift) * fIndent + fIndent / 2 - fHorzPos, ARow.Top, ARow.Bottom);
}

void TCustomTreeView::DrawButton(TCanvas& ACanvas, TTreeNode* ANode, const TRect& ARow) {
  const int shift = fShowRoot ? 0 : 1;
  const int level = ANode->Level();
  if (level - shift < 0 || !ANode->HasChildren()) return;
  const int cx = (level - shift) * fIndent + fIndent / 2 - fHorzPos;
  const int cy = ARow.Top + fItemHeight / 2;
  // Right and bottom edges are exclusive, so this is a 9 x 9 box with cx, cy as its middle pixel.
  // The fill covers the lines drawn before it.
  const TRect box{cx - 4, cy - 4, cx + 5, cy + 5};
  ACanvas.Brush.Color = fBackColor != nx_graphics::clNone ? fBackColor : Color();
  ACanvas.FillRect(box);
  ACanvas.Brush.Color = nx_graphics::clGrayText;
  ACanvas.FrameRect(box);
  ACanvas.Brush.Color = fTextColor != nx_graphics::clNone ? fTextColor : Font().Color;
  ACanvas.FillRect(TRect{cx - 2, cy, cx + 3, cy + 1});
  // The upright stroke turns the minus into a plus. A node only said to have children shows it
  // too, so that the user can open it.
  if (!ANode->fExpanded) ACanvas.FillRect(TRect{cx, cy - 2, cx + 1, cy + 3});
}

void TCustomTreeView::Paint(TCanvas& ACanvas) {
  const TRect client = ClientRect();
  ACanvas.Font = Font();
  ACanvas.Brush.Color = fBackColor != nx_graphics::clNone ? fBackColor : Color();
  ACanvas.FillRect(client);
  // The list is taken once for the whole paint, so custom drawing must not delete nodes while it
  // runs.
  const std::vector<TTreeNode*> rows = VisibleNodes();
  const bool focused = Focused();
  fPaintCanvas = &ACanvas;
  try {
    // One row more than fits whole, for the part of a row at the bottom: height 97 with rows of 18
    // paints up to 6 rows.
    const int last = std::min(static_cast<int>(rows.size()), fTopRow + client.Height() / fItemHeight + 1);
    for (int i = fTopRow; i < last; ++i) {
      TTreeNode* node = rows[static_cast<size_t>(i)];
      const TRect row{0, (i - fTopRow) * fItemHeight, client.Right, (i - fTopRow + 1) * fItemHeight};
      TCustomDrawState state = 0;
      if (node == fSelected) state |= cdsSelected;
      if (focused && node == fSelected) state |= cdsFocused;
      if (!Enabled()) state |= cdsDisabled;
      // Set before the custom drawing is asked, so that a handler starts from the default colours
      // and what it changes is used for the text below.
      SetDefaultItemColors(ACanvas, state);
      bool paintImages = true;
      bool draw = true;
      if (IsCustomDrawn(TCustomDrawTarget::dtItem, TCustomDrawStage::cdPrePaint))
        draw = CustomDrawItem(node, state, TCustomDrawStage::cdPrePaint, paintImages);
      if (draw) {
        // DrawLines and DrawButton share this canvas and the button changes its brush; the item's
        // colours, perhaps set by a handler, are put back before the text is filled.
        const TColor brush = ACanvas.Brush.Color;
        const TColor font = ACanvas.Font.Color;
        if (fTreeStyle & TVS_HASLINES) DrawLines(ACanvas, node, row);
        if (fTreeStyle & TVS_HASBUTTONS) DrawButton(ACanvas, node, row);
        ACanvas.Brush.Color = brush;
        ACanvas.Font.Color = font;
        const TRect text = node->DisplayRect(true);
        ACanvas.FillRect(text);
        // Centred by the height of a fixed sample, not of the item's own text, so that the text
        // sits at the same height in each row.
        ACanvas.TextRect(text, text.Left + 2, text.Top + (fItemHeight - ACanvas.TextHeight(u"Wy")) / 2, node->fText);
        if ((state & cdsFocused) && (state & cdsSelected)) ACanvas.DrawFocusRect(text);
      }
      // Asked even when the default drawing was skipped.
      if (IsCustomDrawn(TCustomDrawTarget::dtItem, TCustomDrawStage::cdPostPaint))
        CustomDrawItem(node, state, TCustomDrawStage::cdPostPaint, paintImages);
    }
  } catch (...) {
    // The pointer must not outlive the paint: TextWidthOf would go on measuring with a canvas that
    // may be gone.
    fPaintCanvas = nullptr;
    throw;
  }
  fPaintCanvas = nullptr;
}

void TCustomTreeView::Change(TTreeNode* ANode) {
  if (OnChange) OnChange(this, ANode);
}

// The way for keys and mouse to select. Selecting the same node again, or nil, sends nothing;
// OnChange comes last, when the node is already selected and in view.
void TCustomTreeView::UserSelect(TTreeNode* ANode) {
  if (!ANode || ANode == fSelected) return;
  fSelected = ANode;
  MakeVisible(ANode);
  Invalidate();
  Change(ANode);
}

void TCustomTreeView::KeyDown(Word& AKey, TShiftState AShift) {
  TScrollingWinControl::KeyDown(AKey, AShift);
  const std::vector<TTreeNode*> rows = VisibleNodes();
  // The inherited call may have used up the key by setting it to 0. An empty list must stop here
  // because the lambda below needs at least one row to hold the index in.
  if (rows.empty() || AKey == 0) return;
  // With nothing selected the row is -1, so Down goes to row 0, and Up is held to row 0 as well.
  const int row = fSelected ? RowOf(fSelected) : -1;
  auto at = [&](int ARow) { return rows[static_cast<size_t>(std::max(0, std::min(ARow, static_cast<int>(rows.size()) - 1)))]; };
  switch (AKey) {
    case VK_UP: UserSelect(at(row - 1)); break;
    case VK_DOWN: UserSelect(at(row + 1)); break;
    case VK_PRIOR: UserSelect(at(row - VisibleRowCount())); break;
    case VK_NEXT: UserSelect(at(row + VisibleRowCount())); break;
    case VK_HOME: UserSelect(at(0)); break;
    case VK_END: UserSelect(at(static_cast<int>(rows.size()) - 1)); break;
    // Left closes an open node first and moves to the parent on the next press; Right likewise
    // opens first, then goes to the first child.
    case VK_LEFT:
      if (fSelected && fSelected->fExpanded)
        fSelected->Collapse();
      else if (fSelected && fSelected->fParent)
        UserSelect(fSelected->fParent);
      break;
    case VK_RIGHT:
      if (fSelected && fSelected->HasChildren() && !fSelected->fExpanded)
        fSelected->Expand();
      else if (fSelected && fSelected->Count() > 0)
        UserSelect(fSelected->Item(0));
      break;
    default: return;
  }
  // Marks the key as used, even if the selection could not move any further.
  AKey = 0;
}

void TCustomTreeView::KeyPress(WideChar& AKey) {
  TScrollingWinControl::KeyPress(AKey);
  if (!fSelected) return;
  if (AKey == u'+') fSelected->Expand();
  if (AKey == u'-') fSelected->Collapse();
}

void TCustomTreeView::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (CanFocus() && !Focused()) SetFocus();
  TTreeNode* node = GetNodeAt(AX, AY);
  // Remembered for any mouse button, before a handler can run; DblClick compares it with the
  // selection, and ForgetSelection clears it if the node is deleted.
  fPressed = node;
  if (node && AButton == TMouseButton::mbLeft) {
    // A press on the button cell toggles; elsewhere on the row selects.
    const int shift = fShowRoot ? 0 : 1;
    // The left edge of the column in which DrawButton centres the box. The whole indent width
    // reacts, not just the box: level 1 with an indent of 19 and the root level shown takes 19 to
    // 37.
    const int cell = (node->Level() - shift) * fIndent - fHorzPos;
    if ((fTreeStyle & TVS_HASBUTTONS) && node->HasChildren() && node->Level() - shift >= 0 && AX >= cell &&
        AX < cell + fIndent)
      node->SetExpanded(!node->fExpanded);
    else
      UserSelect(node);
  }
  TScrollingWinControl::MouseDown(AButton, AShift, AX, AY);
}

void TCustomTreeView::DblClick() {
  if (fPressed && fPressed == fSelected && fPressed->HasChildren()) fPressed->SetExpanded(!fPressed->fExpanded);
  TScrollingWinControl::DblClick();
}

void TCustomTreeView::Resize() {
  TScrollingWinControl::Resize();
  // Both the number of whole rows and the width to compare with depend on the client size.
  UpdateScrollBars();
}

void TCustomTreeView::DoEnter() {
  // The selected item's colours and its focus rectangle depend on the focus, so gaining it needs a
  // repaint, as does losing it in DoExit.
  Invalidate();
  TScrollingWinControl::DoEnter();
}

void TCustomTreeView::DoExit() {
  Invalidate();
  TScrollingWinControl::DoExit();
}

void TCustomTreeView::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: {
      TColor& slot = AMessage.Msg == TVM_SETBKCOLOR ? fBackColor : fTextColor;
      // The previous colour is stored as the answer before the slot is overwritten.
      AMessage.Result = static_cast<LRESULT>(slot);
      slot = static_cast<TColor>(AMessage.LParam);
      Invalidate();
      return;
    }
    case WM_VSCROLL: {
      const int top = RowScrollTarget(AMessage.WParamLo(), fTopRow, VisibleRowCount(), ThumbPos(SB_VERT, AMessage.WParamHi()),
                                       static_cast<int>(VisibleNodes().size()));
      // -1 means a code that moves nothing. Targets past the end, such as the row count passed for
      // SB_BOTTOM, are brought back by SetTopRow.
      if (top >= 0) SetTopRow(top);
      return;
    }
    case WM_HSCROLL: {
      int pos = fHorzPos;
      switch (AMessage.WParamLo()) {
        // A line is one indent and a page the client width; SetHorzScrollPos holds the sum within
        // the range.
        case SB_LINELEFT: pos -= fIndent; break;
        case SB_LINERIGHT: pos += fIndent; break;
        case SB_PAGELEFT: pos -= ClientWidth(); break;
        case SB_PAGERIGHT: pos += ClientWidth(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = ThumbPos(SB_HORZ, AMessage.WParamHi()); break;
        case SB_LEFT: pos = 0; break;
        case SB_RIGHT: pos = MaxScrollPos(SB_HORZ); break;
        default: return;
      }
      SetHorzScrollPos(pos);
      return;
    }
    case WM_MOUSEWHEEL: {
      // The high word has to be read as signed: 0xFF88 is -120, a turn towards the user, which
      // scrolls down. Only the sign counts, three rows a message.
      const int delta = static_cast<int16_t>(AMessage.WParamHi());
      SetTopRow(fTopRow + (delta < 0 ? 3 : -3));
      return;
    }
    default: break;
  }
  TScrollingWinControl::WndProc(AMessage);
}

// ---- TTreeViewStyleHook

TTreeViewStyleHook::TTreeViewStyleHook(TWinControl* AControl) : TScrollingStyleHook(AControl) {}

void TTreeViewStyleHook::UpdateColors() {
  TCustomStyleServices& style = StyleServices();
  const bool enabled = Control()->Enabled();
  // Raised before the messages are sent, so that a message reaching the hook meanwhile does not
  // start the update again.
  fColorsSet = true;
  Control()->Perform(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(style.GetStyleColor(scTreeView)));
  Control()->Perform(TVM_SETTEXTCOLOR, 0,
                     static_cast<LPARAM>(style.GetStyleFontColor(enabled ? sfTreeItemTextNormal : sfTreeItemTextDisabled)));
}

void TTreeViewStyleHook::WndProc(TMessage& AMessage) {
  // The colours are set with the hook's first message and again with each change of the
  // enabled state (the colour messages themselves go on to the tree).
  if (AMessage.Msg != TVM_SETBKCOLOR && AMessage.Msg != TVM_SETTEXTCOLOR &&
      (!fColorsSet || AMessage.Msg == CM_ENABLEDCHANGED))
    UpdateColors();
  TScrollingStyleHook::WndProc(AMessage);
}

}  // namespace nx_widgets

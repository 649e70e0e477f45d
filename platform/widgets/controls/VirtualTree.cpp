/*
 * Implements a tree control whose nodes are owned through a chain of unique_ptr lists hanging from
 * one invisible root, fRoot. Nodes and their children are filled in on demand: InitNode and
 * InitChildren ask the DoInit hooks at most once until a state flag is cleared again. VisibleRows
 * flattens the expanded part into a list, and scrolling, hit testing, painting and keyboard moves
 * work on row numbers in that list. Changes to the structure end in Changed, which walks the rows
 * again for the scroll bar and repaints. Focus, hot, pressed, drop and drag pointers do not own
 * their nodes, so ForgetNode has to run before a branch is destroyed.
 */
#include "platform/widgets/controls/VirtualTree.h"

#include "platform/graphics/ImageList.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"
#include "platform/widgets/controls/TreeView.h"

#include <algorithm>
#include <cstdlib>

namespace nx_widgets {

using nx_graphics::TBitmap;

// Searches the parent's list from the start, so stepping through many siblings with GetNextSibling
// costs quadratic time. A node without a parent answers 0.
int TVirtualNode::Index() const {
  if (!Parent) return 0;
  for (size_t i = 0; i < Parent->Children.size(); ++i)
    if (Parent->Children[i].get() == this) return static_cast<int>(i);
  return -1;
}

bool TVTDragDataObject::Offers(Cardinal AFormat) const {
  return std::find(Formats.begin(), Formats.end(), AFormat) != Formats.end();
}

// ---- colours and options

TColor TVTColors::GetColor(TVTColor AColor) const {
  // Colours set explicitly win over the system defaults in the switch below.
  for (const auto& entry : fSet)
    if (entry.first == AColor) return entry.second;
  switch (AColor) {
    case TVTColor::DisabledColor: return nx_graphics::clBtnShadow;
    case TVTColor::DropMarkColor:
    case TVTColor::DropTargetColor:
    case TVTColor::FocusedSelectionColor:
    case TVTColor::FocusedSelectionBorderColor:
    case TVTColor::SelectionRectangleBlendColor:
    case TVTColor::SelectionRectangleBorderColor: return nx_graphics::clHighlight;
    case TVTColor::DropTargetBorderColor:
    case TVTColor::GridLineColor:
    case TVTColor::BorderColor:
    case TVTColor::UnfocusedSelectionColor:
    case TVTColor::UnfocusedSelectionBorderColor: return nx_graphics::clBtnFace;
    case TVTColor::TreeLineColor: return nx_graphics::clBtnShadow;
    case TVTColor::HotColor:
    case TVTColor::HeaderHotColor:
    case TVTColor::UnfocusedColor: return nx_graphics::clWindowText;
    case TVTColor::SelectionTextColor: return nx_graphics::clHighlightText;
  }
  return nx_graphics::clWindowText;
}

// Replaces an existing entry instead of adding a second one, so each colour occurs at most once in
// fSet and GetColor can stop at the first match.
void TVTColors::SetColor(TVTColor AColor, TColor AValue) {
  for (auto& entry : fSet)
    if (entry.first == AColor) {
      entry.second = AValue;
      return;
    }
  fSet.emplace_back(AColor, AValue);
}

void TCustomVirtualTreeOptions::Assign(const TCustomVirtualTreeOptions& ASource) {
  PaintOptions = ASource.PaintOptions;
  SelectionOptions = ASource.SelectionOptions;
  MiscOptions = ASource.MiscOptions;
}

void TStringTreeOptions::Assign(const TCustomVirtualTreeOptions& ASource) {
  TCustomVirtualTreeOptions::Assign(ASource);
  // Options of a type without StringOptions leave the current StringOptions as they are.
  if (auto* strings = dynamic_cast<const TStringTreeOptions*>(&ASource)) StringOptions = strings->StringOptions;
}

// ---- TBaseVirtualTree

TBaseVirtualTree::TBaseVirtualTree(TComponent* AOwner) : TScrollingWinControl(AOwner), fRoot(std::make_unique<TVirtualNode>()) {
  // The root counts as already initialized, so InitNode and InitChildren return at once for it and
  // the hooks are not asked about a node that callers know as nullptr.
  fRoot->States = vsInitialized | vsExpanded | vsChildrenInitialized;
  SetTabStop(true);
  SetColor(nx_graphics::clWindow);
  SetBounds(0, 0, 200, 100);
}

TBaseVirtualTree::~TBaseVirtualTree() = default;

TVTColors& TBaseVirtualTree::Colors() {
  if (!fColors) fColors = CreateColors();
  return *fColors;
}

TCustomVirtualTreeOptions& TBaseVirtualTree::TreeOptionsObject() {
  if (!fOptions) fOptions = CreateOptions();
  return *fOptions;
}

std::unique_ptr<TVTColors> TBaseVirtualTree::CreateColors() { return std::make_unique<TVTColors>(this); }

std::unique_ptr<TCustomVirtualTreeOptions> TBaseVirtualTree::CreateOptions() {
  return std::make_unique<TCustomVirtualTreeOptions>();
}

// Returns the address of the node's Data slot, so a caller can also store through it. The address
// is good only as long as the node exists; the root has no data to offer.
void** TBaseVirtualTree::GetNodeData(PVirtualNode ANode) const {
  return ANode && ANode != fRoot.get() ? &ANode->Data : nullptr;
}

PVirtualNode TBaseVirtualTree::AddChild(PVirtualNode AParent, void* AData) {
  PVirtualNode parent = AParent ? AParent : fRoot.get();
  // Children that are still to be made on demand are made first, so the new one is last.
  if (parent != fRoot.get()) {
    // Without this, the flag set on the parent below would stop InitChildren from ever asking for
    // the children the parent had promised.
    InitNode(parent);
    InitChildren(parent);
  }
  auto node = std::make_unique<TVirtualNode>();
  node->Parent = parent;
  // Parent and Data must be in place before Changed, because its walk over the rows can already
  // call InitNode on the new node, and the hook may read both.
  node->Data = AData;
  PVirtualNode result = node.get();
  parent->Children.push_back(std::move(node));
  parent->States |= vsHasChildren | vsChildrenInitialized;
  Changed();
  return result;
}

// Trims from the end or appends blank nodes until the count fits, so the first nodes survive with
// their data. It does not call Changed itself, since it also runs inside VisibleRows, which
// Changed uses; SetChildCount makes that call afterwards.
void TBaseVirtualTree::MakeChildren(PVirtualNode ANode, int ACount) {
  while (static_cast<int>(ANode->Children.size()) > ACount) {
    // Must come before pop_back, which destroys the node and its whole branch.
    ForgetNode(ANode->Children.back().get());
    ANode->Children.pop_back();
  }
  while (static_cast<int>(ANode->Children.size()) < ACount) {
    auto node = std::make_unique<TVirtualNode>();
    node->Parent = ANode;
    ANode->Children.push_back(std::move(node));
  }
  if (ACount > 0)
    ANode->States |= vsHasChildren;
  else
    ANode->States &= ~(vsHasChildren | vsExpanded);
}

// Turns the promise vsHasChildren into real nodes. The new nodes are blank; InitNode fills each
// one when it is first needed.
void TBaseVirtualTree::InitChildren(PVirtualNode ANode) {
  if (!ANode || (ANode->States & vsChildrenInitialized)) return;
  // Set before the hook runs, so an AddChild on this node from within the hook does not come back
  // here for a second round. It is also set when the node has no children, which is why InitNode
  // and SetHasChildren clear it when vsHasChildren is switched on later.
  ANode->States |= vsChildrenInitialized;
  if (!(ANode->States & vsHasChildren) || !ANode->Children.empty()) return;
  Cardinal count = 0;
  DoInitChildren(ANode, count);
  // Children the hook added itself are kept even if it reports fewer: with a count of 0 and two
  // added nodes, the result is two. If both are zero, MakeChildren withdraws vsHasChildren.
  MakeChildren(ANode, static_cast<int>(std::max<size_t>(count, ANode->Children.size())));
}

// Asking for the count can run the init hooks and create the children, so it is not a mere read.
int TBaseVirtualTree::ChildCount(PVirtualNode ANode) {
  PVirtualNode node = ANode ? ANode : fRoot.get();
  InitNode(node);
  InitChildren(node);
  return static_cast<int>(node->Children.size());
}

void TBaseVirtualTree::SetChildCount(PVirtualNode ANode, int AValue) {
  PVirtualNode node = ANode ? ANode : fRoot.get();
  // An explicit count replaces the request to DoInitChildren, so the node is marked as already
  // asked.
  node->States |= vsChildrenInitialized;
  MakeChildren(node, std::max(0, AValue));
  Changed();
}

void TBaseVirtualTree::InitNode(PVirtualNode ANode) {
  if (!ANode || (ANode->States & vsInitialized)) return;
  // Marked first because SetExpanded below ends in Changed, whose row walk reaches this node
  // again; without the mark the hook would be called in an endless recursion.
  ANode->States |= vsInitialized;
  TVirtualNodeInitStates init = 0;
  // The hook starts from the node's present state, so a node initialized again keeps its branch
  // and expansion unless the hook says otherwise.
  if (ANode->States & vsHasChildren) init |= ivsHasChildren;
  if (ANode->States & vsExpanded) init |= ivsExpanded;
  DoInitNode(ANode->Parent == fRoot.get() ? nullptr : ANode->Parent, ANode, init);
  if (init & ivsHasChildren) {
    // An earlier InitChildren may have noted that there was nothing to make. Now that children are
    // announced, the mark is removed so they are asked for.
    if (!(ANode->States & vsHasChildren)) ANode->States &= ~vsChildrenInitialized;
    ANode->States |= vsHasChildren;
  } else if (ANode->Children.empty()) {
    // Reached only when no children exist: a node that really has some keeps its flags even if the
    // hook did not report them.
    ANode->States &= ~(vsHasChildren | vsExpanded);
  }
  // The hook can add a selection but not remove one, and it bypasses the single-selection rule in
  // SetSelected.
  if (init & ivsSelected) ANode->States |= vsSelected;
  if (init & ivsExpanded) SetExpanded(ANode, true);
}

// Runs the init hook again while keeping the existing children and Data. vsChildrenInitialized is
// not cleared here, so a child list that was already made is not requested anew.
void TBaseVirtualTree::ReinitNode(PVirtualNode ANode, bool ARecursive) {
  if (!ANode || ANode == fRoot.get()) return;
  ANode->States &= ~vsInitialized;
  InitNode(ANode);
  if (ARecursive)
    for (auto& child : ANode->Children) ReinitNode(child.get(), true);
  Changed();
}

PVirtualNode TBaseVirtualTree::GetFirst() { return GetFirstChild(nullptr); }

PVirtualNode TBaseVirtualTree::GetFirstChild(PVirtualNode ANode) {
  PVirtualNode node = ANode ? ANode : fRoot.get();
  if (ChildCount(node) == 0) return nullptr;
  PVirtualNode first = node->Children.front().get();
  InitNode(first);
  return first;
}

// Unlike GetFirstChild, this does not initialize the node it returns, so the result may still lack
// what DoInitNode would set.
PVirtualNode TBaseVirtualTree::GetNextSibling(PVirtualNode ANode) const {
  if (!ANode || !ANode->Parent) return nullptr;
  const int i = ANode->Index();
  return i + 1 < static_cast<int>(ANode->Parent->Children.size()) ? ANode->Parent->Children[static_cast<size_t>(i + 1)].get()
                                                                  : nullptr;
}

PVirtualNode TBaseVirtualTree::GetPreviousSibling(PVirtualNode ANode) const {
  if (!ANode || !ANode->Parent) return nullptr;
  const int i = ANode->Index();
  return i > 0 ? ANode->Parent->Children[static_cast<size_t>(i - 1)].get() : nullptr;
}

// Counts steps up to the root: a top-level node is 0, its child 1, and nullptr or the root gives
// -1.
int TBaseVirtualTree::GetNodeLevel(PVirtualNode ANode) const {
  int level = -1;
  for (PVirtualNode p = ANode; p && p != fRoot.get(); p = p->Parent) ++level;
  return level;
}

// Lists the nodes of all expanded branches from top to bottom, including those scrolled out of
// view. Nothing is cached: each call walks the tree and may run init hooks, so callers keep the
// result in a local while they need it.
std::vector<PVirtualNode> TBaseVirtualTree::VisibleRows() {
  std::vector<PVirtualNode> rows;
  std::function<void(PVirtualNode)> walk = [&](PVirtualNode AParent) {
    // Goes by index because InitNode can run a hook that adds siblings, and growing the vector
    // would invalidate an iterator.
    for (size_t i = 0; i < AParent->Children.size(); ++i) {
      PVirtualNode node = AParent->Children[i].get();
      InitNode(node);
      rows.push_back(node);
      if (node->States & vsExpanded) {
        InitChildren(node);
        walk(node);
      }
    }
  };
  walk(fRoot.get());
  return rows;
}

// Drops the tree's pointers to ANode and to anything below it. The test climbs the Parent links,
// so the branch must still be intact when this is called. A lost focus is simply cleared, without
// a call to DoFocusChange.
void TBaseVirtualTree::ForgetNode(PVirtualNode ANode) {
  auto inside = [&](PVirtualNode AOther) {
    for (PVirtualNode p = AOther; p; p = p->Parent)
      if (p == ANode) return true;
    return false;
  };
  if (inside(fFocused)) fFocused = nullptr;
  if (inside(fHot)) fHot = nullptr;
  if (inside(fPressed)) fPressed = nullptr;
  if (inside(fDropTarget)) fDropTarget = nullptr;
  auto& nodes = fDragData.Nodes;
  nodes.erase(std::remove_if(nodes.begin(), nodes.end(), inside), nodes.end());
}

void TBaseVirtualTree::Clear() {
  DeleteChildren(fRoot.get());
  // DeleteChildren removed this mark; the root gets it back so that it is not treated as waiting
  // for children on demand.
  fRoot->States |= vsChildrenInitialized;
  fTopRow = 0;
  Changed();
}

void TBaseVirtualTree::DeleteChildren(PVirtualNode ANode) {
  PVirtualNode node = ANode ? ANode : fRoot.get();
  // vsHasChildren stays set, so a node that had children asks DoInitChildren for a fresh list the
  // next time they are needed.
  node->States &= ~vsChildrenInitialized;
  if (node->Children.empty()) return;
  for (auto& child : node->Children) ForgetNode(child.get());
  node->Children.clear();
  Changed();
}

// Takes the node out of its parent's list and hands ownership to the caller; if the result is
// dropped, the whole branch is destroyed. ANode must have a parent, so the root may not be passed.
std::unique_ptr<TVirtualNode> TBaseVirtualTree::Disconnect(PVirtualNode ANode) {
  PVirtualNode parent = ANode->Parent;
  auto it = std::find_if(parent->Children.begin(), parent->Children.end(),
                         [&](const auto& AChild) { return AChild.get() == ANode; });
  std::unique_ptr<TVirtualNode> node = std::move(*it);
  parent->Children.erase(it);
  // A parent left without children loses its button and its expanded state. The root is excepted,
  // as its branch is permanently open.
  if (parent->Children.empty() && parent != fRoot.get()) parent->States &= ~(vsHasChildren | vsExpanded);
  node->Parent = nullptr;
  return node;
}

void TBaseVirtualTree::DeleteNode(PVirtualNode ANode) {
  if (!ANode || ANode == fRoot.get()) return;
  ForgetNode(ANode);
  // The returned owner is a temporary, so the node dies at the end of this statement; ForgetNode
  // had to come first.
  Disconnect(ANode);
  Changed();
}

void TBaseVirtualTree::SetHasChildren(PVirtualNode ANode, bool AValue) {
  if (!ANode) return;
  if (AValue) {
    // Only a change from no to yes renews the request for children; repeating yes leaves an
    // existing list alone.
    if (!(ANode->States & vsHasChildren)) ANode->States &= ~vsChildrenInitialized;
    ANode->States |= vsHasChildren;
  } else {
    ANode->States &= ~(vsHasChildren | vsExpanded);
  }
  Changed();
}

void TBaseVirtualTree::SetExpanded(PVirtualNode ANode, bool AValue) {
  if (!ANode || ANode == fRoot.get()) return;
  if (AValue) {
    InitNode(ANode);
    InitChildren(ANode);
    // The promised children may turn out not to exist; then the node stays collapsed.
    if (ANode->Children.empty()) return;
    ANode->States |= vsExpanded;
  } else {
    ANode->States &= ~vsExpanded;
    // The focus inside a collapsed branch goes to the branch.
    for (PVirtualNode p = fFocused ? fFocused->Parent : nullptr; p; p = p->Parent)
      if (p == ANode) {
        // vsExpanded is already cleared, so the row search in SetFocusedNode sees the collapsed
        // list. That method opens only the ancestors of ANode, not ANode itself, so the collapse
        // is not undone.
        SetFocusedNode(ANode);
        break;
      }
  }
  Changed();
}

// Opens every ancestor so the node has a row, then scrolls just far enough to show it. With 5 rows
// in view and the top at 0, focusing row 7 sets the top to 7 - 5 + 1 = 3, which shows rows 3 to 7.
// Focusing the same node again still scrolls but raises no event.
void TBaseVirtualTree::SetFocusedNode(PVirtualNode ANode) {
  PVirtualNode node = ANode == fRoot.get() ? nullptr : ANode;
  if (node)
    for (PVirtualNode p = node->Parent; p && p != fRoot.get(); p = p->Parent) p->States |= vsExpanded;
  const bool changed = node != fFocused;
  fFocused = node;
  if (node) {
    const std::vector<PVirtualNode> rows = VisibleRows();
    const int row = static_cast<int>(std::find(rows.begin(), rows.end(), node) - rows.begin());
    if (row < fTopRow)
      SetTopRow(row);
    else if (row >= fTopRow + RowCountInView())
      SetTopRow(row - RowCountInView() + 1);
  }
  Changed();
  // Called last, so a handler finds focus, scroll position and rows already up to date.
  if (changed) DoFocusChange(node);
}

void TBaseVirtualTree::DoFocusChange(PVirtualNode ANode) {
  if (OnFocusChanged) OnFocusChanged(this, ANode);
}

void TBaseVirtualTree::SetSelected(PVirtualNode ANode, bool AValue) {
  if (!ANode || ANode == fRoot.get()) return;
  // Without toMultiSelect the old selection goes first, which keeps at most one node selected
  // through this method.
  if (AValue && !(TreeOptionsObject().SelectionOptions & toMultiSelect)) ClearSelection();
  if (AValue)
    ANode->States |= vsSelected;
  else
    ANode->States &= ~vsSelected;
  Invalidate();
}

// Visits the whole tree, since nodes in collapsed branches can be selected too.
void TBaseVirtualTree::ClearSelection() {
  std::function<void(PVirtualNode)> clear = [&](PVirtualNode ANode) {
    ANode->States &= ~vsSelected;
    for (auto& child : ANode->Children) clear(child.get());
  };
  clear(fRoot.get());
  Invalidate();
}

int TBaseVirtualTree::SelectedCount() const {
  int count = 0;
  std::function<void(PVirtualNode)> walk = [&](PVirtualNode ANode) {
    if (ANode->States & vsSelected) ++count;
    for (auto& child : ANode->Children) walk(child.get());
  };
  walk(fRoot.get());
  return count;
}

void TBaseVirtualTree::InternalConnectNode(PVirtualNode ANode, PVirtualNode ADestination, TVTNodeAttachMode AMode) {
  // ANode was disconnected by MoveTo, which holds it in fConnecting until now.
  PVirtualNode parent = nullptr;
  size_t index = 0;
  switch (AMode) {
    case TVTNodeAttachMode::amInsertBefore:
    case TVTNodeAttachMode::amInsertAfter:
      parent = ADestination->Parent;
      // The node has already left its old place, so the index fits the shortened list. Moving A
      // after C in A, B, C: the list is B, C, C has index 1, and A goes in at 2, giving B, C, A.
      index = static_cast<size_t>(ADestination->Index() + (AMode == TVTNodeAttachMode::amInsertAfter ? 1 : 0));
      break;
    case TVTNodeAttachMode::amAddChildFirst:
      parent = ADestination;
      index = 0;
      break;
    case TVTNodeAttachMode::amAddChildLast:
      parent = ADestination;
      index = ADestination->Children.size();
      break;
    case TVTNodeAttachMode::amNoWhere: return;
  }
  fConnecting->Parent = parent;
  parent->Children.insert(parent->Children.begin() + static_cast<std::ptrdiff_t>(index), std::move(fConnecting));
  parent->States |= vsHasChildren | vsChildrenInitialized;
}

void TBaseVirtualTree::MoveTo(PVirtualNode ASource, PVirtualNode ATarget, TVTNodeAttachMode AMode) {
  if (AMode == TVTNodeAttachMode::amNoWhere || !ASource || ASource == fRoot.get() || !ATarget) return;
  // Never into its own branch, never beside the invisible root.
  for (PVirtualNode p = ATarget; p; p = p->Parent)
    if (p == ASource) return;
  if ((AMode == TVTNodeAttachMode::amInsertBefore || AMode == TVTNodeAttachMode::amInsertAfter) && ATarget == fRoot.get())
    return;
  // The hook can refuse while the tree is still unchanged.
  if (!DoNodeMoving(ASource, ATarget, AMode)) return;
  if (AMode == TVTNodeAttachMode::amAddChildFirst || AMode == TVTNodeAttachMode::amAddChildLast) {
    // Children on demand are made before the node joins them; InternalConnectNode marks the list
    // as complete, so they would not be requested afterwards.
    InitNode(ATarget);
    InitChildren(ATarget);
  }
  fConnecting = Disconnect(ASource);
  InternalConnectNode(ASource, ATarget, AMode);
  if (fConnecting) {
    // A connection that did not take the node: it goes back where nothing refers to it.
    ForgetNode(ASource);
    fConnecting.reset();
  }
  DoNodeMoved(ASource);
  Changed();
}

// Accepts only nodes dragged from this same tree, and a missing target means the root. For a drop
// after T of X and Y, Y is placed first and then X, which gives T, X, Y.
void TBaseVirtualTree::ProcessDrop(const TVTDragDataObject& ADataObject, PVirtualNode ATarget, int& AEffect,
                                   TVTNodeAttachMode AMode) {
  if (ADataObject.SourceTree != this || AMode == TVTNodeAttachMode::amNoWhere) {
    AEffect = DROPEFFECT_NONE;
    return;
  }
  PVirtualNode target = ATarget ? ATarget : fRoot.get();
  // A copy, because ForgetNode edits the tree's own drag list, which could be the one passed in.
  const std::vector<PVirtualNode> nodes = ADataObject.Nodes;
  // After a node the later ones follow it: placed in reverse, they keep their order.
  if (AMode == TVTNodeAttachMode::amInsertAfter)
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) MoveTo(*it, target, AMode);
  else
    for (PVirtualNode node : nodes) MoveTo(node, target, AMode);
}

bool TBaseVirtualTree::DoDragAllowed(PVirtualNode ANode, int AColumn) {
  // Dragging is refused unless an OnDragAllowed handler permits it.
  bool allowed = false;
  if (OnDragAllowed) OnDragAllowed(this, ANode, AColumn, allowed);
  return allowed;
}

void TBaseVirtualTree::DoDragDrop(TObject* ASource, const TVTDragDataObject* ADataObject,
                                  const std::vector<Cardinal>& AFormats, TShiftState AShift, TPoint APoint, int& AEffect,
                                  TDropMode AMode) {
  if (OnDragDrop) OnDragDrop(this, ASource, ADataObject, AFormats, AShift, APoint, AEffect, AMode);
}

// Dragging a selected node takes along the other selected ones, in row order; those hidden in
// collapsed branches stay out. Dragging an unselected node takes that node alone.
bool TBaseVirtualTree::BeginDrag(PVirtualNode ANode) {
  if (!ANode || ANode == fRoot.get() || !DoDragAllowed(ANode, NoColumn)) return false;
  fDragData.SourceTree = this;
  fDragData.Nodes.clear();
  if (Selected(ANode)) {
    for (PVirtualNode node : VisibleRows())
      if (Selected(node)) fDragData.Nodes.push_back(node);
  } else {
    fDragData.Nodes.push_back(ANode);
  }
  fDragData.Formats = {CF_VIRTUALTREE};
  return true;
}

void TBaseVirtualTree::CancelDrag() {
  fDragData = TVTDragDataObject{};
  fDropTarget = nullptr;
  Invalidate();
}

void TBaseVirtualTree::DragDrop(int AX, int AY, TShiftState AShift) {
  if (!Dragging()) return;
  // The handler reads a copy, so its list stays whole even if CancelDrag resets fDragData
  // meanwhile.
  const TVTDragDataObject data = fDragData;
  fDropTarget = GetNodeAt(AX, AY);
  int effect = DROPEFFECT_MOVE;
  try {
    DoDragDrop(this, &data, data.Formats, AShift, TPoint{AX, AY}, effect, DropModeAt(AX, AY));
  } catch (...) {
    // The drag state is also cleared when a handler throws; otherwise the tree would remain in its
    // drag.
    CancelDrag();
    throw;
  }
  CancelDrag();
}

PVirtualNode TBaseVirtualTree::GetNodeAt(int AX, int AY) {
  if (AX < 0 || AY < 0 || AX >= ClientWidth() || AY >= ClientHeight()) return nullptr;
  const std::vector<PVirtualNode> rows = VisibleRows();
  // With the top row at 3 and rows 18 pixels high, y = 40 gives 3 + 40 / 18 = row 5. Negative
  // coordinates are turned away above, before the cast to an unsigned type.
  const size_t row = static_cast<size_t>(fTopRow + AY / fNodeHeight);
  return row < rows.size() ? rows[row] : nullptr;
}

TDropMode TBaseVirtualTree::DropModeAt(int AX, int AY) {
  if (!GetNodeAt(AX, AY)) return TDropMode::dmNowhere;
  // Rows start at y = 0 whatever the scroll position, so the remainder is the offset within the
  // row. At a height of 18 the quarter is 4: offsets 0 to 3 mean above, 14 to 17 below, and 4 to
  // 13 on the node.
  const int within = AY % fNodeHeight;
  if (within < fNodeHeight / 4) return TDropMode::dmAbove;
  if (within >= fNodeHeight - fNodeHeight / 4) return TDropMode::dmBelow;
  return TDropMode::dmOnNode;
}

// A node inside a collapsed branch gives an empty rectangle. One that is scrolled away gives a
// rectangle outside the client area: row 1 with the top at 3 and a height of 18 starts at -36.
TRect TBaseVirtualTree::GetDisplayRect(PVirtualNode ANode) {
  const std::vector<PVirtualNode> rows = VisibleRows();
  auto it = std::find(rows.begin(), rows.end(), ANode);
  if (it == rows.end()) return TRect{};
  const int top = (static_cast<int>(it - rows.begin()) - fTopRow) * fNodeHeight;
  return TRect{0, top, ClientWidth(), top + fNodeHeight};
}

void TBaseVirtualTree::SetIndent(int AValue) {
  // At least 10, so that the 9-pixel button fits into its column.
  fIndent = std::max(10, AValue);
  Changed();
}

// Counts whole rows only, and at least 1, so paging moves on even in a very low window.
int TBaseVirtualTree::RowCountInView() const { return std::max(1, ClientHeight() / fNodeHeight); }

void TBaseVirtualTree::SetTopRow(int AValue) {
  const int rows = static_cast<int>(VisibleRows().size());
  const int top = std::max(0, std::min(AValue, rows - RowCountInView()));
  if (top == fTopRow) return;
  fTopRow = top;
  Changed();
}

void TBaseVirtualTree::UpdateScrollBars() {
  const int rows = static_cast<int>(VisibleRows().size());
  // Clamped here directly, not through SetTopRow, which would call Changed and so return to this
  // method.
  fTopRow = std::max(0, std::min(fTopRow, rows - RowCountInView()));
  const bool vert = rows > RowCountInView();
  if (vert != HasScrollBar(SB_VERT)) SetScrollBarsShown(false, vert);
  // The last row is the end of the range and the view is the page. For 20 rows with 6 in view the
  // range ends at 19, and the furthest position 19 - 6 + 1 = 14 equals the limit used for fTopRow.
  SetScrollInfo(SB_VERT, 0, std::max(0, rows - 1), RowCountInView(), fTopRow);
}

void TBaseVirtualTree::Changed() {
  UpdateScrollBars();
  Invalidate();
}

void TBaseVirtualTree::DrawButtonBitmaps(TBitmap& APlus, TBitmap& AMinus, TBitmap& AHotPlus, TBitmap& AHotMinus) {
  PlainButtons();
  // PrepareButtons passes the fButtons themselves, so a bitmap that is its own source is skipped.
  if (&APlus != &fButtons[0]) APlus.Assign(fButtons[0]);
  if (&AMinus != &fButtons[1]) AMinus.Assign(fButtons[1]);
  if (&AHotPlus != &fButtons[2]) AHotPlus.Assign(fButtons[2]);
  if (&AHotMinus != &fButtons[3]) AHotMinus.Assign(fButtons[3]);
}

void TBaseVirtualTree::PlainButtons() {
  // Bit 0 of the index means minus and bit 1 means hot: 0 plus, 1 minus, 2 hot plus, 3 hot minus.
  // PaintRow builds its index the same way.
  for (int i = 0; i < 4; ++i) {
    fButtons[i].SetSize(9, 9);
    TCanvas& c = fButtons[i].Canvas();
    c.Brush.Color = Color();
    c.FillRect(TRect{0, 0, 9, 9});
    c.Brush.Color = i >= 2 ? nx_graphics::clHighlight : nx_graphics::clBtnShadow;
    c.FrameRect(TRect{0, 0, 9, 9});
    c.Brush.Color = nx_graphics::clWindowText;
    c.FillRect(TRect{2, 4, 7, 5});
    if ((i & 1) == 0) c.FillRect(TRect{4, 2, 5, 7});
  }
}

void TBaseVirtualTree::PrepareButtons() {
  // Remembered so that Paint can tell when the answer changes and have the buttons drawn again.
  fButtonsByDescendant = DescendantDrawsButtons();
  if (!fButtonsByDescendant) {
    PlainButtons();
    return;
  }
  for (TBitmap& b : fButtons) b.SetSize(9, 9);
  DrawButtonBitmaps(fButtons[0], fButtons[1], fButtons[2], fButtons[3]);
}

void TBaseVirtualTree::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  PrepareButtons();
  UpdateScrollBars();
}

void TBaseVirtualTree::PaintRow(TCanvas& ACanvas, PVirtualNode ANode, const TRect& ARow) {
  const unsigned paint = TreeOptionsObject().PaintOptions;
  const int shift = (paint & toShowRoot) ? 1 : 0;
  const int level = GetNodeLevel(ANode);
  TVTColors& colors = Colors();
  // A top-level node without toShowRoot has no column to its left, so it gets no button.
  if ((paint & toShowButtons) && (ANode->States & vsHasChildren) && level + shift > 0) {
    const int index = ((ANode->States & vsExpanded) ? 1 : 0) + (ANode == fHot && (paint & toHotTrack) ? 2 : 0);
    // Centres the button in the column before the text. With an indent of 18, level 1 and
    // toShowRoot, x is 18 + 4 = 22, and the content starts at 2 * 18 + 2 = 38.
    const int x = (level + shift - 1) * fIndent + (fIndent - 9) / 2;
    ACanvas.Draw(x, ARow.Top + (fNodeHeight - 9) / 2, fButtons[index].Surface());
  }
  int x = (level + shift) * fIndent + 2;
  if (fImages) {
    bool ghosted = false;
    const int image = DoGetImageIndex(ANode, Selected(ANode) ? TVTImageKind::ikSelected : TVTImageKind::ikNormal,
                                      NoColumn, ghosted);
    if (image >= 0) fImages->Draw(ACanvas, x, ARow.Top + (fNodeHeight - fImages->Height()) / 2, image);
    // The width is reserved even without an image, so the texts of one level line up.
    x += fImages->Width() + 2;
  }
  const String text = DoGetNodeText(ANode, NoColumn);
  // Six extra pixels leave a margin of three on each side of the text, which is drawn at Left + 3.
  const TRect textRect{x, ARow.Top, std::min(ARow.Right, x + ACanvas.TextWidth(text) + 6), ARow.Bottom};
  const bool focused = Focused();
  TColor back = Color();
  TColor font = Font().Color;
  if (ANode == fDropTarget && Dragging()) {
    back = colors.GetColor(TVTColor::DropTargetColor);
    font = colors.GetColor(TVTColor::SelectionTextColor);
  } else if (Selected(ANode)) {
    back = colors.GetColor(focused ? TVTColor::FocusedSelectionColor : TVTColor::UnfocusedSelectionColor);
    font = colors.GetColor(focused ? TVTColor::SelectionTextColor : TVTColor::UnfocusedColor);
  } else if (ANode == fHot && (paint & toHotTrack)) {
    font = colors.GetColor(TVTColor::HotColor);
  }
  // Comes after the choice above, so a disabled control overrides the font colour of any state.
  if (!Enabled()) font = colors.GetColor(TVTColor::DisabledColor);
  ACanvas.Brush.Color = back;
  ACanvas.FillRect(textRect);
  ACanvas.Font.Color = font;
  ACanvas.TextRect(textRect, textRect.Left + 3, ARow.Top + (fNodeHeight - ACanvas.TextHeight(u"Wy")) / 2, text);
  if (focused && ANode == fFocused) {
    ACanvas.Brush.Color = colors.GetColor(TVTColor::FocusedSelectionBorderColor);
    ACanvas.FrameRect(textRect);
  }
}

void TBaseVirtualTree::Paint(TCanvas& ACanvas) {
  // The look may have changed since the buttons were drawn.
  if (fButtons[0].Empty() || fButtonsByDescendant != DescendantDrawsButtons()) PrepareButtons();
  ACanvas.Font = Font();
  ACanvas.Brush.Color = Color();
  ACanvas.FillRect(ClientRect());
  const std::vector<PVirtualNode> rows = VisibleRows();
  // One row more than fits, so a partly visible one is drawn: 100 pixels at 18 per row hold 5
  // whole rows, and the sixth is cut off.
  const int last = std::min(static_cast<int>(rows.size()), fTopRow + ClientHeight() / fNodeHeight + 1);
  for (int i = fTopRow; i < last; ++i)
    PaintRow(ACanvas, rows[static_cast<size_t>(i)],
             TRect{0, (i - fTopRow) * fNodeHeight, ClientWidth(), (i - fTopRow + 1) * fNodeHeight});
}

// The same keys that KeyDown handles; a key added there belongs here as well.
bool TBaseVirtualTree::WantsKey(Word AKey) const {
  return AKey == VK_UP || AKey == VK_DOWN || AKey == VK_LEFT || AKey == VK_RIGHT || AKey == VK_HOME ||
         AKey == VK_END || AKey == VK_PRIOR || AKey == VK_NEXT;
}

void TBaseVirtualTree::KeyDown(Word& AKey, TShiftState AShift) {
  TScrollingWinControl::KeyDown(AKey, AShift);
  const std::vector<PVirtualNode> rows = VisibleRows();
  // The inherited method runs first and may have consumed the key by setting it to 0.
  if (rows.empty() || AKey == 0) return;
  auto rowOf = [&](PVirtualNode ANode) {
    auto it = std::find(rows.begin(), rows.end(), ANode);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
  };
  auto go = [&](int ARow) {
    // Clamping lets callers pass any row. Without a focused node row is -1, so Down goes to row 0,
    // and Up asks for -2 and also lands on row 0.
    PVirtualNode node = rows[static_cast<size_t>(std::max(0, std::min(ARow, static_cast<int>(rows.size()) - 1)))];
    SetSelected(node, true);
    SetFocusedNode(node);
  };
  const int row = rowOf(fFocused);
  switch (AKey) {
    case VK_UP: go(row - 1); break;
    case VK_DOWN: go(row + 1); break;
    case VK_PRIOR: go(row - RowCountInView()); break;
    case VK_NEXT: go(row + RowCountInView()); break;
    case VK_HOME: go(0); break;
    case VK_END: go(static_cast<int>(rows.size()) - 1); break;
    case VK_LEFT:
      if (Expanded(fFocused))
        SetExpanded(fFocused, false);
      else if (fFocused && fFocused->Parent != fRoot.get())
        go(rowOf(fFocused->Parent));
      break;
    case VK_RIGHT:
      if (HasChildren(fFocused) && !Expanded(fFocused))
        SetExpanded(fFocused, true);
      else if (fFocused && ChildCount(fFocused) > 0)
        go(rowOf(fFocused) + 1);
      break;
    default: return;
  }
  // Marks the key as used, even where it had no effect, such as Left on a collapsed top-level
  // node.
  AKey = 0;
}

void TBaseVirtualTree::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (CanFocus() && !Focused()) SetFocus();
  PVirtualNode node = GetNodeAt(AX, AY);
  fPressed = node;
  fPressPoint = TPoint{AX, AY};
  if (node && AButton == TMouseButton::mbLeft) {
    const unsigned paint = TreeOptionsObject().PaintOptions;
    // Left edge of the column in which PaintRow draws the button; a click anywhere in that column
    // counts. The value is negative when there is no such column, which the test below rejects.
    const int cell = (GetNodeLevel(node) + ((paint & toShowRoot) ? 1 : 0) - 1) * fIndent;
    if ((paint & toShowButtons) && HasChildren(node) && cell >= 0 && AX >= cell && AX < cell + fIndent) {
      SetExpanded(node, !Expanded(node));
      // A press on the button must not turn into a drag of the node.
      fPressed = nullptr;
    } else {
      SetSelected(node, true);
      SetFocusedNode(node);
    }
  }
  TScrollingWinControl::MouseDown(AButton, AShift, AX, AY);
}

void TBaseVirtualTree::MouseMove(TShiftState AShift, int AX, int AY) {
  TScrollingWinControl::MouseMove(AShift, AX, AY);
  PVirtualNode node = GetNodeAt(AX, AY);
  if (node != fHot) {
    fHot = node;
    Invalidate();
  }
  if (Dragging()) {
    if (node != fDropTarget) {
      fDropTarget = node;
      Invalidate();
    }
    return;
  }
  // A drag begins when the pressed node is pulled more than 4 pixels away.
  if (fPressed && (AShift & ssLeft) && (std::abs(AX - fPressPoint.X) > 4 || std::abs(AY - fPressPoint.Y) > 4)) {
    PVirtualNode pressed = fPressed;
    // Cleared before BeginDrag, so a refused drag is not asked for again on each further move.
    fPressed = nullptr;
    BeginDrag(pressed);
  }
}

void TBaseVirtualTree::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  fPressed = nullptr;
  if (Dragging() && AButton == TMouseButton::mbLeft) DragDrop(AX, AY, AShift);
  TScrollingWinControl::MouseUp(AButton, AShift, AX, AY);
}

void TBaseVirtualTree::DblClick() {
  if ((TreeOptionsObject().MiscOptions & toToggleOnDblClick) && fFocused && HasChildren(fFocused))
    SetExpanded(fFocused, !Expanded(fFocused));
  TScrollingWinControl::DblClick();
}

void TBaseVirtualTree::Resize() {
  TScrollingWinControl::Resize();
  UpdateScrollBars();
}

void TBaseVirtualTree::DoEnter() {
  // Selection colours and the focus frame depend on whether the control has the focus, so the rows
  // need repainting.
  Invalidate();
  TScrollingWinControl::DoEnter();
}

void TBaseVirtualTree::DoExit() {
  Invalidate();
  TScrollingWinControl::DoExit();
}

void TBaseVirtualTree::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_VSCROLL: {
      const int top = RowScrollTarget(AMessage.WParamLo(), fTopRow, RowCountInView(), ThumbPos(SB_VERT, AMessage.WParamHi()),
                                       static_cast<int>(VisibleRows().size()));
      // A negative target leaves the view where it is.
      if (top >= 0) SetTopRow(top);
      return;
    }
    case WM_MOUSEWHEEL:
      // The high word is a signed distance: -120 arrives as 65416 and has to be cast back.
      // Negative scrolls down three rows, anything else up three, and SetTopRow keeps the result
      // in range.
      SetTopRow(fTopRow + (static_cast<int16_t>(AMessage.WParamHi()) < 0 ? 3 : -3));
      return;
    default: break;
  }
  TScrollingWinControl::WndProc(AMessage);
}

// ---- TCustomVirtualStringTree

String TCustomVirtualStringTree::DoGetNodeText(PVirtualNode ANode, int AColumn) {
  // The text stays empty when no OnGetText handler is set.
  String text;
  DoGetText(ANode, AColumn, TVSTTextType::ttNormal, text);
  return text;
}

void TCustomVirtualStringTree::DoGetText(PVirtualNode ANode, int AColumn, TVSTTextType ATextType, String& AText) {
  if (OnGetText) OnGetText(this, ANode, AColumn, ATextType, AText);
}

}  // namespace nx_widgets

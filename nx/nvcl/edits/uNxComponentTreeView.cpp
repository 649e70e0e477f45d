/*
 * Keeps a tree of hierarchical components and the nodes that show it in step while components are
 * added, deleted or moved. A node's data slot holds a bare component pointer, read back by
 * ComponentOf. Child nodes are made late by DoInitChildren, and VisibleChildCount decides there
 * and in DoInitNode what is shown. A move runs through three hooks of the base tree in order:
 * DoNodeMoving tests it and records both nodes, InternalConnectNode records the attach mode,
 * DoNodeMoved repeats the move on the components. Keyboard moves and drops both rely on that path,
 * so the rules stand in one place.
 */
#include "nx/nvcl/edits/uNxComponentTreeView.h"

#include "nx/nvcl/base/ZUDMessageBox.h"
#include "nx/zud/runtime/uError.h"
#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

using nx_widgets::TDropMode;
using nx_widgets::TVTImageKind;

const char16_t* const SNxComponentTreeCannotAccept = u"Triedu %s nie je možné zaradiť do triedy %s!";
const char16_t* const SNxComponentTreeMoveCaption = u"Upozornenie";
const char16_t* const SNxComponentTreeCannotMove = u"Požadovaný presun nie je možné vykonať.";

TNxComponentTreeView::TNxComponentTreeView(TComponent* AOwner) : TNALVirtualStringTree(AOwner) {
  OnDragAllowed = [this](nx_widgets::TBaseVirtualTree*, PVirtualNode ANode, int, bool& AAllowed) {
    TreeDragAllowed(ANode, AAllowed);
  };
  OnDragDrop = [this](nx_widgets::TBaseVirtualTree*, TObject* ASource, const nx_widgets::TVTDragDataObject* AData,
                      const std::vector<Cardinal>&, nx_widgets::TShiftState, nx_graphics::TPoint, int& AEffect,
                      TDropMode AMode) { TreeDragDrop(ASource, AData, AEffect, AMode); };
}

// The slot must have been filled with a TNxHierarchicalComponent pointer, as the AddChild calls
// here do, because the cast from void* cannot check it. A node without data gives nil, which
// callers test.
TNxHierarchicalComponent* TNxComponentTreeView::ComponentOf(PVirtualNode ANode) const {
  void** data = GetNodeData(ANode);
  return data ? static_cast<TNxHierarchicalComponent*>(*data) : nullptr;
}

void TNxComponentTreeView::Load(TNxHierarchicalComponent* ARootComponent) {
  Clear();
  // The slot size is set while the tree is empty, before AddChild writes the first pointer into a
  // node.
  SetNodeDataSize(static_cast<int>(sizeof(void*)));
  PVirtualNode top = AddChild(nullptr, ARootComponent);
  fRootComponent = ARootComponent;
  // Initialising the top node again runs DoInitNode, which sets its has-children mark; expanding
  // it afterwards then finds children to open.
  ReinitNode(top, false);
  SetExpanded(top, true);
  Invalidate();
}

// Without a handler, or with one that leaves the result alone, the component is shown.
bool TNxComponentTreeView::IsHidden(TNxHierarchicalComponent* AComponent) {
  bool hidden = false;
  if (OnNodeIsHidden) OnNodeIsHidden(this, AComponent, hidden);
  return hidden;
}

// Counts direct children only. With five children of which two are hidden the answer is 3; when
// OnNodeHasChildren says no it is 0, whatever the list holds. A nil component counts 0, which
// spares callers a test of their own.
int TNxComponentTreeView::VisibleChildCount(TNxHierarchicalComponent* AComponent) {
  if (!AComponent) return 0;
  bool has = true;
  if (OnNodeHasChildren) OnNodeHasChildren(this, AComponent, has);
  if (!has) return 0;
  int count = AComponent->Count();
  if (OnNodeIsHidden)
    for (Integer i = 0; i < AComponent->Count(); ++i)
      if (IsHidden(AComponent->GetItem(i))) --count;
  return count;
}

void TNxComponentTreeView::DoInitNode(PVirtualNode AParent, PVirtualNode ANode,
                                      nx_widgets::TVirtualNodeInitStates& AInitStates) {
  TNALVirtualStringTree::DoInitNode(AParent, ANode, AInitStates);
  // A node may be initialised again, as Load does with the top node; child nodes left from before
  // would then stand beside the new ones.
  DeleteChildren(ANode);
  if (VisibleChildCount(ComponentOf(ANode)) > 0)
    AInitStates |= nx_widgets::ivsHasChildren;
  else
    AInitStates &= ~nx_widgets::ivsHasChildren;
}

// Makes the child nodes itself instead of leaving the base tree to add blank ones, because each
// node needs its component in the slot. The count handed back must equal the number of nodes added
// here, so this loop and VisibleChildCount have to skip the same components.
void TNxComponentTreeView::DoInitChildren(PVirtualNode ANode, Cardinal& AChildCount) {
  TNALVirtualStringTree::DoInitChildren(ANode, AChildCount);
  TNxHierarchicalComponent* component = ComponentOf(ANode);
  AChildCount = static_cast<Cardinal>(VisibleChildCount(component));
  // Also covers a nil component, whose count is 0, before the loop dereferences it.
  if (AChildCount == 0) return;
  for (Integer i = 0; i < component->Count(); ++i) {
    TNxHierarchicalComponent* child = component->GetItem(i);
    if (IsHidden(child)) continue;
    PVirtualNode node = AddChild(ANode, child);
    // A node marked as initialized no longer passes through DoInitNode, so its has-children mark
    // is worked out here; without it the node would show no expand button.
    node->States |= nx_widgets::vsInitialized;
    if (VisibleChildCount(child) > 0) node->States |= nx_widgets::vsHasChildren;
  }
}

void TNxComponentTreeView::DoGetText(PVirtualNode ANode, int AColumn, nx_widgets::TVSTTextType ATextType, String& AText) {
  TNxHierarchicalComponent* component = ComponentOf(ANode);
  // The display name serves a tree without columns; text for a real column comes from the base
  // class.
  if (AColumn == nx_widgets::NoColumn && component) {
    AText = component->GetDisplayName();
    return;
  }
  TNALVirtualStringTree::DoGetText(ANode, AColumn, ATextType, AText);
}

int TNxComponentTreeView::DoGetImageIndex(PVirtualNode ANode, TVTImageKind AKind, int AColumn, bool& AGhosted) {
  if (AColumn != 0 && AColumn != nx_widgets::NoColumn)
    return TNALVirtualStringTree::DoGetImageIndex(ANode, AKind, AColumn, AGhosted);
  TNxHierarchicalComponent* component = ComponentOf(ANode);
  // An image index of -1 means that no picture is drawn.
  if (!component) return -1;
  switch (AKind) {
    case TVTImageKind::ikNormal:
    case TVTImageKind::ikSelected: return component->GetImageIndex();
    case TVTImageKind::ikState: return component->GetStateIndex();
    default: return -1;
  }
}

void TNxComponentTreeView::DoAfterCreateComponent(TNxHierarchicalComponent*& AComponent) {
  if (AfterCreateComponent) AfterCreateComponent(this, AComponent);
}

// Adds the children that a new component brings with it. Each goes through AddComponentToNode,
// which calls this method again, so children may bring children of their own; the chain of classes
// has to end somewhere.
void TNxComponentTreeView::DoAfterAddComponent(PVirtualNode& ANode) {
  if (AfterAddComponent) AfterAddComponent(this, ANode);
  TNxHierarchicalComponent* component = ComponentOf(ANode);
  if (!component) return;
  TNxHierarchicalComponentClassArray classes;
  component->AppendChildComponents(classes);
  if (classes.empty()) return;
  for (const TNxHierarchicalComponentClass& cls : classes) AddComponentToNode(ANode, cls);
  // Every nested add moved focus and selection to its own node; they return to the node that was
  // added first.
  ClearSelection();
  SetFocusedNode(ANode);
  SetSelected(ANode, true);
}

PVirtualNode TNxComponentTreeView::AddComponentToNode(PVirtualNode ANode, const TNxHierarchicalComponentClass& AClass) {
  NX_ASSERT(ANode != nullptr && static_cast<bool>(AClass), SAssertionFailure);
  if (fReadOnly) return nullptr;
  TNxHierarchicalComponent* parent = ComponentOf(ANode);
  NX_ASSERT(parent != nullptr, SAssertionFailure);
  // The class is asked through a new component of it, kept only when it accepts.
  std::unique_ptr<TNxHierarchicalComponent> made(AClass());
  NX_ASSERT(made != nullptr, SAssertionFailure);
  // A refusal throws while the unique_ptr still owns the new component, so it is freed and neither
  // tree has changed. The message names the new component's class first, then the parent's.
  if (!made->CanAcceptParentComponent(parent))
    throw NxError::CreateFmt(cNxComponentTreeCannotAcceptCode, SNxComponentTreeCannotAccept, esSerious,
                             {made->ClassName(), parent->ClassName()});
  // Expanding comes before parent->Add. Expansion may run DoInitChildren, which lists the parent's
  // components; if the new one were already among them it would get a node there and a second one
  // from AddChild below.
  SetExpanded(ANode, true);
  TNxHierarchicalComponent* component = made.release();
  if (fRootComponent) fRootComponent->InsertComponent(component);
  // The hook runs before the component joins its parent and takes the pointer by reference, so Add
  // and AddChild work with whatever it leaves there.
  DoAfterCreateComponent(component);
  parent->Add(component);
  PVirtualNode node = AddChild(ANode, component);
  ClearSelection();
  SetFocusedNode(node);
  SetSelected(node, true);
  fLastInsertedClass = AClass;
  DoAfterAddComponent(node);
  return node;
}

PVirtualNode TNxComponentTreeView::AddComponentToFocusedNode(const TNxHierarchicalComponentClass& AClass) {
  NX_ASSERT(static_cast<bool>(AClass), SAssertionFailure);
  if (fReadOnly || !FocusedNode()) return nullptr;
  return AddComponentToNode(FocusedNode(), AClass);
}

void TNxComponentTreeView::DeleteFocusedNode() {
  PVirtualNode node = FocusedNode();
  // Nodes directly under the tree's invisible root node are top nodes, and these stay.
  if (fReadOnly || !node || node->Parent == RootNode()) return;
  TNxHierarchicalComponent* component = ComponentOf(node);
  if (!component || !component->CanDelete()) return;
  // The node goes first, so that the tree does not hold a slot pointing to a freed component.
  DeleteNode(node);
  TObject::Free(component);
}

// Decides whether a move may happen, for keyboard and mouse alike. Beside the target the new
// parent is the target's parent; for the other modes it is the target itself. Both nodes and the
// answer are recorded even on a refusal, since MoveFocusedNode reads fNodeMoved afterwards.
bool TNxComponentTreeView::DoNodeMoving(PVirtualNode ANode, PVirtualNode ATarget, TVTNodeAttachMode AMode) {
  TNxHierarchicalComponent* component = ComponentOf(ANode);
  TNxHierarchicalComponent* target = ComponentOf(ATarget);
  bool result = component && target && component->CanChangePosition();
  if (result) {
    TNxHierarchicalComponent* newParent =
        AMode == TVTNodeAttachMode::amInsertBefore || AMode == TVTNodeAttachMode::amInsertAfter ? target->Parent() : target;
    // Beside the root component there is no parent to take the node.
    result = newParent != nullptr && component->CanMoveToParent(newParent);
    // The class test is needed only for a new parent; reordering among siblings skips it.
    if (result && newParent != component->Parent()) result = component->CanAcceptParentComponent(newParent);
  }
  fMovedNode = ANode;
  fMovedToNode = ATarget;
  fNodeMoved = result;
  return result;
}

void TNxComponentTreeView::InternalConnectNode(PVirtualNode ANode, PVirtualNode ADestination, TVTNodeAttachMode AMode) {
  // DoNodeMoved receives just the node, so the mode is kept for it here.
  fMovedMethod = AMode;
  TNALVirtualStringTree::InternalConnectNode(ANode, ADestination, AMode);
}

void TNxComponentTreeView::DoNodeMoved(PVirtualNode ANode) {
  TNALVirtualStringTree::DoNodeMoved(ANode);
  TNxHierarchicalComponent* component = ComponentOf(fMovedNode);
  TNxHierarchicalComponent* target = ComponentOf(fMovedToNode);
  if (!component || !target) return;
  // The component leaves its old parent before the target's index is read. Moving A behind C in A,
  // B, C: once A is gone C has index 1, and inserting at 2 gives B, C, A. An index read earlier
  // would be 3, past the end.
  if (TNxHierarchicalComponent* parent = component->Parent()) parent->Remove(component);
  switch (fMovedMethod) {
    // The target has a parent here, because DoNodeMoving refuses a place beside a component
    // without one.
    case TVTNodeAttachMode::amInsertBefore: target->Parent()->Insert(target->ItemIndex(), component); break;
    case TVTNodeAttachMode::amInsertAfter: target->Parent()->Insert(target->ItemIndex() + 1, component); break;
    case TVTNodeAttachMode::amAddChildFirst: target->Insert(0, component); break;
    case TVTNodeAttachMode::amAddChildLast: target->Add(component); break;
    case TVTNodeAttachMode::amNoWhere: break;
  }
}

bool TNxComponentTreeView::MoveFocusedNode(TNxMoveDirection ADirection) {
  PVirtualNode node = FocusedNode();
  if (fReadOnly || !node) return false;
  TNxHierarchicalComponent* component = ComponentOf(node);
  // Reset first, because a move with no neighbour to go to never reaches DoNodeMoving and would
  // otherwise report the previous result.
  fNodeMoved = false;
  if (component && component->CanChangePosition()) {
    switch (ADirection) {
      case TNxMoveDirection::mdUp:
        if (PVirtualNode prev = GetPreviousSibling(node)) MoveTo(node, prev, TVTNodeAttachMode::amInsertBefore);
        break;
      case TNxMoveDirection::mdDown:
        if (PVirtualNode next = GetNextSibling(node)) MoveTo(node, next, TVTNodeAttachMode::amInsertAfter);
        break;
      case TNxMoveDirection::mdLeft:
        // The top node has level 0 and its children level 1, which cannot leave it. A node of
        // level 2 lands right after its parent, at level 1.
        if (GetNodeLevel(node) > 1) MoveTo(node, node->Parent, TVTNodeAttachMode::amInsertAfter);
        break;
      case TNxMoveDirection::mdRight:
        if (PVirtualNode prev = GetPreviousSibling(node)) MoveTo(node, prev, TVTNodeAttachMode::amAddChildLast);
        break;
    }
    ClearSelection();
    SetSelected(node, true);
    SetFocusedNode(node);
  }
  // The warning covers a refusal by the component, one by DoNodeMoving and a missing neighbour,
  // such as moving the first sibling up. A read-only tree or one without focus has returned
  // earlier, silently.
  if (!fNodeMoved)
    ZUDMessageBox::ShowMessage(SNxComponentTreeMoveCaption, SNxComponentTreeCannotMove, mdWarning, false,
                               nx_widgets::GetParentForm(this));
  return fNodeMoved;
}

void TNxComponentTreeView::TreeDragAllowed(PVirtualNode ANode, bool& AAllowed) {
  AAllowed = !fReadOnly && ComponentOf(ANode) != fRootComponent;
}

void TNxComponentTreeView::TreeDragDrop(TObject* ASource, const nx_widgets::TVTDragDataObject* ADataObject, int& AEffect,
                                        TDropMode AMode) {
  PVirtualNode target = DropTargetNode();
  // Only nodes dragged within this same tree are taken; another source's nodes may hold something
  // else in their slots.
  if (!ADataObject || ASource != this || !target) return;
  AEffect = nx_widgets::DROPEFFECT_MOVE;
  TVTNodeAttachMode mode = TVTNodeAttachMode::amNoWhere;
  switch (AMode) {
    case TDropMode::dmAbove: mode = TVTNodeAttachMode::amInsertBefore; break;
    case TDropMode::dmOnNode: mode = TVTNodeAttachMode::amAddChildLast; break;
    case TDropMode::dmBelow: mode = TVTNodeAttachMode::amInsertAfter; break;
    case TDropMode::dmNowhere: break;
  }
  // Nothing can stand beside the root component, so a drop above it becomes its first child and
  // the other drops on it become its last.
  if (ComponentOf(target) == fRootComponent)
    mode = mode == TVTNodeAttachMode::amInsertBefore ? TVTNodeAttachMode::amAddChildFirst : TVTNodeAttachMode::amAddChildLast;
  if (ADataObject->Offers(nx_widgets::CF_VIRTUALTREE)) ProcessDrop(*ADataObject, target, AEffect, mode);
}

}  // namespace nx_nvcl

// The component tree view: a string tree that shows a tree of hierarchical components, one
// node per component (the node's data slot holds it), the top node the root component.
// Children are listed when a node is first expanded; a component the program hides
// (OnNodeIsHidden) gets no node, and OnNodeHasChildren may say a component shows none.
// Components are added under a node (the new component's class must accept the parent:
// NxError 2603 otherwise), deleted, and moved by the keyboard commands or by dragging nodes
// within the tree; each component may refuse to move or to be deleted, and a refused move
// is told to the user. While ReadOnly nothing is added, deleted or moved.
#pragma once

#include "base/lib/Core/shared/uBaseObjects.h"
#include "nx/nvcl/edits/uNALVirtualStringTree.h"

namespace nx_nvcl {

using nx_widgets::TVTNodeAttachMode;

enum class TNxMoveDirection { mdUp, mdDown, mdLeft, mdRight };

// The resource texts of the tree.
extern const char16_t* const SNxComponentTreeCannotAccept;  // 61749 "Triedu %s nie je možné zaradiť do triedy %s!"
extern const char16_t* const SNxComponentTreeMoveCaption;   // 64082 "Upozornenie"
extern const char16_t* const SNxComponentTreeCannotMove;    // 61748 "Požadovaný presun nie je možné vykonať."
constexpr Integer cNxComponentTreeCannotAcceptCode = 2603;

class TNxComponentTreeView;
using TNxAfterAddComponentEvent = std::function<void(nx_widgets::TCustomVirtualStringTree* ATreeView, PVirtualNode& ANode)>;
using TNxAfterCreateComponentEvent =
    std::function<void(nx_widgets::TCustomVirtualStringTree* ATreeView, TNxHierarchicalComponent*& AComponent)>;
using TNxComponentTreeViewNodeTestEvent =
    std::function<void(TNxComponentTreeView* ATreeView, TNxHierarchicalComponent* AComponent, bool& AResult)>;

class TNxComponentTreeView : public TNALVirtualStringTree {
 public:
  explicit TNxComponentTreeView(TComponent* AOwner);

  // Shows the tree of ARootComponent (not owned) with its top node expanded.
  void Load(TNxHierarchicalComponent* ARootComponent);
  TNxHierarchicalComponent* RootComponent() const { return fRootComponent; }
  // The component of a node; nil for none.
  TNxHierarchicalComponent* ComponentOf(PVirtualNode ANode) const;
  // The children of the component that get a node.
  int VisibleChildCount(TNxHierarchicalComponent* AComponent);

  // A new component of AClass under the node's component (owned by the root component),
  // focused and selected; nil while ReadOnly. Raises NxError 2603 when the class refuses
  // the parent (nothing is kept then).
  PVirtualNode AddComponentToNode(PVirtualNode ANode, const TNxHierarchicalComponentClass& AClass);
  // The same under the focused node; nil while ReadOnly or with nothing focused.
  PVirtualNode AddComponentToFocusedNode(const TNxHierarchicalComponentClass& AClass);
  // Deletes the focused node and frees its component when the component allows it; never
  // the top node.
  void DeleteFocusedNode();
  // Moves the focused node among its siblings (up, down), out of its parent (left) or into
  // its previous sibling (right); a refused or impossible move shows the warning and
  // answers False.
  bool MoveFocusedNode(TNxMoveDirection ADirection);

  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool AValue) { fReadOnly = AValue; }
  const TNxHierarchicalComponentClass& LastInsertedClass() const { return fLastInsertedClass; }
  // The result of the last move test.
  bool NodeMoved() const { return fNodeMoved; }

  TNxAfterAddComponentEvent AfterAddComponent;
  TNxAfterCreateComponentEvent AfterCreateComponent;
  TNxComponentTreeViewNodeTestEvent OnNodeHasChildren;
  TNxComponentTreeViewNodeTestEvent OnNodeIsHidden;

 protected:
  void DoInitNode(PVirtualNode AParent, PVirtualNode ANode, nx_widgets::TVirtualNodeInitStates& AInitStates) override;
  void DoInitChildren(PVirtualNode ANode, Cardinal& AChildCount) override;
  void DoGetText(PVirtualNode ANode, int AColumn, nx_widgets::TVSTTextType ATextType, String& AText) override;
  int DoGetImageIndex(PVirtualNode ANode, nx_widgets::TVTImageKind AKind, int AColumn, bool& AGhosted) override;
  bool DoNodeMoving(PVirtualNode ANode, PVirtualNode ATarget, TVTNodeAttachMode AMode) override;
  void DoNodeMoved(PVirtualNode ANode) override;
  void InternalConnectNode(PVirtualNode ANode, PVirtualNode ADestination, TVTNodeAttachMode AMode) override;
  virtual void DoAfterAddComponent(PVirtualNode& ANode);
  virtual void DoAfterCreateComponent(TNxHierarchicalComponent*& AComponent);

 private:
  bool IsHidden(TNxHierarchicalComponent* AComponent);
  void TreeDragAllowed(PVirtualNode ANode, bool& AAllowed);
  void TreeDragDrop(TObject* ASource, const nx_widgets::TVTDragDataObject* ADataObject, int& AEffect,
                    nx_widgets::TDropMode AMode);

  TNxHierarchicalComponent* fRootComponent = nullptr;
  TNxHierarchicalComponentClass fLastInsertedClass;
  PVirtualNode fMovedNode = nullptr;
  PVirtualNode fMovedToNode = nullptr;
  TVTNodeAttachMode fMovedMethod = TVTNodeAttachMode::amNoWhere;
  bool fReadOnly = false;
  bool fNodeMoved = false;
};

}  // namespace nx_nvcl

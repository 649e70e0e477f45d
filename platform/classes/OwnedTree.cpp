/*
 * Keeps two separate sets of links inside the objects: an owner chain that decides who frees an
 * object, and parent and sibling links that give the tree its order. Append, Insert, Remove and
 * Replace make their checks before the first hook or link change, so a failed check leaves the
 * tree as it was. Destructors take an object out of both chains, and the freeing loops depend on
 * that to make progress.
 */
#include "platform/classes/OwnedTree.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TCustomOwnedObject

TCustomOwnedObject::~TCustomOwnedObject() {
  // Owned objects go first because each one unlinks itself through this object's fSide, which must
  // still exist.
  FreeOwnedObjects();
  UnlinkFromOwner();
  delete fSide;
}

std::vector<TCustomOwnedObject*> TCustomOwnedObject::OwnedObjects() const {
  std::vector<TCustomOwnedObject*> r;
  if (!fSide) return r;
  r.reserve(static_cast<size_t>(fSide->ownedCount));
  for (TCustomOwnedObject* o = fSide->ownedFirst; o; o = o->fNextOwned) r.push_back(o);
  return r;
}

void TCustomOwnedObject::UnlinkFromOwner() {
  TCustomOwnedObject* owner = fOwner;
  if (!owner) return;
  // The side block needs no null test: LinkOwned made it when this object joined, and it stays
  // until the owner is destroyed.
  TSideBlock* list = owner->fSide;
  if (fPrevOwned)
    fPrevOwned->fNextOwned = fNextOwned;
  else
    list->ownedFirst = fNextOwned;
  if (fNextOwned)
    fNextOwned->fPrevOwned = fPrevOwned;
  else
    list->ownedLast = fPrevOwned;
  fPrevOwned = fNextOwned = nullptr;
  fOwner = nullptr;
  --list->ownedCount;
}

void TCustomOwnedObject::Reown(TCustomOwnedObject* newOwner) {
  if (newOwner == fOwner) return;
  if (newOwner) newOwner->CheckAddOwned(this);
  UnlinkFromOwner();
  if (newOwner) newOwner->LinkOwned(this);
}

// The loop ends because each freed object's destructor moves ownedLast back through
// UnlinkFromOwner.
void TCustomOwnedObject::FreeOwnedObjects() {
  // Freeing one object may free others (a node frees its children), so the last
  // entry is read afresh each time.
  while (fSide && fSide->ownedLast) TObject::Free(fSide->ownedLast);
}

void TCustomOwnedObject::Clear() { FreeOwnedObjects(); }

// ---------------------------------------------------------------------------
// TCustomOwnedNode

TCustomOwnedNode::~TCustomOwnedNode() {
  Unlink(this);
  // Owned objects are freed here and not left to the base destructor, since an owned child still
  // updates this node's child links as it goes. FreeChildren then takes the children that have
  // another owner.
  FreeOwnedObjects();
  FreeChildren();
}

void TCustomOwnedNode::FreeChildren() {
  // Bottom-up without recursion, so that deep trees do not exhaust the stack: go
  // down the last children to a leaf, free it, continue from its parent. Each node is
  // told on the way down, as a recursive freeing would have told it first.
  TCustomOwnedNode* n = this;
  for (;;) {
    if (TCustomOwnedNode* last = n->Last()) {
      last->BeforeFreeInTree();
      n = last;
      continue;
    }
    if (n == this) break;
    // Read before the free, which destroys n. The destructor also unlinks n, so the parent's
    // Last() then gives the previous sibling or nullptr.
    TCustomOwnedNode* parent = n->fParent;
    TObject::Free(n);
    n = parent ? parent : this;
  }
}

bool TCustomOwnedNode::HasAsAncestor(const TCustomOwnedNode* node) const {
  if (!node) return false;
  for (const TCustomOwnedNode* p = fParent; p; p = p->fParent)
    if (p == node) return true;
  return false;
}

int TCustomOwnedNode::IndexOfChild(const TCustomOwnedNode* node) const {
  if (!node || node->fParent != this) return -1;
  // Count from the back: freeing and appending work at the end.
  int fromBack = 0;
  for (const TCustomOwnedNode* c = fLastChild; c; c = c->fPreviousSibling, ++fromBack)
    if (c == node) return fChildCount - 1 - fromBack;
  return -1;
}

TCustomOwnedNode* TCustomOwnedNode::ChildAt(int index) const {
  if (index < 0 || index >= fChildCount) return nullptr;
  TCustomOwnedNode* c;
  // With 6 children, index 3 takes three steps from the front and index 4 one step back from the
  // last child.
  if (index <= fChildCount / 2) {
    c = fFirstChild;
    for (int i = 0; i < index; ++i) c = c->fNextSibling;
  } else {
    c = fLastChild;
    for (int i = fChildCount - 1; i > index; --i) c = c->fPreviousSibling;
  }
  return c;
}

void TCustomOwnedNode::RaiseTreeError(TOwnedTreeError kind) {
  // Indexed by the enumerator's value, so the texts must keep the order of TOwnedTreeError:
  // oteNotFound is 3 and picks "Node not found."
  static const char16_t* const texts[] = {u"Hierarchy request.", u"No modification allowed.", u"Node not specified.",
                                          u"Node not found.", u"Wrong owner."};
  EOwnedTreeError e(texts[static_cast<int>(kind)]);
  e.Kind = kind;
  throw e;
}

void TCustomOwnedNode::Unlink(TCustomOwnedNode* node) {
  TCustomOwnedNode* parent = node->fParent;
  if (!parent) return;
  if (node->fPreviousSibling)
    node->fPreviousSibling->fNextSibling = node->fNextSibling;
  else
    parent->fFirstChild = node->fNextSibling;
  if (node->fNextSibling)
    node->fNextSibling->fPreviousSibling = node->fPreviousSibling;
  else
    parent->fLastChild = node->fPreviousSibling;
  --parent->fChildCount;
  node->fParent = node->fPreviousSibling = node->fNextSibling = nullptr;
  if (parent->fWatchChildren) parent->ChildrenChanged();
}

void TCustomOwnedNode::LinkBefore(TCustomOwnedNode* node, TCustomOwnedNode* refNode) {
  // A refNode that is not a child here counts as nullptr, so the node goes to the end.
  if (refNode && refNode->fParent != this) refNode = nullptr;
  node->fParent = this;
  node->fNextSibling = refNode;
  node->fPreviousSibling = refNode ? refNode->fPreviousSibling : fLastChild;
  if (node->fPreviousSibling)
    node->fPreviousSibling->fNextSibling = node;
  else
    fFirstChild = node;
  if (refNode)
    refNode->fPreviousSibling = node;
  else
    fLastChild = node;
  ++fChildCount;
  if (fWatchChildren) ChildrenChanged();
}

TCustomOwnedNode* TCustomOwnedNode::Adopt(TCustomOwnedNode* node) {
  CheckAssigned(node);
  if (node->fParent) node->fParent->Remove(node);
  // Ownership of the node and of every descendant moves here.
  std::vector<TCustomOwnedNode*> stack{node};
  while (!stack.empty()) {
    TCustomOwnedNode* n = stack.back();
    stack.pop_back();
    // Reown changes the owner chain only, so the subtree keeps its shape and its child links can
    // still be walked afterwards.
    n->Reown(this);
    for (TCustomOwnedNode* c = n->fFirstChild; c; c = c->fNextSibling) stack.push_back(c);
  }
  return node;
}

TCustomOwnedNode* TCustomOwnedNode::Append(TCustomOwnedNode* newNode) {
  CheckAssigned(newNode);
  CheckSameOwner(newNode);
  CheckNoCycle(newNode);
  CheckWritable();
  CheckParentWritable(newNode);
  BeforeInsert(newNode);
  // A node moved from another place leaves it here without the remove hooks; Unlink does nothing
  // when there is no parent.
  Unlink(newNode);
  LinkLast(newNode);
  AfterInsert(newNode);
  return newNode;
}

TCustomOwnedNode* TCustomOwnedNode::Insert(TCustomOwnedNode* newNode, TCustomOwnedNode* refNode) {
  CheckAssigned(newNode);
  CheckSameOwner(newNode);
  CheckNoCycle(newNode);
  CheckWritable();
  CheckParentWritable(newNode);
  if (newNode == refNode) RaiseTreeError(TOwnedTreeError::oteHierarchyRequest);
  if (refNode) CheckIsChild(refNode);
  BeforeInsert(newNode);
  // Must come before LinkBefore reads refNode's previous sibling, which may be newNode itself.
  Unlink(newNode);
  LinkBefore(newNode, refNode);
  AfterInsert(newNode);
  return newNode;
}

TCustomOwnedNode* TCustomOwnedNode::Remove(TCustomOwnedNode* oldNode) {
  CheckAssigned(oldNode);
  CheckWritable();
  CheckIsChild(oldNode);
  BeforeRemove(oldNode);
  Unlink(oldNode);
  AfterRemove(oldNode);
  return oldNode;
}

TCustomOwnedNode* TCustomOwnedNode::Replace(TCustomOwnedNode* newNode, TCustomOwnedNode* oldNode) {
  CheckAssigned(newNode);
  CheckAssigned(oldNode);
  CheckSameOwner(newNode);
  CheckNoCycle(newNode);
  CheckWritable();
  CheckParentWritable(newNode);
  CheckIsChild(oldNode);
  if (newNode == oldNode) return oldNode;
  if (newNode->fParent) {
    BeforeRemove(newNode);
    Unlink(newNode);
    AfterRemove(newNode);
  }
  // Read only after newNode has left its old place, as it may be oldNode's next sibling. With
  // children A, B, C, replacing A by B removes B first, so next is C and the result is B, C.
  TCustomOwnedNode* next = oldNode->fNextSibling;
  BeforeRemove(oldNode);
  Unlink(oldNode);
  AfterRemove(oldNode);
  BeforeInsert(newNode);
  LinkBefore(newNode, next);
  AfterInsert(newNode);
  return oldNode;
}

void TCustomOwnedNode::Clear() {
  CheckWritable();
  BeforeClear(this);
  FreeOwnedObjects();
  FreeChildren();
  AfterClear(this);
}

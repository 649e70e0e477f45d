/*
 * Keeps two separate structures: a doubly linked list of owned objects per owner, which decides
 * lifetime, and an ordered child vector with parent and sibling pointers, which gives the tree its
 * shape. A node can change its place in the tree without changing owner, and a removed node stays
 * owned until it is freed. The mutators run their checks first, then the Before hook, then Unlink
 * and LinkAt, then the After hook, so a failed check leaves the tree as it was. The freeing loops
 * depend on destructors taking each object out of both structures.
 */
#include "platform/OwnedTree.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TCustomOwnedObject

TCustomOwnedObject::TCustomOwnedObject(TCustomOwnedObject* aOwner) {
  // Links directly, without asking the owner's CheckAddOwned; that hook is consulted by Reown and
  // CheckOwnedObject.
  if (aOwner) aOwner->LinkOwned(this);
}

TCustomOwnedObject::~TCustomOwnedObject() {
  FreeOwnedObjects();
  UnlinkFromOwner();
}

std::vector<TCustomOwnedObject*> TCustomOwnedObject::OwnedObjects() const {
  std::vector<TCustomOwnedObject*> r;
  r.reserve(static_cast<size_t>(fOwnedCount));
  for (TCustomOwnedObject* o = fOwnedFirst; o; o = o->fNextOwned) r.push_back(o);
  return r;
}

// obj must not be in another owner's list, because its old neighbours are not mended here; Reown
// unlinks it first.
void TCustomOwnedObject::LinkOwned(TCustomOwnedObject* obj) {
  obj->fOwner = this;
  obj->fPrevOwned = fOwnedLast;
  obj->fNextOwned = nullptr;
  if (fOwnedLast)
    fOwnedLast->fNextOwned = obj;
  else
    fOwnedFirst = obj;
  fOwnedLast = obj;
  ++fOwnedCount;
}

void TCustomOwnedObject::UnlinkFromOwner() {
  TCustomOwnedObject* owner = fOwner;
  if (!owner) return;
  if (fPrevOwned)
    fPrevOwned->fNextOwned = fNextOwned;
  else
    owner->fOwnedFirst = fNextOwned;
  if (fNextOwned)
    fNextOwned->fPrevOwned = fPrevOwned;
  else
    owner->fOwnedLast = fPrevOwned;
  fPrevOwned = fNextOwned = nullptr;
  fOwner = nullptr;
  --owner->fOwnedCount;
}

void TCustomOwnedObject::Reown(TCustomOwnedObject* newOwner) {
  if (newOwner == fOwner) return;
  // Asked before anything is unlinked, so that an exception from the hook leaves the object with
  // its present owner.
  if (newOwner) newOwner->CheckAddOwned(this);
  UnlinkFromOwner();
  if (newOwner) newOwner->LinkOwned(this);
}

void TCustomOwnedObject::FreeOwnedObjects() {
  // Freeing one object may free others (a node frees its children), so the last
  // entry is read afresh each time.
  while (fOwnedLast) TObject::Free(fOwnedLast);
}

void TCustomOwnedObject::Clear() { FreeOwnedObjects(); }

// ---------------------------------------------------------------------------
// TCustomOwnedNode

TCustomOwnedNode::TCustomOwnedNode(TCustomOwnedObject* aOwner) : TCustomOwnedObject(aOwner) {}

TCustomOwnedNode::~TCustomOwnedNode() {
  // The parent must lose its pointer before this node dies. FreeChildren of the parent also counts
  // on it: its loop moves on only because the freed child has left fItems.
  Unlink(this);
  FreeOwnedObjects();
  FreeChildren();
}

void TCustomOwnedNode::FreeChildren() {
  // Bottom-up without recursion, so that deep trees do not exhaust the stack: go
  // down the last children to a leaf, free it, continue from its parent.
  TCustomOwnedNode* n = this;
  for (;;) {
    if (TCustomOwnedNode* last = n->Last()) {
      n = last;
      continue;
    }
    if (n == this) break;
    // Read before the free, since n is gone afterwards.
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
  // The parent pointer settles the common miss without a search, so Unlink may clear fParent only
  // after it has asked for the index.
  if (!node || node->fParent != this) return -1;
  // Search from the back: freeing and appending work at the end.
  for (size_t i = fItems.size(); i-- > 0;)
    if (fItems[i] == node) return static_cast<int>(i);
  return -1;
}

void TCustomOwnedNode::RaiseTreeError(TOwnedTreeError kind) {
  // Indexed by the numeric value of kind, so the texts must stay in the order of TOwnedTreeError.
  static const char16_t* const texts[] = {u"Hierarchy request.", u"No modification allowed.", u"Node not specified.",
                                          u"Node not found.", u"Wrong owner."};
  EOwnedTreeError e(texts[static_cast<int>(kind)]);
  e.Kind = kind;
  throw e;
}

void TCustomOwnedNode::CheckAssigned(const TCustomOwnedNode* node) {
  if (!node) RaiseTreeError(TOwnedTreeError::oteNotAssigned);
}

void TCustomOwnedNode::CheckSameOwner(const TCustomOwnedNode* node) {
  // The second test lets an owner take its own nodes as children: such a node's Owner() is this
  // object, not this object's owner.
  if (node->Owner() != Owner() && node->Owner() != this) RaiseTreeError(TOwnedTreeError::oteWrongOwner);
}

void TCustomOwnedNode::CheckNoCycle(const TCustomOwnedNode* node) {
  // Only a node with children can be an ancestor; leaves skip the walk up.
  if (node == this || (node->HasChildren() && HasAsAncestor(node))) RaiseTreeError(TOwnedTreeError::oteHierarchyRequest);
}

void TCustomOwnedNode::CheckWritable() {
  if (IsReadonly()) RaiseTreeError(TOwnedTreeError::oteNoModificationAllowed);
}

void TCustomOwnedNode::CheckParentWritable(const TCustomOwnedNode* node) {
  if (node->fParent && node->fParent->IsReadonly()) RaiseTreeError(TOwnedTreeError::oteNoModificationAllowed);
}

void TCustomOwnedNode::CheckIsChild(const TCustomOwnedNode* node) {
  if (!node || node->fParent != this) RaiseTreeError(TOwnedTreeError::oteNotFound);
}

void TCustomOwnedNode::Unlink(TCustomOwnedNode* node) {
  TCustomOwnedNode* parent = node->fParent;
  if (!parent) return;
  int i = parent->IndexOfChild(node);
  if (i >= 0) parent->fItems.erase(parent->fItems.begin() + i);
  // Joins the neighbours to each other: in a, node, b the next of a becomes b and the previous of
  // b becomes a.
  if (node->fPreviousSibling) node->fPreviousSibling->fNextSibling = node->fNextSibling;
  if (node->fNextSibling) node->fNextSibling->fPreviousSibling = node->fPreviousSibling;
  node->fParent = node->fPreviousSibling = node->fNextSibling = nullptr;
}

// The node must already be out of its old parent. An index past the end appends; index 1 in [a, b]
// gives [a, node, b].
void TCustomOwnedNode::LinkAt(TCustomOwnedNode* node, size_t index) {
  index = std::min(index, fItems.size());
  fItems.insert(fItems.begin() + static_cast<std::ptrdiff_t>(index), node);
  node->fParent = this;
  node->fPreviousSibling = index > 0 ? fItems[index - 1] : nullptr;
  node->fNextSibling = index + 1 < fItems.size() ? fItems[index + 1] : nullptr;
  if (node->fPreviousSibling) node->fPreviousSibling->fNextSibling = node;
  if (node->fNextSibling) node->fNextSibling->fPreviousSibling = node;
}

TCustomOwnedNode* TCustomOwnedNode::Adopt(TCustomOwnedNode* node) {
  CheckAssigned(node);
  // The node ends up without a parent: adopting changes the owner but does not insert it here.
  if (node->fParent) node->fParent->Remove(node);
  // Ownership of the node and of every descendant moves here.
  std::vector<TCustomOwnedNode*> stack{node};
  // An explicit stack replaces recursion, so the depth of the subtree does not matter. Children
  // are pushed after their parent has been re-owned.
  while (!stack.empty()) {
    TCustomOwnedNode* n = stack.back();
    stack.pop_back();
    n->Reown(this);
    for (TCustomOwnedNode* c : n->fItems) stack.push_back(c);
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
  // A plain Unlink: moving a node by Append or Insert runs no remove hooks. It also comes before
  // the size is read, as the node may already be a child here.
  Unlink(newNode);
  LinkAt(newNode, fItems.size());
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
  Unlink(newNode);
  // Must follow Unlink, which can shift positions. Moving a before c in [a, b, c]: after
  // unlinking, c is at 1 and the result is [b, a, c]; the earlier index 2 would put a last.
  size_t index = refNode ? static_cast<size_t>(IndexOfChild(refNode)) : fItems.size();
  LinkAt(newNode, index);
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
  // Unlike Append, a node that moves in from elsewhere passes through this node's remove hooks.
  if (newNode->fParent) {
    BeforeRemove(newNode);
    Unlink(newNode);
    AfterRemove(newNode);
  }
  // Taken only after newNode has left its place. In [a, old, new, c] the next sibling is then c,
  // not new itself, and the result is [a, new, c].
  TCustomOwnedNode* next = oldNode->fNextSibling;
  BeforeRemove(oldNode);
  Unlink(oldNode);
  AfterRemove(oldNode);
  BeforeInsert(newNode);
  LinkAt(newNode, next ? static_cast<size_t>(IndexOfChild(next)) : fItems.size());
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

// The owned-tree base: objects that belong to an owner which frees them, and nodes
// that link into an ordered tree of children with checked insertion, removal and
// replacement.
//
// Every TCustomOwnedObject is created with an owner (may be nullptr) and sits in the
// owner's list of owned objects until it is freed or re-owned. Freeing an owner frees
// what it owns, last first. A TCustomOwnedNode additionally has a parent, siblings and
// an ordered child list; freeing a node frees its children and unlinks it from its
// parent. The DOM node classes of the XML engine are built on these two classes.
//
// Both keep their lists as links in the objects themselves, so a tree of many small
// nodes makes no heap block besides the nodes: the children are a chain of sibling
// links between a first and a last child (constant-time first, last, next, previous,
// parent, count, append, insert and unlink; index lookups walk the chain), and the
// owned objects are a chain whose head lives in a side block made on the first owned
// object, which a class can extend with other fields that few of its objects need.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Types.h"

#include <cstddef>
#include <vector>

class TCustomOwnedNode;

// What a failed tree check reports through RaiseTreeError.
enum class TOwnedTreeError : uint8_t {
  oteHierarchyRequest,       // cycle, or a node inserted before itself
  oteNoModificationAllowed,  // this node (or the moving node's parent) is read-only
  oteNotAssigned,            // a node argument is nullptr
  oteNotFound,               // the reference or old child is not a child of this node
  oteWrongOwner,             // the node belongs to another owner
};

class TCustomOwnedObject : public TObject {
 public:
  explicit TCustomOwnedObject(TCustomOwnedObject* aOwner) {
    if (aOwner) aOwner->LinkOwned(this);
  }
  TCustomOwnedObject(const TCustomOwnedObject&) = delete;
  TCustomOwnedObject& operator=(const TCustomOwnedObject&) = delete;
  // Frees every owned object (last first) and leaves the owner's list.
  ~TCustomOwnedObject() override;

  TCustomOwnedObject* Owner() const { return fOwner; }
  // Number of objects this one owns.
  int OwnedCount() const { return fSide ? fSide->ownedCount : 0; }
  // True when obj is in this object's owned list.
  bool Owns(const TCustomOwnedObject* obj) const { return obj && obj->fOwner == this; }
  // The owned objects from first to last.
  std::vector<TCustomOwnedObject*> OwnedObjects() const;

  // Moves this object into newOwner's list (newOwner may refuse through its
  // add-owned hook; then nothing changes).
  virtual void Reown(TCustomOwnedObject* newOwner);
  // Frees every owned object, last first.
  virtual void Clear();
  // Asks this object whether obj may become owned by it (raises when not).
  void CheckOwnedObject(TCustomOwnedObject* obj) { CheckAddOwned(obj); }

 protected:
  // What few objects need, made on first use and freed with the object: the head of
  // the owned-object chain, and in a class's own block (derived from this one and
  // made by its NewSideBlock) that class's rarely used fields.
  struct TSideBlock {
    virtual ~TSideBlock() = default;
    TCustomOwnedObject* ownedFirst = nullptr;
    TCustomOwnedObject* ownedLast = nullptr;
    int ownedCount = 0;
  };
  virtual TSideBlock* NewSideBlock() const { return new TSideBlock; }
  TSideBlock& SideBlock() const {
    if (!fSide) fSide = NewSideBlock();
    return *fSide;
  }
  bool HasSideBlock() const { return fSide != nullptr; }

  // Called before obj becomes owned by this object; may raise to refuse it.
  virtual void CheckAddOwned(TCustomOwnedObject* obj) {}
  void FreeOwnedObjects();

 private:
  void LinkOwned(TCustomOwnedObject* obj) {
    TSideBlock& list = SideBlock();
    obj->fOwner = this;
    obj->fPrevOwned = list.ownedLast;
    obj->fNextOwned = nullptr;
    if (list.ownedLast)
      list.ownedLast->fNextOwned = obj;
    else
      list.ownedFirst = obj;
    list.ownedLast = obj;
    ++list.ownedCount;
  }
  void UnlinkFromOwner();

  TCustomOwnedObject* fOwner = nullptr;
  TCustomOwnedObject* fPrevOwned = nullptr;
  TCustomOwnedObject* fNextOwned = nullptr;
  mutable TSideBlock* fSide = nullptr;
};

// The children of a node as a range for range-for loops (live: in document order).
class TOwnedChildren {
 public:
  class iterator {
   public:
    using value_type = TCustomOwnedNode*;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(TCustomOwnedNode* aNode) : fNode(aNode) {}
    TCustomOwnedNode* operator*() const { return fNode; }
    inline iterator& operator++();
    iterator operator++(int) {
      iterator r = *this;
      ++*this;
      return r;
    }
    bool operator==(const iterator& aOther) const { return fNode == aOther.fNode; }

   private:
    TCustomOwnedNode* fNode = nullptr;
  };
  explicit TOwnedChildren(const TCustomOwnedNode* aParent) : fParent(aParent) {}
  inline iterator begin() const;
  iterator end() const { return iterator(); }
  inline size_t size() const;
  inline bool empty() const;

 private:
  const TCustomOwnedNode* fParent;
};

class TCustomOwnedNode : public TCustomOwnedObject {
 public:
  explicit TCustomOwnedNode(TCustomOwnedObject* aOwner) : TCustomOwnedObject(aOwner) {}
  // Unlinks from the parent (no hook), then frees owned objects and children.
  ~TCustomOwnedNode() override;

  // Detaches node from its parent (through the parent's Remove, with its checks and
  // hooks) and moves the ownership of node and all its descendants to this object.
  virtual TCustomOwnedNode* Adopt(TCustomOwnedNode* node);
  virtual TCustomOwnedNode* Append(TCustomOwnedNode* newNode);
  virtual TCustomOwnedNode* Insert(TCustomOwnedNode* newNode, TCustomOwnedNode* refNode);
  virtual TCustomOwnedNode* Remove(TCustomOwnedNode* oldNode);
  virtual TCustomOwnedNode* Replace(TCustomOwnedNode* newNode, TCustomOwnedNode* oldNode);
  // Read-only check, BeforeClear, frees owned objects and children, AfterClear.
  void Clear() override;

  int ChildCount() const { return fChildCount; }
  // The child at index (nullptr when out of range); walks from the nearer end.
  TCustomOwnedNode* ChildAt(int index) const;
  TCustomOwnedNode* First() const { return fFirstChild; }
  TCustomOwnedNode* Last() const { return fLastChild; }
  TCustomOwnedNode* Next() const { return fNextSibling; }
  TCustomOwnedNode* Previous() const { return fPreviousSibling; }
  TCustomOwnedNode* Parent() const { return fParent; }
  virtual bool IsReadonly() const { return fReadOnly; }
  bool HasAsAncestor(const TCustomOwnedNode* node) const;
  bool HasChildren() const { return fFirstChild != nullptr; }
  int IndexOfChild(const TCustomOwnedNode* node) const;
  // The children (live; in document order).
  TOwnedChildren Items() const { return TOwnedChildren(this); }

 protected:
  virtual void AfterInsert(TCustomOwnedNode* node) {}
  virtual void AfterClear(TCustomOwnedNode* node) {}
  virtual void AfterRemove(TCustomOwnedNode* node) {}
  virtual void BeforeInsert(TCustomOwnedNode* node) {}
  virtual void BeforeClear(TCustomOwnedNode* node) {}
  virtual void BeforeRemove(TCustomOwnedNode* node) {}
  // Called on each descendant that FreeChildren reaches, parents before their children
  // and before any of the node's own children is freed.
  virtual void BeforeFreeInTree() {}
  // Raises for a failed check; must not return.
  [[noreturn]] virtual void RaiseTreeError(TOwnedTreeError kind);
  virtual void SetReadOnly(bool value) { fReadOnly = value; }
  // Called on a node whose child chain changed (a child linked or unlinked) while
  // WatchChildren is set; a cursor over the children forgets its place there.
  virtual void ChildrenChanged() {}
  void SetWatchChildren(bool aValue) { fWatchChildren = aValue; }

  // The checks of the tree base; each raises through RaiseTreeError.
  void CheckAssigned(const TCustomOwnedNode* node) {
    if (!node) RaiseTreeError(TOwnedTreeError::oteNotAssigned);
  }
  void CheckSameOwner(const TCustomOwnedNode* node) {
    if (node->Owner() != Owner() && node->Owner() != this) RaiseTreeError(TOwnedTreeError::oteWrongOwner);
  }
  void CheckNoCycle(const TCustomOwnedNode* node) {
    // Only a node with children can be an ancestor; leaves skip the walk up.
    if (node == this || (node->HasChildren() && HasAsAncestor(node)))
      RaiseTreeError(TOwnedTreeError::oteHierarchyRequest);
  }
  void CheckWritable() {
    if (IsReadonly()) RaiseTreeError(TOwnedTreeError::oteNoModificationAllowed);
  }
  void CheckParentWritable(const TCustomOwnedNode* node) {
    if (node->fParent && node->fParent->IsReadonly()) RaiseTreeError(TOwnedTreeError::oteNoModificationAllowed);
  }
  void CheckIsChild(const TCustomOwnedNode* node) {
    if (!node || node->fParent != this) RaiseTreeError(TOwnedTreeError::oteNotFound);
  }
  // Takes the node out of its parent's child list; no hook.
  static void Unlink(TCustomOwnedNode* node);
  // Links node as a child before refNode (at the end when refNode is nullptr).
  void LinkBefore(TCustomOwnedNode* node, TCustomOwnedNode* refNode);
  // Links node, which has no parent, as the last child; no check, no hook.
  void LinkLast(TCustomOwnedNode* node) {
    node->fParent = this;
    node->fPreviousSibling = fLastChild;
    node->fNextSibling = nullptr;
    if (fLastChild)
      fLastChild->fNextSibling = node;
    else
      fFirstChild = node;
    fLastChild = node;
    ++fChildCount;
    if (fWatchChildren) ChildrenChanged();
  }
  // Frees the children, last first (no hook).
  void FreeChildren();

 private:
  TCustomOwnedNode* fParent = nullptr;
  TCustomOwnedNode* fPreviousSibling = nullptr;
  TCustomOwnedNode* fNextSibling = nullptr;
  TCustomOwnedNode* fFirstChild = nullptr;
  TCustomOwnedNode* fLastChild = nullptr;
  int fChildCount = 0;
  bool fReadOnly : 1 = false;
  bool fWatchChildren : 1 = false;
};

TOwnedChildren::iterator& TOwnedChildren::iterator::operator++() {
  fNode = fNode->Next();
  return *this;
}
TOwnedChildren::iterator TOwnedChildren::begin() const { return iterator(fParent->First()); }
size_t TOwnedChildren::size() const { return static_cast<size_t>(fParent->ChildCount()); }
bool TOwnedChildren::empty() const { return !fParent->HasChildren(); }

// The exception the tree base raises when RaiseTreeError is not overridden.
class EOwnedTreeError : public Exception {
 public:
  using Exception::Exception;
  TOwnedTreeError Kind = TOwnedTreeError::oteHierarchyRequest;
};

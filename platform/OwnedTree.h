// The owned-tree base: objects that belong to an owner which frees them, and nodes
// that link into an ordered tree of children with checked insertion, removal and
// replacement.
//
// Every TCustomOwnedObject is created with an owner (may be nullptr) and sits in the
// owner's list of owned objects until it is freed or re-owned. Freeing an owner frees
// what it owns, last first. A TCustomOwnedNode additionally has a parent, siblings and
// an ordered child list; freeing a node frees its children and unlinks it from its
// parent. The DOM node classes of the XML engine are built on these two classes.
#pragma once

#include "platform/Interfaces.h"
#include "platform/SysUtils.h"
#include "platform/Types.h"

#include <vector>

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
  explicit TCustomOwnedObject(TCustomOwnedObject* aOwner);
  TCustomOwnedObject(const TCustomOwnedObject&) = delete;
  TCustomOwnedObject& operator=(const TCustomOwnedObject&) = delete;
  // Frees every owned object (last first) and leaves the owner's list.
  ~TCustomOwnedObject() override;

  TCustomOwnedObject* Owner() const { return fOwner; }
  // Number of objects this one owns.
  int OwnedCount() const { return fOwnedCount; }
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
  // Called before obj becomes owned by this object; may raise to refuse it.
  virtual void CheckAddOwned(TCustomOwnedObject* obj) {}
  void FreeOwnedObjects();

 private:
  void LinkOwned(TCustomOwnedObject* obj);
  void UnlinkFromOwner();

  TCustomOwnedObject* fOwner = nullptr;
  TCustomOwnedObject* fOwnedFirst = nullptr;
  TCustomOwnedObject* fOwnedLast = nullptr;
  TCustomOwnedObject* fPrevOwned = nullptr;
  TCustomOwnedObject* fNextOwned = nullptr;
  int fOwnedCount = 0;
};

class TCustomOwnedNode : public TCustomOwnedObject {
 public:
  explicit TCustomOwnedNode(TCustomOwnedObject* aOwner);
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

  int ChildCount() const { return static_cast<int>(fItems.size()); }
  TCustomOwnedNode* ChildAt(int index) const {
    return index >= 0 && index < ChildCount() ? fItems[static_cast<size_t>(index)] : nullptr;
  }
  TCustomOwnedNode* First() const { return fItems.empty() ? nullptr : fItems.front(); }
  TCustomOwnedNode* Last() const { return fItems.empty() ? nullptr : fItems.back(); }
  TCustomOwnedNode* Next() const { return fNextSibling; }
  TCustomOwnedNode* Previous() const { return fPreviousSibling; }
  TCustomOwnedNode* Parent() const { return fParent; }
  virtual bool IsReadonly() const { return fReadOnly; }
  bool HasAsAncestor(const TCustomOwnedNode* node) const;
  bool HasChildren() const { return !fItems.empty(); }
  int IndexOfChild(const TCustomOwnedNode* node) const;
  // The child list itself (live; in document order).
  const std::vector<TCustomOwnedNode*>& Items() const { return fItems; }
  std::vector<TCustomOwnedNode*>* ItemsPtr() { return &fItems; }

 protected:
  virtual void AfterInsert(TCustomOwnedNode* node) {}
  virtual void AfterClear(TCustomOwnedNode* node) {}
  virtual void AfterRemove(TCustomOwnedNode* node) {}
  virtual void BeforeInsert(TCustomOwnedNode* node) {}
  virtual void BeforeClear(TCustomOwnedNode* node) {}
  virtual void BeforeRemove(TCustomOwnedNode* node) {}
  // Raises for a failed check; must not return.
  [[noreturn]] virtual void RaiseTreeError(TOwnedTreeError kind);
  virtual void SetReadOnly(bool value) { fReadOnly = value; }

  // The checks of the tree base; each raises through RaiseTreeError.
  void CheckAssigned(const TCustomOwnedNode* node);
  void CheckSameOwner(const TCustomOwnedNode* node);
  void CheckNoCycle(const TCustomOwnedNode* node);
  void CheckWritable();
  void CheckParentWritable(const TCustomOwnedNode* node);
  void CheckIsChild(const TCustomOwnedNode* node);
  // Takes the node out of its parent's child list; no hook.
  static void Unlink(TCustomOwnedNode* node);
  void LinkAt(TCustomOwnedNode* node, size_t index);
  // Frees the children, last first (no hook).
  void FreeChildren();

 private:
  std::vector<TCustomOwnedNode*> fItems;
  TCustomOwnedNode* fParent = nullptr;
  TCustomOwnedNode* fPreviousSibling = nullptr;
  TCustomOwnedNode* fNextSibling = nullptr;
  bool fReadOnly = false;
};

// The exception the tree base raises when RaiseTreeError is not overridden.
class EOwnedTreeError : public Exception {
 public:
  using Exception::Exception;
  TOwnedTreeError Kind = TOwnedTreeError::oteHierarchyRequest;
};

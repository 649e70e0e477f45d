// TNxHierarchicalComponent: a component that is a node of a tree of components it owns
// (destroying a node destroys its children), and TNxComponentHolder: a component that
// holds a reference to another one, outlives it and remembers its name and class.
#pragma once

#include "platform/classes/Classes.h"

#include <functional>
#include <vector>

class TNxHierarchicalComponent;
// The class reference of a node: makes a new node of the class, without an owner.
using TNxHierarchicalComponentClass = std::function<TNxHierarchicalComponent*()>;
using TNxHierarchicalComponentClassArray = std::vector<TNxHierarchicalComponentClass>;

class TNxHierarchicalComponent : public TComponent {
 public:
  explicit TNxHierarchicalComponent(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  // Leaves the parent, then frees the children from the last to the first.
  void BeforeDestruction() override;
  ~TNxHierarchicalComponent() override;

  Integer Count() const { return fItems ? static_cast<Integer>(fItems->size()) : 0; }
  // NxError 1753 without children; EListError for an index outside the list.
  TNxHierarchicalComponent* GetItem(Integer AIndex) const;
  Integer IndexOf(const TNxHierarchicalComponent* AItem) const;
  void Add(TNxHierarchicalComponent* AItem) { Insert(Count(), AItem); }
  // NxError 1754 when AItem has a parent already.
  void Insert(Integer AIndex, TNxHierarchicalComponent* AItem);
  // Takes the child out (not freed); NxError 1753 for an index outside the children.
  void Delete(Integer AIndex);
  // NxError 1755 when AItem is not a child.
  void Remove(TNxHierarchicalComponent* AItem);
  // The position among the parent's children (-1 without a parent); the setter clamps
  // to the children and moves the node.
  Integer ItemIndex() const;
  void SetItemIndex(Integer AValue);
  TNxHierarchicalComponent* Parent() const { return fParent; }

  // Copies the subtree of another node (same classes, same order).
  void Assign(TComponent* ASource) override;

  TComponent* GetParentComponent() const override { return fParent; }
  bool HasParent() const override { return fParent != nullptr; }
  void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override;
  void SetChildOrder(TComponent* AChild, int AOrder) override;
  void SetParentComponent(TComponent* AValue) override;

  virtual void ParentChanging(TNxHierarchicalComponent* ANewParent) {}
  virtual void ParentChanged() {}
  // Frees every child, from the last to the first.
  virtual void Clear();
  virtual String GetDisplayName() = 0;
  virtual bool CanAcceptParent() { return true; }
  virtual Integer GetImageIndex() { return -1; }
  virtual void AppendChildComponents(TNxHierarchicalComponentClassArray& AClassArray) { AClassArray.clear(); }
  virtual bool CanChangePosition() { return true; }
  virtual bool CanMove() { return true; }
  virtual bool CanDelete() { return true; }
  // Whether this node's class takes AParent as its parent, and whether this node may move
  // under ANewParent (a tree that edits the components asks these); the base answers the
  // tests without a parent above.
  virtual bool CanAcceptParentComponent(TNxHierarchicalComponent* AParent) { return CanAcceptParent(); }
  virtual bool CanMoveToParent(TNxHierarchicalComponent* ANewParent) { return CanMove(); }
  virtual Integer GetStateIndex() { return -1; }
  // The class reference of this node's class (used by Assign to copy children).
  virtual TNxHierarchicalComponentClass ClassType() const = 0;

 private:
  // Assertion error when AItem is this node or one of its ancestors.
  void AssertNotAncestor(const TNxHierarchicalComponent* AItem) const;
  void SetParent(TNxHierarchicalComponent* ANewParent);
  // Frees the children from the last to the first, each through AFree, and the list.
  static void FreeChild(TComponent* AChild) { TObject::Free(AChild); }
  void FreeChildren(void (*AFree)(TComponent*) = FreeChild);
  std::vector<TNxHierarchicalComponent*>* fItems = nullptr;
  TNxHierarchicalComponent* fParent = nullptr;
};

class TNxComponentHolder;
using TNxFreeNotifyEvent = std::function<void(TObject* ASender, TComponent* AComponent)>;

class TNxComponentHolder : public TComponent {
 public:
  explicit TNxComponentHolder(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TNxComponentHolder() override;

  TComponent* Component() const { return fComponent; }
  void SetComponent(TComponent* AValue);
  // The name and class of the component held, or of its nearest named parent control
  // when it has no name; kept after the component is gone.
  const String& ComponentName() const { return fComponentName; }
  const String& ComponentClass() const { return fComponentClass; }
  TNxFreeNotifyEvent OnFreeNotify;

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  TComponent* fComponent = nullptr;
  String fComponentName;
  String fComponentClass;
};

/*
 * Maintains trees of components and watched references to single components. A node's child list
 * and each child's parent pointer must agree, so Insert and Delete change both, and Remove,
 * SetItemIndex and SetParentComponent go through them; freeing a node takes it out of its parent
 * and then frees its subtree. The holder registers for its component's free notification and drops
 * the pointer when that arrives, while the recorded name and class stay.
 */
#include "base/lib/Core/shared/uBaseObjects.h"

#include "nx/zud/runtime/uError.h"

#include <algorithm>

namespace {
const char16_t* const kBadIndex = u"Chybný index pre určenie položky";
const char16_t* const kInsertedTwice = u"Položku nie je možné opakovane vložiť";
const char16_t* const kNotFound = u"Položka nebola nájdená";

[[noreturn]] void RaiseBadIndex() { throw NxError::Create(1753, kBadIndex, esSerious); }
}  // namespace

// --- TNxHierarchicalComponent

void TNxHierarchicalComponent::BeforeDestruction() {
  if (fParent) fParent->Remove(this);
  FreeChildren();
  TComponent::BeforeDestruction();
}

// After BeforeDestruction has run, fParent and fItems are both null and this body has nothing left
// to do.
TNxHierarchicalComponent::~TNxHierarchicalComponent() {
  // Deleted without TObject::Free: the same steps, with the base hooks; a child whose
  // clean-up raises is reported and still goes.
  if (fParent) fParent->Remove(this);
  FreeChildren(TComponent::FreeReported);
}

void TNxHierarchicalComponent::FreeChildren(void (*AFree)(TComponent*)) {
  if (!fItems) return;
  while (!fItems->empty()) {
    TNxHierarchicalComponent* child = fItems->back();
    fItems->pop_back();
    // The child is unlinked before it is freed; otherwise its own destruction would call Remove on
    // this node, which no longer lists it, and raise 1755. The parent hooks are not called on this
    // path.
    child->fParent = nullptr;
    AFree(child);
  }
  delete fItems;
  fItems = nullptr;
}

TNxHierarchicalComponent* TNxHierarchicalComponent::GetItem(Integer AIndex) const {
  if (!fItems) RaiseBadIndex();
  if (AIndex < 0 || AIndex >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  return (*fItems)[static_cast<size_t>(AIndex)];
}

Integer TNxHierarchicalComponent::IndexOf(const TNxHierarchicalComponent* AItem) const {
  if (!fItems) return -1;
  auto it = std::find(fItems->begin(), fItems->end(), AItem);
  return it == fItems->end() ? -1 : static_cast<Integer>(it - fItems->begin());
}

void TNxHierarchicalComponent::Insert(Integer AIndex, TNxHierarchicalComponent* AItem) {
  NX_ASSERT(AItem != nullptr, u"AItem is not assigned (uBaseObjects)");
  if (AItem->fParent) throw NxError::Create(1754, kInsertedTwice, esSerious);
  AssertNotAncestor(AItem);
  // AIndex equal to Count appends: with three children, 0 to 3 are accepted. The checks come
  // before the first change, so a refused node leaves the tree as it was.
  if (AIndex < 0 || AIndex > Count()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  if (!fItems) fItems = new std::vector<TNxHierarchicalComponent*>();
  fItems->insert(fItems->begin() + AIndex, AItem);
  AItem->SetParent(this);
}

void TNxHierarchicalComponent::Delete(Integer AIndex) {
  if (AIndex < 0 || !fItems || AIndex >= Count()) RaiseBadIndex();
  TNxHierarchicalComponent* child = (*fItems)[static_cast<size_t>(AIndex)];
  fItems->erase(fItems->begin() + AIndex);
  // During ParentChanging the child still reports this node as Parent but is no longer in the
  // list, so its ItemIndex is -1.
  child->SetParent(nullptr);
}

void TNxHierarchicalComponent::Remove(TNxHierarchicalComponent* AItem) {
  const Integer index = IndexOf(AItem);
  if (index < 0) throw NxError::Create(1755, kNotFound, esSerious);
  Delete(index);
}

Integer TNxHierarchicalComponent::ItemIndex() const { return fParent ? fParent->IndexOf(this) : -1; }

void TNxHierarchicalComponent::SetItemIndex(Integer AValue) {
  if (!fParent) return;
  // Kept in a local because Remove clears fParent.
  TNxHierarchicalComponent* parent = fParent;
  AValue = std::clamp<Integer>(AValue, 0, parent->Count() - 1);
  if (AValue == ItemIndex()) return;
  parent->Remove(this);
  // AValue is the position after the removal: moving A to 2 in A, B, C, D leaves B, C, D and then
  // gives B, C, A, D. The parent hooks run for both steps.
  parent->Insert(AValue, this);
}

void TNxHierarchicalComponent::SetParent(TNxHierarchicalComponent* ANewParent) {
  if (ANewParent == fParent) return;
  ParentChanging(ANewParent);
  fParent = ANewParent;
  ParentChanged();
}

void TNxHierarchicalComponent::Clear() { FreeChildren(); }

void TNxHierarchicalComponent::Assign(TComponent* ASource) {
  auto* source = dynamic_cast<TNxHierarchicalComponent*>(ASource);
  if (!source) {
    TComponent::Assign(ASource);
    return;
  }
  if (source == this) return;
  Clear();
  for (Integer i = 0; i < source->Count(); ++i) {
    TNxHierarchicalComponent* from = source->GetItem(i);
    // The first call returns the class reference, the second makes the node, so the copy gets the
    // class of its source.
    TNxHierarchicalComponent* copy = from->ClassType()();
    Add(copy);
    copy->Assign(from);
  }
}

void TNxHierarchicalComponent::GetChildren(const TGetChildProc& AProc, TComponent* ARoot) {
  for (Integer i = 0; i < Count(); ++i) AProc(GetItem(i));
}

void TNxHierarchicalComponent::SetChildOrder(TComponent* AChild, int AOrder) {
  if (auto* child = dynamic_cast<TNxHierarchicalComponent*>(AChild)) child->SetItemIndex(AOrder);
}

void TNxHierarchicalComponent::SetParentComponent(TComponent* AValue) {
  auto* parent = dynamic_cast<TNxHierarchicalComponent*>(AValue);
  if (parent) parent->AssertNotAncestor(this);  // before the node leaves its place
  // Insert refuses a node that has a parent, so the old one is left first; a value that is null or
  // no hierarchical node just detaches.
  if (fParent) fParent->Remove(this);
  if (parent) parent->Add(this);
}

// A node placed under itself or under its own subtree would make a tree that frees itself
// without end.
void TNxHierarchicalComponent::AssertNotAncestor(const TNxHierarchicalComponent* AItem) const {
  for (const TNxHierarchicalComponent* n = this; n; n = n->fParent)
    NX_ASSERT(n != AItem, u"A node cannot be placed under itself (uBaseObjects)");
}

// --- TNxComponentHolder

TNxComponentHolder::~TNxComponentHolder() { SetComponent(nullptr); }

void TNxComponentHolder::SetComponent(TComponent* AValue) {
  if (AValue == fComponent) return;
  if (fComponent) fComponent->RemoveFreeNotification(this);
  fComponentName.clear();
  fComponent = AValue;
  fComponentClass.clear();
  if (!AValue) return;
  AValue->FreeNotification(this);
  fComponentName = AValue->Name();
  fComponentClass = AValue->ClassName();
  // An unnamed control is known by its nearest named parent control (or the last one
  // reached). A node of a component tree is no control: it keeps its own name and class.
  if (dynamic_cast<TNxHierarchicalComponent*>(AValue)) return;
  TComponent* at = AValue;
  // An unnamed button in an unnamed panel on a form named Main is recorded as Main with the form's
  // class.
  while (fComponentName.empty() && at->HasParent() && at->GetParentComponent()) {
    at = at->GetParentComponent();
    fComponentName = at->Name();
    fComponentClass = at->ClassName();
  }
}

void TNxComponentHolder::Notification(TComponent* AComponent, TOperation AOperation) {
  if (AOperation == TOperation::opRemove && AComponent == fComponent) {
    // The handler runs while Component still returns the departing object.
    if (OnFreeNotify) OnFreeNotify(this, AComponent);
    fComponent = nullptr;
  }
  TComponent::Notification(AComponent, AOperation);
}

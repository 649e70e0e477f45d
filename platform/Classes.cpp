#include "platform/Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* aOwner) {
  if (aOwner) aOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  fDestroying = true;
  // Those that asked are told first; each entry is taken off before the call so a
  // handler that withdraws its own request finds nothing to remove.
  while (!fFreeNotifies.empty()) {
    TComponent* c = fFreeNotifies.back();
    fFreeNotifies.pop_back();
    RemoveFrom(c->fFreeNotifies, this);
    c->Notification(this, TOperation::opRemove);
  }
  while (!fComponents.empty()) TObject::Free(fComponents.back());
  if (fOwner) fOwner->RemoveComponent(this);
}

void TComponent::RemoveFrom(std::vector<TComponent*>& list, TComponent* c) {
  auto it = std::find(list.begin(), list.end(), c);
  if (it != list.end()) list.erase(it);
}

void TComponent::InsertComponent(TComponent* c) {
  fComponents.push_back(c);
  c->fOwner = this;
}

void TComponent::RemoveComponent(TComponent* c) {
  RemoveFrom(fComponents, c);
  c->fOwner = nullptr;
  if (!fDestroying) Notification(c, TOperation::opRemove);
}

void TComponent::FreeNotification(TComponent* aComponent) {
  if (!aComponent || aComponent == this) return;
  // The link is kept on both sides, so either side may go first.
  if (std::find(fFreeNotifies.begin(), fFreeNotifies.end(), aComponent) == fFreeNotifies.end())
    fFreeNotifies.push_back(aComponent);
  if (std::find(aComponent->fFreeNotifies.begin(), aComponent->fFreeNotifies.end(), this) ==
      aComponent->fFreeNotifies.end())
    aComponent->fFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* aComponent) {
  if (!aComponent) return;
  RemoveFrom(fFreeNotifies, aComponent);
  RemoveFrom(aComponent->fFreeNotifies, this);
}

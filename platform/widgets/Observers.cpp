/*
 * Keeps lists of observer pointers by kind ID and reaches them through the interface that belongs
 * to the kind. An ID has an entry only while its list holds an observer, so IsObserving merely
 * looks for the key. An observer that lacks the interface of its ID is skipped.
 */
#include "platform/widgets/Observers.h"

#include <algorithm>

namespace nx_widgets {

void TObservers::AddObserver(int AID, IObserver* AObserver) {
  if (!AObserver) return;
  std::vector<IObserver*>& list = fObservers[AID];
  // A duplicate is dropped before OnObserverAdded, so the event fires once per registration.
  if (std::find(list.begin(), list.end(), AObserver) != list.end()) return;
  list.push_back(AObserver);
  if (OnObserverAdded) OnObserverAdded(AID, AObserver);
}

void TObservers::RemoveObserver(int AID, IObserver* AObserver) {
  auto it = fObservers.find(AID);
  if (it == fObservers.end()) return;
  std::erase(it->second, AObserver);
  if (it->second.empty()) fObservers.erase(it);
}

bool TObservers::IsObserving(int AID) const { return fObservers.count(AID) != 0; }

IEditLinkObserver* TObservers::EditLink() const {
  auto it = fObservers.find(EditLinkID);
  if (it == fObservers.end()) return nullptr;
  // IObserver is a virtual base, so the downcast has to be a dynamic_cast.
  for (IObserver* o : it->second)
    if (auto* link = dynamic_cast<IEditLinkObserver*>(o)) return link;
  return nullptr;
}

IEditGridLinkObserver* TObservers::EditGridLink() const {
  auto it = fObservers.find(EditGridLinkID);
  if (it == fObservers.end()) return nullptr;
  for (IObserver* o : it->second)
    if (auto* link = dynamic_cast<IEditGridLinkObserver*>(o)) return link;
  return nullptr;
}

void TObservers::PositionChanging() const {
  auto it = fObservers.find(PositionLinkID);
  if (it == fObservers.end()) return;
  const std::vector<IObserver*> observers = it->second;
  for (IObserver* o : observers)
    if (auto* link = dynamic_cast<IPositionLinkObserver*>(o)) link->PosChanging();
}

void TObservers::PositionChanged() const {
  auto it = fObservers.find(PositionLinkID);
  if (it == fObservers.end()) return;
  // Iterates a copy, since PosChanged may add or remove observers; one removed during the round is
  // still called.
  const std::vector<IObserver*> observers = it->second;
  for (IObserver* o : observers)
    if (auto* link = dynamic_cast<IPositionLinkObserver*>(o)) link->PosChanged();
}

}  // namespace nx_widgets

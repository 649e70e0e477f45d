/*
 * Keeps observers per kind id, in the order added, and finds or calls them through the interface
 * they implement. A key exists in fObservers only while its list has an entry, and IsObserving
 * relies on that.
 */
#include "platform/widgets/kernel/Observers.h"

#include <algorithm>

namespace nx_widgets {

void TObservers::AddObserver(int AID, IObserver* AObserver) {
  if (!AObserver) return;
  std::vector<IObserver*>& list = fObservers[AID];
  if (std::find(list.begin(), list.end(), AObserver) != list.end()) return;
  list.push_back(AObserver);
  // Runs after the push, so the hook already finds the observer through EditLink or EditGridLink.
  // A nil or repeated add returns earlier and never reaches it.
  if (OnObserverAdded) OnObserverAdded(AID, AObserver);
}

void TObservers::RemoveObserver(int AID, IObserver* AObserver) {
  auto it = fObservers.find(AID);
  if (it == fObservers.end()) return;
  std::erase(it->second, AObserver);
  // Dropping the emptied list keeps IsObserving right, as it tests for the key alone.
  if (it->second.empty()) fObservers.erase(it);
}

bool TObservers::IsObserving(int AID) const { return fObservers.count(AID) != 0; }

namespace {

// The first observer of the kind that answers I; nil when none.
template <class I>
I* FirstObserverOf(const std::map<int, std::vector<IObserver*>>& AObservers, int AID) {
  auto it = AObservers.find(AID);
  if (it == AObservers.end()) return nullptr;
  for (IObserver* o : it->second)
    if (auto* link = dynamic_cast<I*>(o)) return link;
  return nullptr;
}

// Calls ACall on every position link, over a copy of the list (an observer may go).
void TellPositionLinks(const std::map<int, std::vector<IObserver*>>& AObservers,
                       void (IPositionLinkObserver::*ACall)()) {
  auto it = AObservers.find(TObservers::PositionLinkID);
  if (it == AObservers.end()) return;
  const std::vector<IObserver*> observers = it->second;
  for (IObserver* o : observers)
    if (auto* link = dynamic_cast<IPositionLinkObserver*>(o)) (link->*ACall)();
}

}  // namespace

IEditLinkObserver* TObservers::EditLink() const { return FirstObserverOf<IEditLinkObserver>(fObservers, EditLinkID); }

IEditGridLinkObserver* TObservers::EditGridLink() const {
  return FirstObserverOf<IEditGridLinkObserver>(fObservers, EditGridLinkID);
}

void TObservers::PositionChanging() const { TellPositionLinks(fObservers, &IPositionLinkObserver::PosChanging); }

void TObservers::PositionChanged() const { TellPositionLinks(fObservers, &IPositionLinkObserver::PosChanged); }

}  // namespace nx_widgets

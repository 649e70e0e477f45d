// The data-link events a control is handling at the moment, so that it can tell a change
// it causes itself from one that comes from its data source: a set of one byte (room for
// the values 0 to 7; values above 7 change nothing). Adding twice and removing once leaves
// the event out: the set does not count. TNxDataLinkEventScope adds an event for a scope
// and removes it again however the scope ends.
#pragma once

#include <cstdint>

class TNxDataLinkEventStates {
 public:
  enum TNxDataEvent : uint8_t { desDataChange = 0 };
  // Bit n stands for the event of value n.
  using TNxStateSet = uint8_t;

  TNxDataLinkEventStates() = default;
  TNxStateSet State() const { return fState; }
  bool Contains(TNxDataEvent AState) const { return AState <= 7 && (fState & Bit(AState)) != 0; }
  void Add(TNxDataEvent AState) {
    if (AState <= 7) fState = static_cast<TNxStateSet>(fState | Bit(AState));
  }
  void Remove(TNxDataEvent AState) {
    if (AState <= 7) fState = static_cast<TNxStateSet>(fState & ~Bit(AState));
  }

 private:
  static unsigned Bit(TNxDataEvent AState) { return 1u << static_cast<unsigned>(AState); }
  TNxStateSet fState = 0;
};

class TNxDataLinkEventScope {
 public:
  TNxDataLinkEventScope(TNxDataLinkEventStates& AStates, TNxDataLinkEventStates::TNxDataEvent AState)
      : fStates(AStates), fState(AState) {
    fStates.Add(fState);
  }
  ~TNxDataLinkEventScope() { fStates.Remove(fState); }
  TNxDataLinkEventScope(const TNxDataLinkEventScope&) = delete;
  TNxDataLinkEventScope& operator=(const TNxDataLinkEventScope&) = delete;

 private:
  TNxDataLinkEventStates& fStates;
  TNxDataLinkEventStates::TNxDataEvent fState;
};

// Observers of the data-binding mechanism: objects a binding attaches to a control by kind.
// A control asks its edit-link observer before it changes its value and tells its
// position-link observers when its selection moved. The observers are the binding's; the
// control only holds them (a binding removes its observer before it goes).
#pragma once

#include "platform/SysUtils.h"

#include <map>
#include <vector>

namespace nx_widgets {

class IObserver {
 public:
  virtual ~IObserver() = default;
};

// The binding of the control's value to a field.
class IEditLinkObserver : public virtual IObserver {
 public:
  // Whether the field takes the character.
  virtual bool IsValidChar(WideChar AKey) = 0;
  // Shows the field's value again.
  virtual void Reset() = 0;
  // Enters edit mode; False when the binding refuses.
  virtual bool Edit() = 0;
};

// The binding of the control's selection to a position.
class IPositionLinkObserver : public virtual IObserver {
 public:
  virtual void PosChanged() = 0;
};

class TObservers {
 public:
  static constexpr int EditLinkID = 1;
  static constexpr int PositionLinkID = 3;

  void AddObserver(int AID, IObserver* AObserver);
  void RemoveObserver(int AID, IObserver* AObserver);
  bool IsObserving(int AID) const;
  // The first edit-link observer; nil when none.
  IEditLinkObserver* EditLink() const;
  // Tells every position-link observer that the selection moved.
  void PositionChanged() const;

 private:
  std::map<int, std::vector<IObserver*>> fObservers;
};

}  // namespace nx_widgets

// Observers of the data-binding mechanism: objects a binding attaches to a control by kind.
// A control asks its edit-link observer before it changes its value and tells its
// position-link observers when its selection moved. The observers are the binding's; the
// control only holds them (a binding removes its observer before it goes).
#pragma once

#include "platform/runtime/SysUtils.h"

#include <functional>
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
  // The control changed the value (after Edit agreed).
  virtual void Modified() {}
  // The bound record is being edited.
  virtual bool IsEditing() { return false; }
  // Writes the bound record (posts it); raises when the record cannot be written.
  virtual void Update() {}
};

// The binding of a grid: an edit link that also learns which column is current. The grid
// hands it a callback answering its current column when the observer is added.
class IEditGridLinkObserver : public virtual IEditLinkObserver {
 public:
  virtual void SetOnObserverCurrent(std::function<int()> ACurrent) = 0;
};

// An observer that is called back when the control wants its value taken over; the control
// hands it the callback when the observer is added.
class IObserverUpdateCallback : public virtual IObserver {
 public:
  virtual void SetOnObserverUpdate(std::function<void()> AUpdate) = 0;
};

// The binding of the control's selection to a position.
class IPositionLinkObserver : public virtual IObserver {
 public:
  // The position is about to move.
  virtual void PosChanging() {}
  virtual void PosChanged() = 0;
};

class TObservers {
 public:
  static constexpr int EditLinkID = 1;
  static constexpr int EditGridLinkID = 2;
  static constexpr int PositionLinkID = 3;

  // Adds the observer (once) and then tells OnObserverAdded.
  void AddObserver(int AID, IObserver* AObserver);
  void RemoveObserver(int AID, IObserver* AObserver);
  bool IsObserving(int AID) const;
  // The first edit-link observer; nil when none.
  IEditLinkObserver* EditLink() const;
  // The first edit-grid-link observer; nil when none.
  IEditGridLinkObserver* EditGridLink() const;
  // Tells every position-link observer that the selection is about to move.
  void PositionChanging() const;
  // Tells every position-link observer that the selection moved.
  void PositionChanged() const;

  // The control's hook: an observer of a kind was added.
  std::function<void(int AID, IObserver* AObserver)> OnObserverAdded;

 private:
  std::map<int, std::vector<IObserver*>> fObservers;
};

}  // namespace nx_widgets

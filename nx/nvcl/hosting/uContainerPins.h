// Container pins: each ties one element of a hosted site to one place of its container. A menu
// pin merges the site's menu into the container's main menu while it is active; a control
// pin puts the site's control into a host control of the container while it is active and
// hands it back to its own parent when it is deactivated, after which every control of that
// parent's tree hears NXM_SITEHANDEDBACK and has its window made again. A pin list groups
// the pins of a container and switches them together.
//
// No pin owns the menu or control it refers to; one freed elsewhere is forgotten.
#pragma once

#include "base/lib/Core/shared/uBaseObjects.h"
#include "nx/nvcl/menus/uMenuMerger.h"
#include "platform/widgets/kernel/Controls.h"

#include <memory>
#include <vector>

namespace nx_nvcl {

using nx_widgets::TControl;
using nx_widgets::TWinControl;

class TNxCustomContainerPin {
 public:
  TNxCustomContainerPin() = default;
  // Deactivates the pin (each class's destructor resets its own part first).
  virtual ~TNxCustomContainerPin();
  TNxCustomContainerPin(const TNxCustomContainerPin&) = delete;
  TNxCustomContainerPin& operator=(const TNxCustomContainerPin&) = delete;

  bool Active() const { return fActive; }
  // Only a change calls ActiveChanged.
  void SetActive(bool AValue);

  // Deactivates the pin.
  virtual void Reset();
  virtual bool ContainsObject(const TObject* AObject) const { return false; }
  virtual bool ContainsControl(const TControl* AControl) const { return false; }

 protected:
  virtual void ActiveChanged(bool AActive) = 0;

 private:
  bool fActive = false;
};

// The pins of a container, switched together. The list owns the pins added to it.
class TNxContainerPinList : public TNxCustomContainerPin {
 public:
  // With AAutoDelete, a reset frees the pins; without, it resets each.
  explicit TNxContainerPinList(bool AAutoDelete);
  // Deactivates the pins and frees them.
  ~TNxContainerPinList() override;

  int Count() const { return static_cast<int>(fPins.size()); }
  // An index outside the list raises EArgumentOutOfRangeException.
  TNxCustomContainerPin* Pins(int AIndex) const;
  // Appends APin (the list owns it from then on); answers its index. Nil and the list itself
  // are refused; a pin held already is not added again (its index is answered).
  int Add(TNxCustomContainerPin* APin);
  // Takes APin out without freeing it.
  void Release(TNxCustomContainerPin* APin);
  // Frees the pin at AIndex and takes it out.
  void Delete(int AIndex);
  // Frees the pins from the last to the first.
  void DeleteAll();

  void Reset() override;
  bool ContainsObject(const TObject* AObject) const override;
  bool ContainsControl(const TControl* AControl) const override;

 protected:
  void ActiveChanged(bool AActive) override;

 private:
  std::vector<TNxCustomContainerPin*> fPins;
  bool fAutoDelete;
  bool fDestroying = false;
};

class TNxCustomMenuContainerPin : public TNxCustomContainerPin {
 public:
  explicit TNxCustomMenuContainerPin(TMenu* AHostMenu);
  ~TNxCustomMenuContainerPin() override;

  // The site's menu; setting another deactivates the pin first.
  TMenu* Menu() const;
  void SetMenu(TMenu* AValue);
  // The container's menu; nil once it is freed.
  TMenu* HostMenu() const;

  // Deactivates the pin and forgets the menu.
  void Reset() override;
  // The site menu's root item or any item below it.
  bool ContainsObject(const TObject* AObject) const override;

 private:
  std::unique_ptr<TNxComponentHolder> fHostMenu;
  std::unique_ptr<TNxComponentHolder> fMenu;
};

// Merges the site's menu into the container's main menu while active; the deactivation
// undoes the most recent merge of the host menu.
class TNxMenuContainerPin : public TNxCustomMenuContainerPin {
 public:
  explicit TNxMenuContainerPin(TNxMainMenu* AHostMenu) : TNxCustomMenuContainerPin(AHostMenu) {}
  ~TNxMenuContainerPin() override;

 protected:
  void ActiveChanged(bool AActive) override;
};

class TNxControlContainerPin : public TNxCustomContainerPin {
 public:
  explicit TNxControlContainerPin(TWinControl* AHostControl);
  ~TNxControlContainerPin() override;

  // The site's control; setting another deactivates the pin first and remembers the new
  // control's parent of the moment.
  TControl* Control() const;
  void SetControl(TControl* AValue);
  // The container's place; nil once it is freed.
  TWinControl* HostControl() const;
  // The parent the control is handed back to.
  TWinControl* HomeParent() const;

  // Deactivates the pin and forgets the control.
  void Reset() override;
  // The control or a control inside it, at any depth.
  bool ContainsObject(const TObject* AObject) const override;
  bool ContainsControl(const TControl* AControl) const override;

 protected:
  void ActiveChanged(bool AActive) override;

 private:
  std::unique_ptr<TNxComponentHolder> fHostControl;
  std::unique_ptr<TNxComponentHolder> fControl;
  std::unique_ptr<TNxComponentHolder> fParent;
};

}  // namespace nx_nvcl

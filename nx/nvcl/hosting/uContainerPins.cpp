/*
 * Lends a site's menus and controls to a host window and takes them back. Switching a pin active
 * merges its menu or moves its control into the host, and switching it off undoes that. A list is
 * itself a pin that passes activation on to its members, so lists can be nested. Host, lent object
 * and home parent sit in component holders and are cast again at each use. Exchanging the lent
 * object deactivates the pin first, and the caller has to activate it again for the new one.
 */
#include "nx/nvcl/hosting/uContainerPins.h"

#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/zud/containers/uGenericsCollections.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Messages.h"

#include <algorithm>

namespace nx_nvcl {

namespace {

template <class T>
T* PinHeld(const std::unique_ptr<TNxComponentHolder>& AHolder) {
  // An empty holder and a component of another type both give null, so callers need just one test.
  return dynamic_cast<T*>(AHolder->Component());
}

// Every control of AControl's tree, children first (each child fully, in index order), then
// the control itself, hears that a site's control was handed back; a windowed one then has
// its window made again.
void PinNotifyHandedBack(TControl* AControl) {
  if (auto* win = dynamic_cast<TWinControl*>(AControl)) {
    // A handler may change the children; walk a copy.
    std::vector<TControl*> children;
    for (int i = 0; i < win->ControlCount(); ++i) children.push_back(win->Controls(i));
    for (TControl* child : children) PinNotifyHandedBack(child);
  }
  AControl->Perform(NXM_SITEHANDEDBACK, 0, 0);
  if (auto* win = dynamic_cast<TWinControl*>(AControl)) TWinControlHelper::RecreateWndKeepState(win);
}

}  // namespace

// A pin freed while active hands back what it holds; a failure there is reported, as
// nothing may leave a destructor.
template <class Pin>
void PinResetInDestructor(Pin& APin, const char16_t* AWhere) noexcept {
  try {
    // The qualified call runs exactly the Reset that Pin has, without virtual dispatch, because
    // the destructor of Pin is already running.
    APin.Pin::Reset();
  } catch (...) {
    ReportUnraisedFailure(AWhere, std::current_exception());
  }
}

// ---------------------------------------------------------------------------
// TNxCustomContainerPin

TNxCustomContainerPin::~TNxCustomContainerPin() = default;

void TNxCustomContainerPin::SetActive(bool AValue) {
  // Repeating the current value does nothing, so a menu is not merged twice or a control moved
  // twice.
  if (AValue == fActive) return;
  // The flag changes before the work, so a nested call with the same value returns at once, and it
  // keeps the new value even if ActiveChanged throws.
  fActive = AValue;
  ActiveChanged(AValue);
}

void TNxCustomContainerPin::Reset() { SetActive(false); }

// ---------------------------------------------------------------------------
// TNxContainerPinList

TNxContainerPinList::TNxContainerPinList(bool AAutoDelete) : fAutoDelete(AAutoDelete) {}

TNxContainerPinList::~TNxContainerPinList() {
  // fAutoDelete decides only whether Reset frees the pins; the destructor frees them in both
  // cases. Reset comes first, so the pins are deactivated together before the first one is
  // deleted.
  PinResetInDestructor(*this, u"A container pin list freed while active");
  fDestroying = true;
  DeleteAll();
}

int TNxContainerPinList::Add(TNxCustomContainerPin* APin) {
  // The list frees what it holds: nil and the list itself cannot be held, and a pin held
  // already keeps its one place (twice in the list it would be freed twice).
  if (!APin) throw EArgumentNilException(u"Parameter APin must be specified");
  if (APin == this) throw EArgumentException(u"A pin list cannot hold itself");
  const auto held = std::find(fPins.begin(), fPins.end(), APin);
  // A pin added again gets its existing index back: with A and B held, adding A returns 0 and the
  // count stays 2.
  if (held != fPins.end()) return static_cast<int>(held - fPins.begin());
  fPins.push_back(APin);
  return Count() - 1;
}

TNxCustomContainerPin* TNxContainerPinList::Pins(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) nx_generics::RaiseOutOfRange();
  return fPins[static_cast<size_t>(AIndex)];
}

// Takes the pin out without deleting it, so the caller owns it from here on. A pin that is not
// held is ignored.
void TNxContainerPinList::Release(TNxCustomContainerPin* APin) {
  auto it = std::find(fPins.begin(), fPins.end(), APin);
  if (it != fPins.end()) fPins.erase(it);
}

void TNxContainerPinList::Delete(int AIndex) {
  // Pins checks the range before anything is changed. The pin then leaves the list before it is
  // deleted, so the list never holds a freed pointer.
  TNxCustomContainerPin* pin = Pins(AIndex);
  fPins.erase(fPins.begin() + AIndex);
  delete pin;
}

void TNxContainerPinList::DeleteAll() {
  while (!fPins.empty()) Delete(Count() - 1);
}

void TNxContainerPinList::ActiveChanged(bool AActive) {
  // A pin's handler may add or release pins, which would invalidate iterators of fPins, so a copy
  // is walked.
  const std::vector<TNxCustomContainerPin*> pins = fPins;
  for (TNxCustomContainerPin* pin : pins) pin->SetActive(AActive);
}

void TNxContainerPinList::Reset() {
  // Deactivates the pins through ActiveChanged before any of them is deleted or reset.
  TNxCustomContainerPin::Reset();
  if (fDestroying) return;
  if (fAutoDelete) {
    DeleteAll();
  } else {
    const std::vector<TNxCustomContainerPin*> pins = fPins;
    for (TNxCustomContainerPin* pin : pins) pin->Reset();
  }
}

bool TNxContainerPinList::ContainsObject(const TObject* AObject) const {
  return std::any_of(fPins.begin(), fPins.end(), [&](const TNxCustomContainerPin* p) { return p->ContainsObject(AObject); });
}

bool TNxContainerPinList::ContainsControl(const TControl* AControl) const {
  return std::any_of(fPins.begin(), fPins.end(), [&](const TNxCustomContainerPin* p) { return p->ContainsControl(AControl); });
}

// ---------------------------------------------------------------------------
// Menu pins

TNxCustomMenuContainerPin::TNxCustomMenuContainerPin(TMenu* AHostMenu)
    : fHostMenu(std::make_unique<TNxComponentHolder>()), fMenu(std::make_unique<TNxComponentHolder>()) {
  fHostMenu->SetComponent(AHostMenu);
}

TNxCustomMenuContainerPin::~TNxCustomMenuContainerPin() = default;

TMenu* TNxCustomMenuContainerPin::Menu() const { return PinHeld<TMenu>(fMenu); }
TMenu* TNxCustomMenuContainerPin::HostMenu() const { return PinHeld<TMenu>(fHostMenu); }

void TNxCustomMenuContainerPin::SetMenu(TMenu* AValue) {
  if (AValue == Menu()) return;
  // Must come before the holder changes: ActiveChanged reads Menu(), and with the holder already
  // emptied it would return before UnMerge, leaving the old menu in the host.
  SetActive(false);
  fMenu->SetComponent(AValue);
}

void TNxCustomMenuContainerPin::Reset() {
  TNxCustomContainerPin::Reset();
  SetMenu(nullptr);
}

bool TNxCustomMenuContainerPin::ContainsObject(const TObject* AObject) const {
  TMenu* menu = Menu();
  if (!menu || !AObject) return false;
  const TMenuItem* root = menu->Items();
  if (AObject == root) return true;
  auto* item = dynamic_cast<const TMenuItem*>(AObject);
  // Climbs from the item's parent to the top. For an item Open under File, the walk visits File
  // and then the root, which matches. An object that is not a menu item, the menu itself included,
  // skips the loop and gives False.
  for (const TMenuItem* p = item ? item->Parent() : nullptr; p; p = p->Parent())
    if (p == root) return true;
  return false;
}

TNxMenuContainerPin::~TNxMenuContainerPin() { PinResetInDestructor(*this, u"A menu pin freed while active"); }

void TNxMenuContainerPin::ActiveChanged(bool AActive) {
  TMenu* menu = Menu();
  auto* host = dynamic_cast<TNxMainMenu*>(HostMenu());
  // Merging needs a TNxMainMenu as host; with another kind of menu the pin changes its flag and
  // nothing else.
  if (!menu || !host) return;
  if (AActive)
    host->Merge(menu);
  else
    host->UnMerge();
}

// ---------------------------------------------------------------------------
// TNxControlContainerPin

TNxControlContainerPin::TNxControlContainerPin(TWinControl* AHostControl)
    : fHostControl(std::make_unique<TNxComponentHolder>()),
      fControl(std::make_unique<TNxComponentHolder>()),
      fParent(std::make_unique<TNxComponentHolder>()) {
  fHostControl->SetComponent(AHostControl);
}

TNxControlContainerPin::~TNxControlContainerPin() {
  // Has to run in this class's destructor: in the base destructor the virtual ActiveChanged would
  // no longer reach this class, and the control would stay in the host.
  PinResetInDestructor(*this, u"A control pin freed while active");
}

TControl* TNxControlContainerPin::Control() const { return PinHeld<TControl>(fControl); }
TWinControl* TNxControlContainerPin::HostControl() const { return PinHeld<TWinControl>(fHostControl); }
TWinControl* TNxControlContainerPin::HomeParent() const { return PinHeld<TWinControl>(fParent); }

void TNxControlContainerPin::SetControl(TControl* AValue) {
  if (AValue == Control()) return;
  // Deactivating still needs the old control and its home parent, so both holders are changed
  // afterwards.
  SetActive(false);
  fParent->SetComponent(nullptr);
  fControl->SetComponent(AValue);
  // The home parent is noted while the control still sits in its own place; after activation
  // Parent() would name the host.
  if (AValue) fParent->SetComponent(AValue->Parent());
}

void TNxControlContainerPin::Reset() {
  TNxCustomContainerPin::Reset();
  SetControl(nullptr);
}

bool TNxControlContainerPin::ContainsObject(const TObject* AObject) const {
  // An object that is not a control casts to null, for which ContainsControl answers False.
  return ContainsControl(dynamic_cast<const TControl*>(AObject));
}

bool TNxControlContainerPin::ContainsControl(const TControl* AControl) const {
  TControl* control = Control();
  if (!control || !AControl) return false;
  if (AControl == control) return true;
  auto* win = dynamic_cast<TWinControl*>(control);
  return win && TWinControlHelper::ContainsControlDeep(win, AControl);
}

void TNxControlContainerPin::ActiveChanged(bool AActive) {
  TControl* control = Control();
  if (!control) return;
  if (AActive) {
    // Without a host the control stays where it is, though the pin counts as active.
    if (TWinControl* host = HostControl()) control->SetParent(host);
    return;
  }
  TWinControl* home = HomeParent();
  // The control is back in place before the notice goes out, so the walk over the home parent's
  // tree reaches it along with its siblings.
  control->SetParent(home);
  // Without a parent of its own the control stays alone and nobody is told.
  if (home) PinNotifyHandedBack(home);
}

}  // namespace nx_nvcl

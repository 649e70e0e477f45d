/*
 * Holds requests that a frame cannot pass to its form yet and delivers them when the frame is
 * activated. A repeated request overwrites the earlier value, so the form sees only the latest.
 * Each delivery clears its flag last, which keeps a step that threw pending for the next
 * activation.
 */
#include "nx/nvcl/hosting/uNxFrameActivateEvent.h"

namespace nx_nvcl {

void TNxFrameActivateEvent::SwitchRefreshOn() {
  fRefreshIsOn = true;
  // A resync requested after this call is kept, and the replay then runs both, the refresh first.
  fResyncIsOn = false;
}

void TNxFrameActivateEvent::Refresh(const TIntfPtr<INxFrame>& AFrame) {
  if (!fRefreshIsOn) return;
  AFrame->Refresh();
  fRefreshIsOn = false;
}

void TNxFrameActivateEvent::SwitchLoadPropertiesOn(TNxParameters* ACrate) {
  // The copy is made before the old one goes, so a failing copy changes nothing.
  TOwnedPtr<TNxParameters> copy(ACrate ? ACrate->Clone() : nullptr);
  fLoadCrate = std::move(copy);
  fLoadPropertiesIsOn = true;
}

void TNxFrameActivateEvent::LoadProperties(const TIntfPtr<INxFrame>& AFrame) {
  if (!fLoadPropertiesIsOn) return;
  AFrame->LoadProperties(fLoadCrate.get());
  fLoadPropertiesIsOn = false;
}

void TNxFrameActivateEvent::SaveProperties(TNxParameters* ACrate) {
  if (fLoadCrate && ACrate) ACrate->Assign(fLoadCrate.get());
}

// Drops the kept copy as well, so a SaveProperties before the next activation writes nothing.
void TNxFrameActivateEvent::ResetToDefault() { SwitchLoadPropertiesOn(nullptr); }

void TNxFrameActivateEvent::SwitchSetNameOn(const String& AName) {
  fSetNameIsOn = true;
  fName = AName;
}

void TNxFrameActivateEvent::SetName(const TIntfPtr<INxFrame>& AFrame) {
  if (!fSetNameIsOn) return;
  AFrame->SetName(fName);
  fSetNameIsOn = false;
}

// Setting true and then false while the form is hidden leads to a single call with false.
void TNxFrameActivateEvent::TurnSetReadOnlyOn(bool AReadOnly) {
  fTurnReadOnlyOn = true;
  fReadOnly = AReadOnly;
}

void TNxFrameActivateEvent::SetReadOnly(const TIntfPtr<INxFrame>& AFrame) {
  if (!fTurnReadOnlyOn) return;
  AFrame->SetReadOnly(fReadOnly);
  fTurnReadOnlyOn = false;
}

void TNxFrameActivateEvent::Resync(const TIntfPtr<INxFrame>& AFrame) {
  if (!fResyncIsOn) return;
  AFrame->Resync();
  fResyncIsOn = false;
}

void TNxFrameActivateEvent::SetFirstFocus(const TIntfPtr<INxFrame>& AFrame) {
  if (!fSetFocusIsOn) return;
  AFrame->SetFirstFocus();
  fSetFocusIsOn = false;
}

}  // namespace nx_nvcl

// The record of a frame's deferred operations. While the frame's form does not exist or
// is hidden, its name, properties, read-only state, refresh, resync and first focus are
// kept here as flags with their values; at the next activation the frame replays them on
// the form, each step calling the form only when its flag is on and then turning it off.
// One record per frame, shared by its three behaviour states and its creator.
#pragma once

#include "nx/nvcl/hosting/iNxFrame.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/OwnedPtr.h"

namespace nx_nvcl {

class TNxFrameActivateEvent : public TInterfaced<TNxInterfacedObject, INxFrameActivateEvent> {
 public:
  // A pending refresh replaces a pending resync.
  void SwitchRefreshOn() override;
  void Refresh(const TIntfPtr<INxFrame>& AFrame) override;
  // Keeps a copy of ACrate of its own (none for nil: the form then gets nil).
  void SwitchLoadPropertiesOn(TNxParameters* ACrate) override;
  // Hands the copy to the form; the copy stays for SaveProperties.
  void LoadProperties(const TIntfPtr<INxFrame>& AFrame) override;
  // Writes the kept copy into ACrate, pending or already applied; nothing without one.
  void SaveProperties(TNxParameters* ACrate) override;
  void ResetToDefault() override;
  void SwitchSetNameOn(const String& AName) override;
  void SetName(const TIntfPtr<INxFrame>& AFrame) override;
  String GetName() override { return fName; }
  bool GetReadOnly() override { return fReadOnly; }
  void TurnSetReadOnlyOn(bool AReadOnly) override;
  void SetReadOnly(const TIntfPtr<INxFrame>& AFrame) override;
  void SwitchResyncOn() override { fResyncIsOn = true; }
  void Resync(const TIntfPtr<INxFrame>& AFrame) override;
  void SwitchSetFirstFocusOn() override { fSetFocusIsOn = true; }
  void SetFirstFocus(const TIntfPtr<INxFrame>& AFrame) override;

 private:
  // A replay step's flag goes off only after the form's call returned.
  bool fRefreshIsOn = false;
  bool fLoadPropertiesIsOn = false;
  TOwnedPtr<TNxParameters> fLoadCrate;
  bool fSetNameIsOn = false;
  String fName;
  bool fTurnReadOnlyOn = false;
  bool fReadOnly = false;
  bool fResyncIsOn = false;
  bool fSetFocusIsOn = false;
};

}  // namespace nx_nvcl

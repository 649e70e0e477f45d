// The three life phases of a frame, one object each, all sharing the frame's record of
// deferred operations. The frame hands every INxFrame operation to the object of its
// current phase with its form (or, before the form exists, its null frame):
// - not created: answers from and records into the record; a refresh or resync is not
//   recorded, since creating the form always schedules a refresh;
// - visible: passes every call to the form;
// - not visible: the name goes to the form and properties are saved from it; loading,
//   resetting, read-only changes, refreshes, resyncs and first-focus requests wait.
// Focusing a control of a frame without a visible form activates the frame, focuses,
// and deactivates it again unless the focus moved into the form. The phases never switch
// themselves: the frame does (Activate, Deactivate, a new class id).
#pragma once

#include "nx/nvcl/hosting/iNxFrame.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

namespace nx_nvcl {

// The defaults the phases inherit: Activate, Refresh and Resync do nothing, Deactivate
// answers false, CanLeave true, FocusControl passes the call to the form; the rest go to
// the form.
class TNxFrameBehavior : public TInterfaced<TNxInterfacedObject, INxFrameBehavior> {
 public:
  TIntfPtr<INxFrameActivateEvent> GetActivateEvent() override { return fActivateEvent; }
  void SetActivateEvent(const TIntfPtr<INxFrameActivateEvent>& AValue) override { fActivateEvent = AValue; }
  void Activate(const TIntfPtr<INxFrame>&) override {}
  bool Deactivate(const TIntfPtr<INxFrame>&) override { return false; }
  void Refresh(const TIntfPtr<INxFrame>&) override {}
  void LoadProperties(const TIntfPtr<INxFrame>& AFrame, TNxParameters* ACrate) override {
    AFrame->LoadProperties(ACrate);
  }
  void SaveProperties(const TIntfPtr<INxFrame>& AFrame, TNxParameters* ACrate) override {
    AFrame->SaveProperties(ACrate);
  }
  void ResetToDefault(const TIntfPtr<INxFrame>& AFrame) override { AFrame->ResetToDefault(); }
  String GetName(const TIntfPtr<INxFrame>& AFrame) override { return AFrame->GetName(); }
  void SetName(const TIntfPtr<INxFrame>& AFrame, const String& AValue) override { AFrame->SetName(AValue); }
  bool GetReadOnly(const TIntfPtr<INxFrame>& AFrame) override { return AFrame->GetReadOnly(); }
  void SetReadOnly(const TIntfPtr<INxFrame>& AFrame, bool AReadOnly) override { AFrame->SetReadOnly(AReadOnly); }
  void FocusControl(const TIntfPtr<INxFrame>& Sender, const TIntfPtr<INxFrame>& AFrame, TDataSource* ADataSource,
                    const String& AFieldName, bool& AFocused) override;
  bool CanLeave(const TIntfPtr<INxFrame>&) override { return true; }
  void Resync(const TIntfPtr<INxFrame>&) override {}
  void SetFirstFocus(const TIntfPtr<INxFrame>& AFrame) override { AFrame->SetFirstFocus(); }

 protected:
  // Activates Sender, focuses through it and deactivates it again unless the
  // application's active control changed (also when focusing raised).
  static void ActivateAndFocus(const TIntfPtr<INxFrame>& Sender, TDataSource* ADataSource, const String& AFieldName,
                               bool& AFocused);

  TIntfPtr<INxFrameActivateEvent> fActivateEvent;
};

class TNxFrameBehaviorNotCreated : public TNxFrameBehavior {
 public:
  void LoadProperties(const TIntfPtr<INxFrame>& AFrame, TNxParameters* ACrate) override;
  void SaveProperties(const TIntfPtr<INxFrame>& AFrame, TNxParameters* ACrate) override;
  void ResetToDefault(const TIntfPtr<INxFrame>& AFrame) override;
  String GetName(const TIntfPtr<INxFrame>& AFrame) override;
  void SetName(const TIntfPtr<INxFrame>& AFrame, const String& AValue) override;
  bool GetReadOnly(const TIntfPtr<INxFrame>& AFrame) override;
  void SetReadOnly(const TIntfPtr<INxFrame>& AFrame, bool AReadOnly) override;
  void FocusControl(const TIntfPtr<INxFrame>& Sender, const TIntfPtr<INxFrame>& AFrame, TDataSource* ADataSource,
                    const String& AFieldName, bool& AFocused) override;
  void SetFirstFocus(const TIntfPtr<INxFrame>& AFrame) override;
};

class TNxFrameBehaviorVisible : public TNxFrameBehavior {
 public:
  void Activate(const TIntfPtr<INxFrame>& AFrame) override { AFrame->Activate(); }
  bool Deactivate(const TIntfPtr<INxFrame>& AFrame) override;
  void Refresh(const TIntfPtr<INxFrame>& AFrame) override { AFrame->Refresh(); }
  bool CanLeave(const TIntfPtr<INxFrame>& AFrame) override { return AFrame->CanLeave(); }
  void Resync(const TIntfPtr<INxFrame>& AFrame) override { AFrame->Resync(); }
};

class TNxFrameBehaviorNotVisible : public TNxFrameBehavior {
 public:
  void Refresh(const TIntfPtr<INxFrame>& AFrame) override;
  void LoadProperties(const TIntfPtr<INxFrame>& AFrame, TNxParameters* ACrate) override;
  void ResetToDefault(const TIntfPtr<INxFrame>& AFrame) override;
  bool GetReadOnly(const TIntfPtr<INxFrame>& AFrame) override;
  void SetReadOnly(const TIntfPtr<INxFrame>& AFrame, bool AReadOnly) override;
  void FocusControl(const TIntfPtr<INxFrame>& Sender, const TIntfPtr<INxFrame>& AFrame, TDataSource* ADataSource,
                    const String& AFieldName, bool& AFocused) override;
  void Resync(const TIntfPtr<INxFrame>& AFrame) override;
  void SetFirstFocus(const TIntfPtr<INxFrame>& AFrame) override;
};

}  // namespace nx_nvcl

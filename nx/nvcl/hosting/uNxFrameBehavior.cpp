/*
 * Implements the states that a frame switches between. With a visible form, calls go through to
 * it; without one, they become entries in the shared record, to be replayed at activation.
 * Focusing a field cannot wait for that, so the not created and not visible states activate the
 * frame at once through its sender. The states do not change the frame's state themselves: the
 * frame does so in its own Activate and Deactivate.
 */
#include "nx/nvcl/hosting/uNxFrameBehavior.h"

#include "platform/widgets/kernel/Forms.h"

namespace nx_nvcl {

namespace {
// The control that has the focus in the application (the screen's active control).
nx_widgets::TWinControl* FrameBehaviorActiveControl() { return nx_widgets::Application().FocusedControl(); }
}  // namespace

// ---------------------------------------------------------------------------
// TNxFrameBehavior

void TNxFrameBehavior::FocusControl(const TIntfPtr<INxFrame>&, const TIntfPtr<INxFrame>& AFrame,
                                    TDataSource* ADataSource, const String& AFieldName, bool& AFocused) {
  AFrame->FocusControl(ADataSource, AFieldName, AFocused);
}

// Activates the frame to try the field, and hides it again if the focus did not move. The test is
// the focused control, not AFocused.
void TNxFrameBehavior::ActivateAndFocus(const TIntfPtr<INxFrame>& Sender, TDataSource* ADataSource,
                                        const String& AFieldName, bool& AFocused) {
  // When the focus has already been placed, the frame is not activated at all.
  if (AFocused) return;
  Sender->Activate();
  // Taken after Activate, which may move the focus itself by replaying the first focus. If that
  // went from A to B, B is remembered: still B after the attempt means the frame is deactivated,
  // while a move to C leaves it shown.
  nx_widgets::TWinControl* remembered = FrameBehaviorActiveControl();
  try {
    // The frame is in its visible state by now, so this call goes to the form and does not come
    // back here.
    Sender->FocusControl(ADataSource, AFieldName, AFocused);
  } catch (...) {
    // A failed attempt is undone in the same way before the error goes on.
    if (FrameBehaviorActiveControl() == remembered) Sender->Deactivate();
    throw;
  }
  if (FrameBehaviorActiveControl() == remembered) Sender->Deactivate();
}

// ---------------------------------------------------------------------------
// TNxFrameBehaviorNotCreated

void TNxFrameBehaviorNotCreated::LoadProperties(const TIntfPtr<INxFrame>&, TNxParameters* ACrate) {
  fActivateEvent->SwitchLoadPropertiesOn(ACrate);
}

void TNxFrameBehaviorNotCreated::SaveProperties(const TIntfPtr<INxFrame>&, TNxParameters* ACrate) {
  // Settings loaded into a frame that was never opened are written back from the record, so saving
  // does not lose them.
  fActivateEvent->SaveProperties(ACrate);
}

void TNxFrameBehaviorNotCreated::ResetToDefault(const TIntfPtr<INxFrame>&) { fActivateEvent->ResetToDefault(); }

String TNxFrameBehaviorNotCreated::GetName(const TIntfPtr<INxFrame>&) { return fActivateEvent->GetName(); }

void TNxFrameBehaviorNotCreated::SetName(const TIntfPtr<INxFrame>&, const String& AValue) {
  fActivateEvent->SwitchSetNameOn(AValue);
}

// Answers false until a read-only state has been recorded.
bool TNxFrameBehaviorNotCreated::GetReadOnly(const TIntfPtr<INxFrame>&) { return fActivateEvent->GetReadOnly(); }

void TNxFrameBehaviorNotCreated::SetReadOnly(const TIntfPtr<INxFrame>&, bool AReadOnly) {
  fActivateEvent->TurnSetReadOnlyOn(AReadOnly);
}

void TNxFrameBehaviorNotCreated::FocusControl(const TIntfPtr<INxFrame>& Sender, const TIntfPtr<INxFrame>&,
                                              TDataSource* ADataSource, const String& AFieldName, bool& AFocused) {
  ActivateAndFocus(Sender, ADataSource, AFieldName, AFocused);
}

void TNxFrameBehaviorNotCreated::SetFirstFocus(const TIntfPtr<INxFrame>&) { fActivateEvent->SwitchSetFirstFocusOn(); }

// ---------------------------------------------------------------------------
// TNxFrameBehaviorVisible

bool TNxFrameBehaviorVisible::Deactivate(const TIntfPtr<INxFrame>& AFrame) {
  AFrame->Deactivate();
  // Reached only if the form's call returned; the frame then switches to its not visible state.
  return true;
}

// ---------------------------------------------------------------------------
// TNxFrameBehaviorNotVisible

void TNxFrameBehaviorNotVisible::Refresh(const TIntfPtr<INxFrame>&) { fActivateEvent->SwitchRefreshOn(); }

void TNxFrameBehaviorNotVisible::LoadProperties(const TIntfPtr<INxFrame>&, TNxParameters* ACrate) {
  // The record takes its own copy, so the caller's crate need not outlive this call.
  fActivateEvent->SwitchLoadPropertiesOn(ACrate);
}

void TNxFrameBehaviorNotVisible::ResetToDefault(const TIntfPtr<INxFrame>&) { fActivateEvent->ResetToDefault(); }

bool TNxFrameBehaviorNotVisible::GetReadOnly(const TIntfPtr<INxFrame>&) { return fActivateEvent->GetReadOnly(); }

void TNxFrameBehaviorNotVisible::SetReadOnly(const TIntfPtr<INxFrame>&, bool AReadOnly) {
  fActivateEvent->TurnSetReadOnlyOn(AReadOnly);
}

void TNxFrameBehaviorNotVisible::FocusControl(const TIntfPtr<INxFrame>& Sender, const TIntfPtr<INxFrame>&,
                                              TDataSource* ADataSource, const String& AFieldName, bool& AFocused) {
  // The form exists here, so the activation shows it again and replays what was recorded while it
  // was hidden.
  ActivateAndFocus(Sender, ADataSource, AFieldName, AFocused);
}

void TNxFrameBehaviorNotVisible::Resync(const TIntfPtr<INxFrame>&) { fActivateEvent->SwitchResyncOn(); }

void TNxFrameBehaviorNotVisible::SetFirstFocus(const TIntfPtr<INxFrame>&) { fActivateEvent->SwitchSetFirstFocusOn(); }

}  // namespace nx_nvcl

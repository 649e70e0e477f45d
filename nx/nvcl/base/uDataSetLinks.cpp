/*
 * Gates the events of two data links behind fEnabled while their base classes go on tracking the
 * dataset. The field link is gated in its Do steps, so its field and editing state stay current
 * while it is off; the dataset link runs the base step first and then tests the flag and the
 * handler. Events that fall in a disabled period are dropped, not queued, so SetEnabled asks for a
 * fresh report when it turns a link on.
 */
#include "nx/nvcl/base/uDataSetLinks.h"

#include "nx/nvcl/base/uControlHelpers.h"
#include "platform/widgets/kernel/Forms.h"

// ---- TNxFieldDataLink

void TNxFieldDataLink::SetEnabled(bool AValue) {
  if (AValue == fEnabled) return;
  fEnabled = AValue;
  if (fEnabled) {
    // fEnabled must already be true here: Reset reaches OnDataChange through DoDataChange, which
    // tests it.
    Reset();
    EditingChanged();
  }
}

void TNxFieldDataLink::DoDataChange() {
  if (fEnabled) TFieldDataLink::DoDataChange();
}
void TNxFieldDataLink::DoEditingChange() {
  if (fEnabled) TFieldDataLink::DoEditingChange();
}
void TNxFieldDataLink::DoUpdateData() {
  if (fEnabled) TFieldDataLink::DoUpdateData();
}
void TNxFieldDataLink::DoActiveChange() {
  if (fEnabled) TFieldDataLink::DoActiveChange();
}

void TNxFieldDataLink::FocusControl(TField** AField) {
  if (!AField || !*AField || *AField != Field()) return;
  auto* control = dynamic_cast<nx_widgets::TWinControl*>(Control());
  if (!control) return;
  TControlHelper::FocusControl(control);
  // The field is cleared only once the control really has the focus. If it could not be reached,
  // the request stays open for another link on the same field; once cleared, such links return at
  // their first test.
  if (control->Focused()) *AField = nullptr;
}

// ---- TNxDataLink

void TNxDataLink::SetEnabled(bool AValue) {
  if (AValue == fEnabled) return;
  fEnabled = AValue;
  if (fEnabled) {
    // Through the base step this also fires OnRecordChanged with nil, ahead of OnDataSetChanged.
    DataSetChanged();
    EditingChanged();
  }
}

void TNxDataLink::ActiveChanged() {
  TDataLink::ActiveChanged();
  if (fEnabled && OnActiveChanged) OnActiveChanged(this);
}

// The base's step reports a record change first (RecordChanged with nil).
void TNxDataLink::DataSetChanged() {
  TDataLink::DataSetChanged();
  if (fEnabled && OnDataSetChanged) OnDataSetChanged(this);
}

void TNxDataLink::DataSetScrolled(Integer ADistance) {
  TDataLink::DataSetScrolled(ADistance);
  if (fEnabled && OnDataSetScrolled) OnDataSetScrolled(ADistance);
}

void TNxDataLink::EditingChanged() {
  TDataLink::EditingChanged();
  if (fEnabled && OnEditingChanged) OnEditingChanged(this);
}

void TNxDataLink::FocusControl(TField** AField) {
  TDataLink::FocusControl(AField);
  if (fEnabled && OnFocusControl) OnFocusControl(AField);
}

void TNxDataLink::RecordChanged(TField* AField) {
  TDataLink::RecordChanged(AField);
  if (fEnabled && OnRecordChanged) OnRecordChanged(this, AField);
}

void TNxDataLink::UpdateData() {
  TDataLink::UpdateData();
  if (fEnabled && OnUpdateData) OnUpdateData(this);
}

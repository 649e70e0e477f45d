// Switchable data links: TNxFieldDataLink (a field data link) and TNxDataLink (a dataset
// link with events), whose events fire only while the link is enabled. Enabling a link
// again replays the state once. They hand out their interfaces without reference
// counting: the control that owns a link frees it.
#pragma once

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/nvcl/base/uVclDBCtrls.h"

class TNxFieldDataLink : public TNxIntfControl<TFieldDataLink, INxDataSetDataLink, INxFieldDataLinkAccess> {
 public:
  bool GetEnabled() override { return fEnabled; }
  // Enabling again runs Reset and EditingChanged.
  void SetEnabled(bool AValue) override;
  String GetDataLinkFieldName() override { return FieldName(); }
  TField* GetDataLinkField() override { return Field(); }

 protected:
  void DoDataChange() override;
  void DoEditingChange() override;
  void DoUpdateData() override;
  void DoActiveChange() override;
  // The bound field's control is made reachable (its tab sheets activated, hidden panels
  // shown) and focused.
  void FocusControl(TField** AField) override;

 private:
  bool fEnabled = true;
};

using TNxDataSetScrollEvent = std::function<void(Integer ADistance)>;
using TNxDataSetFocusControlEvent = std::function<void(TField** AField)>;

class TNxDataLink : public TNxIntfControl<TDataLink, INxDataSetDataLink> {
 public:
  bool GetEnabled() override { return fEnabled; }
  // Enabling again runs DataSetChanged and EditingChanged.
  void SetEnabled(bool AValue) override;
  // Marks the link of a visual control.
  bool VisualControl() const { return fVisualControl; }
  void SetVisualControl(bool AValue) { fVisualControl = AValue; }

  TNotifyEvent OnDataSetChanged;
  TNotifyEvent OnActiveChanged;
  TDataChangeEvent OnRecordChanged;
  TNotifyEvent OnEditingChanged;
  TNxDataSetScrollEvent OnDataSetScrolled;
  TNxDataSetFocusControlEvent OnFocusControl;
  TNotifyEvent OnUpdateData;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(Integer ADistance) override;
  void EditingChanged() override;
  void FocusControl(TField** AField) override;
  void RecordChanged(TField* AField) override;
  void UpdateData() override;

 private:
  bool fEnabled = true;
  bool fVisualControl = false;
};

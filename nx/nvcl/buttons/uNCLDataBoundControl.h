// What the data-aware check box and radio group share: the field data link they own (made
// on the first assignment of DataSource or DataField, the free notification moved with the
// data source, let go with the control) and the read-only rule: the control keeps the value
// asked for, is read-only and disabled when that value is True or the data protection hides
// the field, and takes the protection's verdict again when the link binds another field.
// The link's data-change and update-data events reach LinkDataChanged and LinkUpdateData.
#pragma once

#include "nx/nvcl/base/iDataLinkControl.h"
#include "nx/nvcl/base/uDataSetLinks.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/nvcl/base/uVclDBCtrls.h"
#include "platform/data/DB.h"

namespace nx_nvcl {

template <class Base>
class TNCLDataBoundControl : public TNxIntfControl<Base, INxDataLinkControl, INxCorrectDataProtectionAccessible> {
  using Inherited = TNxIntfControl<Base, INxDataLinkControl, INxCorrectDataProtectionAccessible>;

 public:
  using Inherited::Inherited;
  ~TNCLDataBoundControl() override {
    if (!FDataLink) return;
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->OnActiveChange = nullptr;
    if (TDataSource* source = FDataLink->DataSource()) {
      FDataLink->SetDataSource(nullptr);
      source->RemoveFreeNotification(this);
    }
    TObject::Free(FDataLink);
    FDataLink = nullptr;
  }

  // The link's field while the link is active, else nil.
  TField* Field() const { return LinkActive() ? FDataLink->Field() : nullptr; }
  // Right to left by the bound field's rule.
  bool UseRightToLeftAlignment() const override { return FieldRightToLeftAlignment(this, Field()); }
  TDataSource* DataSource() const { return FDataLink ? FDataLink->DataSource() : nullptr; }
  void SetDataSource(TDataSource* AValue) {
    EnsureDataLink();
    if (TDataSource* old = FDataLink->DataSource(); old && old != AValue) old->RemoveFreeNotification(this);
    FDataLink->SetDataSource(AValue);
    if (AValue) AValue->FreeNotification(this);
    LinkActiveChanged();
  }
  String DataField() const { return FDataLink ? FDataLink->FieldName() : String(); }
  void SetDataField(const String& AValue) {
    EnsureDataLink();
    FDataLink->SetFieldName(AValue);
    LinkActiveChanged();
  }
  TNxFieldDataLink* DataLink() const { return FDataLink; }

  // The link's read-only state while it has a data source, else the control's own.
  bool ReadOnly() const { return TComponentHelper::GetDataLinkReadOnly(FDataLink, FReadOnly); }
  void SetReadOnly(bool AValue) {
    fBaseReadOnly = AValue;
    const bool effective = AValue || !Accessible();
    FReadOnly = effective;
    this->SetEnabled(!effective);
    if (!(this->ComponentState() & csLoading)) TComponentHelper::SetDataLinkReadOnly(FDataLink, effective);
  }

  // An action the control itself declines goes to the link while the link is active.
  bool ExecuteAction(nx_widgets::TBasicAction* AAction) override {
    return Inherited::ExecuteAction(AAction) || (LinkActive() && FDataLink->ExecuteAction(AAction));
  }
  bool UpdateAction(nx_widgets::TBasicAction* AAction) override {
    return Inherited::UpdateAction(AAction) || (LinkActive() && FDataLink->UpdateAction(AAction));
  }

  // INxDataLinkControl
  bool IsDataLinkActive() override { return LinkActive(); }
  bool GetDataLinkEnabled() override { return TComponentHelper::GetDataLinkEnabled(FDataLink); }
  void SetDataLinkEnabled(bool AValue) override { TComponentHelper::SetDataLinkEnabled(FDataLink, AValue); }
  // INxCorrectDataProtectionAccessible
  void CorrectDataProtectionAccessible() override { SetReadOnly(fBaseReadOnly); }

 protected:
  virtual void LinkDataChanged() {}
  virtual void LinkUpdateData() {}
  bool LinkActive() const { return TComponentHelper::IsDataLinkActive(FDataLink); }
  // The field may be shown (True without a link).
  bool Accessible() const { return TComponentHelper::FieldAccessible(FDataLink); }
  // After loading: the link takes the read-only state.
  void LoadedLink() {
    if (TComponentHelper::HasDataSource(FDataLink)) FDataLink->SetReadOnly(FReadOnly);
  }
  // The link is in edit mode and its dataset edits, inserts or sets a key.
  bool DataSetEditing() const {
    return LinkActive() && FDataLink->DataSet() && IsEditMode(FDataLink->DataSet()->State());
  }
  void Notification(TComponent* AComponent, TOperation AOperation) override {
    Inherited::Notification(AComponent, AOperation);
    if (AOperation == TOperation::opRemove && FDataLink && AComponent == FDataLink->DataSource())
      SetDataSource(nullptr);
  }

  TNxFieldDataLink* FDataLink = nullptr;

 private:
  void EnsureDataLink() {
    if (FDataLink) return;
    FDataLink = new TNxFieldDataLink();
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject*) { LinkDataChanged(); };
    FDataLink->OnUpdateData = [this](TObject*) { LinkUpdateData(); };
    FDataLink->OnActiveChange = [this](TObject*) { LinkActiveChanged(); };
    // Made after ReadOnly was set: the link starts read-only as the control is.
    FDataLink->SetReadOnly(FReadOnly);
  }
  // A field bound (or let go) after ReadOnly was set: the protection's verdict is taken
  // again when it changes what ReadOnly last made of the control.
  void LinkActiveChanged() {
    if (TComponentHelper::ProtectionVerdictChanged(FDataLink, fBaseReadOnly, FReadOnly)) SetReadOnly(fBaseReadOnly);
  }

  bool FReadOnly = false;
  bool fBaseReadOnly = false;
};

}  // namespace nx_nvcl

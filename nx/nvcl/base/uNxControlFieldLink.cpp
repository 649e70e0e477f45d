#include "nx/nvcl/base/uNxControlFieldLink.h"

TNxFieldDataLink* NxEnsureFieldDataLink(TNxFieldDataLink*& ALink, TComponent* AControl, TNotifyEvent AOnDataChange,
                                        TNotifyEvent AOnEditingChange, TNotifyEvent AOnUpdateData) {
  if (ALink) return ALink;
  ALink = new TNxFieldDataLink();
  ALink->SetControl(AControl);
  ALink->OnDataChange = std::move(AOnDataChange);
  ALink->OnEditingChange = std::move(AOnEditingChange);
  ALink->OnUpdateData = std::move(AOnUpdateData);
  return ALink;
}

void NxSetLinkDataSource(TNxFieldDataLink* ALink, TComponent* AControl, TDataSource* AValue) {
  if (TDataSource* old = ALink->DataSource(); old && old != AValue) old->RemoveFreeNotification(AControl);
  ALink->SetDataSource(AValue);
  if (AValue) AValue->FreeNotification(AControl);
}

void NxFreeFieldDataLink(TNxFieldDataLink*& ALink, TComponent* AControl) {
  if (!ALink) return;
  if (TDataSource* source = ALink->DataSource()) {
    ALink->SetDataSource(nullptr);
    source->RemoveFreeNotification(AControl);
  }
  TObject::Free(ALink);
  ALink = nullptr;
}

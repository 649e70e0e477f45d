/*
 * Manages the life of a control's field link: created on demand, moved between data sources, and
 * freed with its events silenced first. The caller's pointer is passed by reference, so it is
 * filled on creation and nil after freeing.
 */
#include "nx/nvcl/base/uNxControlFieldLink.h"

TNxFieldDataLink* NxEnsureFieldDataLink(TNxFieldDataLink*& ALink, TComponent* AControl, TNotifyEvent AOnDataChange,
                                        TNotifyEvent AOnEditingChange, TNotifyEvent AOnUpdateData, bool AReadOnly) {
  // An existing link is returned untouched: the handlers and AReadOnly of a later call have no
  // effect.
  if (ALink) return ALink;
  ALink = new TNxFieldDataLink();
  ALink->SetControl(AControl);
  ALink->OnDataChange = std::move(AOnDataChange);
  ALink->OnEditingChange = std::move(AOnEditingChange);
  ALink->OnUpdateData = std::move(AOnUpdateData);
  ALink->SetReadOnly(AReadOnly);
  return ALink;
}

void NxSetLinkDataSource(TNxFieldDataLink* ALink, TComponent* AControl, TDataSource* AValue) {
  // Setting the same source again skips the removal, so its notification stays registered.
  if (TDataSource* old = ALink->DataSource(); old && old != AValue) old->RemoveFreeNotification(AControl);
  ALink->SetDataSource(AValue);
  if (AValue) AValue->FreeNotification(AControl);
}

void NxFreeFieldDataLink(TNxFieldDataLink*& ALink, TComponent* AControl) {
  if (!ALink) return;
  // The control is going: letting the source go tells it nothing any more.
  ALink->OnDataChange = nullptr;
  ALink->OnEditingChange = nullptr;
  ALink->OnUpdateData = nullptr;
  ALink->OnActiveChange = nullptr;
  // The source is held in a local because the link no longer knows it after
  // SetDataSource(nullptr), yet its notification must still be removed.
  if (TDataSource* source = ALink->DataSource()) {
    ALink->SetDataSource(nullptr);
    source->RemoveFreeNotification(AControl);
  }
  TObject::Free(ALink);
  ALink = nullptr;
}

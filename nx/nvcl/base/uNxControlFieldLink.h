// The field data link a data-aware control owns. NxEnsureFieldDataLink makes it on first
// use (AControl its Control, the three handlers on its events, read-only as the control was
// asked to be before it had a link); NxSetLinkDataSource moves
// the control's free notification to the new source; NxFreeFieldDataLink lets the source
// go (telling the control nothing more) and frees the link with the control.
#pragma once

#include "nx/nvcl/base/uDataSetLinks.h"

TNxFieldDataLink* NxEnsureFieldDataLink(TNxFieldDataLink*& ALink, TComponent* AControl, TNotifyEvent AOnDataChange,
                                        TNotifyEvent AOnEditingChange, TNotifyEvent AOnUpdateData, bool AReadOnly = false);
void NxSetLinkDataSource(TNxFieldDataLink* ALink, TComponent* AControl, TDataSource* AValue);
void NxFreeFieldDataLink(TNxFieldDataLink*& ALink, TComponent* AControl);

// The roll pop-up: the small view of a roll's site beside the control that asked (the
// rolled state). It shows only the site's small-view component (type 4), sizes itself from
// "RollPopupContainers\<packed class id of the site>" ("SmallWidth", "SmallHeight", the
// site's default small size when none is stored) and is always placed beside the request's
// rectangle.
#pragma once

#include "nx/nvcl/hosting/fRolForm.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/base/uNxIntfControl.h"

namespace nx_nvcl {

class TNxRollPopupContainer : public TNxFormSiteContainer {
 public:
  using TNxFormSiteContainer::TNxFormSiteContainer;
  // The site's default small size (0 by 0 without a roll site).
  void GetDefaultSmallSize(Integer& AWidth, Integer& AHeight);

 protected:
  // Only the small view (type 4), into the panel pin.
  void AttachComponent(Integer AType, TComponent* AComponent) override;
};

class TRollPopupForm : public TNxIntfControl<TRollForm, INxModalDialogLook, INCLRollPopupForm> {
 public:
  explicit TRollPopupForm(TComponent* AOwner);

  TNxRollPopupContainer* PopupContainer() const { return static_cast<TNxRollPopupContainer*>(fContainer); }

  String GetPropertiesSection() override { return u"RollPopupContainers"; }
  void LoadingProperties(TNxParameters* AParams) override;
  void SavingProperties(TNxParameters* AParams) override;
  TIntfPtr<INxSiteContainer> CreateContainer() override;
};

}  // namespace nx_nvcl

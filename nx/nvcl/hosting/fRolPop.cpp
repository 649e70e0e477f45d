/*
 * Narrows the roll window to its small view: the container attaches just the type 4 component and
 * asks the site for a default size, which the form uses when no size is stored.
 */
#include "nx/nvcl/hosting/fRolPop.h"

#include "platform/runtime/IntfCast.h"

namespace nx_nvcl {

void TNxRollPopupContainer::AttachComponent(Integer AType, TComponent* AComponent) {
  // A type 4 component that is not a control arrives at the panel as null.
  if (AType == 4) Panel()->SetControl(dynamic_cast<nx_widgets::TControl*>(AComponent));
}

void TNxRollPopupContainer::GetDefaultSmallSize(Integer& AWidth, Integer& AHeight) {
  AWidth = 0;
  AHeight = 0;
  if (fSite) IntfCast<INxRollSite>(fSite)->GetDefaultSmallSize(AWidth, AHeight);
}

TRollPopupForm::TRollPopupForm(TComponent* AOwner) : TNxIntfControl(AOwner) {
  SetBorderStyle(TFormBorderStyle::bsSizeToolWin);
  SetText(u"RollPopupForm");
  SetBounds(Left(), Top(), Width(), 294);
  // 275 plus 19 gives the form height of 294 set above, so these numbers have to change together.
  pnStatusbar->SetBounds(0, 275, Width(), 19);
  fConstraints = ::TSizeConstraints{};
  SetFormSizeConstraints(&fConstraints, 1);
}

TIntfPtr<INxSiteContainer> TRollPopupForm::CreateContainer() {
  return TIntfPtr<INxSiteContainer>(static_cast<INxSiteContainer*>(NxCreate<TNxRollPopupContainer>(this)));
}

void TRollPopupForm::LoadingProperties(TNxParameters* AParams) {
  Integer width = 0, height = 0;
  if (fContainer) static_cast<TNxRollPopupContainer*>(fContainer)->GetDefaultSmallSize(width, height);
  const TRect screen = nx_widgets::Application().MonitorFromRect(TRect{}).Bounds;
  fWidth = RollPlacementSize(AParams->ParamAsInteger(u"SmallWidth", width), screen.Width());
  fHeight = RollPlacementSize(AParams->ParamAsInteger(u"SmallHeight", height), screen.Height());
  // SavingProperties writes no state, so it starts from 0 on each load.
  fState = 0;
}

void TRollPopupForm::SavingProperties(TNxParameters* AParams) {
  AParams->GetOrCreateParam(dtInteger, u"SmallWidth")->SetAsInteger(fWidth);
  AParams->GetOrCreateParam(dtInteger, u"SmallHeight")->SetAsInteger(fHeight);
}

}  // namespace nx_nvcl

#include "platform/widgets/Menus.h"

namespace nx_widgets {

void TPopupMenu::SetPopupComponent(TComponent* AValue) {
  // Links of free notification are shared (the component may have its own link to the
  // menu), so the old one stays; a notification only clears the component it names.
  fPopupComponent = AValue;
  if (fPopupComponent) fPopupComponent->FreeNotification(this);
}

void TPopupMenu::Popup(int AX, int AY) {
  fPopupPoint = TPoint{AX, AY};
  ++fPopupCount;
  if (OnPopup) OnPopup(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation == TOperation::opRemove && AComponent == fPopupComponent) fPopupComponent = nullptr;
}

TPoint ClientToScreen(const TControl& AControl, TPoint APoint) {
  const TPoint top = AControl.ClientToTop(APoint);
  const TControl* topLevel = TopLevelOf(&AControl);
  return TPoint{topLevel->Left() + top.X, topLevel->Top() + top.Y};
}

}  // namespace nx_widgets

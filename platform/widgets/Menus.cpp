#include "platform/widgets/Menus.h"

#include <algorithm>

namespace nx_widgets {

// ---------------------------------------------------------------------------
// TMenuItem

TMenuItem::~TMenuItem() {
  Clear();
  if (fParent) fParent->Remove(this);
}

TMenuItem* TMenuItem::Items(int AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  return fItems[static_cast<size_t>(AIndex)];
}

int TMenuItem::IndexOf(const TMenuItem* AItem) const {
  auto it = std::find(fItems.begin(), fItems.end(), AItem);
  return it == fItems.end() ? -1 : static_cast<int>(it - fItems.begin());
}

int TMenuItem::MenuIndex() const { return fParent ? fParent->IndexOf(this) : -1; }

void TMenuItem::SetMenuIndex(int AValue) {
  if (!fParent) return;
  TMenuItem* parent = fParent;
  const int last = parent->Count() - 1;
  const int target = std::clamp(AValue, 0, last);
  if (target == MenuIndex()) return;
  parent->Remove(this);
  parent->Insert(target, this);
}

void TMenuItem::CheckInsert(int AIndex, const TMenuItem* AItem) const {
  if (!AItem) throw EMenuError(u"A nil menu item cannot be inserted");
  for (const TMenuItem* p = this; p; p = p->fParent)
    if (p == AItem) throw EMenuError(u"A menu item cannot be inserted into itself or its sub-items");
  // An item that moves within this parent leaves a place first.
  const int last = Count() - (AItem->fParent == this ? 1 : 0);
  if (AIndex < 0 || AIndex > last) throw EMenuError(u"Menu index out of range (" + IntToStr(AIndex) + u")");
}

void TMenuItem::Add(TMenuItem* AItem) { Insert(AItem && AItem->fParent == this ? Count() - 1 : Count(), AItem); }

void TMenuItem::Insert(int AIndex, TMenuItem* AItem) {
  CheckInsert(AIndex, AItem);
  if (AItem->fParent) AItem->fParent->Remove(AItem);
  fItems.insert(fItems.begin() + AIndex, AItem);
  AItem->fParent = this;
}

void TMenuItem::Delete(int AIndex) { Remove(Items(AIndex)); }

void TMenuItem::Remove(TMenuItem* AItem) {
  const int index = IndexOf(AItem);
  if (index < 0) return;
  fItems.erase(fItems.begin() + index);
  AItem->fParent = nullptr;
}

void TMenuItem::Clear() {
  while (!fItems.empty()) delete fItems.back();  // each takes itself out
}

// ---------------------------------------------------------------------------
// TMenu

// The root item belongs to the menu alone (no component owner that would free it too).
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), fItems(std::make_unique<TMenuItem>(nullptr)) {}

TMenu::~TMenu() = default;

// ---------------------------------------------------------------------------
// TPopupMenu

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

/*
 * Connects pop-up menus to an action manager. Linking a bar to an action-bar item makes the item
 * the bar's client and its sub-entries the menu's entries; sub-menus have no client of their own
 * and climb to the first pop-up to find the manager, its style and its images. The style names the
 * item control for an entry, and an event may replace it. The manager owns its items but neither
 * the bars nor the actions, so it unlinks both before it goes.
 */
#include "platform/widgets/menus/ActionBands.h"

#include "platform/widgets/kernel/Themes.h"

#include <algorithm>

namespace nx_widgets {

// ---------------------------------------------------------------------------
// Styles and colour maps

void TCustomActionBarColorMap::UpdateColors() { Colors = StyleMenuColors(); }

TMenuItemControlClass TActionBarStyle::GetControlClass(TCustomActionPopupMenu&, TMenuEntry&) {
  return &CreateMenuItemControl<TXPStyleMenuItem>;
}

std::unique_ptr<TCustomActionBarColorMap> TActionBarStyle::CreateColorMap(TCustomActionPopupMenu&) {
  auto map = std::make_unique<TXPColorMap>();
  map->UpdateColors();
  return map;
}

TActionBarStyle* TActionBarStyleList::Find(const String& AName) const {
  for (TActionBarStyle* style : fStyles)
    if (CompareText(style->GetStyleName(), AName) == 0) return style;
  return nullptr;
}

// Null and repeated styles are ignored. Names are not compared, so of two styles with one name
// Find returns the one registered first.
void TActionBarStyleList::Register(TActionBarStyle* AStyle) {
  if (AStyle && std::find(fStyles.begin(), fStyles.end(), AStyle) == fStyles.end()) fStyles.push_back(AStyle);
}

void TActionBarStyleList::Unregister(TActionBarStyle* AStyle) {
  fStyles.erase(std::remove(fStyles.begin(), fStyles.end(), AStyle), fStyles.end());
}

TActionBarStyleList& ActionBarStyles() {
  static TPlatformDefaultStyle platformDefault;
  static TXPStyleActionBars xp;
  // Built once, on the first call. The two styles are constructed before the list that points to
  // them, so they are destroyed after it.
  static TActionBarStyleList list = [] {
    TActionBarStyleList l;
    l.Register(&platformDefault);
    l.Register(&xp);
    return l;
  }();
  return list;
}

// ---------------------------------------------------------------------------
// The manager

void TActionBarItem::SetActionBar(TCustomActionPopupMenu* AValue) {
  // The old bar is released only if it still has this item as its client; another item may have
  // taken it over since.
  if (fActionBar && fActionBar->fActionClient == this) fActionBar->SetActionClient(nullptr);
  fActionBar = AValue;
  // Without a style the bar is remembered but gets no client, and SetStyle does not link it later.
  if (fActionBar && fManager.Style()) fActionBar->SetActionClient(this);
}

TActionManager::TActionManager(TComponent* AOwner) : TComponent(AOwner) {}

TActionManager::~TActionManager() {
  ClearActionBars();
  for (TContainedAction* action : fActions) action->RemoveFreeNotification(this);
}

TActionBarItem& TActionManager::AddActionBar() {
  fActionBars.push_back(std::make_unique<TActionBarItem>(*this));
  return *fActionBars.back();
}

void TActionManager::ClearActionBars() {
  // Unlinked first, so that a linked bar does not keep a client pointer to an item freed by the
  // clear.
  for (auto& item : fActionBars) item->SetActionBar(nullptr);
  fActionBars.clear();
}

void TActionManager::AddAction(TContainedAction* AAction) {
  if (!AAction || std::find(fActions.begin(), fActions.end(), AAction) != fActions.end()) return;
  fActions.push_back(AAction);
  AAction->FreeNotification(this);
}

void TActionManager::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation == TOperation::opRemove)
    fActions.erase(std::remove(fActions.begin(), fActions.end(), AComponent), fActions.end());
}

// ---------------------------------------------------------------------------
// Pop-up action bars

void TCustomActionPopupMenu::SetActionClient(TActionBarItem* AValue) {
  fActionClient = AValue;
  SetClients(AValue);
}

// Climbs until the parent is null or is no action bar, then takes that pop-up's client.
TActionBarItem* TCustomActionPopupMenu::RootActionClient() const {
  const TCustomActionPopupMenu* bar = this;
  while (auto* parent = dynamic_cast<const TCustomActionPopupMenu*>(bar->ParentMenu())) bar = parent;
  return bar->fActionClient;
}

TActionManager* TCustomActionPopupMenu::ActionManager() const {
  TActionBarItem* client = RootActionClient();
  return client ? &client->Manager() : nullptr;
}

nx_graphics::TImageList* TCustomActionPopupMenu::Images() const {
  TActionManager* manager = ActionManager();
  return manager ? manager->Images() : nullptr;
}

nx_graphics::TImageList* TCustomActionPopupMenu::ImagesOf(const TMenuItemControl& AControl) {
  auto* bar = dynamic_cast<const TCustomActionPopupMenu*>(&AControl.Popup());
  return bar ? bar->Images() : nullptr;
}

void TCustomActionPopupMenu::SetColorMap(TCustomActionBarColorMap* AValue) {
  fColorMap = AValue;
  // The colours are copied, so a later UpdateColors on the map shows only after it is set again. A
  // null map leaves the present colours.
  if (fColorMap) Colors = fColorMap->Colors;
  Invalidate();
}

void TCustomActionPopupMenu::ClearClients() {
  if (fActionClient) fActionClient->Clear();
  SetClients(fActionClient);
}

TMenuItemControlClass TCustomActionPopupMenu::GetControlClass(TMenuEntry& AEntry) {
  TActionManager* manager = ActionManager();
  TMenuItemControlClass result = manager && manager->Style() ? manager->Style()->GetControlClass(*this, AEntry)
                                                              : &CreateMenuItemControl<TXPStyleMenuItem>;
  if (OnGetControlClass) OnGetControlClass(this, AEntry, result);
  return result;
}

std::unique_ptr<TMenuPopup> TCustomActionPopupMenu::CreateSubMenu() {
  auto sub = std::make_unique<TXPStylePopupMenu>(nullptr);
  sub->OnGetControlClass = OnGetControlClass;
  sub->fColorMap = fColorMap;
  sub->SetDesignable(false);
  sub->SetAnimationStyle(fAnimationStyle);
  return sub;
}

void TXPStyleMenuItem::DrawGlyph(TCanvas& ACanvas, const TRect& ARect) {
  const TMenuEntry& entry = Entry();
  nx_graphics::TImageList* images = TCustomActionPopupMenu::ImagesOf(*this);
  // An index outside the list falls through to the check mark. Otherwise the image is centred: 16
  // wide in a 24 wide area starts 4 from its left, and a checked entry shows no mark beside it.
  if (images && entry.ImageIndex >= 0 && entry.ImageIndex < images->Count()) {
    images->Draw(ACanvas, ARect.Left + (ARect.Width() - images->Width()) / 2,
                 ARect.Top + (ARect.Height() - images->Height()) / 2, entry.ImageIndex);
    return;
  }
  TMenuItemControl::DrawGlyph(ACanvas, ARect);
}

}  // namespace nx_widgets

/*
 * Keeps the state of a tree of menu items and reports its changes, without drawing anything. Items
 * hang under a root item that belongs to a menu; a change climbs the parent links to that root,
 * and from there reaches the menu's OnChange. Commands come the other way: a command number or a
 * short cut is looked up depth first from the root, and the item found is clicked. Command numbers
 * come from one set shared by the whole process, filled by the item constructor and emptied by the
 * destructor. Accelerators and separator lines are worked out only when RethinkHotkeys and
 * RethinkLines are called, not on each change.
 */
#include "platform/widgets/menus/Menus.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/Messages.h"
#include "platform/os/Module.h"

#include <algorithm>
#include <unordered_set>

namespace nx_widgets {

// ---------------------------------------------------------------------------
// Short cuts

namespace {

// The names of the keys that have one beyond letters and digits.
struct MenusKeyName {
  Word Key;
  const char16_t* Name;
};

constexpr MenusKeyName kMenusKeyNames[] = {
    {VK_BACK, u"BkSp"},   {VK_TAB, u"Tab"},     {VK_RETURN, u"Enter"}, {VK_ESCAPE, u"Esc"},
    {VK_SPACE, u"Space"}, {VK_PRIOR, u"PgUp"},  {VK_NEXT, u"PgDn"},    {VK_END, u"End"},
    {VK_HOME, u"Home"},   {VK_LEFT, u"Left"},   {VK_UP, u"Up"},        {VK_RIGHT, u"Right"},
    {VK_DOWN, u"Down"},   {VK_INSERT, u"Ins"},  {VK_DELETE, u"Del"},
};

// Gives the name for both directions: TextToShortCut finds a key by comparing its text with these
// results, so a name added to the table can be read back too. An empty result means the key has no
// name.
String MenusKeyText(Word AKey) {
  // Virtual key codes of digits and capital letters equal their character codes. Codes of small
  // letters are other keys, so they must not be let in here.
  if ((AKey >= u'0' && AKey <= u'9') || (AKey >= u'A' && AKey <= u'Z')) return String(1, static_cast<char16_t>(AKey));
  // Covers F1 to F24; VK_F1 + 4 gives "F5".
  if (AKey >= VK_F1 && AKey <= VK_F1 + 23) return u"F" + IntToStr(AKey - VK_F1 + 1);
  for (const MenusKeyName& k : kMenusKeyNames)
    if (k.Key == AKey) return k.Name;
  return String();
}

// Command numbers in use; a freed item gives its number back. Never freed, so that items
// freed late at exit still find it.
std::unordered_set<Word>& MenusUsedCommands() {
  static auto* used = NeverDestroyed(new std::unordered_set<Word>);
  return *used;
}

// Hands out numbers from 1 to 65535, going on from the last one given, so a freed number comes
// back only after the counter has gone round.
Word MenusNewCommand() {
  static Word next = 0;
  auto& used = MenusUsedCommands();
  // With all 65535 numbers in use the loop below would never end.
  if (used.size() >= 0xFFFF) throw EMenuError(u"No menu command number is free");
  do {
    ++next;
  } while (next == 0 || used.count(next));
  used.insert(next);
  return next;
}

}  // namespace

TShortCut ShortCut(Word AKey, TShiftState AShift) {
  // A larger key could run into the shift bits and come out as a different short cut.
  if (AKey > 0xFF) return 0;
  TShortCut result = AKey;
  if (AShift & ssShift) result |= scShift;
  if (AShift & ssCtrl) result |= scCtrl;
  if (AShift & ssAlt) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut AShortCut, Word& AKey, TShiftState& AShift) {
  AKey = AShortCut & 0xFF;
  AShift = 0;
  if (AShortCut & scShift) AShift |= ssShift;
  if (AShortCut & scCtrl) AShift |= ssCtrl;
  if (AShortCut & scAlt) AShift |= ssAlt;
}

// 0x604B splits into scShift, scCtrl and key 0x4B, and reads "Shift+Ctrl+K". Shift bits on a
// nameless key give no text at all.
String ShortCutToText(TShortCut AShortCut) {
  const String key = MenusKeyText(AShortCut & 0xFF);
  if (key.empty()) return String();
  String result;
  if (AShortCut & scShift) result += u"Shift+";
  if (AShortCut & scCtrl) result += u"Ctrl+";
  if (AShortCut & scAlt) result += u"Alt+";
  return result + key;
}

TShortCut TextToShortCut(const String& AText) {
  String rest = AText;
  TShortCut shift = 0;
  // Repeats until a pass strips nothing, which lets the modifiers stand in any order.
  // "Alt+Shift+F5" loses "Alt+" in the first pass and "Shift+" in the second; the third finds
  // nothing and leaves "F5".
  for (bool more = true; more;) {
    more = false;
    for (auto [name, bit] : {std::pair{String(u"Shift+"), scShift}, std::pair{String(u"Ctrl+"), scCtrl},
                             std::pair{String(u"Alt+"), scAlt}}) {
      // The prefix must leave something behind it, so "Ctrl+" alone stays whole, matches no key
      // name and ends as 0.
      if (rest.size() > name.size() && SameText(StringView(rest).substr(0, name.size()), name)) {
        shift |= bit;
        rest.erase(0, name.size());
        more = true;
      }
    }
  }
  if (rest.empty()) return 0;
  // Tries every key code against MenusKeyText rather than keeping a second table, so reading and
  // writing cannot drift apart.
  for (int key = 1; key <= 0xFF; ++key) {
    const String text = MenusKeyText(static_cast<Word>(key));
    if (!text.empty() && SameText(text, rest)) return static_cast<TShortCut>(key | shift);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// TMenuActionLink

bool TMenuActionLink::IsCaptionLinked() const {
  // The item follows the action only while both captions are equal; an item given a caption of its
  // own drops out. The base test comes first, so CustomAction() is read only when it holds. The
  // four tests below work the same way.
  return TActionLink::IsCaptionLinked() && fClient->Caption() == CustomAction()->Caption();
}
bool TMenuActionLink::IsEnabledLinked() const {
  return TActionLink::IsEnabledLinked() && fClient->Enabled() == CustomAction()->Enabled();
}
bool TMenuActionLink::IsVisibleLinked() const {
  return TActionLink::IsVisibleLinked() && fClient->Visible() == CustomAction()->Visible();
}
bool TMenuActionLink::IsCheckedLinked() const {
  return TActionLink::IsCheckedLinked() && fClient->Checked() == CustomAction()->Checked();
}
bool TMenuActionLink::IsShortCutLinked() const {
  return TActionLink::IsShortCutLinked() && fClient->ShortCut() == CustomAction()->ShortCut();
}
// These go through the item's ordinary setters, so an unchanged value is ignored and a real change
// reaches the menu.
void TMenuActionLink::SetCaption(const String& AValue) { fClient->SetCaption(AValue); }
void TMenuActionLink::SetEnabled(bool AValue) { fClient->SetEnabled(AValue); }
void TMenuActionLink::SetVisible(bool AValue) { fClient->SetVisible(AValue); }
void TMenuActionLink::SetChecked(bool AValue) { fClient->SetChecked(AValue); }
void TMenuActionLink::SetShortCut(TShortCut AValue) { fClient->SetShortCut(AValue); }

// ---------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), fCommand(MenusNewCommand()) {}

TMenuItem::~TMenuItem() {
  // The link goes first, so Action() is already nil for change handlers that run during the steps
  // below.
  fActionLink.reset();
  // Leaving the tree tells the menu (its OnChange); a handler that raises must not end the
  // program from a destructor: the failure is reported instead.
  try {
    // Sub-items go while this item still hangs in its tree, so their removal can still be reported
    // to the menu.
    Clear();
    if (fParent) fParent->Remove(this);
  } catch (...) {
    ReportUnraisedFailure(u"A menu's change handler failed while an item was freed", std::current_exception());
    // Remove clears fParent before it tells the menu, so after a raising handler there is nothing
    // left to do. If the item is still listed, it is taken out directly, with no further notice
    // that could raise again.
    if (fParent) {
      auto& siblings = fParent->fItems;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
      fParent = nullptr;
    }
  }
  // Given back last, so no item made by a handler above can get this number while the item still
  // exists.
  MenusUsedCommands().erase(fCommand);
}

void TMenuItem::MenuChanged(bool ARebuild) {
  if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this, ARebuild);
}

// Only the root knows its menu, so a detached branch yields nil and its changes are reported to
// nobody.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->fParent) item = item->fParent;
  return item->fMenu;
}

void TMenuItem::SetCaption(const String& AValue) {
  if (AValue == fCaption) return;
  fCaption = AValue;
  // The accelerator was chosen for the old text. Until RethinkHotkeys runs again, ShownCaption
  // falls back to the new caption.
  fShownCaption.clear();
  MenuChanged(false);
}

namespace {

// A key a menu can match: a Latin letter or a digit.
bool MenuHotkeyCandidate(WideChar AChar) {
  return (AChar >= u'0' && AChar <= u'9') || (AChar >= u'a' && AChar <= u'z') || (AChar >= u'A' && AChar <= u'Z');
}

// Keys are compared in capitals, so "s" and "S" count as the same accelerator.
WideChar MenuHotkeyUpCase(WideChar AChar) {
  return AChar >= u'a' && AChar <= u'z' ? static_cast<WideChar>(AChar - u'a' + u'A') : AChar;
}

// ACaption with the accelerator before the character at APlain of its plain text.
String MenuCaptionWithHotkey(const String& ACaption, size_t APlain) {
  const String plain = StripHotkey(ACaption);
  String result;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i == APlain) result += u'&';
    result += plain[i];
    if (plain[i] == u'&') result += u'&';
  }
  return result;
}

}  // namespace

// For "&Save", "&Send" and "Exit", the first keeps S, the second finds S taken and becomes
// "S&end", and the third finds E taken and becomes "E&xit". Earlier siblings win, so the order of
// the items decides.
bool TMenuItem::RethinkHotkeys() {
  bool changed = false;
  std::vector<WideChar> taken;
  auto isTaken = [&](WideChar AChar) { return std::find(taken.begin(), taken.end(), AChar) != taken.end(); };
  for (TMenuItem* item : fItems) {
    // Lines and invisible items claim no key, and the branch below them is not visited.
    if (item->IsLine() || !item->fVisible) continue;
    String shown = item->fCaption;
    const WideChar own = MenuHotkeyUpCase(HotkeyOf(item->fCaption));
    if (own != 0 && !isTaken(own)) {
      taken.push_back(own);
    } else {
      const String plain = StripHotkey(item->fCaption);
      for (size_t i = 0; i < plain.size(); ++i) {
        const WideChar c = MenuHotkeyUpCase(plain[i]);
        if (MenuHotkeyCandidate(plain[i]) && !isTaken(c)) {
          taken.push_back(c);
          shown = MenuCaptionWithHotkey(item->fCaption, i);
          break;
        }
      }
    }
    // Empty stands for "same as Caption". An item that finds no free character also ends here and
    // shows its caption as it was set.
    if (shown == item->fCaption) shown.clear();
    if (shown != item->fShownCaption) {
      item->fShownCaption = shown;
      changed = true;
    }
    if (item->RethinkHotkeys()) changed = true;
  }
  // Each level with a change in or below it sends its own notice, while the levels above are still
  // looping over their fItems. A handler must therefore not add or remove items here.
  if (changed) MenuChanged(false);
  return changed;
}

// In File, line, line, Exit, line, the first line waits, the second is hidden at once, Exit
// confirms the first, and the last is hidden after the loop because nothing follows it.
bool TMenuItem::RethinkLines() {
  bool changed = false;
  auto setHidden = [&](TMenuItem* AItem, bool AHidden) {
    if (AItem->fLineHidden == AHidden) return;
    AItem->fLineHidden = AHidden;
    changed = true;
  };
  // A line stands only between two shown items that are no lines.
  TMenuItem* pendingLine = nullptr;
  bool itemBefore = false;
  for (TMenuItem* item : fItems) {
    // An invisible item counts as absent, so lines on both sides of it are treated as neighbours.
    if (!item->fVisible) continue;
    if (item->IsLine()) {
      if (itemBefore && !pendingLine) {
        pendingLine = item;
      } else {
        // Reached by a line with no item before it, or by one that follows a line still waiting.
        setHidden(item, true);
      }
      continue;
    }
    if (pendingLine) setHidden(pendingLine, false);
    pendingLine = nullptr;
    itemBefore = true;
    if (item->RethinkLines()) changed = true;
  }
  if (pendingLine) setHidden(pendingLine, true);
  // Invisible items keep no mark of their own.
  for (TMenuItem* item : fItems)
    if (!item->fVisible) setHidden(item, false);
  if (changed) MenuChanged(false);
  return changed;
}

// Calls SetChecked(false), which never comes back here, so the siblings cannot set each other off.
// Each one that was checked sends its own notice.
void TMenuItem::TurnSiblingsOff() {
  if (!fParent) return;
  for (TMenuItem* sibling : fParent->fItems)
    if (sibling != this && sibling->fRadioItem && sibling->fGroupIndex == fGroupIndex) sibling->SetChecked(false);
}

void TMenuItem::SetChecked(bool AValue) {
  if (AValue == fChecked) return;
  fChecked = AValue;
  if (AValue && fRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetRadioItem(bool AValue) {
  if (AValue == fRadioItem) return;
  fRadioItem = AValue;
  // A checked item that turns into a radio item, or changes group, wins over the one already
  // checked there.
  if (fChecked && fRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetGroupIndex(Byte AValue) {
  if (AValue == fGroupIndex) return;
  fGroupIndex = AValue;
  if (fChecked && fRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetEnabled(bool AValue) {
  if (AValue == fEnabled) return;
  fEnabled = AValue;
  MenuChanged(false);
}

void TMenuItem::SetVisible(bool AValue) {
  if (AValue == fVisible) return;
  fVisible = AValue;
  // Reported as a rebuild, as adding or removing an item is, because the set of entries shown
  // differs.
  MenuChanged(true);
}

void TMenuItem::SetDefault(bool AValue) {
  if (AValue == fDefault) return;
  // One default item per level.
  if (AValue && fParent)
    for (TMenuItem* sibling : fParent->fItems)
      if (sibling != this) sibling->fDefault = false;
  fDefault = AValue;
  MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut AValue) {
  if (AValue == fShortCut) return;
  fShortCut = AValue;
  MenuChanged(false);
}

void TMenuItem::SetImageIndex(int AValue) {
  if (AValue == fImageIndex) return;
  fImageIndex = AValue;
  MenuChanged(false);
}

void TMenuItem::SetBreak(TMenuBreak AValue) {
  if (AValue == fBreak) return;
  fBreak = AValue;
  MenuChanged(true);
}

TBasicAction* TMenuItem::Action() const { return fActionLink ? fActionLink->Action() : nullptr; }

void TMenuItem::SetAction(TBasicAction* AValue) {
  if (!AValue) {
    // The item keeps the values it took over; only the connection ends.
    fActionLink.reset();
    return;
  }
  if (!fActionLink) {
    fActionLink = std::make_unique<TMenuActionLink>(this);
    // Capturing this is sound because the item owns the link. The handler is in place before
    // SetAction below, and takes over all values, not just those still at their defaults.
    fActionLink->OnChange = [this](TObject* ASender) {
      if (ASender) ActionChange(ASender, false);
    };
  }
  fActionLink->SetAction(AValue);
}

// With ACheckDefaults, a value the item has already moved from its default, such as a non-empty
// caption or a short cut other than 0, is kept. A sender that is no TCustomAction changes nothing.
void TMenuItem::ActionChange(TObject* ASender, bool ACheckDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(ASender);
  if (!action) return;
  if (!ACheckDefaults || !fAutoCheck) SetAutoCheck(action->AutoCheck());
  if (!ACheckDefaults || fCaption.empty()) SetCaption(action->Caption());
  if (!ACheckDefaults || !fChecked) SetChecked(action->Checked());
  if (!ACheckDefaults || fEnabled) SetEnabled(action->Enabled());
  if (!ACheckDefaults || fHelpContext == 0) SetHelpContext(action->HelpContext());
  if (!ACheckDefaults || fHint.empty()) SetHint(action->Hint());
  // Clamped before the cast, which would otherwise wrap: 300 becomes 255, not 44. Items that are
  // no radio items ignore the action's group.
  if (fRadioItem && (!ACheckDefaults || fGroupIndex == 0))
    SetGroupIndex(static_cast<Byte>(std::clamp(action->GroupIndex(), 0, 255)));
  if (!ACheckDefaults || fImageIndex == -1) SetImageIndex(action->ImageIndex());
  if (!ACheckDefaults || fShortCut == 0) SetShortCut(action->ShortCut());
  if (!ACheckDefaults || fVisible) SetVisible(action->Visible());
}

void TMenuItem::InitiateAction() {
  if (fActionLink) fActionLink->Update();
}

void TMenuItem::Click() {
  if (!fEnabled) return;
  auto* action = dynamic_cast<TCustomAction*>(Action());
  // An action with AutoCheck is left to switch the mark; switching it here as well could undo
  // that.
  if (fAutoCheck && !(action && action->AutoCheck())) SetChecked(!fChecked);
  // The handler may rebuild the menu and free this item: it runs from a copy.
  if (OnClick) {
    const TNotifyEvent handler = OnClick;
    // The item may be gone after this call, so nothing below may touch its members.
    handler(this);
  } else if (fActionLink) {
    fActionLink->Execute();
  }
}

TMenuItem* TMenuItem::Find(const String& ACaption) const {
  const String wanted = StripHotkey(ACaption);
  for (TMenuItem* item : fItems)
    if (SameText(StripHotkey(item->fCaption), wanted)) return item;
  return nullptr;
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
  // Remove clears fParent, so the parent is kept here for the Insert that follows. The move sends
  // two notices, one for each step.
  TMenuItem* parent = fParent;
  const int last = parent->Count() - 1;
  const int target = std::clamp(AValue, 0, last);
  if (target == MenuIndex()) return;
  parent->Remove(this);
  parent->Insert(target, this);
}

// Runs before anything is altered, so a refused Insert leaves both the old and the new parent as
// they were. Walking up from this item catches insertions that would close a loop.
void TMenuItem::CheckInsert(int AIndex, const TMenuItem* AItem) const {
  if (!AItem) throw EMenuError(u"A nil menu item cannot be inserted");
  for (const TMenuItem* p = this; p; p = p->fParent)
    if (p == AItem) throw EMenuError(u"A menu item cannot be inserted into itself or its sub-items");
  // An item that moves within this parent leaves a place first.
  const int last = Count() - (AItem->fParent == this ? 1 : 0);
  if (AIndex < 0 || AIndex > last) throw EMenuError(u"Menu index out of range (" + IntToStr(AIndex) + u")");
}

// A nil item passes through to CheckInsert, which raises for it.
void TMenuItem::Add(TMenuItem* AItem) { Insert(AItem && AItem->fParent == this ? Count() - 1 : Count(), AItem); }

void TMenuItem::Insert(int AIndex, TMenuItem* AItem) {
  CheckInsert(AIndex, AItem);
  // The old parent must let go first; AIndex was checked against the list as it is after this
  // step.
  if (AItem->fParent) AItem->fParent->Remove(AItem);
  fItems.insert(fItems.begin() + AIndex, AItem);
  AItem->fParent = this;
  MenuChanged(true);
}

void TMenuItem::Delete(int AIndex) { Remove(Items(AIndex)); }

void TMenuItem::Remove(TMenuItem* AItem) {
  const int index = IndexOf(AItem);
  if (index < 0) return;
  fItems.erase(fItems.begin() + index);
  // Cleared before the notice, so a handler already sees the item outside the tree.
  AItem->fParent = nullptr;
  MenuChanged(true);
}

void TMenuItem::Clear() {
  while (!fItems.empty()) delete fItems.back();  // each takes itself out
}

// ---------------------------------------------------------------------------
// TMenu

// The root item belongs to the menu alone (no component owner that would free it too).
namespace {
// Finds the menu from its argument, as the handler is a plain function bound to no single menu.
bool MenuShortCut(TComponent& AMenu, Word AKey, TShiftState AShift) {
  auto* menu = dynamic_cast<TMenu*>(&AMenu);
  return menu && menu->IsShortCut(ShortCut(AKey, AShift & (ssShift | ssCtrl | ssAlt)));
}
}  // namespace

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), fItems(std::make_unique<TMenuItem>(nullptr)) {
  // Marks the root, where GetParentMenu ends its climb.
  fItems->fMenu = this;
  SetMenuShortCutHandler(&MenuShortCut);
}

TMenu::~TMenu() {
  // The tree goes first, without telling anybody of its changes.
  OnChange = nullptr;
  // The items still reach this menu through the root while they are freed, so this must happen
  // before the menu's own members go.
  fItems.reset();
  // Takes the link off the image list, which would otherwise still hold it after the menu is gone.
  SetImages(nullptr);
}

// The link's sender is the only record of the list, so the old list is left before the new one is
// joined.
void TMenu::SetImages(nx_graphics::TImageList* AValue) {
  if (nx_graphics::TImageList* old = fImageChangeLink.Sender()) old->UnRegisterChanges(&fImageChangeLink);
  if (AValue) AValue->RegisterChanges(&fImageChangeLink);
}

namespace {

// Tests an item before its sub-items and never the starting item, so a menu's root cannot be found
// by number or short cut.
template <class Pred>
TMenuItem* MenusFindInTree(const TMenuItem* AItem, Pred APred) {
  for (int i = 0; i < AItem->Count(); ++i) {
    TMenuItem* item = AItem->Items(i);
    if (APred(item)) return item;
    if (TMenuItem* found = MenusFindInTree(item, APred)) return found;
  }
  return nullptr;
}

}  // namespace

TMenuItem* TMenu::FindItemByCommand(Word ACommand) const {
  if (ACommand == 0) return nullptr;
  return MenusFindInTree(fItems.get(), [&](const TMenuItem* AItem) { return AItem->Command() == ACommand; });
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut AShortCut) const {
  // Items without a short cut hold 0, so a search for 0 would hit the first of them.
  if (AShortCut == 0) return nullptr;
  return MenusFindInTree(fItems.get(), [&](const TMenuItem* AItem) { return AItem->ShortCut() == AShortCut; });
}

bool TMenu::DispatchCommand(Word ACommand) {
  TMenuItem* item = FindItemByCommand(ACommand);
  if (!item) return false;
  item->Click();
  // True means the number was found; a disabled item ignores the click.
  return true;
}

bool TMenu::IsShortCut(TShortCut AShortCut) {
  TMenuItem* item = FindItemByShortCut(AShortCut);
  if (!item) return false;
  // Climbs from the direct parent to the root. Each action is updated before Enabled is read,
  // because the update may change it.
  for (TMenuItem* p = item->Parent(); p; p = p->Parent()) {
    p->InitiateAction();
    if (!p->Enabled()) return false;
  }
  item->InitiateAction();
  if (!item->Enabled()) return false;
  item->Click();
  return true;
}

void TMenu::MenuChanged(TMenuItem* ASource, bool ARebuild) {
  if (OnChange) OnChange(this, ASource, ARebuild);
}

// ---------------------------------------------------------------------------
// TPopupMenu

void TPopupMenu::SetPopupComponent(TComponent* AValue) {
  // Links of free notification are shared (the component may have its own link to the
  // menu), so the old one stays; a notification only clears the component it names.
  fPopupComponent = AValue;
  // Asks for the notice that lets Notification clear the pointer before it dangles.
  if (fPopupComponent) fPopupComponent->FreeNotification(this);
}

namespace {
// A control's context menu request: the menu remembers the control and opens at the point,
// when it pops up by itself.
bool PopupForControl(TControl& AControl, TPopupMenu& AMenu, TPoint AScreenPoint) {
  if (!AMenu.AutoPopup()) return false;
  // Set before Popup, so that an OnPopup handler can already see which control asked.
  AMenu.SetPopupComponent(&AControl);
  AMenu.Popup(AScreenPoint.X, AScreenPoint.Y);
  return true;
}
}  // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) { SetContextPopupHandler(&PopupForControl); }

// Records the point and the count before OnPopup runs, so the handler reads the values of this
// opening.
void TPopupMenu::Popup(int AX, int AY) {
  fPopupPoint = TPoint{AX, AY};
  ++fPopupCount;
  if (OnPopup) OnPopup(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  // Notices may also come from components set earlier, so only the current one clears the pointer.
  if (AOperation == TOperation::opRemove && AComponent == fPopupComponent) fPopupComponent = nullptr;
}

}  // namespace nx_widgets

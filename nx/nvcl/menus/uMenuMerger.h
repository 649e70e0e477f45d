// Menu merging: a hosted site or frame brings a menu of its own; while it is shown its items
// appear in the host's menu, and when it goes away the host's menu looks as before, while
// the state the user changed on the added items (a check mark, the enabled state) travels
// back to the hosted menu.
//
// TNxMenuMerger merges into any menu and keeps a stack of merges; an unmerge always undoes
// the most recent one. Hosted items are matched to the host's items by name: a matching
// item takes the hosted item's properties and its sub-items are merged one level down; the
// others are created in the host's menu. A hosted caption beginning with ">" places the
// created item last in its parent and is shown without the marker; the unmerge gives the
// hosted item its marker back. Before a merge the host's tree is copied into a backup menu
// (owned by the host menu and freed by the unmerge that has used it) whose item names are
// "M" + a packed new GUID + the copied item's name; the unmerge restores the captions and
// column breaks of the host's items from it.
//
// TNxMainMenu is the main menu of the hosting forms and merges through a merger of its own.
#pragma once

#include "platform/widgets/menus/Menus.h"

#include <memory>
#include <vector>

namespace nx_nvcl {

using nx_widgets::TMainMenu;
using nx_widgets::TMenu;
using nx_widgets::TMenuItem;

// The record of one merge.
class TNxPreviouslyMenuInfo {
 public:
  TNxPreviouslyMenuInfo();
  ~TNxPreviouslyMenuInfo();
  TNxPreviouslyMenuInfo(const TNxPreviouslyMenuInfo&) = delete;
  TNxPreviouslyMenuInfo& operator=(const TNxPreviouslyMenuInfo&) = delete;

  // The merged (hosted) menu; nil once it is freed.
  TMenu* SourceMenu() const { return fSourceMenu; }
  void SetSourceMenu(TMenu* AValue);
  // The backup of the target's items taken before the merge; nil once it is freed.
  TMenu* OldMenu() const { return fOldMenu; }
  void SetOldMenu(TMenu* AValue);
  // "M" + the 26 characters of a new packed GUID: the name prefix of the backup items.
  const String& OldMenuCode() const { return fOldMenuCode; }

  // The items this merge created in the target, a parent before its children. An item
  // freed by its owner meanwhile leaves the lists by itself.
  void AddCreatedMenuItem(TMenuItem* AItem);
  TMenuItem* GetCreatedMenuItem(int AIndex) const { return fCreatedMenuItems.at(static_cast<size_t>(AIndex)); }
  void DeleteCreatedMenuItem(int AIndex);
  int CreatedMenuItemCount() const { return static_cast<int>(fCreatedMenuItems.size()); }
  // The created items that stay last in their parent.
  void AddRightmostMenuItem(TMenuItem* AItem);
  TMenuItem* GetRightmostMenuItem(int AIndex) const { return fRightmostMenuItems.at(static_cast<size_t>(AIndex)); }
  int RightmostMenuItemCount() const { return static_cast<int>(fRightmostMenuItems.size()); }
  int IndexOfAddRightmostMenuItem(const TMenuItem* AItem) const;

 private:
  class TWatcher;
  void Forget(TComponent* AComponent);
  std::unique_ptr<TWatcher> fWatcher;
  TMenu* fSourceMenu = nullptr;
  std::vector<TMenuItem*> fRightmostMenuItems;
  TMenu* fOldMenu = nullptr;
  std::vector<TMenuItem*> fCreatedMenuItems;
  String fOldMenuCode;
};

class TNxMenuMerger {
 public:
  TNxMenuMerger() = default;
  // Frees the records still held (the merges are not undone).
  ~TNxMenuMerger();
  TNxMenuMerger(const TNxMenuMerger&) = delete;
  TNxMenuMerger& operator=(const TNxMenuMerger&) = delete;

  // Merges ASourceMenu into ATargetMenu; created items are owned by AOwner (which must be
  // given). A merge that fails is undone before the exception leaves.
  void Merge(TComponent* AOwner, TMenu* ATargetMenu, TMenu* ASourceMenu);
  // Undoes the most recent merge into the tree under AItems (the target's root item) and
  // frees its backup; nothing without one.
  void UnMerge(TMenuItem* AItems);
  // The consistency check: raises, in a development build, when merges remain. Undoes
  // nothing.
  void UnMergeAll(TMenuItem* AItems);

  int MergeCount() const { return static_cast<int>(fPreviouslyMenusList.size()); }
  const TNxPreviouslyMenuInfo& PreviouslyMenus(int AIndex) const {
    return *fPreviouslyMenusList.at(static_cast<size_t>(AIndex));
  }

 private:
  std::vector<std::unique_ptr<TNxPreviouslyMenuInfo>> fPreviouslyMenusList;
};

// The text of the inconsistency raised by UnMergeAll.
extern const char16_t* const SNxMenuMergeInconsistency;

// Undoes every merge still held, most recent first, reporting (not raising) the fault that
// merges remained and any failure of the unmerges; for destructors.
void UnMergeRemaining(TNxMenuMerger* AMerger, TMenuItem* AItems, const String& AWhere) noexcept;
// The first item below AIn, depth first, whose name equals AName ignoring case; nil when none.
TMenuItem* MergedMenuItemByName(const String& AName, const TMenuItem* AIn);

class TNCLCustMainMenu : public TMainMenu {
 public:
  using TMainMenu::TMainMenu;
};

class TNCLMainMenu : public TNCLCustMainMenu {
 public:
  using TNCLCustMainMenu::TNCLCustMainMenu;
};

// What a merging menu adds to its menu class: merges into it through a merger of its own,
// made on first use; freed while it still holds merges, it reports the fault and undoes them.
template <class TBase>
class TNxMergingMenu : public TBase {
 public:
  explicit TNxMergingMenu(TComponent* AOwner = nullptr) : TBase(AOwner) {}
  ~TNxMergingMenu() override {
    UnMergeRemaining(fMenuMerger.get(), this->Items(), u"Menu " + this->Name() + u" freed while merged");
  }

  // Merges ASourceMenu into this menu; the created items are owned by this menu's owner,
  // which it must have.
  virtual void Merge(TMenu* ASourceMenu) { Merger().Merge(this->Owner(), this, ASourceMenu); }
  // Undoes the most recent merge (nothing without one).
  virtual void UnMerge() { Merger().UnMerge(this->Items()); }
  // The consistency check of the merger: raises while merges remain.
  void UnMergeAll() {
    if (fMenuMerger) fMenuMerger->UnMergeAll(this->Items());
  }
  // The first item below AIn, depth first, whose name equals AName ignoring case.
  static TMenuItem* MenuItemByName(const String& AName, const TMenuItem* AIn) { return MergedMenuItemByName(AName, AIn); }

  // The merger; nil before the first merge or unmerge.
  TNxMenuMerger* MenuMerger() const { return fMenuMerger.get(); }

 private:
  TNxMenuMerger& Merger() {
    if (!fMenuMerger) fMenuMerger = std::make_unique<TNxMenuMerger>();
    return *fMenuMerger;
  }
  std::unique_ptr<TNxMenuMerger> fMenuMerger;
};

class TNxMainMenu : public TNxMergingMenu<TNCLMainMenu> {
 public:
  using TNxMergingMenu::TNxMergingMenu;
};

}  // namespace nx_nvcl

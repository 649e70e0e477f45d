// The application's pop-up menu: the control library's pop-up menu with menu merging, so
// that a hosted frame or form adds its items to a host's pop-up menu and takes them away
// again, most recent merge first.
#pragma once

#include "nx/nvcl/uMenuMerger.h"
#include "nx/nvcl/uNCLPopupMenu.h"

#include <memory>

namespace nx_nvcl {

class TNxPopupMenu : public TNCLPopupMenu {
 public:
  explicit TNxPopupMenu(TComponent* AOwner = nullptr);
  // A menu freed while it still holds merges reports the fault and undoes them.
  ~TNxPopupMenu() override;

  // Merges ASourceMenu into this menu; the created items are owned by this menu's owner,
  // which it must have.
  void Merge(TMenu* ASourceMenu);
  // Undoes the most recent merge (nothing without one).
  void UnMerge();
  // The consistency check of the merger: raises while merges remain.
  void UnMergeAll();
  // The first item below AIn, depth first, whose name equals AName ignoring case.
  static TMenuItem* MenuItemByName(const String& AName, const TMenuItem* AIn);

  // The merger; nil before the first merge or unmerge.
  TNxMenuMerger* MenuMerger() const { return fMenuMerger.get(); }

 private:
  TNxMenuMerger& Merger();
  std::unique_ptr<TNxMenuMerger> fMenuMerger;
};

}  // namespace nx_nvcl

/*
 * Passes menu merging on to a merger object that the menu owns and creates on first need.
 */
#include "nx/nvcl/uNxPopupMenu.h"

#include "nx/nvcl/uCtlFunc.h"

namespace nx_nvcl {

TNxPopupMenu::TNxPopupMenu(TComponent* AOwner) : TNCLPopupMenu(AOwner) {}

TNxPopupMenu::~TNxPopupMenu() {
  // Must run in this body, while the base part holding the items still exists; the merger passed
  // is null if none was created.
  UnMergeRemaining(fMenuMerger.get(), Items(), u"TNxPopupMenu " + Name() + u" freed while merged");
  fMenuMerger.reset();
}

TNxMenuMerger& TNxPopupMenu::Merger() {
  if (!fMenuMerger) fMenuMerger = std::make_unique<TNxMenuMerger>();
  return *fMenuMerger;
}

void TNxPopupMenu::Merge(TMenu* ASourceMenu) { Merger().Merge(Owner(), this, ASourceMenu); }

void TNxPopupMenu::UnMerge() { Merger().UnMerge(Items()); }

void TNxPopupMenu::UnMergeAll() {
  // Without a merger nothing was merged, so none is created.
  if (fMenuMerger) fMenuMerger->UnMergeAll(Items());
}

TMenuItem* TNxPopupMenu::MenuItemByName(const String& AName, const TMenuItem* AIn) {
  return FindMenuItemByName(AName, AIn);
}

}  // namespace nx_nvcl

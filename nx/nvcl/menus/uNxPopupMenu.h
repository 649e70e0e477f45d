// The application's pop-up menu: the control library's pop-up menu with menu merging, so
// that a hosted frame or form adds its items to a host's pop-up menu and takes them away
// again, most recent merge first.
#pragma once

#include "nx/nvcl/menus/uMenuMerger.h"
#include "nx/nvcl/menus/uNCLPopupMenu.h"

namespace nx_nvcl {

class TNxPopupMenu : public TNxMergingMenu<TNCLPopupMenu> {
 public:
  using TNxMergingMenu::TNxMergingMenu;
};

}  // namespace nx_nvcl

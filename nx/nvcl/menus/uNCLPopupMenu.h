// The control library's pop-up menu: it keeps the menu-item tree of the platform's pop-up
// menu but shows it as a pop-up action bar of its action manager, in the manager's style with
// themed item controls, and runs the bar's menu loop. The bar breaks into further columns when
// it would be taller than its monitor (Left and Right move between them), keeps itself on the
// monitor and opens sub-menus beside their item, to the left near the right edge. Sub-menus
// are loaded when they first open: the parent item's OnClick may fill them then. A chosen item
// runs after the loop, through the WM_COMMAND the bar posts for it.
//
// An item caption ending with " .." is shown without it as a radio item of group 255.
#pragma once

#include "platform/widgets/menus/ActionBands.h"

#include <functional>
#include <memory>

namespace nx_nvcl {

using nx_graphics::TCanvas;
using nx_graphics::TPoint;
using nx_graphics::TRect;
using nx_widgets::TActionBarStyle;
using nx_widgets::TActionManager;
using nx_widgets::TMenuEntry;
using nx_widgets::TMenuItem;
using nx_widgets::TShiftState;

class TNCLCustPopupMenu;

// The texts of the action bands' errors.
extern const char16_t* const SStyleNotRegistered;          // 65092
extern const char16_t* const SActionManagerNotAssigned;    // 65094
NX_DECLARE_EXCEPTION(EActionBandsError, Exception);

// The style that gives pop-up action bars the themed item control.
class TNxCorrectedPopupStyle : public nx_widgets::TXPStyleActionBars {
 public:
  nx_widgets::TMenuItemControlClass GetControlClass(nx_widgets::TCustomActionPopupMenu& AActionBar,
                                                    TMenuEntry& AnItem) override;
};

// The action that an item without an action of its own gets in the bar: it runs the item's
// OnClick.
class TMenuAction : public nx_widgets::TCustomAction {
 public:
  TMenuAction(TComponent* AOwner, TMenuItem* AMenuItem);
  TMenuItem* MenuItem() const { return FMenuItem; }
  NativeInt Tag() const { return fTag; }
  void SetTag(NativeInt AValue) { fTag = AValue; }
  // The item's OnClick with the item as sender, when it has one; True.
  bool Execute() override;

 private:
  TMenuItem* FMenuItem;
  NativeInt fTag = 0;
};

class TNCLCustActionPopupMenuEx : public nx_widgets::TXPStylePopupMenu {
 public:
  explicit TNCLCustActionPopupMenuEx(TComponent* AOwner) : TXPStylePopupMenu(AOwner) {}

  // The menu that shows the bar.
  TNCLCustPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TNCLCustPopupMenu* AValue) { FPopupMenu = AValue; }

  // Fills AClients with a client per item of AMenu (see the unit's notes).
  void LoadMenu(TMenuEntry& AClients, TMenuItem* AMenu);

  // The keyboard-menu system command is swallowed.
  void WndProc(::TMessage& AMessage) override;

 protected:
  // A sub-menu still holding its placeholder is filled now: the parent item's OnClick first.
  void SubMenuOpening(nx_widgets::TMenuItemControl& AControl) override;

 private:
  TNCLCustPopupMenu* FPopupMenu = nullptr;
};

class TNCLAutoBreakPopupMenu : public TNCLCustActionPopupMenuEx {
 public:
  using TNCLCustActionPopupMenuEx::TNCLCustActionPopupMenuEx;

  bool DoKeyDown(Word AKey, TShiftState AShift) override;

 protected:
  std::unique_ptr<nx_widgets::TMenuPopup> CreateSubMenu() override;
  void BeforeLayout() override;
  // A new column when the control would reach below the monitor's height.
  void PositionControl(nx_widgets::TMenuItemControl& AControl) override;
  void ControlsCreated() override;
  TPoint Position(TPoint APoint) override;

 private:
  int fNextLeft = 0;
  int fNextTop = 0;
};

// The item control of the bars: the default item measured bold and 25 pixels wider; under a
// custom style the glyphs, check marks and sub-menu arrows from the "PopupMenuImages" list.
class TNxThemedMenuItem : public nx_widgets::TThemedMenuItem {
 public:
  using TThemedMenuItem::TThemedMenuItem;
  void CalcBounds(TCanvas& ACanvas) override;
  nx_graphics::TSize ImageSize() const override;

 protected:
  void DrawText(TCanvas& ACanvas, const TRect& ARect, const String& AText) override;
  void DrawGlyph(TCanvas& ACanvas, const TRect& ARect) override;
  void DrawSubMenuArrow(TCanvas& ACanvas, const TRect& ARect) override;
  // The popup image list when styled drawing applies; nil otherwise.
  nx_graphics::TImageList* SystemImageList() const;

 private:
  mutable bool FLookedUp = false;
  mutable nx_graphics::TImageList* FSystemImageList = nullptr;
};

class TNCLCustPopupMenu : public nx_widgets::TPopupMenu {
 public:
  explicit TNCLCustPopupMenu(TComponent* AOwner = nullptr);
  ~TNCLCustPopupMenu() override;

  // Shows the menu as an action bar at (AX, AY) and runs its loop; nothing while shown.
  void Popup(int AX, int AY) override;

  TActionManager* ActionManager() const { return FActionManager; }
  TActionBarStyle* Style() const;
  void SetStyle(TActionBarStyle* AValue);
  bool MenuActive() const { return FPopupMenu != nullptr; }
  // The bar being shown; nil when none.
  TNCLCustActionPopupMenuEx* PopupMenu() const { return FPopupMenu; }

  // "StyleName" in a component stream: whether it is written (against AAncestor when given),
  // the name written, and reading a name (an unknown one raises 65092; while the menu is
  // designed the application's exception handler gets the fault and loading goes on).
  bool StyleNameStored(const TNCLCustPopupMenu* AAncestor) const;
  String StyleNameToWrite() const;
  void ReadStyleName(const String& AName);

  nx_widgets::TGetControlClassEvent OnGetControlClass;
  nx_widgets::TNotifyEvent OnExitMenu;

 protected:
  void Notification(TComponent* AComponent, ::TOperation AOperation) override;

 private:
  void DoExitMenu(TObject* ASender);
  TActionManager* FActionManager = nullptr;
  TNCLCustActionPopupMenuEx* FPopupMenu = nullptr;
  std::function<void()> FFinalizePopup;
  std::unique_ptr<TNxCorrectedPopupStyle> fCorrectedStyle;
};

class TNCLPopupMenu : public TNCLCustPopupMenu {
 public:
  using TNCLCustPopupMenu::TNCLCustPopupMenu;
};

}  // namespace nx_nvcl

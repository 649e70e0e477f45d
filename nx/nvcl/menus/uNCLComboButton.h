// The combo button: a split push button. The main part runs the button's command
// (OnClick with index 0); the drop-down part at the right end (PopupWidth pixels, 20 by
// default) opens a menu of further commands, built from Items. An item "Export|CSV" with
// SubItemsDelimiter "|" lands in the sub-menu "Export" (every character of the delimiter
// separates; empty parts are skipped). A menu item's click reports its index in Items.
// Alt+Down opens the menu too. The button has a menu when Items holds more than one string
// or ForcedMenu is on; without one it is a plain button whose every click is OnClick(0).
//
// A linked multi-action (uNCLMultiAction) hands over its items, delimiter, item handler,
// pop-up handler, control hint and the items' extended short cuts; TNxComboButton routes
// item clicks to a linked TNxMultiAction's ExecuteItem.
//
// While the style services are enabled the button draws its parts itself (main part,
// drop-down part, the separating line, the arrow of rows 7, 5, 3 and 1 pixels wide); under
// a custom style TNCLCustComboButtonStyleHook paints the framework button's face and the
// arrow. (The window layer has no screen menu font whose change notification would have to
// be held off while the menu is shown.)
#pragma once

#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/menus/uNCLMultiAction.h"
#include "nx/nvcl/menus/uNCLPopupMenu.h"

#include <memory>

namespace nx_nvcl {

class TNCLCustComboButton : public TNCLCustButton {
 public:
  enum class TMouseButtonPart { mbpMain, mbpPopup };

  explicit TNCLCustComboButton(TComponent* AOwner);
  ~TNCLCustComboButton() override;

  TNCLPopupMenu* Menu() const { return fPopup.get(); }
  TStringList* Items() const { return fItems.get(); }
  // Copies the strings.
  void SetItems(const TStrings& AValue) { fItems->Assign(AValue); }
  // The command handler (Sender, Index); not the control's plain click event.
  const TComboButtonOnClickEvent& OnClick() const { return fOnCLick; }
  void SetOnClick(TComboButtonOnClickEvent AValue) {
    fOnCLick = std::move(AValue);
    fOnClickFromAction = false;
  }
  const TComboButtonOnPopupEvent& OnPopup() const { return fOnPopup; }
  void SetOnPopup(TComboButtonOnPopupEvent AValue) { fOnPopup = std::move(AValue); }
  bool ForcedMenu() const { return fForcedMenu; }
  void SetForcedMenu(bool AValue) { fForcedMenu = AValue; }
  bool PopupOnly() const { return fPopupOnly; }
  void SetPopupOnly(bool AValue) { fPopupOnly = AValue; }
  const String& SubItemsDelimiter() const { return fSubItemsDelimiter; }
  // A new delimiter rebuilds the menu.
  void SetSubItemsDelimiter(const String& AValue);
  bool DoNotPopupMenu() const { return fDoNotPopupMenu; }
  void SetDoNotPopupMenu(bool AValue) { fDoNotPopupMenu = AValue; }
  int PopupWidth() const { return fPopupWidth; }
  // Kept within 0 to 32767; repaints.
  void SetPopupWidth(int AValue);
  // Stored alone; nothing else follows it (the font is written with the form while it is on).
  bool ParentFont() const { return fParentFont; }
  void SetParentFont(bool AValue) { fParentFont = AValue; }
  bool FontIsStored() const { return fParentFont; }

  TMouseButtonPart MouseButtonPart() const { return fMouseButtonPart; }
  bool MouseInControl() const { return fMouseInControl; }
  // The button is the default (focused) button of its dialog.
  bool IsFocusedButton() const { return fIsFocused; }
  // More than one item, or ForcedMenu.
  bool HasMenu() const;

  // When ADefault differs from the kept state: stores it and repaints.
  void SetButtonStyle(bool ADefault);
  int GetCaptionRight() override;
  int GetOptimalWidth() override;

  // Runs the command of menu item AIndex (Sender: the menu item).
  virtual void ItemClick(TObject* Sender, int AIndex);
  // Completes a new menu item: the linked multi-action's extended short cut of its index.
  virtual void InitMenuItem(TMenuItem* AItem);
  // The menu under the button (when the linked action allows and the button is enabled).
  void DropDown();

  void Click() override;
  void WndProc(TMessage& AMessage) override;
  // The owner drawing (style services enabled), else the plain button's.
  void Paint(TCanvas& ACanvas) override;

 protected:
  void ActionChange(TObject* Sender, bool ACheckDefaults) override;
  void MouseDown(nx_widgets::TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  void KeyDown(Word& AKey, TShiftState AShift) override;

 protected:
  // The handler is the item handler (OnExecuteItem) the linked multi-action handed over.
  bool OnClickIsActionItemHandler() const { return fOnClickFromAction && Action(); }

 private:
  void BuildMenu();

  std::unique_ptr<TNCLPopupMenu> fPopup;
  std::unique_ptr<TStringList> fItems;
  TComboButtonOnClickEvent fOnCLick;
  bool fForcedMenu = false;
  bool fPopupOnly = false;
  String fSubItemsDelimiter;
  TComboButtonOnPopupEvent fOnPopup;
  bool fDoNotPopupMenu = false;
  int fPopupWidth = 20;
  TMouseButtonPart fMouseButtonPart = TMouseButtonPart::mbpMain;
  bool fMouseInControl = false;
  bool fIsFocused = false;
  bool fParentFont = false;
  // fOnCLick was taken from the linked multi-action (its OnExecuteItem).
  bool fOnClickFromAction = false;
};

class TNCLComboButton : public TNCLCustComboButton {
 public:
  using TNCLCustComboButton::TNCLCustComboButton;
};

// Under a custom style: the framework button's face, then the arrow of a button with more
// than one item (not of a command link); no separating line.
class TNCLCustComboButtonStyleHook : public TNCLButtonStyleHook {
 public:
  using TNCLButtonStyleHook::TNCLButtonStyleHook;

 protected:
  void PaintFace(TCanvas& ACanvas, bool AMouseInControl) override;
};

// The downward arrow: four rows 7, 5, 3 and 1 pixels wide, the narrowest at (ACX, ACY).
void DrawComboButtonArrow(TCanvas& ACanvas, int ACX, int ACY, nx_graphics::TColor AColor);

void RegisterNCLComboButtonStyleHook();
void UnregisterNCLComboButtonStyleHook();

}  // namespace nx_nvcl

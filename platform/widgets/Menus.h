// Menus: the tree of menu items that a pop-up menu and a main menu hold under their root
// item (Items), and the pop-up menu as the controls that drop one down see it: where it
// opens relative to the point it is given (Alignment), whether a right click opens it by
// itself (AutoPopup), the component that opened it (PopupComponent), and Popup, which opens
// it at a point on the screen. The layer has no menu window and paints no menu: Popup keeps
// the point and the count of openings and fires OnPopup.
#pragma once

#include "platform/widgets/Controls.h"

#include <memory>
#include <vector>

namespace nx_widgets {

NX_DECLARE_EXCEPTION(EMenuError, Exception);

// One item of a menu: a name, a caption and its sub-items. A sub-item belongs to its parent
// item, which frees it; freeing a sub-item takes it out of its parent. The item's component
// owner (the form or menu that made it) is a separate matter: it only names the item.
class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TMenuItem() override;

  String Caption() const { return fCaption; }
  void SetCaption(const String& AValue) { fCaption = AValue; }

  // The item this one is a sub-item of; nil for a root item and an item in no menu.
  TMenuItem* Parent() const { return fParent; }
  int Count() const { return static_cast<int>(fItems.size()); }
  // The sub-item at AIndex; EListError outside 0 .. Count - 1.
  TMenuItem* Items(int AIndex) const;
  // The place among the parent's sub-items; -1 without a parent. Setting it moves the item
  // (a place past the end moves it to the end).
  int MenuIndex() const;
  void SetMenuIndex(int AValue);
  int IndexOf(const TMenuItem* AItem) const;

  // Appends AItem as the last sub-item; Insert puts it at AIndex (0 .. Count). The item
  // leaves the parent it had. EMenuError for nil, for the item itself, for one of its own
  // parents and for an index outside the range.
  void Add(TMenuItem* AItem);
  void Insert(int AIndex, TMenuItem* AItem);
  // Takes the sub-item at AIndex out without freeing it (it is the caller's then).
  void Delete(int AIndex);
  // Takes AItem out when it is a sub-item; nothing otherwise.
  void Remove(TMenuItem* AItem);
  // Frees every sub-item.
  void Clear();

 private:
  void CheckInsert(int AIndex, const TMenuItem* AItem) const;
  String fCaption;
  TMenuItem* fParent = nullptr;
  std::vector<TMenuItem*> fItems;
};

// A menu: the holder of the root item whose sub-items are the menu's items.
class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner = nullptr);
  ~TMenu() override;
  TMenuItem* Items() const { return fItems.get(); }

 private:
  std::unique_ptr<TMenuItem> fItems;
};

// The menu bar of a form.
class TMainMenu : public TMenu {
 public:
  using TMenu::TMenu;
};

// Which side of the menu lies at the point it opens at.
enum class TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* AOwner = nullptr) : TMenu(AOwner) {}

  TPopupAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TPopupAlignment AValue) { fAlignment = AValue; }
  bool AutoPopup() const { return fAutoPopup; }
  void SetAutoPopup(bool AValue) { fAutoPopup = AValue; }
  // The component that opened the menu last (not owned; nil once it is freed).
  TComponent* PopupComponent() const { return fPopupComponent; }
  void SetPopupComponent(TComponent* AValue);

  // Opens the menu at (AX, AY) on the screen.
  virtual void Popup(int AX, int AY);
  TPoint PopupPoint() const { return fPopupPoint; }
  int PopupCount() const { return fPopupCount; }

  TNotifyEvent OnPopup;

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  TPopupAlignment fAlignment = TPopupAlignment::paLeft;
  bool fAutoPopup = true;
  TComponent* fPopupComponent = nullptr;
  TPoint fPopupPoint;
  int fPopupCount = 0;
};

// A point of AControl's client area on the screen: through its top-level control, whose
// bounds are on the screen.
TPoint ClientToScreen(const TControl& AControl, TPoint APoint);

}  // namespace nx_widgets

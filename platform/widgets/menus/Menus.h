// Menus: the tree of menu items that a pop-up menu and a main menu hold under their root
// item (Items), and the pop-up menu as the controls that drop one down see it: where it
// opens relative to the point it is given (Alignment), whether a right click opens it by
// itself (AutoPopup), the component that opened it (PopupComponent), and Popup, which opens
// it at a point on the screen. The model paints nothing; a menu session shows the tree.
//
// An item carries what a menu shows and does: caption, check mark (radio items of one group
// exclude each other), enabled and visible state, the default mark, short cut, hint, image,
// the column break, a command number unique in the process, OnClick, and an action whose
// values it shows. A change of an item reaches its menu's OnChange.
//
// Short cuts are a virtual key with shift bits (scShift, scCtrl, scAlt); their texts read
// "Shift+Ctrl+K", "F5", "Enter".
#pragma once

#include "platform/graphics/ImageList.h"
#include "platform/graphics/TextRender.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/kernel/Controls.h"

#include <functional>
#include <memory>
#include <vector>

namespace nx_widgets {

NX_DECLARE_EXCEPTION(EMenuError, Exception);

class TMenu;
class TMenuItem;

// The shift bits of a short cut.
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// A short cut of AKey (a virtual key, its low byte) with the shift bits of AShift; 0 for a
// key outside a byte.
TShortCut ShortCut(Word AKey, TShiftState AShift);
// The key and the shift state of a short cut.
void ShortCutToKey(TShortCut AShortCut, Word& AKey, TShiftState& AShift);
// "Shift+Ctrl+Alt+" in that order before the key's name; "" for 0 and for a key without a
// name.
String ShortCutToText(TShortCut AShortCut);
// The short cut a text names (modifiers ignoring case, in any order); 0 for an empty text
// and for a text that names none.
TShortCut TextToShortCut(const String& AText);
// A caption without its accelerator marks, and its accelerator character: the one rule of
// the drawing layer (platform/graphics/TextRender.h).
using nx_graphics::HotkeyOf;
using nx_graphics::StripHotkey;

// Where an item starts a new column: mbBreak a plain column, mbBarBreak one with a bar.
enum class TMenuBreak { mbNone, mbBreak, mbBarBreak };

// The link through which an item shows its action's values.
class TMenuActionLink : public TActionLink {
 public:
  explicit TMenuActionLink(TMenuItem* AClient) : fClient(AClient) {}
  TMenuItem* Client() const { return fClient; }

 protected:
  bool IsCaptionLinked() const override;
  bool IsEnabledLinked() const override;
  bool IsVisibleLinked() const override;
  bool IsCheckedLinked() const override;
  bool IsShortCutLinked() const override;
  void SetCaption(const String& AValue) override;
  void SetEnabled(bool AValue) override;
  void SetVisible(bool AValue) override;
  void SetChecked(bool AValue) override;
  void SetShortCut(TShortCut AValue) override;

 private:
  TMenuItem* fClient;
};

// One item of a menu: a name, a caption and its sub-items. A sub-item belongs to its parent
// item, which frees it; freeing a sub-item takes it out of its parent. The item's component
// owner (the form or menu that made it) is a separate matter: it only names the item.
class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner = nullptr);
  ~TMenuItem() override;

  String Caption() const { return fCaption; }
  void SetCaption(const String& AValue);
  // A caption of "-" is a separator line.
  bool IsLine() const { return fCaption == u"-"; }

  NativeInt Tag() const { return fTag; }
  void SetTag(NativeInt AValue) { fTag = AValue; }
  bool Checked() const { return fChecked; }
  // Checking a radio item unchecks the other radio items of its group under the same parent.
  void SetChecked(bool AValue);
  bool RadioItem() const { return fRadioItem; }
  void SetRadioItem(bool AValue);
  // The group of radio items this one belongs to (0 .. 255).
  Byte GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(Byte AValue);
  // Click switches Checked first.
  bool AutoCheck() const { return fAutoCheck; }
  void SetAutoCheck(bool AValue) { fAutoCheck = AValue; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool AValue);
  bool Visible() const { return fVisible; }
  void SetVisible(bool AValue);
  // The item drawn in bold that a double click on the owner of the menu stands for.
  bool Default() const { return fDefault; }
  void SetDefault(bool AValue);
  TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(TShortCut AValue);
  String Hint() const { return fHint; }
  void SetHint(const String& AValue) { fHint = AValue; }
  int HelpContext() const { return fHelpContext; }
  void SetHelpContext(int AValue) { fHelpContext = AValue; }
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int AValue);
  TMenuBreak Break() const { return fBreak; }
  void SetBreak(TMenuBreak AValue);
  // The number a menu window reports when this item is chosen; unique among the items alive.
  Word Command() const { return fCommand; }

  // The action whose values the item shows; setting one takes them all over, later changes
  // of the action reach the item where it still shows the action's value. A freed action
  // leaves the item without one.
  TBasicAction* Action() const;
  void SetAction(TBasicAction* AValue);
  TMenuActionLink* ActionLink() const { return fActionLink.get(); }
  // Lets the action update itself (its OnUpdate) before the item is shown.
  void InitiateAction();

  // The item's command: nothing when disabled; AutoCheck switches Checked (unless the action
  // does that itself); then OnClick when there is one, else the action's execution.
  virtual void Click();
  TNotifyEvent OnClick;

  // The item this one is a sub-item of; nil for a root item and an item in no menu.
  TMenuItem* Parent() const { return fParent; }
  // The menu whose tree holds the item; nil outside a menu.
  TMenu* GetParentMenu() const;
  int Count() const { return static_cast<int>(fItems.size()); }
  // The sub-item at AIndex; EListError outside 0 .. Count - 1.
  TMenuItem* Items(int AIndex) const;
  // The place among the parent's sub-items; -1 without a parent. Setting it moves the item
  // (a place past the end moves it to the end).
  int MenuIndex() const;
  void SetMenuIndex(int AValue);
  int IndexOf(const TMenuItem* AItem) const;
  // The first sub-item whose caption without its "&" marks equals ACaption so (ignoring
  // case); nil when none.
  TMenuItem* Find(const String& ACaption) const;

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

  // Gives the visible sub-items distinct accelerators, through the whole tree below: an item
  // keeps its own when no sibling before it has taken that key; otherwise (and without one)
  // it gets the first letter or digit of its caption that no sibling has taken. The caption
  // stays as it was set; the one with the accelerator is ShownCaption. True when a shown
  // caption changed.
  bool RethinkHotkeys();
  // The caption as a menu shows it: Caption with the accelerator RethinkHotkeys gave it.
  String ShownCaption() const { return fShownCaption.empty() ? fCaption : fShownCaption; }
  // Leaves out the separator lines that would stand first or last among the visible
  // sub-items or right after another shown line, through the whole tree below; lines no
  // longer so are shown again. True when a line changed.
  bool RethinkLines();
  // A visible line that RethinkLines leaves out.
  bool LineHidden() const { return fLineHidden; }

 protected:
  // The action's values taken over; with ACheckDefaults only where the item still has its
  // own default.
  virtual void ActionChange(TObject* ASender, bool ACheckDefaults);
  // Tells the menu that the item (or, with ARebuild, its sub-items) changed.
  void MenuChanged(bool ARebuild);

 private:
  friend class TMenu;
  void CheckInsert(int AIndex, const TMenuItem* AItem) const;
  void TurnSiblingsOff();
  String fCaption;
  NativeInt fTag = 0;
  bool fChecked = false;
  bool fRadioItem = false;
  Byte fGroupIndex = 0;
  bool fAutoCheck = false;
  bool fEnabled = true;
  bool fVisible = true;
  bool fDefault = false;
  TShortCut fShortCut = 0;
  String fHint;
  int fHelpContext = 0;
  int fImageIndex = -1;
  TMenuBreak fBreak = TMenuBreak::mbNone;
  Word fCommand = 0;
  String fShownCaption;
  bool fLineHidden = false;
  std::unique_ptr<TMenuActionLink> fActionLink;
  TMenuItem* fParent = nullptr;
  TMenu* fMenu = nullptr;  // set on a menu's root item only
  std::vector<TMenuItem*> fItems;
};

// Sender is the menu, ASource the item that changed (nil: the menu as a whole), ARebuild
// whether items were added, removed or moved.
using TMenuChangeEvent = std::function<void(TObject* Sender, TMenuItem* ASource, bool ARebuild)>;

// A menu: the holder of the root item whose sub-items are the menu's items.
class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* AOwner = nullptr);
  ~TMenu() override;
  TMenuItem* Items() const { return fItems.get(); }
  // The images of the items (not owned; nil once the list is freed).
  nx_graphics::TImageList* Images() const { return fImageChangeLink.Sender(); }
  void SetImages(nx_graphics::TImageList* AValue);

  // The item of the tree with the command number ACommand; nil when none.
  TMenuItem* FindItemByCommand(Word ACommand) const;
  // The first item of the tree, depth first, with the short cut AShortCut (visible or not);
  // nil for 0 and when none.
  TMenuItem* FindItemByShortCut(TShortCut AShortCut) const;
  // Clicks the item with the command number; False when there is none.
  bool DispatchCommand(Word ACommand);
  // Runs the item with the short cut when it and its parents are enabled (its action
  // updated first); True when one ran.
  bool IsShortCut(TShortCut AShortCut);

  TMenuChangeEvent OnChange;

 protected:
  friend class TMenuItem;
  virtual void MenuChanged(TMenuItem* ASource, bool ARebuild);

 private:
  std::unique_ptr<TMenuItem> fItems;
  nx_graphics::TChangeLink fImageChangeLink;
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
  explicit TPopupMenu(TComponent* AOwner = nullptr);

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

}  // namespace nx_widgets

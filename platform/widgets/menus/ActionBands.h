// Action bands: pop-up menus drawn as action bars. An action manager holds the look of its
// bars (an action-bar style from the registered styles), their images, the bars it shows
// (each an action-bar item: the action client whose sub-clients are the bar's entries) and
// the actions made for them. A pop-up action bar is a menu pop-up of the menu session that
// gets its entries from its action client and its colours from a colour map of its style.
#pragma once

#include "platform/graphics/ImageList.h"
#include "platform/widgets/menus/MenuSession.h"

#include <memory>
#include <vector>

namespace nx_widgets {

class TActionManager;
class TCustomActionPopupMenu;

// The colours of an action bar, made by its style.
class TCustomActionBarColorMap {
 public:
  virtual ~TCustomActionBarColorMap() = default;
  TMenuColors Colors;
  // Takes the colours of the style in force.
  virtual void UpdateColors();
};

class TXPColorMap : public TCustomActionBarColorMap {};

// A look of action bars, registered under its name.
class TActionBarStyle {
 public:
  virtual ~TActionBarStyle() = default;
  virtual String GetStyleName() const = 0;
  // The item-control class for an entry of an action bar.
  virtual TMenuItemControlClass GetControlClass(TCustomActionPopupMenu& AActionBar, TMenuEntry& AnItem);
  // A new colour map of the style's class for the bar (its colours taken).
  virtual std::unique_ptr<TCustomActionBarColorMap> CreateColorMap(TCustomActionPopupMenu& AActionBar);
};

// The two looks that come with the platform.
class TPlatformDefaultStyle : public TActionBarStyle {
 public:
  String GetStyleName() const override { return u"Platform Default"; }
};
class TXPStyleActionBars : public TActionBarStyle {
 public:
  String GetStyleName() const override { return u"XP Style"; }
};

// The registered action-bar styles: the platform's two ("Platform Default", "XP Style") and
// those registered later (not owned), and the name of the default style ("XP Style").
class TActionBarStyleList {
 public:
  int Count() const { return static_cast<int>(fStyles.size()); }
  TActionBarStyle* Styles(int AIndex) const { return fStyles.at(static_cast<size_t>(AIndex)); }
  // The style of the name (case ignored); nil when none.
  TActionBarStyle* Find(const String& AName) const;
  void Register(TActionBarStyle* AStyle);
  void Unregister(TActionBarStyle* AStyle);
  String DefaultStyleName() const { return fDefaultName; }
  void SetDefaultStyleName(const String& AValue) { fDefaultName = AValue; }

 private:
  std::vector<TActionBarStyle*> fStyles;
  String fDefaultName = u"XP Style";
};
TActionBarStyleList& ActionBarStyles();

// An action bar of a manager: the action client whose sub-entries the bar shows.
class TActionBarItem : public TMenuEntry {
 public:
  explicit TActionBarItem(TActionManager& AManager) : fManager(AManager) {}
  TActionManager& Manager() const { return fManager; }
  TCustomActionPopupMenu* ActionBar() const { return fActionBar; }
  // Links the bar: it becomes the bar's action client (only while the manager has a style,
  // which gives the bar its look).
  void SetActionBar(TCustomActionPopupMenu* AValue);
  bool AutoSize = true;
  bool Vertical = false;
  // False: the images of the clients are shown as large icons.
  bool SmallIcons = true;

 private:
  TActionManager& fManager;
  TCustomActionPopupMenu* fActionBar = nullptr;
};

class TActionManager : public TComponent {
 public:
  explicit TActionManager(TComponent* AOwner);
  ~TActionManager() override;

  TActionBarStyle* Style() const { return fStyle; }
  void SetStyle(TActionBarStyle* AValue) { fStyle = AValue; }
  nx_graphics::TImageList* Images() const { return fImages; }
  void SetImages(nx_graphics::TImageList* AValue) { fImages = AValue; }

  int ActionBarCount() const { return static_cast<int>(fActionBars.size()); }
  TActionBarItem& ActionBars(int AIndex) const { return *fActionBars.at(static_cast<size_t>(AIndex)); }
  TActionBarItem& AddActionBar();
  void ClearActionBars();

  // The actions made for its bars (not owned; a freed action leaves the list).
  int ActionCount() const { return static_cast<int>(fActions.size()); }
  TContainedAction* Actions(int AIndex) const { return fActions.at(static_cast<size_t>(AIndex)); }
  void AddAction(TContainedAction* AAction);

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  TActionBarStyle* fStyle = nullptr;
  nx_graphics::TImageList* fImages = nullptr;
  std::vector<std::unique_ptr<TActionBarItem>> fActionBars;
  std::vector<TContainedAction*> fActions;
};

// How a pop-up appears; the layer shows it at once whatever is set.
enum class TAnimationStyle { asNone, asDefault, asUnFold, asSlide, asFade };

// A pop-up action bar: its entries are its action client's sub-entries, its colours its
// colour map's, its item controls of the class its style (or OnGetControlClass) names.
class TCustomActionPopupMenu : public TMenuPopup {
 public:
  explicit TCustomActionPopupMenu(TComponent* AOwner) : TMenuPopup(AOwner) {}

  TActionBarItem* ActionClient() const { return fActionClient; }
  void SetActionClient(TActionBarItem* AValue);
  // The action client of the bar (of its first pop-up for a sub-menu); nil when none.
  TActionBarItem* RootActionClient() const;
  // The manager of its action client (of its first pop-up's for a sub-menu).
  TActionManager* ActionManager() const;
  // The manager's images; nil without.
  nx_graphics::TImageList* Images() const;
  // The images of the bar that AControl belongs to; nil when it is no action bar.
  static nx_graphics::TImageList* ImagesOf(const TMenuItemControl& AControl);
  TCustomActionBarColorMap* ColorMap() const { return fColorMap; }
  // Not owned: the bar's owner frees the map.
  void SetColorMap(TCustomActionBarColorMap* AValue);
  bool Designable() const { return fDesignable; }
  void SetDesignable(bool AValue) { fDesignable = AValue; }
  TAnimationStyle AnimationStyle() const { return fAnimationStyle; }
  void SetAnimationStyle(TAnimationStyle AValue) { fAnimationStyle = AValue; }
  // Clears the action client's entries.
  void ClearClients();

 protected:
  // The style's class for the entry, then OnGetControlClass.
  TMenuItemControlClass GetControlClass(TMenuEntry& AEntry) override;
  // Sub-menus are bars of the same kind, with the parent's colours and control-class event.
  std::unique_ptr<TMenuPopup> CreateSubMenu() override;
  friend class TActionBarItem;

 private:
  TActionBarItem* fActionClient = nullptr;
  TCustomActionBarColorMap* fColorMap = nullptr;
  bool fDesignable = true;
  TAnimationStyle fAnimationStyle = TAnimationStyle::asDefault;
};

// The XP-style pop-up action bar and its item control.
class TXPStylePopupMenu : public TCustomActionPopupMenu {
 public:
  using TCustomActionPopupMenu::TCustomActionPopupMenu;
};

// The item control of the XP look: the entry's image from the manager's images in the glyph
// area (the check mark when it has none).
class TXPStyleMenuItem : public TMenuItemControl {
 public:
  using TMenuItemControl::TMenuItemControl;

 protected:
  void DrawGlyph(TCanvas& ACanvas, const TRect& ARect) override;
};

// The themed item control (the look under a visual style); drawn as the XP one here.
class TThemedMenuItem : public TXPStyleMenuItem {
 public:
  using TXPStyleMenuItem::TXPStyleMenuItem;
};

}  // namespace nx_widgets

// The menu session: pop-up menus shown on the screen and the loop the user works them with.
//
// A pop-up (TMenuPopup) shows a list of entries (TMenuEntry: caption, short cut, check and
// radio marks, enabled, default, column break, sub-entries), each through an item control
// (TMenuItemControl) that measures and paints it on the pop-up's canvas. The entries of a
// pop-up come from a menu item of the menu model (LoadEntries) or from whoever fills them; a
// sub-menu loads its entries when it first opens. On a screen each pop-up is a top-level,
// non-activating window (override-redirect on X): the keyboard focus stays where it was, and
// the session takes the keys before they reach the focused control.
//
// TMenuPopup::Popup runs the session: it shows the pop-up at a point of the screen and handles
// messages until the user chooses an entry (Enter, a click, an accelerator) or closes the menu
// (Esc on the first pop-up, a press outside the pop-ups). Up and Down move the selection,
// Right opens the selected entry's sub-menu or moves to the next column, Left moves to the
// column before or closes a sub-menu; the mouse selects what it hovers, opens sub-menus and
// chooses what it clicks. A chosen entry is executed afterwards: its menu item's command
// number goes to the pop-up list window as WM_COMMAND (posted, so it runs from the queue
// after the loop), which clicks the item of a menu that was shown.
//
// The steps are virtual so that pop-ups of other looks and layouts can be built on it: the
// item-control class (GetControlClass), the layout of each control (PositionControl), the
// placement on the screen (Position), the opening of a sub-menu (SubMenuOpening,
// CreateSubMenu), the execution of a chosen entry (ExecAction) and the keys (DoKeyDown); the
// item control's measuring and drawing steps.
//
// Headless there is no user: the session calls the hook of SetMenuSessionHook whenever it has
// nothing to do, and ends (as closed) when there is no hook or the hook answers that it did
// nothing.
#pragma once

#include "platform/widgets/menus/Menus.h"
#include "platform/widgets/kernel/PopupWindow.h"

#include <functional>
#include <memory>
#include <vector>

namespace nx_widgets {

class TMenuPopup;
class TMenuSession;

// What a pop-up shows of one item: the values of a menu item (or of an action client made
// for one), and its sub-entries. Values of a TCustomAction in Action take the place of the
// entry's own (checked, enabled, visible, group).
class TMenuEntry {
 public:
  TMenuEntry() = default;
  TMenuEntry(const TMenuEntry&) = delete;
  TMenuEntry& operator=(const TMenuEntry&) = delete;

  String Caption;
  // The menu item the entry stands for (its tag); nil for a placeholder.
  TMenuItem* Item = nullptr;
  // The action the entry runs; nil: the menu item's own click.
  TBasicAction* Action = nullptr;
  TShortCut ShortCut = 0;
  bool Checked = false;
  bool RadioItem = false;
  bool Enabled = true;
  bool Visible = true;
  bool Default = false;
  int GroupIndex = 0;
  int ImageIndex = -1;
  int HelpContext = 0;
  TMenuBreak Break = TMenuBreak::mbNone;

  bool IsLine() const { return Caption == u"-"; }
  bool IsChecked() const;
  bool IsEnabled() const;
  bool IsVisible() const;
  int Group() const;
  // The caption without its accelerator marks ("&&" stays one "&").
  String PlainCaption() const;
  // The accelerator character (upper case), 0 when the caption has none.
  WideChar Accelerator() const;

  int Count() const { return static_cast<int>(fItems.size()); }
  TMenuEntry& Items(int AIndex) const { return *fItems.at(static_cast<size_t>(AIndex)); }
  TMenuEntry& Add();
  void Clear() { fItems.clear(); }
  // Whether there are visible sub-entries (a sub-menu to open).
  bool HasVisibleItems() const;

 private:
  std::vector<std::unique_ptr<TMenuEntry>> fItems;
};

using nx_graphics::TSize;

// Fills AEntries with an entry per sub-item of AItem, the values taken from the items; an item
// with sub-items gets them as sub-entries.
void LoadMenuEntries(TMenuEntry& AEntries, TMenuItem& AItem);

// The colours a pop-up paints with; by default the style's menu colours.
struct TMenuColors {
  TColor Color = nx_graphics::clMenu;
  TColor FontColor = nx_graphics::clMenuText;
  TColor SelectedColor = nx_graphics::clHighlight;
  TColor SelectedFontColor = nx_graphics::clHighlightText;
  TColor DisabledFontColor = nx_graphics::clGrayText;
  TColor FrameColor = nx_graphics::clBtnShadow;
};

// The menu colours of the style in force: the system's menu colours, or under a custom style
// its window colour, its pop-up menu text colours, its hot button colour and its border.
TMenuColors StyleMenuColors();

// The font menus are drawn with (the screen's menu font); shared by every pop-up.
TFont& ScreenMenuFont();

// One entry of a pop-up, measured and painted by it. Bounds are in the pop-up's content
// area, which starts inside its frame (ContentOrigin).
class TMenuItemControl {
 public:
  TMenuItemControl(TMenuPopup& APopup, TMenuEntry& AEntry) : fPopup(APopup), fEntry(AEntry) {}
  virtual ~TMenuItemControl() = default;
  TMenuItemControl(const TMenuItemControl&) = delete;
  TMenuItemControl& operator=(const TMenuItemControl&) = delete;

  TMenuPopup& Popup() const { return fPopup; }
  TMenuEntry& Entry() const { return fEntry; }
  TRect Bounds;
  int Left() const { return Bounds.Left; }
  int Top() const { return Bounds.Top; }
  int Width() const { return Bounds.Width(); }
  int Height() const { return Bounds.Height(); }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) { Bounds = TRect{ALeft, ATop, ALeft + AWidth, ATop + AHeight}; }
  bool Selected() const;
  // Bounds in the pop-up's client area (Bounds are within its content, inside the frame).
  TRect ClientBounds() const;

  // The size the entry needs (Bounds' width and height; the place comes later).
  virtual void CalcBounds(TCanvas& ACanvas);
  // Paints the entry in Bounds: background, glyph, caption, short cut, sub-menu arrow.
  virtual void Paint(TCanvas& ACanvas);
  // The size of the glyph area at the left.
  virtual TSize ImageSize() const { return TSize{16, 16}; }

 protected:
  virtual void DrawBackground(TCanvas& ACanvas, const TRect& ARect);
  // The check or radio mark of a checked entry.
  virtual void DrawGlyph(TCanvas& ACanvas, const TRect& ARect);
  virtual void DrawText(TCanvas& ACanvas, const TRect& ARect, const String& AText);
  virtual void DrawShortCut(TCanvas& ACanvas, const TRect& ARect);
  virtual void DrawSubMenuArrow(TCanvas& ACanvas, const TRect& ARect);
  // The font of the entry (the menu font, bold for the default entry) and its text colour.
  TFont EntryFont() const;
  TColor TextColor() const;
  // The width of the glyph area with its margins, and of the arrow area at the right.
  int GutterWidth() const { return ImageSize().cx + 8; }
  static constexpr int kArrowWidth = 18;

 private:
  TMenuPopup& fPopup;
  TMenuEntry& fEntry;
};

// The class of an item control: makes one for a pop-up and an entry.
using TMenuItemControlClass = std::unique_ptr<TMenuItemControl> (*)(TMenuPopup&, TMenuEntry&);
template <class T>
std::unique_ptr<TMenuItemControl> CreateMenuItemControl(TMenuPopup& APopup, TMenuEntry& AEntry) {
  return std::make_unique<T>(APopup, AEntry);
}
// Asked for each entry before its control is made; may change AClass.
using TGetControlClassEvent = std::function<void(TObject* Sender, TMenuEntry& AnItem, TMenuItemControlClass& AClass)>;

class TMenuPopup : public TNoActivatePopup {
 public:
  explicit TMenuPopup(TComponent* AOwner);
  ~TMenuPopup() override;

  // The entry whose sub-entries the pop-up shows (not owned unless set by SetMenuItem).
  TMenuEntry* Clients() const { return fClients; }
  void SetClients(TMenuEntry* AClients);
  // Shows the sub-items of a menu item: loads entries of its own from it.
  void SetMenuItem(TMenuItem* AItem);

  // The pop-up this one is a sub-menu of, and the control it opened from; nil for the first.
  TMenuPopup* ParentMenu() const { return fParentMenu; }
  TMenuItemControl* ParentControl() const { return fParentControl; }
  TMenuPopup* SubMenu() const { return fSubMenu.get(); }
  TMenuSession* Session() const { return fSession; }

  // Makes the item controls of the visible entries and lays them out; sizes the pop-up.
  void RecreateControls();
  int ItemCount() const { return static_cast<int>(fControls.size()); }
  TMenuItemControl& ItemControls(int AIndex) const { return *fControls.at(static_cast<size_t>(AIndex)); }
  // The control at a point of the content area; nil when none.
  TMenuItemControl* ItemAtPos(TPoint APoint) const;
  // The same for a point of the client area.
  TMenuItemControl* ItemAtClient(TPoint APoint) const;
  // Where the content area starts in the client area (the frame and a margin).
  static constexpr int ContentOrigin() { return 2; }
  TMenuItemControl* Selected() const { return fSelected; }
  void SelectItem(TMenuItemControl* AControl);
  // The control one pixel left (AToLeft) or right of AControl, at its top; nil when none.
  TMenuItemControl* NeighbourControl(const TMenuItemControl& AControl, bool AToLeft) const;
  // Opens the sub-menu of AControl's entry (closing a deeper one first), selecting its first
  // entry when ASelectFirst.
  void OpenSubMenu(TMenuItemControl& AControl, bool ASelectFirst);
  void CloseSubMenu();

  // Runs the session: shows the pop-up at (AX, AY) on the screen, handles messages until the
  // menu closes, executes the chosen entry (ExecAction) and raises OnExitMenuLoop, which may
  // free the pop-up. Nothing happens while the pop-up is shown already.
  void Popup(int AX, int AY);
  // Ends the session (as closed) and hides the pop-ups; the loop returns.
  void CloseMenu();
  bool InMenuLoop() const { return fSession != nullptr; }

  // The colours it paints with.
  TMenuColors Colors;
  TGetControlClassEvent OnGetControlClass;
  TNotifyEvent OnExitMenuLoop;
  // Raised before a sub-menu opens, with its entry.
  std::function<void(TMenuPopup* Sender, TMenuEntry& AItem)> OnSubMenuPopup;

  // The keys of the session, for the deepest pop-up: True when used.
  virtual bool DoKeyDown(Word AKey, TShiftState AShift);
  // Acts on a control as a click or Enter: opens its sub-menu or chooses its entry.
  void ActivateControl(TMenuItemControl& AControl);

  // No frame of the window's own: the pop-up paints its frame.
  uint32_t WindowStyle() const override { return WS_POPUP | WS_CLIPCHILDREN; }
  void Paint(TCanvas& ACanvas) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;

 protected:
  void CreateParams(TWindowParams& AParams) override;
  // The class of the control of an entry (OnGetControlClass may change it).
  virtual TMenuItemControlClass GetControlClass(TMenuEntry& AEntry);
  // Before the controls are laid out.
  virtual void BeforeLayout();
  // Places one control (its size set): one column from the top, a new one at a break.
  virtual void PositionControl(TMenuItemControl& AControl);
  // After the controls were made and laid out.
  virtual void ControlsCreated() {}
  // Where the pop-up goes for the point it was asked for (a sub-menu: beside its parent
  // control): kept on the monitor, a sub-menu flipping to the left of its parent when it
  // would leave the monitor at the right. Answers the top-left corner on the screen.
  virtual TPoint Position(TPoint APoint);
  // The place before it is kept on the monitor: APoint, or for a sub-menu beside its parent
  // pop-up with its first entry level with the parent entry.
  TPoint Placement(TPoint APoint) const;
  // The pop-up for a sub-menu (its class).
  virtual std::unique_ptr<TMenuPopup> CreateSubMenu();
  // Before a sub-menu of AControl's entry opens: OnSubMenuPopup.
  virtual void SubMenuOpening(TMenuItemControl& AControl);
  // The chosen entry's execution: posts WM_COMMAND with its menu item's command number to
  // the pop-up list window.
  virtual void ExecAction(TMenuEntry& AEntry);
  // Places and shows the pop-up for APoint.
  void ShowAtPosition(TPoint APoint);

 private:
  friend class TMenuSession;
  TMenuEntry* fClients = nullptr;
  std::unique_ptr<TMenuEntry> fOwnClients;
  std::vector<std::unique_ptr<TMenuItemControl>> fControls;
  TMenuItemControl* fSelected = nullptr;
  TMenuPopup* fParentMenu = nullptr;
  TMenuItemControl* fParentControl = nullptr;
  std::unique_ptr<TMenuPopup> fSubMenu;
  TMenuSession* fSession = nullptr;
  // The base layout's running place.
  int fLayoutLeft = 0;
  int fLayoutTop = 0;
  std::vector<int> fBarBreaks;
};

// The state of one run of the menu loop.
class TMenuSession {
 public:
  explicit TMenuSession(TMenuPopup& ARoot) : fRoot(&ARoot) {}
  TMenuSession(const TMenuSession&) = delete;
  TMenuSession& operator=(const TMenuSession&) = delete;

  // The first pop-up; nil once it was freed while the loop ran.
  TMenuPopup* Root() const { return fRoot; }
  // The deepest open pop-up.
  TMenuPopup* Current() const;
  bool Ended() const { return fEnded; }
  TMenuEntry* Chosen() const { return fChosen; }
  // Ends the loop; AChosen (may be nil) is executed afterwards.
  void End(TMenuEntry* AChosen);
  // The loop: messages until End.
  void Run();

 private:
  friend class TMenuPopup;
  // Keys of the loop; presses outside the pop-ups close it.
  void Filter(TWindowMsg& AMsg, bool& AHandled);
  bool IsMenuWindow(HWND AWindow) const;
  TMenuPopup* fRoot;
  bool fEnded = false;
  TMenuEntry* fChosen = nullptr;
};

// What headless tests (and a screen test) do as the user while a menu is open: called when
// the session has nothing to do; answers whether it acted (False: the user does nothing more,
// and a headless session ends).
using TMenuSessionHook = std::function<bool(TMenuSession& ASession)>;
void SetMenuSessionHook(TMenuSessionHook AHook);
TMenuSessionHook MenuSessionHook();

// The pop-up list: the menus whose items a chosen entry may click (a menu registers while it
// lives), and the window that receives the WM_COMMAND of a chosen entry and clicks the item
// of that command number.
class TPopupList {
 public:
  static void Add(TMenu* AMenu);
  static void Remove(TMenu* AMenu);
  static bool Contains(const TMenu* AMenu);
  // Registers AItem's menu and posts WM_COMMAND with AItem's command number to the pop-up
  // list window of the current application.
  static void PostCommand(TMenuItem& AItem);
};

}  // namespace nx_widgets

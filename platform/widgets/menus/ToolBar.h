// The tool bar: a row of tool buttons, as the operating system's tool-bar control keeps
// them. A button is an item of the bar (not a control of its own): caption, image, style
// (push, check, split drop-down with an arrow part at its right, whole drop-down, separator),
// enabled, visible and down state, a drop-down menu and a click handler. The bar lays its
// buttons out from the left in one row (separators 8 pixels wide, a split button's arrow
// part 15), tracks the hot button under the mouse (never a disabled one), presses a button
// while the left mouse button holds it, clicks it when released over it (a check button
// toggles Down) and drops a split button's menu down from its arrow part: it notifies
// itself with TBN_DROPDOWN (CN_NOTIFY, WParam the code, LParam the button's index); the
// default handling shows the menu under the button and returns when the menu is closed.
//
// A button with ShowHint and a hint shows it in a hint window (HintWindow) once the mouse has
// rested on it for kHintPause milliseconds of the application's clock; the hint goes after
// kHintHidePause, when the mouse moves to another button or leaves the bar, or on a press.
//
// The bar paints the system look itself: flat buttons framed while hot, pressed or down;
// with List the image stands left of the caption.
// A style hook may paint it instead; the bar reports what a hook needs (item rectangles, the
// state and style bits of a button, its hot item, the drop-down part's width).
#pragma once

#include "platform/graphics/ImageList.h"
#include "platform/widgets/kernel/HintWindow.h"
#include "platform/widgets/menus/Menus.h"

#include <vector>

namespace nx_widgets {

class TToolBar;
class TTimer;

// The state and style bits of a tool button (the operating system's values).
enum : Byte { TBSTATE_CHECKED = 0x01, TBSTATE_PRESSED = 0x02, TBSTATE_ENABLED = 0x04, TBSTATE_HIDDEN = 0x08 };
enum : Byte {
  BTNS_BUTTON = 0x00, BTNS_SEP = 0x01, BTNS_CHECK = 0x02, BTNS_DROPDOWN = 0x08, BTNS_SHOWTEXT = 0x40,
  BTNS_WHOLEDROPDOWN = 0x80
};
// The drop-down notification of a tool bar (WParam of CN_NOTIFY).
constexpr int TBN_DROPDOWN = -710;
// The notification a control reflects to itself (CN_BASE + WM_NOTIFY).
constexpr Cardinal CN_TOOLBARNOTIFY = 0xBC00 + 0x004E;

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsWholeDropDown, tbsSeparator, tbsTextButton };
enum class TToolBarDrawingStyle { dsNormal, dsGradient };

class TToolButton : public TComponent {
 public:
  // A new button at the end of ABar (owned by the bar's owner, listed by the bar).
  TToolButton(TComponent* AOwner, TToolBar* ABar);
  ~TToolButton() override;

  TToolBar* ToolBar() const { return fBar; }
  int Index() const;
  String Caption() const { return fCaption; }
  void SetCaption(const String& AValue);
  TToolButtonStyle Style() const { return fStyle; }
  void SetStyle(TToolButtonStyle AValue);
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int AValue);
  String Hint() const { return fHint; }
  void SetHint(const String& AValue) { fHint = AValue; }
  bool ShowHint() const { return fShowHint; }
  void SetShowHint(bool AValue) { fShowHint = AValue; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool AValue);
  bool Visible() const { return fVisible; }
  void SetVisible(bool AValue);
  // Held down: a checked check button.
  bool Down() const { return fDown; }
  void SetDown(bool AValue);
  // Pressed by the mouse at this moment.
  bool Pressed() const { return fPressed; }
  TPopupMenu* DropdownMenu() const { return fDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* AValue);
  // The button's own width; separators 8 pixels by default.
  int Width() const;
  void SetWidth(int AValue);
  // The state and style bits the bar reports.
  Byte StateBits() const;
  Byte StyleBits() const;

  // A check button toggles Down; then OnClick.
  virtual void Click();
  TNotifyEvent OnClick;

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  friend class TToolBar;
  TToolBar* fBar;
  String fCaption;
  TToolButtonStyle fStyle = TToolButtonStyle::tbsButton;
  int fImageIndex = -1;
  String fHint;
  bool fShowHint = false;
  bool fEnabled = true;
  bool fVisible = true;
  bool fDown = false;
  bool fPressed = false;
  int fWidth = -1;
  TPopupMenu* fDropdownMenu = nullptr;
};

class TToolBar : public TWinControl {
 public:
  // The width of a split button's arrow part.
  static constexpr int kDropDownWidth = 15;

  explicit TToolBar(TComponent* AOwner);
  ~TToolBar() override;
  // The hint's window goes with its controller before the bar frees its children.

  int ButtonCount() const { return static_cast<int>(fButtons.size()); }
  TToolButton* Buttons(int AIndex) const { return fButtons.at(static_cast<size_t>(AIndex)); }
  // The item rectangle of button AIndex; empty for a hidden button or an index outside.
  TRect ItemRect(int AIndex) const;
  // The width of the arrow part of a split button (0 for any other).
  int DropDownWidth(int AIndex) const;
  // The button under the mouse that the bar itself tracks (-1: none).
  int HotItem() const { return fHotItem; }
  void SetHotItem(int AIndex);

  String Caption() const { return Text(); }
  void SetCaption(const String& AValue) { SetText(AValue); }
  // The lists are the caller's; the bar lets go of a freed one only through its owner.
  nx_graphics::TImageList* Images() const { return fImages; }
  void SetImages(nx_graphics::TImageList* AValue);
  nx_graphics::TImageList* DisabledImages() const { return fDisabledImages; }
  void SetDisabledImages(nx_graphics::TImageList* AValue);
  nx_graphics::TImageList* HotImages() const { return fHotImages; }
  void SetHotImages(nx_graphics::TImageList* AValue);
  int ButtonWidth() const { return fButtonWidth; }
  void SetButtonWidth(int AValue);
  int ButtonHeight() const { return fButtonHeight; }
  void SetButtonHeight(int AValue);
  bool ShowCaptions() const { return fShowCaptions; }
  void SetShowCaptions(bool AValue);
  // Captions right of the images.
  bool List() const { return fList; }
  void SetList(bool AValue);
  // Only text buttons (tbsTextButton) show their captions.
  bool AllowTextButtons() const { return fAllowTextButtons; }
  void SetAllowTextButtons(bool AValue);
  TToolBarDrawingStyle DrawingStyle() const { return fDrawingStyle; }
  void SetDrawingStyle(TToolBarDrawingStyle AValue);
  // Edges round the bar (a sunken and a raised line).
  bool EdgeBorders() const { return fEdgeBorders; }
  void SetEdgeBorders(bool AValue);
  // The button whose arrow part is held down while its menu is shown (-1: none).
  int DroppedDownItem() const { return fDroppedDown; }
  // The window that shows the buttons' hints (nil until the first hint); the button whose
  // hint is waiting or shown (-1: none).
  THintWindow* HintWindow() const { return fHints ? fHints->Window() : nullptr; }
  int HintItem() const { return fHintItem; }

  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;
  TSpacing NonClientWidths() const override;

 protected:
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseMove(TShiftState AShift, int AX, int AY) override;
  // The drop-down notification's default: the button's menu under it.
  virtual void DropDown(int AIndex);
  // The edges: a sunken line, one pixel inside it a raised one.
  void PaintNonClient(TCanvas& ACanvas) override;

 private:
  friend class TToolButton;
  int ButtonAt(int AX, int AY) const;
  void ButtonsChanged();
  // The mouse rests on AIndex (-1: on no button): the hint of the button before goes, the
  // new one's waits for the pause.
  void HintItemChanged(int AIndex);
  void CancelHint();

  std::vector<TToolButton*> fButtons;
  nx_graphics::TImageList* fImages = nullptr;
  nx_graphics::TImageList* fDisabledImages = nullptr;
  nx_graphics::TImageList* fHotImages = nullptr;
  int fButtonWidth = 23;
  int fButtonHeight = 22;
  bool fShowCaptions = false;
  bool fList = false;
  bool fAllowTextButtons = false;
  TToolBarDrawingStyle fDrawingStyle = TToolBarDrawingStyle::dsNormal;
  bool fEdgeBorders = false;
  int fHotItem = -1;
  int fPressedItem = -1;
  int fDroppedDown = -1;
  // The hint: the button, where the mouse is (client), shown or waiting, its window and timer.
  int fHintItem = -1;
  TPoint fHintMouse;
  THintController* fHints = nullptr;
};

}  // namespace nx_widgets

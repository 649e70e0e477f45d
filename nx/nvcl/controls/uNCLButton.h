// The framework's push button and its style hook.
//
// TCustomButton is the window layer's push button: a windowed control with a caption,
// Default and Cancel, a modal result, word wrap, the button style of its window (BS_ bits,
// changed by BM_SETSTYLE as a dialog moves the default from button to button), the pressed
// state of a mouse press or the space key, and the plain painting of the system style (the
// push-button element by state, the caption, the focus rectangle). Its Style makes it a
// command link (title, note, arrow glyph) or a split button, whose drop-down part (the
// right 15 pixels) reflects BCN_DROPDOWN to the button: OnDropDownClick, then the
// DropDownMenu under the button. Images and ImageIndex give it a picture. TNCLCustButton adds the
// caption alignment, the link paint style (an underlined hyperlink look with the hand cursor)
// and the width that fits the caption; TNCLButton is its published form.
//
// Under a custom style TNCLButtonStyleHook paints the button (registered for TNCLButton with
// RegisterNCLButtonStyleHook): the push-button element chosen by the state, the frames and
// texts in the named style colours ("acl_" keys). Its base TVclButtonStyleHook keeps the
// state of the mouse and the keys and paints double-buffered; it leaves the face to
// PaintFace. The fading hot animation of the operating system's buffered painting has no
// counterpart in the window layer: the hot look changes at once.
#pragma once

#include "nx/nvcl/controls/uNCLLabel.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/menus/Menus.h"
#include "platform/widgets/stylehooks/StyleHooks.h"

namespace nx_nvcl {

using nx_widgets::TStyleHook;

// The button styles of a button window (the platform's values) and the message that sets
// them (WParam the style; LParam non-zero repaints).
constexpr uint32_t BS_PUSHBUTTON = 0;
constexpr uint32_t BS_DEFPUSHBUTTON = 1;
constexpr uint32_t BS_SPLITBUTTON = 12;
constexpr uint32_t BS_DEFSPLITBUTTON = 13;
constexpr uint32_t BS_COMMANDLINK = 14;
constexpr uint32_t BS_DEFCOMMANDLINK = 15;
constexpr uint32_t BS_TYPEMASK = 0x0F;
constexpr Cardinal BM_SETSTYLE = 0x00F4;
// The notification a button reflects to itself (WParam the code): BCN_DROPDOWN when the
// drop-down part of a split button is pressed.
constexpr Cardinal CN_NOTIFY = 0xBC00 + 0x004E;
constexpr int BCN_DROPDOWN = -1248;

class TCustomButton : public TWinControl {
 public:
  // A push button, a command link (a large title with a note under it and an arrow glyph) or
  // a split button (a drop-down part at the right edge).
  enum TButtonStyle { bsPushButton, bsCommandLink, bsSplitButton };
  // The width of a split button's drop-down part.
  static constexpr int kSplitWidth = 15;

  explicit TCustomButton(TComponent* AOwner);

  String Caption() const { return Text(); }
  void SetCaption(const String& AValue) { SetText(AValue); }
  bool Default() const { return fDefault; }
  void SetDefault(bool AValue);
  bool Cancel() const { return fCancel; }
  void SetCancel(bool AValue) { fCancel = AValue; }
  int ModalResult() const { return fModalResult; }
  void SetModalResult(int AValue) { fModalResult = AValue; }
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool AValue);
  // The BS_ style of the window (BS_DEFPUSHBUTTON while the button is the default one).
  uint32_t ButtonStyle() const { return fButtonStyle; }
  // Held down by the mouse or the space key.
  bool Pressed() const { return fPressed; }
  // AutoSize: the width follows the caption (AdjustSize).
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool AValue);
  // The kind of button; it sets the window's BS_ style (its default variant while Default).
  TButtonStyle Style() const { return fStyle; }
  void SetStyle(TButtonStyle AValue);
  bool IsSplitButton() const;
  bool IsCommandLink() const;
  // The note under a command link's title.
  String CommandLinkHint() const { return fCommandLinkHint; }
  void SetCommandLinkHint(const String& AValue);
  // The button's picture: the image ImageIndex of Images (the caller's list, followed
  // through a change link and let go of when it is freed).
  nx_graphics::TImageList* Images() const { return fImageChangeLink.Sender(); }
  void SetImages(nx_graphics::TImageList* AValue);
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int AValue);
  // The picture the button window shows; nil without a list or with an index outside it.
  const nx_graphics::TSurface* ButtonImage() const;
  // The menu a split button drops down from its drop-down part (nil once it is freed).
  nx_widgets::TPopupMenu* DropDownMenu() const { return fDropDownMenu; }
  void SetDropDownMenu(nx_widgets::TPopupMenu* AValue);
  // The drop-down part was pressed (before the menu drops down).
  TNotifyEvent OnDropDownClick;

  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;
  void Click() override;

 protected:
  virtual void AdjustSize() {}
  void MouseDown(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) override;
  void MouseUp(nx_widgets::TMouseButton AButton, nx_widgets::TShiftState AShift, int AX, int AY) override;
  void KeyDown(Word& AKey, nx_widgets::TShiftState AShift) override;
  void KeyUp(Word& AKey, nx_widgets::TShiftState AShift) override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  // The drop-down part was pressed: OnDropDownClick, then the menu under the button.
  virtual void DropDownClick();

 private:
  // The window's BS_ style for the kind and the default state.
  uint32_t WindowStyleFor(TButtonStyle AStyle, bool ADefault) const;
  // The button acts as the default one (Enter clicks it) while it has the focus, or while
  // it is the Default button and no button has the focus; its window style follows.
  void UpdateDefaultStyle(const nx_widgets::TControl* AFocused);

  bool fDefault = false;
  bool fCancel = false;
  int fModalResult = 0;
  bool fWordWrap = false;
  bool fAutoSize = false;
  bool fPressed = false;
  uint32_t fButtonStyle = BS_PUSHBUTTON;
  TButtonStyle fStyle = bsPushButton;
  String fCommandLinkHint;
  nx_graphics::TChangeLink fImageChangeLink;
  int fImageIndex = -1;
  nx_widgets::TPopupMenu* fDropDownMenu = nullptr;
};

class TNCLCustButton : public TCustomButton {
 public:
  enum class TNCLPaintStyle { bpsButtonStyle, bpsLinkStyle };

  explicit TNCLCustButton(TComponent* AOwner);

  TAlignment CaptionAlignment() const { return fCaptionAlignment; }
  // Stores and repaints, also when unchanged.
  void SetCaptionAlignment(TAlignment AValue);
  TNCLPaintStyle PaintStyle() const { return fPaintStyle; }
  // The link style brings the hand cursor; going back keeps it.
  void SetPaintStyle(TNCLPaintStyle AValue);
  bool DrawTransparentBorder() const { return fDrawTransparentBorder; }
  void SetDrawTransparentBorder(bool AValue);
  int CaptionLeft() { return GetCaptionLeft(); }
  int CaptionRight() { return GetCaptionRight(); }
  // The caption is stored with the form only when it is the button's own text.
  bool CaptionIsStored() const;
  // While designed, an empty caption takes the new name.
  void SetName(const String& AValue) override;

  virtual int GetThemedOptimalWidth();
  virtual int GetTextOptimalWidth();
  virtual int GetStyledOptimalWidth();
  virtual int GetCaptionLeft();
  virtual int GetCaptionRight();
  virtual int LeftJustifyCaptionOffset() { return 10; }
  // The caption's width plus the margins of the look in force.
  virtual int GetOptimalWidth();

 protected:
  void AdjustSize() override;
  // The action's values (the hint with ACheckDefaults only while the button has none), then
  // its Enabled (with ACheckDefaults only while enabled).
  void ActionChange(TObject* Sender, bool ACheckDefaults) override;

 private:
  TAlignment fCaptionAlignment = taCenter;
  bool fDrawTransparentBorder = true;
  TNCLPaintStyle fPaintStyle = TNCLPaintStyle::bpsButtonStyle;
};

class TNCLButton : public TNCLCustButton {
 public:
  using TNCLCustButton::TNCLCustButton;
};

// Mouse, key and focus state of a styled button; painting double-buffered, the face left to
// PaintFace.
class TVclButtonStyleHook : public TStyleHook {
 public:
  explicit TVclButtonStyleHook(TWinControl* AControl) : TStyleHook(AControl) {}
  bool HandleMessage(TMessage& AMessage) override;
  bool MouseInControl() const { return fMouseInControl; }
  bool Pressed() const { return fPressed; }
  // The drop-down part of a split button is held (while its menu is down).
  bool DropDown() const { return fDropDown; }

 protected:
  // The parent's background where the push-button element has transparent parts.
  virtual void PaintBackground(TCanvas& ACanvas);
  virtual void PaintFace(TCanvas& ACanvas, bool AMouseInControl) {}
  // The whole button into the window (the update region is taken).
  void PaintWindow();

  bool fMouseInControl = false;
  bool fPressed = false;
  bool fMouseDown = false;
  bool fDropDown = false;
};

class TNCLButtonStyleHook : public TVclButtonStyleHook {
 public:
  explicit TNCLButtonStyleHook(TWinControl* AControl) : TVclButtonStyleHook(AControl) {}
  bool HandleMessage(TMessage& AMessage) override;
  // -1 until BM_SETSTYLE told whether the button is the default one; then 0 or 1.
  int DefaultByStyle() const { return fDefaultByStyle; }
  // The face into ACanvas (the button's client area).
  void Paint(TCanvas& ACanvas);

 protected:
  void PaintFace(TCanvas& ACanvas, bool AMouseInControl) override { Paint(ACanvas); }

 private:
  int fDefaultByStyle = -1;
};

// The hook of TNCLButton with the style engine (done by the unit's start; the stop
// unregisters it).
void RegisterNCLButtonStyleHook();
void UnregisterNCLButtonStyleHook();

}  // namespace nx_nvcl

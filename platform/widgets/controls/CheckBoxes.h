// The window layer's check box, radio button, group box and radio group.
//
// TButtonControl is the base of the two boxed buttons: a caption beside a 13 x 13 box, the
// box on the left unless the caption is aligned to the left (the button style BS_LEFTTEXT) or
// the reading order is right-to-left. A click of the left button released inside, the
// space key released, or Alt with the caption's underlined letter (the focus comes first) is
// the user's click (UserClick); the program's Click fires OnClick.
// TCustomCheckBox has three states (grayed only when AllowGrayed lets the user reach it);
// every change of State, by the program or by Toggle, fires Click (a user's click fires
// it only through that change). TRadioButton checks
// itself and unchecks the radio buttons beside it in its parent.
//
// TCustomGroupBox is a captioned frame round its children; TCustomRadioGroup is a group box
// of radio buttons made from Items, laid out in Columns, with the checked one as ItemIndex.
// A user's choice is asked of CanModify first; the keys typed in a button reach the group's
// KeyPress too. Setting ItemIndex checks the button, which fires the group's Click.
//
// The plain painting (no custom style in force): the box as the style's check or radio
// element with the mark of the state, the caption beside it, the focus rectangle round the
// caption; the group box's etched frame starts half a caption height down, the caption sits
// 8 pixels in on the control's colour.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/widgets/kernel/Controls.h"
#include "platform/widgets/kernel/ThemedParts.h"

#include <memory>
#include <vector>

namespace nx_widgets {

// The reading order of a control's text.

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// The button style of a box whose caption stands left of it.
constexpr uint32_t BS_LEFTTEXT = 0x20;
// The side of the box of a check box or radio button (at 96 dpi).
constexpr int kCheckBoxSide = 13;

class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* AOwner);

  String Caption() const { return Text(); }
  void SetCaption(const String& AValue) { SetText(AValue); }
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool AValue);
  // taRightJustify (the default): the caption right of the box; taLeftJustify: left of it.
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment AValue);
  // BS_LEFTTEXT while the caption is aligned to the left.
  uint32_t ButtonStyle() const { return fAlignment == taLeftJustify ? BS_LEFTTEXT : 0; }
  // The box stands at the right edge (BS_LEFTTEXT or right-to-left reading).
  bool BoxOnRight() const { return (ButtonStyle() & BS_LEFTTEXT) != 0 || BiDiMode() == TBiDiMode::bdRightToLeft; }
  // Held down by the mouse or the space key.
  bool Pressed() const { return fPressed; }
  // The check state as BM_GETCHECK answers it.
  virtual WPARAM CheckValue() const = 0;

  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;

 protected:
  // What a user's click (a release inside after a press, a double-click's second press
  // and release too, the space key) does.
  virtual void UserClick() {}
  // BM_SETCHECK: the state set without a click.
  virtual void SetCheckValue(WPARAM AValue) = 0;
  // The element of the box: the check box's or radio button's in the state, pressed, hot
  // or disabled as the control is.
  virtual TThemedButton BoxDetail() const = 0;
  // The offset of the state from the normal one: 0 normal, 1 hot, 2 pressed, 3 disabled.
  int StateOffset() const;
  // The background behind the box and the caption: the control's colour.
  virtual void PaintBackground(TCanvas& ACanvas);
  void MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) override;
  void KeyDown(Word& AKey, TShiftState AShift) override;
  void KeyUp(Word& AKey, TShiftState AShift) override;

 private:
  bool fWordWrap = false;
  TAlignment fAlignment = taRightJustify;
  bool fPressed = false;
  bool fMouseIn = false;
  // The left button went down here.
  bool fMouseDown = false;
};

class TCustomCheckBox : public TButtonControl {
 public:
  explicit TCustomCheckBox(TComponent* AOwner);

  TCheckBoxState State() const { return fState; }
  // A change fires Click.
  virtual void SetState(TCheckBoxState AValue);
  bool Checked() const { return fState == cbChecked; }
  void SetChecked(bool AValue) { SetState(AValue ? cbChecked : cbUnchecked); }
  bool AllowGrayed() const { return fAllowGrayed; }
  void SetAllowGrayed(bool AValue) { fAllowGrayed = AValue; }
  WPARAM CheckValue() const override;

  // The user's step: unchecked to checked (to grayed first when AllowGrayed), checked to
  // unchecked, grayed to checked.
  virtual void Toggle();

 protected:
  void UserClick() override { Toggle(); }
  void SetCheckValue(WPARAM AValue) override;
  TThemedButton BoxDetail() const override;

 private:
  TCheckBoxState fState = cbUnchecked;
  bool fAllowGrayed = false;
};

class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* AOwner);

  bool Checked() const { return fChecked; }
  // Checking unchecks the radio buttons beside it and fires Click; unchecking fires nothing.
  virtual void SetChecked(bool AValue);
  WPARAM CheckValue() const override { return fChecked ? BST_CHECKED : BST_UNCHECKED; }

 protected:
  // Whether the user may check the button now (a radio group asks CanModify).
  virtual bool UserMayCheck() { return true; }
  void UserClick() override;
  void SetCheckValue(WPARAM AValue) override;
  TThemedButton BoxDetail() const override;

 private:
  bool fChecked = false;
};

class TCustomGroupBox : public TWinControl {
 public:
  explicit TCustomGroupBox(TComponent* AOwner);

  String Caption() const { return Text(); }
  void SetCaption(const String& AValue) { SetText(AValue); }
  // The three-dimensional (etched) frame; without it a line in clWindowFrame.
  bool Ctl3D() const { return fCtl3D; }
  void SetCtl3D(bool AValue);

  void WndProc(TMessage& AMessage) override;
  void Paint(TCanvas& ACanvas) override;

 protected:
  // Inside the frame: below the caption, 2 pixels in from the other edges.
  TRect AdjustClientRect() const override;
  // The height of the control's text.
  int CaptionHeight() const;

 private:
  bool fCtl3D = true;
};

class TCustomRadioGroup : public TCustomGroupBox {
 public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;
  void BeforeDestruction() override;

  // The buttons' captions; a change (outside an update bracket) makes the buttons anew,
  // keeping ItemIndex where it still names a button.
  TStringList& Items() { return *fItems; }
  const TStringList& Items() const { return *fItems; }
  // The checked button's index; -1 when none. An index beyond the buttons is taken as the
  // last one; below -1 as -1.
  int ItemIndex() const { return fItemIndex; }
  void SetItemIndex(int AValue);
  int Columns() const { return fColumns; }
  // At least 1.
  void SetColumns(int AValue);
  int ButtonCount() const { return static_cast<int>(fButtons.size()); }
  // An index outside the buttons raises the list's index error.
  TRadioButton* Buttons(int AIndex) const;

  // Asked before a user's choice of a button: True here.
  virtual bool CanModify() { return true; }
  void KeyPress(WideChar& AKey) override;
  // The group enabled or disabled: its buttons with it. Tab from one of its buttons goes on
  // from the group, so that Shift+Tab leaves it rather than coming back in.
  void WndProc(TMessage& AMessage) override;
  // The focus goes to the checked button (the first one that can take it when none is
  // checked); to the group itself only when no button can take it.
  TWinControl* FocusTarget() override;

 protected:
  void BoundsChanged(bool AResized) override;
  void AlignControls() override;

 private:
  class TGroupButton;
  friend class TGroupButton;
  void ItemsChanged();
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClicked(TGroupButton* AButton);
  // The user's arrow in a button: the next (AStep 1) or previous (-1) button that can take
  // the focus, round the ends, is focused and chosen.
  void MoveChoice(TGroupButton* AFrom, int AStep);

  std::unique_ptr<TStringList> fItems;
  std::vector<TRadioButton*> fButtons;
  int fItemIndex = -1;
  int fColumns = 1;
  bool fUpdating = false;
};

}  // namespace nx_widgets

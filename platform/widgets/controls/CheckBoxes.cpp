/*
 * Paints and drives check boxes, radio buttons, group boxes and radio groups on top of the window
 * layer. Mouse, space key and accelerator input meet in the virtual UserClick, which changes the
 * state through SetState or SetChecked; those store the new state first and then call Click, so
 * handlers read the new value. Painting runs the other way: Paint asks BoxDetail and CheckValue
 * for the current look, with StateOffset adding hot, pressed or disabled. A radio group keeps its
 * buttons in step with a string list, and a button's Click comes back through ButtonClicked to
 * update the group's index. While fUpdating is set, that return path is closed.
 */
#include "platform/widgets/controls/CheckBoxes.h"

#include "platform/graphics/RasterCanvas.h"
#include "platform/graphics/TextRender.h"
#include "platform/runtime/SysUtils.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>

namespace nx_widgets {

using namespace nx_graphics;

namespace {

// The height of AText in the control's font.
int ControlTextHeight(const TControl& AControl, const String& AText) {
  // A one-pixel off-screen surface is enough, because the canvas is used only to measure; the
  // height can be had outside a paint.
  TSurface surface(1, 1);
  TRasterCanvas canvas(surface);
  canvas.Font = AControl.Font();
  return canvas.TextHeight(AText);
}

// The side of the box on this screen: the plain look's box grows with the resolution, a
// style's box keeps its design size.
int BoxSide() {
  return TStyleManager::IsCustomStyleActive() ? kCheckBoxSide : PlainCheckBoxSide(nx_graphics::ScreenPixelsPerInch());
}

// The mark of a plain box: a check (or, for a grayed box, the same in the shadow colour) or
// the dot of a radio button, inside the box at ABox, drawn for the 13 x 13 box and scaled to
// the box's side.
void PaintBoxMark(TCanvas& ACanvas, const TRect& ABox, bool ARadio, TColor AColor) {
  // Converts a coordinate of the 13-pixel design into the actual box: at a side of 26, at(4) gives
  // 8 and at(9) gives 18, while at 13 the values are unchanged.
  auto at = [&](int AValue) { return nx_graphics::MulDiv(AValue, ABox.Width(), kCheckBoxSide); };
  ACanvas.Pen.Color = AColor;
  ACanvas.Pen.Style = TPenStyle::psSolid;
  ACanvas.Pen.Width = 1;
  if (ARadio) {
    ACanvas.Brush.Color = AColor;
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.Ellipse(TRect{ABox.Left + at(4), ABox.Top + at(4), ABox.Left + at(9), ABox.Top + at(9)});
    return;
  }
  // Three rows thick at 13: down from (3, 5) by two, up by five to (9, 3).
  const int down = at(2), up = at(5);
  // The thickness comes from drawing the same thin polyline again one pixel lower. For a side of
  // 26 that is six rows, the first through (6, 10), (10, 14) and (20, 4) relative to the box.
  for (int row = 0; row < at(3); ++row) {
    ACanvas.MoveTo(ABox.Left + at(3), ABox.Top + at(5) + row);
    ACanvas.LineTo(ABox.Left + at(3) + down, ABox.Top + at(5) + down + row);
    ACanvas.LineTo(ABox.Left + at(3) + down + up, ABox.Top + at(5) + down - up + row);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TButtonControl

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

void TButtonControl::SetWordWrap(bool AValue) {
  if (fWordWrap == AValue) return;
  fWordWrap = AValue;
  Invalidate();
}

void TButtonControl::SetAlignment(TAlignment AValue) {
  if (fAlignment == AValue) return;
  fAlignment = AValue;
  Invalidate();
}

// Disabled wins over pressed, and pressed over hot. BoxDetail adds the result to a "Normal"
// element, so the four states of an element must stay consecutive in TThemedButton, in the order
// normal, hot, pressed, disabled.
int TButtonControl::StateOffset() const {
  if (!Enabled()) return 3;
  if (fPressed) return 2;
  return fMouseIn ? 1 : 0;
}

void TButtonControl::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case BM_GETCHECK: AMessage.Result = static_cast<LRESULT>(CheckValue()); return;
    case BM_SETCHECK:
      // The state is written directly, bypassing SetState and SetChecked, so no Click follows;
      // that is why the repaint has to be requested here.
      SetCheckValue(AMessage.WParam);
      Invalidate();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      fMouseIn = AMessage.Msg == CM_MOUSEENTER;
      TWinControl::WndProc(AMessage);
      Invalidate();
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      TWinControl::WndProc(AMessage);
      Invalidate();
      return;
    case WM_LBUTTONUP: {
      // A release inside after a press here is the user's click; the capture is let go
      // first, so the layer's own click of the release does not come.
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      TApplication& app = Application();
      // This must be worked out before the next lines clear fMouseDown and release the capture,
      // since it tests both. fMouseDown is separate from fPressed because the space key also sets
      // fPressed, and a key press must not turn a mouse release into a click.
      const bool clicked = fMouseDown && app.Capture() == this && ClientRect().Contains(m.XPos(), m.YPos());
      fMouseDown = false;
      if (app.Capture() == this) app.ReleaseCapture();
      TWinControl::WndProc(AMessage);
      // The click comes last, after the inherited handling of the release, so a handler that
      // changes this control does not disturb the steps above.
      if (clicked) UserClick();
      return;
    }
    case CM_DIALOGCHAR:
      // Alt with the caption's underlined letter: the focus comes here and the user's click
      // follows (a check box toggles, a radio button is checked).
      if (nx_graphics::IsAccel(static_cast<char16_t>(AMessage.WParam), Text()) && CanFocus()) {
        if (!Focused()) SetFocus();
        // Focus is tested again because SetFocus may not have brought it here; without focus there
        // is no click, yet the key still counts as handled.
        if (Focused()) UserClick();
        AMessage.Result = 1;
        return;
      }
      TWinControl::WndProc(AMessage);
      return;
    default: TWinControl::WndProc(AMessage);
  }
}

void TButtonControl::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == TMouseButton::mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    fPressed = true;
    fMouseDown = true;
    Invalidate();
  }
  TWinControl::MouseDown(AButton, AShift, AX, AY);
}

void TButtonControl::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == TMouseButton::mbLeft && fPressed) {
    fPressed = false;
    Invalidate();
  }
  TWinControl::MouseUp(AButton, AShift, AX, AY);
}

void TButtonControl::KeyDown(Word& AKey, TShiftState AShift) {
  // The fPressed test ignores the repeated key-down messages of a held space key, so the box is
  // redrawn once per press.
  if (AKey == VK_SPACE && !fPressed) {
    fPressed = true;
    Invalidate();
  }
  TWinControl::KeyDown(AKey, AShift);
}

void TButtonControl::KeyUp(Word& AKey, TShiftState AShift) {
  // Decided before the inherited call, since AKey is passed by reference and a key handler may
  // change it. A space release without a press seen here does not click.
  const bool click = AKey == VK_SPACE && fPressed;
  if (click) {
    fPressed = false;
    Invalidate();
  }
  TWinControl::KeyUp(AKey, AShift);
  if (click) UserClick();
}

void TButtonControl::PaintBackground(TCanvas& ACanvas) {
  ACanvas.Brush.Color = Color();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.FillRect(ClientRect());
}

void TButtonControl::Paint(TCanvas& ACanvas) {
  PaintBackground(ACanvas);
  TCustomStyleServices& style = StyleServices();
  const TRect client = ClientRect();
  const bool right = BoxOnRight();
  const int side = BoxSide();
  const int gap = nx_graphics::ScaleForPixelsPerInch(4, nx_graphics::ScreenPixelsPerInch());
  // The box is centred vertically at one edge. In the default 97 x 17 control at 96 dpi it covers
  // x 0 to 13 and y 2 to 15, and the caption starts at 17; with the box on the right it starts at
  // x 84 and the caption ends at 80.
  TRect box{right ? client.Right - side : 0, (client.Height() - side) / 2, 0, 0};
  box.Right = box.Left + side;
  box.Bottom = box.Top + side;
  const TThemedButton detail = BoxDetail();
  style.DrawElement(ACanvas, style.GetElementDetails(detail), box);
  const WPARAM check = CheckValue();
  // Only the plain look needs the mark drawn separately on top of the element; under a custom
  // style DrawElement is the whole picture of the box.
  if (!TStyleManager::IsCustomStyleActive() && check != BST_UNCHECKED) {
    // The range test relies on the radio button elements lying together in TThemedButton, from
    // unchecked normal to checked disabled.
    const bool radio = detail >= tbRadioButtonUncheckedNormal && detail <= tbRadioButtonCheckedDisabled;
    const TColor mark = check == BST_INDETERMINATE || !Enabled() ? clBtnShadow : clWindowText;
    PaintBoxMark(ACanvas, box, radio, mark);
  }

  ACanvas.Font = Font();
  if (!Enabled()) ACanvas.Font.Color = clGrayText;
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  const unsigned wrap = fWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  TRect text = right ? TRect{0, 0, client.Right - side - gap, client.Bottom}
                     : TRect{side + gap, 0, client.Right, client.Bottom};
  // The caption is measured first and centred by hand, because DT_VCENTER works only for
  // single-line text and a wrapped caption needs centring too. The width is cut to the space
  // beside the box; the height is not, so a tall wrapped caption can get a negative top.
  TRect measured = text;
  ACanvas.DrawText(Caption(), measured, wrap | DT_CALCRECT);
  measured.Right = std::min(measured.Right, text.Right);
  const int height = measured.Height();
  measured.Top = (client.Height() - height) / 2;
  measured.Bottom = measured.Top + height;
  // In right-to-left reading the caption is moved against the box on its right. A box placed on
  // the right by alignment alone leaves the caption at the left edge.
  if (right && BiDiMode() == TBiDiMode::bdRightToLeft) {
    const int width = measured.Width();
    measured.Right = text.Right;
    measured.Left = measured.Right - width;
  }
  // DrawText is given a copy, so the measured rectangle stays as it is for the focus frame below.
  TRect drawn = measured;
  ACanvas.DrawText(Caption(), drawn, wrap | (fWordWrap ? 0u : DT_VCENTER));
  if (Focused() && !Caption().empty()) {
    TRect focus{measured.Left - 1, measured.Top, measured.Right + 1, measured.Bottom};
    // Keeps the top and bottom of the frame inside the control when the caption is taller than it:
    // a 30-pixel caption in 17 pixels starts at -6, and the frame then runs from 0 to 17.
    focus.Top = std::max(focus.Top, 0);
    focus.Bottom = std::min(focus.Bottom, client.Bottom);
    ACanvas.DrawFocusRect(focus);
  }
}

// ---------------------------------------------------------------------------
// TCustomCheckBox

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {}

void TCustomCheckBox::SetState(TCheckBoxState AValue) {
  // Besides saving a repaint, this ends the recursion when a Click handler sets the same state
  // again.
  if (fState == AValue) return;
  fState = AValue;
  Invalidate();
  Click();
}

WPARAM TCustomCheckBox::CheckValue() const {
  return fState == cbChecked ? BST_CHECKED : fState == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
}

void TCustomCheckBox::SetCheckValue(WPARAM AValue) {
  // Any value other than checked or indeterminate means unchecked. AllowGrayed is not consulted,
  // as it governs only Toggle.
  fState = AValue == BST_CHECKED ? cbChecked : AValue == BST_INDETERMINATE ? cbGrayed : cbUnchecked;
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. A box grayed by the program
// still moves on to checked when AllowGrayed is off, and then no longer returns to grayed by
// toggling.
void TCustomCheckBox::Toggle() {
  switch (fState) {
    case cbUnchecked: SetState(fAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

TThemedButton TCustomCheckBox::BoxDetail() const {
  const TThemedButton base = fState == cbChecked ? tbCheckBoxCheckedNormal
                             : fState == cbGrayed ? tbCheckBoxMixedNormal
                                                  : tbCheckBoxUncheckedNormal;
  return static_cast<TThemedButton>(base + StateOffset());
}

// ---------------------------------------------------------------------------
// TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {}

void TRadioButton::SetChecked(bool AValue) {
  if (fChecked == AValue) return;
  // Stored before the neighbours are unchecked. Their SetChecked(false) returns before its own
  // loop and Click, so the calls do not recurse, and the Click at the end finds the other radio
  // buttons in the parent already unchecked.
  fChecked = AValue;
  Invalidate();
  if (!AValue) return;
  if (TWinControl* parent = Parent())
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
        other->SetChecked(false);
  Click();
}

void TRadioButton::UserClick() {
  // Clicking a button that is already checked does nothing, not even a Click; a radio button is
  // unchecked by checking another one or by the program.
  if (!fChecked && UserMayCheck()) SetChecked(true);
}

// Writes the field alone: the neighbouring buttons keep their state and no Click is fired.
void TRadioButton::SetCheckValue(WPARAM AValue) { fChecked = AValue == BST_CHECKED; }

TThemedButton TRadioButton::BoxDetail() const {
  const TThemedButton base = fChecked ? tbRadioButtonCheckedNormal : tbRadioButtonUncheckedNormal;
  return static_cast<TThemedButton>(base + StateOffset());
}

// ---------------------------------------------------------------------------
// TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 185, 105); }


void TCustomGroupBox::SetCtl3D(bool AValue) {
  if (fCtl3D == AValue) return;
  fCtl3D = AValue;
  Invalidate();
}

// A fixed sample with a capital and a descender is measured, so the height depends on the font and
// stays the same for an empty caption.
int TCustomGroupBox::CaptionHeight() const { return ControlTextHeight(*this, u"Wy"); }

TRect TCustomGroupBox::AdjustClientRect() const {
  TRect r = TWinControl::AdjustClientRect();
  r.Top += CaptionHeight();
  r.Left += 2;
  r.Right -= 2;
  r.Bottom -= 2;
  return r;
}

void TCustomGroupBox::WndProc(TMessage& AMessage) {
  TWinControl::WndProc(AMessage);
  if (AMessage.Msg == CM_TEXTCHANGED || AMessage.Msg == CM_ENABLEDCHANGED) {
    Realign();
    Invalidate();
  }
}

void TCustomGroupBox::Paint(TCanvas& ACanvas) {
  ACanvas.Font = Font();
  const int h = CaptionHeight();
  // The top edge runs through the middle of the caption line: with a text height of 16 it lies at
  // y 7.
  TRect frame{0, h / 2 - 1, Width(), Height()};
  if (fCtl3D) {
    ACanvas.DrawEdge(frame, EDGE_ETCHED, BF_RECT);
  } else {
    ACanvas.Brush.Color = clWindowFrame;
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.FrameRect(frame);
  }
  const String caption = Caption();
  if (caption.empty()) return;
  TRect text{0, 0, 0, 0};
  ACanvas.DrawText(caption, text, DT_SINGLELINE | DT_CALCRECT);
  const int width = text.Width();
  // Eight pixels in from the side where reading starts. In a group 185 wide, a 40-pixel caption
  // spans 8 to 48, or 137 to 177 from right to left.
  text.Left = BiDiMode() == TBiDiMode::bdRightToLeft ? Width() - 8 - width : 8;
  text.Right = text.Left + width;
  if (!Enabled()) ACanvas.Font.Color = clGrayText;
  ACanvas.Brush.Color = Color();
  // The solid brush fills behind the letters and so breaks the frame line under the caption; the
  // frame therefore has to be drawn first.
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.DrawText(caption, text, DT_SINGLELINE);
}

// ---------------------------------------------------------------------------
// TCustomRadioGroup

// A button of a radio group: asks the group before the user checks it, tells the group of
// its click, moves the choice on the arrow keys and hands the keys typed in it on to the
// group.
class TCustomRadioGroup::TGroupButton : public TRadioButton {
 public:
  TGroupButton(TCustomRadioGroup* AGroup) : TRadioButton(nullptr), fGroup(AGroup) {
    // The group is the tab stop instead of its buttons, and FocusTarget passes the focus on to one
    // of them.
    SetTabStop(false);
    SetParent(AGroup);
  }
  void Click() override {
    TRadioButton::Click();
    // Checks by the program arrive here as well as the user's, so ButtonClicked is the common
    // point where the group learns of a new choice.
    if (Checked()) fGroup->ButtonClicked(this);
  }
  bool WantsKey(Word AKey) const override {
    return AKey == VK_UP || AKey == VK_DOWN || AKey == VK_LEFT || AKey == VK_RIGHT;
  }
  // The user's choice of this button, as a click makes it (the group may refuse).
  void Choose() { UserClick(); }

 protected:
  bool UserMayCheck() override { return fGroup->CanModify(); }
  void KeyDown(Word& AKey, TShiftState AShift) override {
    TRadioButton::KeyDown(AKey, AShift);
    if (AShift & (ssCtrl | ssAlt)) return;
    if (AKey == VK_DOWN || AKey == VK_RIGHT || AKey == VK_UP || AKey == VK_LEFT) {
      const int step = AKey == VK_DOWN || AKey == VK_RIGHT ? 1 : -1;
      // Zeroed to mark the arrow as used up; the step has been taken from the key just before.
      AKey = 0;
      fGroup->MoveChoice(this, step);
    }
  }
  void KeyPress(WideChar& AKey) override {
    TRadioButton::KeyPress(AKey);
    fGroup->KeyPress(AKey);
    // Drops the backspace (8) or space character after both handlers have seen it. The click of
    // the space key is a separate matter, made on key-up and refused through UserMayCheck.
    if ((AKey == 8 || AKey == u' ') && !fGroup->CanModify()) AKey = 0;
  }

 private:
  TCustomRadioGroup* fGroup;
};

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner), fItems(new TStringList()) {
  SetTabStop(true);
  fItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomRadioGroup::~TCustomRadioGroup() { TCustomRadioGroup::BeforeDestruction(); }

// The buttons are children: the window layer frees them with the group.
void TCustomRadioGroup::BeforeDestruction() {
  // The callback holds a pointer to this group, so it is cut off first; a later change of the list
  // can then no longer rebuild the buttons.
  fItems->OnChange = nullptr;
  fButtons.clear();
  TCustomGroupBox::BeforeDestruction();
}

void TCustomRadioGroup::ItemsChanged() {
  // Changes inside an update bracket are passed over; the rebuild waits for a notification that
  // comes with the count back at zero.
  if (fItems->UpdateCount() > 0) return;
  UpdateButtons();
}

// Existing buttons are reused, and buttons are added or freed only at the end of the row.
// ItemIndex follows the position, not the text: after inserting an item at the front, the same
// index names a different caption. With index 3 and five items cut to three, the last two buttons
// go and the index becomes -1.
void TCustomRadioGroup::UpdateButtons() {
  const int count = fItems->Count();
  // Checking the chosen button again below fires its Click; the flag makes ButtonClicked ignore
  // that, so editing the items does not look like a new choice to the group.
  fUpdating = true;
  while (static_cast<int>(fButtons.size()) > count) {
    TRadioButton* last = fButtons.back();
    // Taken out of the vector before it is freed, so that code running during the destruction does
    // not find it there.
    fButtons.pop_back();
    TObject::Free(last);
  }
  while (static_cast<int>(fButtons.size()) < count) fButtons.push_back(new TGroupButton(this));
  for (int i = 0; i < count; ++i) {
    fButtons[static_cast<size_t>(i)]->SetCaption((*fItems)[i]);
    fButtons[static_cast<size_t>(i)]->SetEnabled(Enabled());
    fButtons[static_cast<size_t>(i)]->SetChecked(false);
  }
  if (fItemIndex >= count) fItemIndex = -1;
  if (fItemIndex >= 0) fButtons[static_cast<size_t>(fItemIndex)]->SetChecked(true);
  fUpdating = false;
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::SetItemIndex(int AValue) {
  // With three buttons, 7 becomes 2; with none, both bounds are -1 and the call ends on the next
  // line.
  AValue = std::clamp(AValue, -1, ButtonCount() - 1);
  if (AValue == fItemIndex) return;
  if (fItemIndex >= 0) fButtons[static_cast<size_t>(fItemIndex)]->SetChecked(false);
  // Set before the button is checked, because that fires the group's Click through ButtonClicked
  // and a handler should read the new index. Setting -1 only unchecks, so no Click comes.
  fItemIndex = AValue;
  if (fItemIndex >= 0) fButtons[static_cast<size_t>(fItemIndex)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int AValue) {
  // ArrangeButtons divides by the column count, so it must not fall below 1.
  AValue = std::max(1, AValue);
  if (fColumns == AValue) return;
  fColumns = AValue;
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::ButtonClicked(TGroupButton* AButton) {
  if (fUpdating) return;
  const auto it = std::find(fButtons.begin(), fButtons.end(), AButton);
  if (it == fButtons.end()) return;
  fItemIndex = static_cast<int>(it - fButtons.begin());
  Click();
}

void TCustomRadioGroup::MoveChoice(TGroupButton* AFrom, int AStep) {
  const auto it = std::find(fButtons.begin(), fButtons.end(), AFrom);
  if (it == fButtons.end()) return;
  const int count = ButtonCount();
  const int from = static_cast<int>(it - fButtons.begin());
  // Adding count keeps the dividend from going negative: from button 0 of three, a step of -1
  // gives (0 - 1 + 3) % 3 = 2. The search ends on coming back to the start, so a lone button does
  // nothing.
  for (int i = (from + AStep + count) % count; i != from; i = (i + AStep + count) % count) {
    TRadioButton* button = fButtons[static_cast<size_t>(i)];
    if (!button->CanFocus()) continue;
    button->SetFocus();
    // A group that refuses changes keeps its choice; the focus still moves.
    if (button->Focused()) static_cast<TGroupButton*>(button)->Choose();
    return;
  }
}

TWinControl* TCustomRadioGroup::FocusTarget() {
  // A checked button that cannot take the focus falls through to the search below.
  if (fItemIndex >= 0 && fButtons[static_cast<size_t>(fItemIndex)]->CanFocus())
    return fButtons[static_cast<size_t>(fItemIndex)];
  for (TRadioButton* button : fButtons)
    if (button->CanFocus()) return button;
  return this;
}

void TCustomRadioGroup::KeyPress(WideChar& AKey) { TCustomGroupBox::KeyPress(AKey); }

void TCustomRadioGroup::WndProc(TMessage& AMessage) {
  // Tab together with Ctrl or Alt is left to the inherited handling.
  if (AMessage.Msg == CM_DIALOGKEY && AMessage.WParam == VK_TAB && !(Application().ShiftState() & (ssCtrl | ssAlt))) {
    const bool buttonFocused =
        std::any_of(fButtons.begin(), fButtons.end(), [](TRadioButton* AButton) { return AButton->Focused(); });
    TCustomForm* form = GetParentForm(this);
    if (buttonFocused && form) {
      form->SelectNext(this, !(Application().ShiftState() & ssShift), true);
      AMessage.Result = 1;
      return;
    }
  }
  TCustomGroupBox::WndProc(AMessage);
  // The buttons take over the group's state without exception, so a button disabled on its own is
  // enabled again with the group.
  if (AMessage.Msg == CM_ENABLEDCHANGED)
    for (TRadioButton* button : fButtons) button->SetEnabled(Enabled());
}

void TCustomRadioGroup::BoundsChanged(bool AResized) {
  TCustomGroupBox::BoundsChanged(AResized);
  if (AResized) ArrangeButtons();
}

void TCustomRadioGroup::AlignControls() {
  TCustomGroupBox::AlignControls();
  ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
  // Without buttons the row count would be 0 and the division of the area below would fail.
  if (fButtons.empty()) return;
  const int count = ButtonCount();
  // Rounded up, and the buttons run down each column before the next: seven buttons in three
  // columns give three rows, and button 5 stands in column 1, row 2.
  const int rows = (count + fColumns - 1) / fColumns;
  const int top = CaptionHeight() + 1;
  const int area = std::max(0, Height() - top - 4);
  const int rowHeight = area / rows;
  const int columnWidth = std::max(0, (Width() - 10) / fColumns);
  const int buttonHeight = std::max(ControlTextHeight(*this, u"Wy") + 2, BoxSide() + 2);
  for (int i = 0; i < count; ++i) {
    const int column = i / rows, row = i % rows;
    // Centres the button in its row. In a 185 x 105 group with one column, three buttons and a
    // text height of 16, top is 17, a row is 84 / 3 = 28 and a button 18 high, so they start at y
    // 22, 50 and 78. When rows are lower than a button the offset turns negative and the buttons
    // overlap.
    const int y = top + row * rowHeight + (rowHeight - buttonHeight) / 2;
    fButtons[static_cast<size_t>(i)]->SetBounds(8 + column * columnWidth, y, std::max(0, columnWidth - 8),
                                                buttonHeight);
  }
}

TRadioButton* TCustomRadioGroup::Buttons(int AIndex) const {
  if (AIndex < 0 || AIndex >= ButtonCount()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  return fButtons[static_cast<size_t>(AIndex)];
}

}  // namespace nx_widgets

/*
 * Keeps a row of buttons inside one window. The buttons are components listed in the bar's vector,
 * and the bar does their layout, painting and mouse handling. Positions are not stored: ItemRect
 * adds up the widths of the visible buttons to the left, and both painting and hit testing use it.
 * Mouse moves and presses become a hot index, a pressed index and a hint, and a release over the
 * pressed button ends in its Click, while a press on an arrow part goes as a message through
 * WndProc to DropDown. Button and bar point at each other, and each destructor clears the other's
 * side.
 */
#include "platform/widgets/menus/ToolBar.h"

#include "platform/graphics/TextRender.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/HintWindow.h"

#include <algorithm>

namespace nx_widgets {

using namespace nx_graphics;

// ---------------------------------------------------------------------------
// TToolButton

TToolButton::TToolButton(TComponent* AOwner, TToolBar* ABar) : TComponent(AOwner), fBar(ABar) {
  // A button may be made without a bar; its setters then just store values, since each tests fBar
  // first.
  if (fBar) {
    fBar->fButtons.push_back(this);
    fBar->ButtonsChanged();
  }
}

TToolButton::~TToolButton() {
  // The menu must forget this button, or it would later notify a destroyed object.
  if (fDropdownMenu) fDropdownMenu->RemoveFreeNotification(this);
  if (!fBar) return;
  auto& buttons = fBar->fButtons;
  buttons.erase(std::remove(buttons.begin(), buttons.end(), this), buttons.end());
  // Erasing moves the later buttons down by one, so a kept index would name a neighbour: once
  // button 1 is gone, index 3 means the former button 4.
  fBar->fHotItem = -1;
  fBar->fPressedItem = -1;
  fBar->CancelHint();
  fBar->ButtonsChanged();
}

int TToolButton::Index() const {
  if (!fBar) return -1;
  const auto& buttons = fBar->fButtons;
  const auto it = std::find(buttons.begin(), buttons.end(), this);
  return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

void TToolButton::SetCaption(const String& AValue) {
  fCaption = AValue;
  if (fBar) fBar->ButtonsChanged();
}

void TToolButton::SetStyle(TToolButtonStyle AValue) {
  fStyle = AValue;
  if (fBar) fBar->ButtonsChanged();
}

void TToolButton::SetImageIndex(int AValue) {
  fImageIndex = AValue;
  if (fBar) fBar->Invalidate();
}

void TToolButton::SetEnabled(bool AValue) {
  fEnabled = AValue;
  if (!fBar) return;
  // MouseMove does not make a disabled button hot, so one disabled while hot gives it up here
  // instead of at the next move.
  if (!AValue && fBar->fHotItem == Index()) fBar->fHotItem = -1;
  fBar->Invalidate();
}

void TToolButton::SetVisible(bool AValue) {
  fVisible = AValue;
  if (fBar) fBar->ButtonsChanged();
}

void TToolButton::SetDown(bool AValue) {
  fDown = AValue;
  if (fBar) fBar->Invalidate();
}

void TToolButton::SetDropdownMenu(TPopupMenu* AValue) {
  // The old menu is released before the new one is registered, so setting the same menu again
  // still leaves it registered.
  if (fDropdownMenu) fDropdownMenu->RemoveFreeNotification(this);
  fDropdownMenu = AValue;
  if (AValue) AValue->FreeNotification(this);
}

void TToolButton::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  // The menu can be destroyed before the button. Clearing the pointer makes DropDown return early
  // from then on.
  if (AOperation == TOperation::opRemove && AComponent == fDropdownMenu) fDropdownMenu = nullptr;
}

// A width set by the caller wins for any style, and 0 counts as set. Otherwise a separator takes 8
// and the rest the bar's button width; a split button adds its arrow part, so 23 becomes 23 + 15 =
// 38.
int TToolButton::Width() const {
  if (fWidth >= 0) return fWidth;
  if (fStyle == TToolButtonStyle::tbsSeparator) return 8;
  const int base = fBar ? fBar->ButtonWidth() : 23;
  return fStyle == TToolButtonStyle::tbsDropDown ? base + TToolBar::kDropDownWidth : base;
}

void TToolButton::SetWidth(int AValue) {
  fWidth = AValue;
  if (fBar) fBar->ButtonsChanged();
}

// Hidden is the reverse of fVisible, while the other bits follow their flags. A new button gives
// 0x04, and 0x05 once it is down.
Byte TToolButton::StateBits() const {
  Byte bits = 0;
  if (fDown) bits |= TBSTATE_CHECKED;
  if (fPressed) bits |= TBSTATE_PRESSED;
  if (fEnabled) bits |= TBSTATE_ENABLED;
  if (!fVisible) bits |= TBSTATE_HIDDEN;
  return bits;
}

Byte TToolButton::StyleBits() const {
  switch (fStyle) {
    case TToolButtonStyle::tbsCheck: return BTNS_CHECK;
    case TToolButtonStyle::tbsDropDown: return BTNS_DROPDOWN;
    case TToolButtonStyle::tbsWholeDropDown: return BTNS_WHOLEDROPDOWN;
    case TToolButtonStyle::tbsSeparator: return BTNS_SEP;
    case TToolButtonStyle::tbsTextButton: return BTNS_SHOWTEXT;
    default: return BTNS_BUTTON;
  }
}

void TToolButton::Click() {
  // Toggled before the handler runs, so OnClick already sees the new Down state.
  if (fStyle == TToolButtonStyle::tbsCheck) SetDown(!fDown);
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------
// TToolBar

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 150, 29);
  SetColor(clBtnFace);
}

TToolBar::~TToolBar() {
  delete fHints;
  fHints = nullptr;
  // The bar does not delete the buttons here. It cuts their back pointers, so a button destroyed
  // later leaves the vector alone, which is gone by then.
  for (TToolButton* button : fButtons) button->fBar = nullptr;
}

// No layout is stored, so a repaint is enough after a width, a style or the list itself changes.
void TToolBar::ButtonsChanged() { Invalidate(); }

// Hidden buttons take no room and have an empty rectangle. With a button, a separator and a button
// of default widths, index 2 starts at 23 + 8 = 31 and ends at 54.
TRect TToolBar::ItemRect(int AIndex) const {
  if (AIndex < 0 || AIndex >= ButtonCount()) return TRect{};
  int x = 0;
  for (int i = 0; i < ButtonCount(); ++i) {
    const TToolButton* button = fButtons[static_cast<size_t>(i)];
    if (!button->Visible()) {
      if (i == AIndex) return TRect{};
      continue;
    }
    const int w = button->Width();
    if (i == AIndex) return TRect{x, 0, x + w, fButtonHeight};
    x += w;
  }
  return TRect{};
}

// A whole drop-down also gives 0: it has no separate arrow part, and MouseDown takes its full face
// as the arrow.
int TToolBar::DropDownWidth(int AIndex) const {
  if (AIndex < 0 || AIndex >= ButtonCount()) return 0;
  return Buttons(AIndex)->Style() == TToolButtonStyle::tbsDropDown ? kDropDownWidth : 0;
}

void TToolBar::SetHotItem(int AIndex) {
  // MouseMove calls this for every move; without the test each one would repaint the bar.
  if (fHotItem == AIndex) return;
  fHotItem = AIndex;
  Invalidate();
}

void TToolBar::SetImages(TImageList* AValue) {
  fImages = AValue;
  Invalidate();
}
void TToolBar::SetDisabledImages(TImageList* AValue) {
  fDisabledImages = AValue;
  Invalidate();
}
void TToolBar::SetHotImages(TImageList* AValue) {
  fHotImages = AValue;
  Invalidate();
}
void TToolBar::SetButtonWidth(int AValue) {
  fButtonWidth = AValue;
  ButtonsChanged();
}
void TToolBar::SetButtonHeight(int AValue) {
  fButtonHeight = AValue;
  ButtonsChanged();
}
void TToolBar::SetShowCaptions(bool AValue) {
  fShowCaptions = AValue;
  Invalidate();
}
void TToolBar::SetList(bool AValue) {
  fList = AValue;
  Invalidate();
}
void TToolBar::SetAllowTextButtons(bool AValue) {
  fAllowTextButtons = AValue;
  Invalidate();
}
void TToolBar::SetDrawingStyle(TToolBarDrawingStyle AValue) {
  fDrawingStyle = AValue;
  Invalidate();
}
void TToolBar::SetEdgeBorders(bool AValue) {
  if (fEdgeBorders == AValue) return;
  fEdgeBorders = AValue;
  // The flag changes NonClientWidths and so the size of the client area, which a plain repaint
  // would not take into account.
  FrameChanged();
}

TSpacing TToolBar::NonClientWidths() const {
  if (!fEdgeBorders) return TWinControl::NonClientWidths();
  // Replaces the base widths instead of adding to them. Two pixels on each side hold the two
  // one-pixel lines that PaintNonClient draws.
  return TSpacing{2, 2, 2, 2};
}

void TToolBar::PaintNonClient(TCanvas& ACanvas) {
  if (!fEdgeBorders) {
    TWinControl::PaintNonClient(ACanvas);
    return;
  }
  TRect r{0, 0, Width(), Height()};
  ACanvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT);
  TRect inner{1, 1, Width() - 1, Height() - 1};
  ACanvas.DrawEdge(inner, BDR_RAISEDINNER, BF_RECT);
}

// Separators and disabled buttons are found too, so callers must filter them out themselves.
int TToolBar::ButtonAt(int AX, int AY) const {
  for (int i = 0; i < ButtonCount(); ++i)
    if (ItemRect(i).Contains(AX, AY)) return i;
  return -1;
}

void TToolBar::MouseMove(TShiftState AShift, int AX, int AY) {
  TWinControl::MouseMove(AShift, AX, AY);
  const int at = ButtonAt(AX, AY);
  // Only an enabled button that is no separator can be hot or show a hint. The unfiltered index is
  // kept for the pressed test below.
  const int hot = at >= 0 && Buttons(at)->Enabled() && Buttons(at)->Style() != TToolButtonStyle::tbsSeparator ? at : -1;
  SetHotItem(hot);
  // Stored before HintItemChanged, which hands this point to the hint controller.
  if (!fHints || !fHints->HintShown()) fHintMouse = TPoint{AX, AY};
  HintItemChanged(hot);
  // While the button is held, leaving it lifts it and coming back presses it again. fPressedItem
  // stays the same throughout, and the repaint comes only when the edge is crossed.
  if (fPressedItem >= 0) {
    TToolButton* pressed = Buttons(fPressedItem);
    const bool over = at == fPressedItem;
    if (pressed->fPressed != over) {
      pressed->fPressed = over;
      Invalidate();
    }
  }
}

void TToolBar::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  TWinControl::MouseDown(AButton, AShift, AX, AY);
  // A press ends the hint; it comes again only on another button.
  if (fHints) fHints->CancelHint();
  if (AButton != TMouseButton::mbLeft) return;
  const int at = ButtonAt(AX, AY);
  if (at < 0) return;
  TToolButton* button = Buttons(at);
  if (!button->Enabled() || button->Style() == TToolButtonStyle::tbsSeparator) return;
  const TRect item = ItemRect(at);
  // A split button from 0 to 38 has its arrow part from x = 23 on; left of that it is pressed like
  // a plain button.
  const bool arrow = button->Style() == TToolButtonStyle::tbsWholeDropDown ||
                     (button->Style() == TToolButtonStyle::tbsDropDown && AX >= item.Right - kDropDownWidth);
  if (arrow) {
    // Nothing is recorded as pressed on this path, so the release that follows causes no Click.
    Perform(CN_TOOLBARNOTIFY, static_cast<WPARAM>(TBN_DROPDOWN), at);
    return;
  }
  fPressedItem = at;
  button->fPressed = true;
  Invalidate();
}

void TToolBar::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == TMouseButton::mbLeft && fPressedItem >= 0 && fPressedItem < ButtonCount()) {
    TToolButton* button = Buttons(fPressedItem);
    // MouseMove has cleared fPressed if the mouse was dragged off, and then the release does
    // nothing. Index and flag are reset before Click because the handler may change the buttons.
    const bool click = button->fPressed;
    button->fPressed = false;
    fPressedItem = -1;
    Invalidate();
    if (click) button->Click();
  }
  TWinControl::MouseUp(AButton, AShift, AX, AY);
}

// ---- hints

void TToolBar::HintItemChanged(int AIndex) {
  // Moves within the same button stop here, so they do not restart the hint's wait.
  if (AIndex == fHintItem) return;
  CancelHint();
  if (AIndex < 0 || AIndex >= ButtonCount()) return;
  const TToolButton* button = Buttons(AIndex);
  if (!button->ShowHint() || button->Hint().empty()) return;
  // MouseDown cancels the controller but leaves this index, which is why later moves over the same
  // button do not bring the hint back.
  fHintItem = AIndex;
  // Made at the first hint and without an owner, so the bar's destructor has to delete it.
  if (!fHints) fHints = new THintController(nullptr);
  fHints->HintMouseMessage(*this, fHintMouse, button->Hint());
}

void TToolBar::CancelHint() {
  fHintItem = -1;
  if (fHints) fHints->CancelHint();
}

void TToolBar::DropDown(int AIndex) {
  if (AIndex < 0 || AIndex >= ButtonCount()) return;
  TToolButton* button = Buttons(AIndex);
  if (!button->DropdownMenu()) return;
  const TRect item = ItemRect(AIndex);
  const TPoint below = ClientToScreen(*this, TPoint{item.Left, item.Bottom});
  button->DropdownMenu()->SetPopupComponent(this);
  // Set only while Popup runs, so that Paint draws the button sunken under its open menu. The
  // catch block resets it too, or the button would stay sunken after an exception.
  fDroppedDown = AIndex;
  try {
    button->DropdownMenu()->Popup(below.X, below.Y);
  } catch (...) {
    fDroppedDown = -1;
    throw;
  }
  fDroppedDown = -1;
}

void TToolBar::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case CN_TOOLBARNOTIFY:
      if (static_cast<int>(AMessage.WParam) == TBN_DROPDOWN) {
        // DropDown changes fDroppedDown without a repaint of its own, so one is asked for on
        // either side of it.
        Invalidate();
        DropDown(static_cast<int>(AMessage.LParam));
        Invalidate();
      }
      return;
    case CM_MOUSELEAVE:
      TWinControl::WndProc(AMessage);
      // No more moves arrive once the mouse is outside, so the hot frame and the hint have to be
      // cleared here.
      SetHotItem(-1);
      CancelHint();
      return;
    default: TWinControl::WndProc(AMessage);
  }
}

void TToolBar::Paint(TCanvas& ACanvas) {
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = Color();
  ACanvas.FillRect(ClientRect());
  ACanvas.Font = Font();
  for (int i = 0; i < ButtonCount(); ++i) {
    TToolButton* button = Buttons(i);
    if (!button->Visible()) continue;
    TRect r = ItemRect(i);
    if (button->Style() == TToolButtonStyle::tbsSeparator) {
      // Centres the two-pixel line: a separator from 23 to 31 gives x = 26 and a line from 26 to
      // 28.
      const int x = (r.Left + r.Right) / 2 - 1;
      TRect line{x, r.Top + 2, x + 2, r.Bottom - 2};
      ACanvas.DrawEdge(line, EDGE_ETCHED, BF_LEFT);
      continue;
    }
    const bool hot = i == fHotItem;
    // The sunken frame goes before the hot one, so a button that is both down and hot still looks
    // down.
    if (button->Pressed() || button->Down() || i == fDroppedDown) {
      TRect frame = r;
      ACanvas.DrawEdge(frame, BDR_SUNKENOUTER, BF_RECT);
    } else if (hot) {
      TRect frame = r;
      ACanvas.DrawEdge(frame, BDR_RAISEDINNER, BF_RECT);
    }
    const int arrow = DropDownWidth(i);
    if (arrow) {
      const int x = r.Right - arrow;
      ACanvas.Pen.Color = clBtnShadow;
      ACanvas.MoveTo(x, r.Top + 3);
      ACanvas.LineTo(x, r.Bottom - 3);
      const int cx = x + arrow / 2, cy = (r.Top + r.Bottom) / 2;
      ACanvas.Pen.Color = button->Enabled() ? clBtnText : clGrayText;
      // Three shrinking lines form a triangle pointing down: from cx - 2 to cx + 3 on row cy - 1,
      // down to cx to cx + 1 on row cy + 1.
      for (int k = 2; k >= 0; --k) {
        ACanvas.MoveTo(cx - k, cy - k + 1);
        ACanvas.LineTo(cx + k + 1, cy - k + 1);
      }
      // Image and caption are laid out in what is left of the arrow part.
      r.Right = x;
    }
    // The disabled list goes first, then the hot list, and the normal list serves wherever the
    // special one is not set.
    TImageList* list = !button->Enabled() && fDisabledImages ? fDisabledImages : hot && fHotImages ? fHotImages : fImages;
    // The index is checked against the chosen list, as the three lists may differ in length.
    const bool hasImage = list && button->ImageIndex() >= 0 && button->ImageIndex() < list->Count();
    const bool hasCaption = (fShowCaptions || button->Style() == TToolButtonStyle::tbsTextButton) && !button->Caption().empty();
    if (hasImage && hasCaption && fList) {
      // The image at the left, the caption right of it.
      const TSurface& image = list->Image(button->ImageIndex());
      // A 16 by 16 image in a 22 high button at 0 lands at x 5 to 21 and y 3 to 19, and its
      // caption starts at 24.
      const TRect imageRect = Bounds(r.Left + 5, r.Top + (r.Height() - image.Height()) / 2, image.Width(), image.Height());
      ACanvas.AlphaDraw(imageRect, image, image.BoundsRect(), button->Enabled() || list == fDisabledImages ? 255 : 128, true);
      ACanvas.Brush.Style = TBrushStyle::bsClear;
      ACanvas.Font.Color = button->Enabled() ? Font().Color : clGrayText;
      TRect text{imageRect.Right + 3, r.Top, r.Right, r.Bottom};
      ACanvas.DrawText(button->Caption(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    } else if (hasImage) {
      const TSurface& image = list->Image(button->ImageIndex());
      ACanvas.AlphaDraw(Bounds(r.Left + (r.Width() - image.Width()) / 2, r.Top + (r.Height() - image.Height()) / 2,
                               image.Width(), image.Height()),
                        image, image.BoundsRect(), button->Enabled() ? 255 : 128, true);
    } else if (fShowCaptions || button->Style() == TToolButtonStyle::tbsTextButton) {
      ACanvas.Brush.Style = TBrushStyle::bsClear;
      ACanvas.Font.Color = button->Enabled() ? Font().Color : clGrayText;
      TRect text = r;
      ACanvas.DrawText(button->Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
}

}  // namespace nx_widgets

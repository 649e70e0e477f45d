/*
 * Implements a push button that can also be a command link or a split button, with a subclass that
 * fits its width to the caption and style hooks that paint it under a custom style. Messages drive
 * it: the button's WndProc and key and mouse methods keep the pressed state and the window's BS_
 * style, and raise Click or DropDownClick. A hook sees messages before the button, keeps its own
 * mouse and key state, and either finishes a message or lets it go on. Both painters, the button's
 * Paint and the hook's, share PaintButtonKind for the picture and the captions of the special
 * kinds.
 */
#include "nx/nvcl/controls/uNCLButton.h"

#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/controls/uNCLPublishedControls.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "platform/text/Collation.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/graphics/TextRender.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/menus/Menus.h"

namespace nx_nvcl {

using namespace nx_graphics;
using namespace nx_widgets;

namespace {

constexpr Word kSpaceKey = 0x20;

// A canvas of the control's font for measuring.
struct TMeasure {
  // Members are built in the order of declaration, so Surface must stay above Canvas, which is
  // constructed on it.
  TSurface Surface{1, 1};
  TRasterCanvas Canvas{Surface};
  explicit TMeasure(const TControl& AControl) { Canvas.Font = AControl.Font(); }
};

// A font size in points as the pixel height of the characters (96 dpi).
int PointsToHeight(int APoints) { return -MulDiv(APoints, 96, 72); }

// The parts of the face that follow the button window's kind, in R (which they narrow):
// the picture, then a command link's title, note and glyph (AGlyph, when there is no
// picture) or a split button's caption with its drop-down part drawn pressed while
// ADropDownHeld. True when the kind drew the caption itself (command link, split button).
bool PaintButtonKind(TCanvas& ACanvas, TCustomButton& AButton, TRect& R, const TThemedElementDetails& AFace,
                     TThemedButton AGlyph, bool AIsDefault, unsigned ADrawAlign, bool ADropDownHeld) {
  TCustomStyleServices& style = StyleServices();
  const TSurface* image = AButton.ButtonImage();
  if (image) {
    // A command link's picture is pinned to the height of its title, while others are centred: a
    // 16 pixel picture in a 25 pixel high area starts (25 - 16) / 2 = 4 pixels down.
    const int y = AButton.IsCommandLink() ? R.Top + 15 : R.Top + (R.Height() - image->Height()) / 2;
    ACanvas.AlphaDraw(Bounds(R.Left + 3, y, image->Width(), image->Height()), *image, image->BoundsRect(), 255, true);
    // R now starts where the picture ends: with R.Left 0 and a width of 16, the picture covers 3
    // to 19 and R.Left becomes 19.
    R.Left += image->Width() + 3;
  }
  // A plain push button leaves here with R narrowed by the picture at most; the caller draws the
  // caption.
  if (!AButton.IsCommandLink() && !AButton.IsSplitButton()) return false;
  TColor textColor = AButton.Enabled() ? clBtnText : clGrayText;
  TColor elementText;
  // The enabled or grey system colour set above stays when the style has no text colour for this
  // face.
  if (style.GetElementColor(AFace, ecTextColor, elementText)) textColor = elementText;
  ACanvas.Font = AButton.Font();
  ACanvas.Font.Color = textColor;
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  if (AButton.IsCommandLink()) {
    // Without a picture, 35 pixels are kept free for the glyph, which is drawn at the end into the
    // columns 3 to 35.
    if (!image) R.Left += 35;
    R.Top += 15;
    R.Left += 5;
    // 12 points give a height of -16, and the 8 points of the note below give -11; a negative
    // height means the characters' height rather than the line's.
    ACanvas.Font.Height = PointsToHeight(12);
    if (AIsDefault) ACanvas.Font.Style |= fsBold;
    TRect title = R;
    ACanvas.DrawText(AButton.Caption(), title, ADrawAlign | DT_SINGLELINE | DT_END_ELLIPSIS);
    // The title's line height has to be measured while the title font is still selected; after the
    // next line it would be the smaller note's.
    R.Top += ACanvas.TextHeight(u"Wq") + 2;
    ACanvas.Font.Height = PointsToHeight(8);
    // The note is never bold, even when the title is bold for the default button.
    ACanvas.Font.Style &= ~static_cast<unsigned>(fsBold);
    TRect note = R;
    ACanvas.DrawText(AButton.CommandLinkHint(), note, ADrawAlign | DT_WORDBREAK);
    if (!image) style.DrawElement(ACanvas, style.GetElementDetails(AGlyph), TRect{3, 10, 35, 42});
    return true;
  }
  // The right 15 pixels belong to the drop-down part, the same width as kSplitWidth, so the
  // caption is aligned within the rest.
  R.Right -= 15;
  R.Left += 10;
  TRect text = R;
  ACanvas.DrawText(AButton.Caption(), text, ADrawAlign | DT_VCENTER | DT_SINGLELINE);
  if (ADropDownHeld) {
    const int w = AButton.Width(), h = AButton.Height();
    ACanvas.SaveClip();
    // The pressed element is drawn 30 pixels wide but clipped to the right 15, which cuts off its
    // left border. On a button 100 wide it spans 70 to 100 and shows from 85.
    ACanvas.IntersectClipRect(TRect{w - 15, 0, w, h});
    style.DrawElement(ACanvas, style.GetElementDetails(tbPushButtonPressed), TRect{w - 30, 0, w, h});
    ACanvas.RestoreClip();
  }
  return true;
}

// The command-link glyph of a state: pressed, hot, normal or disabled.
TThemedButton CommandLinkGlyph(bool APressed, bool AHot, bool AEnabled) {
  return APressed ? tbCommandLinkGlyphPressed
         : AHot   ? tbCommandLinkGlyphHot
         : AEnabled ? tbCommandLinkGlyphNormal
                    : tbCommandLinkGlyphDisabled;
}

}  // namespace

// ---------------------------------------------------------------------------
// TCustomButton

TCustomButton::TCustomButton(TComponent* AOwner) : TWinControl(AOwner) {
  RegisterNCLControlClasses();
  // The link is a member of the button, so this handler, which captures the button, does not
  // outlive it.
  fImageChangeLink.OnChange = [this](TChangeLink&) { Invalidate(); };
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TCustomButton::SetDefault(bool AValue) {
  fDefault = AValue;
  UpdateDefaultStyle(Application().FocusedControl());
}

void TCustomButton::UpdateDefaultStyle(const TControl* AFocused) {
  // A focused button takes the default look away from the others. With a Default button A and
  // another button B, focus on B makes B active and A not; once focus moves to a control that is
  // no button, A is active again through fDefault.
  const bool active = dynamic_cast<const TCustomButton*>(AFocused) ? AFocused == this : fDefault;
  const uint32_t style = WindowStyleFor(fStyle, active);
  // The change is sent as a message rather than stored directly, so that a style hook learns of it
  // too. Both sides of the comparison are plain type values, so an unchanged style sends nothing.
  if (style != fButtonStyle) Perform(BM_SETSTYLE, style, 1);
}

uint32_t TCustomButton::WindowStyleFor(TButtonStyle AStyle, bool ADefault) const {
  const uint32_t base = AStyle == bsSplitButton ? BS_SPLITBUTTON : AStyle == bsCommandLink ? BS_COMMANDLINK : BS_PUSHBUTTON;
  // Each default variant is its plain type plus one: 0 and 1, 12 and 13, 14 and 15. A new kind has
  // to keep this pairing.
  return base + (ADefault ? 1 : 0);
}

void TCustomButton::SetStyle(TButtonStyle AValue) {
  if (fStyle == AValue) return;
  fStyle = AValue;
  // The window keeps whether it is the default one now (a dialog may have moved it).
  const uint32_t type = fButtonStyle & BS_TYPEMASK;
  const bool isDefault = type == BS_DEFPUSHBUTTON || type == BS_DEFSPLITBUTTON || type == BS_DEFCOMMANDLINK;
  Perform(BM_SETSTYLE, WindowStyleFor(AValue, isDefault), 1);
}

// Reads the window's style, not fStyle, so a BM_SETSTYLE sent from elsewhere changes what the
// button paints and how it reacts. IsCommandLink works the same way.
bool TCustomButton::IsSplitButton() const {
  const uint32_t type = fButtonStyle & BS_TYPEMASK;
  return type == BS_SPLITBUTTON || type == BS_DEFSPLITBUTTON;
}

bool TCustomButton::IsCommandLink() const {
  const uint32_t type = fButtonStyle & BS_TYPEMASK;
  return type == BS_COMMANDLINK || type == BS_DEFCOMMANDLINK;
}

void TCustomButton::SetCommandLinkHint(const String& AValue) {
  if (fCommandLinkHint == AValue) return;
  fCommandLinkHint = AValue;
  Invalidate();
}

// The change link itself remembers the list, and Images reads it from there, so no second pointer
// has to be kept in step. The old list is left before the new one is joined; nil just leaves.
void TCustomButton::SetImages(TImageList* AValue) {
  if (AValue == Images()) return;
  if (Images()) Images()->UnRegisterChanges(&fImageChangeLink);
  if (AValue) AValue->RegisterChanges(&fImageChangeLink);
  Invalidate();
}

void TCustomButton::SetImageIndex(int AValue) {
  if (fImageIndex == AValue) return;
  fImageIndex = AValue;
  Invalidate();
}

const TSurface* TCustomButton::ButtonImage() const {
  const TImageList* images = Images();
  // The index is checked at each use and not when it is set, since the list can be assigned later
  // or change its count. The pointer returned refers into the list and should not be kept.
  if (!images || fImageIndex < 0 || fImageIndex >= images->Count()) return nullptr;
  return &images->Image(fImageIndex);
}

void TCustomButton::SetDropDownMenu(TPopupMenu* AValue) {
  if (fDropDownMenu == AValue) return;
  // The free notification moves from the old menu to the new one, so that Notification can clear
  // the pointer when the current menu is destroyed.
  if (fDropDownMenu) fDropDownMenu->RemoveFreeNotification(this);
  fDropDownMenu = AValue;
  if (AValue) AValue->FreeNotification(this);
}

void TCustomButton::Notification(TComponent* AComponent, TOperation AOperation) {
  TWinControl::Notification(AComponent, AOperation);
  // Without this, DropDownClick would later use a menu that has been freed.
  if (AOperation == TOperation::opRemove && AComponent == fDropDownMenu) fDropDownMenu = nullptr;
}

void TCustomButton::DropDownClick() {
  if (OnDropDownClick) OnDropDownClick(this);
  // Tested after the event, so a handler can still assign or remove the menu that is about to drop
  // down.
  if (!fDropDownMenu) return;
  fDropDownMenu->SetPopupComponent(this);
  // The client point (0, Height) is the first row under the button's left edge, turned into screen
  // coordinates for Popup.
  const TPoint below = ClientToScreen(*this, TPoint{0, Height()});
  fDropDownMenu->Popup(below.X, below.Y);
}

void TCustomButton::SetWordWrap(bool AValue) {
  if (fWordWrap == AValue) return;
  fWordWrap = AValue;
  Invalidate();
}

void TCustomButton::SetAutoSize(bool AValue) {
  if (fAutoSize == AValue) return;
  fAutoSize = AValue;
  AdjustSize();
}

void TCustomButton::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case BM_SETSTYLE:
      // The type bits alone are kept, which lets the comparisons elsewhere work on values from 0
      // to 15.
      fButtonStyle = static_cast<uint32_t>(AMessage.WParam) & BS_TYPEMASK;
      Invalidate();
      return;
    case CN_NOTIFY:
      if (static_cast<int>(AMessage.WParam) == BCN_DROPDOWN) DropDownClick();
      return;
    case CM_FOCUSCHANGED:
      UpdateDefaultStyle(reinterpret_cast<const TControl*>(AMessage.LParam));
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The drop-down part of a split button drops down; it neither presses nor clicks.
      if (IsSplitButton() && static_cast<const TWMMouse&>(AMessage).XPos() >= Width() - kSplitWidth) {
        // Sent through Perform and not called directly, so that a style hook can show the part
        // held while the menu is down. On a button 100 wide this happens from x = 85 on.
        Perform(CN_NOTIFY, static_cast<WPARAM>(BCN_DROPDOWN), 0);
        return;
      }
      // The second press of a double click presses the button again: each release clicks.
      TMessage press = AMessage;
      // A copy is turned into a single press for the base class, leaving the caller's message as
      // it came; its result is copied back afterwards.
      press.Msg = WM_LBUTTONDOWN;
      TWinControl::WndProc(press);
      AMessage.Result = press.Result;
      return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENTER:
    case CM_EXIT:
    case CM_ENABLEDCHANGED:
      // The base class goes first so that the repaint requested next shows the new focus or
      // enabled state.
      TWinControl::WndProc(AMessage);
      Invalidate();
      return;
    case CM_TEXTCHANGED:
      TWinControl::WndProc(AMessage);
      // Comes after the base class has handled the new text, as the fitted width is measured from
      // the caption.
      AdjustSize();
      return;
    case CM_DIALOGCHAR: {
      // Alt with the caption's underlined letter clicks the button (the form hands the
      // character to its controls in turn).
      if (nx_graphics::IsAccel(static_cast<char16_t>(AMessage.WParam), Caption()) && CanFocus()) {
        // CanFocus in the condition keeps a button that cannot take the focus from being clicked
        // by its letter. The result 1 reports the character as used.
        Click();
        AMessage.Result = 1;
        return;
      }
      TWinControl::WndProc(AMessage);
      return;
    }
    case CM_DIALOGKEY: {
      // Enter clicks the focused button, or the default one while no button has the focus;
      // Escape clicks the cancel button.
      const Word key = static_cast<Word>(AMessage.WParam);
      // With Shift, Ctrl or Alt held, neither Enter nor Escape clicks, and the key goes on to the
      // base class.
      const bool plain = (Application().ShiftState() & (ssShift | ssCtrl | ssAlt)) == 0;
      const bool active =
          Focused() || (fDefault && !dynamic_cast<TCustomButton*>(Application().FocusedControl()));
      if (plain && ((key == VK_RETURN && active) || (key == VK_ESCAPE && fCancel)) && CanFocus()) {
        Click();
        AMessage.Result = 1;
        return;
      }
      TWinControl::WndProc(AMessage);
      return;
    }
    default: TWinControl::WndProc(AMessage);
  }
}

void TCustomButton::MouseDown(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  if (AButton == TMouseButton::mbLeft) {
    // Set before the base class runs, so Pressed is already true for code called from there.
    fPressed = true;
    Invalidate();
  }
  TWinControl::MouseDown(AButton, AShift, AX, AY);
}

void TCustomButton::MouseUp(TMouseButton AButton, TShiftState AShift, int AX, int AY) {
  // A release counts only after a press was recorded; a press on the drop-down part records none.
  // No Click is raised here, unlike in KeyUp.
  if (AButton == TMouseButton::mbLeft && fPressed) {
    fPressed = false;
    Invalidate();
  }
  TWinControl::MouseUp(AButton, AShift, AX, AY);
}

void TCustomButton::KeyDown(Word& AKey, TShiftState AShift) {
  // A held space key repeats this message, which just sets the same state again; the click waits
  // for the release.
  if (AKey == kSpaceKey) {
    fPressed = true;
    Invalidate();
  }
  TWinControl::KeyDown(AKey, AShift);
}

void TCustomButton::KeyUp(Word& AKey, TShiftState AShift) {
  // Testing fPressed means that a space key pressed while another control had the focus does not
  // click this button when it is let go here.
  if (AKey == kSpaceKey && fPressed) {
    fPressed = false;
    Invalidate();
    // The pressed state is cleared before the click, so a handler that runs for long does not
    // leave the button looking held down.
    Click();
  }
  TWinControl::KeyUp(AKey, AShift);
}

// A button with a modal result closes its form's modal run with it.
void TCustomButton::Click() {
  // The form gets its result before the base class raises the click, so an OnClick handler can
  // still change it. Zero leaves the form alone.
  if (fModalResult != 0)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(fModalResult);
  TWinControl::Click();
}

void TCustomButton::Paint(TCanvas& ACanvas) {
  TCustomStyleServices& style = StyleServices();
  const bool isDefault = (fButtonStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  // The first match wins: a pressed button looks pressed even while focused, and focus or the
  // default state matters only for an enabled one.
  const TThemedButton state = fPressed            ? tbPushButtonPressed
                              : !Enabled()        ? tbPushButtonDisabled
                              : Focused() || isDefault ? tbPushButtonDefaulted
                                                       : tbPushButtonNormal;
  const TRect client = ClientRect();
  const TThemedElementDetails details = style.GetElementDetails(state);
  style.DrawElement(ACanvas, details, client);
  // The client area serves as the content rectangle in case the style does not supply one.
  TRect content = client;
  style.GetElementContentRect(ACanvas, details, client, content);
  // PaintButtonKind narrows its rectangle, so it works on a copy and content keeps its right, top
  // and bottom edges for the plain caption.
  TRect kind = content;
  const bool kindDrewCaption = PaintButtonKind(ACanvas, *this, kind, details,
                                               CommandLinkGlyph(fPressed, false, Enabled()), isDefault, DT_CENTER, false);
  if (IsSplitButton()) {
    // The drop-down part: a divider and a small arrow.
    const int x = client.Right - kSplitWidth;
    ACanvas.Pen.Color = clBtnShadow;
    ACanvas.MoveTo(x, client.Top + 4);
    ACanvas.LineTo(x, client.Bottom - 4);
    // For a button of 75 by 25, x is 60, so cx = 60 + 7 = 67 and cy = 12; the arrow's corners are
    // (64, 11), (70, 11) and (67, 14).
    const int cx = x + kSplitWidth / 2, cy = client.Top + client.Height() / 2;
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.Brush.Color = Enabled() ? clBtnText : clGrayText;
    ACanvas.Pen.Color = ACanvas.Brush.Color;
    ACanvas.Polygon({TPoint{cx - 3, cy - 1}, TPoint{cx + 3, cy - 1}, TPoint{cx, cy + 2}});
  }
  // A command link or split button already has its text, so just the focus rectangle is left to
  // draw.
  if (kindDrewCaption) {
    if (Focused()) ACanvas.DrawFocusRect(TRect{client.Left + 4, client.Top + 4, client.Right - 4, client.Bottom - 4});
    return;
  }
  // The left edge alone is taken over, which moves the caption clear of the picture.
  content.Left = std::max(content.Left, kind.Left);
  ACanvas.Font = Font();
  if (!Enabled()) ACanvas.Font.Color = clGrayText;
  ACanvas.Brush.Style = TBrushStyle::bsClear;
  TRect text = content;
  ACanvas.DrawText(Caption(), text, DT_CENTER | DT_VCENTER | (fWordWrap ? DT_WORDBREAK : DT_SINGLELINE));
  if (Focused()) {
    const TRect focus{client.Left + 4, client.Top + 4, client.Right - 4, client.Bottom - 4};
    ACanvas.DrawFocusRect(focus);
  }
}

// ---------------------------------------------------------------------------
// TNCLCustButton

TNCLCustButton::TNCLCustButton(TComponent* AOwner) : TCustomButton(AOwner) {
  SetCaptionAlignment(taCenter);
  fDrawTransparentBorder = true;
  if (fPaintStyle == TNCLPaintStyle::bpsLinkStyle) SetCursor(crHandPoint);
}

void TNCLCustButton::SetCaptionAlignment(TAlignment AValue) {
  fCaptionAlignment = AValue;
  Invalidate();
}

void TNCLCustButton::SetPaintStyle(TNCLPaintStyle AValue) {
  fPaintStyle = AValue;
  if (AValue == TNCLPaintStyle::bpsLinkStyle) SetCursor(crHandPoint);
  Invalidate();
}

void TNCLCustButton::SetDrawTransparentBorder(bool AValue) {
  if (fDrawTransparentBorder == AValue) return;
  fDrawTransparentBorder = AValue;
  Invalidate();
}

void TNCLCustButton::SetName(const String& AValue) {
  TCustomButton::SetName(AValue);
  // Runs after the base class has taken the name, because the helper may use that name as the
  // caption.
  TControlHelper::NameIntoEmptyText(this);
}

bool TNCLCustButton::CaptionIsStored() const { return TControlHelper::IsOwnCaptionStored(this); }

int TNCLCustButton::GetCaptionLeft() {
  // The caption starts 2 pixels in, or at 10 + 2 = 12 when left-justified with the standard
  // offset, which subclasses can override.
  return fCaptionAlignment != taLeftJustify ? 2 : LeftJustifyCaptionOffset() + 2;
}

int TNCLCustButton::GetCaptionRight() { return Width() - 2; }

int TNCLCustButton::GetTextOptimalWidth() {
  TMeasure m(*this);
  // 20 pixels are added for both sides together: a caption 50 wide asks for 70.
  return m.Canvas.TextWidth(Caption()) + 20;
}

int TNCLCustButton::GetStyledOptimalWidth() {
  int result = GetTextOptimalWidth();
  // A left-justified caption needs its offset as well, so the same caption asks for 80.
  if (fCaptionAlignment == taLeftJustify) result += LeftJustifyCaptionOffset();
  return result;
}

// Measures with the defaulted push-button element, asking the style for both the text's extent and
// the border, so the result follows the system theme.
int TNCLCustButton::GetThemedOptimalWidth() {
  TMeasure m(*this);
  TCustomStyleServices& style = StyleServices();
  const TThemedElementDetails details = style.GetElementDetails(tbPushButtonDefaulted);
  TRect extent;
  const bool measured = style.GetTextExtent(m.Canvas, details, Caption(), tfLeft | tfSingleLine, nullptr, extent);
  NX_ASSERT(measured, u"Assertion failure");
  int result = extent.Width();
  const TRect bounds{0, 0, Width(), Height()};
  TRect content;
  // The element's left inset is added four times: with an inset of 3, a text 50 wide gives 50 + 12
  // = 62. If the style reports no content rectangle, the bare text width remains.
  if (style.GetElementContentRect(m.Canvas, details, bounds, content)) result += 4 * (content.Left - bounds.Left);
  return result;
}

// The order matters: the system style is asked about only once styles are known to be enabled, and
// what remains is a custom style.
int TNCLCustButton::GetOptimalWidth() {
  if (!NCLStylesEnabled()) return GetTextOptimalWidth();
  if (NCLSystemStyleActive()) return GetThemedOptimalWidth();
  return GetStyledOptimalWidth();
}

void TNCLCustButton::ActionChange(TObject* Sender, bool ACheckDefaults) {
  TCustomButton::ActionChange(Sender, ACheckDefaults);
  TControlHelper::EnabledFromAction(this, dynamic_cast<TBasicAction*>(Sender), ACheckDefaults);
}

void TNCLCustButton::AdjustSize() {
  // Only the width is fitted, and nothing happens while AutoSize is off; turning it off therefore
  // keeps the last width.
  if (AutoSize()) SetWidth(GetOptimalWidth());
}

// ---------------------------------------------------------------------------
// TVclButtonStyleHook

bool TVclButtonStyleHook::HandleMessage(TMessage& AMessage) {
  // In the cases below, true means the message is finished here and false lets the button handle
  // it as well. The hook therefore keeps its own pressed and hot flags beside the button's
  // fPressed.
  TWinControl* control = Control();
  switch (AMessage.Msg) {
    case WM_PAINT:
      PaintWindow();
      return true;
    // The result 1 reports the background as erased. PaintWindow draws it into its buffer together
    // with the face, which avoids flicker.
    case WM_ERASEBKGND: AMessage.Result = 1; return true;
    case CM_MOUSEENTER:
      fMouseInControl = true;
      control->Invalidate();
      return false;
    case CM_MOUSELEAVE:
      fMouseInControl = false;
      control->Invalidate();
      return false;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENTER:
    case CM_EXIT: control->Invalidate(); return false;
    case WM_KEYDOWN:
      if (AMessage.WParam == kSpaceKey) {
        fPressed = true;
        fMouseInControl = true;
        control->Invalidate();
      }
      return false;
    case WM_KEYUP:
      if (AMessage.WParam == kSpaceKey) {
        fPressed = false;
        // The key press set the hot state wherever the mouse was, so the release asks where the
        // mouse really is.
        fMouseInControl = Application().MouseControl() == control;
        control->Invalidate();
      }
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The drop-down part of a split button with a menu does not press the button.
      auto* button = dynamic_cast<TCustomButton*>(control);
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      const bool inDropDown = button && button->IsSplitButton() && button->DropDownMenu() &&
                              m.XPos() >= control->Width() - TCustomButton::kSplitWidth;
      if (!inDropDown) {
        fPressed = true;
        // Kept apart from fPressed, which goes off and on as the mouse is dragged out of the
        // button and back; this flag lasts until the release.
        fMouseDown = true;
      }
      control->Invalidate();
      return false;
    }
    case CN_NOTIFY:
      if (static_cast<int>(AMessage.WParam) != BCN_DROPDOWN) return false;
      // The drop-down part shows held while the menu is down.
      fDropDown = true;
      control->Invalidate();
      // Painted at once, because the call below runs the drop-down handler and menu, and a paint
      // message waiting in the queue could come too late to show the part held.
      PaintWindow();
      // Calls the button's own WndProc directly; sending the message again would lead back into
      // this hook. Returning true afterwards keeps the button from dropping down twice.
      control->WndProc(AMessage);
      fDropDown = false;
      control->Invalidate();
      return true;
    case WM_LBUTTONUP:
      fMouseDown = false;
      if (fPressed) {
        fPressed = false;
        control->Invalidate();
      }
      return false;
    case WM_MOUSEMOVE:
      if (fMouseDown) {
        const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
        const bool inside = control->ClientRect().Contains(m.XPos(), m.YPos());
        // Repaints only when the mouse crosses the button's edge, not at each move.
        if (inside != fPressed) {
          fPressed = inside;
          control->Invalidate();
        }
      }
      return false;
    default: return false;
  }
}

void TVclButtonStyleHook::PaintBackground(TCanvas& ACanvas) {
  TWinControl* control = Control();
  ACanvas.Brush.Color = control->Color();
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  // The control's own colour goes down first, and the parent's background covers it if the normal
  // push-button element has transparent parts.
  ACanvas.FillRect(control->ClientRect());
  TCustomStyleServices& style = StyleServices();
  if (style.Available() && style.HasTransparentParts(style.GetElementDetails(tbPushButtonNormal)))
    style.DrawParentBackground(control->Handle(), ACanvas, nullptr, false);
}

void TVclButtonStyleHook::PaintWindow() {
  TWinControl* control = Control();
  if (!control->HandleAllocated() || control->RedrawSuspended()) return;
  TWindowBackend& backend = Application().Backend();
  const HWND h = control->Handle();
  // The update region has to be read before it is validated, since validating removes it from the
  // window. An empty one means there is nothing to paint.
  const TRegion update = backend.UpdateRegion(h);
  backend.ValidateRegion(h, update);
  if (update.IsEmpty()) return;
  const TRect client = control->ClientRect();
  // A client area with no width or height still gets a buffer of at least 1 by 1.
  TSurface buffer(std::max(1, client.Width()), std::max(1, client.Height()));
  {
    TRasterCanvas canvas(buffer);
    canvas.Font = control->Font();
    PaintBackground(canvas);
    // Font and brush are set again because PaintBackground may have changed them; a link-style
    // face fills itself with this brush.
    canvas.Font = control->Font();
    canvas.Brush.Color = control->Color();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    PaintFace(canvas, fMouseInControl);
  }
  TRasterCanvas target(backend.Surface(h));
  // The whole face is in the buffer, but just the region that was invalid is copied to the window,
  // at the client area's offset within it.
  target.IntersectClipRegion(update);
  const TRect inWindow = control->ClientRectInWindow();
  target.Draw(inWindow.Left, inWindow.Top, buffer);
  backend.Present(h, update);
}

// ---------------------------------------------------------------------------
// TNCLButtonStyleHook

bool TNCLButtonStyleHook::HandleMessage(TMessage& AMessage) {
  if (AMessage.Msg != BM_SETSTYLE) return TVclButtonStyleHook::HandleMessage(AMessage);
  // The button stores its new style first, so a repaint finds both its BS_ type and
  // fDefaultByStyle up to date. As it has had the message, true is returned at the end.
  Control()->WndProc(AMessage);
  if (StyleServices().Available()) {
    int byStyle;
    switch (AMessage.WParam & BS_TYPEMASK) {
      case BS_PUSHBUTTON:
      case BS_SPLITBUTTON:
      case BS_COMMANDLINK: byStyle = 0; break;
      case BS_DEFPUSHBUTTON:
      case BS_DEFSPLITBUTTON:
      case BS_DEFCOMMANDLINK: byStyle = 1; break;
      default: byStyle = -1;
    }
    // Moving between plain types, such as 0 to 12, leaves byStyle at 0 and asks for no further
    // repaint here; 12 to 13 turns it to 1 and does.
    if (byStyle != fDefaultByStyle) {
      Control()->Invalidate();
      fDefaultByStyle = byStyle;
    }
  }
  return true;
}

void TNCLButtonStyleHook::Paint(TCanvas& ACanvas) {
  TCustomStyleServices& style = StyleServices();
  TWinControl* control = Control();
  auto* ncl = dynamic_cast<TNCLCustButton*>(control);
  auto* button = dynamic_cast<TCustomButton*>(control);
  const bool linkStyle = ncl && ncl->PaintStyle() == TNCLCustButton::TNCLPaintStyle::bpsLinkStyle;
  if (!style.Available()) return;
  // Before the first BM_SETSTYLE there is no recorded state, so the button's Default property
  // decides; after that the window style does.
  const bool isDefault = fDefaultByStyle == -1 && button ? button->Default() : fDefaultByStyle == 1;
  const TAlignment alignment = ncl ? ncl->CaptionAlignment() : taCenter;
  const TTextFormat textAlign = alignment == taLeftJustify    ? tfLeft
                                : alignment == taRightJustify ? tfRight
                                                                          : tfCenter;
  const unsigned drawAlign = alignment == taLeftJustify    ? DT_LEFT
                             : alignment == taRightJustify ? DT_RIGHT
                                                                       : DT_CENTER;
  const String text = control->Text();
  const bool focused = control->Focused();
  const bool wordWrap = button && button->WordWrap();
  TRect r = control->ClientRect();
  // A link draws no element but still needs details for the text colour lookup in PaintButtonKind,
  // so the normal state stands in.
  TThemedElementDetails details = style.GetElementDetails(tbPushButtonNormal);

  // The face.
  if (linkStyle) {
    ACanvas.FillRect(r);
  } else {
    // The first match wins: pressed over hot, hot over focused. The chosen details are used again
    // below for the text colour.
    const TThemedButton state = fPressed                ? tbPushButtonPressed
                                : fMouseInControl       ? tbPushButtonHot
                                : focused               ? tbPushButtonDefaulted
                                : control->Enabled()    ? tbPushButtonNormal
                                                        : tbPushButtonDisabled;
    details = style.GetElementDetails(state);
    // Under a custom style the element shrinks by one pixel on each side, leaving a rim where the
    // background shows; the frame below follows the smaller rectangle.
    if (ncl && ncl->DrawTransparentBorder() && !NCLSystemStyleActive())
      r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    style.DrawElement(ACanvas, details, r);
  }

  // The picture, and the command link's and split button's own layout.
  if (button && PaintButtonKind(ACanvas, *button, r, details,
                                CommandLinkGlyph(fPressed, fMouseInControl, control->Enabled()), isDefault, drawAlign,
                                fDropDown))
    return;

  // The frames.
  const bool defaultFrame = ncl && control->Enabled() && isDefault;
  // Command links and split buttons have returned above, so these frames belong to the plain kind.
  if (linkStyle) {
    if (defaultFrame || focused || fMouseInControl) {
      // While merely hot, pen and brush share one colour and the link shows as a plain filled
      // shape; focus or the default state gives it a visible outline.
      ACanvas.Pen.Color = NCLGetWEXOColor(focused || isDefault ? u"acl_ControlSecondaryColorFull" : u"acl_BlankColor");
      ACanvas.Pen.Style = TPenStyle::psSolid;
      ACanvas.Brush.Color = NCLGetWEXOColor(u"acl_BlankColor");
      ACanvas.Brush.Style = TBrushStyle::bsSolid;
      ACanvas.RoundRect(TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, 2, 2);
    }
  } else {
    ACanvas.Pen.Style = TPenStyle::psSolid;
    // Drawn after the element so that it lies on top, with a clear brush so that the face inside
    // stays visible.
    if (defaultFrame || focused) {
      ACanvas.Pen.Color = NCLGetWEXOColor(u"acl_ControlSecondaryColorFull");
      ACanvas.Brush.Style = TBrushStyle::bsClear;
      ACanvas.RoundRect(r, 2, 2);
    }
  }
  if (linkStyle) {
    ACanvas.Font.Color = NCLGetWEXOColor(control->Enabled() ? u"acl_ControlSecondaryColorFull"
                                                            : u"acl_ControlSecondaryColorLight");
    ACanvas.Brush.Style = TBrushStyle::bsClear;
  }
  if (ncl) {
    // The horizontal span comes from virtual methods, so a subclass can move the caption. A
    // centred caption on a button 75 wide gets 2 to 73.
    r.Left = ncl->CaptionLeft();
    r.Right = ncl->CaptionRight();
  }

  if (!linkStyle) {
    TStyleTextOptions options;
    TColor textColor;
    // If the style has no text colour for this state, the options keep their initial values and no
    // colour is forced.
    if (style.GetElementColor(details, ecTextColor, textColor)) {
      options.Flags = stfTextColor;
      options.TextColor = textColor;
    }
    const TTextFormat flags = wordWrap ? tfWordBreak | tfVerticalCenter : textAlign | tfVerticalCenter | tfSingleLine;
    style.DrawText(ACanvas, details, text, r, flags, options);
    return;
  }

  // The link: underlined, placed by the alignment, drawn twice (the text with the hot-key
  // mark hidden, then the mark alone two pixels higher).
  ACanvas.Font.Style |= fsUnderline;
  TRect t = r;
  const int h = ACanvas.TextHeight(u"W");
  // Centres one text line: in a height of 25 with a line of 13, the top is 6 and the bottom 19.
  t.Top = r.Top + (r.Bottom - r.Top - h) / 2;
  t.Bottom = t.Top + h;
  if (ncl) {
    // With a width of 75 and the standard offset, left-justified text starts at 10,
    // right-justified text ends at 73 - 10 = 63, and centred text lies between 4 and 73.
    if (alignment == taLeftJustify)
      t.Left = ncl->LeftJustifyCaptionOffset();
    else if (alignment == taRightJustify)
      t.Right -= 10;
    else
      t.Left += 2;
  } else {
    t.Left = 10;
  }
  const nx_graphics::THotkeyText marked = nx_graphics::SplitHotkey(text);
  const String& shown = marked.Text;
  const int mark = marked.Index;
  const unsigned wrap = wordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  // The text is drawn with a copy, as t is still needed to place the mark.
  TRect first = t;
  // SplitHotkey has already taken the mark out of the text, so DT_NOPREFIX makes any ampersand
  // left in it print as it is.
  ACanvas.DrawText(shown, first, DT_END_ELLIPSIS | DT_VCENTER | DT_NOPREFIX | drawAlign | wrap);
  if (mark >= 0) {
    t.Top -= 2;
    const int full = ACanvas.TextWidth(shown);
    const int before = ACanvas.TextWidth(shown.substr(0, static_cast<size_t>(mark)));
    const int width = ACanvas.TextWidth(shown.substr(static_cast<size_t>(mark), 1));
    // Works out where the drawn text begins, so that the mark lands under its letter. Centred
    // between 4 and 73, a text 39 wide begins at 4 + (69 - 39) / 2 = 19; if the letters before the
    // marked one take 14, the mark starts at 33.
    const int left = drawAlign == DT_LEFT    ? t.Left
                     : drawAlign == DT_RIGHT ? t.Right - full
                                             : t.Left + (t.Width() - full) / 2;
    const int y = t.Top + h - 1;
    ACanvas.Pen.Color = ACanvas.Font.Color;
    ACanvas.MoveTo(left + before, y);
    ACanvas.LineTo(left + before + width, y);
  }
}

void RegisterNCLButtonStyleHook() {
  // The hook is registered under the type of TNCLButton. Unregistering names the same pair of
  // control and hook types.
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TNCLButton), StyleHookClassOf<TNCLButtonStyleHook>());
}

void UnregisterNCLButtonStyleHook() {
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TNCLButton), &typeid(TNCLButtonStyleHook));
}

namespace {
// The unit's start and stop: the framework's buttons get their hook.
struct TNCLButtonUnit {
  // gNCLButtonUnit is a global object, so the hook is registered during static initialisation,
  // before main, and taken out again when the program's static objects are destroyed.
  TNCLButtonUnit() { RegisterNCLButtonStyleHook(); }
  ~TNCLButtonUnit() { UnregisterNCLButtonStyleHook(); }
} gNCLButtonUnit;
}  // namespace

}  // namespace nx_nvcl

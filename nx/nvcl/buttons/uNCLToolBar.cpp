/*
 * Paints a tool bar and its buttons under a custom style and keeps the little state this needs.
 * HandleMessage receives the window's messages: mouse moves and drop-down notifications update the
 * hot and arrow-down indexes and invalidate the bar, and the paint messages lead to Paint and
 * PaintNC. Paint lays down the background and then calls PaintButton for each button, which picks
 * the face through ButtonElement from the button's bits and those two indexes. A static object
 * registers the hook for the tool bar class and removes it again. The tool bar classes themselves
 * only adjust captions and image list names.
 */
#include "nx/nvcl/buttons/uNCLToolBar.h"

#include "nx/nvcl/base/uControlHelpers.h"
#include "nx/nvcl/style/uNCLPaintHelpers.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/graphics/TextRender.h"

namespace nx_nvcl {

using namespace nx_graphics;
using namespace nx_widgets;

// ---------------------------------------------------------------------------
// TNCLCustToolBar

void TNCLCustToolBar::SetName(const String& AValue) {
  TToolBar::SetName(AValue);
  if ((ComponentState() & csDesigning) && Caption().empty()) SetCaption(AValue);
}

// An action link keeps the caption out of the stream only while the caption is the action's.
bool TNCLCustToolBar::CaptionIsStored() const { return TControlHelper::IsOwnCaptionStored(this); }

// ---------------------------------------------------------------------------
// TNxToolBar

void TNxToolBar::SetImageListName(const String& AValue) {
  fImageListName = AValue;
  // An empty name, or a name set at run time, leaves the image list as it is.
  if (!AValue.empty() && (ComponentState() & csDesigning)) SetImages(nullptr);
}

void TNxToolBar::SetDisableImageListName(const String& AValue) {
  fDisableImageListName = AValue;
  if (!AValue.empty() && (ComponentState() & csDesigning)) SetDisabledImages(nullptr);
}

// ---------------------------------------------------------------------------
// TNCLToolBarStyleHook

TNCLToolBarStyleHook::TNCLToolBarStyleHook(TWinControl* AControl) : TStyleHook(AControl) {
  FRuntimeThemesEnabled = TStyleManager::SystemStyle().Enabled();
}

// Null when the hooked control is not a tool bar. HandleMessage, Paint and PaintNC test for this;
// PaintButton relies on the test in Paint.
TToolBar* TNCLToolBarStyleHook::Bar() const { return dynamic_cast<TToolBar*>(Control()); }

// The order of the tests is the precedence: disabled wins over pressed, pressed over checked,
// checked over hot.
TThemedToolBar TNCLToolBarStyleHook::ButtonElement(Byte AStyleBits, Byte AStateBits, bool AHot, bool AArrowDown) {
  const bool disabled = !(AStateBits & TBSTATE_ENABLED);
  const bool pressed = AStateBits & TBSTATE_PRESSED;
  const bool checked = AStateBits & TBSTATE_CHECKED;
  // A whole drop-down button has one face and no separate arrow part, so AArrowDown plays no role
  // here.
  if (AStyleBits & BTNS_WHOLEDROPDOWN) {
    if (disabled) return ttbDropDownButtonDisabled;
    if (pressed) return ttbDropDownButtonPressed;
    if (checked && (pressed || AHot)) return ttbDropDownButtonCheckedHot;
    if (checked) return ttbDropDownButtonChecked;
    if (AHot) return ttbDropDownButtonHot;
    return ttbDropDownButtonNormal;
  }
  // While the arrow of a split button is down, its main part looks hot rather than pressed.
  // Enabled and pressed bits with AArrowDown set skip ttbButtonPressed and give ttbButtonHot, or
  // ttbButtonCheckedHot when the button is also checked.
  const bool arrowDown = (AStyleBits & BTNS_DROPDOWN) && AArrowDown;
  if (disabled) return ttbButtonDisabled;
  if (pressed && !arrowDown) return ttbButtonPressed;
  if (checked && (pressed || AHot)) return ttbButtonCheckedHot;
  if (checked) return ttbButtonChecked;
  if (AHot || arrowDown) return ttbButtonHot;
  return ttbButtonNormal;
}

// Returns true where the hook has done the work or has already passed the message to the bar's
// WndProc; false leaves the message to the caller, even where the hook has acted on it, as for
// WM_SIZE.
bool TNCLToolBarStyleHook::HandleMessage(TMessage& AMessage) {
  TToolBar* bar = Bar();
  if (!bar) return false;
  switch (AMessage.Msg) {
    case WM_PAINT: return NCLPaintHookWindow(bar, [this](TCanvas& ACanvas) { Paint(ACanvas); });
    case WM_NCPAINT:
      if (!bar->EdgeBorders() || !StyleServices().Available()) return false;
      NCLPaintHookFrame(bar, AMessage.WParam, [this](TCanvas& ACanvas) { PaintNC(ACanvas); });
      return true;
    case WM_SIZE:
      // The edges follow the bar's outer size, so the frame must be drawn again when it changes.
      if (bar->EdgeBorders()) bar->InvalidateFrame();
      return false;
    // A non-zero result reports the background as erased. Paint fills the whole area itself, and
    // erasing it first would flicker.
    case WM_ERASEBKGND: AMessage.Result = 1; return true;
    case CN_TOOLBARNOTIFY:
      if (static_cast<int>(AMessage.WParam) != TBN_DROPDOWN) return false;
      // Set before the bar handles the notification, so that painting done while the menu is open
      // shows the arrow pressed.
      FArrowDownButtonIndex = static_cast<int>(AMessage.LParam);
      bar->Invalidate();
      FHotButtonIndex = -1;
      try {
        bar->WndProc(AMessage);
      } catch (...) {
        // The index is cleared on the failing path as well, else the arrow would stay pressed
        // after an exception.
        FArrowDownButtonIndex = -1;
        bar->Invalidate();
        throw;
      }
      FArrowDownButtonIndex = -1;
      bar->Invalidate();
      return true;
    case WM_MOUSEMOVE: {
      fMouseInControl = true;
      // The bar handles the move first; returning true below then keeps it from being handled
      // twice.
      bar->WndProc(AMessage);
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      int hot = -1;
      for (int i = 0; i < bar->ButtonCount(); ++i)
        if (bar->ItemRect(i).Contains(m.XPos(), m.YPos()) && bar->Buttons(i)->Enabled()) {
          hot = i;
          break;
        }
      // Repaints only when the hot button changes, not on every move within one button. Over a
      // disabled button or a gap the index becomes -1.
      if (hot != FHotButtonIndex) {
        FHotButtonIndex = hot;
        bar->Invalidate();
      }
      return true;
    }
    case CM_MOUSELEAVE:
      fMouseInControl = false;
      MouseLeave();
      return false;
    default: return false;
  }
}

void TNCLToolBarStyleHook::MouseLeave() {
  if (FHotButtonIndex == -1) return;
  FHotButtonIndex = -1;
  if (Control()) Control()->Invalidate();
}

void TNCLToolBarStyleHook::PaintNC(TCanvas& ACanvas) {
  TToolBar* bar = Bar();
  if (!bar || !bar->EdgeBorders()) return;
  TCustomStyleServices& style = StyleServices();
  const TThemedElementDetails details = style.GetElementDetails(ttbToolBarRoot);
  // Two nested one-pixel edges, sunken outside and raised inside, give an etched frame. For a bar
  // of 200 by 30 the inner one runs from (1, 1) to (199, 29).
  style.DrawEdge(ACanvas, details, TRect{0, 0, bar->Width(), bar->Height()}, BDR_SUNKENOUTER, BF_RECT);
  style.DrawEdge(ACanvas, details, TRect{1, 1, bar->Width() - 1, bar->Height() - 1}, BDR_RAISEDINNER, BF_RECT);
}

void TNCLToolBarStyleHook::Paint(TCanvas& ACanvas) {
  TCustomStyleServices& style = StyleServices();
  TToolBar* bar = Bar();
  if (!style.Available() || !bar) return;
  // 1. The background.
  const TRect all{0, 0, bar->Width(), bar->Height()};
  if (bar->DrawingStyle() == TToolBarDrawingStyle::dsGradient) {
    ACanvas.GradientFill(all, style.GetStyleColor(scToolBarGradientBase), style.GetStyleColor(scToolBarGradientEnd),
                         TGradientDirection::gdVertical);
  } else {
    const TThemedElementDetails details = style.GetElementDetails(ttbToolBarRoot);
    // The parent's background has to lie beneath an element that lets it show through, so it is
    // drawn first.
    if (style.HasTransparentParts(details)) style.DrawParentBackground(bar->Handle(), ACanvas, &details, false);
    style.DrawElement(ACanvas, details, all);
  }
  // 2. The buttons.
  for (int i = 0; i < bar->ButtonCount(); ++i) PaintButton(ACanvas, i, fMouseInControl);
}

void TNCLToolBarStyleHook::PaintButton(TCanvas& ACanvas, int AIndex, bool AMouseInControl) {
  TCustomStyleServices& style = StyleServices();
  TToolBar* bar = Bar();
  TToolButton* button = bar->Buttons(AIndex);
  // The hook's own hot index counts only while the mouse is over the bar; the bar's hot item
  // counts regardless of the mouse.
  const bool hot = (AIndex == FHotButtonIndex && AMouseInControl) || AIndex == bar->HotItem();
  const Byte state = button->StateBits();
  const Byte styleBits = button->StyleBits();
  if (state & TBSTATE_HIDDEN) return;
  TRect r = bar->ItemRect(AIndex);
  const bool arrowDown = AIndex == FArrowDownButtonIndex;
  const bool gradient = bar->DrawingStyle() == TToolBarDrawingStyle::dsGradient;
  const TThemedToolBar element = ButtonElement(styleBits, state, hot, arrowDown);
  // On a gradient bar a button at rest gets no face, so the gradient shows through.
  const bool face = !gradient || (state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) || hot || arrowDown;
  const bool separator = styleBits & BTNS_SEP;

  if (separator) {
    style.DrawElement(ACanvas, style.GetElementDetails(ttbSeparatorNormal), r);
    return;
  }
  if (styleBits & BTNS_DROPDOWN) {
    // A width that is not positive falls back to 15. A button from 0 to 60 then has its face from
    // 0 to 45 and its arrow from 45 to 60.
    const int dropWidth = bar->DropDownWidth(AIndex) > 0 ? bar->DropDownWidth(AIndex) : 15;
    if (face) style.DrawElement(ACanvas, style.GetElementDetails(element), TRect{r.Left, r.Top, r.Right - dropWidth, r.Bottom});
    TRect arrow{r.Right - dropWidth, r.Top, r.Right, r.Bottom};
    TThemedToolBar arrowElement = arrowDown || (state & TBSTATE_PRESSED) ? ttbSplitButtonDropDownPressed
                                  : !(state & TBSTATE_ENABLED)          ? ttbSplitButtonDropDownDisabled
                                  : hot                                  ? ttbSplitButtonDropDownHot
                                                                         : ttbSplitButtonDropDownNormal;
    // On a gradient a resting or disabled arrow is drawn as the bare glyph, one pixel further
    // left, to match the missing face.
    if (gradient && (arrowElement == ttbSplitButtonDropDownNormal || arrowElement == ttbSplitButtonDropDownDisabled)) {
      arrowElement = ttbDropDownButtonGlyphNormal;
      arrow.Left -= 1;
      arrow.Right -= 1;
    }
    style.DrawElement(ACanvas, style.GetElementDetails(arrowElement), arrow);
    // The image and the caption are centred in what remains, clear of the arrow part.
    r.Right -= dropWidth;
  } else if (face) {
    style.DrawElement(ACanvas, style.GetElementDetails(element), r);
  }

  // The image and the caption.
  TImageList* images = bar->Images();
  TRect imageRect;
  if (images) {
    const int w = images->Width(), h = images->Height();
    imageRect = Bounds(r.Left + (r.Width() - w) / 2, r.Top + (r.Height() - h) / 2, w, h);
  }
  const bool hasImage = images && button->ImageIndex() >= 0;
  const bool textButton = styleBits & BTNS_SHOWTEXT;
  // With ShowCaptions on, every non-empty caption is drawn; otherwise the bar must allow text
  // buttons and the button itself must carry BTNS_SHOWTEXT.
  if (!button->Caption().empty() && (bar->ShowCaptions() || (bar->AllowTextButtons() && textButton))) {
    ACanvas.Font = bar->Font();
    TColor textColor;
    // When the style has no text colour for the element, the colour of the bar's font stays.
    if (style.GetElementColor(style.GetElementDetails(element), ecTextColor, textColor)) ACanvas.Font.Color = textColor;
    ACanvas.Brush.Style = TBrushStyle::bsClear;
    TRect measure{0, 0, r.Width(), r.Height()};
    // DT_CALCRECT only measures: it fits the rectangle to the wrapped text and draws nothing.
    ACanvas.DrawText(button->Caption(), measure, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    TRect text = Bounds(r.Left + (r.Width() - measure.Width()) / 2, r.Top + (r.Height() - measure.Height()) / 2,
                        measure.Width(), measure.Height());
    unsigned flags = DT_WORDBREAK | DT_CENTER;
    if (bar->List() && hasImage) {
      // In list mode the image sits at the left and the text beside it: a 16-pixel image in a
      // button starting at 0 covers 5 to 21, and the text starts at 24.
      imageRect = Bounds(r.Left + 5, imageRect.Top, imageRect.Width(), imageRect.Height());
      text.Left = imageRect.Right + 3;
      text.Right = r.Right;
      flags = DT_WORDBREAK | DT_LEFT;
    } else if (hasImage) {
      // Image and text start out centred on the same spot; each moves by half the other's height,
      // so that they stack as one centred block. In a button 40 high, a 16-pixel image moves from
      // 12 to 6 and a 12-pixel text from 14 to 22, just where the image ends.
      const int textHeight = text.Height();
      text.Top += imageRect.Height() / 2;
      text.Bottom += imageRect.Height() / 2;
      imageRect.Top -= textHeight / 2;
      imageRect.Bottom -= textHeight / 2;
    }
    ACanvas.DrawText(button->Caption(), text, flags);
  }
  if (!hasImage) return;
  TImageList* list = images;
  // The disabled or hot list is used only if it holds the index; otherwise the normal list serves.
  if (!(state & TBSTATE_ENABLED) && bar->DisabledImages() && button->ImageIndex() < bar->DisabledImages()->Count())
    list = bar->DisabledImages();
  else if (hot && bar->HotImages() && button->ImageIndex() < bar->HotImages()->Count())
    list = bar->HotImages();
  // An index beyond the chosen list draws no image.
  if (button->ImageIndex() >= list->Count()) return;
  const TSurface& image = list->Image(button->ImageIndex());
  // A disabled button drawn from the normal list is shown at about half opacity (128 of 255).
  const bool dimmed = list == images && !(state & TBSTATE_ENABLED);
  ACanvas.AlphaDraw(imageRect, image, image.BoundsRect(), dimmed ? 128 : 255, true);
}

void RegisterNCLToolBarStyleHook() {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(&typeid(TNCLToolBar), StyleHookClassOf<TNCLToolBarStyleHook>());
}

void UnregisterNCLToolBarStyleHook() {
  // Takes the same pair of tool bar type and hook type that was registered.
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(&typeid(TNCLToolBar), &typeid(TNCLToolBarStyleHook));
}

namespace {
// The constructor runs during static initialisation and the destructor at normal program end, so
// including the unit in the program is enough to have the hook registered.
struct TNCLToolBarUnit {
  TNCLToolBarUnit() { RegisterNCLToolBarStyleHook(); }
  ~TNCLToolBarUnit() { UnregisterNCLToolBarStyleHook(); }
} gNCLToolBarUnit;
}  // namespace

}  // namespace nx_nvcl

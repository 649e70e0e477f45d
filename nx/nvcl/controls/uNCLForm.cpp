/*
 * Gives forms a caption and frame drawn in the active style, and scales them to the screen's
 * resolution. The style's element sizes pass through the border arithmetic, and the result serves
 * twice: as the form's non-client widths and as the measure for painting. On WM_NCPAINT the hook
 * first computes the borders, which also stores the caption offsets, then paints the frame, which
 * stores the caption and icon rectangles for the step that covers them. Changes to the form's
 * style, resolution or title invalidate the frame so that this path runs again. The system metrics
 * are one shared object, read afresh for every border computation.
 */
#include "nx/nvcl/controls/uNCLForm.h"

#include "nx/nvcl/style/iDPIScaling.h"
#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/nvcl/base/uVclPageControl.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>
#include <cmath>

namespace nx_nvcl {

using namespace nx_widgets;
using nx_graphics::TRasterCanvas;
using nx_graphics::TSurface;

// Hands out a mutable reference to the one shared instance. BorderSize copies it on each call, so
// a change shows in the next computation but repaints nothing by itself.
TNCLFormSystemMetrics& NCLFormSystemMetrics() {
  static TNCLFormSystemMetrics metrics;
  return metrics;
}

namespace {
bool IsToolWindow(TFormBorderStyle AStyle) {
  return AStyle == TFormBorderStyle::bsToolWindow || AStyle == TFormBorderStyle::bsSizeToolWin;
}
bool StyleServicesAvailable() {
  TCustomStyleServices& style = StyleServices();
  return style.Available() && style.Enabled();
}
}  // namespace

// Works on its input alone, without touching a form or the style. bsNone gives zero borders; a
// normal, designed or plainly minimised form gets the style's sizes unchanged. Maximised forms,
// and minimised ones that restore to maximised, go on to be widened by the system's frame.
TNCLFormBorders NCLFormBorderArithmetic(const TNCLFormBorderInput& AInput) {
  TNCLFormBorders out;
  if (AInput.BorderStyle == TFormBorderStyle::bsNone) return out;
  TRect& r = out.Size;
  r = AInput.StyleSizes;
  const bool maximized = AInput.WindowState == TWindowState::wsMaximized;
  const bool minimized = AInput.WindowState == TWindowState::wsMinimized;
  if (!(maximized || (minimized && AInput.RestoreToMaximized)) || AInput.Designing) return out;
  const TNCLFormSystemMetrics& m = AInput.Metrics;
  int c = m.CaptionHeight;
  int h = 0, l = 0;
  if (m.OSMajorVersion > 5 && m.ThemeEnabled) {
    // A resolution that is not positive (a form or screen not yet measured) counts as the
    // default one; the frame stays within a window's side whatever the ratio.
    const int ppi = AInput.PixelsPerInch > 0 ? AInput.PixelsPerInch : 96;
    const int screenPpi = AInput.ScreenPixelsPerInch > 0 ? AInput.ScreenPixelsPerInch : 96;
    // Adding 0.5 before floor rounds to nearest, and the extra 0.01 lifts a ratio that falls just
    // short of a half. At 96 on a 96 screen: floor(5.51) = 5, plus 3 gives 8. At 144 on a 96
    // screen: floor(7.5 + 0.51) = 8, plus 3 gives 11. The 64-bit value is held within range before
    // it becomes an int.
    h = nx_graphics::HeldWithin(static_cast<int64_t>(std::floor(ppi * 5.0 / screenPpi + 0.01 + 0.5)) + 3,
                                nx_graphics::kMaxSurfaceSide);
    c = nx_graphics::HeldWithin(nx_graphics::MulDiv(c, ppi, screenPpi), nx_graphics::kMaxSurfaceSide);
    l = h;
  } else if (AInput.BorderStyle == TFormBorderStyle::bsSizeable ||
             AInput.BorderStyle == TFormBorderStyle::bsSizeToolWin) {
    h = m.FrameWidth;
    l = m.FrameHeight;
  } else {
    h = m.DialogFrameWidth;
    l = m.DialogFrameHeight;
  }
  // The larger value wins, so a style with thick frame elements keeps them and a thin one is
  // widened to the system's frame.
  r.Left = std::max(r.Left, h);
  r.Right = std::max(r.Right, h);
  r.Bottom = std::max(r.Bottom, l);
  if (AInput.MDIChild) {
    // An MDI child's top is replaced, not enlarged: the style's caption height is dropped for the
    // system's frame plus caption, 8 + 23 = 31 with the default metrics at equal resolutions. The
    // offsets stay 0.
    r.Top = l + c;
  } else if (minimized) {
    r.Top += l - 1;
  } else {
    r.Top += l - 1;
    // The offsets tell the painter how far the caption's contents move in from the window's edge.
    // With a style caption of 30 and l = 8, Top becomes 37 and YOffset 7, which leaves the full 30
    // for icon, title and button.
    out.YOffset = std::max(0, l - 1);
    out.XOffset = h;
  }
  return out;
}

// ---------------------------------------------------------------------------
// TNCLForm

TNCLForm::TNCLForm(TComponent* AOwner) : TForm(AOwner) {}

void TNCLForm::SetSuppressIconAndTitle(bool AValue) {
  if (fSuppressIconAndTitle == AValue) return;
  fSuppressIconAndTitle = AValue;
  InvalidateFrame();
}

void TNCLForm::SetBorderStyle(TFormBorderStyle AValue) {
  if (fBorderStyle == AValue) return;
  // Sizeable and DialogWindow answer from this field, so it must hold the new style before the
  // updates below run.
  fBorderStyle = AValue;
  UpdateSizeable();
  UpdateWindowKind();
  Realign();
  InvalidateFrame();
  Invalidate();
}

bool TNCLForm::Sizeable() const {
  return fBorderStyle == TFormBorderStyle::bsSizeable || fBorderStyle == TFormBorderStyle::bsSizeToolWin;
}

bool TNCLForm::DialogWindow() const {
  return TForm::DialogWindow() || fBorderStyle == TFormBorderStyle::bsDialog ||
         fBorderStyle == TFormBorderStyle::bsToolWindow || fBorderStyle == TFormBorderStyle::bsSizeToolWin;
}

void TNCLForm::SetPixelsPerInch(int AValue) {
  // A resolution of zero or less is ignored, so the field stays positive and can serve as a
  // divisor or scale.
  if (AValue <= 0 || fPixelsPerInch == AValue) return;
  fPixelsPerInch = AValue;
  Realign();
  InvalidateFrame();
}

void TNCLForm::AfterConstruction() {
  TForm::AfterConstruction();
  ScaleForScreen();
}

// Scales the controls, then rebuilds the outer bounds around the scaled client area. Once done,
// the form's resolution equals the screen's, so a second call returns at once.
void TNCLForm::ScaleForScreen() {
  const int screen = nx_graphics::ScreenPixelsPerInch();
  if (fPixelsPerInch == screen) return;
  ChangeScale(screen, fPixelsPerInch);
  // The frame the style paints follows the resolution too; the client area stays as scaled.
  const int width = ClientWidth(), height = ClientHeight();
  SetPixelsPerInch(screen);
  const TSpacing nc = NonClientWidths();
  // The new frame is added around the remembered client size, so a thicker frame enlarges the
  // window instead of eating into the layout.
  SetBounds(Left(), Top(), width + nc.Left + nc.Right, height + nc.Top + nc.Bottom);
}

namespace {
// CM_DIALOGCHAR to every control under AParent (window-less ones too: a speed button takes
// its accelerator), depth first, until one takes it.
bool BroadcastNCLDialogChar(TWinControl& AParent, TMessage& AMessage) {
  for (int i = 0; i < AParent.ControlCount(); ++i) {
    TControl* child = AParent.Controls(i);
    // A hidden or disabled container is skipped with everything inside it, so accelerators on its
    // children do not answer either.
    if (!child->Visible() || !child->Enabled()) continue;
    AMessage.Result = child->Perform(AMessage.Msg, AMessage.WParam, AMessage.LParam);
    if (AMessage.Result != 0) return true;
    auto* windowed = dynamic_cast<TWinControl*>(child);
    if (windowed && BroadcastNCLDialogChar(*windowed, AMessage)) return true;
  }
  return false;
}
}  // namespace

void TNCLForm::WndProc(TMessage& AMessage) {
  if (AMessage.Msg == CM_DIALOGCHAR) {
    // Cleared first, so a form without a taker reports 0. The message ends here and does not reach
    // the inherited handler.
    AMessage.Result = 0;
    BroadcastNCLDialogChar(*this, AMessage);
    return;
  }
  TForm::WndProc(AMessage);
}

TSpacing TNCLForm::NonClientWidths() const {
  if (!NCLCustomStyleActive()) return TSpacing{};
  // On a screen the window system frames a top-level form: the style's frame would be a
  // second title bar inside the first one.
  if (!Parent() && Application().Backend().FramesTopLevelWindows()) return TSpacing{};
  const TRect b = TNCLFormStyleHook::BorderSize(this).Size;
  return TSpacing{b.Left, b.Top, b.Right, b.Bottom};
}

// ---------------------------------------------------------------------------
// TNCLFormStyleHook

TNCLFormBorders TNCLFormStyleHook::BorderSize(const TCustomForm* AForm) {
  const auto* form = dynamic_cast<const TNCLForm*>(AForm);
  TNCLFormBorderInput in;
  in.BorderStyle = form ? form->BorderStyle() : TFormBorderStyle::bsSizeable;
  if (in.BorderStyle == TFormBorderStyle::bsNone || !AForm || !StyleServicesAvailable()) return TNCLFormBorders{};
  in.WindowState = AForm->WindowState();
  in.RestoreToMaximized = AForm->RestoreToMaximized();
  in.MDIChild = form && form->FormStyle() == TFormStyle::fsMDIChild;
  in.Designing = (AForm->ComponentState() & csDesigning) != 0;
  in.PixelsPerInch = form ? form->PixelsPerInch() : nx_graphics::ScreenPixelsPerInch();
  in.ScreenPixelsPerInch = nx_graphics::ScreenPixelsPerInch();
  in.Metrics = NCLFormSystemMetrics();
  TCustomStyleServices& style = StyleServices();
  // The style measures its elements against a canvas; a single pixel is enough because nothing is
  // drawn on it.
  TSurface scratch(1, 1);
  TRasterCanvas canvas(scratch);
  const bool tool = IsToolWindow(in.BorderStyle);
  auto height = [&](TThemedWindow APart) {
    TSize s;
    return style.GetElementSize(canvas, style.GetElementDetails(APart), nullptr, esActual, s, in.PixelsPerInch) ? s.cy
                                                                                                             : 0;
  };
  auto width = [&](TThemedWindow APart) {
    TSize s;
    return style.GetElementSize(canvas, style.GetElementDetails(APart), nullptr, esActual, s, in.PixelsPerInch) ? s.cx
                                                                                                             : 0;
  };
  // Sizes come from the active parts even when the form is inactive, so the client area does not
  // shift as the form gains or loses focus. A part the style cannot measure counts as 0.
  in.StyleSizes.Top = height(tool ? twSmallCaptionActive : twCaptionActive);
  in.StyleSizes.Left = width(tool ? twSmallFrameLeftActive : twFrameLeftActive);
  in.StyleSizes.Right = width(tool ? twSmallFrameRightActive : twFrameRightActive);
  in.StyleSizes.Bottom = height(tool ? twSmallFrameBottomActive : twFrameBottomActive);
  return NCLFormBorderArithmetic(in);
}

TRect TNCLFormStyleHook::GetBorderSize() {
  const TNCLFormBorders b = BorderSize(dynamic_cast<TCustomForm*>(Control()));
  fXOffset = b.XOffset;
  fYOffset = b.YOffset;
  return b.Size;
}

bool TNCLFormStyleHook::HandleMessage(TMessage& AMessage) {
  auto* form = dynamic_cast<TCustomForm*>(Control());
  switch (AMessage.Msg) {
    case CM_DIALOGCHAR:
      // Menu accelerators answer only with Alt down; a plain letter stays with the control.
      if (AMessage.LParam & kDialogCharAltDown) return false;
      AMessage.Result = 0;
      return true;
    case WM_SIZE:
      return form && form->WindowState() == TWindowState::wsMinimized && !Application().MainForm();
    case CM_TEXTCHANGED:
      // The caption bar shows the new title: the frame is painted again (the form's own
      // handling of the new text goes on).
      if (form) form->InvalidateFrame();
      return false;
    case WM_NCPAINT: {
      auto* ncl = dynamic_cast<TNCLForm*>(form);
      // WParam carries a pointer to the region to repaint, so zero leaves nothing to read. Zero
      // non-client widths mean there is no frame of the style's to paint.
      if (!ncl || !ncl->HandleAllocated() || !AMessage.WParam || ncl->NonClientWidths() == TSpacing{}) return false;
      TRasterCanvas canvas(Application().Backend().Surface(ncl->Handle()));
      canvas.IntersectClipRegion(*reinterpret_cast<const nx_graphics::TRegion*>(AMessage.WParam));
      // The client area is cut out of the clip, so the frame painting, including PaintNC's fixed
      // strips along the edges, cannot run over the controls.
      canvas.ExcludeClipRect(ncl->ClientRectInWindow());
      canvas.Font = ncl->Font();
      PaintNC(canvas);
      return true;
    }
    default: return false;
  }
}

// Expects GetBorderSize to have run for the same borders, since the layout of icon, button and
// title uses the stored offsets. Leaves fCaptionRect and fSysMenuButtonRect behind for PaintNC.
void TNCLFormStyleHook::PaintFrame(TCanvas& ACanvas, const TRect& ABorders, int AWidth, int AHeight) {
  auto* form = dynamic_cast<TCustomForm*>(Control());
  const auto* ncl = dynamic_cast<const TNCLForm*>(form);
  const bool tool = ncl && IsToolWindow(ncl->BorderStyle());
  const bool active = form && form->Active();
  TCustomStyleServices& style = StyleServices();
  const int dpi = ncl ? ncl->PixelsPerInch() : nx_graphics::ScreenPixelsPerInch();
  const int top = ABorders.Top;
  // The caption: over the maximised form's offsets the caption starts inside the screen.
  const TRect caption{0, 0, AWidth, top};
  const TThemedWindow captionPart = tool ? (active ? twSmallCaptionActive : twSmallCaptionInactive)
                                         : (active ? twCaptionActive : twCaptionInactive);
  style.DrawElement(ACanvas, style.GetElementDetails(captionPart), caption, nullptr, dpi);
  // The sides run between the caption and the bottom element, which spans the full width and so
  // owns both lower corners.
  const TRect left{0, top, ABorders.Left, AHeight - ABorders.Bottom};
  const TRect right{AWidth - ABorders.Right, top, AWidth, AHeight - ABorders.Bottom};
  const TRect bottom{0, AHeight - ABorders.Bottom, AWidth, AHeight};
  auto frame = [&](TThemedWindow AActive, TThemedWindow AInactive, const TRect& ARect) {
    if (!ARect.IsEmpty()) style.DrawElement(ACanvas, style.GetElementDetails(active ? AActive : AInactive), ARect, nullptr, dpi);
  };
  frame(tool ? twSmallFrameLeftActive : twFrameLeftActive, tool ? twSmallFrameLeftInactive : twFrameLeftInactive, left);
  frame(tool ? twSmallFrameRightActive : twFrameRightActive, tool ? twSmallFrameRightInactive : twFrameRightInactive,
        right);
  frame(tool ? twSmallFrameBottomActive : twFrameBottomActive,
        tool ? twSmallFrameBottomInactive : twFrameBottomInactive, bottom);
  // The close button at the right end, the icon at the left end and the title between them.
  const int inner = top - fYOffset;
  // Leaves at least 2 pixels above and below. With top 37 and offset 7, inner is 30; an 18-pixel
  // button then starts at 7 + (30 - 18) / 2 = 13. In a caption of 4 pixels or less it becomes 0
  // and is not drawn.
  const int button = std::max(0, std::min(inner - 4, CFxDPIScaling::Scale(tool ? 14 : 18)));
  const int buttonTop = fYOffset + (inner - button) / 2;
  const TRect close{AWidth - ABorders.Right - button - 2, buttonTop, AWidth - ABorders.Right - 2, buttonTop + button};
  if (button > 0)
    style.DrawElement(ACanvas,
                      style.GetElementDetails(tool ? twSmallCloseButtonNormal : twCloseButtonNormal), close, nullptr,
                      dpi);
  const int icon = tool ? 0 : std::max(0, std::min(inner - 4, CFxDPIScaling::Scale(16)));
  // The icon leaves the caption's corner (7, 7) free: its colour is read from there.
  const int iconLeft = std::max(ABorders.Left, fXOffset) + 6;
  const int iconTop = fYOffset + (inner - icon) / 2;
  // Reset to empty for tool windows, so no rectangle from an earlier paint with another border
  // style survives.
  fSysMenuButtonRect = icon > 0 ? TRect{iconLeft, iconTop, iconLeft + icon, iconTop + icon} : TRect{};
  if (icon > 0) {
    // The form's icon: a small window with a title bar of its own.
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    ACanvas.Brush.Color = nx_graphics::clWindow;
    ACanvas.Pen.Color = nx_graphics::clWindowText;
    const TRect& i = fSysMenuButtonRect;
    ACanvas.Rectangle(TRect{i.Left + 1, i.Top + 2, i.Right - 1, i.Bottom - 2});
    ACanvas.Brush.Color = nx_graphics::clHighlight;
    ACanvas.FillRect(TRect{i.Left + 2, i.Top + 3, i.Right - 2, i.Top + 6});
  }
  const int textLeft = (icon > 0 ? fSysMenuButtonRect.Right : iconLeft) + 4;
  // In a very narrow form the button may lie left of the text start; the maximum then gives an
  // empty width instead of a negative one.
  fCaptionRect = TRect{textLeft, fYOffset, std::max(textLeft, close.Left - 4), top};
  if (form) {
    // Drawn through a copy, which keeps fCaptionRect as computed for PaintNC to fill.
    TRect t = fCaptionRect;
    TStyleTextOptions options;
    options.Flags = stfTextColor;
    options.TextColor = style.GetStyleFontColor(tool ? (active ? sfSmCaptionTextNormal : sfSmCaptionTextInactive)
                                                     : (active ? sfCaptionTextNormal : sfCaptionTextInactive));
    style.DrawText(ACanvas, style.GetElementDetails(captionPart), form->Text(), t,
                   tfLeft | tfVerticalCenter | tfSingleLine | tfEndEllipsis | tfNoPrefix, options, dpi);
  }
}

void TNCLFormStyleHook::PaintNC(TCanvas& ACanvas) {
  auto* form = dynamic_cast<TCustomForm*>(Control());
  if (!form) return;
  // Comes before any painting because it refreshes the offsets that PaintFrame reads.
  const TRect borders = GetBorderSize();
  const int width = form->Width(), height = form->Height();
  const auto* ncl = dynamic_cast<const TNCLForm*>(form);
  if (!(StyleServicesAvailable() && !NCLSystemStyleActive() && ncl && ncl->SuppressIconAndTitle())) {
    PaintFrame(ACanvas, borders, width, height);
    return;
  }
  // The frame goes to a picture of the caption first; the caption's own colour then covers
  // the icon and the title, and runs down the sides and along the bottom.
  PaintFrame(ACanvas, borders, width, height);
  // Without a caption there is no bar to build and no pixel to take the colour from.
  if (borders.Top <= 0 || width <= 0) return;
  TSurface bar(width, borders.Top);
  {
    TRasterCanvas barCanvas(bar);
    barCanvas.Font = ACanvas.Font;
    PaintFrame(barCanvas, borders, width, height);
    const int at = CFxDPIScaling::Scale(7);
    // The sample point is held inside the bar: with a caption 5 pixels high and at = 7, row 4 is
    // read.
    const TColor back = nx_graphics::PixelToColor(bar.Pixel(std::min(at, width - 1), std::min(at, borders.Top - 1)));
    barCanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    barCanvas.Brush.Color = back;
    // Both rectangles were set by the PaintFrame call just above, in the same coordinates as the
    // bar, whose origin is the window's corner.
    barCanvas.FillRect(fCaptionRect);
    barCanvas.FillRect(fSysMenuButtonRect);
    ACanvas.Draw(0, 0, bar);
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    ACanvas.Brush.Color = back;
    ACanvas.FillRect(TRect{0, 0, 6, height});
    ACanvas.FillRect(TRect{width - 6, 0, width, height});
    ACanvas.FillRect(TRect{0, height - 6, width, height});
  }
}

void RegisterNCLFormStyleHook() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  engine.RegisterStyleHook(&typeid(TCustomForm), StyleHookClassOf<TNCLFormStyleHook>());
  engine.RegisterStyleHook(&typeid(TForm), StyleHookClassOf<TNCLFormStyleHook>());
  engine.RegisterStyleHook(&typeid(TNCLForm), StyleHookClassOf<TNCLFormStyleHook>());
}

// Each class is checked right after its hook is removed, so none is left with an empty hook list.
void UnregisterNCLFormStyleHook() {
  auto& engine = nx_styles::TStyleEngine::Instance();
  for (TClass c : {&typeid(TCustomForm), &typeid(TForm), &typeid(TNCLForm)}) {
    engine.UnRegisterStyleHook(c, &typeid(TNCLFormStyleHook));
    KeepStyleHooked(c);
  }
}

void KeepStyleHooked(TClass AControlClass) {
  // A null result means the class has no list at all, and it is left alone; only a list that
  // exists and is empty gets the plain hook.
  if (const std::vector<TStyleHookClass>* left = TCustomStyleEngine::RegisteredHooks(AControlClass); left && left->empty())
    nx_styles::TStyleEngine::Instance().RegisterStyleHook(AControlClass, StyleHookClassOf<TStyleHook>());
}

}  // namespace nx_nvcl

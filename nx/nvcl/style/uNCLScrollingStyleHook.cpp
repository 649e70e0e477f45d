/*
 * Extends the inherited scrolling hook with message tracing, a thumb drag that scrolls at release,
 * and its own drawing of the bars. The painting overrides run their step through Traced, a plain
 * call while the log is inactive; WndProc does its own tracing because it logs the whole message.
 * Both bar overrides end in DrawScroll, which composes a bar in an off-screen surface and copies
 * it to the canvas at once. The bar's rectangle is asked for anew between these steps and checked
 * with UsableRect each time.
 */
#include "nx/nvcl/style/uNCLScrollingStyleHook.h"

#include "nx/nvcl/style/uNCLStyleColors.h"
#include "nx/styles/uVclStyles.Engine.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"

#include <cmath>

namespace nx_nvcl {

using namespace nx_widgets;

namespace {
constexpr int cMaxSide = 0x100000;
constexpr const char16_t* cPrefix = u"TNCLScrollingStyleHook.";
}  // namespace

// The sides are computed in 64 bits because extreme corners would overflow an int: from
// -2,000,000,000 to 2,000,000,000 is 4,000,000,000, which is refused. Inverted rectangles are
// refused too, while a side of 0 passes.
bool TNCLScrollingStyleHook::UsableRect(const TRect& AR) {
  const int64_t w = int64_t(AR.Right) - AR.Left, h = int64_t(AR.Bottom) - AR.Top;
  return w >= 0 && w <= cMaxSide && h >= 0 && h <= cMaxSide;
}

// The manager is tested here because NCLGetWEXOColor would answer white without one.
nx_graphics::TColor TNCLScrollingStyleHook::CornerColor() {
  return NCLStyleManager() ? NCLGetWEXOColor(u"acl_ScrollBarBetweenColor") : nx_graphics::clBtnFace;
}

// Looked up at every call, so switching the log on or off takes effect at the next step.
TNxMonitorLog* TNCLScrollingStyleHook::TraceLog() {
  TNxCustomLog* log = FindModuleLog(u"GridPaintMsg");
  return log && log->GetActive() ? log : nullptr;
}

// WndProc takes its number before raising the count, so the steps painted while message 5 is
// handled carry 6, or more if nested messages were counted meanwhile.
String TNCLScrollingStyleHook::Suffix() const { return Control()->Name() + u"_" + IntToStr(FNumberMessage); }

// With a log, an Exception from the step is written and thrown on, so the trace then has a
// "before" line without its "after" line.
template <class F>
void TNCLScrollingStyleHook::Traced(const String& ABefore, const String& AAfter, const String& AException, F AStep) {
  TNxMonitorLog* log = TraceLog();
  if (!log) {
    AStep();
    return;
  }
  log->WriteEvent(logDebug, String(cPrefix) + ABefore + Suffix());
  try {
    AStep();
  } catch (const Exception& E) {
    log->WriteException(String(cPrefix) + AException, &E, logError);
    throw;
  }
  log->WriteEvent(logDebug, String(cPrefix) + AAfter + Suffix());
}

void TNCLScrollingStyleHook::WndProc(TMessage& AMessage) {
  auto step = [&] {
    switch (AMessage.Msg) {
      case WM_VSCROLL:
      case WM_HSCROLL: {
        // Each message looks at the thumb of its own bar: dragging the vertical one does not hold
        // back WM_HSCROLL. Other scroll codes pass even during a drag.
        const bool pressed = AMessage.Msg == WM_VSCROLL ? fVertSliderState == tsThumbBtnVertPressed
                                                         : fHorzSliderState == tsThumbBtnHorzPressed;
        const Word code = AMessage.WParamLo();
        if (pressed && (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)) {
          // No scrolling while the thumb is dragged: the message is voided.
          AMessage.Msg = 0;
          return;
        }
        TScrollingStyleHook::WndProc(AMessage);
        return;
      }
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP: {
        TWinControl* c = Control();
        // The position is kept as a fraction and rounded to the nearest whole: 41.6 is posted as
        // 42.
        const int pos = static_cast<int>(std::lround(FScrollPos));
        // The thumb states are read before the inherited handler sees the release. The scroll
        // message is posted, so it arrives after that handler has run; handled while the thumb
        // still counts as pressed, it would be voided by the case above.
        if (fVertSliderState == tsThumbBtnVertPressed)
          Application().PostMessage(c->Handle(), WM_VSCROLL, MakeScrollWParam(SB_THUMBPOSITION, pos), 0);
        if (fHorzSliderState == tsThumbBtnHorzPressed)
          Application().PostMessage(c->Handle(), WM_HSCROLL, MakeScrollWParam(SB_THUMBPOSITION, pos), 0);
        TScrollingStyleHook::WndProc(AMessage);
        return;
      }
      case CM_NCLREPAINTSCROLL:
        // The default handling comes first, so that the bars are painted after it.
        CallDefaultProc(AMessage);
        PaintScroll();
        fHandled = true;
        return;
      default: TScrollingStyleHook::WndProc(AMessage);
    }
  };
  TNxMonitorLog* log = TraceLog();
  if (!log) {
    step();
    return;
  }
  // Held in a local, since messages handled inside the step raise the count, and the lines before
  // and after must bear the same number.
  const int n = FNumberMessage++;
  const String suffix = Control()->Name() + u"_" + IntToStr(n);
  // Reads the message anew at each call, so the last line shows what the step changed: a voided
  // WM_VSCROLL enters under its own number and leaves as 0.
  auto wm = [&] {
    return TNxWndMessage{AMessage.Msg, static_cast<NativeInt>(AMessage.WParam), AMessage.LParam, AMessage.Result};
  };
  log->WriteWndMessage(String(cPrefix) + u"WndProc_Before:" + suffix, wm(), logDebug);
  try {
    step();
  } catch (const Exception& E) {
    log->WriteWndMessage(String(cPrefix) + u"WndProc.ExceptMessage:", wm(), logDebug);
    log->WriteException(String(cPrefix) + u"WndProc.Exception:", &E, logError);
    throw;
  }
  log->WriteWndMessage(String(cPrefix) + u"WndProc_After :" + suffix, wm(), logDebug);
}

void TNCLScrollingStyleHook::Paint(TCanvas& ACanvas) {
  Traced(u"Paint         _Before:", u"Paint         _After :", u"Paint.Exception:",
         [&] { TScrollingStyleHook::Paint(ACanvas); });
}

void TNCLScrollingStyleHook::PaintBackground(TCanvas& ACanvas) {
  Traced(u"PaintBackgroun_Before:", u"PaintBackgroun_After :", u"PaintBackgroun.Exception:",
         [&] { TScrollingStyleHook::PaintBackground(ACanvas); });
}

void TNCLScrollingStyleHook::PaintNC(TCanvas& ACanvas) {
  Traced(u"PaintNC       _Before:", u"PaintNC       _After :", u"PaintNC.Exception:",
         [&] { TScrollingStyleHook::PaintNC(ACanvas); });
  // The corner takes its columns from the vertical bar and its rows from the horizontal one: {180,
  // 0, 197, 100} and {0, 100, 180, 117} give {180, 100, 197, 117}. An empty rectangle for either
  // bar leaves no width or no height, and nothing is filled.
  const TRect v = VertScrollRect(), h = HorzScrollRect();
  const TRect corner{v.Left, h.Top, v.Right, h.Bottom};
  if (corner.Width() > 0 && corner.Height() > 0) {
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    ACanvas.Brush.Color = CornerColor();
    ACanvas.FillRect(corner);
  }
}

void TNCLScrollingStyleHook::DrawBorder(TCanvas& ACanvas) {
  Traced(u"DrawBorder    _Before:", u"DrawBorder    _After :", u"DrawBorder.Exception:",
         [&] { TScrollingStyleHook::DrawBorder(ACanvas); });
}

void TNCLScrollingStyleHook::PaintScroll() {
  Traced(u"PaintScroll   _Before:", u"PaintScroll   _After :", u"PaintScroll.Exception:",
         [&] { TScrollingStyleHook::PaintScroll(); });
}

void TNCLScrollingStyleHook::DrawHorzScroll(TCanvas* ADC) {
  Traced(u"DrawHorzScroll_Before:", u"DrawHorzScroll_After :", u"DrawHorzScroll.Exception:",
         [&] { DrawScroll(ADC, false); });
}

void TNCLScrollingStyleHook::DrawVertScroll(TCanvas* ADC) {
  Traced(u"DrawVertScroll_Before:", u"DrawVertScroll_After :", u"DrawVertScroll.Exception:",
         [&] { DrawScroll(ADC, true); });
}

// Writes the reason a bar was left undrawn; without an active log the bar is dropped silently.
void TNCLScrollingStyleHook::Refused(TNxMonitorLog* ALog, const String& AOperation, const String& ATag, const TRect& AR,
                                     bool ASize) {
  if (!ALog) return;
  String line = String(cPrefix) + AOperation + ATag + Suffix();
  if (ASize) line += u"_Width:" + IntToStr(AR.Width()) + u"_Height:" + IntToStr(AR.Height());
  ALog->WriteEvent(logDebug, line);
}

void TNCLScrollingStyleHook::DrawScroll(TCanvas* ADC, bool AVertical) {
  TWinControl* c = Control();
  if (!c->HandleAllocated() || !ADC) return;
  const String op = AVertical ? u"DrawVertScroll" : u"DrawHorzScroll";
  auto bar = [&] { return AVertical ? VertScrollRect() : HorzScrollRect(); };
  TRect r = bar();
  if (r.Height() == 0) return;
  TNxMonitorLog* log = TraceLog();
  try {
    if (!UsableRect(r)) {
      Refused(log, op, u"_ExceptionA :", r, true);
      return;
    }
    // At least 1 x 1, because UsableRect lets a side of 0 through.
    TSurface b(std::max(1, r.Width()), std::max(1, r.Height()));
    nx_graphics::TRasterCanvas canvas(b);
    if (StyleServices().Available()) {
      // The offsets below come from this second reading, while the surface keeps the size of the
      // first.
      r = bar();
      if (!UsableRect(r)) {
        Refused(log, op, u"_ExceptionB :", r, true);
        return;
      }
      // The bar drawn into the picture: its rectangles moved by minus the bar's corner.
      auto at = [&](TRect x) { return TRect{x.Left - r.Left, x.Top - r.Top, x.Right - r.Left, x.Bottom - r.Top}; };
      // For a bar whose corner is (180, 0), the thumb {180, 40, 197, 70} lands at {0, 40, 17, 70}
      // in the picture.
      const TRect thumb = AVertical ? VertSliderRect() : HorzSliderRect();
      // No thumb means nothing to scroll: the thumb is left out and both buttons are drawn
      // disabled, whatever their current state.
      const bool hasThumb = AVertical ? thumb.Width() > 0 : thumb.Height() > 0;
      if (AVertical) {
        const TRect up = VertUpButtonRect(), down = VertDownButtonRect();
        // The track between the buttons goes first, as the thumb is drawn over it.
        DrawElement(canvas, tsUpperTrackVertNormal, at(TRect{r.Left, up.Bottom, r.Right, down.Top}));
        if (hasThumb) DrawElement(canvas, fVertSliderState, at(thumb));
        DrawElement(canvas, hasThumb ? fVertUpState : tsArrowBtnUpDisabled, at(up));
        DrawElement(canvas, hasThumb ? fVertDownState : tsArrowBtnDownDisabled, at(down));
      } else {
        const TRect left = HorzLeftButtonRect(), right = HorzRightButtonRect();
        DrawElement(canvas, tsUpperTrackHorzNormal, at(TRect{left.Right, r.Top, right.Left, r.Bottom}));
        if (hasThumb) DrawElement(canvas, fHorzSliderState, at(thumb));
        DrawElement(canvas, hasThumb ? fHorzLeftState : tsArrowBtnLeftDisabled, at(left));
        DrawElement(canvas, hasThumb ? fHorzRightState : tsArrowBtnRightDisabled, at(right));
      }
    }
    r = bar();
    if (!UsableRect(r)) {
      Refused(log, op, u"_ExceptionV :", r, true);
      return;
    }
    // Read once more so that the picture goes to where the bar is now.
    r = bar();
    if (UsableRect(r))
      ADC->Draw(r.Left, r.Top, b);
    else
      // The horizontal line is written with a small "h", as the log readers know it.
      Refused(log, AVertical ? op : String(u"DrawhorzScroll"), u"_ExceptionC :", r, true);
  } catch (const Exception&) {
    // Logs the rectangle last read and throws on, so that Traced in the caller records the
    // exception itself.
    Refused(log, op, u"_ExceptionX :", r, true);
    throw;
  }
}

void RegisterNCLScrollingStyleHook(TClass AControlClass) {
  nx_styles::TStyleEngine::Instance().RegisterStyleHook(AControlClass, StyleHookClassOf<TNCLScrollingStyleHook>());
}

// The hook is identified by its type here, so the control class must be the one it was registered
// for.
void UnregisterNCLScrollingStyleHook(TClass AControlClass) {
  nx_styles::TStyleEngine::Instance().UnRegisterStyleHook(AControlClass, &typeid(TNCLScrollingStyleHook));
}

}  // namespace nx_nvcl

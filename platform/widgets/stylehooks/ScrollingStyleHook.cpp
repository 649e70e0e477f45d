/*
 * Draws the bars of a scrolling control in the active style and runs the thumb drag itself.
 * HandleMessage clears fHandled and passes the message to WndProc; a message that leaves the flag
 * false goes on to the control, as presses on the arrows and the track do. A pressed slider state
 * doubles as the drag flag: StartDrag sets it, Track follows the mouse by it and EndDrag clears
 * it. The parts are asked from the control each time, so drawing and hit tests follow its current
 * range and size.
 */
#include "platform/widgets/stylehooks/ScrollingStyleHook.h"

#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <climits>
#include <cmath>
#include <iterator>

namespace nx_widgets {

namespace {
// Answers empty parts when the control is no TScrollingWinControl, so that the drawing methods
// return early instead of using a null pointer.
TScrollBarParts PartsOf(TScrollingStyleHook& AHook, int ABar) {
  TScrollingWinControl* c = AHook.ScrollControl();
  return c ? c->ScrollBarParts(ABar) : TScrollBarParts{};
}
}  // namespace

TRect TScrollingStyleHook::VertScrollRect() { return PartsOf(*this, SB_VERT).Bar; }
TRect TScrollingStyleHook::VertUpButtonRect() { return PartsOf(*this, SB_VERT).FirstArrow; }
TRect TScrollingStyleHook::VertDownButtonRect() { return PartsOf(*this, SB_VERT).SecondArrow; }
TRect TScrollingStyleHook::VertSliderRect() { return PartsOf(*this, SB_VERT).Thumb; }
TRect TScrollingStyleHook::HorzScrollRect() { return PartsOf(*this, SB_HORZ).Bar; }
TRect TScrollingStyleHook::HorzLeftButtonRect() { return PartsOf(*this, SB_HORZ).FirstArrow; }
TRect TScrollingStyleHook::HorzRightButtonRect() { return PartsOf(*this, SB_HORZ).SecondArrow; }
TRect TScrollingStyleHook::HorzSliderRect() { return PartsOf(*this, SB_HORZ).Thumb; }

bool TScrollingStyleHook::HandleMessage(TMessage& AMessage) {
  fHandled = false;
  WndProc(AMessage);
  return fHandled;
}

void TScrollingStyleHook::CallDefaultProc(TMessage& AMessage) { Control()->WndProc(AMessage); }

void TScrollingStyleHook::StartDrag(int ABar, int AX, int AY) {
  const TScrollBarParts p = PartsOf(*this, ABar);
  TScrollingWinControl* c = ScrollControl();
  // Starts from the current position, so a release without any move reports that same position.
  FScrollPos = c->ScrollPos(ABar);
  if (ABar == SB_VERT) {
    fVertSliderState = tsThumbBtnVertPressed;
    // The distance from the thumb's start to the press: a thumb top of 50 and a press at 58 give
    // 8. Track takes it off again, so the thumb does not jump under the mouse.
    fDragOffset = AY - p.Thumb.Top;
  } else {
    fHorzSliderState = tsThumbBtnHorzPressed;
    fDragOffset = AX - p.Thumb.Left;
  }
  c->BeginThumbTrack(ABar);
  Application().SetCapture(c);
}

void TScrollingStyleHook::Track(int AX, int AY) {
  TScrollingWinControl* c = ScrollControl();
  // StartDrag marks one slider as pressed; when it is not the vertical one, the horizontal bar is
  // being dragged.
  const int bar = fVertSliderState == tsThumbBtnVertPressed ? SB_VERT : SB_HORZ;
  const TScrollBarParts p = PartsOf(*this, bar);
  const TScrollInfo& i = c->ScrollInfo(bar);
  const bool vert = bar == SB_VERT;
  const int trackLength = vert ? p.Track.Height() : p.Track.Width();
  const int free = trackLength - (vert ? p.Thumb.Height() : p.Thumb.Width());
  // The thumb fills the track: there is no way to go, and the division below would be by zero.
  if (free <= 0) return;
  const int start = (vert ? AY - p.Track.Top : AX - p.Track.Left) - fDragOffset;
  // Maps the thumb's way linearly onto the range: with Min 0, a highest position of 100, a track
  // of 200 and a thumb of 40, free is 160 and a start of 40 gives 25. The clamp holds the place
  // inside the range when the mouse runs past either end.
  const double pos = i.Min + static_cast<double>(std::clamp(start, 0, free)) * (c->MaxScrollPos(bar) - i.Min) / free;
  // A move that leaves the place as it was, such as one straight across the bar, sends nothing.
  if (pos == FScrollPos) return;
  FScrollPos = pos;
  // The bar keeps the whole place: the message's word holds only its low 16 bits.
  c->TrackThumb(bar, static_cast<int>(std::lround(pos)));
  // A position of 70000 travels as 4464 (70000 - 65536). ThumbPos gives the control the whole
  // value back, which is why TrackThumb has to run first.
  c->Perform(vert ? WM_VSCROLL : WM_HSCROLL, MakeScrollWParam(SB_THUMBTRACK, static_cast<int>(std::lround(pos))), 0);
  PaintScroll();
}

void TScrollingStyleHook::EndDrag() {
  TScrollingWinControl* c = ScrollControl();
  // Read before the states are reset below, since the pressed state is the hook's only note of
  // which bar is dragged.
  const bool vert = fVertSliderState == tsThumbBtnVertPressed;
  const Cardinal msg = vert ? WM_VSCROLL : WM_HSCROLL;
  // The drag ends at the last tracked place; the point of the release is not evaluated.
  const int pos = static_cast<int>(std::lround(FScrollPos));
  // The position goes while the thumb still counts as pressed; then the drag ends.
  c->Perform(msg, MakeScrollWParam(SB_THUMBPOSITION, pos), 0);
  fVertSliderState = tsThumbBtnVertNormal;
  fHorzSliderState = tsThumbBtnHorzNormal;
  // The capture is released only while this control still holds it; one that has passed elsewhere
  // in the meantime is left alone.
  if (Application().Capture() == c) Application().ReleaseCapture();
  // Comes before SB_ENDSCROLL, so the bar no longer counts as dragged when the control hears the
  // end of the gesture.
  c->EndThumbTrack(vert ? SB_VERT : SB_HORZ, pos);
  c->Perform(msg, MakeScrollWParam(SB_ENDSCROLL, 0), 0);
  c->InvalidateFrame();
}

void TScrollingStyleHook::MouseStates(int AX, int AY, bool APressed) {
  const TScrollBarParts v = PartsOf(*this, SB_VERT), h = PartsOf(*this, SB_HORZ);
  // Normal, hot and pressed follow each other in the list of the bar's elements.
  auto arrow = [&](TThemedScrollBar ANormal, const TRect& AR) {
    return static_cast<TThemedScrollBar>(ANormal + (AR.Contains(AX, AY) ? (APressed ? 2 : 1) : 0));
  };
  auto thumb = [&](TThemedScrollBar ANormal, TThemedScrollBar ACurrent, const TRect& AR) {
    if (ACurrent == ANormal + 2) return ACurrent;  // dragged
    return static_cast<TThemedScrollBar>(ANormal + (AR.Contains(AX, AY) ? 1 : 0));
  };
  const TThemedScrollBar states[] = {arrow(tsArrowBtnUpNormal, v.FirstArrow),
                                     arrow(tsArrowBtnDownNormal, v.SecondArrow),
                                     arrow(tsArrowBtnLeftNormal, h.FirstArrow),
                                     arrow(tsArrowBtnRightNormal, h.SecondArrow),
                                     thumb(tsThumbBtnVertNormal, fVertSliderState, v.Thumb),
                                     thumb(tsThumbBtnHorzNormal, fHorzSliderState, h.Thumb)};
  // Must keep the order of states, because the loop pairs both lists by index.
  TThemedScrollBar* fields[] = {&fVertUpState,   &fVertDownState,   &fHorzLeftState,
                                &fHorzRightState, &fVertSliderState, &fHorzSliderState};
  bool changed = false;
  for (size_t i = 0; i < std::size(fields); ++i)
    if (*fields[i] != states[i]) {
      *fields[i] = states[i];
      changed = true;
    }
  if (changed) PaintScroll();
}

// No part's rectangle reaches this point, so the arrows fall back to normal, and so does a thumb
// that is not dragged.
void TScrollingStyleHook::MouseGone() { MouseStates(INT_MIN, INT_MIN, false); }

void TScrollingStyleHook::WndProc(TMessage& AMessage) {
  TScrollingWinControl* c = ScrollControl();
  const bool dragging = fVertSliderState == tsThumbBtnVertPressed || fHorzSliderState == tsThumbBtnHorzPressed;
  // The same message seen as a mouse message; just the mouse cases below read it.
  const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
  switch (AMessage.Msg) {
    case WM_NCLBUTTONDOWN:
      if (c && c->Enabled()) {
        if (VertSliderRect().Contains(m.XPos(), m.YPos())) {
          StartDrag(SB_VERT, m.XPos(), m.YPos());
          fHandled = true;
        } else if (HorzSliderRect().Contains(m.XPos(), m.YPos())) {
          StartDrag(SB_HORZ, m.XPos(), m.YPos());
          fHandled = true;
        } else {
          // An arrow is drawn pressed while the control scrolls.
          MouseStates(m.XPos(), m.YPos(), true);
        }
      }
      return;
    case WM_NCMOUSEMOVE:
      if (!dragging && c) {
        // A held arrow stays pressed while the mouse is on it.
        const bool held = fVertUpState == tsArrowBtnUpPressed || fVertDownState == tsArrowBtnDownPressed ||
                          fHorzLeftState == tsArrowBtnLeftPressed || fHorzRightState == tsArrowBtnRightPressed;
        MouseStates(m.XPos(), m.YPos(), held);
      }
      return;
    case WM_MOUSEMOVE:
      if (dragging && c) {
        // Captured moves arrive in client coordinates, while Track and the parts use window
        // coordinates: a y of 30 with a client origin of 2 becomes 32.
        const TPoint o = c->ClientOrigin();
        Track(m.XPos() + o.X, m.YPos() + o.Y);
        fHandled = true;
      } else if (c) {
        MouseGone();  // in the client area
      }
      return;
    // A drag can end over the client area or over the frame, so either release finishes it.
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      if (dragging && c) {
        EndDrag();
        // Set last, because the messages EndDrag sends may come back through HandleMessage, which
        // clears the flag.
        fHandled = true;
      } else if (c && AMessage.Msg == WM_NCLBUTTONUP) {
        MouseStates(m.XPos(), m.YPos(), false);
      } else if (c) {
        MouseGone();
      }
      return;
    case CM_MOUSELEAVE:
      if (!dragging && c) MouseGone();
      return;
    case WM_NCPAINT:
      // WParam holds a pointer to the region to paint; without one the message is left to the
      // control.
      if (c && c->HandleAllocated() && AMessage.WParam) {
        CallDefaultProc(AMessage);
        nx_graphics::TRasterCanvas canvas(Application().Backend().Surface(c->Handle()));
        canvas.IntersectClipRegion(*reinterpret_cast<const TRegion*>(AMessage.WParam));
        // Keeps the bars, and whatever a descendant draws as the border, off the client area.
        canvas.ExcludeClipRect(c->ClientRectInWindow());
        PaintNC(canvas);
        fHandled = true;
      }
      return;
    default: return;
  }
}

void TScrollingStyleHook::PaintNC(TCanvas& ACanvas) {
  DrawBorder(ACanvas);
  DrawHorzScroll(&ACanvas);
  DrawVertScroll(&ACanvas);
}

// Redraws the bars outside a paint message, straight into the window's surface, and so has to
// present it itself. The inner block ends the canvas's life before Present.
void TScrollingStyleHook::PaintScroll() {
  TScrollingWinControl* c = ScrollControl();
  if (!c || !c->HandleAllocated()) return;
  {
    nx_graphics::TRasterCanvas canvas(Application().Backend().Surface(c->Handle()));
    DrawHorzScroll(&canvas);
    DrawVertScroll(&canvas);
  }
  const TRect whole{0, 0, c->Width(), c->Height()};
  Application().Backend().Present(c->Handle(), TRegion(whole));
}

void TScrollingStyleHook::DrawElement(TCanvas& ACanvas, TThemedScrollBar AElement, const TRect& AR) {
  TCustomStyleServices& style = StyleServices();
  // A false answer means the style did not draw the element; a flat gray then stands in, darker
  // for a thumb. The range test relies on the thumb elements lying side by side in the
  // enumeration.
  if (!style.DrawElement(ACanvas, style.GetElementDetails(AElement), AR, nullptr, nx_graphics::ScreenPixelsPerInch())) {
    // A style without the element: the plain look.
    const bool thumb = AElement >= tsThumbBtnHorzNormal && AElement <= tsThumbBtnVertHover;
    ACanvas.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    ACanvas.Brush.Color = thumb ? nx_graphics::RGB(192, 192, 192) : nx_graphics::RGB(240, 240, 240);
    ACanvas.FillRect(AR);
  }
}

void TScrollingStyleHook::DrawHorzScroll(TCanvas* ADC) {
  if (!ADC) return;
  const TRect r = HorzScrollRect();
  // A bar the control does not have is empty, and nothing of it is drawn.
  if (r.Height() <= 0) return;
  const TRect left = HorzLeftButtonRect(), right = HorzRightButtonRect(), thumb = HorzSliderRect();
  // The track is one piece from arrow to arrow, so it goes first and the thumb covers its part of
  // it.
  DrawElement(*ADC, tsUpperTrackHorzNormal, TRect{left.Right, r.Top, right.Left, r.Bottom});
  // An empty thumb means that the bar cannot scroll: it is skipped and both arrows are drawn
  // disabled, whatever their stored states say.
  if (thumb.Height() > 0) DrawElement(*ADC, fHorzSliderState, thumb);
  DrawElement(*ADC, thumb.Height() > 0 ? fHorzLeftState : tsArrowBtnLeftDisabled, left);
  DrawElement(*ADC, thumb.Height() > 0 ? fHorzRightState : tsArrowBtnRightDisabled, right);
}

void TScrollingStyleHook::DrawVertScroll(TCanvas* ADC) {
  if (!ADC) return;
  const TRect r = VertScrollRect();
  if (r.Width() <= 0) return;
  const TRect up = VertUpButtonRect(), down = VertDownButtonRect(), thumb = VertSliderRect();
  DrawElement(*ADC, tsUpperTrackVertNormal, TRect{r.Left, up.Bottom, r.Right, down.Top});
  // The same rule as for the horizontal bar, with the width telling whether there is a thumb.
  if (thumb.Width() > 0) DrawElement(*ADC, fVertSliderState, thumb);
  DrawElement(*ADC, thumb.Width() > 0 ? fVertUpState : tsArrowBtnUpDisabled, up);
  DrawElement(*ADC, thumb.Width() > 0 ? fVertDownState : tsArrowBtnDownDisabled, down);
}

}  // namespace nx_widgets

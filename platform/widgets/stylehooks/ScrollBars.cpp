// Scroll bars in the non-client area of a windowed control.
#include "platform/widgets/stylehooks/ScrollBars.h"

#include "platform/widgets/kernel/Forms.h"
#include "platform/widgets/kernel/Themes.h"

#include <algorithm>

namespace nx_widgets {

using nx_graphics::TBrushStyle;

// SB_HORZ is 0 and SB_VERT is 1; the mask keeps any bar number within those two entries, here and
// in the methods below.
bool TScrollingWinControl::HasScrollBar(int ABar) const { return fShown[ABar & 1]; }

int TScrollingWinControl::MinThumbLength() {
  // A style draws its thumb with margins of the track's colour round it: a thumb of the
  // shortest length showed a sliver of a few pixels, or nothing, in a long range.
  return TStyleManager::IsCustomStyleActive() ? ScrollBarSize() : MinThumbSize;
}

void TScrollingWinControl::SetScrollBarsShown(bool AHorizontal, bool AVertical) {
  if (fShown[SB_HORZ] == AHorizontal && fShown[SB_VERT] == AVertical) return;
  fShown[SB_HORZ] = AHorizontal;
  fShown[SB_VERT] = AVertical;
  // Showing or hiding a bar changes NonClientWidths and with it the client area, so the frame is
  // updated, and only on a real change.
  FrameChanged();
}

uint32_t TScrollingWinControl::WindowStyle() const {
  return (fShown[SB_HORZ] ? WS_HSCROLL : 0u) | (fShown[SB_VERT] ? WS_VSCROLL : 0u);
}

TSpacing TScrollingWinControl::NonClientWidths() const {
  TSpacing s = TWinControl::NonClientWidths();
  // The vertical bar takes its room at the right and the horizontal one at the bottom, where
  // ScrollBarParts places them.
  if (fShown[SB_VERT]) s.Right += ScrollBarSize();
  if (fShown[SB_HORZ]) s.Bottom += ScrollBarSize();
  return s;
}

// The last position is the one that shows the last page: 0 to 99 with a page of 10 ends at 90.
// Without a page it is Max itself, and a page covering the whole range leaves only Min.
int TScrollingWinControl::MaxScrollPos(int ABar) const {
  const TScrollInfo& i = fInfo[ABar & 1];
  const int64_t top = i.Page > 0 ? int64_t{i.Max} - i.Page + 1 : i.Max;
  return static_cast<int>(std::max<int64_t>(i.Min, top));
}

// Each value is limited by the ones before it, so the order Max, Page, Pos matters. For 0 to 99
// with a page of 10, a position of 95 becomes 90; a Max below Min is raised to Min.
void TScrollingWinControl::SetScrollInfo(int ABar, int AMin, int AMax, int APage, int APos, bool ARedraw) {
  TScrollInfo& i = fInfo[ABar & 1];
  const TScrollInfo old = i;
  i.Min = AMin;
  i.Max = std::max(AMin, AMax);
  // The range counted in 64 bits: from the least to the greatest integer it holds 2^32 values.
  i.Page = static_cast<int>(std::clamp<int64_t>(APage, 0, int64_t{i.Max} - i.Min + 1));
  i.Pos = std::clamp(APos, i.Min, MaxScrollPos(ABar));
  // During a drag the thumb follows the mouse, so a control that sets its position while handling
  // the scroll message must not move it.
  if (fDragBar != (ABar & 1)) i.TrackPos = i.Pos;
  // The remembered end of a drag means nothing in a new range.
  if (i.Min != old.Min || i.Max != old.Max) fDragEnd[ABar & 1] = -1;
  if (ARedraw && !(old == i)) InvalidateFrame();
}

// A scroll message carries only 16 bits of the position. At 70000 it brings 4464; the tracked
// value has the same low bits, so 70000 is returned. If they differ, the message's own value is
// used.
int TScrollingWinControl::ThumbPos(int ABar, Word AMessagePos) const {
  const int bar = ABar & 1;
  const int whole = fDragBar == bar ? fInfo[bar].TrackPos : fDragEnd[bar];
  return whole >= 0 && static_cast<Word>(whole) == AMessagePos ? whole : AMessagePos;
}

void TScrollingWinControl::BeginThumbTrack(int ABar) {
  const int bar = ABar & 1;
  fDragBar = bar;
  fDragEnd[bar] = -1;
  // From here on ScrollBarParts places the thumb by TrackPos, which starts where the thumb already
  // stands.
  fInfo[bar].TrackPos = fInfo[bar].Pos;
}

void TScrollingWinControl::TrackThumb(int ABar, int APos) {
  const int bar = ABar & 1;
  if (fDragBar != bar) return;
  fInfo[bar].TrackPos = std::clamp(APos, fInfo[bar].Min, MaxScrollPos(bar));
}

void TScrollingWinControl::EndThumbTrack(int ABar, int APos) {
  const int bar = ABar & 1;
  if (fDragBar == bar) fDragBar = -1;
  // Kept after the drag so that ThumbPos can still restore the full position for messages handled
  // later.
  fDragEnd[bar] = std::clamp(APos, fInfo[bar].Min, MaxScrollPos(bar));
  // The thumb goes back to the control's own Pos, so it jumps back if the control has not taken
  // over the dragged position.
  fInfo[bar].TrackPos = fInfo[bar].Pos;
}

int TScrollingWinControl::SetScrollPos(int ABar, int APos, bool ARedraw) {
  const TScrollInfo& i = fInfo[ABar & 1];
  // Copied first, because i refers to the record that SetScrollInfo overwrites.
  const int old = i.Pos;
  SetScrollInfo(ABar, i.Min, i.Max, i.Page, APos, ARedraw);
  return old;
}

TRect TScrollingWinControl::InsideBorder() const {
  // Calls the base method by name: this class's own version would already take the bars off the
  // area they are placed in.
  const TSpacing b = TWinControl::NonClientWidths();
  return TRect{b.Left, b.Top, Width() - b.Right, Height() - b.Bottom};
}

TScrollBarParts TScrollingWinControl::ScrollBarParts(int ABar) const {
  TScrollBarParts p;
  const int bar = ABar & 1;
  if (!fShown[bar]) return p;
  const TRect in = InsideBorder();
  const bool horz = bar == SB_HORZ;
  // Each bar stops short of the other, so the corner square belongs to neither.
  const int cornerV = fShown[SB_VERT] ? ScrollBarSize() : 0;
  const int cornerH = fShown[SB_HORZ] ? ScrollBarSize() : 0;
  if (horz)
    p.Bar = TRect{in.Left, in.Bottom - ScrollBarSize(), in.Right - cornerV, in.Bottom};
  else
    p.Bar = TRect{in.Right - ScrollBarSize(), in.Top, in.Right, in.Bottom - cornerH};
  // In a control too small for the bar, all parts are empty rather than turned inside out.
  if (p.Bar.Width() <= 0 || p.Bar.Height() <= 0) return TScrollBarParts{};
  const int length = horz ? p.Bar.Width() : p.Bar.Height();
  // Arrows share a short bar equally.
  const int arrow = std::min(ScrollBarSize(), length / 2);
  if (horz) {
    p.FirstArrow = TRect{p.Bar.Left, p.Bar.Top, p.Bar.Left + arrow, p.Bar.Bottom};
    p.SecondArrow = TRect{p.Bar.Right - arrow, p.Bar.Top, p.Bar.Right, p.Bar.Bottom};
    p.Track = TRect{p.FirstArrow.Right, p.Bar.Top, p.SecondArrow.Left, p.Bar.Bottom};
  } else {
    p.FirstArrow = TRect{p.Bar.Left, p.Bar.Top, p.Bar.Right, p.Bar.Top + arrow};
    p.SecondArrow = TRect{p.Bar.Left, p.Bar.Bottom - arrow, p.Bar.Right, p.Bar.Bottom};
    p.Track = TRect{p.Bar.Left, p.FirstArrow.Bottom, p.Bar.Right, p.SecondArrow.Top};
  }
  const TScrollInfo& i = fInfo[bar];
  const int64_t span = int64_t{i.Max} - i.Min + 1;
  const int trackLength = horz ? p.Track.Width() : p.Track.Height();
  const int maxPos = MaxScrollPos(bar);
  // Bar and arrows remain but the thumb is empty when there is nothing to scroll, the track is too
  // short or the control is disabled. Painting and NonClientPress read the empty thumb as
  // inactive. Past this line maxPos is above Min, so the division below cannot be by zero.
  if (maxPos <= i.Min || trackLength < MinThumbSize || !Enabled()) return p;
  // The thumb's share of the track is the page's share of the range: a page of 10 in 0 to 99 on a
  // track of 200 gives 20. The product needs 64 bits for long ranges.
  int thumb = i.Page > 0 ? static_cast<int>(static_cast<int64_t>(trackLength) * i.Page / span) : 0;
  // The lower limit is itself cut to the track, since clamp requires that it not exceed the upper
  // one.
  thumb = std::clamp(thumb, std::min(MinThumbLength(), trackLength), trackLength);
  const int pos = fDragBar == bar ? i.TrackPos : i.Pos;
  // With that thumb of 20, position 45 of 90 starts at 180 * 45 / 90 = 90 pixels into the track.
  const int start =
      static_cast<int>(static_cast<int64_t>(trackLength - thumb) * (int64_t{pos} - i.Min) / (int64_t{maxPos} - i.Min));
  if (horz)
    p.Thumb = TRect{p.Track.Left + start, p.Bar.Top, p.Track.Left + start + thumb, p.Bar.Bottom};
  else
    p.Thumb = TRect{p.Bar.Left, p.Track.Top + start, p.Bar.Right, p.Track.Top + start + thumb};
  return p;
}

TRect TScrollingWinControl::ScrollCornerRect() const {
  if (!fShown[SB_HORZ] || !fShown[SB_VERT]) return TRect{};
  const TRect in = InsideBorder();
  return TRect{in.Right - ScrollBarSize(), in.Bottom - ScrollBarSize(), in.Right, in.Bottom};
}

// The reverse of the start computed in ScrollBarParts, with fDragOffset keeping the thumb under
// the point where it was grabbed. Adding half of free rounds to the nearest position: with 180
// free pixels and positions 0 to 90, start 91 gives 46. A mouse beyond either end stays at the
// first or last position.
int TScrollingWinControl::ThumbPosFromPoint(int ABar, int AX, int AY) const {
  const TScrollBarParts p = ScrollBarParts(ABar);
  const TScrollInfo& i = fInfo[ABar & 1];
  const bool horz = (ABar & 1) == SB_HORZ;
  const int trackLength = horz ? p.Track.Width() : p.Track.Height();
  const int thumb = horz ? p.Thumb.Width() : p.Thumb.Height();
  const int free = trackLength - thumb;
  const int maxPos = MaxScrollPos(ABar);
  // With no room to move there is one position, and the division below would be by zero.
  if (free <= 0) return i.Min;
  const int start = (horz ? AX - p.Track.Left : AY - p.Track.Top) - fDragOffset;
  const int64_t pos =
      i.Min + (static_cast<int64_t>(std::clamp(start, 0, free)) * (int64_t{maxPos} - i.Min) + free / 2) / free;
  return static_cast<int>(pos);
}

void TScrollingWinControl::SendScroll(int ABar, Word ACode, int APos) {
  Perform((ABar & 1) == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MakeScrollWParam(ACode, APos), 0);
}

void TScrollingWinControl::NonClientPress(int AX, int AY) {
  for (int bar : {SB_VERT, SB_HORZ}) {
    const TScrollBarParts p = ScrollBarParts(bar);
    if (!p.Bar.Contains(AX, AY)) continue;
    const bool horz = bar == SB_HORZ;
    if (p.Thumb.Contains(AX, AY)) {
      BeginThumbTrack(bar);
      fDragOffset = horz ? AX - p.Thumb.Left : AY - p.Thumb.Top;
      // Capture keeps the moves and the release coming when the mouse leaves the control during
      // the drag.
      Application().SetCapture(this);
      InvalidateFrame();
      return;
    }
    if (p.FirstArrow.Contains(AX, AY))
      SendScroll(bar, SB_LINEUP);
    else if (p.SecondArrow.Contains(AX, AY))
      SendScroll(bar, SB_LINEDOWN);
    else if (p.Thumb.IsEmpty())
      return;
    else if (horz ? AX < p.Thumb.Left : AY < p.Thumb.Top)
      SendScroll(bar, SB_PAGEUP);
    else
      SendScroll(bar, SB_PAGEDOWN);
    // Closes each single step from an arrow or the track; a drag sends its own end on release.
    SendScroll(bar, SB_ENDSCROLL);
    return;
  }
}

void TScrollingWinControl::WndProc(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_NCHITTEST: {
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      if (ScrollBarParts(SB_VERT).Bar.Contains(m.XPos(), m.YPos())) {
        AMessage.Result = HTVSCROLL;
        return;
      }
      if (ScrollBarParts(SB_HORZ).Bar.Contains(m.XPos(), m.YPos())) {
        AMessage.Result = HTHSCROLL;
        return;
      }
      break;
    }
    case WM_NCLBUTTONDOWN: {
      const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
      // A press on a disabled control is dropped, and in neither case does the base class see the
      // message.
      if (Enabled()) NonClientPress(m.XPos(), m.YPos());
      return;
    }
    case WM_MOUSEMOVE:
      if (fDragBar >= 0) {
        // Client coordinates: into the window's.
        const TWMMouse& m = static_cast<const TWMMouse&>(AMessage);
        const TPoint o = ClientOrigin();
        // The bar's parts are in window coordinates while this message brings client ones, so the
        // client origin is added.
        const int pos = ThumbPosFromPoint(fDragBar, m.XPos() + o.X, m.YPos() + o.Y);
        if (pos != fInfo[fDragBar].TrackPos) {
          // Stored before the message goes out, so that a handler calling ThumbPos gets the full
          // position.
          fInfo[fDragBar].TrackPos = pos;
          InvalidateFrame();
          SendScroll(fDragBar, SB_THUMBTRACK, pos);
        }
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (fDragBar >= 0) {
        // Bar and position are copied because releasing the capture may bring WM_CAPTURECHANGED,
        // which ends the drag and resets both fields.
        const int bar = fDragBar;
        const int pos = fInfo[bar].TrackPos;
        if (Application().Capture() == this) Application().ReleaseCapture();
        // Sent before EndThumbTrack, which puts the thumb back to Pos; the control has its chance
        // to set Pos first.
        SendScroll(bar, SB_THUMBPOSITION, pos);
        EndThumbTrack(bar, pos);
        SendScroll(bar, SB_ENDSCROLL);
        InvalidateFrame();
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // The drag was taken away: it ends where the thumb stands.
      if (fDragBar >= 0 && Application().Capture() != this) {
        // No scroll message is sent on this path; the last SB_THUMBTRACK remains what the control
        // knows.
        EndThumbTrack(fDragBar, fInfo[fDragBar].TrackPos);
        InvalidateFrame();
      }
      break;
    default: break;
  }
  TWinControl::WndProc(AMessage);
}

void TScrollingWinControl::PaintNonClient(TCanvas& ACanvas) {
  TWinControl::PaintNonClient(ACanvas);
  for (int bar : {SB_HORZ, SB_VERT})
    if (fShown[bar]) PaintScrollBar(ACanvas, bar);
  const TRect corner = ScrollCornerRect();
  if (!corner.IsEmpty()) {
    // Neither bar covers the corner, so it is filled separately.
    ACanvas.Brush.Color = nx_graphics::clBtnFace;
    ACanvas.Brush.Style = TBrushStyle::bsSolid;
    ACanvas.FillRect(corner);
  }
}

namespace {

// A small solid triangle pointing along the direction (0 up, 1 down, 2 left, 3 right).
void PaintArrowGlyph(TCanvas& ACanvas, const TRect& AR, int ADirection, TColor AColor) {
  const int cx = (AR.Left + AR.Right) / 2, cy = (AR.Top + AR.Bottom) / 2;
  ACanvas.Brush.Color = AColor;
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  // The pen draws the polygon's outline, so it takes the fill colour too.
  ACanvas.Pen.Color = AColor;
  std::vector<TPoint> pts;
  switch (ADirection) {
    case 0: pts = {{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}}; break;
    case 1: pts = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}}; break;
    case 2: pts = {{cx + 2, cy - 4}, {cx + 2, cy + 4}, {cx - 2, cy}}; break;
    default: pts = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}}; break;
  }
  ACanvas.Polygon(pts);
}

}  // namespace

void TScrollingWinControl::PaintScrollBar(TCanvas& ACanvas, int ABar) {
  const TScrollBarParts p = ScrollBarParts(ABar);
  if (p.Bar.IsEmpty()) return;
  const bool horz = (ABar & 1) == SB_HORZ;
  ACanvas.Brush.Style = TBrushStyle::bsSolid;
  ACanvas.Brush.Color = nx_graphics::RGB(240, 240, 240);
  ACanvas.FillRect(p.Bar);
  // Without a thumb the arrows are drawn paler and only the bar's ground lies between them.
  const bool active = !p.Thumb.IsEmpty();
  const TColor glyph = active ? nx_graphics::RGB(96, 96, 96) : nx_graphics::RGB(191, 191, 191);
  PaintArrowGlyph(ACanvas, p.FirstArrow, horz ? 2 : 0, glyph);
  PaintArrowGlyph(ACanvas, p.SecondArrow, horz ? 3 : 1, glyph);
  if (active) {
    TRect t = p.Thumb;
    if (horz) {
      // Inset across the bar only, so the painted thumb is as long as the area that can be
      // grabbed.
      t.Top += 2;
      t.Bottom -= 2;
    } else {
      t.Left += 2;
      t.Right -= 2;
    }
    ACanvas.Brush.Color = ThumbDragging(ABar) ? nx_graphics::RGB(96, 96, 96) : nx_graphics::RGB(192, 192, 192);
    ACanvas.FillRect(t);
  }
}

}  // namespace nx_widgets

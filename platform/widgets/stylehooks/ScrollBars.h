// Scroll bars of a windowed control. A TScrollingWinControl with WS_HSCROLL or WS_VSCROLL in
// its style keeps each bar in its non-client area (at the bottom and on the right, inside
// the border; the square where both meet stays empty), with a range (Min ... Max), a page,
// a position and, while the thumb is dragged, a track position. The bars answer the hit
// test (HTHSCROLL, HTVSCROLL) and take the presses on them: an arrow scrolls by a line, the
// track beside the thumb by a page, and the thumb is dragged with the mouse captured. The
// control hears all of it as WM_HSCROLL / WM_VSCROLL with the scroll code in the low word of
// WParam (SB_THUMBTRACK and SB_THUMBPOSITION with the position in the high word), each
// gesture ending in SB_ENDSCROLL; what the position becomes is the control's own choice
// (SetScrollPos), as with the platform's bars. Arrow buttons do not repeat while held.
#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/widgets/kernel/Controls.h"
#include "platform/widgets/kernel/Themes.h"

namespace nx_widgets {

// The bars.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
// The scroll codes (low word of WParam of WM_HSCROLL / WM_VSCROLL).
constexpr Word SB_LINEUP = 0;
constexpr Word SB_LINELEFT = 0;
constexpr Word SB_LINEDOWN = 1;
constexpr Word SB_LINERIGHT = 1;
constexpr Word SB_PAGEUP = 2;
constexpr Word SB_PAGELEFT = 2;
constexpr Word SB_PAGEDOWN = 3;
constexpr Word SB_PAGERIGHT = 3;
constexpr Word SB_THUMBPOSITION = 4;
constexpr Word SB_THUMBTRACK = 5;
constexpr Word SB_TOP = 6;
constexpr Word SB_LEFT = 6;
constexpr Word SB_BOTTOM = 7;
constexpr Word SB_RIGHT = 7;
constexpr Word SB_ENDSCROLL = 8;
// The hit-test answers over the bars.
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
// The thickness of a bar and the length of its arrow buttons at 96 dpi.
constexpr int kDesignScrollBarSize = 17;
// The same on the screen: the design size at the screen's pixels per inch.
inline int ScrollBarSize() {
  return nx_graphics::ScaleForPixelsPerInch(kDesignScrollBarSize, nx_graphics::ScreenPixelsPerInch());
}
// The shortest thumb (and the shortest track that has one).
constexpr int MinThumbSize = 8;

// The WParam of a scroll message.
inline WPARAM MakeScrollWParam(Word ACode, int APos) {
  return static_cast<WPARAM>(ACode) | (static_cast<WPARAM>(static_cast<uint16_t>(APos)) << 16);
}

struct TScrollInfo {
  int Min = 0;
  int Max = 0;
  // The part of the range one page shows (0: no page, the thumb has its least length).
  int Page = 0;
  int Pos = 0;
  // The thumb's place while it is dragged (else Pos).
  int TrackPos = 0;
  friend bool operator==(const TScrollInfo&, const TScrollInfo&) = default;
};

// The parts of one bar, in window coordinates; all empty for a bar the control does not have.
struct TScrollBarParts {
  TRect Bar;
  TRect FirstArrow;   // up or left
  TRect SecondArrow;  // down or right
  TRect Thumb;        // empty when the bar cannot scroll (range within one page)
  TRect Track;        // between the arrows
};

class TScrollingWinControl : public TWinControl {
 public:
  using TWinControl::TWinControl;

  // Which bars the control has (WS_HSCROLL / WS_VSCROLL in WindowStyle).
  bool HasScrollBar(int ABar) const;
  void SetScrollBarsShown(bool AHorizontal, bool AVertical);
  uint32_t WindowStyle() const override;

  const TScrollInfo& ScrollInfo(int ABar) const { return fInfo[ABar & 1]; }
  // The range, page and position (kept inside the range: Min ... Max - Page + 1); the bar is
  // painted anew when ARedraw.
  void SetScrollInfo(int ABar, int AMin, int AMax, int APage, int APos, bool ARedraw = true);
  int ScrollPos(int ABar) const { return fInfo[ABar & 1].Pos; }
  // Answers the previous position.
  int SetScrollPos(int ABar, int APos, bool ARedraw = true);
  // The highest position: Max - Page + 1 (Max with no page), not below Min.
  int MaxScrollPos(int ABar) const;

  // Geometry, window coordinates.
  TScrollBarParts ScrollBarParts(int ABar) const;
  // The shortest thumb: MinThumbSize, and while a style paints the bars as long as a bar is
  // thick (the style's thumb keeps a margin inside its rectangle).
  static int MinThumbLength();
  // The square between the two bars; empty unless the control has both.
  TRect ScrollCornerRect() const;
  // The thumb of the bar is being dragged.
  bool ThumbDragging(int ABar) const { return fDragBar == ABar; }
  // The whole position a SB_THUMBTRACK / SB_THUMBPOSITION message stands for, whose word
  // holds only the low 16 bits: the thumb's place while it is dragged, or the place the last
  // drag ended at (a style hook may post the end of its drag), when their low 16 bits are the
  // message's; otherwise the message's own word.
  int ThumbPos(int ABar, Word AMessagePos) const;
  // A style hook that drags the thumb itself tells the bar so: between BeginThumbTrack and
  // EndThumbTrack the bar counts as dragged, its TrackPos is the hook's and the thumb is
  // drawn there; EndThumbTrack (after the hook released the mouse) gives the place the drag
  // ended at.
  void BeginThumbTrack(int ABar);
  void TrackThumb(int ABar, int APos);
  void EndThumbTrack(int ABar, int APos);

  TSpacing NonClientWidths() const override;
  void WndProc(TMessage& AMessage) override;

 protected:
  // The border (base), then the bars and the corner.
  void PaintNonClient(TCanvas& ACanvas) override;
  // One bar in the plain look: track, arrows with their triangles, thumb.
  virtual void PaintScrollBar(TCanvas& ACanvas, int ABar);

 private:
  // The window rectangle inside the border.
  TRect InsideBorder() const;
  int ThumbPosFromPoint(int ABar, int AX, int AY) const;
  void SendScroll(int ABar, Word ACode, int APos = 0);
  void NonClientPress(int AX, int AY);

  TScrollInfo fInfo[2];
  bool fShown[2] = {false, false};
  int fDragBar = -1;
  // Where the last drag of each bar ended; -1 after a new drag began or the range changed.
  int fDragEnd[2] = {-1, -1};
  // The distance between the press and the thumb's start along the bar.
  int fDragOffset = 0;
};

}  // namespace nx_widgets
